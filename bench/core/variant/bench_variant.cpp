// Variant against a std::variant of standard types doing the same work:
// copying a value and destroying the copy. The anchor holds text as a
// std::u32string (copied in full, as standard value semantics ask) and a
// map through a shared_ptr (shared, as Dictionary storage is); Transform3D
// sits inline in the anchor but in a pooled block in the Variant.

#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

namespace {

struct U32Hash {
	size_t operator()(const std::u32string &p_text) const {
		return std::hash<std::u32string>()(p_text);
	}
};

using AnchorMap = std::unordered_map<std::u32string, int64_t, U32Hash>;
using AnchorValue = std::variant<std::monostate, bool, int64_t, double, std::u32string, std::shared_ptr<AnchorMap>, Transform3D>;

// Long enough that neither side keeps it in a small inline buffer.
const char32_t *TEXT = U"global_transform_of_the_player";

template <typename T>
void copy_and_destroy(benchmark::State &state, const T &p_source) {
	for (auto _ : state) {
		T copy(p_source);
		benchmark::DoNotOptimize(&copy);
		benchmark::ClobberMemory();
	}
}

void int_engine(benchmark::State &state) {
	copy_and_destroy(state, Variant((int64_t)123456));
}

void int_anchor(benchmark::State &state) {
	copy_and_destroy(state, AnchorValue((int64_t)123456));
}

void string_engine(benchmark::State &state) {
	copy_and_destroy(state, Variant(String(TEXT)));
}

void string_anchor(benchmark::State &state) {
	copy_and_destroy(state, AnchorValue(std::u32string(TEXT)));
}

void dictionary_engine(benchmark::State &state) {
	Dictionary dictionary;
	for (int i = 0; i < 8; i++) {
		dictionary[Variant(String::num_int64(i))] = Variant(i);
	}
	copy_and_destroy(state, Variant(dictionary));
}

void dictionary_anchor(benchmark::State &state) {
	std::shared_ptr<AnchorMap> map = std::make_shared<AnchorMap>();
	for (int i = 0; i < 8; i++) {
		(*map)[std::u32string(1, U'0' + i)] = i;
	}
	copy_and_destroy(state, AnchorValue(map));
}

void transform3d_engine(benchmark::State &state) {
	copy_and_destroy(state, Variant(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3))));
}

void transform3d_anchor(benchmark::State &state) {
	copy_and_destroy(state, AnchorValue(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3))));
}

} // namespace

BENCHMARK(int_engine)->Name("Variant/copy_int/engine");
BENCHMARK(int_anchor)->Name("Variant/copy_int/anchor");
BENCHMARK(string_engine)->Name("Variant/copy_string/engine");
BENCHMARK(string_anchor)->Name("Variant/copy_string/anchor");
BENCHMARK(dictionary_engine)->Name("Variant/copy_dictionary/engine");
BENCHMARK(dictionary_anchor)->Name("Variant/copy_dictionary/anchor");
BENCHMARK(transform3d_engine)->Name("Variant/copy_transform3d/engine");
BENCHMARK(transform3d_anchor)->Name("Variant/copy_transform3d/anchor");
