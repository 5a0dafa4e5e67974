#include "core/math/a_star_grid_2d.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_internal.h"

#include <atomic>

namespace {

// Distances along each axis, formed without wrapping.
_FORCE_INLINE_ void axis_distances(const Vector2i &p_from, const Vector2i &p_to, real_t &r_dx, real_t &r_dy) {
	r_dx = (real_t)Math::abs((int64_t)p_to.x - (int64_t)p_from.x);
	r_dy = (real_t)Math::abs((int64_t)p_to.y - (int64_t)p_from.y);
}

real_t heuristic_euclidean(const Vector2i &p_from, const Vector2i &p_to) {
	real_t dx, dy;
	axis_distances(p_from, p_to, dx, dy);
	return (real_t)Math::sqrt(dx * dx + dy * dy);
}

real_t heuristic_manhattan(const Vector2i &p_from, const Vector2i &p_to) {
	real_t dx, dy;
	axis_distances(p_from, p_to, dx, dy);
	return dx + dy;
}

real_t heuristic_octile(const Vector2i &p_from, const Vector2i &p_to) {
	real_t dx, dy;
	axis_distances(p_from, p_to, dx, dy);
	// The extra cost of a diagonal step over a straight one.
	const real_t F = (real_t)(1.4142135623730951 - 1.0);
	return (dx < dy) ? F * dx + dy : F * dy + dx;
}

real_t heuristic_chebyshev(const Vector2i &p_from, const Vector2i &p_to) {
	real_t dx, dy;
	axis_distances(p_from, p_to, dx, dy);
	return MAX(dx, dy);
}

} // namespace

real_t (*const AStarGrid2D::heuristic_functions[AStarGrid2D::HEURISTIC_MAX])(const Vector2i &, const Vector2i &) = {
	heuristic_euclidean,
	heuristic_manhattan,
	heuristic_octile,
	heuristic_chebyshev,
};

// Setters of the grid's shape and layout

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	if (p_region != region) {
		region = p_region;
		dirty = true;
	}
}

Rect2i AStarGrid2D::get_region() const {
	return region;
}

void AStarGrid2D::set_size(const Size2i &p_size) {
	static std::atomic<bool> deprecation_warned{ false };
	if (!deprecation_warned.exchange(true)) {
		WARN_DEPRECATED_MSG(R"(The "size" property is deprecated, use "region" instead.)");
	}
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	if (p_size != region.size) {
		region.size = p_size;
		dirty = true;
	}
}

