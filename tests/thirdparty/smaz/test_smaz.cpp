#include "thirdparty/smaz/smaz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned char> compress(const std::string &p_in) {
	std::vector<char> out(p_in.size() * 2 + 16);
	const int len = smaz_compress(p_in.data(), (int)p_in.size(), out.data(), (int)out.size());
	EXPECT_GE(len, 0);
	EXPECT_LE(len, (int)out.size());
	return std::vector<unsigned char>(out.begin(), out.begin() + len);
}

std::string decompress(const std::vector<unsigned char> &p_in, int p_capacity) {
	std::string out(p_capacity, '\0');
	const int len = smaz_decompress((const char *)p_in.data(), (int)p_in.size(), out.data(), p_capacity);
	EXPECT_GE(len, 0);
	EXPECT_LE(len, p_capacity);
	out.resize(len < 0 ? 0 : len);
	return out;
}

} // namespace

TEST(Smaz, CodebookEntriesAndVerbatimMarkers) {
	struct Case {
		std::string in;
		std::vector<unsigned char> out;
	};
	const std::vector<Case> cases = {
		{ "the", { 1 } },
		{ " ", { 0 } },
		{ "http://", { 67 } },
		{ ".com", { 253 } },
		// The longest entry wins: "the " is "the" and " ", not "th" and "e ".
		{ "the ", { 1, 0 } },
		{ "e, ", { 245 } },
		// Bytes without an entry go out verbatim: one alone, or as a run.
		{ std::string("\x01", 1), { 254, 1 } },
		{ std::string("\x01\x02\x03", 3), { 255, 2, 1, 2, 3 } },
		{ std::string("\x01the\x02", 5), { 254, 1, 1, 254, 2 } },
		// The terminating zero byte of a stored text.
		{ std::string("a\0", 2), { 4, 254, 0 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.in);
		EXPECT_EQ(compress(c.in), c.out);
	}
}

TEST(Smaz, LongVerbatimRunsAreSplitAt256Bytes) {
	const std::string in(300, '\x01');
	const std::vector<unsigned char> out = compress(in);
	ASSERT_EQ(out.size(), 2u + 256u + 2u + 44u);
	EXPECT_EQ(out[0], 255);
	EXPECT_EQ(out[1], 255);
	EXPECT_EQ(out[258], 255);
	EXPECT_EQ(out[259], 43);
	EXPECT_EQ(decompress(out, 300), in);
}

TEST(Smaz, RoundTripOfTextsAndBytes) {
	std::string all_bytes;
	for (int i = 0; i < 256; i++) {
		all_bytes += (char)i;
	}
	const std::vector<std::string> texts = {
		"This is a small string",
		"The quick brown fox jumps over the lazy dog.",
		"Ceci n'est pas une pipe, c'est une traduction.",
		"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\x96\xE7\x95\x8C",
		"<div>http://example.com</div>\r\n",
		std::string("with the zero\0", 14),
		all_bytes,
	};
	for (const std::string &text : texts) {
		SCOPED_TRACE(text);
		const std::vector<unsigned char> out = compress(text);
		EXPECT_EQ(decompress(out, (int)text.size()), text);
	}
	// English text shrinks.
	EXPECT_LT(compress(texts[0]).size(), texts[0].size());
}

TEST(Smaz, OutputThatDoesNotFitIsReported) {
	const std::string text = "\x01\x02\x03\x04";
	char out[8];
	// The run needs 6 bytes.
	EXPECT_GT(smaz_compress(text.data(), 4, out, 5), 5);
	EXPECT_EQ(smaz_compress(text.data(), 4, out, 6), 6);
	// A codebook byte that no longer fits.
	EXPECT_GT(smaz_compress("the the", 7, out, 2), 2);

	const std::vector<unsigned char> compressed = compress("the weather");
	char small[4];
	EXPECT_GT(smaz_decompress((const char *)compressed.data(), (int)compressed.size(), small, 4), 4);
}

TEST(Smaz, TruncatedVerbatimMarkersAreMalformed) {
	const std::vector<std::vector<unsigned char>> inputs = {
		{ 254 },
		{ 255 },
		{ 255, 3, 'a', 'b' },
		{ 1, 254 },
	};
	char out[16];
	for (const std::vector<unsigned char> &in : inputs) {
		EXPECT_EQ(smaz_decompress((const char *)in.data(), (int)in.size(), out, 16), -1);
	}
}
