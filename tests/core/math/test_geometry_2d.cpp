#include "core/math/geometry_2d.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

Vector<Vector2> poly(std::initializer_list<Vector2> p_points) {
	return Vector<Vector2>(p_points);
}

Vector<Vector2> rect(real_t p_x, real_t p_y, real_t p_w, real_t p_h) {
	return poly({ { p_x, p_y }, { p_x + p_w, p_y }, { p_x + p_w, p_y + p_h }, { p_x, p_y + p_h } });
}

// Positive for counter-clockwise polygons with y up.
double signed_area(const Vector<Vector2> &p_polygon) {
	double sum = 0;
	for (int i = 0, j = p_polygon.size() - 1; i < p_polygon.size(); j = i++) {
		sum += (double)p_polygon[j].x * p_polygon[i].y - (double)p_polygon[i].x * p_polygon[j].y;
	}
	return sum * 0.5;
}

// Area of a set of polygons where holes come with the opposite winding.
double net_area(const Vector<Vector<Vector2>> &p_polygons) {
	double sum = 0;
	for (const Vector<Vector2> &p : p_polygons) {
		sum += signed_area(p);
	}
	return sum;
}

double polyline_length(const Vector<Vector2> &p_line) {
	double sum = 0;
	for (int i = 1; i < p_line.size(); i++) {
		sum += p_line[i - 1].distance_to(p_line[i]);
	}
	return sum;
}

bool is_convex(const Vector<Vector2> &p_polygon) {
	int n = p_polygon.size();
	if (n < 3) {
		return false;
	}
	int sign = 0;
	for (int i = 0; i < n; i++) {
		const Vector2 &a = p_polygon[i];
		const Vector2 &b = p_polygon[(i + 1) % n];
		const Vector2 &c = p_polygon[(i + 2) % n];
		double cross = ((double)b.x - a.x) * ((double)c.y - b.y) - ((double)b.y - a.y) * ((double)c.x - b.x);
		if (std::fabs(cross) < 1e-9) {
			continue;
		}
		int s = cross > 0 ? 1 : -1;
		if (sign != 0 && s != sign) {
			return false;
		}
		sign = s;
	}
	return true;
}

std::string text(const Vector2 &p_v) {
	return std::string(String(p_v).to_utf8().get_data());
}

::testing::AssertionResult near(const Vector2 &p_actual, const Vector2 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

bool overlaps(const Vector2i &p_pos_a, const Vector2i &p_size_a, const Vector2i &p_pos_b, const Vector2i &p_size_b) {
	return p_pos_a.x < p_pos_b.x + p_size_b.x && p_pos_b.x < p_pos_a.x + p_size_a.x &&
			p_pos_a.y < p_pos_b.y + p_size_b.y && p_pos_b.y < p_pos_a.y + p_size_a.y;
}

} // namespace

// Point, segment and line queries.

TEST(Geometry2D, PointInCircleIncludesTheRim) {
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(3, 4), Vector2(0, 0), 5));
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(1, 1), Vector2(0, 0), 5));
	EXPECT_FALSE(Geometry2D::is_point_in_circle(Vector2(3, 4.01f), Vector2(0, 0), 5));
}

TEST(Geometry2D, SegmentIntersectsCircle) {
	const struct {
		const char *name;
		Vector2 from, to;
		real_t expected;
	} cases[] = {
		{ "enters from outside", { -4, 0 }, { 4, 0 }, 0.25f },
		{ "starts inside: exit", { 0, 0 }, { 4, 0 }, 0.5f },
		{ "wholly inside", { -1, 0 }, { 1, 0 }, -1 },
		{ "misses", { -4, 3 }, { 4, 3 }, -1 },
		{ "stops short", { -8, 0 }, { -4, 0 }, -1 },
		{ "zero length on the rim", { 2, 0 }, { 2, 0 }, -1 },
		{ "tangent", { -4, 2 }, { 4, 2 }, 0.5f },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.name);
		EXPECT_NEAR(Geometry2D::segment_intersects_circle(k.from, k.to, Vector2(0, 0), 2), k.expected, 1e-6);
	}
}

