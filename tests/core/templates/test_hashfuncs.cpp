#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>

TEST(HashMurmur3Buffer, MatchesPublishedValues) {
	// Published MurmurHash3_x86_32 answers; the lengths cover every tail size
	// (0 to 3 bytes) with and without whole blocks.
	struct Case {
		const char *text;
		size_t len;
		uint32_t seed;
		uint32_t expected;
	};
	const Case cases[] = {
		{ "", 0, 0, 0 },
		{ "", 0, 1, 0x514E28B7 },
		{ "", 0, 0xFFFFFFFF, 0x81F16F39 },
		{ "\0\0\0\0", 4, 0, 0x2362F9DE },
		{ "test", 4, 0, 0xBA6BD213 },
		{ "a", 1, 0x9747B28C, 0x7FA09EA6 },
		{ "ab", 2, 0x9747B28C, 0x74875592 },
		{ "abc", 3, 0x9747B28C, 0xC84A62DD },
		{ "abcd", 4, 0x9747B28C, 0xF0478627 },
		{ "aaa", 3, 0x9747B28C, 0x283E0130 },
		{ "aaaa", 4, 0x9747B28C, 0x5A97808A },
		{ "Hello, world!", 13, 0x9747B28C, 0x24884CBA },
		{ "The quick brown fox jumps over the lazy dog", 43, 0x9747B28C, 0x2FA826CD },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text, c.len) + " seed " + std::to_string(c.seed));
		EXPECT_EQ(hash_murmur3_buffer(c.text, c.len, c.seed), c.expected);
	}
}

TEST(HashMurmur3Buffer, IgnoresAlignmentAndHighBitBytes) {
	// Words are read byte by byte: an odd start address gives the same hash,
	// and bytes above 0x7F must not sign-extend into the word.
	alignas(8) unsigned char storage[16] = {};
	const unsigned char bytes[] = { 0xFF, 0x80, 0x01, 0xE9, 0xC3, 0xA9, 0x7F };
	memcpy(storage, bytes, sizeof(bytes));
	memcpy(storage + 9, bytes, sizeof(bytes));
	EXPECT_EQ(hash_murmur3_buffer(storage, sizeof(bytes), 0), hash_murmur3_buffer(storage + 9, sizeof(bytes), 0));

	// Little-endian word order, whatever the host: one whole word then the
	// tail, stepped and finalised by hand.
	uint32_t h = hash_murmur3_one_32(0xE90180FFu, 0);
	uint32_t k = 0x7FA9C3u * 0xCC9E2D51u;
	k = std::rotl(k, 15) * 0x1B873593u;
	h ^= k;
	h ^= 7;
	EXPECT_EQ(hash_murmur3_buffer(bytes, sizeof(bytes), 0), hash_fmix32(h));
}

TEST(HashMurmur3Step, WordStepsAndFinalisation) {
	// The type-number steps used by the container hashes.
	EXPECT_EQ(hash_murmur3_one_32(28, HASH_MURMUR3_SEED), 0x4516F40Eu);
	EXPECT_EQ(hash_murmur3_one_32(27, HASH_MURMUR3_SEED), 0x176E7B6Du);
	EXPECT_EQ(hash_murmur3_one_32(28), 0x4516F40Eu);

	// A 64-bit value is its low word, then its high word.
	const uint64_t v = 0x0123456789ABCDEFull;
	EXPECT_EQ(hash_murmur3_one_64(v, 7), hash_murmur3_one_32(0x01234567u, hash_murmur3_one_32(0x89ABCDEFu, 7)));

	EXPECT_EQ(hash_fmix32(0), 0u);
	EXPECT_EQ(hash_fmix32(0x7F07C65u), 0xA38161AFu);
}

TEST(HashMurmur3Float, EqualValuesHashAlike) {
	const float nan_a = std::bit_cast<float>(0x7FC00000u);
	const float nan_b = std::bit_cast<float>(0xFFC12345u);
	const float nan_c = std::bit_cast<float>(0x7F800001u); // signalling payload
	ASSERT_TRUE(nan_b != nan_b);
	ASSERT_TRUE(nan_c != nan_c);

	EXPECT_EQ(hash_murmur3_float(0.0f, 5), hash_murmur3_float(-0.0f, 5));
	EXPECT_EQ(hash_murmur3_float(0.0f, 5), hash_murmur3_one_32(0, 5));
	EXPECT_EQ(hash_murmur3_float(nan_a, 5), hash_murmur3_float(nan_b, 5));
	EXPECT_EQ(hash_murmur3_float(nan_a, 5), hash_murmur3_float(nan_c, 5));
	EXPECT_EQ(hash_murmur3_float(nan_b, 5), hash_murmur3_one_32(0x7FC00000u, 5));

	// Other values keep their bit pattern and get no finalisation.
	EXPECT_EQ(hash_murmur3_float(1.5f, HASH_MURMUR3_SEED), 0x0EB01B47u);
	EXPECT_EQ(hash_murmur3_float(-1.5f, 9), hash_murmur3_one_32(std::bit_cast<uint32_t>(-1.5f), 9));
	EXPECT_NE(hash_murmur3_float(1.5f, 9), hash_murmur3_float(-1.5f, 9));
	const float inf = std::numeric_limits<float>::infinity();
	EXPECT_NE(hash_murmur3_float(inf, 9), hash_murmur3_float(-inf, 9));
}

