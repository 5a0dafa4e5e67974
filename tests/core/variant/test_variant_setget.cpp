#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text_of(const Variant &p_value) {
	return std::string(Variant::get_type_name(p_value.get_type()).to_utf8().get_data()) + "(" + p_value.stringify().to_utf8().get_data() + ")";
}

// Same type and equal value (NaN-free fixtures only).
::testing::AssertionResult same(const Variant &p_got, const Variant &p_expected) {
	if (p_got.get_type() == p_expected.get_type() && p_got == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << text_of(p_got) << ", expected " << text_of(p_expected);
}

// "<function> | <error text>" of every report, in order.
std::vector<std::string> report_lines(const ErrorCapture &p_cap) {
	std::vector<std::string> out;
	for (const ErrorCapture::Report &r : p_cap.reports()) {
		out.push_back(r.function + " | " + r.error);
	}
	return out;
}

Basis rows_1_to_9() {
	return Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
}

Projection projection_1_to_16() {
	return Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
}

const Color SAMPLE_COLOR(0.5f, 0.25f, 1.0f, 0.2f);

} // namespace

// ---- Named members ----

TEST(VariantMembers, EachTypeListsItsMembersInRegistrationOrder) {
	struct Case {
		Variant::Type type;
		std::vector<const char *> names;
		std::vector<Variant::Type> types;
	};
	const Variant::Type F = Variant::FLOAT;
	const Variant::Type I = Variant::INT;
	const std::vector<Case> cases = {
		{ Variant::VECTOR2, { "x", "y" }, { F, F } },
		{ Variant::VECTOR2I, { "x", "y" }, { I, I } },
		{ Variant::VECTOR3, { "x", "y", "z" }, { F, F, F } },
		{ Variant::VECTOR3I, { "x", "y", "z" }, { I, I, I } },
		{ Variant::VECTOR4, { "x", "y", "z", "w" }, { F, F, F, F } },
		{ Variant::VECTOR4I, { "x", "y", "z", "w" }, { I, I, I, I } },
		{ Variant::RECT2, { "position", "size", "end" }, { Variant::VECTOR2, Variant::VECTOR2, Variant::VECTOR2 } },
		{ Variant::RECT2I, { "position", "size", "end" }, { Variant::VECTOR2I, Variant::VECTOR2I, Variant::VECTOR2I } },
		{ Variant::AABB, { "position", "size", "end" }, { Variant::VECTOR3, Variant::VECTOR3, Variant::VECTOR3 } },
		{ Variant::TRANSFORM2D, { "x", "y", "origin" }, { Variant::VECTOR2, Variant::VECTOR2, Variant::VECTOR2 } },
		{ Variant::PLANE, { "x", "y", "z", "d", "normal" }, { F, F, F, F, Variant::VECTOR3 } },
		{ Variant::QUATERNION, { "x", "y", "z", "w" }, { F, F, F, F } },
		{ Variant::BASIS, { "x", "y", "z" }, { Variant::VECTOR3, Variant::VECTOR3, Variant::VECTOR3 } },
		{ Variant::TRANSFORM3D, { "basis", "origin" }, { Variant::BASIS, Variant::VECTOR3 } },
		{ Variant::PROJECTION, { "x", "y", "z", "w" }, { Variant::VECTOR4, Variant::VECTOR4, Variant::VECTOR4, Variant::VECTOR4 } },
		{ Variant::COLOR, { "r", "g", "b", "a", "r8", "g8", "b8", "a8", "h", "s", "v", "ok_hsl_h", "ok_hsl_s", "ok_hsl_l" }, { F, F, F, F, I, I, I, I, F, F, F, F, F, F } },
	};

	int total = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		total += Variant::get_member_count(Variant::Type(t));
	}
	EXPECT_EQ(total, 62);

	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.type).to_utf8().get_data());
		List<StringName> listed;
		Variant::get_member_list(c.type, &listed);
		ASSERT_EQ(listed.size(), (int)c.names.size());
		EXPECT_EQ(Variant::get_member_count(c.type), (int)c.names.size());
		int i = 0;
		for (const StringName &name : listed) {
			EXPECT_TRUE(name == StringName(c.names[i])) << i;
			EXPECT_TRUE(Variant::has_member(c.type, name));
			EXPECT_EQ(Variant::get_member_type(c.type, name), c.types[i]) << c.names[i];
			i++;
		}
	}

	// Types without members: nothing listed, names unknown.
	for (Variant::Type t : { Variant::NIL, Variant::INT, Variant::STRING, Variant::OBJECT, Variant::DICTIONARY, Variant::ARRAY, Variant::PACKED_VECTOR2_ARRAY }) {
		EXPECT_EQ(Variant::get_member_count(t), 0);
		EXPECT_FALSE(Variant::has_member(t, StringName("x")));
	}
	EXPECT_EQ(Variant::get_member_type(Variant::VECTOR2, StringName("z")), Variant::NIL);
	EXPECT_EQ(Variant::get_member_ptr_getter(Variant::VECTOR2, StringName("z")), nullptr);
	EXPECT_EQ(Variant::get_member_validated_setter(Variant::VECTOR2, StringName("z")), nullptr);
	EXPECT_NE(Variant::get_member_ptr_getter(Variant::VECTOR2, StringName("x")), nullptr);
}

