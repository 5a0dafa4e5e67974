#include "core/crypto/hashing_context.h"

#include "core/crypto/crypto_core.h"
#include "core/object/class_db.h"

void HashingContext::_create_ctx(HashType p_type) {
	hash_type = p_type;
	switch (p_type) {
		case HASH_MD5:
			ctx = memnew(CryptoCore::MD5Hasher);
			break;
		case HASH_SHA1:
			ctx = memnew(CryptoCore::SHA1Hasher);
			break;
		case HASH_SHA256:
			ctx = memnew(CryptoCore::SHA256Hasher);
			break;
		default:
			ctx = nullptr;
	}
}

void HashingContext::_delete_ctx() {
	switch (hash_type) {
		case HASH_MD5:
			memdelete((CryptoCore::MD5Hasher *)ctx);
			break;
		case HASH_SHA1:
			memdelete((CryptoCore::SHA1Hasher *)ctx);
			break;
		case HASH_SHA256:
			memdelete((CryptoCore::SHA256Hasher *)ctx);
			break;
	}
	ctx = nullptr;
}

Error HashingContext::start(HashType p_type) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	_create_ctx(p_type);
	ERR_FAIL_NULL_V(ctx, ERR_UNAVAILABLE);
	switch (hash_type) {
		case HASH_MD5:
			return ((CryptoCore::MD5Hasher *)ctx)->start();
		case HASH_SHA1:
			return ((CryptoCore::SHA1Hasher *)ctx)->start();
		case HASH_SHA256:
			return ((CryptoCore::SHA256Hasher *)ctx)->start();
	}
	return ERR_UNAVAILABLE;
}

Error HashingContext::update(const PackedByteArray &p_chunk) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const size_t len = p_chunk.size();
	ERR_FAIL_COND_V(len == 0, FAILED);
	const uint8_t *r = p_chunk.ptr();
	switch (hash_type) {
		case HASH_MD5:
			return ((CryptoCore::MD5Hasher *)ctx)->update(r, len);
		case HASH_SHA1:
			return ((CryptoCore::SHA1Hasher *)ctx)->update(r, len);
		case HASH_SHA256:
			return ((CryptoCore::SHA256Hasher *)ctx)->update(r, len);
	}
	return ERR_UNAVAILABLE;
}

PackedByteArray HashingContext::finish() {
	ERR_FAIL_NULL_V(ctx, PackedByteArray());
	PackedByteArray out;
	Error err = FAILED;
	switch (hash_type) {
		case HASH_MD5:
			out.resize(16);
			err = ((CryptoCore::MD5Hasher *)ctx)->finish(out.ptrw());
			break;
		case HASH_SHA1:
			out.resize(20);
			err = ((CryptoCore::SHA1Hasher *)ctx)->finish(out.ptrw());
			break;
		case HASH_SHA256:
			out.resize(32);
			err = ((CryptoCore::SHA256Hasher *)ctx)->finish(out.ptrw());
			break;
	}
	// The run ends here whatever the outcome, so that start is accepted again.
	_delete_ctx();
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return out;
}

void HashingContext::_bind_methods() {
	ClassDB::bind_method(make_method_definition("start", "type"), &HashingContext::start);
	ClassDB::bind_method(make_method_definition("update", "chunk"), &HashingContext::update);
	ClassDB::bind_method(make_method_definition("finish"), &HashingContext::finish);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName hash_type_enum("HashType");
	ClassDB::bind_integer_constant(class_name, hash_type_enum, "HASH_MD5", HASH_MD5);
	ClassDB::bind_integer_constant(class_name, hash_type_enum, "HASH_SHA1", HASH_SHA1);
	ClassDB::bind_integer_constant(class_name, hash_type_enum, "HASH_SHA256", HASH_SHA256);
}

HashingContext::~HashingContext() {
	if (ctx != nullptr) {
		_delete_ctx();
	}
}
