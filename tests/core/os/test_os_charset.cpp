#include "core/os/os.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes(const Vector<uint8_t> &p_array) {
	return std::vector<uint8_t>(p_array.ptr(), p_array.ptr() + p_array.size());
}

Vector<uint8_t> packed(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> array;
	for (uint8_t b : p_bytes) {
		array.push_back(b);
	}
	return array;
}

String utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

std::string text(const String &p_string) {
	return p_string.to_utf8().get_data();
}

// Sets LC_ALL for the test's lifetime: the empty encoding name follows the
// environment's locale.
class LocaleEnv {
	std::string saved;
	bool had = false;

public:
	explicit LocaleEnv(const char *p_locale) {
		const char *old = getenv("LC_ALL");
		had = old != nullptr;
		if (had) {
			saved = old;
		}
		setenv("LC_ALL", p_locale, 1);
	}
	~LocaleEnv() {
		if (had) {
			setenv("LC_ALL", saved.c_str(), 1);
		} else {
			unsetenv("LC_ALL");
		}
	}
};

std::string failure_text(int p_err) {
	return "Conversion failed: " + std::to_string(p_err) + " - " + strerror(p_err);
}

} // namespace

TEST(OSCharset, ConvertsBothWaysThroughNamedSets) {
	ErrorCapture capture;
	const OS *os = OS::get_singleton();
	ASSERT_NE(os, nullptr);

	struct Case {
		const char *encoding;
		const char *text;
		std::vector<uint8_t> encoded; // Without the terminating NUL.
		std::vector<uint8_t> nul;
	};
	const Case cases[] = {
		{ "UTF-8", "Grüße €", { 'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e', ' ', 0xE2, 0x82, 0xAC }, { 0 } },
		{ "ISO-8859-1", "Grüße", { 'G', 'r', 0xFC, 0xDF, 'e' }, { 0 } },
		{ "ISO-8859-1", "abc", { 97, 98, 99 }, { 0 } },
		{ "UTF-16LE", "Grüße €", { 'G', 0, 'r', 0, 0xFC, 0, 0xDF, 0, 'e', 0, ' ', 0, 0xAC, 0x20 }, { 0, 0 } },
		// Two bytes a character become three in UTF-8: the output grows, also
		// for a lone character whose form is longer than the whole input.
		{ "SHIFT_JIS", "日本語のテキスト", { 0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x82, 0xCC, 0x83, 0x65, 0x83, 0x4C, 0x83, 0x58, 0x83, 0x67 }, { 0 } },
		{ "SHIFT_JIS", "日", { 0x93, 0xFA }, { 0 } },
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> with_nul = c.encoded;
		with_nul.insert(with_nul.end(), c.nul.begin(), c.nul.end());
		EXPECT_EQ(bytes(utf8(c.text).to_multibyte_char_buffer(c.encoding)), with_nul) << c.encoding << " " << c.text;
		EXPECT_EQ(text(os->multibyte_to_string(c.encoding, packed(c.encoded))), c.text) << c.encoding;
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST(OSCharset, EmptyInputsGiveEmptyResults) {
	ErrorCapture capture;
	const OS *os = OS::get_singleton();
	EXPECT_TRUE(String().to_multibyte_char_buffer("ISO-8859-1").is_empty());
	EXPECT_TRUE(os->multibyte_to_string("SHIFT_JIS", Vector<uint8_t>()).is_empty());
	EXPECT_TRUE(capture.reports().empty());
}

TEST(OSCharset, FailuresAreReportedAndEmpty) {
	ErrorCapture capture;
	const OS *os = OS::get_singleton();

	EXPECT_TRUE(utf8("abc").to_multibyte_char_buffer("NO-SUCH-CHARSET").is_empty());
	EXPECT_TRUE(os->multibyte_to_string("NO-SUCH-CHARSET", packed({ 'a' })).is_empty());
	// A character the target cannot hold, and bytes invalid in the source.
	EXPECT_TRUE(utf8("5 €").to_multibyte_char_buffer("ISO-8859-1").is_empty());
	EXPECT_TRUE(os->multibyte_to_string("UTF-8", packed({ 'a', 0xFF, 'b' })).is_empty());
	// A character cut short at the end of the input.
	EXPECT_TRUE(os->multibyte_to_string("SHIFT_JIS", packed({ 'a', 0x93 })).is_empty());

	struct Expected {
		const char *function;
		std::string error;
		std::string message;
	};
	const Expected expected[] = {
		{ "string_to_multibyte", "Condition \"ctx == (nr_iconv_t)(-1)\" is true. Returning: PackedByteArray()", "Conversion failed: Unknown encoding" },
		{ "multibyte_to_string", "Condition \"ctx == (nr_iconv_t)(-1)\" is true. Returning: String()", "Conversion failed: Unknown encoding" },
		{ "string_to_multibyte", "Method/function failed. Returning: PackedByteArray()", failure_text(EILSEQ) },
		{ "multibyte_to_string", "Method/function failed. Returning: String()", failure_text(EILSEQ) },
		{ "multibyte_to_string", "Method/function failed. Returning: String()", failure_text(EINVAL) },
	};
	ASSERT_EQ(capture.reports().size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(capture.reports()[i].function, expected[i].function) << i;
		EXPECT_EQ(capture.reports()[i].error, expected[i].error) << i;
		EXPECT_EQ(capture.reports()[i].message, expected[i].message) << i;
	}
}

TEST(OSCharset, EmptyNameUsesTheLocalesSet) {
	ErrorCapture capture;
	const OS *os = OS::get_singleton();
	{
		LocaleEnv env("C.UTF-8");
		EXPECT_EQ(bytes(utf8("é").to_multibyte_char_buffer()), (std::vector<uint8_t>{ 0xC3, 0xA9, 0 }));
		EXPECT_EQ(text(os->multibyte_to_string("", packed({ 0xC3, 0xA9 }))), "é");
		EXPECT_TRUE(capture.reports().empty());
	}
	{
		// The C locale's set is ASCII.
		LocaleEnv env("C");
		EXPECT_EQ(bytes(utf8("abc").to_multibyte_char_buffer()), (std::vector<uint8_t>{ 'a', 'b', 'c', 0 }));
		EXPECT_TRUE(utf8("é").to_multibyte_char_buffer().is_empty());
		EXPECT_TRUE(os->multibyte_to_string("", packed({ 0xC3, 0xA9 })).is_empty());
		ASSERT_EQ(capture.reports().size(), 2u);
		EXPECT_EQ(capture.reports()[0].message, failure_text(EILSEQ));
		EXPECT_EQ(capture.reports()[1].message, failure_text(EILSEQ));
	}
}
