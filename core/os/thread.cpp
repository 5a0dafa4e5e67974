#include "core/os/thread.h"

#include "core/error/error_macros.h"

// The counter's value after each increment is the new id, so the first id
// handed out is 2: 1 is only ever given by make_main_thread.
SafeNumeric<Thread::ID> Thread::id_counter(MAIN_ID);
SafeFlag Thread::is_main_thread_assigned;

Thread::ID Thread::_assign_caller_id() {
	caller_id = id_counter.increment();
	return caller_id;
}

void Thread::make_main_thread() {
	if (get_caller_id() == MAIN_ID) {
		return;
	}
	CRASH_COND_MSG(!is_main_thread_assigned.set_if_clear(), "A second thread attempted to become the main thread.");
	// The id the thread held before is dropped, never reused.
	caller_id = MAIN_ID;
}

void Thread::release_main_thread() {
	get_caller_id();
	CRASH_COND_MSG(caller_id != MAIN_ID, "Trying to release main thread from a thread that isn't main.");
	CRASH_COND(!is_main_thread_assigned.clear_if_set());
	caller_id = id_counter.increment();
}
