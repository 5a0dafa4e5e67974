#pragma once

#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/templates/vector.h"

// Bowyer-Watson triangulation inside a large enclosing triangle. No spatial
// index: every insertion tests all current triangles, which is fine for the
// point counts of blend spaces and script calls.
class DelaunayTriangulator {
public:
	struct CircumTriangle {
		int vertices[3] = {};
		Vector2 center;
		float radius_squared = 0;
	};

	struct Edge {
		int lower = 0;
		int upper = 0;
		bool shared = false;

		Edge() {}
		Edge(int p_a, int p_b) :
				lower(MIN(p_a, p_b)), upper(MAX(p_a, p_b)) {}
	};

	static CircumTriangle make_circum_triangle(const Vector<Vector2> &p_points, int p_a, int p_b, int p_c) {
		const Vector2 a = p_points[p_a];
		const Vector2 b = p_points[p_b] - a;
		const Vector2 c = p_points[p_c] - a;

		const float d = 2.0f * (b.x * c.y - b.y * c.x);
		const float b_len2 = b.length_squared();
		const float c_len2 = c.length_squared();
		const Vector2 u((b_len2 * c.y - c_len2 * b.y) / d, (c_len2 * b.x - b_len2 * c.x) / d);

		CircumTriangle triangle;
		triangle.vertices[0] = p_a;
		triangle.vertices[1] = p_b;
		triangle.vertices[2] = p_c;
		triangle.center = a + u;
		triangle.radius_squared = u.length_squared();
		return triangle;
	}

	// Three indices below the point count per triangle; fewer than three
	// points give no triangles. The caller's vector is not changed.
	static Vector<CircumTriangle> triangulate(Vector<Vector2> p_points) {
		const int point_count = p_points.size();
		if (point_count < 3) {
			return Vector<CircumTriangle>();
		}

		Rect2 rect(p_points[0], Size2());
		for (int i = 1; i < point_count; i++) {
			rect.expand_to(p_points[i]);
		}

		const float delta_max = MAX(rect.size.x, rect.size.y);
		const Vector2 center = rect.get_center();

		p_points.push_back(Vector2(center.x - 16 * delta_max, center.y - delta_max));
		p_points.push_back(Vector2(center.x, center.y + 16 * delta_max));
		p_points.push_back(Vector2(center.x + 16 * delta_max, center.y - delta_max));

		Vector<CircumTriangle> triangles;
		triangles.push_back(make_circum_triangle(p_points, point_count, point_count + 1, point_count + 2));

		for (int i = 0; i < point_count; i++) {
			const Vector2 point = p_points[i];
			Vector<Edge> polygon;

			for (int j = triangles.size() - 1; j >= 0; j--) {
				const CircumTriangle &triangle = triangles[j];
				if (point.distance_squared_to(triangle.center) < triangle.radius_squared) {
					polygon.push_back(Edge(triangle.vertices[0], triangle.vertices[1]));
					polygon.push_back(Edge(triangle.vertices[1], triangle.vertices[2]));
					polygon.push_back(Edge(triangle.vertices[2], triangle.vertices[0]));
					triangles.remove_at(j);
				}
			}

			Edge *edges = polygon.ptrw();
			const int edge_count = polygon.size();
			for (int j = 0; j < edge_count; j++) {
				if (edges[j].shared) {
					continue;
				}
				for (int k = j + 1; k < edge_count; k++) {
					if (edges[j].lower == edges[k].lower && edges[j].upper == edges[k].upper) {
						edges[j].shared = true;
						edges[k].shared = true;
						break;
					}
				}
				if (!edges[j].shared) {
					triangles.push_back(make_circum_triangle(p_points, edges[j].lower, edges[j].upper, i));
				}
			}
		}

		for (int i = triangles.size() - 1; i >= 0; i--) {
			const CircumTriangle &triangle = triangles[i];
			if (triangle.vertices[0] >= point_count || triangle.vertices[1] >= point_count || triangle.vertices[2] >= point_count) {
				triangles.remove_at(i);
			}
		}

		return triangles;
	}
};
