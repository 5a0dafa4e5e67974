#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

class TaskResource : public Resource {
	NRCLASS(TaskResource, Resource);

public:
	int value = 0;
	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_value", "value"), &TaskResource::set_value);
		ClassDB::bind_method(make_method_definition("get_value"), &TaskResource::get_value);
		ClassDB::add_property("TaskResource", PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

// Loads ".tsk" paths. By default each load makes a TaskResource whose value
// is the number of the load; a test may replace what a load does.
class TaskLoader : public ResourceFormatLoader {
	NRCLASS(TaskLoader, ResourceFormatLoader);

public:
	std::atomic<int> loads{ 0 };
	std::atomic<bool> gate_closed{ false };
	std::atomic<int> waiting_at_gate{ 0 };
	std::atomic<int> pool_thread_loads{ 0 };
	std::mutex behaviour_lock;
	std::function<Ref<Resource>(const String &, Error *, float *)> behaviour;

	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *r_progress, CacheMode) override {
		const int number = ++loads;
		if (WorkerThreadPool::get_singleton()->get_caller_thread_index() != -1) {
			pool_thread_loads++;
		}
		waiting_at_gate++;
		while (gate_closed) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		waiting_at_gate--;
		std::function<Ref<Resource>(const String &, Error *, float *)> run;
		{
			std::lock_guard<std::mutex> guard(behaviour_lock);
			run = behaviour;
		}
		if (run) {
			return run(p_path, r_error, r_progress);
		}
		if (r_error) {
			*r_error = OK;
		}
		Ref<TaskResource> resource;
		resource.instantiate();
		resource->value = number;
		return resource;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("tsk"); }
	bool handles_type(const String &p_type) const override { return p_type == "TaskResource"; }
};

// Counts its calls; any two compare equal only when they are the same.
class CountingCall : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	std::atomic<int> *calls;

	uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
	String get_as_text() const override { return "CountingCall"; }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		(*calls)++;
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}

	explicit CountingCall(std::atomic<int> *p_calls) :
			calls(p_calls) {}
};

void wait_until(const std::function<bool()> &p_condition) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!p_condition() && std::chrono::steady_clock::now() < deadline) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

int value_of(const Ref<Resource> &p_resource) {
	const Ref<TaskResource> task_resource = p_resource;
	return task_resource.is_valid() ? task_resource->value : -1;
}

} // namespace

class ResourceLoaderTasksTest : public FileSystemFixture {
protected:
	WorkerThreadPool *pool = nullptr;
	MessageQueue *queue = nullptr;
	Ref<TaskLoader> loader;

	void SetUp() override {
		FileSystemFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<TaskResource>();
		ClassDB::register_class<TaskLoader>();
		queue = memnew(MessageQueue);
		pool = memnew(WorkerThreadPool(true));
		pool->init(4);
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
		for (const char *name : { "a", "b", "slow", "self", "bad", "parent", "done", "pending" }) {
			write_bytes(std::string("project/") + name + ".tsk", "x");
		}
	}

	void TearDown() override {
		loader->gate_closed = false;
		// Runs of tasks that a waiter already ran may still be queued: they
		// hold their tokens until the pool gets to them.
		pool->detach_threads_from_languages();
		ResourceLoader::remove_resource_format_loader(loader);
		memdelete(pool);
		memdelete(queue);
		loader = Ref<TaskLoader>();
		FileSystemFixture::TearDown();
	}

	void set_behaviour(std::function<Ref<Resource>(const String &, Error *, float *)> p_behaviour) {
		std::lock_guard<std::mutex> guard(loader->behaviour_lock);
		loader->behaviour = std::move(p_behaviour);
	}
};

TEST_F(ResourceLoaderTasksTest, BlockingLoadPublishesToTheCacheAndReusesIt) {
	Error error = ERR_BUG;
	const Ref<Resource> first = ResourceLoader::load("a.tsk", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &error);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(error, OK);
	EXPECT_EQ(first->get_path(), "res://a.tsk");
	EXPECT_TRUE(resource_cache_has("res://a.tsk"));
	// Loaded on the calling thread, not in the pool.
	EXPECT_EQ(loader->pool_thread_loads, 0);

	// Cached: nothing runs again, whatever form the path takes.
	EXPECT_EQ(ResourceLoader::load("res://a.tsk"), first);
	EXPECT_EQ(ResourceLoader::load(path("project/a.tsk")), first);
	EXPECT_EQ(loader->loads, 1);
}

