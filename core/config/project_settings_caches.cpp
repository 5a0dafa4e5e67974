// Caches the editor keeps inside the project folder: the list of global
// script classes (read by the script registry at start-up, and carried by
// exported projects) and the node groups used by each scene.

#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/object/script_language.h"
#include "core/variant/dictionary.h"

String ProjectSettings::get_global_class_list_path() const {
	return get_project_data_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::get_scene_groups_cache_path() const {
	return get_project_data_path().path_join("scene_groups_cache.cfg");
}

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	if (!global_class_list_loaded) {
		Ref<ConfigFile> file;
		file.instantiate();
		// A missing or unreadable file is normal for a fresh project; the
		// reader reports parse errors itself.
		if (file->load(get_global_class_list_path()) == OK) {
			global_class_list = file->get_value("", "list", Array());
		}
		global_class_list_loaded = true;
	}

	TypedArray<Dictionary> classes;
	classes.assign(global_class_list);
	return classes;
}

void ProjectSettings::write_global_class_list(const Array &p_classes) {
	Ref<ConfigFile> file;
	file.instantiate();
	file->set_value("", "list", p_classes);
	file->save(get_global_class_list_path());

	global_class_list = p_classes;
}

void ProjectSettings::reload_global_classes() {
	global_class_list_loaded = false;
	const Array classes = get_global_class_list();
	for (int i = 0; i < classes.size(); i++) {
		const Dictionary record = classes[i];
		if (!record.has("class") || !record.has("language") || !record.has("path") || !record.has("base") || !record.has("is_abstract") || !record.has("is_tool")) {
			continue;
		}
		ScriptRegistry::add_global_class(record["class"], record["base"], record["language"], record["path"], record["is_abstract"].booleanize(), record["is_tool"].booleanize());
	}
}

void ProjectSettings::load_scene_groups_cache() {
	Ref<ConfigFile> file;
	file.instantiate();
	if (file->load(get_scene_groups_cache_path()) != OK) {
		return;
	}
	for (const String &scene : file->get_sections()) {
		const Array groups = file->get_value(scene, "groups", Array());
		HashSet<StringName> names;
		for (int i = 0; i < groups.size(); i++) {
			const Variant &group = groups[i];
			const Variant::Type type = group.get_type();
			names.insert(type == Variant::STRING || type == Variant::STRING_NAME ? StringName(group) : StringName());
		}
		scene_groups_cache[scene] = names;
	}
}

void ProjectSettings::save_scene_groups_cache() {
	Ref<ConfigFile> file;
	file.instantiate();
	for (const KeyValue<StringName, HashSet<StringName>> &E : scene_groups_cache) {
		if (E.value.is_empty()) {
			continue;
		}
		Array groups;
		for (const StringName &group : E.value) {
			groups.push_back(group);
		}
		file->set_value(E.key, "groups", groups);
	}
	file->save(get_scene_groups_cache_path());
}

void ProjectSettings::add_scene_groups_cache(const StringName &p_path, const HashSet<StringName> &p_cache) {
	scene_groups_cache[p_path] = p_cache;
}

void ProjectSettings::remove_scene_groups_cache(const StringName &p_path) {
	scene_groups_cache.erase(p_path);
}
