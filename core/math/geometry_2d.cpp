#include "core/math/geometry_2d.h"

#include "thirdparty/polypartition/polypartition.h"

#include <clipper.hpp>
#include <stb_rect_pack.h>

#include <cmath>
#include <cstring>

namespace {

// The largest magnitude the clipper accepts for a scaled coordinate; beyond it
// the library refuses the path outright.
constexpr double CLIPPER_MAX_COORD = 4611686018427387904.0; // 2^62

// Paths are scaled to 64-bit integers for the clipper and back afterwards.
// Input it cannot hold (NaN, infinities, coordinates beyond its range) makes
// the conversion fail and the operation return an empty result.
bool _to_clipper_path(const Vector<Point2> &p_path, double p_scale, ClipperLib::Path &r_path) {
	r_path.clear();
	r_path.reserve(p_path.size());
	for (const Point2 &point : p_path) {
		double x = std::round((double)point.x * p_scale);
		double y = std::round((double)point.y * p_scale);
		if (!(std::fabs(x) < CLIPPER_MAX_COORD) || !(std::fabs(y) < CLIPPER_MAX_COORD)) {
			return false;
		}
		r_path.push_back(ClipperLib::IntPoint((ClipperLib::cInt)x, (ClipperLib::cInt)y));
	}
	return true;
}

Vector<Point2> _from_clipper_path(const ClipperLib::Path &p_path, double p_scale) {
	Vector<Point2> polypath;
	polypath.resize(p_path.size());
	Point2 *w = polypath.ptrw();
	for (size_t i = 0; i < p_path.size(); i++) {
		w[i] = Point2((real_t)(p_path[i].X / p_scale), (real_t)(p_path[i].Y / p_scale));
	}
	return polypath;
}

Vector<Vector<Point2>> _from_clipper_paths(const ClipperLib::Paths &p_paths, double p_scale) {
	Vector<Vector<Point2>> polypaths;
	for (const ClipperLib::Path &path : p_paths) {
		polypaths.push_back(_from_clipper_path(path, p_scale));
	}
	return polypaths;
}

// Five decimals for boolean operations, rounded up to a power of two so that
// the scaling itself is exact.
constexpr double BOOLEAN_SCALE = 131072.0; // 2^17
// Two decimals, rounded up the same way, for unions of many polygons.
constexpr double UNION_SCALE = 128.0; // 2^7
// Offsetting works at exactly five decimals.
constexpr double OFFSET_SCALE = 100000.0;

// Signed area, positive for counter-clockwise polygons with y up.
real_t _polygon_area(const Vector<Point2> &p_polygon) {
	int n = p_polygon.size();
	if (n < 3) {
		return 0;
	}
	const Point2 *p = p_polygon.ptr();
	real_t sum = 0;
	for (int i = 0, prev = n - 1; i < n; prev = i++) {
		sum += (p[prev].y + p[i].y) * (p[prev].x - p[i].x);
	}
	return sum * 0.5f;
}

} // namespace