TEST(Geometry2D, SegmentIntersectsSegment) {
	const struct {
		const char *name;
		Vector2 from_a, to_a, from_b, to_b;
		bool hit;
		Vector2 point;
	} cases[] = {
		{ "crossing", { 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 }, true, { 1, 1 } },
		{ "B touches A's middle", { 0, 0 }, { 4, 0 }, { 1, 0 }, { 1, 3 }, true, { 1, 0 } },
		{ "B touches within 1e-5", { 0, 0 }, { 4, 0 }, { 1, 0.000005f }, { 1, 3 }, true, { 1, 0 } },
		{ "B stops short of A", { 0, 0 }, { 4, 0 }, { 1, 0.001f }, { 1, 3 }, false, {} },
		{ "crossing at A's end", { 0, 0 }, { 4, 0 }, { 4, -1 }, { 4, 1 }, true, { 4, 0 } },
		{ "crossing beyond A's end", { 0, 0 }, { 4, 0 }, { 5, -1 }, { 5, 1 }, false, {} },
		{ "parallel", { 0, 0 }, { 4, 0 }, { 0, 1 }, { 4, 1 }, false, {} },
		{ "collinear overlapping", { 0, 0 }, { 4, 0 }, { 1, 0 }, { 6, 0 }, false, {} },
		{ "zero-length A", { 1, 1 }, { 1, 1 }, { 0, 0 }, { 2, 2 }, false, {} },
		{ "zero-length B on A", { 0, 0 }, { 4, 0 }, { 2, 0 }, { 2, 0 }, false, {} },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.name);
		Vector2 result(-99, -99);
		EXPECT_EQ(Geometry2D::segment_intersects_segment(k.from_a, k.to_a, k.from_b, k.to_b, &result), k.hit);
		if (k.hit) {
			EXPECT_TRUE(near(result, k.point));
		} else {
			EXPECT_EQ(result, Vector2(-99, -99));
		}
		// The output is optional.
		EXPECT_EQ(Geometry2D::segment_intersects_segment(k.from_a, k.to_a, k.from_b, k.to_b, nullptr), k.hit);
	}
}

TEST(Geometry2D, LineIntersectsLine) {
	Vector2 result;
	ASSERT_TRUE(Geometry2D::line_intersects_line(Vector2(0, 1), Vector2(1, 0), Vector2(3, -5), Vector2(0, 2), result));
	EXPECT_TRUE(near(result, Vector2(3, 1)));
	// Lines, not segments: the crossing may lie behind both starts.
	ASSERT_TRUE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, -2), Vector2(1, 0), result));
	EXPECT_TRUE(near(result, Vector2(-2, -2)));

	result = Vector2(7, 7);
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, 1), Vector2(2, 2), result));
	// A denominator below 1e-5 counts as parallel.
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 0.000009f), result));
	EXPECT_EQ(result, Vector2(7, 7));
}

TEST(Geometry2D, ClosestPointsBetweenSegments) {
	const struct {
		const char *name;
		Vector2 p1, q1, p2, q2;
		Vector2 c1, c2;
	} cases[] = {
		{ "perpendicular, apart", { 0, 0 }, { 2, 0 }, { 1, 1 }, { 1, 3 }, { 1, 0 }, { 1, 1 } },
		{ "crossing", { 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 }, { 1, 1 }, { 1, 1 } },
		{ "both points", { 1, 1 }, { 1, 1 }, { 4, 5 }, { 4, 5 }, { 1, 1 }, { 4, 5 } },
		{ "first a point", { 1, 3 }, { 1, 3 }, { 0, 0 }, { 4, 0 }, { 1, 3 }, { 1, 0 } },
		{ "second a point", { 0, 0 }, { 4, 0 }, { 6, 2 }, { 6, 2 }, { 4, 0 }, { 6, 2 } },
		{ "past the second's end", { 0, 0 }, { 4, 0 }, { 5, 1 }, { 9, 1 }, { 4, 0 }, { 5, 1 } },
		{ "parallel: clamped to the second's start", { 0, 0 }, { 4, 0 }, { 1, 2 }, { 3, 2 }, { 1, 0 }, { 1, 2 } },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.name);
		Vector2 c1, c2;
		real_t d = Geometry2D::get_closest_points_between_segments(k.p1, k.q1, k.p2, k.q2, c1, c2);
		EXPECT_TRUE(near(c1, k.c1));
		EXPECT_TRUE(near(c2, k.c2));
		EXPECT_NEAR(d, k.c1.distance_to(k.c2), 1e-5);
	}
}

TEST(Geometry2D, ClosestPointToSegment) {
	const Vector2 s1(0, 0), s2(4, 0);
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(2, 3), s1, s2), Vector2(2, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(-2, 3), s1, s2), s1);
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(6, 3), s1, s2), s2);
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(6, 3), Vector2(1, 1), Vector2(1, 1)), Vector2(1, 1));

	EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(Vector2(6, 3), s1, s2), Vector2(6, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(Vector2(-2, 3), s1, s2), Vector2(-2, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(Vector2(6, 3), Vector2(1, 1), Vector2(1, 1)), Vector2(1, 1));
}

TEST(Geometry2D, PointInTriangle) {
	const Vector2 a(0, 0), b(4, 0), c(0, 4);
	EXPECT_TRUE(Geometry2D::is_point_in_triangle(Vector2(1, 1), a, b, c));
	EXPECT_TRUE(Geometry2D::is_point_in_triangle(Vector2(1, 1), a, c, b));
	EXPECT_FALSE(Geometry2D::is_point_in_triangle(Vector2(3, 3), a, b, c));
	EXPECT_FALSE(Geometry2D::is_point_in_triangle(Vector2(-1, 1), a, c, b));
	// On an edge the answer depends on the winding: a zero cross product
	// counts as not positive.
	EXPECT_FALSE(Geometry2D::is_point_in_triangle(Vector2(2, 0), a, b, c));
	EXPECT_TRUE(Geometry2D::is_point_in_triangle(Vector2(2, 0), a, c, b));
}

