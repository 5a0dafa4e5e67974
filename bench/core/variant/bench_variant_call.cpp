// Built-in String methods called through the engine's call forms against
// the same String operations called directly in C++: `find` with a text and
// a start, through the validated form that compiled code fetches once by
// type and name and through the call by name with its argument checks; then
// `substr`, `to_upper` (also on a StringName) and `split` through the
// validated form.

#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const char *const HAYSTACK = "the quick brown fox jumps over the lazy dog";

void find_validated_engine(benchmark::State &state) {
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

// The same for methods that build a new String or an array of them, where
// the result's allocation weighs against the call's own cost.
void substr_validated_engine(benchmark::State &state) {
	const Variant::ValidatedBuiltInMethod substr = Variant::get_validated_builtin_method(Variant::STRING, "substr");
	Variant base = HAYSTACK;
	const Variant from = 4;
	const Variant len = 15;
	const Variant *args[] = { &from, &len };
	Variant ret = String();
	for (auto _ : state) {
		substr(&base, args, 2, &ret);
		benchmark::DoNotOptimize(&ret);
	}
}

void substr_direct_anchor(benchmark::State &state) {
	const String base = HAYSTACK;
	int from = 4;
	int len = 15;
	String ret;
	for (auto _ : state) {
		benchmark::DoNotOptimize(from);
		benchmark::DoNotOptimize(len);
		ret = base.substr(from, len);
		benchmark::DoNotOptimize(&ret);
	}
}

void to_upper_validated_engine(benchmark::State &state) {
	const Variant::ValidatedBuiltInMethod to_upper = Variant::get_validated_builtin_method(Variant::STRING, "to_upper");
	Variant base = HAYSTACK;
	Variant ret = String();
	for (auto _ : state) {
		to_upper(&base, nullptr, 0, &ret);
		benchmark::DoNotOptimize(&ret);
	}
}

// A StringName receiver first takes its text as a temporary String.
void to_upper_validated_name_engine(benchmark::State &state) {
	const Variant::ValidatedBuiltInMethod to_upper = Variant::get_validated_builtin_method(Variant::STRING_NAME, "to_upper");
	Variant base = StringName(HAYSTACK);
	Variant ret = String();
	for (auto _ : state) {
		to_upper(&base, nullptr, 0, &ret);
		benchmark::DoNotOptimize(&ret);
	}
}

void to_upper_direct_anchor(benchmark::State &state) {
	const String base = HAYSTACK;
	String ret;
	for (auto _ : state) {
		ret = base.to_upper();
		benchmark::DoNotOptimize(&ret);
	}
}

void split_validated_engine(benchmark::State &state) {
	const Variant::ValidatedBuiltInMethod split = Variant::get_validated_builtin_method(Variant::STRING, "split");
	Variant base = HAYSTACK;
	const Variant delimiter = " ";
	const Variant allow_empty = true;
	const Variant maxsplit = 0;
	const Variant *args[] = { &delimiter, &allow_empty, &maxsplit };
	Variant ret = PackedStringArray();
	for (auto _ : state) {
		split(&base, args, 3, &ret);
		benchmark::DoNotOptimize(&ret);
	}
}

void split_direct_anchor(benchmark::State &state) {
	const String base = HAYSTACK;
	const String delimiter = " ";
	bool allow_empty = true;
	int maxsplit = 0;
	PackedStringArray ret;
	for (auto _ : state) {
		benchmark::DoNotOptimize(allow_empty);
		benchmark::DoNotOptimize(maxsplit);
		ret = base.split(delimiter, allow_empty, maxsplit);
		benchmark::DoNotOptimize(&ret);
	}
}

BENCHMARK(find_validated_engine)->Name("VariantCall/find_validated/engine");
BENCHMARK(find_direct_anchor)->Name("VariantCall/find_validated/anchor");
BENCHMARK(find_by_name_engine)->Name("VariantCall/find_by_name/engine");
BENCHMARK(find_direct_anchor)->Name("VariantCall/find_by_name/anchor");
BENCHMARK(substr_validated_engine)->Name("VariantCall/substr_validated/engine");
BENCHMARK(substr_direct_anchor)->Name("VariantCall/substr_validated/anchor");
BENCHMARK(to_upper_validated_engine)->Name("VariantCall/to_upper_validated/engine");
BENCHMARK(to_upper_direct_anchor)->Name("VariantCall/to_upper_validated/anchor");
BENCHMARK(to_upper_validated_name_engine)->Name("VariantCall/to_upper_validated_name/engine");
BENCHMARK(to_upper_direct_anchor)->Name("VariantCall/to_upper_validated_name/anchor");
BENCHMARK(split_validated_engine)->Name("VariantCall/split_validated/engine");
BENCHMARK(split_direct_anchor)->Name("VariantCall/split_validated/anchor");

} // namespace
