#pragma once

#include "core/extension/nrextension_interface.h"
#include "core/object/method_bind.h"
#include "core/object/method_bind_common.h"
#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

// The name and argument names under which a method is bound.
struct MethodDefinition {
	StringName name;
	Vector<StringName> args;

	MethodDefinition() {}
	MethodDefinition(const char *p_name) :
			name(p_name) {}
	MethodDefinition(const StringName &p_name) :
			name(p_name) {}
};

MethodDefinition make_method_definition(const char *p_name, const char *const *p_args, int p_argcount);

// The same with the argument names written out: ("set_speed", "speed").
template <typename... VarArgs>
MethodDefinition make_method_definition(const char *p_name, VarArgs... p_args) {
	static_assert((std::is_convertible_v<VarArgs, const char *> && ...), "Argument names are C texts.");
	const char *args[sizeof...(p_args) + 1] = { p_args..., nullptr };
	return make_method_definition(p_name, static_cast<const char *const *>(args), (int)sizeof...(p_args));
}

// The values a placeholder object of a runtime class keeps (class_db.cpp).
struct PlaceholderExtensionInstance;

// The process-wide class database: every class registers here once, and
// scripts, the editor and the object model look classes, methods,
// properties, signals and constants up by name through it. All its state is
// static. One reader-writer lock guards the tables; see Lock.
class ClassDB {
public:
	enum APIType : uint32_t {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	struct PropertySetGet {
		// -1 for a plain property; otherwise passed to the setter and getter
		// before the value.
		int index = -1;
		StringName setter;
		StringName getter;
		MethodBind *_setptr = nullptr;
		MethodBind *_getptr = nullptr;
		Variant::Type type = Variant::NIL;
	};

	struct VirtualCompatibility {
		Vector<uint32_t> hashes;
	};

	// One registered class. A record refers to its binds without owning
	// them in the C++ sense: the binds are deleted by cleanup (or when an
	// extension class goes), so copies of a record may come and go freely.
	struct ClassInfo {
		APIType api = API_NONE;
		ClassInfo *inherits_ptr = nullptr;
		const void *class_tag = nullptr;
		NRType *nrtype = nullptr;
		HashMap<StringName, MethodBind *> method_map;
		HashMap<StringName, LocalVector<MethodBind *>> method_map_compatibility;
		List<PropertyInfo> property_list;
		HashMap<StringName, PropertyInfo> property_map;
		List<StringName> method_order;
		HashSet<StringName> methods_in_properties;
		List<MethodInfo> virtual_methods;
		HashMap<StringName, MethodInfo> virtual_methods_map;
		HashMap<StringName, Vector<Error>> method_error_values;
		HashMap<StringName, List<StringName>> linked_properties;
		List<StringName> dependency_list;
		AHashMap<StringName, PropertySetGet> property_setget;
		HashMap<StringName, VirtualCompatibility> virtual_methods_compat;
		bool disabled = false;
		bool exposed = false;
		bool reloadable = false;
		bool is_virtual = false;
		bool is_runtime = false;
		Object *(*creation_func)(bool) = nullptr;
		// The record of a class that an extension registered; not owned.
		ObjectNRExtension *nrextension = nullptr;
	};

	struct MethodWithHash {
		MethodInfo info;
		uint32_t hash = 0;
	};

	struct NativeStruct {
		String code;
		uint64_t size = 0;
	};

	// Scope guard of the database lock. Each thread remembers what it holds,
	// so only a thread's outermost guard takes and releases the lock: nested
	// guards are free, and a writer may call any query. A reader must not ask
	// to write; that stops the process.
	class Lock {
		int acquired = 0;

	public:
		enum Mode {
			READ = 1,
			WRITE = 2,
		};

		explicit Lock(int p_mode);
		~Lock();

		Lock(const Lock &) = delete;
		Lock &operator=(const Lock &) = delete;
	};

private:
	// The extension interface reads class tags straight from the records.
	friend class NRExtensionClassDBAccess;

