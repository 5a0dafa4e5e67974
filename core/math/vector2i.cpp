#include "core/math/vector2i.h"

#include "core/math/vector2.h"
#include "core/string/ustring.h"

// Sum of the squares in unsigned 64-bit arithmetic: it holds the largest
// case, (-2^31)^2 + (-2^31)^2 = 2^63, without signed overflow.
static _FORCE_INLINE_ uint64_t _length_squared_u64(int32_t p_x, int32_t p_y) {
	return (uint64_t)((int64_t)p_x * p_x) + (uint64_t)((int64_t)p_y * p_y);
}

int64_t Vector2i::length_squared() const {
	return (int64_t)_length_squared_u64(x, y);
}

double Vector2i::length() const {
	return Math::sqrt((double)_length_squared_u64(x, y));
}

Vector2i Vector2i::clamp(const Vector2i &p_min, const Vector2i &p_max) const {
	return Vector2i(
			CLAMP(x, p_min.x, p_max.x),
			CLAMP(y, p_min.y, p_max.y));
}

Vector2i Vector2i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector2i(
			CLAMP(x, p_min, p_max),
			CLAMP(y, p_min, p_max));
}

Vector2i Vector2i::snapped(const Vector2i &p_step) const {
	return Vector2i(
			Math::float_to_int32(Math::snapped((double)x, (double)p_step.x)),
			Math::float_to_int32(Math::snapped((double)y, (double)p_step.y)));
}

Vector2i Vector2i::snappedi(int32_t p_step) const {
	return Vector2i(
			Math::float_to_int32(Math::snapped((double)x, (double)p_step)),
			Math::float_to_int32(Math::snapped((double)y, (double)p_step)));
}

Vector2i::operator String() const {
	return "(" + int_to_string(x) + ", " + int_to_string(y) + ")";
}

Vector2i::operator Vector2() const {
	return Vector2((real_t)x, (real_t)y);
}
