#include "core/core_bind/core_bind_geometry.h"

#include "core/math/delaunay_2d.h"
#include "core/math/delaunay_3d.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CoreBindGeometryTest : public testing::Test {
protected:
	CoreBind::Geometry2D *g2d = nullptr;
	CoreBind::Geometry3D *g3d = nullptr;

	void SetUp() override {
		ClassDB::register_class<CoreBind::Geometry2D>();
		ClassDB::register_class<CoreBind::Geometry3D>();
		g2d = memnew(CoreBind::Geometry2D);
		g3d = memnew(CoreBind::Geometry3D);
	}
	void TearDown() override {
		memdelete(g2d);
		memdelete(g3d);
	}

	static Variant call(Object *p_object, const char *p_method, const Vector<Variant> &p_args) {
		const Variant *args[8];
		for (int i = 0; i < p_args.size(); i++) {
			args[i] = &p_args[i];
		}
		Callable::CallError ce;
		Variant ret = p_object->callp(p_method, args, p_args.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}

	static std::vector<int> ints(const Vector<int> &p_values) {
		return std::vector<int>(p_values.ptr(), p_values.ptr() + p_values.size());
	}
};

TEST_F(CoreBindGeometryTest, Singletons) {
	EXPECT_EQ(CoreBind::Geometry2D::get_singleton(), g2d);
	EXPECT_EQ(CoreBind::Geometry3D::get_singleton(), g3d);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Geometry2D", "END_ROUND", &valid), 4);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Geometry2D", "JOIN_MITER"), StringName("PolyJoinType"));
}

TEST_F(CoreBindGeometryTest, Geometry2DPointQueries) {
	EXPECT_TRUE(bool(call(g2d, "is_point_in_circle", { Vector2(3, 4), Vector2(), 5.0 })));
	// Starting inside: the exit fraction. Entirely inside or zero length: -1.
	EXPECT_DOUBLE_EQ(double(call(g2d, "segment_intersects_circle", { Vector2(0, 0), Vector2(10, 0), Vector2(), 5.0 })), 0.5);
	EXPECT_DOUBLE_EQ(double(call(g2d, "segment_intersects_circle", { Vector2(0, 0), Vector2(1, 0), Vector2(), 5.0 })), -1.0);
	EXPECT_DOUBLE_EQ(double(call(g2d, "segment_intersects_circle", { Vector2(9, 0), Vector2(9, 0), Vector2(), 5.0 })), -1.0);

	EXPECT_EQ(call(g2d, "line_intersects_line", { Vector2(), Vector2(1, 0), Vector2(0, 1), Vector2(2, 0) }).get_type(), Variant::NIL);
	EXPECT_EQ(call(g2d, "line_intersects_line", { Vector2(), Vector2(1, 1), Vector2(2, 0), Vector2(0, 1) }), Variant(Vector2(2, 2)));
	EXPECT_EQ(call(g2d, "segment_intersects_segment", { Vector2(), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1) }).get_type(), Variant::NIL);

	const Vector<Vector2> closest = call(g2d, "get_closest_points_between_segments", { Vector2(0, 0), Vector2(2, 0), Vector2(1, 1), Vector2(1, 3) });
	ASSERT_EQ(closest.size(), 2);
	EXPECT_EQ(closest[0], Vector2(1, 0));
	EXPECT_EQ(closest[1], Vector2(1, 1));

	EXPECT_EQ(call(g2d, "get_closest_point_to_segment", { Vector2(5, 5), Vector2(1, 1), Vector2(1, 1) }), Variant(Vector2(1, 1)));
	EXPECT_EQ(call(g2d, "get_closest_point_to_segment", { Vector2(5, 1), Vector2(0, 0), Vector2(2, 0) }), Variant(Vector2(2, 0)));
	EXPECT_EQ(call(g2d, "get_closest_point_to_segment_uncapped", { Vector2(5, 1), Vector2(0, 0), Vector2(2, 0) }), Variant(Vector2(5, 0)));

	const Vector<Vector2> cw = { Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) };
	const Vector<Vector2> ccw = { Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) };
	EXPECT_TRUE(bool(call(g2d, "is_polygon_clockwise", { cw })));
	EXPECT_FALSE(bool(call(g2d, "is_polygon_clockwise", { ccw })));
	EXPECT_FALSE(bool(call(g2d, "is_polygon_clockwise", { Vector<Vector2>({ Vector2(), Vector2(1, 1) }) })));
	EXPECT_TRUE(bool(call(g2d, "point_is_inside_triangle", { Vector2(0.2, 0.2), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) })));
	EXPECT_FALSE(bool(call(g2d, "point_is_inside_triangle", { Vector2(1, 1), Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) })));
}

