#include "polypartition.h"

#include <cmath>

void TPPLPoly::Clear() {
	points.clear();
	hole = false;
}

void TPPLPoly::Init(long p_numpoints) {
	Clear();
	points.resize(p_numpoints < 0 ? 0 : p_numpoints);
}

void TPPLPoly::Triangle(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3) {
	Init(3);
	points[0] = p_p1;
	points[1] = p_p2;
	points[2] = p_p3;
}

TPPLOrientation TPPLPoly::GetOrientation() const {
	long n = GetNumPoints();
	tppl_float area = 0;
	for (long i1 = 0; i1 < n; i1++) {
		long i2 = i1 + 1 == n ? 0 : i1 + 1;
		area += points[i1].x * points[i2].y - points[i1].y * points[i2].x;
	}
	if (area > 0) {
		return TPPL_ORIENTATION_CCW;
	}
	if (area < 0) {
		return TPPL_ORIENTATION_CW;
	}
	return TPPL_ORIENTATION_NONE;
}

void TPPLPoly::SetOrientation(TPPLOrientation p_orientation) {
	TPPLOrientation current = GetOrientation();
	if (current != TPPL_ORIENTATION_NONE && current != p_orientation) {
		Invert();
	}
}

void TPPLPoly::Invert() {
	long n = GetNumPoints();
	for (long i = 0; i < n / 2; i++) {
		TPPLPoint tmp = points[i];
		points[i] = points[n - 1 - i];
		points[n - 1 - i] = tmp;
	}
}

static tppl_float tppl_cross(const TPPLPoint &p_o, const TPPLPoint &p_a, const TPPLPoint &p_b) {
	return (p_a.x - p_o.x) * (p_b.y - p_o.y) - (p_a.y - p_o.y) * (p_b.x - p_o.x);
}

// Corners are taken counter-clockwise: p_p2 is convex when p_p3 lies strictly
// to the left of p_p1 -> p_p2.
bool TPPLPartition::is_convex(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3) {
	return tppl_cross(p_p1, p_p2, p_p3) > 0;
}

bool TPPLPartition::is_reflex(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3) {
	return tppl_cross(p_p1, p_p2, p_p3) < 0;
}

// Strictly inside the counter-clockwise triangle: a point on an edge is not.
bool TPPLPartition::is_inside(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3, const TPPLPoint &p_p) {
	return is_convex(p_p1, p_p2, p_p) && is_convex(p_p2, p_p3, p_p) && is_convex(p_p3, p_p1, p_p);
}

// Whether p_p lies in the interior angle at p_p2 of the counter-clockwise
// chain p_p1 -> p_p2 -> p_p3.
bool TPPLPartition::in_cone(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3, const TPPLPoint &p_p) {
	if (is_convex(p_p1, p_p2, p_p3)) {
		return is_convex(p_p1, p_p2, p_p) && is_convex(p_p2, p_p3, p_p);
	}
	return is_convex(p_p1, p_p2, p_p) || is_convex(p_p2, p_p3, p_p);
}

// Segments that share an end point do not cross; touching a segment anywhere
// else, or overlapping it, does.
bool TPPLPartition::segments_cross(const TPPLPoint &p_p11, const TPPLPoint &p_p12, const TPPLPoint &p_p21, const TPPLPoint &p_p22) {
	if (p_p11 == p_p21 || p_p11 == p_p22 || p_p12 == p_p21 || p_p12 == p_p22) {
		return false;
	}

	tppl_float d1 = tppl_cross(p_p11, p_p12, p_p21);
	tppl_float d2 = tppl_cross(p_p11, p_p12, p_p22);
	tppl_float d3 = tppl_cross(p_p21, p_p22, p_p11);
	tppl_float d4 = tppl_cross(p_p21, p_p22, p_p12);

	if (d1 == 0 && d2 == 0) {
		// Collinear: they meet when their extents along the line overlap.
		bool along_x = std::fabs(p_p12.x - p_p11.x) >= std::fabs(p_p12.y - p_p11.y);
		tppl_float a0 = along_x ? p_p11.x : p_p11.y;
		tppl_float a1 = along_x ? p_p12.x : p_p12.y;
		tppl_float b0 = along_x ? p_p21.x : p_p21.y;
		tppl_float b1 = along_x ? p_p22.x : p_p22.y;
		if (a0 > a1) {
			std::swap(a0, a1);
		}
		if (b0 > b1) {
			std::swap(b0, b1);
		}
		return a0 <= b1 && b0 <= a1;
	}

	if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0)) {
		return false;
	}
	if ((d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0)) {
		return false;
	}
	return true;
}

