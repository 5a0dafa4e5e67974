#include "core/string/translation_server.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/string/translation.h"
#include "core/string/translation_array.h"

#include "core/string/locale_tables.inc"

TranslationServer *TranslationServer::singleton = nullptr;

HashMap<String, String> TranslationServer::language_names;
Vector<TranslationServer::ScriptDefault> TranslationServer::script_defaults;
HashMap<String, String> TranslationServer::script_names;
HashMap<String, String> TranslationServer::variant_languages;
HashMap<String, String> TranslationServer::language_renames;
HashMap<String, HashSet<String>> TranslationServer::language_scripts;
HashMap<String, String> TranslationServer::country_names;
HashMap<String, String> TranslationServer::country_renames;
HashMap<String, String> TranslationServer::plural_rules_by_locale;
HashMap<String, int> TranslationServer::number_system_by_locale;

static String _from_utf8(const char *p_utf8) {
	String s;
	s.append_utf8(p_utf8);
	return s;
}

// The letter tests of locale parsing are ASCII only.
static bool _is_script_code(const String &p_text) {
	if (p_text.length() != 4) {
		return false;
	}
	const char32_t *c = p_text.get_data();
	if (c[0] < 'A' || c[0] > 'Z') {
		return false;
	}
	for (int i = 1; i < 4; i++) {
		if (c[i] < 'a' || c[i] > 'z') {
			return false;
		}
	}
	return true;
}

static bool _is_country_code(const String &p_text) {
	if (p_text.length() != 2) {
		return false;
	}
	const char32_t *c = p_text.get_data();
	return c[0] >= 'A' && c[0] <= 'Z' && c[1] >= 'A' && c[1] <= 'Z';
}

void TranslationServer::fill_locale_tables() {
	language_names.clear();
	for (int i = 0; language_list[i].code; i++) {
		language_names[language_list[i].code] = _from_utf8(language_list[i].name);
	}

	script_defaults.clear();
	for (int i = 0; script_default_list[i].language; i++) {
		ScriptDefault row;
		row.language = script_default_list[i].language;
		row.script = script_default_list[i].script;
		row.default_country = script_default_list[i].default_country;
		const Vector<String> countries = String(script_default_list[i].supported_countries).split(",", false);
		for (const String &country : countries) {
			row.countries.insert(country);
		}
		script_defaults.push_back(row);
	}

	script_names.clear();
	for (int i = 0; script_list[i].code; i++) {
		script_names[script_list[i].code] = _from_utf8(script_list[i].name);
	}

	variant_languages.clear();
	for (int i = 0; variant_list[i].code; i++) {
		variant_languages[variant_list[i].code] = variant_list[i].name;
	}

	language_renames.clear();
	for (int i = 0; language_rename_list[i].old_code; i++) {
		if (language_rename_list[i].new_code[0] != '\0') {
			language_renames[language_rename_list[i].old_code] = language_rename_list[i].new_code;
		}
	}

	// A language listed twice gets the scripts of both rows.
	language_scripts.clear();
	for (int i = 0; language_script_list[i].code; i++) {
		HashSet<String> &scripts = language_scripts[language_script_list[i].code];
		const Vector<String> script_codes = String(language_script_list[i].name).split(" ");
		for (const String &script : script_codes) {
			scripts.insert(script);
		}
	}

	country_names.clear();
	for (int i = 0; country_list[i].code; i++) {
		country_names[country_list[i].code] = _from_utf8(country_list[i].name);
	}

	country_renames.clear();
	for (int i = 0; country_rename_list[i].old_code; i++) {
		if (country_rename_list[i].new_code[0] != '\0') {
			country_renames[country_rename_list[i].old_code] = country_rename_list[i].new_code;
		}
	}

	plural_rules_by_locale.clear();
	for (int i = 0; plural_rules_list[i].codes; i++) {
		const String rule = plural_rules_list[i].value;
		const Vector<String> locales = String(plural_rules_list[i].codes).split(" ");
		for (const String &locale : locales) {
			plural_rules_by_locale[locale] = rule;
		}
	}

	number_system_by_locale.clear();
	for (int i = 0; i < NUMBER_SYSTEM_COUNT; i++) {
		const Vector<String> locales = String(number_systems[i].locales).split(" ");
		for (const String &locale : locales) {
			number_system_by_locale[locale] = i;
		}
	}
}

