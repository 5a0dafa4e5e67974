#include "core/math/vector3.h"
#include "core/math/vector3i.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <bit>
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

::testing::AssertionResult near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance && std::fabs(p_actual.z - p_expected.z) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

::testing::AssertionResult near(const Vector2 &p_actual, const Vector2 &p_expected, float p_tolerance = 1e-6f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

// Unit vectors spread over the sphere, the poles and the axes included.
std::vector<Vector3> sphere_samples() {
	std::vector<Vector3> out = {
		Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)
	};
	for (int i = 1; i < 12; i++) {
		const float polar = Math_PI * i / 12;
		for (int j = 0; j < 16; j++) {
			const float azimuth = Math_TAU * j / 16;
			out.push_back(Vector3(std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)));
		}
	}
	return out;
}

const float TANGENT_BIAS = std::bit_cast<float>(0x38000100u);

} // namespace

TEST(Vector3Normalize, ZeroStaysZeroAndNonFiniteWarns) {
	struct Case {
		Vector3 input;
		Vector3 expected;
		bool warns;
	};
	const Case cases[] = {
		{ Vector3(2, 3, 6), Vector3(2.0f / 7, 3.0f / 7, 6.0f / 7), false },
		{ Vector3(0, 0, 0), Vector3(0, 0, 0), false },
		{ Vector3(0, 0, -4), Vector3(0, 0, -1), false },
		{ Vector3(1, NANF, 0), Vector3(0, 0, 0), true },
		{ Vector3(1, 0, -INFF), Vector3(0, 0, 0), true },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_TRUE(near(c.input.normalized(), c.expected)) << text(c.input);
		if (c.warns) {
			ASSERT_EQ(cap.reports().size(), 1u);
			const ErrorCapture::Report &r = cap.reports()[0];
			EXPECT_EQ(r.function, "normalize");
			EXPECT_EQ(r.error, "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.");
			EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
		} else {
			EXPECT_TRUE(cap.reports().empty()) << text(c.input);
		}
	}
	EXPECT_TRUE(Vector3(2, 3, 6).normalized().is_normalized());
	EXPECT_FALSE(Vector3(1, 1, 0).is_normalized());
	EXPECT_TRUE(near(Vector3(1, 1, 1).direction_to(Vector3(3, 1, 1)), Vector3(1, 0, 0)));
}

TEST(Vector3Measures, CrossAnglesAndLengths) {
	EXPECT_EQ(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
	EXPECT_EQ(Vector3(0, 1, 0).cross(Vector3(1, 0, 0)), Vector3(0, 0, -1));
	EXPECT_EQ(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), Vector3(-3, 6, -3));
	EXPECT_FLOAT_EQ(Vector3(1, 2, 3).dot(Vector3(4, 5, 6)), 32);
	EXPECT_FLOAT_EQ(Vector3(2, 3, 6).length(), 7);
	EXPECT_FLOAT_EQ(Vector3(1, 1, 1).distance_to(Vector3(3, 4, 7)), 7);
	EXPECT_FLOAT_EQ(Vector3(1, 1, 1).distance_squared_to(Vector3(3, 4, 7)), 49);

	EXPECT_NEAR(Vector3(1, 0, 0).angle_to(Vector3(0, 1, 0)), Math_PI_2, 1e-6);
	EXPECT_NEAR(Vector3(1, 0, 0).angle_to(Vector3(-2, 0, 0)), Math_PI, 1e-6);
	EXPECT_NEAR(Vector3(1, 0, 0).angle_to(Vector3(3, 0, 0)), 0, 1e-6);
	EXPECT_NEAR(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, 1)), Math_PI_2, 1e-6);
	EXPECT_NEAR(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), -Math_PI_2, 1e-6);

	const Vector3 inv = Vector3(2, -4, 0).inverse();
	EXPECT_EQ(inv.x, 0.5f);
	EXPECT_EQ(inv.y, -0.25f);
	EXPECT_TRUE(std::isinf(inv.z));
}

