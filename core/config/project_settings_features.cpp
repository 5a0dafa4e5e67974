// Feature-tag overrides of settings (keys of the form base.tag) and the
// feature lists that project files declare.

#include "core/config/project_settings.h"

#include "core/os/os.h"
#include "core/version.h"

void ProjectSettings::_index_override(const StringName &p_name) {
	const Vector<String> pieces = String(p_name).split(".");
	const StringName base = pieces[0];
	LocalVector<OverrideEntry> &entries = override_index[base];
	for (int i = 1; i < pieces.size(); i++) {
		entries.push_back(OverrideEntry{ StringName(pieces[i].strip_edges()), p_name });
	}
}

bool ProjectSettings::has_custom_feature(const String &p_feature) const {
	// No lock: OS::has_feature reaches this while the store's lock is held.
	return custom_feature_tags.has(p_feature);
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	MutexGuard guard(lock);

	const LocalVector<OverrideEntry> *entries = override_index.getptr(p_name);
	const OS *os = OS::get_singleton();
	if (entries && os) {
		for (const OverrideEntry &entry : *entries) {
			if (!os->has_feature(entry.feature)) {
				continue;
			}
			// The index keeps pairs of erased keys.
			const SettingRecord *record = props.getptr(entry.key);
			if (record) {
				return record->value;
			}
		}
	}

	const SettingRecord *record = props.getptr(p_name);
	if (!record) {
		WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
		return Variant();
	}
	return record->value;
}

Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const {
	MutexGuard guard(lock);

	StringName name = p_name;
	const LocalVector<OverrideEntry> *entries = override_index.getptr(p_name);
	if (entries) {
		for (const OverrideEntry &entry : *entries) {
			if (p_features.has(String(entry.feature).to_lower()) && props.has(entry.key)) {
				name = entry.key;
				break;
			}
		}
	}

	const SettingRecord *record = props.getptr(name);
	if (!record) {
		WARN_PRINT("Property not found: " + String(name));
		return Variant();
	}
	return record->value;
}

PackedStringArray ProjectSettings::get_mandatory_features() {
	PackedStringArray features;
	features.push_back(String::num_int64(VERSION_MAJOR) + "." + String::num_int64(VERSION_MINOR));
	return features;
}

PackedStringArray ProjectSettings::get_engine_features() {
	PackedStringArray features = get_mandatory_features();
	const String full = String::num_int64(VERSION_MAJOR) + "." + String::num_int64(VERSION_MINOR) + "." + String::num_int64(VERSION_PATCH);
	features.push_back(full);
	features.push_back(full + "." + VERSION_STATUS);
	features.push_back(full + "." + VERSION_STATUS + "." + VERSION_BUILD);
	features.push_back("Forward Plus");
	features.push_back("Mobile");
	features.push_back("GL Compatibility");
	return features;
}

PackedStringArray ProjectSettings::get_missing_features(const PackedStringArray &p_project_features) {
	const PackedStringArray engine_features = get_engine_features();
	PackedStringArray missing;
	for (const String &feature : p_project_features) {
		if (engine_features.has(feature)) {
			continue;
		}
		// Older projects name their renderer this way.
		if (feature.begins_with("Vulkan")) {
			continue;
		}
		missing.push_back(feature);
	}
	missing.sort();
	return missing;
}

PackedStringArray ProjectSettings::trim_to_engine_features(const PackedStringArray &p_project_features) {
	const PackedStringArray engine_features = get_engine_features();
	PackedStringArray features = p_project_features;
	for (int i = p_project_features.size() - 1; i >= 0; i--) {
		if (!engine_features.has(p_project_features[i])) {
			features.remove_at(i);
		}
	}
	for (const String &feature : get_mandatory_features()) {
		if (!features.has(feature)) {
			features.push_back(feature);
		}
	}
	features.sort();
	return features;
}
