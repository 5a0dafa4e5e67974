#include "core/core_constants.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CoreConstantsInput : public ::testing::Test {
protected:
	void SetUp() override { CoreConstants::register_global_constants(); }
	void TearDown() override { CoreConstants::unregister_global_constants(); }
};

struct Expected {
	std::string name;
	int64_t value;
	std::string enum_name;
	bool is_bitfield;
};

// The input block of the global constant table written out from its
// published order, independently of the enumerations it is registered from.
class InputBlock {
public:
	std::vector<Expected> rows;

	void add(const std::string &p_enum, const std::string &p_name, int64_t p_value, bool p_bitfield = false) {
		rows.push_back({ p_name, p_value, p_enum, p_bitfield });
	}
	// Consecutive values from p_first.
	void run(const std::string &p_enum, const std::vector<std::string> &p_names, int64_t p_first) {
		for (const std::string &name : p_names) {
			add(p_enum, name, p_first++);
		}
	}
	static std::vector<std::string> series(const std::string &p_prefix, int p_from, int p_to) {
		std::vector<std::string> names;
		for (int i = p_from; i <= p_to; i++) {
			names.push_back(p_prefix + std::to_string(i));
		}
		return names;
	}
	static std::vector<std::string> letters(const std::string &p_prefix, char p_from, char p_to) {
		std::vector<std::string> names;
		for (char c = p_from; c <= p_to; c++) {
			names.push_back(p_prefix + c);
		}
		return names;
	}
	static std::vector<std::string> join(std::vector<std::vector<std::string>> p_parts) {
		std::vector<std::string> names;
		for (const std::vector<std::string> &part : p_parts) {
			names.insert(names.end(), part.begin(), part.end());
		}
		return names;
	}

