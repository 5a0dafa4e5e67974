#include "core/crypto/crypto.h"

#include "core/crypto/crypto_core.h"
#include "core/io/dtls_server.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A small back end made for these tests stands in for the real one: a key
// and a certificate that only record how they are loaded and saved, an HMAC
// built from the core digests (RFC 2104), and a Crypto whose back-end
// operations are not under test here.

namespace {

struct CallLog {
	std::vector<std::string> calls;
	bool last_notify = false;
};
CallLog call_log;

std::string std_of(const String &p_text) {
	return p_text.to_utf8().get_data();
}

// Paths that name "fail" cannot be opened; those that name "bad" cannot be
// parsed.
Error fake_file_result(const String &p_path) {
	if (p_path.find("fail") != -1) {
		return ERR_INVALID_PARAMETER;
	}
	if (p_path.find("bad") != -1) {
		return FAILED;
	}
	return OK;
}

class TestCryptoKey : public CryptoKey {
public:
	bool public_only = true;

	Error load(const String &p_path, bool p_public_only) override {
		call_log.calls.push_back("key load " + std_of(p_path) + (p_public_only ? " public" : " private"));
		const Error err = fake_file_result(p_path);
		if (err == OK) {
			public_only = p_public_only;
		}
		return err;
	}
	Error save(const String &p_path, bool p_public_only) override {
		call_log.calls.push_back("key save " + std_of(p_path) + (p_public_only ? " public" : " private"));
		return fake_file_result(p_path);
	}
	String save_to_string(bool) override { return String(); }
	Error load_from_string(const String &, bool) override { return FAILED; }
	bool is_public_only() const override { return public_only; }

	static CryptoKey *create_test(bool p_notify) {
		call_log.last_notify = p_notify;
		return memnew(TestCryptoKey);
	}
	static void install(bool p_on) { creation_hook = p_on ? &create_test : nullptr; }
};

class TestCertificate : public X509Certificate {
public:
	Error load(const String &p_path) override {
		call_log.calls.push_back("crt load " + std_of(p_path));
		return fake_file_result(p_path);
	}
	Error load_from_memory(const uint8_t *, int) override { return FAILED; }
	Error save(const String &p_path) override {
		call_log.calls.push_back("crt save " + std_of(p_path));
		return fake_file_result(p_path);
	}
	String save_to_string() override { return String(); }
	Error load_from_string(const String &) override { return FAILED; }

	static X509Certificate *create_test(bool p_notify) {
		call_log.last_notify = p_notify;
		return memnew(TestCertificate);
	}
	static void install(bool p_on) { creation_hook = p_on ? &create_test : nullptr; }
};

// HMAC over the core's SHA-1 and SHA-256, refusing what the real back end
// refuses.
class TestHMACContext : public HMACContext {
	HashingContext::HashType type = HashingContext::HASH_SHA256;
	std::vector<uint8_t> key_block;
	Ref<HashingContext> inner;

	size_t digest_size() const { return type == HashingContext::HASH_SHA1 ? 20 : 32; }

	PackedByteArray digest(HashingContext::HashType p_type, const std::vector<uint8_t> &p_data) {
		Ref<HashingContext> h;
		h.instantiate();
		h->start(p_type);
		PackedByteArray bytes;
		for (uint8_t b : p_data) {
			bytes.push_back(b);
		}
		h->update(bytes);
		return h->finish();
	}

public:
	Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) override {
		if (inner.is_valid()) {
			return ERR_FILE_ALREADY_IN_USE;
		}
		if (p_key.is_empty() || (p_hash_type != HashingContext::HASH_SHA1 && p_hash_type != HashingContext::HASH_SHA256)) {
			return ERR_INVALID_PARAMETER;
		}
		type = p_hash_type;
		key_block.assign(64, 0);
		std::vector<uint8_t> key(p_key.ptr(), p_key.ptr() + p_key.size());
		if (key.size() > 64) {
			const PackedByteArray hashed = digest(type, key);
			key.assign(hashed.ptr(), hashed.ptr() + hashed.size());
		}
		std::copy(key.begin(), key.end(), key_block.begin());
		PackedByteArray ipad;
		for (uint8_t b : key_block) {
			ipad.push_back(b ^ 0x36);
		}
		inner.instantiate();
		inner->start(type);
		return inner->update(ipad);
	}
	Error update(const PackedByteArray &p_data) override {
		if (inner.is_null()) {
			return ERR_INVALID_DATA;
		}
		if (p_data.is_empty()) {
			return ERR_INVALID_PARAMETER;
		}
		return inner->update(p_data);
	}
	PackedByteArray finish() override {
		if (inner.is_null()) {
			return PackedByteArray();
		}
		const PackedByteArray inner_digest = inner->finish();
		inner.unref();
		std::vector<uint8_t> outer;
		for (uint8_t b : key_block) {
			outer.push_back(b ^ 0x5c);
		}
		outer.insert(outer.end(), inner_digest.ptr(), inner_digest.ptr() + inner_digest.size());
		return digest(type, outer);
	}