TEST(HashMurmur3Double, EqualValuesHashAlikeLowWordFirst) {
	const double nan_a = std::bit_cast<double>(0x7FF8000000000000ull);
	const double nan_b = std::bit_cast<double>(0xFFF0000000000001ull);
	ASSERT_TRUE(nan_b != nan_b);

	EXPECT_EQ(hash_murmur3_double(0.0, 3), hash_murmur3_double(-0.0, 3));
	EXPECT_EQ(hash_murmur3_double(-0.0, 3), hash_murmur3_one_32(0, hash_murmur3_one_32(0, 3)));
	EXPECT_EQ(hash_murmur3_double(nan_a, 3), hash_murmur3_double(nan_b, 3));
	EXPECT_EQ(hash_murmur3_double(nan_b, 3), hash_murmur3_one_32(0x7FF80000u, hash_murmur3_one_32(0, 3)));

	// 1.5 is 0x3FF8000000000000: the zero low word goes first.
	EXPECT_EQ(hash_murmur3_double(1.5, HASH_MURMUR3_SEED), 0xEDE13005u);
	EXPECT_NE(hash_murmur3_double(1.5, 3), hash_murmur3_double(-1.5, 3));
}

TEST(HashMix64To32, MatchesTheShiftSubtractForm) {
	// The same mix as written with (v << 18) - v - 1 and a multiply by 65;
	// both forms must agree over a spread of keys.
	auto reference = [](uint64_t v) {
		v = (v << 18) - v - 1;
		v ^= v >> 31;
		v *= 21;
		v ^= v >> 11;
		v *= 65;
		v ^= v >> 22;
		return (uint32_t)v;
	};
	const uint64_t keys[] = { 0, 1, 2, 0xFFFFFFFFull, 1ull << 32, 0x123456789ABCDEF0ull, 0x8000000000000000ull, ~0ull };
	for (uint64_t key : keys) {
		SCOPED_TRACE(key);
		EXPECT_EQ(hash_mix64_to_32(key), reference(key));
	}
	EXPECT_EQ(hash_mix64_to_32(0), 0x2AEAA2ABu);
	EXPECT_EQ(hash_mix64_to_32(1ull << 32), 0xC169E3BAu);
	// The high half of the key matters: keys differing only there differ.
	EXPECT_NE(hash_mix64_to_32(1ull << 32), hash_mix64_to_32(0));
}

TEST(HashDjb2Double, StepsThroughMixOrRawBits) {
	const double nan_b = std::bit_cast<double>(0xFFF0000000000001ull);
	const uint64_t bits_1_5 = 0x3FF8000000000000ull;

	EXPECT_EQ(hash_djb2_one_double(1.5), 5381u * 33u + hash_mix64_to_32(bits_1_5));
	EXPECT_EQ(hash_djb2_one_double(1.5, 5381), 0xD87C0C6Fu);
	EXPECT_EQ(hash_djb2_one_double(0.0, 77), hash_djb2_one_double(-0.0, 77));
	EXPECT_EQ(hash_djb2_one_double(nan_b, 77), 77u * 33u + hash_mix64_to_32(0x7FF8000000000000ull));
	// The running value wraps at 32 bits.
	EXPECT_EQ(hash_djb2_one_double(0.0, 0xFFFFFFFFu), (uint32_t)(0xFFFFFFFFull * 33 + hash_mix64_to_32(0)));

	// The bits form keeps the whole pattern in 64-bit arithmetic.
	EXPECT_EQ(hash_djb2_one_double_bits(1.5), 5381ull * 33ull + bits_1_5);
	EXPECT_EQ(hash_djb2_one_double_bits(-0.0, 10), 330u);
	EXPECT_EQ(hash_djb2_one_double_bits(nan_b, 0), 0x7FF8000000000000ull);
	EXPECT_EQ(hash_djb2_one_double_bits(2.0, ~0ull), ~0ull * 33 + 0x4000000000000000ull);
}
