#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

#include <cmath>

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	real_t d = dot(p_to);
	// The angle between the two rotations, not between the 4D vectors.
	return Math::acos(d * d * 2 - 1);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Vector3(0, 0, 0), "The quaternion " + operator String() + " must be normalized.");
	return Basis(*this).get_euler(p_order);
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	// Half angles of the Y, X and Z rotations, composed as Y * X * Z.
	real_t half_a1 = p_euler.y * 0.5f;
	real_t half_a2 = p_euler.x * 0.5f;
	real_t half_a3 = p_euler.z * 0.5f;

	real_t cos_a1 = Math::cos(half_a1);
	real_t sin_a1 = Math::sin(half_a1);
	real_t cos_a2 = Math::cos(half_a2);
	real_t sin_a2 = Math::sin(half_a2);
	real_t cos_a3 = Math::cos(half_a3);
	real_t sin_a3 = Math::sin(half_a3);

	return Quaternion(
			sin_a2 * cos_a1 * cos_a3 + cos_a2 * sin_a1 * sin_a3,
			cos_a2 * sin_a1 * cos_a3 - sin_a2 * cos_a1 * sin_a3,
			cos_a2 * cos_a1 * sin_a3 - sin_a2 * sin_a1 * cos_a3,
			cos_a2 * cos_a1 * cos_a3 + sin_a2 * sin_a1 * sin_a3);
}

bool Quaternion::is_equal_approx(const Quaternion &p_quaternion) const {
	return Math::is_equal_approx(x, p_quaternion.x) && Math::is_equal_approx(y, p_quaternion.y) && Math::is_equal_approx(z, p_quaternion.z) && Math::is_equal_approx(w, p_quaternion.w);
}

bool Quaternion::is_same(const Quaternion &p_quaternion) const {
	return Math::is_same(x, p_quaternion.x) && Math::is_same(y, p_quaternion.y) && Math::is_same(z, p_quaternion.z) && Math::is_same(w, p_quaternion.w);
}

bool Quaternion::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

real_t Quaternion::length() const {
	return Math::sqrt(length_squared());
}

void Quaternion::normalize() {
	if (unlikely(!is_finite())) {
		WARN_PRINT("Quaternion cannot be normalized, the elements should be finite.");
	}
	// Divides even after the warning: callers see the non-finite result
	// rather than a silently substituted identity.
	*this *= 1.0f / length();
}

Quaternion Quaternion::normalized() const {
	return *this * (1.0f / length());
}

bool Quaternion::is_normalized() const {
	// The squared length is compared, which saves a square root.
	real_t l = length_squared();
	return l == 1 || Math::abs(l - 1) < NORMALIZED_EPSILON;
}

Quaternion Quaternion::inverse() const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The quaternion " + operator String() + " must be normalized.");
	return Quaternion(-x, -y, -z, w);
}

Quaternion Quaternion::log() const {
	Quaternion src = *this;
	Vector3 src_v = src.get_axis() * src.get_angle();
	return Quaternion(src_v.x, src_v.y, src_v.z, 0);
}

Quaternion Quaternion::exp() const {
	Quaternion src = *this;
	Vector3 src_v = Vector3(src.x, src.y, src.z);
	real_t theta = src_v.length();
	src_v = src_v.normalized();
	if ((double)theta < 0.00001 || !src_v.is_normalized()) {
		return Quaternion();
	}
	return Quaternion(src_v, theta);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + operator String() + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), "The end quaternion " + p_to.operator String() + " must be normalized.");

	Quaternion to1;
	real_t omega, cosom, sinom, scale0, scale1;

	cosom = dot(p_to);
	// q and -q are the same rotation: take the end that is on the short way.
	if (cosom < 0) {
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}

	if ((1 - cosom) > APPROX_EPSILON) {
		omega = Math::acos(cosom);
		sinom = Math::sin(omega);
		scale0 = (real_t)(Math::sin((1.0 - (double)p_weight) * (double)omega) / (double)sinom);
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly the same rotation: the sine would divide by almost zero.
		scale0 = 1 - p_weight;
		scale1 = p_weight;
	}
	return Quaternion(
			scale0 * x + scale1 * to1.x,
			scale0 * y + scale1 * to1.y,
			scale0 * z + scale1 * to1.z,
			scale0 * w + scale1 * to1.w);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + operator String() + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), "The end quaternion " + p_to.operator String() + " must be normalized.");

	const Quaternion &from = *this;
	real_t dot = from.dot(p_to);

	if (Math::abs(dot) > 0.9999f) {
		return from;
	}

	real_t theta = Math::acos(dot);
	real_t sin_t = 1.0f / Math::sin(theta);
	real_t new_factor = Math::sin(p_weight * theta) * sin_t;
	real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;

	return Quaternion(
			inv_factor * from.x + new_factor * p_to.x,
			inv_factor * from.y + new_factor * p_to.y,
			inv_factor * from.z + new_factor * p_to.z,
			inv_factor * from.w + new_factor * p_to.w);
}

