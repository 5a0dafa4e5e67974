#include "core/core_bind/core_bind_thread.h"

#include "core/object/class_db.h"
#include "core/os/thread_safe.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

std::string utf8(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

// The object whose methods the threads run.
class ThreadBindTarget : public Object {
	NRCLASS(ThreadBindTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("answer"), &ThreadBindTarget::answer);
		ClassDB::bind_method(make_method_definition("nothing"), &ThreadBindTarget::nothing);
		ClassDB::bind_method(make_method_definition("needs_arg", "value"), &ThreadBindTarget::needs_arg);
		ClassDB::bind_method(make_method_definition("observe"), &ThreadBindTarget::observe);
		ClassDB::bind_method(make_method_definition("gated"), &ThreadBindTarget::gated);
		ClassDB::bind_method(make_method_definition("wait_on_semaphore"), &ThreadBindTarget::wait_on_semaphore);
	}

public:
	std::atomic<bool> seen_main{ true };
	std::atomic<bool> seen_safe_before{ true };
	std::atomic<bool> seen_safe_disabled{ false };
	std::atomic<bool> seen_safe_enabled{ true };
	::Semaphore gate;
	::Semaphore gate_done;
	Ref<CoreBind::Semaphore> script_semaphore;
	std::atomic<bool> semaphore_passed{ false };

	int answer() { return 42; }
	void nothing() {}
	int needs_arg(int p_value) { return p_value; }
	void observe() {
		seen_main = CoreBind::Thread::is_main_thread();
		seen_safe_before = is_current_thread_safe_for_nodes();
		CoreBind::Thread::set_thread_safety_checks_enabled(false);
		seen_safe_disabled = is_current_thread_safe_for_nodes();
		CoreBind::Thread::set_thread_safety_checks_enabled(true);
		seen_safe_enabled = is_current_thread_safe_for_nodes();
	}
	int gated() {
		gate.wait();
		gate_done.post();
		return 7;
	}
	void wait_on_semaphore() {
		script_semaphore->wait();
		semaphore_passed = true;
	}
};

class CoreBindThreadTest : public testing::Test {
protected:
	ThreadBindTarget *target = nullptr;

	void SetUp() override {
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<CoreBind::Thread>();
		ClassDB::register_class<CoreBind::Mutex>();
		ClassDB::register_class<CoreBind::Semaphore>();
		ClassDB::register_class<ThreadBindTarget>();
		target = memnew(ThreadBindTarget);
	}
	void TearDown() override {
		if (target) {
			memdelete(target);
		}
	}

