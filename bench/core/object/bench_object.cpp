// The object registry and reference handles against the plain standard
// forms of the same work: an id table behind a mutex (std::unordered_map of
// ids to objects) for registration and lookup, and std::shared_ptr for
// taking and dropping references.

#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr int LIVE = 64;

struct AnchorObject {
	uint64_t id = 0;
};

struct AnchorRegistry {
	std::mutex mutex;
	std::unordered_map<uint64_t, AnchorObject *> objects;
	uint64_t next_id = 1;

	uint64_t add(AnchorObject *p_object) {
		std::lock_guard<std::mutex> guard(mutex);
		const uint64_t id = next_id++;
		objects.emplace(id, p_object);
		return id;
	}
	void remove(uint64_t p_id) {
		std::lock_guard<std::mutex> guard(mutex);
		objects.erase(p_id);
	}
	AnchorObject *get(uint64_t p_id) {
		std::lock_guard<std::mutex> guard(mutex);
		auto it = objects.find(p_id);
		return it == objects.end() ? nullptr : it->second;
	}
};

void lookup_engine(benchmark::State &state) {
	std::vector<Object *> objects;
	std::vector<ObjectID> ids;
	for (int i = 0; i < LIVE; i++) {
		objects.push_back(memnew(Object));
		ids.push_back(objects.back()->get_instance_id());
	}
	for (auto _ : state) {
		for (const ObjectID &id : ids) {
			benchmark::DoNotOptimize(ObjectDB::get_instance(id));
		}
	}
	for (Object *o : objects) {
		memdelete(o);
	}
}

void lookup_anchor(benchmark::State &state) {
	AnchorRegistry registry;
	std::vector<AnchorObject> objects(LIVE);
	std::vector<uint64_t> ids;
	for (AnchorObject &o : objects) {
		o.id = registry.add(&o);
		ids.push_back(o.id);
	}
	for (auto _ : state) {
		for (uint64_t id : ids) {
			benchmark::DoNotOptimize(registry.get(id));
		}
	}
}

// Creating an object registers it, freeing it unregisters it.
void register_engine(benchmark::State &state) {
	for (auto _ : state) {
		Object *object = memnew(Object);
		benchmark::DoNotOptimize(object);
		memdelete(object);
	}
}

void register_anchor(benchmark::State &state) {
	AnchorRegistry registry;
	for (auto _ : state) {
		AnchorObject *object = new AnchorObject;
		object->id = registry.add(object);
		benchmark::DoNotOptimize(object);
		registry.remove(object->id);
		delete object;
	}
}

void ref_copy_engine(benchmark::State &state) {
	Ref<RefCounted> source;
	source.instantiate();
	for (auto _ : state) {
		Ref<RefCounted> copy = source;
		benchmark::DoNotOptimize(copy.ptr());
	}
}

void ref_copy_anchor(benchmark::State &state) {
	const std::shared_ptr<AnchorObject> source = std::make_shared<AnchorObject>();
	for (auto _ : state) {
		std::shared_ptr<AnchorObject> copy = source;
		benchmark::DoNotOptimize(copy.get());
	}
}

} // namespace

BENCHMARK(lookup_engine)->Name("ObjectDB/lookup/engine");
BENCHMARK(lookup_anchor)->Name("ObjectDB/lookup/anchor");
BENCHMARK(register_engine)->Name("ObjectDB/create_free/engine");
BENCHMARK(register_anchor)->Name("ObjectDB/create_free/anchor");
BENCHMARK(ref_copy_engine)->Name("Ref/copy/engine");
BENCHMARK(ref_copy_anchor)->Name("Ref/copy/anchor");
