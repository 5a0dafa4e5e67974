#include "core/config/project_settings.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

namespace {

Dictionary class_record(const String &p_class, const String &p_base, bool p_with_tool = true) {
	Dictionary record;
	record["class"] = StringName(p_class);
	record["language"] = StringName("TestLang");
	record["path"] = "res://" + p_class.to_lower() + ".ts";
	record["base"] = StringName(p_base);
	record["is_abstract"] = false;
	if (p_with_tool) {
		record["is_tool"] = false;
	}
	return record;
}

// The project's caches live in "project/.nivra"; the script registry's
// global classes are left empty for the next test.
class ProjectSettingsCaches : public FileSystemFixture {
protected:
	void SetUp() override {
		FileSystemFixture::SetUp();
		settings->set_project_data_folder_name(".nivra");
		std::filesystem::create_directories(root / "project" / ".nivra");
		ScriptRegistry::global_classes_clear();
	}
	void TearDown() override {
		ScriptRegistry::global_classes_clear();
		FileSystemFixture::TearDown();
	}

	std::vector<std::string> registered() const {
		LocalVector<StringName> names;
		ScriptRegistry::get_global_class_list(names);
		std::vector<std::string> result;
		for (const StringName &name : names) {
			result.push_back(to_std(name));
		}
		return result;
	}
};

} // namespace

TEST_F(ProjectSettingsCaches, MissingClassListIsEmptyAndReadOnlyOnce) {
	ErrorCapture capture;
	EXPECT_EQ(settings->get_global_class_list_path(), "res://.nivra/global_script_class_cache.cfg");
	const TypedArray<Dictionary> empty = settings->get_global_class_list();
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_TRUE(capture.reports().empty());

	// Written behind the store's back: seen only after a reload.
	write_bytes("project/.nivra/global_script_class_cache.cfg", "list=[{\n\"base\": &\"Node\",\n\"class\": &\"Late\",\n\"is_abstract\": false,\n\"is_tool\": false,\n\"language\": &\"TestLang\",\n\"path\": \"res://late.ts\"\n}]\n");
	EXPECT_TRUE(settings->get_global_class_list().is_empty());
	settings->reload_global_classes();
	EXPECT_EQ(settings->get_global_class_list().size(), 1);
	EXPECT_EQ(registered(), std::vector<std::string>{ "Late" });
}

TEST_F(ProjectSettingsCaches, ListKeyMissingOrNotAnArrayGivesAnEmptyList) {
	for (const char *text : { "other=1\n", "list=5\n" }) {
		write_bytes("project/.nivra/global_script_class_cache.cfg", text);
		settings->reload_global_classes();
		EXPECT_TRUE(settings->get_global_class_list().is_empty()) << text;
	}
}

TEST_F(ProjectSettingsCaches, WrittenListIsReadBackAndReloadSkipsIncompleteEntries) {
	Array classes;
	classes.push_back(class_record("Alpha", "Node"));
	classes.push_back(class_record("Beta", "Alpha", false));
	Dictionary abstract = class_record("Gamma", "Node");
	abstract["is_abstract"] = 2;
	abstract["icon"] = "res://gamma.svg";
	classes.push_back(abstract);

	settings->write_global_class_list(classes);
	EXPECT_TRUE(exists("project/.nivra/global_script_class_cache.cfg"));
	const TypedArray<Dictionary> stored = settings->get_global_class_list();
	ASSERT_EQ(stored.size(), 3);
	EXPECT_EQ(Dictionary(stored[0])["class"], Variant(StringName("Alpha")));
	EXPECT_EQ(Dictionary(stored[2])["icon"], Variant("res://gamma.svg"));

	// A second store object reads the same list from the file.
	FolderTestProjectSettings *other = memnew(FolderTestProjectSettings);
	other->set_resource_root(path("project"));
	other->set_project_data_folder_name(".nivra");
	const TypedArray<Dictionary> from_file = other->get_global_class_list();
	ASSERT_EQ(from_file.size(), 3);
	EXPECT_EQ(Dictionary(from_file[1])["path"], Variant("res://beta.ts"));
	EXPECT_EQ(Dictionary(from_file[1])["class"].get_type(), Variant::STRING_NAME);

	other->reload_global_classes();
	memdelete(other);
	EXPECT_EQ(registered(), (std::vector<std::string>{ "Alpha", "Gamma" }));
	EXPECT_TRUE(ScriptRegistry::is_global_class_abstract("Gamma"));
	EXPECT_FALSE(ScriptRegistry::is_global_class_abstract("Alpha"));
	EXPECT_EQ(ScriptRegistry::get_global_class_language("Alpha"), StringName("TestLang"));
}

