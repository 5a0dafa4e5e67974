#include "core/variant/variant_op.h"

#include <cmath>
#include <cstdint>

// The arithmetic operators: + - * / % ** and unary - and +. Each family is a
// small struct whose compute() gives the value; the shared evaluator classes
// of variant_op.h turn it into the three forms. Only integer division and
// remainder can refuse operands, and only in their checked form.

namespace {

// A number used with the components of a math value: an int is rounded once,
// from its 64 bits straight to the nearest float; a float is rounded from
// double to the nearest float.
_FORCE_INLINE_ real_t as_component(int64_t p_value) {
	return (real_t)p_value;
}
_FORCE_INLINE_ real_t as_component(double p_value) {
	return (real_t)p_value;
}

// An int used with the components of an integer vector keeps its low 32 bits.
_FORCE_INLINE_ int32_t truncated_32(int64_t p_value) {
	return (int32_t)(uint32_t)(uint64_t)p_value;
}

// int and float operands meet as doubles.
_FORCE_INLINE_ double as_double(int64_t p_value) {
	return (double)p_value;
}
_FORCE_INLINE_ double as_double(double p_value) {
	return p_value;
}

// Whether a divisor refuses an integer-vector division or remainder.
_FORCE_INLINE_ bool is_zero_divisor(const Vector2i &p_v) {
	return p_v.x == 0 || p_v.y == 0;
}
_FORCE_INLINE_ bool is_zero_divisor(const Vector3i &p_v) {
	return p_v.x == 0 || p_v.y == 0 || p_v.z == 0;
}
_FORCE_INLINE_ bool is_zero_divisor(const Vector4i &p_v) {
	return p_v.x == 0 || p_v.y == 0 || p_v.z == 0 || p_v.w == 0;
}
// An int divisor is tested as it is used: its low 32 bits.
_FORCE_INLINE_ bool is_zero_divisor(int64_t p_v) {
	return truncated_32(p_v) == 0;
}
// A float divisor is compared in double precision: 0.0 and -0.0 refuse, NaN
// and values that only round to zero as floats do not.
_FORCE_INLINE_ bool is_zero_divisor(double p_v) {
	return p_v == 0.0;
}

// The float vector of the same size as an integer vector, each component
// rounded to the nearest float.
template <typename V>
struct FloatVectorOf;
template <>
struct FloatVectorOf<Vector2i> {
	using Type = Vector2;
};
template <>
struct FloatVectorOf<Vector3i> {
	using Type = Vector3;
};
template <>
struct FloatVectorOf<Vector4i> {
	using Type = Vector4;
};

_FORCE_INLINE_ Vector2 to_float_vector(const Vector2i &p_v) {
	return Vector2((real_t)p_v.x, (real_t)p_v.y);
}
_FORCE_INLINE_ Vector3 to_float_vector(const Vector3i &p_v) {
	return Vector3((real_t)p_v.x, (real_t)p_v.y, (real_t)p_v.z);
}
_FORCE_INLINE_ Vector4 to_float_vector(const Vector4i &p_v) {
	return Vector4((real_t)p_v.x, (real_t)p_v.y, (real_t)p_v.z, (real_t)p_v.w);
}

// 64-bit integer arithmetic wraps: it is done on the unsigned bits.
_FORCE_INLINE_ int64_t wrapping_add(int64_t p_a, int64_t p_b) {
	return (int64_t)((uint64_t)p_a + (uint64_t)p_b);
}
_FORCE_INLINE_ int64_t wrapping_sub(int64_t p_a, int64_t p_b) {
	return (int64_t)((uint64_t)p_a - (uint64_t)p_b);
}
_FORCE_INLINE_ int64_t wrapping_mul(int64_t p_a, int64_t p_b) {
	return (int64_t)((uint64_t)p_a * (uint64_t)p_b);
}
_FORCE_INLINE_ int64_t wrapping_neg(int64_t p_a) {
	return (int64_t)(0 - (uint64_t)p_a);
}

// Integer quotient and remainder are defined for every divisor: by 0 the
// quotient is 0 and the remainder the dividend; by -1 the quotient is the
// wrapping negation (so the most negative value stays itself) and the
// remainder 0. Only the checked forms refuse a zero divisor.
_FORCE_INLINE_ int64_t integer_div(int64_t p_a, int64_t p_b) {
	if (p_b == 0) {
		return 0;
	}
	if (p_b == -1) {
		return wrapping_neg(p_a);
	}
	return p_a / p_b;
}
_FORCE_INLINE_ int64_t integer_mod(int64_t p_a, int64_t p_b) {
	if (p_b == 0) {
		return p_a;
	}
	if (p_b == -1) {
		return 0;
	}
	return p_a % p_b;
}

// The integer result of a power: truncated toward zero, saturating at the
// ends of the 64-bit range, NaN giving 0.
_FORCE_INLINE_ int64_t saturating_int64(double p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value >= 9223372036854775808.0) {
		return INT64_MAX;
	}
	if (p_value <= -9223372036854775808.0) {
		return INT64_MIN;
	}
	return (int64_t)p_value;
}

