#pragma once

#include "core/typedefs.h"

#include <atomic>

// An atomic number that several threads may change at once.
template <typename T>
class SafeNumeric {
	std::atomic<T> value;

public:
	_FORCE_INLINE_ void set(T p_value) { value.store(p_value, std::memory_order_release); }
	_FORCE_INLINE_ T get() const { return value.load(std::memory_order_acquire); }
	_FORCE_INLINE_ T increment() { return value.fetch_add(1, std::memory_order_acq_rel) + 1; }
	_FORCE_INLINE_ T decrement() { return value.fetch_sub(1, std::memory_order_acq_rel) - 1; }
	_FORCE_INLINE_ T add(T p_value) { return value.fetch_add(p_value, std::memory_order_acq_rel) + p_value; }
	_FORCE_INLINE_ T sub(T p_value) { return value.fetch_sub(p_value, std::memory_order_acq_rel) - p_value; }

	// Adds one unless the number is 0; returns the new number, or 0 when
	// nothing was added.
	_FORCE_INLINE_ T conditional_increment() {
		T current = value.load(std::memory_order_acquire);
		while (current != 0) {
			if (value.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
				return current + 1;
			}
		}
		return 0;
	}

	explicit SafeNumeric(T p_value = static_cast<T>(0)) :
			value(p_value) {}
};

// A flag read and written by several threads.
class SafeFlag {
	std::atomic_bool flag;

public:
	_FORCE_INLINE_ bool is_set() const { return flag.load(std::memory_order_acquire); }
	_FORCE_INLINE_ void set() { flag.store(true, std::memory_order_release); }
	_FORCE_INLINE_ void clear() { flag.store(false, std::memory_order_release); }
	_FORCE_INLINE_ void set_to(bool p_value) { flag.store(p_value, std::memory_order_release); }
	// Set and clear that tell whether they changed the flag, so that exactly
	// one of several racing threads wins.
	_FORCE_INLINE_ bool set_if_clear() { return !flag.exchange(true, std::memory_order_acq_rel); }
	_FORCE_INLINE_ bool clear_if_set() { return flag.exchange(false, std::memory_order_acq_rel); }

	explicit SafeFlag(bool p_value = false) :
			flag(p_value) {}
};

// The reference count of shared data. A reference is only taken while the
// count is above zero: once it reached zero the data is being destroyed and
// nobody may revive it.
class SafeRefCount {
	SafeNumeric<uint32_t> count;

public:
	// Takes a reference; false when the count already reached zero.
	_FORCE_INLINE_ bool ref() { return count.conditional_increment() != 0; }
	// The new count, or 0 when no reference could be taken.
	_FORCE_INLINE_ uint32_t refval() { return count.conditional_increment(); }
	// Drops a reference; true when it was the last one.
	_FORCE_INLINE_ bool unref() { return count.decrement() == 0; }
	_FORCE_INLINE_ uint32_t unrefval() { return count.decrement(); }
	_FORCE_INLINE_ uint32_t get() const { return count.get(); }
	_FORCE_INLINE_ void init(uint32_t p_value = 1) { count.set(p_value); }

	SafeRefCount() = default;
	SafeRefCount(const SafeRefCount &) = delete;
	SafeRefCount &operator=(const SafeRefCount &) = delete;
};
