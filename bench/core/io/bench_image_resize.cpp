// Image::resize of a 1024 x 1024 RGBA8 image to 512 x 512 with bilinear
// filtering, against a plain loop that samples the four neighbours of every
// destination centre with float weights into a fresh buffer.

#include "core/io/image.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int SRC = 1024;
constexpr int DST = 512;

Vector<uint8_t> make_pixels() {
	Vector<uint8_t> pixels;
	pixels.resize(SRC * SRC * 4);
	uint8_t *w = pixels.ptrw();
	uint32_t x = 2463534242u;
	for (int i = 0; i < SRC * SRC * 4; i++) {
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		w[i] = (uint8_t)x;
	}
	return pixels;
}

void resize_bilinear_engine(benchmark::State &state) {
	const Vector<uint8_t> pixels = make_pixels();
	Ref<Image> image;
	image.instantiate();
	for (auto _ : state) {
		// Shares the source bytes; no copy is made here.
		image->set_data(SRC, SRC, false, Image::FORMAT_RGBA8, pixels);
		image->resize(DST, DST, Image::INTERPOLATE_BILINEAR);
		benchmark::DoNotOptimize(image->ptr());
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)DST * DST);
}

void resize_bilinear_anchor(benchmark::State &state) {
	const Vector<uint8_t> pixels = make_pixels();
	for (auto _ : state) {
		std::vector<uint8_t> out((size_t)DST * DST * 4);
		const uint8_t *src = pixels.ptr();
		const float scale = (float)SRC / (float)DST;
		for (int y = 0; y < DST; y++) {
			float sy = (y + 0.5f) * scale - 0.5f;
			sy = sy < 0 ? 0 : sy;
			const int y0 = (int)sy;
			const int y1 = y0 + 1 < SRC ? y0 + 1 : SRC - 1;
			const float fy = sy - y0;
			for (int x = 0; x < DST; x++) {
				float sx = (x + 0.5f) * scale - 0.5f;
				sx = sx < 0 ? 0 : sx;
				const int x0 = (int)sx;
				const int x1 = x0 + 1 < SRC ? x0 + 1 : SRC - 1;
				const float fx = sx - x0;
				const uint8_t *p00 = src + ((size_t)y0 * SRC + x0) * 4;
				const uint8_t *p10 = src + ((size_t)y0 * SRC + x1) * 4;
				const uint8_t *p01 = src + ((size_t)y1 * SRC + x0) * 4;
				const uint8_t *p11 = src + ((size_t)y1 * SRC + x1) * 4;
				uint8_t *d = out.data() + ((size_t)y * DST + x) * 4;
				for (int c = 0; c < 4; c++) {
					const float up = p00[c] + fx * (p10[c] - p00[c]);
					const float down = p01[c] + fx * (p11[c] - p01[c]);
					d[c] = (uint8_t)(up + fy * (down - up));
				}
			}
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)DST * DST);
}

} // namespace

BENCHMARK(resize_bilinear_engine)->Name("Image/resize_bilinear_1024_to_512/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(resize_bilinear_anchor)->Name("Image/resize_bilinear_1024_to_512/anchor")->Unit(benchmark::kMillisecond);
