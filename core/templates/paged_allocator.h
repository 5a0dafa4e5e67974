#pragma once

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/os/spin_lock.h"
#include "core/typedefs.h"

#include <cstdio>
#include <type_traits>
#include <typeinfo>

// A pool for many small objects of one type. Memory comes in pages of
// page_size slots and freed slots are recycled through a stack, so alloc and
// free are a few array accesses. Slots never move: a pointer stays valid until
// it is freed. Pages are only given back by a reset or the destructor.
//
// Without thread_safe the owner serialises every call; with it a spin lock
// guards the bookkeeping (construction and destruction run outside it).
template <typename T, bool thread_safe = false>
class PagedAllocator {
	// Pages are carved from the engine allocator, whose blocks are 16-byte
	// aligned; a stricter type would get misaligned slots.
	static_assert(alignof(T) <= 16, "PagedAllocator slots are at most 16-byte aligned");

	struct NoLock {
		_FORCE_INLINE_ void lock() const {}
		_FORCE_INLINE_ void unlock() const {}
	};

	T **page_pool = nullptr;
	T ***available_pool = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0;

	uint32_t page_shift = 12;
	uint32_t page_mask = 0xFFF;
	uint32_t page_size = 4096;

	[[no_unique_address]] std::conditional_t<thread_safe, SpinLock, NoLock> spin_lock;

	// Holds the lock for a whole call, whichever way the call returns.
	class LockScope {
		const PagedAllocator *allocator;

	public:
		explicit LockScope(const PagedAllocator *p_allocator) :
				allocator(p_allocator) { allocator->spin_lock.lock(); }
		~LockScope() { allocator->spin_lock.unlock(); }
	};

	void _add_page() {
		const uint32_t pages_used = pages_allocated;

		// A page that cannot be had is fatal: handing out a slot without one
		// would write through a null or stale page pointer.
		T **new_page_pool = (T **)memrealloc(page_pool, sizeof(T *) * (pages_used + 1));
		CRASH_COND_MSG(new_page_pool == nullptr, "Out of memory while adding a page to PagedAllocator.");
		page_pool = new_page_pool;
		T ***new_available_pool = (T ***)memrealloc(available_pool, sizeof(T **) * (pages_used + 1));
		CRASH_COND_MSG(new_available_pool == nullptr, "Out of memory while adding a page to PagedAllocator.");
		available_pool = new_available_pool;

		T *page = (T *)memalloc(sizeof(T) * page_size);
		CRASH_COND_MSG(page == nullptr, "Out of memory while adding a page to PagedAllocator.");
		T **stack_page = (T **)memalloc(sizeof(T *) * page_size);
		CRASH_COND_MSG(stack_page == nullptr, "Out of memory while adding a page to PagedAllocator.");

		page_pool[pages_used] = page;
		available_pool[pages_used] = stack_page;
		pages_allocated = pages_used + 1;

		// The stack is empty, so the new slots all go to its first page.
		for (uint32_t i = 0; i < page_size; i++) {
			available_pool[0][i] = &page[i];
		}
		allocs_available += page_size;
	}

	void _reset(bool p_allow_unfreed) {
		if (!p_allow_unfreed || !std::is_trivially_destructible_v<T>) {
			ERR_FAIL_COND(allocs_available < pages_allocated * page_size);
		}
		if (pages_allocated) {
			for (uint32_t i = 0; i < pages_allocated; i++) {
				memfree(page_pool[i]);
				memfree(available_pool[i]);
			}
			memfree(page_pool);
			memfree(available_pool);
			page_pool = nullptr;
			available_pool = nullptr;
			pages_allocated = 0;
			allocs_available = 0;
		}
	}

public:
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		T *slot;
		{
			LockScope scope(this);
			if (unlikely(allocs_available == 0)) {
				_add_page();
			}
			allocs_available--;
			slot = available_pool[allocs_available >> page_shift][allocs_available & page_mask];
		}
		memnew_placement(slot, T(std::forward<Args>(p_args)...));
		return slot;
	}

	void free(T *p_mem) {
		p_mem->~T();
		LockScope scope(this);
		available_pool[allocs_available >> page_shift][allocs_available & page_mask] = p_mem;
		allocs_available++;
	}

	// Frees every page, but only when no element is live (or, with
	// p_allow_unfreed, when the live ones need no destruction and can be
	// dropped).
	void reset(bool p_allow_unfreed = false) {
		LockScope scope(this);
		_reset(p_allow_unfreed);
	}

	// The page size is fixed once the first page exists. It must be a power of
	// two: slots are found by shift and mask.
	void configure(uint32_t p_page_size) {
		LockScope scope(this);
		ERR_FAIL_COND(page_pool != nullptr);
		ERR_FAIL_COND(!is_power_of_2(p_page_size));
		page_size = p_page_size;
		page_mask = p_page_size - 1;
		page_shift = (uint32_t)get_shift_from_power_of_2(p_page_size);
	}

	PagedAllocator() = default;

	~PagedAllocator() {
		LockScope scope(this);
		if (allocs_available < pages_allocated * page_size) {
			// Live elements keep their pages: an owner that outlives this
			// allocator's static storage may still reach them until exit.
			if (CoreGlobals::leak_reporting_enabled) {
				// T is named as its run-time type information spells it.
				char text[1024];
				snprintf(text, sizeof(text), "Pages in use exist at exit in PagedAllocator: %s", typeid(T).name());
				ERR_PRINT(text);
			}
			return;
		}
		_reset(false);
	}
};
