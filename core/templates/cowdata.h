#pragma once

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/templates/span.h"
#include "core/typedefs.h"

#include <atomic>
#include <initializer_list>
#include <limits>
#include <type_traits>

template <typename T>
class Vector;
class String;
class CharBuffer;
class Char16Buffer;

bool verbose_output_enabled();

// Copy-on-write element storage. One pointer to a block whose 24-byte header
// (reference count, capacity, size) precedes the elements. Copies share the
// block; the first write through a shared block makes a private copy.
template <typename T>
class CowData {
	template <typename TV>
	friend class Vector;
	friend class String;
	friend class CharBuffer;
	friend class Char16Buffer;

public:
	using Size = int64_t;
	using USize = uint64_t;

	static constexpr USize HEADER_SIZE = 3 * sizeof(uint64_t);

private:
	struct Header {
		std::atomic<uint64_t> refcount;
		uint64_t capacity;
		uint64_t size;
	};
	static_assert(sizeof(Header) == HEADER_SIZE);

	// Null is the empty array: nothing allocated.
	T *_ptr = nullptr;

	_FORCE_INLINE_ static Header *_header_of(T *p_ptr) {
		return reinterpret_cast<Header *>(reinterpret_cast<uint8_t *>(p_ptr) - HEADER_SIZE);
	}
	_FORCE_INLINE_ Header *_get_header() const { return _header_of(_ptr); }
	_FORCE_INLINE_ USize _get_capacity() const { return _ptr ? _get_header()->capacity : 0; }
	_FORCE_INLINE_ USize _get_refcount() const { return _ptr ? _get_header()->refcount.load(std::memory_order_acquire) : 0; }

	// Bytes of a block for the given capacity, or 0 when they do not fit in
	// 64 bits (treated as out of memory).
	static USize _block_bytes(USize p_capacity) {
		if (p_capacity > (std::numeric_limits<USize>::max() - HEADER_SIZE) / sizeof(T)) {
			return 0;
		}
		return HEADER_SIZE + p_capacity * sizeof(T);
	}

	static USize _grow_capacity(USize p_capacity, USize p_needed) {
		if (p_needed <= p_capacity) {
			return p_capacity;
		}
		return MAX(MAX(p_needed, p_capacity + (p_capacity + 1) / 2), (USize)2);
	}

	static USize _shrink_capacity(USize p_capacity, USize p_size) {
		if (p_size < (p_capacity >> 2)) {
			return p_size + (p_size + 1) / 2;
		}
		return p_capacity;
	}