TEST(VariantMembers, ReadEveryMember) {
	Transform2D t2d(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	const Transform3D t3d(rows_1_to_9(), Vector3(7, 8, 9));
	struct Case {
		Variant base;
		const char *member;
		Variant expected;
	};
	const std::vector<Case> cases = {
		{ Vector2(1.5f, -2.0f), "x", 1.5 },
		{ Vector2(1.5f, -2.0f), "y", -2.0 },
		{ Vector2i(3, -4), "x", 3 },
		{ Vector2i(3, -4), "y", -4 },
		{ Vector3(1, 2, 3), "z", 3.0 },
		{ Vector3i(4, 5, 6), "y", 5 },
		{ Vector4(1, 2, 3, 4), "w", 4.0 },
		{ Vector4i(5, 6, 7, 8), "z", 7 },
		{ Rect2(1, 2, 3, 4), "position", Vector2(1, 2) },
		{ Rect2(1, 2, 3, 4), "size", Vector2(3, 4) },
		{ Rect2(1, 2, 3, 4), "end", Vector2(4, 6) },
		{ Rect2i(1, 2, 3, 4), "end", Vector2i(4, 6) },
		{ Rect2i(INT32_MAX, 0, 1, 0), "end", Vector2i(INT32_MIN, 0) },
		{ ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "position", Vector3(1, 2, 3) },
		{ ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "end", Vector3(5, 7, 9) },
		{ t2d, "x", Vector2(1, 2) },
		{ t2d, "y", Vector2(3, 4) },
		{ t2d, "origin", Vector2(5, 6) },
		{ Plane(Vector3(0, 1, 0), 5), "y", 1.0 },
		{ Plane(Vector3(0, 1, 0), 5), "d", 5.0 },
		{ Plane(Vector3(0, 1, 0), 5), "normal", Vector3(0, 1, 0) },
		{ Quaternion(1, 2, 3, 4), "x", 1.0 },
		{ Quaternion(1, 2, 3, 4), "w", 4.0 },
		{ rows_1_to_9(), "x", Vector3(1, 4, 7) },
		{ rows_1_to_9(), "y", Vector3(2, 5, 8) },
		{ rows_1_to_9(), "z", Vector3(3, 6, 9) },
		{ t3d, "basis", rows_1_to_9() },
		{ t3d, "origin", Vector3(7, 8, 9) },
		{ projection_1_to_16(), "x", Vector4(1, 2, 3, 4) },
		{ projection_1_to_16(), "w", Vector4(13, 14, 15, 16) },
		{ SAMPLE_COLOR, "r", 0.5 },
		{ SAMPLE_COLOR, "a", (double)0.2f },
		{ SAMPLE_COLOR, "r8", 128 }, // 127.5 rounds away from zero
		{ SAMPLE_COLOR, "g8", 64 },
		{ SAMPLE_COLOR, "b8", 255 },
		{ SAMPLE_COLOR, "a8", 51 },
		{ SAMPLE_COLOR, "s", 0.75 },
		{ SAMPLE_COLOR, "v", 1.0 },
		{ Color(1.2f, -0.1f, NAN, 1), "r8", 255 },
		{ Color(1.2f, -0.1f, NAN, 1), "g8", 0 },
		{ Color(1.2f, -0.1f, NAN, 1), "b8", 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.base) + "." + c.member);
		bool valid = false;
		const Variant got = c.base.get_named(StringName(c.member), valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(same(got, c.expected));
	}

	// Derived colour members: hue of (0.5, 0.25, 1) is (4 + 0.25 / 0.75) / 6.
	bool valid = false;
	EXPECT_NEAR((double)Variant(SAMPLE_COLOR).get_named(StringName("h"), valid), (4.0 + 1.0 / 3.0) / 6.0, 1e-6);
	for (const char *name : { "ok_hsl_h", "ok_hsl_s", "ok_hsl_l" }) {
		const Variant got = Variant(SAMPLE_COLOR).get_named(StringName(name), valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(got.get_type(), Variant::FLOAT);
		EXPECT_GT((double)got, 0.0) << name;
		EXPECT_LE((double)got, 1.0) << name;
	}
	const Color ok_sample = Color(0.2f, 0.6f, 0.4f);
	EXPECT_EQ((double)Variant(ok_sample).get_named(StringName("ok_hsl_l"), valid), (double)ok_sample.get_ok_hsl_l());
	EXPECT_EQ((double)Variant(Color(0, 0, 0, 1)).get_named(StringName("ok_hsl_h"), valid), 0.0);
}

TEST(VariantMembers, WriteMembersInPlace) {
	struct Case {
		Variant base;
		const char *member;
		Variant value;
		Variant expected;
	};
	const std::vector<Case> cases = {
		{ Vector2(1.5f, -2.0f), "y", 7, Vector2(1.5f, 7) },
		{ Vector2(1, 2), "x", 16777217, Vector2(16777216.0f, 2) }, // nearest 32-bit float
		{ Vector2i(3, -4), "x", 9.9, Vector2i(9, -4) },
		{ Vector2i(3, -4), "x", -2.7, Vector2i(-2, -4) },
		{ Vector2i(3, -4), "x", (int64_t)((1LL << 32) + 5), Vector2i(5, -4) },
		{ Vector2i(3, -4), "y", 1e20, Vector2i(3, INT32_MAX) },
		{ Vector2i(3, -4), "y", -1e20, Vector2i(3, INT32_MIN) },
		{ Vector2i(3, -4), "y", NAN, Vector2i(3, 0) },
		{ Vector3(1, 2, 3), "z", -1.25, Vector3(1, 2, -1.25f) },
		{ Vector3i(1, 2, 3), "y", -8, Vector3i(1, -8, 3) },
		{ Vector4(1, 2, 3, 4), "w", 0.5, Vector4(1, 2, 3, 0.5f) },
		{ Vector4i(1, 2, 3, 4), "z", 40, Vector4i(1, 2, 40, 4) },
		{ Rect2(1, 2, 3, 4), "size", Vector2(5, 5), Rect2(1, 2, 5, 5) },
		{ Rect2(1, 2, 3, 4), "end", Vector2(0, 0), Rect2(1, 2, -1, -2) },
		{ Rect2i(1, 2, 3, 4), "end", Vector2i(10, 10), Rect2i(1, 2, 9, 8) },
		{ ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "end", Vector3(0, 0, 0), ::AABB(Vector3(1, 2, 3), Vector3(-1, -2, -3)) },
		{ Transform2D(), "origin", Vector2(9, 8), Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(9, 8)) },
		{ Plane(Vector3(0, 1, 0), 5), "normal", Vector3(1, 0, 0), Plane(Vector3(1, 0, 0), 5) },
		{ Plane(Vector3(0, 1, 0), 5), "d", 2, Plane(Vector3(0, 1, 0), 2) },
		{ Quaternion(1, 2, 3, 4), "w", 0.5, Quaternion(1, 2, 3, 0.5f) },
		{ rows_1_to_9(), "y", Vector3(0, 0, 0), Basis(1, 0, 3, 4, 0, 6, 7, 0, 9) },
		{ Transform3D(rows_1_to_9(), Vector3()), "basis", Basis(), Transform3D() },
		{ Transform3D(), "origin", Vector3(1, 2, 3), Transform3D(Basis(), Vector3(1, 2, 3)) },
		{ projection_1_to_16(), "z", Vector4(0, 0, 0, 0), Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(), Vector4(13, 14, 15, 16)) },
		{ SAMPLE_COLOR, "a", 1, Color(0.5f, 0.25f, 1.0f, 1.0f) },
		{ SAMPLE_COLOR, "r8", 300, Color(1.0f, 0.25f, 1.0f, 0.2f) },
		{ SAMPLE_COLOR, "r8", -5, Color(0.0f, 0.25f, 1.0f, 0.2f) },
		{ SAMPLE_COLOR, "r8", 51, Color(51 / 255.0f, 0.25f, 1.0f, 0.2f) },
		{ SAMPLE_COLOR, "a8", 2.9, Color(0.5f, 0.25f, 1.0f, 2 / 255.0f) },
		{ Color(1, 0, 0), "s", 0, Color(1, 1, 1) },
		{ Color(0.5f, 0.5f, 0.5f), "h", 0.3, Color(0.5f, 0.5f, 0.5f) }, // grey: no saturation to rotate
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.base) + "." + c.member + " = " + text_of(c.value));
		Variant base = c.base;
		bool valid = false;
		base.set_named(StringName(c.member), c.value, valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(same(base, c.expected));
	}
}

