#include "core/math/dynamic_bvh.h"

#include "core/math/geometry_3d.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Leaves carry the index of their box as user data.
void *tag(intptr_t p_index) {
	return reinterpret_cast<void *>(p_index + 1);
}
intptr_t untag(void *p_data) {
	return reinterpret_cast<intptr_t>(p_data) - 1;
}

struct Collector {
	std::vector<intptr_t> found;
	bool operator()(void *p_data) {
		found.push_back(untag(p_data));
		return false;
	}
	std::set<intptr_t> as_set() const { return std::set<intptr_t>(found.begin(), found.end()); }
};

AABB box(float p_x, float p_y, float p_z, float p_sx, float p_sy, float p_sz) {
	return AABB(Vector3(p_x, p_y, p_z), Vector3(p_sx, p_sy, p_sz));
}

// Closed boxes: touching counts as overlapping.
bool overlaps(const AABB &p_a, const AABB &p_b) {
	const Vector3 a_end = p_a.position + p_a.size;
	const Vector3 b_end = p_b.position + p_b.size;
	for (int k = 0; k < 3; k++) {
		if (p_a.position[k] > b_end[k] || a_end[k] < p_b.position[k]) {
			return false;
		}
	}
	return true;
}

// A tree of random boxes with a plain list of the live ones beside it.
class BVHFixture : public ::testing::Test {
protected:
	DynamicBVH tree;
	std::vector<AABB> boxes;
	std::vector<DynamicBVH::ID> ids;
	std::vector<bool> alive;
	std::mt19937 rng{ 1234 };

	AABB random_box(float p_extent = 100.0f, float p_max_size = 8.0f) {
		std::uniform_real_distribution<float> pos(-p_extent, p_extent);
		std::uniform_real_distribution<float> size(0.0f, p_max_size);
		return AABB(Vector3(pos(rng), pos(rng), pos(rng)), Vector3(size(rng), size(rng), size(rng)));
	}

	void fill(int p_count) {
		for (int i = 0; i < p_count; i++) {
			boxes.push_back(random_box());
			ids.push_back(tree.insert(boxes.back(), tag((intptr_t)boxes.size() - 1)));
			alive.push_back(true);
		}
	}

	// Moves some leaves and removes others.
	void churn() {
		for (size_t i = 0; i < boxes.size(); i++) {
			if (!alive[i]) {
				continue;
			}
			const unsigned r = rng() % 5;
			if (r == 0) {
				tree.remove(ids[i]);
				alive[i] = false;
			} else if (r == 1) {
				boxes[i] = random_box();
				EXPECT_TRUE(tree.update(ids[i], boxes[i]));
			}
		}
	}

	int live_count() const { return (int)std::count(alive.begin(), alive.end(), true); }

	std::set<intptr_t> brute_force(const AABB &p_query) const {
		std::set<intptr_t> out;
		for (size_t i = 0; i < boxes.size(); i++) {
			if (alive[i] && overlaps(boxes[i], p_query)) {
				out.insert((intptr_t)i);
			}
		}
		return out;
	}

	void expect_box_queries_match(int p_queries) {
		for (int q = 0; q < p_queries; q++) {
			const AABB query = random_box(100.0f, 60.0f);
			Collector c;
			tree.aabb_query(query, c);
			EXPECT_EQ(c.found.size(), c.as_set().size()) << "a leaf came twice";
			EXPECT_EQ(c.as_set(), brute_force(query)) << "query " << q;
		}
	}

	// Every live leaf is in the tree exactly once, and nothing else is.
	void expect_all_leaves() {
		EXPECT_EQ(tree.get_leaf_count(), live_count());
		List<DynamicBVH::ID> leaves;
		tree.get_leaves(&leaves);
		std::set<intptr_t> expected;
		for (size_t i = 0; i < ids.size(); i++) {
			if (alive[i]) {
				expected.insert((intptr_t)i);
			}
		}
		std::multiset<intptr_t> listed;
		for (const DynamicBVH::ID &id : leaves) {
			size_t i = std::find(ids.begin(), ids.end(), id) - ids.begin();
			listed.insert((intptr_t)i);
		}
		EXPECT_EQ(listed.size(), expected.size());
		EXPECT_EQ(std::set<intptr_t>(listed.begin(), listed.end()), expected);

		Collector everything;
		tree.aabb_query(box(-1e6f, -1e6f, -1e6f, 2e6f, 2e6f, 2e6f), everything);
		EXPECT_EQ(everything.as_set(), expected);
	}
};

} // namespace

