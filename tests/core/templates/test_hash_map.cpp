#include "core/templates/hash_map.h"

#include "core/os/engine_allocator.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Every key collides: one long probe chain, and a hash of 0 to be replaced.
struct ZeroHasher {
	static uint32_t hash(int) { return 0; }
};

// The key is its own hash, so the test picks home slots (key mod capacity).
struct IdentityHasher {
	static uint32_t hash(int p_key) { return (uint32_t)p_key; }
};

// Few distinct hashes (one of them 0): long runs of equal hashes, where only
// the comparator tells keys apart.
struct ClusterHasher {
	static uint32_t hash(int p_key) { return (uint32_t)(p_key % 13) * 0x9E3779B1u; }
};

template <typename K, typename V, typename H, typename C>
std::vector<K> keys_in_order(const HashMap<K, V, H, C> &p_map) {
	std::vector<K> out;
	for (const KeyValue<K, V> &kv : p_map) {
		out.push_back(kv.key);
	}
	return out;
}

class VerboseScope {
public:
	VerboseScope() { OS::get_singleton()->set_verbose_stdout(true); }
	~VerboseScope() { OS::get_singleton()->set_verbose_stdout(false); }
};

const char *RESERVE_WARNING = "reserve() called with a capacity smaller than the current size. This is likely a mistake.";

} // namespace

TEST(HashTableCapacity, FastModuloMatchesDivisionForEveryPrime) {
	std::mt19937 rng(7);
	std::vector<uint32_t> xs = { 0, 1, 2, 4, 5, 22, 23, 24, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu };
	for (int i = 0; i < 2000; i++) {
		xs.push_back(rng());
	}
	for (uint32_t i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		const uint32_t p = HASH_TABLE_SIZE_PRIMES[i];
		std::vector<uint32_t> around = xs;
		around.insert(around.end(), { p - 1, p, p + 1, 2 * p - 1, 2 * p, p * (0xFFFFFFFFu / p), p * (0xFFFFFFFFu / p) - 1 });
		for (uint32_t x : around) {
			ASSERT_EQ(fastmod(x, HASH_TABLE_SIZE_PRIMES_INV[i], p), x % p) << "x = " << x << ", p = " << p;
		}
	}
}

TEST(HashMapHasher, DefaultHashesByKeyKind) {
	// The multiply-by-33 string hash, over code points.
	uint32_t h = 5381;
	for (char32_t c : U"key\u00e9\U0001F600") {
		if (c) {
			h = h * 33 + c;
		}
	}
	EXPECT_EQ(HashMapHasherDefault::hash(String(U"key\u00e9\U0001F600")), h);
	EXPECT_EQ(HashMapHasherDefault::hash(String()), 5381u);

	EXPECT_EQ(HashMapHasherDefault::hash((int32_t)-7), hash_fmix32((uint32_t)-7));
	EXPECT_EQ(HashMapHasherDefault::hash((uint32_t)12345), hash_fmix32(12345));
	EXPECT_EQ(HashMapHasherDefault::hash((int64_t)-7), hash_mix64_to_32((uint64_t)-7));
	EXPECT_EQ(HashMapHasherDefault::hash((uint64_t)1 << 40), hash_mix64_to_32((uint64_t)1 << 40));
	// fmix32 maps 0 to 0: the container, not the hasher, makes it 1.
	EXPECT_EQ(HashMapHasherDefault::hash((int32_t)0), 0u);

	EXPECT_TRUE(HashMapComparatorDefault<String>::compare(String("ab"), String("a") + "b"));
	EXPECT_FALSE(HashMapComparatorDefault<String>::compare(String("ab"), String("ba")));
}

