// Finding the project at start-up and reading the settings files: the text
// project file and override files, and the binary form that exports carry.

#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"

namespace {

// The settings that steer the search are read before the engine defines its
// defaults, so a missing one stands for its default instead of a warning.
Variant _setting_or_default(const ProjectSettings *p_settings, const String &p_name, const Variant &p_default) {
	if (!p_settings->has_setting(p_name)) {
		return p_default;
	}
	return p_settings->get_setting_with_override(p_name);
}

String _without_trailing_slash(const String &p_path) {
	return p_path.ends_with("/") ? p_path.substr(0, p_path.length() - 1) : p_path;
}

} // namespace

// Reading the text form.

Error ProjectSettings::_load_settings_text(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		// Whether a missing file matters is the caller's decision.
		return ERR_FILE_NOT_FOUND;
	}

	VariantParser::StreamFile stream;
	stream.file = f;

	String assign;
	Variant value;
	VariantParser::TagRecord next_tag;
	int lines = 0;
	String error_text;
	String section;
	int config_version = 0;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		err = VariantParser::read_tag_or_assignment(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			_upgrade_from_config_version(config_version);
			last_save_time = FileAccess::get_modified_time(get_resource_root().path_join("project.nivra"));
			return OK;
		}
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));

		if (!assign.is_empty()) {
			if (section.is_empty() && assign == "config_version") {
				config_version = value;
				ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN, vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", p_path, config_version, CONFIG_VERSION));
			} else if (section.is_empty()) {
				_set(assign, value);
			} else {
				_set(section + "/" + assign, value);
			}
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name;
		}
	}
}

// Reading the binary form.

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}

	uint8_t hdr[4] = { 0, 0, 0, 0 };
	f->get_buffer(hdr, 4);
	ERR_FAIL_COND_V_MSG((hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G'), ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");

	const uint32_t count = f->get_32();
	for (uint32_t i = 0; i < count; i++) {
		// Lengths are checked against what the file still holds, so that a
		// truncated or damaged file cannot make the reader allocate
		// arbitrary amounts or read past its end.
		const uint32_t key_length = f->get_32();
		ERR_FAIL_COND_V_MSG(f->eof_reached() || key_length > f->get_length() - f->get_position(), ERR_FILE_CORRUPT, vformat("Truncated entry in binary settings file '%s'.", p_path));
		Vector<uint8_t> key_bytes;
		key_bytes.resize(key_length + 1);
		f->get_buffer(key_bytes.ptrw(), key_length);
		key_bytes.write[key_length] = 0;
		String key;
		key.append_utf8((const char *)key_bytes.ptr(), (int)key_length);

		const uint32_t value_length = f->get_32();
		ERR_FAIL_COND_V_MSG(f->eof_reached() || value_length > f->get_length() - f->get_position(), ERR_FILE_CORRUPT, vformat("Truncated entry in binary settings file '%s'.", p_path));
		Vector<uint8_t> value_bytes;
		value_bytes.resize(value_length);
		f->get_buffer(value_bytes.ptrw(), value_length);

		Variant value;
		err = decode_variant(value, value_bytes.ptr(), (int)value_length, nullptr, true);
		ERR_CONTINUE_MSG(err != OK, vformat("Error decoding property: '%s'.", key));
		_set(key, value);
	}

	return OK;
}

Error ProjectSettings::load_custom(const String &p_path) {
	if (p_path.ends_with(".binary")) {
		return _load_settings_binary(p_path);
	}
	return _load_settings_text(p_path);
}

// Rewriting what older versions of the text form stored.

void ProjectSettings::_upgrade_from_config_version(int p_version) {
	if (p_version <= 3) {
		// Input actions were bare event lists before they had a dead zone.
		// Replaced inside the record: this is a reading of the file, not a
		// change to announce.
		MutexGuard guard(lock);
		for (KeyValue<StringName, SettingRecord> &E : props) {
			if (!String(E.key).begins_with("input/") || E.value.value.get_type() != Variant::ARRAY) {
				continue;
			}
			const Array events = E.value.value;
			Dictionary action;
			action[String("deadzone")] = 0.5;
			action[String("events")] = events;
			E.value.value = action;
		}
	} else if (p_version == 4 || p_version == 5) {
		const StringName fullsize_name = "application/boot_splash/fullsize";
		if (has_setting(fullsize_name)) {
			const bool fullsize = get_setting(fullsize_name).booleanize();
			_set("application/boot_splash/stretch_mode", fullsize ? 1 : 0);
			_set(fullsize_name, Variant());
		}
	}
}

void ProjectSettings::_apply_animation_compatibility() {
	// Projects made before skeletons stopped defaulting to the mesh's parent
	// keep the old behaviour. Only the first "major.minor" entry counts.
	const PackedStringArray features = get_setting("application/config/features", PackedStringArray());
	for (const String &feature : features) {
		if (feature.find(".") == -1 || feature.get_slice_count(".") != 2) {
			continue;
		}
		if (feature.get_slice(".", 0).to_int() == 4 && feature.get_slice(".", 1).to_int() <= 5) {
			_set("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", true);
		}
		break;
	}
}

// Locating the project.

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, (int)err));
	}

	err = _load_settings_text(p_text_path);
	if (err == ERR_FILE_NOT_FOUND) {
		return err;
	}
	if (err == OK) {
		_apply_animation_compatibility();
		return OK;
	}
	ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, (int)err));
	return err;
}

