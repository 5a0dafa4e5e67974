#include "core/os/mutex.h"

// Constant-initialised, so that it is usable from the static initialisers of
// any other unit, whatever the order in which they run.
constinit static Mutex _global_mutex;

void global_recursive_lock() {
	_global_mutex.lock();
}

void global_recursive_unlock() {
	_global_mutex.unlock();
}
