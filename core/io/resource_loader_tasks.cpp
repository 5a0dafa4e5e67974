// Load tasks: every load, blocking or threaded, runs as a task registered
// under the resource's local path, so that loads of one path share one read.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/variant/callable_function.h"
#include "core/variant/variant.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

void sleep_one_millisecond() {
	std::this_thread::sleep_for(std::chrono::microseconds(1000));
}

bool is_cache_ignored(ResourceLoader::CacheMode p_mode) {
	return p_mode == ResourceLoaderConstants::CACHE_MODE_IGNORE || p_mode == ResourceLoaderConstants::CACHE_MODE_IGNORE_DEEP;
}

int caller_pool_index() {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	return pool ? pool->get_caller_thread_index() : -1;
}

int64_t caller_pool_task_id() {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (!pool) {
		return 0;
	}
	const WorkerThreadPool::TaskID id = pool->get_caller_task_id();
	return id == WorkerThreadPool::INVALID_TASK_ID ? 0 : id;
}

// Drops a reference that a run held on its token. The callers that started
// the run normally still hold theirs; when they have all let go first, the
// run is the last holder and frees the token.
void release_run_reference(ResourceLoader::LoadToken *p_token) {
	if (p_token && p_token->unreference()) {
		memdelete(p_token);
	}
}

// The lock of the load tasks, and each thread's hold on it.
std::mutex thread_load_mutex;

struct ThreadLoadHold {
	std::unique_lock<std::mutex> guard{ thread_load_mutex, std::defer_lock };
	uint32_t nesting = 0;
};

thread_local ThreadLoadHold thread_load_hold;

} // namespace

void ResourceLoader::ThreadLoadLock::lock() {
	if (thread_load_hold.nesting++ == 0) {
		thread_load_hold.guard.lock();
	}
}

void ResourceLoader::ThreadLoadLock::unlock() {
	if (--thread_load_hold.nesting == 0) {
		thread_load_hold.guard.unlock();
	}
}

void ResourceLoader::ThreadLoadLock::wait(std::condition_variable &p_condition) {
	p_condition.wait(thread_load_hold.guard);
}

// Tokens.

ResourceLoader::LoadToken::~LoadToken() {
	detach();
}

void ResourceLoader::LoadToken::detach() {
	ThreadLoadLock::lock();
	int64_t pool_task_to_wait = 0;
	if (!local_path.is_empty()) {
		if (unregistered_task) {
			memdelete(unregistered_task);
			unregistered_task = nullptr;
		} else if (LoadTask *task = thread_load_tasks.getptr(local_path)) {
			const int64_t pool_task_id = task->pool_task_id;
			const bool awaited = task->awaited;
			// A token that was being destroyed can be detached by a new
			// load of its path; only its own task goes.
			if (task->token == this) {
				thread_load_tasks.erase(local_path);
				if (pool_task_id && !awaited) {
					bool shared = false;
					for (const KeyValue<String, LoadTask> &E : thread_load_tasks) {
						if (E.value.pool_task_id == pool_task_id) {
							shared = true;
							break;
						}
					}
					if (!shared) {
						pool_task_to_wait = pool_task_id;
					}
				}
			}
		}
		local_path = String();
	}
	ThreadLoadLock::unlock();

	// A pool task is collected once; a task cannot wait for itself.
	if (pool_task_to_wait && pool_task_to_wait != caller_pool_task_id()) {
		const int nesting = load_nesting;
		load_nesting = 0;
		WorkerThreadPool::get_singleton()->wait_for_task_completion(pool_task_to_wait);
		load_nesting = nesting;
	}
}

// The threaded-API token table.

Ref<ResourceLoader::LoadToken> ResourceLoader::_find_threaded_token(const String &p_path) {
	Ref<LoadToken> *token = threaded_tokens.getptr(p_path);
	if (!token) {
		return Ref<LoadToken>();
	}
	if (verbose_output_enabled()) {
		print_line_text("load_threaded_request(): Another threaded load for resource path '" + p_path + "' has been initiated. Not an error.");
	}
	(*token)->threaded_count++;
	return *token;
}

void ResourceLoader::_attach_threaded_token(LoadToken *p_token, const String &p_path) {
	p_token->threaded_path = p_path;
	p_token->threaded_count = 1;
	threaded_tokens[p_path] = Ref<LoadToken>(p_token);
}