int TPPLPartition::RemoveHoles(TPPLPolyList *p_inpolys, TPPLPolyList *p_outpolys) {
	TPPLPolyList polys = *p_inpolys;

	while (true) {
		// The hole vertex farthest to the right: everything strictly to its
		// right belongs to the polygons around it, so a bridge found there
		// cannot run through another hole's inside.
		TPPLPolyList::iterator hole_iter;
		long hole_index = -1;
		for (TPPLPolyList::iterator iter = polys.begin(); iter != polys.end(); ++iter) {
			if (!iter->IsHole()) {
				continue;
			}
			for (long i = 0; i < iter->GetNumPoints(); i++) {
				if (hole_index < 0 || iter->GetPoint(i).x > hole_iter->GetPoint(hole_index).x) {
					hole_iter = iter;
					hole_index = i;
				}
			}
		}
		if (hole_index < 0) {
			break;
		}
		const TPPLPoint hole_point = hole_iter->GetPoint(hole_index);

		TPPLPolyList::iterator poly_iter;
		long poly_index = -1;
		tppl_float best_distance = 0;
		for (TPPLPolyList::iterator iter = polys.begin(); iter != polys.end(); ++iter) {
			if (iter->IsHole()) {
				continue;
			}
			long n = iter->GetNumPoints();
			for (long i = 0; i < n; i++) {
				const TPPLPoint &p = iter->GetPoint(i);
				if (!(p.x > hole_point.x)) {
					continue;
				}
				const TPPLPoint &prev = iter->GetPoint((i + n - 1) % n);
				const TPPLPoint &next = iter->GetPoint((i + 1) % n);
				if (!in_cone(prev, p, next, hole_point)) {
					continue;
				}
				tppl_float dx = p.x - hole_point.x;
				tppl_float dy = p.y - hole_point.y;
				tppl_float distance = dx * dx + dy * dy;
				if (poly_index >= 0 && distance >= best_distance) {
					continue;
				}

				bool visible = true;
				for (TPPLPolyList::iterator iter2 = polys.begin(); iter2 != polys.end() && visible; ++iter2) {
					long n2 = iter2->GetNumPoints();
					for (long i2 = 0; i2 < n2; i2++) {
						if (segments_cross(hole_point, p, iter2->GetPoint(i2), iter2->GetPoint((i2 + 1) % n2))) {
							visible = false;
							break;
						}
					}
				}
				if (!visible) {
					continue;
				}
				poly_iter = iter;
				poly_index = i;
				best_distance = distance;
			}
		}
		if (poly_index < 0) {
			return 0;
		}

		// Walk the outer polygon to the bridge, around the hole and back.
		long n1 = poly_iter->GetNumPoints();
		long n2 = hole_iter->GetNumPoints();
		TPPLPoly merged;
		merged.Init(n1 + n2 + 2);
		long k = 0;
		for (long i = 0; i <= poly_index; i++) {
			merged[k++] = poly_iter->GetPoint(i);
		}
		for (long i = 0; i <= n2; i++) {
			merged[k++] = hole_iter->GetPoint((hole_index + i) % n2);
		}
		for (long i = poly_index; i < n1; i++) {
			merged[k++] = poly_iter->GetPoint(i);
		}

		polys.erase(hole_iter);
		*poly_iter = merged;
	}

	for (TPPLPoly &poly : polys) {
		p_outpolys->push_back(poly);
	}
	return 1;
}