// The text of a String or StringName operand.
_FORCE_INLINE_ const String &text_of(const String &p_string) {
	return p_string;
}
_FORCE_INLINE_ String text_of(const StringName &p_name) {
	return p_name.operator String();
}

// ---- Addition and subtraction ----

template <typename A, typename B>
struct OpScalarSum {
	static _FORCE_INLINE_ auto compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>) {
			return wrapping_add(p_a, p_b);
		} else {
			return as_double(p_a) + as_double(p_b);
		}
	}
};

template <typename A, typename B>
struct OpScalarDifference {
	static _FORCE_INLINE_ auto compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>) {
			return wrapping_sub(p_a, p_b);
		} else {
			return as_double(p_a) - as_double(p_b);
		}
	}
};

// The integer vectors' own operators wrap in 32 bits.
template <typename T>
struct OpComponentSum {
	static _FORCE_INLINE_ T compute(const T &p_a, const T &p_b) { return p_a + p_b; }
};

template <typename T>
struct OpComponentDifference {
	static _FORCE_INLINE_ T compute(const T &p_a, const T &p_b) { return p_a - p_b; }
};

template <typename A, typename B>
struct OpTextConcatenation {
	static _FORCE_INLINE_ String compute(const A &p_a, const B &p_b) { return text_of(p_a) + text_of(p_b); }
};

// The sum is a new Array: typed like the left operand only when both have the
// same element type. Elements are shared as Variants, never converted.
struct OpArrayConcatenation {
	static Array compute(const Array &p_a, const Array &p_b) {
		Array sum;
		const int left_count = p_a.size();
		const int right_count = p_b.size();
		if (p_a.is_typed() && p_a.is_same_typed(p_b)) {
			sum.set_typed(p_a.get_typed_builtin(), p_a.get_typed_class_name(), p_a.get_typed_script());
		}
		sum.resize(left_count + right_count);
		for (int i = 0; i < left_count; i++) {
			sum[i] = p_a[i];
		}
		for (int i = 0; i < right_count; i++) {
			sum[left_count + i] = p_b[i];
		}
		return sum;
	}
};

// The sum starts as the left operand's block and grows once; with an empty
// right operand it keeps sharing the left block.
template <typename E>
struct OpPackedConcatenation {
	static Vector<E> compute(const Vector<E> &p_a, const Vector<E> &p_b) {
		Vector<E> sum = p_a;
		sum.append_array(p_b);
		return sum;
	}
};

// ---- Multiplication ----

template <typename A, typename B>
struct OpScalarProduct {
	static _FORCE_INLINE_ auto compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>) {
			return wrapping_mul(p_a, p_b);
		} else {
			return as_double(p_a) * as_double(p_b);
		}
	}
};

// A vector, Quaternion or Color times a number on either side; every
// component is scaled, alpha included.
template <typename V, typename N>
struct OpVectorScaledRight {
	static _FORCE_INLINE_ V compute(const V &p_v, const N &p_n) { return p_v * as_component(p_n); }
};
template <typename N, typename V>
struct OpVectorScaledLeft {
	static _FORCE_INLINE_ V compute(const N &p_n, const V &p_v) { return p_v * as_component(p_n); }
};

