#include "core/templates/a_hash_map.h"

#include "core/os/engine_allocator.h"
#include "core/os/os.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

// Reads the index table, to pin slot placement and to check the probing
// invariants after a change.
class AHashMapTestAccess {
public:
	template <typename M>
	static bool has_storage(const M &p_map) {
		return p_map._elements != nullptr || p_map._metadata != nullptr;
	}

	// (hash, pair index) per slot; empty slots read (0, 0).
	template <typename M>
	static std::vector<std::pair<uint32_t, uint32_t>> slots(const M &p_map) {
		std::vector<std::pair<uint32_t, uint32_t>> out;
		for (uint32_t i = 0; i <= p_map._capacity_mask; i++) {
			const auto &meta = p_map._metadata[i];
			out.emplace_back(meta.hash, meta.hash == 0 ? 0 : meta.element_idx);
		}
		return out;
	}

	// Every pair has exactly one slot, holding its hash; every run of
	// occupied slots keeps the Robin Hood order (a probe length grows by at
	// most one from one slot to the next, and only after an occupied slot).
	template <typename M>
	static ::testing::AssertionResult check_table(const M &p_map) {
		if (p_map._elements == nullptr) {
			return ::testing::AssertionSuccess();
		}
		const uint32_t mask = p_map._capacity_mask;
		std::vector<int> seen(p_map._size, 0);
		uint32_t occupied = 0;
		for (uint32_t pos = 0; pos <= mask; pos++) {
			const auto &meta = p_map._metadata[pos];
			if (meta.hash == 0) {
				continue;
			}
			occupied++;
			if (meta.element_idx >= p_map._size) {
				return ::testing::AssertionFailure() << "slot " << pos << " points past the pairs";
			}
			seen[meta.element_idx]++;
			if (meta.hash != M::_hash(p_map._elements[meta.element_idx].key)) {
				return ::testing::AssertionFailure() << "slot " << pos << " holds a stale hash";
			}
			const uint32_t probe = (pos - meta.hash) & mask;
			if (probe > 0) {
				const auto &prev = p_map._metadata[(pos - 1) & mask];
				if (prev.hash == 0 || ((pos - 1 - prev.hash) & mask) + 1 < probe) {
					return ::testing::AssertionFailure() << "slot " << pos << " breaks the probe order";
				}
			}
		}
		if (occupied != p_map._size) {
			return ::testing::AssertionFailure() << occupied << " slots for " << p_map._size << " pairs";
		}
		for (uint32_t i = 0; i < p_map._size; i++) {
			if (seen[i] != 1) {
				return ::testing::AssertionFailure() << "pair " << i << " has " << seen[i] << " slots";
			}
		}
		return ::testing::AssertionSuccess();
	}
};

namespace {

using Access = AHashMapTestAccess;
using IntMap = AHashMap<int, int>;

// The key is its own hash: with capacity 16, key k has home slot k & 15.
struct IdentityHasher {
	static uint32_t hash(int p_key) { return (uint32_t)p_key; }
};

// Few distinct hashes (one of them 0): long runs of equal hashes, where only
// the comparator tells keys apart.
struct ClusterHasher {
	static uint32_t hash(int p_key) { return (uint32_t)(p_key % 11) * 0x9E3779B1u; }
};

template <typename K, typename V, typename H, typename C>
std::vector<K> keys_in_order(const AHashMap<K, V, H, C> &p_map) {
	std::vector<K> out;
	for (const KeyValue<K, V> &kv : p_map) {
		out.push_back(kv.key);
	}
	return out;
}

std::vector<std::string> string_keys_in_order(const AHashMap<String, int> &p_map) {
	std::vector<std::string> out;
	for (const KeyValue<String, int> &kv : p_map) {
		out.push_back(kv.key.to_utf8().get_data());
	}
	return out;
}

class VerboseScope {
public:
	VerboseScope() { OS::get_singleton()->set_verbose_stdout(true); }
	~VerboseScope() { OS::get_singleton()->set_verbose_stdout(false); }
};

const char *RESERVE_WARNING = "reserve() called with a capacity smaller than the current size. This is likely a mistake.";
const char *NEW_KEY_PRESENT = "Condition \"_lookup_idx(p_new_key, element_idx, meta_idx)\" is true. Returning: false";
const char *OLD_KEY_ABSENT = "Condition \"!_lookup_idx(p_old_key, element_idx, meta_idx)\" is true. Returning: false";

} // namespace

