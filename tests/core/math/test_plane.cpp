#include "core/math/plane.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();
const float INFF = std::numeric_limits<float>::infinity();

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

::testing::AssertionResult near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance && std::fabs(p_actual.z - p_expected.z) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

::testing::AssertionResult near(const Plane &p_actual, const Plane &p_expected, float p_tolerance = 1e-5f) {
	if (near(p_actual.normal, p_expected.normal, p_tolerance) && std::fabs(p_actual.d - p_expected.d) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

const Vector3 UNTOUCHED(123, 456, 789);

} // namespace

TEST(PlaneConstruct, FromNormalPointAndThreePoints) {
	// The normal is kept as given, d = normal . point.
	const Plane from_point(Vector3(0, 2, 0), Vector3(5, 3, 1));
	EXPECT_EQ(from_point.normal, Vector3(0, 2, 0));
	EXPECT_EQ(from_point.d, 6.0f);

	const Plane components(1, 2, 3, 4);
	EXPECT_EQ(components.normal, Vector3(1, 2, 3));
	EXPECT_EQ(components.d, 4.0f);
	EXPECT_EQ(Plane(), Plane(0, 0, 0, 0));

	struct Case {
		Vector3 a, b, c;
		Plane expected;
	};
	const float k = 1.0f / std::sqrt(3.0f);
	const Case cases[] = {
		// The normal points to the side from which the points run clockwise.
		{ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Plane(0, 0, -1, 0) },
		{ Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Plane(0, 0, 1, 0) },
		{ Vector3(0, 0, 5), Vector3(2, 0, 5), Vector3(0, 3, 5), Plane(0, 0, -1, -5) },
		{ Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Plane(-k, -k, -k, -k) },
		// Collinear points have no normal; nothing is reported.
		{ Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2), Plane(0, 0, 0, 0) },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_TRUE(near(Plane(c.a, c.b, c.c), c.expected)) << text(c.a) << text(c.b) << text(c.c);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(PlaneNormalize, UnitNormalOrAllZero) {
	struct Case {
		Plane input;
		Plane expected;
	};
	const Case cases[] = {
		{ Plane(0, 0, 0, 5), Plane(0, 0, 0, 0) },
		{ Plane(0, 2, 0, 4), Plane(0, 1, 0, 2) },
		{ Plane(3, 0, 4, 10), Plane(0.6f, 0, 0.8f, 2) },
		{ Plane(0, 0, -0.5f, 1), Plane(0, 0, -1, 2) },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_TRUE(near(c.input.normalized(), c.expected)) << text(c.input);
		Plane in_place = c.input;
		in_place.normalize();
		EXPECT_EQ(in_place, c.input.normalized());
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(PlaneNormalize, NonFiniteWarnsAndCarriesOn) {
	const Plane cases[] = {
		Plane(INFF, 0, 0, 1),
		Plane(0, 1, 0, NANF),
		Plane(0, 2, 0, INFF),
	};
	for (const Plane &p : cases) {
		ErrorCapture cap;
		const Plane n = p.normalized();
		ASSERT_EQ(cap.reports().size(), 1u) << text(p);
		const ErrorCapture::Report &r = cap.reports()[0];
		EXPECT_EQ(r.function, "normalize");
		EXPECT_EQ(r.error, "Plane cannot be normalized, the distance and the normal should be finite.");
		EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
		// The division still happens, so the result is not finite either.
		EXPECT_FALSE(n.is_finite()) << text(n);
	}
	// A finite normal still gets its unit length.
	EXPECT_EQ(Plane(0, 2, 0, INFF).normalized().normal, Vector3(0, 1, 0));
}

TEST(PlaneQueries, SideDistanceProjectAndTolerance) {
	const Plane plane(Vector3(0, 1, 0), 2);
	EXPECT_EQ(plane.get_center(), Vector3(0, 2, 0));
	EXPECT_EQ(plane.distance_to(Vector3(4, 5, 6)), 3.0f);
	EXPECT_EQ(plane.distance_to(Vector3(4, -1, 6)), -3.0f);
	EXPECT_EQ(plane.project(Vector3(3, 7, -1)), Vector3(3, 2, -1));

	EXPECT_TRUE(plane.is_point_over(Vector3(0, 2.5f, 0)));
	EXPECT_FALSE(plane.is_point_over(Vector3(0, 2, 0))); // strict
	EXPECT_FALSE(plane.is_point_over(Vector3(0, 1, 0)));

	const Plane ground(Vector3(0, 1, 0), 0);
	struct Case {
		float height;
		float tolerance;
		bool on_plane;
	};
	const Case cases[] = {
		{ 0, APPROX_EPSILON, true },
		{ 0.000005f, APPROX_EPSILON, true },
		{ -0.000005f, APPROX_EPSILON, true },
		{ 0.0001f, APPROX_EPSILON, false },
		{ 0.0001f, 0.001f, true },
		{ -0.5f, 0.5f, true }, // the bound itself is inside
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ground.has_point(Vector3(1, c.height, 1), c.tolerance), c.on_plane) << c.height << " within " << c.tolerance;
	}
	EXPECT_TRUE(ground.has_point(Vector3(0, 0.000005f, 0)));
	EXPECT_FALSE(ground.has_point(Vector3(0, 0.0001f, 0)));
}

TEST(PlaneIntersectsRay, HitsAheadOnly) {
	const Plane ground(Vector3(0, 1, 0), 0);
	struct Case {
		const char *name;
		Plane plane;
		Vector3 from;
		Vector3 dir;
		bool hit;
		Vector3 point;
	};
	const Case cases[] = {
		{ "down onto the plane", ground, Vector3(0, 5, 0), Vector3(0, -1, 0), true, Vector3(0, 0, 0) },
		{ "away from the plane", ground, Vector3(0, 5, 0), Vector3(0, 1, 0), false, Vector3() },
		{ "starting on the plane", ground, Vector3(2, 0, 3), Vector3(0, 1, 0), true, Vector3(2, 0, 3) },
		{ "parallel", ground, Vector3(0, 5, 0), Vector3(1, 0, 0), false, Vector3() },
		{ "nearly parallel", ground, Vector3(0, 5, 0), Vector3(1, -0.000001f, 0), false, Vector3() },
		{ "slanted", Plane(Vector3(0, 1, 0), 2), Vector3(1, 5, 1), Vector3(1, -3, 0), true, Vector3(2, 2, 1) },
		{ "from below", ground, Vector3(0, -4, 0), Vector3(0, 2, 0), true, Vector3(0, 0, 0) },
	};
	for (const Case &c : cases) {
		Vector3 point = UNTOUCHED;
		ASSERT_EQ(c.plane.intersects_ray(c.from, c.dir, &point), c.hit) << c.name;
		EXPECT_TRUE(near(point, c.hit ? c.point : UNTOUCHED)) << c.name;
		EXPECT_EQ(c.plane.intersects_ray(c.from, c.dir, nullptr), c.hit) << c.name;
	}
}

TEST(PlaneIntersectsSegment, WithinTheEndsAndATolerance) {
	const Plane ground(Vector3(0, 1, 0), 0);
	struct Case {
		const char *name;
		Vector3 begin;
		Vector3 end;
		bool hit;
		Vector3 point;
	};
	const Case cases[] = {
		{ "crossing", Vector3(0, 5, 0), Vector3(0, -5, 0), true, Vector3(0, 0, 0) },
		{ "crossing upward", Vector3(1, -1, 1), Vector3(3, 3, 1), true, Vector3(1.5f, 0, 1) },
		{ "ending on the plane", Vector3(0, 5, 0), Vector3(0, 0, 0), true, Vector3(0, 0, 0) },
		{ "starting on the plane", Vector3(0, 0, 0), Vector3(0, 5, 0), true, Vector3(0, 0, 0) },
		// Short of the plane by less than 1e-5 of its length: accepted.
		{ "a hair short", Vector3(0, 1, 0), Vector3(0, 0.000005f, 0), true, Vector3(0, 0, 0) },
		{ "stopping short", Vector3(0, 5, 0), Vector3(0, 1, 0), false, Vector3() },
		{ "stopping just short", Vector3(0, 1, 0), Vector3(0, 0.0001f, 0), false, Vector3() },
		{ "entirely below", Vector3(0, -1, 0), Vector3(0, -5, 0), false, Vector3() },
		{ "parallel", Vector3(0, 1, 0), Vector3(5, 1, 0), false, Vector3() },
	};
	for (const Case &c : cases) {
		Vector3 point = UNTOUCHED;
		ASSERT_EQ(ground.intersects_segment(c.begin, c.end, &point), c.hit) << c.name;
		EXPECT_TRUE(near(point, c.hit ? c.point : UNTOUCHED)) << c.name;
	}
}

TEST(PlaneIntersect3, CommonPointOrParallel) {
	Vector3 point = UNTOUCHED;
	EXPECT_TRUE(Plane(1, 0, 0, 1).intersect_3(Plane(0, 1, 0, 2), Plane(0, 0, 1, 3), &point));
	EXPECT_TRUE(near(point, Vector3(1, 2, 3)));

	point = UNTOUCHED;
	EXPECT_TRUE(Plane(Vector3(1, 1, 0), 2).intersect_3(Plane(0, 1, 0, 1), Plane(0, 0, 1, 0), &point));
	EXPECT_TRUE(near(point, Vector3(1, 1, 0)));

	// Two parallel planes, or three sharing a line: no single point.
	point = UNTOUCHED;
	EXPECT_FALSE(Plane(1, 0, 0, 1).intersect_3(Plane(1, 0, 0, 5), Plane(0, 0, 1, 3), &point));
	EXPECT_FALSE(Plane(1, 0, 0, 0).intersect_3(Plane(0, 1, 0, 0), Plane(Vector3(1, 1, 0).normalized(), 0), &point));
	EXPECT_EQ(point, UNTOUCHED);

	EXPECT_TRUE(Plane(1, 0, 0, 1).intersect_3(Plane(0, 1, 0, 2), Plane(0, 0, 1, 3)));
}

TEST(PlanePerpendicular, UnitAndPerpendicular) {
	struct Case {
		Vector3 normal;
		Vector3 expected;
	};
	const float h = std::sqrt(0.5f);
	const Case cases[] = {
		{ Vector3(1, 0, 0), Vector3(0, 1, 0) }, // too close to x: y is used
		{ Vector3(-1, 0, 0), Vector3(0, 1, 0) },
		{ Vector3(0, 0, 1), Vector3(1, 0, 0) },
		{ Vector3(h, h, 0), Vector3(h, -h, 0) },
	};
	for (const Case &c : cases) {
		const Vector3 p = Plane(c.normal, 0).get_any_perpendicular_normal();
		EXPECT_TRUE(near(p, c.expected)) << text(c.normal);
		EXPECT_NEAR(p.dot(c.normal), 0.0f, 1e-6f);
	}
}

TEST(PlaneCompare, ApproxAnySideSameFinite) {
	struct Case {
		Plane a;
		Plane b;
		bool equal;
		bool any_side;
	};
	const Case cases[] = {
		{ Plane(0, 1, 0, 2), Plane(0, -1, 0, -2), false, true },
		{ Plane(0, 1, 0, 2), Plane(0, 1, 0, 2.000001f), true, true },
		{ Plane(0, 1, 0, 2), Plane(0, -1, 0, 2), false, false }, // d not negated with the normal
		{ Plane(0, 1, 0, 2), Plane(0, 1, 0, 3), false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.is_equal_approx(c.b), c.equal) << text(c.a) << " vs " << text(c.b);
		EXPECT_EQ(c.a.is_equal_approx_any_side(c.b), c.any_side) << text(c.a) << " vs " << text(c.b);
	}

	EXPECT_EQ(-Plane(1, 2, 3, 4), Plane(-1, -2, -3, -4));

	const Plane with_nan(0, 1, 0, NANF);
	EXPECT_TRUE(with_nan.is_same(with_nan));
	EXPECT_FALSE(with_nan == with_nan);
	EXPECT_FALSE(with_nan.is_finite());
	EXPECT_FALSE(Plane(INFF, 0, 0, 0).is_finite());
	EXPECT_TRUE(Plane(0, 1, 0, 2).is_finite());
}

TEST(PlaneText, NormalAndBareDistance) {
	EXPECT_EQ(text(Plane(0, 1, 0, 0)), "[N: (0.0, 1.0, 0.0), D: 0]");
	EXPECT_EQ(text(Plane(0, 1, 0, 2.5f)), "[N: (0.0, 1.0, 0.0), D: 2.5]");
	EXPECT_EQ(text(Plane(0.6f, 0, -0.8f, -3)), "[N: (0.6, 0.0, -0.8), D: -3]");
}
