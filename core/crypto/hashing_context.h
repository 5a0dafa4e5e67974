#pragma once

#include "core/object/method_bind_common.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

// A digest computed over data fed in chunks: start with a type, update any
// number of times, finish to get the digest and return to idle.
class HashingContext : public RefCounted {
	NRCLASS(HashingContext, RefCounted);

public:
	enum HashType : int32_t {
		HASH_MD5,
		HASH_SHA1,
		HASH_SHA256,
	};

private:
	// The running digest state of hash_type's hasher; null while idle.
	void *ctx = nullptr;
	HashType hash_type = HASH_MD5;

	void _create_ctx(HashType p_type);
	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	Error start(HashType p_type);
	Error update(const PackedByteArray &p_chunk);
	PackedByteArray finish();

	HashingContext() {}
	~HashingContext() override;
};

DECLARE_ENUM_TYPE(HashingContext::HashType)
