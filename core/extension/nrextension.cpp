#include "core/extension/nrextension.h"

#include "core/config/project_settings.h"
#include "core/extension/nrextension_method_bind.h"
#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable_function.h"
#include "core/variant/variant.h"

// Keyed by the names' text rather than by StringName: the table is a static
// that lives until the process exits, after the name table may be gone.
static HashMap<String, NRExtensionInterfaceFunctionPtr> &_interface_function_table() {
	static HashMap<String, NRExtensionInterfaceFunctionPtr> table;
	return table;
}

void NRExtension::register_interface_function(const StringName &p_function_name, NRExtensionInterfaceFunctionPtr p_function_pointer) {
	HashMap<String, NRExtensionInterfaceFunctionPtr> &nrextension_interface_functions = _interface_function_table();
	ERR_FAIL_COND_MSG(nrextension_interface_functions.has(p_function_name), vformat("Attempt to register interface function '%s', which appears to be already registered.", String(p_function_name)));
	nrextension_interface_functions.insert(p_function_name, p_function_pointer);
}

NRExtensionInterfaceFunctionPtr NRExtension::get_interface_function(const StringName &p_function_name) {
	NRExtensionInterfaceFunctionPtr *function = _interface_function_table().getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, vformat("Attempt to get non-existent interface function: '%s'.", String(p_function_name)));
	return *function;
}

NRExtensionInterfaceFunctionPtr NRExtension::get_interface_function_by_text(const char *p_function_name) {
	return get_interface_function(StringName(p_function_name));
}

// Editor hooks.

static Vector<StringName> &_pending_editor_plugins() {
	static Vector<StringName> pending;
	return pending;
}

void NRExtension::add_editor_plugin_class(const StringName &p_class_name) {
	if (editor_node_add_plugin) {
		callable_function("NRExtension::add_editor_plugin_class", [hook = editor_node_add_plugin, p_class_name]() { hook(p_class_name); }).call_deferred(nullptr, 0);
	} else {
		_pending_editor_plugins().push_back(p_class_name);
	}
}

void NRExtension::remove_editor_plugin_class(const StringName &p_class_name) {
	if (editor_node_remove_plugin) {
		editor_node_remove_plugin(p_class_name);
	} else {
		_pending_editor_plugins().erase(p_class_name);
	}
}

const Vector<StringName> &NRExtension::get_pending_editor_plugins() {
	return _pending_editor_plugins();
}

void NRExtension::load_xml_buffer(const char *p_data, int p_size) {
	ERR_FAIL_NULL(editor_help_load_xml_buffer);
	editor_help_load_xml_buffer(p_data, p_size);
}

void NRExtension::remove_class(const StringName &p_class_name) {
	ERR_FAIL_NULL(editor_help_remove_class);
	editor_help_remove_class(p_class_name);
}

// The loaded extension.

Error NRExtension::open_library(const String &p_path, const Ref<NRExtensionLoader> &p_loader) {
	ERR_FAIL_COND_V_MSG(p_loader.is_null(), FAILED, "Can't open NRExtension without a loader.");
	loader = p_loader;

	Error err = loader->open_library(p_path);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_NOT_FOUND, err, vformat("NRExtension dynamic library not found: '%s'.", p_path));
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Can't open NRExtension dynamic library: '%s'.", p_path));

	// The loader reports its own failures here.
	err = loader->initialize(&NRExtension::get_interface_function_by_text, Ref<NRExtension>(this), &initialization);
	if (err != OK) {
		loader->close_library();
		return err;
	}

	level_initialized = -1;
	return OK;
}

void NRExtension::close_library() {
	ERR_FAIL_COND(!is_library_open());
	loader->close_library();
	icon_paths.clear();
	bound_instance_ids.clear();
}

bool NRExtension::is_library_open() const {
	return loader.is_valid() && loader->is_library_open();
}

bool NRExtension::library_changed_on_disk() const {
	ERR_FAIL_COND_V(!is_library_open(), false);
	return loader->library_changed_on_disk();
}

NRExtension::InitializationLevel NRExtension::get_minimum_library_initialization_level() const {
	ERR_FAIL_COND_V(!is_library_open(), INITIALIZATION_LEVEL_CORE);
	return InitializationLevel(initialization.minimum_initialization_level);
}

void NRExtension::initialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND_MSG(p_level <= int32_t(level_initialized), vformat("Level '%d' must be higher than the current level '%d'", p_level, level_initialized));

	level_initialized = int32_t(p_level);

	ERR_FAIL_NULL(initialization.initialize);
	initialization.initialize(initialization.userdata, NRExtensionInitializationLevel(p_level));
}

void NRExtension::deinitialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND(p_level > int32_t(level_initialized));

	level_initialized = int32_t(p_level) - 1;

	ERR_FAIL_NULL(initialization.deinitialize);
	initialization.deinitialize(initialization.userdata, NRExtensionInitializationLevel(p_level));
}

PackedStringArray NRExtension::get_classes_used() const {
	PackedStringArray ret;
	if (classes_used_callback) {
		classes_used_callback(&ret);
	}
	return ret;
}

Error NRExtension::_open_library_bind_compat(const String &p_path, const String &p_entry_symbol) {
	(void)p_path;
	(void)p_entry_symbol;
	return ERR_UNAVAILABLE;
}

void NRExtension::_close_library_bind_compat() {}

void NRExtension::_initialize_library_bind_compat(InitializationLevel p_level) {
	(void)p_level;
}

void NRExtension::_bind_methods() {
	ClassDB::bind_method(make_method_definition("is_library_open"), &NRExtension::is_library_open);
	ClassDB::bind_method(make_method_definition("get_minimum_library_initialization_level"), &NRExtension::get_minimum_library_initialization_level);

	const StringName self = get_nrtype_static()->get_name();
	const StringName level_enum("InitializationLevel");
	ClassDB::bind_integer_constant(self, level_enum, "INITIALIZATION_LEVEL_CORE", INITIALIZATION_LEVEL_CORE, false);
	ClassDB::bind_integer_constant(self, level_enum, "INITIALIZATION_LEVEL_SERVERS", INITIALIZATION_LEVEL_SERVERS, false);
	ClassDB::bind_integer_constant(self, level_enum, "INITIALIZATION_LEVEL_SCENE", INITIALIZATION_LEVEL_SCENE, false);
	ClassDB::bind_integer_constant(self, level_enum, "INITIALIZATION_LEVEL_EDITOR", INITIALIZATION_LEVEL_EDITOR, false);
}

void NRExtension::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("open_library", "path", "entry_symbol"), &NRExtension::_open_library_bind_compat);
	ClassDB::bind_compatibility_method(make_method_definition("close_library"), &NRExtension::_close_library_bind_compat);
	ClassDB::bind_compatibility_method(make_method_definition("initialize_library", "level"), &NRExtension::_initialize_library_bind_compat);
}

void NRExtension::start_extension_system() {
	setup_interface_functions();
	setup_class_registration_functions();
}

void NRExtension::stop_extension_system() {
	_interface_function_table().clear();
}

String NRExtension::extension_list_path() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, String());
	return settings->get_project_data_path().path_join("extension_list.cfg");
}

NRExtension::NRExtension() {}

NRExtension::~NRExtension() {
	if (is_library_open()) {
		close_library();
	}
	for (NRExtensionMethodBind *bind : retired_method_binds) {
		memdelete(bind);
	}
	retired_method_binds.clear();
	for (KeyValue<StringName, ExtensionClassRecord *> &E : extension_classes) {
		memdelete(E.value);
	}
	extension_classes.clear();
}
