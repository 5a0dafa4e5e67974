#include "core/math/geometry_3d.h"

#include "core/math/face3.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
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

std::vector<Vector3> to_std(const Vector<Vector3> &p_points) {
	return std::vector<Vector3>(p_points.ptr(), p_points.ptr() + p_points.size());
}

::testing::AssertionResult same_points(const Vector<Vector3> &p_actual, const std::vector<Vector3> &p_expected) {
	if ((size_t)p_actual.size() != p_expected.size()) {
		return ::testing::AssertionFailure() << p_actual.size() << " points instead of " << p_expected.size();
	}
	for (size_t i = 0; i < p_expected.size(); i++) {
		::testing::AssertionResult r = near(p_actual[i], p_expected[i]);
		if (!r) {
			return r << " at point " << i;
		}
	}
	return ::testing::AssertionSuccess();
}

// The one report of a call, by its error text.
::testing::AssertionResult reported(const ErrorCapture &p_cap, const std::string &p_error) {
	if (p_cap.reports().size() != 1) {
		return ::testing::AssertionFailure() << p_cap.reports().size() << " reports instead of 1";
	}
	if (p_cap.reports()[0].error != p_error) {
		return ::testing::AssertionFailure() << "reported \"" << p_cap.reports()[0].error << "\"";
	}
	return ::testing::AssertionSuccess();
}

} // namespace

TEST(Geometry3DSegments, ClosestPointsBetweenSegments) {
	struct Case {
		const char *name;
		Vector3 p0, p1, q0, q1;
		Vector3 on_p, on_q;
	};
	const Case cases[] = {
		{ "parallel, overlapping", Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		{ "parallel, disjoint", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 0), Vector3(4, 1, 0), Vector3(1, 0, 0), Vector3(3, 1, 0) },
		{ "collinear, overlapping", Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 0, 0), Vector3(3, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0) },
		{ "skew, crossing inside both", Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), Vector3(0, 0, 0), Vector3(0, 0, 1) },
		{ "skew, clamped to the end of p", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, -1, 1), Vector3(2, 1, 1), Vector3(1, 0, 0), Vector3(2, 0, 1) },
		{ "skew, clamped on both", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 1, 1), Vector3(2, 3, 1), Vector3(1, 0, 0), Vector3(2, 1, 1) },
		{ "p is a point", Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(0, 0, 0), Vector3(1, 0, 0) },
		{ "q is a point", Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		{ "both are points", Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 6, 3), Vector3(4, 6, 3), Vector3(1, 2, 3), Vector3(4, 6, 3) },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		Vector3 on_p, on_q;
		Geometry3D::get_closest_points_between_segments(c.p0, c.p1, c.q0, c.q1, on_p, on_q);
		EXPECT_TRUE(near(on_p, c.on_p)) << c.name;
		EXPECT_TRUE(near(on_q, c.on_q)) << c.name;
		EXPECT_NEAR(Geometry3D::get_distance_between_segments(c.p0, c.p1, c.q0, c.q1), c.on_p.distance_to(c.on_q), 1e-5f) << c.name;
	}
	EXPECT_TRUE(cap.reports().empty());
}

// The distance is the true minimum: never above a dense sampling of both
// segments, and below it by no more than the sampling step allows.
TEST(Geometry3DSegments, DistanceMatchesSampledMinimum) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
	auto random_point = [&]() { return Vector3(coord(rng), coord(rng), coord(rng)); };
	constexpr int STEPS = 200;
	for (int n = 0; n < 60; n++) {
		const Vector3 p0 = random_point(), p1 = random_point(), q0 = random_point();
		// Every fourth pair is parallel, the case with its own branch.
		const Vector3 q1 = (n % 4 == 0) ? q0 + (p1 - p0) * 0.7f : random_point();
		const real_t engine = Geometry3D::get_distance_between_segments(p0, p1, q0, q1);

		double sampled = 1e30;
		for (int i = 0; i <= STEPS; i++) {
			const Vector3 a = p0.lerp(p1, (real_t)i / STEPS);
			for (int j = 0; j <= STEPS; j++) {
				sampled = std::min(sampled, (double)a.distance_to(q0.lerp(q1, (real_t)j / STEPS)));
			}
		}
		const double step_error = ((p1 - p0).length() + (q1 - q0).length()) / STEPS;
		EXPECT_LE(engine, sampled + 1e-4) << "pair " << n;
		EXPECT_GE(engine, sampled - step_error - 1e-4) << "pair " << n;
	}
}

