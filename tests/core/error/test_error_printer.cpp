#include "core/error/error_macros.h"

#include "core/core_globals.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Routing off for the length of a test, as before start-up.
class RoutingOff {
	bool prev = CoreGlobals::output_ready;

public:
	RoutingOff() { CoreGlobals::output_ready = false; }
	~RoutingOff() { CoreGlobals::output_ready = prev; }
};

// An OS object that records what the printer hands it instead of writing.
class RecordingOS : public OS {
protected:
	void _logv(const char *p_format, va_list p_list, bool p_err) override {
		char buf[512];
		vsnprintf(buf, sizeof(buf), p_format, p_list);
		lines.push_back({ buf, p_err });
	}
	void _log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type) override {
		ErrorCapture::Report r;
		r.function = p_function ? p_function : "(null)";
		r.file = p_file ? p_file : "(null)";
		r.line = p_line;
		r.error = p_code ? p_code : "(null)";
		r.message = p_rationale ? p_rationale : "(null)";
		r.editor_notify = p_editor_notify;
		r.type = p_type;
		logged.push_back(r);
	}

public:
	struct Line {
		std::string text;
		bool err;
	};
	std::vector<Line> lines;
	std::vector<ErrorCapture::Report> logged;
};

std::string stderr_of(void (*p_fn)()) {
	testing::internal::CaptureStderr();
	p_fn();
	return testing::internal::GetCapturedStderr();
}

const char *const NESTED = "While attempting to print an error, another error was printed:\n";

} // namespace

TEST(ErrorPrinter, DirectPrintBeforeRouting) {
	struct Case {
		const char *function;
		const char *file;
		const char *error;
		const char *message;
		int type;
		const char *expected;
	};
	const Case cases[] = {
		{ "load", "core/io/x.cpp", "Condition \"f.is_null()\" is true.", "", 0, "ERROR: Condition \"f.is_null()\" is true.\n   at: load (core/io/x.cpp:42)\n" },
		{ "load", "core/io/x.cpp", "Condition", nullptr, 1, "WARNING: Condition\n   at: load (core/io/x.cpp:42)\n" },
		{ "load", "core/io/x.cpp", "Condition", "Cannot open.", 2, "SCRIPT ERROR: Cannot open.\n   at: load (core/io/x.cpp:42)\n" },
		{ "load", "./core/x.h", "Condition", "Bad.", 3, "SHADER ERROR: Bad.\n   at: load (./core/x.h:42)\n" },
		{ "load", "core/io/x.cpp", "Condition", "", 7, "UNKNOWN ERROR: Condition\n   at: load (core/io/x.cpp:42)\n" },
		{ "load", "core/io/x.cpp", "Condition", "", -1, "UNKNOWN ERROR: Condition\n   at: load (core/io/x.cpp:42)\n" },
		{ nullptr, "core/io/x.cpp", "Condition", "", 0, "ERROR: Condition\n" },
		{ "load", nullptr, "Condition", "Msg", 0, "ERROR: Msg\n" },
	};
	RoutingOff off;
	ErrorHandlerEntry never;
	never.errfunc = [](void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
		ADD_FAILURE() << "a handler was called before routing";
	};
	add_error_handler(&never);
	for (const Case &c : cases) {
		testing::internal::CaptureStderr();
		err_print_error(c.function, c.file, 42, c.error, c.message, false, ErrorHandlerType(c.type));
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
	}
	remove_error_handler(&never);
}

TEST(ErrorPrinter, RoutedReportGoesToOSThenHandlersUnchanged) {
	RecordingOS os;
	ErrorCapture cap;
	const std::string out = stderr_of([]() {
		err_print_error("load", "core/io/x.cpp", 7, "Condition \"x\" is true.", "Cannot load.", true, ErrorHandlerType(7));
		err_print_error("save", "core/io/y.cpp", 8, "Method/function failed.", nullptr);
	});
	EXPECT_EQ(out, ""); // The OS object decides what is written.

	ASSERT_EQ(os.logged.size(), 2u);
	ASSERT_EQ(cap.reports().size(), 2u);
	for (const std::vector<ErrorCapture::Report> *seen : { (const std::vector<ErrorCapture::Report> *)&os.logged, &cap.reports() }) {
		const ErrorCapture::Report &a = (*seen)[0];
		EXPECT_EQ(a.function, "load");
		EXPECT_EQ(a.file, "core/io/x.cpp");
		EXPECT_EQ(a.line, 7);
		EXPECT_EQ(a.error, "Condition \"x\" is true.");
		EXPECT_EQ(a.message, "Cannot load.");
		EXPECT_TRUE(a.editor_notify);
		EXPECT_EQ(a.type, 7);
	}
	EXPECT_EQ(cap.reports()[1].error, "Method/function failed.");
	EXPECT_EQ(cap.reports()[1].message, "");

	// With standard-error output off nothing is logged; handlers still hear.
	os.set_stderr_enabled(false);
	err_print_error("f", "g.cpp", 1, "quiet", "");
	EXPECT_EQ(os.logged.size(), 2u);
	EXPECT_EQ(cap.reports().size(), 3u);
}

