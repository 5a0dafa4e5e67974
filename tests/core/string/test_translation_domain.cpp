#include "core/string/translation_domain.h"

#include "core/object/class_db.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

std::string utf8(const StringName &p_name) {
	return utf8(String(p_name));
}

Ref<Translation> make_translation(const char *p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages) {
	Ref<Translation> tr;
	tr.instantiate();
	tr->set_locale(p_locale);
	for (const std::pair<const char *, const char *> &message : p_messages) {
		tr->add_message(StringName(message.first), StringName(message.second));
	}
	return tr;
}

} // namespace

// The domain asks the server for the locale, the fallback locale and the
// match scores.
class TranslationDomainLookup : public ::testing::Test {
protected:
	TranslationServer server;
	Ref<TranslationDomain> domain;

	void SetUp() override {
		domain.instantiate();
		server.set_locale("de_AT");
	}

	std::string translate(const char *p_message) const {
		return utf8(domain->translate(StringName(p_message)));
	}
};

TEST_F(TranslationDomainLookup, EmptyDomainReturnsTheSourceTexts) {
	EXPECT_EQ(translate("Hello"), "Hello");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 1)), "file");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 0)), "files");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 2)), "files");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", -1)), "files");
	EXPECT_TRUE(domain->get_translation_object("de").is_null());
	EXPECT_FALSE(domain->has_translation_for_locale("de", false));
	EXPECT_EQ(domain->find_translations("de", false).size(), 0u);
}

TEST_F(TranslationDomainLookup, BestScoreWinsAndTiesGoByOrder) {
	// Against de_AT: de scores 5, de_DE and de_CH 4 each.
	const Ref<Translation> de = make_translation("de", { { "A", "A de" }, { "B", "B de" } });
	const Ref<Translation> de_de = make_translation("de_DE", { { "A", "A de_DE" }, { "C", "C de_DE" } });
	const Ref<Translation> de_ch = make_translation("de_CH", { { "C", "C de_CH" }, { "D", "D de_CH" } });
	const Ref<Translation> fr = make_translation("fr", { { "D", "D fr" }, { "E", "E fr" } });
	domain->add_translation(de);
	domain->add_translation(de_de);
	domain->add_translation(de_ch);
	domain->add_translation(fr);

	// A lower score later in the order never replaces a better one.
	EXPECT_EQ(translate("A"), "A de");
	// A better translation without the message does not hide a worse one.
	EXPECT_EQ(translate("C"), "C de_CH");
	EXPECT_EQ(translate("D"), "D de_CH");
	// Another language never matches.
	EXPECT_EQ(translate("E"), "E");

	EXPECT_EQ(domain->get_translation_object("de_AT"), de);
	EXPECT_EQ(domain->get_translation_object("de_LI"), de);
	EXPECT_EQ(domain->get_translation_object("de_IT"), de);
	const Ref<Translation> de_it = make_translation("de_IT", {});
	const Ref<Translation> de_it2 = make_translation("de_IT", {});
	domain->add_translation(de_it);
	domain->add_translation(de_it2);
	// With a score of 10 the first one ends the search.
	EXPECT_EQ(domain->get_translation_object("de_IT"), de_it);
}

TEST_F(TranslationDomainLookup, ExactMatchesStopTheSearch) {
	server.set_locale("de_DE");
	const Ref<Translation> first = make_translation("de_DE", { { "A", "first" } });
	const Ref<Translation> second = make_translation("de_DE", { { "A", "second" } });
	const Ref<Translation> third = make_translation("de_CH", { { "A", "third" } });
	domain->add_translation(first);
	domain->add_translation(second);
	domain->add_translation(third);
	EXPECT_EQ(translate("A"), "first");

	// Ties below 10 go to the later translation.
	server.set_locale("de_AT");
	EXPECT_EQ(translate("A"), "third");
}

