#include "core/math/triangle_mesh.h"

#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

PackedVector3Array points(std::initializer_list<Vector3> p_points) {
	PackedVector3Array result;
	for (const Vector3 &p : p_points) {
		result.push_back(p);
	}
	return result;
}

// One horizontal triangle per entry, over the unit square's lower half at
// height z, shifted along x by 2 per index so that no two overlap.
PackedVector3Array row_of_triangles(int p_count, real_t p_z = 0) {
	PackedVector3Array result;
	for (int i = 0; i < p_count; i++) {
		const real_t x = 2.0f * i;
		result.push_back(Vector3(x, 0, p_z));
		result.push_back(Vector3(x + 1, 0, p_z));
		result.push_back(Vector3(x, 1, p_z));
	}
	return result;
}

// Two bumpy layers of quads, 8 by 8 cells of size 1 (256 triangles), the
// second 1.5 above the first: most vertical segments cross both.
PackedVector3Array two_layers() {
	PackedVector3Array result;
	for (int layer = 0; layer < 2; layer++) {
		for (int i = 0; i < 8; i++) {
			for (int j = 0; j < 8; j++) {
				auto at = [&](int x, int y) {
					return Vector3((real_t)x, (real_t)y, 1.5f * layer + 0.25f * std::sin((real_t)x * 1.3f + (real_t)y * 0.7f));
				};
				const Vector3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
				for (const Vector3 &v : { a, b, c, a, c, d }) {
					result.push_back(v);
				}
			}
		}
	}
	return result;
}

class TriangleMeshTest : public testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<TriangleMesh>(); }

	static Variant call(const Ref<TriangleMesh> &p_mesh, const char *p_method, std::initializer_list<Variant> p_args = {}) {
		std::vector<const Variant *> args;
		for (const Variant &arg : p_args) {
			args.push_back(&arg);
		}
		Callable::CallError ce;
		const Variant ret = p_mesh->callp(p_method, args.data(), (int)args.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}

	static Ref<TriangleMesh> make() {
		Object *created = ClassDB::instantiate("TriangleMesh");
		Ref<TriangleMesh> mesh(dynamic_cast<TriangleMesh *>(created));
		EXPECT_TRUE(mesh.is_valid());
		return mesh;
	}

	static Ref<TriangleMesh> build(const PackedVector3Array &p_faces) {
		Ref<TriangleMesh> mesh = make();
		EXPECT_TRUE(bool(call(mesh, "create_from_faces", { p_faces })));
		return mesh;
	}
};

// Checks the tree against its invariants: leaves first in triangle order,
// inner nodes after their children with two of them each, the root last,
// every box the union of the leaf boxes below it, and the recorded height.
void check_tree(const TriangleMesh &p_mesh, int p_triangle_count) {
	const Vector<TriangleMesh::BVH> &nodes = p_mesh.get_bvh();
	ASSERT_EQ(nodes.size(), 2 * p_triangle_count - 1);

	std::vector<int> parents(nodes.size(), 0);
	for (int i = 0; i < nodes.size(); i++) {
		const TriangleMesh::BVH &b = nodes[i];
		EXPECT_EQ(b.center, b.aabb.get_center());
		if (i < p_triangle_count) {
			EXPECT_EQ(b.face_index, i);
			EXPECT_EQ(b.left, -1);
			EXPECT_EQ(b.right, -1);
			continue;
		}
		EXPECT_EQ(b.face_index, -1);
		ASSERT_TRUE(b.left >= 0 && b.left < i) << i;
		ASSERT_TRUE(b.right >= 0 && b.right < i) << i;
		parents[b.left]++;
		parents[b.right]++;
		// Up to rounding: the node's box is merged from the leaves directly.
		EXPECT_TRUE(b.aabb.is_equal_approx(nodes[b.left].aabb.merge(nodes[b.right].aabb))) << i;
	}
	for (int i = 0; i + 1 < nodes.size(); i++) {
		EXPECT_EQ(parents[i], 1) << i;
	}
	EXPECT_EQ(parents.back(), 0);

	// Each inner node splits its leaves at the median along the longest axis
	// of its box, the smaller half on the left.
	std::vector<std::vector<int>> leaves(nodes.size());
	for (int i = 0; i < nodes.size(); i++) {
		const TriangleMesh::BVH &b = nodes[i];
		if (b.face_index >= 0) {
			leaves[i] = { i };
			continue;
		}
		const std::vector<int> &left = leaves[b.left];
		const std::vector<int> &right = leaves[b.right];
		const int size = (int)(left.size() + right.size());
		EXPECT_EQ((int)left.size(), size / 2) << i;
		const int axis = b.aabb.get_longest_axis_index();
		real_t left_max = -1e30f;
		real_t right_min = 1e30f;
		for (int leaf : left) {
			left_max = MAX(left_max, nodes[leaf].center[axis]);
		}
		for (int leaf : right) {
			right_min = MIN(right_min, nodes[leaf].center[axis]);
		}
		EXPECT_LE(left_max, right_min) << i;
		leaves[i] = left;
		leaves[i].insert(leaves[i].end(), right.begin(), right.end());
	}

	// Halving the size per level, the left half the smaller one.
	int height = 1;
	for (int n = p_triangle_count; n > 1; n -= n / 2) {
		height++;
	}
	EXPECT_EQ(p_mesh.get_max_depth(), height);
}

} // namespace

