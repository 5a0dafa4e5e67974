#pragma once

// Scalar helpers of the math library: the element-wise rules that every
// vector, rectangle, transform and colour type applies to its components,
// and the free functions of the Math namespace.

#include "core/math/math_defs.h"

#include <cmath>
#include <cstdint>

namespace Math {

// Thin wrappers so that the math types call one name for float and double.
_FORCE_INLINE_ double sin(double p_x) {
	return ::sin(p_x);
}
_FORCE_INLINE_ float sin(float p_x) {
	return ::sinf(p_x);
}
_FORCE_INLINE_ double cos(double p_x) {
	return ::cos(p_x);
}
_FORCE_INLINE_ float cos(float p_x) {
	return ::cosf(p_x);
}
_FORCE_INLINE_ double tan(double p_x) {
	return ::tan(p_x);
}
_FORCE_INLINE_ float tan(float p_x) {
	return ::tanf(p_x);
}
_FORCE_INLINE_ double asin(double p_x) {
	return ::asin(p_x);
}
_FORCE_INLINE_ float asin(float p_x) {
	return ::asinf(p_x);
}
_FORCE_INLINE_ double atan(double p_x) {
	return ::atan(p_x);
}
_FORCE_INLINE_ float atan(float p_x) {
	return ::atanf(p_x);
}
_FORCE_INLINE_ double atan2(double p_y, double p_x) {
	return ::atan2(p_y, p_x);
}
_FORCE_INLINE_ float atan2(float p_y, float p_x) {
	return ::atan2f(p_y, p_x);
}
_FORCE_INLINE_ double sqrt(double p_x) {
	return ::sqrt(p_x);
}
_FORCE_INLINE_ float sqrt(float p_x) {
	return ::sqrtf(p_x);
}
_FORCE_INLINE_ double fmod(double p_x, double p_y) {
	return ::fmod(p_x, p_y);
}
_FORCE_INLINE_ float fmod(float p_x, float p_y) {
	return ::fmodf(p_x, p_y);
}
_FORCE_INLINE_ double pow(double p_x, double p_y) {
	return ::pow(p_x, p_y);
}
_FORCE_INLINE_ float pow(float p_x, float p_y) {
	return ::powf(p_x, p_y);
}
_FORCE_INLINE_ double exp(double p_x) {
	return ::exp(p_x);
}
_FORCE_INLINE_ float exp(float p_x) {
	return ::expf(p_x);
}
_FORCE_INLINE_ double log(double p_x) {
	return ::log(p_x);
}
_FORCE_INLINE_ float log(float p_x) {
	return ::logf(p_x);
}

// Arc cosine for angles between directions: a dot product that rounding
// pushed just outside -1..1 gives 0 or pi instead of NaN.
_FORCE_INLINE_ double acos(double p_x) {
	return p_x < -1 ? (double)Math_PI : (p_x > 1 ? 0.0 : ::acos(p_x));
}
_FORCE_INLINE_ float acos(float p_x) {
	return p_x < -1 ? Math_PI : (p_x > 1 ? 0.0f : ::acosf(p_x));
}

// Floor, ceiling and nearest (halves away from zero).
_FORCE_INLINE_ double floor(double p_x) {
	return ::floor(p_x);
}
_FORCE_INLINE_ float floor(float p_x) {
	return ::floorf(p_x);
}
_FORCE_INLINE_ double ceil(double p_x) {
	return ::ceil(p_x);
}
_FORCE_INLINE_ float ceil(float p_x) {
	return ::ceilf(p_x);
}
_FORCE_INLINE_ double round(double p_x) {
	return ::round(p_x);
}
_FORCE_INLINE_ float round(float p_x) {
	return ::roundf(p_x);
}

_FORCE_INLINE_ double abs(double p_x) {
	return ::fabs(p_x);
}
_FORCE_INLINE_ float abs(float p_x) {
	return ::fabsf(p_x);
}
// The most negative value has no positive counterpart; it comes back as it
// is (two's complement wrap) instead of overflowing.
_FORCE_INLINE_ int32_t abs(int32_t p_x) {
	return p_x < 0 ? (int32_t)(0u - (uint32_t)p_x) : p_x;
}
_FORCE_INLINE_ int64_t abs(int64_t p_x) {
	return p_x < 0 ? (int64_t)(0ull - (uint64_t)p_x) : p_x;
}

_FORCE_INLINE_ bool is_nan(double p_x) {
	return std::isnan(p_x);
}
_FORCE_INLINE_ bool is_nan(float p_x) {
	return std::isnan(p_x);
}
_FORCE_INLINE_ bool is_inf(double p_x) {
	return std::isinf(p_x);
}
_FORCE_INLINE_ bool is_inf(float p_x) {
	return std::isinf(p_x);
}
_FORCE_INLINE_ bool is_finite(double p_x) {
	return std::isfinite(p_x);
}
_FORCE_INLINE_ bool is_finite(float p_x) {
	return std::isfinite(p_x);
}

// Approximate equality. The tolerance scales with the first operand only and
// never drops below the absolute floor, so the relation is not symmetric.
_FORCE_INLINE_ bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = APPROX_EPSILON * abs(p_a);
	if (tolerance < APPROX_EPSILON) {
		tolerance = APPROX_EPSILON;
	}
	return abs(p_a - p_b) < tolerance;
}

