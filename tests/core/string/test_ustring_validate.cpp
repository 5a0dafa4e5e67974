#include "core/io/ip_address.h"
#include "core/math/color.h"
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

TEST(StringValidate, HexNumber) {
	struct Case {
		const char *text;
		bool with_prefix;
		bool valid;
	};
	const Case cases[] = {
		{ "ff", false, true },
		{ "-FF", false, true },
		{ "+09aF", false, true },
		{ "0x1A", true, true },
		{ "-0x1A", true, true },
		{ "0x1A", false, false },
		{ "0X1A", true, false },
		{ "0x", true, false },
		{ "-0x", true, false },
		{ "1A", true, false },
		{ "+", false, false },
		{ "-", false, false },
		{ "+-1", false, false },
		{ "g", false, false },
		{ "f", false, true },
		{ "f", true, false },
		{ "", false, false },
		{ "", true, false },
		{ "12 ", false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_hex_number(c.with_prefix), c.valid) << c.text << " with_prefix=" << c.with_prefix;
	}
}

TEST(StringValidate, Float) {
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{ "1.5e-3", true },
		{ "-.5", true },
		{ ".5", true },
		{ "5.", true },
		{ "1e", true },
		{ "1e+", true },
		{ "1E5", true },
		{ "+3", true },
		{ "e5", false },
		{ ".", false },
		{ ".e5", false },
		{ "1.2.3", false },
		{ "1e5.0", false },
		{ "1e+-5", false },
		{ "1e5+", false },
		{ "1e5e5", false },
		{ "+", false },
		{ "-", false },
		{ "", false },
		{ "1 ", false },
		{ "inf", false },
		{ "--1", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_float(), c.valid) << c.text;
	}
}

TEST(StringValidate, Identifiers) {
	struct Case {
		const char *text;
		bool ascii;
		bool unicode;
	};
	const Case cases[] = {
		{ "_a1", true, true },
		{ "_", true, true },
		{ "a", true, true },
		{ "1a", false, false },
		{ "a-b", false, false },
		{ "a b", false, false },
		{ "", false, false },
		{ "é", false, true },
		{ "名前", false, true },
		{ "aé", false, true },
		// U+0E33 may only continue an identifier.
		{ "ำ", false, false },
		{ "aำ", false, true },
		// U+2118 and U+212E start identifiers.
		{ "℘", false, true },
		{ "℮x", false, true },
		// U+037A, U+309B and U+2E2F are in neither set.
		{ "aͺ", false, false },
		{ "a゛", false, false },
		{ "aⸯ", false, false },
	};
	for (const Case &c : cases) {
		const String text = from_utf8(c.text);
		EXPECT_EQ(text.is_valid_ascii_identifier(), c.ascii) << c.text;
		EXPECT_EQ(text.is_valid_unicode_identifier(), c.unicode) << c.text;
	}
}

TEST(StringValidate, IdentifierTableEdges) {
	struct Case {
		char32_t c;
		bool start;
		bool cont;
	};
	const Case cases[] = {
		{ 0x1885, true, true },
		{ 0x2118, true, true },
		{ 0x212E, true, true },
		{ 0x0E33, false, true },
		{ 0x037A, false, false },
		{ 0x309B, false, false },
		{ 0x309C, false, false },
		{ 0x2E2F, false, false },
		{ 0xFC5E, false, false },
		{ 0x00B7, false, true },
		{ '0', false, true },
		{ '9', false, true },
		{ '@', false, false },
		// First and last ranges of the tables.
		{ 'A', true, true },
		{ 'z', true, true },
		{ 0x33479, true, true },
		{ 0x3347A, false, false },
		{ 0x31350, true, true },
		{ 0x3134F, false, false },
		{ 0xE0100, false, true },
		{ 0xE01EF, false, true },
		{ 0xE01F0, false, false },
		{ 0x10FFFF, false, false },
		{ 0x110000, false, false },
	};
	for (const Case &c : cases) {
		const String alone = from_chars({ c.c });
		const String after = from_chars({ 'a', c.c });
		EXPECT_EQ(alone.is_valid_unicode_identifier(), c.start) << std::hex << (uint32_t)c.c;
		EXPECT_EQ(after.is_valid_unicode_identifier(), c.cont) << std::hex << (uint32_t)c.c;
	}
}

