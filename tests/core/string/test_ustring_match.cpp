#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

struct Find {
	const char32_t *text;
	const char32_t *what;
	int from;
	int expected;
};

// The String form and, where the needle is Latin-1, the C-string form.
template <typename F>
void check_both_forms(const Find &p_case, F p_find) {
	SCOPED_TRACE("'" + utf8(p_case.text) + "' / '" + utf8(p_case.what) + "' from " + std::to_string(p_case.from));
	const String text = p_case.text;
	const String what = p_case.what;
	EXPECT_EQ(p_find(text, what, p_case.from), p_case.expected);
	std::string bytes;
	for (int i = 0; i < what.length(); i++) {
		if (what[i] > 0xFF) {
			return;
		}
		bytes += (char)what[i];
	}
	EXPECT_EQ(p_find(text, bytes.c_str(), p_case.from), p_case.expected);
}

TEST(StringFindn, ForwardWithoutCase) {
	const Find cases[] = {
		{ U"Hello", U"LL", 0, 2 },
		{ U"Hello", U"O", -1, 4 },
		{ U"Hello", U"l", -1, -1 }, // Only the last position is tried.
		{ U"Hello", U"l", -2, 3 },
		{ U"Hello", U"", 0, -1 },
		{ U"Hello", U"o", 5, -1 },
		{ U"Hello", U"hello", 0, 0 },
		{ U"Hello", U"hellos", 0, -1 },
		{ U"Hello", U"H", -6, -1 },
		{ U"Hello", U"h", -5, 0 },
		{ U"", U"a", 0, -1 },
		{ U"", U"", 0, -1 },
		{ U"abcABC", U"c", 3, 5 },
		{ U"\u00c9t\u00e9", U"\u00e9", 0, 0 }, // Latin-1 byte matches its upper-case form.
		{ U"\u00c9t\u00e9", U"\u00e9", 1, 2 },
		{ U"x\u03a3", U"\u03c3", 0, 1 },
		{ U"Hello", U"o", INT32_MIN, -1 },
	};
	for (const Find &c : cases) {
		check_both_forms(c, [](const String &t, const auto &w, int from) { return t.findn(w, from); });
	}
}

TEST(StringFindn, BackwardWithoutCase) {
	const Find cases[] = {
		{ U"abcabc", U"ABC", -1, 3 },
		{ U"abcabc", U"abc", 10, -1 }, // Not clamped.
		{ U"abcabc", U"abc", 3, 3 },
		{ U"abcabc", U"abc", 4, -1 },
		{ U"abcabc", U"abc", 2, 0 },
		{ U"abcabc", U"abc", -2, 0 },
		{ U"abcabc", U"abc", -5, -1 },
		{ U"abcabc", U"", -1, -1 },
		{ U"", U"a", -1, -1 },
		{ U"aXa", U"x", -1, 1 },
		{ U"\u00e9\u00c9", U"\u00e9", -1, 1 },
	};
	for (const Find &c : cases) {
		check_both_forms(c, [](const String &t, const auto &w, int from) { return t.rfindn(w, from); });
	}
	EXPECT_EQ(String("abc").findn(static_cast<const char *>(nullptr)), -1);
	EXPECT_EQ(String("abc").rfindn(static_cast<const char *>(nullptr)), -1);
}

