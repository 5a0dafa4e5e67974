#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

const std::string CRITICAL = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";
const std::string NOTICE = "Unicode parsing error: ";

std::string crit(const std::string &p_text) {
	return CRITICAL + p_text;
}

std::string note(const std::string &p_text) {
	return NOTICE + p_text;
}

// A String holding exactly the given code points, unchecked.
String chars_of(const std::u32string &p_chars) {
	String s;
	s.append_utf32_unchecked(Span<char32_t>(p_chars.data(), (int64_t)p_chars.size()));
	return s;
}

std::u32string chars(const String &p_str) {
	return std::u32string(p_str.get_data(), p_str.length());
}

std::vector<uint8_t> bytes(const CharBuffer &p_buf) {
	const uint8_t *d = reinterpret_cast<const uint8_t *>(p_buf.get_data());
	return std::vector<uint8_t>(d, d + p_buf.length());
}

std::u16string units(const Char16Buffer &p_buf) {
	return std::u16string(p_buf.get_data(), p_buf.length());
}

// Reads from a heap block of exactly the given bytes, so that the sanitizer
// catches any read past them.
struct ExactBytes {
	std::vector<char> data;
	explicit ExactBytes(const std::string &p_bytes) :
			data(p_bytes.begin(), p_bytes.end()) {}
	const char *ptr() const { return data.data(); }
};

const std::u32string FFFD(1, U'\ufffd');

} // namespace

/* Storage */

TEST(StringStorage, EmptyStringHasNoBuffer) {
	const String cases[] = { String(""), String((const char *)nullptr), String() };
	for (const String &s : cases) {
		EXPECT_EQ(s.ptr(), nullptr);
		EXPECT_EQ(s.size(), 0);
		EXPECT_EQ(s.length(), 0);
		EXPECT_TRUE(s.is_empty());
		ASSERT_NE(s.get_data(), nullptr);
		EXPECT_EQ(s.get_data()[0], U'\0');
	}
}

TEST(StringStorage, TerminatorOnlyBufferBehavesAsEmpty) {
	ErrorCapture cap;
	String s;
	EXPECT_EQ(s.append_utf8("", 0), OK);
	ASSERT_NE(s.ptr(), nullptr);
	EXPECT_EQ(s.size(), 1);
	EXPECT_EQ(s.length(), 0);
	EXPECT_TRUE(s.is_empty());
	EXPECT_TRUE(s == "");
	EXPECT_TRUE(s == String());
	EXPECT_TRUE(String() == s);
	EXPECT_TRUE(s == U"");
	EXPECT_EQ(s[0], U'\0');
	EXPECT_EQ(s[1], U'\0');

	// Every operation treats it like a bufferless String.
	EXPECT_EQ(s.to_utf8().size(), 0);
	EXPECT_EQ(s.to_utf16().size(), 0);
	EXPECT_EQ(s.to_ascii().size(), 0);
	EXPECT_EQ(s.substr(0).ptr(), nullptr);
	EXPECT_TRUE(String("abc") + s == "abc");
	EXPECT_TRUE(s + "abc" == "abc");
	String t = s;
	t += "x";
	EXPECT_TRUE(t == "x");
	EXPECT_TRUE(s.is_empty());
	EXPECT_TRUE(cap.printed_errors().empty());
}

TEST(StringStorage, IndexAtLengthAndOneBeyondReadsZero) {
	const String s = "abc";
	EXPECT_EQ(s[0], U'a');
	EXPECT_EQ(s[2], U'c');
	EXPECT_EQ(s[3], U'\0');
	EXPECT_EQ(s[4], U'\0');
	const String empty;
	EXPECT_EQ(empty[0], U'\0');
	EXPECT_EQ(empty[1], U'\0');
}

TEST(StringStorageDeathTest, IndexPastTerminatorIsFatal) {
	const String s = "abc";
	EXPECT_DEATH((void)s[5], "FATAL: Index p_index = 5 is out of bounds \\(size\\(\\) = 4\\)\\.");
	EXPECT_DEATH((void)s[-1], "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 4\\)\\.");
}

TEST(StringStorage, CopySharesAndWriteMakesPrivate) {
	String a = "abc";
	String b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b.set(0, U'x');
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_TRUE(a == "abc");
	EXPECT_TRUE(b == "xbc");
}

