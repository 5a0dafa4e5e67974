#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The hash building blocks written out again from their definition, so that
// the Variant hashes are checked against an implementation of their own.
constexpr uint32_t SEED = 0x7F07C65;

uint32_t step(uint32_t p_h, uint32_t p_k) {
	p_k *= 0xCC9E2D51u;
	p_k = (p_k << 15) | (p_k >> 17);
	p_k *= 0x1B873593u;
	p_h ^= p_k;
	p_h = (p_h << 13) | (p_h >> 19);
	return p_h * 5 + 0xE6546B64u;
}

uint32_t fin(uint32_t p_h) {
	p_h ^= p_h >> 16;
	p_h *= 0x85EBCA6Bu;
	p_h ^= p_h >> 13;
	p_h *= 0xC2B2AE35u;
	p_h ^= p_h >> 16;
	return p_h;
}

uint32_t wang64(uint64_t p_x) {
	p_x = ~p_x + (p_x << 18);
	p_x ^= p_x >> 31;
	p_x *= 21;
	p_x ^= p_x >> 11;
	p_x += p_x << 6;
	p_x ^= p_x >> 22;
	return (uint32_t)p_x;
}

uint32_t float_word(float p_f) {
	if (p_f == 0.0f) {
		return 0;
	}
	if (std::isnan(p_f)) {
		return 0x7FC00000u;
	}
	return std::bit_cast<uint32_t>(p_f);
}

uint32_t over(std::initializer_list<uint32_t> p_words) {
	uint32_t h = SEED;
	for (uint32_t w : p_words) {
		h = step(h, w);
	}
	return fin(h);
}

