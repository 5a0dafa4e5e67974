#include "core/math/transform_3d.h"

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "tests/core/math/rotation_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace rotation_test;

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();

const Transform3D QUARTER_Y(Basis(Vector3(0, 1, 0), PI / 2), Vector3());

// A general transform: rotated, non-uniformly scaled, sheared and moved.
Transform3D general() {
	Basis b = Basis::from_euler(Vector3(0.3f, -0.8f, 1.4f)).scaled_local(Vector3(2, 0.5f, 3));
	b.rows[0][1] += 0.4f;
	return Transform3D(b, Vector3(1, -2, 3));
}

} // namespace

TEST(Transform3DCompose, PointsMapThroughBasisThenOrigin) {
	const Transform3D t(Basis(1, 2, 3, 4, 5, 6, 7, 8, 10), Vector3(-1, 0, 2));
	// Row by point plus origin, by hand.
	EXPECT_EQ(t.xform(Vector3(1, -1, 2)), Vector3(4, 11, 21));
	EXPECT_EQ(Transform3D(Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 3), Vector3(4, 5, 6)).xform(Vector3(1, 1, 1)), Vector3(5, 7, 9));

	// For an orthonormal basis xform_inv undoes xform.
	const Transform3D r(Basis::from_euler(Vector3(0.3f, 0.2f, -1)), Vector3(5, -1, 2));
	EXPECT_TRUE(near(r.xform_inv(r.xform(Vector3(0.5f, 7, -3))), Vector3(0.5f, 7, -3), 1e-5f));
}

TEST(Transform3DCompose, ProductAppliesTheRightOperandFirst) {
	const Transform3D a = general();
	const Transform3D b(Basis(Vector3(1, 0, 0), 0.9f).scaled(Vector3(1, 2, 1)), Vector3(0, 4, -1));
	const Vector3 points[] = { Vector3(), Vector3(1, 2, 3), Vector3(-4, 0.5f, 2) };
	for (const Vector3 &p : points) {
		EXPECT_TRUE(near((a * b).xform(p), a.xform(b.xform(p)), 1e-4f));
	}
	Transform3D c = a;
	c *= b;
	EXPECT_EQ(c, a * b);

	// Not commutative: a move along X after a quarter turn about Y ends up
	// along -Z.
	const Transform3D move(Basis(), Vector3(1, 0, 0));
	EXPECT_TRUE(near((QUARTER_Y * move).origin, Vector3(0, 0, -1)));
	EXPECT_TRUE(near((move * QUARTER_Y).origin, Vector3(1, 0, 0)));
}

TEST(Transform3DCompose, BoxesBecomeTheBoxOfTheTransformedCorners) {
	// A quarter turn about Z and a move: x' = -y + 10, y' = x.
	const Transform3D quarter_z(Basis(Vector3(0, 0, 1), PI / 2), Vector3(10, 0, 0));
	const AABB turned = quarter_z.xform(AABB(Vector3(0, 0, 0), Vector3(1, 2, 3)));
	EXPECT_TRUE(near(turned.position, Vector3(8, 0, 0)));
	EXPECT_TRUE(near(turned.size, Vector3(2, 1, 3)));

	// Against the eight corners, for a general transform.
	const Transform3D g = general();
	const AABB box(Vector3(-1, 2, 0.5f), Vector3(3, 1, 2));
	Vector3 lo = g.xform(box.position), hi = lo;
	for (int c = 0; c < 8; c++) {
		const Vector3 corner = box.position + Vector3(c & 1 ? box.size.x : 0, c & 2 ? box.size.y : 0, c & 4 ? box.size.z : 0);
		const Vector3 p = g.xform(corner);
		lo = lo.min(p);
		hi = hi.max(p);
	}
	const AABB t = g.xform(box);
	EXPECT_TRUE(near(t.position, lo, 1e-5f));
	EXPECT_TRUE(near(t.size, hi - lo, 1e-5f));
}

