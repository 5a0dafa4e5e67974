#include "core/io/compression.h"
#include "core/templates/vector.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Text-like data with repeats and a stretch of noise, so that every codec
// has both matches and literals to handle.
std::vector<uint8_t> mixed_data(size_t p_size, uint32_t p_seed = 1) {
	std::vector<uint8_t> data(p_size);
	uint32_t state = p_seed;
	const char *words[] = { "engine ", "block ", "stream ", "compressed ", "data ", "\n" };
	size_t i = 0;
	while (i < p_size) {
		state = state * 1664525u + 1013904223u;
		if ((state >> 28) < 3) {
			for (int k = 0; k < 24 && i < p_size; k++) {
				state = state * 1664525u + 1013904223u;
				data[i++] = uint8_t(state >> 24);
			}
		} else {
			const char *w = words[(state >> 16) % 6];
			for (size_t k = 0; w[k] && i < p_size; k++) {
				data[i++] = uint8_t(w[k]);
			}
		}
	}
	return data;
}

std::vector<uint8_t> compress(const std::vector<uint8_t> &p_src, Compression::Mode p_mode) {
	const int64_t max = Compression::get_max_compressed_buffer_size((int64_t)p_src.size(), p_mode);
	EXPECT_GT(max, 0);
	std::vector<uint8_t> out((size_t)max);
	const int64_t n = Compression::compress(out.data(), p_src.data(), (int64_t)p_src.size(), p_mode);
	EXPECT_GT(n, 0);
	EXPECT_LE(n, max);
	out.resize(n > 0 ? (size_t)n : 0);
	return out;
}

Vector<uint8_t> to_vector(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> v;
	v.resize((int64_t)p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return v;
}

const char *const FASTLZ_SIZE_MESSAGE = "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *const DEFLATE_SIZE_MESSAGE = "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";

// "abcdefgh" 5000 times (40000 bytes), and "Hello, Brotli! ", as Brotli
// streams.
const uint8_t BROTLI_REPEATS[] = { 0x1b, 0x3f, 0x9c, 0xf8, 0xc5, 0x01, 0xc7, 0x80, 0xb8, 0x3e, 0x7e, 0x0b, 0x07, 0xc8, 0x4f, 0x02, 0x80, 0x72, 0xba, 0x03 };
const uint8_t BROTLI_HELLO[] = { 0x0b, 0x07, 0x80, 0x48, 0x65, 0x6c, 0x6c, 0x6f, 0x2c, 0x20, 0x42, 0x72, 0x6f, 0x74, 0x6c, 0x69, 0x21, 0x20, 0x03 };

} // namespace

TEST(Compression, RoundTripsInEveryWritableMode) {
	const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	const size_t sizes[] = { 1, 5, 15, 16, 17, 100, 4096, 70000, 300000 };
	for (Compression::Mode mode : modes) {
		for (size_t size : sizes) {
			SCOPED_TRACE(testing::Message() << "mode " << mode << " size " << size);
			const std::vector<uint8_t> src = mixed_data(size, (uint32_t)size);
			const std::vector<uint8_t> packed = compress(src, mode);
			std::vector<uint8_t> out(size);
			const int64_t n = Compression::decompress(out.data(), (int64_t)size, packed.data(), (int64_t)packed.size(), mode);
			ASSERT_EQ(n, (int64_t)size);
			EXPECT_EQ(out, src);
		}
	}
}

TEST(Compression, FastLzPadsShortSourcesAndSizesItsBuffer) {
	const std::vector<uint8_t> five = { 'a', 'b', 'c', 'd', 'e' };
	const std::vector<uint8_t> packed = compress(five, Compression::MODE_FASTLZ);
	// The five bytes went in with eleven zero bytes behind them.
	std::vector<uint8_t> sixteen(16);
	EXPECT_EQ(Compression::decompress(sixteen.data(), 16, packed.data(), (int64_t)packed.size(), Compression::MODE_FASTLZ), 16);
	EXPECT_EQ(sixteen, (std::vector<uint8_t>{ 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
	std::vector<uint8_t> out(5);
	EXPECT_EQ(Compression::decompress(out.data(), 5, packed.data(), (int64_t)packed.size(), Compression::MODE_FASTLZ), 5);
	EXPECT_EQ(out, five);

	const struct {
		int64_t size;
		int64_t max;
	} bounds[] = { { 0, 66 }, { 63, 66 }, { 64, 67 }, { 100, 106 }, { 2147483647, 2147483647 + (int64_t)2147483647 * 6 / 100 } };
	for (const auto &b : bounds) {
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(b.size, Compression::MODE_FASTLZ), b.max) << b.size;
	}
}

TEST(Compression, SizeLimitsOfFastLzAndZlib) {
	const int64_t too_big = 2147483648LL;
	const struct {
		Compression::Mode mode;
		const char *message;
	} cases[] = { { Compression::MODE_FASTLZ, FASTLZ_SIZE_MESSAGE }, { Compression::MODE_DEFLATE, DEFLATE_SIZE_MESSAGE }, { Compression::MODE_GZIP, DEFLATE_SIZE_MESSAGE } };
	uint8_t byte = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mode);
		ErrorCapture capture;
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(too_big, c.mode), -1);
		EXPECT_EQ(Compression::compress(&byte, &byte, too_big, c.mode), -1);
		EXPECT_EQ(Compression::decompress(&byte, too_big, &byte, 1, c.mode), -1);
		ASSERT_EQ(capture.reports().size(), 3u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_src_size > 2147483647\" is true. Returning: -1");
		EXPECT_EQ(capture.reports()[0].message, c.message);
		EXPECT_EQ(capture.reports()[1].message, c.message);
		EXPECT_EQ(capture.reports()[2].error, "Condition \"p_dst_max_size > 2147483647\" is true. Returning: -1");
		std::string decompress_message = c.message;
		decompress_message.replace(0, strlen("Cannot compress"), "Cannot decompress");
		EXPECT_EQ(capture.reports()[2].message, decompress_message);
		// Exactly 2147483647 passes the check.
		EXPECT_GT(Compression::get_max_compressed_buffer_size(2147483647, c.mode), 2147483647);
		EXPECT_EQ(capture.reports().size(), 3u);
	}
	// Zstandard has no such limit.
	ErrorCapture capture;
	EXPECT_GT(Compression::get_max_compressed_buffer_size(too_big, Compression::MODE_ZSTD), too_big);
	EXPECT_TRUE(capture.reports().empty());
}

