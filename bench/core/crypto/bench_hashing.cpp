// HashingContext computing SHA-256 over 16 MB fed in 64 KB chunks, the way
// scripts hash a large file, against the same chunks fed straight to the
// library's streaming SHA-256. The difference is the per-chunk cost of the
// context: its checks and the PackedByteArray hand-over.

#include "core/crypto/hashing_context.h"

#include <benchmark/benchmark.h>

#include <mbedtls/sha256.h>

#include <vector>

namespace {

constexpr int CHUNK_SIZE = 64 * 1024;
constexpr int CHUNK_COUNT = 16 * 1024 * 1024 / CHUNK_SIZE;

// The chunks already in place, so that only the hashing is measured.
std::vector<PackedByteArray> make_chunks() {
	std::vector<PackedByteArray> chunks(CHUNK_COUNT);
	uint32_t x = 2463534242u;
	for (PackedByteArray &chunk : chunks) {
		chunk.resize(CHUNK_SIZE);
		uint8_t *w = chunk.ptrw();
		for (int i = 0; i < CHUNK_SIZE; i++) {
			x ^= x << 13;
			x ^= x >> 17;
			x ^= x << 5;
			w[i] = (uint8_t)x;
		}
	}
	return chunks;
}

void sha256_16mb_engine(benchmark::State &state) {
	const std::vector<PackedByteArray> chunks = make_chunks();
	Ref<HashingContext> ctx;
	ctx.instantiate();
	for (auto _ : state) {
		ctx->start(HashingContext::HASH_SHA256);
		for (const PackedByteArray &chunk : chunks) {
			ctx->update(chunk);
		}
		PackedByteArray digest = ctx->finish();
		benchmark::DoNotOptimize(digest.ptr());
	}
	state.SetBytesProcessed(state.iterations() * (int64_t)CHUNK_SIZE * CHUNK_COUNT);
}

void sha256_16mb_anchor(benchmark::State &state) {
	const std::vector<PackedByteArray> chunks = make_chunks();
	mbedtls_sha256_context ctx;
	mbedtls_sha256_init(&ctx);
	for (auto _ : state) {
		unsigned char digest[32];
		mbedtls_sha256_starts_ret(&ctx, 0);
		for (const PackedByteArray &chunk : chunks) {
			mbedtls_sha256_update_ret(&ctx, chunk.ptr(), chunk.size());
		}
		mbedtls_sha256_finish_ret(&ctx, digest);
		benchmark::DoNotOptimize(digest);
	}
	mbedtls_sha256_free(&ctx);
	state.SetBytesProcessed(state.iterations() * (int64_t)CHUNK_SIZE * CHUNK_COUNT);
}

} // namespace

BENCHMARK(sha256_16mb_engine)->Name("HashingContext/sha256_16mb_64kb_chunks/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(sha256_16mb_anchor)->Name("HashingContext/sha256_16mb_64kb_chunks/anchor")->Unit(benchmark::kMillisecond);
