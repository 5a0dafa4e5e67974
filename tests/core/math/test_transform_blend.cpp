#include "core/math/transform_blend.h"

#include "core/math/transform_2d.h"
#include "tests/core/math/rotation_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rotation_test;

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();

Basis y_rotation(float p_angle) {
	return Basis(Vector3(0, 1, 0), p_angle);
}

} // namespace

TEST(TransformBlendMethod, ClassifiesEachPairOfBases) {
	struct Case {
		const char *name;
		Basis a, b;
		TransformBlend::BlendMethod method;
	};
	const Basis sheared(1, 0.5f, 0, 0, 1, 0, 0, 0, 1);
	const Case cases[] = {
		{ "two rotations", y_rotation(0), y_rotation(PI / 2), TransformBlend::BLEND_SLERP },
		{ "the same rotation", y_rotation(0.3f), y_rotation(0.3f), TransformBlend::BLEND_LERP },
		{ "the same rotation, scaled 2 and 4", y_rotation(0.3f).scaled_local(Vector3(2, 2, 2)), y_rotation(0.3f).scaled_local(Vector3(4, 4, 4)), TransformBlend::BLEND_LERP },
		// Each basis is tested on its own: the current one decides.
		{ "scaled start, unscaled end", y_rotation(0).scaled_local(Vector3(2, 2, 2)), y_rotation(1), TransformBlend::BLEND_SLERP },
		{ "unscaled start, scaled end", y_rotation(0), y_rotation(1).scaled_local(Vector3(1, 2, 3)), TransformBlend::BLEND_SCALED_SLERP },
		{ "zero column", Basis(Vector3(), Vector3(0, 1, 0), Vector3(0, 0, 1)), y_rotation(1), TransformBlend::BLEND_LERP },
		{ "mirror", Basis::from_scale(Vector3(-1, 1, 1)), y_rotation(1), TransformBlend::BLEND_LERP },
		{ "mirror at the end", y_rotation(1), Basis::from_scale(Vector3(-1, -1, -1)), TransformBlend::BLEND_LERP },
		{ "shear", sheared, y_rotation(1), TransformBlend::BLEND_LERP },
		{ "non-finite", Basis(NANF, 0, 0, 0, 1, 0, 0, 0, 1), y_rotation(1), TransformBlend::BLEND_LERP },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(TransformBlend::choose_method(c.a, c.b), c.method);
	}
	// Classifying never reports, whatever it is given.
	EXPECT_TRUE(cap.reports().empty());
}

TEST(TransformBlendMethod, TestBasisGivesTheRotation) {
	const Quaternion q(Vector3(1, 2, 2) / 3.0f, 1.1f);
	Quaternion out;
	EXPECT_EQ(TransformBlend::test_basis(Basis(q), out), TransformBlend::BLEND_SLERP);
	EXPECT_TRUE(same_rotation(out, q));
	EXPECT_EQ(TransformBlend::test_basis(Basis(q).scaled_local(Vector3(0.5f, 2, 7)), out), TransformBlend::BLEND_SCALED_SLERP);
	EXPECT_TRUE(same_rotation(out, q));
	// Axes within the tolerance of unit length count as unscaled.
	EXPECT_EQ(TransformBlend::test_basis(Basis(q).scaled_local(Vector3(1.0004f, 1, 1)), out), TransformBlend::BLEND_SLERP);
}

TEST(TransformBlendBasis, RotationsSlerp) {
	Basis r;
	TransformBlend::blend_basis(y_rotation(0), y_rotation(PI / 2), r, 0.5f);
	EXPECT_TRUE(near(r, y_rotation(PI / 4)));
	TransformBlend::blend_basis(y_rotation(0), y_rotation(PI / 2), r, 0.25f);
	EXPECT_TRUE(near(r, y_rotation(PI / 8)));

	// A scaled start with a different unscaled rotation: the current basis
	// chose plain slerp, so the result is a pure rotation (the scale is
	// dropped, not blended).
	TransformBlend::blend_basis(y_rotation(0).scaled_local(Vector3(2, 2, 2)), y_rotation(PI / 2), r, 0.5f);
	EXPECT_TRUE(r.is_rotation());
	EXPECT_TRUE(near(r.get_column(1), Vector3(0, 1, 0)));
}

