#include "core/templates/paged_allocator.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Outside the anonymous namespace, so that the type name in the leak report
// is the plain mangled class name.
struct PagedAllocatorLeakProbe {
	uint64_t payload = 0;
};

namespace {

struct Tracked {
	static inline int live = 0;
	int value;
	int extra;
	Tracked(int p_value, int p_extra) :
			value(p_value), extra(p_extra) { live++; }
	~Tracked() { live--; }
};

// Leak reporting is a process-wide switch; restore it whatever a test does.
class LeakReportingScope {
	bool saved = CoreGlobals::leak_reporting_enabled;

public:
	explicit LeakReportingScope(bool p_enabled) { CoreGlobals::leak_reporting_enabled = p_enabled; }
	~LeakReportingScope() { CoreGlobals::leak_reporting_enabled = saved; }
};

constexpr uint64_t page_bytes(uint64_t p_elem_size, uint64_t p_page_size) {
	// One page of slots plus one page of stack entries.
	return p_elem_size * p_page_size + sizeof(void *) * p_page_size;
}

} // namespace

TEST(PagedAllocator, FirstPageIsHandedOutFromItsLastSlot) {
	PagedAllocator<uint64_t> allocator;
	const uint64_t before = Memory::get_usage();

	std::vector<uint64_t *> ptrs;
	ptrs.push_back(allocator.alloc(0));
	// One page of 4096 slots and its stack page, plus one entry in each page array.
	EXPECT_EQ(Memory::get_usage() - before, page_bytes(8, 4096) + 2 * sizeof(void *));

	for (uint64_t i = 1; i < 4096; i++) {
		ptrs.push_back(allocator.alloc(i));
	}
	EXPECT_EQ(Memory::get_usage() - before, page_bytes(8, 4096) + 2 * sizeof(void *));
	// Slots come backwards from the last one of the page.
	for (size_t i = 0; i < ptrs.size(); i++) {
		ASSERT_EQ(ptrs[i], ptrs[0] - i);
		ASSERT_EQ(*ptrs[i], i);
	}

	uint64_t *next = allocator.alloc(4096u);
	EXPECT_EQ(Memory::get_usage() - before, 2 * page_bytes(8, 4096) + 4 * sizeof(void *));
	EXPECT_TRUE(next < ptrs.back() || next > ptrs.front());
	for (size_t i = 0; i < ptrs.size(); i++) {
		ASSERT_EQ(*ptrs[i], i);
	}

	for (uint64_t *p : ptrs) {
		allocator.free(p);
	}
	allocator.free(next);
}

TEST(PagedAllocator, FreedSlotsAreReusedLastInFirstOut) {
	PagedAllocator<Tracked> allocator;
	Tracked *a = allocator.alloc(1, 10);
	Tracked *b = allocator.alloc(2, 20);
	Tracked *c = allocator.alloc(3, 30);
	EXPECT_EQ(Tracked::live, 3);
	EXPECT_EQ(b->value, 2);
	EXPECT_EQ(b->extra, 20);

	allocator.free(a);
	allocator.free(c);
	EXPECT_EQ(Tracked::live, 1);

	Tracked *d = allocator.alloc(4, 40);
	Tracked *e = allocator.alloc(5, 50);
	EXPECT_EQ(d, c);
	EXPECT_EQ(e, a);
	EXPECT_EQ(d->value, 4);
	EXPECT_EQ(e->extra, 50);
	EXPECT_EQ(b->value, 2);

	allocator.free(b);
	allocator.free(d);
	allocator.free(e);
	EXPECT_EQ(Tracked::live, 0);
}

