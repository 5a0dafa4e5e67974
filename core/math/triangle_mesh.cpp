#include "core/math/triangle_mesh.h"

#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <alloca.h>

namespace {

// Welding grid: vertices that snap to the same point become one.
const real_t WELD_STEP = 0.0001f;

// A traversal stack entry: the visit state in the top bits, the node index
// in the rest.
enum : uint32_t {
	TEST_AABB_BIT = 0,
	VISIT_LEFT_BIT = 1,
	VISIT_RIGHT_BIT = 2,
	VISIT_DONE_BIT = 3,
	VISITED_BIT_SHIFT = 29,
	NODE_IDX_MASK = (1u << VISITED_BIT_SHIFT) - 1,
};

struct WeldHasher {
	static _FORCE_INLINE_ uint32_t hash(const Vector3 &p_vector) {
		uint32_t h = hash_murmur3_float(p_vector.x);
		h = hash_murmur3_float(p_vector.y, h);
		h = hash_murmur3_float(p_vector.z, h);
		return hash_fmix32(h);
	}
};

template <int AXIS>
struct BVHCenterLess {
	_FORCE_INLINE_ bool operator()(const TriangleMesh::BVH *p_left, const TriangleMesh::BVH *p_right) const {
		return p_left->center[AXIS] < p_right->center[AXIS];
	}
};

// What the test of a node's box decided.
enum class Visit {
	SKIP, // the subtree is done
	CHILDREN, // go down into both children, left first
	STOP, // the whole walk ends
};

// Depth-first walk from the root with an explicit stack of p_max_depth
// entries on the caller's stack, so a query allocates nothing. Every push
// goes one level down, so the tree height bounds the stack. p_test is
// called once per node reached; leaves must answer SKIP or STOP.
template <typename TestNode>
_FORCE_INLINE_ bool walk_tree(const TriangleMesh::BVH *p_nodes, int64_t p_node_count, int32_t p_max_depth, TestNode &&p_test) {
	uint32_t *stack = (uint32_t *)alloca(sizeof(uint32_t) * p_max_depth);
	int level = 0;
	stack[0] = (TEST_AABB_BIT << VISITED_BIT_SHIFT) | (uint32_t)(p_node_count - 1);

	while (true) {
		const uint32_t node = stack[level] & NODE_IDX_MASK;
		const TriangleMesh::BVH &b = p_nodes[node];

		switch (stack[level] >> VISITED_BIT_SHIFT) {
			case TEST_AABB_BIT: {
				switch (p_test(b)) {
					case Visit::STOP:
						return false;
					case Visit::SKIP:
						stack[level] = (VISIT_DONE_BIT << VISITED_BIT_SHIFT) | node;
						break;
					case Visit::CHILDREN:
						stack[level] = (VISIT_LEFT_BIT << VISITED_BIT_SHIFT) | node;
						break;
				}
			} break;
			case VISIT_LEFT_BIT: {
				stack[level] = (VISIT_RIGHT_BIT << VISITED_BIT_SHIFT) | node;
				level++;
				stack[level] = (TEST_AABB_BIT << VISITED_BIT_SHIFT) | (uint32_t)b.left;
			} break;
			case VISIT_RIGHT_BIT: {
				stack[level] = (VISIT_DONE_BIT << VISITED_BIT_SHIFT) | node;
				level++;
				stack[level] = (TEST_AABB_BIT << VISITED_BIT_SHIFT) | (uint32_t)b.right;
			} break;
			case VISIT_DONE_BIT: {
				if (level == 0) {
					return true;
				}
				level--;
			} break;
		}
	}
}

} // namespace

int32_t TriangleMesh::_create_bvh(BVH **p_bvh, int32_t p_from, int32_t p_size, int32_t p_depth, int32_t &r_max_alloc) {
	if (p_depth > max_depth) {
		max_depth = p_depth;
	}

	if (p_size == 0) {
		return -1;
	}
	if (p_size == 1) {
		return (int32_t)(p_bvh[p_from] - bvh.ptr());
	}

	AABB aabb = p_bvh[p_from]->aabb;
	for (int32_t i = 1; i < p_size; i++) {
		aabb.merge_with(p_bvh[p_from + i]->aabb);
	}

	// Only the pointers move, so a leaf keeps the index of its triangle.
	const int32_t half = p_size / 2;
	switch (aabb.get_longest_axis_index()) {
		case Vector3::AXIS_X: {
			SortArray<BVH *, BVHCenterLess<Vector3::AXIS_X>> sort_x;
			sort_x.nth_element(0, p_size, half, &p_bvh[p_from]);
		} break;
		case Vector3::AXIS_Y: {
			SortArray<BVH *, BVHCenterLess<Vector3::AXIS_Y>> sort_y;
			sort_y.nth_element(0, p_size, half, &p_bvh[p_from]);
		} break;
		case Vector3::AXIS_Z: {
			SortArray<BVH *, BVHCenterLess<Vector3::AXIS_Z>> sort_z;
			sort_z.nth_element(0, p_size, half, &p_bvh[p_from]);
		} break;
	}

	const int32_t left = _create_bvh(p_bvh, p_from, half, p_depth + 1, r_max_alloc);
	const int32_t right = _create_bvh(p_bvh, p_from + half, p_size - half, p_depth + 1, r_max_alloc);

	const int32_t index = r_max_alloc++;
	BVH *node = &bvh.write[index];
	node->aabb = aabb;
	node->center = aabb.get_center();
	node->face_index = -1;
	node->left = left;
	node->right = right;

	return index;
}

