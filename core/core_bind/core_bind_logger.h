#pragma once

#include "core/core_bind/core_bind_os.h"
#include "core/io/logger.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/os/mutex.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

namespace CoreBind {

// What scripts extend as "Logger": handed to OS.add_logger, it receives every
// message and error report the engine logs, on the thread that logged it,
// through its "_log_message" and "_log_error" overrides.
class Logger : public RefCounted {
	NRCLASS(Logger, RefCounted);

	// The native extension's overrides, looked up on first use.
	void *_nrvirtual_log_error = nullptr;
	void *_nrvirtual_log_message = nullptr;

protected:
	static void _bind_methods();

public:
	enum ErrorType {
		ERROR_TYPE_ERROR,
		ERROR_TYPE_WARNING,
		ERROR_TYPE_SCRIPT,
		ERROR_TYPE_SHADER,
	};

	// Turn the engine's logging arguments into script values and call the
	// overrides; an object without an override is skipped silently.
	virtual void forward_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, int32_t p_error_type, const TypedArray<ScriptBacktrace> &p_script_backtraces);
	virtual void forward_message(const String &p_message, bool p_error);
};

// Sits in the engine's composite logger beside the standard-stream and file
// loggers and passes every logged item to the script loggers in the order
// they were added. The engine's logger owns it.
class OS::LoggerBind : public ::Logger {
	// Guards the list while scripts add and remove loggers on one thread and
	// the engine logs on others. Logging works on a snapshot, so a logger
	// removed meanwhile stays alive until the item is passed on.
	Mutex loggers_mutex;

	Vector<Ref<CoreBind::Logger>> _snapshot();

public:
	Vector<Ref<CoreBind::Logger>> loggers;

	Mutex &get_mutex() { return loggers_mutex; }

	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;
	void clear();
};

} // namespace CoreBind

DECLARE_ENUM_TYPE(CoreBind::Logger::ErrorType)