Size2i AStarGrid2D::get_size() const {
	return region.size;
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_offset() const {
	return offset;
}

void AStarGrid2D::set_cell_size(const Size2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

Size2 AStarGrid2D::get_cell_size() const {
	return cell_size;
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

AStarGrid2D::CellShape AStarGrid2D::get_cell_shape() const {
	return cell_shape;
}

bool AStarGrid2D::is_in_bounds(int32_t p_x, int32_t p_y) const {
	return region.has_point(Vector2i(p_x, p_y));
}

bool AStarGrid2D::is_in_boundsv(const Vector2i &p_id) const {
	return region.has_point(p_id);
}

bool AStarGrid2D::is_dirty() const {
	return dirty;
}

Vector2 AStarGrid2D::_cell_position(int32_t p_x, int32_t p_y) const {
	const Vector2 half = cell_size * (real_t)0.5;
	switch (cell_shape) {
		case CELL_SHAPE_ISOMETRIC_RIGHT:
			return half + half * Vector2((real_t)IntegerVector::add(p_x, p_y), (real_t)IntegerVector::sub(p_y, p_x)) + offset;
		case CELL_SHAPE_ISOMETRIC_DOWN:
			return half + half * Vector2((real_t)IntegerVector::sub(p_x, p_y), (real_t)IntegerVector::add(p_x, p_y)) + offset;
		case CELL_SHAPE_SQUARE:
		case CELL_SHAPE_MAX:
			break;
	}
	return offset + cell_size * Vector2((real_t)p_x, (real_t)p_y);
}

void AStarGrid2D::update() {
	if (!dirty) {
		return;
	}

	point_rows.clear();
	solid_flags.clear();

	const int32_t width = region.size.x;
	const int32_t height = region.size.y;
	const Point2i end = region.get_end();

	solid_flags.reserve((uint32_t)(((int64_t)width + 2) * ((int64_t)height + 2)));
	point_rows.resize(height);

	// The ring around the region is solid; the cells start open.
	for (int32_t i = 0; i < width + 2; i++) {
		solid_flags.push_back(true);
	}
	for (int32_t y = region.position.y; y < end.y; y++) {
		LocalVector<GridPoint> &row = point_rows[y - region.position.y];
		row.reserve(width);
		solid_flags.push_back(true);
		for (int32_t x = region.position.x; x < end.x; x++) {
			GridPoint point;
			point.id = Vector2i(x, y);
			point.position = _cell_position(x, y);
			row.push_back(point);
			solid_flags.push_back(false);
		}
		solid_flags.push_back(true);
	}
	for (int32_t i = 0; i < width + 2; i++) {
		solid_flags.push_back(true);
	}

	dirty = false;
}

// Search settings: they apply at the next search and need no rebuild.

void AStarGrid2D::set_jumping_enabled(bool p_enabled) {
	jumping_enabled = p_enabled;
}

bool AStarGrid2D::is_jumping_enabled() const {
	return jumping_enabled;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

AStarGrid2D::DiagonalMode AStarGrid2D::get_diagonal_mode() const {
	return diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_compute_heuristic() const {
	return default_compute_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_estimate_heuristic() const {
	return default_estimate_heuristic;
}

// Cells

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set if point is disabled. Point %s out of bounds %s.", p_id, region));
	solid_flags[_flag_index(p_id.x, p_id.y)] = p_solid;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, false, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, vformat("Can't get if point is disabled. Point %s out of bounds %s.", p_id, region));
	return solid_flags[_flag_index(p_id.x, p_id.y)];
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set point's weight scale. Point %s out of bounds %s.", p_id, region));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	point_at(p_id.x, p_id.y)->weight_scale = p_weight_scale;
}

real_t AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, vformat("Can't get point's weight scale. Point %s out of bounds %s.", p_id, region));
	return point_at(p_id.x, p_id.y)->weight_scale;
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");

	// Cells outside the grid are ignored; a negative-size overlap holds none.
	const Rect2i overlap = region.intersection(p_region);
	const Point2i end = overlap.get_end();
	for (int32_t y = overlap.position.y; y < end.y; y++) {
		for (int32_t x = overlap.position.x; x < end.x; x++) {
			solid_flags[_flag_index(x, y)] = p_solid;
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));

	const Rect2i overlap = region.intersection(p_region);
	const Point2i end = overlap.get_end();
	for (int32_t y = overlap.position.y; y < end.y; y++) {
		for (int32_t x = overlap.position.x; x < end.x; x++) {
			point_at(x, y)->weight_scale = p_weight_scale;
		}
	}
}

void AStarGrid2D::clear() {
	point_rows.clear();
	region = Rect2i();
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), vformat("Can't get point's position. Point %s out of bounds %s.", p_id, region));
	return point_at(p_id.x, p_id.y)->position;
}

TypedArray<Dictionary> AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Dictionary>(), "Grid is not initialized. Call the update method.");

	TypedArray<Dictionary> data;
	const Rect2i overlap = region.intersection(p_region);
	const Point2i end = overlap.get_end();
	for (int32_t y = overlap.position.y; y < end.y; y++) {
		for (int32_t x = overlap.position.x; x < end.x; x++) {
			const GridPoint *point = point_at(x, y);
			Dictionary dict;
			dict["id"] = point->id;
			dict["position"] = point->position;
			dict["solid"] = (bool)solid_flags[_flag_index(x, y)];
			dict["weight_scale"] = point->weight_scale;
			data.push_back(dict);
		}
	}
	return data;
}

// Search

// Script and native-extension overrides of the two costs are resolved by the
// object model, which does not dispatch them yet; the default heuristics
// below are what every search uses until it does.

real_t AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const {
	return heuristic_functions[default_estimate_heuristic](p_from_id, p_end_id);
}

real_t AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const {
	return heuristic_functions[default_compute_heuristic](p_from_id, p_to_id);
}

