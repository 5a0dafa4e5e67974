#include "core/math/convex_hull.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/int128.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/sort_array.h"

#include <cfloat>

// Reports a broken invariant of the hull's half-edge structure, naming the
// routine, and lets the caller go on.
#define HULL_CHECK(m_cond)                                                                           \
	if (unlikely(!(m_cond))) {                                                                       \
		_err_print_text(FUNCTION_STR, __FILE__, __LINE__, "Assertion \"" _STR(m_cond) "\" failed."); \
	} else                                                                                           \
		((void)0)

namespace {

// Grid extent along each axis: large enough for a fine snap, small enough
// that every product the hull forms fits the integer widths it uses.
constexpr real_t GRID_STEPS = 10216.0;

struct PointComparator {
	_FORCE_INLINE_ bool operator()(const Point32 &p_a, const Point32 &p_b) const {
		return (p_a.y < p_b.y) || ((p_a.y == p_b.y) && ((p_a.x < p_b.x) || ((p_a.x == p_b.x) && (p_a.z < p_b.z))));
	}
};

} // namespace

// The working state of one hull computation. Its records live in pools that
// are released all at once when it is destroyed.
class ConvexHullInternal {
public:
	class Edge;
	class Face;

	class Vertex {
	public:
		// Ring of the outline of a partial hull's projection, used while
		// building.
		Vertex *next = nullptr;
		Vertex *prev = nullptr;
		Edge *edges = nullptr;
		// Faces this vertex carries; used only by shrinking.
		Face *first_nearby_face = nullptr;
		Face *last_nearby_face = nullptr;
		// Meaningful only for a vertex made by shrinking (point.index == -1).
		RationalPoint rational_point;
		Point32 point;
		int32_t copy = -1;

		Rational128 dot(const Point64 &p_b) const {
			if (point.index >= 0) {
				return Rational128(point.dot(p_b));
			}
			return Rational128(rational_point.x * p_b.x + rational_point.y * p_b.y + rational_point.z * p_b.z, rational_point.denominator);
		}

		real_t xvalue() const { return (point.index >= 0) ? (real_t)point.x : rational_point.xvalue(); }
		real_t yvalue() const { return (point.index >= 0) ? (real_t)point.y : rational_point.yvalue(); }
		real_t zvalue() const { return (point.index >= 0) ? (real_t)point.z : rational_point.zvalue(); }

		void receive_nearby_faces(Vertex *p_src) {
			if (last_nearby_face) {
				last_nearby_face->next_with_same_nearby_vertex = p_src->first_nearby_face;
			} else {
				first_nearby_face = p_src->first_nearby_face;
			}
			if (p_src->last_nearby_face) {
				last_nearby_face = p_src->last_nearby_face;
			}
			for (Face *f = p_src->first_nearby_face; f; f = f->next_with_same_nearby_vertex) {
				HULL_CHECK(f->nearby_vertex == p_src);
				f->nearby_vertex = this;
			}
			p_src->first_nearby_face = nullptr;
			p_src->last_nearby_face = nullptr;
		}
	};

	// One half-edge; next and prev ring the outgoing half-edges of its source.
	class Edge {
	public:
		Edge *next = nullptr;
		Edge *prev = nullptr;
		Edge *reverse = nullptr;
		Vertex *target = nullptr;
		Face *face = nullptr;
		int32_t copy = -1;

		void link(Edge *n) {
			HULL_CHECK(reverse->target == n->reverse->target);
			next = n;
			n->prev = this;
		}
	};

	// A planar face of the hull, kept while shrinking: its normal is
	// dir0 x dir1 and points out of the hull.
	class Face {
	public:
		Vertex *nearby_vertex = nullptr;
		Face *next_with_same_nearby_vertex = nullptr;
		Point32 origin;
		Point32 dir0;
		Point32 dir1;

		void init(Vertex *p_a, const Vertex *p_b, const Vertex *p_c) {
			nearby_vertex = p_a;
			origin = Point32(p_a->point.x, p_a->point.y, p_a->point.z);
			dir0 = p_b->point - p_a->point;
			dir1 = p_c->point - p_a->point;
			if (p_a->last_nearby_face) {
				p_a->last_nearby_face->next_with_same_nearby_vertex = this;
			} else {
				p_a->first_nearby_face = this;
			}
			p_a->last_nearby_face = this;
		}

		Point64 get_normal() const { return dir0.cross(dir1); }
	};

	enum Orientation {
		NONE,
		CLOCKWISE,
		COUNTER_CLOCKWISE,
	};

	struct PartialHull {
		Vertex *min_xy = nullptr;
		Vertex *max_xy = nullptr;
		Vertex *min_yx = nullptr;
		Vertex *max_yx = nullptr;
	};

	Vector3 scaling;
	Vector3 center;
	PagedAllocator<Vertex> vertex_pool;
	PagedAllocator<Edge> edge_pool;
	PagedAllocator<Face> face_pool;
	LocalVector<Vertex *> sorted_vertices;
	int32_t merge_stamp = 0;
	int32_t min_axis = 0;
	int32_t med_axis = 0;
	int32_t max_axis = 0;
	int32_t used_edge_pairs = 0;
	int32_t max_used_edge_pairs = 0;
	Vertex *vertex_list = nullptr;

	ConvexHullInternal() {
		vertex_pool.configure(4096);
		edge_pool.configure(4096);
		face_pool.configure(4096);
	}

	~ConvexHullInternal() {
		// Records still referenced by the hull are dropped with their pages.
		vertex_pool.reset(true);
		edge_pool.reset(true);
		face_pool.reset(true);
	}

	void compute(const Vector3 *p_coords, int32_t p_count);
	real_t shrink(real_t p_amount, real_t p_clamp_amount);
	Vector3 get_coordinates(const Vertex *p_v) const;

private:
	Edge *new_edge_pair(Vertex *p_from, Vertex *p_to);
	void remove_edge_pair(Edge *p_edge);
	void compute_internal(int32_t p_start, int32_t p_end, PartialHull &r_result);
	bool merge_projection(PartialHull &p_h0, PartialHull &p_h1, Vertex *&r_c0, Vertex *&r_c1);
	void merge(PartialHull &p_h0, PartialHull &p_h1);
	Edge *find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, Rational64 &r_min_cot);
	Orientation get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t);
	void find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&p_e0, Edge *&p_e1);

	Vector3 to_real_vector(const Point32 &p_v) const;
	Vector3 get_normal_real(const Face *p_face) const;
	bool shift_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &p_stack);
};

