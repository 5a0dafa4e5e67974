#pragma once

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <condition_variable>
#include <mutex>
#include <new>

// A counting semaphore: post adds to the count and wakes as many waiters,
// wait blocks while the count is 0 and then takes one.
class Semaphore {
	mutable std::mutex mutex;
	// Built in place so that a semaphore destroyed under a waiter can leave
	// the condition alone rather than destroy it beneath the waiter.
	alignas(std::condition_variable) mutable unsigned char condition_storage[sizeof(std::condition_variable)];
	mutable uint32_t count = 0;
	mutable uint32_t awaiters = 0;

	_FORCE_INLINE_ std::condition_variable &_condition() const {
		return *std::launder(reinterpret_cast<std::condition_variable *>(condition_storage));
	}

public:
	void post(uint32_t p_count = 1) const {
		std::lock_guard lock(mutex);
		count += p_count;
		const uint32_t to_wake = MIN(p_count, awaiters);
		for (uint32_t i = 0; i < to_wake; i++) {
			_condition().notify_one();
		}
	}

	void wait() const {
		std::unique_lock lock(mutex);
		awaiters++;
		while (count == 0) {
			_condition().wait(lock);
		}
		count--;
		awaiters--;
	}

	// Takes a permit only when one is there; never waits.
	bool try_wait() const {
		std::lock_guard lock(mutex);
		if (count) {
			count--;
			return true;
		}
		return false;
	}

	Semaphore() {
		new (condition_storage) std::condition_variable();
	}

	~Semaphore() {
		uint32_t still_waiting;
		{
			std::lock_guard lock(mutex);
			still_waiting = awaiters;
		}
		if (still_waiting) {
			WARN_PRINT("A Semaphore object is being destroyed while one or more threads are still waiting on it.\nPlease call post() on it as necessary to prevent such a situation and so ensure correct cleanup.");
			return;
		}
		_condition().~condition_variable();
	}

	Semaphore(const Semaphore &) = delete;
	Semaphore &operator=(const Semaphore &) = delete;
};
