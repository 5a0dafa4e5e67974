#include "core/math/geometry_3d.h"

#include "core/math/aabb.h"
#include "core/math/face3.h"
#include "core/os/engine_allocator.h"
#include "core/templates/hash_map.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The angle steps of the plane builders are taken in double precision.
constexpr double TAU_D = 6.283185307179586476925286766559;

// A unit normal turned p_angle around the axis, starting from the next axis
// over.
Vector3 _ring_normal(int p_axis, double p_angle) {
	Vector3 normal;
	normal[(p_axis + 1) % 3] = (real_t)std::cos(p_angle);
	normal[(p_axis + 2) % 3] = (real_t)std::sin(p_angle);
	return normal;
}

// Flips the axis component only, to mirror a cap plane to the other end.
Vector3 _axis_mirror(int p_axis) {
	Vector3 mirror(1, 1, 1);
	mirror[p_axis] = -1;
	return mirror;
}

} // namespace

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt) {
	const Vector3 p = p_p1 - p_p0;
	const Vector3 q = p_q1 - p_q0;
	const Vector3 r = p_p0 - p_q0;

	const real_t a = p.dot(p);
	const real_t b = p.dot(q);
	const real_t c = q.dot(q);
	const real_t d = p.dot(r);
	const real_t e = q.dot(r);

	real_t s = 0.0f;
	real_t t = 0.0f;

	const real_t det = a * c - b * b;

	// s where P comes closest to q0 (sd) and to q1 (sbd), clamped to P. The
	// divisions are reached only when a is positive.
	auto sd = [&]() -> real_t {
		if (d >= 0.0f) {
			return 0.0f;
		}
		return (-d >= a) ? 1.0f : -d / a;
	};
	auto sbd = [&]() -> real_t {
		if (b - d <= 0.0f) {
			return 0.0f;
		}
		return (b - d >= a) ? 1.0f : (b - d) / a;
	};

	if ((double)det > 1e-5) {
		// Non-parallel segments.
		const real_t bte = b * e;
		const real_t ctd = c * d;

		if (bte <= ctd) {
			// s <= 0.0f
			if (e <= 0.0f) {
				// t <= 0.0f
				t = 0.0f;
				s = sd();
			} else if (e < c) {
				// 0.0f < t < 1
				s = 0.0f;
				t = e / c;
			} else {
				// t >= 1
				t = 1.0f;
				s = sbd();
			}
		} else {
			// s > 0.0f
			s = bte - ctd;
			if (s >= det) {
				// s >= 1
				if (b + e <= 0.0f) {
					// t <= 0.0f
					t = 0.0f;
					s = sd();
				} else if (b + e < c) {
					// 0.0f < t < 1
					s = 1.0f;
					t = (b + e) / c;
				} else {
					// t >= 1
					t = 1.0f;
					s = sbd();
				}
			} else {
				// 0.0f < s < 1
				const real_t ate = a * e;
				const real_t btd = b * d;

				if (ate <= btd) {
					// t <= 0.0f
					t = 0.0f;
					s = sd();
				} else {
					// t > 0.0f
					t = ate - btd;
					if (t >= det) {
						// t >= 1
						t = 1.0f;
						s = sbd();
					} else {
						// 0.0f < t < 1
						s /= det;
						t /= det;
					}
				}
			}
		}
	} else {
		// Parallel segments: P's start against Q.
		if (e <= 0.0f) {
			t = 0.0f;
			s = sd();
		} else if (e < c) {
			s = 0.0f;
			t = e / c;
		} else {
			t = 1.0f;
			s = sbd();
		}
	}

	r_ps = (1 - s) * p_p0 + s * p_p1;
	r_qt = (1 - t) * p_q0 + t * p_q1;
}

real_t Geometry3D::get_distance_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1) {
	Vector3 ps;
	Vector3 qt;
	get_closest_points_between_segments(p_p0, p_p1, p_q0, p_q1, ps, qt);
	const Vector3 st = qt - ps;
	return st.length();
}

bool Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res, Vector3 *r_norm) {
	const Vector3 sphere_pos = p_sphere_pos - p_from;
	const Vector3 rel = (p_to - p_from);
	const real_t rel_l = rel.length();
	if (rel_l < APPROX_EPSILON) {
		return false; // Both points are the same.
	}
	const Vector3 normal = rel / rel_l;

	const real_t sphere_d = normal.dot(sphere_pos);
	const real_t ray_distance = sphere_pos.distance_to(normal * sphere_d);
	if (ray_distance >= p_sphere_radius) {
		return false;
	}

	const real_t inters_d2 = p_sphere_radius * p_sphere_radius - ray_distance * ray_distance;
	real_t inters_d = sphere_d;
	if (inters_d2 >= APPROX_EPSILON) {
		inters_d -= Math::sqrt(inters_d2);
	}

	// The entry point must lie on the segment.
	if (inters_d < 0 || inters_d > rel_l) {
		return false;
	}

	const Vector3 result = p_from + normal * inters_d;
	if (r_res) {
		*r_res = result;
	}
	if (r_norm) {
		*r_norm = (result - p_sphere_pos).normalized();
	}
	return true;
}

