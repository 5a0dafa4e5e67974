#pragma once

#include "core/crypto/hashing_context.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/ref_counted.h"

// The script-facing crypto classes. The core fixes their operations and
// bindings; a crypto back end implements the abstract ones and installs
// their creation hooks while it is loaded. Without one, create gives null.

// A private key with its public part, or a public key alone.
class CryptoKey : public Resource {
	NRCLASS(CryptoKey, Resource);

public:
	typedef CryptoKey *(*CreationHook)(bool p_notify_postinitialize);

protected:
	static void _bind_methods();
	static inline CreationHook creation_hook = nullptr;

public:
	static CryptoKey *create(bool p_notify_postinitialize = true);

	virtual Error load(const String &p_path, bool p_public_only = false) = 0;
	virtual Error save(const String &p_path, bool p_public_only = false) = 0;
	virtual String save_to_string(bool p_public_only = false) = 0;
	virtual Error load_from_string(const String &p_string_key, bool p_public_only = false) = 0;
	virtual bool is_public_only() const = 0;

	CryptoKey() {}
};

// One certificate or a chain of them.
class X509Certificate : public Resource {
	NRCLASS(X509Certificate, Resource);

public:
	typedef X509Certificate *(*CreationHook)(bool p_notify_postinitialize);

protected:
	static void _bind_methods();
	static inline CreationHook creation_hook = nullptr;

public:
	static X509Certificate *create(bool p_notify_postinitialize = true);

	virtual Error load(const String &p_path) = 0;
	virtual Error load_from_memory(const uint8_t *p_buffer, int p_len) = 0;
	virtual Error save(const String &p_path) = 0;
	virtual String save_to_string() = 0;
	virtual Error load_from_string(const String &p_string) = 0;

	X509Certificate() {}
};

// The configuration handed to every TLS user. Immutable once made by one of
// its three constructors, so one object may serve any number of connections
// on any thread.
class TLSOptions : public RefCounted {
	NRCLASS(TLSOptions, RefCounted);

public:
	enum TLSRole : int32_t {
		ROLE_CLIENT,
		ROLE_CLIENT_UNSAFE,
		ROLE_SERVER,
	};

private:
	TLSRole role = ROLE_CLIENT;
	String common_name_override;
	Ref<X509Certificate> trusted_ca_chain;
	Ref<X509Certificate> own_certificate;
	Ref<CryptoKey> private_key;

protected:
	static void _bind_methods();

public:
	static Ref<TLSOptions> client(Ref<X509Certificate> p_trusted_chain = Ref<X509Certificate>(), const String &p_common_name_override = String());
	static Ref<TLSOptions> client_unsafe(Ref<X509Certificate> p_trusted_chain = Ref<X509Certificate>());
	static Ref<TLSOptions> server(Ref<CryptoKey> p_own_key, Ref<X509Certificate> p_own_certificate);

	bool is_server() const { return role == ROLE_SERVER; }
	bool is_unsafe_client() const { return role == ROLE_CLIENT_UNSAFE; }
	String get_common_name_override() const { return common_name_override; }
	Ref<X509Certificate> get_trusted_ca_chain() const { return trusted_ca_chain; }
	Ref<X509Certificate> get_own_certificate() const { return own_certificate; }
	Ref<CryptoKey> get_private_key() const { return private_key; }

	TLSOptions() {}
};

// A keyed digest computed over data fed in chunks.
class HMACContext : public RefCounted {
	NRCLASS(HMACContext, RefCounted);

public:
	typedef HMACContext *(*CreationHook)(bool p_notify_postinitialize);

protected:
	static void _bind_methods();
	static inline CreationHook creation_hook = nullptr;

public:
	static HMACContext *create(bool p_notify_postinitialize = true);

	virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) = 0;
	virtual Error update(const PackedByteArray &p_data) = 0;
	virtual PackedByteArray finish() = 0;

	HMACContext() {}
};

// Random bytes, RSA keys, self-signed certificates, signatures and RSA
// encryption from the back end; HMAC and constant-time comparison on top.
class Crypto : public RefCounted {
	NRCLASS(Crypto, RefCounted);

public:
	typedef Crypto *(*CreationHook)(bool p_notify_postinitialize);
	typedef void (*DefaultCertificatesHook)(const String &p_path);

protected:
	static void _bind_methods();
	static inline CreationHook creation_hook = nullptr;
	static inline DefaultCertificatesHook default_certificates_hook = nullptr;

public:
	static Crypto *create(bool p_notify_postinitialize = true);
	// Loads the certificate set that verifying clients use when given no
	// trusted chain; an empty path selects the back end's own set.
	static void load_default_certificates(const String &p_path);

	virtual PackedByteArray generate_random_bytes(int p_bytes) = 0;
	virtual Ref<CryptoKey> generate_rsa(int p_bytes) = 0;
	// Validity times are UTC, written YYYYMMDDhhmmss.
	virtual Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) = 0;
	virtual PackedByteArray sign(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, Ref<CryptoKey> p_key) = 0;
	virtual bool verify(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const PackedByteArray &p_signature, Ref<CryptoKey> p_key) = 0;
	virtual PackedByteArray encrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_plaintext) = 0;
	virtual PackedByteArray decrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_ciphertext) = 0;

	PackedByteArray hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg);
	// Compares in a time that depends only on the lengths.
	bool constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received);

	Crypto() {}
};

// Reads keys ("key", "pub") and certificates ("crt") through their own load.
class ResourceFormatLoaderCrypto : public ResourceFormatLoader {
	NRCLASS(ResourceFormatLoaderCrypto, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// Keys and certificates carry no resource id, and none is looked for
	// beside them.
	int64_t get_resource_uid(const String &p_path) const override;
	bool provides_resource_uid() const override { return true; }
};

// Writes keys and certificates through their own save.
class ResourceFormatSaverCrypto : public ResourceFormatSaver {
	NRCLASS(ResourceFormatSaverCrypto, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
	bool recognize(const Ref<Resource> &p_resource) const override;
};
