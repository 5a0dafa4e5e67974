#pragma once

#include "core/extension/nrextension.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

// Knows which native extensions are loaded, by the path each was loaded
// from, and keeps all of them at the engine's initialization level: each step
// of the engine's start-up and shutdown is passed to every extension, and an
// extension loaded later is first brought up to the level already reached.
// Used from the main thread only; it takes no lock.
class NRExtensionManager : public Object {
	NRCLASS(NRExtensionManager, Object);

public:
	enum LoadStatus {
		LOAD_STATUS_OK,
		LOAD_STATUS_FAILED,
		LOAD_STATUS_ALREADY_LOADED,
		LOAD_STATUS_NOT_LOADED,
		LOAD_STATUS_NEEDS_RESTART,
	};

private:
	static inline NRExtensionManager *singleton = nullptr;

	int32_t level = -1;
	HashMap<String, Ref<NRExtension>> extensions_by_path;
	HashMap<String, String> class_icon_paths;
	bool startup_callbacks_run = false;
	bool shutdown_callbacks_run = false;

	// Extensions are not loaded by the project manager nor by an editor
	// started in recovery mode.
	static bool _loading_suspended();

	LoadStatus catch_up_extension(const Ref<NRExtension> &p_extension, bool p_first_load);
	void announce_extension_loaded(const Ref<NRExtension> &p_extension);
	void retire_extension(const Ref<NRExtension> &p_extension);
	void _emit_extension_signal(const StringName &p_signal, const Ref<NRExtension> &p_extension);
	void _notify_extensions_reloaded();

	// The script-facing form: the integer is the address of a variable that
	// holds the entry function.
	LoadStatus _load_extension_from_function_bind(const String &p_path, uint64_t p_init_func);

protected:
	static void _bind_methods();

public:
	static NRExtensionManager *get_singleton() { return singleton; }

	LoadStatus load_extension(const String &p_path);
	LoadStatus load_extension_from_function(const String &p_path, NRExtensionInitializationFunction p_init_func);
	LoadStatus load_extension_through_loader(const String &p_path, const Ref<NRExtensionLoader> &p_loader);
	LoadStatus reload_extension(const String &p_path);
	LoadStatus unload_extension(const String &p_path);

	bool is_extension_loaded(const String &p_path) const;
	PackedStringArray get_loaded_extensions() const;
	Ref<NRExtension> get_extension(const String &p_path);

	bool has_extension_class_icon(const String &p_class_name) const;
	String get_extension_class_icon(const String &p_class_name) const;

	int32_t get_level() const { return level; }
	void initialize_extensions(NRExtension::InitializationLevel p_level);
	void deinitialize_extensions(NRExtension::InitializationLevel p_level);

	// The extensions listed in the project's extension list file, loaded at
	// start-up before the core level is initialized.
	void load_extensions();
	// Reloads every reloadable extension whose files changed on disk.
	void reload_extensions();
	// Loads the listed extensions that are not loaded, unloads those whose
	// files are gone, and rewrites the list. True when a restart is needed.
	bool sync_extension_list(const HashSet<String> &p_extension_paths);

	void run_startup_callbacks();
	void run_shutdown_callbacks();
	void run_frame_callbacks();

	// Objects that hold an instance binding for a reloadable extension; the
	// reload frees those bindings before the library closes.
	void add_bound_instance(void *p_library, Object *p_object);
	void remove_bound_instance(void *p_library, Object *p_object);

	static void _reload_all_scripts();

	NRExtensionManager();
	~NRExtensionManager() override;
};

DECLARE_ENUM_TYPE(NRExtensionManager::LoadStatus)
