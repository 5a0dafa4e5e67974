#include "core/math/basis.h"

#include "core/math/transform_blend.h"
#include "core/string/ustring.h"

namespace {

// Above this the middle angle of an Euler decomposition is taken as exactly
// +-90 degrees (gimbal lock): the other two angles are then no longer
// separable and one of them is set to zero. 1 - 2^-22, closer to 1 than the
// usual tolerance because asin is steep there.
constexpr real_t EULER_GIMBAL_THRESHOLD = 0.99999976f;

constexpr real_t SQRT_HALF = 0.70710677f;

// Off-diagonal norm below which a Jacobi diagonalization stops: the square
// of the approximate-equality floor.
constexpr real_t JACOBI_TOLERANCE = 1e-10f;

} // namespace

void Basis::invert() {
	real_t co[3] = {
		rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1],
		rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2],
		rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]
	};
	real_t det = rows[0][0] * co[0] + rows[0][1] * co[1] + rows[0][2] * co[2];
	ERR_FAIL_COND(det == 0);
	real_t s = 1.0f / det;

	set(co[0] * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s, (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s,
			co[1] * s, (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s, (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s,
			co[2] * s, (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s, (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

void Basis::orthonormalize() {
	// Gram-Schmidt on the columns, in the order x, y, z.
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);

	x.normalize();
	y = y - x * (x.dot(y));
	y.normalize();
	z = z - x * (x.dot(z)) - y * (y.dot(z));
	z.normalize();

	set_column(0, x);
	set_column(1, y);
	set_column(2, z);
}

Basis Basis::orthonormalized() const {
	Basis c = *this;
	c.orthonormalize();
	return c;
}

void Basis::orthogonalize() {
	Vector3 scl = get_scale();
	orthonormalize();
	scale_local(scl);
}

Basis Basis::orthogonalized() const {
	Basis c = *this;
	c.orthogonalize();
	return c;
}

bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_orthonormal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_equal_approx(x.length_squared(), (real_t)1) && Math::is_equal_approx(y.length_squared(), (real_t)1) && Math::is_equal_approx(z.length_squared(), (real_t)1) &&
			Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_conformal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	const real_t x_len_sq = x.length_squared();
	return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) &&
			Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_diagonal() const {
	return Math::is_zero_approx(rows[0][1]) && Math::is_zero_approx(rows[0][2]) &&
			Math::is_zero_approx(rows[1][0]) && Math::is_zero_approx(rows[1][2]) &&
			Math::is_zero_approx(rows[2][0]) && Math::is_zero_approx(rows[2][1]);
}

bool Basis::is_rotation() const {
	// A conformal matrix of determinant 1 has unit columns.
	const real_t det = determinant();
	return is_conformal() && (det == 1 || Math::abs(det - 1) < NORMALIZED_EPSILON);
}

bool Basis::is_symmetric() const {
	return Math::is_equal_approx(rows[0][1], rows[1][0]) && Math::is_equal_approx(rows[0][2], rows[2][0]) && Math::is_equal_approx(rows[1][2], rows[2][1]);
}

Basis Basis::diagonalize() {
	// Jacobi rotations converge only for symmetric matrices.
	ERR_FAIL_COND_V(!is_symmetric(), Basis());

	const int ite_max = 1024;

	real_t off_matrix_norm_2 = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];

	int ite = 0;
	Basis acc_rot;
	while (off_matrix_norm_2 > JACOBI_TOLERANCE && ite++ < ite_max) {
		// Zero the largest off-diagonal element.
		real_t el01_2 = rows[0][1] * rows[0][1];
		real_t el02_2 = rows[0][2] * rows[0][2];
		real_t el12_2 = rows[1][2] * rows[1][2];
		int i, j;
		if (el01_2 > el02_2) {
			if (el12_2 > el01_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 1;
			}
		} else {
			if (el12_2 > el02_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 2;
			}
		}

		real_t angle;
		if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
			angle = Math_PI / 4;
		} else {
			angle = 0.5f * Math::atan(2 * rows[i][j] / (rows[j][j] - rows[i][i]));
		}

		Basis rot;
		rot.rows[i][i] = rot.rows[j][j] = Math::cos(angle);
		rot.rows[i][j] = -(rot.rows[j][i] = Math::sin(angle));

		// A Jacobi rotation removes exactly this much from the off-diagonal
		// norm, so it is tracked without recomputing it.
		off_matrix_norm_2 -= rows[i][j] * rows[i][j];

		*this = rot * *this * rot.transposed();
		acc_rot = rot * acc_rot;
	}

	return acc_rot;
}

Basis Basis::inverse() const {
	Basis inv = *this;
	inv.invert();
	return inv;
}

void Basis::transpose() {
	SWAP(rows[0][1], rows[1][0]);
	SWAP(rows[0][2], rows[2][0]);
	SWAP(rows[1][2], rows[2][1]);
}

Basis Basis::transposed() const {
	Basis tr = *this;
	tr.transpose();
	return tr;
}

Basis Basis::from_scale(const Vector3 &p_scale) {
	return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z);
}

void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale(p_scale);
	return m;
}

