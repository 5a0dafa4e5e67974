#include "core/io/dir_access.h"

#include "core/io/file_access.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <map>

using FolderListing = FileSystemFixture;
using FolderNavigation = FileSystemFixture;
using FolderCreation = FileSystemFixture;
using FolderRemoval = FileSystemFixture;
using FolderCopy = FileSystemFixture;
using TempFolder = FileSystemFixture;

static Ref<DirAccess> open_dir(const String &p_path) {
	Error err = FAILED;
	Ref<DirAccess> da = DirAccess::open(p_path, &err);
	EXPECT_EQ(err, OK) << to_std(p_path);
	return da;
}

static std::vector<std::string> names(const Vector<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(to_std(s));
	}
	return out;
}

// ---- Listing ----

TEST_F(FolderListing, RawListingReportsEveryEntry) {
	write_bytes("list/a.txt", "a");
	write_bytes("list/.cfg", "c");
	write_bytes("list/sub/x", "x");
	std::filesystem::create_symlink(root / "list/sub", root / "list/link_to_sub");
	std::filesystem::create_symlink(root / "list/nowhere", root / "list/dangling");

	Ref<DirAccess> da = open_dir(path("list"));
	ASSERT_TRUE(da.is_valid());
	ASSERT_EQ(da->list_dir_begin(), OK);

	struct Seen {
		bool dir;
		bool hidden;
	};
	std::map<std::string, Seen> seen;
	for (String n = da->get_next(); !n.is_empty(); n = da->get_next()) {
		seen[to_std(n)] = { da->current_is_dir(), da->current_is_hidden() };
	}
	// The exhausted listing has ended itself.
	EXPECT_EQ(da->get_next(), String());

	ASSERT_EQ(seen.size(), 7u);
	const std::map<std::string, std::pair<bool, bool>> expected = {
		{ ".", { true, false } },
		{ "..", { true, false } },
		{ "a.txt", { false, false } },
		{ ".cfg", { false, true } },
		{ "sub", { true, false } },
		{ "link_to_sub", { true, false } }, // links count as what they point to
		{ "dangling", { false, false } },
	};
	for (const auto &[name, flags] : expected) {
		ASSERT_TRUE(seen.count(name)) << name;
		EXPECT_EQ(seen[name].dir, flags.first) << name;
		EXPECT_EQ(seen[name].hidden, flags.second) << name;
	}
}

TEST_F(FolderListing, SortedFilesAndFoldersHonourTheFilters) {
	write_bytes("list/b.txt", "");
	write_bytes("list/a.txt", "");
	write_bytes("list/.hidden", "");
	write_bytes("list/z/x", "");
	write_bytes("list/m/x", "");
	write_bytes("list/.git/x", "");

	EXPECT_EQ(names(DirAccess::get_files_at(path("list"))), (std::vector<std::string>{ "a.txt", "b.txt" }));
	EXPECT_EQ(names(DirAccess::get_directories_at(path("list"))), (std::vector<std::string>{ "m", "z" }));

	Ref<DirAccess> da = open_dir(path("list"));
	ASSERT_TRUE(da.is_valid());
	da->set_include_hidden(true);
	da->set_include_navigational(true);
	EXPECT_EQ(names(da->get_files()), (std::vector<std::string>{ ".hidden", "a.txt", "b.txt" }));
	EXPECT_EQ(names(da->get_directories()), (std::vector<std::string>{ ".", "..", ".git", "m", "z" }));

	ErrorCapture capture;
	EXPECT_TRUE(DirAccess::get_files_at(path("missing")).is_empty());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"da.is_null()\" is true. Returning: Vector<String>()");
	EXPECT_EQ(capture.reports()[0].message, "Couldn't open directory at path \"" + to_std(path("missing")) + "\".");
}

// ---- Navigation ----

