#include "core/io/marshalls.h"

#include "core/io/resource.h"
#include "core/math/projection.h"
#include "core/object/class_db.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_utility.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using script_test::MiniLanguage;
using script_test::MiniScript;

namespace {

typedef std::vector<uint8_t> Bytes;

// An object whose class stores two properties and shows a third only in
// the editor, so it must not travel.
class WirePlain : public Object {
	NRCLASS(WirePlain, Object);

public:
	int64_t speed = 0;
	String label;
	int64_t editor_note = 0;

	void set_speed(int64_t p_speed) { speed = p_speed; }
	int64_t get_speed() const { return speed; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	void set_editor_note(int64_t p_note) { editor_note = p_note; }
	int64_t get_editor_note() const { return editor_note; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_speed", "speed"), &WirePlain::set_speed);
		ClassDB::bind_method(make_method_definition("get_speed"), &WirePlain::get_speed);
		ClassDB::bind_method(make_method_definition("set_label", "label"), &WirePlain::set_label);
		ClassDB::bind_method(make_method_definition("get_label"), &WirePlain::get_label);
		ClassDB::bind_method(make_method_definition("set_editor_note", "note"), &WirePlain::set_editor_note);
		ClassDB::bind_method(make_method_definition("get_editor_note"), &WirePlain::get_editor_note);
		const StringName cls = get_nrtype_static()->get_name();
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
		ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "editor_note", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_editor_note", "get_editor_note");
	}
};

// A reference-counted object holding any value, for nesting.
class WireBox : public RefCounted {
	NRCLASS(WireBox, RefCounted);

public:
	Variant payload;

	void set_payload(const Variant &p_payload) { payload = p_payload; }
	Variant get_payload() const { return payload; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_payload", "payload"), &WireBox::set_payload);
		ClassDB::bind_method(make_method_definition("get_payload"), &WireBox::get_payload);
		ClassDB::add_property(get_nrtype_static()->get_name(), PropertyInfo(Variant::NIL, "payload", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_payload", "get_payload");
	}
};

// A class the database refuses to instantiate.
class WireAbstract : public Object {
	NRCLASS(WireAbstract, Object);
};

std::string text(const String &p_string) {
	const CharBuffer cs = p_string.to_utf8();
	return std::string(cs.get_data(), cs.length());
}

Bytes encode(const Variant &p_value, bool p_full_objects = false) {
	int measured = -1;
	EXPECT_EQ(encode_variant(p_value, nullptr, measured, p_full_objects), OK);
	Bytes out(measured > 0 ? measured : 0);
	int written = -1;
	EXPECT_EQ(encode_variant(p_value, out.data(), written, p_full_objects), OK);
	EXPECT_EQ(written, measured);
	return out;
}

// Decodes from an exactly sized heap copy, so that a read past the end is
// caught by the address sanitizer.
Error decode(const Bytes &p_bytes, Variant &r_value, int *r_len = nullptr, bool p_allow_objects = false) {
	uint8_t *copy = (uint8_t *)malloc(p_bytes.empty() ? 1 : p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(copy, p_bytes.data(), p_bytes.size());
	}
	const Error err = decode_variant(r_value, copy, (int)p_bytes.size(), r_len, p_allow_objects);
	free(copy);
	return err;
}

// Little-endian words, for hand-built buffers.
Bytes words(std::initializer_list<uint32_t> p_words) {
	Bytes out;
	for (uint32_t w : p_words) {
		for (int i = 0; i < 4; i++) {
			out.push_back(uint8_t(w >> (8 * i)));
		}
	}
	return out;
}

Bytes operator+(Bytes p_a, const Bytes &p_b) {
	p_a.insert(p_a.end(), p_b.begin(), p_b.end());
	return p_a;
}

Bytes raw(std::initializer_list<uint8_t> p_bytes) {
	return Bytes(p_bytes);
}

std::vector<std::string> messages(const ErrorCapture &p_capture) {
	std::vector<std::string> out;
	for (const ErrorCapture::Report &r : p_capture.reports()) {
		out.push_back(r.message.empty() ? r.error : r.message);
	}
	return out;
}

// Frees the objects that are not reference-counted in a decoded value,
// wherever they sit.
void free_plain_objects(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Object *obj = p_value.get_live_object();
			if (!obj) {
				return;
			}
			if (WireBox *box = dynamic_cast<WireBox *>(obj)) {
				free_plain_objects(box->get_payload());
			} else if (!obj->is_ref_counted()) {
				memdelete(obj);
			}
		} break;
		case Variant::ARRAY: {
			for (const Variant &v : Array(p_value)) {
				free_plain_objects(v);
			}
		} break;
		case Variant::DICTIONARY: {
			for (const KeyValue<Variant, Variant> &kv : Dictionary(p_value)) {
				free_plain_objects(kv.key);
				free_plain_objects(kv.value);
			}
		} break;
		default:
			break;
	}
}

void register_wire_classes() {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<WirePlain>();
	ClassDB::register_class<WireBox>();
	ClassDB::register_abstract_class<WireAbstract>();
}

class MarshallTest : public testing::Test {
protected:
	void SetUp() override { register_wire_classes(); }
};

// One value of every type but Object, with nesting and typed containers.
std::vector<Variant> sample_values() {
	Array nested;
	nested.push_back(1);
	nested.push_back("two");
	Array inner;
	inner.push_back(Vector3(1, 2, 3));
	nested.push_back(inner);

	Dictionary dict;
	dict["a"] = 1;
	dict[2] = nested;
	dict[Vector2i(1, 2)] = Dictionary();

	Array typed_ints;
	typed_ints.set_typed(Variant::INT, StringName(), Variant());
	typed_ints.push_back(5);
	typed_ints.push_back(-7);

	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
	typed_dict["x"] = 1.5;

	PackedByteArray bytes;
	for (int i = 0; i < 5; i++) {
		bytes.push_back(uint8_t(250 + i));
	}
	PackedStringArray strings;
	strings.push_back("");
	strings.push_back("héllo");
	strings.push_back("abcd");

	Projection proj;
	for (int i = 0; i < 4; i++) {
		proj.columns[i] = Vector4(i, i + 0.5f, -i, 2 * i);
	}

	return {
		Variant(),
		true,
		false,
		0,
		-1,
		(int64_t)INT32_MAX,
		(int64_t)INT32_MIN,
		(int64_t)INT32_MAX + 1,
		(int64_t)INT64_MIN,
		0.5,
		0.1,
		-1e300,
		INFINITY,
		String(),
		String("abc"),
		String("ünïcødé ✓"),
		Vector2(1.5f, -2.25f),
		Vector2i(3, -4),
		Rect2(1, 2, 3, 4),
		Rect2i(-1, -2, 3, 4),
		Vector3(1, 2, 3),
		Vector3i(1, -2, 3),
		Transform2D(1, 2, 3, 4, 5, 6),
		Vector4(1, 2, 3, 4),
		Vector4i(-1, 2, -3, 4),
		Plane(Vector3(0, 1, 0), 5),
		Quaternion(0.1f, 0.2f, 0.3f, 0.9f),
		AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(1, 2, 3, 4, 5, 6, 7, 8, 9),
		Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)),
		proj,
		Color(0.1f, 0.2f, 0.3f, 0.4f),
		StringName("a_name"),
		NodePath(),
		NodePath("/root/a/b:prop:sub"),
		NodePath("rel/path"),
		RID::from_uint64(0x123456789abcULL),
		Callable(),
		Signal(ObjectID(uint64_t(77)), "pressed"),
		dict,
		nested,
		typed_ints,
		typed_dict,
		Array(),
		bytes,
		PackedInt32Array({ 1, -2, INT32_MAX }),
		PackedInt64Array({ INT64_MAX, -3 }),
		PackedFloat32Array({ 0.5f, -1.0f }),
		PackedFloat64Array({ 0.1, 1e300 }),
		strings,
		PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }),
		PackedVector3Array({ Vector3(1, 2, 3) }),
		PackedColorArray({ Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f) }),
		PackedVector4Array({ Vector4(1, 2, 3, 4) }),
	};
}

} // namespace