	static HashMap<StringName, ClassInfo> classes;
	static HashMap<StringName, StringName> compat_classes;
	static HashMap<StringName, StringName> resource_base_extensions;
	static HashMap<StringName, HashMap<StringName, Variant>> default_values;
	static HashSet<StringName> default_values_cached;
	static HashMap<StringName, NativeStruct> native_structs;
	static APIType current_api;
	// Keyed by the API type's number; the extension APIs are never cached.
	static HashMap<uint32_t, uint32_t> api_hashes_cache;
	static Array default_array_arg;

	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility);
	static bool _can_instantiate(ClassInfo *p_class_info, bool p_exposed_only = true);
	static Object *_instantiate_from_nrextension(ObjectNRExtension *p_extension, bool p_notify_postinitialize, bool p_return_referenced);
	static void _register_extension_class_locked(ObjectNRExtension *p_extension);
	static ClassInfo *_find_instantiable_class(const StringName &p_class, bool p_exposed_only);
	static StringName _get_parent_class(const StringName &p_class);

	template <typename T>
	static Object *creator(bool p_notify_postinitialize) {
		Object *ret = new ("") T;
		if (p_notify_postinitialize) {
			ret->finish_construction();
		} else {
			ret->cache_type_record();
		}
		return ret;
	}
	template <typename T>
	static Object *custom_creator(bool p_notify_postinitialize) {
		return T::create(p_notify_postinitialize);
	}

	template <typename... VarArgs>
	static MethodBind *_bind_with_defaults(MethodBind *p_bind, bool p_compatibility, const MethodDefinition &p_definition, VarArgs... p_default_args) {
		const Variant args[sizeof...(p_default_args) + 1] = { Variant(p_default_args)..., Variant() };
		const Variant *argptrs[sizeof...(p_default_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_default_args); i++) {
			argptrs[i] = &args[i];
		}
		return bind_methodfi(METHOD_FLAGS_DEFAULT, p_bind, p_compatibility, p_definition, argptrs, (int)sizeof...(p_default_args));
	}

	// Shared tail of the registration templates: the class is registered
	// already; this fills in how it is created and shown.
	static void _set_class_creation(const StringName &p_class, Object *(*p_creation_func)(bool), bool p_exposed, const void *p_class_tag);

public:
	// Registration (the write lock unless stated).

	static void _add_class(NRType *p_class, NRType *p_inherits);