TEST_F(TriangleMeshTest, RegistersItsScriptMethods) {
	EXPECT_EQ(ClassDB::get_parent_class("TriangleMesh"), StringName("RefCounted"));
	EXPECT_EQ(TriangleMesh::get_nrtype_static()->get_name(), StringName("TriangleMesh"));

	List<MethodInfo> methods;
	ClassDB::get_method_list("TriangleMesh", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(mi.name.to_utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "create_from_faces", "get_faces", "intersect_segment", "intersect_ray" }));

	MethodInfo segment;
	ASSERT_TRUE(ClassDB::get_method_info("TriangleMesh", "intersect_segment", &segment));
	ASSERT_EQ(segment.arguments.size(), 2);
	EXPECT_EQ(segment.arguments[0].type, Variant::VECTOR3);
	EXPECT_EQ(segment.return_value.type, Variant::DICTIONARY);
	EXPECT_TRUE(segment.flags & METHOD_FLAG_CONST);

	List<PropertyInfo> properties;
	ClassDB::get_property_list("TriangleMesh", &properties, true);
	EXPECT_TRUE(properties.is_empty());
}

TEST_F(TriangleMeshTest, BadInputIsReportedAndLeavesTheMeshInvalid) {
	struct Case {
		PackedVector3Array faces;
		Vector<int32_t> surface_indices;
		std::string error;
	};
	const std::string count_error = "Condition \"!fc || ((fc % 3) != 0)\" is true.";
	Vector<int32_t> two_indices;
	two_indices.push_back(0);
	two_indices.push_back(1);
	const Case cases[] = {
		{ PackedVector3Array(), Vector<int32_t>(), count_error },
		{ points({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) }), Vector<int32_t>(), count_error },
		{ row_of_triangles(2), two_indices, "Condition \"p_surface_indices.size() && p_surface_indices.size() != p_faces.size()\" is true." },
	};

	const Variant up_to_down_begin = Vector3(0.25f, 0.25f, 1);
	const Variant up_to_down_end = Vector3(0.25f, 0.25f, -1);
	for (const Case &c : cases) {
		// A valid mesh that a failed rebuild turns invalid.
		Ref<TriangleMesh> mesh = build(row_of_triangles(1));
		ASSERT_FALSE(Dictionary(call(mesh, "intersect_segment", { up_to_down_begin, up_to_down_end })).is_empty());

		ErrorCapture cap;
		mesh->create(c.faces, c.surface_indices);
		EXPECT_FALSE(mesh->is_valid());
		ASSERT_EQ(cap.reports().size(), 1u) << c.error;
		EXPECT_EQ(cap.reports()[0].function, "create");
		EXPECT_EQ(cap.reports()[0].file, "core/math/triangle_mesh.cpp");
		EXPECT_EQ(cap.reports()[0].error, c.error);
		EXPECT_EQ(cap.reports()[0].message, "");

		// The queries find nothing and say nothing.
		cap.clear();
		EXPECT_TRUE(PackedVector3Array(call(mesh, "get_faces")).is_empty());
		EXPECT_TRUE(mesh->get_faces().is_empty());
		EXPECT_TRUE(Dictionary(call(mesh, "intersect_segment", { up_to_down_begin, up_to_down_end })).is_empty());
		EXPECT_TRUE(Dictionary(call(mesh, "intersect_ray", { up_to_down_begin, Vector3(0, 0, -1) })).is_empty());
		Vector<int> indices;
		indices.push_back(42);
		mesh->get_indices(&indices);
		EXPECT_EQ(indices.size(), 1);
		const Plane plane(Vector3(0, 0, 1), 100);
		const Vector3 corner(0, 0, 0);
		EXPECT_FALSE(mesh->inside_convex_shape(&plane, 1, &corner, 1));
		EXPECT_TRUE(cap.reports().empty());
	}

	// The script path: false for 4 points, then a proper triangle makes the
	// mesh valid.
	Ref<TriangleMesh> mesh = make();
	{
		ErrorCapture cap;
		EXPECT_FALSE(bool(call(mesh, "create_from_faces", { points({ Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) }) })));
		EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ count_error });
	}
	EXPECT_TRUE(bool(call(mesh, "create_from_faces", { row_of_triangles(1) })));
	EXPECT_TRUE(mesh->is_valid());
}

