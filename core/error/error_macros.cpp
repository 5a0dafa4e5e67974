#include "core/error/error_macros.h"

#include "core/core_globals.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <cstdio>

static ErrorHandlerEntry *error_handler_list = nullptr;
// Set while this thread is inside the routed part of a report; a report made
// then (from a logger or a handler) is printed directly instead of recursing.
static thread_local bool is_printing_error = false;

static const char *NESTED_ERROR_PREFACE = "While attempting to print an error, another error was printed:\n";

const char *error_handler_type_prefix(int p_type) {
	switch (p_type) {
		case ERR_HANDLER_ERROR:
			return "ERROR";
		case ERR_HANDLER_WARNING:
			return "WARNING";
		case ERR_HANDLER_SCRIPT:
			return "SCRIPT ERROR";
		case ERR_HANDLER_SHADER:
			return "SHADER ERROR";
	}
	return "UNKNOWN ERROR";
}

void add_error_handler(ErrorHandlerEntry *p_handler) {
	// Unlink first so that registering an entry twice moves it to the front
	// instead of linking it into the list twice.
	remove_error_handler(p_handler);

	global_recursive_lock();
	p_handler->next = error_handler_list;
	error_handler_list = p_handler;
	global_recursive_unlock();
}

void remove_error_handler(const ErrorHandlerEntry *p_handler) {
	global_recursive_lock();

	ErrorHandlerEntry *prev = nullptr;
	ErrorHandlerEntry *l = error_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				error_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}

	global_recursive_unlock();
}

static void _err_print_direct(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, ErrorHandlerType p_type) {
	const char *text = (p_message && p_message[0]) ? p_message : p_error;
	fprintf(stderr, "%s: %s\n", error_handler_type_prefix(p_type), text ? text : "");
	if (p_function && p_file) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
}

static void _call_error_handlers(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	global_recursive_lock();
	ErrorHandlerEntry *l = error_handler_list;
	while (l) {
		l->errfunc(l->userdata, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
		// Follow the link only now: a handler may unlink entries while it
		// runs. Its own entry keeps its link when removed, and an entry it
		// removed further on is skipped instead of called.
		l = l->next;
	}
	global_recursive_unlock();
}

void err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	if (!CoreGlobals::output_ready) {
		_err_print_direct(p_function, p_file, p_line, p_error, p_message, p_type);
		return;
	}

	if (is_printing_error) {
		fprintf(stderr, "%s", NESTED_ERROR_PREFACE);
		_err_print_direct(p_function, p_file, p_line, p_error, p_message, p_type);
		return;
	}

	is_printing_error = true;

	OS *os = OS::get_singleton();
	if (os) {
		os->log_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	} else {
		_err_print_direct(p_function, p_file, p_line, p_error, p_message, p_type);
	}

	_call_error_handlers(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);

	is_printing_error = false;
}

void err_print_error_without_message(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

void err_print_error_with_string_message(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	CharBuffer message = p_message.to_utf8();
	err_print_error(p_function, p_file, p_line, p_error, message.get_data(), p_editor_notify, p_type);
}

void err_print_error_with_string_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, ErrorHandlerType p_type) {
	CharBuffer error = p_error.to_utf8();
	err_print_error(p_function, p_file, p_line, error.get_data(), "", p_editor_notify, p_type);
}

void err_print_error_with_string_error_and_c_message(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	CharBuffer error = p_error.to_utf8();
	err_print_error(p_function, p_file, p_line, error.get_data(), p_message, p_editor_notify, p_type);
}

void err_print_error_with_string_error_and_message(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	CharBuffer error = p_error.to_utf8();
	CharBuffer message = p_message.to_utf8();
	err_print_error(p_function, p_file, p_line, error.get_data(), message.get_data(), p_editor_notify, p_type);
}

void err_print_error_line(const String &p_text, ErrorHandlerType p_type) {
	CharBuffer text = p_text.to_utf8();
	const char *prefix = error_handler_type_prefix(p_type);

	if (!CoreGlobals::output_ready) {
		fprintf(stderr, "%s: %s\n", prefix, text.get_data());
		return;
	}

	if (is_printing_error) {
		fprintf(stderr, "%s", NESTED_ERROR_PREFACE);
		fprintf(stderr, "%s: %s\n", prefix, text.get_data());
		return;
	}

	is_printing_error = true;

	OS *os = OS::get_singleton();
	if (os) {
		os->printerr("%s: %s\n", prefix, text.get_data());
	} else {
		fprintf(stderr, "%s: %s\n", prefix, text.get_data());
	}

	_call_error_handlers("", "", 0, text.get_data(), "", false, p_type);

	is_printing_error = false;
}

void err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	String text;
	if (p_fatal) {
		text += "FATAL: ";
	}
	text += "Index ";
	text += p_index_str;
	text += " = ";
	text += String::num_int64(p_index);
	text += " is out of bounds (";
	text += p_size_str;
	text += " = ";
	text += String::num_int64(p_size);
	text += ").";

	CharBuffer error = text.to_utf8();
	err_print_error(p_function, p_file, p_line, error.get_data(), p_message, p_editor_notify, ERR_HANDLER_ERROR);
}

void err_print_index_error_with_string_message(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	CharBuffer message = p_message.to_utf8();
	err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, message.get_data(), p_editor_notify, p_fatal);
}

void err_flush_stdout() {
	fflush(stdout);
}
