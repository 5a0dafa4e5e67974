#pragma once

#include "core/doc/doc_data.h"
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/method_info.h"
#include "core/object/property_info.h"
#include "core/object/script_instance.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

class ScriptBacktrace;
class ScriptLanguage;

// The abstract resource every script derives from. Attached to an object, a
// script makes the object's ScriptInstance, or a placeholder where its code
// must not run. The engine, the editor and the script registry ask it about
// its class, members, defaults and language through the operations below;
// those without a body here are for each script class to supply.
class Script : public Resource {
	NRCLASS(Script, Resource);

	// The script-facing forms of the list queries.
	TypedArray<Dictionary> _get_script_property_list();
	TypedArray<Dictionary> _get_script_method_list();
	TypedArray<Dictionary> _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);
	Variant _get_rpc_config_bind() const;

	friend class ScriptBreakLanguageCallable;
	// Run deferred after creation while the engine debugger is active, so
	// that a break on this thread knows the script's language.
	void _set_debugger_break_language();

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	// Every script class is saved as a Script.
	String get_save_class_name() const override;

	// The language reloads scripts; the resource system does not read the
	// file again for them.
	bool can_reload_in_editor() const override { return false; }
	void reload_from_disk() override;

	virtual void placeholder_erased(PlaceHolderScriptInstance *) {}

	virtual bool can_instantiate() const = 0;

	virtual Ref<Script> get_base_script() const = 0;
	// The name under which the script is a global class; empty when it is
	// not one.
	virtual StringName get_global_name() const = 0;
	virtual bool inherits_script(const Ref<Script> &p_script) const = 0;

	// The engine class that instances extend.
	virtual StringName get_instance_base_type() const = 0;
	virtual ScriptInstance *instance_create(Object *p_this) = 0;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *) { return nullptr; }
	// Whether p_this is an object whose script is this very script.
	bool instance_has(const Object *p_this) const;

	virtual bool has_source_code() const = 0;
	virtual String get_source_code() const = 0;
	virtual void set_source_code(const String &p_code) = 0;
	virtual Error reload(bool p_keep_state = false) = 0;

	virtual StringName get_doc_class_name() const = 0;
	// The class reference of the script: one record per documented class.
	virtual Vector<DocData::ClassDoc> get_documentation() const = 0;
	virtual String get_class_icon_path() const = 0;
	// The category entry that names the script in property lists.
	virtual PropertyInfo get_class_category() const;

	virtual bool has_method(const StringName &p_method) const = 0;
	virtual bool has_static_method(const StringName &) const { return false; }
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	virtual MethodInfo get_method_info(const StringName &p_method) const = 0;

	virtual bool is_tool() const = 0;
	virtual bool is_valid() const = 0;
	virtual bool is_abstract() const = 0;

	virtual ScriptLanguage *get_language() const = 0;

	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;

	// True when the script knows a default for the property.
	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const = 0;

	virtual void update_exports() {}
	virtual void get_script_method_list(List<MethodInfo> *p_list) const = 0;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const = 0;

	virtual int get_member_line(const StringName &) const { return -1; }

	virtual void get_constants(HashMap<StringName, Variant> *) {}
	virtual void get_members(HashSet<StringName> *) {}

	virtual bool is_placeholder_fallback_enabled() const { return false; }

	virtual Variant get_rpc_config() const = 0;

	Script();
};

// One script language: its identity, its reloading of scripts, its editor,
// debugger and profiler services, and its detection of global classes. The
// script registry initializes and finishes it with the engine and announces
// threads to it. Operations without a body here are for each language to
// supply; the others answer that the service is not available.
class ScriptLanguage : public Object {
	NRCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	enum ScriptNameCasing {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
		SCRIPT_NAME_CASING_CAMEL_CASE,
	};

	struct ScriptTemplate {
		String inherit = "Object";
		String name;
		String description;
		String content;
		int id = 0;
		int origin = 0;
	};

	struct ScriptError {
		String path;
		int line = -1;
		int column = -1;
		String message;
	};