TEST(Geometry3DSegments, ClosestPointToSegmentAndBarycentric) {
	const Vector3 s1(0, 0, 0), s2(2, 0, 0);
	EXPECT_TRUE(near(Geometry3D::get_closest_point_to_segment(Vector3(1, 5, 0), s1, s2), Vector3(1, 0, 0)));
	EXPECT_TRUE(near(Geometry3D::get_closest_point_to_segment(Vector3(5, 1, 0), s1, s2), s2));
	EXPECT_TRUE(near(Geometry3D::get_closest_point_to_segment(Vector3(-5, 1, 0), s1, s2), s1));
	EXPECT_TRUE(near(Geometry3D::get_closest_point_to_segment(Vector3(5, 1, 0), s1, s1), s1));
	EXPECT_TRUE(near(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(5, 1, 0), s1, s2), Vector3(5, 0, 0)));
	EXPECT_TRUE(near(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(5, 1, 0), s1, s1), s1));

	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	EXPECT_TRUE(near(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(0, 0, 0)), Vector3(1, 0, 0)));
	EXPECT_TRUE(near(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(1, 0, 0)), Vector3(0, 1, 0)));
	EXPECT_TRUE(near(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(0.25f, 0.5f, 0)), Vector3(0.25f, 0.25f, 0.5f)));
	EXPECT_TRUE(near(Geometry3D::get_triangle_barycentric_coords(a, b, Vector3(2, 0, 0), Vector3(0.5f, 0, 0)), Vector3(0, 0, 0)));
}

TEST(Geometry3DIntersections, RayAndSegmentAgainstTriangle) {
	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	struct Case {
		const char *name;
		bool segment;
		Vector3 from, to_or_dir;
		bool hit;
		Vector3 point;
	};
	const Case cases[] = {
		{ "ray down onto the face", false, Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -1), true, Vector3(0.25f, 0.25f, 0) },
		{ "ray up from above: behind", false, Vector3(0.25f, 0.25f, 1), Vector3(0, 0, 1), false, Vector3() },
		{ "ray in the triangle's plane", false, Vector3(-1, 0.25f, 0), Vector3(1, 0, 0), false, Vector3() },
		{ "ray beside the triangle", false, Vector3(0.75f, 0.75f, 1), Vector3(0, 0, -1), false, Vector3() },
		{ "ray from the back side", false, Vector3(0.25f, 0.25f, -2), Vector3(0, 0, 3), true, Vector3(0.25f, 0.25f, 0) },
		{ "segment through the face", true, Vector3(0.25f, 0.25f, 1), Vector3(0.25f, 0.25f, -1), true, Vector3(0.25f, 0.25f, 0) },
		{ "segment ending on the face", true, Vector3(0.25f, 0.25f, 1), Vector3(0.25f, 0.25f, 0), true, Vector3(0.25f, 0.25f, 0) },
		{ "segment starting on the face", true, Vector3(0.25f, 0.25f, 0), Vector3(0.25f, 0.25f, -1), false, Vector3() },
		{ "segment stopping short", true, Vector3(0.25f, 0.25f, 2), Vector3(0.25f, 0.25f, 1), false, Vector3() },
	};
	for (const Case &cs : cases) {
		Vector3 out(123, 456, 789);
		const bool hit = cs.segment ? Geometry3D::segment_intersects_triangle(cs.from, cs.to_or_dir, a, b, c, &out) : Geometry3D::ray_intersects_triangle(cs.from, cs.to_or_dir, a, b, c, &out);
		EXPECT_EQ(hit, cs.hit) << cs.name;
		// The point is written on a hit only.
		EXPECT_TRUE(near(out, cs.hit ? cs.point : Vector3(123, 456, 789))) << cs.name;
	}
	// Without an output.
	EXPECT_TRUE(Geometry3D::ray_intersects_triangle(Vector3(0.25f, 0.25f, 1), Vector3(0, 0, -1), a, b, c));
}

