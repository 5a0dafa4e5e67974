#include "core/math/face3.h"

#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"
#include "core/math/transform_3d.h"
#include "core/string/ustring.h"

// A point this close to the splitting plane belongs to both sides.
static constexpr real_t FACE3_ON_PLANE_EPSILON = (real_t)0.00001;
// Cross products of the box and triangle edges shorter than this give no
// usable separating axis (the edges are nearly parallel).
static constexpr real_t FACE3_PARALLEL_AXIS_EPSILON = (real_t)0.0001;
// How closely the face normal must match a direction for the whole face to be
// the support, and how nearly perpendicular an edge must be to it for the
// edge to be.
static constexpr double FACE3_SUPPORT_FACE_THRESHOLD = 0.98;
static constexpr double FACE3_SUPPORT_EDGE_THRESHOLD = 0.05;

int Face3::split_by_plane(const Plane &p_plane, Face3 p_res[3], bool p_is_point_over[3]) const {
	ERR_FAIL_COND_V(is_degenerate(), 0);

	// A triangle cut by a plane leaves at most a quad on either side.
	Vector3 above[4];
	int above_count = 0;
	Vector3 below[4];
	int below_count = 0;

	for (int i = 0; i < 3; i++) {
		const Vector3 &point = vertex[i];
		if (Math::abs(p_plane.normal.dot(point) - p_plane.d) <= FACE3_ON_PLANE_EPSILON) {
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = point;
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = point;
			continue;
		}

		if (p_plane.normal.dot(point) > p_plane.d) {
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = point;
		} else {
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = point;
		}

		Vector3 crossing;
		if (p_plane.intersects_segment(point, vertex[(i + 1) % 3], &crossing)) {
			ERR_FAIL_COND_V(above_count >= 4, 0);
			above[above_count++] = crossing;
			ERR_FAIL_COND_V(below_count >= 4, 0);
			below[below_count++] = crossing;
		}
	}

	ERR_FAIL_COND_V(above_count >= 4 && below_count >= 4, 0);

	int face_count = 0;
	if (above_count >= 3) {
		p_res[face_count] = Face3(above[0], above[1], above[2]);
		p_is_point_over[face_count] = true;
		face_count++;
		if (above_count == 4) {
			p_res[face_count] = Face3(above[2], above[3], above[0]);
			p_is_point_over[face_count] = true;
			face_count++;
		}
	}
	if (below_count >= 3) {
		p_res[face_count] = Face3(below[0], below[1], below[2]);
		p_is_point_over[face_count] = false;
		face_count++;
		if (below_count == 4) {
			p_res[face_count] = Face3(below[2], below[3], below[0]);
			p_is_point_over[face_count] = false;
			face_count++;
		}
	}
	return face_count;
}

bool Face3::is_degenerate() const {
	const Vector3 normal = (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]);
	return normal.length_squared() < (real_t)1e-10;
}

real_t Face3::get_area() const {
	return (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).length() * 0.5f;
}

Plane Face3::get_plane(ClockDirection p_dir) const {
	Vector3 normal = p_dir == CLOCKWISE ? (vertex[0] - vertex[2]).cross(vertex[0] - vertex[1]) : (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]);
	normal.normalize();
	return Plane(normal, normal.dot(vertex[0]));
}

AABB Face3::get_aabb() const {
	AABB aabb(vertex[0], Vector3());
	aabb.expand_to(vertex[1]);
	aabb.expand_to(vertex[2]);
	return aabb;
}

Vector3 Face3::get_random_point_inside() const {
	real_t a = (real_t)Math::random(0.0, 1.0);
	real_t b = (real_t)Math::random(0.0, 1.0);
	// Two sorted cuts of [0, 1] give three non-negative barycentric weights
	// that sum to 1, uniformly over the face.
	if (a > b) {
		SWAP(a, b);
	}
	return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

bool Face3::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const {
	return Geometry3D::ray_intersects_triangle(p_from, p_dir, vertex[0], vertex[1], vertex[2], p_intersection);
}

bool Face3::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *p_intersection) const {
	return Geometry3D::segment_intersects_triangle(p_from, p_to, vertex[0], vertex[1], vertex[2], p_intersection);
}

