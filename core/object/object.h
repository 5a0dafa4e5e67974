#pragma once

#include "core/object/nrtype.h"
#include "core/object/object_id.h"
#include "core/os/engine_allocator.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>

class Variant;
class Array;
class Dictionary;
class NodePath;
class NRExtension;
struct ObjectNRExtension;
class ScriptInstance;
struct PropertyInfo;
template <typename T>
class TypedArray;

// What a language binding hands in with its token when it asks an object for
// its binding: how to make the binding, how to free it, and how to hear of
// reference-count changes (true: the object may die). The layout is the one
// the native extension interface passes, so its record can be used as is.
struct InstanceBindingCallbacks {
	void *(*create_callback)(void *p_token, void *p_instance) = nullptr;
	void (*free_callback)(void *p_token, void *p_instance, void *p_binding) = nullptr;
	uint8_t (*reference_callback)(void *p_token, void *p_binding, uint8_t p_reference) = nullptr;
};

// The class macro. It gives every engine class its static type record, its
// one-time registration with the class database (parent first, then the
// class's own _bind_methods), and the class-level virtual operations that
// walk the class chain: each class's own hooks (_notification, _set, _get,
// _get_property_list, _validate_property, _property_can_revert,
// _property_get_revert) take part only when the class declares them itself.
#define NRCLASS(m_class, m_inherits)                                                                                                      \
private:                                                                                                                                  \
	static inline NRType *_nrtype_static = nullptr;                                                                                       \
	static inline std::atomic<bool> _nrtype_static_created{ false };                                                                      \
	static inline NonRecursiveMutex _nrtype_static_mutex;                                                                                 \
	static inline std::atomic<bool> _class_initialized{ false };                                                                          \
	static inline NonRecursiveMutex _class_initialize_mutex;                                                                              \
	static inline const char _class_marker = 0;                                                                                           \
                                                                                                                                          \
