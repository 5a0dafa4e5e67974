#pragma once

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class Dictionary;

// A static triangle soup with a bounding-volume tree for picking: the
// closest hit of a segment or a ray, and whether the whole mesh lies inside
// a convex volume. Queries only read the mesh and may run on several threads
// at once, but never while create runs.
class TriangleMesh : public RefCounted {
	NRCLASS(TriangleMesh, RefCounted);

public:
	struct Triangle {
		// Of the face as given, before the vertices were welded.
		Vector3 normal;
		int32_t indices[3] = {};
		int32_t surface_index = 0;
	};

	struct BVH {
		AABB aabb;
		// The centre of aabb, kept as the sort key of the build.
		Vector3 center;
		int32_t left = -1;
		int32_t right = -1;
		// The triangle of a leaf; -1 for an inner node.
		int32_t face_index = -1;
	};

private:
	Vector<Triangle> triangles;
	// The welded positions, in order of first use.
	Vector<Vector3> vertices;
	// Leaves first (node i holds triangle i), inner nodes after their
	// children, the root last.
	Vector<BVH> bvh;
	// The tree height, which is also the stack depth a query needs.
	int32_t max_depth = 0;
	bool valid = false;

	int32_t _create_bvh(BVH **p_bvh, int32_t p_from, int32_t p_size, int32_t p_depth, int32_t &r_max_alloc);

	bool _create_from_faces(const Vector<Vector3> &p_faces);
	Vector<Vector3> _get_faces() const;
	Dictionary _intersect_segment(const Vector3 &p_begin, const Vector3 &p_end) const;
	Dictionary _intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir) const;

protected:
	static void _bind_methods();

public:
	// Every three entries of p_faces make one triangle. The optional surface
	// indices run parallel to p_faces, one per face vertex; a triangle takes
	// the one of its first vertex.
	void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());
	bool is_valid() const { return valid; }

	// The hit nearest to p_begin along the query direction; the normal faces
	// back towards p_begin.
	bool intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	// Whether the mesh, scaled by p_scale, lies wholly inside the convex
	// volume of the planes (normals pointing out) with the given corners.
	bool inside_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale = Vector3(1, 1, 1)) const;

	// Built from the welded vertices; empty when the mesh is not valid.
	Vector<Face3> get_faces() const;
	// Three vertex indices per triangle; left untouched when not valid.
	void get_indices(Vector<int> *r_triangles_indices) const;

	// Read access to the built tree and its welded vertices.
	const Vector<BVH> &get_bvh() const { return bvh; }
	const Vector<Vector3> &get_vertices() const { return vertices; }
	int32_t get_max_depth() const { return max_depth; }
};
