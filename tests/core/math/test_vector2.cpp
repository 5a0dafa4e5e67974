#include "core/math/vector2.h"
#include "core/math/vector2i.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();
const float INFF = std::numeric_limits<float>::infinity();

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

::testing::AssertionResult near(const Vector2 &p_actual, const Vector2 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

const char *const VECTOR2_NORMALIZE_WARNING = "Vector2 cannot be normalized, the elements must be finite. Making (0, 0) as a fallback.";

} // namespace

TEST(Vector2Normalize, ZeroStaysZeroAndNonFiniteWarns) {
	struct Case {
		Vector2 input;
		Vector2 expected;
		bool warns;
	};
	const Case cases[] = {
		{ Vector2(3, 4), Vector2(0.6f, 0.8f), false },
		{ Vector2(0, -2), Vector2(0, -1), false },
		{ Vector2(0, 0), Vector2(0, 0), false },
		{ Vector2(1e-20f, 0), Vector2(1, 0), false }, // tiny, its squared length subnormal but not zero
		{ Vector2(NANF, 1), Vector2(0, 0), true },
		{ Vector2(1, INFF), Vector2(0, 0), true },
		{ Vector2(-INFF, -INFF), Vector2(0, 0), true },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_TRUE(near(c.input.normalized(), c.expected)) << text(c.input);
		if (c.warns) {
			ASSERT_EQ(cap.reports().size(), 1u) << text(c.input);
			const ErrorCapture::Report &r = cap.reports()[0];
			EXPECT_EQ(r.function, "normalize");
			EXPECT_EQ(r.error, VECTOR2_NORMALIZE_WARNING);
			EXPECT_EQ(r.message, "");
			EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
		} else {
			EXPECT_TRUE(cap.reports().empty()) << text(c.input);
		}
	}
}

TEST(Vector2Normalize, InPlaceAndDirectionToShareTheRoutine) {
	Vector2 v(0, 5);
	v.normalize();
	EXPECT_EQ(v, Vector2(0, 1));

	EXPECT_TRUE(near(Vector2(1, 1).direction_to(Vector2(4, 5)), Vector2(0.6f, 0.8f)));
	EXPECT_EQ(Vector2(2, 2).direction_to(Vector2(2, 2)), Vector2());

	ErrorCapture cap;
	EXPECT_EQ(Vector2(0, 0).direction_to(Vector2(NANF, 0)), Vector2());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "normalize");
}

TEST(Vector2Normalize, IsNormalizedUsesTheSquaredLength) {
	EXPECT_TRUE(Vector2(0.6f, 0.8f).is_normalized());
	EXPECT_TRUE(Vector2(1, 0).is_normalized());
	// Squared lengths 1.0009 and 0.9991 are within 0.001; 1.0012 is not.
	EXPECT_TRUE(Vector2(std::sqrt(1.0009f), 0).is_normalized());
	EXPECT_TRUE(Vector2(0, std::sqrt(0.9991f)).is_normalized());
	EXPECT_FALSE(Vector2(std::sqrt(1.0012f), 0).is_normalized());
	EXPECT_FALSE(Vector2(0, 0).is_normalized());
	EXPECT_FALSE(Vector2(NANF, 0).is_normalized());
}

TEST(Vector2Length, LimitLengthAndMoveToward) {
	struct LimitCase {
		Vector2 v;
		real_t length;
		Vector2 expected;
	};
	const LimitCase limits[] = {
		{ Vector2(3, 4), 2, Vector2(1.2f, 1.6f) },
		{ Vector2(3, 4), 5, Vector2(3, 4) },
		{ Vector2(3, 4), 10, Vector2(3, 4) },
		{ Vector2(0, 0), 1, Vector2(0, 0) },
		{ Vector2(3, 4), NANF, Vector2(3, 4) },
		{ Vector2(3, 4), 0, Vector2(0, 0) },
	};
	for (const LimitCase &c : limits) {
		EXPECT_TRUE(near(c.v.limit_length(c.length), c.expected)) << text(c.v) << " limit " << c.length;
	}

	struct MoveCase {
		Vector2 from, to;
		real_t delta;
		Vector2 expected;
	};
	const MoveCase moves[] = {
		{ Vector2(0, 0), Vector2(10, 0), 3, Vector2(3, 0) },
		{ Vector2(0, 0), Vector2(10, 0), 20, Vector2(10, 0) },
		{ Vector2(0, 0), Vector2(10, 0), 10, Vector2(10, 0) },
		{ Vector2(0, 0), Vector2(0.000001f, 0), 0, Vector2(0.000001f, 0) }, // closer than the epsilon
		{ Vector2(0, 0), Vector2(10, 0), -2, Vector2(-2, 0) }, // a negative delta moves away
		{ Vector2(1, 1), Vector2(4, 5), 2.5f, Vector2(2.5f, 3) },
	};
	for (const MoveCase &c : moves) {
		EXPECT_TRUE(near(c.from.move_toward(c.to, c.delta), c.expected)) << text(c.from) << " toward " << text(c.to) << " by " << c.delta;
	}
}

