#pragma once

#include "core/math/aabb.h"
#include "core/math/clock_direction.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"

class String;
struct Transform3D;

// A triangle: three points in winding order. Nothing keeps it from being
// degenerate; the operations that cannot work on such a face say so.
struct [[nodiscard]] Face3 {
	Vector3 vertex[3];

	// Cuts the face by the plane into at most three faces, written to
	// p_res with p_is_point_over telling which side each lies on (those over
	// the plane first). Returns how many were written; on failure 0, with
	// the outputs possibly partly written.
	int split_by_plane(const Plane &p_plane, Face3 p_res[3], bool p_is_point_over[3]) const;

	bool is_degenerate() const;
	real_t get_area() const;
	Plane get_plane(ClockDirection p_dir = CLOCKWISE) const;
	AABB get_aabb() const;

	// Uniform over the face, drawn from the default generator.
	Vector3 get_random_point_inside() const;

	// The hit point is written only on a hit.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection = nullptr) const;
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *p_intersection = nullptr) const;

	Vector3 get_closest_point_to(const Vector3 &p_point) const;

	// Separating-axis test; ranges that only touch overlap.
	bool intersects_aabb(const AABB &p_aabb) const;

	// The interval the transformed face covers along p_normal.
	void project_range(const Vector3 &p_normal, const Transform3D &p_transform, real_t &r_min, real_t &r_max) const;
	// The transformed points furthest along p_normal: the whole face, an
	// edge or one vertex, at most p_max of them.
	void get_support(const Vector3 &p_normal, const Transform3D &p_transform, Vector3 *p_vertices, int *p_count, int p_max) const;

	operator String() const;

	Face3() {}
	Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) {
		vertex[0] = p_v1;
		vertex[1] = p_v2;
		vertex[2] = p_v3;
	}
};
