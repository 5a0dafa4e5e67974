#include "core/error/error_list.h"
#include "core/error/error_macros.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Each check sits in a small function of its own so that the reports carry
// that function's name. The void forms record whether the code after the
// check ran.

namespace {

int g_after = 0;
const String STRING_MESSAGE = String(U"Taille n\u00e9gative");
const char *const STRING_MESSAGE_UTF8 = "Taille n\xC3\xA9gative";

void fail_index(int p_index) {
	ERR_FAIL_INDEX(p_index, 3);
	g_after = 1;
}
void fail_index_msg(int p_index) {
	ERR_FAIL_INDEX_MSG(p_index, 3, STRING_MESSAGE);
	g_after = 1;
}
int fail_index_v(int p_index) {
	int count = 3;
	ERR_FAIL_INDEX_V(p_index, count, -1);
	return 1;
}
int fail_index_v_msg(int p_index) {
	ERR_FAIL_INDEX_V_MSG(p_index, 3, -1, "Bad index.");
	return 1;
}
void fail_unsigned_index(int p_index) {
	uint32_t idx = uint32_t(p_index);
	ERR_FAIL_UNSIGNED_INDEX(idx, 3u);
	g_after = 1;
}
int fail_unsigned_index_v(int p_index) {
	uint64_t idx = uint64_t(p_index);
	ERR_FAIL_UNSIGNED_INDEX_V(idx, 3u, -1);
	return 1;
}
void fail_null(const int *p_ptr) {
	ERR_FAIL_NULL(p_ptr);
	g_after = 1;
}
void fail_null_msg(const int *p_ptr) {
	ERR_FAIL_NULL_MSG(p_ptr, "No data.");
	g_after = 1;
}
int fail_null_v(const int *mem_new) {
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
	return OK;
}
int fail_null_v_msg(const int *p_ptr) {
	ERR_FAIL_NULL_V_MSG(p_ptr, ERR_INVALID_PARAMETER, STRING_MESSAGE);
	return OK;
}
void fail_cond(int p_size) {
	ERR_FAIL_COND(p_size < 0);
	g_after = 1;
}
void fail_cond_msg(int p_size) {
	ERR_FAIL_COND_MSG(p_size < 0, "Negative size.");
	g_after = 1;
}
void fail_cond_edmsg(int p_size) {
	ERR_FAIL_COND_EDMSG(p_size < 0, STRING_MESSAGE);
	g_after = 1;
}
int fail_cond_v(int p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return OK;
}
int fail_cond_v_msg(int p_size) {
	ERR_FAIL_COND_V_MSG(p_size < 0, ERR_INVALID_PARAMETER, "Negative size.");
	return OK;
}
int fail_cond_v_edmsg(int p_size) {
	ERR_FAIL_COND_V_EDMSG(p_size < 0, ERR_INVALID_PARAMETER, "Negative size.");
	return OK;
}
int fail_cond_v_msg_once(int p_size) {
	ERR_FAIL_COND_V_MSG_ONCE(p_size < 0, ERR_INVALID_PARAMETER, "Negative size.");
	return OK;
}
// Loops over 0, 1, 2 and returns the values that reached the loop's end as
// decimal digits; the check fails at 1 when p_fail is set.
int loop_continue(int p_fail) {
	int seen = 0;
	for (int i = 0; i < 3; i++) {
		ERR_CONTINUE(p_fail && i == 1);
		seen = seen * 10 + i;
	}
	return seen;
}
int loop_continue_msg(int p_fail) {
	int seen = 0;
	for (int i = 0; i < 3; i++) {
		ERR_CONTINUE_MSG(p_fail && i == 1, "Skipped.");
		seen = seen * 10 + i;
	}
	return seen;
}
int loop_break(int p_fail) {
	int seen = 0;
	for (int i = 0; i < 3; i++) {
		ERR_BREAK(p_fail && i == 1);
		seen = seen * 10 + i;
	}
	return seen;
}
int loop_break_msg(int p_fail) {
	int seen = 0;
	for (int i = 0; i < 3; i++) {
		ERR_BREAK_MSG(p_fail && i == 1, STRING_MESSAGE);
		seen = seen * 10 + i;
	}
	return seen;
}
void fail(int p_fail) {
	if (p_fail) {
		ERR_FAIL();
	}
	g_after = 1;
}
void fail_msg(int p_fail) {
	if (p_fail) {
		ERR_FAIL_MSG("Gave up.");
	}
	g_after = 1;
}
void fail_edmsg(int p_fail) {
	if (p_fail) {
		ERR_FAIL_EDMSG(STRING_MESSAGE);
	}
	g_after = 1;
}
void *fail_v(int p_fail) {
	if (p_fail) {
		ERR_FAIL_V(nullptr);
	}
	return &g_after;
}
int fail_v_msg(int p_fail) {
	if (p_fail) {
		ERR_FAIL_V_MSG(FAILED, "Gave up.");
	}
	return OK;
}
void print_error(int p_fail) {
	if (p_fail) {
		ERR_PRINT("Something broke.");
	}
	g_after = 1;
}
void print_error_string(int p_fail) {
	if (p_fail) {
		ERR_PRINT(STRING_MESSAGE);
	}
	g_after = 1;
}
void print_error_ed(int p_fail) {
	if (p_fail) {
		ERR_PRINT_ED("Something broke.");
	}
	g_after = 1;
}
void print_error_once(int p_fail) {
	if (p_fail) {
		ERR_PRINT_ONCE("Something broke once.");
	}
	g_after = 1;
}
void print_warning(int p_fail) {
	if (p_fail) {
		WARN_PRINT("Careful.");
	}
	g_after = 1;
}
void print_warning_ed(int p_fail) {
	if (p_fail) {
		WARN_PRINT_ED(STRING_MESSAGE);
	}
	g_after = 1;
}
void print_warning_once(int p_fail) {
	if (p_fail) {
		WARN_PRINT_ONCE("Careful once.");
	}
	g_after = 1;
}
void deprecated(int p_fail) {
	if (p_fail) {
		WARN_DEPRECATED_MSG("Use \"new_method\" instead.");
	}
	g_after = 1;
}

const int VALUE = 1;

// Wraps a void check so that the table can compare "did the code after the
// check run" like a returned value.
template <typename T>
intptr_t after(void (*p_fn)(T), T p_arg) {
	g_after = 0;
	p_fn(p_arg);
	return g_after;
}

} // namespace