TEST(VariantMembers, RefusedValuesLeaveTheBaseUnchanged) {
	struct Case {
		Variant base;
		const char *member;
		Variant value;
	};
	const std::vector<Case> cases = {
		{ Vector2(1, 2), "x", true },
		{ Vector2(1, 2), "x", "3" },
		{ Vector2(1, 2), "z", 3 }, // no such member
		{ Vector2i(1, 2), "x", Variant() },
		{ Rect2(1, 2, 3, 4), "position", Vector2i(0, 0) },
		{ Rect2i(1, 2, 3, 4), "end", Vector2(0, 0) },
		{ Transform3D(), "basis", Quaternion() },
		{ SAMPLE_COLOR, "r8", Color() },
		{ SAMPLE_COLOR, "h", Vector2() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.base) + "." + c.member + " = " + text_of(c.value));
		Variant base = c.base;
		bool valid = true;
		base.set_named(StringName(c.member), c.value, valid);
		EXPECT_FALSE(valid);
		EXPECT_TRUE(same(base, c.base));
	}

	// Types without members refuse every name, and read Nil.
	Variant number = 5;
	bool valid = true;
	number.set_named(StringName("x"), 1, valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_TRUE(same(number.get_named(StringName("x"), valid), Variant()));
	EXPECT_FALSE(valid);
}

TEST(VariantMembers, NumbersWidenExactlyOnRead) {
	bool valid = false;
	EXPECT_EQ((double)Variant(Vector2(0.1f, 0)).get_named(StringName("x"), valid), 0.10000000149011612);
	const Variant negative = Variant(Vector4i(-3, 0, 0, 0)).get_named(StringName("x"), valid);
	EXPECT_EQ(negative.get_type(), Variant::INT);
	EXPECT_EQ((int64_t)negative, -3);
}

TEST(VariantMembers, DerivedColourMembersKeepOrClampAlpha) {
	bool valid = false;

	// Hue 1.0 is a full turn: the same colour as hue 0.
	Variant turn = Color(0.2f, 0.8f, 0.4f);
	Variant zero = Color(0.2f, 0.8f, 0.4f);
	turn.set_named(StringName("h"), 1.0, valid);
	EXPECT_TRUE(valid);
	zero.set_named(StringName("h"), 0.0, valid);
	EXPECT_TRUE(same(turn, zero));
	const Color red = zero;
	EXPECT_NEAR(red.r, 0.8f, 1e-6);
	EXPECT_NEAR(red.g, 0.2f, 1e-6);
	EXPECT_NEAR(red.b, 0.2f, 1e-6);

	// Value 0 loses hue and saturation: back to value 1 is white.
	Variant c = Color(0.2f, 0.8f, 0.4f, 0.5f);
	c.set_named(StringName("v"), 0, valid);
	EXPECT_TRUE(same(c, Color(0, 0, 0, 0.5f)));
	EXPECT_EQ((double)c.get_named(StringName("h"), valid), 0.0);
	EXPECT_EQ((double)c.get_named(StringName("s"), valid), 0.0);
	c.set_named(StringName("v"), 1, valid);
	EXPECT_TRUE(same(c, Color(1, 1, 1, 0.5f)));

	// HSV setters keep an out-of-range alpha; Okhsl setters clamp it.
	Variant hsv = Color(0.2f, 0.8f, 0.4f, 1.5f);
	hsv.set_named(StringName("h"), 0.5, valid);
	EXPECT_EQ(((Color)hsv).a, 1.5f);
	Variant okhsl = Color(0.2f, 0.8f, 0.4f, 1.5f);
	okhsl.set_named(StringName("ok_hsl_l"), 1.0, valid);
	EXPECT_TRUE(valid);
	const Color white = okhsl;
	EXPECT_EQ(white.a, 1.0f);
	EXPECT_NEAR(white.r, 1.0f, 1e-4);
	EXPECT_NEAR(white.g, 1.0f, 1e-4);
	EXPECT_NEAR(white.b, 1.0f, 1e-4);

	// Setting one Okhsl component keeps the other two.
	Variant ok = Color(0.2f, 0.6f, 0.4f);
	const Color before = ok;
	ok.set_named(StringName("ok_hsl_s"), 0.3, valid);
	const Color after = ok;
	EXPECT_NEAR(after.get_ok_hsl_s(), 0.3f, 1e-3);
	EXPECT_NEAR(after.get_ok_hsl_h(), before.get_ok_hsl_h(), 1e-3);
	EXPECT_NEAR(after.get_ok_hsl_l(), before.get_ok_hsl_l(), 1e-3);
}

TEST(VariantMembers, ValidatedAndPointerFormsMatchTheGeneralForms) {
	// Pointer forms: floats travel as double, ints as int64_t.
	Vector2 v2(1.5f, 2.0f);
	double d = 0;
	Variant::get_member_ptr_getter(Variant::VECTOR2, StringName("x"))(&v2, &d);
	EXPECT_EQ(d, 1.5);
	const double quarter = 0.25;
	Variant::get_member_ptr_setter(Variant::VECTOR2, StringName("y"))(&v2, &quarter);
	EXPECT_EQ(v2, Vector2(1.5f, 0.25f));

	Vector2i v2i(1, 2);
	const int64_t wide = (1LL << 32) + 7;
	Variant::get_member_ptr_setter(Variant::VECTOR2I, StringName("y"))(&v2i, &wide);
	EXPECT_EQ(v2i, Vector2i(1, 7));
	int64_t i = 0;
	Variant::get_member_ptr_getter(Variant::VECTOR2I, StringName("y"))(&v2i, &i);
	EXPECT_EQ(i, 7);

	// Pooled types: the pointer forms act on the bare value.
	Transform3D t3d(rows_1_to_9(), Vector3(1, 2, 3));
	Basis b;
	Variant::get_member_ptr_getter(Variant::TRANSFORM3D, StringName("basis"))(&t3d, &b);
	EXPECT_EQ(b, rows_1_to_9());

	// A derived member written through its pointer form ends as the general
	// form leaves it.
	Color c = Color(0.2f, 0.8f, 0.4f);
	Variant cv = c;
	const double hue = 0.6;
	bool valid = false;
	Variant::get_member_ptr_setter(Variant::COLOR, StringName("h"))(&c, &hue);
	cv.set_named(StringName("h"), hue, valid);
	EXPECT_TRUE(same(cv, c));

	// Validated forms take Variants already of the member type.
	Variant rect = Rect2i(1, 2, 3, 4);
	const Variant end = Vector2i(10, 10);
	Variant::get_member_validated_setter(Variant::RECT2I, StringName("end"))(&rect, &end);
	EXPECT_TRUE(same(rect, Rect2i(1, 2, 9, 8)));
	Variant vec = Vector3(1, 2, 3);
	const Variant f = 16777217.0;
	Variant::get_member_validated_setter(Variant::VECTOR3, StringName("y"))(&vec, &f);
	EXPECT_TRUE(same(vec, Vector3(1, 16777216.0f, 3)));
	Variant out = 0.0;
	Variant::get_member_validated_getter(Variant::VECTOR3, StringName("y"))(&vec, &out);
	EXPECT_TRUE(same(out, 16777216.0));
}

