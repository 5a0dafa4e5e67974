// DynamicBVH box queries against a linear scan of the same boxes with the
// same closed-interval overlap test: the tree has to beat touching every
// box on each query.

#include "core/math/dynamic_bvh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int BOX_COUNT = 10000;
constexpr int QUERY_COUNT = 256;

struct PlainBox {
	float min[3];
	float max[3];
};

// A fixed pseudo-random sequence, the same for both sides.
struct Lcg {
	uint32_t state = 12345;
	float next(float p_from, float p_to) {
		state = state * 1664525u + 1013904223u;
		return p_from + (p_to - p_from) * (float)(state >> 8) / (float)(1u << 24);
	}
};

AABB random_box(Lcg &r_rng, float p_max_size) {
	const Vector3 position(r_rng.next(-500, 500), r_rng.next(-500, 500), r_rng.next(-500, 500));
	const Vector3 size(r_rng.next(0, p_max_size), r_rng.next(0, p_max_size), r_rng.next(0, p_max_size));
	return AABB(position, size);
}

std::vector<AABB> make_boxes() {
	Lcg rng;
	std::vector<AABB> boxes;
	boxes.reserve(BOX_COUNT);
	for (int i = 0; i < BOX_COUNT; i++) {
		boxes.push_back(random_box(rng, 10));
	}
	return boxes;
}

std::vector<AABB> make_queries() {
	Lcg rng;
	rng.state = 777;
	std::vector<AABB> queries;
	queries.reserve(QUERY_COUNT);
	for (int i = 0; i < QUERY_COUNT; i++) {
		queries.push_back(random_box(rng, 60));
	}
	return queries;
}

PlainBox to_plain(const AABB &p_box) {
	const Vector3 end = p_box.position + p_box.size;
	return { { p_box.position.x, p_box.position.y, p_box.position.z }, { end.x, end.y, end.z } };
}

bool plain_overlaps(const PlainBox &p_a, const PlainBox &p_b) {
	for (int k = 0; k < 3; k++) {
		if (p_a.min[k] > p_b.max[k] || p_a.max[k] < p_b.min[k]) {
			return false;
		}
	}
	return true;
}

void box_query_engine(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes();
	const std::vector<AABB> queries = make_queries();
	DynamicBVH tree;
	for (size_t i = 0; i < boxes.size(); i++) {
		tree.insert(boxes[i], reinterpret_cast<void *>(i + 1));
	}
	size_t q = 0;
	for (auto _ : state) {
		int hits = 0;
		tree.aabb_query(queries[q], [&hits](void *) {
			hits++;
			return false;
		});
		benchmark::DoNotOptimize(hits);
		q = (q + 1) % queries.size();
	}
}

void box_query_anchor(benchmark::State &state) {
	const std::vector<AABB> boxes = make_boxes();
	const std::vector<AABB> queries = make_queries();
	std::vector<PlainBox> plain;
	plain.reserve(boxes.size());
	for (const AABB &b : boxes) {
		plain.push_back(to_plain(b));
	}
	std::vector<PlainBox> plain_queries;
	for (const AABB &b : queries) {
		plain_queries.push_back(to_plain(b));
	}
	size_t q = 0;
	for (auto _ : state) {
		int hits = 0;
		const PlainBox &query = plain_queries[q];
		for (const PlainBox &b : plain) {
			if (plain_overlaps(b, query)) {
				hits++;
			}
		}
		benchmark::DoNotOptimize(hits);
		q = (q + 1) % plain_queries.size();
	}
}

} // namespace

BENCHMARK(box_query_engine)->Name("DynamicBVH/aabb_query/engine");
BENCHMARK(box_query_anchor)->Name("DynamicBVH/aabb_query/anchor");