TEST(DynamicBVHBasics, InsertRemoveAndDepth) {
	ErrorCapture cap;
	DynamicBVH tree;
	EXPECT_TRUE(tree.is_empty());
	EXPECT_EQ(tree.get_max_depth(), 0);
	tree.optimize_incremental(-1);
	tree.optimize_top_down();
	tree.optimize_bottom_up();
	EXPECT_TRUE(tree.is_empty());

	const DynamicBVH::ID a = tree.insert(box(0, 0, 0, 1, 1, 1), tag(0));
	EXPECT_TRUE(a.is_valid());
	EXPECT_EQ(tree.get_leaf_count(), 1);
	EXPECT_EQ(tree.get_max_depth(), 1);

	const DynamicBVH::ID b = tree.insert(box(5, 0, 0, 1, 1, 1), tag(1));
	EXPECT_EQ(tree.get_leaf_count(), 2);
	EXPECT_EQ(tree.get_max_depth(), 2);

	// The second child is reported first.
	Collector c;
	tree.aabb_query(box(-10, -10, -10, 20, 20, 20), c);
	EXPECT_EQ(c.found, (std::vector<intptr_t>{ 1, 0 }));

	tree.remove(a);
	EXPECT_EQ(tree.get_leaf_count(), 1);
	EXPECT_EQ(tree.get_max_depth(), 1);
	tree.remove(b);
	EXPECT_TRUE(tree.is_empty());
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);

	tree.insert(box(0, 0, 0, 1, 1, 1), tag(0));
	tree.insert(box(1, 0, 0, 1, 1, 1), tag(1));
	tree.clear();
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_TRUE(tree.is_empty());
	EXPECT_TRUE(cap.reports().empty());
}

TEST(DynamicBVHBasics, UpdateOnlyMovesOnARealChange) {
	DynamicBVH tree;
	const DynamicBVH::ID only = tree.insert(box(0, 0, 0, 1, 1, 1), tag(0));

	// Within the approximate-equality tolerance: nothing to do, and the
	// stored box keeps its old end.
	EXPECT_FALSE(tree.update(only, box(0, 0, 0, 1.000001f, 1, 1)));
	Collector c;
	tree.aabb_query(box(1.0000005f, 0.5f, 0.5f, 0, 0, 0), c);
	EXPECT_TRUE(c.found.empty());
	tree.aabb_query(box(0.5f, 0.5f, 0.5f, 0, 0, 0), c);
	EXPECT_EQ(c.found.size(), 1u);

	// The only leaf moves and stays the root.
	EXPECT_TRUE(tree.update(only, box(10, 0, 0, 1, 1, 1)));
	EXPECT_EQ(tree.get_max_depth(), 1);
	c.found.clear();
	tree.aabb_query(box(0, 0, 0, 1, 1, 1), c);
	EXPECT_TRUE(c.found.empty());
	tree.aabb_query(box(10.5f, 0.5f, 0.5f, 0, 0, 0), c);
	EXPECT_EQ(c.found, std::vector<intptr_t>{ 0 });
}

TEST(DynamicBVHBasics, InvalidCallsReportAndChangeNothing) {
	ErrorCapture cap;
	DynamicBVH tree;
	const DynamicBVH::ID invalid;
	EXPECT_FALSE(tree.update(invalid, box(0, 0, 0, 1, 1, 1)));
	tree.remove(invalid);

	tree.set_index(7);
	EXPECT_EQ(tree.get_index(), 7u);
	tree.insert(box(0, 0, 0, 1, 1, 1), tag(0));
	tree.set_index(9);
	EXPECT_EQ(tree.get_index(), 7u);
	EXPECT_EQ(tree.get_leaf_count(), 1);

	const std::vector<std::string> expected = {
		"Condition \"!p_id.is_valid()\" is true. Returning: false",
		"Condition \"!p_id.is_valid()\" is true.",
		"Condition \"bvh_root != nullptr\" is true.",
	};
	EXPECT_EQ(cap.report_texts(), expected);
	EXPECT_EQ(cap.reports()[0].function, "update");
	EXPECT_EQ(cap.reports()[1].function, "remove");
	EXPECT_EQ(cap.reports()[2].function, "set_index");

	// A refused top-down build keeps every leaf.
	cap.clear();
	tree.insert(box(3, 0, 0, 1, 1, 1), tag(1));
	tree.insert(box(6, 0, 0, 1, 1, 1), tag(2));
	tree.optimize_top_down(1);
	EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "Condition \"p_bu_threshold <= 1\" is true. Returning: nullptr" });
	EXPECT_EQ(cap.reports()[0].function, "_top_down");
	EXPECT_EQ(tree.get_leaf_count(), 3);
	Collector c;
	tree.aabb_query(box(-10, -10, -10, 30, 30, 30), c);
	EXPECT_EQ(c.as_set(), (std::set<intptr_t>{ 0, 1, 2 }));
}