bool Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res, Vector3 *r_norm, int p_cylinder_axis) {
	const Vector3 rel = (p_to - p_from);
	const real_t rel_l = rel.length();
	if (rel_l < APPROX_EPSILON) {
		return false; // Both points are the same.
	}
	ERR_FAIL_INDEX_V(p_cylinder_axis, 3, false);

	Vector3 cylinder_axis;
	cylinder_axis[p_cylinder_axis] = 1.0f;

	// The cylinder is cut by the plane through the segment parallel to the
	// axis; what remains is a rectangle in that plane, crossed in 2D.
	Vector3 crs = (rel / rel_l).cross(cylinder_axis);
	if (crs.length() < APPROX_EPSILON) {
		// Along the axis any perpendicular plane will do.
		crs = Vector3();
		crs[(p_cylinder_axis + 1) % 3] = 1.0f;
	} else {
		crs.normalize();
	}

	const real_t dist = crs.dot(p_from);
	if (dist >= p_radius) {
		return false; // Too far away.
	}

	const real_t w2 = p_radius * p_radius - dist * dist;
	if (w2 < APPROX_EPSILON) {
		return false; // Avoid numerical error.
	}
	const real_t size = Math::sqrt(w2);

	const Vector3 side = crs.cross(cylinder_axis).normalized();

	// The part of the segment between -p_size and p_size of a slab, as
	// fractions of the segment; false when it misses the slab.
	auto slab = [](real_t p_f, real_t p_t, real_t p_size, real_t &r_min, real_t &r_max) {
		if (p_f < p_t) {
			if (p_f > p_size || p_t < -p_size) {
				return false;
			}
			r_min = p_f < -p_size ? (-p_size - p_f) / (p_t - p_f) : 0.0f;
			r_max = p_t > p_size ? (p_size - p_f) / (p_t - p_f) : 1.0f;
		} else {
			if (p_t > p_size || p_f < -p_size) {
				return false;
			}
			r_min = p_f > p_size ? (p_size - p_f) / (p_t - p_f) : 0.0f;
			r_max = p_t < -p_size ? (-p_size - p_f) / (p_t - p_f) : 1.0f;
		}
		return true;
	};

	real_t box_min = 0.0f;
	real_t box_max = 1.0f;
	if (!slab(side.dot(p_from), side.dot(p_to), size, box_min, box_max)) {
		return false;
	}
	const real_t bmin = MAX(box_min, 0.0f);
	const real_t bmax = MIN(box_max, 1.0f);
	if (bmax < bmin) {
		return false;
	}

	real_t axis_min = 0.0f;
	real_t axis_max = 1.0f;
	if (!slab(p_from[p_cylinder_axis], p_to[p_cylinder_axis], p_height * 0.5f, axis_min, axis_max)) {
		return false;
	}

	const real_t cmin = MAX(bmin, axis_min);
	const real_t cmax = MIN(bmax, axis_max);
	if (cmax < cmin) {
		return false;
	}

	const Vector3 result = p_from + rel * cmin;
	Vector3 res_normal = result;
	if (axis_min > bmin || !(box_min > 0.0f)) {
		// Entered through a cap.
		res_normal[(p_cylinder_axis + 1) % 3] = 0;
		res_normal[(p_cylinder_axis + 2) % 3] = 0;
	} else {
		// Entered through the side.
		res_normal[p_cylinder_axis] = 0;
	}
	res_normal.normalize();

	if (r_res) {
		*r_res = result;
	}
	if (r_norm) {
		*r_norm = res_normal;
	}
	return true;
}

