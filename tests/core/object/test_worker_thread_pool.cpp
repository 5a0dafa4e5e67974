#include "core/object/worker_thread_pool.h"

#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Blocks the threads that wait until release() is called.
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

void pause_briefly() {
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// A callable that counts its calls and keeps the first argument of the last.
class CountingCallable : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	std::atomic<int> *calls;
	std::atomic<int> *argument_sum;
	std::atomic<int> *last_argcount;

	uint32_t hash() const override { return 77; }
	String get_as_text() const override { return "Counting"; }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const override {
		calls->fetch_add(1);
		last_argcount->store(p_argcount);
		if (p_argcount > 0) {
			argument_sum->fetch_add(int(*p_args[0]));
		}
		r_ret = Variant();
		r_error.error = Callable::CallError::CALL_OK;
	}

	CountingCallable(std::atomic<int> *p_calls, std::atomic<int> *p_sum, std::atomic<int> *p_argcount) :
			calls(p_calls), argument_sum(p_sum), last_argcount(p_argcount) {}
};

struct Counters {
	std::atomic<int> calls{ 0 };
	std::atomic<int> argument_sum{ 0 };
	std::atomic<int> last_argcount{ -1 };

	Callable callable() { return Callable(memnew(CountingCallable(&calls, &argument_sum, &last_argcount))); }
};

void increment(void *p_counter) {
	static_cast<std::atomic<int> *>(p_counter)->fetch_add(1);
}

// Member work for the carrier paths.
class Worker {
public:
	std::atomic<int> task_sum{ 0 };
	std::atomic<int> indexed_calls{ 0 };
	std::atomic<int> index_sum{ 0 };

	void work(std::shared_ptr<int> p_amount) { task_sum += *p_amount; }
	void work_indexed(uint32_t p_index, std::shared_ptr<int> p_amount) {
		indexed_calls++;
		index_sum += int(p_index) * *p_amount;
	}
};

} // namespace

class WorkerThreadPoolTest : public testing::Test {
protected:
	ErrorCapture capture;
	std::vector<WorkerThreadPool *> pools;

	WorkerThreadPool *make_pool(int p_threads, float p_ratio = 0.3f) {
		WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
		pool->init(p_threads, p_ratio);
		pools.push_back(pool);
		return pool;
	}

	std::vector<std::string> printed_lines() const {
		std::vector<std::string> out;
		for (const ErrorCapture::Printed &p : capture.printed()) {
			if (!p.error) {
				out.push_back(p.text);
			}
		}
		return out;
	}

	void expect_single_report(const char *p_function, const std::string &p_error, const std::string &p_message) {
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].function, p_function);
		EXPECT_EQ(capture.reports()[0].error, p_error);
		EXPECT_EQ(capture.reports()[0].message, p_message);
		capture.clear();
	}

	void TearDown() override {
		for (WorkerThreadPool *pool : pools) {
			memdelete(pool);
		}
		OS::get_singleton()->set_verbose_stdout(false);
	}
};

// Tasks.

TEST_F(WorkerThreadPoolTest, TasksAndGroupsDrawIdsFromOneSequence) {
	WorkerThreadPool *pool = make_pool(2);
	std::atomic<int> counter{ 0 };
	const WorkerThreadPool::TaskID first = pool->add_native_task(&increment, &counter);
	const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_counter, uint32_t) { increment(p_counter); }, &counter, 4);
	const WorkerThreadPool::TaskID last = pool->add_native_task(&increment, &counter);
	EXPECT_EQ(first, 1);
	EXPECT_EQ(group, 2);
	EXPECT_EQ(last, 3);
	EXPECT_EQ(pool->wait_for_task_completion(first), OK);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(pool->wait_for_task_completion(last), OK);
	EXPECT_EQ(counter.load(), 6);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, EveryKindOfTaskRunsAndItsWaitReleasesIt) {
	WorkerThreadPool *pool = make_pool(3);

	std::atomic<int> native_calls{ 0 };
	Counters counters;
	Worker worker;
	std::shared_ptr<int> amount = std::make_shared<int>(5);

	const WorkerThreadPool::TaskID native_id = pool->add_native_task(&increment, &native_calls, true, "native");
	const WorkerThreadPool::TaskID callable_id = pool->add_task(counters.callable(), false, "callable");
	const WorkerThreadPool::TaskID member_id = pool->add_member_task(&worker, &Worker::work, amount, false, "member");

	for (WorkerThreadPool::TaskID id : { native_id, callable_id, member_id }) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
	EXPECT_EQ(native_calls.load(), 1);
	EXPECT_EQ(counters.calls.load(), 1);
	EXPECT_EQ(counters.last_argcount.load(), 0); // Called with no arguments.
	EXPECT_EQ(worker.task_sum.load(), 5);
	// The carrier (holding a copy of the user data) is gone once it ran.
	EXPECT_EQ(amount.use_count(), 1);
	EXPECT_TRUE(capture.reports().empty());

	// The wait released the record: the id is unknown from then on.
	EXPECT_EQ(pool->wait_for_task_completion(native_id), ERR_INVALID_PARAMETER);
	expect_single_report("wait_for_task_completion", "Method/function failed. Returning: ERR_INVALID_PARAMETER", "Invalid Task ID");
	EXPECT_FALSE(pool->is_task_completed(member_id));
	expect_single_report("is_task_completed", "Method/function failed. Returning: false", "Invalid Task ID");
	pool->notify_yield_over(12345);
	expect_single_report("notify_yield_over", "Method/function failed.", "Invalid Task ID.");
}