TEST_F(TriangleMeshTest, NeverBuiltMeshFindsNothing) {
	Ref<TriangleMesh> mesh = make();
	EXPECT_FALSE(mesh->is_valid());
	EXPECT_EQ(mesh->get_max_depth(), 0);
	Vector3 point, normal;
	EXPECT_FALSE(mesh->intersect_segment(Vector3(0, 0, 1), Vector3(0, 0, -1), point, normal));
	EXPECT_FALSE(mesh->intersect_ray(Vector3(0, 0, 1), Vector3(0, 0, -1), point, normal));
	EXPECT_TRUE(Dictionary(call(mesh, "intersect_segment", { Vector3(0, 0, 1), Vector3(0, 0, -1) })).is_empty());
	EXPECT_TRUE(PackedVector3Array(call(mesh, "get_faces")).is_empty());
}

TEST_F(TriangleMeshTest, OneTriangleIsItsOwnRoot) {
	Ref<TriangleMesh> mesh = build(row_of_triangles(1));
	check_tree(*mesh.ptr(), 1);
	EXPECT_EQ(mesh->get_vertices().size(), 3);

	// From either side the normal faces the segment's start.
	struct Case {
		Vector3 begin, end, normal;
	};
	const Case cases[] = {
		{ Vector3(0.25f, 0.25f, 2), Vector3(0.25f, 0.25f, -2), Vector3(0, 0, 1) },
		{ Vector3(0.25f, 0.25f, -2), Vector3(0.25f, 0.25f, 2), Vector3(0, 0, -1) },
	};
	for (const Case &c : cases) {
		const Dictionary hit = call(mesh, "intersect_segment", { c.begin, c.end });
		ASSERT_EQ(hit.size(), 3);
		// Keys in the order the scripts see them.
		EXPECT_EQ(hit.get_key_at_index(0), Variant("position"));
		EXPECT_EQ(hit.get_key_at_index(1), Variant("normal"));
		EXPECT_EQ(hit.get_key_at_index(2), Variant("face_index"));
		EXPECT_EQ(Vector3(hit["position"]), Vector3(0.25f, 0.25f, 0));
		EXPECT_EQ(Vector3(hit["normal"]), c.normal);
		EXPECT_EQ(hit["face_index"].get_type(), Variant::INT);
		EXPECT_EQ(int64_t(hit["face_index"]), 0);

		const Dictionary ray = call(mesh, "intersect_ray", { c.begin, c.end - c.begin });
		EXPECT_EQ(ray, hit);
	}

	// Misses: beside the triangle, short of it, and a ray pointing away.
	EXPECT_TRUE(Dictionary(call(mesh, "intersect_segment", { Vector3(0.9f, 0.9f, 1), Vector3(0.9f, 0.9f, -1) })).is_empty());
	EXPECT_TRUE(Dictionary(call(mesh, "intersect_segment", { Vector3(0.25f, 0.25f, 2), Vector3(0.25f, 0.25f, 1) })).is_empty());
	EXPECT_TRUE(Dictionary(call(mesh, "intersect_ray", { Vector3(0.25f, 0.25f, 2), Vector3(0, 0, 1) })).is_empty());
}

