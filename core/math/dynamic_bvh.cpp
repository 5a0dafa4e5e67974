#include "core/math/dynamic_bvh.h"

#include <cstdint>
#include <limits>

DynamicBVH::Node *DynamicBVH::_create_node(Node *p_parent, void *p_data) {
	Node *node = node_allocator.alloc();
	node->parent = p_parent;
	node->data = p_data;
	return node;
}

DynamicBVH::Node *DynamicBVH::_create_node_with_volume(Node *p_parent, const Volume &p_volume, void *p_data) {
	Node *node = _create_node(p_parent, p_data);
	node->volume = p_volume;
	return node;
}

void DynamicBVH::_delete_node(Node *p_node) {
	node_allocator.free(p_node);
}

namespace {

// Visits every node of the subtree, children before their parent and the
// first child's subtree first. The walk is iterative because a tree of many
// equal boxes degenerates into one long chain.
template <typename TNode, typename TVisit>
void _visit_post_order(TNode *p_root, TVisit &&p_visit) {
	struct Frame {
		TNode *node;
		bool expanded;
	};
	LocalVector<Frame> stack;
	stack.push_back({ p_root, false });
	while (!stack.is_empty()) {
		Frame &top = stack[stack.size() - 1];
		TNode *node = top.node;
		if (node->is_internal() && !top.expanded) {
			top.expanded = true;
			stack.push_back({ node->children[1], false });
			stack.push_back({ node->children[0], false });
			continue;
		}
		stack.resize(stack.size() - 1);
		p_visit(node);
	}
}

} // namespace

// Children go back to the pool before their parent.
void DynamicBVH::_recurse_delete_node(Node *p_node) {
	_visit_post_order(p_node, [this](Node *p_visited) {
		if (p_visited == bvh_root) {
			bvh_root = nullptr;
		}
		_delete_node(p_visited);
	});
}

void DynamicBVH::_insert_leaf(Node *p_root, Node *p_leaf) {
	if (!bvh_root) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}

	while (p_root->is_internal()) {
		p_root = p_root->children[p_leaf->volume.select_by_proximity(
				p_root->children[0]->volume,
				p_root->children[1]->volume)];
	}

	Node *prev = p_root->parent;
	Node *node = _create_node_with_volume(prev, p_leaf->volume.merge(p_root->volume), nullptr);
	if (prev) {
		prev->children[p_root->get_index_in_parent()] = node;
		node->children[0] = p_root;
		p_root->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		// Grow the ancestors until one already holds the new box.
		do {
			if (prev->volume.contains(node->volume)) {
				break;
			}
			prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
			node = prev;
		} while (nullptr != (prev = node->parent));
	} else {
		node->children[0] = p_root;
		p_root->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		bvh_root = node;
	}
}

DynamicBVH::Node *DynamicBVH::_remove_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return nullptr;
	}

	Node *parent = p_leaf->parent;
	Node *prev = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (prev) {
		prev->children[parent->get_index_in_parent()] = sibling;
		sibling->parent = prev;
		_delete_node(parent);
		// Shrink the ancestors until one keeps its box.
		while (prev) {
			const Volume old_volume = prev->volume;
			prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
			if (old_volume.is_not_equal_to(prev->volume)) {
				prev = prev->parent;
			} else {
				break;
			}
		}
		return (prev ? prev : bvh_root);
	}

	bvh_root = sibling;
	sibling->parent = nullptr;
	_delete_node(parent);
	return bvh_root;
}

// Collects the leaves, first child first, and returns every internal node
// to the pool after its two subtrees.
void DynamicBVH::_fetch_leaves(Node *p_root, LocalVector<Node *> &r_leaves) {
	_visit_post_order(p_root, [this, &r_leaves](Node *p_visited) {
		if (p_visited->is_internal()) {
			_delete_node(p_visited);
		} else {
			r_leaves.push_back(p_visited);
		}
	});
}

// Moves the leaves left of the axis through p_org to the front and returns
// their count. "Left" is written as the negation of "right" so that a NaN
// centre lands on the same side here as in _top_down's counting.
int DynamicBVH::_split(Node **p_leaves, int p_count, const Vector3 &p_org, const Vector3 &p_axis) {
	auto left_of_axis = [&p_org, &p_axis](const Node *p_node) {
		return !(p_axis.dot(p_node->volume.get_center() - p_org) > 0);
	};

	int begin = 0;
	int end = p_count;
	for (;;) {
		while (begin != end && left_of_axis(p_leaves[begin])) {
			++begin;
		}
		if (begin == end) {
			break;
		}
		while (begin != end && !left_of_axis(p_leaves[end - 1])) {
			--end;
		}
		if (begin == end) {
			break;
		}
		SWAP(p_leaves[begin], p_leaves[end - 1]);
		--end;
		++begin;
	}
	return begin;
}

