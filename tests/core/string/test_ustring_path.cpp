#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

} // namespace

TEST(StringPath, SimplifyPath) {
	struct Case {
		const char *path;
		const char *expected;
	};
	const Case cases[] = {
		{ "res://a/./b/../c", "res://a/c" },
		// Under the project root a leading ".." is kept, elsewhere dropped.
		{ "res://../a", "res://../a" },
		{ "user://../a", "user://a" },
		{ "/../a", "/a" },
		{ "a/../../b", "../b" },
		{ "a/b/../../..", ".." },
		{ "../../a", "../../a" },
		{ "a//b///c/", "a/b/c" },
		{ "./a/.", "a" },
		{ "a\\b\\..\\c", "a/c" },
		{ "C:/../y", "C:/y" },
		// No "/" at all: no drive prefix, so ".." consumes "C:".
		{ "C:\\..\\y", "y" },
		{ "C:\\x\\..\\y", "C:/y" },
		// The drive keeps its backslash.
		{ "C:\\x/y", "C:\\x/y" },
		{ "\\\\srv\\share\\a", "\\\\srv/share/a" },
		{ "//srv/../a", "//a" },
		{ "1+2://x", "1+2:/x" },
		{ "a1://b/./c", "a1://b/c" },
		{ "res://", "res://" },
		{ "res://a/..", "res://" },
		{ "/", "/" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.path).simplify_path()), c.expected) << c.path;
	}
}

TEST(StringPath, AbsoluteRelativeShareAndExternalResource) {
	struct Case {
		const char *path;
		bool absolute;
	};
	const Case cases[] = {
		{ "", false },
		{ "/", true },
		{ "\\", true },
		{ "a", false },
		{ ":", false },
		{ "res://a", true },
		{ "a:/b", true },
		{ "C:\\dir", true },
		{ "\\dir", true },
		{ "a/b", false },
		{ "a:b", false },
	};
	for (const Case &c : cases) {
		const String path(c.path);
		EXPECT_EQ(path.is_absolute_path(), c.absolute) << c.path;
		EXPECT_EQ(path.is_relative_path(), !c.absolute) << c.path;
	}

	EXPECT_TRUE(String("//srv/x").is_share_path());
	EXPECT_TRUE(String("\\\\srv\\x").is_share_path());
	EXPECT_FALSE(String("/srv").is_share_path());
	EXPECT_FALSE(String("\\/srv").is_share_path());

	EXPECT_TRUE(String("res://a.tres").is_external_resource_path());
	EXPECT_FALSE(String("res://a.tscn::1").is_external_resource_path());
	EXPECT_FALSE(String("user://a").is_external_resource_path());
}

TEST(StringPath, Decomposition) {
	struct Case {
		const char *path;
		const char *base_dir;
		const char *file;
		const char *extension;
		const char *basename;
	};
	const Case cases[] = {
		{ "res://a.png", "res://", "a.png", "png", "res://a" },
		{ "res://dir/a.png", "res://dir", "a.png", "png", "res://dir/a" },
		{ "/a", "/", "a", "", "/a" },
		{ "a.png", "", "a.png", "png", "a" },
		{ "a/b/c", "a/b", "c", "", "a/b/c" },
		{ "C:\\dir\\f.txt", "C:\\dir", "f.txt", "txt", "C:\\dir\\f" },
		{ "C:/f.txt", "C:/", "f.txt", "txt", "C:/f" },
		{ "//server/share/file", "//server/share/", "file", "", "//server/share/file" },
		{ "//server/share/dir/file", "//server/share/dir", "file", "", "//server/share/dir/file" },
		{ "//server/share", "//server", "share", "", "//server/share" },
		{ "//server", "/", "server", "", "//server" },
		{ "\\\\server\\share\\f.x", "\\\\server\\share\\", "f.x", "x", "\\\\server\\share\\f" },
		{ "a/b\\c.txt", "a/b", "c.txt", "txt", "a/b\\c" },
		{ "noslash", "", "noslash", "", "noslash" },
		{ "dir/", "dir", "", "", "dir/" },
		{ "a/b.tar.gz", "a", "b.tar.gz", "gz", "a/b.tar" },
		{ "a.b/c", "a.b", "c", "", "a.b/c" },
		{ "a.b\\c", "a.b", "c", "", "a.b\\c" },
		{ ".gitignore", "", ".gitignore", "gitignore", "" },
		{ "a.", "", "a.", "", "a" },
		{ "", "", "", "", "" },
	};
	for (const Case &c : cases) {
		const String path(c.path);
		EXPECT_EQ(utf8(path.get_base_dir()), c.base_dir) << c.path;
		EXPECT_EQ(utf8(path.get_file()), c.file) << c.path;
		EXPECT_EQ(utf8(path.get_extension()), c.extension) << c.path;
		EXPECT_EQ(utf8(path.get_basename()), c.basename) << c.path;
	}
}