TEST(AHashMapStorage, NeverInsertedMapAllocatesNothing) {
	ErrorCapture cap;
	const uint64_t before = Memory::get_usage();
	{
		AHashMap<int, int> m;
		EXPECT_EQ(m.get_capacity(), 16u);
		EXPECT_EQ(m.size(), 0u);
		EXPECT_TRUE(m.is_empty());
		EXPECT_FALSE(m.has(0));
		EXPECT_EQ(m.getptr(1), nullptr);
		EXPECT_EQ(m.get_index(1), -1);
		EXPECT_EQ(m.find_index(1), -1);
		EXPECT_FALSE(m.erase(1));
		EXPECT_FALSE(m.erase_by_index(0));
		m.clear();

		// With no array, find's iterator is three null pointers: equal to the
		// default iterator, to end() and to last().
		AHashMap<int, int>::Iterator it = m.find(1);
		EXPECT_FALSE(it.is_valid());
		EXPECT_TRUE(it == IntMap::Iterator());
		EXPECT_TRUE(it == m.end());
		EXPECT_TRUE(m.begin() == m.end());
		EXPECT_TRUE(m.last() == IntMap::Iterator());

		// Equal keys are accepted without a lookup; an absent old key is the
		// second error even with no storage.
		EXPECT_TRUE(m.replace_key(3, 3));
		EXPECT_TRUE(cap.reports().empty());
		EXPECT_FALSE(m.replace_key(3, 4));
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, OLD_KEY_ABSENT);
		EXPECT_EQ(cap.reports()[0].function, "replace_key");
		EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_ERROR);

		EXPECT_FALSE(Access::has_storage(m));
		EXPECT_EQ(Memory::get_usage(), before);
	}
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(AHashMapStorage, FirstInsertionAllocatesBothArrays) {
	const uint64_t before = Memory::get_usage();
	AHashMap<int, int> m;
	m.insert(5, 50);
	// 16 zeroed 8-byte slots, and room for 12 pairs of 8 bytes.
	EXPECT_GE(Memory::get_usage(), before + 16 * 8 + 12 * 8);
	EXPECT_EQ(Access::slots(m)[hash_fmix32(5) & 15].first, hash_fmix32(5));

	// reset() releases both and returns to the default capacity; clear()
	// keeps them.
	m.reserve(100);
	m.clear();
	EXPECT_EQ(m.get_capacity(), 128u);
	EXPECT_TRUE(Access::has_storage(m));
	m.reset();
	EXPECT_EQ(m.get_capacity(), 16u);
	EXPECT_FALSE(Access::has_storage(m));
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(AHashMapCapacity, DoublesWhenThreeQuartersFull) {
	struct Step {
		int count;
		uint32_t capacity;
	};
	const Step steps[] = { { 1, 16 }, { 12, 16 }, { 13, 32 }, { 24, 32 }, { 25, 64 }, { 48, 64 }, { 49, 128 }, { 96, 128 }, { 97, 256 } };

	AHashMap<int, int> m;
	std::vector<int> order;
	int inserted = 0;
	for (const Step &s : steps) {
		while (inserted < s.count) {
			const int key = inserted * 7919 - 500;
			m.insert(key, inserted);
			order.push_back(key);
			inserted++;
		}
		EXPECT_EQ(m.get_capacity(), s.capacity) << "after " << s.count << " keys";
		ASSERT_TRUE(Access::check_table(m));
	}
	// Growth keeps every pair at its index.
	EXPECT_EQ(keys_in_order(m), order);
	for (int i = 0; i < inserted; i++) {
		ASSERT_EQ(m.get_index(order[i]), i);
		ASSERT_EQ(m.get(order[i]), i);
	}
}

TEST(AHashMapCapacity, ReserveAndInitialCapacity) {
	ErrorCapture cap;

	// The argument counts slots: the smallest power of two at least
	// max(n, 4).
	struct Case {
		uint32_t wanted;
		uint32_t capacity;
	};
	const Case cases[] = { { 0, 4 }, { 1, 4 }, { 4, 4 }, { 5, 8 }, { 16, 16 }, { 17, 32 }, { 100, 128 }, { 0x80000000u, 0x80000000u }, { 0xFFFFFFFFu, 0x80000000u } };
	for (const Case &c : cases) {
		EXPECT_EQ(IntMap(c.wanted).get_capacity(), c.capacity) << c.wanted;
		AHashMap<int, int> r;
		r.reserve(c.wanted);
		EXPECT_EQ(r.get_capacity(), c.capacity) << c.wanted;
		EXPECT_FALSE(Access::has_storage(r));
	}

	// A planned capacity below the default is what the first insertion
	// uses: 4 slots hold 3 pairs.
	AHashMap<int, int> small;
	small.reserve(2);
	for (int i = 0; i < 3; i++) {
		small[i] = i;
	}
	EXPECT_EQ(small.get_capacity(), 4u);
	small[3] = 3;
	EXPECT_EQ(small.get_capacity(), 8u);

	// reserve(100) gives 128 slots, holding 96 pairs before growing.
	AHashMap<int, int> m;
	m.reserve(100);
	for (int i = 0; i < 96; i++) {
		m[i * 3] = i;
	}
	EXPECT_EQ(m.get_capacity(), 128u);

	// With storage, not larger: nothing changes and nothing is said unless
	// the request is below the size, and then only in verbose mode.
	m.reserve(128);
	m.reserve(96);
	m.reserve(50);
	EXPECT_EQ(m.get_capacity(), 128u);
	EXPECT_TRUE(cap.reports().empty());
	{
		VerboseScope verbose;
		m.reserve(96);
		EXPECT_TRUE(cap.reports().empty());
		m.reserve(50);
	}
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, RESERVE_WARNING);
	EXPECT_EQ(cap.reports()[0].function, "reserve");
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);

	// Larger: a rehash that keeps the pairs' indexes.
	m.reserve(129);
	EXPECT_EQ(m.get_capacity(), 256u);
	ASSERT_TRUE(Access::check_table(m));
	for (int i = 0; i < 96; i++) {
		ASSERT_EQ(m.get_index(i * 3), i);
	}
}

