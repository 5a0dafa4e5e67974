#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "tests/core/object/test_script_fixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace script_test;

TEST(ScriptDebugger, BreakpointTableBySourceAndLine) {
	ScriptDebugger sd;
	const StringName a("res://a.nr");
	const StringName b("res://b.nr");

	// Twice in, once out.
	sd.insert_breakpoint(12, a);
	sd.insert_breakpoint(12, a);
	EXPECT_TRUE(sd.is_breakpoint(12, a));
	EXPECT_FALSE(sd.is_breakpoint(12, b));
	EXPECT_FALSE(sd.is_breakpoint(13, a));
	sd.remove_breakpoint(12, a);
	EXPECT_FALSE(sd.is_breakpoint(12, a));

	// Removing one source keeps the line for the others.
	sd.insert_breakpoint(5, a);
	sd.insert_breakpoint(5, b);
	sd.remove_breakpoint(5, a);
	EXPECT_FALSE(sd.is_breakpoint(5, a));
	EXPECT_TRUE(sd.is_breakpoint(5, b));

	// Lines or sources without breakpoints are left alone.
	sd.remove_breakpoint(99, a);
	sd.remove_breakpoint(5, a);
	EXPECT_TRUE(sd.is_breakpoint(5, b));

	sd.insert_breakpoint(7, a);
	sd.clear_breakpoints();
	EXPECT_FALSE(sd.is_breakpoint(5, b));
	EXPECT_FALSE(sd.is_breakpoint(7, a));

	EXPECT_EQ(sd.find_breakpoint_source("res://x.nr"), String("res://x.nr"));
}

TEST(ScriptDebugger, SwitchesStartOff) {
	ScriptDebugger sd;
	EXPECT_FALSE(sd.is_skipping_breakpoints());
	EXPECT_FALSE(sd.is_ignoring_error_breaks());
	sd.set_skip_breakpoints(true);
	sd.set_ignore_error_breaks(true);
	EXPECT_TRUE(sd.is_skipping_breakpoints());
	EXPECT_TRUE(sd.is_ignoring_error_breaks());
}

TEST(ScriptDebugger, SteppingStateIsPerThread) {
	ScriptDebugger sd;
	MiniLanguage language;
	sd.set_lines_left(5);
	sd.set_depth(2);
	sd.set_break_language(&language);

	int other_lines = 0;
	int other_depth = 0;
	ScriptLanguage *other_lang = &language;
	std::thread([&]() {
		other_lines = sd.get_lines_left();
		other_depth = sd.get_depth();
		other_lang = sd.get_break_language();
		sd.set_lines_left(9);
	}).join();
	// A thread that never stepped reads no stepping and no break.
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(other_lang, nullptr);
	EXPECT_EQ(sd.get_lines_left(), 5);
	EXPECT_EQ(sd.get_depth(), 2);
	EXPECT_EQ(sd.get_break_language(), &language);

	sd.set_lines_left(-1);
	sd.set_depth(-1);
	sd.set_break_language(nullptr);
}
