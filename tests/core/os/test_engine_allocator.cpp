#include "core/os/engine_allocator.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

uint64_t recorded_size(void *p_ptr) {
	uint64_t size;
	memcpy(&size, static_cast<uint8_t *>(p_ptr) - Memory::HEADER_SIZE, sizeof(size));
	return size;
}

// Sizes no allocator can satisfy: one that still fits with its header (the
// system allocation itself fails) and one whose header would overflow.
constexpr size_t UNSATISFIABLE_SIZES[] = { size_t(1) << 62, std::numeric_limits<size_t>::max() };

} // namespace

TEST(Memory, AllocRecordsSizeInHeaderAndCountsUsage) {
	struct Case {
		const char *name;
		void *(*alloc)(size_t);
		bool zeroed;
	};
	const Case cases[] = {
		{ "alloc_static", [](size_t n) { return Memory::alloc_static(n); }, false },
		{ "alloc_static padded", [](size_t n) { return Memory::alloc_static(n, true); }, false },
		{ "alloc_static_zeroed", [](size_t n) { return Memory::alloc_static_zeroed(n); }, true },
		{ "realloc_static from null", [](size_t n) { return Memory::realloc_static(nullptr, n); }, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (size_t size : { size_t(0), size_t(1), size_t(100), size_t(4096) }) {
			const uint64_t before = Memory::get_usage();
			void *p = c.alloc(size);
			ASSERT_NE(p, nullptr) << "size " << size;
			EXPECT_EQ(recorded_size(p), size);
			EXPECT_EQ(Memory::get_usage(), before + size);
			EXPECT_GE(Memory::get_peak_usage(), before + size);
			if (c.zeroed && size > 0) {
				std::vector<uint8_t> zeros(size, 0);
				EXPECT_EQ(memcmp(p, zeros.data(), size), 0);
			}
			memset(p, 0xAB, size); // The whole size is usable.
			Memory::free_static(p);
			EXPECT_EQ(Memory::get_usage(), before);
		}
	}
}

TEST(Memory, ReallocAdjustsUsageAndPeak) {
	const uint64_t base = Memory::get_usage();
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static(64));
	ASSERT_NE(p, nullptr);
	for (int i = 0; i < 64; i++) {
		p[i] = uint8_t(i);
	}

	// Growing well past any earlier high raises the peak to the new usage.
	const size_t big = size_t(Memory::get_peak_usage() - base) + 4096;
	p = static_cast<uint8_t *>(Memory::realloc_static(p, big));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(recorded_size(p), big);
	EXPECT_EQ(Memory::get_usage(), base + big);
	EXPECT_EQ(Memory::get_peak_usage(), base + big);
	for (int i = 0; i < 64; i++) {
		ASSERT_EQ(p[i], uint8_t(i));
	}

	// Shrinking lowers the usage and leaves the peak alone.
	p = static_cast<uint8_t *>(Memory::realloc_static(p, 16));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(recorded_size(p), 16u);
	EXPECT_EQ(Memory::get_usage(), base + 16);
	EXPECT_EQ(Memory::get_peak_usage(), base + big);
	for (int i = 0; i < 16; i++) {
		ASSERT_EQ(p[i], uint8_t(i));
	}

	// Resizing to 0 releases the block and takes its whole size off.
	EXPECT_EQ(Memory::realloc_static(p, 0), nullptr);
	EXPECT_EQ(Memory::get_usage(), base);
	EXPECT_EQ(Memory::get_peak_usage(), base + big);
}

TEST(Memory, FreeOfNullIsReportedAndIgnored) {
	ErrorCapture cap;
	const uint64_t usage = Memory::get_usage();
	const uint64_t peak = Memory::get_peak_usage();
	Memory::free_static(nullptr);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "free_static");
	EXPECT_EQ(cap.reports()[0].file, "core/os/engine_allocator.cpp");
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"p_ptr\" is null.");
	EXPECT_EQ(cap.reports()[0].message, "");
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(Memory::get_usage(), usage);
	EXPECT_EQ(Memory::get_peak_usage(), peak);
}