TEST(StringStorage, Substr) {
	const String src = "abcde";
	struct Case {
		int from;
		int count;
		const char *expected;
		bool shares;
	};
	const Case cases[] = {
		{ 0, -1, "abcde", true },
		{ 0, 5, "abcde", true },
		{ 0, 100, "abcde", true }, // clamped to the whole String
		{ 0, 4, "abcd", false },
		{ 1, 3, "bcd", false },
		{ 2, 100, "cde", false },
		{ 4, -1, "e", false },
		{ 1, INT_MAX, "bcde", false },
		{ 5, 1, "", false },
		{ 0, 0, "", false },
		{ 2, -2, "", false },
		{ -1, 2, "", false },
		{ INT_MIN, -1, "", false },
		{ INT_MIN, INT_MAX, "", false },
		{ INT_MAX, -1, "", false },
		{ INT_MAX, INT_MAX, "", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "from " << c.from << " count " << c.count);
		const String r = src.substr(c.from, c.count);
		EXPECT_TRUE(r == c.expected);
		EXPECT_EQ(r.ptr() == src.ptr(), c.shares);
		if (c.expected[0] == 0) {
			EXPECT_EQ(r.ptr(), nullptr);
		} else {
			EXPECT_EQ(r[r.length()], U'\0');
		}
	}
	EXPECT_EQ(String().substr(0).ptr(), nullptr);
}

/* Concatenation and assignment */

TEST(StringConcat, AppendToEmptySharesThenCopiesOnWrite) {
	const String a = "hello";
	String b;
	b += a;
	EXPECT_EQ(b.ptr(), a.ptr());
	b.set(0, U'j');
	EXPECT_TRUE(a == "hello");
	EXPECT_TRUE(b == "jello");

	String c;
	c += a;
	c += "!";
	EXPECT_TRUE(a == "hello");
	EXPECT_TRUE(c == "hello!");

	// An empty String with a terminator-only buffer shares too.
	String d;
	d.append_utf8("", 0);
	d += a;
	EXPECT_EQ(d.ptr(), a.ptr());

	// Appending an empty String to an empty one leaves no buffer.
	String e;
	e += String();
	EXPECT_EQ(e.ptr(), nullptr);
}

TEST(StringConcat, AppendEmptyToSharedStillMakesPrivate) {
	const String a = "abc";
	String b = a;
	b += String();
	EXPECT_NE(b.ptr(), a.ptr());
	EXPECT_TRUE(b == "abc");
}

TEST(StringConcat, AppendToItself) {
	String s = "ab";
	s += s;
	EXPECT_TRUE(s == "abab");
	s = s + s;
	EXPECT_TRUE(s == "abababab");
}

TEST(StringConcat, OperatorForms) {
	const String abc = "abc";
	struct Case {
		String result;
		std::u32string expected;
	};
	const Case cases[] = {
		{ abc + String("de"), U"abcde" },
		{ abc + "de", U"abcde" },
		{ abc + "\xe9", U"abc\u00e9" }, // C strings are Latin-1
		{ abc + U"d\u20ac", U"abcd\u20ac" },
		{ abc + L"d\u20ac", U"abcd\u20ac" },
		{ abc + U'\U0001f600', U"abc\U0001f600" },
		{ "xy" + abc, U"xyabc" },
		{ U"\u20ac" + abc, U"\u20acabc" },
		{ L"\u20ac" + abc, U"\u20acabc" },
		{ U'\u20ac' + abc, U"\u20acabc" },
		{ String() + abc, U"abc" },
		{ abc + String(), U"abc" },
	};
	for (size_t i = 0; i < std_size(cases); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(chars(cases[i].result), cases[i].expected);
	}
	EXPECT_TRUE(abc == "abc"); // operands untouched
}

TEST(StringConcat, AssignmentReplaces) {
	ErrorCapture cap;
	String s = "old";
	const String shared = s;
	s = "new";
	EXPECT_TRUE(s == "new");
	EXPECT_TRUE(shared == "old");
	s = U"\u20ac";
	EXPECT_EQ(chars(s), U"\u20ac");
	s = L"w";
	EXPECT_TRUE(s == "w");
	s = (const char *)nullptr;
	EXPECT_EQ(s.ptr(), nullptr);
	EXPECT_TRUE(cap.printed_errors().empty());
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringConcat, Equality) {
	struct Case {
		String a;
		const char *b;
		bool equal;
	};
	const Case cases[] = {
		{ "abc", "abc", true },
		{ "abc", "abd", false },
		{ "abc", "ab", false },
		{ "ab", "abc", false },
		{ "", "", true },
		{ "", "a", false },
		{ chars_of(U"\u00e9"), "\xe9", true },
		{ chars_of(U"\u20ac"), "\xac", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.b);
		EXPECT_EQ(c.a == c.b, c.equal);
		EXPECT_EQ(c.b == c.a, c.equal);
		EXPECT_EQ(c.a != c.b, !c.equal);
		EXPECT_EQ(c.a == String(c.b), c.equal);
	}
	EXPECT_TRUE(chars_of(U"\u20ac!") == U"\u20ac!");
	EXPECT_FALSE(chars_of(U"\u20ac!") == U"\u20ac");
	EXPECT_TRUE(String() == (const char *)nullptr);
}