	// Exposed and creatable by name; a virtual class is one that scripts or
	// extensions are meant to implement. The whole registration, the class's
	// set-up and its custom-data hook run under the write lock, so no other
	// thread sees a half-registered class.
	template <typename T>
	static void register_class(bool p_virtual = false) {
		Lock lock(Lock::WRITE);
		T::initialize_class();
		ClassInfo *t = classes.getptr(T::get_nrtype_static()->get_name());
		ERR_FAIL_NULL(t);
		t->creation_func = &creator<T>;
		t->exposed = true;
		t->is_virtual = p_virtual;
		t->class_tag = T::get_class_marker_static();
		t->api = current_api;
		T::register_custom_class_data();
	}
	// Exposed, listed with its members, but never created by name.
	template <typename T>
	static void register_abstract_class() {
		Lock lock(Lock::WRITE);
		T::initialize_class();
		ClassInfo *t = classes.getptr(T::get_nrtype_static()->get_name());
		ERR_FAIL_NULL(t);
		t->exposed = true;
		t->class_tag = T::get_class_marker_static();
		t->api = current_api;
	}
	// Exposed; its objects come from the class's own factory, which makes
	// whichever implementation has been installed (none: null).
	template <typename T>
	static void register_custom_instance_class() {
		Lock lock(Lock::WRITE);
		T::initialize_class();
		ClassInfo *t = classes.getptr(T::get_nrtype_static()->get_name());
		ERR_FAIL_NULL(t);
		t->creation_func = &custom_creator<T>;
		t->exposed = true;
		t->class_tag = T::get_class_marker_static();
		t->api = current_api;
		T::register_custom_class_data();
	}
	// Creatable by name by the engine, hidden from scripts.
	template <typename T>
	static void register_internal_class() {
		T::initialize_class();
		_set_class_creation(T::get_nrtype_static()->get_name(), &creator<T>, false, T::get_class_marker_static());
	}

	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const MethodDefinition &method_name, const Variant **p_defs, int p_defcount);
	static void bind_method_custom(const StringName &p_class, MethodBind *p_method);
	static void bind_compatibility_method_custom(const StringName &p_class, MethodBind *p_method);

	// A member function (or a static one under a class) bound under a
	// definition, with the values of its trailing arguments.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const MethodDefinition &p_definition, M p_method, VarArgs... p_default_args) {
		return _bind_with_defaults(create_method_bind(p_method), false, p_definition, p_default_args...);
	}
	// An older signature of a bound method, found only by its hash.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const MethodDefinition &p_definition, M p_method, VarArgs... p_default_args) {
		return _bind_with_defaults(create_method_bind(p_method), true, p_definition, p_default_args...);
	}
	template <typename M, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const MethodDefinition &p_definition, M p_function, VarArgs... p_default_args) {
		MethodBind *bind = create_static_method_bind(p_function);
		bind->set_instance_class(p_class);
		return _bind_with_defaults(bind, false, p_definition, p_default_args...);
	}
	// A method that takes its arguments as a list; p_info describes the
	// leading ones.
	template <typename M>
	static MethodBind *bind_vararg_method(uint32_t p_flags, const StringName &p_name, M p_method, const MethodInfo &p_info = MethodInfo(), const Vector<Variant> &p_default_args = Vector<Variant>(), bool p_return_nil_is_variant = true) {
		Lock lock(Lock::WRITE);
		MethodBind *bind = create_vararg_method_bind(p_method, p_info, p_return_nil_is_variant);
		ERR_FAIL_NULL_V(bind, nullptr);
		bind->set_hint_flags(p_flags);
		return _bind_vararg_method(bind, p_name, p_default_args, false);
	}

	static void set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags);
	static void set_method_error_return_values(const StringName &p_class, const StringName &p_method, const Vector<Error> &p_values);

	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	// An extension's script-overridable virtual method, from its interface
	// description.
	static void add_extension_class_virtual_method(const StringName &p_class, const NRExtensionClassVirtualMethodInfo *p_method_info);
	// Extension classes come and go with their libraries. Registration takes
	// the engine's global lock only; unregistration takes none (both run
	// while a library initializes or deinitializes).
	static void register_extension_class(ObjectNRExtension *p_extension);
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);
	static bool has_nrextension(const StringName &p_class);
	// The signature hashes kept for the older forms of a virtual method,
	// looked up along the class's ancestors.
	static Vector<uint32_t> get_virtual_compatibility_hashes(const StringName &p_class, const StringName &p_method);
	// Gives an object the class record and instance data of an extension
	// class, as an extension that creates its own object asks.
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);
	static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method);

	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);

	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_indent_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_indent_depth = 0);
	static void add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);
	// No lock; neither the class nor the property is checked.
	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default);
	static void add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property);

	static void add_class_dependency(const StringName &p_class, const StringName &p_dependency);
	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
	static void set_class_enabled(const StringName &p_class, bool p_enable);

	// No lock: these run while classes register, on one thread.
	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);

	static void set_current_api(APIType p_api);
	static APIType get_current_api();
	// One hash of everything an API exposes: its exposed classes with their
	// parents, public methods, own constants and signals, and properties.
	// The first value of the core and editor APIs is kept for the process's
	// life. Takes the write lock.
	static uint32_t get_api_hash(APIType p_api);

	// The one empty Array that stands for "no array given" as the default of
	// optional Array arguments.
	static const Array &get_default_array_arg() { return default_array_arg; }
	static bool is_default_array_arg(const Array &p_array);

	// Class queries (the read lock unless stated).

	static bool class_exists(const StringName &p_class);
	// Sorted by text.
	static void get_class_list(LocalVector<StringName> &p_classes);
	static void get_extension_class_list(LocalVector<StringName> &p_classes);
	// Every class that descends from p_class, in table order.
	static void get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes);
	static void get_direct_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes);
	static StringName get_parent_class_nocheck(const StringName &p_class);
	static void get_inheritance_chain_nocheck(const StringName &p_class, Vector<StringName> &r_result);
	static StringName get_parent_class(const StringName &p_class);
	static APIType get_api_type(const StringName &p_class);
	// Whether p_inherits is p_class or one of its ancestors.
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	// The same for callers that hold the lock.
	static bool _is_parent_class(const StringName &p_class, const StringName &p_inherits);
	// No lock.
	static StringName get_compatibility_remapped_class(const StringName &p_class);
	static StringName get_compatibility_class(const StringName &p_class);
	static NRType *get_nrtype(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);
	static bool is_class_reloadable(const StringName &p_class);
	static bool is_class_runtime(const StringName &p_class);
	static bool is_class_enabled(const StringName &p_class);
	static void get_class_dependencies(const StringName &p_class, List<StringName> *p_dependencies);
	static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);
	// No lock.
	static void get_resource_base_extensions(List<String> *p_extensions);
	static bool is_resource_extension(const StringName &p_extension);
	static void get_native_struct_list(List<StringName> *r_names);
	static String get_native_struct_code(const StringName &p_name);
	static uint64_t get_native_struct_size(const StringName &p_name);

	// Instantiation.

	static Object *instantiate(const StringName &p_class);
	static Object *instantiate_no_placeholders(const StringName &p_class);
	static Object *instantiate_without_postinitialization(const StringName &p_class);
	static Object *instantiate_referenced_without_postinitialization(const StringName &p_class);
	static Object *instantiate_allow_unexposed(const StringName &p_class);
	static Object *_instantiate_internal(const StringName &p_class, bool p_require_real_class = false, bool p_notify_postinitialize = true, bool p_exposed_only = true, bool p_return_referenced = false);

	// In the editor, a runtime class of an extension is instantiated as its
	// nearest native ancestor carrying a placeholder record: the object keeps
	// the values of the class's properties without running the class's code.
	// One record per class, made on first use and dropped when the class is
	// unregistered.
	static HashMap<StringName, ObjectNRExtension *> placeholder_extensions;
	static ObjectNRExtension *get_placeholder_extension(const StringName &p_class);
	// Whether a property is registered by the class or by one of the runtime
	// classes it derives from, while those are runtime classes: only those
	// are kept by a placeholder.
	static bool has_runtime_property(const StringName &p_class, const StringName &p_property);
	// A placeholder's read: the value set on it, else the class default of a
	// property it knows; Nil and invalid otherwise.
	static Variant get_placeholder_property(const PlaceholderExtensionInstance *p_placeholder, const StringName &p_property, bool &r_valid);
	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	static bool is_virtual(const StringName &p_class);
	// No lock of its own; called from one thread at a time.
	static Variant class_get_default_property_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);

	// Member queries (the read lock unless stated).

	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false, bool p_exclude_from_properties = false);
	static void get_method_list_with_compatibility(const StringName &p_class, List<MethodWithHash> *p_methods_with_hash, bool p_no_inheritance = false, bool p_exclude_from_properties = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	// No lock.
	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static Vector<uint32_t> get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);
	static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static Vector<Error> get_method_error_return_values(const StringName &p_class, const StringName &p_method);
	// No lock.
	static void get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static Vector<uint32_t> get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);

	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);
	static bool class_has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);

	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	// No lock from here to the end of the member queries.
	static void get_linked_properties_info(const StringName &p_class, const StringName &p_property, List<StringName> *r_properties, bool p_no_inheritance = false);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static int get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static Variant::Type get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static StringName class_get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName class_get_property_getter(const StringName &p_class, const StringName &p_property);

	// Property access through the registered setters and getters. No lock is
	// held while they run, so they may use the database freely.
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);

	// Teardown, at exit.
	static void cleanup_defaults();
	static void cleanup();
};
