// The ordering, bit, shift, logical and containment operators, and the String
// formatting operator (a String or StringName % any value), in the three
// evaluator forms of the operator tables.

#include "core/variant/variant_op.h"

#include "core/object/object.h"

#include <limits>
#include <type_traits>

namespace {

template <typename A, typename B>
constexpr bool is_int_float_pair = (std::is_same_v<A, int64_t> && std::is_same_v<B, double>) || (std::is_same_v<A, double> && std::is_same_v<B, int64_t>);

// A bare bool may reach the pointer forms as any byte: every non-zero byte is
// true. Reading it as a byte keeps a stray value from being undefined.
_FORCE_INLINE_ bool bare_bool(const void *p_value) {
	return *static_cast<const uint8_t *>(p_value) != 0;
}

// A bare Object operand is the address of an object pointer; a null address
// stands for no object.
_FORCE_INLINE_ Object *bare_object(const void *p_value) {
	return p_value ? *static_cast<Object *const *>(p_value) : nullptr;
}

// ---- Ordering: < <= > >= ----

enum class Order {
	LESS,
	LESS_EQUAL,
	GREATER,
	GREATER_EQUAL,
};

template <Order O, typename T>
_FORCE_INLINE_ bool apply_order(const T &p_a, const T &p_b) {
	if constexpr (O == Order::LESS) {
		return p_a < p_b;
	} else if constexpr (O == Order::LESS_EQUAL) {
		return p_a <= p_b;
	} else if constexpr (O == Order::GREATER) {
		return p_a > p_b;
	} else {
		return p_a >= p_b;
	}
}

// What a value is ordered by: itself, except a name, which orders by the
// address of its interned record (cheap and stable while the names live, but
// unrelated to their text).
template <typename T>
_FORCE_INLINE_ const T &order_key(const T &p_value) {
	return p_value;
}
_FORCE_INLINE_ uintptr_t order_key(const StringName &p_name) {
	return (uintptr_t)p_name.data_unique_pointer();
}

// Ints meet floats as doubles; the vector types order lexicographically
// through their own operators, which let the first differing component
// decide strictly and the last one with the operator itself.
template <Order O, typename A, typename B>
struct OpOrder {
	static _FORCE_INLINE_ bool compute(const A &p_a, const B &p_b) {
		if constexpr (is_int_float_pair<A, B>) {
			return apply_order<O>((double)p_a, (double)p_b);
		} else {
			return apply_order<O>(order_key(p_a), order_key(p_b));
		}
	}
};

// false orders before true. bool has only < and >.
template <bool GREATER>
class OperatorEvaluatorBoolOrder {
	static _FORCE_INLINE_ bool _compute(bool p_a, bool p_b) { return GREATER ? (p_a && !p_b) : (!p_a && p_b); }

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
		*static_cast<bool *>(r_ret) = _compute(bare_bool(p_left), bare_bool(p_right));
	}
};

template <typename A, typename B>
void register_ordering() {
	constexpr Variant::Type a = VariantOpType<A>::TYPE;
	constexpr Variant::Type b = VariantOpType<B>::TYPE;
	register_op<OperatorEvaluatorBinary<OpOrder<Order::LESS, A, B>, bool, A, B>>(Variant::OP_LESS, a, b);
	register_op<OperatorEvaluatorBinary<OpOrder<Order::LESS_EQUAL, A, B>, bool, A, B>>(Variant::OP_LESS_EQUAL, a, b);
	register_op<OperatorEvaluatorBinary<OpOrder<Order::GREATER, A, B>, bool, A, B>>(Variant::OP_GREATER, a, b);
	register_op<OperatorEvaluatorBinary<OpOrder<Order::GREATER_EQUAL, A, B>, bool, A, B>>(Variant::OP_GREATER_EQUAL, a, b);
}

// ---- Bit operators and shifts on int ----

