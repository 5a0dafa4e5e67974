#include "core/object/script_language.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db.h"
#include "core/object/script_backtrace.h"
#include "core/templates/sort_array.h"
#include "core/variant/callable_function.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

// Script

Script::Script() :
		Resource(KIND_SCRIPT) {
}

String Script::get_save_class_name() const {
	return "Script";
}

void Script::reload_from_disk() {
	ScriptLanguage *language = get_language();
	// In the editor only tool scripts run, and they reload as such.
	if (Engine::get_singleton() && Engine::get_singleton()->is_editor_hint() && is_tool()) {
		language->reload_tool_script(Ref<Script>(this), true);
		return;
	}
	Array scripts;
	scripts.push_back(Variant(this));
	language->reload_scripts(scripts, true);
}

bool Script::instance_has(const Object *p_this) const {
	if (p_this == nullptr) {
		return false;
	}
	// The very script, not one that derives from it.
	const Variant attached = p_this->get_script();
	return attached.get_live_object() == this;
}

PropertyInfo Script::get_class_category() const {
	const String path = get_path();
	const String script_name = get_name();

	String title;
	if (is_built_in()) {
		if (script_name.is_empty()) {
			title = translate_editor_text("Built-in script");
		} else {
			title = vformat("%s (%s)", script_name, translate_editor_text("Built-in"));
		}
	} else {
		title = script_name.is_empty() ? path.get_file() : script_name;
	}
	return PropertyInfo(Variant::NIL, title, PROPERTY_HINT_NONE, path, PROPERTY_USAGE_CATEGORY);
}

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	// A default description means that the script has no such method.
	if (info.id == 0 && info.name == MethodInfo().name) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return info.arguments.size();
}

