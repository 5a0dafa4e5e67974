#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/typedefs.h"

#include <cstdarg>

class CompositeLogger;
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
	// owned. Made with one standard-stream logger on the first output.
	CompositeLogger *_logger = nullptr;

	// Start-up timings: the start marks and the results, both keyed by
	// (context, what). Kept out of this header; measured from any thread.
	struct BenchmarkRecords;
	BenchmarkRecords *_benchmark = nullptr;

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
};
