#include "core/core_bind/core_bind_geometry.h"

#include "core/math/delaunay_2d.h"
#include "core/math/delaunay_3d.h"

namespace CoreBind {

////// Geometry2D //////

Geometry2D::~Geometry2D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// A list of point lists as scripts get it: an Array typed to
// PackedVector2Array, one element per list, in order.
static TypedArray<PackedVector2Array> _polygon_list_to_array(const Vector<Vector<Point2>> &p_polys) {
	TypedArray<PackedVector2Array> ret;
	for (int i = 0; i < p_polys.size(); ++i) {
		ret.push_back(p_polys[i]);
	}
	return ret;
}

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::is_point_in_circle(p_point, p_circle_pos, p_circle_radius);
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::segment_intersects_circle(p_from, p_to, p_circle_pos, p_circle_radius);
}

Variant Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b) {
	Vector2 result;
	if (::Geometry2D::segment_intersects_segment(p_from_a, p_to_a, p_from_b, p_to_b, &result)) {
		return result;
	}
	return Variant();
}

Variant Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b) {
	Vector2 result;
	if (::Geometry2D::line_intersects_line(p_from_a, p_dir_a, p_from_b, p_dir_b, result)) {
		return result;
	}
	return Variant();
}

Vector<Vector2> Geometry2D::get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2) {
	Vector2 r1, r2;
	::Geometry2D::get_closest_points_between_segments(p_p1, p_q1, p_p2, p_q2, r1, r2);
	Vector<Vector2> r = { r1, r2 };
	return r;
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &s, const Vector2 &a, const Vector2 &b, const Vector2 &c) const {
	return ::Geometry2D::is_point_in_triangle(s, a, b, c);
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::is_polygon_clockwise(p_polygon);
}

bool Geometry2D::is_point_in_polygon(const Point2 &p_point, const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::is_point_in_polygon(p_point, p_polygon);
}

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::triangulate_polygon(p_polygon);
}

Vector<int> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	const Vector<DelaunayTriangulator::CircumTriangle> tr = DelaunayTriangulator::triangulate(p_points);
	Vector<int> triangles;
	triangles.resize(3 * tr.size());
	int *ptr = triangles.ptrw();
	for (int i = 0; i < tr.size(); i++) {
		*ptr++ = tr[i].vertices[0];
		*ptr++ = tr[i].vertices[1];
		*ptr++ = tr[i].vertices[2];
	}
	return triangles;
}

Vector<Point2> Geometry2D::convex_hull(const Vector<Point2> &p_points) {
	return ::Geometry2D::convex_hull(p_points);
}

TypedArray<PackedVector2Array> Geometry2D::decompose_polygon_in_convex(const Vector<Vector2> &p_polygon) {
	return _polygon_list_to_array(::Geometry2D::decompose_polygon_in_convex(p_polygon));
}

TypedArray<PackedVector2Array> Geometry2D::merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return _polygon_list_to_array(::Geometry2D::merge_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return _polygon_list_to_array(::Geometry2D::clip_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return _polygon_list_to_array(::Geometry2D::intersect_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return _polygon_list_to_array(::Geometry2D::exclude_polygons(p_polygon_a, p_polygon_b));
}

TypedArray<PackedVector2Array> Geometry2D::clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return _polygon_list_to_array(::Geometry2D::clip_polyline_with_polygon(p_polyline, p_polygon));
}

TypedArray<PackedVector2Array> Geometry2D::intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return _polygon_list_to_array(::Geometry2D::intersect_polyline_with_polygon(p_polyline, p_polygon));
}

TypedArray<PackedVector2Array> Geometry2D::offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
	return _polygon_list_to_array(::Geometry2D::offset_polygon(p_polygon, p_delta, ::Geometry2D::PolyJoinType(p_join_type)));
}

TypedArray<PackedVector2Array> Geometry2D::offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	return _polygon_list_to_array(::Geometry2D::offset_polyline(p_polygon, p_delta, ::Geometry2D::PolyJoinType(p_join_type), ::Geometry2D::PolyEndType(p_end_type)));
}