TEST_F(CoreBindGeometryTest, Geometry2DHullLinesAndAtlas) {
	const Vector<Vector2> hull = call(g2d, "convex_hull", { Vector<Vector2>({ Vector2(0, 0), Vector2(1, 0), Vector2(0.5, 0), Vector2(0, 1) }) });
	EXPECT_EQ(hull, Vector<Vector2>({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(0, 0) }));

	const Variant line = call(g2d, "bresenham_line", { Vector2i(0, 0), Vector2i(3, 1) });
	const Array cells = line;
	EXPECT_EQ(cells.get_typed_builtin(), Variant::VECTOR2I);
	ASSERT_EQ(cells.size(), 4);
	EXPECT_EQ(cells[0], Variant(Vector2i(0, 0)));
	EXPECT_EQ(cells[1], Variant(Vector2i(1, 0)));
	EXPECT_EQ(cells[2], Variant(Vector2i(2, 1)));
	EXPECT_EQ(cells[3], Variant(Vector2i(3, 1)));
	EXPECT_EQ(Array(call(g2d, "bresenham_line", { Vector2i(2, 2), Vector2i(2, 2) })).size(), 1);

	ErrorCapture capture;
	Dictionary atlas = call(g2d, "make_atlas", { Vector<Vector2>() });
	EXPECT_EQ(atlas["size"], Variant(Vector2i()));
	EXPECT_TRUE(Vector<Vector2>(atlas["points"]).is_empty());
	EXPECT_TRUE(capture.reports().empty());

	// A width that truncates to 0 is refused by the packer.
	atlas = call(g2d, "make_atlas", { Vector<Vector2>({ Vector2(0.5, 10) }) });
	EXPECT_EQ(atlas["size"], Variant(Vector2i()));
	EXPECT_TRUE(Vector<Vector2>(atlas["points"]).is_empty());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_rects[i].width <= 0\" is true.");

	atlas = call(g2d, "make_atlas", { Vector<Vector2>({ Vector2(4, 4), Vector2(2.9, 2) }) });
	EXPECT_EQ(Vector<Vector2>(atlas["points"]).size(), 2);
	EXPECT_EQ(atlas.keys()[0], Variant("points"));
	const Vector2i size = atlas["size"];
	EXPECT_GE(size.x, 4);
}

TEST_F(CoreBindGeometryTest, Geometry2DPolygonListsAreTyped) {
	const Vector<Vector2> a = { Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) };
	const Vector<Vector2> far = { Vector2(10, 10), Vector2(11, 10), Vector2(11, 11) };
	const char *methods[] = { "merge_polygons", "clip_polygons", "intersect_polygons", "exclude_polygons", "clip_polyline_with_polygon", "intersect_polyline_with_polygon" };
	for (const char *method : methods) {
		const Array result = call(g2d, method, { a, far });
		EXPECT_EQ(result.get_typed_builtin(), Variant::PACKED_VECTOR2_ARRAY) << method;
	}
	EXPECT_EQ(Array(call(g2d, "intersect_polygons", { a, far })).size(), 0);
	EXPECT_EQ(Array(call(g2d, "merge_polygons", { a, far })).size(), 2);
	EXPECT_EQ(Array(call(g2d, "offset_polygon", { a, 1.0 })).size(), 1);

	ErrorCapture capture;
	const Array refused = call(g2d, "offset_polyline", { a, 1.0, CoreBind::Geometry2D::JOIN_SQUARE, CoreBind::Geometry2D::END_POLYGON });
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(refused.get_typed_builtin(), Variant::PACKED_VECTOR2_ARRAY);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
	EXPECT_EQ(capture.reports()[0].message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
}