struct OpBitAnd {
	static _FORCE_INLINE_ int64_t compute(const int64_t &p_a, const int64_t &p_b) { return p_a & p_b; }
};
struct OpBitOr {
	static _FORCE_INLINE_ int64_t compute(const int64_t &p_a, const int64_t &p_b) { return p_a | p_b; }
};
struct OpBitXor {
	static _FORCE_INLINE_ int64_t compute(const int64_t &p_a, const int64_t &p_b) { return p_a ^ p_b; }
};
struct OpBitNegate {
	static _FORCE_INLINE_ int64_t compute(const int64_t &p_a) { return ~p_a; }
};

constexpr const char SHIFT_REFUSED[] = "Invalid operands for bit shifting. Only positive operands are supported.";

// The count is taken modulo 64 (its low six bits), so no count is undefined:
// 64 shifts by 0 and -1 by 63. Left shifts drop the bits moved past bit 63;
// right shifts copy the sign bit, which matters only in the unchecked forms.
template <bool LEFT>
class OperatorEvaluatorShift {
	static _FORCE_INLINE_ int64_t _compute(int64_t p_value, int64_t p_count) {
		const unsigned count = (unsigned)((uint64_t)p_count & 63u);
		if constexpr (LEFT) {
			return (int64_t)((uint64_t)p_value << count);
		} else {
			return p_value >> count;
		}
	}

public:
	static constexpr Variant::Type get_return_type() { return Variant::INT; }
	// Negative operands are refused here only: the checked form is what
	// scripts see, the other forms trust their callers.
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const int64_t value = VariantOpAccess::get<int64_t>(&p_left);
		const int64_t count = VariantOpAccess::get<int64_t>(&p_right);
		if (value < 0 || count < 0) {
			variant_op_refuse(r_ret, r_valid, SHIFT_REFUSED);
			return;
		}
		*r_ret = Variant(_compute(value, count));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpAccess::get<int64_t>(r_ret) = _compute(VariantOpAccess::get<int64_t>(p_left), VariantOpAccess::get<int64_t>(p_right));
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		*static_cast<int64_t *>(r_ret) = _compute(VariantOpAccess::ptr<int64_t>(p_left), VariantOpAccess::ptr<int64_t>(p_right));
	}
};

// ---- Logical operators: and, or, xor, not ----

// Whether a value equals its type's default, compared exactly (IEEE for float
// components: -0.0 is a default component, NaN never is).
template <typename T>
_FORCE_INLINE_ bool is_default_value(const T &p_value) {
	return p_value == T();
}
_FORCE_INLINE_ bool is_default_value(const String &p_value) {
	return p_value.is_empty();
}
_FORCE_INLINE_ bool is_default_value(const StringName &p_value) {
	return p_value.is_empty();
}
_FORCE_INLINE_ bool is_default_value(const Color &p_value) {
	return p_value == Color(0, 0, 0, 1);
}
_FORCE_INLINE_ bool is_default_value(const ::RID &p_value) {
	return p_value.is_null();
}
_FORCE_INLINE_ bool is_default_value(const Signal &p_value) {
	return p_value.is_null();
}
_FORCE_INLINE_ bool is_default_value(const Dictionary &p_value) {
	return p_value.is_empty();
}
_FORCE_INLINE_ bool is_default_value(const Array &p_value) {
	return p_value.is_empty();
}
template <typename E>
_FORCE_INLINE_ bool is_default_value(const Vector<E> &p_value) {
	return p_value.is_empty();
}

// The truth value of an operand: false exactly for its type's default. An
// Object is true while its object lives; the pointer forms cannot ask and
// take any non-null object pointer as true. A Nil operand is never read.
template <typename T>
struct Truth {
	static _FORCE_INLINE_ bool of(const Variant *p_value) {
		if constexpr (std::is_same_v<T, VariantNil>) {
			return false;
		} else if constexpr (std::is_same_v<T, Object *>) {
			return p_value->get_live_object() != nullptr;
		} else {
			return !is_default_value(VariantOpAccess::get<T>(p_value));
		}
	}
	static _FORCE_INLINE_ bool of_bare(const void *p_value) {
		if constexpr (std::is_same_v<T, VariantNil>) {
			return false;
		} else if constexpr (std::is_same_v<T, Object *>) {
			return bare_object(p_value) != nullptr;
		} else if constexpr (std::is_same_v<T, bool>) {
			return bare_bool(p_value);
		} else {
			return !is_default_value(VariantOpAccess::ptr<T>(p_value));
		}
	}
};

