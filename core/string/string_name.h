#pragma once

#include "core/string/ustring.h"
#include "core/typedefs.h"

#include <atomic>

// An interned text. Every distinct text lives once in a process-wide table of
// reference-counted entries, and a name is a single pointer to its entry (null
// for the empty name), so equality and hashing never touch the text.
//
// The table exists between setup() and cleanup(); names may be made, copied
// and released only in between.
class StringName {
	friend class StringNameTestAccess;

	struct _Data {
		std::atomic<uint32_t> refcount{ 0 };
		// How many of the references were taken by static names, which are
		// never released while the table is configured.
		std::atomic<uint32_t> static_count{ 0 };
		String name;
		// Lookups that found this entry while debug_stringnames was on.
		uint32_t debug_references = 0;
		// The full hash of the text; its low 16 bits select the bucket.
		uint32_t hash = 0;
		_Data *prev = nullptr;
		_Data *next = nullptr;
	};

	// The buckets, their mutex and the entry allocator (string_name.cpp).
	struct _Table;
	static _Table _table;

	static inline bool configured = false;

	_Data *_data = nullptr;

	// Shared tail of both interning constructors; the text is either a C
	// string or a String.
	template <typename T>
	void _intern(const T &p_text, uint32_t p_hash, bool p_is_static);

public:
	// Set by "--debug-stringnames": keeps every name alive until tear-down and
	// counts lookups for the ranking printed then.
	static inline bool debug_stringnames = false;

	static void setup();
	static void cleanup();

	static uint32_t get_empty_hash();

	void unref();

	_FORCE_INLINE_ bool is_empty() const { return _data == nullptr; }

	// Identity of entries: no text is read.
	_FORCE_INLINE_ bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	_FORCE_INLINE_ bool operator!=(const StringName &p_name) const { return _data != p_name._data; }

	bool operator==(const String &p_name) const;
	bool operator==(const char *p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }
	bool operator!=(const char *p_name) const { return !(*this == p_name); }

	_FORCE_INLINE_ uint32_t hash() const { return _data ? _data->hash : get_empty_hash(); }

	// The address of the interned entry (null for the empty name): a cheap
	// identity that orders names within one run.
	_FORCE_INLINE_ const void *data_unique_pointer() const { return (const void *)_data; }

	_FORCE_INLINE_ int length() const { return _data ? _data->name.length() : 0; }

	// Indices up to length() + 1 are readable (the last two read 0); the
	// empty name has no readable index.
	const char32_t &operator[](int p_index) const;

	operator String() const {
		if (_data) {
			return _data->name;
		}
		return String();
	}

	StringName &operator=(const StringName &p_name);
	// Takes over the other name's reference without touching the counts.
	StringName &operator=(StringName &&p_name);

	StringName(const StringName &p_name);
	StringName(const char *p_name, bool p_is_static = false);
	StringName(const String &p_name, bool p_is_static = false);
	StringName() = default;

	_FORCE_INLINE_ ~StringName() {
		// After tear-down the entries are gone; leftover names (static ones
		// destroyed at exit, leaked ones) must not touch them.
		if (likely(configured) && _data) {
			unref();
		}
	}
};

bool operator==(const char *p_name, const StringName &p_string_name);
bool operator!=(const char *p_name, const StringName &p_string_name);