TEST(Geometry3DIntersections, SegmentAgainstSphere) {
	const Vector3 centre(1, 1, 1);
	struct Case {
		const char *name;
		Vector3 from, to;
		bool hit;
		Vector3 point, normal;
	};
	const Case cases[] = {
		{ "through the centre", Vector3(-4, 1, 1), Vector3(6, 1, 1), true, Vector3(-1, 1, 1), Vector3(-1, 0, 0) },
		{ "off centre", Vector3(1, 2.2f, -5), Vector3(1, 2.2f, 5), true, Vector3(1, 2.2f, 1 - 1.6f), Vector3(0, 0.6f, -0.8f) },
		{ "ending before the sphere", Vector3(-4, 1, 1), Vector3(-2, 1, 1), false, Vector3(), Vector3() },
		{ "starting inside", Vector3(1, 1, 1), Vector3(6, 1, 1), false, Vector3(), Vector3() },
		{ "passing beside", Vector3(-4, 4, 1), Vector3(6, 4, 1), false, Vector3(), Vector3() },
		{ "touching the surface", Vector3(-4, 3, 1), Vector3(6, 3, 1), false, Vector3(), Vector3() },
		{ "zero length", Vector3(-4, 1, 1), Vector3(-4, 1, 1), false, Vector3(), Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 point, normal;
		EXPECT_EQ(Geometry3D::segment_intersects_sphere(c.from, c.to, centre, 2, &point, &normal), c.hit) << c.name;
		if (c.hit) {
			EXPECT_TRUE(near(point, c.point, 1e-4f)) << c.name;
			EXPECT_TRUE(near(normal, c.normal, 1e-4f)) << c.name;
		}
	}
}

TEST(Geometry3DIntersections, SegmentAgainstCylinder) {
	struct Case {
		const char *name;
		Vector3 from, to;
		int axis;
		bool hit;
		Vector3 point, normal;
	};
	// Height 2, radius 1, centred on the origin.
	const Case cases[] = {
		{ "down the axis onto the top cap", Vector3(0, 0, 5), Vector3(0, 0, -5), 2, true, Vector3(0, 0, 1), Vector3(0, 0, 1) },
		{ "up onto the bottom cap", Vector3(0.5f, 0, -5), Vector3(0.5f, 0, 5), 2, true, Vector3(0.5f, 0, -1), Vector3(0, 0, -1) },
		{ "across into the side", Vector3(5, 0, 0), Vector3(-5, 0, 0), 2, true, Vector3(1, 0, 0), Vector3(1, 0, 0) },
		{ "across, off centre", Vector3(5, 0.6f, 0.5f), Vector3(-5, 0.6f, 0.5f), 2, true, Vector3(0.8f, 0.6f, 0.5f), Vector3(0.8f, 0.6f, 0) },
		{ "diagonal into the top rim region", Vector3(0, 0, 3), Vector3(0, 0.5f, 0), 2, true, Vector3(0, 1.0f / 3.0f, 1), Vector3(0, 0, 1) },
		{ "along the x axis", Vector3(5, 0, 0), Vector3(-5, 0, 0), 0, true, Vector3(1, 0, 0), Vector3(1, 0, 0) },
		{ "passing above", Vector3(5, 0, 1.5f), Vector3(-5, 0, 1.5f), 2, false, Vector3(), Vector3() },
		{ "passing beside", Vector3(5, 1.5f, 0), Vector3(-5, 1.5f, 0), 2, false, Vector3(), Vector3() },
		{ "stopping short", Vector3(5, 0, 0), Vector3(2, 0, 0), 2, false, Vector3(), Vector3() },
		{ "zero length", Vector3(5, 0, 0), Vector3(5, 0, 0), 2, false, Vector3(), Vector3() },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		Vector3 point, normal;
		EXPECT_EQ(Geometry3D::segment_intersects_cylinder(c.from, c.to, 2, 1, &point, &normal, c.axis), c.hit) << c.name;
		if (c.hit) {
			EXPECT_TRUE(near(point, c.point, 1e-4f)) << c.name;
			EXPECT_TRUE(near(normal, c.normal.normalized(), 1e-4f)) << c.name;
		}
	}
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(5, 0, 0), Vector3(-5, 0, 0), 2, 1, nullptr, nullptr, 3));
	EXPECT_TRUE(reported(cap, "Index p_cylinder_axis = 3 is out of bounds (3 = 3)."));
}

