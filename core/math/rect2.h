#pragma once

#include "core/error/error_macros.h"
#include "core/math/vector2.h"

class String;
struct Rect2i;
struct Transform2D;

// The four sides of a rectangle, as grow_side takes them. The underlying
// type is fixed because callers pass any 32-bit value through it; one that
// names no side is legal and simply matches none.
enum Side : int {
	SIDE_LEFT,
	SIDE_TOP,
	SIDE_RIGHT,
	SIDE_BOTTOM,
};

// A negative size is not corrected: the operations that depend on the sign of
// the size say so and then compute with the values as they are.
#define RECT2_NEGATIVE_SIZE_MESSAGE "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size."

struct [[nodiscard]] Rect2 {
	Point2 position;
	Size2 size;

	const Vector2 &get_position() const { return position; }
	void set_position(const Vector2 &p_pos) { position = p_pos; }
	const Vector2 &get_size() const { return size; }
	void set_size(const Vector2 &p_size) { size = p_size; }

	real_t get_area() const { return size.width * size.height; }

	_FORCE_INLINE_ Vector2 get_center() const { return position + (size * 0.5f); }

	// Without borders, rectangles that only touch do not intersect.
	inline bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const {
		if (unlikely(size.x < 0 || size.y < 0 || p_rect.size.x < 0 || p_rect.size.y < 0)) {
			ERR_PRINT(RECT2_NEGATIVE_SIZE_MESSAGE);
		}
		if (p_include_borders) {
			if (position.x > (p_rect.position.x + p_rect.size.width)) {
				return false;
			}
			if ((position.x + size.width) < p_rect.position.x) {
				return false;
			}
			if (position.y > (p_rect.position.y + p_rect.size.height)) {
				return false;
			}
			if ((position.y + size.height) < p_rect.position.y) {
				return false;
			}
		} else {
			if (position.x >= (p_rect.position.x + p_rect.size.width)) {
				return false;
			}
			if ((position.x + size.width) <= p_rect.position.x) {
				return false;
			}
			if (position.y >= (p_rect.position.y + p_rect.size.height)) {
				return false;
			}
			if ((position.y + size.height) <= p_rect.position.y) {
				return false;
			}
		}
		return true;
	}

	// Inclusive on every edge.
	inline bool encloses(const Rect2 &p_rect) const {
		if (unlikely(size.x < 0 || size.y < 0 || p_rect.size.x < 0 || p_rect.size.y < 0)) {
			ERR_PRINT(RECT2_NEGATIVE_SIZE_MESSAGE);
		}
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
				((p_rect.position.x + p_rect.size.x) <= (position.x + size.x)) &&
				((p_rect.position.y + p_rect.size.y) <= (position.y + size.y));
	}

	_FORCE_INLINE_ bool has_area() const {
		return size.x > 0.0f && size.y > 0.0f;
	}

	// The overlap, or the all-zero rectangle when the two only touch or are
	// apart. The size test is the one of intersects, reported under its name.
	inline Rect2 intersection(const Rect2 &p_rect) const {
		Rect2 new_rect = p_rect;
		if (!intersects(new_rect)) {
			return Rect2();
		}
		new_rect.position = p_rect.position.max(position);
		Point2 p_rect_end = p_rect.position + p_rect.size;
		Point2 end = position + size;
		new_rect.size = p_rect_end.min(end) - new_rect.position;
		return new_rect;
	}

	inline Rect2 merge(const Rect2 &p_rect) const {
		if (unlikely(size.x < 0 || size.y < 0 || p_rect.size.x < 0 || p_rect.size.y < 0)) {
			ERR_PRINT(RECT2_NEGATIVE_SIZE_MESSAGE);
		}
		Rect2 new_rect;
		new_rect.position = p_rect.position.min(position);
		new_rect.size = (p_rect.position + p_rect.size).max(position + size);
		new_rect.size = new_rect.size - new_rect.position;
		return new_rect;
	}