	static Variant call(Object *p_object, const char *p_method, const Vector<Variant> &p_args = Vector<Variant>()) {
		const Variant *args[4];
		for (int i = 0; i < p_args.size(); i++) {
			args[i] = &p_args[i];
		}
		Callable::CallError ce;
		Variant ret = p_object->callp(p_method, args, p_args.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

TEST_F(CoreBindThreadTest, RunsTheCallableAndKeepsItsResult) {
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	EXPECT_EQ(utf8(call(thread.ptr(), "get_id")), "0");
	EXPECT_FALSE(bool(call(thread.ptr(), "is_started")));

	EXPECT_EQ(int(call(thread.ptr(), "start", { Callable(target, "answer") })), OK);
	EXPECT_TRUE(bool(call(thread.ptr(), "is_started")));
	EXPECT_NE(utf8(call(thread.ptr(), "get_id")), "0");
	EXPECT_EQ(int(call(thread.ptr(), "wait_to_finish")), 42);
	EXPECT_FALSE(bool(call(thread.ptr(), "is_alive")));
	EXPECT_EQ(utf8(call(thread.ptr(), "get_id")), "0");

	// A second join has nothing to wait for.
	{
		ErrorCapture capture;
		EXPECT_EQ(call(thread.ptr(), "wait_to_finish").get_type(), Variant::NIL);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!is_started()\" is true. Returning: Variant()");
		EXPECT_EQ(capture.reports()[0].message, "Thread must have been started to wait for its completion.");
	}

	// Restartable; a callable returning nothing gives Nil.
	EXPECT_EQ(int(call(thread.ptr(), "start", { Callable(target, "nothing"), CoreBind::Thread::PRIORITY_HIGH })), OK);
	EXPECT_EQ(call(thread.ptr(), "wait_to_finish").get_type(), Variant::NIL);
}

TEST_F(CoreBindThreadTest, StartRefusals) {
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	ErrorCapture capture;

	EXPECT_EQ(int(call(thread.ptr(), "start", { Callable() })), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!p_callable.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports()[0].function, "start");

	for (int priority : { 3, -1 }) {
		capture.clear();
		EXPECT_EQ(int(call(thread.ptr(), "start", { Callable(target, "answer"), priority })), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Index p_priority = " + std::to_string(priority) + " is out of bounds (PRIORITY_MAX = 3).");
	}
	EXPECT_FALSE(thread->is_started());

	capture.clear();
	EXPECT_EQ(int(call(thread.ptr(), "start", { Callable(target, "gated") })), OK);
	EXPECT_EQ(int(call(thread.ptr(), "start", { Callable(target, "answer") })), ERR_ALREADY_IN_USE);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"is_started()\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(capture.reports()[0].message, "Thread already started.");
	EXPECT_TRUE(thread->is_alive());
	target->gate.post();
	// The first callable ran on undisturbed.
	EXPECT_EQ(int(thread->wait_to_finish()), 7);
	EXPECT_FALSE(thread->is_alive());
}

TEST_F(CoreBindThreadTest, FailedCallIsReportedAndClearsAlive) {
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(thread->start(Callable(target, "needs_arg")), OK);
	EXPECT_EQ(thread->wait_to_finish().get_type(), Variant::NIL);
	EXPECT_FALSE(thread->is_alive());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "_start_func");
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports()[0].message.rfind("Could not call function 'needs_arg' to start thread ", 0), 0u) << capture.reports()[0].message;
	EXPECT_NE(capture.reports()[0].message.find("Method expected 1 argument"), std::string::npos) << capture.reports()[0].message;
}

TEST_F(CoreBindThreadTest, MainThreadAndNodeSafetyFlag) {
	EXPECT_TRUE(bool(call(target, "answer") == Variant(42)));
	{
		ErrorCapture capture;
		const bool before = is_current_thread_safe_for_nodes();
		CoreBind::Thread::set_thread_safety_checks_enabled(!before);
		EXPECT_EQ(is_current_thread_safe_for_nodes(), before);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"::Thread::is_main_thread()\" is true.");
		EXPECT_EQ(capture.reports()[0].message, "This call is forbidden on the main thread.");
	}
	EXPECT_TRUE(CoreBind::Thread::is_main_thread());

	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	ASSERT_EQ(thread->start(Callable(target, "observe")), OK);
	thread->wait_to_finish();
	EXPECT_FALSE(target->seen_main);
	EXPECT_FALSE(target->seen_safe_before);
	EXPECT_TRUE(target->seen_safe_disabled);
	EXPECT_FALSE(target->seen_safe_enabled);
}

