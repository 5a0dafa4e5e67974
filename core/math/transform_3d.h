#pragma once

#include "core/math/basis.h"
#include "core/math/vector3.h"

class String;
struct AABB;
struct Plane;

// 3D affine transform: a basis for rotation, scale and shear and an origin
// for translation. A point p maps to basis * p + origin.
struct [[nodiscard]] Transform3D {
	Basis basis;
	Vector3 origin;

	// Inverse for an orthonormal basis only (the basis is transposed).
	void invert();
	Transform3D inverse() const;

	// Inverse for any invertible basis.
	void affine_invert();
	Transform3D affine_inverse() const;

	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;

	void rotate(const Vector3 &p_axis, real_t p_angle);
	void rotate_basis(const Vector3 &p_axis, real_t p_angle);

	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const;

	void scale(const Vector3 &p_scale);
	Transform3D scaled(const Vector3 &p_scale) const;
	Transform3D scaled_local(const Vector3 &p_scale) const;
	void scale_basis(const Vector3 &p_scale);
	void translate_local(real_t p_tx, real_t p_ty, real_t p_tz);
	void translate_local(const Vector3 &p_translation);
	Transform3D translated(const Vector3 &p_translation) const;
	Transform3D translated_local(const Vector3 &p_translation) const;

	void orthonormalize();
	Transform3D orthonormalized() const;
	void orthogonalize();
	Transform3D orthogonalized() const;

	bool is_equal_approx(const Transform3D &p_transform) const;
	// Exact identity in which NaN elements match.
	bool is_same(const Transform3D &p_transform) const;
	bool is_finite() const;

	bool operator==(const Transform3D &p_transform) const;
	bool operator!=(const Transform3D &p_transform) const;

	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const;
	// The box of the transformed corners.
	AABB xform(const AABB &p_aabb) const;
	// The normal goes through the inverse transpose of the basis, so that
	// it stays perpendicular to the surface under non-uniform scale.
	Plane xform(const Plane &p_plane) const;
	// The inverse mapping for an orthonormal basis: the origin subtracted,
	// then the transposed basis applied.
	_FORCE_INLINE_ Vector3 xform_inv(const Vector3 &p_vector) const;

	// The result applies p_transform first, then this.
	_FORCE_INLINE_ void operator*=(const Transform3D &p_transform);
	_FORCE_INLINE_ Transform3D operator*(const Transform3D &p_transform) const;

	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_c) const;

	operator String() const;

	Transform3D() {}
	Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3()) :
			basis(p_basis), origin(p_origin) {}
	Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin) :
			basis(p_x, p_y, p_z), origin(p_origin) {}
};

Vector3 Transform3D::xform(const Vector3 &p_vector) const {
	return Vector3(
			basis[0].dot(p_vector) + origin.x,
			basis[1].dot(p_vector) + origin.y,
			basis[2].dot(p_vector) + origin.z);
}

Vector3 Transform3D::xform_inv(const Vector3 &p_vector) const {
	Vector3 v = p_vector - origin;
	return Vector3(
			(basis.rows[0][0] * v.x) + (basis.rows[1][0] * v.y) + (basis.rows[2][0] * v.z),
			(basis.rows[0][1] * v.x) + (basis.rows[1][1] * v.y) + (basis.rows[2][1] * v.z),
			(basis.rows[0][2] * v.x) + (basis.rows[1][2] * v.y) + (basis.rows[2][2] * v.z));
}

void Transform3D::operator*=(const Transform3D &p_transform) {
	// The origin goes through the old basis, so it is updated first.
	origin = xform(p_transform.origin);
	basis *= p_transform.basis;
}

Transform3D Transform3D::operator*(const Transform3D &p_transform) const {
	Transform3D t = *this;
	t *= p_transform;
	return t;
}