// An integer vector times an int: the int's low 32 bits, wrapping products.
template <typename V>
struct OpIntVectorScaledRight {
	static _FORCE_INLINE_ V compute(const V &p_v, const int64_t &p_n) { return p_v * truncated_32(p_n); }
};
template <typename V>
struct OpIntVectorScaledLeft {
	static _FORCE_INLINE_ V compute(const int64_t &p_n, const V &p_v) { return p_v * truncated_32(p_n); }
};

// An integer vector times a float gives the float vector of its size.
template <typename V>
struct OpIntVectorScaledByFloatRight {
	using R = typename FloatVectorOf<V>::Type;
	static _FORCE_INLINE_ R compute(const V &p_v, const double &p_n) { return to_float_vector(p_v) * as_component(p_n); }
};
template <typename V>
struct OpIntVectorScaledByFloatLeft {
	using R = typename FloatVectorOf<V>::Type;
	static _FORCE_INLINE_ R compute(const double &p_n, const V &p_v) { return to_float_vector(p_v) * as_component(p_n); }
};

template <typename T>
struct OpComponentProduct {
	static _FORCE_INLINE_ T compute(const T &p_a, const T &p_b) { return p_a * p_b; }
};

// The right operand is applied first, then the left one. Quaternion and
// Projection products are never normalized.
template <typename T>
struct OpComposition {
	static _FORCE_INLINE_ T compute(const T &p_a, const T &p_b) {
		if constexpr (std::is_same_v<T, Transform3D>) {
			Transform3D composed = p_a;
			composed *= p_b;
			return composed;
		} else {
			return p_a * p_b;
		}
	}
};

// Every stored float of a transform times the number (origins included).
template <typename T, typename N>
struct OpTransformScaled {
	static T compute(const T &p_t, const N &p_n) {
		const real_t s = as_component(p_n);
		T scaled = p_t;
		if constexpr (std::is_same_v<T, Transform2D>) {
			for (Vector2 &column : scaled.columns) {
				column *= s;
			}
		} else if constexpr (std::is_same_v<T, Basis>) {
			for (Vector3 &row : scaled.rows) {
				row *= s;
			}
		} else {
			static_assert(std::is_same_v<T, Transform3D>);
			for (Vector3 &row : scaled.basis.rows) {
				row *= s;
			}
			scaled.origin *= s;
		}
		return scaled;
	}
};

// The eight corners in a fixed order, each mapped back, the box grown from
// the first one.
::AABB aabb_xform_inv(const Transform3D &p_transform, const ::AABB &p_aabb) {
	const Vector3 near = p_aabb.position;
	const Vector3 far = p_aabb.position + p_aabb.size;
	const Vector3 corners[8] = {
		Vector3(far.x, far.y, far.z),
		Vector3(far.x, far.y, near.z),
		Vector3(far.x, near.y, far.z),
		Vector3(far.x, near.y, near.z),
		Vector3(near.x, far.y, far.z),
		Vector3(near.x, far.y, near.z),
		Vector3(near.x, near.y, far.z),
		Vector3(near.x, near.y, near.z),
	};
	::AABB box;
	box.position = p_transform.xform_inv(corners[0]);
	for (int i = 1; i < 8; i++) {
		box.expand_to(p_transform.xform_inv(corners[i]));
	}
	return box;
}

// The plane mapped back: its point through the affine inverse, its normal
// through the transposed basis, then normalized.
Plane plane_xform_inv(const Transform3D &p_transform, const Plane &p_plane) {
	const Transform3D inverse = p_transform.affine_inverse();
	const Vector3 point = inverse.xform(p_plane.normal * p_plane.d);
	Vector3 normal = p_transform.basis.xform_inv(p_plane.normal);
	normal.normalize();
	return Plane(normal, normal.dot(point));
}

