#include "core/extension/nrextension_library_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/version.h"

// Paths in the file are relative to the folder that holds it unless written
// absolute or as resource paths.
static String _resolve_path(const String &p_config_path, const String &p_path) {
	if (p_path.is_relative_path()) {
		return p_config_path.get_base_dir().path_join(p_path);
	}
	return p_path;
}

// Splits a feature-tag combination at every "." keeping empty parts, so that
// an empty tag must pass the test like any other.
static Vector<String> _split_tags(const String &p_key) {
	Vector<String> tags = p_key.split(".");
	for (int i = 0; i < tags.size(); i++) {
		tags.write[i] = tags[i].strip_edges();
	}
	return tags;
}

static bool _tags_pass(const Vector<String> &p_tags, const NRExtensionLibraryLoader::FeatureTest &p_has_feature) {
	for (const String &tag : p_tags) {
		if (!p_has_feature(tag)) {
			return false;
		}
	}
	return true;
}

// Major, minor and patch of a version text; missing or negative parts become
// p_missing.
static void _parse_version(const String &p_text, int32_t p_missing, int32_t r_parts[3]) {
	const Vector<int32_t> numbers = p_text.split_ints(".");
	for (int i = 0; i < 3; i++) {
		r_parts[i] = (i < numbers.size() && numbers[i] >= 0) ? numbers[i] : p_missing;
	}
}

