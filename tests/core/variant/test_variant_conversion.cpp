#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/object/object.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

typedef Variant::Type VT;

std::string utf8(const String &p_string) {
	return p_string.to_utf8().get_data();
}

template <typename T>
std::vector<T> items(const Vector<T> &p_vector) {
	return std::vector<T>(p_vector.ptr(), p_vector.ptr() + p_vector.size());
}

template <typename T>
Vector<T> vec(std::initializer_list<T> p_items) {
	Vector<T> out;
	for (const T &item : p_items) {
		out.push_back(item);
	}
	return out;
}

Array arr(std::initializer_list<Variant> p_items) {
	Array out;
	for (const Variant &item : p_items) {
		out.push_back(item);
	}
	return out;
}

std::vector<std::string> texts(const PackedStringArray &p_strings) {
	std::vector<std::string> out;
	for (const String &s : p_strings) {
		out.push_back(utf8(s));
	}
	return out;
}

} // namespace

// The accepted sources of each target, written out from the conversion
// table; rules 1 and 2 (same type, Nil) are applied by the loop below.
TEST(VariantConversion, PermissionTablesCoverEveryPair) {
	struct Row {
		VT to;
		std::set<VT> loose;
		std::set<VT> strict;
	};
	const std::set<VT> packed = {
		Variant::PACKED_BYTE_ARRAY,
		Variant::PACKED_INT32_ARRAY,
		Variant::PACKED_INT64_ARRAY,
		Variant::PACKED_FLOAT32_ARRAY,
		Variant::PACKED_FLOAT64_ARRAY,
		Variant::PACKED_STRING_ARRAY,
		Variant::PACKED_VECTOR2_ARRAY,
		Variant::PACKED_VECTOR3_ARRAY,
		Variant::PACKED_COLOR_ARRAY,
		Variant::PACKED_VECTOR4_ARRAY,
	};
	std::set<VT> all_but_object_and_nil;
	for (int t = 1; t < Variant::VARIANT_MAX; t++) {
		if (t != Variant::OBJECT) {
			all_but_object_and_nil.insert(VT(t));
		}
	}

	std::vector<Row> rows = {
		{ Variant::BOOL, { Variant::INT, Variant::FLOAT, Variant::STRING }, { Variant::INT, Variant::FLOAT } },
		{ Variant::INT, { Variant::BOOL, Variant::FLOAT, Variant::STRING }, { Variant::BOOL, Variant::FLOAT } },
		{ Variant::FLOAT, { Variant::BOOL, Variant::INT, Variant::STRING }, { Variant::BOOL, Variant::INT } },
		{ Variant::STRING, all_but_object_and_nil, { Variant::NODE_PATH, Variant::STRING_NAME } },
		{ Variant::VECTOR2, { Variant::VECTOR2I }, { Variant::VECTOR2I } },
		{ Variant::VECTOR2I, { Variant::VECTOR2 }, { Variant::VECTOR2 } },
		{ Variant::RECT2, { Variant::RECT2I }, { Variant::RECT2I } },
		{ Variant::RECT2I, { Variant::RECT2 }, { Variant::RECT2 } },
		{ Variant::VECTOR3, { Variant::VECTOR3I }, { Variant::VECTOR3I } },
		{ Variant::VECTOR3I, { Variant::VECTOR3 }, { Variant::VECTOR3 } },
		{ Variant::TRANSFORM2D, { Variant::TRANSFORM3D }, { Variant::TRANSFORM3D } },
		{ Variant::VECTOR4, { Variant::VECTOR4I }, { Variant::VECTOR4I } },
		{ Variant::VECTOR4I, { Variant::VECTOR4 }, { Variant::VECTOR4 } },
		{ Variant::PLANE, {}, {} },
		{ Variant::QUATERNION, { Variant::BASIS }, { Variant::BASIS } },
		{ Variant::AABB, {}, {} },
		{ Variant::BASIS, { Variant::QUATERNION }, { Variant::QUATERNION } },
		{ Variant::TRANSFORM3D, { Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION }, { Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION } },
		{ Variant::PROJECTION, { Variant::TRANSFORM3D }, { Variant::TRANSFORM3D } },
		{ Variant::COLOR, { Variant::STRING, Variant::INT }, { Variant::STRING, Variant::INT } },
		{ Variant::STRING_NAME, { Variant::STRING }, { Variant::STRING } },
		{ Variant::NODE_PATH, { Variant::STRING }, { Variant::STRING } },
		{ Variant::RID, { Variant::OBJECT }, { Variant::OBJECT } },
		{ Variant::OBJECT, {}, {} },
		{ Variant::CALLABLE, {}, {} },
		{ Variant::SIGNAL, {}, {} },
		{ Variant::DICTIONARY, {}, {} },
		{ Variant::ARRAY, packed, packed },
	};
	for (VT p : packed) {
		rows.push_back({ p, { Variant::ARRAY }, { Variant::ARRAY } });
	}
	ASSERT_EQ(rows.size(), size_t(Variant::VARIANT_MAX - 1)); // Every target but Nil.

	for (const Row &row : rows) {
		for (int f = 0; f < Variant::VARIANT_MAX; f++) {
			const VT from = VT(f);
			const bool same = from == row.to;
			const bool nil_to_object = from == Variant::NIL && row.to == Variant::OBJECT;
			const bool from_nil = from == Variant::NIL;
			const bool loose = same || nil_to_object || (!from_nil && row.loose.count(from) > 0);
			const bool strict = same || nil_to_object || (!from_nil && row.strict.count(from) > 0);
			EXPECT_EQ(Variant::can_convert(from, row.to), loose) << utf8(Variant::get_type_name(from)) << " -> " << utf8(Variant::get_type_name(row.to));
			EXPECT_EQ(Variant::can_convert_strict(from, row.to), strict) << utf8(Variant::get_type_name(from)) << " -> " << utf8(Variant::get_type_name(row.to));
		}
	}
	for (int f = 0; f < Variant::VARIANT_MAX; f++) {
		EXPECT_TRUE(Variant::can_convert(VT(f), Variant::NIL));
		EXPECT_TRUE(Variant::can_convert_strict(VT(f), Variant::NIL));
	}
}

