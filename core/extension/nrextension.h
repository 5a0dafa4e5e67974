#pragma once

#include "core/extension/nrextension_class.h"
#include "core/extension/nrextension_interface.h"
#include "core/io/resource.h"
#include "core/object/object_id.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class NRExtension;
class NRExtensionMethodBind;

// ObjectID converts to both 64-bit integer types, so the default hasher
// cannot choose; hash its bits.
struct ObjectIDHasher {
	static _FORCE_INLINE_ uint32_t hash(const ObjectID &p_id) { return hash_mix64_to_32((uint64_t)p_id); }
};

// Opens an extension's library and runs its entry function. The library
// loader reads a file from disk; the function loader wraps an entry function
// that is already in memory.
class NRExtensionLoader : public RefCounted {
	NRCLASS(NRExtensionLoader, RefCounted);

protected:
	static void _bind_methods() {}

public:
	virtual Error open_library(const String &p_path) = 0;
	virtual Error initialize(NRExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<NRExtension> &p_extension, NRExtensionInitialization *r_initialization) = 0;
	virtual void close_library() = 0;
	virtual bool is_library_open() const = 0;
	virtual bool library_changed_on_disk() const = 0;
	virtual bool library_file_exists() const = 0;
};

// A native extension loaded into the engine: the library, the levels it has
// been initialized to, and the classes it registered. Beside it, the
// process-wide parts that every extension shares: the table of interface
// functions that libraries reach by name, and the hooks through which they
// reach the editor.
class NRExtension : public Resource {
	NRCLASS(NRExtension, Resource);

public:
	enum InitializationLevel {
		INITIALIZATION_LEVEL_CORE = NREXTENSION_INITIALIZATION_CORE,
		INITIALIZATION_LEVEL_SERVERS = NREXTENSION_INITIALIZATION_SERVERS,
		INITIALIZATION_LEVEL_SCENE = NREXTENSION_INITIALIZATION_SCENE,
		INITIALIZATION_LEVEL_EDITOR = NREXTENSION_INITIALIZATION_EDITOR,
	};

	// What a reload keeps of one object: its property values in list order,
	// and whether it was a placeholder.
	struct SavedInstanceState {
		struct PropertyValue {
			String name;
			Variant value;
		};
		List<PropertyValue> property_values;
		bool was_placeholder = false;
	};

	// One class the library registered. Held by pointer so that the
	// ObjectNRExtension inside, which ClassDB and objects point to, never
	// moves.
	struct ExtensionClassRecord {
		ObjectNRExtension nrextension;
		bool awaiting_reload = false;
		// Not owning: ClassDB owns the binds of a registered class.
		HashMap<StringName, NRExtensionMethodBind *> method_binds;
		HashSet<ObjectID, ObjectIDHasher> live_instances;
		HashMap<ObjectID, SavedInstanceState, ObjectIDHasher> saved_states;
	};

private:
	Ref<NRExtensionLoader> loader;
	bool reloadable = false;
	HashMap<StringName, ExtensionClassRecord *> extension_classes;
	NRExtensionInitialization initialization = {};
	int32_t level_initialized = -1;
	bool reload_in_progress = false;
	Vector<NRExtensionMethodBind *> retired_method_binds;
	Vector<ObjectID> bound_instance_ids;
	NRExtensionEditorGetClassesUsedCallback classes_used_callback = nullptr;
	NRExtensionMainLoopCallbacks main_loop_callbacks = {};
	HashMap<String, String> icon_paths;

	// The class-registration interface functions; p_library is the
	// extension itself.
	friend struct NRExtensionClassRegistration;

	// The script-facing compatibility forms: libraries are opened only by
	// the extension manager.
	Error _open_library_bind_compat(const String &p_path, const String &p_entry_symbol);
	void _close_library_bind_compat();
	void _initialize_library_bind_compat(InitializationLevel p_level);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	Error open_library(const String &p_path, const Ref<NRExtensionLoader> &p_loader);
	void close_library();
	bool is_library_open() const;

