#include "core/string/grisu2.h"
#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

const std::string TOO_LARGE_TAIL = " as a 64-bit signed integer, since the value is too large.";
const std::string TOO_SMALL_TAIL = " as a 64-bit signed integer, since the value is too small.";

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

struct ExpectedReport {
	const char *function;
	std::string error;
	std::string message;
};

// The one report the capture holds, field by field.
void expect_single_report(const ErrorCapture &p_cap, const ExpectedReport &p_expected, const std::string &p_context) {
	ASSERT_EQ(p_cap.reports().size(), 1u) << p_context;
	const ErrorCapture::Report &r = p_cap.reports()[0];
	EXPECT_EQ(r.function, p_expected.function) << p_context;
	EXPECT_EQ(r.error, p_expected.error) << p_context;
	EXPECT_EQ(r.message, p_expected.message) << p_context;
	EXPECT_EQ(r.type, ERR_HANDLER_ERROR) << p_context;
}

bool same_bits(double p_a, double p_b) {
	return memcmp(&p_a, &p_b, sizeof(double)) == 0;
}

bool same_bits(float p_a, float p_b) {
	return memcmp(&p_a, &p_b, sizeof(float)) == 0;
}

// Small deterministic generator for the round-trip sweeps.
struct XorShift {
	uint64_t state;
	uint64_t next() {
		state ^= state << 13;
		state ^= state >> 7;
		state ^= state << 17;
		return state;
	}
};

const char *LENIENT_OVERFLOW = "Condition \"overflow\" is true. Returning: positive ? 9223372036854775807LL : (-9223372036854775807LL-1)";
const char *SIGNED_OVERFLOW = "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)";
const char *RUN_OVERFLOW = "Method/function failed. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)";

} // namespace

/*************************************************************************/
/* Decimal parsing                                                       */
/*************************************************************************/

TEST(StringToInt, LenientParseSkipsWhatItCannotUse) {
	struct Case {
		const char *text;
		int64_t expected;
	};
	const Case cases[] = {
		{ "", 0 },
		{ "0", 0 },
		{ "12.9", 12 },
		{ ".5", 0 },
		{ "-42", -42 },
		{ "1,000", 1000 },
		{ "a1b2", 12 },
		{ "--5", 5 },
		{ "-0-5", 5 },
		{ "5-3", 53 },
		{ "+7", 7 },
		{ "9223372036854775807", I64_MAX },
		{ "-9223372036854775808", I64_MIN },
		// Leading zeros count as digits but never push the value out of range.
		{ "000000000000000000000000042", 42 },
		{ "-00000000000000000009223372036854775808", I64_MIN },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).to_int(), c.expected) << c.text;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringToInt, OverflowIsReportedAndClamped) {
	struct Case {
		const char *text;
		int64_t expected;
		bool too_large;
	};
	const Case cases[] = {
		{ "9223372036854775808", I64_MAX, true },
		{ "9999999999999999999", I64_MAX, true },
		{ "99999999999999999999999", I64_MAX, true },
		{ "-9223372036854775809", I64_MIN, false },
		{ "-10000000000000000000", I64_MIN, false },
		// The report quotes the whole text, the decimals included.
		{ "19223372036854775807.25", I64_MAX, true },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(String(c.text).to_int(), c.expected) << c.text;
		expect_single_report(cap, { "_to_int", LENIENT_OVERFLOW, "Cannot represent " + std::string(c.text) + (c.too_large ? TOO_LARGE_TAIL : TOO_SMALL_TAIL) }, c.text);
	}
}