/*************************************************************************/
/* Parsed locales                                                        */
/*************************************************************************/

TranslationServer::ParsedLocale::ParsedLocale(const String &p_locale, bool p_add_defaults) {
	const String univ_locale = p_locale.replace_char('-', '_');
	const String main = univ_locale.get_slicec('@', 0);
	const String modifiers = univ_locale.get_slicec('@', 1);

	// A variant only counts for the language it belongs to, as written.
	auto variant_of_language = [this](const String &p_text) -> String {
		const String lower = p_text.to_lower();
		const String *owner = variant_languages.getptr(lower);
		return (owner && *owner == language) ? lower : String();
	};

	const Vector<String> elements = main.split("_");
	language = elements[0];
	if (elements.size() >= 2) {
		if (_is_script_code(elements[1])) {
			script = elements[1];
		}
		if (_is_country_code(elements[1])) {
			country = elements[1];
		}
	}
	if (elements.size() >= 3) {
		if (_is_country_code(elements[2])) {
			country = elements[2];
		} else {
			const String found = variant_of_language(elements[2]);
			if (!found.is_empty()) {
				variant = found;
			}
		}
	}
	if (elements.size() >= 4) {
		const String found = variant_of_language(elements[3]);
		if (!found.is_empty()) {
			variant = found;
		}
	}

	const Vector<String> modifier_list = modifiers.split(";");
	for (const String &modifier_text : modifier_list) {
		const String modifier = modifier_text.to_lower();
		if (modifier == "cyrillic") {
			script = "Cyrl";
			break;
		} else if (modifier == "latin") {
			script = "Latn";
			break;
		} else if (modifier == "devanagari") {
			script = "Deva";
			break;
		}
		const String found = variant_of_language(modifier);
		if (!found.is_empty()) {
			variant = found;
		}
	}

	const String *new_language = language_renames.getptr(language);
	if (new_language) {
		language = *new_language;
	}
	const String *new_country = country_renames.getptr(country);
	if (new_country) {
		country = *new_country;
	}
	if (!script_names.has(script)) {
		script = String();
	}

	if (p_add_defaults) {
		if (script.is_empty()) {
			for (const ScriptDefault &row : script_defaults) {
				if (row.language == language && (country.is_empty() || row.countries.has(country))) {
					script = row.script;
					break;
				}
			}
		}
		if (!script.is_empty() && country.is_empty()) {
			for (const ScriptDefault &row : script_defaults) {
				if (row.language == language && row.script == script) {
					country = row.default_country;
					break;
				}
			}
		}
	}
}

bool TranslationServer::ParsedLocale::operator==(const ParsedLocale &p_other) const {
	return language == p_other.language && script == p_other.script && country == p_other.country && variant == p_other.variant;
}

TranslationServer::ParsedLocale::operator String() const {
	String out = language;
	if (!script.is_empty()) {
		out += "_" + script;
	}
	if (!country.is_empty()) {
		out += "_" + country;
	}
	if (!variant.is_empty()) {
		out += "_" + variant;
	}
	return out;
}

/*************************************************************************/
/* Locale operations                                                     */
/*************************************************************************/

String TranslationServer::standardize_locale(const String &p_locale, bool p_add_defaults) const {
	return ParsedLocale(p_locale, p_add_defaults);
}

int TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) const {
	if (p_locale_a == p_locale_b) {
		return 10;
	}

	const String cache_key = p_locale_a + "|" + p_locale_b;
	const int *cached = match_score_cache.getptr(cache_key);
	if (cached) {
		return *cached;
	}

	const ParsedLocale locale_a(p_locale_a, true);
	const ParsedLocale locale_b(p_locale_b, true);

	int score;
	if (locale_a == locale_b) {
		score = 10;
	} else if (locale_a.language != locale_b.language) {
		score = 0;
	} else {
		score = 5;
		if (!locale_a.script.is_empty() && !locale_b.script.is_empty()) {
			score += locale_a.script == locale_b.script ? 1 : -1;
		}
		if (!locale_a.country.is_empty() && !locale_b.country.is_empty()) {
			score += locale_a.country == locale_b.country ? 1 : -1;
		}
		if (!locale_a.variant.is_empty() && !locale_b.variant.is_empty()) {
			score += locale_a.variant == locale_b.variant ? 1 : -1;
		}
	}

	match_score_cache.insert(cache_key, score);
	return score;
}