struct OpAnd {
	static _FORCE_INLINE_ bool compute(bool p_a, bool p_b) { return p_a && p_b; }
};
struct OpOr {
	static _FORCE_INLINE_ bool compute(bool p_a, bool p_b) { return p_a || p_b; }
};
struct OpXor {
	static _FORCE_INLINE_ bool compute(bool p_a, bool p_b) { return p_a != p_b; }
};

// Both truth values are taken before they are combined: nothing
// short-circuits, so both Object operands are always looked up.
template <typename Op, typename A, typename B>
class OperatorEvaluatorLogical {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const bool a = Truth<A>::of(&p_left);
		const bool b = Truth<B>::of(&p_right);
		VariantOpAccess::set<bool>(r_ret, Op::compute(a, b));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const bool a = Truth<A>::of(p_left);
		const bool b = Truth<B>::of(p_right);
		VariantOpAccess::get<bool>(r_ret) = Op::compute(a, b);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const bool a = Truth<A>::of_bare(p_left);
		const bool b = Truth<B>::of_bare(p_right);
		*static_cast<bool *>(r_ret) = Op::compute(a, b);
	}
};

template <typename A>
class OperatorEvaluatorNot {
public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &, Variant *r_ret, bool &r_valid) {
		const bool truth = Truth<A>::of(&p_left);
		VariantOpAccess::set<bool>(r_ret, !truth);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
		VariantOpAccess::get<bool>(r_ret) = !Truth<A>::of(p_left);
	}
	static void ptr_evaluate(const void *p_left, const void *, void *r_ret) {
		*static_cast<bool *>(r_ret) = !Truth<A>::of_bare(p_left);
	}
};

template <typename A, typename B>
void register_logical_pair() {
	constexpr Variant::Type a = VariantOpType<A>::TYPE;
	constexpr Variant::Type b = VariantOpType<B>::TYPE;
	if constexpr (a == Variant::NIL && b == Variant::NIL) {
		// Nil and Nil: no "and" or "xor"; "or" is constantly false.
		register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_OR, a, b);
	} else {
		register_op<OperatorEvaluatorLogical<OpAnd, A, B>>(Variant::OP_AND, a, b);
		register_op<OperatorEvaluatorLogical<OpOr, A, B>>(Variant::OP_OR, a, b);
		register_op<OperatorEvaluatorLogical<OpXor, A, B>>(Variant::OP_XOR, a, b);
	}
}

template <typename A>
void register_logical_with_left() {
	register_logical_pair<A, VariantNil>();
	register_logical_pair<A, bool>();
	register_logical_pair<A, int64_t>();
	register_logical_pair<A, double>();
	register_logical_pair<A, Object *>();
}

template <typename A>
void register_not() {
	register_op<OperatorEvaluatorNot<A>>(Variant::OP_NOT, VariantOpType<A>::TYPE, Variant::NIL);
}

// ---- Containment: in ----

// The text of a String or a name (a name hands out a shared copy of its text;
// the empty name gives the empty text).
_FORCE_INLINE_ const String &text_of(const String &p_text) {
	return p_text;
}
_FORCE_INLINE_ String text_of(const StringName &p_name) {
	return p_name;
}

// A substring test; the empty text is found nowhere, not even in the empty
// text.
template <typename L, typename R>
struct OpInText {
	static _FORCE_INLINE_ bool compute(const L &p_needle, const R &p_haystack) {
		const auto &needle = text_of(p_needle);
		if (needle.is_empty()) {
			return false;
		}
		return text_of(p_haystack).find(needle) != -1;
	}
};