bool Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res, Vector3 *r_norm) {
	const Vector3 rel = p_to - p_from;
	const real_t rel_l = rel.length();
	if (rel_l < APPROX_EPSILON || p_plane_count <= 0) {
		return false;
	}
	const Vector3 dir = rel / rel_l;

	real_t min = -1e20f;
	real_t max = 1e20f;
	int min_index = -1;

	for (int i = 0; i < p_plane_count; i++) {
		const Plane &p = p_planes[i];
		const real_t den = p.normal.dot(dir);

		if (Math::abs(den) <= APPROX_EPSILON) {
			if (p.is_point_over(p_from)) {
				return false; // A parallel plane with the segment outside separates them.
			}
			continue;
		}

		const real_t dist = -p.distance_to(p_from) / den;
		if (den > 0) {
			// Leaving through this plane.
			if (dist < max) {
				max = dist;
			}
		} else {
			// Entering through this plane.
			if (dist > min) {
				min = dist;
				min_index = i;
			}
		}
	}

	if (max <= min || min < 0 || min > rel_l || min_index == -1) {
		return false;
	}

	if (r_res) {
		*r_res = p_from + dir * min;
	}
	if (r_norm) {
		*r_norm = p_planes[min_index].normal;
	}
	return true;
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane) {
	enum LocationCache {
		LOC_INSIDE = 1,
		LOC_BOUNDARY = 0,
		LOC_OUTSIDE = -1
	};

	if (p_polygon.is_empty()) {
		return p_polygon;
	}

	const int point_count = (int)p_polygon.size();
	LocalVector<int> location_cache;
	location_cache.resize(point_count);
	int inside_count = 0;
	int outside_count = 0;

	for (int a = 0; a < point_count; a++) {
		const real_t dist = p_plane.distance_to(p_polygon[a]);
		if (dist < -APPROX_EPSILON) {
			location_cache[a] = LOC_INSIDE;
			inside_count++;
		} else if (dist > APPROX_EPSILON) {
			location_cache[a] = LOC_OUTSIDE;
			outside_count++;
		} else {
			location_cache[a] = LOC_BOUNDARY;
		}
	}

	if (outside_count == 0) {
		return p_polygon; // No changes.
	} else if (inside_count == 0) {
		return Vector<Vector3>(); // Empty.
	}

	// The crossing of the edge from an inside to an outside vertex.
	auto crossing = [&p_plane](const Vector3 &p_inside, const Vector3 &p_outside) {
		const Vector3 segment = p_inside - p_outside;
		const real_t den = p_plane.normal.dot(segment);
		const real_t dist = -p_plane.distance_to(p_inside) / den;
		return p_inside + segment * dist;
	};

	int previous = point_count - 1;
	Vector<Vector3> clipped;

	for (int index = 0; index < point_count; index++) {
		const int loc = location_cache[index];
		if (loc == LOC_OUTSIDE) {
			if (location_cache[previous] == LOC_INSIDE) {
				clipped.push_back(crossing(p_polygon[previous], p_polygon[index]));
			}
		} else {
			if (loc == LOC_INSIDE && location_cache[previous] == LOC_OUTSIDE) {
				clipped.push_back(crossing(p_polygon[index], p_polygon[previous]));
			}
			clipped.push_back(p_polygon[index]);
		}
		previous = index;
	}

	return clipped;
}

void Geometry3D::MeshData::compact_vertices() {
	HashMap<int, int> vertex_remap;

	auto remap = [&vertex_remap](int &r_index) {
		const int *found = vertex_remap.getptr(r_index);
		if (found) {
			r_index = *found;
		} else {
			const int new_index = (int)vertex_remap.size();
			vertex_remap.insert(r_index, new_index);
			r_index = new_index;
		}
	};

	for (Face &face : faces) {
		for (int &index : face.indices) {
			remap(index);
		}
	}
	for (Edge &edge : edges) {
		remap(edge.vertex_a);
		remap(edge.vertex_b);
	}

	LocalVector<Vector3> new_vertices;
	// Resizing zero-fills: an index no face or edge uses stays at the origin.
	new_vertices.resize(vertex_remap.size());
	for (uint32_t i = 0; i < vertices.size(); i++) {
		const int *found = vertex_remap.getptr((int)i);
		if (found) {
			new_vertices[*found] = vertices[i];
		}
	}

	vertices = new_vertices;
}