void Basis::scale_local(const Vector3 &p_scale) {
	rows[0] *= p_scale;
	rows[1] *= p_scale;
	rows[2] *= p_scale;
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale_local(p_scale);
	return m;
}

void Basis::scale_orthogonal(const Vector3 &p_scale) {
	*this = scaled_orthogonal(p_scale);
}

Basis Basis::scaled_orthogonal(const Vector3 &p_scale) const {
	// Scales along the basis's own (rotated) axes: the requested change of
	// scale is shared out among the columns by how much each column points
	// along each orthonormalized axis.
	Basis m = *this;
	Vector3 s = p_scale - Vector3(1, 1, 1);
	bool sign = std::signbit(s.x + s.y + s.z);
	Basis b = m.orthonormalized();
	s = b.xform_inv(s);
	Vector3 dots;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			dots[j] += s[i] * Math::abs(m.get_column(i).normalized().dot(b.get_column(j)));
		}
	}
	if (sign != std::signbit(dots.x + dots.y + dots.z)) {
		dots = -dots;
	}
	m.scale_local(Vector3(1, 1, 1) + dots);
	return m;
}

real_t Basis::get_uniform_scale() const {
	return (rows[0].length() + rows[1].length() + rows[2].length()) / 3.0f;
}

Vector3 Basis::get_scale_abs() const {
	return Vector3(
			Vector3(rows[0][0], rows[1][0], rows[2][0]).length(),
			Vector3(rows[0][1], rows[1][1], rows[2][1]).length(),
			Vector3(rows[0][2], rows[1][2], rows[2][2]).length());
}

Vector3 Basis::get_scale_local() const {
	real_t det_sign = Math::sign(determinant());
	return det_sign * Vector3(rows[0].length(), rows[1].length(), rows[2].length());
}

Vector3 Basis::get_scale() const {
	// Column lengths cannot tell a mirror from a rotation; the sign of the
	// determinant can, and it goes to all three components alike, so that
	// the rotation part found with it is a proper rotation.
	real_t det_sign = Math::sign(determinant());
	return det_sign * get_scale_abs();
}

Vector3 Basis::rotref_posscale_decomposition(Basis &rotref) const {
	ERR_FAIL_COND_V(determinant() == 0, Vector3());

	// The columns must be orthogonal for the split into rotation and scale.
	Basis m = transposed() * (*this);
	ERR_FAIL_COND_V(!m.is_diagonal(), Vector3());

	Vector3 scale = get_scale();
	Basis inv_scale = Basis().scaled(scale.inverse());
	rotref = (*this) * inv_scale;

	ERR_FAIL_COND_V(!rotref.is_orthogonal(), Vector3());
	return scale.abs();
}

void Basis::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

void Basis::rotate_local(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated_local(p_axis, p_angle);
}

Basis Basis::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	return (*this) * Basis(p_axis, p_angle);
}

Basis Basis::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

void Basis::rotate(const Vector3 &p_euler, EulerOrder p_order) {
	*this = rotated(p_euler, p_order);
}

Basis Basis::rotated(const Vector3 &p_euler, EulerOrder p_order) const {
	return Basis::from_euler(p_euler, p_order) * (*this);
}

void Basis::rotate(const Quaternion &p_quaternion) {
	*this = rotated(p_quaternion);
}

Basis Basis::rotated(const Quaternion &p_quaternion) const {
	return Basis(p_quaternion) * (*this);
}

