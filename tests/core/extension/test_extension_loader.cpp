#include "core/config/engine.h"
#include "core/extension/nrextension_function_loader.h"
#include "core/extension/nrextension_library_loader.h"
#include "core/io/config_file.h"
#include "core/os/os.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <string>

namespace {

// A feature test that accepts exactly the given tags.
NRExtensionLibraryLoader::FeatureTest features(std::initializer_list<const char *> p_tags) {
	Vector<String> tags;
	for (const char *tag : p_tags) {
		tags.push_back(tag);
	}
	return [tags](String p_tag) { return tags.has(p_tag); };
}

Ref<ConfigFile> config_from(const char *p_text) {
	Ref<ConfigFile> config;
	config.instantiate();
	EXPECT_EQ(config->parse(p_text), OK) << p_text;
	return config;
}

// The OS's own tags of the machine the tests run on, as the loader's own
// feature test answers them.
std::string os_tag() {
	return to_std(OS::get_singleton()->get_name().to_lower());
}

class ExtensionConfigTest : public FileSystemFixture {
protected:
	// Writes an nrextension file into the test folder and answers its path.
	String write_config(const std::string &p_name, const std::string &p_text) {
		write_bytes(p_name, p_text);
		return path(p_name);
	}
};

} // namespace

// ---- Choosing the library ----

TEST_F(ExtensionConfigTest, TheMostSpecificFittingLibraryKeyWinsAndTiesGoToTheFirst) {
	struct Case {
		const char *libraries;
		const char *expected;
	};
	const Case cases[] = {
		{ "macos = \"a.dylib\"\nmacos.arm64 = \"b.dylib\"\n", "/addons/foo/b.dylib" },
		{ "macos.arm64 = \"b.dylib\"\nmacos = \"a.dylib\"\n", "/addons/foo/b.dylib" },
		{ "macos.debug = \"a.dylib\"\nmacos.arm64 = \"b.dylib\"\n", "/addons/foo/a.dylib" },
		// Spaces around the dots do not count.
		{ "macos . debug = \"a.dylib\"\n", "/addons/foo/a.dylib" },
		// An empty tag must pass the test like any other.
		{ "macos..debug = \"a.dylib\"\n", "" },
		{ "linux.x86_64 = \"a.so\"\n", "" },
		// Resource and absolute paths are used as written.
		{ "macos = \"res://lib/x.dylib\"\n", "res://lib/x.dylib" },
		{ "macos = \"/opt/x.dylib\"\n", "/opt/x.dylib" },
	};
	for (const Case &c : cases) {
		const Ref<ConfigFile> config = config_from((std::string("[libraries]\n") + c.libraries).c_str());
		Vector<String> tags;
		const String library = NRExtensionLibraryLoader::find_extension_library("/addons/foo/foo.nrextension", config, features({ "macos", "arm64", "debug" }), &tags);
		EXPECT_EQ(to_std(library), c.expected) << c.libraries;
		EXPECT_EQ(tags.is_empty(), library.is_empty()) << c.libraries;
	}

	Vector<String> tags;
	NRExtensionLibraryLoader::find_extension_library("res://addons/foo/foo.nrextension", config_from("[libraries]\nmacos.debug = \"bin/libfoo.dylib\"\n"), features({ "macos", "debug" }), &tags);
	ASSERT_EQ(tags.size(), 2);
	EXPECT_EQ(tags[0], "macos");
	EXPECT_EQ(tags[1], "debug");
	EXPECT_EQ(NRExtensionLibraryLoader::find_extension_library("res://addons/foo/foo.nrextension", config_from("[libraries]\nmacos = \"bin/libfoo.dylib\"\n"), features({ "macos" })), "res://addons/foo/bin/libfoo.dylib");
	EXPECT_EQ(NRExtensionLibraryLoader::find_extension_library("/a/b.nrextension", config_from("[libraries]\nmacos..debug = \"x\"\n"), features({ "macos", "", "debug" })), "/a/x");
}

