#include "core/math/face3.h"

#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/math/transform_3d.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

::testing::AssertionResult near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance && std::fabs(p_actual.z - p_expected.z) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

::testing::AssertionResult same_face(const Face3 &p_actual, const Face3 &p_expected) {
	for (int i = 0; i < 3; i++) {
		if (!near(p_actual.vertex[i], p_expected.vertex[i])) {
			return ::testing::AssertionFailure() << text(p_actual) << " is not " << text(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

const Vector3 UNTOUCHED(123, 456, 789);

// The right triangle with legs of 4 on the x and y axes, in z = 0.
const Face3 RIGHT(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));

Vector3 random_vector(RandomPCG &p_rng, float p_extent) {
	return Vector3(p_rng.random(-p_extent, p_extent), p_rng.random(-p_extent, p_extent), p_rng.random(-p_extent, p_extent));
}

// Barycentric weights of a point in the face's plane, for the inside tests.
Vector3 barycentric(const Face3 &p_face, const Vector3 &p_point) {
	const Vector3 v0 = p_face.vertex[1] - p_face.vertex[0];
	const Vector3 v1 = p_face.vertex[2] - p_face.vertex[0];
	const Vector3 v2 = p_point - p_face.vertex[0];
	const double d00 = v0.dot(v0), d01 = v0.dot(v1), d11 = v1.dot(v1);
	const double d20 = v2.dot(v0), d21 = v2.dot(v1);
	const double denom = d00 * d11 - d01 * d01;
	const double v = (d11 * d20 - d01 * d21) / denom;
	const double w = (d00 * d21 - d01 * d20) / denom;
	return Vector3(1.0 - v - w, v, w);
}

// Independent overlap reference: clip the triangle by the six slabs of the
// box; anything left over lies in both.
bool clipped_triangle_survives(const Face3 &p_face, const AABB &p_box) {
	std::vector<Vector3> poly(p_face.vertex, p_face.vertex + 3);
	for (int axis = 0; axis < 3 && !poly.empty(); axis++) {
		for (int side = 0; side < 2 && !poly.empty(); side++) {
			// Keep sign * (p[axis] - bound) <= 0.
			const double bound = side == 0 ? p_box.position[axis] : p_box.position[axis] + p_box.size[axis];
			const double sign = side == 0 ? -1.0 : 1.0;
			std::vector<Vector3> out;
			for (size_t i = 0; i < poly.size(); i++) {
				const Vector3 &a = poly[i];
				const Vector3 &b = poly[(i + 1) % poly.size()];
				const double da = sign * (a[axis] - bound);
				const double db = sign * (b[axis] - bound);
				if (da <= 0) {
					out.push_back(a);
				}
				if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
					const double t = da / (da - db);
					out.push_back(a + (b - a) * (real_t)t);
				}
			}
			poly = out;
		}
	}
	return !poly.empty();
}

} // namespace

TEST(Face3Basics, AreaPlaneBoxAndText) {
	struct Case {
		Face3 face;
		bool degenerate;
		real_t area;
		Plane clockwise;
		AABB aabb;
	};
	const Case cases[] = {
		{ Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)), false, 0.5f, Plane(0, 0, -1, 0), AABB(Vector3(0, 0, 0), Vector3(1, 1, 0)) },
		{ Face3(Vector3(1, 2, 3), Vector3(-1, 5, 3), Vector3(4, 0, 3)), false, 2.5f, Plane(0, 0, 1, 3), AABB(Vector3(-1, 0, 3), Vector3(5, 5, 0)) },
		{ Face3(Vector3(0, 0, 2), Vector3(0, 3, 2), Vector3(0, 0, 6)), false, 6.0f, Plane(-1, 0, 0, 0), AABB(Vector3(0, 0, 2), Vector3(0, 3, 4)) },
		// Degenerate: no area, no normal (nothing reported).
		{ Face3(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1)), true, 0.0f, Plane(0, 0, 0, 0), AABB(Vector3(1, 1, 1), Vector3()) },
		{ Face3(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(3, 3, 3)), true, 0.0f, Plane(0, 0, 0, 0), AABB(Vector3(0, 0, 0), Vector3(3, 3, 3)) },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(c.face.is_degenerate(), c.degenerate) << text(c.face);
		EXPECT_FLOAT_EQ(c.face.get_area(), c.area) << text(c.face);
		const Plane cw = c.face.get_plane();
		EXPECT_TRUE(near(cw.normal, c.clockwise.normal)) << text(c.face);
		EXPECT_FLOAT_EQ(cw.d, c.clockwise.d) << text(c.face);
		const Plane ccw = c.face.get_plane(COUNTERCLOCKWISE);
		EXPECT_TRUE(near(ccw.normal, -c.clockwise.normal)) << text(c.face);
		EXPECT_FLOAT_EQ(ccw.d, -c.clockwise.d) << text(c.face);
		EXPECT_EQ(c.face.get_aabb(), c.aabb) << text(c.face);
	}
	EXPECT_TRUE(cap.reports().empty());

	// Degenerate below a cross product of length 1e-5 (squared, 1e-10).
	EXPECT_TRUE(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 9.9e-6f, 0)).is_degenerate());
	EXPECT_FALSE(Face3(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1.01e-5f, 0)).is_degenerate());

	EXPECT_EQ(text(Face3(Vector3(0, 0, 0), Vector3(1.5f, 2, -3), Vector3(0, 0.25f, 7))), "(0.0, 0.0, 0.0), (1.5, 2.0, -3.0), (0.0, 0.25, 7.0)");
	EXPECT_EQ(Face3().vertex[2], Vector3());
}

