#include "core/object/message_queue.h"

#include "core/object/object.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<std::string> Log;

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::atomic<int> destroyed_callables{ 0 };

// A custom callable that logs its calls as "name(arg,arg)". Without a
// target it needs no object and stays valid; with one it lives as long as
// the object does. It may run an action and fail with a chosen error.
class LogCallable : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const LogCallable *>(p_a)->name == static_cast<const LogCallable *>(p_b)->name;
	}
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const LogCallable *>(p_a)->name < static_cast<const LogCallable *>(p_b)->name;
	}

public:
	Log *log;
	std::string name;
	ObjectID target;
	std::function<void()> action;
	Callable::CallError::Error error = Callable::CallError::CALL_OK;

	uint32_t hash() const override { return uint32_t(std::hash<std::string>()(name)); }
	String get_as_text() const override { return String(name.c_str()); }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	ObjectID get_object() const override { return target; }
	StringName get_method() const override { return StringName(name.c_str()); }
	bool is_valid() const override { return target.is_null() || CallableCustom::is_valid(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::string entry = name + "(";
		for (int i = 0; i < p_argcount; i++) {
			entry += (i ? "," : "") + text(p_arguments[i]->operator String());
		}
		log->push_back(entry + ")");
		if (action) {
			action();
		}
		r_call_error.error = error;
		r_return_value = Variant();
	}

	LogCallable(Log *p_log, const std::string &p_name, ObjectID p_target = ObjectID()) :
			log(p_log), name(p_name), target(p_target) {}
	~LogCallable() override { destroyed_callables++; }
};

Callable log_callable(Log *p_log, const std::string &p_name, ObjectID p_target = ObjectID()) {
	return Callable(memnew(LogCallable(p_log, p_name, p_target)));
}

// Logs the property sets and notifications that reach it.
class QueueTarget : public Object {
	NRCLASS(QueueTarget, Object);

protected:
	void _notification(int p_what) {
		if (log) {
			log->push_back("notify:" + std::to_string(p_what));
		}
	}
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (log) {
			log->push_back("set:" + text(p_name) + "=" + text(p_value.operator String()));
		}
		return true;
	}

public:
	Log *log = nullptr;
};

// Owns a target object for one test and frees it unless a test did.
struct TargetHolder {
	QueueTarget *object;
	ObjectID id;

	void free() {
		if (object) {
			object->log = nullptr; // Its deletion notifications are not under test.
			memdelete(object);
			object = nullptr;
		}
	}
	explicit TargetHolder(Log *p_log) {
		object = memnew(QueueTarget);
		object->log = p_log;
		id = object->get_instance_id();
	}
	~TargetHolder() { free(); }
};

Error push_args(CallQueue &p_queue, const Callable &p_callable, int p_count) {
	std::vector<Variant> values(p_count);
	std::vector<const Variant *> ptrs(p_count);
	for (int i = 0; i < p_count; i++) {
		values[i] = i;
		ptrs[i] = &values[i];
	}
	return p_queue.push_callablep(p_callable, ptrs.data(), p_count);
}

std::vector<std::string> printed_lines(const ErrorCapture &p_capture) {
	std::vector<std::string> lines;
	for (const ErrorCapture::Printed &p : p_capture.printed()) {
		lines.push_back(p.text);
	}
	return lines;
}

const char *const MAIN_OVERFLOW_TEXT = "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.";

} // namespace

TEST(CallQueue, FlushRunsCallsSetsAndNotificationsInOrder) {
	Log log;
	TargetHolder target(&log);
	CallQueue queue;

	const Variant a = 1, b = "two";
	const Variant *args[] = { &a, &b };
	EXPECT_FALSE(queue.has_pending_messages());
	EXPECT_EQ(queue.push_callablep(log_callable(&log, "first"), args, 2), OK);
	EXPECT_TRUE(queue.has_pending_messages());
	EXPECT_EQ(queue.push_property_set(target.object, "speed", 3.5), OK);
	EXPECT_EQ(queue.push_notification(target.id, 42), OK);
	EXPECT_EQ(queue.push_callablep(log_callable(&log, "last"), nullptr, 0), OK);
	// Notification numbers beyond 16 bits survive the queue.
	EXPECT_EQ(queue.push_notification(target.object, 70000), OK);
	EXPECT_TRUE(log.empty());

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "first(1,two)", "set:speed=3.5", "notify:42", "last()", "notify:70000" }));
	EXPECT_FALSE(queue.has_pending_messages());

	// Everything ran once: a second flush has nothing left.
	log.clear();
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_TRUE(log.empty());
}