TEST(HashMapStorage, NeverInsertedMapTouchesNoMemory) {
	ErrorCapture cap;
	const uint64_t before = Memory::get_usage();
	{
		HashMap<int, int> m;
		EXPECT_FALSE(m.has(1));
		EXPECT_FALSE(m.erase(1));
		EXPECT_EQ(m.getptr(1), nullptr);
		EXPECT_TRUE(m.find(1) == m.end());
		EXPECT_TRUE(m.begin() == m.end());
		m.clear();
		EXPECT_EQ(m.size(), 0u);
		EXPECT_EQ(m.get_capacity(), 23u);
		EXPECT_EQ(Memory::get_usage(), before);

		// Even equal keys: an empty map has nothing to rename.
		EXPECT_FALSE(m.replace_key(1, 1));
	}
	EXPECT_EQ(Memory::get_usage(), before);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "replace_key");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"_elements == nullptr || _size == 0\" is true. Returning: false");
}

TEST(HashMapCapacity, GrowsWhenThreeQuartersFull) {
	struct Step {
		int count;
		uint32_t capacity;
	};
	const Step steps[] = { { 1, 23 }, { 17, 23 }, { 18, 47 }, { 35, 47 }, { 36, 97 }, { 72, 97 }, { 73, 193 }, { 144, 193 }, { 145, 389 }, { 291, 389 }, { 292, 769 } };

	HashMap<int, int> m;
	int inserted = 0;
	for (const Step &s : steps) {
		while (inserted < s.count) {
			m.insert(inserted, inserted * 10);
			inserted++;
		}
		EXPECT_EQ(m.get_capacity(), s.capacity) << "after " << s.count << " keys";
	}
	for (int i = 0; i < inserted; i++) {
		ASSERT_EQ(m.get(i), i * 10);
	}
	EXPECT_EQ(m.size(), (uint32_t)inserted);
}

TEST(HashMapCapacity, ReserveMovesIndexOnlyUntilFirstInsertion) {
	ErrorCapture cap;
	HashMap<int, int> m;
	const uint64_t before = Memory::get_usage();
	m.reserve(100);
	EXPECT_EQ(m.get_capacity(), 193u);
	EXPECT_EQ(Memory::get_usage(), before);

	// The first insertion allocates at the reserved capacity, and the map
	// then holds 144 keys without growing.
	m[1] = 1;
	EXPECT_GE(Memory::get_usage(), before + 193 * (sizeof(uint32_t) + sizeof(void *)));
	for (int i = 0; i < 144; i++) {
		m[i] = i;
	}
	EXPECT_EQ(m.get_capacity(), 193u);

	// Not above the current prime: nothing changes, nothing is said.
	m.reserve(193);
	m.reserve(50);
	EXPECT_EQ(m.get_capacity(), 193u);
	EXPECT_TRUE(cap.reports().empty());

	// Below the size: a warning, in verbose mode only.
	m.reserve(100);
	EXPECT_TRUE(cap.reports().empty());
	{
		VerboseScope verbose;
		m.reserve(100);
	}
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, RESERVE_WARNING);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(cap.reports()[0].function, "reserve");

	// With storage, reserve rehashes and keeps the keys and their order.
	m.reserve(1000);
	EXPECT_EQ(m.get_capacity(), 1543u);
	std::vector<int> expected;
	expected.push_back(1);
	for (int i = 0; i < 144; i++) {
		if (i != 1) {
			expected.push_back(i);
		}
	}
	EXPECT_EQ(keys_in_order(m), expected);
	for (int i = 0; i < 144; i++) {
		ASSERT_EQ(m.get(i), i);
	}
}

TEST(HashMapCapacity, ReserveBeyondTableIsRefused) {
	ErrorCapture cap;
	HashMap<int, int> m;
	m.reserve(1610612741u); // The last prime itself still fits.
	EXPECT_EQ(m.get_capacity(), 1610612741u);
	EXPECT_TRUE(cap.reports().empty());

	HashMap<int, int> n;
	n.reserve(1610612742u);
	EXPECT_EQ(n.get_capacity(), 23u);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "reserve");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	n[5] = 5;
	EXPECT_EQ(n.get(5), 5);
}

