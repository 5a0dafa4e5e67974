#pragma once

#include "core/math/math_defs.h"

#include <cstdint>

// Exact integer and rational values for the convex hull. Every decision
// about a hull's shape is taken on grid points with these types: products
// are formed at full width and ratios are compared by cross products, so no
// comparison ever rounds. All are plain values; none allocates.

// A signed 128-bit integer in two's complement over two 64-bit words.
class Int128 {
public:
	uint64_t low = 0;
	uint64_t high = 0;

	Int128() {}
	Int128(uint64_t p_low, uint64_t p_high) :
			low(p_low), high(p_high) {}
	// Sign-extends.
	Int128(int64_t p_value) :
			low((uint64_t)p_value), high(p_value >= 0 ? 0 : ~(uint64_t)0) {}

	// Exact products of two 64-bit values.
	static Int128 mul(int64_t p_a, int64_t p_b);
	static Int128 mul(uint64_t p_a, uint64_t p_b);
	// The 256-bit product of two magnitudes, both read as unsigned 128-bit
	// numbers, as its low and high halves.
	static void mul_256(const Int128 &p_a, const Int128 &p_b, Int128 &r_low, Int128 &r_high);

	Int128 operator-() const {
		const uint64_t nlow = ~low + 1;
		return Int128(nlow, ~high + (nlow == 0 ? 1 : 0));
	}

	Int128 operator+(const Int128 &p_b) const {
		const uint64_t sum = low + p_b.low;
		return Int128(sum, high + p_b.high + (sum < low ? 1 : 0));
	}

	Int128 operator-(const Int128 &p_b) const {
		return *this + -p_b;
	}

	Int128 &operator+=(const Int128 &p_b) {
		*this = *this + p_b;
		return *this;
	}

	// The magnitudes are multiplied and the sign applied; the result keeps
	// the low 128 bits.
	Int128 operator*(int64_t p_b) const;
	// The same with an unsigned 64-bit factor.
	Int128 mul_truncated(uint64_t p_b) const;

	int32_t get_sign() const {
		return ((int64_t)high < 0) ? -1 : ((high || low) ? 1 : 0);
	}

	bool is_zero() const { return low == 0 && high == 0; }

	bool operator==(const Int128 &p_b) const { return low == p_b.low && high == p_b.high; }
	bool operator!=(const Int128 &p_b) const { return !(*this == p_b); }

	// Compares both values as unsigned 128-bit numbers: -1, 0 or 1.
	int32_t ucmp(const Int128 &p_b) const {
		if (high < p_b.high) {
			return -1;
		}
		if (high > p_b.high) {
			return 1;
		}
		if (low < p_b.low) {
			return -1;
		}
		if (low > p_b.low) {
			return 1;
		}
		return 0;
	}

	real_t to_scalar() const;
};

// A signed ratio of two 64-bit magnitudes. A zero denominator stands for an
// infinity (or NaN when the numerator is zero too).
class Rational64 {
public:
	uint64_t numerator = 0;
	uint64_t denominator = 0;
	int32_t sign = 0;

	Rational64() {}
	Rational64(int64_t p_numerator, int64_t p_denominator);

	bool is_nan() const { return sign == 0 && denominator == 0; }
	bool is_negative_infinity() const { return sign < 0 && denominator == 0; }

	// The difference of the signs when they differ, else -1, 0 or 1.
	int32_t compare(const Rational64 &p_b) const;
};

// A signed ratio of two 128-bit magnitudes. A value made from a single int64
// is marked so that its comparisons can use that integer directly.
class Rational128 {
public:
	Int128 numerator;
	Int128 denominator;
	int32_t sign = 0;
	bool is_int64 = false;

	Rational128() {}
	Rational128(int64_t p_value);
	Rational128(const Int128 &p_numerator, const Int128 &p_denominator);

	int32_t compare(const Rational128 &p_b) const;
	int32_t compare(int64_t p_b) const;

private:
	// sign times numerator, for a value made from one int64.
	int64_t _get_int64() const;
};

// An integer vector: the cross product of two grid points.
class Point64 {
public:
	int64_t x = 0;
	int64_t y = 0;
	int64_t z = 0;

	Point64() {}
	Point64(int64_t p_x, int64_t p_y, int64_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	bool is_zero() const { return x == 0 && y == 0 && z == 0; }

	int64_t dot(const Point64 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
};

// A grid point. index is the position of the input point it came from, or -1
// for a point that was not an input point.
class Point32 {
public:
	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;
	int32_t index = -1;

	Point32() {}
	Point32(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	// The position only; index is not compared.
	bool operator==(const Point32 &p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
	bool operator!=(const Point32 &p_b) const { return !(*this == p_b); }

	bool is_zero() const { return x == 0 && y == 0 && z == 0; }

	Point32 operator+(const Point32 &p_b) const { return Point32(x + p_b.x, y + p_b.y, z + p_b.z); }
	Point32 operator-(const Point32 &p_b) const { return Point32(x - p_b.x, y - p_b.y, z - p_b.z); }

	Point64 cross(const Point32 &p_b) const {
		return Point64((int64_t)y * p_b.z - (int64_t)z * p_b.y, (int64_t)z * p_b.x - (int64_t)x * p_b.z, (int64_t)x * p_b.y - (int64_t)y * p_b.x);
	}

	Point64 cross(const Point64 &p_b) const {
		return Point64(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x);
	}

	int64_t dot(const Point32 &p_b) const {
		return (int64_t)x * p_b.x + (int64_t)y * p_b.y + (int64_t)z * p_b.z;
	}

	int64_t dot(const Point64 &p_b) const {
		return x * p_b.x + y * p_b.y + z * p_b.z;
	}
};

// A point with rational coordinates x / denominator, y / denominator and
// z / denominator.
class RationalPoint {
public:
	Int128 x;
	Int128 y;
	Int128 z;
	Int128 denominator;

	RationalPoint() {}
	RationalPoint(const Int128 &p_x, const Int128 &p_y, const Int128 &p_z, const Int128 &p_denominator) :
			x(p_x), y(p_y), z(p_z), denominator(p_denominator) {}

	real_t xvalue() const { return x.to_scalar() / denominator.to_scalar(); }
	real_t yvalue() const { return y.to_scalar() / denominator.to_scalar(); }
	real_t zvalue() const { return z.to_scalar() / denominator.to_scalar(); }
};