TEST(Geometry2D, PolygonWinding) {
	EXPECT_TRUE(Geometry2D::is_polygon_clockwise(poly({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } })));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(poly({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } })));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(poly({ { 0, 0 }, { 0, 1 } })));
	// No area: not clockwise.
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(poly({ { 0, 0 }, { 1, 1 }, { 2, 2 } })));
}

TEST(Geometry2D, PointInPolygon) {
	// A U shape: the notch between its arms is outside.
	Vector<Vector2> u = poly({ { 0, 0 }, { 3, 0 }, { 3, 3 }, { 2, 3 }, { 2, 1 }, { 1, 1 }, { 1, 3 }, { 0, 3 } });
	const struct {
		Vector2 p;
		bool inside;
	} cases[] = {
		{ { 0.5f, 0.5f }, true },
		{ { 0.5f, 2.5f }, true },
		{ { 2.5f, 2.5f }, true },
		{ { 1.5f, 2 }, false }, // in the notch
		{ { 4, 1 }, false },
		{ { -1, -1 }, false },
		{ { 1.5f, 0 }, true }, // on the bottom edge
		{ { 1.5f, 1 }, true }, // on the notch's floor
		{ { 3, 2 }, true }, // on the right edge
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(text(k.p));
		EXPECT_EQ(Geometry2D::is_point_in_polygon(k.p, u), k.inside);
	}
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0, 0), poly({ { -1, -1 }, { 1, 1 } })));
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0, 0), Vector<Vector2>()));
}

TEST(Geometry2D, ConvexHull) {
	EXPECT_EQ(Geometry2D::convex_hull(poly({ { 0, 0 }, { 1, 0 }, { 0, 1 } })), poly({ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 0, 0 } }));
	// A point on an edge, an inner point and a duplicate are dropped; the
	// input order does not matter.
	EXPECT_EQ(Geometry2D::convex_hull(poly({ { 2, 2 }, { 1, 1 }, { 0, 2 }, { 2, 0 }, { 1, 0 }, { 0, 0 }, { 2, 2 } })),
			poly({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 }, { 0, 0 } }));
	EXPECT_EQ(Geometry2D::convex_hull(Vector<Vector2>()), Vector<Vector2>());
	EXPECT_EQ(Geometry2D::convex_hull(poly({ { 3, 4 } })), poly({ { 3, 4 } }));
	EXPECT_EQ(Geometry2D::convex_hull(poly({ { 3, 4 }, { 1, 2 } })), poly({ { 1, 2 }, { 3, 4 }, { 1, 2 } }));
	EXPECT_EQ(Geometry2D::convex_hull(poly({ { 1, 2 }, { 1, 2 } })).size(), 3);
	EXPECT_EQ(Geometry2D::convex_hull(poly({ { 0, 0 }, { 1, 1 }, { 2, 2 } })), poly({ { 0, 0 }, { 2, 2 }, { 0, 0 } }));

	// A cloud: every point lies inside the hull, which is convex and
	// counter-clockwise, and every hull corner is an input point.
	Vector<Vector2> cloud;
	for (int i = 0; i < 60; i++) {
		cloud.push_back(Vector2(std::sin(i * 1.7f) * (3 + i % 7), std::cos(i * 2.3f) * (2 + i % 5)));
	}
	Vector<Vector2> hull = Geometry2D::convex_hull(cloud);
	ASSERT_GE(hull.size(), 4);
	EXPECT_EQ(hull[0], hull[hull.size() - 1]);
	Vector<Vector2> open = hull.slice(0, hull.size() - 1);
	EXPECT_TRUE(is_convex(open));
	EXPECT_GT(signed_area(open), 0);
	for (const Vector2 &p : cloud) {
		EXPECT_TRUE(Geometry2D::is_point_in_polygon(p, open)) << text(p);
	}
	for (const Vector2 &corner : open) {
		EXPECT_NE(cloud.find(corner), -1);
	}
}

TEST(Geometry2D, BresenhamLine) {
	const struct {
		Vector2i from, to;
		Vector<Vector2i> cells;
	} cases[] = {
		{ { 0, 0 }, { 3, 1 }, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 } } },
		{ { 2, 2 }, { 2, 2 }, { { 2, 2 } } },
		{ { 0, 0 }, { 0, -3 }, { { 0, 0 }, { 0, -1 }, { 0, -2 }, { 0, -3 } } },
		{ { 0, 0 }, { -2, -2 }, { { 0, 0 }, { -1, -1 }, { -2, -2 } } },
		{ { 1, 0 }, { 0, 3 }, { { 1, 0 }, { 1, 1 }, { 0, 2 }, { 0, 3 } } },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(std::to_string(k.to.x) + ", " + std::to_string(k.to.y));
		EXPECT_EQ(Geometry2D::bresenham_line(k.from, k.to), k.cells);
	}
}