TEST_F(ProjectSettingsCaches, SaveGlobalClassesStoresSortedRecordsAndKeepsIcons) {
	Array previous;
	Dictionary with_icon = class_record("Zed", "Node");
	with_icon["icon"] = "res://zed.svg";
	previous.push_back(with_icon);
	settings->write_global_class_list(previous);

	ScriptRegistry::add_global_class("Zed", "Node", "TestLang", "res://zed.ts", false, true);
	ScriptRegistry::add_global_class("Apple", "Zed", "TestLang", "res://apple.ts", true, false);
	ScriptRegistry::save_global_classes();

	// Read back from the file, not from memory.
	FolderTestProjectSettings *reader = memnew(FolderTestProjectSettings);
	reader->set_resource_root(path("project"));
	reader->set_project_data_folder_name(".nivra");
	const TypedArray<Dictionary> stored = reader->get_global_class_list();
	memdelete(reader);

	ASSERT_EQ(stored.size(), 2);
	const Dictionary apple = stored[0];
	const Dictionary zed = stored[1];
	EXPECT_EQ(apple["class"], Variant(StringName("Apple")));
	EXPECT_EQ(apple["base"], Variant(StringName("Zed")));
	EXPECT_EQ(apple["path"], Variant("res://apple.ts"));
	EXPECT_EQ(apple["icon"], Variant(""));
	EXPECT_EQ(apple["is_abstract"], Variant(true));
	EXPECT_EQ(apple["is_tool"], Variant(false));
	EXPECT_EQ(zed["icon"], Variant("res://zed.svg"));
	EXPECT_EQ(zed["is_tool"], Variant(true));
	EXPECT_EQ(apple.keys().size(), 7);
}

TEST_F(ProjectSettingsCaches, InitLanguagesRegistersTheStoredClassesAndTheOldSetting) {
	Array stored;
	stored.push_back(class_record("Stored", "Node"));
	settings->write_global_class_list(stored);
	Array old_list;
	old_list.push_back(class_record("Old", "Node"));
	old_list.push_back(class_record("Broken", "Node", false));
	settings->set_setting("_global_script_classes", old_list);

	ScriptRegistry::init_languages();
	const std::vector<std::string> names = registered();
	ScriptRegistry::finish_languages();

	EXPECT_EQ(names, (std::vector<std::string>{ "Old", "Stored" }));
	EXPECT_FALSE(settings->has_setting("_global_script_classes"));
}

TEST_F(ProjectSettingsCaches, SceneGroupsCacheRoundTrip) {
	ErrorCapture capture;
	EXPECT_EQ(settings->get_scene_groups_cache_path(), "res://.nivra/scene_groups_cache.cfg");
	settings->load_scene_groups_cache();
	EXPECT_TRUE(settings->get_scene_groups_cache().is_empty());

	HashSet<StringName> level_groups;
	level_groups.insert("enemies");
	level_groups.insert("doors");
	settings->add_scene_groups_cache("res://level.tscn", level_groups);
	settings->add_scene_groups_cache("res://empty.tscn", HashSet<StringName>());
	HashSet<StringName> menu_groups;
	menu_groups.insert("buttons");
	settings->add_scene_groups_cache("res://menu.tscn", menu_groups);
	settings->remove_scene_groups_cache("res://none.tscn");
	settings->save_scene_groups_cache();
	EXPECT_EQ(settings->get_scene_groups_cache().size(), 3u);

	const std::string text = read_bytes("project/.nivra/scene_groups_cache.cfg");
	EXPECT_EQ(text.find("empty.tscn"), std::string::npos) << text;
	EXPECT_NE(text.find("[res://level.tscn]"), std::string::npos) << text;

	FolderTestProjectSettings *reader = memnew(FolderTestProjectSettings);
	reader->set_resource_root(path("project"));
	reader->set_project_data_folder_name(".nivra");
	reader->load_scene_groups_cache();
	std::vector<std::string> loaded;
	for (const KeyValue<StringName, HashSet<StringName>> &E : reader->get_scene_groups_cache()) {
		std::string line = to_std(E.key) + ":";
		for (const StringName &group : E.value) {
			line += " " + to_std(group);
		}
		loaded.push_back(line);
	}
	memdelete(reader);
	EXPECT_EQ(loaded, (std::vector<std::string>{ "res://level.tscn: enemies doors", "res://menu.tscn: buttons" }));
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ProjectSettingsCaches, SceneGroupNamesCollapseAndNonTextBecomesEmpty) {
	write_bytes("project/.nivra/scene_groups_cache.cfg", "[res://a.tscn]\n\ngroups=[\"enemies\", &\"enemies\", \"items\", 5]\n");
	settings->load_scene_groups_cache();
	const HashSet<StringName> *groups = settings->get_scene_groups_cache().getptr("res://a.tscn");
	ASSERT_NE(groups, nullptr);
	EXPECT_EQ(groups->size(), 3u);
	EXPECT_TRUE(groups->has("enemies"));
	EXPECT_TRUE(groups->has("items"));
	EXPECT_TRUE(groups->has(StringName()));
}
