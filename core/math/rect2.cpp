#include "core/math/rect2.h"

#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

bool Rect2::is_equal_approx(const Rect2 &p_rect) const {
	return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
}

bool Rect2::is_same(const Rect2 &p_rect) const {
	return position.is_same(p_rect.position) && size.is_same(p_rect.size);
}

bool Rect2::is_finite() const {
	return position.is_finite() && size.is_finite();
}

bool Rect2::intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos, Point2 *r_normal) const {
	if (unlikely(size.x < 0 || size.y < 0)) {
		ERR_PRINT(RECT2_NEGATIVE_SIZE_MESSAGE);
	}

	real_t min = 0, max = 1;
	int axis = 0;
	real_t sign = 0;

	for (int i = 0; i < 2; i++) {
		real_t seg_from = p_from[i];
		real_t seg_to = p_to[i];
		real_t box_begin = position[i];
		real_t box_end = box_begin + size[i];
		real_t cmin, cmax;
		real_t csign;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			real_t length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			real_t length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0;
		}

		if (cmin > min) {
			min = cmin;
			axis = i;
			sign = csign;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	Vector2 rel = p_to - p_from;

	if (r_normal) {
		Vector2 normal;
		normal[axis] = sign;
		*r_normal = normal;
	}

	if (r_pos) {
		*r_pos = p_from + rel * min;
	}

	return true;
}

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
	if (unlikely(size.x < 0 || size.y < 0 || p_rect.size.x < 0 || p_rect.size.y < 0)) {
		ERR_PRINT(RECT2_NEGATIVE_SIZE_MESSAGE);
	}

	// The corners of p_rect, transformed.
	const Vector2 xf_points[4] = {
		p_xform.xform(p_rect.position),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
		p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
		p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y + p_rect.size.y)),
	};

	// This rectangle's own axes first: every transformed corner on the far
	// side of one bound separates the two. A corner lying on the bound does
	// not count as inside.
	const Vector2 end = position + size;
	auto any_corner = [&xf_points](auto p_inside) {
		for (const Vector2 &point : xf_points) {
			if (p_inside(point)) {
				return true;
			}
		}
		return false;
	};
	if (!any_corner([&](const Vector2 &p_point) { return p_point.y > position.y; }) ||
			!any_corner([&](const Vector2 &p_point) { return p_point.y < end.y; }) ||
			!any_corner([&](const Vector2 &p_point) { return p_point.x > position.x; }) ||
			!any_corner([&](const Vector2 &p_point) { return p_point.x < end.x; })) {
		return false;
	}

	// Then the two axes of the transform: project both sets of corners and
	// look for a gap between the ranges (touching ranges overlap).
	const Vector2 own_points[4] = {
		position,
		Vector2(end.x, position.y),
		Vector2(position.x, end.y),
		end,
	};
	auto project = [](const Vector2 (&p_points)[4], const Vector2 &p_axis, real_t &r_min, real_t &r_max) {
		r_min = p_points[0].dot(p_axis);
		r_max = r_min;
		for (int i = 1; i < 4; i++) {
			real_t dp = p_points[i].dot(p_axis);
			r_min = MIN(dp, r_min);
			r_max = MAX(dp, r_max);
		}
	};

	for (int axis_index = 0; axis_index < 2; axis_index++) {
		const Vector2 axis = p_xform.columns[axis_index];
		real_t min_a, max_a, min_b, max_b;
		project(own_points, axis, min_a, max_a);
		project(xf_points, axis, min_b, max_b);
		if (min_a > max_b || min_b > max_a) {
			return false;
		}
	}

	return true;
}

Rect2::operator String() const {
	return "[P: " + position.operator String() + ", S: " + size.operator String() + "]";
}

Rect2::operator Rect2i() const {
	return Rect2i(Vector2i(position), Vector2i(size));
}
