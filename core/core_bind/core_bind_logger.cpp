#include "core/core_bind/core_bind_logger.h"

#include "core/extension/nrextension_class.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_common.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/os.h"

#include <cstdio>

namespace CoreBind {

namespace {

// The descriptions the two overridables are registered with; an extension's
// implementation is looked up by the signature hash of the same record.
const MethodInfo &log_error_info() {
	static const MethodInfo info = [] {
		MethodInfo mi("_log_error",
				PropertyInfo(Variant::STRING, "function"),
				PropertyInfo(Variant::STRING, "file"),
				PropertyInfo(Variant::INT, "line"),
				PropertyInfo(Variant::STRING, "code"),
				PropertyInfo(Variant::STRING, "rationale"),
				PropertyInfo(Variant::BOOL, "editor_notify"),
				PropertyInfo(Variant::INT, "error_type"),
				PropertyInfo(Variant::ARRAY, "script_backtraces", PROPERTY_HINT_ARRAY_TYPE, "ScriptBacktrace"));
		mi.flags = METHOD_FLAG_VIRTUAL;
		mi.arguments_metadata = { METHOD_ARG_METADATA_NONE, METHOD_ARG_METADATA_NONE, METHOD_ARG_METADATA_INT_IS_INT32, METHOD_ARG_METADATA_NONE, METHOD_ARG_METADATA_NONE, METHOD_ARG_METADATA_NONE, METHOD_ARG_METADATA_INT_IS_INT32, METHOD_ARG_METADATA_NONE };
		return mi;
	}();
	return info;
}

const MethodInfo &log_message_info() {
	static const MethodInfo info = [] {
		MethodInfo mi("_log_message", PropertyInfo(Variant::STRING, "message"), PropertyInfo(Variant::BOOL, "error"));
		mi.flags = METHOD_FLAG_VIRTUAL;
		return mi;
	}();
	return info;
}

String from_utf8(const char *p_text) {
	String text;
	if (p_text) {
		text.append_utf8(p_text);
	}
	return text;
}

// Offers the call to the object's script first, then to its native
// extension; nobody answering is not an error.
void call_override(Object *p_object, const StringName &p_name, void *&r_cache, const MethodInfo &p_info, const Variant **p_args, const NRExtensionConstTypePtr *p_native_args, int p_argcount) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance) {
		Callable::CallError ce;
		instance->call(p_name, p_args, p_argcount, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			return;
		}
	}

	const ObjectNRExtension *extension = p_object->get_extension();
	if (extension && p_object->get_extension_instance()) {
		if (r_cache == nullptr) {
			p_object->_nrvirtual_lookup_extension_method(p_info.signature_hash(), r_cache, p_name, false);
		}
		if (r_cache != reinterpret_cast<void *>(~uintptr_t(0))) {
			if (extension->call_virtual_with_data) {
				extension->call_virtual_with_data(p_object->get_extension_instance(), &p_name, r_cache, p_native_args, nullptr);
			} else {
				reinterpret_cast<NRExtensionClassCallVirtual>(r_cache)(p_object->get_extension_instance(), p_native_args, nullptr);
			}
		}
	}
}

} // namespace

void Logger::forward_error(const char *p_function, const char *p_file, int32_t p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, int32_t p_error_type, const TypedArray<ScriptBacktrace> &p_script_backtraces) {
	static const StringName name("_log_error", true);
	const String function = from_utf8(p_function);
	const String file = from_utf8(p_file);
	const String code = from_utf8(p_code);
	const String rationale = from_utf8(p_rationale);
	const Array backtraces = p_script_backtraces;

	const Variant args[8] = { function, file, p_line, code, rationale, p_editor_notify, p_error_type, backtraces };
	const Variant *argptrs[8];
	for (int i = 0; i < 8; i++) {
		argptrs[i] = &args[i];
	}

	// Extensions take integers as 64 bits and bools as one byte.
	const int64_t line = p_line;
	const uint8_t editor_notify = p_editor_notify ? 1 : 0;
	const int64_t error_type = p_error_type;
	const NRExtensionConstTypePtr native_args[8] = { &function, &file, &line, &code, &rationale, &editor_notify, &error_type, &backtraces };

	call_override(this, name, _nrvirtual_log_error, log_error_info(), argptrs, native_args, 8);
}

void Logger::forward_message(const String &p_message, bool p_error) {
	static const StringName name("_log_message", true);
	const Variant args[2] = { p_message, p_error };
	const Variant *argptrs[2] = { &args[0], &args[1] };
	const uint8_t error = p_error ? 1 : 0;
	const NRExtensionConstTypePtr native_args[2] = { &p_message, &error };
	call_override(this, name, _nrvirtual_log_message, log_message_info(), argptrs, native_args, 2);
}