TEST(ErrorPrinter, ReportFromHandlerIsPrintedDirectlyWithPreface) {
	ErrorCapture cap;
	ErrorHandlerEntry reporter;
	reporter.errfunc = [](void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
		if (std::string(p_error) == "outer") {
			err_print_error("inner_fn", "core/inner.cpp", 3, "inner", "", false, ERR_HANDLER_WARNING);
			err_print_error_line(String("inner line"));
		}
	};
	add_error_handler(&reporter);
	const std::string out = stderr_of([]() { err_print_error("outer_fn", "core/outer.cpp", 2, "outer", ""); });
	remove_error_handler(&reporter);

	EXPECT_EQ(out, std::string(NESTED) + "WARNING: inner\n   at: inner_fn (core/inner.cpp:3)\n" + NESTED + "ERROR: inner line\n");
	EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "outer" });

	// The printing flag is cleared afterwards: the next report is routed.
	err_print_error("next_fn", "core/next.cpp", 4, "next", "");
	EXPECT_EQ(cap.report_texts(), (std::vector<std::string>{ "outer", "next" }));
}

namespace {

std::vector<std::string> handler_calls;

void record_a(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
	handler_calls.push_back("A");
}
void record_b(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
	handler_calls.push_back("B");
}

std::vector<std::string> calls_for_one_report() {
	handler_calls.clear();
	err_print_error("f", "f.cpp", 1, "e", "");
	return handler_calls;
}

using Calls = std::vector<std::string>;

} // namespace

TEST(ErrorPrinter, HandlerRegistrationOrder) {
	ErrorCapture cap;
	ErrorHandlerEntry a{ &record_a, nullptr, nullptr };
	ErrorHandlerEntry b{ &record_b, nullptr, nullptr };
	ErrorHandlerEntry unknown{ &record_a, nullptr, nullptr };

	add_error_handler(&a);
	add_error_handler(&b);
	EXPECT_EQ(calls_for_one_report(), (Calls{ "B", "A" }));

	add_error_handler(&a); // Moves to the front, not linked twice.
	EXPECT_EQ(calls_for_one_report(), (Calls{ "A", "B" }));

	remove_error_handler(&unknown);
	EXPECT_EQ(calls_for_one_report(), (Calls{ "A", "B" }));

	remove_error_handler(&a);
	EXPECT_EQ(calls_for_one_report(), (Calls{ "B" }));
	remove_error_handler(&b);
	EXPECT_EQ(calls_for_one_report(), (Calls{}));
	EXPECT_EQ(cap.reports().size(), 5u); // The capture, added first, hears every report.
}

TEST(ErrorPrinter, HandlersChangingTheListDuringTheWalk) {
	ErrorCapture cap;
	struct Remover {
		ErrorHandlerEntry self;
		ErrorHandlerEntry *victim;
		static void call(void *p_self, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
			Remover *r = static_cast<Remover *>(p_self);
			handler_calls.push_back("R");
			remove_error_handler(r->victim);
		}
	};
	ErrorHandlerEntry a{ &record_a, nullptr, nullptr };
	ErrorHandlerEntry b{ &record_b, nullptr, nullptr };

	// A handler that removes itself: the walk goes on to the entries after it.
	Remover r;
	r.self = { &Remover::call, &r, nullptr };
	r.victim = &r.self;
	add_error_handler(&a);
	add_error_handler(&b);
	add_error_handler(&r.self);
	EXPECT_EQ(calls_for_one_report(), (Calls{ "R", "B", "A" }));
	EXPECT_EQ(calls_for_one_report(), (Calls{ "B", "A" }));

	// A handler that removes the entry after it: the removed one is not called.
	r.victim = &b;
	add_error_handler(&r.self);
	EXPECT_EQ(calls_for_one_report(), (Calls{ "R", "A" }));
	EXPECT_EQ(calls_for_one_report(), (Calls{ "R", "A" }));

	remove_error_handler(&r.self);
	remove_error_handler(&a);
}

