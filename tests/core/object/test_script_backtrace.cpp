#include "core/object/script_backtrace.h"

#include "core/object/class_db.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace script_test;

namespace {

ScriptLanguage::StackInfo frame(const char *p_function, const char *p_file, int p_line) {
	ScriptLanguage::StackInfo info;
	info.func = p_function;
	info.file = p_file;
	info.line = p_line;
	return info;
}

// A language stopped two calls deep: _process called from _ready, the
// latter with no file.
class BacktraceTest : public testing::Test {
protected:
	MiniLanguage *language = nullptr;

	void SetUp() override {
		language = memnew(MiniLanguage);
		language->stack.push_back(frame("_process", "res://player.mini", 12));
		language->stack.push_back(frame("_ready", "", 40));
		language->globals = { { "score", 10 }, { "level", "one" } };
		language->locals = { { { "delta", 0.5 } }, { { "a", 1 }, { "b", 2 } } };
		language->members = { { { "speed", 3 } }, {} };
	}
	void TearDown() override {
		memdelete(language);
	}
};

} // namespace

TEST_F(BacktraceTest, CapturesFramesAndVariables) {
	Ref<ScriptBacktrace> backtrace;
	backtrace.instantiate(language, true);

	EXPECT_EQ(text(backtrace->get_language_name()), "MiniScript");
	EXPECT_FALSE(backtrace->is_empty());
	ASSERT_EQ(backtrace->get_frame_count(), 2);
	EXPECT_EQ(text(backtrace->get_frame_function(0)), "_process");
	EXPECT_EQ(text(backtrace->get_frame_file(0)), "res://player.mini");
	EXPECT_EQ(backtrace->get_frame_line(0), 12);
	EXPECT_EQ(text(backtrace->get_frame_function(1)), "_ready");

	ASSERT_EQ(backtrace->get_global_variable_count(), 2);
	EXPECT_EQ(text(backtrace->get_global_variable_name(1)), "level");
	EXPECT_EQ(text(backtrace->get_global_variable_value(1)), "one");

	ASSERT_EQ(backtrace->get_local_variable_count(1), 2);
	EXPECT_EQ(text(backtrace->get_local_variable_name(1, 1)), "b");
	EXPECT_EQ(int(backtrace->get_local_variable_value(1, 1)), 2);
	ASSERT_EQ(backtrace->get_member_variable_count(0), 1);
	EXPECT_EQ(text(backtrace->get_member_variable_name(0, 0)), "speed");
	EXPECT_EQ(int(backtrace->get_member_variable_value(0, 0)), 3);
	EXPECT_EQ(backtrace->get_member_variable_count(1), 0);
}

TEST_F(BacktraceTest, TextForm) {
	Ref<ScriptBacktrace> backtrace;
	backtrace.instantiate(language, false);

	// A frame without a file shows no file and line.
	const std::string expected = "MiniScript backtrace (most recent call first):\n"
								 "    [0] _process (res://player.mini:12)\n"
								 "    [1] _ready";
	EXPECT_EQ(text(backtrace->format()), expected);
	EXPECT_EQ(text(backtrace->to_string()), expected);

	EXPECT_EQ(text(backtrace->format(2, 1)), "  MiniScript backtrace (most recent call first):\n"
											 "   [0] _process (res://player.mini:12)\n"
											 "   [1] _ready");
	EXPECT_EQ(text(backtrace->format(2, 0)), "  MiniScript backtrace (most recent call first):\n"
											 "  [0] _process (res://player.mini:12)\n"
											 "  [1] _ready");

	// The defaults of the script-facing method are those of the text form.
	Callable::CallError ce;
	EXPECT_EQ(text(backtrace->callp("format", nullptr, 0, ce)), expected);

	// A negative count is refused by the repeat, which reports it.
	ErrorCapture capture;
	EXPECT_EQ(text(backtrace->format(-1, 1)), "MiniScript backtrace (most recent call first):\n"
											  " [0] _process (res://player.mini:12)\n"
											  " [1] _ready");
	EXPECT_EQ(capture.reports().size(), 1u);
}

