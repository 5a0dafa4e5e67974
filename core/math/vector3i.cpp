#include "core/math/vector3i.h"

#include "core/math/vector3.h"
#include "core/string/ustring.h"

// Sums of squares in unsigned 64-bit arithmetic: 3 * (2^31)^2 fits there,
// not in a signed 64-bit integer.
int64_t Vector3i::length_squared() const {
	return (int64_t)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y) + (uint64_t)((int64_t)z * z));
}

double Vector3i::length() const {
	return Math::sqrt((double)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y) + (uint64_t)((int64_t)z * z)));
}

int64_t Vector3i::distance_squared_to(const Vector3i &p_to) const {
	const uint64_t dx = (uint64_t)((int64_t)p_to.x - x);
	const uint64_t dy = (uint64_t)((int64_t)p_to.y - y);
	const uint64_t dz = (uint64_t)((int64_t)p_to.z - z);
	return (int64_t)(dx * dx + dy * dy + dz * dz);
}

double Vector3i::distance_to(const Vector3i &p_to) const {
	// In double, the squares of differences up to 2^32 cannot overflow.
	const double dx = (double)((int64_t)p_to.x - x);
	const double dy = (double)((int64_t)p_to.y - y);
	const double dz = (double)((int64_t)p_to.z - z);
	return Math::sqrt(dx * dx + dy * dy + dz * dz);
}

Vector3i Vector3i::clamp(const Vector3i &p_min, const Vector3i &p_max) const {
	return Vector3i(
			CLAMP(x, p_min.x, p_max.x),
			CLAMP(y, p_min.y, p_max.y),
			CLAMP(z, p_min.z, p_max.z));
}

Vector3i Vector3i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector3i(
			CLAMP(x, p_min, p_max),
			CLAMP(y, p_min, p_max),
			CLAMP(z, p_min, p_max));
}

Vector3i Vector3i::snapped(const Vector3i &p_step) const {
	return Vector3i(
			Math::float_to_int32(Math::snapped((double)x, (double)p_step.x)),
			Math::float_to_int32(Math::snapped((double)y, (double)p_step.y)),
			Math::float_to_int32(Math::snapped((double)z, (double)p_step.z)));
}

Vector3i Vector3i::snappedi(int32_t p_step) const {
	return snapped(Vector3i(p_step, p_step, p_step));
}

Vector3i::operator String() const {
	return "(" + int_to_string(x) + ", " + int_to_string(y) + ", " + int_to_string(z) + ")";
}

Vector3i::operator Vector3() const {
	return Vector3((real_t)x, (real_t)y, (real_t)z);
}
