#include "thirdparty/polypartition/polypartition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

TPPLPoly make_poly(std::initializer_list<std::pair<double, double>> p_points, bool p_hole = false) {
	TPPLPoly poly;
	poly.Init((long)p_points.size());
	long i = 0;
	for (const auto &p : p_points) {
		poly[i].x = p.first;
		poly[i].y = p.second;
		i++;
	}
	poly.SetHole(p_hole);
	return poly;
}

double area(const TPPLPoly &p_poly) {
	double sum = 0;
	long n = p_poly.GetNumPoints();
	for (long i = 0; i < n; i++) {
		const TPPLPoint &a = p_poly[i];
		const TPPLPoint &b = p_poly[(i + 1) % n];
		sum += a.x * b.y - a.y * b.x;
	}
	return sum * 0.5;
}

double total_area(const TPPLPolyList &p_list) {
	double sum = 0;
	for (const TPPLPoly &p : p_list) {
		sum += area(p);
	}
	return sum;
}

// Counter-clockwise and without reflex corners (straight ones allowed).
bool is_convex_ccw(const TPPLPoly &p_poly) {
	long n = p_poly.GetNumPoints();
	for (long i = 0; i < n; i++) {
		const TPPLPoint &a = p_poly[i];
		const TPPLPoint &b = p_poly[(i + 1) % n];
		const TPPLPoint &c = p_poly[(i + 2) % n];
		if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) < -1e-12) {
			return false;
		}
	}
	return area(p_poly) > 0;
}

} // namespace

TEST(PolyPartition, OrientationAndInversion) {
	TPPLPoly square = make_poly({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
	EXPECT_EQ(square.GetOrientation(), TPPL_ORIENTATION_CCW);
	square.SetOrientation(TPPL_ORIENTATION_CW);
	EXPECT_EQ(square.GetOrientation(), TPPL_ORIENTATION_CW);
	EXPECT_EQ(square[0].x, 0);
	EXPECT_EQ(square[0].y, 1);
	square.SetOrientation(TPPL_ORIENTATION_CW);
	EXPECT_EQ(square.GetOrientation(), TPPL_ORIENTATION_CW);

	// Without area there is nothing to orient.
	TPPLPoly flat = make_poly({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
	EXPECT_EQ(flat.GetOrientation(), TPPL_ORIENTATION_NONE);
	flat.SetOrientation(TPPL_ORIENTATION_CW);
	EXPECT_EQ(flat[0].x, 0);
}

TEST(PolyPartition, EarClippingCoversThePolygon) {
	TPPLPartition partition;
	TPPLPoly comb = make_poly({ { 0, 0 }, { 5, 0 }, { 5, 3 }, { 4, 3 }, { 4, 1 }, { 3, 1 }, { 3, 3 }, { 2, 3 }, { 2, 1 }, { 1, 1 }, { 1, 3 }, { 0, 3 } });
	TPPLPolyList triangles;
	ASSERT_EQ(partition.Triangulate_EC(&comb, &triangles), 1);
	EXPECT_EQ((long)triangles.size(), comb.GetNumPoints() - 2);
	for (const TPPLPoly &t : triangles) {
		EXPECT_EQ(t.GetNumPoints(), 3);
		EXPECT_GT(area(t), 0);
	}
	EXPECT_NEAR(total_area(triangles), area(comb), 1e-9);

	TPPLPoly line = make_poly({ { 0, 0 }, { 1, 0 } });
	EXPECT_EQ(partition.Triangulate_EC(&line, &triangles), 0);
}

TEST(PolyPartition, HolesAreBridgedIntoTheirOutline) {
	TPPLPartition partition;
	TPPLPolyList in = { make_poly({ { 0, 0 }, { 6, 0 }, { 6, 6 }, { 0, 6 } }), make_poly({ { 2, 2 }, { 2, 4 }, { 4, 4 }, { 4, 2 } }, true) };
	TPPLPolyList out;
	ASSERT_EQ(partition.RemoveHoles(&in, &out), 1);
	ASSERT_EQ(out.size(), 1u);
	EXPECT_FALSE(out.front().IsHole());
	EXPECT_EQ(out.front().GetNumPoints(), 4 + 4 + 2);
	EXPECT_NEAR(area(out.front()), 36 - 4, 1e-9);

	// A hole with nothing around it cannot be bridged.
	TPPLPolyList lonely = { make_poly({ { 2, 2 }, { 2, 4 }, { 4, 4 }, { 4, 2 } }, true) };
	out.clear();
	EXPECT_EQ(partition.RemoveHoles(&lonely, &out), 0);
}

TEST(PolyPartition, ConvexPartitionOfPolygonsWithHoles) {
	TPPLPartition partition;
	const struct {
		const char *name;
		TPPLPolyList polys;
		double area;
		size_t min_parts;
	} cases[] = {
		{ "convex stays whole", { make_poly({ { 0, 0 }, { 2, 0 }, { 3, 1 }, { 1, 2 } }) }, 3.5, 1 },
		{ "L", { make_poly({ { 0, 0 }, { 4, 0 }, { 4, 1 }, { 1, 1 }, { 1, 4 }, { 0, 4 } }) }, 7, 2 },
		{ "square with a hole", { make_poly({ { 0, 0 }, { 6, 0 }, { 6, 6 }, { 0, 6 } }), make_poly({ { 2, 2 }, { 2, 4 }, { 4, 4 }, { 4, 2 } }, true) }, 32, 4 },
		{ "two holes", { make_poly({ { 0, 0 }, { 10, 0 }, { 10, 4 }, { 0, 4 } }), make_poly({ { 1, 1 }, { 1, 3 }, { 3, 3 }, { 3, 1 } }, true), make_poly({ { 6, 1 }, { 6, 3 }, { 8, 3 }, { 8, 1 } }, true) }, 32, 4 },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.name);
		TPPLPolyList in = k.polys;
		TPPLPolyList parts;
		ASSERT_EQ(partition.ConvexPartition_HM(&in, &parts), 1);
		EXPECT_GE(parts.size(), k.min_parts);
		for (const TPPLPoly &part : parts) {
			EXPECT_TRUE(is_convex_ccw(part));
		}
		EXPECT_NEAR(total_area(parts), k.area, 1e-9);
	}

	// Merging triangles back: an L needs no more than a handful of parts.
	TPPLPolyList l = { make_poly({ { 0, 0 }, { 4, 0 }, { 4, 1 }, { 1, 1 }, { 1, 4 }, { 0, 4 } }) };
	TPPLPolyList parts;
	ASSERT_EQ(partition.ConvexPartition_HM(&l, &parts), 1);
	EXPECT_LE(parts.size(), 3u);
}