_FORCE_INLINE_ bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = 0.00001 * abs(p_a);
	if (tolerance < 0.00001) {
		tolerance = 0.00001;
	}
	return abs(p_a - p_b) < tolerance;
}

_FORCE_INLINE_ bool is_zero_approx(float p_x) {
	return abs(p_x) < APPROX_EPSILON;
}
_FORCE_INLINE_ bool is_zero_approx(double p_x) {
	return abs(p_x) < 0.00001;
}

// Exact identity in which NaN matches NaN.
_FORCE_INLINE_ bool is_same(float p_a, float p_b) {
	return p_a == p_b || (is_nan(p_a) && is_nan(p_b));
}
_FORCE_INLINE_ bool is_same(double p_a, double p_b) {
	return p_a == p_b || (is_nan(p_a) && is_nan(p_b));
}

// 1, -1 or 0; zero and NaN give 0.
template <typename T>
constexpr T sign(T p_x) {
	return p_x > T(0) ? T(1) : (p_x < T(0) ? T(-1) : T(0));
}

// Real to integer conversion of the integer vectors and rectangles: toward
// zero, saturating at the ends of the int32 range, NaN giving 0 (a plain cast
// would be undefined for those).
_FORCE_INLINE_ int32_t float_to_int32(double p_x) {
	if (!(p_x > -2147483649.0)) {
		return is_nan(p_x) ? 0 : INT32_MIN;
	}
	if (p_x >= 2147483648.0) {
		return INT32_MAX;
	}
	return (int32_t)p_x;
}

_FORCE_INLINE_ double lerp(double p_from, double p_to, double p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}
_FORCE_INLINE_ float lerp(float p_from, float p_to, float p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}

// floor(value / step + 0.5) * step; a zero step leaves the value as it is.
double snapped(double p_value, double p_step);

// Modulo with the sign of the divisor (+0, never -0, for a zero result).
float fposmod(float p_x, float p_y);
double fposmod(double p_x, double p_y);
// Integer modulo with the sign of the divisor; a zero divisor is reported
// and gives 0.
int64_t posmod(int64_t p_x, int64_t p_y);

double ease(double p_x, double p_curve);
int step_decimals(double p_step);
int range_step_decimals(double p_step);
uint32_t larger_prime(uint32_t p_value);

// Interpolates along the shorter arc.
float lerp_angle(float p_from, float p_to, float p_weight);

// Catmull-Rom segment from p_from to p_to.
_FORCE_INLINE_ float cubic_interpolate(float p_from, float p_to, float p_pre, float p_post, float p_weight) {
	return 0.5f *
			((p_from * 2.0f) +
					(-p_pre + p_to) * p_weight +
					(2.0f * p_pre - 5.0f * p_from + 4.0f * p_to - p_post) * (p_weight * p_weight) +
					(-p_pre + 3.0f * p_from - 3.0f * p_to + p_post) * (p_weight * p_weight * p_weight));
}

// Catmull-Rom with uneven key times (Barry-Goldman); each time difference
// that is zero falls back to a fixed weight instead of dividing by it.
float cubic_interpolate_in_time(float p_from, float p_to, float p_pre, float p_post, float p_weight, float p_to_t, float p_pre_t, float p_post_t);

_FORCE_INLINE_ float bezier_interpolate(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	float omt = 1.0f - p_t;
	float omt2 = omt * omt;
	float omt3 = omt2 * omt;
	float t2 = p_t * p_t;
	float t3 = t2 * p_t;
	return p_start * omt3 + p_control_1 * omt2 * p_t * 3.0f + p_control_2 * omt * t2 * 3.0f + p_end * t3;
}

_FORCE_INLINE_ float bezier_derivative(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	float omt = 1.0f - p_t;
	float omt2 = omt * omt;
	float t2 = p_t * p_t;
	return (p_control_1 - p_start) * 3.0f * omt2 + (p_control_2 - p_control_1) * 6.0f * omt * p_t + (p_end - p_control_2) * 3.0f * t2;
}

// Random numbers from the process-wide default generator. Its sequence is the
// same in every run until something seeds or randomizes it. It has no lock:
// one thread at a time.
void seed(uint64_t p_seed);
void randomize();
uint32_t rand();
double random(double p_from, double p_to);
float random(float p_from, float p_to);
// Both bounds included, in either order; equal bounds draw nothing.
int random(int p_from, int p_to);
// Normally distributed, in double precision throughout.
double randfn(double p_mean, double p_deviation);
// One draw from a temporary generator started from r_seed; the default
// generator is not touched. r_seed receives the temporary generator's seed,
// which a draw does not change, so the same seed gives the same value again.
uint32_t rand_from_seed(uint64_t &r_seed);

} // namespace Math
