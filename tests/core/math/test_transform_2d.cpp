#include "core/math/transform_2d.h"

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

::testing::AssertionResult near(const Vector2 &p_actual, const Vector2 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

::testing::AssertionResult near(const Transform2D &p_actual, const Transform2D &p_expected, float p_tolerance = 1e-5f) {
	for (int i = 0; i < 3; i++) {
		if (!near(p_actual[i], p_expected[i], p_tolerance)) {
			return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult near_angle(float p_actual, float p_expected, float p_tolerance = 1e-5f) {
	// Angles that differ by a whole turn are the same angle.
	float diff = std::remainder(p_actual - p_expected, 2.0f * (float)M_PI);
	if (std::fabs(diff) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << p_actual << " is not near the angle " << p_expected;
}

const Transform2D SINGULAR(Vector2(1, 1), Vector2(2, 2), Vector2(3, 4));

::testing::AssertionResult reported_det_zero(const ErrorCapture &p_cap) {
	if (p_cap.reports().size() != 1) {
		return ::testing::AssertionFailure() << p_cap.reports().size() << " reports instead of 1";
	}
	const ErrorCapture::Report &r = p_cap.reports()[0];
	if (r.function != "affine_invert" || r.error != "Condition \"det == 0\" is true." || !r.message.empty() || r.type != ERR_HANDLER_ERROR) {
		return ::testing::AssertionFailure() << "report " << r.function << ": " << r.error << " / " << r.message;
	}
	return ::testing::AssertionSuccess();
}

} // namespace

TEST(Transform2DConstruct, RotationScaleSkewAndPosition) {
	EXPECT_TRUE(near(Transform2D(Math_PI / 2, Vector2(1, 2)).xform(Vector2(1, 0)), Vector2(1, 3)));

	const Transform2D t(Math_PI / 2, Vector2(2, 3), 0, Vector2(5, 6));
	EXPECT_TRUE(near(t[0], Vector2(0, 2)));
	EXPECT_TRUE(near(t[1], Vector2(-3, 0)));
	EXPECT_EQ(t[2], Vector2(5, 6));

	// A skew turns the y column further than the x column.
	const Transform2D skewed(0, Vector2(1, 1), Math_PI / 4, Vector2());
	EXPECT_TRUE(near(skewed[0], Vector2(1, 0)));
	EXPECT_TRUE(near(skewed[1], Vector2(-std::sqrt(0.5f), std::sqrt(0.5f))));

	const Transform2D identity;
	EXPECT_EQ(identity, Transform2D(1, 0, 0, 1, 0, 0));
	EXPECT_EQ(identity.xform(Vector2(7, -8)), Vector2(7, -8));
}

TEST(Transform2DDecompose, RotationScaleSkewRoundTrip) {
	struct Case {
		float rotation;
		Vector2 scale;
		float skew;
	};
	const Case cases[] = {
		{ 0, Vector2(1, 1), 0 },
		{ 0.4f, Vector2(2, 3), 0.25f },
		{ 0.4f, Vector2(2, -3), 0.25f }, // mirrored: the sign goes to y
		{ -2.5f, Vector2(0.5f, 1.5f), -0.3f },
		{ 3.0f, Vector2(4, -0.25f), 0 },
	};
	for (const Case &c : cases) {
		const Transform2D t(c.rotation, c.scale, c.skew, Vector2(1, -1));
		EXPECT_TRUE(near_angle(t.get_rotation(), c.rotation)) << text(t);
		EXPECT_TRUE(near(t.get_scale(), c.scale)) << text(t);
		EXPECT_TRUE(near_angle(t.get_skew(), c.skew, 1e-4f)) << text(t);
	}
}

TEST(Transform2DDecompose, MirroredScaleAndSingularBasis) {
	ErrorCapture cap;
	Transform2D t(Vector2(2, 0), Vector2(0, -3), Vector2(1, 1));
	EXPECT_EQ(t.determinant(), -6.0f);
	EXPECT_EQ(t.get_rotation(), 0.0f);
	EXPECT_EQ(t.get_scale(), Vector2(2, -3));

	t.set_rotation(Math_PI / 2);
	EXPECT_TRUE(near_angle(t.get_rotation(), Math_PI / 2));
	EXPECT_TRUE(near(t.get_scale(), Vector2(2, -3)));
	EXPECT_EQ(t.get_origin(), Vector2(1, 1));

	// Without a determinant sign the y scale is 0.
	EXPECT_EQ(SINGULAR.determinant(), 0.0f);
	EXPECT_TRUE(near(SINGULAR.get_scale(), Vector2(std::sqrt(2.0f), 0)));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Transform2DModify, SetScaleSkewAndRotationKeepTheRest) {
	{
		Transform2D t(0.4f, Vector2(2, 3), 0.2f, Vector2(1, 1));
		t.set_scale(Vector2(5, -1));
		EXPECT_TRUE(near_angle(t.get_rotation(), 0.4f));
		EXPECT_TRUE(near_angle(t.get_skew(), 0.2f, 1e-4f));
		EXPECT_TRUE(near(t.get_scale(), Vector2(5, -1)));
	}
	for (const Vector2 scale : { Vector2(2, 3), Vector2(2, -3) }) {
		Transform2D t(0.4f, scale, 0, Vector2(1, 1));
		t.set_skew(0.2f);
		EXPECT_TRUE(near_angle(t.get_skew(), 0.2f, 1e-4f)) << text(scale);
		EXPECT_TRUE(near(t.get_scale(), scale, 1e-4f)) << text(scale);
		EXPECT_TRUE(near_angle(t.get_rotation(), 0.4f)) << text(scale);
		EXPECT_EQ(t.get_origin(), Vector2(1, 1));
	}
	{
		// set_rotation drops any skew.
		Transform2D t(0.4f, Vector2(2, 3), 0.3f, Vector2());
		t.set_rotation(-1);
		EXPECT_TRUE(near_angle(t.get_rotation(), -1));
		EXPECT_TRUE(near_angle(t.get_skew(), 0));
		EXPECT_TRUE(near(t.get_scale(), Vector2(2, 3), 1e-4f));
	}
}

TEST(Transform2DCompose, MultipliesAndMapsPoints) {
	const Transform2D a(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	const Transform2D b(Vector2(0, 1), Vector2(-1, 0), Vector2(1, 1));
	const Transform2D ab = a * b;
	EXPECT_EQ(ab, Transform2D(Vector2(3, 4), Vector2(-1, -2), Vector2(9, 12)));
	for (const Vector2 v : { Vector2(0, 0), Vector2(1, -2), Vector2(0.5f, 3) }) {
		EXPECT_TRUE(near(ab.xform(v), a.xform(b.xform(v)))) << text(v);
	}

	Transform2D in_place = a;
	in_place *= b;
	EXPECT_EQ(in_place, ab);

	EXPECT_EQ(a.basis_xform(Vector2(1, 1)), Vector2(4, 6));
	EXPECT_EQ(a.basis_xform_inv(Vector2(1, 1)), Vector2(3, 7));
	EXPECT_EQ(b.xform_inv(b.xform(Vector2(2, 5))), Vector2(2, 5));

	EXPECT_EQ(a * 2.0f, Transform2D(Vector2(2, 4), Vector2(6, 8), Vector2(10, 12)));
}

TEST(Transform2DInverse, OrthonormalAndAffine) {
	ErrorCapture cap;
	// Rotation by pi/2 with origin (1, 2): the transposed basis and the
	// origin carried back.
	const Transform2D rotation(Vector2(0, 1), Vector2(-1, 0), Vector2(1, 2));
	EXPECT_EQ(rotation.inverse(), Transform2D(Vector2(0, -1), Vector2(1, 0), Vector2(-2, 1)));
	EXPECT_TRUE(near(rotation * rotation.inverse(), Transform2D()));

	const Transform2D general(Vector2(2, 0), Vector2(1, 1), Vector2(3, 4));
	const Transform2D inv = general.affine_inverse();
	EXPECT_EQ(inv, Transform2D(Vector2(0.5f, 0), Vector2(-0.5f, 1), Vector2(0.5f, -4)));
	EXPECT_TRUE(near(general * inv, Transform2D()));
	EXPECT_TRUE(near(inv * general, Transform2D()));

	Transform2D in_place = general;
	in_place.affine_invert();
	EXPECT_EQ(in_place, inv);

	// inverse assumes an orthonormal basis and checks nothing.
	EXPECT_FALSE(near(general * general.inverse(), Transform2D()));
	(void)SINGULAR.inverse();
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Transform2DInverse, SingularIsReportedAndKept) {
	{
		ErrorCapture cap;
		EXPECT_EQ(SINGULAR.affine_inverse(), SINGULAR);
		EXPECT_TRUE(reported_det_zero(cap));
	}
	{
		ErrorCapture cap;
		Transform2D t = SINGULAR;
		t.affine_invert();
		EXPECT_EQ(t, SINGULAR);
		EXPECT_TRUE(reported_det_zero(cap));
	}
}

TEST(Transform2DModify, ParentAndLocalSpace) {
	struct Case {
		const char *name;
		Transform2D result;
		Transform2D expected;
	};
	const Transform2D t(Vector2(2, 0), Vector2(0, 1), Vector2(1, 1));
	const Transform2D m(Vector2(1, 2), Vector2(3, 4), Vector2(1, 1));
	const Transform2D r(Vector2(0, 1), Vector2(-1, 0), Vector2(5, 5));
	const Case cases[] = {
		{ "rotated", t.rotated(Math_PI / 2), Transform2D(Vector2(0, 2), Vector2(-1, 0), Vector2(-1, 1)) },
		{ "rotated_local", t.rotated_local(Math_PI / 2), Transform2D(Vector2(0, 1), Vector2(-2, 0), Vector2(1, 1)) },
		{ "rotated identity", Transform2D(0, Vector2(1, 0)).rotated(Math_PI / 2), Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2(0, 1)) },
		{ "rotated_local identity", Transform2D(0, Vector2(1, 0)).rotated_local(Math_PI / 2), Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2(1, 0)) },
		{ "scaled", m.scaled(Vector2(2, 3)), Transform2D(Vector2(2, 6), Vector2(6, 12), Vector2(2, 3)) },
		{ "scaled_local", m.scaled_local(Vector2(2, 3)), Transform2D(Vector2(2, 4), Vector2(9, 12), Vector2(1, 1)) },
		{ "translated", r.translated(Vector2(1, 2)), Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2(6, 7)) },
		{ "translated_local", r.translated_local(Vector2(1, 2)), Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2(3, 6)) },
		{ "untranslated", r.untranslated(), Transform2D(Vector2(0, 1), Vector2(-1, 0), Vector2()) },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(near(c.result, c.expected)) << c.name;
	}

	// The plain forms multiply from the left, the local forms from the right.
	const Transform2D turn(0.7f, Vector2());
	EXPECT_TRUE(near(m.rotated(0.7f), turn * m));
	EXPECT_TRUE(near(m.rotated_local(0.7f), m * turn));

	// The in-place forms agree with the copies.
	Transform2D in_place = m;
	in_place.rotate(0.7f);
	EXPECT_TRUE(near(in_place, m.rotated(0.7f)));
	in_place = m;
	in_place.scale(Vector2(2, 3));
	EXPECT_EQ(in_place, m.scaled(Vector2(2, 3)));
	in_place = m;
	in_place.scale_basis(Vector2(2, 3));
	EXPECT_EQ(in_place, Transform2D(Vector2(2, 6), Vector2(6, 12), Vector2(1, 1)));
	in_place = r;
	in_place.translate_local(1, 2);
	EXPECT_EQ(in_place, r.translated_local(Vector2(1, 2)));
}

TEST(Transform2DOrthonormalize, GramSchmidt) {
	ErrorCapture cap;
	const Transform2D t(Vector2(3, 4), Vector2(1, 1), Vector2(7, 8));
	const Transform2D o = t.orthonormalized();
	EXPECT_TRUE(near(o, Transform2D(Vector2(0.6f, 0.8f), Vector2(0.8f, -0.6f), Vector2(7, 8))));
	EXPECT_TRUE(cap.reports().empty());

	// A non-finite column warns and becomes zero.
	Transform2D bad(Vector2(INFF, 0), Vector2(0, 1), Vector2());
	bad.orthonormalize();
	EXPECT_EQ(bad[0], Vector2(0, 0));
	EXPECT_EQ(bad[1], Vector2(0, 1));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Vector2 cannot be normalized, the elements must be finite. Making (0, 0) as a fallback.");
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
}

TEST(Transform2DCompare, ConformalApproxSameFinite) {
	struct Case {
		const char *name;
		Transform2D t;
		bool conformal;
	};
	const Case cases[] = {
		{ "identity", Transform2D(), true },
		{ "rotation with uniform scale", Transform2D(0.8f, Vector2(3, 3), 0, Vector2(4, 4)), true },
		{ "mirrored uniform", Transform2D(Vector2(2, 0), Vector2(0, -2), Vector2()), true },
		{ "mirrored rotated", Transform2D(0.8f, Vector2(3, -3), 0, Vector2()), true },
		{ "non-uniform", Transform2D(Vector2(2, 0), Vector2(0, 3), Vector2()), false },
		{ "skewed", Transform2D(0, Vector2(1, 1), 0.3f, Vector2()), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.t.is_conformal(), c.conformal) << c.name;
	}

	const Transform2D t(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6));
	EXPECT_TRUE(t.is_equal_approx(Transform2D(Vector2(1.000001f, 2), Vector2(3, 4), Vector2(5, 6.00001f))));
	EXPECT_FALSE(t.is_equal_approx(Transform2D(Vector2(1, 2), Vector2(3, 4.001f), Vector2(5, 6))));

	const Transform2D with_nan(Vector2(NANF, 0), Vector2(0, 1), Vector2());
	EXPECT_TRUE(with_nan.is_same(with_nan));
	EXPECT_FALSE(with_nan == with_nan);
	EXPECT_TRUE(with_nan != with_nan);
	EXPECT_FALSE(with_nan.is_finite());
	EXPECT_FALSE(Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(0, INFF)).is_finite());
	EXPECT_TRUE(t.is_finite());
}

