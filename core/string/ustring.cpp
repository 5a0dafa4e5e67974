#include "core/string/ustring.h"

#include "core/string/print_string.h"

#include <cwchar>

static constexpr char32_t REPLACEMENT_CHAR = 0xfffd;

// Fills a report pattern's "%x" (lower-case hexadecimal) and "%d" (decimal)
// directives with the given unsigned values, in order.
static String _unicode_report(const char *p_pattern, std::initializer_list<uint64_t> p_values) {
	String out;
	const uint64_t *value = p_values.begin();
	const char *run = p_pattern;
	const char *c = p_pattern;
	while (*c) {
		if (c[0] == '%' && (c[1] == 'x' || c[1] == 'd') && value != p_values.end()) {
			out.append_latin1(Span<char>(run, c - run));
			out += String::num_uint64(*value++, c[1] == 'x' ? 16 : 10);
			c += 2;
			run = c;
		} else {
			c++;
		}
	}
	out.append_latin1(Span<char>(run, c - run));
	return out;
}

void String::print_unicode_error(const String &p_message, bool p_critical) {
	String text;
	if (p_critical) {
		text = U"Unicode parsing error, some characters were replaced with \ufffd (U+FFFD): ";
	} else {
		text = "Unicode parsing error: ";
	}
	text += p_message;
	print_error_text(text);
}

#define UNICODE_ERROR(m_critical, m_pattern, ...) \
	String::print_unicode_error(_unicode_report(m_pattern, { __VA_ARGS__ }), m_critical)

// The length after appending p_extra characters. A count beyond any String's
// limit is saturated so that it fails the size check instead of overflowing.
static _FORCE_INLINE_ int64_t _appended_length(int p_length, int64_t p_extra) {
	return (int64_t)p_length + MIN(p_extra, (int64_t)INT32_MAX);
}

/*************************************************************************/
/* Storage                                                               */
/*************************************************************************/

String String::substr(int p_from, int p_chars) const {
	const int len = length();
	// 64-bit so that extreme starts and counts cannot overflow.
	int64_t count = p_chars;
	if (count == -1) {
		count = (int64_t)len - p_from;
	}
	if (is_empty() || p_from < 0 || p_from >= len || count <= 0) {
		return String();
	}
	if (p_from + count > len) {
		count = len - p_from;
	}
	if (p_from == 0 && count == len) {
		return *this;
	}

	String s;
	if (s._resize_chars(count) != OK) {
		return String();
	}
	char32_t *dst = s._cowdata.ptrw();
	memcpy(dst, get_data() + p_from, count * sizeof(char32_t));
	dst[count] = 0;
	return s;
}

/*************************************************************************/
/* Decoders                                                              */
/*************************************************************************/

void String::append_latin1(const Span<char> &p_cstr) {
	if (p_cstr.is_empty()) {
		return;
	}

	const int prev_length = length();
	const int64_t count = p_cstr.size();
	if (_resize_chars(_appended_length(prev_length, count)) != OK) {
		return; // Out of memory: reported by the allocator, nothing written.
	}

	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr.ptr());
	const uint8_t *end = src + count;
	char32_t *dst = _cowdata.ptrw() + prev_length;

	for (; src < end; ++src, ++dst) {
		if (unlikely(*src == 0)) {
			// NUL characters are not stored inside a String.
			print_unicode_error("Unexpected NUL character", true);
			*dst = REPLACEMENT_CHAR;
		} else {
			*dst = *src;
		}
	}
	*dst = 0;
}

Error String::append_ascii(const Span<char> &p_range) {
	if (p_range.is_empty()) {
		return OK;
	}

	const int prev_length = length();
	if (_resize_chars(_appended_length(prev_length, p_range.size())) != OK) {
		return ERR_OUT_OF_MEMORY;
	}

	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_range.ptr());
	const uint8_t *end = src + p_range.size();
	char32_t *dst = _cowdata.ptrw() + prev_length;

	Error decode_error = OK;
	for (; src < end; ++src, ++dst) {
		const uint8_t chr = *src;
		if (unlikely(chr > 127)) {
			UNICODE_ERROR(true, "Invalid ASCII codepoint (%x)", chr);
			decode_error = ERR_INVALID_DATA;
			*dst = REPLACEMENT_CHAR;
		} else if (unlikely(chr == 0)) {
			print_unicode_error("Unexpected NUL character", true);
			*dst = REPLACEMENT_CHAR;
		} else {
			*dst = chr;
		}
	}
	*dst = 0;
	return decode_error;
}

