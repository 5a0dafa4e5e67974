#include "core/math/transform_blend.h"

#include "core/math/transform_2d.h"

namespace {

// Squared axis lengths this close to 1 count as unit length.
constexpr real_t UNIT_TOLERANCE = 0.001f;
// An axis shorter than this (squared) has no usable direction.
constexpr real_t DEGENERATE_AXIS = 0.00001f;
// Tolerance of the determinant and of the orthogonality test.
constexpr real_t ORTHOGONAL_TOLERANCE = 0.01f;
// Rotations whose quaternions agree this closely are taken as equal.
constexpr real_t EQUAL_ROTATION = 0.00001f;
// After a linear blend a row this short would defeat later normalizations;
// its diagonal element is set to this value instead.
constexpr real_t ROW_REPAIR = 0.0001f;

_FORCE_INLINE_ bool is_unit(real_t p_length_squared) {
	return p_length_squared == 1 || Math::abs(p_length_squared - 1) < UNIT_TOLERANCE;
}

// Exact equality passes, so an exact match never trips on the tolerance.
_FORCE_INLINE_ bool is_within(real_t p_value, real_t p_expected, real_t p_tolerance) {
	return p_value == p_expected || Math::abs(p_value - p_expected) < p_tolerance;
}

} // namespace

void TransformBlend::blend_transform_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction) {
	// A change of handedness cannot be interpolated through rotations: the
	// basis snaps to the current one and only the origin moves.
	bool prev_positive = p_prev.determinant() >= 0;
	bool curr_positive = p_curr.determinant() >= 0;
	if (prev_positive == curr_positive) {
		r_result = p_prev.interpolate_with(p_curr, p_fraction);
		return;
	}
	Vector2 origin = p_prev.columns[2] + (p_curr.columns[2] - p_prev.columns[2]) * p_fraction;
	r_result.columns[0] = p_curr.columns[0];
	r_result.columns[1] = p_curr.columns[1];
	r_result.columns[2] = origin;
}

void TransformBlend::blend_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction) {
	blend_transform_3d_with_method(p_prev, p_curr, r_result, p_fraction, choose_method(p_prev.basis, p_curr.basis));
}

void TransformBlend::blend_transform_3d_with_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, BlendMethod p_method) {
	Vector3 origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
	Basis basis;
	blend_basis_with_method(p_prev.basis, p_curr.basis, basis, p_fraction, p_method);
	r_result.basis = basis;
	r_result.origin = origin;
}

void TransformBlend::blend_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	blend_basis_with_method(p_prev, p_curr, r_result, p_fraction, choose_method(p_prev, p_curr));
}

void TransformBlend::blend_basis_with_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, BlendMethod p_method) {
	switch (p_method) {
		case BLEND_SLERP: {
			r_result = basis_slerp_unchecked(p_prev, p_curr, p_fraction);
		} break;
		case BLEND_SCALED_SLERP: {
			Basis prev = p_prev;
			Basis curr = p_curr;
			Vector3 prev_lengths = orthonormalize_with_lengths(prev);
			Vector3 curr_lengths = orthonormalize_with_lengths(curr);
			Basis result = basis_slerp_unchecked(prev, curr, p_fraction);
			result.scale_local(prev_lengths + (curr_lengths - prev_lengths) * p_fraction);
			r_result = result;
		} break;
		default: {
			blend_basis_linear(p_prev, p_curr, r_result, p_fraction);
		} break;
	}
}

void TransformBlend::blend_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	Basis result = p_prev.lerp(p_curr, p_fraction);
	// A blend through zero (for example a flip of all three axes) leaves an
	// empty row; keep it from collapsing the basis entirely.
	for (int n = 0; n < 3; n++) {
		if (result.rows[n].length_squared() < ROW_REPAIR * ROW_REPAIR) {
			result.rows[n][n] = ROW_REPAIR;
		}
	}
	r_result = result;
}

TransformBlend::BlendMethod TransformBlend::choose_method(const Basis &p_a, const Basis &p_b) {
	Quaternion qa;
	BlendMethod method_a = test_basis(p_a, qa);
	if (method_a == BLEND_LERP) {
		return BLEND_LERP;
	}
	Quaternion qb;
	BlendMethod method_b = test_basis(p_b, qb);
	if (method_b == BLEND_LERP) {
		return BLEND_LERP;
	}
	// The same rotation at both ends needs no spherical blend.
	if ((1 - Math::abs(qa.dot(qb))) > EQUAL_ROTATION) {
		return method_b;
	}
	return BLEND_LERP;
}

