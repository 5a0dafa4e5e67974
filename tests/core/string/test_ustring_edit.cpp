#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

} // namespace

TEST(StringInsert, Positions) {
	struct Case {
		const char *text;
		int at;
		const char *insert;
		const char *expected;
	};
	const Case cases[] = {
		{ "abc", 10, "X", "abcX" },
		{ "abc", 3, "X", "abcX" },
		{ "abc", -1, "X", "abc" },
		{ "abc", 0, "X", "Xabc" },
		{ "abc", 1, "XY", "aXYbc" },
		{ "abc", 1, "", "abc" },
		{ "", 0, "X", "X" },
		{ "", 5, "X", "X" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
		EXPECT_EQ(utf8(String(c.text).insert(c.at, c.insert)), c.expected);
	}
}

TEST(StringErase, Ranges) {
	struct Case {
		int pos;
		int chars;
		const char *expected;
	};
	const Case cases[] = {
		{ 1, 2, "Hlo" },
		{ 4, 10, "Hell" },
		{ 9, 1, "Hello" },
		{ 5, 1, "Hello" },
		{ 0, 5, "" },
		{ 0, 1, "ello" },
		{ 1, 0, "Hello" },
		{ 3, 2147483647, "Hel" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.pos) + ", " + std::to_string(c.chars));
		EXPECT_EQ(utf8(String("Hello").erase(c.pos, c.chars)), c.expected);
	}
	EXPECT_EQ(utf8(String("Hello").erase(1)), "Hllo");
}

// The position is tested before the count.
TEST(StringErase, RefusesNegativePositionOrCount) {
	struct Case {
		int pos;
		int chars;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ -1, 1, "Condition \"p_pos < 0\" is true. Returning: \"\"", "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero." },
		{ -3, -1, "Condition \"p_pos < 0\" is true. Returning: \"\"", "Invalid starting position for `String.erase()`: -3. Starting position must be positive or zero." },
		{ 1, -2, "Condition \"p_chars < 0\" is true. Returning: \"\"", "Invalid character count for `String.erase()`: -2. Character count must be positive or zero." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.pos) + ", " + std::to_string(c.chars));
		ErrorCapture cap;
		EXPECT_EQ(utf8(String("Hello").erase(c.pos, c.chars)), "");
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "erase");
		EXPECT_EQ(cap.reports()[0].error, c.error);
		EXPECT_EQ(cap.reports()[0].message, c.message);
	}
}

TEST(StringLeftRight, CountsFromEitherEnd) {
	struct Case {
		int n;
		const char *left;
		const char *right;
	};
	const Case cases[] = {
		{ 2, "He", "lo" },
		{ -1, "Hell", "ello" },
		{ -4, "H", "o" },
		{ -5, "", "" },
		{ -99, "", "" },
		{ 0, "", "" },
		{ 5, "Hello", "Hello" },
		{ 99, "Hello", "Hello" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.n);
		EXPECT_EQ(utf8(String("Hello").left(c.n)), c.left);
		EXPECT_EQ(utf8(String("Hello").right(c.n)), c.right);
	}
	EXPECT_EQ(utf8(String().left(-1)), "");
	EXPECT_EQ(utf8(String().right(3)), "");
}

TEST(StringRemove, CharactersAndSets) {
	EXPECT_EQ(utf8(String("Hello").remove_char('l')), "Heo");
	EXPECT_EQ(utf8(String("lll").remove_char('l')), "");
	EXPECT_EQ(utf8(String("Hello world").remove_chars("lo ")), "Hewrd");
	EXPECT_EQ(utf8(String("Hello world").remove_chars(String("lo "))), "Hewrd");
	EXPECT_EQ(utf8(String("Hello").remove_chars("l")), "Heo");
	EXPECT_EQ(utf8(String("abab").remove_chars("ab")), "");
	// C-string sets are Latin-1.
	EXPECT_EQ(String(U"caf\u00e9!").remove_chars("\xE9!"), U"caf");
	EXPECT_EQ(String(U"\u01e9").remove_chars("\xE9x"), U"\u01e9");
}