// True when p_chars points into this String's own buffer, which an append
// may move or an assignment release before the characters are read.
bool String::_is_own_data(const char32_t *p_chars) const {
	const char32_t *own = ptr();
	return own && p_chars >= own && p_chars < own + size();
}

// A private copy of characters, in a block of its own.
CowData<char32_t> String::_copy_chars(const Span<char32_t> &p_chars) {
	CowData<char32_t> copy;
	if (copy.resize(p_chars.size()) == OK && p_chars.size()) {
		memcpy(copy.ptrw(), p_chars.ptr(), p_chars.size() * sizeof(char32_t));
	}
	return copy;
}

Error String::append_utf32(const Span<char32_t> &p_cstr) {
	if (p_cstr.is_empty()) {
		return OK;
	}
	if (unlikely(_is_own_data(p_cstr.ptr()))) {
		const CowData<char32_t> copy = _copy_chars(p_cstr);
		return append_utf32(Span<char32_t>(copy.ptr(), copy.size()));
	}

	const int prev_length = length();
	if (_resize_chars(_appended_length(prev_length, p_cstr.size())) != OK) {
		return ERR_OUT_OF_MEMORY;
	}

	const char32_t *src = p_cstr.ptr();
	const char32_t *end = src + p_cstr.size();
	char32_t *dst = _cowdata.ptrw() + prev_length;

	Error error = OK;
	for (; src < end; ++src, ++dst) {
		const char32_t chr = *src;
		if (unlikely(chr == 0)) {
			print_unicode_error("Unexpected NUL character", true);
			*dst = REPLACEMENT_CHAR;
			error = ERR_PARSE_ERROR;
		} else if (unlikely((chr & 0xfffff800) == 0xd800)) {
			UNICODE_ERROR(true, "Unpaired surrogate (%x)", (uint64_t)chr);
			*dst = REPLACEMENT_CHAR;
			error = ERR_PARSE_ERROR;
		} else if (unlikely(chr > 0x10ffff)) {
			UNICODE_ERROR(true, "Invalid unicode codepoint (%x)", (uint64_t)chr);
			*dst = REPLACEMENT_CHAR;
			error = ERR_PARSE_ERROR;
		} else {
			*dst = chr;
		}
	}
	*dst = 0;
	return error;
}

void String::append_utf32_unchecked(const Span<char32_t> &p_cstr) {
	if (unlikely(!p_cstr.is_empty() && _is_own_data(p_cstr.ptr()))) {
		const CowData<char32_t> copy = _copy_chars(p_cstr);
		append_utf32_unchecked(Span<char32_t>(copy.ptr(), copy.size()));
		return;
	}
	const int prev_length = length();
	if (_resize_chars(_appended_length(prev_length, p_cstr.size())) != OK) {
		return;
	}
	char32_t *dst = _cowdata.ptrw() + prev_length;
	if (!p_cstr.is_empty()) {
		memcpy(dst, p_cstr.ptr(), p_cstr.size() * sizeof(char32_t));
	}
	dst[p_cstr.size()] = 0;
}