TransformBlend::BlendMethod TransformBlend::test_basis(Basis p_basis, Quaternion &r_quaternion) {
	// Cheapest tests first; the first failure decides.
	Vector3 lengths_squared(p_basis.get_column(0).length_squared(), p_basis.get_column(1).length_squared(), p_basis.get_column(2).length_squared());
	BlendMethod method = BLEND_SLERP;

	if (!is_unit(lengths_squared.x) || !is_unit(lengths_squared.y) || !is_unit(lengths_squared.z)) {
		if (lengths_squared.x < DEGENERATE_AXIS || lengths_squared.y < DEGENERATE_AXIS || lengths_squared.z < DEGENERATE_AXIS) {
			return BLEND_LERP;
		}
		for (int i = 0; i < 3; i++) {
			p_basis.set_column(i, p_basis.get_column(i) / Math::sqrt(lengths_squared[i]));
		}
		method = BLEND_SCALED_SLERP;
	}

	// Mirrored or squashed bases are no rotations.
	if (!is_within(p_basis.determinant(), 1, ORTHOGONAL_TOLERANCE)) {
		return BLEND_LERP;
	}

	// Sheared bases are no rotations either: M * M^T must be the identity.
	Basis identity_test = p_basis * p_basis.transposed();
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (!is_within(identity_test.rows[i][j], i == j ? 1 : 0, ORTHOGONAL_TOLERANCE)) {
				return BLEND_LERP;
			}
		}
	}

	r_quaternion = basis_to_quaternion_unchecked(p_basis);
	if (!r_quaternion.is_normalized()) {
		return BLEND_LERP;
	}
	return method;
}

Quaternion TransformBlend::basis_to_quaternion_unchecked(const Basis &p_basis) {
	// Basis::get_quaternion checks for a rotation and then converts here.
	// Trace-based conversion: when the trace is not positive, start from the
	// largest diagonal element so that the square root stays well away from
	// zero.
	const Basis &m = p_basis;
	real_t trace = m.rows[0][0] + m.rows[1][1] + m.rows[2][2];
	real_t temp[4];

	if (trace > 0.0f) {
		real_t s = Math::sqrt(trace + 1.0f);
		temp[3] = (s * 0.5f);
		s = 0.5f / s;

		temp[0] = ((m.rows[2][1] - m.rows[1][2]) * s);
		temp[1] = ((m.rows[0][2] - m.rows[2][0]) * s);
		temp[2] = ((m.rows[1][0] - m.rows[0][1]) * s);
	} else {
		int i = m.rows[0][0] < m.rows[1][1]
				? (m.rows[1][1] < m.rows[2][2] ? 2 : 1)
				: (m.rows[0][0] < m.rows[2][2] ? 2 : 0);
		int j = (i + 1) % 3;
		int k = (i + 2) % 3;

		real_t s = Math::sqrt(m.rows[i][i] - m.rows[j][j] - m.rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;

		temp[3] = (m.rows[k][j] - m.rows[j][k]) * s;
		temp[j] = (m.rows[j][i] + m.rows[i][j]) * s;
		temp[k] = (m.rows[k][i] + m.rows[i][k]) * s;
	}

	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

Quaternion TransformBlend::quaternion_slerp_unchecked(const Quaternion &p_from, const Quaternion &p_to, real_t p_fraction) {
	Quaternion to = p_to;
	real_t d = p_from.dot(p_to);
	// Shortest path.
	if (d < 0) {
		to = -p_to;
	}
	real_t c = Math::abs(d);

	real_t scale0;
	real_t scale1;
	if ((1 - c) > EQUAL_ROTATION) {
		real_t angle = Math::acos(c);
		real_t s = Math::sin(angle);
		scale0 = Math::sin((1 - p_fraction) * angle) / s;
		scale1 = Math::sin(p_fraction * angle) / s;
	} else {
		scale0 = 1 - p_fraction;
		scale1 = p_fraction;
	}

	return Quaternion(
			scale0 * p_from.x + scale1 * to.x,
			scale0 * p_from.y + scale1 * to.y,
			scale0 * p_from.z + scale1 * to.z,
			scale0 * p_from.w + scale1 * to.w);
}

Basis TransformBlend::basis_slerp_unchecked(const Basis &p_from, const Basis &p_to, real_t p_fraction) {
	Quaternion from = basis_to_quaternion_unchecked(p_from);
	Quaternion to = basis_to_quaternion_unchecked(p_to);
	// The matrix of a quaternion divides by its squared length, so the
	// unnormalized slerp result still gives a rotation.
	return Basis(quaternion_slerp_unchecked(from, to, p_fraction));
}

Vector3 TransformBlend::orthonormalize_with_lengths(Basis &r_basis) {
	Vector3 x = r_basis.get_column(0);
	Vector3 y = r_basis.get_column(1);
	Vector3 z = r_basis.get_column(2);

	real_t lx = x.length();
	if (lx != 0) {
		x /= lx;
	}

	y -= x * x.dot(y);
	real_t ly = y.length();
	if (ly != 0) {
		y /= ly;
	}

	z = z - x * x.dot(z) - y * y.dot(z);
	real_t lz = z.length();
	if (lz != 0) {
		z /= lz;
	}

	r_basis.set_columns(x, y, z);
	return Vector3(lx, ly, lz);
}