TEST(VariantConversion, PermissionEdgeCases) {
	EXPECT_FALSE(Variant::can_convert(Variant::NIL, Variant::STRING));
	EXPECT_TRUE(Variant::can_convert(Variant::NIL, Variant::OBJECT));
	EXPECT_FALSE(Variant::can_convert(Variant::OBJECT, Variant::STRING));
	EXPECT_TRUE(Variant::can_convert(Variant::NODE_PATH, Variant::STRING));
	EXPECT_TRUE(Variant::can_convert(Variant::STRING, Variant::BOOL));
	EXPECT_FALSE(Variant::can_convert_strict(Variant::STRING, Variant::BOOL));
	EXPECT_TRUE(Variant::can_convert(Variant::INT, Variant::STRING));
	EXPECT_FALSE(Variant::can_convert_strict(Variant::INT, Variant::STRING));
	// The operator converts a Transform2D to a Projection, but neither test
	// offers it.
	EXPECT_FALSE(Variant::can_convert(Variant::TRANSFORM2D, Variant::PROJECTION));
	EXPECT_FALSE(Variant::can_convert_strict(Variant::TRANSFORM2D, Variant::PROJECTION));
	// Type numbers past the table allow only what rules 1 and 2 allow.
	EXPECT_FALSE(Variant::can_convert(Variant::INT, Variant::VARIANT_MAX));
	EXPECT_FALSE(Variant::can_convert(Variant::VARIANT_MAX, Variant::INT));
}

