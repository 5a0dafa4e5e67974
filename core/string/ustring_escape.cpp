#include "core/string/ustring.h"

#include "core/string/char_utils.h"
#include "core/templates/local_vector.h"

// The escaped forms below are read back by the text resource, configuration
// and scene formats, the JSON writer and the network code, so the order of
// the replacements matters: the backslash is always doubled first when
// escaping and undone last when unescaping.

String String::c_escape() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\a", "\\a");
	escaped = escaped.replace("\b", "\\b");
	escaped = escaped.replace("\f", "\\f");
	escaped = escaped.replace("\n", "\\n");
	escaped = escaped.replace("\r", "\\r");
	escaped = escaped.replace("\t", "\\t");
	escaped = escaped.replace("\v", "\\v");
	escaped = escaped.replace("\'", "\\'");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::c_escape_keep_newlines() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::escape_backslashes_and_quotes() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::c_unescape() const {
	String escaped = *this;
	escaped = escaped.replace("\\a", "\a");
	escaped = escaped.replace("\\b", "\b");
	escaped = escaped.replace("\\f", "\f");
	escaped = escaped.replace("\\n", "\n");
	escaped = escaped.replace("\\r", "\r");
	escaped = escaped.replace("\\t", "\t");
	escaped = escaped.replace("\\v", "\v");
	escaped = escaped.replace("\\'", "\'");
	escaped = escaped.replace("\\\"", "\"");
	escaped = escaped.replace("\\\\", "\\");
	return escaped;
}

String String::json_escape() const {
	String escaped = *this;
	escaped = escaped.replace("\\", "\\\\");
	escaped = escaped.replace("\b", "\\b");
	escaped = escaped.replace("\f", "\\f");
	escaped = escaped.replace("\n", "\\n");
	escaped = escaped.replace("\r", "\\r");
	escaped = escaped.replace("\t", "\\t");
	escaped = escaped.replace("\v", "\\v");
	escaped = escaped.replace("\"", "\\\"");
	return escaped;
}

String String::xml_escape(bool p_escape_quotes) const {
	String escaped = *this;
	escaped = escaped.replace("&", "&amp;");
	escaped = escaped.replace("<", "&lt;");
	escaped = escaped.replace(">", "&gt;");
	if (p_escape_quotes) {
		escaped = escaped.replace("'", "&apos;");
		escaped = escaped.replace("\"", "&quot;");
	}
	return escaped;
}

static _FORCE_INLINE_ bool _has_entity(const char32_t *p_src, int p_src_len, const char *p_entity, int p_entity_len) {
	if (p_src_len < p_entity_len) {
		return false;
	}
	for (int i = 0; i < p_entity_len; i++) {
		if (p_src[i] != (char32_t)(uint8_t)p_entity[i]) {
			return false;
		}
	}
	return true;
}

// Decodes one character reference or named entity at p_src (which points at
// an "&"). Returns the number of characters it spans, or 0 when the "&" is to
// be kept as a literal. p_report lets a decimal reference too large for 64
// bits be reported once, not again when the same text is decoded a second
// time.
static int _xml_entity_at(const char32_t *p_src, int p_src_len, bool p_report, char32_t &r_char) {
	if (p_src_len < 4) {
		return 0;
	}

	if (p_src[1] == '#') {
		if (p_src[2] == 'x') {
			uint32_t value = 0;
			for (int i = 3; i < p_src_len; i++) {
				const char32_t c = p_src[i];
				if (c == ';') {
					if (value == 0) {
						return 0;
					}
					r_char = value;
					return i + 1;
				}
				const int digit = hex_digit_value(c);
				// More than eight significant digits would not fit.
				if (digit < 0 || value > 0x0FFFFFFF) {
					return 0;
				}
				value = (value << 4) | (uint32_t)digit;
			}
			return 0;
		}

		for (int i = 2; i < p_src_len; i++) {
			const char32_t c = p_src[i];
			if (c == ';') {
				const int64_t value = String::to_int(p_src + 2, i - 2, !p_report);
				if (value < 1 || value > 4294967295LL) {
					return 0;
				}
				r_char = (char32_t)value;
				return i + 1;
			}
			if (!is_digit(c)) {
				return 0;
			}
		}
		return 0;
	}

	if (_has_entity(p_src, p_src_len, "&lt;", 4)) {
		r_char = '<';
		return 4;
	}
	if (_has_entity(p_src, p_src_len, "&gt;", 4)) {
		r_char = '>';
		return 4;
	}
	if (_has_entity(p_src, p_src_len, "&amp;", 5)) {
		r_char = '&';
		return 5;
	}
	if (_has_entity(p_src, p_src_len, "&quot;", 6)) {
		r_char = '"';
		return 6;
	}
	if (_has_entity(p_src, p_src_len, "&apos;", 6)) {
		r_char = '\'';
		return 6;
	}
	return 0;
}

