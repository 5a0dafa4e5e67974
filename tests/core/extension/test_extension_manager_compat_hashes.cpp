#include "core/extension/nrextension_manager.h"
#include "core/extension/nrextension_special_compat_hashes.h"
#include "core/math/a_star.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

namespace {

// The table lives as long as the extension manager.
class LegacyHashTest : public testing::Test {
protected:
	NRExtensionManager *manager = nullptr;

	void SetUp() override { manager = memnew(NRExtensionManager); }
	void TearDown() override {
		if (manager) {
			memdelete(manager);
		}
	}
};

} // namespace

TEST_F(LegacyHashTest, LookupsAnswerOnlyForTheClassAndMethodNamed) {
	uint32_t current = 7;
	EXPECT_TRUE(NRExtensionSpecialCompatHashes::find_current_hash("AESContext", "start", 3167574919u, current));
	EXPECT_EQ(current, 3122411423u);

	current = 7;
	EXPECT_FALSE(NRExtensionSpecialCompatHashes::find_current_hash("AESContext", "start", 3122411423u, current));
	EXPECT_FALSE(NRExtensionSpecialCompatHashes::find_current_hash("AESContext", "stop", 3167574919u, current));
	EXPECT_FALSE(NRExtensionSpecialCompatHashes::find_current_hash("AStar3D", "connect_points", 3785370599u, current));
	EXPECT_EQ(current, 7u);

	// Two legacy hashes of one method lead to two different binds.
	EXPECT_TRUE(NRExtensionSpecialCompatHashes::find_current_hash("Font", "find_variation", 1149405976u, current));
	EXPECT_EQ(current, 1851767612u);

	// Without the manager the table is empty.
	memdelete(manager);
	manager = nullptr;
	EXPECT_FALSE(NRExtensionSpecialCompatHashes::find_current_hash("AESContext", "start", 3167574919u, current));
	Array hashes;
	EXPECT_FALSE(NRExtensionSpecialCompatHashes::get_legacy_hashes("AnimationPlayer", "play", hashes, false));
}

TEST_F(LegacyHashTest, LegacyHashesAreAppendedInTableOrder) {
	Array hashes;
	hashes.push_back("kept");
	EXPECT_TRUE(NRExtensionSpecialCompatHashes::get_legacy_hashes("AnimationPlayer", "play", hashes, false));
	ASSERT_EQ(hashes.size(), 3);
	EXPECT_EQ(hashes[0], Variant("kept"));
	EXPECT_EQ(int64_t(hashes[1]), 3697947785);
	EXPECT_EQ(int64_t(hashes[2]), 2221377757);

	Array none;
	EXPECT_FALSE(NRExtensionSpecialCompatHashes::get_legacy_hashes("NoSuchClass", "play", none, false));
	EXPECT_FALSE(NRExtensionSpecialCompatHashes::get_legacy_hashes("AnimationPlayer", "stop", none, false));
	EXPECT_TRUE(none.is_empty());
}

TEST_F(LegacyHashTest, EntriesWithoutALiveBindAreWarnedAboutAndSkipped) {
	// Font is not a core class, so no test of this program registers it and
	// neither of its entries has a live bind.
	Array hashes;
	ErrorCapture capture;
	EXPECT_FALSE(NRExtensionSpecialCompatHashes::get_legacy_hashes("Font", "find_variation", hashes, true));
	EXPECT_TRUE(hashes.is_empty());
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports()[0].function, "get_legacy_hashes");
	EXPECT_EQ(capture.reports()[0].text(), "Compatibility hash 1222433716 for Font::find_variation() mapped to non-existent hash 3344325384 in nrextension_special_compat_hashes.");
	EXPECT_EQ(capture.reports()[1].text(), "Compatibility hash 1149405976 for Font::find_variation() mapped to non-existent hash 1851767612 in nrextension_special_compat_hashes.");
}

TEST_F(LegacyHashTest, TheMethodBindLookupFallsBackToTheCurrentHash) {
	ClassDB::register_class<AStar2D>();
	MethodBind *connect_points = ClassDB::get_method("AStar2D", "connect_points");
	ASSERT_NE(connect_points, nullptr);
	ASSERT_EQ(connect_points->get_hash(), 3710494224u);

	const auto get_method_bind = interface_function<NRExtensionInterfaceClassdbGetMethodBind>("classdb_get_method_bind");
	const StringName class_name("AStar2D");
	const StringName method_name("connect_points");
	EXPECT_EQ(get_method_bind(&class_name, &method_name, 3785370599), connect_points);

	Array hashes;
	EXPECT_TRUE(NRExtensionSpecialCompatHashes::get_legacy_hashes("AStar2D", "connect_points", hashes, true));
	ASSERT_EQ(hashes.size(), 1);
	EXPECT_EQ(int64_t(hashes[0]), 3785370599);

	// A hash that neither a bind nor the table knows.
	ErrorCapture capture;
	EXPECT_EQ(get_method_bind(&class_name, &method_name, 12345), nullptr);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Method 'AStar2D.connect_points' has changed and no compatibility fallback has been provided. Please open an issue.");
}
