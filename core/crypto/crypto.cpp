#include "core/crypto/crypto.h"

#include "core/object/class_db.h"

#include <cstring>

// CryptoKey.

CryptoKey *CryptoKey::create(bool p_notify_postinitialize) {
	if (creation_hook) {
		return creation_hook(p_notify_postinitialize);
	}
	return nullptr;
}

void CryptoKey::_bind_methods() {
	ClassDB::bind_method(make_method_definition("save", "path", "public_only"), &CryptoKey::save, false);
	ClassDB::bind_method(make_method_definition("load", "path", "public_only"), &CryptoKey::load, false);
	ClassDB::bind_method(make_method_definition("is_public_only"), &CryptoKey::is_public_only);
	ClassDB::bind_method(make_method_definition("save_to_string", "public_only"), &CryptoKey::save_to_string, false);
	ClassDB::bind_method(make_method_definition("load_from_string", "string_key", "public_only"), &CryptoKey::load_from_string, false);
}

// X509Certificate.

X509Certificate *X509Certificate::create(bool p_notify_postinitialize) {
	if (creation_hook) {
		return creation_hook(p_notify_postinitialize);
	}
	return nullptr;
}

void X509Certificate::_bind_methods() {
	ClassDB::bind_method(make_method_definition("save", "path"), &X509Certificate::save);
	ClassDB::bind_method(make_method_definition("load", "path"), &X509Certificate::load);
	ClassDB::bind_method(make_method_definition("save_to_string"), &X509Certificate::save_to_string);
	ClassDB::bind_method(make_method_definition("load_from_string", "string"), &X509Certificate::load_from_string);
}

// TLSOptions.

Ref<TLSOptions> TLSOptions::client(Ref<X509Certificate> p_trusted_chain, const String &p_common_name_override) {
	Ref<TLSOptions> opts;
	opts.instantiate();
	opts->role = ROLE_CLIENT;
	opts->trusted_ca_chain = p_trusted_chain;
	opts->common_name_override = p_common_name_override;
	return opts;
}

Ref<TLSOptions> TLSOptions::client_unsafe(Ref<X509Certificate> p_trusted_chain) {
	Ref<TLSOptions> opts;
	opts.instantiate();
	opts->role = ROLE_CLIENT_UNSAFE;
	opts->trusted_ca_chain = p_trusted_chain;
	return opts;
}

Ref<TLSOptions> TLSOptions::server(Ref<CryptoKey> p_own_key, Ref<X509Certificate> p_own_certificate) {
	Ref<TLSOptions> opts;
	opts.instantiate();
	opts->role = ROLE_SERVER;
	opts->own_certificate = p_own_certificate;
	opts->private_key = p_own_key;
	return opts;
}

void TLSOptions::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();
	ClassDB::bind_static_method(class_name, make_method_definition("client", "trusted_chain", "common_name_override"), &TLSOptions::client, Variant(), String());
	ClassDB::bind_static_method(class_name, make_method_definition("client_unsafe", "trusted_chain"), &TLSOptions::client_unsafe, Variant());
	ClassDB::bind_static_method(class_name, make_method_definition("server", "key", "certificate"), &TLSOptions::server);

	ClassDB::bind_method(make_method_definition("is_server"), &TLSOptions::is_server);
	ClassDB::bind_method(make_method_definition("is_unsafe_client"), &TLSOptions::is_unsafe_client);
	ClassDB::bind_method(make_method_definition("get_common_name_override"), &TLSOptions::get_common_name_override);
	ClassDB::bind_method(make_method_definition("get_trusted_ca_chain"), &TLSOptions::get_trusted_ca_chain);
	ClassDB::bind_method(make_method_definition("get_private_key"), &TLSOptions::get_private_key);
	ClassDB::bind_method(make_method_definition("get_own_certificate"), &TLSOptions::get_own_certificate);
}

// HMACContext.

HMACContext *HMACContext::create(bool p_notify_postinitialize) {
	if (creation_hook) {
		return creation_hook(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "HMACContext is not available when the mbedtls module is disabled.");
}

void HMACContext::_bind_methods() {
	ClassDB::bind_method(make_method_definition("start", "hash_type", "key"), &HMACContext::start);
	ClassDB::bind_method(make_method_definition("update", "data"), &HMACContext::update);
	ClassDB::bind_method(make_method_definition("finish"), &HMACContext::finish);
}

// Crypto.

Crypto *Crypto::create(bool p_notify_postinitialize) {
	if (creation_hook) {
		return creation_hook(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "Crypto is not available when the mbedtls module is disabled.");
}

void Crypto::load_default_certificates(const String &p_path) {
	if (default_certificates_hook) {
		default_certificates_hook(p_path);
	}
}

PackedByteArray Crypto::hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg) {
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create(true));
	ERR_FAIL_COND_V_MSG(ctx.is_null(), PackedByteArray(), "HMAC is not available without mbedtls module.");
	Error err = ctx->start(p_hash_type, p_key);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	err = ctx->update(p_msg);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return ctx->finish();
}

bool Crypto::constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received) {
	const uint8_t *t = p_trusted.ptr();
	const uint8_t *r = p_received.ptr();
	const int64_t tlen = p_trusted.size();
	const int64_t rlen = p_received.size();
	// Only the length may show through the time taken.
	if (tlen != rlen) {
		return false;
	}
	if (tlen == 0) {
		return true;
	}
	// One accumulator over the whole length and no early exit: 64-byte
	// chunks as words, then the remaining words, then the last bytes.
	uint64_t acc = 0;
	int64_t i = 0;
	auto word_at = [](const uint8_t *p_ptr) {
		uint64_t w;
		memcpy(&w, p_ptr, sizeof(w));
		return w;
	};
	for (; i + 64 <= tlen; i += 64) {
		for (int j = 0; j < 64; j += 8) {
			acc |= word_at(t + i + j) ^ word_at(r + i + j);
		}
	}
	for (; i + 8 <= tlen; i += 8) {
		acc |= word_at(t + i) ^ word_at(r + i);
	}
	for (; i < tlen; i++) {
		acc |= (uint64_t)(t[i] ^ r[i]);
	}
	return acc == 0;
}

void Crypto::_bind_methods() {
	ClassDB::bind_method(make_method_definition("generate_random_bytes", "size"), &Crypto::generate_random_bytes);
	ClassDB::bind_method(make_method_definition("generate_rsa", "size"), &Crypto::generate_rsa);
	ClassDB::bind_method(make_method_definition("generate_self_signed_certificate", "key", "issuer_name", "not_before", "not_after"), &Crypto::generate_self_signed_certificate, "CN=myserver,O=myorganisation,C=IT", "20140101000000", "20340101000000");
	ClassDB::bind_method(make_method_definition("sign", "hash_type", "hash", "key"), &Crypto::sign);
	ClassDB::bind_method(make_method_definition("verify", "hash_type", "hash", "signature", "key"), &Crypto::verify);
	ClassDB::bind_method(make_method_definition("encrypt", "key", "plaintext"), &Crypto::encrypt);
	ClassDB::bind_method(make_method_definition("decrypt", "key", "ciphertext"), &Crypto::decrypt);
	ClassDB::bind_method(make_method_definition("hmac_digest", "hash_type", "key", "msg"), &Crypto::hmac_digest);
	ClassDB::bind_method(make_method_definition("constant_time_compare", "trusted", "received"), &Crypto::constant_time_compare);
}
