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

	// Standard base64 of p_src_len bytes into a caller buffer of p_dst_len
	// bytes; r_len receives the encoded length. FAILED when it does not fit.
	static Error base64_encode_bytes(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len);

	// Streaming digests: start, any number of updates, finish; then they may
	// start again. Each owns its library state for its whole life.
	class MD5Hasher {
		void *ctx = nullptr;

	public:
		MD5Hasher();
		~MD5Hasher();
		MD5Hasher(const MD5Hasher &) = delete;
		MD5Hasher &operator=(const MD5Hasher &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[16]);
	};

	class SHA1Hasher {
		void *ctx = nullptr;

	public:
		SHA1Hasher();
		~SHA1Hasher();
		SHA1Hasher(const SHA1Hasher &) = delete;
		SHA1Hasher &operator=(const SHA1Hasher &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[20]);
	};

	// SHA-256 proper, never SHA-224.
	class SHA256Hasher {
		void *ctx = nullptr;

	public:
		SHA256Hasher();
		~SHA256Hasher();
		SHA256Hasher(const SHA256Hasher &) = delete;
		SHA256Hasher &operator=(const SHA256Hasher &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[32]);
	};

	// One AES key schedule and the block modes over it. The key size is the
	// caller's to check: 128, 192 and 256 bits are accepted here.
	class AESCipher {
		void *ctx = nullptr;

	public:
		AESCipher();
		~AESCipher();
		AESCipher(const AESCipher &) = delete;
		AESCipher &operator=(const AESCipher &) = delete;

		Error set_encryption_key(const uint8_t *p_key, int p_bits);
		Error set_decryption_key(const uint8_t *p_key, int p_bits);

		Error ecb_encrypt_block(const uint8_t p_src[16], uint8_t r_dst[16]);
		Error ecb_decrypt_block(const uint8_t p_src[16], uint8_t r_dst[16]);
		// p_length is a multiple of 16. r_iv ends as the last cipher block,
		// so consecutive calls continue one chain.
		Error cbc_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error cbc_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		// CFB with 128-bit feedback. Every call starts at offset 0 of the IV
		// block, so a stream stays continuous only when fed whole blocks
		// until its last chunk. Both directions need the encryption key.
		Error cfb_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
		Error cfb_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst);
	};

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
