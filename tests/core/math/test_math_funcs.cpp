#include "core/math/math_funcs.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();
const float INFF = std::numeric_limits<float>::infinity();
const double NAND = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(MathDefs, ConstantsHaveTheirSinglePrecisionBits) {
	static_assert(sizeof(real_t) == 4);
	EXPECT_EQ(std::bit_cast<uint32_t>(APPROX_EPSILON), 0x3727C5ACu);
	EXPECT_EQ(std::bit_cast<uint32_t>(NORMALIZED_EPSILON), 0x3A83126Fu);
	EXPECT_EQ(std::bit_cast<uint32_t>(Math_PI_2), 0x3FC90FDBu);
	EXPECT_EQ(std::bit_cast<uint32_t>(Math_PI), 0x40490FDBu);
	EXPECT_EQ(std::bit_cast<uint32_t>(Math_TAU), 0x40C90FDBu);
}

TEST(MathElementwise, ApproximateEqualityScalesWithTheFirstOperand) {
	struct Case {
		float a, b;
		bool equal;
	};
	const Case cases[] = {
		{ 1.0f, 1.000009f, true }, // tolerance 0.00001
		{ 100.0f, 100.0009f, true }, // tolerance 0.001
		{ 100.0f, 100.002f, false },
		{ 1000.0f, 1000.009f, true }, // tolerance 0.01
		{ 1000.0f, 1000.02f, false },
		{ 0.0f, 0.0000099f, true },
		{ 0.0f, 0.00001f, false }, // strict: the tolerance itself is not below it
		{ -5.0f, -5.0f, true },
		{ INFF, INFF, true },
		{ INFF, -INFF, false },
		{ NANF, NANF, false },
		{ 1.0f, NANF, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::is_equal_approx(c.a, c.b), c.equal) << c.a << " vs " << c.b;
	}
	// The same rule in double precision.
	EXPECT_TRUE(Math::is_equal_approx(1000.0, 1000.009));
	EXPECT_FALSE(Math::is_equal_approx(1000.0, 1000.011));
	EXPECT_TRUE(Math::is_equal_approx(0.0, 0.0000099));
	EXPECT_FALSE(Math::is_equal_approx(0.0, 0.00001));
}

TEST(MathElementwise, ZeroFiniteSameAndSign) {
	EXPECT_TRUE(Math::is_zero_approx(0.0000099f));
	EXPECT_TRUE(Math::is_zero_approx(-0.0000099f));
	EXPECT_FALSE(Math::is_zero_approx(0.00001f));
	EXPECT_FALSE(Math::is_zero_approx(NANF));
	EXPECT_TRUE(Math::is_zero_approx(-0.0000099));
	EXPECT_FALSE(Math::is_zero_approx(0.00001));

	EXPECT_TRUE(Math::is_finite(1e38f));
	EXPECT_FALSE(Math::is_finite(INFF));
	EXPECT_FALSE(Math::is_finite(-INFF));
	EXPECT_FALSE(Math::is_finite(NANF));

	EXPECT_TRUE(Math::is_same(NANF, NANF));
	EXPECT_TRUE(Math::is_same(0.0f, -0.0f));
	EXPECT_FALSE(Math::is_same(NANF, 1.0f));
	EXPECT_FALSE(Math::is_same(1.0f, 1.0000001f));
	EXPECT_TRUE(Math::is_same(NAND, NAND));

	const float signs[][2] = { { 3.5f, 1.0f }, { -0.1f, -1.0f }, { 0.0f, 0.0f }, { -0.0f, 0.0f }, { NANF, 0.0f }, { -INFF, -1.0f } };
	for (const auto &s : signs) {
		EXPECT_EQ(Math::sign(s[0]), s[1]) << s[0];
	}
}

