#include <gtest/gtest.h>

// Allocation-failure tests ask for impossible sizes and expect a null block
// back instead of the sanitizer stopping the process. Set here so that the
// test program behaves the same however it is started.
extern "C" const char *__asan_default_options() {
	return "allocator_may_return_null=1";
}

int main(int argc, char **argv) {
	// Fatal checks stop the process; run their death tests in a fresh child.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
