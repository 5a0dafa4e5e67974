#include "core/crypto/crypto_core.h"

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

#include <mbedtls/aes.h>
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

Error CryptoCore::base64_encode_bytes(uint8_t *r_dst, size_t p_dst_len, size_t *r_len, const uint8_t *p_src, size_t p_src_len) {
	int ret = mbedtls_base64_encode(r_dst, p_dst_len, r_len, p_src, p_src_len);
	return ret ? FAILED : OK;
}

// Streaming digests.

CryptoCore::MD5Hasher::MD5Hasher() {
	mbedtls_md5_context *c = memnew(mbedtls_md5_context);
	mbedtls_md5_init(c);
	ctx = c;
}

CryptoCore::MD5Hasher::~MD5Hasher() {
	mbedtls_md5_context *c = (mbedtls_md5_context *)ctx;
	mbedtls_md5_free(c);
	memdelete(c);
}

Error CryptoCore::MD5Hasher::start() {
	int ret = mbedtls_md5_starts_ret((mbedtls_md5_context *)ctx);
	return ret ? FAILED : OK;
}

Error CryptoCore::MD5Hasher::update(const uint8_t *p_src, size_t p_len) {
	int ret = mbedtls_md5_update_ret((mbedtls_md5_context *)ctx, p_src, p_len);
	return ret ? FAILED : OK;
}

Error CryptoCore::MD5Hasher::finish(unsigned char r_hash[16]) {
	int ret = mbedtls_md5_finish_ret((mbedtls_md5_context *)ctx, r_hash);
	return ret ? FAILED : OK;
}

CryptoCore::SHA1Hasher::SHA1Hasher() {
	mbedtls_sha1_context *c = memnew(mbedtls_sha1_context);
	mbedtls_sha1_init(c);
	ctx = c;
}

CryptoCore::SHA1Hasher::~SHA1Hasher() {
	mbedtls_sha1_context *c = (mbedtls_sha1_context *)ctx;
	mbedtls_sha1_free(c);
	memdelete(c);
}

Error CryptoCore::SHA1Hasher::start() {
	int ret = mbedtls_sha1_starts_ret((mbedtls_sha1_context *)ctx);
	return ret ? FAILED : OK;
}

Error CryptoCore::SHA1Hasher::update(const uint8_t *p_src, size_t p_len) {
	int ret = mbedtls_sha1_update_ret((mbedtls_sha1_context *)ctx, p_src, p_len);
	return ret ? FAILED : OK;
}

Error CryptoCore::SHA1Hasher::finish(unsigned char r_hash[20]) {
	int ret = mbedtls_sha1_finish_ret((mbedtls_sha1_context *)ctx, r_hash);
	return ret ? FAILED : OK;
}

CryptoCore::SHA256Hasher::SHA256Hasher() {
	mbedtls_sha256_context *c = memnew(mbedtls_sha256_context);
	mbedtls_sha256_init(c);
	ctx = c;
}

CryptoCore::SHA256Hasher::~SHA256Hasher() {
	mbedtls_sha256_context *c = (mbedtls_sha256_context *)ctx;
	mbedtls_sha256_free(c);
	memdelete(c);
}

Error CryptoCore::SHA256Hasher::start() {
	int ret = mbedtls_sha256_starts_ret((mbedtls_sha256_context *)ctx, 0);
	return ret ? FAILED : OK;
}

Error CryptoCore::SHA256Hasher::update(const uint8_t *p_src, size_t p_len) {
	int ret = mbedtls_sha256_update_ret((mbedtls_sha256_context *)ctx, p_src, p_len);
	return ret ? FAILED : OK;
}

Error CryptoCore::SHA256Hasher::finish(unsigned char r_hash[32]) {
	int ret = mbedtls_sha256_finish_ret((mbedtls_sha256_context *)ctx, r_hash);
	return ret ? FAILED : OK;
}

// AESCipher.

CryptoCore::AESCipher::AESCipher() {
	mbedtls_aes_context *c = memnew(mbedtls_aes_context);
	mbedtls_aes_init(c);
	ctx = c;
}

CryptoCore::AESCipher::~AESCipher() {
	mbedtls_aes_context *c = (mbedtls_aes_context *)ctx;
	mbedtls_aes_free(c);
	memdelete(c);
}

Error CryptoCore::AESCipher::set_encryption_key(const uint8_t *p_key, int p_bits) {
	int ret = mbedtls_aes_setkey_enc((mbedtls_aes_context *)ctx, p_key, p_bits);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESCipher::set_decryption_key(const uint8_t *p_key, int p_bits) {
	int ret = mbedtls_aes_setkey_dec((mbedtls_aes_context *)ctx, p_key, p_bits);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESCipher::ecb_encrypt_block(const uint8_t p_src[16], uint8_t r_dst[16]) {
	int ret = mbedtls_aes_crypt_ecb((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESCipher::ecb_decrypt_block(const uint8_t p_src[16], uint8_t r_dst[16]) {
	int ret = mbedtls_aes_crypt_ecb((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESCipher::cbc_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	int ret = mbedtls_aes_crypt_cbc((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_length, r_iv, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESCipher::cbc_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	int ret = mbedtls_aes_crypt_cbc((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_length, r_iv, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESCipher::cfb_encrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_offset = 0;
	int ret = mbedtls_aes_crypt_cfb128((mbedtls_aes_context *)ctx, MBEDTLS_AES_ENCRYPT, p_length, &iv_offset, r_iv, p_src, r_dst);
	return ret ? FAILED : OK;
}

Error CryptoCore::AESCipher::cfb_decrypt(size_t p_length, uint8_t r_iv[16], const uint8_t *p_src, uint8_t *r_dst) {
	size_t iv_offset = 0;
	int ret = mbedtls_aes_crypt_cfb128((mbedtls_aes_context *)ctx, MBEDTLS_AES_DECRYPT, p_length, &iv_offset, r_iv, p_src, r_dst);
	return ret ? FAILED : OK;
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
	ERR_FAIL_COND_V_MSG(ret, FAILED, " failed\n  ! mbedtls_ctr_drbg_seed returned an error " + String::num_int64(ret) + ".");
	return OK;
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
		ERR_FAIL_COND_V(ret, FAILED);
		r_buffer += chunk;
		p_bytes -= chunk;
	}
	return OK;
}
