#include "core/core_constants.h"

#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CoreConstantsTable : public ::testing::Test {
protected:
	void SetUp() override { CoreConstants::register_global_constants(); }
	void TearDown() override { CoreConstants::unregister_global_constants(); }
};

std::string enum_of(int p_index) {
	return std::string(String(CoreConstants::get_global_constant_enum(p_index)).to_utf8().get_data());
}

struct ConstantCase {
	const char *name;
	int index;
	int64_t value;
	const char *enum_name;
	bool is_bitfield;
};

} // namespace

TEST_F(CoreConstantsTable, SampleOfEveryFamilyByIndexAndName) {
	ASSERT_EQ(CoreConstants::get_global_constant_count(), 528);

	const ConstantCase cases[] = {
		{ "SIDE_LEFT", 0, 0, "Side", false },
		{ "VERTICAL", 8, 1, "Orientation", false },
		{ "HORIZONTAL", 9, 0, "Orientation", false },
		{ "INLINE_ALIGNMENT_BASELINE_TO", 22, 3, "InlineAlignment", false },
		{ "INLINE_ALIGNMENT_BOTTOM", 30, 14, "InlineAlignment", false },
		{ "EULER_ORDER_ZYX", 38, 5, "EulerOrder", false },
		{ "KEY_NONE", 39, 0, "Key", false },
		{ "KEY_ESCAPE", 41, 0x400001, "Key", false },
		{ "KEY_F35", 102, 0x40003E, "Key", false },
		{ "KEY_KP_MULTIPLY", 103, 4194433, "Key", false },
		{ "KEY_MENU", 118, 4194370, "Key", false },
		{ "KEY_UNKNOWN", 160, 8388607, "Key", false },
		{ "KEY_A", 194, 65, "Key", false },
		{ "KEY_SECTION", 231, 167, "Key", false },
		{ "KEY_CODE_MASK", 232, 8388607, "KeyModifierMask", true },
		{ "KEY_MODIFIER_MASK", 233, 0x7F000000, "KeyModifierMask", true },
		{ "KEY_MASK_GROUP_SWITCH", 240, 1 << 30, "KeyModifierMask", true },
		{ "KEY_LOCATION_RIGHT", 243, 2, "KeyLocation", false },
		{ "MOUSE_BUTTON_XBUTTON2", 253, 9, "MouseButton", false },
		{ "MOUSE_BUTTON_MASK_MB_XBUTTON1", 257, 128, "MouseButtonMask", true },
		{ "MOUSE_BUTTON_MASK_MB_XBUTTON2", 258, 256, "MouseButtonMask", true },
		{ "JOY_BUTTON_INVALID", 259, -1, "JoyButton", false },
		{ "JOY_BUTTON_SDL_MAX", 286, 26, "JoyButton", false },
		{ "JOY_BUTTON_MAX", 287, 128, "JoyButton", false },
		{ "JOY_AXIS_INVALID", 288, -1, "JoyAxis", false },
		{ "JOY_AXIS_MAX", 296, 10, "JoyAxis", false },
		{ "MIDI_MESSAGE_NONE", 297, 0, "MIDIMessage", false },
		{ "MIDI_MESSAGE_SYSTEM_RESET", 315, 255, "MIDIMessage", false },
		{ "OK", 316, 0, "Error", false },
		{ "ERR_PRINTER_ON_FIRE", 364, 48, "Error", false },
		{ "PROPERTY_HINT_LAYERS_AVOIDANCE", 378, 37, "PropertyHint", false },
		{ "PROPERTY_HINT_DICTIONARY_TYPE", 398, 38, "PropertyHint", false },
		{ "PROPERTY_HINT_GROUP_ENABLE", 406, 42, "PropertyHint", false },
		{ "PROPERTY_HINT_MAX", 409, 45, "PropertyHint", false },
		{ "PROPERTY_USAGE_NONE", 410, 0, "PropertyUsageFlags", true },
		{ "PROPERTY_USAGE_SECRET", 439, 536870912, "PropertyUsageFlags", true },
		{ "PROPERTY_USAGE_DEFAULT", 440, 6, "PropertyUsageFlags", true },
		{ "PROPERTY_USAGE_NO_EDITOR", 441, 2, "PropertyUsageFlags", true },
		{ "METHOD_FLAG_NORMAL", 442, 1, "MethodFlags", true },
		{ "METHOD_FLAGS_DEFAULT", 450, 1, "MethodFlags", true },
		{ "UINT8_MAX", 451, 255, "", false },
		{ "UINT32_MAX", 453, 4294967295LL, "", false },
		{ "INT8_MIN", 454, -128, "", false },
		{ "INT64_MIN", 460, INT64_MIN, "", false },
		{ "INT64_MAX", 461, INT64_MAX, "", false },
		{ "TYPE_NIL", 462, 0, "Variant.Type", false },
		{ "TYPE_INT", 464, 2, "Variant.Type", false },
		{ "TYPE_PACKED_VECTOR4_ARRAY", 500, 38, "Variant.Type", false },
		{ "TYPE_MAX", 501, 39, "Variant.Type", false },
		{ "OP_EQUAL", 502, 0, "Variant.Operator", false },
		{ "OP_IN", 526, 24, "Variant.Operator", false },
		{ "OP_MAX", 527, 25, "Variant.Operator", false },
	};
	for (const ConstantCase &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_TRUE(CoreConstants::is_global_constant(StringName(c.name)));
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName(c.name)), c.index);
		EXPECT_STREQ(CoreConstants::get_global_constant_name(c.index), c.name);
		EXPECT_EQ(CoreConstants::get_global_constant_value(c.index), c.value);
		EXPECT_EQ(enum_of(c.index), c.enum_name);
		EXPECT_EQ(CoreConstants::is_global_constant_bitfield(c.index), c.is_bitfield);
	}
}

