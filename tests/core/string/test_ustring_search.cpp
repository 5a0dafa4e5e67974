#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

std::vector<std::string> segments(const Vector<String> &p_vec) {
	std::vector<std::string> out;
	for (const String &s : p_vec) {
		out.push_back(utf8(s));
	}
	return out;
}

template <typename T>
std::vector<T> values(const Vector<T> &p_vec) {
	return std::vector<T>(p_vec.begin(), p_vec.end());
}

using Strings = std::vector<std::string>;

} // namespace

// Positions: negative starts count back from the last place the needle can
// begin, and out-of-range starts are not clamped.
TEST(StringFind, StartPositionsOfFindAndRfind) {
	struct Case {
		const char *text;
		const char *needle;
		int from;
		int find;
		int rfind;
	};
	const Case cases[] = {
		{ "abcbc", "bc", 0, 1, -1 },
		{ "abcbc", "bc", -1, 3, 3 },
		{ "abcbc", "bc", -2, 3, 1 },
		{ "abcbc", "bc", -4, 1, -1 },
		{ "abcbc", "bc", -5, -1, -1 },
		{ "abcbc", "bc", 2, 3, 1 },
		{ "abcbc", "bc", 3, 3, 3 },
		{ "abcbc", "bc", 4, -1, -1 },
		{ "abcbc", "bc", 1000, -1, -1 },
		{ "abcbc", "", 0, -1, -1 },
		{ "abcbc", "", -1, -1, -1 },
		{ "", "a", 0, -1, -1 },
		{ "", "", 0, -1, -1 },
		{ "abc", "abcd", 0, -1, -1 },
		{ "abc", "abc", 0, 0, 0 },
		{ "abc", "c", -1, 2, 2 },
		{ "abc", "a", -1, -1, 0 },
		{ "aaa", "aa", 0, 0, 0 },
		{ "aaa", "aa", -1, 1, 1 },
		{ "xaxab", "xab", 0, 2, -1 },
		{ "xaxab", "xab", -1, 2, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.needle + " from " + std::to_string(c.from));
		const String text = c.text;
		const String needle = c.needle;
		EXPECT_EQ(text.find(needle, c.from), c.find);
		EXPECT_EQ(text.find(c.needle, c.from), c.find);
		EXPECT_EQ(text.rfind(needle, c.from), c.rfind);
		EXPECT_EQ(text.rfind(c.needle, c.from), c.rfind);
	}
}

TEST(StringFind, DefaultStartsScanWholeText) {
	const String s = "abcabc";
	EXPECT_EQ(s.find("bc"), 1);
	EXPECT_EQ(s.rfind("bc"), 4);
	EXPECT_EQ(s.find_char('c'), 2);
	EXPECT_EQ(s.rfind_char('a'), 3);
	EXPECT_EQ(s.find(static_cast<const char *>(nullptr)), -1);
	EXPECT_EQ(s.rfind(static_cast<const char *>(nullptr)), -1);
}