TEST(VariantConversion, IntegerTargetsNarrowByTheirOwnRule) {
	struct Case {
		const char *name;
		Variant value;
		int64_t i64;
		int32_t i32;
		int16_t i16;
		int8_t i8;
		uint64_t u64;
		uint32_t u32;
		uint16_t u16;
		uint8_t u8;
	};
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const Case cases[] = {
		{ "true", Variant(true), 1, 1, 1, 1, 1, 1, 1, 1 },
		{ "int 200", Variant(int64_t(200)), 200, 200, 200, -56, 200, 200, 200, 200 },
		{ "int -1", Variant(int64_t(-1)), -1, -1, -1, -1, UINT64_MAX, UINT32_MAX, 65535, 255 },
		{ "int 2^32+70000", Variant(int64_t(0x100000000LL + 70000)), 0x100000000LL + 70000, 70000, 4464, 112, 0x100000000ULL + 70000, 70000, 4464, 112 },
		{ "3.9", Variant(3.9), 3, 3, 3, 3, 3, 3, 3, 3 },
		{ "-3.9", Variant(-3.9), -3, -3, -3, -3, 0, 0, 65533, 253 },
		{ "NaN", Variant(nan), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ "1e20", Variant(1e20), INT64_MAX, INT32_MAX, -1, -1, UINT64_MAX, UINT32_MAX, 65535, 255 },
		{ "-1e20", Variant(-1e20), INT64_MIN, INT32_MIN, 0, 0, 0, 0, 0, 0 },
		{ "-1.0", Variant(-1.0), -1, -1, -1, -1, 0, 0, 65535, 255 },
		{ "70000.5", Variant(70000.5), 70000, 70000, 4464, 112, 70000, 70000, 4464, 112 },
		{ "-2^63", Variant(-9223372036854775808.0), INT64_MIN, INT32_MIN, 0, 0, 0, 0, 0, 0 },
		{ "1e30", Variant(1e30), INT64_MAX, INT32_MAX, -1, -1, UINT64_MAX, UINT32_MAX, 65535, 255 },
		{ "String 12.7", Variant(String("12.7")), 12, 12, 12, 12, 12, 12, 12, 12 },
		{ "String -300", Variant(String("-300")), -300, -300, -300, -44, uint64_t(-300), uint32_t(-300), 65236, 212 },
		{ "String empty", Variant(String()), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ "Vector2", Variant(Vector2(5, 6)), 0, 0, 0, 0, 0, 0, 0, 0 },
		{ "Nil", Variant(), 0, 0, 0, 0, 0, 0, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(int64_t(c.value), c.i64);
		EXPECT_EQ(int32_t(c.value), c.i32);
		EXPECT_EQ(int16_t(c.value), c.i16);
		EXPECT_EQ(int8_t(c.value), c.i8);
		EXPECT_EQ(uint64_t(c.value), c.u64);
		EXPECT_EQ(uint32_t(c.value), c.u32);
		EXPECT_EQ(uint16_t(c.value), c.u16);
		EXPECT_EQ(uint8_t(c.value), c.u8);
		// A character code reads like a 32-bit unsigned number.
		EXPECT_EQ(uint32_t(char32_t(c.value)), c.u32);
	}
	// The platform's second 64-bit types take the same route.
	EXPECT_EQ((long long)Variant(-3.9), -3);
	EXPECT_EQ((unsigned long long)Variant(-3.9), 0u);
}

TEST(VariantConversion, FloatTargetsRoundOnce) {
	EXPECT_EQ(float(Variant(int64_t(16777217))), 16777216.0f);
	EXPECT_EQ(double(Variant(int64_t(16777217))), 16777217.0);
	// 2^60 + 2^36 + 1 lies just above the midpoint of two floats. Through a
	// double it would first lose the 1, land on the midpoint and round to
	// even (2^60); rounded once it goes up.
	const int64_t tricky = (int64_t(1) << 60) + (int64_t(1) << 36) + 1;
	EXPECT_EQ(float(Variant(tricky)), std::ldexp(1.0f, 60) + std::ldexp(1.0f, 37));

	EXPECT_EQ(double(Variant(true)), 1.0);
	EXPECT_EQ(float(Variant(false)), 0.0f);
	EXPECT_EQ(double(Variant(0.1)), 0.1);
	EXPECT_EQ(float(Variant(0.1)), 0.1f);
	EXPECT_EQ(double(Variant(String("2.5e3"))), 2500.0);
	EXPECT_EQ(float(Variant(String("0.1"))), 0.1f);
	EXPECT_EQ(double(Variant(Vector2(1, 2))), 0.0);
	EXPECT_EQ(float(Variant()), 0.0f);
}

TEST(VariantConversion, TruthValueIsNotZero) {
	EXPECT_FALSE(bool(Variant()));
	EXPECT_FALSE(bool(Variant(0)));
	EXPECT_TRUE(bool(Variant(-1)));
	EXPECT_FALSE(bool(Variant(0.0)));
	EXPECT_TRUE(bool(Variant(0.5)));
	EXPECT_FALSE(bool(Variant(String())));
	EXPECT_TRUE(bool(Variant(String("false"))));
	EXPECT_FALSE(bool(Variant(Vector3())));
	EXPECT_FALSE(bool(Variant(Transform2D())));
	EXPECT_TRUE(bool(Variant(Transform2D(1, 0, 0, 1, 5, 0))));
	EXPECT_FALSE(bool(Variant(Array())));
	EXPECT_TRUE(bool(Variant(arr({ 0 }))));
}

TEST(VariantConversion, NamesAndPathsComeOnlyFromText) {
	const StringName name("abc");
	EXPECT_EQ(StringName(Variant(String("abc"))), name);
	EXPECT_EQ(StringName(Variant(name)), name);
	EXPECT_TRUE(StringName(Variant(5)).is_empty());
	EXPECT_TRUE(StringName(Variant(NodePath("a/b"))).is_empty());

	const NodePath path = Variant(String("/root/Player:position:x"));
	EXPECT_TRUE(path.is_absolute());
	EXPECT_EQ(path.get_name_count(), 2);
	EXPECT_EQ(path.get_subname_count(), 2);
	EXPECT_EQ(NodePath(Variant(path)), path);
	EXPECT_TRUE(NodePath(Variant(5)).is_empty());
	EXPECT_TRUE(NodePath(Variant(StringName("a"))).is_empty());
}

TEST(VariantConversion, VectorsConvertComponentWise) {
	struct Case {
		const char *name;
		Variant value;
		Vector2 v2;
		Vector2i v2i;
		Vector3 v3;
		Vector3i v3i;
		Vector4 v4;
		Vector4i v4i;
	};
	const Case cases[] = {
		{ "Vector2", Variant(Vector2(1.9f, -2.9f)), Vector2(1.9f, -2.9f), Vector2i(1, -2), Vector3(1.9f, -2.9f, 0), Vector3i(1, -2, 0), Vector4(1.9f, -2.9f, 0, 0), Vector4i(1, -2, 0, 0) },
		{ "Vector2i", Variant(Vector2i(3, -4)), Vector2(3, -4), Vector2i(3, -4), Vector3(3, -4, 0), Vector3i(3, -4, 0), Vector4(3, -4, 0, 0), Vector4i(3, -4, 0, 0) },
		{ "Vector3", Variant(Vector3(1.5f, -2.5f, 3.5f)), Vector2(1.5f, -2.5f), Vector2i(1, -2), Vector3(1.5f, -2.5f, 3.5f), Vector3i(1, -2, 3), Vector4(1.5f, -2.5f, 3.5f, 0), Vector4i(1, -2, 3, 0) },
		// The 2D integer target goes through single precision; the others do not.
		{ "Vector3i", Variant(Vector3i(16777217, 2, -3)), Vector2(16777216, 2), Vector2i(16777216, 2), Vector3(16777216, 2, -3), Vector3i(16777217, 2, -3), Vector4(16777216, 2, -3, 0), Vector4i(16777217, 2, -3, 0) },
		{ "Vector4", Variant(Vector4(1e10f, -1e10f, 2.5f, 7.5f)), Vector2(1e10f, -1e10f), Vector2i(INT32_MAX, INT32_MIN), Vector3(1e10f, -1e10f, 2.5f), Vector3i(INT32_MAX, INT32_MIN, 2), Vector4(1e10f, -1e10f, 2.5f, 7.5f), Vector4i(INT32_MAX, INT32_MIN, 2, 7) },
		{ "Vector4i", Variant(Vector4i(16777217, 1, 2, 3)), Vector2(16777216, 1), Vector2i(16777216, 1), Vector3(16777216, 1, 2), Vector3i(16777217, 1, 2), Vector4(16777216, 1, 2, 3), Vector4i(16777217, 1, 2, 3) },
		{ "Color", Variant(Color(1, 2, 3, 4)), Vector2(), Vector2i(), Vector3(), Vector3i(), Vector4(), Vector4i() },
		{ "int", Variant(7), Vector2(), Vector2i(), Vector3(), Vector3i(), Vector4(), Vector4i() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Vector2(c.value), c.v2);
		EXPECT_EQ(Vector2i(c.value), c.v2i);
		EXPECT_EQ(Vector3(c.value), c.v3);
		EXPECT_EQ(Vector3i(c.value), c.v3i);
		EXPECT_EQ(Vector4(c.value), c.v4);
		EXPECT_EQ(Vector4i(c.value), c.v4i);
	}
	// NaN components truncate to 0.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(Vector3i(Variant(Vector3(nan, 1, nan))), Vector3i(0, 1, 0));
}

TEST(VariantConversion, RectanglesPlanesAndBoxes) {
	EXPECT_EQ(Rect2i(Variant(Rect2(1.7f, -1.7f, 3.9f, 4.1f))), Rect2i(1, -1, 3, 4));
	EXPECT_EQ(Rect2(Variant(Rect2i(1, 2, 3, 4))), Rect2(1, 2, 3, 4));
	EXPECT_EQ(Rect2(Variant(Rect2(1, 2, 3, 4))), Rect2(1, 2, 3, 4));
	EXPECT_EQ(Rect2(Variant(Vector4(1, 2, 3, 4))), Rect2());
	EXPECT_EQ(Rect2i(Variant(7)), Rect2i());

	const Plane plane(Vector3(0, 1, 0), 5);
	EXPECT_EQ(Plane(Variant(plane)), plane);
	const Plane zero = Variant(Vector4(1, 2, 3, 4));
	EXPECT_EQ(zero.normal, Vector3());
	EXPECT_EQ(zero.d, 0.0f);

	const AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
	EXPECT_EQ(AABB(Variant(box)), box);
	EXPECT_EQ(AABB(Variant(Rect2(1, 2, 3, 4))), AABB());
}

TEST(VariantConversion, TransformsMapBetweenDimensions) {
	const Transform3D t3(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
	const Transform2D t2 = Variant(t3);
	EXPECT_EQ(t2.columns[0], Vector2(1, 4));
	EXPECT_EQ(t2.columns[1], Vector2(2, 5));
	EXPECT_EQ(t2.columns[2], Vector2(10, 11));

	const Transform2D src(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	const Transform3D back = Variant(src);
	EXPECT_EQ(back.basis, Basis(1, 3, 0, 2, 4, 0, 0, 0, 1));
	EXPECT_EQ(back.origin, Vector3(5, 6, 0));
	// And through a Projection built from that same Transform3D.
	EXPECT_EQ(Projection(Variant(src)), Projection(back));
	EXPECT_EQ(Transform3D(Variant(Projection(t3))), t3);
	EXPECT_EQ(Projection(Variant(t3)), Projection(t3));

	const Quaternion q(Vector3(0, 0, 1), Math_PI_2);
	const Basis rot = Variant(q);
	EXPECT_TRUE(rot.is_equal_approx(Basis(q)));
	EXPECT_TRUE(Quaternion(Variant(rot)).is_equal_approx(q));
	EXPECT_TRUE(Quaternion(Variant(Transform3D(rot, Vector3(1, 2, 3)))).is_equal_approx(q));
	EXPECT_EQ(Transform3D(Variant(q)).origin, Vector3());
	EXPECT_TRUE(Transform3D(Variant(q)).basis.is_equal_approx(rot));
	EXPECT_EQ(Transform3D(Variant(rot)), Transform3D(rot, Vector3()));
	EXPECT_EQ(Basis(Variant(t3)), t3.basis);
	EXPECT_EQ(Projection(Variant(rot)), Projection(Transform3D(rot, Vector3())));

	// Unhandled sources give the identities.
	EXPECT_EQ(Transform2D(Variant(7)), Transform2D());
	EXPECT_EQ(Transform3D(Variant(Vector3(1, 2, 3))), Transform3D());
	EXPECT_EQ(Basis(Variant(String("x"))), Basis());
	EXPECT_EQ(Projection(Variant(Color())), Projection());
	EXPECT_EQ(Quaternion(Variant(Vector4(1, 2, 3, 4))), Quaternion());

	// A basis that is not a rotation is refused by the quaternion conversion
	// itself, which reports.
	ErrorCapture cap;
	const Quaternion refused = Variant(Basis(2, 0, 0, 0, 1, 0, 0, 0, 1));
	EXPECT_EQ(refused, Quaternion());
	EXPECT_EQ(cap.reports().size(), 1u);
}

TEST(VariantConversion, ColorFromIntAndText) {
	EXPECT_EQ(Color(Variant(int64_t(0xFF0000FF))), Color(1, 0, 0, 1));
	// Only the low 32 bits count.
	EXPECT_EQ(Color(Variant(int64_t(0x770000FF0080LL))), Color(0, 1, 0, 128 / 255.0f));
	EXPECT_EQ(Color(Variant(1.0)), Color(0, 0, 0, 1));
	EXPECT_EQ(Color(Variant(true)), Color(0, 0, 0, 1));
	EXPECT_EQ(Color(Variant(Color(0.1f, 0.2f, 0.3f, 0.4f))), Color(0.1f, 0.2f, 0.3f, 0.4f));
	EXPECT_EQ(Color(Variant(String("#ff0000"))), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant(String("00ff0080"))), Color(0, 1, 0, 128 / 255.0f));
	EXPECT_EQ(Color(Variant(String("red"))), Color::named("red"));
	{
		ErrorCapture cap;
		EXPECT_EQ(Color(Variant(String("no such colour"))), Color(0, 0, 0, 1));
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].message.rfind("Invalid color name: no such colour", 0), 0u) << cap.reports()[0].message;
	}
}

