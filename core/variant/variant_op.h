#pragma once

#include "core/variant/variant.h"

#include <type_traits>
#include <utility>

// The operator tables hold, for each operator and each pair of operand types,
// a result type and one evaluator in three forms. An evaluator family is a
// class with four static members:
//
//   static Variant::Type get_return_type();
//   static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid);
//   static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret);
//   static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret);
//
// and is entered into a cell with register_op<Family>(operator, left, right).
// evaluate() retypes the result, writes the value and sets r_valid (or, for
// a refused operand, leaves the family's message String and clears r_valid).
// validated_evaluate() trusts the operand types and that the result already
// holds the return type. ptr_evaluate() works on bare values: bool is one
// byte, int an int64_t, float a double, Object an Object * (which may be
// null), the other types their own C++ values; a Nil operand is never read
// and its pointer may be null. Unary operators are registered with a Nil right
// type, and their evaluators ignore the right operand.

// The C++ stand-in of a Nil operand: unary operators and the Nil cells of the
// comparisons name it as an operand type.
struct VariantNil {};

// The Variant type number of each C++ operand type.
template <typename T>
struct VariantOpType;

#define VARIANT_OP_TYPE(m_type, m_variant_type)                        \
	template <>                                                        \
	struct VariantOpType<m_type> {                                     \
		static constexpr Variant::Type TYPE = Variant::m_variant_type; \
	};

VARIANT_OP_TYPE(VariantNil, NIL)
VARIANT_OP_TYPE(bool, BOOL)
VARIANT_OP_TYPE(int64_t, INT)
VARIANT_OP_TYPE(double, FLOAT)
VARIANT_OP_TYPE(String, STRING)
VARIANT_OP_TYPE(Vector2, VECTOR2)
VARIANT_OP_TYPE(Vector2i, VECTOR2I)
VARIANT_OP_TYPE(Rect2, RECT2)
VARIANT_OP_TYPE(Rect2i, RECT2I)
VARIANT_OP_TYPE(Vector3, VECTOR3)
VARIANT_OP_TYPE(Vector3i, VECTOR3I)
VARIANT_OP_TYPE(Transform2D, TRANSFORM2D)
VARIANT_OP_TYPE(Vector4, VECTOR4)
VARIANT_OP_TYPE(Vector4i, VECTOR4I)
VARIANT_OP_TYPE(Plane, PLANE)
VARIANT_OP_TYPE(Quaternion, QUATERNION)
VARIANT_OP_TYPE(::AABB, AABB)
VARIANT_OP_TYPE(Basis, BASIS)
VARIANT_OP_TYPE(Transform3D, TRANSFORM3D)
VARIANT_OP_TYPE(Projection, PROJECTION)
VARIANT_OP_TYPE(Color, COLOR)
VARIANT_OP_TYPE(StringName, STRING_NAME)
VARIANT_OP_TYPE(NodePath, NODE_PATH)
VARIANT_OP_TYPE(::RID, RID)
VARIANT_OP_TYPE(Object *, OBJECT)
VARIANT_OP_TYPE(Callable, CALLABLE)
VARIANT_OP_TYPE(Signal, SIGNAL)
VARIANT_OP_TYPE(Dictionary, DICTIONARY)
VARIANT_OP_TYPE(Array, ARRAY)
VARIANT_OP_TYPE(PackedByteArray, PACKED_BYTE_ARRAY)
VARIANT_OP_TYPE(PackedInt32Array, PACKED_INT32_ARRAY)
VARIANT_OP_TYPE(PackedInt64Array, PACKED_INT64_ARRAY)
VARIANT_OP_TYPE(PackedFloat32Array, PACKED_FLOAT32_ARRAY)
VARIANT_OP_TYPE(PackedFloat64Array, PACKED_FLOAT64_ARRAY)
VARIANT_OP_TYPE(PackedStringArray, PACKED_STRING_ARRAY)
VARIANT_OP_TYPE(PackedVector2Array, PACKED_VECTOR2_ARRAY)
VARIANT_OP_TYPE(PackedVector3Array, PACKED_VECTOR3_ARRAY)
VARIANT_OP_TYPE(PackedColorArray, PACKED_COLOR_ARRAY)
VARIANT_OP_TYPE(PackedVector4Array, PACKED_VECTOR4_ARRAY)

#undef VARIANT_OP_TYPE

// The element type of a packed array type; void for every other type.
template <typename T>
struct VariantOpPackedElement {
	using Type = void;
};
template <typename E>
struct VariantOpPackedElement<Vector<E>> {
	using Type = E;
};

