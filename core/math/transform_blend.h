#pragma once

#include "core/math/transform_3d.h"

struct Transform2D;

// Blends the previous and the current transform of an object by a fraction,
// for drawing it between two fixed physics steps. It never reports: each
// pair of bases gets the cheapest blend that is safe for it, and anything
// that is not a clean rotation (or a rotation with per-axis scale) falls
// back to element-wise linear blending. Stateless; safe on any thread.
class TransformBlend {
public:
	enum BlendMethod {
		BLEND_LERP, // Element-wise.
		BLEND_SLERP, // Both bases are rotations.
		BLEND_SCALED_SLERP, // Rotations once the axes are normalized; the axis lengths blend separately.
	};

	static void blend_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction);

	static void blend_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction);
	static void blend_transform_3d_with_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, BlendMethod p_method);

	static void blend_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);
	static void blend_basis_with_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, BlendMethod p_method);
	static void blend_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);

	static BlendMethod choose_method(const Basis &p_a, const Basis &p_b);
	// Classifies one basis; for a non-linear method r_quaternion receives its
	// rotation.
	static BlendMethod test_basis(Basis p_basis, Quaternion &r_quaternion);

	// The conversions below do no checks and print nothing: the callers
	// have classified the bases already.
	static Quaternion basis_to_quaternion_unchecked(const Basis &p_basis);
	static Quaternion quaternion_slerp_unchecked(const Quaternion &p_from, const Quaternion &p_to, real_t p_fraction);
	static Basis basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, real_t p_fraction);

	// Gram-Schmidt on the columns without reports; returns the three column
	// lengths taken before each division.
	static Vector3 orthonormalize_with_lengths(Basis &r_basis);
};
