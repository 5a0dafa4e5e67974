// Thread start, join and naming on POSIX threads.

#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/string/ustring.h"

void *Thread::_thread_body(void *p_start_record) {
	StartRecord *record = static_cast<StartRecord *>(p_start_record);
	// A first-use id may have been assigned just before this point; the one
	// given at start wins, so ids stay unique though not contiguous.
	caller_id = record->id;
	record->callback(record->userdata);
	memdelete(record);
	return nullptr;
}

Thread::ID Thread::start(Callback p_callback, void *p_userdata, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");

	// Linux has no per-thread quality-of-service classes, and raising a
	// thread above the default needs privileges, so every priority runs with
	// the system's default scheduling.
	(void)p_settings;

	id = id_counter.increment();
	StartRecord *record = memnew(StartRecord);
	record->callback = p_callback;
	record->userdata = p_userdata;
	record->id = id;

	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, STACK_SIZE);
	const int err = pthread_create(&pthread, &attr, &Thread::_thread_body, record);
	pthread_attr_destroy(&attr);

	if (err != 0) {
		// Nothing runs, so nothing may look started.
		memdelete(record);
		id = UNASSIGNED_ID;
		pthread = {};
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "Thread::start() failed to create a system thread.");
	}
	return id;
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	if (pthread_join(pthread, nullptr) != 0) {
		ERR_FAIL_MSG("Thread::wait_to_finish() failed to join thread.");
	}
	id = UNASSIGNED_ID;
	pthread = {};
}

Error Thread::set_name(const String &p_name) {
	const CharBuffer name = p_name.to_utf8();
	// The system refuses names longer than its limit (15 bytes on Linux).
	return pthread_setname_np(pthread_self(), name.get_data()) == 0 ? OK : ERR_INVALID_PARAMETER;
}

Thread::~Thread() {
	if (id != UNASSIGNED_ID) {
		WARN_PRINT("A Thread object is being destroyed without its completion having been realized.\nPlease call wait_to_finish() on it to ensure correct cleanup.");
		// The thread runs on; its resources go back to the system when it ends.
		pthread_detach(pthread);
	}
}