TEST(StringToInt, PointerFormsStopAtThePointOnlyWithoutALength) {
	ErrorCapture cap;
	EXPECT_EQ(String::to_int("12.5"), 12);
	EXPECT_EQ(String::to_int("12.5", 4), 125);
	EXPECT_EQ(String::to_int("12.5", 1), 1);
	EXPECT_EQ(String::to_int("", -1), 0);
	EXPECT_EQ(String::to_int("--3"), 3);
	EXPECT_EQ(String::to_int(L"-7.9"), -7);
	EXPECT_EQ(String::to_int(L"-7.9", 4), -79);
	EXPECT_EQ(String::to_int(L"-9223372036854775808"), I64_MIN);
	EXPECT_TRUE(cap.reports().empty());

	// With a negative length the report still quotes the whole text.
	EXPECT_EQ(String::to_int("99999999999999999999.5"), I64_MAX);
	expect_single_report(cap, { "_to_int", LENIENT_OVERFLOW, "Cannot represent 99999999999999999999.5" + TOO_LARGE_TAIL }, "C string");

	cap.clear();
	EXPECT_EQ(String::to_int(L"-99999999999999999999xyz", 21), I64_MIN);
	expect_single_report(cap, { "_to_int", LENIENT_OVERFLOW, "Cannot represent -99999999999999999999" + TOO_SMALL_TAIL }, "wide");
}

TEST(StringToInt, RunFormReadsOneSignedNumber) {
	struct Case {
		const char32_t *text;
		int len;
		int64_t expected;
	};
	const Case cases[] = {
		{ U"  -42xyz", -1, -42 },
		{ U"abc", -1, 0 },
		{ U"", -1, 0 },
		{ U"123", 0, 0 },
		{ U"+17", -1, 17 },
		{ U"x+17", -1, 17 },
		{ U"12 34", -1, 12 },
		{ U"1234", 2, 12 },
		{ U"-", -1, 0 },
		{ U"-x5", -1, 0 },
		{ U"--5", -1, 0 },
		{ U"9223372036854775807", -1, I64_MAX },
		{ U"-9223372036854775808", -1, I64_MIN },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(String::to_int(c.text, c.len), c.expected) << str(String(c.text));
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringToInt, RunFormClampsSilentlyOrReports) {
	const char32_t *twenty_nines = U"99999999999999999999";
	{
		ErrorCapture cap;
		EXPECT_EQ(String::to_int(twenty_nines, -1, true), I64_MAX);
		EXPECT_EQ(String::to_int(U"-99999999999999999999", -1, true), I64_MIN);
		EXPECT_TRUE(cap.reports().empty());
	}
	{
		ErrorCapture cap;
		EXPECT_EQ(String::to_int(twenty_nines, -1, false), I64_MAX);
		expect_single_report(cap, { "to_int", RUN_OVERFLOW, "Cannot represent 99999999999999999999" + TOO_LARGE_TAIL }, "positive");
	}
	{
		// The report quotes the run up to the given length.
		ErrorCapture cap;
		EXPECT_EQ(String::to_int(U" -9223372036854775809 tail", 21), I64_MIN);
		expect_single_report(cap, { "to_int", RUN_OVERFLOW, "Cannot represent  -9223372036854775809" + TOO_SMALL_TAIL }, "negative");
	}
}

/*************************************************************************/
/* Hexadecimal and binary parsing                                        */
/*************************************************************************/

TEST(StringHexToInt, ParsesPrefixesSignsAndBothCases) {
	struct Case {
		const char *text;
		int64_t expected;
	};
	const Case cases[] = {
		{ "", 0 },
		{ "0xff", 255 },
		{ "FF", 255 },
		{ "0XaB", 171 },
		{ "-0x10", -16 },
		{ "-10", -16 },
		{ "0", 0 },
		{ "-", 0 },
		{ "-0x", 0 },
		{ "7fffffffffffffff", I64_MAX },
		{ "-8000000000000000", I64_MIN },
		{ "-0x8000000000000000", I64_MIN },
		{ "00000000000000000000ff", 255 },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).hex_to_int(), c.expected) << c.text;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringHexToInt, ReportsBadCharactersAndOverflow) {
	struct Case {
		const char *text;
		int64_t expected;
		const char *error;
		std::string message;
	};
	const Case cases[] = {
		{ "0x", 0, "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\"." },
		{ "0xfg", 0, "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"g\" (U+0067) in string \"0xfg\"." },
		{ "+1", 0, "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"+\" (U+002B) in string \"+1\"." },
		{ "8000000000000000", I64_MAX, SIGNED_OVERFLOW, "Cannot represent 8000000000000000" + TOO_LARGE_TAIL },
		{ "0x10000000000000000", I64_MAX, SIGNED_OVERFLOW, "Cannot represent 0x10000000000000000" + TOO_LARGE_TAIL },
		{ "-8000000000000001", I64_MIN, SIGNED_OVERFLOW, "Cannot represent -8000000000000001" + TOO_SMALL_TAIL },
		{ "-80000000000000000", I64_MIN, SIGNED_OVERFLOW, "Cannot represent -80000000000000000" + TOO_SMALL_TAIL },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(String(c.text).hex_to_int(), c.expected) << c.text;
		expect_single_report(cap, { "hex_to_int", c.error, c.message }, c.text);
	}

	// A character beyond the Basic Multilingual Plane prints its full code.
	ErrorCapture cap;
	EXPECT_EQ(String(U"1\U0001F600").hex_to_int(), 0);
	expect_single_report(cap, { "hex_to_int", "Method/function failed. Returning: 0", "Invalid hexadecimal notation character \"\xF0\x9F\x98\x80\" (U+1F600) in string \"1\xF0\x9F\x98\x80\"." }, "emoji");
}