Geometry3D::MeshData Geometry3D::convex_mesh_from_planes(const Vector<Plane> &p_planes) {
	MeshData mesh;

	// Each plane starts as a huge square, cut down by every other plane.
	constexpr real_t SUBPLANE_SIZE = 1024.0f;

	const int plane_count = (int)p_planes.size();
	for (int i = 0; i < plane_count; i++) {
		const Plane &p = p_planes[i];

		Vector3 ref = Vector3(0.0f, 1.0f, 0.0f);
		if (Math::abs(p.normal.dot(ref)) > 0.95f) {
			ref = Vector3(0.0f, 0.0f, 1.0f); // Change axis.
		}

		const Vector3 right = p.normal.cross(ref).normalized();
		const Vector3 up = p.normal.cross(right).normalized();
		const Vector3 center = p.get_center();

		// Clockwise.
		LocalVector<Vector3> vertices;
		vertices.push_back(center - up * SUBPLANE_SIZE + right * SUBPLANE_SIZE);
		vertices.push_back(center - up * SUBPLANE_SIZE - right * SUBPLANE_SIZE);
		vertices.push_back(center + up * SUBPLANE_SIZE - right * SUBPLANE_SIZE);
		vertices.push_back(center + up * SUBPLANE_SIZE + right * SUBPLANE_SIZE);

		for (int j = 0; j < plane_count; j++) {
			if (j == i) {
				continue;
			}

			const Plane &clip = p_planes[j];
			if (clip.normal.dot(p.normal) > 0.95f) {
				continue; // Nearly the same plane: it would cut away too much.
			}

			if (vertices.size() < 3) {
				break;
			}

			LocalVector<Vector3> new_vertices;
			const uint32_t count = vertices.size();
			for (uint32_t k = 0; k < count; k++) {
				const uint32_t k_n = (k + 1) % count;

				const Vector3 edge0_a = vertices[k];
				const Vector3 edge1_a = vertices[k_n];

				const real_t dist0 = clip.distance_to(edge0_a);
				const real_t dist1 = clip.distance_to(edge1_a);

				if (dist0 <= 0) { // Behind the clipping plane.
					new_vertices.push_back(edge0_a);
				}

				if (dist0 * dist1 < 0) {
					// The edge crosses the clipping plane.
					const Vector3 rel = edge1_a - edge0_a;
					const real_t den = clip.normal.dot(rel);
					if (Math::abs(den) < APPROX_EPSILON) {
						continue; // Point too short.
					}
					const real_t dist = -(clip.normal.dot(edge0_a) - clip.d) / den;
					new_vertices.push_back(edge0_a + rel * dist);
				}
			}

			vertices = new_vertices;
		}

		if (vertices.size() < 3) {
			continue;
		}

		// Add the face, welding vertices shared with earlier faces.
		MeshData::Face face;
		for (const Vector3 &v : vertices) {
			int idx = -1;
			for (uint32_t l = 0; l < mesh.vertices.size(); l++) {
				if (mesh.vertices[l].distance_to(v) < 0.001f) {
					idx = (int)l;
					break;
				}
			}
			if (idx == -1) {
				idx = (int)mesh.vertices.size();
				mesh.vertices.push_back(v);
			}
			face.indices.push_back(idx);
		}
		face.plane = p;
		const int face_index = (int)mesh.faces.size();
		mesh.faces.push_back(face);

		// Add the edges; an edge met before gets this face as its second.
		const uint32_t index_count = face.indices.size();
		for (uint32_t k = 0; k < index_count; k++) {
			const int a = face.indices[k];
			const int b = face.indices[(k + 1) % index_count];

			bool found = false;
			for (MeshData::Edge &e : mesh.edges) {
				if ((e.vertex_a == a && e.vertex_b == b) || (e.vertex_a == b && e.vertex_b == a)) {
					e.face_b = face_index;
					found = true;
					break;
				}
			}
			if (found) {
				continue;
			}
			MeshData::Edge edge;
			edge.vertex_a = a;
			edge.vertex_b = b;
			edge.face_a = face_index;
			edge.face_b = -1;
			mesh.edges.push_back(edge);
		}
	}

	return mesh;
}

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	Vector<Plane> planes;

	planes.push_back(Plane(Vector3(1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(-1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(0, 1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, -1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, 0, 1), p_extents.z));
	planes.push_back(Plane(Vector3(0, 0, -1), p_extents.z));

	return planes;
}

Vector<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, Vector3::Axis p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;

	const double sides_step = TAU_D / p_sides;
	for (int i = 0; i < p_sides; i++) {
		planes.push_back(Plane(_ring_normal(p_axis, i * sides_step), p_radius));
	}

	Vector3 axis;
	axis[p_axis] = 1.0f;

	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));

	return planes;
}