// Decodes the sequence led by the byte at p_src the long way, reporting
// whatever is wrong with it. Gives the number of bytes consumed and sets
// r_char to the character, or to U+FFFD with r_valid false. Kept out of line
// so that the decoding loop stays small.
static _NO_INLINE_ int _utf8_decode_checked(const uint8_t *p_src, const uint8_t *p_limit, char32_t &r_char, bool &r_valid) {
	const uint8_t c = *p_src;
	// Bytes at or beyond the end read as 0.
	auto byte_at = [&](const uint8_t *p) -> uint8_t { return p < p_limit ? *p : 0; };
	auto is_cont = [](uint8_t b) { return (b & 0xc0) == 0x80; };

	int step = 1;
	bool valid = false;
	char32_t value = 0;

	if ((c & 0xe0) == 0xc0) {
		if (p_src + 1 >= p_limit) {
			UNICODE_ERROR(true, "Missing %x UTF-8 continuation byte", c);
		} else {
			const uint8_t f = p_src[1];
			if (!is_cont(f)) {
				UNICODE_ERROR(false, "Byte %x is not a correct continuation byte after %x", f, c);
			} else if ((c & 0x1e) == 0) {
				UNICODE_ERROR(false, "Overlong encoding (%x %x)", c, f);
			} else {
				value = ((char32_t)(c & 0x1f) << 6) | (f & 0x3f);
				step = 2;
				valid = true;
			}
		}
	} else if ((c & 0xf0) == 0xe0) {
		// A 0 byte ends the text: nothing after it is read.
		const uint8_t f = byte_at(p_src + 1);
		const uint8_t g = f ? byte_at(p_src + 2) : 0;
		const uint8_t f_lo = c == 0xe0 ? 0xa0 : 0x80;
		const uint8_t f_hi = c == 0xed ? 0x9f : 0xbf;
		if (f == 0) {
			UNICODE_ERROR(true, "Missing %x UTF-8 continuation byte", c);
		} else if (f < f_lo || f > f_hi) {
			UNICODE_ERROR(false, "Byte %x is not a correct continuation byte after %x", f, c);
		} else if (g != 0 && !is_cont(g)) {
			UNICODE_ERROR(false, "Byte %x is not a correct continuation byte after %x %x", g, c, f);
			step = 2;
		} else if (g == 0) {
			UNICODE_ERROR(true, "Missing %x %x UTF-8 continuation byte", c, f);
		} else {
			value = ((char32_t)(c & 0x0f) << 12) | ((char32_t)(f & 0x3f) << 6) | (g & 0x3f);
			if ((value >> 6) < 0x800 >> 6) {
				UNICODE_ERROR(false, "Overlong encoding (%x %x %x)", c, f, g);
			} else {
				step = 3;
				valid = true;
			}
		}
	} else if ((c & 0xf8) == 0xf0) {
		const uint8_t f = byte_at(p_src + 1);
		const uint8_t g = f ? byte_at(p_src + 2) : 0;
		const uint8_t h = g ? byte_at(p_src + 3) : 0;
		const uint8_t f_lo = c == 0xf0 ? 0x90 : 0x80;
		const uint8_t f_hi = c == 0xf4 ? 0x8f : 0xbf;
		if (f >= f_lo && f <= f_hi && is_cont(g) && is_cont(h)) {
			if ((c & 0x07) == 0 && (f & 0x30) == 0) {
				UNICODE_ERROR(false, "Overlong encoding (%x %x %x %x)", c, f, g, h);
			} else {
				const char32_t high = ((char32_t)(c & 0x07) << 18) | ((char32_t)(f & 0x3f) << 12);
				const char32_t full = high | ((char32_t)(g & 0x3f) << 6) | (h & 0x3f);
				if (high >= 0x110000) {
					UNICODE_ERROR(true, "Invalid unicode codepoint (%d)", (uint64_t)full);
				} else {
					value = full;
					step = 4;
					valid = true;
				}
			}
		} else if (f == 0) {
			UNICODE_ERROR(true, "Missing %x UTF-8 continuation byte", c);
		} else if (f < f_lo || f > f_hi) {
			UNICODE_ERROR(false, "Byte %x is not a correct continuation byte after %x", f, c);
		} else if (g == 0) {
			UNICODE_ERROR(true, "Missing %x %x UTF-8 continuation byte", c, f);
		} else if (!is_cont(g)) {
			UNICODE_ERROR(false, "Byte %x is not a correct continuation byte after %x %x", g, c, f);
			step = 2;
		} else if (h == 0) {
			UNICODE_ERROR(true, "Missing %x %x %x UTF-8 continuation byte", c, f, g);
		} else {
			UNICODE_ERROR(false, "Byte %x is not a correct continuation byte after %x %x %x", h, c, f, g);
			step = 3;
		}
	} else {
		UNICODE_ERROR(true, "Invalid UTF-8 leading byte (%x)", c);
	}

	r_char = valid ? value : REPLACEMENT_CHAR;
	r_valid = valid;
	return step;
}

