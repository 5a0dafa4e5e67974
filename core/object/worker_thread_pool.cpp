#include "core/object/worker_thread_pool.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/variant/variant_print.h"

// Pools created on demand by name; the main pool deletes them when it goes.
typedef HashMap<StringName, WorkerThreadPool *> PoolsByName;
static NonRecursiveMutex pools_by_name_mutex;
static PoolsByName *pools_by_name = nullptr;

thread_local WorkerThreadPool::UnlockableLockSlot WorkerThreadPool::unlockable_locks[2];

void WorkerThreadPool::TaskQueue::append(Task *p_task) {
	QueueLink &link = p_task->queue_link;
	link.list = this;
	link.prev = last;
	link.next = nullptr;
	if (last) {
		last->queue_link.next = p_task;
	} else {
		first = p_task;
	}
	last = p_task;
}

void WorkerThreadPool::TaskQueue::remove(Task *p_task) {
	QueueLink &link = p_task->queue_link;
	if (link.prev) {
		link.prev->queue_link.next = link.next;
	} else {
		first = link.next;
	}
	if (link.next) {
		link.next->queue_link.prev = link.prev;
	} else {
		last = link.prev;
	}
	link = QueueLink();
}

void WorkerThreadPool::Task::free_template_userdata() {
	ERR_FAIL_NULL(template_userdata);
	ERR_FAIL_NULL(native_func_userdata);
	BaseTemplateUserdata *userdata = static_cast<BaseTemplateUserdata *>(native_func_userdata);
	memdelete(userdata);
	template_userdata = nullptr;
	native_func_userdata = nullptr;
}

// Threads.

void WorkerThreadPool::_worker_loop(void *p_record) {
	PoolThread *record = static_cast<PoolThread *>(p_record);
	WorkerThreadPool *pool = record->pool;
	// A name the system refuses (too long) leaves the thread unnamed.
	Thread::set_name(vformat("WorkerThread %d", (int64_t)record->index));

	PoolLock lock(pool->pool_mutex.native());
	while (!pool->_handle_runlevel(record)) {
		record->signaled = false;
		if (pool->ready_queue.is_empty()) {
			record->wake_condition.wait(lock);
			continue;
		}
		Task *task = pool->ready_queue.first;
		pool->ready_queue.remove(task);
		lock.unlock();
		pool->_process_task(task);
		lock.lock();
	}
}

void WorkerThreadPool::_start_thread(uint32_t p_index) {
	PoolThread &record = threads[p_index];
	record.index = p_index;
	record.pool = this;
	Thread::Settings settings;
	settings.priority = Thread::PRIORITY_NORMAL;
	const Thread::ID id = record.thread.start(&WorkerThreadPool::_worker_loop, &record, settings);
	thread_index_by_id.insert(id, (int32_t)p_index);
}

WorkerThreadPool::PoolThread *WorkerThreadPool::_get_caller_record() const {
	const int32_t *index = thread_index_by_id.getptr(Thread::get_caller_id());
	if (!index) {
		return nullptr;
	}
	return const_cast<PoolThread *>(&threads[*index]);
}

bool WorkerThreadPool::_handle_runlevel(PoolThread *p_record) {
	switch (run_level) {
		case RUN_LEVEL_NORMAL: {
			return false;
		}
		case RUN_LEVEL_WAIT_IDLE: {
			if (!p_record->idle_before_exit && ready_queue.is_empty() && parked_queue.is_empty()) {
				p_record->idle_before_exit = true;
				run_level_count++;
				control_condition.notify_all();
				// A thread that declined earlier because parked work remained
				// would otherwise sleep on: nothing else wakes an idle thread
				// for the work that a finishing thread promotes and takes itself.
				for (uint32_t i = 0; i < threads.size(); i++) {
					PoolThread &other = threads[i];
					if (&other != p_record && !other.idle_before_exit) {
						other.signaled = true;
						other.wake_condition.notify_one();
					}
				}
			}
			return false;
		}
		case RUN_LEVEL_LEAVE_LANGUAGES: {
			if (!p_record->left_languages) {
				p_record->left_languages = true;
				run_level_count++;
				control_condition.notify_all();
			}
			return false;
		}
		case RUN_LEVEL_EXIT: {
			return true;
		}
	}
	return false;
}

void WorkerThreadPool::_set_run_level(RunLevel p_level) {
	run_level = p_level;
	run_level_count = 0;
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].signaled = true;
		threads[i].wake_condition.notify_one();
	}
	control_condition.notify_all();
}

