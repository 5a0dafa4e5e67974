// A built-in String method called through the engine's call forms against
// the same String operation called directly in C++: `find` with a text and a
// start, through the validated form that compiled code fetches once by type
// and name, and through the call by name with its argument checks.

#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void release_tables() {
	Variant::unregister_builtin_methods();
}

// The tables hold names; they are released before the name pool checks at
// exit that every name is gone.
void ensure_tables() {
	if (builtin_method_info == nullptr) {
		StringName::setup();
		Variant::register_builtin_methods();
		atexit(release_tables);
	}
}

const char *const HAYSTACK = "the quick brown fox jumps over the lazy dog";

void find_validated_engine(benchmark::State &state) {
	ensure_tables();
	const Variant::ValidatedBuiltInMethod find = Variant::get_validated_builtin_method(Variant::STRING, "find");
	Variant base = HAYSTACK;
	const Variant what = "lazy";
	const Variant from = 3;
	const Variant *args[] = { &what, &from };
	Variant ret = 0;
	for (auto _ : state) {
		find(&base, args, 2, &ret);
		benchmark::DoNotOptimize(&ret);
	}
}

void find_by_name_engine(benchmark::State &state) {
	ensure_tables();
	Variant base = HAYSTACK;
	const StringName method = "find";
	const Variant what = "lazy";
	const Variant from = 3;
	const Variant *args[] = { &what, &from };
	Variant ret;
	Callable::CallError ce;
	for (auto _ : state) {
		base.callp(method, args, 2, ret, ce);
		benchmark::DoNotOptimize(&ret);
	}
}

void find_direct_anchor(benchmark::State &state) {
	const String base = HAYSTACK;
	const String what = "lazy";
	int from = 3;
	for (auto _ : state) {
		benchmark::DoNotOptimize(from);
		int64_t ret = base.find(what, from);
		benchmark::DoNotOptimize(ret);
	}
}

BENCHMARK(find_validated_engine)->Name("VariantCall/find_validated/engine");
BENCHMARK(find_direct_anchor)->Name("VariantCall/find_validated/anchor");
BENCHMARK(find_by_name_engine)->Name("VariantCall/find_by_name/engine");
BENCHMARK(find_direct_anchor)->Name("VariantCall/find_by_name/anchor");

} // namespace