TEST(HashMapOrder, IterationFollowsInsertion) {
	HashMap<int, int> m;
	for (int k : { 50, 3, 41, 7, 19 }) {
		m.insert(k, k + 1);
	}
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 50, 3, 41, 7, 19 }));

	// Erasing from the middle, first and last keeps the others' order.
	EXPECT_TRUE(m.erase(41));
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 50, 3, 7, 19 }));
	EXPECT_TRUE(m.erase(50));
	EXPECT_TRUE(m.erase(19));
	EXPECT_FALSE(m.erase(19));
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 3, 7 }));

	// Re-inserting changes the value, not the position, even asked to the front.
	HashMap<int, int>::Iterator it = m.insert(7, 700, true);
	ASSERT_TRUE(it);
	EXPECT_EQ(it->key, 7);
	EXPECT_EQ(it->value, 700);
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 3, 7 }));

	m.insert(99, 1, true);
	m.insert(100, 2);
	EXPECT_EQ(keys_in_order(m), (std::vector<int>{ 99, 3, 7, 100 }));

	// Into an empty map, a front insertion is both first and last.
	HashMap<int, int> f;
	f.insert(1, 1, true);
	f.insert(2, 2);
	EXPECT_EQ(keys_in_order(f), (std::vector<int>{ 1, 2 }));
}

TEST(HashMapOrder, EraseWhileIterating) {
	HashMap<int, int> m;
	for (int i = 0; i < 40; i++) {
		m[i] = i;
	}
	for (HashMap<int, int>::Iterator it = m.begin(); it != m.end();) {
		const int key = it->key;
		++it;
		if (key % 3 != 0) {
			EXPECT_TRUE(m.erase(key));
		}
	}
	std::vector<int> expected;
	for (int i = 0; i < 40; i += 3) {
		expected.push_back(i);
	}
	EXPECT_EQ(keys_in_order(m), expected);
	EXPECT_EQ(m.size(), (uint32_t)expected.size());
}

TEST(HashMapProbing, ZeroHashIsStoredAsOneAndFound) {
	HashMap<int, int, ZeroHasher> m;
	for (int i = 0; i < 30; i++) {
		m[i] = i * 2;
	}
	for (int i = 0; i < 30; i++) {
		ASSERT_TRUE(m.has(i));
		ASSERT_EQ(m[i], i * 2);
	}
	EXPECT_FALSE(m.has(30));
	// Erase from the middle of the one chain; the rest shift back.
	for (int i = 0; i < 30; i += 2) {
		ASSERT_TRUE(m.erase(i));
	}
	for (int i = 0; i < 30; i++) {
		ASSERT_EQ(m.has(i), i % 2 == 1) << i;
	}
}

TEST(HashMapProbing, BackwardShiftLeavesNoHoles) {
	// Capacity 23: keys 1, 24, 47 share home slot 1; 2 and 25 share slot 2.
	// Erasing a key at the start of the run must not cut the others' chains.
	const std::vector<int> keys = { 1, 24, 2, 47, 25, 3 };
	for (int erased : keys) {
		HashMap<int, int, IdentityHasher> m;
		for (int k : keys) {
			m[k] = k;
		}
		ASSERT_EQ(m.get_capacity(), 23u);
		ASSERT_TRUE(m.erase(erased));
		for (int k : keys) {
			ASSERT_EQ(m.has(k), k != erased) << "erased " << erased << ", looking for " << k;
		}
		// A key whose home is in the run but was never inserted is absent.
		EXPECT_FALSE(m.has(70));
		EXPECT_FALSE(m.has(erased));
		m[erased] = -1;
		for (int k : keys) {
			ASSERT_TRUE(m.has(k));
		}
	}

	// A run that wraps from the last slot to the first.
	HashMap<int, int, IdentityHasher> w;
	for (int k : { 22, 45, 68, 0, 23 }) {
		w[k] = k;
	}
	ASSERT_TRUE(w.erase(22));
	for (int k : { 45, 68, 0, 23 }) {
		ASSERT_TRUE(w.has(k)) << k;
	}
}