ConvexHullInternal::Edge *ConvexHullInternal::new_edge_pair(Vertex *p_from, Vertex *p_to) {
	HULL_CHECK(p_from && p_to);
	Edge *e = edge_pool.alloc();
	Edge *r = edge_pool.alloc();
	e->reverse = r;
	r->reverse = e;
	e->copy = merge_stamp;
	r->copy = merge_stamp;
	e->target = p_to;
	r->target = p_from;
	e->face = nullptr;
	r->face = nullptr;
	used_edge_pairs++;
	if (used_edge_pairs > max_used_edge_pairs) {
		max_used_edge_pairs = used_edge_pairs;
	}
	return e;
}

void ConvexHullInternal::remove_edge_pair(Edge *p_edge) {
	Edge *n = p_edge->next;
	Edge *r = p_edge->reverse;

	HULL_CHECK(p_edge->target && r->target);

	// A pair missing an end vertex has no vertex ring to unhook from; the
	// edge rings are still unlinked so that nothing reaches the freed pair.
	if (n != p_edge) {
		n->prev = p_edge->prev;
		p_edge->prev->next = n;
		if (r->target) {
			r->target->edges = n;
		}
	} else if (r->target) {
		r->target->edges = nullptr;
	}

	n = r->next;

	if (n != r) {
		n->prev = r->prev;
		r->prev->next = n;
		if (p_edge->target) {
			p_edge->target->edges = n;
		}
	} else if (p_edge->target) {
		p_edge->target->edges = nullptr;
	}

	edge_pool.free(p_edge);
	edge_pool.free(r);
	used_edge_pairs--;
}

void ConvexHullInternal::compute(const Vector3 *p_coords, int32_t p_count) {
	AABB aabb(p_coords[0], Vector3());
	for (int32_t i = 1; i < p_count; i++) {
		aabb.expand_to(p_coords[i]);
	}

	Vector3 s = aabb.size;
	max_axis = (s.x < s.y) ? ((s.y < s.z) ? 2 : 1) : ((s.x < s.z) ? 2 : 0);
	min_axis = (s.x < s.y) ? ((s.x < s.z) ? 0 : 2) : ((s.y < s.z) ? 1 : 2);
	if (min_axis == max_axis) {
		min_axis = (max_axis + 1) % 3;
	}
	med_axis = 3 - max_axis - min_axis;

	s /= GRID_STEPS;
	if (((med_axis + 1) % 3) != max_axis) {
		// Keeps the grid frame (x = middle, y = largest, z = smallest axis)
		// right-handed, so that orientations on the grid match real space.
		s *= -1;
	}
	scaling = s;

	for (int32_t axis = 0; axis < 3; axis++) {
		if (s[axis] != 0) {
			s[axis] = 1 / s[axis];
		}
	}

	center = aabb.position;

	LocalVector<Point32> points;
	points.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		const Vector3 p = (p_coords[i] - center) * s;
		points[i].x = (int32_t)p[med_axis];
		points[i].y = (int32_t)p[max_axis];
		points[i].z = (int32_t)p[min_axis];
		points[i].index = i;
	}

	SortArray<Point32, PointComparator> sorter;
	sorter.sort(points.ptr(), points.size());

	vertex_pool.reset(true);
	sorted_vertices.resize(p_count);
	for (int32_t i = 0; i < p_count; i++) {
		Vertex *v = vertex_pool.alloc();
		v->edges = nullptr;
		v->point = points[i];
		v->copy = -1;
		sorted_vertices[i] = v;
	}

	edge_pool.reset(true);
	used_edge_pairs = 0;
	max_used_edge_pairs = 0;
	merge_stamp = -3;

	PartialHull hull;
	compute_internal(0, p_count, hull);
	vertex_list = hull.min_xy;
}

void ConvexHullInternal::compute_internal(int32_t p_start, int32_t p_end, PartialHull &r_result) {
	const int32_t n = p_end - p_start;
	switch (n) {
		case 0: {
			r_result.min_xy = nullptr;
			r_result.max_xy = nullptr;
			r_result.min_yx = nullptr;
			r_result.max_yx = nullptr;
			return;
		}
		case 2: {
			Vertex *v = sorted_vertices[p_start];
			Vertex *w = sorted_vertices[p_start + 1];
			if (v->point != w->point) {
				const int32_t dx = v->point.x - w->point.x;
				const int32_t dy = v->point.y - w->point.y;

				if ((dx == 0) && (dy == 0)) {
					// w lies straight above or below v: only the lower one is
					// on the projected outline.
					if (v->point.z > w->point.z) {
						Vertex *t = w;
						w = v;
						v = t;
					}
					HULL_CHECK(v->point.z < w->point.z);
					v->next = v;
					v->prev = v;
					r_result.min_xy = v;
					r_result.max_xy = v;
					r_result.min_yx = v;
					r_result.max_yx = v;
				} else {
					v->next = w;
					v->prev = w;
					w->next = v;
					w->prev = v;

					if ((dx < 0) || ((dx == 0) && (dy < 0))) {
						r_result.min_xy = v;
						r_result.max_xy = w;
					} else {
						r_result.min_xy = w;
						r_result.max_xy = v;
					}

					if ((dy < 0) || ((dy == 0) && (dx < 0))) {
						r_result.min_yx = v;
						r_result.max_yx = w;
					} else {
						r_result.min_yx = w;
						r_result.max_yx = v;
					}
				}

				Edge *e = new_edge_pair(v, w);
				e->link(e);
				v->edges = e;

				e = e->reverse;
				e->link(e);
				w->edges = e;

				return;
			}
			// Two equal points: the first stands alone.
			[[fallthrough]];
		}
		case 1: {
			Vertex *v = sorted_vertices[p_start];
			v->edges = nullptr;
			v->next = v;
			v->prev = v;

			r_result.min_xy = v;
			r_result.max_xy = v;
			r_result.min_yx = v;
			r_result.max_yx = v;
			return;
		}
		default: {
			const int32_t split0 = p_start + n / 2;
			const Point32 p = sorted_vertices[split0 - 1]->point;
			int32_t split1 = split0;
			// Duplicates of the left half's last point never become vertices.
			while ((split1 < p_end) && (sorted_vertices[split1]->point == p)) {
				split1++;
			}
			compute_internal(p_start, split0, r_result);
			PartialHull hull1;
			compute_internal(split1, p_end, hull1);
			merge(r_result, hull1);
		}
	}
}