TEST_F(CoreConstantsTable, WholeTableInvariants) {
	const int count = CoreConstants::get_global_constant_count();
	int in_enum = 0;
	int bitfields = 0;
	for (int i = 0; i < count; i++) {
		SCOPED_TRACE(CoreConstants::get_global_constant_name(i));
		// Every name maps back to its own record: no name is registered twice.
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName(CoreConstants::get_global_constant_name(i))), i);
		EXPECT_FALSE(CoreConstants::get_ignore_value_in_docs(i));
		EXPECT_FALSE(CoreConstants::get_global_constant_ignore_value_in_docs(i));
		if (!enum_of(i).empty()) {
			in_enum++;
		}
		if (CoreConstants::is_global_constant_bitfield(i)) {
			bitfields++;
		}
	}
	EXPECT_EQ(in_enum, 517);
	EXPECT_EQ(bitfields, 55);

	// Only the integer limits stand outside any enumeration.
	for (int i = 451; i <= 461; i++) {
		EXPECT_EQ(enum_of(i), "");
	}
}

TEST_F(CoreConstantsTable, EnumerationsInFirstAppearanceOrder) {
	List<StringName> enums;
	CoreConstants::get_global_enums(&enums);
	std::vector<std::string> names;
	for (const StringName &name : enums) {
		names.push_back(String(name).to_utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "Side", "Corner", "Orientation", "ClockDirection", "HorizontalAlignment", "VerticalAlignment", "InlineAlignment", "EulerOrder", "Key", "KeyModifierMask", "KeyLocation", "MouseButton", "MouseButtonMask", "JoyButton", "JoyAxis", "MIDIMessage", "Error", "PropertyHint", "PropertyUsageFlags", "MethodFlags", "Variant.Type", "Variant.Operator" }));

	EXPECT_TRUE(CoreConstants::is_global_enum("Variant.Type"));
	EXPECT_FALSE(CoreConstants::is_global_enum("Variant::Type"));
	EXPECT_FALSE(CoreConstants::is_global_enum("UINT8_MAX"));
	EXPECT_FALSE(CoreConstants::is_global_constant("Key"));
}

