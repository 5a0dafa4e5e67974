#include "core/core_bind/core_bind_engine_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/object/class_db.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An engine profiler subclass: its overrides are what the debugger calls.
class LoggingProfiler : public EngineProfiler {
	NRCLASS(LoggingProfiler, EngineProfiler);

public:
	std::vector<std::string> *log = nullptr;

	void toggle(bool p_enable, const Array &p_opts) override {
		log->push_back(std::string(p_enable ? "on " : "off ") + std::to_string(p_opts.size()));
	}
	void add(const Array &p_data) override { log->push_back("add " + std::to_string(p_data.size())); }
};

class CaptureTarget : public Object {
	NRCLASS(CaptureTarget, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("take", "message", "data"), &CaptureTarget::take);
		ClassDB::bind_method(make_method_definition("ignore", "message", "data"), &CaptureTarget::ignore);
	}

public:
	int taken = 0;
	bool take(const String &p_message, const Array &) {
		taken++;
		return p_message == "known";
	}
	void ignore(const String &, const Array &) {}
};

class SilentDebugger : public ::EngineDebugger {
public:
	void send_message(const String &, const Array &) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool, bool) override {}
	static void activate() { _activate(memnew(SilentDebugger)); }
};

void native_toggle(void *, bool, const Array &) {}

class CoreBindEngineDebuggerTest : public testing::Test {
protected:
	CoreBind::EngineDebugger *wrapper = nullptr;
	std::vector<std::string> log;

	void SetUp() override {
		ClassDB::register_class<LoggingProfiler>();
		ClassDB::register_class<CaptureTarget>();
		ClassDB::register_class<CoreBind::EngineDebugger>();
		wrapper = memnew(CoreBind::EngineDebugger);
	}
	void TearDown() override {
		if (wrapper) {
			memdelete(wrapper);
		}
		::EngineDebugger::finalize();
	}

	Ref<LoggingProfiler> make_profiler() {
		Ref<LoggingProfiler> profiler;
		profiler.instantiate();
		profiler->log = &log;
		return profiler;
	}
};

TEST_F(CoreBindEngineDebuggerTest, ProfilerRegistrationChecks) {
	::EngineDebugger::register_profiler("native", ::EngineDebugger::Profiler(nullptr, &native_toggle, nullptr, nullptr));
	Ref<LoggingProfiler> profiler = make_profiler();
	struct Case {
		const char *name;
		Ref<EngineProfiler> profiler;
		const char *error;
		const char *message;
	};
	{
		ErrorCapture capture;
		wrapper->register_profiler("p", Ref<EngineProfiler>());
		wrapper->register_profiler("native", profiler);
		ASSERT_EQ(capture.reports().size(), 2u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_profiler.is_null()\" is true.");
		EXPECT_EQ(capture.reports()[1].error, "Condition \"profilers.has(p_name) || has_profiler(p_name)\" is true.");
		EXPECT_EQ(capture.reports()[1].message, "Profiler name already in use: 'native'.");
	}
	wrapper->register_profiler("mine", profiler);
	EXPECT_TRUE(wrapper->has_profiler("mine"));
	{
		ErrorCapture capture;
		wrapper->register_profiler("other", profiler);
		wrapper->unregister_profiler("native");
		ASSERT_EQ(capture.reports().size(), 2u);
		EXPECT_EQ(capture.reports()[0].message, "Profiler already registered.");
		EXPECT_EQ(capture.reports()[1].message, "Profiler not registered: 'native'.");
	}
	EXPECT_TRUE(wrapper->has_profiler("native"));

	// Feeding data reaches the engine subclass's override; enabling needs a
	// running debugger and is silent without one.
	wrapper->profiler_add_frame_data("mine", Array());
	wrapper->profiler_enable("mine", true);
	EXPECT_FALSE(wrapper->is_profiling("mine"));

	SilentDebugger::activate();
	wrapper->profiler_enable("mine", true);
	EXPECT_TRUE(wrapper->is_profiling("mine"));
	wrapper->unregister_profiler("mine");
	EXPECT_FALSE(wrapper->has_profiler("mine"));
	EXPECT_EQ(log, (std::vector<std::string>{ "add 0", "on 0", "off 0" }));
	EXPECT_FALSE(profiler->is_bound());
	::EngineDebugger::unregister_profiler("native");
}

