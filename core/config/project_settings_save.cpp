// Saving the project settings: which settings a file gets, in which order and
// with which feature list, and the two writers of the text and binary forms.

#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/variant/variant_parser.h"

namespace {

// Custom keys the store does not hold sort after every setting it holds.
constexpr int NO_STORE_ORDER = 0xFFFFFFF;

// A name is written bare when the text reader would read it back unchanged;
// otherwise it is quoted, with backslashes and quotes escaped.
String _property_name_encode(const String &p_name) {
	bool quote = false;
	for (int i = 0; i < p_name.length(); i++) {
		const char32_t c = p_name[i];
		if (c < 33 || c > 126 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			quote = true;
			break;
		}
	}
	if (!quote) {
		return p_name;
	}
	return "\"" + p_name.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

} // namespace

bool ProjectSettings::_csproj_exists(const String &p_folder) {
	Ref<DirAccess> dir = DirAccess::open(p_folder);
	ERR_FAIL_COND_V(dir.is_null(), false);

	dir->list_dir_begin();
	String entry = dir->_get_next();
	while (!entry.is_empty()) {
		if (!dir->current_is_dir() && entry.get_extension() == "csproj") {
			dir->list_dir_end();
			return true;
		}
		entry = dir->_get_next();
	}
	dir->list_dir_end();
	return false;
}

Error ProjectSettings::save() {
	const String path = resource_root.path_join("project.nivra");
	const Error err = save_custom(path);
	if (err == OK) {
		last_save_time = FileAccess::get_modified_time(path);
	}
	return err;
}

Error ProjectSettings::_save_custom_bind(const String &p_path) {
	return save_custom(p_path);
}

Error ProjectSettings::save_custom(const String &p_path, const CustomMap &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	// A saved project always declares the features of the engine that saved it.
	PackedStringArray features = get_setting("application/config/features", PackedStringArray());
	if (features.is_empty()) {
		features = get_mandatory_features();
	}
	if (has_setting("rendering/renderer/rendering_method")) {
		const String rendering_method = get_setting("rendering/renderer/rendering_method");
		if (!rendering_method.is_empty() && !features.has(rendering_method)) {
			features.push_back(rendering_method);
		}
	}
	if (_csproj_exists(resource_root)) {
		if (!features.has("C#")) {
			features.push_back("C#");
		}
	} else {
		features.erase("C#");
	}
	features = trim_to_engine_features(features);
	_set("application/config/features", features);

	Vector<SaveOrderEntry> entries;
	if (p_merge_with_current) {
		MutexGuard guard(lock);
		for (const KeyValue<StringName, SettingRecord> &E : props) {
			const String key = E.key;
			if (p_custom.has(key)) {
				continue;
			}
			// Built-in settings still at their defaults stay out of the file.
			if (E.value.value.hash_compare(E.value.initial)) {
				continue;
			}
			entries.push_back(SaveOrderEntry{ key, E.value.order });
		}
	}
	for (const KeyValue<String, Variant> &E : p_custom) {
		MutexGuard guard(lock);
		const SettingRecord *record = props.getptr(E.key);
		entries.push_back(SaveOrderEntry{ E.key, record ? record->order : NO_STORE_ORDER });
	}
	entries.sort();

	GroupedKeyLists lists;
	HashMap<String, int> section_index;
	for (int i = 0; i < entries.size(); i++) {
		const SaveOrderEntry &entry = entries[i];
		if (i > 0 && entry.order == entries[i - 1].order && entry.key == entries[i - 1].key) {
			continue;
		}
		const int slash = entry.key.find("/");
		const String section = slash < 0 ? String() : entry.key.substr(0, slash);
		const String name = slash < 0 ? entry.key : entry.key.substr(slash + 1);
		const int *index = section_index.getptr(section);
		if (index) {
			lists.write[*index].names.push_back(name);
		} else {
			section_index.insert(section, lists.size());
			SettingsSection new_section;
			new_section.name = section;
			new_section.names.push_back(name);
			lists.push_back(new_section);
		}
	}
	struct SectionLess {
		bool operator()(const SettingsSection &p_a, const SettingsSection &p_b) const { return p_a.name < p_b.name; }
	};
	lists.sort_custom<SectionLess>();

	Vector<String> cleaned_features;
	for (const String &feature : p_custom_features) {
		cleaned_features.push_back(feature.strip_edges().remove_char('"'));
	}
	const String custom_features = String(",").join(cleaned_features);

	if (p_path.ends_with(".nivra") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, lists, p_custom, custom_features);
	}
	if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, lists, p_custom, custom_features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
}