namespace {

// The four keys of a spherical cubic segment, brought to one phase so that
// the logarithms below do not take the long way round.
struct AlignedKeys {
	Quaternion from;
	Quaternion pre;
	Quaternion to;
	Quaternion post;
};

AlignedKeys align_keys(const Quaternion &p_from, const Quaternion &p_pre, const Quaternion &p_to, const Quaternion &p_post) {
	AlignedKeys k;
	// Through the rotation matrix and back: a quaternion and its negation
	// give the same matrix, so this picks one canonical sign per key.
	k.from = Basis(p_from).get_rotation_quaternion();
	k.pre = Basis(p_pre).get_rotation_quaternion();
	k.to = Basis(p_to).get_rotation_quaternion();
	k.post = Basis(p_post).get_rotation_quaternion();

	bool flip1 = std::signbit(k.from.dot(k.pre));
	k.pre = flip1 ? -k.pre : k.pre;
	bool flip2 = std::signbit(k.from.dot(k.to));
	k.to = flip2 ? -k.to : k.to;
	bool flip3 = flip2 ? k.to.dot(k.post) <= 0 : std::signbit(k.to.dot(k.post));
	k.post = flip3 ? -k.post : k.post;
	return k;
}

} // namespace

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + operator String() + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_b.is_normalized(), Quaternion(), "The end quaternion " + p_b.operator String() + " must be normalized.");

	AlignedKeys k = align_keys(*this, p_pre_a, p_b, p_post_b);

	// Interpolate in the tangent space of the start key...
	Quaternion ln_from = Quaternion(0, 0, 0, 0);
	Quaternion ln_to = (k.from.inverse() * k.to).log();
	Quaternion ln_pre = (k.from.inverse() * k.pre).log();
	Quaternion ln_post = (k.from.inverse() * k.post).log();
	Quaternion ln = Quaternion(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate(ln_from.x, ln_to.x, ln_pre.x, ln_post.x, p_weight);
	ln.y = Math::cubic_interpolate(ln_from.y, ln_to.y, ln_pre.y, ln_post.y, p_weight);
	ln.z = Math::cubic_interpolate(ln_from.z, ln_to.z, ln_pre.z, ln_post.z, p_weight);
	Quaternion q1 = k.from * ln.exp();

	// ...and in that of the end key.
	ln_from = (k.to.inverse() * k.from).log();
	ln_to = Quaternion(0, 0, 0, 0);
	ln_pre = (k.to.inverse() * k.pre).log();
	ln_post = (k.to.inverse() * k.post).log();
	ln = Quaternion(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate(ln_from.x, ln_to.x, ln_pre.x, ln_post.x, p_weight);
	ln.y = Math::cubic_interpolate(ln_from.y, ln_to.y, ln_pre.y, ln_post.y, p_weight);
	ln.z = Math::cubic_interpolate(ln_from.z, ln_to.z, ln_pre.z, ln_post.z, p_weight);
	Quaternion q2 = k.to * ln.exp();

	// Each tangent space is exact only at its own key; blending the two
	// cancels the error of the other end.
	return q1.slerp(q2, p_weight);
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight,
		real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), "The start quaternion " + operator String() + " must be normalized.");
	ERR_FAIL_COND_V_MSG(!p_b.is_normalized(), Quaternion(), "The end quaternion " + p_b.operator String() + " must be normalized.");

	AlignedKeys k = align_keys(*this, p_pre_a, p_b, p_post_b);

	Quaternion ln_from = Quaternion(0, 0, 0, 0);
	Quaternion ln_to = (k.from.inverse() * k.to).log();
	Quaternion ln_pre = (k.from.inverse() * k.pre).log();
	Quaternion ln_post = (k.from.inverse() * k.post).log();
	Quaternion ln = Quaternion(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate_in_time(ln_from.x, ln_to.x, ln_pre.x, ln_post.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	ln.y = Math::cubic_interpolate_in_time(ln_from.y, ln_to.y, ln_pre.y, ln_post.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	ln.z = Math::cubic_interpolate_in_time(ln_from.z, ln_to.z, ln_pre.z, ln_post.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	Quaternion q1 = k.from * ln.exp();

	ln_from = (k.to.inverse() * k.from).log();
	ln_to = Quaternion(0, 0, 0, 0);
	ln_pre = (k.to.inverse() * k.pre).log();
	ln_post = (k.to.inverse() * k.post).log();
	ln = Quaternion(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate_in_time(ln_from.x, ln_to.x, ln_pre.x, ln_post.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	ln.y = Math::cubic_interpolate_in_time(ln_from.y, ln_to.y, ln_pre.y, ln_post.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	ln.z = Math::cubic_interpolate_in_time(ln_from.z, ln_to.z, ln_pre.z, ln_post.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	Quaternion q2 = k.to * ln.exp();

	return q1.slerp(q2, p_weight);
}

Vector3 Quaternion::get_axis() const {
	if (Math::abs((double)w) > 0.99999) {
		// No rotation to speak of: the vector part is as good an axis as any.
		return Vector3(x, y, z);
	}
	real_t r = 1.0f / Math::sqrt(1 - w * w);
	return Vector3(x * r, y * r, z * r);
}

real_t Quaternion::get_angle() const {
	return 2 * Math::acos(w);
}

Vector3 Quaternion::xform(const Vector3 &p_v) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), p_v, "The quaternion " + operator String() + " must be normalized.");
	Vector3 u(x, y, z);
	Vector3 uv = u.cross(p_v);
	return p_v + ((uv * w) + u.cross(uv)) * ((real_t)2);
}

Vector3 Quaternion::xform_inv(const Vector3 &p_v) const {
	return inverse().xform(p_v);
}

Quaternion::operator String() const {
	return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) + ", " + String::num_real(w, false) + ")";
}

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 " + p_axis.operator String() + " must be normalized.");
	real_t d = p_axis.length();
	real_t sin_angle = Math::sin(p_angle * 0.5f);
	real_t cos_angle = Math::cos(p_angle * 0.5f);
	real_t s = sin_angle / d;
	x = p_axis.x * s;
	y = p_axis.y * s;
	z = p_axis.z * s;
	w = cos_angle;
}

Quaternion::Quaternion(const Vector3 &p_v0, const Vector3 &p_v1) {
	ERR_FAIL_COND_MSG(p_v0.is_zero_approx() || p_v1.is_zero_approx(), "The vectors must not be zero.");
	Vector3 n0 = p_v0.normalized();
	Vector3 n1 = p_v1.normalized();
	real_t d = n0.dot(n1);
	if (Math::abs(d) > 0.99999976f) {
		if (d >= 0) {
			return; // Same direction: no turn.
		}
		// Opposite directions: half a turn about any perpendicular axis.
		Vector3 axis = n0.get_any_perpendicular().normalized();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
	} else {
		Vector3 c = n0.cross(n1);
		real_t s = Math::sqrt((1.0f + d) * 2.0f);
		x = c.x / s;
		y = c.y / s;
		z = c.z / s;
		w = s * 0.5f;
	}
	normalize();
}

Quaternion::Quaternion(const Basis &p_basis) {
	*this = p_basis.get_quaternion();
}
