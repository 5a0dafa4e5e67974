#include "core/config/project_settings.h"

#include "core/io/dir_access.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"
#include "core/variant/callable.h"
#include "core/variant/callable_function.h"

const String ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX = String("editor_overrides") + "/";

namespace {

struct ListedSetting {
	String name;
	Variant::Type type = Variant::NIL;
	int order = 0;
	uint32_t usage = 0;
};

struct ListedSettingLess {
	bool operator()(const ListedSetting &p_a, const ListedSetting &p_b) const {
		if (p_a.order != p_b.order) {
			return p_a.order < p_b.order;
		}
		return p_a.name < p_b.name;
	}
};

} // namespace

ProjectSettings::ProjectSettings() {
	singleton = this;
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// Writing and erasing.

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexGuard guard(lock);

	if (p_value.get_type() == Variant::NIL) {
		_erase_setting(p_name);
		revision++;
		_queue_change_notice(p_name);
		return true;
	}

	SettingRecord *existing = props.getptr(p_name);
	// An unchanged write must not bump the revision: cached readers stay valid.
	if (existing && existing->value.hash_compare(p_value)) {
		return true;
	}

	if (p_name == StringName("_custom_features")) {
		const Vector<String> features = String(p_value).split(",");
		for (const String &feature : features) {
			custom_feature_tags.insert(feature);
		}
		revision++;
		_queue_change_notice(p_name);
		return true;
	}

	if (String(p_name).find(".") != -1) {
		_index_override(p_name);
	}

	if (existing) {
		existing->value = p_value;
	} else {
		SettingRecord record;
		record.order = next_order++;
		record.value = p_value;
		props.insert(p_name, record);
	}

	_route_to_registries(p_name, p_value);

	revision++;
	_queue_change_notice(p_name);
	return true;
}

void ProjectSettings::_erase_setting(const StringName &p_name) {
	props.erase(p_name);

	const String name = p_name;
	if (name.begins_with("autoload/")) {
		const StringName autoload_name = name.get_slicec('/', 1);
		if (autoloads.has(autoload_name)) {
			remove_autoload(autoload_name);
		}
	} else if (name.begins_with("global_group/")) {
		const StringName group_name = name.get_slicec('/', 1);
		if (global_groups.has(group_name)) {
			remove_global_group(group_name);
		}
	}
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexGuard guard(lock);
	const SettingRecord *record = props.getptr(p_name);
	if (!record) {
		return false;
	}
	r_ret = record->value;
	return true;
}

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexGuard guard(lock);
	return props.has(p_var);
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(p_setting, p_value);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	if (!has_setting(p_setting)) {
		return p_default_value;
	}
	MutexGuard guard(lock);
	const SettingRecord *record = props.getptr(p_setting);
	// Another thread may have erased it between the two steps.
	return record ? record->value : p_default_value;
}

void ProjectSettings::clear(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props.erase(p_name);
	revision++;
	_queue_change_notice(p_name);
}

// Orders and flags.

void ProjectSettings::set_order(const String &p_name, int p_order) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].order = p_order;
}

int ProjectSettings::get_order(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, vformat("Request for nonexistent project setting: '%s'.", p_name));
	return props[p_name].order;
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	SettingRecord &record = props[p_name];
	if (record.order >= USER_ORDER_BASE) {
		record.order = next_builtin_order++;
	}
}

bool ProjectSettings::is_builtin_setting(const String &p_name) const {
	// A missing setting counts as built in, so callers do not offer to delete it.
	ERR_FAIL_COND_V_MSG(!props.has(p_name), true, vformat("Request for nonexistent project setting: '%s'.", p_name));
	return props[p_name].order < USER_ORDER_BASE;
}

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	// A copy, so that later edits of a container value do not move the default.
	props[p_name].initial = p_value.duplicate();
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].internal = p_internal;
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].restart_if_changed = p_restart;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props[p_name].ignore_value_in_docs = p_ignore;
}

bool ProjectSettings::get_ignore_value_in_docs(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), false, vformat("Request for nonexistent project setting: '%s'.", p_name));
	return props[p_name].ignore_value_in_docs;
}

// Descriptions.

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	ERR_FAIL_COND_MSG(hidden_prefixes.has(p_prefix), vformat("Hidden prefix '%s' already exists.", p_prefix));
	hidden_prefixes.push_back(p_prefix);
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const String &prop_name = p_info.name;
	ERR_FAIL_COND(!props.has(prop_name));
	custom_infos[prop_name] = p_info;
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	ERR_FAIL_COND_MSG(!p_info.has("name"), "Property info is missing \"name\" field.");
	ERR_FAIL_COND_MSG(!p_info.has("type"), "Property info is missing \"type\" field.");

	if (p_info.has("usage")) {
		WARN_PRINT("\"usage\" is not supported in add_property_info().");
	}

	// The type is range-checked before it becomes a Variant::Type.
	struct {
		String name;
		int64_t type = 0;
	} pinfo;
	pinfo.name = p_info["name"];
	ERR_FAIL_COND(!props.has(pinfo.name));
	pinfo.type = p_info["type"];
	ERR_FAIL_INDEX(pinfo.type, Variant::VARIANT_MAX);

	PropertyInfo info;
	info.name = pinfo.name;
	info.type = Variant::Type(pinfo.type);
	info.usage = PROPERTY_USAGE_DEFAULT;
	info.hint = p_info.has("hint") ? PropertyHint(int(p_info["hint"])) : PROPERTY_HINT_NONE;
	info.hint_string = p_info.has("hint_string") ? String(p_info["hint_string"]) : String();
	set_custom_property_info(info);
}