TEST(ErrorMacros, EachFormReportsItsTextAndActs) {
	struct Case {
		const char *function;
		intptr_t (*run)(bool p_fail);
		intptr_t failed_result;
		intptr_t passed_result;
		const char *error;
		const char *message;
		int type;
		bool editor_notify;
		bool once;
	};
#define RUN(m_expr) [](bool p_fail) -> intptr_t { return (intptr_t)(m_expr); }
	const Case cases[] = {
		// Index checks.
		{ "fail_index", RUN(after(fail_index, p_fail ? 3 : 2)), 0, 1, "Index p_index = 3 is out of bounds (3 = 3).", "", 0, false, false },
		{ "fail_index_msg", RUN(after(fail_index_msg, p_fail ? -1 : 0)), 0, 1, "Index p_index = -1 is out of bounds (3 = 3).", STRING_MESSAGE_UTF8, 0, false, false },
		{ "fail_index_v", RUN(fail_index_v(p_fail ? 5 : 0)), -1, 1, "Index p_index = 5 is out of bounds (count = 3).", "", 0, false, false },
		{ "fail_index_v_msg", RUN(fail_index_v_msg(p_fail ? 3 : 2)), -1, 1, "Index p_index = 3 is out of bounds (3 = 3).", "Bad index.", 0, false, false },
		{ "fail_unsigned_index", RUN(after(fail_unsigned_index, p_fail ? 4 : 0)), 0, 1, "Index idx = 4 is out of bounds (3u = 3).", "", 0, false, false },
		{ "fail_unsigned_index_v", RUN(fail_unsigned_index_v(p_fail ? 3 : 1)), -1, 1, "Index idx = 3 is out of bounds (3u = 3).", "", 0, false, false },
		// Null checks.
		{ "fail_null", RUN(after(fail_null, p_fail ? nullptr : &VALUE)), 0, 1, "Parameter \"p_ptr\" is null.", "", 0, false, false },
		{ "fail_null_msg", RUN(after(fail_null_msg, p_fail ? nullptr : &VALUE)), 0, 1, "Parameter \"p_ptr\" is null.", "No data.", 0, false, false },
		{ "fail_null_v", RUN(fail_null_v(p_fail ? nullptr : &VALUE)), ERR_OUT_OF_MEMORY, OK, "Parameter \"mem_new\" is null.", "", 0, false, false },
		{ "fail_null_v_msg", RUN(fail_null_v_msg(p_fail ? nullptr : &VALUE)), ERR_INVALID_PARAMETER, OK, "Parameter \"p_ptr\" is null.", STRING_MESSAGE_UTF8, 0, false, false },
		// Condition checks.
		{ "fail_cond", RUN(after(fail_cond, p_fail ? -1 : 0)), 0, 1, "Condition \"p_size < 0\" is true.", "", 0, false, false },
		{ "fail_cond_msg", RUN(after(fail_cond_msg, p_fail ? -1 : 0)), 0, 1, "Condition \"p_size < 0\" is true.", "Negative size.", 0, false, false },
		{ "fail_cond_edmsg", RUN(after(fail_cond_edmsg, p_fail ? -1 : 0)), 0, 1, "Condition \"p_size < 0\" is true.", STRING_MESSAGE_UTF8, 0, true, false },
		{ "fail_cond_v", RUN(fail_cond_v(p_fail ? -1 : 0)), ERR_INVALID_PARAMETER, OK, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "", 0, false, false },
		{ "fail_cond_v_msg", RUN(fail_cond_v_msg(p_fail ? -1 : 0)), ERR_INVALID_PARAMETER, OK, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "Negative size.", 0, false, false },
		{ "fail_cond_v_edmsg", RUN(fail_cond_v_edmsg(p_fail ? -1 : 0)), ERR_INVALID_PARAMETER, OK, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "Negative size.", 0, true, false },
		{ "fail_cond_v_msg_once", RUN(fail_cond_v_msg_once(p_fail ? -1 : 0)), ERR_INVALID_PARAMETER, OK, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "Negative size.", 0, false, true },
		// Checks in loops.
		{ "loop_continue", RUN(loop_continue(p_fail)), 2, 12, "Condition \"p_fail && i == 1\" is true. Continuing.", "", 0, false, false },
		{ "loop_continue_msg", RUN(loop_continue_msg(p_fail)), 2, 12, "Condition \"p_fail && i == 1\" is true. Continuing.", "Skipped.", 0, false, false },
		{ "loop_break", RUN(loop_break(p_fail)), 0, 12, "Condition \"p_fail && i == 1\" is true. Breaking.", "", 0, false, false },
		{ "loop_break_msg", RUN(loop_break_msg(p_fail)), 0, 12, "Condition \"p_fail && i == 1\" is true. Breaking.", STRING_MESSAGE_UTF8, 0, false, false },
		// Failures.
		{ "fail", RUN(after(fail, int(p_fail))), 0, 1, "Method/function failed.", "", 0, false, false },
		{ "fail_msg", RUN(after(fail_msg, int(p_fail))), 0, 1, "Method/function failed.", "Gave up.", 0, false, false },
		{ "fail_edmsg", RUN(after(fail_edmsg, int(p_fail))), 0, 1, "Method/function failed.", STRING_MESSAGE_UTF8, 0, true, false },
		{ "fail_v", RUN(fail_v(p_fail) != nullptr), 0, 1, "Method/function failed. Returning: nullptr", "", 0, false, false },
		{ "fail_v_msg", RUN(fail_v_msg(p_fail)), FAILED, OK, "Method/function failed. Returning: FAILED", "Gave up.", 0, false, false },
		// Prints that go on.
		{ "print_error", RUN(after(print_error, int(p_fail))), 1, 1, "Something broke.", "", 0, false, false },
		{ "print_error_string", RUN(after(print_error_string, int(p_fail))), 1, 1, STRING_MESSAGE_UTF8, "", 0, false, false },
		{ "print_error_ed", RUN(after(print_error_ed, int(p_fail))), 1, 1, "Something broke.", "", 0, true, false },
		{ "print_error_once", RUN(after(print_error_once, int(p_fail))), 1, 1, "Something broke once.", "", 0, false, true },
		{ "print_warning", RUN(after(print_warning, int(p_fail))), 1, 1, "Careful.", "", 1, false, false },
		{ "print_warning_ed", RUN(after(print_warning_ed, int(p_fail))), 1, 1, STRING_MESSAGE_UTF8, "", 1, true, false },
		{ "print_warning_once", RUN(after(print_warning_once, int(p_fail))), 1, 1, "Careful once.", "", 1, false, true },
		{ "deprecated", RUN(after(deprecated, int(p_fail))), 1, 1, "This method has been deprecated and will be removed in the future.", "Use \"new_method\" instead.", 1, false, false },
	};
#undef RUN

	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		cap.clear();
		EXPECT_EQ(c.run(false), c.passed_result);
		EXPECT_TRUE(cap.reports().empty());

		// Three failures: once forms report only the first.
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(c.run(true), c.failed_result);
		}
		ASSERT_EQ(cap.reports().size(), c.once ? 1u : 3u);
		for (const ErrorCapture::Report &r : cap.reports()) {
			EXPECT_EQ(r.function, c.function);
			EXPECT_EQ(r.file, "tests/core/error/test_error_macros.cpp");
			EXPECT_GT(r.line, 0);
			EXPECT_EQ(r.error, c.error);
			EXPECT_EQ(r.message, c.message);
			EXPECT_EQ(r.type, c.type);
			EXPECT_EQ(r.editor_notify, c.editor_notify);
		}
	}
}