void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
	valid = false;

	ERR_FAIL_COND(p_surface_indices.size() && p_surface_indices.size() != p_faces.size());

	int64_t fc = p_faces.size();
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));
	fc /= 3;
	const int32_t triangle_count = (int32_t)fc;

	triangles.resize(triangle_count);
	// An upper bound: the tree takes 2n - 1 nodes.
	bvh.resize((int64_t)triangle_count * 3);

	HashMap<Vector3, int32_t, WeldHasher> weld;
	{
		const Vector3 *r = p_faces.ptr();
		const int32_t *si = p_surface_indices.ptr();
		Triangle *w = triangles.ptrw();
		BVH *bw = bvh.ptrw();
		const Vector3 step(WELD_STEP, WELD_STEP, WELD_STEP);

		for (int32_t i = 0; i < triangle_count; i++) {
			Triangle &t = w[i];
			AABB aabb;

			for (int j = 0; j < 3; j++) {
				const Vector3 vs = r[i * 3 + j].snapped(step);
				int32_t vertex_index;
				if (const int32_t *found = weld.getptr(vs)) {
					vertex_index = *found;
				} else {
					vertex_index = (int32_t)weld.size();
					weld.insert(vs, vertex_index);
				}
				t.indices[j] = vertex_index;

				if (j == 0) {
					aabb.position = vs;
				} else {
					aabb.expand_to(vs);
				}
			}

			t.normal = Face3(r[i * 3 + 0], r[i * 3 + 1], r[i * 3 + 2]).get_plane().get_normal();
			t.surface_index = si ? si[i * 3] : 0;

			bw[i].left = -1;
			bw[i].right = -1;
			bw[i].face_index = i;
			bw[i].aabb = aabb;
			bw[i].center = aabb.get_center();
		}
	}

	vertices.resize(weld.size());
	{
		Vector3 *vw = vertices.ptrw();
		for (const KeyValue<Vector3, int32_t> &E : weld) {
			vw[E.value] = E.key;
		}
	}

	Vector<BVH *> bwptrs;
	bwptrs.resize(triangle_count);
	{
		BVH **bwp = bwptrs.ptrw();
		BVH *bw = bvh.ptrw();
		for (int32_t i = 0; i < triangle_count; i++) {
			bwp[i] = &bw[i];
		}
	}

	max_depth = 0;
	int32_t max_alloc = triangle_count;
	_create_bvh(bwptrs.ptrw(), 0, triangle_count, 1, max_alloc);

	bvh.resize(max_alloc);

	valid = true;
}

bool TriangleMesh::intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}

	const Vector3 n = (p_end - p_begin).normalized();
	real_t d = 1e10;
	bool inters = false;

	const Triangle *triangleptr = triangles.ptr();
	const Vector3 *vertexptr = vertices.ptr();

	walk_tree(bvh.ptr(), bvh.size(), max_depth, [&](const BVH &p_node) {
		if (!p_node.aabb.intersects_segment(p_begin, p_end)) {
			return Visit::SKIP;
		}
		if (p_node.face_index < 0) {
			return Visit::CHILDREN;
		}

		const Triangle &s = triangleptr[p_node.face_index];
		const Face3 f3(vertexptr[s.indices[0]], vertexptr[s.indices[1]], vertexptr[s.indices[2]]);
		Vector3 res;
		if (f3.intersects_segment(p_begin, p_end, &res)) {
			const real_t nd = n.dot(res);
			// Strict: of equally near hits the first one found stays.
			if (nd < d) {
				d = nd;
				r_point = res;
				r_normal = f3.get_plane().get_normal();
				if (r_surf_index) {
					*r_surf_index = s.surface_index;
				}
				if (r_face_index) {
					*r_face_index = p_node.face_index;
				}
				inters = true;
			}
		}
		return Visit::SKIP;
	});

	if (inters && n.dot(r_normal) > 0) {
		r_normal = -r_normal;
	}

	return inters;
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!valid) {
		return false;
	}

	real_t d = 1e20;
	bool inters = false;

	const Triangle *triangleptr = triangles.ptr();
	const Vector3 *vertexptr = vertices.ptr();

	walk_tree(bvh.ptr(), bvh.size(), max_depth, [&](const BVH &p_node) {
		bool inside = false;
		if (!p_node.aabb.find_intersects_ray(p_begin, p_dir, inside)) {
			return Visit::SKIP;
		}
		if (p_node.face_index < 0) {
			return Visit::CHILDREN;
		}

		const Triangle &s = triangleptr[p_node.face_index];
		const Face3 f3(vertexptr[s.indices[0]], vertexptr[s.indices[1]], vertexptr[s.indices[2]]);
		Vector3 res;
		if (f3.intersects_ray(p_begin, p_dir, &res)) {
			const real_t nd = p_dir.dot(res);
			if (nd < d) {
				d = nd;
				r_point = res;
				r_normal = f3.get_plane().get_normal();
				if (r_surf_index) {
					*r_surf_index = s.surface_index;
				}
				if (r_face_index) {
					*r_face_index = p_node.face_index;
				}
				inters = true;
			}
		}
		return Visit::SKIP;
	});

	if (inters && p_dir.dot(r_normal) > 0) {
		r_normal = -r_normal;
	}

	return inters;
}

