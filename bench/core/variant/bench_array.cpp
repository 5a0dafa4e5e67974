// Array against std::vector of std::variant doing the same work over the same
// mix of scalars (nil, bool, int, float): appending one by one to an empty
// container, reading every element by index, and iterating over all of them.
// Both sides sum what they read, so the reads cannot be dropped.

#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <variant>
#include <vector>

namespace {

constexpr int ELEMENT_COUNT = 4096;

typedef std::variant<std::monostate, bool, int64_t, double> AnchorValue;

// Element i of the mix, the same on both sides.
int kind_of(int p_i) {
	return (p_i * 7) % 4;
}

std::vector<Variant> engine_values() {
	std::vector<Variant> values;
	for (int i = 0; i < ELEMENT_COUNT; i++) {
		switch (kind_of(i)) {
			case 0:
				values.push_back(Variant());
				break;
			case 1:
				values.push_back(Variant((i & 1) == 0));
				break;
			case 2:
				values.push_back(Variant((int64_t)i));
				break;
			default:
				values.push_back(Variant(i * 0.5));
				break;
		}
	}
	return values;
}

std::vector<AnchorValue> anchor_values() {
	std::vector<AnchorValue> values;
	for (int i = 0; i < ELEMENT_COUNT; i++) {
		switch (kind_of(i)) {
			case 0:
				values.push_back(std::monostate());
				break;
			case 1:
				values.push_back((i & 1) == 0);
				break;
			case 2:
				values.push_back((int64_t)i);
				break;
			default:
				values.push_back(i * 0.5);
				break;
		}
	}
	return values;
}

// What a reader does with one element: its numeric value, 0 for nil.
inline double engine_read(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::BOOL:
			return p_value.operator bool() ? 1.0 : 0.0;
		case Variant::INT:
			return (double)p_value.operator int64_t();
		case Variant::FLOAT:
			return p_value.operator double();
		default:
			return 0.0;
	}
}

struct AnchorRead {
	double operator()(std::monostate) const { return 0.0; }
	double operator()(bool p_value) const { return p_value ? 1.0 : 0.0; }
	double operator()(int64_t p_value) const { return (double)p_value; }
	double operator()(double p_value) const { return p_value; }
};

Array filled_array() {
	Array array;
	for (const Variant &v : engine_values()) {
		array.push_back(v);
	}
	return array;
}

void push_back_engine(benchmark::State &state) {
	const std::vector<Variant> values = engine_values();
	for (auto _ : state) {
		Array array;
		for (const Variant &v : values) {
			array.push_back(v);
		}
		benchmark::DoNotOptimize(array.size());
	}
}

void push_back_anchor(benchmark::State &state) {
	const std::vector<AnchorValue> values = anchor_values();
	for (auto _ : state) {
		std::vector<AnchorValue> array;
		for (const AnchorValue &v : values) {
			array.push_back(v);
		}
		benchmark::DoNotOptimize(array.size());
	}
}

void indexed_read_engine(benchmark::State &state) {
	const Array array = filled_array();
	for (auto _ : state) {
		double sum = 0.0;
		const int size = array.size();
		for (int i = 0; i < size; i++) {
			sum += engine_read(array[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
}

void indexed_read_anchor(benchmark::State &state) {
	const std::vector<AnchorValue> array = anchor_values();
	for (auto _ : state) {
		double sum = 0.0;
		const size_t size = array.size();
		for (size_t i = 0; i < size; i++) {
			sum += std::visit(AnchorRead(), array[i]);
		}
		benchmark::DoNotOptimize(sum);
	}
}

void iterate_engine(benchmark::State &state) {
	const Array array = filled_array();
	for (auto _ : state) {
		double sum = 0.0;
		for (const Variant &v : array) {
			sum += engine_read(v);
		}
		benchmark::DoNotOptimize(sum);
	}
}

void iterate_anchor(benchmark::State &state) {
	const std::vector<AnchorValue> array = anchor_values();
	for (auto _ : state) {
		double sum = 0.0;
		for (const AnchorValue &v : array) {
			sum += std::visit(AnchorRead(), v);
		}
		benchmark::DoNotOptimize(sum);
	}
}

} // namespace

BENCHMARK(push_back_engine)->Name("Array/scalars/push_back/engine");
BENCHMARK(push_back_anchor)->Name("Array/scalars/push_back/anchor");
BENCHMARK(indexed_read_engine)->Name("Array/scalars/indexed_read/engine");
BENCHMARK(indexed_read_anchor)->Name("Array/scalars/indexed_read/anchor");
BENCHMARK(iterate_engine)->Name("Array/scalars/iterate/engine");
BENCHMARK(iterate_anchor)->Name("Array/scalars/iterate/anchor");