TEST(Transform2DInterpolate, EndsAndMidpoint) {
	const Transform2D from(0.3f, Vector2(1, 2), 0.1f, Vector2(1, 1));
	const Transform2D to(1.2f, Vector2(3, 0.5f), -0.2f, Vector2(5, -3));

	// The ends are rebuilt through the constructor, so they match the
	// decomposition rather than bit for bit.
	EXPECT_TRUE(near(from.interpolate_with(to, 0), from, 1e-5f));
	EXPECT_TRUE(near(from.interpolate_with(to, 1), to, 1e-5f));

	const Transform2D mid = Transform2D(0, Vector2(1, 1), 0, Vector2()).interpolate_with(Transform2D(Math_PI / 2, Vector2(3, 5), 0, Vector2(4, -2)), 0.5f);
	EXPECT_TRUE(near(mid, Transform2D(Math_PI / 4, Vector2(2, 3), 0, Vector2(2, -1))));

	// The rotation takes the shorter arc: 3 to -3 passes through pi, not 0.
	const Transform2D arc = Transform2D(3, Vector2()).interpolate_with(Transform2D(-3, Vector2()), 0.5f);
	EXPECT_TRUE(near(arc[0], Vector2(-1, 0), 1e-5f));
}

TEST(Transform2DLookingAt, TurnsTheXAxisToTheTarget) {
	struct Case {
		const char *name;
		Transform2D t;
		Vector2 target;
		float rotation;
	};
	const Case cases[] = {
		{ "scaled", Transform2D(0, Vector2(2, 2), 0, Vector2(1, 1)), Vector2(1, 5), Math_PI / 2 },
		{ "rotated", Transform2D(Math_PI / 2, Vector2()), Vector2(-3, 0), Math_PI },
		{ "mirrored", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2()), Vector2(0, 2), Math_PI / 2 },
		{ "behind", Transform2D(0, Vector2(3, 3)), Vector2(3, 2), -Math_PI / 2 },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		const Transform2D r = c.t.looking_at(c.target);
		// Same origin, unit scale, no skew.
		EXPECT_TRUE(near(r, Transform2D(c.rotation, c.t.get_origin()))) << c.name << ": " << text(r);
	}
	EXPECT_TRUE(cap.reports().empty());

	// A singular transform is reported and used uninverted.
	(void)SINGULAR.looking_at(Vector2(1, 0));
	EXPECT_TRUE(reported_det_zero(cap));
}