TEST(ErrorPrinter, IndexErrorTexts) {
	struct Case {
		int64_t index;
		int64_t size;
		bool fatal;
		const char *expected;
	};
	const Case cases[] = {
		{ 5, 3, false, "Index p_index = 5 is out of bounds (size() = 3)." },
		{ -1, 0, true, "FATAL: Index p_index = -1 is out of bounds (size() = 0)." },
		{ INT64_MIN, INT64_MAX, false, "Index p_index = -9223372036854775808 is out of bounds (size() = 9223372036854775807)." },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		cap.clear();
		err_print_index_error("get", "core/t.h", 9, c.index, c.size, "p_index", "size()", "msg", true, c.fatal);
		err_print_index_error_with_string_message("get", "core/t.h", 9, c.index, c.size, "p_index", "size()", String(U"Größe"), false, c.fatal);
		ASSERT_EQ(cap.reports().size(), 2u);
		for (const ErrorCapture::Report &r : cap.reports()) {
			EXPECT_EQ(r.error, c.expected);
			EXPECT_EQ(r.function, "get");
			EXPECT_EQ(r.file, "core/t.h");
			EXPECT_EQ(r.line, 9);
			EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
		}
		EXPECT_EQ(cap.reports()[0].message, "msg");
		EXPECT_TRUE(cap.reports()[0].editor_notify);
		EXPECT_EQ(cap.reports()[1].message, "Gr\xC3\xB6\xC3\x9F\x65");
		EXPECT_FALSE(cap.reports()[1].editor_notify);
	}
}

TEST(ErrorPrinter, StringEntriesPassUtf8) {
	const String error(U"Fehler \u2713");
	const String message(U"Nachricht \u00e9");
	const std::string error_utf8 = "Fehler \xE2\x9C\x93";
	const std::string message_utf8 = "Nachricht \xC3\xA9";

	ErrorCapture cap;
	err_print_error_without_message("f", "f.cpp", 1, "plain", true, ERR_HANDLER_WARNING);
	err_print_error_with_string_message("f", "f.cpp", 1, "plain", message);
	err_print_error_with_string_error("f", "f.cpp", 1, error);
	err_print_error_with_string_error_and_c_message("f", "f.cpp", 1, error, "c message");
	err_print_error_with_string_error_and_message("f", "f.cpp", 1, error, message, false, ERR_HANDLER_SCRIPT);
	err_print_error_with_string_error_and_message("f", "f.cpp", 1, String(), String());

	struct Expected {
		std::string error;
		std::string message;
		int type;
		bool notify;
	};
	const Expected expected[] = {
		{ "plain", "", ERR_HANDLER_WARNING, true },
		{ "plain", message_utf8, ERR_HANDLER_ERROR, false },
		{ error_utf8, "", ERR_HANDLER_ERROR, false },
		{ error_utf8, "c message", ERR_HANDLER_ERROR, false },
		{ error_utf8, message_utf8, ERR_HANDLER_SCRIPT, false },
		{ "", "", ERR_HANDLER_ERROR, false },
	};
	ASSERT_EQ(cap.reports().size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(cap.reports()[i].error, expected[i].error) << i;
		EXPECT_EQ(cap.reports()[i].message, expected[i].message) << i;
		EXPECT_EQ(cap.reports()[i].type, expected[i].type) << i;
		EXPECT_EQ(cap.reports()[i].editor_notify, expected[i].notify) << i;
	}
}

TEST(ErrorPrinter, ErrorLine) {
	{
		RoutingOff off;
		EXPECT_EQ(stderr_of([]() { err_print_error_line(String("lost device"), ERR_HANDLER_WARNING); }), "WARNING: lost device\n");
		EXPECT_EQ(stderr_of([]() { err_print_error_line(String("breadcrumb"), ErrorHandlerType(9)); }), "UNKNOWN ERROR: breadcrumb\n");
	}

	RecordingOS os;
	ErrorCapture cap;
	EXPECT_EQ(stderr_of([]() { err_print_error_line(String(U"Ger\u00e4t verloren")); }), "");
	ASSERT_EQ(os.lines.size(), 1u);
	EXPECT_EQ(os.lines[0].text, "ERROR: Ger\xC3\xA4t verloren\n");
	EXPECT_TRUE(os.lines[0].err);
	EXPECT_TRUE(os.logged.empty());
	ASSERT_EQ(cap.reports().size(), 1u);
	const ErrorCapture::Report &r = cap.reports()[0];
	EXPECT_EQ(r.function, "");
	EXPECT_EQ(r.file, "");
	EXPECT_EQ(r.line, 0);
	EXPECT_EQ(r.error, "Ger\xC3\xA4t verloren");
	EXPECT_EQ(r.message, "");
	EXPECT_FALSE(r.editor_notify);
	EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
}