TEST_F(WorkerThreadPoolTest, ManyThreadsPostAndWaitAtOnce) {
	WorkerThreadPool *pool = make_pool(3, 0.5f);
	std::atomic<int> counter{ 0 };
	std::vector<std::thread> posters;
	for (int p = 0; p < 4; p++) {
		posters.emplace_back([&, p]() {
			std::vector<WorkerThreadPool::TaskID> ids;
			for (int i = 0; i < 200; i++) {
				// Every other poster's work is low priority.
				ids.push_back(pool->add_native_task(&increment, &counter, p % 2 == 0));
			}
			for (WorkerThreadPool::TaskID id : ids) {
				EXPECT_EQ(pool->wait_for_task_completion(id), OK);
			}
		});
	}
	for (std::thread &t : posters) {
		t.join();
	}
	EXPECT_EQ(counter.load(), 800);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, PoolWithoutThreadsRunsWorkOnThePostingThread) {
	OS::get_singleton()->set_verbose_stdout(true);
	WorkerThreadPool *pool = make_pool(0);
	EXPECT_EQ(printed_lines(), std::vector<std::string>{ "WorkerThreadPool: 0 threads, 1 max low-priority." });

	struct Seen {
		Thread::ID thread = Thread::UNASSIGNED_ID;
		CallQueue *queue = reinterpret_cast<CallQueue *>(uintptr_t(1));
	} seen;
	CallQueue own_queue;
	MessageQueue::set_thread_queue_override(&own_queue);
	const WorkerThreadPool::TaskID id = pool->add_native_task([](void *p_seen) {
		Seen *s = static_cast<Seen *>(p_seen);
		s->thread = Thread::get_caller_id();
		s->queue = *MessageQueue::get_thread_queue_slot();
	},
			&seen);
	// Ran to its end before the post returned, without the poster's queue,
	// which is back in place afterwards.
	EXPECT_EQ(*MessageQueue::get_thread_queue_slot(), &own_queue);
	MessageQueue::set_thread_queue_override(nullptr);
	EXPECT_EQ(seen.thread, Thread::get_caller_id());
	EXPECT_EQ(seen.queue, nullptr);
	EXPECT_TRUE(pool->is_task_completed(id));
	EXPECT_EQ(pool->wait_for_task_completion(id), OK);

	std::atomic<int> elements{ 0 };
	const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_counter, uint32_t) { increment(p_counter); }, &elements, 10, 3);
	EXPECT_EQ(elements.load(), 10);
	EXPECT_TRUE(pool->is_group_task_completed(group));
	pool->wait_for_group_task_completion(group);

	// A pump task gets a thread of its own: the pool's first.
	capture.clear();
	struct PumpSeen {
		WorkerThreadPool *pool;
		std::atomic<int> index{ -2 };
	} pump_seen{ pool };
	const WorkerThreadPool::TaskID pump = pool->_add_task(
			Callable(), [](void *p_seen) {
				PumpSeen *s = static_cast<PumpSeen *>(p_seen);
				s->index = s->pool->get_caller_thread_index();
			},
			&pump_seen, nullptr, true, "pump", true);
	EXPECT_EQ(pool->wait_for_task_completion(pump), OK);
	EXPECT_EQ(pump_seen.index.load(), 0);
	EXPECT_EQ(printed_lines(), std::vector<std::string>{ "A greater number of dedicated threads were requested (2) than threads available (0). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads." });
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, InitSizesTheLowPriorityShareAndRefusesASecondInit) {
	struct Case {
		int threads;
		float ratio;
		const char *line;
	};
	const Case cases[] = {
		{ 1, 0.3f, "WorkerThreadPool: 1 threads, 1 max low-priority." },
		{ 2, 0.75f, "WorkerThreadPool: 2 threads, 1 max low-priority." },
		{ 8, 0.3f, "WorkerThreadPool: 8 threads, 2 max low-priority." },
		{ 8, 0.75f, "WorkerThreadPool: 8 threads, 6 max low-priority." },
		{ 16, 0.3f, "WorkerThreadPool: 16 threads, 4 max low-priority." },
	};
	OS::get_singleton()->set_verbose_stdout(true);
	for (const Case &c : cases) {
		capture.clear();
		make_pool(c.threads, c.ratio);
		EXPECT_EQ(printed_lines(), std::vector<std::string>{ c.line }) << c.threads << " " << c.ratio;
	}

	// A negative count asks the OS for its default pool size.
	capture.clear();
	WorkerThreadPool *pool = make_pool(-1, 0.3f);
	const int n = OS::get_singleton()->get_default_thread_pool_size();
	const std::string expected = "WorkerThreadPool: " + std::to_string(n) + " threads, ";
	ASSERT_EQ(printed_lines().size(), 1u);
	EXPECT_EQ(printed_lines()[0].rfind(expected, 0), 0u) << printed_lines()[0];

	capture.clear();
	pool->init(2, 0.3f);
	EXPECT_TRUE(printed_lines().empty());
	expect_single_report("init", "Condition \"threads.size() > 0\" is true.", "");
}

