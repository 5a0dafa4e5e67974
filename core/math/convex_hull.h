#pragma once

#include "core/error/error_list.h"
#include "core/math/geometry_3d.h"
#include "core/math/vector3.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <cstdint>

// Exact convex hull of a 3D point set. The points are snapped to an integer
// grid and every decision about the hull's shape is taken with exact integer
// arithmetic, so the topology never depends on rounding; only the snapping
// and the conversion back to real coordinates round.
class ConvexHullBuilder {
public:
	// One output half-edge. Its neighbours are found by relative offsets into
	// the same array: the twin is always the adjacent element.
	class Edge {
	public:
		// Offset to the next outgoing half-edge of the same source vertex.
		int32_t next = 0;
		// Offset to the twin: +1 for the first of a pair, -1 for the second.
		int32_t reverse = 0;
		int32_t target_vertex = 0;

		int32_t get_source_vertex() const { return (this + reverse)->target_vertex; }
		int32_t get_target_vertex() const { return target_vertex; }

		const Edge *get_next_edge_of_vertex() const { return this + next; }
		// The next half-edge along this half-edge's face.
		const Edge *get_next_edge_of_face() const { return (this + reverse)->get_next_edge_of_vertex(); }
		const Edge *get_reverse_edge() const { return this + reverse; }
	};

	LocalVector<Vector3> vertices;
	LocalVector<Edge> edges;
	// One half-edge of each face; the face's vertices run counter-clockwise
	// seen from outside the hull.
	LocalVector<int32_t> faces;

	// Builds the hull of p_count points. With p_shrink > 0 every face is then
	// moved inward by that distance (limited, when p_shrink_clamp > 0, to that
	// fraction of the smallest distance from the centre of mass to a face).
	// Returns the distance applied, or its negation when a face could not be
	// moved, in which case the arrays stay empty.
	real_t compute(const Vector3 *p_coords, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp);

	// The hull of p_points as planar polygon faces with outward planes and
	// unique edges. FAILED only for an empty point array.
	static Error convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh);
};
