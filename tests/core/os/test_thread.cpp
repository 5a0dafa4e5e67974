#include "core/os/thread.h"

#include "core/os/semaphore.h"
#include "core/string/ustring.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct IdProbe {
	std::atomic<Thread::ID> seen{ Thread::UNASSIGNED_ID };
	std::atomic<bool> is_main{ true };
};

void record_caller_id(void *p_probe) {
	IdProbe *probe = static_cast<IdProbe *>(p_probe);
	probe->is_main = Thread::is_main_thread();
	probe->seen = Thread::get_caller_id();
}

// Blocks the thread that waits until release() is called.
class Gate {
	std::mutex mutex;
	std::condition_variable condition;
	bool open = false;

public:
	void wait() {
		std::unique_lock lock(mutex);
		condition.wait(lock, [this]() { return open; });
	}
	void release() {
		std::lock_guard lock(mutex);
		open = true;
		condition.notify_all();
	}
};

void wait_on_gate(void *p_gate) {
	static_cast<Gate *>(p_gate)->wait();
}

template <typename F>
bool eventually(F p_condition) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!p_condition()) {
		if (std::chrono::steady_clock::now() > deadline) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

} // namespace

TEST(ThreadIdentity, IdsAreUniqueStableAndSeenInsideTheThread) {
	const Thread::ID mine = Thread::get_caller_id();
	EXPECT_NE(mine, Thread::UNASSIGNED_ID);
	EXPECT_EQ(Thread::get_caller_id(), mine);

	IdProbe probes[3];
	Thread threads[3];
	Thread::ID started[3];
	for (int i = 0; i < 3; i++) {
		started[i] = threads[i].start(&record_caller_id, &probes[i]);
		EXPECT_EQ(threads[i].get_id(), started[i]);
	}
	for (int i = 0; i < 3; i++) {
		threads[i].wait_to_finish();
		EXPECT_EQ(threads[i].get_id(), Thread::UNASSIGNED_ID);
		EXPECT_EQ(probes[i].seen.load(), started[i]);
		EXPECT_FALSE(probes[i].is_main.load());
		EXPECT_NE(started[i], mine);
		EXPECT_NE(started[i], Thread::MAIN_ID);
	}
	// Handed out from one increasing counter.
	EXPECT_LT(started[0], started[1]);
	EXPECT_LT(started[1], started[2]);

	// A thread not started here gets its id on first asking.
	Thread::ID foreign = 0;
	std::thread([&]() { foreign = Thread::get_caller_id(); }).join();
	EXPECT_GT(foreign, started[2]);
}

// The test program's start-up marks its main thread, as the engine's does.
TEST(ThreadIdentity, MainThreadMarkIsTakenAndGivenUp) {
	ASSERT_TRUE(Thread::is_main_thread());
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
	Thread::make_main_thread(); // Already held by this thread: nothing happens.
	EXPECT_TRUE(Thread::is_main_thread());

	IdProbe other;
	Thread thread;
	thread.start(&record_caller_id, &other);
	thread.wait_to_finish();
	EXPECT_FALSE(other.is_main.load());

	Thread::release_main_thread();
	const Thread::ID after = Thread::get_caller_id();
	EXPECT_FALSE(Thread::is_main_thread());
	// A fresh id, newer than every id handed out so far; MAIN_ID is not
	// kept.
	EXPECT_GT(after, other.seen.load());
	EXPECT_NE(after, Thread::MAIN_ID);

	// The mark is free again: another thread takes it and gives it up, then
	// this one takes it back.
	Thread::ID taken = Thread::UNASSIGNED_ID;
	Thread::ID released = Thread::UNASSIGNED_ID;
	std::thread([&]() {
		const Thread::ID before = Thread::get_caller_id();
		Thread::make_main_thread();
		taken = Thread::get_caller_id();
		Thread::release_main_thread();
		released = Thread::get_caller_id();
		EXPECT_NE(before, Thread::MAIN_ID);
		EXPECT_NE(released, before);
	}).join();
	EXPECT_EQ(taken, Thread::MAIN_ID);
	EXPECT_GT(released, after);

	Thread::make_main_thread();
	EXPECT_TRUE(Thread::is_main_thread());
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
}

TEST(ThreadIdentityDeathTest, SecondMainThreadAndForeignReleaseStopTheProcess) {
	ASSERT_TRUE(Thread::is_main_thread());
	EXPECT_DEATH(
			{
				DeathReport report;
				std::thread([]() { Thread::make_main_thread(); }).join();
			},
			DeathReport::line("make_main_thread", "FATAL: Condition \"!is_main_thread_assigned.set_if_clear()\" is true.", "A second thread attempted to become the main thread."));
	EXPECT_DEATH(
			{
				DeathReport report;
				std::thread([]() { Thread::release_main_thread(); }).join();
			},
			DeathReport::line("release_main_thread", "FATAL: Condition \"caller_id != MAIN_ID\" is true.", "Trying to release main thread from a thread that isn't main."));
}

