#pragma once

#include "core/variant/variant.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

// In-place access to the value a Variant holds, for the access tables. The
// caller guarantees that the Variant holds T (or, for the pooled math types,
// that its block is in place).
class VariantSetGetAccess {
	template <typename T>
	struct PackedElement {
		using type = void;
	};
	template <typename E>
	struct PackedElement<Vector<E>> {
		using type = E;
	};

public:
	template <typename T>
	static _FORCE_INLINE_ T *payload(Variant *p_v) {
		if constexpr (std::is_same_v<T, bool>) {
			return &p_v->_data._bool;
		} else if constexpr (std::is_same_v<T, int64_t>) {
			return &p_v->_data._int;
		} else if constexpr (std::is_same_v<T, double>) {
			return &p_v->_data._float;
		} else if constexpr (std::is_same_v<T, Transform2D>) {
			return p_v->_data._transform2d;
		} else if constexpr (std::is_same_v<T, ::AABB>) {
			return p_v->_data._aabb;
		} else if constexpr (std::is_same_v<T, Basis>) {
			return p_v->_data._basis;
		} else if constexpr (std::is_same_v<T, Transform3D>) {
			return p_v->_data._transform3d;
		} else if constexpr (std::is_same_v<T, Projection>) {
			return p_v->_data._projection;
		} else if constexpr (!std::is_void_v<typename PackedElement<T>::type>) {
			// Packed arrays live in a holder shared by the Variants copied from
			// one another: writing through it is seen by all of them.
			return Variant::PackedArrayRef<typename PackedElement<T>::type>::get_array_ptr(p_v->_data.packed_array);
		} else {
			return reinterpret_cast<T *>(p_v->_data._mem);
		}
	}

	template <typename T>
	static _FORCE_INLINE_ const T *payload(const Variant *p_v) {
		return payload<T>(const_cast<Variant *>(p_v));
	}
};

// Narrowing of Variant numbers into the fields of the math types and the
// elements of packed arrays. Out-of-range floats saturate and NaN gives 0, so
// no conversion is ever undefined.
namespace VariantNumbers {

_FORCE_INLINE_ int32_t int_to_i32(int64_t p_value) {
	// The low 32 bits, two's complement.
	return (int32_t)(uint32_t)(uint64_t)p_value;
}

_FORCE_INLINE_ int32_t float_to_i32(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value >= 2147483647.0) {
		return INT32_MAX;
	}
	if (p_value <= -2147483648.0) {
		return INT32_MIN;
	}
	return (int32_t)p_value;
}

_FORCE_INLINE_ int64_t float_to_i64(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	// 2^63 is the first double above the int64 range.
	if (p_value >= 9223372036854775808.0) {
		return INT64_MAX;
	}
	if (p_value <= -9223372036854775808.0) {
		return INT64_MIN;
	}
	return (int64_t)p_value;
}

} // namespace VariantNumbers