// Round trips.

TEST_F(MarshallTest, EveryTypeRoundTripsWithMatchingLengths) {
	const std::vector<Variant> values = sample_values();
	for (size_t i = 0; i < values.size(); i++) {
		const Variant &value = values[i];
		SCOPED_TRACE(text(Variant::get_type_name(value.get_type())) + " #" + std::to_string(i));
		const Bytes bytes = encode(value);
		EXPECT_EQ(bytes.size() % 4, 0u);

		Variant back;
		int consumed = -1;
		ASSERT_EQ(decode(bytes, back, &consumed), OK);
		EXPECT_EQ(consumed, (int)bytes.size());
		EXPECT_EQ(back.get_type(), value.get_type());
		EXPECT_TRUE(back == value);
	}
}

TEST_F(MarshallTest, TypedContainersKeepTheirTypes) {
	const std::vector<Variant> values = sample_values();
	for (const Variant &value : values) {
		Variant back;
		ASSERT_EQ(decode(encode(value), back), OK);
		if (value.get_type() == Variant::ARRAY) {
			EXPECT_EQ(Array(back).get_typed_builtin(), Array(value).get_typed_builtin());
		} else if (value.get_type() == Variant::DICTIONARY) {
			EXPECT_EQ(Dictionary(back).get_typed_key_builtin(), Dictionary(value).get_typed_key_builtin());
			EXPECT_EQ(Dictionary(back).get_typed_value_builtin(), Dictionary(value).get_typed_value_builtin());
		}
	}
}

