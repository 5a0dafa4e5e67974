#include "core/debugger/engine_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/object/message_queue.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace script_test;

namespace {

typedef std::vector<std::string> Log;

Array array_of(int p_count) {
	Array array;
	for (int i = 0; i < p_count; i++) {
		array.push_back(i);
	}
	return array;
}

// Stands in for the debugger kinds that initialize makes: it records what
// the hub asks of it.
class RecordingDebugger : public EngineDebugger {
public:
	Log *log = nullptr;
	int idle_polls = 0;
	int busy_polls = 0;
	ScriptLanguage *language_in_break = nullptr;
	int error_stack_size = -1;

	void poll_events(bool p_is_idle) override { (p_is_idle ? idle_polls : busy_polls)++; }
	void send_message(const String &p_msg, const Array &p_data) override { log->push_back("message " + text(p_msg) + " " + std::to_string(p_data.size())); }
	void send_error(const String &p_func, const String &, int p_line, const String &p_err, const String &, bool, ErrorHandlerType) override {
		error_stack_size = EngineDebugger::get_script_debugger()->get_error_stack_info().size();
		log->push_back("error " + text(p_func) + ":" + std::to_string(p_line) + " " + text(p_err));
	}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		language_in_break = EngineDebugger::get_script_debugger()->get_break_language();
		log->push_back(std::string("debug ") + (p_can_continue ? "continue" : "stop") + (p_is_error_breakpoint ? " error" : ""));
	}
	~RecordingDebugger() override {
		if (log) {
			log->push_back("destroyed");
		}
	}

	static RecordingDebugger *activate(Log *p_log) {
		RecordingDebugger *debugger = memnew(RecordingDebugger);
		debugger->log = p_log;
		_activate(debugger);
		return debugger;
	}
};

// A profiler that logs its calls under its name.
struct ProfilerLog {
	std::string name;
	Log *log = nullptr;

	static void toggle(void *p_user, bool p_enable, const Array &p_opts) {
		ProfilerLog *self = static_cast<ProfilerLog *>(p_user);
		self->log->push_back(self->name + " toggle " + (p_enable ? "on " : "off ") + std::to_string(p_opts.size()));
	}
	static void add(void *p_user, const Array &p_data) {
		ProfilerLog *self = static_cast<ProfilerLog *>(p_user);
		self->log->push_back(self->name + " add " + std::to_string(p_data.size()));
	}
	static void tick(void *p_user, double p_frame, double p_process, double p_physics, double p_physics_frame) {
		ProfilerLog *self = static_cast<ProfilerLog *>(p_user);
		char buf[128];
		snprintf(buf, sizeof(buf), " tick %g %g %g %g", p_frame, p_process, p_physics, p_physics_frame);
		self->log->push_back(self->name + buf);
	}
};

Error capture_core(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured) {
	static_cast<Log *>(p_user)->push_back("capture " + text(p_msg) + " " + std::to_string(p_args.size()));
	r_captured = p_msg == "known";
	return r_captured ? OK : ERR_SKIP;
}

RemoteDebuggerPeer *no_peer(const String &) {
	return nullptr;
}

int focus_steals = 0;
void steal_focus() {
	focus_steals++;
}

class EngineDebuggerTest : public testing::Test {
protected:
	Log log;

	void TearDown() override {
		if (EngineDebugger::get_script_debugger()) {
			EngineDebugger::get_script_debugger()->set_break_language(nullptr);
		}
		EngineDebugger::finalize();
	}
};

} // namespace

TEST_F(EngineDebuggerTest, InitializeWithoutADebuggerKindMakesNone) {
	ErrorCapture capture;
	EngineDebugger::initialize("", false, false, Vector<String>(), nullptr);
	EngineDebugger::initialize("somewhere", true, true, { "res://a.nr:1" }, nullptr);
	EXPECT_TRUE(capture.reports().empty());

	EngineDebugger::initialize("foo://host:6007", false, false, Vector<String>(), nullptr);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "initialize");
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"create_fn\" is null.");
	EXPECT_EQ(capture.reports()[0].message, "Invalid protocol: foo://.");

	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
}