TEST(CallQueue, MessageSizeLimitAndNegativeNotification) {
	Log log;
	CallQueue queue;
	ErrorCapture capture;

	EXPECT_EQ(push_args(queue, log_callable(&log, "big"), 169), OK);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(queue.get_reserved_bytes(), 4096);

	EXPECT_EQ(push_args(queue, log_callable(&log, "huge"), 170), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports()[0].message, "Message is too large to fit on a page (4096 bytes), consider passing less arguments.");
	EXPECT_EQ(capture.reports()[0].function, "push_callablep");

	capture.clear();
	EXPECT_EQ(queue.push_notification(ObjectID(uint64_t(1)), -1), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports()[0].function, "push_notification");

	// A negative argument count would leave a message of no size behind.
	capture.clear();
	EXPECT_EQ(queue.push_callablep(log_callable(&log, "negative"), nullptr, -1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"p_argcount < 0\" is true. Returning: ERR_INVALID_PARAMETER" });

	// Only the 169-argument call was queued, with every argument.
	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.size(), 1u);
	EXPECT_EQ(log[0].substr(0, 10), "big(0,1,2,");
	EXPECT_EQ(log[0].substr(log[0].size() - 9), ",167,168)");
}

TEST(CallQueue, SinglePageLimitRefusesUntilFlushed) {
	Log log;
	TargetHolder target(&log);
	target.object->log = nullptr;
	CallQueue queue(nullptr, 1, "Too much.");

	// 170 notifications of 24 bytes fill 4080 of the 4096 bytes.
	for (int i = 0; i < 170; i++) {
		ASSERT_EQ(queue.push_notification(target.id, i), OK) << i;
	}
	{
		ErrorCapture capture;
		testing::internal::CaptureStderr();
		EXPECT_EQ(queue.push_notification(target.id, 999), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed notification: 999 target ID: " + std::to_string(uint64_t(target.id)) + ". Message queue out of memory. Too much.\n");
		const std::vector<std::string> lines = printed_lines(capture);
		ASSERT_EQ(lines.size(), 2u + 170u);
		EXPECT_EQ(lines[0], "TOTAL PAGES: 1 (4096 bytes).");
		EXPECT_EQ(lines[1], "NULL count: 0.");
		EXPECT_EQ(lines[2], "NOTIFY 0: 1.");
		EXPECT_EQ(lines[171], "NOTIFY 169: 1.");
	}
	EXPECT_EQ(queue.get_reserved_bytes(), 4096);

	target.object->log = &log;
	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.size(), 170u);
	EXPECT_EQ(log.back(), "notify:169");

	log.clear();
	EXPECT_EQ(queue.push_notification(target.id, 999), OK);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, Log{ "notify:999" });
}

TEST(CallQueue, FullQueueReportsEachKindAndCountsWhatItHolds) {
	Log log;
	TargetHolder live(&log);
	TargetHolder gone(&log);
	const std::string live_id = std::to_string(uint64_t(live.id));
	const std::string gone_id = std::to_string(uint64_t(gone.id));
	CallQueue queue(nullptr, 1, "Too much.");

	// 4 sets, 2 notifications and a 159-argument call: 4080 bytes, so not
	// even a notification fits any more.
	ASSERT_EQ(queue.push_property_set(gone.id, "speed", 1), OK);
	ASSERT_EQ(queue.push_property_set(live.id, "speed", 2), OK);
	ASSERT_EQ(push_args(queue, log_callable(&log, "filler"), 159), OK);
	ASSERT_EQ(queue.push_property_set(live.id, "name", "x"), OK);
	ASSERT_EQ(queue.push_property_set(live.id, "speed", 3), OK);
	ASSERT_EQ(queue.push_notification(live.id, 5), OK);
	ASSERT_EQ(queue.push_notification(live.id, 5), OK);
	gone.free();

	const std::vector<std::string> statistics = {
		"Object was deleted while awaiting a callback.",
		"TOTAL PAGES: 1 (4096 bytes).",
		"NULL count: 1.",
		"SET speed: 2.",
		"SET name: 1.",
		"CALL filler: 1.",
		"NOTIFY 5: 2.",
	};
	struct Case {
		std::function<Error()> push;
		std::string failure_line;
	};
	const Case cases[] = {
		{ [&] { return queue.push_callablep(log_callable(&log, "refused"), nullptr, 0); }, "Failed method: refused. Message queue out of memory. Too much.\n" },
		{ [&] { return queue.push_notification(live.id, 7); }, "Failed notification: 7 target ID: " + live_id + ". Message queue out of memory. Too much.\n" },
		{ [&] { return queue.push_property_set(live.object, "speed", 4); }, "Failed set: QueueTarget: speed target ID: " + live_id + ". Message queue out of memory. Too much.\n" },
		{ [&] { return queue.push_property_set(gone.id, "speed", 4); }, "Failed set: : speed target ID: " + gone_id + ". Message queue out of memory. Too much.\n" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		testing::internal::CaptureStderr();
		EXPECT_EQ(c.push(), ERR_OUT_OF_MEMORY);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.failure_line);
		EXPECT_EQ(printed_lines(capture), statistics);
		EXPECT_TRUE(capture.reports().empty());
	}

	// The statistics walk left every message intact; the one for the freed
	// object is dropped quietly.
	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.size(), 6u);
	EXPECT_EQ(log[0], "set:speed=2");
	EXPECT_EQ(log[1].substr(0, 9), "filler(0,");
	EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()), (Log{ "set:name=x", "set:speed=3", "notify:5", "notify:5" }));
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_TRUE(capture.printed().empty());
}