TEST_F(ExtensionConfigTest, AutodetectionTakesTheFileWithMostFittingTags) {
	write_bytes("addons/bin/libfoo.macos.dylib", "");
	write_bytes("addons/bin/libfoo.macos.debug.dylib", "");
	write_bytes("addons/bin/libfoo.linux.debug.debug.so", "");
	write_bytes("addons/bin/libfoo.dylib", "");
	write_bytes("addons/bin/libfoo.macos.x/inner", "");
	const String config_path = path("addons/foo.nrextension");

	Vector<String> tags;
	const Ref<ConfigFile> with_prefix = config_from("[configuration]\nautodetect_library_prefix = \"bin/libfoo\"\n");
	EXPECT_EQ(NRExtensionLibraryLoader::find_extension_library(config_path, with_prefix, features({ "macos", "debug", "x" }), &tags), path("addons/bin/libfoo.macos.debug.dylib"));
	ASSERT_EQ(tags.size(), 2);
	EXPECT_EQ(tags[1], "debug");

	// A name with no tags never wins, even when nothing else fits.
	EXPECT_EQ(NRExtensionLibraryLoader::find_extension_library(config_path, with_prefix, features({ "windows" })), "");

	// A prefix that names a folder: every part of a name but the extension
	// must be a tag.
	write_bytes("addons/bin2/macos.arm64.dylib", "");
	write_bytes("addons/bin2/macos.dylib", "");
	EXPECT_EQ(NRExtensionLibraryLoader::find_extension_library(config_path, config_from("[configuration]\nautodetect_library_prefix = \"bin2\"\n"), features({ "macos", "arm64" })), path("addons/bin2/macos.arm64.dylib"));

	// Libraries that fit come first; autodetection only when none does.
	EXPECT_EQ(NRExtensionLibraryLoader::find_extension_library(config_path, config_from("[configuration]\nautodetect_library_prefix = \"bin/libfoo\"\n[libraries]\nmacos = \"explicit.dylib\"\nwindows = \"w.dll\"\n"), features({ "macos", "debug" })), path("addons/explicit.dylib"));
	EXPECT_EQ(NRExtensionLibraryLoader::find_extension_library(config_path, config_from("[configuration]\nautodetect_library_prefix = \"bin/libfoo\"\n[libraries]\nwindows = \"w.dll\"\n"), features({ "macos", "debug" })), path("addons/bin/libfoo.macos.debug.dylib"));
}

TEST_F(ExtensionConfigTest, AutodetectionWithoutAFolderIsReported) {
	ErrorCapture capture;
	const String config_path = path("foo.nrextension");
	EXPECT_EQ(NRExtensionLibraryLoader::find_extension_library(config_path, config_from("[configuration]\nautodetect_library_prefix = \"missing/libfoo\"\n"), features({ "macos" })), "");
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: String()");
	EXPECT_EQ(capture.reports()[0].message, "Error in extension: " + to_std(config_path) + ". Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"missing/libfoo\"");
}

TEST_F(ExtensionConfigTest, OnlyTheFirstFittingDependencyKeyIsUsed) {
	const Ref<ConfigFile> config = config_from(
			"[dependencies]\n"
			"windows = {\"w.dll\": \"\"}\n"
			"macos = {\"libdep.dylib\": \"Frameworks\", \"res://other.dylib\": \"\"}\n"
			"macos.debug = {\"never.dylib\": \"\"}\n");
	const Vector<NRExtensionLibraryLoader::DependencyLibrary> dependencies = NRExtensionLibraryLoader::collect_library_dependencies("res://addons/foo/foo.nrextension", config, features({ "macos", "debug" }));
	ASSERT_EQ(dependencies.size(), 2);
	EXPECT_EQ(dependencies[0].path, "res://addons/foo/libdep.dylib");
	EXPECT_EQ(dependencies[0].target, "Frameworks");
	ASSERT_EQ(dependencies[0].tags.size(), 1);
	EXPECT_EQ(dependencies[0].tags[0], "macos");
	EXPECT_EQ(dependencies[1].path, "res://other.dylib");

	EXPECT_TRUE(NRExtensionLibraryLoader::collect_library_dependencies("res://a.nrextension", config_from("[configuration]\nentry_symbol = \"x\"\n"), features({ "macos" })).is_empty());
}

// ---- Parsing the configuration file ----