void Logger::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();
	::ClassDB::add_virtual_method(class_name, log_error_info(), true, { "function", "file", "line", "code", "rationale", "editor_notify", "error_type", "script_backtraces" });
	::ClassDB::add_virtual_method(class_name, log_message_info(), true, { "message", "error" });

	const StringName error_type = "ErrorType";
	::ClassDB::bind_integer_constant(class_name, error_type, "ERROR_TYPE_ERROR", ERROR_TYPE_ERROR);
	::ClassDB::bind_integer_constant(class_name, error_type, "ERROR_TYPE_WARNING", ERROR_TYPE_WARNING);
	::ClassDB::bind_integer_constant(class_name, error_type, "ERROR_TYPE_SCRIPT", ERROR_TYPE_SCRIPT);
	::ClassDB::bind_integer_constant(class_name, error_type, "ERROR_TYPE_SHADER", ERROR_TYPE_SHADER);
}

Vector<Ref<CoreBind::Logger>> OS::LoggerBind::_snapshot() {
	MutexGuard guard(loggers_mutex);
	return loggers;
}

void OS::LoggerBind::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err)) {
		return;
	}
	const Vector<Ref<CoreBind::Logger>> targets = _snapshot();
	if (targets.is_empty()) {
		return;
	}

	// Most messages fit the stack buffer; longer ones are formatted again
	// into a buffer of their exact size.
	char buf[1024] = {};
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(buf, sizeof(buf), p_format, p_list);
	char *text = buf;
	char *allocated = nullptr;
	if (len >= (int)sizeof(buf)) {
		allocated = (char *)memalloc((size_t)len + 1);
		vsnprintf(allocated, (size_t)len + 1, p_format, list_copy);
		text = allocated;
	}
	va_end(list_copy);

	String message;
	if (len > 0) {
		message.append_utf8(text, len);
	}
	for (const Ref<CoreBind::Logger> &logger : targets) {
		logger->forward_message(message, p_err);
	}

	if (allocated) {
		memfree(allocated);
	}
}

void OS::LoggerBind::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!should_log(true)) {
		return;
	}
	const Vector<Ref<CoreBind::Logger>> targets = _snapshot();
	if (targets.is_empty()) {
		return;
	}

	TypedArray<ScriptBacktrace> backtraces;
	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		backtraces.push_back(Variant(static_cast<Object *>(backtrace.ptr())));
	}
	for (const Ref<CoreBind::Logger> &logger : targets) {
		logger->forward_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, (int32_t)p_type, backtraces);
	}
}

void OS::LoggerBind::clear() {
	Vector<Ref<CoreBind::Logger>> released;
	{
		MutexGuard guard(loggers_mutex);
		released = loggers;
		loggers.clear();
	}
	// The references go here, outside the lock: a logger's end may log.
}

void OS::add_logger(RequiredParam<Logger> rp_logger) {
	ERR_FAIL_REQUIRED_PARAM(rp_logger);
	Ref<Logger> p_logger = rp_logger.ptr();

	if (!logger_bind) {
		logger_bind = memnew(LoggerBind);
		::OS::get_singleton()->add_logger(logger_bind);
	}

	MutexGuard guard(logger_bind->get_mutex());
	ERR_FAIL_COND_MSG(logger_bind->loggers.find(p_logger) != -1, "Could not add logger, as it has already been added.");
	logger_bind->loggers.push_back(p_logger);
}

void OS::remove_logger(RequiredParam<Logger> rp_logger) {
	ERR_FAIL_REQUIRED_PARAM(rp_logger);
	Ref<Logger> p_logger = rp_logger.ptr();

	// Declared before the lock so that the last reference, when it is ours,
	// goes after the list is unlocked.
	Ref<Logger> released = p_logger;
	std::unique_lock<Mutex::StdMutexType> lock;
	if (logger_bind) {
		lock = std::unique_lock<Mutex::StdMutexType>(logger_bind->get_mutex().native());
	}
	ERR_FAIL_COND_MSG(!logger_bind || logger_bind->loggers.find(p_logger) == -1, "Could not remove logger, as it hasn't been added.");
	logger_bind->loggers.erase(p_logger);
}

void OS::drop_loggers_of_language(ScriptLanguage *p_language) {
	if (!logger_bind) {
		return;
	}
	Vector<Ref<Logger>> dropped;
	MutexGuard guard(logger_bind->get_mutex());
	for (const Ref<Logger> &logger : logger_bind->loggers) {
		ScriptInstance *instance = logger->get_script_instance();
		if (instance && instance->get_language() == p_language) {
			dropped.push_back(logger);
		}
	}
	for (const Ref<Logger> &logger : dropped) {
		logger_bind->loggers.erase(logger);
	}
}

} // namespace CoreBind