	InitializationLevel get_minimum_library_initialization_level() const;
	void initialize_library(InitializationLevel p_level);
	void deinitialize_library(InitializationLevel p_level);
	int32_t get_level_initialized() const { return level_initialized; }

	bool is_reloadable() const { return reloadable; }
	void set_reloadable(bool p_reloadable) { reloadable = p_reloadable; }
	bool library_changed_on_disk() const;
	const Ref<NRExtensionLoader> &get_loader() const { return loader; }

	// Hot reload; defined with the reload code of the extension manager.
	bool is_reload_in_progress() const { return reload_in_progress; }
	void begin_reload();
	void release_instance_bindings();
	void complete_reload();
	void add_bound_instance(Object *p_object);
	void remove_bound_instance(Object *p_object);

	// The classes this library registered; the reload code walks them.
	HashMap<StringName, ExtensionClassRecord *> &get_extension_classes() { return extension_classes; }
	Vector<NRExtensionMethodBind *> &get_retired_method_binds() { return retired_method_binds; }
	Vector<ObjectID> &get_bound_instance_ids() { return bound_instance_ids; }
	void set_reload_in_progress(bool p_in_progress) { reload_in_progress = p_in_progress; }

	PackedStringArray get_classes_used() const;
	// Reloads go through the extension manager, never the editor's resource
	// reload.
	bool can_reload_in_editor() const override { return false; }

	HashMap<String, String> &get_icon_paths() { return icon_paths; }
	const NRExtensionMainLoopCallbacks &get_main_loop_callbacks() const { return main_loop_callbacks; }
	void clear_main_loop_callbacks() { main_loop_callbacks = {}; }

	// Fills the interface table: the general functions, then the class
	// registration functions.
	static void start_extension_system();
	static void stop_extension_system();
	static String extension_list_path();
	// Registers the class-registration functions, in the order of their
	// table (nrextension_class.cpp).
	static void setup_class_registration_functions();

	// The table is written on the main thread only, during start-up before
	// any extension runs and at shutdown after they stopped; in between it is
	// read-only, so lookups need no lock. A name is never registered twice.
	static void register_interface_function(const StringName &p_function_name, NRExtensionInterfaceFunctionPtr p_function_pointer);
	// Null, reported, for a name that was never registered.
	static NRExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	// The lookup function handed to every extension's entry function.
	static NRExtensionInterfaceFunctionPtr get_interface_function_by_text(const char *p_function_name);
	// Registers the general interface functions, in the order of the table
	// (nrextension_interface.cpp).
	static void setup_interface_functions();

	// Editor hooks, installed by the editor when it starts. Plug-ins added
	// before that wait in the pending list, which the editor takes over.
	static inline void (*editor_node_add_plugin)(const StringName &p_class_name) = nullptr;
	static inline void (*editor_node_remove_plugin)(const StringName &p_class_name) = nullptr;
	static inline void (*editor_help_load_xml_buffer)(const char *p_buffer, int p_size) = nullptr;
	static inline void (*editor_help_remove_class)(const String &p_class) = nullptr;

	// With the add hook installed, a deferred call of it; else the name waits.
	static void add_editor_plugin_class(const StringName &p_class_name);
	// With the remove hook installed, a call of it; else the first equal
	// waiting name is dropped.
	static void remove_editor_plugin_class(const StringName &p_class_name);
	static const Vector<StringName> &get_pending_editor_plugins();
	static void load_xml_buffer(const char *p_data, int p_size);
	static void remove_class(const StringName &p_class_name);

	NRExtension();
	~NRExtension() override;
};

DECLARE_ENUM_TYPE(NRExtension::InitializationLevel)

static_assert(sizeof(NRExtensionInterfaceGetProcAddress) == sizeof(&NRExtension::get_interface_function_by_text));
