#include "core/extension/nrextension_manager.h"

#include "core/config/engine.h"
#include "core/extension/nrextension_function_loader.h"
#include "core/extension/nrextension_library_loader.h"
#include "core/extension/nrextension_special_compat_hashes.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable_function.h"

bool NRExtensionManager::_loading_suspended() {
	const Engine *engine = Engine::get_singleton();
	return engine && (engine->is_recovery_mode_hint() || engine->is_project_manager_hint());
}

void NRExtensionManager::_emit_extension_signal(const StringName &p_signal, const Ref<NRExtension> &p_extension) {
	const Variant extension = p_extension.ptr();
	const Variant *args[1] = { &extension };
	emit_signalp(p_signal, args, 1);
}

void NRExtensionManager::_notify_extensions_reloaded() {
	emit_signalp("extensions_reloaded", nullptr, 0);
	callable_function("NRExtensionManager::_reload_all_scripts", &NRExtensionManager::_reload_all_scripts).call_deferred(nullptr, 0);
}

void NRExtensionManager::_reload_all_scripts() {
	for (int i = 0; i < ScriptRegistry::get_language_count(); i++) {
		ScriptRegistry::get_language(i)->reload_all_scripts();
	}
}

// Loading.

NRExtensionManager::LoadStatus NRExtensionManager::load_extension(const String &p_path) {
	if (_loading_suspended()) {
		return LOAD_STATUS_FAILED;
	}
	Ref<NRExtensionLibraryLoader> loader;
	loader.instantiate();
	return load_extension_through_loader(p_path, loader);
}

NRExtensionManager::LoadStatus NRExtensionManager::load_extension_from_function(const String &p_path, NRExtensionInitializationFunction p_init_func) {
	Ref<NRExtensionFunctionLoader> func_loader;
	func_loader.instantiate();
	func_loader->set_initialization_function(p_init_func);
	return load_extension_through_loader(p_path, func_loader);
}

NRExtensionManager::LoadStatus NRExtensionManager::_load_extension_from_function_bind(const String &p_path, uint64_t p_init_func) {
	const NRExtensionInitializationFunction *init_func = reinterpret_cast<const NRExtensionInitializationFunction *>((uintptr_t)p_init_func);
	ERR_FAIL_NULL_V(init_func, LOAD_STATUS_FAILED);
	return load_extension_from_function(p_path, *init_func);
}

NRExtensionManager::LoadStatus NRExtensionManager::load_extension_through_loader(const String &p_path, const Ref<NRExtensionLoader> &p_loader) {
	if (extensions_by_path.has(p_path)) {
		return LOAD_STATUS_ALREADY_LOADED;
	}

	Ref<NRExtension> extension;
	extension.instantiate();
	if (extension->open_library(p_path, p_loader) != OK) {
		return LOAD_STATUS_FAILED;
	}

	const LoadStatus status = catch_up_extension(extension, true);
	if (status != LOAD_STATUS_OK) {
		return status;
	}

	announce_extension_loaded(extension);
	extension->set_path(p_path);
	extensions_by_path[p_path] = extension;
	return LOAD_STATUS_OK;
}

NRExtensionManager::LoadStatus NRExtensionManager::catch_up_extension(const Ref<NRExtension> &p_extension, bool p_first_load) {
	if (level >= 0) {
		int32_t start_level = NRExtension::INITIALIZATION_LEVEL_CORE;
		if (!p_first_load) {
			// A library that starts below a level the engine has passed can
			// only take effect after a restart.
			start_level = p_extension->get_minimum_library_initialization_level();
			if (start_level < MIN(level, (int32_t)NRExtension::INITIALIZATION_LEVEL_SCENE)) {
				return LOAD_STATUS_NEEDS_RESTART;
			}
		}
		for (int32_t i = start_level; i <= level; i++) {
			p_extension->initialize_library(NRExtension::InitializationLevel(i));
		}
	}

	for (const KeyValue<String, String> &icon : p_extension->get_icon_paths()) {
		class_icon_paths[icon.key] = icon.value;
	}
	return LOAD_STATUS_OK;
}

void NRExtensionManager::announce_extension_loaded(const Ref<NRExtension> &p_extension) {
	_emit_extension_signal("extension_loaded", p_extension);
	// An extension that arrives after the main loop started still gets its
	// startup callback.
	if (startup_callbacks_run && p_extension->get_main_loop_callbacks().startup_func) {
		p_extension->get_main_loop_callbacks().startup_func();
	}
}

void NRExtensionManager::retire_extension(const Ref<NRExtension> &p_extension) {
	_emit_extension_signal("extension_unloading", p_extension);

	if (!shutdown_callbacks_run && p_extension->get_main_loop_callbacks().shutdown_func) {
		p_extension->get_main_loop_callbacks().shutdown_func();
	}

	for (int32_t i = level; i >= NRExtension::INITIALIZATION_LEVEL_CORE; i--) {
		p_extension->deinitialize_library(NRExtension::InitializationLevel(i));
	}

	for (const KeyValue<String, String> &icon : p_extension->get_icon_paths()) {
		class_icon_paths.erase(icon.key);
	}

	p_extension->clear_main_loop_callbacks();
}

