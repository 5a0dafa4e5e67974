#include "thirdparty/fastlz/fastlz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string sample(size_t p_size, uint32_t p_seed) {
	std::string s(p_size, '\0');
	uint32_t state = p_seed;
	for (size_t i = 0; i < p_size; i++) {
		state = state * 1664525u + 1013904223u;
		// Runs of repeats at several distances, with noise between them.
		if ((state >> 29) == 0 || i < 8) {
			s[i] = char(state >> 20);
		} else {
			const size_t back = 1 + ((state >> 8) % (i < 80000 ? i : 80000));
			s[i] = s[i - (back < i ? back : i)];
		}
	}
	return s;
}

std::string round_trip(int p_level, const std::string &p_in, int *r_size = nullptr) {
	std::vector<char> out(p_in.size() + p_in.size() / 16 + 66);
	const int n = fastlz_compress_level(p_level, p_in.data(), (int)p_in.size(), out.data());
	if (r_size) {
		*r_size = n;
	}
	EXPECT_LE((size_t)n, out.size());
	std::string back(p_in.size(), '\0');
	const int m = fastlz_decompress(out.data(), n, back.data(), (int)back.size());
	EXPECT_EQ(m, (int)p_in.size());
	return back;
}

} // namespace

TEST(FastLz, RoundTripsAtBothLevels) {
	for (int level : { 1, 2 }) {
		for (size_t size : { (size_t)1, (size_t)12, (size_t)13, (size_t)16, (size_t)100, (size_t)8193, (size_t)70000, (size_t)200000 }) {
			const std::string in = sample(size, (uint32_t)size + level);
			EXPECT_EQ(round_trip(level, in), in) << "level " << level << " size " << size;
		}
		// Long runs: matches longer than one instruction holds.
		const std::string zeros(100000, '\0');
		int n = 0;
		EXPECT_EQ(round_trip(level, zeros, &n), zeros);
		EXPECT_LT(n, 2000) << level;
	}
}

TEST(FastLz, KnownBlocksDecode) {
	// A literal run of 3, then a level 1 match of length 6 at distance 3.
	const unsigned char level1[] = { 0x02, 'a', 'b', 'c', (4 << 5) | 0, 2 };
	char out[16];
	ASSERT_EQ(fastlz_decompress(level1, sizeof(level1), out, sizeof(out)), 9);
	EXPECT_EQ(std::string(out, 9), "abcabcabc");
	// The same at level 2, with a long match (7 + extra 3 -> 12 bytes).
	const unsigned char level2[] = { 0x20 | 0x02, 'x', 'y', 'z', (7 << 5) | 0, 3, 2 };
	ASSERT_EQ(fastlz_decompress(level2, sizeof(level2), out, sizeof(out)), 15);
	EXPECT_EQ(std::string(out, 15), "xyzxyzxyzxyzxyz");
	// The first byte carries the level; the encoder picks level 2 from 64 KiB.
	std::string big = sample(70000, 3);
	std::vector<char> packed(big.size() * 2);
	fastlz_compress(big.data(), (int)big.size(), packed.data());
	EXPECT_EQ((unsigned char)packed[0] >> 5, 1);
	fastlz_compress(big.data(), 1000, packed.data());
	EXPECT_EQ((unsigned char)packed[0] >> 5, 0);
}

TEST(FastLz, MalformedInputGivesZero) {
	char out[32];
	const unsigned char before_start[] = { 0x00, 'a', (1 << 5) | 0, 5 };
	EXPECT_EQ(fastlz_decompress(before_start, sizeof(before_start), out, sizeof(out)), 0);
	const unsigned char literal_past_input[] = { 0x05, 'a', 'b' };
	EXPECT_EQ(fastlz_decompress(literal_past_input, sizeof(literal_past_input), out, sizeof(out)), 0);
	const unsigned char too_long_for_output[] = { 0x02, 'a', 'b', 'c', (6 << 5) | 0, 2 };
	EXPECT_EQ(fastlz_decompress(too_long_for_output, sizeof(too_long_for_output), out, 8), 0);
	const unsigned char bad_level[] = { 0x60, 'a' };
	EXPECT_EQ(fastlz_decompress(bad_level, sizeof(bad_level), out, sizeof(out)), 0);
	const unsigned char truncated_match[] = { 0x00, 'a', (2 << 5) };
	EXPECT_EQ(fastlz_decompress(truncated_match, sizeof(truncated_match), out, sizeof(out)), 0);
}