TEST(MessageQueue, DefaultCapIs8192PagesWithTheSettingHint) {
	Log log;
	MessageQueue queue;
	// 100 arguments: 2424 bytes, one message per page.
	for (int i = 0; i < 8192; i++) {
		ASSERT_EQ(push_args(queue, log_callable(&log, "page"), 100), OK) << i;
	}
	EXPECT_EQ(queue.get_reserved_bytes(), 8192 * 4096);

	ErrorCapture capture;
	testing::internal::CaptureStderr();
	EXPECT_EQ(push_args(queue, log_callable(&log, "over"), 100), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("Failed method: over. Message queue out of memory. ") + MAIN_OVERFLOW_TEXT + "\n");
	EXPECT_EQ(printed_lines(capture), (std::vector<std::string>{ "TOTAL PAGES: 8192 (33554432 bytes).", "NULL count: 0.", "CALL page: 8192." }));

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log.size(), 8192u);
	EXPECT_EQ(queue.get_reserved_bytes(), 8192 * 4096);
}

TEST(CallQueue, FreedTargetsAreDroppedSilently) {
	Log log;
	TargetHolder target(&log);
	CallQueue queue;

	const Variant value = 9;
	const Variant *args[] = { &value };
	ASSERT_EQ(queue.push_callablep(log_callable(&log, "bound_to_target", target.id), args, 1, true), OK);
	ASSERT_EQ(queue.push_method_call(target.id, "free", nullptr, 0, true), OK);
	ASSERT_EQ(queue.push_property_set(target.id, "speed", 1), OK);
	ASSERT_EQ(queue.push_notification(target.id, 3), OK);
	ASSERT_EQ(queue.push_callablep(log_callable(&log, "targetless"), args, 1, true), OK);
	target.free();

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, Log{ "targetless(9)" });
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_TRUE(capture.printed().empty());
}

TEST(CallQueue, StandardCallableFreesItsObjectWhenFlushed) {
	Log log;
	TargetHolder target(&log);
	CallQueue queue;

	ASSERT_EQ(queue.push_method_call(target.object, "free", nullptr, 0), OK);
	EXPECT_NE(ObjectDB::get_instance(target.id), nullptr);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(ObjectDB::get_instance(target.id), nullptr);
	target.object = nullptr;
}

TEST(CallQueue, FailedCallsAreReportedOnlyWhenAsked) {
	Log log;
	CallQueue queue;

	Callable failing(memnew(LogCallable(&log, "failing")));
	static_cast<LogCallable *>(failing.get_custom())->error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
	const Variant value = 1;
	const Variant *args[] = { &value };
	ASSERT_EQ(queue.push_callablep(failing, args, 1, false), OK);
	ASSERT_EQ(queue.push_callablep(failing, args, 1, true), OK);

	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "failing(1)", "failing(1)" }));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Error calling deferred method: 'failing': Method expected 0 argument(s), but called with 1.");
	EXPECT_EQ(capture.reports()[0].function, "_call_function");
	EXPECT_NE(capture.reports()[0].file.find("core/object/message_queue"), std::string::npos);
}