// Starting and running tasks.

Ref<ResourceLoader::LoadToken> ResourceLoader::_load_start(const String &p_path, const String &p_type_hint, LoadRunMode p_run_mode, CacheMode p_cache_mode, bool p_for_threaded_api) {
	const String local_path = to_local_path(p_path);
	ERR_FAIL_COND_V(local_path.is_empty(), Ref<LoadToken>());

	const bool ignoring_cache = is_cache_ignored(p_cache_mode);
	Ref<LoadToken> load_token;
	LoadTask *run_task = nullptr;
	{
		ThreadLoadLockGuard guard;

		if (p_for_threaded_api) {
			load_token = _find_threaded_token(p_path);
			if (load_token.is_valid()) {
				return load_token;
			}
		}

		if (!ignoring_cache) {
			if (LoadTask *existing = thread_load_tasks.getptr(local_path)) {
				// A token whose count already reached zero is being destroyed
				// and cannot be joined.
				if (existing->token->reference()) {
					load_token = Ref<LoadToken>(existing->token);
					existing->token->unreference();
					if (p_for_threaded_api) {
						_attach_threaded_token(load_token.ptr(), p_path);
					}
					return load_token;
				}
				// Its last holder is destroying it on another thread: free the
				// path for a new task now.
				existing->token->detach();
			}
		}

		load_token = Ref<LoadToken>(memnew(LoadToken));
		load_token->local_path = local_path;
		if (p_for_threaded_api) {
			_attach_threaded_token(load_token.ptr(), p_path);
		}

		LoadTask task;
		task.token = load_token.ptr();
		task.local_path = local_path;
		task.type_hint = p_type_hint;
		task.cache_mode = p_cache_mode;
		task.use_sub_threads = p_run_mode == RUN_IN_POOL_DISTRIBUTED;

		if (p_cache_mode == ResourceLoaderConstants::CACHE_MODE_REUSE) {
			Ref<Resource> cached = resource_cache_get_ref(local_path);
			if (cached.is_valid()) {
				task.resource = cached;
				task.status = THREAD_LOAD_LOADED;
				task.progress = 1.0f;
				thread_load_tasks[local_path] = task;
				return load_token;
			}
		}

		if (current_task) {
			task.parent_task = current_task;
			current_task->sub_task_paths.insert(local_path);
		}

		if (ignoring_cache && thread_load_tasks.has(local_path)) {
			load_token->unregistered_task = memnew(LoadTask(task));
			run_task = load_token->unregistered_task;
		} else {
			thread_load_tasks[local_path] = task;
			run_task = thread_load_tasks.getptr(local_path);
		}

		// Held for the run, dropped when it ends.
		load_token->reference();

		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		// Without a pool (early start-up, tools that run none) the load runs
		// on the caller rather than nowhere.
		if (p_run_mode == RUN_ON_CALLER || !pool) {
			const int64_t pool_task = caller_pool_task_id();
			if (pool_task) {
				run_task->pool_task_id = pool_task;
			} else {
				run_task->caller_thread_id = Thread::get_caller_id();
			}
		} else {
			run_task->pool_task_id = pool->add_native_task(&ResourceLoader::_run_load_task, run_task, false, String());
			run_task = nullptr;
		}
	}

	if (run_task) {
		_run_load_task(run_task);
	}
	return load_token;
}