TEST(Vector2Measures, LengthsDotCrossAndAspect) {
	EXPECT_FLOAT_EQ(Vector2(3, 4).length(), 5);
	EXPECT_FLOAT_EQ(Vector2(3, 4).length_squared(), 25);
	EXPECT_FLOAT_EQ(Vector2(1, 1).distance_to(Vector2(4, 5)), 5);
	EXPECT_FLOAT_EQ(Vector2(1, 1).distance_squared_to(Vector2(4, 5)), 25);
	EXPECT_FLOAT_EQ(Vector2(2, 3).dot(Vector2(4, -5)), -7);
	EXPECT_FLOAT_EQ(Vector2(2, 3).cross(Vector2(4, -5)), -22);
	EXPECT_FLOAT_EQ(Vector2(3, 2).aspect(), 1.5f);
	EXPECT_TRUE(std::isinf(Vector2(3, 0).aspect()));
}

TEST(Vector2Angles, AnglesAreSignedTowardsPositiveY) {
	struct Case {
		Vector2 from, to;
		real_t angle_to;
	};
	const Case cases[] = {
		{ Vector2(1, 0), Vector2(0, 1), Math_PI_2 },
		{ Vector2(1, 0), Vector2(0, -1), -Math_PI_2 },
		{ Vector2(1, 0), Vector2(-1, 0), Math_PI },
		{ Vector2(2, 2), Vector2(5, 5), 0 },
		{ Vector2(0, 3), Vector2(1, 0), -Math_PI_2 },
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(c.from.angle_to(c.to), c.angle_to, 1e-6) << text(c.from) << " to " << text(c.to);
	}
	EXPECT_NEAR(Vector2(0, 1).angle(), Math_PI_2, 1e-6);
	EXPECT_NEAR(Vector2(-1, 0).angle(), Math_PI, 1e-6);
	EXPECT_NEAR(Vector2(1, 1).angle_to_point(Vector2(1, 5)), Math_PI_2, 1e-6);
	EXPECT_TRUE(near(Vector2::from_angle(Math_PI_2), Vector2(0, 1)));
	EXPECT_TRUE(near(Vector2(1, 0).rotated(Math_PI_2), Vector2(0, 1)));
	EXPECT_TRUE(near(Vector2(2, 1).rotated(Math_PI), Vector2(-2, -1)));
	EXPECT_EQ(Vector2(1, 2).orthogonal(), Vector2(2, -1));
}

TEST(Vector2Normal, SlideReflectAndBounce) {
	ErrorCapture cap;
	EXPECT_EQ(Vector2(1, 1).slide(Vector2(0, 1)), Vector2(1, 0));
	EXPECT_EQ(Vector2(1, 1).reflect(Vector2(0, 1)), Vector2(-1, 1));
	EXPECT_EQ(Vector2(1, 1).bounce(Vector2(0, 1)), Vector2(1, -1));
	EXPECT_TRUE(near(Vector2(2, 0).reflect(Vector2(1, 1).normalized()), Vector2(0, 2)));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Vector2Normal, NonNormalizedNormalIsRefused) {
	struct Case {
		const char *function;
		Vector2 (Vector2::*op)(const Vector2 &) const;
	};
	const Case cases[] = {
		{ "slide", &Vector2::slide },
		{ "reflect", &Vector2::reflect },
		{ "reflect", &Vector2::bounce }, // bounce refuses through reflect
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		const Vector2 result = (Vector2(3, 4).*c.op)(Vector2(0, 2));
		EXPECT_EQ(result, Vector2());
		ASSERT_EQ(cap.reports().size(), 1u);
		const ErrorCapture::Report &r = cap.reports()[0];
		EXPECT_EQ(r.function, c.function);
		EXPECT_EQ(r.error, "Condition \"!p_normal.is_normalized()\" is true. Returning: Vector2()");
		// No blank between the vector's text and "must".
		EXPECT_EQ(r.message, "The normal Vector2 (0.0, 2.0)must be normalized.");
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
	}
	// The refused bounce is the negated zero vector.
	ErrorCapture cap;
	const Vector2 bounced = Vector2(3, 4).bounce(Vector2(0, 2));
	EXPECT_TRUE(std::signbit(bounced.x) && std::signbit(bounced.y));
}

