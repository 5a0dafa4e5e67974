// StringName against a plain interning table (a mutex around an
// std::unordered_map of std::string to shared counters) doing the same work:
// looking up names that already exist, and copying names.

#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char *NAMES[] = { "position", "velocity", "rotation_degrees", "global_transform", "modulate", "visible", "process_mode", "z_index" };

struct AnchorTable {
	std::mutex mutex;
	std::unordered_map<std::string, std::shared_ptr<std::string>> entries;

	std::shared_ptr<std::string> intern(const char *p_text) {
		std::lock_guard<std::mutex> guard(mutex);
		auto it = entries.find(p_text);
		if (it != entries.end()) {
			return it->second;
		}
		auto entry = std::make_shared<std::string>(p_text);
		entries.emplace(p_text, entry);
		return entry;
	}
};

void lookup_engine(benchmark::State &state) {
	// Held so that every lookup finds an existing entry.
	std::vector<StringName> held;
	for (const char *n : NAMES) {
		held.push_back(StringName(n));
	}
	for (auto _ : state) {
		for (const char *n : NAMES) {
			StringName name(n);
			benchmark::DoNotOptimize(&name);
		}
	}
}

void lookup_anchor(benchmark::State &state) {
	AnchorTable table;
	std::vector<std::shared_ptr<std::string>> held;
	for (const char *n : NAMES) {
		held.push_back(table.intern(n));
	}
	for (auto _ : state) {
		for (const char *n : NAMES) {
			std::shared_ptr<std::string> name = table.intern(n);
			benchmark::DoNotOptimize(name.get());
		}
	}
}

void copy_engine(benchmark::State &state) {
	const StringName source("global_transform");
	for (auto _ : state) {
		StringName copy = source;
		benchmark::DoNotOptimize(&copy);
	}
}

void copy_anchor(benchmark::State &state) {
	AnchorTable table;
	const std::shared_ptr<std::string> source = table.intern("global_transform");
	for (auto _ : state) {
		std::shared_ptr<std::string> copy = source;
		benchmark::DoNotOptimize(copy.get());
	}
}

} // namespace

BENCHMARK(lookup_engine)->Name("StringName/lookup/engine");
BENCHMARK(lookup_anchor)->Name("StringName/lookup/anchor");
BENCHMARK(copy_engine)->Name("StringName/copy/engine");
BENCHMARK(copy_anchor)->Name("StringName/copy/anchor");
