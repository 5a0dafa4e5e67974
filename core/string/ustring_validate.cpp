#include "core/string/ustring.h"

#include "core/io/ip_address.h"
#include "core/math/color.h"
#include "core/string/char_utils.h"
#include "core/string/identifier_tables.h"

template <size_t N>
static bool _in_ranges(const IdentifierRange (&p_ranges)[N], char32_t p_char) {
	size_t low = 0;
	size_t high = N;
	while (low < high) {
		const size_t mid = low + (high - low) / 2;
		if (p_char < p_ranges[mid].first) {
			high = mid;
		} else if (p_char > p_ranges[mid].last) {
			low = mid + 1;
		} else {
			return true;
		}
	}
	return false;
}

static _FORCE_INLINE_ bool _is_unicode_identifier_start(char32_t p_char) {
	return _in_ranges(identifier_start_ranges, p_char);
}

static _FORCE_INLINE_ bool _is_unicode_identifier_continue(char32_t p_char) {
	return _in_ranges(identifier_continue_ranges, p_char);
}

bool is_unicode_identifier_start(char32_t p_char) {
	return _is_unicode_identifier_start(p_char);
}

bool is_unicode_identifier_continue(char32_t p_char) {
	return _is_unicode_identifier_continue(p_char);
}

static _FORCE_INLINE_ bool _is_ascii_identifier_char(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || (p_char >= '0' && p_char <= '9') || p_char == '_';
}

// Characters that no file system in use accepts in a file name, in the order
// in which they are replaced.
static const char *const invalid_filename_characters = ":/\\?*\"|%<>";

// "@" is left to the names the engine gives internal nodes.
static const char *const invalid_node_name_characters = ".:@/\"%";

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	if (len == 1) {
		return !p_with_prefix && is_hex_digit(src[0]);
	}

	int from = 0;
	if (src[0] == '+' || src[0] == '-') {
		from++;
	}
	if (p_with_prefix) {
		if (len < 3) {
			return false;
		}
		// Only the lower-case "0x" prefix is accepted.
		if (src[from] != '0' || src[from + 1] != 'x') {
			return false;
		}
		from += 2;
	}
	if (from == len) {
		return false;
	}

	for (int i = from; i < len; i++) {
		if (!is_hex_digit(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();

	int from = 0;
	if (src[0] == '+' || src[0] == '-') {
		from++;
	}
	if (from == len) {
		return false;
	}

	bool digits_seen = false;
	bool in_exponent = false;
	bool point_seen = false;
	bool exponent_sign_seen = false;
	bool exponent_digits_seen = false;

	for (int i = from; i < len; i++) {
		const char32_t c = src[i];
		if (is_digit(c)) {
			if (in_exponent) {
				exponent_digits_seen = true;
			} else {
				digits_seen = true;
			}
		} else if ((c == 'e' || c == 'E') && digits_seen && !in_exponent) {
			in_exponent = true;
		} else if (c == '.' && !point_seen && !in_exponent) {
			point_seen = true;
		} else if ((c == '+' || c == '-') && in_exponent && !exponent_sign_seen && !exponent_digits_seen) {
			exponent_sign_seen = true;
		} else {
			return false;
		}
	}

	// An exponent without digits ("1e") is accepted.
	return digits_seen;
}

bool String::is_valid_ascii_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	if (is_digit(src[0])) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (!_is_ascii_identifier_char(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_unicode_identifier() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	if (!_is_unicode_identifier_start(src[0])) {
		return false;
	}
	for (int i = 1; i < len; i++) {
		if (!_is_unicode_identifier_continue(src[i])) {
			return false;
		}
	}
	return true;
}

String String::to_ascii_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String ret = *this;
	if (is_digit(ret[0])) {
		ret = "_" + ret;
	}
	const int len = ret.length();
	char32_t *dst = ret.ptrw();
	for (int i = 0; i < len; i++) {
		if (!_is_ascii_identifier_char(dst[i])) {
			dst[i] = '_';
		}
	}
	return ret;
}

String String::to_unicode_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String ret = *this;
	if (!_is_unicode_identifier_start(ret[0])) {
		ret = "_" + ret;
	}
	const int len = ret.length();
	char32_t *dst = ret.ptrw();
	for (int i = 0; i < len; i++) {
		if (!_is_unicode_identifier_continue(dst[i])) {
			dst[i] = '_';
		}
	}
	return ret;
}

bool String::has_only_scalar_values() const {
	const int len = length();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_filename() const {
	const String stripped = strip_edges();
	if (*this != stripped) {
		return false;
	}
	if (stripped.is_empty()) {
		return false;
	}
	for (const char *c = invalid_filename_characters; *c; c++) {
		if (find_char((uint8_t)*c) != -1) {
			return false;
		}
	}
	return true;
}

String String::validate_filename() const {
	return strip_edges().replace_chars(invalid_filename_characters, '_');
}

String String::validate_node_name() const {
	// Shares this String's buffer when there is nothing to replace.
	return replace_chars(invalid_node_name_characters, '_');
}

String String::list_invalid_node_name_characters(bool p_allow_internal) {
	String ret = ".";
	for (const char *c = invalid_node_name_characters + 1; *c; c++) {
		if (p_allow_internal && *c == '@') {
			continue;
		}
		ret += " ";
		ret += (char32_t)(uint8_t)*c;
	}
	return ret;
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}

bool String::is_valid_ip_address() const {
	return IPAddress::is_valid_ip_address(*this);
}
