#include "core/string/print_string.h"

#include "core/core_globals.h"
#include "core/math/color.h"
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

enum class PrintKind {
	LINE,
	RAW,
	ERROR,
};

// The steps shared by the plain prints: straight to the C streams before the
// OS layer is up, the nested-print fallback, then the OS layer and, except for
// raw prints, the handlers.
static void _print_text(const String &p_string, PrintKind p_kind) {
	if (!CoreGlobals::output_ready) {
		print_fallback(p_string, false, false);
		return;
	}
	if (is_printing) {
		print_fallback(p_string, p_kind != PrintKind::LINE, true);
		return;
	}

	is_printing = true;
	const CharBuffer utf8 = p_string.to_utf8();
	OS *os = OS::get_singleton();
	switch (p_kind) {
		case PrintKind::LINE:
			if (os) {
				os->print("%s\n", utf8.get_data());
			} else {
				print_fallback(p_string, false, false);
			}
			break;
		case PrintKind::RAW:
			if (os) {
				os->print("%s", utf8.get_data());
			} else {
				fputs(utf8.get_data(), stdout);
			}
			break;
		case PrintKind::ERROR:
			if (os) {
				os->printerr("%s\n", utf8.get_data());
			} else {
				print_fallback(p_string, true, false);
			}
			break;
	}
	if (p_kind != PrintKind::RAW) {
		_call_print_handlers(p_string, p_kind == PrintKind::ERROR, false);
	}
	is_printing = false;
}

void print_line_text(const String &p_string) {
	if (!CoreGlobals::print_to_stdout) {
		return;
	}
	_print_text(p_string, PrintKind::LINE);
}

// Tags that stand for one fixed sequence, compared as whole texts.
struct RichTag {
	const char *tag;
	const char *sequence;
};

static const RichTag rich_tags[] = {
	{ "b", "\x1b[1m" },
	{ "/b", "\x1b[22m" },
	{ "i", "\x1b[3m" },
	{ "/i", "\x1b[23m" },
	{ "u", "\x1b[4m" },
	{ "/u", "\x1b[24m" },
	{ "s", "\x1b[9m" },
	{ "/s", "\x1b[29m" },
	{ "indent", "    " },
	{ "/indent", "" },
	{ "code", "\x1b[2m" },
	{ "/code", "\x1b[22m" },
	{ "url", "" },
	{ "/url", "" },
	{ "center", "\n\t\t\t" },
	{ "/center", "" },
	{ "right", "\n\t\t\t\t\t\t" },
	{ "/right", "" },
	{ "/color", "\x1b[39m" },
	{ "/bgcolor", "\x1b[49m" },
	{ "/fgcolor", "\x1b[39;49m" },
};

// Named colours: foreground, background and combined sequences, tried in order.
struct RichColor {
	const char *name;
	const char *sequences[3];
};

static const RichColor rich_colors[] = {
	{ "black", { "\x1b[30m", "\x1b[40m", "\x1b[30;40m" } },
	{ "red", { "\x1b[91m", "\x1b[101m", "\x1b[91;101m" } },
	{ "green", { "\x1b[92m", "\x1b[102m", "\x1b[92;102m" } },
	{ "lime", { "\x1b[92m", "\x1b[102m", "\x1b[92;102m" } },
	{ "yellow", { "\x1b[93m", "\x1b[103m", "\x1b[93;103m" } },
	{ "blue", { "\x1b[94m", "\x1b[104m", "\x1b[94;104m" } },
	{ "magenta", { "\x1b[95m", "\x1b[105m", "\x1b[95;105m" } },
	{ "pink", { "\x1b[38;5;218m", "\x1b[48;5;218m", "\x1b[38;5;218;48;5;218m" } },
	{ "purple", { "\x1b[38;5;98m", "\x1b[48;5;98m", "\x1b[38;5;98;48;5;98m" } },
	{ "cyan", { "\x1b[96m", "\x1b[106m", "\x1b[96;106m" } },
	{ "white", { "\x1b[97m", "\x1b[107m", "\x1b[97;107m" } },
	{ "orange", { "\x1b[38;5;208m", "\x1b[48;5;208m", "\x1b[38;5;208;48;5;208m" } },
	{ "gray", { "\x1b[90m", "\x1b[100m", "\x1b[90;100m" } },
};

// The colour tag prefixes, in the order of RichColor::sequences.
static const char *const rich_color_prefixes[3] = { "color=", "bgcolor=", "fgcolor=" };