void ProjectSettings::_load_override_files(bool p_ignore_override, const Vector<String> &p_paths) {
	if (p_ignore_override) {
		return;
	}
	// Read once, before the files: an override file that sets the flag does
	// not stop the ones after it.
	if (_setting_or_default(this, "application/config/disable_project_settings_override", false).booleanize()) {
		return;
	}
	for (const String &path : p_paths) {
		// A missing override file is normal; a faulty one reports itself.
		_load_settings_text(path);
	}
}

static bool _mount_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack, bool &r_using_packs) {
	PackRegistry *packs = PackRegistry::get_singleton();
	if (!packs || packs->disabled) {
		return false;
	}
	// The project folder is mounted only together with the first pack.
	if (p_pack == "res://") {
		return false;
	}

	const OS *os = OS::get_singleton();
	if (!p_main_pack && !r_using_packs && os && !os->get_resource_dir().is_empty()) {
		// From now on the project folder is listed through the registry,
		// together with the packs mounted over it.
		packs->register_source(memnew(PackedSourceDirectory));
		packs->mount_pack("res://", false, 0);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		r_using_packs = true;
	}

	if (packs->mount_pack(p_pack, p_replace_files, (uint64_t)(int64_t)p_offset) != OK) {
		return false;
	}

	if (!r_using_packs) {
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		r_using_packs = true;
	}
	return true;
}

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const OS *os = OS::get_singleton();

	const String resource_dir = os ? os->get_resource_dir() : String();
	if (!resource_dir.is_empty()) {
		resource_root = _without_trailing_slash(resource_dir.replace("\\", "/"));
	}

	// A named main pack decides alone: nothing else is searched, even when
	// it holds no project file. Packs inside or beside the executable are
	// not searched yet.
	if (!p_main_pack.is_empty()) {
		const bool ok = _mount_resource_pack(p_main_pack, false, 0, true, using_packs);
		ERR_FAIL_COND_V_MSG(!ok, ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));

		const Error err = _load_settings_text_or_binary("res://project.nivra", "res://project.binary");
		if (err == OK) {
			_load_override_files(p_ignore_override, { p_main_pack.get_base_dir().path_join("override.cfg") });
		}
		return err;
	}

	if (os && !os->get_resource_dir().is_empty()) {
		const Error err = _load_settings_text_or_binary("res://project.nivra", "res://project.binary");
		if (err == OK) {
			_load_override_files(p_ignore_override, { String("res://override.cfg") });
		}
		return err;
	}

	resource_root = os ? os->get_bundle_resource_dir() : String();
	if (!resource_root.is_empty()) {
		resource_root = _without_trailing_slash(resource_root);
		Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", resource_root));

		const Error err = _load_settings_text_or_binary(resource_root.path_join("project.nivra"), resource_root.path_join("project.binary"));
		if (err == OK && !p_ignore_override) {
			_load_override_files(p_ignore_override, { resource_root.path_join("override.cfg") });
			return OK;
		}
	}

	Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	// A path that does not exist leaves the search in the working folder.
	d->change_dir(p_path);

	String current_dir = d->get_current_dir();
	while (true) {
		resource_root = current_dir.replace("\\", "/");
		const Error err = _load_settings_text_or_binary(current_dir.path_join("project.nivra"), current_dir.path_join("project.binary"));
		if (err == OK) {
			_load_override_files(p_ignore_override, { current_dir.path_join("override.cfg") });
			resource_root = _without_trailing_slash(resource_root);
			return OK;
		}
		if (!p_upwards) {
			return err;
		}
		d->change_dir("..");
		if (d->get_current_dir() == current_dir) {
			// The top of the file system was tried.
			return err;
		}
		current_dir = d->get_current_dir();
	}
}

// Mounts a pack through the pack registry; true when a pack source took it.
// r_using_packs is the settings' flag, set once the first pack is mounted.
Error ProjectSettings::setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const Error err = _setup(p_path, p_main_pack, p_upwards, p_ignore_override);

	if (err == OK && !p_ignore_override && !_setting_or_default(this, "application/config/disable_project_settings_override", false).booleanize()) {
		const String custom_override = _setting_or_default(this, "application/config/project_settings_override", String());
		if (!custom_override.is_empty()) {
			// Read after every "override.cfg", so it wins over them.
			_load_settings_text(custom_override);
		}
	}

	const bool hidden = _setting_or_default(this, "application/config/use_hidden_project_data_directory", true).booleanize();
	project_data_folder_name = hidden ? String(".") + PROJECT_DATA_FOLDER_STEM : String(PROJECT_DATA_FOLDER_STEM);

	load_scene_groups_cache();

	project_loaded = err == OK;
	return err;
}