Error String::append_utf8(const char *p_utf8, int p_len) {
	if (!p_utf8) {
		return ERR_INVALID_DATA;
	}

	// Skip a byte-order mark.
	if (p_len < 0 || p_len >= 3) {
		const uint8_t *u = reinterpret_cast<const uint8_t *>(p_utf8);
		// With a negative length the text is NUL-terminated, so these reads
		// stop at the terminator before running past it.
		if (u[0] == 0xef && u[1] == 0xbb && u[2] == 0xbf) {
			p_utf8 += 3;
			if (p_len >= 0) {
				p_len -= 3;
			}
		}
	}
	if (p_len < 0) {
		p_len = (int)strlen(p_utf8);
	}

	const int prev_length = length();
	// One character per byte at most; shrunk to the decoded count afterwards.
	if (_resize_chars((int64_t)prev_length + p_len) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = _cowdata.ptrw() + prev_length;
	char32_t *const dst_start = dst;

	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_utf8);
	const uint8_t *const limit = src + p_len;
	bool had_error = false;

	auto is_cont = [](uint8_t b) { return (b & 0xc0) == 0x80; };

	// Well-formed sequences whose bytes all lie inside the text are decoded
	// here; anything else (including every malformed case) goes through
	// _utf8_decode_checked, which reports it.
	while (src < limit) {
		const uint8_t c = *src;
		if (c < 0x80) {
			if (c == 0) {
				break; // A 0 byte ends the text, without a report.
			}
			*dst++ = c;
			src++;
			// Stay in a tight loop for the rest of an ASCII run. Bytes are read
			// one at a time: a length beyond the text must not lead to reads
			// past its terminating 0.
			while (src < limit && (uint8_t)(*src - 1) < 0x7f) {
				*dst++ = *src++;
			}
			continue;
		}

		const ptrdiff_t avail = limit - src;
		if (c >= 0xc2 && c <= 0xdf) {
			if (avail >= 2 && is_cont(src[1])) {
				*dst++ = ((char32_t)(c & 0x1f) << 6) | (src[1] & 0x3f);
				src += 2;
				continue;
			}
		} else if ((c & 0xf0) == 0xe0) {
			if (avail >= 3) {
				// The bounds on the second byte exclude overlong forms and
				// the surrogates.
				const uint8_t f = src[1];
				const uint8_t f_lo = c == 0xe0 ? 0xa0 : 0x80;
				const uint8_t f_hi = c == 0xed ? 0x9f : 0xbf;
				if (f >= f_lo && f <= f_hi && is_cont(src[2])) {
					*dst++ = ((char32_t)(c & 0x0f) << 12) | ((char32_t)(f & 0x3f) << 6) | (src[2] & 0x3f);
					src += 3;
					continue;
				}
			}
		} else if (c >= 0xf0 && c <= 0xf4) {
			if (avail >= 4) {
				// The bounds on the second byte exclude overlong forms and
				// values above U+10FFFF.
				const uint8_t f = src[1];
				const uint8_t f_lo = c == 0xf0 ? 0x90 : 0x80;
				const uint8_t f_hi = c == 0xf4 ? 0x8f : 0xbf;
				if (f >= f_lo && f <= f_hi && is_cont(src[2]) && is_cont(src[3])) {
					*dst++ = ((char32_t)(c & 0x07) << 18) | ((char32_t)(f & 0x3f) << 12) | ((char32_t)(src[2] & 0x3f) << 6) | (src[3] & 0x3f);
					src += 4;
					continue;
				}
			}
		}

		char32_t chr;
		bool valid;
		src += _utf8_decode_checked(src, limit, chr, valid);
		*dst++ = chr;
		had_error |= !valid;
	}

	const int64_t decoded = dst - dst_start;
	*dst = 0;
	_cowdata.resize((int64_t)prev_length + decoded + 1);
	return had_error ? ERR_INVALID_DATA : OK;
}

