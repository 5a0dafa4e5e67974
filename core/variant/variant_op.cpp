#include "core/variant/variant_op.h"
#include "core/variant/variant_utility.h"

#include <bit>
#include <cstring>

// The four tables, indexed directly by operator, left type and right type. A
// cell is either fully registered or fully empty: Nil as result type means the
// operator is not defined for that pair.
static Variant::Type operator_result_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static VariantEvaluatorFunction operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static ValidatedEvaluatorFunction validated_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
static PointerEvaluatorFunction ptr_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

static_assert(sizeof(Variant::Type) == 4 && sizeof(Variant::Operator) == 4, "operator and type numbers are read as 32-bit values");

static const char *const operator_names[Variant::OP_MAX] = {
	"==",
	"!=",
	"<",
	"<=",
	">",
	">=",
	"+",
	"-",
	"*",
	"/",
	"unary-",
	"unary+",
	"%",
	"**",
	"<<",
	">>",
	"&",
	"|",
	"^",
	"~",
	"and",
	"or",
	"xor",
	"not",
	"in",
};

void variant_op_register_cell(Variant::Operator p_op, Variant::Type p_type_a, Variant::Type p_type_b, Variant::Type p_return_type, VariantEvaluatorFunction p_evaluator, ValidatedEvaluatorFunction p_validated, PointerEvaluatorFunction p_ptr) {
	ERR_FAIL_UNSIGNED_INDEX(std::bit_cast<uint32_t>(p_op), Variant::OP_MAX);
	ERR_FAIL_UNSIGNED_INDEX(std::bit_cast<uint32_t>(p_type_a), Variant::VARIANT_MAX);
	ERR_FAIL_UNSIGNED_INDEX(std::bit_cast<uint32_t>(p_type_b), Variant::VARIANT_MAX);
	ERR_FAIL_COND(p_return_type == Variant::NIL || std::bit_cast<uint32_t>(p_return_type) >= Variant::VARIANT_MAX);
	ERR_FAIL_COND(p_evaluator == nullptr || p_validated == nullptr || p_ptr == nullptr);

	operator_result_types[p_op][p_type_a][p_type_b] = p_return_type;
	operator_evaluators[p_op][p_type_a][p_type_b] = p_evaluator;
	validated_operator_evaluators[p_op][p_type_a][p_type_b] = p_validated;
	ptr_operator_evaluators[p_op][p_type_a][p_type_b] = p_ptr;
}

void variant_op_refuse(Variant *r_ret, bool &r_valid, const char *p_message) {
	*r_ret = Variant(String(p_message));
	r_valid = false;
}

// Equality.

namespace {

template <typename A, typename B>
struct OpEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, double>) {
			return (double)p_a == p_b;
		} else if constexpr (std::is_same_v<A, double> && std::is_same_v<B, int64_t>) {
			return p_a == (double)p_b;
		} else {
			return p_a == p_b;
		}
	}
};

template <typename A, typename B>
struct OpNotEqual {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) {
		if constexpr (std::is_same_v<A, int64_t> && std::is_same_v<B, double>) {
			return (double)p_a != p_b;
		} else if constexpr (std::is_same_v<A, double> && std::is_same_v<B, int64_t>) {
			return p_a != (double)p_b;
		} else {
			return p_a != p_b;
		}
	}
};

// A bare bool may come from outside the engine as any byte: every non-zero
// byte is true.
template <bool NEGATE>
class OperatorEvaluatorBoolEquality {
	static _FORCE_INLINE_ bool _compute(bool p_a, bool p_b) { return (p_a == p_b) != NEGATE; }

public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		VariantOpAccess::set<bool>(r_ret, _compute(VariantOpAccess::get<bool>(&p_left), VariantOpAccess::get<bool>(&p_right)));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpAccess::get<bool>(r_ret) = _compute(VariantOpAccess::get<bool>(p_left), VariantOpAccess::get<bool>(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = _compute(*static_cast<const uint8_t *>(p_left) != 0, *static_cast<const uint8_t *>(p_right) != 0);
	}
};

// Packed arrays compare their counts first; the scalar element types then
// compare their buffers as bytes (floats therefore by bit pattern), the others
// element by element.
template <typename E>
static bool packed_array_equal(const Vector<E> &p_a, const Vector<E> &p_b) {
	const int64_t size = p_a.size();
	if (size != (int64_t)p_b.size()) {
		return false;
	}
	if (size == 0) {
		return true;
	}
	const E *a = p_a.ptr();
	const E *b = p_b.ptr();
	if constexpr (std::is_arithmetic_v<E>) {
		return memcmp(a, b, size * sizeof(E)) == 0;
	} else {
		for (int64_t i = 0; i < size; i++) {
			if (a[i] != b[i]) {
				return false;
			}
		}
		return true;
	}
}

template <typename E>
struct OpPackedEqual {
	static _FORCE_INLINE_ bool compute(const Vector<E> &p_a, const Vector<E> &p_b) { return packed_array_equal(p_a, p_b); }
};

template <typename E>
struct OpPackedNotEqual {
	static _FORCE_INLINE_ bool compute(const Vector<E> &p_a, const Vector<E> &p_b) { return !packed_array_equal(p_a, p_b); }
};

// Object operands. The checked and validated forms compare the live objects
// (a freed object counts as null); the pointer form compares the bare object
// pointers, a null value pointer counting as a null object.
static _FORCE_INLINE_ Object *bare_object(const void *p_value) {
	return p_value ? *static_cast<Object *const *>(p_value) : nullptr;
}

template <bool NEGATE>
class OperatorEvaluatorObjectEquality {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const bool equal = p_left.get_live_object() == p_right.get_live_object();
		VariantOpAccess::set<bool>(r_ret, equal != NEGATE);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpAccess::get<bool>(r_ret) = (p_left->get_live_object() == p_right->get_live_object()) != NEGATE;
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = (bare_object(p_left) == bare_object(p_right)) != NEGATE;
	}
};