TEST(CallQueue, PushAndFlushFromInsideAFlush) {
	Log log;
	CallQueue queue;

	Error inner_flush = OK;
	bool running_seen = false;
	Callable first(memnew(LogCallable(&log, "first")));
	static_cast<LogCallable *>(first.get_custom())->action = [&] {
		running_seen = queue.is_flush_running();
		EXPECT_EQ(queue.push_callablep(log_callable(&log, "pushed_inside"), nullptr, 0), OK);
		inner_flush = queue.flush();
	};
	ASSERT_EQ(queue.push_callablep(first, nullptr, 0), OK);
	ASSERT_EQ(queue.push_callablep(log_callable(&log, "second"), nullptr, 0), OK);
	first = Callable();

	EXPECT_FALSE(queue.is_flush_running());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_TRUE(running_seen);
	EXPECT_EQ(inner_flush, ERR_BUSY);
	EXPECT_EQ(log, (Log{ "first()", "second()", "pushed_inside()" }));
	EXPECT_FALSE(queue.is_flush_running());
	EXPECT_FALSE(queue.has_pending_messages());
}

TEST(CallQueue, PushesCrossingPagesDuringAFlushRunInOrder) {
	Log log;
	CallQueue queue;

	// Each message fills most of a page, so every push during the flush
	// takes a fresh page; the chain stops after five links.
	int links = 0;
	std::function<void()> chain = [&] {
		if (++links < 5) {
			Callable next(memnew(LogCallable(&log, "link" + std::to_string(links))));
			static_cast<LogCallable *>(next.get_custom())->action = chain;
			EXPECT_EQ(push_args(queue, next, 150), OK);
		}
	};
	Callable start(memnew(LogCallable(&log, "link0")));
	static_cast<LogCallable *>(start.get_custom())->action = chain;
	ASSERT_EQ(push_args(queue, start, 150), OK);
	ASSERT_EQ(queue.push_notification(ObjectID(), 1), OK); // Dropped: no target.

	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.size(), 5u);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(log[i].substr(0, 6), "link" + std::to_string(i) + "(");
	}
	EXPECT_EQ(queue.get_reserved_bytes(), 5 * 4096);
}

TEST(CallQueue, PagesAreKeptForReuseAfterFlushAndClear) {
	Log log;
	CallQueue queue;
	EXPECT_FALSE(queue.has_pending_messages());
	EXPECT_EQ(queue.get_reserved_bytes(), 0);
	EXPECT_EQ(queue.flush(), OK);

	destroyed_callables = 0;
	for (int i = 0; i < 3; i++) {
		ASSERT_EQ(push_args(queue, log_callable(&log, "x"), 150), OK);
	}
	EXPECT_EQ(queue.get_reserved_bytes(), 3 * 4096);
	EXPECT_EQ(destroyed_callables, 0);

	// clear destroys the messages unrun.
	queue.clear();
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(destroyed_callables, 3);
	EXPECT_FALSE(queue.has_pending_messages());
	EXPECT_EQ(queue.get_reserved_bytes(), 3 * 4096);

	ASSERT_EQ(push_args(queue, log_callable(&log, "y"), 150), OK);
	ASSERT_EQ(push_args(queue, log_callable(&log, "y"), 150), OK);
	EXPECT_EQ(queue.get_reserved_bytes(), 3 * 4096);
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log.size(), 2u);
	EXPECT_EQ(destroyed_callables, 5);
	EXPECT_EQ(queue.get_reserved_bytes(), 3 * 4096);

	// A queue destroyed with messages left destroys them too.
	{
		CallQueue doomed;
		ASSERT_EQ(doomed.push_callablep(log_callable(&log, "z"), nullptr, 0), OK);
	}
	EXPECT_EQ(destroyed_callables, 6);
	EXPECT_EQ(log.size(), 2u);
}

TEST(CallQueue, QueuesSharingAnAllocatorKeepTheirOwnMessages) {
	Log log;
	CallQueue::Allocator allocator;
	allocator.configure(16);
	{
		CallQueue a(&allocator);
		CallQueue b(&allocator);
		ASSERT_EQ(a.push_callablep(log_callable(&log, "a"), nullptr, 0), OK);
		ASSERT_EQ(b.push_callablep(log_callable(&log, "b"), nullptr, 0), OK);
		EXPECT_EQ(b.flush(), OK);
		EXPECT_EQ(log, Log{ "b()" });
		EXPECT_TRUE(a.has_pending_messages());
		EXPECT_EQ(a.flush(), OK);
		EXPECT_EQ(log, (Log{ "b()", "a()" }));
	}
	// Both queues gave their pages back: the allocator is empty again.
	ErrorCapture capture;
	allocator.reset();
	EXPECT_TRUE(capture.reports().empty());
}

