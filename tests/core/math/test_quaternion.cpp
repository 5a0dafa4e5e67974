#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "tests/core/math/rotation_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace rotation_test;

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();
const float INFF = std::numeric_limits<float>::infinity();

// A rotation about Z by an angle, from the half-angle formula.
Quaternion z_rotation(double p_angle) {
	return Quaternion(0, 0, (float)std::sin(p_angle / 2), (float)std::cos(p_angle / 2));
}

// The signed angle by which a rotation turns the X axis about Z.
float z_angle_of(const Quaternion &p_q) {
	const Vector3 v = Basis(p_q).xform(Vector3(1, 0, 0));
	return std::atan2(v.y, v.x);
}

::testing::AssertionResult near_angle(float p_actual, float p_expected, float p_tolerance = 3e-5f) {
	// Angles a whole turn apart are the same angle.
	const float diff = std::remainder(p_actual - p_expected, 2.0f * PI);
	if (std::fabs(diff) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << p_actual << " is not near the angle " << p_expected;
}

} // namespace

TEST(QuaternionConstruct, AxisAngleUsesHalfAngles) {
	const Vector3 axis = Vector3(2, -1, 2) / 3.0f;
	const Quaternion q(axis, 1.2f);
	EXPECT_TRUE(near(q, Quaternion(axis.x * std::sin(0.6f), axis.y * std::sin(0.6f), axis.z * std::sin(0.6f), std::cos(0.6f))));
	EXPECT_TRUE(near(q.get_axis(), axis, 1e-5f));
	EXPECT_NEAR(q.get_angle(), 1.2f, 1e-5f);
	EXPECT_TRUE(near(Basis(q).xform(Vector3(1, 2, 3)), rodrigues(Vector3(1, 2, 3), axis, 1.2), 1e-5f));
}

TEST(QuaternionConstruct, AxisAngleWithUnnormalizedAxisGivesTheIdentity) {
	ErrorCapture cap;
	EXPECT_EQ(Quaternion(Vector3(2, 0, 0), 1.0f), Quaternion());
	EXPECT_TRUE(reported_once(cap, "Quaternion", "Condition \"!p_axis.is_normalized()\" is true.", "The axis Vector3 (2.0, 0.0, 0.0) must be normalized."));
}

TEST(QuaternionConstruct, ShortestArcTurnsOneDirectionOntoTheOther) {
	struct Case {
		Vector3 from, to;
	};
	const Case cases[] = {
		{ Vector3(1, 0, 0), Vector3(0, 1, 0) },
		{ Vector3(3, 0, 0), Vector3(0, 0, -0.5f) },
		{ Vector3(1, 2, 3), Vector3(-2, 0.5f, 1) },
		{ Vector3(0, 1, 0), Vector3(0.1f, -1, 0) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.from) + " -> " + text(c.to));
		const Quaternion q(c.from, c.to);
		EXPECT_TRUE(q.is_normalized());
		EXPECT_TRUE(near(q.xform(c.from.normalized()), c.to.normalized(), 1e-5f));
		// Shortest: the axis is perpendicular to both directions.
		EXPECT_NEAR(q.get_axis().dot(c.from.normalized()), 0, 1e-5f);
		EXPECT_NEAR(q.get_angle(), c.from.angle_to(c.to), 1e-4f);
	}
}

TEST(QuaternionConstruct, ShortestArcEdgeCases) {
	// Opposite directions: half a turn about some axis perpendicular to X.
	const Quaternion half(Vector3(1, 0, 0), Vector3(-1, 0, 0));
	EXPECT_EQ(half.w, 0);
	EXPECT_NEAR(half.x, 0, 1e-7f);
	EXPECT_TRUE(half.is_normalized());
	EXPECT_TRUE(near(half.xform(Vector3(1, 0, 0)), Vector3(-1, 0, 0)));

	// Same direction, any length: no turn.
	EXPECT_EQ(Quaternion(Vector3(1, 0, 0), Vector3(2, 0, 0)), Quaternion());

	ErrorCapture cap;
	EXPECT_EQ(Quaternion(Vector3(), Vector3(1, 0, 0)), Quaternion());
	EXPECT_TRUE(reported_once(cap, "Quaternion", "Condition \"p_v0.is_zero_approx() || p_v1.is_zero_approx()\" is true.", "The vectors must not be zero."));
}