TEST(Transform2DRect, BoundsOfTheMappedCorners) {
	ErrorCapture cap;
	const Transform2D quarter(Math_PI / 2, Vector2());
	EXPECT_TRUE(near(quarter.xform(Rect2(0, 0, 2, 1)).position, Vector2(-1, 0)));
	EXPECT_TRUE(near(quarter.xform(Rect2(0, 0, 2, 1)).size, Vector2(1, 2)));
	EXPECT_TRUE(near(quarter.xform_inv(Rect2(-1, 0, 1, 2)).position, Vector2(0, 0)));
	EXPECT_TRUE(near(quarter.xform_inv(Rect2(-1, 0, 1, 2)).size, Vector2(2, 1)));

	// At 45 degrees the unit square's bounds are the diamond's.
	const Rect2 diamond = Transform2D(Math_PI / 4, Vector2(10, 0)).xform(Rect2(0, 0, 1, 1));
	const float h = std::sqrt(0.5f);
	EXPECT_TRUE(near(diamond.position, Vector2(10 - h, 0)));
	EXPECT_TRUE(near(diamond.size, Vector2(2 * h, 2 * h)));

	// A mirroring transform still gives a non-negative size, and nothing is
	// reported.
	const Rect2 mirrored = Transform2D(Vector2(-1, 0), Vector2(0, -1), Vector2()).xform(Rect2(1, 1, 2, 3));
	EXPECT_EQ(mirrored, Rect2(-3, -4, 2, 3));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Transform2DText, Columns) {
	EXPECT_EQ(text(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]");
	EXPECT_EQ(text(Transform2D(Vector2(1.5f, -2), Vector2(0, 3), Vector2(10, 0.25f))), "[X: (1.5, -2.0), Y: (0.0, 3.0), O: (10.0, 0.25)]");
}
