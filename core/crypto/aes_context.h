#pragma once

#include "core/crypto/crypto_core.h"
#include "core/object/method_bind_common.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

// AES in ECB or CBC mode over data fed in whole 16-byte blocks. Padding is
// the caller's business.
class AESContext : public RefCounted {
	NRCLASS(AESContext, RefCounted);

public:
	// The decrypting modes are exactly the odd values.
	enum Mode : int32_t {
		MODE_ECB_ENCRYPT,
		MODE_ECB_DECRYPT,
		MODE_CBC_ENCRYPT,
		MODE_CBC_DECRYPT,
		MODE_MAX,
	};

private:
	Mode mode = MODE_MAX;
	CryptoCore::AESCipher cipher;
	// The CBC chaining value: the IV given to start, then the last cipher
	// block of each update.
	PackedByteArray iv;

protected:
	static void _bind_methods();

public:
	Error start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv = PackedByteArray());
	PackedByteArray update(const PackedByteArray &p_src);
	PackedByteArray get_iv_state();
	void finish();

	AESContext() {}
};

DECLARE_ENUM_TYPE(AESContext::Mode)
