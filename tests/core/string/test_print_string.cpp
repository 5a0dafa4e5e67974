#include "core/string/print_string.h"

#include "core/core_globals.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string PREFACE = "While attempting to print an error, another error was printed:\n";

struct Call {
	std::string tag;
	std::string text;
	bool error;
	bool rich;

	bool operator==(const Call &p_other) const {
		return tag == p_other.tag && text == p_other.text && error == p_other.error && rich == p_other.rich;
	}
};

std::ostream &operator<<(std::ostream &p_os, const Call &p_call) {
	return p_os << p_call.tag << ":" << p_call.text << (p_call.error ? " error" : "") << (p_call.rich ? " rich" : "");
}

// A print handler that records every call into a shared log under its tag.
struct Recorder {
	std::vector<Call> *log = nullptr;
	std::string tag;
	PrintHandler handler;

	Recorder(std::vector<Call> *p_log, const std::string &p_tag) :
			log(p_log), tag(p_tag) {
		handler.print_function = &Recorder::_print;
		handler.user_data = this;
	}

	static void _print(void *p_self, const String &p_text, bool p_error, bool p_rich) {
		Recorder *self = static_cast<Recorder *>(p_self);
		self->log->push_back({ self->tag, p_text.to_utf8().get_data(), p_error, p_rich });
	}
};

// Runs with routing on and no OS object (so the output lands on the C
// streams), restoring the process-wide switches afterwards.
class PrintString : public testing::Test {
protected:
	bool saved_output_ready = false;
	bool saved_print_to_stdout = true;
	bool saved_print_error_messages = true;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		saved_output_ready = CoreGlobals::output_ready;
		saved_print_to_stdout = CoreGlobals::print_to_stdout;
		saved_print_error_messages = CoreGlobals::print_error_messages;
		CoreGlobals::output_ready = true;
		CoreGlobals::print_to_stdout = true;
		CoreGlobals::print_error_messages = true;
	}

	void TearDown() override {
		CoreGlobals::output_ready = saved_output_ready;
		CoreGlobals::print_to_stdout = saved_print_to_stdout;
		CoreGlobals::print_error_messages = saved_print_error_messages;
	}
};

struct Output {
	std::string out;
	std::string err;
};

template <typename F>
Output capture(F p_fn) {
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	p_fn();
	Output o;
	o.out = testing::internal::GetCapturedStdout();
	o.err = testing::internal::GetCapturedStderr();
	return o;
}

// An OS object that records what reaches its output route.
class RecordingOS : public OS {
public:
	std::string out;
	std::string err;

protected:
	void _logv(const char *p_format, va_list p_list, bool p_err) override {
		char buf[256];
		vsnprintf(buf, sizeof(buf), p_format, p_list);
		(p_err ? err : out) += buf;
	}
};

} // namespace

TEST_F(PrintString, HandlersRunMostRecentFirstAndUnlink) {
	std::vector<Call> log;
	Recorder a(&log, "a"), b(&log, "b"), c(&log, "c");
	add_print_handler(&a.handler);
	add_print_handler(&b.handler);
	add_print_handler(&c.handler);

	const Output o = capture([] {
		print_line_text("line");
		print_error_text(String("err"));
		print_raw_text("raw");
	});
	EXPECT_EQ(o.out, "line\nraw");
	EXPECT_EQ(o.err, "err\n");
	// Raw prints skip the handlers.
	EXPECT_EQ(log, (std::vector<Call>{
						   { "c", "line", false, false },
						   { "b", "line", false, false },
						   { "a", "line", false, false },
						   { "c", "err", true, false },
						   { "b", "err", true, false },
						   { "a", "err", true, false },
				   }));

	// Middle, head and tail removal.
	log.clear();
	remove_print_handler(&b.handler);
	capture([] { print_line_text("1"); });
	remove_print_handler(&c.handler);
	capture([] { print_line_text("2"); });
	remove_print_handler(&a.handler);
	capture([] { print_line_text("3"); });
	EXPECT_EQ(log, (std::vector<Call>{ { "c", "1", false, false }, { "a", "1", false, false }, { "a", "2", false, false } }));
}

