#include "core/math/vector4.h"
#include "core/math/vector4i.h"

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

::testing::AssertionResult near(const Vector4 &p_actual, const Vector4 &p_expected, float p_tolerance = 1e-5f) {
	for (int i = 0; i < 4; i++) {
		if (!(std::fabs(p_actual[i] - p_expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

} // namespace

TEST(Vector4Normalize, ZeroStaysZeroAndNonFiniteWarns) {
	struct Case {
		Vector4 input;
		Vector4 expected;
		bool warns;
	};
	const Case cases[] = {
		{ Vector4(2, 0, 0, 0), Vector4(1, 0, 0, 0), false },
		{ Vector4(1, 1, 1, 1), Vector4(0.5f, 0.5f, 0.5f, 0.5f), false },
		{ Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), false },
		{ Vector4(1, INFF, 0, 0), Vector4(0, 0, 0, 0), true },
		{ Vector4(0, 0, 0, NANF), Vector4(0, 0, 0, 0), true },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_TRUE(near(c.input.normalized(), c.expected)) << text(c.input);
		if (c.warns) {
			ASSERT_EQ(cap.reports().size(), 1u);
			const ErrorCapture::Report &r = cap.reports()[0];
			EXPECT_EQ(r.function, "normalize");
			EXPECT_EQ(r.error, "Vector4 cannot be normalized, the elements must be finite. Making (0, 0, 0, 0) as a fallback.");
			EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
		} else {
			EXPECT_TRUE(cap.reports().empty()) << text(c.input);
		}
	}
	ErrorCapture cap;
	EXPECT_TRUE(near(Vector4(1, 1, 1, 1).direction_to(Vector4(1, 4, 5, 1)), Vector4(0, 0.6f, 0.8f, 0)));
	EXPECT_EQ(Vector4().direction_to(Vector4(0, 0, INFF, 0)), Vector4());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "normalize");

	EXPECT_TRUE(Vector4(0.5f, 0.5f, 0.5f, 0.5f).is_normalized());
	EXPECT_FALSE(Vector4(1, 0, 0, 0.1f).is_normalized());
}

TEST(Vector4Measures, LengthsAndInverse) {
	EXPECT_FLOAT_EQ(Vector4(1, 2, 2, 4).length(), 5);
	EXPECT_FLOAT_EQ(Vector4(1, 2, 2, 4).length_squared(), 25);
	EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).distance_to(Vector4(2, 3, 3, 5)), 5);
	EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).distance_squared_to(Vector4(2, 3, 3, 5)), 25);
	const Vector4 inv = Vector4(2, -4, 0.5f, 0).inverse();
	EXPECT_EQ(inv.x, 0.5f);
	EXPECT_EQ(inv.y, -0.25f);
	EXPECT_EQ(inv.z, 2.0f);
	EXPECT_TRUE(std::isinf(inv.w));
}

TEST(Vector4Elementwise, AxisIndicesTieAsDocumented) {
	struct Case {
		int x, y, z, w;
		int min_axis, max_axis;
	};
	const Case cases[] = {
		{ 1, 1, 1, 1, Vector4::AXIS_W, Vector4::AXIS_X },
		{ 0, -1, -1, 5, Vector4::AXIS_Z, Vector4::AXIS_W },
		{ 3, 3, 1, 1, Vector4::AXIS_W, Vector4::AXIS_X },
		{ 2, 1, 3, 3, Vector4::AXIS_Y, Vector4::AXIS_Z },
		{ -4, 0, 0, 0, Vector4::AXIS_X, Vector4::AXIS_Y },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Vector4(c.x, c.y, c.z, c.w).min_axis_index(), c.min_axis) << c.x << "," << c.y << "," << c.z << "," << c.w;
		EXPECT_EQ(Vector4(c.x, c.y, c.z, c.w).max_axis_index(), c.max_axis) << c.x << "," << c.y << "," << c.z << "," << c.w;
		EXPECT_EQ(Vector4i(c.x, c.y, c.z, c.w).min_axis_index(), c.min_axis) << c.x << "," << c.y << "," << c.z << "," << c.w;
		EXPECT_EQ(Vector4i(c.x, c.y, c.z, c.w).max_axis_index(), c.max_axis) << c.x << "," << c.y << "," << c.z << "," << c.w;
	}
}