TEST(Geometry3DIntersections, SegmentAgainstConvexPlanes) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	struct Case {
		const char *name;
		Vector3 from, to;
		bool hit;
		Vector3 point, normal;
	};
	const Case cases[] = {
		{ "through the box", Vector3(5, 0, 0), Vector3(-5, 0, 0), true, Vector3(1, 0, 0), Vector3(1, 0, 0) },
		{ "down onto the top", Vector3(0.5f, 4, 0.5f), Vector3(0.5f, 0, 0.5f), true, Vector3(0.5f, 1, 0.5f), Vector3(0, 1, 0) },
		{ "starting inside", Vector3(0, 0, 0), Vector3(5, 0, 0), false, Vector3(), Vector3() },
		{ "stopping short", Vector3(5, 0, 0), Vector3(2, 0, 0), false, Vector3(), Vector3() },
		{ "parallel outside a face", Vector3(5, 2, 0), Vector3(-5, 2, 0), false, Vector3(), Vector3() },
		{ "missing diagonally", Vector3(5, 0, 3), Vector3(0, 5, 3), false, Vector3(), Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 point(123, 456, 789), normal;
		EXPECT_EQ(Geometry3D::segment_intersects_convex(c.from, c.to, box.ptr(), (int)box.size(), &point, &normal), c.hit) << c.name;
		if (c.hit) {
			EXPECT_TRUE(near(point, c.point)) << c.name;
			EXPECT_TRUE(near(normal, c.normal)) << c.name;
		} else {
			EXPECT_TRUE(near(point, Vector3(123, 456, 789))) << c.name;
		}
	}
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(5, 0, 0), Vector3(-5, 0, 0), nullptr, 0, nullptr, nullptr));
}

TEST(Geometry3DClip, ClipPolygonByPlane) {
	const Plane plane(Vector3(0, 0, 1), 0);
	struct Case {
		const char *name;
		std::vector<Vector3> polygon;
		std::vector<Vector3> clipped;
	};
	const Case cases[] = {
		{ "one vertex inside", { Vector3(0, 0, -1), Vector3(1, 0, 1), Vector3(-1, 0, 1) }, { Vector3(-0.5f, 0, 0), Vector3(0, 0, -1), Vector3(0.5f, 0, 0) } },
		{ "two vertices inside", { Vector3(0, 0, 1), Vector3(1, 0, -1), Vector3(-1, 0, -1) }, { Vector3(-0.5f, 0, 0), Vector3(0.5f, 0, 0), Vector3(1, 0, -1), Vector3(-1, 0, -1) } },
		{ "wholly inside", { Vector3(0, 0, -1), Vector3(1, 0, -1), Vector3(0, 1, -1) }, { Vector3(0, 0, -1), Vector3(1, 0, -1), Vector3(0, 1, -1) } },
		{ "wholly on the plane", { Vector3(0, 0, 0), Vector3(1, 0, 5e-6f), Vector3(0, 1, -5e-6f) }, { Vector3(0, 0, 0), Vector3(1, 0, 5e-6f), Vector3(0, 1, -5e-6f) } },
		{ "wholly above", { Vector3(0, 0, 1), Vector3(1, 0, 1), Vector3(0, 1, 2) }, {} },
		{ "on the plane and above", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 2) }, {} },
		{ "a boundary vertex stays", { Vector3(0, 0, 0), Vector3(1, 0, 1), Vector3(1, 0, -1) }, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, -1) } },
		{ "empty", {}, {} },
	};
	for (const Case &c : cases) {
		Vector<Vector3> polygon;
		for (const Vector3 &v : c.polygon) {
			polygon.push_back(v);
		}
		EXPECT_TRUE(same_points(Geometry3D::clip_polygon(polygon, plane), c.clipped)) << c.name;
	}
}

TEST(Geometry3DShapePlanes, BoxAndCylinder) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	const Plane expected_box[] = {
		Plane(Vector3(1, 0, 0), 1), Plane(Vector3(-1, 0, 0), 1),
		Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, -1, 0), 2),
		Plane(Vector3(0, 0, 1), 3), Plane(Vector3(0, 0, -1), 3)
	};
	ASSERT_EQ(box.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(box[i], expected_box[i]) << i;
	}

	// Four sides around each axis: the first normal lies on the next axis
	// over, the second on the one after; then the two caps.
	for (int axis = 0; axis < 3; axis++) {
		const Vector<Plane> cyl = Geometry3D::build_cylinder_planes(0.5f, 4, 4, (Vector3::Axis)axis);
		ASSERT_EQ(cyl.size(), 6) << axis;
		Vector3 first, second, up;
		first[(axis + 1) % 3] = 1;
		second[(axis + 2) % 3] = 1;
		up[axis] = 1;
		const Plane expected[] = { Plane(first, 0.5f), Plane(second, 0.5f), Plane(-first, 0.5f), Plane(-second, 0.5f), Plane(up, 2), Plane(-up, 2) };
		for (int i = 0; i < 6; i++) {
			EXPECT_TRUE(near(cyl[i].normal, expected[i].normal)) << axis << "/" << i;
			EXPECT_FLOAT_EQ(cyl[i].d, expected[i].d) << axis << "/" << i;
		}
	}
	EXPECT_EQ(Geometry3D::build_cylinder_planes(1, 2, 8).size(), 10);
	EXPECT_FLOAT_EQ(Geometry3D::build_cylinder_planes(1, 2, 8)[8].normal.z, 1.0f);
}

