#pragma once

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/typedefs.h"

#include <cstdint>
#include <cstring>

// A dynamic tree of axis-aligned boxes: every inner node has two children
// and every user object is a leaf with its box and an opaque pointer. Leaves
// are inserted, moved and removed one at a time with local repairs; the
// queries walk the tree without recursion and hand each matching pointer to
// a result object (any callable taking void * and returning bool; true stops
// the walk).
//
// The tree has no lock: its owner serialises every use.
class DynamicBVH {
	struct Node;

public:
	// The handle of a leaf. It stays valid for the leaf's whole life, since
	// an update moves the same node.
	struct ID {
	private:
		Node *node = nullptr;
		friend class DynamicBVH;

	public:
		_FORCE_INLINE_ bool is_valid() const { return node != nullptr; }
		_FORCE_INLINE_ bool operator==(const ID &p_other) const { return node == p_other.node; }
		_FORCE_INLINE_ bool operator!=(const ID &p_other) const { return node != p_other.node; }
	};

private:
	struct Volume {
		Vector3 min, max;

		_FORCE_INLINE_ Vector3 get_center() const { return ((min + max) / 2); }
		_FORCE_INLINE_ Vector3 get_length() const { return (max - min); }

		_FORCE_INLINE_ bool contains(const Volume &p_b) const {
			return ((min.x <= p_b.min.x) &&
					(min.y <= p_b.min.y) &&
					(min.z <= p_b.min.z) &&
					(max.x >= p_b.max.x) &&
					(max.y >= p_b.max.y) &&
					(max.z >= p_b.max.z));
		}

		_FORCE_INLINE_ Volume merge(const Volume &p_b) const {
			Volume r;
			for (int i = 0; i < 3; ++i) {
				r.min[i] = MIN(min[i], p_b.min[i]);
				r.max[i] = MAX(max[i], p_b.max[i]);
			}
			return r;
		}

		// Volume plus half the surface is a cheap cost for the bottom-up
		// pairing; the linear terms keep flat boxes from scoring zero.
		_FORCE_INLINE_ real_t get_size() const {
			const Vector3 edges = get_length();
			return (edges.x * edges.y * edges.z +
					edges.x + edges.y + edges.z);
		}

		_FORCE_INLINE_ bool is_not_equal_to(const Volume &p_b) const {
			return ((min.x != p_b.min.x) ||
					(min.y != p_b.min.y) ||
					(min.z != p_b.min.z) ||
					(max.x != p_b.max.x) ||
					(max.y != p_b.max.y) ||
					(max.z != p_b.max.z));
		}

		// Twice the Manhattan distance of the centres.
		_FORCE_INLINE_ real_t get_proximity_to(const Volume &p_b) const {
			const Vector3 d = (min + max) - (p_b.min + p_b.max);
			return (Math::abs(d.x) + Math::abs(d.y) + Math::abs(d.z));
		}

		// A tie picks the second one.
		_FORCE_INLINE_ int select_by_proximity(const Volume &p_a, const Volume &p_b) const {
			return (get_proximity_to(p_a) < get_proximity_to(p_b) ? 0 : 1);
		}

		// Touching boxes intersect.
		_FORCE_INLINE_ bool intersects(const Volume &p_b) const {
			if (min.x > p_b.max.x ||
					max.x < p_b.min.x ||
					min.y > p_b.max.y ||
					max.y < p_b.min.y ||
					min.z > p_b.max.z ||
					max.z < p_b.min.z) {
				return false;
			}
			return true;
		}

		_FORCE_INLINE_ bool intersects_convex(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count) const {
			const Vector3 half_extents = (max - min) * 0.5f;
			const Vector3 ofs = min + half_extents;

			for (int i = 0; i < p_plane_count; i++) {
				const Plane &p = p_planes[i];
				// The corner deepest inside the plane: if even that one is
				// over it, the whole box is.
				Vector3 point(
						(p.normal.x > 0) ? -half_extents.x : half_extents.x,
						(p.normal.y > 0) ? -half_extents.y : half_extents.y,
						(p.normal.z > 0) ? -half_extents.z : half_extents.z);
				point += ofs;
				if (p.is_point_over(point)) {
					return false;
				}
			}

			// The planes alone can accept boxes beside a thin shape; its
			// points rule those out axis by axis. Without points nothing
			// passes.
			for (int k = 0; k < 3; k++) {
				int beyond_max = 0;
				int below_min = 0;
				for (int i = 0; i < p_point_count; i++) {
					if (p_points[i][k] > max[k]) {
						beyond_max++;
					}
					if (p_points[i][k] < min[k]) {
						below_min++;
					}
				}
				if (beyond_max == p_point_count) {
					return false;
				}
				if (below_min == p_point_count) {
					return false;
				}
			}
			return true;
		}