TEST(PagedAllocator, ConfiguredPageSizeSetsPagesAndIndexing) {
	PagedAllocator<uint64_t> allocator;
	allocator.configure(64);
	const uint64_t before = Memory::get_usage();

	// Several pages, so that the stack spans several of its own pages and the
	// shift and mask pick the right stack page and position.
	std::vector<uint64_t *> ptrs;
	for (uint64_t i = 0; i < 64 * 3 + 1; i++) {
		ptrs.push_back(allocator.alloc(i));
	}
	EXPECT_EQ(Memory::get_usage() - before, 4 * page_bytes(8, 64) + 2 * 4 * sizeof(void *));
	for (size_t i = 0; i < 64; i++) {
		ASSERT_EQ(ptrs[i], ptrs[0] - i);
	}
	EXPECT_TRUE(ptrs[64] < ptrs[63] || ptrs[64] > ptrs[0]);

	// Free everything, then take it all back: the most recently freed slot
	// comes back first and nothing is handed out twice.
	for (uint64_t *p : ptrs) {
		allocator.free(p);
	}
	std::set<uint64_t *> again;
	for (size_t i = 0; i < ptrs.size(); i++) {
		uint64_t *p = allocator.alloc(0u);
		if (i == 0) {
			EXPECT_EQ(p, ptrs.back());
		}
		again.insert(p);
	}
	EXPECT_EQ(again, std::set<uint64_t *>(ptrs.begin(), ptrs.end()));
	EXPECT_EQ(Memory::get_usage() - before, 4 * page_bytes(8, 64) + 2 * 4 * sizeof(void *));
	for (uint64_t *p : again) {
		allocator.free(p);
	}
}

TEST(PagedAllocator, ConfigureRefusedOnceAPageExists) {
	ErrorCapture cap;
	PagedAllocator<uint64_t> allocator;
	uint64_t *p = allocator.alloc(1u);
	allocator.configure(64);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"page_pool != nullptr\" is true.");
	EXPECT_EQ(cap.reports()[0].function, "configure");

	// Still the default page: 4095 more fit before a new page is needed.
	const uint64_t before = Memory::get_usage();
	std::vector<uint64_t *> ptrs;
	for (int i = 0; i < 4095; i++) {
		ptrs.push_back(allocator.alloc(2u));
	}
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_EQ(ptrs.back(), p - 4095);
	allocator.free(p);
	for (uint64_t *q : ptrs) {
		allocator.free(q);
	}
}

TEST(PagedAllocator, ConfigureRejectsSizesThatAreNotPowersOfTwo) {
	ErrorCapture cap;
	PagedAllocator<uint64_t> allocator;
	allocator.configure(100);
	allocator.configure(0);
	EXPECT_EQ(cap.report_texts(), (std::vector<std::string>{ "Condition \"!is_power_of_2(p_page_size)\" is true.", "Condition \"!is_power_of_2(p_page_size)\" is true." }));

	// The default page size is kept.
	const uint64_t before = Memory::get_usage();
	uint64_t *p = allocator.alloc(1u);
	EXPECT_EQ(Memory::get_usage() - before, page_bytes(8, 4096) + 2 * sizeof(void *));
	allocator.free(p);
}

TEST(PagedAllocator, ResetFreesEverythingOnlyWhenNothingIsLive) {
	ErrorCapture cap;
	PagedAllocator<Tracked> allocator;
	allocator.configure(4);
	const uint64_t before = Memory::get_usage();

	Tracked *a = allocator.alloc(1, 1);
	Tracked *b = allocator.alloc(2, 2);
	const uint64_t with_pages = Memory::get_usage();

	// Live elements that need destruction: refused, with or without
	// allow_unfreed, and nothing is freed.
	allocator.reset();
	allocator.reset(true);
	ASSERT_EQ(cap.reports().size(), 2u);
	for (const ErrorCapture::Report &r : cap.reports()) {
		EXPECT_EQ(r.error, "Condition \"allocs_available < pages_allocated * page_size\" is true.");
		EXPECT_EQ(r.function, "_reset");
	}
	EXPECT_EQ(Memory::get_usage(), with_pages);
	EXPECT_EQ(a->value, 1);
	EXPECT_EQ(b->value, 2);

	allocator.free(a);
	allocator.free(b);
	allocator.reset();
	EXPECT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(Memory::get_usage(), before);

	// A new first page, handed out from its last slot again.
	Tracked *c = allocator.alloc(3, 3);
	Tracked *d = allocator.alloc(4, 4);
	EXPECT_EQ(d, c - 1);
	EXPECT_EQ(Memory::get_usage(), with_pages);
	allocator.free(c);
	allocator.free(d);
}

