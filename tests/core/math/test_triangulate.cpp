#include "core/math/triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

Vector<Vector2> poly(std::initializer_list<Vector2> p_points) {
	return Vector<Vector2>(p_points);
}

double area2(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) {
	return ((double)p_b.x - p_a.x) * ((double)p_c.y - p_a.y) - ((double)p_b.y - p_a.y) * ((double)p_c.x - p_a.x);
}

double shoelace(const Vector<Vector2> &p_polygon) {
	double sum = 0;
	for (int i = 0, j = p_polygon.size() - 1; i < p_polygon.size(); j = i++) {
		sum += (double)p_polygon[j].x * p_polygon[i].y - (double)p_polygon[i].x * p_polygon[j].y;
	}
	return sum * 0.5;
}

struct TriangulationCase {
	const char *name;
	Vector<Vector2> contour;
};

} // namespace

TEST(Triangulate, SignedAreaFollowsWinding) {
	EXPECT_FLOAT_EQ(Triangulate::polygon_signed_area(poly({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } })), 1.0f);
	EXPECT_FLOAT_EQ(Triangulate::polygon_signed_area(poly({ { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } })), -1.0f);
	EXPECT_FLOAT_EQ(Triangulate::polygon_signed_area(poly({ { 0, 0 }, { 4, 0 }, { 0, 3 } })), 6.0f);
	EXPECT_FLOAT_EQ(Triangulate::polygon_signed_area(Vector<Vector2>()), 0.0f);
}

TEST(Triangulate, PointInTriangleEdgesDependOnMode) {
	const Vector2 a(0, 0), b(4, 0), c(0, 4);
	struct Case {
		Vector2 p;
		bool strict;
		bool relaxed;
	} cases[] = {
		{ { 1, 1 }, true, true }, // inside
		{ { 2, 0 }, true, false }, // on edge a-b
		{ { 2, 2 }, true, false }, // on edge b-c
		{ { 0, 0 }, true, false }, // on a corner
		{ { 3, 3 }, false, false }, // outside
		{ { -1, 1 }, false, false },
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(std::to_string(k.p.x) + ", " + std::to_string(k.p.y));
		EXPECT_EQ(Triangulate::point_in_triangle(a, b, c, k.p, false), k.strict);
		EXPECT_EQ(Triangulate::point_in_triangle(a, b, c, k.p, true), k.relaxed);
	}
}

