// Dictionary with String keys against std::unordered_map keyed by
// std::u32string doing the same work: filling an empty dictionary, finding
// every key through separate copies of the keys, and looking up absent keys.
// The anchor uses the engine's String hash (U32Hash), so the runs compare the
// containers and the Variant key handling, not hash functions.

#include "bench/core/templates/hash_container_bench.h"

#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace hash_bench;

struct EngineKeys {
	std::vector<Variant> inserted;
	std::vector<Variant> hits;
	std::vector<Variant> misses;
};

// The keys as String Variants, made once: the runs measure the dictionary,
// not the construction of the keys.
const EngineKeys &engine_keys() {
	static const EngineKeys keys = [] {
		const KeySet<String> strings = make_keys<String>();
		EngineKeys out;
		for (const String &s : strings.inserted) {
			out.inserted.push_back(Variant(s));
		}
		for (const String &s : strings.hits) {
			out.hits.push_back(Variant(s));
		}
		for (const String &s : strings.misses) {
			out.misses.push_back(Variant(s));
		}
		return out;
	}();
	return keys;
}

const KeySet<std::u32string> &anchor_keys() {
	static const KeySet<std::u32string> keys = make_keys<std::u32string>();
	return keys;
}

typedef std::unordered_map<std::u32string, int64_t, U32Hash> AnchorMap;

Dictionary filled_dictionary() {
	Dictionary d;
	int64_t i = 0;
	for (const Variant &key : engine_keys().inserted) {
		d[key] = i++;
	}
	return d;
}

AnchorMap filled_anchor() {
	AnchorMap m;
	int64_t i = 0;
	for (const std::u32string &key : anchor_keys().inserted) {
		m.insert_or_assign(key, i++);
	}
	return m;
}

void insert_engine(benchmark::State &state) {
	const EngineKeys &keys = engine_keys();
	for (auto _ : state) {
		Dictionary d;
		int64_t i = 0;
		for (const Variant &key : keys.inserted) {
			d[key] = i++;
		}
		benchmark::DoNotOptimize(d.size());
	}
}

void insert_anchor(benchmark::State &state) {
	const KeySet<std::u32string> &keys = anchor_keys();
	for (auto _ : state) {
		AnchorMap m;
		int64_t i = 0;
		for (const std::u32string &key : keys.inserted) {
			m.insert_or_assign(key, i++);
		}
		benchmark::DoNotOptimize(m.size());
	}
}

void lookup_hit_engine(benchmark::State &state) {
	const EngineKeys &keys = engine_keys();
	const Dictionary d = filled_dictionary();
	for (auto _ : state) {
		int64_t sum = 0;
		for (const Variant &key : keys.hits) {
			const Variant *value = d.getptr(key);
			sum += value ? (int64_t)*value : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
}

void lookup_hit_anchor(benchmark::State &state) {
	const KeySet<std::u32string> &keys = anchor_keys();
	const AnchorMap m = filled_anchor();
	for (auto _ : state) {
		int64_t sum = 0;
		for (const std::u32string &key : keys.hits) {
			auto it = m.find(key);
			sum += it != m.end() ? it->second : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
}

void lookup_miss_engine(benchmark::State &state) {
	const EngineKeys &keys = engine_keys();
	const Dictionary d = filled_dictionary();
	for (auto _ : state) {
		int found = 0;
		for (const Variant &key : keys.misses) {
			found += d.has(key);
		}
		benchmark::DoNotOptimize(found);
	}
}

void lookup_miss_anchor(benchmark::State &state) {
	const KeySet<std::u32string> &keys = anchor_keys();
	const AnchorMap m = filled_anchor();
	for (auto _ : state) {
		int found = 0;
		for (const std::u32string &key : keys.misses) {
			found += m.contains(key);
		}
		benchmark::DoNotOptimize(found);
	}
}

} // namespace

BENCHMARK(insert_engine)->Name("Dictionary/string/insert/engine");
BENCHMARK(insert_anchor)->Name("Dictionary/string/insert/anchor");
BENCHMARK(lookup_hit_engine)->Name("Dictionary/string/lookup_hit/engine");
BENCHMARK(lookup_hit_anchor)->Name("Dictionary/string/lookup_hit/anchor");
BENCHMARK(lookup_miss_engine)->Name("Dictionary/string/lookup_miss/engine");
BENCHMARK(lookup_miss_anchor)->Name("Dictionary/string/lookup_miss/anchor");
