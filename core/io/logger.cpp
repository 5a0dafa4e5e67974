#include "core/io/logger.h"

#include "core/core_globals.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/engine_allocator.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

#include <cstdio>

bool Logger::should_log(bool p_err) {
	return (!p_err || CoreGlobals::print_error_messages) && (p_err || CoreGlobals::print_to_stdout);
}

void Logger::set_flush_stdout_on_print(bool value) {
	_flush_stdout_on_print = value;
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	(void)p_editor_notify;
	if (!should_log(true)) {
		return;
	}

	const char *err_type = "ERROR";
	switch (p_type) {
		case ERROR_TYPE_ERROR:
			err_type = "ERROR";
			break;
		case ERROR_TYPE_WARNING:
			err_type = "WARNING";
			break;
		case ERROR_TYPE_SCRIPT:
			err_type = "SCRIPT ERROR";
			break;
		case ERROR_TYPE_SHADER:
			err_type = "SHADER ERROR";
			break;
		default:
			err_type = "UNKNOWN ERROR";
			break;
	}

	const char *err_details = (p_rationale && *p_rationale) ? p_rationale : p_code;
	logf_error("%s: %s\n", err_type, err_details ? err_details : "");
	logf_error("   at: %s (%s:%i)\n", p_function ? p_function : "", p_file ? p_file : "", p_line);

	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			logf_error("%s\n", backtrace->format(3, 4).to_utf8().get_data());
		}
	}
}

void Logger::logf(const char *p_format, ...) {
	if (!should_log(false)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, false);
	va_end(argp);
}

void Logger::logf_error(const char *p_format, ...) {
	if (!should_log(true)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, true);
	va_end(argp);
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err)) {
		return;
	}
	if (p_err) {
		vfprintf(stderr, p_format, p_list);
	} else {
		vprintf(p_format, p_list);
		if (_flush_stdout_on_print) {
			// Keeps ordinary output in order with error output, which is not
			// buffered.
			fflush(stdout);
		}
	}
}

String RotatedFileLogger::strip_ansi_sequences(const String &p_text) {
	const char32_t *src = p_text.get_data();
	const int len = p_text.length();
	String result;
	int copied_from = 0;
	int i = 0;
	while (i < len) {
		if (src[i] != 0x1b || i + 1 >= len || src[i + 1] != '[') {
			i++;
			continue;
		}
		int j = i + 2;
		while (j < len && ((src[j] >= '0' && src[j] <= '9') || src[j] == ';')) {
			j++;
		}
		if (j < len && ((src[j] >= 'a' && src[j] <= 'z') || (src[j] >= 'A' && src[j] <= 'Z'))) {
			result += p_text.substr(copied_from, i - copied_from);
			i = j + 1;
			copied_from = i;
		} else {
			i++;
		}
	}
	if (copied_from == 0) {
		return p_text;
	}
	result += p_text.substr(copied_from);
	return result;
}

void RotatedFileLogger::clear_old_backups() {
	const int max_backups = max_files - 1; // The current log is one of the files.

	const String basename = base_path.get_file().get_basename();
	const String extension = base_path.get_extension();

	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}

	da->list_dir_begin();
	String f = da->get_next();
	// The time stamps are zero-padded from the year down, so ascending text
	// order is oldest first.
	Vector<String> backups;
	while (!f.is_empty()) {
		if (!da->current_is_dir() && f.begins_with(basename) && f.get_extension() == extension && f != base_path.get_file()) {
			backups.push_back(f);
		}
		f = da->get_next();
	}
	da->list_dir_end();
	backups.sort();

	if (backups.size() > max_backups) {
		const int64_t to_delete = backups.size() - max_backups;
		for (int64_t i = 0; i < to_delete; i++) {
			da->remove(backups[i]);
		}
	}
}

void RotatedFileLogger::rotate_file() {
	file.unref();

	if (FileAccess::exists(base_path)) {
		if (max_files > 1) {
			String timestamp;
			if (OS::get_singleton()) {
				const OS::DateTime dt = OS::get_singleton()->get_datetime(false);
				timestamp = vformat("%04d-%02d-%02dT%02d:%02d:%02d", dt.year, (int64_t)dt.month, (int64_t)dt.day, (int64_t)dt.hour, (int64_t)dt.minute, (int64_t)dt.second).replace(":", ".");
			}
			String backup_name = base_path.get_basename() + timestamp;
			if (!base_path.get_extension().is_empty()) {
				backup_name += "." + base_path.get_extension();
			}

			Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
			if (da.is_valid()) {
				da->copy(base_path, backup_name);
			}
			clear_old_backups();
		}
	} else {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	}

	file = FileAccess::open(base_path, FileAccess::WRITE);
	ERR_FAIL_COND_MSG(file.is_null(), "Failed to open log file for writing: " + base_path);
}

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files) :
		base_path(p_base_path.simplify_path()),
		max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_file();
}

void RotatedFileLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err) || file.is_null()) {
		return;
	}

	constexpr int static_buf_size = 512;
	char static_buf[static_buf_size];
	char *buf = static_buf;
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(buf, static_buf_size, p_format, p_list);
	if (len >= static_buf_size) {
		buf = (char *)Memory::alloc_static((size_t)len + 1);
		vsnprintf(buf, (size_t)len + 1, p_format, list_copy);
	}
	va_end(list_copy);

	if (len > 0) {
		String text;
		text.append_utf8(buf, len);
		file->store_string(strip_ansi_sequences(text));
	}

	if (len >= static_buf_size) {
		Memory::free_static(buf);
	}

	if (p_err || _flush_stdout_on_print) {
		// Errors must reach the file even if the process dies right after.
		file->flush();
	}
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers) :
		loggers(p_loggers) {
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!should_log(p_err)) {
		return;
	}
	for (int64_t i = 0; i < loggers.size(); ++i) {
		// Each logger consumes the argument list, so each gets its own copy.
		va_list list_copy;
		va_copy(list_copy, p_list);
		loggers[i]->logv(p_format, list_copy, p_err);
		va_end(list_copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!should_log(true)) {
		return;
	}
	for (int64_t i = 0; i < loggers.size(); ++i) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

void CompositeLogger::add_logger(Logger *p_logger) {
	loggers.push_back(p_logger);
}

CompositeLogger::~CompositeLogger() {
	for (int64_t i = 0; i < loggers.size(); ++i) {
		memdelete(loggers[i]);
	}
}
