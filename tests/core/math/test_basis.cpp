#include "core/math/basis.h"

#include "tests/core/math/rotation_test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace rotation_test;

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();

struct Mat3d {
	double m[3][3];
};

Mat3d mul(const Mat3d &p_a, const Mat3d &p_b) {
	Mat3d r{};
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			for (int k = 0; k < 3; k++) {
				r.m[i][j] += p_a.m[i][k] * p_b.m[k][j];
			}
		}
	}
	return r;
}

// The elementary rotations, written out from their definitions, composed in
// double precision in the order that the name of the Euler order gives.
Basis reference_euler(const Vector3 &p_euler, EulerOrder p_order) {
	const double cx = std::cos((double)p_euler.x), sx = std::sin((double)p_euler.x);
	const double cy = std::cos((double)p_euler.y), sy = std::sin((double)p_euler.y);
	const double cz = std::cos((double)p_euler.z), sz = std::sin((double)p_euler.z);
	const Mat3d X = { { { 1, 0, 0 }, { 0, cx, -sx }, { 0, sx, cx } } };
	const Mat3d Y = { { { cy, 0, sy }, { 0, 1, 0 }, { -sy, 0, cy } } };
	const Mat3d Z = { { { cz, -sz, 0 }, { sz, cz, 0 }, { 0, 0, 1 } } };
	Mat3d r;
	switch (p_order) {
		case EULER_ORDER_XYZ:
			r = mul(mul(X, Y), Z);
			break;
		case EULER_ORDER_XZY:
			r = mul(mul(X, Z), Y);
			break;
		case EULER_ORDER_YXZ:
			r = mul(mul(Y, X), Z);
			break;
		case EULER_ORDER_YZX:
			r = mul(mul(Y, Z), X);
			break;
		case EULER_ORDER_ZXY:
			r = mul(mul(Z, X), Y);
			break;
		default:
			r = mul(mul(Z, Y), X);
			break;
	}
	return Basis((float)r.m[0][0], (float)r.m[0][1], (float)r.m[0][2], (float)r.m[1][0], (float)r.m[1][1], (float)r.m[1][2], (float)r.m[2][0], (float)r.m[2][1], (float)r.m[2][2]);
}

const EulerOrder ALL_ORDERS[] = { EULER_ORDER_XYZ, EULER_ORDER_XZY, EULER_ORDER_YXZ, EULER_ORDER_YZX, EULER_ORDER_ZXY, EULER_ORDER_ZYX };

// Index of the middle rotation of each order (its angle is the one limited
// to +-90 degrees).
int middle_axis(EulerOrder p_order) {
	switch (p_order) {
		case EULER_ORDER_XYZ:
		case EULER_ORDER_ZYX:
			return 1;
		case EULER_ORDER_XZY:
		case EULER_ORDER_YZX:
			return 2;
		default:
			return 0;
	}
}

} // namespace

TEST(BasisEuler, EveryOrderMatchesTheProductOfElementaryRotations) {
	const Vector3 angles[] = { Vector3(0.3f, -0.4f, 1.2f), Vector3(-2.5f, 0.7f, 0.1f), Vector3(1.0f, 1.0f, -3.0f), Vector3(0, 0, 0) };
	for (EulerOrder order : ALL_ORDERS) {
		for (const Vector3 &e : angles) {
			SCOPED_TRACE(testing::Message() << "order " << order << " angles " << text(e));
			const Basis b = Basis::from_euler(e, order);
			EXPECT_TRUE(near(b, reference_euler(e, order), 2e-6f));
			EXPECT_TRUE(b.is_rotation());
		}
	}
}

TEST(BasisEuler, RoundTripsWhileTheMiddleAngleIsInsideNinetyDegrees) {
	const float middles[] = { -1.5f, -0.8f, 0.0f, 0.25f, 1.5f };
	for (EulerOrder order : ALL_ORDERS) {
		for (float mid : middles) {
			Vector3 e(0.9f, -2.1f, 2.7f);
			e[middle_axis(order)] = mid;
			SCOPED_TRACE(testing::Message() << "order " << order << " angles " << text(e));
			const Basis b = Basis::from_euler(e, order);
			EXPECT_TRUE(near(b.get_euler(order), e, 2e-4f));
			// Through the quaternion's own conversion as well.
			EXPECT_TRUE(near(Basis(b.get_quaternion()).get_euler(order), e, 2e-4f));
		}
	}
}

