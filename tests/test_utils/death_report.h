#pragma once

#include "core/core_globals.h"
#include "core/error/error_macros.h"

#include <cstdio>
#include <string>

// A death test sees only what the dying child writes to standard error.
// While alive, this prints every report whole, as
// "[<function>] <error> | <message>", so that the expectation can match the
// exact texts of a fatal report.
class DeathReport {
	ErrorHandlerEntry _entry;
	bool _prev_output_ready = false;

	static void _print(void *, const char *p_function, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
		fprintf(stderr, "[%s] %s | %s\n", p_function ? p_function : "", p_error ? p_error : "", p_message ? p_message : "");
		fflush(stderr);
	}

public:
	DeathReport() {
		_prev_output_ready = CoreGlobals::output_ready;
		CoreGlobals::output_ready = true;
		_entry.errfunc = &DeathReport::_print;
		add_error_handler(&_entry);
	}
	~DeathReport() {
		remove_error_handler(&_entry);
		CoreGlobals::output_ready = _prev_output_ready;
	}

	DeathReport(const DeathReport &) = delete;
	DeathReport &operator=(const DeathReport &) = delete;

	// The regular expression that matches p_text literally.
	static std::string literal(const std::string &p_text) {
		std::string out;
		for (char c : p_text) {
			if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
				out += '\\';
			}
			out += c;
		}
		return out;
	}

	// The line printed for a report.
	static std::string line(const std::string &p_function, const std::string &p_error, const std::string &p_message = "") {
		return literal("[" + p_function + "] " + p_error + " | " + p_message);
	}
};
