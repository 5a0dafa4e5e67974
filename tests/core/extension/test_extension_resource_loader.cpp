// ".nrextension" files loaded as resources through the loader table, with the
// small extension library built beside the tests.

#include "core/extension/nrextension_resource_loader.h"
#include "core/io/resource_loader.h"
#include "tests/core/extension/extension_manager_fixture.h"

#include <gtest/gtest.h>

class ExtensionResourceLoaderTest : public ExtensionManagerFixture {
protected:
	Ref<NRExtensionResourceLoader> loader;

	void SetUp() override {
		ExtensionManagerFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<NRExtensionResourceLoader>();
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
	}

	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		loader = Ref<NRExtensionResourceLoader>();
		ExtensionManagerFixture::TearDown();
	}

	String write_extension(const std::string &p_library = NIVRA_TEST_EXTENSION_LIBRARY) {
		const std::string os = to_std(OS::get_singleton()->get_name().to_lower());
		write_bytes("counter/counter.nrextension",
				"[configuration]\n"
				"entry_symbol = \"fixture_counter_init\"\n"
				"compatibility_minimum = \"4.1\"\n"
				"\n[libraries]\n" +
						os + " = \"" + p_library + "\"\n");
		return path("counter/counter.nrextension");
	}
};

TEST_F(ExtensionResourceLoaderTest, LoadingGivesTheManagersExtensionWhateverTheCacheMode) {
	raise_to(NRExtension::INITIALIZATION_LEVEL_SCENE);
	const String config_path = write_extension();

	Error error = ERR_BUG;
	const Ref<NRExtension> extension = ResourceLoader::load(config_path, "", ResourceLoaderConstants::CACHE_MODE_REUSE, &error);
	ASSERT_TRUE(extension.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_TRUE(manager->is_extension_loaded(config_path));
	EXPECT_EQ(extension, manager->get_extension(config_path));
	EXPECT_TRUE(extension->is_library_open());
	EXPECT_TRUE(ClassDB::class_exists("FixtureCounter"));

	// A load that ignores the cache still gets the same object, and the
	// library is not opened again.
	const Ref<NRExtension> again = ResourceLoader::load(config_path, "", ResourceLoaderConstants::CACHE_MODE_IGNORE, &error);
	EXPECT_EQ(again, extension);
	EXPECT_EQ(error, OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "extension_loaded <object>" }));

	// Classes used: the fixture library reports none.
	HashSet<StringName> classes;
	loader->get_classes_used(config_path, &classes);
	EXPECT_EQ(classes.size(), 0u);

	ErrorCapture quiet;
	EXPECT_EQ(manager->unload_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
}

TEST_F(ExtensionResourceLoaderTest, LoadingIntoAnOpenLibraryIsRefused) {
	raise_to(NRExtension::INITIALIZATION_LEVEL_SCENE);
	const String config_path = write_extension();
	ASSERT_EQ(manager->load_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
	Ref<NRExtension> open = manager->get_extension(config_path);
	const Ref<NRExtension> held = open;

	ErrorCapture capture;
	EXPECT_EQ(NRExtensionResourceLoader::load_nrextension_resource(config_path, open), ERR_ALREADY_IN_USE);
	EXPECT_EQ(open, held);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_extension.is_valid() && p_extension->is_library_open()\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(capture.reports()[0].message, "Cannot load NRExtension resource into already opened library.");

	// Into an empty reference, the manager's object for a loaded path.
	Ref<NRExtension> fresh;
	EXPECT_EQ(NRExtensionResourceLoader::load_nrextension_resource(config_path, fresh), OK);
	EXPECT_EQ(fresh, held);

	EXPECT_EQ(manager->unload_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
}

TEST_F(ExtensionResourceLoaderTest, AMissingLibraryFailsWithFailed) {
	raise_to(NRExtension::INITIALIZATION_LEVEL_SCENE);
	const String config_path = write_extension(to_std(path("counter/missing_library.so")));

	ErrorCapture capture;
	Error error = OK;
	EXPECT_TRUE(loader->load(config_path, String(), &error).is_null());
	EXPECT_EQ(error, FAILED);
	EXPECT_FALSE(manager->is_extension_loaded(config_path));

	error = OK;
	EXPECT_TRUE(ResourceLoader::load(config_path, "", ResourceLoaderConstants::CACHE_MODE_REUSE, &error).is_null());
	EXPECT_EQ(error, FAILED);
}

TEST_F(ExtensionResourceLoaderTest, TypeQueries) {
	struct Case {
		const char *path;
		const char *type;
	};
	for (const Case &c : { Case{ "res://a.nrextension", "NRExtension" }, Case{ "res://a.NRExtension", "NRExtension" }, Case{ "res://a.cfg", "" } }) {
		EXPECT_EQ(loader->get_resource_type(c.path), c.type) << c.path;
	}
	EXPECT_TRUE(loader->handles_type("NRExtension"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_FALSE(loader->handles_type("nrextension"));
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "nrextension");
	EXPECT_TRUE(loader->is_class("NRExtensionResourceLoader"));
	EXPECT_TRUE(loader->is_class("ResourceFormatLoader"));
}