TEST(ThreadStart, RestartWithoutJoinIsRefusedAndJoinAllowsRestart) {
	ErrorCapture capture;
	Gate gate;
	Thread thread;
	const Thread::ID first = thread.start(&wait_on_gate, &gate);
	ASSERT_NE(first, Thread::UNASSIGNED_ID);

	EXPECT_EQ(thread.start(&wait_on_gate, &gate), Thread::UNASSIGNED_ID);
	EXPECT_EQ(thread.get_id(), first);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "start");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
	EXPECT_EQ(capture.reports()[0].message, "A Thread object has been re-started without wait_to_finish() having been called on it.");

	gate.release();
	thread.wait_to_finish();
	const Thread::ID second = thread.start(&wait_on_gate, &gate);
	EXPECT_GT(second, first);
	thread.wait_to_finish();
	EXPECT_EQ(capture.reports().size(), 1u);
}

namespace {

struct SelfJoin {
	Thread *thread = nullptr;
	ErrorCapture *capture = nullptr;
	size_t reports_seen = 0;
	std::string error;
	std::string message;
};

void join_self(void *p_data) {
	SelfJoin *data = static_cast<SelfJoin *>(p_data);
	data->thread->wait_to_finish();
	data->reports_seen = data->capture->reports().size();
	if (data->reports_seen == 1) {
		data->error = data->capture->reports()[0].error;
		data->message = data->capture->reports()[0].message;
	}
}

} // namespace

TEST(ThreadStart, WaitingOnAThreadNeverStartedOrOnItselfIsReported) {
	ErrorCapture capture;
	Thread never;
	never.wait_to_finish();
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "wait_to_finish");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"id == UNASSIGNED_ID\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Attempt of waiting to finish on a thread that was never started.");
	capture.clear();

	Thread thread;
	SelfJoin data;
	data.thread = &thread;
	data.capture = &capture;
	thread.start(&join_self, &data);
	// The thread's own attempt returned without joining; this one joins.
	thread.wait_to_finish();
	EXPECT_EQ(data.reports_seen, 1u);
	EXPECT_EQ(data.error, "Condition \"id == get_caller_id()\" is true.");
	EXPECT_EQ(data.message, "Threads can't wait to finish on themselves, another thread must wait.");
	EXPECT_EQ(thread.get_id(), Thread::UNASSIGNED_ID);
}

TEST(ThreadStart, DestroyingAnUnjoinedThreadWarnsAndLeavesItRunning) {
	// Shared with the detached thread, which may outlive this test's frame.
	struct Shared {
		Gate gate;
		std::atomic<bool> finished{ false };
	};
	std::shared_ptr<Shared> shared = std::make_shared<Shared>();

	ErrorCapture capture;
	{
		Thread thread;
		thread.start([](void *p_shared) {
			std::shared_ptr<Shared> *mine = static_cast<std::shared_ptr<Shared> *>(p_shared);
			(*mine)->gate.wait();
			(*mine)->finished = true;
			delete mine;
		},
				new std::shared_ptr<Shared>(shared));
	}
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "~Thread");
	EXPECT_EQ(capture.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports()[0].error, "A Thread object is being destroyed without its completion having been realized.\nPlease call wait_to_finish() on it to ensure correct cleanup.");
	EXPECT_FALSE(shared->finished.load());
	shared->gate.release();
	EXPECT_TRUE(eventually([&]() { return shared->finished.load(); }));
}

TEST(ThreadStart, NamesTheCallingThreadWithinTheSystemLimit) {
	struct Result {
		Error short_name = FAILED;
		Error long_name = OK;
		char name[32] = {};
	} result;
	Thread thread;
	thread.start([](void *p_result) {
		Result *r = static_cast<Result *>(p_result);
		r->short_name = Thread::set_name("WorkerThread 7");
		r->long_name = Thread::set_name("A name far longer than the system allows");
		pthread_getname_np(pthread_self(), r->name, sizeof(r->name));
	},
			&result);
	thread.wait_to_finish();
	EXPECT_EQ(result.short_name, OK);
	EXPECT_EQ(result.long_name, ERR_INVALID_PARAMETER);
	// The refused name left the earlier one in place.
	EXPECT_STREQ(result.name, "WorkerThread 7");
}

TEST(Semaphore, PostWakesAsManyWaitersAsItAdds) {
	Semaphore semaphore;
	semaphore.post(2);
	semaphore.wait();
	semaphore.wait(); // Both taken without blocking.

	std::atomic<int> passed{ 0 };
	std::vector<std::thread> waiters;
	for (int i = 0; i < 4; i++) {
		waiters.emplace_back([&]() {
			semaphore.wait();
			passed++;
		});
	}
	semaphore.post(3);
	EXPECT_TRUE(eventually([&]() { return passed.load() == 3; }));
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(passed.load(), 3);
	semaphore.post();
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_EQ(passed.load(), 4);
}
