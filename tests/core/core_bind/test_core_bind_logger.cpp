#include "core/core_bind/core_bind_logger.h"

#include "core/core_bind/core_bind_os.h"
#include "core/core_globals.h"
#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the script loggers received, in order, tagged with the logger's name.
std::vector<std::string> received;

std::string utf8(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

std::string logger_name(script_test::MiniScriptInstance *p_instance) {
	Variant name;
	p_instance->get("name", name);
	return utf8(name);
}

Variant script_log_message(script_test::MiniScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &) {
	EXPECT_EQ(p_argcount, 2);
	received.push_back(logger_name(p_instance) + (bool(*p_args[1]) ? " err " : " msg ") + utf8(*p_args[0]));
	return Variant();
}

Variant script_log_error(script_test::MiniScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &) {
	EXPECT_EQ(p_argcount, 8);
	const Array backtraces = *p_args[7];
	received.push_back(logger_name(p_instance) + " error " + utf8(*p_args[0]) + " " + utf8(*p_args[3]) + " | " + utf8(*p_args[4]) + " type " + std::to_string(int(*p_args[6])) + " line>0 " + std::to_string(int(*p_args[2]) > 0) + " backtraces " + std::to_string(backtraces.size()) + " typed " + utf8(backtraces.get_typed_class_name()));
	return Variant();
}

class CoreBindLoggerTest : public testing::Test {
protected:
	::OS *engine_os = nullptr;
	CoreBind::OS *wrapper = nullptr;
	script_test::MiniLanguage *language = nullptr;
	script_test::MiniLanguage *other_language = nullptr;
	Ref<script_test::MiniScript> full_script;
	Ref<script_test::MiniScript> messages_only_script;
	Ref<script_test::MiniScript> other_language_script;
	ErrorCapture *capture = nullptr;

	void SetUp() override {
		received.clear();
		engine_os = new ::OS;
		// Nothing but the script loggers hears the engine in these tests.
		engine_os->set_logger(memnew(CompositeLogger(Vector<::Logger *>())));
		ClassDB::register_class<CoreBind::OS>();
		ClassDB::register_class<CoreBind::Logger>();
		wrapper = memnew(CoreBind::OS);

		language = memnew(script_test::MiniLanguage);
		other_language = memnew(script_test::MiniLanguage);
		full_script = make_script(language, true);
		messages_only_script = make_script(language, false);
		other_language_script = make_script(other_language, true);
		// Turns report routing on, through the OS above.
		capture = new ErrorCapture;
	}
	void TearDown() override {
		delete capture;
		memdelete(wrapper);
		full_script.unref();
		messages_only_script.unref();
		other_language_script.unref();
		delete engine_os;
		memdelete(language);
		memdelete(other_language);
	}

	static Ref<script_test::MiniScript> make_script(script_test::MiniLanguage *p_language, bool p_with_errors) {
		Ref<script_test::MiniScript> script;
		script.instantiate();
		script->language = p_language;
		script->instance_base = "Logger";
		script->add_property(PropertyInfo(Variant::STRING, "name"), String());
		script->add_method(MethodInfo("_log_message"), &script_log_message);
		if (p_with_errors) {
			script->add_method(MethodInfo("_log_error"), &script_log_error);
		}
		return script;
	}

	static Ref<CoreBind::Logger> make_logger(const Ref<script_test::MiniScript> &p_script, const char *p_name) {
		Ref<CoreBind::Logger> logger;
		logger.instantiate();
		logger->set_script(script_test::ref_variant(p_script));
		EXPECT_NE(logger->get_script_instance(), nullptr);
		logger->get_script_instance()->set("name", String(p_name));
		return logger;
	}

	// Calls a bound method of "OS" the way scripts do.
	void call(const char *p_method, const Variant &p_arg) {
		const Variant *args[1] = { &p_arg };
		Callable::CallError ce;
		wrapper->callp(p_method, args, 1, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	}

	static void release(Ref<CoreBind::Logger> &p_logger) {
		p_logger->set_script(Variant());
		p_logger.unref();
	}
};

TEST_F(CoreBindLoggerTest, LoggersReceiveMessagesAndErrorsInOrder) {
	Ref<CoreBind::Logger> a = make_logger(full_script, "a");
	Ref<CoreBind::Logger> b = make_logger(full_script, "b");
	call("add_logger", script_test::ref_variant(a));
	call("add_logger", script_test::ref_variant(b));

	print_line_text("hello");
	print_error_text("bad");
	ERR_PRINT("broken");
	WARN_PRINT("careful");
	const std::vector<std::string> expected = {
		"a msg hello\n",
		"b msg hello\n",
		"a err bad\n",
		"b err bad\n",
		"a error TestBody broken |  type 0 line>0 1 backtraces 0 typed ScriptBacktrace",
		"b error TestBody broken |  type 0 line>0 1 backtraces 0 typed ScriptBacktrace",
		"a error TestBody careful |  type 1 line>0 1 backtraces 0 typed ScriptBacktrace",
		"b error TestBody careful |  type 1 line>0 1 backtraces 0 typed ScriptBacktrace",
	};
	EXPECT_EQ(received, expected);

	// After the first is removed, the second still hears everything.
	received.clear();
	call("remove_logger", script_test::ref_variant(a));
	print_line_text("later");
	EXPECT_EQ(received, std::vector<std::string>({ "b msg later\n" }));
	call("remove_logger", script_test::ref_variant(b));
	release(a);
	release(b);
}

TEST_F(CoreBindLoggerTest, LongMessagesArriveWhole) {
	Ref<CoreBind::Logger> a = make_logger(full_script, "a");
	call("add_logger", script_test::ref_variant(a));
	// 1023 and 1024 bytes with the two-byte character and the line break: just
	// inside and just past the stack buffer; then a long one.
	const int lengths[] = { 1020, 1021, 5000 };
	for (int length : lengths) {
		received.clear();
		String text;
		for (int i = 0; i < length; i++) {
			text += char32_t('a' + i % 26);
		}
		text += char32_t(0x00e9);
		print_line_text(text);
		ASSERT_EQ(received.size(), 1u);
		EXPECT_EQ(received[0], "a msg " + utf8(text) + "\n") << length;
	}
	call("remove_logger", script_test::ref_variant(a));
	release(a);
}

TEST_F(CoreBindLoggerTest, AddAndRemoveAreChecked) {
	Ref<CoreBind::Logger> a = make_logger(full_script, "a");
	// Before any logger was added: refused, and no bridge is made.
	call("remove_logger", script_test::ref_variant(a));
	call("add_logger", Variant());
	call("remove_logger", Variant());
	call("add_logger", script_test::ref_variant(a));
	call("add_logger", script_test::ref_variant(a));
	const std::vector<ErrorCapture::Report> &reports = capture->reports();
	ASSERT_EQ(reports.size(), 4u);
	EXPECT_EQ(reports[0].function, "remove_logger");
	EXPECT_EQ(reports[0].error, "Condition \"!logger_bind || logger_bind->loggers.find(p_logger) == -1\" is true.");
	EXPECT_EQ(reports[0].message, "Could not remove logger, as it hasn't been added.");
	EXPECT_EQ(reports[1].function, "add_logger");
	EXPECT_EQ(reports[1].error, "Required object \"rp_logger\" is null.");
	EXPECT_EQ(reports[2].function, "remove_logger");
	EXPECT_EQ(reports[2].error, "Required object \"rp_logger\" is null.");
	EXPECT_EQ(reports[3].error, "Condition \"logger_bind->loggers.find(p_logger) != -1\" is true.");
	EXPECT_EQ(reports[3].message, "Could not add logger, as it has already been added.");

	// One entry despite the second add.
	received.clear();
	print_line_text("once");
	EXPECT_EQ(received, std::vector<std::string>({ "a msg once\n" }));
	call("remove_logger", script_test::ref_variant(a));
	capture->clear();
	call("remove_logger", script_test::ref_variant(a));
	ASSERT_EQ(capture->reports().size(), 1u);
	EXPECT_EQ(capture->reports()[0].message, "Could not remove logger, as it hasn't been added.");
	release(a);
}

TEST_F(CoreBindLoggerTest, OutputSwitchesAndMissingOverridesAreRespected) {
	Ref<CoreBind::Logger> partial = make_logger(messages_only_script, "partial");
	Ref<CoreBind::Logger> bare;
	bare.instantiate();
	Ref<CoreBind::Logger> full = make_logger(full_script, "full");
	call("add_logger", script_test::ref_variant(partial));
	call("add_logger", script_test::ref_variant(bare));
	call("add_logger", script_test::ref_variant(full));

	// Loggers without an override are skipped; the ones after still hear.
	ERR_PRINT("e1");
	EXPECT_EQ(received, std::vector<std::string>({ "full error TestBody e1 |  type 0 line>0 1 backtraces 0 typed ScriptBacktrace" }));

	received.clear();
	CoreGlobals::print_to_stdout = false;
	print_line_text("hidden");
	print_error_text("shown");
	CoreGlobals::print_to_stdout = true;
	CoreGlobals::print_error_messages = false;
	ERR_PRINT("silenced");
	CoreGlobals::print_error_messages = true;
	EXPECT_EQ(received, std::vector<std::string>({ "partial err shown\n", "full err shown\n" }));

	call("remove_logger", script_test::ref_variant(partial));
	call("remove_logger", script_test::ref_variant(bare));
	call("remove_logger", script_test::ref_variant(full));
	release(partial);
	release(full);
}

TEST_F(CoreBindLoggerTest, LanguageShutdownDropsItsLoggersOnly) {
	Ref<CoreBind::Logger> mine = make_logger(full_script, "mine");
	Ref<CoreBind::Logger> theirs = make_logger(other_language_script, "theirs");
	Ref<CoreBind::Logger> native;
	native.instantiate();
	call("add_logger", script_test::ref_variant(mine));
	call("add_logger", script_test::ref_variant(native));
	call("add_logger", script_test::ref_variant(theirs));

	wrapper->drop_loggers_of_language(language);
	print_line_text("after");
	EXPECT_EQ(received, std::vector<std::string>({ "theirs msg after\n" }));
	capture->clear();
	call("remove_logger", script_test::ref_variant(mine));
	EXPECT_EQ(capture->reports().size(), 1u);
	call("remove_logger", script_test::ref_variant(native));
	call("remove_logger", script_test::ref_variant(theirs));
	EXPECT_EQ(capture->reports().size(), 1u);
	release(mine);
	release(theirs);
}

TEST_F(CoreBindLoggerTest, DestroyingTheWrapperReleasesTheLoggers) {
	Ref<CoreBind::Logger> a = make_logger(full_script, "a");
	call("add_logger", script_test::ref_variant(a));
	EXPECT_EQ(a->get_reference_count(), 2);
	memdelete(wrapper);
	wrapper = memnew(CoreBind::OS);
	EXPECT_EQ(a->get_reference_count(), 1);
	// The old bridge stays installed with nothing to pass on.
	print_line_text("nobody");
	EXPECT_TRUE(received.empty());
	release(a);
}

} // namespace
