#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

// A String whose buffer exists but holds only the terminator.
String terminator_only() {
	String s;
	EXPECT_EQ(s.resize(1), OK);
	s.ptrw()[0] = 0;
	return s;
}

TEST(StringEquality, EmptyFormsAreAllEqual) {
	const String none;
	const String term = terminator_only();
	ASSERT_EQ(none.size(), 0);
	ASSERT_EQ(term.size(), 1);

	EXPECT_TRUE(none == term);
	EXPECT_TRUE(term == none);
	EXPECT_FALSE(none != term);
	for (const String *s : { &none, &term }) {
		EXPECT_TRUE(*s == "");
		EXPECT_TRUE("" == *s);
		EXPECT_TRUE(*s == U"");
		EXPECT_TRUE(*s == L"");
		EXPECT_TRUE(*s == Span<char32_t>());
		EXPECT_FALSE(*s != "");
		EXPECT_FALSE(*s == "a");
		EXPECT_TRUE(*s != "a");
		EXPECT_FALSE(*s < none);
		EXPECT_FALSE(*s < term);
		EXPECT_FALSE(*s < "");
	}
}

TEST(StringEquality, LengthsAndCharactersDecideInEveryOperandForm) {
	struct Case {
		const char32_t *a;
		const char32_t *b;
		bool equal;
	};
	const Case cases[] = {
		{ U"abc", U"abc", true },
		{ U"abc", U"abd", false },
		{ U"abc", U"ab", false },
		{ U"ab", U"abc", false },
		{ U"", U"a", false },
		{ U"\U0001F600x", U"\U0001F600x", true },
		{ U"\U0001F600x", U"\U0001F601x", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.a) + " vs " + utf8(c.b));
		const String a = c.a;
		const String b = c.b;
		const wchar_t *wb = reinterpret_cast<const wchar_t *>(c.b);
		EXPECT_EQ(a == b, c.equal);
		EXPECT_EQ(a != b, !c.equal);
		EXPECT_EQ(a == c.b, c.equal);
		EXPECT_EQ(a != c.b, !c.equal);
		EXPECT_EQ(c.b == a, c.equal);
		EXPECT_EQ(c.b != a, !c.equal);
		EXPECT_EQ(a == wb, c.equal);
		EXPECT_EQ(wb == a, c.equal);
		EXPECT_EQ(wb != a, !c.equal);
		EXPECT_EQ(a == Span<char32_t>(c.b), c.equal);
	}
}

TEST(StringEquality, CStringBytesAreLatin1) {
	const String e_acute = U"\u00e9";
	EXPECT_TRUE(e_acute == "\xE9");
	EXPECT_TRUE("\xE9" == e_acute);
	EXPECT_FALSE(e_acute != "\xE9");
	EXPECT_FALSE(e_acute < "\xE9");
	EXPECT_FALSE(String("\xE9") < e_acute);
	// A C string that stops early or goes on is unequal.
	EXPECT_FALSE(String("abc") == "ab");
	EXPECT_FALSE(String("ab") == "abc");
	EXPECT_FALSE(String(U"\u0100") == "\x01");
}

TEST(StringEquality, WideRunOnTheLeftIsDecodedBeforeInequality) {
	const wchar_t bad_run[] = { (wchar_t)0xD800, 0 };
	const char32_t bad_run32[] = { 0xD800, 0 };
	const String replaced = U"\ufffd";

	ErrorCapture cap;
	// Decoded: the surrogate becomes U+FFFD and is reported.
	EXPECT_FALSE(bad_run != replaced);
	ASSERT_EQ(cap.printed_errors().size(), 1u);
	EXPECT_EQ(cap.printed_errors()[0], "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): Unpaired surrogate (d800)");
	cap.clear();

	// Every other run form compares the raw code points and reports nothing.
	EXPECT_FALSE(bad_run == replaced);
	EXPECT_FALSE(replaced == bad_run);
	EXPECT_TRUE(replaced != bad_run);
	EXPECT_TRUE(bad_run32 != replaced);
	EXPECT_FALSE(replaced == bad_run32);
	EXPECT_TRUE(cap.printed_errors().empty());
}

TEST(StringOrdering, LessThanInEveryOperandForm) {
	struct Case {
		const char32_t *a;
		const char32_t *b;
		bool less;
		bool greater;
	};
	const Case cases[] = {
		{ U"abc", U"abcd", true, false },
		{ U"abd", U"abcd", false, true },
		{ U"", U"a", true, false },
		{ U"a", U"", false, true },
		{ U"", U"", false, false },
		{ U"abc", U"abc", false, false },
		{ U"B", U"a", true, false },
		// Unsigned order: characters above 0x7F and beyond the BMP sort last.
		{ U"a", U"\u00ff", true, false },
		{ U"\uffff", U"\U00010000", true, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.a) + " vs " + utf8(c.b));
		const String a = c.a;
		const String b = c.b;
		EXPECT_EQ(a < b, c.less);
		EXPECT_EQ(a < c.b, c.less);
		EXPECT_EQ(a < reinterpret_cast<const wchar_t *>(c.b), c.less);
		EXPECT_EQ(a > b, c.greater);
		EXPECT_EQ(a <= b, !c.greater);
		EXPECT_EQ(a >= b, !c.less);
		// The C-string form, where the right-hand side fits in Latin-1.
		std::string bytes;
		bool latin1 = true;
		for (int i = 0; i < b.length(); i++) {
			latin1 = latin1 && b[i] < 0x100;
			bytes += (char)b[i];
		}
		if (latin1) {
			EXPECT_EQ(a < bytes.c_str(), c.less);
		}
	}
	// Bytes of a C string are unsigned: 0xFF sorts after 'a'.
	EXPECT_TRUE(String("a") < "\xFF");
	EXPECT_FALSE(String(U"\u00ff") < "a");
	EXPECT_FALSE(String("a") < static_cast<const char *>(nullptr));
	EXPECT_TRUE(String() < "a");
}