// Queues and wake-ups.

void WorkerThreadPool::_enqueue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, bool p_pump, PoolLock &p_lock) {
	if (threads.is_empty() && !p_pump) {
		// Nobody else would ever run them.
		p_lock.unlock();
		for (uint32_t i = 0; i < p_count; i++) {
			_process_task(p_tasks[i]);
		}
		p_lock.lock();
		return;
	}

	while (run_level == RUN_LEVEL_LEAVE_LANGUAGES) {
		control_condition.wait(p_lock);
	}

	PoolThread *caller = _get_caller_record();
	uint32_t to_run = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		task->low_priority = !p_high_priority;
		if (p_high_priority || low_priority_running < low_priority_limit) {
			ready_queue.append(task);
			if (!p_high_priority) {
				low_priority_running++;
			}
			to_run++;
		} else {
			parked_queue.append(task);
			to_promote++;
		}
	}
	_wake_threads(caller, to_run, to_promote);
}

void WorkerThreadPool::_wake_threads(PoolThread *p_own, uint32_t p_to_run, uint32_t p_to_promote) {
	const uint32_t thread_count = threads.size();
	if (thread_count == 0) {
		return;
	}
	// The caller looks at the queues itself: it is counted, not notified.
	auto wake = [p_own](PoolThread &p_thread) {
		if (&p_thread != p_own) {
			p_thread.wake_condition.notify_one();
		}
		p_thread.signaled = true;
	};

	// Idle threads take new work; waiting threads that run a low-priority
	// task can promote parked work themselves.
	for (uint32_t step = 0; step < thread_count && (p_to_run || p_to_promote); step++) {
		PoolThread &th = threads[wake_cursor];
		if (!th.signaled) {
			if (th.running_task) {
				if (p_to_promote > 0 && th.waiting_on && th.running_task->low_priority) {
					wake(th);
					p_to_promote--;
				}
			} else if (p_to_run > 0) {
				wake(th);
				p_to_run--;
			}
		}
		wake_cursor = (wake_cursor + 1) % thread_count;
	}
	// Then threads that wait for something and may run work meanwhile.
	for (uint32_t step = 0; step < thread_count && p_to_run; step++) {
		PoolThread &th = threads[wake_cursor];
		if (!th.signaled && th.waiting_on) {
			wake(th);
			p_to_run--;
		}
		wake_cursor = (wake_cursor + 1) % thread_count;
	}
}

bool WorkerThreadPool::_promote_parked_task() {
	if (parked_queue.is_empty()) {
		return false;
	}
	Task *task = parked_queue.first;
	parked_queue.remove(task);
	ready_queue.append(task);
	low_priority_running++;
	return true;
}

void WorkerThreadPool::_release_task(Task *p_task) {
	if (p_task->queue_link.list) {
		p_task->queue_link.list->remove(p_task);
	}
	task_records.free(p_task);
}

bool WorkerThreadPool::_group_user_done(Group *p_group) {
	// task_count workers and one waiter: the last of them sees the count
	// of the others.
	if (p_group->users_done.fetch_add(1) != p_group->task_count) {
		return false;
	}
	PoolLock lock(pool_mutex.native());
	group_records.free(p_group);
	return true;
}

void WorkerThreadPool::_release_task_if_unused(Task *p_task) {
	// A waiter that returns without completion (the pool shuts down) leaves
	// the record to stop_threads: the task may still be running elsewhere.
	if (p_task->completed && p_task->pool_waiters == 0 && p_task->user_waiters == 0) {
		tasks.erase(p_task->id);
		_release_task(p_task);
	}
}

// Running work.

