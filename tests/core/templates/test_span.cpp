#include "core/templates/span.h"

#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SpanConstruction, NullPointerWithElementsIsReportedAndEmpty) {
	static const int values[3] = { 1, 2, 3 };
	struct Case {
		const char *what;
		const int *ptr;
		int64_t len;
		int64_t expected_size;
		bool reported;
	};
	const Case cases[] = {
		{ "null with elements", nullptr, 3, 0, true },
		{ "null and empty", nullptr, 0, 0, false },
		{ "negative length", values, -2, 0, false },
		{ "valid", values, 3, 3, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture cap;
		Span<int> s(c.ptr, c.len);
		EXPECT_EQ(s.size(), c.expected_size);
		EXPECT_EQ(s.is_empty(), c.expected_size == 0);
		EXPECT_EQ(s.end() - s.begin(), c.expected_size);
		if (c.reported) {
			ASSERT_EQ(cap.reports().size(), 1u);
			EXPECT_EQ(cap.reports()[0].function, "Span");
			EXPECT_EQ(cap.reports()[0].error, "Internal bug, please report: Span was created from nullptr with size > 0. Recovering by using size = 0.");
			EXPECT_NE(cap.reports()[0].file.find("core/templates/span"), std::string::npos);
		} else {
			EXPECT_TRUE(cap.reports().empty());
		}
	}
}

TEST(SpanDeathTest, IndexOutsideTheViewIsFatal) {
	static const int values[4] = { 10, 20, 30, 40 };
	// A view of the first three: the fourth element exists but is not in it.
	const Span<int> s(values, 3);
	EXPECT_EQ(s[2], 30);
	const std::string expected = DeathReport::line("operator[]", "FATAL: Condition \"p_idx >= _len\" is true.");
	EXPECT_DEATH(
			{
				DeathReport report;
				volatile int x = s[3];
				(void)x;
			},
			expected);
	// A negative index is as far out as it gets once taken as unsigned.
	EXPECT_DEATH(
			{
				DeathReport report;
				int64_t idx = -1;
				volatile int x = s[idx];
				(void)x;
			},
			expected);
	const Span<int> empty;
	EXPECT_DEATH(
			{
				DeathReport report;
				volatile int x = empty[0];
				(void)x;
			},
			expected);
}