// Typed access to the value a Variant holds, for evaluators that know its
// type from their cell.
class VariantOpAccess {
	template <typename T>
	static constexpr bool is_packed = !std::is_void_v<typename VariantOpPackedElement<T>::Type>;

	static _FORCE_INLINE_ void _zero_payload(Variant *r_v) {
		r_v->_data._words[0] = 0;
		r_v->_data._words[1] = 0;
	}

public:
	// The held value; the Variant must hold type T. An Object is seen as its
	// stored object pointer, unchecked (evaluators that need a live object
	// ask Variant::get_live_object).
	template <typename T>
	static _FORCE_INLINE_ T &get(Variant *p_v) {
		if constexpr (std::is_same_v<T, bool>) {
			return p_v->_data._bool;
		} else if constexpr (std::is_same_v<T, int64_t>) {
			return p_v->_data._int;
		} else if constexpr (std::is_same_v<T, double>) {
			return p_v->_data._float;
		} else if constexpr (std::is_same_v<T, Transform2D>) {
			return *p_v->_data._transform2d;
		} else if constexpr (std::is_same_v<T, ::AABB>) {
			return *p_v->_data._aabb;
		} else if constexpr (std::is_same_v<T, Basis>) {
			return *p_v->_data._basis;
		} else if constexpr (std::is_same_v<T, Transform3D>) {
			return *p_v->_data._transform3d;
		} else if constexpr (std::is_same_v<T, Projection>) {
			return *p_v->_data._projection;
		} else if constexpr (std::is_same_v<T, Object *>) {
			return p_v->_get_obj().obj;
		} else if constexpr (is_packed<T>) {
			return *Variant::PackedArrayRef<typename VariantOpPackedElement<T>::Type>::get_array_ptr(p_v->_data.packed_array);
		} else {
			static_assert(!std::is_same_v<T, VariantNil>, "a Nil operand holds no value");
			return *reinterpret_cast<T *>(p_v->_data._mem);
		}
	}
	template <typename T>
	static _FORCE_INLINE_ const T &get(const Variant *p_v) {
		return get<T>(const_cast<Variant *>(p_v));
	}

	// Makes r_ret hold type T, ready to receive a value. A result that
	// already holds T keeps its value, to be overwritten; otherwise what it
	// held is released and T's default value is set up in place. A packed
	// array result always gets a new holder of its own, since holders are
	// shared among the Variants copied from one another.
	template <typename T>
	static void init(Variant *r_ret) {
		constexpr Variant::Type type = VariantOpType<T>::TYPE;
		if constexpr (is_packed<T>) {
			r_ret->_clear_internal();
			_zero_payload(r_ret);
			r_ret->_data.packed_array = Variant::PackedArrayRef<typename VariantOpPackedElement<T>::Type>::create();
			r_ret->type = type;
			return;
		} else {
			if (r_ret->type == type) {
				return;
			}
			r_ret->_clear_internal();
			_zero_payload(r_ret);
			if constexpr (std::is_same_v<T, Transform2D>) {
				r_ret->_data._transform2d = memnew_placement(Variant::alloc_block_24(), Transform2D);
			} else if constexpr (std::is_same_v<T, ::AABB>) {
				r_ret->_data._aabb = memnew_placement(Variant::alloc_block_24(), ::AABB);
			} else if constexpr (std::is_same_v<T, Basis>) {
				r_ret->_data._basis = memnew_placement(Variant::alloc_block_48(), Basis);
			} else if constexpr (std::is_same_v<T, Transform3D>) {
				r_ret->_data._transform3d = memnew_placement(Variant::alloc_block_48(), Transform3D);
			} else if constexpr (std::is_same_v<T, Projection>) {
				r_ret->_data._projection = memnew_placement(Variant::alloc_block_64(), Projection);
			} else if constexpr (std::is_same_v<T, Object *>) {
				memnew_placement(r_ret->_data._mem, Variant::ObjectSlot);
			} else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
				// The zeroed payload is the default value.
			} else {
				memnew_placement(r_ret->_data._mem, T);
			}
			r_ret->type = type;
		}
	}

	// Stores a value into a result that already holds type T. A packed array
	// result gets a new holder, so that Variants sharing the old one keep
	// their value.
	// The stored type is T when given, else the value's own type.
	template <typename T = void, typename V>
	static _FORCE_INLINE_ void store(Variant *r_ret, V &&p_value) {
		using R = std::conditional_t<std::is_void_v<T>, std::remove_cvref_t<V>, T>;
		if constexpr (is_packed<R>) {
			init<R>(r_ret);
		}
		get<R>(r_ret) = std::forward<V>(p_value);
	}

	// Retypes the result and stores a value: the checked form's last step.
	template <typename T = void, typename V>
	static _FORCE_INLINE_ void set(Variant *r_ret, V &&p_value) {
		using R = std::conditional_t<std::is_void_v<T>, std::remove_cvref_t<V>, T>;
		init<R>(r_ret);
		get<R>(r_ret) = std::forward<V>(p_value);
	}

	// A bare operand of the pointer form.
	template <typename T>
	static _FORCE_INLINE_ const T &ptr(const void *p_value) {
		return *static_cast<const T *>(p_value);
	}
};

