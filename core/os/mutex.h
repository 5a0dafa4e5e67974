#pragma once

#include "core/typedefs.h"

#include <mutex>

// The engine's locks are thin forwarders to the platform mutexes.
template <typename StdMutexT>
class MutexImpl {
	mutable StdMutexT mutex;

public:
	using StdMutexType = StdMutexT;

	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
	_FORCE_INLINE_ bool try_lock() const { return mutex.try_lock(); }
	_FORCE_INLINE_ StdMutexT &native() const { return mutex; }
};

using Mutex = MutexImpl<std::recursive_mutex>; // Recursive: the owner may take it again.
using NonRecursiveMutex = MutexImpl<std::mutex>;

// Scoped lock over either kind of mutex.
template <typename MutexT>
class MutexGuardImpl {
	std::unique_lock<typename MutexT::StdMutexType> lock;

public:
	explicit MutexGuardImpl(const MutexT &p_mutex) :
			lock(p_mutex.native()) {}

	// Releases the mutex for a while; misuse is reported by the platform
	// library.
	_FORCE_INLINE_ void temp_unlock() { lock.unlock(); }
	_FORCE_INLINE_ void temp_relock() { lock.lock(); }
	_FORCE_INLINE_ bool owns_lock() const { return lock.owns_lock(); }
};

using MutexGuard = MutexGuardImpl<Mutex>;
using NonRecursiveMutexGuard = MutexGuardImpl<NonRecursiveMutex>;

// The process-wide recursive lock around short critical sections: the error
// and print handler lists and the printing through them.
void global_recursive_lock();
void global_recursive_unlock();
