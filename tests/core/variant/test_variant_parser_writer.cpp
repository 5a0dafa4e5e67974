#include "core/variant/variant_parser.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

std::string write_text(const Variant &p_value, bool p_compat = true) {
	String out = "left over";
	EXPECT_EQ(VariantWriter::write_to_string(p_value, out, nullptr, nullptr, p_compat), OK);
	return str(out);
}

Variant read_text(const String &p_text) {
	VariantParser::StreamString stream(p_text);
	Variant value;
	String err;
	int line = 0;
	const Error result = VariantParser::read_single_value(&stream, value, err, line);
	EXPECT_EQ(result, OK) << str(err) << " in " << str(p_text);
	return value;
}

class WriterSample : public Object {
	NRCLASS(WriterSample, Object);

public:
	int speed = 0;
	Variant payload;

	void set_speed(int p_speed) { speed = p_speed; }
	int get_speed() const { return speed; }
	void set_payload(const Variant &p_payload) { payload = p_payload; }
	Variant get_payload() const { return payload; }
	int get_view_only() const { return 1; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_speed", "speed"), &WriterSample::set_speed);
		ClassDB::bind_method(make_method_definition("get_speed"), &WriterSample::get_speed);
		ClassDB::bind_method(make_method_definition("set_payload", "payload"), &WriterSample::set_payload);
		ClassDB::bind_method(make_method_definition("get_payload"), &WriterSample::get_payload);
		ClassDB::bind_method(make_method_definition("get_view_only"), &WriterSample::get_view_only);
		ClassDB::add_property(StringName("WriterSample"), PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
		ClassDB::add_property(StringName("WriterSample"), PropertyInfo(Variant::NIL, "payload", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_NIL_IS_VARIANT), "set_payload", "get_payload");
		// Shown in an editor but never stored.
		ClassDB::add_property(StringName("WriterSample"), PropertyInfo(Variant::INT, "view_only", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "", "get_view_only");
	}
};

// The "script" slot that every object lists after its class's properties.
const char *SCRIPT_SLOT = "\"script\":null";

} // namespace

TEST(TextValueWriter, ScalarsAndStrings) {
	struct Case {
		Variant value;
		const char *compat_text;
		const char *text;
	};
	const double inf = std::numeric_limits<double>::infinity();
	const Case cases[] = {
		{ Variant(), "null", "null" },
		{ true, "true", "true" },
		{ false, "false", "false" },
		{ int64_t(-5), "-5", "-5" },
		{ std::numeric_limits<int64_t>::min(), "-9223372036854775808", "-9223372036854775808" },
		{ 1.0, "1.0", "1.0" },
		{ 0.5, "0.5", "0.5" },
		{ 0.0, "0.0", "0.0" },
		{ -0.0, "0.0", "0.0" },
		{ -2.0, "-2.0", "-2.0" },
		{ 1e20, "1e+20", "1e+20" },
		{ 0.0001, "0.0001", "0.0001" },
		{ 0.00001, "1e-05", "1e-05" },
		{ 1e14, "100000000000000.0", "100000000000000.0" },
		{ 1e15, "1e+15", "1e+15" },
		{ 1.5e300, "1.5e+300", "1.5e+300" },
		{ inf, "inf", "inf" },
		{ -inf, "inf_neg", "-inf" },
		{ std::numeric_limits<double>::quiet_NaN(), "nan", "nan" },
		// A double that a 32-bit float holds exactly keeps the float's digits.
		{ (double)0.1f, "0.1", "0.1" },
		{ 0.1, "0.1", "0.1" },
		{ 0.30000000000000004, "0.30000000000000004", "0.30000000000000004" },
		{ "a\nb\\c\"d\t", "\"a\nb\\\\c\\\"d\t\"", "\"a\nb\\\\c\\\"d\t\"" },
		{ StringName("a\nb\\c\"d'"), "&\"a\\nb\\\\c\\\"d\\'\"", "&\"a\\nb\\\\c\\\"d\\'\"" },
		{ NodePath("a/b:c\n"), "NodePath(\"a/b:c\\n\")", "NodePath(\"a/b:c\\n\")" },
		{ RID(), "RID()", "RID()" },
		{ RID::from_uint64(5), "RID(5)", "RID(5)" },
		{ Callable(), "Callable()", "Callable()" },
		{ Signal(), "Signal()", "Signal()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.compat_text);
		EXPECT_EQ(write_text(c.value, true), c.compat_text);
		EXPECT_EQ(write_text(c.value, false), c.text);
	}
}

TEST(TextValueWriter, MathTypes) {
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Basis b;
	b.rows[0] = Vector3(1, 2, 3);
	b.rows[1] = Vector3(4, 5, 6);
	b.rows[2] = Vector3(7, 8, 9);
	Projection p;
	for (int i = 0; i < 4; i++) {
		p.columns[i] = Vector4(i * 4 + 1, i * 4 + 2, i * 4 + 3, i * 4 + 4);
	}
	Quaternion q;
	q.x = 0.5;
	q.y = 0;
	q.z = 0;
	q.w = 1;
	const float inf = std::numeric_limits<float>::infinity();
	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ Vector2(1, -0.0f), "Vector2(1, 0)" },
		{ Vector2(0.1f, -inf), "Vector2(0.1, inf_neg)" },
		{ Vector2i(-1, 2), "Vector2i(-1, 2)" },
		{ Rect2(0.5, 1, 2, 3), "Rect2(0.5, 1, 2, 3)" },
		{ Rect2i(1, 2, 3, 4), "Rect2i(1, 2, 3, 4)" },
		{ Vector3(1, 2, 3), "Vector3(1, 2, 3)" },
		{ Vector3i(1, 2, 3), "Vector3i(1, 2, 3)" },
		{ t2, "Transform2D(1, 2, 3, 4, 5, 6)" },
		{ Vector4(1, 2, 3, 4), "Vector4(1, 2, 3, 4)" },
		{ Vector4i(1, 2, 3, 4), "Vector4i(1, 2, 3, 4)" },
		{ Plane(0, 1, 0, 2.5), "Plane(0, 1, 0, 2.5)" },
		{ q, "Quaternion(0.5, 0, 0, 1)" },
		{ AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "AABB(1, 2, 3, 4, 5, 6)" },
		{ b, "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)" },
		{ Transform3D(b, Vector3(10, 11, 12)), "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)" },
		{ p, "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)" },
		{ Color(1, 0.5, 0, 1), "Color(1, 0.5, 0, 1)" },
		{ Vector3(std::nanf(""), inf, 1e-7f), "Vector3(nan, inf, 1e-07)" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(write_text(c.value), c.text);
	}
	// Without compat negative infinity is written as the value reader's other spelling.
	EXPECT_EQ(write_text(Vector2(-inf, 0), false), "Vector2(-inf, 0)");
}

TEST(TextValueWriter, PackedArrays) {
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	bytes.push_back(3);
	EXPECT_EQ(write_text(bytes, true), "PackedByteArray(1, 2, 3)");
	EXPECT_EQ(write_text(bytes, false), "PackedByteArray(\"AQID\")");
	bytes.push_back(255);
	EXPECT_EQ(write_text(bytes, false), "PackedByteArray(\"AQID/w==\")");
	EXPECT_EQ(write_text(PackedByteArray(), true), "PackedByteArray()");
	EXPECT_EQ(write_text(PackedByteArray(), false), "PackedByteArray()");

	PackedInt32Array i32;
	i32.push_back(-1);
	i32.push_back(2147483647);
	EXPECT_EQ(write_text(i32), "PackedInt32Array(-1, 2147483647)");
	PackedInt64Array i64;
	i64.push_back(int64_t(1) << 40);
	EXPECT_EQ(write_text(i64), "PackedInt64Array(1099511627776)");
	PackedFloat32Array f32;
	f32.push_back(1.0f);
	f32.push_back(-std::numeric_limits<float>::infinity());
	EXPECT_EQ(write_text(f32), "PackedFloat32Array(1, inf_neg)");
	PackedFloat64Array f64;
	f64.push_back(0.1);
	f64.push_back(1.0);
	f64.push_back(-0.0);
	f64.push_back(1e300);
	EXPECT_EQ(write_text(f64), "PackedFloat64Array(0.1, 1, 0, 1e+300)");
	PackedStringArray strings;
	strings.push_back("a\"b");
	strings.push_back("line\nfeed");
	EXPECT_EQ(write_text(strings), "PackedStringArray(\"a\\\"b\", \"line\\nfeed\")");
	PackedVector2Array v2;
	v2.push_back(Vector2(1, 2));
	v2.push_back(Vector2(3, 4));
	EXPECT_EQ(write_text(v2), "PackedVector2Array(1, 2, 3, 4)");
	PackedVector3Array v3;
	v3.push_back(Vector3(1, 2, 3));
	EXPECT_EQ(write_text(v3), "PackedVector3Array(1, 2, 3)");
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0, 0.5));
	EXPECT_EQ(write_text(colors), "PackedColorArray(1, 0, 0, 0.5)");
	PackedVector4Array v4;
	v4.push_back(Vector4(1, 2, 3, 4));
	EXPECT_EQ(write_text(v4), "PackedVector4Array(1, 2, 3, 4)");
	EXPECT_EQ(write_text(PackedVector4Array()), "PackedVector4Array()");
}