struct ThreeWay {
	const char32_t *a;
	const char32_t *b;
	int expected;
};

void check_three_way(const ThreeWay *p_cases, size_t p_count, int (String::*p_cmp)(const String &) const) {
	for (size_t i = 0; i < p_count; i++) {
		const ThreeWay &c = p_cases[i];
		SCOPED_TRACE("'" + utf8(c.a) + "' vs '" + utf8(c.b) + "'");
		EXPECT_EQ((String(c.a).*p_cmp)(String(c.b)), c.expected);
	}
}

TEST(StringCompare, CaseSensitiveAndInsensitive) {
	const ThreeWay casecmp[] = {
		{ U"", U"", 0 },
		{ U"", U"a", -1 },
		{ U"a", U"", 1 },
		{ U"abc", U"abc", 0 },
		{ U"abc", U"abcd", -1 },
		{ U"abcd", U"abc", 1 },
		{ U"ABC", U"abc", -1 },
		{ U"a", U"B", 1 },
		{ U"\U00010000", U"\uffff", 1 },
	};
	check_three_way(casecmp, std::size(casecmp), &String::casecmp_to);

	const ThreeWay nocasecmp[] = {
		{ U"ABC", U"abc", 0 },
		{ U"a", U"B", -1 },
		{ U"B", U"a", 1 },
		{ U"", U"", 0 },
		{ U"", U"a", -1 },
		{ U"abc", U"ABCD", -1 },
		// Folding goes through the upper-case table, beyond ASCII too.
		{ U"\u00e9t\u00e9", U"\u00c9T\u00c9", 0 },
		{ U"\u03c3", U"\u03a3", 0 },
		// 'ß' has no simple upper-case form, so it stays above 'S'.
		{ U"\u00df", U"SS", 1 },
		// '_' (0x5F) sorts after upper-case letters once folded.
		{ U"_", U"a", 1 },
	};
	check_three_way(nocasecmp, std::size(nocasecmp), &String::nocasecmp_to);
}

TEST(StringCompare, NaturalOrder) {
	const ThreeWay nocase[] = {
		{ U"file2", U"file10", -1 },
		{ U"file10", U"file2", 1 },
		{ U"a01", U"a1", 0 },
		{ U"a1b", U"a001b", 0 },
		{ U"a000", U"a0", 0 },
		{ U"x9", U"x10", -1 },
		{ U"x19", U"x21", -1 },
		{ U"x1a", U"x1b", -1 },
		{ U".hidden", U"alpha", -1 },
		{ U"alpha", U".hidden", 1 },
		{ U"..a", U".b", -1 },
		{ U".b", U"..a", 1 },
		{ U"1abc", U"abc", -1 },
		{ U"abc", U"1abc", 1 },
		{ U"File2", U"file10", -1 },
		{ U"FILE", U"file", 0 },
		{ U"a", U"a1", -1 },
		{ U"a1", U"a", 1 },
		{ U"", U"", 0 },
		{ U"", U"a", -1 },
		{ U"a", U"", 1 },
		// Dot-only names never reach the equality test.
		{ U"..", U"..", 1 },
		{ U".", U".", 1 },
		// Number runs longer than any integer type still compare by value.
		{ U"v00000000000000000000000000000012", U"v123456789012345678901234567890", -1 },
		{ U"v123456789012345678901234567891", U"v123456789012345678901234567890", 1 },
	};
	check_three_way(nocase, std::size(nocase), &String::naturalnocasecmp_to);

	const ThreeWay with_case[] = {
		{ U"file2", U"file10", -1 },
		{ U"File2", U"file10", -1 },
		{ U"file2", U"File10", 1 },
		{ U"FILE", U"file", -1 },
		{ U"a01", U"a1", 0 },
		{ U"..", U"..", 1 },
		{ U".hidden", U"Alpha", -1 },
	};
	check_three_way(with_case, std::size(with_case), &String::naturalcasecmp_to);
}

TEST(StringCompare, FileNameOrder) {
	const ThreeWay nocase[] = {
		{ U"_a", U"a", -1 },
		{ U"a", U"_a", 1 },
		{ U"_a", U".a", 1 },
		{ U".a", U"_a", -1 },
		{ U"__x", U"__x", 0 },
		{ U"__x", U"_x", -1 },
		{ U"_x", U"__x", 1 },
		{ U"_b", U"_A", 1 },
		{ U"_file2", U"_FILE10", -1 },
		{ U"_1", U"_a", -1 },
		// One name ends inside the shared underscores: the longer one is last.
		{ U"_", U"", 1 },
		{ U"", U"_", -1 },
		{ U"__", U"_", 1 },
		{ U"_", U"__", -1 },
		{ U"_", U"_", 0 },
	};
	check_three_way(nocase, std::size(nocase), &String::filenocasecmp_to);

	const ThreeWay with_case[] = {
		{ U"_a", U"a", -1 },
		{ U"_a", U".a", 1 },
		{ U"_B", U"_a", -1 },
		{ U"_b", U"_A", 1 },
		{ U"_", U"", 1 },
		{ U"a_b", U"a.b", 1 },
	};
	check_three_way(with_case, std::size(with_case), &String::filecasecmp_to);
}

} // namespace