void WorkerThreadPool::_process_task(Task *p_task) {
	// Every task starts without a deferred-call queue of its own; what it
	// installs is undone when it ends.
	CallQueue *saved_queue = *MessageQueue::get_thread_queue_slot();
	if (saved_queue == MessageQueue::get_main_singleton()) {
		saved_queue = nullptr;
	}
	MessageQueue::set_thread_queue_override(nullptr);

	PoolLock lock(pool_mutex.native());
	PoolThread *record = _get_caller_record();
	Task *prev_task = nullptr;
	if (record) {
		p_task->running_thread = (int32_t)record->index;
		prev_task = record->running_task;
		record->running_task = p_task;
		record->runs_pump_task = p_task->pump;
		if (p_task->yield_over_pending) {
			record->yield_over = true;
		}
	}
	const bool low_priority = p_task->low_priority;
	lock.unlock();

	if (p_task->group) {
		_run_group_elements(p_task, lock);
	} else {
		if (p_task->native_func) {
			p_task->native_func(p_task->native_func_userdata);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run();
			p_task->free_template_userdata();
		} else {
			Variant ret;
			Callable::CallError ce;
			p_task->callable.callp(nullptr, 0, ret, ce);
		}

		lock.lock();
		p_task->completed = true;
		p_task->running_thread = -1;
		if (p_task->user_waiters > 0) {
			p_task->completion_semaphore.post(p_task->user_waiters);
		}
		for (uint32_t i = 0; i < threads.size(); i++) {
			PoolThread &th = threads[i];
			if (th.waiting_on == p_task) {
				th.wake_condition.notify_one();
				th.signaled = true;
			}
		}
		// The record stays in the map until it is waited for.
	}

	if (record) {
		record->running_task = prev_task;
	}
	if (low_priority) {
		low_priority_running--;
		// A thread that is not nested inside a wait takes the promoted task
		// itself on its next look.
		if (_promote_parked_task() && prev_task) {
			_wake_threads(record, 1, 0);
		}
	}
	lock.unlock();

	MessageQueue::set_thread_queue_override(saved_queue);
}

void WorkerThreadPool::_run_group_elements(Task *p_task, PoolLock &p_lock) {
	Group *group = p_task->group;
	bool finisher = false;

	uint32_t index = group->next_element.fetch_add(1);
	while (index < group->element_count) {
		if (p_task->native_group_func) {
			p_task->native_group_func(p_task->native_func_userdata, index);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run_indexed(index);
		} else {
			const Variant arg = (int64_t)index;
			const Variant *argp = &arg;
			Variant ret;
			Callable::CallError ce;
			p_task->callable.callp(&argp, 1, ret, ce);
		}
		// Exactly one increment reaches the count.
		if (group->elements_done.fetch_add(1) + 1 == group->element_count) {
			finisher = true;
		}
		index = group->next_element.fetch_add(1);
	}

	if (finisher) {
		// The carrier is shared by all worker tasks; every element has
		// returned, so none of them uses it any more.
		if (p_task->template_userdata) {
			p_task->free_template_userdata();
		}
		group->completion_semaphore.post();
		group->completed.store(true, std::memory_order_release);
	}

	// The worker tasks and the one waiter are the group's users; the last
	// one to finish releases it.
	_group_user_done(group);

	p_lock.lock();
	_release_task(p_task);
}

void WorkerThreadPool::_work_while_waiting(PoolThread *p_record, Task *p_target) {
	PoolLock lock(pool_mutex.native());
	while (true) {
		const bool was_signaled = p_record->signaled;
		p_record->signaled = false;

		if (_handle_runlevel(p_record)) {
			return;
		}

		bool over;
		if (p_target == YIELD_MARKER) {
			over = p_record->yield_over;
			p_record->yield_over = false;
		} else {
			over = p_target->completed;
		}
		if (over) {
			// This thread will not look at the queues again: a wake-up meant
			// for work goes on to another thread.
			if (was_signaled) {
				const uint32_t to_run = ready_queue.is_empty() ? 0 : 1;
				const uint32_t to_promote = (!parked_queue.is_empty() && p_record->running_task && p_record->running_task->low_priority) ? 1 : 0;
				if (to_run || to_promote) {
					p_record->signaled = true;
					_wake_threads(p_record, to_run, to_promote);
				}
			}
			return;
		}

		if (p_record->running_task && p_record->running_task->low_priority && !parked_queue.is_empty()) {
			if (_promote_parked_task()) {
				_wake_threads(p_record, 1, 0);
			}
		}

		if (!ready_queue.is_empty()) {
			Task *next = ready_queue.first;
			if ((p_target == YIELD_MARKER || p_record->runs_pump_task) && next->pump) {
				// A pump task never runs inside a yield or another pump task:
				// it would hold this thread for good.
				_wake_threads(p_record, 1, 0);
			} else {
				ready_queue.remove(next);
				lock.unlock();
				_process_task(next);
				lock.lock();
				continue;
			}
		}

		p_record->waiting_on = p_target;
		const bool main_pool = this == singleton;
		if (main_pool) {
			_release_unlockable_locks();
		}
		p_record->wake_condition.wait(lock);
		p_record->waiting_on = nullptr;
		lock.unlock();
		// Taken again only without pool_mutex, so that no thread ever waits
		// for a registered lock while holding it.
		if (main_pool) {
			_reacquire_unlockable_locks();
		}
		lock.lock();
	}
}

