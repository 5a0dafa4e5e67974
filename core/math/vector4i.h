#pragma once

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2i.h"

class String;
struct Vector4;

struct [[nodiscard]] Vector4i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
			int32_t w;
		};
		int32_t coord[4] = { 0, 0, 0, 0 };
	};

	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 4);
		return coord[p_axis];
	}
	_FORCE_INLINE_ int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 4);
		return coord[p_axis];
	}

	// Ties go to the later axis.
	Vector4i::Axis min_axis_index() const;
	// Ties go to the earlier axis.
	Vector4i::Axis max_axis_index() const;

	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const;
	Vector4i clampi(int32_t p_min, int32_t p_max) const;
	Vector4i snapped(const Vector4i &p_step) const;
	Vector4i snappedi(int32_t p_step) const;

	// Wrapping arithmetic; see IntegerVector for division and remainder by 0.
	Vector4i operator+(const Vector4i &p_v) const { return Vector4i(IntegerVector::add(x, p_v.x), IntegerVector::add(y, p_v.y), IntegerVector::add(z, p_v.z), IntegerVector::add(w, p_v.w)); }
	Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	Vector4i operator-(const Vector4i &p_v) const { return Vector4i(IntegerVector::sub(x, p_v.x), IntegerVector::sub(y, p_v.y), IntegerVector::sub(z, p_v.z), IntegerVector::sub(w, p_v.w)); }
	Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	Vector4i operator*(const Vector4i &p_v) const { return Vector4i(IntegerVector::mul(x, p_v.x), IntegerVector::mul(y, p_v.y), IntegerVector::mul(z, p_v.z), IntegerVector::mul(w, p_v.w)); }
	Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	Vector4i operator/(const Vector4i &p_v) const { return Vector4i(IntegerVector::div(x, p_v.x), IntegerVector::div(y, p_v.y), IntegerVector::div(z, p_v.z), IntegerVector::div(w, p_v.w)); }
	Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	Vector4i operator%(const Vector4i &p_v) const { return Vector4i(IntegerVector::mod(x, p_v.x), IntegerVector::mod(y, p_v.y), IntegerVector::mod(z, p_v.z), IntegerVector::mod(w, p_v.w)); }
	Vector4i &operator%=(const Vector4i &p_v) { return *this = *this % p_v; }

	Vector4i operator*(int32_t p_scalar) const { return *this * Vector4i(p_scalar, p_scalar, p_scalar, p_scalar); }
	Vector4i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	Vector4i operator/(int32_t p_scalar) const { return *this / Vector4i(p_scalar, p_scalar, p_scalar, p_scalar); }
	Vector4i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	Vector4i operator%(int32_t p_scalar) const { return *this % Vector4i(p_scalar, p_scalar, p_scalar, p_scalar); }
	Vector4i &operator%=(int32_t p_scalar) { return *this = *this % p_scalar; }

	Vector4i operator-() const { return Vector4i(IntegerVector::neg(x), IntegerVector::neg(y), IntegerVector::neg(z), IntegerVector::neg(w)); }

	bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	bool operator!=(const Vector4i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z || w != p_v.w; }
	bool operator<(const Vector4i &p_v) const {
		if (x != p_v.x) {
			return x < p_v.x;
		}
		if (y != p_v.y) {
			return y < p_v.y;
		}
		if (z != p_v.z) {
			return z < p_v.z;
		}
		return w < p_v.w;
	}
	bool operator>(const Vector4i &p_v) const { return p_v < *this; }
	bool operator<=(const Vector4i &p_v) const { return !(p_v < *this); }
	bool operator>=(const Vector4i &p_v) const { return !(*this < p_v); }

	operator String() const;
	operator Vector4() const;

	constexpr Vector4i() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Truncates each component toward zero.
	explicit Vector4i(const Vector4 &p_vec4);
};