uint32_t over_floats(std::initializer_list<float> p_floats) {
	uint32_t h = SEED;
	for (float f : p_floats) {
		h = step(h, float_word(f));
	}
	return fin(h);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const float NaNf = std::numeric_limits<float>::quiet_NaN();

template <typename T>
Vector<T> vec(std::initializer_list<T> p_values) {
	Vector<T> v;
	for (const T &e : p_values) {
		v.push_back(e);
	}
	return v;
}

Array make_array(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

// One sample set per type: a value, the same value built separately, and a
// different value of the same type.
struct Samples {
	Variant value;
	Variant value_again;
	Variant other;
};

class VariantCompareTest : public testing::Test {
protected:
	Object *object_a = nullptr;
	Object *object_b = nullptr;

	void SetUp() override {
		object_a = memnew(Object);
		object_b = memnew(Object);
	}
	void TearDown() override {
		memdelete(object_a);
		memdelete(object_b);
	}

	Samples samples(Variant::Type p_type) const {
		// Each lambda runs twice, so shared storages are never shared between
		// value and value_again.
		std::function<Variant(int)> make;
		switch (p_type) {
			case Variant::NIL:
				make = [](int) { return Variant(); };
				break;
			case Variant::BOOL:
				make = [](int k) { return Variant(k == 0); };
				break;
			case Variant::INT:
				make = [](int k) { return Variant(int64_t(-5 + k)); };
				break;
			case Variant::FLOAT:
				make = [](int k) { return Variant(1.5 + k); };
				break;
			case Variant::STRING:
				make = [](int k) { return Variant(String(k ? "other" : "text")); };
				break;
			case Variant::VECTOR2:
				make = [](int k) { return Variant(Vector2(1, 2 + k)); };
				break;
			case Variant::VECTOR2I:
				make = [](int k) { return Variant(Vector2i(1, -2 - k)); };
				break;
			case Variant::RECT2:
				make = [](int k) { return Variant(Rect2(1, 2, 3, 4 + k)); };
				break;
			case Variant::RECT2I:
				make = [](int k) { return Variant(Rect2i(1, 2, 3, 4 + k)); };
				break;
			case Variant::VECTOR3:
				make = [](int k) { return Variant(Vector3(1, 2, 3 + k)); };
				break;
			case Variant::VECTOR3I:
				make = [](int k) { return Variant(Vector3i(1, 2, 3 + k)); };
				break;
			case Variant::TRANSFORM2D:
				make = [](int k) { return Variant(Transform2D(1, 2, 3, 4, 5, 6 + k)); };
				break;
			case Variant::VECTOR4:
				make = [](int k) { return Variant(Vector4(1, 2, 3, 4 + k)); };
				break;
			case Variant::VECTOR4I:
				make = [](int k) { return Variant(Vector4i(1, 2, 3, 4 + k)); };
				break;
			case Variant::PLANE:
				make = [](int k) { return Variant(Plane(Vector3(0, 1, 0), 2 + k)); };
				break;
			case Variant::QUATERNION:
				make = [](int k) { return Variant(Quaternion(0, 0, k, 1)); };
				break;
			case Variant::AABB:
				make = [](int k) { return Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6 + k))); };
				break;
			case Variant::BASIS:
				make = [](int k) { return Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9 + k)); };
				break;
			case Variant::TRANSFORM3D:
				make = [](int k) { return Variant(Transform3D(Basis(), Vector3(1, 2, 3 + k))); };
				break;
			case Variant::PROJECTION:
				make = [](int k) {
					Projection p;
					p.columns[3].x = 2 + k;
					return Variant(p);
				};
				break;
			case Variant::COLOR:
				make = [](int k) { return Variant(Color(0.25, 0.5, 0.75, 1 - k * 0.5)); };
				break;
			case Variant::STRING_NAME:
				make = [](int k) { return Variant(StringName(k ? "other_name" : "name")); };
				break;
			case Variant::NODE_PATH:
				make = [](int k) { return Variant(NodePath(String(k ? "/root/b:y" : "/root/a:x"))); };
				break;
			case Variant::RID:
				make = [](int k) { return Variant(RID::from_uint64(42 + k)); };
				break;
			case Variant::OBJECT: {
				Object *a = object_a;
				Object *b = object_b;
				make = [a, b](int k) { return Variant(k ? b : a); };
				break;
			}
			case Variant::CALLABLE:
				make = [](int k) { return Variant(Callable(ObjectID(uint64_t(7)), StringName(k ? "other" : "method"))); };
				break;
			case Variant::SIGNAL:
				make = [](int k) { return Variant(Signal(ObjectID(uint64_t(7 + k)), StringName("changed"))); };
				break;
			case Variant::DICTIONARY:
				make = [](int k) {
					Dictionary d;
					d[Variant("key")] = Variant(int64_t(1 + k));
					return Variant(d);
				};
				break;
			case Variant::ARRAY:
				make = [](int k) { return Variant(make_array({ Variant(int64_t(1)), Variant("two"), Variant(3.0 + k) })); };
				break;
			case Variant::PACKED_BYTE_ARRAY:
				make = [](int k) { return Variant(vec<uint8_t>({ 1, 2, uint8_t(3 + k) })); };
				break;
			case Variant::PACKED_INT32_ARRAY:
				make = [](int k) { return Variant(vec<int32_t>({ 1, -2, 3 + k })); };
				break;
			case Variant::PACKED_INT64_ARRAY:
				make = [](int k) { return Variant(vec<int64_t>({ 1, -2, int64_t(1) << (40 + k) })); };
				break;
			case Variant::PACKED_FLOAT32_ARRAY:
				make = [](int k) { return Variant(vec<float>({ 0.5f, -1.0f - k })); };
				break;
			case Variant::PACKED_FLOAT64_ARRAY:
				make = [](int k) { return Variant(vec<double>({ 0.5, -1.0 - k })); };
				break;
			case Variant::PACKED_STRING_ARRAY:
				make = [](int k) { return Variant(vec<String>({ String("a"), String(k ? "c" : "b") })); };
				break;
			case Variant::PACKED_VECTOR2_ARRAY:
				make = [](int k) { return Variant(vec<Vector2>({ Vector2(1, 2), Vector2(3, 4 + k) })); };
				break;
			case Variant::PACKED_VECTOR3_ARRAY:
				make = [](int k) { return Variant(vec<Vector3>({ Vector3(1, 2, 3 + k) })); };
				break;
			case Variant::PACKED_COLOR_ARRAY:
				make = [](int k) { return Variant(vec<Color>({ Color(1, 0, 0, 1 - k * 0.5f) })); };
				break;
			case Variant::PACKED_VECTOR4_ARRAY:
				make = [](int k) { return Variant(vec<Vector4>({ Vector4(1, 2, 3, 4 + k) })); };
				break;
			case Variant::VARIANT_MAX:
				break;
		}
		return Samples{ make(0), make(0), make(1) };
	}
};

bool is_shared_storage_type(Variant::Type p_type) {
	return p_type == Variant::ARRAY || p_type == Variant::DICTIONARY || p_type >= Variant::PACKED_BYTE_ARRAY;
}

} // namespace