// Unlock allowance zones.

void WorkerThreadPool::_release_unlockable_locks() {
	for (UnlockableLockSlot &slot : unlockable_locks) {
		if (slot.lock) {
			slot.release(slot.lock);
		}
	}
}

void WorkerThreadPool::_reacquire_unlockable_locks() {
	for (UnlockableLockSlot &slot : unlockable_locks) {
		if (slot.lock) {
			slot.reacquire(slot.lock);
		}
	}
}

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(void *p_lock, void (*p_release)(void *), void (*p_reacquire)(void *)) {
	for (uint32_t i = 0; i < 2; i++) {
		UnlockableLockSlot &slot = unlockable_locks[i];
		if (slot.lock == p_lock) {
			slot.count++;
			return i;
		}
		if (slot.lock == nullptr) {
			slot.lock = p_lock;
			slot.release = p_release;
			slot.reacquire = p_reacquire;
			slot.count = 1;
			return i;
		}
	}
	ERR_FAIL_V_MSG(4294967295U, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::_thread_exit_unlock_allowance_zone(uint32_t p_zone_id) {
	// The failure result of the enter names no slot.
	ERR_FAIL_UNSIGNED_INDEX(p_zone_id, 2u);
	UnlockableLockSlot &slot = unlockable_locks[p_zone_id];
	slot.count--;
	if (slot.count == 0) {
		slot = UnlockableLockSlot();
	}
}

// Tasks.

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
	ERR_FAIL_COND(threads.size() > 0);
	run_level = RUN_LEVEL_NORMAL;

	if (p_thread_count < 0) {
		p_thread_count = OS::get_singleton()->get_default_thread_pool_size();
	}

	// The lower bound wins: a pool of one thread still runs low-priority work.
	float limit = float(p_thread_count) * p_low_priority_task_ratio;
	if (limit > float(p_thread_count - 1)) {
		limit = float(p_thread_count - 1);
	}
	if (limit < 1.0f) {
		limit = 1.0f;
	}
	low_priority_limit = (uint32_t)limit;

	print_verbose(vformat("WorkerThreadPool: %d threads, %d max low-priority.", p_thread_count, (int64_t)low_priority_limit));

	// Room for pump tasks to add threads later without moving the records.
	PoolLock lock(pool_mutex.native());
	threads.reserve(5);
	threads.resize(p_thread_count);
	for (uint32_t i = 0; i < threads.size(); i++) {
		_start_thread(i);
	}
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task) {
	PoolLock lock(pool_mutex.native());
	Task *task = task_records.alloc();
	task->id = next_id++;
	task->callable = p_callable;
	task->native_func = p_func;
	task->native_func_userdata = p_userdata;
	task->description = p_description;
	task->template_userdata = p_template_userdata;
	task->pump = p_pump_task;
	const TaskID id = task->id;
	tasks.insert(id, task);

	if (p_pump_task) {
		// Every pump task holds a thread for good: keep more threads than
		// pump tasks so that other work still runs.
		pump_task_count++;
		const int thread_count = (int)threads.size();
		if (pump_task_count >= thread_count) {
			print_verbose(vformat("A greater number of dedicated threads were requested (%d) than threads available (%d). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.", pump_task_count + 1, thread_count));
			CRASH_COND_MSG(thread_count + 1 > (int)threads.get_capacity(), "Reserve trick for worker thread pool failed. Crashing.");
			threads.resize(thread_count + 1);
			_start_thread(thread_count);
		}
	}

	_enqueue_tasks(&task, 1, p_high_priority, p_pump_task, lock);
	return id;
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority, const String &p_description, bool p_pump_task) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, p_pump_task);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority, const String &p_description) {
	return _add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority, p_description, false);
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task_bind(const Callable &p_action, bool p_high_priority, const String &p_description) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, false);
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	PoolLock lock(pool_mutex.native());
	Task *const *task = tasks.getptr(p_task_id);
	if (!task) {
		lock.unlock();
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*task)->completed;
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	PoolLock lock(pool_mutex.native());
	Task **task_ptr = tasks.getptr(p_task_id);
	if (!task_ptr) {
		lock.unlock();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *task_ptr;

	if (task->completed) {
		_release_task_if_unused(task);
		return OK;
	}

	PoolThread *caller = _get_caller_record();
	if (caller) {
		// Only younger tasks: an older one may be waiting, further down this
		// thread's stack, for the very task this thread runs. A group's
		// worker task has no id and may wait for any task.
		const TaskID running_id = caller->running_task ? caller->running_task->id : TaskID(INVALID_TASK_ID);
		if (p_task_id <= running_id) {
			return ERR_BUSY;
		}
		task->pool_waiters++;
		lock.unlock();
		_work_while_waiting(caller, task);
		lock.lock();
		task->pool_waiters--;
		_release_task_if_unused(task);
		return OK;
	}

	task->user_waiters++;
	lock.unlock();
	task->completion_semaphore.wait();
	lock.lock();
	task->user_waiters--;
	_release_task_if_unused(task);
	return OK;
}

