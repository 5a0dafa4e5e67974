#pragma once

#include "core/typedefs.h"

class String;

typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

// One registered print handler. The record belongs to whoever registers it
// and must be removed before it dies.
struct PrintHandler {
	PrintHandlerFunc print_function = nullptr;
	void *user_data = nullptr;
	PrintHandler *next = nullptr;
};

void add_print_handler(PrintHandler *p_handler);
void remove_print_handler(const PrintHandler *p_handler);

// Writes straight to the C stream, bypassing the OS layer and the handlers.
void print_fallback(const String &p_string, bool p_err, bool p_nested_preface);

void print_line_text(const String &p_string);
// Prints a line with its bracketed tags turned into terminal escape sequences;
// the handlers receive the text with its tags.
void print_rich_text(const String &p_string);
void print_raw_text(const String &p_string);
void print_error_text(const String &p_string);

// Whether verbose output was asked for; verbose-only prints test it first.
bool verbose_output_enabled();
