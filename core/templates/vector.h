#pragma once

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"

#include <initializer_list>

template <typename T>
class Vector;

// Writable indexed access of a Vector: copies on write, then returns the
// element. It is stateless and shares the Vector's address.
template <typename T>
class VectorWriteProxy {
public:
	_FORCE_INLINE_ T &operator[](typename CowData<T>::Size p_index) {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());

		return ((Vector<T> *)(this))->_cowdata.ptrw()[p_index];
	}
};

// The general copy-on-write array.
template <typename T>
class Vector {
	friend class VectorWriteProxy<T>;

public:
	[[no_unique_address]] VectorWriteProxy<T> write;
	using Size = typename CowData<T>::Size;

private:
	CowData<T> _cowdata;

public:
	// Reads never copy.
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ uint64_t capacity() const { return _cowdata.capacity(); }
	_FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }

	_FORCE_INLINE_ Error resize(Size p_size) { return _cowdata.resize(p_size); }
	_FORCE_INLINE_ Error resize_initialized(Size p_size) { return _cowdata.resize_initialized(p_size); }
	_FORCE_INLINE_ Error reserve(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		return _cowdata.reserve(p_size);
	}
	_FORCE_INLINE_ void clear() { _cowdata._unref(); }

	_FORCE_INLINE_ Error push_back(const T &p_elem) { return _cowdata.push_back(p_elem); }
	_FORCE_INLINE_ Error push_back(T &&p_elem) { return _cowdata.push_back(std::move(p_elem)); }
	_FORCE_INLINE_ Error append(const T &p_elem) { return push_back(p_elem); }
	_FORCE_INLINE_ Error insert(Size p_pos, const T &p_val) { return _cowdata.insert(p_pos, p_val); }
	_FORCE_INLINE_ Error insert(Size p_pos, T &&p_val) { return _cowdata.insert(p_pos, std::move(p_val)); }
	_FORCE_INLINE_ void remove_at(Size p_index) { _cowdata.remove_at(p_index); }

	// Removes the first element equal to p_val; returns whether one was found.
	bool erase(const T &p_val) {
		Size idx = find(p_val);
		if (idx >= 0) {
			remove_at(idx);
			return true;
		}
		return false;
	}

	_FORCE_INLINE_ Size find(const T &p_val, Size p_from = 0) const { return _cowdata.find(p_val, p_from); }
	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) != -1; }

	void fill(const T &p_val) {
		if (is_empty()) {
			return;
		}
		T *p = ptrw();
		for (Size i = 0; i < size(); i++) {
			p[i] = p_val;
		}
	}

	void reverse() {
		Size s = size();
		if (s < 2) {
			return;
		}
		T *p = ptrw();
		for (Size i = 0; i < s / 2; i++) {
			SWAP(p[i], p[s - i - 1]);
		}
	}

	void append_array(const Vector<T> &p_other);

	template <typename Comparator = _DefaultComparator<T>>
	void sort_custom() {
		Size len = size();
		if (len == 0) {
			return;
		}
		T *data = ptrw();
		SortArray<T, Comparator> sorter;
		sorter.sort(data, len);
	}

	void sort() { sort_custom<_DefaultComparator<T>>(); }

	Vector<T> slice(Size p_begin, Size p_end = std::numeric_limits<Size>::max()) const;

	Span<T> span() const { return _cowdata.span(); }

	bool operator==(const Vector<T> &p_other) const {
		Size s = size();
		if (s != p_other.size()) {
			return false;
		}
		const T *a = ptr();
		const T *b = p_other.ptr();
		if (a == b) {
			return true;
		}
		for (Size i = 0; i < s; i++) {
			if (!(a[i] == b[i])) {
				return false;
			}
		}
		return true;
	}
	bool operator!=(const Vector<T> &p_other) const { return !(*this == p_other); }

	// Iteration reads through the constant pointer unless the caller asks for
	// writable iterators, which copy on write once.
	_FORCE_INLINE_ const T *begin() const { return ptr(); }
	_FORCE_INLINE_ const T *end() const { return ptr() + size(); }
	_FORCE_INLINE_ T *begin() { return is_empty() ? nullptr : ptrw(); }
	_FORCE_INLINE_ T *end() { return is_empty() ? nullptr : ptrw() + size(); }

	_FORCE_INLINE_ Vector() = default;
	_FORCE_INLINE_ Vector(std::initializer_list<T> p_init) :
			_cowdata(p_init) {}
	_FORCE_INLINE_ Vector(const Vector &p_from) :
			_cowdata(p_from._cowdata) {}
	_FORCE_INLINE_ Vector(Vector &&p_from) :
			_cowdata(std::move(p_from._cowdata)) {}

	_FORCE_INLINE_ Vector &operator=(const Vector &p_from) {
		_cowdata = p_from._cowdata;
		return *this;
	}
	_FORCE_INLINE_ Vector &operator=(Vector &&p_from) {
		_cowdata = std::move(p_from._cowdata);
		return *this;
	}

	_FORCE_INLINE_ ~Vector() = default;
};

template <typename T>
void Vector<T>::append_array(const Vector<T> &p_other) {
	Size m = p_other.size();
	if (m == 0) {
		return;
	}
	// Keep the other's block alive: it may be this very vector.
	Vector<T> other = p_other;
	Size k = size();
	if (resize(k + m) != OK) {
		// Out of memory: the size is unchanged, nothing is written.
		return;
	}
	T *dst = ptrw();
	const T *src = other.ptr();
	for (Size i = 0; i < m; i++) {
		dst[k + i] = src[i];
	}
}

template <typename T>
Vector<T> Vector<T>::slice(Size p_begin, Size p_end) const {
	Vector<T> result;

	const Size s = size();

	Size begin = CLAMP(p_begin, -s, s);
	if (begin < 0) {
		begin += s;
	}
	Size end = CLAMP(p_end, -s, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V(begin > end, result);

	Size result_size = end - begin;
	if (result_size == 0) {
		return result;
	}
	if (result.resize(result_size) != OK) {
		// Out of memory (already reported): nothing to write into.
		return result;
	}
	T *w = result.ptrw();
	const T *r = ptr();
	for (Size i = 0; i < result_size; i++) {
		w[i] = r[begin + i];
	}
	return result;
}