TEST(StringValidate, ToIdentifier) {
	struct Case {
		const char *text;
		const char *ascii;
		const char *unicode;
	};
	const Case cases[] = {
		{ "1abc", "_1abc", "_1abc" },
		{ "a-b c", "a_b_c", "a_b_c" },
		{ "", "_", "_" },
		{ "1é", "_1_", "_1é" },
		{ "é", "_", "é" },
		{ "ok_1", "ok_1", "ok_1" },
		// U+0E33 may continue but not start: an "_" goes in front.
		{ "ำ", "_", "_ำ" },
		{ "-", "_", "__" },
		{ "a.b", "a_b", "a_b" },
	};
	for (const Case &c : cases) {
		const String text = from_utf8(c.text);
		EXPECT_EQ(utf8(text.to_ascii_identifier()), c.ascii) << c.text;
		EXPECT_EQ(utf8(text.to_unicode_identifier()), c.unicode) << c.text;
		EXPECT_TRUE(text.to_ascii_identifier().is_valid_ascii_identifier()) << c.text;
		EXPECT_TRUE(text.to_unicode_identifier().is_valid_unicode_identifier()) << c.text;
	}
}

TEST(StringValidate, ScalarValues) {
	struct Case {
		char32_t c;
		bool scalar;
	};
	const Case cases[] = {
		{ 0xD7FF, true },
		{ 0xD800, false },
		{ 0xDBFF, false },
		{ 0xDC00, false },
		{ 0xDFFF, false },
		{ 0xE000, true },
		{ 0x10FFFF, true },
		{ 0x110000, false },
		{ 0xFFFFFFFF, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(from_chars({ 'a', c.c, 'b' }).has_only_scalar_values(), c.scalar) << std::hex << (uint32_t)c.c;
	}
	EXPECT_TRUE(String().has_only_scalar_values());
	EXPECT_TRUE(from_utf8("plain ä 😀").has_only_scalar_values());
}

TEST(StringValidate, Filename) {
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{ "file.txt", true },
		{ "a b", true },
		{ ".hidden", true },
		{ " file.txt", false },
		{ "file.txt ", false },
		{ "file\t", false },
		{ "", false },
		{ "a:b", false },
		{ "a/b", false },
		{ "a\\b", false },
		{ "a?", false },
		{ "a*", false },
		{ "a\"", false },
		{ "a|b", false },
		{ "50%", false },
		{ "<a", false },
		{ "a>", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_filename(), c.valid) << c.text;
	}
}

TEST(StringValidate, ValidateFilename) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ " a:b?.txt ", "a_b_.txt" },
		{ ":/\\?*\"|%<>", "__________" },
		{ "fine.txt", "fine.txt" },
		{ "\t x \n", "x" },
		{ "   ", "" },
	};
	for (const Case &c : cases) {
		const String validated = String(c.text).validate_filename();
		EXPECT_EQ(utf8(validated), c.expected) << c.text;
		if (!validated.is_empty()) {
			EXPECT_TRUE(validated.is_valid_filename()) << c.text;
		}
	}
}

TEST(StringValidate, NodeNames) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ "a.b@c", "a_b_c" },
		{ ".:@/\"%", "______" },
		{ "ok", "ok" },
		{ "a b-c_d", "a b-c_d" },
		{ "a\\b", "a\\b" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(utf8(String(c.text).validate_node_name()), c.expected) << c.text;
	}

	// Nothing to replace: the very same buffer comes back.
	const String ok("ok");
	EXPECT_EQ(ok.validate_node_name().ptr(), ok.ptr());

	EXPECT_EQ(utf8(String::list_invalid_node_name_characters(false)), ". : @ / \" %");
	EXPECT_EQ(utf8(String::list_invalid_node_name_characters(true)), ". : / \" %");
}