TEST(Face3Basics, NonFiniteNormalWarnsAndIsZero) {
	const float inf = std::numeric_limits<float>::infinity();
	const Face3 face(Vector3(0, 0, 0), Vector3(inf, 0, 0), Vector3(0, 1, 0));
	ErrorCapture cap;
	const Plane plane = face.get_plane();
	EXPECT_EQ(plane.normal, Vector3());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, 1);
	EXPECT_EQ(cap.reports()[0].error, "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.");
}

TEST(Face3Split, CasesAndReports) {
	const Vector3 p0(0, 0, 0), p1(2, 0, 0), p2(0, 2, 0);
	const Face3 face(p0, p1, p2);
	struct Expected {
		Face3 face;
		bool over;
	};
	struct Case {
		const char *name;
		Face3 face;
		Plane plane;
		std::vector<Expected> expected;
	};
	const Case cases[] = {
		{ "wholly above", face, Plane(0, 0, 1, -1), { { face, true } } },
		{ "wholly below", face, Plane(0, 0, 1, 1), { { face, false } } },
		// In the plane: every point on both sides, the same face twice.
		{ "in the plane", face, Plane(0, 0, 1, 0), { { face, true }, { face, false } } },
		// x = 1 cuts two edges: the tip over the plane, a quad below.
		{ "two edges cut", face, Plane(1, 0, 0, 1),
				{ { Face3(Vector3(1, 0, 0), p1, Vector3(1, 1, 0)), true },
						{ Face3(p0, Vector3(1, 0, 0), Vector3(1, 1, 0)), false },
						{ Face3(Vector3(1, 1, 0), p2, p0), false } } },
		// Through P0, the rest over: P0 is found again as the crossing of the
		// edge from P2, which adds a degenerate face.
		{ "through P0, rest above", face, Plane(Vector3(1, 1, 0).normalized(), 0), { { face, true }, { Face3(p2, p0, p0), true } } },
		// Two vertices on the plane, the third over it.
		{ "two on the plane", face, Plane(0, 1, 0, 0),
				{ { face, true }, { Face3(p2, p0, p0), true }, { Face3(p0, p1, p0), false } } },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		Face3 res[3];
		bool over[3] = {};
		const int count = c.face.split_by_plane(c.plane, res, over);
		ASSERT_EQ(count, (int)c.expected.size()) << c.name;
		for (int i = 0; i < count; i++) {
			EXPECT_TRUE(same_face(res[i], c.expected[i].face)) << c.name << " face " << i;
			EXPECT_EQ(over[i], c.expected[i].over) << c.name << " face " << i;
		}
	}
	EXPECT_TRUE(cap.reports().empty());

	struct Rejected {
		const char *name;
		Face3 face;
		Plane plane;
		std::string error;
	};
	const Rejected rejected[] = {
		{ "all points equal", Face3(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1)), Plane(0, 1, 0, 0), "Condition \"is_degenerate()\" is true. Returning: 0" },
		{ "two points equal", Face3(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0)), Plane(0, 1, 0, 0), "Condition \"is_degenerate()\" is true. Returning: 0" },
		// Through P0 with P1 and P2 on opposite sides: P0 lands on both sides
		// twice.
		{ "through one vertex", face, Plane(Vector3(1, -1, 0).normalized(), 0), "Condition \"above_count >= 4 && below_count >= 4\" is true. Returning: 0" },
		// A vertex just off the plane (by more than the on-plane tolerance)
		// is also taken as the crossing of both its edges, one point too many
		// for a side.
		{ "near-plane vertex above", Face3(Vector3(0, 10, 0), Vector3(1, 5e-5f, 0), Vector3(0, 10, 1)), Plane(0, 1, 0, 0), "Condition \"above_count >= 4\" is true. Returning: 0" },
		{ "near-plane vertex below", Face3(Vector3(0, -10, 0), Vector3(1, -5e-5f, 0), Vector3(0, -10, 1)), Plane(0, 1, 0, 0), "Condition \"below_count >= 4\" is true. Returning: 0" },
	};
	for (const Rejected &r : rejected) {
		cap.clear();
		Face3 res[3];
		bool over[3] = {};
		EXPECT_EQ(r.face.split_by_plane(r.plane, res, over), 0) << r.name;
		ASSERT_EQ(cap.reports().size(), 1u) << r.name;
		EXPECT_EQ(cap.reports()[0].error, r.error) << r.name;
		EXPECT_EQ(cap.reports()[0].function, "split_by_plane");
		EXPECT_EQ(cap.reports()[0].file, "core/math/face3.cpp");
		EXPECT_EQ(cap.reports()[0].type, 0);
	}
}