void Basis::rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction) {
	// Parallel or anti-parallel directions have no unique axis; they leave
	// the basis as it is.
	const Vector3 axis = p_start_direction.cross(p_end_direction).normalized();
	if (axis.length_squared() != 0) {
		real_t dot = p_start_direction.dot(p_end_direction);
		dot = CLAMP(dot, (real_t)-1.0, (real_t)1.0);
		const real_t angle_rads = Math::acos(dot);
		*this = Basis(axis, angle_rads) * (*this);
	}
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	// The rotation part: orthonormalized, with a mirror folded away.
	Basis m = orthonormalized();
	real_t det = m.determinant();
	if (det < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_euler(p_order);
}

Quaternion Basis::get_rotation_quaternion() const {
	Basis m = orthonormalized();
	real_t det = m.determinant();
	if (det < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_quaternion();
}

void Basis::get_rotation_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	Basis m = orthonormalized();
	real_t det = m.determinant();
	if (det < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	m.get_axis_angle(r_axis, r_angle);
}

void Basis::get_rotation_axis_angle_local(Vector3 &r_axis, real_t &r_angle) const {
	Basis m = transposed();
	m.orthonormalize();
	real_t det = m.determinant();
	if (det < 0) {
		m.scale(Vector3(-1, -1, -1));
	}
	m.get_axis_angle(r_axis, r_angle);
	r_angle = -r_angle;
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	// The middle rotation's sine ("pivot") appears alone in one element; the
	// other two angles come from atan2 of element pairs. Near +-1 the first
	// and last rotations share an axis and only their sum is known.
	const real_t t = EULER_GIMBAL_THRESHOLD;
	Vector3 euler;
	switch (p_order) {
		case EULER_ORDER_XYZ: {
			real_t sy = rows[0][2];
			if (sy >= t) {
				euler.x = Math::atan2(rows[2][1], rows[1][1]);
				euler.y = Math_PI / 2.0f;
				euler.z = 0.0f;
			} else if (sy <= -t) {
				euler.x = Math::atan2(rows[2][1], rows[1][1]);
				euler.y = -Math_PI / 2.0f;
				euler.z = 0.0f;
			} else if (rows[1][0] == 0 && rows[0][1] == 0 && rows[1][2] == 0 && rows[2][1] == 0 && rows[1][1] == 1) {
				// A pure Y rotation: read it without the atan2 round-off of the
				// general case.
				euler.x = 0;
				euler.y = Math::atan2(rows[0][2], rows[0][0]);
				euler.z = 0;
			} else {
				euler.x = Math::atan2(-rows[1][2], rows[2][2]);
				euler.y = Math::asin(sy);
				euler.z = Math::atan2(-rows[0][1], rows[0][0]);
			}
			return euler;
		}
		case EULER_ORDER_XZY: {
			real_t sz = rows[0][1];
			if (sz >= t) {
				euler.x = -Math::atan2(rows[1][2], rows[2][2]);
				euler.y = 0.0f;
				euler.z = -Math_PI / 2.0f;
			} else if (sz <= -t) {
				euler.x = -Math::atan2(rows[1][2], rows[2][2]);
				euler.y = 0.0f;
				euler.z = Math_PI / 2.0f;
			} else {
				euler.x = Math::atan2(rows[2][1], rows[1][1]);
				euler.y = Math::atan2(rows[0][2], rows[0][0]);
				euler.z = Math::asin(-sz);
			}
			return euler;
		}
		case EULER_ORDER_YXZ: {
			real_t m12 = rows[1][2];
			if (m12 >= t) {
				euler.x = -Math_PI * 0.5f;
				euler.y = -Math::atan2(rows[0][1], rows[0][0]);
				euler.z = 0;
			} else if (m12 <= -t) {
				euler.x = Math_PI * 0.5f;
				euler.y = Math::atan2(rows[0][1], rows[0][0]);
				euler.z = 0;
			} else if (rows[1][0] == 0 && rows[0][1] == 0 && rows[0][2] == 0 && rows[2][0] == 0 && rows[0][0] == 1) {
				// A pure X rotation.
				euler.x = Math::atan2(-m12, rows[1][1]);
				euler.y = 0;
				euler.z = 0;
			} else {
				euler.x = Math::asin(-m12);
				euler.y = Math::atan2(rows[0][2], rows[2][2]);
				euler.z = Math::atan2(rows[1][0], rows[1][1]);
			}
			return euler;
		}
		case EULER_ORDER_YZX: {
			real_t sz = rows[1][0];
			if (sz >= t) {
				euler.x = Math::atan2(rows[2][1], rows[2][2]);
				euler.y = 0.0f;
				euler.z = Math_PI / 2.0f;
			} else if (sz <= -t) {
				euler.x = Math::atan2(rows[2][1], rows[2][2]);
				euler.y = 0.0f;
				euler.z = -Math_PI / 2.0f;
			} else {
				euler.x = Math::atan2(-rows[1][2], rows[1][1]);
				euler.y = Math::atan2(-rows[2][0], rows[0][0]);
				euler.z = Math::asin(sz);
			}
			return euler;
		}
		case EULER_ORDER_ZXY: {
			real_t sx = rows[2][1];
			if (sx >= t) {
				euler.x = Math_PI / 2.0f;
				euler.y = Math::atan2(rows[0][2], rows[0][0]);
				euler.z = 0;
			} else if (sx <= -t) {
				euler.x = -Math_PI / 2.0f;
				euler.y = Math::atan2(rows[0][2], rows[0][0]);
				euler.z = 0;
			} else {
				euler.x = Math::asin(sx);
				euler.y = Math::atan2(-rows[2][0], rows[2][2]);
				euler.z = Math::atan2(-rows[0][1], rows[1][1]);
			}
			return euler;
		}
		case EULER_ORDER_ZYX: {
			real_t sy = rows[2][0];
			if (sy >= t) {
				euler.x = 0;
				euler.y = -Math_PI / 2.0f;
				euler.z = -Math::atan2(rows[0][1], rows[1][1]);
			} else if (sy <= -t) {
				euler.x = 0;
				euler.y = Math_PI / 2.0f;
				euler.z = -Math::atan2(rows[0][1], rows[1][1]);
			} else {
				euler.x = Math::atan2(rows[2][1], rows[2][2]);
				euler.y = Math::asin(-sy);
				euler.z = Math::atan2(rows[1][0], rows[0][0]);
			}
			return euler;
		}
		default: {
			ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
		}
	}
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	real_t c, s;

	c = Math::cos(p_euler.x);
	s = Math::sin(p_euler.x);
	Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);

	c = Math::cos(p_euler.y);
	s = Math::sin(p_euler.y);
	Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);

	c = Math::cos(p_euler.z);
	s = Math::sin(p_euler.z);
	Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	switch (p_order) {
		case EULER_ORDER_XYZ: {
			*this = xmat * ymat * zmat;
		} break;
		case EULER_ORDER_XZY: {
			*this = xmat * zmat * ymat;
		} break;
		case EULER_ORDER_YXZ: {
			*this = ymat * xmat * zmat;
		} break;
		case EULER_ORDER_YZX: {
			*this = ymat * zmat * xmat;
		} break;
		case EULER_ORDER_ZXY: {
			*this = zmat * xmat * ymat;
		} break;
		case EULER_ORDER_ZYX: {
			*this = zmat * ymat * xmat;
		} break;
		default: {
			ERR_FAIL_MSG("Invalid Euler order parameter.");
		}
	}
}