// Fatal forms: each prints its report, flushes standard output and stops;
// nothing after the check runs.

namespace {

void crash_cond(const int *p_ptr) {
	CRASH_COND(p_ptr == nullptr);
	printf("after the check\n");
}
void crash_cond_msg(int p_count) {
	CRASH_COND_MSG(p_count > 2, "Too many.");
	printf("after the check\n");
}
void crash_bad_index(int p_index) {
	CRASH_BAD_INDEX(p_index, 0);
	printf("after the check\n");
}
void crash_bad_unsigned_index(uint32_t p_index) {
	CRASH_BAD_UNSIGNED_INDEX(p_index, 2u);
	printf("after the check\n");
}
void crash_now(int) {
	CRASH_NOW();
	printf("after the check\n");
}
void crash_now_msg(int) {
	CRASH_NOW_MSG("Unrecoverable.");
	printf("after the check\n");
}

std::string read_file(const std::string &p_path) {
	std::ifstream in(p_path);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

} // namespace

TEST(ErrorMacrosDeathTest, FatalFormsPrintFlushAndStop) {
	struct Case {
		const char *name;
		void (*run)();
		const char *stderr_pattern;
	};
	const Case cases[] = {
		{ "crash_cond", []() { crash_cond(nullptr); }, "ERROR: FATAL: Condition \"p_ptr == nullptr\" is true\\.\n   at: crash_cond \\(tests/core/error/test_error_macros\\.cpp:[0-9]+\\)" },
		{ "crash_cond_msg", []() { crash_cond_msg(3); }, "ERROR: Too many\\.\n   at: crash_cond_msg \\(" },
		{ "crash_bad_index", []() { crash_bad_index(-1); }, "ERROR: FATAL: Index p_index = -1 is out of bounds \\(0 = 0\\)\\.\n   at: crash_bad_index \\(" },
		{ "crash_bad_unsigned_index", []() { crash_bad_unsigned_index(2); }, "ERROR: FATAL: Index p_index = 2 is out of bounds \\(2u = 2\\)\\.\n" },
		{ "crash_now", []() { crash_now(0); }, "ERROR: FATAL: Method/function failed\\.\n   at: crash_now \\(" },
		{ "crash_now_msg", []() { crash_now_msg(0); }, "ERROR: Unrecoverable\\.\n   at: crash_now_msg \\(" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Standard output goes to a file, so it is fully buffered: what was
		// written before the check only arrives if the check flushed it.
		const std::string out_path = testing::TempDir() + "nivra_fatal_" + c.name + ".txt";
		std::remove(out_path.c_str());
		EXPECT_DEATH(
				{
					if (!freopen(out_path.c_str(), "w", stdout)) {
						abort();
					}
					printf("written before the check\n");
					c.run();
				},
				c.stderr_pattern);
		EXPECT_EQ(read_file(out_path), "written before the check\n");
		std::remove(out_path.c_str());
	}
}