TEST_F(EngineDebuggerTest, InitializeAppliesSwitchesAndBreakpointsToTheActiveDebugger) {
	ErrorCapture capture;
	RecordingDebugger *debugger = RecordingDebugger::activate(&log);
	ASSERT_TRUE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), debugger);
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	ASSERT_NE(sd, nullptr);
	EXPECT_FALSE(sd->is_skipping_breakpoints());

	EngineDebugger::initialize("somewhere", true, true, { "res://a.nr:12", "no_colon", "C:/x.nr:7" }, &steal_focus);
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_TRUE(sd->is_ignoring_error_breaks());
	// Split at the last colon.
	EXPECT_TRUE(sd->is_breakpoint(12, "res://a.nr"));
	EXPECT_TRUE(sd->is_breakpoint(7, "C:/x.nr"));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"sp == -1\" is true. Continuing.");
	EXPECT_EQ(capture.reports()[0].message, "Invalid breakpoint: 'no_colon', expected file:line format.");

	focus_steals = 0;
	ASSERT_NE(EngineDebugger::get_focus_steal_callback(), nullptr);
	EngineDebugger::get_focus_steal_callback()();
	EXPECT_EQ(focus_steals, 1);

	// Nothing is sent while setting up a debugger that already runs.
	EXPECT_TRUE(log.empty());
}

TEST_F(EngineDebuggerTest, RegistriesRefuseDuplicatesAndUnknownNames) {
	ErrorCapture capture;
	Log other;
	ProfilerLog first{ "first", &log };
	ProfilerLog second{ "second", &other };
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&first, &ProfilerLog::toggle, &ProfilerLog::add, nullptr));
	EngineDebugger::register_profiler("p", EngineDebugger::Profiler(&second, &ProfilerLog::toggle, &ProfilerLog::add, nullptr));
	EngineDebugger::register_message_capture("core", EngineDebugger::Capture(&log, &capture_core));
	EngineDebugger::register_message_capture("core", EngineDebugger::Capture(&other, &capture_core));
	EngineDebugger::register_uri_handler("tcp://", &no_peer);
	EngineDebugger::register_uri_handler("tcp://", &no_peer);
	EngineDebugger::unregister_profiler("nope");
	EngineDebugger::unregister_message_capture("nope");
	EngineDebugger::profiler_add_frame_data("nope", Array());

	struct Expected {
		const char *function;
		const char *error;
		const char *message;
	};
	const Expected expected[] = {
		{ "register_profiler", "Condition \"profilers.has(p_name)\" is true.", "Profiler already registered: 'p'." },
		{ "register_message_capture", "Condition \"captures.has(p_name)\" is true.", "Capture already registered: 'core'." },
		{ "register_uri_handler", "Condition \"protocols.has(p_protocol)\" is true.", "Protocol handler already registered: 'tcp://'." },
		{ "unregister_profiler", "Condition \"!profilers.has(p_name)\" is true.", "Profiler not registered: 'nope'." },
		{ "unregister_message_capture", "Condition \"!captures.has(p_name)\" is true.", "Capture not registered: 'nope'." },
		{ "profiler_add_frame_data", "Condition \"!profilers.has(p_name)\" is true.", "Can't add frame data, no profiler: 'nope'." },
	};
	ASSERT_EQ(capture.reports().size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(capture.reports()[i].function, expected[i].function) << i;
		EXPECT_EQ(capture.reports()[i].error, expected[i].error) << i;
		EXPECT_EQ(capture.reports()[i].message, expected[i].message) << i;
	}

	// The first registrations stayed.
	EngineDebugger::profiler_add_frame_data("p", array_of(2));
	EXPECT_EQ(log, (Log{ "first add 2" }));
	EXPECT_TRUE(other.empty());
	EXPECT_FALSE(EngineDebugger::is_profiling("p"));
	EXPECT_TRUE(EngineDebugger::has_profiler("p"));
	EXPECT_TRUE(EngineDebugger::has_capture("core"));
	EXPECT_FALSE(EngineDebugger::has_profiler("nope"));
	EXPECT_FALSE(EngineDebugger::is_profiling("nope"));
	EXPECT_FALSE(EngineDebugger::has_capture("nope"));

	// A scheme whose factory fails leaves no debugger and says nothing more.
	capture.clear();
	EngineDebugger::initialize("tcp://127.0.0.1:6007", false, false, Vector<String>(), nullptr);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_FALSE(EngineDebugger::is_active());
}

