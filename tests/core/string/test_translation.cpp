#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/plural_rules.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_text) {
	return p_text.to_utf8().get_data();
}

std::string utf8(const StringName &p_name) {
	return utf8(String(p_name));
}

StringName sn(const char *p_text) {
	return StringName(String(p_text));
}

std::vector<std::string> message_list(const Ref<Translation> &p_translation) {
	List<StringName> list;
	p_translation->get_message_list(&list);
	std::vector<std::string> out;
	for (const StringName &name : list) {
		out.push_back(utf8(name));
	}
	return out;
}

// A script that overrides the two lookups: it answers with a fixed value and
// records what it was asked.
class LookupScriptInstance : public ScriptInstance {
public:
	Variant answer;
	std::vector<std::string> calls;
	std::vector<Variant> last_args;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &p_method) const override {
		return p_method == StringName("_get_message") || p_method == StringName("_get_plural_message");
	}
	Variant call(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (!has_method(p_method)) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			return Variant();
		}
		calls.push_back(utf8(p_method));
		last_args.clear();
		for (int i = 0; i < p_argcount; i++) {
			last_args.push_back(*p_args[i]);
		}
		r_error.error = Callable::CallError::CALL_OK;
		return answer;
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

} // namespace

// Locale standardization and the locale's plural rules come from the server.
class TranslationMessages : public ::testing::Test {
protected:
	TranslationServer server;
	Ref<Translation> tr;

	void SetUp() override { tr.instantiate(); }
};

TEST_F(TranslationMessages, NewTranslationIsEmptyAndEnglish) {
	EXPECT_EQ(utf8(tr->get_locale()), "en");
	EXPECT_EQ(tr->get_message_count(), 0);
	EXPECT_TRUE(tr->get_plural_rules_override().is_empty());
	EXPECT_TRUE(message_list(tr).empty());
	// An unknown key gives the empty name, not the source text.
	EXPECT_TRUE(tr->get_message(sn("Hello")).is_empty());
	EXPECT_TRUE(tr->get_plural_message(sn("file"), sn("files"), 2).is_empty());
}

TEST_F(TranslationMessages, ContextsKeepMessagesApart) {
	tr->add_message(sn("Open"), sn("Ouvrir"));
	tr->add_message(sn("Open"), sn("Ouvert"), sn("adjective"));
	EXPECT_EQ(utf8(tr->get_message(sn("Open"))), "Ouvrir");
	EXPECT_EQ(utf8(tr->get_message(sn("Open"), sn("adjective"))), "Ouvert");
	EXPECT_TRUE(tr->get_message(sn("Open"), sn("verb")).is_empty());
	EXPECT_EQ(tr->get_message_count(), 2);

	tr->erase_message(sn("Open"));
	EXPECT_TRUE(tr->get_message(sn("Open")).is_empty());
	EXPECT_EQ(utf8(tr->get_message(sn("Open"), sn("adjective"))), "Ouvert");
	// Erasing an absent key is no error.
	ErrorCapture cap;
	tr->erase_message(sn("Open"));
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(tr->get_message_count(), 1);
}

TEST_F(TranslationMessages, PluralFormsReplaceTheSingularInPlace) {
	tr->add_message(sn("first"), sn("premier"));
	tr->add_message(sn("file"), sn("fichier"));
	tr->add_message(sn("last"), sn("dernier"));
	tr->add_plural_message(sn("file"), Vector<String>{ "fichier", "fichiers" });

	EXPECT_EQ(message_list(tr), (std::vector<std::string>{ "first", "file", "last" }));
	EXPECT_EQ(tr->get_message_count(), 3);
	EXPECT_EQ(utf8(tr->get_message(sn("file"))), "fichier");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("file"), sn("files"), 1)), "fichier");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("file"), sn("files"), 3)), "fichiers");
}