TEST_F(VariantCompareTest, EveryTypeEqualsItsOwnValueAndHashesAlike) {
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		SCOPED_TRACE(std::string("type ") + std::to_string(t));
		const Samples s = samples(Variant::Type(t));
		ASSERT_EQ(s.value.get_type(), t);

		EXPECT_TRUE(s.value.hash_compare(s.value_again));
		EXPECT_TRUE(s.value.hash_compare(s.value_again, 0, false));
		EXPECT_TRUE(s.value == s.value_again);
		EXPECT_FALSE(s.value != s.value_again);
		EXPECT_EQ(s.value.hash(), s.value_again.hash());
		EXPECT_EQ(s.value.hash(), s.value.recursive_hash(0));
		EXPECT_FALSE(s.value < s.value_again);
		EXPECT_FALSE(s.value_again < s.value);

		// Separately built containers and packed arrays are equal but not the
		// same instance; a copy of the Variant is.
		EXPECT_EQ(s.value.identity_equal(s.value_again), !is_shared_storage_type(Variant::Type(t)));
		const Variant copy = s.value;
		EXPECT_TRUE(s.value.identity_equal(copy));

		if (t == Variant::NIL) {
			continue; // Nil has one value only.
		}
		EXPECT_FALSE(s.value.hash_compare(s.other));
		EXPECT_FALSE(s.value == s.other);
		EXPECT_TRUE(s.value != s.other);
		EXPECT_FALSE(s.value.identity_equal(s.other));
		EXPECT_NE(s.value.hash(), s.other.hash());
	}
}

TEST_F(VariantCompareTest, DifferentTypesAreNeverEqualAndOrderByTypeNumber) {
	std::vector<Variant> values;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		values.push_back(samples(Variant::Type(t)).value);
	}
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		for (int j = 0; j < Variant::VARIANT_MAX; j++) {
			if (i == j) {
				continue;
			}
			SCOPED_TRACE(std::to_string(i) + " vs " + std::to_string(j));
			EXPECT_FALSE(values[i].hash_compare(values[j]));
			EXPECT_FALSE(values[i] == values[j]);
			EXPECT_TRUE(values[i] != values[j]);
			EXPECT_FALSE(values[i].identity_equal(values[j]));
			EXPECT_EQ(values[i] < values[j], i < j);
			if (!(values[i].is_string() && values[j].is_string())) {
				EXPECT_EQ(StringLikeVariantOrder::compare(values[i], values[j]), i < j);
			}
		}
	}
}

TEST(VariantCompare, NumbersOfDifferentKindsDiffer) {
	const Variant one_int = int64_t(1);
	const Variant one_float = 1.0;
	EXPECT_FALSE(one_int.hash_compare(one_float));
	EXPECT_FALSE(one_int == one_float);
	EXPECT_FALSE(StringLikeVariantComparator::compare(one_int, one_float));
	// An int sorts before any float, whatever the values.
	EXPECT_TRUE(Variant(int64_t(100)) < Variant(-1.0));
	EXPECT_FALSE(Variant(-1.0) < Variant(int64_t(100)));
	// And before any String: type 2 before type 4.
	EXPECT_TRUE(Variant(int64_t(9)) < Variant("0"));
	EXPECT_TRUE(StringLikeVariantOrder::compare(Variant(int64_t(9)), Variant("0")));
	EXPECT_FALSE(StringLikeVariantOrder::compare(Variant("0"), Variant(int64_t(9))));
}