void AStarGrid2D::collect_neighbors(const GridPoint *p_point, LocalVector<GridPoint *> &r_neighbors) {
	const int64_t x = p_point->id.x;
	const int64_t y = p_point->id.y;
	const bool has_left = x - 1 >= region.position.x;
	const bool has_right = x + 1 < (int64_t)region.position.x + region.size.x;
	const bool has_top = y - 1 >= region.position.y;
	const bool has_bottom = y + 1 < (int64_t)region.position.y + region.size.y;

	// The straight neighbours first: top, right, bottom, left.
	const bool t = has_top && cell_is_open(x, y - 1);
	const bool r = has_right && cell_is_open(x + 1, y);
	const bool b = has_bottom && cell_is_open(x, y + 1);
	const bool l = has_left && cell_is_open(x - 1, y);
	if (t) {
		r_neighbors.push_back(point_at(x, y - 1));
	}
	if (r) {
		r_neighbors.push_back(point_at(x + 1, y));
	}
	if (b) {
		r_neighbors.push_back(point_at(x, y + 1));
	}
	if (l) {
		r_neighbors.push_back(point_at(x - 1, y));
	}

	bool tl = false;
	bool tr = false;
	bool br = false;
	bool bl = false;
	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
			tl = tr = br = bl = true;
			break;
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
			tl = t || l;
			tr = t || r;
			br = r || b;
			bl = b || l;
			break;
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
			tl = t && l;
			tr = t && r;
			br = r && b;
			bl = b && l;
			break;
		case DIAGONAL_MODE_NEVER:
		case DIAGONAL_MODE_MAX:
			return;
	}

	// Then the diagonals: top-left, top-right, bottom-right, bottom-left.
	if (tl && has_top && has_left && cell_is_open(x - 1, y - 1)) {
		r_neighbors.push_back(point_at(x - 1, y - 1));
	}
	if (tr && has_top && has_right && cell_is_open(x + 1, y - 1)) {
		r_neighbors.push_back(point_at(x + 1, y - 1));
	}
	if (br && has_bottom && has_right && cell_is_open(x + 1, y + 1)) {
		r_neighbors.push_back(point_at(x + 1, y + 1));
	}
	if (bl && has_bottom && has_left && cell_is_open(x - 1, y + 1)) {
		r_neighbors.push_back(point_at(x - 1, y + 1));
	}
}

// Walks along one axis from (p_x, p_y), or from the next cell when
// p_inclusive, and stops where a side opens up beside the run (a point worth
// expanding) or at the end point. The side probes start beside (p_x, p_y).
AStarGrid2D::GridPoint *AStarGrid2D::scan_straight(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy, bool p_inclusive) {
	int64_t ox = p_x;
	int64_t oy = p_y;
	if (p_inclusive) {
		ox += p_dx;
		oy += p_dy;
	}
	int64_t lx = p_x - p_dy;
	int64_t ly = p_y - p_dx;
	int64_t rx = p_x + p_dy;
	int64_t ry = p_y + p_dx;
	bool lw = false;
	bool rw = false;

	while (cell_is_open(ox, oy)) {
		if (ox == search_end->id.x && oy == search_end->id.y) {
			return search_end;
		}
		const bool l_before = lw || cell_is_open(lx, ly);
		const bool r_before = rw || cell_is_open(rx, ry);
		lx += p_dx;
		ly += p_dy;
		rx += p_dx;
		ry += p_dy;
		lw = cell_is_open(lx, ly);
		rw = cell_is_open(rx, ry);
		if ((lw && !l_before) || (rw && !r_before)) {
			return point_at(ox, oy);
		}
		ox += p_dx;
		oy += p_dy;
	}
	return nullptr;
}