Dictionary Geometry2D::make_atlas(const Vector<Size2> &p_rects) {
	Vector<Size2i> rects;
	for (int i = 0; i < p_rects.size(); i++) {
		rects.push_back(p_rects[i]);
	}

	Vector<Point2i> result;
	Size2i size;

	// Nothing to pack is an empty atlas for scripts, not a failure.
	if (!rects.is_empty()) {
		::Geometry2D::make_atlas(rects, result, size);
	}

	Vector<Point2> r_result;
	for (int i = 0; i < result.size(); i++) {
		r_result.push_back(result[i]);
	}

	Dictionary ret;
	ret["points"] = r_result;
	ret["size"] = size;
	return ret;
}

TypedArray<Point2i> Geometry2D::bresenham_line(const Point2i &p_from, const Point2i &p_to) {
	Vector<Point2i> points = ::Geometry2D::bresenham_line(p_from, p_to);

	TypedArray<Point2i> result;
	result.resize(points.size());

	for (int i = 0; i < points.size(); i++) {
		result[i] = points[i];
	}

	return result;
}

void Geometry2D::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("is_point_in_circle", "point", "circle_position", "circle_radius"), &Geometry2D::is_point_in_circle);
	::ClassDB::bind_method(make_method_definition("segment_intersects_circle", "segment_from", "segment_to", "circle_position", "circle_radius"), &Geometry2D::segment_intersects_circle);
	::ClassDB::bind_method(make_method_definition("segment_intersects_segment", "from_a", "to_a", "from_b", "to_b"), &Geometry2D::segment_intersects_segment);
	::ClassDB::bind_method(make_method_definition("line_intersects_line", "from_a", "dir_a", "from_b", "dir_b"), &Geometry2D::line_intersects_line);

	::ClassDB::bind_method(make_method_definition("get_closest_points_between_segments", "p1", "q1", "p2", "q2"), &Geometry2D::get_closest_points_between_segments);

	::ClassDB::bind_method(make_method_definition("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry2D::get_closest_point_to_segment);

	::ClassDB::bind_method(make_method_definition("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry2D::get_closest_point_to_segment_uncapped);

	::ClassDB::bind_method(make_method_definition("point_is_inside_triangle", "point", "a", "b", "c"), &Geometry2D::point_is_inside_triangle);

	::ClassDB::bind_method(make_method_definition("is_polygon_clockwise", "polygon"), &Geometry2D::is_polygon_clockwise);
	::ClassDB::bind_method(make_method_definition("is_point_in_polygon", "point", "polygon"), &Geometry2D::is_point_in_polygon);
	::ClassDB::bind_method(make_method_definition("triangulate_polygon", "polygon"), &Geometry2D::triangulate_polygon);
	::ClassDB::bind_method(make_method_definition("triangulate_delaunay", "points"), &Geometry2D::triangulate_delaunay);
	::ClassDB::bind_method(make_method_definition("convex_hull", "points"), &Geometry2D::convex_hull);
	::ClassDB::bind_method(make_method_definition("decompose_polygon_in_convex", "polygon"), &Geometry2D::decompose_polygon_in_convex);

	::ClassDB::bind_method(make_method_definition("merge_polygons", "polygon_a", "polygon_b"), &Geometry2D::merge_polygons);
	::ClassDB::bind_method(make_method_definition("clip_polygons", "polygon_a", "polygon_b"), &Geometry2D::clip_polygons);
	::ClassDB::bind_method(make_method_definition("intersect_polygons", "polygon_a", "polygon_b"), &Geometry2D::intersect_polygons);
	::ClassDB::bind_method(make_method_definition("exclude_polygons", "polygon_a", "polygon_b"), &Geometry2D::exclude_polygons);

	::ClassDB::bind_method(make_method_definition("clip_polyline_with_polygon", "polyline", "polygon"), &Geometry2D::clip_polyline_with_polygon);
	::ClassDB::bind_method(make_method_definition("intersect_polyline_with_polygon", "polyline", "polygon"), &Geometry2D::intersect_polyline_with_polygon);

	::ClassDB::bind_method(make_method_definition("offset_polygon", "polygon", "delta", "join_type"), &Geometry2D::offset_polygon, JOIN_SQUARE);
	::ClassDB::bind_method(make_method_definition("offset_polyline", "polyline", "delta", "join_type", "end_type"), &Geometry2D::offset_polyline, JOIN_SQUARE, END_SQUARE);

	::ClassDB::bind_method(make_method_definition("make_atlas", "sizes"), &Geometry2D::make_atlas);

	::ClassDB::bind_method(make_method_definition("bresenham_line", "from", "to"), &Geometry2D::bresenham_line);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName op_enum("PolyBooleanOperation");
	::ClassDB::bind_integer_constant(class_name, op_enum, "OPERATION_UNION", OPERATION_UNION);
	::ClassDB::bind_integer_constant(class_name, op_enum, "OPERATION_DIFFERENCE", OPERATION_DIFFERENCE);
	::ClassDB::bind_integer_constant(class_name, op_enum, "OPERATION_INTERSECTION", OPERATION_INTERSECTION);
	::ClassDB::bind_integer_constant(class_name, op_enum, "OPERATION_XOR", OPERATION_XOR);

	const StringName join_enum("PolyJoinType");
	::ClassDB::bind_integer_constant(class_name, join_enum, "JOIN_SQUARE", JOIN_SQUARE);
	::ClassDB::bind_integer_constant(class_name, join_enum, "JOIN_ROUND", JOIN_ROUND);
	::ClassDB::bind_integer_constant(class_name, join_enum, "JOIN_MITER", JOIN_MITER);

	const StringName end_enum("PolyEndType");
	::ClassDB::bind_integer_constant(class_name, end_enum, "END_POLYGON", END_POLYGON);
	::ClassDB::bind_integer_constant(class_name, end_enum, "END_JOINED", END_JOINED);
	::ClassDB::bind_integer_constant(class_name, end_enum, "END_BUTT", END_BUTT);
	::ClassDB::bind_integer_constant(class_name, end_enum, "END_SQUARE", END_SQUARE);
	::ClassDB::bind_integer_constant(class_name, end_enum, "END_ROUND", END_ROUND);
}

////// Geometry3D //////

Geometry3D::~Geometry3D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const TypedArray<Plane> &p_planes) {
	Vector<Plane> planes_vec;
	int size = p_planes.size();
	planes_vec.resize(size);
	for (int i = 0; i < size; ++i) {
		planes_vec.set(i, p_planes[i]);
	}
	Variant ret = ::Geometry3D::compute_convex_mesh_points(planes_vec.ptr(), size);
	return ret;
}

TypedArray<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	return TypedArray<Plane>(Array(Variant(::Geometry3D::build_box_planes(p_extents))));
}

TypedArray<Plane> Geometry3D::build_cylinder_planes(float p_radius, float p_height, int p_sides, Vector3::Axis p_axis) {
	return TypedArray<Plane>(Array(Variant(::Geometry3D::build_cylinder_planes(p_radius, p_height, p_sides, p_axis))));
}

TypedArray<Plane> Geometry3D::build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, Vector3::Axis p_axis) {
	return TypedArray<Plane>(Array(Variant(::Geometry3D::build_capsule_planes(p_radius, p_height, p_sides, p_lats, p_axis))));
}

