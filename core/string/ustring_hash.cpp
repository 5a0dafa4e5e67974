#include "core/string/ustring.h"

#include "core/crypto/crypto_core.h"

#include <type_traits>

namespace {

constexpr uint32_t STRING_HASH_SEED = 5381;

// One loop for every element type; T is widened through its unsigned form so
// that bytes above 0x7F count 128 to 255 and not as negative values.
template <typename H, typename T>
H hash_run(const T *p_str, int p_len) {
	using U = std::make_unsigned_t<T>;
	H hashv = STRING_HASH_SEED;
	for (int i = 0; i < p_len; i++) {
		hashv = ((hashv << 5) + hashv) + (U)p_str[i];
	}
	return hashv;
}

template <typename T>
uint32_t hash_terminated(const T *p_str) {
	using U = std::make_unsigned_t<T>;
	uint32_t hashv = STRING_HASH_SEED;
	for (; *p_str; p_str++) {
		hashv = ((hashv << 5) + hashv) + (U)*p_str;
	}
	return hashv;
}

template <size_t N>
String digest_to_hex(const unsigned char (&p_digest)[N]) {
	static const char hex[] = "0123456789abcdef";
	String text;
	text.resize(N * 2 + 1);
	char32_t *w = text.ptrw();
	for (size_t i = 0; i < N; i++) {
		w[i * 2] = hex[p_digest[i] >> 4];
		w[i * 2 + 1] = hex[p_digest[i] & 0xF];
	}
	w[N * 2] = 0;
	return text;
}

template <size_t N>
Vector<uint8_t> digest_to_bytes(const unsigned char (&p_digest)[N]) {
	Vector<uint8_t> bytes;
	bytes.resize(N);
	memcpy(bytes.ptrw(), p_digest, N);
	return bytes;
}

} // namespace

uint32_t String::hash(const char32_t *p_cstr, int p_len) {
	return hash_run<uint32_t>(p_cstr, p_len);
}

uint32_t String::hash(const char32_t *p_cstr) {
	return hash_terminated(p_cstr);
}

uint32_t String::hash(const wchar_t *p_cstr, int p_len) {
	return hash_run<uint32_t>(p_cstr, p_len);
}

uint32_t String::hash(const wchar_t *p_cstr) {
	return hash_terminated(p_cstr);
}

uint32_t String::hash(const char *p_cstr, int p_len) {
	return hash_run<uint32_t>(p_cstr, p_len);
}

uint32_t String::hash(const char *p_cstr) {
	return hash_terminated(p_cstr);
}

uint32_t String::hash() const {
	return hash_run<uint32_t>(get_data(), length());
}

uint64_t String::hash64() const {
	return hash_run<uint64_t>(get_data(), length());
}

// The text and byte forms have no way to report a failure, so they take the
// crypto call's status as it comes and return the digest buffer as written.

String String::md5_text() const {
	CharBuffer cs = to_utf8();
	unsigned char digest[16];
	CryptoCore::md5((const uint8_t *)cs.get_data(), cs.length(), digest);
	return digest_to_hex(digest);
}

String String::sha1_text() const {
	CharBuffer cs = to_utf8();
	unsigned char digest[20];
	CryptoCore::sha1((const uint8_t *)cs.get_data(), cs.length(), digest);
	return digest_to_hex(digest);
}

String String::sha256_text() const {
	CharBuffer cs = to_utf8();
	unsigned char digest[32];
	CryptoCore::sha256((const uint8_t *)cs.get_data(), cs.length(), digest);
	return digest_to_hex(digest);
}

Vector<uint8_t> String::md5_buffer() const {
	CharBuffer cs = to_utf8();
	unsigned char digest[16];
	CryptoCore::md5((const uint8_t *)cs.get_data(), cs.length(), digest);
	return digest_to_bytes(digest);
}

Vector<uint8_t> String::sha1_buffer() const {
	CharBuffer cs = to_utf8();
	unsigned char digest[20];
	CryptoCore::sha1((const uint8_t *)cs.get_data(), cs.length(), digest);
	return digest_to_bytes(digest);
}

Vector<uint8_t> String::sha256_buffer() const {
	CharBuffer cs = to_utf8();
	unsigned char digest[32];
	CryptoCore::sha256((const uint8_t *)cs.get_data(), cs.length(), digest);
	return digest_to_bytes(digest);
}