TEST(BasisEuler, GimbalLockStillReproducesTheMatrix) {
	// With the middle angle at +-90 degrees only the sum (or difference) of
	// the outer angles is defined; the angles read back rebuild the matrix.
	for (EulerOrder order : ALL_ORDERS) {
		for (float sign : { 1.0f, -1.0f }) {
			Vector3 e(0.4f, -0.3f, 0.2f);
			e[middle_axis(order)] = sign * PI / 2;
			SCOPED_TRACE(testing::Message() << "order " << order << " angles " << text(e));
			const Basis b = reference_euler(e, order);
			const Vector3 back = b.get_euler(order);
			EXPECT_FLOAT_EQ(back[middle_axis(order)], sign * PI / 2);
			EXPECT_TRUE(near(Basis::from_euler(back, order), b, 1e-5f));
		}
	}

	// Order XYZ at exactly 90 degrees about Y: x from atan2(m21, m11), z zero.
	Basis b(0, 0, 1, 0, 1, 0, -1, 0, 0);
	b.rows[2][1] = 0.6f;
	b.rows[1][1] = 0.8f;
	const Vector3 e = b.get_euler(EULER_ORDER_XYZ);
	EXPECT_FLOAT_EQ(e.x, std::atan2(0.6f, 0.8f));
	EXPECT_FLOAT_EQ(e.y, Math_PI / 2);
	EXPECT_EQ(e.z, 0);
}

TEST(BasisEuler, PureSingleAxisRotationsTakeTheShortcut) {
	// Pure Y rotation in order XYZ and pure X rotation in order YXZ are read
	// with one atan2, so the other two angles are exactly zero.
	const float angle = 2.0f;
	const Basis y_rot(std::cos(angle), 0, std::sin(angle), 0, 1, 0, -std::sin(angle), 0, std::cos(angle));
	const Vector3 ey = y_rot.get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(ey.x, 0);
	EXPECT_FLOAT_EQ(ey.y, std::atan2(std::sin(angle), std::cos(angle)));
	EXPECT_EQ(ey.z, 0);

	const Basis x_rot(1, 0, 0, 0, std::cos(angle), -std::sin(angle), 0, std::sin(angle), std::cos(angle));
	const Vector3 ex = x_rot.get_euler(EULER_ORDER_YXZ);
	EXPECT_FLOAT_EQ(ex.x, std::atan2(std::sin(angle), std::cos(angle)));
	EXPECT_EQ(ex.y, 0);
	EXPECT_EQ(ex.z, 0);
}

TEST(BasisEuler, InvalidOrderIsReported) {
	ErrorCapture cap;
	const Basis b = Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f));
	EXPECT_EQ(b.get_euler((EulerOrder)6), Vector3());
	EXPECT_TRUE(reported_once(cap, "get_euler", "Method/function failed. Returning: Vector3()", "Invalid parameter for get_euler(order)"));

	cap.clear();
	Basis c = b;
	c.set_euler(Vector3(1, 2, 3), (EulerOrder)6);
	EXPECT_EQ(c, b);
	EXPECT_TRUE(reported_once(cap, "set_euler", "Method/function failed.", "Invalid Euler order parameter."));
}

TEST(BasisEuler, NormalizedFormReadsTheRotationOfScaledAndMirroredBases) {
	const Vector3 e(0.3f, 0.5f, -0.7f);
	const Basis r = Basis::from_euler(e);
	EXPECT_TRUE(near(r.scaled_local(Vector3(2, 3, 4)).get_euler_normalized(), e, 1e-5f));
	EXPECT_TRUE(near(r.scaled_local(Vector3(-2, -2, -2)).get_euler_normalized(), e, 1e-5f));
}

TEST(BasisInvert, InverseTimesMatrixIsTheIdentity) {
	const Basis cases[] = {
		Basis(2, 0, 0, 0, 4, 0, 0, 0, 8),
		Basis(1, 2, 3, 0, 1, 4, 5, 6, 0),
		Basis::from_euler(Vector3(0.3f, 1.1f, -0.2f)).scaled(Vector3(0.5f, 3, 7)),
		// Nearly singular, but not exactly: still inverted.
		Basis(1, 2, 3, 4, 5, 6, 7, 8, 9.01f),
	};
	for (const Basis &b : cases) {
		SCOPED_TRACE(text(b));
		const Basis inv = b.inverse();
		EXPECT_TRUE(near(inv * b, Basis(), 2e-3f));
		EXPECT_TRUE(near(b * inv, Basis(), 2e-3f));
	}
	EXPECT_EQ(Basis(2, 0, 0, 0, 4, 0, 0, 0, 8).inverse(), Basis(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f));
	EXPECT_EQ(Basis(1, 2, 0, 0, 1, 0, 0, 0, 1).inverse(), Basis(1, -2, 0, 0, 1, 0, 0, 0, 1));
}

TEST(BasisInvert, SingularMatrixIsReportedAndKept) {
	ErrorCapture cap;
	Basis b(1, 2, 3, 2, 4, 6, 0, 1, 1);
	const Basis before = b;
	b.invert();
	EXPECT_EQ(b, before);
	EXPECT_TRUE(reported_once(cap, "invert", "Condition \"det == 0\" is true.", ""));

	cap.clear();
	EXPECT_EQ(before.inverse(), before);
	EXPECT_EQ(cap.reports().size(), 1u);
}