// The real-number types read with the wide flag: every float32 of the
// plain encoding is replaced by the float64 of the same value, and the
// decoder narrows them back.
TEST_F(MarshallTest, WideRealPayloadsNarrowToTheSameValues) {
	const Variant::Type real_types[] = { Variant::VECTOR2, Variant::RECT2, Variant::VECTOR3, Variant::TRANSFORM2D, Variant::VECTOR4,
		Variant::PLANE, Variant::QUATERNION, Variant::AABB, Variant::BASIS, Variant::TRANSFORM3D, Variant::PROJECTION,
		Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_VECTOR4_ARRAY };
	for (const Variant &value : sample_values()) {
		bool is_real = false;
		for (Variant::Type t : real_types) {
			is_real = is_real || value.get_type() == t;
		}
		if (!is_real) {
			continue;
		}
		SCOPED_TRACE(text(Variant::get_type_name(value.get_type())));
		const Bytes plain = encode(value);
		const bool packed = value.get_type() >= Variant::PACKED_BYTE_ARRAY;
		const size_t payload_start = packed ? 8 : 4;

		Bytes wide = words({ decode_uint32(plain.data()) | (1u << 16) });
		if (packed) {
			wide = wide + Bytes(plain.begin() + 4, plain.begin() + 8);
		}
		for (size_t at = payload_start; at < plain.size(); at += 4) {
			uint8_t d[8];
			encode_double(decode_float(&plain[at]), d);
			wide.insert(wide.end(), d, d + 8);
		}

		Variant back;
		int consumed = -1;
		ASSERT_EQ(decode(wide, back, &consumed), OK);
		EXPECT_EQ(consumed, (int)wide.size());
		EXPECT_TRUE(back == value);
	}

	// Doubles that float32 cannot hold are rounded.
	uint8_t d[24];
	encode_double(0.1, d);
	encode_double(1e-50, d + 8);
	encode_double(-2.5, d + 16);
	Variant back;
	ASSERT_EQ(decode(words({ 0x10009 }) + Bytes(d, d + 24), back), OK);
	EXPECT_TRUE(back == Variant(Vector3(0.1f, 0.0f, -2.5f)));
}

TEST_F(MarshallTest, LongerPayloadsFollowTheWideFlagOnlyWhereItCounts) {
	Variant back;
	// Packed float arrays keep their own widths whatever bit 16 says.
	ASSERT_EQ(decode(words({ 0x10000 | Variant::PACKED_FLOAT32_ARRAY, 1, 0x3f000000 }), back), OK);
	EXPECT_TRUE(back == Variant(PackedFloat32Array({ 0.5f })));
	// So does Vector2i.
	ASSERT_EQ(decode(words({ 0x10000 | Variant::VECTOR2I, 1, 2 }), back), OK);
	EXPECT_TRUE(back == Variant(Vector2i(1, 2)));
}

// Exact bytes, worked out from the format.

