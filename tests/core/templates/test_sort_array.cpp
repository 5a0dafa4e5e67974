#include "core/templates/sort_array.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Comparators are stateless; the tests observe them through these globals.
std::vector<std::pair<int, int>> compare_log;
int64_t compare_count = 0;

struct LoggingLess {
	bool operator()(int p_a, int p_b) const {
		compare_log.emplace_back(p_a, p_b);
		return p_a < p_b;
	}
};

struct CountingLess {
	bool operator()(int p_a, int p_b) const {
		compare_count++;
		return p_a < p_b;
	}
};

struct AlwaysTrue {
	bool operator()(int, int) const { return true; }
};

// Everything goes before 0, 0 included, and 0 goes before nothing else: the
// left scan of a partition around 0 runs to the end of the range.
struct EverythingBeforeZero {
	bool operator()(int, int p_b) const { return p_b == 0; }
};

// 0 goes before everything, itself included: the right scan runs to the start.
struct ZeroBeforeEverything {
	bool operator()(int p_a, int) const { return p_a == 0; }
};

// Answers from a fixed pseudo-random sequence, consistent with nothing.
uint32_t coin_state = 12345;
struct CoinFlip {
	bool operator()(int, int) const {
		coin_state = coin_state * 1103515245u + 12345u;
		return (coin_state >> 16) & 1;
	}
};

std::vector<int> shuffled(int p_count, uint32_t p_seed) {
	std::vector<int> v(p_count);
	for (int i = 0; i < p_count; i++) {
		v[i] = i;
	}
	uint32_t state = p_seed;
	for (int i = p_count - 1; i > 0; i--) {
		state = state * 1664525u + 1013904223u;
		std::swap(v[i], v[state % (uint32_t)(i + 1)]);
	}
	return v;
}

std::vector<int> sorted_copy(std::vector<int> p_v) {
	std::sort(p_v.begin(), p_v.end());
	return p_v;
}

int bad_comparison_reports(const ErrorCapture &p_cap, const std::string &p_function) {
	int count = 0;
	for (const ErrorCapture::Report &r : p_cap.reports()) {
		EXPECT_EQ(r.error, "bad comparison function; sorting will be broken");
		if (r.function == p_function) {
			count++;
		}
	}
	return count;
}

} // namespace

TEST(SortArray, EmptyAndSingleRangesAreUntouched) {
	std::vector<int> v = { 5, 3, 1 };
	SortArray<int, LoggingLess> sorter;
	compare_log.clear();
	sorter.sort(v.data(), 0);
	sorter.sort_range(1, 1, v.data());
	sorter.sort_range(2, 3, v.data());
	EXPECT_TRUE(compare_log.empty());
	EXPECT_EQ(v, (std::vector<int>{ 5, 3, 1 }));

	sorter.sort_range(1, 3, v.data());
	EXPECT_EQ(v, (std::vector<int>{ 5, 1, 3 })); // only the range moves
}

TEST(SortArray, SixteenElementsAreSortedByInsertionOnly) {
	std::vector<int> input = shuffled(16, 7);
	SortArray<int, LoggingLess> sorter;

	std::vector<int> by_insertion = input;
	compare_log.clear();
	sorter.insertion_sort(0, 16, by_insertion.data());
	const std::vector<std::pair<int, int>> insertion_log = compare_log;

	std::vector<int> by_sort = input;
	compare_log.clear();
	sorter.sort(by_sort.data(), 16);
	EXPECT_EQ(compare_log, insertion_log);
	EXPECT_EQ(by_sort, sorted_copy(input));
}

TEST(SortArray, SeventeenElementsTakeOnePartitionStep) {
	std::vector<int> input = shuffled(17, 11);
	SortArray<int, LoggingLess> sorter;

	std::vector<int> by_steps = input;
	compare_log.clear();
	int64_t pivot = sorter.median_of_3_index(by_steps.data(), 0, 8, 16);
	int64_t cut = sorter.partitioner(0, 17, pivot, by_steps.data());
	EXPECT_GT(cut, 0);
	EXPECT_LT(cut, 17);
	sorter.final_insertion_sort(0, 17, by_steps.data());
	const std::vector<std::pair<int, int>> steps_log = compare_log;

	std::vector<int> by_sort = input;
	compare_log.clear();
	sorter.sort(by_sort.data(), 17);
	EXPECT_EQ(compare_log, steps_log);
	EXPECT_EQ(by_sort, sorted_copy(input));
}

