#pragma once

#include "core/config/project_settings.h"
#include "core/io/dir_access_unix.h"
#include "core/io/file_access_unix.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// An OS whose user data and temporary folders a test chooses, and that
// prints nothing itself (reports still reach the error handlers).
class FolderTestOS : public OS {
protected:
	void _logv(const char *, va_list, bool) override {}
	void _log_error(const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) override {}

public:
	String user_data_dir;
	String temp_dir = ".";

	String get_user_data_dir() const override { return user_data_dir; }
	String get_temp_dir() const override { return temp_dir; }
};

// Project settings whose project folder a test sets, as start-up would.
class FolderTestProjectSettings : public ProjectSettings {
public:
	void set_resource_root(const String &p_root) { resource_root = p_root; }
	void set_project_data_folder_name(const String &p_name) { project_data_folder_name = p_name; }
};

inline String to_engine(const std::string &p_text) {
	String s;
	s.append_utf8(p_text.c_str(), (int)p_text.size());
	return s;
}

inline std::string to_std(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

// Lets failed expectations show Strings as text.
static inline void PrintTo(const String &p_text, std::ostream *r_os) {
	*r_os << '"' << to_std(p_text) << '"';
}

// Each test gets an empty folder of its own under the build folder, the
// platform file and folder accesses registered as start-up registers them,
// an OS whose user data folder is "user" and temporary folder "tmp" inside
// that folder, and project settings rooted at "project".
class FileSystemFixture : public testing::Test {
protected:
	std::filesystem::path root;
	FolderTestOS *os = nullptr;
	FolderTestProjectSettings *settings = nullptr;

	void SetUp() override {
		const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
		root = std::filesystem::path(NIVRA_TEST_OUTPUT_DIR) / "file_system" / (std::string(info->test_suite_name()) + "." + info->name());
		std::filesystem::remove_all(root);
		std::filesystem::create_directories(root / "user");
		std::filesystem::create_directories(root / "tmp");
		std::filesystem::create_directories(root / "project");

		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_USERDATA);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
		DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);

		os = new FolderTestOS;
		os->user_data_dir = path("user");
		os->temp_dir = path("tmp");
		settings = memnew(FolderTestProjectSettings);
		settings->set_resource_root(path("project"));
	}

	void TearDown() override {
		memdelete(settings);
		delete os;
		std::filesystem::remove_all(root);
	}

	// The absolute path of p_relative inside the test's folder.
	String path(const std::string &p_relative = "") const {
		return to_engine(p_relative.empty() ? root.string() : (root / p_relative).string());
	}

	void write_bytes(const std::string &p_relative, const std::string &p_bytes) const {
		std::filesystem::create_directories((root / p_relative).parent_path());
		std::ofstream out(root / p_relative, std::ios::binary);
		out.write(p_bytes.data(), (std::streamsize)p_bytes.size());
	}

	std::string read_bytes(const std::string &p_relative) const {
		std::ifstream in(root / p_relative, std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}

	bool exists(const std::string &p_relative) const {
		return std::filesystem::exists(std::filesystem::symlink_status(root / p_relative));
	}
};