TEST(VariantConversion, RidFromRidAndObjects) {
	const RID rid = RID::from_uint64(42);
	EXPECT_EQ(RID(Variant(rid)), rid);
	EXPECT_TRUE(RID(Variant(42)).is_null());

	ErrorCapture cap;
	EXPECT_TRUE(RID(Variant((Object *)nullptr)).is_null());
	Object *object = memnew(Object);
	const Variant held(object);
	// A live object without a "get_rid" method gives no RID and no report.
	EXPECT_TRUE(RID(held).is_null());
	EXPECT_TRUE(cap.reports().empty());

	memdelete(object);
	EXPECT_TRUE(RID(held).is_null());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "operator RID");
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"ObjectDB::get_instance(_get_obj().id)\" is null.");
	EXPECT_EQ(cap.reports()[0].message, "Invalid pointer (object was freed).");
}

TEST(VariantConversion, ContainersAndHandlesShareOrStartEmpty) {
	Dictionary dict;
	const Variant dict_value(dict);
	Dictionary dict_copy = dict_value;
	EXPECT_TRUE(dict_copy.is_same_instance(dict));
	Dictionary other = Variant(5);
	EXPECT_FALSE(other.is_same_instance(dict));
	EXPECT_EQ(other.size(), 0);

	const Array array = arr({ 1, 2 });
	const Variant array_value(array);
	EXPECT_TRUE(Array(array_value).is_same_instance(array));
	// The free conversion copies even an Array.
	const Array copied = array_from_variant(array_value);
	EXPECT_FALSE(copied.is_same_instance(array));
	ASSERT_EQ(copied.size(), 2);
	EXPECT_EQ(int(copied[1]), 2);
	EXPECT_EQ(Array(Variant(String("x"))).size(), 0);
	EXPECT_EQ(array_from_variant(Variant()).size(), 0);

	const Callable callable = Variant(7);
	EXPECT_TRUE(callable.is_null());
	const Signal signal = Variant(7);
	EXPECT_TRUE(signal.is_null());
	const Callable named(ObjectID(uint64_t(5)), StringName("m"));
	EXPECT_EQ(Callable(Variant(named)), named);
	const Signal sig(ObjectID(uint64_t(5)), StringName("s"));
	EXPECT_EQ(Signal(Variant(sig)), sig);
}

