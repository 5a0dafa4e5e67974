#include "core/math/aabb.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();
const float INFF = std::numeric_limits<float>::infinity();

const char *const AABB_NEGATIVE = "AABB size is negative, this is not supported. Use AABB.abs() to get an AABB with a positive size.";

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

::testing::AssertionResult near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance && std::fabs(p_actual.z - p_expected.z) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

::testing::AssertionResult reported_once(const ErrorCapture &p_cap, const char *p_function) {
	if (p_cap.reports().size() != 1) {
		return ::testing::AssertionFailure() << p_cap.reports().size() << " reports instead of 1";
	}
	const ErrorCapture::Report &r = p_cap.reports()[0];
	if (r.function != p_function || r.error != AABB_NEGATIVE || !r.message.empty() || r.type != ERR_HANDLER_ERROR) {
		return ::testing::AssertionFailure() << "report " << r.function << ": " << r.error << " / " << r.message;
	}
	return ::testing::AssertionSuccess();
}

AABB box(float p_x, float p_y, float p_z, float p_sx, float p_sy, float p_sz) {
	return AABB(Vector3(p_x, p_y, p_z), Vector3(p_sx, p_sy, p_sz));
}

const AABB UNIT = box(0, 0, 0, 1, 1, 1);
const Vector3 UNTOUCHED(123, 456, 789);

} // namespace

TEST(AABBOverlap, IntersectsIntersectionEncloses) {
	struct Case {
		const char *name;
		AABB a;
		AABB b;
		bool intersects;
		AABB intersection;
		bool a_encloses_b;
	};
	const Case cases[] = {
		// Touching faces: no intersection, but a zero-width overlap box.
		{ "touching", UNIT, box(1, 0, 0, 1, 1, 1), false, box(1, 0, 0, 0, 1, 1), false },
		{ "touching an edge", UNIT, box(1, 1, 0, 1, 1, 1), false, box(1, 1, 0, 0, 0, 1), false },
		{ "overlapping", box(0, 0, 0, 2, 2, 2), box(1, 1, 1, 2, 2, 2), true, box(1, 1, 1, 1, 1, 1), false },
		{ "contained", box(0, 0, 0, 4, 4, 4), box(1, 2, 1, 1, 1, 2), true, box(1, 2, 1, 1, 1, 2), true },
		{ "sharing the far faces", box(0, 0, 0, 4, 4, 4), box(2, 2, 2, 2, 2, 2), true, box(2, 2, 2, 2, 2, 2), true },
		{ "itself", UNIT, UNIT, true, UNIT, true },
		{ "apart", UNIT, box(3, 0, 0, 1, 1, 1), false, AABB(), false },
		{ "apart on z only", UNIT, box(0, 0, -3, 1, 1, 1), false, AABB(), false },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.intersects(c.b), c.intersects) << c.name;
		EXPECT_EQ(c.b.intersects(c.a), c.intersects) << c.name;
		EXPECT_EQ(c.a.intersection(c.b), c.intersection) << c.name << ": " << text(c.a.intersection(c.b));
		EXPECT_EQ(c.a.encloses(c.b), c.a_encloses_b) << c.name;
	}
	EXPECT_FALSE(box(1, 2, 1, 1, 1, 2).encloses(box(0, 0, 0, 4, 4, 4)));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(AABBOverlap, NegativeSizeReportedUnderEachOperation) {
	const AABB negative = box(0, 0, 0, -1, 1, 1);
	struct Case {
		const char *function;
		bool (*run)(const AABB &);
	};
	const Case cases[] = {
		{ "intersects", [](const AABB &p) { return p.intersects(UNIT); } },
		{ "encloses", [](const AABB &p) { return UNIT.encloses(p); } },
		{ "intersection", [](const AABB &p) { return p.intersection(UNIT) == AABB(); } },
		{ "has_point", [](const AABB &p) { return p.has_point(Vector3(0, 0.5f, 0.5f)); } },
		{ "merge_with", [](const AABB &p) { return p.merge(UNIT) == UNIT; } },
		{ "expand_to", [](const AABB &p) { return p.expand(Vector3(2, 0, 0)) == box(0, 0, 0, 2, 1, 1); } },
		{ "find_intersects_ray", [](const AABB &p) { bool inside; return p.find_intersects_ray(Vector3(-0.5f, 0.5f, 0.5f), Vector3(0, 0, 1), inside); } },
		{ "intersects_segment", [](const AABB &p) { return p.intersects_segment(Vector3(-2, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f)); } },
	};
	// What each answers with the values used as they are.
	const bool expected[] = { false, true, true, false, true, true, false, false };
	for (size_t i = 0; i < std::size(cases); i++) {
		ErrorCapture cap;
		EXPECT_EQ(cases[i].run(negative), expected[i]) << cases[i].function;
		EXPECT_TRUE(reported_once(cap, cases[i].function)) << cases[i].function;
	}

	// Both boxes negative: still one report.
	ErrorCapture cap;
	(void)negative.merge(negative);
	EXPECT_TRUE(reported_once(cap, "merge_with"));
}