TEST(VariantMembers, BasisResultsKeepOrTakeTheirPoolBlock) {
	const Variant base = Transform3D(rows_1_to_9(), Vector3());

	// The validated getter writes into the block the result already holds.
	Variant result = Basis();
	const Basis *block = VariantSetGetAccess::payload<Basis>(&result);
	Variant::get_member_validated_getter(Variant::TRANSFORM3D, StringName("basis"))(&base, &result);
	EXPECT_EQ(VariantSetGetAccess::payload<Basis>(&result), block);
	EXPECT_TRUE(same(result, rows_1_to_9()));

	// The general getter gives a Basis of its own.
	bool valid = false;
	const Variant read = base.get_named(StringName("basis"), valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(read, rows_1_to_9()));
}

TEST(VariantMembers, QueriesReportBadTypeNumbers) {
	ErrorCapture cap;
	const Variant::Type bad = Variant::VARIANT_MAX;
	EXPECT_FALSE(Variant::has_member(bad, StringName("x")));
	EXPECT_EQ(Variant::get_member_type(bad, StringName("x")), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_member_count(bad), -1);
	EXPECT_EQ(Variant::get_member_ptr_setter(bad, StringName("x")), nullptr);
	List<StringName> listed;
	Variant::get_member_list(bad, &listed);
	EXPECT_EQ(listed.size(), 0);
	EXPECT_FALSE(Variant::has_indexing(bad));
	EXPECT_EQ(Variant::get_indexed_element_type(bad), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_indexed_element_usage(bad), 6u);
	EXPECT_EQ(Variant::get_member_ptr_indexed_getter(bad), nullptr);
	EXPECT_FALSE(Variant::is_keyed(bad));
	EXPECT_EQ(Variant::get_member_validated_keyed_checker(bad), nullptr);
	const std::vector<std::string> expected = {
		"has_member | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"get_member_type | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"get_member_count | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"get_member_ptr_setter | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"get_member_list | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"has_indexing | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"get_indexed_element_type | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"get_indexed_element_usage | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"get_member_ptr_indexed_getter | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
		"is_keyed | Index p_type = 39 is out of bounds (VARIANT_MAX = 39).",
		"get_member_validated_keyed_checker | Index p_type = 39 is out of bounds (VARIANT_MAX = 39).",
	};
	EXPECT_EQ(report_lines(cap), expected);
}

TEST(VariantMembers, ClearingEmptiesOnlyTheMemberLists) {
	Variant::clear_member_tables();
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		EXPECT_EQ(Variant::get_member_count(Variant::Type(t)), 0) << t;
	}
	EXPECT_TRUE(Variant::has_indexing(Variant::VECTOR2));
	EXPECT_TRUE(Variant::is_keyed(Variant::DICTIONARY));
	bool valid = true;
	Variant v = Vector2(1, 2);
	v.get_named(StringName("x"), valid);
	EXPECT_FALSE(valid);

	// Put the tables back for the tests that run after this one.
	Variant::register_access_tables();
	EXPECT_EQ(Variant::get_member_count(Variant::VECTOR2), 2);
}

// ---- Indexed access ----

TEST(VariantIndexed, ElementTypesAndUsage) {
	struct Case {
		Variant::Type type;
		Variant::Type element;
		uint32_t usage;
	};
	const std::vector<Case> cases = {
		{ Variant::STRING, Variant::STRING, PROPERTY_USAGE_DEFAULT },
		{ Variant::VECTOR2, Variant::FLOAT, PROPERTY_USAGE_DEFAULT },
		{ Variant::VECTOR3I, Variant::INT, PROPERTY_USAGE_DEFAULT },
		{ Variant::QUATERNION, Variant::FLOAT, PROPERTY_USAGE_DEFAULT },
		{ Variant::COLOR, Variant::FLOAT, PROPERTY_USAGE_DEFAULT },
		{ Variant::TRANSFORM2D, Variant::VECTOR2, PROPERTY_USAGE_DEFAULT },
		{ Variant::BASIS, Variant::VECTOR3, PROPERTY_USAGE_DEFAULT },
		{ Variant::PROJECTION, Variant::VECTOR4, PROPERTY_USAGE_DEFAULT },
		{ Variant::ARRAY, Variant::NIL, PROPERTY_USAGE_NIL_IS_VARIANT },
		{ Variant::DICTIONARY, Variant::NIL, PROPERTY_USAGE_DEFAULT },
		{ Variant::PACKED_BYTE_ARRAY, Variant::INT, PROPERTY_USAGE_DEFAULT },
		{ Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT, PROPERTY_USAGE_DEFAULT },
		{ Variant::PACKED_STRING_ARRAY, Variant::STRING, PROPERTY_USAGE_DEFAULT },
		{ Variant::PACKED_COLOR_ARRAY, Variant::COLOR, PROPERTY_USAGE_DEFAULT },
		{ Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4, PROPERTY_USAGE_DEFAULT },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(Variant::has_indexing(c.type)) << c.type;
		EXPECT_EQ(Variant::get_indexed_element_type(c.type), c.element) << c.type;
		EXPECT_EQ(Variant::get_indexed_element_usage(c.type), c.usage) << c.type;
	}

	int indexable = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const Variant::Type type = Variant::Type(t);
		if (Variant::has_indexing(type)) {
			indexable++;
			EXPECT_NE(Variant::get_member_validated_indexed_setter(type), nullptr) << t;
			EXPECT_NE(Variant::get_member_ptr_indexed_getter(type), nullptr) << t;
		} else {
			EXPECT_EQ(Variant::get_indexed_element_type(type), Variant::NIL) << t;
			EXPECT_EQ(Variant::get_indexed_element_usage(type), (uint32_t)PROPERTY_USAGE_DEFAULT) << t;
			EXPECT_EQ(Variant::get_member_validated_indexed_getter(type), nullptr) << t;
		}
	}
	EXPECT_EQ(indexable, 24);
	EXPECT_FALSE(Variant::has_indexing(Variant::RECT2));
	EXPECT_FALSE(Variant::has_indexing(Variant::STRING_NAME));
}