TEST(MathElementwise, FloatToIntegerTruncatesAndSaturates) {
	struct Case {
		double value;
		int32_t expected;
	};
	const Case cases[] = {
		{ 2.9, 2 },
		{ -2.9, -2 },
		{ -0.5, 0 },
		{ 2147483647.0, INT32_MAX },
		{ 2147483647.9, INT32_MAX },
		{ 1e20, INT32_MAX },
		{ -2147483648.0, INT32_MIN },
		{ -2147483648.9, INT32_MIN },
		{ -1e20, INT32_MIN },
		{ INFINITY, INT32_MAX },
		{ -INFINITY, INT32_MIN },
		{ NAND, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::float_to_int32(c.value), c.expected) << c.value;
	}
}

TEST(MathSnapped, RoundsToTheNearestStepWithHalvesUp) {
	struct Case {
		double value, step, expected;
	};
	const Case cases[] = {
		{ 7.5, 5, 10 },
		{ -7.5, 5, -5 },
		{ 3, 0, 3 },
		{ 12.25, 0.5, 12.5 },
		{ -1.2, 1, -1 },
		{ 7, -5, 5 }, // floor(-1.4 + 0.5) * -5
	};
	for (const Case &c : cases) {
		EXPECT_DOUBLE_EQ(Math::snapped(c.value, c.step), c.expected) << c.value << " by " << c.step;
	}
	EXPECT_TRUE(std::isnan(Math::snapped(NAND, 1)));
}