Error String::append_utf16(const char16_t *p_utf16, int p_len, bool p_default_little_endian) {
	if (!p_utf16) {
		return ERR_INVALID_DATA;
	}
	if (p_len == 0) {
		return OK;
	}

	const bool host_little_endian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
	bool byteswap = p_default_little_endian != host_little_endian;

	const char16_t *ptrtmp = p_utf16;
	if (*ptrtmp == 0xfeff) {
		byteswap = false; // Native order.
		ptrtmp++;
		if (p_len >= 0) {
			p_len--;
		}
	} else if (*ptrtmp == 0xfffe) {
		byteswap = true; // Swapped order.
		ptrtmp++;
		if (p_len >= 0) {
			p_len--;
		}
	}
	if (p_len == 0) {
		return OK;
	}

	auto unit_at = [&](int64_t i) -> char16_t {
		char16_t u = ptrtmp[i];
		return byteswap ? (char16_t)((u >> 8) | (u << 8)) : u;
	};
	auto is_lead = [](char16_t u) { return (u & 0xfc00) == 0xd800; };
	auto is_trail = [](char16_t u) { return (u & 0xfc00) == 0xdc00; };

	// First pass: count the characters and report unpaired surrogates.
	Error error = OK;
	int64_t units = 0;
	int64_t str_size = 0;
	char16_t prev = 0;
	bool prev_is_lead = false;
	while ((p_len < 0 || units < p_len) && ptrtmp[units] != 0) {
		const char16_t c = unit_at(units);
		if (prev_is_lead) {
			if (is_trail(c)) {
				// The pair was counted at its lead.
				prev_is_lead = false;
			} else {
				UNICODE_ERROR(false, "Unpaired lead surrogate (%x [trail?] %x)", prev, c);
				error = ERR_PARSE_ERROR;
				str_size++;
				prev_is_lead = is_lead(c);
			}
		} else if (is_lead(c)) {
			str_size++;
			prev_is_lead = true;
		} else {
			if (is_trail(c)) {
				UNICODE_ERROR(false, "Unpaired trail surrogate (%x [lead?] %x)", prev, c);
				error = ERR_PARSE_ERROR;
			}
			str_size++;
		}
		prev = c;
		units++;
	}
	if (prev_is_lead) {
		UNICODE_ERROR(false, "Unpaired lead surrogate (%x [eol])", prev);
		error = ERR_PARSE_ERROR;
	}

	if (str_size == 0) {
		return OK;
	}

	const int prev_length = length();
	if (_resize_chars((int64_t)prev_length + str_size) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = _cowdata.ptrw() + prev_length;
	dst[str_size] = 0;

	// Second pass: pairs become one character, unpaired surrogates are kept.
	for (int64_t i = 0; i < units; i++) {
		const char16_t c = unit_at(i);
		if (is_lead(c) && i + 1 < units && is_trail(unit_at(i + 1))) {
			*dst++ = ((char32_t)c << 10) + unit_at(i + 1) - 56613888;
			i++;
		} else {
			*dst++ = c;
		}
	}
	return error;
}

/*************************************************************************/
/* Encoders                                                              */
/*************************************************************************/

CharBuffer String::to_ascii(bool p_allow_extended) const {
	if (is_empty()) {
		return CharBuffer();
	}

	CharBuffer cs;
	if (cs._cowdata.resize(size()) != OK) {
		return CharBuffer();
	}
	char *dst = cs._cowdata.ptrw();
	const char32_t *src = get_data();
	const char32_t limit = p_allow_extended ? 0x100 : 0x80;
	for (int i = 0; i < size(); i++) {
		const char32_t c = src[i];
		if (c < limit) {
			dst[i] = (char)c;
		} else {
			UNICODE_ERROR(false, "Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", (uint64_t)c);
			dst[i] = 0x20;
		}
	}
	return cs;
}

CharBuffer String::to_utf8(Vector<uint8_t> *r_ch_length_map) const {
	const int l = length();
	if (!l) {
		return CharBuffer();
	}

	uint8_t *map = nullptr;
	if (r_ch_length_map) {
		r_ch_length_map->resize(l);
		map = r_ch_length_map->ptrw();
	}

	const char32_t *d = get_data();
	int64_t fl = 0;
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		int bytes;
		if (c < 0x80) {
			bytes = 1;
		} else if (c < 0x800) {
			bytes = 2;
		} else if (c < 0x10000) {
			bytes = 3;
		} else if (c < 0x200000) {
			bytes = 4;
		} else if (c < 0x4000000) {
			UNICODE_ERROR(false, "Invalid unicode codepoint (%x)", (uint64_t)c);
			bytes = 5;
		} else if (c < 0x80000000) {
			UNICODE_ERROR(false, "Invalid unicode codepoint (%x)", (uint64_t)c);
			bytes = 6;
		} else {
			UNICODE_ERROR(true, "Invalid unicode codepoint (%x), cannot represent as UTF-8", (uint64_t)c);
			bytes = 3;
		}
		fl += bytes;
		if (map) {
			map[i] = (uint8_t)bytes;
		}
	}

	CharBuffer utf8s;
	if (utf8s._cowdata.resize(fl + 1) != OK) {
		return CharBuffer();
	}
	uint8_t *cdst = reinterpret_cast<uint8_t *>(utf8s._cowdata.ptrw());

#define APPEND_CHAR(m_c) *(cdst++) = (uint8_t)(m_c)
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c < 0x80) {
			APPEND_CHAR(c);
		} else if (c < 0x800) {
			APPEND_CHAR(uint32_t(0xc0 | ((c >> 6) & 0x1f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else if (c < 0x10000) {
			APPEND_CHAR(uint32_t(0xe0 | ((c >> 12) & 0x0f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 6) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else if (c < 0x200000) {
			APPEND_CHAR(uint32_t(0xf0 | ((c >> 18) & 0x07)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 12) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 6) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else if (c < 0x4000000) {
			APPEND_CHAR(uint32_t(0xf8 | ((c >> 24) & 0x03)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 18) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 12) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 6) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else if (c < 0x80000000) {
			APPEND_CHAR(uint32_t(0xfc | ((c >> 30) & 0x01)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 24) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 18) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 12) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | ((c >> 6) & 0x3f)));
			APPEND_CHAR(uint32_t(0x80 | (c & 0x3f)));
		} else {
			UNICODE_ERROR(true, "Non scalar value (%x)", (uint64_t)c);
			APPEND_CHAR(0xef);
			APPEND_CHAR(0xbf);
			APPEND_CHAR(0xbd);
		}
	}
#undef APPEND_CHAR
	*cdst = 0;

	return utf8s;
}

Char16Buffer String::to_utf16() const {
	const int l = length();
	if (!l) {
		return Char16Buffer();
	}

	const char32_t *d = get_data();
	int64_t fl = 0;
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c <= 0xffff) {
			if ((c & 0xfffff800) == 0xd800) {
				UNICODE_ERROR(false, "Unpaired surrogate (%x)", (uint64_t)c);
			}
			fl += 1;
		} else if (c <= 0x10ffff) {
			fl += 2;
		} else {
			UNICODE_ERROR(true, "Invalid unicode codepoint (%x), cannot represent as UTF-16", (uint64_t)c);
			fl += 1;
		}
	}

	Char16Buffer utf16s;
	if (utf16s._cowdata.resize(fl + 1) != OK) {
		return Char16Buffer();
	}
	char16_t *cdst = utf16s._cowdata.ptrw();
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c <= 0xffff) {
			*cdst++ = (char16_t)c;
		} else if (c <= 0x10ffff) {
			*cdst++ = (char16_t)((c >> 10) + 0xd7c0);
			*cdst++ = (char16_t)((c & 0x3ff) | 0xdc00);
		} else {
			*cdst++ = 0xfffd;
		}
	}
	*cdst = 0;

	return utf16s;
}