String NRExtensionLibraryLoader::find_extension_library(const String &p_path, Ref<ConfigFile> p_config, FeatureTest p_has_feature, Vector<String> *r_tags) {
	// The most specific combination wins; among equally specific ones, the
	// first in the file.
	if (p_config->has_section("libraries")) {
		String best_library;
		Vector<String> best_tags;
		bool found = false;
		for (const String &key : p_config->get_section_keys("libraries")) {
			const Vector<String> tags = _split_tags(key);
			if (!_tags_pass(tags, p_has_feature)) {
				continue;
			}
			if (!found || tags.size() > best_tags.size()) {
				best_library = p_config->get_value("libraries", key);
				best_tags = tags;
				found = true;
			}
		}
		if (!best_library.is_empty()) {
			if (r_tags) {
				r_tags->append_array(best_tags);
			}
			return _resolve_path(p_path, best_library);
		}
	}

	if (!p_config->has_section_key("configuration", "autodetect_library_prefix")) {
		return String();
	}
	const String autodetect_library_prefix = p_config->get_value("configuration", "autodetect_library_prefix");
	if (autodetect_library_prefix.is_empty()) {
		return String();
	}

	const String prefix = _resolve_path(p_path, autodetect_library_prefix);
	String folder;
	String file_prefix;
	if (DirAccess::dir_exists_absolute(prefix)) {
		folder = prefix;
	} else if (DirAccess::dir_exists_absolute(prefix.get_base_dir())) {
		folder = prefix.get_base_dir();
		file_prefix = prefix.get_file();
	} else {
		ERR_FAIL_V_MSG(String(), vformat("Error in extension: %s. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, autodetect_library_prefix));
	}

	Ref<DirAccess> dir = DirAccess::open(folder);
	ERR_FAIL_COND_V_MSG(dir.is_null(), String(), vformat("Error in extension: %s. Could not open folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, autodetect_library_prefix));

	String best_file;
	Vector<String> best_tags;
	dir->list_dir_begin();
	for (String file_name = dir->get_next(); !file_name.is_empty(); file_name = dir->get_next()) {
		if (dir->current_is_dir() || !file_name.begins_with(file_prefix)) {
			continue;
		}
		String rest = file_name.substr(file_prefix.length());
		rest = rest.trim_suffix(rest.get_extension());
		Vector<String> tags = rest.split(".", false);
		for (int i = 0; i < tags.size(); i++) {
			tags.write[i] = tags[i].strip_edges();
		}
		// A name with no tag left never wins.
		if (tags.size() > best_tags.size() && _tags_pass(tags, p_has_feature)) {
			best_file = file_name;
			best_tags = tags;
		}
	}
	dir->list_dir_end();

	if (best_file.is_empty()) {
		return String();
	}
	if (r_tags) {
		r_tags->append_array(best_tags);
	}
	return folder.path_join(best_file);
}

Vector<NRExtensionLibraryLoader::DependencyLibrary> NRExtensionLibraryLoader::collect_library_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature) {
	Vector<DependencyLibrary> dependencies_found;
	if (!p_config->has_section("dependencies")) {
		return dependencies_found;
	}
	// The first fitting combination alone is used.
	for (const String &key : p_config->get_section_keys("dependencies")) {
		const Vector<String> tags = _split_tags(key);
		if (!_tags_pass(tags, p_has_feature)) {
			continue;
		}
		const Dictionary entries = p_config->get_value("dependencies", key);
		for (const KeyValue<Variant, Variant> &entry : entries) {
			DependencyLibrary dependency;
			dependency.path = _resolve_path(p_path, String(entry.key));
			dependency.tags = tags;
			dependency.target = entry.value;
			dependencies_found.push_back(dependency);
		}
		break;
	}
	return dependencies_found;
}

Error NRExtensionLibraryLoader::parse_nrextension_file(const String &p_path) {
	config_path = p_path;

	Ref<ConfigFile> config;
	config.instantiate();
	const Error err = config->load(p_path);
	if (err != OK) {
		ERR_PRINT(vformat("Error loading NRExtension configuration file: '%s'.", p_path));
		return err;
	}

	if (!config->has_section_key("configuration", "entry_symbol")) {
		ERR_PRINT(vformat("NRExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'.", p_path));
		return ERR_INVALID_DATA;
	}
	entry_symbol = config->get_value("configuration", "entry_symbol");

	if (!config->has_section_key("configuration", "compatibility_minimum")) {
		ERR_PRINT(vformat("NRExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'.", p_path));
		return ERR_INVALID_DATA;
	}

	int32_t minimum[3];
	_parse_version(config->get_value("configuration", "compatibility_minimum"), 0, minimum);
	if (minimum[0] < 4 || (minimum[0] == 4 && minimum[1] == 0)) {
		ERR_PRINT(vformat("NRExtension's compatibility_minimum (%d.%d.%d) must be at least 4.1.0: %s", minimum[0], minimum[1], minimum[2], p_path));
		return ERR_INVALID_DATA;
	}

	const int32_t engine_version[3] = { (int32_t)VERSION_MAJOR, (int32_t)VERSION_MINOR, (int32_t)VERSION_PATCH };
	bool minimum_too_high = false;
	if (minimum[0] != engine_version[0]) {
		minimum_too_high = minimum[0] > engine_version[0];
	} else if (minimum[1] != engine_version[1]) {
		minimum_too_high = minimum[1] > engine_version[1];
	} else {
		minimum_too_high = minimum[2] > engine_version[2];
	}
	if (minimum_too_high) {
		ERR_PRINT(vformat("NRExtension only compatible with Nivra version %d.%d.%d or later: %s, but your Nivra version is %d.%d.%d", minimum[0], minimum[1], minimum[2], p_path, engine_version[0], engine_version[1], engine_version[2]));
		return ERR_INVALID_DATA;
	}

	if (config->has_section_key("configuration", "compatibility_maximum")) {
		const String maximum_text = config->get_value("configuration", "compatibility_maximum");
		int32_t maximum[3];
		_parse_version(maximum_text, 9999, maximum);
		bool compatible = false;
		if (engine_version[0] != maximum[0]) {
			compatible = engine_version[0] < maximum[0];
		} else if (engine_version[1] != maximum[1]) {
			compatible = engine_version[1] < maximum[1];
		} else {
			compatible = engine_version[2] <= maximum[2];
		}
		if (!compatible) {
			ERR_PRINT(vformat("NRExtension only compatible with Nivra version %s or earlier: %s, but your Nivra version is %d.%d.%d", maximum_text, p_path, engine_version[0], engine_version[1], engine_version[2]));
			return ERR_INVALID_DATA;
		}
	}

	const FeatureTest has_feature = [](String p_feature) {
		return OS::get_singleton()->has_feature(p_feature);
	};

	library_path = find_extension_library(p_path, config, has_feature);
	if (library_path.is_empty()) {
		const String os_arch = OS::get_singleton()->get_name().to_lower() + "." + Engine::get_architecture_name();
		ERR_PRINT(vformat("No NRExtension library found for current OS and architecture (%s) in configuration file: %s", os_arch, p_path));
		return ERR_FILE_NOT_FOUND;
	}

	reloadable = config->get_value("configuration", "reloadable", false);

	config_modified_time = FileAccess::get_modified_time(config_path);
	library_modified_time = FileAccess::get_modified_time(library_path);

	dependencies = collect_library_dependencies(p_path, config, has_feature);

	// Icons dropped from the file stay until the loader goes.
	if (config->has_section("icons")) {
		for (const String &class_name : config->get_section_keys("icons")) {
			const String icon_path = config->get_value("icons", class_name);
			icon_paths[class_name] = _resolve_path(p_path, icon_path);
		}
	}

	return OK;
}

Error NRExtensionLibraryLoader::open_library(const String &p_path) {
	const Error err = parse_nrextension_file(p_path);
	if (err != OK) {
		return err;
	}

	ProjectSettings *settings = ProjectSettings::get_singleton();
	const String abs_path = settings ? settings->globalize_path(library_path) : library_path;

	Vector<String> abs_dependency_paths;
	for (const DependencyLibrary &dependency : dependencies) {
		abs_dependency_paths.push_back(settings ? settings->globalize_path(dependency.path) : dependency.path);
	}

	OS::LibraryOpenOptions options;
	options.set_library_path = true;
	options.resolved_path_out = &library_path;
	options.make_temporary_copies = Engine::get_singleton() && Engine::get_singleton()->is_editor_hint();
	options.dependency_paths = &abs_dependency_paths;
	return OS::get_singleton()->open_dynamic_library(abs_path, library_handle, &options);
}

Error NRExtensionLibraryLoader::initialize(NRExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<NRExtension> &p_extension, NRExtensionInitialization *r_initialization) {
	const bool reloading_enabled = Engine::get_singleton() && Engine::get_singleton()->is_extension_reloading_enabled();
	p_extension->set_reloadable(reloadable && reloading_enabled);

	for (const KeyValue<String, String> &icon : icon_paths) {
		p_extension->get_icon_paths()[icon.key] = icon.value;
	}

	void *entry_funcptr = nullptr;
	const Error err = OS::get_singleton()->get_dynamic_library_symbol_handle(library_handle, entry_symbol, entry_funcptr, false);
	if (err != OK) {
		ERR_PRINT(vformat("NRExtension entry point '%s' not found in library %s.", entry_symbol, library_path));
		return err;
	}

	NRExtensionInitializationFunction initialization_function = reinterpret_cast<NRExtensionInitializationFunction>(entry_funcptr);
	if (initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization)) {
		return OK;
	}
	ERR_PRINT(vformat("NRExtension initialization function '%s' returned an error.", entry_symbol));
	return FAILED;
}

void NRExtensionLibraryLoader::close_library() {
	OS::get_singleton()->unload_dynamic_library(library_handle);
	library_handle = nullptr;
}

bool NRExtensionLibraryLoader::is_library_open() const {
	return library_handle != nullptr;
}

bool NRExtensionLibraryLoader::library_changed_on_disk() const {
	// Any difference counts, earlier or later.
	if (FileAccess::get_modified_time(config_path) != config_modified_time) {
		return true;
	}
	return FileAccess::get_modified_time(library_path) != library_modified_time;
}

bool NRExtensionLibraryLoader::library_file_exists() const {
	return FileAccess::exists(config_path);
}
