#pragma once

#include "core/templates/cowdata.h"

// An 8-bit, NUL-terminated copy-on-write buffer: what the Latin-1, ASCII and
// UTF-8 encoders of String return. No block means empty.
class CharBuffer {
	friend class String;

	CowData<char> _cowdata;
	static constexpr char _null = 0;

public:
	_FORCE_INLINE_ int size() const { return (int)_cowdata.size(); }
	// Bytes before the terminator.
	_FORCE_INLINE_ int length() const { return size() ? size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	_FORCE_INLINE_ const char *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ char *ptrw() { return _cowdata.ptrw(); }
	// Never null: an empty buffer gives a static empty C string.
	_FORCE_INLINE_ const char *get_data() const { return size() ? ptr() : &_null; }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ const char &operator[](int64_t p_index) const { return _cowdata.get(p_index); }

	bool operator==(const CharBuffer &p_other) const;
	bool operator==(const char *p_cstr) const;

	CharBuffer() = default;
	CharBuffer(const char *p_cstr);
	CharBuffer(const char *p_cstr, int64_t p_length);
};

// A 16-bit, NUL-terminated copy-on-write buffer: what the UTF-16 encoder of
// String returns.
class Char16Buffer {
	friend class String;

	CowData<char16_t> _cowdata;
	static constexpr char16_t _null = 0;

public:
	_FORCE_INLINE_ int size() const { return (int)_cowdata.size(); }
	_FORCE_INLINE_ int length() const { return size() ? size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	_FORCE_INLINE_ const char16_t *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ char16_t *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const char16_t *get_data() const { return size() ? ptr() : &_null; }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ const char16_t &operator[](int64_t p_index) const { return _cowdata.get(p_index); }
};
