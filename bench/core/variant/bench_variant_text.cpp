// The text form and printf-style formatting against the C library doing the
// same work: an Array of numbers written as "[a, b, ...]", and a pattern
// filled with a name, an integer and a float.

#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int ELEMENT_COUNT = 256;

void stringify_int_array_engine(benchmark::State &state) {
	Array array;
	for (int i = 0; i < ELEMENT_COUNT; i++) {
		array.push_back(i * 37 - 4000);
	}
	const Variant value = array;
	for (auto _ : state) {
		String text = value.stringify();
		benchmark::DoNotOptimize(text.ptr());
	}
}

void stringify_int_array_anchor(benchmark::State &state) {
	std::vector<int64_t> values;
	for (int i = 0; i < ELEMENT_COUNT; i++) {
		values.push_back(i * 37 - 4000);
	}
	for (auto _ : state) {
		std::u32string text = U"[";
		for (size_t i = 0; i < values.size(); i++) {
			if (i > 0) {
				text += U", ";
			}
			const std::string digits = std::to_string(values[i]);
			text.append(digits.begin(), digits.end());
		}
		text += U"]";
		benchmark::DoNotOptimize(text.data());
	}
}

void stringify_float_array_engine(benchmark::State &state) {
	Array array;
	for (int i = 0; i < ELEMENT_COUNT; i++) {
		array.push_back(i * 0.37 - 40.0);
	}
	const Variant value = array;
	for (auto _ : state) {
		String text = value.stringify();
		benchmark::DoNotOptimize(text.ptr());
	}
}

void stringify_float_array_anchor(benchmark::State &state) {
	std::vector<double> values;
	for (int i = 0; i < ELEMENT_COUNT; i++) {
		values.push_back(i * 0.37 - 40.0);
	}
	char buffer[64];
	for (auto _ : state) {
		std::u32string text = U"[";
		for (size_t i = 0; i < values.size(); i++) {
			if (i > 0) {
				text += U", ";
			}
			const int len = snprintf(buffer, sizeof(buffer), "%.14g", values[i]);
			text.append(buffer, buffer + len);
		}
		text += U"]";
		benchmark::DoNotOptimize(text.data());
	}
}

void sprintf_engine(benchmark::State &state) {
	const String pattern = "%s: %5d (%.2f)";
	const Variant args[] = { String("position"), 1234, 3.14159 };
	for (auto _ : state) {
		bool error = false;
		String text = pattern.sprintf(Span<Variant>(args, 3), &error);
		benchmark::DoNotOptimize(text.ptr());
	}
}

void sprintf_anchor(benchmark::State &state) {
	const std::string name = "position";
	char buffer[128];
	for (auto _ : state) {
		const int len = snprintf(buffer, sizeof(buffer), "%s: %5d (%.2f)", name.c_str(), 1234, 3.14159);
		std::u32string text(buffer, buffer + len);
		benchmark::DoNotOptimize(text.data());
	}
}

} // namespace

BENCHMARK(stringify_int_array_engine)->Name("Variant/stringify_int_array/engine");
BENCHMARK(stringify_int_array_anchor)->Name("Variant/stringify_int_array/anchor");
BENCHMARK(stringify_float_array_engine)->Name("Variant/stringify_float_array/engine");
BENCHMARK(stringify_float_array_anchor)->Name("Variant/stringify_float_array/anchor");
BENCHMARK(sprintf_engine)->Name("String/sprintf/engine");
BENCHMARK(sprintf_anchor)->Name("String/sprintf/anchor");
