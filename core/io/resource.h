#pragma once

#include "core/error/error_list.h"
#include "core/object/method_bind_common.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"

#include <shared_mutex>

class Node;
class Resource;

// Hashes a Ref by the address it leads to, so that a map from source
// resources to their copies keeps every source alive while it runs.
struct ResourceRefHasher {
	static _FORCE_INLINE_ uint32_t hash(const Ref<Resource> &p_ref) { return hash_mix64_to_32((uint64_t)(uintptr_t)p_ref.ptr()); }
	static _FORCE_INLINE_ uint32_t hash(const Resource *p_resource) { return hash_mix64_to_32((uint64_t)(uintptr_t)p_resource); }
};

// Source resource to its copy, for one duplication session.
typedef HashMap<Ref<Resource>, Ref<Resource>, ResourceRefHasher> ResourceRemapMap;

// The base of every shareable, savable data object. A resource lives behind
// Ref handles, knows the path it was loaded from or saved to, and is
// registered under that path in the process-wide resource cache.
class Resource : public RefCounted {
	NRCLASS(Resource, RefCounted);

public:
	// Signed, so that a negative mode reads as itself in reports.
	enum DeepDuplicateMode : int {
		DEEP_DUPLICATE_NONE,
		DEEP_DUPLICATE_INTERNAL,
		DEEP_DUPLICATE_ALL,
	};
	// Not a script-visible mode: marks local-to-scene copies, and bounds the
	// script-visible modes.
	static constexpr int RESOURCE_DEEP_DUPLICATE_MAX = 3;

	// What one duplication call asks for.
	struct DuplicationParams {
		bool deep = false;
		int32_t subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
		Node *local_scene = nullptr;
	};

	typedef Node *(*LocalSceneProvider)();
	typedef void (*WarningsChangedHook)();

	// Installed by the editor: the root of the scene being edited, for
	// resources that are not bound to a scene instance of their own.
	static inline LocalSceneProvider local_scene_provider = nullptr;
	// Installed by the editor: refreshes the node configuration warnings.
	static inline WarningsChangedHook warnings_changed_hook = nullptr;

private:
	friend class ResourceCache;
	// Walks and empties the translation-remapped list.
	friend class ResourceLoader;

	String name;
	String path_cache;
	String scene_unique_id;
	uint64_t modified_time = 0;
	uint64_t import_modified_time = 0;
	String import_path;
	// 0 not blocked, 1 blocked, 2 blocked with a change pending.
	int32_t changed_state = 0;
	bool local_to_scene = false;
	Node *local_scene = nullptr;
	// Membership in the list of resources loaded through a translation
	// remap; guarded by the resource cache lock.
	Resource *remapped_prev = nullptr;
	Resource *remapped_next = nullptr;
	bool remapped_listed = false;
	static inline Resource *remapped_first = nullptr;

	Variant _duplicate_property_value(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage) const;
	static void _collect_subresources(const Variant &p_value, HashSet<Ref<Resource>, ResourceRefHasher> &r_found);
	void _take_over_path(const String &p_path) { set_path(p_path, true); }
	void _set_path(const String &p_path) { set_path(p_path, false); }
	void _emit_changed_now();
	// Runs a script's override of one of the script-overridable methods;
	// false when there is no script instance or it lacks the method.
	bool _call_script_override(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret) const;
	// Runs one duplication in the thread's session, or in a new one.
	Ref<Resource> _duplicate_in_session(const DuplicationParams &p_params) const;

protected:
	// Subclasses that own a class-kind bit of their own (scripts) add it here.
	explicit Resource(uint32_t p_extra_kind_mask);

	static void _bind_methods();

	virtual void reset_local_scene_state() {}

public:
	// Overridable operations, in the order subclasses see them.
	virtual String get_default_extension() const { return "res"; }
	virtual void on_path_changed() {}
	virtual Ref<Resource> _duplicate(const DuplicationParams &p_params) const;
	virtual bool can_reload_in_editor() const { return true; }
	virtual void reset_state();
	virtual Error copy_from(const Ref<Resource> &p_resource);
	virtual void reload_from_disk();
	virtual void set_path(const String &p_path, bool p_take_over = false);
	virtual void set_path_cache(const String &p_path);
	virtual void setup_local_to_scene();
	virtual uint32_t preview_hash() const;
	virtual void set_modified_time(uint64_t p_time) { modified_time = p_time; }
	virtual void set_import_modified_time(uint64_t p_time) { import_modified_time = p_time; }
	virtual RID get_rid() const;