TEST(Vector3Length, LimitLengthAndMoveToward) {
	EXPECT_TRUE(near(Vector3(2, 3, 6).limit_length(3.5f), Vector3(1, 1.5f, 3)));
	EXPECT_EQ(Vector3(2, 3, 6).limit_length(7), Vector3(2, 3, 6));
	EXPECT_EQ(Vector3().limit_length(1), Vector3());
	EXPECT_TRUE(near(Vector3(0, 0, 0).move_toward(Vector3(0, 10, 0), 3), Vector3(0, 3, 0)));
	EXPECT_EQ(Vector3(0, 0, 0).move_toward(Vector3(0, 10, 0), 30), Vector3(0, 10, 0));
	EXPECT_EQ(Vector3(0, 0, 0).move_toward(Vector3(0, 0, 0.000001f), 0), Vector3(0, 0, 0.000001f));
}

TEST(Vector3Normal, SlideReflectBounceAndTheirReports) {
	ErrorCapture cap;
	EXPECT_EQ(Vector3(1, 1, 1).slide(Vector3(0, 1, 0)), Vector3(1, 0, 1));
	EXPECT_EQ(Vector3(1, 1, 1).reflect(Vector3(0, 1, 0)), Vector3(-1, 1, -1));
	EXPECT_EQ(Vector3(1, 1, 1).bounce(Vector3(0, 1, 0)), Vector3(1, -1, 1));
	EXPECT_TRUE(cap.reports().empty());

	struct Case {
		const char *function;
		Vector3 (Vector3::*op)(const Vector3 &) const;
	};
	const Case cases[] = {
		{ "slide", &Vector3::slide },
		{ "reflect", &Vector3::reflect },
		{ "reflect", &Vector3::bounce },
	};
	for (const Case &c : cases) {
		cap.clear();
		EXPECT_EQ((Vector3(1, 2, 3).*c.op)(Vector3(0, 2, 0)), Vector3());
		ASSERT_EQ(cap.reports().size(), 1u);
		const ErrorCapture::Report &r = cap.reports()[0];
		EXPECT_EQ(r.function, c.function);
		EXPECT_EQ(r.error, "Condition \"!p_normal.is_normalized()\" is true. Returning: Vector3()");
		EXPECT_EQ(r.message, "The normal Vector3 (0.0, 2.0, 0.0) must be normalized.");
	}
}

