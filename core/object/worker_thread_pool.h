#pragma once

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// A fixed set of worker threads that run tasks (one call each) and group
// tasks (one function applied to every index of a range, shared out among
// several tasks). Low-priority tasks may occupy only part of the threads.
// Waiting is cooperative: a pool thread that waits for a task runs other
// queued work meanwhile. Long-lived pump tasks yield their thread and are
// resumed by notify_yield_over.
class WorkerThreadPool : public Object {
	NRCLASS(WorkerThreadPool, Object);

public:
	enum {
		INVALID_TASK_ID = -1,
	};

	typedef int64_t TaskID;
	typedef int64_t GroupID;

	// Carries a member-function call; the pool deletes it once it has run.
	class BaseTemplateUserdata {
	public:
		virtual void run() {}
		virtual void run_indexed(uint32_t p_index) { (void)p_index; }
		virtual ~BaseTemplateUserdata() {}
	};

	template <typename C, typename M, typename U>
	class TaskUserData : public BaseTemplateUserdata {
	public:
		C *instance;
		M method;
		U userdata;
		void run() override { (instance->*method)(userdata); }
		TaskUserData(C *p_instance, M p_method, U p_userdata) :
				instance(p_instance), method(p_method), userdata(p_userdata) {}
	};

	template <typename C, typename M, typename U>
	class GroupUserData : public BaseTemplateUserdata {
	public:
		C *instance;
		M method;
		U userdata;
		void run_indexed(uint32_t p_index) override { (instance->*method)(p_index, userdata); }
		GroupUserData(C *p_instance, M p_method, U p_userdata) :
				instance(p_instance), method(p_method), userdata(p_userdata) {}
	};

private:
	struct Task;
	struct Group;

	// First in, first out, linked through the tasks themselves; a task is in
	// at most one queue at a time.
	struct TaskQueue {
		Task *first = nullptr;
		Task *last = nullptr;

		_FORCE_INLINE_ bool is_empty() const { return first == nullptr; }
		void append(Task *p_task);
		void remove(Task *p_task);
	};

	struct QueueLink {
		TaskQueue *list = nullptr;
		Task *next = nullptr;
		Task *prev = nullptr;
	};

	struct Task {
		TaskID id = INVALID_TASK_ID;
		Callable callable;
		void (*native_func)(void *) = nullptr;
		void (*native_group_func)(void *, uint32_t) = nullptr;
		void *native_func_userdata = nullptr;
		String description;
		Semaphore completion_semaphore;
		bool completed : 1 = false;
		bool yield_over_pending : 1 = false;
		bool pump : 1 = false;
		Group *group = nullptr;
		QueueLink queue_link;
		uint32_t pool_waiters = 0;
		uint32_t user_waiters = 0;
		bool low_priority = false;
		BaseTemplateUserdata *template_userdata = nullptr;
		int32_t running_thread = -1;

		void free_template_userdata();
	};

	struct Group {
		GroupID id = INVALID_TASK_ID;
		// Every worker claims and counts each element through these two: on
		// one cache line they would make each other's traffic.
		std::atomic<uint32_t> next_element{ 0 };
		char next_element_line[60];
		std::atomic<uint32_t> elements_done{ 0 };
		char elements_done_line[60];
		uint32_t element_count = 0;
		Semaphore completion_semaphore;
		std::atomic<bool> completed{ false };
		std::atomic<uint32_t> users_done{ 0 };
		uint32_t task_count = 0;
	};

	struct PoolThread {
		uint32_t index = 0;
		Thread thread;
		bool signaled : 1 = false;
		bool yield_over : 1 = false;
		bool idle_before_exit : 1 = false;
		bool left_languages : 1 = false;
		bool runs_pump_task : 1 = false;
		Task *running_task = nullptr;
		Task *waiting_on = nullptr;
		std::condition_variable wake_condition;
		WorkerThreadPool *pool = nullptr;
	};

	enum RunLevel {
		RUN_LEVEL_NORMAL,
		RUN_LEVEL_WAIT_IDLE,
		RUN_LEVEL_LEAVE_LANGUAGES,
		RUN_LEVEL_EXIT,
	};

	// Hash-map elements taken from pages of a fixed size instead of one
	// block each.
	template <typename T, uint32_t PAGE_SIZE>
	class PagedTypedAllocator {
		PagedAllocator<T> allocator;

	public:
		template <typename... Args>
		_FORCE_INLINE_ T *new_allocation(const Args &...p_args) { return allocator.alloc(p_args...); }
		_FORCE_INLINE_ void delete_allocation(T *p_allocation) { allocator.free(p_allocation); }
		PagedTypedAllocator() { allocator.configure(PAGE_SIZE); }
	};

	// A lock registered by its holding thread, which the main pool releases
	// while that thread sleeps inside it.
	struct UnlockableLockSlot {
		void *lock = nullptr;
		void (*release)(void *) = nullptr;
		void (*reacquire)(void *) = nullptr;
		uint32_t count = 0;
	};

	typedef std::unique_lock<std::mutex> PoolLock;

	static inline WorkerThreadPool *singleton = nullptr;
	static thread_local UnlockableLockSlot unlockable_locks[2];

	// Never the address of a task: the target of a yield.
	static inline Task *const YIELD_MARKER = reinterpret_cast<Task *>(uintptr_t(1));