Vector<Plane> Geometry3D::build_sphere_planes(real_t p_radius, int p_lats, int p_lons, Vector3::Axis p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;

	Vector3 axis;
	axis[p_axis] = 1.0f;
	const Vector3 axis_neg = _axis_mirror(p_axis);

	if (p_lons < 1) {
		return planes;
	}

	const double lon_step = TAU_D / p_lons;
	for (int i = 0; i < p_lons; i++) {
		const Vector3 normal = _ring_normal(p_axis, i * lon_step);
		planes.push_back(Plane(normal, p_radius));

		for (int j = 1; j <= p_lats; j++) {
			const real_t t = j / (real_t)p_lats;
			const Vector3 plane_normal = (normal + (axis - normal) * t).normalized();
			planes.push_back(Plane(plane_normal, p_radius));
			planes.push_back(Plane(plane_normal * axis_neg, p_radius));
		}
	}

	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, Vector3::Axis p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;

	Vector3 axis;
	axis[p_axis] = 1.0f;
	const Vector3 axis_neg = _axis_mirror(p_axis);

	const double sides_step = TAU_D / p_sides;
	for (int i = 0; i < p_sides; i++) {
		const Vector3 normal = _ring_normal(p_axis, i * sides_step);
		planes.push_back(Plane(normal, p_radius));

		for (int j = 1; j <= p_lats; j++) {
			const real_t t = j / (real_t)p_lats;
			const Vector3 plane_normal = (normal + (axis - normal) * t).normalized();
			const Vector3 position = axis * p_height * 0.5f + plane_normal * p_radius;
			planes.push_back(Plane(plane_normal, position));
			planes.push_back(Plane(plane_normal * axis_neg, position * axis_neg));
		}
	}

	return planes;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int p_plane_count) {
	Vector<Vector3> points;

	// Every triple of planes, each once.
	for (int i = p_plane_count - 1; i >= 0; i--) {
		for (int j = i - 1; j >= 0; j--) {
			for (int k = j - 1; k >= 0; k--) {
				Vector3 convex_shape_point;
				if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &convex_shape_point)) {
					continue;
				}

				// The corner counts only if no other plane cuts it away.
				bool excluded = false;
				for (int n = 0; n < p_plane_count; n++) {
					if (n != i && n != j && n != k) {
						const real_t dp = p_planes[n].normal.dot(convex_shape_point);
						if (dp - p_planes[n].d > APPROX_EPSILON) {
							excluded = true;
							break;
						}
					}
				}

				if (!excluded) {
					points.push_back(convex_shape_point);
				}
			}
		}
	}

	return points;
}

namespace {

// Status byte of a wrap cell: the solid and exterior bits, then the flood
// fill's search step and the back-link to the cell it came from, so the
// fill needs neither recursion nor a stack of its own.
enum : uint8_t {
	CELL_SOLID = 1,
	CELL_EXTERIOR = 2,
	CELL_STEP_MASK = 0x1C,
	CELL_STEP_NONE = 0 << 2,
	CELL_STEP_Y_POS = 1 << 2,
	CELL_STEP_Y_NEG = 2 << 2,
	CELL_STEP_X_POS = 3 << 2,
	CELL_STEP_X_NEG = 4 << 2,
	CELL_STEP_Z_POS = 5 << 2,
	CELL_STEP_Z_NEG = 6 << 2,
	CELL_STEP_DONE = 7 << 2,
	CELL_PREV_MASK = 0xE0,
	CELL_PREV_NONE = 0 << 5,
	CELL_PREV_Y_POS = 1 << 5,
	CELL_PREV_Y_NEG = 2 << 5,
	CELL_PREV_X_POS = 3 << 5,
	CELL_PREV_X_NEG = 4 << 5,
	CELL_PREV_Z_POS = 5 << 5,
	CELL_PREV_Z_NEG = 6 << 5,
	CELL_PREV_FIRST = 7 << 5,
};

struct WrapGrid {
	uint8_t *cells = nullptr;
	int len_x = 0;
	int len_y = 0;
	int len_z = 0;