bool ConvexHullInternal::merge_projection(PartialHull &p_h0, PartialHull &p_h1, Vertex *&r_c0, Vertex *&r_c1) {
	Vertex *v0 = p_h0.max_yx;
	Vertex *v1 = p_h1.min_yx;
	if ((v0->point.x == v1->point.x) && (v0->point.y == v1->point.y)) {
		HULL_CHECK(v0->point.z < v1->point.z);
		Vertex *v1p = v1->prev;
		if (v1p == v1) {
			r_c0 = v0;
			if (v1->edges) {
				HULL_CHECK(v1->edges->next == v1->edges);
				v1 = v1->edges->target;
				HULL_CHECK(v1->edges->next == v1->edges);
			}
			r_c1 = v1;
			return false;
		}
		Vertex *v1n = v1->next;
		v1p->next = v1n;
		v1n->prev = v1p;
		if (v1 == p_h1.min_xy) {
			if ((v1n->point.x < v1p->point.x) || ((v1n->point.x == v1p->point.x) && (v1n->point.y < v1p->point.y))) {
				p_h1.min_xy = v1n;
			} else {
				p_h1.min_xy = v1p;
			}
		}
		if (v1 == p_h1.max_xy) {
			if ((v1n->point.x > v1p->point.x) || ((v1n->point.x == v1p->point.x) && (v1n->point.y > v1p->point.y))) {
				p_h1.max_xy = v1n;
			} else {
				p_h1.max_xy = v1p;
			}
		}
	}

	v0 = p_h0.max_xy;
	v1 = p_h1.max_xy;
	Vertex *v00 = nullptr;
	Vertex *v10 = nullptr;
	int32_t sign = 1;

	// Pass 0 finds the bridge from the largest x, pass 1 the one from the
	// smallest; "forward" is prev in pass 0 and next in pass 1.
	for (int32_t side = 0; side <= 1; side++) {
		int32_t dx = (v1->point.x - v0->point.x) * sign;
		if (dx > 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;

				Vertex *w0 = side ? v0->next : v0->prev;
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					if ((dy0 <= 0) && ((dx0 == 0) || ((dx0 < 0) && (dy0 * dx <= dy * dx0)))) {
						v0 = w0;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}

				Vertex *w1 = side ? v1->next : v1->prev;
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					const int32_t dxn = (w1->point.x - v0->point.x) * sign;
					if ((dxn > 0) && (dy1 < 0) && ((dx1 == 0) || ((dx1 < 0) && (dy1 * dx < dy * dx1)))) {
						v1 = w1;
						dx = dxn;
						continue;
					}
				}

				break;
			}
		} else if (dx < 0) {
			while (true) {
				const int32_t dy = v1->point.y - v0->point.y;

				Vertex *w1 = side ? v1->prev : v1->next;
				if (w1 != v1) {
					const int32_t dx1 = (w1->point.x - v1->point.x) * sign;
					const int32_t dy1 = w1->point.y - v1->point.y;
					if ((dy1 >= 0) && ((dx1 == 0) || ((dx1 < 0) && (dy1 * dx <= dy * dx1)))) {
						v1 = w1;
						dx = (v1->point.x - v0->point.x) * sign;
						continue;
					}
				}

				Vertex *w0 = side ? v0->prev : v0->next;
				if (w0 != v0) {
					const int32_t dx0 = (w0->point.x - v0->point.x) * sign;
					const int32_t dy0 = w0->point.y - v0->point.y;
					const int32_t dxn = (v1->point.x - w0->point.x) * sign;
					if ((dxn < 0) && (dy0 > 0) && ((dx0 == 0) || ((dx0 < 0) && (dy0 * dx < dy * dx0)))) {
						v0 = w0;
						dx = dxn;
						continue;
					}
				}

				break;
			}
		} else {
			const int32_t x = v0->point.x;

			int32_t y0 = v0->point.y;
			Vertex *w0 = v0;
			Vertex *t;
			while (((t = side ? w0->next : w0->prev) != v0) && (t->point.x == x) && (t->point.y <= y0)) {
				w0 = t;
				y0 = t->point.y;
			}
			v0 = w0;

			int32_t y1 = v1->point.y;
			Vertex *w1 = v1;
			while (((t = side ? w1->prev : w1->next) != v1) && (t->point.x == x) && (t->point.y >= y1)) {
				w1 = t;
				y1 = t->point.y;
			}
			v1 = w1;
		}

		if (side == 0) {
			v00 = v0;
			v10 = v1;

			v0 = p_h0.min_xy;
			v1 = p_h1.min_xy;
			sign = -1;
		}
	}

	v0->prev = v1;
	v1->next = v0;

	v00->next = v10;
	v10->prev = v00;

	if (p_h1.min_xy->point.x < p_h0.min_xy->point.x) {
		p_h0.min_xy = p_h1.min_xy;
	}
	if (p_h1.max_xy->point.x >= p_h0.max_xy->point.x) {
		p_h0.max_xy = p_h1.max_xy;
	}

	p_h0.max_yx = p_h1.max_yx;

	r_c0 = v00;
	r_c1 = v10;

	return true;
}