template <typename L>
struct OpInStringArray {
	static _FORCE_INLINE_ bool compute(const L &p_text, const PackedStringArray &p_array) {
		const auto &text = text_of(p_text);
		const String *elements = p_array.ptr();
		for (int64_t i = 0; i < p_array.size(); i++) {
			if (elements[i] == text) {
				return true;
			}
		}
		return false;
	}
};

// A float made an integer: truncated toward zero, clamped to the integer's
// range, NaN giving 0.
template <typename I>
_FORCE_INLINE_ I truncate_saturated(double p_value) {
	if (p_value != p_value) {
		return 0;
	}
	constexpr double lowest = (double)std::numeric_limits<I>::min();
	// 2^(bits-1), exact in a double: the first value above the range.
	constexpr double beyond = -lowest;
	if (p_value <= lowest) {
		return std::numeric_limits<I>::min();
	}
	if (p_value >= beyond) {
		return std::numeric_limits<I>::max();
	}
	return (I)p_value;
}

// The left number converted once to what the elements are compared with.
template <typename E, typename L>
_FORCE_INLINE_ auto packed_probe(const L &p_value) {
	if constexpr (std::is_same_v<E, uint8_t>) {
		// A byte is compared as its value 0 to 255: an int by its low 8 bits,
		// a float by its truncation, which matches no byte when out of range.
		if constexpr (std::is_same_v<L, int64_t>) {
			return (int32_t)(uint8_t)(uint64_t)p_value;
		} else {
			return truncate_saturated<int32_t>(p_value);
		}
	} else if constexpr (std::is_same_v<E, int32_t>) {
		if constexpr (std::is_same_v<L, int64_t>) {
			return (int32_t)(uint32_t)(uint64_t)p_value;
		} else {
			return truncate_saturated<int32_t>(p_value);
		}
	} else if constexpr (std::is_same_v<E, int64_t>) {
		if constexpr (std::is_same_v<L, int64_t>) {
			return p_value;
		} else {
			return truncate_saturated<int64_t>(p_value);
		}
	} else {
		return (E)p_value;
	}
}

template <typename L, typename E>
struct OpInNumericArray {
	static _FORCE_INLINE_ bool compute(const L &p_value, const Vector<E> &p_array) {
		const auto probe = packed_probe<E>(p_value);
		const E *elements = p_array.ptr();
		for (int64_t i = 0; i < p_array.size(); i++) {
			if (elements[i] == probe) {
				return true;
			}
		}
		return false;
	}
};

// Component by component with IEEE equality: a NaN component never matches.
template <typename E>
struct OpInVectorArray {
	static _FORCE_INLINE_ bool compute(const E &p_value, const Vector<E> &p_array) {
		const E *elements = p_array.ptr();
		for (int64_t i = 0; i < p_array.size(); i++) {
			if (elements[i] == p_value) {
				return true;
			}
		}
		return false;
	}
};

// The left operand of a Dictionary or Array search as a Variant of its own
// type. The checked forms have it already; the pointer form builds it.
template <typename L>
_FORCE_INLINE_ Variant variant_of_bare(const void *p_value) {
	if constexpr (std::is_same_v<L, VariantNil>) {
		return Variant();
	} else if constexpr (std::is_same_v<L, Object *>) {
		return Variant((const Object *)bare_object(p_value));
	} else if constexpr (std::is_same_v<L, bool>) {
		return Variant(bare_bool(p_value));
	} else {
		return Variant(VariantOpAccess::ptr<L>(p_value));
	}
}