TEST(PagedAllocator, ResetMayDropTriviallyDestructibleElements) {
	ErrorCapture cap;
	PagedAllocator<uint64_t> allocator;
	const uint64_t before = Memory::get_usage();
	allocator.alloc(7u);
	allocator.alloc(8u);

	allocator.reset();
	EXPECT_EQ(cap.report_texts(), (std::vector<std::string>{ "Condition \"allocs_available < pages_allocated * page_size\" is true." }));
	EXPECT_GT(Memory::get_usage(), before);

	allocator.reset(true);
	EXPECT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(Memory::get_usage(), before);
}

TEST(PagedAllocator, DestructionWithLiveElementsKeepsThePages) {
	struct Case {
		bool leak_reporting;
		std::vector<std::string> expected;
	};
	const Case cases[] = {
		// The name as the run-time type information spells it (Itanium ABI).
		{ true, { "Pages in use exist at exit in PagedAllocator: 23PagedAllocatorLeakProbe" } },
		{ false, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.leak_reporting);
		LeakReportingScope reporting(c.leak_reporting);
		ErrorCapture cap;

		alignas(PagedAllocator<PagedAllocatorLeakProbe>) unsigned char storage[sizeof(PagedAllocator<PagedAllocatorLeakProbe>)];
		PagedAllocator<PagedAllocatorLeakProbe> *allocator = new (storage) PagedAllocator<PagedAllocatorLeakProbe>();
		PagedAllocatorLeakProbe *live;
		{
#if defined(__SANITIZE_ADDRESS__)
			// The pages are left behind on purpose; keep them out of the
			// process's leak check.
			__lsan::ScopedDisabler no_leak_check;
#endif
			live = allocator->alloc();
		}
		live->payload = 42;
		const uint64_t before = Memory::get_usage();

		allocator->~PagedAllocator<PagedAllocatorLeakProbe>();

		EXPECT_EQ(cap.report_texts(), c.expected);
		if (!c.expected.empty()) {
			EXPECT_EQ(cap.reports()[0].function, "~PagedAllocator");
		}
		// Nothing was freed: the element is still readable and writable.
		EXPECT_EQ(Memory::get_usage(), before);
		EXPECT_EQ(live->payload, 42u);
		live->payload = 43;
	}
}

TEST(PagedAllocator, DestructionWithNothingLiveFreesThePages) {
	ErrorCapture cap;
	const uint64_t before = Memory::get_usage();
	{
		PagedAllocator<Tracked> allocator;
		allocator.free(allocator.alloc(1, 2));
		EXPECT_GT(Memory::get_usage(), before);
	}
	EXPECT_EQ(Memory::get_usage(), before);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(PagedAllocatorDeathTest, PageThatCannotBeAllocatedIsFatal) {
	// 2^31 slots of 4 KiB: no allocator can supply such a page.
	struct Big {
		char bytes[4096];
	};
	EXPECT_DEATH(
			{
				PagedAllocator<Big> allocator;
				allocator.configure(1u << 31);
				allocator.alloc();
			},
			"Out of memory while adding a page to PagedAllocator.");
}

TEST(PagedAllocator, ThreadSafeVariantUnderContention) {
	PagedAllocator<uint64_t, true> allocator;
	allocator.configure(16);
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 200;
	constexpr int BATCH = 50;
	std::atomic<int> failures{ 0 };

	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			std::vector<uint64_t *> mine;
			for (int r = 0; r < ROUNDS; r++) {
				for (int i = 0; i < BATCH; i++) {
					mine.push_back(allocator.alloc((uint64_t)(t * 1000000 + r * 1000 + i)));
				}
				// Another thread holding the same slot would overwrite a value.
				for (int i = 0; i < BATCH; i++) {
					if (*mine[i] != (uint64_t)(t * 1000000 + r * 1000 + i)) {
						failures++;
					}
				}
				for (uint64_t *p : mine) {
					allocator.free(p);
				}
				mine.clear();
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(failures.load(), 0);

	// Every slot came back: a full reset goes through without a report.
	ErrorCapture cap;
	allocator.reset();
	EXPECT_TRUE(cap.reports().empty());
}
