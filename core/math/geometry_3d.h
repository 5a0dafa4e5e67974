#pragma once

#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <cstdint>

struct Face3;

// Static 3D routines on value types: segment distances and intersections,
// convex meshes and the plane sets of simple shapes, a coarse voxel wrap of
// triangle soups and distance fields over voxel grids. Nothing here keeps
// state.
class Geometry3D {
public:
	// A convex mesh of planar faces with outward planes; every edge knows its
	// two vertices and the faces on either side of it.
	struct MeshData {
		struct Face {
			Plane plane;
			LocalVector<int> indices;
		};

		struct Edge {
			int vertex_a = 0;
			int vertex_b = 0;
			// face_b stays -1 until a second face with this edge is found.
			int face_a = -1;
			int face_b = -1;
		};

		LocalVector<Face> faces;
		LocalVector<Edge> edges;
		LocalVector<Vector3> vertices;

		// Renumbers the vertices in order of first use by the faces, then by
		// the edges, dropping those that nothing refers to.
		void compact_vertices();
	};

	static void get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt);
	static real_t get_distance_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1);

	static Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_s1, const Vector3 &p_s2) {
		const Vector3 n = p_s2 - p_s1;
		const real_t l2 = n.length_squared();
		if (l2 < 1e-20f) {
			return p_s1; // Both points are the same, just give any.
		}
		const real_t d = n.dot(p_point - p_s1) / l2;
		if (d <= 0.0f) {
			return p_s1;
		} else if (d >= 1.0f) {
			return p_s2;
		}
		return p_s1 + n * d;
	}

	static Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_s1, const Vector3 &p_s2) {
		const Vector3 n = p_s2 - p_s1;
		const real_t l2 = n.length_squared();
		if (l2 < 1e-20f) {
			return p_s1;
		}
		const real_t d = n.dot(p_point - p_s1) / l2;
		return p_s1 + n * d;
	}

	// Weights of a, b and c; (0, 0, 0) for a degenerate triangle.
	static Vector3 get_triangle_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_pos) {
		const Vector3 v0 = p_b - p_a;
		const Vector3 v1 = p_c - p_a;
		const Vector3 v2 = p_pos - p_a;

		const real_t d00 = v0.dot(v0);
		const real_t d01 = v0.dot(v1);
		const real_t d11 = v1.dot(v1);
		const real_t d20 = v2.dot(v0);
		const real_t d21 = v2.dot(v1);
		const real_t denom = (d00 * d11 - d01 * d01);
		if (denom == 0) {
			return Vector3();
		}
		const real_t v = (d11 * d20 - d01 * d21) / denom;
		const real_t w = (d00 * d21 - d01 * d20) / denom;
		const real_t u = 1.0f - v - w;
		return Vector3(u, v, w);
	}

	// Ray against triangle; a triangle at or behind the origin, or parallel
	// to the ray, is not hit. The point is written only on a hit.
	static inline bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr) {
		const Vector3 e1 = p_v1 - p_v0;
		const Vector3 e2 = p_v2 - p_v0;
		const Vector3 h = p_dir.cross(e2);
		const real_t a = e1.dot(h);
		if (Math::abs(a) < APPROX_EPSILON) {
			return false;
		}

		const real_t f = 1.0f / a;
		const Vector3 s = p_from - p_v0;
		const real_t u = f * s.dot(h);
		if ((u < 0.0f) || (u > 1.0f)) {
			return false;
		}

		const Vector3 q = s.cross(e1);
		const real_t v = f * p_dir.dot(q);
		if ((v < 0.0f) || (u + v > 1.0f)) {
			return false;
		}

		const real_t t = f * e2.dot(q);
		if (t > APPROX_EPSILON) {
			if (r_res) {
				*r_res = p_from + p_dir * t;
			}
			return true;
		}
		return false;
	}

	// As the ray test, with the hit restricted to the segment; a segment
	// that only starts on the triangle does not hit it, one that ends on it
	// does.
	static inline bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr) {
		const Vector3 rel = p_to - p_from;
		const Vector3 e1 = p_v1 - p_v0;
		const Vector3 e2 = p_v2 - p_v0;
		const Vector3 h = rel.cross(e2);
		const real_t a = e1.dot(h);
		if (Math::abs(a) < APPROX_EPSILON) {
			return false;
		}

		const real_t f = 1.0f / a;
		const Vector3 s = p_from - p_v0;
		const real_t u = f * s.dot(h);
		if ((u < 0.0f) || (u > 1.0f)) {
			return false;
		}

		const Vector3 q = s.cross(e1);
		const real_t v = f * rel.dot(q);
		if ((v < 0.0f) || (u + v > 1.0f)) {
			return false;
		}

		const real_t t = f * e2.dot(q);
		if (t > APPROX_EPSILON && t <= 1.0f) {
			if (r_res) {
				*r_res = p_from + rel * t;
			}
			return true;
		}
		return false;
	}

	// The first point where the segment enters the sphere and the outward
	// normal there. A segment that starts inside enters nowhere.
	static bool segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr);
	// A cylinder centred on the origin along the given axis, p_height tall.
	static bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr, int p_cylinder_axis = 2);
	// The point where the segment enters the convex volume bounded by the
	// planes, with the normal of the plane it enters through.
	static bool segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res, Vector3 *r_norm);
	// The part of the polygon on the side opposite to the plane normal;
	// points within the tolerance of the plane are kept.
	static Vector<Vector3> clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane);

	static MeshData convex_mesh_from_planes(const Vector<Plane> &p_planes);
	static Vector<Plane> build_box_planes(const Vector3 &p_extents);
	static Vector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis = Vector3::AXIS_Z);
	static Vector<Plane> build_sphere_planes(real_t p_radius, int p_lats, int p_lons, Vector3::Axis p_axis = Vector3::AXIS_Z);
	static Vector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, Vector3::Axis p_axis = Vector3::AXIS_Z);
	// Every corner where three of the planes meet inside all the others; a
	// corner shared by more planes comes once per triple.
	static Vector<Vector3> compute_convex_mesh_points(const Plane *p_planes, int p_plane_count);

	// A closed shell of axis-aligned quads around the faces on a grid of at
	// most 20 cells per axis; r_error receives the size of a cell.
	static Vector<Face3> wrap_faces(const Vector<Face3> &p_array, real_t *p_error = nullptr);

	// Euclidean distance, in cells, from each cell to the nearest seed cell
	// (a set voxel, or an unset one with p_negative).
	static Vector<uint32_t> generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative);
	static Vector<int8_t> generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative);
};
