#include "core/io/json.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

// A reference-counted class with two stored properties and one that is not
// stored.
class JsonNativeSample : public RefCounted {
	NRCLASS(JsonNativeSample, RefCounted);

public:
	int count = 0;
	String label;
	int shown = 0;

	void set_count(int p_count) { count = p_count; }
	int get_count() const { return count; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	void set_shown(int p_shown) { shown = p_shown; }
	int get_shown() const { return shown; }

	static void _bind_methods() {
		const StringName class_name = get_nrtype_static()->get_name();
		ClassDB::bind_method(make_method_definition("set_count", "count"), &JsonNativeSample::set_count);
		ClassDB::bind_method(make_method_definition("get_count"), &JsonNativeSample::get_count);
		ClassDB::bind_method(make_method_definition("set_label", "label"), &JsonNativeSample::set_label);
		ClassDB::bind_method(make_method_definition("get_label"), &JsonNativeSample::get_label);
		ClassDB::bind_method(make_method_definition("set_shown", "shown"), &JsonNativeSample::set_shown);
		ClassDB::bind_method(make_method_definition("get_shown"), &JsonNativeSample::get_shown);
		ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
		ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
		ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_shown", "get_shown");
	}
};

// Not reference-counted: a decoded one belongs to the caller.
class JsonNativePlain : public Object {
	NRCLASS(JsonNativePlain, Object);
};

class JsonNativeAbstract : public Object {
	NRCLASS(JsonNativeAbstract, Object);
};

// Files are set up so that script paths can be looked up (and not found).
class JSONNative : public FileSystemFixture {
protected:
	void SetUp() override {
		FileSystemFixture::SetUp();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<JsonNativeSample>();
		ClassDB::register_class<JsonNativePlain>();
		ClassDB::register_abstract_class<JsonNativeAbstract>();
	}
};

Dictionary dict(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary d;
	for (const std::pair<Variant, Variant> &e : p_entries) {
		d[e.first] = e.second;
	}
	return d;
}

Array arr(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

// The one report of a capture, as "error | message".
std::string only_report(const ErrorCapture &p_capture) {
	if (p_capture.reports().size() != 1) {
		std::string all = std::to_string(p_capture.reports().size()) + " reports:";
		for (const ErrorCapture::Report &r : p_capture.reports()) {
			all += " [" + r.error + " | " + r.message + "]";
		}
		return all;
	}
	return p_capture.reports()[0].error + " | " + p_capture.reports()[0].message;
}

} // namespace

TEST_F(JSONNative, ScalarsArePrefixedStrings) {
	struct Case {
		Variant value;
		const char *encoded;
	};
	const Case cases[] = {
		{ 5, "i:5" },
		{ int64_t(-9007199254740993), "i:-9007199254740993" },
		{ 5.0, "f:5.0" },
		{ 0.1, "f:0.1" },
		{ 1.0 / 3.0, "f:0.33333333333333" },
		{ -0.0, "f:0.0" },
		{ std::numeric_limits<double>::infinity(), "f:inf" },
		{ -std::numeric_limits<double>::infinity(), "f:-inf" },
		{ String("x"), "s:x" },
		{ String("i:5"), "s:i:5" },
		{ StringName("x"), "sn:x" },
		{ NodePath("a/b"), "np:a/b" },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		const Variant encoded = JSON::from_native(c.value);
		ASSERT_EQ(encoded.get_type(), Variant::STRING) << c.encoded;
		EXPECT_EQ(str(encoded), c.encoded);
		const Variant decoded = JSON::to_native(encoded);
		EXPECT_EQ(decoded.get_type(), c.value.get_type()) << c.encoded;
		if (c.value.get_type() != Variant::FLOAT || c.value.operator double() != 1.0 / 3.0) {
			EXPECT_TRUE(decoded == c.value) << c.encoded;
		}
	}
	// The float's text form has 14 decimals, so a third comes back rounded.
	EXPECT_DOUBLE_EQ(double(JSON::to_native("f:0.33333333333333")), 0.33333333333333);
	EXPECT_NE(double(JSON::to_native("f:0.33333333333333")), 1.0 / 3.0);

	EXPECT_EQ(str(JSON::from_native(std::numeric_limits<double>::quiet_NaN())), "f:nan");
	EXPECT_EQ(JSON::from_native(Variant()).get_type(), Variant::NIL);
	EXPECT_TRUE(JSON::from_native(true) == Variant(true));
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONNative, StringsDecodeByPrefix) {
	ErrorCapture cap;
	EXPECT_TRUE(JSON::to_native("i:12.9") == Variant(12));
	EXPECT_TRUE(std::isnan(double(JSON::to_native("f:nan"))));
	EXPECT_EQ(double(JSON::to_native("f:-inf")), -std::numeric_limits<double>::infinity());
	EXPECT_EQ(JSON::to_native("s:").get_type(), Variant::STRING);
	EXPECT_TRUE(cap.reports().empty());

	const Variant unknown = JSON::to_native("x:1");
	EXPECT_EQ(unknown.get_type(), Variant::NIL);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "_to_native");
	EXPECT_EQ(only_report(cap), "Method/function failed. Returning: Variant() | Invalid string, the type prefix is not recognized.");
}