TEST(VariantCompare, FloatZerosAndNaNs) {
	const Variant pos_zero = 0.0;
	const Variant neg_zero = -0.0;
	EXPECT_TRUE(pos_zero.hash_compare(neg_zero, 0, false));
	EXPECT_TRUE(pos_zero == neg_zero);
	EXPECT_EQ(pos_zero.hash(), neg_zero.hash());

	// NaN equals NaN only with the semantic flag; every NaN hashes alike.
	const Variant nans[] = {
		Variant(NaN),
		Variant(-NaN),
		Variant(std::bit_cast<double>(uint64_t(0x7FF0000000000001))),
		Variant(std::bit_cast<double>(uint64_t(0xFFF8DEADBEEF0000))),
	};
	for (const Variant &a : nans) {
		for (const Variant &b : nans) {
			EXPECT_TRUE(a.hash_compare(b));
			EXPECT_FALSE(a.hash_compare(b, 0, false));
			EXPECT_TRUE(a == b);
			EXPECT_EQ(a.hash(), b.hash());
		}
	}
	EXPECT_FALSE(Variant(NaN).hash_compare(Variant(0.0)));

	// Float vectors and packed float arrays match NaN with NaN whatever the flag.
	const Variant v1 = Vector3(NaNf, 0.0f, 0.0f);
	const Variant v2 = Vector3(-NaNf, -0.0f, 0.0f);
	EXPECT_TRUE(v1.hash_compare(v2, 0, false));
	EXPECT_EQ(v1.hash(), v2.hash());
	EXPECT_FALSE(v1.hash_compare(Variant(Vector3(0, 0, 0))));

	const Variant f32a = vec<float>({ NaNf });
	const Variant f32b = vec<float>({ NaNf });
	EXPECT_TRUE(f32a.hash_compare(f32b, 0, false));
	EXPECT_TRUE(f32a.hash_compare(f32b, 0, true));
	EXPECT_EQ(f32a.hash(), f32b.hash());
	const Variant f64a = vec<double>({ NaN, -0.0 });
	const Variant f64b = vec<double>({ -NaN, 0.0 });
	EXPECT_TRUE(f64a.hash_compare(f64b, 0, false));
	EXPECT_EQ(f64a.hash(), f64b.hash());
	const Variant c1 = vec<Color>({ Color(NaNf, 0, 0, 1) });
	const Variant c2 = vec<Color>({ Color(NaNf, -0.0f, 0, 1) });
	EXPECT_TRUE(c1.hash_compare(c2, 0, false));
	EXPECT_EQ(c1.hash(), c2.hash());

	// The integer packed arrays compare bytes: element count first.
	EXPECT_FALSE(Variant(vec<int32_t>({ 1 })).hash_compare(Variant(vec<int32_t>({ 1, 0 }))));
	EXPECT_TRUE(Variant(PackedByteArray()).hash_compare(Variant(PackedByteArray())));
	EXPECT_FALSE(Variant(vec<String>({ String("a") })).hash_compare(Variant(vec<String>({ String("a"), String() }))));
}