DynamicBVH::Volume DynamicBVH::_bounds(Node **p_leaves, int p_count) {
	Volume volume = p_leaves[0]->volume;
	for (int i = 1, ni = p_count; i < ni; ++i) {
		volume = volume.merge(p_leaves[i]->volume);
	}
	return volume;
}

// Repeatedly joins the pair whose merged box is cheapest; quadratic per join,
// so it is kept for small sets.
void DynamicBVH::_bottom_up(Node **p_leaves, int p_count) {
	while (p_count > 1) {
		real_t min_size = std::numeric_limits<real_t>::infinity();
		int min_idx[2] = { -1, -1 };
		for (int i = 0; i < p_count; ++i) {
			for (int j = i + 1; j < p_count; ++j) {
				const real_t sz = p_leaves[i]->volume.merge(p_leaves[j]->volume).get_size();
				if (sz < min_size) {
					min_size = sz;
					min_idx[0] = i;
					min_idx[1] = j;
				}
			}
		}
		// Non-finite boxes can leave every cost NaN; joining the first two
		// still makes a valid tree.
		if (min_idx[0] < 0) {
			min_idx[0] = 0;
			min_idx[1] = 1;
		}
		Node *n[] = { p_leaves[min_idx[0]], p_leaves[min_idx[1]] };
		Node *p = _create_node_with_volume(nullptr, n[0]->volume.merge(n[1]->volume), nullptr);
		p->children[0] = n[0];
		p->children[1] = n[1];
		n[0]->parent = p;
		n[1]->parent = p;
		p_leaves[min_idx[0]] = p;
		p_leaves[min_idx[1]] = p_leaves[p_count - 1];
		--p_count;
	}
}

DynamicBVH::Node *DynamicBVH::_top_down(Node **p_leaves, int p_count, int p_bu_threshold) {
	static const Vector3 axis[] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };

	ERR_FAIL_COND_V(p_bu_threshold <= 1, nullptr);
	if (p_count == 1) {
		return p_leaves[0];
	}
	if (p_count <= p_bu_threshold) {
		_bottom_up(p_leaves, p_count);
		return p_leaves[0];
	}

	const Volume vol = _bounds(p_leaves, p_count);
	const Vector3 org = vol.get_center();
	int partition;
	int best_axis = -1;
	int best_midp = p_count;
	int split_count[3][2] = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
	for (int i = 0; i < p_count; ++i) {
		const Vector3 x = p_leaves[i]->volume.get_center() - org;
		for (int j = 0; j < 3; ++j) {
			++split_count[j][x.dot(axis[j]) > 0 ? 1 : 0];
		}
	}
	for (int i = 0; i < 3; ++i) {
		if ((split_count[i][0] > 0) && (split_count[i][1] > 0)) {
			const int midp = (int)Math::abs((real_t)(split_count[i][0] - split_count[i][1]));
			if (midp < best_midp) {
				best_axis = i;
				best_midp = midp;
			}
		}
	}
	if (best_axis >= 0) {
		partition = _split(p_leaves, p_count, org, axis[best_axis]);
		ERR_FAIL_COND_V(partition == 0 || partition == p_count, nullptr);
	} else {
		partition = p_count / 2 + 1;
	}

	Node *node = _create_node_with_volume(nullptr, vol, nullptr);
	node->children[0] = _top_down(&p_leaves[0], partition, p_bu_threshold);
	node->children[1] = _top_down(&p_leaves[partition], p_count - partition, p_bu_threshold);
	node->children[0]->parent = node;
	node->children[1]->parent = node;
	return node;
}

// Swaps an internal node with its parent when the parent lies at the higher
// address; over many passes the tree's upper levels gather at low addresses,
// which keeps the walks' memory access compact.
DynamicBVH::Node *DynamicBVH::_node_sort(Node *n, Node *&r_root) {
	Node *p = n->parent;
	ERR_FAIL_COND_V(!n->is_internal(), nullptr);
	if (p && (uintptr_t)p > (uintptr_t)n) {
		const int i = n->get_index_in_parent();
		const int j = 1 - i;
		Node *s = p->children[j];
		Node *q = p->parent;
		ERR_FAIL_COND_V(n != p->children[i], nullptr);
		if (q) {
			q->children[p->get_index_in_parent()] = n;
		} else {
			r_root = n;
		}
		s->parent = n;
		p->parent = n;
		n->parent = q;
		p->children[0] = n->children[0];
		p->children[1] = n->children[1];
		n->children[0]->parent = p;
		n->children[1]->parent = p;
		n->children[i] = p;
		n->children[j] = s;
		SWAP(p->volume, n->volume);
		return p;
	}
	return n;
}