TEST(AABBHasPoint, InclusiveOnEveryFace) {
	struct Case {
		Vector3 point;
		bool inside;
	};
	const Case cases[] = {
		{ Vector3(0.5f, 0.5f, 0.5f), true },
		{ Vector3(0, 0.5f, 0.5f), true }, // face
		{ Vector3(1, 0.5f, 0.5f), true }, // far face
		{ Vector3(0, 0, 0), true }, // corner
		{ Vector3(1, 1, 1), true }, // far corner
		{ Vector3(1.001f, 0.5f, 0.5f), false },
		{ Vector3(0.5f, -0.001f, 0.5f), false },
		{ Vector3(0.5f, 0.5f, 1.001f), false },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(UNIT.has_point(c.point), c.inside) << text(c.point);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(AABBGrowth, MergeExpandGrowAbs) {
	ErrorCapture cap;
	EXPECT_EQ(UNIT.merge(box(2, 3, 4, 1, 1, 1)), box(0, 0, 0, 3, 4, 5));
	EXPECT_EQ(box(-1, 2, 0, 1, 1, 1).merge(UNIT), box(-1, 0, 0, 2, 3, 1));
	EXPECT_EQ(box(0, 0, 0, 4, 4, 4).merge(UNIT), box(0, 0, 0, 4, 4, 4));
	AABB merged = UNIT;
	merged.merge_with(box(2, 3, 4, 1, 1, 1));
	EXPECT_EQ(merged, box(0, 0, 0, 3, 4, 5));

	EXPECT_EQ(UNIT.expand(Vector3(2, -1, 0.5f)), box(0, -1, 0, 2, 2, 1));
	EXPECT_EQ(UNIT.expand(Vector3(0.5f, 0.5f, 0.5f)), UNIT);
	AABB expanded = UNIT;
	expanded.expand_to(Vector3(-1, -1, -1));
	EXPECT_EQ(expanded, box(-1, -1, -1, 2, 2, 2));

	EXPECT_EQ(UNIT.grow(0.5f), box(-0.5f, -0.5f, -0.5f, 2, 2, 2));
	EXPECT_EQ(UNIT.grow(-1), box(1, 1, 1, -1, -1, -1)); // no report
	AABB grown = UNIT;
	grown.grow_by(1);
	EXPECT_EQ(grown, box(-1, -1, -1, 3, 3, 3));

	EXPECT_EQ(box(5, 5, 5, -2, 3, -4).abs(), box(3, 5, 1, 2, 3, 4));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(AABBMeasures, VolumeCenterSupportAndSurfaces) {
	struct Case {
		Vector3 size;
		float volume;
		bool has_volume;
		bool has_surface;
	};
	const Case cases[] = {
		{ Vector3(1, 2, 3), 6, true, true },
		{ Vector3(1, 0, 3), 0, false, true },
		{ Vector3(0, 0, 0), 0, false, false },
		{ Vector3(-1, -1, -1), -1, false, false },
	};
	for (const Case &c : cases) {
		const AABB b(Vector3(), c.size);
		EXPECT_EQ(b.get_volume(), c.volume) << text(c.size);
		EXPECT_EQ(b.has_volume(), c.has_volume) << text(c.size);
		EXPECT_EQ(b.has_surface(), c.has_surface) << text(c.size);
	}

	const AABB b = box(1, 2, 3, 2, 4, 6);
	EXPECT_EQ(b.get_center(), Vector3(2, 4, 6));
	EXPECT_EQ(b.get_end(), Vector3(3, 6, 9));
	EXPECT_EQ(b.get_support(Vector3(1, -1, 0)), Vector3(3, 2, 3));
	EXPECT_EQ(b.get_support(Vector3(-0.5f, 2, 7)), Vector3(1, 6, 9));
}

TEST(AABBAxes, LongestAndShortestWithTies) {
	struct Case {
		Vector3 size;
		int longest;
		int shortest;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 1), 0, 0 },
		{ Vector3(1, 2, 2), 1, 0 }, // z must be strictly the longest
		{ Vector3(2, 1, 1), 0, 1 }, // and strictly the shortest
		{ Vector3(1, 1, 2), 2, 0 },
		{ Vector3(3, 2, 1), 0, 2 },
		{ Vector3(2, 2, 1), 0, 2 },
		{ Vector3(2, 3, 1), 1, 2 },
	};
	for (const Case &c : cases) {
		const AABB b(Vector3(), c.size);
		EXPECT_EQ(b.get_longest_axis_index(), c.longest) << text(c.size);
		EXPECT_EQ(b.get_shortest_axis_index(), c.shortest) << text(c.size);
		Vector3 longest_axis;
		longest_axis[c.longest] = 1;
		Vector3 shortest_axis;
		shortest_axis[c.shortest] = 1;
		EXPECT_EQ(b.get_longest_axis(), longest_axis) << text(c.size);
		EXPECT_EQ(b.get_shortest_axis(), shortest_axis) << text(c.size);
		EXPECT_EQ(b.get_longest_axis_size(), c.size[c.longest]) << text(c.size);
		EXPECT_EQ(b.get_shortest_axis_size(), c.size[c.shortest]) << text(c.size);
	}
}

TEST(AABBCorners, EndpointsAndEdges) {
	const AABB b = box(1, 2, 3, 10, 20, 30);
	const Vector3 P = b.position;
	const Vector3 E = b.get_end();
	// Bit 2 picks the far x, bit 1 the far y, bit 0 the far z.
	for (int i = 0; i < 8; i++) {
		const Vector3 expected((i & 4) ? E.x : P.x, (i & 2) ? E.y : P.y, (i & 1) ? E.z : P.z);
		EXPECT_EQ(b.get_endpoint(i), expected) << i;
	}

	// Each edge as (x, y, z) of its two ends, 0 for the near and 1 for the
	// far coordinate.
	const int edges[12][2][3] = {
		{ { 1, 0, 0 }, { 0, 0, 0 } },
		{ { 1, 0, 1 }, { 1, 0, 0 } },
		{ { 0, 0, 1 }, { 1, 0, 1 } },
		{ { 0, 0, 0 }, { 0, 0, 1 } },
		{ { 0, 1, 0 }, { 1, 1, 0 } },
		{ { 1, 1, 0 }, { 1, 1, 1 } },
		{ { 1, 1, 1 }, { 0, 1, 1 } },
		{ { 0, 1, 1 }, { 0, 1, 0 } },
		{ { 0, 0, 1 }, { 0, 1, 1 } },
		{ { 0, 0, 0 }, { 0, 1, 0 } },
		{ { 1, 0, 0 }, { 1, 1, 0 } },
		{ { 1, 0, 1 }, { 1, 1, 1 } },
	};
	auto corner = [&](const int *p_pick) {
		return Vector3(p_pick[0] ? E.x : P.x, p_pick[1] ? E.y : P.y, p_pick[2] ? E.z : P.z);
	};
	ErrorCapture cap;
	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		b.get_edge(i, from, to);
		EXPECT_EQ(from, corner(edges[i][0])) << "edge " << i;
		EXPECT_EQ(to, corner(edges[i][1])) << "edge " << i;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(AABBCorners, BadIndicesAreReported) {
	for (int edge : { 12, -1 }) {
		ErrorCapture cap;
		Vector3 from = UNTOUCHED;
		Vector3 to = UNTOUCHED;
		UNIT.get_edge(edge, from, to);
		EXPECT_EQ(from, UNTOUCHED);
		EXPECT_EQ(to, UNTOUCHED);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "get_edge");
		EXPECT_EQ(cap.reports()[0].error, "Index p_edge = " + std::to_string(edge) + " is out of bounds (12 = 12).");
	}
	for (int point : { 8, -1 }) {
		ErrorCapture cap;
		EXPECT_EQ(box(1, 1, 1, 1, 1, 1).get_endpoint(point), Vector3());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "get_endpoint");
		EXPECT_EQ(cap.reports()[0].error, "Method/function failed. Returning: Vector3()");
	}
}