TEST(VariantConversion, PackedAccessorsShareTheirOwnType) {
	const PackedFloat64Array doubles = vec<double>({ 1.5, 2.5 });
	const Variant value(doubles);
	const PackedFloat64Array out = value;
	EXPECT_EQ(out.ptr(), doubles.ptr());

	const PackedStringArray strings = vec<String>({ "a", "b" });
	const PackedStringArray strings_out = Variant(strings);
	EXPECT_EQ(strings_out.ptr(), strings.ptr());
}

TEST(VariantConversion, PackedArraysToArray) {
	const Array bytes = Variant(vec<uint8_t>({ 1, 255 }));
	ASSERT_EQ(bytes.size(), 2);
	EXPECT_EQ(bytes[0].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(bytes[1]), 255);

	const Array ints = Variant(vec<int32_t>({ -1 }));
	EXPECT_EQ(int64_t(ints[0]), -1);

	const Array floats = Variant(vec<float>({ 0.1f }));
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(floats[0]), double(0.1f));

	const PackedStringArray strings = vec<String>({ "text" });
	const Array string_array = Variant(strings);
	EXPECT_EQ(string_array[0].get_type(), Variant::STRING);
	EXPECT_EQ(String(string_array[0]).ptr(), strings[0].ptr());

	const Array colors = Variant(vec<Color>({ Color(1, 0, 0, 1) }));
	EXPECT_EQ(colors[0].get_type(), Variant::COLOR);
	const Array v4 = Variant(vec<Vector4>({ Vector4(1, 2, 3, 4) }));
	EXPECT_EQ(Vector4(v4[0]), Vector4(1, 2, 3, 4));
	const Array v2 = Variant(vec<Vector2>({ Vector2(1, 2) }));
	EXPECT_EQ(v2[0].get_type(), Variant::VECTOR2);
	const Array v3 = Variant(vec<Vector3>({ Vector3(1, 2, 3) }));
	EXPECT_EQ(v3[0].get_type(), Variant::VECTOR3);
	const Array i64 = Variant(vec<int64_t>({ INT64_MIN }));
	EXPECT_EQ(int64_t(i64[0]), INT64_MIN);
}