TEST(VariantCompare, HashValues) {
	const double d = 1.5;
	const uint64_t dbits = std::bit_cast<uint64_t>(d);
	Transform2D xf;
	xf.columns[0] = Vector2(1, 2);
	xf.columns[1] = Vector2(3, 4);
	xf.columns[2] = Vector2(5, 6);
	Basis basis;
	basis.rows[0] = Vector3(1, 2, 3);
	basis.rows[1] = Vector3(4, 5, 6);
	basis.rows[2] = Vector3(7, 8, 9);
	const uint32_t empty_name_hash = String().hash();

	struct Case {
		const char *name;
		Variant value;
		uint32_t expected;
	};
	const Case cases[] = {
		{ "nil", Variant(), 0 },
		{ "true", Variant(true), 1 },
		{ "false", Variant(false), 0 },
		{ "int", Variant(int64_t(-3)), wang64(uint64_t(-3)) },
		{ "rid", Variant(RID::from_uint64(0x123456789ull)), wang64(0x123456789ull) },
		{ "float", Variant(d), step(step(SEED, uint32_t(dbits)), uint32_t(dbits >> 32)) },
		{ "float zero", Variant(0.0), step(step(SEED, 0), 0) },
		{ "float nan", Variant(NaN), step(step(SEED, 0), 0x7FF80000u) },
		{ "string", Variant(String("abc")), String("abc").hash() },
		{ "string name", Variant(StringName("abc")), String("abc").hash() },
		{ "empty string name", Variant(StringName()), empty_name_hash },
		{ "empty node path", Variant(NodePath()), 0 },
		{ "vector2", Variant(Vector2(1, -0.0f)), over_floats({ 1, 0 }) },
		{ "vector2i", Variant(Vector2i(-1, 2)), over({ 0xFFFFFFFFu, 2 }) },
		{ "rect2", Variant(Rect2(1, 2, 3, 4)), over_floats({ 1, 2, 3, 4 }) },
		{ "rect2i", Variant(Rect2i(1, 2, 3, 4)), over({ 1, 2, 3, 4 }) },
		{ "vector3", Variant(Vector3(1, 2, 3)), over_floats({ 1, 2, 3 }) },
		{ "vector3i", Variant(Vector3i(1, 2, 3)), over({ 1, 2, 3 }) },
		{ "vector4", Variant(Vector4(1, 2, 3, 4)), over_floats({ 1, 2, 3, 4 }) },
		{ "vector4i", Variant(Vector4i(1, 2, 3, 4)), over({ 1, 2, 3, 4 }) },
		{ "plane", Variant(Plane(Vector3(1, 2, 3), 4)), over_floats({ 1, 2, 3, 4 }) },
		{ "quaternion", Variant(Quaternion(1, 2, 3, 4)), over_floats({ 1, 2, 3, 4 }) },
		{ "color", Variant(Color(0.5, 0.25, 1, 0)), over_floats({ 0.5, 0.25, 1, 0 }) },
		{ "transform2d", Variant(xf), over_floats({ 1, 2, 3, 4, 5, 6 }) },
		{ "aabb", Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), over_floats({ 1, 2, 3, 4, 5, 6 }) },
		{ "basis", Variant(basis), over_floats({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }) },
		{ "transform3d", Variant(Transform3D(basis, Vector3(10, 11, 12))), over_floats({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }) },
		{ "projection", Variant(Projection()), over_floats({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }) },
		{ "signal", Variant(Signal(ObjectID(uint64_t(0x1122334455667788ull)), StringName("changed"))), step(step(String("changed").hash(), 0x55667788u), 0x11223344u) },
		{ "signal without name", Variant(Signal(ObjectID(uint64_t(5)), StringName())), step(step(empty_name_hash, 5), 0) },
		// MurmurHash3_x86_32 reference values of the element bytes with the seed.
		{ "packed bytes", Variant(vec<uint8_t>({ 1, 2, 3, 4, 5 })), 0xA5A7EA7Du },
		{ "packed int32", Variant(vec<int32_t>({ 1, -1 })), 0xE5BF1586u },
		{ "packed int64", Variant(vec<int64_t>({ 1, -1 })), 0xF1F29F8Bu },
		{ "empty packed bytes", Variant(PackedByteArray()), 0x208CCBEEu },
		{ "empty packed int32", Variant(PackedInt32Array()), 0x208CCBEEu },
		{ "empty packed int64", Variant(PackedInt64Array()), 0x208CCBEEu },
		{ "empty packed float64", Variant(PackedFloat64Array()), 0x208CCBEEu },
		{ "empty packed float32", Variant(PackedFloat32Array()), step(SEED, 0) },
		{ "empty packed strings", Variant(PackedStringArray()), 0x7F07C65u },
		{ "empty packed vector2", Variant(PackedVector2Array()), SEED },
		{ "empty packed vector3", Variant(PackedVector3Array()), SEED },
		{ "empty packed color", Variant(PackedColorArray()), SEED },
		{ "empty packed vector4", Variant(PackedVector4Array()), SEED },
		{ "packed float32", Variant(vec<float>({ 1, -0.0f })), over_floats({ 1, 0 }) },
		{ "packed float64", Variant(vec<double>({ d })), over({ uint32_t(dbits), uint32_t(dbits >> 32) }) },
		{ "packed strings", Variant(vec<String>({ String("a"), String("bc") })), over({ String("a").hash(), String("bc").hash() }) },
		{ "packed vector2", Variant(vec<Vector2>({ Vector2(1, 2), Vector2(3, 4) })), over_floats({ 1, 2, 3, 4 }) },
		{ "packed vector3", Variant(vec<Vector3>({ Vector3(1, 2, 3) })), over_floats({ 1, 2, 3 }) },
		{ "packed color", Variant(vec<Color>({ Color(1, 0.5, 0, 1) })), over_floats({ 1, 0.5, 0, 1 }) },
		{ "packed vector4", Variant(vec<Vector4>({ Vector4(1, 2, 3, 4) })), over_floats({ 1, 2, 3, 4 }) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.hash(), c.expected) << c.name;
	}

	const NodePath path(String("/root/a:b"));
	EXPECT_EQ(Variant(path).hash(), path.hash());
	const Callable callable(ObjectID(uint64_t(9)), StringName("run"));
	EXPECT_EQ(Variant(callable).hash(), callable.hash());
}

