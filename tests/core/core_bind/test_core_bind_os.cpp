#include "core/core_bind/core_bind_os.h"

#include "core/io/dir_access_unix.h"
#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

std::string utf8(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

// An engine OS that records what the wrapper hands it for the operations
// whose platform answers are fixed, and keeps its output off the test log.
class RecordingOS : public ::OS {
public:
	mutable int feature_queries = 0;
	mutable std::vector<std::string> calls;

	bool has_feature(const String &p_feature) const override {
		feature_queries++;
		return p_feature == "recorded";
	}
	String get_system_dir(int p_dir, bool p_shared_storage) const override {
		calls.push_back("system_dir " + std::to_string(p_dir) + (p_shared_storage ? " shared" : " private"));
		return "/docs";
	}
	String get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const override {
		calls.push_back("font " + utf8(p_font_name) + " " + std::to_string(p_weight) + " " + std::to_string(p_stretch) + (p_italic ? " italic" : " upright"));
		return String();
	}
	Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const override {
		calls.push_back("font_for_text " + utf8(p_font_name) + " " + utf8(p_text) + " [" + utf8(p_locale) + "] [" + utf8(p_script) + "] " + std::to_string(p_weight) + " " + std::to_string(p_stretch) + (p_italic ? " italic" : " upright"));
		return Vector<String>();
	}
	Error shell_open(const String &p_uri) override {
		calls.push_back("shell_open " + utf8(p_uri));
		return OK;
	}
	Error shell_show_in_file_manager(String p_path, bool p_open_folder) override {
		calls.push_back("show " + utf8(p_path) + (p_open_folder ? " folder" : " file"));
		return OK;
	}
};

class CoreBindOSTest : public testing::Test {
protected:
	RecordingOS *engine_os = nullptr;
	CoreBind::OS *wrapper = nullptr;

	void SetUp() override {
		engine_os = new RecordingOS;
		engine_os->set_logger(memnew(CompositeLogger(Vector<::Logger *>())));
		ClassDB::register_class<CoreBind::OS>();
		wrapper = memnew(CoreBind::OS);
	}
	void TearDown() override {
		memdelete(wrapper);
		delete engine_os;
	}

	// Calls a bound method the way scripts do.
	Variant call(const char *p_method, const Vector<Variant> &p_args = Vector<Variant>()) {
		const Variant *args[8];
		for (int i = 0; i < p_args.size(); i++) {
			args[i] = &p_args[i];
		}
		Callable::CallError ce;
		const Variant ret = wrapper->callp(p_method, args, p_args.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}

	static List<String> list(std::initializer_list<const char *> p_items) {
		List<String> result;
		for (const char *item : p_items) {
			result.push_back(String(item));
		}
		return result;
	}

	static Vector<String> strings(std::initializer_list<const char *> p_items) {
		Vector<String> list;
		for (const char *item : p_items) {
			list.push_back(String(item));
		}
		return list;
	}

	// Waits until the child has ended, as far as the engine can tell.
	void wait_for_end(int p_pid) {
		for (int i = 0; i < 500 && bool(call("is_process_running", { p_pid })); i++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
	}
};

TEST_F(CoreBindOSTest, RegistersTheClassWithItsEnumsAndProperties) {
	EXPECT_EQ(CoreBind::OS::get_singleton(), wrapper);
	EXPECT_TRUE(ClassDB::class_exists("OS"));
	const char *methods[] = { "execute", "execute_with_pipe", "create_process", "kill", "delay_msec", "get_system_dir", "has_feature", "add_logger", "remove_logger", "get_entropy" };
	for (const char *method : methods) {
		EXPECT_TRUE(ClassDB::has_method("OS", method)) << method;
	}

	struct Constant {
		const char *name;
		const char *enumeration;
		int64_t value;
	};
	const Constant constants[] = {
		{ "RENDERING_DRIVER_METAL", "RenderingDriver", 3 },
		{ "SYSTEM_DIR_DOCUMENTS", "SystemDir", 2 },
		{ "SYSTEM_DIR_RINGTONES", "SystemDir", 7 },
		{ "STD_HANDLE_PIPE", "StdHandleType", 3 },
		{ "STD_HANDLE_UNKNOWN", "StdHandleType", 4 },
	};
	for (const Constant &c : constants) {
		bool valid = false;
		EXPECT_EQ(ClassDB::get_integer_constant("OS", c.name, &valid), c.value) << c.name;
		EXPECT_TRUE(valid) << c.name;
		EXPECT_EQ(utf8(ClassDB::get_integer_constant_enum("OS", c.name)), c.enumeration) << c.name;
	}

	// The property reads the engine's value; the recorded defaults are the
	// class's, not the engine's.
	engine_os->set_low_processor_usage_mode_sleep_usec(1234);
	bool valid = false;
	EXPECT_EQ(int(wrapper->get("low_processor_usage_mode_sleep_usec", &valid)), 1234);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(ClassDB::class_get_default_property_value("OS", "low_processor_usage_mode_sleep_usec", &valid)), 6900);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::class_get_default_property_value("OS", "low_processor_usage_mode", &valid), Variant(false));
	EXPECT_TRUE(valid);
	wrapper->set("delta_smoothing", true);
	EXPECT_TRUE(engine_os->is_delta_smoothing_enabled());
}

TEST_F(CoreBindOSTest, ExecuteCapturesOutputIntoTheCallersArray) {
	// Without an output array the text goes nowhere; the exit code comes back.
	EXPECT_EQ(int(call("execute", { "/bin/sh", strings({ "-c", "echo dropped; exit 3" }) })), 3);

	Array output;
	output.push_back("first");
	output.push_back("second");
	EXPECT_EQ(int(call("execute", { "/bin/sh", strings({ "-c", "echo one; echo two" }), output })), 0);
	ASSERT_EQ(output.size(), 3);
	EXPECT_EQ(utf8(output[0]), "first");
	EXPECT_EQ(utf8(output[2]), "one\ntwo\n");

	// Words reach the program as they are, whatever the shell would make of them.
	Array echoed;
	EXPECT_EQ(int(call("execute", { "/bin/echo", strings({ "a b", "'q'", "$HOME", "`id`", "\"x\"" }), echoed })), 0);
	ASSERT_EQ(echoed.size(), 1);
	EXPECT_EQ(utf8(echoed[0]), "a b 'q' $HOME `id` \"x\"\n");

	// Error output joins the text only when asked for.
	Array quiet;
	Array loud;
	call("execute", { "/bin/sh", strings({ "-c", "echo out; echo err >&2" }), quiet, false });
	call("execute", { "/bin/sh", strings({ "-c", "echo out; echo err >&2" }), loud, true });
	EXPECT_EQ(utf8(quiet[0]), "out\n");
	EXPECT_EQ(utf8(loud[0]), "out\nerr\n");

	// A program that cannot be started still leaves one (empty) element.
	Array missing;
	EXPECT_NE(int(call("execute", { "/nonexistent/program", Vector<String>(), missing })), 0);
	ASSERT_EQ(missing.size(), 1);
	EXPECT_EQ(utf8(missing[0]), "");
}

TEST_F(CoreBindOSTest, ExecuteWithoutCaptureWaitsForTheProgram) {
	int exit_code = -5;
	EXPECT_EQ(engine_os->execute("/bin/sh", list({ "-c", "exit 4" }), nullptr, &exit_code), OK);
	EXPECT_EQ(exit_code, 4);
	// A program that cannot start ends its child the way a kill does.
	ErrorCapture capture;
	EXPECT_EQ(engine_os->execute("/nonexistent/program", List<String>(), nullptr, &exit_code), OK);
	EXPECT_EQ(exit_code, 9);
}

TEST_F(CoreBindOSTest, ChildProcessesAreStartedWatchedAndKilled) {
	const int sleeper = call("create_process", { "/bin/sleep", strings({ "30" }) });
	ASSERT_GT(sleeper, 0);
	EXPECT_TRUE(bool(call("is_process_running", { sleeper })));
	EXPECT_EQ(int(call("get_process_exit_code", { sleeper })), -1);
	EXPECT_EQ(int(call("kill", { sleeper })), int(OK));

	const int quick = call("create_process", { "/bin/sh", strings({ "-c", "exit 7" }) });
	ASSERT_GT(quick, 0);
	wait_for_end(quick);
	EXPECT_FALSE(bool(call("is_process_running", { quick })));
	{
		// The ending is remembered: asking again reports nothing.
		ErrorCapture capture;
		EXPECT_EQ(int(call("get_process_exit_code", { quick })), 7);
		EXPECT_EQ(int(call("get_process_exit_code", { quick })), 7);
		EXPECT_TRUE(capture.reports().empty());
	}

	// A program that cannot be started shows as a child ended by signal 9.
	const int failed = call("create_process", { "/nonexistent/program", Vector<String>() });
	ASSERT_GT(failed, 0);
	wait_for_end(failed);
	EXPECT_EQ(int(call("get_process_exit_code", { failed })), 9);

	// Ids that address groups of processes, or none, are refused.
	EXPECT_EQ(int(call("kill", { -1 })), int(ERR_INVALID_PARAMETER));
	EXPECT_EQ(int(call("kill", { 0 })), int(ERR_INVALID_PARAMETER));
	{
		ErrorCapture capture;
		EXPECT_FALSE(bool(call("is_process_running", { -1 })));
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "The process -1 does not exist or is not a child of the calling process.");
	}

	EXPECT_EQ(int(call("get_process_id")), int(getpid()));
}