TEST(SortArray, MedianOfThreeChoosesTheMiddleValue) {
	SortArray<int> sorter;
	const int orders[][3] = { { 1, 2, 3 }, { 1, 3, 2 }, { 2, 1, 3 }, { 2, 3, 1 }, { 3, 1, 2 }, { 3, 2, 1 }, { 2, 2, 2 }, { 1, 2, 2 }, { 2, 2, 1 } };
	for (const auto &o : orders) {
		SCOPED_TRACE(testing::Message() << o[0] << o[1] << o[2]);
		std::vector<int> a(o, o + 3);
		std::vector<int> sorted = sorted_copy(a);
		EXPECT_EQ(sorter.median_of_3(a[0], a[1], a[2]), sorted[1]);
		EXPECT_EQ(a[sorter.median_of_3_index(a.data(), 0, 1, 2)], sorted[1]);
	}
}

TEST(SortArray, LargeInputsStayNLogN) {
	const int n = 100000;
	std::vector<int> ascending(n), descending(n), equal(n, 42), sawtooth(n);
	for (int i = 0; i < n; i++) {
		ascending[i] = i;
		descending[i] = n - i;
		sawtooth[i] = i % 100;
	}
	const std::pair<const char *, std::vector<int>> inputs[] = {
		{ "sorted", ascending },
		{ "reversed", descending },
		{ "all equal", equal },
		{ "many equal", sawtooth },
		{ "shuffled", shuffled(n, 3) },
	};
	// A quadratic sort would need billions of comparisons here.
	const int64_t bound = 4 * (int64_t)n * (int64_t)std::ceil(std::log2(n));
	SortArray<int, CountingLess> sorter;
	for (const auto &[what, input] : inputs) {
		SCOPED_TRACE(what);
		std::vector<int> v = input;
		compare_count = 0;
		sorter.sort(v.data(), n);
		EXPECT_LE(compare_count, bound);
		EXPECT_EQ(v, sorted_copy(input));
	}
}

TEST(SortArray, HeapSortPathAndPartialSort) {
	SortArray<int> sorter;
	std::vector<int> input = shuffled(1000, 5);

	// A depth limit of 0 sends the whole range to the heap sort.
	std::vector<int> v = input;
	sorter.introsort(0, 1000, v.data(), 0);
	EXPECT_EQ(v, sorted_copy(input));

	std::vector<int> part = input;
	sorter.partial_sort(0, 1000, 10, part.data());
	for (int i = 0; i < 10; i++) {
		ASSERT_EQ(part[i], i);
	}
	EXPECT_EQ(sorted_copy(part), sorted_copy(input));

	// The heap building blocks on a sub-range.
	std::vector<int> heap = { 100, 5, 9, 1, 7, 3, 100 };
	sorter.make_heap(1, 6, heap.data());
	EXPECT_EQ(heap[1], 9); // the top is the element that goes last
	sorter.sort_heap(1, 6, heap.data());
	EXPECT_EQ(heap, (std::vector<int>{ 100, 1, 3, 5, 7, 9, 100 }));
}

TEST(SortArray, InconsistentComparatorKeepsEveryElementOnce) {
	for (int n : { 17, 100, 5000 }) {
		SCOPED_TRACE(n);
		std::vector<int> input = shuffled(n, 9);
		std::vector<int> v = input;
		ErrorCapture cap;
		SortArray<int, AlwaysTrue>().sort(v.data(), n);
		EXPECT_GT(bad_comparison_reports(cap, "unguarded_linear_insert"), 0);
		EXPECT_EQ(sorted_copy(v), sorted_copy(input));
	}

	// A random answer each time: whatever it reports, nothing is lost.
	for (int n : { 16, 17, 300, 5000 }) {
		SCOPED_TRACE(n);
		std::vector<int> input = shuffled(n, 13);
		std::vector<int> v = input;
		ErrorCapture cap;
		SortArray<int, CoinFlip>().sort(v.data(), n);
		bad_comparison_reports(cap, "");
		EXPECT_EQ(sorted_copy(v), sorted_copy(input));
	}
}