TEST(VariantIndexed, ReadsCountNegativeIndicesFromTheEndOfSequencesOnly) {
	Dictionary dict;
	dict[5] = "five";
	const Variant oob; // marks an index that is out of bounds
	struct Case {
		Variant base;
		int64_t index;
		Variant expected;
		bool out_of_bounds;
	};
	const std::vector<Case> cases = {
		{ "abc", 0, "a", false },
		{ "abc", -1, "c", false },
		{ "abc", -3, "a", false },
		{ "abc", 3, oob, true },
		{ "abc", -4, oob, true },
		{ "", 0, oob, true },
		{ Vector2(1, 2), 1, 2.0, false },
		{ Vector2(1, 2), 2, oob, true },
		{ Vector2(1, 2), -1, oob, true },
		{ Vector2i(3, 4), 0, 3, false },
		{ Vector3(1, 2, 3), 2, 3.0, false },
		{ Vector3(1, 2, 3), 3, oob, true },
		{ Vector3(1, 2, 3), -1, oob, true },
		{ Vector3i(4, 5, 6), 1, 5, false },
		{ Vector4(1, 2, 3, 4), 3, 4.0, false },
		{ Vector4i(5, 6, 7, 8), -4, oob, true },
		{ Quaternion(1, 2, 3, 4), 3, 4.0, false },
		{ SAMPLE_COLOR, 1, 0.25, false },
		{ SAMPLE_COLOR, 4, oob, true },
		{ Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)), 2, Vector2(5, 6), false },
		{ Transform2D(), 3, oob, true },
		{ rows_1_to_9(), 0, Vector3(1, 4, 7), false },
		{ rows_1_to_9(), -1, oob, true },
		{ projection_1_to_16(), 3, Vector4(13, 14, 15, 16), false },
		{ Array({ 10, "x", 2.5 }), 1, "x", false },
		{ Array({ 10, "x", 2.5 }), -1, 2.5, false },
		{ Array({ 10, "x", 2.5 }), -3, 10, false },
		{ Array({ 10, "x", 2.5 }), 3, oob, true },
		{ Array({ 10, "x", 2.5 }), -4, oob, true },
		{ dict, 5, "five", false },
		{ dict, 6, oob, true },
		{ PackedByteArray({ 1, 255 }), 1, 255, false },
		{ PackedByteArray({ 1, 255 }), -2, 1, false },
		{ PackedInt32Array({ -7 }), 0, -7, false },
		{ PackedInt32Array(), 0, oob, true },
		{ PackedInt32Array(), -1, oob, true },
		{ PackedInt64Array({ 1LL << 40 }), 0, (int64_t)(1LL << 40), false },
		{ PackedFloat32Array({ 0.1f }), 0, (double)0.1f, false },
		{ PackedFloat64Array({ 0.1 }), -1, 0.1, false },
		{ PackedStringArray({ "a", "b" }), -1, "b", false },
		{ PackedVector2Array({ Vector2(1, 2) }), 0, Vector2(1, 2), false },
		{ PackedVector3Array({ Vector3(1, 2, 3) }), 0, Vector3(1, 2, 3), false },
		{ PackedColorArray({ SAMPLE_COLOR }), 0, SAMPLE_COLOR, false },
		{ PackedVector4Array({ Vector4(1, 2, 3, 4) }), 1, oob, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.base) + "[" + std::to_string(c.index) + "]");
		// Start both flags at the opposite of the expected answer.
		bool valid = c.out_of_bounds;
		bool out_of_bounds = !c.out_of_bounds;
		const Variant got = c.base.get_indexed(c.index, valid, out_of_bounds);
		EXPECT_EQ(out_of_bounds, c.out_of_bounds);
		EXPECT_EQ(valid, !c.out_of_bounds);
		EXPECT_TRUE(same(got, c.expected));
	}

	// Types without indexing answer neither valid nor out of bounds.
	for (const Variant &base : { Variant(), Variant(5), Variant(Rect2()), Variant(StringName("abc")), Variant(Callable()), Variant(Plane()) }) {
		bool valid = true;
		bool out_of_bounds = true;
		EXPECT_TRUE(same(base.get_indexed(0, valid, out_of_bounds), Variant()));
		EXPECT_FALSE(valid);
		EXPECT_FALSE(out_of_bounds);
		Variant target = base;
		valid = out_of_bounds = true;
		target.set_indexed(0, 1, valid, out_of_bounds);
		EXPECT_FALSE(valid);
		EXPECT_FALSE(out_of_bounds);
	}
}

TEST(VariantIndexed, WritesConvertOrRefuse) {
	Dictionary dict;
	dict[5] = "five";
	Dictionary dict_after;
	dict_after[5] = "five";
	dict_after[6] = "six";
	struct Case {
		Variant base;
		int64_t index;
		Variant value;
		bool valid;
		bool out_of_bounds;
		Variant expected;
	};
	const std::vector<Case> cases = {
		// Components: int or float, tested after the index.
		{ Vector2i(3, 4), 0, 2.9, true, false, Vector2i(2, 4) },
		{ Vector2i(3, 4), 0, -2.9, true, false, Vector2i(-2, 4) },
		{ Vector2i(3, 4), 1, 1e20, true, false, Vector2i(3, INT32_MAX) },
		{ Vector2i(3, 4), 0, "x", false, false, Vector2i(3, 4) },
		{ Vector2i(3, 4), 2, "x", false, true, Vector2i(3, 4) },
		{ Vector3(1, 2, 3), -1, 0, false, true, Vector3(1, 2, 3) },
		{ Vector4(1, 2, 3, 4), 3, 16777217, true, false, Vector4(1, 2, 3, 16777216.0f) },
		{ Quaternion(), 0, 0.5, true, false, Quaternion(0.5f, 0, 0, 1) },
		{ Color(), 3, 0, true, false, Color(0, 0, 0, 0) },
		// Columns: the exact vector type, tested before the index.
		{ Transform2D(), 0, 1.0, false, false, Transform2D() },
		{ Transform2D(), 5, 1.0, false, false, Transform2D() },
		{ Transform2D(), 2, Vector2(7, 8), true, false, Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(7, 8)) },
		{ rows_1_to_9(), 1, Vector3(), true, false, Basis(1, 0, 3, 4, 0, 6, 7, 0, 9) },
		{ rows_1_to_9(), 1, Vector3i(), false, false, rows_1_to_9() },
		{ projection_1_to_16(), 4, Vector4(), false, true, projection_1_to_16() },
		// Strings: a String value, tested before the index.
		{ "abc", 1, "XYZ", true, false, "aXc" },
		{ "abc", 1, "", true, false, "ac" },
		{ "abc", -1, "Z", true, false, "abZ" },
		{ "abc", 3, "x", false, true, "abc" },
		{ "abc", 9, 5, false, false, "abc" },
		{ "abc", 0, StringName("x"), false, false, "abc" },
		// Arrays take anything.
		{ Array({ 1, 2 }), -1, "z", true, false, Array({ 1, "z" }) },
		{ Array({ 1, 2 }), 2, "z", false, true, Array({ 1, 2 }) },
		// Dictionaries take the index as an int key.
		{ dict, 6, "six", true, false, dict_after },
		// Packed arrays narrow numbers like the math types.
		{ PackedByteArray({ 0 }), 0, 300, true, false, PackedByteArray({ 44 }) },
		{ PackedByteArray({ 0 }), 0, -1, true, false, PackedByteArray({ 255 }) },
		{ PackedByteArray({ 0 }), 0, 300.9, true, false, PackedByteArray({ 44 }) },
		{ PackedInt32Array({ 0 }), 0, (int64_t)((1LL << 32) + 5), true, false, PackedInt32Array({ 5 }) },
		{ PackedInt32Array({ 0 }), -1, -1e20, true, false, PackedInt32Array({ INT32_MIN }) },
		{ PackedInt64Array({ 0 }), 0, 1e300, true, false, PackedInt64Array({ INT64_MAX }) },
		{ PackedFloat32Array({ 0 }), 0, 16777217, true, false, PackedFloat32Array({ 16777216.0f }) },
		{ PackedFloat64Array({ 0 }), 0, 16777217, true, false, PackedFloat64Array({ 16777217.0 }) },
		{ PackedInt32Array({ 0 }), 1, "x", false, true, PackedInt32Array({ 0 }) },
		{ PackedInt32Array({ 0 }), 0, true, false, false, PackedInt32Array({ 0 }) },
		{ PackedStringArray({ "a" }), 9, 5, false, false, PackedStringArray({ "a" }) },
		{ PackedStringArray({ "a" }), 9, "x", false, true, PackedStringArray({ "a" }) },
		{ PackedStringArray({ "a" }), 0, "x", true, false, PackedStringArray({ "x" }) },
		{ PackedColorArray({ Color() }), 0, Vector4(), false, false, PackedColorArray({ Color() }) },
		{ PackedVector2Array({ Vector2() }), 0, Vector2(1, 1), true, false, PackedVector2Array({ Vector2(1, 1) }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.base) + "[" + std::to_string(c.index) + "] = " + text_of(c.value));
		Variant base = c.base.duplicate();
		bool valid = !c.valid;
		bool out_of_bounds = !c.out_of_bounds;
		base.set_indexed(c.index, c.value, valid, out_of_bounds);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(out_of_bounds, c.out_of_bounds);
		EXPECT_TRUE(same(base, c.expected));
	}
}