// With p_dst null only counts the output characters.
static int _xml_unescape(const char32_t *p_src, int p_src_len, char32_t *p_dst) {
	const bool report = p_dst == nullptr;
	int len = 0;
	while (p_src_len > 0) {
		char32_t c = *p_src;
		int eat = 1;
		if (c == '&') {
			char32_t decoded = 0;
			const int entity_len = _xml_entity_at(p_src, p_src_len, report, decoded);
			if (entity_len > 0) {
				c = decoded;
				eat = entity_len;
			}
		}
		if (p_dst) {
			*p_dst++ = c;
		}
		len++;
		p_src += eat;
		p_src_len -= eat;
	}
	return len;
}

String String::xml_unescape() const {
	const int src_len = length();
	const int len = _xml_unescape(get_data(), src_len, nullptr);
	if (len == 0) {
		return String();
	}
	if (len == src_len) {
		// Nothing was decoded.
		return *this;
	}
	String ret;
	if (ret.resize((int64_t)len + 1) != OK) {
		return String();
	}
	char32_t *dst = ret.ptrw();
	_xml_unescape(get_data(), src_len, dst);
	dst[len] = 0;
	return ret;
}

String String::uri_encode() const {
	static const char hex[] = "0123456789ABCDEF";
	const CharBuffer utf8 = to_utf8();
	const int src_len = utf8.length();
	const uint8_t *src = reinterpret_cast<const uint8_t *>(utf8.get_data());

	LocalVector<char32_t> out;
	out.reserve((uint32_t)src_len);
	for (int i = 0; i < src_len; i++) {
		const uint8_t ord = src[i];
		const bool unreserved = (ord >= 'a' && ord <= 'z') || (ord >= 'A' && ord <= 'Z') || (ord >= '0' && ord <= '9') || ord == '-' || ord == '.' || ord == '_' || ord == '~';
		if (unreserved) {
			out.push_back(ord);
		} else {
			out.push_back('%');
			out.push_back((uint8_t)hex[ord >> 4]);
			out.push_back((uint8_t)hex[ord & 0xF]);
		}
	}
	return String(Span<char32_t>(out.ptr(), out.size()));
}

static String _uri_decode(const String &p_src, bool p_plus_is_space) {
	const CharBuffer utf8 = p_src.to_utf8();
	const int src_len = utf8.length();
	const uint8_t *src = reinterpret_cast<const uint8_t *>(utf8.get_data());
	// Only decimal digits and upper-case letters may follow a "%"; the pair is
	// then read as hexadecimal up to the first character that is not.
	auto escape_byte = [](uint8_t p_byte) { return (p_byte >= '0' && p_byte <= '9') || (p_byte >= 'A' && p_byte <= 'Z'); };

	LocalVector<char> out;
	out.reserve((uint32_t)src_len);
	for (int i = 0; i < src_len; i++) {
		const uint8_t ord = src[i];
		if (ord == '%' && i + 2 < src_len && escape_byte(src[i + 1]) && escape_byte(src[i + 2])) {
			uint8_t value = 0;
			for (int j = 1; j <= 2; j++) {
				const int digit = hex_digit_value(src[i + j]);
				if (digit < 0) {
					break;
				}
				value = (uint8_t)(value * 16 + digit);
			}
			out.push_back((char)value);
			i += 2;
		} else if (p_plus_is_space && ord == '+') {
			out.push_back(' ');
		} else {
			out.push_back((char)ord);
		}
	}

	String ret;
	if (!out.is_empty()) {
		ret.append_utf8(out.ptr(), (int)out.size());
	}
	return ret;
}

String String::uri_decode() const {
	return _uri_decode(*this, true);
}

String String::uri_file_decode() const {
	return _uri_decode(*this, false);
}

String String::quote_key_if_needed() const {
	const int len = length();
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '"' || c == ';' || c == '=' || c == '[' || c == ']' || c < 33 || c > 126) {
			return "\"" + c_escape_keep_newlines() + "\"";
		}
	}
	return *this;
}