TEST_F(CoreBindThreadTest, ThreadFreedWhileItsCallableRuns) {
	ErrorCapture capture;
	{
		Ref<CoreBind::Thread> thread;
		thread.instantiate();
		ASSERT_EQ(thread->start(Callable(target, "gated")), OK);
		// Once the callable runs, only this handle holds the Thread.
		for (int i = 0; i < 1000 && thread->get_reference_count() != 1; i++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		ASSERT_EQ(thread->get_reference_count(), 1);
		EXPECT_TRUE(thread->is_alive());
	}
	bool warned = false;
	for (const ErrorCapture::Report &r : capture.reports()) {
		warned = warned || r.error == "A Thread object is being destroyed without its completion having been realized.\nPlease call wait_to_finish() on it to ensure correct cleanup.";
	}
	EXPECT_TRUE(warned);
	target->gate.post();
	target->gate_done.wait();
	// Give the detached body the moment it needs to find the Thread gone.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

TEST_F(CoreBindThreadTest, MutexIsRecursive) {
	Ref<CoreBind::Mutex> mutex;
	mutex.instantiate();
	call(mutex.ptr(), "lock");
	call(mutex.ptr(), "lock");
	EXPECT_TRUE(bool(call(mutex.ptr(), "try_lock")));
	call(mutex.ptr(), "unlock");

	auto other_try = [&]() {
		bool got = false;
		std::thread t([&]() {
			got = mutex->try_lock();
			if (got) {
				mutex->unlock();
			}
		});
		t.join();
		return got;
	};
	call(mutex.ptr(), "unlock");
	EXPECT_FALSE(other_try());
	call(mutex.ptr(), "unlock");
	EXPECT_TRUE(other_try());
}

TEST_F(CoreBindThreadTest, SemaphorePermits) {
	Ref<CoreBind::Semaphore> semaphore;
	semaphore.instantiate();
	{
		ErrorCapture capture;
		call(semaphore.ptr(), "post", { 0 });
		call(semaphore.ptr(), "post", { -2 });
		ASSERT_EQ(capture.reports().size(), 2u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_count <= 0\" is true.");
		EXPECT_EQ(capture.reports()[1].function, "post");
	}
	EXPECT_FALSE(bool(call(semaphore.ptr(), "try_wait")));

	call(semaphore.ptr(), "post", { 3 });
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(bool(call(semaphore.ptr(), "try_wait"))) << i;
	}
	EXPECT_FALSE(bool(call(semaphore.ptr(), "try_wait")));

	// A waiter is released by the default single post.
	target->script_semaphore = semaphore;
	Ref<CoreBind::Thread> thread;
	thread.instantiate();
	ASSERT_EQ(thread->start(Callable(target, "wait_on_semaphore")), OK);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(target->semaphore_passed);
	call(semaphore.ptr(), "post");
	thread->wait_to_finish();
	EXPECT_TRUE(target->semaphore_passed);
	target->script_semaphore.unref();
}

TEST_F(CoreBindThreadTest, PriorityConstantsAndArgumentType) {
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Thread", "PRIORITY_HIGH", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Thread", "PRIORITY_LOW"), StringName("Priority"));
	ClassDB::get_integer_constant("Thread", "PRIORITY_MAX", &valid);
	EXPECT_FALSE(valid);

	MethodBind *start = ClassDB::get_method("Thread", "start");
	ASSERT_NE(start, nullptr);
	const PropertyInfo priority = start->get_argument_info(1);
	EXPECT_EQ(utf8(priority.class_name), "Thread.Priority");
	EXPECT_TRUE(priority.usage & PROPERTY_USAGE_CLASS_IS_ENUM);
}

} // namespace

namespace {

TEST(NodeThreadSafetyFlagTest, IsPerThreadAndStartsFalse) {
	const bool main_before = is_current_thread_safe_for_nodes();
	bool fresh = true;
	bool after_set = false;
	std::thread worker([&]() {
		fresh = is_current_thread_safe_for_nodes();
		set_current_thread_safe_for_nodes(true);
		after_set = is_current_thread_safe_for_nodes();
	});
	worker.join();
	EXPECT_FALSE(fresh);
	EXPECT_TRUE(after_set);
	EXPECT_EQ(is_current_thread_safe_for_nodes(), main_before);

	set_current_thread_safe_for_nodes(!main_before);
	bool other = true;
	std::thread second([&]() { other = is_current_thread_safe_for_nodes(); });
	second.join();
	EXPECT_FALSE(other);
	set_current_thread_safe_for_nodes(main_before);
}

} // namespace
