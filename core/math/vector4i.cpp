#include "core/math/vector4i.h"

#include "core/math/vector4.h"
#include "core/string/ustring.h"

Vector4i::Axis Vector4i::min_axis_index() const {
	uint32_t min_index = 0;
	int32_t min_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (operator[](i) <= min_value) {
			min_index = i;
			min_value = operator[](i);
		}
	}
	return Vector4i::Axis(min_index);
}

Vector4i::Axis Vector4i::max_axis_index() const {
	uint32_t max_index = 0;
	int32_t max_value = x;
	for (uint32_t i = 1; i < 4; i++) {
		if (operator[](i) > max_value) {
			max_index = i;
			max_value = operator[](i);
		}
	}
	return Vector4i::Axis(max_index);
}

Vector4i Vector4i::clamp(const Vector4i &p_min, const Vector4i &p_max) const {
	return Vector4i(
			CLAMP(x, p_min.x, p_max.x),
			CLAMP(y, p_min.y, p_max.y),
			CLAMP(z, p_min.z, p_max.z),
			CLAMP(w, p_min.w, p_max.w));
}

Vector4i Vector4i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector4i(
			CLAMP(x, p_min, p_max),
			CLAMP(y, p_min, p_max),
			CLAMP(z, p_min, p_max),
			CLAMP(w, p_min, p_max));
}

Vector4i Vector4i::snapped(const Vector4i &p_step) const {
	return Vector4i(
			Math::float_to_int32(Math::snapped((double)x, (double)p_step.x)),
			Math::float_to_int32(Math::snapped((double)y, (double)p_step.y)),
			Math::float_to_int32(Math::snapped((double)z, (double)p_step.z)),
			Math::float_to_int32(Math::snapped((double)w, (double)p_step.w)));
}

Vector4i Vector4i::snappedi(int32_t p_step) const {
	return snapped(Vector4i(p_step, p_step, p_step, p_step));
}

Vector4i::operator String() const {
	return "(" + int_to_string(x) + ", " + int_to_string(y) + ", " + int_to_string(z) + ", " + int_to_string(w) + ")";
}

Vector4i::operator Vector4() const {
	return Vector4((real_t)x, (real_t)y, (real_t)z, (real_t)w);
}

Vector4i::Vector4i(const Vector4 &p_vec4) :
		x(Math::float_to_int32(p_vec4.x)),
		y(Math::float_to_int32(p_vec4.y)),
		z(Math::float_to_int32(p_vec4.z)),
		w(Math::float_to_int32(p_vec4.w)) {}
