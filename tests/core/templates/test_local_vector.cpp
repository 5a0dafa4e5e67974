#include "core/templates/local_vector.h"

#include "core/os/os.h"
#include "core/string/ustring.h"
#include "tests/test_utils/death_report.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts live objects and records destruction order, to see which slots a
// LocalVector constructs and destroys.
struct Tracked {
	static inline int live = 0;
	static inline std::vector<int> destroyed;

	int v = -1;

	Tracked() { live++; }
	Tracked(int p_v) :
			v(p_v) { live++; }
	Tracked(const Tracked &p_other) :
			v(p_other.v) { live++; }
	Tracked &operator=(const Tracked &p_other) = default;
	~Tracked() {
		live--;
		destroyed.push_back(v);
	}
	bool operator==(const Tracked &p_other) const { return v == p_other.v; }

	static void reset() {
		live = 0;
		destroyed.clear();
	}
};

template <typename T, bool tight>
std::vector<T> contents(const LocalVector<T, tight> &p_vector) {
	return std::vector<T>(p_vector.begin(), p_vector.end());
}

std::vector<int> values(const LocalVector<Tracked> &p_vector) {
	std::vector<int> out;
	for (const Tracked &t : p_vector) {
		out.push_back(t.v);
	}
	return out;
}

// Turns verbose output on for its lifetime (an OS object must exist, as the
// ErrorCapture guarantees).
class VerboseScope {
public:
	VerboseScope() { OS::get_singleton()->set_verbose_stdout(true); }
	~VerboseScope() { OS::get_singleton()->set_verbose_stdout(false); }
};

const char *RESERVE_WARNING = "reserve() called with a capacity smaller than the current size. This is likely a mistake.";

} // namespace

TEST(LocalVectorCapacity, GrowingFormFollowsSharedGrowthRule) {
	LocalVector<int> v;
	EXPECT_EQ(v.get_capacity(), 0u);
	EXPECT_EQ(v.ptr(), nullptr);

	std::vector<uint32_t> seen;
	for (int i = 0; i < 100; i++) {
		v.push_back(i);
		if (seen.empty() || seen.back() != v.get_capacity()) {
			seen.push_back(v.get_capacity());
		}
	}
	EXPECT_EQ(seen, (std::vector<uint32_t>{ 2, 3, 5, 8, 12, 18, 27, 41, 62, 93, 140 }));
	for (int i = 0; i < 100; i++) {
		ASSERT_EQ(v[i], i);
	}

	LocalVector<int> r;
	r.reserve(10);
	EXPECT_EQ(r.get_capacity(), 10u);
	for (int i = 0; i < 10; i++) {
		r.push_back(i);
	}
	EXPECT_EQ(r.get_capacity(), 10u);
	r.push_back(10);
	EXPECT_EQ(r.get_capacity(), 15u);
}

TEST(LocalVectorCapacity, TightFormReservesExactly) {
	LocalVector<int, true> v;
	v.reserve(3);
	EXPECT_EQ(v.get_capacity(), 3u);
	v.reserve(4);
	EXPECT_EQ(v.get_capacity(), 4u);

	LocalVector<int, true> p;
	for (uint32_t i = 1; i <= 5; i++) {
		p.push_back((int)i);
		EXPECT_EQ(p.get_capacity(), i);
	}
	EXPECT_EQ(contents(p), (std::vector<int>{ 1, 2, 3, 4, 5 }));
}

TEST(LocalVectorCapacity, ReserveBelowCountNeverShrinksAndWarnsOnlyWhenVerbose) {
	ErrorCapture cap;
	LocalVector<int> v;
	for (int i = 0; i < 5; i++) {
		v.push_back(i);
	}
	const uint32_t capacity = v.get_capacity();

	v.reserve(2);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(v.size(), 5u);
	EXPECT_EQ(v.get_capacity(), capacity);

	// Between count and capacity: nothing to do and nothing to say.
	{
		VerboseScope verbose;
		v.reserve(capacity);
		EXPECT_TRUE(cap.reports().empty());

		v.reserve(2);
	}
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, RESERVE_WARNING);
	EXPECT_EQ(cap.reports()[0].function, "reserve");
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_NE(cap.reports()[0].file.find("core/templates/local_vector.h"), std::string::npos);
	EXPECT_EQ(v.size(), 5u);
	EXPECT_EQ(v.get_capacity(), capacity);
	EXPECT_EQ(contents(v), (std::vector<int>{ 0, 1, 2, 3, 4 }));
}