TEST_F(TranslationMessages, ListsJoinContextAndSourceWithEot) {
	tr->add_message(sn("Save"), sn("Sichern"));
	tr->add_message(sn("Save"), sn("Speichern"), sn("menu"));
	tr->add_message(StringName(), sn("leer"), sn("menu"));
	tr->add_plural_message(sn("item"), Vector<String>{ "Element", "Elemente", "Elementen" }, sn("count"));

	EXPECT_EQ(message_list(tr), (std::vector<std::string>{ "Save", "menu\x04Save", "menu\x04", "count\x04item" }));

	const PackedStringArray script_list = tr->_get_message_list();
	ASSERT_EQ(script_list.size(), 4);
	EXPECT_EQ(utf8(script_list[1]), "menu\x04Save");

	const Vector<String> translated = tr->get_translated_message_list();
	std::vector<std::string> texts;
	for (const String &text : translated) {
		texts.push_back(utf8(text));
	}
	EXPECT_EQ(texts, (std::vector<std::string>{ "Sichern", "Speichern", "leer", "Element", "Elemente", "Elementen" }));
}

TEST_F(TranslationMessages, IncompatibleKeysWarnButAreStored) {
	const std::string tail = ". This may cause issues with the translation system and external tools.";
	ErrorCapture cap;
	tr->add_message(StringName(), sn("nothing"), StringName());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(cap.reports()[0].text(), "Both context and the untranslated string are empty" + tail);
	cap.clear();

	// The two EOT checks are independent: context first.
	tr->add_message(sn("a\004b"), sn("x"), sn("c\004d"));
	tr->add_message(sn("plain"), sn("x"), sn("e\x04"));
	tr->add_plural_message(sn("\004f"), Vector<String>{ "y" });
	ASSERT_EQ(cap.reports().size(), 4u);
	EXPECT_EQ(cap.reports()[0].text(), "Found EOT character (0x04) within context 'c\004d'" + tail);
	EXPECT_EQ(cap.reports()[1].text(), "Found EOT character (0x04) within untranslated string 'a\004b'" + tail);
	EXPECT_EQ(cap.reports()[2].text(), "Found EOT character (0x04) within context 'e\x04'" + tail);
	EXPECT_EQ(cap.reports()[3].text(), "Found EOT character (0x04) within untranslated string '\004f'" + tail);

	EXPECT_EQ(utf8(tr->get_message(StringName())), "nothing");
	EXPECT_EQ(utf8(tr->get_message(sn("a\004b"), sn("c\004d"))), "x");
	EXPECT_EQ(utf8(tr->get_message(sn("\004f"))), "y");
	EXPECT_EQ(tr->get_message_count(), 4);
}

TEST_F(TranslationMessages, EmptyPluralListIsRefused) {
	tr->add_message(sn("file"), sn("fichier"));
	ErrorCapture cap;
	tr->add_plural_message(sn("file"), Vector<String>());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_plural_xlated_texts.is_empty()\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Parameter vector p_plural_xlated_texts passed in is empty.");
	EXPECT_EQ(utf8(tr->get_message(sn("file"))), "fichier");
	EXPECT_EQ(tr->get_message_count(), 1);
}

TEST_F(TranslationMessages, PluralLookupChecksCountAndIndex) {
	tr->add_message(sn("file"), sn("fichier"));
	ErrorCapture cap;

	EXPECT_TRUE(tr->get_plural_message(sn("file"), sn("files"), -1).is_empty());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_n < 0\" is true. Returning: StringName()");
	EXPECT_EQ(cap.reports()[0].message, "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");
	cap.clear();

	// One form under a two-form rule: n = 2 asks for form 1.
	EXPECT_EQ(utf8(tr->get_plural_message(sn("file"), sn("files"), 1)), "fichier");
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(tr->get_plural_message(sn("file"), sn("files"), 2).is_empty());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Index index = 1 is out of bounds (msgstrs->size() = 1).");
	EXPECT_EQ(cap.reports()[0].message, "Plural index returned or number of plural translations is not valid.");
}

TEST_F(TranslationMessages, PluralRulesComeFromOverrideLocaleOrDefault) {
	// No rules for this locale: the built-in two-form rule.
	tr->set_locale("xx");
	tr->add_plural_message(sn("day"), Vector<String>{ "one", "other", "third" });
	EXPECT_EQ(tr->get_plural_form_count(), 2);
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 1)), "one");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 0)), "other");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 2)), "other");

	// The locale's own rules, rebuilt when the locale changes.
	tr->set_locale("ru");
	EXPECT_EQ(tr->get_plural_form_count(), 3);
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 21)), "one");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 3)), "other");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 5)), "third");

	// An override does not depend on the locale: its rules stay cached.
	tr->set_plural_rules_override("nplurals=3; plural=n==0 ? 2 : n==1 ? 0 : 1;");
	PluralRules *override_rules = tr->resolve_plural_rules();
	tr->set_locale("fr");
	EXPECT_EQ(tr->resolve_plural_rules(), override_rules);
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 0)), "third");

	// Clearing the override brings the locale's rules back.
	tr->set_plural_rules_override("");
	EXPECT_EQ(tr->get_plural_form_count(), 2);
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 0)), "one");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 2)), "other");
}

