#pragma once

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

class String;
struct Vector2;

// Integer arithmetic of the integer vectors wraps on overflow. A quotient by
// zero is 0 and a remainder by zero is the dividend; the most negative value
// divided by -1 stays itself, with remainder 0. Callers that must refuse a
// zero divisor (the Variant operators) test it themselves.
namespace IntegerVector {
_FORCE_INLINE_ int32_t add(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a + (uint32_t)p_b);
}
_FORCE_INLINE_ int32_t sub(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a - (uint32_t)p_b);
}
_FORCE_INLINE_ int32_t mul(int32_t p_a, int32_t p_b) {
	return (int32_t)((uint32_t)p_a * (uint32_t)p_b);
}
_FORCE_INLINE_ int32_t neg(int32_t p_a) {
	return (int32_t)(0u - (uint32_t)p_a);
}
_FORCE_INLINE_ int32_t div(int32_t p_a, int32_t p_b) {
	if (p_b == 0) {
		return 0;
	}
	if (p_b == -1) {
		return neg(p_a);
	}
	return p_a / p_b;
}
_FORCE_INLINE_ int32_t mod(int32_t p_a, int32_t p_b) {
	if (p_b == 0) {
		return p_a;
	}
	if (p_b == -1) {
		return 0;
	}
	return p_a % p_b;
}
} // namespace IntegerVector

struct [[nodiscard]] Vector2i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
		};
		struct {
			int32_t width;
			int32_t height;
		};
		int32_t coord[2] = { 0, 0 };
	};

	_FORCE_INLINE_ int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 2);
		return coord[p_axis];
	}
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 2);
		return coord[p_axis];
	}

	// A tie gives AXIS_X.
	_FORCE_INLINE_ Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
	// A tie gives AXIS_Y.
	_FORCE_INLINE_ Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }

	Vector2i min(const Vector2i &p_vector2i) const { return Vector2i(MIN(x, p_vector2i.x), MIN(y, p_vector2i.y)); }
	Vector2i mini(int32_t p_scalar) const { return Vector2i(MIN(x, p_scalar), MIN(y, p_scalar)); }
	Vector2i max(const Vector2i &p_vector2i) const { return Vector2i(MAX(x, p_vector2i.x), MAX(y, p_vector2i.y)); }
	Vector2i maxi(int32_t p_scalar) const { return Vector2i(MAX(x, p_scalar), MAX(y, p_scalar)); }

	// The differences are taken in 32-bit arithmetic, the squares in 64 bits.
	double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }
	int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }

	Vector2i operator+(const Vector2i &p_v) const { return Vector2i(IntegerVector::add(x, p_v.x), IntegerVector::add(y, p_v.y)); }
	void operator+=(const Vector2i &p_v) { *this = *this + p_v; }
	Vector2i operator-(const Vector2i &p_v) const { return Vector2i(IntegerVector::sub(x, p_v.x), IntegerVector::sub(y, p_v.y)); }
	void operator-=(const Vector2i &p_v) { *this = *this - p_v; }
	Vector2i operator*(const Vector2i &p_v1) const { return Vector2i(IntegerVector::mul(x, p_v1.x), IntegerVector::mul(y, p_v1.y)); }
	Vector2i operator*(int32_t p_rvalue) const { return Vector2i(IntegerVector::mul(x, p_rvalue), IntegerVector::mul(y, p_rvalue)); }
	void operator*=(int32_t p_rvalue) { *this = *this * p_rvalue; }
	Vector2i operator/(const Vector2i &p_v1) const { return Vector2i(IntegerVector::div(x, p_v1.x), IntegerVector::div(y, p_v1.y)); }
	Vector2i operator/(int32_t p_rvalue) const { return Vector2i(IntegerVector::div(x, p_rvalue), IntegerVector::div(y, p_rvalue)); }
	void operator/=(int32_t p_rvalue) { *this = *this / p_rvalue; }
	Vector2i operator%(const Vector2i &p_v1) const { return Vector2i(IntegerVector::mod(x, p_v1.x), IntegerVector::mod(y, p_v1.y)); }
	Vector2i operator%(int32_t p_rvalue) const { return Vector2i(IntegerVector::mod(x, p_rvalue), IntegerVector::mod(y, p_rvalue)); }
	void operator%=(int32_t p_rvalue) { *this = *this % p_rvalue; }

	Vector2i operator-() const { return Vector2i(IntegerVector::neg(x), IntegerVector::neg(y)); }

	bool operator==(const Vector2i &p_vec2) const { return x == p_vec2.x && y == p_vec2.y; }
	bool operator!=(const Vector2i &p_vec2) const { return x != p_vec2.x || y != p_vec2.y; }

	bool operator<(const Vector2i &p_vec2) const { return (x == p_vec2.x) ? (y < p_vec2.y) : (x < p_vec2.x); }
	bool operator>(const Vector2i &p_vec2) const { return (x == p_vec2.x) ? (y > p_vec2.y) : (x > p_vec2.x); }
	bool operator<=(const Vector2i &p_vec2) const { return x == p_vec2.x ? (y <= p_vec2.y) : (x < p_vec2.x); }
	bool operator>=(const Vector2i &p_vec2) const { return x == p_vec2.x ? (y >= p_vec2.y) : (x > p_vec2.x); }

	int64_t length_squared() const;
	double length() const;

	real_t aspect() const { return (real_t)width / (real_t)height; }
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const;
	Vector2i clampi(int32_t p_min, int32_t p_max) const;
	Vector2i snapped(const Vector2i &p_step) const;
	Vector2i snappedi(int32_t p_step) const;

	operator String() const;
	operator Vector2() const;

	constexpr Vector2i() :
			x(0), y(0) {}
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
			x(p_x), y(p_y) {}
};

typedef Vector2i Size2i;
typedef Vector2i Point2i;
