// The autoload and global-group registries, fed by the settings
// "autoload/", "autoload_prepend/" and "global_group/".

#include "core/config/project_settings.h"

void ProjectSettings::_route_to_registries(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	const bool prepend = name.begins_with("autoload_prepend/");
	if (prepend || name.begins_with("autoload/")) {
		const String text = p_value;
		AutoloadInfo autoload;
		autoload.name = name.get_slicec('/', 1);
		if (text.begins_with("*")) {
			autoload.is_singleton = true;
			autoload.path = text.substr(1).simplify_path();
		} else {
			autoload.path = text.simplify_path();
		}
		add_autoload(autoload, prepend);
	} else if (name.begins_with("global_group/")) {
		add_global_group(name.get_slicec('/', 1), p_value);
	}
}

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	if (p_at_front) {
		autoloads.erase(p_autoload.name);
		autoloads.insert(p_autoload.name, p_autoload, true);
		return;
	}
	// Assigning an existing key keeps its place in the autoload order.
	autoloads[p_autoload.name] = p_autoload;
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	ERR_FAIL_COND_V_MSG(!autoloads.has(p_name), AutoloadInfo(), "Trying to get non-existent autoload.");
	return autoloads[p_name];
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}