TEST(Geometry3DShapePlanes, SphereAndCapsuleAreTangent) {
	// Every sphere plane is a unit normal at the radius, mirrored in pairs
	// across the equator.
	const Vector<Plane> sphere = Geometry3D::build_sphere_planes(2, 3, 6, Vector3::AXIS_Y);
	ASSERT_EQ(sphere.size(), 6 * (1 + 2 * 3));
	for (int i = 0; i < sphere.size(); i++) {
		EXPECT_NEAR(sphere[i].normal.length(), 1.0f, 1e-5f) << i;
		EXPECT_FLOAT_EQ(sphere[i].d, 2) << i;
	}
	for (int lon = 0; lon < 6; lon++) {
		const int base = lon * 7;
		EXPECT_FLOAT_EQ(sphere[base].normal.y, 0) << lon;
		for (int lat = 1; lat <= 3; lat++) {
			const Vector3 n = sphere[base + 2 * lat - 1].normal;
			const Vector3 m = sphere[base + 2 * lat].normal;
			EXPECT_GT(n.y, 0) << lon << "/" << lat;
			EXPECT_TRUE(near(m, Vector3(n.x, -n.y, n.z))) << lon << "/" << lat;
		}
		// The last row is the pole itself.
		EXPECT_TRUE(near(sphere[base + 5].normal, Vector3(0, 1, 0)));
	}
	EXPECT_EQ(Geometry3D::build_sphere_planes(1, 0, 5).size(), 5);
	EXPECT_EQ(Geometry3D::build_sphere_planes(1, 3, 0).size(), 0);

	// A capsule of radius r and height h reaches r + |n.axis| * h / 2 along
	// any unit n: each plane must lie at exactly that distance.
	const real_t r = 0.5f, h = 3;
	const Vector<Plane> capsule = Geometry3D::build_capsule_planes(r, h, 8, 2, Vector3::AXIS_X);
	ASSERT_EQ(capsule.size(), 8 * (1 + 2 * 2));
	for (int i = 0; i < capsule.size(); i++) {
		const Plane &p = capsule[i];
		EXPECT_NEAR(p.normal.length(), 1.0f, 1e-5f) << i;
		EXPECT_NEAR(p.d, r + std::fabs(p.normal.x) * h / 2, 1e-5f) << i;
	}
	EXPECT_EQ(Geometry3D::build_capsule_planes(1, 2, 0, 3).size(), 0);
}

TEST(Geometry3DShapePlanes, AxisOutOfRangeReportsAndGivesNothing) {
	struct Case {
		const char *function;
		Vector<Plane> (*build)();
	};
	const Case cases[] = {
		{ "build_cylinder_planes", []() { return Geometry3D::build_cylinder_planes(1, 2, 4, (Vector3::Axis)3); } },
		{ "build_sphere_planes", []() { return Geometry3D::build_sphere_planes(1, 2, 4, (Vector3::Axis)3); } },
		{ "build_capsule_planes", []() { return Geometry3D::build_capsule_planes(1, 2, 4, 2, (Vector3::Axis)3); } },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_TRUE(c.build().is_empty()) << c.function;
		EXPECT_TRUE(reported(cap, "Index p_axis = 3 is out of bounds (3 = 3).")) << c.function;
		EXPECT_EQ(cap.reports()[0].function, c.function);
	}
}

