#pragma once

#include "core/io/resource.h"
#include "core/object/method_bind_common.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

#include <condition_variable>

// How a load uses the resource cache. Shared by the format loaders and the
// loading front end.
namespace ResourceLoaderConstants {
enum CacheMode {
	CACHE_MODE_IGNORE, // The main resource neither comes from nor goes into the cache.
	CACHE_MODE_REUSE, // A cached resource for the path is returned without loading.
	CACHE_MODE_REPLACE, // The file is loaded; a cached resource takes over its stored properties.
	CACHE_MODE_IGNORE_DEEP, // As IGNORE for the main resource; format loaders extend it to sub-resources.
	CACHE_MODE_REPLACE_DEEP, // As REPLACE for the main resource; format loaders extend it to sub-resources.
};
} // namespace ResourceLoaderConstants

// One reader of resource files. The loading front end asks the registered
// loaders, in table order, whether they recognize a path and then to load
// it. Engine formats override the operations directly; scripts and native
// extensions implement the underscore virtuals, which every operation offers
// the call to first.
class ResourceFormatLoader : public RefCounted {
	NRCLASS(ResourceFormatLoader, RefCounted);

public:
	using CacheMode = ResourceLoaderConstants::CacheMode;
	using enum ResourceLoaderConstants::CacheMode;

	static constexpr int VIRTUAL_METHOD_COUNT = 11;

protected:
	// A native extension's implementation of each virtual, in registration
	// order: null until the first call looks it up, all bits set when the
	// extension has none.
	mutable void *_nrvirtual_methods[VIRTUAL_METHOD_COUNT] = {};

	static void _bind_methods();

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual bool exists(const String &p_path) const;
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	virtual String get_resource_type(const String &p_path) const;
	virtual String get_resource_script_class(const String &p_path) const;
	virtual int64_t get_resource_uid(const String &p_path) const;
	virtual bool provides_resource_uid() const;
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	virtual bool is_import_valid(const String &) const { return true; }
	virtual bool is_imported(const String &) const { return false; }
	virtual int get_import_order(const String &) const { return 0; }
	virtual String get_import_group_file(const String &) const { return String(); }

	ResourceFormatLoader() {}
	~ResourceFormatLoader() override {}
};

DECLARE_ENUM_TYPE(ResourceLoaderConstants::CacheMode)

// --- Load tasks (resource_loader_tasks.cpp) ---
// --- end of load tasks ---

// The static front end of resource loading: the ordered table of format
// loaders, loading by path with its remaps, and the questions about resource
// files that the table answers.
class ResourceLoader {
public:
	using CacheMode = ResourceLoaderConstants::CacheMode;

	static constexpr int MAX_LOADERS = 64;

	typedef void (*LoadErrorNotify)(const String &p_text);
	typedef void (*DependencyErrorNotify)(const String &p_path, const String &p_dependency, const String &p_type);
	typedef void (*ResourceLoadedCallback)(Ref<Resource> p_resource, const String &p_path);

private:
	static Ref<ResourceFormatLoader> loader[MAX_LOADERS];
	static inline int loader_count = 0;

	static inline LoadErrorNotify err_notify = nullptr;
	static inline DependencyErrorNotify dep_err_notify = nullptr;
	static inline bool create_missing_resources_if_class_unavailable = false;
	static inline bool abort_on_missing_resource = true;

	// Resource path to its alternatives, each written "path:locale".
	static inline HashMap<String, Vector<String>> translation_remaps;

	// Per nesting level of the thread's loads: local path to the object that
	// code inside a nested load handed to the enclosing load.
	static thread_local HashMap<int, HashMap<String, Ref<Resource>>> res_ref_overrides;

public:
	// The number of _load calls active on the calling thread.
	static thread_local int load_nesting;
	// Called with each resource a load yields, and its local path.
	static inline ResourceLoadedCallback _loaded_callback = nullptr;

	// --- Load tasks (resource_loader_tasks.cpp) ---
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE, // Only ever returned, for paths without a threaded load.
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	// How _load_start runs a new task.
	enum LoadRunMode {
		RUN_ON_CALLER, // On the calling thread, before _load_start returns.
		RUN_IN_POOL,
		RUN_IN_POOL_DISTRIBUTED, // In the pool, and the format loader starts its sub-resources there too.
	};

	struct LoadTask;

	// What callers hold on a load in flight. The last reference detaches the
	// task: unregisters it, or frees the unregistered one the token owns.
	class LoadToken : public RefCounted {
	public:
		String local_path; // Key in thread_load_tasks; empty once detached.
		String threaded_path; // Key in threaded_tokens; empty when none.
		int threaded_count = 0; // Threaded requests of threaded_path not collected yet.
		LoadTask *unregistered_task = nullptr; // Owned.

		void detach();
		~LoadToken() override;
	};

	// A changed-signal connection asked for on a loading thread, made on the
	// main thread when the load is collected.
	struct PendingConnection {
		Resource *source = nullptr; // Kept alive by held_sources.
		Callable callable;
		uint32_t flags = 0;
	};

	struct LoadTask {
		int64_t pool_task_id = 0;
		uint64_t caller_thread_id = 0;
		int runner_index = -1;
		std::condition_variable *wait_condition = nullptr; // Owned; made by the first waiter.
		uint32_t waiter_count = 0;
		LoadToken *token = nullptr;
		String local_path;
		String type_hint;
		float progress = 0.0f; // Written by the format loader without the lock.
		float reported_progress = 0.0f;
		uint64_t last_poll_frame = UINT64_MAX;
		ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
		CacheMode cache_mode = ResourceLoaderConstants::CACHE_MODE_REUSE;
		Error error = OK;
		Ref<Resource> resource;
		Vector<Ref<Resource>> held_sources;
		LoadTask *parent_task = nullptr;
		HashSet<String> sub_task_paths;
		bool awaited = false;
		bool wait_pending = true;
		bool progress_busy = false;
		bool use_sub_threads = false;
		bool started = false;
		bool resource_preset = false;
		bool connections_handed_up = false;
		Vector<PendingConnection> pending_connections;
	};