TEST_F(WorkerThreadPoolTest, ThreadsAreNamedAfterTheirIndex) {
	WorkerThreadPool *pool = make_pool(4);
	struct Probe {
		WorkerThreadPool *pool;
		std::mutex mutex;
		std::vector<std::pair<int, std::string>> seen;
	} probe;
	probe.pool = pool;
	std::vector<WorkerThreadPool::TaskID> ids;
	for (int i = 0; i < 16; i++) {
		ids.push_back(pool->add_native_task([](void *p_probe) {
			Probe *pr = static_cast<Probe *>(p_probe);
			char name[32] = {};
			pthread_getname_np(pthread_self(), name, sizeof(name));
			std::lock_guard lock(pr->mutex);
			pr->seen.emplace_back(pr->pool->get_caller_thread_index(), name);
		},
				&probe, true));
	}
	for (WorkerThreadPool::TaskID id : ids) {
		pool->wait_for_task_completion(id);
	}
	ASSERT_EQ(probe.seen.size(), 16u);
	for (const auto &[index, name] : probe.seen) {
		EXPECT_GE(index, 0);
		EXPECT_LT(index, 4);
		EXPECT_EQ(name, "WorkerThread " + std::to_string(index));
	}
}

TEST_F(WorkerThreadPoolTest, LowPriorityTasksBeyondTheLimitWaitParked) {
	WorkerThreadPool *pool = make_pool(4, 0.5f); // Two low-priority slots.
	struct Slot {
		Gate gate;
		std::atomic<bool> started{ false };
	} slots[3];
	auto body = [](void *p_slot) {
		Slot *slot = static_cast<Slot *>(p_slot);
		slot->started = true;
		slot->gate.wait();
	};
	WorkerThreadPool::TaskID ids[3];
	for (int i = 0; i < 3; i++) {
		ids[i] = pool->add_native_task(body, &slots[i], false);
	}
	ASSERT_TRUE(eventually([&]() { return slots[0].started && slots[1].started; }));
	pause_briefly();
	// Two threads are idle, yet the third low-priority task stays parked.
	EXPECT_FALSE(slots[2].started.load());

	// High-priority work is not held back by the parked share.
	std::atomic<int> counter{ 0 };
	const WorkerThreadPool::TaskID high = pool->add_native_task(&increment, &counter, true);
	EXPECT_EQ(pool->wait_for_task_completion(high), OK);
	EXPECT_FALSE(slots[2].started.load());

	// One low-priority task finishing lets the parked one in.
	slots[0].gate.release();
	EXPECT_TRUE(eventually([&]() { return slots[2].started.load(); }));
	slots[1].gate.release();
	slots[2].gate.release();
	for (WorkerThreadPool::TaskID id : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(id), OK);
	}
}

// Waiting inside the pool.

namespace {

struct NestedRun {
	WorkerThreadPool *pool = nullptr;
	std::mutex mutex;
	std::vector<std::string> log;
	std::vector<Thread::ID> threads;
	Error inner_wait = FAILED;
	Error innermost_wait = FAILED;

	void note(const char *p_what) {
		std::lock_guard lock(mutex);
		log.push_back(p_what);
		threads.push_back(Thread::get_caller_id());
	}
};

} // namespace