TEST(AHashMapErase, LastPairFillsTheHole) {
	AHashMap<String, int> m;
	m["a"] = 1;
	m["b"] = 2;
	m["c"] = 3;

	// Erasing index 0 moves the third pair there.
	EXPECT_TRUE(m.erase("a"));
	EXPECT_EQ(string_keys_in_order(m), (std::vector<std::string>{ "c", "b" }));
	EXPECT_EQ(m.get_index("c"), 0);
	EXPECT_EQ(m.get("c"), 3);
	EXPECT_EQ(m.get("b"), 2);
	EXPECT_FALSE(m.has("a"));
	ASSERT_TRUE(Access::check_table(m));

	// Erasing the last pair moves nothing.
	const KeyValue<String, int> *first = &m.get_by_index(0);
	EXPECT_TRUE(m.erase_by_index(1));
	EXPECT_EQ(&m.get_by_index(0), first);
	EXPECT_EQ(string_keys_in_order(m), (std::vector<std::string>{ "c" }));
	EXPECT_FALSE(m.erase_by_index(1));
	EXPECT_FALSE(m.erase("b"));

	// Erasing the only key empties every slot; the key comes back.
	EXPECT_TRUE(m.erase("c"));
	EXPECT_EQ(m.size(), 0u);
	for (const auto &slot : Access::slots(m)) {
		ASSERT_EQ(slot.first, 0u);
	}
	m["c"] = 30;
	EXPECT_EQ(m.get("c"), 30);
	EXPECT_EQ(m.size(), 1u);
}

TEST(AHashMapErase, RemoveThroughIterator) {
	AHashMap<int, int> m;
	for (int i = 0; i < 5; i++) {
		m[i * 10] = i;
	}
	m.remove(m.end());
	EXPECT_EQ(m.size(), 5u);

	m.remove(m.find(10));
	EXPECT_FALSE(m.has(10));
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 0, 40, 20, 30 }));

	// The iterator's own key is read before its pair goes.
	m.remove(m.last());
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 0, 40, 20 }));
	m.remove(m.begin());
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 20, 40 }));
	ASSERT_TRUE(Access::check_table(m));
}