TEST(StringReplace, EveryOccurrence) {
	struct Case {
		const char *text;
		const char *key;
		const char *with;
		const char *expected;
	};
	const Case cases[] = {
		{ "aaa", "aa", "b", "ba" },
		{ "aaaa", "aa", "b", "bb" },
		{ "a-b-c", "-", "+", "a+b+c" },
		{ "abab", "ab", "xyz", "xyzxyz" },
		{ "abab", "ab", "", "" },
		{ "xabcx", "abc", "", "xx" },
		{ "abc", "", "x", "abc" },
		{ "abc", "d", "x", "abc" },
		{ "", "a", "b", "" },
		{ "AbcABC", "abc", "x", "AbcABC" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.key + " / " + c.with);
		EXPECT_EQ(utf8(String(c.text).replace(c.key, c.with)), c.expected);
		EXPECT_EQ(utf8(String(c.text).replace(String(c.key), String(c.with))), c.expected);
	}
	// Key and replacement of the C-string form are Latin-1.
	EXPECT_EQ(String(U"caf\u00e9").replace("\xE9", "\xE8"), U"caf\u00e8");
}

// More occurrences than are kept aside before the growable array is used.
TEST(StringReplace, ManyOccurrences) {
	std::string text, expected;
	for (int i = 0; i < 100; i++) {
		text += "ab-";
		expected += "ab+=";
	}
	EXPECT_EQ(utf8(String(text.c_str()).replace("-", "+=")), expected);
	EXPECT_EQ(utf8(String(text.c_str()).replace(String("-"), String("+="))), expected);
	EXPECT_EQ(utf8(String(text.c_str()).replacen("AB-", "")), "");
}

TEST(StringReplace, IgnoringCase) {
	struct Case {
		const char32_t *text;
		const char *key;
		const char *with;
		const char32_t *expected;
	};
	const Case cases[] = {
		{ U"AbcABC", "abc", "x", U"xx" },
		{ U"aAa", "AA", "b", U"ba" },
		{ U"abc", "", "x", U"abc" },
		{ U"abc", "d", "x", U"abc" },
		{ U"\u00c9t\u00e9", "\xE9", "e", U"ete" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		EXPECT_EQ(String(c.text).replacen(c.key, c.with), c.expected);
		EXPECT_EQ(String(c.text).replacen(String(c.key), String(c.with)), c.expected);
	}
}

TEST(StringReplace, FirstOccurrenceOnly) {
	struct Case {
		const char *text;
		const char *key;
		const char *with;
		const char *expected;
	};
	const Case cases[] = {
		{ "a-b-c", "-", "+", "a+b-c" },
		{ "abab", "ab", "", "ab" },
		{ "ab", "ab", "", "" },
		{ "abc", "c", "CDE", "abCDE" },
		{ "abc", "x", "y", "abc" },
		{ "abc", "", "y", "abc" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.key + " / " + c.with);
		EXPECT_EQ(utf8(String(c.text).replace_first(c.key, c.with)), c.expected);
		EXPECT_EQ(utf8(String(c.text).replace_first(String(c.key), String(c.with))), c.expected);
	}
}

TEST(StringReplace, CharacterSets) {
	struct Case {
		const char *text;
		const char *set;
		char32_t with;
		const char *expected;
	};
	const Case cases[] = {
		{ "a.b,c", ".,", '_', "a_b_c" },
		{ "a.b,c", ".", '_', "a_b,c" },
		{ "a.b,c", "", '_', "a.b,c" },
		{ "abc", ".,", '_', "abc" },
		{ "..", ".,", '_', "__" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.set);
		EXPECT_EQ(utf8(String(c.text).replace_chars(c.set, c.with)), c.expected);
		EXPECT_EQ(utf8(String(c.text).replace_chars(String(c.set), c.with)), c.expected);
	}
	EXPECT_EQ(String(U"\u00e9a\u00e8").replace_chars("\xE9\xE8", U'e'), U"eae");
}

// The NUL replacement is refused before anything else, one-character sets
// included.
TEST(StringReplace, CharacterSetsRefuseTheNulReplacement) {
	const String s = "a.b,c";
	for (const char *set : { ".,", ".", "" }) {
		SCOPED_TRACE(set);
		ErrorCapture cap;
		EXPECT_EQ(s.replace_chars(set, 0).ptr(), s.ptr());
		EXPECT_EQ(s.replace_chars(String(set), 0).ptr(), s.ptr());
		ASSERT_EQ(cap.reports().size(), 2u);
		for (const ErrorCapture::Report &r : cap.reports()) {
			EXPECT_EQ(r.function, "_replace_chars_common");
			EXPECT_EQ(r.error, "Condition \"p_with == 0\" is true. Returning: p_this");
			EXPECT_EQ(r.message, "`with` must not be the NUL character.");
		}
	}
}

TEST(StringRepeat, Counts) {
	EXPECT_EQ(utf8(String("ab").repeat(3)), "ababab");
	EXPECT_EQ(utf8(String("ab").repeat(0)), "");
	EXPECT_EQ(utf8(String("").repeat(4)), "");
	// Counts that are not powers of two cut the last doubled copy.
	for (int n : { 2, 5, 7, 8, 13 }) {
		std::string expected;
		for (int i = 0; i < n; i++) {
			expected += "xyz";
		}
		EXPECT_EQ(utf8(String("xyz").repeat(n)), expected) << "n = " << n;
	}
}

TEST(StringRepeat, RefusesNegativeCount) {
	ErrorCapture cap;
	EXPECT_EQ(utf8(String("ab").repeat(-1)), "");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "repeat");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_count < 0\" is true. Returning: \"\"");
	EXPECT_EQ(cap.reports()[0].message, "Parameter count should be a positive number.");
}

