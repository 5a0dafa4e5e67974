#include "core/string/translation_server.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/string/translation.h"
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

Ref<Translation> make_translation(const char *p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages = {}) {
	Ref<Translation> tr;
	tr.instantiate();
	tr->set_locale(p_locale);
	for (const std::pair<const char *, const char *> &message : p_messages) {
		tr->add_message(StringName(message.first), StringName(message.second));
	}
	return tr;
}

} // namespace

TEST(TranslationServerMessages, FreshServer) {
	TranslationServer server;
	EXPECT_EQ(TranslationServer::get_singleton(), &server);
	EXPECT_EQ(utf8(server.get_locale()), "en");
	EXPECT_TRUE(server.get_fallback_locale().is_empty());
	EXPECT_TRUE(server.get_main_domain().is_valid());
	EXPECT_EQ(server.get_or_add_domain("nivra.editor"), server.get_editor_domain());
	EXPECT_EQ(server.get_or_add_domain("nivra.properties"), server.get_properties_domain());
	EXPECT_EQ(server.get_or_add_domain("nivra.documentation"), server.get_documentation_domain());
	EXPECT_NE(server.get_editor_domain(), server.get_main_domain());
	EXPECT_EQ(server.get_translations().size(), 0u);
	EXPECT_EQ(utf8(server.translate("Hello")), "Hello");
}

TEST(TranslationServerMessages, SetLocale) {
	TranslationServer server;
	ErrorCapture cap;
	server.set_locale("de-AT");
	EXPECT_EQ(utf8(server.get_locale()), "de_AT");
	EXPECT_TRUE(cap.reports().empty());

	server.set_locale("");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_locale.is_empty()\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Locale cannot be an empty string.");
	EXPECT_EQ(utf8(server.get_locale()), "de_AT");

	// The fallback is stored as given.
	server.set_fallback_locale("pt-br");
	EXPECT_EQ(utf8(server.get_fallback_locale()), "pt-br");
}

TEST(TranslationServerMessages, TranslationCallsGoToTheMainDomain) {
	TranslationServer server;
	server.set_locale("fr");
	const Ref<Translation> fr = make_translation("fr", { { "Yes", "Oui" } });
	fr->add_plural_message("file", Vector<String>{ "fichier", "fichiers" });
	server.add_translation(fr);
	server.get_editor_domain()->add_translation(make_translation("fr", { { "Yes", "Ouais" } }));

	EXPECT_TRUE(server.has_translation(fr));
	EXPECT_TRUE(server.get_main_domain()->has_translation(fr));
	EXPECT_TRUE(server.has_translation_for_locale("fr_CA", false));
	EXPECT_FALSE(server.has_translation_for_locale("fr_CA", true));
	EXPECT_EQ(server.get_translation_object("fr"), fr);
	EXPECT_EQ(server.find_translations("fr", true).size(), 1u);
	ASSERT_EQ(server.get_loaded_locales().size(), 1);

	EXPECT_EQ(utf8(server.translate("Yes")), "Oui");
	EXPECT_EQ(utf8(server.translate_plural("file", "files", 2)), "fichiers");

	server.set_pseudolocalization_enabled(true);
	EXPECT_TRUE(server.get_main_domain()->is_pseudolocalization_enabled());
	EXPECT_EQ(utf8(server.translate("Yes")), utf8(String(U"[\u00D6\u00FC\u00ED]")));
	EXPECT_EQ(utf8(server.pseudolocalize("Yes")), utf8(String(U"[\u0178\u00E9\u0161]")));
	server.set_pseudolocalization_enabled(false);

	server.remove_translation(fr);
	EXPECT_EQ(utf8(server.translate("Yes")), "Yes");
	server.add_translation(fr);
	server.clear();
	EXPECT_EQ(server.get_translations().size(), 0u);
}

