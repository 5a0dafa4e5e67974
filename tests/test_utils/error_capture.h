#pragma once

#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

#include <string>
#include <vector>

// Captures what the engine reports while it is alive: every error report
// that reaches the error-handler list and every line printed through the
// print handlers. It turns report routing on (as the main setup does) and,
// when no OS object exists, installs a quiet one so that the reports do not
// also flood the test log.
class ErrorCapture {
public:
	struct Report {
		std::string function;
		std::string file;
		int line = 0;
		std::string error;
		std::string message;
		bool editor_notify = false;
		int type = 0;

		// The text a one-line print shows: the message, or the error text.
		const std::string &text() const { return message.empty() ? error : message; }
	};

	struct Printed {
		std::string text;
		bool error = false;
		bool rich = false;
	};

	ErrorCapture();
	~ErrorCapture();

	ErrorCapture(const ErrorCapture &) = delete;
	ErrorCapture &operator=(const ErrorCapture &) = delete;

	const std::vector<Report> &reports() const { return _reports; }
	const std::vector<Printed> &printed() const { return _printed; }

	// The error texts of the reports, in order.
	std::vector<std::string> report_texts() const;
	// The lines printed as errors (print_error_text), in order.
	std::vector<std::string> printed_errors() const;

	void clear();

private:
	class QuietOS;

	static void _error_handler(void *p_self, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);
	static void _print_handler(void *p_self, const String &p_string, bool p_error, bool p_rich);

	ErrorHandlerEntry _error_entry;
	PrintHandler _print_entry;
	QuietOS *_os = nullptr;
	bool _prev_output_ready = false;
	std::vector<Report> _reports;
	std::vector<Printed> _printed;
};