// Boolean operations.

TEST(Geometry2D, MergePolygons) {
	Vector<Vector<Vector2>> disjoint = Geometry2D::merge_polygons(rect(0, 0, 2, 2), rect(5, 0, 2, 2));
	ASSERT_EQ(disjoint.size(), 2);
	EXPECT_NEAR(net_area(disjoint), 8, 1e-4);

	Vector<Vector<Vector2>> overlapping = Geometry2D::merge_polygons(rect(0, 0, 2, 2), rect(1, 1, 2, 2));
	ASSERT_EQ(overlapping.size(), 1);
	EXPECT_NEAR(signed_area(overlapping[0]), 7, 1e-4);
	EXPECT_TRUE(Geometry2D::is_point_in_polygon(Vector2(0.5f, 0.5f), overlapping[0]));
	EXPECT_TRUE(Geometry2D::is_point_in_polygon(Vector2(2.5f, 2.5f), overlapping[0]));
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(2.5f, 0.5f), overlapping[0]));
}

TEST(Geometry2D, ClipPolygons) {
	// Fully inside the clip: nothing is left.
	EXPECT_TRUE(Geometry2D::clip_polygons(rect(1, 1, 1, 1), rect(0, 0, 4, 4)).is_empty());

	// A hole punched in the middle: the outline and the hole, wound
	// oppositely.
	Vector<Vector<Vector2>> punched = Geometry2D::clip_polygons(rect(0, 0, 4, 4), rect(1, 1, 2, 2));
	ASSERT_EQ(punched.size(), 2);
	double a0 = signed_area(punched[0]);
	double a1 = signed_area(punched[1]);
	EXPECT_LT(a0 * a1, 0);
	EXPECT_NEAR(std::fabs(a0) + std::fabs(a1), 20, 1e-4);
	EXPECT_NEAR(a0 + a1, 12, 1e-4);

	// Clipping a corner away.
	Vector<Vector<Vector2>> cut = Geometry2D::clip_polygons(rect(0, 0, 2, 2), rect(1, 1, 2, 2));
	ASSERT_EQ(cut.size(), 1);
	EXPECT_NEAR(signed_area(cut[0]), 3, 1e-4);
}

TEST(Geometry2D, IntersectAndExcludePolygons) {
	Vector<Vector<Vector2>> both = Geometry2D::intersect_polygons(rect(0, 0, 2, 2), rect(1, 1, 2, 2));
	ASSERT_EQ(both.size(), 1);
	EXPECT_NEAR(signed_area(both[0]), 1, 1e-4);
	for (const Vector2 &p : both[0]) {
		EXPECT_GE(p.x, 1 - 1e-5);
		EXPECT_LE(p.x, 2 + 1e-5);
	}
	EXPECT_TRUE(Geometry2D::intersect_polygons(rect(0, 0, 1, 1), rect(3, 3, 1, 1)).is_empty());

	Vector<Vector<Vector2>> either = Geometry2D::exclude_polygons(rect(0, 0, 2, 2), rect(1, 1, 2, 2));
	EXPECT_NEAR(net_area(either), 6, 1e-4);

	// Coordinates snap to multiples of 1/131072.
	Vector<Vector<Vector2>> snapped = Geometry2D::intersect_polygons(rect(0, 0, 1.0f / 3.0f, 1), rect(0, 0, 4, 4));
	ASSERT_EQ(snapped.size(), 1);
	for (const Vector2 &p : snapped[0]) {
		EXPECT_EQ(p.x * 131072.0f, std::round(p.x * 131072.0f));
	}
}

TEST(Geometry2D, BooleanOfUnrepresentableInputIsEmpty) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE(Geometry2D::merge_polygons(rect(0, 0, 1, 1), poly({ { 0, 0 }, { nan, 1 }, { 1, 1 } })).is_empty());
	EXPECT_TRUE(Geometry2D::merge_polygons(rect(0, 0, 1, 1), rect(0, 0, 1e30f, 1)).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(rect(0, 0, 1e30f, 1), 1, Geometry2D::JOIN_SQUARE).is_empty());
	EXPECT_TRUE(Geometry2D::offset_polygon(rect(0, 0, 1, 1), std::numeric_limits<float>::infinity(), Geometry2D::JOIN_SQUARE).is_empty());
}