public:                                                                                                                                   \
	typedef m_class self_type;                                                                                                            \
	typedef m_inherits super_type;                                                                                                        \
                                                                                                                                          \
	static NRType *get_nrtype_static() {                                                                                                  \
		if (likely(_nrtype_static_created.load(std::memory_order_acquire))) {                                                             \
			return _nrtype_static;                                                                                                        \
		}                                                                                                                                 \
		NonRecursiveMutexGuard guard(_nrtype_static_mutex);                                                                               \
		if (!_nrtype_static_created.load(std::memory_order_relaxed)) {                                                                    \
			_nrtype_static = memnew(NRType(m_inherits::get_nrtype_static(), StringName(#m_class)));                                       \
			NRType::record_static_instance(&_nrtype_static);                                                                              \
			_nrtype_static_created.store(true, std::memory_order_release);                                                                \
		}                                                                                                                                 \
		return _nrtype_static;                                                                                                            \
	}                                                                                                                                     \
	static _FORCE_INLINE_ const void *get_class_marker_static() {                                                                         \
		return &_class_marker;                                                                                                            \
	}                                                                                                                                     \
	static void initialize_class() {                                                                                                      \
		if (likely(_class_initialized.load(std::memory_order_acquire))) {                                                                 \
			return;                                                                                                                       \
		}                                                                                                                                 \
		NonRecursiveMutexGuard guard(_class_initialize_mutex);                                                                            \
		if (_class_initialized.load(std::memory_order_relaxed)) {                                                                         \
			return;                                                                                                                       \
		}                                                                                                                                 \
		m_inherits::initialize_class();                                                                                                   \
		_add_class_to_classdb(get_nrtype_static(), m_inherits::get_nrtype_static());                                                      \
		get_nrtype_static()->initialize();                                                                                                \
		/* A class that declares no binding of its own has its parent's. */                                                               \
		if (&m_class::_bind_methods != &m_inherits::_bind_methods) {                                                                      \
			m_class::_bind_methods();                                                                                                     \
		}                                                                                                                                 \
		if (&m_class::_bind_compatibility_methods != &m_inherits::_bind_compatibility_methods) {                                          \
			m_class::_bind_compatibility_methods();                                                                                       \
		}                                                                                                                                 \
		_class_initialized.store(true, std::memory_order_release);                                                                        \
	}                                                                                                                                     \
	bool is_class_marker(const void *p_marker) const override {                                                                           \
		return p_marker == &_class_marker || m_inherits::is_class_marker(p_marker);                                                       \
	}                                                                                                                                     \
                                                                                                                                          \
protected:                                                                                                                                \
	void _class_initialize() override {                                                                                                   \
		m_class::initialize_class();                                                                                                      \
	}                                                                                                                                     \
	NRType *_get_class_nrtype() const override {                                                                                          \
		return m_class::get_nrtype_static();                                                                                              \
	}                                                                                                                                     \
	void _notification_forward(int p_notification) override {                                                                             \
		m_inherits::_notification_forward(p_notification);                                                                                \
		if constexpr (std::is_same_v<decltype(&m_class::_notification), void (m_class::*)(int)>) {                                        \
			m_class::_notification(p_notification);                                                                                       \
		}                                                                                                                                 \
	}                                                                                                                                     \
	void _notification_backward(int p_notification) override {                                                                            \
		if constexpr (std::is_same_v<decltype(&m_class::_notification), void (m_class::*)(int)>) {                                        \
			m_class::_notification(p_notification);                                                                                       \
		}                                                                                                                                 \
		m_inherits::_notification_backward(p_notification);                                                                               \
	}                                                                                                                                     \
	bool _set_dispatch(const StringName &p_name, const Variant &p_value) override {                                                       \
		if constexpr (std::is_same_v<decltype(&m_class::_set), bool (m_class::*)(const StringName &, const Variant &)>) {                 \
			if (m_class::_set(p_name, p_value)) {                                                                                         \
				return true;                                                                                                              \
			}                                                                                                                             \
		}                                                                                                                                 \
		return m_inherits::_set_dispatch(p_name, p_value);                                                                                \
	}                                                                                                                                     \
	bool _get_dispatch(const StringName &p_name, Variant &r_ret) const override {                                                         \
		if constexpr (std::is_same_v<decltype(&m_class::_get), bool (m_class::*)(const StringName &, Variant &) const>) {                 \
			if (m_class::_get(p_name, r_ret)) {                                                                                           \
				return true;                                                                                                              \
			}                                                                                                                             \
		}                                                                                                                                 \
		return m_inherits::_get_dispatch(p_name, r_ret);                                                                                  \
	}                                                                                                                                     \
	void _get_property_list_dispatch(List<PropertyInfo> *p_list, bool p_reversed) const override {                                        \
		if (!p_reversed) {                                                                                                                \
			m_inherits::_get_property_list_dispatch(p_list, p_reversed);                                                                  \
		}                                                                                                                                 \
		_append_class_property_list(m_class::get_nrtype_static()->get_name(), p_list);                                                    \
		if constexpr (std::is_same_v<decltype(&m_class::_get_property_list), void (m_class::*)(List<PropertyInfo> *) const>) {            \
			m_class::_get_property_list(p_list);                                                                                          \
		}                                                                                                                                 \
		if (p_reversed) {                                                                                                                 \
			m_inherits::_get_property_list_dispatch(p_list, p_reversed);                                                                  \
		}                                                                                                                                 \
	}                                                                                                                                     \
	void _validate_property_dispatch(PropertyInfo &p_property) const override {                                                           \
		m_inherits::_validate_property_dispatch(p_property);                                                                              \
		if constexpr (std::is_same_v<decltype(&m_class::_validate_property), void (m_class::*)(PropertyInfo &) const>) {                  \
			m_class::_validate_property(p_property);                                                                                      \
		}                                                                                                                                 \
	}                                                                                                                                     \
	bool _property_can_revert_dispatch(const StringName &p_name) const override {                                                         \
		if constexpr (std::is_same_v<decltype(&m_class::_property_can_revert), bool (m_class::*)(const StringName &) const>) {            \
			if (m_class::_property_can_revert(p_name)) {                                                                                  \
				return true;                                                                                                              \
			}                                                                                                                             \
		}                                                                                                                                 \
		return m_inherits::_property_can_revert_dispatch(p_name);                                                                         \
	}                                                                                                                                     \
	bool _property_get_revert_dispatch(const StringName &p_name, Variant &r_ret) const override {                                         \
		if constexpr (std::is_same_v<decltype(&m_class::_property_get_revert), bool (m_class::*)(const StringName &, Variant &) const>) { \
			if (m_class::_property_get_revert(p_name, r_ret)) {                                                                           \
				return true;                                                                                                              \
			}                                                                                                                             \
		}                                                                                                                                 \
		return m_inherits::_property_get_revert_dispatch(p_name, r_ret);                                                                  \
	}                                                                                                                                     \
                                                                                                                                          \
private:

// The base of every engine class. Each object is registered in the object
// database under an ObjectID from construction to destruction, so holders of
// an id can always ask whether the object still lives.
class Object {
public:
	// Class-kind markers, one bit per base class that code tests often enough
	// to skip a class lookup. The RefCounted bit also travels in every
	// ObjectID.
	enum KindBit : uint32_t {
		KIND_REF_COUNTED = 1u << 0,
		KIND_NODE = 1u << 1,
		KIND_RESOURCE = 1u << 2,
		KIND_SCRIPT = 1u << 3,
		KIND_CANVAS_ITEM = 1u << 4,
		KIND_CONTROL = 1u << 5,
		KIND_NODE_2D = 1u << 6,
		KIND_COLLISION_OBJECT_2D = 1u << 7,
		KIND_AREA_2D = 1u << 8,
		KIND_NODE_3D = 1u << 9,
		KIND_VISUAL_INSTANCE_3D = 1u << 10,
		KIND_GEOMETRY_INSTANCE_3D = 1u << 11,
		KIND_COLLISION_OBJECT_3D = 1u << 12,
		KIND_PHYSICS_BODY_3D = 1u << 13,
		KIND_MESH_INSTANCE_3D = 1u << 14,
	};

	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		NOTIFICATION_PREDELETE_LATE = 3,
	};

	typedef Object self_type;

	// How a connection delivers; a bit set.
	enum ConnectFlags : uint32_t {
		CONNECT_DEFERRED = 1,
		// Part of the object's saved state.
		CONNECT_PERSIST = 2,
		// Removed when the signal is next emitted, before any call.
		CONNECT_ONE_SHOT = 4,
		// Connecting the same callable again counts up instead of failing.
		CONNECT_REFERENCE_COUNTED = 8,
		// The emitting object is passed as an extra argument.
		CONNECT_APPEND_SOURCE_OBJECT = 16,
	};

	// One connection of a signal to a callable, as the lists hand it out.
	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		// The Dictionary form: "signal", "callable" and "flags".
		operator Variant() const;

		Connection() {}
		// Takes each of the three keys of the Dictionary form only when present.
		Connection(const Variant &p_variant);
	};

private:
	friend class ObjectDB;
	friend class RefCounted;

	// What the object keeps per signal name; defined with the signal code.
	struct SignalData;
	// Takes the signal locks of two objects in address order.
	class SignalLockPair;
	// Signal name to its data, in insertion order. The element type is
	// complete only in the signal code, which therefore owns the constructor
	// and the destructor.
	struct SignalMap : public HashMap<StringName, SignalData> {
		SignalMap();
		~SignalMap();
	};

	static inline NRType *_nrtype_static = nullptr;
	static inline std::atomic<bool> _nrtype_static_created{ false };
	static inline NonRecursiveMutex _nrtype_static_mutex;
	static inline std::atomic<bool> _class_initialized{ false };
	static inline NonRecursiveMutex _class_initialize_mutex;
	static inline const char _class_marker = 0;

	// Raised around calls into the object so that "free" can refuse while
	// one runs; 0 while the constructors run, so that nothing is counted
	// for calls made from them.
	std::atomic<uint32_t> _lock_count{ 0 };
	ObjectID _instance_id;

	uint32_t _kind_mask : 15;
	uint32_t _signals_blocked : 1;
	uint32_t _can_translate : 1;
	uint32_t _emitting : 1;
	uint32_t _predelete_ok : 1;
	uint32_t _queued_for_deletion : 1;
	uint32_t _edited : 1;

	// Editor state: a counter raised by every edit, and the inspector
	// sections shown unfolded.
	uint32_t _edited_version = 0;
	HashSet<String> _unfolded_sections;

	// Owned; created by the attached script, or installed directly.
	ScriptInstance *script_instance = nullptr;

	// Insertion order is the listing order. The "metadata/<name>" map points
	// straight at the stored values, so that reading and writing them as
	// properties needs no string work.
	HashMap<StringName, Variant> metadata;
	HashMap<StringName, Variant *> metadata_properties;

	// Cached by cache_type_record; null before that and while the object is
	// being released, when the class queries go through the virtual getter
	// of the construction or destruction stage that runs.
	NRType *_type_record = nullptr;

	// Outgoing connections by signal, and the connections of other objects
	// whose callables target this one, so that either side's destruction can
	// remove a connection from the other. Both are guarded by signal_lock,
	// which exists only for classes that want one.
	SignalMap signal_map;
	List<Connection> connections;
	Mutex *signal_lock = nullptr;

	// One record per language binding that attached a wrapper to this
	// object; the array grows in powers of two. The mutex is not recursive,
	// so the callbacks that run under it cannot use these operations.
	struct InstanceBinding {
		void *binding = nullptr;
		void *token = nullptr;
		void (*free_callback)(void *p_token, void *p_instance, void *p_binding) = nullptr;
		uint8_t (*reference_callback)(void *p_token, void *p_binding, uint8_t p_reference) = nullptr;
	};
	NonRecursiveMutex _instance_binding_mutex;
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t _instance_binding_count = 0;

	// Empty selects the main translation domain.
	StringName _translation_domain;

	// The class record of the object's most derived class when an extension
	// registered it, and the extension's own instance for this object,
	// handed back to every hook of the record.
	ObjectNRExtension *_extension = nullptr;
	void *_extension_instance = nullptr;

	// Per-object caches of extension virtual-method lookups of a reloadable
	// class, emptied when the class's extension is reloaded.
	struct VirtualMethodTracker {
		void **method = nullptr;
		VirtualMethodTracker *next = nullptr;
	};
	VirtualMethodTracker *_virtual_method_trackers = nullptr;

	// Calls the extension's notification hook, whichever form it has.
	void _extension_notification(int p_notification, bool p_reversed);
	// The extension classes' part of the property list, most derived last.
	void _get_extension_property_list(List<PropertyInfo> *p_list) const;
	void _validate_extension_property(PropertyInfo &p_property) const;

	void _construct_object(uint32_t p_kind_mask);
	// Drops every instance binding through its free callback.
	void _free_instance_bindings();

	// The script-facing forms of operations whose native signature differs.
	void _set_bind(const StringName &p_property, const Variant &p_value);
	Variant _get_bind(const StringName &p_property) const;
	void _set_indexed_bind(const NodePath &p_property_path, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_property_path) const;
	TypedArray<Dictionary> _get_property_list_bind() const;
	TypedArray<Dictionary> _get_method_list_bind() const;
	TypedArray<StringName> _get_meta_list_bind() const;
	int _get_method_argument_count_bind(const StringName &p_method) const;
	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// The older signature of is_class, which took the name as a String.
	bool _is_class_bind_compat(const String &p_class) const;
	// The call guard: raised around calls into the object (not while the
	// constructors run), lowered only while the object is still registered
	// under p_id. The call may have freed it, so lowering is no call on it.
	bool _lock_count_raise();
	static void _lock_count_lower(Object *p_object, ObjectID p_id);
	// Removes every outgoing, then every incoming connection.
	void _clear_connections();

protected:
	// Base classes that own a kind bit pass it here; it must be in place
	// before registration, which copies the RefCounted bit into the id.
	explicit Object(uint32_t p_kind_mask);

	// The class-level operations; NRCLASS overrides them in every class.
	virtual void _class_initialize() { Object::initialize_class(); }
	virtual NRType *_get_class_nrtype() const { return Object::get_nrtype_static(); }
	// The notification chain: forward runs from the root class down,
	// backward from the most derived class up.
	virtual void _notification_forward(int) {}
	virtual void _notification_backward(int) {}
	virtual bool _set_dispatch(const StringName &, const Variant &) { return false; }
	virtual bool _get_dispatch(const StringName &, Variant &) const { return false; }
	// Appends the category entry of Object and its registered properties.
	virtual void _get_property_list_dispatch(List<PropertyInfo> *p_list, bool p_reversed) const;
	virtual void _validate_property_dispatch(PropertyInfo &) const {}
	virtual bool _property_can_revert_dispatch(const StringName &) const { return false; }
	virtual bool _property_get_revert_dispatch(const StringName &, Variant &) const { return false; }

	// What a class registers with the class database; each class that has
	// anything to register declares its own.
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The class database's side of the one-time registration, kept out of
	// line so that this header needs none of the database's types.
	static void _add_class_to_classdb(NRType *p_class, NRType *p_inherits);
	// A category entry named after the class, then the class's own
	// registered properties, each checked by this object.
	void _append_class_property_list(const StringName &p_class, List<PropertyInfo> *p_list) const;

	// A class's own hooks; a class that declares one joins the chain.
	void _notification(int) {}
	bool _set(const StringName &, const Variant &) { return false; }
	bool _get(const StringName &, Variant &) const { return false; }
	void _get_property_list(List<PropertyInfo> *) const {}
	void _validate_property(PropertyInfo &) const {}
	bool _property_can_revert(const StringName &) const { return false; }
	bool _property_get_revert(const StringName &, Variant &) const { return false; }

public:
	static NRType *get_nrtype_static();
	static _FORCE_INLINE_ const void *get_class_marker_static() { return &_class_marker; }
	static void initialize_class();
	virtual bool is_class_marker(const void *p_marker) const { return p_marker == &_class_marker; }
	// Run when a creatable class is registered; subclasses inherit their
	// nearest ancestor's (Resource maps its file extension, for example).
	static void register_custom_class_data() {}

	_FORCE_INLINE_ ObjectID get_instance_id() const { return _instance_id; }
	_FORCE_INLINE_ bool is_ref_counted() const { return (_kind_mask & KIND_REF_COUNTED) != 0; }
	_FORCE_INLINE_ uint32_t get_kind_mask() const { return _kind_mask; }

	// The cached type record, or the one of the class whose stage runs.
	_FORCE_INLINE_ NRType *get_nrtype() const { return _type_record ? _type_record : _get_class_nrtype(); }
	const StringName &get_class_name() const { return get_nrtype()->get_name(); }
	String get_class() const;
	// The class name an extension library is shown: the extension class when
	// that library made the object, else the nearest class of the object's
	// chain that is exposed, "Object" when none is.
	StringName class_name_for_library(const NRExtension *p_library) const;
	// Names are compared by identity along the class and its ancestors.
	bool is_class(const StringName &p_class) const;
	virtual String get_save_class_name() const { return get_class_name(); }

	// The two halves of what the allocation routine runs after every
	// constructor.
	void cache_type_record();
	void send_postinitialize();
	void finish_construction();

	// Leaves the object database early; the object is then left out of the
	// leak report.
	void unregister_from_registry();

	void notification(int p_notification, bool p_reversed = false);

	// The first step of deletion; false when a handler cancelled it.
	bool predelete();
	// Called by a handler of NOTIFICATION_PREDELETE to keep the object.
	void cancel_free();

	// The extension side of the object. set_extension attaches the class
	// record and instance data an extension made (ClassDB does that when it
	// creates an object of an extension class).
	_FORCE_INLINE_ ObjectNRExtension *get_extension() const { return _extension; }
	_FORCE_INLINE_ void *get_extension_instance() const { return _extension_instance; }
	void set_extension(ObjectNRExtension *p_extension, void *p_instance);
	bool is_extension_placeholder() const;
	// Around an extension reload: drop the extension instance, then make a
	// new one from the reloaded class record.
	void clear_internal_extension();
	void reset_internal_extension(ObjectNRExtension *p_extension);
	// Points the cached type record at the extension class's when there is
	// one, else at the native class's.
	void refresh_type_record();
	// Looks an extension's implementation of a script-overridable virtual
	// method up and caches it in r_method: null when not looked up yet, the
	// all-ones value when the extension has none.
	void _nrvirtual_lookup_extension_method(uint32_t p_compat_hash, void *&r_method, const StringName &p_name, bool p_compat);
	StringName get_class_name_for_library(const NRExtension *p_library) const;

	// Whether the object gets a signal_lock; classes used from one thread
	// only answer false.
	virtual bool uses_signal_lock() const { return true; }

	virtual Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);
	virtual bool has_signal(const StringName &p_name) const;
	virtual void get_signal_list(List<MethodInfo> *p_signals) const;
	virtual void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
	virtual void get_all_signal_connections(List<Connection> *p_connections) const;
	virtual int get_persistent_signal_connection_count() const;
	virtual uint32_t get_signal_connection_flags(const StringName &p_name, const Callable &p_callable) const;
	virtual void get_signals_connected_to_this(List<Connection> *p_connections) const;
	virtual Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	virtual void disconnect(const StringName &p_signal, const Callable &p_callable);
	virtual bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	virtual bool has_connections(const StringName &p_signal) const;
	// True when a connection was removed; with p_force a reference-counted
	// connection goes whatever its count.
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);

	// Signals added to this one object at run time. Those added here stay;
	// those added through the script-facing form may be removed again.
	void add_user_signal(const MethodInfo &p_signal);
	void _remove_user_signal(const StringName &p_name);
	bool has_user_signal(const StringName &p_name) const;

	// The script-facing forms: "emit_signal" takes the signal name as its
	// first argument; the lists come as Arrays of Dictionaries.
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _add_user_signal(const String &p_name, const Array &p_arguments);
	TypedArray<Dictionary> _get_signal_list() const;
	TypedArray<Dictionary> _get_signal_connection_list(const StringName &p_signal) const;
	TypedArray<Dictionary> _get_incoming_connections() const;

	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	// Keyed access: an object is keyed by property name only, so a String or
	// StringName key goes to set or get and any other key is refused.
	void set_by_key(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	// Virtual so that containers packed into an object answer their own keys.
	virtual Variant get_by_key(const Variant &p_key, bool *r_valid = nullptr) const;
	// The properties in the order the class chain lists them, then the
	// metadata.
	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	// Lets the class chain adjust a property's description for this object.
	void validate_property(PropertyInfo &p_property) const;
	bool property_can_revert(const StringName &p_name) const;
	Variant property_get_revert(const StringName &p_name) const;

	// Calls a method by name; "free" deletes the object. A failed call is
	// reported through r_error only; a refused "free" is also printed.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// The same for a read-only caller: only methods bound as const run, and
	// "free" is refused.
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// A failed call is reported, and answers Nil.
	Variant callv(const StringName &p_method, const Array &p_args);
	// Queued on the calling thread's message queue, or the main one.
	void call_deferredp(const StringName &p_method, const Variant **p_args, int p_argcount);
	void set_deferred(const StringName &p_property, const Variant &p_value);
	bool has_method(const StringName &p_method) const;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// The class's methods with the inherited ones, then the script's.
	void get_method_list(List<MethodInfo> *p_list) const;

	// A property followed by named members of its value: position:x.
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	// The type a property is declared with, by the class or else the script;
	// Nil and invalid when neither declares it.
	Variant::Type get_declared_property_type(const StringName &p_property, bool *r_valid = nullptr) const;
	// The same along a path; Nil and invalid when a step goes through an
	// Object, Dictionary or Array, whose members the type cannot tell.
	Variant::Type get_declared_property_type_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	void notify_property_list_changed();

	// Attaches a script (a Script resource, or Nil to detach): the object's
	// script instance is replaced by one the script makes.
	virtual void set_script(const Variant &p_script);
	// The script of the script instance; Nil without one.
	virtual Variant get_script() const;
	// Installs an instance directly; the object owns it from then on.
	void set_script_instance(ScriptInstance *p_instance);
	_FORCE_INLINE_ ScriptInstance *get_script_instance() const { return script_instance; }

	// Wrappers that a language binding attaches to the object, one per
	// token. get_instance_binding makes one on demand when callbacks are
	// given; set_instance_binding installs the first one of an object that
	// an extension creates itself.
	void set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks);
	void *get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks);
	bool has_instance_binding(void *p_token);
	void free_instance_binding(void *p_token);

	// Editor state.
	void set_edited(bool p_edited);
	bool is_edited() const { return _edited; }
	uint32_t get_edited_version() const { return _edited_version; }
	void set_section_unfolded(const String &p_section, bool p_unfolded, bool p_initializing = false);
	bool is_section_unfolded(const String &p_section) const;
	// Completion texts for string arguments of the script-facing methods.
	virtual void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const;
	// Forgets the paths of the resources stored inside another file that
	// this object's properties hold, deeply.
	void clear_built_in_resource_paths();

	virtual bool has_meta(const StringName &p_name) const;
	virtual void set_meta(const StringName &p_name, const Variant &p_value);
	virtual void remove_meta(const StringName &p_name);
	virtual Variant get_meta(const StringName &p_name, const Variant &p_default) const;
	Variant get_meta(const StringName &p_name) const;
	virtual void get_meta_list(List<StringName> *p_list) const;
	virtual void copy_meta_from(const Object *p_other);

	// "<Class#id>".
	virtual String default_string_form() const;
	String to_string();

	// The message in the object's translation domain; unchanged when the
	// object does not translate.
	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	virtual StringName get_translation_domain() const;
	virtual void set_translation_domain(const StringName &p_domain);
	// The locale that tr uses: the domain's override, else the server's.
	String get_translation_locale() const;

	bool is_queued_for_deletion() const { return _queued_for_deletion; }
	void set_message_translation(bool p_enable) { _can_translate = p_enable; }
	bool can_translate_messages() const { return _can_translate; }
	void set_block_signals(bool p_block) { _signals_blocked = p_block; }
	bool is_blocking_signals() const { return _signals_blocked; }

	Object();
	virtual ~Object();

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;
};