// Group tasks.

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);

	PoolLock lock(pool_mutex.native());
	if (p_tasks < 0) {
		p_tasks = MAX(1, (int)threads.size());
	} else if (p_tasks == 0) {
		// Without a worker task the elements would never run and the wait
		// would never end.
		p_tasks = 1;
	}

	Group *group = group_records.alloc();
	group->id = next_id++;
	group->element_count = (uint32_t)p_elements;
	const GroupID id = group->id;

	LocalVector<Task *> new_tasks;
	if (p_elements == 0) {
		group->completed.store(true, std::memory_order_release);
		group->completion_semaphore.post();
		group->task_count = 0;
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
	} else {
		group->task_count = (uint32_t)p_tasks;
		new_tasks.resize((uint32_t)p_tasks);
		for (uint32_t i = 0; i < new_tasks.size(); i++) {
			Task *task = task_records.alloc();
			task->native_group_func = p_func;
			task->native_func_userdata = p_userdata;
			task->description = p_description;
			task->group = group;
			task->callable = p_callable;
			task->template_userdata = p_template_userdata;
			new_tasks[i] = task;
		}
	}

	groups.insert(id, group);
	_enqueue_tasks(new_tasks.ptr(), new_tasks.size(), p_high_priority, false, lock);
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task_bind(const Callable &p_action, int p_elements, int p_tasks_needed, bool p_high_priority, const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks_needed, p_high_priority, p_description);
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
	PoolLock lock(pool_mutex.native());
	Group *const *group = groups.getptr(p_group);
	if (!group) {
		lock.unlock();
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*group)->completed.load(std::memory_order_acquire);
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
	PoolLock lock(pool_mutex.native());
	Group *const *group = groups.getptr(p_group);
	if (!group) {
		lock.unlock();
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*group)->elements_done.load(std::memory_order_acquire);
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
	Group *group;
	{
		PoolLock lock(pool_mutex.native());
		Group **group_ptr = groups.getptr(p_group);
		if (!group_ptr) {
			lock.unlock();
			ERR_FAIL_MSG("Invalid Group ID.");
		}
		group = *group_ptr;
	}

	// The caller runs no other work meanwhile, also on a pool thread.
	const bool main_pool = this == singleton;
	if (main_pool) {
		_release_unlockable_locks();
	}
	group->completion_semaphore.wait();
	if (main_pool) {
		_reacquire_unlockable_locks();
	}

	{
		PoolLock lock(pool_mutex.native());
		groups.erase(p_group);
	}

	_group_user_done(group);
}

// Queries.

int WorkerThreadPool::get_caller_thread_index() const {
	PoolLock lock(pool_mutex.native());
	const PoolThread *record = _get_caller_record();
	return record ? (int)record->index : -1;
}

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
	PoolLock lock(pool_mutex.native());
	const PoolThread *record = _get_caller_record();
	if (!record || !record->running_task) {
		return INVALID_TASK_ID;
	}
	return record->running_task->id;
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
	PoolLock lock(pool_mutex.native());
	const PoolThread *record = _get_caller_record();
	if (!record || !record->running_task || !record->running_task->group) {
		return INVALID_TASK_ID;
	}
	return record->running_task->group->id;
}

// Yields.