Vector<Vector<Point2>> Geometry2D::_boolean_polypaths(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open) {
	ClipperLib::ClipType op = ClipperLib::ctUnion;
	switch (p_op) {
		case OPERATION_UNION:
			op = ClipperLib::ctUnion;
			break;
		case OPERATION_DIFFERENCE:
			op = ClipperLib::ctDifference;
			break;
		case OPERATION_INTERSECTION:
			op = ClipperLib::ctIntersection;
			break;
		case OPERATION_XOR:
			op = ClipperLib::ctXor;
			break;
	}

	ClipperLib::Path path_a, path_b;
	if (!_to_clipper_path(p_polypath_a, BOOLEAN_SCALE, path_a) || !_to_clipper_path(p_polypath_b, BOOLEAN_SCALE, path_b)) {
		return Vector<Vector<Point2>>();
	}

	ClipperLib::Clipper clp;
	clp.PreserveCollinear(false);
	// A path the clipper finds degenerate is simply not added, as an empty
	// path would be.
	clp.AddPath(path_a, ClipperLib::ptSubject, !p_is_a_open);
	clp.AddPath(path_b, ClipperLib::ptClip, true);

	ClipperLib::Paths paths;
	if (!p_is_a_open) {
		if (!clp.Execute(op, paths, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
			return Vector<Vector<Point2>>();
		}
	} else {
		// Open subjects come back only through a tree; its closed part is
		// empty and its open paths are the segments of the polyline.
		ClipperLib::PolyTree tree;
		if (!clp.Execute(op, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
			return Vector<Vector<Point2>>();
		}
		ClipperLib::OpenPathsFromPolyTree(tree, paths);
	}

	return _from_clipper_paths(paths, BOOLEAN_SCALE);
}

Vector<Vector<Point2>> Geometry2D::_offset_polypath(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ClipperLib::JoinType jt = ClipperLib::jtSquare;
	switch (p_join_type) {
		case JOIN_SQUARE:
			jt = ClipperLib::jtSquare;
			break;
		case JOIN_ROUND:
			jt = ClipperLib::jtRound;
			break;
		case JOIN_MITER:
			jt = ClipperLib::jtMiter;
			break;
	}

	ClipperLib::EndType et = ClipperLib::etClosedPolygon;
	switch (p_end_type) {
		case END_POLYGON:
			et = ClipperLib::etClosedPolygon;
			break;
		case END_JOINED:
			et = ClipperLib::etClosedLine;
			break;
		case END_BUTT:
			et = ClipperLib::etOpenButt;
			break;
		case END_SQUARE:
			et = ClipperLib::etOpenSquare;
			break;
		case END_ROUND:
			et = ClipperLib::etOpenRound;
			break;
	}

	ClipperLib::Path path;
	if (!_to_clipper_path(p_polypath, OFFSET_SCALE, path)) {
		return Vector<Vector<Point2>>();
	}

	if (p_delta == 0) {
		// Nothing to grow or shrink: the path itself, at the working precision.
		Vector<Vector<Point2>> same;
		same.push_back(_from_clipper_path(path, OFFSET_SCALE));
		return same;
	}

	double delta = (double)p_delta * OFFSET_SCALE;
	if (!std::isfinite(delta)) {
		return Vector<Vector<Point2>>();
	}

	ClipperLib::ClipperOffset co(2.0, 0.25 * OFFSET_SCALE);
	co.AddPath(path, jt, et);

	ClipperLib::Paths paths;
	co.Execute(paths, delta);

	return _from_clipper_paths(paths, OFFSET_SCALE);
}

void Geometry2D::union_polygons_with_holes(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Point2>> &r_outlines, Vector<Vector<Point2>> &r_holes) {
	ClipperLib::Paths subjects;
	bool representable = true;
	for (const Vector<Point2> &polygon : p_polygons) {
		ClipperLib::Path path;
		if (!_to_clipper_path(polygon, UNION_SCALE, path)) {
			representable = false;
			break;
		}
		subjects.push_back(path);
	}

	ClipperLib::Paths solution;
	if (representable) {
		ClipperLib::Clipper clp;
		clp.PreserveCollinear(true);
		clp.AddPaths(subjects, ClipperLib::ptSubject, true);
		if (!clp.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) {
			solution.clear();
		}
		// Drop vertices within 0.01 of the line through their neighbours.
		ClipperLib::CleanPolygons(solution, 0.01 * UNION_SCALE);
	}

	r_outlines.clear();
	r_holes.clear();
	for (const ClipperLib::Path &path : solution) {
		Vector<Point2> polygon = _from_clipper_path(path, UNION_SCALE);
		if (_polygon_area(polygon) >= 0) {
			r_outlines.push_back(polygon);
		} else {
			r_holes.push_back(polygon);
		}
	}
}

Vector<Vector<Vector2>> Geometry2D::decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_polygons, const Vector<Vector<Point2>> &p_holes) {
	TPPLPolyList in_poly, out_poly;

	for (const Vector<Point2> &polygon : p_polygons) {
		TPPLPoly inp;
		inp.Init(polygon.size());
		for (int i = 0; i < polygon.size(); i++) {
			inp.GetPoint(i).x = polygon[i].x;
			inp.GetPoint(i).y = polygon[i].y;
		}
		inp.SetOrientation(TPPL_ORIENTATION_CCW);
		in_poly.push_back(inp);
	}
	for (const Vector<Point2> &hole : p_holes) {
		TPPLPoly inp;
		inp.Init(hole.size());
		for (int i = 0; i < hole.size(); i++) {
			inp.GetPoint(i).x = hole[i].x;
			inp.GetPoint(i).y = hole[i].y;
		}
		inp.SetOrientation(TPPL_ORIENTATION_CW);
		inp.SetHole(true);
		in_poly.push_back(inp);
	}

	TPPLPartition tpart;
	if (tpart.ConvexPartition_HM(&in_poly, &out_poly) == 0) {
		ERR_PRINT("Convex decomposing failed!");
		return Vector<Vector<Vector2>>();
	}

	Vector<Vector<Vector2>> decomp;
	decomp.resize(out_poly.size());
	Vector<Vector2> *dw = decomp.ptrw();
	int idx = 0;
	for (TPPLPoly &tp : out_poly) {
		Vector<Vector2> &part = dw[idx++];
		part.resize(tp.GetNumPoints());
		Vector2 *pw = part.ptrw();
		for (int i = 0; i < tp.GetNumPoints(); i++) {
			pw[i] = Vector2((real_t)tp.GetPoint(i).x, (real_t)tp.GetPoint(i).y);
		}
	}
	return decomp;
}

Vector<Point2> Geometry2D::convex_hull(Vector<Point2> P) {
	int n = P.size();
	int k = 0;
	Vector<Point2> H;
	H.resize(2 * n);

	P.sort();
	const Point2 *p = P.ptr();
	Point2 *h = H.ptrw();

	// Lower hull: keep only strict left turns.
	for (int i = 0; i < n; ++i) {
		while (k >= 2 && (h[k - 1] - h[k - 2]).cross(p[i] - h[k - 2]) <= 0) {
			k--;
		}
		h[k++] = p[i];
	}

	// Upper hull, back to the first point, which closes the list.
	for (int i = n - 2, t = k + 1; i >= 0; i--) {
		while (k >= t && (h[k - 1] - h[k - 2]).cross(p[i] - h[k - 2]) <= 0) {
			k--;
		}
		h[k++] = p[i];
	}

	H.resize(k);
	return H;
}

Vector<Point2i> Geometry2D::bresenham_line(const Point2i &p_from, const Point2i &p_to) {
	Vector<Point2i> points;

	int dx = ABS(p_to.x - p_from.x);
	int dy = ABS(p_to.y - p_from.y);
	Vector2i step((p_to.x > p_from.x) - (p_to.x < p_from.x), (p_to.y > p_from.y) - (p_to.y < p_from.y));
	Vector2i current = p_from;

	if (dy < dx) {
		// One cell along x per step; y follows the error term.
		int err = dx;
		while (current.x != p_to.x) {
			points.push_back(current);
			err -= 2 * dy;
			current.x += step.x;
			if (err < 0) {
				current.y += step.y;
				err += 2 * dx;
			}
		}
	} else {
		int err = dy;
		while (current.y != p_to.y) {
			points.push_back(current);
			err -= 2 * dx;
			current.y += step.y;
			if (err < 0) {
				current.x += step.x;
				err += 2 * dy;
			}
		}
	}

	points.push_back(current);
	return points;
}

namespace {

struct _AtlasWorkRect {
	Size2i s;
	Point2i p;
	int idx = 0;
	// Widest first.
	_FORCE_INLINE_ bool operator<(const _AtlasWorkRect &p_r) const { return s.width > p_r.s.width; }
};

struct _AtlasWorkRectResult {
	Vector<_AtlasWorkRect> result;
	int max_w = 0;
	int64_t max_h = 0;
};

constexpr int ATLAS_MAX_WIDTH = 4096;

} // namespace

void Geometry2D::make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size) {
	// Rows of rectangles sorted by width, tried in every power-of-two width that
	// holds the widest; the squarest layout wins. Not optimal, but quick and
	// good enough for the few hundred rectangles it is meant for.

	ERR_FAIL_COND(p_rects.is_empty());
	for (int i = 0; i < p_rects.size(); i++) {
		ERR_FAIL_COND(p_rects[i].width <= 0);
		ERR_FAIL_COND(p_rects[i].height <= 0);
	}

	Vector<_AtlasWorkRect> wrects;
	wrects.resize(p_rects.size());
	for (int i = 0; i < p_rects.size(); i++) {
		wrects.write[i].s = p_rects[i];
		wrects.write[i].idx = i;
	}
	wrects.sort();
	int widest = wrects[0].s.width;
	ERR_FAIL_COND_MSG(widest > ATLAS_MAX_WIDTH, "Can't make an atlas of rectangles wider than 4096.");

	Vector<_AtlasWorkRectResult> results;

	for (int i = 0; i <= 12; i++) {
		int w = 1 << i;
		if (w < widest) {
			continue;
		}

		// Heights add up in 64 bits: tall rectangles stacked in few columns
		// can pass the 32-bit range, and such a layout is dropped below.
		Vector<int64_t> hmax;
		hmax.resize(w);
		int64_t *hm = hmax.ptrw();
		memset(hm, 0, sizeof(int64_t) * w);

		_AtlasWorkRectResult trial;
		trial.result = wrects;
		_AtlasWorkRect *rw = trial.result.ptrw();
		int ofs = 0;
		int64_t limit_h = 0;
		for (int j = 0; j < trial.result.size(); j++) {
			_AtlasWorkRect &r = rw[j];
			if (ofs + r.s.width > w) {
				ofs = 0;
			}

			int64_t from_y = 0;
			for (int k = 0; k < r.s.width; k++) {
				if (hm[ofs + k] > from_y) {
					from_y = hm[ofs + k];
				}
			}

			r.p.x = ofs;
			r.p.y = (int32_t)MIN(from_y, (int64_t)INT32_MAX);
			int64_t end_h = from_y + r.s.height;
			int end_w = ofs + r.s.width;
			if (ofs == 0) {
				limit_h = end_h;
			}

			for (int k = 0; k < r.s.width; k++) {
				hm[ofs + k] = end_h;
			}

			if (end_h > trial.max_h) {
				trial.max_h = end_h;
			}
			if (end_w > trial.max_w) {
				trial.max_w = end_w;
			}

			// A rectangle no taller than the row's first one leaves room on
			// top of it: the next one stacks there instead of moving along.
			if (ofs == 0 || end_h > limit_h) {
				ofs += r.s.width;
			}
		}

		if (trial.max_h <= INT32_MAX) {
			results.push_back(trial);
		}
	}

	ERR_FAIL_COND_MSG(results.is_empty(), "The rectangles are too tall to fit in one atlas.");

	// The squarest atlas, counted in the power-of-two texture it would need.
	int best = -1;
	real_t best_aspect = 1e20;
	for (int i = 0; i < results.size(); i++) {
		real_t h = next_power_of_2((uint32_t)results[i].max_h);
		real_t w = next_power_of_2((uint32_t)results[i].max_w);
		real_t aspect = h > w ? h / w : w / h;
		if (aspect < best_aspect) {
			best = i;
			best_aspect = aspect;
		}
	}

	r_result.resize(p_rects.size());
	Point2i *out = r_result.ptrw();
	for (const _AtlasWorkRect &r : results[best].result) {
		out[r.idx] = r.p;
	}
	r_size = Size2i(results[best].max_w, (int32_t)results[best].max_h);
}