void ConvexHullInternal::merge(PartialHull &p_h0, PartialHull &p_h1) {
	if (!p_h1.max_xy) {
		return;
	}
	if (!p_h0.max_xy) {
		p_h0 = p_h1;
		return;
	}

	merge_stamp--;

	Vertex *c0 = nullptr;
	Edge *to_prev0 = nullptr;
	Edge *first_new0 = nullptr;
	Edge *pending_head0 = nullptr;
	Edge *pending_tail0 = nullptr;
	Vertex *c1 = nullptr;
	Edge *to_prev1 = nullptr;
	Edge *first_new1 = nullptr;
	Edge *pending_head1 = nullptr;
	Edge *pending_tail1 = nullptr;
	Point32 prev_point;

	if (merge_projection(p_h0, p_h1, c0, c1)) {
		Point32 s = c1->point - c0->point;
		Point64 normal = Point32(0, 0, -1).cross(s);
		Point64 t = s.cross(normal);
		HULL_CHECK(!t.is_zero());

		Edge *e = c0->edges;
		Edge *start0 = nullptr;
		if (e) {
			do {
				int64_t dot = (e->target->point - c0->point).dot(normal);
				HULL_CHECK(dot <= 0);
				if ((dot == 0) && ((e->target->point - c0->point).dot(t) > 0)) {
					if (!start0 || (get_orientation(start0, e, s, Point32(0, 0, -1)) == CLOCKWISE)) {
						start0 = e;
					}
				}
				e = e->next;
			} while (e != c0->edges);
		}

		e = c1->edges;
		Edge *start1 = nullptr;
		if (e) {
			do {
				int64_t dot = (e->target->point - c1->point).dot(normal);
				HULL_CHECK(dot <= 0);
				if ((dot == 0) && ((e->target->point - c1->point).dot(t) > 0)) {
					if (!start1 || (get_orientation(start1, e, s, Point32(0, 0, -1)) == COUNTER_CLOCKWISE)) {
						start1 = e;
					}
				}
				e = e->next;
			} while (e != c1->edges);
		}

		if (start0 || start1) {
			find_edge_for_coplanar_faces(c0, c1, start0, start1);
			if (start0) {
				c0 = start0->target;
			}
			if (start1) {
				c1 = start1->target;
			}
		}

		prev_point = c1->point;
		prev_point.z++;
	} else {
		prev_point = c1->point;
		prev_point.x++;
	}

	Vertex *first0 = c0;
	Vertex *first1 = c1;
	bool first_run = true;

	while (true) {
		Point32 s = c1->point - c0->point;
		Point32 r = prev_point - c0->point;
		Point64 rxs = r.cross(s);
		Point64 sxrxs = s.cross(rxs);

		Rational64 min_cot0(0, 0);
		Edge *min0 = find_max_angle(false, c0, s, rxs, sxrxs, min_cot0);
		Rational64 min_cot1(0, 0);
		Edge *min1 = find_max_angle(true, c1, s, rxs, sxrxs, min_cot1);
		if (!min0 && !min1) {
			// Nothing to wrap around: the two hulls are joined by one edge.
			Edge *e = new_edge_pair(c0, c1);
			e->link(e);
			c0->edges = e;

			e = e->reverse;
			e->link(e);
			c1->edges = e;
			return;
		}

		const int32_t cmp = !min0 ? 1 : (!min1 ? -1 : min_cot0.compare(min_cot1));
		if (first_run || ((cmp >= 0) ? !min_cot1.is_negative_infinity() : !min_cot0.is_negative_infinity())) {
			Edge *e = new_edge_pair(c0, c1);
			if (pending_tail0) {
				pending_tail0->prev = e;
			} else {
				pending_head0 = e;
			}
			e->next = pending_tail0;
			pending_tail0 = e;

			e = e->reverse;
			if (pending_tail1) {
				pending_tail1->next = e;
			} else {
				pending_head1 = e;
			}
			e->prev = pending_tail1;
			pending_tail1 = e;
		}

		Edge *e0 = min0;
		Edge *e1 = min1;

		if (cmp == 0) {
			find_edge_for_coplanar_faces(c0, c1, e0, e1);
		}

		if ((cmp >= 0) && e1) {
			if (to_prev1) {
				for (Edge *e = to_prev1->next, *n = nullptr; e != min1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
			}

			if (pending_tail1) {
				if (to_prev1) {
					to_prev1->link(pending_head1);
				} else {
					min1->prev->link(pending_head1);
					first_new1 = pending_head1;
				}
				pending_tail1->link(min1);
				pending_head1 = nullptr;
				pending_tail1 = nullptr;
			} else if (!to_prev1) {
				first_new1 = min1;
			}

			prev_point = c1->point;
			c1 = e1->target;
			to_prev1 = e1->reverse;
		}

		if ((cmp <= 0) && e0) {
			if (to_prev0) {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != min0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
			}

			if (pending_tail0) {
				if (to_prev0) {
					pending_head0->link(to_prev0);
				} else {
					pending_head0->link(min0->next);
					first_new0 = pending_head0;
				}
				min0->link(pending_tail0);
				pending_head0 = nullptr;
				pending_tail0 = nullptr;
			} else if (!to_prev0) {
				first_new0 = min0;
			}

			prev_point = c0->point;
			c0 = e0->target;
			to_prev0 = e0->reverse;
		}

		if ((c0 == first0) && (c1 == first1)) {
			if (to_prev0 == nullptr) {
				pending_head0->link(pending_tail0);
				c0->edges = pending_tail0;
			} else {
				for (Edge *e = to_prev0->prev, *n = nullptr; e != first_new0; e = n) {
					n = e->prev;
					remove_edge_pair(e);
				}
				if (pending_tail0) {
					pending_head0->link(to_prev0);
					first_new0->link(pending_tail0);
				}
			}

			if (to_prev1 == nullptr) {
				pending_tail1->link(pending_head1);
				c1->edges = pending_tail1;
			} else {
				for (Edge *e = to_prev1->next, *n = nullptr; e != first_new1; e = n) {
					n = e->next;
					remove_edge_pair(e);
				}
				if (pending_tail1) {
					to_prev1->link(pending_head1);
					pending_tail1->link(first_new1);
				}
			}

			return;
		}

		first_run = false;
	}
}

ConvexHullInternal::Edge *ConvexHullInternal::find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, Rational64 &r_min_cot) {
	Edge *min_edge = nullptr;

	Edge *e = p_start->edges;
	if (e) {
		do {
			// Only edges older than this merge are candidates.
			if (e->copy > merge_stamp) {
				Point32 t = e->target->point - p_start->point;
				Rational64 cot(t.dot(p_sxrxs), t.dot(p_rxs));
				if (cot.is_nan()) {
					// The edge lies on the line c0-c1; it must point away from
					// the other hull.
					HULL_CHECK(p_ccw ? (t.dot(p_s) < 0) : (t.dot(p_s) > 0));
				} else {
					int32_t cmp;
					if (min_edge == nullptr) {
						r_min_cot = cot;
						min_edge = e;
					} else if ((cmp = cot.compare(r_min_cot)) < 0) {
						r_min_cot = cot;
						min_edge = e;
					} else if ((cmp == 0) && (p_ccw == (get_orientation(min_edge, e, p_s, t) == COUNTER_CLOCKWISE))) {
						min_edge = e;
					}
				}
			}
			e = e->next;
		} while (e != p_start->edges);
	}

	return min_edge;
}