TEST(Transform3DCompose, PlanesKeepTheirPointsAndStayPerpendicular) {
	// Non-uniform scale: the transformed points of the plane lie on the
	// transformed plane, whose normal is a unit vector.
	const Transform3D t(Basis::from_euler(Vector3(0.2f, -0.4f, 0.9f)).scaled_local(Vector3(3, 1, 0.5f)), Vector3(1, -2, 4));
	const Plane plane(Vector3(1, 2, 2) / 3.0f, 1.5f);
	const Plane moved = t.xform(plane);
	EXPECT_NEAR(moved.normal.length(), 1, 1e-6f);
	const Vector3 u = plane.normal.get_any_perpendicular();
	const Vector3 v = plane.normal.cross(u);
	for (const Vector3 &p : { plane.get_center(), plane.get_center() + u * 2, plane.get_center() - v * 3 + u }) {
		EXPECT_NEAR(moved.distance_to(t.xform(p)), 0, 1e-4f);
	}
	// A point on the positive side stays on the positive side.
	EXPECT_GT(moved.distance_to(t.xform(plane.get_center() + plane.normal)), 0);
}

TEST(Transform3DCompose, PlaneThroughASingularBasisReportsAndGoesOn) {
	ErrorCapture cap;
	const Transform3D flat(Basis::from_scale(Vector3(1, 1, 0)), Vector3(0, 0, 2));
	const Plane moved = flat.xform(Plane(Vector3(0, 1, 0), 1));
	EXPECT_TRUE(reported_once(cap, "invert", "Condition \"det == 0\" is true.", ""));
	// The transposed basis maps the normal instead.
	EXPECT_TRUE(near(moved.normal, Vector3(0, 1, 0)));
	EXPECT_FLOAT_EQ(moved.d, 1);
}

TEST(Transform3DInverse, AffineInverseUndoesAnyInvertibleTransform) {
	const Transform3D t = general();
	EXPECT_TRUE(near(t.affine_inverse() * t, Transform3D(), 1e-5f));
	EXPECT_TRUE(near(t * t.affine_inverse(), Transform3D(), 1e-5f));
	Transform3D in_place = t;
	in_place.affine_invert();
	EXPECT_EQ(in_place, t.affine_inverse());

	// The plain inverse only transposes: right for rotations, wrong once the
	// basis is scaled.
	const Transform3D rot(Basis::from_euler(Vector3(1, 2, 3)), Vector3(4, 5, 6));
	EXPECT_TRUE(near(rot.inverse() * rot, Transform3D(), 1e-5f));
	EXPECT_FALSE((t.inverse() * t).is_equal_approx(Transform3D()));
	Transform3D inv = rot;
	inv.invert();
	EXPECT_EQ(inv, rot.inverse());
}

TEST(Transform3DInverse, SingularBasisIsReportedOnceAndKept) {
	ErrorCapture cap;
	const Basis singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
	const Transform3D t(singular, Vector3(1, 1, 1));
	const Transform3D inv = t.affine_inverse();
	EXPECT_TRUE(reported_once(cap, "invert", "Condition \"det == 0\" is true.", ""));
	EXPECT_EQ(inv.basis, singular);
	// The origin still goes through the (unchanged) basis, negated.
	EXPECT_EQ(inv.origin, Vector3(-6, -12, -2));
}

TEST(Transform3DRotate, ParentAndLocalFrames) {
	const Transform3D t(Basis(), Vector3(1, 0, 0));
	const Transform3D parent = t.rotated(Vector3(0, 1, 0), PI / 2);
	EXPECT_TRUE(near(parent.origin, Vector3(0, 0, -1)));
	EXPECT_TRUE(near(parent.basis, QUARTER_Y.basis));
	const Transform3D local = t.rotated_local(Vector3(0, 1, 0), PI / 2);
	EXPECT_EQ(local.origin, Vector3(1, 0, 0));
	EXPECT_TRUE(near(local.basis, QUARTER_Y.basis));

	const Transform3D g = general();
	EXPECT_TRUE(near(g.rotated(Vector3(0, 0, 1), 0.7f), Transform3D(Basis(Vector3(0, 0, 1), 0.7f)) * g, 1e-5f));
	EXPECT_TRUE(near(g.rotated_local(Vector3(0, 0, 1), 0.7f), g * Transform3D(Basis(Vector3(0, 0, 1), 0.7f)), 1e-5f));

	Transform3D in_place = g;
	in_place.rotate(Vector3(0, 0, 1), 0.7f);
	EXPECT_EQ(in_place, g.rotated(Vector3(0, 0, 1), 0.7f));
	in_place = g;
	in_place.rotate_basis(Vector3(0, 0, 1), 0.7f);
	EXPECT_EQ(in_place.origin, g.origin);
	EXPECT_EQ(in_place.basis, g.basis.rotated(Vector3(0, 0, 1), 0.7f));
}

