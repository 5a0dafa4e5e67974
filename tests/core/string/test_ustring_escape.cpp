#include "core/string/ustring.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

String from_utf8(const char *p_utf8) {
	String ret;
	ret.append_utf8(p_utf8);
	return ret;
}

// Stores the characters as they are, surrogates and values past U+10FFFF
// included (appending would validate them).
String from_chars(std::initializer_list<char32_t> p_chars) {
	String ret;
	ret.resize((int64_t)p_chars.size() + 1);
	char32_t *dst = ret.ptrw();
	for (char32_t c : p_chars) {
		*dst++ = c;
	}
	*dst = 0;
	return ret;
}

} // namespace

TEST(StringEscape, CEscape) {
	struct Case {
		const char *text;
		const char *escaped;
	};
	const Case cases[] = {
		{ "\t\"", "\\t\\\"" },
		{ "\\", "\\\\" },
		{ "\a\b\f\n\r\t\v", "\\a\\b\\f\\n\\r\\t\\v" },
		{ "it's", "it\\'s" },
		{ "plain", "plain" },
		// Backslashes come first, so an escaped character is not doubled.
		{ "\\\n", "\\\\\\n" },
		{ "\x01?", "\x01?" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		const String text(c.text);
		EXPECT_EQ(utf8(text.c_escape()), c.escaped) << c.escaped;
		EXPECT_EQ(text.c_escape().c_unescape(), text) << c.escaped;
	}
}

TEST(StringEscape, CUnescape) {
	struct Case {
		const char *text;
		const char *unescaped;
	};
	const Case cases[] = {
		// "\n" is undone before "\\", so an escaped backslash followed by n
		// gives a backslash and a line feed.
		{ "\\\\n", "\\\n" },
		{ "\\x41", "\\x41" },
		{ "\\101", "\\101" },
		{ "\\?", "\\?" },
		{ "\\'\\\"", "'\"" },
		{ "\\a\\b\\f\\n\\r\\t\\v", "\a\b\f\n\r\t\v" },
		{ "trailing\\", "trailing\\" },
		{ "\\\\\\\\", "\\\\" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.text).c_unescape()), c.unescaped) << c.text;
	}
}

TEST(StringEscape, CEscapeKeepNewlines) {
	EXPECT_EQ(utf8(String("a\n\"b\"\\\t").c_escape_keep_newlines()), "a\n\\\"b\\\"\\\\\t");
	EXPECT_EQ(utf8(String("'").c_escape_keep_newlines()), "'");
}

TEST(StringEscape, JsonEscape) {
	struct Case {
		const char *text;
		const char *escaped;
	};
	const Case cases[] = {
		{ "\v", "\\v" },
		{ "a/b", "a/b" },
		{ "\b\f\n\r\t", "\\b\\f\\n\\r\\t" },
		{ "\"q\"\\", "\\\"q\\\"\\\\" },
		// Only the listed characters are escaped.
		{ "\a\x01'", "\a\x01'" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.text).json_escape()), c.escaped) << c.escaped;
	}
	EXPECT_EQ(from_utf8("ä€").json_escape(), from_utf8("ä€"));
}

TEST(StringEscape, XmlEscape) {
	EXPECT_EQ(utf8(String("a<b & 'c'").xml_escape(false)), "a&lt;b &amp; 'c'");
	EXPECT_EQ(utf8(String("a<b & 'c'").xml_escape(true)), "a&lt;b &amp; &apos;c&apos;");
	EXPECT_EQ(utf8(String("\"x\">").xml_escape()), "\"x\"&gt;");
	EXPECT_EQ(utf8(String("\"x\">").xml_escape(true)), "&quot;x&quot;&gt;");
	// "&" goes first, so the entities written afterwards are not escaped again.
	EXPECT_EQ(utf8(String("&lt;").xml_escape()), "&amp;lt;");
	const String text("<a href=\"x&y\">it's</a>");
	EXPECT_EQ(text.xml_escape(true).xml_unescape(), text);
}