TEST(TextValueWriter, Containers) {
	EXPECT_EQ(write_text(Dictionary()), "{}");
	EXPECT_EQ(write_text(Array()), "[]");

	Dictionary d;
	d["b"] = int64_t(1);
	d["a"] = Vector2(1, 2);
	EXPECT_EQ(write_text(d), "{\n\"a\": Vector2(1, 2),\n\"b\": 1\n}");

	// Keys of different types sort by type number, Strings and StringNames
	// by their characters, as unsigned code points.
	Dictionary mixed;
	mixed["1"] = 0;
	mixed[int64_t(1)] = 0;
	mixed[StringName("b")] = 0;
	String e_acute;
	e_acute += (char32_t)0x00e9;
	mixed[e_acute] = 0;
	mixed["a"] = 0;
	EXPECT_EQ(write_text(mixed), "{\n1: 0,\n\"1\": 0,\n\"a\": 0,\n&\"b\": 0,\n\"\u00e9\": 0\n}");

	Array a;
	a.push_back(int64_t(1));
	a.push_back("x");
	Dictionary inner;
	inner["k"] = Array();
	a.push_back(inner);
	EXPECT_EQ(write_text(a), "[1, \"x\", {\n\"k\": []\n}]");

	Array typed;
	typed.set_typed(Variant::STRING, StringName(), Variant());
	EXPECT_EQ(write_text(typed), "Array[String]([])");
	typed.push_back("s");
	EXPECT_EQ(write_text(typed), "Array[String]([\"s\"])");

	Dictionary typed_dict;
	typed_dict.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	EXPECT_EQ(write_text(typed_dict), "Dictionary[int, Variant]({})");
	typed_dict[int64_t(2)] = "two";
	EXPECT_EQ(write_text(typed_dict), "Dictionary[int, Variant]({\n2: \"two\"\n})");

	ClassDB::register_class<WriterSample>();
	Array typed_objects;
	typed_objects.set_typed(Variant::OBJECT, StringName("WriterSample"), Variant());
	EXPECT_EQ(write_text(typed_objects), "Array[WriterSample]([])");
}

