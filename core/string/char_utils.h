#pragma once

#include "core/typedefs.h"

// Single-character classification and case mapping. Case mapping is simple
// (one character to one character) and independent of the system locale.

// The simple upper-case form of p_char, or p_char itself when it has none.
char32_t char_to_upper(char32_t p_char);
// The simple lower-case form of p_char, or p_char itself when it has none.
char32_t char_to_lower(char32_t p_char);

// Characters with the Unicode Uppercase property.
bool is_unicode_upper_case(char32_t p_char);
// Characters with the Unicode Lowercase property.
bool is_unicode_lower_case(char32_t p_char);

// Characters that may start a name: XID_Start and "_".
bool is_unicode_identifier_start(char32_t p_char);
// Characters that may continue a name: XID_Continue (digits and "_" included).
bool is_unicode_identifier_continue(char32_t p_char);

constexpr bool is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}

constexpr bool is_white_space(char32_t p_char) {
	return (p_char >= 0x0009 && p_char <= 0x000d) || p_char == 0x0020 || p_char == 0x0085 || p_char == 0x00a0 || p_char == 0x1680 || (p_char >= 0x2000 && p_char <= 0x200b) || p_char == 0x2028 || p_char == 0x2029 || p_char == 0x202f || p_char == 0x205f || p_char == 0x3000;
}

// The value of an ASCII hexadecimal digit in either case, -1 for any other
// character.
constexpr int hex_digit_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

constexpr bool is_hex_digit(char32_t p_char) {
	return hex_digit_value(p_char) >= 0;
}

constexpr bool is_hyphen(char32_t p_char) {
	return p_char == '-' || p_char == 0x2010 || p_char == 0x2011;
}

constexpr bool is_underscore(char32_t p_char) {
	return p_char == '_';
}