TEST(QuaternionConstruct, FromBasisAndFromEuler) {
	const Vector3 e(0.4f, -1.1f, 2.3f);
	const Quaternion q = Quaternion::from_euler(e);
	EXPECT_TRUE(q.is_normalized());
	EXPECT_TRUE(near(Basis(q), Basis::from_euler(e, EULER_ORDER_YXZ), 1e-5f));
	EXPECT_TRUE(same_rotation(Quaternion(Basis::from_euler(e)), q));
	// Back with the default order while |x| stays inside 90 degrees.
	EXPECT_TRUE(near(q.get_euler(), e, 1e-5f));
	EXPECT_TRUE(near(q.get_euler(EULER_ORDER_ZYX), Basis::from_euler(e).get_euler(EULER_ORDER_ZYX), 1e-5f));

	ErrorCapture cap;
	EXPECT_EQ(Quaternion(Basis::from_scale(Vector3(2, 2, 2))), Quaternion());
	EXPECT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "get_quaternion");
}

TEST(QuaternionAlgebra, ProductComposesRotations) {
	const Quaternion a(Vector3(1, 2, 2) / 3.0f, 0.8f);
	const Quaternion b(Vector3(0, 1, 0), -2.1f);
	// Worked out by hand: i * j = k, j * i = -k.
	EXPECT_EQ(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0));
	EXPECT_EQ(Quaternion(0, 1, 0, 0) * Quaternion(1, 0, 0, 0), Quaternion(0, 0, -1, 0));
	EXPECT_TRUE(near(Basis(a * b), Basis(a) * Basis(b), 1e-5f));
	Quaternion c = a;
	c *= b;
	EXPECT_EQ(c, a * b);

	EXPECT_EQ(Quaternion(1, 2, 3, 4) + Quaternion(1, 1, 1, 1), Quaternion(2, 3, 4, 5));
	EXPECT_EQ(Quaternion(1, 2, 3, 4) - Quaternion(1, 1, 1, 1), Quaternion(0, 1, 2, 3));
	EXPECT_EQ(-Quaternion(1, 2, 3, 4), Quaternion(-1, -2, -3, -4));
	EXPECT_EQ(Quaternion(1, 2, 3, 4) * 2.0f, Quaternion(2, 4, 6, 8));
	EXPECT_EQ(2.0f * Quaternion(1, 2, 3, 4), Quaternion(2, 4, 6, 8));
	EXPECT_EQ(Quaternion(2, 4, 6, 8) / 2.0f, Quaternion(1, 2, 3, 4));
	EXPECT_FLOAT_EQ(Quaternion(1, 2, 3, 4).dot(Quaternion(2, 0, -1, 1)), 3);
	EXPECT_FLOAT_EQ(Quaternion(1, 2, 3, 4).length_squared(), 30);
	EXPECT_FLOAT_EQ(Quaternion(1, 1, 1, 1).length(), 2);
}

TEST(QuaternionRotate, XformAndItsInverse) {
	const Quaternion q(Vector3(0, 0, 1), PI / 2);
	EXPECT_TRUE(near(q.xform(Vector3(1, 0, 0)), Vector3(0, 1, 0)));
	EXPECT_TRUE(near(q.xform_inv(Vector3(0, 1, 0)), Vector3(1, 0, 0)));

	ErrorCapture cap;
	const Quaternion bad(0, 0, 0, 2);
	EXPECT_EQ(bad.xform(Vector3(1, 2, 3)), Vector3(1, 2, 3));
	EXPECT_TRUE(reported_once(cap, "xform", "Condition \"!is_normalized()\" is true. Returning: p_v", "The quaternion (0, 0, 0, 2) must be normalized."));
	cap.clear();
	// The inverse is tested first; its identity passes the second test.
	EXPECT_EQ(bad.xform_inv(Vector3(1, 2, 3)), Vector3(1, 2, 3));
	EXPECT_TRUE(reported_once(cap, "inverse", "Condition \"!is_normalized()\" is true. Returning: Quaternion()", "The quaternion (0, 0, 0, 2) must be normalized."));
}

TEST(QuaternionNormalize, DividesByTheLengthAndWarnsOnNonFinite) {
	Quaternion q(1, 2, 2, 4);
	q.normalize();
	EXPECT_TRUE(near(q, Quaternion(0.2f, 0.4f, 0.4f, 0.8f)));
	EXPECT_TRUE(near(Quaternion(0, 3, 0, 4).normalized(), Quaternion(0, 0.6f, 0, 0.8f)));

	ErrorCapture cap;
	Quaternion n(INFF, 0, 0, 1);
	n.normalize();
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(reported_once(cap, "normalize", "Quaternion cannot be normalized, the elements should be finite.", "", ERR_HANDLER_WARNING));

	// A zero quaternion divides by zero without a report.
	cap.clear();
	Quaternion zero(0, 0, 0, 0);
	zero.normalize();
	EXPECT_FALSE(zero.is_finite());
	EXPECT_TRUE(cap.reports().empty());
}