TEST(MessageQueue, OneMainQueueAtATime) {
	EXPECT_EQ(MessageQueue::get_main_singleton(), nullptr);
	{
		MessageQueue first;
		EXPECT_EQ(MessageQueue::get_singleton(), &first);
		{
			ErrorCapture capture;
			MessageQueue second;
			ASSERT_EQ(capture.reports().size(), 1u);
			EXPECT_EQ(capture.reports()[0].error, "Condition \"main_singleton != nullptr\" is true.");
			EXPECT_EQ(capture.reports()[0].message, "A MessageQueue singleton already exists.");
			EXPECT_EQ(capture.reports()[0].function, "MessageQueue");
		}
		// The refused queue's end leaves the first in place.
		EXPECT_EQ(MessageQueue::get_singleton(), &first);
	}
	EXPECT_EQ(MessageQueue::get_singleton(), nullptr);
}

TEST(MessageQueue, ThreadOwnQueueTakesThatThreadsDeferredCalls) {
	Log main_log;
	Log thread_log;
	MessageQueue main_queue;
	EXPECT_EQ(*MessageQueue::get_thread_queue_slot(), nullptr);

	std::thread worker([&] {
		CallQueue own;
		MessageQueue::set_thread_queue_override(&own);
		EXPECT_EQ(*MessageQueue::get_thread_queue_slot(), &own);
		EXPECT_EQ(MessageQueue::get_singleton(), &own);

		const Variant value = "w";
		const Variant *args[] = { &value };
		log_callable(&thread_log, "on_worker").call_deferred(args, 1);
		EXPECT_TRUE(own.has_pending_messages());
		EXPECT_EQ(own.flush(), OK);
		MessageQueue::set_thread_queue_override(nullptr);
		EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
	});
	worker.join();

	// Another thread's override does not reach this one.
	EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
	EXPECT_FALSE(main_queue.has_pending_messages());
	EXPECT_EQ(thread_log, Log{ "on_worker(w)" });

	log_callable(&main_log, "on_main").call_deferred(nullptr, 0);
	EXPECT_TRUE(main_queue.has_pending_messages());
	EXPECT_EQ(main_queue.flush(), OK);
	EXPECT_EQ(main_log, Log{ "on_main()" });
}

TEST(MessageQueue, ThreadsPushIntoTheMainQueueConcurrently) {
	constexpr int THREADS = 4;
	constexpr int PUSHES = 500;
	Log log;
	MessageQueue queue;

	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t] {
			Callable callable = log_callable(&log, "t" + std::to_string(t));
			for (int i = 0; i < PUSHES; i++) {
				const Variant value = i;
				const Variant *args[] = { &value };
				callable.call_deferred(args, 1);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}

	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(log.size(), size_t(THREADS * PUSHES));
	// Each thread's calls come out in the order it pushed them.
	int next[THREADS] = {};
	for (const std::string &entry : log) {
		const int t = entry[1] - '0';
		EXPECT_EQ(entry, "t" + std::to_string(t) + "(" + std::to_string(next[t]) + ")");
		next[t]++;
	}
}

TEST(MessageQueue, AnotherThreadPushesWhileAMessageRuns) {
	Log log;
	MessageQueue queue;

	Callable first(memnew(LogCallable(&log, "first")));
	static_cast<LogCallable *>(first.get_custom())->action = [&] {
		// The flush holds no lock while a message runs.
		std::thread pusher([&] { log_callable(&log, "from_thread").call_deferred(nullptr, 0); });
		pusher.join();
	};
	first.call_deferred(nullptr, 0);
	log_callable(&log, "second").call_deferred(nullptr, 0);
	first = Callable();

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "first()", "second()", "from_thread()" }));
}

TEST(CallableDeferred, QueuesOnTheMainQueueWithErrorsShown) {
	Log log;
	{
		MessageQueue queue;
		const Variant a = 1, b = 2;
		const Variant *args[] = { &a, &b };
		Callable callable = log_callable(&log, "deferred");
		callable.call_deferred(args, 2);
		EXPECT_TRUE(log.empty());

		static_cast<LogCallable *>(callable.get_custom())->error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		ErrorCapture capture;
		EXPECT_EQ(queue.flush(), OK);
		EXPECT_EQ(log, Log{ "deferred(1,2)" });
		EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Error calling deferred method: 'deferred': Method not found." });
	}

	// With no queue anywhere the call is refused with a report.
	ErrorCapture capture;
	log_callable(&log, "nowhere").call_deferred(nullptr, 0);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"queue\" is null.");
	EXPECT_EQ(capture.reports()[0].message, "No deferred-call queue exists to take the call.");
	EXPECT_EQ(log.size(), 1u);
}