TEST_F(CoreBindOSTest, EnvironmentIsReadChangedAndValidated) {
	String value;
	value.append_utf8("value é");
	call("set_environment", { "NIVRA_OSBIND_TEST", value });
	EXPECT_TRUE(bool(call("has_environment", { "NIVRA_OSBIND_TEST" })));
	EXPECT_EQ(utf8(call("get_environment", { "NIVRA_OSBIND_TEST" })), "value é");
	EXPECT_STREQ(getenv("NIVRA_OSBIND_TEST"), "value é");
	call("set_environment", { "NIVRA_OSBIND_TEST", "" });
	EXPECT_TRUE(bool(call("has_environment", { "NIVRA_OSBIND_TEST" })));
	call("unset_environment", { "NIVRA_OSBIND_TEST" });
	EXPECT_FALSE(bool(call("has_environment", { "NIVRA_OSBIND_TEST" })));
	EXPECT_EQ(utf8(call("get_environment", { "NIVRA_OSBIND_TEST" })), "");

	ErrorCapture capture;
	call("set_environment", { "", "x" });
	call("unset_environment", { "A=B" });
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_var.is_empty() || p_var.contains_char('=')\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Invalid environment variable name '', cannot be empty or include '='.");
	EXPECT_EQ(capture.reports()[1].message, "Invalid environment variable name 'A=B', cannot be empty or include '='.");
	EXPECT_FALSE(bool(call("has_environment", { "A" })));
}

