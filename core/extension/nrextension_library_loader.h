#pragma once

#include "core/extension/nrextension.h"
#include "core/templates/hash_map.h"

#include <functional>

class ConfigFile;

// Loads an extension described by a configuration file ("nrextension"): the
// file names the entry function, the engine versions the library was built
// for and the library to use for each combination of feature tags. The
// extension that owns the loader closes the library; the loader's destructor
// never does.
class NRExtensionLibraryLoader : public NRExtensionLoader {
	NRCLASS(NRExtensionLibraryLoader, NRExtensionLoader);

public:
	// An extra library the main one needs, from the "dependencies" section.
	struct DependencyLibrary {
		String path;
		Vector<String> tags;
		String target;
	};

	using FeatureTest = std::function<bool(String)>;

private:
	String config_path;
	void *library_handle = nullptr;
	String library_path;
	String entry_symbol;
	bool reloadable = false;
	Vector<DependencyLibrary> dependencies;
	HashMap<String, String> icon_paths;
	uint64_t config_modified_time = 0;
	uint64_t library_modified_time = 0;

public:
	Error open_library(const String &p_path) override;
	Error initialize(NRExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<NRExtension> &p_extension, NRExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override;
	bool library_changed_on_disk() const override;
	bool library_file_exists() const override;

	Error parse_nrextension_file(const String &p_path);

	// The library for the features, resolved against the configuration
	// file's folder; empty when none fits. Also used without a loader, by
	// the exporter, which passes its own feature test.
	static String find_extension_library(const String &p_path, Ref<ConfigFile> p_config, FeatureTest p_has_feature, Vector<String> *r_tags = nullptr);
	static Vector<DependencyLibrary> collect_library_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature);

	const String &get_config_path() const { return config_path; }
	const String &get_library_path() const { return library_path; }
	const String &get_entry_symbol() const { return entry_symbol; }
	bool is_reloadable() const { return reloadable; }
	const Vector<DependencyLibrary> &get_dependencies() const { return dependencies; }
	const HashMap<String, String> &get_icon_paths() const { return icon_paths; }
};
