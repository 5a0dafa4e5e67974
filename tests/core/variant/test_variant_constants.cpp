#include "core/extension/extension_api_dump.h"
#include "core/variant/variant.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::vector<std::string> names(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const StringName &name : p_list) {
		out.push_back(text(String(name)));
	}
	return out;
}

std::vector<std::string> constants_of(Variant::Type p_type) {
	List<StringName> list;
	Variant::get_constants_for_type(p_type, &list);
	return names(list);
}

// "<function> | <error text>" of every report, in order.
std::vector<std::string> report_lines(const ErrorCapture &p_cap) {
	std::vector<std::string> out;
	for (const ErrorCapture::Report &r : p_cap.reports()) {
		out.push_back(r.function + " | " + r.error);
	}
	return out;
}

::testing::AssertionResult same(const Variant &p_got, const Variant &p_expected) {
	if (p_got.get_type() == p_expected.get_type() && p_got == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << text(Variant::get_type_name(p_got.get_type())) << "(" << text(p_got.stringify()) << "), expected "
										 << text(Variant::get_type_name(p_expected.get_type())) << "(" << text(p_expected.stringify()) << ")";
}

Color rgba8(uint32_t p_rgba) {
	return Color(((p_rgba >> 24) & 0xff) / 255.0f, ((p_rgba >> 16) & 0xff) / 255.0f, ((p_rgba >> 8) & 0xff) / 255.0f, (p_rgba & 0xff) / 255.0f);
}

} // namespace

TEST(VariantConstants, ValuesOfTheValueTypes) {
	const int32_t int_min = std::numeric_limits<int32_t>::min();
	const int32_t int_max = std::numeric_limits<int32_t>::max();
	struct Case {
		Variant::Type type;
		const char *name;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "ZERO", Vector2(0, 0) },
		{ Variant::VECTOR2, "UP", Vector2(0, -1) },
		{ Variant::VECTOR2, "DOWN", Vector2(0, 1) },
		{ Variant::VECTOR2I, "MAX", Vector2i(int_max, int_max) },
		{ Variant::VECTOR2I, "MIN", Vector2i(int_min, int_min) },
		{ Variant::VECTOR2I, "UP", Vector2i(0, -1) },
		{ Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1) },
		{ Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0) },
		{ Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1) },
		{ Variant::VECTOR3, "MODEL_TOP", Vector3(0, 1, 0) },
		{ Variant::VECTOR3I, "MAX", Vector3i(int_max, int_max, int_max) },
		{ Variant::VECTOR3I, "BACK", Vector3i(0, 0, 1) },
		{ Variant::VECTOR4, "ONE", Vector4(1, 1, 1, 1) },
		{ Variant::VECTOR4I, "MIN", Vector4i(int_min, int_min, int_min, int_min) },
		{ Variant::TRANSFORM2D, "FLIP_Y", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2()) },
		{ Variant::TRANSFORM3D, "FLIP_Z", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, -1), Vector3()) },
		{ Variant::BASIS, "IDENTITY", Basis(1, 0, 0, 0, 1, 0, 0, 0, 1) },
		{ Variant::BASIS, "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1) },
		{ Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0) },
		{ Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1) },
		{ Variant::PROJECTION, "IDENTITY", Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)) },
		{ Variant::PROJECTION, "ZERO", Projection(Vector4(), Vector4(), Vector4(), Vector4()) },
		// The web shades are separate names from the plain ones.
		{ Variant::COLOR, "ALICE_BLUE", rgba8(0xf0f8ffff) },
		{ Variant::COLOR, "GRAY", rgba8(0xbebebeff) },
		{ Variant::COLOR, "WEB_GRAY", rgba8(0x808080ff) },
		{ Variant::COLOR, "PURPLE", rgba8(0xa020f0ff) },
		{ Variant::COLOR, "TRANSPARENT", Color(1, 1, 1, 0) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(Variant::get_type_name(c.type)) + "." + c.name);
		bool valid = false;
		EXPECT_TRUE(Variant::has_constant(c.type, c.name));
		EXPECT_TRUE(same(Variant::get_constant_value(c.type, c.name, &valid), c.expected));
		EXPECT_TRUE(valid);
	}

	// Infinity compares equal to itself, so check the components directly.
	const Vector3 inf3 = Variant::get_constant_value(Variant::VECTOR3, "INF");
	EXPECT_TRUE(std::isinf(inf3.x) && inf3.x > 0 && std::isinf(inf3.y) && std::isinf(inf3.z));
	const Vector2 inf2 = Variant::get_constant_value(Variant::VECTOR2, "INF");
	EXPECT_TRUE(std::isinf(inf2.x) && inf2.y > 0);
}