/* Decoders */

TEST(StringDecode, Latin1) {
	ErrorCapture cap;
	String s;
	s.append_latin1(Span<char>("A\0B", 3));
	EXPECT_EQ(chars(s), U"A\ufffdB");
	EXPECT_EQ(cap.printed_errors(), std::vector<std::string>{ crit("Unexpected NUL character") });

	cap.clear();
	String hi = "x";
	hi.append_latin1("\x7f\x80\xe9\xff");
	EXPECT_EQ(chars(hi), U"x\u007f\u0080\u00e9\u00ff");
	EXPECT_TRUE(cap.printed_errors().empty());

	String none;
	none.append_latin1(Span<char>("", 0));
	none.append_latin1((const char *)nullptr);
	EXPECT_EQ(none.ptr(), nullptr);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringDecode, Ascii) {
	struct Case {
		std::string input;
		std::u32string expected;
		std::vector<std::string> reports;
		Error result;
	};
	const Case cases[] = {
		{ "abc", U"abc", {}, OK },
		{ "a\xc3\xa9", U"a\ufffd\ufffd", { crit("Invalid ASCII codepoint (c3)"), crit("Invalid ASCII codepoint (a9)") }, ERR_INVALID_DATA },
		{ std::string("a\0b", 3), U"a\ufffdb", { crit("Unexpected NUL character") }, OK },
		{ std::string("\x80\0", 2), U"\ufffd\ufffd", { crit("Invalid ASCII codepoint (80)"), crit("Unexpected NUL character") }, ERR_INVALID_DATA },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.input);
		ErrorCapture cap;
		String s = "<";
		EXPECT_EQ(s.append_ascii(Span<char>(c.input.data(), (int64_t)c.input.size())), c.result);
		EXPECT_EQ(chars(s), U"<" + c.expected);
		EXPECT_EQ(cap.printed_errors(), c.reports);
	}
	String empty;
	EXPECT_EQ(empty.append_ascii(Span<char>()), OK);
	EXPECT_EQ(empty.ptr(), nullptr);
}

TEST(StringDecode, Utf32) {
	struct Case {
		std::u32string input;
		std::u32string expected;
		std::vector<std::string> reports;
		Error result;
	};
	const Case cases[] = {
		{ U"a\u20ac\U0010ffff", U"a\u20ac\U0010ffff", {}, OK },
		{ std::u32string(1, 0), FFFD, { crit("Unexpected NUL character") }, ERR_PARSE_ERROR },
		{ std::u32string{ 0xd800, 'a', 0xdfff }, U"\ufffda\ufffd", { crit("Unpaired surrogate (d800)"), crit("Unpaired surrogate (dfff)") }, ERR_PARSE_ERROR },
		{ std::u32string{ 0xd7ff, 0xe000 }, U"\ud7ff\ue000", {}, OK },
		{ std::u32string{ 0x110000, 0xffffffff }, U"\ufffd\ufffd", { crit("Invalid unicode codepoint (110000)"), crit("Invalid unicode codepoint (ffffffff)") }, ERR_PARSE_ERROR },
	};
	for (size_t i = 0; i < std_size(cases); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(i);
		ErrorCapture cap;
		String s = "<";
		EXPECT_EQ(s.append_utf32(Span<char32_t>(c.input.data(), (int64_t)c.input.size())), c.result);
		EXPECT_EQ(chars(s), U"<" + c.expected);
		EXPECT_EQ(cap.printed_errors(), c.reports);
	}

	// The single-character and run forms go through the same checks.
	ErrorCapture cap;
	String s;
	s += U'\0';
	s += (char32_t)0xdc00;
	s += U"ok";
	EXPECT_EQ(chars(s), U"\ufffd\ufffdok");
	EXPECT_EQ(cap.printed_errors(), (std::vector<std::string>{ crit("Unexpected NUL character"), crit("Unpaired surrogate (dc00)") }));
}

TEST(StringDecode, Utf32UncheckedCopiesAsIs) {
	ErrorCapture cap;
	const std::u32string raw{ 'a', 0, 0xd800, 0x110000, 0xffffffff };
	String s = "<";
	s.append_utf32_unchecked(Span<char32_t>(raw.data(), (int64_t)raw.size()));
	EXPECT_EQ(s.length(), 6);
	EXPECT_EQ(chars(s), U"<" + raw);
	EXPECT_EQ(s[6], U'\0');
	EXPECT_TRUE(cap.printed_errors().empty());

	// Even an empty span gives a bufferless String its terminator.
	String empty;
	empty.append_utf32_unchecked(Span<char32_t>());
	EXPECT_EQ(empty.size(), 1);
	EXPECT_TRUE(empty.is_empty());
}