	struct ScriptWarning {
		int start_line = -1;
		int end_line = -1;
		int code = 0;
		String string_code;
		String message;
	};

	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX,
	};

	struct LookupResult {
		LookupResultType type;
		Ref<Script> script;
		String class_name;
		String class_member;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String doc_type;
		String enumeration;
		bool is_bitfield = false;
		String value;
		String script_path;
		int location = -1;
	};

	struct StackInfo {
		String file;
		String func;
		int line = 0;
	};

	struct ProfilingInfo {
		StringName signature;
		uint64_t call_count = 0;
		uint64_t total_time = 0;
		uint64_t self_time = 0;
	};

	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_KEYWORD,
		CODE_COMPLETION_KIND_MAX,
	};

	// Lower is closer to where the completion was asked for.
	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8,
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
	};

	// One completion option, with how it ranks against what was typed.
	struct CodeCompletionOption {
		CodeCompletionKind kind = CODE_COMPLETION_KIND_PLAIN_TEXT;
		String display;
		String insert_text;
		Color font_color;
		Ref<Resource> icon;
		Variant default_value;
		struct Match {
			int start = 0;
			int length = 0;
		};
		// Where the typed text matched inside display.
		Vector<Match> matches;
		// Set by whoever changes matches, so that the ranking is recomputed.
		bool matches_dirty = true;
		int location = LOCATION_OTHER;

		// The ranking key, compared lexicographically: lower is better.
		// Computed once per change of matches, whatever the base then is.
		TypedArray<int64_t> get_option_characteristics(const String &p_base);
		void clear_characteristics();
		// The last ranking; warns when the matches changed since.
		TypedArray<int64_t> get_option_cached_characteristics() const;

	private:
		TypedArray<int64_t> charac;
	};

	virtual String get_name() const = 0;

	virtual void init() = 0;
	virtual String get_type() const = 0;
	virtual String get_extension() const = 0;
	virtual void finish() = 0;

	// Editor services.
	virtual Vector<String> get_reserved_words() const = 0;
	virtual bool is_control_flow_keyword(const String &p_string) const = 0;
	virtual Vector<String> get_comment_delimiters() const = 0;
	virtual Vector<String> get_doc_comment_delimiters() const = 0;
	virtual Vector<String> get_string_delimiters() const = 0;
	virtual Ref<Script> make_template(const String &, const String &, const String &) const { return Ref<Script>(); }
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &) { return Vector<ScriptTemplate>(); }
	virtual bool is_using_templates() { return false; }
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<ScriptWarning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const = 0;
	// An error text, empty when the path is acceptable.
	virtual String validate_path(const String &) const { return String(); }
	virtual bool supports_builtin_mode() const = 0;
	virtual bool supports_documentation() const { return false; }
	virtual bool can_inherit_from_file() const { return false; }
	virtual int find_function(const String &p_function, const String &p_code) const = 0;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const = 0;
	virtual bool can_make_function() const { return true; }
	virtual Error open_in_external_editor(const Ref<Script> &, int, int) { return ERR_UNAVAILABLE; }
	virtual bool overrides_external_editor() { return false; }
	virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }
	virtual Error complete_code(const String &, const String &, Object *, List<CodeCompletionOption> *, bool &, String &) { return ERR_UNAVAILABLE; }
	virtual Error lookup_code(const String &, const String &, const String &, Object *, LookupResult &) { return ERR_UNAVAILABLE; }
	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const = 0;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) = 0;
	virtual void add_named_global_constant(const StringName &, const Variant &) {}
	virtual void remove_named_global_constant(const StringName &) {}

	// Threads that run script code announce themselves.
	virtual void thread_enter() {}
	virtual void thread_exit() {}

	// Debugger services.
	virtual String debug_get_error() const = 0;
	virtual int debug_get_stack_level_count() const = 0;
	virtual int debug_get_stack_level_line(int p_level) const = 0;
	virtual String debug_get_stack_level_function(int p_level) const = 0;
	virtual String debug_get_stack_level_source(int p_level) const = 0;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual ScriptInstance *debug_get_stack_level_instance(int) { return nullptr; }
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	// Most recent call first.
	virtual Vector<StackInfo> debug_get_current_stack_info() { return Vector<StackInfo>(); }

	virtual void reload_all_scripts() = 0;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) = 0;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) = 0;

	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const = 0;
	virtual void get_public_constants(List<KeyValue<String, Variant>> *p_constants) const = 0;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const = 0;

	// Profiler services.
	virtual void profiling_start() = 0;
	virtual void profiling_stop() = 0;
	virtual void profiling_set_save_native_calls(bool p_enable) = 0;
	// The number of entries filled, at most p_info_max.
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;

	// Once per frame, from the main loop.
	virtual void frame() {}

	// Detection of global class declarations in script files.
	virtual bool handles_global_class_type(const String &) const { return false; }
	virtual String get_global_class_name(const String &, String * = nullptr, String * = nullptr, bool * = nullptr, bool * = nullptr) const { return String(); }

	// The type words of syntax highlighting: the names of the built-in
	// value types from String on, Object excepted.
	void get_core_type_words(List<String> *p_core_type_words) const;

	ScriptLanguage() {}
};