TEST(TextValueWriter, Objects) {
	ClassDB::register_class<WriterSample>();
	WriterSample *obj = memnew(WriterSample);
	obj->speed = 7;
	obj->payload = "p";
	EXPECT_EQ(write_text(obj), std::string("Object(WriterSample,\"speed\":7,\"payload\":\"p\",") + SCRIPT_SLOT + ")\n");

	// A nested object's ")\n" comes before the container's separator.
	Array a;
	a.push_back(obj);
	a.push_back(int64_t(1));
	EXPECT_EQ(write_text(a), std::string("[Object(WriterSample,\"speed\":7,\"payload\":\"p\",") + SCRIPT_SLOT + ")\n, 1]");

	// A freed object is null, without a report.
	const Variant stale = obj;
	memdelete(obj);
	ErrorCapture cap;
	EXPECT_EQ(write_text(stale), "null");
	EXPECT_TRUE(cap.reports().empty());
}

namespace {

String encode_as_ref(void *p_userdata, const Ref<Resource> &p_resource) {
	int *calls = static_cast<int *>(p_userdata);
	(*calls)++;
	if (p_resource->get_name() == "skip") {
		return String();
	}
	return "SubResource(\"" + p_resource->get_name() + "\")";
}

} // namespace

TEST(TextValueWriter, Resources) {
	ClassDB::register_class<Resource>();
	Ref<Resource> saved;
	saved.instantiate();
	saved->set_path("res://dir/a \"b\".tres");
	EXPECT_EQ(write_text(Variant(saved.ptr())), "Resource(\"res://dir/a \\\"b\\\".tres\")");

	// Resources without a file path, or inside another file, are written whole.
	Ref<Resource> loose;
	loose.instantiate();
	EXPECT_EQ(write_text(Variant(loose.ptr())).rfind("Object(Resource,", 0), 0u) << write_text(Variant(loose.ptr()));
	Ref<Resource> embedded;
	embedded.instantiate();
	embedded->set_path("res://scene.tscn::1");
	EXPECT_EQ(write_text(Variant(embedded.ptr())).rfind("Object(Resource,", 0), 0u);

	// An encoder's text stands for the resource; an empty answer falls back.
	int calls = 0;
	loose->set_name("r1");
	String out;
	EXPECT_EQ(VariantWriter::write_to_string(Variant(loose.ptr()), out, encode_as_ref, &calls, false), OK);
	EXPECT_EQ(str(out), "SubResource(\"r1\")");
	saved->set_name("skip");
	EXPECT_EQ(VariantWriter::write_to_string(Variant(saved.ptr()), out, encode_as_ref, &calls, false), OK);
	EXPECT_EQ(str(out), "Resource(\"res://dir/a \\\"b\\\".tres\")");
	EXPECT_EQ(calls, 2);

	EXPECT_EQ(str(VariantWriter::resource_reference_text("res://x.tres")), "Resource(\"res://x.tres\")");
}