TEST(Vector4Elementwise, SnapPosmodClampAndRounding) {
	EXPECT_EQ(Vector4(7.5f, -7.5f, 2, 1).snapped(Vector4(5, 5, 0, 0.5f)), Vector4(10, -5, 2, 1));
	EXPECT_EQ(Vector4(0.3f, 0.7f, -0.2f, -0.3f).snappedf(0.5f), Vector4(0.5f, 0.5f, 0, -0.5f));
	Vector4 v(1, 2, 3, 4);
	v.snapf(3);
	EXPECT_EQ(v, Vector4(0, 3, 3, 3));

	const Vector4 wrapped = Vector4(-3, 5, -7, 1).posmod(3);
	EXPECT_EQ(wrapped, Vector4(0, 2, 2, 1));
	EXPECT_FALSE(std::signbit(wrapped.x));
	EXPECT_EQ(Vector4(5, 5, 5, 5).posmodv(Vector4(3, -3, 5, 2)), Vector4(2, -1, 0, 1));
	EXPECT_TRUE(std::isnan(Vector4(1, 1, 1, 1).posmod(0).x));

	EXPECT_EQ(Vector4(-5, 5, 0.5f, 2).clampf(0, 1), Vector4(0, 1, 0.5f, 1));
	EXPECT_EQ(Vector4(0, 0, 0, 0).clamp(Vector4(3, -1, 0, 0), Vector4(1, 1, 0, 0)), Vector4(3, 0, 0, 0));
	EXPECT_EQ(Vector4(-1.5f, 2.5f, 0.2f, -0.2f).round(), Vector4(-2, 3, 0, -0.0f));
	EXPECT_EQ(Vector4(-1.5f, 2.5f, 0.2f, -0.2f).floor(), Vector4(-2, 2, 0, -1));
	EXPECT_EQ(Vector4(-1.5f, 2.5f, 0.2f, -0.2f).ceil(), Vector4(-1, 3, 1, 0));
	EXPECT_EQ(Vector4(-1.5f, 0, 2, NANF).sign(), Vector4(-1, 0, 1, 0));
	EXPECT_EQ(Vector4(-1.5f, 0, 2, -3).abs(), Vector4(1.5f, 0, 2, 3));

	EXPECT_TRUE(Vector4(1, 100, 1000, 0).is_equal_approx(Vector4(1.000009f, 100.0009f, 1000.009f, 0.000009f)));
	EXPECT_FALSE(Vector4(1, 1, 1, 1).is_equal_approx(Vector4(1, 1, 1, 1.0001f)));
	EXPECT_TRUE(Vector4(0, 0, 0, 0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector4(0, 0, 0, 0.00001f).is_zero_approx());
	EXPECT_FALSE(Vector4(0, 0, 0, INFF).is_finite());
	EXPECT_TRUE(Vector4(NANF, 1, 2, NANF).is_same(Vector4(NANF, 1, 2, NANF)));
	EXPECT_FALSE(Vector4(NANF, 1, 2, 3).is_same(Vector4(NANF, 1, 2, 4)));
}

TEST(Vector4Interpolation, LerpAndCubicEndpoints) {
	EXPECT_EQ(Vector4(0, 2, 4, 8).lerp(Vector4(4, 2, 0, -8), 0.25f), Vector4(1, 2, 3, 4));
	const Vector4 pre(-1, 5, 0, 2), a(0, 1, 2, 3), b(2, 3, -1, 0), post(4, -2, 1, 1);
	EXPECT_TRUE(near(a.cubic_interpolate(b, pre, post, 0), a));
	EXPECT_TRUE(near(a.cubic_interpolate(b, pre, post, 1), b));
	EXPECT_TRUE(near(a.cubic_interpolate_in_time(b, pre, post, 0, 1.5f, -0.5f, 2), a));
	EXPECT_TRUE(near(a.cubic_interpolate_in_time(b, pre, post, 1, 1.5f, -0.5f, 2), b));
	const Vector4 mid = a.cubic_interpolate_in_time(b, pre, post, 0.4f, 1.5f, -0.5f, 2);
	for (int i = 0; i < 4; i++) {
		EXPECT_FLOAT_EQ(mid[i], Math::cubic_interpolate_in_time(a[i], b[i], pre[i], post[i], 0.4f, 1.5f, -0.5f, 2)) << i;
	}
}

TEST(Vector4Compare, LexicographicOrder) {
	EXPECT_TRUE(Vector4(1, 1, 1, 1) < Vector4(1, 1, 1, 2));
	EXPECT_TRUE(Vector4(1, 1, 2, 0) > Vector4(1, 1, 1, 9));
	EXPECT_TRUE(Vector4(1, 1, 1, 1) <= Vector4(1, 1, 1, 1));
	EXPECT_FALSE(Vector4(1, 1, NANF, 1) < Vector4(1, 1, 2, 1));
	EXPECT_TRUE(Vector4i(0, 9, 9, 9) < Vector4i(1, 0, 0, 0));
	EXPECT_TRUE(Vector4i(1, 2, 3, 4) >= Vector4i(1, 2, 3, 4));
	EXPECT_FALSE(Vector4i(1, 2, 3, 4) > Vector4i(1, 2, 3, 4));
}

TEST(Vector4Text, RealAndIntegerForms) {
	EXPECT_EQ(text(Vector4(1, 2, 3, 4)), "(1.0, 2.0, 3.0, 4.0)");
	EXPECT_EQ(text(Vector4(0.25f, -1.5f, NANF, 1e-7f)), "(0.25, -1.5, nan, 0.0)");
	EXPECT_EQ(text(Vector4i(1, 2, 3, 4)), "(1, 2, 3, 4)");
	EXPECT_EQ(text(Vector4i(-1, 0, INT32_MIN, INT32_MAX)), "(-1, 0, -2147483648, 2147483647)");
}

TEST(Vector4Convert, TruncatesTowardZeroAndSaturates) {
	EXPECT_EQ(Vector4i(Vector4(1.9f, -1.9f, 0.5f, -0.5f)), Vector4i(1, -1, 0, 0));
	EXPECT_EQ((Vector4i)Vector4(1.9f, -1.9f, 0.5f, -0.5f), Vector4i(1, -1, 0, 0));
	EXPECT_EQ(Vector4i(Vector4(3e9f, -3e9f, NANF, INFF)), Vector4i(INT32_MAX, INT32_MIN, 0, INT32_MAX));
	EXPECT_EQ(Vector4(Vector4i(1, -2, 3, -4)), Vector4(1, -2, 3, -4));
}

TEST(Vector4i, ElementwiseAndDivision) {
	EXPECT_EQ(Vector4i(7, -7, 2, 0).snappedi(5), Vector4i(5, -5, 0, 0));
	EXPECT_EQ(Vector4i(7, 7, 7, 7).snapped(Vector4i(0, 2, 4, -5)), Vector4i(7, 8, 8, 5));
	EXPECT_EQ(Vector4i(-5, 5, 1, 0).clamp(Vector4i(0, 0, 3, 0), Vector4i(2, 2, 2, 0)), Vector4i(0, 2, 3, 0));
	EXPECT_EQ(Vector4i(-5, 5, 1, 0).clampi(-1, 1), Vector4i(-1, 1, 1, 0));

	ErrorCapture cap;
	EXPECT_EQ(Vector4i(1, 2, 3, 4) / Vector4i(1, 1, 1, 0), Vector4i(1, 2, 3, 0));
	EXPECT_EQ(Vector4i(1, 2, 3, 4) % Vector4i(1, 1, 2, 0), Vector4i(0, 0, 1, 4));
	EXPECT_EQ(Vector4i(INT32_MIN, 0, 0, 0) % -1, Vector4i(0, 0, 0, 0));
	EXPECT_EQ(Vector4i(INT32_MIN, 0, 0, 0) / -1, Vector4i(INT32_MIN, 0, 0, 0));
	EXPECT_EQ(Vector4i(INT32_MAX, 1, 1, 1) + Vector4i(1, 1, 1, 1), Vector4i(INT32_MIN, 2, 2, 2));
	EXPECT_TRUE(cap.reports().empty());
}