TEST(TransformBlendBasis, ScaledRotationsBlendDirectionsAndLengthsApart) {
	const Basis a = y_rotation(0).scaled_local(Vector3(1, 2, 3));
	const Basis b = y_rotation(PI / 2).scaled_local(Vector3(3, 2, 1));
	EXPECT_EQ(TransformBlend::choose_method(a, b), TransformBlend::BLEND_SCALED_SLERP);
	Basis r;
	TransformBlend::blend_basis(a, b, r, 0.5f);
	EXPECT_TRUE(near(r, y_rotation(PI / 4).scaled_local(Vector3(2, 2, 2)), 1e-5f));
	TransformBlend::blend_basis(a, b, r, 0.25f);
	EXPECT_TRUE(near(r, y_rotation(PI / 8).scaled_local(Vector3(1.5f, 2, 2.5f)), 1e-5f));
}

TEST(TransformBlendBasis, EqualRotationsAndDegenerateBasesBlendLinearly) {
	const Basis a = y_rotation(0.3f).scaled_local(Vector3(2, 2, 2));
	const Basis b = y_rotation(0.3f).scaled_local(Vector3(4, 4, 4));
	Basis r;
	TransformBlend::blend_basis(a, b, r, 0.25f);
	EXPECT_EQ(r, a.lerp(b, 0.25f));

	const Basis zero_col(Vector3(), Vector3(0, 2, 0), Vector3(0, 0, 2));
	TransformBlend::blend_basis(zero_col, y_rotation(1), r, 0.5f);
	EXPECT_EQ(r, zero_col.lerp(y_rotation(1), 0.5f));
}