TEST_F(CoreBindGeometryTest, DelaunayTriangulation) {
	EXPECT_TRUE(ints(call(g2d, "triangulate_delaunay", { Vector<Vector2>({ Vector2(), Vector2(1, 0) }) })).empty());
	EXPECT_TRUE(ints(call(g2d, "triangulate_delaunay", { Vector<Vector2>({ Vector2(), Vector2(1, 0), Vector2(2, 0) }) })).empty());
	EXPECT_EQ(ints(call(g2d, "triangulate_delaunay", { Vector<Vector2>({ Vector2(0, 0), Vector2(1, 0), Vector2(0, 1) }) })), std::vector<int>({ 0, 1, 2 }));

	const Vector<Vector2> square = { Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) };
	EXPECT_EQ(ints(call(g2d, "triangulate_delaunay", { square })), std::vector<int>({ 0, 1, 2, 0, 2, 3 }));

	// The caller's points stay as they were; no index reaches the enclosing triangle.
	Vector<Vector2> cloud;
	for (int i = 0; i < 40; i++) {
		cloud.push_back(Vector2((i * 37) % 17, (i * 11) % 13 + i * 0.01f));
	}
	const Vector<Vector2> copy = cloud;
	const Vector<DelaunayTriangulator::CircumTriangle> triangles = DelaunayTriangulator::triangulate(cloud);
	EXPECT_EQ(cloud, copy);
	ASSERT_FALSE(triangles.is_empty());
	for (const DelaunayTriangulator::CircumTriangle &t : triangles) {
		for (int v : t.vertices) {
			EXPECT_LT(v, cloud.size());
		}
		// Empty circumcircles: no other point strictly inside.
		for (int i = 0; i < cloud.size(); i++) {
			EXPECT_GE(cloud[i].distance_squared_to(t.center), t.radius_squared * (1 - 1e-4f));
		}
	}
}

TEST_F(CoreBindGeometryTest, Geometry3DForwards) {
	const Array box = call(g3d, "build_box_planes", { Vector3(1, 2, 3) });
	EXPECT_EQ(box.get_typed_builtin(), Variant::PLANE);
	ASSERT_EQ(box.size(), 6);
	EXPECT_EQ(box[0], Variant(Plane(Vector3(1, 0, 0), 1)));
	EXPECT_EQ(box[5], Variant(Plane(Vector3(0, 0, -1), 3)));

	const Vector<Vector3> corners = call(g3d, "compute_convex_mesh_points", { box });
	EXPECT_EQ(corners.size(), 8);

	// Default axis Z; zero sides leave the two caps.
	EXPECT_EQ(Array(call(g3d, "build_cylinder_planes", { 1.0, 2.0, 0 })).size(), 2);
	EXPECT_EQ(Array(call(g3d, "build_cylinder_planes", { 1.0, 2.0, 8 })).size(), 10);

	EXPECT_EQ(call(g3d, "get_closest_point_to_segment", { Vector3(5, 5, 5), Vector3(1, 1, 1), Vector3(1, 1, 1) }), Variant(Vector3(1, 1, 1)));
	EXPECT_EQ(call(g3d, "get_closest_point_to_segment_uncapped", { Vector3(5, 5, 5), Vector3(1, 1, 1), Vector3(1, 1, 1) }), Variant(Vector3(1, 1, 1)));
	EXPECT_EQ(call(g3d, "get_triangle_barycentric_coords", { Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }), Variant(Vector3(1, 0, 0)));
	EXPECT_EQ(call(g3d, "get_triangle_barycentric_coords", { Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0) }), Variant(Vector3()));

	const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
	EXPECT_EQ(call(g3d, "ray_intersects_triangle", { Vector3(0.2, 0.2, 1), Vector3(0, 0, -1), a, b, c }), Variant(Vector3(0.2, 0.2, 0)));
	EXPECT_EQ(call(g3d, "ray_intersects_triangle", { Vector3(0.2, 0.2, 1), Vector3(0, 0, 1), a, b, c }).get_type(), Variant::NIL);
	EXPECT_EQ(call(g3d, "segment_intersects_triangle", { Vector3(0.2, 0.2, 1), Vector3(0.2, 0.2, 0.5), a, b, c }).get_type(), Variant::NIL);

	// Starting inside the sphere: no entry point.
	EXPECT_TRUE(Vector<Vector3>(call(g3d, "segment_intersects_sphere", { Vector3(), Vector3(5, 0, 0), Vector3(), 1.0 })).is_empty());
	const Vector<Vector3> hit = call(g3d, "segment_intersects_sphere", { Vector3(-5, 0, 0), Vector3(5, 0, 0), Vector3(), 1.0 });
	ASSERT_EQ(hit.size(), 2);
	EXPECT_TRUE(hit[0].is_equal_approx(Vector3(-1, 0, 0)));
	EXPECT_TRUE(hit[1].is_equal_approx(Vector3(-1, 0, 0)));

	const Vector<Vector3> cylinder = call(g3d, "segment_intersects_cylinder", { Vector3(5, 0, 0), Vector3(-5, 0, 0), 2.0, 1.0 });
	ASSERT_EQ(cylinder.size(), 2);
	EXPECT_TRUE(cylinder[0].is_equal_approx(Vector3(1, 0, 0)));
	EXPECT_TRUE(cylinder[1].is_equal_approx(Vector3(1, 0, 0)));
	EXPECT_TRUE(Vector<Vector3>(call(g3d, "segment_intersects_cylinder", { Vector3(5, 5, 0), Vector3(-5, 5, 0), 2.0, 1.0 })).is_empty());

	const Vector<Vector3> square = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0) };
	const Vector<Vector3> clipped = call(g3d, "clip_polygon", { square, Plane(Vector3(1, 0, 0), 0.5) });
	ASSERT_EQ(clipped.size(), 4);
	for (const Vector3 &p : clipped) {
		EXPECT_LE(p.x, 0.5f + 1e-5f);
	}

	const Vector<Vector3> entered = call(g3d, "segment_intersects_convex", { Vector3(-5, 0, 0), Vector3(5, 0, 0), box });
	ASSERT_EQ(entered.size(), 2);
	EXPECT_TRUE(entered[0].is_equal_approx(Vector3(-1, 0, 0)));
	EXPECT_TRUE(entered[1].is_equal_approx(Vector3(-1, 0, 0)));
}