TEST(Geometry3DConvexMesh, BoxFromPlanes) {
	Geometry3D::MeshData mesh = Geometry3D::convex_mesh_from_planes(Geometry3D::build_box_planes(Vector3(1, 2, 3)));
	ASSERT_EQ(mesh.faces.size(), 6u);
	ASSERT_EQ(mesh.vertices.size(), 8u);
	ASSERT_EQ(mesh.edges.size(), 12u);

	for (const Vector3 &v : mesh.vertices) {
		EXPECT_TRUE(near(v.abs(), Vector3(1, 2, 3), 1e-4f)) << text(v);
	}
	for (uint32_t f = 0; f < mesh.faces.size(); f++) {
		const Geometry3D::MeshData::Face &face = mesh.faces[f];
		EXPECT_EQ(face.indices.size(), 4u);
		for (int index : face.indices) {
			EXPECT_NEAR(face.plane.distance_to(mesh.vertices[index]), 0, 1e-4f) << f;
		}
	}
	// Every edge joins two faces that both hold it.
	for (const Geometry3D::MeshData::Edge &e : mesh.edges) {
		ASSERT_GE(e.face_a, 0);
		ASSERT_GE(e.face_b, 0);
		EXPECT_NE(e.face_a, e.face_b);
		for (int f : { e.face_a, e.face_b }) {
			const LocalVector<int> &indices = mesh.faces[f].indices;
			const bool holds_a = std::find(indices.begin(), indices.end(), e.vertex_a) != indices.end();
			const bool holds_b = std::find(indices.begin(), indices.end(), e.vertex_b) != indices.end();
			EXPECT_TRUE(holds_a && holds_b);
		}
	}

	// Already compact: nothing moves.
	const LocalVector<Vector3> before = mesh.vertices;
	const LocalVector<int> first_face = mesh.faces[0].indices;
	mesh.compact_vertices();
	ASSERT_EQ(mesh.vertices.size(), before.size());
	for (uint32_t i = 0; i < before.size(); i++) {
		EXPECT_EQ(mesh.vertices[i], before[i]);
	}
	for (uint32_t i = 0; i < first_face.size(); i++) {
		EXPECT_EQ(mesh.faces[0].indices[i], first_face[i]);
	}
}

TEST(Geometry3DConvexMesh, CylinderKeepsEulersFormula) {
	const Geometry3D::MeshData mesh = Geometry3D::convex_mesh_from_planes(Geometry3D::build_cylinder_planes(1, 2, 8));
	EXPECT_EQ(mesh.faces.size(), 10u);
	EXPECT_EQ(mesh.vertices.size(), 16u);
	EXPECT_EQ(mesh.edges.size(), 24u);
	for (const Geometry3D::MeshData::Edge &e : mesh.edges) {
		EXPECT_GE(e.face_b, 0);
	}
}

TEST(Geometry3DConvexMesh, CompactVerticesRenumbersInOrderOfUse) {
	Geometry3D::MeshData mesh;
	for (int i = 0; i < 5; i++) {
		mesh.vertices.push_back(Vector3(i, 0, 0));
	}
	Geometry3D::MeshData::Face face;
	face.indices.push_back(3);
	face.indices.push_back(1);
	face.indices.push_back(4);
	mesh.faces.push_back(face);
	Geometry3D::MeshData::Edge edge;
	edge.vertex_a = 1;
	edge.vertex_b = 0;
	mesh.edges.push_back(edge);
	// An index past the vertices leaves a zero vector in its new slot.
	edge.vertex_a = 9;
	edge.vertex_b = 3;
	mesh.edges.push_back(edge);

	mesh.compact_vertices();

	const Vector3 expected[] = { Vector3(3, 0, 0), Vector3(1, 0, 0), Vector3(4, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0) };
	ASSERT_EQ(mesh.vertices.size(), 5u);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(mesh.vertices[i], expected[i]) << i;
	}
	EXPECT_EQ(mesh.faces[0].indices[0], 0);
	EXPECT_EQ(mesh.faces[0].indices[1], 1);
	EXPECT_EQ(mesh.faces[0].indices[2], 2);
	EXPECT_EQ(mesh.edges[0].vertex_a, 1);
	EXPECT_EQ(mesh.edges[0].vertex_b, 3);
	EXPECT_EQ(mesh.edges[1].vertex_a, 4);
	EXPECT_EQ(mesh.edges[1].vertex_b, 0);
}

