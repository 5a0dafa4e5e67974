#pragma once

#include "core/variant/variant.h"

#include <cstring>

// The release of bare values: compiled script code and extensions keep values
// of the built-in types outside any Variant (the results of pointer-form
// constructors, operators and methods) and release them through this table.
// Only the types whose bare value owns memory have an entry.

// Releases one bare value of T in place; the storage then holds no live value.
template <typename T>
struct VariantDestruct {
	static void ptr_destruct(void *p_base) {
		reinterpret_cast<T *>(p_base)->~T();
	}
};

// Strings and packed arrays are one pointer to a copy-on-write block; the
// storage is left holding a null pointer, which callers may test. Cleared
// after the destructor because the compiler may drop the destructor's own
// stores to an object that ends there.
template <typename T>
struct VariantDestructCopyOnWrite {
	static_assert(sizeof(T) == sizeof(void *), "a copy-on-write handle is one pointer");
	static void ptr_destruct(void *p_base) {
		reinterpret_cast<T *>(p_base)->~T();
		memset(p_base, 0, sizeof(T));
	}
};
