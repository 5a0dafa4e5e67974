#include "core/crypto/crypto_core.h"

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

#include <mbedtls/base64.h>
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