TEST_F(JSONNative, MathTypesRoundTripThroughArgs) {
	Projection projection;
	for (int i = 0; i < 4; i++) {
		projection.columns[i] = Vector4(i * 4 + 1, i * 4 + 2, i * 4 + 3, i * 4 + 4);
	}
	const Variant values[] = {
		Vector2(1.5, 2),
		Vector2i(-3, 4),
		Rect2(1, 2, 3, 4),
		Rect2i(-1, -2, 3, 4),
		Vector3(1, 2, 3),
		Vector3i(1, -2, 3),
		Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)),
		Vector4(1, 2, 3, 4),
		Vector4i(1, 2, 3, -4),
		Plane(Vector3(0, 1, 0), 2.5),
		Quaternion(0.5, 0.5, 0.5, 0.5),
		AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)),
		Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12)),
		projection,
		Color(0.25, 0.5, 0.75, 1),
	};
	const int counts[] = { 2, 2, 4, 4, 3, 3, 6, 4, 4, 4, 4, 6, 9, 12, 16, 4 };
	ErrorCapture cap;
	for (size_t i = 0; i < std::size(values); i++) {
		const Variant &value = values[i];
		const Dictionary encoded = JSON::from_native(value);
		EXPECT_EQ(str(encoded["type"]), str(Variant::get_type_name(value.get_type())));
		const Array args = encoded["args"];
		EXPECT_EQ(args.size(), counts[i]) << str(Variant::get_type_name(value.get_type()));
		EXPECT_EQ(encoded.size(), 2);

		// Through JSON text, where every number becomes a float.
		const Variant parsed = JSON::parse_string(JSON::stringify(encoded));
		const Variant decoded = JSON::to_native(parsed);
		EXPECT_EQ(decoded.get_type(), value.get_type());
		EXPECT_TRUE(decoded == value) << str(Variant::get_type_name(value.get_type())) << ": " << str(decoded.operator String());
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONNative, ComponentOrder) {
	ErrorCapture cap;
	EXPECT_EQ(str(JSON::stringify(JSON::from_native(Vector2(1.5, 2)))), "{\"args\":[1.5,2.0],\"type\":\"Vector2\"}");
	EXPECT_EQ(str(JSON::stringify(JSON::from_native(Vector2i(1, 2)))), "{\"args\":[1,2],\"type\":\"Vector2i\"}");
	// A Basis lists its x axis (column 0) first.
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	EXPECT_EQ(str(JSON::stringify(Dictionary(JSON::from_native(basis))["args"])), "[1.0,4.0,7.0,2.0,5.0,8.0,3.0,6.0,9.0]");
	// Plane: the normal, then the distance.
	EXPECT_EQ(str(JSON::stringify(Dictionary(JSON::from_native(Plane(Vector3(1, 0, 0), 7)))["args"])), "[1.0,0.0,0.0,7.0]");
	// Integer components are truncated toward zero.
	EXPECT_TRUE(JSON::to_native(dict({ { "type", "Vector2i" }, { "args", arr({ 1.9, -1.9 }) } })) == Variant(Vector2i(1, -1)));
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONNative, ArgsCountChecks) {
	struct Case {
		const char *type;
		Variant args;
		const char *condition;
	};
	const Case cases[] = {
		{ "Vector3", arr({ 1, 2 }), "Condition \"args.size() != (3)\" is true. Returning: Variant()" },
		{ "Vector2", arr({ 1, 2, 3 }), "Condition \"args.size() != (2)\" is true. Returning: Variant()" },
		{ "Projection", arr({}), "Condition \"args.size() != (16)\" is true. Returning: Variant()" },
		{ "Vector2", Variant("1, 2"), "Condition \"args.size() != (2)\" is true. Returning: Variant()" },
		{ "PackedVector2Array", arr({ 1, 2, 3 }), "Condition \"args.size() % (2) != 0\" is true. Returning: Variant()" },
		{ "PackedColorArray", arr({ 1, 2, 3 }), "Condition \"args.size() % (4) != 0\" is true. Returning: Variant()" },
		{ "Dictionary", arr({ "s:a" }), "Condition \"args.size() % (2) != 0\" is true. Returning: Variant()" },
		{ "Color", Variant(), "Condition \"!dict.has(\"args\")\" is true. Returning: Variant()" },
		{ "Array", Variant(), "Condition \"!dict.has(\"args\")\" is true. Returning: Variant()" },
	};
	for (const Case &c : cases) {
		Dictionary d;
		d["type"] = c.type;
		if (c.args.get_type() != Variant::NIL) {
			d["args"] = c.args;
		}
		ErrorCapture cap;
		EXPECT_EQ(JSON::to_native(d).get_type(), Variant::NIL) << c.type;
		EXPECT_EQ(only_report(cap), std::string(c.condition) + " | ") << c.type;
	}
}

