#pragma once

#include "core/string/ustring.h"
#include "core/templates/hash_set.h"

class Variant;

// JSON text of Variants.
class JSON {
	static void _stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision);

public:
	// Compact when the indent is empty; otherwise one member per line, each
	// level indented by one more copy of p_indent. Cycles, NaN, infinities
	// and excessive depth are written as fixed substitutes.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
};
