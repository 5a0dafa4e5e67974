#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/typedefs.h"

#include <cstdarg>

class CompositeLogger;
class Dictionary;
class Logger;
class MainLoop;
class String;
template <typename T>
class Vector;

// The operating-system object: the base that every platform's OS derives
// from. It owns the process's standard output and error switches and routes
// printed text and error reports to the logger. The base writes to the C
// streams; platform OS objects replace these routes with their loggers.
class OS {
	static inline OS *singleton = nullptr;

	bool _stdout_enabled = true;
	bool _stderr_enabled = true;
	bool _verbose_stdout = false;

	// The main loop the start-up code handed over; owned from then on.
	MainLoop *_main_loop = nullptr;

	// Where the base output routes send printed text and error reports;
	// owned. Starts with one standard-stream logger.
	CompositeLogger *_logger = nullptr;

	// Start-up timings: the start marks and the results, both keyed by
	// (context, what). Kept out of this header; measured from any thread.
	struct BenchmarkRecords;
	BenchmarkRecords *_benchmark = nullptr;

	// What the start-up code handed over from the command line.
	String _execpath;
	List<String> _cmdline;
	List<String> _user_args;

	bool _low_processor_usage_mode = false;
	int _low_processor_usage_mode_sleep_usec = 10000;
	bool _delta_smoothing_enabled = false;

	// Whether the clean shutdown starts the engine again, and with what.
	bool _restart_on_exit = false;
	List<String> _restart_commandline;

protected:
	// The platform's output routes, called only when the matching switch is on.
	virtual void _logv(const char *p_format, va_list p_list, bool p_err);
	virtual void _log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type);

