#include "core/os/keyboard.h"

#include "core/string/char_utils.h"
#include "core/string/ustring.h"

struct _KeyCodeText {
	Key code;
	const char *text;
};

// Lookups walk the table from the start and stop at the first match, so of
// the two entries for the Meta key the first wins; the terminating entry has
// no name.
static const _KeyCodeText _keycodes[] = {
	{ Key::ESCAPE, "Escape" },
	{ Key::TAB, "Tab" },
	{ Key::BACKTAB, "Backtab" },
	{ Key::BACKSPACE, "Backspace" },
	{ Key::ENTER, "Enter" },
	{ Key::KP_ENTER, "Kp Enter" },
	{ Key::INSERT, "Insert" },
	{ Key::KEY_DELETE, "Delete" },
	{ Key::PAUSE, "Pause" },
	{ Key::PRINT, "Print" },
	{ Key::SYSREQ, "SysReq" },
	{ Key::CLEAR, "Clear" },
	{ Key::HOME, "Home" },
	{ Key::END, "End" },
	{ Key::LEFT, "Left" },
	{ Key::UP, "Up" },
	{ Key::RIGHT, "Right" },
	{ Key::DOWN, "Down" },
	{ Key::PAGEUP, "PageUp" },
	{ Key::PAGEDOWN, "PageDown" },
	{ Key::SHIFT, "Shift" },
	{ Key::CTRL, "Ctrl" },
	{ Key::META, "Command" },
	{ Key::META, "Command" },
	{ Key::ALT, "Option" },
	{ Key::CAPSLOCK, "CapsLock" },
	{ Key::NUMLOCK, "NumLock" },
	{ Key::SCROLLLOCK, "ScrollLock" },
	{ Key::F1, "F1" },
	{ Key::F2, "F2" },
	{ Key::F3, "F3" },
	{ Key::F4, "F4" },
	{ Key::F5, "F5" },
	{ Key::F6, "F6" },
	{ Key::F7, "F7" },
	{ Key::F8, "F8" },
	{ Key::F9, "F9" },
	{ Key::F10, "F10" },
	{ Key::F11, "F11" },
	{ Key::F12, "F12" },
	{ Key::F13, "F13" },
	{ Key::F14, "F14" },
	{ Key::F15, "F15" },
	{ Key::F16, "F16" },
	{ Key::F17, "F17" },
	{ Key::F18, "F18" },
	{ Key::F19, "F19" },
	{ Key::F20, "F20" },
	{ Key::F21, "F21" },
	{ Key::F22, "F22" },
	{ Key::F23, "F23" },
	{ Key::F24, "F24" },
	{ Key::F25, "F25" },
	{ Key::F26, "F26" },
	{ Key::F27, "F27" },
	{ Key::F28, "F28" },
	{ Key::F29, "F29" },
	{ Key::F30, "F30" },
	{ Key::F31, "F31" },
	{ Key::F32, "F32" },
	{ Key::F33, "F33" },
	{ Key::F34, "F34" },
	{ Key::F35, "F35" },
	{ Key::KP_MULTIPLY, "Kp Multiply" },
	{ Key::KP_DIVIDE, "Kp Divide" },
	{ Key::KP_SUBTRACT, "Kp Subtract" },
	{ Key::KP_PERIOD, "Kp Period" },
	{ Key::KP_ADD, "Kp Add" },
	{ Key::KP_0, "Kp 0" },
	{ Key::KP_1, "Kp 1" },
	{ Key::KP_2, "Kp 2" },
	{ Key::KP_3, "Kp 3" },
	{ Key::KP_4, "Kp 4" },
	{ Key::KP_5, "Kp 5" },
	{ Key::KP_6, "Kp 6" },
	{ Key::KP_7, "Kp 7" },
	{ Key::KP_8, "Kp 8" },
	{ Key::KP_9, "Kp 9" },
	{ Key::MENU, "Menu" },
	{ Key::HYPER, "Hyper" },
	{ Key::HELP, "Help" },
	{ Key::BACK, "Back" },
	{ Key::FORWARD, "Forward" },
	{ Key::STOP, "Stop" },
	{ Key::REFRESH, "Refresh" },
	{ Key::VOLUMEDOWN, "VolumeDown" },
	{ Key::VOLUMEMUTE, "VolumeMute" },
	{ Key::VOLUMEUP, "VolumeUp" },
	{ Key::MEDIAPLAY, "MediaPlay" },
	{ Key::MEDIASTOP, "MediaStop" },
	{ Key::MEDIAPREVIOUS, "MediaPrevious" },
	{ Key::MEDIANEXT, "MediaNext" },
	{ Key::MEDIARECORD, "MediaRecord" },
	{ Key::HOMEPAGE, "HomePage" },
	{ Key::FAVORITES, "Favorites" },
	{ Key::SEARCH, "Search" },
	{ Key::STANDBY, "StandBy" },
	{ Key::OPENURL, "OpenURL" },
	{ Key::LAUNCHMAIL, "LaunchMail" },
	{ Key::LAUNCHMEDIA, "LaunchMedia" },
	{ Key::LAUNCH0, "Launch0" },
	{ Key::LAUNCH1, "Launch1" },
	{ Key::LAUNCH2, "Launch2" },
	{ Key::LAUNCH3, "Launch3" },
	{ Key::LAUNCH4, "Launch4" },
	{ Key::LAUNCH5, "Launch5" },
	{ Key::LAUNCH6, "Launch6" },
	{ Key::LAUNCH7, "Launch7" },
	{ Key::LAUNCH8, "Launch8" },
	{ Key::LAUNCH9, "Launch9" },
	{ Key::LAUNCHA, "LaunchA" },
	{ Key::LAUNCHB, "LaunchB" },
	{ Key::LAUNCHC, "LaunchC" },
	{ Key::LAUNCHD, "LaunchD" },
	{ Key::LAUNCHE, "LaunchE" },
	{ Key::LAUNCHF, "LaunchF" },
	{ Key::GLOBE, "Globe" },
	{ Key::KEYBOARD, "On-screen keyboard" },
	{ Key::JIS_EISU, "JIS Eisu" },
	{ Key::JIS_KANA, "JIS Kana" },
	{ Key::UNKNOWN, "Unknown" },
	{ Key::SPACE, "Space" },
	{ Key::EXCLAM, "Exclam" },
	{ Key::QUOTEDBL, "QuoteDbl" },
	{ Key::NUMBERSIGN, "NumberSign" },
	{ Key::DOLLAR, "Dollar" },
	{ Key::PERCENT, "Percent" },
	{ Key::AMPERSAND, "Ampersand" },
	{ Key::APOSTROPHE, "Apostrophe" },
	{ Key::PARENLEFT, "ParenLeft" },
	{ Key::PARENRIGHT, "ParenRight" },
	{ Key::ASTERISK, "Asterisk" },
	{ Key::PLUS, "Plus" },
	{ Key::COMMA, "Comma" },
	{ Key::MINUS, "Minus" },
	{ Key::PERIOD, "Period" },
	{ Key::SLASH, "Slash" },
	{ Key::KEY_0, "0" },
	{ Key::KEY_1, "1" },
	{ Key::KEY_2, "2" },
	{ Key::KEY_3, "3" },
	{ Key::KEY_4, "4" },
	{ Key::KEY_5, "5" },
	{ Key::KEY_6, "6" },
	{ Key::KEY_7, "7" },
	{ Key::KEY_8, "8" },
	{ Key::KEY_9, "9" },
	{ Key::COLON, "Colon" },
	{ Key::SEMICOLON, "Semicolon" },
	{ Key::LESS, "Less" },
	{ Key::EQUAL, "Equal" },
	{ Key::GREATER, "Greater" },
	{ Key::QUESTION, "Question" },
	{ Key::AT, "At" },
	{ Key::A, "A" },
	{ Key::B, "B" },
	{ Key::C, "C" },
	{ Key::D, "D" },
	{ Key::E, "E" },
	{ Key::F, "F" },
	{ Key::G, "G" },
	{ Key::H, "H" },
	{ Key::I, "I" },
	{ Key::J, "J" },
	{ Key::K, "K" },
	{ Key::L, "L" },
	{ Key::M, "M" },
	{ Key::N, "N" },
	{ Key::O, "O" },
	{ Key::P, "P" },
	{ Key::Q, "Q" },
	{ Key::R, "R" },
	{ Key::S, "S" },
	{ Key::T, "T" },
	{ Key::U, "U" },
	{ Key::V, "V" },
	{ Key::W, "W" },
	{ Key::X, "X" },
	{ Key::Y, "Y" },
	{ Key::Z, "Z" },
	{ Key::BRACKETLEFT, "BracketLeft" },
	{ Key::BACKSLASH, "BackSlash" },
	{ Key::BRACKETRIGHT, "BracketRight" },
	{ Key::ASCIICIRCUM, "AsciiCircum" },
	{ Key::UNDERSCORE, "UnderScore" },
	{ Key::QUOTELEFT, "QuoteLeft" },
	{ Key::BRACELEFT, "BraceLeft" },
	{ Key::BAR, "Bar" },
	{ Key::BRACERIGHT, "BraceRight" },
	{ Key::ASCIITILDE, "AsciiTilde" },
	{ Key::YEN, "Yen" },
	{ Key::SECTION, "Section" },
	{ Key::NONE, nullptr },
};

