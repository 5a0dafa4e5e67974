#pragma once

#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstdarg>

class FileAccess;

// The sinks behind everything the engine prints. The OS hands ordinary and
// error-stream text to logv and error reports to log_error. The process-wide
// switches print_to_stdout and print_error_messages (CoreGlobals) silence
// ordinary output and errors in every logger.
class Logger {
protected:
	bool should_log(bool p_err);

	static inline bool _flush_stdout_on_print = true;

public:
	enum ErrorType {
		ERROR_TYPE_ERROR,
		ERROR_TYPE_WARNING,
		ERROR_TYPE_SCRIPT,
		ERROR_TYPE_SHADER
	};

	static void set_flush_stdout_on_print(bool value);

	virtual void logv(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;
	// Writes "<prefix>: <rationale, or the code when there is none>", then
	// "   at: <function> (<file>:<line>)", then each non-empty backtrace, as
	// separate error-stream pieces through logv.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});

	void logf(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void logf_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	virtual ~Logger() {}
};

// Writes to the process's standard output and standard error streams.
class StdLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override;
	~StdLogger() override {}
};

// Writes to a log file that is started afresh on every run. The previous
// log is kept as a backup named after the time of the rotation
// (name<date>T<hh.mm.ss>.ext) and the oldest backups are removed, so that
// max_files files remain: the current log and max_files - 1 backups.
// Terminal colour sequences are removed from what is written.
class RotatedFileLogger : public Logger {
	String base_path;
	int max_files;

	Ref<FileAccess> file;

	void clear_old_backups();
	void rotate_file();

public:
	// Removes every terminal escape sequence of the form ESC "[" digits and
	// semicolons, then one letter.
	static String strip_ansi_sequences(const String &p_text);

	explicit RotatedFileLogger(const String &p_base_path, int p_max_files = 10);

	void logv(const char *p_format, va_list p_list, bool p_err) override;
};

// Passes every call on to the loggers it holds, in order. It owns them and
// frees them when it is destroyed.
class CompositeLogger : public Logger {
	Vector<Logger *> loggers;

public:
	explicit CompositeLogger(const Vector<Logger *> &p_loggers);

	void logv(const char *p_format, va_list p_list, bool p_err) override;
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;

	void add_logger(Logger *p_logger);

	~CompositeLogger() override;
};