TEST(VariantConstants, ListsFollowRegistrationOrder) {
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::VECTOR3), 15);
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::COLOR), 146);
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::QUATERNION), 1);
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::PROJECTION), 2);
	for (Variant::Type type : { Variant::INT, Variant::STRING, Variant::ARRAY, Variant::NIL }) {
		EXPECT_EQ(Variant::get_constants_count_for_type(type), 0);
		EXPECT_TRUE(constants_of(type).empty());
	}

	const std::vector<std::string> vector3 = constants_of(Variant::VECTOR3);
	ASSERT_EQ(vector3.size(), 15u);
	EXPECT_EQ(std::vector<std::string>(vector3.begin(), vector3.begin() + 3), (std::vector<std::string>{ "ZERO", "ONE", "INF" }));
	EXPECT_EQ(vector3.back(), "MODEL_REAR");
	EXPECT_EQ(constants_of(Variant::PROJECTION), (std::vector<std::string>{ "IDENTITY", "ZERO" }));
	EXPECT_EQ(constants_of(Variant::VECTOR2I), (std::vector<std::string>{ "ZERO", "ONE", "MIN", "MAX", "LEFT", "RIGHT", "UP", "DOWN" }));

	const std::vector<std::string> colors = constants_of(Variant::COLOR);
	ASSERT_EQ(colors.size(), 146u);
	EXPECT_EQ(colors.front(), "ALICE_BLUE");
	EXPECT_EQ(colors.back(), "YELLOW_GREEN");
	// TRANSPARENT is the one color that is not opaque.
	for (const std::string &name : colors) {
		const Color c = Variant::get_constant_value(Variant::COLOR, StringName(name.c_str()));
		EXPECT_EQ(c.a, name == "TRANSPARENT" ? 0.0f : 1.0f) << name;
	}

	// Appended after what the list already holds.
	List<StringName> list;
	list.push_back("first");
	Variant::get_constants_for_type(Variant::QUATERNION, &list);
	EXPECT_EQ(names(list), (std::vector<std::string>{ "first", "IDENTITY" }));
}

TEST(VariantConstants, EnumerationsAreSeparateFromConstants) {
	struct Case {
		Variant::Type type;
		const char *enum_name;
		std::vector<std::string> members;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "Axis", { "AXIS_X", "AXIS_Y" } },
		{ Variant::VECTOR2I, "Axis", { "AXIS_X", "AXIS_Y" } },
		{ Variant::VECTOR3, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z" } },
		{ Variant::VECTOR3I, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z" } },
		{ Variant::VECTOR4, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" } },
		{ Variant::VECTOR4I, "Axis", { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" } },
		{ Variant::PROJECTION, "Planes", { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(Variant::get_type_name(c.type)));
		List<StringName> enums;
		Variant::get_enums_for_type(c.type, &enums);
		EXPECT_EQ(names(enums), std::vector<std::string>{ c.enum_name });
		EXPECT_TRUE(Variant::has_enum(c.type, c.enum_name));

		List<StringName> members;
		Variant::get_enumerations_for_enum(c.type, c.enum_name, &members);
		EXPECT_EQ(names(members), c.members);
		for (size_t i = 0; i < c.members.size(); i++) {
			const StringName member(c.members[i].c_str());
			bool valid = false;
			EXPECT_EQ(Variant::get_enum_value(c.type, c.enum_name, member, &valid), (int)i);
			EXPECT_TRUE(valid);
			EXPECT_EQ(Variant::get_enum_for_enumeration(c.type, member), StringName(c.enum_name));
			// A member is no constant.
			EXPECT_FALSE(Variant::has_constant(c.type, member));
		}
	}

	for (Variant::Type type : { Variant::BASIS, Variant::COLOR, Variant::INT }) {
		List<StringName> enums;
		Variant::get_enums_for_type(type, &enums);
		EXPECT_TRUE(enums.is_empty());
	}
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR3, "Planes"));
	List<StringName> none;
	Variant::get_enumerations_for_enum(Variant::PROJECTION, "Axis", &none);
	EXPECT_TRUE(none.is_empty());
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, "AXIS_W"), StringName());
}

TEST(VariantConstants, MissingNamesAnswerWithoutReport) {
	ErrorCapture cap;
	bool valid = true;
	EXPECT_TRUE(same(Variant::get_constant_value(Variant::VECTOR3, "NOPE", &valid), Variant(-1)));
	EXPECT_FALSE(valid);
	// An enumeration member is not found as a constant either.
	valid = true;
	EXPECT_TRUE(same(Variant::get_constant_value(Variant::VECTOR3, "AXIS_X", &valid), Variant(-1)));
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_W", &valid), -1);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Nope", "AXIS_X", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(Variant::has_constant(Variant::STRING, "ZERO"));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VariantConstants, TypeOutOfRangeIsReported) {
	ErrorCapture cap;
	List<StringName> list;
	bool valid = true;
	EXPECT_TRUE(same(Variant::get_constant_value(Variant::VARIANT_MAX, "ZERO", &valid), Variant(0)));
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_constants_count_for_type(Variant::VARIANT_MAX), -1);
	EXPECT_FALSE(Variant::has_constant(Variant::Type(40), "ZERO"));
	Variant::get_constants_for_type(Variant::VARIANT_MAX, &list);
	Variant::get_enums_for_type(Variant::VARIANT_MAX, &list);
	Variant::get_enumerations_for_enum(Variant::VARIANT_MAX, "Axis", &list);
	EXPECT_TRUE(list.is_empty());
	valid = true;
	EXPECT_EQ(Variant::get_enum_value(Variant::VARIANT_MAX, "Axis", "AXIS_X", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_FALSE(Variant::has_enum(Variant::VARIANT_MAX, "Axis"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::Type(45), "AXIS_X"), StringName());

	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 "get_constant_value | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "get_constants_count_for_type | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "has_constant | Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "get_constants_for_type | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "get_enums_for_type | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "get_enumerations_for_enum | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "get_enum_value | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "has_enum | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "get_enum_for_enumeration | Index p_type = 45 is out of bounds (Variant::VARIANT_MAX = 39).",
								 }));
}

