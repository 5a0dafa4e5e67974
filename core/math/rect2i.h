#pragma once

#include "core/error/error_macros.h"
#include "core/math/rect2.h"
#include "core/math/vector2i.h"

class String;

#define RECT2I_NEGATIVE_SIZE_MESSAGE "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size."

// Sums and differences of the components wrap in 32 bits, as the integer
// vectors do.
struct [[nodiscard]] Rect2i {
	Point2i position;
	Size2i size;

	const Point2i &get_position() const { return position; }
	void set_position(const Point2i &p_position) { position = p_position; }
	const Size2i &get_size() const { return size; }
	void set_size(const Size2i &p_size) { size = p_size; }

	// Formed in 64 bits so that a large rectangle does not wrap.
	int64_t get_area() const { return (int64_t)size.width * (int64_t)size.height; }

	// The half size truncates toward zero.
	_FORCE_INLINE_ Vector2i get_center() const { return position + (size / 2); }

	// Rectangles that only touch do not intersect.
	inline bool intersects(const Rect2i &p_rect) const {
		if (unlikely(size.x < 0 || size.y < 0 || p_rect.size.x < 0 || p_rect.size.y < 0)) {
			ERR_PRINT(RECT2I_NEGATIVE_SIZE_MESSAGE);
		}
		const Point2i end = get_end();
		const Point2i other_end = p_rect.get_end();
		if (position.x >= other_end.x) {
			return false;
		}
		if (end.x <= p_rect.position.x) {
			return false;
		}
		if (position.y >= other_end.y) {
			return false;
		}
		if (end.y <= p_rect.position.y) {
			return false;
		}
		return true;
	}

	// Inclusive on every edge.
	inline bool encloses(const Rect2i &p_rect) const {
		if (unlikely(size.x < 0 || size.y < 0 || p_rect.size.x < 0 || p_rect.size.y < 0)) {
			ERR_PRINT(RECT2I_NEGATIVE_SIZE_MESSAGE);
		}
		const Point2i end = get_end();
		const Point2i other_end = p_rect.get_end();
		return (p_rect.position.x >= position.x) && (p_rect.position.y >= position.y) &&
				(other_end.x <= end.x) && (other_end.y <= end.y);
	}

	_FORCE_INLINE_ bool has_area() const {
		return size.x > 0 && size.y > 0;
	}

	// The overlap, or the all-zero rectangle when the two only touch or are
	// apart. The size test is the one of intersects, reported under its name.
	inline Rect2i intersection(const Rect2i &p_rect) const {
		Rect2i new_rect = p_rect;
		if (!intersects(new_rect)) {
			return Rect2i();
		}
		new_rect.position = p_rect.position.max(position);
		const Point2i p_rect_end = p_rect.get_end();
		const Point2i end = get_end();
		new_rect.size = p_rect_end.min(end) - new_rect.position;
		return new_rect;
	}

	inline Rect2i merge(const Rect2i &p_rect) const {
		if (unlikely(size.x < 0 || size.y < 0 || p_rect.size.x < 0 || p_rect.size.y < 0)) {
			ERR_PRINT(RECT2I_NEGATIVE_SIZE_MESSAGE);
		}
		Rect2i new_rect;
		new_rect.position = p_rect.position.min(position);
		new_rect.size = p_rect.get_end().max(get_end());
		new_rect.size = new_rect.size - new_rect.position;
		return new_rect;
	}

	// Half-open: the left and top edges are inside, the right and bottom
	// edges outside.
	inline bool has_point(const Point2i &p_point) const {
		if (unlikely(size.x < 0 || size.y < 0)) {
			ERR_PRINT(RECT2I_NEGATIVE_SIZE_MESSAGE);
		}
		const Point2i end = get_end();
		if (p_point.x < position.x) {
			return false;
		}
		if (p_point.y < position.y) {
			return false;
		}
		if (p_point.x >= end.x) {
			return false;
		}
		if (p_point.y >= end.y) {
			return false;
		}
		return true;
	}

	bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
	bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

	Rect2i grow(int32_t p_amount) const {
		Rect2i g = *this;
		g.position -= Vector2i(p_amount, p_amount);
		const int32_t twice = IntegerVector::mul(p_amount, 2);
		g.size += Vector2i(twice, twice);
		return g;
	}

	// Any value other than the four sides leaves the rectangle as it is.
	inline Rect2i grow_side(Side p_side, int32_t p_amount) const {
		Rect2i g = *this;
		switch (p_side) {
			case SIDE_LEFT:
				g.position.x = IntegerVector::sub(g.position.x, p_amount);
				g.size.x = IntegerVector::add(g.size.x, p_amount);
				break;
			case SIDE_TOP:
				g.position.y = IntegerVector::sub(g.position.y, p_amount);
				g.size.y = IntegerVector::add(g.size.y, p_amount);
				break;
			case SIDE_RIGHT:
				g.size.x = IntegerVector::add(g.size.x, p_amount);
				break;
			case SIDE_BOTTOM:
				g.size.y = IntegerVector::add(g.size.y, p_amount);
				break;
		}
		return g;
	}

	inline Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
		Rect2i g = *this;
		g.position -= Vector2i(p_left, p_top);
		g.size += Vector2i(IntegerVector::add(p_left, p_right), IntegerVector::add(p_top, p_bottom));
		return g;
	}

	_FORCE_INLINE_ Rect2i expand(const Vector2i &p_vector) const {
		Rect2i r = *this;
		r.expand_to(p_vector);
		return r;
	}

	inline void expand_to(const Point2i &p_vector) {
		if (unlikely(size.x < 0 || size.y < 0)) {
			ERR_PRINT(RECT2I_NEGATIVE_SIZE_MESSAGE);
		}
		Point2i begin = position;
		Point2i end = get_end();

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

	// The same area with a non-negative size. The most negative size has no
	// positive counterpart in 32 bits and stays as it is.
	_FORCE_INLINE_ Rect2i abs() const {
		Rect2i r = *this;
		for (int i = 0; i < 2; i++) {
			if (size[i] < 0) {
				r.position[i] = IntegerVector::add(position[i], size[i]);
				r.size[i] = IntegerVector::neg(size[i]);
			}
		}
		return r;
	}

	_FORCE_INLINE_ Point2i get_end() const { return position + size; }
	void set_end(const Vector2i &p_end) { size = p_end - position; }

	operator String() const;
	operator Rect2() const;

	Rect2i() {}
	Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) :
			position(Point2i(p_x, p_y)),
			size(Size2i(p_width, p_height)) {
	}
	Rect2i(const Point2i &p_pos, const Size2i &p_size) :
			position(p_pos),
			size(p_size) {
	}
};
