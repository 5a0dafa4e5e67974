// HashSet against std::unordered_set and Abseil's flat_hash_set doing the
// same work (hash_container_bench.h), with integer keys and with String keys.

#include "bench/core/templates/hash_container_bench.h"

#include "core/string/ustring.h"
#include "core/templates/hash_set.h"

#include <absl/container/flat_hash_set.h>

#include <string>
#include <unordered_set>

namespace {

using namespace hash_bench;

[[maybe_unused]] const int registered = register_sets<HashSet<int>, int, std::unordered_set<int>, absl::flat_hash_set<int>, int>("HashSet/int") +
		register_sets<HashSet<String>, String, std::unordered_set<std::u32string, U32Hash>, absl::flat_hash_set<std::u32string, U32Hash>, std::u32string>("HashSet/string");

} // namespace
