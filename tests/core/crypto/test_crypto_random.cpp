#include "core/crypto/crypto_core.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CryptoRandomGenerator, RefusesUntilSeeded) {
	CryptoCore::RandomGenerator rng;
	uint8_t bytes[8] = {};
	EXPECT_EQ(rng.get_random_bytes(bytes, sizeof(bytes)), FAILED);

	ASSERT_EQ(rng.init(), OK);
	// Larger than one request of the underlying generator.
	uint8_t first[2048] = {};
	uint8_t second[2048] = {};
	ASSERT_EQ(rng.get_random_bytes(first, sizeof(first)), OK);
	ASSERT_EQ(rng.get_random_bytes(second, sizeof(second)), OK);
	EXPECT_NE(std::memcmp(first, second, sizeof(first)), 0);
	// The tail of a split request is filled too.
	const uint8_t zeros[64] = {};
	EXPECT_NE(std::memcmp(first + sizeof(first) - 64, zeros, 64), 0);
}
