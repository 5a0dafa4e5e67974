#include "core/math/projection.h"

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// Angle conversions. The single-precision forms are the nearest floats of
// the exact factors; the double ones are used where the intermediate steps
// are carried in double and rounded to real_t at the end.
static constexpr real_t DEG_TO_RAD_F = (real_t)0.017453292;
static constexpr real_t RAD_TO_DEG_F = (real_t)57.2957763671875;
static constexpr double DEG_TO_RAD_D = 0.017453292519943295;
static constexpr double RAD_TO_DEG_D = 57.29577951308232;

real_t Projection::determinant() const {
	const real_t m00 = columns[0][0], m01 = columns[0][1], m02 = columns[0][2], m03 = columns[0][3];
	const real_t m10 = columns[1][0], m11 = columns[1][1], m12 = columns[1][2], m13 = columns[1][3];
	const real_t m20 = columns[2][0], m21 = columns[2][1], m22 = columns[2][2], m23 = columns[2][3];
	const real_t m30 = columns[3][0], m31 = columns[3][1], m32 = columns[3][2], m33 = columns[3][3];

	// The determinant of the transpose is the same, so the columns can be read
	// as rows here.
	return m03 * m12 * m21 * m30 - m02 * m13 * m21 * m30 -
			m03 * m11 * m22 * m30 + m01 * m13 * m22 * m30 +
			m02 * m11 * m23 * m30 - m01 * m12 * m23 * m30 -
			m03 * m12 * m20 * m31 + m02 * m13 * m20 * m31 +
			m03 * m10 * m22 * m31 - m00 * m13 * m22 * m31 -
			m02 * m10 * m23 * m31 + m00 * m12 * m23 * m31 +
			m03 * m11 * m20 * m32 - m01 * m13 * m20 * m32 -
			m03 * m10 * m21 * m32 + m00 * m13 * m21 * m32 +
			m01 * m10 * m23 * m32 - m00 * m11 * m23 * m32 -
			m02 * m11 * m20 * m33 + m01 * m12 * m20 * m33 +
			m02 * m10 * m21 * m33 - m00 * m12 * m21 * m33 -
			m01 * m10 * m22 * m33 + m00 * m11 * m22 * m33;
}

void Projection::set_identity() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = (i == j) ? 1 : 0;
		}
	}
}

void Projection::set_zero() {
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[i][j] = 0;
		}
	}
}

Plane Projection::xform4(const Plane &p_vec4) const {
	const Vector4 v = xform(Vector4(p_vec4.normal.x, p_vec4.normal.y, p_vec4.normal.z, p_vec4.d));
	return Plane(v.x, v.y, v.z, v.w);
}

void Projection::adjust_perspective_znear(real_t p_new_znear) {
	const real_t zfar = get_z_far();
	const real_t znear = p_new_znear;

	const real_t deltaZ = zfar - znear;
	columns[2][2] = -(zfar + znear) / deltaZ;
	columns[3][2] = (znear * -2) * zfar / deltaZ;
}

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection proj;
	proj.set_depth_correction(p_flip_y);
	return proj;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection proj;
	proj.set_light_atlas_rect(p_rect);
	return proj;
}

Projection Projection::create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return proj;
}

Projection Projection::create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	Projection proj;
	proj.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return proj;
}

Projection Projection::create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	Projection proj;
	proj.set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
	return proj;
}

Projection Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_frustum_aspect(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	Projection proj;
	proj.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return proj;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	Projection proj;
	proj.scale_translate_to_fit(p_aabb);
	return proj;
}

Projection Projection::perspective_znear_adjusted(real_t p_new_znear) const {
	Projection proj = *this;
	proj.adjust_perspective_znear(p_new_znear);
	return proj;
}