TEST(Transform3DScaleTranslate, ParentAndLocalFrames) {
	const Transform3D t(Basis(Vector3(0, 0, 1), PI / 2), Vector3(1, 2, 3));
	const Vector3 s(2, 3, 4);
	EXPECT_TRUE(near(t.scaled(s), Transform3D(Basis::from_scale(s)) * t, 1e-6f));
	EXPECT_EQ(t.scaled(s).origin, Vector3(2, 6, 12));
	EXPECT_TRUE(near(t.scaled_local(s), t * Transform3D(Basis::from_scale(s)), 1e-6f));
	EXPECT_EQ(t.scaled_local(s).origin, Vector3(1, 2, 3));
	Transform3D in_place = t;
	in_place.scale(s);
	EXPECT_EQ(in_place, t.scaled(s));
	in_place = t;
	in_place.scale_basis(s);
	EXPECT_EQ(in_place.origin, t.origin);
	EXPECT_EQ(in_place.basis, t.basis.scaled(s));

	// Translated adds the offset as it is; the local form turns it first
	// (here X becomes Y).
	EXPECT_EQ(t.translated(Vector3(1, 0, 0)).origin, Vector3(2, 2, 3));
	EXPECT_TRUE(near(t.translated_local(Vector3(1, 0, 0)).origin, Vector3(1, 3, 3)));
	in_place = t;
	in_place.translate_local(Vector3(1, 0, 0));
	EXPECT_EQ(in_place, t.translated_local(Vector3(1, 0, 0)));
	in_place = t;
	in_place.translate_local(1, 0, 0);
	EXPECT_EQ(in_place, t.translated_local(Vector3(1, 0, 0)));
}

TEST(Transform3DOrthonormalize, BasisOnlyAndOriginKept) {
	const Transform3D g = general();
	const Transform3D o = g.orthonormalized();
	EXPECT_TRUE(o.basis.is_orthonormal());
	EXPECT_EQ(o.origin, g.origin);
	const Transform3D og = g.orthogonalized();
	EXPECT_TRUE(og.basis.is_orthogonal());
	EXPECT_TRUE(near(og.basis.get_scale(), g.basis.get_scale(), 1e-5f));
	EXPECT_EQ(og.origin, g.origin);
	Transform3D in_place = g;
	in_place.orthonormalize();
	EXPECT_EQ(in_place, o);
	in_place = g;
	in_place.orthogonalize();
	EXPECT_EQ(in_place, og);
}

TEST(Transform3DLookAt, MinusZPointsAtTheTarget) {
	const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 2, 3));
	const Transform3D looking = t.looking_at(Vector3(1, 2, -7));
	EXPECT_EQ(looking.origin, t.origin);
	EXPECT_TRUE(near(looking.basis, Basis()));

	const Vector3 target(4, 0, 1);
	const Transform3D l2 = t.looking_at(target, Vector3(0, 1, 0), false);
	EXPECT_TRUE(near(-l2.basis.get_column(2), (target - t.origin).normalized()));
	const Transform3D front = t.looking_at(target, Vector3(0, 1, 0), true);
	EXPECT_TRUE(near(front.basis.get_column(2), (target - t.origin).normalized()));

	Transform3D set;
	set.set_look_at(Vector3(1, 2, 3), target);
	EXPECT_EQ(set.origin, Vector3(1, 2, 3));
	EXPECT_TRUE(near(set.basis, l2.basis));
}