String TranslationServer::get_locale_name(const String &p_locale) const {
	const String locale = standardize_locale(p_locale);
	const Vector<String> elements = locale.split("_");

	const String language = elements[0];
	String script;
	String country;
	if (elements.size() >= 2) {
		if (_is_script_code(elements[1])) {
			script = elements[1];
		}
		if (_is_country_code(elements[1])) {
			country = elements[1];
		}
	}
	if (elements.size() >= 3 && _is_country_code(elements[2])) {
		country = elements[2];
	}

	String name = get_language_name(language);
	if (!script.is_empty()) {
		name += " (" + get_script_name(script) + ")";
	}
	if (!country.is_empty()) {
		name += ", " + get_country_name(country);
	}
	return name;
}

static PackedStringArray _table_keys(const HashMap<String, String> &p_table) {
	PackedStringArray keys;
	for (const KeyValue<String, String> &E : p_table) {
		keys.push_back(E.key);
	}
	return keys;
}

static String _table_name(const HashMap<String, String> &p_table, const String &p_code) {
	const String *name = p_table.getptr(p_code);
	return name ? *name : p_code;
}

PackedStringArray TranslationServer::get_all_languages() const {
	return _table_keys(language_names);
}

String TranslationServer::get_language_name(const String &p_language) const {
	return _table_name(language_names, p_language);
}

PackedStringArray TranslationServer::get_all_scripts() const {
	return _table_keys(script_names);
}

String TranslationServer::get_script_name(const String &p_script) const {
	return _table_name(script_names, p_script);
}

PackedStringArray TranslationServer::get_all_countries() const {
	return _table_keys(country_names);
}

String TranslationServer::get_country_name(const String &p_country) const {
	return _table_name(country_names, p_country);
}

String TranslationServer::get_plural_rules(const String &p_locale) const {
	const String *rule = plural_rules_by_locale.getptr(p_locale);
	if (rule) {
		return *rule;
	}

	const ParsedLocale locale(p_locale, false);
	if (!locale.country.is_empty()) {
		rule = plural_rules_by_locale.getptr(locale.language + "_" + locale.country);
		if (rule) {
			return *rule;
		}
	}

	rule = plural_rules_by_locale.getptr(locale.language);
	return rule ? *rule : String();
}

bool TranslationServer::locale_uses_script(const String &p_locale, const String &p_script) const {
	const ParsedLocale locale(p_locale, true);
	if (locale.script == p_script) {
		return true;
	}
	const HashSet<String> *scripts = language_scripts.getptr(locale.language);
	return scripts && scripts->has(p_script);
}

String TranslationServer::format_number(const String &p_number, const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_number);
	const int *system = number_system_by_locale.getptr(p_locale);
	if (!system) {
		return p_number;
	}
	const NumberSystemData &ns = number_systems[*system];

	String res = p_number.replace("e", ns.exponent_lower).replace("E", ns.exponent_upper);
	char32_t *c = res.ptrw();
	for (int i = 0; i < res.length(); i++) {
		if (c[i] >= '0' && c[i] <= '9') {
			c[i] = ns.digits[c[i] - '0'];
		} else if (c[i] == '.' || c[i] == ',') {
			c[i] = ns.digits[10];
		}
	}
	return res;
}

