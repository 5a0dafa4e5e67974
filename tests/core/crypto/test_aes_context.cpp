#include "core/crypto/aes_context.h"

#include "core/object/class_db.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

// Known answers: FIPS-197 appendix C (single blocks) and NIST SP 800-38A
// F.1 (ECB) and F.2 (CBC), four blocks each.

namespace {

PackedByteArray hex(const std::string &p_hex) {
	PackedByteArray out;
	out.resize(p_hex.size() / 2);
	for (size_t i = 0; i < p_hex.size() / 2; i++) {
		out.ptrw()[i] = (uint8_t)std::stoi(p_hex.substr(i * 2, 2), nullptr, 16);
	}
	return out;
}

std::string hex_of(const PackedByteArray &p_bytes) {
	return String::hex_encode_buffer(p_bytes.ptr(), p_bytes.size()).to_utf8().get_data();
}

const std::string SP_PLAIN = "6bc1bee22e409f96e93d7e117393172a"
							 "ae2d8a571e03ac9c9eb76fac45af8e51"
							 "30c81c46a35ce411e5fbc1191a0a52ef"
							 "f69f2445df4f9b17ad2b417be66c3710";
const std::string SP_KEY_128 = "2b7e151628aed2a6abf7158809cf4f3c";
const std::string SP_KEY_256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const std::string SP_IV = "000102030405060708090a0b0c0d0e0f";

struct VectorCase {
	const char *name;
	AESContext::Mode encrypt_mode;
	std::string key;
	std::string iv;
	std::string plain;
	std::string cipher;
};

const VectorCase VECTORS[] = {
	{ "FIPS-197 C.1", AESContext::MODE_ECB_ENCRYPT, "000102030405060708090a0b0c0d0e0f", "", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a" },
	{ "FIPS-197 C.3", AESContext::MODE_ECB_ENCRYPT, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "", "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089" },
	{ "SP 800-38A F.1.1", AESContext::MODE_ECB_ENCRYPT, SP_KEY_128, "", SP_PLAIN,
			"3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4" },
	{ "SP 800-38A F.1.5", AESContext::MODE_ECB_ENCRYPT, SP_KEY_256, "", SP_PLAIN,
			"f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7" },
	{ "SP 800-38A F.2.1", AESContext::MODE_CBC_ENCRYPT, SP_KEY_128, SP_IV, SP_PLAIN,
			"7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7" },
	{ "SP 800-38A F.2.5", AESContext::MODE_CBC_ENCRYPT, SP_KEY_256, SP_IV, SP_PLAIN,
			"f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b" },
};

} // namespace

TEST(AESContext, KnownAnswersInBothDirections) {
	for (const VectorCase &c : VECTORS) {
		SCOPED_TRACE(c.name);
		Ref<AESContext> ctx;
		ctx.instantiate();
		ASSERT_EQ(ctx->start(c.encrypt_mode, hex(c.key), hex(c.iv)), OK);
		EXPECT_EQ(hex_of(ctx->update(hex(c.plain))), c.cipher);
		ctx->finish();

		// The decrypting mode is the next value.
		ASSERT_EQ(ctx->start((AESContext::Mode)(c.encrypt_mode + 1), hex(c.key), hex(c.iv)), OK);
		EXPECT_EQ(hex_of(ctx->update(hex(c.cipher))), c.plain);
		ctx->finish();
	}
}

TEST(AESContext, CbcStreamContinuesAcrossUpdates) {
	const std::string expected = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2";
	const PackedByteArray plain = hex(SP_PLAIN.substr(0, 64));

	Ref<AESContext> ctx;
	ctx.instantiate();
	ASSERT_EQ(ctx->start(AESContext::MODE_CBC_ENCRYPT, hex(SP_KEY_128), hex(SP_IV)), OK);
	EXPECT_EQ(hex_of(ctx->get_iv_state()), SP_IV);
	const std::string first = hex_of(ctx->update(plain.slice(0, 16)));
	const std::string second = hex_of(ctx->update(plain.slice(16, 32)));
	EXPECT_EQ(first + second, expected);
	// The chaining value is the last cipher block.
	EXPECT_EQ(hex_of(ctx->get_iv_state()), expected.substr(32));
	ctx->finish();

	// Decrypting leaves the last block consumed as the chaining value.
	ASSERT_EQ(ctx->start(AESContext::MODE_CBC_DECRYPT, hex(SP_KEY_128), hex(SP_IV)), OK);
	EXPECT_EQ(hex_of(ctx->update(hex(expected))), SP_PLAIN.substr(0, 64));
	EXPECT_EQ(hex_of(ctx->get_iv_state()), expected.substr(32));
}

TEST(AESContext, StartChecksInOrderAndLeavesStateAlone) {
	struct StartCase {
		int mode;
		size_t key_size;
		size_t iv_size;
		Error result;
		std::string error;
		std::string message;
	};
	const std::string mode_error = "Condition \"p_mode < 0 || p_mode >= MODE_MAX\" is true. Returning: ERR_INVALID_PARAMETER";
	const std::string key_error = "Condition \"key_bits != 128 && key_bits != 256\" is true. Returning: ERR_INVALID_PARAMETER";
	const std::string iv_error = "Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER";
	const StartCase cases[] = {
		{ -1, 16, 0, ERR_INVALID_PARAMETER, mode_error, "Invalid mode requested." },
		{ AESContext::MODE_MAX, 16, 0, ERR_INVALID_PARAMETER, mode_error, "Invalid mode requested." },
		// Mode and key both wrong: only the mode is reported.
		{ 7, 24, 0, ERR_INVALID_PARAMETER, mode_error, "Invalid mode requested." },
		{ AESContext::MODE_ECB_ENCRYPT, 24, 0, ERR_INVALID_PARAMETER, key_error, "AES key must be either 16 or 32 bytes" },
		{ AESContext::MODE_ECB_DECRYPT, 0, 0, ERR_INVALID_PARAMETER, key_error, "AES key must be either 16 or 32 bytes" },
		{ AESContext::MODE_CBC_ENCRYPT, 16, 0, ERR_INVALID_PARAMETER, iv_error, "The initialization vector (IV) must be exactly 16 bytes." },
		{ AESContext::MODE_CBC_DECRYPT, 32, 15, ERR_INVALID_PARAMETER, iv_error, "The initialization vector (IV) must be exactly 16 bytes." },
		{ AESContext::MODE_CBC_ENCRYPT, 32, 17, ERR_INVALID_PARAMETER, iv_error, "The initialization vector (IV) must be exactly 16 bytes." },
		// ECB ignores the IV, whatever its length.
		{ AESContext::MODE_ECB_ENCRYPT, 32, 5, OK, "", "" },
		{ AESContext::MODE_CBC_DECRYPT, 16, 16, OK, "", "" },
	};
	for (const StartCase &c : cases) {
		SCOPED_TRACE(c.mode);
		SCOPED_TRACE(c.key_size);
		Ref<AESContext> ctx;
		ctx.instantiate();
		PackedByteArray key;
		key.resize(c.key_size);
		PackedByteArray iv;
		iv.resize(c.iv_size);
		ErrorCapture capture;
		EXPECT_EQ(ctx->start((AESContext::Mode)c.mode, key, iv), c.result);
		if (c.result == OK) {
			EXPECT_TRUE(capture.reports().empty());
			continue;
		}
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, c.error);
		EXPECT_EQ(capture.reports()[0].message, c.message);
		EXPECT_NE(capture.reports()[0].file.find("core/crypto/aes_context"), std::string::npos);
		// A failed start leaves the context idle.
		capture.clear();
		EXPECT_TRUE(ctx->update(PackedByteArray()).is_empty());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "AESContext not started. Call 'start' before calling 'update'.");
	}
}