TEST_F(CoreBindOSTest, OptionalArgumentsGetTheirDefaults) {
	EXPECT_EQ(utf8(call("get_system_dir", { int(CoreBind::OS::SYSTEM_DIR_DOCUMENTS) })), "/docs");
	call("get_system_dir", { int(CoreBind::OS::SYSTEM_DIR_MUSIC), false });
	call("get_system_font_path", { "Sans" });
	call("get_system_font_path_for_text", { "Sans", "abc" });
	const std::vector<std::string> expected = {
		"system_dir 2 shared",
		"system_dir 5 private",
		"font Sans 400 100 upright",
		"font_for_text Sans abc [] [] 400 100 upright",
	};
	EXPECT_EQ(engine_os->calls, expected);

	call("set_restart_on_exit", { true, strings({ "--editor" }) });
	EXPECT_TRUE(bool(call("is_restart_on_exit_set")));
	EXPECT_EQ(Vector<String>(call("get_restart_on_exit_arguments")), strings({ "--editor" }));
	call("set_restart_on_exit", { false });
	EXPECT_FALSE(bool(call("is_restart_on_exit_set")));
	EXPECT_TRUE(Vector<String>(call("get_restart_on_exit_arguments")).is_empty());

	EXPECT_TRUE(Vector<String>(call("get_cmdline_args")).is_empty());
	engine_os->set_command_line("/bin/engine", list({ "--a", "b" }), list({ "u" }));
	EXPECT_EQ(Vector<String>(call("get_cmdline_args")), strings({ "--a", "b" }));
	EXPECT_EQ(Vector<String>(call("get_cmdline_user_args")), strings({ "u" }));
}