TEST_F(TriangleMeshTest, VerticesWeldOnTheSnappingGrid) {
	// Two triangles sharing an edge, with small offsets that snap away, and
	// one corner that snaps to a neighbouring grid point.
	const PackedVector3Array faces = points({
			Vector3(0, 0, 0),
			Vector3(1, 0, 0),
			Vector3(0, 1, 0),
			Vector3(1.00003f, 0, 0),
			Vector3(1, 1, 0.00016f),
			Vector3(0.00004f, 1, 0),
	});
	Ref<TriangleMesh> mesh = build(faces);
	ASSERT_EQ(mesh->get_vertices().size(), 4);

	Vector<int> indices;
	mesh->get_indices(&indices);
	ASSERT_EQ(indices.size(), 6);
	const int expected_indices[] = { 0, 1, 2, 1, 3, 2 };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(indices[i], expected_indices[i]) << i;
	}

	// The faces come back snapped, in triangle and corner order.
	const PackedVector3Array back = call(mesh, "get_faces");
	ASSERT_EQ(back.size(), 6);
	const Vector3 expected[] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0.0002f), Vector3(0, 1, 0) };
	for (int i = 0; i < 6; i++) {
		EXPECT_TRUE(back[i].is_equal_approx(expected[i])) << i << ": " << String(back[i]).to_utf8().get_data();
	}
	const Vector<Face3> face3s = mesh->get_faces();
	ASSERT_EQ(face3s.size(), 2);
	EXPECT_EQ(face3s[1].vertex[1], back[4]);
}

TEST_F(TriangleMeshTest, TreeShapeFollowsTheTriangleCount) {
	for (int n : { 1, 2, 3, 5, 8, 13, 64, 100 }) {
		SCOPED_TRACE(n);
		Ref<TriangleMesh> mesh = build(row_of_triangles(n));
		check_tree(*mesh.ptr(), n);
		if (n == 8) {
			EXPECT_EQ(mesh->get_max_depth(), 4);
		}
	}
	// The same on an unordered soup with its longest axis changing per level.
	Ref<TriangleMesh> soup = build(two_layers());
	check_tree(*soup.ptr(), 256);
}

TEST_F(TriangleMeshTest, RebuildEqualsAFreshBuild) {
	const PackedVector3Array large = two_layers();
	PackedVector3Array small;
	for (int i = 0; i < 3 * 37; i++) {
		small.push_back(large[large.size() - 1 - i]);
	}

	Ref<TriangleMesh> rebuilt = build(large);
	EXPECT_TRUE(bool(call(rebuilt, "create_from_faces", { small })));
	Ref<TriangleMesh> fresh = build(small);

	EXPECT_EQ(rebuilt->get_max_depth(), fresh->get_max_depth());
	EXPECT_EQ(rebuilt->get_vertices(), fresh->get_vertices());
	EXPECT_EQ(PackedVector3Array(call(rebuilt, "get_faces")), PackedVector3Array(call(fresh, "get_faces")));
	const Vector<TriangleMesh::BVH> &a = rebuilt->get_bvh();
	const Vector<TriangleMesh::BVH> &b = fresh->get_bvh();
	ASSERT_EQ(a.size(), b.size());
	for (int i = 0; i < a.size(); i++) {
		EXPECT_EQ(a[i].aabb, b[i].aabb) << i;
		EXPECT_EQ(a[i].center, b[i].center) << i;
		EXPECT_EQ(a[i].left, b[i].left) << i;
		EXPECT_EQ(a[i].right, b[i].right) << i;
		EXPECT_EQ(a[i].face_index, b[i].face_index) << i;
	}
}

