#include "core/io/stream_peer_gzip.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> sample_text(size_t p_size) {
	std::vector<uint8_t> out;
	uint32_t seed = 12345;
	const char *words[] = { "packet ", "stream ", "ring ", "buffer ", "deflate ", "gzip ", "\n" };
	while (out.size() < p_size) {
		seed = seed * 1103515245u + 12345u;
		const char *w = words[(seed >> 16) % 7];
		for (const char *c = w; *c && out.size() < p_size; c++) {
			out.push_back(uint8_t(*c));
		}
		if ((seed >> 8) % 5 == 0 && out.size() < p_size) {
			out.push_back(uint8_t('0' + (seed >> 20) % 10)); // Some noise.
		}
	}
	return out;
}

// Drains everything readable.
void drain(const Ref<StreamPeerGZIP> &p_peer, std::vector<uint8_t> &r_out) {
	const int avail = p_peer->get_available_bytes();
	if (avail <= 0) {
		return;
	}
	const size_t at = r_out.size();
	r_out.resize(at + avail);
	int received = 0;
	ASSERT_EQ(p_peer->get_partial_data(r_out.data() + at, avail, received), OK);
	ASSERT_EQ(received, avail);
}

// Feeds the data in chunks, draining as it goes; returns the first error.
Error feed(const Ref<StreamPeerGZIP> &p_peer, const std::vector<uint8_t> &p_data, size_t p_chunk, std::vector<uint8_t> &r_out) {
	for (size_t at = 0; at < p_data.size(); at += p_chunk) {
		const int len = int(std::min(p_chunk, p_data.size() - at));
		const Error err = p_peer->put_data(p_data.data() + at, len);
		drain(p_peer, r_out);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

std::vector<uint8_t> compress_with(bool p_use_deflate, const std::vector<uint8_t> &p_data, size_t p_chunk) {
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	std::vector<uint8_t> out;
	EXPECT_EQ(gz->start_compression(p_use_deflate), OK);
	EXPECT_EQ(feed(gz, p_data, p_chunk, out), OK);
	EXPECT_EQ(gz->finish(), OK);
	drain(gz, out);
	return out;
}

// Inflates with zlib itself; window bits 31 for gzip, 15 for zlib.
bool zlib_inflate(const std::vector<uint8_t> &p_in, int p_window_bits, std::vector<uint8_t> &r_out) {
	z_stream strm = {};
	if (inflateInit2(&strm, p_window_bits) != Z_OK) {
		return false;
	}
	std::vector<uint8_t> chunk(65536);
	strm.next_in = const_cast<Bytef *>(p_in.data());
	strm.avail_in = uInt(p_in.size());
	int ret = Z_OK;
	while (ret == Z_OK) {
		strm.next_out = chunk.data();
		strm.avail_out = uInt(chunk.size());
		ret = inflate(&strm, Z_NO_FLUSH);
		r_out.insert(r_out.end(), chunk.data(), chunk.data() + (chunk.size() - strm.avail_out));
	}
	const bool ok = ret == Z_STREAM_END && strm.avail_in == 0;
	inflateEnd(&strm);
	return ok;
}

std::vector<uint8_t> zlib_gzip(const std::vector<uint8_t> &p_in) {
	z_stream strm = {};
	deflateInit2(&strm, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
	std::vector<uint8_t> out(deflateBound(&strm, uLong(p_in.size())) + 64);
	strm.next_in = const_cast<Bytef *>(p_in.data());
	strm.avail_in = uInt(p_in.size());
	strm.next_out = out.data();
	strm.avail_out = uInt(out.size());
	EXPECT_EQ(deflate(&strm, Z_FINISH), Z_STREAM_END);
	out.resize(out.size() - strm.avail_out);
	deflateEnd(&strm);
	return out;
}

std::vector<uint8_t> zlib_compress(const std::vector<uint8_t> &p_in) {
	uLongf len = compressBound(uLong(p_in.size()));
	std::vector<uint8_t> out(len);
	EXPECT_EQ(compress(out.data(), &len, p_in.data(), uLong(p_in.size())), Z_OK);
	out.resize(len);
	return out;
}

} // namespace

TEST(StreamPeerGZIP, CompressedOutputIsReadByZlib) {
	const std::vector<uint8_t> text = sample_text(300000);
	struct Case {
		bool use_deflate;
		int window_bits;
		size_t chunk;
	};
	// Many small puts leave the compressor holding more than one call's
	// room at the end; finish must still deliver the whole stream.
	const Case cases[] = { { false, 31, 4096 }, { true, 15, 4096 }, { false, 31, 7 }, { true, 15, 300000 } };
	for (const Case &c : cases) {
		const std::vector<uint8_t> packed = compress_with(c.use_deflate, text, c.chunk);
		ASSERT_GT(packed.size(), 2u);
		if (c.use_deflate) {
			EXPECT_EQ(packed[0], 0x78);
			std::vector<uint8_t> out(text.size());
			uLongf len = uLongf(out.size());
			EXPECT_EQ(uncompress(out.data(), &len, packed.data(), uLong(packed.size())), Z_OK);
			out.resize(len);
			EXPECT_EQ(out, text);
		} else {
			EXPECT_EQ(packed[0], 0x1f);
			EXPECT_EQ(packed[1], 0x8b);
			std::vector<uint8_t> out;
			EXPECT_TRUE(zlib_inflate(packed, c.window_bits, out)) << c.chunk;
			EXPECT_EQ(out, text);
		}
	}
}

TEST(StreamPeerGZIP, DecompressesZlibOutputInAnyChunking) {
	const std::vector<uint8_t> text = sample_text(50000);
	const std::vector<uint8_t> gz_member = zlib_gzip(text);
	const std::vector<uint8_t> zlib_stream = zlib_compress(text);
	struct Case {
		bool use_deflate;
		const std::vector<uint8_t> *input;
		size_t chunk;
	};
	const Case cases[] = { { false, &gz_member, 1 }, { false, &gz_member, 1000 }, { true, &zlib_stream, 3 } };
	for (const Case &c : cases) {
		Ref<StreamPeerGZIP> gz;
		gz.instantiate();
		ASSERT_EQ(gz->start_decompression(c.use_deflate), OK);
		std::vector<uint8_t> out;
		EXPECT_EQ(feed(gz, *c.input, c.chunk, out), OK);
		EXPECT_EQ(out, text) << c.chunk;
	}
}

TEST(StreamPeerGZIP, WrongWrapperOrTruncatedInput) {
	const std::vector<uint8_t> text = sample_text(20000);
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	{
		// A zlib stream is not a gzip member.
		ErrorCapture cap;
		ASSERT_EQ(gz->start_decompression(false), OK);
		std::vector<uint8_t> out;
		EXPECT_EQ(feed(gz, zlib_compress(text), 4096, out), FAILED);
		EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "Condition \"err != 0 && err != 1\" is true. Returning: FAILED" });
		// zlib stays in its error state.
		const uint8_t more[4] = { 1, 2, 3, 4 };
		EXPECT_EQ(gz->put_data(more, 4), FAILED);
	}
	gz->clear();
	{
		// A truncated member yields what it holds and no error.
		const std::vector<uint8_t> member = zlib_gzip(text);
		const std::vector<uint8_t> half(member.begin(), member.begin() + member.size() / 2);
		ASSERT_EQ(gz->start_decompression(false), OK);
		std::vector<uint8_t> out;
		EXPECT_EQ(feed(gz, half, 100, out), OK);
		EXPECT_GT(out.size(), 0u);
		EXPECT_LT(out.size(), text.size());
		EXPECT_TRUE(std::equal(out.begin(), out.end(), text.begin()));
	}
}