TEST(StringDecode, Utf8) {
	struct Case {
		std::string input;
		int len; // -1: NUL-terminated
		std::u32string expected;
		std::vector<std::string> reports;
		Error result;
	};
	const Case cases[] = {
		// Valid forms, including the limits of each length and around the surrogates.
		{ "abc", -1, U"abc", {}, OK },
		{ "\xc2\x80\xdf\xbf", -1, U"\u0080\u07ff", {}, OK },
		{ "\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf", -1, U"\u0800\ud7ff\ue000\uffff", {}, OK },
		{ "\xf0\x90\x80\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf", -1, U"\U00010000\U0001f600\U0010ffff", {}, OK },
		// Byte-order mark.
		{ "\xef\xbb\xbf", -1, U"", {}, OK },
		{ "\xef\xbb\xbf", 3, U"", {}, OK },
		{ "\xef\xbb\xbf\x61", -1, U"a", {}, OK },
		{ "\xef\xbb", 2, FFFD + FFFD, { crit("Missing ef bb UTF-8 continuation byte"), crit("Invalid UTF-8 leading byte (bb)") }, ERR_INVALID_DATA },
		// A 0 byte ends decoding without a report.
		{ std::string("ab\0cd", 5), 5, U"ab", {}, OK },
		// Overlong forms.
		{ "\xc0\x80", -1, FFFD + FFFD, { note("Overlong encoding (c0 80)"), crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		{ "\xc1\xbf", -1, FFFD + FFFD, { note("Overlong encoding (c1 bf)"), crit("Invalid UTF-8 leading byte (bf)") }, ERR_INVALID_DATA },
		{ "\xe0\x80\x80", -1, FFFD + FFFD + FFFD, { note("Byte 80 is not a correct continuation byte after e0"), crit("Invalid UTF-8 leading byte (80)"), crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		{ "\xf0\x80\x80\x80", -1, FFFD + FFFD + FFFD + FFFD, { note("Byte 80 is not a correct continuation byte after f0"), crit("Invalid UTF-8 leading byte (80)"), crit("Invalid UTF-8 leading byte (80)"), crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		// An encoded surrogate is rejected at its second byte.
		{ "\xed\xa0\x80", -1, FFFD + FFFD + FFFD, { note("Byte a0 is not a correct continuation byte after ed"), crit("Invalid UTF-8 leading byte (a0)"), crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		// Above U+10FFFF.
		{ "\xf4\x90\x80\x80", -1, FFFD + FFFD + FFFD + FFFD, { note("Byte 90 is not a correct continuation byte after f4"), crit("Invalid UTF-8 leading byte (90)"), crit("Invalid UTF-8 leading byte (80)"), crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		{ "\xf5\x80\x80\x80", -1, FFFD + FFFD + FFFD + FFFD, { crit("Invalid unicode codepoint (1310720)"), crit("Invalid UTF-8 leading byte (80)"), crit("Invalid UTF-8 leading byte (80)"), crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		// Bytes that never lead.
		{ "\x80\x61", -1, FFFD + U"a", { crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		{ "\xf8\x88\x80\x80\x80", -1, FFFD + FFFD + FFFD + FFFD + FFFD, { crit("Invalid UTF-8 leading byte (f8)"), crit("Invalid UTF-8 leading byte (88)"), crit("Invalid UTF-8 leading byte (80)"), crit("Invalid UTF-8 leading byte (80)"), crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		{ "\xff", -1, FFFD, { crit("Invalid UTF-8 leading byte (ff)") }, ERR_INVALID_DATA },
		// Missing continuation bytes, at the text's end or at the given length.
		{ "\xc3", -1, FFFD, { crit("Missing c3 UTF-8 continuation byte") }, ERR_INVALID_DATA },
		{ "\xc3\xa9", 1, FFFD, { crit("Missing c3 UTF-8 continuation byte") }, ERR_INVALID_DATA },
		{ "\xe2", -1, FFFD, { crit("Missing e2 UTF-8 continuation byte") }, ERR_INVALID_DATA },
		{ "\xe2\x82", -1, FFFD + FFFD, { crit("Missing e2 82 UTF-8 continuation byte"), crit("Invalid UTF-8 leading byte (82)") }, ERR_INVALID_DATA },
		{ "\xe2\x82\xac", 2, FFFD + FFFD, { crit("Missing e2 82 UTF-8 continuation byte"), crit("Invalid UTF-8 leading byte (82)") }, ERR_INVALID_DATA },
		{ "\xf0", -1, FFFD, { crit("Missing f0 UTF-8 continuation byte") }, ERR_INVALID_DATA },
		{ "\xf0\x9f", -1, FFFD + FFFD, { crit("Missing f0 9f UTF-8 continuation byte"), crit("Invalid UTF-8 leading byte (9f)") }, ERR_INVALID_DATA },
		{ "\xf0\x9f\x98", -1, FFFD + FFFD + FFFD, { crit("Missing f0 9f 98 UTF-8 continuation byte"), crit("Invalid UTF-8 leading byte (9f)"), crit("Invalid UTF-8 leading byte (98)") }, ERR_INVALID_DATA },
		{ "\xf0\x9f\x98\x80", 3, FFFD + FFFD + FFFD, { crit("Missing f0 9f 98 UTF-8 continuation byte"), crit("Invalid UTF-8 leading byte (9f)"), crit("Invalid UTF-8 leading byte (98)") }, ERR_INVALID_DATA },
		// Wrong continuation bytes: the bytes checked so far are consumed.
		{ "\xc3\x41", -1, FFFD + U"A", { note("Byte 41 is not a correct continuation byte after c3") }, ERR_INVALID_DATA },
		{ std::string("\xc3\0", 2), 2, FFFD, { note("Byte 0 is not a correct continuation byte after c3") }, ERR_INVALID_DATA },
		{ "\xe2\x82\x41", -1, FFFD + U"A", { note("Byte 41 is not a correct continuation byte after e2 82") }, ERR_INVALID_DATA },
		{ "\xe2\x41", -1, FFFD + U"A", { note("Byte 41 is not a correct continuation byte after e2") }, ERR_INVALID_DATA },
		{ "\xf0\x9f\x41\x80", -1, FFFD + U"A" + FFFD, { note("Byte 41 is not a correct continuation byte after f0 9f"), crit("Invalid UTF-8 leading byte (80)") }, ERR_INVALID_DATA },
		{ "\xf0\x9f\x98\x41", -1, FFFD + U"A", { note("Byte 41 is not a correct continuation byte after f0 9f 98") }, ERR_INVALID_DATA },
		// Decoding goes on after errors.
		{ "a\xffz\xc3\xa9", -1, U"a\ufffdz\u00e9", { crit("Invalid UTF-8 leading byte (ff)") }, ERR_INVALID_DATA },
	};
	for (size_t i = 0; i < std_size(cases); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(testing::Message() << "case " << i);
		ErrorCapture cap;
		String s = "<";
		const ExactBytes in(c.len < 0 ? c.input + '\0' : c.input);
		EXPECT_EQ(s.append_utf8(in.ptr(), c.len), c.result);
		EXPECT_EQ(chars(s), U"<" + c.expected);
		EXPECT_EQ(s[s.length()], U'\0');
		EXPECT_EQ(cap.printed_errors(), c.reports);
	}
}

TEST(StringDecode, Utf8BadPointersAndLengths) {
	ErrorCapture cap;
	String s = "keep";
	EXPECT_EQ(s.append_utf8(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s.append_utf8(nullptr, 5), ERR_INVALID_DATA);
	EXPECT_TRUE(s == "keep");
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(cap.printed_errors().empty());

	// Any negative length means NUL-terminated.
	const ExactBytes abc(std::string("abc", 4));
	EXPECT_EQ(s.append_utf8(abc.ptr(), -7), OK);
	EXPECT_TRUE(s == "keepabc");

	// A length beyond the text stops at its terminator; nothing after the
	// terminator is read, even inside an unfinished sequence.
	for (const char *text : { "ab", "\xe2", "\xf0\x9f", "\xf0\x9f\x98" }) {
		SCOPED_TRACE(text);
		const ExactBytes in(std::string(text, strlen(text) + 1));
		String t;
		t.append_utf8(in.ptr(), 1 << 20);
		EXPECT_GT(t.length(), 0);
		EXPECT_LE(t.length(), 3);
	}

	// A length that no String can hold is refused before anything is read.
	cap.clear();
	EXPECT_EQ(s.append_utf8(abc.ptr(), INT_MAX), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(s == "keepabc");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_length < 0 || p_length > max_length\" is true. Returning: ERR_OUT_OF_MEMORY");
}

TEST(StringDecode, Utf16) {
	struct Case {
		std::u16string input;
		int len; // -1: NUL-terminated
		bool little_endian;
		std::u32string expected;
		std::vector<std::string> reports;
		Error result;
	};
	const Case cases[] = {
		{ u"A\u20ac", -1, true, U"A\u20ac", {}, OK },
		{ u"\U0001f600", -1, true, U"\U0001f600", {}, OK },
		{ { 0xdbff, 0xdfff }, -1, true, U"\U0010ffff", {}, OK },
		// Byte order: a mark overrides the flag; without one the flag decides.
		{ { 0xfffe, 0x4100 }, -1, true, U"A", {}, OK },
		{ { 0xfeff, 0x0041 }, -1, false, U"A", {}, OK },
		{ { 0x4100, 0xac20 }, -1, false, U"A\u20ac", {}, OK },
		{ { 0xfffe, 0x3dd8, 0x00de }, -1, true, U"\U0001f600", {}, OK },
		{ { 0xfeff }, -1, true, U"", {}, OK },
		{ { 0xfeff }, 1, true, U"", {}, OK },
		// Length and terminator.
		{ { 'A', 0, 'B' }, 3, true, U"A", {}, OK },
		{ u"ABC", 2, true, U"AB", {}, OK },
		{ u"ABC", -9, true, U"ABC", {}, OK },
		{ u"ABC", INT_MAX, true, U"ABC", {}, OK },
		// Unpaired surrogates are kept and reported.
		{ { 0xd800, 0x0041 }, -1, true, std::u32string{ 0xd800, 'A' }, { note("Unpaired lead surrogate (d800 [trail?] 41)") }, ERR_PARSE_ERROR },
		{ { 0xd800, 0xd801, 0xdc00 }, -1, true, std::u32string{ 0xd800, 0x10400 }, { note("Unpaired lead surrogate (d800 [trail?] d801)") }, ERR_PARSE_ERROR },
		{ { 0xdc00, 0x0041 }, -1, true, std::u32string{ 0xdc00, 'A' }, { note("Unpaired trail surrogate (0 [lead?] dc00)") }, ERR_PARSE_ERROR },
		{ { 0xd83d, 0xde00, 0xde00 }, -1, true, std::u32string{ 0x1f600, 0xde00 }, { note("Unpaired trail surrogate (de00 [lead?] de00)") }, ERR_PARSE_ERROR },
		{ { 0x0041, 0xd800 }, -1, true, std::u32string{ 'A', 0xd800 }, { note("Unpaired lead surrogate (d800 [eol])") }, ERR_PARSE_ERROR },
		{ { 0xd83d, 0xde00 }, 1, true, std::u32string{ 0xd83d }, { note("Unpaired lead surrogate (d83d [eol])") }, ERR_PARSE_ERROR },
		{ { 0xfffe, 0x00d8, 0x4100 }, -1, true, std::u32string{ 0xd800, 'A' }, { note("Unpaired lead surrogate (d800 [trail?] 41)") }, ERR_PARSE_ERROR },
	};
	for (size_t i = 0; i < std_size(cases); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(testing::Message() << "case " << i);
		ErrorCapture cap;
		String s = "<";
		// Heap copy with its terminator, so that over-reads are caught.
		std::vector<char16_t> in(c.input.begin(), c.input.end());
		in.push_back(0);
		EXPECT_EQ(s.append_utf16(in.data(), c.len, c.little_endian), c.result);
		EXPECT_EQ(chars(s), U"<" + c.expected);
		EXPECT_EQ(cap.printed_errors(), c.reports);
	}
}

TEST(StringDecode, Utf16NothingToAppendLeavesStringAlone) {
	ErrorCapture cap;
	const char16_t zero[] = { 0 };
	const char16_t mark[] = { 0xfeff, 0 };
	String s;
	EXPECT_EQ(s.append_utf16(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s.append_utf16(nullptr, 4), ERR_INVALID_DATA);
	EXPECT_EQ(s.append_utf16(zero), OK);
	EXPECT_EQ(s.append_utf16(mark), OK);
	EXPECT_EQ(s.append_utf16(mark, 1), OK);
	EXPECT_EQ(s.append_utf16(u"AB", 0), OK);
	EXPECT_EQ(s.ptr(), nullptr);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(cap.printed_errors().empty());
}

TEST(StringDecode, NullSpanWithLengthIsReportedAndEmpty) {
	ErrorCapture cap;
	String s = "keep";
	s.append_latin1(Span<char>(nullptr, 5));
	EXPECT_EQ(s.append_ascii(Span<char>(nullptr, 5)), OK);
	EXPECT_EQ(s.append_utf32(Span<char32_t>(nullptr, 5)), OK);
	s.append_utf32_unchecked(Span<char32_t>(nullptr, 5));
	EXPECT_TRUE(s == "keep");
	ASSERT_EQ(cap.reports().size(), 4u);
	for (const ErrorCapture::Report &r : cap.reports()) {
		EXPECT_EQ(r.error, "Internal bug, please report: Span was created from nullptr with size > 0. Recovering by using size = 0.");
		EXPECT_EQ(r.function, "Span");
		EXPECT_NE(r.file.find("core/templates/span"), std::string::npos);
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
	}

	// A null NUL-terminated text measures 0 without a report.
	cap.clear();
	s += (const char *)nullptr;
	s += (const char32_t *)nullptr;
	EXPECT_TRUE(s == "keep");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringDecode, HugeSpansAreRefusedWithoutReading) {
	ErrorCapture cap;
	const char byte = 'x';
	const char32_t ch = U'x';
	String s = "keep";
	s.append_latin1(Span<char>(&byte, INT64_MAX));
	EXPECT_EQ(s.append_ascii(Span<char>(&byte, INT64_MAX)), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(s.append_utf32(Span<char32_t>(&ch, INT64_MAX)), ERR_OUT_OF_MEMORY);
	s.append_utf32_unchecked(Span<char32_t>(&ch, (int64_t)INT32_MAX));
	EXPECT_TRUE(s == "keep");
	ASSERT_EQ(cap.reports().size(), 4u);
	for (const ErrorCapture::Report &r : cap.reports()) {
		EXPECT_EQ(r.error, "Condition \"p_length < 0 || p_length > max_length\" is true. Returning: ERR_OUT_OF_MEMORY");
	}

	// Negative counts give an empty view.
	cap.clear();
	s.append_latin1(Span<char>(&byte, -3));
	EXPECT_TRUE(s == "keep");
	EXPECT_TRUE(cap.reports().empty());
}

/* Encoders */

TEST(StringEncode, Ascii) {
	struct Case {
		std::u32string input;
		bool allow_latin1;
		std::vector<uint8_t> expected;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ U"abc", false, { 'a', 'b', 'c' }, {} },
		{ U"a\u00e9", false, { 'a', ' ' }, { note("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1") } },
		{ U"a\u00e9\u00ff", true, { 'a', 0xe9, 0xff }, {} },
		{ U"\u007f\u0080", false, { 0x7f, ' ' }, { note("Invalid unicode codepoint (80), cannot represent as ASCII/Latin-1") } },
		{ U"\u20ac\U0001f600", true, { ' ', ' ' }, { note("Invalid unicode codepoint (20ac), cannot represent as ASCII/Latin-1"), note("Invalid unicode codepoint (1f600), cannot represent as ASCII/Latin-1") } },
	};
	for (size_t i = 0; i < std_size(cases); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(i);
		ErrorCapture cap;
		const CharBuffer out = chars_of(c.input).to_ascii(c.allow_latin1);
		EXPECT_EQ(bytes(out), c.expected);
		EXPECT_EQ(out.size(), (int)c.expected.size() + 1);
		EXPECT_EQ(out.get_data()[out.length()], 0);
		EXPECT_EQ(cap.printed_errors(), c.reports);
	}
	const CharBuffer empty = String().to_ascii(true);
	EXPECT_EQ(empty.size(), 0);
	EXPECT_STREQ(empty.get_data(), "");
}

TEST(StringEncode, Utf8) {
	struct Case {
		std::u32string input;
		std::vector<uint8_t> expected;
		std::vector<uint8_t> lengths;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ U"a\u00e9\u20ac\U0001f600", { 'a', 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xf0, 0x9f, 0x98, 0x80 }, { 1, 2, 3, 4 }, {} },
		{ U"\u007f\u0080\u07ff\u0800\uffff\U00010000", { 0x7f, 0xc2, 0x80, 0xdf, 0xbf, 0xe0, 0xa0, 0x80, 0xef, 0xbf, 0xbf, 0xf0, 0x90, 0x80, 0x80 }, { 1, 2, 2, 3, 3, 4 }, {} },
		{ U"\U0010ffff", { 0xf4, 0x8f, 0xbf, 0xbf }, { 4 }, {} },
		// Stored surrogates and values beyond U+10FFFF are written in the
		// extended forms; only the longer forms are reported.
		{ { 0xd800 }, { 0xed, 0xa0, 0x80 }, { 3 }, {} },
		{ { 0x1fffff }, { 0xf7, 0xbf, 0xbf, 0xbf }, { 4 }, {} },
		{ { 0x200000 }, { 0xf8, 0x88, 0x80, 0x80, 0x80 }, { 5 }, { note("Invalid unicode codepoint (200000)") } },
		{ { 0x3ffffff }, { 0xfb, 0xbf, 0xbf, 0xbf, 0xbf }, { 5 }, { note("Invalid unicode codepoint (3ffffff)") } },
		{ { 0x4000000 }, { 0xfc, 0x84, 0x80, 0x80, 0x80, 0x80 }, { 6 }, { note("Invalid unicode codepoint (4000000)") } },
		{ { 0x7fffffff }, { 0xfd, 0xbf, 0xbf, 0xbf, 0xbf, 0xbf }, { 6 }, { note("Invalid unicode codepoint (7fffffff)") } },
		{ { 'a', 0x80000000, 'b' }, { 'a', 0xef, 0xbf, 0xbd, 'b' }, { 1, 3, 1 }, { crit("Invalid unicode codepoint (80000000), cannot represent as UTF-8"), crit("Non scalar value (80000000)") } },
	};
	for (size_t i = 0; i < std_size(cases); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(i);
		ErrorCapture cap;
		Vector<uint8_t> map;
		const String src = chars_of(c.input);
		const CharBuffer out = src.to_utf8(&map);
		EXPECT_EQ(bytes(out), c.expected);
		EXPECT_EQ(out.size(), (int)c.expected.size() + 1);
		EXPECT_EQ(out.get_data()[out.length()], 0);
		EXPECT_EQ(std::vector<uint8_t>(map.ptr(), map.ptr() + map.size()), c.lengths);
		EXPECT_EQ(cap.printed_errors(), c.reports);
		// Without a map the bytes are the same.
		EXPECT_EQ(bytes(src.to_utf8()), c.expected);
	}

	// An empty String gives no buffer and leaves the map alone.
	Vector<uint8_t> map;
	map.push_back(7);
	const CharBuffer empty = String().to_utf8(&map);
	EXPECT_EQ(empty.size(), 0);
	EXPECT_STREQ(empty.get_data(), "");
	ASSERT_EQ(map.size(), 1);
	EXPECT_EQ(map[0], 7);
}

TEST(StringEncode, Utf16) {
	struct Case {
		std::u32string input;
		std::u16string expected;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ U"A\u20ac\uffff", u"A\u20ac\uffff", {} },
		{ U"\U0001f600", { 0xd83d, 0xde00 }, {} },
		{ U"\U00010000\U0010ffff", { 0xd800, 0xdc00, 0xdbff, 0xdfff }, {} },
		{ { 0xd800, 'a' }, { 0xd800, 'a' }, { note("Unpaired surrogate (d800)") } },
		{ { 0xdfff }, { 0xdfff }, { note("Unpaired surrogate (dfff)") } },
		{ { 'a', 0x110000, 'b' }, { 'a', 0xfffd, 'b' }, { crit("Invalid unicode codepoint (110000), cannot represent as UTF-16") } },
	};
	for (size_t i = 0; i < std_size(cases); i++) {
		const Case &c = cases[i];
		SCOPED_TRACE(i);
		ErrorCapture cap;
		const Char16Buffer out = chars_of(c.input).to_utf16();
		EXPECT_EQ(units(out), c.expected);
		EXPECT_EQ(out.size(), (int)c.expected.size() + 1);
		EXPECT_EQ(out.get_data()[out.length()], 0);
		EXPECT_EQ(cap.printed_errors(), c.reports);
	}
	const Char16Buffer empty = String().to_utf16();
	EXPECT_EQ(empty.size(), 0);
	EXPECT_EQ(empty.get_data()[0], 0);
}

TEST(StringEncode, RoundTripsThroughUtf8AndUtf16) {
	ErrorCapture cap;
	const String src = chars_of(U"plain \u00e9\u07ff\u0800\ud7ff\ue000\uffff \U00010000\U0001f600\U0010ffff end");
	String from8;
	EXPECT_EQ(from8.append_utf8(src.to_utf8().get_data()), OK);
	EXPECT_TRUE(from8 == src);
	String from16;
	EXPECT_EQ(from16.append_utf16(src.to_utf16().get_data()), OK);
	EXPECT_TRUE(from16 == src);
	EXPECT_TRUE(cap.printed_errors().empty());
}

// Every scalar value survives the trip through UTF-8, whichever decoding
// path its length takes.
TEST(StringEncode, EveryScalarValueRoundTripsThroughUtf8) {
	ErrorCapture cap;
	std::u32string all;
	for (char32_t c = 1; c <= 0x10ffff; c++) {
		if (c < 0xd800 || c > 0xdfff) {
			all.push_back(c);
		}
	}
	const String src = chars_of(all);
	const CharBuffer bytes = src.to_utf8();
	String back;
	EXPECT_EQ(back.append_utf8(bytes.get_data(), bytes.length()), OK);
	EXPECT_EQ(chars(back), all);
	EXPECT_TRUE(cap.printed_errors().empty());
}

// Text taken from the String's own buffer stays valid while the String grows
// or is reassigned from it.
TEST(StringOwnData, AppendAndAssignFromOwnCharacters) {
	String s = "abc";
	s += s.get_data();
	EXPECT_EQ(s, "abcabc");

	String t = "hello";
	t.append_utf32_unchecked(Span<char32_t>(t.get_data() + 1, 3));
	EXPECT_EQ(t, "helloell");

	String u = "xyz";
	u = u.get_data() + 1;
	EXPECT_EQ(u, "yz");
}