// The next point worth expanding when moving from p_from to its neighbour
// p_to and onwards in the same direction, or null when the run leads nowhere.
AStarGrid2D::GridPoint *AStarGrid2D::jump_from(const GridPoint *p_from, const GridPoint *p_to) {
	const int64_t dx = (int64_t)p_to->id.x - p_from->id.x;
	const int64_t dy = (int64_t)p_to->id.y - p_from->id.y;
	int64_t tx = p_to->id.x;
	int64_t ty = p_to->id.y;
	const int64_t ex = search_end->id.x;
	const int64_t ey = search_end->id.y;

	switch (diagonal_mode) {
		case DIAGONAL_MODE_ALWAYS:
		case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE: {
			if (dx == 0 || dy == 0) {
				return scan_straight(tx, ty, dx, dy, false);
			}
			const bool always = diagonal_mode == DIAGONAL_MODE_ALWAYS;
			while (cell_is_open(tx, ty) && (always || cell_is_open(tx, ty - dy) || cell_is_open(tx - dx, ty))) {
				if (tx == ex && ty == ey) {
					return search_end;
				}
				if ((cell_is_open(tx - dx, ty + dy) && !cell_is_open(tx - dx, ty)) || (cell_is_open(tx + dx, ty - dy) && !cell_is_open(tx, ty - dy))) {
					return point_at(tx, ty);
				}
				if (scan_straight(tx + dx, ty, dx, 0, false) || scan_straight(tx, ty + dy, 0, dy, false)) {
					return point_at(tx, ty);
				}
				tx += dx;
				ty += dy;
			}
			return nullptr;
		}
		case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES: {
			if (dx == 0 || dy == 0) {
				return scan_straight(p_from->id.x, p_from->id.y, dx, dy, true);
			}
			while (cell_is_open(tx, ty) && cell_is_open(tx, ty - dy) && cell_is_open(tx - dx, ty)) {
				if (tx == ex && ty == ey) {
					return search_end;
				}
				if ((cell_is_open(tx + dx, ty + dy) && !cell_is_open(tx, ty + dy)) || !cell_is_open(tx + dx, ty)) {
					return point_at(tx, ty);
				}
				if (scan_straight(tx, ty, dx, 0, false) || scan_straight(tx, ty, 0, dy, false)) {
					return point_at(tx, ty);
				}
				tx += dx;
				ty += dy;
			}
			return nullptr;
		}
		case DIAGONAL_MODE_NEVER:
		case DIAGONAL_MODE_MAX: {
			if (dy == 0) {
				return scan_straight(p_from->id.x, p_from->id.y, dx, 0, true);
			}
			while (cell_is_open(tx, ty)) {
				if (tx == ex && ty == ey) {
					return search_end;
				}
				if ((cell_is_open(tx - 1, ty) && !cell_is_open(tx - 1, ty - dy)) || (cell_is_open(tx + 1, ty) && !cell_is_open(tx + 1, ty - dy))) {
					return point_at(tx, ty);
				}
				if (scan_straight(tx, ty, 1, 0, true) || scan_straight(tx, ty, -1, 0, true)) {
					return point_at(tx, ty);
				}
				ty += dy;
			}
			return nullptr;
		}
	}
	return nullptr;
}

bool AStarGrid2D::run_search(GridPoint *p_begin, GridPoint *p_end, bool p_allow_partial_path) {
	closest_point = nullptr;
	search_pass++;
	const uint64_t pass = search_pass;

	if (!cell_is_open(p_begin->id.x, p_begin->id.y)) {
		return false;
	}
	if (p_begin == p_end) {
		return true;
	}
	// A solid end is never entered; a partial route may still lead towards
	// it.
	if (!cell_is_open(p_end->id.x, p_end->id.y) && !p_allow_partial_path) {
		return false;
	}

	bool found_route = false;
	LocalVector<GridPoint *> open_list;
	LocalVector<GridPoint *> neighbors;
	const SortArray<GridPoint *, OpenListOrder> heap;

	p_begin->g_cost = 0;
	p_begin->f_cost = _estimate_cost(p_begin->id, p_end->id);
	p_begin->reach_cost = 0;
	p_begin->remaining_cost = _estimate_cost(p_begin->id, p_end->id);
	open_list.push_back(p_begin);
	search_end = p_end;

	while (!open_list.is_empty()) {
		GridPoint *p = open_list[0];

		if (closest_point == nullptr || closest_point->remaining_cost > p->remaining_cost || (closest_point->remaining_cost == p->remaining_cost && closest_point->reach_cost > p->reach_cost)) {
			closest_point = p;
		}

		if (p == p_end) {
			found_route = true;
			break;
		}

		heap.pop_heap(0, open_list.size(), open_list.ptr());
		open_list.remove_at(open_list.size() - 1);
		p->closed_in_pass = pass;

		neighbors.clear();
		collect_neighbors(p, neighbors);

		for (GridPoint *e : neighbors) {
			real_t weight_scale = 1.0;
			if (jumping_enabled) {
				// Jump points are reached in one unweighted move.
				e = jump_from(p, e);
				if (!e || e->closed_in_pass == pass) {
					continue;
				}
			} else {
				if (!cell_is_open(e->id.x, e->id.y) || e->closed_in_pass == pass) {
					continue;
				}
				weight_scale = e->weight_scale;
			}

			const real_t tentative_g_cost = p->g_cost + weight_scale * _compute_cost(p->id, e->id);

			bool new_point = false;
			if (e->opened_in_pass != pass) {
				e->opened_in_pass = pass;
				open_list.push_back(e);
				new_point = true;
			} else if (tentative_g_cost >= e->g_cost) {
				continue;
			}

			e->came_from = p;
			e->g_cost = tentative_g_cost;
			e->f_cost = tentative_g_cost + _estimate_cost(e->id, p_end->id);
			e->reach_cost = tentative_g_cost;
			e->remaining_cost = e->f_cost - e->g_cost;

			// The heap keeps no positions: an improved point is found by a
			// scan from the front.
			int64_t slot = open_list.size() - 1;
			if (!new_point) {
				for (slot = 0; open_list[slot] != e; slot++) {
				}
			}
			heap.push_heap(0, slot, 0, e, open_list.ptr());
		}
	}
	return found_route;
}