	static void _destroy(T *p_elems, USize p_count) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (USize i = 0; i < p_count; i++) {
				p_elems[i].~T();
			}
		}
	}

	static void _copy_construct(T *p_dst, const T *p_src, USize p_count) {
		if constexpr (std::is_trivially_copyable_v<T>) {
			if (p_count) {
				memcpy((void *)p_dst, (const void *)p_src, p_count * sizeof(T));
			}
		} else {
			for (USize i = 0; i < p_count; i++) {
				memnew_placement(&p_dst[i], T(p_src[i]));
			}
		}
	}

	// Allocates a fresh block of exactly the given capacity: count 1, size 0.
	Error _alloc_exact(USize p_capacity) {
		USize bytes = _block_bytes(p_capacity);
		uint8_t *mem_new = bytes ? static_cast<uint8_t *>(Memory::alloc_static(bytes, false)) : nullptr;
		ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);

		Header *header = reinterpret_cast<Header *>(mem_new);
		new (&header->refcount) std::atomic<uint64_t>();
		header->refcount.store(1, std::memory_order_release);
		header->capacity = p_capacity;
		header->size = 0;
		_ptr = reinterpret_cast<T *>(mem_new + HEADER_SIZE);
		return OK;
	}

	// Resizes the private block in place (contents move bitwise).
	Error _realloc_exact(USize p_capacity) {
		USize bytes = _block_bytes(p_capacity);
		uint8_t *mem_new = bytes ? static_cast<uint8_t *>(Memory::realloc_static(_get_header(), bytes, false)) : nullptr;
		ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);

		reinterpret_cast<Header *>(mem_new)->capacity = p_capacity;
		_ptr = reinterpret_cast<T *>(mem_new + HEADER_SIZE);
		return OK;
	}

	// Drops one reference to the given block; the last holder destroys the
	// elements and frees it.
	static void _release_block(T *p_ptr) {
		Header *header = _header_of(p_ptr);
		if (header->refcount.fetch_sub(1, std::memory_order_acq_rel) != 1) {
			return;
		}
		_destroy(p_ptr, header->size);
		header->refcount.~atomic();
		Memory::free_static(header, false);
	}

	Error _copy_to_new_buffer(USize p_capacity, USize p_head, USize p_gap, USize p_tail) {
		T *old = _ptr;
		USize old_size = old ? _header_of(old)->size : 0;
		_ptr = nullptr;

		Error err = _alloc_exact(p_capacity);
		if (err != OK) {
			_ptr = old;
			return err;
		}

		_copy_construct(_ptr, old, p_head);
		_copy_construct(_ptr + p_head + p_gap, old + (old_size - p_tail), p_tail);
		_get_header()->size = p_head + p_gap + p_tail;

		if (old) {
			_release_block(old);
		}
		return OK;
	}

	void _ref(const CowData &p_from);

	void _construct_new(USize p_from, USize p_to, bool p_initialize) {
		if constexpr (!std::is_trivially_constructible_v<T>) {
			for (USize i = p_from; i < p_to; i++) {
				memnew_placement(&_ptr[i], T);
			}
		} else if (p_initialize && p_to > p_from) {
			memset((void *)(_ptr + p_from), 0, (p_to - p_from) * sizeof(T));
		}
	}

	// True when p_val lives inside this array's block (it could move while
	// the block grows, so the caller copies it first).
	bool _is_own_element(const T &p_val) const {
		return _ptr && &p_val >= _ptr && &p_val < _ptr + _get_header()->capacity;
	}

	template <typename V>
	Error _push_back(V &&p_val);
	template <typename V>
	Error _insert(Size p_pos, V &&p_val);

public:
	void _unref();
	Error _copy_on_write();

	_FORCE_INLINE_ Size size() const { return _ptr ? (Size)_get_header()->size : 0; }
	_FORCE_INLINE_ USize capacity() const { return _get_capacity(); }
	_FORCE_INLINE_ bool is_empty() const { return size() == 0; }
	_FORCE_INLINE_ const T *ptr() const { return _ptr; }

	_FORCE_INLINE_ T *ptrw() {
		CRASH_COND(_copy_on_write());
		return _ptr;
	}

	_FORCE_INLINE_ const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}

	void set(Size p_index, const T &p_elem) {
		ERR_FAIL_INDEX(p_index, size());
		CRASH_COND(_copy_on_write());
		_ptr[p_index] = p_elem;
	}

	// With p_initialize, new slots of trivially constructible types are
	// zero-filled instead of left as they are.
	template <bool p_initialize = false>
	Error resize(Size p_size);
	Error resize_initialized(Size p_size) { return resize<true>(p_size); }
	Error reserve(Size p_min_capacity);

	Error push_back(const T &p_val) { return _push_back(p_val); }
	Error push_back(T &&p_val) { return _push_back(std::move(p_val)); }
	Error insert(Size p_pos, const T &p_val) {
		Size new_size = size() + 1;
		ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
		return _insert(p_pos, p_val);
	}
	Error insert(Size p_pos, T &&p_val) {
		Size new_size = size() + 1;
		ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);
		return _insert(p_pos, std::move(p_val));
	}
	void remove_at(Size p_index);

	void move_from(CowData &p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		_unref();
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}

	Size find(const T &p_val, Size p_from = 0) const {
		if (p_from < 0) {
			return -1;
		}
		Size s = size();
		for (Size i = p_from; i < s; i++) {
			if (_ptr[i] == p_val) {
				return i;
			}
		}
		return -1;
	}

	Span<T> span() const { return Span<T>(_ptr, size()); }

	_FORCE_INLINE_ CowData() = default;
	_FORCE_INLINE_ ~CowData() { _unref(); }
	_FORCE_INLINE_ CowData(const CowData &p_from) { _ref(p_from); }
	_FORCE_INLINE_ CowData(CowData &&p_from) { move_from(p_from); }
	CowData(std::initializer_list<T> p_init);

	_FORCE_INLINE_ CowData &operator=(const CowData &p_from) {
		_ref(p_from);
		return *this;
	}
	_FORCE_INLINE_ CowData &operator=(CowData &&p_from) {
		move_from(p_from);
		return *this;
	}
};

