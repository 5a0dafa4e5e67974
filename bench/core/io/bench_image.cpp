// Image::convert from RGBA8 to RGBF on a 1024 x 1024 image, against a plain
// loop that divides every byte by 255 into a fresh float buffer. The pair
// crosses groups, so the engine takes its generic path through Color.

#include "core/io/image.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int SIZE = 1024;

Vector<uint8_t> make_pixels() {
	Vector<uint8_t> pixels;
	pixels.resize(SIZE * SIZE * 4);
	uint8_t *w = pixels.ptrw();
	uint32_t x = 2463534242u;
	for (int i = 0; i < SIZE * SIZE * 4; i++) {
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		w[i] = (uint8_t)x;
	}
	return pixels;
}

void convert_rgba8_to_rgbf_engine(benchmark::State &state) {
	const Vector<uint8_t> pixels = make_pixels();
	Ref<Image> image;
	image.instantiate();
	for (auto _ : state) {
		// Shares the source bytes; no copy is made here.
		image->set_data(SIZE, SIZE, false, Image::FORMAT_RGBA8, pixels);
		image->convert(Image::FORMAT_RGBF);
		benchmark::DoNotOptimize(image->ptr());
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)SIZE * SIZE);
}

void convert_rgba8_to_rgbf_anchor(benchmark::State &state) {
	const Vector<uint8_t> pixels = make_pixels();
	for (auto _ : state) {
		std::vector<float> out((size_t)SIZE * SIZE * 3);
		const uint8_t *src = pixels.ptr();
		float *dst = out.data();
		for (int i = 0; i < SIZE * SIZE; i++) {
			dst[i * 3 + 0] = src[i * 4 + 0] / 255.0f;
			dst[i * 3 + 1] = src[i * 4 + 1] / 255.0f;
			dst[i * 3 + 2] = src[i * 4 + 2] / 255.0f;
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)SIZE * SIZE);
}

} // namespace

BENCHMARK(convert_rgba8_to_rgbf_engine)->Name("Image/convert_rgba8_to_rgbf_1024/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(convert_rgba8_to_rgbf_anchor)->Name("Image/convert_rgba8_to_rgbf_1024/anchor")->Unit(benchmark::kMillisecond);