TEST_F(WorkerThreadPoolTest, APoolThreadRunsOtherWorkWhileItWaits) {
	// One thread: only cooperation lets the awaited tasks run at all.
	WorkerThreadPool *pool = make_pool(1);
	NestedRun run;
	run.pool = pool;
	const WorkerThreadPool::TaskID outer = pool->add_native_task([](void *p_run) {
		NestedRun *r = static_cast<NestedRun *>(p_run);
		r->note("outer begins");
		const WorkerThreadPool::TaskID inner = r->pool->add_native_task([](void *p_run2) {
			NestedRun *r2 = static_cast<NestedRun *>(p_run2);
			r2->note("inner begins");
			const WorkerThreadPool::TaskID innermost = r2->pool->add_native_task([](void *p_run3) {
				static_cast<NestedRun *>(p_run3)->note("innermost");
			},
					p_run2);
			r2->innermost_wait = r2->pool->wait_for_task_completion(innermost);
			r2->note("inner ends");
		},
				p_run);
		r->inner_wait = r->pool->wait_for_task_completion(inner);
		r->note("outer ends");
	},
			&run);
	EXPECT_EQ(pool->wait_for_task_completion(outer), OK);
	EXPECT_EQ(run.inner_wait, OK);
	EXPECT_EQ(run.innermost_wait, OK);
	EXPECT_EQ(run.log, (std::vector<std::string>{ "outer begins", "inner begins", "innermost", "inner ends", "outer ends" }));
	for (Thread::ID id : run.threads) {
		EXPECT_EQ(id, run.threads[0]);
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, APoolThreadMayWaitOnlyForYoungerTasks) {
	// High priority throughout: the one low-priority slot would park them.
	WorkerThreadPool *pool = make_pool(2);
	struct Busy {
		WorkerThreadPool *pool = nullptr;
		Gate gate;
		std::atomic<bool> older_started{ false };
		WorkerThreadPool::TaskID older = 0;
		Error own = FAILED;
		Error on_older = FAILED;
		Error from_group = FAILED;
	} busy;
	busy.pool = pool;
	busy.older = pool->add_native_task([](void *p_busy) {
		Busy *b = static_cast<Busy *>(p_busy);
		b->older_started = true;
		b->gate.wait();
	},
			&busy, true);
	ASSERT_TRUE(eventually([&]() { return busy.older_started.load(); }));

	const WorkerThreadPool::TaskID younger = pool->add_native_task([](void *p_busy) {
		Busy *b = static_cast<Busy *>(p_busy);
		b->own = b->pool->wait_for_task_completion(b->pool->get_caller_task_id());
		b->on_older = b->pool->wait_for_task_completion(b->older);
	},
			&busy, true);
	EXPECT_EQ(pool->wait_for_task_completion(younger), OK);
	EXPECT_EQ(busy.own, ERR_BUSY);
	EXPECT_EQ(busy.on_older, ERR_BUSY);

	// A group's worker task has no id of its own and may wait for any task.
	const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_busy, uint32_t) {
		Busy *b = static_cast<Busy *>(p_busy);
		std::atomic<int> counter{ 0 };
		const WorkerThreadPool::TaskID task = b->pool->add_native_task(&increment, &counter, true);
		b->from_group = b->pool->wait_for_task_completion(task);
	},
			&busy, 1, -1, true);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(busy.from_group, OK);

	busy.gate.release();
	// ERR_BUSY changed nothing: the older task is still there to wait for.
	EXPECT_EQ(pool->wait_for_task_completion(busy.older), OK);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, CallersKnowTheirTaskGroupAndThread) {
	WorkerThreadPool *pool = make_pool(3);
	EXPECT_EQ(pool->get_caller_task_id(), -1);
	EXPECT_EQ(pool->get_caller_group_id(), -1);
	EXPECT_EQ(pool->get_caller_thread_index(), -1);

	struct Seen {
		WorkerThreadPool *pool;
		std::atomic<int64_t> task_id{ -2 };
		std::atomic<int64_t> group_in_task{ -2 };
		std::atomic<int> thread_index{ -2 };
		std::atomic<int64_t> task_in_group{ -2 };
		std::atomic<int64_t> group_id{ -2 };
	} seen;
	seen.pool = pool;
	const WorkerThreadPool::TaskID task = pool->add_native_task([](void *p_seen) {
		Seen *s = static_cast<Seen *>(p_seen);
		s->task_id = s->pool->get_caller_task_id();
		s->group_in_task = s->pool->get_caller_group_id();
		s->thread_index = s->pool->get_caller_thread_index();
	},
			&seen);
	pool->wait_for_task_completion(task);
	EXPECT_EQ(seen.task_id.load(), task);
	EXPECT_EQ(seen.group_in_task.load(), -1);
	EXPECT_GE(seen.thread_index.load(), 0);
	EXPECT_LT(seen.thread_index.load(), 3);

	const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_seen, uint32_t) {
		Seen *s = static_cast<Seen *>(p_seen);
		s->task_in_group = s->pool->get_caller_task_id();
		s->group_id = s->pool->get_caller_group_id();
	},
			&seen, 1);
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(seen.task_in_group.load(), -1);
	EXPECT_EQ(seen.group_id.load(), group);

	// A pool thread of one pool is nobody to another pool.
	WorkerThreadPool *other = make_pool(1);
	struct Cross {
		WorkerThreadPool *other;
		std::atomic<int> index{ -2 };
	} cross{ other };
	const WorkerThreadPool::TaskID cross_task = pool->add_native_task([](void *p_cross) {
		Cross *c = static_cast<Cross *>(p_cross);
		c->index = c->other->get_caller_thread_index();
	},
			&cross);
	pool->wait_for_task_completion(cross_task);
	EXPECT_EQ(cross.index.load(), -1);
}

