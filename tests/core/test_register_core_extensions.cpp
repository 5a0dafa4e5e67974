#include "core/register_core_types.h"

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_manager.h"
#include "tests/core/extension/extension_manager_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> *level_log = nullptr;

void log_initialize(void *, NRExtensionInitializationLevel p_level) {
	level_log->push_back("initialize " + std::to_string(p_level));
}

void log_deinitialize(void *, NRExtensionInitializationLevel p_level) {
	level_log->push_back("deinitialize " + std::to_string(p_level));
}

NRExtensionBool core_entry(NRExtensionInterfaceGetProcAddress, NRExtensionClassLibraryPtr, NRExtensionInitialization *r_initialization) {
	r_initialization->minimum_initialization_level = NREXTENSION_INITIALIZATION_CORE;
	r_initialization->userdata = nullptr;
	r_initialization->initialize = &log_initialize;
	r_initialization->deinitialize = &log_deinitialize;
	return 1;
}

// Whether the interface table answers p_name, without reporting.
bool table_has(const char *p_name) {
	ErrorCapture quiet;
	return NRExtension::get_interface_function_by_text(p_name) != nullptr;
}

// The registration fills and empties the process-wide interface table, which
// the other extension tests of this program fill once; each test here starts
// from an empty table and puts back what was there.
class RegisterCoreExtensionsTest : public ExtensionManagerFixture {
protected:
	bool had_general = false;
	bool had_class_registration = false;

	void SetUp() override {
		ExtensionManagerFixture::SetUp();
		level_log = &log;
		had_general = table_has("mem_alloc");
		had_class_registration = table_has("classdb_register_extension_class");
		NRExtension::stop_extension_system();
		os->set_use_benchmark(true);
	}
	void TearDown() override {
		NRExtension::stop_extension_system();
		if (had_general) {
			NRExtension::setup_interface_functions();
		}
		if (had_class_registration) {
			NRExtension::setup_class_registration_functions();
		}
		level_log = nullptr;
		ExtensionManagerFixture::TearDown();
	}

	std::vector<std::string> benchmark_lines() {
		ErrorCapture capture;
		os->benchmark_dump();
		std::vector<std::string> lines;
		for (const ErrorCapture::Printed &printed : capture.printed()) {
			lines.push_back(printed.text);
		}
		return lines;
	}
};

using Log = std::vector<std::string>;

bool contains(const std::string &p_text, const std::string &p_part) {
	return p_text.find(p_part) != std::string::npos;
}

} // namespace

TEST_F(RegisterCoreExtensionsTest, RegistrationFillsTheTableLoadsTheProjectListAndEntersTheCoreLevel) {
	ASSERT_EQ(manager->load_extension_from_function("libnivra://main", &core_entry), NRExtensionManager::LOAD_STATUS_OK);
	write_bytes("project/.nivra/extension_list.cfg", "res://listed.nrextension\n");
	EXPECT_FALSE(table_has("mem_alloc"));
	log.clear();

	ErrorCapture capture;
	register_core_extensions();

	// The listed extension was tried (it does not exist).
	bool list_read = false;
	for (const ErrorCapture::Report &report : capture.reports()) {
		list_read = list_read || report.message == "Error loading extension: 'res://listed.nrextension'.";
	}
	EXPECT_TRUE(list_read);
	EXPECT_EQ(manager->get_level(), NRExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(log, (Log{ "initialize 0" }));
	for (const char *name : { "get_nivra_version", "mem_alloc", "variant_call", "classdb_register_extension_class", "classdb_register_extension_class6", "classdb_unregister_extension_class", "get_library_path", "editor_register_get_classes_used_callback", "register_main_loop_callbacks" }) {
		EXPECT_TRUE(table_has(name)) << name;
	}

	log.clear();
	unregister_core_extensions();
	EXPECT_EQ(log, (Log{ "deinitialize 0" }));
	EXPECT_EQ(manager->get_level(), -1);
	EXPECT_FALSE(table_has("mem_alloc"));
	EXPECT_FALSE(table_has("classdb_register_extension_class"));

	const Log lines = benchmark_lines();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0], "BENCHMARK:");
	EXPECT_TRUE(contains(lines[1], "\t[Core]\n\t\t- Register Extensions: ")) << lines[1];
	EXPECT_TRUE(contains(lines[1], "\n\t\t- Unregister Extensions: ")) << lines[1];
}

TEST_F(RegisterCoreExtensionsTest, InRecoveryModeNothingIsLoadedButTheTableIsFilled) {
	write_bytes("project/.nivra/extension_list.cfg", "res://listed.nrextension\n");
	engine->set_recovery_mode_hint(true);
	ErrorCapture capture;
	register_core_extensions();
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(manager->get_level(), -1);
	EXPECT_TRUE(table_has("classdb_register_extension_class"));

	// The core level was never entered: leaving it is not attempted.
	unregister_core_extensions();
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_FALSE(table_has("mem_alloc"));
	engine->set_recovery_mode_hint(false);
}

// Run in a fresh process, where no registration has happened yet.
TEST_F(RegisterCoreExtensionsTest, UnregisteringWithoutRegisteringOnlyEmptiesTheTable) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				ASSERT_EQ(manager->load_extension_from_function("libnivra://main", &core_entry), NRExtensionManager::LOAD_STATUS_OK);
				raise_to(NRExtension::INITIALIZATION_LEVEL_CORE);
				NRExtension::setup_interface_functions();
				log.clear();
				ErrorCapture capture;
				unregister_core_extensions();
				const bool ok = log.empty() && capture.reports().empty() && manager->get_level() == 0 && !table_has("mem_alloc");
				// Straight out: the child's leftovers are not this test's concern.
				_exit(ok ? 0 : 1);
			},
			testing::ExitedWithCode(0), "");
}
