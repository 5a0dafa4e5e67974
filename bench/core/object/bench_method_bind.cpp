// A bound method called through the three call paths of its bind (the
// Variant call, the validated call and the pointer call) against a direct
// C++ call of the same method, which is the anchor of each.

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/method_bind_common.h"
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

class BenchTarget : public Object {
	NRCLASS(BenchTarget, Object);

public:
	int64_t total = 0;

	// Kept out of line so that the direct call pays for a call as well.
	__attribute__((noinline)) int64_t accumulate(int64_t p_value, int32_t p_scale) {
		total += p_value * p_scale;
		return total;
	}
};

struct Fixture {
	BenchTarget *target = nullptr;
	MethodBind *bind = nullptr;

	Fixture() {
		target = memnew(BenchTarget);
		bind = create_method_bind(&BenchTarget::accumulate);
		bind->set_name("accumulate");
	}
	~Fixture() {
		memdelete(bind);
		memdelete(target);
	}
};

void direct_call(benchmark::State &p_state) {
	Fixture f;
	int64_t value = 3;
	int32_t scale = 2;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(value);
		benchmark::DoNotOptimize(scale);
		benchmark::DoNotOptimize(f.target->accumulate(value, scale));
	}
}

void variant_call(benchmark::State &p_state) {
	Fixture f;
	const Variant a = int64_t(3);
	const Variant b = 2;
	const Variant *args[] = { &a, &b };
	Callable::CallError ce;
	for (auto _ : p_state) {
		Variant ret = f.bind->call(f.target, args, 2, ce);
		benchmark::DoNotOptimize(ret);
	}
}

void validated_call(benchmark::State &p_state) {
	Fixture f;
	const Variant a = int64_t(3);
	const Variant b = 2;
	const Variant *args[] = { &a, &b };
	Variant ret = int64_t(0);
	for (auto _ : p_state) {
		f.bind->validated_call(f.target, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
}

void pointer_call(benchmark::State &p_state) {
	Fixture f;
	const int64_t a = 3;
	const int64_t b = 2;
	const void *args[] = { &a, &b };
	int64_t ret = 0;
	for (auto _ : p_state) {
		f.bind->ptrcall(f.target, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
}

} // namespace

BENCHMARK(variant_call)->Name("MethodBindCall/engine");
BENCHMARK(direct_call)->Name("MethodBindCall/anchor");
BENCHMARK(validated_call)->Name("MethodBindValidatedCall/engine");
BENCHMARK(direct_call)->Name("MethodBindValidatedCall/anchor");
BENCHMARK(pointer_call)->Name("MethodBindPtrcall/engine");
BENCHMARK(direct_call)->Name("MethodBindPtrcall/anchor");