TEST_F(TranslationDomainLookup, RemovalMovesTheLastMemberIntoTheGap) {
	const Ref<Translation> t1 = make_translation("de_DE", { { "A", "one" } });
	const Ref<Translation> t2 = make_translation("de_CH", { { "A", "two" } });
	const Ref<Translation> t3 = make_translation("de_LI", { { "A", "three" } });
	domain->add_translation(t1);
	domain->add_translation(t2);
	domain->add_translation(t3);
	EXPECT_EQ(translate("A"), "three");
	// Equal scores below 10: the later one.
	EXPECT_EQ(domain->get_translation_object("de_AT"), t3);

	domain->remove_translation(t1);
	// Now t3, t2: the tie goes to t2.
	EXPECT_EQ(translate("A"), "two");
	EXPECT_EQ(domain->get_translation_object("de_AT"), t2);
	EXPECT_FALSE(domain->has_translation(t1));
	EXPECT_TRUE(domain->has_translation(t2));

	ErrorCapture cap;
	domain->remove_translation(t1);
	domain->clear();
	domain->clear();
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(domain->get_translations().size(), 0u);
}

TEST_F(TranslationDomainLookup, FallbackLocaleIsTheSecondTry) {
	domain->add_translation(make_translation("fr", { { "Hello", "Bonjour" } }));
	Ref<Translation> fr_plural = make_translation("fr", {});
	fr_plural->add_plural_message("file", Vector<String>{ "fichier", "fichiers" });
	domain->add_translation(fr_plural);

	EXPECT_EQ(translate("Hello"), "Hello");
	server.set_fallback_locale("fr");
	EXPECT_EQ(translate("Hello"), "Bonjour");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 3)), "fichiers");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 1)), "fichier");

	// A fallback shorter than two characters is no locale.
	server.set_fallback_locale("f");
	EXPECT_EQ(translate("Hello"), "Hello");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 3)), "files");
	server.set_fallback_locale("");
	EXPECT_EQ(translate("Hello"), "Hello");
}

TEST_F(TranslationDomainLookup, LocaleOverrideReplacesTheServerLocale) {
	domain->add_translation(make_translation("fr", { { "Hello", "Bonjour" } }));
	domain->add_translation(make_translation("de", { { "Hello", "Hallo" } }));
	EXPECT_EQ(translate("Hello"), "Hallo");

	domain->set_locale_override("fr-CA");
	EXPECT_EQ(utf8(domain->get_locale_override()), "fr_CA");
	EXPECT_EQ(translate("Hello"), "Bonjour");

	domain->set_locale_override("");
	EXPECT_TRUE(domain->get_locale_override().is_empty());
	EXPECT_EQ(translate("Hello"), "Hallo");
}

TEST_F(TranslationDomainLookup, DisabledDomainAndPseudolocalization) {
	Ref<Translation> de = make_translation("de", { { "Hello", "Hallo" } });
	de->add_plural_message("file", Vector<String>{ "Datei", "Dateien" });
	domain->add_translation(de);

	domain->set_pseudolocalization_enabled(true);
	// Translated and untranslated results are both pseudolocalized.
	EXPECT_EQ(translate("Hello"), utf8(String(U"[\u0124\u00E1\u0142\u0142\u00F4]")));
	EXPECT_EQ(translate("ok"), utf8(String(U"[\u00F4\u1E31]")));
	// Plural results never are.
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 2)), "Dateien");
	EXPECT_EQ(utf8(domain->translate_plural("dog", "dogs", 2)), "dogs");
	// Called directly, the switch is not looked at.
	domain->set_pseudolocalization_enabled(false);
	EXPECT_EQ(utf8(domain->pseudolocalize("ok")), utf8(String(U"[\u00F4\u1E31]")));
	EXPECT_EQ(translate("Hello"), "Hallo");

	domain->set_pseudolocalization_enabled(true);
	domain->set_enabled(false);
	EXPECT_EQ(translate("Hello"), "Hello");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 1)), "file");
	EXPECT_EQ(utf8(domain->translate_plural("file", "files", 2)), "files");
}

