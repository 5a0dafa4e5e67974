#include "core/os/os.h"

#include "core/string/ustring.h"

#include <cstdio>
#include <thread>

OS::OS() {
	singleton = this;
}

OS::~OS() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void OS::_logv(const char *p_format, va_list p_list, bool p_err) {
	FILE *stream = p_err ? stderr : stdout;
	vfprintf(stream, p_format, p_list);
	fflush(stream);
}

void OS::_log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type) {
	(void)p_editor_notify;
	const char *text = (p_rationale && p_rationale[0]) ? p_rationale : p_code;
	fprintf(stderr, "%s: %s\n", error_handler_type_prefix(p_type), text);
	if (p_function && p_file) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
	fflush(stderr);
}

void OS::print(const char *p_format, ...) {
	if (!_stdout_enabled) {
		return;
	}
	va_list args;
	va_start(args, p_format);
	_logv(p_format, args, false);
	va_end(args);
}

void OS::print_rich(const char *p_format, ...) {
	if (!_stdout_enabled) {
		return;
	}
	va_list args;
	va_start(args, p_format);
	_logv(p_format, args, false);
	va_end(args);
}

void OS::printerr(const char *p_format, ...) {
	if (!_stderr_enabled) {
		return;
	}
	va_list args;
	va_start(args, p_format);
	_logv(p_format, args, true);
	va_end(args);
}

void OS::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!_stderr_enabled) {
		return;
	}
	_log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
}

Vector<uint8_t> OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
	(void)p_encoding;
	(void)p_string;
	return Vector<uint8_t>();
}

int OS::get_processor_count() const {
	return (int)std::thread::hardware_concurrency();
}

String OS::get_data_dir_name() const {
	return "nivra";
}

String OS::resolve_user_data_dir(const String &p_user_dir) const {
	(void)p_user_dir;
	return ".";
}

String OS::get_user_data_dir() const {
	// The project's name and custom folder come from the project settings
	// store; until a project names itself, its data lives in the unnamed
	// project's folder.
	return resolve_user_data_dir(get_data_dir_name().path_join("app_userdata").path_join("[unnamed project]"));
}

String OS::get_temp_dir() const {
	return ".";
}