TEST(Vector2Interpolation, LerpAndSlerp) {
	EXPECT_EQ(Vector2(1, 2).lerp(Vector2(3, -2), 0.25f), Vector2(1.5f, 1));

	const Vector2 from(1, 0), to(0, 2);
	EXPECT_TRUE(near(from.slerp(to, 0), from));
	EXPECT_TRUE(near(from.slerp(to, 1), to));
	// Half the angle, the length linearly between 1 and 2.
	const real_t half = 1.5f * std::sqrt(0.5f);
	EXPECT_TRUE(near(from.slerp(to, 0.5f), Vector2(half, half)));
	EXPECT_NEAR(from.slerp(to, 0.25f).angle(), Math_PI_2 / 4, 1e-6);
	EXPECT_NEAR(from.slerp(to, 0.25f).length(), 1.25f, 1e-6);
	// A zero end has no direction: plain lerp.
	EXPECT_EQ(Vector2().slerp(Vector2(4, 0), 0.5f), Vector2(2, 0));
	EXPECT_EQ(Vector2(4, 0).slerp(Vector2(), 0.25f), Vector2(3, 0));
}

TEST(Vector2Interpolation, CubicAndBezierEndpoints) {
	const Vector2 pre(-1, 5), a(0, 1), b(2, 3), post(4, -2);
	EXPECT_TRUE(near(a.cubic_interpolate(b, pre, post, 0), a));
	EXPECT_TRUE(near(a.cubic_interpolate(b, pre, post, 1), b));
	EXPECT_TRUE(near(a.cubic_interpolate_in_time(b, pre, post, 0, 2, -1, 3), a));
	EXPECT_TRUE(near(a.cubic_interpolate_in_time(b, pre, post, 1, 2, -1, 3), b));
	// Each component follows the scalar formula.
	const Vector2 mid = a.cubic_interpolate(b, pre, post, 0.3f);
	EXPECT_FLOAT_EQ(mid.x, Math::cubic_interpolate(a.x, b.x, pre.x, post.x, 0.3f));
	EXPECT_FLOAT_EQ(mid.y, Math::cubic_interpolate(a.y, b.y, pre.y, post.y, 0.3f));

	const Vector2 c1(1, 4), c2(3, 4), end(4, 0);
	EXPECT_TRUE(near(a.bezier_interpolate(c1, c2, end, 0), a));
	EXPECT_TRUE(near(a.bezier_interpolate(c1, c2, end, 1), end));
	EXPECT_TRUE(near(a.bezier_interpolate(c1, c2, end, 0.5f), (a + c1 * 3 + c2 * 3 + end) / 8));
	EXPECT_TRUE(near(a.bezier_derivative(c1, c2, end, 0), (c1 - a) * 3));
	EXPECT_TRUE(near(a.bezier_derivative(c1, c2, end, 1), (end - c2) * 3));
}

TEST(Vector2Elementwise, AxisIndicesTieAsDocumented) {
	EXPECT_EQ(Vector2(1, 1).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(1, 1).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).max_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).min_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2i(5, 5).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(5, 5).min_axis_index(), Vector2i::AXIS_Y);
	EXPECT_EQ(Vector2i(-3, 2).max_axis_index(), Vector2i::AXIS_Y);
}