	uint8_t &at(int p_x, int p_y, int p_z) {
		return cells[((size_t)p_x * len_y + p_y) * len_z + p_z];
	}
};

// Marks the cells the face touches as solid, testing whole blocks before
// splitting them in halves.
void _plot_face_cells(WrapGrid &p_grid, int x, int y, int z, int len_x, int len_y, int len_z, const Vector3 &p_voxel_size, const Face3 &p_face) {
	AABB aabb(Vector3(x, y, z), Vector3(len_x, len_y, len_z));
	aabb.position = aabb.position * p_voxel_size;
	aabb.size = aabb.size * p_voxel_size;

	if (!p_face.intersects_aabb(aabb)) {
		return;
	}

	if (len_x == 1 && len_y == 1 && len_z == 1) {
		p_grid.at(x, y, z) = CELL_SOLID;
		return;
	}

	const int div_x = len_x > 1 ? 2 : 1;
	const int div_y = len_y > 1 ? 2 : 1;
	const int div_z = len_z > 1 ? 2 : 1;

	auto split = [](int p_i, int p_div, int p_v, int p_len, int &r_new_v, int &r_new_len) {
		if (p_div == 1) {
			r_new_v = p_v;
			r_new_len = p_len;
		} else if (p_i == 0) {
			r_new_v = p_v;
			r_new_len = p_len / 2;
		} else {
			r_new_v = p_v + p_len / 2;
			r_new_len = p_len - p_len / 2;
		}
	};

	int new_x, new_len_x, new_y, new_len_y, new_z, new_len_z;
	for (int i = 0; i < div_x; i++) {
		split(i, div_x, x, len_x, new_x, new_len_x);
		for (int j = 0; j < div_y; j++) {
			split(j, div_y, y, len_y, new_y, new_len_y);
			for (int k = 0; k < div_z; k++) {
				split(k, div_z, z, len_z, new_z, new_len_z);
				_plot_face_cells(p_grid, new_x, new_y, new_z, new_len_x, new_len_y, new_len_z, p_voxel_size, p_face);
			}
		}
	}
}

// Depth-first flood of the empty cells reachable from (x, y, z), marking
// them exterior. The search stack lives in the cells' step and back-link
// bits.
void _mark_outside(WrapGrid &p_grid, int x, int y, int z) {
	const int len_x = p_grid.len_x;
	const int len_y = p_grid.len_y;
	const int len_z = p_grid.len_z;

	if (p_grid.at(x, y, z) & (CELL_SOLID | CELL_EXTERIOR)) {
		return; // Solid, or already flooded.
	}

	p_grid.at(x, y, z) = CELL_PREV_FIRST;

	while (true) {
		uint8_t &c = p_grid.at(x, y, z);

		if ((c & CELL_STEP_MASK) != CELL_STEP_DONE) {
			if ((c & CELL_STEP_MASK) == CELL_STEP_NONE) {
				// First visit: reached from the border, so it is outside.
				c |= CELL_EXTERIOR;
			}
			c += 1 << 2;
		}

		if ((c & CELL_STEP_MASK) == CELL_STEP_DONE) {
			// Every direction tried: go back where we came from.
			switch (c & CELL_PREV_MASK) {
				case CELL_PREV_FIRST: {
					return;
				}
				case CELL_PREV_Y_POS: {
					y++;
					ERR_FAIL_COND(y >= len_y);
				} break;
				case CELL_PREV_Y_NEG: {
					y--;
					ERR_FAIL_COND(y < 0);
				} break;
				case CELL_PREV_X_POS: {
					x++;
					ERR_FAIL_COND(x >= len_x);
				} break;
				case CELL_PREV_X_NEG: {
					x--;
					ERR_FAIL_COND(x < 0);
				} break;
				case CELL_PREV_Z_POS: {
					z++;
					ERR_FAIL_COND(z >= len_z);
				} break;
				case CELL_PREV_Z_NEG: {
					z--;
					ERR_FAIL_COND(z < 0);
				} break;
				default: {
					ERR_FAIL();
				}
			}
			continue;
		}

		int next_x = x;
		int next_y = y;
		int next_z = z;
		uint8_t prev = 0;

		switch (c & CELL_STEP_MASK) {
			case CELL_STEP_Y_POS: {
				next_y++;
				prev = CELL_PREV_Y_NEG;
			} break;
			case CELL_STEP_Y_NEG: {
				next_y--;
				prev = CELL_PREV_Y_POS;
			} break;
			case CELL_STEP_X_POS: {
				next_x++;
				prev = CELL_PREV_X_NEG;
			} break;
			case CELL_STEP_X_NEG: {
				next_x--;
				prev = CELL_PREV_X_POS;
			} break;
			case CELL_STEP_Z_POS: {
				next_z++;
				prev = CELL_PREV_Z_NEG;
			} break;
			case CELL_STEP_Z_NEG: {
				next_z--;
				prev = CELL_PREV_Z_POS;
			} break;
			default: {
				ERR_FAIL();
			}
		}

		if (next_x < 0 || next_x >= len_x) {
			continue;
		}
		if (next_y < 0 || next_y >= len_y) {
			continue;
		}
		if (next_z < 0 || next_z >= len_z) {
			continue;
		}
		if (p_grid.at(next_x, next_y, next_z) & (CELL_SOLID | CELL_EXTERIOR)) {
			continue;
		}

		x = next_x;
		y = next_y;
		z = next_z;
		p_grid.at(x, y, z) |= prev;
	}
}

} // namespace