namespace {

Array nest_arrays(int p_levels, const Array &p_innermost) {
	Array current = p_innermost;
	for (int i = 0; i < p_levels; i++) {
		Array outer;
		outer.push_back(current);
		current = outer;
	}
	return current;
}

std::string repeat(const std::string &p_text, int p_count) {
	std::string out;
	for (int i = 0; i < p_count; i++) {
		out += p_text;
	}
	return out;
}

} // namespace

TEST(TextValueWriter, RecursionLimit) {
	ErrorCapture cap;
	// The innermost array at level 100 is written in full.
	Array leaf;
	leaf.push_back(int64_t(1));
	EXPECT_EQ(write_text(nest_arrays(100, leaf)), repeat("[", 101) + "1" + repeat("]", 101));
	EXPECT_TRUE(cap.reports().empty());

	// One level more and it is replaced, once, with the report.
	EXPECT_EQ(write_text(nest_arrays(101, leaf)), repeat("[", 101) + "[]" + repeat("]", 101));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Max recursion reached");
	EXPECT_EQ(cap.reports()[0].function, "write");
	cap.clear();

	// Typed and dictionary forms keep their prefix and closing parenthesis.
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(int64_t(1));
	Array holder = nest_arrays(100, Array());
	Array deepest = holder;
	for (int i = 0; i < 100; i++) {
		deepest = deepest[0];
	}
	deepest.push_back(typed);
	Dictionary d;
	d["k"] = 1;
	deepest.push_back(d);
	EXPECT_EQ(write_text(holder), repeat("[", 101) + "Array[int]([]), {}" + repeat("]", 101));
	EXPECT_EQ(cap.reports().size(), 2u);
	cap.clear();

	// An object at level 101 is null, even a resource that has a path.
	ClassDB::register_class<Resource>();
	Ref<Resource> res;
	res.instantiate();
	res->set_path("res://deep.tres");
	deepest.clear();
	deepest.push_back(Variant(res.ptr()));
	EXPECT_EQ(write_text(holder), repeat("[", 101) + "null" + repeat("]", 101));
	EXPECT_EQ(cap.reports().size(), 1u);
	deepest.clear();
}

