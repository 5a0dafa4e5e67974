#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class ScriptLanguage;

// A snapshot of one script language's call stack, taken when it was made and
// never changed afterwards: the frames from the most recent call outward and,
// when asked for, the language's globals and each frame's locals and
// members.
class ScriptBacktrace : public RefCounted {
	NRCLASS(ScriptBacktrace, RefCounted);

	struct BacktraceVariable {
		String name;
		Variant value;
	};

	struct BacktraceFrame {
		LocalVector<BacktraceVariable> local_variables;
		LocalVector<BacktraceVariable> member_variables;
		String function;
		String file;
		int32_t line = 0;
	};

	LocalVector<BacktraceFrame> stack_frames;
	LocalVector<BacktraceVariable> global_variables;
	String language_name;

	// Pairs up a language's name and value lists; a value list that is
	// shorter than the name list gives Nil for the names without a value.
	static void _store_variables(const List<String> &p_names, const List<Variant> &p_values, LocalVector<BacktraceVariable> &r_variables);

protected:
	static void _bind_methods();

public:
	String get_language_name() const;

	bool is_empty() const;
	int get_frame_count() const;
	String get_frame_function(int p_index) const;
	String get_frame_file(int p_index) const;
	int get_frame_line(int p_index) const;

	int get_global_variable_count() const;
	String get_global_variable_name(int p_variable_index) const;
	Variant get_global_variable_value(int p_variable_index) const;

	int get_local_variable_count(int p_frame_index) const;
	String get_local_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_local_variable_value(int p_frame_index, int p_variable_index) const;

	int get_member_variable_count(int p_frame_index) const;
	String get_member_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_member_variable_value(int p_frame_index, int p_variable_index) const;

	// A header line naming the language, then one line per frame; empty
	// when there are no frames.
	String format(int p_indent_all = 0, int p_indent_frames = 4) const;
	String default_string_form() const override;

	ScriptBacktrace() {}
	ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables = false);
};