TEST(AHashMapProbing, RobinHoodPlacementAndBackwardShift) {
	// Capacity 16. Keys 1, 17 and 33 share home slot 1; 2 has home 2 and is
	// pushed past them; 15 and 31 share home 15 and the run wraps to slot 0.
	AHashMap<int, int, IdentityHasher> m;
	for (int k : { 1, 17, 2, 33, 15, 31 }) {
		m[k] = k;
	}
	std::vector<std::pair<uint32_t, uint32_t>> slots = Access::slots(m);
	// Pair indexes: 1 -> 0, 17 -> 1, 2 -> 2, 33 -> 3, 15 -> 4, 31 -> 5.
	// 33 (distance 2 at slot 3) takes the slot of 2 (distance 1) and 2 moves on.
	EXPECT_EQ(slots[1], std::make_pair(1u, 0u));
	EXPECT_EQ(slots[2], std::make_pair(17u, 1u));
	EXPECT_EQ(slots[3], std::make_pair(33u, 3u));
	EXPECT_EQ(slots[4], std::make_pair(2u, 2u));
	EXPECT_EQ(slots[15], std::make_pair(15u, 4u));
	EXPECT_EQ(slots[0], std::make_pair(31u, 5u));

	// A lookup across the wrap, and misses that stop early in each run.
	EXPECT_EQ(m.get(31), 31);
	EXPECT_FALSE(m.has(47));
	EXPECT_FALSE(m.has(49));
	EXPECT_FALSE(m.has(18));

	// Erasing 17 pulls 33 and 2 back one slot each.
	ASSERT_TRUE(m.erase(17));
	slots = Access::slots(m);
	EXPECT_EQ(slots[2].first, 33u);
	EXPECT_EQ(slots[3].first, 2u);
	EXPECT_EQ(slots[4].first, 0u);
	// 31, the last pair, took index 1; its slot was re-pointed.
	EXPECT_EQ(slots[0], std::make_pair(31u, 1u));
	ASSERT_TRUE(Access::check_table(m));

	// Erasing 15 shifts 31 back across the wrap to slot 15.
	ASSERT_TRUE(m.erase(15));
	slots = Access::slots(m);
	EXPECT_EQ(slots[15].first, 31u);
	EXPECT_EQ(slots[0].first, 0u);
	ASSERT_TRUE(Access::check_table(m));

	// The shift stops before an entry at its home: with 4 and 5 at their
	// homes right after the run 1 33 2, erasing 1 pulls 33 and 2 back only.
	m[5] = 5;
	m[4] = 4;
	slots = Access::slots(m);
	EXPECT_EQ(slots[4].first, 4u);
	EXPECT_EQ(slots[5].first, 5u);
	ASSERT_TRUE(m.erase(1));
	slots = Access::slots(m);
	EXPECT_EQ(slots[1].first, 33u);
	EXPECT_EQ(slots[2].first, 2u);
	EXPECT_EQ(slots[3].first, 0u);
	EXPECT_EQ(slots[4].first, 4u);
	EXPECT_EQ(slots[5].first, 5u);
	for (int k : { 33, 2, 4, 5, 31 }) {
		ASSERT_TRUE(m.has(k)) << k;
	}
	for (int k : { 1, 17, 15, 49 }) {
		ASSERT_FALSE(m.has(k)) << k;
	}
	ASSERT_TRUE(Access::check_table(m));
}

TEST(AHashMapProbing, EraseEachKeyOfASharedRun) {
	// Every key of a run that shares home slots, erased in turn from a fresh
	// map: the others stay reachable and a never-inserted key of the same
	// home is reported absent.
	const std::vector<int> keys = { 14, 30, 15, 46, 31, 0, 16, 1 };
	for (int erased : keys) {
		AHashMap<int, int, IdentityHasher> m;
		for (int k : keys) {
			m[k] = k * 2;
		}
		ASSERT_EQ(m.get_capacity(), 16u);
		ASSERT_TRUE(m.erase(erased));
		ASSERT_TRUE(Access::check_table(m)) << "erased " << erased;
		for (int k : keys) {
			ASSERT_EQ(m.has(k), k != erased) << "erased " << erased << ", looking for " << k;
			if (k != erased) {
				ASSERT_EQ(m.get(k), k * 2);
			}
		}
		EXPECT_FALSE(m.has(62));
		EXPECT_FALSE(m.has(32));
	}
}

TEST(AHashMapProbing, ZeroHashIsStoredAsOne) {
	// fmix32 maps only 0 to 0: key 0 is stored with hash 1.
	AHashMap<uint32_t, int> m;
	m[0] = 7;
	m[1] = 8;
	EXPECT_EQ(m.get(0), 7);
	EXPECT_EQ(Access::slots(m)[1], std::make_pair(1u, 0u));
	ASSERT_TRUE(m.erase(0));
	EXPECT_FALSE(m.has(0));
	EXPECT_EQ(m.get(1), 8);

	// An identity hasher gives key 0 hash 1 too: it shares home slot 1.
	AHashMap<int, int, IdentityHasher> z;
	z[1] = 1;
	z[0] = 0;
	EXPECT_EQ(Access::slots(z)[2], std::make_pair(1u, 1u));
	EXPECT_EQ(z.get(0), 0);
	EXPECT_EQ(z.get(1), 1);
}