TEST_F(ExtensionConfigTest, VersionBoundsAreCheckedAgainstTheEngine) {
	struct Case {
		const char *bounds;
		const char *message; // Empty when the file is accepted.
	};
	const Case cases[] = {
		{ "compatibility_minimum = \"4.1\"", "" },
		{ "compatibility_minimum = \"4.7\"", "" },
		{ "compatibility_minimum = \"4.7.2\"", "" },
		{ "compatibility_minimum = 4.1", "" },
		{ "compatibility_minimum = \"4.0\"", "NRExtension's compatibility_minimum (4.0.0) must be at least 4.1.0: %s" },
		{ "compatibility_minimum = \"3.9.9\"", "NRExtension's compatibility_minimum (3.9.9) must be at least 4.1.0: %s" },
		{ "compatibility_minimum = \"4.7.3\"", "NRExtension only compatible with Nivra version 4.7.3 or later: %s, but your Nivra version is 4.7.2" },
		{ "compatibility_minimum = \"5.0\"", "NRExtension only compatible with Nivra version 5.0.0 or later: %s, but your Nivra version is 4.7.2" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4\"", "" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.7\"", "" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.7.2\"", "" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.-1\"", "" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.7.1\"", "NRExtension only compatible with Nivra version 4.7.1 or earlier: %s, but your Nivra version is 4.7.2" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"4.6\"", "NRExtension only compatible with Nivra version 4.6 or earlier: %s, but your Nivra version is 4.7.2" },
		{ "compatibility_minimum = \"4.1\"\ncompatibility_maximum = \"3.9\"", "NRExtension only compatible with Nivra version 3.9 or earlier: %s, but your Nivra version is 4.7.2" },
	};
	write_bytes("lib.so", "");
	for (const Case &c : cases) {
		const String config_path = write_config("v.nrextension", std::string("[configuration]\nentry_symbol = \"entry\"\n") + c.bounds + "\n[libraries]\n" + os_tag() + " = \"lib.so\"\n");
		Ref<NRExtensionLibraryLoader> loader;
		loader.instantiate();
		ErrorCapture capture;
		const Error err = loader->parse_nrextension_file(config_path);
		if (std::string(c.message).empty()) {
			EXPECT_EQ(err, OK) << c.bounds;
			EXPECT_TRUE(capture.reports().empty()) << c.bounds;
			EXPECT_EQ(loader->get_library_path(), path("lib.so")) << c.bounds;
		} else {
			EXPECT_EQ(err, ERR_INVALID_DATA) << c.bounds;
			ASSERT_EQ(capture.reports().size(), 1u) << c.bounds;
			std::string expected = c.message;
			expected.replace(expected.find("%s"), 2, to_std(config_path));
			EXPECT_EQ(capture.reports()[0].text(), expected);
			// What was read before the failing step stays.
			EXPECT_EQ(loader->get_entry_symbol(), "entry");
			EXPECT_EQ(loader->get_library_path(), "");
		}
	}
}

TEST_F(ExtensionConfigTest, MalformedOrIncompleteFilesAreRefusedWithTheirReport) {
	struct Case {
		const char *text; // Null: no file at all.
		Error error;
		const char *message;
	};
	const Case cases[] = {
		{ nullptr, ERR_FILE_NOT_FOUND, "Error loading NRExtension configuration file: '%s'." },
		{ "[configuration\nentry_symbol = \"x\"\n", ERR_PARSE_ERROR, "Error loading NRExtension configuration file: '%s'." },
		{ "[configuration]\ncompatibility_minimum = \"4.1\"\n", ERR_INVALID_DATA, "NRExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'." },
		{ "[configuration]\nentry_symbol = \"x\"\n", ERR_INVALID_DATA, "NRExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'." },
		{ "[configuration]\nentry_symbol = \"x\"\ncompatibility_minimum = \"4.1\"\n", ERR_FILE_NOT_FOUND, "No NRExtension library found for current OS and architecture (%arch) in configuration file: %s" },
		{ "[configuration]\nentry_symbol = \"x\"\ncompatibility_minimum = \"4.1\"\n[libraries]\nnot_a_feature = \"x.so\"\n", ERR_FILE_NOT_FOUND, "No NRExtension library found for current OS and architecture (%arch) in configuration file: %s" },
	};
	const std::string arch = os_tag() + "." + to_std(Engine::get_architecture_name());
	for (const Case &c : cases) {
		const String config_path = c.text ? write_config("m.nrextension", c.text) : path("absent.nrextension");
		Ref<NRExtensionLibraryLoader> loader;
		loader.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(loader->open_library(config_path), c.error) << (c.text ? c.text : "(no file)");
		EXPECT_FALSE(loader->is_library_open());
		std::string expected = c.message;
		expected.replace(expected.find("%s"), 2, to_std(config_path));
		if (expected.find("%arch") != std::string::npos) {
			expected.replace(expected.find("%arch"), 5, arch);
		}
		ASSERT_FALSE(capture.reports().empty()) << (c.text ? c.text : "(no file)");
		EXPECT_EQ(capture.reports().back().text(), expected);
		EXPECT_EQ(loader->get_config_path(), config_path);
	}
}

