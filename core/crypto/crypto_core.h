#pragma once

#include "core/error/error_list.h"
#include "core/typedefs.h"

class String;

// The core's always-present cryptographic primitives. The library behind them
// stays out of this header so that users do not pull in its declarations.
class CryptoCore {
public:
	// One-shot digests of p_src_len bytes into a caller buffer of the digest
	// size. OK, or FAILED when the library call fails.
	static Error md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]);

	// Standard base64 (RFC 4648 alphabet, "=" padding). The decoder writes
	// at most p_dst_len bytes and stores their count in r_len; FAILED when the
	// text is not base64 or the result does not fit.
	static Error b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);
	// The base64 text of p_src_len bytes; empty when the encoding fails.
	static String base64_encode_text(const uint8_t *p_src, size_t p_src_len);

	// A cryptographically strong byte source: a deterministic generator
	// seeded from the platform's entropy. One thread at a time.
	class RandomGenerator {
		void *entropy = nullptr;
		void *ctx = nullptr;
		bool seeded = false;

	public:
		RandomGenerator();
		~RandomGenerator();
		RandomGenerator(const RandomGenerator &) = delete;
		RandomGenerator &operator=(const RandomGenerator &) = delete;

		// Seeds from the platform's entropy. OK, or FAILED.
		Error init();
		// Fills p_bytes bytes of r_buffer. FAILED when not seeded or the
		// generator refuses.
		Error get_random_bytes(uint8_t *r_buffer, size_t p_bytes);
	};
};