TEST(DynamicBVHQueries, EdgesOfTheQueries) {
	DynamicBVH tree;
	tree.insert(box(0, 0, 0, 1, 1, 1), tag(0));
	tree.insert(box(4, 0, 0, 1, 1, 1), tag(1));
	tree.insert(box(8, 0, 0, 1, 1, 1), tag(2));

	// A box that only touches a leaf finds it.
	Collector touch;
	tree.aabb_query(box(1, 1, 1, 1, 1, 1), touch);
	EXPECT_EQ(touch.found, std::vector<intptr_t>{ 0 });

	// Stopping at the first leaf: one call only.
	int calls = 0;
	tree.aabb_query(box(-10, -10, -10, 30, 30, 30), [&calls](void *) {
		calls++;
		return true;
	});
	EXPECT_EQ(calls, 1);

	// An axis-parallel segment crosses the boxes it passes through only.
	struct RayCase {
		const char *name;
		Vector3 from, to;
		std::set<intptr_t> expected;
	};
	const RayCase rays[] = {
		{ "along x through all", Vector3(-2, 0.5f, 0.5f), Vector3(12, 0.5f, 0.5f), { 0, 1, 2 } },
		{ "ending in the second", Vector3(-2, 0.5f, 0.5f), Vector3(4.5f, 0.5f, 0.5f), { 0, 1 } },
		{ "starting past the first", Vector3(2, 0.5f, 0.5f), Vector3(12, 0.5f, 0.5f), { 1, 2 } },
		{ "between two boxes", Vector3(2, 0.5f, 0.5f), Vector3(3, 0.5f, 0.5f), {} },
		{ "backward", Vector3(12, 0.5f, 0.5f), Vector3(6, 0.5f, 0.5f), { 2 } },
		{ "down y through one", Vector3(4.5f, 5, 0.5f), Vector3(4.5f, -5, 0.5f), { 1 } },
		{ "above everything", Vector3(-2, 3, 0.5f), Vector3(12, 3, 0.5f), {} },
		{ "diagonal", Vector3(-1, -1, -1), Vector3(2, 2, 2), { 0 } },
	};
	for (const RayCase &r : rays) {
		Collector c;
		tree.ray_query(r.from, r.to, c);
		EXPECT_EQ(c.as_set(), r.expected) << r.name;
	}

	// Without points the convex query reports nothing, whatever the planes.
	const Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(100, 100, 100));
	Collector none;
	tree.convex_query(planes.ptr(), (int)planes.size(), nullptr, 0, none);
	EXPECT_TRUE(none.found.empty());

	// A slanted slab (x + y between 3 and 6) with its corner points.
	const real_t s = 1.0f / std::sqrt(2.0f);
	const Plane slab[] = { Plane(Vector3(s, s, 0), 6 * s), Plane(Vector3(-s, -s, 0), -3 * s), Plane(Vector3(0, 0, 1), 10), Plane(Vector3(0, 0, -1), 10) };
	const Vector3 points[] = { Vector3(3, 0, -10), Vector3(0, 3, -10), Vector3(6, 0, -10), Vector3(0, 6, -10), Vector3(3, 0, 10), Vector3(0, 3, 10), Vector3(6, 0, 10), Vector3(0, 6, 10) };
	Collector slanted;
	tree.convex_query(slab, 4, points, 8, slanted);
	EXPECT_EQ(slanted.as_set(), std::set<intptr_t>{ 1 });
}

