#pragma once

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

// Collects fragments of text and joins them once, with a single allocation, at
// the end. Appending copies no text: Strings are shared and C strings are
// referenced, so a C string must stay valid and unchanged until the last
// as_string() (in practice they are literals).
class StringBuilder {
	int64_t string_length = 0;

	LocalVector<String> strings;
	LocalVector<const char *> c_strings;
	// One entry per append, in order: -1 for a String, otherwise the byte
	// length of the C string.
	LocalVector<int32_t> appended_strings;

public:
	void append(const String &p_string);
	void append(const char *p_cstring);

	// The joined text; the builder keeps its fragments and can go on.
	String as_string() const;
};
