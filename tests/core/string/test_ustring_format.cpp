#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

} // namespace

TEST(StringHumanizeSize, UnitsAndDecimals) {
	struct Case {
		uint64_t size;
		const char *expected;
	};
	const Case cases[] = {
		{ 0, "0 B" },
		{ 1, "1 B" },
		{ 1023, "1023 B" },
		{ 1024, "1024 B" },
		{ 1025, "1.00 KiB" },
		{ 1536, "1.50 KiB" },
		{ 10240, "10.00 KiB" },
		{ 102400, "100.0 KiB" },
		// Cut, not rounded.
		{ 1048575, "1023.9 KiB" },
		{ 1048576, "1024 KiB" },
		{ 1048577, "1.00 MiB" },
		{ 1073741825, "1.00 GiB" },
		{ 1099511627776ULL, "1024 GiB" },
		{ 1099511627777ULL, "1.00 TiB" },
		{ 1125899906842625ULL, "1.00 PiB" },
		{ 1152921504606846977ULL, "1.00 EiB" },
		{ std::numeric_limits<uint64_t>::max(), "16.00 EiB" },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::humanize_size(c.size)), c.expected) << c.size;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringPadDecimals, CutsOrFills) {
	struct Case {
		const char *text;
		int digits;
		const char *expected;
	};
	const Case cases[] = {
		{ "3.14159", 2, "3.14" },
		{ "3.999", 2, "3.99" },
		{ "3", 2, "3.00" },
		{ "3.", 2, "3.00" },
		{ "3.1", 3, "3.100" },
		{ "3.9", 0, "3" },
		{ "3.9", -2, "3" },
		{ "7", 0, "7" },
		{ "7", -1, "7" },
		{ "-1.5", 1, "-1.5" },
		{ ".5", 2, ".50" },
		{ "", 2, ".00" },
		{ "", 0, "" },
		{ "1.2.3", 1, "1.2" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String(c.text).pad_decimals(c.digits)), c.expected) << c.text << " " << c.digits;
	}

	// An unchanged result shares the receiver's buffer.
	const String exact = "2.50";
	EXPECT_EQ(exact.pad_decimals(2).get_data(), exact.get_data());
	const String integral = "12";
	EXPECT_EQ(integral.pad_decimals(0).get_data(), integral.get_data());
}

TEST(StringPadZeros, InsertsBeforeTheFirstDigit) {
	struct Case {
		const char *text;
		int digits;
		const char *expected;
	};
	const Case cases[] = {
		{ "5", 3, "005" },
		{ "-5.25", 3, "-005.25" },
		{ "+5", 2, "+05" },
		{ "1234", 2, "1234" },
		{ "12", 2, "12" },
		{ "12", -3, "12" },
		{ "", 3, "" },
		{ ".5", 3, ".5" },
		{ "abc", 2, "abc00" },
		{ "x7y", 3, "x07y" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String(c.text).pad_zeros(c.digits)), c.expected) << c.text << " " << c.digits;
	}

	const String wide_enough = "1234";
	EXPECT_EQ(wide_enough.pad_zeros(2).get_data(), wide_enough.get_data());
}

TEST(StringNumberText, DecimalLengthMatchesTheText) {
	const int64_t values[] = {
		0,
		9,
		10,
		99,
		100,
		-1,
		-5,
		-9,
		-10,
		-99,
		-100,
		999999999,
		1000000000,
		4294967295LL,
		4294967296LL,
		999999999999999999LL,
		1000000000000000000LL,
		std::numeric_limits<int64_t>::max(),
		std::numeric_limits<int64_t>::min(),
	};
	for (int64_t v : values) {
		EXPECT_EQ(String::decimal_length(v), int_to_string(v).length()) << v;
	}
	EXPECT_EQ(String::decimal_length(-5), 2);
	EXPECT_EQ(String::decimal_length(std::numeric_limits<int64_t>::min()), 20);
}

TEST(StringNumberText, Shorthands) {
	EXPECT_EQ(str(uint_to_string(std::numeric_limits<uint64_t>::max())), "18446744073709551615");
	EXPECT_EQ(str(uint_to_string(0)), "0");
	EXPECT_EQ(str(float_to_string(1234.5)), "1234.5");
	EXPECT_EQ(str(float_to_string(2.0)), "2.0");

	struct Case {
		const char *text;
		double expected;
	};
	const Case cases[] = {
		{ "", 0.0 },
		{ "3.5e2", 350.0 },
		{ "  -1.25", -1.25 },
		{ "abc", 0.0 },
		{ "12px", 12.0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).to_float(), c.expected) << c.text;
	}
}