TEST_F(WorkerThreadPoolTest, EachTaskStartsWithoutACallQueueOfItsOwn) {
	WorkerThreadPool *pool = make_pool(1);
	struct Queues {
		CallQueue own;
		CallQueue *seen_by_second = reinterpret_cast<CallQueue *>(uintptr_t(1));
	} queues;
	const WorkerThreadPool::TaskID first = pool->add_native_task([](void *p_queues) {
		// Left installed on purpose.
		MessageQueue::set_thread_queue_override(&static_cast<Queues *>(p_queues)->own);
	},
			&queues);
	const WorkerThreadPool::TaskID second = pool->add_native_task([](void *p_queues) {
		static_cast<Queues *>(p_queues)->seen_by_second = *MessageQueue::get_thread_queue_slot();
	},
			&queues);
	pool->wait_for_task_completion(first);
	pool->wait_for_task_completion(second);
	EXPECT_EQ(queues.seen_by_second, nullptr);
}

// Yields and pump tasks.

namespace {

struct Pump {
	WorkerThreadPool *pool = nullptr;
	std::atomic<int> iterations{ 0 };
	std::atomic<bool> stop{ false };

	static void run(void *p_pump) {
		Pump *p = static_cast<Pump *>(p_pump);
		while (true) {
			p->iterations++;
			if (p->stop) {
				return;
			}
			p->pool->yield();
		}
	}

	void finish(WorkerThreadPool::TaskID p_id) {
		stop = true;
		pool->notify_yield_over(p_id);
		EXPECT_EQ(pool->wait_for_task_completion(p_id), OK);
	}
};

} // namespace

TEST_F(WorkerThreadPoolTest, AYieldLastsUntilTheTaskIsNotified) {
	WorkerThreadPool *pool = make_pool(2);
	Pump pump;
	pump.pool = pool;
	const WorkerThreadPool::TaskID id = pool->_add_task(Callable(), &Pump::run, &pump, nullptr, true, "pump", true);
	ASSERT_TRUE(eventually([&]() { return pump.iterations.load() == 1; }));
	pause_briefly();
	EXPECT_EQ(pump.iterations.load(), 1);

	pool->notify_yield_over(id);
	ASSERT_TRUE(eventually([&]() { return pump.iterations.load() == 2; }));

	// While the pump yields, other work keeps flowing.
	std::atomic<int> counter{ 0 };
	std::vector<WorkerThreadPool::TaskID> ids;
	for (int i = 0; i < 20; i++) {
		ids.push_back(pool->add_native_task(&increment, &counter, i % 2 == 0));
	}
	for (WorkerThreadPool::TaskID task : ids) {
		EXPECT_EQ(pool->wait_for_task_completion(task), OK);
	}
	EXPECT_EQ(counter.load(), 20);
	EXPECT_EQ(pump.iterations.load(), 2);

	pump.finish(id);
	EXPECT_EQ(pump.iterations.load(), 3);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, ANoticeBeforeTheTaskRunsEndsItsFirstYield) {
	WorkerThreadPool *pool = make_pool(1);
	Gate gate;
	std::atomic<int> blocked{ 0 };
	struct Blocker {
		Gate *gate;
		std::atomic<int> *blocked;
	} blocker{ &gate, &blocked };
	auto block = [](void *p_blocker) {
		Blocker *b = static_cast<Blocker *>(p_blocker);
		b->blocked->fetch_add(1);
		b->gate->wait();
	};
	// The only thread, and the one the pump task adds, are both kept busy,
	// so the pump task stays queued.
	const WorkerThreadPool::TaskID first = pool->add_native_task(block, &blocker, true);
	const WorkerThreadPool::TaskID second = pool->add_native_task(block, &blocker, true);
	Pump pump;
	pump.pool = pool;
	const WorkerThreadPool::TaskID id = pool->_add_task(Callable(), &Pump::run, &pump, nullptr, true, "pump", true);
	ASSERT_TRUE(eventually([&]() { return blocked.load() == 2; }));
	EXPECT_EQ(pump.iterations.load(), 0);

	pool->notify_yield_over(id);
	gate.release();
	// The first yield returned without a further notice.
	ASSERT_TRUE(eventually([&]() { return pump.iterations.load() >= 2; }));
	pump.finish(id);
	pool->wait_for_task_completion(first);
	pool->wait_for_task_completion(second);

	// A notice to a completed task changes nothing and reports nothing.
	std::atomic<int> counter{ 0 };
	const WorkerThreadPool::TaskID done = pool->add_native_task(&increment, &counter);
	ASSERT_TRUE(eventually([&]() { return pool->is_task_completed(done); }));
	pool->notify_yield_over(done);
	EXPECT_EQ(pool->wait_for_task_completion(done), OK);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, YieldOutsideAPoolThreadIsRefused) {
	WorkerThreadPool *pool = make_pool(1);
	pool->yield();
	expect_single_report("yield", "Condition \"th_index == -1\" is true.", "This function can only be called from a worker thread.");
}

