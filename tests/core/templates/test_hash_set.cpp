#include "core/templates/hash_set.h"

#include "core/os/engine_allocator.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct ZeroHasher {
	static uint32_t hash(int) { return 0; }
};

// The key is its own hash, so the test picks home slots (key mod capacity).
struct IdentityHasher {
	static uint32_t hash(int p_key) { return (uint32_t)p_key; }
};

struct ClusterHasher {
	static uint32_t hash(int p_key) { return (uint32_t)(p_key % 13) * 0x9E3779B1u; }
};

template <typename K, typename H, typename C>
std::vector<K> keys_in_order(const HashSet<K, H, C> &p_set) {
	std::vector<K> out;
	for (const K &k : p_set) {
		out.push_back(k);
	}
	return out;
}

std::vector<std::string> texts(const HashSet<String> &p_set) {
	std::vector<std::string> out;
	for (const String &s : p_set) {
		out.push_back(s.to_utf8().get_data());
	}
	return out;
}

class VerboseScope {
public:
	VerboseScope() { OS::get_singleton()->set_verbose_stdout(true); }
	~VerboseScope() { OS::get_singleton()->set_verbose_stdout(false); }
};

} // namespace

TEST(HashSetStorage, NeverInsertedSetTouchesNoMemory) {
	const uint64_t before = Memory::get_usage();
	{
		HashSet<String> s;
		EXPECT_FALSE(s.has("a"));
		EXPECT_FALSE(s.erase("a"));
		EXPECT_TRUE(s.find("a") == s.end());
		EXPECT_TRUE(s.begin() == s.end());
		s.clear();
		EXPECT_EQ(s.size(), 0u);
		EXPECT_EQ(s.get_capacity(), 23u);

		HashSet<String> copy(s);
		EXPECT_EQ(copy.size(), 0u);
		EXPECT_EQ(Memory::get_usage(), before);
	}
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(HashSetInsert, ExistingKeyKeepsItsIndex) {
	HashSet<String> s;
	HashSet<String>::Iterator a = s.insert("alpha");
	HashSet<String>::Iterator b = s.insert("beta");
	ASSERT_TRUE(a);
	ASSERT_TRUE(b);
	EXPECT_EQ(a.get_index(), 0);
	EXPECT_EQ(b.get_index(), 1);
	EXPECT_TRUE(*b == "beta");

	HashSet<String>::Iterator again = s.insert(String("al") + "pha");
	EXPECT_EQ(again.get_index(), 0);
	EXPECT_TRUE(*again == "alpha");
	EXPECT_EQ(s.size(), 2u);
	EXPECT_EQ(texts(s), (std::vector<std::string>{ "alpha", "beta" }));
	EXPECT_EQ(s.find("beta").get_index(), 1);
}

TEST(HashSetCapacity, GrowsWhenThreeQuartersFull) {
	struct Step {
		int count;
		uint32_t capacity;
	};
	const Step steps[] = { { 1, 23 }, { 17, 23 }, { 18, 47 }, { 35, 47 }, { 36, 97 }, { 72, 97 }, { 73, 193 } };
	HashSet<int> s;
	int inserted = 0;
	for (const Step &st : steps) {
		while (inserted < st.count) {
			s.insert(inserted * 3);
			inserted++;
		}
		EXPECT_EQ(s.get_capacity(), st.capacity) << "after " << st.count << " keys";
	}
	std::vector<int> expected;
	for (int i = 0; i < inserted; i++) {
		ASSERT_TRUE(s.has(i * 3));
		ASSERT_FALSE(s.has(i * 3 + 1));
		expected.push_back(i * 3);
	}
	// Growth keeps the dense order.
	EXPECT_EQ(keys_in_order(s), expected);
}

TEST(HashSetCapacity, Reserve) {
	ErrorCapture cap;
	HashSet<int64_t> s;
	const uint64_t before = Memory::get_usage();
	s.reserve(40);
	EXPECT_EQ(s.get_capacity(), 47u);
	EXPECT_EQ(Memory::get_usage(), before);

	for (int64_t i = 0; i < 35; i++) {
		s.insert(i << 33);
	}
	EXPECT_EQ(s.get_capacity(), 47u);

	s.reserve(47);
	s.reserve(10);
	EXPECT_TRUE(cap.reports().empty());
	{
		VerboseScope verbose;
		s.reserve(10);
	}
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);

	s.reserve(300);
	EXPECT_EQ(s.get_capacity(), 389u);
	for (int64_t i = 0; i < 35; i++) {
		ASSERT_TRUE(s.has(i << 33));
		ASSERT_EQ(*s.find(i << 33), i << 33);
	}
	EXPECT_FALSE(s.has(1));

	cap.clear();
	s.reserve(0xFFFFFFFFu);
	EXPECT_EQ(s.get_capacity(), 389u);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "reserve");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	EXPECT_EQ(s.size(), 35u);
}

