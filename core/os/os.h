#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <cstdarg>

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

	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }
	bool is_stdout_verbose() const { return _verbose_stdout; }
	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }

	// Character-set conversion of text to the named encoding. Only platforms
	// know encodings: the base gives an empty array.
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

	// Microseconds since the engine started, from the system's monotonic
	// clock (os_unix.cpp).
	virtual uint64_t get_ticks_usec() const;
};