TEST(QuaternionNormalize, ToleranceOfTheSquaredLength) {
	struct Case {
		Quaternion q;
		bool normalized;
	};
	const Case cases[] = {
		{ Quaternion(), true },
		{ Quaternion(0, 0, 0, 1.0004f), true }, // squared 1.0008
		{ Quaternion(0, 0, 0, 0.9996f), true },
		{ Quaternion(0, 0, 0, 1.001f), false }, // squared 1.002
		{ Quaternion(0.5f, 0.5f, 0.5f, 0.5f), true },
		{ Quaternion(NANF, 0, 0, 1), false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.q));
		EXPECT_EQ(c.q.is_normalized(), c.normalized);
	}
}

TEST(QuaternionInverse, NegatesTheVectorPartOfUnitQuaternions) {
	ErrorCapture cap;
	EXPECT_EQ(Quaternion(0, 0, 0, 1.0004f).inverse(), Quaternion(-0.0f, -0.0f, -0.0f, 1.0004f));
	const Quaternion q(Vector3(1, 0, 0), 0.7f);
	EXPECT_TRUE(near(q * q.inverse(), Quaternion()));
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_EQ(Quaternion(0, 0, 0, 1.001f).inverse(), Quaternion());
	EXPECT_TRUE(reported_once(cap, "inverse", "Condition \"!is_normalized()\" is true. Returning: Quaternion()", "The quaternion (0, 0, 0, 1.001) must be normalized."));
	cap.clear();
	EXPECT_EQ(Quaternion(0, 0, 0, 2).inverse(), Quaternion());
	EXPECT_TRUE(reported_once(cap, "inverse", "Condition \"!is_normalized()\" is true. Returning: Quaternion()", "The quaternion (0, 0, 0, 2) must be normalized."));
}

TEST(QuaternionAxisAngle, IdentityAndFullTurnEdges) {
	EXPECT_EQ(Quaternion().get_axis(), Vector3(0, 0, 0));
	EXPECT_EQ(Quaternion().get_angle(), 0);
	EXPECT_FLOAT_EQ(Quaternion(0, 0, 0, -1).get_angle(), 6.2831855f);
	// Components pushed past 1 by rounding still give an angle.
	EXPECT_FLOAT_EQ(Quaternion(0, 0, 0, 1.0000001f).get_angle(), 0);
	EXPECT_FLOAT_EQ(Quaternion(0, 0, 0, -1.0000001f).get_angle(), 6.2831855f);

	EXPECT_NEAR(Quaternion().angle_to(z_rotation(PI / 2)), PI / 2, 1e-5f);
	EXPECT_NEAR(z_rotation(0.3).angle_to(z_rotation(-0.9)), 1.2f, 1e-5f);
	// q and -q are the same rotation.
	EXPECT_NEAR(z_rotation(0.3).angle_to(-z_rotation(0.3)), 0, 1e-3f);
}

TEST(QuaternionLogExp, InverseOfEachOther) {
	EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
	EXPECT_EQ(Quaternion(0, 0, 0, 0).exp(), Quaternion());

	const Vector3 axis = Vector3(1, -1, 1).normalized();
	const Quaternion q(axis, 1.4f);
	const Quaternion l = q.log();
	EXPECT_EQ(l.w, 0);
	EXPECT_TRUE(near(Vector3(l.x, l.y, l.z), axis * 1.4f, 1e-5f));
	EXPECT_TRUE(near(l.exp(), q, 1e-5f));
	// exp ignores w.
	EXPECT_TRUE(near(Quaternion(l.x, l.y, l.z, 5).exp(), q, 1e-5f));
}

TEST(QuaternionSlerp, TurnsAtConstantSpeedAlongTheShortWay) {
	const Quaternion from;
	const Quaternion to = z_rotation(PI / 2);
	const float weights[] = { 0, 0.25f, 0.5f, 0.8f, 1 };
	for (float w : weights) {
		SCOPED_TRACE(w);
		const Quaternion q = from.slerp(to, w);
		EXPECT_TRUE(near(q, z_rotation(w * PI / 2), 1e-6f));
	}
	// The end given as -to: the same rotation, and still the short way.
	EXPECT_TRUE(near(from.slerp(-to, 0.5f), z_rotation(PI / 4), 1e-6f));
	// Between q and -q every weight gives q.
	const Quaternion q(Vector3(0, 1, 0), 1.3f);
	for (float w : weights) {
		EXPECT_TRUE(near(q.slerp(-q, w), q, 1e-6f));
	}
}

