#pragma once

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/string/print_string.h"
#include "core/typedefs.h"

#include <limits>
#include <type_traits>

// Growable array owned by one holder: no reference count, no copy on write,
// no header in the block, so an element access is a bounds check and an
// offset. The tight form reserves exactly what is asked for instead of
// growing geometrically, for sizes known in advance.
template <typename T, bool tight = false>
class LocalVector {
	uint32_t count = 0;
	uint32_t capacity = 0;
	// Only elements 0 to count - 1 are constructed; the rest is raw memory.
	T *data = nullptr;

	static void _destroy_range(T *p_elems, uint32_t p_from, uint32_t p_to) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (uint32_t i = p_from; i < p_to; i++) {
				p_elems[i].~T();
			}
		}
	}

	// True when p_val is one of this vector's elements: it could move or be
	// overwritten while the vector changes, so callers work on a copy.
	bool _is_own_element(const T &p_val) const {
		return data != nullptr && &p_val >= data && &p_val < data + count;
	}

	// Placement targets are passed as void *: a char * would select the
	// engine's allocating operator new(size_t, const char *) instead.

	// Copies into a block of this vector's own; nothing is shared.
	void _copy_from(const LocalVector &p_from) {
		reserve(p_from.count);
		for (uint32_t i = 0; i < p_from.count; i++) {
			memnew_placement(static_cast<void *>(&data[i]), T(p_from.data[i]));
		}
		count = p_from.count;
	}

	int64_t _find(const T &p_val) const {
		for (uint32_t i = 0; i < count; i++) {
			if (data[i] == p_val) {
				return i;
			}
		}
		return -1;
	}

public:
	_FORCE_INLINE_ uint32_t size() const { return count; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }
	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity; }
	_FORCE_INLINE_ T *ptr() { return data; }
	_FORCE_INLINE_ const T *ptr() const { return data; }

	void reserve(uint32_t p_size) {
		if (capacity < p_size) {
			if constexpr (tight) {
				capacity = p_size;
			} else {
				// Worked in 64 bits so that a capacity near the 32-bit limit
				// cannot wrap to a block smaller than the one asked for.
				const uint64_t grown = (uint64_t)capacity + (capacity + 1ull) / 2;
				const uint64_t clamped = MIN(grown, (uint64_t)std::numeric_limits<uint32_t>::max());
				capacity = MAX(MAX((uint32_t)clamped, p_size), (uint32_t)2);
			}
			data = static_cast<T *>(Memory::realloc_static(data, (size_t)capacity * sizeof(T), false));
			CRASH_COND_MSG(!data, "Out of memory");
		} else if (p_size < count) {
			if (verbose_output_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
		}
	}

	void resize(uint32_t p_size) {
		if (p_size < count) {
			_destroy_range(data, p_size, count);
		} else if (p_size > count) {
			reserve(p_size);
			if constexpr (!std::is_trivially_constructible_v<T>) {
				for (uint32_t i = count; i < p_size; i++) {
					memnew_placement(static_cast<void *>(&data[i]), T);
				}
			}
		}
		count = p_size;
	}

	void clear() { resize(0); }

	void push_back(const T &p_elem) {
		if (unlikely(_is_own_element(p_elem))) {
			// Growing may move the block out from under the reference.
			T copy(p_elem);
			push_back(copy);
			return;
		}
		if (unlikely(count == capacity)) {
			reserve(count + 1);
		}
		memnew_placement(static_cast<void *>(&data[count]), T(p_elem));
		count++;
	}

	void insert(uint32_t p_pos, const T &p_val) {
		ERR_FAIL_UNSIGNED_INDEX(p_pos, count + 1);
		if (p_pos == count) {
			push_back(p_val);
			return;
		}
		if (unlikely(_is_own_element(p_val))) {
			// The shift below would overwrite or move the source.
			T copy(p_val);
			insert(p_pos, copy);
			return;
		}
		resize(count + 1);
		for (uint32_t i = count - 1; i > p_pos; i--) {
			data[i] = data[i - 1];
		}
		data[p_pos] = p_val;
	}

	void remove_at(uint32_t p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		for (uint32_t i = p_index; i < count; i++) {
			data[i] = data[i + 1];
		}
		_destroy_range(data, count, count + 1);
	}

	// Constant time: the last element takes the removed one's slot.
	void remove_at_unordered(uint32_t p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		if (count > p_index) {
			data[p_index] = data[count];
		}
		_destroy_range(data, count, count + 1);
	}

	bool erase(const T &p_val) {
		const int64_t idx = _find(p_val);
		if (idx < 0) {
			return false;
		}
		remove_at((uint32_t)idx);
		return true;
	}

	bool erase_unordered(const T &p_val) {
		const int64_t idx = _find(p_val);
		if (idx < 0) {
			return false;
		}
		remove_at_unordered((uint32_t)idx);
		return true;
	}

	_FORCE_INLINE_ T &operator[](uint32_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	_FORCE_INLINE_ const T &operator[](uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	_FORCE_INLINE_ T *begin() { return data; }
	_FORCE_INLINE_ T *end() { return data + count; }
	_FORCE_INLINE_ const T *begin() const { return data; }
	_FORCE_INLINE_ const T *end() const { return data + count; }

	LocalVector() = default;

	LocalVector(const LocalVector &p_from) { _copy_from(p_from); }

	LocalVector(LocalVector &&p_from) :
			count(p_from.count), capacity(p_from.capacity), data(p_from.data) {
		p_from.count = 0;
		p_from.capacity = 0;
		p_from.data = nullptr;
	}

	LocalVector &operator=(const LocalVector &p_from) {
		if (this != &p_from) {
			clear();
			_copy_from(p_from);
		}
		return *this;
	}

	LocalVector &operator=(LocalVector &&p_from) {
		if (this != &p_from) {
			_reset();
			count = p_from.count;
			capacity = p_from.capacity;
			data = p_from.data;
			p_from.count = 0;
			p_from.capacity = 0;
			p_from.data = nullptr;
		}
		return *this;
	}

	~LocalVector() { _reset(); }

private:
	void _reset() {
		if (data) {
			_destroy_range(data, 0, count);
			Memory::free_static(data, false);
			data = nullptr;
		}
		count = 0;
		capacity = 0;
	}
};
