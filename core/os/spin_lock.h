#pragma once

#include "core/typedefs.h"

#include <atomic>

// A lock for very short critical sections (a few loads and stores), where
// parking the thread in the kernel would cost more than waiting.
class SpinLock {
	mutable std::atomic_flag locked = ATOMIC_FLAG_INIT;

	static _FORCE_INLINE_ void _relax() {
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
		asm volatile("yield");
#endif
	}

public:
	_FORCE_INLINE_ void lock() const {
		while (locked.test_and_set(std::memory_order_acquire)) {
			// Spin on a plain read so that waiting threads do not keep
			// stealing the cache line from the owner.
			while (locked.test(std::memory_order_relaxed)) {
				_relax();
			}
		}
	}

	_FORCE_INLINE_ void unlock() const {
		locked.clear(std::memory_order_release);
	}
};