TEST_F(CoreBindOSTest, DesktopShellWarnsAboutEnginePaths) {
	struct Case {
		const char *method;
		const char *path;
		const char *warning;
	};
	const Case cases[] = {
		{ "shell_open", "res://a.png", "Attempting to open an URL with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Nivra-specific path to a system path before opening it with `OS.shell_open()`." },
		{ "shell_open", "user://save", "Attempting to open an URL with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Nivra-specific path to a system path before opening it with `OS.shell_open()`." },
		{ "shell_open", "https://example.com/res://", nullptr },
		{ "shell_show_in_file_manager", "res://user://x", "Attempting to explore file path with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Nivra-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`." },
		{ "shell_show_in_file_manager", "user://x", "Attempting to explore file path with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Nivra-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`." },
		{ "shell_show_in_file_manager", "/tmp", nullptr },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		engine_os->calls.clear();
		EXPECT_EQ(int(call(c.method, { c.path })), int(OK));
		// The text is passed on unchanged in every case.
		ASSERT_EQ(engine_os->calls.size(), 1u);
		EXPECT_NE(engine_os->calls[0].find(c.path), std::string::npos);
		if (c.warning) {
			ASSERT_EQ(capture.reports().size(), 1u) << c.path;
			EXPECT_EQ(capture.reports()[0].error, c.warning);
			EXPECT_EQ(capture.reports()[0].type, int(ERR_HANDLER_WARNING));
		} else {
			EXPECT_TRUE(capture.reports().empty()) << c.path;
		}
	}
}

TEST_F(CoreBindOSTest, ShowInFileManagerOpensTheFolder) {
	DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
	char folder_template[] = "/tmp/nivra_osbind_XXXXXX";
	ASSERT_NE(mkdtemp(folder_template), nullptr);
	const String folder = String(folder_template);
	// The engine's own default: a file shows its folder, a folder itself.
	engine_os->calls.clear();
	EXPECT_EQ(engine_os->::OS::shell_show_in_file_manager(folder + "/missing.txt"), OK);
	EXPECT_EQ(engine_os->::OS::shell_show_in_file_manager(String("file://") + folder), OK);
	const std::vector<std::string> expected = { "shell_open file://" + utf8(folder), "shell_open file://" + utf8(folder) };
	EXPECT_EQ(engine_os->calls, expected);
	rmdir(folder_template);
}

TEST_F(CoreBindOSTest, NegativeDelaysAreRefused) {
	ErrorCapture capture;
	const auto start = std::chrono::steady_clock::now();
	call("delay_msec", { -1 });
	call("delay_usec", { -20 });
	call("delay_msec", { 0 });
	call("delay_usec", { 0 });
	call("delay_msec", { 2 });
	EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "delay_msec");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_msec < 0\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Can't sleep for -1 milliseconds. The delay provided must be greater than or equal to 0 milliseconds.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"p_usec < 0\" is true.");
	EXPECT_EQ(capture.reports()[1].message, "Can't sleep for -20 microseconds. The delay provided must be greater than or equal to 0 microseconds.");
}

TEST_F(CoreBindOSTest, CrashEndsTheProcessAtOnce) {
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_EXIT(call("crash", { "boom" }), testing::KilledBySignal(SIGILL), "");
}