TEST(VariantCompare, ObjectsCompareByLiveObjectAndHashByAddress) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	const Variant va(a);
	const Variant va2(a);
	const Variant vb(b);
	EXPECT_TRUE(va == va2);
	EXPECT_TRUE(va.identity_equal(va2));
	EXPECT_EQ(va.hash(), va2.hash());
	EXPECT_EQ(va.hash(), wang64((uint64_t)(uintptr_t)a));
	EXPECT_FALSE(va == vb);
	EXPECT_FALSE(va.identity_equal(vb));

	const uint32_t hash_before = va.hash();
	memdelete(a);
	memdelete(b);
	// Both gone: no live object on either side, so they compare equal; the
	// hash still comes from the stored address.
	EXPECT_TRUE(va == vb);
	EXPECT_EQ(va.hash(), hash_before);
	// The ids still differ.
	EXPECT_FALSE(va.identity_equal(vb));
}

TEST(VariantCompare, StringLikeEquality) {
	const Variant s = String("a");
	const Variant n = StringName("a");
	EXPECT_TRUE(StringLikeVariantComparator::compare(s, n));
	EXPECT_TRUE(StringLikeVariantComparator::compare(n, s));
	EXPECT_FALSE(s.hash_compare(n));
	EXPECT_FALSE(s == n);
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant(String()), Variant(StringName())));
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant(StringName()), Variant(String())));
	EXPECT_FALSE(StringLikeVariantComparator::compare(s, Variant(StringName("b"))));
	EXPECT_FALSE(StringLikeVariantComparator::compare(Variant(String("1")), Variant(int64_t(1))));
	// Otherwise it is the semantic hash comparison.
	EXPECT_TRUE(StringLikeVariantComparator::compare(Variant(NaN), Variant(NaN)));
	EXPECT_TRUE(StringLikeVariantComparator::compare(n, Variant(StringName("a"))));
}

TEST(VariantCompare, StringLikeOrder) {
	struct Case {
		Variant a;
		Variant b;
		bool a_first;
	};
	const Case cases[] = {
		{ Variant("ab"), Variant("b"), true },
		{ Variant("a"), Variant("ab"), true },
		{ Variant("ab"), Variant("a"), false },
		{ Variant("a"), Variant("a"), false },
		{ Variant(String()), Variant("a"), true },
		{ Variant(String()), Variant(StringName()), false },
		{ Variant(String("B")), Variant(StringName("a")), true },
		{ Variant(StringName("a")), Variant(String("B")), false },
		{ Variant(StringName("abc")), Variant(StringName("abd")), true },
		{ Variant(StringName("abd")), Variant(StringName("abc")), false },
		{ Variant(StringName("x")), Variant(String("x")), false },
		// Code points compare as unsigned numbers.
		{ Variant(String("z")), Variant(String(U"\u00e9")), true },
		{ Variant(String(U"\uffff")), Variant(String(U"\U0001F600")), true },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(StringLikeVariantOrder::compare(cases[i].a, cases[i].b), cases[i].a_first) << "case " << i;
	}
	// Not strings: type order, then the type's own less-than.
	EXPECT_TRUE(StringLikeVariantOrder::compare(Variant(int64_t(1)), Variant(int64_t(2))));
	EXPECT_FALSE(StringLikeVariantOrder::compare(Variant(Color()), Variant(Color(1, 1, 1))));
}