TEST(StringValidate, HtmlColor) {
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		{ "#abc", true },
		{ "abc", true },
		{ "#ABCD", true },
		{ "ff8000", true },
		{ "#ff800080", true },
		{ "#0123456789", false },
		{ "abcde", false },
		{ "#ggg", false },
		{ "#", false },
		{ "", false },
		{ "##abc", false },
		{ "#12345", false },
		{ "1234567", false },
		{ " abc", false },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_html_color(), c.valid) << c.text;
		EXPECT_EQ(Color::html_is_valid(c.text), c.valid) << c.text;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringValidate, IpAddress) {
	struct Case {
		const char *text;
		bool valid;
	};
	const Case cases[] = {
		// IPv4.
		{ "10.0.0.1", true },
		{ "255.255.255.255", true },
		{ "0.0.0.0", true },
		{ "0001.2.3.4", true },
		{ "01.002.0003.4", true },
		{ "256.1.1.1", false },
		{ "1.2.3.0256", false },
		{ "1.2.3", false },
		{ "1.2.3.4.5", false },
		{ "1..2.3", false },
		{ ".1.2.3", false },
		{ "1.2.3.", false },
		{ " 1.2.3.4", false },
		{ "1.2.3.4a", false },
		{ "+1.2.3.4", false },
		{ "localhost", false },
		{ "*", false },
		{ "", false },
		// IPv6.
		{ "::", true },
		{ "::1", true },
		{ "1::", true },
		{ "1::2", true },
		{ "::0001", true },
		{ "2001:DB8::1", true },
		{ "1:2:3:4:5:6:7:8", true },
		{ "1:2:3:4:5:6:7::", true },
		{ "::1:2:3:4:5:6:7", true },
		{ "1::2:3:4:5:6:7:8", true },
		{ "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true },
		{ ":::", false },
		{ "1:::2", false },
		{ "1::2::3", false },
		{ ":1::", false },
		{ ":1:2:3:4:5:6:7", false },
		{ "1::2:", false },
		{ "12345::", false },
		{ "1:2:3:4:5:6:7", false },
		{ "1:2:3:4:5:6:7:8:9", false },
		{ "1:2:3:4:5:6:7:8::", false },
		{ "::1:2:3:4:5:6:7:8", false },
		{ "fe80::1%en0", false },
		{ "g::1", false },
		{ " ::1", false },
		// IPv4-mapped tails.
		{ "::ffff:1.2.3.4", true },
		{ "::FFFF:1.2.3.4", true },
		{ "0:0:0:0:0:ffff:1.2.3.4", true },
		{ "ffff::1.2.3.4", true },
		{ "::ffff:001.2.3.4", true },
		{ "::ffff:1.0002.3.4", true },
		{ "::ffff:0001.2.3.4", false },
		{ "::1.2.3.4", false },
		{ "1::ffff:1.2.3.4", false },
		{ "::fffe:1.2.3.4", false },
		{ "0:0:0:0:ffff:1.2.3.4", false },
		{ "::ffff:1.2.3", false },
		{ "::ffff:256.2.3.4", false },
		{ "::ffff:1.2.3.4:5", false },
		// Length limits: 39 characters for IPv6, 15 for IPv4.
		{ "0000:0000:0000:0000:0000:0000:0000:0001", true },
		{ "0000:0000:0000:0000:0000:ffff:1.2.3.4", true },
		{ "0000:0000:0000:0000:0000:ffff:100.200.100.200", false },
		{ "000.000.000.000", true },
		{ "0000.000.000.000", false },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_ip_address(), c.valid) << c.text;
		EXPECT_EQ(IPAddress::is_valid_ip_address(c.text), c.valid) << c.text;
	}
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(cap.printed().empty());
}