TEST(Geometry3DConvexMesh, ConvexMeshPoints) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	const std::vector<Vector3> corners = to_std(Geometry3D::compute_convex_mesh_points(box.ptr(), (int)box.size()));
	ASSERT_EQ(corners.size(), 8u);
	for (int i = 0; i < 8; i++) {
		const Vector3 corner((i & 1) ? 1 : -1, (i & 2) ? 2 : -2, (i & 4) ? 3 : -3);
		EXPECT_EQ(std::count_if(corners.begin(), corners.end(), [&](const Vector3 &p) { return near(p, corner, 1e-4f); }), 1) << text(corner);
	}

	// A square pyramid: its apex lies on four planes and comes once per
	// triple of them.
	const real_t s = 1.0f / std::sqrt(2.0f);
	const Plane pyramid[] = {
		Plane(Vector3(s, 0, s), s), Plane(Vector3(-s, 0, s), s),
		Plane(Vector3(0, s, s), s), Plane(Vector3(0, -s, s), s),
		Plane(Vector3(0, 0, -1), 0)
	};
	const std::vector<Vector3> points = to_std(Geometry3D::compute_convex_mesh_points(pyramid, 5));
	EXPECT_EQ(points.size(), 8u);
	EXPECT_EQ(std::count_if(points.begin(), points.end(), [](const Vector3 &p) { return near(p, Vector3(0, 0, 1), 1e-4f); }), 4);
	EXPECT_EQ(std::count_if(points.begin(), points.end(), [](const Vector3 &p) { return near(p.abs(), Vector3(1, 1, 0), 1e-4f); }), 4);

	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(nullptr, 0).is_empty());
}

TEST(Geometry3DWrap, EmptyInputGivesNothing) {
	real_t error = 0;
	EXPECT_TRUE(Geometry3D::wrap_faces(Vector<Face3>(), &error).is_empty());
	EXPECT_NEAR(error, std::sqrt(3 * 0.02f * 0.02f), 1e-5f);
}

TEST(Geometry3DWrap, CubeBecomesItsOuterGridShell) {
	// The twelve triangles of the cube from the origin to (2, 2, 2).
	const Vector3 c[8] = {
		Vector3(0, 0, 0), Vector3(0, 0, 2), Vector3(0, 2, 0), Vector3(0, 2, 2),
		Vector3(2, 0, 0), Vector3(2, 0, 2), Vector3(2, 2, 0), Vector3(2, 2, 2)
	};
	const int quads[6][4] = { { 0, 1, 3, 2 }, { 4, 6, 7, 5 }, { 0, 4, 5, 1 }, { 2, 3, 7, 6 }, { 0, 2, 6, 4 }, { 1, 5, 7, 3 } };
	Vector<Face3> cube;
	for (const auto &q : quads) {
		cube.push_back(Face3(c[q[0]], c[q[1]], c[q[2]]));
		cube.push_back(Face3(c[q[2]], c[q[3]], c[q[0]]));
	}

	ErrorCapture cap;
	real_t error = 0;
	const Vector<Face3> wrapped = Geometry3D::wrap_faces(cube, &error);
	EXPECT_TRUE(cap.reports().empty());

	// 3 x 3 x 3 cells of 2.02 / 3; all border cells are solid, so only the
	// grid's outer boundary is left: 9 quads per side.
	ASSERT_EQ(wrapped.size(), 108);
	const real_t cell = 2.02f / 3;
	EXPECT_NEAR(error, std::sqrt(3.0f) * cell, 1e-4f);

	int per_side[6] = {};
	for (int i = 0; i < wrapped.size(); i++) {
		const Face3 &f = wrapped[i];
		for (const Vector3 &v : f.vertex) {
			for (int a = 0; a < 3; a++) {
				// Each coordinate is a grid line.
				const real_t steps = (v[a] + 0.01f) / cell;
				EXPECT_NEAR(steps, std::round(steps), 1e-3f) << text(v);
				EXPECT_GE(v[a], -0.01f - 1e-5f);
				EXPECT_LE(v[a], 2.01f + 1e-5f);
			}
		}
		// The side a face lies on, from its normal, which points outward
		// for the engine's clockwise winding.
		const Vector3 n = (f.vertex[0] - f.vertex[2]).cross(f.vertex[0] - f.vertex[1]);
		const int axis = n.abs().max_axis_index();
		const int side = axis + (n[axis] > 0 ? 0 : 3);
		per_side[side]++;
		const real_t expected_coord = n[axis] > 0 ? 2.01f : -0.01f;
		EXPECT_NEAR(f.vertex[0][axis], expected_coord, 1e-4f);
		EXPECT_NEAR(f.vertex[2][axis], expected_coord, 1e-4f);
	}
	for (int side = 0; side < 6; side++) {
		EXPECT_EQ(per_side[side], 18) << side;
	}
}