TEST(BasisAlgebra, ProductTransposeAndDeterminant) {
	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 10);
	const Basis b(-1, 0, 2, 3, 1, -2, 0, 4, 1);
	// Row by column, worked out by hand.
	EXPECT_EQ(a * b, Basis(5, 14, 1, 11, 29, 4, 17, 48, 8));
	EXPECT_EQ(a.transposed(), Basis(1, 4, 7, 2, 5, 8, 3, 6, 10));
	EXPECT_FLOAT_EQ(a.determinant(), -3);
	EXPECT_EQ(a.xform(Vector3(1, -1, 2)), Vector3(5, 11, 19));
	EXPECT_EQ(a.xform_inv(Vector3(1, -1, 2)), Vector3(11, 13, 17));
	EXPECT_FLOAT_EQ(a.tdotx(Vector3(1, -1, 2)), 11);
	EXPECT_FLOAT_EQ(a.tdoty(Vector3(1, -1, 2)), 13);
	EXPECT_FLOAT_EQ(a.tdotz(Vector3(1, -1, 2)), 17);
	// The columns are the axes.
	EXPECT_EQ(a.get_column(1), Vector3(2, 5, 8));
	EXPECT_EQ(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Basis(1, 4, 7, 2, 5, 8, 3, 6, 9));
}

TEST(BasisScale, SignedScaleFollowsTheDeterminant) {
	const Basis r = Basis::from_euler(Vector3(0.4f, -0.9f, 0.3f));
	EXPECT_TRUE(near(r.scaled_local(Vector3(2, 3, 4)).get_scale(), Vector3(2, 3, 4)));
	// A mirror makes all three components negative, whichever axis flipped.
	EXPECT_TRUE(near(r.scaled_local(Vector3(2, -3, 4)).get_scale(), Vector3(-2, -3, -4)));
	EXPECT_TRUE(near(r.scaled_local(Vector3(2, -3, 4)).get_scale_abs(), Vector3(2, 3, 4)));
	const Basis singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
	EXPECT_EQ(singular.get_scale(), Vector3());
	EXPECT_EQ(singular.get_scale_local(), Vector3());

	// The local form measures the rows.
	const Basis rows_scaled = r.scaled(Vector3(2, 3, 4));
	EXPECT_TRUE(near(rows_scaled.get_scale_local(), Vector3(2, 3, 4), 2e-6f));
	EXPECT_TRUE(near(Basis(-1, 0, 0, 0, 2, 0, 0, 0, 3).get_scale_local(), Vector3(-1, -2, -3)));
	EXPECT_NEAR(rows_scaled.get_uniform_scale(), 3, 1e-6f);
}

TEST(BasisScale, ScaleFormsMultiplyRowsOrColumns) {
	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	EXPECT_EQ(a.scaled(Vector3(2, 3, 4)), Basis(2, 4, 6, 12, 15, 18, 28, 32, 36));
	EXPECT_EQ(a.scaled_local(Vector3(2, 3, 4)), Basis(2, 6, 12, 8, 15, 24, 14, 24, 36));
	EXPECT_EQ(Basis::from_scale(Vector3(2, 3, 4)), Basis(2, 0, 0, 0, 3, 0, 0, 0, 4));
	Basis b = a;
	b.scale(Vector3(2, 3, 4));
	EXPECT_EQ(b, a.scaled(Vector3(2, 3, 4)));
	b = a;
	b.scale_local(Vector3(2, 3, 4));
	EXPECT_EQ(b, a.scaled_local(Vector3(2, 3, 4)));
}

TEST(BasisScale, OrthogonalScaleSharesTheChangeAmongTheAxes) {
	// Identity: each axis takes its own component.
	EXPECT_TRUE(near(Basis().scaled_orthogonal(Vector3(2, 3, 4)), Basis::from_scale(Vector3(2, 3, 4))));
	// A quarter turn about Z: the change (1, 2, 3) expressed in the basis's
	// frame is (2, -1, 3), so the columns are scaled by (3, 0, 4).
	const Basis quarter(Vector3(0, 0, 1), PI / 2);
	EXPECT_TRUE(near(quarter.scaled_orthogonal(Vector3(2, 3, 4)), quarter.scaled_local(Vector3(3, 0, 4)), 1e-5f));
	// A change of (3, -1, -1.5) sums positive, but in the basis's frame it is
	// (-1, -3, -1.5), which sums negative: the shares are negated to keep the
	// sign of the request, giving column scales (2, 4, 2.5).
	EXPECT_TRUE(near(quarter.scaled_orthogonal(Vector3(4, 0, -0.5f)), quarter.scaled_local(Vector3(2, 4, 2.5f)), 1e-5f));
	Basis in_place = quarter;
	in_place.scale_orthogonal(Vector3(2, 3, 4));
	EXPECT_EQ(in_place, quarter.scaled_orthogonal(Vector3(2, 3, 4)));
}

TEST(BasisDecompose, RotationReflectionAndPositiveScale) {
	const Basis r = Basis::from_euler(Vector3(0.2f, 0.6f, -1.1f));
	const Basis m = r.scaled_local(Vector3(2, -3, 4));
	Basis rotref;
	const Vector3 s = m.rotref_posscale_decomposition(rotref);
	EXPECT_TRUE(near(s, Vector3(2, 3, 4), 1e-5f));
	// The sign of the determinant went into the scale, so what is left is a
	// proper rotation.
	EXPECT_TRUE(rotref.is_rotation());
	// Rotation-reflection times the signed scale gives the matrix back.
	EXPECT_TRUE(near(rotref * Basis::from_scale(m.get_scale()), m, 1e-5f));
}