TEST(VariantConstants, DuplicateEnumerationMembersAreRefused) {
	ErrorCapture cap;
	// A member already held by another enumeration of the type.
	Variant::add_enum_constant(Variant::VECTOR3, "Other", "AXIS_X", 7);
	// A member named like an enumeration of the type.
	Variant::add_enum_constant(Variant::VECTOR3, "Other", "Axis", 8);
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 "add_enum_constant | Condition \"enum_data[p_type].value_to_enum.has(p_enumeration_name)\" is true.",
										 "add_enum_constant | Condition \"enum_data[p_type].value.has(p_enumeration_name)\" is true.",
								 }));

	// Nothing of either was stored.
	List<StringName> enums;
	Variant::get_enums_for_type(Variant::VECTOR3, &enums);
	EXPECT_EQ(names(enums), std::vector<std::string>{ "Axis" });
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, "AXIS_X"), StringName("Axis"));
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_X"), 0);
}

TEST(VariantConstants, ReachedThroughTheExtensionInterface) {
	auto get_constant = interface_function<NRExtensionInterfaceVariantGetConstantValue>("variant_get_constant_value");
	ASSERT_NE(get_constant, nullptr);
	const StringName zero("ZERO");
	Uninitialized<Variant> ret;
	get_constant(NREXTENSION_VARIANT_TYPE_PROJECTION, &zero, ret.ptr());
	EXPECT_TRUE(same(*ret, Projection(Vector4(), Vector4(), Vector4(), Vector4())));
	ret.destroy();

	const StringName missing("MISSING");
	get_constant(NREXTENSION_VARIANT_TYPE_VECTOR2, &missing, ret.ptr());
	EXPECT_TRUE(same(*ret, Variant(-1)));
	ret.destroy();
}

TEST(VariantConstants, ListedInTheApiDescription) {
	const Array builtins = NRExtensionAPIDump::generate_extension_api()["builtin_classes"];
	Dictionary vector2;
	Dictionary string;
	for (int i = 0; i < builtins.size(); i++) {
		const Dictionary entry = builtins[i];
		if (String(entry["name"]) == "Vector2") {
			vector2 = entry;
		} else if (String(entry["name"]) == "String") {
			string = entry;
		}
	}
	ASSERT_FALSE(vector2.is_empty());
	// Types without constants or enumerations write neither key.
	EXPECT_FALSE(string.has("constants"));
	EXPECT_FALSE(string.has("enums"));

	const Array constants = vector2["constants"];
	ASSERT_EQ(constants.size(), 7);
	const Dictionary up = constants[5];
	EXPECT_EQ(text(String(Variant(up.keys()))), "[\"name\", \"type\", \"value\"]");
	EXPECT_EQ(text(up["name"]), "UP");
	EXPECT_EQ(text(up["type"]), "Vector2");
	EXPECT_EQ(text(up["value"]), "Vector2(0, -1)");

	const Array enums = vector2["enums"];
	ASSERT_EQ(enums.size(), 1);
	const Dictionary axis = enums[0];
	EXPECT_EQ(text(axis["name"]), "Axis");
	const Array values = axis["values"];
	ASSERT_EQ(values.size(), 2);
	EXPECT_EQ(text(Dictionary(values[1])["name"]), "AXIS_Y");
	EXPECT_EQ(Dictionary(values[1])["value"], Variant(1));
}