TEST(TransformBlendBasis, LinearBlendThroughZeroIsRepaired) {
	ErrorCapture cap;
	Basis r;
	TransformBlend::blend_basis(Basis(), Basis::from_scale(Vector3(-1, -1, -1)), r, 0.5f);
	EXPECT_EQ(r, Basis::from_scale(Vector3(0.0001f, 0.0001f, 0.0001f)));

	// Only the empty row is repaired, at its diagonal element.
	TransformBlend::blend_basis_linear(Basis(1, 0, 0, 0, 1, 0, 0, 0, 1), Basis(1, 0, 0, 0, -1, 0, 0, 0, 1), r, 0.5f);
	EXPECT_EQ(r, Basis(1, 0, 0, 0, 0.0001f, 0, 0, 0, 1));
	// A short row that is not empty stays as it is.
	TransformBlend::blend_basis_linear(Basis(1, 0, 0, 0, 1, 0, 0, 0, 1), Basis(1, 0, 0, 0, -0.999f, 0, 0, 0, 1), r, 0.5f);
	EXPECT_EQ(r.rows[1], Vector3(0, 1.0f + (-0.999f - 1.0f) * 0.5f, 0));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(TransformBlendBasis, ForcedMethodsAndUncheckedHelpers) {
	const Basis a = y_rotation(0.2f);
	const Basis b = y_rotation(1.0f);
	Basis r;
	TransformBlend::blend_basis_with_method(a, b, r, 0.5f, TransformBlend::BLEND_LERP);
	EXPECT_EQ(r, a.lerp(b, 0.5f));
	TransformBlend::blend_basis_with_method(a, b, r, 0.5f, TransformBlend::BLEND_SLERP);
	EXPECT_TRUE(near(r, y_rotation(0.6f)));
	EXPECT_TRUE(near(TransformBlend::basis_slerp_unchecked(a, b, 0.5f), y_rotation(0.6f)));

	// The unchecked slerp takes the short way, blends nearly equal ends
	// linearly and does not renormalize.
	const Quaternion qa(Vector3(0, 1, 0), 0.2f);
	const Quaternion qb(Vector3(0, 1, 0), 1.0f);
	EXPECT_TRUE(near(TransformBlend::quaternion_slerp_unchecked(qa, -qb, 0.5f), Quaternion(Vector3(0, 1, 0), 0.6f)));
	const Quaternion q2 = qa * 2.0f;
	EXPECT_TRUE(near(TransformBlend::quaternion_slerp_unchecked(q2, q2, 0.3f), q2));

	// The unchecked conversion accepts what get_quaternion would refuse.
	ErrorCapture cap;
	const Quaternion scaled = TransformBlend::basis_to_quaternion_unchecked(Basis(qa).scaled_local(Vector3(2, 2, 2)));
	EXPECT_TRUE(scaled.is_finite());
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(same_rotation(TransformBlend::basis_to_quaternion_unchecked(Basis::from_scale(Vector3(1, -1, -1))), Quaternion(1, 0, 0, 0)));
}

TEST(TransformBlendBasis, OrthonormalizeWithLengthsReturnsTheLengths) {
	ErrorCapture cap;
	Basis b(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, 0));
	const Vector3 lengths = TransformBlend::orthonormalize_with_lengths(b);
	// y loses its x part before it is measured.
	EXPECT_TRUE(near(lengths, Vector3(2, 3, 0)));
	EXPECT_TRUE(near(b, Basis(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 0))));
	// A non-finite column would make the engine's orthonormalize warn; here
	// nothing is reported.
	Basis n(Vector3(NANF, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
	const Vector3 nan_lengths = TransformBlend::orthonormalize_with_lengths(n);
	EXPECT_FALSE(nan_lengths.is_finite());
	EXPECT_TRUE(cap.reports().empty());
}

TEST(TransformBlendTransform, OriginLerpsAndBasisFollowsTheMethod) {
	const Transform3D prev(y_rotation(0), Vector3(0, 0, 0));
	const Transform3D curr(y_rotation(PI / 2), Vector3(2, 4, -6));
	Transform3D r;
	TransformBlend::blend_transform_3d(prev, curr, r, 0.5f);
	EXPECT_TRUE(near(r.basis, y_rotation(PI / 4)));
	EXPECT_EQ(r.origin, Vector3(1, 2, -3));

	TransformBlend::blend_transform_3d_with_method(prev, curr, r, 0.5f, TransformBlend::BLEND_LERP);
	EXPECT_EQ(r.basis, prev.basis.lerp(curr.basis, 0.5f));
	EXPECT_EQ(r.origin, Vector3(1, 2, -3));

	// The result may be one of the inputs.
	Transform3D in_out = prev;
	TransformBlend::blend_transform_3d(in_out, curr, in_out, 0.5f);
	EXPECT_TRUE(near(in_out.basis, y_rotation(PI / 4)));
	EXPECT_EQ(in_out.origin, Vector3(1, 2, -3));
}

TEST(TransformBlendTransform, TwoDimensionalHandednessFlipSnapsTheBasis) {
	const Transform2D prev(0.3f, Vector2(2, 3), 0, Vector2(0, 0));
	const Transform2D curr(1.1f, Vector2(1, 1), 0, Vector2(4, -2));
	Transform2D r;
	TransformBlend::blend_transform_2d(prev, curr, r, 0.25f);
	EXPECT_EQ(r, prev.interpolate_with(curr, 0.25f));

	// A mirrored current transform: the basis snaps, the origin moves.
	Transform2D mirrored = curr;
	mirrored.columns[1] = -mirrored.columns[1];
	TransformBlend::blend_transform_2d(prev, mirrored, r, 0.25f);
	EXPECT_EQ(r.columns[0], mirrored.columns[0]);
	EXPECT_EQ(r.columns[1], mirrored.columns[1]);
	EXPECT_EQ(r.columns[2], Vector2(1, -0.5f));
}