AStarGrid2D::GridPoint *AStarGrid2D::_route_end(GridPoint *p_begin, GridPoint *p_end, bool p_allow_partial_path) {
	if (run_search(p_begin, p_end, p_allow_partial_path)) {
		return p_end;
	}
	if (!p_allow_partial_path) {
		return nullptr;
	}
	return closest_point;
}

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	GridPoint *begin = point_at(p_from_id.x, p_from_id.y);
	const GridPoint *end = _route_end(begin, point_at(p_to_id.x, p_to_id.y), p_allow_partial_path);
	if (!end) {
		return Vector<Vector2>();
	}

	int64_t count = 1;
	for (const GridPoint *p = end; p != begin; p = p->came_from) {
		count++;
	}
	Vector<Vector2> path;
	path.resize(count);
	Vector2 *w = path.ptrw();
	int64_t index = count - 1;
	for (const GridPoint *p = end; p != begin; p = p->came_from) {
		w[index--] = p->position;
	}
	w[0] = begin->position;
	return path;
}

TypedArray<Vector2i> AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, TypedArray<Vector2i>(), "Grid is not initialized. Call the update method.");
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), TypedArray<Vector2i>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	GridPoint *begin = point_at(p_from_id.x, p_from_id.y);
	const GridPoint *end = _route_end(begin, point_at(p_to_id.x, p_to_id.y), p_allow_partial_path);
	if (!end) {
		return TypedArray<Vector2i>();
	}

	int64_t count = 1;
	for (const GridPoint *p = end; p != begin; p = p->came_from) {
		count++;
	}
	TypedArray<Vector2i> path;
	path.resize(count);
	int64_t index = count - 1;
	for (const GridPoint *p = end; p != begin; p = p->came_from) {
		path[index--] = p->id;
	}
	path[0] = begin->id;
	return path;
}

