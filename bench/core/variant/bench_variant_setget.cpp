// Named member access on Variants against the same field access written
// directly in C++: reading and writing the "y" member of Vector3 values
// through the validated getter and setter that compiled code fetches once for
// a known type and name, beside plain reads and writes of Vector3::y. Also
// walking an Array through the iteration protocol that scripts use, beside a
// plain loop over the same values.

#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int COUNT = 256;

std::vector<Variant> engine_vectors() {
	std::vector<Variant> values;
	for (int i = 0; i < COUNT; i++) {
		values.push_back(Variant(Vector3(i, i * 0.5f, -i)));
	}
	return values;
}

std::vector<Vector3> anchor_vectors() {
	std::vector<Vector3> values;
	for (int i = 0; i < COUNT; i++) {
		values.push_back(Vector3(i, i * 0.5f, -i));
	}
	return values;
}

void member_get_engine(benchmark::State &state) {
	const std::vector<Variant> values = engine_vectors();
	const Variant::ValidatedGetter getter = Variant::get_member_validated_getter(Variant::VECTOR3, StringName("y"));
	Variant result = 0.0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			getter(&values[i], &result);
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void member_get_anchor(benchmark::State &state) {
	const std::vector<Vector3> values = anchor_vectors();
	double result = 0.0;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			result = values[i].y;
			benchmark::DoNotOptimize(result);
		}
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void member_set_engine(benchmark::State &state) {
	std::vector<Variant> values = engine_vectors();
	const Variant::ValidatedSetter setter = Variant::get_member_validated_setter(Variant::VECTOR3, StringName("y"));
	const Variant value = 2.5;
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			setter(&values[i], &value);
		}
		benchmark::DoNotOptimize(values.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void member_set_anchor(benchmark::State &state) {
	std::vector<Vector3> values = anchor_vectors();
	double value = 2.5;
	benchmark::DoNotOptimize(value);
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			values[i].y = (real_t)value;
		}
		benchmark::DoNotOptimize(values.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void iterate_protocol_engine(benchmark::State &state) {
	Array array;
	for (int i = 0; i < COUNT; i++) {
		array.push_back(int64_t(i));
	}
	const Variant container = array;
	for (auto _ : state) {
		int64_t sum = 0;
		Variant iter;
		bool valid = false;
		bool more = container.iter_init(iter, valid);
		while (more) {
			sum += container.iter_get(iter, valid).operator int64_t();
			more = container.iter_next(iter, valid);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void iterate_protocol_anchor(benchmark::State &state) {
	std::vector<int64_t> values;
	for (int i = 0; i < COUNT; i++) {
		values.push_back(i);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (size_t i = 0; i < values.size(); i++) {
			sum += values[i];
			benchmark::DoNotOptimize(sum);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

} // namespace

BENCHMARK(member_get_engine)->Name("VariantMember/vector3_y_get/engine");
BENCHMARK(member_get_anchor)->Name("VariantMember/vector3_y_get/anchor");
BENCHMARK(member_set_engine)->Name("VariantMember/vector3_y_set/engine");
BENCHMARK(member_set_anchor)->Name("VariantMember/vector3_y_set/anchor");
BENCHMARK(iterate_protocol_engine)->Name("VariantIteration/array/engine");
BENCHMARK(iterate_protocol_anchor)->Name("VariantIteration/array/anchor");