// A key of a Dictionary, or an element of an Array: found by the container's
// own search, which compares by type (NaN matching NaN, a String matching a
// name of the same text) and checks the value against a typed container.
template <typename L, typename Container>
class OperatorEvaluatorInContainer {
	static _FORCE_INLINE_ bool _contains(const Container &p_container, const Variant &p_value) {
		if constexpr (std::is_same_v<Container, Dictionary>) {
			return p_container.has(p_value);
		} else {
			return p_container.find(p_value) != -1;
		}
	}

public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const bool found = _contains(VariantOpAccess::get<Container>(&p_right), p_left);
		VariantOpAccess::set<bool>(r_ret, bool(found));
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		VariantOpAccess::get<bool>(r_ret) = _contains(VariantOpAccess::get<Container>(p_right), *p_left);
	}
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const Variant value = variant_of_bare<L>(p_left);
		*static_cast<bool *>(r_ret) = _contains(VariantOpAccess::ptr<Container>(p_right), value);
	}
};

// A property name in an Object: contained when reading the property through
// Object::get succeeds (the value read is dropped). A missing object is a
// failure in the checked forms.
template <typename L>
class OperatorEvaluatorInObject {
	static _FORCE_INLINE_ bool _has_property(const Object *p_object, const L &p_name) {
		bool valid = false;
		if constexpr (std::is_same_v<L, StringName>) {
			p_object->get(p_name, &valid);
		} else {
			p_object->get(StringName(p_name), &valid);
		}
		return valid;
	}

public:
	static constexpr Variant::Type get_return_type() { return Variant::BOOL; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const Object *object = p_right.get_live_object();
		if (object == nullptr) {
			variant_op_refuse(r_ret, r_valid, "Invalid base object for 'in'");
			return;
		}
		const bool found = _has_property(object, VariantOpAccess::get<L>(&p_left));
		*r_ret = Variant(found);
		r_valid = true;
	}
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const Object *object = p_right->get_live_object();
		if (object == nullptr) {
			VariantOpAccess::get<bool>(r_ret) = false;
			ERR_FAIL_MSG("Invalid base object for 'in'.");
		}
		VariantOpAccess::get<bool>(r_ret) = _has_property(object, VariantOpAccess::get<L>(p_left));
	}
	// Callers of the pointer form vouch for a live object; a null one is
	// answered as containing nothing rather than dereferenced.
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const Object *object = bare_object(p_right);
		*static_cast<bool *>(r_ret) = object != nullptr && _has_property(object, VariantOpAccess::ptr<L>(p_left));
	}
};

template <typename L>
void register_in_containers() {
	constexpr Variant::Type l = VariantOpType<L>::TYPE;
	register_op<OperatorEvaluatorInContainer<L, Dictionary>>(Variant::OP_IN, l, Variant::DICTIONARY);
	register_op<OperatorEvaluatorInContainer<L, Array>>(Variant::OP_IN, l, Variant::ARRAY);
}

template <typename L, typename R, typename Op>
void register_in() {
	register_op<OperatorEvaluatorBinary<Op, bool, L, R>>(Variant::OP_IN, VariantOpType<L>::TYPE, VariantOpType<R>::TYPE);
}

template <typename L>
void register_in_numeric_arrays() {
	register_in<L, PackedByteArray, OpInNumericArray<L, uint8_t>>();
	register_in<L, PackedInt32Array, OpInNumericArray<L, int32_t>>();
	register_in<L, PackedInt64Array, OpInNumericArray<L, int64_t>>();
	register_in<L, PackedFloat32Array, OpInNumericArray<L, float>>();
	register_in<L, PackedFloat64Array, OpInNumericArray<L, double>>();
}

template <typename L>
void register_in_text() {
	register_in<L, String, OpInText<L, String>>();
	register_in<L, StringName, OpInText<L, StringName>>();
	register_in<L, PackedStringArray, OpInStringArray<L>>();
	register_op<OperatorEvaluatorInObject<L>>(Variant::OP_IN, VariantOpType<L>::TYPE, Variant::OBJECT);
}

// ---- String formatting: String % value, StringName % value ----

// The values a right operand supplies: an Array its own elements, anything
// else one value of its own type (a Dictionary or packed array is one value
// and is never spread). An Object enters as the object only while it lives.
template <typename R>
class FormatValues {
	Variant _single;
	Span<Variant> _values;

