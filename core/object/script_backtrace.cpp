#include "core/object/script_backtrace.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"

void ScriptBacktrace::_store_variables(const List<String> &p_names, const List<Variant> &p_values, LocalVector<BacktraceVariable> &r_variables) {
	r_variables.reserve(p_names.size());
	const List<Variant>::Element *value = p_values.front();
	for (const String &name : p_names) {
		BacktraceVariable variable;
		variable.name = name;
		// A language that gives fewer values than names is not read past
		// the end of its list.
		if (value) {
			variable.value = value->get();
			value = value->next();
		}
		r_variables.push_back(variable);
	}
}

ScriptBacktrace::ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables) {
	language_name = p_language->get_name();

	const Vector<ScriptLanguage::StackInfo> stack_infos = p_language->debug_get_current_stack_info();
	stack_frames.reserve(stack_infos.size());

	if (p_include_variables) {
		List<String> names;
		List<Variant> values;
		p_language->debug_get_globals(&names, &values, -1, -1);
		_store_variables(names, values, global_variables);
	}

	for (int i = 0; i < stack_infos.size(); i++) {
		const ScriptLanguage::StackInfo &info = stack_infos[i];
		BacktraceFrame frame;
		frame.function = info.func;
		frame.file = info.file;
		frame.line = info.line;

		if (p_include_variables) {
			List<String> names;
			List<Variant> values;
			p_language->debug_get_stack_level_locals(i, &names, &values, -1, -1);
			_store_variables(names, values, frame.local_variables);

			names.clear();
			values.clear();
			p_language->debug_get_stack_level_members(i, &names, &values, -1, -1);
			_store_variables(names, values, frame.member_variables);
		}

		stack_frames.push_back(frame);
	}
}

String ScriptBacktrace::get_language_name() const {
	return language_name;
}

bool ScriptBacktrace::is_empty() const {
	return stack_frames.is_empty();
}

int ScriptBacktrace::get_frame_count() const {
	return (int)stack_frames.size();
}

String ScriptBacktrace::get_frame_function(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), String());
	return stack_frames[p_index].function;
}

String ScriptBacktrace::get_frame_file(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), String());
	return stack_frames[p_index].file;
}

int ScriptBacktrace::get_frame_line(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), -1);
	return stack_frames[p_index].line;
}

int ScriptBacktrace::get_global_variable_count() const {
	return (int)global_variables.size();
}

String ScriptBacktrace::get_global_variable_name(int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_variable_index, (int)global_variables.size(), String());
	return global_variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_global_variable_value(int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_variable_index, (int)global_variables.size(), String());
	return global_variables[p_variable_index].value;
}

int ScriptBacktrace::get_local_variable_count(int p_frame_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), 0);
	return (int)stack_frames[p_frame_index].local_variables.size();
}

String ScriptBacktrace::get_local_variable_name(int p_frame_index, int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
	const LocalVector<BacktraceVariable> &local_variables = stack_frames[p_frame_index].local_variables;
	ERR_FAIL_INDEX_V(p_variable_index, (int)local_variables.size(), String());
	return local_variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_local_variable_value(int p_frame_index, int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
	const LocalVector<BacktraceVariable> &variables = stack_frames[p_frame_index].local_variables;
	ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), String());
	return variables[p_variable_index].value;
}

int ScriptBacktrace::get_member_variable_count(int p_frame_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), 0);
	return (int)stack_frames[p_frame_index].member_variables.size();
}

String ScriptBacktrace::get_member_variable_name(int p_frame_index, int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
	const LocalVector<BacktraceVariable> &variables = stack_frames[p_frame_index].member_variables;
	ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), String());
	return variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_member_variable_value(int p_frame_index, int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
	const LocalVector<BacktraceVariable> &variables = stack_frames[p_frame_index].member_variables;
	ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), String());
	return variables[p_variable_index].value;
}

String ScriptBacktrace::format(int p_indent_all, int p_indent_frames) const {
	if (is_empty()) {
		return String();
	}

	static const String space(" ");
	const String indent_all = space.repeat(p_indent_all);
	const String indent_frames = indent_all + space.repeat(p_indent_frames);

	String result = indent_all + language_name + " backtrace (most recent call first):";
	for (uint32_t i = 0; i < stack_frames.size(); i++) {
		const BacktraceFrame &frame = stack_frames[i];
		result += "\n" + indent_frames + "[" + String::num_int64(i) + "] " + frame.function;
		if (!frame.file.is_empty()) {
			result += " (" + frame.file + ":" + String::num_int64(frame.line) + ")";
		}
	}
	return result;
}

String ScriptBacktrace::default_string_form() const {
	return format();
}

void ScriptBacktrace::_bind_methods() {
	ClassDB::bind_method(make_method_definition("get_language_name"), &ScriptBacktrace::get_language_name);

	ClassDB::bind_method(make_method_definition("is_empty"), &ScriptBacktrace::is_empty);
	ClassDB::bind_method(make_method_definition("get_frame_count"), &ScriptBacktrace::get_frame_count);
	ClassDB::bind_method(make_method_definition("get_frame_function", "index"), &ScriptBacktrace::get_frame_function);
	ClassDB::bind_method(make_method_definition("get_frame_file", "index"), &ScriptBacktrace::get_frame_file);
	ClassDB::bind_method(make_method_definition("get_frame_line", "index"), &ScriptBacktrace::get_frame_line);

	ClassDB::bind_method(make_method_definition("get_global_variable_count"), &ScriptBacktrace::get_global_variable_count);
	ClassDB::bind_method(make_method_definition("get_global_variable_name", "variable_index"), &ScriptBacktrace::get_global_variable_name);
	ClassDB::bind_method(make_method_definition("get_global_variable_value", "variable_index"), &ScriptBacktrace::get_global_variable_value);

	ClassDB::bind_method(make_method_definition("get_local_variable_count", "frame_index"), &ScriptBacktrace::get_local_variable_count);
	ClassDB::bind_method(make_method_definition("get_local_variable_name", "frame_index", "variable_index"), &ScriptBacktrace::get_local_variable_name);
	ClassDB::bind_method(make_method_definition("get_local_variable_value", "frame_index", "variable_index"), &ScriptBacktrace::get_local_variable_value);

	ClassDB::bind_method(make_method_definition("get_member_variable_count", "frame_index"), &ScriptBacktrace::get_member_variable_count);
	ClassDB::bind_method(make_method_definition("get_member_variable_name", "frame_index", "variable_index"), &ScriptBacktrace::get_member_variable_name);
	ClassDB::bind_method(make_method_definition("get_member_variable_value", "frame_index", "variable_index"), &ScriptBacktrace::get_member_variable_value);

	ClassDB::bind_method(make_method_definition("format", "indent_all", "indent_frames"), &ScriptBacktrace::format, 0, 4);
}