ConvexHullInternal::Orientation ConvexHullInternal::get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t) {
	HULL_CHECK(p_prev->reverse->target == p_next->reverse->target);
	if (p_prev->next == p_next) {
		if (p_prev->prev == p_next) {
			// The vertex has just these two half-edges: decide by the plane
			// they span.
			Point64 n = p_t.cross(p_s);
			Point64 m = (p_prev->target->point - p_next->reverse->target->point).cross(p_next->target->point - p_next->reverse->target->point);
			HULL_CHECK(!m.is_zero());
			int64_t dot = n.dot(m);
			HULL_CHECK(dot != 0);
			return (dot > 0) ? COUNTER_CLOCKWISE : CLOCKWISE;
		}
		return COUNTER_CLOCKWISE;
	} else if (p_prev->prev == p_next) {
		return CLOCKWISE;
	}
	return NONE;
}

void ConvexHullInternal::find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&p_e0, Edge *&p_e1) {
	Edge *start0 = p_e0;
	Edge *start1 = p_e1;
	Point32 et0 = start0 ? start0->target->point : p_c0->point;
	Point32 et1 = start1 ? start1->target->point : p_c1->point;
	Point32 s = p_c1->point - p_c0->point;
	Point64 normal = ((start0 ? start0 : start1)->target->point - p_c0->point).cross(s);
	int64_t dist = p_c0->point.dot(normal);
	HULL_CHECK(!start1 || (start1->target->point.dot(normal) == dist));
	Point64 perp = s.cross(normal);
	HULL_CHECK(!perp.is_zero());

	int64_t max_dot0 = et0.dot(perp);
	if (p_e0) {
		while (true) {
			Edge *e = p_e0->reverse->prev;
			if (e->target->point.dot(normal) < dist) {
				break;
			}
			HULL_CHECK(e->target->point.dot(normal) == dist);
			if (e->copy == merge_stamp) {
				break;
			}
			int64_t dot = e->target->point.dot(perp);
			if (dot <= max_dot0) {
				break;
			}
			max_dot0 = dot;
			p_e0 = e;
			et0 = e->target->point;
		}
	}

	int64_t max_dot1 = et1.dot(perp);
	if (p_e1) {
		while (true) {
			Edge *e = p_e1->reverse->next;
			if (e->target->point.dot(normal) < dist) {
				break;
			}
			HULL_CHECK(e->target->point.dot(normal) == dist);
			if (e->copy == merge_stamp) {
				break;
			}
			int64_t dot = e->target->point.dot(perp);
			if (dot <= max_dot1) {
				break;
			}
			max_dot1 = dot;
			p_e1 = e;
			et1 = e->target->point;
		}
	}

	int64_t dx = max_dot1 - max_dot0;
	if (dx > 0) {
		while (true) {
			int64_t dy = (et1 - et0).dot(s);

			if (p_e0) {
				Edge *f0 = p_e0->next->reverse;
				if (f0->copy > merge_stamp) {
					int64_t dx0 = (f0->target->point - et0).dot(perp);
					int64_t dy0 = (f0->target->point - et0).dot(s);
					if ((dx0 == 0) ? (dy0 < 0) : ((dx0 < 0) && (Rational64(dy0, dx0).compare(Rational64(dy, dx)) >= 0))) {
						et0 = f0->target->point;
						dx = (et1 - et0).dot(perp);
						p_e0 = (p_e0 == start0) ? nullptr : f0;
						continue;
					}
				}
			}

			if (p_e1) {
				Edge *f1 = p_e1->reverse->next;
				if (f1->copy > merge_stamp) {
					Point32 d1 = f1->target->point - et1;
					if (d1.dot(normal) == 0) {
						int64_t dx1 = d1.dot(perp);
						int64_t dy1 = d1.dot(s);
						int64_t dxn = (f1->target->point - et0).dot(perp);
						if ((dxn > 0) && ((dx1 == 0) ? (dy1 < 0) : ((dx1 < 0) && (Rational64(dy1, dx1).compare(Rational64(dy, dx)) > 0)))) {
							p_e1 = f1;
							et1 = f1->target->point;
							dx = dxn;
							continue;
						}
					} else {
						HULL_CHECK((p_e1 == start1) && (d1.dot(normal) < 0));
					}
				}
			}

			break;
		}
	} else if (dx < 0) {
		while (true) {
			int64_t dy = (et1 - et0).dot(s);

			if (p_e1) {
				Edge *f1 = p_e1->prev->reverse;
				if (f1->copy > merge_stamp) {
					int64_t dx1 = (f1->target->point - et1).dot(perp);
					int64_t dy1 = (f1->target->point - et1).dot(s);
					if ((dx1 == 0) ? (dy1 > 0) : ((dx1 < 0) && (Rational64(dy1, dx1).compare(Rational64(dy, dx)) <= 0))) {
						et1 = f1->target->point;
						dx = (et1 - et0).dot(perp);
						p_e1 = (p_e1 == start1) ? nullptr : f1;
						continue;
					}
				}
			}

			if (p_e0) {
				Edge *f0 = p_e0->reverse->prev;
				if (f0->copy > merge_stamp) {
					Point32 d0 = f0->target->point - et0;
					if (d0.dot(normal) == 0) {
						int64_t dx0 = d0.dot(perp);
						int64_t dy0 = d0.dot(s);
						int64_t dxn = (et1 - f0->target->point).dot(perp);
						if ((dxn < 0) && ((dx0 == 0) ? (dy0 > 0) : ((dx0 < 0) && (Rational64(dy0, dx0).compare(Rational64(dy, dx)) < 0)))) {
							p_e0 = f0;
							et0 = f0->target->point;
							dx = dxn;
							continue;
						}
					} else {
						HULL_CHECK((p_e0 == start0) && (d0.dot(normal) < 0));
					}
				}
			}

			break;
		}
	}
}

Vector3 ConvexHullInternal::get_coordinates(const Vertex *p_v) const {
	Vector3 p;
	p[med_axis] = p_v->xvalue();
	p[max_axis] = p_v->yvalue();
	p[min_axis] = p_v->zvalue();
	return p * scaling + center;
}

Vector3 ConvexHullInternal::to_real_vector(const Point32 &p_v) const {
	Vector3 p;
	p[med_axis] = (real_t)p_v.x;
	p[max_axis] = (real_t)p_v.y;
	p[min_axis] = (real_t)p_v.z;
	return p * scaling;
}

