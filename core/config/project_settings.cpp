#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/os/os.h"

ProjectSettings::ProjectSettings() {
	singleton = this;
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

String ProjectSettings::get_project_data_path() const {
	return "res://" + project_data_folder_name;
}

String ProjectSettings::get_imported_dir() const {
	return get_project_data_path().path_join("imported");
}

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.simplify_path();

	if (resource_root.is_empty()) {
		return path;
	}
	if (path.is_absolute_path() && !path.begins_with(resource_root)) {
		return path;
	}

	// A path that already carries a scheme ("res://", "user://", ...) stays.
	const int scheme_end = path.find("://");
	if (scheme_end >= 1) {
		bool is_scheme = true;
		for (int i = 0; i < scheme_end; i++) {
			const char32_t c = path[i];
			if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
				is_scheme = false;
				break;
			}
		}
		if (is_scheme) {
			return path;
		}
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(path) == OK) {
		// An existing folder. Both sides end with "/" so that a sibling whose
		// name merely starts with the project folder's stays outside.
		const String cwd = dir->get_current_dir().replace("\\", "/").path_join("");
		const String res_path = resource_root.replace("\\", "/").path_join("");
		if (cwd.begins_with(res_path)) {
			return cwd.replace_first(res_path, "res://");
		}
		return path;
	}

	// A file, or nothing yet: localize the folder part and put the name back.
	int sep = path.rfind_char('/');
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = path.substr(0, sep);
	const String plocal = localize_path(parent);
	if (plocal.is_empty()) {
		return String();
	}
	if (plocal.ends_with("/")) {
		sep += 1;
	}
	return plocal + path.substr(sep);
}

String ProjectSettings::globalize_path(const String &p_path) const {
	// "uid://" paths globalize through the resource UID registry once it
	// exists; until then they pass through unchanged.
	if (p_path.begins_with("res://")) {
		if (!resource_root.is_empty()) {
			return p_path.replace("res:/", resource_root);
		}
		return p_path.replace("res://", "");
	} else if (p_path.begins_with("user://")) {
		const String data_dir = OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
		if (!data_dir.is_empty()) {
			return p_path.replace("user:/", data_dir);
		}
		return p_path.replace("user://", "");
	}
	return p_path;
}
