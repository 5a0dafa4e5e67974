#pragma once

#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

// What decides when running script code stops: the breakpoint table, the
// two switches that suppress breaks, and each thread's stepping counters,
// break language and error stack. The engine debugger owns the one instance.
class ScriptDebugger {
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;

	// Keyed by line first: the test made on every executed line is one
	// lookup by number, and only a hit looks at the sources. The table is
	// changed by the thread that handles debugger messages while script
	// threads read it, so it is guarded.
	HashMap<int, HashSet<StringName>> breakpoints;
	mutable NonRecursiveMutex breakpoints_mutex;

public:
	// The calling thread's stepping counters; below 1 (and -1 at first)
	// lines_left means no line limit.
	void set_lines_left(int p_left);
	int get_lines_left() const;
	void set_depth(int p_depth);
	int get_depth() const;

	void insert_breakpoint(int p_line, const StringName &p_source);
	// Drops the line once its last source is removed.
	void remove_breakpoint(int p_line, const StringName &p_source);
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	void clear_breakpoints();
	// Sources need no mapping on this platform: the source as given.
	String find_breakpoint_source(const String &p_source) const;

	void set_skip_breakpoints(bool p_skip_breakpoints);
	bool is_skipping_breakpoints() const;
	void set_ignore_error_breaks(bool p_ignore);
	bool is_ignoring_error_breaks() const;

	// The script language whose code is paused on the calling thread, or
	// null outside a break.
	void set_break_language(ScriptLanguage *p_lang);
	ScriptLanguage *get_break_language() const;

	// Enters the active debugger's break with p_lang as the calling thread's
	// break language, and restores the previous one afterwards. Only valid
	// while an engine debugger is active.
	void debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	// Hands a script error to the active debugger; p_stack_info is the
	// calling thread's error stack while the debugger handles it.
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<ScriptLanguage::StackInfo> &p_stack_info);
	// A copy of the calling thread's error stack; empty outside send_error.
	Vector<ScriptLanguage::StackInfo> get_error_stack_info() const;
};