void ResourceLoader::_run_load_task(void *p_task) {
	LoadTask &load_task = *static_cast<LoadTask *>(p_task);
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const int caller_index = caller_pool_index();

	ThreadLoadLock::lock();
	if (tasks_cleaning) {
		load_task.status = THREAD_LOAD_FAILED;
		LoadToken *token = load_task.token;
		ThreadLoadLock::unlock();
		release_run_reference(token);
		return;
	}

	if (load_task.status != THREAD_LOAD_IN_PROGRESS) {
		// A waiter already ran the load on this pool thread's index before the
		// pool got to its own run: running it again would read the file twice.
		LoadToken *token = load_task.token;
		ThreadLoadLock::unlock();
		release_run_reference(token);
		return;
	}

	LoadTask *const saved_current_task = current_task;
	// The wait this thread was in before, restored when it stops waiting here.
	bool had_outer_wait = false;
	String outer_wait_path;
	bool took_over = false;

	if (load_task.started && load_task.runner_index != caller_index) {
		// Another thread runs the load: wait for it, yield to the pool, or
		// take the load over to break a cycle of waiting threads.
		if (const String *outer = waiting_paths.getptr(caller_index)) {
			had_outer_wait = true;
			outer_wait_path = *outer;
		}
		waiting_paths[caller_index] = load_task.local_path;
		ThreadLoadLock::unlock();
		current_task = &load_task;

		Vector<int> chain;
		while (true) {
			ThreadLoadLock::lock();
			int other = load_task.runner_index;
			bool yield = false;
			// Without a chain of waits to follow, this thread polls.
			if (waiting_paths.has(other) && caller_index != -1) {
				chain.clear();
				bool cycle = false;
				int last_runner = other;
				while (true) {
					const String waited_path = waiting_paths[other];
					LoadTask *waited = thread_load_tasks.getptr(waited_path);
					if (!waited) {
						waited = thread_load_tasks.getptr(_path_remap(waited_path));
					}
					if (!waited) {
						break;
					}
					chain.push_back(other);
					const int runner = waited->runner_index;
					last_runner = runner;
					if (runner == caller_index || chain.has(runner)) {
						cycle = true;
						break;
					}
					if (chain.size() > thread_load_tasks.size()) {
						ERR_PRINT(vformat("chain.size() > thread_load_tasks.size() for '%s' on thread %d", load_task.local_path, caller_index));
						cycle = true;
						break;
					}
					other = runner;
					if (!waiting_paths.has(other)) {
						yield = true;
						break;
					}
				}

				if (cycle) {
					if (load_task.status != THREAD_LOAD_IN_PROGRESS) {
						ThreadLoadLock::unlock();
						break;
					}
					bool smaller_in_chain = false;
					for (int index : chain) {
						if (index < caller_index) {
							smaller_in_chain = true;
							break;
						}
					}
					if (smaller_in_chain) {
						yield = true;
					} else {
						// This thread has the smallest index of the cycle: it
						// loads the resource itself.
						if (verbose_output_enabled()) {
							print_line_text(vformat("CYCLE: Stealing on thread %d for resource '%s' originally on thread %d", caller_index, load_task.local_path, last_runner));
						}
						load_task.runner_index = caller_index;
						waiting_paths.erase(caller_index);
						took_over = true;
						ThreadLoadLock::unlock();
						break;
					}
				}
			}

			ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
			if (yield && caller_index != -1 && load_task.status == THREAD_LOAD_IN_PROGRESS) {
				const int64_t own_task_id = caller_pool_task_id();
				yielding_task_ids.push_back(own_task_id);
				ThreadLoadLock::unlock();
				const int nesting = load_nesting;
				load_nesting = 0;
				pool->yield();
				load_nesting = nesting;
				ThreadLoadLock::lock();
				const int64_t at = yielding_task_ids.find(own_task_id);
				if (at != -1) {
					yielding_task_ids.remove_at(at);
				}
				status = load_task.status;
				ThreadLoadLock::unlock();
			} else {
				status = load_task.status;
				ThreadLoadLock::unlock();
				if (status == THREAD_LOAD_IN_PROGRESS) {
					sleep_one_millisecond();
				}
			}

			ThreadLoadLock::lock();
			const bool cleaning = tasks_cleaning;
			ThreadLoadLock::unlock();
			if (status != THREAD_LOAD_IN_PROGRESS || cleaning) {
				break;
			}
		}

		if (!took_over) {
			current_task = saved_current_task;
			ThreadLoadLock::lock();
			if (had_outer_wait) {
				waiting_paths[caller_index] = outer_wait_path;
			} else {
				waiting_paths.erase(caller_index);
			}
			LoadToken *token = load_task.token;
			if (tasks_cleaning) {
				load_task.status = THREAD_LOAD_FAILED;
			}
			ThreadLoadLock::unlock();
			release_run_reference(token);
			return;
		}
	} else {
		load_task.started = true;
		load_task.runner_index = caller_index;
		ThreadLoadLock::unlock();
		current_task = &load_task;
	}

	// The load itself, with the lock released.
	CallQueue *own_queue = nullptr;
	if (load_nesting == 0 && !Thread::is_main_thread()) {
		// Deferred calls made while loading run on this thread when the load
		// returns, not later on the main thread.
		if (MessageQueue::get_singleton() == MessageQueue::get_main_singleton()) {
			own_queue = memnew(CallQueue(nullptr, 8192, String()));
			MessageQueue::set_thread_queue_override(own_queue);
		}
	}

	bool translation_remapped = false;
	const String local_path = load_task.local_path;
	const String remapped_path = _path_remap(local_path, &translation_remapped);
	Error error = OK;
	Ref<Resource> resource = _load(remapped_path, remapped_path != local_path ? local_path : String(), load_task.type_hint, load_task.cache_mode, &error, load_task.use_sub_threads, &load_task.progress);
	CallQueue *thread_queue = MessageQueue::get_singleton();
	if (thread_queue && thread_queue != MessageQueue::get_main_singleton()) {
		thread_queue->flush();
	}

	ThreadLoadLock::lock();
	// A run that took the load over may finish second: the result the
	// first one published is the one to keep.
	const bool had_resource = load_task.resource.is_valid();
	if (had_resource) {
		load_task.resource_preset = true;
	}
	load_task.resource = resource;
	load_task.progress = 1.0f;
	load_task.error = error;
	const CacheMode cache_mode = load_task.cache_mode;
	const bool ignoring_cache = is_cache_ignored(cache_mode);

	if (resource.is_valid()) {
		ThreadLoadLock::unlock();
		if (!ignoring_cache) {
			ResourceCache::lock.lock();
			Ref<Resource> cached = resource_cache_get_ref(local_path);
			if (had_resource) {
				while (cached.is_null()) {
					ResourceCache::lock.unlock();
					sleep_one_millisecond();
					ResourceCache::lock.lock();
					cached = resource_cache_get_ref(local_path);
				}
			}
			if (cached.is_null()) {
				resource->set_path(local_path, false);
				ResourceCache::lock.unlock();
			} else if (cached == resource) {
				ResourceCache::lock.unlock();
			} else {
				ResourceCache::lock.unlock();
				if (cache_mode == ResourceLoaderConstants::CACHE_MODE_REPLACE || cache_mode == ResourceLoaderConstants::CACHE_MODE_REPLACE_DEEP) {
					cached->copy_from(resource);
				}
				resource = cached;
				ThreadLoadLock::lock();
				load_task.resource = cached;
				ThreadLoadLock::unlock();
			}
		} else {
			resource->set_path_cache(local_path);
		}
		if (translation_remapped) {
			resource->set_translation_remapped(true);
		}
		resource->set_edited(false);
		if (timestamp_on_load) {
			resource->set_modified_time(FileAccess::get_modified_time(remapped_path));
		}
		if (_loaded_callback) {
			_loaded_callback(resource, local_path);
		}
		ThreadLoadLock::lock();
	} else if (!ignoring_cache) {
		Ref<Resource> cached = resource_cache_get_ref(local_path);
		if (cached.is_valid()) {
			load_task.resource = cached;
			load_task.progress = 1.0f;
			ThreadLoadLock::unlock();
			if (_loaded_callback) {
				_loaded_callback(cached, local_path);
			}
			ThreadLoadLock::lock();
		}
	}

	// Completion.
	LoadToken *token = load_task.token;
	if (tasks_cleaning) {
		load_task.status = THREAD_LOAD_FAILED;
	} else {
		load_task.status = load_task.error == OK ? THREAD_LOAD_LOADED : THREAD_LOAD_FAILED;
		if (load_task.wait_condition && load_task.wait_pending) {
			load_task.wait_condition->notify_all();
		}
		load_task.wait_pending = false;
		if (took_over) {
			if (had_outer_wait) {
				waiting_paths[caller_index] = outer_wait_path;
			} else {
				waiting_paths.erase(caller_index);
			}
		}
		for (int64_t id : yielding_task_ids) {
			pool->notify_yield_over(id);
		}
	}
	ThreadLoadLock::unlock();
	// The task may be gone from here on: only copies are used.
	release_run_reference(token);

	if (own_queue && load_nesting == 0) {
		MessageQueue::set_thread_queue_override(nullptr);
		memdelete(own_queue);
	}
	current_task = saved_current_task;

	if (verbose_output_enabled()) {
		print_line_text(vformat("Completed load for: '%s' remapped '%s' at thread %d", local_path, remapped_path, caller_index));
	}
}