TEST(Compression, ZlibAndGzipHeadersDecodeOnlyInTheirOwnMode) {
	const std::vector<uint8_t> src = mixed_data(1000);
	const std::vector<uint8_t> deflate = compress(src, Compression::MODE_DEFLATE);
	const std::vector<uint8_t> gzip = compress(src, Compression::MODE_GZIP);
	ASSERT_GE(deflate.size(), 2u);
	EXPECT_EQ(deflate[0] & 0x0f, 8); // Deflate method, then the header check.
	EXPECT_EQ(((deflate[0] << 8) | deflate[1]) % 31, 0);
	EXPECT_EQ(gzip[0], 0x1f);
	EXPECT_EQ(gzip[1], 0x8b);

	std::vector<uint8_t> out(src.size());
	ErrorCapture capture;
	EXPECT_EQ(Compression::decompress(out.data(), (int64_t)out.size(), gzip.data(), (int64_t)gzip.size(), Compression::MODE_DEFLATE), -1);
	EXPECT_EQ(Compression::decompress(out.data(), (int64_t)out.size(), deflate.data(), (int64_t)deflate.size(), Compression::MODE_GZIP), -1);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"err != 1\" is true. Returning: -1");

	// A destination too small for the whole stream does not reach its end.
	capture.clear();
	EXPECT_EQ(Compression::decompress(out.data(), 10, deflate.data(), (int64_t)deflate.size(), Compression::MODE_DEFLATE), -1);
	EXPECT_EQ(capture.reports().size(), 1u);
}

TEST(Compression, BrotliDecodesOnly) {
	ErrorCapture capture;
	uint8_t byte = 0;
	EXPECT_EQ(Compression::compress(&byte, &byte, 1, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(1, Compression::MODE_BROTLI), -1);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Only brotli decompression is supported.");
	EXPECT_EQ(capture.reports()[1].message, "Only brotli decompression is supported.");

	capture.clear();
	std::vector<uint8_t> out(15);
	EXPECT_EQ(Compression::decompress(out.data(), 15, BROTLI_HELLO, sizeof(BROTLI_HELLO), Compression::MODE_BROTLI), 15);
	EXPECT_EQ(std::string(out.begin(), out.end()), "Hello, Brotli! ");
	EXPECT_TRUE(capture.reports().empty());

	// Too small a destination is a decoding failure.
	EXPECT_EQ(Compression::decompress(out.data(), 10, BROTLI_HELLO, sizeof(BROTLI_HELLO), Compression::MODE_BROTLI), -1);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"res != BROTLI_DECODER_RESULT_SUCCESS\" is true. Returning: -1");

	Vector<uint8_t> dynamic;
	EXPECT_EQ(Compression::decompress_dynamic(&dynamic, -1, BROTLI_REPEATS, sizeof(BROTLI_REPEATS), Compression::MODE_BROTLI), 0);
	ASSERT_EQ(dynamic.size(), 40000);
	for (int64_t i = 0; i < dynamic.size(); i++) {
		ASSERT_EQ(dynamic[i], uint8_t("abcdefgh"[i % 8])) << i;
	}
	EXPECT_EQ(Compression::decompress_dynamic(&dynamic, 39999, BROTLI_REPEATS, sizeof(BROTLI_REPEATS), Compression::MODE_BROTLI), -5);
	EXPECT_EQ(dynamic.size(), 0);

	// A stream cut short, and one with damaged bytes.
	EXPECT_EQ(Compression::decompress_dynamic(&dynamic, -1, BROTLI_HELLO, sizeof(BROTLI_HELLO) - 1, Compression::MODE_BROTLI), -5);
	EXPECT_EQ(dynamic.size(), 0);
	capture.clear();
	const uint8_t broken[] = { 0xff, 0xff, 0xff, 0xff };
	EXPECT_EQ(Compression::decompress_dynamic(&dynamic, -1, broken, sizeof(broken), Compression::MODE_BROTLI), -3);
	EXPECT_EQ(dynamic.size(), 0);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].type, (int)ERR_HANDLER_WARNING);
	EXPECT_FALSE(capture.reports()[0].text().empty());
}

