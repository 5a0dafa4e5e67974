#include "core/string/char_buffer.h"

CharBuffer::CharBuffer(const char *p_cstr) :
		CharBuffer(p_cstr, p_cstr ? (int64_t)strlen(p_cstr) : 0) {}

CharBuffer::CharBuffer(const char *p_cstr, int64_t p_length) {
	if (!p_cstr || p_length <= 0) {
		return;
	}
	if (_cowdata.resize(p_length + 1) != OK) {
		return;
	}
	char *dst = _cowdata.ptrw();
	memcpy(dst, p_cstr, p_length);
	dst[p_length] = 0;
}

bool CharBuffer::operator==(const CharBuffer &p_other) const {
	if (length() != p_other.length()) {
		return false;
	}
	return memcmp(get_data(), p_other.get_data(), length()) == 0;
}

bool CharBuffer::operator==(const char *p_cstr) const {
	if (!p_cstr) {
		return is_empty();
	}
	return strcmp(get_data(), p_cstr) == 0;
}
