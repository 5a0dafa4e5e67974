#include "core/string/pseudolocalization.h"

#include <cstdint>

struct PseudolocalizationAccent {
	char32_t key;
	char32_t replacement[3];
};

// One row per ASCII letter, upper case first. Some letters have no accented
// form of their own and take a combining accent; B, K, N and n borrow letters
// of other shapes and scripts.
static constexpr PseudolocalizationAccent accent_table[] = {
	{ U'A', U"\u00C5" },
	{ U'B', U"\u00DF" },
	{ U'C', U"\u00C7" },
	{ U'D', U"\u00D0" },
	{ U'E', U"\u00C9" },
	{ U'F', U"F\u0301" },
	{ U'G', U"\u011C" },
	{ U'H', U"\u0124" },
	{ U'I', U"\u0128" },
	{ U'J', U"\u0134" },
	{ U'K', U"\u0138" },
	{ U'L', U"\u0141" },
	{ U'M', U"\u1E3E" },
	{ U'N', U"\u0439" },
	{ U'O', U"\u00D6" },
	{ U'P', U"\u1E54" },
	{ U'Q', U"Q\u0301" },
	{ U'R', U"\u0158" },
	{ U'S', U"\u015C" },
	{ U'T', U"\u0166" },
	{ U'U', U"\u0168" },
	{ U'V', U"\u1E7C" },
	{ U'W', U"\u0174" },
	{ U'X', U"X\u0301" },
	{ U'Y', U"\u0178" },
	{ U'Z', U"\u017D" },
	{ U'a', U"\u00E1" },
	{ U'b', U"\u1E05" },
	{ U'c', U"\u0107" },
	{ U'd', U"d\u0301" },
	{ U'e', U"\u00E9" },
	{ U'f', U"f\u0301" },
	{ U'g', U"\u01F5" },
	{ U'h', U"h\u0300" },
	{ U'i', U"\u00ED" },
	{ U'j', U"\u01F0" },
	{ U'k', U"\u1E31" },
	{ U'l', U"\u0142" },
	{ U'm', U"m\u0300" },
	{ U'n', U"\u1F75" },
	{ U'o', U"\u00F4" },
	{ U'p', U"\u1E55" },
	{ U'q', U"q\u0301" },
	{ U'r', U"\u0155" },
	{ U's', U"\u0161" },
	{ U't', U"\u0167" },
	{ U'u', U"\u00FC" },
	{ U'v', U"\u1E7D" },
	{ U'w', U"\u0175" },
	{ U'x', U"x\u0301" },
	{ U'y', U"\u00FD" },
	{ U'z', U"\u017A" },
};

static_assert(sizeof(accent_table) / sizeof(accent_table[0]) == 52, "one row per ASCII letter");

static constexpr char32_t RIGHT_TO_LEFT_OVERRIDE = 0x202E;
static constexpr char32_t POP_DIRECTIONAL_FORMATTING = 0x202C;

static bool _is_ascii_letter(char32_t p_char) {
	return (p_char >= U'A' && p_char <= U'Z') || (p_char >= U'a' && p_char <= U'z');
}

static bool _is_doubled_vowel(char32_t p_char) {
	switch (p_char) {
		case U'a':
		case U'e':
		case U'i':
		case U'o':
		case U'u':
		case U'A':
		case U'E':
		case U'I':
		case U'O':
		case U'U':
			return true;
		default:
			return false;
	}
}

const char32_t *Pseudolocalization::_get_accented_version(char32_t p_char) {
	if (!_is_ascii_letter(p_char)) {
		return nullptr;
	}
	for (const PseudolocalizationAccent &row : accent_table) {
		if (row.key == p_char) {
			return row.replacement;
		}
	}
	return nullptr;
}