TEST(BasisDecompose, SingularAndShearedMatricesAreRefused) {
	// Columns of a thousandth at 45 degrees: their dot product is below the
	// tolerance of the diagonal test, yet once scaled to unit length they are
	// far from orthogonal.
	const real_t s = 0.001f;
	const real_t k = 0.70710678f;
	const struct {
		Basis m;
		const char *error;
	} cases[] = {
		{ Basis(1, 2, 3, 2, 4, 6, 0, 1, 1), "Condition \"determinant() == 0\" is true. Returning: Vector3()" },
		{ Basis(1, 1, 0, 0, 1, 0, 0, 0, 1), "Condition \"!m.is_diagonal()\" is true. Returning: Vector3()" },
		{ Basis(s, s * k, 0, 0, s * k, 0, 0, 0, 1), "Condition \"!rotref.is_orthogonal()\" is true. Returning: Vector3()" },
	};
	for (const auto &c : cases) {
		ErrorCapture cap;
		Basis rotref;
		EXPECT_EQ(c.m.rotref_posscale_decomposition(rotref), Vector3()) << c.error;
		EXPECT_TRUE(reported_once(cap, "rotref_posscale_decomposition", c.error, "")) << c.error;
	}
}

TEST(BasisOrthonormalize, GramSchmidtKeepsTheFirstAxisAndTheFirstPlane) {
	const Basis sheared(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(1, 1, 5));
	const Basis o = sheared.orthonormalized();
	EXPECT_TRUE(o.is_orthonormal());
	EXPECT_TRUE(near(o, Basis(), 1e-6f));

	const Basis skew(Vector3(1, 1, 0), Vector3(0, 1, 1), Vector3(1, 0, 1));
	const Basis os = skew.orthonormalized();
	EXPECT_TRUE(os.is_orthonormal());
	const float h = std::sqrt(0.5f);
	EXPECT_TRUE(near(os.get_column(0), Vector3(h, h, 0)));
	// y minus its x part: (-0.5, 0.5, 1) normalized.
	EXPECT_TRUE(near(os.get_column(1), Vector3(-0.5f, 0.5f, 1) / std::sqrt(1.5f)));
	EXPECT_GT(os.determinant(), 0);

	// Orthogonalize keeps the signed column lengths.
	const Basis scaled_skew = skew.scaled_local(Vector3(2, 3, 4));
	EXPECT_TRUE(near(scaled_skew.orthogonalized().get_scale(), scaled_skew.get_scale(), 1e-5f));
	EXPECT_TRUE(scaled_skew.orthogonalized().is_orthogonal());
}

TEST(BasisOrthonormalize, NonFiniteColumnBecomesZeroAndSingularOrthogonalizesToZero) {
	ErrorCapture cap;
	const Basis b(Vector3(NANF, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 3));
	const Basis o = b.orthonormalized();
	EXPECT_EQ(o.get_column(0), Vector3());
	EXPECT_EQ(o.get_column(1), Vector3(0, 1, 0));
	EXPECT_EQ(o.get_column(2), Vector3(0, 0, 1));
	EXPECT_TRUE(reported_once(cap, "normalize", "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.", "", ERR_HANDLER_WARNING));

	Basis singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
	singular.orthogonalize();
	EXPECT_EQ(singular, Basis(0, 0, 0, 0, 0, 0, 0, 0, 0));
}

TEST(BasisPredicates, ClassifiesTypicalMatrices) {
	struct Case {
		const char *name;
		Basis basis;
		bool orthogonal, orthonormal, conformal, diagonal, rotation, symmetric;
	};
	const Basis rot = Basis::from_euler(Vector3(0.3f, 0.4f, 0.5f));
	const Case cases[] = {
		{ "identity", Basis(), true, true, true, true, true, true },
		{ "rotation", rot, true, true, true, false, true, false },
		{ "uniformly scaled rotation", rot.scaled_local(Vector3(2, 2, 2)), true, false, true, false, false, false },
		{ "non-uniform scale", Basis::from_scale(Vector3(1, 2, 3)), true, false, false, true, false, true },
		{ "mirror", Basis::from_scale(Vector3(-1, 1, 1)), true, true, true, true, false, true },
		{ "shear", Basis(1, 1, 0, 0, 1, 0, 0, 0, 1), false, false, false, false, false, false },
		{ "symmetric", Basis(2, 1, 0, 1, 2, 0, 0, 0, 3), false, false, false, false, false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.basis.is_orthogonal(), c.orthogonal);
		EXPECT_EQ(c.basis.is_orthonormal(), c.orthonormal);
		EXPECT_EQ(c.basis.is_conformal(), c.conformal);
		EXPECT_EQ(c.basis.is_diagonal(), c.diagonal);
		EXPECT_EQ(c.basis.is_rotation(), c.rotation);
		EXPECT_EQ(c.basis.is_symmetric(), c.symmetric);
	}
	// The determinant of a rotation may be off by less than 0.001.
	EXPECT_TRUE(Basis::from_scale(Vector3(1.0003f, 1.0003f, 1.0003f)).is_rotation());
	EXPECT_FALSE(Basis::from_scale(Vector3(1.0004f, 1.0004f, 1.0004f)).is_rotation());
}