	static HMACContext *create_test(bool p_notify) {
		call_log.last_notify = p_notify;
		return memnew(TestHMACContext);
	}
	static void install(bool p_on) { creation_hook = p_on ? &create_test : nullptr; }
};

class TestCrypto : public Crypto {
public:
	// Not under test: these belong to the real back end.
	PackedByteArray generate_random_bytes(int) override { return PackedByteArray(); }
	Ref<CryptoKey> generate_rsa(int) override { return Ref<CryptoKey>(); }
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey>, const String &, const String &, const String &) override { return Ref<X509Certificate>(); }
	PackedByteArray sign(HashingContext::HashType, const PackedByteArray &, Ref<CryptoKey>) override { return PackedByteArray(); }
	bool verify(HashingContext::HashType, const PackedByteArray &, const PackedByteArray &, Ref<CryptoKey>) override { return false; }
	PackedByteArray encrypt(Ref<CryptoKey>, const PackedByteArray &) override { return PackedByteArray(); }
	PackedByteArray decrypt(Ref<CryptoKey>, const PackedByteArray &) override { return PackedByteArray(); }

	static inline std::vector<std::string> default_certificate_paths;

	static Crypto *create_test(bool p_notify) {
		call_log.last_notify = p_notify;
		return memnew(TestCrypto);
	}
	static void load_defaults(const String &p_path) { default_certificate_paths.push_back(std_of(p_path)); }
	static void install(bool p_on) {
		creation_hook = p_on ? &create_test : nullptr;
		default_certificates_hook = p_on ? &load_defaults : nullptr;
	}
};

// Only reaches the protected hook of the interface; never instantiated.
class DTLSServerHook : public DTLSServer {
public:
	static DTLSServer *create_none(bool p_notify) {
		call_log.last_notify = p_notify;
		return nullptr;
	}
	static void install(bool p_on) {
		_create = p_on ? &create_none : nullptr;
		available = p_on;
	}
};

PackedByteArray bytes_of(const std::string &p_text) {
	PackedByteArray out;
	for (char c : p_text) {
		out.push_back((uint8_t)c);
	}
	return out;
}

std::string hex_of(const PackedByteArray &p_bytes) {
	return std_of(String::hex_encode_buffer(p_bytes.ptr(), p_bytes.size()));
}

void install_back_end(bool p_on) {
	TestCryptoKey::install(p_on);
	TestCertificate::install(p_on);
	TestHMACContext::install(p_on);
	TestCrypto::install(p_on);
}

class CryptoInterfaces : public testing::Test {
protected:
	void SetUp() override {
		call_log = CallLog();
		TestCrypto::default_certificate_paths.clear();
		ClassDB::register_custom_instance_class<Crypto>();
		ClassDB::register_custom_instance_class<CryptoKey>();
		ClassDB::register_custom_instance_class<X509Certificate>();
		ClassDB::register_custom_instance_class<HMACContext>();
		ClassDB::register_abstract_class<TLSOptions>();
		ClassDB::register_custom_instance_class<DTLSServer>();
	}
	void TearDown() override {
		install_back_end(false);
		DTLSServerHook::install(false);
	}
};

} // namespace

TEST_F(CryptoInterfaces, WithoutBackEndNothingIsCreated) {
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::instantiate("Crypto"), nullptr);
	EXPECT_EQ(ClassDB::instantiate("CryptoKey"), nullptr);
	EXPECT_EQ(ClassDB::instantiate("X509Certificate"), nullptr);
	EXPECT_EQ(ClassDB::instantiate("HMACContext"), nullptr);
	EXPECT_EQ(ClassDB::instantiate("DTLSServer"), nullptr);
	EXPECT_FALSE(DTLSServer::is_available());
	Crypto::load_default_certificates("");

	// Only Crypto and HMACContext say why.
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.reports()[0].message, "Crypto is not available when the mbedtls module is disabled.");
	EXPECT_EQ(capture.reports()[1].error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.reports()[1].message, "HMACContext is not available when the mbedtls module is disabled.");
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_NE(r.file.find("core/crypto/crypto"), std::string::npos) << r.file;
	}

	// TLSOptions is never made by name.
	EXPECT_FALSE(ClassDB::can_instantiate("TLSOptions"));
}