TEST_F(WorkerThreadPoolTest, PumpTasksAddThreadsToStayAheadOfThem) {
	struct Case {
		int threads;
		std::vector<std::string> lines; // Printed by each pump task posted, in order.
	};
	const std::string tail = " Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.";
	const Case cases[] = {
		{ 2, { "", "A greater number of dedicated threads were requested (3) than threads available (2)." + tail, "A greater number of dedicated threads were requested (4) than threads available (3)." + tail } },
		{ 4, { "", "", "", "A greater number of dedicated threads were requested (5) than threads available (4)." + tail } },
	};
	for (const Case &c : cases) {
		WorkerThreadPool *pool = make_pool(c.threads);
		OS::get_singleton()->set_verbose_stdout(true);
		std::vector<Pump> pumps(c.lines.size());
		std::vector<WorkerThreadPool::TaskID> ids;
		for (size_t i = 0; i < c.lines.size(); i++) {
			capture.clear();
			pumps[i].pool = pool;
			ids.push_back(pool->_add_task(Callable(), &Pump::run, &pumps[i], nullptr, true, "pump", true));
			const std::vector<std::string> printed = printed_lines();
			EXPECT_EQ(printed.empty() ? std::string() : printed[0], c.lines[i]) << c.threads << " threads, pump " << i;
		}
		OS::get_singleton()->set_verbose_stdout(false);
		// Every pump task holds a thread, and ordinary work still runs.
		for (Pump &p : pumps) {
			EXPECT_TRUE(eventually([&]() { return p.iterations.load() >= 1; }));
		}
		std::atomic<int> counter{ 0 };
		EXPECT_EQ(pool->wait_for_task_completion(pool->add_native_task(&increment, &counter)), OK);
		EXPECT_EQ(counter.load(), 1);
		for (size_t i = 0; i < ids.size(); i++) {
			pumps[i].finish(ids[i]);
		}
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, PumpTaskBeyondTheReservedTableStopsTheProcess) {
	EXPECT_DEATH(
			{
				DeathReport report;
				// Six threads leave no room in the table: the sixth pump task
				// would need a seventh thread.
				WorkerThreadPool *pool = make_pool(6);
				static Pump pumps[6];
				for (Pump &p : pumps) {
					p.pool = pool;
					pool->_add_task(Callable(), &Pump::run, &p, nullptr, true, "pump", true);
				}
			},
			DeathReport::line("_add_task", "FATAL: Condition \"thread_count + 1 > (int)threads.get_capacity()\" is true.", "Reserve trick for worker thread pool failed. Crashing."));
}

// Group tasks.

TEST_F(WorkerThreadPoolTest, AGroupCallsEveryIndexOnceAndCompletesAfterTheLast) {
	WorkerThreadPool *pool = make_pool(4);
	struct Elements {
		std::atomic<int> hits[1000];
		Elements() {
			for (std::atomic<int> &h : hits) {
				h = 0;
			}
		}
	};
	std::unique_ptr<Elements> elements = std::make_unique<Elements>();
	const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_elements, uint32_t p_index) {
		static_cast<Elements *>(p_elements)->hits[p_index].fetch_add(1, std::memory_order_release);
	},
			elements.get(), 1000, 4, false, "thousand");

	uint32_t last_count = 0;
	while (!pool->is_group_task_completed(group)) {
		const uint32_t count = pool->get_group_processed_element_count(group);
		EXPECT_GE(count, last_count);
		EXPECT_LE(count, 1000u);
		last_count = count;
	}
	// Completed only once every call has returned.
	for (int i = 0; i < 1000; i++) {
		EXPECT_EQ(elements->hits[i].load(std::memory_order_acquire), 1) << i;
	}
	EXPECT_EQ(pool->get_group_processed_element_count(group), 1000u);
	pool->wait_for_group_task_completion(group);
	EXPECT_TRUE(capture.reports().empty());

	// The wait let the group go.
	pool->wait_for_group_task_completion(group);
	expect_single_report("wait_for_group_task_completion", "Method/function failed.", "Invalid Group ID.");
	EXPECT_FALSE(pool->is_group_task_completed(group));
	expect_single_report("is_group_task_completed", "Method/function failed. Returning: false", "Invalid Group ID");
	EXPECT_EQ(pool->get_group_processed_element_count(group), 0u);
	expect_single_report("get_group_processed_element_count", "Method/function failed. Returning: 0", "Invalid Group ID");
}

