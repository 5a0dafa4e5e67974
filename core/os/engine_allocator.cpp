#include "core/os/engine_allocator.h"

#include "core/error/error_macros.h"

#include <cstdlib>
#include <limits>

void *operator new(size_t p_size, const char *p_description) {
	(void)p_description;
	return Memory::alloc_static(p_size, false);
}

void *operator new(size_t p_size, void *(*p_allocfunc)(size_t p_size)) {
	return p_allocfunc(p_size);
}

void operator delete(void *p_mem, const char *p_description) {
	(void)p_description;
	Memory::free_static(p_mem, false);
}

void operator delete(void *p_mem, void *(*p_allocfunc)(size_t p_size)) {
	(void)p_allocfunc;
	Memory::free_static(p_mem, false);
}

void Memory::_raise_peak(uint64_t p_now) {
	uint64_t peak = max_usage.load(std::memory_order_acquire);
	while (peak < p_now && !max_usage.compare_exchange_weak(peak, p_now, std::memory_order_acq_rel, std::memory_order_acquire)) {
		// compare_exchange_weak reloaded the peak; try again while it is still lower.
	}
}

static inline uint64_t *_header_of(void *p_ptr) {
	return reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(p_ptr) - Memory::HEADER_SIZE);
}

void *Memory::alloc_static(size_t p_bytes, bool p_pad_align, bool p_zeroed) {
	(void)p_pad_align;
	void *mem = nullptr;
	// A size whose header would not fit is treated as a failed allocation
	// rather than wrapping around to a tiny block.
	if (p_bytes <= std::numeric_limits<size_t>::max() - HEADER_SIZE) {
		mem = p_zeroed ? calloc(1, p_bytes + HEADER_SIZE) : malloc(p_bytes + HEADER_SIZE);
	}
	ERR_FAIL_NULL_V(mem, nullptr);

	*static_cast<uint64_t *>(mem) = p_bytes;
	uint64_t now = mem_usage.fetch_add(p_bytes, std::memory_order_acq_rel) + p_bytes;
	_raise_peak(now);
	return static_cast<uint8_t *>(mem) + HEADER_SIZE;
}

void *Memory::alloc_static(size_t p_bytes, bool p_pad_align) {
	return alloc_static(p_bytes, p_pad_align, false);
}

void *Memory::alloc_static_zeroed(size_t p_bytes, bool p_pad_align) {
	return alloc_static(p_bytes, p_pad_align, true);
}

void *Memory::realloc_static(void *p_memory, size_t p_bytes, bool p_pad_align) {
	if (p_memory == nullptr) {
		return alloc_static(p_bytes, p_pad_align);
	}

	uint64_t *header = _header_of(p_memory);
	uint64_t old_size = *header;
	if (old_size < p_bytes) {
		uint64_t now = mem_usage.fetch_add(p_bytes - old_size, std::memory_order_acq_rel) + (p_bytes - old_size);
		_raise_peak(now);
	} else {
		mem_usage.fetch_sub(old_size - p_bytes, std::memory_order_acq_rel);
	}

	if (p_bytes == 0) {
		free(header);
		return nullptr;
	}

	// The header keeps the new size even if the resize fails: the counters
	// already include it, so releasing the old block later stays balanced.
	*header = p_bytes;
	void *mem = p_bytes > std::numeric_limits<size_t>::max() - HEADER_SIZE ? nullptr : realloc(header, p_bytes + HEADER_SIZE);
	ERR_FAIL_NULL_V(mem, nullptr);

	*static_cast<uint64_t *>(mem) = p_bytes;
	return static_cast<uint8_t *>(mem) + HEADER_SIZE;
}

void Memory::free_static(void *p_ptr, bool p_pad_align) {
	(void)p_pad_align;
	ERR_FAIL_NULL(p_ptr);

	uint64_t *header = _header_of(p_ptr);
	mem_usage.fetch_sub(*header, std::memory_order_acq_rel);
	free(header);
}

void *Memory::alloc_aligned(size_t p_bytes, size_t p_alignment) {
	if (p_bytes > std::numeric_limits<size_t>::max() - p_alignment - 3) {
		return nullptr;
	}
	void *start = malloc(p_bytes + p_alignment + 3);
	if (start == nullptr) {
		return nullptr;
	}
	uintptr_t base = reinterpret_cast<uintptr_t>(start);
	uintptr_t aligned = (base + p_alignment + 3) & ~(uintptr_t)(p_alignment - 1);
	uint32_t offset = (uint32_t)(aligned - base);
	memcpy(reinterpret_cast<uint8_t *>(aligned) - sizeof(uint32_t), &offset, sizeof(uint32_t));
	return reinterpret_cast<void *>(aligned);
}

void *Memory::realloc_aligned(void *p_memory, size_t p_bytes, size_t p_prev_bytes, size_t p_alignment) {
	if (p_memory == nullptr) {
		return alloc_aligned(p_bytes, p_alignment);
	}
	void *mem = alloc_aligned(p_bytes, p_alignment);
	if (mem == nullptr) {
		return nullptr;
	}
	memcpy(mem, p_memory, MIN(p_prev_bytes, p_bytes));
	free_aligned(p_memory);
	return mem;
}

void Memory::free_aligned(void *p_memory) {
	uint32_t offset;
	memcpy(&offset, static_cast<uint8_t *>(p_memory) - sizeof(uint32_t), sizeof(uint32_t));
	free(static_cast<uint8_t *>(p_memory) - offset);
}

uint64_t Memory::get_usage() {
	return mem_usage.load(std::memory_order_acquire);
}

uint64_t Memory::get_peak_usage() {
	return max_usage.load(std::memory_order_acquire);
}

uint64_t Memory::get_available() {
	return std::numeric_limits<uint64_t>::max();
}
