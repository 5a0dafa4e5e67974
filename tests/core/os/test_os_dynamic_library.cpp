#include "core/os/os.h"

#include "core/io/file_access.h"
#include "core/io/file_access_unix.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <filesystem>

class DynamicLibraryLoading : public testing::Test {
protected:
	void SetUp() override {
		// The loader asks FileAccess whether a candidate file exists.
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_USERDATA);
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
	}

	static std::string text(const String &p_string) { return std::string(p_string.to_utf8().get_data()); }
	static String engine_text(const std::string &p_text) {
		String s;
		s.append_utf8(p_text.c_str());
		return s;
	}
};

TEST_F(DynamicLibraryLoading, OpensASystemLibraryAndResolvesSymbols) {
	ErrorCapture capture; // also provides the OS object
	OS *os = OS::get_singleton();
	ASSERT_NE(os, nullptr);

	void *handle = nullptr;
	String resolved;
	OS::LibraryOpenOptions options;
	options.resolved_path_out = &resolved;
	ASSERT_EQ(os->open_dynamic_library("libm.so.6", handle, &options), OK);
	ASSERT_NE(handle, nullptr);
	EXPECT_EQ(resolved, String("libm.so.6"));

	void *symbol = nullptr;
	ASSERT_EQ(os->get_dynamic_library_symbol_handle(handle, "cos", symbol), OK);
	ASSERT_NE(symbol, nullptr);
	double (*cos_function)(double) = reinterpret_cast<double (*)(double)>(symbol);
	EXPECT_EQ(cos_function(0.0), 1.0);

	// An optional symbol that is missing is no error worth a report.
	symbol = &symbol;
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "nivra_no_such_symbol", symbol, true), ERR_CANT_RESOLVE);
	EXPECT_EQ(symbol, nullptr);
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "nivra_no_such_symbol", symbol), ERR_CANT_RESOLVE);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!p_optional\" is true. Returning: ERR_CANT_RESOLVE");
	const std::string &message = capture.reports()[0].message;
	EXPECT_TRUE(message.starts_with("Can't resolve symbol nivra_no_such_symbol. Error: ")) << message;
	EXPECT_NE(message.find("undefined symbol: nivra_no_such_symbol"), std::string::npos) << message;
	EXPECT_TRUE(message.ends_with(".")) << message;

	EXPECT_EQ(os->unload_dynamic_library(handle), OK);
}

TEST_F(DynamicLibraryLoading, FilesAreOpenedByTheirPath) {
	// Where the math library that this program already uses lives.
	Dl_info info;
	ASSERT_NE(dladdr(reinterpret_cast<void *>(static_cast<double (*)(double)>(&::cos)), &info), 0);
	const std::filesystem::path absolute = std::filesystem::canonical(info.dli_fname);
	const std::filesystem::path relative = std::filesystem::relative(absolute);
	ASSERT_TRUE(relative.is_relative());

	ErrorCapture capture;
	struct Case {
		std::string path;
		std::string resolved;
	} cases[] = {
		{ absolute.string(), absolute.string() },
		// A relative file is named as a path, so the loader does not search.
		{ relative.string(), "./" + relative.string() },
	};
	for (const Case &c : cases) {
		void *handle = nullptr;
		String resolved;
		OS::LibraryOpenOptions options;
		options.resolved_path_out = &resolved;
		ASSERT_EQ(OS::get_singleton()->open_dynamic_library(engine_text(c.path), handle, &options), OK) << c.path;
		EXPECT_EQ(text(resolved), c.resolved);
		EXPECT_EQ(OS::get_singleton()->unload_dynamic_library(handle), OK);
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(DynamicLibraryLoading, MissingLibrariesAreReported) {
	ErrorCapture capture;
	void *handle = &handle;
	EXPECT_EQ(OS::get_singleton()->open_dynamic_library("/nonexistent/libnivra_missing.so", handle), ERR_CANT_OPEN);
	EXPECT_EQ(handle, nullptr);

	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"p_library_handle\" is null.");
	const std::string &message = capture.reports()[0].message;
	EXPECT_TRUE(message.starts_with("Can't open dynamic library: /nonexistent/libnivra_missing.so. Error: /nonexistent/libnivra_missing.so: ")) << message;
	EXPECT_TRUE(message.ends_with(".")) << message;
}
