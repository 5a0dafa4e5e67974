#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/translation_domain.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class Translation;
class TranslationArray;

// The process-wide translation service. It holds the current and the
// fallback locale, owns the main translation domain (through which its own
// translation calls go) and the named domains, and keeps the locale
// knowledge: the built-in tables of language, script and country codes,
// plural rules and number systems, and the operations that standardize,
// match, name and format locales with them.
class TranslationServer : public Object {
	NRCLASS(TranslationServer, Object);

public:
	// A locale split into its four parts, each possibly empty.
	struct ParsedLocale {
		String language;
		String script;
		String country;
		String variant;

		bool operator==(const ParsedLocale &p_other) const;
		// language[_Script][_COUNTRY][_variant]
		operator String() const;

		ParsedLocale(const String &p_locale, bool p_add_defaults);
	};

	// The script a language is written in by default, for a set of countries.
	struct ScriptDefault {
		String language;
		String script;
		String default_country;
		HashSet<String> countries;
	};

	static constexpr int NUMBER_SYSTEM_COUNT = 9;

	struct NumberSystemData {
		const char *locales;
		// The digits 0 to 9, then the decimal separator.
		char32_t digits[12];
		const char32_t *percent_sign;
		const char32_t *exponent_lower;
		const char32_t *exponent_upper;
	};

private:
	static TranslationServer *singleton;

	String current_locale = "en";
	String fallback_locale;
	Ref<TranslationDomain> main_domain;
	Ref<TranslationDomain> editor_domain;
	Ref<TranslationDomain> properties_domain;
	Ref<TranslationDomain> documentation_domain;
	// In creation order; the main domain is not among them.
	HashMap<StringName, Ref<TranslationDomain>> named_domains;

	static HashMap<String, String> language_names;
	static Vector<ScriptDefault> script_defaults;
	static HashMap<String, String> script_names;
	static HashMap<String, String> variant_languages;
	static HashMap<String, String> language_renames;
	static HashMap<String, HashSet<String>> language_scripts;
	static HashMap<String, String> country_names;
	static HashMap<String, String> country_renames;
	static HashMap<String, String> plural_rules_by_locale;
	static HashMap<String, int> number_system_by_locale;
	static const NumberSystemData number_systems[NUMBER_SYSTEM_COUNT];

	// Filled by compare_locales; keyed by locale_a + "|" + locale_b.
	mutable HashMap<String, int> match_score_cache;

	static void fill_locale_tables();

	friend class TranslationServerLocales;

	TranslationArray _get_translations_bind() const;
	TranslationArray _find_translations_bind(const String &p_locale, bool p_exact) const;
	PackedStringArray _get_loaded_locales_bind() const;
	String _standardize_locale_bind_compat(const String &p_locale) const;

	// After the locale or the pseudolocalization changed: the resources that
	// were loaded through a translation remap reload themselves, and the main
	// loop is told.
	void _translation_changed();

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static TranslationServer *get_singleton() { return singleton; }

	// Reads the internationalization settings of the project, defining each
	// with its default: the locale (the test locale, else the system's), the
	// fallback locale and the pseudolocalization options.
	void apply_project_settings();
	// Empties p_domain, then fills it with the translations that the project
	// lists; a path that does not load as a Translation is skipped.
	void load_translations(const Ref<TranslationDomain> &p_domain);

	void set_locale(const String &p_locale);
	String get_locale() const { return current_locale; }
	// The locale of the editor's own texts in the editor, otherwise the
	// locale that the project's translations best serve.
	String get_tool_locale();

	// Stored as given, without standardization.
	void set_fallback_locale(const String &p_locale) { fallback_locale = p_locale; }
	String get_fallback_locale() const { return fallback_locale; }

	// Through the main domain.
	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale);
	TranslationSet get_translations() const;
	TranslationSet find_translations(const String &p_locale, bool p_exact) const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	void clear();
	Vector<String> get_loaded_locales() const;

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	// Reads the pseudolocalization options from the project settings again
	// (all but the switch itself) and applies them.
	void reload_pseudolocalization();
	StringName pseudolocalize(const StringName &p_message) const;

	// The empty name stands for the main domain.
	bool has_domain(const StringName &p_domain) const;
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	void remove_domain(const StringName &p_domain);

	Ref<TranslationDomain> get_main_domain() const { return main_domain; }
	Ref<TranslationDomain> get_editor_domain() const { return editor_domain; }
	Ref<TranslationDomain> get_properties_domain() const { return properties_domain; }
	Ref<TranslationDomain> get_documentation_domain() const { return documentation_domain; }

	void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const override;

	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const;
	// 10 for the same locale, 0 for different languages, 2 to 8 in between.
	int compare_locales(const String &p_locale_a, const String &p_locale_b) const;

	String get_locale_name(const String &p_locale) const;

	PackedStringArray get_all_languages() const;
	String get_language_name(const String &p_language) const;
	PackedStringArray get_all_scripts() const;
	String get_script_name(const String &p_script) const;
	PackedStringArray get_all_countries() const;
	String get_country_name(const String &p_country) const;

	String get_plural_rules(const String &p_locale) const;
	bool locale_uses_script(const String &p_locale, const String &p_script) const;

	// Numbers in the digits of a locale's own number system, and back.
	String format_number(const String &p_number, const String &p_locale) const;
	String parse_number(const String &p_number, const String &p_locale) const;
	String get_percent_sign(const String &p_locale) const;

	TranslationServer();
	~TranslationServer() override;
};