TEST(AESContext, StartedContextRefusesRestartAndKeepsItsRun) {
	Ref<AESContext> ctx;
	ctx.instantiate();
	ASSERT_EQ(ctx->start(AESContext::MODE_CBC_ENCRYPT, hex(SP_KEY_128), hex(SP_IV)), OK);

	ErrorCapture capture;
	// Whatever the arguments, only the already-started report.
	EXPECT_EQ(ctx->start((AESContext::Mode)9, PackedByteArray(), PackedByteArray()), ERR_ALREADY_IN_USE);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"mode != MODE_MAX\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(capture.reports()[0].message, "AESContext already started. Call 'finish' before starting a new one.");

	// The first run goes on with its key and IV.
	EXPECT_EQ(hex_of(ctx->update(hex(SP_PLAIN.substr(0, 32)))), "7649abac8119b246cee98e9b12e9197d");

	// After finish a new start is accepted; finish when idle is silent.
	ctx->finish();
	ctx->finish();
	EXPECT_EQ(ctx->start(AESContext::MODE_ECB_ENCRYPT, hex(SP_KEY_128)), OK);
	EXPECT_EQ(capture.reports().size(), 1u);
}

TEST(AESContext, UpdateAndIvStateMisuse) {
	Ref<AESContext> ctx;
	ctx.instantiate();
	ErrorCapture capture;

	EXPECT_TRUE(ctx->get_iv_state().is_empty());
	ASSERT_EQ(ctx->start(AESContext::MODE_ECB_ENCRYPT, hex(SP_KEY_128)), OK);
	EXPECT_TRUE(ctx->get_iv_state().is_empty());

	// Zero bytes are a multiple of 16: empty result, no report.
	EXPECT_TRUE(ctx->update(PackedByteArray()).is_empty());
	EXPECT_EQ(capture.reports().size(), 2u);

	EXPECT_TRUE(ctx->update(hex(SP_PLAIN.substr(0, 34))).is_empty());
	// Still started: the next whole block goes through.
	EXPECT_EQ(hex_of(ctx->update(hex(SP_PLAIN.substr(0, 32)))), "3ad77bb40d7a3660a89ecaf32466ef97");

	const std::string iv_error = "Condition \"mode != MODE_CBC_ENCRYPT && mode != MODE_CBC_DECRYPT\" is true. Returning: PackedByteArray()";
	const std::string iv_message = "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.";
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, iv_error);
	EXPECT_EQ(capture.reports()[0].message, iv_message);
	EXPECT_EQ(capture.reports()[1].error, iv_error);
	EXPECT_EQ(capture.reports()[2].error, "Condition \"len % 16\" is true. Returning: PackedByteArray()");
	EXPECT_EQ(capture.reports()[2].message, "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");

	ctx->finish();
	capture.clear();
	EXPECT_TRUE(ctx->update(hex(SP_PLAIN.substr(0, 32))).is_empty());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"mode < 0 || mode >= MODE_MAX\" is true. Returning: PackedByteArray()");
}

