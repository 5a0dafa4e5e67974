#include "core/crypto/aes_context.h"

#include "core/object/class_db.h"

Error AESContext::start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv) {
	ERR_FAIL_COND_V_MSG(mode != MODE_MAX, ERR_ALREADY_IN_USE, "AESContext already started. Call 'finish' before starting a new one.");
	ERR_FAIL_COND_V_MSG(p_mode < 0 || p_mode >= MODE_MAX, ERR_INVALID_PARAMETER, "Invalid mode requested.");
	// 192-bit keys are refused on purpose: only the two common sizes.
	const int key_bits = p_key.size() * 8;
	ERR_FAIL_COND_V_MSG(key_bits != 128 && key_bits != 256, ERR_INVALID_PARAMETER, "AES key must be either 16 or 32 bytes");
	if (p_mode == MODE_CBC_ENCRYPT || p_mode == MODE_CBC_DECRYPT) {
		ERR_FAIL_COND_V_MSG(p_iv.size() != 16, ERR_INVALID_PARAMETER, "The initialization vector (IV) must be exactly 16 bytes.");
		iv = p_iv;
	}
	// The size was checked above, so keying cannot fail.
	if (p_mode % 2) {
		cipher.set_decryption_key(p_key.ptr(), key_bits);
	} else {
		cipher.set_encryption_key(p_key.ptr(), key_bits);
	}
	mode = p_mode;
	return OK;
}

PackedByteArray AESContext::update(const PackedByteArray &p_src) {
	ERR_FAIL_COND_V_MSG(mode < 0 || mode >= MODE_MAX, PackedByteArray(), "AESContext not started. Call 'start' before calling 'update'.");
	const int64_t len = p_src.size();
	ERR_FAIL_COND_V_MSG(len % 16, PackedByteArray(), "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");

	PackedByteArray out;
	out.resize(len);
	const uint8_t *src_ptr = p_src.ptr();
	uint8_t *out_ptr = out.ptrw();
	switch (mode) {
		case MODE_ECB_ENCRYPT: {
			for (int64_t i = 0; i < len; i += 16) {
				Error err = cipher.ecb_encrypt_block(src_ptr + i, out_ptr + i);
				ERR_FAIL_COND_V(err != OK, PackedByteArray());
			}
		} break;
		case MODE_ECB_DECRYPT: {
			for (int64_t i = 0; i < len; i += 16) {
				Error err = cipher.ecb_decrypt_block(src_ptr + i, out_ptr + i);
				ERR_FAIL_COND_V(err != OK, PackedByteArray());
			}
		} break;
		case MODE_CBC_ENCRYPT: {
			Error err = cipher.cbc_encrypt(len, iv.ptrw(), src_ptr, out_ptr);
			ERR_FAIL_COND_V(err != OK, PackedByteArray());
		} break;
		case MODE_CBC_DECRYPT: {
			Error err = cipher.cbc_decrypt(len, iv.ptrw(), src_ptr, out_ptr);
			ERR_FAIL_COND_V(err != OK, PackedByteArray());
		} break;
		default:
			break;
	}
	return out;
}

PackedByteArray AESContext::get_iv_state() {
	ERR_FAIL_COND_V_MSG(mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT, PackedByteArray(), "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");
	return iv;
}

void AESContext::finish() {
	mode = MODE_MAX;
	iv.clear();
}

void AESContext::_bind_methods() {
	ClassDB::bind_method(make_method_definition("start", "mode", "key", "iv"), &AESContext::start, PackedByteArray());
	ClassDB::bind_method(make_method_definition("update", "src"), &AESContext::update);
	ClassDB::bind_method(make_method_definition("get_iv_state"), &AESContext::get_iv_state);
	ClassDB::bind_method(make_method_definition("finish"), &AESContext::finish);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName mode_enum("Mode");
	ClassDB::bind_integer_constant(class_name, mode_enum, "MODE_ECB_ENCRYPT", MODE_ECB_ENCRYPT);
	ClassDB::bind_integer_constant(class_name, mode_enum, "MODE_ECB_DECRYPT", MODE_ECB_DECRYPT);
	ClassDB::bind_integer_constant(class_name, mode_enum, "MODE_CBC_ENCRYPT", MODE_CBC_ENCRYPT);
	ClassDB::bind_integer_constant(class_name, mode_enum, "MODE_CBC_DECRYPT", MODE_CBC_DECRYPT);
	ClassDB::bind_integer_constant(class_name, mode_enum, "MODE_MAX", MODE_MAX);
}