Vector<Vector3i> Geometry2D::pack_rects_in_atlas(const Vector<Size2i> &p_sizes, const Size2i &p_atlas_size) {
	ERR_FAIL_COND_V_MSG(p_atlas_size.width < 1, Vector<Vector3i>(), "The atlas must be at least one pixel wide.");

	Vector<stbrp_node> nodes;
	nodes.resize(p_atlas_size.width);
	memset(nodes.ptrw(), 0, sizeof(stbrp_node) * nodes.size());

	stbrp_context context;
	stbrp_init_target(&context, p_atlas_size.width, p_atlas_size.height, nodes.ptrw(), p_atlas_size.width);

	// The packer cannot take a negative size (it walks off its skyline), and
	// no such rectangle fits anywhere: those stay out and come back as not
	// placed, like any rectangle that did not fit.
	Vector<stbrp_rect> rects;
	rects.resize(p_sizes.size());
	stbrp_rect *rw = rects.ptrw();
	int count = 0;
	for (int i = 0; i < p_sizes.size(); i++) {
		if (p_sizes[i].width < 0 || p_sizes[i].height < 0) {
			continue;
		}
		stbrp_rect &r = rw[count++];
		r.id = i;
		r.w = p_sizes[i].width;
		r.h = p_sizes[i].height;
		r.x = 0;
		r.y = 0;
		r.was_packed = 0;
	}

	if (count > 0) {
		stbrp_pack_rects(&context, rw, count);
	}

	const int unplaced = 2147483647;
	Vector<Vector3i> ret;
	ret.resize(p_sizes.size());
	Vector3i *w = ret.ptrw();
	for (int i = 0; i < p_sizes.size(); i++) {
		w[i] = Vector3i(unplaced, unplaced, 0);
	}
	for (int i = 0; i < count; i++) {
		w[rw[i].id] = Vector3i(rw[i].x, rw[i].y, rw[i].was_packed > 0 ? 1 : 0);
	}
	return ret;
}
