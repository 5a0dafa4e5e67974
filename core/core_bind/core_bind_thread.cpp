#include "core/core_bind/core_bind_thread.h"

#include "core/object/class_db.h"
#include "core/os/thread_safe.h"
#include "core/string/ustring.h"

namespace CoreBind {

////// Thread //////

void Thread::_start_func(void *p_userdata) {
	Ref<Thread> *ud = (Ref<Thread> *)p_userdata;
	Ref<Thread> t = *ud;
	memdelete(ud);

	if (!t->thread_callable.is_valid()) {
		t->alive.clear();
		ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.", t->thread_callable.get_method(), int_to_string((int64_t)t->native_thread.get_id())));
	}

	// Naming the thread may run script code (a custom callable's text), which
	// must be allowed to touch nodes for that moment.
	set_current_thread_safe_for_nodes(true);
	String func_name = t->thread_callable.is_custom() ? t->thread_callable.get_custom()->get_as_text() : String(t->thread_callable.get_method());
	set_current_thread_safe_for_nodes(false);
	::Thread::set_name(func_name);

	// The callable runs without a reference to the Thread, so that a Thread
	// kept only by the script that runs on it can go away meanwhile.
	ObjectID th_instance_id = t->get_instance_id();
	Callable target_callable = t->thread_callable;
	String id = int_to_string((int64_t)t->native_thread.get_id());
	t = Ref<Thread>();

	Callable::CallError ce;
	Variant ret;
	target_callable.callp(nullptr, 0, ret, ce);

	// If the Thread still exists, it gets the result; otherwise it is dropped.
	Ref<Thread> th = ObjectDB::get_instance<Thread>(th_instance_id);
	if (th.is_valid()) {
		th->result = ret;
		th->alive.clear();
	}

	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG(vformat("Could not call function '%s' to start thread %s: %s.", func_name, id, Variant::callable_call_error_text(target_callable, nullptr, 0, ce)));
	}
}

Error Thread::start(const Callable &p_callable, Priority p_priority) {
	ERR_FAIL_COND_V_MSG(is_started(), ERR_ALREADY_IN_USE, "Thread already started.");
	ERR_FAIL_COND_V(!p_callable.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(p_priority, PRIORITY_MAX, ERR_INVALID_PARAMETER);

	result = Variant();
	thread_callable = p_callable;
	alive.set();

	Ref<Thread> *ud = memnew(Ref<Thread>(this));

	::Thread::Settings s;
	s.priority = (::Thread::Priority)p_priority;
	if (native_thread.start(_start_func, ud, s) == ::Thread::UNASSIGNED_ID) {
		// Nothing runs: the reference meant for the body would keep this
		// object alive forever. The platform has reported the failure.
		alive.clear();
		memdelete(ud);
	}

	return OK;
}

String Thread::get_id() const {
	return int_to_string((int64_t)native_thread.get_id());
}

bool Thread::is_started() const {
	return native_thread.is_started();
}

bool Thread::is_alive() const {
	return alive.is_set();
}

Variant Thread::wait_to_finish() {
	ERR_FAIL_COND_V_MSG(!is_started(), Variant(), "Thread must have been started to wait for its completion.");
	native_thread.wait_to_finish();
	Variant r = result;
	thread_callable = Callable();

	return r;
}

void Thread::set_thread_safety_checks_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(::Thread::is_main_thread(), "This call is forbidden on the main thread.");
	set_current_thread_safe_for_nodes(!p_enabled);
}

bool Thread::is_main_thread() {
	return ::Thread::is_main_thread();
}

void Thread::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("start", "callable", "priority"), &Thread::start, PRIORITY_NORMAL);
	::ClassDB::bind_method(make_method_definition("get_id"), &Thread::get_id);
	::ClassDB::bind_method(make_method_definition("is_started"), &Thread::is_started);
	::ClassDB::bind_method(make_method_definition("is_alive"), &Thread::is_alive);
	::ClassDB::bind_method(make_method_definition("wait_to_finish"), &Thread::wait_to_finish);
	::ClassDB::bind_static_method("Thread", make_method_definition("set_thread_safety_checks_enabled", "enabled"), &Thread::set_thread_safety_checks_enabled);
	::ClassDB::bind_static_method("Thread", make_method_definition("is_main_thread"), &Thread::is_main_thread);

	::ClassDB::bind_integer_constant(get_nrtype_static()->get_name(), "Priority", "PRIORITY_LOW", PRIORITY_LOW);
	::ClassDB::bind_integer_constant(get_nrtype_static()->get_name(), "Priority", "PRIORITY_NORMAL", PRIORITY_NORMAL);
	::ClassDB::bind_integer_constant(get_nrtype_static()->get_name(), "Priority", "PRIORITY_HIGH", PRIORITY_HIGH);
}

////// Mutex //////

void Mutex::lock() {
	mutex.lock();
}

bool Mutex::try_lock() {
	return mutex.try_lock();
}

void Mutex::unlock() {
	mutex.unlock();
}

void Mutex::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("lock"), &Mutex::lock);
	::ClassDB::bind_method(make_method_definition("try_lock"), &Mutex::try_lock);
	::ClassDB::bind_method(make_method_definition("unlock"), &Mutex::unlock);
}

////// Semaphore //////

void Semaphore::wait() {
	semaphore.wait();
}

bool Semaphore::try_wait() {
	return semaphore.try_wait();
}

void Semaphore::post(int p_count) {
	ERR_FAIL_COND(p_count <= 0);
	semaphore.post(p_count);
}

void Semaphore::_post_bind_compat() {
	post(1);
}

void Semaphore::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("wait"), &Semaphore::wait);
	::ClassDB::bind_method(make_method_definition("try_wait"), &Semaphore::try_wait);
	::ClassDB::bind_method(make_method_definition("post", "count"), &Semaphore::post, 1);
}

void Semaphore::_bind_compatibility_methods() {
	::ClassDB::bind_compatibility_method(make_method_definition("post"), &Semaphore::_post_bind_compat);
}

} // namespace CoreBind