TEST(Triangulate, EarTestRefusesReflexFlatAndBlockedCorners) {
	// Arrow head: (2, 1) is reflex; the corner at (0, 0) holds (2, 1) inside.
	Vector<Vector2> arrow = poly({ { 0, 0 }, { 4, -2 }, { 2, 1 }, { 4, 4 } });
	Vector<int> V = { 0, 1, 2, 3 };
	EXPECT_FALSE(Triangulate::is_polygon_ear(arrow, 1, 2, 3, 4, V, false));
	EXPECT_FALSE(Triangulate::is_polygon_ear(arrow, 3, 0, 1, 4, V, false));
	EXPECT_TRUE(Triangulate::is_polygon_ear(arrow, 0, 1, 2, 4, V, false));

	// A flat corner is no ear in strict mode, but is in relaxed mode.
	Vector<Vector2> flat = poly({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
	Vector<int> V3 = { 0, 1, 2 };
	EXPECT_FALSE(Triangulate::is_polygon_ear(flat, 0, 1, 2, 3, V3, false));
	EXPECT_TRUE(Triangulate::is_polygon_ear(flat, 0, 1, 2, 3, V3, true));

	// A vertex on the edge of the candidate triangle blocks it only in
	// strict mode.
	Vector<Vector2> touching = poly({ { 0, 0 }, { 2, 0 }, { 0, 2 }, { 1, 1 } });
	Vector<int> V4 = { 0, 1, 2, 3 };
	EXPECT_FALSE(Triangulate::is_polygon_ear(touching, 0, 1, 2, 4, V4, false));
	EXPECT_TRUE(Triangulate::is_polygon_ear(touching, 0, 1, 2, 4, V4, true));
}

TEST(Triangulate, SimplePolygonsAreFullyCoveredByPositiveTriangles) {
	const TriangulationCase cases[] = {
		{ "ccw square", poly({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }) },
		{ "cw square", poly({ { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } }) },
		{ "triangle", poly({ { 0, 0 }, { 3, 0 }, { 0, 2 } }) },
		{ "concave L", poly({ { 0, 0 }, { 4, 0 }, { 4, 1 }, { 1, 1 }, { 1, 4 }, { 0, 4 } }) },
		{ "cw comb", poly({ { 0, 0 }, { 0, 3 }, { 1, 3 }, { 1, 1 }, { 2, 1 }, { 2, 3 }, { 3, 3 }, { 3, 1 }, { 4, 1 }, { 4, 3 }, { 5, 3 }, { 5, 0 } }) },
		{ "vertex mid-edge", poly({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }) },
		{ "star", poly({ { 0, 3 }, { 1, 1 }, { 3, 1 }, { 1.5f, -0.5f }, { 2, -3 }, { 0, -1.5f }, { -2, -3 }, { -1.5f, -0.5f }, { -3, 1 }, { -1, 1 } }) },
	};
	for (const TriangulationCase &k : cases) {
		SCOPED_TRACE(k.name);
		Vector<int> result;
		ASSERT_TRUE(Triangulate::triangulate_polygon(k.contour, result));
		int n = k.contour.size();
		ASSERT_EQ(result.size(), 3 * (n - 2));

		double total = 0;
		std::set<int> used;
		for (int t = 0; t < result.size(); t += 3) {
			for (int j = 0; j < 3; j++) {
				ASSERT_GE(result[t + j], 0);
				ASSERT_LT(result[t + j], n);
				used.insert(result[t + j]);
			}
			double a = area2(k.contour[result[t]], k.contour[result[t + 1]], k.contour[result[t + 2]]);
			EXPECT_GT(a, 0.0) << "triangle " << t / 3;
			total += a * 0.5;
		}
		EXPECT_NEAR(total, std::fabs(shoelace(k.contour)), 1e-4);
		EXPECT_EQ((int)used.size(), n);
	}
}

TEST(Triangulate, ClockwiseSquareIsTakenInReverseOrder) {
	Vector<int> result;
	ASSERT_TRUE(Triangulate::triangulate_polygon(poly({ { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } }), result));
	// The walk runs over 3, 2, 1, 0 and starts at its last position, so the
	// first corner tried (and cut) is vertex 3, between 0 and 2.
	EXPECT_EQ(result, Vector<int>({ 0, 3, 2, 2, 1, 0 }));
}

TEST(Triangulate, CollinearTriangleNeedsTheRelaxedPass) {
	Vector<int> result;
	EXPECT_TRUE(Triangulate::triangulate_polygon(poly({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), result));
	ASSERT_EQ(result.size(), 3);
	std::set<int> used(result.begin(), result.end());
	EXPECT_EQ(used, std::set<int>({ 0, 1, 2 }));
}

TEST(Triangulate, TooFewVerticesLeaveTheResultUntouched) {
	for (int n = 0; n < 3; n++) {
		Vector<Vector2> contour;
		for (int i = 0; i < n; i++) {
			contour.push_back(Vector2(i, i * i));
		}
		Vector<int> result = { 42 };
		EXPECT_FALSE(Triangulate::triangulate_polygon(contour, result));
		EXPECT_EQ(result, Vector<int>({ 42 }));
	}
}

TEST(Triangulate, ResultIsAppendedTo) {
	Vector<int> result = { 7 };
	ASSERT_TRUE(Triangulate::triangulate_polygon(poly({ { 0, 0 }, { 1, 0 }, { 0, 1 } }), result));
	ASSERT_EQ(result.size(), 4);
	EXPECT_EQ(result[0], 7);
}

TEST(Triangulate, NonSimplePolygonFailsKeepingTheTrianglesFound) {
	// A pentagram drawn as one self-crossing line: ears run out in both
	// passes after some triangles have been cut.
	Vector<Vector2> pentagram;
	for (int i = 0; i < 5; i++) {
		double angle = Math_PI / 2 + i * 4 * Math_PI / 5;
		pentagram.push_back(Vector2(std::cos(angle), std::sin(angle)));
	}
	Vector<int> result;
	EXPECT_FALSE(Triangulate::triangulate_polygon(pentagram, result));
	EXPECT_EQ(result.size() % 3, 0);
	EXPECT_GT(result.size(), 0);
	EXPECT_LT(result.size(), 9);
}
