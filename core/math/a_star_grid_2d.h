#pragma once

#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/method_bind_common.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

// A* search over a rectangular grid of integer cells. Every cell of the
// region is a point; neighbours follow from the grid and the diagonal mode.
// Cells may be solid and carry a weight scale, and each has a position laid
// out from the offset, the cell size and the cell shape. Changes of the grid's
// shape or layout take effect at the next update, which rebuilds every cell.
class AStarGrid2D : public RefCounted {
	NRCLASS(AStarGrid2D, RefCounted);

public:
	enum CellShape : int32_t {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

	enum DiagonalMode : int32_t {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum Heuristic : int32_t {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

private:
	struct GridPoint {
		Vector2i id;
		Vector2 position;
		// Multiplies the cost of moving into the cell.
		real_t weight_scale = 1.0;

		// Search bookkeeping, validated by the pass stamps so that neither a
		// rebuild nor a search has to clear it.
		GridPoint *came_from = nullptr;
		real_t g_cost = 0;
		real_t f_cost = 0;
		uint64_t opened_in_pass = 0;
		uint64_t closed_in_pass = 0;
		real_t reach_cost = 0;
		real_t remaining_cost = 0;
	};

	// Open-list order: whether A is worse than B (higher f_cost, or equal
	// f_cost and lower g_cost).
	struct OpenListOrder {
		_FORCE_INLINE_ bool operator()(const GridPoint *A, const GridPoint *B) const {
			return A->f_cost > B->f_cost || (A->f_cost == B->f_cost && A->g_cost < B->g_cost);
		}
	};

	Rect2i region;
	Vector2 offset;
	Size2 cell_size = Size2(1, 1);
	bool dirty = false;
	CellShape cell_shape = CELL_SHAPE_SQUARE;
	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;

	// One flag per cell of the region grown by a ring of solid cells, so that
	// the searches may look one step outside the region without a bounds
	// test.
	LocalVector<bool> solid_flags;
	LocalVector<LocalVector<GridPoint>> point_rows;

	// The built-in heuristics, indexed by Heuristic.
	static real_t (*const heuristic_functions[HEURISTIC_MAX])(const Vector2i &, const Vector2i &);

	GridPoint *search_end = nullptr;
	GridPoint *closest_point = nullptr;
	uint64_t search_pass = 1;

	_FORCE_INLINE_ int64_t _flag_index(int64_t p_x, int64_t p_y) const {
		return (p_y - region.position.y + 1) * ((int64_t)region.size.x + 2) + (p_x - region.position.x + 1);
	}
	// The point of a cell of the region; no check.
	_FORCE_INLINE_ GridPoint *point_at(int64_t p_x, int64_t p_y) {
		return &point_rows[p_y - region.position.y][p_x - region.position.x];
	}
	_FORCE_INLINE_ const GridPoint *point_at(int64_t p_x, int64_t p_y) const {
		return &point_rows[p_y - region.position.y][p_x - region.position.x];
	}
	// Whether a cell of the region or of its ring can be entered.
	_FORCE_INLINE_ bool cell_is_open(int64_t p_x, int64_t p_y) const {
		return !solid_flags[_flag_index(p_x, p_y)];
	}

	Vector2 _cell_position(int32_t p_x, int32_t p_y) const;

	bool run_search(GridPoint *p_begin, GridPoint *p_end, bool p_allow_partial_path);
	void collect_neighbors(const GridPoint *p_point, LocalVector<GridPoint *> &r_neighbors);
	GridPoint *jump_from(const GridPoint *p_from, const GridPoint *p_to);
	GridPoint *scan_straight(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy, bool p_inclusive);
	// The end of the route of the last search, or null when there is none.
	GridPoint *_route_end(GridPoint *p_begin, GridPoint *p_end, bool p_allow_partial_path);

	TypedArray<Vector2i> _get_id_path_compat(const Vector2i &p_from_id, const Vector2i &p_to_id);
	Vector<Vector2> _get_point_path_compat(const Vector2i &p_from_id, const Vector2i &p_to_id);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// The estimate from a cell to the end cell and the cost of a move; the
	// default heuristics unless a subclass replaces them.
	virtual real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const;
	virtual real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const;

	void set_region(const Rect2i &p_region);
	Rect2i get_region() const;

	void set_size(const Size2i &p_size);
	Size2i get_size() const;

	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;

	void set_cell_size(const Size2 &p_cell_size);
	Size2 get_cell_size() const;

	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const;

	bool is_in_bounds(int32_t p_x, int32_t p_y) const;
	bool is_in_boundsv(const Vector2i &p_id) const;
	bool is_dirty() const;
	void update();

	void set_jumping_enabled(bool p_enabled);
	bool is_jumping_enabled() const;

	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const;

	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const;

	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const;

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;

	void set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale);
	real_t get_point_weight_scale(const Vector2i &p_id) const;

	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale);

	void clear();

	Vector2 get_point_position(const Vector2i &p_id) const;
	TypedArray<Dictionary> get_point_data_in_region(const Rect2i &p_region) const;
	Vector<Vector2> get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);
	TypedArray<Vector2i> get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);

	AStarGrid2D() {}
	~AStarGrid2D() override {}
};

DECLARE_ENUM_TYPE(AStarGrid2D::CellShape)
DECLARE_ENUM_TYPE(AStarGrid2D::DiagonalMode)
DECLARE_ENUM_TYPE(AStarGrid2D::Heuristic)