TEST(Vector2Elementwise, PosmodSnapClampAndRounding) {
	EXPECT_EQ(Vector2(5, -7).posmod(3), Vector2(2, 2));
	const Vector2 wrapped = Vector2(-3, 1).posmod(3);
	EXPECT_EQ(wrapped, Vector2(0, 1));
	EXPECT_FALSE(std::signbit(wrapped.x));
	EXPECT_EQ(Vector2(5, -7).posmodv(Vector2(3, -4)), Vector2(2, -3));

	EXPECT_EQ(Vector2(7.5f, -7.5f).snappedf(5), Vector2(10, -5));
	EXPECT_EQ(Vector2(7.5f, 2).snapped(Vector2(0, 1)), Vector2(7.5f, 2));
	EXPECT_EQ(Vector2(0.26f, 1.9f).snapped(Vector2(0.25f, 0.5f)), Vector2(0.25f, 2));

	EXPECT_EQ(Vector2(-5, 5).clamp(Vector2(0, 0), Vector2(2, 2)), Vector2(0, 2));
	EXPECT_EQ(Vector2(-5, 5).clampf(-1, 1), Vector2(-1, 1));
	// The low bound is tested first, so it wins when the bounds cross.
	EXPECT_EQ(Vector2(0, 10).clampf(3, 1), Vector2(3, 1));

	EXPECT_EQ(Vector2(-1.5f, 2.5f).round(), Vector2(-2, 3));
	EXPECT_EQ(Vector2(-1.5f, 2.5f).floor(), Vector2(-2, 2));
	EXPECT_EQ(Vector2(-1.5f, 2.5f).ceil(), Vector2(-1, 3));
	EXPECT_EQ(Vector2(-1.5f, 0).abs(), Vector2(1.5f, 0));
	EXPECT_EQ(Vector2(-1.5f, 0).sign(), Vector2(-1, 0));
	EXPECT_EQ(Vector2(1, 5).min(Vector2(3, 2)), Vector2(1, 2));
	EXPECT_EQ(Vector2(1, 5).maxf(2), Vector2(2, 5));
}