// The object database: maps ids to live objects.
class ObjectDB {
	friend class Object;
	friend class ObjectDBTestAccess;

	// Bits 0-38 validator, 39-62 the index of a free slot (the free stack),
	// 63 the reference-counted bit of the registered object.
	struct Slot {
		uint64_t validator : 39;
		uint64_t next_free : 24;
		uint64_t is_ref_counted : 1;
		Object *object;
	};

	static constexpr uint32_t SLOT_BITS = 24;
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
	static constexpr uint32_t VALIDATOR_BITS = 39;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << VALIDATOR_BITS) - 1;
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	static inline SpinLock spin_lock;
	static inline uint32_t slot_count = 0;
	static inline uint32_t slot_max = 0;
	static inline Slot *object_slots = nullptr;
	static inline uint64_t validator_counter = 0;

	static ObjectID add_instance(Object *p_object);
	static void remove_instance(Object *p_object);

public:
	typedef void (*DebugFunc)(Object *p_obj, void *p_user_data);

	static Object *get_instance(ObjectID p_instance_id);
	template <typename T>
	static T *get_instance(ObjectID p_instance_id) {
		return dynamic_cast<T *>(get_instance(p_instance_id));
	}
	static void for_each_object(DebugFunc p_func, void *p_user_data);
	static uint32_t get_object_count();

	static void initialize();
	static void cleanup();
};

// Asked before an object is deleted through memdelete or a last reference;
// false keeps the object alive.
bool predelete_handler(Object *p_object);
// Called after an object has been constructed completely.
void postinitialize_handler(Object *p_object);
