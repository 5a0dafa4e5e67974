#include "core/os/engine_allocator.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// The word just in front of the first element.
uint64_t count_in_front(const void *p_elems) {
	uint64_t count;
	memcpy(&count, static_cast<const uint8_t *>(p_elems) - sizeof(uint64_t), sizeof(count));
	return count;
}

struct Counted {
	static inline int live = 0;
	static inline std::vector<int> destroyed;

	int id;

	Counted() :
			id(live++) {}
	~Counted() {
		live--;
		destroyed.push_back(id);
	}
};

using Reports = std::vector<std::pair<std::string, std::string>>;

Reports reports_of(const ErrorCapture &p_cap) {
	Reports out;
	for (const ErrorCapture::Report &r : p_cap.reports()) {
		out.emplace_back(r.function, r.error);
	}
	return out;
}

} // namespace

TEST(MemoryArrays, CountInFrontAndEveryElementConstructedAndDestroyed) {
	Counted::live = 0;
	Counted::destroyed.clear();
	const uint64_t before = Memory::get_usage();

	Counted *arr = memnew_arr_template<Counted>(5);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(count_in_front(arr), 5u);
	EXPECT_EQ(Counted::live, 5);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(arr[i].id, i);
	}
	EXPECT_EQ(Memory::get_usage(), before + 5 * sizeof(Counted));

	memdelete_arr(arr);
	EXPECT_EQ(Counted::live, 0);
	EXPECT_EQ(Counted::destroyed, (std::vector<int>{ 0, 1, 2, 3, 4 }));
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(MemoryArrays, ZeroedOnRequestAndReleasedByFreeStatic) {
	const uint64_t before = Memory::get_usage();
	// Dirty a block of the same size first, so that a reused block would show.
	uint32_t *dirty = memnew_arr_template<uint32_t>(1000);
	ASSERT_NE(dirty, nullptr);
	memset(dirty, 0xAB, 1000 * sizeof(uint32_t));
	memdelete_arr(dirty);

	uint32_t *arr = memnew_arr_template<uint32_t>(1000, true);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(count_in_front(arr), 1000u);
	const std::vector<uint32_t> zeros(1000, 0);
	EXPECT_EQ(memcmp(arr, zeros.data(), 1000 * sizeof(uint32_t)), 0);
	// The block is an ordinary counted block: the allocator alone releases it.
	Memory::free_static(arr);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(MemoryArrays, NoElementsIsNoBlock) {
	ErrorCapture cap;
	const uint64_t before = Memory::get_usage();
	Counted::live = 0;
	Counted *arr = memnew_arr_template<Counted>(0);
	EXPECT_EQ(arr, nullptr);
	memdelete_arr(arr);
	EXPECT_EQ(Counted::live, 0);
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(MemoryArrays, FailedAllocationIsReportedAndGivesNull) {
	struct Case {
		const char *what;
		size_t count;
		Reports expected;
	};
	const std::pair<std::string, std::string> own = { "memnew_arr_template", "Parameter \"mem\" is null." };
	const Case cases[] = {
		// The system cannot provide the block: the allocator reports, then the array form.
		{ "too large for the system", size_t(1) << 60, { { "alloc_static", "Parameter \"mem\" is null." }, own } },
		// count * element size wraps around: never asked of the allocator.
		{ "byte count beyond size_t", std::numeric_limits<size_t>::max() / 2, { own } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Counted::live = 0;
		const uint64_t before = Memory::get_usage();
		ErrorCapture cap;
		Counted *arr = memnew_arr_template<Counted>(c.count);
		EXPECT_EQ(arr, nullptr);
		EXPECT_EQ(reports_of(cap), c.expected);
		ASSERT_FALSE(cap.reports().empty());
		EXPECT_NE(cap.reports().back().file.find("core/os/engine_allocator"), std::string::npos);
		EXPECT_EQ(Counted::live, 0);
		EXPECT_EQ(Memory::get_usage(), before);
	}
}
