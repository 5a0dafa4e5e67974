#pragma once

#include "core/core_globals.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

// The text forms of the values joined by single spaces.
String stringify_variants(const Span<Variant> &p_values);

// Prints the values' text forms, joined by single spaces, as one line on
// standard output and to the print handlers.
template <typename... Args>
void print_line(const Args &...p_args) {
	// Disabled output costs only this test.
	if (!CoreGlobals::print_to_stdout) {
		return;
	}
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	print_line_text(stringify_variants(Span<Variant>(args, sizeof...(p_args))));
}

// print_line, only while verbose output is on.
template <typename... Args>
void print_verbose(const Args &...p_args) {
	if (verbose_output_enabled()) {
		print_line(p_args...);
	}
}