Vector3 ConvexHullInternal::get_normal_real(const Face *p_face) const {
	return to_real_vector(p_face->dir0).cross(to_real_vector(p_face->dir1)).normalized();
}

real_t ConvexHullInternal::shrink(real_t p_amount, real_t p_clamp_amount) {
	if (!vertex_list) {
		return 0;
	}

	int32_t stamp = --merge_stamp;
	LocalVector<Vertex *> stack;
	vertex_list->copy = stamp;
	stack.push_back(vertex_list);
	LocalVector<Face *> faces;

	// The volume and centre of mass of the hull, from tetrahedra fanned out
	// of one vertex, in exact integers.
	Point32 ref = vertex_list->point;
	Int128 hull_center_x((int64_t)0);
	Int128 hull_center_y((int64_t)0);
	Int128 hull_center_z((int64_t)0);
	Int128 volume((int64_t)0);
	while (stack.size() > 0) {
		Vertex *v = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		Edge *e = v->edges;
		if (e) {
			do {
				if (e->target->copy != stamp) {
					e->target->copy = stamp;
					stack.push_back(e->target);
				}
				if (e->copy != stamp) {
					Face *face = face_pool.alloc();
					face->init(e->target, e->reverse->prev->target, v);
					faces.push_back(face);
					Edge *f = e;

					Vertex *a = nullptr;
					Vertex *b = nullptr;
					do {
						if (a && b) {
							int64_t vol = (v->point - ref).dot((a->point - ref).cross(b->point - ref));
							HULL_CHECK(vol >= 0);
							Point32 c = v->point + a->point + b->point + ref;
							hull_center_x += Int128::mul(vol, (int64_t)c.x);
							hull_center_y += Int128::mul(vol, (int64_t)c.y);
							hull_center_z += Int128::mul(vol, (int64_t)c.z);
							volume += Int128(vol);
						}

						HULL_CHECK(f->copy != stamp);
						f->copy = stamp;
						f->face = face;

						a = b;
						b = f->target;

						f = f->reverse->prev;
					} while (f != e);
				}
				e = e->next;
			} while (e != v->edges);
		}
	}

	if (volume.get_sign() <= 0) {
		return 0;
	}

	Vector3 hull_center;
	hull_center[med_axis] = hull_center_x.to_scalar();
	hull_center[max_axis] = hull_center_y.to_scalar();
	hull_center[min_axis] = hull_center_z.to_scalar();
	hull_center /= 4 * volume.to_scalar();
	hull_center *= scaling;

	const int32_t face_count = (int32_t)faces.size();

	if (p_clamp_amount > 0) {
		real_t min_dist = FLT_MAX;
		for (int32_t i = 0; i < face_count; i++) {
			Vector3 normal = get_normal_real(faces[i]);
			real_t dist = normal.dot(to_real_vector(faces[i]->origin) - hull_center);
			if (dist < min_dist) {
				min_dist = dist;
			}
		}

		if (min_dist <= 0) {
			return 0;
		}

		p_amount = MIN(p_amount, min_dist * p_clamp_amount);
	}

	// A fixed pseudo-random order, so that the same input always gives the
	// same hull while no face order is systematically favoured.
	uint32_t seed = 243703;
	for (int32_t i = 0; i < face_count; i++, seed = 1664525 * seed + 1013904223) {
		SWAP(faces[i], faces[seed % face_count]);
	}

	for (int32_t i = 0; i < face_count; i++) {
		if (!shift_face(faces[i], p_amount, stack)) {
			return -p_amount;
		}
	}

	return p_amount;
}

