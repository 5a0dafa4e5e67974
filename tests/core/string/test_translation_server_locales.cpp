#include "core/string/translation_server.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

// Reaches the server's score cache, which nothing else exposes.
class TranslationServerLocales : public ::testing::Test {
protected:
	TranslationServer ts;

	HashMap<String, int> &cache() { return ts.match_score_cache; }
};

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

String u(const char32_t *p_str) {
	return String(p_str);
}

} // namespace

TEST_F(TranslationServerLocales, StandardizeLocale) {
	struct Case {
		const char *input;
		bool add_defaults;
		const char *expected;
	};
	const Case cases[] = {
		{ "en-US", false, "en_US" },
		{ "en_US", false, "en_US" },
		{ "en-us", false, "en" },
		{ "iw_IL", false, "he_IL" },
		{ "in_BU", false, "id_MM" },
		{ "no", false, "nb" },
		{ "C", false, "en" },
		{ "en_UK", false, "en_GB" },
		{ "de_Xyzw_DE", false, "de_DE" },
		{ "ja_Jpan", false, "ja" },
		{ "sr@latin", false, "sr_Latn" },
		{ "sr_Latn_RS@cyrillic", false, "sr_Cyrl_RS" },
		{ "hi@Devanagari", false, "hi_Deva" },
		{ "ca@valencia", false, "ca_valencia" },
		{ "ca_ES@valencia;latin", false, "ca_Latn_ES_valencia" },
		{ "ca_ES_VALENCIA", false, "ca_ES_valencia" },
		{ "ca_Latn_ES_valencia_extra", false, "ca_Latn_ES_valencia" },
		// A variant is only read after the script or country slot.
		{ "ca_valencia", false, "ca" },
		{ "es_ES_valencia", false, "es_ES" },
		{ "es-ES-tradnl", false, "es_ES_tradnl" },
		{ "en_Latn_US", false, "en_Latn_US" },
		{ "xx_YY", false, "xx_YY" },
		{ "", false, "" },
		{ "zh", true, "zh_Hans_CN" },
		{ "zh_TW", true, "zh_Hant_TW" },
		{ "zh_SG", true, "zh_Hans_SG" },
		{ "zh_Hant", true, "zh_Hant_TW" },
		{ "sr", true, "sr_Cyrl" },
		{ "sr_ME", true, "sr_Latn_ME" },
		{ "pa", true, "pa_Arab_PK" },
		{ "uz_Arab", true, "uz_Arab_AF" },
		{ "az_IR", true, "az_Arab_IR" },
		{ "ff_Adlm", true, "ff_Adlm" },
		{ "en_US", true, "en_US" },
		{ "", true, "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(ts.standardize_locale(c.input, c.add_defaults)), c.expected)
				<< c.input << " add_defaults=" << c.add_defaults;
	}
	EXPECT_EQ(utf8(ts.standardize_locale("en-us")), "en");
}

TEST_F(TranslationServerLocales, ParsedLocaleFields) {
	const TranslationServer::ParsedLocale p("ca-Latn-ES@valencia", false);
	EXPECT_EQ(utf8(p.language), "ca");
	EXPECT_EQ(utf8(p.script), "Latn");
	EXPECT_EQ(utf8(p.country), "ES");
	EXPECT_EQ(utf8(p.variant), "valencia");
	EXPECT_TRUE(p == TranslationServer::ParsedLocale("ca_Latn_ES_VALENCIA", false));
	EXPECT_FALSE(p == TranslationServer::ParsedLocale("ca_Latn_ES", false));
}

TEST_F(TranslationServerLocales, CompareLocalesScores) {
	struct Case {
		const char *a;
		const char *b;
		int score;
	};
	const Case cases[] = {
		{ "en", "en", 10 },
		{ "en_US", "en-US", 10 },
		{ "zh", "zh_CN", 10 },
		{ "", "", 10 },
		{ "en_US", "en_GB", 4 },
		{ "en", "en_US", 5 },
		{ "de", "fr", 0 },
		{ "", "en", 0 },
		{ "zh_TW", "zh_CN", 3 },
		{ "zh_HK", "zh_TW", 5 },
		{ "sr_Latn_RS", "sr_RS", 5 },
		{ "sr_Latn", "sr_Latn_ME", 6 },
		{ "ca_ES_valencia", "ca_ES", 6 },
		{ "ca_ES_valencia", "ca_AD@valencia", 5 },
		{ "iw", "he_IL", 5 },
		{ "xx_YY", "xx_ZZ", 4 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ts.compare_locales(c.a, c.b), c.score) << c.a << " / " << c.b;
		EXPECT_EQ(ts.compare_locales(c.b, c.a), c.score) << c.b << " / " << c.a;
	}
}

TEST_F(TranslationServerLocales, CompareLocalesCacheIsOrderedAndConsulted) {
	EXPECT_EQ(ts.compare_locales("en", "en"), 10);
	EXPECT_TRUE(cache().is_empty()) << "identical locales never reach the cache";

	EXPECT_EQ(ts.compare_locales("en_US", "en_GB"), 4);
	ASSERT_EQ(cache().size(), 1u);
	ASSERT_TRUE(cache().has("en_US|en_GB"));
	EXPECT_EQ(cache()["en_US|en_GB"], 4);

	EXPECT_EQ(ts.compare_locales("en_GB", "en_US"), 4);
	EXPECT_EQ(cache().size(), 2u);
	EXPECT_TRUE(cache().has("en_GB|en_US"));

	EXPECT_EQ(ts.compare_locales("de", "fr"), 0);
	EXPECT_EQ(cache()["de|fr"], 0);

	// A cached pair is answered from the cache without parsing again.
	cache()["en_US|en_GB"] = 7;
	EXPECT_EQ(ts.compare_locales("en_US", "en_GB"), 7);
	EXPECT_EQ(cache().size(), 3u);
}

TEST_F(TranslationServerLocales, CodeNames) {
	struct Case {
		String (TranslationServer::*getter)(const String &) const;
		const char *code;
		const char *name;
	};
	const Case cases[] = {
		{ &TranslationServer::get_language_name, "aa", "Afar" },
		{ &TranslationServer::get_language_name, "ab", "Abkhazian" },
		{ &TranslationServer::get_language_name, "ase", "American Sign Language" },
		{ &TranslationServer::get_language_name, "nan", "Min Nan Chinese" },
		{ &TranslationServer::get_language_name, "pa", "Panjabi" },
		{ &TranslationServer::get_language_name, "tok", "Toki Pona" },
		{ &TranslationServer::get_language_name, "zh", "Chinese" },
		{ &TranslationServer::get_language_name, "zza", "Zaza" },
		{ &TranslationServer::get_language_name, "nb", "Norwegian Bokmål" },
		// Exact keys only: no renaming, no case folding.
		{ &TranslationServer::get_language_name, "iw", "iw" },
		{ &TranslationServer::get_language_name, "EN", "EN" },
		{ &TranslationServer::get_language_name, "xx", "xx" },
		{ &TranslationServer::get_language_name, "", "" },
		{ &TranslationServer::get_script_name, "Adlm", "Adlam" },
		{ &TranslationServer::get_script_name, "Aghb", "Caucasian Albanian" },
		{ &TranslationServer::get_script_name, "Hant", "Traditional Han" },
		{ &TranslationServer::get_script_name, "Hans", "Simplified Han" },
		{ &TranslationServer::get_script_name, "Latn", "Latin" },
		{ &TranslationServer::get_script_name, "Cyrl", "Cyrillic" },
		{ &TranslationServer::get_script_name, "Jpan", "Jpan" },
		{ &TranslationServer::get_country_name, "US", "United States of America" },
		{ &TranslationServer::get_country_name, "TW", "Taiwan" },
		{ &TranslationServer::get_country_name, "HK", "Hong Kong" },
		{ &TranslationServer::get_country_name, "XK", "Kosovo" },
		{ &TranslationServer::get_country_name, "FX", "France, Metropolitan" },
		{ &TranslationServer::get_country_name, "CQ", "Island of Sark" },
		{ &TranslationServer::get_country_name, "UK", "UK" },
		{ &TranslationServer::get_country_name, "us", "us" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8((ts.*c.getter)(c.code)), c.name) << c.code;
	}
}

TEST_F(TranslationServerLocales, LocaleNames) {
	struct Case {
		const char *locale;
		const char *name;
	};
	const Case cases[] = {
		{ "zh_Hant_TW", "Chinese (Traditional Han), Taiwan" },
		{ "sr-Latn-RS", "Serbian (Latin), Serbia" },
		{ "xx_YY", "xx, YY" },
		{ "en_US", "English, United States of America" },
		{ "iw_IL", "Hebrew, Israel" },
		{ "de", "German" },
		{ "ca_ES_valencia", "Catalan, Spain" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(ts.get_locale_name(c.locale)), c.name) << c.locale;
	}
}

TEST_F(TranslationServerLocales, CodeListsKeepTableOrder) {
	const PackedStringArray languages = ts.get_all_languages();
	ASSERT_EQ(languages.size(), 616);
	EXPECT_EQ(utf8(languages[0]), "aa");
	EXPECT_EQ(utf8(languages[1]), "ab");
	EXPECT_EQ(utf8(languages[2]), "ace");
	EXPECT_EQ(utf8(languages[612]), "zh");
	EXPECT_EQ(utf8(languages[613]), "zu");
	EXPECT_EQ(utf8(languages[614]), "zun");
	EXPECT_EQ(utf8(languages[615]), "zza");
	int nan_count = 0;
	for (const String &code : languages) {
		nan_count += code == "nan";
	}
	EXPECT_EQ(nan_count, 1);

	const PackedStringArray scripts = ts.get_all_scripts();
	ASSERT_EQ(scripts.size(), 191);
	EXPECT_EQ(utf8(scripts[0]), "Adlm");
	EXPECT_EQ(utf8(scripts[1]), "Afak");
	EXPECT_EQ(utf8(scripts[2]), "Aghb");
	EXPECT_EQ(utf8(scripts[190]), "Zanb");

	const PackedStringArray countries = ts.get_all_countries();
	ASSERT_EQ(countries.size(), 261);
	EXPECT_EQ(utf8(countries[0]), "AC");
	EXPECT_EQ(utf8(countries[1]), "AD");
	EXPECT_EQ(utf8(countries[2]), "AE");
	EXPECT_EQ(utf8(countries[260]), "ZW");

	// Every listed code has a name of its own.
	for (const String &code : languages) {
		EXPECT_NE(ts.get_language_name(code), code) << utf8(code);
	}
	for (const String &code : scripts) {
		EXPECT_FALSE(ts.get_script_name(code).is_empty()) << utf8(code);
	}
	for (const String &code : countries) {
		EXPECT_NE(ts.get_country_name(code), code) << utf8(code);
	}
}

TEST_F(TranslationServerLocales, PluralRules) {
	const char *one_form = "nplurals=1; plural=0;";
	const char *not_one = "nplurals=2; plural=(n != 1);";
	const char *above_one = "nplurals=2; plural=(n > 1);";
	const char *east_slavic = "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
	const char *arabic = "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5);";
	const char *three_dual = "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);";
	struct Case {
		const char *locale;
		const char *rule;
	};
	const Case cases[] = {
		{ "en", not_one },
		{ "en_US", not_one },
		{ "fr", above_one },
		{ "fr_CA", above_one },
		{ "ru", east_slavic },
		{ "ru-RU", east_slavic },
		{ "ar", arabic },
		{ "ar_EG", arabic },
		{ "ja", one_form },
		{ "zh_Hant_TW", one_form },
		{ "pt_BR", above_one },
		{ "pt_Latn_BR", above_one },
		{ "pt-BR", above_one },
		{ "pt", not_one },
		{ "pt_PT", not_one },
		{ "iw", three_dual },
		{ "he", not_one },
		{ "iw_IL", not_one },
		{ "cs", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;" },
		{ "xx", "" },
		{ "xx_BR", "" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(ts.get_plural_rules(c.locale)), c.rule) << c.locale;
	}
}

TEST_F(TranslationServerLocales, LocaleUsesScript) {
	struct Case {
		const char *locale;
		const char *script;
		bool uses;
	};
	const Case cases[] = {
		{ "nan", "Hans", true },
		{ "nan", "Hant", true },
		{ "nan", "Hani", true },
		{ "nan", "Latn", true },
		{ "nan", "Cyrl", false },
		{ "ja", "Jpan", true },
		{ "ja", "Kana", true },
		{ "ja_JP", "Latn", false },
		{ "sr", "Cyrl", true },
		{ "sr_ME", "Latn", true },
		{ "en_US", "Dsrt", true },
		{ "en", "Cyrl", false },
		{ "ff", "Adlm", true },
		{ "iw", "Hebr", true },
		// The parsed script counts even where the language table lacks it.
		{ "de_Cyrl", "Cyrl", true },
		{ "xx", "Latn", false },
		{ "", "", true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ts.locale_uses_script(c.locale, c.script), c.uses) << c.locale << " " << c.script;
	}
}

TEST_F(TranslationServerLocales, NumberFormsRoundTrip) {
	struct Case {
		const char *locale;
		const char *number;
		String formatted;
		const char *parsed;
	};
	const Case cases[] = {
		{ "ar", "1.5", u(U"\u0661\u066B\u0665"), "1.5" },
		{ "ar", "12%", u(U"\u0661\u0662%"), "12%" },
		{ "ar", "1e5", u(U"\u0661\u0627\u0633\u0665"), "1e5" },
		// Both exponent signs are one text here, so they come back lower-case.
		{ "ar", "1E5", u(U"\u0661\u0627\u0633\u0665"), "1e5" },
		{ "ar_EG", "-2,5", u(U"-\u0662\u066B\u0665"), "-2.5" },
		{ "fa", "1234567890", u(U"\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9\u06F0"), "1234567890" },
		{ "bn", "2.5E3 e", u(U"\u09E8.\u09EBE\u09E9 e"), "2.5E3 e" },
		{ "ne_NP", "+7", u(U"+\u096D"), "+7" },
		{ "my", "0.09", u(U"\u1040.\u1040\u1049"), "0.09" },
		{ "ccp", "38", u(U"\U00011139\U0001113E"), "38" },
		{ "ff", "1e-7", u(U"\U0001E951\U0001E909-\U0001E957"), "1e-7" },
		{ "en", "1.5e3", u(U"1.5e3"), "1.5e3" },
		{ "ar_Arab_EG", "1.5", u(U"1.5"), "1.5" },
		{ "xx", "42", u(U"42"), "42" },
	};
	for (const Case &c : cases) {
		const String formatted = ts.format_number(c.number, c.locale);
		EXPECT_EQ(utf8(formatted), utf8(c.formatted)) << c.locale << " " << c.number;
		EXPECT_EQ(utf8(ts.parse_number(formatted, c.locale)), c.parsed) << c.locale << " " << c.number;
	}
}

TEST_F(TranslationServerLocales, PercentSign) {
	EXPECT_EQ(utf8(ts.get_percent_sign("ar")), utf8(u(U"\u066A")));
	EXPECT_EQ(utf8(ts.get_percent_sign("uz_Arab_AF")), utf8(u(U"\u066A")));
	EXPECT_EQ(utf8(ts.get_percent_sign("bn")), "%");
	EXPECT_EQ(utf8(ts.get_percent_sign("xx")), "%");
}

TEST_F(TranslationServerLocales, NumberFormsRefuseEmptyLocale) {
	ErrorCapture cap;
	EXPECT_EQ(utf8(ts.format_number("1.5", "")), "1.5");
	EXPECT_EQ(utf8(ts.parse_number("1.5", "")), "1.5");
	EXPECT_EQ(utf8(ts.get_percent_sign("")), "%");
	const std::vector<std::string> expected = {
		"Condition \"p_locale.is_empty()\" is true. Returning: p_number",
		"Condition \"p_locale.is_empty()\" is true. Returning: p_number",
		"Condition \"p_locale.is_empty()\" is true. Returning: \"%\"",
	};
	EXPECT_EQ(cap.report_texts(), expected);

	// Unknown locales are no error anywhere.
	cap.clear();
	ts.format_number("1", "xx");
	ts.get_locale_name("xx_YY");
	ts.compare_locales("xx", "yy");
	ts.get_plural_rules("xx");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(TranslationServerLifecycle, ConstructionSetsSingletonAndRefillsTables) {
	TranslationServer *first = memnew(TranslationServer);
	EXPECT_EQ(TranslationServer::get_singleton(), first);
	const PackedStringArray languages = first->get_all_languages();
	{
		TranslationServer second;
		EXPECT_EQ(TranslationServer::get_singleton(), &second);
		// Refilled, not appended to.
		EXPECT_EQ(second.get_all_languages(), languages);
		EXPECT_EQ(second.get_all_countries().size(), 261);
		EXPECT_EQ(utf8(second.standardize_locale("zh_TW", true)), "zh_Hant_TW");
	}
	EXPECT_EQ(TranslationServer::get_singleton(), nullptr);
	EXPECT_EQ(utf8(first->get_plural_rules("pt_BR")), "nplurals=2; plural=(n > 1);");
	memdelete(first);
	EXPECT_EQ(TranslationServer::get_singleton(), nullptr);
}