String TranslationServer::parse_number(const String &p_number, const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_number);
	const int *system = number_system_by_locale.getptr(p_locale);
	if (!system) {
		return p_number;
	}
	const NumberSystemData &ns = number_systems[*system];

	String res = p_number.replace(ns.exponent_lower, "e").replace(ns.exponent_upper, "E");
	char32_t *c = res.ptrw();
	for (int i = 0; i < res.length(); i++) {
		if (c[i] == ns.digits[10]) {
			c[i] = '.';
			continue;
		}
		for (int k = 0; k < 10; k++) {
			if (c[i] == ns.digits[k]) {
				c[i] = '0' + k;
				break;
			}
		}
	}
	return res;
}

String TranslationServer::get_percent_sign(const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), "%");
	const int *system = number_system_by_locale.getptr(p_locale);
	if (!system) {
		return "%";
	}
	return number_systems[*system].percent_sign;
}

/*************************************************************************/
/* Locale and domains                                                    */
/*************************************************************************/

void TranslationServer::set_locale(const String &p_locale) {
	ERR_FAIL_COND_MSG(p_locale.is_empty(), "Locale cannot be an empty string.");

	const String univ = standardize_locale(p_locale);
	if (univ == current_locale) {
		return;
	}
	current_locale = univ;
	_translation_changed();
}

void TranslationServer::_translation_changed() {
	ResourceLoader::reload_translation_remaps();
	const OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::apply_project_settings() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	const String test = String(GLOBAL_DEF("internationalization/locale/test", "")).strip_edges();
	if (!test.is_empty()) {
		set_locale(test);
	} else {
		const OS *os = OS::get_singleton();
		set_locale(os ? os->get_locale() : String("en"));
	}

	fallback_locale = GLOBAL_DEF("internationalization/locale/fallback", "en");

	main_domain->set_pseudolocalization_enabled(GLOBAL_DEF("internationalization/pseudolocalization/use_pseudolocalization", false));
	main_domain->set_pseudolocalization_accents_enabled(GLOBAL_DEF("internationalization/pseudolocalization/replace_with_accents", true));
	main_domain->set_pseudolocalization_double_vowels_enabled(GLOBAL_DEF("internationalization/pseudolocalization/double_vowels", false));
	main_domain->set_pseudolocalization_fake_bidi_enabled(GLOBAL_DEF("internationalization/pseudolocalization/fake_bidi", false));
	main_domain->set_pseudolocalization_override_enabled(GLOBAL_DEF("internationalization/pseudolocalization/override", false));
	main_domain->set_pseudolocalization_expansion_ratio(float(GLOBAL_DEF("internationalization/pseudolocalization/expansion_ratio", 0.0)));
	main_domain->set_pseudolocalization_prefix(GLOBAL_DEF("internationalization/pseudolocalization/prefix", "["));
	main_domain->set_pseudolocalization_suffix(GLOBAL_DEF("internationalization/pseudolocalization/suffix", "]"));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(GLOBAL_DEF("internationalization/pseudolocalization/skip_placeholders", true));

	settings->set_custom_property_info(PropertyInfo(Variant::STRING, "internationalization/locale/test", PROPERTY_HINT_LOCALE_ID, ""));
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, "internationalization/locale/fallback", PROPERTY_HINT_LOCALE_ID, ""));
}

void TranslationServer::load_translations(const Ref<TranslationDomain> &p_domain) {
	ERR_FAIL_COND(p_domain.is_null());
	p_domain->clear();

	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting("internationalization/locale/translations")) {
		return;
	}
	const PackedStringArray translations = GLOBAL_GET("internationalization/locale/translations");
	for (const String &path : translations) {
		// The loader reports what it cannot load; the server skips it.
		const Ref<Translation> translation = ResourceLoader::load(path, "", ResourceLoaderConstants::CACHE_MODE_REUSE);
		if (translation.is_valid()) {
			p_domain->add_translation(translation);
		}
	}
}

String TranslationServer::get_tool_locale() {
	const Engine *engine = Engine::get_singleton();
	if (engine && engine->is_editor_hint()) {
		// The editor's own texts: only an editor translation for exactly
		// this locale counts.
		if (editor_domain.is_valid() && editor_domain->has_translation_for_locale(current_locale, true)) {
			return current_locale;
		}
		return "en";
	}

	Ref<Translation> best;
	int best_score = 0;
	for (const Ref<Translation> &E : main_domain->get_translations()) {
		const int score = compare_locales(current_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			best = E;
			if (score == 10) {
				return current_locale;
			}
			best_score = score;
		}
	}
	if (best.is_null()) {
		return fallback_locale;
	}
	return best->get_locale();
}

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