bool ConvexHullInternal::shift_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &p_stack) {
	Vector3 orig_shift = get_normal_real(p_face) * -p_amount;
	for (int32_t axis = 0; axis < 3; axis++) {
		if (scaling[axis] != 0) {
			orig_shift[axis] /= scaling[axis];
		}
	}
	Point32 shift((int32_t)orig_shift[med_axis], (int32_t)orig_shift[max_axis], (int32_t)orig_shift[min_axis]);
	if (shift.is_zero()) {
		return true;
	}
	Point64 normal = p_face->get_normal();
	int64_t orig_dot = p_face->origin.dot(normal);
	Point32 shifted_origin = p_face->origin + shift;
	int64_t shifted_dot = shifted_origin.dot(normal);
	HULL_CHECK(shifted_dot <= orig_dot);
	if (shifted_dot >= orig_dot) {
		return false;
	}

	// Find a half-edge that crosses the shifted plane, walking from the
	// face's nearby vertex toward it.
	Edge *intersection = nullptr;

	Edge *start_edge = p_face->nearby_vertex->edges;
	Rational128 opt_dot = p_face->nearby_vertex->dot(normal);
	int32_t cmp = opt_dot.compare(shifted_dot);
	if (cmp >= 0) {
		Edge *e = start_edge;
		do {
			Rational128 dot = e->target->dot(normal);
			HULL_CHECK(dot.compare(orig_dot) <= 0);
			if (dot.compare(opt_dot) < 0) {
				int32_t c = dot.compare(shifted_dot);
				opt_dot = dot;
				e = e->reverse;
				start_edge = e;
				if (c < 0) {
					intersection = e;
					break;
				}
				cmp = c;
			}
			e = e->prev;
		} while (e != start_edge);

		if (!intersection) {
			return false;
		}
	} else {
		Edge *e = start_edge;
		do {
			Rational128 dot = e->target->dot(normal);
			HULL_CHECK(dot.compare(orig_dot) <= 0);
			if (dot.compare(opt_dot) > 0) {
				cmp = dot.compare(shifted_dot);
				if (cmp >= 0) {
					intersection = e;
					break;
				}
				opt_dot = dot;
				e = e->reverse;
				start_edge = e;
			}
			e = e->prev;
		} while (e != start_edge);

		if (!intersection) {
			// The shifted plane misses the hull: nothing to cut.
			return true;
		}
	}

	if (cmp == 0) {
		Edge *e = intersection->reverse->next;
		while (e->target->dot(normal).compare(shifted_dot) <= 0) {
			e = e->next;
			if (e == intersection->reverse) {
				// The cut only touches the hull.
				return true;
			}
		}
	}

	Edge *first_intersection = nullptr;
	Edge *face_edge = nullptr;
	Edge *first_face_edge = nullptr;

	while (true) {
		if (cmp == 0) {
			Edge *e = intersection->reverse->next;
			Edge *start = e;
			while (e->target->dot(normal).compare(shifted_dot) < 0) {
				intersection = e->reverse;
				e = e->next;
				if (e == start) {
					return true;
				}
			}
		}

		if (!first_intersection) {
			first_intersection = intersection;
		} else if (intersection == first_intersection) {
			break;
		}

		int32_t prev_cmp = cmp;
		Edge *prev_intersection = intersection;
		Edge *prev_face_edge = face_edge;

		Edge *e = intersection->reverse;
		while (true) {
			e = e->reverse->prev;
			HULL_CHECK(e != intersection->reverse);
			if (unlikely(e == intersection->reverse)) {
				// The whole neighbouring face lies below the plane; walking on
				// would circle it forever.
				return false;
			}
			cmp = e->target->dot(normal).compare(shifted_dot);
			if (cmp >= 0) {
				intersection = e;
				break;
			}
		}

		if (cmp > 0) {
			// The cut crosses this edge strictly inside: its upper end is cut
			// away and replaced by the point where three planes meet.
			Vertex *removed = intersection->target;
			e = intersection->reverse;
			if (e->next == e) {
				removed->edges = nullptr;
			} else {
				removed->edges = e->prev;
				e->prev->link(e->next);
				e->link(e);
			}

			Point64 n0 = intersection->face->get_normal();
			Point64 n1 = intersection->reverse->face->get_normal();
			int64_t m00 = p_face->dir0.dot(n0);
			int64_t m01 = p_face->dir1.dot(n0);
			int64_t m10 = p_face->dir0.dot(n1);
			int64_t m11 = p_face->dir1.dot(n1);
			int64_t r0 = (intersection->face->origin - shifted_origin).dot(n0);
			int64_t r1 = (intersection->reverse->face->origin - shifted_origin).dot(n1);
			Int128 det = Int128::mul(m00, m11) - Int128::mul(m01, m10);
			HULL_CHECK(det.get_sign() != 0);
			if (unlikely(det.get_sign() == 0)) {
				// Parallel planes have no meeting point to put a vertex at.
				return false;
			}
			Vertex *v = vertex_pool.alloc();
			v->point.index = -1;
			v->copy = -1;
			v->rational_point = RationalPoint(
					Int128::mul(p_face->dir0.x * r0, m11) - Int128::mul(p_face->dir0.x * r1, m01) + Int128::mul(p_face->dir1.x * r1, m00) - Int128::mul(p_face->dir1.x * r0, m10) + det * shifted_origin.x,
					Int128::mul(p_face->dir0.y * r0, m11) - Int128::mul(p_face->dir0.y * r1, m01) + Int128::mul(p_face->dir1.y * r1, m00) - Int128::mul(p_face->dir1.y * r0, m10) + det * shifted_origin.y,
					Int128::mul(p_face->dir0.z * r0, m11) - Int128::mul(p_face->dir0.z * r1, m01) + Int128::mul(p_face->dir1.z * r1, m00) - Int128::mul(p_face->dir1.z * r0, m10) + det * shifted_origin.z,
					det);
			v->point.x = (int32_t)v->rational_point.xvalue();
			v->point.y = (int32_t)v->rational_point.yvalue();
			v->point.z = (int32_t)v->rational_point.zvalue();
			intersection->target = v;
			v->edges = e;

			p_stack.push_back(v);
			p_stack.push_back(removed);
			p_stack.push_back(nullptr);
		}

		if (cmp || prev_cmp || (prev_intersection->reverse->next->target != intersection->target)) {
			face_edge = new_edge_pair(prev_intersection->target, intersection->target);
			if (prev_cmp == 0) {
				face_edge->link(prev_intersection->reverse->next);
			}
			if ((prev_cmp == 0) || prev_face_edge) {
				prev_intersection->reverse->link(face_edge);
			}
			if (cmp == 0) {
				intersection->reverse->prev->link(face_edge->reverse);
			}
			face_edge->reverse->link(intersection->reverse);
		} else {
			// The cut runs along an existing edge.
			face_edge = prev_intersection->reverse->next;
		}

		if (prev_face_edge) {
			if (prev_cmp > 0) {
				face_edge->link(prev_face_edge->reverse);
			} else if (face_edge != prev_face_edge->reverse) {
				p_stack.push_back(prev_face_edge->target);
				while (face_edge->next != prev_face_edge->reverse) {
					Vertex *removed = face_edge->next->target;
					remove_edge_pair(face_edge->next);
					p_stack.push_back(removed);
				}
				p_stack.push_back(nullptr);
			}
		}
		face_edge->face = p_face;
		face_edge->reverse->face = intersection->face;

		if (!first_face_edge) {
			first_face_edge = face_edge;
		}
	}

	if (cmp > 0) {
		first_face_edge->reverse->target = face_edge->target;
		first_intersection->reverse->link(first_face_edge);
		first_face_edge->link(face_edge->reverse);
	} else if (first_face_edge != face_edge->reverse) {
		p_stack.push_back(face_edge->target);
		while (first_face_edge->next != face_edge->reverse) {
			Vertex *removed = first_face_edge->next->target;
			remove_edge_pair(first_face_edge->next);
			p_stack.push_back(removed);
		}
		p_stack.push_back(nullptr);
	}

	HULL_CHECK(p_stack.size() > 0);
	if (p_stack.size() > 0) {
		vertex_list = p_stack[0];
	}

	// Everything still reachable from a cut-off vertex is cut off too; its
	// faces pass to the vertex that stays.
	uint32_t pos = 0;
	while (pos < p_stack.size()) {
		uint32_t end = p_stack.size();
		while (pos < end) {
			Vertex *kept = p_stack[pos++];
			bool deeper = false;
			Vertex *removed;
			while ((pos < p_stack.size()) && ((removed = p_stack[pos++]) != nullptr)) {
				kept->receive_nearby_faces(removed);
				while (removed->edges) {
					if (!deeper) {
						deeper = true;
						p_stack.push_back(kept);
					}
					p_stack.push_back(removed->edges->target);
					remove_edge_pair(removed->edges);
				}
			}
			if (deeper) {
				p_stack.push_back(nullptr);
			}
		}
	}
	p_stack.clear();

	p_face->origin = shifted_origin;

	return true;
}