bool Basis::is_equal_approx(const Basis &p_basis) const {
	return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
}

bool Basis::is_same(const Basis &p_basis) const {
	return rows[0].is_same(p_basis.rows[0]) && rows[1].is_same(p_basis.rows[1]) && rows[2].is_same(p_basis.rows[2]);
}

bool Basis::is_finite() const {
	return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite();
}

bool Basis::operator==(const Basis &p_matrix) const {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (rows[i][j] != p_matrix.rows[i][j]) {
				return false;
			}
		}
	}
	return true;
}

bool Basis::operator!=(const Basis &p_matrix) const {
	return (!(*this == p_matrix));
}

Basis::operator String() const {
	return "[X: " + get_column(0).operator String() +
			", Y: " + get_column(1).operator String() +
			", Z: " + get_column(2).operator String() + "]";
}

Quaternion Basis::get_quaternion() const {
	ERR_FAIL_COND_V_MSG(!is_rotation(), Quaternion(), "Basis " + operator String() + " must be normalized in order to be casted to a Quaternion. Use get_rotation_quaternion() or call orthonormalized() if the Basis contains linearly independent vectors.");

	return TransformBlend::basis_to_quaternion_unchecked(*this);
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	real_t d = p_quaternion.length_squared();
	real_t s = 2.0f / d;
	real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	set(1.0f - (yy + zz), xy - wz, xz + wy,
			xy + wz, 1.0f - (xx + zz), yz - wx,
			xz - wy, yz + wx, 1.0f - (xx + yy));
}