TEST(AHashMapProbing, MatchesReferenceModelUnderChurn) {
	// Random inserts and erases with clustered hashes against a model of the
	// contents and of the dense order (an erase moves the last key into the
	// hole).
	std::mt19937 rng(4321);
	AHashMap<int, int, ClusterHasher> m;
	std::unordered_map<int, int> model;
	std::vector<int> order;

	for (int step = 0; step < 20000; step++) {
		const int key = (int)(rng() % 300);
		const uint32_t op = rng() % 10;
		if (op < 6) {
			const int value = (int)rng();
			if (model.find(key) == model.end()) {
				order.push_back(key);
			}
			m.insert(key, value);
			model[key] = value;
		} else if (op < 8) {
			const bool erased = m.erase(key);
			ASSERT_EQ(erased, model.erase(key) == 1);
			if (erased) {
				auto it = std::find(order.begin(), order.end(), key);
				*it = order.back();
				order.pop_back();
			}
		} else {
			// One index past the end is refused.
			const uint32_t index = (uint32_t)(rng() % (order.size() + 1));
			ASSERT_EQ(m.erase_by_index(index), index < order.size());
			if (index < order.size()) {
				model.erase(order[index]);
				order[index] = order.back();
				order.pop_back();
			}
		}
		if (step % 500 == 0) {
			ASSERT_TRUE(Access::check_table(m)) << "step " << step;
			ASSERT_EQ(m.size(), (uint32_t)model.size());
			for (int k = 0; k < 300; k++) {
				auto f = model.find(k);
				const int *v = m.getptr(k);
				ASSERT_EQ(v != nullptr, f != model.end()) << "key " << k << " at step " << step;
				if (v) {
					ASSERT_EQ(*v, f->second);
				}
			}
			ASSERT_EQ(keys_in_order(m), order);
		}
	}
}

TEST(AHashMapInsert, ExistingKeysAndDefaults) {
	AHashMap<int, int> m;
	m.insert(4, 40);
	m.insert(5, 50);
	AHashMap<int, int>::Iterator it = m.insert(4, 400);
	ASSERT_TRUE(it.is_valid());
	EXPECT_EQ(it->key, 4);
	EXPECT_EQ(it->value, 400);
	EXPECT_TRUE(it == m.begin());
	EXPECT_EQ(m.size(), 2u);

	// operator[] inserts a default value for a missing key.
	EXPECT_EQ(m[6], 0);
	EXPECT_EQ(m.size(), 3u);
	m[6] += 5;
	EXPECT_EQ(m.get(6), 5);

	// insert_new appends without a lookup.
	it = m.insert_new(7, 70);
	EXPECT_EQ(it->key, 7);
	EXPECT_EQ(m.get_index(7), 3);
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 4, 5, 6, 7 }));

	// A list: capacity from its length, insert in order, the last of a
	// repeated key wins.
	AHashMap<int, int> list = { { 1, 10 }, { 2, 20 }, { 1, 11 }, { 3, 30 }, { 4, 40 } };
	EXPECT_EQ(list.get_capacity(), 8u);
	EXPECT_EQ(list.size(), 4u);
	EXPECT_EQ(list.get(1), 11);
	EXPECT_EQ(keys_in_order(list), (std::vector<int>{ 1, 2, 3, 4 }));
}

