// Variant hashing, key equality and string ordering against std::variant
// doing the same work: hashing a mixed list of values, comparing equal pairs,
// looking values up in a hash map keyed by them, and sorting texts.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

using Vec3 = std::array<float, 3>;
using AnchorValue = std::variant<std::monostate, bool, int64_t, double, std::u32string, Vec3>;

struct AnchorHash {
	size_t operator()(const AnchorValue &p_value) const {
		return std::visit([](const auto &v) -> size_t {
			using T = std::decay_t<decltype(v)>;
			if constexpr (std::is_same_v<T, std::monostate>) {
				return 0;
			} else if constexpr (std::is_same_v<T, Vec3>) {
				size_t h = 0;
				for (float f : v) {
					h = h * 31 + std::hash<float>()(f);
				}
				return h;
			} else {
				return std::hash<T>()(v);
			}
		},
				p_value);
	}
};

const char *WORDS[] = { "position", "velocity", "rotation_degrees", "global_transform", "modulate", "visible", "process_mode", "z_index" };

std::u32string to_u32(const char *p_text) {
	return std::u32string(p_text, p_text + strlen(p_text));
}

// The same 64 values on both sides: ints, floats, texts and vectors.
std::vector<Variant> engine_values() {
	std::vector<Variant> values;
	for (int i = 0; i < 16; i++) {
		values.push_back(Variant(int64_t(i * 7919)));
		values.push_back(Variant(i * 0.37));
		values.push_back(Variant(String(WORDS[i % 8]) + String::num_int64(i)));
		values.push_back(Variant(Vector3(i, i * 2.0f, -i)));
	}
	return values;
}

std::vector<AnchorValue> anchor_values() {
	std::vector<AnchorValue> values;
	for (int i = 0; i < 16; i++) {
		values.emplace_back(std::in_place_type<int64_t>, i * 7919);
		values.emplace_back(std::in_place_type<double>, i * 0.37);
		values.emplace_back(std::in_place_type<std::u32string>, to_u32(WORDS[i % 8]) + to_u32(std::to_string(i).c_str()));
		values.emplace_back(std::in_place_type<Vec3>, Vec3{ float(i), i * 2.0f, float(-i) });
	}
	return values;
}

void hash_engine(benchmark::State &state) {
	const std::vector<Variant> values = engine_values();
	for (auto _ : state) {
		uint32_t acc = 0;
		for (const Variant &v : values) {
			acc ^= v.hash();
		}
		benchmark::DoNotOptimize(acc);
	}
}

void hash_anchor(benchmark::State &state) {
	const std::vector<AnchorValue> values = anchor_values();
	AnchorHash hasher;
	for (auto _ : state) {
		size_t acc = 0;
		for (const AnchorValue &v : values) {
			acc ^= hasher(v);
		}
		benchmark::DoNotOptimize(acc);
	}
}

void equal_engine(benchmark::State &state) {
	// Built separately, so the texts are equal without sharing storage.
	const std::vector<Variant> a = engine_values();
	const std::vector<Variant> b = engine_values();
	for (auto _ : state) {
		int equal = 0;
		for (size_t i = 0; i < a.size(); i++) {
			equal += a[i].hash_compare(b[i]);
		}
		benchmark::DoNotOptimize(equal);
	}
}

void equal_anchor(benchmark::State &state) {
	const std::vector<AnchorValue> a = anchor_values();
	const std::vector<AnchorValue> b = anchor_values();
	for (auto _ : state) {
		int equal = 0;
		for (size_t i = 0; i < a.size(); i++) {
			equal += a[i] == b[i];
		}
		benchmark::DoNotOptimize(equal);
	}
}

void map_lookup_engine(benchmark::State &state) {
	const std::vector<Variant> keys = engine_values();
	const std::vector<Variant> probes = engine_values();
	HashMap<Variant, int, VariantHasher, VariantComparator> map;
	for (size_t i = 0; i < keys.size(); i++) {
		map.insert(keys[i], int(i));
	}
	for (auto _ : state) {
		int sum = 0;
		for (const Variant &p : probes) {
			sum += *map.getptr(p);
		}
		benchmark::DoNotOptimize(sum);
	}
}

void map_lookup_anchor(benchmark::State &state) {
	const std::vector<AnchorValue> keys = anchor_values();
	const std::vector<AnchorValue> probes = anchor_values();
	std::unordered_map<AnchorValue, int, AnchorHash> map;
	for (size_t i = 0; i < keys.size(); i++) {
		map.emplace(keys[i], int(i));
	}
	for (auto _ : state) {
		int sum = 0;
		for (const AnchorValue &p : probes) {
			sum += map.find(p)->second;
		}
		benchmark::DoNotOptimize(sum);
	}
}

void sort_texts_engine(benchmark::State &state) {
	std::vector<Variant> texts;
	for (int i = 0; i < 64; i++) {
		texts.push_back(Variant(String(WORDS[(i * 5) % 8]) + String::num_int64((i * 37) % 64)));
	}
	for (auto _ : state) {
		std::vector<Variant> work = texts;
		std::sort(work.begin(), work.end(), StringLikeVariantOrder());
		benchmark::DoNotOptimize(work.data());
	}
}

void sort_texts_anchor(benchmark::State &state) {
	std::vector<std::u32string> texts;
	for (int i = 0; i < 64; i++) {
		texts.push_back(to_u32(WORDS[(i * 5) % 8]) + to_u32(std::to_string((i * 37) % 64).c_str()));
	}
	for (auto _ : state) {
		std::vector<std::u32string> work = texts;
		std::sort(work.begin(), work.end());
		benchmark::DoNotOptimize(work.data());
	}
}

} // namespace

BENCHMARK(hash_engine)->Name("Variant/hash_mixed/engine");
BENCHMARK(hash_anchor)->Name("Variant/hash_mixed/anchor");
BENCHMARK(equal_engine)->Name("Variant/hash_compare_mixed/engine");
BENCHMARK(equal_anchor)->Name("Variant/hash_compare_mixed/anchor");
BENCHMARK(map_lookup_engine)->Name("Variant/map_lookup/engine");
BENCHMARK(map_lookup_anchor)->Name("Variant/map_lookup/anchor");
BENCHMARK(sort_texts_engine)->Name("Variant/sort_texts/engine");
BENCHMARK(sort_texts_anchor)->Name("Variant/sort_texts/anchor");