TEST(VariantConversion, PackedNumbersFollowTheElementRules) {
	const double nan = std::numeric_limits<double>::quiet_NaN();

	const Variant mixed(arr({ true, 300, -1.9, String("42"), Variant() }));
	EXPECT_EQ(items(PackedByteArray(mixed)), (std::vector<uint8_t>{ 1, 44, 255, 42, 0 }));
	EXPECT_EQ(items(PackedInt32Array(mixed)), (std::vector<int32_t>{ 1, 300, -1, 42, 0 }));
	EXPECT_EQ(items(PackedFloat64Array(mixed)), (std::vector<double>{ 1.0, 300.0, -1.9, 42.0, 0.0 }));
	EXPECT_EQ(items(PackedFloat32Array(mixed)), (std::vector<float>{ 1.0f, 300.0f, -1.9f, 42.0f, 0.0f }));

	const Variant wide(vec<double>({ 3e9, -3e9, nan }));
	EXPECT_EQ(items(PackedInt32Array(wide)), (std::vector<int32_t>{ INT32_MAX, INT32_MIN, 0 }));
	EXPECT_EQ(items(PackedInt64Array(wide)), (std::vector<int64_t>{ 3000000000LL, -3000000000LL, 0 }));
	EXPECT_EQ(items(PackedByteArray(wide)), (std::vector<uint8_t>{ 255, 0, 0 }));

	EXPECT_EQ(items(PackedByteArray(Variant(vec<int32_t>({ -1, 256 })))), (std::vector<uint8_t>{ 255, 0 }));
	EXPECT_EQ(items(PackedInt32Array(Variant(vec<uint8_t>({ 255 })))), (std::vector<int32_t>{ 255 }));
	EXPECT_EQ(items(PackedInt32Array(Variant(vec<int64_t>({ 0x100000005LL })))), (std::vector<int32_t>{ 5 }));
	EXPECT_EQ(items(PackedFloat32Array(Variant(vec<int64_t>({ 16777217 })))), (std::vector<float>{ 16777216.0f }));

	EXPECT_EQ(items(PackedFloat32Array(Variant(vec<String>({ "1.5", "-2" })))), (std::vector<float>{ 1.5f, -2.0f }));
	EXPECT_EQ(items(PackedInt64Array(Variant(vec<String>({ "12.7", "x" })))), (std::vector<int64_t>{ 12, 0 }));
	// Non-numeric elements count as zeros, never skipped.
	EXPECT_EQ(items(PackedInt32Array(Variant(vec<Vector2>({ Vector2(1, 2), Vector2(3, 4) })))), (std::vector<int32_t>{ 0, 0 }));
	EXPECT_EQ(items(PackedFloat64Array(Variant(vec<Color>({ Color(1, 1, 1, 1) })))), (std::vector<double>{ 0.0 }));
}