void WorkerThreadPool::yield() {
	PoolThread *record;
	{
		PoolLock lock(pool_mutex.native());
		record = _get_caller_record();
	}
	const int th_index = record ? (int)record->index : -1;
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");
	_work_while_waiting(record, YIELD_MARKER);
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	PoolLock lock(pool_mutex.native());
	Task **task_ptr = tasks.getptr(p_task_id);
	if (!task_ptr) {
		lock.unlock();
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *task_ptr;
	if (task->running_thread == -1) {
		// Not started yet: its first yield will return at once.
		if (!task->completed) {
			task->yield_over_pending = true;
		}
		return;
	}
	PoolThread &th = threads[task->running_thread];
	th.signaled = true;
	th.yield_over = true;
	th.wake_condition.notify_one();
}

// Shutdown.

void WorkerThreadPool::detach_threads_from_languages() {
	if (threads.is_empty()) {
		return;
	}
	PoolLock lock(pool_mutex.native());
	_set_run_level(RUN_LEVEL_WAIT_IDLE);
	while (run_level_count != threads.size()) {
		control_condition.wait(lock);
	}
	_set_run_level(RUN_LEVEL_LEAVE_LANGUAGES);
	while (run_level_count != threads.size()) {
		control_condition.wait(lock);
	}
}

void WorkerThreadPool::stop_threads() {
	if (threads.is_empty()) {
		return;
	}
	{
		PoolLock lock(pool_mutex.native());
		for (Task *task = parked_queue.first; task; task = task->queue_link.next) {
			print_error_text("Task waiting was never re-claimed: " + task->description);
		}
		_set_run_level(RUN_LEVEL_EXIT);
	}

	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].thread.wait_to_finish();
	}

	{
		PoolLock lock(pool_mutex.native());
		for (KeyValue<TaskID, Task *> &E : tasks) {
			_release_task(E.value);
		}
		tasks.clear();
		thread_index_by_id.clear();
	}

	// What is left queued belongs to groups: those records are in no map.
	// A worker task that never ran is still one of its group's users, or
	// the group record would outlive the pool.
	for (TaskQueue *queue : { &ready_queue, &parked_queue }) {
		while (true) {
			Task *task;
			{
				PoolLock lock(pool_mutex.native());
				task = queue->first;
				if (!task) {
					break;
				}
				queue->remove(task);
			}
			if (task->group) {
				_group_user_done(task->group);
			}
			PoolLock lock(pool_mutex.native());
			task_records.free(task);
		}
	}
	threads.clear();
}

WorkerThreadPool *WorkerThreadPool::get_pool_by_name(const StringName &p_name) {
	NonRecursiveMutexGuard guard(pools_by_name_mutex);
	if (!pools_by_name) {
		pools_by_name = memnew(PoolsByName);
	}
	WorkerThreadPool **found = pools_by_name->getptr(p_name);
	if (found) {
		return *found;
	}
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(-1, 0.3);
	pools_by_name->insert(p_name, pool);
	return pool;
}

void WorkerThreadPool::_bind_methods() {
	ClassDB::bind_method(make_method_definition("add_task", "action", "high_priority", "description"), &WorkerThreadPool::_add_task_bind, false, String());
	ClassDB::bind_method(make_method_definition("is_task_completed", "task_id"), &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method(make_method_definition("wait_for_task_completion", "task_id"), &WorkerThreadPool::wait_for_task_completion);
	ClassDB::bind_method(make_method_definition("get_caller_task_id"), &WorkerThreadPool::get_caller_task_id);

	ClassDB::bind_method(make_method_definition("add_group_task", "action", "elements", "tasks_needed", "high_priority", "description"), &WorkerThreadPool::_add_group_task_bind, -1, false, String());
	ClassDB::bind_method(make_method_definition("is_group_task_completed", "group_id"), &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method(make_method_definition("get_group_processed_element_count", "group_id"), &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method(make_method_definition("wait_for_group_task_completion", "group_id"), &WorkerThreadPool::wait_for_group_task_completion);
	ClassDB::bind_method(make_method_definition("get_caller_group_id"), &WorkerThreadPool::get_caller_group_id);
}

WorkerThreadPool::WorkerThreadPool(bool p_singleton) {
	task_records.configure(1024);
	group_records.configure(256);
	if (p_singleton) {
		singleton = this;
	}
}

WorkerThreadPool::~WorkerThreadPool() {
	stop_threads();
	if (singleton == this) {
		singleton = nullptr;
		NonRecursiveMutexGuard guard(pools_by_name_mutex);
		if (pools_by_name) {
			for (KeyValue<StringName, WorkerThreadPool *> &E : *pools_by_name) {
				E.value->stop_threads();
				memdelete(E.value);
			}
			memdelete(pools_by_name);
			pools_by_name = nullptr;
		}
	}
}
