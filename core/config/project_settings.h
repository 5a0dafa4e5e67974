#pragma once

#include "core/object/object.h"
#include "core/string/ustring.h"

// The project settings singleton. So far it holds the project's folders and
// converts between engine paths ("res://", "user://") and file-system paths;
// the settings store itself joins it later.
class ProjectSettings : public Object {
	NRCLASS(ProjectSettings, Object);

	static inline ProjectSettings *singleton = nullptr;

protected:
	// The absolute folder that "res://" stands for, "/"-separated, without a
	// trailing "/". Empty until the project is located.
	String resource_root;
	// Where the project's imported files and caches live, inside the project
	// folder. Empty until the project's settings are loaded.
	String project_data_folder_name;
	bool using_packs = false;
	bool project_loaded = false;

public:
	static constexpr const char *PROJECT_DATA_FOLDER_STEM = "nivra";

	static ProjectSettings *get_singleton() { return singleton; }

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