TEST_F(TriangleMeshTest, NearestOfStackedTrianglesIsReported) {
	// Three triangles at heights 0, 1 and 2 over the same spot.
	PackedVector3Array faces;
	for (real_t z : { 1.0f, 0.0f, 2.0f }) {
		faces.append_array(row_of_triangles(1, z));
	}
	Ref<TriangleMesh> mesh = build(faces);

	struct Case {
		Vector3 begin, end;
		real_t hit_z;
		int64_t face_index;
	};
	const Case cases[] = {
		{ Vector3(0.2f, 0.3f, 5), Vector3(0.2f, 0.3f, -5), 2, 2 },
		{ Vector3(0.2f, 0.3f, -5), Vector3(0.2f, 0.3f, 5), 0, 1 },
		// Starting between the layers.
		{ Vector3(0.2f, 0.3f, 0.5f), Vector3(0.2f, 0.3f, 5), 1, 0 },
	};
	for (const Case &c : cases) {
		const Dictionary hit = call(mesh, "intersect_segment", { c.begin, c.end });
		ASSERT_FALSE(hit.is_empty());
		EXPECT_EQ(Vector3(hit["position"]), Vector3(0.2f, 0.3f, c.hit_z));
		EXPECT_EQ(int64_t(hit["face_index"]), c.face_index);

		// A ray along the same line, its direction scaled, finds the same.
		for (real_t scale : { 1.0f, 2.0f }) {
			const Dictionary ray = call(mesh, "intersect_ray", { c.begin, (c.end - c.begin).normalized() * scale });
			EXPECT_EQ(ray, hit) << scale;
		}
	}
}

TEST_F(TriangleMeshTest, QueriesAgreeWithTestingEveryFace) {
	Ref<TriangleMesh> mesh = build(two_layers());
	const Vector<Face3> faces = mesh->get_faces();

	RandomPCG rng(31);
	int hits = 0;
	for (int q = 0; q < 400; q++) {
		const Vector3 begin(rng.random(-1.0f, 9.0f), rng.random(-1.0f, 9.0f), rng.random(-2.0f, 4.0f));
		const Vector3 end(rng.random(-1.0f, 9.0f), rng.random(-1.0f, 9.0f), rng.random(-2.0f, 4.0f));
		const Vector3 dir = end - begin;
		const Vector3 n = dir.normalized();

		bool expect_segment = false;
		real_t best_segment = 1e10;
		bool expect_ray = false;
		real_t best_ray = 1e20;
		for (const Face3 &f : faces) {
			Vector3 p;
			if (f.intersects_segment(begin, end, &p) && n.dot(p) < best_segment) {
				best_segment = n.dot(p);
				expect_segment = true;
			}
			if (f.intersects_ray(begin, dir, &p) && dir.dot(p) < best_ray) {
				best_ray = dir.dot(p);
				expect_ray = true;
			}
		}

		Vector3 point, normal;
		int32_t face_index = -1;
		int32_t surface_index = -1;
		ASSERT_EQ(mesh->intersect_segment(begin, end, point, normal, &surface_index, &face_index), expect_segment) << q;
		if (expect_segment) {
			hits++;
			EXPECT_EQ(n.dot(point), best_segment) << q;
			ASSERT_TRUE(face_index >= 0 && face_index < faces.size());
			EXPECT_TRUE(faces[face_index].intersects_segment(begin, end));
			EXPECT_EQ(surface_index, 0);
			EXPECT_LE(n.dot(normal), 0) << q;
		}
		ASSERT_EQ(mesh->intersect_ray(begin, dir, point, normal), expect_ray) << q;
		if (expect_ray) {
			EXPECT_EQ(dir.dot(point), best_ray) << q;
			EXPECT_LE(dir.dot(normal), 0) << q;
		}
	}
	// The queries were not all misses.
	EXPECT_GT(hits, 100);
}