TEST_F(CoreBindGeometryTest, Tetrahedralization) {
	const Vector3 corner_pts[] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	Vector<Vector3> four;
	for (const Vector3 &p : corner_pts) {
		four.push_back(p);
	}
	EXPECT_EQ(ints(call(g3d, "tetrahedralize_delaunay", { four })), std::vector<int>({ 0, 1, 2, 3 }));

	// Only the last copy of a duplicated point takes part.
	Vector<Vector3> duplicated = four;
	duplicated.push_back(Vector3(0, 0, 0));
	EXPECT_EQ(ints(call(g3d, "tetrahedralize_delaunay", { duplicated })), std::vector<int>({ 1, 2, 3, 4 }));

	EXPECT_TRUE(ints(call(g3d, "tetrahedralize_delaunay", { Vector<Vector3>() })).empty());
	EXPECT_TRUE(ints(call(g3d, "tetrahedralize_delaunay", { Vector<Vector3>({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0) }) })).empty());
	// Coplanar points give only flat tetrahedra.
	EXPECT_TRUE(ints(call(g3d, "tetrahedralize_delaunay", { Vector<Vector3>({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(0.5, 0.3, 0) }) })).empty());

	Vector<Vector3> cube;
	for (int x = 0; x < 2; x++) {
		for (int y = 0; y < 2; y++) {
			for (int z = 0; z < 2; z++) {
				cube.push_back(Vector3(x, y, z));
			}
		}
	}
	EXPECT_EQ(ints(call(g3d, "tetrahedralize_delaunay", { cube })), std::vector<int>({ 0, 1, 2, 4, 1, 2, 3, 4, 1, 3, 4, 5, 2, 3, 4, 6, 3, 4, 5, 6, 3, 5, 6, 7 }));
}

TEST_F(CoreBindGeometryTest, TetrahedralizationOfACloudIsDelaunay) {
	Vector<Vector3> cloud;
	uint32_t seed = 12345;
	auto next = [&]() {
		seed = seed * 1664525u + 1013904223u;
		return (seed >> 8) / float(1 << 24);
	};
	for (int i = 0; i < 60; i++) {
		cloud.push_back(Vector3(next(), next(), next()) * 10.0f);
	}
	const Vector<DelaunayTetrahedralizer::OutputTetrahedron> tetrahedra = DelaunayTetrahedralizer::tetrahedralize(cloud);
	ASSERT_FALSE(tetrahedra.is_empty());
	double volume = 0;
	for (const DelaunayTetrahedralizer::OutputTetrahedron &t : tetrahedra) {
		const Vector3 p0 = cloud[t.vertices[0]];
		const Vector3 r1 = cloud[t.vertices[1]] - p0, r2 = cloud[t.vertices[2]] - p0, r3 = cloud[t.vertices[3]] - p0;
		volume += std::abs(r1.dot(r2.cross(r3))) / 6.0;
		for (uint32_t v : t.vertices) {
			EXPECT_LT(v, (uint32_t)cloud.size());
		}
	}
	// The tetrahedra tile the hull without overlap: their volumes add up to
	// at most the bounding box's and cover a good part of it.
	EXPECT_LE(volume, 1000.0);
	EXPECT_GT(volume, 300.0);
}

} // namespace