TEST(AABBFindIntersectsRay, SlabTest) {
	struct Case {
		const char *name;
		Vector3 from;
		Vector3 dir;
		bool hit;
		bool inside;
		Vector3 point;
		Vector3 normal;
	};
	const Case cases[] = {
		{ "entering x", Vector3(-1, 0.5f, 0.5f), Vector3(1, 0, 0), true, false, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		{ "entering from the far side", Vector3(2, 0.5f, 0.5f), Vector3(-1, 0, 0), true, false, Vector3(1, 0.5f, 0.5f), Vector3(1, 0, 0) },
		// From inside: the point lies behind the start.
		{ "inside", Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), true, true, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		// Parallel to the x slabs inside their range: the other axes decide.
		{ "parallel to x, inside its range", Vector3(0.5f, 0.5f, -1), Vector3(0, 0, 1), true, false, Vector3(0.5f, 0.5f, 0), Vector3(0, 0, -1) },
		{ "parallel to x, outside its range", Vector3(2, 0.5f, -1), Vector3(0, 0, 1), false, false, Vector3(), Vector3() },
		{ "pointing away", Vector3(-1, 0.5f, 0.5f), Vector3(-1, 0, 0), false, false, Vector3(), Vector3() },
		{ "passing beside", Vector3(-1, 2, 0.5f), Vector3(1, 0, 0), false, false, Vector3(), Vector3() },
		{ "missing diagonally", Vector3(-1, 1.5f, 0.5f), Vector3(1, 1, 0), false, false, Vector3(), Vector3() },
		// Entering through an edge: the tie goes to the later axis.
		{ "through an edge", Vector3(-1, -1, 0.5f), Vector3(1, 1, 0), true, false, Vector3(0, 0, 0.5f), Vector3(0, -1, 0) },
		{ "scaled direction", Vector3(0.5f, 5, 0.5f), Vector3(0, -10, 0), true, false, Vector3(0.5f, 1, 0.5f), Vector3(0, 1, 0) },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		bool inside = true;
		Vector3 point = UNTOUCHED;
		Vector3 normal = UNTOUCHED;
		ASSERT_EQ(UNIT.find_intersects_ray(c.from, c.dir, inside, &point, &normal), c.hit) << c.name;
		EXPECT_EQ(inside, c.inside) << c.name;
		if (c.hit) {
			EXPECT_TRUE(near(point, c.point)) << c.name;
			EXPECT_EQ(normal, c.normal) << c.name;
		} else {
			EXPECT_EQ(point, UNTOUCHED) << c.name;
			EXPECT_EQ(normal, UNTOUCHED) << c.name;
		}
		EXPECT_EQ(UNIT.find_intersects_ray(c.from, c.dir, inside), c.hit) << c.name;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(AABBIntersectsSegment, ClippedSegment) {
	struct Case {
		const char *name;
		Vector3 from;
		Vector3 to;
		bool hit;
		Vector3 point;
		Vector3 normal;
	};
	const Case cases[] = {
		{ "through", Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), true, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		{ "starting inside", Vector3(0.5f, 0.5f, 0.5f), Vector3(3, 0.5f, 0.5f), true, Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 0) },
		{ "from above", Vector3(0.5f, 2, 0.5f), Vector3(0.5f, -1, 0.5f), true, Vector3(0.5f, 1, 0.5f), Vector3(0, 1, 0) },
		{ "ending on the face", Vector3(0.5f, 0.5f, -2), Vector3(0.5f, 0.5f, 0), true, Vector3(0.5f, 0.5f, 0), Vector3(0, 0, -1) },
		// Entering through an edge: the earlier axis keeps the tie.
		{ "through an edge", Vector3(-1, -1, 0.5f), Vector3(1, 1, 0.5f), true, Vector3(0, 0, 0.5f), Vector3(-1, 0, 0) },
		{ "stopping short", Vector3(-1, 0.5f, 0.5f), Vector3(-0.5f, 0.5f, 0.5f), false, Vector3(), Vector3() },
		{ "passing beside", Vector3(-1, 2, 0.5f), Vector3(2, 2, 0.5f), false, Vector3(), Vector3() },
		{ "missing a corner", Vector3(-1, 0.5f, 0.5f), Vector3(0.5f, 3, 0.5f), false, Vector3(), Vector3() },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		Vector3 point = UNTOUCHED;
		Vector3 normal = UNTOUCHED;
		ASSERT_EQ(UNIT.intersects_segment(c.from, c.to, &point, &normal), c.hit) << c.name;
		if (c.hit) {
			EXPECT_TRUE(near(point, c.point)) << c.name;
			EXPECT_EQ(normal, c.normal) << c.name;
		} else {
			EXPECT_EQ(point, UNTOUCHED) << c.name;
			EXPECT_EQ(normal, UNTOUCHED) << c.name;
		}
		EXPECT_EQ(UNIT.intersects_segment(c.from, c.to), c.hit) << c.name;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(AABBIntersectsPlane, CornersOnBothSides) {
	struct Case {
		const char *name;
		Plane plane;
		bool crosses;
	};
	const Case cases[] = {
		{ "through the middle", Plane(Vector3(0, 1, 0), 0.5f), true },
		{ "slanted", Plane(Vector3(1, 1, 1).normalized(), 1), true },
		// Corners on the plane count as under, so touching from below does
		// not cross, but touching from above does.
		{ "touching the top", Plane(Vector3(0, 1, 0), 1), false },
		{ "touching the bottom", Plane(Vector3(0, 1, 0), 0), true },
		{ "above", Plane(Vector3(0, 1, 0), 2), false },
		{ "below", Plane(Vector3(0, 1, 0), -2), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(UNIT.intersects_plane(c.plane), c.crosses) << c.name;
	}
}

TEST(AABBConvexShape, OverlapAndContainment) {
	// The cube from (0, 0, 0) to (2, 2, 2), normals pointing out.
	const Plane cube_planes[6] = {
		Plane(Vector3(1, 0, 0), 2),
		Plane(Vector3(-1, 0, 0), 0),
		Plane(Vector3(0, 1, 0), 2),
		Plane(Vector3(0, -1, 0), 0),
		Plane(Vector3(0, 0, 1), 2),
		Plane(Vector3(0, 0, -1), 0),
	};
	Vector3 cube_points[8];
	for (int i = 0; i < 8; i++) {
		cube_points[i] = box(0, 0, 0, 2, 2, 2).get_endpoint(i);
	}

	struct Case {
		const char *name;
		AABB box;
		bool overlaps;
		bool inside;
	};
	const Case cases[] = {
		{ "overlapping", box(1, 1, 1, 2, 2, 2), true, false },
		{ "inside", box(0.5f, 0.5f, 0.5f, 1, 1, 1), true, true },
		{ "the cube itself", box(0, 0, 0, 2, 2, 2), true, true },
		{ "apart", box(3, 0, 0, 1, 1, 1), false, false },
		{ "touching a face", box(2, 0, 0, 1, 1, 1), true, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.box.intersects_convex_shape(cube_planes, 6, cube_points, 8), c.overlaps) << c.name;
		EXPECT_EQ(c.box.inside_convex_shape(cube_planes, 6), c.inside) << c.name;
	}

	// A tetrahedron with a slanted face: the box beside it passes every
	// plane test and is only ruled out by the corner points.
	const float k = 1.0f / std::sqrt(3.0f);
	const Plane tetra_planes[4] = {
		Plane(Vector3(-1, 0, 0), 0),
		Plane(Vector3(0, -1, 0), 0),
		Plane(Vector3(0, 0, -1), 0),
		Plane(Vector3(k, k, k), k),
	};
	const Vector3 tetra_points[4] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	const AABB beside = box(1.5f, -0.5f, -0.5f, 0.5f, 1, 1);
	EXPECT_FALSE(beside.intersects_convex_shape(tetra_planes, 4, tetra_points, 4));
	// Without any points the point test rules everything out.
	EXPECT_FALSE(box(0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f).intersects_convex_shape(tetra_planes, 4, tetra_points, 0));
	EXPECT_TRUE(box(0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f).intersects_convex_shape(tetra_planes, 4, tetra_points, 4));
}

TEST(AABBCompare, ApproxSameFinite) {
	EXPECT_TRUE(UNIT.is_equal_approx(box(0.000001f, 0, 0, 1, 1, 1.000001f)));
	EXPECT_FALSE(UNIT.is_equal_approx(box(0, 0, 0, 1, 1.001f, 1)));

	const AABB with_nan = box(0, NANF, 0, 1, 1, 1);
	EXPECT_TRUE(with_nan.is_same(with_nan));
	EXPECT_FALSE(with_nan == with_nan);
	EXPECT_TRUE(with_nan != with_nan);
	EXPECT_FALSE(with_nan.is_finite());
	EXPECT_FALSE(box(0, 0, 0, 1, INFF, 1).is_finite());
	EXPECT_TRUE(UNIT.is_finite());
}

TEST(AABBText, PositionAndSize) {
	EXPECT_EQ(text(UNIT), "[P: (0.0, 0.0, 0.0), S: (1.0, 1.0, 1.0)]");
	EXPECT_EQ(text(box(-1.5f, 2, 0.25f, 3, 4, 5)), "[P: (-1.5, 2.0, 0.25), S: (3.0, 4.0, 5.0)]");
}