namespace {

// The output index of a vertex, numbering vertices in order of discovery.
int32_t get_vertex_copy(ConvexHullInternal::Vertex *p_vertex, LocalVector<ConvexHullInternal::Vertex *> &p_vertices) {
	int32_t index = p_vertex->copy;
	if (index < 0) {
		index = (int32_t)p_vertices.size();
		p_vertex->copy = index;
		p_vertices.push_back(p_vertex);
	}
	return index;
}

} // namespace

real_t ConvexHullBuilder::compute(const Vector3 *p_coords, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp) {
	vertices.clear();
	edges.clear();
	faces.clear();

	if (p_count < 1) {
		return 0;
	}

	ConvexHullInternal hull;
	hull.compute(p_coords, p_count);

	real_t shift = 0;
	if (p_shrink > 0) {
		shift = hull.shrink(p_shrink, p_shrink_clamp);
		if (shift < 0) {
			return shift;
		}
	}

	LocalVector<ConvexHullInternal::Vertex *> old_vertices;
	get_vertex_copy(hull.vertex_list, old_vertices);
	int32_t copied = 0;
	while (copied < (int32_t)old_vertices.size()) {
		ConvexHullInternal::Vertex *v = old_vertices[copied];
		vertices.push_back(hull.get_coordinates(v));
		ConvexHullInternal::Edge *first_edge = v->edges;
		if (first_edge) {
			int32_t first_copy = -1;
			int32_t prev_copy = -1;
			ConvexHullInternal::Edge *e = first_edge;
			do {
				if (e->copy < 0) {
					int32_t s = (int32_t)edges.size();
					edges.push_back(Edge());
					edges.push_back(Edge());
					e->copy = s;
					e->reverse->copy = s + 1;
					edges[s].reverse = 1;
					edges[s + 1].reverse = -1;
					edges[s].target_vertex = get_vertex_copy(e->target, old_vertices);
					edges[s + 1].target_vertex = copied;
				}
				if (prev_copy >= 0) {
					edges[e->copy].next = prev_copy - e->copy;
				} else {
					first_copy = e->copy;
				}
				prev_copy = e->copy;
				e = e->next;
			} while (e != first_edge);
			edges[first_copy].next = prev_copy - first_copy;
		}
		copied++;
	}

	for (int32_t i = 0; i < copied; i++) {
		ConvexHullInternal::Vertex *v = old_vertices[i];
		ConvexHullInternal::Edge *first_edge = v->edges;
		if (first_edge) {
			ConvexHullInternal::Edge *e = first_edge;
			do {
				if (e->copy >= 0) {
					faces.push_back(e->copy);
					ConvexHullInternal::Edge *f = e;
					do {
						f->copy = -1;
						f = f->reverse->prev;
					} while (f != e);
				}
				e = e->next;
			} while (e != first_edge);
		}
	}

	return shift;
}

Error ConvexHullBuilder::convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh) {
	r_mesh = Geometry3D::MeshData();

	if (p_points.is_empty()) {
		return FAILED;
	}

	ConvexHullBuilder ch;
	ch.compute(p_points.ptr(), (int32_t)p_points.size(), -1.0, -1.0);

	r_mesh.vertices = ch.vertices;

	// The face of every half-edge.
	LocalVector<int32_t> edge_faces;
	edge_faces.resize(ch.edges.size());
	for (uint32_t i = 0; i < ch.edges.size(); i++) {
		edge_faces[i] = -1;
	}
	for (uint32_t i = 0; i < ch.faces.size(); i++) {
		const Edge *e_start = &ch.edges[ch.faces[i]];
		const Edge *e = e_start;
		do {
			edge_faces[e - ch.edges.ptr()] = (int32_t)i;
			e = e->get_next_edge_of_face();
		} while (e != e_start);
	}

	// One mesh edge per half-edge pair, made from the half-edge that runs
	// from the lower to the higher vertex index; its twin fills in face_b.
	r_mesh.edges.resize(ch.edges.size() / 2);
	HashMap<uint64_t, int32_t> edge_map;
	edge_map.reserve(ch.edges.size() * 4);
	uint32_t edges_copied = 0;
	for (uint32_t i = 0; i < ch.edges.size(); i++) {
		ERR_CONTINUE(edge_faces[i] == -1);
		const uint32_t a = (uint32_t)ch.edges[i].get_source_vertex();
		const uint32_t b = (uint32_t)ch.edges[i].get_target_vertex();
		if (a < b) {
			ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
			Geometry3D::MeshData::Edge &edge = r_mesh.edges[edges_copied];
			edge.vertex_a = (int)a;
			edge.vertex_b = (int)b;
			edge.face_a = edge_faces[i];
			edge.face_b = -1;
			edge_map.insert(((uint64_t)a << 32) | b, (int32_t)edges_copied);
			edges_copied++;
		} else {
			const int32_t *index = edge_map.getptr(((uint64_t)b << 32) | a);
			if (!index) {
				ERR_PRINT("Invalid edge");
			} else {
				r_mesh.edges[*index].face_b = edge_faces[i];
			}
		}
	}

	if (edges_copied != (uint32_t)r_mesh.edges.size()) {
		ERR_PRINT("Invalid edge count.");
		// Entries past the copied ones were never filled.
		if (edges_copied < (uint32_t)r_mesh.edges.size()) {
			r_mesh.edges.resize(edges_copied);
		}
	}

	r_mesh.faces.resize(ch.faces.size());
	for (uint32_t i = 0; i < ch.faces.size(); i++) {
		const Edge *e_start = &ch.edges[ch.faces[i]];
		const Edge *e = e_start;
		Geometry3D::MeshData::Face &face = r_mesh.faces[i];

		do {
			face.indices.push_back(e->get_target_vertex());
			e = e->get_next_edge_of_face();
		} while (e != e_start);

		// Clockwise seen from outside, as the mesh's faces run.
		const uint32_t count = face.indices.size();
		if (count > 2) {
			for (uint32_t k = 0; k < (count - 1) / 2; k++) {
				SWAP(face.indices[k + 1], face.indices[count - 1 - k]);
			}
		}

		if (count >= 3) {
			const Vector3 &p0 = r_mesh.vertices[face.indices[0]];
			const Vector3 &p1 = r_mesh.vertices[face.indices[1]];
			const Vector3 &p2 = r_mesh.vertices[face.indices[2]];
			const Vector3 normal = (p0 - p2).cross(p0 - p1).normalized();
			face.plane = Plane(normal, normal.dot(p0));
		} else {
			WARN_PRINT("Too few vertices per face.");
		}
	}

	return OK;
}
