#pragma once

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

class Dictionary;

// The project settings singleton: the engine-wide table of named
// configuration values ("application/config/name", ...), the project's
// folders, the autoload and global-group registries fed by the store, and the
// caches the editor keeps inside the project (global script classes, scene
// groups).
class ProjectSettings : public Object {
	NRCLASS(ProjectSettings, Object);

	static inline ProjectSettings *singleton = nullptr;

public:
	// Orders below this belong to settings defined by the engine itself.
	static constexpr int USER_ORDER_BASE = 1 << 16;

	// A setting named with this prefix holds a per-project value for the
	// editor setting named by the rest of the key.
	static const String EDITOR_SETTING_OVERRIDE_PREFIX;

	static constexpr const char *PROJECT_DATA_FOLDER_STEM = "nivra";

	struct SettingRecord {
		int order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial;
		bool restart_if_changed = false;
		bool ignore_value_in_docs = false;
	};

	// One feature-tag override of a base setting: the key base.tag.
	struct OverrideEntry {
		StringName feature;
		StringName key;
	};

	struct AutoloadInfo {
		StringName name;
		String path;
		bool is_singleton = false;
	};

protected:
	// Guards the store: props, the override index, the custom features and
	// the change notices written by the setter.
	mutable Mutex lock;
	bool emit_pending = false;
	uint32_t revision = 1;
	HashSet<StringName> changed_names;
	int next_order = USER_ORDER_BASE;
	int next_builtin_order = 0;
	uint64_t last_save_time = 0;
	HashMap<StringName, SettingRecord> props;
	// The absolute folder that "res://" stands for, "/"-separated, without a
	// trailing "/". Empty until the project is located.
	String resource_root;
	HashMap<StringName, PropertyInfo> custom_infos;
	bool using_packs = false;
	bool project_loaded = false;
	List<String> builtin_action_names;
	HashSet<String> custom_feature_tags;
	// base name -> (feature tag, full key), in the order the keys were written.
	HashMap<StringName, LocalVector<OverrideEntry>> override_index;
	Vector<String> hidden_prefixes;
	HashMap<StringName, AutoloadInfo> autoloads;
	HashMap<StringName, String> global_groups;
	HashMap<StringName, HashSet<StringName>> scene_groups_cache;
	Array global_class_list;
	bool global_class_list_loaded = false;
	// Where the project's imported files and caches live, inside the project
	// folder. Empty until the project's settings are loaded.
	String project_data_folder_name;
	HashMap<String, PropertyInfo> editor_property_table;

	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	void _erase_setting(const StringName &p_name);
	void _index_override(const StringName &p_name);
	void _route_to_registries(const StringName &p_name, const Variant &p_value);
	void _queue_change_notice(const StringName &p_name);
	void _add_property_info_bind(const Dictionary &p_info);

	static void _bind_methods();

	// Locating and reading the project file (project_settings_load.cpp).
	Error _setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	void _load_override_files(bool p_ignore_override, const Vector<String> &p_paths);
	void _upgrade_from_config_version(int p_version);
	void _apply_animation_compatibility();

	// Choosing what a save writes (project_settings_save.cpp).
	static bool _csproj_exists(const String &p_folder);
	Error _save_custom_bind(const String &p_path);

public:
	// The version of the text project file this engine writes; newer files
	// are refused.
	static constexpr int CONFIG_VERSION = 5;

	// A section of a settings file and the names written in it, in order.
	struct SettingsSection {
		String name;
		Vector<String> names;
	};
	// Sections in ascending name order (the global section, named "", first).
	typedef Vector<SettingsSection> GroupedKeyLists;
	typedef HashMap<String, Variant> CustomMap;

	struct SaveOrderEntry {
		String key;
		int order = 0;