TEST_F(CoreBindEngineDebuggerTest, ABoundProfilerReleasedForTheLastTimeUnbindsItself) {
	{
		Ref<LoggingProfiler> profiler = make_profiler();
		ASSERT_EQ(profiler->bind("temporary"), OK);
		ErrorCapture capture;
		EXPECT_EQ(profiler->bind("again"), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.reports().size(), 1u);
	}
	EXPECT_FALSE(::EngineDebugger::has_profiler("temporary"));
	Ref<LoggingProfiler> unbound = make_profiler();
	ErrorCapture capture;
	EXPECT_EQ(unbound->unbind(), ERR_UNCONFIGURED);
	EXPECT_EQ(capture.reports().size(), 1u);
}

TEST_F(CoreBindEngineDebuggerTest, CapturesCallTheCallableAndCheckItsAnswer) {
	CaptureTarget *target = memnew(CaptureTarget);
	wrapper->register_message_capture("good", Callable(target, "take"));
	wrapper->register_message_capture("bad", Callable(target, "ignore"));
	{
		ErrorCapture capture;
		wrapper->register_message_capture("good", Callable(target, "take"));
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Capture already registered: 'good'.");
	}
	SilentDebugger::activate();
	bool captured = false;
	EXPECT_EQ(::EngineDebugger::get_singleton()->capture_parse("good", "known", Array(), captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(target->taken, 1);
	{
		ErrorCapture capture;
		captured = false;
		EXPECT_EQ(::EngineDebugger::get_singleton()->capture_parse("bad", "x", Array(), captured), FAILED);
		EXPECT_FALSE(captured);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"retval.get_type() != Variant::BOOL\" is true. Returning: FAILED");
	}
	// A freed target fails silently.
	memdelete(target);
	{
		ErrorCapture capture;
		EXPECT_EQ(::EngineDebugger::get_singleton()->capture_parse("good", "known", Array(), captured), FAILED);
		EXPECT_TRUE(capture.reports().empty());
	}
	wrapper->unregister_message_capture("good");
	EXPECT_FALSE(wrapper->has_capture("good"));
	// The destructor unregisters what is left.
	memdelete(wrapper);
	wrapper = nullptr;
	EXPECT_FALSE(::EngineDebugger::has_capture("bad"));
}

TEST_F(CoreBindEngineDebuggerTest, ScriptDebuggerMethodsReportWithoutADebugger) {
	ErrorCapture capture;
	EXPECT_EQ(wrapper->get_lines_left(), 0);
	EXPECT_FALSE(wrapper->is_breakpoint(3, "res://a.nr"));
	wrapper->insert_breakpoint(3, "res://a.nr");
	wrapper->line_poll();
	wrapper->send_message("m", Array());
	const std::vector<std::string> expected = {
		"Can't get lines left. No active debugger",
		"Can't check breakpoint. No active debugger",
		"Can't insert breakpoint. No active debugger",
		"Can't poll. No active debugger",
		"Can't send message. No active debugger",
	};
	ASSERT_EQ(capture.reports().size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(capture.reports()[i].message, expected[i]);
	}
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: 0");

	SilentDebugger::activate();
	wrapper->insert_breakpoint(10, "src");
	wrapper->insert_breakpoint(10, "src");
	EXPECT_TRUE(wrapper->is_breakpoint(10, "src"));
	wrapper->remove_breakpoint(10, "src");
	EXPECT_FALSE(wrapper->is_breakpoint(10, "src"));
	wrapper->remove_breakpoint(11, "src");
}

} // namespace