template <typename T>
void CowData<T>::_unref() {
	if (!_ptr) {
		return;
	}
	Header *header = _get_header();
	if (header->refcount.fetch_sub(1, std::memory_order_acq_rel) != 1) {
		_ptr = nullptr;
		return;
	}

	// This was the last holder.
	T *old = _ptr;
	USize old_size = header->size;
	_ptr = nullptr;
	_destroy(old, old_size);
	header->refcount.~atomic();
	Memory::free_static(header, false);

	// An element's destructor must not have stored into this CowData.
	ERR_FAIL_COND_MSG(_ptr != nullptr, "Internal bug, please report: CowData was modified during destruction.");
}

template <typename T>
void CowData<T>::_ref(const CowData &p_from) {
	if (_ptr == p_from._ptr) {
		return;
	}

	// Take the new reference before releasing the old block: p_from may live
	// inside that block (an array holding arrays), and releasing it first
	// would destroy the value being copied.
	T *from = p_from._ptr;
	if (from) {
		// Take a reference only while the block is alive: a count of 0 means
		// its last holder is destroying it, and a count at the maximum cannot
		// grow.
		std::atomic<uint64_t> &rc = _header_of(from)->refcount;
		uint64_t count = rc.load(std::memory_order_acquire);
		while (true) {
			if (count == 0 || count == std::numeric_limits<uint64_t>::max()) {
				from = nullptr;
				break;
			}
			if (rc.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
				break;
			}
		}
	}

	_unref();
	_ptr = from;
}

template <typename T>
Error CowData<T>::_copy_on_write() {
	if (!_ptr || _get_refcount() == 1) {
		return OK;
	}
	USize s = (USize)size();
	return _copy_to_new_buffer(_get_capacity(), s, 0, 0);
}

template <typename T>
template <bool p_initialize>
Error CowData<T>::resize(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);

	Size current = size();
	if (p_size == current) {
		return OK;
	}
	if (p_size == 0) {
		_unref();
		return OK;
	}

	USize n = (USize)p_size;
	USize c = _get_capacity();

	if (p_size < current) {
		USize new_capacity = _shrink_capacity(c, n);
		if (_get_refcount() > 1) {
			return _copy_to_new_buffer(new_capacity, n, 0, 0);
		}
		_destroy(_ptr + n, (USize)current - n);
		if (new_capacity < c) {
			Error err = _realloc_exact(new_capacity);
			CRASH_COND(err);
		}
		_get_header()->size = n;
		return OK;
	}

	// Growing.
	if (!_ptr) {
		Error err = _alloc_exact(MAX(n, (USize)2));
		if (err != OK) {
			return err;
		}
	} else if (_get_refcount() > 1) {
		Error err = _copy_to_new_buffer(_grow_capacity(c, n), (USize)current, 0, 0);
		if (err != OK) {
			return err;
		}
	} else if (c < n) {
		Error err = _realloc_exact(_grow_capacity(c, n));
		if (err != OK) {
			return err;
		}
	}

	_construct_new((USize)current, n, p_initialize);
	_get_header()->size = n;
	return OK;
}

