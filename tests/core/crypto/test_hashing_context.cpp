#include "core/crypto/hashing_context.h"

#include "core/object/class_db.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

// Digests are the published values of the test inputs: RFC 1321 for MD5,
// FIPS 180-2 examples for SHA-1 and SHA-256.

namespace {

PackedByteArray bytes_of(const std::string &p_text) {
	PackedByteArray out;
	out.resize(p_text.size());
	for (size_t i = 0; i < p_text.size(); i++) {
		out.ptrw()[i] = (uint8_t)p_text[i];
	}
	return out;
}

std::string hex_of(const PackedByteArray &p_bytes) {
	return String::hex_encode_buffer(p_bytes.ptr(), p_bytes.size()).to_utf8().get_data();
}

struct DigestCase {
	HashingContext::HashType type;
	std::string input;
	std::string hex;
};

const DigestCase DIGESTS[] = {
	{ HashingContext::HASH_MD5, "", "d41d8cd98f00b204e9800998ecf8427e" },
	{ HashingContext::HASH_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72" },
	{ HashingContext::HASH_MD5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a" },
	{ HashingContext::HASH_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
	{ HashingContext::HASH_SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
	{ HashingContext::HASH_SHA256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
	{ HashingContext::HASH_SHA256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
};

} // namespace

TEST(HashingContext, PublishedDigestsWholeAndInPieces) {
	for (const DigestCase &c : DIGESTS) {
		SCOPED_TRACE(c.input);
		// The whole input at once (the empty input gets no update at all).
		Ref<HashingContext> ctx;
		ctx.instantiate();
		ASSERT_EQ(ctx->start(c.type), OK);
		if (!c.input.empty()) {
			ASSERT_EQ(ctx->update(bytes_of(c.input)), OK);
		}
		EXPECT_EQ(hex_of(ctx->finish()), c.hex);

		// The same context again, fed in uneven chunks.
		ASSERT_EQ(ctx->start(c.type), OK);
		for (size_t at = 0; at < c.input.size(); at += 7) {
			ASSERT_EQ(ctx->update(bytes_of(c.input.substr(at, 7))), OK);
		}
		EXPECT_EQ(hex_of(ctx->finish()), c.hex);
	}
}

TEST(HashingContext, MillionAsInChunksCrossingBlockBoundaries) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
	const PackedByteArray chunk = bytes_of(std::string(1000, 'a'));
	for (int i = 0; i < 1000; i++) {
		ASSERT_EQ(ctx->update(chunk), OK);
	}
	EXPECT_EQ(hex_of(ctx->finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(HashingContext, MisuseIsReportedAndStateIsKept) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	ErrorCapture capture;

	// Idle: nothing to update or finish.
	EXPECT_EQ(ctx->update(bytes_of("x")), ERR_UNCONFIGURED);
	EXPECT_TRUE(ctx->finish().is_empty());

	// An unknown type records nothing that runs.
	EXPECT_EQ(ctx->start((HashingContext::HashType)3), ERR_UNAVAILABLE);
	EXPECT_EQ(ctx->update(bytes_of("x")), ERR_UNCONFIGURED);

	// A second start leaves the first run going; an empty chunk is refused
	// without ending it.
	ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_MD5), ERR_ALREADY_IN_USE);
	EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
	ASSERT_EQ(ctx->update(bytes_of("abc")), OK);
	EXPECT_EQ(hex_of(ctx->finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
	// The run has ended.
	EXPECT_TRUE(ctx->finish().is_empty());

	const std::vector<std::string> expected = {
		"Parameter \"ctx\" is null.",
		"Parameter \"ctx\" is null.",
		"Parameter \"ctx\" is null.",
		"Parameter \"ctx\" is null.",
		"Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE",
		"Condition \"len == 0\" is true. Returning: FAILED",
		"Parameter \"ctx\" is null.",
	};
	EXPECT_EQ(capture.report_texts(), expected);
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_TRUE(r.message.empty()) << r.message;
		EXPECT_NE(r.file.find("core/crypto/hashing_context"), std::string::npos) << r.file;
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
	}
}

TEST(HashingContext, ScriptsReachItThroughTheClassDatabase) {
	ClassDB::register_class<HashingContext>();
	Object *created = ClassDB::instantiate("HashingContext");
	Ref<HashingContext> ctx = Ref<HashingContext>(dynamic_cast<HashingContext *>(created));
	ASSERT_TRUE(ctx.is_valid());

	EXPECT_EQ(ClassDB::get_integer_constant("HashingContext", "HASH_MD5"), 0);
	EXPECT_EQ(ClassDB::get_integer_constant("HashingContext", "HASH_SHA1"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("HashingContext", "HASH_SHA256"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("HashingContext", "HASH_SHA256"), StringName("HashType"));

	Callable::CallError ce;
	const Variant type = (int64_t)HashingContext::HASH_SHA1;
	const Variant *start_args[] = { &type };
	EXPECT_EQ((int64_t)ctx->callp("start", start_args, 1, ce), (int64_t)OK);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant chunk = bytes_of("abc");
	const Variant *update_args[] = { &chunk };
	EXPECT_EQ((int64_t)ctx->callp("update", update_args, 1, ce), (int64_t)OK);
	const PackedByteArray digest = ctx->callp("finish", nullptr, 0, ce);
	EXPECT_EQ(hex_of(digest), "a9993e364706816aba3e25717850c26c9cd0d89d");
}