// The refusal of a checked evaluation: the result becomes a String holding
// the message and the flag is cleared. Nothing is printed.
void variant_op_refuse(Variant *r_ret, bool &r_valid, const char *p_message);

// Messages of the refused integer divisions.
inline constexpr const char VARIANT_OP_DIVISION_BY_ZERO[] = "Division by zero error";
inline constexpr const char VARIANT_OP_MODULO_BY_ZERO[] = "Modulo by zero error";

// A family computed by Op::compute(const A &, const B &) -> R, which never
// refuses its operands. The value is computed before the result is retyped,
// so a result that aliases an operand still reads the operand intact.
template <typename Op, typename R, typename A, typename B>
class OperatorEvaluatorBinary {
public:
	static constexpr Variant::Type get_return_type() { return VariantOpType<R>::TYPE; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpAccess::set<R>(r_ret, Op::compute(VariantOpAccess::get<A>(&p_left), VariantOpAccess::get<B>(&p_right)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpAccess::store<R>(r_ret, Op::compute(VariantOpAccess::get<A>(p_left), VariantOpAccess::get<B>(p_right)));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<R *>(r_ret) = Op::compute(VariantOpAccess::ptr<A>(p_left), VariantOpAccess::ptr<B>(p_right));
	}
};

// A unary family computed by Op::compute(const A &) -> R; the right operand
// (registered as Nil) is ignored in every form.
template <typename Op, typename R, typename A>
class OperatorEvaluatorUnary {
public:
	static constexpr Variant::Type get_return_type() { return VariantOpType<R>::TYPE; }
	static void evaluate(const Variant &p_left, const Variant &, Variant *r_ret, bool &r_valid) {
		VariantOpAccess::set<R>(r_ret, Op::compute(VariantOpAccess::get<A>(&p_left)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
		VariantOpAccess::store<R>(r_ret, Op::compute(VariantOpAccess::get<A>(p_left)));
	}
	static void ptr_evaluate(const void *p_left, const void *, void *r_ret) {
		*static_cast<R *>(r_ret) = Op::compute(VariantOpAccess::ptr<A>(p_left));
	}
};

// The constant families: a bool that reads neither operand. Always-true
// serves == on Nil and Nil, != of Nil with a value of another type and not
// on Nil; always-false serves the opposite equality cells and or on Nil and
// Nil.
class OperatorEvaluatorAlwaysTrue {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &, const Variant &, Variant *r_ret, bool &r_valid) {
		VariantOpAccess::set<bool>(r_ret, true);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) {
		VariantOpAccess::get<bool>(r_ret) = true;
	}
	static void ptr_evaluate(const void *, const void *, void *r_ret) {
		*static_cast<bool *>(r_ret) = true;
	}
};

class OperatorEvaluatorAlwaysFalse {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &, const Variant &, Variant *r_ret, bool &r_valid) {
		VariantOpAccess::set<bool>(r_ret, false);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) {
		VariantOpAccess::get<bool>(r_ret) = false;
	}
	static void ptr_evaluate(const void *, const void *, void *r_ret) {
		*static_cast<bool *>(r_ret) = false;
	}
};

// Fills one cell of the four tables. Registration runs at start-up only; a
// cell out of range or a Nil result type is a programming error and is
// reported without touching the tables.
void variant_op_register_cell(Variant::Operator p_op, Variant::Type p_type_a, Variant::Type p_type_b, Variant::Type p_return_type, VariantEvaluatorFunction p_evaluator, ValidatedEvaluatorFunction p_validated, PointerEvaluatorFunction p_ptr);

template <typename Family>
void register_op(Variant::Operator p_op, Variant::Type p_type_a, Variant::Type p_type_b) {
	variant_op_register_cell(p_op, p_type_a, p_type_b, Family::get_return_type(), &Family::evaluate, &Family::validated_evaluate, &Family::ptr_evaluate);
}

// The families of each group of operators, registered by
// Variant::register_operators after the tables are cleared.
void register_op_equality(); // == and !=
void register_op_arith(); // + - * / % ** unary- unary+
void register_op_compare(); // < <= > >=, shifts and bit operators, and or xor not, in, String %