TEST_F(CryptoInterfaces, HooksMakeTheBackEndsObjects) {
	install_back_end(true);
	DTLSServerHook::install(true);

	Object *crypto = ClassDB::instantiate("Crypto");
	EXPECT_NE(dynamic_cast<TestCrypto *>(crypto), nullptr);
	EXPECT_TRUE(call_log.last_notify);
	Ref<Crypto> crypto_ref = Ref<Crypto>(dynamic_cast<Crypto *>(crypto));

	Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create(false));
	EXPECT_NE(dynamic_cast<TestCryptoKey *>(key.ptr()), nullptr);
	EXPECT_FALSE(call_log.last_notify);
	Ref<X509Certificate> cert = Ref<X509Certificate>(X509Certificate::create(true));
	EXPECT_NE(dynamic_cast<TestCertificate *>(cert.ptr()), nullptr);
	Ref<HMACContext> hmac = Ref<HMACContext>(HMACContext::create(true));
	EXPECT_NE(dynamic_cast<TestHMACContext *>(hmac.ptr()), nullptr);

	EXPECT_TRUE(DTLSServer::is_available());
	EXPECT_EQ(DTLSServer::create(false), nullptr);
	EXPECT_FALSE(call_log.last_notify);

	Crypto::load_default_certificates("");
	Crypto::load_default_certificates("res://certs.crt");
	EXPECT_EQ(TestCrypto::default_certificate_paths, (std::vector<std::string>{ "", "res://certs.crt" }));

	// Finalizing the back end clears the hooks again.
	install_back_end(false);
	DTLSServerHook::install(false);
	EXPECT_FALSE(DTLSServer::is_available());
	EXPECT_EQ(CryptoKey::create(true), nullptr);
}

TEST_F(CryptoInterfaces, HmacDigestThroughTheBackEnd) {
	install_back_end(true);
	Ref<Crypto> crypto = Ref<Crypto>(Crypto::create(true));
	ASSERT_TRUE(crypto.is_valid());

	// RFC 4231 test case 2 and RFC 2202 test case 2.
	const PackedByteArray key = bytes_of("Jefe");
	const PackedByteArray msg = bytes_of("what do ya want for nothing?");
	EXPECT_EQ(hex_of(crypto->hmac_digest(HashingContext::HASH_SHA256, key, msg)), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
	EXPECT_EQ(hex_of(crypto->hmac_digest(HashingContext::HASH_SHA1, key, msg)), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");

	// Refusals of start and of update both end in an empty array.
	ErrorCapture capture;
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_MD5, key, msg).is_empty());
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_SHA256, PackedByteArray(), msg).is_empty());
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_SHA256, key, PackedByteArray()).is_empty());
	ASSERT_EQ(capture.reports().size(), 3u);
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_EQ(r.error, "Condition \"err != OK\" is true. Returning: PackedByteArray()");
		EXPECT_TRUE(r.message.empty());
	}

	// A Crypto without an HMAC implementation: the factory's report, then
	// the digest's own.
	TestHMACContext::install(false);
	capture.clear();
	EXPECT_TRUE(crypto->hmac_digest(HashingContext::HASH_SHA256, key, msg).is_empty());
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "HMACContext is not available when the mbedtls module is disabled.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"ctx.is_null()\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(capture.reports()[1].message, "HMAC is not available without mbedtls module.");
}