// An Object against Nil: equal when the object is gone or was never set. The
// Object operand is on the left when OBJECT_LEFT.
template <bool OBJECT_LEFT, bool NEGATE>
class OperatorEvaluatorObjectNilEquality {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Variant &object = OBJECT_LEFT ? p_left : p_right;
		const bool equal = object.get_live_object() == nullptr;
		VariantOpAccess::set<bool>(r_ret, equal != NEGATE);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const Variant *object = OBJECT_LEFT ? p_left : p_right;
		VariantOpAccess::get<bool>(r_ret) = (object->get_live_object() == nullptr) != NEGATE;
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<bool *>(r_ret) = (bare_object(OBJECT_LEFT ? p_left : p_right) == nullptr) != NEGATE;
	}
};

template <typename A, typename B>
void register_equality_pair() {
	constexpr Variant::Type a = VariantOpType<A>::TYPE;
	constexpr Variant::Type b = VariantOpType<B>::TYPE;
	register_op<OperatorEvaluatorBinary<OpEqual<A, B>, bool, A, B>>(Variant::OP_EQUAL, a, b);
	register_op<OperatorEvaluatorBinary<OpNotEqual<A, B>, bool, A, B>>(Variant::OP_NOT_EQUAL, a, b);
}

template <typename E>
void register_packed_equality() {
	constexpr Variant::Type t = VariantOpType<Vector<E>>::TYPE;
	register_op<OperatorEvaluatorBinary<OpPackedEqual<E>, bool, Vector<E>, Vector<E>>>(Variant::OP_EQUAL, t, t);
	register_op<OperatorEvaluatorBinary<OpPackedNotEqual<E>, bool, Vector<E>, Vector<E>>>(Variant::OP_NOT_EQUAL, t, t);
}

} // namespace

void register_op_equality() {
	// Nil equals Nil, and no value of another type: not even 0, false or an
	// empty container. Objects are the exception (below).
	register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
	register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);
	for (int i = Variant::NIL + 1; i < Variant::VARIANT_MAX; i++) {
		const Variant::Type t = Variant::Type(i);
		if (t == Variant::OBJECT) {
			continue;
		}
		register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, Variant::NIL, t);
		register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, t, Variant::NIL);
		register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, Variant::NIL, t);
		register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, t, Variant::NIL);
	}

	register_op<OperatorEvaluatorObjectEquality<false>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_op<OperatorEvaluatorObjectEquality<true>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);
	register_op<OperatorEvaluatorObjectNilEquality<true, false>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	register_op<OperatorEvaluatorObjectNilEquality<false, false>>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT);
	register_op<OperatorEvaluatorObjectNilEquality<true, true>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL);
	register_op<OperatorEvaluatorObjectNilEquality<false, true>>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);

	register_op<OperatorEvaluatorBoolEquality<false>>(Variant::OP_EQUAL, Variant::BOOL, Variant::BOOL);
	register_op<OperatorEvaluatorBoolEquality<true>>(Variant::OP_NOT_EQUAL, Variant::BOOL, Variant::BOOL);

	register_equality_pair<int64_t, int64_t>();
	register_equality_pair<int64_t, double>();
	register_equality_pair<double, int64_t>();
	register_equality_pair<double, double>();
	register_equality_pair<String, String>();
	register_equality_pair<String, StringName>();
	register_equality_pair<StringName, String>();
	register_equality_pair<StringName, StringName>();

	register_equality_pair<Vector2, Vector2>();
	register_equality_pair<Vector2i, Vector2i>();
	register_equality_pair<Rect2, Rect2>();
	register_equality_pair<Rect2i, Rect2i>();
	register_equality_pair<Vector3, Vector3>();
	register_equality_pair<Vector3i, Vector3i>();
	register_equality_pair<Transform2D, Transform2D>();
	register_equality_pair<Vector4, Vector4>();
	register_equality_pair<Vector4i, Vector4i>();
	register_equality_pair<Plane, Plane>();
	register_equality_pair<Quaternion, Quaternion>();
	register_equality_pair<::AABB, ::AABB>();
	register_equality_pair<Basis, Basis>();
	register_equality_pair<Transform3D, Transform3D>();
	register_equality_pair<Projection, Projection>();
	register_equality_pair<Color, Color>();

	register_equality_pair<NodePath, NodePath>();
	register_equality_pair<::RID, ::RID>();
	register_equality_pair<Callable, Callable>();
	register_equality_pair<Signal, Signal>();
	register_equality_pair<Dictionary, Dictionary>();
	register_equality_pair<Array, Array>();

	register_packed_equality<uint8_t>();
	register_packed_equality<int32_t>();
	register_packed_equality<int64_t>();
	register_packed_equality<float>();
	register_packed_equality<double>();
	register_packed_equality<String>();
	register_packed_equality<Vector2>();
	register_packed_equality<Vector3>();
	register_packed_equality<Color>();
	register_packed_equality<Vector4>();
}