TEST(Transform3DLookAt, TargetAtTheOriginIsRefused) {
	ErrorCapture cap;
	const Transform3D t(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 2, 3));
	EXPECT_EQ(t.looking_at(Vector3(1, 2, 3.000001f)), Transform3D());
	EXPECT_TRUE(reported_once(cap, "looking_at", "Condition \"origin.is_equal_approx(p_target)\" is true. Returning: Transform3D()", "The transform's origin and target can't be equal."));

	cap.clear();
	Transform3D kept = t;
	kept.set_look_at(Vector3(5, 5, 5), Vector3(5, 5, 5));
	EXPECT_EQ(kept, t);
	EXPECT_TRUE(reported_once(cap, "set_look_at", "Condition \"p_eye.is_equal_approx(p_target)\" is true.", "The eye and target vectors can't be equal."));
}

TEST(Transform3DInterpolate, BlendsScaleRotationAndOriginSeparately) {
	const Transform3D from(Basis(), Vector3(0, 0, 0));
	const Transform3D to(Basis(Vector3(0, 1, 0), PI / 2).scaled_local(Vector3(3, 3, 3)), Vector3(2, 4, 6));
	const Transform3D mid = from.interpolate_with(to, 0.5f);
	EXPECT_TRUE(near(mid.basis, Basis(Vector3(0, 1, 0), PI / 4).scaled_local(Vector3(2, 2, 2)), 1e-5f));
	EXPECT_TRUE(near(mid.origin, Vector3(1, 2, 3)));
	EXPECT_TRUE(near(from.interpolate_with(to, 1), to, 1e-5f));
}

TEST(Transform3DInterpolate, EndpointsAndMirrors) {
	const Transform3D a(Basis::from_euler(Vector3(0.4f, 0.1f, -0.6f)).scaled_local(Vector3(1, 2, 3)), Vector3(1, 2, 3));
	const Transform3D b(Basis::from_euler(Vector3(-1, 0.5f, 0.2f)), Vector3(-3, 0, 1));
	EXPECT_TRUE(near(a.interpolate_with(b, 0), a, 1e-5f));
	EXPECT_TRUE(near(a.interpolate_with(b, 1), b, 1e-5f));

	// A mirrored start: the sign of the determinant goes to all three scale
	// components, so the start comes back as it was.
	const Transform3D mirrored(Basis::from_euler(Vector3(0.2f, 0.3f, 0.4f)).scaled_local(Vector3(-2, 1, 1)), Vector3(1, 1, 1));
	const Transform3D start = mirrored.interpolate_with(b, 0);
	EXPECT_TRUE(near(start, mirrored, 1e-5f));
	EXPECT_LT(start.basis.determinant(), 0);
}

TEST(Transform3DInterpolate, DegenerateBasisReportsAndUsesTheIdentityRotation) {
	ErrorCapture cap;
	const Transform3D zero(Basis(0, 0, 0, 0, 0, 0, 0, 0, 0), Vector3());
	const Transform3D r = zero.interpolate_with(Transform3D(), 0.5f);
	ASSERT_FALSE(cap.reports().empty());
	EXPECT_EQ(cap.reports()[0].function, "get_quaternion");
	// Identity rotations, scale halfway from 0 to 1.
	EXPECT_TRUE(near(r.basis, Basis::from_scale(Vector3(0.5f, 0.5f, 0.5f)), 1e-6f));
}

TEST(Transform3DCompare, ApproximateSameAndFinite) {
	const Transform3D a = general();
	Transform3D b = a;
	b.origin.x += 0.000001f;
	EXPECT_TRUE(a.is_equal_approx(b));
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a != b);
	b.origin.x += 0.01f;
	EXPECT_FALSE(a.is_equal_approx(b));

	Transform3D n = a;
	n.origin.z = NANF;
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(a.is_finite());
	n = a;
	n.basis.rows[2][0] = NANF;
	EXPECT_FALSE(n.is_finite());
	EXPECT_FALSE(n.is_same(a));
}

TEST(Transform3DText, ColumnsThenOrigin) {
	EXPECT_EQ(text(Transform3D()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]");
	EXPECT_EQ(text(Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(0.5f, -1, 2))), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0), O: (0.5, -1.0, 2.0)]");
}
