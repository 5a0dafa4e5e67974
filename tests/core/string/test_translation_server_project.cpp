#include "core/string/translation_server.h"

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/translation_loader_po.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/string/translation.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs the notifications that reach it.
class TranslationWatchingLoop : public MainLoop {
	NRCLASS(TranslationWatchingLoop, MainLoop);

public:
	Log *log = nullptr;

	void _notification(int p_what) {
		if (p_what >= NOTIFICATION_OS_MEMORY_WARNING) {
			log->push_back("notification " + std::to_string(p_what));
		}
	}
};

// A resource loaded through a translation remap: counts its reloads.
class RemappedResource : public Resource {
	NRCLASS(RemappedResource, Resource);

public:
	Log *log = nullptr;
	void reload_from_disk() override { log->push_back("reload"); }
};

// An OS that reports a system locale of the test's choosing.
class LocaleOS : public FolderTestOS {
public:
	String locale = "en";
	String get_locale() const override { return locale; }
};

class TranslationServerProjectTest : public FileSystemFixture {
protected:
	LocaleOS *locale_os = nullptr;
	TranslationServer *server = nullptr;
	Log log;

	void SetUp() override {
		FileSystemFixture::SetUp();
		delete os;
		os = locale_os = new LocaleOS;
		os->user_data_dir = path("user");
		os->temp_dir = path("tmp");
		ClassDB::register_class<Translation>();
		server = memnew(TranslationServer);
		TranslationWatchingLoop *loop = memnew(TranslationWatchingLoop);
		loop->log = &log;
		os->set_main_loop(loop);
	}
	void TearDown() override {
		os->delete_main_loop();
		memdelete(server);
		FileSystemFixture::TearDown();
	}
};

} // namespace

TEST_F(TranslationServerProjectTest, ApplyingTheSettingsTakesTheTestLocaleOrTheSystemOneAndDefinesTheDefaults) {
	settings->set_setting("internationalization/locale/test", "  fr  ");
	server->apply_project_settings();
	EXPECT_EQ(server->get_locale(), "fr");
	EXPECT_EQ(server->get_fallback_locale(), "en");
	EXPECT_EQ(log, Log{ "notification 2010" });

	// Every setting now exists with its default.
	const struct {
		const char *name;
		Variant value;
	} defaults[] = {
		{ "internationalization/locale/fallback", "en" },
		{ "internationalization/pseudolocalization/use_pseudolocalization", false },
		{ "internationalization/pseudolocalization/replace_with_accents", true },
		{ "internationalization/pseudolocalization/double_vowels", false },
		{ "internationalization/pseudolocalization/fake_bidi", false },
		{ "internationalization/pseudolocalization/override", false },
		{ "internationalization/pseudolocalization/expansion_ratio", 0.0 },
		{ "internationalization/pseudolocalization/prefix", "[" },
		{ "internationalization/pseudolocalization/suffix", "]" },
		{ "internationalization/pseudolocalization/skip_placeholders", true },
	};
	for (const auto &entry : defaults) {
		EXPECT_TRUE(settings->has_setting(entry.name)) << entry.name;
		EXPECT_EQ(settings->get_setting(entry.name), entry.value) << entry.name;
	}

	// Both locale settings are offered as locale pickers.
	List<PropertyInfo> properties;
	settings->get_property_list(&properties);
	int locale_pickers = 0;
	for (const PropertyInfo &info : properties) {
		if (info.name == "internationalization/locale/test" || info.name == "internationalization/locale/fallback") {
			EXPECT_EQ(info.type, Variant::STRING);
			EXPECT_EQ(info.hint, PROPERTY_HINT_LOCALE_ID);
			EXPECT_TRUE(info.hint_string.is_empty());
			locale_pickers++;
		}
	}
	EXPECT_EQ(locale_pickers, 2);

	// Without a test locale the system's is used, standardized.
	settings->set_setting("internationalization/locale/test", "");
	settings->set_setting("internationalization/locale/fallback", "de");
	locale_os->locale = "pt-BR";
	server->apply_project_settings();
	EXPECT_EQ(server->get_locale(), "pt_BR");
	EXPECT_EQ(server->get_fallback_locale(), "de");
}