TEST_F(EngineDebuggerTest, ProfilersAndCapturesThroughTheActiveDebugger) {
	ErrorCapture capture;
	RecordingDebugger *debugger = RecordingDebugger::activate(&log);
	ProfilerLog with_toggle{ "a", &log };
	ProfilerLog without_toggle{ "b", &log };
	EngineDebugger::register_profiler("a", EngineDebugger::Profiler(&with_toggle, &ProfilerLog::toggle, &ProfilerLog::add, &ProfilerLog::tick));
	EngineDebugger::register_profiler("b", EngineDebugger::Profiler(&without_toggle, nullptr, &ProfilerLog::add, &ProfilerLog::tick));

	// Inactive profilers are not ticked, but take frame data.
	debugger->iteration(16000, 8000, 4000, 0.5);
	EngineDebugger::profiler_add_frame_data("a", array_of(1));
	EXPECT_EQ(log, (Log{ "a add 1" }));
	EXPECT_EQ(debugger->idle_polls, 1);
	log.clear();

	debugger->profiler_enable("a", true, array_of(3));
	debugger->profiler_enable("b", true);
	EXPECT_TRUE(EngineDebugger::is_profiling("a"));
	EXPECT_TRUE(EngineDebugger::is_profiling("b"));
	debugger->iteration(16000, 8000, 4000, 0.5);
	EXPECT_EQ(log, (Log{ "a toggle on 3", "a tick 0.016 0.008 0.004 0.5", "b tick 0.016 0.008 0.004 0.5" }));
	log.clear();

	debugger->profiler_enable("nope", true);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!profilers.has(p_name)\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Can't change profiler state, no profiler: 'nope'.");
	capture.clear();

	// An active profiler is switched off before it goes.
	EngineDebugger::unregister_profiler("a");
	EXPECT_EQ(log, (Log{ "a toggle off 0" }));
	EXPECT_FALSE(EngineDebugger::has_profiler("a"));
	log.clear();

	EngineDebugger::register_message_capture("core", EngineDebugger::Capture(&log, &capture_core));
	bool captured = false;
	EXPECT_EQ(debugger->capture_parse("core", "known", array_of(2), captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(debugger->capture_parse("core", "other", Array(), captured), ERR_SKIP);
	EXPECT_FALSE(captured);
	EXPECT_EQ(log, (Log{ "capture known 2", "capture other 0" }));

	captured = true;
	EXPECT_EQ(debugger->capture_parse("nope", "known", Array(), captured), ERR_UNCONFIGURED);
	EXPECT_FALSE(captured);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "capture_parse");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!captures.has(p_name)\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(capture.reports()[0].message, "Capture not registered: 'nope'.");
}

TEST_F(EngineDebuggerTest, FinalizeStopsProfilersAndEmptiesTheRegistries) {
	ErrorCapture capture;
	RecordingDebugger *debugger = RecordingDebugger::activate(&log);
	ProfilerLog on{ "on", &log };
	ProfilerLog off{ "off", &log };
	EngineDebugger::register_profiler("on", EngineDebugger::Profiler(&on, &ProfilerLog::toggle, nullptr, nullptr));
	EngineDebugger::register_profiler("off", EngineDebugger::Profiler(&off, &ProfilerLog::toggle, nullptr, nullptr));
	EngineDebugger::register_message_capture("core", EngineDebugger::Capture(&log, &capture_core));
	EngineDebugger::register_uri_handler("tcp://", &no_peer);
	debugger->profiler_enable("on", true);
	log.clear();

	EngineDebugger::finalize();
	EXPECT_EQ(log, (Log{ "on toggle off 0", "destroyed" }));
	EXPECT_FALSE(EngineDebugger::is_active());
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("on"));
	EXPECT_FALSE(EngineDebugger::has_capture("core"));

	// Without a debugger it still empties the registries, the schemes too.
	EngineDebugger::register_profiler("on", EngineDebugger::Profiler(&on, &ProfilerLog::toggle, nullptr, nullptr));
	EngineDebugger::finalize();
	EXPECT_FALSE(EngineDebugger::has_profiler("on"));
	EngineDebugger::register_uri_handler("tcp://", &no_peer);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(EngineDebuggerTest, FinalizeFlushesPendingTrafficOnce) {
	// The destructor runs inside finalize, so the count is read through a
	// debugger that outlives it in the log only.
	struct Counting : public RecordingDebugger {
		int *busy = nullptr;
		void poll_events(bool p_is_idle) override {
			if (!p_is_idle) {
				(*busy)++;
			}
		}
	};
	int busy = 0;
	Counting *debugger = memnew(Counting);
	debugger->log = &log;
	debugger->busy = &busy;
	struct Activator : public EngineDebugger {
		static void activate(EngineDebugger *p_debugger) { _activate(p_debugger); }
	};
	Activator::activate(debugger);
	EngineDebugger::finalize();
	EXPECT_EQ(busy, 1);
}

TEST_F(EngineDebuggerTest, LinePollServicesEvery2048thLine) {
	RecordingDebugger *debugger = RecordingDebugger::activate(&log);
	debugger->line_poll();
	EXPECT_EQ(debugger->busy_polls, 1);
	for (int i = 1; i < 2048; i++) {
		debugger->line_poll();
	}
	EXPECT_EQ(debugger->busy_polls, 1);
	debugger->line_poll();
	EXPECT_EQ(debugger->busy_polls, 2);
	EXPECT_EQ(debugger->idle_polls, 0);
}

TEST_F(EngineDebuggerTest, BreaksAndErrorsCarryTheThreadsScriptState) {
	RecordingDebugger *debugger = RecordingDebugger::activate(&log);
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	MiniLanguage outer;
	MiniLanguage inner;

	sd->set_break_language(&outer);
	sd->debug(&inner, false, true);
	EXPECT_EQ(debugger->language_in_break, &inner);
	EXPECT_EQ(sd->get_break_language(), &outer);

	Vector<ScriptLanguage::StackInfo> stack;
	stack.resize(2);
	sd->send_error("f", "res://a.nr", 3, "boom", "", false, ERR_HANDLER_SCRIPT, stack);
	EXPECT_EQ(debugger->error_stack_size, 2);
	EXPECT_TRUE(sd->get_error_stack_info().is_empty());
	EXPECT_EQ(log, (Log{ "debug stop error", "error f:3 boom" }));
}

TEST_F(EngineDebuggerTest, NewScriptSetsTheBreakLanguageOnceTheQueueRuns) {
	MessageQueue queue;
	MiniLanguage language;

	// Made while no debugger runs: nothing is queued, so the debugger that
	// starts later sees no break language from it.
	Ref<MiniScript> early;
	early.instantiate();
	early->language = &language;

	RecordingDebugger::activate(&log);
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	queue.flush();
	EXPECT_EQ(sd->get_break_language(), nullptr);

	// A script gone before the queue runs is skipped.
	{
		Ref<MiniScript> gone;
		gone.instantiate();
		gone->language = &language;
	}
	queue.flush();
	EXPECT_EQ(sd->get_break_language(), nullptr);

	Ref<MiniScript> script;
	script.instantiate();
	script->language = &language;
	EXPECT_EQ(sd->get_break_language(), nullptr);
	queue.flush();
	EXPECT_EQ(sd->get_break_language(), &language);
}