TEST(QuaternionSlerp, NearlyEqualEndsBlendLinearlyWithoutRenormalizing) {
	const Quaternion a;
	// dot(a, b) = 0.999995: 1 - dot is below the 1e-5 threshold.
	const Quaternion b = z_rotation(2 * std::acos(0.999995));
	const Quaternion mid = a.slerp(b, 0.5f);
	EXPECT_EQ(mid, Quaternion(0, 0, 0.5f * b.z, 0.5f + 0.5f * b.w));
	EXPECT_LT(mid.length_squared(), 0.999999f);
}

TEST(QuaternionSlerp, NonUnitEndsAreReported) {
	ErrorCapture cap;
	const Quaternion unit(Vector3(1, 0, 0), 0.5f);
	EXPECT_EQ(Quaternion(0, 0, 0, 2).slerp(unit, 0.5f), Quaternion());
	EXPECT_TRUE(reported_once(cap, "slerp", "Condition \"!is_normalized()\" is true. Returning: Quaternion()", "The start quaternion (0, 0, 0, 2) must be normalized."));

	cap.clear();
	EXPECT_EQ(unit.slerp(Quaternion(0, 0.5f, 0, 0.5f), 0.5f), Quaternion());
	EXPECT_TRUE(reported_once(cap, "slerp", "Condition \"!p_to.is_normalized()\" is true. Returning: Quaternion()", "The end quaternion (0, 0.5, 0, 0.5) must be normalized."));

	cap.clear();
	EXPECT_EQ(Quaternion(0, 0, 0, 2).slerpni(unit, 0.5f), Quaternion());
	EXPECT_TRUE(reported_once(cap, "slerpni", "Condition \"!is_normalized()\" is true. Returning: Quaternion()", "The start quaternion (0, 0, 0, 2) must be normalized."));

	cap.clear();
	EXPECT_EQ(unit.slerpni(Quaternion(0, 0, 0, 2), 0.5f), Quaternion());
	EXPECT_TRUE(reported_once(cap, "slerpni", "Condition \"!p_to.is_normalized()\" is true. Returning: Quaternion()", "The end quaternion (0, 0, 0, 2) must be normalized."));
}

TEST(QuaternionSlerpni, KeepsTheSignOfTheEnd) {
	const Quaternion from;
	const Quaternion to = z_rotation(PI / 2);
	EXPECT_TRUE(near(from.slerpni(to, 0.5f), z_rotation(PI / 4), 1e-6f));
	// With the end negated the arc goes the long way round: halfway from 0
	// to 90 degrees is then -135 degrees.
	EXPECT_NEAR(z_angle_of(from.slerpni(-to, 0.5f)), -3 * PI / 4, 1e-5f);
	// Nearly the same rotation: the start comes back unchanged.
	const Quaternion close = z_rotation(0.01);
	EXPECT_EQ(close.slerpni(z_rotation(0.015), 0.7f), close);
	EXPECT_EQ(close.slerpni(-z_rotation(0.015), 0.7f), close);
}

TEST(QuaternionCubic, EndpointsAreTheAlignedKeys) {
	const Quaternion pre(Vector3(0, 1, 0), -0.4f);
	const Quaternion a(Vector3(1, 0, 0), 0.3f);
	const Quaternion b(Vector3(0, 0, 1), 1.1f);
	const Quaternion post(Vector3(1, 1, 0).normalized(), 1.7f);
	EXPECT_TRUE(near(a.spherical_cubic_interpolate(b, pre, post, 0), a, 1e-5f));
	EXPECT_TRUE(near(a.spherical_cubic_interpolate(b, pre, post, 1), b, 1e-5f));
	// An end on the far side comes back negated, as the same rotation.
	EXPECT_TRUE(near(a.spherical_cubic_interpolate(-b, pre, post, 1), b, 1e-5f));
	EXPECT_TRUE(near(a.spherical_cubic_interpolate_in_time(b, pre, post, 0, 1, -1, 2), a, 1e-5f));
	EXPECT_TRUE(near(a.spherical_cubic_interpolate_in_time(b, pre, post, 1, 1, -1, 2), b, 1e-5f));
}