TEST(VariantIndexed, WritesDoNotReachValuesSharedOutsideTheVariant) {
	String text = "abc";
	Variant text_v = text;
	PackedInt32Array numbers = { 1, 2 };
	Variant numbers_v = numbers;
	bool valid = false;
	bool out_of_bounds = false;
	text_v.set_indexed(0, "X", valid, out_of_bounds);
	numbers_v.set_indexed(0, 9, valid, out_of_bounds);
	EXPECT_TRUE(text == "abc");
	EXPECT_EQ(numbers[0], 1);
	EXPECT_TRUE(same(text_v, "Xbc"));
	EXPECT_TRUE(same(numbers_v, PackedInt32Array({ 9, 2 })));
}

TEST(VariantIndexed, ReadOnlyContainersRefuseWritesAsOutOfBounds) {
	ErrorCapture cap;
	Array array = { 1, 2 };
	array.make_read_only();
	Variant array_v = array;
	bool valid = true;
	bool out_of_bounds = false;
	array_v.set_indexed(0, 5, valid, out_of_bounds);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(out_of_bounds);
	out_of_bounds = false;
	const Variant five = 5;
	Variant::get_member_validated_indexed_setter(Variant::ARRAY)(&array_v, 0, &five, &out_of_bounds);
	EXPECT_TRUE(out_of_bounds);
	EXPECT_TRUE(same(array_v, Array({ 1, 2 })));

	Dictionary dict;
	dict[1] = "one";
	dict.make_read_only();
	Variant dict_v = dict;
	valid = true;
	out_of_bounds = false;
	dict_v.set_indexed(1, "uno", valid, out_of_bounds);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(out_of_bounds);
	EXPECT_TRUE(same(dict_v.get_indexed(1, valid, out_of_bounds), "one"));
}

TEST(VariantIndexed, TypedArraysAnswerValidWhileRefusingTheValue) {
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	Variant typed_v = typed;
	bool valid = false;
	bool out_of_bounds = true;
	{
		ErrorCapture cap;
		typed_v.set_indexed(0, "text", valid, out_of_bounds);
		EXPECT_FALSE(cap.reports().empty()); // the array's own refusal
	}
	EXPECT_TRUE(valid);
	EXPECT_FALSE(out_of_bounds);
	EXPECT_TRUE(same(typed[0], 1));

	// A float that converts is stored converted.
	typed_v.set_indexed(0, 7.0, valid, out_of_bounds);
	EXPECT_TRUE(same(typed[0], 7));
}

TEST(VariantIndexed, ValidatedAndPointerForms) {
	// Validated setters take the element type as given and still test the index.
	Variant v = Vector2i(1, 2);
	const Variant wide = (int64_t)((1LL << 32) + 5);
	bool out_of_bounds = true;
	Variant::get_member_validated_indexed_setter(Variant::VECTOR2I)(&v, 1, &wide, &out_of_bounds);
	EXPECT_FALSE(out_of_bounds);
	EXPECT_TRUE(same(v, Vector2i(1, 5)));
	Variant::get_member_validated_indexed_setter(Variant::VECTOR2I)(&v, 2, &wide, &out_of_bounds);
	EXPECT_TRUE(out_of_bounds);
	Variant got;
	Variant::get_member_validated_indexed_getter(Variant::VECTOR2I)(&v, 1, &got, &out_of_bounds);
	EXPECT_TRUE(same(got, 5));

	// Pointer forms: elements travel as double or int64_t.
	Vector2 v2(1, 2);
	const double half = 0.5;
	Variant::get_member_ptr_indexed_setter(Variant::VECTOR2)(&v2, 1, &half);
	EXPECT_EQ(v2, Vector2(1, 0.5f));
	PackedByteArray bytes = { 0, 0 };
	const int64_t big = 300;
	Variant::get_member_ptr_indexed_setter(Variant::PACKED_BYTE_ARRAY)(&bytes, -1, &big);
	EXPECT_EQ(bytes[1], 44);
	int64_t read = 0;
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_BYTE_ARRAY)(&bytes, -1, &read);
	EXPECT_EQ(read, 44);
	String s = "abc";
	String ch;
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&s, -1, &ch);
	EXPECT_TRUE(ch == "c");
	const String empty;
	Variant::get_member_ptr_indexed_setter(Variant::STRING)(&s, 0, &empty);
	EXPECT_TRUE(s == "bc");
	Array array = { 1, 2 };
	Variant element;
	Variant::get_member_ptr_indexed_getter(Variant::ARRAY)(&array, 0, &element);
	EXPECT_TRUE(same(element, 1));
}