		static _FORCE_INLINE_ Volume from_aabb(const AABB &p_box) {
			Volume v;
			v.min = p_box.position;
			v.max = p_box.position + p_box.size;
			return v;
		}
	};

	struct Node {
		Volume volume;
		Node *parent;
		// A leaf keeps its user pointer in the first slot and nothing in
		// the second.
		union {
			Node *children[2];
			void *data;
		};

		_FORCE_INLINE_ bool is_leaf() const { return children[1] == nullptr; }
		_FORCE_INLINE_ bool is_internal() const { return !is_leaf(); }

		_FORCE_INLINE_ int get_index_in_parent() const {
			ERR_FAIL_NULL_V(parent, 0);
			return (parent->children[1] == this) ? 1 : 0;
		}
	};

	// Nodes come value-initialised, that is zeroed, from the pool.
	PagedAllocator<Node> node_allocator;
	Node *bvh_root = nullptr;
	int32_t leaf_count = 0;
	uint32_t optimize_path = 0;
	uint32_t index = 0;

	// Queries keep this many pending nodes on the call stack before they
	// move to a heap array.
	static constexpr int ALLOCA_STACK_SIZE = 128;

	Node *_create_node(Node *p_parent, void *p_data);
	Node *_create_node_with_volume(Node *p_parent, const Volume &p_volume, void *p_data);
	void _delete_node(Node *p_node);
	void _recurse_delete_node(Node *p_node);
	void _insert_leaf(Node *p_root, Node *p_leaf);
	Node *_remove_leaf(Node *p_leaf);
	void _fetch_leaves(Node *p_root, LocalVector<Node *> &r_leaves);
	static int _split(Node **p_leaves, int p_count, const Vector3 &p_org, const Vector3 &p_axis);
	static Volume _bounds(Node **p_leaves, int p_count);
	void _bottom_up(Node **p_leaves, int p_count);
	Node *_top_down(Node **p_leaves, int p_count, int p_bu_threshold);
	Node *_node_sort(Node *n, Node *&r_root);
	void _reinsert_from_root(Node *p_leaf);

	static _FORCE_INLINE_ bool _ray_aabb(const Vector3 &p_from, const Vector3 &p_inv_dir, const unsigned int p_signs[3], const Vector3 p_bounds[2], real_t p_min, real_t p_max) {
		real_t tmin, tmax, tymin, tymax, tzmin, tzmax;

		tmin = (p_bounds[p_signs[0]].x - p_from.x) * p_inv_dir.x;
		tmax = (p_bounds[1 - p_signs[0]].x - p_from.x) * p_inv_dir.x;
		tymin = (p_bounds[p_signs[1]].y - p_from.y) * p_inv_dir.y;
		tymax = (p_bounds[1 - p_signs[1]].y - p_from.y) * p_inv_dir.y;

		if ((tmin > tymax) || (tymin > tmax)) {
			return false;
		}
		if (tymin > tmin) {
			tmin = tymin;
		}
		if (tymax < tmax) {
			tmax = tymax;
		}

		tzmin = (p_bounds[p_signs[2]].z - p_from.z) * p_inv_dir.z;
		tzmax = (p_bounds[1 - p_signs[2]].z - p_from.z) * p_inv_dir.z;

		if ((tmin > tzmax) || (tzmin > tmax)) {
			return false;
		}
		if (tzmin > tmin) {
			tmin = tzmin;
		}
		if (tzmax < tmax) {
			tmax = tzmax;
		}
		return ((tmin < p_max) && (tmax > p_min));
	}