TEST(SortArray, PartitionScansStopAtTheRangeEdges) {
	// The pivot 0 sits first; after the first swap it sits last and the left
	// scan is told that every element, the pivot too, goes before it.
	std::vector<int> left = shuffled(17, 21);
	std::swap(left[0], *std::find(left.begin(), left.end(), 0));
	std::vector<int> left_in = left;
	{
		ErrorCapture cap;
		int64_t cut = SortArray<int, EverythingBeforeZero>().partitioner(0, 17, 0, left.data());
		EXPECT_EQ(bad_comparison_reports(cap, "partitioner"), 1);
		EXPECT_GE(cut, 0);
		EXPECT_LE(cut, 17);
		EXPECT_EQ(sorted_copy(left), sorted_copy(left_in));
	}

	// Mirror image: the pivot 0 sits last and goes before everything.
	std::vector<int> right = shuffled(17, 23);
	std::swap(right[16], *std::find(right.begin(), right.end(), 0));
	std::vector<int> right_in = right;
	{
		ErrorCapture cap;
		int64_t cut = SortArray<int, ZeroBeforeEverything>().partitioner(0, 17, 16, right.data());
		EXPECT_EQ(bad_comparison_reports(cap, "partitioner"), 1);
		EXPECT_GE(cut, 0);
		EXPECT_LE(cut, 17);
		EXPECT_EQ(sorted_copy(right), sorted_copy(right_in));
	}

	// Whole sorts with these comparators stay inside the array as well.
	for (int n : { 17, 1000 }) {
		std::vector<int> a = shuffled(n, 29);
		std::vector<int> b = a;
		ErrorCapture cap;
		SortArray<int, EverythingBeforeZero>().sort(a.data(), n);
		SortArray<int, ZeroBeforeEverything>().sort(b.data(), n);
		EXPECT_EQ(sorted_copy(a), sorted_copy(shuffled(n, 29)));
		EXPECT_EQ(sorted_copy(b), sorted_copy(shuffled(n, 29)));
	}
}

TEST(SortArray, ValidComparatorReportsNothing) {
	std::vector<int> v = shuffled(5000, 31);
	ErrorCapture cap;
	SortArray<int>().sort(v.data(), 5000);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(v, sorted_copy(v));
}

TEST(SortArray, NthElementSplitsAroundTheSortedValue) {
	SortArray<int> sorter;
	// Distinct values, many duplicates, already sorted and reversed input, and
	// lengths around the insertion-sort cut-off of 3.
	std::vector<std::vector<int>> inputs;
	for (int n : { 1, 2, 3, 4, 5, 17, 100, 1001 }) {
		inputs.push_back(shuffled(n, (uint32_t)n));
		std::vector<int> few = shuffled(n, (uint32_t)n + 7);
		for (int &x : few) {
			x %= 3;
		}
		inputs.push_back(few);
		std::vector<int> ascending = sorted_copy(shuffled(n, 1));
		inputs.push_back(ascending);
		inputs.push_back(std::vector<int>(ascending.rbegin(), ascending.rend()));
	}

	ErrorCapture cap;
	for (const std::vector<int> &input : inputs) {
		const int64_t n = (int64_t)input.size();
		const std::vector<int> sorted = sorted_copy(input);
		for (int64_t nth : { (int64_t)0, n / 2, n - 1 }) {
			std::vector<int> v = input;
			sorter.nth_element(0, n, nth, v.data());
			ASSERT_EQ(v[nth], sorted[nth]) << "n " << n << " nth " << nth;
			for (int64_t i = 0; i < nth; i++) {
				ASSERT_LE(v[i], v[nth]);
			}
			for (int64_t i = nth + 1; i < n; i++) {
				ASSERT_GE(v[i], v[nth]);
			}
			EXPECT_EQ(sorted_copy(v), sorted);
		}
	}
	EXPECT_TRUE(cap.reports().empty());

	// A depth limit of 0 selects through the heap; a sub-range leaves the
	// elements around it alone.
	std::vector<int> v = shuffled(200, 9);
	v.insert(v.begin(), -1);
	v.push_back(-2);
	sorter.introselect(1, 51, 201, v.data(), 0);
	EXPECT_EQ(v[51], 50);
	for (int i = 1; i < 51; i++) {
		ASSERT_LT(v[i], 50);
	}
	EXPECT_EQ(v.front(), -1);
	EXPECT_EQ(v.back(), -2);

	// An empty range, or a position at its end, is left as it is.
	std::vector<int> small = { 3, 1, 2 };
	sorter.nth_element(0, 0, 0, small.data());
	sorter.nth_element(0, 3, 3, small.data());
	EXPECT_EQ(small, (std::vector<int>{ 3, 1, 2 }));
}