TEST(StringBinToInt, ParsesAndClamps) {
	const std::string ones63(63, '1');
	const std::string zeros63(63, '0');
	{
		ErrorCapture cap;
		EXPECT_EQ(String("0b101").bin_to_int(), 5);
		EXPECT_EQ(String("101").bin_to_int(), 5);
		EXPECT_EQ(String("-0B11").bin_to_int(), -3);
		EXPECT_EQ(String("").bin_to_int(), 0);
		EXPECT_EQ(String("102").bin_to_int(), 0);
		EXPECT_EQ(String("0b").bin_to_int(), 0);
		EXPECT_EQ(String(ones63.c_str()).bin_to_int(), I64_MAX);
		EXPECT_EQ(String(("-1" + zeros63).c_str()).bin_to_int(), I64_MIN);
		EXPECT_TRUE(cap.reports().empty());
	}
	const std::string too_large = "1" + zeros63;
	const std::string too_small = "-1" + zeros63 + "0";
	{
		ErrorCapture cap;
		EXPECT_EQ(String(too_large.c_str()).bin_to_int(), I64_MAX);
		expect_single_report(cap, { "bin_to_int", SIGNED_OVERFLOW, "Cannot represent " + too_large + TOO_LARGE_TAIL }, too_large);
	}
	{
		ErrorCapture cap;
		EXPECT_EQ(String(too_small.c_str()).bin_to_int(), I64_MIN);
		expect_single_report(cap, { "bin_to_int", SIGNED_OVERFLOW, "Cannot represent " + too_small + TOO_SMALL_TAIL }, too_small);
	}
}

TEST(StringNumberTests, IsValidIntAndIsNumeric) {
	struct Case {
		const char *text;
		bool valid_int;
		bool numeric;
	};
	const Case cases[] = {
		{ "", false, false },
		{ "+", false, false },
		{ "-", false, true },
		{ ".", false, true },
		{ "-.", false, true },
		{ "+1", true, false },
		{ "-1", true, true },
		{ "123", true, true },
		{ "1.0", false, true },
		{ "1.0.0", false, false },
		{ "1e5", false, false },
		{ " 1", false, false },
		{ "--1", false, false },
		{ "0x1", false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_int(), c.valid_int) << c.text;
		EXPECT_EQ(String(c.text).is_numeric(), c.numeric) << c.text;
	}
}

/*************************************************************************/
/* Integers as text                                                      */
/*************************************************************************/

TEST(StringNumInt, KnownTexts) {
	struct Case {
		int64_t value;
		int base;
		bool capitalize;
		const char *expected;
	};
	const Case cases[] = {
		{ 0, 10, false, "0" },
		{ 7, 2, false, "111" },
		{ -255, 16, true, "-FF" },
		{ -255, 16, false, "-ff" },
		{ 35, 36, false, "z" },
		{ I64_MAX, 10, false, "9223372036854775807" },
		{ I64_MIN, 10, false, "-9223372036854775808" },
		{ I64_MIN, 16, false, "-8000000000000000" },
		{ I64_MIN, 2, false, "-1000000000000000000000000000000000000000000000000000000000000000" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num_int64(c.value, c.base, c.capitalize)), c.expected) << c.value << " base " << c.base;
	}
	EXPECT_EQ(str(String::num_uint64(18446744073709551615ULL, 36)), "3w5e11264sgsf");
	EXPECT_EQ(str(String::num_uint64(18446744073709551615ULL, 16, true)), "FFFFFFFFFFFFFFFF");
	EXPECT_EQ(str(String::num_uint64(0, 2)), "0");
	EXPECT_EQ(str(int_to_string(I64_MIN)), "-9223372036854775808");
}