	void _set_single() { _values = Span<Variant>(&_single, 1); }

public:
	explicit FormatValues(const Variant &p_right) {
		if constexpr (std::is_same_v<R, Array>) {
			const Array &array = VariantOpAccess::get<Array>(&p_right);
			_values = Span<Variant>(array.begin(), (int64_t)array.size());
		} else if constexpr (std::is_same_v<R, Object *>) {
			_single = Variant((const Object *)p_right.get_live_object());
			_set_single();
		} else {
			_single = p_right;
			_set_single();
		}
	}
	// From a bare value; an Object is taken as given, without a liveness
	// test, and a null address stands for no object.
	explicit FormatValues(const void *p_right, bool) {
		if constexpr (std::is_same_v<R, Array>) {
			const Array &array = VariantOpAccess::ptr<Array>(p_right);
			_values = Span<Variant>(array.begin(), (int64_t)array.size());
		} else {
			_single = variant_of_bare<R>(p_right);
			_set_single();
		}
	}
	FormatValues(const FormatValues &) = delete;
	FormatValues &operator=(const FormatValues &) = delete;

	const Span<Variant> &values() const { return _values; }
};

// The pattern is formatted in full before the result is written, so the
// result may be either operand.
template <typename L, typename R>
class OperatorEvaluatorStringFormat {
public:
	static constexpr Variant::Type get_return_type() { return Variant::STRING; }
	static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
		const FormatValues<R> values(p_right);
		bool error = false;
		String text = text_of(VariantOpAccess::get<L>(&p_left)).sprintf(values.values(), &error);
		VariantOpAccess::set<String>(r_ret, std::move(text));
		r_valid = !error;
	}
	// A failure leaves the pattern itself as the result and is reported, since
	// this form has no flag to say so.
	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		const FormatValues<R> values(*p_right);
		const auto &pattern = text_of(VariantOpAccess::get<L>(p_left));
		bool error = false;
		String text = pattern.sprintf(values.values(), &error);
		if (error) {
			VariantOpAccess::get<String>(r_ret) = pattern;
			ERR_FAIL_MSG(vformat("String formatting error: %s.", text));
		}
		VariantOpAccess::get<String>(r_ret) = std::move(text);
	}
	// The caller of this form gets the error text as the result and cannot
	// tell it from a formatted text.
	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const FormatValues<R> values(p_right, true);
		*static_cast<String *>(r_ret) = text_of(VariantOpAccess::ptr<L>(p_left)).sprintf(values.values(), nullptr);
	}
};

template <typename L, typename R>
void register_format() {
	register_op<OperatorEvaluatorStringFormat<L, R>>(Variant::OP_MODULE, VariantOpType<L>::TYPE, VariantOpType<R>::TYPE);
}

// ---- Registration over every type ----

// Calls F::template apply<T>() for the C++ operand type of each of the 39
// Variant types, in type order.
template <typename F>
void for_each_operand_type() {
	F::template apply<VariantNil>();
	F::template apply<bool>();
	F::template apply<int64_t>();
	F::template apply<double>();
	F::template apply<String>();
	F::template apply<Vector2>();
	F::template apply<Vector2i>();
	F::template apply<Rect2>();
	F::template apply<Rect2i>();
	F::template apply<Vector3>();
	F::template apply<Vector3i>();
	F::template apply<Transform2D>();
	F::template apply<Vector4>();
	F::template apply<Vector4i>();
	F::template apply<Plane>();
	F::template apply<Quaternion>();
	F::template apply<::AABB>();
	F::template apply<Basis>();
	F::template apply<Transform3D>();
	F::template apply<Projection>();
	F::template apply<Color>();
	F::template apply<StringName>();
	F::template apply<NodePath>();
	F::template apply<::RID>();
	F::template apply<Object *>();
	F::template apply<Callable>();
	F::template apply<Signal>();
	F::template apply<Dictionary>();
	F::template apply<Array>();
	F::template apply<PackedByteArray>();
	F::template apply<PackedInt32Array>();
	F::template apply<PackedInt64Array>();
	F::template apply<PackedFloat32Array>();
	F::template apply<PackedFloat64Array>();
	F::template apply<PackedStringArray>();
	F::template apply<PackedVector2Array>();
	F::template apply<PackedVector3Array>();
	F::template apply<PackedColorArray>();
	F::template apply<PackedVector4Array>();
}