NRExtensionManager::LoadStatus NRExtensionManager::reload_extension(const String &p_path) {
	ERR_FAIL_NULL_V(Engine::get_singleton(), LOAD_STATUS_FAILED);
	ERR_FAIL_COND_V_MSG(!Engine::get_singleton()->is_extension_reloading_enabled(), LOAD_STATUS_FAILED, "NRExtension reloading is disabled.");

	if (_loading_suspended()) {
		return LOAD_STATUS_FAILED;
	}

	HashMap<String, Ref<NRExtension>>::Iterator E = extensions_by_path.find(p_path);
	if (!E) {
		return LOAD_STATUS_NOT_LOADED;
	}

	// The same object goes through the whole cycle, so the map entry and
	// every reference to it stay valid.
	Ref<NRExtension> extension = E->value;
	ERR_FAIL_COND_V_MSG(!extension->is_reloadable(), LOAD_STATUS_FAILED, vformat("This NRExtension is not marked as 'reloadable' or doesn't support reloading: %s.", p_path));

	extension->begin_reload();

	if (extension->is_library_open()) {
		retire_extension(extension);
		extension->release_instance_bindings();
		extension->close_library();
	}

	if (extension->open_library(p_path, extension->get_loader()) != OK) {
		return LOAD_STATUS_FAILED;
	}

	const LoadStatus status = catch_up_extension(extension, false);
	if (status != LOAD_STATUS_OK) {
		return status;
	}

	extension->complete_reload();
	announce_extension_loaded(extension);
	return LOAD_STATUS_OK;
}

NRExtensionManager::LoadStatus NRExtensionManager::unload_extension(const String &p_path) {
	if (_loading_suspended()) {
		return LOAD_STATUS_FAILED;
	}

	HashMap<String, Ref<NRExtension>>::Iterator E = extensions_by_path.find(p_path);
	if (!E) {
		return LOAD_STATUS_NOT_LOADED;
	}

	// The library closes when the last reference to the extension goes.
	Ref<NRExtension> extension = E->value;
	retire_extension(extension);
	extensions_by_path.erase(p_path);
	return LOAD_STATUS_OK;
}

// Queries.

bool NRExtensionManager::is_extension_loaded(const String &p_path) const {
	return extensions_by_path.has(p_path);
}

PackedStringArray NRExtensionManager::get_loaded_extensions() const {
	PackedStringArray paths;
	for (const KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		paths.push_back(E.key);
	}
	return paths;
}

Ref<NRExtension> NRExtensionManager::get_extension(const String &p_path) {
	HashMap<String, Ref<NRExtension>>::Iterator E = extensions_by_path.find(p_path);
	ERR_FAIL_COND_V(!E, Ref<NRExtension>());
	return E->value;
}

bool NRExtensionManager::has_extension_class_icon(const String &p_class_name) const {
	return class_icon_paths.has(p_class_name);
}

String NRExtensionManager::get_extension_class_icon(const String &p_class_name) const {
	const String *path = class_icon_paths.getptr(p_class_name);
	return path ? *path : String();
}

// Levels.

void NRExtensionManager::initialize_extensions(NRExtension::InitializationLevel p_level) {
	if (_loading_suspended()) {
		return;
	}
	ERR_FAIL_COND(int32_t(p_level) - 1 != level);

	for (KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		E.value->initialize_library(p_level);
		if (p_level == NRExtension::INITIALIZATION_LEVEL_EDITOR) {
			for (const KeyValue<String, String> &icon : E.value->get_icon_paths()) {
				class_icon_paths[icon.key] = icon.value;
			}
		}
	}
	level = p_level;
}

void NRExtensionManager::deinitialize_extensions(NRExtension::InitializationLevel p_level) {
	if (_loading_suspended()) {
		return;
	}
	ERR_FAIL_COND(int32_t(p_level) != level);

	for (KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		E.value->deinitialize_library(p_level);
	}
	level = int32_t(p_level) - 1;
}

// Lists.

void NRExtensionManager::load_extensions() {
	if (_loading_suspended()) {
		return;
	}

	// A project without extensions has no list.
	Ref<FileAccess> f = FileAccess::open(NRExtension::extension_list_path(), FileAccess::READ);
	while (f.is_valid() && !f->eof_reached()) {
		const String s = f->get_line().strip_edges();
		if (s.is_empty()) {
			continue;
		}
		const LoadStatus err = load_extension(s);
		ERR_CONTINUE_MSG(err == LOAD_STATUS_FAILED, vformat("Error loading extension: '%s'.", s));
	}

	if (OS::get_singleton()) {
		OS::get_singleton()->add_platform_extensions();
	}
}

void NRExtensionManager::reload_extensions() {
	if (_loading_suspended()) {
		return;
	}

	// Collected first: a reload must not run while the map is walked.
	Vector<String> changed;
	for (const KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		if (E.value->is_reloadable() && E.value->library_changed_on_disk()) {
			changed.push_back(E.value->get_path());
		}
	}
	for (const String &path : changed) {
		reload_extension(path);
	}

	if (!changed.is_empty()) {
		_notify_extensions_reloaded();
	}
}