// Built-in definitions.

Variant ProjectSettings::global_def(const String &p_name, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	if (!has_setting(p_name)) {
		set(p_name, p_default);
	}
	const Variant ret = get_setting_with_override(p_name);

	set_initial_value(p_name, p_default);
	set_builtin_order(p_name);
	set_as_basic(p_name, p_basic);
	set_restart_if_changed(p_name, p_restart_if_changed);
	set_ignore_value_in_docs(p_name, p_ignore_value_in_docs);
	set_as_internal(p_name, p_internal);
	return ret;
}

Variant ProjectSettings::global_def_with_info(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	const Variant ret = global_def(p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	set_custom_property_info(p_info);
	return ret;
}

// Listing and revert.

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexGuard guard(lock);

	Vector<ListedSetting> sorted;
	HashMap<String, Vector<ListedSetting>> overrides;

	for (const KeyValue<StringName, SettingRecord> &E : props) {
		const SettingRecord &record = E.value;
		ListedSetting entry;
		entry.name = E.key;
		entry.type = record.value.get_type();
		entry.order = record.order;

		if (record.internal) {
			entry.usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
		} else {
			entry.usage = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_STORAGE;
			for (const String &prefix : hidden_prefixes) {
				if (entry.name.begins_with(prefix)) {
					entry.usage = PROPERTY_USAGE_STORAGE;
					break;
				}
			}
		}
		if (record.basic) {
			entry.usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
		}
		if (record.restart_if_changed) {
			entry.usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
		}

		const int dot = entry.name.rfind_char('.');
		if (dot != -1) {
			const String base = entry.name.substr(0, dot);
			if (props.has(base)) {
				overrides[base].push_back(entry);
				continue;
			}
		}
		sorted.push_back(entry);
	}

	if (sorted.size() > 1) {
		SortArray<ListedSetting, ListedSettingLess> sorter;
		sorter.sort(sorted.ptrw(), sorted.size());
	}

	for (const ListedSetting &entry : sorted) {
		const StringName name = entry.name;
		const PropertyInfo *custom = custom_infos.getptr(name);
		if (custom) {
			PropertyInfo info = *custom;
			info.name = entry.name;
			info.usage = entry.usage;
			p_list->push_back(info);
		} else {
			PropertyInfo info(entry.type, entry.name, PROPERTY_HINT_NONE, String(), entry.usage);
			if (entry.name.begins_with(EDITOR_SETTING_OVERRIDE_PREFIX)) {
				const PropertyInfo *editor_info = editor_property_table.getptr(entry.name.substr(EDITOR_SETTING_OVERRIDE_PREFIX.length()));
				if (editor_info) {
					info.hint = editor_info->hint;
					info.hint_string = editor_info->hint_string;
					info.usage = editor_info->usage;
				}
			}
			p_list->push_back(info);
		}

		const Vector<ListedSetting> *entry_overrides = overrides.getptr(entry.name);
		if (!entry_overrides) {
			continue;
		}
		for (const ListedSetting &override_entry : *entry_overrides) {
			const PropertyInfo *override_custom = custom_infos.getptr(override_entry.name);
			if (!override_custom) {
				override_custom = custom;
			}
			if (override_custom) {
				PropertyInfo info = *override_custom;
				info.name = override_entry.name;
				info.usage = override_entry.usage;
				p_list->push_back(info);
			} else {
				p_list->push_back(PropertyInfo(override_entry.type, override_entry.name, PROPERTY_HINT_NONE, String(), override_entry.usage));
			}
		}
	}
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	if (!props.has(p_name)) {
		return false;
	}
	return !String(p_name).begins_with(EDITOR_SETTING_OVERRIDE_PREFIX);
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	const SettingRecord *record = props.getptr(p_name);
	if (!record) {
		return false;
	}
	r_property = record->initial.duplicate();
	return true;
}

// Change notices.

void ProjectSettings::_queue_change_notice(const StringName &p_name) {
	changed_names.insert(p_name);

	CallQueue *queue = MessageQueue::get_singleton();
	if (!queue || emit_pending) {
		return;
	}
	emit_pending = true;
	const Callable emit = callable_object_function("ProjectSettings::_emit_changed", this, &ProjectSettings::_emit_changed);
	if (queue->push_callablep(emit, nullptr, 0) != OK) {
		// Nothing was queued: the next change tries again.
		emit_pending = false;
	}
}

void ProjectSettings::_emit_changed() {
	if (!emit_pending) {
		return;
	}
	emit_pending = false;
	emit_signalp("settings_changed", nullptr, 0);
	changed_names.clear();
}

PackedStringArray ProjectSettings::get_changed_settings() const {
	PackedStringArray names;
	for (const StringName &name : changed_names) {
		names.push_back(name);
	}
	return names;
}

bool ProjectSettings::check_changed_settings_in_group(const String &p_setting_prefix) const {
	for (const StringName &name : changed_names) {
		if (String(name).begins_with(p_setting_prefix)) {
			return true;
		}
	}
	return false;
}

// Paths.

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
