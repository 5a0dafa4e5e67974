#include "core/io/delta_encoding.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <zstd.h>

#include <cstring>
#include <string>

namespace {

Vector<uint8_t> bytes(const std::string &p_text) {
	Vector<uint8_t> v;
	v.resize((int64_t)p_text.size());
	if (!p_text.empty()) {
		memcpy(v.ptrw(), p_text.data(), p_text.size());
	}
	return v;
}

Span<uint8_t> span(const Vector<uint8_t> &p_v) {
	return Span<uint8_t>(p_v.ptr(), p_v.size());
}

std::string big_text(int p_seed) {
	std::string s;
	uint32_t state = (uint32_t)p_seed;
	for (int i = 0; i < 20000; i++) {
		state = state * 1664525u + 1013904223u;
		s += char('a' + (state >> 27));
	}
	return s;
}

} // namespace

TEST(DeltaEncoding, RoundTrips) {
	const std::string old_text = big_text(1);
	std::string new_text = old_text;
	new_text.replace(5000, 10, "CHANGED!!!");
	new_text += "appended tail";
	const struct {
		std::string old_data;
		std::string new_data;
	} cases[] = {
		{ old_text, new_text },
		{ old_text, old_text },
		{ old_text, "" },
		{ "", new_text },
	};
	for (const auto &c : cases) {
		const Vector<uint8_t> old_v = bytes(c.old_data);
		const Vector<uint8_t> new_v = bytes(c.new_data);
		Vector<uint8_t> delta;
		ASSERT_EQ(DeltaEncoding::encode_delta(span(old_v), span(new_v), delta, 19), OK);
		ASSERT_GE(delta.size(), 5);
		EXPECT_EQ(memcmp(delta.ptr(), "NRDL\x01", 5), 0);
		// The frame declares the new content's size.
		EXPECT_EQ(ZSTD_getFrameContentSize(delta.ptr() + 5, (size_t)delta.size() - 5), (unsigned long long)new_v.size());
		Vector<uint8_t> rebuilt;
		ASSERT_EQ(DeltaEncoding::decode_delta(span(old_v), span(delta), rebuilt), OK);
		EXPECT_TRUE(rebuilt == new_v);
	}

	// Small change, small delta: far smaller than the content itself, which
	// is random enough not to compress well alone.
	const Vector<uint8_t> old_v = bytes(old_text);
	const Vector<uint8_t> new_v = bytes(new_text);
	Vector<uint8_t> delta;
	ASSERT_EQ(DeltaEncoding::encode_delta(span(old_v), span(new_v), delta, 19), OK);
	EXPECT_LT(delta.size(), 200);
	const Vector<uint8_t> copy = bytes(old_text);
	Vector<uint8_t> same;
	ASSERT_EQ(DeltaEncoding::encode_delta(span(old_v), span(copy), same, 19), OK);
	EXPECT_LT(same.size(), 100);
}

TEST(DeltaEncoding, DecodeChecks) {
	const std::string old_text = big_text(2);
	std::string new_text = old_text;
	new_text.replace(100, 5, "12345");
	const Vector<uint8_t> old_v = bytes(old_text);
	const Vector<uint8_t> new_v = bytes(new_text);
	const Vector<uint8_t> other_old = bytes(big_text(3));
	Vector<uint8_t> delta;
	ASSERT_EQ(DeltaEncoding::encode_delta(span(old_v), span(new_v), delta, 3), OK);

	const struct {
		Vector<uint8_t> delta;
		Error error;
		const char *condition;
		const char *message;
	} cases[] = {
		{ bytes("NRDL"), ERR_INVALID_DATA, "Condition \"p_delta.size() < DELTA_HEADER_SIZE\" is true. Returning: ERR_INVALID_DATA", "Failed to decode delta. File size (4) is too small." },
		{ bytes("XRDL\x01"), ERR_FILE_CORRUPT, "Condition \"memcmp(magic, DELTA_MAGIC, 4) != 0\" is true. Returning: ERR_FILE_CORRUPT", "Failed to decode delta. Header is invalid." },
		{ bytes("NRDL\x02"), ERR_FILE_UNRECOGNIZED, "Condition \"version != DELTA_VERSION_NUMBER\" is true. Returning: ERR_FILE_UNRECOGNIZED", "Failed to decode delta. Expected version 1 but found 2." },
		{ bytes("NRDL\x01garbage"), FAILED, "Condition \"ZSTD_isError(zstd_result)\" is true. Returning: FAILED", nullptr },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.condition);
		ErrorCapture capture;
		Vector<uint8_t> out = bytes("kept");
		EXPECT_EQ(DeltaEncoding::decode_delta(span(old_v), span(c.delta), out), c.error);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, c.condition);
		if (c.message) {
			EXPECT_EQ(capture.reports()[0].message, c.message);
		} else {
			EXPECT_EQ(capture.reports()[0].message.rfind("Failed to decode delta. Unable to find decompressed size. Zstandard reported error code ", 0), 0u) << capture.reports()[0].message;
		}
		// The output is untouched by these checks.
		EXPECT_TRUE(out == bytes("kept"));
	}

	// Other old content than the delta was made from: the checksum catches it.
	ErrorCapture capture;
	Vector<uint8_t> out;
	EXPECT_EQ(DeltaEncoding::decode_delta(span(other_old), span(delta), out), FAILED);
	ASSERT_EQ(capture.reports().size(), 1u);
	const std::string message = capture.reports()[0].message;
	EXPECT_EQ(message.rfind("Failed to decode delta. Decompression failed. Zstandard reported error code ", 0), 0u) << message;
	EXPECT_EQ(message.back(), '.');
}