void TPPLPartition::update_ear_vertex(std::vector<EarVertex> &r_vertices, long p_index) {
	EarVertex &v = r_vertices[p_index];
	const EarVertex &v1 = r_vertices[v.previous];
	const EarVertex &v3 = r_vertices[v.next];

	v.convex = is_convex(v1.p, v.p, v3.p);

	// The sharper the corner, the better the ear: cutting sharp corners first
	// keeps the remaining triangles from becoming slivers.
	TPPLPoint vec1 = v1.p - v.p;
	TPPLPoint vec3 = v3.p - v.p;
	tppl_float len1 = std::sqrt(vec1.x * vec1.x + vec1.y * vec1.y);
	tppl_float len3 = std::sqrt(vec3.x * vec3.x + vec3.y * vec3.y);
	if (len1 > 0) {
		vec1 = vec1 / len1;
	}
	if (len3 > 0) {
		vec3 = vec3 / len3;
	}
	v.sharpness = vec1.x * vec3.x + vec1.y * vec3.y;

	v.ear = false;
	if (!v.convex) {
		return;
	}
	v.ear = true;
	for (long i = 0; i < (long)r_vertices.size(); i++) {
		const EarVertex &other = r_vertices[i];
		if (!other.active || i == p_index || i == v.previous || i == v.next) {
			continue;
		}
		// Bridges of merged holes repeat positions; a copy of a corner does not
		// block the ear.
		if (other.p == v1.p || other.p == v.p || other.p == v3.p) {
			continue;
		}
		if (is_inside(v1.p, v.p, v3.p, other.p)) {
			v.ear = false;
			return;
		}
	}
}

int TPPLPartition::Triangulate_EC(TPPLPoly *p_poly, TPPLPolyList *p_triangles) {
	if (!p_poly->Valid()) {
		return 0;
	}
	long n = p_poly->GetNumPoints();
	if (n == 3) {
		p_triangles->push_back(*p_poly);
		return 1;
	}

	std::vector<EarVertex> vertices(n);
	for (long i = 0; i < n; i++) {
		vertices[i].active = true;
		vertices[i].p = p_poly->GetPoint(i);
		vertices[i].previous = i == 0 ? n - 1 : i - 1;
		vertices[i].next = i == n - 1 ? 0 : i + 1;
	}
	for (long i = 0; i < n; i++) {
		update_ear_vertex(vertices, i);
	}

	for (long i = 0; i < n - 3; i++) {
		long ear = -1;
		for (long j = 0; j < n; j++) {
			if (!vertices[j].active || !vertices[j].ear) {
				continue;
			}
			if (ear < 0 || vertices[j].sharpness > vertices[ear].sharpness) {
				ear = j;
			}
		}
		if (ear < 0) {
			return 0;
		}

		long prev = vertices[ear].previous;
		long next = vertices[ear].next;
		TPPLPoly triangle;
		triangle.Triangle(vertices[prev].p, vertices[ear].p, vertices[next].p);
		p_triangles->push_back(triangle);

		vertices[ear].active = false;
		vertices[prev].next = next;
		vertices[next].previous = prev;

		if (i == n - 4) {
			break;
		}
		update_ear_vertex(vertices, prev);
		update_ear_vertex(vertices, next);
	}

	for (long i = 0; i < n; i++) {
		if (vertices[i].active) {
			TPPLPoly triangle;
			triangle.Triangle(vertices[vertices[i].previous].p, vertices[i].p, vertices[vertices[i].next].p);
			p_triangles->push_back(triangle);
			break;
		}
	}
	return 1;
}

