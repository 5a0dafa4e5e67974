// AHashMap against std::unordered_map and Abseil's flat_hash_map doing the
// same work (hash_container_bench.h), with integer keys and with String keys.

#include "bench/core/templates/hash_container_bench.h"

#include "core/string/ustring.h"
#include "core/templates/a_hash_map.h"

#include <absl/container/flat_hash_map.h>

#include <string>
#include <unordered_map>

namespace {

using namespace hash_bench;

[[maybe_unused]] const int registered = register_maps<AHashMap<int, int>, int, std::unordered_map<int, int>, absl::flat_hash_map<int, int>, int>("AHashMap/int") +
		register_maps<AHashMap<String, int>, String, std::unordered_map<std::u32string, int, U32Hash>, absl::flat_hash_map<std::u32string, int, U32Hash>, std::u32string>("AHashMap/string");

} // namespace