TEST(MathModulo, FposmodTakesTheSignOfTheDivisor) {
	struct Case {
		float x, y, expected;
	};
	const Case cases[] = {
		{ -1, 3, 2 },
		{ 1, -3, -2 },
		{ 5.5f, 2, 1.5f },
		{ -5.5f, 2, 0.5f },
		{ 7, 7, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(Math::fposmod(c.x, c.y), c.expected) << c.x << " mod " << c.y;
		EXPECT_DOUBLE_EQ(Math::fposmod((double)c.x, (double)c.y), (double)c.expected) << c.x << " mod " << c.y;
	}
	// A zero result is +0, never -0.
	const float zero = Math::fposmod(-3.0f, 3.0f);
	EXPECT_EQ(zero, 0.0f);
	EXPECT_FALSE(std::signbit(zero));
	EXPECT_FALSE(std::signbit(Math::fposmod(-6.0, 3.0)));
	// A zero divisor follows fmod.
	EXPECT_TRUE(std::isnan(Math::fposmod(1.0f, 0.0f)));
}

TEST(MathModulo, PosmodTakesTheSignOfTheDivisor) {
	struct Case {
		int64_t x, y, expected;
	};
	const Case cases[] = {
		{ -7, 3, 2 },
		{ 7, -3, -2 },
		{ 7, 3, 1 },
		{ -7, -3, -1 },
		{ 6, 3, 0 },
		{ -6, 3, 0 },
		{ INT64_MIN, -1, 0 },
		{ INT64_MIN, 3, 1 }, // -9223372036854775808 = -3074457345618258603 * 3 + 1
		{ INT64_MAX, INT64_MIN, -1 },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(Math::posmod(c.x, c.y), c.expected) << c.x << " mod " << c.y;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(MathModulo, PosmodByZeroReportsAndGivesZero) {
	ErrorCapture cap;
	EXPECT_EQ(Math::posmod(5, 0), 0);
	ASSERT_EQ(cap.reports().size(), 1u);
	const ErrorCapture::Report &r = cap.reports()[0];
	EXPECT_EQ(r.function, "posmod");
	EXPECT_EQ(r.error, "Condition \"p_y == 0\" is true. Returning: 0");
	EXPECT_EQ(r.message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
}

TEST(MathEase, CurvesInOutAndInOut) {
	struct Case {
		double x, curve, expected;
	};
	const Case cases[] = {
		{ 0.25, 2, 0.0625 }, // x^2
		{ 0.25, 0.5, 0.4375 }, // 1 - (1 - x)^2
		{ 0.25, 1, 0.25 },
		{ 0.25, -2, 0.125 }, // (2x)^2 / 2
		{ 0.75, -2, 0.875 }, // mirrored half
		{ 0.5, -2, 0.5 },
		{ -3, 2, 0 }, // x clamped to [0, 1]
		{ 3, 2, 1 },
		{ 3, -2, 1 },
		{ 0.5, 0, 0 },
		{ 0.5, NAND, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_DOUBLE_EQ(Math::ease(c.x, c.curve), c.expected) << "ease(" << c.x << ", " << c.curve << ")";
	}
}

TEST(MathStepDecimals, CountsTheDecimalsOfAStep) {
	struct Case {
		double step;
		int expected;
	};
	const Case cases[] = {
		{ 0.5, 1 },
		{ 0.25, 1 },
		{ 1.25, 1 },
		{ 0.05, 2 },
		{ 0.1, 1 },
		{ 0.001, 3 },
		{ 0.0001, 4 },
		{ 0.000000001, 9 }, // the last threshold, 9.999e-10
		{ 0.0000000001, 0 }, // finer than the table
		{ 0.00000000001, 0 },
		{ 1.0, 0 },
		{ 0.0, 0 },
		{ -0.25, 1 },
		{ 10000000000.5, 1 }, // beyond the 32-bit range
		{ INFINITY, 0 },
		{ NAND, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::step_decimals(c.step), c.expected) << c.step;
	}
}

TEST(MathStepDecimals, RangeStepDecimalsTreatsTinyStepsAsUnlimited) {
	struct Case {
		double step;
		int expected;
	};
	const Case cases[] = {
		{ 0.0, 16 },
		{ -1.0, 16 },
		{ 1e-14, 16 },
		{ 0.01, 2 },
		{ 1.0, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Math::range_step_decimals(c.step), c.expected) << c.step;
	}
}

TEST(MathLargerPrime, ReturnsTheFirstTablePrimeAbove) {
	struct Case {
		uint32_t value, expected;
	};
	const Case cases[] = {
		{ 0, 5 },
		{ 4, 5 },
		{ 5, 13 },
		{ 12288, 12289 },
		{ 12289, 24593 },
		{ 805306457, 1610612741 },
		{ 1610612740, 1610612741 },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(Math::larger_prime(c.value), c.expected) << c.value;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(MathLargerPrime, BeyondTheTableReportsAndGivesZero) {
	ErrorCapture cap;
	EXPECT_EQ(Math::larger_prime(1610612741), 0u);
	EXPECT_EQ(Math::larger_prime(UINT32_MAX), 0u);
	ASSERT_EQ(cap.reports().size(), 2u);
	EXPECT_EQ(cap.reports()[0].function, "larger_prime");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"primes[idx] == 0\" is true. Returning: 0");
	EXPECT_EQ(cap.reports()[0].message, "");
}

TEST(MathAngles, LerpAngleTakesTheShorterArc) {
	struct Case {
		float from, to, weight, expected;
	};
	const Case cases[] = {
		{ 0, Math_PI_2, 0.5f, Math_PI_2 / 2 },
		{ 0, 3 * Math_PI_2, 0.5f, -Math_PI_2 / 2 }, // three quarters ahead is one quarter behind
		{ Math_PI - 0.1f, -Math_PI + 0.1f, 0.5f, Math_PI }, // across the +-pi seam
		{ 0.3f, 0.3f + 4 * Math_PI, 0.5f, 0.3f }, // whole turns count for nothing
		{ 1, 2, 0, 1 },
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(Math::lerp_angle(c.from, c.to, c.weight), c.expected, 1e-5) << c.from << " -> " << c.to;
	}
	// At weight 1 the result points where the target does.
	const float end = Math::lerp_angle(0.5f, 5.0f, 1.0f);
	EXPECT_NEAR(Math::cos(end), Math::cos(5.0f), 1e-5);
	EXPECT_NEAR(Math::sin(end), Math::sin(5.0f), 1e-5);
}

TEST(MathAngles, AcosClampsRoundedDotProducts) {
	EXPECT_EQ(Math::acos(1.0000001f), 0.0f);
	EXPECT_EQ(Math::acos(-1.0000001f), Math_PI);
	EXPECT_EQ(Math::acos(5.0f), 0.0f);
	EXPECT_EQ(Math::acos(0.5f), acosf(0.5f));
	EXPECT_EQ(Math::acos(-1.0f), acosf(-1.0f));
	EXPECT_TRUE(std::isnan(Math::acos(NANF)));
}

TEST(MathInterpolation, CubicIsTheCatmullRomHermiteSegment) {
	const float p = -3.0f, a = 1.0f, b = 4.0f, q = 2.0f;
	EXPECT_FLOAT_EQ(Math::cubic_interpolate(a, b, p, q, 0.0f), a);
	EXPECT_FLOAT_EQ(Math::cubic_interpolate(a, b, p, q, 1.0f), b);
	// The Hermite segment whose end tangents are half the chords of the
	// neighbours.
	const float m0 = (b - p) / 2, m1 = (q - a) / 2;
	for (float t : { 0.1f, 0.25f, 0.5f, 0.8f }) {
		const float t2 = t * t, t3 = t2 * t;
		const float hermite = (2 * t3 - 3 * t2 + 1) * a + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * b + (t3 - t2) * m1;
		EXPECT_NEAR(Math::cubic_interpolate(a, b, p, q, t), hermite, 1e-5) << t;
	}
	// Evenly spaced points on a line stay on it.
	EXPECT_FLOAT_EQ(Math::cubic_interpolate(1.0f, 2.0f, 0.0f, 3.0f, 0.25f), 1.25f);
}

TEST(MathInterpolation, CubicInTimeMatchesUniformCubicAndGuardsZeroTimes) {
	const float p = -3.0f, a = 1.0f, b = 4.0f, q = 2.0f;
	// With keys at -1, 0, 1 and 2 the time-aware form is the uniform one.
	for (float w : { 0.0f, 0.2f, 0.5f, 0.9f, 1.0f }) {
		EXPECT_NEAR(Math::cubic_interpolate_in_time(a, b, p, q, w, 1.0f, -1.0f, 2.0f), Math::cubic_interpolate(a, b, p, q, w), 1e-5) << w;
	}
	// Uneven keys still start at a and end at b.
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(a, b, p, q, 0.0f, 1.0f, -0.5f, 3.0f), a);
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(a, b, p, q, 1.0f, 1.0f, -0.5f, 3.0f), b);
	// All key times zero: every guarded weight applies, giving (p + q) / 2.
	EXPECT_FLOAT_EQ(Math::cubic_interpolate_in_time(a, b, p, q, 0.7f, 0.0f, 0.0f, 0.0f), (p + q) / 2);
}

TEST(MathInterpolation, BezierEndsMidpointAndTangents) {
	const float s = 1.0f, c1 = 3.0f, c2 = -2.0f, e = 5.0f;
	EXPECT_FLOAT_EQ(Math::bezier_interpolate(s, c1, c2, e, 0.0f), s);
	EXPECT_FLOAT_EQ(Math::bezier_interpolate(s, c1, c2, e, 1.0f), e);
	EXPECT_FLOAT_EQ(Math::bezier_interpolate(s, c1, c2, e, 0.5f), (s + 3 * c1 + 3 * c2 + e) / 8);
	EXPECT_FLOAT_EQ(Math::bezier_derivative(s, c1, c2, e, 0.0f), 3 * (c1 - s));
	EXPECT_FLOAT_EQ(Math::bezier_derivative(s, c1, c2, e, 1.0f), 3 * (e - c2));
	// The derivative agrees with a central difference of the curve.
	const float t = 0.3f, h = 1e-3f;
	const float numeric = (Math::bezier_interpolate(s, c1, c2, e, t + h) - Math::bezier_interpolate(s, c1, c2, e, t - h)) / (2 * h);
	EXPECT_NEAR(Math::bezier_derivative(s, c1, c2, e, t), numeric, 1e-2);
}

// The most negative integers have no positive counterpart: they come back
// unchanged rather than overflowing.
TEST(MathAbs, IntegerExtremesDoNotOverflow) {
	EXPECT_EQ(Math::abs((int32_t)-5), 5);
	EXPECT_EQ(Math::abs(INT32_MIN), INT32_MIN);
	EXPECT_EQ(Math::abs(INT64_MIN), INT64_MIN);
	EXPECT_EQ(Math::abs((int64_t)-7), 7);
}
