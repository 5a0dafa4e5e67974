#include "core/templates/a_hash_map.h"

#include "core/variant/variant.h"

// The instances the whole engine shares, compiled once here; the header
// declares them extern so no other unit compiles them again.
template class AHashMap<int32_t, int32_t>;
template class AHashMap<uint32_t, int32_t>;
template class AHashMap<String, int32_t>;
template class AHashMap<StringName, StringName>;
template class AHashMap<StringName, Variant>;
template class AHashMap<StringName, int32_t>;