// Transform on the left: the transform applied.
template <typename T, typename V>
struct OpTransformApplied {
	static _FORCE_INLINE_ V compute(const T &p_t, const V &p_v) {
		if constexpr (std::is_same_v<T, Projection>) {
			return p_t * p_v;
		} else {
			return p_t.xform(p_v);
		}
	}
};

// Transform on the right: the transposed mapping.
template <typename V, typename T>
struct OpInverseTransformApplied {
	static _FORCE_INLINE_ V compute(const V &p_v, const T &p_t) {
		if constexpr (std::is_same_v<V, ::AABB>) {
			return aabb_xform_inv(p_t, p_v);
		} else if constexpr (std::is_same_v<V, Plane>) {
			return plane_xform_inv(p_t, p_v);
		} else {
			return p_t.xform_inv(p_v);
		}
	}
};

// Every element of a packed vector array mapped, into a new array; the
// operand array is left as it is.
template <typename E, typename T, bool TRANSFORM_LEFT>
Vector<E> map_packed(const Vector<E> &p_array, const T &p_transform) {
	Vector<E> mapped;
	const int64_t count = p_array.size();
	if (count == 0) {
		return mapped;
	}
	if (mapped.resize(count) != OK) {
		return Vector<E>(); // The allocator has reported it.
	}
	const E *src = p_array.ptr();
	E *dst = mapped.ptrw();
	for (int64_t i = 0; i < count; i++) {
		if constexpr (TRANSFORM_LEFT) {
			dst[i] = p_transform.xform(src[i]);
		} else {
			dst[i] = p_transform.xform_inv(src[i]);
		}
	}
	return mapped;
}

template <typename T, typename E>
struct OpTransformAppliedPacked {
	static Vector<E> compute(const T &p_t, const Vector<E> &p_array) { return map_packed<E, T, true>(p_array, p_t); }
};

template <typename E, typename T>
struct OpInverseTransformAppliedPacked {
	static Vector<E> compute(const Vector<E> &p_array, const T &p_t) { return map_packed<E, T, false>(p_array, p_t); }
};

// ---- Division and modulo ----

template <typename A, typename B>
struct OpFloatDivision {
	static _FORCE_INLINE_ double compute(const A &p_a, const B &p_b) { return as_double(p_a) / as_double(p_b); }
};

// Float vectors and Color by a vector of their kind or by a number, component
// by component (a division, not a product by the reciprocal).
template <typename V, typename D>
struct OpVectorDivision {
	static _FORCE_INLINE_ V compute(const V &p_v, const D &p_d) {
		if constexpr (std::is_same_v<V, D>) {
			return p_v / p_d;
		} else {
			return p_v / as_component(p_d);
		}
	}
};

// Every stored float of a transform divided by the number.
template <typename T, typename N>
struct OpTransformDivided {
	static T compute(const T &p_t, const N &p_n) {
		const real_t d = as_component(p_n);
		T divided = p_t;
		if constexpr (std::is_same_v<T, Transform2D>) {
			for (Vector2 &column : divided.columns) {
				column /= d;
			}
		} else if constexpr (std::is_same_v<T, Basis>) {
			for (Vector3 &row : divided.rows) {
				row /= d;
			}
		} else {
			static_assert(std::is_same_v<T, Transform3D>);
			for (Vector3 &row : divided.basis.rows) {
				row /= d;
			}
			divided.origin /= d;
		}
		return divided;
	}
};

// A Quaternion is multiplied by the reciprocal, computed as a float.
template <typename N>
struct OpQuaternionDivided {
	static _FORCE_INLINE_ Quaternion compute(const Quaternion &p_q, const N &p_n) {
		const real_t reciprocal = 1.0f / as_component(p_n);
		return p_q * reciprocal;
	}
};

// The integer divisions and remainders. refuses() is the zero test of the
// checked form; compute() is defined for every divisor.
struct OpIntegerDivision {
	static _FORCE_INLINE_ bool refuses(int64_t, int64_t p_b) { return p_b == 0; }
	static _FORCE_INLINE_ int64_t compute(const int64_t &p_a, const int64_t &p_b) { return integer_div(p_a, p_b); }
};