bool TriangleMesh::inside_convex_shape(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale) const {
	if (!valid) {
		return false;
	}

	const Transform3D scale(Basis::from_scale(p_scale));
	const Triangle *triangleptr = triangles.ptr();
	const Vector3 *vertexptr = vertices.ptr();

	return walk_tree(bvh.ptr(), bvh.size(), max_depth, [&](const BVH &p_node) {
		const AABB box = scale.xform(p_node.aabb);
		if (!box.intersects_convex_shape(p_planes, p_plane_count, p_points, p_point_count)) {
			return Visit::STOP;
		}
		// A box wholly inside settles its whole subtree.
		if (box.inside_convex_shape(p_planes, p_plane_count)) {
			return Visit::SKIP;
		}
		if (p_node.face_index < 0) {
			return Visit::CHILDREN;
		}

		const Triangle &s = triangleptr[p_node.face_index];
		for (int j = 0; j < 3; j++) {
			const Vector3 point = scale.xform(vertexptr[s.indices[j]]);
			for (int i = 0; i < p_plane_count; i++) {
				if (p_planes[i].is_point_over(point)) {
					return Visit::STOP;
				}
			}
		}
		return Visit::SKIP;
	});
}

Vector<Face3> TriangleMesh::get_faces() const {
	if (!valid) {
		return Vector<Face3>();
	}

	Vector<Face3> faces;
	const int64_t ts = triangles.size();
	faces.resize(ts);

	Face3 *w = faces.ptrw();
	const Triangle *r = triangles.ptr();
	const Vector3 *rv = vertices.ptr();
	for (int64_t i = 0; i < ts; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = rv[r[i].indices[j]];
		}
	}
	return faces;
}

void TriangleMesh::get_indices(Vector<int> *r_triangles_indices) const {
	if (!valid) {
		return;
	}

	const int64_t triangles_num = triangles.size();
	r_triangles_indices->resize(triangles_num * 3);
	int *r_indices_write = r_triangles_indices->ptrw();
	const Triangle *triangles_read = triangles.ptr();
	for (int64_t i = 0; i < triangles_num; i++) {
		r_indices_write[3 * i + 0] = triangles_read[i].indices[0];
		r_indices_write[3 * i + 1] = triangles_read[i].indices[1];
		r_indices_write[3 * i + 2] = triangles_read[i].indices[2];
	}
}

bool TriangleMesh::_create_from_faces(const Vector<Vector3> &p_faces) {
	create(p_faces);
	return is_valid();
}

Vector<Vector3> TriangleMesh::_get_faces() const {
	if (!valid) {
		return Vector<Vector3>();
	}

	Vector<Vector3> faces;
	const int64_t ts = triangles.size();
	faces.resize(ts * 3);

	Vector3 *w = faces.ptrw();
	const Triangle *r = triangles.ptr();
	const Vector3 *rv = vertices.ptr();
	for (int64_t i = 0; i < ts; i++) {
		for (int j = 0; j < 3; j++) {
			w[i * 3 + j] = rv[r[i].indices[j]];
		}
	}
	return faces;
}

Dictionary TriangleMesh::_intersect_segment(const Vector3 &p_begin, const Vector3 &p_end) const {
	Dictionary result;
	Vector3 position;
	Vector3 normal;
	int32_t face_index = -1;
	if (intersect_segment(p_begin, p_end, position, normal, nullptr, &face_index)) {
		result["position"] = position;
		result["normal"] = normal;
		result["face_index"] = face_index;
	}
	return result;
}

Dictionary TriangleMesh::_intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir) const {
	Dictionary result;
	Vector3 position;
	Vector3 normal;
	int32_t face_index = -1;
	if (intersect_ray(p_begin, p_dir, position, normal, nullptr, &face_index)) {
		result["position"] = position;
		result["normal"] = normal;
		result["face_index"] = face_index;
	}
	return result;
}

void TriangleMesh::_bind_methods() {
	ClassDB::bind_method(make_method_definition("create_from_faces", "faces"), &TriangleMesh::_create_from_faces);
	ClassDB::bind_method(make_method_definition("get_faces"), &TriangleMesh::_get_faces);

	ClassDB::bind_method(make_method_definition("intersect_segment", "begin", "end"), &TriangleMesh::_intersect_segment);
	ClassDB::bind_method(make_method_definition("intersect_ray", "begin", "dir"), &TriangleMesh::_intersect_ray);
}