TEST_F(MarshallTest, EncodesToHandWorkedBytes) {
	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	PackedByteArray five;
	for (int i = 1; i <= 5; i++) {
		five.push_back(uint8_t(i));
	}
	PackedStringArray abc;
	abc.push_back("abc");

	struct Case {
		const char *name;
		Variant value;
		Bytes bytes;
	};
	const Case cases[] = {
		{ "nil", Variant(), words({ 0 }) },
		{ "true", true, words({ 1, 1 }) },
		{ "int32 max", (int64_t)2147483647, words({ 2, 0x7fffffff }) },
		{ "int -1", -1, words({ 2, 0xffffffff }) },
		{ "int 2^31", (int64_t)2147483648LL, words({ 0x10002, 0x80000000, 0 }) },
		{ "float 0.5", 0.5, words({ 3, 0x3f000000 }) },
		{ "float 0.1", 0.1, words({ 0x10003, 0x9999999a, 0x3fb99999 }) },
		{ "string abc", String("abc"), words({ 4, 3 }) + raw({ 'a', 'b', 'c', 0 }) },
		{ "empty string", String(), words({ 4, 0 }) },
		{ "string name", StringName("abc"), words({ 21, 3 }) + raw({ 'a', 'b', 'c', 0 }) },
		{ "vector2i", Vector2i(1, -2), words({ 6, 1, 0xfffffffe }) },
		{ "vector2", Vector2(1, 2), words({ 5, 0x3f800000, 0x40000000 }) },
		{ "empty node path", NodePath(), words({ 22, 0x80000000, 0, 0 }) },
		{ "absolute node path", NodePath("/a:b"), words({ 22, 0x80000001, 1, 1, 1 }) + raw({ 'a', 0, 0, 0 }) + words({ 1 }) + raw({ 'b', 0, 0, 0 }) },
		{ "rid", RID::from_uint64(0x0102030405060708ULL), words({ 23, 0x05060708, 0x01020304 }) },
		{ "callable", Callable(), words({ 25 }) },
		{ "signal", Signal(ObjectID(uint64_t(9)), "go"), words({ 26, 2 }) + raw({ 'g', 'o', 0, 0 }) + words({ 9, 0 }) },
		{ "typed dictionary", typed_dict, words({ 0x5001b, 4, 2, 0 }) },
		{ "array", Array({ 1 }), words({ 28, 1, 2, 1 }) },
		{ "bytes", five, words({ 29, 5 }) + raw({ 1, 2, 3, 4, 5, 0, 0, 0 }) },
		{ "strings", abc, words({ 34, 1, 4 }) + raw({ 'a', 'b', 'c', 0 }) },
		{ "int32 array", PackedInt32Array({ -1 }), words({ 30, 1, 0xffffffff }) },
		{ "color", Color(1, 0, 0, 1), words({ 20, 0x3f800000, 0, 0, 0x3f800000 }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(encode(c.value), c.bytes);
		Variant back;
		ASSERT_EQ(decode(c.bytes, back), OK);
		EXPECT_TRUE(back == c.value);
		EXPECT_EQ(back.get_type(), c.value.get_type());
	}

	// NaN never survives the float32 check, so it always goes wide.
	const Bytes nan_bytes = encode(NAN);
	ASSERT_EQ(nan_bytes.size(), 12u);
	EXPECT_EQ(decode_uint32(nan_bytes.data()), 0x10003u);
	Variant back;
	ASSERT_EQ(decode(nan_bytes, back), OK);
	EXPECT_TRUE(std::isnan(back.operator double()));
}

TEST(MarshallNumbers, HelpersAreLittleEndian) {
	uint8_t b[8];
	EXPECT_EQ(encode_uint16(0x0102, b), 2u);
	EXPECT_EQ(Bytes(b, b + 2), raw({ 0x02, 0x01 }));
	EXPECT_EQ(decode_uint16(b), 0x0102);
	EXPECT_EQ(encode_uint32(0x01020304, b), 4u);
	EXPECT_EQ(Bytes(b, b + 4), raw({ 0x04, 0x03, 0x02, 0x01 }));
	EXPECT_EQ(decode_uint32(b), 0x01020304u);
	EXPECT_EQ(encode_uint64(0x0102030405060708ULL, b), 8u);
	EXPECT_EQ(Bytes(b, b + 8), raw({ 8, 7, 6, 5, 4, 3, 2, 1 }));
	EXPECT_EQ(decode_uint64(b), 0x0102030405060708ULL);
	EXPECT_EQ(encode_float(-2.0f, b), 4u);
	EXPECT_EQ(Bytes(b, b + 4), raw({ 0, 0, 0, 0xc0 }));
	EXPECT_EQ(decode_float(b), -2.0f);
	EXPECT_EQ(encode_double(1.0, b), 8u);
	EXPECT_EQ(Bytes(b, b + 8), raw({ 0, 0, 0, 0, 0, 0, 0xf0, 0x3f }));
	EXPECT_EQ(decode_double(b), 1.0);
}

// Decoding edge cases and their reports.

TEST_F(MarshallTest, HeaderChecksReportAndKeepTheOutput) {
	struct Case {
		const char *name;
		Bytes bytes;
		Error err;
		std::string report;
	};
	const Case cases[] = {
		{ "three bytes", raw({ 0, 0, 0 }), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "type 39", words({ 39 }), ERR_INVALID_DATA, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA" },
		{ "type 255", words({ 255 }), ERR_INVALID_DATA, "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA" },
		{ "int64 with 7 bytes", words({ 0x10002, 1 }) + raw({ 0, 0, 0 }), ERR_INVALID_DATA, "Condition \"len < 8\" is true. Returning: ERR_INVALID_DATA" },
		{ "node path old layout", words({ 22, 1, 0, 0 }), ERR_INVALID_DATA, "Method/function failed. Returning: ERR_INVALID_DATA" },
		{ "node path short", words({ 22, 0x80000000, 0 }), ERR_INVALID_DATA, "Condition \"len < 12\" is true. Returning: ERR_INVALID_DATA" },
		{ "string negative", words({ 4, 0xffffffff }), ERR_FILE_EOF, "Condition \"strlen < 0 || strlen > 0x7FFFFFFF - pad\" is true. Returning: ERR_FILE_EOF" },
		{ "string overflow", words({ 4, 0x7fffffff }), ERR_FILE_EOF, "Condition \"strlen < 0 || strlen > 0x7FFFFFFF - pad\" is true. Returning: ERR_FILE_EOF" },
		{ "string past end", words({ 4, 5 }) + raw({ 'a', 'b', 'c', 'd', 'e' }), ERR_FILE_EOF, "Condition \"strlen + pad > len\" is true. Returning: ERR_FILE_EOF" },
		{ "bytes count past end", words({ 29, 6 }) + raw({ 1, 2, 3, 4, 5 }), ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "bytes negative count", words({ 29, 0xffffffff }), ERR_INVALID_DATA, "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 array huge count", words({ 30, 0x20000000 }), ERR_INVALID_DATA, "Condition \"count < 0 || count > 2147483647 / elem_size\" is true. Returning: ERR_INVALID_DATA" },
		{ "int32 array past end", words({ 30, 2, 1 }), ERR_INVALID_DATA, "Condition \"count * elem_size > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "wide vector3 array overflow", words({ 0x10024, 89478486 }), ERR_INVALID_DATA, "Condition \"count < 0 || count > 2147483647 / elem_size\" is true. Returning: ERR_INVALID_DATA" },
		{ "wide vector3 array length", words({ 0x10024, 89478485 }), ERR_INVALID_DATA, "Condition \"count * elem_size > len\" is true. Returning: ERR_INVALID_DATA" },
		{ "object not allowed", words({ 24, 0 }), ERR_UNAUTHORIZED, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED" },
		{ "container type 39", words({ 0x1001c, 39, 0 }), ERR_INVALID_DATA, "Index bt = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ "bad utf8", words({ 4, 2 }) + raw({ 0xc3, 0x28, 0, 0 }), ERR_INVALID_DATA, "Condition \"str.append_utf8((const char *)buf, strlen) != OK\" is true. Returning: ERR_INVALID_DATA" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Variant out = "untouched";
		EXPECT_EQ(decode(c.bytes, out), c.err);
		EXPECT_TRUE(out == Variant("untouched"));
		ASSERT_FALSE(capture.reports().empty());
		EXPECT_EQ(capture.reports().back().error, c.report);
	}
}

TEST_F(MarshallTest, RareButValidLayoutsDecode) {
	struct Case {
		const char *name;
		Bytes bytes;
		Variant expected;
		int consumed;
	};
	PackedByteArray five;
	for (int i = 1; i <= 5; i++) {
		five.push_back(uint8_t(i));
	}
	const Case cases[] = {
		{ "nil", words({ 0 }), Variant(), 4 },
		{ "high header bits ignored", words({ 0xff000002, 7 }), 7, 8 },
		{ "int32 sign-extended", words({ 2, 0xfffffff9 }) + raw({ 0, 0, 0 }), -7, 8 },
		{ "non-zero bool", words({ 1, 0x100 }), true, 8 },
		{ "callable", words({ 25 }), Callable(), 4 },
		// The padding is counted even when the input stops before it.
		{ "bytes without padding", words({ 29, 5 }) + raw({ 1, 2, 3, 4, 5 }), five, 16 },
		{ "negative string count", words({ 34, 0xffffffff }), PackedStringArray(), 8 },
		{ "array count bit 31", words({ 28, 0x80000001, 2, 3 }), Array({ 3 }), 16 },
		{ "dictionary count bit 31", words({ 27, 0x80000000 }), Dictionary(), 8 },
		{ "node path extra subname", words({ 22, 0x80000001, 0, 2, 1 }) + raw({ 'a', 0, 0, 0 }) + words({ 1 }) + raw({ 'p', 0, 0, 0 }), NodePath("a:p"), 32 },
		{ "zero byte ends a string", words({ 4, 4 }) + raw({ 'a', 0, 'b', 'c' }), String("a"), 12 },
		{ "byte-order mark skipped", words({ 4, 4 }) + raw({ 0xef, 0xbb, 0xbf, 'z' }), String("z"), 12 },
		{ "object id zero", words({ 0x10018, 0, 0 }), Variant((Object *)nullptr), 12 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Variant out;
		int consumed = -1;
		ASSERT_EQ(decode(c.bytes, out, &consumed), OK);
		EXPECT_EQ(out.get_type(), c.expected.get_type());
		EXPECT_TRUE(out == c.expected);
		EXPECT_EQ(consumed, c.consumed);
	}
}

// Outside bytes: every prefix of a valid encoding and every single-byte
// corruption must end in a defined result, never a crash or an over-read.
TEST_F(MarshallTest, TruncatedAndCorruptedBuffersFailCleanly) {
	std::vector<Variant> values = sample_values();
	WirePlain *plain = memnew(WirePlain);
	plain->set_speed(3);
	plain->set_label("cargo");
	Ref<WireBox> box;
	box.instantiate();
	box->set_payload(Array({ 1, "x" }));

	std::vector<Bytes> encodings;
	for (const Variant &v : values) {
		encodings.push_back(encode(v));
	}
	encodings.push_back(encode(Variant(plain), true));
	encodings.push_back(encode(Variant(box.ptr()), true));
	encodings.push_back(encode(Variant(plain), false));

	const Error defined[] = { ERR_INVALID_DATA, ERR_FILE_EOF, ERR_UNAUTHORIZED, ERR_OUT_OF_MEMORY, ERR_UNAVAILABLE };
	auto is_defined = [&](Error p_err) {
		for (Error e : defined) {
			if (e == p_err) {
				return true;
			}
		}
		return false;
	};

	ErrorCapture quiet;
	for (const Bytes &full : encodings) {
		Variant reference;
		ASSERT_EQ(decode(full, reference, nullptr, true), OK);
		free_plain_objects(reference);
		for (size_t cut = 0; cut < full.size(); cut++) {
			const Bytes prefix(full.begin(), full.begin() + cut);
			Variant out = "kept";
			int consumed = 0;
			const Error err = decode(prefix, out, &consumed, true);
			if (err == OK) {
				// Only the padding of a trailing byte array may be missing.
				EXPECT_LE((size_t)consumed, full.size());
				EXPECT_GE((size_t)consumed + 3, full.size());
				free_plain_objects(out);
			} else {
				EXPECT_TRUE(is_defined(err)) << "cut " << cut << " gave " << err;
				EXPECT_TRUE(out == Variant("kept"));
			}
		}
		for (size_t at = 0; at < full.size(); at++) {
			for (uint8_t pattern : { uint8_t(0x00), uint8_t(0xff), uint8_t(0x80), uint8_t(0x7f) }) {
				Bytes broken = full;
				broken[at] = pattern;
				for (bool allow : { false, true }) {
					Variant out;
					int consumed = 0;
					const Error err = decode(broken, out, &consumed, allow);
					if (err == OK) {
						EXPECT_LE((size_t)consumed, broken.size() + 3);
						free_plain_objects(out);
					} else {
						EXPECT_TRUE(is_defined(err)) << "byte " << at << " gave " << err;
					}
				}
			}
		}
	}
	memdelete(plain);
}

TEST_F(MarshallTest, RecursionLimitHoldsBothWays) {
	// depth levels of arrays around an empty one: the innermost is read at
	// the given depth.
	auto nested_bytes = [](int p_depth) {
		Bytes out;
		for (int i = 0; i < p_depth; i++) {
			out = out + words({ 28, 1 });
		}
		return out + words({ 28, 0 });
	};

	Variant out;
	ASSERT_EQ(decode(nested_bytes(1024), out), OK);

	{
		ErrorCapture capture;
		Variant kept = 5;
		EXPECT_EQ(decode(nested_bytes(1025), kept), ERR_OUT_OF_MEMORY);
		EXPECT_TRUE(kept == Variant(5));
		const std::vector<std::string> texts = messages(capture);
		ASSERT_EQ(texts.size(), 1026u);
		EXPECT_EQ(texts[0], "Variant is too deep. Bailing.");
		for (size_t i = 1; i < texts.size(); i++) {
			EXPECT_EQ(texts[i], "Error when trying to decode Variant.");
		}
	}

	// The same shape built as values.
	Array inner;
	Array outer = inner;
	for (int i = 0; i < 1024; i++) {
		Array wrap;
		wrap.push_back(outer);
		outer = wrap;
	}
	EXPECT_EQ(encode(outer), nested_bytes(1024));

	Array deeper;
	deeper.push_back(outer);
	ErrorCapture capture;
	int len = 0;
	EXPECT_EQ(encode_variant(deeper, nullptr, len), ERR_OUT_OF_MEMORY);
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports()[0].message, "Potential infinite recursion detected. Bailing.");
	EXPECT_EQ(capture.reports().back().error, "Condition \"err\" is true. Returning: err");
	EXPECT_TRUE(VariantUtilityFunctions::var_to_bytes(deeper).is_empty());
}

// Objects.

TEST_F(MarshallTest, ObjectsTravelAsIdsWithoutFullObjects) {
	WirePlain *plain = memnew(WirePlain);
	const uint64_t id = (uint64_t)plain->get_instance_id();

	const Bytes bytes = encode(Variant(plain));
	EXPECT_EQ(bytes, words({ 0x10018, uint32_t(id), uint32_t(id >> 32) }));

	for (bool allow : { false, true }) {
		Variant out;
		int consumed = 0;
		ASSERT_EQ(decode(bytes, out, &consumed, allow), OK);
		EXPECT_EQ(consumed, 12);
		EncodedObjectAsID *as_id = dynamic_cast<EncodedObjectAsID *>(out.get_live_object());
		ASSERT_NE(as_id, nullptr);
		EXPECT_EQ((uint64_t)as_id->get_object_id(), id);
	}

	// A freed object goes as Nil.
	Variant stale = Variant(plain);
	memdelete(plain);
	EXPECT_EQ(encode(stale), words({ 0 }));
	EXPECT_EQ(encode(stale, true), words({ 0 }));
	EXPECT_EQ(encode(Variant((Object *)nullptr)), words({ 0 }));
}

TEST_F(MarshallTest, FullObjectsCarryTheirStoredProperties) {
	WirePlain *plain = memnew(WirePlain);
	plain->set_speed(42);
	plain->set_label("cargo");
	plain->set_editor_note(9);

	const Bytes bytes = encode(Variant(plain), true);
	// Class name first: "WirePlain" is 9 bytes, padded to 12.
	EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 20), words({ 24, 9 }) + raw({ 'W', 'i', 'r', 'e', 'P', 'l', 'a', 'i', 'n', 0, 0, 0 }));
	// speed, label and script; the editor-only note stays behind.
	EXPECT_EQ(decode_uint32(&bytes[20]), 3u);

	Variant out;
	int consumed = 0;
	{
		ErrorCapture capture;
		EXPECT_EQ(decode(bytes, out, &consumed, false), ERR_UNAUTHORIZED);
	}
	ASSERT_EQ(decode(bytes, out, &consumed, true), OK);
	EXPECT_EQ(consumed, (int)bytes.size());
	WirePlain *copy = dynamic_cast<WirePlain *>(out.get_live_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, plain);
	EXPECT_EQ(copy->get_speed(), 42);
	EXPECT_EQ(copy->get_label(), String("cargo"));
	EXPECT_EQ(copy->get_editor_note(), 0);
	memdelete(copy);

	// Reference-counted objects nested in containers and in each other.
	Ref<WireBox> inner;
	inner.instantiate();
	inner->set_payload(PackedInt32Array({ 1, 2 }));
	Ref<WireBox> outer;
	outer.instantiate();
	Dictionary dict;
	dict["inner"] = Variant(inner.ptr());
	outer->set_payload(dict);

	ASSERT_EQ(decode(encode(Variant(outer.ptr()), true), out, nullptr, true), OK);
	WireBox *outer_copy = dynamic_cast<WireBox *>(out.get_live_object());
	ASSERT_NE(outer_copy, nullptr);
	WireBox *inner_copy = dynamic_cast<WireBox *>(Dictionary(outer_copy->get_payload())["inner"].get_live_object());
	ASSERT_NE(inner_copy, nullptr);
	EXPECT_NE(inner_copy, inner.ptr());
	EXPECT_TRUE(inner_copy->get_payload() == Variant(PackedInt32Array({ 1, 2 })));
	out = Variant();

	memdelete(plain);
}

TEST_F(MarshallTest, FullObjectFailuresReport) {
	const Bytes wire_plain_name = words({ 9 }) + raw({ 'W', 'i', 'r', 'e', 'P', 'l', 'a', 'i', 'n', 0, 0, 0 });
	auto property = [](const char *p_name, const Bytes &p_value) {
		const std::string name = p_name;
		Bytes out = words({ (uint32_t)name.size() });
		out.insert(out.end(), name.begin(), name.end());
		while (out.size() % 4) {
			out.push_back(0);
		}
		return out + p_value;
	};

	struct Case {
		const char *name;
		Bytes bytes;
		Error err;
		std::string report;
	};
	const Case cases[] = {
		{ "abstract class", words({ 24, 12 }) + raw({ 'W', 'i', 'r', 'e', 'A', 'b', 's', 't', 'r', 'a', 'c', 't' }) + words({ 0 }), ERR_INVALID_DATA, "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA" },
		{ "unknown class", words({ 24, 4 }) + raw({ 'N', 'o', 'n', 'e' }) + words({ 0 }), ERR_INVALID_DATA, "Condition \"!ClassDB::can_instantiate(str)\" is true. Returning: ERR_INVALID_DATA" },
		{ "missing property count", words({ 24 }) + wire_plain_name, ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ "script not a string", words({ 24 }) + wire_plain_name + words({ 1 }) + property("script", words({ 2, 5 })), ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String." },
		{ "script outside res", words({ 24 }) + wire_plain_name + words({ 1 }) + property("script", words({ 4, 8 }) + raw({ 'u', 's', 'e', 'r', ':', '/', '/', 'x' })), ERR_INVALID_DATA, "Invalid script path \"user://x\"." },
		{ "script nowhere", words({ 24 }) + wire_plain_name + words({ 1 }) + property("script", words({ 4, 9 }) + raw({ 'r', 'e', 's', ':', '/', '/', 'n', 'o', 'o', 0, 0, 0 })), ERR_INVALID_DATA, "Invalid script path \"res://noo\"." },
		{ "bad property value", words({ 24 }) + wire_plain_name + words({ 1 }) + property("speed", words({ 2 })), ERR_INVALID_DATA, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Variant out = "kept";
		EXPECT_EQ(decode(c.bytes, out, nullptr, true), c.err);
		EXPECT_TRUE(out == Variant("kept"));
		ASSERT_FALSE(capture.reports().empty());
		EXPECT_EQ(messages(capture).back(), c.report);
	}

	// An empty class name is a null object; no property count follows.
	Variant out;
	int consumed = 0;
	ASSERT_EQ(decode(words({ 24, 0 }), out, &consumed, true), OK);
	EXPECT_EQ(out.get_type(), Variant::OBJECT);
	EXPECT_EQ(out.get_live_object(), nullptr);
	EXPECT_EQ(consumed, 8);

	// A Nil script is set like any other property.
	ASSERT_EQ(decode(words({ 24 }) + wire_plain_name + words({ 2 }) + property("script", words({ 0 })) + property("speed", words({ 2, 8 })), out, nullptr, true), OK);
	WirePlain *plain = dynamic_cast<WirePlain *>(out.get_live_object());
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->get_speed(), 8);
	memdelete(plain);

	// The encoder refuses classes it could not rebuild.
	WireAbstract *abstract = memnew(WireAbstract);
	ErrorCapture capture;
	int len = 0;
	EXPECT_EQ(encode_variant(Variant(abstract), nullptr, len, true), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports().back().error, "Condition \"!ClassDB::can_instantiate(obj->get_class_name())\" is true. Returning: ERR_INVALID_PARAMETER");
	memdelete(abstract);
}

class MarshallScriptTest : public MarshallTest {
protected:
	MiniLanguage *language = nullptr;
	Ref<MiniScript> script;

	void SetUp() override {
		MarshallTest::SetUp();
		language = memnew(MiniLanguage);
		script.instantiate();
		script->language = language;
		script->instance_base = "WirePlain";
		script->add_property(PropertyInfo(Variant::INT, "health"), 10);
	}
	void TearDown() override {
		script.unref();
		memdelete(language);
	}
};

TEST_F(MarshallScriptTest, ScriptsTravelAsResourcePaths) {
	WirePlain *plain = memnew(WirePlain);
	plain->set_script(Variant(script.ptr()));
	plain->set("health", 77);

	// A script that was never saved has no path to send.
	{
		ErrorCapture capture;
		int len = 0;
		EXPECT_EQ(encode_variant(Variant(plain), nullptr, len, true), ERR_UNAVAILABLE);
		EXPECT_EQ(messages(capture).front(), "Failed to encode a path to a custom script.");
	}

	script->set_path("res://scripts/wire.mini");
	const Bytes bytes = encode(Variant(plain), true);
	Variant out;
	ASSERT_EQ(decode(bytes, out, nullptr, true), OK);
	WirePlain *copy = dynamic_cast<WirePlain *>(out.get_live_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->get_script().get_live_object(), script.ptr());
	EXPECT_TRUE(copy->get("health") == Variant(77));
	memdelete(copy);
	memdelete(plain);
}

TEST_F(MarshallScriptTest, TypedContainerDescriptionsFollowTheObjectSwitches) {
	Array by_class;
	by_class.set_typed(Variant::OBJECT, "WirePlain", Variant());
	Array by_script;
	by_script.set_typed(Variant::OBJECT, "WirePlain", Variant(script.ptr()));

	const Bytes eoid = words({ 17 }) + raw({ 'E', 'n', 'c', 'o', 'd', 'e', 'd', 'O', 'b', 'j', 'e', 'c', 't', 'A', 's', 'I', 'D', 0, 0, 0 });

	// Without full objects both become the placeholder class, kind 2.
	EXPECT_EQ(encode(by_class), words({ 0x2001c }) + eoid + words({ 0 }));
	EXPECT_EQ(encode(by_script), words({ 0x2001c }) + eoid + words({ 0 }));
	EXPECT_EQ(encode(by_class, true), words({ 0x2001c, 9 }) + raw({ 'W', 'i', 'r', 'e', 'P', 'l', 'a', 'i', 'n', 0, 0, 0 }) + words({ 0 }));

	Variant out;
	ASSERT_EQ(decode(encode(by_class, true), out, nullptr, true), OK);
	EXPECT_EQ(Array(out).get_typed_class_name(), StringName("WirePlain"));
	ASSERT_EQ(decode(encode(by_class, true), out, nullptr, false), OK);
	EXPECT_EQ(Array(out).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// Object by built-in kind, read without objects.
	ASSERT_EQ(decode(words({ 0x1001c, 24, 0 }), out), OK);
	EXPECT_EQ(Array(out).get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(Array(out).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// Scripts: kind 3 with full objects, needing a path.
	{
		ErrorCapture capture;
		int len = 0;
		EXPECT_EQ(encode_variant(by_script, nullptr, len, true), ERR_UNAVAILABLE);
		EXPECT_EQ(messages(capture).front(), "Failed to encode a path to a custom script for a container type.");
	}
	script->set_path("res://scripts/typed.mini");
	const Bytes scripted = encode(by_script, true);
	EXPECT_EQ(decode_uint32(scripted.data()), 0x3001cu);

	ASSERT_EQ(decode(scripted, out, nullptr, true), OK);
	EXPECT_EQ(Array(out).get_typed_script().get_live_object(), script.ptr());
	EXPECT_EQ(Array(out).get_typed_class_name(), StringName("WirePlain"));

	ASSERT_EQ(decode(scripted, out, nullptr, false), OK);
	EXPECT_TRUE(Array(out).get_typed_script().get_live_object() == nullptr);
	EXPECT_EQ(Array(out).get_typed_class_name(), StringName("EncodedObjectAsID"));

	// Typed dictionary values: bits 18 and 19.
	Dictionary dict;
	dict.set_typed(Variant::NIL, StringName(), Variant(), Variant::OBJECT, "WirePlain", Variant());
	EXPECT_EQ(decode_uint32(encode(dict).data()), 0x8001bu);
}

// The utility functions and the placeholder class.

TEST_F(MarshallTest, ByteUtilityFunctionsChooseTheObjectSwitches) {
	WirePlain *plain = memnew(WirePlain);
	plain->set_speed(5);

	auto call = [](const char *p_name, const Variant &p_arg) {
		const Variant *args[1] = { &p_arg };
		Variant ret;
		Callable::CallError ce;
		Variant::call_utility_function(p_name, &ret, args, 1, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		return ret;
	};

	const PackedByteArray by_id = call("var_to_bytes", Variant(plain));
	const PackedByteArray full = call("var_to_bytes_with_objects", Variant(plain));
	EXPECT_EQ(by_id.size(), 12);
	EXPECT_EQ(decode_uint32(by_id.ptr()), 0x10018u);
	EXPECT_EQ(decode_uint32(full.ptr()), 24u);

	{
		ErrorCapture capture;
		EXPECT_EQ(call("bytes_to_var", full).get_type(), Variant::NIL);
		EXPECT_EQ(capture.reports().back().error, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(call("bytes_to_var", PackedByteArray()).get_type(), Variant::NIL);
		EXPECT_EQ(capture.reports().back().error, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA");
	}

	const Variant rebuilt = call("bytes_to_var_with_objects", full);
	WirePlain *copy = dynamic_cast<WirePlain *>(rebuilt.get_live_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->get_speed(), 5);
	memdelete(copy);

	for (const char *name : { "bytes_to_var", "bytes_to_var_with_objects" }) {
		const Variant placeholder = call(name, by_id);
		EncodedObjectAsID *as_id = dynamic_cast<EncodedObjectAsID *>(placeholder.get_live_object());
		ASSERT_NE(as_id, nullptr);
		EXPECT_EQ(as_id->get_object_id(), plain->get_instance_id());
	}

	EXPECT_TRUE(call("bytes_to_var", call("var_to_bytes", Vector3(1, 2, 3))) == Variant(Vector3(1, 2, 3)));
	memdelete(plain);
}

TEST_F(MarshallTest, EncodedObjectAsIDHoldsAnId) {
	Ref<EncodedObjectAsID> as_id;
	as_id.instantiate();
	EXPECT_TRUE(as_id->get("object_id") == Variant(0));

	as_id->set("object_id", 42);
	EXPECT_EQ((uint64_t)as_id->get_object_id(), 42u);

	// The setter takes ints only.
	Callable::CallError ce;
	const Variant arg = "nope";
	const Variant *args[1] = { &arg };
	as_id->callp("set_object_id", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, (int)Variant::INT);

	List<PropertyInfo> props;
	as_id->get_property_list(&props);
	bool seen_category = false;
	bool seen_property = false;
	for (const PropertyInfo &p : props) {
		if (p.name == "EncodedObjectAsID" && p.usage == PROPERTY_USAGE_CATEGORY) {
			seen_category = true;
		}
		if (p.name == "object_id") {
			EXPECT_TRUE(seen_category);
			EXPECT_EQ(p.type, Variant::INT);
			EXPECT_EQ(p.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
			seen_property = true;
		}
	}
	EXPECT_TRUE(seen_property);
}