Plane Projection::get_projection_plane(Planes p_plane) const {
	// Each plane is row 3 plus or minus another row of the matrix.
	int row;
	real_t sign;
	switch (p_plane) {
		case PLANE_NEAR:
			row = 2;
			sign = 1;
			break;
		case PLANE_FAR:
			row = 2;
			sign = -1;
			break;
		case PLANE_LEFT:
			row = 0;
			sign = 1;
			break;
		case PLANE_TOP:
			row = 1;
			sign = -1;
			break;
		case PLANE_RIGHT:
			row = 0;
			sign = -1;
			break;
		case PLANE_BOTTOM:
			row = 1;
			sign = 1;
			break;
		default:
			return Plane();
	}

	// The negated coefficients make the normal point out of the volume.
	Plane new_plane(
			-(columns[0][3] + sign * columns[0][row]),
			-(columns[1][3] + sign * columns[1][row]),
			-(columns[2][3] + sign * columns[2][row]),
			columns[3][3] + sign * columns[3][row]);
	new_plane.normalize();
	return new_plane;
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.flip_y();
	return proj;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection proj = *this;
	proj.add_jitter_offset(p_offset);
	return proj;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	const real_t radians = (real_t)((double)p_fovy_degrees / 2.0 * DEG_TO_RAD_D);
	const real_t deltaZ = p_z_far - p_z_near;
	const real_t sine = Math::sin(radians);

	if (p_aspect == 0 || deltaZ == 0 || sine == 0) {
		return;
	}
	const real_t cotangent = Math::cos(radians) / sine;

	set_identity();

	columns[0][0] = cotangent / p_aspect;
	columns[1][1] = cotangent;
	columns[2][2] = -(p_z_far + p_z_near) / deltaZ;
	columns[2][3] = -1;
	columns[3][2] = (p_z_near * -2) * p_z_far / deltaZ;
	columns[3][3] = 0;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	const real_t ymax = (real_t)(Math::tan((double)p_fovy_degrees / 2.0 * DEG_TO_RAD_D) * (double)p_z_near);
	const real_t xmax = ymax * p_aspect;
	const real_t frustumshift = (real_t)((double)p_intraocular_dist / 2.0 * (double)p_z_near / (double)p_convergence_dist);

	real_t left;
	real_t right;
	real_t modeltranslation;

	// Each eye's frustum is shifted towards the other so that the two meet at
	// the convergence distance.
	switch (p_eye) {
		case 1: { // Left eye.
			left = -xmax + frustumshift;
			right = xmax + frustumshift;
			modeltranslation = p_intraocular_dist / 2.0f;
		} break;
		case 2: { // Right eye.
			left = -xmax - frustumshift;
			right = xmax - frustumshift;
			modeltranslation = -p_intraocular_dist / 2.0f;
		} break;
		default: { // Mono.
			left = -xmax;
			right = xmax;
			modeltranslation = 0;
		} break;
	}

	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);

	// The eye sits half the intraocular distance off the centre.
	Projection cm;
	cm.columns[3][0] = modeltranslation;
	*this = *this * cm;
}

void Projection::set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	// The lens magnification is left out; the oversample factor widens the
	// field of view on both sides.
	real_t f1 = (real_t)((double)p_intraocular_dist / 2.0 / (double)p_display_to_lens);
	real_t f2 = (real_t)((double)(p_display_width - p_intraocular_dist) / 2.0 / (double)p_display_to_lens);
	const real_t f3 = (real_t)((double)p_display_width / 4.0 / (double)p_display_to_lens) * p_oversample / p_aspect;

	const real_t add = (real_t)(((double)p_oversample - 1.0) * (double)(f1 + f2) / 2.0);
	f1 += add;
	f2 += add;

	switch (p_eye) {
		case 1: { // Left eye.
			set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		case 2: { // Right eye.
			set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		default:
			break;
	}
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	set_identity();

	columns[0][0] = 2.0f / (p_right - p_left);
	columns[3][0] = -((p_right + p_left) / (p_right - p_left));
	columns[1][1] = 2.0f / (p_top - p_bottom);
	columns[3][1] = -((p_top + p_bottom) / (p_top - p_bottom));
	columns[2][2] = -2.0f / (p_zfar - p_znear);
	columns[3][2] = -((p_zfar + p_znear) / (p_zfar - p_znear));
	columns[3][3] = 1.0f;
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}

	set_orthogonal(-p_size * 0.5f, p_size * 0.5f, -(p_size / p_aspect) * 0.5f, (p_size / p_aspect) * 0.5f, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	const real_t x = 2 * p_near / (p_right - p_left);
	const real_t y = 2 * p_near / (p_top - p_bottom);

	const real_t a = (p_right + p_left) / (p_right - p_left);
	const real_t b = (p_top + p_bottom) / (p_top - p_bottom);
	const real_t c = -(p_far + p_near) / (p_far - p_near);
	const real_t d = (p_far * -2) * p_near / (p_far - p_near);

	columns[0] = Vector4(x, 0, 0, 0);
	columns[1] = Vector4(0, y, 0, 0);
	columns[2] = Vector4(a, b, c, -1);
	columns[3] = Vector4(0, 0, d, 0);
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}

	set_frustum(p_offset.x - p_size * 0.5f, p_offset.x + p_size * 0.5f, p_offset.y - (p_size / p_aspect) * 0.5f, p_offset.y + (p_size / p_aspect) * 0.5f, p_near, p_far);
}

real_t Projection::get_z_far() const {
	return (columns[3][3] - columns[3][2]) / (columns[2][3] - columns[2][2]);
}

real_t Projection::get_z_near() const {
	return (columns[3][3] + columns[3][2]) / (columns[2][3] + columns[2][2]);
}

