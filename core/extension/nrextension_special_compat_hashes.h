#pragma once

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"

// Method hashes that older extensions present and that no bind of the method
// has any more, each mapped to the hash of a bind that answers for it. The
// extension manager fills the table when it is created and empties it when it
// goes; lookups in between need no lock because nothing writes then.
class NRExtensionSpecialCompatHashes {
	struct CompatHashEntry {
		StringName method;
		uint32_t legacy_hash = 0;
		uint32_t current_hash = 0;
	};

	static HashMap<StringName, LocalVector<CompatHashEntry>> mappings;

public:
	static void initialize();
	static void finalize();

	// Only the class named is searched, never its ancestors.
	static bool find_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t &r_current_hash);
	// Appends the legacy hashes of the method to r_hashes. With p_check_valid,
	// entries whose current hash names no bind are reported and left out.
	static bool get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check_valid = true);
};