TEST(BasisCompare, ApproximateSameAndFinite) {
	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	Basis b = a;
	b.rows[2][2] = 9.00005f;
	EXPECT_TRUE(a.is_equal_approx(b));
	b.rows[2][2] = 9.001f;
	EXPECT_FALSE(a.is_equal_approx(b));
	EXPECT_TRUE(a != b);

	Basis n = a;
	n.rows[1][0] = NANF;
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_FALSE(n.is_same(a));
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(a.is_finite());
}

TEST(BasisAxisAngle, MatchesRodriguesAndReadsBack) {
	struct Case {
		Vector3 axis;
		float angle;
	};
	const Case cases[] = {
		{ Vector3(0, 0, 1), 0.5f },
		{ Vector3(1, 2, 3).normalized(), 1.3f },
		{ Vector3(-3, 1, 2).normalized(), 2.9f },
		{ Vector3(0, 1, 0), -0.7f },
	};
	const Vector3 probes[] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.3f, -2, 5) };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << text(c.axis) << " " << c.angle);
		const Basis b(c.axis, c.angle);
		for (const Vector3 &p : probes) {
			EXPECT_TRUE(near(b.xform(p), rodrigues(p, c.axis, c.angle), 1e-5f));
		}
		Vector3 axis;
		real_t angle;
		b.get_axis_angle(axis, angle);
		// A negative angle reads back as the opposite axis.
		const float sign = c.angle < 0 ? -1.0f : 1.0f;
		EXPECT_TRUE(near(axis, c.axis * sign, 1e-4f));
		EXPECT_NEAR(angle, std::fabs(c.angle), 1e-4f);
	}
}

TEST(BasisAxisAngle, IdentityAndHalfTurns) {
	struct Case {
		Basis basis;
		Vector3 axis;
		float angle;
	};
	const Case cases[] = {
		{ Basis(), Vector3(0, 1, 0), 0 },
		{ Basis::from_scale(Vector3(-1, -1, 1)), Vector3(0, 0, 1), Math_PI },
		{ Basis::from_scale(Vector3(1, -1, -1)), Vector3(1, 0, 0), Math_PI },
		{ Basis::from_scale(Vector3(-1, 1, -1)), Vector3(0, 1, 0), Math_PI },
		{ Basis(Vector3(1, 1, 0).normalized(), PI), Vector3(1, 1, 0).normalized(), Math_PI },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text(c.basis));
		Vector3 axis;
		real_t angle;
		c.basis.get_axis_angle(axis, angle);
		EXPECT_TRUE(near(axis, c.axis, 1e-5f));
		EXPECT_FLOAT_EQ(angle, c.angle);
	}
}

TEST(BasisAxisAngle, RotationPartOfScaledAndMirroredBases) {
	const Vector3 axis_in = Vector3(1, -2, 2).normalized();
	const Basis r(axis_in, 0.8f);
	for (const Vector3 &s : { Vector3(2, 3, 4), Vector3(-2, -3, -4) }) {
		SCOPED_TRACE(text(s));
		Vector3 axis;
		real_t angle;
		r.scaled_local(s).get_rotation_axis_angle(axis, angle);
		EXPECT_TRUE(near(axis, axis_in, 1e-4f));
		EXPECT_NEAR(angle, 0.8f, 1e-4f);
		// The local form is for a scale applied on the other side (rows): it
		// reads the transpose and negates the angle.
		r.scaled(s).get_rotation_axis_angle_local(axis, angle);
		EXPECT_TRUE(near(Basis(axis, angle), r, 1e-4f));
	}
}

TEST(BasisAxisAngle, AxisMustBeNormalized) {
	ErrorCapture cap;
	// Squared length 1.0008 is within the tolerance.
	const Basis accepted(Vector3(1.0004f, 0, 0), PI / 2);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(near(accepted.xform(Vector3(0, 1, 0)), Vector3(0, 0, 1), 1e-3f));

	Basis b = Basis::from_scale(Vector3(2, 3, 4));
	b.set_axis_angle(Vector3(1.001f, 0, 0), 1);
	EXPECT_EQ(b, Basis::from_scale(Vector3(2, 3, 4)));
	EXPECT_TRUE(reported_once(cap, "set_axis_angle", "Condition \"!p_axis.is_normalized()\" is true.", "The axis Vector3 (1.001, 0.0, 0.0) must be normalized."));
}