TEST(StringReverse, CharacterOrder) {
	EXPECT_EQ(utf8(String("abc").reverse()), "cba");
	EXPECT_EQ(String(U"a\U0001F600b").reverse(), U"b\U0001F600a");
	EXPECT_EQ(utf8(String("").reverse()), "");
}

TEST(StringUnicodeAt, BoundsTested) {
	const String s = U"ab\u00e9";
	EXPECT_EQ(s.unicode_at(0), U'a');
	EXPECT_EQ(s.unicode_at(2), U'\u00e9');

	struct Case {
		int idx;
		const char *error;
	};
	const Case cases[] = {
		{ 3, "Index p_idx = 3 is out of bounds (length() = 3)." },
		{ -1, "Index p_idx = -1 is out of bounds (length() = 3)." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(s.unicode_at(c.idx), 0u);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "unicode_at");
		EXPECT_EQ(cap.reports()[0].error, c.error);
	}
}

TEST(StringIndent, NonEmptyLinesGetThePrefix) {
	struct Case {
		const char *text;
		const char *prefix;
		const char *expected;
	};
	const Case cases[] = {
		{ "a\n\nb", "> ", "> a\n\n> b" },
		{ "a\n", "> ", "> a\n" },
		{ "a", "\t", "\ta" },
		{ "\n\n", ">", "\n\n" },
		{ " \n", "-", "- \n" },
		{ "a\r\nb", "-", "-a\r\n-b" },
		{ "", "> ", "" },
		{ "a\nb", "", "a\nb" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(utf8(String(c.text).indent(c.prefix)), c.expected);
	}
}

TEST(StringDedent, CommonIndentationRemoved) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ "    a\n      b\n    c", "a\n  b\nc" },
		// The tab differs from the reference's first space.
		{ "  a\n\tb", "a\n\tb" },
		// A line indented less than the reference loses what it shares.
		{ "\n  x\n y", "\nx\ny" },
		{ "  a\n   \n  b", "a\n\nb" },
		{ "  a\n  ", "a\n" },
		{ "a\n b", "a\n b" },
		{ "   ", "" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(utf8(String(c.text).dedent()), c.expected);
	}
}

TEST(StringStripEscapes, ControlCharactersGo) {
	EXPECT_EQ(String(U"a\tb\u007f").strip_escapes(), U"ab\u007f");
	EXPECT_EQ(String(U"\x01\n\r\x1f").strip_escapes(), U"");
	EXPECT_EQ(String(U" \u00e9").strip_escapes(), U" \u00e9");
}