TEST_F(CoreBindOSTest, EntropyFillsTheAskedSize) {
	ErrorCapture capture;
	EXPECT_TRUE(Vector<uint8_t>(call("get_entropy", { 0 })).is_empty());
	EXPECT_TRUE(capture.reports().empty());
	const Vector<uint8_t> a = call("get_entropy", { 1000 });
	const Vector<uint8_t> b = call("get_entropy", { 1000 });
	ASSERT_EQ(a.size(), 1000);
	EXPECT_NE(a, b);
	// Past the first 256-byte read too.
	bool tail_filled = false;
	for (int i = 256; i < 1000; i++) {
		tail_filled = tail_filled || a[i] != 0;
	}
	EXPECT_TRUE(tail_filled);
	EXPECT_TRUE(Vector<uint8_t>(call("get_entropy", { -1 })).is_empty());
	EXPECT_FALSE(capture.reports().empty());
}

TEST_F(CoreBindOSTest, FeaturesAreAskedOncePerTag) {
	EXPECT_TRUE(bool(call("has_feature", { "recorded" })));
	EXPECT_TRUE(bool(call("has_feature", { "recorded" })));
	EXPECT_FALSE(bool(call("has_feature", { "unknown" })));
	EXPECT_FALSE(bool(call("has_feature", { "unknown" })));
	EXPECT_FALSE(bool(call("has_feature", { "Recorded" })));
	EXPECT_EQ(engine_os->feature_queries, 3);
}

TEST_F(CoreBindOSTest, ConstantAnswersAndThreads) {
	EXPECT_TRUE(bool(call("is_debug_build")));
	EXPECT_EQ(uint64_t(call("get_main_thread_id")), 1u);
	EXPECT_EQ(uint64_t(call("get_thread_caller_id")), 1u);
	uint64_t from_other_thread = 0;
	std::thread other([&]() { from_other_thread = wrapper->get_main_thread_id(); });
	other.join();
	EXPECT_EQ(from_other_thread, 1u);

	Dictionary info = call("get_memory_info");
	const char *keys[] = { "physical", "free", "available", "stack" };
	ASSERT_EQ(info.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(utf8(info.get_key_at_index(i)), keys[i]);
	}
	EXPECT_GT(int64_t(info["physical"]), 0);
}

TEST_F(CoreBindOSTest, CompatibilitySignaturesStayReachable) {
	const Vector<uint32_t> pipe_hashes = ClassDB::get_method_compatibility_hashes("OS", "execute_with_pipe");
	ASSERT_EQ(pipe_hashes.size(), 1);
	MethodBind *old_pipe = ClassDB::get_method_with_compatibility("OS", "execute_with_pipe", pipe_hashes[0]);
	ASSERT_NE(old_pipe, nullptr);
	EXPECT_EQ(old_pipe->get_argument_count(), 2);
	EXPECT_EQ(ClassDB::get_method("OS", "execute_with_pipe")->get_argument_count(), 3);
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("OS", "read_string_from_stdin").size(), 2);
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("OS", "read_buffer_from_stdin").size(), 1);
}

TEST_F(CoreBindOSTest, StandardInputIsReadByLineAndByBytes) {
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	const int saved_stdin = dup(STDIN_FILENO);
	ASSERT_GE(saved_stdin, 0);
	ASSERT_GE(dup2(fds[0], STDIN_FILENO), 0);

	ASSERT_EQ(write(fds[1], "xyz", 3), 3);
	EXPECT_EQ(Vector<uint8_t>(call("read_buffer_from_stdin", { int64_t(1024) })).size(), 3);
	EXPECT_EQ(int(call("get_stdin_type")), int(CoreBind::OS::STD_HANDLE_PIPE));

	ASSERT_EQ(write(fds[1], "abc\r\n", 5), 5);
	EXPECT_EQ(utf8(call("read_string_from_stdin")), "abc");
	close(fds[1]);
	EXPECT_EQ(utf8(call("read_string_from_stdin", { int64_t(16) })), "");

	dup2(saved_stdin, STDIN_FILENO);
	close(saved_stdin);
	close(fds[0]);
	clearerr(stdin);
}

} // namespace