TEST(StringCount, NonOverlappingInRange) {
	struct Case {
		const char32_t *text;
		const char32_t *what;
		int from;
		int to;
		int count;
		int countn;
	};
	const Case cases[] = {
		{ U"aaaa", U"aa", 0, 0, 2, 2 },
		{ U"aaaaa", U"aa", 0, 0, 2, 2 },
		{ U"abcabc", U"b", 2, 0, 1, 1 },
		{ U"abc", U"b", 2, 1, 0, 0 },
		{ U"abc", U"b", 1, 1, 0, 0 },
		{ U"abc", U"b", -1, 0, 0, 0 },
		{ U"abc", U"b", 0, -1, 0, 0 },
		{ U"ABC", U"b", 0, 0, 0, 1 },
		{ U"abab", U"AB", 0, 0, 0, 2 },
		{ U"abc", U"", 0, 0, 0, 0 },
		{ U"ab", U"abc", 0, 0, 0, 0 },
		// The range end cuts occurrences that run past it.
		{ U"abcabc", U"bc", 0, 5, 1, 1 },
		{ U"abcabc", U"bc", 0, 6, 2, 2 },
		{ U"abcabc", U"bc", 1, 100, 2, 2 },
		{ U"abcabc", U"bc", 2, 0, 1, 1 },
		{ U"abc", U"c", 10, 0, 0, 0 },
		{ U"\u00c9\u00e9", U"\u00e9", 0, 0, 1, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("'" + utf8(c.text) + "' / '" + utf8(c.what) + "' [" + std::to_string(c.from) + ", " + std::to_string(c.to) + ")");
		const String text = c.text;
		const String what = c.what;
		std::string bytes;
		for (int i = 0; i < what.length(); i++) {
			bytes += (char)what[i]; // Every needle above is Latin-1.
		}
		EXPECT_EQ(text.count(what, c.from, c.to), c.count);
		EXPECT_EQ(text.count(bytes.c_str(), c.from, c.to), c.count);
		EXPECT_EQ(text.countn(what, c.from, c.to), c.countn);
		EXPECT_EQ(text.countn(bytes.c_str(), c.from, c.to), c.countn);
	}
}

TEST(StringAffixes, BeginsEndsEnclosedQuoted) {
	struct Case {
		const char32_t *text;
		const char32_t *affix;
		bool begins;
		bool ends;
	};
	const Case cases[] = {
		{ U"abc", U"ab", true, false },
		{ U"abc", U"bc", false, true },
		{ U"abc", U"abc", true, true },
		{ U"abc", U"abcd", false, false },
		{ U"abc", U"", true, true },
		{ U"", U"", true, true },
		{ U"", U"a", false, false },
		{ U"\u00e9a\u00e9", U"\u00e9", true, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("'" + utf8(c.text) + "' / '" + utf8(c.affix) + "'");
		const String text = c.text;
		const String affix = c.affix;
		std::string bytes;
		for (int i = 0; i < affix.length(); i++) {
			bytes += (char)affix[i];
		}
		EXPECT_EQ(text.begins_with(affix), c.begins);
		EXPECT_EQ(text.ends_with(affix), c.ends);
		EXPECT_EQ(text.ends_with(bytes.c_str()), c.ends);
		EXPECT_EQ(text.is_enclosed_by(affix), c.begins && c.ends);
	}
	EXPECT_FALSE(String("abc").ends_with(static_cast<const char *>(nullptr)));
	EXPECT_FALSE(String(U"\u0129").ends_with("\x29"));

	struct Quoted {
		const char32_t *text;
		bool quoted;
	};
	const Quoted quoted[] = {
		{ U"\"", true },
		{ U"'", true },
		{ U"\"abc\"", true },
		{ U"'abc'", true },
		{ U"'abc\"", false },
		{ U"\"abc'", false },
		{ U"abc", false },
		{ U"", false },
	};
	for (const Quoted &q : quoted) {
		EXPECT_EQ(String(q.text).is_quoted(), q.quoted) << utf8(q.text);
	}
}

TEST(StringSubsequence, InOrderNotAdjacent) {
	struct Case {
		const char32_t *sub;
		const char32_t *text;
		bool exact;
		bool nocase;
	};
	const Case cases[] = {
		{ U"ace", U"abcde", true, true },
		{ U"aec", U"abcde", false, false },
		{ U"", U"", true, true },
		{ U"", U"abc", true, true },
		{ U"a", U"", false, false },
		{ U"abcd", U"abc", false, false },
		{ U"ACE", U"abcde", false, true },
		{ U"aa", U"a", false, false },
		{ U"aa", U"aba", true, true },
		{ U"abc", U"abc", true, true },
		{ U"e", U"abcdE", false, true },
		{ U"AbC", U"xaxbxc", false, true },
		// Folding goes through the full case table, not only ASCII.
		{ U"\u00c9\u0394", U"x\u00e9y\u03b4", false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("'" + utf8(c.sub) + "' in '" + utf8(c.text) + "'");
		EXPECT_EQ(String(c.sub).is_subsequence_of(c.text), c.exact);
		EXPECT_EQ(String(c.sub).is_subsequence_ofn(c.text), c.nocase);
	}
}

TEST(StringMatch, Wildcards) {
	struct Case {
		const char32_t *text;
		const char32_t *pattern;
		bool match;
		bool matchn;
	};
	const Case cases[] = {
		{ U"file.txt", U"*.txt", true, true },
		{ U"file.txt", U"file?txt", false, false }, // '?' never matches '.'.
		{ U"File.TXT", U"*.txt", false, true },
		{ U"abc", U"", false, false },
		{ U"", U"*", false, false },
		{ U"", U"", false, false },
		{ U"abc", U"*", true, true },
		{ U"abc", U"***", true, true },
		{ U"abc", U"a*", true, true },
		{ U"abc", U"*c", true, true },
		{ U"abc", U"*b", false, false },
		{ U"abc", U"a*b*c", true, true },
		{ U"abc", U"a*c*", true, true },
		{ U"abc", U"ab*c", true, true }, // A star matches the empty run.
		{ U"abc", U"???", true, true },
		{ U"abc", U"??", false, false },
		{ U"abc", U"????", false, false },
		{ U"abc", U"ab", false, false },
		{ U"a.b", U"a*b", true, true }, // A star matches '.'.
		{ U"a.b", U"a?b", false, false },
		{ U"ABC", U"a?c", false, true },
		{ U"\u00e9t\u00e9", U"\u00c9T?", false, true },
		{ U"mississippi", U"*sip*", true, true },
		{ U"mississippi", U"m*iss*ppi", true, true },
		{ U"mississippi", U"m*x*", false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("'" + utf8(c.text) + "' ~ '" + utf8(c.pattern) + "'");
		EXPECT_EQ(String(c.text).match(c.pattern), c.match);
		EXPECT_EQ(String(c.text).matchn(c.pattern), c.matchn);
	}
}

TEST(StringMatch, LongPatternsDoNotExhaustTheStack) {
	// Literal characters do not recurse; only stars do.
	String text;
	String pattern;
	for (int i = 0; i < 200000; i++) {
		text += U'a';
		pattern += (i % 2) ? U'?' : U'a';
	}
	EXPECT_TRUE(text.match(pattern));
	EXPECT_TRUE(text.matchn(String("*") + pattern));
	EXPECT_FALSE(text.match(pattern + U"a"));
}

TEST(StringSimilarity, BigramOverlap) {
	struct Case {
		const char32_t *a;
		const char32_t *b;
		float expected;
	};
	const Case cases[] = {
		{ U"abc", U"abc", 1.0f },
		{ U"", U"", 1.0f },
		{ U"a", U"a", 1.0f },
		{ U"a", U"ab", 0.0f },
		{ U"ab", U"a", 0.0f },
		{ U"", U"ab", 0.0f },
		{ U"ab", U"ba", 0.0f },
		{ U"aaa", U"aa", 4.0f / 3.0f }, // Repeated bigrams count each time.
		{ U"aa", U"aaa", 2.0f / 3.0f },
		{ U"night", U"nacht", 2.0f / 8.0f },
		{ U"abcd", U"bcde", 4.0f / 6.0f },
		{ U"ABC", U"abc", 0.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("'" + utf8(c.a) + "' ~ '" + utf8(c.b) + "'");
		EXPECT_FLOAT_EQ(String(c.a).similarity(c.b), c.expected);
	}
}

TEST(StringSimilarity, Bigrams) {
	EXPECT_EQ(String("a").bigrams().size(), 0);
	EXPECT_EQ(String().bigrams().size(), 0);

	const Vector<String> one = String("ab").bigrams();
	ASSERT_EQ(one.size(), 1);
	EXPECT_EQ(utf8(one[0]), "ab");

	const Vector<String> four = String(U"ab\u00e9cd").bigrams();
	const char *expected[] = { "ab", "b\u00e9", "\u00e9c", "cd" };
	ASSERT_EQ(four.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(utf8(four[i]), expected[i]);
	}
}

TEST(StringLowercaseOnly, UpperCaseLettersOnlyCount) {
	struct Case {
		const char32_t *text;
		bool lower_only;
	};
	const Case cases[] = {
		{ U"hello world 42", true },
		{ U"hello World", false },
		{ U"", true },
		{ U"123 !?_", true },
		{ U"\u00df\u00e9", true },
		{ U"\u00e9\u00c9", false },
		{ U"x\u24b6", false }, // Circled capital A has the Uppercase property.
		{ U"\u01c5", true }, // Title case is not upper case.
		{ U"\u4e2d\u6587", true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_lowercase_only(), c.lower_only) << utf8(c.text);
	}
}

} // namespace