TEST(BasisRotate, ParentAndLocalFramesAndOtherForms) {
	const Basis start = Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f)).scaled_local(Vector3(1, 2, 3));
	const Vector3 axis = Vector3(0, 1, 0);
	const Basis r(axis, 0.6f);
	EXPECT_TRUE(near(start.rotated(axis, 0.6f), r * start));
	EXPECT_TRUE(near(start.rotated_local(axis, 0.6f), start * r));
	EXPECT_TRUE(near(start.rotated(Vector3(0.5f, 0.6f, 0.7f), EULER_ORDER_ZXY), Basis::from_euler(Vector3(0.5f, 0.6f, 0.7f), EULER_ORDER_ZXY) * start));
	const Quaternion q(Vector3(1, 0, 0), 1.1f);
	EXPECT_TRUE(near(start.rotated(q), Basis(q) * start));

	Basis in_place = start;
	in_place.rotate(axis, 0.6f);
	EXPECT_EQ(in_place, start.rotated(axis, 0.6f));
	in_place = start;
	in_place.rotate_local(axis, 0.6f);
	EXPECT_EQ(in_place, start.rotated_local(axis, 0.6f));

	Basis scaled;
	scaled.set_axis_angle_scale(axis, 0.6f, Vector3(2, 3, 4));
	EXPECT_TRUE(near(scaled, r * Basis::from_scale(Vector3(2, 3, 4))));
	scaled.set_euler_scale(Vector3(0.5f, 0.6f, 0.7f), Vector3(2, 3, 4), EULER_ORDER_XZY);
	EXPECT_TRUE(near(scaled, Basis::from_euler(Vector3(0.5f, 0.6f, 0.7f), EULER_ORDER_XZY) * Basis::from_scale(Vector3(2, 3, 4))));
	scaled.set_quaternion_scale(q, Vector3(2, 3, 4));
	EXPECT_TRUE(near(scaled, Basis(q) * Basis::from_scale(Vector3(2, 3, 4))));
}

TEST(BasisRotate, AlignTurnsOneDirectionOntoAnother) {
	Basis b;
	b.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 1, 1).normalized());
	EXPECT_TRUE(near(b.xform(Vector3(1, 0, 0)), Vector3(0, 1, 1).normalized()));
	EXPECT_TRUE(b.is_rotation());

	// Parallel and opposite directions have no axis: nothing changes.
	Basis c = Basis::from_scale(Vector3(1, 2, 3));
	c.rotate_to_align(Vector3(1, 0, 0), Vector3(2, 0, 0));
	EXPECT_EQ(c, Basis::from_scale(Vector3(1, 2, 3)));
	c.rotate_to_align(Vector3(1, 0, 0), Vector3(-1, 0, 0));
	EXPECT_EQ(c, Basis::from_scale(Vector3(1, 2, 3)));
}

TEST(BasisQuaternion, ConversionRotatesLikeTheHamiltonSandwich) {
	const Quaternion quats[] = {
		Quaternion(Vector3(1, 2, 3).normalized(), 0.9f),
		Quaternion(Vector3(0, -1, 0), 2.5f),
		Quaternion(Vector3(1, 0, 0), PI),
		Quaternion(0.5f, -0.5f, 0.5f, 0.5f),
	};
	const Vector3 v(0.3f, -1.2f, 2.0f);
	for (const Quaternion &q : quats) {
		SCOPED_TRACE(text(q));
		// q * (v, 0) * conj(q), from the product alone.
		const Quaternion p = q * Quaternion(v.x, v.y, v.z, 0) * Quaternion(-q.x, -q.y, -q.z, q.w);
		const Basis b(q);
		EXPECT_TRUE(near(b.xform(v), Vector3(p.x, p.y, p.z), 1e-5f));
		EXPECT_TRUE(same_rotation(b.get_quaternion(), q, 1e-5f));
		// A non-unit quaternion gives the same matrix.
		EXPECT_TRUE(near(Basis(q * 3.0f), b, 1e-5f));
	}
}

TEST(BasisQuaternion, HalfTurnAboutXTakesTheLargestDiagonal) {
	const Basis b = Basis::from_scale(Vector3(1, -1, -1));
	EXPECT_EQ(b.get_quaternion(), Quaternion(1, 0, 0, 0));
	EXPECT_EQ(Basis::from_scale(Vector3(-1, 1, -1)).get_quaternion(), Quaternion(0, 1, 0, 0));
	EXPECT_EQ(Basis::from_scale(Vector3(-1, -1, 1)).get_quaternion(), Quaternion(0, 0, 1, 0));
}

