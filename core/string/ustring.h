#pragma once

#include "core/string/char_buffer.h"
#include "core/templates/cowdata.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

// The engine's text value: a copy-on-write run of 32-bit code points, always
// terminated by a 0 character inside its buffer.
class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;

	// Grows the buffer to p_length characters plus the terminator and makes it
	// private. Fatal when the buffer cannot be made private.
	Error _resize_chars(int64_t p_length) { return _cowdata.resize(p_length + 1); }

public:
	// Storage.

	_FORCE_INLINE_ int size() const { return (int)_cowdata.size(); }
	_FORCE_INLINE_ int length() const {
		int s = size();
		return s ? s - 1 : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	_FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
	// Never null: callers can always walk to the terminator.
	_FORCE_INLINE_ const char32_t *get_data() const { return size() ? ptr() : &_null; }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ void clear() { _cowdata._unref(); }

	// Indices up to length() + 1 read the terminator (0); anything else is a
	// fatal out-of-bounds read.
	_FORCE_INLINE_ const char32_t &operator[](int p_index) const {
		const int len = length();
		if (unlikely(p_index == len || p_index == len + 1)) {
			return _null;
		}
		return _cowdata.get(p_index);
	}
	_FORCE_INLINE_ void set(int p_index, char32_t p_char) { _cowdata.set(p_index, p_char); }

	String substr(int p_from, int p_chars = -1) const;

	// Building from 8-bit, UTF-8, UTF-16 and 32-bit input.

	void append_latin1(const Span<char> &p_cstr);
	void append_latin1(const char *p_cstr) { append_latin1(Span<char>(p_cstr)); }
	Error append_ascii(const Span<char> &p_range);
	Error append_utf8(const char *p_utf8, int p_len = -1);
	Error append_utf16(const char16_t *p_utf16, int p_len = -1, bool p_default_little_endian = true);
	Error append_utf32(const Span<char32_t> &p_cstr);
	void append_utf32_unchecked(const Span<char32_t> &p_cstr);

	static void print_unicode_error(const String &p_message, bool p_critical = false);

	// Encoding.

	CharBuffer to_ascii(bool p_allow_extended = false) const;
	CharBuffer to_utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	Char16Buffer to_utf16() const;

	// Numbers as text.

	static String num_int64(int64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int p_base = 10, bool p_capitalize_hex = false);

	// Concatenation and assignment.

	String &operator+=(const String &p_str);
	String &operator+=(const char *p_str);
	String &operator+=(const wchar_t *p_str);
	String &operator+=(const char32_t *p_str);
	String &operator+=(char32_t p_char);

	String operator+(const String &p_str) const;
	String operator+(const char *p_str) const;
	String operator+(const wchar_t *p_str) const;
	String operator+(const char32_t *p_str) const;
	String operator+(char32_t p_char) const;

	String &operator=(const char *p_str);
	String &operator=(const wchar_t *p_str);
	String &operator=(const char32_t *p_str);

	// Equality.

	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const { return !(*this == p_str); }
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const { return !(*this == p_str); }
	bool operator==(const char32_t *p_str) const;
	bool operator!=(const char32_t *p_str) const { return !(*this == p_str); }
	bool operator==(const wchar_t *p_str) const;
	bool operator!=(const wchar_t *p_str) const { return !(*this == p_str); }
	bool operator==(const Span<char32_t> &p_span) const;

	_FORCE_INLINE_ String() = default;
	_FORCE_INLINE_ String(const String &p_str) = default;
	_FORCE_INLINE_ String(String &&p_str) = default;
	_FORCE_INLINE_ String &operator=(const String &p_str) = default;
	_FORCE_INLINE_ String &operator=(String &&p_str) = default;

	String(const char *p_str) { append_latin1(p_str); }
	String(const wchar_t *p_str);
	String(const char32_t *p_str);
	String(const char *p_str, int p_clip_to_len);
	String(const char32_t *p_str, int p_clip_to_len);
	explicit String(const Span<char32_t> &p_span) { append_utf32(p_span); }
};

String operator+(const char *p_chr, const String &p_str);
String operator+(const wchar_t *p_chr, const String &p_str);
String operator+(const char32_t *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

bool operator==(const char *p_chr, const String &p_str);
bool operator==(const wchar_t *p_chr, const String &p_str);
bool operator==(const char32_t *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
bool operator!=(const wchar_t *p_chr, const String &p_str);
bool operator!=(const char32_t *p_chr, const String &p_str);

static_assert(sizeof(wchar_t) == sizeof(char32_t), "wide characters are 32-bit on the supported platforms");
