#include "core/math/triangulate.h"

real_t Triangulate::polygon_signed_area(const Vector<Vector2> &p_contour) {
	int n = p_contour.size();
	const Vector2 *c = p_contour.ptr();

	real_t area = 0.0;
	for (int p = 0, q = n - 1; p < n; q = p++) {
		area += c[q].cross(c[p]);
	}
	return area * 0.5f;
}

bool Triangulate::point_in_triangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_p, bool p_relaxed) {
	real_t c_ab = (p_b - p_a).cross(p_p - p_a);
	real_t c_bc = (p_c - p_b).cross(p_p - p_b);
	real_t c_ca = (p_a - p_c).cross(p_p - p_c);

	if (p_relaxed) {
		return c_ab > 0.0f && c_bc > 0.0f && c_ca > 0.0f;
	}
	return c_ab >= 0.0f && c_bc >= 0.0f && c_ca >= 0.0f;
}

bool Triangulate::is_polygon_ear(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_nv, const Vector<int> &p_V, bool p_relaxed) {
	const Vector2 *c = p_contour.ptr();
	const int *V = p_V.ptr();

	const Vector2 &a = c[V[p_u]];
	const Vector2 &b = c[V[p_v]];
	const Vector2 &cc = c[V[p_w]];

	// The strict pass also refuses nearly flat corners so that no sliver
	// triangles come out while a proper ear exists elsewhere; the relaxed pass
	// lets collinear leftovers through.
	real_t threshold = p_relaxed ? -APPROX_EPSILON : APPROX_EPSILON;
	if (threshold > (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x)) {
		return false;
	}

	for (int p = 0; p < p_nv; p++) {
		if (p == p_u || p == p_v || p == p_w) {
			continue;
		}
		if (point_in_triangle(a, b, cc, c[V[p]], p_relaxed)) {
			return false;
		}
	}
	return true;
}

bool Triangulate::triangulate_polygon(const Vector<Vector2> &p_contour, Vector<int> &r_result) {
	int n = p_contour.size();
	if (n < 3) {
		return false;
	}

	// Walk the vertices counter-clockwise whatever the input winding.
	Vector<int> V;
	V.resize(n);
	int *vw = V.ptrw();
	if (polygon_signed_area(p_contour) > 0.0f) {
		for (int i = 0; i < n; i++) {
			vw[i] = i;
		}
	} else {
		for (int i = 0; i < n; i++) {
			vw[i] = (n - 1) - i;
		}
	}

	int nv = n;
	int count = 2 * nv;
	bool relaxed = false;

	for (int v = nv - 1; nv > 2;) {
		// A full round of 2 * nv attempts without an ear: retry once allowing
		// degenerate triangles, then give up (the polygon is not simple).
		if (0 >= (count--)) {
			if (relaxed) {
				return false;
			}
			relaxed = true;
			count = 2 * nv;
		}

		int u = v;
		if (nv <= u) {
			u = 0;
		}
		v = u + 1;
		if (nv <= v) {
			v = 0;
		}
		int w = v + 1;
		if (nv <= w) {
			w = 0;
		}

		if (is_polygon_ear(p_contour, u, v, w, nv, V, relaxed)) {
			r_result.push_back(vw[u]);
			r_result.push_back(vw[v]);
			r_result.push_back(vw[w]);

			for (int s = v, t = v + 1; t < nv; s++, t++) {
				vw[s] = vw[t];
			}
			nv--;
			count = 2 * nv;
		}
	}
	return true;
}