TEST_F(WorkerThreadPoolTest, GroupsOfAnyShapeFinishTheirElements) {
	struct Case {
		int threads;
		int elements;
		int tasks;
		bool high_priority;
	};
	const Case cases[] = {
		{ 3, 3, 8, true }, // More worker tasks than elements: the extra ones claim nothing.
		{ 3, 50, -1, false }, // One worker task per thread.
		{ 2, 5, 0, true }, // No worker task asked for: one is made.
		{ 1, 200, 1, false },
	};
	for (const Case &c : cases) {
		WorkerThreadPool *pool = make_pool(c.threads);
		Counters counters;
		const WorkerThreadPool::GroupID group = pool->_add_group_task(counters.callable(), nullptr, nullptr, nullptr, c.elements, c.tasks, c.high_priority, "shape");
		pool->wait_for_group_task_completion(group);
		EXPECT_EQ(counters.calls.load(), c.elements) << c.elements << "/" << c.tasks;
		// Called with the element index as its one argument.
		EXPECT_EQ(counters.last_argcount.load(), 1);
		EXPECT_EQ(counters.argument_sum.load(), c.elements * (c.elements - 1) / 2);
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, MemberGroupsCallWithIndexAndDataAndFreeTheirCarrier) {
	WorkerThreadPool *pool = make_pool(3);
	Worker worker;
	std::shared_ptr<int> amount = std::make_shared<int>(2);
	const WorkerThreadPool::GroupID group = pool->add_member_group_task(&worker, &Worker::work_indexed, amount, 10, 3, true, "member group");
	pool->wait_for_group_task_completion(group);
	EXPECT_EQ(worker.indexed_calls.load(), 10);
	EXPECT_EQ(worker.index_sum.load(), 2 * 45);
	EXPECT_EQ(amount.use_count(), 1);

	// Zero elements: completed on creation, its carrier deleted at once.
	const WorkerThreadPool::GroupID empty = pool->add_member_group_task(&worker, &Worker::work_indexed, amount, 0);
	EXPECT_EQ(amount.use_count(), 1);
	EXPECT_TRUE(pool->is_group_task_completed(empty));
	EXPECT_EQ(pool->get_group_processed_element_count(empty), 0u);
	pool->wait_for_group_task_completion(empty);
	EXPECT_EQ(worker.indexed_calls.load(), 10);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, NegativeElementCountIsRefusedWithoutAnId) {
	WorkerThreadPool *pool = make_pool(1);
	Counters counters;
	EXPECT_EQ(pool->add_native_group_task([](void *, uint32_t) {}, nullptr, -1), -1);
	expect_single_report("_add_group_task", "Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID", "");
	// Nothing was registered: the first id is still free.
	const WorkerThreadPool::TaskID id = pool->add_task(counters.callable());
	EXPECT_EQ(id, 1);
	pool->wait_for_task_completion(id);
}

// Script-facing methods.

TEST_F(WorkerThreadPoolTest, ScriptMethodsPostQueryAndWait) {
	WorkerThreadPool *pool = make_pool(2);
	Counters counters;
	auto call = [&](const char *p_method, std::vector<Variant> p_args) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		const Variant ret = pool->callp(StringName(p_method), ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	};

	const Variant task = call("add_task", { counters.callable() });
	EXPECT_EQ(task.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(call("wait_for_task_completion", { task })), int64_t(OK));
	EXPECT_EQ(counters.calls.load(), 1);
	EXPECT_EQ(int64_t(call("get_caller_task_id", {})), -1);
	EXPECT_EQ(int64_t(call("get_caller_group_id", {})), -1);

	const Variant low = call("add_task", { counters.callable(), true, "described" });
	call("wait_for_task_completion", { low });

	const Variant group = call("add_group_task", { counters.callable(), 6 });
	call("wait_for_group_task_completion", { group });
	EXPECT_EQ(counters.calls.load(), 8);
	EXPECT_EQ(counters.argument_sum.load(), 15);

	const Variant pending = call("add_group_task", { counters.callable(), 4, 2, true, "script group" });
	while (!bool(call("is_group_task_completed", { pending }))) {
	}
	EXPECT_EQ(int64_t(call("get_group_processed_element_count", { pending })), 4);
	call("wait_for_group_task_completion", { pending });
	EXPECT_TRUE(capture.reports().empty());
}

// Unlock allowance zones.

TEST_F(WorkerThreadPoolTest, UnlockableSlotsCountRepeatsAndRunOut) {
	std::thread([this]() {
		NonRecursiveMutex a_mutex, b_mutex, c_mutex;
		NonRecursiveMutexGuard a(a_mutex);
		NonRecursiveMutexGuard b(b_mutex);
		NonRecursiveMutexGuard c(c_mutex);
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(a), 0u);
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(a), 0u);
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(b), 1u);
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(c), 4294967295u);
		expect_single_report("_thread_enter_unlock_allowance_zone", "Method/function failed. Returning: 4294967295U", "No more unlockable lock slots available. Engine bug.");

		WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(c), 4294967295u); // Slot 0 still holds a.
		capture.clear();
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(c), 0u); // Emptied after the second exit.
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(0);
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(1);
		// The failure result names no slot.
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(4294967295u);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "_thread_exit_unlock_allowance_zone");
		capture.clear();
	}).join();
}