		bool operator<(const SaveOrderEntry &p_other) const {
			if (order != p_other.order) {
				return order < p_other.order;
			}
			return key < p_other.key;
		}
	};

	Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);
	Error load_custom(const String &p_path);
	Error _load_settings_text(const String &p_path);
	Error _load_settings_binary(const String &p_path);

	Error save();
	Error save_custom(const String &p_path = String(), const CustomMap &p_custom = CustomMap(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);
	Error _save_settings_text(const String &p_path, const GroupedKeyLists &p_props, const CustomMap &p_custom = CustomMap(), const String &p_custom_features = String());
	Error _save_settings_binary(const String &p_path, const GroupedKeyLists &p_props, const CustomMap &p_custom = CustomMap(), const String &p_custom_features = String());
	uint64_t get_last_save_time() const { return last_save_time; }

	static ProjectSettings *get_singleton() { return singleton; }

	// The store.
	bool has_setting(const String &p_var) const;
	void set_setting(const String &p_setting, const Variant &p_value);
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	void clear(const String &p_name);

	void set_order(const String &p_name, int p_order);
	int get_order(const String &p_name) const;
	void set_builtin_order(const String &p_name);
	bool is_builtin_setting(const String &p_name) const;

	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	bool get_ignore_value_in_docs(const String &p_name) const;

	void add_hidden_prefix(const String &p_prefix);
	void set_custom_property_info(const PropertyInfo &p_info);
	const HashMap<StringName, PropertyInfo> &get_custom_infos() const { return custom_infos; }
	// Replaced whole by the editor's project settings dialog.
	void set_editor_property_table(const HashMap<String, PropertyInfo> &p_table) { editor_property_table = p_table; }

	Variant global_def(const String &p_name, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
	Variant global_def_with_info(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

	PackedStringArray get_changed_settings() const;
	bool check_changed_settings_in_group(const String &p_setting_prefix) const;
	uint32_t get_revision() const { return revision; }
	void _emit_changed();

	// Feature tags and overrides.
	Variant get_setting_with_override(const StringName &p_name) const;
	Variant get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const;
	bool has_custom_feature(const String &p_feature) const;

	static PackedStringArray get_mandatory_features();
	static PackedStringArray get_engine_features();
	static PackedStringArray get_missing_features(const PackedStringArray &p_project_features);
	static PackedStringArray trim_to_engine_features(const PackedStringArray &p_project_features);

	// Editor overrides of editor settings, kept in the project.
	void set_editor_override_value(const String &p_setting, const Variant &p_value);
	bool has_editor_override_value(const String &p_setting) const;
	Variant get_editor_override_value(const String &p_setting) const;

	void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const override;

	// Autoloads and global groups.
	void add_autoload(const AutoloadInfo &p_autoload, bool p_at_front = false);
	void remove_autoload(const StringName &p_autoload);
	bool has_autoload(const StringName &p_autoload) const { return autoloads.has(p_autoload); }
	AutoloadInfo get_autoload(const StringName &p_name) const;
	const HashMap<StringName, AutoloadInfo> &get_autoload_list() const { return autoloads; }

	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	bool has_global_group(const StringName &p_name) const { return global_groups.has(p_name); }
	const HashMap<StringName, String> &get_global_group_list() const { return global_groups; }

	// Global script class list and scene groups cache.
	TypedArray<Dictionary> get_global_class_list();
	String get_global_class_list_path() const;
	void write_global_class_list(const Array &p_classes);
	void reload_global_classes();

	String get_scene_groups_cache_path() const;
	void load_scene_groups_cache();
	void save_scene_groups_cache();
	void add_scene_groups_cache(const StringName &p_path, const HashSet<StringName> &p_cache);
	void remove_scene_groups_cache(const StringName &p_path);
	const HashMap<StringName, HashSet<StringName>> &get_scene_groups_cache() const { return scene_groups_cache; }

	// Paths.
	String get_resource_root() const { return resource_root; }
	String get_project_data_folder_name() const { return project_data_folder_name; }
	String get_project_data_path() const;
	String get_imported_dir() const;
	bool is_using_packs() const { return using_packs; }
	bool is_project_loaded() const { return project_loaded; }

	String localize_path(const String &p_path) const;
	String globalize_path(const String &p_path) const;

	ProjectSettings();
	~ProjectSettings() override;
};

// Defining and reading settings from engine code. The definition keeps a
// value already present (from the project file) and returns the effective
// value, feature-tag overrides applied.
#define GLOBAL_DEF(m_var, m_value) ProjectSettings::get_singleton()->global_def(m_var, m_value, false, false, false, false)
#define GLOBAL_DEF_RST(m_var, m_value) ProjectSettings::get_singleton()->global_def(m_var, m_value, true, false, false, false)
#define GLOBAL_DEF_NOVAL(m_var, m_value) ProjectSettings::get_singleton()->global_def(m_var, m_value, false, true, false, false)
#define GLOBAL_DEF_RST_NOVAL(m_var, m_value) ProjectSettings::get_singleton()->global_def(m_var, m_value, true, true, false, false)
#define GLOBAL_DEF_BASIC(m_var, m_value) ProjectSettings::get_singleton()->global_def(m_var, m_value, false, false, true, false)
#define GLOBAL_DEF_RST_BASIC(m_var, m_value) ProjectSettings::get_singleton()->global_def(m_var, m_value, true, false, true, false)
#define GLOBAL_DEF_INTERNAL(m_var, m_value) ProjectSettings::get_singleton()->global_def(m_var, m_value, false, false, false, true)

#define GLOBAL_DEF_WITH_INFO(m_info, m_value) ProjectSettings::get_singleton()->global_def_with_info(m_info, m_value, false, false, false, false)
#define GLOBAL_DEF_RST_WITH_INFO(m_info, m_value) ProjectSettings::get_singleton()->global_def_with_info(m_info, m_value, true, false, false, false)
#define GLOBAL_DEF_BASIC_WITH_INFO(m_info, m_value) ProjectSettings::get_singleton()->global_def_with_info(m_info, m_value, false, false, true, false)
#define GLOBAL_DEF_RST_BASIC_WITH_INFO(m_info, m_value) ProjectSettings::get_singleton()->global_def_with_info(m_info, m_value, true, false, true, false)

#define GLOBAL_GET(m_var) ProjectSettings::get_singleton()->get_setting_with_override(m_var)