TEST(Face3Split, SegmentsCoverTheFaceOnTheirSides) {
	// The segments' areas add up to the face's, and each segment lies on its side.
	RandomPCG rng(31);
	int split_count = 0;
	for (int n = 0; n < 300; n++) {
		const Face3 face(random_vector(rng, 5), random_vector(rng, 5), random_vector(rng, 5));
		const Plane plane(random_vector(rng, 1).normalized(), rng.random(-2.0f, 2.0f));
		Face3 res[3];
		bool over[3];
		const int count = face.split_by_plane(plane, res, over);
		ASSERT_GE(count, 1);
		ASSERT_LE(count, 3);
		real_t area = 0;
		for (int i = 0; i < count; i++) {
			area += res[i].get_area();
			for (int k = 0; k < 3; k++) {
				const real_t distance = plane.distance_to(res[i].vertex[k]);
				EXPECT_TRUE(over[i] ? distance > -1e-4f : distance < 1e-4f) << text(face) << " " << text(plane);
			}
		}
		EXPECT_NEAR(area, face.get_area(), 1e-3f * face.get_area() + 1e-4f);
		split_count += count == 3;
	}
	EXPECT_GT(split_count, 50);
}

TEST(Face3Intersect, RayAndSegment) {
	struct Case {
		const char *name;
		bool segment; // Else a ray, with the second vector its direction.
		Vector3 from, to;
		bool hit;
		Vector3 point;
	};
	const Case cases[] = {
		{ "ray down", false, Vector3(1, 1, 5), Vector3(0, 0, -1), true, Vector3(1, 1, 0) },
		{ "ray from behind", false, Vector3(1, 1, -5), Vector3(0, 0, 1), true, Vector3(1, 1, 0) },
		{ "ray slanted", false, Vector3(0, 0, 4), Vector3(0.5f, 0.25f, -1), true, Vector3(2, 1, 0) },
		{ "ray pointing away", false, Vector3(1, 1, 5), Vector3(0, 0, 1), false, Vector3() },
		{ "ray past the face", false, Vector3(3, 3, 5), Vector3(0, 0, -1), false, Vector3() },
		{ "ray parallel", false, Vector3(1, 1, 1), Vector3(1, 0, 0), false, Vector3() },
		{ "ray in the plane", false, Vector3(-1, 1, 0), Vector3(1, 0, 0), false, Vector3() },
		{ "ray starting on the face", false, Vector3(1, 1, 0), Vector3(0, 0, -1), false, Vector3() },
		{ "segment through", true, Vector3(1, 1, 5), Vector3(1, 1, -5), true, Vector3(1, 1, 0) },
		{ "segment slanted", true, Vector3(0, 0, 4), Vector3(2, 1, -4), true, Vector3(1, 0.5f, 0) },
		{ "segment short", true, Vector3(1, 1, 5), Vector3(1, 1, 1), false, Vector3() },
		{ "segment ending on the face", true, Vector3(1, 1, 5), Vector3(1, 1, 0), true, Vector3(1, 1, 0) },
		{ "segment starting on the face", true, Vector3(1, 1, 0), Vector3(1, 1, -5), false, Vector3() },
		{ "segment past the face", true, Vector3(3, 3, 5), Vector3(3, 3, -5), false, Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 hit = UNTOUCHED;
		const bool result = c.segment ? RIGHT.intersects_segment(c.from, c.to, &hit) : RIGHT.intersects_ray(c.from, c.to, &hit);
		EXPECT_EQ(result, c.hit) << c.name;
		// The point is written only on a hit.
		EXPECT_TRUE(near(hit, c.hit ? c.point : UNTOUCHED)) << c.name;
		const bool without_point = c.segment ? RIGHT.intersects_segment(c.from, c.to) : RIGHT.intersects_ray(c.from, c.to);
		EXPECT_EQ(without_point, c.hit) << c.name;
	}
}

TEST(Face3ClosestPoint, RegionsTable) {
	struct Case {
		Vector3 point;
		Vector3 expected;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 0), Vector3(1, 1, 0) },
		{ Vector3(1, 1, 5), Vector3(1, 1, 0) },
		{ Vector3(1, 2, -3), Vector3(1, 2, 0) },
		// Vertex regions.
		{ Vector3(-1, -1, 2), Vector3(0, 0, 0) },
		{ Vector3(6, -1, 0), Vector3(4, 0, 0) },
		{ Vector3(-1, 6, 3), Vector3(0, 4, 0) },
		// Edge regions.
		{ Vector3(2, -3, 1), Vector3(2, 0, 0) },
		{ Vector3(-3, 2, 0), Vector3(0, 2, 0) },
		{ Vector3(3, 3, 0), Vector3(2, 2, 0) },
		{ Vector3(5, 1, -2), Vector3(4, 0, 0) },
		{ Vector3(1, 5, 1), Vector3(0, 4, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(near(RIGHT.get_closest_point_to(c.point), c.expected)) << text(c.point);
	}
}

TEST(Face3ClosestPoint, NoSampledPointOfTheFaceIsCloser) {
	RandomPCG rng(17);
	for (int n = 0; n < 60; n++) {
		const Face3 face(random_vector(rng, 3), random_vector(rng, 3), random_vector(rng, 3));
		if (face.get_area() < 0.5f) {
			continue;
		}
		for (int m = 0; m < 10; m++) {
			const Vector3 point = random_vector(rng, 6);
			const Vector3 closest = face.get_closest_point_to(point);
			const Vector3 weights = barycentric(face, closest);
			EXPECT_GE(MIN(weights.x, MIN(weights.y, weights.z)), -1e-4f) << text(face) << " " << text(point);
			EXPECT_LT(std::fabs(face.get_plane().distance_to(closest)), 1e-4f);

			const real_t distance = closest.distance_to(point);
			const int steps = 60;
			for (int i = 0; i <= steps; i++) {
				for (int j = 0; i + j <= steps; j++) {
					const real_t s = (real_t)i / steps, t = (real_t)j / steps;
					const Vector3 sample = face.vertex[0] * (1 - s - t) + face.vertex[1] * s + face.vertex[2] * t;
					ASSERT_GE(sample.distance_to(point), distance - 1e-4f) << text(face) << " " << text(point);
				}
			}
		}
	}
}

TEST(Face3Aabb, SeparatingAxesTable) {
	struct Case {
		const char *name;
		AABB box;
		bool expected;
	};
	const Case cases[] = {
		{ "contains the face", AABB(Vector3(-1, -1, -1), Vector3(6, 6, 2)), true },
		{ "inside the face's span", AABB(Vector3(0.5f, 0.5f, -0.5f), Vector3(1, 1, 1)), true },
		{ "wholly above the plane", AABB(Vector3(0, 0, 1), Vector3(1, 1, 1)), false },
		{ "beside it on x", AABB(Vector3(5, 0, -1), Vector3(1, 1, 2)), false },
		// Overlaps on every box axis and straddles the plane, but lies past
		// the hypotenuse: only an edge cross product separates them.
		{ "past the hypotenuse", AABB(Vector3(2.2f, 2.2f, -0.5f), Vector3(1, 1, 1)), false },
		{ "across the hypotenuse", AABB(Vector3(1.5f, 1.5f, -0.5f), Vector3(1, 1, 1)), true },
		// Touching counts.
		{ "touching a vertex's face", AABB(Vector3(4, -1, -1), Vector3(1, 2, 2)), true },
		{ "wholly below the plane", AABB(Vector3(0.5f, 0.5f, -3), Vector3(1, 1, 2.5f)), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(RIGHT.intersects_aabb(c.box), c.expected) << c.name;
	}
}

TEST(Face3Aabb, AgreesWithClippingOnRandomBoxes) {
	RandomPCG rng(99);
	int hits = 0;
	int misses = 0;
	for (int n = 0; n < 3000; n++) {
		const Face3 face(random_vector(rng, 2), random_vector(rng, 2), random_vector(rng, 2));
		const Vector3 size(rng.random(0.1f, 1.5f), rng.random(0.1f, 1.5f), rng.random(0.1f, 1.5f));
		const AABB box(random_vector(rng, 2), size);
		// Skip near-touching pairs, where rounding may decide either way.
		const AABB grown = box.grow(1e-3f);
		const AABB shrunk = box.grow(-1e-3f);
		const bool surely_in = clipped_triangle_survives(face, shrunk);
		const bool surely_out = !clipped_triangle_survives(face, grown);
		if (!surely_in && !surely_out) {
			continue;
		}
		ASSERT_EQ(face.intersects_aabb(box), surely_in) << text(face) << " " << text(box);
		(surely_in ? hits : misses)++;
	}
	EXPECT_GT(hits, 150);
	EXPECT_GT(misses, 150);
}

TEST(Face3Support, ProjectRangeAndSupportSets) {
	const Face3 face(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	struct Range {
		Vector3 axis;
		Transform3D xf;
		real_t min, max;
	};
	const Range ranges[] = {
		{ Vector3(1, 0, 0), Transform3D(), 0, 1 },
		{ Vector3(1, 1, 0), Transform3D(), 0, 1 },
		{ Vector3(1, 0, 0), Transform3D(Basis(), Vector3(5, 0, 0)), 5, 6 },
		{ Vector3(-1, 0, 0), Transform3D(Basis(), Vector3(5, 0, 0)), -6, -5 },
		{ Vector3(0, 0, 1), Transform3D(Basis(), Vector3(0, 0, 2)), 2, 2 },
	};
	for (const Range &r : ranges) {
		real_t min = -100, max = 100;
		face.project_range(r.axis, r.xf, min, max);
		EXPECT_FLOAT_EQ(min, r.min) << text(r.axis);
		EXPECT_FLOAT_EQ(max, r.max) << text(r.axis);
	}

	// A quarter turn about z (x to y) and a shift by 10 on x.
	const Transform3D turned(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(10, 0, 0));
	struct Case {
		const char *name;
		Vector3 direction;
		Transform3D xf;
		int max;
		std::vector<Vector3> expected;
	};
	const Case cases[] = {
		// The clockwise normal is (0, 0, -1).
		{ "face", Vector3(0, 0, -1), Transform3D(), 3, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) } },
		{ "face, at most one", Vector3(0, 0, -1), Transform3D(), 1, { Vector3(0, 0, 0) } },
		{ "face, at most two", Vector3(0.1f, 0, -1), Transform3D(), 2, { Vector3(0, 0, 0), Vector3(1, 0, 0) } },
		{ "vertex", Vector3(1, 0, 0), Transform3D(), 3, { Vector3(1, 0, 0) } },
		{ "vertex, slanted", Vector3(1, 0.5f, 0.3f), Transform3D(), 3, { Vector3(1, 0, 0) } },
		// Ties keep the lower vertex; the edge from it lies across.
		{ "edge P0 P1", Vector3(0, -1, 0), Transform3D(), 3, { Vector3(0, 0, 0), Vector3(1, 0, 0) } },
		{ "edge P1 P2", Vector3(1, 1, 0), Transform3D(), 3, { Vector3(1, 0, 0), Vector3(0, 1, 0) } },
		{ "edge P2 P0", Vector3(-1, 0, 0), Transform3D(), 2, { Vector3(0, 1, 0), Vector3(0, 0, 0) } },
		{ "edge, at most one", Vector3(0, -1, 0), Transform3D(), 1, { Vector3(0, 0, 0) } },
		// The direction is taken into the face's space: world +x is local -y.
		{ "edge through a transform", Vector3(1, 0, 0), turned, 3, { Vector3(10, 0, 0), Vector3(10, 1, 0) } },
		{ "face through a transform", Vector3(0, 0, -1), turned, 3, { Vector3(10, 0, 0), Vector3(10, 1, 0), Vector3(9, 0, 0) } },
	};
	for (const Case &c : cases) {
		Vector3 out[3] = { UNTOUCHED, UNTOUCHED, UNTOUCHED };
		int count = -1;
		face.get_support(c.direction, c.xf, out, &count, c.max);
		ASSERT_EQ(count, (int)c.expected.size()) << c.name;
		for (int i = 0; i < count; i++) {
			EXPECT_TRUE(near(out[i], c.expected[i])) << c.name << " " << i;
		}
		for (int i = count; i < 3; i++) {
			EXPECT_EQ(out[i], UNTOUCHED) << c.name << " " << i;
		}
	}

	// No room: nothing is written.
	Vector3 out = UNTOUCHED;
	int count = -1;
	face.get_support(Vector3(0, 0, -1), Transform3D(), &out, &count, 0);
	EXPECT_EQ(count, -1);
	EXPECT_EQ(out, UNTOUCHED);
}

TEST(Face3RandomPoint, DrawsTwoCutsFromTheDefaultGenerator) {
	const Face3 face(Vector3(1, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 2));

	// The weights come from two double draws of the default generator, the
	// smaller cut weighting P0.
	Math::seed(2024);
	RandomPCG reference(2024);
	for (int i = 0; i < 20; i++) {
		const real_t a = (real_t)reference.random(0.0, 1.0);
		const real_t b = (real_t)reference.random(0.0, 1.0);
		const real_t lo = MIN(a, b), hi = MAX(a, b);
		const Vector3 expected = face.vertex[0] * lo + face.vertex[1] * (hi - lo) + face.vertex[2] * (1 - hi);
		EXPECT_EQ(face.get_random_point_inside(), expected) << i;
	}

	// Always inside, spread evenly.
	Vector3 sum;
	const int n = 5000;
	for (int i = 0; i < n; i++) {
		const Vector3 p = face.get_random_point_inside();
		const Vector3 w = barycentric(face, p);
		ASSERT_GE(MIN(w.x, MIN(w.y, w.z)), -1e-5f) << text(p);
		ASSERT_LT(std::fabs(face.get_plane().distance_to(p)), 1e-5f);
		sum += p;
	}
	EXPECT_TRUE(near(sum / (real_t)n, (face.vertex[0] + face.vertex[1] + face.vertex[2]) / 3, 0.05f));
}