TEST(Vector3Perpendicular, UnitAndPerpendicularForAnyNonZeroVector) {
	const Vector3 inputs[] = {
		Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 5), Vector3(1, 2, 3), Vector3(-1, -1, -1),
		Vector3(1e-3f, 0, 0), Vector3(1e6f, -1e6f, 3), Vector3(0.3f, 0.3f, 0.3f)
	};
	ErrorCapture cap;
	for (const Vector3 &v : inputs) {
		const Vector3 p = v.get_any_perpendicular();
		EXPECT_TRUE(p.is_normalized()) << text(v) << " gave " << text(p);
		EXPECT_NEAR(p.dot(v.normalized()), 0, 1e-6) << text(v) << " gave " << text(p);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Vector3Perpendicular, ZeroVectorIsRefused) {
	for (const Vector3 &v : { Vector3(), Vector3(0.000009f, 0, -0.000009f) }) {
		ErrorCapture cap;
		EXPECT_EQ(v.get_any_perpendicular(), Vector3(0, 0, 0));
		ASSERT_EQ(cap.reports().size(), 1u);
		const ErrorCapture::Report &r = cap.reports()[0];
		EXPECT_EQ(r.function, "get_any_perpendicular");
		EXPECT_EQ(r.error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
		EXPECT_EQ(r.message, "The Vector3 must not be zero.");
	}
}

TEST(Vector3Octahedral, EncodesAxesToKnownPoints) {
	struct Case {
		Vector3 n;
		Vector2 uv;
	};
	const Case cases[] = {
		{ Vector3(0, 0, 1), Vector2(0.5f, 0.5f) },
		{ Vector3(0, 0, -1), Vector2(1, 1) },
		{ Vector3(1, 0, 0), Vector2(1, 0.5f) },
		{ Vector3(-1, 0, 0), Vector2(0, 0.5f) },
		{ Vector3(0, -1, 0), Vector2(0.5f, 0) },
		{ Vector3(0, 3, 0), Vector2(0.5f, 1) }, // length does not matter
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(near(c.n.octahedron_encode(), c.uv)) << text(c.n);
		EXPECT_TRUE(near(Vector3::octahedron_decode(c.uv), c.n.normalized())) << text(c.uv);
	}
	// The zero vector divides by zero; nothing is reported.
	ErrorCapture cap;
	const Vector2 zero = Vector3().octahedron_encode();
	EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Vector3Octahedral, RoundTripsOverTheSphere) {
	for (const Vector3 &n : sphere_samples()) {
		const Vector2 uv = n.octahedron_encode();
		EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << text(n) << " gave " << text(uv);
		EXPECT_TRUE(near(Vector3::octahedron_decode(uv), n, 2e-6f)) << text(n);
	}
}

TEST(Vector3Octahedral, TangentEncodingCarriesTheSign) {
	EXPECT_NEAR(TANGENT_BIAS, 1.0f / 32767.0f, 1e-12);
	EXPECT_FLOAT_EQ(Vector3(0, 0, 1).octahedron_tangent_encode(1).y, 0.75f);
	EXPECT_FLOAT_EQ(Vector3(0, 0, 1).octahedron_tangent_encode(-1).y, 0.25f);
	EXPECT_FLOAT_EQ(Vector3(0, -1, 0).octahedron_tangent_encode(1).y, 0.5f + TANGENT_BIAS / 2);
	EXPECT_FLOAT_EQ(Vector3(0, -1, 0).octahedron_tangent_encode(-1).y, 0.5f - TANGENT_BIAS / 2);
	EXPECT_FLOAT_EQ(Vector3(0, 0, 1).octahedron_tangent_encode(1).x, 0.5f);

	float sign = 0;
	EXPECT_TRUE(near(Vector3::octahedron_tangent_decode(Vector2(0.5f, 0.75f), &sign), Vector3(0, 0, 1)));
	EXPECT_EQ(sign, 1.0f);
	EXPECT_TRUE(near(Vector3::octahedron_tangent_decode(Vector2(0.5f, 0.25f), &sign), Vector3(0, 0, 1)));
	EXPECT_EQ(sign, -1.0f);

	// Round trips for both signs wherever the encoded y is above the bias.
	for (const Vector3 &n : sphere_samples()) {
		if (n.octahedron_encode().y < TANGENT_BIAS) {
			continue;
		}
		for (float s : { 1.0f, -1.0f }) {
			float decoded_sign = 0;
			const Vector3 back = Vector3::octahedron_tangent_decode(n.octahedron_tangent_encode(s), &decoded_sign);
			EXPECT_TRUE(near(back, n, 2e-6f)) << text(n) << " sign " << s;
			EXPECT_EQ(decoded_sign, s) << text(n);
		}
	}
}

TEST(Vector3Elementwise, AxisIndicesTieAsDocumented) {
	struct Case {
		int x, y, z;
		int min_axis, max_axis;
	};
	const Case cases[] = {
		{ 1, 1, 1, Vector3::AXIS_Z, Vector3::AXIS_X },
		{ 2, 1, 1, Vector3::AXIS_Z, Vector3::AXIS_X },
		{ 1, 1, 2, Vector3::AXIS_Y, Vector3::AXIS_Z },
		{ 1, 2, 3, Vector3::AXIS_X, Vector3::AXIS_Z },
		{ 3, 2, 1, Vector3::AXIS_Z, Vector3::AXIS_X },
		{ 2, 3, 3, Vector3::AXIS_X, Vector3::AXIS_Y },
		{ 1, 3, 2, Vector3::AXIS_X, Vector3::AXIS_Y },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Vector3i(c.x, c.y, c.z).min_axis_index(), c.min_axis) << c.x << "," << c.y << "," << c.z;
		EXPECT_EQ(Vector3i(c.x, c.y, c.z).max_axis_index(), c.max_axis) << c.x << "," << c.y << "," << c.z;
		EXPECT_EQ(Vector3(c.x, c.y, c.z).min_axis_index(), c.min_axis) << c.x << "," << c.y << "," << c.z;
		EXPECT_EQ(Vector3(c.x, c.y, c.z).max_axis_index(), c.max_axis) << c.x << "," << c.y << "," << c.z;
	}
}

