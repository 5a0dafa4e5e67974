#pragma once

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

// The integer constants and enumerations of the global scope: the names
// scripts use without a class prefix (KEY_A, OK, TYPE_INT ...), listed by the
// documentation under "@GlobalScope" and by the extension API dump. Filled
// once during the core type registration, read-only afterwards, emptied at
// shutdown; no lock guards it.
class CoreConstants {
public:
	static void register_global_constants();
	static void unregister_global_constants();

	// Index queries: 0 <= p_index < get_global_constant_count().
	static int get_global_constant_count();
	static StringName get_global_constant_enum(int p_index);
	static bool is_global_constant_bitfield(int p_index);
	static bool get_ignore_value_in_docs(int p_index);
	static bool get_global_constant_ignore_value_in_docs(int p_index) { return get_ignore_value_in_docs(p_index); }
	static const char *get_global_constant_name(int p_index);
	static int64_t get_global_constant_value(int p_index);

	static bool is_global_constant(const StringName &p_name);
	// -1 with an error for a name that is not registered.
	static int get_global_constant_index(const StringName &p_name);
	static bool is_global_enum(const StringName &p_enum);
	// Sets each member's name to its value in p_values, leaving its other
	// entries alone.
	static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
	// Appends the enumeration names in the order their first member was
	// registered.
	static void get_global_enums(List<StringName> *r_values);
};