TypedArray<Vector2i> AStarGrid2D::_get_id_path_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector2> AStarGrid2D::_get_point_path_compat(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

void AStarGrid2D::_bind_methods() {
	ClassDB::bind_method(make_method_definition("set_region", "region"), &AStarGrid2D::set_region);
	ClassDB::bind_method(make_method_definition("get_region"), &AStarGrid2D::get_region);
	ClassDB::bind_method(make_method_definition("set_size", "size"), &AStarGrid2D::set_size);
	ClassDB::bind_method(make_method_definition("get_size"), &AStarGrid2D::get_size);
	ClassDB::bind_method(make_method_definition("set_offset", "offset"), &AStarGrid2D::set_offset);
	ClassDB::bind_method(make_method_definition("get_offset"), &AStarGrid2D::get_offset);
	ClassDB::bind_method(make_method_definition("set_cell_size", "cell_size"), &AStarGrid2D::set_cell_size);
	ClassDB::bind_method(make_method_definition("get_cell_size"), &AStarGrid2D::get_cell_size);
	ClassDB::bind_method(make_method_definition("set_cell_shape", "cell_shape"), &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method(make_method_definition("get_cell_shape"), &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method(make_method_definition("is_in_bounds", "x", "y"), &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method(make_method_definition("is_in_boundsv", "id"), &AStarGrid2D::is_in_boundsv);
	ClassDB::bind_method(make_method_definition("is_dirty"), &AStarGrid2D::is_dirty);
	ClassDB::bind_method(make_method_definition("update"), &AStarGrid2D::update);
	ClassDB::bind_method(make_method_definition("set_jumping_enabled", "enabled"), &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method(make_method_definition("is_jumping_enabled"), &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method(make_method_definition("set_diagonal_mode", "mode"), &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method(make_method_definition("get_diagonal_mode"), &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method(make_method_definition("set_default_compute_heuristic", "heuristic"), &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method(make_method_definition("get_default_compute_heuristic"), &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method(make_method_definition("set_default_estimate_heuristic", "heuristic"), &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method(make_method_definition("get_default_estimate_heuristic"), &AStarGrid2D::get_default_estimate_heuristic);
	ClassDB::bind_method(make_method_definition("set_point_solid", "id", "solid"), &AStarGrid2D::set_point_solid, true);
	ClassDB::bind_method(make_method_definition("is_point_solid", "id"), &AStarGrid2D::is_point_solid);
	ClassDB::bind_method(make_method_definition("set_point_weight_scale", "id", "weight_scale"), &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method(make_method_definition("get_point_weight_scale", "id"), &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method(make_method_definition("fill_solid_region", "region", "solid"), &AStarGrid2D::fill_solid_region, true);
	ClassDB::bind_method(make_method_definition("fill_weight_scale_region", "region", "weight_scale"), &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method(make_method_definition("clear"), &AStarGrid2D::clear);

	ClassDB::bind_method(make_method_definition("get_point_position", "id"), &AStarGrid2D::get_point_position);
	ClassDB::bind_method(make_method_definition("get_point_data_in_region", "region"), &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method(make_method_definition("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_point_path, false);
	ClassDB::bind_method(make_method_definition("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_id_path, false);

	const StringName class_name = get_nrtype_static()->get_name();

	MethodInfo estimate(Variant::FLOAT, "_estimate_cost", PropertyInfo(Variant::VECTOR2I, ""), PropertyInfo(Variant::VECTOR2I, ""));
	estimate.flags = METHOD_FLAG_CONST;
	estimate.return_value_metadata = METHOD_ARG_METADATA_REAL_IS_FLOAT;
	ClassDB::add_virtual_method(class_name, estimate, true, { "from_id", "end_id" });

	MethodInfo compute(Variant::FLOAT, "_compute_cost", PropertyInfo(Variant::VECTOR2I, ""), PropertyInfo(Variant::VECTOR2I, ""));
	compute.flags = METHOD_FLAG_CONST;
	compute.return_value_metadata = METHOD_ARG_METADATA_REAL_IS_FLOAT;
	ClassDB::add_virtual_method(class_name, compute, true, { "from_id", "to_id" });

	ClassDB::add_property(class_name, PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	ClassDB::add_property(class_name, PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ClassDB::add_property(class_name, PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ClassDB::add_property(class_name, PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, "Euclidean,Manhattan,Octile,Chebyshev"), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");

	const StringName heuristic_enum("Heuristic");
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_EUCLIDEAN", HEURISTIC_EUCLIDEAN);
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_MANHATTAN", HEURISTIC_MANHATTAN);
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_OCTILE", HEURISTIC_OCTILE);
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_CHEBYSHEV", HEURISTIC_CHEBYSHEV);
	ClassDB::bind_integer_constant(class_name, heuristic_enum, "HEURISTIC_MAX", HEURISTIC_MAX);

	const StringName diagonal_enum("DiagonalMode");
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_ALWAYS", DIAGONAL_MODE_ALWAYS);
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_NEVER", DIAGONAL_MODE_NEVER);
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE", DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES", DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
	ClassDB::bind_integer_constant(class_name, diagonal_enum, "DIAGONAL_MODE_MAX", DIAGONAL_MODE_MAX);

	const StringName shape_enum("CellShape");
	ClassDB::bind_integer_constant(class_name, shape_enum, "CELL_SHAPE_SQUARE", CELL_SHAPE_SQUARE);
	ClassDB::bind_integer_constant(class_name, shape_enum, "CELL_SHAPE_ISOMETRIC_RIGHT", CELL_SHAPE_ISOMETRIC_RIGHT);
	ClassDB::bind_integer_constant(class_name, shape_enum, "CELL_SHAPE_ISOMETRIC_DOWN", CELL_SHAPE_ISOMETRIC_DOWN);
	ClassDB::bind_integer_constant(class_name, shape_enum, "CELL_SHAPE_MAX", CELL_SHAPE_MAX);
}

void AStarGrid2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("get_id_path", "from_id", "to_id"), &AStarGrid2D::_get_id_path_compat);
	ClassDB::bind_compatibility_method(make_method_definition("get_point_path", "from_id", "to_id"), &AStarGrid2D::_get_point_path_compat);
}