Vector2 Projection::get_viewport_half_extents() const {
	// The w that a point on the near plane gets; it is 1 for an orthogonal
	// projection and the near distance for a perspective one.
	const real_t w = columns[3][3] - columns[2][3] * get_z_near();
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

Vector2 Projection::get_far_plane_half_extents() const {
	const real_t w = columns[3][3] - columns[2][3] * get_z_far();
	return Vector2(w / columns[0][0], w / columns[1][1]);
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const {
	const Vector<Plane> planes = get_projection_planes(Transform3D());
	static constexpr Planes intersections[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};

	for (int i = 0; i < 8; i++) {
		Vector3 point;
		const Plane &a = planes[intersections[i][0]];
		const Plane &b = planes[intersections[i][1]];
		const Plane &c = planes[intersections[i][2]];
		const bool res = a.intersect_3(b, c, &point);
		ERR_FAIL_COND_V(!res, false);
		p_8points[i] = p_transform.xform(point);
	}

	return true;
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	Vector<Plane> planes;
	planes.resize(6);
	Plane *w = planes.ptrw();
	for (int i = 0; i < 6; i++) {
		// The normals go through the inverse transpose of the basis, which
		// keeps them perpendicular under non-uniform scale.
		w[i] = p_transform.xform(get_projection_plane(Planes(i)));
	}
	return planes;
}

void Projection::set_light_bias() {
	columns[0] = Vector4(0.5, 0, 0, 0);
	columns[1] = Vector4(0, 0.5, 0, 0);
	columns[2] = Vector4(0, 0, 0.5, 0);
	columns[3] = Vector4(0.5, 0.5, 0.5, 1);
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	// Remapping takes the clip depth from -1..1 to 0..1; reversing puts the
	// far plane at the low end.
	real_t depth_scale;
	if (p_remap_z) {
		depth_scale = p_reverse_z ? -0.5 : 0.5;
	} else {
		depth_scale = p_reverse_z ? -1.0 : 1.0;
	}
	columns[0] = Vector4(1, 0, 0, 0);
	columns[1] = Vector4(0, p_flip_y ? -1 : 1, 0, 0);
	columns[2] = Vector4(0, 0, depth_scale, 0);
	columns[3] = Vector4(0, 0, p_remap_z ? 0.5 : 0, 1);
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	columns[0] = Vector4(p_rect.size.x, 0, 0, 0);
	columns[1] = Vector4(0, p_rect.size.y, 0, 0);
	columns[2] = Vector4(0, 0, 1, 0);
	columns[3] = Vector4(p_rect.position.x, p_rect.position.y, 0, 1);
}

Projection::operator String() const {
	return "[X: " + columns[0].operator String() +
			", Y: " + columns[1].operator String() +
			", Z: " + columns[2].operator String() +
			", W: " + columns[3].operator String() + "]";
}

real_t Projection::get_aspect() const {
	return columns[1][1] / columns[0][0];
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	const real_t width = 2 * (columns[3][3] - columns[2][3] * get_z_near()) / columns[0][0];
	return int(p_for_pixel_width / width);
}

bool Projection::is_orthogonal() const {
	return columns[2][3] == 0.0f;
}

real_t Projection::get_fov() const {
	if (columns[2][0] == 0) {
		return 2 * Math::atan2((real_t)1, columns[0][0]) * RAD_TO_DEG_F;
	}
	// An asymmetric frustum: the angles on the two sides differ.
	return (Math::atan2(columns[2][0] + 1, columns[0][0]) - Math::atan2(columns[2][0] - 1, columns[0][0])) * RAD_TO_DEG_F;
}

real_t Projection::get_fovy(real_t p_fovx, real_t p_aspect) {
	const real_t fovx_radians = p_fovx * DEG_TO_RAD_F;
	return (real_t)(Math::atan(Math::tan((double)fovx_radians * 0.5) * (double)p_aspect) * 2.0 * RAD_TO_DEG_D);
}

real_t Projection::get_lod_multiplier() const {
	return 2 / columns[0][0];
}

void Projection::invert() {
	// Gaussian elimination with partial pivoting on [M | I]. The rows are
	// swapped through their references, and the matrix is written only at
	// the end, so a singular one is left as it was.
	real_t wtmp[4][8];
	real_t *r0 = wtmp[0];
	real_t *r1 = wtmp[1];
	real_t *r2 = wtmp[2];
	real_t *r3 = wtmp[3];
	real_t *rows[4] = { r0, r1, r2, r3 };
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			rows[i][j] = columns[j][i];
			rows[i][j + 4] = (i == j) ? 1 : 0;
		}
	}

	// Column 0.
	if (Math::abs(r3[0]) > Math::abs(r2[0])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[0]) > Math::abs(r1[0])) {
		SWAP(r2, r1);
	}
	if (Math::abs(r1[0]) > Math::abs(r0[0])) {
		SWAP(r1, r0);
	}
	ERR_FAIL_COND(0.0 == r0[0]);

	real_t m1 = r1[0] / r0[0];
	real_t m2 = r2[0] / r0[0];
	real_t m3 = r3[0] / r0[0];
	for (int j = 1; j < 4; j++) {
		const real_t s = r0[j];
		r1[j] -= m1 * s;
		r2[j] -= m2 * s;
		r3[j] -= m3 * s;
	}
	for (int j = 4; j < 8; j++) {
		const real_t s = r0[j];
		if (s != 0) {
			r1[j] -= m1 * s;
			r2[j] -= m2 * s;
			r3[j] -= m3 * s;
		}
	}

	// Column 1.
	if (Math::abs(r3[1]) > Math::abs(r2[1])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[1]) > Math::abs(r1[1])) {
		SWAP(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);

	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	for (int j = 2; j < 4; j++) {
		r2[j] -= m2 * r1[j];
		r3[j] -= m3 * r1[j];
	}
	for (int j = 4; j < 8; j++) {
		const real_t s = r1[j];
		if (s != 0) {
			r2[j] -= m2 * s;
			r3[j] -= m3 * s;
		}
	}

	// Column 2.
	if (Math::abs(r3[2]) > Math::abs(r2[2])) {
		SWAP(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);

	m3 = r3[2] / r2[2];
	for (int j = 3; j < 8; j++) {
		r3[j] -= m3 * r2[j];
	}

	// Column 3.
	ERR_FAIL_COND(0.0 == r3[3]);

	// Back substitution.
	for (int j = 4; j < 8; j++) {
		r3[j] = r3[j] * (1 / r3[3]);
		r2[j] = (1 / r2[2]) * (r2[j] - r3[j] * r2[3]);
		r1[j] -= r3[j] * r1[3];
		r0[j] -= r3[j] * r0[3];
		r1[j] = (1 / r1[1]) * (r1[j] - r2[j] * r1[2]);
		r0[j] -= r2[j] * r0[2];
		r0[j] = (1 / r0[0]) * (r0[j] - r1[j] * r0[1]);
	}

	const real_t *result_rows[4] = { r0, r1, r2, r3 };
	for (int i = 0; i < 4; i++) {
		for (int c = 0; c < 4; c++) {
			columns[c][i] = result_rows[i][4 + c];
		}
	}
}

void Projection::flip_y() {
	for (int i = 0; i < 4; i++) {
		columns[1][i] = -columns[1][i];
	}
}

bool Projection::is_same(const Projection &p_cam) const {
	return columns[0].is_same(p_cam.columns[0]) && columns[1].is_same(p_cam.columns[1]) && columns[2].is_same(p_cam.columns[2]) && columns[3].is_same(p_cam.columns[3]);
}

Projection Projection::inverse() const {
	Projection cm = *this;
	cm.invert();
	return cm;
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection new_matrix;

	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			real_t ab = 0;
			for (int k = 0; k < 4; k++) {
				ab += columns[k][r] * p_matrix.columns[c][k];
			}
			new_matrix.columns[c][r] = ab;
		}
	}

	return new_matrix;
}