TEST(AESContext, ScriptsReachItThroughTheClassDatabase) {
	ClassDB::register_class<AESContext>();
	Object *created = ClassDB::instantiate("AESContext");
	Ref<AESContext> ctx = Ref<AESContext>(dynamic_cast<AESContext *>(created));
	ASSERT_TRUE(ctx.is_valid());

	const char *names[] = { "MODE_ECB_ENCRYPT", "MODE_ECB_DECRYPT", "MODE_CBC_ENCRYPT", "MODE_CBC_DECRYPT", "MODE_MAX" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(ClassDB::get_integer_constant("AESContext", names[i]), i);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("AESContext", names[i]), StringName("Mode"));
	}

	// start with its iv left out: the default empty array.
	Callable::CallError ce;
	const Variant mode = (int64_t)AESContext::MODE_ECB_ENCRYPT;
	const Variant key = hex(SP_KEY_128);
	const Variant *start_args[] = { &mode, &key };
	EXPECT_EQ((int64_t)ctx->callp("start", start_args, 2, ce), (int64_t)OK);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant src = hex(SP_PLAIN.substr(0, 32));
	const Variant *update_args[] = { &src };
	const PackedByteArray out = ctx->callp("update", update_args, 1, ce);
	EXPECT_EQ(hex_of(out), "3ad77bb40d7a3660a89ecaf32466ef97");
}
