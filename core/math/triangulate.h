#pragma once

#include "core/math/vector2.h"
#include "core/templates/vector.h"

// Ear clipping of a simple polygon into triangles over the indices of its own
// vertices: no vertex is ever created. Either winding is accepted; every
// triangle comes out counter-clockwise (positive area with y up).
class Triangulate {
public:
	// Half the sum of cross(previous, current) over the closing edges; positive
	// for counter-clockwise contours with y up, 0 for an empty contour.
	static real_t polygon_signed_area(const Vector<Vector2> &p_contour);

	// Strict (p_relaxed false): a point on an edge counts as inside.
	// Relaxed: only points strictly inside count.
	static bool point_in_triangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_p, bool p_relaxed);

	// Whether the corner at p_V[p_v] (between p_V[p_u] and p_V[p_w]) can be cut
	// off: convex enough and holding none of the other remaining vertices.
	static bool is_polygon_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_nv, const Vector<int> &p_V, bool p_relaxed);

	// Appends three indices per triangle to r_result (which is not cleared).
	// False for fewer than three vertices, or when no ear can be found even
	// with zero-area triangles allowed (the polygon is not simple); the
	// triangles found until then stay appended.
	static bool triangulate_polygon(const Vector<Vector2> &p_contour, Vector<int> &r_result);
};