TEST(Geometry2D, PolylineAgainstPolygon) {
	Vector<Vector2> line = poly({ { -2, 1 }, { 4, 1 } });
	Vector<Vector2> square = rect(0, 0, 2, 2);

	Vector<Vector<Vector2>> outside = Geometry2D::clip_polyline_with_polygon(line, square);
	ASSERT_EQ(outside.size(), 2);
	for (const Vector<Vector2> &segment : outside) {
		EXPECT_NEAR(polyline_length(segment), 2, 1e-4);
		Vector2 middle = (segment[0] + segment[segment.size() - 1]) / 2;
		EXPECT_FALSE(Geometry2D::is_point_in_polygon(middle, square));
	}

	Vector<Vector<Vector2>> inside = Geometry2D::intersect_polyline_with_polygon(line, square);
	ASSERT_EQ(inside.size(), 1);
	ASSERT_EQ(inside[0].size(), 2);
	EXPECT_NEAR(polyline_length(inside[0]), 2, 1e-4);
	EXPECT_NEAR(std::fmin(inside[0][0].x, inside[0][1].x), 0, 1e-5);
	EXPECT_NEAR(std::fmax(inside[0][0].x, inside[0][1].x), 2, 1e-5);

	EXPECT_TRUE(Geometry2D::intersect_polyline_with_polygon(poly({ { -2, 5 }, { 4, 5 } }), square).is_empty());
}

// Offsetting.

TEST(Geometry2D, OffsetPolygon) {
	Vector<Vector2> square = rect(0, 0, 2, 2);

	Vector<Vector<Vector2>> grown = Geometry2D::offset_polygon(square, 1, Geometry2D::JOIN_MITER);
	ASSERT_EQ(grown.size(), 1);
	EXPECT_NEAR(std::fabs(signed_area(grown[0])), 16, 1e-3);

	// Round corners: every vertex lies at the offset distance from the square,
	// and the arcs, drawn to within 0.25, lose at most that band of the exact
	// rounded area.
	Vector<Vector<Vector2>> rounded = Geometry2D::offset_polygon(square, 1, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(rounded.size(), 1);
	for (const Vector2 &p : rounded[0]) {
		Vector2 inside = p.clamp(Vector2(0, 0), Vector2(2, 2));
		EXPECT_NEAR(p.distance_to(inside), 1, 1e-4) << text(p);
	}
	double exact_rounded = 4 + 8 + Math_PI;
	double rounded_area = std::fabs(signed_area(rounded[0]));
	EXPECT_LT(rounded_area, exact_rounded);
	EXPECT_GT(rounded_area, exact_rounded - 0.25 * 2 * Math_PI);
	// Larger arcs take more steps for the same tolerance.
	EXPECT_GT(Geometry2D::offset_polygon(square, 10, Geometry2D::JOIN_ROUND)[0].size(), 2 * rounded[0].size());

	// Square corners cut the miter off at the offset distance.
	Vector<Vector<Vector2>> squared = Geometry2D::offset_polygon(square, 1, Geometry2D::JOIN_SQUARE);
	ASSERT_EQ(squared.size(), 1);
	double squared_area = std::fabs(signed_area(squared[0]));
	EXPECT_GT(squared_area, 12);
	EXPECT_LT(squared_area, 16);
	EXPECT_EQ(squared[0].size(), 8);

	Vector<Vector<Vector2>> shrunk = Geometry2D::offset_polygon(square, -0.5f, Geometry2D::JOIN_MITER);
	ASSERT_EQ(shrunk.size(), 1);
	EXPECT_NEAR(std::fabs(signed_area(shrunk[0])), 1, 1e-3);

	// Shrinking past the inradius leaves nothing.
	EXPECT_TRUE(Geometry2D::offset_polygon(square, -1.5f, Geometry2D::JOIN_MITER).is_empty());

	// A zero delta gives the path back.
	Vector<Vector<Vector2>> same = Geometry2D::offset_polygon(square, 0, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(same.size(), 1);
	EXPECT_EQ(same[0], square);
}

TEST(Geometry2D, OffsetPolyline) {
	Vector<Vector2> line = poly({ { 0, 0 }, { 10, 0 } });

	Vector<Vector<Vector2>> butt = Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_BUTT);
	ASSERT_EQ(butt.size(), 1);
	EXPECT_NEAR(std::fabs(signed_area(butt[0])), 20, 1e-3);

	Vector<Vector<Vector2>> square_ends = Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_SQUARE);
	ASSERT_EQ(square_ends.size(), 1);
	EXPECT_NEAR(std::fabs(signed_area(square_ends[0])), 24, 1e-3);

	Vector<Vector<Vector2>> round_ends = Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_ROUND, Geometry2D::END_ROUND);
	ASSERT_EQ(round_ends.size(), 1);
	for (const Vector2 &p : round_ends[0]) {
		EXPECT_NEAR(Geometry2D::get_closest_point_to_segment(p, line[0], line[1]).distance_to(p), 1, 1e-4) << text(p);
	}
	double round_area = std::fabs(signed_area(round_ends[0]));
	EXPECT_LT(round_area, 20 + Math_PI);
	EXPECT_GT(round_area, 20 + Math_PI - 0.25 * 2 * Math_PI);

	// A closed line is stroked on both sides: a frame around the square.
	Vector<Vector<Vector2>> joined = Geometry2D::offset_polyline(rect(0, 0, 4, 4), 0.5f, Geometry2D::JOIN_MITER, Geometry2D::END_JOINED);
	ASSERT_EQ(joined.size(), 2);
	EXPECT_NEAR(std::fabs(net_area(joined)), 25 - 9, 1e-3);
}

