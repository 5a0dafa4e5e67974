#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

struct Pool {
	const char *bucket;
	size_t block_size;
	void *(*take)();
	void (*give)(void *);
};

const Pool pools[] = {
	{ "N12VariantPools11BucketSmallE", 24, &Variant::alloc_block_24, &Variant::free_block_24 },
	{ "N12VariantPools12BucketMediumE", 48, &Variant::alloc_block_48, &Variant::free_block_48 },
	{ "N12VariantPools11BucketLargeE", 64, &Variant::alloc_block_64, &Variant::free_block_64 },
};

constexpr size_t PAGE_BLOCKS = 4096;

} // namespace

TEST(VariantPools, PagesOf4096BlocksAreHandedOutFromTheirEnd) {
	for (const Pool &pool : pools) {
		SCOPED_TRACE(pool.block_size);
		// Take blocks until the pool adds a page: the blocks still free from
		// earlier use come first, and their number is not known here.
		std::vector<unsigned char *> taken;
		size_t jump_at = 0;
		uint64_t jump = 0;
		while (taken.size() < 3 * PAGE_BLOCKS) {
			const uint64_t before = Memory::get_usage();
			taken.push_back(static_cast<unsigned char *>(pool.take()));
			const uint64_t after = Memory::get_usage();
			if (after != before) {
				jump_at = taken.size() - 1;
				jump = after - before;
				break;
			}
		}
		ASSERT_NE(jump, 0u) << "no page was added";
		// One page of blocks, its free-slot array, and one more entry in the
		// page list and in the stack.
		EXPECT_EQ(jump, pool.block_size * PAGE_BLOCKS + sizeof(void *) * PAGE_BLOCKS + 2 * sizeof(void *));

		// The new page is handed out from its last block backwards, and it
		// lasts for exactly 4096 blocks.
		unsigned char *last = taken[jump_at];
		for (size_t i = 1; i < PAGE_BLOCKS; i++) {
			const uint64_t before = Memory::get_usage();
			taken.push_back(static_cast<unsigned char *>(pool.take()));
			ASSERT_EQ(Memory::get_usage(), before);
			ASSERT_EQ(taken.back(), last - i * pool.block_size);
		}
		const uint64_t before = Memory::get_usage();
		taken.push_back(static_cast<unsigned char *>(pool.take()));
		EXPECT_EQ(Memory::get_usage() - before, jump);

		// Blocks are writable in full and do not overlap.
		for (size_t i = 0; i < taken.size(); i++) {
			memset(taken[i], (int)(i & 0xFF), pool.block_size);
		}
		for (size_t i = 0; i < taken.size(); i++) {
			for (size_t b = 0; b < pool.block_size; b++) {
				ASSERT_EQ(taken[i][b], (unsigned char)(i & 0xFF));
			}
		}

		for (unsigned char *block : taken) {
			pool.give(block);
		}
		// Pages stay while the process runs.
		const uint64_t usage = Memory::get_usage();
		// The last block given back is the next one handed out.
		void *first = pool.take();
		void *second = pool.take();
		EXPECT_EQ(first, taken.back());
		EXPECT_EQ(second, taken[taken.size() - 2]);
		pool.give(first);
		pool.give(second);
		EXPECT_EQ(pool.take(), second);
		pool.give(second);
		EXPECT_EQ(Memory::get_usage(), usage);
	}
}

TEST(VariantPools, EachPooledTypeUsesItsPool) {
	struct Case {
		Variant value;
		const Pool *pool;
	};
	const Case cases[] = {
		{ Variant(Transform2D(1, 2, 3, 4, 5, 6)), &pools[0] },
		{ Variant(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), &pools[0] },
		{ Variant(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)), &pools[1] },
		{ Variant(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3))), &pools[1] },
		{ Variant(Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16))), &pools[2] },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.value.get_type()).to_utf8().get_data());
		// The block the pool hands out next is the one a new value gets.
		void *next = c.pool->take();
		c.pool->give(next);
		Variant copy = c.value;
		void *block;
		memcpy(&block, reinterpret_cast<const unsigned char *>(&copy) + 8, sizeof(block));
		EXPECT_EQ(block, next);
		// Clearing gives it back: it is handed out again.
		copy.clear();
		void *again = c.pool->take();
		EXPECT_EQ(again, next);
		c.pool->give(again);
	}
}

// What happens at exit is seen from a child process that ends through exit(),
// which runs the pools' destruction.

namespace {

// A Variant that is never destroyed, as one a leaking owner would keep.
alignas(Variant) unsigned char leaked_storage[sizeof(Variant)];

// Ends the child with code 3 as soon as a Variant pool reports at exit (other
// paged allocators, such as the name table's, may report on their own). The
// entry is never destroyed, so it is still there when the pools are.
void watch_exit_reports(void *, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
	if (p_error && strstr(p_error, "Pages in use exist at exit in PagedAllocator: N12VariantPools") != nullptr) {
		_exit(3);
	}
}

ErrorHandlerEntry exit_report_watch{ &watch_exit_reports, nullptr, nullptr };

} // namespace

TEST(VariantPoolsDeathTest, ALiveValueAtExitIsReportedWithItsBucket) {
	struct Case {
		Variant (*make)();
		const char *bucket;
	};
	const Case cases[] = {
		{ [] { return Variant(Transform2D()); }, "N12VariantPools11BucketSmallE" },
		{ [] { return Variant(Transform3D()); }, "N12VariantPools12BucketMediumE" },
		{ [] { return Variant(Projection()); }, "N12VariantPools11BucketLargeE" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bucket);
		EXPECT_EXIT(
				{
					new (leaked_storage) Variant(c.make());
					exit(0);
				},
				testing::ExitedWithCode(0), std::string("Pages in use exist at exit in PagedAllocator: ") + c.bucket);
	}
	// With leak reports off the pages are kept quietly.
	EXPECT_EXIT(
			{
				new (leaked_storage) Variant(Transform2D());
				CoreGlobals::leak_reporting_enabled = false;
				CoreGlobals::output_ready = true;
				add_error_handler(&exit_report_watch);
				exit(0);
			},
			testing::ExitedWithCode(0), "");
}

TEST(VariantPoolsDeathTest, NoReportWhenEveryBlockIsBack) {
	EXPECT_EXIT(
			{
				// The built-in constants (Transform2D.IDENTITY...) live in the
				// pools until the core shuts down, which exit() skips here.
				Variant::unregister_builtin_constants();
				CoreGlobals::output_ready = true;
				add_error_handler(&exit_report_watch);
				// More than a page, so that the pool has two pages to free.
				std::vector<void *> blocks;
				for (size_t i = 0; i < PAGE_BLOCKS + 1; i++) {
					blocks.push_back(Variant::alloc_block_24());
				}
				for (void *block : blocks) {
					Variant::free_block_24(block);
				}
				exit(0);
			},
			testing::ExitedWithCode(0), "");
}
