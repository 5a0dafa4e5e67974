// A group task over a million elements against the plain form of the same
// work: the range cut into one contiguous slice per thread, each slice run on
// a std::thread started for it. Both use as many threads as the hardware
// has. The work happens off the measuring thread, so wall time is measured,
// and the CPU time is that of the whole process.

#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t ELEMENTS = 1000000;

struct Data {
	std::vector<float> in;
	std::vector<float> out;

	Data() :
			in(ELEMENTS), out(ELEMENTS) {
		for (uint32_t i = 0; i < ELEMENTS; i++) {
			in[i] = float(i % 1024) * 0.25f;
		}
	}
};

inline void work(Data &p_data, uint32_t p_index) {
	const float x = p_data.in[p_index];
	p_data.out[p_index] = x * 1.5f + std::sqrt(x);
}

int thread_count() {
	return std::max(1, (int)std::thread::hardware_concurrency());
}

void BM_GroupTask1M_engine(benchmark::State &state) {
	Data data;
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(thread_count());
	for (auto _ : state) {
		const WorkerThreadPool::GroupID group = pool->add_native_group_task([](void *p_data, uint32_t p_index) {
			work(*static_cast<Data *>(p_data), p_index);
		},
				&data, ELEMENTS, -1, true);
		pool->wait_for_group_task_completion(group);
		benchmark::DoNotOptimize(data.out.data());
	}
	memdelete(pool);
}
BENCHMARK(BM_GroupTask1M_engine)->Name("GroupTask1M/engine")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_GroupTask1M_anchor(benchmark::State &state) {
	Data data;
	const int threads = thread_count();
	std::vector<std::thread> workers;
	workers.reserve(threads);
	for (auto _ : state) {
		for (int t = 0; t < threads; t++) {
			const uint32_t begin = uint32_t(uint64_t(ELEMENTS) * t / threads);
			const uint32_t end = uint32_t(uint64_t(ELEMENTS) * (t + 1) / threads);
			workers.emplace_back([&data, begin, end]() {
				for (uint32_t i = begin; i < end; i++) {
					work(data, i);
				}
			});
		}
		for (std::thread &w : workers) {
			w.join();
		}
		workers.clear();
		benchmark::DoNotOptimize(data.out.data());
	}
}
BENCHMARK(BM_GroupTask1M_anchor)->Name("GroupTask1M/anchor")->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace
