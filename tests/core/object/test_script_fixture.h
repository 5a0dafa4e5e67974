#pragma once

// A small script language for the tests: scripts declare properties with
// defaults, constants, signals and methods written as C++ functions, and
// their instances keep the property values of the object they belong to.

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"

#include <functional>
#include <string>
#include <vector>

namespace script_test {

class MiniScriptInstance;

// A method body: the instance, the arguments and the call-error record.
typedef Variant (*MiniMethod)(MiniScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

class MiniLanguage : public ScriptLanguage {
public:
	String name = "MiniScript";
	String type = "MiniScript";
	String extension = "mini";

	int init_count = 0;
	int finish_count = 0;
	int thread_enter_count = 0;
	int thread_exit_count = 0;
	// What the debugger operations report.
	Vector<StackInfo> stack;
	std::vector<std::pair<String, Variant>> globals;
	std::vector<std::vector<std::pair<String, Variant>>> locals;
	std::vector<std::vector<std::pair<String, Variant>>> members;

	static void fill(const std::vector<std::pair<String, Variant>> &p_from, List<String> *r_names, List<Variant> *r_values) {
		for (const std::pair<String, Variant> &entry : p_from) {
			r_names->push_back(entry.first);
			r_values->push_back(entry.second);
		}
	}

	String get_name() const override { return name; }
	void init() override { init_count++; }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void finish() override { finish_count++; }

	Vector<String> get_reserved_words() const override { return Vector<String>(); }
	bool is_control_flow_keyword(const String &) const override { return false; }
	Vector<String> get_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_doc_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_string_delimiters() const override { return Vector<String>(); }
	bool validate(const String &, const String &, List<String> *, List<ScriptError> *, List<ScriptWarning> *, HashSet<int> *) const override { return true; }
	bool supports_builtin_mode() const override { return false; }
	int find_function(const String &, const String &) const override { return -1; }
	String make_function(const String &, const String &, const PackedStringArray &) const override { return String(); }
	void auto_indent_code(String &, int, int) const override {}
	void add_global_constant(const StringName &, const Variant &) override {}

	void thread_enter() override { thread_enter_count++; }
	void thread_exit() override { thread_exit_count++; }

	String debug_get_error() const override { return String(); }
	int debug_get_stack_level_count() const override { return stack.size(); }
	int debug_get_stack_level_line(int p_level) const override { return stack[p_level].line; }
	String debug_get_stack_level_function(int p_level) const override { return stack[p_level].func; }
	String debug_get_stack_level_source(int p_level) const override { return stack[p_level].file; }
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int, int) override {
		if (p_level < (int)locals.size()) {
			fill(locals[p_level], p_locals, p_values);
		}
	}
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int, int) override {
		if (p_level < (int)members.size()) {
			fill(members[p_level], p_members, p_values);
		}
	}
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int, int) override { fill(globals, p_globals, p_values); }
	String debug_parse_stack_level_expression(int, const String &, int, int) override { return String(); }
	Vector<StackInfo> debug_get_current_stack_info() override { return stack; }

	// What the reload operations were asked to do.
	std::vector<std::string> reloads;

	void reload_all_scripts() override {}
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override {
		reloads.push_back("scripts " + std::to_string(p_scripts.size()) + (p_soft_reload ? " soft" : ""));
	}
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override {
		reloads.push_back(std::string("tool") + (p_script.is_valid() ? "" : " null") + (p_soft_reload ? " soft" : ""));
	}

	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
	void get_public_functions(List<MethodInfo> *) const override {}
	void get_public_constants(List<KeyValue<String, Variant>> *) const override {}
	void get_public_annotations(List<MethodInfo> *) const override {}

	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool) override {}
	int profiling_get_accumulated_data(ProfilingInfo *, int) override { return 0; }
	int profiling_get_frame_data(ProfilingInfo *, int) override { return 0; }
};