TEST(QuaternionCubic, SingleAxisKeysFollowTheScalarSpline) {
	// With every key about the same axis the logarithms are the angles, so
	// the result turns by the scalar Catmull-Rom spline of the angles. Keys
	// that straddle half a turn have quaternions of opposite sign and must
	// be flipped onto one side first.
	struct Keys {
		float pre, from, to, post;
	};
	const Keys cases[] = {
		{ -0.3f, 0.2f, 1.0f, 1.2f },
		// 4.2832 is -2 and a whole turn: its quaternion comes back from the
		// matrix with the opposite sign to that of the key at 2.
		{ 0.5f, 1.0f, 2.0f, 4.2832f }, // the post key flips
		{ 1.5f, 2.0f, 4.2832f, 4.6f }, // the end key flips, and the post key with it
		{ 4.2832f, 2.0f, 1.5f, 1.0f }, // the pre key flips
	};
	const float weights[] = { 0.1f, 0.35f, 0.6f, 0.9f };
	for (const Keys &k : cases) {
		for (float w : weights) {
			SCOPED_TRACE(testing::Message() << k.pre << " " << k.from << " " << k.to << " " << k.post << " at " << w);
			const Quaternion q = z_rotation(k.from).spherical_cubic_interpolate(z_rotation(k.to), z_rotation(k.pre), z_rotation(k.post), w);
			EXPECT_TRUE(near_angle(z_angle_of(q), Math::cubic_interpolate(k.from, k.to, k.pre, k.post, w)));

			const Quaternion qt = z_rotation(k.from).spherical_cubic_interpolate_in_time(z_rotation(k.to), z_rotation(k.pre), z_rotation(k.post), w, 2, -0.5f, 3);
			EXPECT_TRUE(near_angle(z_angle_of(qt), Math::cubic_interpolate_in_time(k.from, k.to, k.pre, k.post, w, 2, -0.5f, 3)));
		}
	}
}

TEST(QuaternionCubic, NonUnitStartOrEndIsReported) {
	ErrorCapture cap;
	const Quaternion unit;
	EXPECT_EQ(Quaternion(0, 0, 0, 2).spherical_cubic_interpolate(unit, unit, unit, 0.5f), Quaternion());
	EXPECT_TRUE(reported_once(cap, "spherical_cubic_interpolate", "Condition \"!is_normalized()\" is true. Returning: Quaternion()", "The start quaternion (0, 0, 0, 2) must be normalized."));
	cap.clear();
	EXPECT_EQ(unit.spherical_cubic_interpolate(Quaternion(0, 0, 0, 2), unit, unit, 0.5f), Quaternion());
	EXPECT_TRUE(reported_once(cap, "spherical_cubic_interpolate", "Condition \"!p_b.is_normalized()\" is true. Returning: Quaternion()", "The end quaternion (0, 0, 0, 2) must be normalized."));
	cap.clear();
	EXPECT_EQ(unit.spherical_cubic_interpolate_in_time(Quaternion(0, 0, 0, 2), unit, unit, 0.5f, 1, -1, 2), Quaternion());
	EXPECT_TRUE(reported_once(cap, "spherical_cubic_interpolate_in_time", "Condition \"!p_b.is_normalized()\" is true. Returning: Quaternion()", "The end quaternion (0, 0, 0, 2) must be normalized."));
	// The outer keys are not tested.
	cap.clear();
	EXPECT_TRUE(near(unit.spherical_cubic_interpolate(unit, Quaternion(0, 0, 0, 3), Quaternion(0, 0, 0, 3), 0.5f), unit));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(QuaternionEuler, NonUnitQuaternionIsReported) {
	ErrorCapture cap;
	EXPECT_EQ(Quaternion(0, 0, 0, 2).get_euler(), Vector3());
	EXPECT_TRUE(reported_once(cap, "get_euler", "Condition \"!is_normalized()\" is true. Returning: Vector3(0, 0, 0)", "The quaternion (0, 0, 0, 2) must be normalized."));
}

TEST(QuaternionCompare, ApproximateSameAndFinite) {
	EXPECT_TRUE(Quaternion(0.1f, 0.2f, 0.3f, 0.9f).is_equal_approx(Quaternion(0.100005f, 0.2f, 0.3f, 0.9f)));
	EXPECT_FALSE(Quaternion(0.1f, 0.2f, 0.3f, 0.9f).is_equal_approx(Quaternion(0.1f, 0.2f, 0.3f, 0.9001f)));
	const Quaternion n(NANF, 0, 0, 1);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_FALSE(n.is_same(Quaternion()));
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(Quaternion().is_finite());
}

TEST(QuaternionText, ComponentsWithoutTrailingZero) {
	EXPECT_EQ(text(Quaternion()), "(0, 0, 0, 1)");
	EXPECT_EQ(text(Quaternion(0.5f, -0.25f, 0, 2)), "(0.5, -0.25, 0, 2)");
}