void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	const real_t epsilon = APPROX_EPSILON;
	real_t x, y, z;
	if ((Math::abs(rows[1][0] - rows[0][1]) < epsilon) && (Math::abs(rows[2][0] - rows[0][2]) < epsilon) && (Math::abs(rows[2][1] - rows[1][2]) < epsilon)) {
		// Symmetric: the angle is either 0 or 180 degrees.
		if (Math::abs(rows[0][1]) < epsilon && Math::abs(rows[1][0]) < epsilon && Math::abs(rows[0][2]) < epsilon &&
				Math::abs(rows[2][0]) < epsilon && Math::abs(rows[1][2]) < epsilon && Math::abs(rows[2][1]) < epsilon &&
				Math::abs((double)(rows[0][0] + rows[1][1] + rows[2][2]) - 3.0) < 3.0 * (double)epsilon) {
			// The identity: no rotation, and by convention the Y axis.
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		// Half a turn: the axis follows from the diagonal, starting from its
		// largest element.
		real_t xx = (rows[0][0] + 1) / 2;
		real_t yy = (rows[1][1] + 1) / 2;
		real_t zz = (rows[2][2] + 1) / 2;
		real_t xy = (rows[0][1] + rows[1][0]) / 4;
		real_t xz = (rows[0][2] + rows[2][0]) / 4;
		real_t yz = (rows[1][2] + rows[2][1]) / 4;

		if ((xx > yy) && (xx > zz)) {
			if (xx < epsilon) {
				x = 0;
				y = SQRT_HALF;
				z = SQRT_HALF;
			} else {
				x = Math::sqrt(xx);
				y = xy / x;
				z = xz / x;
			}
		} else if (yy > zz) {
			if (yy < epsilon) {
				x = SQRT_HALF;
				y = 0;
				z = SQRT_HALF;
			} else {
				y = Math::sqrt(yy);
				x = xy / y;
				z = yz / y;
			}
		} else {
			if (zz < epsilon) {
				x = SQRT_HALF;
				y = SQRT_HALF;
				z = 0;
			} else {
				z = Math::sqrt(zz);
				x = xz / z;
				y = yz / z;
			}
		}
		r_axis = Vector3(x, y, z);
		r_angle = Math_PI;
		return;
	}

	// The axis is the antisymmetric part of the matrix.
	double s = Math::sqrt((double)((rows[2][1] - rows[1][2]) * (rows[2][1] - rows[1][2]) + (rows[0][2] - rows[2][0]) * (rows[0][2] - rows[2][0]) + (rows[1][0] - rows[0][1]) * (rows[1][0] - rows[0][1])));

	if (Math::abs(s) < (double)epsilon) {
		// Guards the division below.
		s = 1;
	}

	x = (real_t)((double)(rows[2][1] - rows[1][2]) / s);
	y = (real_t)((double)(rows[0][2] - rows[2][0]) / s);
	z = (real_t)((double)(rows[1][0] - rows[0][1]) / s);

	r_axis = Vector3(x, y, z);
	r_angle = Math::acos((rows[0][0] + rows[1][1] + rows[2][2] - 1) / 2);
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 " + p_axis.operator String() + " must be normalized.");
	Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	real_t cosine = Math::cos(p_angle);
	real_t sine = Math::sin(p_angle);
	real_t t = 1 - cosine;

	rows[0][0] = axis_sq.x + cosine * (1.0f - axis_sq.x);
	rows[1][1] = axis_sq.y + cosine * (1.0f - axis_sq.y);
	rows[2][2] = axis_sq.z + cosine * (1.0f - axis_sq.z);

	real_t xyzt = t * p_axis.x * p_axis.y;
	real_t zyxs = sine * p_axis.z;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = t * p_axis.x * p_axis.z;
	zyxs = sine * p_axis.y;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = t * p_axis.y * p_axis.z;
	zyxs = sine * p_axis.x;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

void Basis::set_axis_angle_scale(const Vector3 &p_axis, real_t p_angle, const Vector3 &p_scale) {
	set_diagonal(p_scale);
	rotate(p_axis, p_angle);
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	set_diagonal(p_scale);
	rotate(p_euler, p_order);
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	set_diagonal(p_scale);
	rotate(p_quaternion);
}

Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
	Basis b;
	b.rows[0] = rows[0].lerp(p_to.rows[0], p_weight);
	b.rows[1] = rows[1].lerp(p_to.rows[1], p_weight);
	b.rows[2] = rows[2].lerp(p_to.rows[2], p_weight);
	return b;
}

Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
	// Rotation by quaternion slerp; the row lengths, which carry the scale
	// once the rotation is applied, are interpolated linearly.
	Quaternion from(*this);
	Quaternion to(p_to);

	Basis b(from.slerp(to, p_weight));
	b.rows[0] *= Math::lerp(rows[0].length(), p_to.rows[0].length(), p_weight);
	b.rows[1] *= Math::lerp(rows[1].length(), p_to.rows[1].length(), p_weight);
	b.rows[2] *= Math::lerp(rows[2].length(), p_to.rows[2].length(), p_weight);

	return b;
}