struct OpIntegerModulo {
	static _FORCE_INLINE_ bool refuses(int64_t, int64_t p_b) { return p_b == 0; }
	static _FORCE_INLINE_ int64_t compute(const int64_t &p_a, const int64_t &p_b) { return integer_mod(p_a, p_b); }
};

template <typename V, typename D>
struct OpIntVectorDivision {
	static _FORCE_INLINE_ bool refuses(const V &, const D &p_d) { return is_zero_divisor(p_d); }
	static _FORCE_INLINE_ V compute(const V &p_v, const D &p_d) {
		if constexpr (std::is_same_v<V, D>) {
			return p_v / p_d;
		} else {
			return p_v / truncated_32(p_d);
		}
	}
};

template <typename V, typename D>
struct OpIntVectorModulo {
	static _FORCE_INLINE_ bool refuses(const V &, const D &p_d) { return is_zero_divisor(p_d); }
	static _FORCE_INLINE_ V compute(const V &p_v, const D &p_d) {
		if constexpr (std::is_same_v<V, D>) {
			return p_v % p_d;
		} else {
			return p_v % truncated_32(p_d);
		}
	}
};

template <typename V>
struct OpIntVectorDividedByFloat {
	using R = typename FloatVectorOf<V>::Type;
	static _FORCE_INLINE_ bool refuses(const V &, double p_d) { return is_zero_divisor(p_d); }
	static _FORCE_INLINE_ R compute(const V &p_v, const double &p_d) { return to_float_vector(p_v) / as_component(p_d); }
};

// A family whose checked form refuses a zero divisor: the result becomes the
// String message and the flag false. The validated and pointer forms never
// test. The validated forms of the vector-by-vector cells retype a result
// of another type first, as the checked form does.
template <typename Op, typename R, typename A, typename B, bool MODULO, bool VALIDATED_RETYPES = false>
class OperatorEvaluatorZeroDivisor {
public:
	static constexpr Variant::Type get_return_type() { return VariantOpType<R>::TYPE; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const A &a = VariantOpAccess::get<A>(&p_left);
		const B &b = VariantOpAccess::get<B>(&p_right);
		if (unlikely(Op::refuses(a, b))) {
			variant_op_refuse(r_ret, r_valid, MODULO ? VARIANT_OP_MODULO_BY_ZERO : VARIANT_OP_DIVISION_BY_ZERO);
			return;
		}
		VariantOpAccess::set<R>(r_ret, Op::compute(a, b));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const R value = Op::compute(VariantOpAccess::get<A>(p_left), VariantOpAccess::get<B>(p_right));
		if constexpr (VALIDATED_RETYPES) {
			VariantOpAccess::set(r_ret, value);
		} else {
			VariantOpAccess::get<R>(r_ret) = value;
		}
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<R *>(r_ret) = Op::compute(VariantOpAccess::ptr<A>(p_left), VariantOpAccess::ptr<B>(p_right));
	}
};

// ---- Power, negation, identity ----

// Every power goes through the double pow; an int result is the double
// truncated and saturated, so it is exact only where the double is.
template <typename A, typename B>
struct OpPower {
	static _FORCE_INLINE_ auto compute(const A &p_a, const B &p_b) {
		const double result = std::pow(as_double(p_a), as_double(p_b));
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>) {
			return saturating_int64(result);
		} else {
			return result;
		}
	}
};

// Sign flips; integers wrap, Plane flips its normal and distance. Color's
// own unary minus is the inversion 1 - c of every channel, alpha included.
template <typename T>
struct OpNegation {
	static _FORCE_INLINE_ T compute(const T &p_a) {
		if constexpr (std::is_same_v<T, int64_t>) {
			return wrapping_neg(p_a);
		} else {
			return -p_a;
		}
	}
};

template <typename T>
struct OpIdentity {
	static _FORCE_INLINE_ T compute(const T &p_a) { return p_a; }
};

// ---- Registration ----