	// The one lock of the load tasks, taken through per-thread state so that
	// a thread may take it again while it holds it. A wait on a task's
	// condition releases it whatever the nesting.
	class ThreadLoadLock {
	public:
		static void lock();
		static void unlock();
		static void wait(std::condition_variable &p_condition);
	};

	// Scoped hold of ThreadLoadLock.
	class ThreadLoadLockGuard {
	public:
		ThreadLoadLockGuard() { ThreadLoadLock::lock(); }
		~ThreadLoadLockGuard() { ThreadLoadLock::unlock(); }
		ThreadLoadLockGuard(const ThreadLoadLockGuard &) = delete;
		ThreadLoadLockGuard &operator=(const ThreadLoadLockGuard &) = delete;
	};

private:
	// Everything here is guarded by ThreadLoadLock, except a task's progress.
	static inline HashMap<String, LoadTask> thread_load_tasks;
	static inline bool tasks_cleaning = false;
	// Thread index (pool index, -1 outside the pool) to the path it waits for.
	static inline HashMap<int, String> waiting_paths;
	static inline Vector<int64_t> yielding_task_ids;
	// Path as a script passed it to the token of its threaded load; one
	// reference each.
	static inline HashMap<String, Ref<LoadToken>> threaded_tokens;
	static inline bool timestamp_on_load = false;

	// The task this thread runs or waits for.
	static inline thread_local LoadTask *current_task = nullptr;
	// Set on an import thread: collecting a result does not wait for the main thread.
	static inline thread_local bool import_thread = false;

	static Ref<LoadToken> _find_threaded_token(const String &p_path);
	static void _attach_threaded_token(LoadToken *p_token, const String &p_path);
	static float _task_progress(const String &p_local_path);
	static LoadTask *_find_task(LoadToken *p_token);

public:
	static Ref<LoadToken> _load_start(const String &p_path, const String &p_type_hint, LoadRunMode p_run_mode, CacheMode p_cache_mode, bool p_for_threaded_api = false);
	// The pool's entry; p_task is a LoadTask.
	static void _run_load_task(void *p_task);
	// Called with ThreadLoadLock held; may release and take it again.
	static Ref<Resource> _load_complete_inner(LoadToken &p_token, Error *r_error);
	static Ref<Resource> complete_load(const Ref<LoadToken> &p_token, Error *r_error = nullptr);

	static Ref<Resource> load(const String &p_path, const String &p_type_hint = "", CacheMode p_cache_mode = ResourceLoaderConstants::CACHE_MODE_REUSE, Error *r_error = nullptr);
	static Error load_threaded_request(const String &p_path, const String &p_type_hint = "", bool p_use_sub_threads = false, CacheMode p_cache_mode = ResourceLoaderConstants::CACHE_MODE_REUSE);
	static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
	static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);

	static void set_import_thread(bool p_enable) { import_thread = p_enable; }
	static void set_timestamp_on_load(bool p_timestamp) { timestamp_on_load = p_timestamp; }
	// --- end of load tasks ---

public:
	static String to_local_path(const String &p_path);
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);
	static Ref<Resource> _load(const String &p_path, const String &p_original_path, const String &p_type_hint, CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress);

	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static int get_loader_count() { return loader_count; }

	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
	static bool exists(const String &p_path, const String &p_type_hint = String());
	static String get_resource_type(const String &p_path);
	static String get_resource_script_class(const String &p_path);
	static int64_t get_resource_uid(const String &p_path);
	static bool needs_uid_file(const String &p_path);
	static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	static Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	static void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	static bool is_import_valid(const String &p_path);
	static bool is_imported(const String &p_path);
	static String get_import_group_file(const String &p_path);
	static String import_remap(const String &p_path);
	static String path_remap(const String &p_path);
	static PackedStringArray list_directory(const String &p_directory);

	static Ref<ResourceFormatLoader> find_custom_resource_format_loader(const String &p_path);
	static bool add_custom_resource_format_loader(const String &p_path);
	static void add_custom_loaders();
	static void remove_custom_loaders();

	static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type);
	static Ref<Resource> get_resource_ref_override(const String &p_path);

	static void resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void resource_changed_disconnect(Resource *p_source, const Callable &p_callable);
	static void resource_changed_emit(Resource *p_source);

	static void set_error_notify_func(LoadErrorNotify p_err_notify) { err_notify = p_err_notify; }
	static void set_dependency_error_notify_func(DependencyErrorNotify p_err_notify) { dep_err_notify = p_err_notify; }
	static void notify_load_error(const String &p_err);
	static void notify_dependency_error(const String &p_path, const String &p_dependency, const String &p_type);

	static void set_load_callback(ResourceLoadedCallback p_callback) { _loaded_callback = p_callback; }
	static void set_create_missing_resources(bool p_enable) { create_missing_resources_if_class_unavailable = p_enable; }
	static bool get_create_missing_resources() { return create_missing_resources_if_class_unavailable; }
	static void set_abort_on_missing_resources(bool p_abort) { abort_on_missing_resource = p_abort; }
	static bool get_abort_on_missing_resources() { return abort_on_missing_resource; }

	static void load_translation_remaps();
	static void clear_translation_remaps();
	static void reload_translation_remaps();

	static void clear_thread_load_tasks();
	static bool is_cleaning_tasks();

	static void initialize() {}
	static void finalize() {}
};