TEST(VariantIndexed, PointerFormsReportBadIndices) {
	ErrorCapture cap;
	Vector3 v3(1, 2, 3);
	double d = -1;
	const double one = 1;
	Variant::get_member_ptr_indexed_getter(Variant::VECTOR3)(&v3, 3, &d);
	Variant::get_member_ptr_indexed_setter(Variant::VECTOR3)(&v3, -1, &one);
	EXPECT_EQ(d, -1);
	EXPECT_EQ(v3, Vector3(1, 2, 3));

	PackedInt32Array ints = { 1, 2 };
	int64_t i = 0;
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_INT32_ARRAY)(&ints, 2, &i);
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_INT32_ARRAY)(&ints, -1, &i);
	EXPECT_EQ(i, 2);

	String s = "ab";
	String ch = "keep";
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&s, 2, &ch);
	EXPECT_TRUE(ch == "keep");

	Transform2D t;
	Vector2 column(9, 9);
	Variant::get_member_ptr_indexed_setter(Variant::TRANSFORM2D)(&t, 3, &column);
	EXPECT_EQ(t, Transform2D());

	Dictionary dict;
	Variant result = "untouched";
	Variant::get_member_ptr_indexed_getter(Variant::DICTIONARY)(&dict, 7, &result);
	EXPECT_TRUE(same(result, "untouched"));

	const std::vector<std::string> expected = {
		"ptr_get | Index index = 3 is out of bounds (3 = 3).",
		"ptr_set | Index index = -1 is out of bounds (3 = 3).",
		"ptr_get | Index index = 2 is out of bounds (v.size() = 2).",
		"ptr_get | Index index = 2 is out of bounds (v.length() = 2).",
		"ptr_set | Index index = 3 is out of bounds (3 = 3).",
		"ptr_get | Parameter \"ptr\" is null.",
	};
	EXPECT_EQ(report_lines(cap), expected);
}

// ---- Keyed access ----

TEST(VariantKeyed, DictionaryEntries) {
	EXPECT_TRUE(Variant::is_keyed(Variant::DICTIONARY));
	EXPECT_TRUE(Variant::is_keyed(Variant::OBJECT));
	EXPECT_FALSE(Variant::is_keyed(Variant::ARRAY));
	EXPECT_EQ(Variant::get_member_ptr_keyed_getter(Variant::ARRAY), nullptr);

	Variant v = Dictionary();
	bool valid = true;
	EXPECT_TRUE(same(v.get_keyed("missing", valid), Variant()));
	EXPECT_FALSE(valid);
	valid = false;
	EXPECT_FALSE(v.has_key("missing", valid));
	EXPECT_TRUE(valid);

	v.set_keyed(Vector2(1, 2), "vec", valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(v.get_keyed(Vector2(1, 2), valid), "vec"));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(v.has_key(Vector2(1, 2), valid));

	// Member names are StringName keys, found again by name.
	v.set_named(StringName("speed"), 3, valid);
	EXPECT_TRUE(valid);
	const Dictionary d = v;
	EXPECT_EQ(d.get_key_at_index(1).get_type(), Variant::STRING_NAME);
	EXPECT_TRUE(same(v.get_named(StringName("speed"), valid), 3));
	EXPECT_TRUE(valid);
	v.get_named(StringName("slow"), valid);
	EXPECT_FALSE(valid);

	// Pointer forms.
	Dictionary raw;
	const Variant key = 1;
	const Variant value = "one";
	Variant::get_member_ptr_keyed_setter(Variant::DICTIONARY)(&raw, &key, &value);
	Variant out;
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&raw, &key, &out);
	EXPECT_TRUE(same(out, "one"));
	EXPECT_TRUE(Variant::get_member_ptr_keyed_checker(Variant::DICTIONARY)(&raw, &key));
	ErrorCapture cap;
	const Variant missing = 2;
	Variant kept = "kept";
	Variant::get_member_ptr_keyed_getter(Variant::DICTIONARY)(&raw, &missing, &kept);
	EXPECT_TRUE(same(kept, "kept"));
	EXPECT_EQ(report_lines(cap), std::vector<std::string>({ "ptr_get | Parameter \"ptr\" is null." }));
}