void Basis::rotate_spherical_harmonics(real_t *p_values) const {
	// Band 0 is invariant under rotation. Band 1 rotates like a vector; band
	// 2 is rebuilt from five projections onto rotated directions.
	const real_t root3 = 1.7320509f;
	const real_t minus_third = -0.33333334f;
	const real_t minus_two_thirds = -0.6666667f;
	const real_t half_root3 = 0.8660254f;
	const real_t half = 0.50000006f;

	const real_t src[9] = {
		p_values[0], p_values[1], p_values[2], p_values[3], p_values[4], p_values[5], p_values[6], p_values[7], p_values[8]
	};

	const Basis &m = *this;

	p_values[1] = m.rows[1][1] * src[1] - m.rows[1][2] * src[2] + m.rows[1][0] * src[3];
	p_values[2] = -m.rows[2][1] * src[1] + m.rows[2][2] * src[2] - m.rows[2][0] * src[3];
	p_values[3] = m.rows[0][1] * src[1] - m.rows[0][2] * src[2] + m.rows[0][0] * src[3];

	struct Source {
		real_t value;
		real_t p, q, r;
		real_t k;
	};
	const Source sources[5] = {
		{ 2 * src[8] + src[7] - src[5], m.rows[0][0], m.rows[1][0], m.rows[2][0], minus_third },
		{ src[4] + root3 * src[6] + src[7] + src[8], m.rows[0][2], m.rows[1][2], m.rows[2][2], minus_third },
		{ src[4], m.rows[0][0] + m.rows[0][1], m.rows[1][0] + m.rows[1][1], m.rows[2][0] + m.rows[2][1], minus_two_thirds },
		{ -src[7], m.rows[0][0] + m.rows[0][2], m.rows[1][0] + m.rows[1][2], m.rows[2][0] + m.rows[2][2], minus_two_thirds },
		{ -src[5], m.rows[0][1] + m.rows[0][2], m.rows[1][1] + m.rows[1][2], m.rows[2][1] + m.rows[2][2], minus_two_thirds },
	};

	real_t d0 = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
	for (const Source &sv : sources) {
		d0 += sv.value * sv.p * sv.q;
		d1 += sv.value * sv.q * sv.r;
		d2 += sv.value * (sv.r * sv.r + sv.k);
		d3 += sv.value * sv.p * sv.r;
		d4 += sv.value * (sv.p * sv.p - sv.q * sv.q);
	}

	p_values[4] = d0;
	p_values[5] = -d1;
	p_values[6] = d2 * half_root3;
	p_values[7] = -d3;
	p_values[8] = d4 * half;
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_V_MSG(p_target.is_zero_approx(), Basis(), "The target vector can't be zero.");
	ERR_FAIL_COND_V_MSG(p_up.is_zero_approx(), Basis(), "The up vector can't be zero.");
	// The basis looks down its -Z axis unless the model front (+Z) is asked
	// for.
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular();
	}
	v_x.normalize();
	Vector3 v_y = v_z.cross(v_x);

	Basis basis;
	basis.set_columns(v_x, v_y, v_z);
	return basis;
}
