#pragma once

#include "core/math/triangulate.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/templates/vector.h"

// Static 2D geometry on plain values: point and segment queries, hulls and
// lines of cells inline, and the heavier polygon routines (boolean operations,
// offsetting, unions with holes, convex decomposition, atlas layout and
// packing) in the source file. A polygon or polyline is a Vector of Vector2;
// a polygon closes from its last vertex back to its first.
class Geometry2D {
public:
	// True when the point lies in the circle or on it.
	static bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
		return p_point.distance_squared_to(p_circle_pos) <= p_circle_radius * p_circle_radius;
	}

	// The fraction along the segment (0 to 1) of its first crossing of the
	// circle, or -1 when it crosses nowhere on the segment. A segment starting
	// inside gives its exit; one wholly inside, or of zero length, gives -1.
	static real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
		Vector2 line_vec = p_to - p_from;
		Vector2 vec_to_line = p_from - p_circle_pos;

		// Solve |from + t * line_vec - center|^2 = r^2 for t.
		real_t a = line_vec.dot(line_vec);
		real_t b = 2 * vec_to_line.dot(line_vec);
		real_t c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;

		real_t sqrtterm = b * b - 4 * a * c;
		if (sqrtterm < 0) {
			return -1;
		}

		// Zero length makes both roots NaN (or infinite), which no range test
		// accepts.
		sqrtterm = Math::sqrt(sqrtterm);
		real_t res1 = (-b - sqrtterm) / (2 * a);
		real_t res2 = (-b + sqrtterm) / (2 * a);

		if (res1 >= 0 && res1 <= 1) {
			return res1;
		}
		if (res2 >= 0 && res2 <= 1) {
			return res2;
		}
		return -1;
	}

	// True when segment B crosses segment A; touching within 1e-5 of A's line
	// counts. Parallel and collinear segments never cross, nor does a first
	// segment of zero length. r_result (when given) receives the crossing.
	static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b, Vector2 *r_result) {
		Vector2 B = p_to_a - p_from_a;
		Vector2 C = p_from_b - p_from_a;
		Vector2 D = p_to_b - p_from_a;

		real_t ABlen = B.dot(B);
		if (ABlen <= 0) {
			return false;
		}
		// Express B's ends in A's frame: along A and across it, in units of
		// A's length.
		Vector2 Bn = B / ABlen;
		C = Vector2(C.x * Bn.x + C.y * Bn.y, C.y * Bn.x - C.x * Bn.y);
		D = Vector2(D.x * Bn.x + D.y * Bn.y, D.y * Bn.x - D.x * Bn.y);

		// Both ends on the same side of A's line: no crossing.
		if ((C.y < -APPROX_EPSILON && D.y < -APPROX_EPSILON) || (C.y > APPROX_EPSILON && D.y > APPROX_EPSILON)) {
			return false;
		}
		// Parallel (or collinear): no single crossing point.
		if (Math::is_equal_approx(C.y, D.y)) {
			return false;
		}

		real_t ABpos = D.x + (C.x - D.x) * D.y / (D.y - C.y);
		if (ABpos < 0 || ABpos > 1) {
			return false;
		}

		if (r_result) {
			*r_result = p_from_a + B * ABpos;
		}
		return true;
	}

	// The crossing of two infinite lines given by a point and a direction;
	// false for (nearly) parallel directions.
	static bool line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result) {
		real_t denom = p_dir_b.y * p_dir_a.x - p_dir_b.x * p_dir_a.y;
		if (Math::is_zero_approx(denom)) {
			return false;
		}
		Vector2 v = p_from_a - p_from_b;
		real_t t = (p_dir_b.x * v.y - p_dir_b.y * v.x) / denom;
		r_result = p_from_a + t * p_dir_a;
		return true;
	}

	// The points of segments p1-q1 and p2-q2 closest to each other; returns
	// their distance.
	static real_t get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2) {
		Vector2 d1 = p_q1 - p_p1;
		Vector2 d2 = p_q2 - p_p2;
		Vector2 r = p_p1 - p_p2;
		real_t a = d1.dot(d1);
		real_t e = d2.dot(d2);
		real_t f = d2.dot(r);
		real_t s, t;

		// Both segments degenerate into points.
		if (a <= APPROX_EPSILON && e <= APPROX_EPSILON) {
			r_c1 = p_p1;
			r_c2 = p_p2;
			return Math::sqrt((r_c1 - r_c2).dot(r_c1 - r_c2));
		}
		if (a <= APPROX_EPSILON) {
			// The first segment is a point.
			s = 0.0;
			t = f / e;
			t = CLAMP(t, 0.0f, 1.0f);
		} else {
			real_t c = d1.dot(r);
			if (e <= APPROX_EPSILON) {
				// The second segment is a point.
				t = 0.0;
				s = CLAMP(-c / a, 0.0f, 1.0f);
			} else {
				real_t b = d1.dot(d2);
				real_t denom = a * e - b * b;
				// Parallel segments: any s will do, take the start.
				if (denom != 0.0f) {
					s = CLAMP((b * f - c * e) / denom, 0.0f, 1.0f);
				} else {
					s = 0.0;
				}
				t = (b * s + f) / e;
				// Past an end of the second segment: clamp t and recompute s.
				if (t < 0.0f) {
					t = 0.0;
					s = CLAMP(-c / a, 0.0f, 1.0f);
				} else if (t > 1.0f) {
					t = 1.0;
					s = CLAMP((b - c) / a, 0.0f, 1.0f);
				}
			}
		}
		r_c1 = p_p1 + d1 * s;
		r_c2 = p_p2 + d2 * t;
		return Math::sqrt((r_c1 - r_c2).dot(r_c1 - r_c2));
	}

	// The point of segment s1-s2 closest to the point.
	static Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_segment_a, const Vector2 &p_segment_b) {
		Vector2 p = p_point - p_segment_a;
		Vector2 n = p_segment_b - p_segment_a;
		real_t l2 = n.length_squared();
		if (l2 < 1e-20f) {
			// Both ends are the same point.
			return p_segment_a;
		}

		real_t d = n.dot(p) / l2;
		if (d <= 0.0f) {
			return p_segment_a;
		} else if (d >= 1.0f) {
			return p_segment_b;
		}
		return p_segment_a + n * d;
	}

	// The point of the infinite line through s1 and s2 closest to the point.
	static Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_segment_a, const Vector2 &p_segment_b) {
		Vector2 p = p_point - p_segment_a;
		Vector2 n = p_segment_b - p_segment_a;
		real_t l2 = n.length_squared();
		if (l2 < 1e-20f) {
			return p_segment_a;
		}

		real_t d = n.dot(p) / l2;
		return p_segment_a + n * d;
	}

	// Whether the point lies on the same side of all three edges. A zero cross
	// product counts as not positive, so points on an edge are inside for one
	// winding and outside for the other.
	static bool is_point_in_triangle(const Vector2 &s, const Vector2 &a, const Vector2 &b, const Vector2 &c) {
		Vector2 an = a - s;
		Vector2 bn = b - s;
		Vector2 cn = c - s;

		bool orientation = an.cross(bn) > 0;

		if ((bn.cross(cn) > 0) != orientation) {
			return false;
		}
		return (cn.cross(an) > 0) == orientation;
	}

	// Clockwise with y up; fewer than three vertices are not.
	static bool is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
		int c = p_polygon.size();
		if (c < 3) {
			return false;
		}
		const Vector2 *p = p_polygon.ptr();
		real_t sum = 0;
		for (int i = 0; i < c; i++) {
			const Vector2 &v1 = p[i];
			const Vector2 &v2 = p[(i + 1) % c];
			sum += (v2.x - v1.x) * (v2.y + v1.y);
		}
		return sum > 0.0f;
	}

	// Even-odd crossing count against a segment to a point beyond the
	// polygon's bounds; a point on an edge counts as inside. The odd factors
	// keep the test segment off the polygon's vertices in the usual cases.
	static bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
		int c = p_polygon.size();
		if (c < 3) {
			return false;
		}
		const Vector2 *p = p_polygon.ptr();
		Vector2 further_away(-1e20, -1e20);
		Vector2 further_away_opposite(1e20, 1e20);

		for (int i = 0; i < c; i++) {
			further_away = further_away.max(p[i]);
			further_away_opposite = further_away_opposite.min(p[i]);
		}

		// Make sure it's far away enough.
		further_away += (further_away - further_away_opposite) * Vector2(1.221313, 1.512312);

		int intersections = 0;
		for (int i = 0; i < c; i++) {
			const Vector2 &v1 = p[i];
			const Vector2 &v2 = p[(i + 1) % c];

			Vector2 res;
			if (segment_intersects_segment(v1, v2, p_point, further_away, &res)) {
				intersections++;
				if (res.is_equal_approx(p_point)) {
					// The point lies on an edge.
					return true;
				}
			}
		}

		return (intersections & 1);
	}

	enum PolyBooleanOperation {
		OPERATION_UNION,
		OPERATION_DIFFERENCE,
		OPERATION_INTERSECTION,
		OPERATION_XOR
	};
	enum PolyJoinType {
		JOIN_SQUARE,
		JOIN_ROUND,
		JOIN_MITER
	};
	enum PolyEndType {
		END_POLYGON,
		END_JOINED,
		END_BUTT,
		END_SQUARE,
		END_ROUND
	};

	// Boolean operation between path A (a closed polygon, or a polyline when
	// p_is_a_open) and polygon B under the even-odd rule. Coordinates snap to
	// multiples of 1/131072. An empty list means an empty result; so does
	// input the clipper cannot represent (non-finite or out-of-range
	// coordinates). For an open A the result is the segments of the polyline.
	static Vector<Vector<Point2>> _boolean_polypaths(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open = false);

	// Offsets one path by delta (miter limit 2, arc tolerance 0.25), working
	// in integers at five decimals of precision. A zero delta gives the path
	// back as it is.
	static Vector<Vector<Point2>> _offset_polypath(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type);

	// The non-zero union of all polygons, simplified, split into outlines
	// (signed area >= 0, counter-clockwise with y up) and holes.
	static void union_polygons_with_holes(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Point2>> &r_outlines, Vector<Vector<Point2>> &r_holes);

	// Convex parts covering the outer polygons minus the holes. Reports and
	// gives an empty list when the decomposition fails.
	static Vector<Vector<Vector2>> decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_polygons, const Vector<Vector<Point2>> &p_holes);

	static Vector<Vector<Vector2>> decompose_polygon_in_convex(const Vector<Point2> &p_polygon) {
		return decompose_many_polygons_in_convex({ p_polygon }, {});
	}

	static Vector<Vector<Point2>> merge_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return _boolean_polypaths(OPERATION_UNION, p_polygon_a, p_polygon_b);
	}

	// A minus B.
	static Vector<Vector<Point2>> clip_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return _boolean_polypaths(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b);
	}

	static Vector<Vector<Point2>> intersect_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return _boolean_polypaths(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b);
	}

	static Vector<Vector<Point2>> exclude_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
		return _boolean_polypaths(OPERATION_XOR, p_polygon_a, p_polygon_b);
	}

	// The segments of the polyline outside the polygon.
	static Vector<Vector<Point2>> clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
		return _boolean_polypaths(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
	}

	// The segments of the polyline inside the polygon.
	static Vector<Vector<Point2>> intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
		return _boolean_polypaths(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
	}

	// Grows (positive delta) or shrinks (negative delta) a polygon.
	static Vector<Vector<Point2>> offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
		return _offset_polypath(p_polygon, p_delta, p_join_type, END_POLYGON);
	}

	// The outline around a polyline at distance delta, with the given ends.
	static Vector<Vector<Point2>> offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
		ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Vector<Vector<Point2>>(), "Attempt to offset a polyline like a polygon (use offset_polygon instead).");

		return _offset_polypath(p_polygon, p_delta, p_join_type, p_end_type);
	}

	// Three vertex indices per triangle, or an empty list when the polygon
	// cannot be triangulated.
	static Vector<int> triangulate_polygon(const Vector<Vector2> &p_polygon) {
		Vector<int> triangles;
		if (!Triangulate::triangulate_polygon(p_polygon, triangles)) {
			return Vector<int>();
		}
		return triangles;
	}

	// Monotone-chain hull, counter-clockwise with y up, starting at the
	// lowest point in (x, y) order and closed by repeating it at the end.
	// Points on the hull's edges are dropped.
	static Vector<Point2> convex_hull(Vector<Point2> P);

	// The cells of the line from one cell to another, both included.
	static Vector<Point2i> bresenham_line(const Point2i &p_from, const Point2i &p_to);

	// Square-ish layout of rectangles: positions in input order and the atlas
	// size. Refused sizes leave both outputs as they were.
	static void make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size);

	// Packs rectangles into an atlas of fixed size: per input size (x, y, 1)
	// when placed at (x, y), (x, y, 0) when it did not fit.
	static Vector<Vector3i> pack_rects_in_atlas(const Vector<Size2i> &p_sizes, const Size2i &p_atlas_size);
};
