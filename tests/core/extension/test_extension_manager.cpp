#include "core/extension/nivra_instance.h"
#include "core/extension/nrextension_manager.h"
#include "core/extension/nrextension_special_compat_hashes.h"
#include "core/io/file_access.h"
#include "tests/core/extension/extension_manager_fixture.h"

#include <gtest/gtest.h>

namespace {

// An in-process extension that logs its level callbacks and main-loop
// callbacks into the running test's log.
std::vector<std::string> *callback_log = nullptr;
NRExtensionInitializationLevel minimum_level = NREXTENSION_INITIALIZATION_CORE;

void log_initialize(void *, NRExtensionInitializationLevel p_level) {
	callback_log->push_back("initialize " + std::to_string(p_level));
}

void log_deinitialize(void *, NRExtensionInitializationLevel p_level) {
	callback_log->push_back("deinitialize " + std::to_string(p_level));
}

void log_startup() {
	callback_log->push_back("startup");
}

void log_shutdown() {
	callback_log->push_back("shutdown");
}

void log_frame() {
	callback_log->push_back("frame");
}

NRExtensionBool logging_entry(NRExtensionInterfaceGetProcAddress p_get_proc_address, NRExtensionClassLibraryPtr p_library, NRExtensionInitialization *r_initialization) {
	r_initialization->minimum_initialization_level = minimum_level;
	r_initialization->userdata = nullptr;
	r_initialization->initialize = &log_initialize;
	r_initialization->deinitialize = &log_deinitialize;
	const NRExtensionMainLoopCallbacks callbacks = { &log_startup, &log_shutdown, &log_frame };
	reinterpret_cast<NRExtensionInterfaceRegisterMainLoopCallbacks>(p_get_proc_address("register_main_loop_callbacks"))(p_library, &callbacks);
	return 1;
}

NRExtensionBool refusing_entry(NRExtensionInterfaceGetProcAddress, NRExtensionClassLibraryPtr, NRExtensionInitialization *) {
	return 0;
}

class ExtensionManagerTest : public ExtensionManagerFixture {
protected:
	void SetUp() override {
		ExtensionManagerFixture::SetUp();
		callback_log = &log;
		minimum_level = NREXTENSION_INITIALIZATION_CORE;
	}
	void TearDown() override {
		ExtensionManagerFixture::TearDown();
		callback_log = nullptr;
	}
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(ExtensionManagerTest, ALoadCatchesUpWithTheEngineBeforeItIsAnnounced) {
	raise_to(NRExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(manager->load_extension_from_function("libnivra://logging", &logging_entry), NRExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(log, (Log{ "initialize 0", "initialize 1", "initialize 2", "extension_loaded <object>" }));
	EXPECT_TRUE(manager->is_extension_loaded("libnivra://logging"));
	EXPECT_EQ(manager->get_extension("libnivra://logging")->get_path(), "libnivra://logging");
	ASSERT_EQ(manager->get_loaded_extensions().size(), 1);
	EXPECT_EQ(manager->get_loaded_extensions()[0], "libnivra://logging");

	// Loading the same path again emits nothing.
	log.clear();
	EXPECT_EQ(manager->load_extension_from_function("libnivra://logging", &logging_entry), NRExtensionManager::LOAD_STATUS_ALREADY_LOADED);
	EXPECT_TRUE(log.empty());

	// The engine's next level reaches it; unloading takes it down from there,
	// after the announcement and its shutdown callback.
	manager->initialize_extensions(NRExtension::INITIALIZATION_LEVEL_EDITOR);
	EXPECT_EQ(manager->unload_extension("libnivra://logging"), NRExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(log, (Log{ "initialize 3", "extension_unloading <object>", "shutdown", "deinitialize 3", "deinitialize 2", "deinitialize 1", "deinitialize 0" }));
	EXPECT_FALSE(manager->is_extension_loaded("libnivra://logging"));
	EXPECT_EQ(manager->unload_extension("libnivra://logging"), NRExtensionManager::LOAD_STATUS_NOT_LOADED);
}

TEST_F(ExtensionManagerTest, ExtensionsLoadedBeforeTheCoreLevelWaitForIt) {
	EXPECT_EQ(manager->load_extension_from_function("libnivra://early", &logging_entry), NRExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(log, (Log{ "extension_loaded <object>" }));
	log.clear();
	raise_to(NRExtension::INITIALIZATION_LEVEL_SERVERS);
	manager->deinitialize_extensions(NRExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(log, (Log{ "initialize 0", "initialize 1", "deinitialize 1" }));
	EXPECT_EQ(manager->get_level(), 0);
}

TEST_F(ExtensionManagerTest, LevelStepsOutOfOrderAreRefused) {
	manager->load_extension_from_function("libnivra://logging", &logging_entry);
	manager->initialize_extensions(NRExtension::INITIALIZATION_LEVEL_CORE);
	log.clear();

	ErrorCapture capture;
	manager->initialize_extensions(NRExtension::INITIALIZATION_LEVEL_SCENE);
	manager->deinitialize_extensions(NRExtension::INITIALIZATION_LEVEL_SERVERS);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"int32_t(p_level) - 1 != level\" is true.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"int32_t(p_level) != level\" is true.");
	EXPECT_EQ(manager->get_level(), 0);
	EXPECT_TRUE(log.empty());
}

TEST_F(ExtensionManagerTest, MainLoopCallbacksFollowTheEngine) {
	manager->load_extension_from_function("libnivra://a", &logging_entry);
	manager->run_startup_callbacks();
	manager->run_frame_callbacks();
	EXPECT_EQ(log, (Log{ "extension_loaded <object>", "startup", "frame" }));

	// Loaded after the main loop started: its startup callback comes right
	// after the announcement.
	log.clear();
	manager->load_extension_from_function("libnivra://b", &logging_entry);
	EXPECT_EQ(log, (Log{ "extension_loaded <object>", "startup" }));

	// After shutdown began, unloading does not call it a second time.
	manager->run_shutdown_callbacks();
	log.clear();
	manager->unload_extension("libnivra://a");
	EXPECT_EQ(log, (Log{ "extension_unloading <object>" }));
	manager->run_frame_callbacks();
	EXPECT_EQ(log, (Log{ "extension_unloading <object>", "frame" }));
}

TEST_F(ExtensionManagerTest, FailedLoadsLeaveNoTrace) {
	{
		ErrorCapture capture;
		EXPECT_EQ(manager->load_extension_from_function("libnivra://refusing", &refusing_entry), NRExtensionManager::LOAD_STATUS_FAILED);
		ASSERT_FALSE(capture.reports().empty());
		EXPECT_EQ(capture.reports()[0].message, "NRExtension initialization function for 'libnivra://refusing' returned an error.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(manager->load_extension_from_function("res://plain.nrextension", &logging_entry), NRExtensionManager::LOAD_STATUS_FAILED);
		ASSERT_FALSE(capture.reports().empty());
		EXPECT_EQ(capture.reports()[0].message, "Function based NRExtensions should have a path starting with libnivra://");
	}
	EXPECT_TRUE(manager->get_loaded_extensions().is_empty());
	EXPECT_TRUE(log.empty());

	ErrorCapture capture;
	EXPECT_TRUE(manager->get_extension("libnivra://refusing").is_null());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!E\" is true. Returning: Ref<NRExtension>()");
}

TEST_F(ExtensionManagerTest, ReloadIsRefusedUnlessEnabledLoadedAndReloadable) {
	manager->load_extension_from_function("libnivra://logging", &logging_entry);
	{
		ErrorCapture capture;
		EXPECT_EQ(manager->reload_extension("libnivra://logging"), NRExtensionManager::LOAD_STATUS_FAILED);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!Engine::get_singleton()->is_extension_reloading_enabled()\" is true. Returning: LOAD_STATUS_FAILED");
		EXPECT_EQ(capture.reports()[0].message, "NRExtension reloading is disabled.");
	}

	engine->set_extension_reloading_enabled(true);
	EXPECT_EQ(manager->reload_extension("libnivra://missing"), NRExtensionManager::LOAD_STATUS_NOT_LOADED);

	// A function-based extension never becomes reloadable.
	ErrorCapture capture;
	EXPECT_EQ(manager->reload_extension("libnivra://logging"), NRExtensionManager::LOAD_STATUS_FAILED);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!extension->is_reloadable()\" is true. Returning: LOAD_STATUS_FAILED");
	EXPECT_EQ(capture.reports()[0].message, "This NRExtension is not marked as 'reloadable' or doesn't support reloading: libnivra://logging.");
}

TEST_F(ExtensionManagerTest, RecoveryModeAndTheProjectManagerLoadNothingFromFiles) {
	for (int mode = 0; mode < 2; mode++) {
		engine->set_recovery_mode_hint(mode == 0);
		engine->set_project_manager_hint(mode == 1);
		write_bytes("project/.nivra/extension_list.cfg", "res://x.nrextension\n");

		ErrorCapture capture;
		EXPECT_EQ(manager->load_extension("res://x.nrextension"), NRExtensionManager::LOAD_STATUS_FAILED);
		manager->load_extensions();
		manager->initialize_extensions(NRExtension::INITIALIZATION_LEVEL_CORE);
		EXPECT_EQ(manager->get_level(), -1);
		EXPECT_TRUE(capture.reports().empty());

		// Entry functions in the process still load.
		const String path = mode == 0 ? "libnivra://recovery" : "libnivra://project_manager";
		EXPECT_EQ(manager->load_extension_from_function(path, &logging_entry), NRExtensionManager::LOAD_STATUS_OK);
		EXPECT_EQ(manager->unload_extension(path), NRExtensionManager::LOAD_STATUS_FAILED);
	}
}

TEST_F(ExtensionManagerTest, TheStartUpListLoadsEachLineAndGoesOnAfterAFailure) {
	write_bytes("project/.nivra/extension_list.cfg", "\n  res://missing.nrextension  \n\nres://also_missing.nrextension\n");
	ErrorCapture capture;
	manager->load_extensions();

	std::vector<std::string> messages;
	for (const ErrorCapture::Report &report : capture.reports()) {
		if (report.message.rfind("Error loading extension", 0) == 0) {
			EXPECT_EQ(report.error, "Condition \"err == LOAD_STATUS_FAILED\" is true. Continuing.");
			messages.push_back(report.message);
		}
	}
	EXPECT_EQ(messages, (Log{ "Error loading extension: 'res://missing.nrextension'.", "Error loading extension: 'res://also_missing.nrextension'." }));

	// Without a list nothing happens.
	std::filesystem::remove(root / "project/.nivra/extension_list.cfg");
	capture.clear();
	manager->load_extensions();
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ExtensionManagerTest, SyncingTheListTouchesTheDiskOnlyWhenSomethingChanged) {
	const String list_path = NRExtension::extension_list_path();
	EXPECT_FALSE(manager->sync_extension_list(HashSet<String>()));
	EXPECT_FALSE(exists("project/.nivra"));
	EXPECT_TRUE(log.empty());

	// A function-based extension's description never goes away, so an empty
	// set deletes the list but keeps it loaded.
	manager->load_extension_from_function("libnivra://kept", &logging_entry);
	write_bytes("project/.nivra/extension_list.cfg", "stale\n");
	log.clear();
	EXPECT_FALSE(manager->sync_extension_list(HashSet<String>()));
	EXPECT_FALSE(exists("project/.nivra/extension_list.cfg"));
	EXPECT_TRUE(manager->is_extension_loaded("libnivra://kept"));
	EXPECT_TRUE(log.empty());

	// New paths are loaded (and reported when they fail) and the list is
	// rewritten with the set.
	HashSet<String> paths;
	paths.insert("res://a.nrextension");
	paths.insert("res://b.nrextension");
	{
		ErrorCapture capture;
		EXPECT_FALSE(manager->sync_extension_list(paths));
	}
	EXPECT_EQ(read_bytes("project/.nivra/extension_list.cfg"), "res://a.nrextension\nres://b.nrextension\n");
	EXPECT_EQ(log, (Log{ "extensions_reloaded" }));
}

TEST_F(ExtensionManagerTest, ASecondManagerIsRefusedAndLeavesTheFirstInCharge) {
	uint32_t current = 0;
	ASSERT_TRUE(NRExtensionSpecialCompatHashes::find_current_hash("AESContext", "start", 3167574919u, current));
	{
		ErrorCapture capture;
		NRExtensionManager *second = memnew(NRExtensionManager);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"singleton != nullptr\" is true.");
		EXPECT_EQ(NRExtensionManager::get_singleton(), manager);
		memdelete(second);
	}
	EXPECT_EQ(NRExtensionManager::get_singleton(), manager);
	EXPECT_TRUE(NRExtensionSpecialCompatHashes::find_current_hash("AESContext", "start", 3167574919u, current));
}

TEST_F(ExtensionManagerTest, AnEmbeddingHostsEntryFunctionLoadsAsTheMainExtension) {
	raise_to(NRExtension::INITIALIZATION_LEVEL_CORE);
	NivraInstance *instance = memnew(NivraInstance);
	EXPECT_FALSE(instance->is_started());
	EXPECT_TRUE(instance->initialize(&logging_entry));
	EXPECT_TRUE(manager->is_extension_loaded("libnivra://main"));
	EXPECT_EQ(log, (Log{ "initialize 0", "extension_loaded <object>" }));

	// A second host function finds the path taken.
	EXPECT_FALSE(instance->initialize(&logging_entry));
	instance->stop();
	EXPECT_FALSE(instance->is_started());
	memdelete(instance);
	EXPECT_TRUE(manager->is_extension_loaded("libnivra://main"));
}