TEST_F(FolderNavigation, ChangeDirIsRelativeToTheAccess) {
	write_bytes("a/b/file", "");
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->change_dir(path("a")), OK);
	EXPECT_EQ(da->change_dir("b"), OK);
	EXPECT_EQ(da->get_current_dir(), path("a/b"));
	EXPECT_EQ(da->change_dir("../.."), OK);
	EXPECT_EQ(da->get_current_dir(), path());
	EXPECT_EQ(da->change_dir("missing"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->get_current_dir(), path());
	EXPECT_TRUE(da->file_exists("a/b/file"));
	EXPECT_FALSE(da->file_exists("a/b"));
	EXPECT_TRUE(da->dir_exists("a/b"));

	Error err = OK;
	EXPECT_TRUE(DirAccess::open(path("missing"), &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(DirAccess::exists(path("a")));
	EXPECT_FALSE(DirAccess::exists(path("a/b/file")));
}

TEST_F(FolderNavigation, RootedAccessesStayInsideTheirRoot) {
	write_bytes("project/sub/x", "");
	Ref<DirAccess> res = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get_access_type(), DirAccess::ACCESS_RESOURCES);
	EXPECT_EQ(res->get_current_dir(), String("res://"));
	EXPECT_EQ(res->change_dir("sub"), OK);
	EXPECT_EQ(res->get_current_dir(), String("res://sub"));
	EXPECT_EQ(res->change_dir("../.."), OK); // refused, but not an error
	EXPECT_EQ(res->get_current_dir(), String("res://sub"));
	EXPECT_EQ(res->change_dir("res://"), OK);
	EXPECT_EQ(res->change_dir(".."), OK);
	EXPECT_EQ(res->get_current_dir(), String("res://"));

	Ref<DirAccess> user = DirAccess::create_for_path("user://");
	ASSERT_TRUE(user.is_valid());
	EXPECT_EQ(user->get_access_type(), DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(user->get_current_dir(), String("user://"));

	EXPECT_EQ(DirAccess::create_for_path("RES://sub")->get_access_type(), DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(DirAccess::get_full_path("res://sub", DirAccess::ACCESS_RESOURCES), String("res://sub"));
	EXPECT_EQ(DirAccess::get_full_path(path("project/sub"), DirAccess::ACCESS_FILESYSTEM), path("project/sub"));
}

TEST_F(FolderNavigation, EquivalenceFollowsTheFileNotTheName) {
	write_bytes("f", "x");
	std::filesystem::create_hard_link(root / "f", root / "hard");
	Ref<DirAccess> da = open_dir(path());
	ASSERT_TRUE(da.is_valid());
	EXPECT_TRUE(da->is_equivalent(path("f"), path("hard")));
	EXPECT_FALSE(da->is_equivalent(path("f"), path()));
	EXPECT_TRUE(da->is_equivalent("missing", "missing"));
	EXPECT_FALSE(da->is_equivalent("missing", "other"));
	EXPECT_GT(da->get_space_left(), 0u);
	EXPECT_TRUE(da->is_readable("f"));
	EXPECT_TRUE(da->is_writable("f"));
}

TEST_F(FolderNavigation, DrivesAreFolderShortcuts) {
	Ref<DirAccess> da = open_dir(path());
	ASSERT_TRUE(da.is_valid());
	EXPECT_TRUE(da->drives_are_shortcuts());
	ASSERT_GE(da->get_drive_count(), 1);
	// The list is sorted, so "/" comes first; the longest drive holding the
	// current folder is the current one.
	EXPECT_EQ(da->get_drive(0), String("/"));
	const String current = da->get_drive(da->get_current_drive());
	EXPECT_TRUE(path().begins_with(current));

	ErrorCapture capture;
	EXPECT_EQ(da->get_drive(-1), String());
	EXPECT_EQ(da->get_drive(da->get_drive_count()), String());
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_drive = -1 is out of bounds (list.size() = " + std::to_string(da->get_drive_count()) + ").");
}

// ---- Creation ----

TEST_F(FolderCreation, RecursiveCreationKeepsWhatExists) {
	Ref<DirAccess> res = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->make_dir_recursive(""), OK);
	EXPECT_EQ(res->make_dir("a"), OK);
	EXPECT_EQ(res->make_dir("a"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(res->make_dir_recursive("res://a/b/c"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(root / "project/a/b/c"));

	EXPECT_EQ(res->change_dir("a"), OK);
	EXPECT_EQ(res->make_dir_recursive("d/e"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(root / "project/a/d/e"));

	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(path("abs") + "\\x\\y"), OK);
	EXPECT_TRUE(std::filesystem::is_directory(root / "abs/x/y"));
	EXPECT_EQ(DirAccess::make_dir_absolute("user://saves"), OK);
	EXPECT_TRUE(DirAccess::dir_exists_absolute("user://saves"));
	EXPECT_TRUE(std::filesystem::is_directory(root / "user/saves"));

	// A level that can't be made stops the walk.
	write_bytes("blocker", "");
	ErrorCapture capture;
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(path("blocker/x/y")), ERR_CANT_CREATE);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: err");
	EXPECT_EQ(capture.reports()[0].message, "Could not create directory: '" + to_std(path("blocker/x")) + "'.");
}

TEST_F(FolderCreation, ShareRootsNeedHostAndShare) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(da.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(da->make_dir_recursive("//server"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->make_dir_recursive("\\\\server\\share"), ERR_INVALID_PARAMETER);
	const std::vector<std::string> expected(2, "Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.report_texts(), expected);
}

// ---- Removal and renaming ----

TEST_F(FolderRemoval, RemoveRenameAndLinks) {
	write_bytes("dir/file", "x");
	write_bytes("full/inner", "x");
	std::filesystem::create_directories(root / "empty");
	Ref<DirAccess> da = open_dir(path());
	ASSERT_TRUE(da.is_valid());

	EXPECT_EQ(da->create_link("dir", "link"), OK); // relative to the link's folder
	EXPECT_TRUE(da->is_link("link"));
	EXPECT_TRUE(da->is_link("link/"));
	EXPECT_EQ(da->read_link("link"), String("dir"));
	EXPECT_TRUE(da->file_exists("link/file"));
	EXPECT_FALSE(da->is_link("dir"));

	EXPECT_EQ(da->remove("link"), OK); // the link, not the folder
	EXPECT_TRUE(exists("dir/file"));
	EXPECT_EQ(da->remove("empty"), OK);
	EXPECT_EQ(da->remove("full"), FAILED);
	EXPECT_EQ(da->remove("missing"), FAILED);

	EXPECT_EQ(da->rename("dir/file", "moved"), OK);
	EXPECT_EQ(read_bytes("moved"), "x");
	EXPECT_EQ(da->rename("missing", "other"), FAILED);
	EXPECT_EQ(DirAccess::rename_absolute(path("moved"), "res://moved"), OK);
	EXPECT_TRUE(exists("project/moved"));
	EXPECT_EQ(DirAccess::remove_absolute("res://moved"), OK);
	EXPECT_FALSE(exists("project/moved"));
}

TEST_F(FolderRemoval, EraseContentsKeepsTheFolderAndLinkedContent) {
	write_bytes("keep/target/precious", "x");
	write_bytes("trash/a/b/c", "x");
	write_bytes("trash/.hidden", "x");
	write_bytes("trash/file", "x");
	std::filesystem::create_directory_symlink(root / "keep/target", root / "trash/a/link");

	Ref<DirAccess> da = open_dir(path("trash"));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->erase_contents_recursive(), OK);
	EXPECT_TRUE(std::filesystem::is_directory(root / "trash"));
	EXPECT_TRUE(std::filesystem::is_empty(root / "trash"));
	EXPECT_TRUE(exists("keep/target/precious"));
	EXPECT_EQ(da->get_current_dir(), path("trash"));
}

// ---- Copies ----

TEST_F(FolderCopy, FileCopyAndItsChecks) {
	std::string big(150000, '\0');
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = (char)(i % 251);
	}
	write_bytes("big.bin", big);
	write_bytes("empty.bin", "");
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(da.is_valid());

	EXPECT_EQ(da->copy(path("big.bin"), path("copy.bin")), OK);
	EXPECT_EQ(read_bytes("copy.bin"), big);
	EXPECT_EQ(da->copy(path("empty.bin"), "user://empty.bin", 0640), OK);
	EXPECT_EQ(read_bytes("user/empty.bin"), "");
	EXPECT_EQ((int64_t)FileAccess::get_unix_permissions("user://empty.bin"), 0640);
	EXPECT_EQ(DirAccess::copy_absolute(path("big.bin"), "res://big.bin"), OK);
	EXPECT_EQ(read_bytes("project/big.bin"), big);

	ErrorCapture capture;
	EXPECT_EQ(da->copy(path("big.bin"), path("big.bin")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->copy(path("missing"), path("x")), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(exists("x"));
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_from == p_to\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports()[0].message, "Source and destination path are equal.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.reports()[1].message, "Failed to open '" + to_std(path("missing")) + "'.");
}

TEST_F(FolderCopy, TreeCopyAcrossRoots) {
	write_bytes("project/x/top.txt", "top");
	write_bytes("project/x/.hidden", "h");
	write_bytes("project/x/sub/deep/leaf.txt", "leaf");
	std::filesystem::create_directories(root / "project/x/empty");

	Ref<DirAccess> res = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->change_dir("x"), OK);
	EXPECT_EQ(res->copy_dir("res://x", "user://y/z"), OK);
	EXPECT_EQ(res->get_current_dir(), String("res://x"));

	EXPECT_EQ(read_bytes("user/y/z/top.txt"), "top");
	EXPECT_EQ(read_bytes("user/y/z/.hidden"), "h");
	EXPECT_EQ(read_bytes("user/y/z/sub/deep/leaf.txt"), "leaf");
	EXPECT_TRUE(std::filesystem::is_directory(root / "user/y/z/empty"));

	// A trailing "/" on the destination makes no difference.
	EXPECT_EQ(res->copy_dir("res://x/sub", "user://w/"), OK);
	EXPECT_EQ(read_bytes("user/w/deep/leaf.txt"), "leaf");

	ErrorCapture capture;
	EXPECT_EQ(res->copy_dir("res://missing", "user://v"), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(exists("user/v"));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!dir_exists(p_from)\" is true. Returning: ERR_FILE_NOT_FOUND");
	EXPECT_EQ(capture.reports()[0].message, "Source directory doesn't exist.");
}

TEST_F(FolderCopy, LinksAreRecreatedOrFollowed) {
	write_bytes("src/real/file", "content");
	std::filesystem::create_directory_symlink("real", root / "src/dir_link");
	std::filesystem::create_symlink("real/file", root / "src/file_link");

	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->copy_dir(path("src"), path("with_links"), -1, true), OK);
	EXPECT_TRUE(std::filesystem::is_symlink(root / "with_links/dir_link"));
	EXPECT_EQ(std::filesystem::read_symlink(root / "with_links/file_link").string(), "real/file");
	EXPECT_EQ(read_bytes("with_links/file_link"), "content");

	EXPECT_EQ(da->copy_dir(path("src"), path("followed")), OK);
	EXPECT_FALSE(std::filesystem::is_symlink(root / "followed/dir_link"));
	EXPECT_EQ(read_bytes("followed/dir_link/file"), "content");
	EXPECT_FALSE(std::filesystem::is_symlink(root / "followed/file_link"));
	EXPECT_EQ(read_bytes("followed/file_link"), "content");
}

TEST_F(FolderCopy, AFailingFileStopsTheTreeCopy) {
	write_bytes("src/a", "a");
	write_bytes("src/b", "b");
	write_bytes("dst/b/blocker", ""); // "b" is a folder at the destination

	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ASSERT_TRUE(da.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(da->copy_dir(path("src"), path("dst")), ERR_FILE_CANT_OPEN);
	const std::vector<ErrorCapture::Report> &reports = capture.reports();
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].message, "Failed to open '" + to_std(path("dst/b")) + "'.");
	EXPECT_EQ(reports[1].error, "Method/function failed. Returning: err");
	EXPECT_EQ(reports[1].message, "Failed to copy file \"b\".");
}

// ---- Temporary folders ----

TEST_F(TempFolder, RemovedWithItsContentsUnlessKept) {
	String temp_path;
	{
		Error err = FAILED;
		Ref<DirAccess> temp = DirAccess::create_temp("work", false, &err);
		ASSERT_TRUE(temp.is_valid());
		EXPECT_EQ(err, OK);
		temp_path = temp->get_current_dir();
		EXPECT_EQ(temp_path.get_base_dir(), path("tmp"));
		EXPECT_TRUE(temp_path.get_file().begins_with("work-"));

		Ref<DirAccess> second = DirAccess::create_temp("work", false, &err);
		ASSERT_TRUE(second.is_valid());
		EXPECT_NE(second->get_current_dir(), temp_path);

		EXPECT_EQ(temp->make_dir_recursive("a/b"), OK);
		Ref<FileAccess> f = FileAccess::open(temp_path.path_join("a/b/file"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		// Moving elsewhere does not change which folder goes.
		EXPECT_EQ(temp->change_dir(path()), OK);
	}
	EXPECT_FALSE(DirAccess::exists(temp_path));
	EXPECT_TRUE(std::filesystem::is_empty(root / "tmp"));

	{
		Error err = FAILED;
		Ref<DirAccess> kept = DirAccess::create_temp("", true, &err);
		ASSERT_TRUE(kept.is_valid());
		temp_path = kept->get_current_dir();
		EXPECT_EQ(temp_path.get_file().find_char('-'), -1);
	}
	EXPECT_TRUE(DirAccess::exists(temp_path));

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(DirAccess::create_temp("a/b", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Error while creating temporary directory: \"a/b\" is not a valid prefix.");
}