template <typename A, typename B>
using ScalarResult = std::conditional_t<std::is_same_v<A, int64_t> && std::is_same_v<B, int64_t>, int64_t, double>;

template <template <typename, typename> class Op, typename A, typename B>
void register_scalar(Variant::Operator p_op) {
	register_op<OperatorEvaluatorBinary<Op<A, B>, ScalarResult<A, B>, A, B>>(p_op, VariantOpType<A>::TYPE, VariantOpType<B>::TYPE);
}

template <template <typename, typename> class Op>
void register_scalar_pairs(Variant::Operator p_op) {
	register_scalar<Op, int64_t, int64_t>(p_op);
	register_scalar<Op, int64_t, double>(p_op);
	register_scalar<Op, double, int64_t>(p_op);
	register_scalar<Op, double, double>(p_op);
}

template <typename Op, typename R, typename A, typename B>
void register_binary(Variant::Operator p_op) {
	register_op<OperatorEvaluatorBinary<Op, R, A, B>>(p_op, VariantOpType<A>::TYPE, VariantOpType<B>::TYPE);
}

template <typename T>
void register_sum_and_difference() {
	register_binary<OpComponentSum<T>, T, T, T>(Variant::OP_ADD);
	register_binary<OpComponentDifference<T>, T, T, T>(Variant::OP_SUBTRACT);
}

template <typename E>
void register_packed_concatenation() {
	register_binary<OpPackedConcatenation<E>, Vector<E>, Vector<E>, Vector<E>>(Variant::OP_ADD);
}

template <typename V>
void register_vector_scaled() {
	register_binary<OpVectorScaledRight<V, int64_t>, V, V, int64_t>(Variant::OP_MULTIPLY);
	register_binary<OpVectorScaledRight<V, double>, V, V, double>(Variant::OP_MULTIPLY);
	register_binary<OpVectorScaledLeft<int64_t, V>, V, int64_t, V>(Variant::OP_MULTIPLY);
	register_binary<OpVectorScaledLeft<double, V>, V, double, V>(Variant::OP_MULTIPLY);
}

template <typename V>
void register_int_vector_scaled() {
	using F = typename FloatVectorOf<V>::Type;
	register_binary<OpIntVectorScaledRight<V>, V, V, int64_t>(Variant::OP_MULTIPLY);
	register_binary<OpIntVectorScaledLeft<V>, V, int64_t, V>(Variant::OP_MULTIPLY);
	register_binary<OpIntVectorScaledByFloatRight<V>, F, V, double>(Variant::OP_MULTIPLY);
	register_binary<OpIntVectorScaledByFloatLeft<V>, F, double, V>(Variant::OP_MULTIPLY);
}

template <typename T>
void register_transform_scaled_and_divided() {
	register_binary<OpTransformScaled<T, int64_t>, T, T, int64_t>(Variant::OP_MULTIPLY);
	register_binary<OpTransformScaled<T, double>, T, T, double>(Variant::OP_MULTIPLY);
	register_binary<OpTransformDivided<T, int64_t>, T, T, int64_t>(Variant::OP_DIVIDE);
	register_binary<OpTransformDivided<T, double>, T, T, double>(Variant::OP_DIVIDE);
}

template <typename T, typename V>
void register_transform_applied_both_ways() {
	register_binary<OpTransformApplied<T, V>, V, T, V>(Variant::OP_MULTIPLY);
	register_binary<OpInverseTransformApplied<V, T>, V, V, T>(Variant::OP_MULTIPLY);
}

template <typename T, typename E>
void register_transform_applied_packed() {
	register_binary<OpTransformAppliedPacked<T, E>, Vector<E>, T, Vector<E>>(Variant::OP_MULTIPLY);
	register_binary<OpInverseTransformAppliedPacked<E, T>, Vector<E>, Vector<E>, T>(Variant::OP_MULTIPLY);
}

template <typename V>
void register_vector_division() {
	register_binary<OpVectorDivision<V, V>, V, V, V>(Variant::OP_DIVIDE);
	register_binary<OpVectorDivision<V, int64_t>, V, V, int64_t>(Variant::OP_DIVIDE);
	register_binary<OpVectorDivision<V, double>, V, V, double>(Variant::OP_DIVIDE);
}