bool Pseudolocalization::_is_placeholder(const String &p_text, int p_index) const {
	if (!pseudolocalization_skip_placeholders_enabled) {
		return false;
	}
	if (p_index + 1 >= p_text.length() || p_text[p_index] != U'%') {
		return false;
	}
	switch (p_text[p_index + 1]) {
		case U's':
		case U'c':
		case U'd':
		case U'o':
		case U'x':
		case U'X':
		case U'f':
			return true;
		default:
			return false;
	}
}

String Pseudolocalization::_masking_step(const String &p_text) const {
	String result;
	const int len = p_text.length();
	for (int i = 0; i < len; i++) {
		if (_is_placeholder(p_text, i)) {
			result += p_text[i];
			result += p_text[i + 1];
			i++;
			continue;
		}
		result += U'*';
	}
	return result;
}

String Pseudolocalization::_vowel_doubling_step(const String &p_text) const {
	String result;
	const int len = p_text.length();
	for (int i = 0; i < len; i++) {
		if (_is_placeholder(p_text, i)) {
			result += p_text[i];
			result += p_text[i + 1];
			i++;
			continue;
		}
		result += p_text[i];
		if (_is_doubled_vowel(p_text[i])) {
			result += p_text[i];
		}
	}
	return result;
}

String Pseudolocalization::_accent_step(const String &p_text) const {
	String result;
	const int len = p_text.length();
	for (int i = 0; i < len; i++) {
		if (_is_placeholder(p_text, i)) {
			result += p_text[i];
			result += p_text[i + 1];
			i++;
			continue;
		}
		const char32_t *accented = _get_accented_version(p_text[i]);
		if (accented) {
			result += accented;
		} else {
			result += p_text[i];
		}
	}
	return result;
}

String Pseudolocalization::_bidi_step(const String &p_text) const {
	String result;
	result += RIGHT_TO_LEFT_OVERRIDE;
	const int len = p_text.length();
	for (int i = 0; i < len; i++) {
		// Each line gets its own override, so that line breaks stay where
		// they are.
		if (p_text[i] == U'\n') {
			result += POP_DIRECTIONAL_FORMATTING;
			result += U'\n';
			result += RIGHT_TO_LEFT_OVERRIDE;
			continue;
		}
		// Placeholders are filled with left-to-right text at run time, so
		// they sit outside the override.
		if (_is_placeholder(p_text, i)) {
			result += POP_DIRECTIONAL_FORMATTING;
			result += p_text[i];
			result += p_text[i + 1];
			result += RIGHT_TO_LEFT_OVERRIDE;
			i++;
			continue;
		}
		result += p_text[i];
	}
	result += POP_DIRECTIONAL_FORMATTING;
	return result;
}

String Pseudolocalization::_padding_step(const String &p_text, int p_length) const {
	const float wanted = (float)p_length * pseudolocalization_expansion_ratio * 0.5f;
	// Converting a float outside the int range (or NaN) is undefined, so an
	// absurd ratio is clamped first; repeat() then refuses the count.
	int count = 0;
	if (wanted >= 2147483648.0f) {
		count = INT32_MAX;
	} else if (wanted <= -2147483648.0f) {
		count = INT32_MIN;
	} else if (wanted == wanted) {
		count = (int)wanted;
	}
	const String padding = String("_").repeat(count);
	return pseudolocalization_prefix + padding + p_text + padding + pseudolocalization_suffix;
}

StringName Pseudolocalization::pseudolocalize(const StringName &p_message) const {
	if (p_message.is_empty()) {
		return p_message;
	}

	String message = p_message;
	// The padding follows the message as given, not the transformed text.
	const int original_length = message.length();

	if (pseudolocalization_override_enabled) {
		message = _masking_step(message);
	}
	if (pseudolocalization_double_vowels_enabled) {
		message = _vowel_doubling_step(message);
	}
	if (pseudolocalization_accents_enabled) {
		message = _accent_step(message);
	}
	if (pseudolocalization_fake_bidi_enabled) {
		message = _bidi_step(message);
	}
	return StringName(_padding_step(message, original_length));
}