TEST(StringNumInt, EveryBaseReadsBackWithTheCLibrary) {
	const int64_t signed_values[] = { 0, 1, -1, 35, -36, 1000000007, -1234567890123LL, I64_MAX, I64_MIN };
	const uint64_t unsigned_values[] = { 0, 1, 36, 4294967296ULL, 18446744073709551615ULL };
	for (int base = 2; base <= 36; base++) {
		for (int64_t v : signed_values) {
			for (bool cap : { false, true }) {
				const std::string text = str(String::num_int64(v, base, cap));
				errno = 0;
				EXPECT_EQ(std::strtoll(text.c_str(), nullptr, base), v) << text << " base " << base;
				EXPECT_EQ(errno, 0) << text;
				for (char c : text) {
					EXPECT_TRUE(cap ? !(c >= 'a' && c <= 'z') : !(c >= 'A' && c <= 'Z')) << text;
				}
			}
		}
		for (uint64_t v : unsigned_values) {
			const std::string text = str(String::num_uint64(v, base));
			EXPECT_EQ(std::strtoull(text.c_str(), nullptr, base), v) << text << " base " << base;
		}
	}
}

TEST(StringNumInt, BaseOutOfRangeIsReported) {
	struct Case {
		int base;
		const char *tail;
	};
	const Case cases[] = {
		{ 1, "1, since the value is less than 2." },
		{ 0, "0, since the value is less than 2." },
		{ -16, "-16, since the value is less than 2." },
		{ 37, "37, since the value is greater than 36." },
	};
	for (const Case &c : cases) {
		const std::string message = std::string("Cannot convert to base ") + c.tail;
		{
			ErrorCapture cap;
			EXPECT_TRUE(String::num_int64(255, c.base).is_empty());
			expect_single_report(cap, { "num_int64", "Condition \"base < 2 || base > 36\" is true. Returning: \"\"", message }, "num_int64");
		}
		{
			ErrorCapture cap;
			EXPECT_TRUE(String::num_uint64(255, c.base).is_empty());
			expect_single_report(cap, { "num_uint64", "Condition \"base < 2 || base > 36\" is true. Returning: \"\"", message }, "num_uint64");
		}
	}
}

/*************************************************************************/
/* Hexadecimal buffers                                                   */
/*************************************************************************/

