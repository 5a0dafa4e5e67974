#include "core/crypto/crypto_core.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string hex_of(const Vector<uint8_t> &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (int64_t i = 0; i < p_bytes.size(); i++) {
		out += digits[p_bytes[i] >> 4];
		out += digits[p_bytes[i] & 0xF];
	}
	return out;
}

std::string ascii_of(const String &p_str) {
	std::string out;
	for (int i = 0; i < p_str.length(); i++) {
		out += (char)p_str[i];
	}
	return out;
}

} // namespace

TEST(StringHash, EveryFormAgreesOnText) {
	EXPECT_EQ(String().hash(), 5381u);
	EXPECT_EQ(String("").hash(), 5381u);
	EXPECT_EQ(String("a").hash(), 177670u);

	const String abc = "abc";
	const uint32_t expected = ((5381u * 33 + 'a') * 33 + 'b') * 33 + 'c';
	EXPECT_EQ(abc.hash(), expected);
	EXPECT_EQ(String::hash("abc"), expected);
	EXPECT_EQ(String::hash("abcdef", 3), expected);
	EXPECT_EQ(String::hash(U"abc"), expected);
	EXPECT_EQ(String::hash(U"abcdef", 3), expected);
	EXPECT_EQ(String::hash(L"abc"), expected);
	EXPECT_EQ(String::hash(L"abcdef", 3), expected);
	EXPECT_EQ(abc.hash64(), (uint64_t)expected);
}

TEST(StringHash, CountsStopOrHashNothing) {
	// A count reads past embedded NULs; a count of 0 or below reads nothing.
	const char bytes[] = { 'a', 0, 'b' };
	EXPECT_EQ(String::hash(bytes, 3), ((5381u * 33 + 'a') * 33 + 0) * 33 + 'b');
	EXPECT_EQ(String::hash(bytes), 177670u);
	for (int count : { 0, -1, -100 }) {
		SCOPED_TRACE(count);
		EXPECT_EQ(String::hash("abc", count), 5381u);
		EXPECT_EQ(String::hash(U"abc", count), 5381u);
		EXPECT_EQ(String::hash(L"abc", count), 5381u);
	}
}

TEST(StringHash, BytesCountUnsigned) {
	// 0xE9 is 233, not -23; as a String the same text is the code point U+00E9.
	const uint32_t expected = 5381u * 33 + 0xE9;
	EXPECT_EQ(String::hash("\xE9"), expected);
	EXPECT_EQ(String::hash("\xE9", 1), expected);
	EXPECT_EQ(String(U"\u00E9").hash(), expected);
	// Characters above 16 bits enter whole.
	EXPECT_EQ(String(U"\U0001F600").hash(), 5381u * 33 + 0x1F600);
}

TEST(StringHash, Hash64KeepsTheBitsThe32BitHashWrapsAway) {
	const String text = "The quick brown fox jumps over the lazy dog";
	EXPECT_EQ(text.hash(), 0x34CC38DEu);
	EXPECT_EQ(text.hash64(), 0x36D23EEF34CC38DEull);

	String long_text;
	for (int i = 0; i < 500; i++) {
		long_text += (char32_t)(0x20 + i % 0x5F);
		long_text += (char32_t)(0x400 + i);
	}
	EXPECT_EQ((uint32_t)long_text.hash64(), long_text.hash());
	EXPECT_GT(long_text.hash64() >> 32, 0u);
}

TEST(StringDigest, KnownAnswers) {
	struct Case {
		String text;
		const char *md5;
		const char *sha1;
		const char *sha256;
	};
	const Case cases[] = {
		{ String(), "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ String("abc"), "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		// Non-ASCII text is digested as UTF-8: the two bytes 0xC3 0xA9.
		{ String(U"\u00E9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f", "bf15be717ac1b080b4f1c456692825891ff5073d", "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(ascii_of(c.text));
		const String md5 = c.text.md5_text();
		const String sha1 = c.text.sha1_text();
		const String sha256 = c.text.sha256_text();
		EXPECT_EQ(md5.length(), 32);
		EXPECT_EQ(sha1.length(), 40);
		EXPECT_EQ(sha256.length(), 64);
		EXPECT_EQ(ascii_of(md5), c.md5);
		EXPECT_EQ(ascii_of(sha1), c.sha1);
		EXPECT_EQ(ascii_of(sha256), c.sha256);
		// The terminator sits right after the digits.
		EXPECT_EQ(md5.get_data()[32], 0u);

		const Vector<uint8_t> md5_bytes = c.text.md5_buffer();
		const Vector<uint8_t> sha1_bytes = c.text.sha1_buffer();
		const Vector<uint8_t> sha256_bytes = c.text.sha256_buffer();
		EXPECT_EQ(md5_bytes.size(), 16);
		EXPECT_EQ(sha1_bytes.size(), 20);
		EXPECT_EQ(sha256_bytes.size(), 32);
		EXPECT_EQ(hex_of(md5_bytes), c.md5);
		EXPECT_EQ(hex_of(sha1_bytes), c.sha1);
		EXPECT_EQ(hex_of(sha256_bytes), c.sha256);
	}
}

TEST(CryptoCoreDigest, OneShotDigestsOfByteRuns) {
	struct Case {
		std::string bytes;
		const char *md5;
		const char *sha1;
		const char *sha256;
	};
	const Case cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		// Longer than one 64-byte block once padded.
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
	};
	auto hex = [](const unsigned char *p_digest, int p_len) {
		Vector<uint8_t> bytes;
		bytes.resize(p_len);
		memcpy(bytes.ptrw(), p_digest, p_len);
		return hex_of(bytes);
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bytes);
		const uint8_t *src = (const uint8_t *)c.bytes.data();
		unsigned char md5[16];
		unsigned char sha1[20];
		unsigned char sha256[32];
		ASSERT_EQ(CryptoCore::md5(src, c.bytes.size(), md5), OK);
		ASSERT_EQ(CryptoCore::sha1(src, c.bytes.size(), sha1), OK);
		ASSERT_EQ(CryptoCore::sha256(src, c.bytes.size(), sha256), OK);
		EXPECT_EQ(hex(md5, 16), c.md5);
		EXPECT_EQ(hex(sha1, 20), c.sha1);
		EXPECT_EQ(hex(sha256, 32), c.sha256);
	}
}