TEST(VariantCompare, OrderWithinOneType) {
	struct Case {
		const char *name;
		Variant less;
		Variant greater;
	};
	const Case ordered[] = {
		{ "bool", Variant(false), Variant(true) },
		{ "int", Variant(int64_t(-7)), Variant(int64_t(3)) },
		{ "float", Variant(-0.5), Variant(0.25) },
		{ "string", Variant("Zebra"), Variant("apple") },
		{ "vector2", Variant(Vector2(1, 5)), Variant(Vector2(2, 0)) },
		{ "vector2 tie", Variant(Vector2(1, 1)), Variant(Vector2(1, 2)) },
		{ "vector2i", Variant(Vector2i(1, 9)), Variant(Vector2i(2, 0)) },
		{ "vector3", Variant(Vector3(1, 1, 9)), Variant(Vector3(1, 2, 0)) },
		{ "vector3i", Variant(Vector3i(1, 1, 1)), Variant(Vector3i(1, 1, 2)) },
		{ "vector4", Variant(Vector4(0, 0, 0, 1)), Variant(Vector4(0, 0, 1, 0)) },
		{ "vector4i", Variant(Vector4i(-1, 5, 5, 5)), Variant(Vector4i(0, 0, 0, 0)) },
		{ "rid", Variant(RID::from_uint64(3)), Variant(RID::from_uint64(4)) },
		{ "array", Variant(make_array({ Variant(int64_t(1)), Variant(int64_t(2)) })), Variant(make_array({ Variant(int64_t(1)), Variant(int64_t(3)) })) },
		{ "array prefix", Variant(make_array({ Variant(int64_t(1)) })), Variant(make_array({ Variant(int64_t(1)), Variant(int64_t(0)) })) },
	};
	for (const Case &c : ordered) {
		EXPECT_TRUE(c.less < c.greater) << c.name;
		EXPECT_FALSE(c.greater < c.less) << c.name;
	}

	// Names order by their interned entry, which is consistent both ways.
	const Variant n1 = StringName("first");
	const Variant n2 = StringName("second");
	EXPECT_NE(n1 < n2, n2 < n1);

	// Types without a less-than never sort one before the other.
	const Case unordered[] = {
		{ "nil", Variant(), Variant() },
		{ "color", Variant(Color(0, 0, 0)), Variant(Color(1, 1, 1)) },
		{ "rect2", Variant(Rect2(0, 0, 1, 1)), Variant(Rect2(1, 1, 1, 1)) },
		{ "plane", Variant(Plane(Vector3(0, 1, 0), 0)), Variant(Plane(Vector3(0, 1, 0), 1)) },
		{ "node path", Variant(NodePath(String("a"))), Variant(NodePath(String("b"))) },
		{ "packed int32", Variant(vec<int32_t>({ 1 })), Variant(vec<int32_t>({ 2 })) },
	};
	for (const Case &c : unordered) {
		EXPECT_FALSE(c.less < c.greater) << c.name;
		EXPECT_FALSE(c.greater < c.less) << c.name;
	}
}

TEST(VariantCompare, IdentityOfSharedStorage) {
	const Array a = make_array({ Variant(int64_t(1)) });
	const Array b = make_array({ Variant(int64_t(1)) });
	EXPECT_TRUE(Variant(a) == Variant(b));
	EXPECT_FALSE(Variant(a).identity_equal(Variant(b)));
	EXPECT_TRUE(Variant(a).identity_equal(Variant(a)));

	const Variant packed = vec<int32_t>({ 1, 2 });
	const Variant packed_copy = packed;
	const Variant packed_separate = vec<int32_t>({ 1, 2 });
	EXPECT_TRUE(packed.identity_equal(packed_copy));
	EXPECT_FALSE(packed.identity_equal(packed_separate));
	EXPECT_TRUE(packed == packed_separate);
}

TEST(VariantCompare, ContainersCompareAndHashByContents) {
	const Variant a = make_array({ Variant(int64_t(1)), Variant("x"), Variant(2.5) });
	const Variant b = make_array({ Variant(int64_t(1)), Variant("x"), Variant(2.5) });
	const Variant c = make_array({ Variant(int64_t(1)), Variant("x"), Variant(int64_t(2)) });
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_FALSE(a == c);
	// The empty Array hashes as one block step of its type number, finalised.
	EXPECT_EQ(Variant(Array()).hash(), fin(step(SEED, Variant::ARRAY)));

	Dictionary d1;
	d1[Variant("k")] = Variant(int64_t(1));
	Dictionary d2;
	d2[Variant(StringName("k"))] = Variant(int64_t(1));
	// Keys match string-like, so the two dictionaries hold one and the same key.
	EXPECT_TRUE(Variant(d1) == Variant(d2));
	EXPECT_EQ(Variant(Dictionary()).hash(), fin(step(SEED, Variant::DICTIONARY)));

	// Values inside containers compare without the NaN rule.
	const Variant nan_array_1 = make_array({ Variant(NaN) });
	const Variant nan_array_2 = make_array({ Variant(NaN) });
	EXPECT_FALSE(nan_array_1 == nan_array_2);
	EXPECT_TRUE(nan_array_1 == nan_array_1);
	EXPECT_EQ(nan_array_1.hash(), nan_array_2.hash());
}