TEST(Memory, FailedAllocationIsReportedAndLeavesCountersAlone) {
	struct Case {
		const char *name;
		void *(*alloc)(size_t);
	};
	const Case cases[] = {
		{ "alloc_static", [](size_t n) { return Memory::alloc_static(n); } },
		{ "alloc_static_zeroed", [](size_t n) { return Memory::alloc_static_zeroed(n); } },
		{ "realloc_static from null", [](size_t n) { return Memory::realloc_static(nullptr, n); } },
	};
	for (const Case &c : cases) {
		for (size_t size : UNSATISFIABLE_SIZES) {
			SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(size));
			ErrorCapture cap;
			const uint64_t usage = Memory::get_usage();
			const uint64_t peak = Memory::get_peak_usage();
			EXPECT_EQ(c.alloc(size), nullptr);
			EXPECT_EQ(Memory::get_usage(), usage);
			EXPECT_EQ(Memory::get_peak_usage(), peak);
			ASSERT_EQ(cap.reports().size(), 1u);
			EXPECT_EQ(cap.reports()[0].function, "alloc_static");
			EXPECT_EQ(cap.reports()[0].error, "Parameter \"mem\" is null.");
		}
	}
}

// A failed growth keeps the size it asked for in the counters (and so in the
// peak, for good), which is why it runs in a child process of its own.
static std::string failed_realloc_problems(size_t p_size) {
	std::string problems;
	auto expect = [&problems](bool p_ok, const char *p_what) {
		if (!p_ok) {
			problems += p_what;
			problems += "; ";
		}
	};
	const uint64_t base = Memory::get_usage();
	uint8_t *p = static_cast<uint8_t *>(Memory::alloc_static(8));
	if (!p) {
		return "alloc_static(8) failed";
	}
	memcpy(p, "payload", 8);
	{
		ErrorCapture cap;
		expect(Memory::realloc_static(p, p_size) == nullptr, "realloc_static did not return null");
		expect(cap.reports().size() == 1, "not exactly one report");
		if (!cap.reports().empty()) {
			expect(cap.reports()[0].function == "realloc_static", "function is not realloc_static");
			expect(cap.reports()[0].error == "Parameter \"mem\" is null.", "wrong error text");
		}
	}
	// The old block is intact; its header and the counters carry the size that
	// was asked for, so releasing it takes off exactly what was added.
	expect(strcmp(reinterpret_cast<char *>(p), "payload") == 0, "old block changed");
	expect(recorded_size(p) == p_size, "header does not hold the new size");
	expect(Memory::get_usage() == base + p_size, "usage does not include the new size");
	Memory::free_static(p);
	expect(Memory::get_usage() == base, "release did not balance the usage");
	return problems;
}

TEST(Memory, FailedReallocKeepsOldBlockAndBalancesOnFree) {
	for (size_t size : UNSATISFIABLE_SIZES) {
		SCOPED_TRACE(size);
		EXPECT_EXIT(
				{
					const std::string problems = failed_realloc_problems(size);
					fprintf(stderr, "%s", problems.c_str());
					std::_Exit(problems.empty() ? 0 : 1);
				},
				testing::ExitedWithCode(0), "");
	}
}

TEST(Memory, AvailableIsNotTracked) {
	EXPECT_EQ(Memory::get_available(), std::numeric_limits<uint64_t>::max());
}