TEST_F(TranslationServerProjectTest, ThePseudolocalizationSettingsReachTheMainDomain) {
	settings->set_setting("internationalization/pseudolocalization/use_pseudolocalization", true);
	settings->set_setting("internationalization/pseudolocalization/replace_with_accents", false);
	settings->set_setting("internationalization/pseudolocalization/double_vowels", true);
	settings->set_setting("internationalization/pseudolocalization/expansion_ratio", 0.5);
	settings->set_setting("internationalization/pseudolocalization/prefix", "<<");
	settings->set_setting("internationalization/pseudolocalization/suffix", ">>");
	server->apply_project_settings();

	const Ref<TranslationDomain> domain = server->get_main_domain();
	EXPECT_TRUE(server->is_pseudolocalization_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_FLOAT_EQ(domain->get_pseudolocalization_expansion_ratio(), 0.5f);
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "<<");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), ">>");
	EXPECT_TRUE(domain->is_pseudolocalization_skip_placeholders_enabled());

	// A reload reads the options again, but not the switch, and tells the
	// main loop.
	log.clear();
	settings->set_setting("internationalization/pseudolocalization/use_pseudolocalization", false);
	settings->set_setting("internationalization/pseudolocalization/prefix", "{");
	settings->set_setting("internationalization/pseudolocalization/fake_bidi", true);
	server->reload_pseudolocalization();
	EXPECT_TRUE(server->is_pseudolocalization_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "{");
	EXPECT_TRUE(domain->is_pseudolocalization_fake_bidi_enabled());
	EXPECT_EQ(log, Log{ "notification 2010" });
}

TEST_F(TranslationServerProjectTest, ALocaleOrPseudolocalizationChangeReloadsRemappedResourcesAndNotifiesTheMainLoop) {
	Ref<RemappedResource> remapped;
	remapped.instantiate();
	remapped->log = &log;
	remapped->set_translation_remapped(true);

	server->set_locale("de-AT");
	EXPECT_EQ(server->get_locale(), "de_AT");
	EXPECT_EQ(log, (Log{ "reload", "notification 2010" }));

	// The same locale again changes nothing.
	log.clear();
	server->set_locale("de_AT");
	EXPECT_EQ(log, Log());

	// The switch tells on every call, changed or not.
	server->set_pseudolocalization_enabled(false);
	server->set_pseudolocalization_enabled(false);
	EXPECT_EQ(log, (Log{ "reload", "notification 2010", "reload", "notification 2010" }));

	// Without a main loop only the reload happens.
	log.clear();
	os->delete_main_loop();
	server->set_locale("fr");
	EXPECT_EQ(log, Log{ "reload" });
	remapped->set_translation_remapped(false);
}

TEST_F(TranslationServerProjectTest, TheProjectsTranslationsAreLoadedIntoTheDomain) {
	Ref<TranslationLoaderPO> po_loader;
	po_loader.instantiate();
	ResourceLoader::add_resource_format_loader(po_loader);
	write_bytes("project/fr.po", "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\nmsgid \"Hello\"\nmsgstr \"Bonjour\"\n");
	write_bytes("project/de.po", "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n");
	write_bytes("project/notes.txt", "not a translation");

	const Ref<TranslationDomain> domain = server->get_main_domain();
	Ref<Translation> stale;
	stale.instantiate();
	stale->set_locale("it");
	domain->add_translation(stale);

	// Without the setting the domain is only emptied.
	server->load_translations(domain);
	EXPECT_EQ(server->get_translations().size(), 0u);

	PackedStringArray translations;
	translations.push_back("res://fr.po");
	translations.push_back("res://missing.po");
	translations.push_back("res://notes.txt");
	translations.push_back("res://de.po");
	settings->set_setting("internationalization/locale/translations", translations);
	{
		ErrorCapture capture;
		server->load_translations(domain);
	}
	EXPECT_EQ(server->get_loaded_locales(), (Vector<String>{ "fr", "de" }));
	server->set_locale("fr");
	EXPECT_EQ(server->translate("Hello"), StringName("Bonjour"));

	ResourceLoader::remove_resource_format_loader(po_loader);
}