TEST(TranslationServerMessages, Domains) {
	TranslationServer server;
	EXPECT_TRUE(server.has_domain(StringName()));
	EXPECT_EQ(server.get_or_add_domain(StringName()), server.get_main_domain());
	EXPECT_FALSE(server.has_domain("game.items"));

	const Ref<TranslationDomain> items = server.get_or_add_domain("game.items");
	EXPECT_TRUE(server.has_domain("game.items"));
	EXPECT_EQ(server.get_or_add_domain("game.items"), items);
	items->add_translation(make_translation("en", { { "a", "b" } }));

	ErrorCapture cap;
	server.remove_domain(StringName());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "remove_domain");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_domain == StringName()\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Cannot remove main translation domain.");
	EXPECT_EQ(server.get_or_add_domain(StringName()), server.get_main_domain());
	cap.clear();

	server.remove_domain("no.such.domain");
	EXPECT_TRUE(cap.reports().empty());

	server.remove_domain("game.items");
	EXPECT_FALSE(server.has_domain("game.items"));
	const Ref<TranslationDomain> fresh = server.get_or_add_domain("game.items");
	EXPECT_NE(fresh, items);
	EXPECT_EQ(fresh->get_translations().size(), 0u);
	// The removed domain lives on with its holder.
	EXPECT_EQ(items->get_translations().size(), 1u);

	// Removing a built-in domain drops only the map entry.
	const Ref<TranslationDomain> editor = server.get_editor_domain();
	server.remove_domain("nivra.editor");
	EXPECT_FALSE(server.has_domain("nivra.editor"));
	EXPECT_EQ(server.get_editor_domain(), editor);
}

TEST(TranslationServerMessages, ToolLocaleInTheEditor) {
	TranslationServer server;
	Engine engine;
	engine.set_editor_hint(true);
	server.set_locale("pt_BR");
	EXPECT_EQ(utf8(server.get_tool_locale()), "en");

	// A translation of the language alone does not count.
	server.get_editor_domain()->add_translation(make_translation("pt"));
	EXPECT_EQ(utf8(server.get_tool_locale()), "en");
	server.get_editor_domain()->add_translation(make_translation("pt_BR"));
	EXPECT_EQ(utf8(server.get_tool_locale()), "pt_BR");
}

TEST(TranslationServerMessages, ToolLocaleAtRunTime) {
	TranslationServer server;
	server.set_locale("de_AT");
	server.set_fallback_locale("es");
	EXPECT_EQ(utf8(server.get_tool_locale()), "es");

	// de scores 5 and de_DE 4.
	server.add_translation(make_translation("de"));
	server.add_translation(make_translation("de_DE"));
	EXPECT_EQ(utf8(server.get_tool_locale()), "de");

	// Equal scores: the later translation.
	server.clear();
	server.add_translation(make_translation("de_CH"));
	server.add_translation(make_translation("de_DE"));
	EXPECT_EQ(utf8(server.get_tool_locale()), "de_DE");

	server.add_translation(make_translation("de_AT"));
	EXPECT_EQ(utf8(server.get_tool_locale()), "de_AT");

	server.clear();
	server.add_translation(make_translation("fr"));
	EXPECT_EQ(utf8(server.get_tool_locale()), "es");
}

TEST(TranslationServerMessages, ArgumentOptionsQuoteTheCodes) {
	TranslationServer server;
	List<String> options;
	server.get_argument_options("get_country_name", 0, &options);
	ASSERT_GT(options.size(), 200);
	EXPECT_EQ(utf8(options.front()->get()), "\"AC\"");
	EXPECT_EQ(utf8(options.front()->next()->get()), "\"AD\"");
	EXPECT_EQ(options.size(), server.get_all_countries().size());

	List<String> languages;
	server.get_argument_options("get_language_name", 0, &languages);
	EXPECT_EQ(languages.size(), server.get_all_languages().size());
	EXPECT_EQ(utf8(languages.front()->get()), "\"" + utf8(server.get_all_languages()[0]) + "\"");

	List<String> second_argument;
	server.get_argument_options("get_country_name", 1, &second_argument);
	EXPECT_TRUE(second_argument.is_empty());
}