/*************************************************************************/
/* Concatenation and assignment                                          */
/*************************************************************************/

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		// Share the other's buffer instead of copying characters.
		_cowdata = p_str._cowdata;
		return *this;
	}

	const int lhs_len = length();
	const int rhs_len = p_str.length();
	if (_resize_chars((int64_t)lhs_len + rhs_len) != OK) {
		return *this;
	}
	char32_t *dst = _cowdata.ptrw();
	if (rhs_len) {
		memcpy(dst + lhs_len, p_str.get_data(), rhs_len * sizeof(char32_t));
	}
	dst[lhs_len + rhs_len] = 0;
	return *this;
}

String &String::operator+=(const char *p_str) {
	append_latin1(p_str);
	return *this;
}

String &String::operator+=(const wchar_t *p_str) {
	append_utf32(Span<char32_t>(reinterpret_cast<const char32_t *>(p_str)));
	return *this;
}

String &String::operator+=(const char32_t *p_str) {
	append_utf32(Span<char32_t>(p_str));
	return *this;
}

String &String::operator+=(char32_t p_char) {
	append_utf32(Span<char32_t>(&p_char, 1));
	return *this;
}

String String::operator+(const String &p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const wchar_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char32_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res += p_char;
	return res;
}

String operator+(const char *p_chr, const String &p_str) {
	String tmp;
	tmp.append_latin1(p_chr);
	tmp += p_str;
	return tmp;
}

