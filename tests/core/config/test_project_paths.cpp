#include "core/config/project_settings.h"

#include "tests/core/io/file_system_fixture.h"

#include <gtest/gtest.h>

using ProjectPathMapping = FileSystemFixture;

TEST_F(ProjectPathMapping, GlobalizeReplacesTheVirtualRoots) {
	settings->set_resource_root("/p/game");
	os->user_data_dir = "/home/u/data";
	struct Case {
		const char *path;
		const char *expected;
	} cases[] = {
		{ "res://", "/p/game/" },
		{ "res://a/b.png", "/p/game/a/b.png" },
		{ "user://save.dat", "/home/u/data/save.dat" },
		{ "/abs/path", "/abs/path" },
		{ "C:/x", "C:/x" },
		{ "relative/x", "relative/x" },
		{ "other://x", "other://x" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(settings->globalize_path(c.path), String(c.expected)) << c.path;
	}

	// Empty roots leave paths relative to the working folder.
	settings->set_resource_root("");
	os->user_data_dir = "";
	EXPECT_EQ(settings->globalize_path("res://"), String());
	EXPECT_EQ(settings->globalize_path("res://a.png"), String("a.png"));
	EXPECT_EQ(settings->globalize_path("user://save.dat"), String("save.dat"));
}

TEST_F(ProjectPathMapping, LocalizeFindsPathsInsideTheProject) {
	write_bytes("game/a/b.png", "");
	write_bytes("game_data/x.png", "");
	const String game = path("game");
	settings->set_resource_root(game);

	struct Case {
		String path;
		String expected;
	} cases[] = {
		{ game + "/a/b.png", "res://a/b.png" },
		{ game, "res://" },
		{ game + "/a", "res://a/" }, // folders keep the "/" that kept siblings out
		{ game + "/a/../a/./b.png", "res://a/b.png" },
		{ game + "/new/x.png", "res://new/x.png" },
		{ path("game_data/x.png"), path("game_data/x.png") },
		{ "/elsewhere/x.png", "/elsewhere/x.png" },
		{ "res://a/../a.png", "res://a.png" },
		{ "user://a.png", "user://a.png" },
		{ "uid://b1234", "uid://b1234" },
		{ "no_such_name_here.png", "res://no_such_name_here.png" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(settings->localize_path(c.path), c.expected) << to_std(c.path);
	}

	// Without a project folder the path only gets simplified.
	settings->set_resource_root("");
	EXPECT_EQ(settings->localize_path(game + "/a/../a/b.png"), game + "/a/b.png");
}

TEST_F(ProjectPathMapping, DataFolders) {
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	EXPECT_EQ(settings->get_resource_root(), path("project"));
	EXPECT_FALSE(settings->is_project_loaded());
	EXPECT_FALSE(settings->is_using_packs());

	// Before the settings name a data folder.
	EXPECT_EQ(settings->get_project_data_path(), String("res://"));
	EXPECT_EQ(settings->get_imported_dir(), String("res://imported"));

	settings->set_project_data_folder_name(String(".") + ProjectSettings::PROJECT_DATA_FOLDER_STEM);
	EXPECT_EQ(settings->get_project_data_path(), String("res://.nivra"));
	EXPECT_EQ(settings->get_imported_dir(), String("res://.nivra/imported"));
	settings->set_project_data_folder_name(ProjectSettings::PROJECT_DATA_FOLDER_STEM);
	EXPECT_EQ(settings->get_imported_dir(), String("res://nivra/imported"));
}

TEST(ProjectSettingsSingleton, ClearedWhenDestroyed) {
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
	ProjectSettings *settings = memnew(ProjectSettings);
	EXPECT_EQ(ProjectSettings::get_singleton(), settings);
	memdelete(settings);
	EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
}
