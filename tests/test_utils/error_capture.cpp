#include "tests/test_utils/error_capture.h"

#include "core/core_globals.h"
#include "core/string/ustring.h"

class ErrorCapture::QuietOS : public OS {
protected:
	void _logv(const char *p_format, va_list p_list, bool p_err) override {
		(void)p_format;
		(void)p_list;
		(void)p_err;
	}
	void _log_error(const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) override {}
};

ErrorCapture::ErrorCapture() {
	_prev_output_ready = CoreGlobals::output_ready;
	CoreGlobals::output_ready = true;
	if (!OS::get_singleton()) {
		_os = new QuietOS;
	}

	_error_entry.errfunc = &ErrorCapture::_error_handler;
	_error_entry.userdata = this;
	add_error_handler(&_error_entry);

	_print_entry.print_function = &ErrorCapture::_print_handler;
	_print_entry.user_data = this;
	add_print_handler(&_print_entry);
}

ErrorCapture::~ErrorCapture() {
	remove_print_handler(&_print_entry);
	remove_error_handler(&_error_entry);
	delete _os;
	CoreGlobals::output_ready = _prev_output_ready;
}

void ErrorCapture::_error_handler(void *p_self, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	ErrorCapture *self = static_cast<ErrorCapture *>(p_self);
	Report r;
	r.function = p_function ? p_function : "";
	r.file = p_file ? p_file : "";
	r.line = p_line;
	r.error = p_error ? p_error : "";
	r.message = p_message ? p_message : "";
	r.editor_notify = p_editor_notify;
	r.type = p_type;
	self->_reports.push_back(std::move(r));
}

void ErrorCapture::_print_handler(void *p_self, const String &p_string, bool p_error, bool p_rich) {
	ErrorCapture *self = static_cast<ErrorCapture *>(p_self);
	self->_printed.push_back({ std::string(p_string.to_utf8().get_data()), p_error, p_rich });
}

std::vector<std::string> ErrorCapture::report_texts() const {
	std::vector<std::string> out;
	for (const Report &r : _reports) {
		out.push_back(r.error);
	}
	return out;
}

std::vector<std::string> ErrorCapture::printed_errors() const {
	std::vector<std::string> out;
	for (const Printed &p : _printed) {
		if (p.error) {
			out.push_back(p.text);
		}
	}
	return out;
}

void ErrorCapture::clear() {
	_reports.clear();
	_printed.clear();
}