// The writers.

Error ProjectSettings::_save_settings_text(const String &p_path, const GroupedKeyLists &p_props, const CustomMap &p_custom, const String &p_custom_features) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.nivra - %s.", p_path));

	file->store_line("; Engine configuration file.");
	file->store_line("; It's best edited using the editor UI and not directly,");
	file->store_line("; since the parameters that go here are not all obvious.");
	file->store_line(";");
	file->store_line("; Format:");
	file->store_line(";   [section] ; section goes between []");
	file->store_line(";   param=value ; assign values to parameters");
	file->store_line("");

	file->store_string("config_version=" + String::num_int64(CONFIG_VERSION) + "\n");
	if (!p_custom_features.is_empty()) {
		file->store_string("custom_features=\"" + p_custom_features + "\"\n");
	}
	file->store_string("\n");

	for (int i = 0; i < p_props.size(); i++) {
		const SettingsSection &section = p_props[i];
		if (i > 0) {
			file->store_string("\n");
		}
		if (!section.name.is_empty()) {
			file->store_string("[" + section.name + "]\n\n");
		}
		for (const String &name : section.names) {
			const String key = section.name.is_empty() ? name : section.name + "/" + name;
			Variant value;
			if (p_custom.has(key)) {
				value = p_custom[key];
			} else {
				_get(key, value);
			}
			String value_text;
			VariantWriter::write_to_string(value, value_text, nullptr, nullptr, true);
			file->store_string(_property_name_encode(name) + "=" + value_text + "\n");
		}
	}

	return OK;
}

Error ProjectSettings::_save_settings_binary(const String &p_path, const GroupedKeyLists &p_props, const CustomMap &p_custom, const String &p_custom_features) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.binary at '%s'.", p_path));

	const uint8_t hdr[4] = { 'E', 'C', 'F', 'G' };
	file->store_buffer(hdr, 4);

	int count = 0;
	for (const SettingsSection &section : p_props) {
		count += section.names.size();
	}

	if (!p_custom_features.is_empty()) {
		file->store_32(count + 1);
		file->store_pascal_string("_custom_features");

		const Variant features = p_custom_features;
		int len = 0;
		err = encode_variant(features, nullptr, len, false);
		ERR_FAIL_COND_V(err != OK, err);
		Vector<uint8_t> buff;
		buff.resize(len);
		err = encode_variant(features, buff.ptrw(), len, false);
		ERR_FAIL_COND_V(err != OK, err);
		file->store_32(len);
		file->store_buffer(buff.ptr(), buff.size());
	} else {
		file->store_32(count);
	}

	for (const SettingsSection &section : p_props) {
		for (const String &name : section.names) {
			const String key = section.name.is_empty() ? name : section.name + "/" + name;
			Variant value;
			if (p_custom.has(key)) {
				value = p_custom[key];
			} else {
				_get(key, value);
			}
			file->store_pascal_string(key);

			int len = 0;
			err = encode_variant(value, nullptr, len, true);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			Vector<uint8_t> buff;
			buff.resize(len);
			err = encode_variant(value, buff.ptrw(), len, true);
			ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
			file->store_32(len);
			file->store_buffer(buff.ptr(), buff.size());
		}
	}

	return OK;
}