TypedArray<Dictionary> Script::_get_script_property_list() {
	List<PropertyInfo> list;
	get_script_property_list(&list);

	TypedArray<Dictionary> ret;
	for (const PropertyInfo &pi : list) {
		ret.push_back(pi.to_dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Script::_get_script_method_list() {
	List<MethodInfo> list;
	get_script_method_list(&list);

	TypedArray<Dictionary> ret;
	for (const MethodInfo &mi : list) {
		ret.push_back(mi.to_dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Script::_get_script_signal_list() {
	List<MethodInfo> list;
	get_script_signal_list(&list);

	TypedArray<Dictionary> ret;
	for (const MethodInfo &mi : list) {
		ret.push_back(mi.to_dictionary());
	}
	return ret;
}

Dictionary Script::_get_script_constant_map() {
	HashMap<StringName, Variant> constants;
	get_constants(&constants);

	Dictionary ret;
	for (const KeyValue<StringName, Variant> &E : constants) {
		ret[E.key] = E.value;
	}
	return ret;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	Variant ret;
	if (!get_property_default_value(p_property, ret)) {
		return Variant();
	}
	return ret;
}

Variant Script::_get_rpc_config_bind() const {
	// A copy, so that the caller cannot change the script's configuration.
	return get_rpc_config().duplicate(true);
}

void Script::_set_debugger_break_language() {
	if (EngineDebugger::is_active()) {
		EngineDebugger::get_script_debugger()->set_break_language(get_language());
	}
}

void Script::_notification(int p_what) {
	if (p_what == NOTIFICATION_POSTINITIALIZE && EngineDebugger::is_active()) {
		callable_object_function("Script::_set_debugger_break_language", this, &Script::_set_debugger_break_language).call_deferred(nullptr, 0);
	}
}

void Script::_bind_methods() {
	ClassDB::bind_method(make_method_definition("can_instantiate"), &Script::can_instantiate);
	ClassDB::bind_method(make_method_definition("has_source_code"), &Script::has_source_code);
	ClassDB::bind_method(make_method_definition("get_source_code"), &Script::get_source_code);
	ClassDB::bind_method(make_method_definition("set_source_code", "source"), &Script::set_source_code);
	ClassDB::bind_method(make_method_definition("reload", "keep_state"), &Script::reload, false);
	ClassDB::bind_method(make_method_definition("get_base_script"), &Script::get_base_script);
	ClassDB::bind_method(make_method_definition("get_instance_base_type"), &Script::get_instance_base_type);
	ClassDB::bind_method(make_method_definition("get_global_name"), &Script::get_global_name);
	ClassDB::bind_method(make_method_definition("has_script_method", "method_name"), &Script::has_method);
	ClassDB::bind_method(make_method_definition("has_script_signal", "signal_name"), &Script::has_script_signal);
	ClassDB::bind_method(make_method_definition("get_script_property_list"), &Script::_get_script_property_list);
	ClassDB::bind_method(make_method_definition("get_script_method_list"), &Script::_get_script_method_list);
	ClassDB::bind_method(make_method_definition("get_script_signal_list"), &Script::_get_script_signal_list);
	ClassDB::bind_method(make_method_definition("get_script_constant_map"), &Script::_get_script_constant_map);
	ClassDB::bind_method(make_method_definition("get_property_default_value", "property"), &Script::_get_property_default_value);
	ClassDB::bind_method(make_method_definition("is_tool"), &Script::is_tool);
	ClassDB::bind_method(make_method_definition("is_abstract"), &Script::is_abstract);
	ClassDB::bind_method(make_method_definition("get_rpc_config"), &Script::_get_rpc_config_bind);
	ClassDB::bind_method(make_method_definition("instance_has", "base_object"), &Script::instance_has);

	// Neither stored nor shown: the script's own editor and saver deal with
	// the source.
	ClassDB::add_property(get_nrtype_static()->get_name(), PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}

// ScriptLanguage

void ScriptLanguage::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();
	const StringName casing = enum_qualified_name("ScriptLanguage::ScriptNameCasing");
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_AUTO", SCRIPT_NAME_CASING_AUTO);
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_PASCAL_CASE", SCRIPT_NAME_CASING_PASCAL_CASE);
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_SNAKE_CASE", SCRIPT_NAME_CASING_SNAKE_CASE);
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_KEBAB_CASE", SCRIPT_NAME_CASING_KEBAB_CASE);
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_CAMEL_CASE", SCRIPT_NAME_CASING_CAMEL_CASE);
}

void ScriptLanguage::get_core_type_words(List<String> *p_core_type_words) const {
	static const char *const words[] = {
		"String",
		"Vector2",
		"Vector2i",
		"Rect2",
		"Rect2i",
		"Vector3",
		"Vector3i",
		"Transform2D",
		"Vector4",
		"Vector4i",
		"Plane",
		"Quaternion",
		"AABB",
		"Basis",
		"Transform3D",
		"Projection",
		"Color",
		"StringName",
		"NodePath",
		"RID",
		"Callable",
		"Signal",
		"Dictionary",
		"Array",
		"PackedByteArray",
		"PackedInt32Array",
		"PackedInt64Array",
		"PackedFloat32Array",
		"PackedFloat64Array",
		"PackedStringArray",
		"PackedVector2Array",
		"PackedVector3Array",
		"PackedColorArray",
		"PackedVector4Array",
	};
	for (const char *word : words) {
		p_core_type_words->push_back(word);
	}
}

// ScriptLanguage::CodeCompletionOption

TypedArray<int64_t> ScriptLanguage::CodeCompletionOption::get_option_characteristics(const String &p_base) {
	if (!matches_dirty) {
		return charac;
	}

	charac = TypedArray<int64_t>();
	if (p_base.is_empty()) {
		charac.push_back(location);
		matches_dirty = false;
		return charac;
	}

	// Fewer, earlier and more exact matches rank first; then the nearer
	// location, then the earlier first match.
	charac.push_back(matches.size());
	if (matches.is_empty()) {
		// Nothing of the base was found in the text: not at the start, no
		// character compared.
		charac.push_back(1);
		charac.push_back(0);
		charac.push_back(location);
		charac.push_back(0);
		matches_dirty = false;
		return charac;
	}

	charac.push_back(matches[0].start == 0 ? 0 : 1);

	const int display_length = display.length();
	const int base_length = p_base.length();
	int differing = 0;
	int base_pos = 0;
	for (const Match &match : matches) {
		if (match.length <= 0) {
			continue;
		}
		for (int j = 0; j < match.length; j++) {
			const int display_pos = match.start + j;
			// A match that runs past either text has nothing more to compare.
			if (display_pos < 0 || display_pos >= display_length || base_pos >= base_length) {
				break;
			}
			if (display[display_pos] != p_base[base_pos]) {
				differing++;
			}
			base_pos++;
		}
	}
	charac.push_back(differing);
	charac.push_back(location);
	charac.push_back(matches[0].start);

	matches_dirty = false;
	return charac;
}

void ScriptLanguage::CodeCompletionOption::clear_characteristics() {
	charac = TypedArray<int64_t>();
}

TypedArray<int64_t> ScriptLanguage::CodeCompletionOption::get_option_cached_characteristics() const {
	if (matches_dirty) {
		WARN_PRINT("Characteristics are not up to date.");
	}
	return charac;
}

// ScriptRegistry

ScriptLanguage *ScriptRegistry::_languages[MAX_LANGUAGES] = {};
int ScriptRegistry::_language_count = 0;
bool ScriptRegistry::languages_initialized = false;
Mutex ScriptRegistry::languages_lock;
thread_local bool ScriptRegistry::thread_entered = false;
bool ScriptRegistry::scripting_enabled = true;
bool ScriptRegistry::reload_scripts_on_save = false;
HashMap<StringName, ScriptRegistry::GlobalClassRecord> ScriptRegistry::global_classes;
HashMap<StringName, Vector<StringName>> ScriptRegistry::base_to_inheriters;
bool ScriptRegistry::inheriters_dirty = true;

namespace {

// Set while the program's static data is torn down: the languages and the
// lock may be gone, so nothing may be asked of them any more.
bool process_exiting = false;

struct ProcessExitMarker {
	~ProcessExitMarker() { process_exiting = true; }
} process_exit_marker;

struct StringNameCodeOrder {
	_FORCE_INLINE_ bool operator()(const StringName &p_a, const StringName &p_b) const {
		return String(p_a) < String(p_b);
	}
};

void sort_by_code(StringName *p_names, int64_t p_count) {
	SortArray<StringName, StringNameCodeOrder> sorter;
	sorter.sort(p_names, p_count);
}

} // namespace

void ScriptRegistry::set_scripting_enabled(bool p_enabled) {
	scripting_enabled = p_enabled;
}

bool ScriptRegistry::is_scripting_enabled() {
	return scripting_enabled;
}

void ScriptRegistry::set_reload_scripts_on_save(bool p_enable) {
	reload_scripts_on_save = p_enable;
}

bool ScriptRegistry::is_reload_scripts_on_save() {
	return reload_scripts_on_save;
}

Error ScriptRegistry::register_language(ScriptLanguage *p_language) {
	MutexGuard guard(languages_lock);

	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	for (int i = 0; i < _language_count; i++) {
		const ScriptLanguage *other_language = _languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, vformat("A script language with extension '%s' is already registered.", p_language->get_extension()));
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, vformat("A script language with name '%s' is already registered.", p_language->get_name()));
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, vformat("A script language with type '%s' is already registered.", p_language->get_type()));
	}

	_languages[_language_count++] = p_language;
	// A language that arrives after start-up (a native extension loaded
	// later) starts at once.
	if (languages_initialized) {
		p_language->init();
	}
	return OK;
}

Error ScriptRegistry::unregister_language(const ScriptLanguage *p_language) {
	MutexGuard guard(languages_lock);

	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] == p_language) {
			_language_count--;
			if (i < _language_count) {
				_languages[i] = _languages[_language_count];
			}
			_languages[_language_count] = nullptr;
			return OK;
		}
	}
	return ERR_DOES_NOT_EXIST;
}