TranslationSet TranslationServer::get_translations() const {
	return main_domain->get_translations();
}

TranslationSet TranslationServer::find_translations(const String &p_locale, bool p_exact) const {
	return main_domain->find_translations(p_locale, p_exact);
}

bool TranslationServer::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	return main_domain->has_translation_for_locale(p_locale, p_exact);
}

bool TranslationServer::has_translation(const Ref<Translation> &p_translation) const {
	return main_domain->has_translation(p_translation);
}

void TranslationServer::clear() {
	main_domain->clear();
}

Vector<String> TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	_translation_changed();
}

void TranslationServer::reload_pseudolocalization() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	main_domain->set_pseudolocalization_accents_enabled(GLOBAL_GET("internationalization/pseudolocalization/replace_with_accents"));
	main_domain->set_pseudolocalization_double_vowels_enabled(GLOBAL_GET("internationalization/pseudolocalization/double_vowels"));
	main_domain->set_pseudolocalization_fake_bidi_enabled(GLOBAL_GET("internationalization/pseudolocalization/fake_bidi"));
	main_domain->set_pseudolocalization_override_enabled(GLOBAL_GET("internationalization/pseudolocalization/override"));
	main_domain->set_pseudolocalization_expansion_ratio(float(GLOBAL_GET("internationalization/pseudolocalization/expansion_ratio")));
	main_domain->set_pseudolocalization_prefix(GLOBAL_GET("internationalization/pseudolocalization/prefix"));
	main_domain->set_pseudolocalization_suffix(GLOBAL_GET("internationalization/pseudolocalization/suffix"));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(GLOBAL_GET("internationalization/pseudolocalization/skip_placeholders"));

	_translation_changed();
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	if (p_domain == StringName()) {
		return true;
	}
	return named_domains.has(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain == StringName()) {
		return main_domain;
	}
	const Ref<TranslationDomain> *domain = named_domains.getptr(p_domain);
	if (domain) {
		if (domain->is_valid()) {
			return *domain;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> new_domain;
	new_domain.instantiate();
	named_domains[p_domain] = new_domain;
	return new_domain;
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	named_domains.erase(p_domain);
}

void TranslationServer::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	if (p_idx == 0) {
		const String function = p_function;
		const HashMap<String, String> *table = nullptr;
		if (function == "get_language_name") {
			table = &language_names;
		} else if (function == "get_script_name") {
			table = &script_names;
		} else if (function == "get_country_name") {
			table = &country_names;
		}
		if (table) {
			for (const KeyValue<String, String> &E : *table) {
				r_options->push_back(E.key.surrounded_by("\""));
			}
		}
	}
	Object::get_argument_options(p_function, p_idx, r_options);
}

/*************************************************************************/
/* Script interface                                                      */
/*************************************************************************/

TranslationArray TranslationServer::_get_translations_bind() const {
	return TranslationArray(get_translations());
}

TranslationArray TranslationServer::_find_translations_bind(const String &p_locale, bool p_exact) const {
	return TranslationArray(find_translations(p_locale, p_exact));
}

PackedStringArray TranslationServer::_get_loaded_locales_bind() const {
	return get_loaded_locales();
}

String TranslationServer::_standardize_locale_bind_compat(const String &p_locale) const {
	return standardize_locale(p_locale, false);
}