bool NRExtensionManager::sync_extension_list(const HashSet<String> &p_extension_paths) {
	Vector<String> added;
	for (const String &path : p_extension_paths) {
		if (!extensions_by_path.has(path)) {
			added.push_back(path);
		}
	}

	// An extension missing from the list stays loaded while its file exists.
	Vector<String> removed;
	for (const KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		if (!p_extension_paths.has(E.key) && !E.value->get_loader()->library_file_exists()) {
			removed.push_back(E.key);
		}
	}

	const String list_path = NRExtension::extension_list_path();
	if (!p_extension_paths.is_empty()) {
		if (!added.is_empty() || !removed.is_empty()) {
			Ref<FileAccess> f = FileAccess::open(list_path, FileAccess::WRITE);
			if (f.is_valid()) {
				for (const String &path : p_extension_paths) {
					f->store_line(path);
				}
			}
		}
	} else if (!extensions_by_path.is_empty() || FileAccess::exists(list_path)) {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
		da->remove(list_path);
	}

	bool needs_restart = false;
	for (const String &path : added) {
		if (load_extension(path) == LOAD_STATUS_NEEDS_RESTART) {
			needs_restart = true;
		}
	}
	for (const String &path : removed) {
		unload_extension(path);
	}

	if (!added.is_empty() || !removed.is_empty()) {
		_notify_extensions_reloaded();
	}
	return needs_restart;
}

// Main-loop callbacks.

void NRExtensionManager::run_startup_callbacks() {
	startup_callbacks_run = true;
	for (const KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		if (E.value->get_main_loop_callbacks().startup_func) {
			E.value->get_main_loop_callbacks().startup_func();
		}
	}
}

void NRExtensionManager::run_shutdown_callbacks() {
	shutdown_callbacks_run = true;
	for (const KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		if (E.value->get_main_loop_callbacks().shutdown_func) {
			E.value->get_main_loop_callbacks().shutdown_func();
		}
	}
}

void NRExtensionManager::run_frame_callbacks() {
	for (const KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		if (E.value->get_main_loop_callbacks().frame_func) {
			E.value->get_main_loop_callbacks().frame_func();
		}
	}
}

// Instance bindings.

void NRExtensionManager::add_bound_instance(void *p_library, Object *p_object) {
	for (KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		if (E.value.ptr() == p_library) {
			if (E.value->is_reloadable()) {
				E.value->add_bound_instance(p_object);
			}
			return;
		}
	}
}

void NRExtensionManager::remove_bound_instance(void *p_library, Object *p_object) {
	for (KeyValue<String, Ref<NRExtension>> &E : extensions_by_path) {
		if (E.value.ptr() == p_library) {
			if (E.value->is_reloadable()) {
				E.value->remove_bound_instance(p_object);
			}
			return;
		}
	}
}

// Registration.

void NRExtensionManager::_bind_methods() {
	ClassDB::bind_method(make_method_definition("load_extension", "path"), &NRExtensionManager::load_extension);
	ClassDB::bind_method(make_method_definition("load_extension_from_function", "path", "init_func"), &NRExtensionManager::_load_extension_from_function_bind);
	ClassDB::bind_method(make_method_definition("reload_extension", "path"), &NRExtensionManager::reload_extension);
	ClassDB::bind_method(make_method_definition("unload_extension", "path"), &NRExtensionManager::unload_extension);
	ClassDB::bind_method(make_method_definition("is_extension_loaded", "path"), &NRExtensionManager::is_extension_loaded);
	ClassDB::bind_method(make_method_definition("get_loaded_extensions"), &NRExtensionManager::get_loaded_extensions);
	ClassDB::bind_method(make_method_definition("get_extension", "path"), &NRExtensionManager::get_extension);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName load_status("LoadStatus");
	ClassDB::bind_integer_constant(class_name, load_status, "LOAD_STATUS_OK", LOAD_STATUS_OK);
	ClassDB::bind_integer_constant(class_name, load_status, "LOAD_STATUS_FAILED", LOAD_STATUS_FAILED);
	ClassDB::bind_integer_constant(class_name, load_status, "LOAD_STATUS_ALREADY_LOADED", LOAD_STATUS_ALREADY_LOADED);
	ClassDB::bind_integer_constant(class_name, load_status, "LOAD_STATUS_NOT_LOADED", LOAD_STATUS_NOT_LOADED);
	ClassDB::bind_integer_constant(class_name, load_status, "LOAD_STATUS_NEEDS_RESTART", LOAD_STATUS_NEEDS_RESTART);

	ClassDB::add_signal(class_name, MethodInfo("extension_loaded", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "NRExtension")));
	ClassDB::add_signal(class_name, MethodInfo("extension_unloading", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "NRExtension")));
	ClassDB::add_signal(class_name, MethodInfo("extensions_reloaded"));
}

NRExtensionManager::NRExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	NRExtensionSpecialCompatHashes::initialize();
}

NRExtensionManager::~NRExtensionManager() {
	if (singleton == this) {
		singleton = nullptr;
		NRExtensionSpecialCompatHashes::finalize();
	}
}