TEST(VariantCompare, CyclicContainersStopAtTheRecursionLimit) {
	Array a;
	a.push_back(a);
	Array b;
	b.push_back(b);
	{
		ErrorCapture cap;
		// Two separate self-containing Arrays: the walk goes down until the
		// limit, where the nested pair counts as equal.
		EXPECT_TRUE(Variant(a) == Variant(b));
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].text(), "Max recursion reached");
	}
	{
		ErrorCapture cap;
		EXPECT_EQ(Variant(a).hash(), Variant(b).hash());
		ASSERT_EQ(cap.reports().size(), 2u);
		EXPECT_EQ(cap.reports()[0].text(), "Max recursion reached");
	}
	{
		ErrorCapture cap;
		// One storage equals itself without walking it.
		EXPECT_TRUE(Variant(a) == Variant(a));
		EXPECT_TRUE(cap.reports().empty());
	}

	Dictionary d;
	d[Variant(int64_t(0))] = d;
	Dictionary e;
	e[Variant(int64_t(0))] = e;
	{
		ErrorCapture cap;
		EXPECT_TRUE(Variant(d) == Variant(e));
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].text(), "Max recursion reached");
		cap.clear();
		EXPECT_EQ(Variant(d).hash(), Variant(e).hash());
		ASSERT_EQ(cap.reports().size(), 2u);
		EXPECT_EQ(cap.reports()[1].text(), "Max recursion reached");
	}

	// Break the cycles so the storages can be freed.
	a.clear();
	b.clear();
	d.clear();
	e.clear();
}

// An Array (or a Dictionary under key 0) holding another ... p_levels deep
// around [1], every level its own storage.
Variant nested(int p_levels, bool p_dictionaries) {
	Variant v = make_array({ Variant(int64_t(1)) });
	for (int i = 0; i < p_levels; i++) {
		if (p_dictionaries) {
			Dictionary d;
			d[Variant(int64_t(0))] = v;
			v = d;
		} else {
			v = make_array({ v });
		}
	}
	return v;
}

TEST(VariantCompare, RecursionCountPerNestingLevel) {
	// Equality counts two steps per level (the Variant comparison and the
	// container's own), so the limit of 100 is passed at the 51st level;
	// hashing counts one, so at the 102nd.
	struct Case {
		int levels;
		size_t equal_reports;
		size_t hash_reports;
	};
	const Case cases[] = { { 49, 0, 0 }, { 50, 1, 0 }, { 100, 1, 0 }, { 101, 1, 1 } };
	for (bool dictionaries : { false, true }) {
		for (const Case &c : cases) {
			SCOPED_TRACE(std::string(dictionaries ? "dictionaries " : "arrays ") + std::to_string(c.levels));
			const Variant a = nested(c.levels, dictionaries);
			const Variant b = nested(c.levels, dictionaries);
			ErrorCapture cap;
			EXPECT_TRUE(a == b);
			EXPECT_EQ(cap.reports().size(), c.equal_reports);
			cap.clear();
			EXPECT_EQ(a.hash(), b.hash());
			EXPECT_EQ(cap.reports().size(), 2 * c.hash_reports);
		}
	}
}

TEST(VariantCompare, HashMapKeyedByVariant) {
	HashMap<Variant, int, VariantHasher, VariantComparator> map;
	map.insert(Variant(int64_t(1)), 1);
	map.insert(Variant(1.0), 2);
	map.insert(Variant(NaN), 3);
	map.insert(Variant(0.0), 4);
	map.insert(Variant("a"), 5);
	map.insert(Variant(StringName("a")), 6);
	map.insert(Variant(Vector3(NaNf, 0, 0)), 7);
	map.insert(Variant(make_array({ Variant(int64_t(1)), Variant("x") })), 8);
	map.insert(Variant(), 9);
	EXPECT_EQ(map.size(), 9u);

	struct Probe {
		Variant key;
		int value;
	};
	const Probe probes[] = {
		{ Variant(int64_t(1)), 1 },
		{ Variant(1.0), 2 },
		{ Variant(-NaN), 3 },
		{ Variant(-0.0), 4 },
		{ Variant(String("a")), 5 },
		{ Variant(StringName("a")), 6 },
		{ Variant(Vector3(NaNf, -0.0f, 0)), 7 },
		{ Variant(make_array({ Variant(int64_t(1)), Variant("x") })), 8 },
		{ Variant(), 9 },
	};
	for (const Probe &p : probes) {
		const int *found = map.getptr(p.key);
		ASSERT_NE(found, nullptr) << p.value;
		EXPECT_EQ(*found, p.value);
	}
	EXPECT_EQ(map.getptr(Variant(int64_t(2))), nullptr);
	EXPECT_EQ(map.getptr(Variant(true)), nullptr);
}
