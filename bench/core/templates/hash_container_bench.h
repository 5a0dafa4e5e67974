#pragma once

// Shared work of the hash container benchmarks. Every operation is written
// once and run on the engine's container and on each anchor with the same
// keys, in the same order:
//   insert      fill an empty container (growth included)
//   lookup_hit  find every present key, in an order unrelated to insertion,
//               through separate copies of the keys
//   lookup_miss look up keys that are absent
//   erase       erase every key of a full container, in the lookup order
//   iterate     walk the whole container
// Anchors: std::unordered_map/set, and the flat open-addressing tables of
// Abseil. Integer keys use each library's own hash; String keys use the
// engine's multiply-by-33 hash on every side, so those runs compare tables,
// not hash functions.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace hash_bench {

constexpr int KEY_COUNT = 10000;

template <typename K>
struct KeySet {
	// In insertion order.
	std::vector<K> inserted;
	// The same keys as separate objects, shuffled.
	std::vector<K> hits;
	// Keys that are never inserted.
	std::vector<K> misses;
};

// Distinct pseudo-random integers, the same sequence for every side.
inline std::vector<int> random_ints(int p_count, uint32_t p_seed) {
	std::vector<int> out;
	std::unordered_set<int> seen;
	uint32_t x = p_seed;
	while ((int)out.size() < p_count) {
		x = x * 1664525u + 1013904223u;
		const int v = (int)(x >> 1);
		if (seen.insert(v).second) {
			out.push_back(v);
		}
	}
	return out;
}

// Identifier-like names, as scripts and scenes use for lookups. Indexes
// below KEY_COUNT give the present names, the next KEY_COUNT the absent ones.
inline std::string name_of(int p_index) {
	return "node_property_" + std::to_string((int64_t)p_index * 7919 % 100003);
}

inline std::vector<int> shuffled_indexes() {
	std::vector<int> order(KEY_COUNT);
	for (int i = 0; i < KEY_COUNT; i++) {
		order[i] = i;
	}
	std::shuffle(order.begin(), order.end(), std::mt19937(99));
	return order;
}

template <typename K>
K key_from_name(const std::string &p_name);

template <>
inline String key_from_name<String>(const std::string &p_name) {
	return String(p_name.c_str());
}

template <>
inline std::u32string key_from_name<std::u32string>(const std::string &p_name) {
	return std::u32string(p_name.begin(), p_name.end());
}

template <typename K>
KeySet<K> make_keys() {
	KeySet<K> keys;
	const std::vector<int> order = shuffled_indexes();
	if constexpr (std::is_same_v<K, int>) {
		const std::vector<int> all = random_ints(2 * KEY_COUNT, 12345);
		keys.inserted.assign(all.begin(), all.begin() + KEY_COUNT);
		keys.misses.assign(all.begin() + KEY_COUNT, all.end());
		for (int i : order) {
			keys.hits.push_back(keys.inserted[i]);
		}
	} else {
		for (int i = 0; i < KEY_COUNT; i++) {
			keys.inserted.push_back(key_from_name<K>(name_of(i)));
			keys.misses.push_back(key_from_name<K>(name_of(KEY_COUNT + i)));
		}
		for (int i : order) {
			keys.hits.push_back(key_from_name<K>(name_of(i)));
		}
	}
	return keys;
}

// The engine's String hash over std::u32string, for the anchors.
struct U32Hash {
	size_t operator()(const std::u32string &p_str) const {
		uint32_t h = 5381;
		for (char32_t c : p_str) {
			h = h * 33 + (uint32_t)c;
		}
		return h;
	}
};

/* The operations each side spells differently */

template <typename M, typename K>
inline void map_put(M &p_map, const K &p_key, int p_value) {
	if constexpr (requires { p_map.getptr(p_key); }) {
		p_map.insert(p_key, p_value);
	} else {
		p_map.insert_or_assign(p_key, p_value);
	}
}

