// Global utility functions through their three call forms against the same
// computation done directly in C++: `lerpf` (a typed function) by name with
// its argument checks, through the validated form that compiled code fetches
// once and through the pointer form that native extensions use; `max` (a
// vararg function comparing through the Variant operators) by name.

#include "core/variant/variant.h"
#include "core/variant/variant_utility.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void lerpf_by_name_engine(benchmark::State &state) {
	const StringName name = "lerpf";
	const Variant from = 1.0, to = 5.0, weight = 0.25;
	const Variant *args[] = { &from, &to, &weight };
	Variant ret;
	Callable::CallError ce;
	for (auto _ : state) {
		Variant::call_utility_function(name, &ret, args, 3, ce);
		benchmark::DoNotOptimize(&ret);
	}
}

void lerpf_validated_engine(benchmark::State &state) {
	const Variant::ValidatedUtilityFunction lerpf = Variant::get_validated_utility_function("lerpf");
	const Variant from = 1.0, to = 5.0, weight = 0.25;
	const Variant *args[] = { &from, &to, &weight };
	Variant ret = 0.0;
	for (auto _ : state) {
		lerpf(&ret, args, 3);
		benchmark::DoNotOptimize(&ret);
	}
}

void lerpf_pointer_engine(benchmark::State &state) {
	const Variant::PTRUtilityFunction lerpf = Variant::get_ptr_utility_function("lerpf");
	double from = 1.0, to = 5.0, weight = 0.25;
	const void *args[] = { &from, &to, &weight };
	double ret = 0.0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(from);
		lerpf(&ret, args, 3);
		benchmark::DoNotOptimize(ret);
	}
}

// What a Variant-typed caller would do by hand: unbox, compute, box.
void lerpf_direct_anchor(benchmark::State &state) {
	const Variant from = 1.0, to = 5.0, weight = 0.25;
	Variant ret;
	for (auto _ : state) {
		const double f = from, t = to, w = weight;
		ret = f + (t - f) * w;
		benchmark::DoNotOptimize(&ret);
	}
}

void lerpf_raw_anchor(benchmark::State &state) {
	double from = 1.0, to = 5.0, weight = 0.25;
	for (auto _ : state) {
		benchmark::DoNotOptimize(from);
		double ret = from + (to - from) * weight;
		benchmark::DoNotOptimize(ret);
	}
}

void max_by_name_engine(benchmark::State &state) {
	const StringName name = "max";
	const Variant a = 3, b = 7.5, c = 2;
	const Variant *args[] = { &a, &b, &c };
	Variant ret;
	Callable::CallError ce;
	for (auto _ : state) {
		Variant::call_utility_function(name, &ret, args, 3, ce);
		benchmark::DoNotOptimize(&ret);
	}
}

void max_direct_anchor(benchmark::State &state) {
	const Variant a = 3, b = 7.5, c = 2;
	Variant ret;
	for (auto _ : state) {
		const Variant *best = &a;
		for (const Variant *v : { &b, &c }) {
			if ((double)*best < (double)*v) {
				best = v;
			}
		}
		ret = *best;
		benchmark::DoNotOptimize(&ret);
	}
}

} // namespace

BENCHMARK(lerpf_by_name_engine)->Name("VariantUtility/lerpf_by_name/engine");
BENCHMARK(lerpf_direct_anchor)->Name("VariantUtility/lerpf_by_name/anchor");
BENCHMARK(lerpf_validated_engine)->Name("VariantUtility/lerpf_validated/engine");
BENCHMARK(lerpf_direct_anchor)->Name("VariantUtility/lerpf_validated/anchor");
BENCHMARK(lerpf_pointer_engine)->Name("VariantUtility/lerpf_pointer/engine");
BENCHMARK(lerpf_raw_anchor)->Name("VariantUtility/lerpf_pointer/anchor");
BENCHMARK(max_by_name_engine)->Name("VariantUtility/max_by_name/engine");
BENCHMARK(max_direct_anchor)->Name("VariantUtility/max_by_name/anchor");