int TPPLPartition::Triangulate_EC(TPPLPolyList *p_inpolys, TPPLPolyList *p_triangles) {
	TPPLPolyList outpolys;
	if (!RemoveHoles(p_inpolys, &outpolys)) {
		return 0;
	}
	for (TPPLPoly &poly : outpolys) {
		if (!Triangulate_EC(&poly, p_triangles)) {
			return 0;
		}
	}
	return 1;
}

int TPPLPartition::ConvexPartition_HM(TPPLPoly *p_poly, TPPLPolyList *p_parts) {
	if (!p_poly->Valid()) {
		return 0;
	}

	long n = p_poly->GetNumPoints();
	bool has_reflex = false;
	for (long i = 0; i < n; i++) {
		const TPPLPoint &prev = p_poly->GetPoint(i == 0 ? n - 1 : i - 1);
		const TPPLPoint &next = p_poly->GetPoint(i == n - 1 ? 0 : i + 1);
		if (is_reflex(prev, p_poly->GetPoint(i), next)) {
			has_reflex = true;
			break;
		}
	}
	if (!has_reflex) {
		p_parts->push_back(*p_poly);
		return 1;
	}

	TPPLPolyList segments;
	if (!Triangulate_EC(p_poly, &segments)) {
		return 0;
	}

	for (TPPLPolyList::iterator iter1 = segments.begin(); iter1 != segments.end(); ++iter1) {
		for (long i11 = 0; i11 < iter1->GetNumPoints(); i11++) {
			TPPLPoly &poly1 = *iter1;
			long n1 = poly1.GetNumPoints();
			long i12 = (i11 + 1) % n1;
			const TPPLPoint d1 = poly1[i11];
			const TPPLPoint d2 = poly1[i12];

			// A diagonal is an edge another segment runs the other way.
			TPPLPolyList::iterator iter2;
			long i21 = -1;
			long i22 = -1;
			for (iter2 = segments.begin(); iter2 != segments.end(); ++iter2) {
				if (iter2 == iter1) {
					continue;
				}
				long n2 = iter2->GetNumPoints();
				for (long j = 0; j < n2; j++) {
					if ((*iter2)[j] == d2 && (*iter2)[(j + 1) % n2] == d1) {
						i21 = j;
						i22 = (j + 1) % n2;
						break;
					}
				}
				if (i21 >= 0) {
					break;
				}
			}
			if (i21 < 0) {
				continue;
			}

			TPPLPoly &poly2 = *iter2;
			long n2 = poly2.GetNumPoints();

			// Removing the diagonal must leave both of its corners convex.
			if (is_reflex(poly1[(i11 + n1 - 1) % n1], d1, poly2[(i22 + 1) % n2])) {
				continue;
			}
			if (is_reflex(poly2[(i21 + n2 - 1) % n2], d2, poly1[(i12 + 1) % n1])) {
				continue;
			}

			TPPLPoly merged;
			merged.Init(n1 + n2 - 2);
			long k = 0;
			for (long j = i12;; j = (j + 1) % n1) {
				merged[k++] = poly1[j];
				if (j == i11) {
					break;
				}
			}
			for (long j = (i22 + 1) % n2; j != i21; j = (j + 1) % n2) {
				merged[k++] = poly2[j];
			}

			segments.erase(iter2);
			*iter1 = merged;
			i11 = -1;
		}
	}

	for (TPPLPoly &segment : segments) {
		p_parts->push_back(segment);
	}
	return 1;
}

int TPPLPartition::ConvexPartition_HM(TPPLPolyList *p_inpolys, TPPLPolyList *p_parts) {
	TPPLPolyList outpolys;
	if (!RemoveHoles(p_inpolys, &outpolys)) {
		return 0;
	}
	for (TPPLPoly &poly : outpolys) {
		if (!ConvexPartition_HM(&poly, p_parts)) {
			return 0;
		}
	}
	return 1;
}