template <typename M, typename K>
inline const int *map_get(const M &p_map, const K &p_key) {
	if constexpr (requires { p_map.getptr(p_key); }) {
		return p_map.getptr(p_key);
	} else {
		auto it = p_map.find(p_key);
		return it != p_map.end() ? &it->second : nullptr;
	}
}

template <typename M, typename K>
inline bool set_has(const M &p_set, const K &p_key) {
	if constexpr (requires { p_set.has(p_key); }) {
		return p_set.has(p_key);
	} else {
		return p_set.contains(p_key);
	}
}

template <typename KV>
inline int pair_value(const KV &p_pair) {
	if constexpr (requires { p_pair.value; }) {
		return p_pair.value;
	} else {
		return p_pair.second;
	}
}

// What iteration reads of a key: the integer, or a string's first
// character, which every side keeps behind a pointer.
template <typename K>
inline int64_t key_weight(const K &p_key) {
	if constexpr (std::is_same_v<K, int>) {
		return p_key;
	} else {
		return p_key.data()[0];
	}
}

template <>
inline int64_t key_weight<String>(const String &p_key) {
	return p_key.get_data()[0];
}

/* Maps */

template <typename M, typename K>
void map_insert(benchmark::State &state) {
	const KeySet<K> keys = make_keys<K>();
	for (auto _ : state) {
		M m;
		for (int i = 0; i < KEY_COUNT; i++) {
			map_put(m, keys.inserted[i], i);
		}
		benchmark::DoNotOptimize(m.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

template <typename M, typename K>
void map_lookup(benchmark::State &state, bool p_hits) {
	const KeySet<K> keys = make_keys<K>();
	M m;
	for (int i = 0; i < KEY_COUNT; i++) {
		map_put(m, keys.inserted[i], i);
	}
	const std::vector<K> &probes = p_hits ? keys.hits : keys.misses;
	for (auto _ : state) {
		int64_t sum = 0;
		for (const K &key : probes) {
			const int *v = map_get(m, key);
			sum += v ? *v : -1;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

template <typename M, typename K>
void map_lookup_hit(benchmark::State &state) {
	map_lookup<M, K>(state, true);
}

template <typename M, typename K>
void map_lookup_miss(benchmark::State &state) {
	map_lookup<M, K>(state, false);
}

template <typename M, typename K>
void map_erase(benchmark::State &state) {
	const KeySet<K> keys = make_keys<K>();
	for (auto _ : state) {
		state.PauseTiming();
		M m;
		for (int i = 0; i < KEY_COUNT; i++) {
			map_put(m, keys.inserted[i], i);
		}
		state.ResumeTiming();
		for (const K &key : keys.hits) {
			m.erase(key);
		}
		benchmark::DoNotOptimize(m.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

template <typename M, typename K>
void map_iterate(benchmark::State &state) {
	const KeySet<K> keys = make_keys<K>();
	M m;
	for (int i = 0; i < KEY_COUNT; i++) {
		map_put(m, keys.inserted[i], i);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const auto &kv : m) {
			sum += pair_value(kv);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

/* Sets */

template <typename S, typename K>
void set_insert(benchmark::State &state) {
	const KeySet<K> keys = make_keys<K>();
	for (auto _ : state) {
		S s;
		for (const K &key : keys.inserted) {
			s.insert(key);
		}
		benchmark::DoNotOptimize(s.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

template <typename S, typename K>
void set_lookup(benchmark::State &state, bool p_hits) {
	const KeySet<K> keys = make_keys<K>();
	S s;
	for (const K &key : keys.inserted) {
		s.insert(key);
	}
	const std::vector<K> &probes = p_hits ? keys.hits : keys.misses;
	for (auto _ : state) {
		int64_t found = 0;
		for (const K &key : probes) {
			found += set_has(s, key);
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

template <typename S, typename K>
void set_lookup_hit(benchmark::State &state) {
	set_lookup<S, K>(state, true);
}

template <typename S, typename K>
void set_lookup_miss(benchmark::State &state) {
	set_lookup<S, K>(state, false);
}

template <typename S, typename K>
void set_erase(benchmark::State &state) {
	const KeySet<K> keys = make_keys<K>();
	for (auto _ : state) {
		state.PauseTiming();
		S s;
		for (const K &key : keys.inserted) {
			s.insert(key);
		}
		state.ResumeTiming();
		for (const K &key : keys.hits) {
			s.erase(key);
		}
		benchmark::DoNotOptimize(s.size());
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

template <typename S, typename K>
void set_iterate(benchmark::State &state) {
	const KeySet<K> keys = make_keys<K>();
	S s;
	for (const K &key : keys.inserted) {
		s.insert(key);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const K &key : s) {
			sum += key_weight(key);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

/* Registration: each operation of a group runs on the engine's container,
   then on each anchor, under "<group>/<operation>/<side>". */

template <typename EngineMap, typename EngineKey, typename StdMap, typename AbslMap, typename AnchorKey>
int register_maps(const std::string &p_group) {
	struct Op {
		const char *name;
		void (*engine)(benchmark::State &);
		void (*anchor)(benchmark::State &);
		void (*anchor_absl)(benchmark::State &);
	};
	const Op ops[] = {
		{ "insert", map_insert<EngineMap, EngineKey>, map_insert<StdMap, AnchorKey>, map_insert<AbslMap, AnchorKey> },
		{ "lookup_hit", map_lookup_hit<EngineMap, EngineKey>, map_lookup_hit<StdMap, AnchorKey>, map_lookup_hit<AbslMap, AnchorKey> },
		{ "lookup_miss", map_lookup_miss<EngineMap, EngineKey>, map_lookup_miss<StdMap, AnchorKey>, map_lookup_miss<AbslMap, AnchorKey> },
		{ "erase", map_erase<EngineMap, EngineKey>, map_erase<StdMap, AnchorKey>, map_erase<AbslMap, AnchorKey> },
		{ "iterate", map_iterate<EngineMap, EngineKey>, map_iterate<StdMap, AnchorKey>, map_iterate<AbslMap, AnchorKey> },
	};
	for (const Op &op : ops) {
		const std::string base = p_group + "/" + op.name;
		benchmark::RegisterBenchmark((base + "/engine").c_str(), op.engine);
		benchmark::RegisterBenchmark((base + "/anchor").c_str(), op.anchor);
		benchmark::RegisterBenchmark((base + "/anchor_absl").c_str(), op.anchor_absl);
	}
	return 0;
}

template <typename EngineSet, typename EngineKey, typename StdSet, typename AbslSet, typename AnchorKey>
int register_sets(const std::string &p_group) {
	struct Op {
		const char *name;
		void (*engine)(benchmark::State &);
		void (*anchor)(benchmark::State &);
		void (*anchor_absl)(benchmark::State &);
	};
	const Op ops[] = {
		{ "insert", set_insert<EngineSet, EngineKey>, set_insert<StdSet, AnchorKey>, set_insert<AbslSet, AnchorKey> },
		{ "lookup_hit", set_lookup_hit<EngineSet, EngineKey>, set_lookup_hit<StdSet, AnchorKey>, set_lookup_hit<AbslSet, AnchorKey> },
		{ "lookup_miss", set_lookup_miss<EngineSet, EngineKey>, set_lookup_miss<StdSet, AnchorKey>, set_lookup_miss<AbslSet, AnchorKey> },
		{ "erase", set_erase<EngineSet, EngineKey>, set_erase<StdSet, AnchorKey>, set_erase<AbslSet, AnchorKey> },
		{ "iterate", set_iterate<EngineSet, EngineKey>, set_iterate<StdSet, AnchorKey>, set_iterate<AbslSet, AnchorKey> },
	};
	for (const Op &op : ops) {
		const std::string base = p_group + "/" + op.name;
		benchmark::RegisterBenchmark((base + "/engine").c_str(), op.engine);
		benchmark::RegisterBenchmark((base + "/anchor").c_str(), op.anchor);
		benchmark::RegisterBenchmark((base + "/anchor_absl").c_str(), op.anchor_absl);
	}
	return 0;
}

} // namespace hash_bench