struct RegisterNot {
	template <typename T>
	static void apply() {
		if constexpr (std::is_same_v<T, VariantNil>) {
			register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT, Variant::NIL, Variant::NIL);
		} else {
			register_not<T>();
		}
	}
};

struct RegisterInContainers {
	template <typename T>
	static void apply() { register_in_containers<T>(); }
};

struct RegisterFormat {
	template <typename T>
	static void apply() {
		register_format<String, T>();
		register_format<StringName, T>();
	}
};

} // namespace

void register_op_compare() {
	// Ordering.
	register_op<OperatorEvaluatorBoolOrder<false>>(Variant::OP_LESS, Variant::BOOL, Variant::BOOL);
	register_op<OperatorEvaluatorBoolOrder<true>>(Variant::OP_GREATER, Variant::BOOL, Variant::BOOL);
	register_ordering<int64_t, int64_t>();
	register_ordering<int64_t, double>();
	register_ordering<double, int64_t>();
	register_ordering<double, double>();
	register_ordering<String, String>();
	register_ordering<StringName, StringName>();
	register_ordering<Vector2, Vector2>();
	register_ordering<Vector2i, Vector2i>();
	register_ordering<Vector3, Vector3>();
	register_ordering<Vector3i, Vector3i>();
	register_ordering<Vector4, Vector4>();
	register_ordering<Vector4i, Vector4i>();
	register_ordering<::RID, ::RID>();
	register_ordering<Array, Array>();

	// Bit operators and shifts.
	register_op<OperatorEvaluatorBinary<OpBitAnd, int64_t, int64_t, int64_t>>(Variant::OP_BIT_AND, Variant::INT, Variant::INT);
	register_op<OperatorEvaluatorBinary<OpBitOr, int64_t, int64_t, int64_t>>(Variant::OP_BIT_OR, Variant::INT, Variant::INT);
	register_op<OperatorEvaluatorBinary<OpBitXor, int64_t, int64_t, int64_t>>(Variant::OP_BIT_XOR, Variant::INT, Variant::INT);
	register_op<OperatorEvaluatorUnary<OpBitNegate, int64_t, int64_t>>(Variant::OP_BIT_NEGATE, Variant::INT, Variant::NIL);
	register_op<OperatorEvaluatorShift<true>>(Variant::OP_SHIFT_LEFT, Variant::INT, Variant::INT);
	register_op<OperatorEvaluatorShift<false>>(Variant::OP_SHIFT_RIGHT, Variant::INT, Variant::INT);

	// Logical operators over Nil, bool, int, float and Object; not over every
	// type.
	register_logical_with_left<VariantNil>();
	register_logical_with_left<bool>();
	register_logical_with_left<int64_t>();
	register_logical_with_left<double>();
	register_logical_with_left<Object *>();
	for_each_operand_type<RegisterNot>();

	// Containment.
	for_each_operand_type<RegisterInContainers>();
	register_in_numeric_arrays<int64_t>();
	register_in_numeric_arrays<double>();
	register_in_text<String>();
	register_in_text<StringName>();
	register_in<Vector2, PackedVector2Array, OpInVectorArray<Vector2>>();
	register_in<Vector3, PackedVector3Array, OpInVectorArray<Vector3>>();
	register_in<Color, PackedColorArray, OpInVectorArray<Color>>();
	register_in<Vector4, PackedVector4Array, OpInVectorArray<Vector4>>();

	// String formatting.
	for_each_operand_type<RegisterFormat>();
}
