#pragma once

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

// The process-wide translation service. This holds its locale knowledge:
// the built-in tables of language, script and country codes, plural rules
// and number systems, and the operations that standardize, match, name and
// format locales with them.
class TranslationServer {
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

public:
	static TranslationServer *get_singleton() { return singleton; }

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
	~TranslationServer();

	TranslationServer(const TranslationServer &) = delete;
	TranslationServer &operator=(const TranslationServer &) = delete;
};
