// The script-facing side of the project settings: the bound methods, the
// completion of setting names, and the project-level overrides of editor
// settings.

#include "core/config/project_settings.h"

#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

void ProjectSettings::_bind_methods() {
	ClassDB::bind_method(make_method_definition("has_setting", "name"), &ProjectSettings::has_setting);
	ClassDB::bind_method(make_method_definition("set_setting", "name", "value"), &ProjectSettings::set_setting);
	ClassDB::bind_method(make_method_definition("get_setting", "name", "default_value"), &ProjectSettings::get_setting, Variant());
	ClassDB::bind_method(make_method_definition("get_setting_with_override", "name"), &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method(make_method_definition("get_global_class_list"), &ProjectSettings::get_global_class_list);
	ClassDB::bind_method(make_method_definition("get_setting_with_override_and_custom_features", "name", "features"), &ProjectSettings::get_setting_with_override_and_custom_features);
	ClassDB::bind_method(make_method_definition("set_order", "name", "position"), &ProjectSettings::set_order);
	ClassDB::bind_method(make_method_definition("get_order", "name"), &ProjectSettings::get_order);
	ClassDB::bind_method(make_method_definition("set_initial_value", "name", "value"), &ProjectSettings::set_initial_value);
	ClassDB::bind_method(make_method_definition("set_as_basic", "name", "basic"), &ProjectSettings::set_as_basic);
	ClassDB::bind_method(make_method_definition("set_as_internal", "name", "internal"), &ProjectSettings::set_as_internal);
	ClassDB::bind_method(make_method_definition("add_property_info", "hint"), &ProjectSettings::_add_property_info_bind);
	ClassDB::bind_method(make_method_definition("set_restart_if_changed", "name", "restart"), &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method(make_method_definition("clear", "name"), &ProjectSettings::clear);
	ClassDB::bind_method(make_method_definition("localize_path", "path"), &ProjectSettings::localize_path);
	ClassDB::bind_method(make_method_definition("globalize_path", "path"), &ProjectSettings::globalize_path);
	ClassDB::bind_method(make_method_definition("save"), &ProjectSettings::save);
	// "load_resource_pack" is bound here once packs can be mounted.
	ClassDB::bind_method(make_method_definition("save_custom", "file"), &ProjectSettings::_save_custom_bind);
	ClassDB::bind_method(make_method_definition("get_changed_settings"), &ProjectSettings::get_changed_settings);
	ClassDB::bind_method(make_method_definition("check_changed_settings_in_group", "setting_prefix"), &ProjectSettings::check_changed_settings_in_group);

	ClassDB::add_signal(get_nrtype_static()->get_name(), MethodInfo("settings_changed"));
}

void ProjectSettings::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	if (p_idx == 0) {
		static const char *const setting_functions[] = {
			"has_setting",
			"set_setting",
			"get_setting",
			"get_setting_with_override",
			"set_order",
			"get_order",
			"set_initial_value",
			"set_as_basic",
			"set_as_internal",
			"set_restart_if_changed",
			"clear",
		};
		const String function = p_function;
		for (const char *name : setting_functions) {
			if (function == name) {
				for (const KeyValue<StringName, SettingRecord> &E : props) {
					r_options->push_back(String("\"") + String(E.key) + "\"");
				}
				break;
			}
		}
	}
	Object::get_argument_options(p_function, p_idx, r_options);
}

void ProjectSettings::set_editor_override_value(const String &p_setting, const Variant &p_value) {
	set(EDITOR_SETTING_OVERRIDE_PREFIX + p_setting, p_value);
}

bool ProjectSettings::has_editor_override_value(const String &p_setting) const {
	return has_setting(EDITOR_SETTING_OVERRIDE_PREFIX + p_setting);
}

Variant ProjectSettings::get_editor_override_value(const String &p_setting) const {
	const String key = EDITOR_SETTING_OVERRIDE_PREFIX + p_setting;
	if (!has_setting(key)) {
		return Variant();
	}
	return get(key);
}
