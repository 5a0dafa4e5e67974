#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"

// Stepping, breaking and error reporting belong to the thread that runs the
// script, so each thread keeps its own.
static thread_local int lines_left = -1;
static thread_local int depth = -1;
static thread_local ScriptLanguage *break_lang = nullptr;
static thread_local Vector<ScriptLanguage::StackInfo> error_stack_info;

void ScriptDebugger::set_lines_left(int p_left) {
	lines_left = p_left;
}

int ScriptDebugger::get_lines_left() const {
	return lines_left;
}

void ScriptDebugger::set_depth(int p_depth) {
	depth = p_depth;
}

int ScriptDebugger::get_depth() const {
	return depth;
}

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	NonRecursiveMutexGuard guard(breakpoints_mutex);
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (!sources) {
		sources = &breakpoints.insert(p_line, HashSet<StringName>())->value;
	}
	sources->insert(p_source);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	NonRecursiveMutexGuard guard(breakpoints_mutex);
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (!sources) {
		return;
	}
	sources->erase(p_source);
	if (sources->is_empty()) {
		breakpoints.erase(p_line);
	}
}

bool ScriptDebugger::is_breakpoint(int p_line, const StringName &p_source) const {
	NonRecursiveMutexGuard guard(breakpoints_mutex);
	const HashSet<StringName> *sources = breakpoints.getptr(p_line);
	return sources && sources->has(p_source);
}

void ScriptDebugger::clear_breakpoints() {
	NonRecursiveMutexGuard guard(breakpoints_mutex);
	breakpoints.clear();
}

String ScriptDebugger::find_breakpoint_source(const String &p_source) const {
	return p_source;
}

void ScriptDebugger::set_skip_breakpoints(bool p_skip_breakpoints) {
	skip_breakpoints = p_skip_breakpoints;
}

bool ScriptDebugger::is_skipping_breakpoints() const {
	return skip_breakpoints;
}

void ScriptDebugger::set_ignore_error_breaks(bool p_ignore) {
	ignore_error_breaks = p_ignore;
}

bool ScriptDebugger::is_ignoring_error_breaks() const {
	return ignore_error_breaks;
}

void ScriptDebugger::set_break_language(ScriptLanguage *p_lang) {
	break_lang = p_lang;
}

ScriptLanguage *ScriptDebugger::get_break_language() const {
	return break_lang;
}

void ScriptDebugger::debug(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint) {
	// Breaks nest (a break loop may run script code that breaks again), so
	// the outer break's language comes back when this one ends.
	ScriptLanguage *prev = break_lang;
	break_lang = p_lang;
	EngineDebugger::get_singleton()->debug(p_can_continue, p_is_error_breakpoint);
	break_lang = prev;
}

void ScriptDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info) {
	// The debugger reads the stack through get_error_stack_info while it
	// builds its report.
	error_stack_info.append_array(p_stack_info);
	EngineDebugger::get_singleton()->send_error(p_func, p_file, p_line, p_err, p_descr, p_editor_notify, p_type);
	error_stack_info.clear();
}

Vector<ScriptLanguage::StackInfo> ScriptDebugger::get_error_stack_info() const {
	return error_stack_info;
}