TEST(StringHexBuffer, EncodeAndDecodeEveryByte) {
	uint8_t all[256];
	for (int i = 0; i < 256; i++) {
		all[i] = (uint8_t)i;
	}
	const String text = String::hex_encode_buffer(all, 256);
	ASSERT_EQ(text.length(), 512);
	EXPECT_EQ(str(text.substr(0, 8)), "00010203");
	EXPECT_EQ(str(text.substr(504)), "fcfdfeff");

	ErrorCapture cap;
	const Vector<uint8_t> back = text.hex_decode();
	ASSERT_EQ(back.size(), 256);
	EXPECT_EQ(memcmp(back.ptr(), all, 256), 0);
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_TRUE(String::hex_encode_buffer(all, 0).is_empty());

	const uint8_t digest[16] = { 0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e };
	EXPECT_EQ(str(String::md5_hex(digest)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(StringHexBuffer, DecodeAcceptsBothCasesAndReportsBadInput) {
	{
		ErrorCapture cap;
		const Vector<uint8_t> bytes = String("0aFf").hex_decode();
		ASSERT_EQ(bytes.size(), 2);
		EXPECT_EQ(bytes[0], 0x0A);
		EXPECT_EQ(bytes[1], 0xFF);
		EXPECT_TRUE(String("").hex_decode().is_empty());
		EXPECT_TRUE(cap.reports().empty());
	}
	struct Case {
		const char *text;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "abc", "Condition \"length() % 2 != 0\" is true. Returning: Vector<uint8_t>()", "Hexadecimal string of uneven length." },
		{ "0g", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \"g\" at index 1." },
		{ "g0", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \"g\" at index 0." },
		{ "00ff0x", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \"x\" at index 5." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_TRUE(String(c.text).hex_decode().is_empty()) << c.text;
		expect_single_report(cap, { "hex_decode", c.error, c.message }, c.text);
	}
}

/*************************************************************************/
/* Floating-point parsing                                                */
/*************************************************************************/

TEST(StringBuiltInStrtod, ParsesAndReportsTheEnd) {
	struct Case {
		const char *text;
		double expected;
		int end;
	};
	const Case cases[] = {
		{ "  +1.5", 1.5, 6 },
		{ "1e3", 1000.0, 3 },
		{ "1.5E2", 150.0, 5 },
		{ "1.5e", 1.5, 3 },
		{ "1.5e+", 1.5, 3 },
		{ "2e-x", 2.0, 1 },
		{ ".5", 0.5, 2 },
		{ "5.", 5.0, 2 },
		{ ".", 0.0, 0 },
		{ "", 0.0, 0 },
		{ "  ", 0.0, 0 },
		{ "0x10", 0.0, 1 },
		{ "\t\n 7", 7.0, 4 },
		{ "\r7", 0.0, 0 },
		{ "1.2.3", 1.2, 3 },
		{ "-2.5e-3", -0.0025, 7 },
		{ "123456789", 123456789.0, 9 },
		// Only 18 digits are used; the others only move the point.
		{ "12345678901234567890", 123456789012345678.0 * 100.0, 20 },
		{ "0.1234567890123456789", 12345678901234567.0 / 1e17, 21 },
	};
	for (const Case &c : cases) {
		const char *end = nullptr;
		EXPECT_EQ(built_in_strtod<char>(c.text, &end), c.expected) << c.text;
		EXPECT_EQ(end - c.text, c.end) << c.text;
	}

	// A lone sign gives a signed zero.
	EXPECT_TRUE(std::signbit(built_in_strtod<char>("-")));
	EXPECT_TRUE(std::signbit(built_in_strtod<char>("-0.0")));
	EXPECT_FALSE(std::signbit(built_in_strtod<char>("+0")));
}

TEST(StringBuiltInStrtod, HugeExponentsWarnAndSaturate) {
	struct Case {
		const char *text;
		double expected;
	};
	const Case cases[] = {
		{ "1e600", std::numeric_limits<double>::infinity() },
		{ "-1e600", -std::numeric_limits<double>::infinity() },
		{ "1e-600", 0.0 },
		{ "1e99999999999999999999999999999", std::numeric_limits<double>::infinity() },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(built_in_strtod<char>(c.text), c.expected) << c.text;
		ASSERT_EQ(cap.reports().size(), 1u) << c.text;
		EXPECT_EQ(cap.reports()[0].function, "built_in_strtod");
		EXPECT_EQ(cap.reports()[0].error, "Exponent too high");
		EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	}

	// A long mantissa cancels a written exponent beyond the limit.
	ErrorCapture cap;
	const std::string long_mantissa = "1" + std::string(600, '0') + "e-600";
	EXPECT_EQ(built_in_strtod<char>(long_mantissa.c_str()), 1.0);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringBuiltInStrtod, SubnormalAndSmallestNormalValuesReadBack) {
	// The shortest text of these values must read back: the text writers
	// rely on it for a lossless round trip.
	const double values[] = { 5e-324, 1e-323, 2.2250738585072014e-308, 2.2250738585072009e-308, 1e-310, 4.9406564584124654e-324 };
	for (double value : values) {
		const String text = String::num_shortest(value);
		EXPECT_EQ(text.to_float(), value) << text.to_utf8().get_data();
		EXPECT_EQ(built_in_strtod<char>(text.to_utf8().get_data()), value);
	}
	EXPECT_EQ(built_in_strtod<char>("-1e-310"), -1e-310);
}

TEST(StringToFloat, EveryFormUsesTheSameParser) {
	EXPECT_EQ(String::to_float("2.5"), 2.5);
	const char32_t *text32 = U"3.25x";
	const char32_t *end32 = nullptr;
	EXPECT_EQ(String::to_float(text32, &end32), 3.25);
	EXPECT_EQ(end32 - text32, 4);
	const wchar_t *wide = L" -8e1;";
	const wchar_t *wide_end = nullptr;
	EXPECT_EQ(String::to_float(wide, &wide_end), -80.0);
	EXPECT_EQ(wide_end - wide, 5);
	EXPECT_EQ(String::to_float(U"7"), 7.0);
}

/*************************************************************************/
/* Floating-point text                                                   */
/*************************************************************************/

TEST(StringNum, FixedDecimalsTrimmed) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	struct Case {
		double value;
		int decimals;
		const char *expected;
	};
	const Case cases[] = {
		{ 3.14159, 2, "3.14" },
		{ 1.0, 3, "1.0" },
		{ 2.0, 0, "2" },
		{ 1234.5, -1, "1234.5" },
		{ 1e20, -1, "100000000000000000000.0" },
		{ 1e15, -1, "1000000000000000.0" },
		{ 1e14, -1, "100000000000000" },
		{ 0.1, -1, "0.1" },
		{ 1.0 / 3.0, -1, "0.33333333333333" },
		{ 10.0 / 3.0, -1, "3.33333333333333" },
		{ 100.0 / 3.0, -1, "33.3333333333333" },
		{ -2.5, -1, "-2.5" },
		{ -0.0, -1, "-0.0" },
		{ 0.5, 40, "0.5" },
		{ 1.0 / 3.0, 40, "0.33333333333333331482961625624739" },
		{ nan, -1, "nan" },
		{ -nan, 3, "nan" },
		{ inf, -1, "inf" },
		{ -inf, 2, "-inf" },
		{ DBL_MAX, 32, "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0" },
		{ -DBL_MAX, -1, "-179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num(c.value, c.decimals)), c.expected) << c.value << " decimals " << c.decimals;
	}
	EXPECT_EQ(str(float_to_string(0.1)), "0.1");
}

TEST(StringNumReal, IntegralValuesAsIntegers) {
	const double inf = std::numeric_limits<double>::infinity();
	struct Case {
		double value;
		bool trailing;
		const char *expected;
	};
	const Case cases[] = {
		{ 5.0, true, "5.0" },
		{ 5.0, false, "5" },
		{ 0.5, true, "0.5" },
		{ -0.0, true, "0.0" },
		{ -3.0, false, "-3" },
		{ 123.456, true, "123.456" },
		{ 1.0 / 3.0, true, "0.33333333333333" },
		{ -9223372036854775808.0, true, "-9223372036854775808.0" },
		// 2^63 is past the 64-bit range, so it goes through the fixed form.
		{ 9223372036854775808.0, false, "9223372036854775808.0" },
		{ 1e20, false, "100000000000000000000.0" },
		{ inf, true, "inf" },
		{ -inf, true, "-inf" },
		{ std::numeric_limits<double>::quiet_NaN(), true, "nan" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num_real(c.value, c.trailing)), c.expected) << c.value;
	}

	struct FloatCase {
		float value;
		bool trailing;
		const char *expected;
	};
	const FloatCase float_cases[] = {
		{ 5.0f, true, "5.0" },
		{ 5.0f, false, "5" },
		{ 0.1f, true, "0.1" },
		{ 1234.5678f, true, "1234.568" },
		{ 1.0f / 3.0f, true, "0.333333" },
		{ 9223372036854775808.0f, true, "9223372036854775808.0" },
		{ std::numeric_limits<float>::infinity(), true, "inf" },
	};
	for (const FloatCase &c : float_cases) {
		EXPECT_EQ(str(String::num_real(c.value, c.trailing)), c.expected) << c.value;
	}
}

TEST(StringNumShortest, Layouts) {
	const double inf = std::numeric_limits<double>::infinity();
	struct Case {
		double value;
		const char *expected;
	};
	const Case cases[] = {
		{ 0.0, "0" },
		{ -0.0, "-0" },
		{ 1.0, "1" },
		{ 100.0, "100" },
		{ -1.5, "-1.5" },
		{ 123.456, "123.456" },
		{ 0.1, "0.1" },
		{ 0.3, "0.3" },
		{ 1.0 / 3.0, "0.3333333333333333" },
		{ 0.001, "0.001" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ 0.000123, "0.000123" },
		{ 0.0000123, "1.23e-05" },
		{ 1e14, "100000000000000" },
		{ 123456789012345.6, "123456789012345.6" },
		{ 1e15, "1e+15" },
		{ 1.5e15, "1.5e+15" },
		{ 1e21, "1e+21" },
		// 1e23 lies exactly on the upper rounding boundary of the nearest
		// double, which the method's narrowed interval leaves out.
		{ 1e23, "9.999999999999999e+22" },
		{ 1e100, "1e+100" },
		{ 1.5e-300, "1.5e-300" },
		{ 5e-324, "5e-324" },
		{ 2.2250738585072014e-308, "2.2250738585072014e-308" },
		{ DBL_MAX, "1.7976931348623157e+308" },
		{ -DBL_MAX, "-1.7976931348623157e+308" },
		{ 9007199254740992.0, "9.007199254740992e+15" },
		{ inf, "inf" },
		{ -inf, "-inf" },
		{ std::numeric_limits<double>::quiet_NaN(), "nan" },
		{ -std::numeric_limits<double>::quiet_NaN(), "nan" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num_shortest(c.value)), c.expected) << c.expected;
	}

	struct FloatCase {
		float value;
		const char *expected;
	};
	const FloatCase float_cases[] = {
		{ 0.1f, "0.1" },
		{ -0.0f, "-0" },
		{ 1.0f / 3.0f, "0.33333334" },
		{ 16777216.0f, "16777216" },
		{ 1e-45f, "1e-45" },
		{ FLT_MIN, "1.1754944e-38" },
		{ FLT_MAX, "3.4028235e+38" },
		{ std::numeric_limits<float>::infinity(), "inf" },
	};
	for (const FloatCase &c : float_cases) {
		EXPECT_EQ(str(String::num_shortest(c.value)), c.expected) << c.expected;
	}
}

TEST(StringNumShortest, EveryTextReadsBackExactly) {
	// Correctly rounded parsing (the C library's) is the judge: the engine's
	// own parser does not promise the last bit.
	XorShift rng{ 0x9E3779B97F4A7C15ULL };
	std::vector<double> doubles = { 0.1, 0.2, 0.3, 1e23, 5e-324, 1e-323, DBL_MAX, DBL_MIN, 2.2250738585072009e-308, 4503599627370496.5, 9007199254740991.0, 0.1 + 0.2 };
	for (int i = 0; i < 100000; i++) {
		uint64_t bits = rng.next();
		double d;
		memcpy(&d, &bits, sizeof(d));
		if (std::isfinite(d)) {
			doubles.push_back(d);
		}
	}
	for (int e = -1022; e <= 1023; e++) {
		doubles.push_back(std::ldexp(1.0, e)); // Powers of two use the narrower lower boundary.
	}
	int failures = 0;
	for (double d : doubles) {
		const std::string text = str(String::num_shortest(d));
		const double back = std::strtod(text.c_str(), nullptr);
		if (!same_bits(back, d) && failures++ < 10) {
			ADD_FAILURE() << text << " does not read back as " << d;
		}
	}
	EXPECT_EQ(failures, 0);

	std::vector<float> floats = { 0.1f, 7.0385307e-26f, 1e-45f, FLT_MAX, FLT_MIN };
	for (int i = 0; i < 100000; i++) {
		uint32_t bits = (uint32_t)rng.next();
		float f;
		memcpy(&f, &bits, sizeof(f));
		if (std::isfinite(f)) {
			floats.push_back(f);
		}
	}
	failures = 0;
	for (float f : floats) {
		const std::string text = str(String::num_shortest(f));
		const float back = std::strtof(text.c_str(), nullptr);
		if (!same_bits(back, f) && failures++ < 10) {
			ADD_FAILURE() << text << " does not read back as " << f;
		}
	}
	EXPECT_EQ(failures, 0);
}

namespace {

// Digits and decimal exponent of one value, as the generator returns them.
struct ShortestDigitsResult {
	std::string digits;
	int exponent = 0;
};

ShortestDigitsResult shortest_of(double p_value) {
	char buf[32];
	int length = 0;
	int exponent = 0;
	shortest_digits(buf, length, exponent, p_value);
	return ShortestDigitsResult{ std::string(buf, length), exponent };
}

ShortestDigitsResult shortest_of(float p_value) {
	char buf[32];
	int length = 0;
	int exponent = 0;
	shortest_digits_float(buf, length, exponent, p_value);
	return ShortestDigitsResult{ std::string(buf, length), exponent };
}

std::string scientific(const ShortestDigitsResult &p_digits) {
	return p_digits.digits + "e" + std::to_string(p_digits.exponent);
}

} // namespace

TEST(ShortestDigits, DigitsAndExponent) {
	struct Case {
		double value;
		const char *digits;
		int exponent;
	};
	const Case cases[] = {
		{ 1.0, "1", 0 },
		{ 0.1, "1", -1 },
		{ 100.0, "1", 2 },
		{ 123.456, "123456", -3 },
		{ 5e-324, "5", -324 },
		{ DBL_MAX, "17976931348623157", 292 },
		{ 2.2250738585072014e-308, "22250738585072014", -324 },
		// Largest subnormal: the lower boundary is symmetric again.
		{ 2.225073858507201e-308, "2225073858507201", -323 },
		{ 9007199254740992.0, "9007199254740992", 0 },
	};
	for (const Case &c : cases) {
		const ShortestDigitsResult d = shortest_of(c.value);
		EXPECT_EQ(d.digits, c.digits) << c.digits;
		EXPECT_EQ(d.exponent, c.exponent) << c.digits;
	}
}

TEST(ShortestDigits, FloatDigitsAreTheFloatsOwn) {
	struct Case {
		float value;
		const char *digits;
		int exponent;
	};
	// 0.1f widens to 0.100000001490116..., whose own digits would be long.
	const Case cases[] = {
		{ 0.1f, "1", -1 },
		{ 1.0f, "1", 0 },
		{ 1e-45f, "1", -45 },
		{ FLT_MIN, "11754944", -45 },
		{ FLT_MAX, "34028235", 31 },
		{ 16777216.0f, "16777216", 0 },
		{ 3.4e-5f, "34", -6 },
	};
	for (const Case &c : cases) {
		const ShortestDigitsResult d = shortest_of(c.value);
		EXPECT_EQ(d.digits, c.digits) << c.digits;
		EXPECT_EQ(d.exponent, c.exponent) << c.digits;
	}
}

// At a power of two the next value below is twice as close as the one above,
// so the digits must stay within the narrower lower half-interval to read
// back. Every power of two of both widths, subnormals included.
TEST(ShortestDigits, PowersOfTwoReadBackExactly) {
	int failures = 0;
	for (int e = -1074; e <= 1023; e++) {
		const double d = std::ldexp(1.0, e);
		const std::string text = scientific(shortest_of(d));
		const double back = std::strtod(text.c_str(), nullptr);
		if (!same_bits(back, d) && failures++ < 10) {
			ADD_FAILURE() << "2^" << e << " gave " << text;
		}
	}
	for (int e = -149; e <= 127; e++) {
		const float f = std::ldexp(1.0f, e);
		const std::string text = scientific(shortest_of(f));
		const float back = std::strtof(text.c_str(), nullptr);
		if (!same_bits(back, f) && failures++ < 10) {
			ADD_FAILURE() << "2^" << e << " (float) gave " << text;
		}
	}
	EXPECT_EQ(failures, 0);
}

TEST(ShortestDigits, WritesFromTheCountersPosition) {
	char buf[32] = "ab";
	int length = 2;
	int exponent = 99;
	shortest_digits(buf, length, exponent, 0.25);
	EXPECT_EQ(std::string(buf, length), "ab25");
	EXPECT_EQ(exponent, -2);

	length = 1;
	shortest_digits_float(buf, length, exponent, 2.5f);
	EXPECT_EQ(std::string(buf, length), "a25");
	EXPECT_EQ(exponent, -1);
}