TEST(HashMapProbing, MatchesReferenceModelUnderChurn) {
	// Random inserts and erases with clustered hashes against a model of the
	// contents and of the insertion order.
	std::mt19937 rng(1234);
	HashMap<int, int, ClusterHasher> m;
	std::unordered_map<int, int> model;
	std::list<int> order;

	for (int step = 0; step < 20000; step++) {
		const int key = (int)(rng() % 600);
		const uint32_t op = rng() % 10;
		if (op < 6) {
			const int value = (int)rng();
			m.insert(key, value);
			if (model.find(key) == model.end()) {
				order.push_back(key);
			}
			model[key] = value;
		} else {
			const bool erased = m.erase(key);
			ASSERT_EQ(erased, model.erase(key) == 1);
			if (erased) {
				order.remove(key);
			}
		}
		if (step % 1000 == 0) {
			ASSERT_EQ(m.size(), (uint32_t)model.size());
			for (int k = 0; k < 600; k++) {
				auto f = model.find(k);
				const int *v = m.getptr(k);
				ASSERT_EQ(v != nullptr, f != model.end()) << "key " << k << " at step " << step;
				if (v) {
					ASSERT_EQ(*v, f->second);
				}
			}
			ASSERT_EQ(keys_in_order(m), std::vector<int>(order.begin(), order.end()));
		}
	}
}

TEST(HashMapElements, StayInPlaceAcrossGrowth) {
	HashMap<int, String> m;
	String *first = &m[0];
	*first = "zero";
	HashMap<int, String>::Iterator it = m.find(0);
	for (int i = 1; i < 500; i++) {
		m[i] = String::num_int64(i);
	}
	EXPECT_EQ(&m[0], first);
	EXPECT_TRUE(*first == "zero");
	EXPECT_EQ(&it->value, first);
	EXPECT_TRUE(m.get(499) == "499");
}

TEST(HashMapReplaceKey, Cases) {
	ErrorCapture cap;
	HashMap<String, int> m;
	m["a"] = 1;
	m["b"] = 2;
	m["c"] = 3;
	int *b_value = &m["b"];

	EXPECT_TRUE(m.replace_key("b", "b"));
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_FALSE(m.replace_key("a", "c"));
	EXPECT_FALSE(m.replace_key("x", "y"));
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"_lookup_idx_unchecked(p_new_key, new_hash, idx)\" is true. Returning: false");
	EXPECT_EQ(cap.reports()[1].error, "Condition \"!_lookup_idx(p_old_key, idx)\" is true. Returning: false");
	EXPECT_EQ(cap.reports()[1].function, "replace_key");
	EXPECT_EQ(m.get("a"), 1);
	EXPECT_EQ(m.get("c"), 3);

	EXPECT_TRUE(m.replace_key("b", "renamed"));
	EXPECT_FALSE(m.has("b"));
	ASSERT_TRUE(m.has("renamed"));
	EXPECT_EQ(m.get("renamed"), 2);
	EXPECT_EQ(&m.get("renamed"), b_value);
	std::vector<std::string> order;
	for (const KeyValue<String, int> &kv : m) {
		order.push_back(kv.key.to_utf8().get_data());
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "a", "renamed", "c" }));
	EXPECT_EQ(m.size(), 3u);
}

TEST(HashMapCopy, CopiesCapacityAndOrder) {
	HashMap<String, int> m;
	for (int i = 0; i < 40; i++) {
		m[String::num_int64(i * 7 % 40)] = i;
	}
	ASSERT_EQ(m.get_capacity(), 97u);

	HashMap<String, int> copy(m);
	EXPECT_EQ(copy.get_capacity(), 97u);
	EXPECT_EQ(keys_in_order(copy), keys_in_order(m));
	copy["new"] = 1;
	copy.erase("0");
	EXPECT_FALSE(m.has("new"));
	EXPECT_TRUE(m.has("0"));

	// Assignment keeps a larger capacity of the target.
	HashMap<String, int> big;
	big.reserve(1000);
	big["stale"] = 0;
	big = m;
	EXPECT_EQ(big.get_capacity(), 1543u);
	EXPECT_FALSE(big.has("stale"));
	EXPECT_EQ(keys_in_order(big), keys_in_order(m));

	const HashMap<String, int> &same = big;
	big = same;
	EXPECT_EQ(keys_in_order(big), keys_in_order(m));

	HashMap<String, int> moved(std::move(big));
	EXPECT_EQ(moved.size(), 40u);
	EXPECT_EQ(big.size(), 0u);
	EXPECT_FALSE(big.has("0"));
	big["again"] = 1;
	EXPECT_EQ(big.get("again"), 1);
}

