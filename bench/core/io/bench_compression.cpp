// Compression::compress and decompress in Zstandard mode against calling
// libzstd directly with the same level, on 4 MB of mixed text and noise. The
// anchor keeps one decompression context, as the engine does.

#include "core/io/compression.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <cstdint>
#include <vector>

namespace {

const std::vector<uint8_t> &source() {
	static const std::vector<uint8_t> data = [] {
		std::vector<uint8_t> d(4 * 1024 * 1024);
		const char *words[] = { "engine ", "resource ", "stream ", "compressed ", "node ", "\n", "signal ", "texture " };
		uint32_t state = 12345;
		size_t i = 0;
		while (i < d.size()) {
			state = state * 1664525u + 1013904223u;
			if ((state >> 28) < 2) {
				for (int k = 0; k < 32 && i < d.size(); k++) {
					state = state * 1664525u + 1013904223u;
					d[i++] = uint8_t(state >> 24);
				}
			} else {
				for (const char *w = words[(state >> 16) % 8]; *w && i < d.size(); w++) {
					d[i++] = uint8_t(*w);
				}
			}
		}
		return d;
	}();
	return data;
}

const std::vector<uint8_t> &compressed() {
	static const std::vector<uint8_t> packed = [] {
		const std::vector<uint8_t> &src = source();
		std::vector<uint8_t> out(ZSTD_compressBound(src.size()));
		out.resize(ZSTD_compress(out.data(), out.size(), src.data(), src.size(), Compression::zstd_level));
		return out;
	}();
	return packed;
}

void compress_engine(benchmark::State &state) {
	const std::vector<uint8_t> &src = source();
	std::vector<uint8_t> out((size_t)Compression::get_max_compressed_buffer_size((int64_t)src.size(), Compression::MODE_ZSTD));
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::compress(out.data(), src.data(), (int64_t)src.size(), Compression::MODE_ZSTD));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void compress_anchor(benchmark::State &state) {
	const std::vector<uint8_t> &src = source();
	std::vector<uint8_t> out(ZSTD_compressBound(src.size()));
	for (auto _ : state) {
		benchmark::DoNotOptimize(ZSTD_compress(out.data(), out.size(), src.data(), src.size(), Compression::zstd_level));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void decompress_engine(benchmark::State &state) {
	const std::vector<uint8_t> &packed = compressed();
	std::vector<uint8_t> out(source().size());
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::decompress(out.data(), (int64_t)out.size(), packed.data(), (int64_t)packed.size(), Compression::MODE_ZSTD));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void decompress_anchor(benchmark::State &state) {
	const std::vector<uint8_t> &packed = compressed();
	std::vector<uint8_t> out(source().size());
	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	for (auto _ : state) {
		benchmark::DoNotOptimize(ZSTD_decompressDCtx(dctx, out.data(), out.size(), packed.data(), packed.size()));
	}
	ZSTD_freeDCtx(dctx);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

} // namespace

BENCHMARK(compress_engine)->Name("Compression/zstd_compress_4mb/engine");
BENCHMARK(compress_anchor)->Name("Compression/zstd_compress_4mb/anchor");
BENCHMARK(decompress_engine)->Name("Compression/zstd_decompress_4mb/engine");
BENCHMARK(decompress_anchor)->Name("Compression/zstd_decompress_4mb/anchor");