// Collecting results.

ResourceLoader::LoadTask *ResourceLoader::_find_task(LoadToken *p_token) {
	if (p_token->unregistered_task) {
		return p_token->unregistered_task;
	}
	return thread_load_tasks.getptr(p_token->local_path);
}

Ref<Resource> ResourceLoader::_load_complete_inner(LoadToken &p_token, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}

	LoadTask *task = p_token.unregistered_task;
	if (!task) {
		task = thread_load_tasks.getptr(p_token.local_path);
		if (!task) {
			if (r_error) {
				*r_error = ERR_BUG;
			}
			ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
		}

		if (task->status == THREAD_LOAD_IN_PROGRESS) {
			const int64_t own_pool_task = caller_pool_task_id();
			if ((task->pool_task_id != 0 && task->pool_task_id == own_pool_task) || (task->caller_thread_id != 0 && task->caller_thread_id == Thread::get_caller_id())) {
				// The load is further down this thread's own stack.
				if (r_error) {
					*r_error = ERR_BUSY;
				}
				return Ref<Resource>();
			}

			if (task->pool_task_id) {
				const String local_path = p_token.local_path;
				const int64_t pool_task_id = task->pool_task_id;
				p_token.reference();
				ThreadLoadLock::unlock();
				_run_load_task(task);
				ThreadLoadLock::lock();
				for (KeyValue<String, LoadTask> &E : thread_load_tasks) {
					if (E.value.pool_task_id == pool_task_id) {
						E.value.awaited = true;
					}
				}
				task = _find_task(&p_token);
				if (!task) {
					if (r_error) {
						*r_error = ERR_BUG;
					}
					ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
				}
			} else if (task->wait_pending) {
				if (!task->wait_condition) {
					task->wait_condition = memnew(std::condition_variable);
				}
				task->waiter_count++;
				while (task->wait_pending) {
					ThreadLoadLock::wait(*task->wait_condition);
				}
				task->waiter_count--;
				if (task->waiter_count == 0) {
					memdelete(task->wait_condition);
					task->wait_condition = nullptr;
				}
			}
		}
	}

	if (tasks_cleaning) {
		task->resource = Ref<Resource>();
		task->error = FAILED;
	}

	Ref<Resource> resource = task->resource;
	if (r_error) {
		*r_error = task->error;
	}
	if (resource.is_null()) {
		return resource;
	}

	if (task->parent_task) {
		// The enclosing load's collector makes the connections.
		if (!task->connections_handed_up) {
			task->parent_task->pending_connections.append_array(task->pending_connections);
			task->connections_handed_up = true;
		}
		return resource;
	}

	const Vector<PendingConnection> connections = task->pending_connections;
	ThreadLoadLock::unlock();
	if (Thread::is_main_thread()) {
		for (const PendingConnection &connection : connections) {
			if (connection.callable.is_valid()) {
				connection.source->connect_changed(connection.callable, connection.flags);
			}
		}
	} else if (CallQueue *main_queue = MessageQueue::get_main_singleton()) {
		for (const PendingConnection &connection : connections) {
			if (connection.callable.is_valid()) {
				main_queue->push_callablep(callable_function("ResourceLoader::connect_changed", [source = Ref<Resource>(connection.source), callable = connection.callable, flags = connection.flags]() { source->connect_changed(callable, flags); }), nullptr, 0);
			}
		}
		if (!connections.is_empty() && !import_thread) {
			// Go on only once the main thread has made the connections.
			std::shared_ptr<Semaphore> done = std::make_shared<Semaphore>();
			// Shared: the waiter may return and go before the post has finished.
			main_queue->push_callablep(callable_function("ResourceLoader::post", [done]() { done->post(1); }), nullptr, 0);
			done->wait();
		}
	}
	ThreadLoadLock::lock();
	return resource;
}