TEST(VariantConversion, PackedVectorsAndColorsFollowTheElementRules) {
	const Variant v3(vec<Vector3>({ Vector3(1, 2, 3) }));
	EXPECT_EQ(items(PackedVector2Array(v3)), (std::vector<Vector2>{ Vector2(1, 2) }));
	EXPECT_EQ(items(PackedVector4Array(v3)), (std::vector<Vector4>{ Vector4(1, 2, 3, 0) }));
	EXPECT_EQ(items(PackedVector3Array(Variant(vec<Vector2>({ Vector2(1, 2) })))), (std::vector<Vector3>{ Vector3(1, 2, 0) }));
	EXPECT_EQ(items(PackedVector3Array(Variant(vec<Vector4>({ Vector4(1, 2, 3, 4) })))), (std::vector<Vector3>{ Vector3(1, 2, 3) }));
	EXPECT_EQ(items(PackedVector2Array(Variant(vec<Vector4>({ Vector4(1, 2, 3, 4) })))), (std::vector<Vector2>{ Vector2(1, 2) }));

	// Colors are not vectors, and vectors are not colors.
	EXPECT_EQ(items(PackedVector4Array(Variant(vec<Color>({ Color(0.5f, 0.5f, 0.5f, 1) })))), (std::vector<Vector4>{ Vector4() }));
	EXPECT_EQ(items(PackedColorArray(Variant(vec<Vector4>({ Vector4(1, 1, 1, 1) })))), (std::vector<Color>{ Color(0, 0, 0, 1) }));
	EXPECT_EQ(items(PackedVector2Array(Variant(vec<float>({ 1.0f })))), (std::vector<Vector2>{ Vector2() }));

	EXPECT_EQ(items(PackedColorArray(Variant(vec<int64_t>({ 0xFF0000FF })))), (std::vector<Color>{ Color(1, 0, 0, 1) }));
	EXPECT_EQ(items(PackedColorArray(Variant(vec<int32_t>({ -1 })))), (std::vector<Color>{ Color(1, 1, 1, 1) }));
	EXPECT_EQ(items(PackedColorArray(Variant(vec<float>({ 1.0f })))), (std::vector<Color>{ Color(0, 0, 0, 1) }));
	EXPECT_EQ(items(PackedColorArray(Variant(vec<String>({ "#0000ff", "red" })))), (std::vector<Color>{ Color(0, 0, 1, 1), Color::named("red") }));

	// An Array decides per element; integer vectors become float vectors.
	const Variant mixed(arr({ Vector2i(1, 2), Vector3i(3, 4, 5), Vector4(6, 7, 8, 9), 5 }));
	EXPECT_EQ(items(PackedVector3Array(mixed)), (std::vector<Vector3>{ Vector3(1, 2, 0), Vector3(3, 4, 5), Vector3(6, 7, 8), Vector3() }));
}

TEST(VariantConversion, PackedStringsAreTextForms) {
	const Variant floats(vec<float>({ 1.5f }));
	EXPECT_EQ(texts(PackedStringArray(floats)), (std::vector<std::string>{ utf8(Variant(1.5f).stringify()) }));
	EXPECT_EQ(texts(PackedStringArray(Variant(vec<uint8_t>({ 7, 200 })))), (std::vector<std::string>{ "7", "200" }));
	EXPECT_EQ(texts(PackedStringArray(Variant(vec<Vector2>({ Vector2(1, 2) })))), (std::vector<std::string>{ utf8(Variant(Vector2(1, 2)).stringify()) }));
	const Variant mixed(arr({ String("as is"), 3, StringName("name"), Variant() }));
	EXPECT_EQ(texts(PackedStringArray(mixed)), (std::vector<std::string>{ "as is", "3", "name", utf8(Variant().stringify()) }));
}