	InputBlock() {
		const std::string key = "Key";
		add(key, "KEY_NONE", 0);
		run(key, join({ { "KEY_SPECIAL", "KEY_ESCAPE", "KEY_TAB", "KEY_BACKTAB", "KEY_BACKSPACE", "KEY_ENTER", "KEY_KP_ENTER", "KEY_INSERT", "KEY_DELETE", "KEY_PAUSE", "KEY_PRINT", "KEY_SYSREQ", "KEY_CLEAR", "KEY_HOME", "KEY_END", "KEY_LEFT", "KEY_UP", "KEY_RIGHT", "KEY_DOWN", "KEY_PAGEUP", "KEY_PAGEDOWN", "KEY_SHIFT", "KEY_CTRL", "KEY_META", "KEY_ALT", "KEY_CAPSLOCK", "KEY_NUMLOCK", "KEY_SCROLLLOCK" }, series("KEY_F", 1, 35) }), 0x400000);
		run(key, join({ { "KEY_KP_MULTIPLY", "KEY_KP_DIVIDE", "KEY_KP_SUBTRACT", "KEY_KP_PERIOD", "KEY_KP_ADD" }, series("KEY_KP_", 0, 9) }), 0x400081);
		add(key, "KEY_MENU", 0x400042);
		add(key, "KEY_HYPER", 0x400043);
		add(key, "KEY_HELP", 0x400045);
		run(key, { "KEY_BACK", "KEY_FORWARD", "KEY_STOP", "KEY_REFRESH", "KEY_VOLUMEDOWN", "KEY_VOLUMEMUTE", "KEY_VOLUMEUP" }, 0x400048);
		run(key, join({ { "KEY_MEDIAPLAY", "KEY_MEDIASTOP", "KEY_MEDIAPREVIOUS", "KEY_MEDIANEXT", "KEY_MEDIARECORD", "KEY_HOMEPAGE", "KEY_FAVORITES", "KEY_SEARCH", "KEY_STANDBY", "KEY_OPENURL", "KEY_LAUNCHMAIL", "KEY_LAUNCHMEDIA" }, series("KEY_LAUNCH", 0, 9), letters("KEY_LAUNCH", 'A', 'F'), { "KEY_GLOBE", "KEY_KEYBOARD", "KEY_JIS_EISU", "KEY_JIS_KANA" } }), 0x400054);
		add(key, "KEY_UNKNOWN", 0x7FFFFF);
		run(key, join({ { "KEY_SPACE", "KEY_EXCLAM", "KEY_QUOTEDBL", "KEY_NUMBERSIGN", "KEY_DOLLAR", "KEY_PERCENT", "KEY_AMPERSAND", "KEY_APOSTROPHE", "KEY_PARENLEFT", "KEY_PARENRIGHT", "KEY_ASTERISK", "KEY_PLUS", "KEY_COMMA", "KEY_MINUS", "KEY_PERIOD", "KEY_SLASH" }, series("KEY_", 0, 9), { "KEY_COLON", "KEY_SEMICOLON", "KEY_LESS", "KEY_EQUAL", "KEY_GREATER", "KEY_QUESTION", "KEY_AT" }, letters("KEY_", 'A', 'Z'), { "KEY_BRACKETLEFT", "KEY_BACKSLASH", "KEY_BRACKETRIGHT", "KEY_ASCIICIRCUM", "KEY_UNDERSCORE", "KEY_QUOTELEFT" } }), 0x20);
		run(key, { "KEY_BRACELEFT", "KEY_BAR", "KEY_BRACERIGHT", "KEY_ASCIITILDE" }, 123);
		add(key, "KEY_YEN", 0xA5);
		add(key, "KEY_SECTION", 0xA7);

		const std::string mods = "KeyModifierMask";
		add(mods, "KEY_CODE_MASK", 0x7FFFFF, true);
		add(mods, "KEY_MODIFIER_MASK", 0x7F000000, true);
		const char *mask_names[] = { "KEY_MASK_CMD_OR_CTRL", "KEY_MASK_SHIFT", "KEY_MASK_ALT", "KEY_MASK_META", "KEY_MASK_CTRL", "KEY_MASK_KPAD", "KEY_MASK_GROUP_SWITCH" };
		for (int i = 0; i < 7; i++) {
			add(mods, mask_names[i], int64_t(1) << (24 + i), true);
		}

		run("KeyLocation", { "KEY_LOCATION_UNSPECIFIED", "KEY_LOCATION_LEFT", "KEY_LOCATION_RIGHT" }, 0);
		run("MouseButton", { "MOUSE_BUTTON_NONE", "MOUSE_BUTTON_LEFT", "MOUSE_BUTTON_RIGHT", "MOUSE_BUTTON_MIDDLE", "MOUSE_BUTTON_WHEEL_UP", "MOUSE_BUTTON_WHEEL_DOWN", "MOUSE_BUTTON_WHEEL_LEFT", "MOUSE_BUTTON_WHEEL_RIGHT", "MOUSE_BUTTON_XBUTTON1", "MOUSE_BUTTON_XBUTTON2" }, 0);

		const std::string mouse_mask = "MouseButtonMask";
		add(mouse_mask, "MOUSE_BUTTON_MASK_LEFT", 1, true);
		add(mouse_mask, "MOUSE_BUTTON_MASK_RIGHT", 2, true);
		add(mouse_mask, "MOUSE_BUTTON_MASK_MIDDLE", 4, true);
		add(mouse_mask, "MOUSE_BUTTON_MASK_MB_XBUTTON1", 128, true);
		add(mouse_mask, "MOUSE_BUTTON_MASK_MB_XBUTTON2", 256, true);

		add("JoyButton", "JOY_BUTTON_INVALID", -1);
		run("JoyButton", join({ { "JOY_BUTTON_A", "JOY_BUTTON_B", "JOY_BUTTON_X", "JOY_BUTTON_Y", "JOY_BUTTON_BACK", "JOY_BUTTON_GUIDE", "JOY_BUTTON_START", "JOY_BUTTON_LEFT_STICK", "JOY_BUTTON_RIGHT_STICK", "JOY_BUTTON_LEFT_SHOULDER", "JOY_BUTTON_RIGHT_SHOULDER", "JOY_BUTTON_DPAD_UP", "JOY_BUTTON_DPAD_DOWN", "JOY_BUTTON_DPAD_LEFT", "JOY_BUTTON_DPAD_RIGHT", "JOY_BUTTON_MISC1" }, series("JOY_BUTTON_PADDLE", 1, 4), { "JOY_BUTTON_TOUCHPAD" }, series("JOY_BUTTON_MISC", 2, 6), { "JOY_BUTTON_SDL_MAX" } }), 0);
		add("JoyButton", "JOY_BUTTON_MAX", 128);

		add("JoyAxis", "JOY_AXIS_INVALID", -1);
		run("JoyAxis", { "JOY_AXIS_LEFT_X", "JOY_AXIS_LEFT_Y", "JOY_AXIS_RIGHT_X", "JOY_AXIS_RIGHT_Y", "JOY_AXIS_TRIGGER_LEFT", "JOY_AXIS_TRIGGER_RIGHT", "JOY_AXIS_SDL_MAX" }, 0);
		add("JoyAxis", "JOY_AXIS_MAX", 10);

		const std::string midi = "MIDIMessage";
		const std::pair<const char *, int64_t> midi_rows[] = {
			{ "MIDI_MESSAGE_NONE", 0 },
			{ "MIDI_MESSAGE_NOTE_OFF", 8 },
			{ "MIDI_MESSAGE_NOTE_ON", 9 },
			{ "MIDI_MESSAGE_AFTERTOUCH", 10 },
			{ "MIDI_MESSAGE_CONTROL_CHANGE", 11 },
			{ "MIDI_MESSAGE_PROGRAM_CHANGE", 12 },
			{ "MIDI_MESSAGE_CHANNEL_PRESSURE", 13 },
			{ "MIDI_MESSAGE_PITCH_BEND", 14 },
			{ "MIDI_MESSAGE_SYSTEM_EXCLUSIVE", 0xF0 },
			{ "MIDI_MESSAGE_QUARTER_FRAME", 0xF1 },
			{ "MIDI_MESSAGE_SONG_POSITION_POINTER", 0xF2 },
			{ "MIDI_MESSAGE_SONG_SELECT", 0xF3 },
			{ "MIDI_MESSAGE_TUNE_REQUEST", 0xF6 },
			{ "MIDI_MESSAGE_TIMING_CLOCK", 0xF8 },
			{ "MIDI_MESSAGE_START", 0xFA },
			{ "MIDI_MESSAGE_CONTINUE", 0xFB },
			{ "MIDI_MESSAGE_STOP", 0xFC },
			{ "MIDI_MESSAGE_ACTIVE_SENSING", 0xFE },
			{ "MIDI_MESSAGE_SYSTEM_RESET", 0xFF },
		};
		for (const auto &row : midi_rows) {
			add(midi, row.first, row.second);
		}
	}
};