TEST_F(TriangleMeshTest, SurfaceIndicesFollowTheFirstVertexOfEachTriangle) {
	Vector<int32_t> surfaces;
	for (int32_t s : { 7, 7, 7, 9, 9, 9 }) {
		surfaces.push_back(s);
	}
	Ref<TriangleMesh> mesh = make();
	mesh->create(row_of_triangles(2), surfaces);
	ASSERT_TRUE(mesh->is_valid());

	for (int i = 0; i < 2; i++) {
		Vector3 point, normal;
		int32_t surface = -1;
		int32_t face = -1;
		ASSERT_TRUE(mesh->intersect_segment(Vector3(2.0f * i + 0.2f, 0.2f, 1), Vector3(2.0f * i + 0.2f, 0.2f, -1), point, normal, &surface, &face));
		EXPECT_EQ(face, i);
		EXPECT_EQ(surface, i == 0 ? 7 : 9);
	}
}

TEST_F(TriangleMeshTest, InsideConvexShape) {
	// Two triangles in the box [0, 2] x [0, 1] x [0, 0].
	Ref<TriangleMesh> mesh = build(points({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(1, 1, 0) }));

	// An axis-aligned box volume from its six outward planes and corners.
	auto box_volume = [](const Vector3 &p_min, const Vector3 &p_max, std::vector<Plane> &r_planes, std::vector<Vector3> &r_corners) {
		r_planes = {
			Plane(Vector3(1, 0, 0), p_max.x),
			Plane(Vector3(-1, 0, 0), -p_min.x),
			Plane(Vector3(0, 1, 0), p_max.y),
			Plane(Vector3(0, -1, 0), -p_min.y),
			Plane(Vector3(0, 0, 1), p_max.z),
			Plane(Vector3(0, 0, -1), -p_min.z),
		};
		r_corners.clear();
		for (int i = 0; i < 8; i++) {
			r_corners.push_back(Vector3((i & 1) ? p_max.x : p_min.x, (i & 2) ? p_max.y : p_min.y, (i & 4) ? p_max.z : p_min.z));
		}
	};

	struct Case {
		Vector3 min, max, scale;
		bool inside;
	};
	const Case cases[] = {
		{ Vector3(-1, -1, -1), Vector3(3, 2, 1), Vector3(1, 1, 1), true },
		// The vertex (2, 1, 0) lies beyond x = 1.5.
		{ Vector3(-1, -1, -1), Vector3(1.5f, 2, 1), Vector3(1, 1, 1), false },
		// Scaled by 2 the mesh reaches x = 4 and y = 2.
		{ Vector3(-1, -1, -1), Vector3(3, 2, 1), Vector3(2, 2, 2), false },
		{ Vector3(-1, -1, -1), Vector3(4.5f, 2.5f, 1), Vector3(2, 2, 2), true },
		// A volume beside the mesh.
		{ Vector3(5, 5, 5), Vector3(6, 6, 6), Vector3(1, 1, 1), false },
	};
	for (const Case &c : cases) {
		std::vector<Plane> planes;
		std::vector<Vector3> corners;
		box_volume(c.min, c.max, planes, corners);
		EXPECT_EQ(mesh->inside_convex_shape(planes.data(), (int)planes.size(), corners.data(), (int)corners.size(), c.scale), c.inside)
				<< String(c.max).to_utf8().get_data() << " scale " << String(c.scale).to_utf8().get_data();
	}

	// A tilted plane that cuts off only the corner (2, 1, 0): the boxes
	// still overlap the volume, the vertex test decides.
	std::vector<Plane> planes;
	std::vector<Vector3> corners;
	box_volume(Vector3(-1, -1, -1), Vector3(3, 2, 1), planes, corners);
	planes.push_back(Plane(Vector3(1, 1, 0).normalized(), Vector3(1, 1, 0).normalized().dot(Vector3(1.9f, 0.95f, 0))));
	EXPECT_FALSE(mesh->inside_convex_shape(planes.data(), (int)planes.size(), corners.data(), (int)corners.size()));
}
