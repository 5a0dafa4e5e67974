#include "core/crypto/crypto_core.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// CFB answers are NIST SP 800-38A F.3.13 and F.3.17 (CFB128, four blocks).

namespace {

std::vector<uint8_t> hex(const std::string &p_hex) {
	std::vector<uint8_t> out(p_hex.size() / 2);
	for (size_t i = 0; i < out.size(); i++) {
		out[i] = (uint8_t)std::stoi(p_hex.substr(i * 2, 2), nullptr, 16);
	}
	return out;
}

std::string hex_of(const uint8_t *p_bytes, size_t p_len) {
	return String::hex_encode_buffer(p_bytes, (int)p_len).to_utf8().get_data();
}

std::string hex_of(const std::vector<uint8_t> &p_bytes) {
	return hex_of(p_bytes.data(), p_bytes.size());
}

const std::string SP_PLAIN = "6bc1bee22e409f96e93d7e117393172a"
							 "ae2d8a571e03ac9c9eb76fac45af8e51"
							 "30c81c46a35ce411e5fbc1191a0a52ef"
							 "f69f2445df4f9b17ad2b417be66c3710";
const std::string SP_IV = "000102030405060708090a0b0c0d0e0f";

} // namespace

TEST(CryptoCoreAESCipher, CfbKnownAnswersUseTheEncryptionKeyBothWays) {
	struct Case {
		std::string key;
		std::string cipher;
	};
	const Case cases[] = {
		{ "2b7e151628aed2a6abf7158809cf4f3c",
				"3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6" },
		{ "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
				"dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407bdf10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471" },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> key = hex(c.key);
		const int bits = (int)key.size() * 8;
		CryptoCore::AESCipher cipher;
		ASSERT_EQ(cipher.set_encryption_key(key.data(), bits), OK);

		std::vector<uint8_t> data = hex(SP_PLAIN);
		std::vector<uint8_t> iv = hex(SP_IV);
		ASSERT_EQ(cipher.cfb_encrypt(data.size(), iv.data(), data.data(), data.data()), OK);
		EXPECT_EQ(hex_of(data), c.cipher);

		iv = hex(SP_IV);
		ASSERT_EQ(cipher.cfb_decrypt(data.size(), iv.data(), data.data(), data.data()), OK);
		EXPECT_EQ(hex_of(data), SP_PLAIN);
	}
}

TEST(CryptoCoreAESCipher, CbcChainsAcrossCallsAndRefusesBadKeys) {
	const std::vector<uint8_t> key = hex("2b7e151628aed2a6abf7158809cf4f3c");
	const std::vector<uint8_t> plain = hex(SP_PLAIN.substr(0, 64));
	CryptoCore::AESCipher cipher;
	ASSERT_EQ(cipher.set_encryption_key(key.data(), 128), OK);

	std::vector<uint8_t> whole(32);
	std::vector<uint8_t> iv = hex(SP_IV);
	ASSERT_EQ(cipher.cbc_encrypt(32, iv.data(), plain.data(), whole.data()), OK);

	std::vector<uint8_t> chunked(32);
	std::vector<uint8_t> iv2 = hex(SP_IV);
	ASSERT_EQ(cipher.cbc_encrypt(16, iv2.data(), plain.data(), chunked.data()), OK);
	ASSERT_EQ(cipher.cbc_encrypt(16, iv2.data(), plain.data() + 16, chunked.data() + 16), OK);
	EXPECT_EQ(hex_of(chunked), hex_of(whole));
	EXPECT_EQ(hex_of(whole), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
	// The IV ends as the last cipher block.
	EXPECT_EQ(hex_of(iv), hex_of(whole.data() + 16, 16));

	// The library knows 128, 192 and 256 bits only; 192 is its to accept.
	const uint8_t long_key[32] = {};
	EXPECT_EQ(cipher.set_encryption_key(long_key, 192), OK);
	EXPECT_EQ(cipher.set_decryption_key(long_key, 100), FAILED);
	// A CBC length that is not whole blocks is refused.
	EXPECT_EQ(cipher.cbc_decrypt(15, iv.data(), plain.data(), whole.data()), FAILED);
}

TEST(CryptoCoreHashers, StreamingMatchesOneShotAndRestarts) {
	const std::string text = "The quick brown fox jumps over the lazy dog, twice over: the quick brown fox jumps over the lazy dog.";
	const uint8_t *src = (const uint8_t *)text.data();

	unsigned char md5_once[16], sha1_once[20], sha256_once[32];
	ASSERT_EQ(CryptoCore::md5(src, text.size(), md5_once), OK);
	ASSERT_EQ(CryptoCore::sha1(src, text.size(), sha1_once), OK);
	ASSERT_EQ(CryptoCore::sha256(src, text.size(), sha256_once), OK);

	CryptoCore::MD5Hasher md5;
	CryptoCore::SHA1Hasher sha1;
	CryptoCore::SHA256Hasher sha256;
	// Twice each, to see that a finished hasher starts clean.
	for (int round = 0; round < 2; round++) {
		ASSERT_EQ(md5.start(), OK);
		ASSERT_EQ(sha1.start(), OK);
		ASSERT_EQ(sha256.start(), OK);
		for (size_t at = 0; at < text.size(); at += 13) {
			const size_t n = std::min<size_t>(13, text.size() - at);
			ASSERT_EQ(md5.update(src + at, n), OK);
			ASSERT_EQ(sha1.update(src + at, n), OK);
			ASSERT_EQ(sha256.update(src + at, n), OK);
		}
		unsigned char md5_out[16], sha1_out[20], sha256_out[32];
		ASSERT_EQ(md5.finish(md5_out), OK);
		ASSERT_EQ(sha1.finish(sha1_out), OK);
		ASSERT_EQ(sha256.finish(sha256_out), OK);
		EXPECT_EQ(hex_of(md5_out, 16), hex_of(md5_once, 16));
		EXPECT_EQ(hex_of(sha1_out, 20), hex_of(sha1_once, 20));
		EXPECT_EQ(hex_of(sha256_out, 32), hex_of(sha256_once, 32));
	}
	// SHA-256 proper, not SHA-224.
	EXPECT_EQ(hex_of(sha256_once, 32).size(), 64u);
	unsigned char empty[32];
	ASSERT_EQ(CryptoCore::sha256(nullptr, 0, empty), OK);
	EXPECT_EQ(hex_of(empty, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(CryptoCoreBase64, EncodeBytesPadsAndRefusesSmallBuffers) {
	struct Case {
		std::string input;
		std::string encoded;
	};
	const Case cases[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foobar", "Zm9vYmFy" } };
	for (const Case &c : cases) {
		uint8_t out[16] = {};
		size_t written = 99;
		ASSERT_EQ(CryptoCore::base64_encode_bytes(out, sizeof(out), &written, (const uint8_t *)c.input.data(), c.input.size()), OK);
		EXPECT_EQ(std::string((const char *)out, written), c.encoded);

		// And back through the decoder.
		uint8_t back[16] = {};
		size_t decoded = 99;
		ASSERT_EQ(CryptoCore::b64_decode(back, sizeof(back), &decoded, out, written), OK);
		EXPECT_EQ(std::string((const char *)back, decoded), c.input);
	}
	uint8_t small[4];
	size_t written = 0;
	EXPECT_EQ(CryptoCore::base64_encode_bytes(small, sizeof(small), &written, (const uint8_t *)"foo", 3), FAILED);
	uint8_t back[8];
	EXPECT_EQ(CryptoCore::b64_decode(back, sizeof(back), &written, (const uint8_t *)"Zm9*", 4), FAILED);
}