TEST(AHashMapInsert, ArgumentsStoredInTheMapSurviveGrowth) {
	// The 13th pair grows the table and moves every pair; a value handed in
	// by reference from the map itself must be copied before that.
	AHashMap<int, String> m;
	for (int i = 0; i < 12; i++) {
		m[i] = String::num_int64(i) + " is a value long enough to live on the heap";
	}
	ASSERT_EQ(m.get_capacity(), 16u);
	m.insert(100, m.get(3));
	EXPECT_EQ(m.get_capacity(), 32u);
	EXPECT_TRUE(m.get(100) == m.get(3));

	// With names as both keys and values, a stored value can be the key.
	AHashMap<StringName, StringName> next;
	for (int i = 0; i < 12; i++) {
		next[StringName(String("state_") + String::num_int64(i))] = StringName(String("state_") + String::num_int64(i) + "_next");
	}
	next.insert_new(next.get(StringName("state_4")), StringName("end"));
	EXPECT_EQ(next.get_capacity(), 32u);
	EXPECT_TRUE(next.get(StringName("state_4_next")) == StringName("end"));

	// And a pair can take its own value as its new key.
	EXPECT_TRUE(next.replace_key(StringName("state_5"), next.get(StringName("state_5"))));
	EXPECT_TRUE(next.get(StringName("state_5_next")) == StringName("state_5_next"));
	EXPECT_FALSE(next.has(StringName("state_5")));
	EXPECT_TRUE(Access::check_table(next));
}

TEST(AHashMapIterator, WalksThePairArray) {
	AHashMap<int, int> m;
	EXPECT_TRUE(m.last() == IntMap::Iterator());
	for (int k : { 30, 10, 20 }) {
		m[k] = k + 1;
	}

	std::vector<int> backwards;
	for (AHashMap<int, int>::Iterator it = m.last(); it.is_valid(); --it) {
		backwards.push_back(it->key);
	}
	EXPECT_EQ(backwards, (std::vector<int>{ 20, 10, 30 }));

	// Stepping back from the first pair lands on the end.
	AHashMap<int, int>::Iterator first = m.begin();
	--first;
	EXPECT_TRUE(first == m.end());
	EXPECT_FALSE(first.is_valid());

	// Values are writable through the iterator; the const view sees them.
	for (KeyValue<int, int> &kv : m) {
		kv.value *= 2;
	}
	const AHashMap<int, int> &c = m;
	AHashMap<int, int>::ConstIterator ci = m.find(10);
	EXPECT_EQ(ci->value, 22);
	EXPECT_TRUE(ci == c.find(10));
	EXPECT_TRUE(c.find(99) == c.end());
	++ci;
	EXPECT_EQ(ci->key, 20);
	++ci;
	EXPECT_TRUE(ci == c.end());
}

TEST(AHashMapReplaceKey, Cases) {
	ErrorCapture cap;
	AHashMap<String, int> m;
	m["a"] = 1;
	m["b"] = 2;
	m["c"] = 3;

	EXPECT_TRUE(m.replace_key("b", "b"));
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_FALSE(m.replace_key("a", "c"));
	EXPECT_FALSE(m.replace_key("x", "y"));
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, NEW_KEY_PRESENT);
	EXPECT_EQ(cap.reports()[0].function, "replace_key");
	EXPECT_EQ(cap.reports()[1].error, OLD_KEY_ABSENT);
	EXPECT_EQ(string_keys_in_order(m), (std::vector<std::string>{ "a", "b", "c" }));

	EXPECT_TRUE(m.replace_key("b", "renamed"));
	EXPECT_FALSE(m.has("b"));
	EXPECT_EQ(m.get("renamed"), 2);
	EXPECT_EQ(m.get_index("renamed"), 1);
	EXPECT_EQ(string_keys_in_order(m), (std::vector<std::string>{ "a", "renamed", "c" }));
	ASSERT_TRUE(Access::check_table(m));

	// Renaming into a key whose home run the old key shared.
	AHashMap<int, int, IdentityHasher> ids;
	for (int k : { 1, 17, 33, 2 }) {
		ids[k] = k;
	}
	EXPECT_TRUE(ids.replace_key(17, 3));
	EXPECT_TRUE(Access::check_table(ids));
	EXPECT_EQ(ids.get(3), 17);
	EXPECT_EQ(ids.get(33), 33);
	EXPECT_EQ(ids.get(2), 2);
	EXPECT_FALSE(ids.has(17));
}