TEST(LocalVectorResize, ShrinkDestroysDroppedElementsInOrderAndKeepsCapacity) {
	Tracked::reset();
	{
		LocalVector<Tracked> v;
		for (int i = 0; i < 6; i++) {
			v.push_back(Tracked(i));
		}
		Tracked::destroyed.clear();
		const uint32_t capacity = v.get_capacity();

		v.resize(3);
		EXPECT_EQ(Tracked::destroyed, (std::vector<int>{ 3, 4, 5 }));
		EXPECT_EQ(Tracked::live, 3);
		EXPECT_EQ(v.size(), 3u);
		EXPECT_EQ(v.get_capacity(), capacity);

		// Growing default-constructs only the new slots.
		v.resize(5);
		EXPECT_EQ(Tracked::live, 5);
		EXPECT_EQ(values(v), (std::vector<int>{ 0, 1, 2, -1, -1 }));
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST(LocalVectorResize, GrowingStringsGivesEmptyStrings) {
	LocalVector<String> v;
	v.push_back("kept");
	v.resize(4);
	ASSERT_EQ(v.size(), 4u);
	EXPECT_TRUE(v[0] == "kept");
	for (uint32_t i = 1; i < 4; i++) {
		EXPECT_TRUE(v[i].is_empty());
		EXPECT_EQ(v[i].length(), 0);
	}
	v[3] += "written";
	EXPECT_TRUE(v[3] == "written");
	v.resize(1);
	EXPECT_TRUE(v[0] == "kept");
}

TEST(LocalVectorInsert, PositionsAndOutOfRangeReport) {
	ErrorCapture cap;
	LocalVector<int> v;
	v.insert(0, 2);
	v.insert(0, 0);
	v.insert(1, 1);
	v.insert(3, 3); // At count: appends.
	EXPECT_EQ(contents(v), (std::vector<int>{ 0, 1, 2, 3 }));
	EXPECT_TRUE(cap.reports().empty());

	v.insert(5, 9);
	EXPECT_EQ(contents(v), (std::vector<int>{ 0, 1, 2, 3 }));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "insert");
	EXPECT_EQ(cap.reports()[0].error, "Index p_pos = 5 is out of bounds (count + 1 = 5).");
}

TEST(LocalVectorInsert, OwnElementAsValueIsCopiedFirst) {
	// Taking an element of the same vector must survive the block moving
	// (push_back at full capacity) and the shift (insert before it).
	LocalVector<String> v;
	v.push_back("a");
	v.push_back("b");
	ASSERT_EQ(v.size(), v.get_capacity());
	v.push_back(v[0]);
	v.insert(0, v[2]);
	ASSERT_EQ(v.size(), 4u);
	EXPECT_TRUE(v[0] == "a");
	EXPECT_TRUE(v[1] == "a");
	EXPECT_TRUE(v[2] == "b");
	EXPECT_TRUE(v[3] == "a");

	LocalVector<int> n;
	n.push_back(1);
	n.push_back(2);
	n.push_back(3);
	n.insert(0, n[1]);
	EXPECT_EQ(contents(n), (std::vector<int>{ 2, 1, 2, 3 }));
}

TEST(LocalVectorRemove, OrderedAndUnordered) {
	Tracked::reset();
	{
		LocalVector<Tracked> v;
		for (int i : { 10, 11, 12, 13 }) {
			v.push_back(Tracked(i));
		}
		Tracked::destroyed.clear();

		v.remove_at(1);
		EXPECT_EQ(values(v), (std::vector<int>{ 10, 12, 13 }));
		// The vacated last slot held a copy of 13 after the shift.
		EXPECT_EQ(Tracked::destroyed, (std::vector<int>{ 13 }));
		EXPECT_EQ(Tracked::live, 3);

		Tracked::destroyed.clear();
		v.remove_at_unordered(0);
		EXPECT_EQ(values(v), (std::vector<int>{ 13, 12 }));
		EXPECT_EQ(Tracked::live, 2);

		// The last element only lowers the count.
		Tracked::destroyed.clear();
		v.remove_at_unordered(1);
		EXPECT_EQ(values(v), (std::vector<int>{ 13 }));
		EXPECT_EQ(Tracked::destroyed, (std::vector<int>{ 12 }));
	}
	EXPECT_EQ(Tracked::live, 0);

	LocalVector<char> abc;
	for (char c : { 'a', 'b', 'c' }) {
		abc.push_back(c);
	}
	abc.remove_at_unordered(0);
	EXPECT_EQ(contents(abc), (std::vector<char>{ 'c', 'b' }));
}

TEST(LocalVectorRemove, IndexErrorsChangeNothing) {
	ErrorCapture cap;
	LocalVector<int> v;
	v.push_back(1);
	v.push_back(2);

	v.remove_at(2);
	v.remove_at_unordered(7);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2 }));

	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].function, "remove_at");
	EXPECT_EQ(cap.reports()[0].error, "Index p_index = 2 is out of bounds (count = 2).");
	EXPECT_EQ(cap.reports()[1].function, "remove_at_unordered");
	EXPECT_EQ(cap.reports()[1].error, "Index p_index = 7 is out of bounds (count = 2).");
}