Vector<Face3> Geometry3D::wrap_faces(const Vector<Face3> &p_array, real_t *p_error) {
	const int face_count = (int)p_array.size();
	const Face3 *faces = p_array.ptr();
	constexpr double min_size = 1.0;
	constexpr int max_length = 20;

	AABB global_aabb;
	for (int i = 0; i < face_count; i++) {
		if (i == 0) {
			global_aabb = faces[i].get_aabb();
		} else {
			global_aabb.merge_with(faces[i].get_aabb());
		}
	}
	global_aabb.grow_by(0.01f); // Keeps faces on the bounds inside the grid.

	// Cells of about min_size, at most max_length per axis.
	int div[3];
	for (int a = 0; a < 3; a++) {
		const double cells = global_aabb.size[a] / min_size;
		div[a] = cells < max_length ? (int)std::floor(cells) + 1 : max_length;
	}
	const int div_x = div[0];
	const int div_y = div[1];
	const int div_z = div[2];

	Vector3 voxel_size = global_aabb.size;
	voxel_size.x /= div_x;
	voxel_size.y /= div_y;
	voxel_size.z /= div_z;

	WrapGrid grid;
	grid.len_x = div_x;
	grid.len_y = div_y;
	grid.len_z = div_z;
	void *mem = memalloc_zeroed((size_t)div_x * div_y * div_z);
	ERR_FAIL_NULL_V(mem, Vector<Face3>());
	grid.cells = static_cast<uint8_t *>(mem);

	for (int i = 0; i < face_count; i++) {
		Face3 f = faces[i];
		for (int j = 0; j < 3; j++) {
			f.vertex[j] -= global_aabb.position;
		}
		_plot_face_cells(grid, 0, 0, 0, div_x, div_y, div_z, voxel_size, f);
	}

	// Flood the exterior in from every border cell.
	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_y; j++) {
			_mark_outside(grid, i, j, 0);
			_mark_outside(grid, i, j, div_z - 1);
		}
	}
	for (int i = 0; i < div_z; i++) {
		for (int j = 0; j < div_y; j++) {
			_mark_outside(grid, 0, j, i);
			_mark_outside(grid, div_x - 1, j, i);
		}
	}
	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_z; j++) {
			_mark_outside(grid, i, 0, j);
			_mark_outside(grid, i, div_y - 1, j);
		}
	}

	// Quads of the cube corner c at offset (bit 2, bit 1, bit 0) of c, one
	// row per direction +x, +y, +z, -x, -y, -z, wound to face outward.
	static const int corners[6][4] = {
		{ 7, 6, 4, 5 },
		{ 7, 3, 2, 6 },
		{ 7, 5, 1, 3 },
		{ 0, 2, 3, 1 },
		{ 0, 1, 5, 4 },
		{ 0, 4, 6, 2 },
	};
	static const int directions[6][3] = {
		{ 1, 0, 0 },
		{ 0, 1, 0 },
		{ 0, 0, 1 },
		{ -1, 0, 0 },
		{ 0, -1, 0 },
		{ 0, 0, -1 },
	};

	Vector<Face3> wrapped_faces;

	for (int i = 0; i < div_x; i++) {
		for (int j = 0; j < div_y; j++) {
			for (int k = 0; k < div_z; k++) {
				if (grid.at(i, j, k) & CELL_EXTERIOR) {
					continue;
				}
				for (int l = 0; l < 6; l++) {
					const int nx = i + directions[l][0];
					const int ny = j + directions[l][1];
					const int nz = k + directions[l][2];
					const bool outside_grid = nx < 0 || nx >= div_x || ny < 0 || ny >= div_y || nz < 0 || nz >= div_z;
					if (!outside_grid && !(grid.at(nx, ny, nz) & CELL_EXTERIOR)) {
						continue;
					}

					Vector3 quad[4];
					for (int m = 0; m < 4; m++) {
						const int c = corners[l][m];
						quad[m] = Vector3(i + ((c >> 2) & 1), j + ((c >> 1) & 1), k + (c & 1));
					}
					wrapped_faces.push_back(Face3(quad[0], quad[1], quad[2]));
					wrapped_faces.push_back(Face3(quad[2], quad[3], quad[0]));
				}
			}
		}
	}

	// From cell units back to the input's space.
	Face3 *out = wrapped_faces.ptrw();
	const int wrapped_count = (int)wrapped_faces.size();
	for (int i = 0; i < wrapped_count; i++) {
		for (int j = 0; j < 3; j++) {
			Vector3 &v = out[i].vertex[j];
			v = v * voxel_size;
			v += global_aabb.position;
		}
	}

	memfree(grid.cells);

	if (p_error) {
		*p_error = voxel_size.length();
	}

	return wrapped_faces;
}

namespace {

// One-dimensional squared distance transform: the lower envelope of the
// parabolas rooted at each sample. p_d, p_v and p_z are scratch of p_n, p_n
// and p_n + 1 entries.
void _distance_transform_1d(float *p_f, int p_stride, int p_n, float *p_d, int32_t *p_v, float *p_z) {
	auto square = [](int64_t p_x) { return (float)(p_x * p_x); };

	int k = 0;
	p_v[0] = 0;
	p_z[0] = -1e20f;
	p_z[1] = +1e20f;
	for (int q = 1; q <= p_n - 1; q++) {
		float s = ((p_f[q * p_stride] + square(q)) - (p_f[p_v[k] * p_stride] + square(p_v[k]))) / (float)(2 * q - 2 * p_v[k]);
		while (s <= p_z[k]) {
			k--;
			s = ((p_f[q * p_stride] + square(q)) - (p_f[p_v[k] * p_stride] + square(p_v[k]))) / (float)(2 * q - 2 * p_v[k]);
		}
		k++;
		p_v[k] = q;
		p_z[k] = s;
		p_z[k + 1] = +1e20f;
	}

	k = 0;
	for (int q = 0; q <= p_n - 1; q++) {
		while (p_z[k + 1] < q) {
			k++;
		}
		p_d[q] = square(q - p_v[k]) + p_f[p_v[k] * p_stride];
	}

	for (int i = 0; i < p_n; i++) {
		p_f[i * p_stride] = p_d[i];
	}
}

} // namespace

