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

#include <cstddef>

// The names of a type are compared in order and the first match wins;
// p_component maps a name's index to the component it selects.
template <typename T, size_t N, typename Component>
static T _fieldwise_assign(const T &p_target, const T &p_source, const String &p_field, const char *const (&p_names)[N], Component p_component) {
	T target = p_target;
	for (size_t i = 0; i < N; i++) {
		if (p_field == p_names[i]) {
			p_component(target, (int)i) = p_component(p_source, (int)i);
			break;
		}
	}
	return target;
}

static const char *const XY_NAMES[] = { "x", "y" };
static const char *const XYZ_NAMES[] = { "x", "y", "z" };
static const char *const XYZW_NAMES[] = { "x", "y", "z", "w" };
static const char *const RECT_NAMES[] = { "x", "y", "w", "h" };
static const char *const TRANSFORM_2D_NAMES[] = { "xx", "xy", "yx", "yy", "ox", "oy" };
static const char *const PLANE_NAMES[] = { "x", "y", "z", "d" };
static const char *const AABB_NAMES[] = { "px", "py", "pz", "sx", "sy", "sz" };
static const char *const BASIS_NAMES[] = { "xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz" };
static const char *const TRANSFORM_3D_NAMES[] = { "xx", "xy", "xz", "yx", "yy", "yz", "zx", "zy", "zz", "xo", "yo", "zo" };
static const char *const PROJECTION_NAMES[] = { "xx", "xy", "xz", "xw", "yx", "yy", "yz", "yw", "zx", "zy", "zz", "zw", "xo", "yo", "zo", "wo" };

// Vectors and quaternions: the components in their declared order.
static constexpr auto VECTOR_COMPONENT = [](auto &p_value, int p_index) -> auto & {
	return p_value[p_index];
};
static constexpr auto RECT_COMPONENT = [](auto &p_rect, int p_index) -> auto & {
	return p_index < 2 ? p_rect.position[p_index] : p_rect.size[p_index - 2];
};

Vector2 fieldwise_assign(const Vector2 &p_target, const Vector2 &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, XY_NAMES, VECTOR_COMPONENT);
}

Vector2i fieldwise_assign(const Vector2i &p_target, const Vector2i &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, XY_NAMES, VECTOR_COMPONENT);
}

Rect2 fieldwise_assign(const Rect2 &p_target, const Rect2 &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, RECT_NAMES, RECT_COMPONENT);
}

Rect2i fieldwise_assign(const Rect2i &p_target, const Rect2i &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, RECT_NAMES, RECT_COMPONENT);
}

Vector3 fieldwise_assign(const Vector3 &p_target, const Vector3 &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, XYZ_NAMES, VECTOR_COMPONENT);
}

Vector3i fieldwise_assign(const Vector3i &p_target, const Vector3i &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, XYZ_NAMES, VECTOR_COMPONENT);
}

Transform2D fieldwise_assign(const Transform2D &p_target, const Transform2D &p_source, const String &p_field) {
	return _fieldwise_assign(
			p_target, p_source, p_field, TRANSFORM_2D_NAMES, [](auto &p_transform, int p_index) -> auto & {
				return p_transform.columns[p_index / 2][p_index % 2];
			});
}

Vector4 fieldwise_assign(const Vector4 &p_target, const Vector4 &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, XYZW_NAMES, VECTOR_COMPONENT);
}

Vector4i fieldwise_assign(const Vector4i &p_target, const Vector4i &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, XYZW_NAMES, VECTOR_COMPONENT);
}

Plane fieldwise_assign(const Plane &p_target, const Plane &p_source, const String &p_field) {
	return _fieldwise_assign(
			p_target, p_source, p_field, PLANE_NAMES, [](auto &p_plane, int p_index) -> auto & {
				return p_index < 3 ? p_plane.normal[p_index] : p_plane.d;
			});
}

Quaternion fieldwise_assign(const Quaternion &p_target, const Quaternion &p_source, const String &p_field) {
	return _fieldwise_assign(p_target, p_source, p_field, XYZW_NAMES, VECTOR_COMPONENT);
}

AABB fieldwise_assign(const AABB &p_target, const AABB &p_source, const String &p_field) {
	return _fieldwise_assign(
			p_target, p_source, p_field, AABB_NAMES, [](auto &p_aabb, int p_index) -> auto & {
				return p_index < 3 ? p_aabb.position[p_index] : p_aabb.size[p_index - 3];
			});
}

Basis fieldwise_assign(const Basis &p_target, const Basis &p_source, const String &p_field) {
	return _fieldwise_assign(
			p_target, p_source, p_field, BASIS_NAMES, [](auto &p_basis, int p_index) -> auto & {
				return p_basis.rows[p_index / 3][p_index % 3];
			});
}

Transform3D fieldwise_assign(const Transform3D &p_target, const Transform3D &p_source, const String &p_field) {
	return _fieldwise_assign(
			p_target, p_source, p_field, TRANSFORM_3D_NAMES, [](auto &p_transform, int p_index) -> auto & {
				return p_index < 9 ? p_transform.basis.rows[p_index / 3][p_index % 3] : p_transform.origin[p_index - 9];
			});
}

Projection fieldwise_assign(const Projection &p_target, const Projection &p_source, const String &p_field) {
	return _fieldwise_assign(
			p_target, p_source, p_field, PROJECTION_NAMES, [](auto &p_projection, int p_index) -> auto & {
				return p_projection.columns[p_index / 4][p_index % 4];
			});
}