Vector3 Face3::get_closest_point_to(const Vector3 &p_point) const {
	// Minimises the distance over the barycentric parameters (s, t) and, when
	// the minimum falls outside the triangle, over the edge or vertex of the
	// region it falls in.
	const Vector3 edge0 = vertex[1] - vertex[0];
	const Vector3 edge1 = vertex[2] - vertex[0];
	const Vector3 v0 = vertex[0] - p_point;

	const real_t a = edge0.dot(edge0);
	const real_t b = edge0.dot(edge1);
	const real_t c = edge1.dot(edge1);
	const real_t d = edge0.dot(v0);
	const real_t e = edge1.dot(v0);

	const real_t det = a * c - b * b;
	real_t s = b * e - c * d;
	real_t t = b * d - a * e;

	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = CLAMP(-d / a, 0.0f, 1.0f);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = CLAMP(-e / c, 0.0f, 1.0f);
				}
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			s = CLAMP(-d / a, 0.0f, 1.0f);
			t = 0.0f;
		} else {
			const real_t inv_det = 1.0f / det;
			s *= inv_det;
			t *= inv_det;
		}
	} else {
		if (s < 0.0f) {
			const real_t tmp0 = b + d;
			const real_t tmp1 = c + e;
			if (tmp1 > tmp0) {
				const real_t numer = tmp1 - tmp0;
				const real_t denom = a - 2 * b + c;
				s = CLAMP(numer / denom, 0.0f, 1.0f);
				t = 1 - s;
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				const real_t numer = c + e - b - d;
				const real_t denom = a - 2 * b + c;
				s = CLAMP(numer / denom, 0.0f, 1.0f);
				t = 1 - s;
			} else {
				s = CLAMP(-d / a, 0.0f, 1.0f);
				t = 0.0f;
			}
		} else {
			const real_t numer = c + e - b - d;
			const real_t denom = a - 2 * b + c;
			s = CLAMP(numer / denom, 0.0f, 1.0f);
			t = 1.0f - s;
		}
	}

	return vertex[0] + edge0 * s + edge1 * t;
}

bool Face3::intersects_aabb(const AABB &p_aabb) const {
	// A box wholly on one side of the face's plane cannot touch the face.
	if (!p_aabb.intersects_plane(get_plane())) {
		return false;
	}

	// The box's own axes.
	for (int axis = 0; axis < 3; axis++) {
		const real_t box_min = p_aabb.position[axis];
		const real_t box_max = p_aabb.position[axis] + p_aabb.size[axis];
		real_t face_min = vertex[0][axis];
		real_t face_max = vertex[0][axis];
		for (int i = 1; i < 3; i++) {
			face_min = MIN(face_min, vertex[i][axis]);
			face_max = MAX(face_max, vertex[i][axis]);
		}
		if (face_max < box_min || box_max < face_min) {
			return false;
		}
	}

	// The cross products of the box edges with the triangle edges.
	const Vector3 edge_norms[3] = {
		vertex[0] - vertex[1],
		vertex[1] - vertex[2],
		vertex[2] - vertex[0],
	};
	const Vector3 half_extents = p_aabb.size * 0.5f;
	const Vector3 center = p_aabb.position + half_extents;

	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		p_aabb.get_edge(i, from, to);
		const Vector3 box_edge = from - to;

		for (int j = 0; j < 3; j++) {
			Vector3 axis = box_edge.cross(edge_norms[j]);
			if (axis.length_squared() < FACE3_PARALLEL_AXIS_EPSILON) {
				continue;
			}
			axis.normalize();

			const real_t radius = Math::abs(axis.x) * half_extents.x + Math::abs(axis.y) * half_extents.y + Math::abs(axis.z) * half_extents.z;
			const real_t box_center = axis.dot(center);
			const real_t box_min = box_center - radius;
			const real_t box_max = box_center + radius;

			real_t face_min, face_max;
			project_range(axis, Transform3D(), face_min, face_max);

			if (box_max < face_min || face_max < box_min) {
				return false;
			}
		}
	}

	return true;
}

void Face3::project_range(const Vector3 &p_normal, const Transform3D &p_transform, real_t &r_min, real_t &r_max) const {
	for (int i = 0; i < 3; i++) {
		const real_t d = p_normal.dot(p_transform.xform(vertex[i]));
		if (i == 0 || d > r_max) {
			r_max = d;
		}
		if (i == 0 || d < r_min) {
			r_min = d;
		}
	}
}

void Face3::get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const {
	if (p_max <= 0) {
		return;
	}

	const Vector3 n = p_transform.basis.xform_inv(p_normal);

	// The face itself when it looks along the direction.
	if ((double)get_plane().normal.dot(n) > FACE3_SUPPORT_FACE_THRESHOLD) {
		*p_count = MIN(3, p_max);
		for (int i = 0; i < *p_count; i++) {
			p_vertices[i] = p_transform.xform(vertex[i]);
		}
		return;
	}

	// The vertex furthest along the direction; ties keep the lower index.
	int vert_support_idx = -1;
	real_t support_max = 0;
	for (int i = 0; i < 3; i++) {
		const real_t d = n.dot(vertex[i]);
		if (i == 0 || d > support_max) {
			support_max = d;
			vert_support_idx = i;
		}
	}

	// An edge through that vertex when it lies across the direction.
	for (int i = 0; i < 3; i++) {
		if (i != vert_support_idx && (i + 1) % 3 != vert_support_idx) {
			continue;
		}
		const Vector3 dir = (vertex[i] - vertex[(i + 1) % 3]).normalized();
		if ((double)Math::abs(dir.dot(n)) < FACE3_SUPPORT_EDGE_THRESHOLD) {
			*p_count = MIN(2, p_max);
			for (int j = 0; j < *p_count; j++) {
				p_vertices[j] = p_transform.xform(vertex[(j + i) % 3]);
			}
			return;
		}
	}

	*p_count = 1;
	p_vertices[0] = p_transform.xform(vertex[vert_support_idx]);
}

Face3::operator String() const {
	return String(vertex[0]) + ", " + String(vertex[1]) + ", " + String(vertex[2]);
}