Vector<uint32_t> Geometry3D::generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative) {
	const uint32_t float_count = (uint32_t)p_size.x * (uint32_t)p_size.y * (uint32_t)p_size.z;

	ERR_FAIL_COND_V((uint32_t)p_voxels.size() != float_count, Vector<uint32_t>());

	// The count above wraps around for negative or huge sizes and could then
	// match by accident; the walks below must never leave the array.
	const bool negative_size = p_size.x < 0 || p_size.y < 0 || p_size.z < 0;
	const uint64_t xy_count = negative_size ? 0 : (uint64_t)p_size.x * (uint64_t)p_size.y;
	const uint64_t cell_count = xy_count * (uint64_t)MAX(p_size.z, 0);
	ERR_FAIL_COND_V(negative_size || xy_count > UINT32_MAX || cell_count != float_count, Vector<uint32_t>());

	Vector<uint32_t> ret;
	if (float_count == 0) {
		return ret;
	}

	void *mem = memalloc(sizeof(float) * float_count);
	ERR_FAIL_NULL_V(mem, Vector<uint32_t>());
	float *work_memory = static_cast<float *>(mem);
	for (uint32_t i = 0; i < float_count; i++) {
		work_memory[i] = 1e20f; // Far from everything.
	}

	const uint32_t y_mult = p_size.x;
	const uint32_t z_mult = p_size.x * p_size.y;

	// The seeds are at distance zero.
	{
		const bool *voxr = p_voxels.ptr();
		for (uint32_t i = 0; i < float_count; i++) {
			const bool plot = voxr[i] != p_negative;
			if (plot) {
				work_memory[i] = 0;
			}
		}
	}

	// Scratch for the longest line, shared by all the passes.
	const int max_len = MAX(p_size.x, MAX(p_size.y, p_size.z));
	LocalVector<float> scratch_d;
	LocalVector<int32_t> scratch_v;
	LocalVector<float> scratch_z;
	scratch_d.resize(max_len);
	scratch_v.resize(max_len);
	scratch_z.resize(max_len + 1);

	// The separable transform: along z, then y, then x.
	for (int x = 0; x < p_size.x; x++) {
		for (int y = 0; y < p_size.y; y++) {
			_distance_transform_1d(&work_memory[x + y * y_mult], z_mult, p_size.z, scratch_d.ptr(), scratch_v.ptr(), scratch_z.ptr());
		}
	}
	for (int x = 0; x < p_size.x; x++) {
		for (int z = 0; z < p_size.z; z++) {
			_distance_transform_1d(&work_memory[x + z * z_mult], y_mult, p_size.y, scratch_d.ptr(), scratch_v.ptr(), scratch_z.ptr());
		}
	}
	for (int z = 0; z < p_size.z; z++) {
		for (int y = 0; y < p_size.y; y++) {
			_distance_transform_1d(&work_memory[y * y_mult + z * z_mult], 1, p_size.x, scratch_d.ptr(), scratch_v.ptr(), scratch_z.ptr());
		}
	}

	ret.resize(float_count);
	uint32_t *w = ret.ptrw();
	for (uint32_t i = 0; i < float_count; i++) {
		const float dist = Math::sqrt(work_memory[i]);
		// Cells with no seed anywhere keep a distance beyond the range.
		w[i] = dist >= 4294967295.0f ? UINT32_MAX : (uint32_t)dist;
	}

	memfree(work_memory);

	return ret;
}

Vector<int8_t> Geometry3D::generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative) {
	ERR_FAIL_COND_V(p_positive.size() != p_negative.size(), Vector<int8_t>());
	Vector<int8_t> sdf8;
	const int s = (int)p_positive.size();
	sdf8.resize(s);

	const uint32_t *rpos = p_positive.ptr();
	const uint32_t *rneg = p_negative.ptr();
	int8_t *wsdf = sdf8.ptrw();
	for (int i = 0; i < s; i++) {
		// In 64 bits: the difference of two 32-bit values can leave their
		// range.
		const int64_t diff = (int64_t)(int32_t)rpos[i] - (int64_t)(int32_t)rneg[i];
		wsdf[i] = (int8_t)CLAMP(diff, (int64_t)-128, (int64_t)127);
	}
	return sdf8;
}
