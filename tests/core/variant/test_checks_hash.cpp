#include "core/math/math_funcs.h"
#include "core/templates/rid.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <limits>

// Fixed values of the Variant hash: saved hashes and hash-keyed data stay
// valid only while these numbers do not move.
TEST(ChecksVariantHash, KnownValues) {
	PackedStringArray one_string;
	one_string.push_back(String("a"));

	struct Case {
		const char *name;
		Variant value;
		uint32_t expected;
	};
	const Case cases[] = {
		{ "nil", Variant(), 0u },
		{ "true", Variant(true), 1u },
		{ "false", Variant(false), 0u },
		{ "int 0", Variant(int64_t(0)), 720020139u },
		{ "int 1", Variant(int64_t(1)), 357654460u },
		{ "rid 0", Variant(RID()), 720020139u },
		{ "rid 1", Variant(RID::from_uint64(1)), 357654460u },
		{ "float 0", Variant(0.0), 546098158u },
		{ "float -0", Variant(-0.0), 546098158u },
		{ "float 1", Variant(1.0), 3617861189u },
		{ "vector2 zero", Variant(Vector2(0, 0)), 516917320u },
		{ "vector2i 1 2", Variant(Vector2i(1, 2)), 1113364374u },
		{ "empty string", Variant(String()), 5381u },
		{ "empty string name", Variant(StringName()), 5381u },
		{ "empty bytes", Variant(PackedByteArray()), 546098158u },
		{ "empty int32", Variant(PackedInt32Array()), 546098158u },
		{ "empty int64", Variant(PackedInt64Array()), 546098158u },
		{ "empty float64", Variant(PackedFloat64Array()), 546098158u },
		{ "empty float32", Variant(PackedFloat32Array()), 873697370u },
		{ "empty strings", Variant(PackedStringArray()), 133200997u },
		{ "empty vector2s", Variant(PackedVector2Array()), 133200997u },
		{ "empty vector3s", Variant(PackedVector3Array()), 133200997u },
		{ "empty colors", Variant(PackedColorArray()), 133200997u },
		{ "empty vector4s", Variant(PackedVector4Array()), 133200997u },
		{ "strings a", Variant(one_string), 3610076790u },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.hash(), c.expected) << c.name;
	}

	// Every NaN hashes like every other; a String and a StringName of one text alike.
	EXPECT_EQ(Variant(std::numeric_limits<double>::quiet_NaN()).hash(), Variant(-std::numeric_limits<double>::quiet_NaN()).hash());
	EXPECT_EQ(Variant(String("text")).hash(), Variant(StringName("text")).hash());
}