TEST(Vector3Elementwise, SnapPosmodClampAndRounding) {
	EXPECT_EQ(Vector3(1, 1, 1).snapped(Vector3(0, 0.5f, 2)), Vector3(1, 1, 2));
	EXPECT_EQ(Vector3(7.5f, -7.5f, 2.4f).snappedf(5), Vector3(10, -5, 0));
	Vector3 v(0.3f, 0.7f, -0.2f);
	v.snapf(0.5f);
	EXPECT_EQ(v, Vector3(0.5f, 0.5f, 0));
	v = Vector3(3, 3, 3);
	v.snap(Vector3(2, 4, 0));
	EXPECT_EQ(v, Vector3(4, 4, 3));

	const Vector3 wrapped = Vector3(-3, 5, -7).posmod(3);
	EXPECT_EQ(wrapped, Vector3(0, 2, 2));
	EXPECT_FALSE(std::signbit(wrapped.x));
	EXPECT_EQ(Vector3(5, 5, 5).posmodv(Vector3(3, -3, 5)), Vector3(2, -1, 0));

	EXPECT_EQ(Vector3(-5, 5, 0.5f).clampf(0, 1), Vector3(0, 1, 0.5f));
	EXPECT_EQ(Vector3(0, 10, 5).clamp(Vector3(3, 0, 0), Vector3(1, 2, 10)), Vector3(3, 2, 5));
	EXPECT_EQ(Vector3(-1.5f, 2.5f, 0.2f).round(), Vector3(-2, 3, 0));
	EXPECT_EQ(Vector3(-1.5f, 2.5f, 0.2f).floor(), Vector3(-2, 2, 0));
	EXPECT_EQ(Vector3(-1.5f, 2.5f, 0.2f).ceil(), Vector3(-1, 3, 1));
	EXPECT_EQ(Vector3(-1.5f, 0, 2).sign(), Vector3(-1, 0, 1));
	EXPECT_EQ(Vector3(-1.5f, 0, 2).abs(), Vector3(1.5f, 0, 2));

	EXPECT_TRUE(Vector3(1, 100, 1000).is_equal_approx(Vector3(1.000009f, 100.0009f, 1000.009f)));
	EXPECT_FALSE(Vector3(1, 100, 1000).is_equal_approx(Vector3(1, 100, 1000.02f)));
	EXPECT_TRUE(Vector3(0.000009f, 0, -0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector3(0, 0, NANF).is_finite());
	EXPECT_TRUE(Vector3(0, NANF, 1).is_same(Vector3(0, NANF, 1)));
	EXPECT_FALSE(Vector3(0, NANF, 1).is_same(Vector3(0, 0, 1)));
}

TEST(Vector3Compare, LexicographicOrder) {
	EXPECT_TRUE(Vector3(1, 9, 9) < Vector3(2, 0, 0));
	EXPECT_TRUE(Vector3(1, 1, 9) < Vector3(1, 2, 0));
	EXPECT_TRUE(Vector3(1, 1, 1) < Vector3(1, 1, 2));
	EXPECT_TRUE(Vector3(1, 1, 1) <= Vector3(1, 1, 1));
	EXPECT_FALSE(Vector3(1, 1, 1) < Vector3(1, 1, 1));
	EXPECT_FALSE(Vector3(1, 1, NANF) <= Vector3(1, 1, NANF));
	EXPECT_TRUE(Vector3i(1, 1, 1) < Vector3i(1, 1, 2));
	EXPECT_TRUE(Vector3i(1, 2, 0) > Vector3i(1, 1, 9));
	EXPECT_TRUE(Vector3i(1, 2, 0) >= Vector3i(1, 2, 0));
}

TEST(Vector3Text, RealAndIntegerForms) {
	EXPECT_EQ(text(Vector3(1.5f, -2, 0)), "(1.5, -2.0, 0.0)");
	EXPECT_EQ(text(Vector3(0.1f, NANF, -INFF)), "(0.1, nan, -inf)");
	EXPECT_EQ(text(Vector3i(1, -2, 3)), "(1, -2, 3)");
}

TEST(Vector3Convert, TruncatesTowardZeroAndSaturates) {
	EXPECT_EQ(Vector3i(Vector3(1.9f, -1.9f, 0.5f)), Vector3i(1, -1, 0));
	EXPECT_EQ(Vector3i(Vector3(3e9f, -3e9f, NANF)), Vector3i(INT32_MAX, INT32_MIN, 0));
	EXPECT_EQ(Vector3(Vector3i(1, -2, 3)), Vector3(1, -2, 3));
}

TEST(Vector3i, MeasuresUseSixtyFourBitDifferences) {
	EXPECT_EQ(Vector3i(2, 3, 6).length_squared(), 49);
	EXPECT_DOUBLE_EQ(Vector3i(2, 3, 6).length(), 7.0);
	EXPECT_DOUBLE_EQ(Vector3i(INT32_MIN, INT32_MIN, INT32_MIN).length(), 2147483648.0 * std::sqrt(3.0));
	EXPECT_EQ(Vector3i(1, 1, 1).distance_squared_to(Vector3i(3, 4, 7)), 49);
	// The difference 3e9 does not fit 32 bits but is taken in 64.
	EXPECT_EQ(Vector3i(-1500000000, 0, 0).distance_squared_to(Vector3i(1500000000, 0, 0)), 9000000000000000000LL);
	EXPECT_DOUBLE_EQ(Vector3i(-1500000000, 0, 0).distance_to(Vector3i(1500000000, 0, 0)), 3e9);
	EXPECT_DOUBLE_EQ(Vector3i(INT32_MIN, INT32_MIN, INT32_MIN).distance_to(Vector3i(INT32_MAX, INT32_MAX, INT32_MAX)), 4294967295.0 * std::sqrt(3.0));
}

TEST(Vector3i, ElementwiseAndDivision) {
	EXPECT_EQ(Vector3i(1, 5, -2).min(Vector3i(3, 2, 0)), Vector3i(1, 2, -2));
	EXPECT_EQ(Vector3i(1, 5, -2).mini(0), Vector3i(0, 0, -2));
	EXPECT_EQ(Vector3i(1, 5, -2).max(Vector3i(3, 2, 0)), Vector3i(3, 5, 0));
	EXPECT_EQ(Vector3i(1, 5, -2).maxi(0), Vector3i(1, 5, 0));
	EXPECT_EQ(Vector3i(-5, 5, 1).clamp(Vector3i(0, 0, 3), Vector3i(2, 2, 2)), Vector3i(0, 2, 3));
	EXPECT_EQ(Vector3i(-5, 5, 1).clampi(-1, 1), Vector3i(-1, 1, 1));
	EXPECT_EQ(Vector3i(7, -7, 2).snappedi(5), Vector3i(5, -5, 0));
	EXPECT_EQ(Vector3i(7, 7, 7).snapped(Vector3i(0, 2, 4)), Vector3i(7, 8, 8));

	ErrorCapture cap;
	EXPECT_EQ(Vector3i(7, 8, 9) / Vector3i(2, 0, -1), Vector3i(3, 0, -9));
	EXPECT_EQ(Vector3i(7, 8, 9) % Vector3i(2, 0, -1), Vector3i(1, 8, 0));
	EXPECT_EQ(Vector3i(INT32_MIN, 1, 2) / -1, Vector3i(INT32_MIN, -1, -2));
	EXPECT_EQ(Vector3i(4, 6, 8) / 0, Vector3i(0, 0, 0));
	EXPECT_EQ(Vector3i(4, 6, 8) % 0, Vector3i(4, 6, 8));
	EXPECT_TRUE(cap.reports().empty());
}