static constexpr int _keycode_count = sizeof(_keycodes) / sizeof(_keycodes[0]) - 1;

// Command is the primary shortcut modifier on the platforms this engine
// targets, so the command-or-control bit is shown as Command.
static constexpr bool _primary_modifier_is_command = true;

String keycode_get_string(Key p_code) {
	const uint32_t code = (uint32_t)p_code;
	Vector<String> keycode_string;
	if ((code & (uint32_t)KeyModifierMask::CMD_OR_CTRL) && !_primary_modifier_is_command) {
		keycode_string.push_back("Ctrl");
	}
	if (code & (uint32_t)KeyModifierMask::CTRL) {
		keycode_string.push_back("Ctrl");
	}
	if (code & (uint32_t)KeyModifierMask::ALT) {
		keycode_string.push_back("Option");
	}
	if (code & (uint32_t)KeyModifierMask::SHIFT) {
		keycode_string.push_back("Shift");
	}
	if ((code & (uint32_t)KeyModifierMask::CMD_OR_CTRL) && _primary_modifier_is_command) {
		keycode_string.push_back("Command");
	}
	if (code & (uint32_t)KeyModifierMask::META) {
		keycode_string.push_back("Command");
	}

	const Key key = (Key)(code & (uint32_t)KeyModifierMask::CODE_MASK);
	if (key != Key::NONE) {
		const String name = keycode_get_name(key);
		if (name.is_empty()) {
			String single;
			single += (char32_t)key;
			keycode_string.push_back(single);
		} else {
			keycode_string.push_back(name);
		}
	}

	String result;
	for (int i = 0; i < keycode_string.size(); i++) {
		if (i > 0) {
			result += "+";
		}
		result += keycode_string[i];
	}
	return result;
}

