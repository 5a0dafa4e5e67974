#include "core/string/print_string.h"

#include "core/core_globals.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <cstdio>

static PrintHandler *print_handler_list = nullptr;
// Set while this thread is inside a print, so that a handler that prints
// falls back to the C streams instead of recursing.
static thread_local bool is_printing = false;

void add_print_handler(PrintHandler *p_handler) {
	global_recursive_lock();
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
	global_recursive_unlock();
}

void remove_print_handler(const PrintHandler *p_handler) {
	global_recursive_lock();

	PrintHandler *prev = nullptr;
	PrintHandler *l = print_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}

	global_recursive_unlock();

	ERR_FAIL_NULL(l);
}

void print_fallback(const String &p_string, bool p_err, bool p_nested_preface) {
	FILE *stream = p_err ? stderr : stdout;
	if (p_nested_preface) {
		fputs("While attempting to print an error, another error was printed:\n", stream);
	}
	fprintf(stream, "%s\n", p_string.to_utf8().get_data());
}

static void _call_print_handlers(const String &p_string, bool p_error, bool p_rich) {
	global_recursive_lock();
	PrintHandler *l = print_handler_list;
	while (l) {
		l->print_function(l->user_data, p_string, p_error, p_rich);
		l = l->next;
	}
	global_recursive_unlock();
}

void print_line_text(const String &p_string) {
	if (!CoreGlobals::print_to_stdout) {
		return;
	}
	if (!CoreGlobals::output_ready) {
		print_fallback(p_string, false, false);
		return;
	}
	if (is_printing) {
		print_fallback(p_string, false, true);
		return;
	}

	is_printing = true;
	OS *os = OS::get_singleton();
	if (os) {
		os->print("%s\n", p_string.to_utf8().get_data());
	} else {
		print_fallback(p_string, false, false);
	}
	_call_print_handlers(p_string, false, false);
	is_printing = false;
}

void print_raw_text(const String &p_string) {
	if (!CoreGlobals::output_ready) {
		print_fallback(p_string, false, false);
		return;
	}
	if (is_printing) {
		print_fallback(p_string, true, true);
		return;
	}

	is_printing = true;
	OS *os = OS::get_singleton();
	if (os) {
		os->print("%s", p_string.to_utf8().get_data());
	} else {
		fputs(p_string.to_utf8().get_data(), stdout);
	}
	is_printing = false;
}

void print_error_text(const String &p_string) {
	if (!CoreGlobals::print_error_messages) {
		return;
	}
	if (!CoreGlobals::output_ready) {
		print_fallback(p_string, false, false);
		return;
	}
	if (is_printing) {
		print_fallback(p_string, true, true);
		return;
	}

	is_printing = true;
	OS *os = OS::get_singleton();
	if (os) {
		os->printerr("%s\n", p_string.to_utf8().get_data());
	} else {
		print_fallback(p_string, true, false);
	}
	_call_print_handlers(p_string, true, false);
	is_printing = false;
}

bool verbose_output_enabled() {
	OS *os = OS::get_singleton();
	return os && os->is_stdout_verbose();
}