TEST_F(PrintString, RemovingAnUnregisteredHandlerIsReported) {
	std::vector<Call> log;
	Recorder a(&log, "a");
	ErrorCapture cap;
	add_print_handler(&a.handler);
	remove_print_handler(&a.handler);
	EXPECT_TRUE(cap.reports().empty());
	remove_print_handler(&a.handler);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"l\" is null.");
	EXPECT_EQ(cap.reports()[0].function, "remove_print_handler");

	// The list is intact: the capture's own handler still sees prints.
	cap.clear();
	print_line_text("still here");
	ASSERT_EQ(cap.printed().size(), 1u);
	EXPECT_EQ(cap.printed()[0].text, "still here");
}

TEST_F(PrintString, SwitchesSilenceTheirPrints) {
	std::vector<Call> log;
	Recorder a(&log, "a");
	add_print_handler(&a.handler);

	CoreGlobals::print_to_stdout = false;
	Output o = capture([] {
		print_line_text("line");
		print_rich_text("[b]rich[/b]");
		print_raw_text("raw");
		print_error_text("err");
	});
	EXPECT_EQ(o.out, "raw");
	EXPECT_EQ(o.err, "err\n");
	EXPECT_EQ(log, (std::vector<Call>{ { "a", "err", true, false } }));

	CoreGlobals::print_to_stdout = true;
	CoreGlobals::print_error_messages = false;
	log.clear();
	o = capture([] {
		print_error_text("err");
		print_line_text("line");
	});
	EXPECT_EQ(o.out, "line\n");
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(log, (std::vector<Call>{ { "a", "line", false, false } }));
	remove_print_handler(&a.handler);
}

TEST_F(PrintString, BeforeOutputIsReadyEverythingGoesToStdoutWithoutHandlers) {
	std::vector<Call> log;
	Recorder a(&log, "a");
	add_print_handler(&a.handler);
	CoreGlobals::output_ready = false;
	const Output o = capture([] {
		print_line_text("line");
		print_error_text("err");
		print_raw_text("raw");
		print_rich_text("[i]x");
	});
	EXPECT_EQ(o.out, "line\nerr\nraw\n\x1b[3mx\x1b[0m\n");
	EXPECT_EQ(o.err, "");
	EXPECT_TRUE(log.empty());
	remove_print_handler(&a.handler);
}

// A handler that prints again while its own print is running.
struct NestedPrinter {
	void (*print)(const String &) = nullptr;
	int calls = 0;
	PrintHandler handler;

	NestedPrinter() {
		handler.print_function = [](void *p_self, const String &p_text, bool, bool) {
			NestedPrinter *self = static_cast<NestedPrinter *>(p_self);
			self->calls++;
			self->print("inner " + p_text);
		};
		handler.user_data = this;
	}
};

