#pragma once

#include "core/typedefs.h"

#include <atomic>

class String;

// Kind of a report; the values are those of the logger's error types. The
// type is passed on unchanged, so it holds any int, not only the named ones.
enum ErrorHandlerType : int {
	ERR_HANDLER_ERROR,
	ERR_HANDLER_WARNING,
	ERR_HANDLER_SCRIPT,
	ERR_HANDLER_SHADER,
};

// Prefix printed before a report of the given type ("UNKNOWN ERROR" for a
// value outside the known types).
const char *error_handler_type_prefix(int p_type);

typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);

// One registered error handler. The entry belongs to whoever registers it;
// the list only links entries, and an entry must be removed before it dies.
struct ErrorHandlerEntry {
	ErrorHandlerFunc errfunc = nullptr;
	void *userdata = nullptr;
	ErrorHandlerEntry *next = nullptr;
};

void add_error_handler(ErrorHandlerEntry *p_handler);
void remove_error_handler(const ErrorHandlerEntry *p_handler);

// The printer's entry points. All are out of line so that the checks cost a
// single test on the normal path.
_NO_INLINE_ void err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
_NO_INLINE_ void err_print_error_without_message(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
_NO_INLINE_ void err_print_error_with_string_message(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
_NO_INLINE_ void err_print_error_with_string_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
_NO_INLINE_ void err_print_error_with_string_error_and_c_message(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
_NO_INLINE_ void err_print_error_with_string_error_and_message(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
_NO_INLINE_ void err_print_error_line(const String &p_text, ErrorHandlerType p_type = ERR_HANDLER_ERROR);
_NO_INLINE_ void err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
_NO_INLINE_ void err_print_index_error_with_string_message(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);
_NO_INLINE_ void err_flush_stdout();

// Overloads through which the checks pick the entry that matches the types of
// their texts.
_FORCE_INLINE_ void _err_print(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
	err_print_error_without_message(p_function, p_file, p_line, p_error, p_editor_notify, p_type);
}
_FORCE_INLINE_ void _err_print(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
	err_print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
}
_FORCE_INLINE_ void _err_print(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
	err_print_error_with_string_message(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
}
_FORCE_INLINE_ void _err_print_text(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
	err_print_error_without_message(p_function, p_file, p_line, p_error, p_editor_notify, p_type);
}
_FORCE_INLINE_ void _err_print_text(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERR_HANDLER_ERROR) {
	err_print_error_with_string_error(p_function, p_file, p_line, p_error, p_editor_notify, p_type);
}
_FORCE_INLINE_ void _err_print_index(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false) {
	err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}
_FORCE_INLINE_ void _err_print_index(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false) {
	err_print_index_error_with_string_message(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}

// Stops the process at once. Nothing after it runs; standard output has been
// flushed by the caller.
#define GENERATE_TRAP() __builtin_trap()

// Runs the statement the first time this place is reached during the
// process's life.
#define _ERR_ONCE(m_stmt)                                                \
	do {                                                                 \
		static std::atomic<bool> _err_once_flag{ false };                \
		if (!_err_once_flag.exchange(true, std::memory_order_relaxed)) { \
			m_stmt;                                                      \
		}                                                                \
	} while (false)

// Index checks.

#define ERR_FAIL_INDEX(m_index, m_size)                                                                   \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                           \
	} else                                                                                                \
		((void)0)

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                               \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                      \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return;                                                                                                  \
	} else                                                                                                       \
		((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                       \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                  \
	} else                                                                                                \
		((void)0)

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                   \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                      \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size)                                                          \
	if (unlikely((m_index) >= (m_size))) {                                                                \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                           \
	} else                                                                                                \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)                                              \
	if (unlikely((m_index) >= (m_size))) {                                                                \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                  \
	} else                                                                                                \
		((void)0)

#define CRASH_BAD_INDEX(m_index, m_size)                                                                                   \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		err_flush_stdout();                                                                                                \
		GENERATE_TRAP();                                                                                                   \
	} else                                                                                                                 \
		((void)0)

#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                                           \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                   \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, false, true); \
		err_flush_stdout();                                                                                                   \
		GENERATE_TRAP();                                                                                                      \
	} else                                                                                                                    \
		((void)0)

#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size)                                                                          \
	if (unlikely((m_index) >= (m_size))) {                                                                                 \
		_err_print_index(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		err_flush_stdout();                                                                                                \
		GENERATE_TRAP();                                                                                                   \
	} else                                                                                                                 \
		((void)0)

// Null checks.

#define ERR_FAIL_NULL(m_param)                                                                    \
	if (unlikely(m_param == nullptr)) {                                                           \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return;                                                                                   \
	} else                                                                                        \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                \
	if (unlikely(m_param == nullptr)) {                                                                  \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return;                                                                                          \
	} else                                                                                               \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                        \
	if (unlikely(m_param == nullptr)) {                                                           \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return m_retval;                                                                          \
	} else                                                                                        \
		((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                    \
	if (unlikely(m_param == nullptr)) {                                                                  \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return m_retval;                                                                                 \
	} else                                                                                               \
		((void)0)

// Condition checks.

#define ERR_FAIL_COND(m_cond)                                                                    \
	if (unlikely(m_cond)) {                                                                      \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		return;                                                                                  \
	} else                                                                                       \
		((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                \
	if (unlikely(m_cond)) {                                                                             \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		return;                                                                                         \
	} else                                                                                              \
		((void)0)

#define ERR_FAIL_COND_EDMSG(m_cond, m_msg)                                                                    \
	if (unlikely(m_cond)) {                                                                                   \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg, true); \
		return;                                                                                               \
	} else                                                                                                    \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                                   \
	if (unlikely(m_cond)) {                                                                                                 \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                                    \
	} else                                                                                                                  \
		((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                               \
	if (unlikely(m_cond)) {                                                                                                        \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                           \
	} else                                                                                                                         \
		((void)0)

#define ERR_FAIL_COND_V_EDMSG(m_cond, m_retval, m_msg)                                                                                   \
	if (unlikely(m_cond)) {                                                                                                              \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg, true); \
		return m_retval;                                                                                                                 \
	} else                                                                                                                               \
		((void)0)

#define ERR_FAIL_COND_V_MSG_ONCE(m_cond, m_retval, m_msg)                                                                                     \
	if (unlikely(m_cond)) {                                                                                                                   \
		_ERR_ONCE(_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg)); \
		return m_retval;                                                                                                                      \
	} else                                                                                                                                    \
		((void)0)

#define ERR_CONTINUE(m_cond)                                                                                 \
	if (unlikely(m_cond)) {                                                                                  \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
		continue;                                                                                            \
	} else                                                                                                   \
		((void)0)

#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                             \
	if (unlikely(m_cond)) {                                                                                         \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue;                                                                                                   \
	} else                                                                                                          \
		((void)0)

#define ERR_BREAK(m_cond)                                                                                  \
	if (unlikely(m_cond)) {                                                                                \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking."); \
		break;                                                                                             \
	} else                                                                                                 \
		((void)0)

#define ERR_BREAK_MSG(m_cond, m_msg)                                                                              \
	if (unlikely(m_cond)) {                                                                                       \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg); \
		break;                                                                                                    \
	} else                                                                                                        \
		((void)0)

#define CRASH_COND(m_cond)                                                                              \
	if (unlikely(m_cond)) {                                                                             \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true."); \
		err_flush_stdout();                                                                             \
		GENERATE_TRAP();                                                                                \
	} else                                                                                              \
		((void)0)

#define CRASH_COND_MSG(m_cond, m_msg)                                                                          \
	if (unlikely(m_cond)) {                                                                                    \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		err_flush_stdout();                                                                                    \
		GENERATE_TRAP();                                                                                       \
	} else                                                                                                     \
		((void)0)

// Unconditional failures.

#define ERR_FAIL()                                                               \
	if (true) {                                                                  \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return;                                                                  \
	} else                                                                       \
		((void)0)

#define ERR_FAIL_MSG(m_msg)                                                             \
	if (true) {                                                                         \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                         \
	} else                                                                              \
		((void)0)

#define ERR_FAIL_V(m_retval)                                                                                \
	if (true) {                                                                                             \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                    \
	} else                                                                                                  \
		((void)0)

#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                            \
	if (true) {                                                                                                    \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                           \
	} else                                                                                                         \
		((void)0)

#define ERR_FAIL_EDMSG(m_msg)                                                                 \
	if (true) {                                                                               \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg, true); \
		return;                                                                               \
	} else                                                                                    \
		((void)0)

#define CRASH_NOW()                                                                     \
	if (true) {                                                                         \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		err_flush_stdout();                                                             \
		GENERATE_TRAP();                                                                \
	} else                                                                              \
		((void)0)

#define CRASH_NOW_MSG(m_msg)                                                                   \
	if (true) {                                                                                \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		err_flush_stdout();                                                                    \
		GENERATE_TRAP();                                                                       \
	} else                                                                                     \
		((void)0)

// Prints that go on after reporting.

#define ERR_PRINT(m_msg) \
	_err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg)

#define ERR_PRINT_ED(m_msg) \
	_err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, true)

#define ERR_PRINT_ONCE(m_msg) \
	_ERR_ONCE(_err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg))

#define WARN_PRINT(m_msg) \
	_err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING)

#define WARN_PRINT_ED(m_msg) \
	_err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERR_HANDLER_WARNING)

#define WARN_PRINT_ONCE(m_msg) \
	_ERR_ONCE(_err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING))

#define WARN_DEPRECATED_MSG(m_msg) \
	_err_print(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", m_msg, false, ERR_HANDLER_WARNING)

// Checks that exist only while the engine's debug checks are on.
#ifdef DEV_ENABLED
#define DEV_ASSERT(m_cond)                                                                                        \
	if (unlikely(!(m_cond))) {                                                                                    \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "FATAL: DEV_ASSERT failed  \"" _STR(m_cond) "\" is false."); \
		err_flush_stdout();                                                                                       \
		GENERATE_TRAP();                                                                                          \
	} else                                                                                                        \
		((void)0)
#else
#define DEV_ASSERT(m_cond)
#endif