	PagedAllocator<Task> task_records;
	PagedAllocator<Group> group_records;
	TaskQueue parked_queue;
	TaskQueue ready_queue;
	NonRecursiveMutex pool_mutex;
	// Reserved at init and never relocated: running threads hold pointers to
	// their records.
	LocalVector<PoolThread, true> threads;
	RunLevel run_level = RUN_LEVEL_NORMAL;
	uint32_t run_level_count = 0;
	std::condition_variable control_condition;
	HashMap<Thread::ID, int32_t> thread_index_by_id;
	HashMap<TaskID, Task *, HashMapHasherDefault, HashMapComparatorDefault<TaskID>, PagedTypedAllocator<HashMapElement<TaskID, Task *>, 1024>> tasks;
	HashMap<GroupID, Group *, HashMapHasherDefault, HashMapComparatorDefault<GroupID>, PagedTypedAllocator<HashMapElement<GroupID, Group *>, 256>> groups;
	uint32_t low_priority_limit = 0;
	uint32_t low_priority_running = 0;
	uint32_t wake_cursor = 0;
	int64_t next_id = 1;
	int32_t pump_task_count = 0;

	static void _worker_loop(void *p_record);
	void _start_thread(uint32_t p_index);

	// All of these expect pool_mutex to be held.
	PoolThread *_get_caller_record() const;
	// True when the thread must end.
	bool _handle_runlevel(PoolThread *p_record);
	void _set_run_level(RunLevel p_level);
	void _enqueue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, bool p_pump, PoolLock &p_lock);
	void _wake_threads(PoolThread *p_own, uint32_t p_to_run, uint32_t p_to_promote);
	bool _promote_parked_task();
	void _release_task(Task *p_task);
	// One user of a group (a worker task or its waiter) is done with it; the
	// last one frees the record. True when this call freed it. Takes the
	// pool lock only to free.
	bool _group_user_done(Group *p_group);
	void _release_task_if_unused(Task *p_task);

	// Runs on whichever thread takes the task; called without pool_mutex.
	void _process_task(Task *p_task);
	// The element loop of a group's worker task; returns with pool_mutex
	// held and the task's record released.
	void _run_group_elements(Task *p_task, PoolLock &p_lock);
	void _work_while_waiting(PoolThread *p_record, Task *p_target);

	void _release_unlockable_locks();
	void _reacquire_unlockable_locks();
	static uint32_t _thread_enter_unlock_allowance_zone(void *p_lock, void (*p_release)(void *), void (*p_reacquire)(void *));

	template <typename MutexT>
	static void _release_guard(void *p_guard) { static_cast<MutexGuardImpl<MutexT> *>(p_guard)->temp_unlock(); }
	template <typename MutexT>
	static void _reacquire_guard(void *p_guard) { static_cast<MutexGuardImpl<MutexT> *>(p_guard)->temp_relock(); }

	TaskID _add_task_bind(const Callable &p_action, bool p_high_priority, const String &p_description);
	GroupID _add_group_task_bind(const Callable &p_action, int p_elements, int p_tasks_needed, bool p_high_priority, const String &p_description);

protected:
	static void _bind_methods();

public:
	static WorkerThreadPool *get_singleton() { return singleton; }
	// The pool registered under the name, created with the default sizes on
	// first use.
	static WorkerThreadPool *get_pool_by_name(const StringName &p_name);

	// A negative thread count means one thread per hardware thread.
	void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3);

	TaskID _add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task);
	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String(), bool p_pump_task = false);
	TaskID add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority = false, const String &p_description = String());
	template <typename C, typename M, typename U>
	TaskID add_member_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		typedef TaskUserData<C, M, U> Carrier;
		BaseTemplateUserdata *carrier = memnew(Carrier(p_instance, p_method, p_userdata));
		return _add_task(Callable(), nullptr, carrier, carrier, p_high_priority, p_description, false);
	}

	bool is_task_completed(TaskID p_task_id) const;
	Error wait_for_task_completion(TaskID p_task_id);

	GroupID _add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description);
	GroupID add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());
	template <typename C, typename M, typename U>
	GroupID add_member_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		typedef GroupUserData<C, M, U> Carrier;
		BaseTemplateUserdata *carrier = memnew(Carrier(p_instance, p_method, p_userdata));
		return _add_group_task(Callable(), nullptr, carrier, carrier, p_elements, p_tasks, p_high_priority, p_description);
	}

	bool is_group_task_completed(GroupID p_group) const;
	uint32_t get_group_processed_element_count(GroupID p_group) const;
	void wait_for_group_task_completion(GroupID p_group);

	// -1 unless the caller is one of this pool's threads.
	int get_caller_thread_index() const;
	TaskID get_caller_task_id() const;
	GroupID get_caller_group_id() const;

	// Only from a task on one of this pool's threads: runs other queued work
	// on this thread until notify_yield_over is called for the task.
	void yield();
	void notify_yield_over(TaskID p_task_id);

	// A thread that holds a lock while it may wait inside the main pool
	// registers it here, so that the pool releases it while the thread sleeps
	// and whoever runs the awaited work can take it. The result is the slot
	// to pass to the exit, or 4294967295 when both slots hold other locks.
	template <typename MutexT>
	static uint32_t _thread_enter_unlock_allowance_zone(MutexGuardImpl<MutexT> &p_lock) {
		return _thread_enter_unlock_allowance_zone(&p_lock, &_release_guard<MutexT>, &_reacquire_guard<MutexT>);
	}
	static void _thread_exit_unlock_allowance_zone(uint32_t p_zone_id);

	// At shutdown: every thread finishes the queued work, then leaves the
	// script languages. Nothing may be posted from then until stop_threads.
	void detach_threads_from_languages();
	void stop_threads();

	explicit WorkerThreadPool(bool p_singleton = true);
	~WorkerThreadPool() override;
};