TEST_F(JSONNative, PackedArrays) {
	PackedInt64Array big;
	big.push_back((int64_t(1) << 60) + 1);
	big.push_back(-3);
	PackedVector2Array points;
	points.push_back(Vector2(1, 2));
	points.push_back(Vector2(3, 4));
	PackedStringArray strings;
	strings.push_back("a");
	strings.push_back("i:1");
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0, 1));
	PackedVector4Array quads;
	quads.push_back(Vector4(1, 2, 3, 4));
	PackedVector3Array triples;
	triples.push_back(Vector3(1, 2, 3));
	const Variant values[] = {
		PackedByteArray({ 0, 255, 7 }),
		PackedInt32Array({ -1, 2 }),
		big,
		PackedFloat32Array({ 0.5f, -2.0f }),
		PackedFloat64Array({ 0.1, 1e300 }),
		strings,
		points,
		triples,
		colors,
		quads,
		PackedByteArray(),
	};
	ErrorCapture cap;
	for (const Variant &value : values) {
		const Variant encoded = JSON::from_native(value);
		EXPECT_TRUE(JSON::to_native(encoded) == value) << str(Variant::get_type_name(value.get_type()));
	}
	// Elements are flat numbers, or the Strings themselves.
	EXPECT_EQ(str(JSON::stringify(Dictionary(JSON::from_native(points))["args"])), "[1.0,2.0,3.0,4.0]");
	EXPECT_EQ(str(JSON::stringify(Dictionary(JSON::from_native(strings))["args"])), "[\"a\",\"i:1\"]");
	// A 61-bit int survives the encoding, but not JSON text, where it is a float.
	const Variant through_text = JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(big))));
	EXPECT_FALSE(through_text == Variant(big));
	EXPECT_TRUE(JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(int64_t(1) << 60)))) == Variant(int64_t(1) << 60));
	// Elements that are no numbers become 0 instead of failing.
	const Variant lenient = JSON::to_native(dict({ { "type", "PackedInt32Array" }, { "args", arr({ "12", Variant(), true }) } }));
	EXPECT_TRUE(lenient == Variant(PackedInt32Array({ 12, 0, 1 })));
	EXPECT_TRUE(JSON::to_native(dict({ { "type", "PackedVector2Array" }, { "args", arr({}) } })) == Variant(PackedVector2Array()));
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONNative, ContainersAndElementTypes) {
	ErrorCapture cap;
	// An untyped Array stays a plain Array.
	const Variant plain = JSON::from_native(arr({ 1, "a" }));
	ASSERT_EQ(plain.get_type(), Variant::ARRAY);
	EXPECT_EQ(str(JSON::stringify(plain)), "[\"i:1\",\"s:a\"]");

	const Variant encoded_dict = JSON::from_native(dict({ { "a", 1 } }));
	EXPECT_EQ(str(JSON::stringify(encoded_dict, "", false)), "{\"type\":\"Dictionary\",\"args\":[\"s:a\",\"i:1\"]}");
	EXPECT_TRUE(JSON::to_native(encoded_dict) == Variant(dict({ { "a", 1 } })));

	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	const Variant encoded_ints = JSON::from_native(ints);
	EXPECT_EQ(str(JSON::stringify(encoded_ints, "", false)), "{\"type\":\"Array\",\"elem_type\":\"int\",\"args\":[\"i:1\"]}");
	const Array decoded_ints = JSON::to_native(encoded_ints);
	EXPECT_TRUE(decoded_ints.is_typed());
	EXPECT_EQ(decoded_ints.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_TRUE(decoded_ints == ints);

	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::VECTOR2, StringName(), Variant());
	typed["p"] = Vector2(1, 2);
	const Dictionary encoded_typed = JSON::from_native(typed);
	EXPECT_EQ(str(encoded_typed["key_type"]), "String");
	EXPECT_EQ(str(encoded_typed["value_type"]), "Vector2");
	const Dictionary decoded_typed = JSON::to_native(encoded_typed);
	EXPECT_EQ(decoded_typed.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(decoded_typed.get_typed_value_builtin(), uint32_t(Variant::VECTOR2));
	EXPECT_TRUE(decoded_typed["p"] == Variant(Vector2(1, 2)));

	// Only one side typed: the other writes no key.
	Dictionary half;
	half.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	const Dictionary encoded_half = JSON::from_native(half);
	EXPECT_FALSE(encoded_half.has("key_type"));
	EXPECT_EQ(str(encoded_half["value_type"]), "int");

	// A failing element leaves Nil in its place.
	const Array mixed = JSON::to_native(arr({ "i:1", "bad", "s:x" }));
	ASSERT_EQ(mixed.size(), 3);
	EXPECT_TRUE(mixed[0] == Variant(1));
	EXPECT_EQ(mixed[1].get_type(), Variant::NIL);
	EXPECT_TRUE(mixed[2] == Variant("x"));
	EXPECT_EQ(cap.reports().size(), 1u);
}

TEST_F(JSONNative, ObjectElementTypesNeedFullObjects) {
	Array objects;
	objects.set_typed(Variant::OBJECT, "JsonNativeSample", Variant());
	{
		ErrorCapture cap;
		EXPECT_EQ(JSON::from_native(objects).get_type(), Variant::NIL);
		EXPECT_EQ(only_report(cap), "Condition \"!p_full_objects\" is true. Returning: false | ");
		EXPECT_EQ(cap.reports()[0].function, "_encode_container_type");
	}
	ErrorCapture cap;
	const Dictionary encoded = JSON::from_native(objects, true);
	EXPECT_EQ(str(encoded["elem_type"]), "JsonNativeSample");
	const Array decoded = JSON::to_native(encoded, true);
	EXPECT_EQ(decoded.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(str(decoded.get_typed_class_name()), "JsonNativeSample");
	EXPECT_TRUE(cap.reports().empty());

	struct Case {
		Variant elem_type;
		bool allow;
		const char *report;
	};
	const Case cases[] = {
		{ "JsonNativeSample", false, "Condition \"!p_allow_objects\" is true. Returning: false | " },
		{ "NoSuchThing", true, "Method/function failed. Returning: false | Invalid type \"NoSuchThing\"." },
		{ "res://missing.mini", false, "Condition \"!p_allow_objects\" is true. Returning: false | " },
		{ "res://missing.mini", true, "Condition \"!ResourceLoader::exists(type_name, \"Script\")\" is true. Returning: false | Invalid script path \"res://missing.mini\"." },
	};
	for (const Case &c : cases) {
		ErrorCapture case_cap;
		const Dictionary source = dict({ { "type", "Array" }, { "elem_type", c.elem_type }, { "args", arr({}) } });
		EXPECT_EQ(JSON::to_native(source, c.allow).get_type(), Variant::NIL) << str(c.elem_type);
		EXPECT_EQ(only_report(case_cap), c.report);
	}
}

TEST_F(JSONNative, ScriptElementTypesAndScriptsNeedResPaths) {
	using namespace script_test;
	MiniLanguage *language = memnew(MiniLanguage);
	Ref<MiniScript> script;
	script.instantiate();
	script->language = language;

	Array scripted;
	scripted.set_typed(Variant::OBJECT, "Object", Variant(static_cast<const Object *>(script.ptr())));
	{
		ErrorCapture cap;
		EXPECT_EQ(JSON::from_native(scripted, true).get_type(), Variant::NIL);
		EXPECT_EQ(only_report(cap), "Condition \"path.is_empty() || !path.begins_with(\"res://\")\" is true. Returning: false | Failed to encode a path to a custom script for a container type.");
	}
	script->set_path("res://enemy.mini");
	{
		ErrorCapture cap;
		EXPECT_EQ(str(Dictionary(JSON::from_native(scripted, true))["elem_type"]), "res://enemy.mini");
		EXPECT_EQ(JSON::from_native(scripted, false).get_type(), Variant::NIL);
		EXPECT_EQ(only_report(cap), "Condition \"!p_full_objects\" is true. Returning: false | ");
	}

	// An object whose script has no "res://" path fails as a whole.
	Ref<JsonNativeSample> sample;
	sample.instantiate();
	Ref<MiniScript> user_script;
	user_script.instantiate();
	user_script->language = language;
	user_script->set_path("user://enemy.mini");
	user_script->instance_base = "JsonNativeSample";
	sample->set_script(Variant(static_cast<const Object *>(user_script.ptr())));
	ASSERT_TRUE(sample->get_script().get_type() == Variant::OBJECT);
	{
		ErrorCapture cap;
		EXPECT_EQ(JSON::from_native(Variant(static_cast<const Object *>(sample.ptr())), true).get_type(), Variant::NIL);
		EXPECT_EQ(only_report(cap), "Condition \"path.is_empty() || !path.begins_with(\"res://\")\" is true. Returning: Variant() | Failed to encode a path to a custom script.");
	}
	sample->set_script(Variant());
	sample.unref();
	scripted = Array();
	script.unref();
	user_script.unref();
	memdelete(language);
}

TEST_F(JSONNative, RidCallableSignalKeepOnlyTheirType) {
	ErrorCapture cap;
	const Variant values[] = { RID::from_uint64(5), Callable(), Signal() };
	for (const Variant &value : values) {
		const Dictionary encoded = JSON::from_native(value);
		EXPECT_EQ(encoded.size(), 1);
		EXPECT_EQ(str(encoded["type"]), str(Variant::get_type_name(value.get_type())));
		const Variant decoded = JSON::to_native(encoded);
		EXPECT_EQ(decoded.get_type(), value.get_type());
	}
	EXPECT_FALSE(RID(JSON::to_native(dict({ { "type", "RID" }, { "args", arr({ 5 }) } }))).is_valid());
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONNative, TypeErrors) {
	struct Case {
		Variant json;
		const char *report;
	};
	const Case cases[] = {
		{ 5.0, "Method/function failed. Returning: Variant() | Variant type \"float\" is not JSON-compliant." },
		{ 5, "Method/function failed. Returning: Variant() | Variant type \"int\" is not JSON-compliant." },
		{ Vector2(), "Method/function failed. Returning: Variant() | Variant type \"Vector2\" is not JSON-compliant." },
		{ dict({ { "args", arr({}) } }), "Condition \"!dict.has(\"type\")\" is true. Returning: Variant() | " },
		{ dict({ { "type", "int" } }), "Method/function failed. Returning: Variant() | Unexpected \"type\": Variant type \"int\" must be represented as a string." },
		{ dict({ { "type", "NodePath" } }), "Method/function failed. Returning: Variant() | Unexpected \"type\": Variant type \"NodePath\" must be represented as a string." },
		{ dict({ { "type", "bool" } }), "Method/function failed. Returning: Variant() | Unexpected \"type\": Variant type \"bool\" is JSON-compliant." },
		{ dict({ { "type", "NoSuchClass" }, { "props", arr({}) } }), "Method/function failed. Returning: Variant() | Invalid type \"NoSuchClass\"." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(JSON::to_native(c.json).get_type(), Variant::NIL) << c.report;
		EXPECT_EQ(only_report(cap), c.report);
	}
}

TEST_F(JSONNative, ObjectsWithFullObjects) {
	Ref<JsonNativeSample> sample;
	sample.instantiate();
	sample->count = 3;
	sample->label = "hi";
	sample->shown = 9;
	const Variant object = Variant(static_cast<const Object *>(sample.ptr()));

	{
		ErrorCapture cap;
		EXPECT_EQ(JSON::from_native(object).get_type(), Variant::NIL);
		EXPECT_EQ(only_report(cap), "Condition \"!p_full_objects\" is true. Returning: Variant() | ");
		cap.clear();
		// Also for a null object.
		EXPECT_EQ(JSON::from_native(Variant(static_cast<const Object *>(nullptr))).get_type(), Variant::NIL);
		EXPECT_EQ(cap.reports().size(), 1u);
		cap.clear();
		EXPECT_EQ(JSON::from_native(Variant(static_cast<const Object *>(nullptr)), true).get_type(), Variant::NIL);
		EXPECT_TRUE(cap.reports().empty());
	}

	ErrorCapture cap;
	const Dictionary encoded = JSON::from_native(object, true);
	EXPECT_EQ(str(encoded["type"]), "JsonNativeSample");
	// Stored properties in list order, the script last, without a script Nil.
	EXPECT_EQ(str(JSON::stringify(encoded["props"])), "[\"count\",\"i:3\",\"label\",\"s:hi\",\"script\",null]");

	{
		ErrorCapture refused;
		EXPECT_EQ(JSON::to_native(encoded).get_type(), Variant::NIL);
		EXPECT_EQ(only_report(refused), "Condition \"!p_allow_objects\" is true. Returning: Variant() | ");
	}
	cap.clear();

	Dictionary with_unknown = encoded.duplicate();
	Array props = Array(encoded["props"]).duplicate();
	props.push_back("no_such_property");
	props.push_back("i:1");
	with_unknown["props"] = props;
	const Variant decoded = JSON::to_native(with_unknown, true);
	ASSERT_EQ(decoded.get_type(), Variant::OBJECT);
	const JsonNativeSample *copy = static_cast<const JsonNativeSample *>(decoded.get_live_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, sample.ptr());
	EXPECT_EQ(copy->count, 3);
	EXPECT_EQ(str(copy->label), "hi");
	EXPECT_EQ(copy->shown, 0);
	EXPECT_TRUE(cap.reports().empty()) << only_report(cap);
}

TEST_F(JSONNative, FreedObjectEncodesToNilSilently) {
	JsonNativePlain *plain = memnew(JsonNativePlain);
	const Variant held = Variant(static_cast<const Object *>(plain));
	memdelete(plain);
	ErrorCapture cap;
	EXPECT_EQ(JSON::from_native(held, true).get_type(), Variant::NIL);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONNative, ObjectDecodingChecks) {
	struct Case {
		Dictionary json;
		const char *report;
	};
	const Case cases[] = {
		{ dict({ { "type", "JsonNativeSample" } }), "Condition \"!dict.has(\"props\")\" is true. Returning: Variant() | " },
		{ dict({ { "type", "JsonNativeSample" }, { "props", arr({ "count" }) } }), "Condition \"props.size() % 2 != 0\" is true. Returning: Variant() | " },
		{ dict({ { "type", "JsonNativeAbstract" }, { "props", arr({}) } }), "Condition \"!ClassDB::can_instantiate(dict[\"type\"])\" is true. Returning: Variant() | " },
		{ dict({ { "type", "JsonNativePlain" }, { "props", arr({ "script", "s:user://a.mini" }) } }), "Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: Variant() | Invalid script path \"user://a.mini\"." },
		{ dict({ { "type", "JsonNativeSample" }, { "props", arr({ "script", "s:res://missing.mini" }) } }), "Condition \"path.is_empty() || !path.begins_with(\"res://\") || !ResourceLoader::exists(path, \"Script\")\" is true. Returning: Variant() | Invalid script path \"res://missing.mini\"." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(JSON::to_native(c.json, true).get_type(), Variant::NIL) << c.report;
		EXPECT_EQ(only_report(cap), c.report);
	}

	// A Nil script leaves the object without one.
	ErrorCapture cap;
	const Variant plain = JSON::to_native(dict({ { "type", "JsonNativePlain" }, { "props", arr({ "script", Variant() }) } }), true);
	Object *object = plain.get_live_object();
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_script().get_type(), Variant::NIL);
	memdelete(object);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONNative, DepthLimit) {
	// 1026 Dictionaries, one inside the other: the innermost is cut off.
	Dictionary outer;
	Dictionary current = outer;
	for (int i = 0; i < 1025; i++) {
		Dictionary inner;
		current["d"] = inner;
		current = inner;
	}
	current["leaf"] = 1;

	ErrorCapture cap;
	Variant encoded = JSON::from_native(outer);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ret");
	EXPECT_EQ(cap.reports()[0].message, "Variant is too deep. Bailing.");

	// Walk down: each level's value sits at args[1].
	Variant level = encoded;
	int depth = 0;
	while (Array(Dictionary(level)["args"]).size() == 2) {
		level = Array(Dictionary(level)["args"])[1];
		depth++;
	}
	EXPECT_EQ(depth, 1025);
	EXPECT_EQ(str(JSON::stringify(level, "", false)), "{\"type\":\"Dictionary\",\"args\":[]}");

	// Decoding meets the same limit at the same place.
	cap.clear();
	const Dictionary decoded = JSON::to_native(encoded);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: ret");
	Dictionary walk = decoded;
	for (int i = 0; i < 1025; i++) {
		walk = walk["d"];
	}
	EXPECT_TRUE(walk.is_empty());

	// Plain Arrays: the first level past the limit comes back empty.
	Array deep;
	Array cursor = deep;
	for (int i = 0; i < 1030; i++) {
		Array inner;
		cursor.push_back("i:1");
		cursor.push_back(inner);
		cursor = inner;
	}
	cap.clear();
	Array native = JSON::to_native(deep);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_depth > Variant::MAX_RECURSION_DEPTH\" is true. Returning: Array()");
	int levels = 0;
	while (native.size() == 2) {
		EXPECT_TRUE(native[0] == Variant(1));
		native = native[1];
		levels++;
	}
	EXPECT_EQ(levels, 1025);
	EXPECT_TRUE(native.is_empty());
}

TEST_F(JSONNative, ScriptMethods) {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<JSON>();
	Ref<JSON> json;
	json.instantiate();
	ErrorCapture cap;
	Callable::CallError ce;
	const Variant text = "i:5";
	const Variant yes = true;
	const Variant *args[3] = { &text, &yes, &yes };
	EXPECT_TRUE(json->callp("to_native", args, 1, ce) == Variant(5));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(json->callp("from_native", args, 2, ce) == Variant("s:i:5"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	json->callp("from_native", args, 3, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	json->callp("to_native", args, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);

	MethodBind *bind = ClassDB::get_method("JSON", "from_native");
	ASSERT_NE(bind, nullptr);
	EXPECT_TRUE(bind->is_static());
	EXPECT_TRUE(cap.reports().empty());
}