void DynamicBVH::_reinsert_from_root(Node *p_leaf) {
	_remove_leaf(p_leaf);
	_insert_leaf(bvh_root, p_leaf);
}

DynamicBVH::ID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
	Node *leaf = _create_node_with_volume(nullptr, Volume::from_aabb(p_box), p_userdata);
	_insert_leaf(bvh_root, leaf);
	leaf_count++;

	ID id;
	id.node = leaf;
	return id;
}

bool DynamicBVH::update(const ID &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	Node *leaf = p_id.node;

	const Volume volume = Volume::from_aabb(p_box);
	if (leaf->volume.min.is_equal_approx(volume.min) && leaf->volume.max.is_equal_approx(volume.max)) {
		// Moved less than the tolerance: not worth a repair.
		return false;
	}

	_remove_leaf(leaf);
	leaf->volume = volume;
	_insert_leaf(bvh_root, leaf);
	return true;
}

void DynamicBVH::remove(const ID &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	Node *leaf = p_id.node;
	_remove_leaf(leaf);
	_delete_node(leaf);
	--leaf_count;
}

void DynamicBVH::clear() {
	if (bvh_root) {
		_recurse_delete_node(bvh_root);
	}
	bvh_root = nullptr;
	leaf_count = 0;
	optimize_path = 0;
}

void DynamicBVH::optimize_incremental(int p_passes) {
	if (p_passes < 0) {
		p_passes = leaf_count;
	}
	if (!bvh_root || p_passes <= 0) {
		return;
	}

	do {
		if (!bvh_root) {
			break;
		}
		Node *node = bvh_root;
		unsigned bit = 0;
		while (node->is_internal()) {
			Node *sorted = _node_sort(node, bvh_root);
			if (!sorted) {
				// Reported by the sort; the tree is unchanged.
				return;
			}
			node = sorted->children[(optimize_path >> bit) & 1];
			bit = (bit + 1) & (sizeof(optimize_path) * 8 - 1);
		}
		_reinsert_from_root(node);
		++optimize_path;
	} while (--p_passes);
}

void DynamicBVH::optimize_bottom_up() {
	if (!bvh_root) {
		return;
	}
	LocalVector<Node *> leaves;
	_fetch_leaves(bvh_root, leaves);
	_bottom_up(leaves.ptr(), (int)leaves.size());
	bvh_root = leaves[0];
	bvh_root->parent = nullptr;
}

void DynamicBVH::optimize_top_down(int p_bu_threshold) {
	if (!bvh_root) {
		return;
	}
	LocalVector<Node *> leaves;
	_fetch_leaves(bvh_root, leaves);
	bvh_root = _top_down(leaves.ptr(), (int)leaves.size(), p_bu_threshold);
	if (!bvh_root) {
		// The build refused (and reported); the leaves are already out of
		// the tree, so put them back one by one rather than lose them.
		for (Node *leaf : leaves) {
			leaf->parent = nullptr;
			_insert_leaf(bvh_root, leaf);
		}
		return;
	}
	bvh_root->parent = nullptr;
}

void DynamicBVH::get_leaves(List<ID> *r_leaves) const {
	if (!bvh_root) {
		return;
	}
	LocalVector<Node *> stack;
	stack.push_back(bvh_root);
	while (!stack.is_empty()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (node->is_internal()) {
			stack.push_back(node->children[1]);
			stack.push_back(node->children[0]);
		} else {
			ID id;
			id.node = node;
			r_leaves->push_back(id);
		}
	}
}

int DynamicBVH::get_max_depth() const {
	if (!bvh_root) {
		return 0;
	}
	struct Entry {
		const Node *node;
		int depth;
	};
	LocalVector<Entry> stack;
	stack.push_back({ bvh_root, 1 });
	int max_depth = 0;
	while (!stack.is_empty()) {
		const Entry e = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (e.node->is_internal()) {
			stack.push_back({ e.node->children[0], e.depth + 1 });
			stack.push_back({ e.node->children[1], e.depth + 1 });
		} else {
			max_depth = MAX(max_depth, e.depth);
		}
	}
	return max_depth;
}

void DynamicBVH::set_index(uint32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	index = p_index;
}

DynamicBVH::~DynamicBVH() {
	clear();
}
