#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "tests/test_utils/core_environment.h"

#include <gtest/gtest.h>

// Brings up what the core registration sets up before any test code runs,
// and tears it down as the core unregistration does, once for the whole
// program (death-test children run it again in their own process).
class CoreEnvironment : public testing::Environment {
public:
	void SetUp() override {
		// Class records only take changes from the main thread, which the
		// engine's start-up marks; the test program's main thread is it.
		Thread::make_main_thread();
		StringName::setup();
		Variant::register_types();
	}
	void TearDown() override {
		core_environment_release_names();
		StringName::cleanup();
	}
};

void core_environment_release_names() {
	Variant::unregister_types();
	ObjectDB::cleanup();
	ClassDB::cleanup_defaults();
	ClassDB::cleanup();
}

[[maybe_unused]] static testing::Environment *const core_environment = testing::AddGlobalTestEnvironment(new CoreEnvironment);
