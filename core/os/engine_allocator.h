#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <atomic>
#include <limits>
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

// Objects finish their construction once the constructors of every class
// have run (type record, post-initialization notification).
class Object;
void postinitialize_handler(Object *p_object);
_FORCE_INLINE_ void postinitialize_handler(const void *) {}

template <typename T>
_FORCE_INLINE_ T *_post_initialize(T *p_obj) {
	postinitialize_handler(p_obj);
	return p_obj;
}

#define memnew(m_class) _post_initialize(new ("") m_class)
#define memnew_allocator(m_class, m_allocator) _post_initialize(new (m_allocator::alloc) m_class)
// The cast keeps a char * target from selecting the description-taking
// allocating form instead of placement new.
#define memnew_placement(m_placement, m_class) (new (static_cast<void *>(m_placement)) m_class)

// Objects are asked first and may refuse their deletion (Object's predelete
// step); anything else may always be deleted.
bool predelete_handler(Object *p_object);
_FORCE_INLINE_ bool predelete_handler(const void *) {
	return true;
}

// Destroys an object made with memnew and returns its block to the allocator,
// unless the object refuses its deletion.
template <typename T>
void memdelete(T *p_class) {
	if (!predelete_handler(p_class)) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		p_class->~T();
	}
	Memory::free_static(p_class, false);
}

template <typename T, typename A>
void memdelete_allocator(T *p_class) {
	if (!predelete_handler(p_class)) {
		return;
	}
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

// Arrays of elements in one counted block. The element count goes into the
// spare second word of the block's header, so that the matching delete knows
// how many elements to destroy and Memory::free_static alone still releases
// the block. No elements means no block: the result is null. With p_zeroed
// the block is zero-filled before the elements are constructed, which is the
// only initialisation that trivially constructible elements get.
template <typename T>
T *memnew_arr_template(size_t p_elements, bool p_zeroed = false) {
	static_assert(alignof(T) <= Memory::HEADER_SIZE, "array elements are at most 16-byte aligned");
	if (p_elements == 0) {
		return nullptr;
	}

	void *mem = nullptr;
	// A byte count that would wrap around is an allocation that cannot be made.
	if (p_elements <= std::numeric_limits<size_t>::max() / sizeof(T)) {
		const size_t bytes = p_elements * sizeof(T);
		mem = p_zeroed ? Memory::alloc_static_zeroed(bytes, true) : Memory::alloc_static(bytes, true);
	}
	ERR_FAIL_NULL_V(mem, nullptr);

	*(static_cast<uint64_t *>(mem) - 1) = (uint64_t)p_elements;
	T *elems = static_cast<T *>(mem);
	if constexpr (!std::is_trivially_constructible_v<T>) {
		for (size_t i = 0; i < p_elements; i++) {
			memnew_placement(&elems[i], T);
		}
	}
	return elems;
}

// Destroys the elements of an array made with memnew_arr_template, in order,
// and releases its block. Null (the array of no elements) does nothing.
template <typename T>
void memdelete_arr(T *p_class) {
	if (p_class == nullptr) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		const uint64_t count = *(reinterpret_cast<const uint64_t *>(p_class) - 1);
		for (uint64_t i = 0; i < count; i++) {
			p_class[i].~T();
		}
	}
	Memory::free_static(p_class, true);
}

// Allocator adaptor for containers that take an allocator class.
class DefaultAllocator {
public:
	_FORCE_INLINE_ static void *alloc(size_t p_memory) { return Memory::alloc_static(p_memory, false); }
	_FORCE_INLINE_ static void free(void *p_ptr) { Memory::free_static(p_ptr, false); }
};