TEST_F(PrintString, PrintFromAHandlerGetsThePrefaceAndIsNotRouted) {
	struct Case {
		const char *name;
		void (*print)(const String &);
		std::string out;
		std::string err;
	};
	const Case cases[] = {
		{ "line", &print_line_text, "outer\n" + PREFACE + "inner outer\n", "" },
		{ "rich", &print_rich_text, "outer\n" + PREFACE + "inner outer\x1b[0m\n", "" },
		{ "error", &print_error_text, "outer\n", PREFACE + "inner outer\n" },
		{ "raw", &print_raw_text, "outer\n", PREFACE + "inner outer\n" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		NestedPrinter nested;
		nested.print = c.print;
		add_print_handler(&nested.handler);
		const Output o = capture([] { print_line_text("outer"); });
		remove_print_handler(&nested.handler);
		EXPECT_EQ(o.out, c.out);
		EXPECT_EQ(o.err, c.err);
		EXPECT_EQ(nested.calls, 1);
	}
}

TEST_F(PrintString, OutputGoesThroughTheOsObject) {
	RecordingOS os;
	std::vector<Call> log;
	Recorder a(&log, "a");
	add_print_handler(&a.handler);
	const Output o = capture([] {
		print_line_text(U"line \u00e9");
		print_error_text("err");
		print_raw_text("raw");
		print_rich_text("[u]x[/u]");
	});
	remove_print_handler(&a.handler);
	EXPECT_EQ(o.out, "");
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(os.out, "line \xc3\xa9\nraw\x1b[4mx\x1b[24m\x1b[0m\n");
	EXPECT_EQ(os.err, "err\n");
	EXPECT_EQ(log, (std::vector<Call>{ { "a", "line \xc3\xa9", false, false }, { "a", "err", true, false }, { "a", "[u]x[/u]", false, true } }));
}

TEST_F(PrintString, RichTagsBecomeEscapeSequences) {
	struct Case {
		const char *text;
		std::string expected;
	};
	const Case cases[] = {
		{ "[b]bold[/b] plain", "\x1b[1mbold\x1b[22m plain" },
		{ "", "" },
		{ "no tags", "no tags" },
		{ "[foo]x", "[foo]x" },
		{ "[B]x", "[B]x" }, // case-sensitive
		{ "a[b", "a[b" },
		{ "a]b", "a]b" },
		{ "[]", "[]" },
		{ "[[b]x", "[\x1b[1mx" },
		{ "[i]i[/i][u]u[/u][s]s[/s][code]c[/code]", "\x1b[3mi\x1b[23m\x1b[4mu\x1b[24m\x1b[9ms\x1b[29m\x1b[2mc\x1b[22m" },
		{ "[indent]x[/indent][url]y[/url]", "    xy" },
		{ "[center]c[/center][right]r[/right]", "\n\t\t\tc\n\t\t\t\t\t\tr" },
		{ "[color=red]r[/color]", "\x1b[91mr\x1b[39m" },
		{ "[color=lime]g[/color][color=green]g", "\x1b[92mg\x1b[39m\x1b[92mg" },
		{ "[bgcolor=blue]b[/bgcolor]", "\x1b[104mb\x1b[49m" },
		{ "[fgcolor=pink]p[/fgcolor]", "\x1b[38;5;218;48;5;218mp\x1b[39;49m" },
		{ "[color=purple][bgcolor=orange][fgcolor=gray]", "\x1b[38;5;98m\x1b[48;5;208m\x1b[90;100m" },
		{ "[color=black][bgcolor=yellow][fgcolor=magenta][color=cyan][bgcolor=white]", "\x1b[30m\x1b[103m\x1b[95;105m\x1b[96m\x1b[107m" },
		{ "[color=red", "[color=red" },
		// Other names are read as colour codes or table names, opaque black
		// for anything else.
		{ "[color=#ff0000]", "\x1b[38;2;255;0;0m" },
		{ "[color=Red]", "\x1b[38;2;255;0;0m" },
		{ "[bgcolor=#00F]x[/bgcolor]", "\x1b[48;2;0;0;255mx\x1b[49m" },
		{ "[fgcolor=dark olive-green]", "\x1b[38;2;85;107;47;48;2;85;107;47m" },
		{ "[color=#80ff0080]", "\x1b[38;2;128;255;0m" },
		{ "[color=nonsense][bgcolor=]", "\x1b[38;2;0;0;0m\x1b[48;2;0;0;0m" },
		{ "\xe9[b]\xe9", "\xc3\xa9\x1b[1m\xc3\xa9" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		std::vector<Call> log;
		Recorder a(&log, "a");
		add_print_handler(&a.handler);
		const Output o = capture([&] { print_rich_text(c.text); });
		remove_print_handler(&a.handler);
		EXPECT_EQ(o.out, c.expected + "\x1b[0m\n");
		EXPECT_EQ(o.err, "");
		EXPECT_EQ(log, (std::vector<Call>{ { "a", String(c.text).to_utf8().get_data(), false, true } }));
	}
}
