#include "core/os/mutex.h"

static Mutex _global_mutex;

void global_recursive_lock() {
	_global_mutex.lock();
}

void global_recursive_unlock() {
	_global_mutex.unlock();
}