TEST(StringEscape, XmlUnescape) {
	struct Case {
		const char *text;
		const char *unescaped;
	};
	const Case cases[] = {
		{ "&lt;&gt;&amp;&quot;&apos;", "<>&\"'" },
		{ "&#65;&#x42;", "AB" },
		{ "&#x4a;&#x4A;", "JJ" },
		{ "&#X42;", "&#X42;" },
		{ "&#x;", "&#x;" },
		{ "&#0;", "&#0;" },
		{ "&#x0;", "&#x0;" },
		{ "&#;", "&#;" },
		{ "&amp", "&amp" },
		{ "&lt", "&lt" },
		{ "&", "&" },
		{ "&&lt;", "&<" },
		{ "&foo;", "&foo;" },
		{ "&#x4g;", "&#x4g;" },
		{ "&#6a;", "&#6a;" },
		{ "&#65", "&#65" },
		{ "&#x41", "&#x41" },
		{ "&#x000000041;", "A" },
		{ "&#0065;", "A" },
		{ "a&amp;lt;b", "a&lt;b" },
		{ "no entities", "no entities" },
		{ "", "" },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.text).xml_unescape()), c.unescaped) << c.text;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringEscape, XmlUnescapeNumericRanges) {
	// Values are stored as they are, whether or not they are Unicode scalars.
	struct Case {
		const char *text;
		char32_t expected;
	};
	const Case cases[] = {
		{ "&#x1F600;", 0x1F600 },
		{ "&#128512;", 0x1F600 },
		{ "&#xD800;", 0xD800 },
		{ "&#xFFFFFFFF;", 0xFFFFFFFF },
		{ "&#4294967295;", 0xFFFFFFFF },
		{ "&#x0FFFFFFF;", 0x0FFFFFFF },
	};
	for (const Case &c : cases) {
		const String decoded = String(c.text).xml_unescape();
		ASSERT_EQ(decoded.length(), 1) << c.text;
		EXPECT_EQ((uint32_t)decoded[0], (uint32_t)c.expected) << c.text;
	}

	// Beyond 32 bits the reference stays as text.
	ErrorCapture cap;
	EXPECT_EQ(utf8(String("&#x100000000;").xml_unescape()), "&#x100000000;");
	EXPECT_EQ(utf8(String("&#4294967296;").xml_unescape()), "&#4294967296;");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringEscape, XmlUnescapeDecimalBeyond64BitsIsReportedOnce) {
	ErrorCapture cap;
	EXPECT_EQ(utf8(String("&#99999999999999999999;&lt;").xml_unescape()), "&#99999999999999999999;<");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large.");
}

TEST(StringEscape, UriEncode) {
	struct Case {
		const char *text;
		const char *encoded;
	};
	const Case cases[] = {
		{ "a b/ä", "a%20b%2F%C3%A4" },
		{ "-._~", "-._~" },
		{ "AZaz09", "AZaz09" },
		{ "+%&=?#", "%2B%25%26%3D%3F%23" },
		{ "\x7f", "%7F" },
		{ "😀", "%F0%9F%98%80" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		const String text = from_utf8(c.text);
		EXPECT_EQ(utf8(text.uri_encode()), c.encoded) << c.text;
		EXPECT_EQ(text.uri_encode().uri_decode(), text) << c.text;
	}
}

TEST(StringEscape, UriDecode) {
	struct Case {
		const char *text;
		const char *decoded;
		const char *file_decoded;
	};
	const Case cases[] = {
		{ "a+b%20c", "a b c", "a+b c" },
		{ "a+b", "a b", "a+b" },
		// Lower-case hexadecimal digits do not form an escape.
		{ "%2f", "%2f", "%2f" },
		{ "%zz", "%zz", "%zz" },
		{ "%4z", "%4z", "%4z" },
		{ "%41+b", "A b", "A+b" },
		{ "%2F", "/", "/" },
		{ "100%", "100%", "100%" },
		{ "%4", "%4", "%4" },
		{ "%%41", "%A", "%A" },
		{ "%C3%A4", "ä", "ä" },
		{ "%F0%9F%98%80", "😀", "😀" },
		// Upper-case letters pass the first test but stop the hexadecimal read.
		{ "%4Gx", "\x04x", "\x04x" },
		{ "%-1", "%-1", "%-1" },
		{ "%2B", "+", "+" },
		{ "", "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.text).uri_decode()), c.decoded) << c.text;
		EXPECT_EQ(utf8(String(c.text).uri_file_decode()), c.file_decoded) << c.text;
	}
	EXPECT_EQ(from_utf8("ä%20").uri_decode(), from_utf8("ä "));
}

TEST(StringEscape, UriDecodeMalformedUtf8IsReplacedAndReported) {
	ErrorCapture cap;
	const String decoded = String("a%C3b").uri_decode();
	EXPECT_EQ(decoded, from_chars({ 'a', 0xFFFD, 'b' }));
	EXPECT_FALSE(cap.printed_errors().empty());
}

TEST(StringEscape, QuoteKeyIfNeeded) {
	struct Case {
		const char *key;
		const char *quoted;
	};
	const Case cases[] = {
		{ "key", "key" },
		{ "", "" },
		{ "a/b.c-d_e", "a/b.c-d_e" },
		{ "my key", "\"my key\"" },
		{ "a\"b", "\"a\\\"b\"" },
		{ "a\\b", "a\\b" },
		{ "a;b", "\"a;b\"" },
		{ "a=b", "\"a=b\"" },
		{ "[a]", "\"[a]\"" },
		{ "a\\b c", "\"a\\\\b c\"" },
		{ "tab\t", "\"tab\t\"" },
		{ "line\n", "\"line\n\"" },
		{ "~!", "~!" },
		{ "\x7f", "\"\x7f\"" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.key).quote_key_if_needed()), c.quoted) << c.key;
	}
	EXPECT_EQ(utf8(from_utf8("clé").quote_key_if_needed()), "\"clé\"");
}