TEST_F(BacktraceTest, EmptyBacktraceAndIndexErrors) {
	ErrorCapture capture;
	Ref<ScriptBacktrace> empty;
	empty.instantiate();
	EXPECT_TRUE(empty->is_empty());
	EXPECT_EQ(empty->get_frame_count(), 0);
	EXPECT_EQ(text(empty->get_language_name()), "");
	EXPECT_EQ(text(empty->format()), "");
	EXPECT_EQ(text(empty->format(3, 3)), "");
	EXPECT_EQ(empty->get_frame_line(-1), -1);
	EXPECT_EQ(text(empty->get_frame_function(0)), "");
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_index = -1 is out of bounds ((int)stack_frames.size() = 0).");

	// Made without variables: every count is 0 and every variable getter
	// fails with its own texts.
	Ref<ScriptBacktrace> plain;
	plain.instantiate(language, false);
	capture.clear();
	EXPECT_EQ(plain->get_global_variable_count(), 0);
	EXPECT_EQ(plain->get_local_variable_count(0), 0);
	EXPECT_EQ(plain->get_member_variable_count(1), 0);
	EXPECT_TRUE(capture.reports().empty());

	struct Case {
		std::function<Variant()> call;
		Variant::Type fallback_type;
		const char *error;
	};
	const Case cases[] = {
		{ [&]() { return Variant(plain->get_local_variable_count(2)); }, Variant::INT, "Index p_frame_index = 2 is out of bounds ((int)stack_frames.size() = 2)." },
		{ [&]() { return Variant(plain->get_member_variable_count(-1)); }, Variant::INT, "Index p_frame_index = -1 is out of bounds ((int)stack_frames.size() = 2)." },
		{ [&]() { return plain->get_global_variable_value(0); }, Variant::STRING, "Index p_variable_index = 0 is out of bounds ((int)global_variables.size() = 0)." },
		{ [&]() { return Variant(plain->get_global_variable_name(0)); }, Variant::STRING, "Index p_variable_index = 0 is out of bounds ((int)global_variables.size() = 0)." },
		{ [&]() { return Variant(plain->get_local_variable_name(0, 0)); }, Variant::STRING, "Index p_variable_index = 0 is out of bounds ((int)local_variables.size() = 0)." },
		{ [&]() { return plain->get_local_variable_value(0, 0); }, Variant::STRING, "Index p_variable_index = 0 is out of bounds ((int)variables.size() = 0)." },
		{ [&]() { return Variant(plain->get_member_variable_name(1, 0)); }, Variant::STRING, "Index p_variable_index = 0 is out of bounds ((int)variables.size() = 0)." },
		{ [&]() { return plain->get_member_variable_value(5, 0); }, Variant::STRING, "Index p_frame_index = 5 is out of bounds ((int)stack_frames.size() = 2)." },
	};
	for (const Case &c : cases) {
		capture.clear();
		const Variant ret = c.call();
		EXPECT_EQ(ret.get_type(), c.fallback_type) << c.error;
		ASSERT_EQ(capture.reports().size(), 1u) << c.error;
		EXPECT_EQ(capture.reports()[0].error, c.error);
	}
	EXPECT_EQ(int(Variant(plain->get_local_variable_count(2))), 0);
}

TEST_F(BacktraceTest, ShortValueListsAreNotReadPastTheirEnd) {
	// A language that names more globals than it gives values for.
	struct ShortLanguage : public MiniLanguage {
		void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int, int) override {
			p_globals->push_back("first");
			p_globals->push_back("second");
			p_values->push_back(1);
		}
	};
	ShortLanguage *short_language = memnew(ShortLanguage);
	Ref<ScriptBacktrace> backtrace;
	backtrace.instantiate(short_language, true);
	ASSERT_EQ(backtrace->get_global_variable_count(), 2);
	EXPECT_EQ(int(backtrace->get_global_variable_value(0)), 1);
	EXPECT_EQ(backtrace->get_global_variable_value(1).get_type(), Variant::NIL);
	memdelete(short_language);
}

TEST(ScriptBacktraceClass, ScriptFacingMethods) {
	ScriptBacktrace::initialize_class();
	List<MethodInfo> methods;
	ClassDB::get_method_list("ScriptBacktrace", &methods, true);
	std::vector<std::string> listed;
	for (const MethodInfo &mi : methods) {
		listed.push_back(text(mi.name));
		EXPECT_TRUE(mi.flags & METHOD_FLAG_CONST) << text(mi.name);
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "get_language_name", "is_empty", "get_frame_count", "get_frame_function", "get_frame_file", "get_frame_line", "get_global_variable_count", "get_global_variable_name", "get_global_variable_value", "get_local_variable_count", "get_local_variable_name", "get_local_variable_value", "get_member_variable_count", "get_member_variable_name", "get_member_variable_value", "format" }));
	MethodInfo format;
	ASSERT_TRUE(ClassDB::get_method_info("ScriptBacktrace", "get_local_variable_value", &format));
	ASSERT_EQ(format.arguments.size(), 2);
	EXPECT_EQ(text(format.arguments[0].name), "frame_index");
	EXPECT_EQ(text(format.arguments[1].name), "variable_index");
	EXPECT_EQ(ClassDB::get_parent_class("ScriptBacktrace"), StringName("RefCounted"));
}