void Projection::scale_translate_to_fit(const AABB &p_aabb) {
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;

	columns[0] = Vector4(2 / (max.x - min.x), 0, 0, 0);
	columns[1] = Vector4(0, 2 / (max.y - min.y), 0, 0);
	columns[2] = Vector4(0, 0, 2 / (max.z - min.z), 0);
	columns[3] = Vector4(
			-(max.x + min.x) / (max.x - min.x),
			-(max.y + min.y) / (max.y - min.y),
			-(max.z + min.z) / (max.z - min.z),
			1);
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
	columns[3][0] += p_offset.x;
	columns[3][1] += p_offset.y;
}

void Projection::make_scale(const Vector3 &p_scale) {
	set_identity();
	columns[0][0] = p_scale.x;
	columns[1][1] = p_scale.y;
	columns[2][2] = p_scale.z;
}

Projection::operator Transform3D() const {
	Transform3D tr;
	for (int c = 0; c < 3; c++) {
		for (int r = 0; r < 3; r++) {
			tr.basis.rows[r][c] = columns[c][r];
		}
	}
	tr.origin = Vector3(columns[3][0], columns[3][1], columns[3][2]);
	return tr;
}

Projection::Projection(const Transform3D &p_transform) {
	for (int c = 0; c < 3; c++) {
		columns[c] = Vector4(p_transform.basis.rows[0][c], p_transform.basis.rows[1][c], p_transform.basis.rows[2][c], 0);
	}
	columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}