template <typename T>
Error CowData<T>::reserve(Size p_min_capacity) {
	if (p_min_capacity < size()) {
		if (verbose_output_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		return OK;
	}
	if (!_ptr) {
		if (p_min_capacity <= 0) {
			return OK;
		}
		return _alloc_exact((USize)p_min_capacity);
	}
	if ((USize)p_min_capacity <= _get_capacity()) {
		return OK;
	}
	if (_get_refcount() > 1) {
		return _copy_to_new_buffer((USize)p_min_capacity, (USize)size(), 0, 0);
	}
	return _realloc_exact((USize)p_min_capacity);
}

template <typename T>
template <typename V>
Error CowData<T>::_push_back(V &&p_val) {
	if (_is_own_element(p_val)) {
		// The block may move while it grows: take the value out first.
		T copy(std::forward<V>(p_val));
		return _push_back(std::move(copy));
	}

	USize n = (USize)size() + 1;
	if (!_ptr) {
		Error err = _alloc_exact(2);
		if (err != OK) {
			return err;
		}
	} else if (_get_refcount() > 1) {
		Error err = _copy_to_new_buffer(_grow_capacity(_get_capacity(), n), n - 1, 1, 0);
		if (err != OK) {
			return err;
		}
	} else if (_get_capacity() < n) {
		Error err = _realloc_exact(_grow_capacity(_get_capacity(), n));
		if (err != OK) {
			return err;
		}
	}

	memnew_placement(&_ptr[n - 1], T(std::forward<V>(p_val)));
	_get_header()->size = n;
	return OK;
}

template <typename T>
template <typename V>
Error CowData<T>::_insert(Size p_pos, V &&p_val) {
	// The position has been checked by insert().
	if (_is_own_element(p_val)) {
		// The elements move while the block grows and shifts.
		T copy(std::forward<V>(p_val));
		return _insert(p_pos, std::move(copy));
	}

	Size new_size = size() + 1;

	if (!_ptr) {
		return _push_back(std::forward<V>(p_val));
	}

	USize n = (USize)new_size;
	USize pos = (USize)p_pos;
	if (_get_refcount() > 1) {
		Error err = _copy_to_new_buffer(_grow_capacity(_get_capacity(), n), pos, 1, n - 1 - pos);
		if (err != OK) {
			return err;
		}
	} else {
		if (_get_capacity() < n) {
			Error err = _realloc_exact(_grow_capacity(_get_capacity(), n));
			if (err != OK) {
				return err;
			}
		}
		// Elements may always be moved bitwise.
		memmove((void *)(_ptr + pos + 1), (const void *)(_ptr + pos), (n - 1 - pos) * sizeof(T));
		_get_header()->size = n;
	}

	memnew_placement(&_ptr[pos], T(std::forward<V>(p_val)));
	return OK;
}

template <typename T>
void CowData<T>::remove_at(Size p_index) {
	Size prev_size = size();
	ERR_FAIL_INDEX(p_index, prev_size);

	if (prev_size == 1) {
		_unref();
		return;
	}

	USize n = (USize)prev_size - 1;
	USize idx = (USize)p_index;
	USize new_capacity = _shrink_capacity(_get_capacity(), n);
	if (_get_refcount() > 1) {
		Error err = _copy_to_new_buffer(new_capacity, idx, 0, n - idx);
		CRASH_COND(err);
		return;
	}

	_ptr[idx].~T();
	memmove((void *)(_ptr + idx), (const void *)(_ptr + idx + 1), (n - idx) * sizeof(T));
	if (new_capacity < _get_capacity()) {
		Error err = _realloc_exact(new_capacity);
		CRASH_COND(err);
	}
	_get_header()->size = n;
}

template <typename T>
CowData<T>::CowData(std::initializer_list<T> p_init) {
	if (p_init.size() == 0) {
		return;
	}
	CRASH_COND(_alloc_exact(p_init.size()));
	_copy_construct(_ptr, p_init.begin(), p_init.size());
	_get_header()->size = p_init.size();
}
