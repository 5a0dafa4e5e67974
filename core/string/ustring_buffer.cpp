#include "core/string/ustring.h"

#include "core/os/os.h"

#include <cstring>

/*************************************************************************/
/* Padding and quoting                                                   */
/*************************************************************************/

String String::lpad(int p_min_length, const String &p_character) const {
	// 64-bit: a very negative minimum must not wrap into a large count.
	const int64_t count = (int64_t)p_min_length - length();
	if (count < 1) {
		return *this;
	}
	return p_character.repeat((int)count) + *this;
}

String String::rpad(int p_min_length, const String &p_character) const {
	const int64_t count = (int64_t)p_min_length - length();
	if (count < 1) {
		return *this;
	}
	return *this + p_character.repeat((int)count);
}

String String::quote(const String &p_quotechar) const {
	return p_quotechar + *this + p_quotechar;
}

String String::surrounded_by(const String &p_quote) const {
	return p_quote + *this + p_quote;
}

String String::unquote() const {
	if (!is_quoted()) {
		return *this;
	}
	return substr(1, length() - 2);
}

/*************************************************************************/
/* Byte buffers                                                          */
/*************************************************************************/

// One allocation of the exact size and one copy. A failed allocation has
// already been reported by the allocator and leaves the result empty.
static PackedByteArray _bytes_of(const void *p_data, int64_t p_size) {
	PackedByteArray bytes;
	if (p_size <= 0 || bytes.resize(p_size) != OK) {
		return PackedByteArray();
	}
	memcpy(bytes.ptrw(), p_data, p_size);
	return bytes;
}

Vector<uint8_t> String::to_ascii_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const CharBuffer ascii = to_ascii(false);
	return _bytes_of(ascii.get_data(), ascii.length());
}

Vector<uint8_t> String::to_utf8_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const CharBuffer utf8 = to_utf8();
	return _bytes_of(utf8.get_data(), utf8.length());
}

Vector<uint8_t> String::to_utf16_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const Char16Buffer utf16 = to_utf16();
	return _bytes_of(utf16.get_data(), (int64_t)utf16.length() * (int64_t)sizeof(char16_t));
}

Vector<uint8_t> String::to_utf32_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	return _bytes_of(get_data(), (int64_t)length() * (int64_t)sizeof(char32_t));
}

Vector<uint8_t> String::to_wchar_buffer() const {
	// Wide characters are 32 bits here (checked in ustring.h).
	return to_utf32_buffer();
}

Vector<uint8_t> String::to_multibyte_char_buffer(const String &p_encoding) const {
	const OS *os = OS::get_singleton();
	if (!os) {
		// Before the platform exists there is no conversion to ask for.
		return PackedByteArray();
	}
	return os->string_to_multibyte(p_encoding, *this);
}