String keycode_get_name(Key p_keycode) {
	for (int i = 0; _keycodes[i].text != nullptr; i++) {
		if (_keycodes[i].code == p_keycode) {
			return String(_keycodes[i].text);
		}
	}
	return String();
}

Key find_keycode_from_string(const String &p_code) {
	const Vector<String> code_parts = p_code.split("+");
	if (code_parts.is_empty()) {
		return Key::NONE;
	}

	const String &last_part = code_parts[code_parts.size() - 1];
	Key keycode = Key::NONE;
	for (int i = 0; _keycodes[i].text != nullptr; i++) {
		if (last_part.nocasecmp_to(String(_keycodes[i].text)) == 0) {
			keycode = _keycodes[i].code;
			break;
		}
	}

	uint32_t modifiers = 0;
	for (int part = 0; part < code_parts.size() - 1; part++) {
		const String &code_part = code_parts[part];
		if (code_part.nocasecmp_to("Shift") == 0) {
			modifiers |= (uint32_t)KeyModifierMask::SHIFT;
		} else if (code_part.nocasecmp_to("Ctrl") == 0) {
			modifiers |= (uint32_t)KeyModifierMask::CTRL;
		} else if (code_part.nocasecmp_to("Command") == 0) {
			modifiers |= (uint32_t)KeyModifierMask::META;
		} else if (code_part.nocasecmp_to("Option") == 0) {
			modifiers |= (uint32_t)KeyModifierMask::ALT;
		}
	}

	return (Key)((uint32_t)keycode | modifiers);
}

bool is_keycode_unicode(Key p_keycode) {
	const uint32_t code = (uint32_t)p_keycode;
	const uint32_t special = (uint32_t)Key::SPECIAL;
	// The special keys that produce no character; the keypad keys do.
	if (code >= (special | 0x01) && code <= (special | 0x3E)) {
		return false;
	}
	if (code == (special | 0x42) || code == (special | 0x43) || code == (special | 0x45)) {
		return false;
	}
	if (code >= (special | 0x48) && code <= (special | 0x4E)) {
		return false;
	}
	if (code >= (special | 0x54) && code <= (special | 0x73)) {
		return false;
	}
	return true;
}

int key_name_count() {
	return _keycode_count;
}

Key key_name_code_at(int p_index) {
	return _keycodes[p_index].code;
}

const char *key_name_text_at(int p_index) {
	return _keycodes[p_index].text;
}

char32_t printable_unicode(char32_t p_char) {
	if (p_char >= 0x20 && p_char != 0x7F) {
		return p_char;
	}
	return 0;
}

Key keycode_for_character(char32_t p_char, Key p_fallback) {
	if (p_char >= 0x20 && p_char <= 0x7E) {
		return (Key)char_to_upper(p_char);
	}
	return p_fallback;
}

Key key_label_for_character(char32_t p_char, Key p_fallback) {
	if (p_char >= 0x20 && p_char != 0x7F) {
		return (Key)char_to_upper(p_char);
	}
	return p_fallback;
}