TEST_F(TranslationMessages, OverrideThatDoesNotParseIsReportedOnce) {
	tr->set_locale("fr");
	tr->set_plural_rules_override("nplurals=x; plural=0;");
	EXPECT_EQ(utf8(tr->get_plural_rules_override()), "nplurals=x; plural=0;");
	tr->add_plural_message(sn("day"), Vector<String>{ "jour", "jours" });

	ErrorCapture cap;
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 0)), "jour");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("day"), sn("days"), 2)), "jours");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Invalid plural rules format. `nplurals` should be an integer.");
}

TEST_F(TranslationMessages, LocaleIsStandardized) {
	tr->set_locale("de-at");
	EXPECT_EQ(utf8(tr->get_locale()), "de");
	tr->set_locale("pt-BR");
	EXPECT_EQ(utf8(tr->get_locale()), "pt_BR");
	tr->set_locale("iw");
	EXPECT_EQ(utf8(tr->get_locale()), "he");
}

TEST_F(TranslationMessages, StoredFormRoundTrip) {
	tr->add_message(sn("Hello"), sn("Bonjour"));
	tr->add_plural_message(sn("cat"), Vector<String>{ "chat", "chats" }, sn("animal"));

	const Dictionary stored = tr->_get_messages();
	ASSERT_EQ(stored.size(), 2);
	const Array key0 = stored.get_key_at_index(0);
	ASSERT_EQ(key0.size(), 2);
	EXPECT_EQ(key0[0].get_type(), Variant::STRING_NAME);
	EXPECT_TRUE(key0[0].operator StringName().is_empty());
	EXPECT_EQ(utf8(String(key0[1])), "Hello");
	const Array value1 = stored.get_value_at_index(1);
	ASSERT_EQ(value1.size(), 2);
	EXPECT_EQ(value1[1].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(utf8(String(value1[1])), "chats");

	Ref<Translation> copy;
	copy.instantiate();
	copy->_set_messages(stored);
	EXPECT_EQ(message_list(copy), message_list(tr));
	EXPECT_EQ(utf8(copy->get_message(sn("Hello"))), "Bonjour");
	EXPECT_EQ(utf8(copy->get_plural_message(sn("cat"), sn("cats"), 2, sn("animal"))), "chats");
}

TEST_F(TranslationMessages, StoredFormAcceptsOlderAndRefusesBadEntries) {
	Dictionary stored;
	// The older form: a plain source text and one translated text.
	stored[String("Yes")] = String("Oui");
	stored[42] = String("ignored");
	Array empty_key;
	empty_key.push_back(StringName("ctx"));
	empty_key.push_back(StringName("No"));
	stored[empty_key] = Array();
	Array short_key;
	short_key.push_back(StringName("alone"));
	stored[short_key] = String("ignored");
	// The same message as the older entry, later in the Dictionary: it wins.
	Array same_key;
	same_key.push_back(StringName());
	same_key.push_back(StringName("Yes"));
	PackedStringArray forms;
	forms.push_back("Ouais");
	stored[same_key] = forms;
	stored[StringName("Cancel")] = StringName("Annuler");

	tr->add_message(sn("old"), sn("gone"));
	ErrorCapture cap;
	tr->_set_messages(stored);

	ASSERT_EQ(cap.reports().size(), 3u);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(cap.reports()[0].text(), "Invalid key type in messages dictionary: int.");
	EXPECT_EQ(cap.reports()[1].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(cap.reports()[1].error, "Condition \"storage_value.is_empty()\" is true. Continuing.");
	EXPECT_EQ(cap.reports()[1].message, "No translated strings for untranslated string 'No' with context 'ctx'.");
	EXPECT_EQ(cap.reports()[2].type, ERR_HANDLER_WARNING);

	EXPECT_EQ(message_list(tr), (std::vector<std::string>{ "Yes", "Cancel" }));
	EXPECT_EQ(utf8(tr->get_message(sn("Yes"))), "Ouais");
	EXPECT_EQ(utf8(tr->get_message(sn("Cancel"))), "Annuler");
	EXPECT_TRUE(tr->get_message(sn("old")).is_empty());

	// Saved back in the Array form.
	const Dictionary saved = tr->_get_messages();
	const Array key = saved.get_key_at_index(0);
	EXPECT_TRUE(key[0].operator StringName().is_empty());
	EXPECT_EQ(utf8(String(key[1])), "Yes");
	const Array value = saved.get_value_at_index(0);
	ASSERT_EQ(value.size(), 1);
	EXPECT_EQ(utf8(String(value[0])), "Ouais");
}

TEST_F(TranslationMessages, ScriptOverridesTakeOverTheLookups) {
	tr->add_message(sn("Hello"), sn("Bonjour"));
	LookupScriptInstance *script = memnew(LookupScriptInstance);
	tr->set_script_instance(script);

	script->answer = String("from script");
	EXPECT_EQ(utf8(tr->get_message(sn("Hello"), sn("ctx"))), "from script");
	ASSERT_EQ(script->last_args.size(), 2u);
	EXPECT_EQ(utf8(String(script->last_args[0])), "Hello");
	EXPECT_EQ(utf8(String(script->last_args[1])), "ctx");

	// A number is not a name: the answer is the empty name, and the table is
	// not consulted.
	script->answer = 7;
	EXPECT_TRUE(tr->get_message(sn("Hello")).is_empty());

	// The override sees a negative count before any check.
	ErrorCapture cap;
	script->answer = StringName("minus one");
	EXPECT_EQ(utf8(tr->get_plural_message(sn("file"), sn("files"), -1, sn("c"))), "minus one");
	EXPECT_TRUE(cap.reports().empty());
	ASSERT_EQ(script->last_args.size(), 4u);
	EXPECT_EQ(int(script->last_args[2]), -1);
	EXPECT_EQ(script->calls, (std::vector<std::string>{ "_get_message", "_get_message", "_get_plural_message" }));

	tr->set_script_instance(nullptr);
	EXPECT_EQ(utf8(tr->get_message(sn("Hello"))), "Bonjour");
}

TEST(TranslationClass, RegistrationPropertiesAndVirtuals) {
	ClassDB::register_class<Translation>();
	EXPECT_TRUE(ClassDB::can_instantiate("Translation"));
	EXPECT_EQ(ClassDB::get_parent_class("Translation"), StringName("Resource"));

	List<PropertyInfo> properties;
	ClassDB::get_property_list("Translation", &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &p : properties) {
		names.push_back(utf8(p.name));
	}
	ASSERT_EQ(names, (std::vector<std::string>{ "messages", "locale", "plural_rules_override" }));
	EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	EXPECT_EQ(properties.front()->next()->get().hint, PROPERTY_HINT_LOCALE_ID);

	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("Translation", &virtuals, true);
	ASSERT_EQ(virtuals.size(), 2);
	EXPECT_EQ(utf8(virtuals.front()->get().name), "_get_plural_message");
	EXPECT_EQ(virtuals.front()->get().flags, uint32_t(METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL));
	EXPECT_EQ(utf8(virtuals.back()->get().name), "_get_message");

	// Through the object model, by property and by method name.
	TranslationServer server;
	Object *object = ClassDB::instantiate("Translation");
	ASSERT_NE(object, nullptr);
	Ref<Translation> tr = Ref<Translation>(static_cast<Translation *>(object));
	tr->set("locale", String("es-MX"));
	EXPECT_EQ(utf8(String(tr->get("locale"))), "es_MX");
	const Variant src = StringName("Hola");
	const Variant dst = StringName("Hello");
	const Variant *args[2] = { &src, &dst };
	Callable::CallError ce;
	tr->callp("add_message", args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(utf8(tr->get_message(sn("Hola"))), "Hello");
	EXPECT_EQ(utf8(tr->get_save_class_name()), "Translation");

	List<String> extensions;
	ClassDB::get_extensions_for_type("Translation", &extensions);
	bool has_translation_extension = false;
	for (const String &extension : extensions) {
		has_translation_extension = has_translation_extension || extension == "translation";
	}
	EXPECT_TRUE(has_translation_extension);
}