TEST(StringStripSets, LeadingAndTrailing) {
	struct Case {
		const char *text;
		const char *set;
		const char *lstrip;
		const char *rstrip;
	};
	const Case cases[] = {
		{ "xxhixx", "x", "hixx", "xxhi" },
		{ "xx", "x", "", "" },
		{ "xyhiyx", "yx", "hiyx", "xyhi" },
		{ "hi", "x", "hi", "hi" },
		{ "xhix", "", "xhix", "xhix" },
		{ "", "x", "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.set);
		EXPECT_EQ(utf8(String(c.text).lstrip(c.set)), c.lstrip);
		EXPECT_EQ(utf8(String(c.text).rstrip(c.set)), c.rstrip);
	}
}

TEST(StringTrim, PrefixAndSuffix) {
	struct Case {
		const char *text;
		const char *affix;
		const char *trim_prefix;
		const char *trim_suffix;
	};
	const Case cases[] = {
		{ "file.tar.gz", ".gz", "file.tar.gz", "file.tar" },
		{ "abc", "x", "abc", "abc" },
		{ "abc", "ab", "c", "abc" },
		{ "abc", "bc", "abc", "a" },
		{ "abc", "abc", "", "" },
		{ "abc", "abcd", "abc", "abc" },
		{ "abc", "", "abc", "abc" },
		{ "", "", "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.affix);
		const String text = c.text;
		EXPECT_EQ(utf8(text.trim_prefix(c.affix)), c.trim_prefix);
		EXPECT_EQ(utf8(text.trim_prefix(String(c.affix))), c.trim_prefix);
		EXPECT_EQ(utf8(text.trim_suffix(c.affix)), c.trim_suffix);
		EXPECT_EQ(utf8(text.trim_suffix(String(c.affix))), c.trim_suffix);
	}
	EXPECT_EQ(String(U"\u00e9t\u00e9").trim_prefix("\xE9"), U"t\u00e9");
	EXPECT_EQ(String(U"\u00e9t\u00e9").trim_suffix("\xE9"), U"\u00e9t");
	EXPECT_EQ(utf8(String("abc").trim_prefix(static_cast<const char *>(nullptr))), "abc");
	EXPECT_EQ(utf8(String("abc").trim_suffix(static_cast<const char *>(nullptr))), "abc");
}

// An edit that changes nothing hands back the receiver's own buffer.
TEST(StringEdit, UnchangedResultsShareTheBuffer) {
	const String s = "a.b\nc";
	const std::pair<const char *, std::function<String()>> edits[] = {
		{ "insert empty", [&] { return s.insert(1, ""); } },
		{ "insert negative", [&] { return s.insert(-1, "x"); } },
		{ "erase nothing", [&] { return s.erase(1, 0); } },
		{ "erase past end", [&] { return s.erase(10, 1); } },
		{ "left all", [&] { return s.left(10); } },
		{ "right all", [&] { return s.right(10); } },
		{ "remove_char absent", [&] { return s.remove_char('x'); } },
		{ "remove_char nul", [&] { return s.remove_char(0); } },
		{ "remove_chars empty", [&] { return s.remove_chars(""); } },
		{ "remove_chars absent", [&] { return s.remove_chars("xy"); } },
		{ "replace absent", [&] { return s.replace("x", "y"); } },
		{ "replace empty key", [&] { return s.replace(String(), String("y")); } },
		{ "replacen absent", [&] { return s.replacen("X", "y"); } },
		{ "replace_first absent", [&] { return s.replace_first("x", "y"); } },
		{ "replace_chars absent", [&] { return s.replace_chars("xy", '_'); } },
		{ "repeat once", [&] { return s.repeat(1); } },
		{ "indent empty prefix", [&] { return s.indent(""); } },
		{ "lstrip absent", [&] { return s.lstrip("x"); } },
		{ "rstrip absent", [&] { return s.rstrip("x"); } },
		{ "trim_prefix absent", [&] { return s.trim_prefix("x"); } },
		{ "trim_prefix empty", [&] { return s.trim_prefix(""); } },
		{ "trim_suffix absent", [&] { return s.trim_suffix("x"); } },
	};
	for (const auto &edit : edits) {
		SCOPED_TRACE(edit.first);
		const String result = edit.second();
		EXPECT_EQ(result.ptr(), s.ptr());
	}

	const String clean = "a.b";
	EXPECT_EQ(clean.strip_escapes().ptr(), clean.ptr());
	const String one = "x";
	EXPECT_EQ(one.reverse().ptr(), one.ptr());
}

// A changed result is a new buffer; the receiver keeps its text.
TEST(StringEdit, ChangedResultsLeaveTheReceiverAlone) {
	const String s = "a.b.c";
	const String copy = s;
	const String results[] = {
		s.insert(1, "x"),
		s.erase(0, 1),
		s.replace(".", "-"),
		s.replace_chars(".", '-'),
		s.replace_first(".", "-"),
		s.remove_char('.'),
		s.reverse(),
		s.repeat(2),
		s.indent("> "),
	};
	for (const String &r : results) {
		EXPECT_NE(r.ptr(), s.ptr());
	}
	EXPECT_EQ(utf8(s), "a.b.c");
	EXPECT_EQ(s.ptr(), copy.ptr());
}

// A result longer than a String can hold is refused with a report instead of
// overflowing the 32-bit length.
TEST(StringRepeatLimit, ResultTooLongIsRefused) {
	ErrorCapture cap;
	const String r = String("ab").repeat(INT32_MAX / 2 + 1);
	EXPECT_TRUE(r.is_empty());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "The resulting string would be too long.");
}