TEST_F(ExtensionConfigTest, OptionalKeysFillTheLoader) {
	write_bytes("bin/lib.so", "");
	const String config_path = write_config("addon/x.nrextension",
			"[configuration]\nentry_symbol = \"entry\"\ncompatibility_minimum = \"4.1\"\n"
			"[libraries]\n" +
					os_tag() + " = \"../bin/lib.so\"\n"
							   "[icons]\nMyNode = \"icons/my_node.svg\"\nOther = \"res://other.svg\"\n");
	Ref<NRExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->parse_nrextension_file(config_path), OK);
	EXPECT_FALSE(loader->is_reloadable());
	EXPECT_TRUE(loader->get_dependencies().is_empty());
	ASSERT_EQ(loader->get_icon_paths().size(), 2u);
	EXPECT_EQ(loader->get_icon_paths()["MyNode"], path("addon/icons/my_node.svg"));
	EXPECT_EQ(loader->get_icon_paths()["Other"], "res://other.svg");
	EXPECT_FALSE(loader->library_changed_on_disk());

	// A reparse keeps icons that the file no longer names.
	write_config("addon/x.nrextension", "[configuration]\nentry_symbol = \"entry\"\ncompatibility_minimum = \"4.1\"\nreloadable = true\n[libraries]\n" + os_tag() + " = \"../bin/lib.so\"\n[icons]\nMyNode = \"new.svg\"\n");
	ASSERT_EQ(loader->parse_nrextension_file(config_path), OK);
	EXPECT_TRUE(loader->is_reloadable());
	EXPECT_EQ(loader->get_icon_paths()["MyNode"], path("addon/new.svg"));
	EXPECT_EQ(loader->get_icon_paths()["Other"], "res://other.svg");
}

TEST_F(ExtensionConfigTest, ChangesOnDiskAndTheFileItselfAreWatched) {
	write_bytes("lib.so", "");
	const String config_path = write_config("w.nrextension", "[configuration]\nentry_symbol = \"e\"\ncompatibility_minimum = \"4.1\"\n[libraries]\n" + os_tag() + " = \"lib.so\"\n");
	Ref<NRExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->parse_nrextension_file(config_path), OK);
	EXPECT_FALSE(loader->library_changed_on_disk());

	// An earlier time counts as a change too.
	std::filesystem::last_write_time(root / "lib.so", std::filesystem::last_write_time(root / "lib.so") - std::chrono::hours(1));
	EXPECT_TRUE(loader->library_changed_on_disk());
	ASSERT_EQ(loader->parse_nrextension_file(config_path), OK);
	EXPECT_FALSE(loader->library_changed_on_disk());

	std::filesystem::remove(root / "lib.so");
	EXPECT_TRUE(loader->library_file_exists());
	std::filesystem::remove(root / "w.nrextension");
	EXPECT_FALSE(loader->library_file_exists());
}

// ---- The function loader ----

namespace {

NRExtensionBool accepting_entry(NRExtensionInterfaceGetProcAddress, NRExtensionClassLibraryPtr, NRExtensionInitialization *) {
	return 1;
}

NRExtensionBool refusing_entry(NRExtensionInterfaceGetProcAddress, NRExtensionClassLibraryPtr, NRExtensionInitialization *) {
	return 0;
}

} // namespace

TEST(ExtensionFunctionLoader, OpensOnlyLibnivraPathsWithAnEntryFunction) {
	Ref<NRExtensionFunctionLoader> loader;
	loader.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(loader->open_library("libnivra://main"), ERR_DOES_NOT_EXIST);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!initialization_function\" is true. Returning: ERR_DOES_NOT_EXIST");
		EXPECT_EQ(capture.reports()[0].message, "Initialization function is required for function based NRExtensions.");
	}

	loader->set_initialization_function(&accepting_entry);
	{
		ErrorCapture capture;
		EXPECT_EQ(loader->open_library("res://main.nrextension"), ERR_FILE_NOT_FOUND);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!p_path.begins_with(\"libnivra://\")\" is true. Returning: ERR_FILE_NOT_FOUND");
		EXPECT_EQ(capture.reports()[0].message, "Function based NRExtensions should have a path starting with libnivra://");
		EXPECT_FALSE(loader->is_library_open());
	}

	EXPECT_EQ(loader->open_library("libnivra://main"), OK);
	EXPECT_TRUE(loader->is_library_open());
	EXPECT_FALSE(loader->library_changed_on_disk());
	EXPECT_TRUE(loader->library_file_exists());

	// Closing forgets the entry function as well.
	loader->close_library();
	EXPECT_FALSE(loader->is_library_open());
	ErrorCapture capture;
	EXPECT_EQ(loader->open_library("libnivra://main"), ERR_DOES_NOT_EXIST);
}

TEST(ExtensionFunctionLoader, AnEntryFunctionThatRefusesFailsTheInitialization) {
	Ref<NRExtensionFunctionLoader> loader;
	loader.instantiate();
	loader->set_initialization_function(&refusing_entry);
	ASSERT_EQ(loader->open_library("libnivra://refusing"), OK);

	Ref<NRExtension> extension;
	extension.instantiate();
	NRExtensionInitialization initialization = {};
	ErrorCapture capture;
	EXPECT_EQ(loader->initialize(&NRExtension::get_interface_function_by_text, extension, &initialization), FAILED);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: FAILED");
	EXPECT_EQ(capture.reports()[0].message, "NRExtension initialization function for 'libnivra://refusing' returned an error.");
}