public:
	static OS *get_singleton() { return singleton; }

	OS();
	virtual ~OS();

	OS(const OS &) = delete;
	OS &operator=(const OS &) = delete;

	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	// Error reports routed by the error printer. Nothing is written while
	// standard-error output is off.
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);

	// Adds a logger to the composite (which takes ownership), creating the
	// composite when there is none; set_logger replaces the composite.
	void add_logger(Logger *p_logger);
	void set_logger(CompositeLogger *p_logger);

	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }
	bool is_stdout_verbose() const { return _verbose_stdout; }
	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }

	// Character-set conversion between text and bytes in the named encoding
	// (the locale's own when the name is empty), through the system's
	// converter (os_unix_charset.cpp). A failure is reported and gives an
	// empty result.
	virtual String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const;
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const;

	// The number of hardware threads the system reports, and the default
	// size of a thread pool, which is that number.
	virtual int get_processor_count() const;
	virtual int get_default_thread_pool_size() const { return get_processor_count(); }

	// What a native-extension load asks of open_dynamic_library. Only
	// resolved_path_out is read here: when set, it receives the path that
	// was actually opened.
	struct LibraryOpenOptions {
		bool set_library_path = false;
		String *resolved_path_out = nullptr;
		bool make_temporary_copies = false;
		const Vector<String> *dependency_paths = nullptr;
	};

	// The system's name ("Linux", "macOS", ...) and whether the running
	// engine has a feature tag: the name in lower case, the architecture and
	// word size, the build kind and the platform's own tags (os_features.cpp).
	virtual String get_name() const;
	// The system's locale; the base knows none and answers "en".
	virtual String get_locale() const;
	virtual bool has_feature(const String &p_feature) const;
	// Loads the extensions that the platform provides itself, after the
	// start-up list was loaded. None on the desktop platforms.
	virtual void add_platform_extensions() {}

	// Dynamic libraries through the system's loader (os_unix.cpp).
	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, LibraryOpenOptions *p_data = nullptr);
	virtual Error unload_dynamic_library(void *p_library_handle);
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional = false);

	// The folders the engine writes to. The base answers the working folder
	// ("."); platforms name their own.
	virtual String get_data_dir_name() const;
	virtual String resolve_user_data_dir(const String &p_user_dir) const;
	virtual String get_user_data_dir() const;
	virtual String get_temp_dir() const;
	// Where the platform keeps the running project's files (the base: the
	// project settings' resource folder) and the application bundle's
	// resources (the base: "."), both searched for the project file at
	// start-up (os_resource_dirs.cpp).
	virtual String get_resource_dir() const;
	virtual String get_bundle_resource_dir() const;

	// Microseconds since the engine started, from the system's monotonic
	// clock (os_unix.cpp).
	virtual uint64_t get_ticks_usec() const;
	uint64_t get_ticks_msec() const;

	// The system clock: the current date and time, in UTC or local time, the
	// local time zone, and seconds since the epoch (os_unix_time.cpp).
	struct DateTime {
		int64_t year = 0;
		int32_t month = 0;
		uint8_t day = 0;
		uint8_t weekday = 0;
		uint8_t hour = 0;
		uint8_t minute = 0;
		uint8_t second = 0;
		bool dst = false;
	};
	struct TimeZoneInfo {
		// Minutes east of UTC.
		int32_t bias = 0;
		String name;
	};
	virtual DateTime get_datetime(bool p_utc = false) const;
	virtual TimeZoneInfo get_time_zone_info() const;
	virtual double get_unix_time() const;

	// The main loop of the running game. set_main_loop takes ownership;
	// delete_main_loop frees it and empties the slot.
	virtual MainLoop *get_main_loop() const;
	virtual void set_main_loop(MainLoop *p_main_loop);
	virtual void delete_main_loop();

	// Start-up timings, reported at the end of start-up when benchmarking was
	// asked for ("--benchmark", "--benchmark-file").
	void set_use_benchmark(bool p_use_benchmark);
	bool is_use_benchmark_set() const;
	void set_benchmark_file(const String &p_benchmark_file);
	String get_benchmark_file() const;
	virtual void benchmark_begin_measure(const String &p_context, const String &p_what);
	virtual void benchmark_end_measure(const String &p_context, const String &p_what);
	// Writes the results as JSON to the benchmark file when one is set, else
	// prints them grouped by context.
	virtual void benchmark_dump();

	// The kinds of the standard streams, as scripts see them.
	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	// The executable and the arguments the engine was started with; the
	// user arguments are those after "--" or "++".
	virtual void set_command_line(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args);
	virtual String get_executable_path() const;
	virtual List<String> get_cmdline_args() const { return _cmdline; }
	virtual List<String> get_cmdline_user_args() const { return _user_args; }

	// Standard input, read with blocking calls (os_unix.cpp): one line of at
	// most p_buffer_size - 1 bytes without its line break, or at most
	// p_buffer_size raw bytes.
	virtual String read_string_from_stdin(int64_t p_buffer_size);
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size);
	virtual StdHandleType get_stdin_type() const;
	virtual StdHandleType get_stdout_type() const;
	virtual StdHandleType get_stderr_type() const;

	// Random bytes from the system's entropy source.
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes);
	virtual String get_system_ca_certificates() { return String(); }

	// MIDI inputs, through the MIDI driver when one exists.
	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	// Without a windowing system the alert goes to standard error.
	virtual void alert(const String &p_alert, const String &p_title = "ALERT!");

	virtual void set_low_processor_usage_mode(bool p_enabled) { _low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return _low_processor_usage_mode; }
	virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) { _low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int get_low_processor_usage_mode_sleep_usec() const { return _low_processor_usage_mode_sleep_usec; }
	void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
	bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }

	// No font lookup without a text server: empty answers.
	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;

	// Child processes (os_unix.cpp). execute waits for the program; with
	// r_pipe given it runs the command through the shell and appends its
	// output (and standard error when p_read_stderr) to r_pipe, holding
	// p_pipe_mutex while it appends. The others start the program and return.
	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false);
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true);
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, int64_t *r_child_id = nullptr, bool p_open_console = false);
	virtual Error create_instance(const List<String> &p_arguments, int64_t *r_child_id = nullptr);
	virtual Error open_with_program(const String &p_program_path, const List<String> &p_paths);
	virtual Error kill(const int64_t &p_pid);
	virtual int get_process_id() const;
	virtual bool is_process_running(const int64_t &p_pid) const;
	virtual int get_process_exit_code(const int64_t &p_pid) const;

	// The desktop's handlers; none without a desktop.
	virtual Error shell_open(const String &p_uri);
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);

	// The process environment (os_unix.cpp).
	virtual bool has_environment(const String &p_var) const;
	virtual String get_environment(const String &p_var) const;
	virtual void set_environment(const String &p_var, const String &p_value) const;
	virtual void unset_environment(const String &p_var) const;

	virtual String get_distribution_name() const { return String(); }
	virtual String get_version() const { return String(); }
	virtual String get_version_alias() const { return get_version(); }
	virtual Vector<String> get_video_adapter_driver_info() const { return Vector<String>(); }
	// The language part of the locale: en_US gives en, fil_PH gives fil.
	String get_locale_language() const;
	virtual String get_model_name() const { return "GenericDevice"; }
	virtual bool is_userfs_persistent() const { return true; }
	virtual String get_processor_name() const { return String(); }

	virtual uint64_t get_static_memory_usage() const;
	virtual uint64_t get_static_memory_peak_usage() const;
	// "physical", "free", "available" and "stack" in bytes; -1 where the
	// system does not tell (os_unix.cpp).
	virtual Dictionary get_memory_info() const;

	virtual Error move_to_trash(const String & /*p_path*/) { return FAILED; }
	virtual String get_system_dir(int /*p_dir*/, bool /*p_shared_storage*/ = true) const { return "."; }
	virtual String get_config_dir() const { return "."; }
	virtual String get_data_dir() const { return "."; }
	virtual String get_cache_dir() const { return "."; }
	virtual String get_unique_id() const { return String(); }

	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String & /*p_name*/) { return true; }
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}

	void set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const { return _restart_on_exit; }
	List<String> get_restart_on_exit_arguments() const { return _restart_commandline; }

	// Sleeps the calling thread (os_unix.cpp).
	virtual void delay_usec(uint32_t p_usec) const;
};