TEST(Memory, ThreadsLeaveUsageEqualToLiveBlocks) {
	constexpr int THREADS = 8;
	constexpr int STEPS = 4000;
	struct Live {
		void *ptr;
		size_t size;
	};
	std::vector<std::vector<Live>> live(THREADS);
	std::vector<uint64_t> max_live(THREADS, 0);

	const uint64_t base = Memory::get_usage();
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([t, &live, &max_live]() {
			std::mt19937 rng(1234 + t);
			std::vector<Live> &mine = live[t];
			uint64_t sum = 0;
			for (int i = 0; i < STEPS; i++) {
				const size_t size = rng() % 512;
				switch (mine.empty() ? 0 : rng() % 3) {
					case 0: {
						void *p = (rng() & 1) ? Memory::alloc_static(size) : Memory::alloc_static_zeroed(size);
						mine.push_back({ p, size });
						sum += size;
					} break;
					case 1: {
						Live &l = mine[rng() % mine.size()];
						void *p = Memory::realloc_static(l.ptr, size);
						sum = sum - l.size + size;
						if (p) {
							l = { p, size };
						} else {
							l = mine.back();
							mine.pop_back();
						}
					} break;
					case 2: {
						const size_t at = rng() % mine.size();
						Memory::free_static(mine[at].ptr);
						sum -= mine[at].size;
						mine[at] = mine.back();
						mine.pop_back();
					} break;
				}
				max_live[t] = std::max(max_live[t], sum);
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}

	uint64_t total = 0;
	for (const std::vector<Live> &mine : live) {
		for (const Live &l : mine) {
			EXPECT_EQ(recorded_size(l.ptr), l.size);
			total += l.size;
		}
	}
	EXPECT_EQ(Memory::get_usage(), base + total);
	EXPECT_GE(Memory::get_peak_usage(), base + *std::max_element(max_live.begin(), max_live.end()));
	EXPECT_GE(Memory::get_peak_usage(), Memory::get_usage());

	for (const std::vector<Live> &mine : live) {
		for (const Live &l : mine) {
			Memory::free_static(l.ptr);
		}
	}
	EXPECT_EQ(Memory::get_usage(), base);
}

TEST(Memory, AlignedBlocksAreAlignedAndUncounted) {
	const uint64_t usage = Memory::get_usage();
	for (size_t alignment = 1; alignment <= (size_t(1) << 16); alignment <<= 1) {
		for (size_t size : { size_t(0), size_t(1), size_t(3), size_t(1000) }) {
			SCOPED_TRACE(std::to_string(alignment) + " / " + std::to_string(size));
			uint8_t *p = static_cast<uint8_t *>(Memory::alloc_aligned(size, alignment));
			ASSERT_NE(p, nullptr);
			EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
			// The word before the block is the distance back to the system
			// block, which starts at least 4 bytes and at most alignment + 3
			// bytes before it.
			uint32_t offset;
			memcpy(&offset, p - 4, 4);
			EXPECT_GE(offset, 4u);
			EXPECT_LE(offset, alignment + 3);
			memset(p, 0x5A, size);
			Memory::free_aligned(p);
		}
	}
	EXPECT_EQ(Memory::get_usage(), usage);
}

TEST(Memory, ReallocAlignedKeepsContents) {
	// From null it is a plain aligned allocation.
	uint8_t *p = static_cast<uint8_t *>(Memory::realloc_aligned(nullptr, 32, 0, 64));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
	for (int i = 0; i < 32; i++) {
		p[i] = uint8_t(i + 1);
	}

	p = static_cast<uint8_t *>(Memory::realloc_aligned(p, 4096, 32, 256));
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
	for (int i = 0; i < 32; i++) {
		ASSERT_EQ(p[i], uint8_t(i + 1));
	}
	memset(p + 32, 0, 4096 - 32);

	// Shrinking keeps the bytes that still fit and copies no more than that.
	p = static_cast<uint8_t *>(Memory::realloc_aligned(p, 8, 4096, 16));
	ASSERT_NE(p, nullptr);
	for (int i = 0; i < 8; i++) {
		ASSERT_EQ(p[i], uint8_t(i + 1));
	}

	// A failed resize leaves the old block as it was.
	for (size_t size : UNSATISFIABLE_SIZES) {
		EXPECT_EQ(Memory::realloc_aligned(p, size, 8, 16), nullptr);
		for (int i = 0; i < 8; i++) {
			ASSERT_EQ(p[i], uint8_t(i + 1));
		}
	}
	Memory::free_aligned(p);
}

TEST(Memory, ObjectsMadeWithMemnewAreCounted) {
	struct Tracked {
		int *destroyed;
		uint64_t payload[4] = {};
		explicit Tracked(int *p_destroyed) :
				destroyed(p_destroyed) {}
		~Tracked() { ++*destroyed; }
	};
	const uint64_t usage = Memory::get_usage();
	int destroyed = 0;
	Tracked *t = memnew(Tracked(&destroyed));
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(recorded_size(t), sizeof(Tracked));
	EXPECT_EQ(Memory::get_usage(), usage + sizeof(Tracked));
	memdelete(t);
	EXPECT_EQ(destroyed, 1);
	EXPECT_EQ(Memory::get_usage(), usage);
}
