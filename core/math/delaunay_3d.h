#pragma once

#include "core/math/vector3.h"
#include "core/templates/vector.h"

#include <cstdint>

// Bowyer-Watson tetrahedralization. The points are quantized into the unit
// cube and the circumspheres are computed in 64.64 fixed point, so that the
// in-sphere tests do not depend on the scale of the input; a 16^3 grid
// limits those tests to the tetrahedra whose sphere touches the new point's
// cell. Tetrahedra that are flat in the input's own units are dropped.
class DelaunayTetrahedralizer {
public:
	struct OutputTetrahedron {
		uint32_t vertices[4] = {};
	};

	// Four indices into p_points per tetrahedron. Of points that are equal
	// (after quantization) only the last one is used.
	static Vector<OutputTetrahedron> tetrahedralize(const Vector<Vector3> &p_points);
};