int ScriptRegistry::get_language_count() {
	MutexGuard guard(languages_lock);
	return _language_count;
}

ScriptLanguage *ScriptRegistry::get_language(int p_idx) {
	MutexGuard guard(languages_lock);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return _languages[p_idx];
}

ScriptLanguage *ScriptRegistry::get_language_for_extension(const String &p_extension) {
	MutexGuard guard(languages_lock);
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] && _languages[i]->get_extension() == p_extension) {
			return _languages[i];
		}
	}
	return nullptr;
}

LocalVector<ScriptLanguage *> ScriptRegistry::_collect_languages() {
	MutexGuard guard(languages_lock);
	LocalVector<ScriptLanguage *> collected;
	for (int i = 0; i < _language_count; i++) {
		ScriptLanguage *language = _languages[i];
		bool seen = false;
		for (const ScriptLanguage *other : collected) {
			seen = seen || other == language;
		}
		if (language && !seen) {
			collected.push_back(language);
		}
	}
	return collected;
}

void ScriptRegistry::init_languages() {
	global_classes_clear();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		// Projects from before the class list file kept it as a setting.
		if (settings->has_setting("_global_script_classes")) {
			const Array old_list = settings->get_setting("_global_script_classes");
			for (int i = 0; i < old_list.size(); i++) {
				add_global_class_from_entry(old_list[i]);
			}
			settings->clear("_global_script_classes");
		}
		const Array list = settings->get_global_class_list();
		for (int i = 0; i < list.size(); i++) {
			add_global_class_from_entry(list[i]);
		}
	}

	// The languages start outside the lock, from a snapshot of the table.
	for (ScriptLanguage *language : _collect_languages()) {
		language->init();
	}

	MutexGuard guard(languages_lock);
	languages_initialized = true;
}