TEST(HashSetErase, LastKeyTakesErasedPosition) {
	HashSet<int> s;
	for (int k : { 10, 20, 30, 40, 50 }) {
		s.insert(k);
	}
	EXPECT_TRUE(s.erase(20));
	EXPECT_EQ(keys_in_order(s), (std::vector<int>{ 10, 50, 30, 40 }));
	EXPECT_EQ(s.find(50).get_index(), 1);

	// Erasing the last key moves nothing.
	EXPECT_TRUE(s.erase(40));
	EXPECT_EQ(keys_in_order(s), (std::vector<int>{ 10, 50, 30 }));
	EXPECT_FALSE(s.erase(40));

	for (int k : { 10, 50, 30 }) {
		EXPECT_TRUE(s.has(k));
	}
	s.insert(60);
	EXPECT_EQ(keys_in_order(s), (std::vector<int>{ 10, 50, 30, 60 }));

	// String keys are moved, not copied or leaked.
	HashSet<String> t;
	for (const char *w : { "a", "b", "c", "d" }) {
		t.insert(w);
	}
	EXPECT_TRUE(t.erase("a"));
	EXPECT_EQ(texts(t), (std::vector<std::string>{ "d", "b", "c" }));
	EXPECT_TRUE(t.has("d"));
	EXPECT_FALSE(t.has("a"));
}

TEST(HashSetProbing, CollidingKeysSurviveErase) {
	HashSet<int, ZeroHasher> z;
	for (int i = 0; i < 20; i++) {
		z.insert(i);
	}
	for (int i = 0; i < 20; i += 3) {
		ASSERT_TRUE(z.erase(i));
	}
	for (int i = 0; i < 20; i++) {
		ASSERT_EQ(z.has(i), i % 3 != 0) << i;
	}

	// Capacity 23: 1, 24, 47 share home slot 1 and 2, 25 slot 2; the run wraps
	// from slot 22 (22, 45) into slot 0.
	const std::vector<int> keys = { 1, 24, 2, 47, 25, 22, 45, 0, 68 };
	for (int erased : keys) {
		HashSet<int, IdentityHasher> s;
		for (int k : keys) {
			s.insert(k);
		}
		ASSERT_EQ(s.get_capacity(), 23u);
		ASSERT_TRUE(s.erase(erased));
		for (int k : keys) {
			ASSERT_EQ(s.has(k), k != erased) << "erased " << erased << ", looking for " << k;
		}
		EXPECT_FALSE(s.has(70));
	}
}

TEST(HashSetProbing, MatchesReferenceModelUnderChurn) {
	std::mt19937 rng(99);
	HashSet<int, ClusterHasher> s;
	std::unordered_set<int> model;
	for (int step = 0; step < 20000; step++) {
		const int key = (int)(rng() % 500);
		if (rng() % 10 < 6) {
			s.insert(key);
			model.insert(key);
		} else {
			ASSERT_EQ(s.erase(key), model.erase(key) == 1);
		}
		if (step % 1000 == 0) {
			ASSERT_EQ(s.size(), (uint32_t)model.size());
			for (int k = 0; k < 500; k++) {
				ASSERT_EQ(s.has(k), model.count(k) == 1) << "key " << k << " at step " << step;
			}
			std::vector<int> listed = keys_in_order(s);
			ASSERT_EQ(listed.size(), model.size());
			ASSERT_EQ(std::unordered_set<int>(listed.begin(), listed.end()), model);
		}
	}
}

TEST(HashSetCopy, SameCapacityAndOrder) {
	HashSet<String> s;
	for (int i = 0; i < 30; i++) {
		s.insert(String::num_int64(i));
	}
	s.erase("3");
	ASSERT_EQ(s.get_capacity(), 47u);

	HashSet<String> copy(s);
	EXPECT_EQ(copy.get_capacity(), 47u);
	EXPECT_EQ(texts(copy), texts(s));
	for (int i = 0; i < 30; i++) {
		EXPECT_EQ(copy.has(String::num_int64(i)), i != 3);
	}
	copy.insert("new");
	copy.erase("0");
	EXPECT_FALSE(s.has("new"));
	EXPECT_TRUE(s.has("0"));

	HashSet<String> assigned;
	assigned.insert("stale");
	assigned = s;
	EXPECT_FALSE(assigned.has("stale"));
	EXPECT_EQ(texts(assigned), texts(s));

	HashSet<String> moved(std::move(assigned));
	EXPECT_EQ(texts(moved), texts(s));
	EXPECT_EQ(assigned.size(), 0u);
	assigned.insert("x");
	EXPECT_TRUE(assigned.has("x"));
}

TEST(HashSetClear, KeepsCapacity) {
	HashSet<String> s;
	for (int i = 0; i < 20; i++) {
		s.insert(String::num_int64(i));
	}
	ASSERT_EQ(s.get_capacity(), 47u);
	s.clear();
	EXPECT_EQ(s.size(), 0u);
	EXPECT_EQ(s.get_capacity(), 47u);
	EXPECT_FALSE(s.has("1"));
	EXPECT_TRUE(s.begin() == s.end());
	s.insert("again");
	EXPECT_EQ(texts(s), (std::vector<std::string>{ "again" }));
}