TEST(StreamPeerGZIP, TrailingBytesAreNotConsumed) {
	const std::vector<uint8_t> text = sample_text(1000);
	std::vector<uint8_t> input = zlib_gzip(text);
	const int member_size = int(input.size());
	input.insert(input.end(), { 'x', 'y', 'z' });

	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	ASSERT_EQ(gz->start_decompression(), OK);
	ErrorCapture cap;
	EXPECT_EQ(gz->put_data(input.data(), int(input.size())), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "Condition \"p_bytes != wrote\" is true. Returning: ERR_OUT_OF_MEMORY" });
	std::vector<uint8_t> out;
	drain(gz, out);
	EXPECT_EQ(out, text);

	gz->clear();
	ASSERT_EQ(gz->start_decompression(), OK);
	int sent = 0;
	EXPECT_EQ(gz->put_partial_data(input.data(), int(input.size()), sent), OK);
	EXPECT_EQ(sent, member_size);
}

TEST(StreamPeerGZIP, MisuseIsReported) {
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	ErrorCapture cap;
	const uint8_t data[8] = {};
	uint8_t out[16] = {};
	int received = -1;

	EXPECT_EQ(gz->put_data(data, 8), ERR_UNCONFIGURED);
	EXPECT_EQ(gz->get_partial_data(out, 16, received), OK);
	EXPECT_EQ(received, 0);
	EXPECT_EQ(gz->finish(), ERR_UNAVAILABLE);
	EXPECT_EQ(gz->start_compression(false, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(gz->get_partial_data(out, -1, received), ERR_INVALID_PARAMETER);
	ASSERT_EQ(cap.reports().size(), 4u);
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"ctx\" is null.");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!ctx || !compressing\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(cap.reports()[2].error, "Condition \"buffer_size <= 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(cap.reports()[2].message, "Invalid buffer size. It should be a positive integer.");
	EXPECT_EQ(cap.reports()[3].error, "Condition \"p_bytes < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	cap.clear();

	ASSERT_EQ(gz->start_decompression(), OK);
	EXPECT_EQ(gz->start_compression(), ERR_ALREADY_IN_USE);
	EXPECT_EQ(gz->finish(), ERR_UNAVAILABLE);
	EXPECT_EQ(cap.report_texts()[0], "Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE");
	gz->clear();
	EXPECT_EQ(gz->start_compression(), OK);
}

TEST(StreamPeerGZIP, RingSizeBoundsWhatAPutTakes) {
	const std::vector<uint8_t> zeros(400000, 0);
	const std::vector<uint8_t> member = zlib_gzip(zeros);
	// 100000 rounds up to a ring of 131072: a put stops once no more than
	// 1024 bytes are writable.
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	ASSERT_EQ(gz->start_decompression(false, 100000), OK);
	ErrorCapture cap;
	EXPECT_EQ(gz->put_data(member.data(), int(member.size())), ERR_OUT_OF_MEMORY);
	EXPECT_GT(gz->get_available_bytes(), 100000);
	EXPECT_LE(gz->get_available_bytes(), 131071);
	EXPECT_GE(gz->get_available_bytes(), 131071 - 1024);

	// A 1024-byte ring never has more than 1023 writable bytes.
	gz->clear();
	ASSERT_EQ(gz->start_compression(false, 1024), OK);
	int sent = -1;
	EXPECT_EQ(gz->put_partial_data(zeros.data(), 100, sent), OK);
	EXPECT_EQ(sent, 0);
	gz->clear();
	ASSERT_EQ(gz->start_compression(false, 1025), OK);
	EXPECT_EQ(gz->put_partial_data(zeros.data(), 100, sent), OK);
	EXPECT_EQ(sent, 100);
}

TEST(StreamPeerGZIP, ShortGetDataConsumesWhatWasThere) {
	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	const std::vector<uint8_t> member = zlib_gzip({ 'a', 'b', 'c', 'd' });
	ASSERT_EQ(gz->start_decompression(), OK);
	ASSERT_EQ(gz->put_data(member.data(), int(member.size())), OK);
	ASSERT_EQ(gz->get_available_bytes(), 4);
	ErrorCapture cap;
	uint8_t out[10] = {};
	EXPECT_EQ(gz->get_data(out, 10), ERR_UNAVAILABLE);
	EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "Condition \"p_bytes != received\" is true. Returning: ERR_UNAVAILABLE" });
	EXPECT_EQ(out[3], 'd');
	EXPECT_EQ(gz->get_available_bytes(), 0);
}
