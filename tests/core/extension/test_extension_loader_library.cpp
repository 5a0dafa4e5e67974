// End to end: the manager loads the small extension library built beside the
// tests (tests/extension_fixture) from a configuration file, and the engine
// uses the class it registers.

#include "core/extension/nrextension_library_loader.h"
#include "core/extension/nrextension_manager.h"
#include "core/object/class_db.h"
#include "tests/core/extension/extension_manager_fixture.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

class ExtensionLibraryTest : public ExtensionManagerFixture {
protected:
	// Writes "counter/counter.nrextension" and answers its path.
	String write_extension(const std::string &p_configuration = "", const std::string &p_library = NIVRA_TEST_EXTENSION_LIBRARY, const std::string &p_entry_symbol = "fixture_counter_init") {
		const std::string os = to_std(OS::get_singleton()->get_name().to_lower());
		write_bytes("counter/counter.nrextension",
				"[configuration]\n"
				"entry_symbol = \"" +
						p_entry_symbol + "\"\n"
										 "compatibility_minimum = \"4.1\"\n" +
						p_configuration +
						"\n[libraries]\n" + os + " = \"" + p_library + "\"\n");
		return path("counter/counter.nrextension");
	}

	Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args = {}) {
		std::vector<const Variant *> args;
		for (const Variant &arg : p_args) {
			args.push_back(&arg);
		}
		Callable::CallError error;
		const Variant ret = p_object->callp(p_method, args.data(), (int)args.size(), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

} // namespace

TEST_F(ExtensionLibraryTest, TheLibrarysClassIsCreatedCalledAndUnloadedThroughTheEngine) {
	raise_to(NRExtension::INITIALIZATION_LEVEL_SCENE);
	const String config_path = write_extension();
	ASSERT_EQ(manager->load_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(log, (Log{ "extension_loaded <object>" }));
	ASSERT_TRUE(ClassDB::class_exists("FixtureCounter"));

	Object *counter = ClassDB::instantiate("FixtureCounter");
	ASSERT_NE(counter, nullptr);
	EXPECT_EQ(counter->get_class(), "FixtureCounter");
	EXPECT_EQ(int64_t(call(counter, "add", { 5 })), 5);
	EXPECT_EQ(int64_t(call(counter, "add", { 2 })), 7);

	// The property goes through the library's setter and getter.
	EXPECT_EQ(int64_t(counter->get("value")), 7);
	counter->set("value", 40);
	EXPECT_EQ(int64_t(call(counter, "get_value")), 40);

	// The signal the library declared, connected to and emitted by the
	// engine.
	ASSERT_TRUE(counter->has_signal("value_changed"));
	Log signals;
	ASSERT_EQ(counter->connect("value_changed", log_call(&signals, "value_changed")), OK);
	const Variant value = 40;
	const Variant *args[1] = { &value };
	EXPECT_EQ(counter->emit_signalp("value_changed", args, 1), OK);
	EXPECT_EQ(signals, (Log{ "value_changed 40" }));
	memdelete(counter);

	log.clear();
	EXPECT_EQ(manager->unload_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(log, (Log{ "extension_unloading <object>" }));
	EXPECT_FALSE(ClassDB::class_exists("FixtureCounter"));
}

TEST_F(ExtensionLibraryTest, HotReloadKeepsObjectsAndTheClassUsable) {
	engine->set_extension_reloading_enabled(true);
	raise_to(NRExtension::INITIALIZATION_LEVEL_EDITOR);
	const String config_path = write_extension("reloadable = true");
	ASSERT_EQ(manager->load_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
	ASSERT_TRUE(manager->get_extension(config_path)->is_reloadable());

	Object *counter = ClassDB::instantiate("FixtureCounter");
	ASSERT_NE(counter, nullptr);
	call(counter, "add", { 12 });
	const ObjectID id = counter->get_instance_id();

	// Nothing changed on disk: nothing is reloaded.
	log.clear();
	manager->reload_extensions();
	EXPECT_TRUE(log.empty());

	EXPECT_EQ(manager->reload_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(log, (Log{ "extension_unloading <object>", "extension_loaded <object>" }));
	ASSERT_EQ(ObjectDB::get_instance(id), counter);
	EXPECT_EQ(counter->get_class(), "FixtureCounter");
	// The stored property came back through the new library.
	EXPECT_EQ(int64_t(call(counter, "get_value")), 12);
	EXPECT_EQ(int64_t(call(counter, "add", { 1 })), 13);

	Object *fresh = ClassDB::instantiate("FixtureCounter");
	ASSERT_NE(fresh, nullptr);
	EXPECT_EQ(int64_t(call(fresh, "add", { 3 })), 3);
	memdelete(fresh);

	// A change on disk is noticed by reload_extensions.
	std::filesystem::last_write_time(root / "counter/counter.nrextension", std::filesystem::last_write_time(root / "counter/counter.nrextension") - std::chrono::hours(1));
	log.clear();
	manager->reload_extensions();
	EXPECT_EQ(log, (Log{ "extension_unloading <object>", "extension_loaded <object>", "extensions_reloaded" }));
	EXPECT_EQ(int64_t(call(counter, "get_value")), 13);

	memdelete(counter);
	EXPECT_EQ(manager->unload_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
}

TEST_F(ExtensionLibraryTest, BadLibrariesAreReportedAndLeaveTheEngineRunning) {
	raise_to(NRExtension::INITIALIZATION_LEVEL_SCENE);
	struct Case {
		std::string configuration;
		std::string library;
		std::string entry_symbol;
		std::vector<std::string> messages; // Expected among the reports, in this order.
	};
	const std::string library = NIVRA_TEST_EXTENSION_LIBRARY;
	const std::string config = to_std(path("counter/counter.nrextension"));
	const std::string missing = to_std(path("counter/missing.so"));
	const Case cases[] = {
		{ "", missing, "fixture_counter_init", { "Can't open dynamic library: " + missing + ". Error: " + missing + ": cannot open shared object file: No such file or directory.", "Can't open NRExtension dynamic library: '" + config + "'." } },
		{ "", library, "fixture_missing_init", { "NRExtension entry point 'fixture_missing_init' not found in library " + library + "." } },
		{ "", library, "fixture_counter_refuse", { "NRExtension initialization function 'fixture_counter_refuse' returned an error." } },
		{ "compatibility_maximum = \"4.6\"", library, "fixture_counter_init", { "NRExtension only compatible with Nivra version 4.6 or earlier: " + config + ", but your Nivra version is 4.7.2", "Can't open NRExtension dynamic library: '" + config + "'." } },
		{ "compatibility_minimum = \"4.0\"", library, "fixture_counter_init", { "NRExtension's compatibility_minimum (4.0.0) must be at least 4.1.0: " + config } },
	};
	for (const Case &c : cases) {
		const String config_path = write_extension(c.configuration, c.library, c.entry_symbol);
		ErrorCapture capture;
		EXPECT_EQ(manager->load_extension(config_path), NRExtensionManager::LOAD_STATUS_FAILED) << c.entry_symbol;
		std::vector<std::string> texts;
		for (const ErrorCapture::Report &report : capture.reports()) {
			texts.push_back(report.text());
		}
		size_t found = 0;
		for (const std::string &text : texts) {
			if (found < c.messages.size() && text == c.messages[found]) {
				found++;
			}
		}
		EXPECT_EQ(found, c.messages.size()) << testing::PrintToString(texts);
		EXPECT_FALSE(manager->is_extension_loaded(config_path));
		EXPECT_FALSE(ClassDB::class_exists("FixtureCounter"));
	}
	EXPECT_TRUE(log.empty());

	// The engine goes on: a good file still loads.
	const String config_path = write_extension();
	EXPECT_EQ(manager->load_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(ClassDB::class_exists("FixtureCounter"));
	EXPECT_EQ(manager->unload_extension(config_path), NRExtensionManager::LOAD_STATUS_OK);
}