TEST(LocalVectorErase, FirstEqualElement) {
	LocalVector<int> v;
	for (int i : { 5, 7, 5, 9, 1 }) {
		v.push_back(i);
	}
	EXPECT_FALSE(v.erase(4));
	EXPECT_EQ(contents(v), (std::vector<int>{ 5, 7, 5, 9, 1 }));

	EXPECT_TRUE(v.erase(5));
	EXPECT_EQ(contents(v), (std::vector<int>{ 7, 5, 9, 1 }));

	EXPECT_TRUE(v.erase_unordered(7));
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 5, 9 }));
	EXPECT_FALSE(v.erase_unordered(7));
}

TEST(LocalVectorCopy, CopiesOwnBlock) {
	LocalVector<String> a;
	a.push_back("one");
	a.push_back("two");

	LocalVector<String> b = a;
	EXPECT_NE(a.ptr(), b.ptr());
	b[0] += "!";
	b.push_back("three");
	EXPECT_TRUE(a[0] == "one");
	EXPECT_EQ(a.size(), 2u);
	EXPECT_TRUE(b[0] == "one!");

	a = b;
	EXPECT_EQ(a.size(), 3u);
	EXPECT_TRUE(a[2] == "three");

	LocalVector<String> moved = std::move(b);
	EXPECT_EQ(moved.size(), 3u);
	EXPECT_EQ(b.size(), 0u);
	EXPECT_EQ(b.ptr(), nullptr);
}

TEST(LocalVectorDeathTest, OutOfRangeAccessIsFatal) {
	LocalVector<int> v;
	v.push_back(1);
	v.push_back(2);
	v.push_back(3);
	EXPECT_DEATH(
			{
				DeathReport report;
				volatile int x = v[3];
				(void)x;
			},
			DeathReport::line("operator[]", "FATAL: Index p_index = 3 is out of bounds (count = 3)."));

	const LocalVector<int> &c = v;
	EXPECT_DEATH(
			{
				DeathReport report;
				volatile int x = c[100];
				(void)x;
			},
			DeathReport::line("operator[]", "FATAL: Index p_index = 100 is out of bounds (count = 3)."));

	// The index is unsigned: -1 arrives as the largest 32-bit value and is
	// printed as such, never as a negative number.
	EXPECT_DEATH(
			{
				DeathReport report;
				const uint32_t wrapped = (uint32_t)-1;
				volatile int x = v[wrapped];
				(void)x;
			},
			DeathReport::line("operator[]", "FATAL: Index p_index = 4294967295 is out of bounds (count = 3)."));
}

TEST(LocalVectorDeathTest, AllocationFailureIsFatal) {
	struct Big {
		char bytes[1 << 16];
	};
	LocalVector<Big, true> v;
	EXPECT_DEATH(
			{
				DeathReport report;
				v.reserve(UINT32_MAX);
			},
			DeathReport::line("reserve", "FATAL: Condition \"!data\" is true.", "Out of memory"));
}