TEST(HashMapStrings, KeysAndValues) {
	HashMap<String, int> counts;
	const char *words[] = { "alpha", "beta", "alpha", "gamma", "beta", "alpha", "" };
	for (const char *w : words) {
		counts[String(w)]++;
	}
	EXPECT_EQ(counts.size(), 4u);
	// Looked up with equal text held in another buffer.
	EXPECT_EQ(counts.get(String("al") + "pha"), 3);
	EXPECT_EQ(counts.get("beta"), 2);
	EXPECT_EQ(counts.get(""), 1);
	EXPECT_EQ(counts.getptr("delta"), nullptr);

	HashMap<int, String> names;
	names[3] = "three";
	EXPECT_TRUE(names[4].is_empty());
	names.insert(3, "THREE");
	EXPECT_TRUE(names.get(3) == "THREE");
	names.clear();
	EXPECT_EQ(names.size(), 0u);
	EXPECT_TRUE(names.begin() == names.end());
	names[5] = "five";
	EXPECT_EQ(keys_in_order(names), (std::vector<int>{ 5 }));

	HashMap<String, void *> pointers;
	EXPECT_EQ(pointers["missing"], nullptr);

	HashMap<int64_t, int> wide;
	wide[(int64_t)1 << 40] = 1;
	wide[((int64_t)1 << 40) + 1] = 2;
	wide[-1] = 3;
	EXPECT_EQ(wide.get((int64_t)1 << 40), 1);
	EXPECT_EQ(wide.get(((int64_t)1 << 40) + 1), 2);
	EXPECT_EQ(wide.get(-1), 3);
}

TEST(HashMapDeathTest, MissingKeyReadsAreFatal) {
	HashMap<int, int> m;
	m[1] = 1;
	EXPECT_DEATH(
			{
				DeathReport report;
				m.get(2);
			},
			DeathReport::line("get", "FATAL: Condition \"!exists\" is true.", "HashMap key not found."));

	const HashMap<int, int> &c = m;
	EXPECT_DEATH(
			{
				DeathReport report;
				c[2];
			},
			DeathReport::line("operator[]", "FATAL: Condition \"!exists\" is true.", ""));

	// A map that never stored anything.
	const HashMap<String, int> empty;
	EXPECT_DEATH(
			{
				DeathReport report;
				empty.get("x");
			},
			DeathReport::line("get", "FATAL: Condition \"!exists\" is true.", "HashMap key not found."));
}

// Name keys hash by their shared entry and compare by identity.
TEST(HashMapNameKeys, StringNameAndNodePathKeys) {
	HashMap<StringName, int> names;
	names[StringName("position")] = 1;
	names[StringName(String("rotation"))] = 2;
	EXPECT_EQ(names[StringName("position")], 1);
	EXPECT_EQ(names[StringName("rotation")], 2);
	EXPECT_EQ(HashMapHasherDefault::hash(StringName("position")), String("position").hash());
	EXPECT_FALSE(names.has(StringName("scale")));

	HashMap<NodePath, int> paths;
	paths[NodePath("Player/Sprite:modulate")] = 3;
	EXPECT_TRUE(paths.has(NodePath("Player/Sprite:modulate")));
	EXPECT_FALSE(paths.has(NodePath("Player/Sprite")));
}