TEST(StringFind, CharStartPositions) {
	struct Case {
		const char *text;
		char32_t c;
		int from;
		int find;
		int rfind;
	};
	const Case cases[] = {
		{ "abc", 'c', -1, 2, 2 },
		{ "abc", 'c', -4, -1, -1 },
		{ "abc", 'a', -3, 0, 0 },
		{ "abca", 'a', 1, 3, 0 },
		{ "abca", 'a', -1, 3, 3 },
		{ "abca", 'a', 2, 3, 0 },
		{ "abca", 'a', 3, 3, 3 },
		{ "abca", 'a', 4, -1, -1 },
		{ "abca", 'z', 0, -1, -1 },
		{ "", 'a', 0, -1, -1 },
		{ "", 'a', -1, -1, -1 },
		// Longer texts are scanned a block at a time: hits inside and after
		// the first blocks, and starts in the middle of a block.
		{ "abcdefghijklmnopqrstuvwxyz", 'q', 3, 16, -1 },
		{ "abcdefghijklmnopqrstuvwxyz", 'z', 0, 25, -1 },
		{ "abcdefghijklmnopqrstuvwxyz", 'q', 17, -1, 16 },
		{ "abcdefghijklmnopqrstuvwxyzq", 'q', 17, 26, 16 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
		const String text = c.text;
		EXPECT_EQ(text.find_char(c.c, c.from), c.find);
		EXPECT_EQ(text.rfind_char(c.c, c.from), c.rfind);
	}
}

// C-string needles are Latin-1: the byte 0xE9 is the character U+00E9.
TEST(StringFind, CStringNeedlesAreLatin1) {
	const String s = U"caf\u00e9 \u00e9t\u00e9";
	EXPECT_EQ(String(U"\u00e9").find("\xE9"), 0);
	EXPECT_EQ(s.find("\xE9"), 3);
	EXPECT_EQ(s.rfind("\xE9"), 7);
	EXPECT_EQ(s.find("\xE9t"), 5);
	EXPECT_EQ(s.get_slice_count("\xE9"), 4);
	EXPECT_EQ(segments(s.split("\xE9 ")), (Strings{ "caf", "\xC3\xA9t\xC3\xA9" }));
	EXPECT_TRUE(String(U"\u00e9a").begins_with("\xE9"));
	// A character above 255 never matches a byte.
	EXPECT_EQ(String(U"\u01e9").find("\xE9"), -1);
}

// The search tests blocks of characters at once: a match, or a near miss
// sharing only the first character, must be found at every offset of a
// longer text, including the last place the needle fits.
TEST(StringFind, EveryOffsetOfALongerText) {
	const std::u32string filler(40, U'a');
	for (size_t at = 0; at + 3 <= filler.size(); at++) {
		SCOPED_TRACE(at);
		std::u32string text = filler;
		text.replace(at, 3, U"xyz");
		if (at >= 3) {
			text.replace(0, 2, U"xy"); // Near miss before the match.
		}
		const String s = String(text.c_str());
		EXPECT_EQ(s.find("xyz"), (int)at);
		EXPECT_EQ(s.find(String("xyz")), (int)at);
		EXPECT_EQ(s.find("x", 1), at >= 1 ? (int)at : -1);
		EXPECT_EQ(s.find("xyz", (int)at + 1), -1);
	}
	// Characters compare as full 32-bit values.
	const String wide = U"\U0001f600\uf600\uf600\u0600\u0600\u0600\u0600\u0600\u0600\u0600\U0001f600x";
	EXPECT_EQ(wide.find(String(U"\U0001f600x")), 10);
	EXPECT_EQ(wide.find(String(U"\u0600\U0001f600")), 9);
	EXPECT_EQ(wide.find(String(U"\uf600x")), -1);
}

TEST(StringFind, FindmkReportsEarliestPositionAndFirstMatchingKey) {
	struct Case {
		const char *text;
		std::vector<const char *> keys;
		int from;
		int pos;
		int key;
	};
	const Case cases[] = {
		{ "a=b;c", { ";", "=" }, 0, 1, 1 },
		{ "a=b;c", { ";", "=" }, 2, 3, 0 },
		{ "abc", { "bc", "b" }, 0, 1, 0 },
		{ "abc", { "b", "bc" }, 0, 1, 0 },
		{ "abc", { "cd", "c" }, 0, 2, 1 },
		{ "abc", { "x", "" }, 1, 1, 1 },
		{ "abc", { "x" }, 0, -1, -1 },
		{ "abc", { "b" }, -1, -1, -1 },
		{ "abc", {}, 0, -1, -1 },
		{ "", { "" }, 0, -1, -1 },
		{ "abc", { "b" }, 3, -1, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
		Vector<String> keys;
		for (const char *k : c.keys) {
			keys.push_back(k);
		}
		int key = -1;
		EXPECT_EQ(String(c.text).findmk(keys, c.from, &key), c.pos);
		EXPECT_EQ(key, c.key);
	}
	// The key index is optional.
	EXPECT_EQ(String("abc").findmk(Vector<String>{ "c" }), 2);
}

TEST(StringBeginsWith, CStringPrefixes) {
	struct Case {
		const char *text;
		const char *prefix;
		bool expected;
	};
	const Case cases[] = {
		{ "", "", true },
		{ "", "a", false },
		{ "abc", "", true },
		{ "abc", "ab", true },
		{ "abc", "abc", true },
		{ "abc", "abcd", false },
		{ "abc", "b", false },
		{ "abc", nullptr, false },
		{ "", nullptr, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + (c.prefix ? c.prefix : "(null)"));
		EXPECT_EQ(String(c.text).begins_with(c.prefix), c.expected);
	}
}

TEST(StringSlice, CountsAndSegmentsAtDelimiter) {
	struct Case {
		const char *text;
		const char *delimiter;
		int count;
		Strings slices; // Segments 0, 1, ... followed by the first missing one.
	};
	const Case cases[] = {
		{ "a,b,,c", ",", 4, { "a", "b", "", "c", "" } },
		{ "a::b::c", "::", 3, { "a", "b", "c", "" } },
		{ "aaa", "aa", 2, { "", "a", "" } },
		{ ",", ",", 2, { "", "", "" } },
		{ "", ",", 0, { "", "" } },
		{ "a,b", "", 0, { "", "" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " at " + c.delimiter);
		const String text = c.text;
		EXPECT_EQ(text.get_slice_count(c.delimiter), c.count);
		EXPECT_EQ(text.get_slice_count(String(c.delimiter)), c.count);
		for (int n = 0; n < (int)c.slices.size(); n++) {
			EXPECT_EQ(utf8(text.get_slice(c.delimiter, n)), c.slices[n]) << "n = " << n;
			EXPECT_EQ(utf8(text.get_slice(String(c.delimiter), n)), c.slices[n]) << "n = " << n;
		}
		EXPECT_EQ(utf8(text.get_slice(c.delimiter, -1)), "");
	}
	EXPECT_EQ(String("a,b").get_slice_count(static_cast<const char *>(nullptr)), 0);
	EXPECT_EQ(utf8(String("a,b").get_slice(static_cast<const char *>(nullptr), 0)), "");
}

// Without the delimiter, every segment number gives the whole String, shared;
// the character form gives it only for segment 0.
TEST(StringSlice, MissingDelimiter) {
	const String text = "abc";
	for (int n : { 0, 1, 7 }) {
		const String slice = text.get_slice(",", n);
		EXPECT_EQ(utf8(slice), "abc");
		EXPECT_EQ(slice.ptr(), text.ptr());
	}
	EXPECT_EQ(text.get_slice_count(","), 1);

	EXPECT_EQ(text.get_slicec(',', 0).ptr(), text.ptr());
	EXPECT_EQ(utf8(text.get_slicec(',', 1)), "");
}

TEST(StringSlice, CharacterDelimiter) {
	const String text = "a,b,,c";
	const Strings expected = { "a", "b", "", "c", "" };
	for (int n = 0; n < (int)expected.size(); n++) {
		EXPECT_EQ(utf8(text.get_slicec(',', n)), expected[n]) << "n = " << n;
	}
	EXPECT_EQ(utf8(text.get_slicec(',', -1)), "");
	EXPECT_EQ(utf8(String().get_slicec(',', 0)), "");
}

TEST(StringSplit, FromTheLeft) {
	struct Case {
		const char *text;
		const char *delimiter;
		bool allow_empty;
		int maxsplit;
		Strings expected;
	};
	const Case cases[] = {
		{ "a,,b", ",", true, 0, { "a", "", "b" } },
		{ "a,,b", ",", false, 0, { "a", "b" } },
		{ "a,,b", ",", true, 1, { "a", ",b" } },
		{ "a,b,c", ",", false, 1, { "a", "b,c" } },
		{ "a,b,c", ",", true, 5, { "a", "b", "c" } },
		{ ",a,", ",", true, 0, { "", "a", "" } },
		{ ",a,", ",", false, 0, { "a" } },
		{ "a::b::", "::", true, 0, { "a", "b", "" } },
		{ "abc", "", true, 0, { "a", "b", "c" } },
		{ "abc", "", true, 1, { "a", "bc" } },
		{ "abc", ",", false, 0, { "abc" } },
		{ "", ",", true, 0, { "" } },
		{ "", ",", false, 0, {} },
		{ "", "", true, 0, { "" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " at '" + c.delimiter + "' allow_empty " + std::to_string(c.allow_empty) + " maxsplit " + std::to_string(c.maxsplit));
		const String text = c.text;
		EXPECT_EQ(segments(text.split(c.delimiter, c.allow_empty, c.maxsplit)), c.expected);
		EXPECT_EQ(segments(text.split(String(c.delimiter), c.allow_empty, c.maxsplit)), c.expected);
	}
}

TEST(StringSplit, FromTheRight) {
	struct Case {
		const char *text;
		const char *delimiter;
		bool allow_empty;
		int maxsplit;
		Strings expected;
	};
	const Case cases[] = {
		{ "a,b,c", ",", true, 1, { "a,b", "c" } },
		{ "a,b,c", ",", true, 0, { "a", "b", "c" } },
		{ "a,b,c", ",", true, 2, { "a", "b", "c" } },
		{ "a,,b", ",", true, 0, { "a", "", "b" } },
		{ "a,,b", ",", false, 0, { "a", "b" } },
		{ ",a,", ",", true, 0, { "", "a", "" } },
		{ ",a,", ",", false, 0, { "a" } },
		{ "a::b::c", "::", true, 1, { "a::b", "c" } },
		{ "abc", "", true, 0, { "a", "b", "c" } },
		{ "abc", "", false, 0, { "a", "b", "c" } },
		{ "abc", "", true, 1, { "ab", "c" } },
		{ "abc", ",", false, 0, { "abc" } },
		{ "", ",", true, 0, { "" } },
		{ "", ",", false, 0, {} },
		{ "", "", true, 0, { "" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " at '" + c.delimiter + "' allow_empty " + std::to_string(c.allow_empty) + " maxsplit " + std::to_string(c.maxsplit));
		const String text = c.text;
		EXPECT_EQ(segments(text.rsplit(c.delimiter, c.allow_empty, c.maxsplit)), c.expected);
		EXPECT_EQ(segments(text.rsplit(String(c.delimiter), c.allow_empty, c.maxsplit)), c.expected);
	}
}

// Splits with more segments than are kept aside during the first pass.
TEST(StringSplit, ManySegments) {
	std::string text;
	Strings all, non_empty;
	for (int i = 0; i < 70; i++) {
		const std::string segment = i % 3 == 0 ? "" : std::to_string(i);
		text += (i ? "," : "") + segment;
		all.push_back(segment);
		if (!segment.empty()) {
			non_empty.push_back(segment);
		}
	}
	const String s = text.c_str();
	EXPECT_EQ(segments(s.split(",")), all);
	EXPECT_EQ(segments(s.split(",", false)), non_empty);

	// The 41st segment is the rest of the text, delimiters included.
	Strings capped(all.begin(), all.begin() + 40);
	std::string rest;
	for (size_t i = 40; i < all.size(); i++) {
		rest += (i > 40 ? "," : "") + all[i];
	}
	capped.push_back(rest);
	EXPECT_EQ(segments(s.split(",", true, 40)), capped);

	const Strings chars = segments(String(std::string(50, 'q').c_str()).split(""));
	EXPECT_EQ(chars, Strings(50, "q"));
}

TEST(StringSplit, WholeSegmentSharesTheBuffer) {
	const String text = "abc";
	EXPECT_EQ(text.split(",")[0].ptr(), text.ptr());
	EXPECT_EQ(text.rsplit(",")[0].ptr(), text.ptr());
	EXPECT_EQ(text.split_spaces()[0].ptr(), text.ptr());
}

TEST(StringSplit, AtRunsOfWhiteSpace) {
	struct Case {
		const char *text;
		int maxsplit;
		Strings expected;
	};
	const Case cases[] = {
		{ "  a\tb", 0, { "a", "b" } },
		{ "a\nb\r\n c ", 0, { "a", "b", "c" } },
		{ "a\001b\037c", 0, { "a", "b", "c" } },
		{ "a b c", 1, { "a", "b c" } },
		{ "a  b  c ", 2, { "a", "b", "c " } },
		{ "a b", 5, { "a", "b" } },
		{ "   ", 0, {} },
		{ "", 0, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " maxsplit " + std::to_string(c.maxsplit));
		EXPECT_EQ(segments(String(c.text).split_spaces(c.maxsplit)), c.expected);
	}
	// Characters above 32 are never white space here.
	EXPECT_EQ(segments(String(U"a\u00a0b c").split_spaces()), (Strings{ "a\302\240b", "c" }));
}

TEST(StringSplit, Floats) {
	struct Case {
		const char *text;
		const char *delimiter;
		bool allow_empty;
		std::vector<double> expected;
	};
	const Case cases[] = {
		{ "1.5,,2", ",", true, { 1.5, 0, 2 } },
		{ "1.5,,2", ",", false, { 1.5, 2 } },
		{ "-1.25;4e2;.5", ";", true, { -1.25, 400, 0.5 } },
		{ "2.5x,7", ",", true, { 2.5, 7 } },
		{ "1,2", "", true, { 1 } },
		{ "3,", ",", true, { 3, 0 } },
		{ "", ",", true, { 0 } },
		{ "", ",", false, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " at '" + c.delimiter + "'");
		const String text = c.text;
		EXPECT_EQ(values(text.split_floats(c.delimiter, c.allow_empty)), c.expected);
		// The segments are cut in place in a private copy.
		EXPECT_EQ(utf8(text), c.text);
	}

	const String shared = "1,2";
	const String copy = shared;
	EXPECT_EQ(values(copy.split_floats(",")), (std::vector<double>{ 1, 2 }));
	EXPECT_EQ(utf8(shared), "1,2");
	EXPECT_EQ(shared.ptr(), copy.ptr());
}

TEST(StringSplit, FloatsAtAnyOfSeveralDelimiters) {
	const String text = "1,2;3.5,;4";
	EXPECT_EQ(values(text.split_floats_mk(Vector<String>{ ",", ";" })), (std::vector<float>{ 1, 2, 3.5f, 0, 4 }));
	EXPECT_EQ(values(text.split_floats_mk(Vector<String>{ ",", ";" }, false)), (std::vector<float>{ 1, 2, 3.5f, 4 }));
	// The first key that matches wins and its whole length is skipped.
	EXPECT_EQ(values(String("1, 2,3").split_floats_mk(Vector<String>{ ", ", "," })), (std::vector<float>{ 1, 2, 3 }));
	// Values are stored in single precision.
	EXPECT_EQ(values(String("0.1").split_floats_mk(Vector<String>{ "," })), (std::vector<float>{ 0.1f }));
	// An empty key is no delimiter: it must not cut empty segments forever.
	EXPECT_EQ(values(String("1,2").split_floats_mk(Vector<String>{ "", "," })), (std::vector<float>{ 1, 2 }));
	EXPECT_EQ(values(String("1,2").split_floats_mk(Vector<String>{ "" })), (std::vector<float>{ 1 }));
}

TEST(StringSplit, Ints) {
	struct Case {
		const char *text;
		bool allow_empty;
		std::vector<int32_t> expected;
	};
	const Case cases[] = {
		{ "1,2,,-3", true, { 1, 2, 0, -3 } },
		{ "1,2,,-3", false, { 1, 2, -3 } },
		{ " +7,x12y,-", true, { 7, 12, 0 } },
		{ "1-2,3", true, { 1, 3 } },
		// The low 32 bits of the 64-bit value.
		{ "4294967297,2147483648", true, { 1, INT32_MIN } },
		{ "", true, { 0 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(values(String(c.text).split_ints(",", c.allow_empty)), c.expected);
	}

	EXPECT_EQ(values(String("1 2,3").split_ints_mk(Vector<String>{ " ", "," })), (std::vector<int32_t>{ 1, 2, 3 }));
	EXPECT_EQ(values(String("5;;6").split_ints_mk(Vector<String>{ ";" }, false)), (std::vector<int32_t>{ 5, 6 }));
	EXPECT_EQ(values(String("5,6").split_ints_mk(Vector<String>{ "", "," })), (std::vector<int32_t>{ 5, 6 }));
}

// Segments are parsed without clamping, so an overflowing segment is reported
// (with the segment alone as its text) and stored as the low bits of the limit.
TEST(StringSplit, IntsReportOverflowingSegments) {
	ErrorCapture cap;
	EXPECT_EQ(values(String("1,99999999999999999999,2").split_ints(",")), (std::vector<int32_t>{ 1, -1, 2 }));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "to_int");
	EXPECT_EQ(cap.reports()[0].message, "Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large.");
}

TEST(StringJoin, SeparatorBetweenEveryTwoParts) {
	struct Case {
		const char *separator;
		Strings parts;
		const char *expected;
	};
	const Case cases[] = {
		{ "-", { "a", "", "b" }, "a--b" },
		{ ", ", { "x", "y", "z" }, "x, y, z" },
		{ "", { "a", "b" }, "ab" },
		{ "::", { "", "" }, "::" },
		{ "", { "", "" }, "" },
		{ "-", {}, "" },
		{ "-", { "solo" }, "solo" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.expected);
		Vector<String> parts;
		for (const std::string &p : c.parts) {
			parts.push_back(p.c_str());
		}
		EXPECT_EQ(utf8(String(c.separator).join(parts)), c.expected);
	}

	const String solo = "solo";
	EXPECT_EQ(String("-").join(Vector<String>{ solo }).ptr(), solo.ptr());
}

TEST(StringStripEdges, WhiteSpaceIsEveryCharacterUpTo32) {
	struct Case {
		const char32_t *text;
		bool left;
		bool right;
		const char32_t *expected;
	};
	const Case cases[] = {
		{ U"   ", true, true, U"" },
		{ U"   ", true, false, U"" },
		{ U"   ", false, true, U"" },
		{ U"\tx\n", true, true, U"x" },
		{ U" a b ", true, false, U"a b " },
		{ U" a b ", false, true, U" a b" },
		{ U" a b ", false, false, U" a b " },
		{ U"\001a\037", true, true, U"a" },
		{ U"\u00a0a\u00a0", true, true, U"\u00a0a\u00a0" },
		{ U"", true, true, U"" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(String(c.text)));
		EXPECT_EQ(String(c.text).strip_edges(c.left, c.right), c.expected);
	}

	const String clean = "abc";
	EXPECT_EQ(clean.strip_edges().ptr(), clean.ptr());
}

TEST(StringReplaceChar, ReplacesEveryOccurrence) {
	ErrorCapture cap;
	EXPECT_EQ(utf8(String("a.b.c.").replace_char('.', '_')), "a_b_c_");
	EXPECT_EQ(String(U"\u00e9t\u00e9").replace_char(U'\u00e9', U'\U0001F600'), U"\U0001F600t\U0001F600");

	const String s = "abc";
	EXPECT_EQ(s.replace_char('x', 'y').ptr(), s.ptr());
	EXPECT_EQ(s.replace_char(0, 'y').ptr(), s.ptr());
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringReplaceChar, RefusesTheNulReplacement) {
	ErrorCapture cap;
	const String s = "a.b";
	const String result = s.replace_char('.', 0);
	EXPECT_EQ(result.ptr(), s.ptr());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "replace_char");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_with == 0\" is true. Returning: *this");
	EXPECT_EQ(cap.reports()[0].message, "`with` must not be the NUL character.");
}

TEST(StringCodeLines, NumbersRightAlignedInFourColumns) {
	EXPECT_EQ(utf8(String("a\nb").get_with_code_lines()), "   1 | a\n   2 | b");
	EXPECT_EQ(utf8(String("x\n").get_with_code_lines()), "   1 | x\n   2 | ");
	EXPECT_EQ(utf8(String().get_with_code_lines()), "   1 | ");

	String many;
	for (int i = 0; i < 10000; i++) {
		many += "\n";
	}
	const Vector<String> lines = many.get_with_code_lines().split("\n");
	ASSERT_EQ(lines.size(), 10001);
	EXPECT_EQ(utf8(lines[9998]), "9999 | ");
	EXPECT_EQ(utf8(lines[10000]), "10001 | ");
}

TEST(StringParseUrl, Parts) {
	struct Case {
		const char *url;
		Error error;
		const char *scheme;
		const char *host;
		int port;
		const char *path;
		const char *fragment;
	};
	const Case cases[] = {
		{ "HTTPS://user:pass@Example.COM:8080/a/b?q=1#top", OK, "https://", "example.com", 8080, "/a/b?q=1", "top" },
		{ "[::1]:80/", OK, "", "::1", 80, "/", "" },
		{ "ws://[FE80::1]/x", OK, "ws://", "fe80::1", 0, "/x", "" },
		{ "git+ssh://Host.Example", OK, "git+ssh://", "host.example", 0, "", "" },
		{ "Example.ORG", OK, "", "example.org", 0, "", "" },
		{ "user@host:1", OK, "", "host", 1, "", "" },
		{ "host:65535#a/b", OK, "", "host", 65535, "", "a/b" },
		{ "host:+80", OK, "", "host", 80, "", "" },
		{ "host:0", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:70000", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:-1", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:8a", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "a:b:c", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "[::1:80", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "http://", ERR_INVALID_PARAMETER, "http://", "", 0, "", "" },
		{ "http://user@/p", ERR_INVALID_PARAMETER, "http://", "", 0, "/p", "" },
		// Outputs filled before the failing step are kept.
		{ "http://a:b:c/p#f", ERR_INVALID_PARAMETER, "http://", "", 0, "/p", "f" },
		// '_' is no scheme character, so the text is taken whole.
		{ "my_app://x", ERR_INVALID_PARAMETER, "", "my_app", 0, "//x", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url);
		String scheme = "junk", host = "junk", path = "junk", fragment = "junk";
		int port = 1234;
		EXPECT_EQ(String(c.url).parse_url(scheme, host, port, path, fragment), c.error);
		EXPECT_EQ(utf8(scheme), c.scheme);
		EXPECT_EQ(utf8(host), c.host);
		EXPECT_EQ(port, c.port);
		EXPECT_EQ(utf8(path), c.path);
		EXPECT_EQ(utf8(fragment), c.fragment);
	}
}