String operator+(const wchar_t *p_chr, const String &p_str) {
	String tmp;
	tmp += p_chr;
	tmp += p_str;
	return tmp;
}

String operator+(const char32_t *p_chr, const String &p_str) {
	String tmp;
	tmp += p_chr;
	tmp += p_str;
	return tmp;
}

String operator+(char32_t p_chr, const String &p_str) {
	String tmp;
	tmp.append_utf32(Span<char32_t>(&p_chr, 1));
	tmp += p_str;
	return tmp;
}

String &String::operator=(const char *p_str) {
	_cowdata.resize(0);
	append_latin1(p_str);
	return *this;
}

String &String::operator=(const wchar_t *p_str) {
	return *this = reinterpret_cast<const char32_t *>(p_str);
}

String &String::operator=(const char32_t *p_str) {
	if (unlikely(_is_own_data(p_str))) {
		// Releasing the buffer first would free the text being assigned.
		*this = String(p_str);
		return *this;
	}
	_cowdata.resize(0);
	*this += p_str;
	return *this;
}

String::String(const wchar_t *p_str) {
	*this += p_str;
}

String::String(const char32_t *p_str) {
	*this += p_str;
}

String::String(const char *p_str, int p_clip_to_len) {
	int64_t len = 0;
	if (p_str) {
		while (len < p_clip_to_len && p_str[len]) {
			len++;
		}
	}
	append_latin1(Span<char>(p_str, len));
}

String::String(const char32_t *p_str, int p_clip_to_len) {
	int64_t len = 0;
	if (p_str) {
		while (len < p_clip_to_len && p_str[len]) {
			len++;
		}
	}
	append_utf32(Span<char32_t>(p_str, len));
}

/*************************************************************************/
/* Equality                                                              */
/*************************************************************************/

bool String::operator==(const String &p_str) const {
	const int len = length();
	if (len != p_str.length()) {
		return false;
	}
	if (len == 0) {
		return true;
	}
	const char32_t *a = get_data();
	const char32_t *b = p_str.get_data();
	if (a == b) {
		return true;
	}
	return memcmp(a, b, len * sizeof(char32_t)) == 0;
}

bool String::operator==(const Span<char32_t> &p_span) const {
	if (length() != p_span.size()) {
		return false;
	}
	return p_span.size() == 0 || memcmp(get_data(), p_span.ptr(), p_span.size() * sizeof(char32_t)) == 0;
}

bool String::operator==(const char *p_str) const {
	// Bytes are Latin-1 code points.
	const uint8_t *b = reinterpret_cast<const uint8_t *>(p_str ? p_str : "");
	const char32_t *a = get_data();
	const int len = length();
	for (int i = 0; i < len; i++) {
		if (b[i] == 0 || a[i] != b[i]) {
			return false;
		}
	}
	return b[len] == 0;
}

bool String::operator==(const char32_t *p_str) const {
	const char32_t *b = p_str ? p_str : U"";
	const char32_t *a = get_data();
	const int len = length();
	for (int i = 0; i < len; i++) {
		if (b[i] == 0 || a[i] != b[i]) {
			return false;
		}
	}
	return b[len] == 0;
}

bool String::operator==(const wchar_t *p_str) const {
	return *this == reinterpret_cast<const char32_t *>(p_str);
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator==(const wchar_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator==(const char32_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool operator!=(const wchar_t *p_chr, const String &p_str) {
	// The run is decoded first, so invalid code points are reported and
	// compared in their replaced form.
	String run;
	run.append_utf32(Span<char32_t>(reinterpret_cast<const char32_t *>(p_chr)));
	return !(run == p_str);
}

bool operator!=(const char32_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}