static int _find_char(const String &p_text, char32_t p_char, int p_from) {
	const char32_t *d = p_text.get_data();
	const int len = p_text.length();
	for (int i = p_from; i < len; i++) {
		if (d[i] == p_char) {
			return i;
		}
	}
	return -1;
}

// Whether p_tag is p_prefix followed by exactly p_name.
static bool _is_prefixed_name(const String &p_tag, const char *p_prefix, const char *p_name) {
	const char32_t *d = p_tag.get_data();
	int i = 0;
	for (const char *c = p_prefix; *c; c++, i++) {
		if (d[i] != (uint8_t)*c) {
			return false;
		}
	}
	for (const char *c = p_name; *c; c++, i++) {
		if (d[i] != (uint8_t)*c) {
			return false;
		}
	}
	return d[i] == 0;
}

// Appends the sequence of a known tag; false for a tag outside the tables.
static bool _append_rich_tag(String &r_out, const String &p_tag) {
	for (const RichTag &t : rich_tags) {
		if (p_tag == t.tag) {
			r_out += t.sequence;
			return true;
		}
	}
	for (int kind = 0; kind < 3; kind++) {
		for (const RichColor &color : rich_colors) {
			if (_is_prefixed_name(p_tag, rich_color_prefixes[kind], color.name)) {
				r_out += color.sequences[kind];
				return true;
			}
		}
	}
	// Any other name is read as a colour code or a table name (opaque black
	// when it is neither) and written as a 24-bit colour.
	for (int kind = 0; kind < 3; kind++) {
		if (!p_tag.begins_with(rich_color_prefixes[kind])) {
			continue;
		}
		const Color c = Color::from_string(p_tag.substr((int)strlen(rich_color_prefixes[kind])), Color());
		const String rgb = int_to_string((int)(c.r * 255.0f)) + ";" + int_to_string((int)(c.g * 255.0f)) + ";" + int_to_string((int)(c.b * 255.0f));
		if (kind == 0) {
			r_out += "\x1b[38;2;" + rgb + "m";
		} else if (kind == 1) {
			r_out += "\x1b[48;2;" + rgb + "m";
		} else {
			r_out += "\x1b[38;2;" + rgb + ";48;2;" + rgb + "m";
		}
		return true;
	}
	return false;
}

static String _rich_to_ansi(const String &p_string) {
	String out;
	const int len = p_string.length();
	int pos = 0;
	while (pos <= len) {
		int brk_pos = _find_char(p_string, '[', pos);
		if (brk_pos < 0) {
			brk_pos = len;
		}
		const String run = brk_pos > pos ? p_string.substr(pos, brk_pos - pos) : String();
		if (brk_pos == len) {
			out += run;
			break;
		}

		const int brk_end = _find_char(p_string, ']', brk_pos + 1);
		if (brk_end < 0) {
			// Unclosed bracket: the rest is plain text.
			out += run;
			out += p_string.substr(brk_pos);
			break;
		}

		out += run;
		const String tag = p_string.substr(brk_pos + 1, brk_end - brk_pos - 1);
		pos = brk_end + 1;
		if (!_append_rich_tag(out, tag)) {
			// Not a tag: keep the bracket and copy what follows as text.
			out += "[";
			pos = brk_pos + 1;
		}
	}
	out += "\x1b[0m";
	return out;
}

void print_rich_text(const String &p_string) {
	if (!CoreGlobals::print_to_stdout) {
		return;
	}

	const String output = _rich_to_ansi(p_string);
	if (!CoreGlobals::output_ready) {
		print_fallback(output, false, false);
		return;
	}
	if (is_printing) {
		print_fallback(output, false, true);
		return;
	}

	is_printing = true;
	OS *os = OS::get_singleton();
	if (os) {
		os->print_rich("%s\n", output.to_utf8().get_data());
	} else {
		print_fallback(output, false, false);
	}
	_call_print_handlers(p_string, false, true);
	is_printing = false;
}

void print_raw_text(const String &p_string) {
	_print_text(p_string, PrintKind::RAW);
}

void print_error_text(const String &p_string) {
	if (!CoreGlobals::print_error_messages) {
		return;
	}
	_print_text(p_string, PrintKind::ERROR);
}

bool verbose_output_enabled() {
	OS *os = OS::get_singleton();
	return os && os->is_stdout_verbose();
}
