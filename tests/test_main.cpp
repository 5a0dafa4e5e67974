#include <gtest/gtest.h>

int main(int argc, char **argv) {
	// Fatal checks stop the process; run their death tests in a fresh child.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