TEST(StringPath, PathJoin) {
	struct Case {
		const char *base;
		const char *file;
		const char *expected;
	};
	const Case cases[] = {
		{ "", "b", "b" },
		{ "", "", "" },
		{ "a", "b", "a/b" },
		{ "a/", "b", "a/b" },
		{ "a", "/b", "a/b" },
		{ "a", "", "a/" },
		{ "a/", "/b", "a//b" },
		// Backslashes are not looked at.
		{ "a\\", "b", "a\\/b" },
		{ "res://", "x.png", "res://x.png" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.base).path_join(c.file)), c.expected) << c.base << " + " << c.file;
	}
}

TEST(StringPath, RelativePathTo) {
	struct Case {
		const char *from;
		const char *to;
		const char *expected;
	};
	const Case cases[] = {
		{ "res://a/b", "res://a/c", "../c/" },
		{ "res://a", "res://a", "./" },
		{ "res://a/", "res://a/b/c", "b/c/" },
		{ "res://", "res://a", "a/" },
		{ "res://a", "res://", "../" },
		{ "user://a/b", "user://c", "../../c/" },
		{ "/x/y", "/x", "../" },
		{ "/", "/", "./" },
		{ "C:/a", "D:/b", "D:/b" },
		{ "C:/a/b", "C:/a/c", "../c/" },
		{ "C:\\a\\b", "C:\\a", "../" },
		{ "res://a", "user://b", "user://b" },
		// Relative paths under the same first directory.
		{ "x/a", "x/b", "../b/" },
		{ "x/a", "y/b", "y/b" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.from).relative_path_to(c.to)), c.expected) << c.from << " -> " << c.to;
	}
}

TEST(StringPath, RelativePathToFile) {
	struct Case {
		const char *from;
		const char *to;
		const char *expected;
	};
	const Case cases[] = {
		{ "res://a/", "res://a/b/f.png", "b/f.png" },
		{ "res://a/c", "res://a/b/f.png", "../b/f.png" },
		{ "res://a", "res://a/f.png", "./f.png" },
		{ "res://x/", "user://f.png", "user://f.png" },
		{ "C:\\a", "C:\\a\\b\\f.png", "b/f.png" },
		{ "C:/a", "D:\\b\\f.png", "D:\\b\\f.png" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.from).relative_path_to_file(c.to)), c.expected) << c.from << " -> " << c.to;
	}
}

TEST(StringPath, ReportsNothing) {
	ErrorCapture cap;
	const char *paths[] = { "", "/", "//", "\\\\", "res://", "a:", ":/", "..", "//a", "C:" };
	for (const char *p : paths) {
		const String path(p);
		path.simplify_path();
		path.get_base_dir();
		path.get_file();
		path.get_extension();
		path.get_basename();
		path.relative_path_to(p);
		path.relative_path_to_file(p);
	}
	EXPECT_TRUE(cap.reports().empty());
}
