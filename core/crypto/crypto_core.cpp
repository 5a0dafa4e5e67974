#include "core/crypto/crypto_core.h"

#include "core/os/engine_allocator.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

Error CryptoCore::md5(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[16]) {
	int ret = mbedtls_md5_ret(p_src, p_src_len, r_hash);
	return ret ? FAILED : OK;
}

Error CryptoCore::sha1(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[20]) {
	int ret = mbedtls_sha1_ret(p_src, p_src_len, r_hash);
	return ret ? FAILED : OK;
}

Error CryptoCore::sha256(const uint8_t *p_src, size_t p_src_len, unsigned char r_hash[32]) {
	// The last argument selects SHA-224 when set; these digests are SHA-256 proper.
	int ret = mbedtls_sha256_ret(p_src, p_src_len, r_hash, 0);
	return ret ? FAILED : OK;
}

Error CryptoCore::b64_decode(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	int ret = mbedtls_base64_decode(r_dst, p_dst_len, r_len, p_src, p_src_len);
	return ret ? FAILED : OK;
}

String CryptoCore::base64_encode_text(const uint8_t *p_src, size_t p_src_len) {
	if (p_src_len == 0) {
		return String();
	}
	// Four characters per started group of three, and the terminator.
	const size_t capacity = p_src_len / 3 * 4 + 5;
	LocalVector<unsigned char> buffer;
	buffer.resize(capacity);
	size_t written = 0;
	if (mbedtls_base64_encode(buffer.ptr(), capacity, &written, p_src, p_src_len) != 0) {
		return String();
	}
	String text;
	text.append_latin1(Span<char>((const char *)buffer.ptr(), written));
	return text;
}

// RandomGenerator.

CryptoCore::RandomGenerator::RandomGenerator() {
	mbedtls_entropy_context *e = memnew(mbedtls_entropy_context);
	mbedtls_entropy_init(e);
	entropy = e;
	mbedtls_ctr_drbg_context *c = memnew(mbedtls_ctr_drbg_context);
	mbedtls_ctr_drbg_init(c);
	ctx = c;
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	mbedtls_ctr_drbg_context *c = (mbedtls_ctr_drbg_context *)ctx;
	mbedtls_ctr_drbg_free(c);
	memdelete(c);
	mbedtls_entropy_context *e = (mbedtls_entropy_context *)entropy;
	mbedtls_entropy_free(e);
	memdelete(e);
}

Error CryptoCore::RandomGenerator::init() {
	int ret = mbedtls_ctr_drbg_seed((mbedtls_ctr_drbg_context *)ctx, mbedtls_entropy_func, entropy, nullptr, 0);
	seeded = ret == 0;
	return seeded ? OK : FAILED;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, size_t p_bytes) {
	// An unseeded context would still produce bytes, all predictable.
	if (!seeded) {
		return FAILED;
	}
	// One call yields at most MBEDTLS_CTR_DRBG_MAX_REQUEST bytes.
	while (p_bytes > 0) {
		const size_t chunk = p_bytes < MBEDTLS_CTR_DRBG_MAX_REQUEST ? p_bytes : MBEDTLS_CTR_DRBG_MAX_REQUEST;
		int ret = mbedtls_ctr_drbg_random(ctx, r_buffer, chunk);
		if (ret) {
			return FAILED;
		}
		r_buffer += chunk;
		p_bytes -= chunk;
	}
	return OK;
}
