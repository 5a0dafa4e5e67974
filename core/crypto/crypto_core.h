#pragma once

#include "core/error/error_list.h"
#include "core/typedefs.h"

// The core's always-present cryptographic primitives. The library behind them
// stays out of this header so that users do not pull in its declarations.
class CryptoCore {
public:
	// One-shot digests of p_src_len bytes into a caller buffer of the digest
	// size. OK, or FAILED when the library call fails.
	static Error md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]);
	static Error sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]);
	static Error sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]);
};