Vector<Vector3> Geometry3D::get_closest_points_between_segments(const Vector3 &p1, const Vector3 &p2, const Vector3 &q1, const Vector3 &q2) {
	Vector3 r1, r2;
	::Geometry3D::get_closest_points_between_segments(p1, p2, q1, q2, r1, r2);
	Vector<Vector3> r = { r1, r2 };
	return r;
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	return ::Geometry3D::get_triangle_barycentric_coords(p_v0, p_v1, p_v2, p_point);
}

Variant Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::ray_intersects_triangle(p_from, p_dir, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

Variant Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::segment_intersects_triangle(p_from, p_to, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

Vector<Vector3> Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, float p_sphere_radius) {
	Vector<Vector3> r;
	Vector3 res, norm;
	if (!::Geometry3D::segment_intersects_sphere(p_from, p_to, p_sphere_pos, p_sphere_radius, &res, &norm)) {
		return r;
	}

	r.resize(2);
	r.set(0, res);
	r.set(1, norm);
	return r;
}

Vector<Vector3> Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height, float p_radius) {
	Vector<Vector3> r;
	Vector3 res, norm;
	if (!::Geometry3D::segment_intersects_cylinder(p_from, p_to, p_height, p_radius, &res, &norm)) {
		return r;
	}

	r.resize(2);
	r.set(0, res);
	r.set(1, norm);
	return r;
}