TEST(TextValueWriter, SelfContainingArrayStopsAtTheLimit) {
	ErrorCapture cap;
	Array a;
	a.push_back(a);
	String out;
	EXPECT_EQ(VariantWriter::write_to_string(a, out), OK);
	EXPECT_EQ(str(out), repeat("[", 101) + "[]" + repeat("]", 101));
	EXPECT_EQ(cap.reports().size(), 1u);
	a.clear();
}

TEST(TextValueWriter, SinkFormDeliversTheSameText) {
	Dictionary d;
	d["a"] = PackedInt32Array();
	d["b"] = Vector3(1, 2, 3);
	Array a;
	a.push_back(d);
	a.push_back("s");

	std::vector<std::string> pieces;
	auto sink = [](void *p_userdata, const String &p_piece) {
		static_cast<std::vector<std::string> *>(p_userdata)->push_back(str(p_piece));
	};
	EXPECT_EQ(VariantWriter::write(a, sink, &pieces, nullptr, nullptr, 0, true), OK);
	std::string joined;
	for (const std::string &p : pieces) {
		joined += p;
	}
	EXPECT_GT(pieces.size(), 1u);
	EXPECT_EQ(joined, write_text(a));

	// The caller's depth counts toward the limit.
	ErrorCapture cap;
	pieces.clear();
	EXPECT_EQ(VariantWriter::write(a, sink, &pieces, nullptr, nullptr, 101, true), OK);
	ASSERT_EQ(pieces.size(), 1u);
	EXPECT_EQ(pieces[0], "[]");
}

TEST(TextValueWriter, ConstructorText) {
	EXPECT_EQ(str(Variant().to_constructor_text()), "null");
	EXPECT_EQ(str(Variant("say \"hi\"").to_constructor_text()), "\"say \\\"hi\\\"\"");
	EXPECT_EQ(str(Variant(-std::numeric_limits<double>::infinity()).to_constructor_text()), "inf_neg");
	PackedByteArray bytes;
	bytes.push_back(9);
	EXPECT_EQ(str(Variant(bytes).to_constructor_text()), "PackedByteArray(9)");
}

// Round trips.

