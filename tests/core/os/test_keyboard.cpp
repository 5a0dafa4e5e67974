#include "core/os/keyboard.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

} // namespace

TEST(KeyboardNames, CodeToText) {
	struct Case {
		Key code;
		const char *text;
	};
	const Case cases[] = {
		{ Key::NONE, "" },
		{ Key::A | KeyModifierMask::CTRL | KeyModifierMask::ALT | KeyModifierMask::SHIFT | KeyModifierMask::META, "Ctrl+Option+Shift+Command+A" },
		{ Key::S | KeyModifierMask::CMD_OR_CTRL, "Command+S" },
		{ Key::S | KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::META, "Command+Command+S" },
		{ (Key)0x61, "a" },
		{ Key::META, "Command" },
		{ Key::KEYBOARD, "On-screen keyboard" },
		{ Key::KP_5 | KeyModifierMask::KPAD | KeyModifierMask::GROUP_SWITCH, "Kp 5" },
		{ (Key)(uint32_t)KeyModifierMask::SHIFT, "Shift" },
		{ (Key)0xE9, "\xC3\xA9" },
		{ Key::UNKNOWN, "Unknown" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(str(keycode_get_string(c.code)), c.text);
	}
	EXPECT_EQ(str(keycode_get_name(Key::SECTION)), "Section");
	EXPECT_EQ(str(keycode_get_name((Key)0x400044)), "");
}

TEST(KeyboardNames, TextToCode) {
	struct Case {
		const char *text;
		uint32_t code;
	};
	const Case cases[] = {
		{ "ctrl+shift+escape", 0x400001u | (uint32_t)KeyModifierMask::CTRL | (uint32_t)KeyModifierMask::SHIFT },
		{ "Ctrl+", (uint32_t)KeyModifierMask::CTRL },
		{ "Alt+A", 0x41u },
		{ "Kp 5", 0x40008Bu }, // "Kp 0" is 0x400086.
		{ "Option+Command+f35", 0x40003Eu | (uint32_t)KeyModifierMask::ALT | (uint32_t)KeyModifierMask::META },
		{ "command", 0x400017u },
		{ "NotAKey", 0u },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ((uint32_t)find_keycode_from_string(c.text), c.code);
	}
	// What keycode_get_string writes reads back, Command+ mapping to Meta.
	const Key shortcut = Key::PAGEDOWN | KeyModifierMask::CTRL | KeyModifierMask::SHIFT;
	EXPECT_EQ(find_keycode_from_string(keycode_get_string(shortcut)), shortcut);
}

TEST(KeyboardNames, TableAndUnicodeClasses) {
	ASSERT_EQ(key_name_count(), 192);
	EXPECT_STREQ(key_name_text_at(0), "Escape");
	EXPECT_STREQ(key_name_text_at(22), "Command");
	EXPECT_STREQ(key_name_text_at(23), "Command");
	EXPECT_EQ(key_name_code_at(22), key_name_code_at(23));
	EXPECT_STREQ(key_name_text_at(191), "Section");

	struct Case {
		uint32_t code;
		bool unicode;
	};
	const Case cases[] = {
		{ 0x400001, false },
		{ 0x40003E, false },
		{ 0x40003F, true },
		{ 0x400042, false },
		{ 0x400044, true },
		{ 0x400045, false },
		{ 0x400048, false },
		{ 0x40004E, false },
		{ 0x40004F, true },
		{ 0x400054, false },
		{ 0x400073, false },
		{ 0x400074, true },
		{ 0x400081, true },
		{ 0x40008F, true },
		{ 0x7FFFFF, true },
		{ 0, true },
		{ 0x41, true },
		{ 0x41 | (uint32_t)KeyModifierMask::SHIFT, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(is_keycode_unicode((Key)c.code), c.unicode) << std::hex << c.code;
	}
}

TEST(KeyboardNames, CharactersToKeys) {
	EXPECT_EQ(keycode_for_character(U'a', Key::NONE), Key::A);
	EXPECT_EQ(keycode_for_character(0xE9, Key::UNKNOWN), Key::UNKNOWN);
	EXPECT_EQ(keycode_for_character(0x1F, Key::ESCAPE), Key::ESCAPE);
	EXPECT_EQ(key_label_for_character(0xE9, Key::NONE), (Key)0xC9);
	EXPECT_EQ(key_label_for_character(0x7F, Key::KEY_DELETE), Key::KEY_DELETE);
	EXPECT_EQ(printable_unicode(0x1F), 0u);
	EXPECT_EQ(printable_unicode(0x7F), 0u);
	EXPECT_EQ(printable_unicode(U'x'), (char32_t)U'x');
	EXPECT_EQ(printable_unicode(0xE9), (char32_t)0xE9);
}