TEST(AHashMapCopy, CopyMoveAndAssign) {
	AHashMap<String, int> m;
	for (int i = 0; i < 40; i++) {
		m[String::num_int64(i * 7 % 40)] = i;
	}
	ASSERT_EQ(m.get_capacity(), 64u);

	AHashMap<String, int> copy(m);
	EXPECT_EQ(copy.get_capacity(), 64u);
	EXPECT_EQ(Access::slots(copy), Access::slots(m));
	EXPECT_EQ(string_keys_in_order(copy), string_keys_in_order(m));
	copy["new"] = 1;
	copy.erase("0");
	EXPECT_FALSE(m.has("new"));
	EXPECT_TRUE(m.has("0"));

	// A copy of an empty map has no storage but the other's capacity.
	AHashMap<String, int> planned(1000);
	AHashMap<String, int> planned_copy(planned);
	EXPECT_EQ(planned_copy.get_capacity(), 1024u);
	EXPECT_FALSE(Access::has_storage(planned_copy));

	// Assignment takes the other's capacity, even a smaller one.
	AHashMap<String, int> big(1000);
	big["stale"] = 0;
	big = m;
	EXPECT_EQ(big.get_capacity(), 64u);
	EXPECT_FALSE(big.has("stale"));
	EXPECT_EQ(string_keys_in_order(big), string_keys_in_order(m));
	const AHashMap<String, int> &same = big;
	big = same;
	EXPECT_EQ(string_keys_in_order(big), string_keys_in_order(m));

	// The moved-from map has one slot and no storage; it still works.
	AHashMap<String, int> moved(std::move(big));
	EXPECT_EQ(moved.size(), 40u);
	EXPECT_EQ(moved.get("0"), m.get("0"));
	EXPECT_EQ(big.size(), 0u);
	EXPECT_EQ(big.get_capacity(), 1u);
	EXPECT_FALSE(big.has("0"));
	big["one"] = 1;
	EXPECT_EQ(big.get_capacity(), 1u);
	big["two"] = 2;
	EXPECT_EQ(big.get_capacity(), 4u);
	EXPECT_EQ(big.get("one"), 1);
	EXPECT_EQ(big.get("two"), 2);

	AHashMap<String, int> target;
	target["x"] = 9;
	target = std::move(moved);
	EXPECT_EQ(target.size(), 40u);
	EXPECT_FALSE(target.has("x"));
	EXPECT_EQ(moved.get_capacity(), 1u);
}

TEST(AHashMapKeys, StringAndStringNameInstances) {
	AHashMap<String, int> counts;
	for (const char *w : { "alpha", "beta", "alpha", "", "beta", "alpha" }) {
		counts[String(w)]++;
	}
	EXPECT_EQ(counts.size(), 3u);
	EXPECT_EQ(counts.get(String("al") + "pha"), 3);
	EXPECT_EQ(counts.get(""), 1);
	EXPECT_EQ(counts.getptr("gamma"), nullptr);

	AHashMap<StringName, StringName> next;
	next[StringName("idle")] = StringName("walk");
	next[StringName("walk")] = StringName("run");
	next[StringName()] = StringName("idle");
	EXPECT_TRUE(next.get(StringName(String("idle"))) == StringName("walk"));
	EXPECT_TRUE(next.get(StringName()) == StringName("idle"));
	EXPECT_TRUE(next[StringName("jump")] == StringName());
	EXPECT_TRUE(next.erase(StringName("idle")));
	EXPECT_TRUE(next.get(StringName("walk")) == StringName("run"));
	EXPECT_EQ(next.size(), 3u);
	EXPECT_TRUE(Access::check_table(next));

	AHashMap<StringName, int> bones;
	const char *names[] = { "root", "hip", "spine", "neck", "head" };
	for (int i = 0; i < 5; i++) {
		bones.insert(StringName(names[i]), i);
	}
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(bones.get(StringName(names[i])), i);
	}
	EXPECT_FALSE(bones.has(StringName("tail")));
}

TEST(AHashMapDeathTest, FatalReads) {
	AHashMap<int, int> m;
	m[1] = 1;
	m[2] = 2;
	m[3] = 3;
	EXPECT_DEATH(
			{
				DeathReport report;
				m.get(4);
			},
			DeathReport::line("get", "FATAL: Condition \"!exists\" is true.", "AHashMap key not found."));

	const AHashMap<int, int> &c = m;
	EXPECT_DEATH(
			{
				DeathReport report;
				c[4];
			},
			DeathReport::line("operator[]", "FATAL: Condition \"!exists\" is true.", ""));

	EXPECT_DEATH(
			{
				DeathReport report;
				m.get_by_index(3);
			},
			DeathReport::line("get_by_index", "FATAL: Index p_index = 3 is out of bounds (_size = 3).", ""));

	const AHashMap<String, int> empty;
	EXPECT_DEATH(
			{
				DeathReport report;
				empty.get("x");
			},
			DeathReport::line("get", "FATAL: Condition \"!exists\" is true.", "AHashMap key not found."));
}