	String get_path() const { return path_cache; }
	void take_over_path(const String &p_path) { set_path(p_path, true); }

	void set_name(const String &p_name);
	String get_name() const { return name; }

	void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
	bool is_local_to_scene() const { return local_to_scene; }
	Node *get_local_scene() const;

	uint64_t get_modified_time() const { return modified_time; }
	uint64_t get_import_modified_time() const { return import_modified_time; }
	void set_import_path(const String &p_path) { import_path = p_path; }
	String get_import_path() const { return import_path; }

	void emit_changed();
	void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect_changed(const Callable &p_callable);
	// Blocks do not nest: one unblock ends any number of blocks.
	void block_changed();
	void unblock_changed();

	static void notify_warnings_changed();
	void set_translation_remapped(bool p_remapped);

	// The ids under which a referring file refers to resources of other files.
	static void set_id_for_path(const String &p_referrer_path, const String &p_resource_path, const String &p_id);
	// The same for this resource's own path.
	void set_id_for_path(const String &p_referrer_path, const String &p_id) { set_id_for_path(p_referrer_path, path_cache, p_id); }
	String get_id_for_path(const String &p_referrer_path) const;

	// Copies.
	Ref<Resource> duplicate(bool p_deep = false) const;
	Ref<Resource> duplicate_deep(DeepDuplicateMode p_deep_subresources_mode = DEEP_DUPLICATE_INTERNAL) const;
	Ref<Resource> duplicate_for_local_scene(Node *p_for_scene, ResourceRemapMap &p_remap_cache) const;
	void bind_to_local_scene(Node *p_for_scene, ResourceRemapMap &p_remap_cache);
	// The hooks of the deep copies of Arrays, Dictionaries and Variants.
	Ref<Resource> duplicate_from_variant(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;
	static void end_variant_duplication();
	// The name the container copies use for the end of their copy.
	static void clear_duplicate_remap() { end_variant_duplication(); }

	bool is_built_in() const;

	static String generate_scene_unique_id();
	static void seed_scene_unique_id_generator(uint32_t p_seed);
	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return scene_unique_id; }

	// "name (path):<object text>".
	String default_string_form() const override;

	// Registers a resource class's own file extension with the class database.
	static void register_base_extension(const StringName &p_extension, const StringName &p_class);
	// Every registered resource class that has no hook of its own maps the
	// generic "res" extension to Resource.
	static void register_custom_class_data();

	Resource();
	~Resource() override;
};

// The process-wide registry of live resources by path. It holds no
// references: a resource leaves it when it dies or changes path. The
// operations are the resource_cache_* functions below.
class ResourceCache {
	friend class Resource;
	friend Ref<Resource> resource_cache_get_ref(const String &p_path);
	friend bool resource_cache_has(const String &p_path);
	friend void resource_cache_list(List<Ref<Resource>> *r_resources);
	friend int resource_cache_count();
	friend void clear_resource_cache();
	friend class ResourceCacheTestAccess;
	// Load tasks look up and publish a result under one hold of the lock.
	friend class ResourceLoader;

	// Insertion order is the order of the exit report and of the listing.
	static inline HashMap<String, Resource *> resources;
	// Guards the registry and the translation-remapped list. Recursive:
	// loaders change paths while they hold it.
	static inline Mutex lock;

	// Referrer path to (resource path to id).
	static inline HashMap<String, HashMap<String, String>> scene_id_table;
	static inline std::shared_mutex scene_id_table_lock;

	// The live resource under p_path with a reference taken; a dying one is
	// dropped from the registry. The caller holds the lock.
	static Ref<Resource> _get_ref_locked(const String &p_path);
	// Forgets the dying resource registered under p_path.
	static void _drop_dying_locked(const String &p_path, Resource *p_resource);

public:
	// For loaders that decide between reuse and replacement of a cached
	// resource and must not be overtaken meanwhile.
	static Mutex &get_lock() { return lock; }
};

// The live resource registered for p_path with a reference taken, or null.
Ref<Resource> resource_cache_get_ref(const String &p_path);
bool resource_cache_has(const String &p_path);
// Appends every live cached resource, in registration order.
void resource_cache_list(List<Ref<Resource>> *r_resources);
// The number of entries, dying ones included.
int resource_cache_count();
// At shutdown: reports what is still alive and empties the registry.
void clear_resource_cache();

DECLARE_ENUM_TYPE(Resource::DeepDuplicateMode)
