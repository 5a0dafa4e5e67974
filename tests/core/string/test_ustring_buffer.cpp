#include "core/os/os.h"
#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::u32string chars(const String &p_str) {
	return std::u32string(p_str.get_data(), p_str.length());
}

String chars_of(const std::u32string &p_chars) {
	String s;
	s.append_utf32_unchecked(Span<char32_t>(p_chars.data(), (int64_t)p_chars.size()));
	return s;
}

std::vector<uint8_t> bytes(const PackedByteArray &p_array) {
	return std::vector<uint8_t>(p_array.ptr(), p_array.ptr() + p_array.size());
}

// The bytes of the given units as the machine stores them.
template <typename U>
std::vector<uint8_t> machine_bytes(const std::basic_string<U> &p_units) {
	std::vector<uint8_t> out(p_units.size() * sizeof(U));
	if (!out.empty()) {
		memcpy(out.data(), p_units.data(), out.size());
	}
	return out;
}

std::string note(const std::string &p_text) {
	return "Unicode parsing error: " + p_text;
}

} // namespace

/* Padding */

TEST(StringPad, RepeatsThePadTextOncePerMissingCharacter) {
	struct Case {
		const char32_t *input;
		int min_length;
		const char32_t *pad;
		const char32_t *left;
		const char32_t *right;
	};
	const Case cases[] = {
		{ U"7", 3, U"0", U"007", U"700" },
		{ U"1234", 3, U"0", U"1234", U"1234" },
		{ U"ab", 2, U"0", U"ab", U"ab" },
		// The whole pad text goes in each time, overshooting the minimum.
		{ U"x", 3, U"ab", U"ababx", U"xabab" },
		{ U"ab", 6, U"xy", U"xyxyxyxyab", U"abxyxyxyxy" },
		{ U"x", 4, U"", U"x", U"x" },
		{ U"", 3, U"-", U"---", U"---" },
		{ U"\U0001f600", 2, U"\u00e9", U"\u00e9\U0001f600", U"\U0001f600\u00e9" },
		{ U"abc", -1, U"0", U"abc", U"abc" },
		// The count must not wrap around for the most negative minimum.
		{ U"abc", INT_MIN, U"0", U"abc", U"abc" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(String(c.input).to_utf8().get_data());
		const String input = c.input;
		EXPECT_EQ(chars(input.lpad(c.min_length, c.pad)), c.left);
		EXPECT_EQ(chars(input.rpad(c.min_length, c.pad)), c.right);
		EXPECT_EQ(chars(input), c.input);
	}
}

TEST(StringPad, PadsWithSpacesByDefault) {
	const String s = "ab";
	EXPECT_TRUE(s.lpad(5) == "   ab");
	EXPECT_TRUE(s.rpad(5) == "ab   ");
	EXPECT_TRUE(s.lpad(1) == "ab");
}

/* Quoting */

TEST(StringQuote, WrapsInTheQuoteText) {
	struct Case {
		const char *input;
		const char *quote;
		const char *expected;
	};
	const Case cases[] = {
		{ "abc", "\"", "\"abc\"" },
		{ "abc", "'", "'abc'" },
		{ "abc", "<<", "<<abc<<" },
		{ "", "\"", "\"\"" },
		{ "abc", "", "abc" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected);
		EXPECT_TRUE(String(c.input).quote(c.quote) == c.expected);
	}
	EXPECT_TRUE(String("abc").quote() == "\"abc\"");
}

TEST(StringQuote, UnquoteRemovesOneCharacterAtEachEndOfAQuotedText) {
	struct Case {
		const char *input;
		const char *expected;
	};
	const Case cases[] = {
		{ "\"abc\"", "abc" },
		{ "'abc'", "abc" },
		{ "\"\"abc\"\"", "\"abc\"" },
		{ "\"\"", "" },
		// A lone quote both begins and ends the text.
		{ "\"", "" },
		// Not quoted: unchanged.
		{ "abc", "abc" },
		{ "\"abc", "\"abc" },
		{ "abc'", "abc'" },
		{ "\"abc'", "\"abc'" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.input);
		const String input = c.input;
		EXPECT_TRUE(input.unquote() == c.expected);
		EXPECT_TRUE(input == c.input);
	}
}

/* Building from NUL-terminated text */

TEST(StringFromText, NullGivesEmptyAndBytesAreLatin1) {
	EXPECT_TRUE(String((const char *)nullptr).is_empty());
	EXPECT_TRUE(String((const char32_t *)nullptr).is_empty());

	// One code point per byte, including the bytes above 127.
	EXPECT_EQ(chars(String("caf\xe9\xff")), U"caf\u00e9\u00ff");
	EXPECT_EQ(chars(String(U"a\u00e9\U0001f600")), U"a\u00e9\U0001f600");
}

/* Byte buffers */

TEST(StringByteBuffer, EncodesWithoutTerminator) {
	struct Case {
		std::u32string input;
		std::vector<uint8_t> ascii;
		std::vector<std::string> ascii_reports;
		std::vector<uint8_t> utf8;
		std::u16string utf16;
	};
	const Case cases[] = {
		{ U"", {}, {}, {}, u"" },
		{ U"abc", { 'a', 'b', 'c' }, {}, { 'a', 'b', 'c' }, u"abc" },
		{ U"\u007f", { 0x7f }, {}, { 0x7f }, u"\u007f" },
		{ U"a\u00e9\u20ac\U0001f600",
				{ 'a', ' ', ' ', ' ' },
				{ note("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1"),
						note("Invalid unicode codepoint (20ac), cannot represent as ASCII/Latin-1"),
						note("Invalid unicode codepoint (1f600), cannot represent as ASCII/Latin-1") },
				{ 'a', 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x98, 0x80 },
				u"a\u00e9\u20ac\U0001f600" },
		// Outside the Basic Multilingual Plane: a surrogate pair, 4 bytes.
		{ U"\U0010ffff", { ' ' }, { note("Invalid unicode codepoint (10ffff), cannot represent as ASCII/Latin-1") }, { 0xf4, 0x8f, 0xbf, 0xbf }, u"\U0010ffff" },
	};
	for (size_t i = 0; i < std_size(cases); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(i);
		const String input = chars_of(c.input);
		ErrorCapture cap;

		EXPECT_EQ(bytes(input.to_ascii_buffer()), c.ascii);
		EXPECT_EQ(cap.printed_errors(), c.ascii_reports);
		cap.clear();

		EXPECT_EQ(bytes(input.to_utf8_buffer()), c.utf8);
		EXPECT_EQ(bytes(input.to_utf16_buffer()), machine_bytes(c.utf16));
		const PackedByteArray utf32 = input.to_utf32_buffer();
		EXPECT_EQ(utf32.size(), (int64_t)c.input.size() * 4);
		EXPECT_EQ(bytes(utf32), machine_bytes(c.input));
		EXPECT_EQ(bytes(input.to_wchar_buffer()), bytes(utf32));

		EXPECT_TRUE(cap.printed_errors().empty());
		EXPECT_EQ(chars(input), c.input);
	}
}

TEST(StringByteBuffer, UsesTheMachinesByteOrder) {
	const String s = U"A\U0001f600";
	const std::vector<uint8_t> utf16 = bytes(s.to_utf16_buffer());
	const std::vector<uint8_t> utf32 = bytes(s.to_utf32_buffer());
	if constexpr (std::endian::native == std::endian::little) {
		EXPECT_EQ(utf16, (std::vector<uint8_t>{ 0x41, 0x00, 0x3d, 0xd8, 0x00, 0xde }));
		EXPECT_EQ(utf32, (std::vector<uint8_t>{ 0x41, 0x00, 0x00, 0x00, 0x00, 0xf6, 0x01, 0x00 }));
	} else {
		EXPECT_EQ(utf16, (std::vector<uint8_t>{ 0x00, 0x41, 0xd8, 0x3d, 0xde, 0x00 }));
		EXPECT_EQ(utf32, (std::vector<uint8_t>{ 0x00, 0x00, 0x00, 0x41, 0x00, 0x01, 0xf6, 0x00 }));
	}
}

TEST(StringByteBuffer, StoredSurrogatesAreReportedByTheEncoder) {
	const String lone = chars_of({ 0xd800 });
	ErrorCapture cap;
	EXPECT_EQ(bytes(lone.to_utf16_buffer()), machine_bytes(std::u16string(1, (char16_t)0xd800)));
	EXPECT_EQ(cap.printed_errors(), std::vector<std::string>{ note("Unpaired surrogate (d800)") });
}

namespace {

// Records the conversion request and answers with the encoding name's bytes
// followed by the text's, so that swapped arguments show.
class MultibyteOS : public OS {
public:
	mutable std::vector<std::pair<std::u32string, std::u32string>> calls;

	Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override {
		calls.emplace_back(chars(p_encoding), chars(p_string));
		return (p_encoding + "|" + p_string).to_utf8_buffer();
	}
};

} // namespace

TEST(StringByteBuffer, MultibyteGoesThroughTheOperatingSystem) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	// Without an operating-system object there is nothing to convert with.
	EXPECT_TRUE(String("abc").to_multibyte_char_buffer("CP1252").is_empty());

	{
		// The base converts through the system's converter, NUL included.
		OS base;
		EXPECT_EQ(bytes(String("abc").to_multibyte_char_buffer("CP1252")), (std::vector<uint8_t>{ 'a', 'b', 'c', 0 }));
	}

	MultibyteOS os;
	const String text = "abc";
	const std::string expected = "CP1252|abc";
	EXPECT_EQ(bytes(text.to_multibyte_char_buffer("CP1252")), std::vector<uint8_t>(expected.begin(), expected.end()));
	EXPECT_EQ(bytes(text.to_multibyte_char_buffer()), (std::vector<uint8_t>{ '|', 'a', 'b', 'c' }));
	ASSERT_EQ(os.calls.size(), 2u);
	EXPECT_EQ(os.calls[0].first, U"CP1252");
	EXPECT_EQ(os.calls[0].second, U"abc");
	EXPECT_EQ(os.calls[1].first, U"");
}