void TranslationServer::_bind_methods() {
	ClassDB::bind_method(make_method_definition("set_locale", "locale"), &TranslationServer::set_locale);
	ClassDB::bind_method(make_method_definition("get_locale"), &TranslationServer::get_locale);
	ClassDB::bind_method(make_method_definition("get_tool_locale"), &TranslationServer::get_tool_locale);

	ClassDB::bind_method(make_method_definition("compare_locales", "locale_a", "locale_b"), &TranslationServer::compare_locales);
	ClassDB::bind_method(make_method_definition("standardize_locale", "locale", "add_defaults"), &TranslationServer::standardize_locale, false);

	ClassDB::bind_method(make_method_definition("get_all_languages"), &TranslationServer::get_all_languages);
	ClassDB::bind_method(make_method_definition("get_language_name", "language"), &TranslationServer::get_language_name);
	ClassDB::bind_method(make_method_definition("get_all_scripts"), &TranslationServer::get_all_scripts);
	ClassDB::bind_method(make_method_definition("get_script_name", "script"), &TranslationServer::get_script_name);
	ClassDB::bind_method(make_method_definition("get_all_countries"), &TranslationServer::get_all_countries);
	ClassDB::bind_method(make_method_definition("get_country_name", "country"), &TranslationServer::get_country_name);
	ClassDB::bind_method(make_method_definition("get_locale_name", "locale"), &TranslationServer::get_locale_name);
	ClassDB::bind_method(make_method_definition("get_plural_rules", "locale"), &TranslationServer::get_plural_rules);

	ClassDB::bind_method(make_method_definition("translate", "message", "context"), &TranslationServer::translate, StringName());
	ClassDB::bind_method(make_method_definition("translate_plural", "message", "plural_message", "n", "context"), &TranslationServer::translate_plural, StringName());

	ClassDB::bind_method(make_method_definition("add_translation", "translation"), &TranslationServer::add_translation);
	ClassDB::bind_method(make_method_definition("remove_translation", "translation"), &TranslationServer::remove_translation);
	ClassDB::bind_method(make_method_definition("get_translation_object", "locale"), &TranslationServer::get_translation_object);
	ClassDB::bind_method(make_method_definition("get_translations"), &TranslationServer::_get_translations_bind);
	ClassDB::bind_method(make_method_definition("find_translations", "locale", "exact"), &TranslationServer::_find_translations_bind);
	ClassDB::bind_method(make_method_definition("has_translation_for_locale", "locale", "exact"), &TranslationServer::has_translation_for_locale);
	ClassDB::bind_method(make_method_definition("has_translation", "translation"), &TranslationServer::has_translation);

	ClassDB::bind_method(make_method_definition("has_domain", "domain"), &TranslationServer::has_domain);
	ClassDB::bind_method(make_method_definition("get_or_add_domain", "domain"), &TranslationServer::get_or_add_domain);
	ClassDB::bind_method(make_method_definition("remove_domain", "domain"), &TranslationServer::remove_domain);

	ClassDB::bind_method(make_method_definition("clear"), &TranslationServer::clear);

	ClassDB::bind_method(make_method_definition("get_loaded_locales"), &TranslationServer::_get_loaded_locales_bind);

	ClassDB::bind_method(make_method_definition("format_number", "number", "locale"), &TranslationServer::format_number);
	ClassDB::bind_method(make_method_definition("get_percent_sign", "locale"), &TranslationServer::get_percent_sign);
	ClassDB::bind_method(make_method_definition("parse_number", "number", "locale"), &TranslationServer::parse_number);

	ClassDB::bind_method(make_method_definition("is_pseudolocalization_enabled"), &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method(make_method_definition("set_pseudolocalization_enabled", "enabled"), &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method(make_method_definition("reload_pseudolocalization"), &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method(make_method_definition("pseudolocalize", "message"), &TranslationServer::pseudolocalize);

	ClassDB::add_property(get_nrtype_static()->get_name(), PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
}

void TranslationServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("standardize_locale", "locale"), &TranslationServer::_standardize_locale_bind_compat);
}

TranslationServer::TranslationServer() {
	singleton = this;
	main_domain.instantiate();
	editor_domain = get_or_add_domain("nivra.editor");
	properties_domain = get_or_add_domain("nivra.properties");
	documentation_domain = get_or_add_domain("nivra.documentation");
	fill_locale_tables();
}

TranslationServer::~TranslationServer() {
	match_score_cache.clear();
	named_domains.clear();
	documentation_domain.unref();
	properties_domain.unref();
	editor_domain.unref();
	main_domain.unref();
	if (singleton == this) {
		singleton = nullptr;
	}
}