TEST_F(CoreConstantsTable, EnumValuesKeepRepeatedValuesAndMergeIntoTheMap) {
	HashMap<StringName, int64_t> values;
	CoreConstants::get_enum_values("InlineAlignment", &values);
	EXPECT_EQ(values.size(), 13u);
	EXPECT_EQ(values[StringName("INLINE_ALIGNMENT_TOP_TO")], 0);
	EXPECT_EQ(values[StringName("INLINE_ALIGNMENT_TO_TOP")], 0);
	EXPECT_EQ(values[StringName("INLINE_ALIGNMENT_TOP")], 0);
	EXPECT_EQ(values[StringName("INLINE_ALIGNMENT_TEXT_MASK")], 12);

	// Entries already in the map stay; same-named ones are overwritten.
	HashMap<StringName, int64_t> usage;
	usage[StringName("UNRELATED")] = 7;
	usage[StringName("PROPERTY_USAGE_STORAGE")] = 99;
	CoreConstants::get_enum_values("PropertyUsageFlags", &usage);
	EXPECT_EQ(usage.size(), 33u);
	EXPECT_EQ(usage[StringName("UNRELATED")], 7);
	EXPECT_EQ(usage[StringName("PROPERTY_USAGE_STORAGE")], 2);
	EXPECT_EQ(usage[StringName("PROPERTY_USAGE_NO_EDITOR")], 2);

	HashMap<StringName, int64_t> ops;
	CoreConstants::get_enum_values("Variant.Operator", &ops);
	CoreConstants::get_enum_values("Variant.Operator", &ops);
	EXPECT_EQ(ops.size(), 26u);
	EXPECT_EQ(ops[StringName("OP_IN")], 24);

	// The member order of the table, not the value order.
	HashMap<StringName, int64_t> orientation;
	CoreConstants::get_enum_values("Orientation", &orientation);
	ASSERT_EQ(orientation.size(), 2u);
	EXPECT_EQ(String(orientation.begin()->key), "VERTICAL");
}

TEST_F(CoreConstantsTable, ReportsMissingNamesAndMaps) {
	ErrorCapture capture;
	EXPECT_EQ(CoreConstants::get_global_constant_index("NOT_A_CONSTANT"), -1);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!_global_constants_map.has(p_name)\" is true. Returning: -1");
	EXPECT_EQ(capture.reports()[0].message, "Trying to get index of non-existing constant.");

	capture.clear();
	CoreConstants::get_enum_values("Key", nullptr);
	HashMap<StringName, int64_t> values;
	values[StringName("KEEP")] = 1;
	CoreConstants::get_enum_values("NoSuchEnum", &values);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"p_values\" is null.");
	EXPECT_EQ(capture.reports()[0].message, "Trying to get enum values with null map.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"!_global_enums.has(p_enum)\" is true.");
	EXPECT_EQ(capture.reports()[1].message, "Trying to get values of non-existing enum.");
	EXPECT_EQ(values.size(), 1u);
}

TEST(CoreConstantsLifecycle, EmptyBeforeRegistrationAndAfterUnregistration) {
	ErrorCapture capture;
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant("OK"));
	EXPECT_FALSE(CoreConstants::is_global_enum("Error"));
	EXPECT_EQ(CoreConstants::get_global_constant_index("OK"), -1);
	List<StringName> enums;
	CoreConstants::get_global_enums(&enums);
	EXPECT_TRUE(enums.is_empty());

	// The containers can be filled again after being emptied.
	CoreConstants::register_global_constants();
	CoreConstants::unregister_global_constants();
	CoreConstants::register_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 528);
	CoreConstants::unregister_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant("OP_MAX"));
	EXPECT_FALSE(CoreConstants::is_global_enum("Variant.Operator"));
	EXPECT_EQ(capture.reports().size(), 1u);
}