	// The walk shared by the queries. Popping takes the second child before
	// the first. Up to ALLOCA_STACK_SIZE - 2 pending nodes stay on the call
	// stack; a deeper walk moves to a heap array that doubles as needed.
	template <typename Test, typename QueryResult>
	void _walk(const Test &p_test, QueryResult &r_result) const {
		const Node *static_stack[ALLOCA_STACK_SIZE];
		const Node **stack = static_stack;
		LocalVector<const Node *> aux_stack;
		int threshold = ALLOCA_STACK_SIZE - 2;
		int depth = 1;
		stack[0] = bvh_root;

		do {
			depth--;
			const Node *node = stack[depth];
			if (!p_test(node->volume)) {
				continue;
			}
			if (node->is_internal()) {
				if (depth > threshold) {
					if (aux_stack.is_empty()) {
						aux_stack.resize(ALLOCA_STACK_SIZE * 2);
						memcpy(aux_stack.ptr(), static_stack, ALLOCA_STACK_SIZE * sizeof(const Node *));
					} else {
						aux_stack.resize(aux_stack.size() * 2);
					}
					stack = aux_stack.ptr();
					threshold = (int)aux_stack.size() - 2;
				}
				stack[depth++] = node->children[0];
				stack[depth++] = node->children[1];
			} else {
				if (r_result(node->data)) {
					return;
				}
			}
		} while (depth > 0);
	}

public:
	ID insert(const AABB &p_box, void *p_userdata);
	bool update(const ID &p_id, const AABB &p_box);
	void remove(const ID &p_id);
	void clear();

	// One leaf is re-inserted per pass; a negative count means one pass
	// per leaf.
	void optimize_incremental(int p_passes);
	void optimize_top_down(int p_bu_threshold = 128);
	void optimize_bottom_up();

	void get_leaves(List<ID> *r_leaves) const;
	_FORCE_INLINE_ int get_leaf_count() const { return leaf_count; }
	int get_max_depth() const;
	_FORCE_INLINE_ bool is_empty() const { return bvh_root == nullptr; }

	// A tag for the owner's use; it can be set only while the tree is empty.
	void set_index(uint32_t p_index);
	uint32_t get_index() const { return index; }

	template <typename QueryResult>
	void aabb_query(const AABB &p_box, QueryResult &&r_result) const;
	template <typename QueryResult>
	void convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &&r_result) const;
	template <typename QueryResult>
	void ray_query(const Vector3 &p_from, const Vector3 &p_to, QueryResult &&r_result) const;

	DynamicBVH() = default;
	DynamicBVH(const DynamicBVH &) = delete;
	DynamicBVH &operator=(const DynamicBVH &) = delete;
	~DynamicBVH();
};

template <typename QueryResult>
void DynamicBVH::aabb_query(const AABB &p_box, QueryResult &&r_result) const {
	if (!bvh_root) {
		return;
	}
	const Volume volume = Volume::from_aabb(p_box);
	_walk([&volume](const Volume &p_node_volume) { return p_node_volume.intersects(volume); }, r_result);
}

template <typename QueryResult>
void DynamicBVH::convex_query(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, QueryResult &&r_result) const {
	if (!bvh_root) {
		return;
	}

	// The points' bounds reject most of the tree before the plane tests.
	Volume bounds;
	for (int i = 0; i < p_point_count; i++) {
		if (i == 0) {
			bounds.min = p_points[0];
			bounds.max = p_points[0];
		} else {
			bounds.min = bounds.min.min(p_points[i]);
			bounds.max = bounds.max.max(p_points[i]);
		}
	}

	_walk([&](const Volume &p_node_volume) {
		return p_node_volume.intersects(bounds) && p_node_volume.intersects_convex(p_planes, p_plane_count, p_points, p_point_count);
	},
			r_result);
}

template <typename QueryResult>
void DynamicBVH::ray_query(const Vector3 &p_from, const Vector3 &p_to, QueryResult &&r_result) const {
	if (!bvh_root) {
		return;
	}

	const Vector3 ray_dir = (p_to - p_from).normalized();

	// An axis the ray does not move along gets a huge inverse, so that its
	// slab either spans the whole segment or none of it.
	Vector3 inv_dir;
	inv_dir[0] = ray_dir[0] == 0.0f ? 1e20f : 1.0f / ray_dir[0];
	inv_dir[1] = ray_dir[1] == 0.0f ? 1e20f : 1.0f / ray_dir[1];
	inv_dir[2] = ray_dir[2] == 0.0f ? 1e20f : 1.0f / ray_dir[2];
	const unsigned int signs[3] = { inv_dir[0] < 0, inv_dir[1] < 0, inv_dir[2] < 0 };

	const real_t lambda_max = ray_dir.dot(p_to - p_from);
	const real_t lambda_min = 0.0f;

	_walk([&](const Volume &p_node_volume) {
		const Vector3 bounds[2] = { p_node_volume.min, p_node_volume.max };
		return _ray_aabb(p_from, inv_dir, signs, bounds, lambda_min, lambda_max);
	},
			r_result);
}