TEST_F(ResourceLoaderTasksTest, CacheModes) {
	const Ref<Resource> cached = ResourceLoader::load("a.tsk");
	ASSERT_EQ(value_of(cached), 1);

	// Ignore: a fresh resource that only remembers its path.
	Error error = ERR_BUG;
	const Ref<Resource> ignored = ResourceLoader::load("a.tsk", "", ResourceLoaderConstants::CACHE_MODE_IGNORE, &error);
	EXPECT_EQ(error, OK);
	ASSERT_EQ(value_of(ignored), 2);
	EXPECT_EQ(ignored->get_path(), "res://a.tsk");
	EXPECT_EQ(resource_cache_get_ref("res://a.tsk"), cached);

	// Replace: the cached resource takes over the new contents.
	const Ref<Resource> replaced = ResourceLoader::load("a.tsk", "", ResourceLoaderConstants::CACHE_MODE_REPLACE, &error);
	EXPECT_EQ(error, OK);
	EXPECT_EQ(replaced, cached);
	EXPECT_EQ(value_of(cached), 3);

	// A failing load of a cached path ends failed, with the cached resource.
	set_behaviour([](const String &, Error *r_error, float *) {
		*r_error = ERR_FILE_CORRUPT;
		return Ref<Resource>();
	});
	ErrorCapture capture;
	const Ref<Resource> failed = ResourceLoader::load("a.tsk", "", ResourceLoaderConstants::CACHE_MODE_REPLACE, &error);
	EXPECT_EQ(failed, cached);
	EXPECT_EQ(error, ERR_FILE_CORRUPT);
	EXPECT_EQ(loader->loads, 4);
}

TEST_F(ResourceLoaderTasksTest, FailuresGiveTheLoadersCodeAndReport) {
	set_behaviour([](const String &, Error *r_error, float *) {
		*r_error = ERR_FILE_CORRUPT;
		return Ref<Resource>();
	});
	ErrorCapture capture;
	Error error = OK;
	EXPECT_TRUE(ResourceLoader::load("bad.tsk", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &error).is_null());
	EXPECT_EQ(error, ERR_FILE_CORRUPT);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Failed loading resource: res://bad.tsk.");

	// The same through the threaded API.
	capture.clear();
	ASSERT_EQ(ResourceLoader::load_threaded_request("bad.tsk"), OK);
	EXPECT_TRUE(ResourceLoader::load_threaded_get("bad.tsk", &error).is_null());
	EXPECT_EQ(error, ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.reports().size(), 1u);
	EXPECT_FALSE(resource_cache_has("res://bad.tsk"));
}

TEST_F(ResourceLoaderTasksTest, ALoadThatAsksForItselfGetsBusy) {
	Error inner_error = OK;
	Ref<Resource> inner;
	set_behaviour([&](const String &, Error *r_error, float *) {
		inner = ResourceLoader::load("self.tsk", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &inner_error);
		*r_error = OK;
		Ref<TaskResource> resource;
		resource.instantiate();
		return Ref<Resource>(resource);
	});
	const Ref<Resource> outer = ResourceLoader::load("self.tsk");
	EXPECT_TRUE(outer.is_valid());
	EXPECT_TRUE(inner.is_null());
	EXPECT_EQ(inner_error, ERR_BUSY);
	EXPECT_EQ(loader->loads, 1);
}

