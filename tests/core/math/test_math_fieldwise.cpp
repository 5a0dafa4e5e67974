#include "core/math/math_fieldwise.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// For every name of a type, in order, assigns it from a source whose
// components all differ from the target's and checks that exactly the
// component the name selects changed. p_component reads component i in the
// order the names are listed.
template <typename T, typename Component>
void expect_each_name_selects_its_component(const T &p_target, const T &p_source, const std::vector<const char *> &p_names, int p_count, Component p_component) {
	ASSERT_EQ((int)p_names.size(), p_count);
	for (int n = 0; n < p_count; n++) {
		const T result = fieldwise_assign(p_target, p_source, String(p_names[n]));
		for (int i = 0; i < p_count; i++) {
			EXPECT_EQ(p_component(result, i), p_component(i == n ? p_source : p_target, i)) << "field " << p_names[n] << ", component " << i << ": " << text(result);
		}
	}
	// Unknown and wrongly-cased names leave the target as it was.
	for (const char *unknown : { "", "X", "xyz", "q", " x" }) {
		EXPECT_TRUE(fieldwise_assign(p_target, p_source, String(unknown)) == p_target) << unknown;
	}
}

} // namespace

TEST(MathFieldwise, NamedExamples) {
	ErrorCapture cap;
	EXPECT_EQ(fieldwise_assign(Vector2(1, 2), Vector2(5, 6), "y"), Vector2(1, 6));
	EXPECT_EQ(fieldwise_assign(Rect2(1, 2, 3, 4), Rect2(5, 6, 7, 8), "w"), Rect2(1, 2, 7, 4));

	Transform2D moved;
	moved.columns[2] = Vector2(9, 9);
	const Transform2D t = fieldwise_assign(Transform2D(), moved, "oy");
	EXPECT_EQ(t.columns[2], Vector2(0, 9));
	EXPECT_EQ(t.columns[0], Vector2(1, 0));
	EXPECT_EQ(t.columns[1], Vector2(0, 1));

	EXPECT_EQ(fieldwise_assign(Vector3(1, 2, 3), Vector3(4, 5, 6), "X"), Vector3(1, 2, 3));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(MathFieldwise, VectorsAndQuaternions) {
	auto component = [](const auto &p_value, int p_index) { return p_value[p_index]; };
	expect_each_name_selects_its_component(Vector2(1, 2), Vector2(10, 20), { "x", "y" }, 2, component);
	expect_each_name_selects_its_component(Vector2i(1, 2), Vector2i(10, 20), { "x", "y" }, 2, component);
	expect_each_name_selects_its_component(Vector3(1, 2, 3), Vector3(10, 20, 30), { "x", "y", "z" }, 3, component);
	expect_each_name_selects_its_component(Vector3i(1, 2, 3), Vector3i(10, 20, 30), { "x", "y", "z" }, 3, component);
	expect_each_name_selects_its_component(Vector4(1, 2, 3, 4), Vector4(10, 20, 30, 40), { "x", "y", "z", "w" }, 4, component);
	expect_each_name_selects_its_component(Vector4i(1, 2, 3, 4), Vector4i(10, 20, 30, 40), { "x", "y", "z", "w" }, 4, component);
	expect_each_name_selects_its_component(Quaternion(1, 2, 3, 4), Quaternion(10, 20, 30, 40), { "x", "y", "z", "w" }, 4, component);
}

TEST(MathFieldwise, RectanglesPlanesAndBoxes) {
	auto rect = [](const auto &p_rect, int p_index) { return p_index < 2 ? p_rect.position[p_index] : p_rect.size[p_index - 2]; };
	expect_each_name_selects_its_component(Rect2(1, 2, 3, 4), Rect2(10, 20, 30, 40), { "x", "y", "w", "h" }, 4, rect);
	expect_each_name_selects_its_component(Rect2i(1, 2, 3, 4), Rect2i(10, 20, 30, 40), { "x", "y", "w", "h" }, 4, rect);

	auto plane = [](const Plane &p_plane, int p_index) { return p_index < 3 ? p_plane.normal[p_index] : p_plane.d; };
	expect_each_name_selects_its_component(Plane(1, 2, 3, 4), Plane(10, 20, 30, 40), { "x", "y", "z", "d" }, 4, plane);

	auto box = [](const AABB &p_aabb, int p_index) { return p_index < 3 ? p_aabb.position[p_index] : p_aabb.size[p_index - 3]; };
	expect_each_name_selects_its_component(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), AABB(Vector3(10, 20, 30), Vector3(40, 50, 60)), { "px", "py", "pz", "sx", "sy", "sz" }, 6, box);
}

TEST(MathFieldwise, TransformsBasesAndProjections) {
	Transform2D t2a;
	Transform2D t2b;
	for (int i = 0; i < 6; i++) {
		t2a.columns[i / 2][i % 2] = (real_t)(i + 1);
		t2b.columns[i / 2][i % 2] = (real_t)(10 * (i + 1));
	}
	// The x column's components, then the y column's, then the origin's.
	auto t2 = [](const Transform2D &p_t, int p_index) { return p_t.columns[p_index / 2][p_index % 2]; };
	expect_each_name_selects_its_component(t2a, t2b, { "xx", "xy", "yx", "yy", "ox", "oy" }, 6, t2);

	// The basis is named in its storage order, row by row: "xy" is the
	// element of row x and column y.
	const Basis ba(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const Basis bb(10, 20, 30, 40, 50, 60, 70, 80, 90);
	auto basis = [](const Basis &p_basis, int p_index) { return p_basis.rows[p_index / 3][p_index % 3]; };
	const std::vector<const char *> basis_names = { "xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz" };
	expect_each_name_selects_its_component(ba, bb, basis_names, 9, basis);
	EXPECT_EQ(fieldwise_assign(ba, bb, "xy").rows[0], Vector3(1, 20, 3));

	auto t3 = [](const Transform3D &p_t, int p_index) { return p_index < 9 ? p_t.basis.rows[p_index / 3][p_index % 3] : p_t.origin[p_index - 9]; };
	std::vector<const char *> t3_names = basis_names;
	t3_names.insert(t3_names.end(), { "xo", "yo", "zo" });
	expect_each_name_selects_its_component(Transform3D(ba, Vector3(11, 12, 13)), Transform3D(bb, Vector3(110, 120, 130)), t3_names, 12, t3);

	Projection pa;
	Projection pb;
	for (int i = 0; i < 16; i++) {
		pa.columns[i / 4][i % 4] = (real_t)(i + 1);
		pb.columns[i / 4][i % 4] = (real_t)(100 + i);
	}
	// Column by column; the fourth column is named with "o".
	auto projection = [](const Projection &p_p, int p_index) { return p_p.columns[p_index / 4][p_index % 4]; };
	expect_each_name_selects_its_component(pa, pb, { "xx", "xy", "xz", "xw", "yx", "yy", "yz", "yw", "zx", "zy", "zz", "zw", "xo", "yo", "zo", "wo" }, 16, projection);
}