void ScriptRegistry::finish_languages() {
	for (ScriptLanguage *language : _collect_languages()) {
		language->finish();
	}

	{
		MutexGuard guard(languages_lock);
		languages_initialized = false;
	}

	global_classes_clear();
}

bool ScriptRegistry::are_languages_initialized() {
	MutexGuard guard(languages_lock);
	return languages_initialized;
}

void ScriptRegistry::thread_enter() {
	if (thread_entered) {
		return;
	}

	MutexGuard guard(languages_lock);
	if (!languages_initialized) {
		// Not marked: the next call tries again.
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_enter();
	}
	thread_entered = true;
}

void ScriptRegistry::thread_exit() {
	if (!thread_entered) {
		return;
	}

	MutexGuard guard(languages_lock);
	if (!languages_initialized) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_exit();
	}
	thread_entered = false;
}

bool ScriptRegistry::is_thread_entered() {
	return thread_entered;
}

Vector<Ref<ScriptBacktrace>> ScriptRegistry::capture_script_backtraces(bool p_include_variables) {
	if (process_exiting) {
		return Vector<Ref<ScriptBacktrace>>();
	}

	MutexGuard guard(languages_lock);
	Vector<Ref<ScriptBacktrace>> result;
	if (!languages_initialized) {
		return result;
	}
	result.resize(_language_count);
	for (int i = 0; i < _language_count; i++) {
		result.write[i].instantiate(_languages[i], p_include_variables);
	}
	return result;
}

// Global classes.

void ScriptRegistry::global_classes_clear() {
	global_classes.clear();
	base_to_inheriters.clear();
	inheriters_dirty = true;
}

void ScriptRegistry::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class), "Cyclic inheritance in script class.");

	GlobalClassRecord *existing = global_classes.getptr(p_class);
	if (existing) {
		// The same script under the same base keeps its record as it is.
		if (existing->base == p_base && existing->path == p_path && existing->language == p_language) {
			return;
		}
		existing->base = p_base;
		existing->path = p_path;
		existing->language = p_language;
		existing->is_abstract = p_is_abstract;
		existing->is_tool = p_is_tool;
		inheriters_dirty = true;
		return;
	}

	GlobalClassRecord record;
	record.language = p_language;
	record.path = p_path;
	record.base = p_base;
	record.is_abstract = p_is_abstract;
	record.is_tool = p_is_tool;
	global_classes.insert(p_class, record);
	inheriters_dirty = true;
}

void ScriptRegistry::remove_global_class(const StringName &p_class) {
	global_classes.erase(p_class);
	inheriters_dirty = true;
}

void ScriptRegistry::remove_global_class_by_path(const String &p_path) {
	for (const KeyValue<StringName, GlobalClassRecord> &E : global_classes) {
		if (E.value.path == p_path) {
			const StringName name = E.key;
			global_classes.erase(name);
			inheriters_dirty = true;
			return;
		}
	}
}

bool ScriptRegistry::is_global_class(const StringName &p_class) {
	return global_classes.has(p_class);
}