TEST_F(BVHFixture, QueriesMatchBruteForceThroughChanges) {
	fill(600);
	expect_box_queries_match(60);
	churn();
	expect_box_queries_match(60);
	expect_all_leaves();

	// Convex queries with box-shaped volumes: six planes and eight corners
	// make the test exact for boxes, so it must equal the overlap test.
	for (int q = 0; q < 40; q++) {
		const AABB query = random_box(100.0f, 60.0f);
		const Vector3 half = query.size * 0.5f;
		const Vector3 centre = query.position + half;
		Vector<Plane> planes = Geometry3D::build_box_planes(half);
		for (int i = 0; i < planes.size(); i++) {
			Plane p = planes[i];
			p.d += p.normal.dot(centre);
			planes.set(i, p);
		}
		Vector3 corners[8];
		for (int i = 0; i < 8; i++) {
			corners[i] = query.get_endpoint(i);
		}
		Collector c;
		tree.convex_query(planes.ptr(), (int)planes.size(), corners, 8, c);
		EXPECT_EQ(c.as_set(), brute_force(query)) << "convex query " << q;
	}

	// Ray queries against a slab test in double precision; rays that pass
	// within a hair of a box are left out.
	std::uniform_real_distribution<float> coord(-120.0f, 120.0f);
	for (int q = 0; q < 60; q++) {
		const Vector3 from(coord(rng), coord(rng), coord(rng));
		const Vector3 to(coord(rng), coord(rng), coord(rng));
		Collector c;
		tree.ray_query(from, to, c);
		const std::set<intptr_t> found = c.as_set();

		const double length = (to - from).length();
		for (size_t i = 0; i < boxes.size(); i++) {
			if (!alive[i]) {
				continue;
			}
			double tmin = 0, tmax = length;
			bool clear_miss = false;
			for (int k = 0; k < 3; k++) {
				const double d = (to[k] - from[k]) / length;
				const double lo = boxes[i].position[k], hi = lo + boxes[i].size[k];
				double t0 = (lo - from[k]) / d, t1 = (hi - from[k]) / d;
				if (t0 > t1) {
					std::swap(t0, t1);
				}
				tmin = std::max(tmin, t0);
				tmax = std::min(tmax, t1);
			}
			if (tmax - tmin > 1e-3) {
				EXPECT_TRUE(found.count((intptr_t)i)) << "ray " << q << " misses box " << i;
			} else if (tmin - tmax > 1e-3) {
				clear_miss = true;
			}
			if (clear_miss) {
				EXPECT_FALSE(found.count((intptr_t)i)) << "ray " << q << " finds box " << i;
			}
		}
	}
}

TEST_F(BVHFixture, RebalancingKeepsEveryLeaf) {
	fill(300);
	churn();

	tree.optimize_incremental(-1);
	for (int i = 0; i < 5; i++) {
		tree.optimize_incremental(50);
	}
	expect_all_leaves();
	expect_box_queries_match(30);

	tree.optimize_top_down(8);
	expect_all_leaves();
	expect_box_queries_match(30);
	// A balanced build of a few hundred leaves is shallow.
	EXPECT_LE(tree.get_max_depth(), 24);

	tree.optimize_bottom_up();
	expect_all_leaves();
	expect_box_queries_match(30);

	// The handles survive every rebuild: update and remove still work.
	churn();
	tree.optimize_incremental(-1);
	expect_all_leaves();
	expect_box_queries_match(30);
}

TEST_F(BVHFixture, DeepTreeQueriesUseTheGrowableStack) {
	// Equal boxes tie on proximity, so each new leaf goes under the second
	// child: a chain as deep as the leaf count, far past the fixed stack.
	for (int i = 0; i < 400; i++) {
		boxes.push_back(box(0, 0, 0, 1, 1, 1));
		ids.push_back(tree.insert(boxes.back(), tag(i)));
		alive.push_back(true);
	}
	EXPECT_EQ(tree.get_max_depth(), 400);

	Collector c;
	tree.aabb_query(box(0.5f, 0.5f, 0.5f, 0, 0, 0), c);
	EXPECT_EQ(c.found.size(), 400u);
	Collector r;
	tree.ray_query(Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), r);
	EXPECT_EQ(r.found.size(), 400u);
	expect_all_leaves();

	tree.optimize_top_down(4);
	expect_all_leaves();
	EXPECT_LT(tree.get_max_depth(), 400);
}