TEST(Vector2Elementwise, ApproximateAndExactTests) {
	EXPECT_TRUE(Vector2(1, 100).is_equal_approx(Vector2(1.000009f, 100.0009f)));
	EXPECT_FALSE(Vector2(1, 100).is_equal_approx(Vector2(1, 100.002f)));
	EXPECT_TRUE(Vector2(0.000009f, -0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector2(0, 0.00001f).is_zero_approx());
	EXPECT_TRUE(Vector2(1, 2).is_finite());
	EXPECT_FALSE(Vector2(1, INFF).is_finite());
	EXPECT_TRUE(Vector2(NANF, 1).is_same(Vector2(NANF, 1)));
	EXPECT_FALSE(Vector2(NANF, 1).is_same(Vector2(NANF, 2)));
	EXPECT_FALSE(Vector2(NANF, 1) == Vector2(NANF, 1));
}

TEST(Vector2Compare, LexicographicOrder) {
	EXPECT_TRUE(Vector2(1, 9) < Vector2(2, 0));
	EXPECT_TRUE(Vector2(1, 1) < Vector2(1, 2));
	EXPECT_FALSE(Vector2(1, 2) < Vector2(1, 2));
	EXPECT_TRUE(Vector2(1, 2) <= Vector2(1, 2));
	EXPECT_TRUE(Vector2(1, 2) >= Vector2(1, 2));
	EXPECT_TRUE(Vector2(2, 0) > Vector2(1, 9));
	// NaN in the deciding component makes every ordering false.
	const Vector2 n(NANF, 0);
	EXPECT_FALSE(n < Vector2(1, 0));
	EXPECT_FALSE(n <= Vector2(1, 0));
	EXPECT_FALSE(n > Vector2(1, 0));
	EXPECT_FALSE(n >= Vector2(1, 0));
	EXPECT_TRUE(Vector2i(1, 9) < Vector2i(2, 0));
	EXPECT_TRUE(Vector2i(1, 2) <= Vector2i(1, 2));
	EXPECT_FALSE(Vector2i(1, 3) <= Vector2i(1, 2));
}

TEST(Vector2Text, ComponentsWithTrailingZeroForIntegralValues) {
	struct Case {
		Vector2 v;
		const char *expected;
	};
	const Case cases[] = {
		{ Vector2(1, 2.5f), "(1.0, 2.5)" },
		{ Vector2(1, -2), "(1.0, -2.0)" },
		{ Vector2(0.5f, 1.0f / 3.0f), "(0.5, 0.333333)" },
		{ Vector2(-0.0f, 0), "(0.0, 0.0)" },
		{ Vector2(123.456f, 1e7f), "(123.456, 10000000.0)" },
		{ Vector2(NANF, INFF), "(nan, inf)" },
		{ Vector2(-INFF, 0.1f), "(-inf, 0.1)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text(c.v), c.expected);
	}
	EXPECT_EQ(text(Vector2i(1, 2)), "(1, 2)");
	EXPECT_EQ(text(Vector2i(3, -4)), "(3, -4)");
	EXPECT_EQ(text(Vector2i(INT32_MIN, INT32_MAX)), "(-2147483648, 2147483647)");
}

TEST(Vector2Convert, RealToIntegerTruncatesTowardZero) {
	struct Case {
		Vector2 v;
		Vector2i expected;
	};
	const Case cases[] = {
		{ Vector2(2.9f, -2.9f), Vector2i(2, -2) },
		{ Vector2(-0.5f, 0.5f), Vector2i(0, 0) },
		{ Vector2(1e20f, -1e20f), Vector2i(INT32_MAX, INT32_MIN) },
		{ Vector2(NANF, INFF), Vector2i(0, INT32_MAX) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Vector2i(c.v), c.expected) << text(c.v);
	}
	EXPECT_EQ(Vector2(Vector2i(-7, 16777217)), Vector2(-7, 16777216)); // nearest float
}

TEST(Vector2i, MeasuresUseSixtyFourBitSquares) {
	EXPECT_EQ(Vector2i(3, 4).length_squared(), 25);
	EXPECT_DOUBLE_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(46341, 46341).length_squared(), 4294976562LL);
	EXPECT_EQ(Vector2i(INT32_MIN, 0).length_squared(), 4611686018427387904LL);
	EXPECT_DOUBLE_EQ(Vector2i(INT32_MIN, INT32_MIN).length(), std::sqrt(9223372036854775808.0));
	EXPECT_EQ(Vector2i(1, 1).distance_squared_to(Vector2i(4, 5)), 25);
	EXPECT_DOUBLE_EQ(Vector2i(1, 1).distance_to(Vector2i(4, 5)), 5.0);
	// The differences are 32-bit: 3e9 wraps to 3e9 - 2^32.
	EXPECT_EQ(Vector2i(-1500000000, 0).distance_squared_to(Vector2i(1500000000, 0)), 1294967296LL * 1294967296LL);
	EXPECT_FLOAT_EQ(Vector2i(3, 2).aspect(), 1.5f);
}

TEST(Vector2i, ElementwiseOperations) {
	EXPECT_EQ(Vector2i(1, 5).min(Vector2i(3, 2)), Vector2i(1, 2));
	EXPECT_EQ(Vector2i(1, 5).mini(3), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(1, 5).max(Vector2i(3, 2)), Vector2i(3, 5));
	EXPECT_EQ(Vector2i(1, 5).maxi(3), Vector2i(3, 5));
	EXPECT_EQ(Vector2i(-5, 5).clamp(Vector2i(0, 0), Vector2i(2, 2)), Vector2i(0, 2));
	EXPECT_EQ(Vector2i(0, 10).clampi(3, 1), Vector2i(3, 1));
	EXPECT_EQ(Vector2i(7, -7).snappedi(5), Vector2i(5, -5));
	EXPECT_EQ(Vector2i(8, -8).snappedi(5), Vector2i(10, -10));
	EXPECT_EQ(Vector2i(7, 7).snapped(Vector2i(0, 4)), Vector2i(7, 8));
	// Beyond the 32-bit range the snapped value saturates.
	EXPECT_EQ(Vector2i(INT32_MAX, INT32_MIN).snappedi(1073741824), Vector2i(INT32_MAX, INT32_MIN));
}

TEST(Vector2i, DivisionAndRemainderNeverTrap) {
	struct Case {
		Vector2i a, b, quotient, remainder;
	};
	const Case cases[] = {
		{ Vector2i(7, -7), Vector2i(2, 2), Vector2i(3, -3), Vector2i(1, -1) },
		{ Vector2i(7, 8), Vector2i(2, 0), Vector2i(3, 0), Vector2i(1, 8) }, // by zero: 0, and the dividend
		{ Vector2i(INT32_MIN, 5), Vector2i(-1, -1), Vector2i(INT32_MIN, -5), Vector2i(0, 0) },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(c.a / c.b, c.quotient) << text(c.a) << " / " << text(c.b);
		EXPECT_EQ(c.a % c.b, c.remainder) << text(c.a) << " % " << text(c.b);
	}
	EXPECT_EQ(Vector2i(6, 9) / 0, Vector2i(0, 0));
	EXPECT_EQ(Vector2i(6, 9) % 0, Vector2i(6, 9));
	EXPECT_EQ(Vector2i(6, 9) / 3, Vector2i(2, 3));
	// Sums and products wrap.
	EXPECT_EQ(Vector2i(INT32_MAX, 0) + Vector2i(1, 0), Vector2i(INT32_MIN, 0));
	EXPECT_EQ(-Vector2i(INT32_MIN, 1), Vector2i(INT32_MIN, -1));
	EXPECT_EQ(Vector2i(65536, 3) * 65536, Vector2i(0, 196608));
	EXPECT_TRUE(cap.reports().empty());
}