TEST_F(WorkerThreadPoolTest, TheMainPoolLetsRegisteredLocksGoWhileAGroupIsAwaited) {
	WorkerThreadPool *main_pool = memnew(WorkerThreadPool(true));
	main_pool->init(2);
	ASSERT_EQ(WorkerThreadPool::get_singleton(), main_pool);

	NonRecursiveMutex shared;
	std::atomic<int> entered{ 0 };
	struct Data {
		NonRecursiveMutex *shared;
		std::atomic<int> *entered;
	} data{ &shared, &entered };
	{
		NonRecursiveMutexGuard guard(shared);
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(guard);
		// The elements need the lock this thread holds.
		const WorkerThreadPool::GroupID group = main_pool->add_native_group_task([](void *p_data, uint32_t) {
			Data *d = static_cast<Data *>(p_data);
			NonRecursiveMutexGuard inner(*d->shared);
			d->entered->fetch_add(1);
		},
				&data, 4, 2);
		main_pool->wait_for_group_task_completion(group);
		EXPECT_EQ(entered.load(), 4);
		// Held again after the wait.
		EXPECT_TRUE(guard.owns_lock());
		bool taken = true;
		std::thread([&]() {
			taken = shared.try_lock();
			if (taken) {
				shared.unlock();
			}
		}).join();
		EXPECT_FALSE(taken);
		WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
	}
	memdelete(main_pool);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
	EXPECT_TRUE(capture.reports().empty());
}

// Shutdown.

TEST_F(WorkerThreadPoolTest, StopReportsParkedTasksThatNeverRun) {
	WorkerThreadPool *pool = make_pool(2); // One low-priority slot.
	struct Data {
		Gate gate;
		std::atomic<bool> started{ false };
		std::atomic<int> parked_runs{ 0 };
	} data;
	pool->add_native_task([](void *p_data) {
		Data *d = static_cast<Data *>(p_data);
		d->started = true;
		d->gate.wait();
	},
			&data, false, "running");
	ASSERT_TRUE(eventually([&]() { return data.started.load(); }));
	pool->add_native_task([](void *p_data) { static_cast<Data *>(p_data)->parked_runs++; }, &data, false, "second");
	pool->add_native_task([](void *p_data) { static_cast<Data *>(p_data)->parked_runs++; }, &data, false, "third");

	// The running task may end only once the shutdown has begun.
	PrintHandler opener;
	opener.user_data = &data;
	opener.print_function = [](void *p_data, const String &p_text, bool p_error, bool) {
		if (p_error && p_text == "Task waiting was never re-claimed: third") {
			static_cast<Data *>(p_data)->gate.release();
		}
	};
	add_print_handler(&opener);
	pool->stop_threads();
	remove_print_handler(&opener);

	EXPECT_EQ(capture.printed_errors(), (std::vector<std::string>{ "Task waiting was never re-claimed: second", "Task waiting was never re-claimed: third" }));
	EXPECT_EQ(data.parked_runs.load(), 0);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, DetachingFinishesQueuedAndParkedWorkFirst) {
	struct Case {
		int threads;
		bool low_priority;
	};
	// One thread with a queue behind a blocked task; two threads whose one
	// low-priority slot leaves the rest parked.
	for (const Case &c : { Case{ 1, false }, Case{ 2, true } }) {
		WorkerThreadPool *pool = make_pool(c.threads);
		Gate gate;
		std::atomic<bool> started{ false };
		struct Blocker {
			Gate *gate;
			std::atomic<bool> *started;
		} blocker{ &gate, &started };
		pool->add_native_task([](void *p_blocker) {
			Blocker *b = static_cast<Blocker *>(p_blocker);
			b->started->store(true);
			b->gate->wait();
		},
				&blocker, !c.low_priority);
		ASSERT_TRUE(eventually([&]() { return started.load(); }));
		std::atomic<int> counter{ 0 };
		for (int i = 0; i < 5; i++) {
			pool->add_native_task(&increment, &counter, !c.low_priority);
		}
		std::thread opener([&]() {
			pause_briefly();
			gate.release();
		});
		pool->detach_threads_from_languages();
		EXPECT_EQ(counter.load(), 5) << c.threads;
		opener.join();
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(WorkerThreadPoolTest, NamedPoolsAreSharedAndGoWithTheMainPool) {
	WorkerThreadPool *main_pool = memnew(WorkerThreadPool(true));
	main_pool->init(1);
	WorkerThreadPool *a = WorkerThreadPool::get_pool_by_name(StringName("loader"));
	EXPECT_EQ(WorkerThreadPool::get_pool_by_name(StringName("loader")), a);
	WorkerThreadPool *b = WorkerThreadPool::get_pool_by_name(StringName("previews"));
	EXPECT_NE(a, b);
	EXPECT_NE(a, main_pool);
	EXPECT_EQ(WorkerThreadPool::get_singleton(), main_pool);

	std::atomic<int> counter{ 0 };
	EXPECT_EQ(a->wait_for_task_completion(a->add_native_task(&increment, &counter)), OK);
	EXPECT_EQ(b->wait_for_task_completion(b->add_native_task(&increment, &counter)), OK);
	EXPECT_EQ(counter.load(), 2);

	const ObjectID a_id = a->get_instance_id();
	memdelete(main_pool);
	EXPECT_EQ(ObjectDB::get_instance(a_id), nullptr);
	EXPECT_TRUE(capture.reports().empty());
}