TEST(Geometry2D, OffsetPolylineRefusesThePolygonEnd) {
	ErrorCapture cap;
	EXPECT_TRUE(Geometry2D::offset_polyline(poly({ { 0, 0 }, { 10, 0 } }), 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_POLYGON).is_empty());
	ASSERT_EQ(cap.reports().size(), 1);
	const ErrorCapture::Report &r = cap.reports()[0];
	EXPECT_EQ(r.function, "offset_polyline");
	EXPECT_NE(r.file.find("core/math/geometry_2d.h"), std::string::npos);
	EXPECT_EQ(r.line, 336);
	EXPECT_EQ(r.error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
	EXPECT_EQ(r.message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
}

// Union with holes.

TEST(Geometry2D, UnionPolygonsWithHoles) {
	// Four bars forming a frame: one outline around one hole.
	Vector<Vector<Vector2>> bars = { rect(0, 0, 4, 1), rect(3, 0, 1, 4), rect(0, 3, 4, 1), rect(0, 0, 1, 4) };
	Vector<Vector<Vector2>> outlines = { rect(9, 9, 1, 1) };
	Vector<Vector<Vector2>> holes = { rect(9, 9, 1, 1) };
	Geometry2D::union_polygons_with_holes(bars, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	ASSERT_EQ(holes.size(), 1);
	EXPECT_NEAR(signed_area(outlines[0]), 16, 1e-3);
	EXPECT_NEAR(signed_area(holes[0]), -4, 1e-3);
	// Collinear vertices left where the bars met are simplified away.
	EXPECT_EQ(outlines[0].size(), 4);
	EXPECT_EQ(holes[0].size(), 4);

	// Disjoint polygons stay separate outlines, whatever their winding.
	Geometry2D::union_polygons_with_holes({ rect(0, 0, 1, 1), poly({ { 5, 0 }, { 5, 1 }, { 6, 1 }, { 6, 0 } }) }, outlines, holes);
	EXPECT_EQ(outlines.size(), 2);
	EXPECT_TRUE(holes.is_empty());

	// A vertex within 0.01 of the line through its neighbours goes.
	Geometry2D::union_polygons_with_holes({ poly({ { 0, 0 }, { 2, 0.005f }, { 4, 0 }, { 4, 4 }, { 0, 4 } }) }, outlines, holes);
	ASSERT_EQ(outlines.size(), 1);
	EXPECT_EQ(outlines[0].size(), 4);

	Geometry2D::union_polygons_with_holes({}, outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	EXPECT_TRUE(holes.is_empty());
}

// Convex decomposition.

TEST(Geometry2D, DecomposeConvexPolygonGivesItBack) {
	Vector<Vector2> hexagon;
	for (int i = 0; i < 6; i++) {
		hexagon.push_back(Vector2(std::cos(i * Math_PI / 3), std::sin(i * Math_PI / 3)));
	}
	Vector<Vector<Vector2>> parts = Geometry2D::decompose_polygon_in_convex(hexagon);
	ASSERT_EQ(parts.size(), 1);
	EXPECT_EQ(parts[0], hexagon);

	// Clockwise input comes back counter-clockwise.
	Vector<Vector2> cw = hexagon;
	cw.reverse();
	parts = Geometry2D::decompose_polygon_in_convex(cw);
	ASSERT_EQ(parts.size(), 1);
	EXPECT_EQ(parts[0], hexagon);
}

TEST(Geometry2D, DecomposeConcavePolygonsIntoCoveringConvexParts) {
	const struct {
		const char *name;
		Vector<Vector2> polygon;
	} cases[] = {
		{ "L", poly({ { 0, 0 }, { 4, 0 }, { 4, 1 }, { 1, 1 }, { 1, 4 }, { 0, 4 } }) },
		{ "comb, clockwise", poly({ { 0, 0 }, { 0, 3 }, { 1, 3 }, { 1, 1 }, { 2, 1 }, { 2, 3 }, { 3, 3 }, { 3, 1 }, { 4, 1 }, { 4, 3 }, { 5, 3 }, { 5, 0 } }) },
		{ "arrow", poly({ { 0, 0 }, { 4, -2 }, { 2, 1 }, { 4, 4 } }) },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.name);
		Vector<Vector<Vector2>> parts = Geometry2D::decompose_polygon_in_convex(k.polygon);
		ASSERT_GE(parts.size(), 2);
		for (const Vector<Vector2> &part : parts) {
			EXPECT_TRUE(is_convex(part));
			EXPECT_GT(signed_area(part), 0);
			// The centroid of every part lies in the polygon.
			Vector2 centroid;
			for (const Vector2 &p : part) {
				centroid += p;
			}
			EXPECT_TRUE(Geometry2D::is_point_in_polygon(centroid / part.size(), k.polygon));
		}
		EXPECT_NEAR(net_area(parts), std::fabs(signed_area(k.polygon)), 1e-4);
	}
}

TEST(Geometry2D, DecomposeWithHoles) {
	Vector<Vector<Vector2>> parts = Geometry2D::decompose_many_polygons_in_convex({ rect(0, 0, 6, 6), rect(10, 0, 2, 2) }, { rect(2, 2, 2, 2) });
	ASSERT_GE(parts.size(), 3);
	double total = 0;
	for (const Vector<Vector2> &part : parts) {
		EXPECT_TRUE(is_convex(part));
		total += signed_area(part);
		EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(3, 3), part) && !Geometry2D::is_point_in_polygon(Vector2(3.5f, 3.5f), part));
		Vector2 centroid;
		for (const Vector2 &p : part) {
			centroid += p;
		}
		centroid /= part.size();
		EXPECT_FALSE(centroid.x > 2 && centroid.x < 4 && centroid.y > 2 && centroid.y < 4) << "a part's centre lies in the hole";
	}
	EXPECT_NEAR(total, 36 - 4 + 4, 1e-4);
}

TEST(Geometry2D, DecomposeFailureIsReported) {
	ErrorCapture cap;
	EXPECT_TRUE(Geometry2D::decompose_polygon_in_convex(poly({ { 0, 0 }, { 1, 1 } })).is_empty());
	ASSERT_EQ(cap.reports().size(), 1);
	EXPECT_EQ(cap.reports()[0].error, "Convex decomposing failed!");
	EXPECT_EQ(cap.reports()[0].function, "decompose_many_polygons_in_convex");
}

TEST(Geometry2D, TriangulatePolygonGivesIndicesOrNothing) {
	EXPECT_EQ(Geometry2D::triangulate_polygon(rect(0, 0, 1, 1)).size(), 6);
	EXPECT_TRUE(Geometry2D::triangulate_polygon(poly({ { 0, 0 }, { 1, 1 } })).is_empty());

	// Partial results of a failed triangulation are dropped.
	Vector<Vector2> pentagram;
	for (int i = 0; i < 5; i++) {
		double angle = Math_PI / 2 + i * 4 * Math_PI / 5;
		pentagram.push_back(Vector2(std::cos(angle), std::sin(angle)));
	}
	EXPECT_TRUE(Geometry2D::triangulate_polygon(pentagram).is_empty());
}

// Atlases.

TEST(Geometry2D, MakeAtlasLayouts) {
	Vector<Vector2i> positions;
	Vector2i size;

	Geometry2D::make_atlas({ Vector2i(5, 3) }, positions, size);
	EXPECT_EQ(positions, Vector<Vector2i>({ Vector2i(0, 0) }));
	EXPECT_EQ(size, Vector2i(5, 3));

	Geometry2D::make_atlas({ Vector2i(4, 4), Vector2i(4, 4), Vector2i(4, 4) }, positions, size);
	EXPECT_EQ(positions, Vector<Vector2i>({ Vector2i(0, 0), Vector2i(4, 0), Vector2i(4, 4) }));
	EXPECT_EQ(size, Vector2i(8, 8));

	// Wider rectangles are placed first; positions come back in input order.
	Geometry2D::make_atlas({ Vector2i(2, 2), Vector2i(8, 1) }, positions, size);
	EXPECT_EQ(positions, Vector<Vector2i>({ Vector2i(0, 1), Vector2i(0, 0) }));
	EXPECT_EQ(size, Vector2i(8, 3));
}

TEST(Geometry2D, MakeAtlasPlacesWithoutOverlap) {
	Vector<Vector2i> sizes;
	for (int i = 0; i < 40; i++) {
		sizes.push_back(Vector2i(1 + (i * 7) % 13, 1 + (i * 5) % 11));
	}
	Vector<Vector2i> positions;
	Vector2i size;
	Geometry2D::make_atlas(sizes, positions, size);
	ASSERT_EQ(positions.size(), sizes.size());
	for (int i = 0; i < sizes.size(); i++) {
		EXPECT_GE(positions[i].x, 0);
		EXPECT_GE(positions[i].y, 0);
		EXPECT_LE(positions[i].x + sizes[i].x, size.x);
		EXPECT_LE(positions[i].y + sizes[i].y, size.y);
		for (int j = i + 1; j < sizes.size(); j++) {
			EXPECT_FALSE(overlaps(positions[i], sizes[i], positions[j], sizes[j])) << i << " and " << j;
		}
	}
}

TEST(Geometry2D, MakeAtlasRefusalsLeaveTheOutputs) {
	const struct {
		const char *name;
		Vector<Vector2i> sizes;
		const char *error;
	} cases[] = {
		{ "empty", {}, "Condition \"p_rects.is_empty()\" is true." },
		{ "zero width", { Vector2i(4, 4), Vector2i(0, 3) }, "Condition \"p_rects[i].width <= 0\" is true." },
		{ "negative height", { Vector2i(4, -1) }, "Condition \"p_rects[i].height <= 0\" is true." },
		{ "width before height", { Vector2i(-1, -1) }, "Condition \"p_rects[i].width <= 0\" is true." },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.name);
		ErrorCapture cap;
		Vector<Vector2i> positions = { Vector2i(9, 9) };
		Vector2i size(7, 7);
		Geometry2D::make_atlas(k.sizes, positions, size);
		EXPECT_EQ(positions, Vector<Vector2i>({ Vector2i(9, 9) }));
		EXPECT_EQ(size, Vector2i(7, 7));
		ASSERT_EQ(cap.reports().size(), 1);
		EXPECT_EQ(cap.reports()[0].error, k.error);
		EXPECT_EQ(cap.reports()[0].function, "make_atlas");
	}

	// Nothing wider than 4096 fits any candidate width.
	ErrorCapture cap;
	Vector<Vector2i> positions = { Vector2i(9, 9) };
	Vector2i size(7, 7);
	Geometry2D::make_atlas({ Vector2i(4097, 1) }, positions, size);
	EXPECT_EQ(positions, Vector<Vector2i>({ Vector2i(9, 9) }));
	EXPECT_EQ(size, Vector2i(7, 7));
	EXPECT_EQ(cap.reports().size(), 1);
	Geometry2D::make_atlas({ Vector2i(4096, 1) }, positions, size);
	EXPECT_EQ(size, Vector2i(4096, 1));

	// Layouts taller than 32 bits can hold are dropped; with none left the
	// call is refused.
	cap.clear();
	Geometry2D::make_atlas({ Vector2i(4096, 2000000000), Vector2i(4096, 2000000000) }, positions, size);
	EXPECT_EQ(size, Vector2i(4096, 1));
	EXPECT_EQ(cap.reports().size(), 1);
	Geometry2D::make_atlas({ Vector2i(2048, 2000000000), Vector2i(2048, 2000000000) }, positions, size);
	EXPECT_EQ(positions, Vector<Vector2i>({ Vector2i(0, 0), Vector2i(2048, 0) }));
	EXPECT_EQ(size, Vector2i(4096, 2000000000));
}