// A script whose members are declared by the test.
class MiniScript : public Script {
public:
	struct Method {
		MethodInfo info;
		MiniMethod body = nullptr;
	};

	MiniLanguage *language = nullptr;
	Ref<Script> base;
	StringName instance_base = "Object";
	bool tool = false;
	bool valid = true;
	bool abstract = false;
	bool instantiable = true;
	bool fallback = false;
	Variant rpc_config;
	// Declared properties in order, with their defaults.
	List<PropertyInfo> properties;
	HashMap<StringName, Variant> defaults;
	HashMap<StringName, Variant> constants;
	List<MethodInfo> signals;
	HashMap<StringName, Method> methods;
	// Placeholders alive for this script, as a script language keeps them.
	std::vector<PlaceHolderScriptInstance *> placeholders;
	// What get_documentation answers.
	Vector<DocData::ClassDoc> docs;

	void add_property(const PropertyInfo &p_info, const Variant &p_default) {
		properties.push_back(p_info);
		defaults[p_info.name] = p_default;
	}
	void add_method(const MethodInfo &p_info, MiniMethod p_body) {
		Method m;
		m.info = p_info;
		m.body = p_body;
		methods[p_info.name] = m;
	}

	bool can_instantiate() const override { return instantiable; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return StringName(); }
	bool inherits_script(const Ref<Script> &p_script) const override {
		Ref<Script> current = const_cast<MiniScript *>(this);
		while (current.is_valid()) {
			if (current == p_script) {
				return true;
			}
			current = current->get_base_script();
		}
		return false;
	}
	StringName get_instance_base_type() const override { return instance_base; }
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override {
		PlaceHolderScriptInstance *placeholder = memnew(PlaceHolderScriptInstance(language, Ref<Script>(this), p_this));
		placeholder->update(properties, defaults);
		placeholders.push_back(placeholder);
		return placeholder;
	}
	void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override {
		for (size_t i = 0; i < placeholders.size(); i++) {
			if (placeholders[i] == p_placeholder) {
				placeholders.erase(placeholders.begin() + i);
				return;
			}
		}
	}

	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &) override {}
	Error reload(bool) override { return OK; }
	StringName get_doc_class_name() const override { return StringName(); }
	Vector<DocData::ClassDoc> get_documentation() const override { return docs; }
	String get_class_icon_path() const override { return String(); }

	bool has_method(const StringName &p_method) const override { return methods.has(p_method); }
	MethodInfo get_method_info(const StringName &p_method) const override {
		const Method *m = methods.getptr(p_method);
		return m ? m->info : MethodInfo();
	}

	bool is_tool() const override { return tool; }
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return abstract; }
	ScriptLanguage *get_language() const override { return language; }

	bool has_script_signal(const StringName &p_signal) const override {
		for (const MethodInfo &mi : signals) {
			if (mi.name == String(p_signal)) {
				return true;
			}
		}
		return false;
	}
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {
		for (const MethodInfo &mi : signals) {
			r_signals->push_back(mi);
		}
	}

	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override {
		const Variant *value = defaults.getptr(p_property);
		if (value) {
			r_value = *value;
		}
		return value != nullptr;
	}
	void get_script_method_list(List<MethodInfo> *p_list) const override {
		for (const KeyValue<StringName, Method> &E : methods) {
			p_list->push_back(E.value.info);
		}
	}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {
		for (const PropertyInfo &pi : properties) {
			p_list->push_back(pi);
		}
	}
	void get_constants(HashMap<StringName, Variant> *r_constants) override {
		for (const KeyValue<StringName, Variant> &E : constants) {
			r_constants->insert(E.key, E.value);
		}
	}
	bool is_placeholder_fallback_enabled() const override { return fallback; }
	Variant get_rpc_config() const override { return rpc_config; }
};