TEST_F(CryptoInterfaces, ConstantTimeCompare) {
	Ref<Crypto> crypto = Ref<Crypto>(memnew(TestCrypto));
	EXPECT_TRUE(crypto->constant_time_compare(PackedByteArray(), PackedByteArray()));
	EXPECT_FALSE(crypto->constant_time_compare(bytes_of("abc"), bytes_of("abcd")));
	EXPECT_FALSE(crypto->constant_time_compare(PackedByteArray(), bytes_of("a")));

	// Lengths around the word and chunk sizes, a difference in every part.
	for (int size : { 1, 7, 8, 9, 63, 64, 65, 130, 200 }) {
		PackedByteArray a;
		for (int i = 0; i < size; i++) {
			a.push_back((uint8_t)(i * 37 + 11));
		}
		PackedByteArray same = a;
		same.ptrw(); // A copy of its own, not the shared buffer.
		EXPECT_TRUE(crypto->constant_time_compare(a, same)) << size;
		for (int at : { 0, size / 2, size - 1 }) {
			PackedByteArray b = a;
			b.ptrw()[at] ^= 0x80;
			EXPECT_FALSE(crypto->constant_time_compare(a, b)) << size << " at " << at;
		}
	}
}

TEST_F(CryptoInterfaces, TlsOptionsConstructorsAndGetters) {
	Ref<TLSOptions> plain = TLSOptions::client();
	EXPECT_FALSE(plain->is_server());
	EXPECT_FALSE(plain->is_unsafe_client());
	EXPECT_TRUE(plain->get_trusted_ca_chain().is_null());
	EXPECT_EQ(plain->get_common_name_override(), String());

	Ref<X509Certificate> chain = Ref<X509Certificate>(memnew(TestCertificate));
	Ref<TLSOptions> named = TLSOptions::client(chain, "example.org");
	EXPECT_EQ(named->get_trusted_ca_chain(), chain);
	EXPECT_EQ(named->get_common_name_override(), String("example.org"));
	EXPECT_TRUE(named->get_private_key().is_null());

	Ref<TLSOptions> unsafe = TLSOptions::client_unsafe(chain);
	EXPECT_TRUE(unsafe->is_unsafe_client());
	EXPECT_FALSE(unsafe->is_server());
	EXPECT_EQ(unsafe->get_trusted_ca_chain(), chain);

	Ref<CryptoKey> key = Ref<CryptoKey>(memnew(TestCryptoKey));
	Ref<X509Certificate> own = Ref<X509Certificate>(memnew(TestCertificate));
	Ref<TLSOptions> server = TLSOptions::server(key, own);
	EXPECT_TRUE(server->is_server());
	EXPECT_FALSE(server->is_unsafe_client());
	EXPECT_EQ(server->get_private_key(), key);
	EXPECT_EQ(server->get_own_certificate(), own);
	EXPECT_TRUE(server->get_trusted_ca_chain().is_null());

	// The bound static constructor with its defaults.
	MethodBind *client = ClassDB::get_method("TLSOptions", "client");
	ASSERT_NE(client, nullptr);
	EXPECT_TRUE(client->is_static());
	EXPECT_EQ(client->get_default_argument_count(), 2);
	Callable::CallError ce;
	const Variant made = client->call(nullptr, nullptr, 0, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	Ref<TLSOptions> from_script = Ref<TLSOptions>(dynamic_cast<TLSOptions *>(made.get_live_object()));
	ASSERT_TRUE(from_script.is_valid());
	EXPECT_FALSE(from_script->is_server());
}

TEST_F(CryptoInterfaces, ScriptBindingsDefaults) {
	MethodBind *self_signed = ClassDB::get_method("Crypto", "generate_self_signed_certificate");
	ASSERT_NE(self_signed, nullptr);
	ASSERT_EQ(self_signed->get_default_argument_count(), 3);
	const Vector<Variant> &defaults = self_signed->get_default_arguments();
	EXPECT_EQ(defaults[0], Variant("CN=myserver,O=myorganisation,C=IT"));
	EXPECT_EQ(defaults[1], Variant("20140101000000"));
	EXPECT_EQ(defaults[2], Variant("20340101000000"));

	for (const char *name : { "save", "load", "is_public_only", "save_to_string", "load_from_string" }) {
		EXPECT_TRUE(ClassDB::has_method("CryptoKey", name)) << name;
	}
	for (const char *name : { "start", "update", "finish" }) {
		EXPECT_TRUE(ClassDB::has_method("HMACContext", name)) << name;
	}
	EXPECT_TRUE(ClassDB::has_method("DTLSServer", "setup"));
}

TEST_F(CryptoInterfaces, LoaderMapsExtensionsToResources) {
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();

	struct TypeCase {
		const char *path;
		const char *type;
	};
	for (const TypeCase &c : { TypeCase{ "res://a.crt", "X509Certificate" }, TypeCase{ "res://a.CRT", "X509Certificate" }, TypeCase{ "res://a.key", "CryptoKey" },
				 TypeCase{ "res://a.PUB", "CryptoKey" }, TypeCase{ "res://a.txt", "" }, TypeCase{ "res://a.pem", "" } }) {
		EXPECT_EQ(loader->get_resource_type(c.path), String(c.type)) << c.path;
		EXPECT_EQ(loader->get_resource_uid(c.path), -1);
	}
	EXPECT_TRUE(loader->handles_type("CryptoKey"));
	EXPECT_TRUE(loader->handles_type("X509Certificate"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_TRUE(loader->provides_resource_uid());
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	std::vector<std::string> listed;
	for (const String &e : extensions) {
		listed.push_back(std_of(e));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{ "crt", "key", "pub" }));

	// No back end: nothing to load into.
	EXPECT_TRUE(loader->load("res://a.key").is_null());
	EXPECT_TRUE(call_log.calls.empty());

	install_back_end(true);
	ErrorCapture capture;
	Error err = ERR_BUG;
	EXPECT_NE(dynamic_cast<TestCryptoKey *>(loader->load("res://a.pub", "", &err).ptr()), nullptr);
	Ref<Resource> private_key = loader->load("res://a.KEY", "", &err);
	EXPECT_FALSE(dynamic_cast<TestCryptoKey *>(private_key.ptr())->is_public_only());
	EXPECT_NE(dynamic_cast<TestCertificate *>(loader->load("res://a.crt", "", &err).ptr()), nullptr);
	EXPECT_TRUE(loader->load("res://a.pem", "", &err).is_null());
	// An unparsable key still gives the object.
	EXPECT_NE(dynamic_cast<TestCryptoKey *>(loader->load("res://bad.key", "", &err).ptr()), nullptr);
	// The error out-value is left alone, and the loader reports nothing.
	EXPECT_EQ(err, ERR_BUG);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(call_log.calls, (std::vector<std::string>{ "key load res://a.pub public", "key load res://a.KEY private", "crt load res://a.crt", "key load res://bad.key private" }));
	EXPECT_TRUE(call_log.last_notify);
}

TEST_F(CryptoInterfaces, SaverWritesThroughTheResource) {
	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	Ref<TestCryptoKey> key;
	key.instantiate();
	key->public_only = false;
	Ref<TestCertificate> cert;
	cert.instantiate();
	Ref<Resource> other;
	other.instantiate();

	EXPECT_EQ(saver->save(cert, "user://a.crt"), OK);
	EXPECT_EQ(saver->save(key, "user://a.PUB"), OK);
	EXPECT_EQ(saver->save(key, "user://a.key"), OK);
	EXPECT_EQ(call_log.calls, (std::vector<std::string>{ "crt save user://a.crt", "key save user://a.PUB public", "key save user://a.key private" }));

	ErrorCapture capture;
	EXPECT_EQ(saver->save(other, "user://a.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(saver->save(key, "user://fail/a.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(saver->save(cert, "user://bad.crt"), FAILED);
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	EXPECT_TRUE(capture.reports()[0].message.empty());
	EXPECT_EQ(capture.reports()[1].error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.reports()[1].message, "Cannot save Crypto resource to file 'user://fail/a.key'.");
	EXPECT_EQ(capture.reports()[2].message, "Cannot save Crypto resource to file 'user://bad.crt'.");
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_NE(r.file.find("core/crypto/crypto_resource_format"), std::string::npos) << r.file;
	}

	EXPECT_TRUE(saver->recognize(key));
	EXPECT_TRUE(saver->recognize(cert));
	EXPECT_FALSE(saver->recognize(other));
	EXPECT_FALSE(saver->recognize(Ref<Resource>()));

	auto extensions_of = [&](const Ref<Resource> &p_res) {
		List<String> list;
		saver->get_recognized_extensions(p_res, &list);
		std::vector<std::string> out;
		for (const String &e : list) {
			out.push_back(std_of(e));
		}
		return out;
	};
	EXPECT_EQ(extensions_of(key), (std::vector<std::string>{ "key", "pub" }));
	key->public_only = true;
	EXPECT_EQ(extensions_of(key), (std::vector<std::string>{ "pub" }));
	EXPECT_EQ(extensions_of(cert), (std::vector<std::string>{ "crt" }));
	EXPECT_TRUE(extensions_of(other).empty());
	EXPECT_TRUE(extensions_of(Ref<Resource>()).empty());
}
