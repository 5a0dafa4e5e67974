#include "core/extension/nrextension_special_compat_hashes.h"

#include "core/object/class_db.h"
#include "core/variant/variant.h"

HashMap<StringName, LocalVector<NRExtensionSpecialCompatHashes::CompatHashEntry>> NRExtensionSpecialCompatHashes::mappings;

bool NRExtensionSpecialCompatHashes::find_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t &r_current_hash) {
	const LocalVector<CompatHashEntry> *entries = mappings.getptr(p_class);
	if (!entries) {
		return false;
	}
	for (const CompatHashEntry &entry : *entries) {
		if (entry.method == p_method && entry.legacy_hash == p_legacy_hash) {
			r_current_hash = entry.current_hash;
			return true;
		}
	}
	return false;
}

bool NRExtensionSpecialCompatHashes::get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check_valid) {
	const LocalVector<CompatHashEntry> *entries = mappings.getptr(p_class);
	if (!entries || entries->is_empty()) {
		return false;
	}
	bool found = false;
	for (const CompatHashEntry &entry : *entries) {
		if (entry.method != p_method) {
			continue;
		}
		if (p_check_valid) {
			MethodBind *mb = ClassDB::get_method_with_compatibility(p_class, p_method, entry.current_hash);
			if (!mb) {
				WARN_PRINT(vformat("Compatibility hash %d for %s::%s() mapped to non-existent hash %d in nrextension_special_compat_hashes.", entry.legacy_hash, p_class, p_method, entry.current_hash));
				continue;
			}
		}
		r_hashes.push_back(entry.legacy_hash);
		found = true;
	}
	return found;
}

void NRExtensionSpecialCompatHashes::initialize() {
	struct Row {
		const char *class_name;
		const char *method;
		uint32_t legacy_hash;
		uint32_t current_hash;
	};
	// Grouped by class, a class's rows in the order in which their legacy
	// hashes are listed.
	static const Row rows[] = {
		{ "AESContext", "start", 3167574919u, 3122411423u },
		{ "AStar2D", "connect_points", 3785370599u, 3710494224u },
		{ "AStar2D", "disconnect_points", 3785370599u, 3710494224u },
		{ "AnimationPlayer", "play", 3697947785u, 3118260607u },
		{ "AnimationPlayer", "play", 2221377757u, 3118260607u },
		{ "Font", "find_variation", 1222433716u, 3344325384u },
		{ "Font", "find_variation", 1149405976u, 1851767612u },
	};

	const size_t row_count = sizeof(rows) / sizeof(rows[0]);
	size_t i = 0;
	while (i < row_count) {
		const char *class_name = rows[i].class_name;
		LocalVector<CompatHashEntry> entries;
		for (; i < row_count && strcmp(rows[i].class_name, class_name) == 0; i++) {
			CompatHashEntry entry;
			entry.method = StringName(rows[i].method);
			entry.legacy_hash = rows[i].legacy_hash;
			entry.current_hash = rows[i].current_hash;
			entries.push_back(entry);
		}
		mappings.insert(StringName(class_name), entries);
	}
}

void NRExtensionSpecialCompatHashes::finalize() {
	mappings.clear();
}
