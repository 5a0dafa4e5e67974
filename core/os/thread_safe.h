#pragma once

// Whether the calling thread may work on nodes of the scene tree. Each
// thread has its own flag, false until the thread sets it; no thread reads
// or writes another's.
bool is_current_thread_safe_for_nodes();
void set_current_thread_safe_for_nodes(bool p_safe);