// The instance: property values, and a log of the notifications and
// reference-count events that reach it.
class MiniScriptInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	Ref<MiniScript> script;
	HashMap<StringName, Variant> values;
	std::vector<std::string> log;
	String text_form;
	bool keep_alive = false;
	// Raised when the instance is destroyed.
	int *destroyed = nullptr;

	~MiniScriptInstance() override {
		if (destroyed) {
			(*destroyed)++;
		}
	}

	// Looks a method up along the script and its base scripts.
	const MiniScript::Method *find_method(const StringName &p_method) const {
		Ref<Script> current = script;
		while (current.is_valid()) {
			const MiniScript *mini = static_cast<const MiniScript *>(current.ptr());
			const MiniScript::Method *m = mini->methods.getptr(p_method);
			if (m) {
				return m;
			}
			current = current->get_base_script();
		}
		return nullptr;
	}

	bool set(const StringName &p_name, const Variant &p_value) override {
		if (!script->defaults.has(p_name)) {
			return false;
		}
		values[p_name] = p_value;
		return true;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		const Variant *value = values.getptr(p_name);
		if (value) {
			r_ret = *value;
		}
		return value != nullptr;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override { script->get_script_property_list(p_properties); }
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override {
		const Variant *value = script->defaults.getptr(p_name);
		if (r_is_valid) {
			*r_is_valid = value != nullptr;
		}
		return value ? value->get_type() : Variant::NIL;
	}
	void validate_property(PropertyInfo &p_property) const override {
		if (p_property.name == "hidden_by_script") {
			p_property.usage = PROPERTY_USAGE_NONE;
		}
	}
	bool property_can_revert(const StringName &p_name) const override { return script->defaults.has(p_name); }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return script->get_property_default_value(p_name, r_ret); }

	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override { script->get_script_method_list(p_list); }
	bool has_method(const StringName &p_method) const override { return find_method(p_method) != nullptr; }

	Variant call(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const MiniScript::Method *m = find_method(p_method);
		if (!m) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return m->body(this, p_args, p_argcount, r_error);
	}

	void notification(int p_notification, bool p_reversed) override {
		log.push_back("notification " + std::to_string(p_notification) + (p_reversed ? " reversed" : ""));
	}
	String to_string(bool *r_valid) override {
		if (r_valid) {
			*r_valid = !text_form.is_empty();
		}
		return text_form;
	}

	void refcount_incremented() override { log.push_back("incremented"); }
	bool refcount_decremented() override {
		log.push_back("decremented");
		return !keep_alive;
	}

	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return script->language; }
};

inline ScriptInstance *MiniScript::instance_create(Object *p_this) {
	MiniScriptInstance *instance = memnew(MiniScriptInstance);
	instance->owner = p_this;
	instance->script = Ref<MiniScript>(this);
	for (const KeyValue<StringName, Variant> &E : defaults) {
		instance->values[E.key] = E.value;
	}
	return instance;
}

// The Variant that holds the object a handle leads to.
template <typename T>
inline Variant ref_variant(const Ref<T> &p_ref) {
	return Variant(static_cast<const Object *>(p_ref.ptr()));
}

inline std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// A callable with no target that logs its name on every call.
class LogCallable : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const LogCallable *>(p_a)->name == static_cast<const LogCallable *>(p_b)->name;
	}
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const LogCallable *>(p_a)->name < static_cast<const LogCallable *>(p_b)->name;
	}

public:
	std::vector<std::string> *log = nullptr;
	std::string name;

	uint32_t hash() const override { return uint32_t(std::hash<std::string>()(name)); }
	String get_as_text() const override { return String(name.c_str()); }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	// Needs no object to run on.
	bool is_valid() const override { return true; }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		log->push_back(name);
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = Variant();
	}

	LogCallable(std::vector<std::string> *p_log, const std::string &p_name) :
			log(p_log), name(p_name) {}
};

inline Callable log_callable(std::vector<std::string> *p_log, const std::string &p_name) {
	return Callable(memnew(LogCallable(p_log, p_name)));
}

} // namespace script_test