TEST(VariantKeyed, DictionaryRefusalsLeaveItUnchanged) {
	ErrorCapture cap;
	Dictionary read_only;
	read_only["a"] = 1;
	read_only.make_read_only();
	Variant ro = read_only;
	bool valid = true;
	ro.set_keyed("a", 2, valid);
	EXPECT_FALSE(valid);
	valid = true;
	ro.set_keyed("b", 2, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(read_only.size(), 1);
	EXPECT_TRUE(same(read_only["a"], 1));

	Dictionary typed;
	typed.set_typed(Variant::INT, StringName(), Variant(), Variant::STRING, StringName(), Variant());
	Variant tv = typed;
	valid = true;
	tv.set_keyed("not an int", "x", valid);
	EXPECT_FALSE(valid);
	valid = true;
	tv.set_keyed(1, Vector2(), valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(typed.is_empty());
	tv.set_keyed(1, "one", valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(typed.size(), 1);
}

TEST(VariantKeyed, ObjectsByPropertyName) {
	Object *obj = memnew(Object);
	obj->set_meta(StringName("hp"), 5);
	Variant v = obj;
	bool valid = false;

	EXPECT_TRUE(same(v.get_keyed("metadata/hp", valid), 5));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(v.get_keyed(StringName("metadata/hp"), valid), 5));
	EXPECT_TRUE(valid);
	EXPECT_TRUE(v.has_key("metadata/hp", valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(v.has_key("metadata/mp", valid));
	EXPECT_TRUE(valid);

	v.set_keyed("metadata/hp", 7, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(obj->get_meta(StringName("hp")), 7));

	// Only names key an object.
	valid = true;
	v.set_keyed(1, 7, valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_TRUE(same(v.get_keyed(1, valid), Variant()));
	EXPECT_FALSE(valid);
	EXPECT_FALSE(v.has_key(1, valid));
	EXPECT_TRUE(valid);

	// Named access reaches the same properties.
	v.set_named(StringName("metadata/hp"), 9, valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(v.get_named(StringName("metadata/hp"), valid), 9));
	valid = true;
	v.get_named(StringName("unknown"), valid);
	EXPECT_FALSE(valid);

	// Pointer forms take the address of the object pointer.
	const Variant key = "metadata/hp";
	const Variant value = 11;
	Variant::get_member_ptr_keyed_setter(Variant::OBJECT)(&obj, &key, &value);
	Variant out;
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&obj, &key, &out);
	EXPECT_TRUE(same(out, 11));
	EXPECT_TRUE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(&obj, &key));

	memdelete(obj);

	// A freed object counts as absent.
	valid = true;
	EXPECT_FALSE(v.has_key("metadata/hp", valid));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_TRUE(same(v.get_keyed("metadata/hp", valid), Variant()));
	EXPECT_FALSE(valid);
	valid = true;
	v.set_keyed("metadata/hp", 1, valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_TRUE(same(v.get_named(StringName("metadata/hp"), valid), "Instance base is null."));
	EXPECT_FALSE(valid);
	valid = true;
	v.set_named(StringName("metadata/hp"), 1, valid);
	EXPECT_FALSE(valid);
}

TEST(VariantKeyed, ObjectPointerFormsReportNullObjects) {
	ErrorCapture cap;
	Object *none = nullptr;
	const Variant key = "name";
	const Variant value = 1;
	Variant out = "kept";
	Variant::get_member_ptr_keyed_setter(Variant::OBJECT)(&none, &key, &value);
	Variant::get_member_ptr_keyed_getter(Variant::OBJECT)(&none, &key, &out);
	EXPECT_FALSE(Variant::get_member_ptr_keyed_checker(Variant::OBJECT)(nullptr, &key));
	EXPECT_TRUE(same(out, "kept"));
	const std::vector<std::string> expected = {
		"ptr_set | Parameter \"obj\" is null.",
		"ptr_get | Parameter \"obj\" is null.",
		"ptr_has | Parameter \"obj\" is null.",
	};
	EXPECT_EQ(report_lines(cap), expected);
}

// ---- The generic entries ----

TEST(VariantAccess, GetPicksKeyedIndexedOrNamedAccess) {
	Dictionary dict;
	dict[1] = "int key";
	dict["x"] = "string key";
	const Array array = { 10, 20, 30 };
	const Variant none;
	struct Case {
		Variant base;
		Variant key;
		Variant expected;
		bool valid;
		Variant::AccessError error;
	};
	const std::vector<Case> cases = {
		{ array, 1, 20, true, Variant::ACCESS_OK },
		{ array, 1.9, 20, true, Variant::ACCESS_OK },
		{ array, -0.5, 10, true, Variant::ACCESS_OK },
		{ array, -1, 30, true, Variant::ACCESS_OK },
		{ array, 3, none, false, Variant::ACCESS_INDEX_OUT_OF_BOUNDS },
		{ array, NAN, none, false, Variant::ACCESS_INDEX_OUT_OF_BOUNDS },
		{ array, INFINITY, none, false, Variant::ACCESS_INDEX_OUT_OF_BOUNDS },
		{ array, -1e300, none, false, Variant::ACCESS_INDEX_OUT_OF_BOUNDS },
		{ array, true, none, false, Variant::ACCESS_OK },
		{ array, "no_such_name", none, false, Variant::ACCESS_NAMED_FAILED },
		{ Callable(), 0, none, false, Variant::ACCESS_OK },
		{ Vector2(1, 2), "x", 1.0, true, Variant::ACCESS_OK },
		{ Vector2(1, 2), StringName("y"), 2.0, true, Variant::ACCESS_OK },
		{ Vector2(1, 2), "nope", none, false, Variant::ACCESS_NAMED_FAILED },
		{ Vector2(1, 2), 1, 2.0, true, Variant::ACCESS_OK },
		{ Vector2(1, 2), Vector2(), none, false, Variant::ACCESS_OK },
		{ dict, 1, "int key", true, Variant::ACCESS_OK },
		{ dict, 1.0, none, false, Variant::ACCESS_KEYED_FAILED }, // a float key is another key
		{ dict, "x", "string key", true, Variant::ACCESS_OK },
		{ dict, 2, none, false, Variant::ACCESS_KEYED_FAILED },
		{ Variant((Object *)nullptr), "x", none, false, Variant::ACCESS_KEYED_FAILED },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.base) + " get " + text_of(c.key));
		bool valid = !c.valid;
		Variant::AccessError error = Variant::AccessError(-1);
		const Variant got = c.base.get(c.key, &valid, &error);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(error, c.error);
		EXPECT_TRUE(same(got, c.expected));
		// The outputs are optional.
		EXPECT_TRUE(same(c.base.get(c.key), c.expected));
	}
}

TEST(VariantAccess, SetPicksKeyedIndexedOrNamedAccess) {
	struct Case {
		Variant base;
		Variant key;
		Variant value;
		bool valid;
		Variant::AccessError error;
		Variant expected;
	};
	Dictionary with_one;
	with_one[1] = "one";
	const std::vector<Case> cases = {
		{ Array({ 1, 2 }), 1.7, "b", true, Variant::ACCESS_OK, Array({ 1, "b" }) },
		{ Array({ 1, 2 }), 2, "b", false, Variant::ACCESS_INDEX_OUT_OF_BOUNDS, Array({ 1, 2 }) },
		{ Vector2(1, 2), "x", 5, true, Variant::ACCESS_OK, Vector2(5, 2) },
		{ Vector2(1, 2), StringName("y"), 5, true, Variant::ACCESS_OK, Vector2(1, 5) },
		{ Vector2(1, 2), "x", "five", false, Variant::ACCESS_NAMED_FAILED, Vector2(1, 2) },
		{ Vector2(1, 2), 0, "five", false, Variant::ACCESS_OK, Vector2(1, 2) },
		{ Vector2(1, 2), Color(), 5, false, Variant::ACCESS_OK, Vector2(1, 2) },
		{ 5, 0, 1, false, Variant::ACCESS_OK, 5 },
		// A Dictionary is keyed whatever the key: the int key 1 is an entry.
		{ Dictionary(), 1, "one", true, Variant::ACCESS_OK, with_one },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(c.base) + " set " + text_of(c.key) + " = " + text_of(c.value));
		Variant base = c.base.duplicate();
		bool valid = !c.valid;
		Variant::AccessError error = Variant::AccessError(-1);
		base.set(c.key, c.value, &valid, &error);
		EXPECT_EQ(valid, c.valid);
		EXPECT_EQ(error, c.error);
		EXPECT_TRUE(same(base, c.expected));
	}
}

TEST(VariantAccess, KeyedFailureIsReportedOnlyWithAValidityFlag) {
	Object *obj = memnew(Object);
	Variant v = obj;
	Variant::AccessError error = Variant::AccessError(-1);
	bool valid = true;
	v.set(1, 2, &valid, &error);
	EXPECT_FALSE(valid);
	EXPECT_EQ(error, Variant::ACCESS_KEYED_FAILED);

	error = Variant::AccessError(-1);
	v.set(1, 2, nullptr, &error);
	EXPECT_EQ(error, Variant::ACCESS_OK);
	error = Variant::AccessError(-1);
	v.get("missing", nullptr, &error);
	EXPECT_EQ(error, Variant::ACCESS_OK);

	v.set("metadata/level", 3, &valid, &error);
	EXPECT_TRUE(valid);
	EXPECT_EQ(error, Variant::ACCESS_OK);
	EXPECT_TRUE(same(v.get("metadata/level", &valid, &error), 3));
	memdelete(obj);
}