TEST(TranslationServerMessages, ClassRegistration) {
	TranslationServer::initialize_class();
	TranslationServer::initialize_class();
	TranslationDomain::initialize_class();
	EXPECT_EQ(ClassDB::get_parent_class("TranslationServer"), StringName("Object"));
	EXPECT_EQ(ClassDB::get_parent_class("TranslationDomain"), StringName("RefCounted"));
	EXPECT_TRUE(ClassDB::has_method("TranslationServer", "standardize_locale"));
	EXPECT_TRUE(ClassDB::has_method("TranslationServer", "get_or_add_domain"));
	EXPECT_TRUE(ClassDB::has_property("TranslationServer", "pseudolocalization_enabled"));
	// The current form and the older one-argument form.
	EXPECT_EQ(ClassDB::get_method_compatibility_hashes("TranslationServer", "standardize_locale").size(), 1);

	// The defaults of the bound methods.
	TranslationServer server;
	Callable::CallError ce;
	const Variant locale = String("en-GB");
	const Variant *args[1] = { &locale };
	EXPECT_EQ(utf8(String(server.callp("standardize_locale", args, 1, ce))), "en_GB");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

// Interface texts: the editor's translations first, then the project's.
TEST(TranslationUiText, WithoutAServerTextsStayAsWritten) {
	ASSERT_EQ(TranslationServer::get_singleton(), nullptr);
	EXPECT_EQ(utf8(translate_ui_text("KiB")), "KiB");
	EXPECT_EQ(utf8(translate_editor_text("Open")), "Open");
	EXPECT_EQ(utf8(translate_editor_text_plural("file", "files", 1)), "file");
	EXPECT_EQ(utf8(translate_editor_text_plural("file", "files", 0)), "files");
	EXPECT_EQ(utf8(translate_editor_text_plural("file", "files", 2)), "files");
	EXPECT_EQ(utf8(translate_editor_or_project_text_plural("file", "files", 1)), "file");
	EXPECT_EQ(utf8(translate_editor_or_project_text_plural("file", "files", 5)), "files");
	EXPECT_EQ(utf8(translate_doc_text_plural("  one\n", "  many\n", 1)), "one");
	EXPECT_EQ(utf8(translate_doc_text_plural("  one\n", "  many\n", 2)), "many");
}

TEST(TranslationUiText, EditorDomainFirstThenProject) {
	TranslationServer server;
	server.set_locale("de");
	const Ref<Translation> editor = make_translation("de", { { "B", "B (Editor)" } });
	editor->add_plural_message("file", Vector<String>{ "Datei", "Dateien" });
	server.get_editor_domain()->add_translation(editor);
	const Ref<Translation> project = make_translation("de", { { "B", "B (Projekt)" }, { "KiB", "KiB (Projekt)" } });
	project->add_plural_message("file", Vector<String>{ "P-Datei", "P-Dateien" });
	project->add_plural_message("item", Vector<String>{ "Element", "Elemente" });
	server.add_translation(project);

	EXPECT_EQ(utf8(translate_ui_text("B")), "B (Editor)");
	EXPECT_EQ(utf8(translate_ui_text("KiB")), "KiB (Projekt)");
	EXPECT_EQ(utf8(translate_ui_text("MiB")), "MiB");
	EXPECT_EQ(utf8(String::humanize_size(1024 * 10)), "10.00 KiB (Projekt)");

	EXPECT_EQ(utf8(translate_editor_text("B")), "B (Editor)");
	EXPECT_EQ(utf8(translate_editor_text("KiB")), "KiB");
	EXPECT_EQ(utf8(translate_editor_text_plural("file", "files", 2)), "Dateien");

	EXPECT_EQ(utf8(translate_editor_or_project_text_plural("file", "files", 1)), "Datei");
	// The editor has no translation, so its answer is the source text.
	EXPECT_EQ(utf8(translate_editor_or_project_text_plural("item", "items", 3)), "Elemente");
	EXPECT_EQ(utf8(translate_editor_or_project_text_plural("dog", "dogs", 3)), "dogs");
}

TEST(TranslationUiText, DocumentationTexts) {
	const char *text = "\n    First line, see $DOCS_URL.\n      Indented more.\n    Also $DOCS_URL/classes.\n\n";
	const std::string cleaned_without_server = utf8(translate_doc_text(text));

	TranslationServer server;
	server.set_locale("fr");
	const std::string cleaned = utf8(translate_doc_text(text));
	EXPECT_EQ(cleaned, cleaned_without_server);
	EXPECT_EQ(cleaned.find("$DOCS_URL"), std::string::npos);
	const std::string url = "https://docs.nivra.org/en/4.7";
	EXPECT_EQ(cleaned, "First line, see " + url + ".\n  Indented more.\nAlso " + url + "/classes.");

	// The documentation domain is asked with the cleaned text.
	server.get_documentation_domain()->add_translation(make_translation("fr", { { "Returns the size.", "Renvoie la taille ($DOCS_URL)." } }));
	EXPECT_EQ(utf8(translate_doc_text("\n\tReturns the size.\n")), "Renvoie la taille (" + url + ").");
	EXPECT_EQ(utf8(translate_doc_text_plural("\tone $DOCS_URL\n", "\tmany\n", 3)), "many");
}