TEST(VariantConversion, UnsuitableSourcesGiveEmptyPackedArrays) {
	Dictionary dict;
	const Variant sources[] = { Variant(), Variant(dict), Variant(String("1,2")), Variant(Vector3(1, 2, 3)), Variant(Array()), Variant(PackedInt32Array()) };
	for (const Variant &source : sources) {
		SCOPED_TRACE(utf8(Variant::get_type_name(source.get_type())));
		EXPECT_EQ(PackedByteArray(source).size(), 0);
		EXPECT_EQ(PackedInt32Array(source).size(), 0);
		EXPECT_EQ(PackedInt64Array(source).size(), 0);
		EXPECT_EQ(PackedFloat32Array(source).size(), 0);
		EXPECT_EQ(PackedFloat64Array(source).size(), 0);
		EXPECT_EQ(PackedStringArray(source).size(), 0);
		EXPECT_EQ(PackedVector2Array(source).size(), 0);
		EXPECT_EQ(PackedVector3Array(source).size(), 0);
		EXPECT_EQ(PackedColorArray(source).size(), 0);
		EXPECT_EQ(PackedVector4Array(source).size(), 0);
	}
}

TEST(VariantConversion, ConversionLeavesTheSourceAlone) {
	const PackedInt32Array ints = vec<int32_t>({ 1, 2 });
	const Variant value(ints);
	const PackedByteArray bytes = value;
	ASSERT_EQ(bytes.size(), 2);
	const PackedInt32Array again = value;
	EXPECT_EQ(again.ptr(), ints.ptr());
	EXPECT_EQ(items(again), (std::vector<int32_t>{ 1, 2 }));
}

TEST(VariantConversion, DerivedVectors) {
	// Faces: three vertices each; a leftover vertex or two is dropped.
	PackedVector3Array vertices;
	for (int i = 0; i < 7; i++) {
		vertices.push_back(Vector3(i, 0, 0));
	}
	const Vector<Face3> faces = Variant(vertices);
	ASSERT_EQ(faces.size(), 2);
	EXPECT_EQ(faces[1].vertex[0], Vector3(3, 0, 0));
	EXPECT_EQ(faces[1].vertex[2], Vector3(5, 0, 0));
	EXPECT_EQ(Vector<Face3>(Variant(vec<Vector3>({ Vector3(), Vector3() }))).size(), 0);
	EXPECT_EQ(Vector<Face3>(Variant(arr({ Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) }))).size(), 1);

	// Planes: anything but a Plane becomes the zero plane.
	const Plane plane(Vector3(0, 0, 1), 2);
	const Vector<Plane> planes = Variant(arr({ plane, 5 }));
	ASSERT_EQ(planes.size(), 2);
	EXPECT_EQ(planes[0], plane);
	EXPECT_EQ(planes[1].normal, Vector3());
	EXPECT_EQ(planes[1].d, 0.0f);
	EXPECT_EQ(Vector<Plane>(Variant(5)).size(), 0);

	const Vector<RID> rids = Variant(arr({ RID::from_uint64(9), 3 }));
	ASSERT_EQ(rids.size(), 2);
	EXPECT_EQ(rids[0].get_id(), 9u);
	EXPECT_TRUE(rids[1].is_null());

	const Vector<Variant> variants = Variant(vec<int32_t>({ 4, 5 }));
	ASSERT_EQ(variants.size(), 2);
	EXPECT_EQ(variants[1].get_type(), Variant::INT);
	EXPECT_EQ(int(variants[1]), 5);
	EXPECT_EQ(Vector<Variant>(Variant(String("x"))).size(), 0);

	const Vector<StringName> names = Variant(vec<String>({ "a", "" }));
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[0], StringName("a"));
	EXPECT_TRUE(names[1].is_empty());
	const Vector<StringName> from_ints = Variant(arr({ 12 }));
	ASSERT_EQ(from_ints.size(), 1);
	EXPECT_EQ(from_ints[0], StringName("12"));
}

TEST(VariantConversion, IpAddressFromNumbersOrText) {
	struct Case {
		const char *name;
		Variant value;
		bool valid;
		const char *text;
	};
	const Case cases[] = {
		{ "bytes", Variant(vec<uint8_t>({ 192, 168, 0, 1 })), true, "192.168.0.1" },
		{ "int32 low bytes", Variant(vec<int32_t>({ 256, 1, 2, 3 })), true, "0.1.2.3" },
		{ "int64", Variant(vec<int64_t>({ 10, 0, 0, 1 })), true, "10.0.0.1" },
		{ "floats", Variant(vec<double>({ 127.9, 0, 0, 1 })), true, "127.0.0.1" },
		{ "text v4", Variant(String("8.8.4.4")), true, "8.8.4.4" },
		{ "text v6", Variant(String("2001:DB8::1")), true, "2001:db8:0:0:0:0:0:1" },
		{ "wildcard", Variant(String("*")), false, "*" },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const IPAddress address = c.value;
		EXPECT_EQ(address.is_valid(), c.valid);
		EXPECT_EQ(utf8(address), c.text);
	}
	EXPECT_TRUE(cap.reports().empty());

	// Three numbers are no address: the text form is parsed instead.
	const Variant three(vec<uint8_t>({ 1, 2, 3 }));
	const IPAddress address = three;
	EXPECT_FALSE(address.is_valid());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Invalid IPv4 address: " + utf8(three.stringify()));
}