TEST(Geometry3DDistanceField, GenerateEdf) {
	ErrorCapture cap;

	Vector<bool> seven;
	seven.resize(7);
	EXPECT_TRUE(Geometry3D::generate_edf(seven, Vector3i(2, 2, 2), false).is_empty());
	EXPECT_TRUE(reported(cap, "Condition \"(uint32_t)p_voxels.size() != float_count\" is true. Returning: Vector<uint32_t>()"));
	cap.clear();

	// A single seed at the origin of a row.
	Vector<bool> row;
	row.push_back(true);
	row.push_back(false);
	row.push_back(false);
	Vector<uint32_t> d = Geometry3D::generate_edf(row, Vector3i(3, 1, 1), false);
	ASSERT_EQ(d.size(), 3);
	EXPECT_EQ(d[0], 0u);
	EXPECT_EQ(d[1], 1u);
	EXPECT_EQ(d[2], 2u);

	// The negative field seeds from the unset voxels.
	d = Geometry3D::generate_edf(row, Vector3i(3, 1, 1), true);
	ASSERT_EQ(d.size(), 3);
	EXPECT_EQ(d[0], 1u);
	EXPECT_EQ(d[1], 0u);
	EXPECT_EQ(d[2], 0u);

	// No seed anywhere: beyond every distance.
	Vector<bool> none;
	none.resize(8);
	for (int i = 0; i < 8; i++) {
		none.set(i, false);
	}
	d = Geometry3D::generate_edf(none, Vector3i(2, 2, 2), false);
	ASSERT_EQ(d.size(), 8);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(d[i], 4294967295u);
	}
	EXPECT_TRUE(cap.reports().empty());

	// Sizes whose cell count wraps around to the voxel count are refused.
	Vector<bool> empty;
	EXPECT_TRUE(Geometry3D::generate_edf(empty, Vector3i(65536, 65536, 1), false).is_empty());
	EXPECT_EQ(cap.reports().size(), 1u);
}

TEST(Geometry3DDistanceField, EdfMatchesBruteForce) {
	const Vector3i size(6, 5, 4);
	const int count = size.x * size.y * size.z;
	std::mt19937 rng(11);
	for (int round = 0; round < 4; round++) {
		Vector<bool> voxels;
		voxels.resize(count);
		for (int i = 0; i < count; i++) {
			voxels.set(i, (rng() % 9) == 0);
		}
		voxels.set(round, true); // At least one seed.
		const Vector<uint32_t> d = Geometry3D::generate_edf(voxels, size, false);
		ASSERT_EQ(d.size(), count);
		for (int z = 0; z < size.z; z++) {
			for (int y = 0; y < size.y; y++) {
				for (int x = 0; x < size.x; x++) {
					int best = 1 << 30;
					for (int i = 0; i < count; i++) {
						if (!voxels[i]) {
							continue;
						}
						const int sx = i % size.x, sy = (i / size.x) % size.y, sz = i / (size.x * size.y);
						best = std::min(best, (x - sx) * (x - sx) + (y - sy) * (y - sy) + (z - sz) * (z - sz));
					}
					EXPECT_EQ(d[x + y * size.x + z * size.x * size.y], (uint32_t)std::sqrt((float)best)) << x << "," << y << "," << z;
				}
			}
		}
	}
}

TEST(Geometry3DDistanceField, GenerateSdf8) {
	Vector<uint32_t> positive, negative;
	const uint32_t pos[] = { 300, 0, 5, 0, 127, 4294967295u };
	const uint32_t neg[] = { 0, 300, 0, 7, 0, 0 };
	const int8_t expected[] = { 127, -128, 5, -7, 127, -1 };
	for (int i = 0; i < 6; i++) {
		positive.push_back(pos[i]);
		negative.push_back(neg[i]);
	}
	const Vector<int8_t> sdf = Geometry3D::generate_sdf8(positive, negative);
	ASSERT_EQ(sdf.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(sdf[i], expected[i]) << i;
	}

	ErrorCapture cap;
	negative.push_back(1);
	EXPECT_TRUE(Geometry3D::generate_sdf8(positive, negative).is_empty());
	EXPECT_TRUE(reported(cap, "Condition \"p_positive.size() != p_negative.size()\" is true. Returning: Vector<int8_t>()"));
}