	// Half-open: the left and top edges are inside, the right and bottom
	// edges outside.
	inline bool has_point(const Point2 &p_point) const {
		if (unlikely(size.x < 0 || size.y < 0)) {
			ERR_PRINT(RECT2_NEGATIVE_SIZE_MESSAGE);
		}
		if (p_point.x < position.x) {
			return false;
		}
		if (p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= (position.x + size.x)) {
			return false;
		}
		if (p_point.y >= (position.y + size.y)) {
			return false;
		}
		return true;
	}

	bool is_equal_approx(const Rect2 &p_rect) const;
	bool is_same(const Rect2 &p_rect) const;
	bool is_finite() const;

	bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	inline Rect2 grow(real_t p_amount) const {
		Rect2 g = *this;
		g.position.x -= p_amount;
		g.position.y -= p_amount;
		g.size.width += p_amount * 2;
		g.size.height += p_amount * 2;
		return g;
	}

	// Any value other than the four sides leaves the rectangle as it is.
	inline Rect2 grow_side(Side p_side, real_t p_amount) const {
		Rect2 g = *this;
		switch (p_side) {
			case SIDE_LEFT:
				g.position.x -= p_amount;
				g.size.x += p_amount;
				break;
			case SIDE_TOP:
				g.position.y -= p_amount;
				g.size.y += p_amount;
				break;
			case SIDE_RIGHT:
				g.size.x += p_amount;
				break;
			case SIDE_BOTTOM:
				g.size.y += p_amount;
				break;
		}
		return g;
	}

	inline Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
		Rect2 g = *this;
		g.position.x -= p_left;
		g.position.y -= p_top;
		g.size.width += p_left + p_right;
		g.size.height += p_top + p_bottom;
		return g;
	}

	_FORCE_INLINE_ Rect2 expand(const Vector2 &p_vector) const {
		Rect2 r = *this;
		r.expand_to(p_vector);
		return r;
	}

	inline void expand_to(const Vector2 &p_vector) {
		if (unlikely(size.x < 0 || size.y < 0)) {
			ERR_PRINT(RECT2_NEGATIVE_SIZE_MESSAGE);
		}
		Vector2 begin = position;
		Vector2 end = position + size;

		if (p_vector.x < begin.x) {
			begin.x = p_vector.x;
		}
		if (p_vector.y < begin.y) {
			begin.y = p_vector.y;
		}
		if (p_vector.x > end.x) {
			end.x = p_vector.x;
		}
		if (p_vector.y > end.y) {
			end.y = p_vector.y;
		}

		position = begin;
		size = end - begin;
	}

	// The same area with a non-negative size.
	_FORCE_INLINE_ Rect2 abs() const {
		return Rect2(position + size.minf(0), size.abs());
	}

	// The corner farthest along the direction; a zero component picks the
	// position's side.
	_FORCE_INLINE_ Vector2 get_support(const Vector2 &p_direction) const {
		Vector2 support = position;
		if (p_direction.x > 0.0f) {
			support.x += size.x;
		}
		if (p_direction.y > 0.0f) {
			support.y += size.y;
		}
		return support;
	}

	Vector2 get_end() const { return position + size; }
	void set_end(const Vector2 &p_end) { size = p_end - position; }

	// Clips the segment against the two slabs. The outputs are optional and
	// written only on a hit; a segment that starts inside gives the zero
	// normal.
	bool intersects_segment(const Point2 &p_from, const Point2 &p_to, Point2 *r_pos = nullptr, Point2 *r_normal = nullptr) const;

	// Whether this rectangle overlaps p_rect once p_rect is transformed by
	// p_xform, by separating axes.
	bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;

	operator String() const;
	operator Rect2i() const;

	Rect2() {}
	Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
			position(Point2(p_x, p_y)),
			size(Size2(p_width, p_height)) {
	}
	Rect2(const Point2 &p_pos, const Size2 &p_size) :
			position(p_pos),
			size(p_size) {
	}
};