TEST(BasisQuaternion, ScaledBasisIsRefusedButItsRotationPartIsNot) {
	ErrorCapture cap;
	const Basis scaled = Basis::from_scale(Vector3(2, 2, 2));
	EXPECT_EQ(scaled.get_quaternion(), Quaternion());
	EXPECT_TRUE(reported_once(cap, "get_quaternion", "Condition \"!is_rotation()\" is true. Returning: Quaternion()",
			"Basis [X: (2.0, 0.0, 0.0), Y: (0.0, 2.0, 0.0), Z: (0.0, 0.0, 2.0)] must be normalized in order to be casted to a Quaternion. Use get_rotation_quaternion() or call orthonormalized() if the Basis contains linearly independent vectors."));

	cap.clear();
	const Quaternion q(Vector3(0, 0, 1), 1.2f);
	EXPECT_TRUE(same_rotation(Basis(q).scaled_local(Vector3(2, 2, 2)).get_rotation_quaternion(), q));
	// A mirror is folded into the scale.
	EXPECT_TRUE(same_rotation(Basis(q).scaled_local(Vector3(-3, -1, -2)).get_rotation_quaternion(), q));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(BasisDiagonalize, JacobiFindsTheEigenvalues) {
	Basis m(2, 1, 0, 1, 2, 0, 0, 0, 3);
	const Basis original = m;
	const Basis rot = m.diagonalize();
	EXPECT_TRUE(m.is_diagonal());
	// Eigenvalues 1, 3, 3 (in some order).
	float values[3] = { m.rows[0][0], m.rows[1][1], m.rows[2][2] };
	std::sort(values, values + 3);
	EXPECT_NEAR(values[0], 1, 1e-5f);
	EXPECT_NEAR(values[1], 3, 1e-5f);
	EXPECT_NEAR(values[2], 3, 1e-5f);
	EXPECT_TRUE(rot.is_orthonormal());
	EXPECT_TRUE(near(rot * original * rot.transposed(), m, 1e-5f));

	Basis full(4, -2, 1, -2, 3, 0.5f, 1, 0.5f, 5);
	const Basis full_original = full;
	const Basis full_rot = full.diagonalize();
	EXPECT_TRUE(full.is_diagonal());
	EXPECT_TRUE(near(full_rot * full_original * full_rot.transposed(), full, 1e-4f));
	// The trace is invariant.
	EXPECT_NEAR(full.rows[0][0] + full.rows[1][1] + full.rows[2][2], 12, 1e-4f);
}

TEST(BasisDiagonalize, DiagonalNonSymmetricAndHugeInputs) {
	ErrorCapture cap;
	Basis diag = Basis::from_scale(Vector3(1, 2, 3));
	EXPECT_EQ(diag.diagonalize(), Basis());
	EXPECT_EQ(diag, Basis::from_scale(Vector3(1, 2, 3)));
	EXPECT_TRUE(cap.reports().empty());

	Basis non_symmetric(1, 2, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_EQ(non_symmetric.diagonalize(), Basis());
	EXPECT_EQ(non_symmetric, Basis(1, 2, 0, 0, 1, 0, 0, 0, 1));
	EXPECT_TRUE(reported_once(cap, "diagonalize", "Condition \"!is_symmetric()\" is true. Returning: Basis()", ""));

	// With off-diagonal values this large, the rounding left in the tracked
	// norm never falls below the tolerance: the rotation cap ends the loop.
	Basis huge(1, 1e8f, 3e7f, 1e8f, 2, 2e8f, 3e7f, 2e8f, 3);
	const Basis rot = huge.diagonalize();
	EXPECT_TRUE(rot.is_finite());
	EXPECT_TRUE(huge.is_finite());
	EXPECT_NEAR(rot.determinant(), 1, 1e-2f);
}

TEST(BasisLookingAt, ForwardIsMinusZUnlessTheModelFrontIsAsked) {
	EXPECT_TRUE(near(Basis::looking_at(Vector3(0, 0, -1)), Basis()));
	const Basis front = Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true);
	EXPECT_TRUE(near(front.get_column(2), Vector3(0, 0, -1)));
	EXPECT_TRUE(front.is_rotation());

	const Vector3 target(3, -1, 2);
	const Basis b = Basis::looking_at(target, Vector3(0, 1, 0));
	EXPECT_TRUE(b.is_rotation());
	EXPECT_TRUE(near(-b.get_column(2), target.normalized()));
	// X stays horizontal, Y leans toward up.
	EXPECT_NEAR(b.get_column(0).y, 0, 1e-6f);
	EXPECT_GT(b.get_column(1).y, 0);
}

TEST(BasisLookingAt, ColinearUpWarnsAndZeroVectorsAreRefused) {
	ErrorCapture cap;
	const Basis colinear = Basis::looking_at(Vector3(0, 2, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(reported_once(cap, "looking_at", "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.", "", ERR_HANDLER_WARNING));
	EXPECT_TRUE(colinear.is_rotation());
	EXPECT_TRUE(near(colinear.get_column(2), Vector3(0, -1, 0)));

	cap.clear();
	// Both zero: only the target is reported.
	EXPECT_EQ(Basis::looking_at(Vector3(), Vector3()), Basis());
	EXPECT_TRUE(reported_once(cap, "looking_at", "Condition \"p_target.is_zero_approx()\" is true. Returning: Basis()", "The target vector can't be zero."));

	cap.clear();
	EXPECT_EQ(Basis::looking_at(Vector3(1, 0, 0), Vector3(0, 0.000001f, 0)), Basis());
	EXPECT_TRUE(reported_once(cap, "looking_at", "Condition \"p_up.is_zero_approx()\" is true. Returning: Basis()", "The up vector can't be zero."));
}

TEST(BasisInterpolate, SlerpTurnsAndBlendsRowLengths) {
	const Basis from;
	const Basis to(Vector3(0, 1, 0), PI / 2);
	EXPECT_TRUE(near(from.slerp(to, 0.5f), Basis(Vector3(0, 1, 0), PI / 4)));
	EXPECT_TRUE(near(from.slerp(to, 0), from));
	EXPECT_TRUE(near(from.slerp(to, 1), to));

	// Uniform scale 1 to 3: halfway is 2, at 45 degrees.
	ErrorCapture cap;
	const Basis scaled_to = to.scaled(Vector3(3, 3, 3));
	const Basis mid = from.slerp(scaled_to, 0.5f);
	// The scaled end is not a rotation: its quaternion is refused.
	EXPECT_EQ(cap.reports().size(), 1u);
	EXPECT_TRUE(near(mid, Basis::from_scale(Vector3(2, 2, 2)), 1e-5f));

	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const Basis b(-1, 0, 1, 2, 2, 2, 9, 7, 5);
	EXPECT_EQ(a.lerp(b, 0.5f), Basis(0, 1, 2, 3, 3.5f, 4, 8, 7.5f, 7));
}

TEST(BasisSphericalHarmonics, RotatedCoefficientsDescribeTheRotatedFunction) {
	// Real second-order harmonics in the ordering and signs the renderer uses:
	// band 1 as (y, -z, x), band 2 as (xy, -yz, 3z^2 - 1, -xz, x^2 - y^2).
	auto eval = [](const Vector3 &d, float *r) {
		const double x = d.x, y = d.y, z = d.z;
		r[0] = 0.282095f;
		r[1] = (float)(0.488603 * y);
		r[2] = (float)(-0.488603 * z);
		r[3] = (float)(0.488603 * x);
		r[4] = (float)(1.092548 * x * y);
		r[5] = (float)(-1.092548 * y * z);
		r[6] = (float)(0.315392 * (3 * z * z - 1));
		r[7] = (float)(-1.092548 * x * z);
		r[8] = (float)(0.546274 * (x * x - y * y));
	};
	const Basis rotations[] = {
		Basis(Vector3(0, 0, 1), 0.7f),
		Basis(Vector3(1, 2, -1).normalized(), 2.2f),
		Basis::from_euler(Vector3(0.3f, -1.4f, 2.0f)),
	};
	const Vector3 directions[] = { Vector3(0, 0, 1), Vector3(1, 1, 1).normalized(), Vector3(-0.2f, 0.9f, -0.4f).normalized() };
	for (const Basis &r : rotations) {
		for (const Vector3 &d : directions) {
			SCOPED_TRACE(text(r) + " " + text(d));
			float coeffs[9];
			eval(d, coeffs);
			r.rotate_spherical_harmonics(coeffs);
			float expected[9];
			eval(r.xform(d), expected);
			for (int i = 0; i < 9; i++) {
				EXPECT_NEAR(coeffs[i], expected[i], 2e-5f) << "coefficient " << i;
			}
		}
	}
}

TEST(BasisText, ColumnsInOrder) {
	EXPECT_EQ(text(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]");
	EXPECT_EQ(text(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9.5f)), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.5)]");
}

TEST(Vector3Rotation, RotateSlerpAndOuter) {
	EXPECT_TRUE(near(Vector3(1, 0, 0).rotated(Vector3(0, 1, 0), PI / 2), Vector3(0, 0, -1)));
	Vector3 v(0.3f, -2, 5);
	const Vector3 axis = Vector3(1, 1, -1).normalized();
	v.rotate(axis, 1.1f);
	EXPECT_TRUE(near(v, rodrigues(Vector3(0.3f, -2, 5), axis, 1.1f), 1e-5f));

	const float h = std::sqrt(0.5f);
	EXPECT_TRUE(near(Vector3(1, 0, 0).slerp(Vector3(0, 1, 0), 0.5f), Vector3(h, h, 0)));
	// The length goes linearly from 2 to 4.
	EXPECT_TRUE(near(Vector3(2, 0, 0).slerp(Vector3(0, 4, 0), 0.5f), Vector3(3 * h, 3 * h, 0), 1e-5f));
	EXPECT_TRUE(near(Vector3(2, 0, 0).slerp(Vector3(0, 4, 0), 1.0f), Vector3(0, 4, 0), 1e-5f));
	// Opposite or zero vectors have no plane to turn in: linear.
	EXPECT_EQ(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.5f), Vector3(0, 0, 0));
	EXPECT_EQ(Vector3(0, 0, 0).slerp(Vector3(0, 4, 0), 0.25f), Vector3(0, 1, 0));
	EXPECT_EQ(Vector3(1, 0, 0).slerp(Vector3(3, 0, 0), 0.5f), Vector3(2, 0, 0));

	EXPECT_EQ(Vector3(1, 2, 3).outer(Vector3(4, 5, 6)), Basis(4, 5, 6, 8, 10, 12, 12, 15, 18));
}

TEST(Vector3Rotation, AxisMustBeNormalized) {
	ErrorCapture cap;
	EXPECT_EQ(Vector3(1, 2, 3).rotated(Vector3(0, 2, 0), 1), Vector3(1, 2, 3));
	EXPECT_TRUE(reported_once(cap, "set_axis_angle", "Condition \"!p_axis.is_normalized()\" is true.", "The axis Vector3 (0.0, 2.0, 0.0) must be normalized."));
}