TEST(TextRoundTrip, EveryTypeReadsBackEqual) {
	ClassDB::register_class<WriterSample>();
	Basis b;
	b.rows[0] = Vector3(1, 0.25f, 0);
	b.rows[1] = Vector3(0, 1, -3);
	b.rows[2] = Vector3(0.1f, 0, 1);
	Projection p;
	for (int i = 0; i < 4; i++) {
		p.columns[i] = Vector4(i, -i, 0.5f * i, 1e-3f * i);
	}
	Quaternion q;
	q.x = 0.1f;
	q.y = 0.2f;
	q.z = 0.3f;
	q.w = 0.9f;
	PackedByteArray bytes;
	for (int i = 0; i < 256; i += 37) {
		bytes.push_back(i);
	}
	PackedInt32Array i32;
	i32.push_back(std::numeric_limits<int32_t>::min());
	PackedInt64Array i64;
	i64.push_back(std::numeric_limits<int64_t>::max());
	PackedFloat32Array f32;
	f32.push_back(3.14159274f);
	f32.push_back(-std::numeric_limits<float>::infinity());
	PackedFloat64Array f64;
	f64.push_back(3.141592653589793);
	f64.push_back(1e-300);
	f64.push_back(std::numeric_limits<double>::infinity());
	PackedStringArray strings;
	strings.push_back("tab\there \"quoted\" back\\slash\a\v\f\b\r\n'");
	strings.push_back("");
	PackedVector2Array v2;
	v2.push_back(Vector2(0.1f, 0.2f));
	PackedVector3Array v3;
	v3.push_back(Vector3(1e10f, -1e-10f, 0));
	PackedColorArray colors;
	colors.push_back(Color(0.1f, 0.2f, 0.3f, 0.4f));
	PackedVector4Array v4;
	v4.push_back(Vector4(1, 2, 3, 4));

	Dictionary nested;
	nested[Vector2i(1, 2)] = Array();
	nested["list"] = Array();
	Array inner;
	inner.push_back(Dictionary());
	inner.push_back(StringName("name"));
	inner.push_back(Variant());
	nested[int64_t(3)] = inner;
	Dictionary container_key;
	container_key[inner] = nested;

	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(int64_t(4));
	Array typed_objects;
	typed_objects.set_typed(Variant::OBJECT, StringName("WriterSample"), Variant());
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed_dict["x"] = 1.5;
	Dictionary value_typed;
	value_typed.set_typed(Variant::NIL, StringName(), Variant(), Variant::PACKED_BYTE_ARRAY, StringName(), Variant());
	value_typed[int64_t(1)] = bytes;

	String unicode;
	unicode.append_utf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \\\" end");

	const Variant values[] = {
		Variant(),
		true,
		false,
		int64_t(0),
		std::numeric_limits<int64_t>::min(),
		std::numeric_limits<int64_t>::max(),
		0.1,
		-0.0,
		1.0 / 3.0,
		1e-300,
		std::numeric_limits<double>::max(),
		std::numeric_limits<double>::infinity(),
		-std::numeric_limits<double>::infinity(),
		std::numeric_limits<double>::quiet_NaN(),
		String(),
		"multi\nline\ttext with \"quotes\" and \\",
		unicode,
		StringName("with\nescapes\"'"),
		NodePath("/root/a:b"),
		Vector2(0.1f, -2.5f),
		Vector2i(-7, 8),
		Rect2(1, 2, 3, 4),
		Rect2i(-1, -2, 3, 4),
		Vector3(1e-20f, 3e20f, -0.0f),
		Vector3i(1, 2, 3),
		Transform2D(0.5f, Vector2(1, 2)),
		Vector4(1, 2, 3, 4),
		Vector4i(5, 6, 7, 8),
		Plane(Vector3(0, 1, 0), -4),
		q,
		AABB(Vector3(-1, -2, -3), Vector3(1, 2, 3)),
		b,
		Transform3D(b, Vector3(4, 5, 6)),
		p,
		Color(0.1f, 0.5f, 1, 0.25f),
		RID(),
		RID::from_uint64(123456789012345ULL),
		Callable(),
		Signal(),
		Dictionary(),
		nested,
		container_key,
		Array(),
		inner,
		typed_ints,
		typed_objects,
		typed_dict,
		value_typed,
		bytes,
		PackedByteArray(),
		i32,
		i64,
		f32,
		f64,
		strings,
		v2,
		v3,
		colors,
		v4,
	};
	for (const Variant &value : values) {
		for (bool compat : { true, false }) {
			String text;
			ASSERT_EQ(VariantWriter::write_to_string(value, text, nullptr, nullptr, compat), OK);
			SCOPED_TRACE(str(text));
			const Variant back = read_text(text);
			EXPECT_EQ(back.get_type(), value.get_type());
			// Negative zero is written as 0; every other value reads back as itself.
			EXPECT_TRUE(back.hash_compare(value) || (value.get_type() == Variant::FLOAT && double(value) == 0.0 && double(back) == 0.0));
			String again;
			VariantWriter::write_to_string(back, again, nullptr, nullptr, compat);
			EXPECT_EQ(str(again), str(text));
		}
	}
}

TEST(TextRoundTrip, TypedContainersKeepTheirTypes) {
	ClassDB::register_class<WriterSample>();
	Array typed_objects;
	typed_objects.set_typed(Variant::OBJECT, StringName("WriterSample"), Variant());
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::OBJECT, StringName("WriterSample"), Variant());

	const Array a = read_text(String(write_text(typed_objects).c_str()));
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(str(a.get_typed_class_name()), "WriterSample");
	const Dictionary d = read_text(String(write_text(typed_dict).c_str()));
	EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(d.get_typed_value_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(str(d.get_typed_value_class_name()), "WriterSample");
}

TEST(TextRoundTrip, ObjectsReadBackWithTheirProperties) {
	ClassDB::register_class<WriterSample>();
	WriterSample *obj = memnew(WriterSample);
	obj->speed = 3;
	Dictionary payload;
	payload["k"] = PackedStringArray();
	obj->payload = payload;
	const String text = String(write_text(obj).c_str());
	memdelete(obj);

	const Variant back = read_text(text);
	WriterSample *copy = dynamic_cast<WriterSample *>((Object *)back);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->speed, 3);
	EXPECT_TRUE(copy->payload.hash_compare(payload));
	memdelete(copy);
}