constexpr int FIRST_INPUT_INDEX = 39;
constexpr int LAST_INPUT_INDEX = 315;

} // namespace

TEST_F(CoreConstantsInput, BlockMatchesThePublishedOrder) {
	const InputBlock block;
	ASSERT_EQ(int(block.rows.size()), LAST_INPUT_INDEX - FIRST_INPUT_INDEX + 1);
	ASSERT_GT(CoreConstants::get_global_constant_count(), LAST_INPUT_INDEX + 1);

	// The neighbours of the block: the last Euler order and the first error.
	EXPECT_STREQ(CoreConstants::get_global_constant_name(FIRST_INPUT_INDEX - 1), "EULER_ORDER_ZYX");
	EXPECT_STREQ(CoreConstants::get_global_constant_name(LAST_INPUT_INDEX + 1), "OK");

	for (int i = 0; i < int(block.rows.size()); i++) {
		const Expected &expected = block.rows[i];
		const int index = FIRST_INPUT_INDEX + i;
		SCOPED_TRACE(expected.name);
		EXPECT_STREQ(CoreConstants::get_global_constant_name(index), expected.name.c_str());
		EXPECT_EQ(CoreConstants::get_global_constant_value(index), expected.value);
		EXPECT_EQ(std::string(String(CoreConstants::get_global_constant_enum(index)).to_utf8().get_data()), expected.enum_name);
		EXPECT_EQ(CoreConstants::is_global_constant_bitfield(index), expected.is_bitfield);
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName(expected.name.c_str())), index);
	}
}

TEST_F(CoreConstantsInput, EnumerationSizesAndSharedValues) {
	const struct {
		const char *enum_name;
		size_t members;
	} sizes[] = {
		{ "Key", 193 },
		{ "KeyModifierMask", 9 },
		{ "KeyLocation", 3 },
		{ "MouseButton", 10 },
		{ "MouseButtonMask", 5 },
		{ "JoyButton", 29 },
		{ "JoyAxis", 9 },
		{ "MIDIMessage", 19 },
	};
	for (const auto &size : sizes) {
		SCOPED_TRACE(size.enum_name);
		HashMap<StringName, int64_t> values;
		CoreConstants::get_enum_values(StringName(size.enum_name), &values);
		EXPECT_EQ(size_t(values.size()), size.members);
	}

	// The unknown key and the key-code mask share a value in different
	// enumerations; only the mask is a flag.
	const int unknown = CoreConstants::get_global_constant_index(StringName("KEY_UNKNOWN"));
	const int code_mask = CoreConstants::get_global_constant_index(StringName("KEY_CODE_MASK"));
	EXPECT_EQ(CoreConstants::get_global_constant_value(unknown), CoreConstants::get_global_constant_value(code_mask));
	EXPECT_FALSE(CoreConstants::is_global_constant_bitfield(unknown));
	EXPECT_TRUE(CoreConstants::is_global_constant_bitfield(code_mask));

	HashMap<StringName, int64_t> midi;
	CoreConstants::get_enum_values(StringName("MIDIMessage"), &midi);
	for (const KeyValue<StringName, int64_t> &E : midi) {
		EXPECT_TRUE(E.value != 244 && E.value != 245 && E.value != 247 && E.value != 249 && E.value != 253) << String(E.key).to_utf8().get_data();
	}
}