template <typename Op, typename R, typename A, typename B, bool MODULO, bool VALIDATED_RETYPES = false>
void register_zero_divisor(Variant::Operator p_op) {
	register_op<OperatorEvaluatorZeroDivisor<Op, R, A, B, MODULO, VALIDATED_RETYPES>>(p_op, VariantOpType<A>::TYPE, VariantOpType<B>::TYPE);
}

template <typename V>
void register_int_vector_division_and_modulo() {
	using F = typename FloatVectorOf<V>::Type;
	register_zero_divisor<OpIntVectorDivision<V, V>, V, V, V, false, true>(Variant::OP_DIVIDE);
	register_zero_divisor<OpIntVectorDivision<V, int64_t>, V, V, int64_t, false>(Variant::OP_DIVIDE);
	register_zero_divisor<OpIntVectorDividedByFloat<V>, F, V, double, false>(Variant::OP_DIVIDE);
	register_zero_divisor<OpIntVectorModulo<V, V>, V, V, V, true, true>(Variant::OP_MODULE);
	register_zero_divisor<OpIntVectorModulo<V, int64_t>, V, V, int64_t, true>(Variant::OP_MODULE);
}

template <typename T>
void register_negation_and_identity() {
	register_op<OperatorEvaluatorUnary<OpNegation<T>, T, T>>(Variant::OP_NEGATE, VariantOpType<T>::TYPE, Variant::NIL);
	register_op<OperatorEvaluatorUnary<OpIdentity<T>, T, T>>(Variant::OP_POSITIVE, VariantOpType<T>::TYPE, Variant::NIL);
}

} // namespace