TEST_F(ResourceLoaderTasksTest, ThreadedRequestStatusAndGet) {
	float progress = -5.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("slow.tsk", &progress), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_EQ(progress, -5.0f);

	loader->gate_closed = true;
	ASSERT_EQ(ResourceLoader::load_threaded_request("slow.tsk"), OK);
	ASSERT_EQ(ResourceLoader::load_threaded_request("slow.tsk"), OK);
	wait_until([&] { return loader->waiting_at_gate == 1; });
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("slow.tsk", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_EQ(progress, 0.0f);

	loader->gate_closed = false;
	wait_until([&] { return ResourceLoader::load_threaded_get_status("slow.tsk") != ResourceLoader::THREAD_LOAD_IN_PROGRESS; });
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("slow.tsk", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(progress, 1.0f);

	// Two requests, two collections: the second forgets the path.
	Error error = ERR_BUG;
	const Ref<Resource> first = ResourceLoader::load_threaded_get("slow.tsk", &error);
	EXPECT_EQ(error, OK);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("slow.tsk"), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(ResourceLoader::load_threaded_get("slow.tsk", &error), first);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("slow.tsk"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_TRUE(ResourceLoader::load_threaded_get("slow.tsk", &error).is_null());
	EXPECT_EQ(error, ERR_INVALID_PARAMETER);

	EXPECT_EQ(loader->loads, 1);
	EXPECT_EQ(loader->pool_thread_loads, 1);
	EXPECT_EQ(first->get_path(), "res://slow.tsk");
}

TEST_F(ResourceLoaderTasksTest, GetWaitsForALoadInFlight) {
	loader->gate_closed = true;
	ASSERT_EQ(ResourceLoader::load_threaded_request("slow.tsk"), OK);
	wait_until([&] { return loader->waiting_at_gate == 1; });
	std::thread opener([&] {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		loader->gate_closed = false;
	});
	Error error = ERR_BUG;
	const Ref<Resource> resource = ResourceLoader::load_threaded_get("slow.tsk", &error);
	opener.join();
	EXPECT_EQ(error, OK);
	EXPECT_EQ(value_of(resource), 1);
}

TEST_F(ResourceLoaderTasksTest, ASecondLoadOfAPathInFlightJoinsItsTask) {
	loader->gate_closed = true;
	ASSERT_EQ(ResourceLoader::load_threaded_request("slow.tsk"), OK);
	wait_until([&] { return loader->waiting_at_gate == 1; });

	// Blocking loads from two threads outside the pool join the task.
	Ref<Resource> joined[2];
	Error errors[2] = { ERR_BUG, ERR_BUG };
	std::thread first([&] { joined[0] = ResourceLoader::load("slow.tsk", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &errors[0]); });
	std::thread second([&] { joined[1] = ResourceLoader::load("res://slow.tsk", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &errors[1]); });
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(loader->loads, 1);
	loader->gate_closed = false;
	first.join();
	second.join();

	const Ref<Resource> requested = ResourceLoader::load_threaded_get("slow.tsk");
	ASSERT_TRUE(requested.is_valid());
	EXPECT_EQ(joined[0], requested);
	EXPECT_EQ(joined[1], requested);
	EXPECT_EQ(errors[0], OK);
	EXPECT_EQ(errors[1], OK);
	EXPECT_EQ(loader->loads, 1);
}

TEST_F(ResourceLoaderTasksTest, IgnoringTheCacheWhileALoadIsInFlightRunsSeparately) {
	loader->gate_closed = true;
	ASSERT_EQ(ResourceLoader::load_threaded_request("slow.tsk"), OK);
	wait_until([&] { return loader->waiting_at_gate == 1; });

	Ref<Resource> separate;
	std::thread ignoring([&] { separate = ResourceLoader::load("slow.tsk", "", ResourceLoaderConstants::CACHE_MODE_IGNORE); });
	wait_until([&] { return loader->waiting_at_gate == 2; });
	loader->gate_closed = false;
	ignoring.join();

	const Ref<Resource> requested = ResourceLoader::load_threaded_get("slow.tsk");
	ASSERT_TRUE(requested.is_valid());
	ASSERT_TRUE(separate.is_valid());
	EXPECT_NE(separate, requested);
	EXPECT_EQ(resource_cache_get_ref("res://slow.tsk"), requested);
	EXPECT_EQ(separate->get_path(), "res://slow.tsk");
	EXPECT_EQ(loader->loads, 2);
}

TEST_F(ResourceLoaderTasksTest, ALoadInsideAPoolTaskRunsAsAPoolTaskOfItsOwn) {
	struct Probe {
		Ref<Resource> resource;
		Error error = ERR_BUG;
	} probe;
	const WorkerThreadPool::TaskID id = pool->add_native_task([](void *p_probe) {
		Probe *probe = static_cast<Probe *>(p_probe);
		probe->resource = ResourceLoader::load("b.tsk", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &probe->error);
	},
			&probe);
	ASSERT_EQ(pool->wait_for_task_completion(id), OK);
	EXPECT_EQ(probe.error, OK);
	EXPECT_EQ(value_of(probe.resource), 1);
	EXPECT_EQ(loader->pool_thread_loads, 1);
	EXPECT_EQ(probe.resource->get_path(), "res://b.tsk");
}

TEST_F(ResourceLoaderTasksTest, ProgressCombinesSubTasksAndNeverGoesDown) {
	// The parent starts two sub-loads in the pool: one finishes, the other
	// waits at a flag; the parent stays at half its own progress meanwhile.
	std::atomic<bool> pending_may_finish{ false };
	std::atomic<bool> parent_may_finish{ false };
	std::atomic<float *> parent_progress{ nullptr };
	set_behaviour([&](const String &p_path, Error *r_error, float *r_progress) -> Ref<Resource> {
		*r_error = OK;
		if (p_path == "res://pending.tsk") {
			while (!pending_may_finish) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		if (p_path == "res://parent.tsk") {
			*r_progress = 0.5f;
			Ref<ResourceLoader::LoadToken> done = ResourceLoader::_load_start("done.tsk", "", ResourceLoader::RUN_IN_POOL, ResourceLoaderConstants::CACHE_MODE_REUSE);
			Ref<ResourceLoader::LoadToken> pending = ResourceLoader::_load_start("pending.tsk", "", ResourceLoader::RUN_IN_POOL, ResourceLoaderConstants::CACHE_MODE_REUSE);
			ResourceLoader::complete_load(done);
			parent_progress = r_progress;
			while (!parent_may_finish) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			ResourceLoader::complete_load(pending);
		}
		Ref<TaskResource> resource;
		resource.instantiate();
		return Ref<Resource>(resource);
	});

	ASSERT_EQ(ResourceLoader::load_threaded_request("parent.tsk"), OK);
	wait_until([&] { return parent_progress.load() != nullptr; });
	float progress = -1.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("parent.tsk", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_FLOAT_EQ(progress, 0.5f * 0.5f + (1.0f + 0.0f) / 2 * 0.5f);

	// A lower figure from the loader is not reported.
	*parent_progress.load() = 0.0f;
	ResourceLoader::load_threaded_get_status("parent.tsk", &progress);
	EXPECT_FLOAT_EQ(progress, 0.5f);

	pending_may_finish = true;
	parent_may_finish = true;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("parent.tsk").is_valid());
	EXPECT_EQ(loader->loads, 3);
}

TEST_F(ResourceLoaderTasksTest, ConnectionsAskedForOnAPoolThreadAreMadeOnTheMainThreadBeforeTheLoadReturns) {
	Ref<TaskResource> source;
	source.instantiate();
	std::atomic<int> calls{ 0 };
	const Callable callable(memnew(CountingCall(&calls)));
	set_behaviour([&](const String &, Error *r_error, float *) {
		*r_error = OK;
		ResourceLoader::resource_changed_connect(source.ptr(), callable, 0);
		Ref<TaskResource> resource;
		resource.instantiate();
		return Ref<Resource>(resource);
	});

	struct Probe {
		Ref<Resource> resource;
		bool connected_on_return = false;
		Ref<TaskResource> source;
		Callable callable;
	} probe;
	probe.source = source;
	probe.callable = callable;
	const WorkerThreadPool::TaskID id = pool->add_native_task([](void *p_probe) {
		Probe *probe = static_cast<Probe *>(p_probe);
		probe->resource = ResourceLoader::load("b.tsk");
		probe->connected_on_return = probe->source->is_connected("changed", probe->callable);
	},
			&probe);
	// The loading thread waits until the main thread has run its queue.
	while (!pool->is_task_completed(id)) {
		queue->flush();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	pool->wait_for_task_completion(id);
	EXPECT_TRUE(probe.resource.is_valid());
	EXPECT_TRUE(probe.connected_on_return);
	source->emit_changed();
	EXPECT_EQ(calls, 1);
}