TEST_F(TranslationDomainLookup, MembershipQueries) {
	const Ref<Translation> de = make_translation("de", {});
	const Ref<Translation> fr = make_translation("fr", {});
	const Ref<Translation> de2 = make_translation("de", {});
	const Ref<Translation> en_us = make_translation("en_US", {});
	domain->add_translation(de);
	domain->add_translation(fr);
	domain->add_translation(de2);
	domain->add_translation(de);
	domain->add_translation(en_us);
	EXPECT_EQ(domain->get_translations().size(), 4u);

	const Vector<String> locales = domain->get_loaded_locales();
	ASSERT_EQ(locales.size(), 3);
	EXPECT_EQ(utf8(locales[0]), "de");
	EXPECT_EQ(utf8(locales[1]), "fr");
	EXPECT_EQ(utf8(locales[2]), "en_US");

	EXPECT_FALSE(domain->has_translation_for_locale("en", true));
	EXPECT_TRUE(domain->has_translation_for_locale("en", false));
	EXPECT_TRUE(domain->has_translation_for_locale("en_US", true));
	EXPECT_EQ(domain->find_translations("en", true).size(), 0u);
	const TranslationSet german = domain->find_translations("de_AT", false);
	ASSERT_EQ(german.size(), 2u);
	EXPECT_EQ(*german.begin(), de);
	EXPECT_TRUE(german.has(de2));
}

TEST_F(TranslationDomainLookup, NullTranslationIsRefused) {
	domain->add_translation(make_translation("de", { { "Hello", "Hallo" } }));
	ErrorCapture cap;
	domain->add_translation(Ref<Translation>());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "add_translation");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_translation.is_null()\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Invalid translation provided.");
	EXPECT_NE(cap.reports()[0].file.find("core/string/translation_domain"), std::string::npos);
	EXPECT_EQ(domain->get_translations().size(), 1u);
	EXPECT_EQ(translate("Hello"), "Hallo");
}

TEST(TranslationDomainClass, ScriptInterface) {
	ClassDB::register_class<TranslationDomain>();
	TranslationServer server;
	server.set_locale("fr");
	Object *object = ClassDB::instantiate("TranslationDomain");
	ASSERT_NE(object, nullptr);
	Ref<TranslationDomain> domain(static_cast<TranslationDomain *>(object));
	domain->add_translation(make_translation("fr", { { "Yes", "Oui" } }));

	Callable::CallError ce;
	const Variant yes = StringName("Yes");
	const Variant *args[1] = { &yes };
	const Variant translated = domain->callp("translate", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(translated.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(utf8(String(translated)), "Oui");

	const Variant list = domain->callp("get_translations", nullptr, 0, ce);
	ASSERT_EQ(list.get_type(), Variant::ARRAY);
	const Array array = list;
	EXPECT_TRUE(array.is_typed());
	EXPECT_EQ(array.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(array.get_typed_class_name(), StringName("Translation"));
	EXPECT_EQ(array.size(), 1);

	// A Translation argument that holds another object arrives as null.
	const Variant other = Variant(static_cast<const Object *>(domain.ptr()));
	const Variant *bad_args[1] = { &other };
	ErrorCapture cap;
	domain->callp("add_translation", bad_args, 1, ce);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Invalid translation provided.");

	domain->set("pseudolocalization_prefix", String("<<"));
	EXPECT_EQ(utf8(domain->get_pseudolocalization_prefix()), "<<");

	List<PropertyInfo> properties;
	ClassDB::get_property_list("TranslationDomain", &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &p : properties) {
		names.push_back(utf8(p.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "enabled", "pseudolocalization_enabled", "pseudolocalization_accents_enabled", "pseudolocalization_double_vowels_enabled", "pseudolocalization_fake_bidi_enabled", "pseudolocalization_override_enabled", "pseudolocalization_skip_placeholders_enabled", "pseudolocalization_expansion_ratio", "pseudolocalization_prefix", "pseudolocalization_suffix" }));

	// n travels as a 32-bit int; the sets as Arrays of Translation.
	const MethodBind *plural = ClassDB::get_method("TranslationDomain", "translate_plural");
	ASSERT_NE(plural, nullptr);
	EXPECT_EQ(plural->get_argument_meta(2), METHOD_ARG_METADATA_INT_IS_INT32);
	const MethodBind *get_translations = ClassDB::get_method("TranslationDomain", "get_translations");
	ASSERT_NE(get_translations, nullptr);
	EXPECT_EQ(get_translations->get_return_info().hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(utf8(get_translations->get_return_info().hint_string), "Translation");
	const MethodBind *get_object = ClassDB::get_method("TranslationDomain", "get_translation_object");
	ASSERT_NE(get_object, nullptr);
	EXPECT_EQ(get_object->get_return_info().hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(utf8(get_object->get_return_info().hint_string), "Translation");
}
