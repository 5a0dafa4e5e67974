#pragma once

// The small hash steps shared by the hash containers' key hashers and other
// hashing code. Every step takes the value first and the running hash second
// and returns the new running hash; all arithmetic wraps.

#include "core/typedefs.h"

#include <bit>

// Starting state of the engine's MurmurHash3-based value hashes.
inline constexpr uint32_t HASH_MURMUR3_SEED = 0x7F07C65;
// Starting state of the multiply-by-33 (djb2) hashes.
inline constexpr uint32_t HASH_DJB2_SEED = 5381;

// Equal floats must hash alike: both zeros share one pattern and every NaN
// collapses to the canonical quiet NaN.
_FORCE_INLINE_ uint32_t hash_normalize_float_bits(float p_value) {
	if (p_value == 0.0f) {
		return 0;
	}
	if (p_value != p_value) {
		return 0x7FC00000u;
	}
	return std::bit_cast<uint32_t>(p_value);
}

_FORCE_INLINE_ uint64_t hash_normalize_double_bits(double p_value) {
	if (p_value == 0.0) {
		return 0;
	}
	if (p_value != p_value) {
		return 0x7FF8000000000000ull;
	}
	return std::bit_cast<uint64_t>(p_value);
}

// MurmurHash3 (x86, 32-bit) block step of one 32-bit word.
_FORCE_INLINE_ constexpr uint32_t hash_murmur3_one_32(uint32_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_in *= 0xCC9E2D51u;
	p_in = std::rotl(p_in, 15);
	p_in *= 0x1B873593u;

	p_seed ^= p_in;
	p_seed = std::rotl(p_seed, 13);
	p_seed = p_seed * 5 + 0xE6546B64u;
	return p_seed;
}

// Two block steps: the low 32 bits, then the high 32 bits.
_FORCE_INLINE_ constexpr uint32_t hash_murmur3_one_64(uint64_t p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	p_seed = hash_murmur3_one_32((uint32_t)(p_in & 0xFFFFFFFFu), p_seed);
	return hash_murmur3_one_32((uint32_t)(p_in >> 32), p_seed);
}

_FORCE_INLINE_ uint32_t hash_murmur3_float(float p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_32(hash_normalize_float_bits(p_in), p_seed);
}

_FORCE_INLINE_ uint32_t hash_murmur3_double(double p_in, uint32_t p_seed = HASH_MURMUR3_SEED) {
	return hash_murmur3_one_64(hash_normalize_double_bits(p_in), p_seed);
}

// MurmurHash3's final avalanche (fmix32); also the hash of 32-bit integer keys.
_FORCE_INLINE_ constexpr uint32_t hash_fmix32(uint32_t p_hash) {
	p_hash ^= p_hash >> 16;
	p_hash *= 0x85EBCA6Bu;
	p_hash ^= p_hash >> 13;
	p_hash *= 0xC2B2AE35u;
	p_hash ^= p_hash >> 16;
	return p_hash;
}

// Complete MurmurHash3_x86_32 of a byte buffer, finalised. Words are read
// little-endian byte by byte so the result does not depend on the host's
// byte order or on the buffer's alignment.
inline uint32_t hash_murmur3_buffer(const void *p_data, size_t p_len, uint32_t p_seed = HASH_MURMUR3_SEED) {
	const uint8_t *bytes = static_cast<const uint8_t *>(p_data);
	uint32_t h = p_seed;

	const size_t blocks = p_len / 4;
	for (size_t i = 0; i < blocks; i++) {
		const uint8_t *b = bytes + i * 4;
		const uint32_t k = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
		h = hash_murmur3_one_32(k, h);
	}

	const uint8_t *tail = bytes + blocks * 4;
	uint32_t k = 0;
	switch (p_len & 3) {
		case 3:
			k ^= (uint32_t)tail[2] << 16;
			[[fallthrough]];
		case 2:
			k ^= (uint32_t)tail[1] << 8;
			[[fallthrough]];
		case 1:
			k ^= tail[0];
			k *= 0xCC9E2D51u;
			k = std::rotl(k, 15);
			k *= 0x1B873593u;
			h ^= k;
			break;
		default:
			break;
	}

	h ^= (uint32_t)p_len;
	return hash_fmix32(h);
}

// Thomas Wang's 64-to-32-bit integer mix; the hash of 64-bit keys.
_FORCE_INLINE_ constexpr uint32_t hash_mix64_to_32(uint64_t p_key) {
	p_key = (~p_key) + (p_key << 18);
	p_key = p_key ^ (p_key >> 31);
	p_key = p_key * 21;
	p_key = p_key ^ (p_key >> 11);
	p_key = p_key + (p_key << 6);
	p_key = p_key ^ (p_key >> 22);
	return (uint32_t)p_key;
}

// djb2 step of a double through the 64-to-32 mix.
_FORCE_INLINE_ uint32_t hash_djb2_one_double(double p_in, uint32_t p_prev = HASH_DJB2_SEED) {
	return ((p_prev << 5) + p_prev) + hash_mix64_to_32(hash_normalize_double_bits(p_in));
}

// djb2 step of a double's raw (normalised) 64-bit pattern, with a 64-bit
// running value so no bits of the pattern are lost.
_FORCE_INLINE_ uint64_t hash_djb2_one_double_bits(double p_in, uint64_t p_prev = HASH_DJB2_SEED) {
	return ((p_prev << 5) + p_prev) + hash_normalize_double_bits(p_in);
}

// Hash table capacities: primes, each roughly double the one before. A 0
// after the last one ends the table for searches that walk it.
inline constexpr uint32_t HASH_TABLE_SIZE_MAX = 29;

inline constexpr uint32_t HASH_TABLE_SIZE_PRIMES[HASH_TABLE_SIZE_MAX + 1] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
	0,
};