Vector<Vector3> Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const TypedArray<Plane> &p_planes) {
	Vector<Vector3> r;
	Vector3 res, norm;
	Vector<Plane> planes = Variant(p_planes);
	if (!::Geometry3D::segment_intersects_convex(p_from, p_to, planes.ptr(), planes.size(), &res, &norm)) {
		return r;
	}

	r.resize(2);
	r.set(0, res);
	r.set(1, norm);
	return r;
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_points, const Plane &p_plane) {
	return ::Geometry3D::clip_polygon(p_points, p_plane);
}

Vector<int32_t> Geometry3D::tetrahedralize_delaunay(const Vector<Vector3> &p_points) {
	Vector<DelaunayTetrahedralizer::OutputTetrahedron> tetr = DelaunayTetrahedralizer::tetrahedralize(p_points);
	Vector<int32_t> tetrahedrons;

	tetrahedrons.resize(4 * tetr.size());
	int32_t *ptr = tetrahedrons.ptrw();
	for (int i = 0; i < tetr.size(); i++) {
		*ptr++ = (int32_t)tetr[i].vertices[0];
		*ptr++ = (int32_t)tetr[i].vertices[1];
		*ptr++ = (int32_t)tetr[i].vertices[2];
		*ptr++ = (int32_t)tetr[i].vertices[3];
	}
	return tetrahedrons;
}

void Geometry3D::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("compute_convex_mesh_points", "planes"), &Geometry3D::compute_convex_mesh_points);
	::ClassDB::bind_method(make_method_definition("build_box_planes", "extents"), &Geometry3D::build_box_planes);
	::ClassDB::bind_method(make_method_definition("build_cylinder_planes", "radius", "height", "sides", "axis"), &Geometry3D::build_cylinder_planes, Vector3::AXIS_Z);
	::ClassDB::bind_method(make_method_definition("build_capsule_planes", "radius", "height", "sides", "lats", "axis"), &Geometry3D::build_capsule_planes, Vector3::AXIS_Z);

	::ClassDB::bind_method(make_method_definition("get_closest_points_between_segments", "p1", "p2", "q1", "q2"), &Geometry3D::get_closest_points_between_segments);

	::ClassDB::bind_method(make_method_definition("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment);

	::ClassDB::bind_method(make_method_definition("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment_uncapped);

	::ClassDB::bind_method(make_method_definition("get_triangle_barycentric_coords", "point", "a", "b", "c"), &Geometry3D::get_triangle_barycentric_coords);

	::ClassDB::bind_method(make_method_definition("ray_intersects_triangle", "from", "dir", "a", "b", "c"), &Geometry3D::ray_intersects_triangle);
	::ClassDB::bind_method(make_method_definition("segment_intersects_triangle", "from", "to", "a", "b", "c"), &Geometry3D::segment_intersects_triangle);
	::ClassDB::bind_method(make_method_definition("segment_intersects_sphere", "from", "to", "sphere_position", "sphere_radius"), &Geometry3D::segment_intersects_sphere);
	::ClassDB::bind_method(make_method_definition("segment_intersects_cylinder", "from", "to", "height", "radius"), &Geometry3D::segment_intersects_cylinder);
	::ClassDB::bind_method(make_method_definition("segment_intersects_convex", "from", "to", "planes"), &Geometry3D::segment_intersects_convex);

	::ClassDB::bind_method(make_method_definition("clip_polygon", "points", "plane"), &Geometry3D::clip_polygon);
	::ClassDB::bind_method(make_method_definition("tetrahedralize_delaunay", "points"), &Geometry3D::tetrahedralize_delaunay);
}

} // namespace CoreBind