Ref<Resource> ResourceLoader::complete_load(const Ref<LoadToken> &p_token, Error *r_error) {
	ERR_FAIL_COND_V(p_token.is_null(), Ref<Resource>());
	ThreadLoadLockGuard guard;
	return _load_complete_inner(*p_token.ptr(), r_error);
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	// A load made inside a pool task runs as a pool task of its own.
	const LoadRunMode run_mode = caller_pool_task_id() ? RUN_IN_POOL : RUN_ON_CALLER;
	Ref<LoadToken> load_token = _load_start(p_path, p_type_hint, run_mode, p_cache_mode);
	if (load_token.is_null()) {
		if (r_error) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	return complete_load(load_token, r_error);
}

// The threaded loading API.

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, CacheMode p_cache_mode) {
	const Ref<LoadToken> load_token = _load_start(p_path, p_type_hint, p_use_sub_threads ? RUN_IN_POOL_DISTRIBUTED : RUN_IN_POOL, p_cache_mode, true);
	return load_token.is_valid() ? OK : FAILED;
}

float ResourceLoader::_task_progress(const String &p_local_path) {
	LoadTask *task = thread_load_tasks.getptr(p_local_path);
	if (!task) {
		return 1.0f;
	}
	if (task->progress_busy) {
		// Back at this task through a cycle of sub-tasks.
		return task->reported_progress;
	}
	task->progress_busy = true;
	float current;
	const int sub_task_count = task->sub_task_paths.size();
	if (sub_task_count == 0) {
		current = task->progress;
	} else {
		float sum = 0.0f;
		for (const String &sub_path : task->sub_task_paths) {
			sum += _task_progress(sub_path);
		}
		current = task->progress * 0.5f + sum / sub_task_count * 0.5f;
	}
	// Never reported lower than before, even when new sub-tasks appear.
	const float result = MAX(current, task->reported_progress);
	task->reported_progress = result;
	task->progress_busy = false;
	return result;
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
	ThreadLoadLockGuard guard;
	Ref<LoadToken> *token = threaded_tokens.getptr(p_path);
	if (!token) {
		if (verbose_output_enabled()) {
			print_line_text("load_threaded_get_status(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		}
		return THREAD_LOAD_INVALID_RESOURCE;
	}

	const String local_path = to_local_path(p_path);
	LoadTask *task = (*token)->unregistered_task;
	if (!task) {
		ERR_FAIL_COND_V_MSG(!thread_load_tasks.has(local_path), THREAD_LOAD_INVALID_RESOURCE, "Bug in ResourceLoader logic, please report.");
		task = thread_load_tasks.getptr(local_path);
	}
	const ThreadLoadStatus status = task->status;
	if (r_progress) {
		*r_progress = _task_progress(local_path);
	}
	return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}

	ThreadLoadLock::lock();
	Ref<LoadToken> *entry = threaded_tokens.getptr(p_path);
	if (!entry) {
		if (verbose_output_enabled()) {
			print_line_text("load_threaded_get(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		}
		if (r_error) {
			*r_error = ERR_INVALID_PARAMETER;
		}
		ThreadLoadLock::unlock();
		return Ref<Resource>();
	}
	Ref<LoadToken> load_token = *entry;

	if (Thread::is_main_thread() && !load_token->local_path.is_empty()) {
		LoadTask *task = _find_task(load_token.ptr());
		if (!task) {
			print_error_text("Bug in ResourceLoader logic, please report.");
			if (r_error) {
				*r_error = ERR_BUG;
			}
			ThreadLoadLock::unlock();
			return Ref<Resource>();
		}
		// Deferred work of the loads (their changed-signal connections) runs
		// here while the main thread waits.
		while (task->status == THREAD_LOAD_IN_PROGRESS) {
			ThreadLoadLock::unlock();
			sleep_one_millisecond();
			if (CallQueue *queue = MessageQueue::get_singleton()) {
				queue->flush();
			}
			ThreadLoadLock::lock();
			task = _find_task(load_token.ptr());
			if (!task) {
				break;
			}
		}
	}

	Ref<Resource> resource = _load_complete_inner(*load_token.ptr(), r_error);

	Ref<LoadToken> released;
	load_token->threaded_count--;
	if (load_token->threaded_count == 0) {
		load_token->threaded_path = String();
		released = threaded_tokens[p_path];
		threaded_tokens.erase(p_path);
	}
	load_token = Ref<LoadToken>();
	ThreadLoadLock::unlock();
	// The token goes, and detaches its task, outside the lock when this was
	// its last reference.
	released = Ref<LoadToken>();
	return resource;
}
