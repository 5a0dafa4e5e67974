#pragma once

#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

// A* search over a graph of points that the user adds and links one way or
// both ways. Points are addressed by non-negative 64-bit ids; edge costs and
// the estimate to the goal default to the Euclidean distance between the
// points' positions and may be replaced by subclasses.
class AStar3D : public RefCounted {
	NRCLASS(AStar3D, RefCounted);

	friend class AStar2D;

	struct Point {
		int64_t id = 0;
		Vector3 position;
		// Multiplies the cost of every edge that enters this point.
		real_t weight_scale = 0;
		bool enabled = false;

		// The points this point can move to.
		AHashMap<int64_t, Point *> out_neighbors = AHashMap<int64_t, Point *>(4u);
		// The points with a one-way link into this one; kept so that removing
		// this point can clean up the links that arrive here.
		AHashMap<int64_t, Point *> in_only_neighbors = AHashMap<int64_t, Point *>(4u);

		// Search bookkeeping. The pass stamps are compared with the search
		// counter, so nothing needs resetting between searches.
		Point *came_from = nullptr;
		real_t g_cost = 0;
		real_t f_cost = 0;
		uint64_t opened_in_pass = 0;
		uint64_t closed_in_pass = 0;
		// Cost from the start and estimate to the end at the last
		// improvement; they pick the end of a partial route.
		real_t reach_cost = 0;
		real_t remaining_cost = 0;
	};

	// One record per linked pair, keyed by the pair alone, so that the
	// direction of a link is one lookup away.
	struct Segment {
		enum {
			LINK_NONE = 0,
			LINK_LOW_TO_HIGH = 1,
			LINK_HIGH_TO_LOW = 2,
			LINK_BOTH = LINK_LOW_TO_HIGH | LINK_HIGH_TO_LOW,
		};

		int64_t low_id = 0;
		int64_t high_id = 0;
		uint8_t direction = LINK_NONE;

		static uint32_t hash(const Segment &p_segment);
		bool operator==(const Segment &p_other) const { return low_id == p_other.low_id && high_id == p_other.high_id; }

		Segment() {}
		// The direction is the one from p_from to p_to.
		Segment(int64_t p_from, int64_t p_to);
	};

	// Open-list order: whether A is worse than B (higher f_cost, or equal
	// f_cost and lower g_cost). NaN compares as neither.
	struct OpenListOrder {
		_FORCE_INLINE_ bool operator()(const Point *A, const Point *B) const {
			return A->f_cost > B->f_cost || (A->f_cost == B->f_cost && A->g_cost < B->g_cost);
		}
	};

	// Where the search for a free id starts; moved by that search itself.
	mutable int64_t free_id_hint = 0;
	uint64_t search_pass = 1;
	AHashMap<int64_t, Point *> point_table;
	HashSet<Segment, Segment> segment_table;
	// The expanded point judged nearest to the goal by the last search.
	Point *closest_point = nullptr;
	bool neighbor_filter_enabled = false;
	// A native extension's implementations of the three callbacks, looked up
	// on first use: null until then, all ones when it has none. The object
	// model clears them when the extension is reloaded.
	mutable void *filter_override = nullptr;
	mutable void *estimate_override = nullptr;
	mutable void *compute_override = nullptr;

	Point *_find_point(int64_t p_id) const;

	// The search, shared with AStar2D, which runs it on its inner graph with
	// its own costs and filter.
	template <typename Costs>
	bool _search(const Costs *p_costs, Point *p_begin, Point *p_end, bool p_allow_partial_path);
	bool run_search(Point *p_begin, Point *p_end, bool p_allow_partial_path);
	// The route that the last search found to p_end, from p_begin.
	template <typename T, typename Get>
	static Vector<T> _build_route(Point *p_begin, Point *p_end, Get p_get);

	Vector<int64_t> _get_id_path_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<Vector3> _get_point_path_compat(int64_t p_from_id, int64_t p_to_id);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// Whether the search skips a neighbour while the filter is on. The
	// built-in answer keeps every neighbour.
	bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const;

public:
	// The estimate from a point to the end point, and the cost of moving
	// between two linked points; both the Euclidean distance by default.
	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const;

	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector3 &p_position, real_t p_weight_scale = 1);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_position);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar3D() {}
	~AStar3D() override;
};

// The same search for points in a plane. Every point lives in an embedded
// AStar3D at (x, y, 0); this class has its own costs and filter, so that what
// is attached to it, not to the inner graph, decides them.
class AStar2D : public RefCounted {
	NRCLASS(AStar2D, RefCounted);

	AStar3D inner;
	// As in AStar3D: what is attached to this object decides, not the graph.
	mutable void *filter_override = nullptr;
	mutable void *estimate_override = nullptr;
	mutable void *compute_override = nullptr;

	bool run_search(AStar3D::Point *p_begin, AStar3D::Point *p_end, bool p_allow_partial_path);

	Vector<int64_t> _get_id_path_compat(int64_t p_from_id, int64_t p_to_id);
	Vector<Vector2> _get_point_path_compat(int64_t p_from_id, int64_t p_to_id);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const;

	friend class AStar3D;

public:
	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const;

	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector2 &p_position, real_t p_weight_scale = 1);
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_position);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	Vector<int64_t> get_point_connections(int64_t p_id);
	Vector<int64_t> get_point_ids();

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const;
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar2D() {}
	~AStar2D() override {}
};
