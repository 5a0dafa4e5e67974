// HashMap against std::unordered_map doing the same work: filling a map and
// looking keys up, with integer keys and with String keys.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int KEY_COUNT = 10000;

std::vector<int> make_int_keys() {
	std::vector<int> keys;
	keys.reserve(KEY_COUNT);
	uint32_t x = 12345;
	for (int i = 0; i < KEY_COUNT; i++) {
		// A fixed pseudo-random sequence, the same for both sides.
		x = x * 1664525u + 1013904223u;
		keys.push_back((int)(x >> 1));
	}
	return keys;
}

// Identifier-like names, as scripts and scenes use for lookups.
std::vector<std::string> make_names() {
	std::vector<std::string> names;
	names.reserve(KEY_COUNT);
	for (int i = 0; i < KEY_COUNT; i++) {
		names.push_back("node_property_" + std::to_string(i * 7919 % 100003));
	}
	return names;
}

std::vector<String> to_strings(const std::vector<std::string> &p_names) {
	std::vector<String> out;
	out.reserve(p_names.size());
	for (const std::string &n : p_names) {
		out.push_back(String(n.c_str()));
	}
	return out;
}

std::vector<std::u32string> to_u32(const std::vector<std::string> &p_names) {
	std::vector<std::u32string> out;
	out.reserve(p_names.size());
	for (const std::string &n : p_names) {
		out.push_back(std::u32string(n.begin(), n.end()));
	}
	return out;
}

// The anchor hashes its 32-bit strings with the same multiply-by-33 hash, so
// the comparison is of the tables, not of the hash functions.
struct U32Hash {
	size_t operator()(const std::u32string &p_str) const {
		uint32_t h = 5381;
		for (char32_t c : p_str) {
			h = h * 33 + (uint32_t)c;
		}
		return h;
	}
};

void int_insert_engine(benchmark::State &state) {
	const std::vector<int> keys = make_int_keys();
	for (auto _ : state) {
		HashMap<int, int> m;
		for (int i = 0; i < KEY_COUNT; i++) {
			m.insert(keys[i], i);
		}
		benchmark::DoNotOptimize(m.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void int_insert_anchor(benchmark::State &state) {
	const std::vector<int> keys = make_int_keys();
	for (auto _ : state) {
		std::unordered_map<int, int> m;
		for (int i = 0; i < KEY_COUNT; i++) {
			m.insert_or_assign(keys[i], i);
		}
		benchmark::DoNotOptimize(m.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void int_lookup_engine(benchmark::State &state) {
	const std::vector<int> keys = make_int_keys();
	HashMap<int, int> m;
	for (int i = 0; i < KEY_COUNT; i += 2) {
		m.insert(keys[i], i);
	}
	for (auto _ : state) {
		// Half the keys are present, half are misses.
		int64_t sum = 0;
		for (int i = 0; i < KEY_COUNT; i++) {
			const int *v = m.getptr(keys[i]);
			sum += v ? *v : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void int_lookup_anchor(benchmark::State &state) {
	const std::vector<int> keys = make_int_keys();
	std::unordered_map<int, int> m;
	for (int i = 0; i < KEY_COUNT; i += 2) {
		m.insert_or_assign(keys[i], i);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (int i = 0; i < KEY_COUNT; i++) {
			auto it = m.find(keys[i]);
			sum += it != m.end() ? it->second : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void string_insert_engine(benchmark::State &state) {
	const std::vector<String> keys = to_strings(make_names());
	for (auto _ : state) {
		HashMap<String, int> m;
		for (int i = 0; i < KEY_COUNT; i++) {
			m.insert(keys[i], i);
		}
		benchmark::DoNotOptimize(m.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void string_insert_anchor(benchmark::State &state) {
	const std::vector<std::u32string> keys = to_u32(make_names());
	for (auto _ : state) {
		std::unordered_map<std::u32string, int, U32Hash> m;
		for (int i = 0; i < KEY_COUNT; i++) {
			m.insert_or_assign(keys[i], i);
		}
		benchmark::DoNotOptimize(m.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void string_lookup_engine(benchmark::State &state) {
	const std::vector<std::string> names = make_names();
	const std::vector<String> keys = to_strings(names);
	HashMap<String, int> m;
	for (int i = 0; i < KEY_COUNT; i += 2) {
		m.insert(keys[i], i);
	}
	// Looked up through separate copies of the text, as a lookup by a
	// freshly built name would be.
	const std::vector<String> probes = to_strings(names);
	for (auto _ : state) {
		int64_t sum = 0;
		for (int i = 0; i < KEY_COUNT; i++) {
			const int *v = m.getptr(probes[i]);
			sum += v ? *v : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

void string_lookup_anchor(benchmark::State &state) {
	const std::vector<std::string> names = make_names();
	const std::vector<std::u32string> keys = to_u32(names);
	std::unordered_map<std::u32string, int, U32Hash> m;
	for (int i = 0; i < KEY_COUNT; i += 2) {
		m.insert_or_assign(keys[i], i);
	}
	const std::vector<std::u32string> probes = to_u32(names);
	for (auto _ : state) {
		int64_t sum = 0;
		for (int i = 0; i < KEY_COUNT; i++) {
			auto it = m.find(probes[i]);
			sum += it != m.end() ? it->second : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

} // namespace

BENCHMARK(int_insert_engine)->Name("HashMap/int_insert/engine");
BENCHMARK(int_insert_anchor)->Name("HashMap/int_insert/anchor");
BENCHMARK(int_lookup_engine)->Name("HashMap/int_lookup/engine");
BENCHMARK(int_lookup_anchor)->Name("HashMap/int_lookup/anchor");
BENCHMARK(string_insert_engine)->Name("HashMap/string_insert/engine");
BENCHMARK(string_insert_anchor)->Name("HashMap/string_insert/anchor");
BENCHMARK(string_lookup_engine)->Name("HashMap/string_lookup/engine");
BENCHMARK(string_lookup_anchor)->Name("HashMap/string_lookup/anchor");
