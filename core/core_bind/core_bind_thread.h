#pragma once

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/safe_refcount.h"

namespace CoreBind {

// What scripts see as "Thread": runs one Callable on a new platform thread
// and keeps its return value for whoever joins the thread.
class Thread : public RefCounted {
	NRCLASS(Thread, RefCounted);

protected:
	Variant result;
	SafeFlag alive;
	Callable thread_callable;
	::Thread native_thread;

	static void _bind_methods();
	static void _start_func(void *p_userdata);

public:
	// A fixed underlying type: scripts may pass any integer, and the range
	// check of start must see it as it came.
	enum Priority : int {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
		PRIORITY_MAX
	};

	Error start(const Callable &p_callable, Priority p_priority = PRIORITY_NORMAL);
	String get_id() const;
	bool is_started() const;
	bool is_alive() const;
	Variant wait_to_finish();

	static void set_thread_safety_checks_enabled(bool p_enabled);
	static bool is_main_thread();
};

// What scripts see as "Mutex": the engine's recursive mutex.
class Mutex : public RefCounted {
	NRCLASS(Mutex, RefCounted);
	::Mutex mutex;

protected:
	static void _bind_methods();

public:
	void lock();
	bool try_lock();
	void unlock();
};

// What scripts see as "Semaphore": a counting semaphore.
class Semaphore : public RefCounted {
	NRCLASS(Semaphore, RefCounted);
	::Semaphore semaphore;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	void _post_bind_compat();

public:
	void wait();
	bool try_wait();
	void post(int p_count = 1);
};

} // namespace CoreBind

DECLARE_ENUM_TYPE(CoreBind::Thread::Priority)
