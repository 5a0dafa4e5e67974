#pragma once

#include "core/error/error_list.h"
#include "core/templates/safe_refcount.h"
#include "core/typedefs.h"

#include <pthread.h>

class String;

// The engine's thread object and the identity of every thread. Ids are
// unique for the process's life: the main thread holds 1 and every other
// thread gets the next value of a process-wide counter the first time it
// asks, or, when started here, before its body runs.
class Thread {
public:
	typedef void (*Callback)(void *p_userdata);
	typedef uint64_t ID;

	static constexpr ID UNASSIGNED_ID = 0;
	static constexpr ID MAIN_ID = 1;

	enum Priority {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
	};

	struct Settings {
		Priority priority;
		Settings() :
				priority(PRIORITY_NORMAL) {}
	};

	// Every thread gets this stack size, whatever the system's default.
	static constexpr size_t STACK_SIZE = 0x100000;

private:
	static SafeNumeric<ID> id_counter;
	static SafeFlag is_main_thread_assigned;
	static inline thread_local ID caller_id = UNASSIGNED_ID;

	ID id = UNASSIGNED_ID;
	pthread_t pthread = {};

	// What the new thread needs; the new thread owns and frees it.
	struct StartRecord {
		Callback callback = nullptr;
		void *userdata = nullptr;
		ID id = UNASSIGNED_ID;
	};

	static ID _assign_caller_id();
	static void *_thread_body(void *p_start_record);

public:
	// Cheap after the first call on a thread: one thread-local read.
	_FORCE_INLINE_ static ID get_caller_id() {
		if (likely(caller_id != UNASSIGNED_ID)) {
			return caller_id;
		}
		return _assign_caller_id();
	}
	_FORCE_INLINE_ static bool is_main_thread() { return get_caller_id() == MAIN_ID; }

	// The start-up marks its thread as the main one, and the shutdown gives
	// the mark up; only one thread may hold it at a time.
	static void make_main_thread();
	static void release_main_thread();

	// Names the calling thread; the system only lets a thread name itself.
	static Error set_name(const String &p_name);

	// The id of the started thread, UNASSIGNED_ID when none runs.
	_FORCE_INLINE_ ID get_id() const { return id; }
	_FORCE_INLINE_ bool is_started() const { return id != UNASSIGNED_ID; }

	// Starts the callback on a new thread; the new thread's id, or
	// UNASSIGNED_ID when nothing was started.
	ID start(Callback p_callback, void *p_userdata, const Settings &p_settings = Settings());
	// Joins the started thread; the object can then be started again.
	void wait_to_finish();

	Thread() = default;
	~Thread();

	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
};
