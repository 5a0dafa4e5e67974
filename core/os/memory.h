#pragma once

#include "core/typedefs.h"

#include <atomic>
#include <new>
#include <type_traits>

// The engine allocator. Counted blocks carry a 16-byte header holding the
// size asked for, so that current and peak usage can be tracked without a
// lock. Aligned blocks are for external libraries and are not counted.
class Memory {
	static inline std::atomic<uint64_t> mem_usage{ 0 };
	static inline std::atomic<uint64_t> max_usage{ 0 };

	static void _raise_peak(uint64_t p_now);
	// The one counted allocation path, so that a failure reads the same
	// whichever entry asked.
	static void *alloc_static(size_t p_bytes, bool p_pad_align, bool p_zeroed);

public:
	static constexpr size_t HEADER_SIZE = 16;

	static void *alloc_static(size_t p_bytes, bool p_pad_align = false);
	static void *alloc_static_zeroed(size_t p_bytes, bool p_pad_align = false);
	static void *realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align = false);
	static void free_static(void *p_ptr, bool p_pad_align = false);

	static void *alloc_aligned(size_t p_bytes, size_t p_alignment);
	static void *realloc_aligned(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment);
	static void free_aligned(void *p_memory);

	static uint64_t get_usage();
	static uint64_t get_peak_usage();
	static uint64_t get_available();
};

// Placement forms used by object creation: one takes a description text
// (ignored) and allocates from the engine allocator, the other calls the
// given allocation function.
void *operator new(size_t p_size, const char *p_description);
void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size));
// Matching deletes, used only when a constructor throws (the engine's code
// does not), so that the compiler has a way to release the block.
void operator delete(void *p_mem, const char *p_description);
void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size));

#define memalloc(m_size) Memory::alloc_static(m_size)
#define memalloc_zeroed(m_size) Memory::alloc_static_zeroed(m_size)
#define memrealloc(m_mem, m_size) Memory::realloc_static(m_mem, m_size)
#define memfree(m_mem) Memory::free_static(m_mem)

#define memnew(m_class) (new ("") m_class)
#define memnew_allocator(m_class, m_allocator) (new (m_allocator::alloc) m_class)
// The cast keeps a char * target from selecting the description-taking
// allocating form instead of placement new.
#define memnew_placement(m_placement, m_class) (new (static_cast<void *>(m_placement)) m_class)

// Destroys an object made with memnew and returns its block to the allocator.
template <typename T>
void memdelete(T *p_class) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(p_class, false);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	A::free(p_class);
}

#define memdelete_notnull(m_v) \
	{                          \
		if (m_v) {             \
			memdelete(m_v);    \
		}                      \
	}

// Allocator adaptor for containers that take an allocator class.
class DefaultAllocator {
public:
	_FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	_FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};