// The process-wide registry of the script languages (at most MAX_LANGUAGES,
// not owned) and of the global script classes: scripts that declare a class
// name usable anywhere in a project. All of it is static.
class ScriptRegistry {
public:
	enum {
		MAX_LANGUAGES = 16
	};

private:
	struct GlobalClassRecord {
		StringName language;
		String path;
		StringName base;
		bool is_abstract = false;
		bool is_tool = false;
	};

	static ScriptLanguage *_languages[MAX_LANGUAGES];
	static int _language_count;
	static bool languages_initialized;
	// Recursive: a language's init may call back into the registry.
	static Mutex languages_lock;
	static thread_local bool thread_entered;

	static bool scripting_enabled;
	static bool reload_scripts_on_save;

	static HashMap<StringName, GlobalClassRecord> global_classes;
	static HashMap<StringName, Vector<StringName>> base_to_inheriters;
	static bool inheriters_dirty;

	// The registered languages, each once, in table order.
	static LocalVector<ScriptLanguage *> _collect_languages();
	static void _get_indirect_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes, HashSet<StringName> &r_visited);

public:
	static void set_scripting_enabled(bool p_enabled);
	static bool is_scripting_enabled();
	static void set_reload_scripts_on_save(bool p_enable);
	static bool is_reload_scripts_on_save();

	static Error register_language(ScriptLanguage *p_language);
	static Error unregister_language(const ScriptLanguage *p_language);
	static int get_language_count();
	static ScriptLanguage *get_language(int p_idx);
	static ScriptLanguage *get_language_for_extension(const String &p_extension);

	// Starts or finishes the registered languages; the table itself stays.
	static void init_languages();
	static void finish_languages();
	static bool are_languages_initialized();

	// Tells the languages that the calling thread runs, or stops running,
	// script code. Before the languages start this does nothing, and a later
	// call tries again.
	static void thread_enter();
	static void thread_exit();
	static bool is_thread_entered();

	// One backtrace per language; none before the languages start or once
	// the program is exiting.
	static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false);

	// Global classes.
	static void global_classes_clear();
	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static void remove_global_class(const StringName &p_class);
	static void remove_global_class_by_path(const String &p_path);
	static bool is_global_class(const StringName &p_class);
	static StringName get_global_class_language(const StringName &p_class);
	static String get_global_class_path(const String &p_class);
	static StringName get_global_class_base(const String &p_class);
	// The first class up the bases that is not a global class.
	static StringName get_global_class_native_base(const String &p_class);
	static bool is_global_class_abstract(const String &p_class);
	static bool is_global_class_tool(const String &p_class);
	// Sorted by character codes.
	static void get_global_class_list(LocalVector<StringName> &r_global_classes);
	static void get_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes);
	static void get_indirect_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes);
	// Stores the registered global classes as the project's class list.
	static void save_global_classes();
	// Registers one entry of a stored class list; incomplete entries are skipped.
	static void add_global_class_from_entry(const Variant &p_entry);
};