TEST(Geometry2D, PackRectsInAtlas) {
	Vector<Vector2i> sizes = { Vector2i(4, 4), Vector2i(20, 2), Vector2i(6, 3), Vector2i(0, 5), Vector2i(10, 10) };
	Vector<Vector3i> packed = Geometry2D::pack_rects_in_atlas(sizes, Vector2i(16, 16));
	ASSERT_EQ(packed.size(), sizes.size());

	// Too wide for the atlas: not placed, the others still are.
	EXPECT_EQ(packed[1].z, 0);
	EXPECT_EQ(packed[1].x, 2147483647);
	// Zero-sized: placed at the origin.
	EXPECT_EQ(packed[3], Vector3i(0, 0, 1));
	for (int i : { 0, 2, 4 }) {
		ASSERT_EQ(packed[i].z, 1) << i;
		EXPECT_GE(packed[i].x, 0);
		EXPECT_GE(packed[i].y, 0);
		EXPECT_LE(packed[i].x + sizes[i].x, 16);
		EXPECT_LE(packed[i].y + sizes[i].y, 16);
		for (int j : { 0, 2, 4 }) {
			if (j > i) {
				EXPECT_FALSE(overlaps(Vector2i(packed[i].x, packed[i].y), sizes[i], Vector2i(packed[j].x, packed[j].y), sizes[j])) << i << " and " << j;
			}
		}
	}

	EXPECT_TRUE(Geometry2D::pack_rects_in_atlas({}, Vector2i(16, 16)).is_empty());

	// A negative size never fits (and never reaches the packer).
	packed = Geometry2D::pack_rects_in_atlas({ Vector2i(-5, 3), Vector2i(4, -2), Vector2i(3, 3) }, Vector2i(16, 16));
	EXPECT_EQ(packed, Vector<Vector3i>({ Vector3i(2147483647, 2147483647, 0), Vector3i(2147483647, 2147483647, 0), Vector3i(0, 0, 1) }));
}

TEST(Geometry2D, PackRectsNeedsAnAtlasWidth) {
	ErrorCapture cap;
	EXPECT_TRUE(Geometry2D::pack_rects_in_atlas({ Vector2i(1, 1) }, Vector2i(0, 16)).is_empty());
	ASSERT_EQ(cap.reports().size(), 1);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_atlas_size.width < 1\" is true. Returning: Vector<Vector3i>()");
}
