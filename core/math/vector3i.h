#pragma once

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2i.h"

class String;
struct Vector3;

struct [[nodiscard]] Vector3i {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
		};
		int32_t coord[3] = { 0, 0, 0 };
	};

	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 3);
		return coord[p_axis];
	}
	_FORCE_INLINE_ int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 3);
		return coord[p_axis];
	}

	// Ties go to the later axis.
	Vector3i::Axis min_axis_index() const {
		return MIN(x, y) < z ? (x < y ? AXIS_X : AXIS_Y) : AXIS_Z;
	}
	// Ties go to the earlier axis.
	Vector3i::Axis max_axis_index() const {
		return MAX(x, y) < z ? AXIS_Z : (x < y ? AXIS_Y : AXIS_X);
	}

	Vector3i min(const Vector3i &p_vector3i) const { return Vector3i(MIN(x, p_vector3i.x), MIN(y, p_vector3i.y), MIN(z, p_vector3i.z)); }
	Vector3i mini(int32_t p_scalar) const { return Vector3i(MIN(x, p_scalar), MIN(y, p_scalar), MIN(z, p_scalar)); }
	Vector3i max(const Vector3i &p_vector3i) const { return Vector3i(MAX(x, p_vector3i.x), MAX(y, p_vector3i.y), MAX(z, p_vector3i.z)); }
	Vector3i maxi(int32_t p_scalar) const { return Vector3i(MAX(x, p_scalar), MAX(y, p_scalar), MAX(z, p_scalar)); }

	int64_t length_squared() const;
	double length() const;
	// The differences are taken in 64 bits, so they cannot wrap.
	int64_t distance_squared_to(const Vector3i &p_to) const;
	double distance_to(const Vector3i &p_to) const;

	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const;
	Vector3i clampi(int32_t p_min, int32_t p_max) const;
	Vector3i snapped(const Vector3i &p_step) const;
	Vector3i snappedi(int32_t p_step) const;

	// Wrapping arithmetic; see IntegerVector for division and remainder by 0.
	Vector3i operator+(const Vector3i &p_v) const { return Vector3i(IntegerVector::add(x, p_v.x), IntegerVector::add(y, p_v.y), IntegerVector::add(z, p_v.z)); }
	Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	Vector3i operator-(const Vector3i &p_v) const { return Vector3i(IntegerVector::sub(x, p_v.x), IntegerVector::sub(y, p_v.y), IntegerVector::sub(z, p_v.z)); }
	Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	Vector3i operator*(const Vector3i &p_v) const { return Vector3i(IntegerVector::mul(x, p_v.x), IntegerVector::mul(y, p_v.y), IntegerVector::mul(z, p_v.z)); }
	Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	Vector3i operator/(const Vector3i &p_v) const { return Vector3i(IntegerVector::div(x, p_v.x), IntegerVector::div(y, p_v.y), IntegerVector::div(z, p_v.z)); }
	Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	Vector3i operator%(const Vector3i &p_v) const { return Vector3i(IntegerVector::mod(x, p_v.x), IntegerVector::mod(y, p_v.y), IntegerVector::mod(z, p_v.z)); }
	Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }

	Vector3i operator*(int32_t p_scalar) const { return *this * Vector3i(p_scalar, p_scalar, p_scalar); }
	Vector3i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	Vector3i operator/(int32_t p_scalar) const { return *this / Vector3i(p_scalar, p_scalar, p_scalar); }
	Vector3i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	Vector3i operator%(int32_t p_scalar) const { return *this % Vector3i(p_scalar, p_scalar, p_scalar); }
	Vector3i &operator%=(int32_t p_scalar) { return *this = *this % p_scalar; }

	Vector3i operator-() const { return Vector3i(IntegerVector::neg(x), IntegerVector::neg(y), IntegerVector::neg(z)); }

	bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	bool operator<(const Vector3i &p_v) const {
		if (x == p_v.x) {
			return y == p_v.y ? z < p_v.z : y < p_v.y;
		}
		return x < p_v.x;
	}
	bool operator>(const Vector3i &p_v) const {
		if (x == p_v.x) {
			return y == p_v.y ? z > p_v.z : y > p_v.y;
		}
		return x > p_v.x;
	}
	bool operator<=(const Vector3i &p_v) const { return !(*this > p_v); }
	bool operator>=(const Vector3i &p_v) const { return !(*this < p_v); }

	operator String() const;
	operator Vector3() const;

	constexpr Vector3i() :
			x(0), y(0), z(0) {}
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
};