// Registration and queries.

void Variant::register_operators() {
	memset(operator_result_types, 0, sizeof(operator_result_types));
	memset(operator_evaluators, 0, sizeof(operator_evaluators));
	memset(validated_operator_evaluators, 0, sizeof(validated_operator_evaluators));
	memset(ptr_operator_evaluators, 0, sizeof(ptr_operator_evaluators));

	register_op_equality();
	register_op_arith();
	register_op_compare();
}

void Variant::unregister_operators() {
	// The tables stay as they are: nothing evaluated after shutdown may find
	// an operator missing.
}

void Variant::register_types() {
	register_operators();
	register_builtin_methods();
	register_access_tables();
	register_constructors();
	register_destructors();
	register_utility_functions();
	register_builtin_constants();
}

void Variant::unregister_types() {
	unregister_builtin_constants();
	clear_member_tables();
	unregister_operators();
	unregister_builtin_methods();
	unregister_destructors();
	unregister_utility_functions();
}

void Variant::evaluate(const Operator &p_operator, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
	// The numbers are compared unsigned, so a value that reads as negative is
	// out of range as well.
	const uint32_t p_op = std::bit_cast<uint32_t>(p_operator);
	ERR_FAIL_UNSIGNED_INDEX(p_op, Variant::OP_MAX);
	const uint32_t type_a = std::bit_cast<uint32_t>(p_a.type);
	const uint32_t type_b = std::bit_cast<uint32_t>(p_b.type);
	ERR_FAIL_UNSIGNED_INDEX(type_a, Variant::VARIANT_MAX);
	ERR_FAIL_UNSIGNED_INDEX(type_b, Variant::VARIANT_MAX);

	const VariantEvaluatorFunction evaluator = operator_evaluators[p_op][type_a][type_b];
	if (unlikely(evaluator == nullptr)) {
		r_valid = false;
		r_ret._clear_internal();
		r_ret._data._words[0] = 0;
		r_ret._data._words[1] = 0;
		return;
	}
	evaluator(p_a, p_b, &r_ret, r_valid);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator_number, Type p_type_a_number, Type p_type_b_number) {
	const uint32_t p_operator = std::bit_cast<uint32_t>(p_operator_number);
	const uint32_t p_type_a = std::bit_cast<uint32_t>(p_type_a_number);
	const uint32_t p_type_b = std::bit_cast<uint32_t>(p_type_b_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
	return operator_result_types[p_operator][p_type_a][p_type_b];
}

ValidatedEvaluatorFunction Variant::get_validated_operator_evaluator(Operator p_operator_number, Type p_type_a_number, Type p_type_b_number) {
	const uint32_t p_operator = std::bit_cast<uint32_t>(p_operator_number);
	const uint32_t p_type_a = std::bit_cast<uint32_t>(p_type_a_number);
	const uint32_t p_type_b = std::bit_cast<uint32_t>(p_type_b_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return validated_operator_evaluators[p_operator][p_type_a][p_type_b];
}

PointerEvaluatorFunction Variant::get_ptr_operator_evaluator(Operator p_operator_number, Type p_type_a_number, Type p_type_b_number) {
	const uint32_t p_operator = std::bit_cast<uint32_t>(p_operator_number);
	const uint32_t p_type_a = std::bit_cast<uint32_t>(p_type_a_number);
	const uint32_t p_type_b = std::bit_cast<uint32_t>(p_type_b_number);
	ERR_FAIL_UNSIGNED_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_UNSIGNED_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
	return ptr_operator_evaluators[p_operator][p_type_a][p_type_b];
}

String Variant::get_operator_name(Operator p_operator) {
	const uint32_t p_op = std::bit_cast<uint32_t>(p_operator);
	ERR_FAIL_UNSIGNED_INDEX_V(p_op, OP_MAX, String());
	String name;
	name.append_latin1(operator_names[p_op]);
	return name;
}

bool Variant::in(const Variant &p_value, bool *r_valid) const {
	Variant ret;
	bool valid = false;
	evaluate(OP_IN, p_value, *this, ret, valid);
	if (r_valid) {
		*r_valid = valid;
	}
	if (!valid) {
		return false;
	}
	ERR_FAIL_COND_V(ret.type != BOOL, false);
	return ret._data._bool;
}