StringName ScriptRegistry::get_global_class_language(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), StringName());
	return global_classes[p_class].language;
}

String ScriptRegistry::get_global_class_path(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].path;
}

StringName ScriptRegistry::get_global_class_base(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].base;
}

StringName ScriptRegistry::get_global_class_native_base(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	StringName base = global_classes[p_class].base;
	// Registration refuses the cycles it can see; one that slipped past it
	// would otherwise make this walk endless, so it is bounded by the number
	// of classes.
	uint32_t steps = 0;
	while (global_classes.has(base)) {
		ERR_FAIL_COND_V_MSG(++steps > global_classes.size(), StringName(), "Cyclic inheritance in script class.");
		base = global_classes[base].base;
	}
	return base;
}

bool ScriptRegistry::is_global_class_abstract(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), false);
	return global_classes[p_class].is_abstract;
}

bool ScriptRegistry::is_global_class_tool(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), false);
	return global_classes[p_class].is_tool;
}

void ScriptRegistry::get_global_class_list(LocalVector<StringName> &r_global_classes) {
	const uint32_t first = r_global_classes.size();
	for (const KeyValue<StringName, GlobalClassRecord> &E : global_classes) {
		r_global_classes.push_back(E.key);
	}
	sort_by_code(r_global_classes.ptr() + first, r_global_classes.size() - first);
}

void ScriptRegistry::add_global_class_from_entry(const Variant &p_entry) {
	const Dictionary entry = p_entry;
	if (!entry.has("class") || !entry.has("language") || !entry.has("path") || !entry.has("base") || !entry.has("is_abstract") || !entry.has("is_tool")) {
		return;
	}
	add_global_class(entry["class"], entry["base"], entry["language"], entry["path"], entry["is_abstract"], entry["is_tool"]);
}

void ScriptRegistry::save_global_classes() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	// The editor sets the icons; keep the ones already stored.
	HashMap<StringName, String> icons;
	const Array stored = settings->get_global_class_list();
	for (int i = 0; i < stored.size(); i++) {
		const Dictionary entry = stored[i];
		if (entry.has("class") && entry.has("icon")) {
			icons[entry["class"]] = entry["icon"];
		}
	}

	LocalVector<StringName> names;
	get_global_class_list(names);

	Array classes;
	for (const StringName &name : names) {
		const GlobalClassRecord &record = global_classes[name];
		Dictionary entry;
		entry["class"] = name;
		entry["language"] = record.language;
		entry["path"] = record.path;
		entry["base"] = record.base;
		const String *icon = icons.getptr(name);
		entry["icon"] = icon ? *icon : String();
		entry["is_abstract"] = record.is_abstract;
		entry["is_tool"] = record.is_tool;
		classes.push_back(entry);
	}
	settings->write_global_class_list(classes);
}

void ScriptRegistry::get_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes) {
	if (inheriters_dirty) {
		base_to_inheriters.clear();
		for (const KeyValue<StringName, GlobalClassRecord> &E : global_classes) {
			if (!base_to_inheriters.has(E.value.base)) {
				base_to_inheriters.insert(E.value.base, Vector<StringName>());
			}
			base_to_inheriters[E.value.base].push_back(E.key);
		}
		for (KeyValue<StringName, Vector<StringName>> &E : base_to_inheriters) {
			sort_by_code(E.value.ptrw(), E.value.size());
		}
		inheriters_dirty = false;
	}

	const Vector<StringName> *inheriters = base_to_inheriters.getptr(p_base_type);
	if (inheriters) {
		for (const StringName &name : *inheriters) {
			r_classes->push_back(name);
		}
	}
}

void ScriptRegistry::_get_indirect_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes, HashSet<StringName> &r_visited) {
	List<StringName> direct;
	get_inheriters_list(p_base_type, &direct);
	for (const StringName &name : direct) {
		// A cycle that slipped past registration is walked once.
		if (r_visited.has(name)) {
			continue;
		}
		r_visited.insert(name);
		r_classes->push_back(name);
		_get_indirect_inheriters_list(name, r_classes, r_visited);
	}
}

void ScriptRegistry::get_indirect_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes) {
	HashSet<StringName> visited;
	_get_indirect_inheriters_list(p_base_type, r_classes, visited);
}