void register_op_arith() {
	// + and -.
	register_scalar_pairs<OpScalarSum>(Variant::OP_ADD);
	register_scalar_pairs<OpScalarDifference>(Variant::OP_SUBTRACT);
	register_sum_and_difference<Vector2>();
	register_sum_and_difference<Vector2i>();
	register_sum_and_difference<Vector3>();
	register_sum_and_difference<Vector3i>();
	register_sum_and_difference<Vector4>();
	register_sum_and_difference<Vector4i>();
	register_sum_and_difference<Quaternion>();
	register_sum_and_difference<Color>();

	register_binary<OpTextConcatenation<String, String>, String, String, String>(Variant::OP_ADD);
	register_binary<OpTextConcatenation<String, StringName>, String, String, StringName>(Variant::OP_ADD);
	register_binary<OpTextConcatenation<StringName, String>, String, StringName, String>(Variant::OP_ADD);
	register_binary<OpTextConcatenation<StringName, StringName>, String, StringName, StringName>(Variant::OP_ADD);

	register_binary<OpArrayConcatenation, Array, Array, Array>(Variant::OP_ADD);
	register_packed_concatenation<uint8_t>();
	register_packed_concatenation<int32_t>();
	register_packed_concatenation<int64_t>();
	register_packed_concatenation<float>();
	register_packed_concatenation<double>();
	register_packed_concatenation<String>();
	register_packed_concatenation<Vector2>();
	register_packed_concatenation<Vector3>();
	register_packed_concatenation<Color>();
	register_packed_concatenation<Vector4>();

	// *.
	register_scalar_pairs<OpScalarProduct>(Variant::OP_MULTIPLY);
	register_vector_scaled<Vector2>();
	register_vector_scaled<Vector3>();
	register_vector_scaled<Vector4>();
	register_vector_scaled<Quaternion>();
	register_vector_scaled<Color>();
	register_int_vector_scaled<Vector2i>();
	register_int_vector_scaled<Vector3i>();
	register_int_vector_scaled<Vector4i>();

	register_binary<OpComponentProduct<Vector2>, Vector2, Vector2, Vector2>(Variant::OP_MULTIPLY);
	register_binary<OpComponentProduct<Vector2i>, Vector2i, Vector2i, Vector2i>(Variant::OP_MULTIPLY);
	register_binary<OpComponentProduct<Vector3>, Vector3, Vector3, Vector3>(Variant::OP_MULTIPLY);
	register_binary<OpComponentProduct<Vector3i>, Vector3i, Vector3i, Vector3i>(Variant::OP_MULTIPLY);
	register_binary<OpComponentProduct<Vector4>, Vector4, Vector4, Vector4>(Variant::OP_MULTIPLY);
	register_binary<OpComponentProduct<Vector4i>, Vector4i, Vector4i, Vector4i>(Variant::OP_MULTIPLY);
	register_binary<OpComponentProduct<Color>, Color, Color, Color>(Variant::OP_MULTIPLY);

	register_transform_applied_both_ways<Transform2D, Vector2>();
	register_transform_applied_both_ways<Transform2D, Rect2>();
	register_transform_applied_packed<Transform2D, Vector2>();
	register_transform_applied_both_ways<Quaternion, Vector3>();
	register_transform_applied_both_ways<Basis, Vector3>();
	register_transform_applied_both_ways<Transform3D, Vector3>();
	register_transform_applied_both_ways<Transform3D, Plane>();
	register_transform_applied_both_ways<Transform3D, ::AABB>();
	register_transform_applied_packed<Transform3D, Vector3>();
	register_transform_applied_both_ways<Projection, Vector4>();

	register_binary<OpComposition<Transform2D>, Transform2D, Transform2D, Transform2D>(Variant::OP_MULTIPLY);
	register_binary<OpComposition<Quaternion>, Quaternion, Quaternion, Quaternion>(Variant::OP_MULTIPLY);
	register_binary<OpComposition<Basis>, Basis, Basis, Basis>(Variant::OP_MULTIPLY);
	register_binary<OpComposition<Transform3D>, Transform3D, Transform3D, Transform3D>(Variant::OP_MULTIPLY);
	register_binary<OpComposition<Projection>, Projection, Projection, Projection>(Variant::OP_MULTIPLY);

	// * and / of a transform by a number.
	register_transform_scaled_and_divided<Transform2D>();
	register_transform_scaled_and_divided<Basis>();
	register_transform_scaled_and_divided<Transform3D>();

	// / and %.
	register_zero_divisor<OpIntegerDivision, int64_t, int64_t, int64_t, false>(Variant::OP_DIVIDE);
	register_binary<OpFloatDivision<int64_t, double>, double, int64_t, double>(Variant::OP_DIVIDE);
	register_binary<OpFloatDivision<double, int64_t>, double, double, int64_t>(Variant::OP_DIVIDE);
	register_binary<OpFloatDivision<double, double>, double, double, double>(Variant::OP_DIVIDE);
	register_vector_division<Vector2>();
	register_vector_division<Vector3>();
	register_vector_division<Vector4>();
	register_vector_division<Color>();
	register_binary<OpQuaternionDivided<int64_t>, Quaternion, Quaternion, int64_t>(Variant::OP_DIVIDE);
	register_binary<OpQuaternionDivided<double>, Quaternion, Quaternion, double>(Variant::OP_DIVIDE);

	register_zero_divisor<OpIntegerModulo, int64_t, int64_t, int64_t, true>(Variant::OP_MODULE);
	register_int_vector_division_and_modulo<Vector2i>();
	register_int_vector_division_and_modulo<Vector3i>();
	register_int_vector_division_and_modulo<Vector4i>();

	// **.
	register_scalar_pairs<OpPower>(Variant::OP_POWER);

	// Unary - and +.
	register_negation_and_identity<int64_t>();
	register_negation_and_identity<double>();
	register_negation_and_identity<Vector2>();
	register_negation_and_identity<Vector2i>();
	register_negation_and_identity<Vector3>();
	register_negation_and_identity<Vector3i>();
	register_negation_and_identity<Vector4>();
	register_negation_and_identity<Vector4i>();
	register_negation_and_identity<Plane>();
	register_negation_and_identity<Quaternion>();
	register_negation_and_identity<Color>();
}
