#include "core/object/nrtype.h"
#include "core/object/object.h"
#include "core/string/string_name.h"

#include <gtest/gtest.h>

// Brings up what the core registration sets up before any test code runs,
// and tears it down as the core unregistration does, once for the whole
// program (death-test children run it again in their own process).
class CoreEnvironment : public testing::Environment {
public:
	void SetUp() override {
		StringName::setup();
	}
	void TearDown() override {
		ObjectDB::cleanup();
		NRType::cleanup();
		StringName::cleanup();
	}
};

[[maybe_unused]] static testing::Environment *const core_environment = testing::AddGlobalTestEnvironment(new CoreEnvironment);