TEST(Compression, DynamicDecompressionOfZlibStreams) {
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		// Sizes on both sides of the growth step, and exactly on it.
		for (size_t size : { (size_t)1, (size_t)16383, (size_t)16384, (size_t)16385, (size_t)32768, (size_t)100000 }) {
			SCOPED_TRACE(testing::Message() << "mode " << mode << " size " << size);
			const std::vector<uint8_t> src = mixed_data(size, 7);
			const std::vector<uint8_t> packed = compress(src, mode);
			Vector<uint8_t> out;
			ASSERT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), (int64_t)packed.size(), mode), 0);
			ASSERT_EQ(out.size(), (int64_t)size);
			EXPECT_EQ(memcmp(out.ptr(), src.data(), size), 0);
			EXPECT_EQ(Compression::decompress_dynamic(&out, (int64_t)size, packed.data(), (int64_t)packed.size(), mode), 0);
			EXPECT_EQ(out.size(), (int64_t)size);
		}
	}

	const std::vector<uint8_t> src = mixed_data(100000, 3);
	std::vector<uint8_t> packed = compress(src, Compression::MODE_DEFLATE);
	Vector<uint8_t> out;
	EXPECT_EQ(Compression::decompress_dynamic(&out, 50000, packed.data(), (int64_t)packed.size(), Compression::MODE_DEFLATE), -5);
	EXPECT_EQ(out.size(), 0);

	// Truncated: the stream never ends.
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), (int64_t)packed.size() / 2, Compression::MODE_DEFLATE), -5);
	EXPECT_EQ(out.size(), 0);

	// Corrupt: zlib's own text comes out as a warning.
	ErrorCapture capture;
	packed[0] = 0x00;
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), (int64_t)packed.size(), Compression::MODE_DEFLATE), -3);
	EXPECT_EQ(out.size(), 0);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].type, (int)ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports()[0].text(), "incorrect header check");
}

TEST(Compression, DynamicDecompressionChecks) {
	ErrorCapture capture;
	Vector<uint8_t> out = to_vector({ 1, 2, 3 });
	const uint8_t byte = 0;
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, &byte, 0, mode), -3);
	}
	// The destination is untouched by the size check.
	EXPECT_EQ(out.size(), 3);
	ASSERT_EQ(capture.reports().size(), 5u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_src_size <= 0\" is true. Returning: (-3)");

	capture.clear();
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, &byte, 1, Compression::MODE_ZSTD), -1);
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, &byte, 1, Compression::MODE_FASTLZ), -1);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)");
	EXPECT_EQ(capture.reports()[0].message, "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");
}

TEST(Compression, UnknownModeAndCorruptZstd) {
	ErrorCapture capture;
	uint8_t byte = 0;
	EXPECT_EQ(Compression::compress(&byte, &byte, 1, (Compression::Mode)7), -1);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(1, (Compression::Mode)7), -1);
	EXPECT_EQ(Compression::decompress(&byte, 1, &byte, 1, (Compression::Mode)7), -1);
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: -1");

	// Zstandard errors come back as negative values without a report.
	capture.clear();
	const std::vector<uint8_t> src = mixed_data(5000);
	std::vector<uint8_t> packed = compress(src, Compression::MODE_ZSTD);
	packed[packed.size() / 2] ^= 0x55;
	packed[packed.size() / 2 + 1] ^= 0x55;
	std::vector<uint8_t> out(src.size());
	const int64_t r = Compression::decompress(out.data(), (int64_t)out.size(), packed.data(), 4, Compression::MODE_ZSTD);
	EXPECT_LT(r, 0);
	EXPECT_TRUE(capture.reports().empty());
}

TEST(Compression, ZstdLongDistanceSettingsRebuildTheContext) {
	const std::vector<uint8_t> src = mixed_data(200000, 11);
	for (bool ldm : { false, true, false }) {
		Compression::zstd_long_distance_matching = ldm;
		Compression::zstd_window_log_size = ldm ? 20 : 27;
		const std::vector<uint8_t> packed = compress(src, Compression::MODE_ZSTD);
		std::vector<uint8_t> out(src.size());
		EXPECT_EQ(Compression::decompress(out.data(), (int64_t)out.size(), packed.data(), (int64_t)packed.size(), Compression::MODE_ZSTD), (int64_t)src.size());
		EXPECT_EQ(out, src);
	}
	Compression::zstd_long_distance_matching = false;
	Compression::zstd_window_log_size = 27;
}
