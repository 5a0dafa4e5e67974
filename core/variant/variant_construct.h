#pragma once

#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cmath>
#include <type_traits>
#include <utility>

// The constructor tables: every built-in type has an ordered list of
// constructors, each known by its type and its index in that list. A
// constructor comes in three forms (checked, validated, pointer) plus a
// function that tells the declared type of each argument.

// The checked form: converts Variant arguments of any type and reports a
// refused argument in r_error, still building the value from the conversions.
typedef void (*VariantConstructFunction)(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
// The declared type of an argument; not bounded by the argument count.
typedef Variant::Type (*ArgumentTypeFunction)(int p_arg);

struct ConstructorRecord {
	VariantConstructFunction construct = nullptr;
	ValidatedConstructFunction validated_construct = nullptr;
	PointerConstructFunction ptr_construct = nullptr;
	ArgumentTypeFunction get_argument_type = nullptr;
	int argument_count = 0;
	Vector<String> arg_names;
};

// Access to a Variant's value area for the constructors: where a value of T
// lives, and how a result Variant is made to hold a T.
class VariantConstructAccess {
	template <typename E>
	struct PackedElement {
		static constexpr bool packed = false;
	};
	template <typename E>
	struct PackedElement<Vector<E>> {
		static constexpr bool packed = true;
		typedef E element;
	};

public:
	// The type number under which a Variant holds a T. Arguments of the
	// float and int families are double and int64_t, as Variants hold them.
	template <typename T>
	static constexpr Variant::Type type_of() {
		if constexpr (std::is_same_v<T, bool>) {
			return Variant::BOOL;
		} else if constexpr (std::is_same_v<T, int64_t>) {
			return Variant::INT;
		} else if constexpr (std::is_same_v<T, double>) {
			return Variant::FLOAT;
		} else if constexpr (std::is_same_v<T, String>) {
			return Variant::STRING;
		} else if constexpr (std::is_same_v<T, Vector2>) {
			return Variant::VECTOR2;
		} else if constexpr (std::is_same_v<T, Vector2i>) {
			return Variant::VECTOR2I;
		} else if constexpr (std::is_same_v<T, Rect2>) {
			return Variant::RECT2;
		} else if constexpr (std::is_same_v<T, Rect2i>) {
			return Variant::RECT2I;
		} else if constexpr (std::is_same_v<T, Vector3>) {
			return Variant::VECTOR3;
		} else if constexpr (std::is_same_v<T, Vector3i>) {
			return Variant::VECTOR3I;
		} else if constexpr (std::is_same_v<T, Transform2D>) {
			return Variant::TRANSFORM2D;
		} else if constexpr (std::is_same_v<T, Vector4>) {
			return Variant::VECTOR4;
		} else if constexpr (std::is_same_v<T, Vector4i>) {
			return Variant::VECTOR4I;
		} else if constexpr (std::is_same_v<T, Plane>) {
			return Variant::PLANE;
		} else if constexpr (std::is_same_v<T, Quaternion>) {
			return Variant::QUATERNION;
		} else if constexpr (std::is_same_v<T, ::AABB>) {
			return Variant::AABB;
		} else if constexpr (std::is_same_v<T, Basis>) {
			return Variant::BASIS;
		} else if constexpr (std::is_same_v<T, Transform3D>) {
			return Variant::TRANSFORM3D;
		} else if constexpr (std::is_same_v<T, Projection>) {
			return Variant::PROJECTION;
		} else if constexpr (std::is_same_v<T, Color>) {
			return Variant::COLOR;
		} else if constexpr (std::is_same_v<T, StringName>) {
			return Variant::STRING_NAME;
		} else if constexpr (std::is_same_v<T, NodePath>) {
			return Variant::NODE_PATH;
		} else if constexpr (std::is_same_v<T, ::RID>) {
			return Variant::RID;
		} else if constexpr (std::is_same_v<T, Variant::ObjectSlot>) {
			return Variant::OBJECT;
		} else if constexpr (std::is_same_v<T, Callable>) {
			return Variant::CALLABLE;
		} else if constexpr (std::is_same_v<T, Signal>) {
			return Variant::SIGNAL;
		} else if constexpr (std::is_same_v<T, Dictionary>) {
			return Variant::DICTIONARY;
		} else if constexpr (std::is_same_v<T, Array>) {
			return Variant::ARRAY;
		} else if constexpr (std::is_same_v<T, PackedByteArray>) {
			return Variant::PACKED_BYTE_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedInt32Array>) {
			return Variant::PACKED_INT32_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedInt64Array>) {
			return Variant::PACKED_INT64_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedFloat32Array>) {
			return Variant::PACKED_FLOAT32_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedFloat64Array>) {
			return Variant::PACKED_FLOAT64_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedStringArray>) {
			return Variant::PACKED_STRING_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedVector2Array>) {
			return Variant::PACKED_VECTOR2_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedVector3Array>) {
			return Variant::PACKED_VECTOR3_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedColorArray>) {
			return Variant::PACKED_COLOR_ARRAY;
		} else if constexpr (std::is_same_v<T, PackedVector4Array>) {
			return Variant::PACKED_VECTOR4_ARRAY;
		} else {
			static_assert(!sizeof(T), "no Variant type holds this value");
		}
	}

	// The value of a Variant that holds a T: in the value area, in the pooled
	// block, or in the packed array's shared holder.
	template <typename T>
	static _FORCE_INLINE_ T *get(Variant *p_variant) {
		if constexpr (std::is_same_v<T, Transform2D>) {
			return p_variant->_data._transform2d;
		} else if constexpr (std::is_same_v<T, ::AABB>) {
			return p_variant->_data._aabb;
		} else if constexpr (std::is_same_v<T, Basis>) {
			return p_variant->_data._basis;
		} else if constexpr (std::is_same_v<T, Transform3D>) {
			return p_variant->_data._transform3d;
		} else if constexpr (std::is_same_v<T, Projection>) {
			return p_variant->_data._projection;
		} else if constexpr (PackedElement<T>::packed) {
			return Variant::PackedArrayRef<typename PackedElement<T>::element>::get_array_ptr(p_variant->_data.packed_array);
		} else {
			return reinterpret_cast<T *>(p_variant->_data._mem);
		}
	}

	template <typename T>
	static _FORCE_INLINE_ const T *get(const Variant *p_variant) {
		return get<T>(const_cast<Variant *>(p_variant));
	}

	// Makes r_ret hold a T. A result of another type releases what it owns
	// and starts from T's default value (pooled types take a block first and
	// only then change type); a result that already holds a T keeps its value
	// and its block, to be overwritten by the caller.
	template <typename T>
	static void retype(Variant *r_ret) {
		constexpr Variant::Type type = type_of<T>();
		if (r_ret->type == type) {
			return;
		}
		r_ret->_clear_internal();
		r_ret->_data._words[0] = 0;
		r_ret->_data._words[1] = 0;
		if constexpr (std::is_same_v<T, Transform2D> || std::is_same_v<T, ::AABB>) {
			r_ret->_data._ptr = memnew_placement(Variant::alloc_block_24(), T);
		} else if constexpr (std::is_same_v<T, Basis> || std::is_same_v<T, Transform3D>) {
			r_ret->_data._ptr = memnew_placement(Variant::alloc_block_48(), T);
		} else if constexpr (std::is_same_v<T, Projection>) {
			r_ret->_data._ptr = memnew_placement(Variant::alloc_block_64(), T);
		} else if constexpr (PackedElement<T>::packed) {
			r_ret->_data.packed_array = Variant::PackedArrayRef<typename PackedElement<T>::element>::create();
		} else {
			memnew_placement(r_ret->_data._mem, T);
		}
		r_ret->type = type;
	}

	// Makes r_ret Nil, releasing what it owned.
	static void clear(Variant *r_ret) {
		r_ret->_clear_internal();
		r_ret->_data._words[0] = 0;
		r_ret->_data._words[1] = 0;
	}
};

// How each form reads an argument declared as P: the checked form converts
// any Variant, the validated form reads the value in place, the pointer form
// reads the bare value.
template <typename P>
struct VariantConstructArg {
	static _FORCE_INLINE_ P convert(const Variant &p_arg) { return p_arg.operator P(); }
	static _FORCE_INLINE_ const P &validated(const Variant *p_arg) { return *VariantConstructAccess::get<P>(p_arg); }
	static _FORCE_INLINE_ const P &raw(const void *p_arg) { return *static_cast<const P *>(p_arg); }
};

// A bool argument converts by its truth value; its bare form is a byte in
// which any value but 0 means true.
template <>
struct VariantConstructArg<bool> {
	static _FORCE_INLINE_ bool convert(const Variant &p_arg) { return p_arg.booleanize(); }
	static _FORCE_INLINE_ bool validated(const Variant *p_arg) { return *VariantConstructAccess::get<bool>(p_arg); }
	static _FORCE_INLINE_ bool raw(const void *p_arg) { return *static_cast<const uint8_t *>(p_arg) != 0; }
};

// The value a constructor builds from its arguments as the declared types
// give them: by default T's own constructor on those values.
template <typename T, typename... P>
struct VariantConstructDirect {
	static _FORCE_INLINE_ T build(const P &...p_args) { return T(p_args...); }
};

// A constructor with one or more arguments of declared types P. Builder::build
// turns the argument values into the T; the three forms differ only in how
// they obtain those values.
template <typename Builder, typename T, typename... P>
class VariantConstructBuilt {
	static_assert(sizeof...(P) > 0, "constructors without arguments are VariantConstructNoArgs");

	template <size_t... I>
	static _FORCE_INLINE_ void _check(const Variant **p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
		// Every argument is tested in order; a later refusal overwrites an
		// earlier one and the construction goes on.
		(_check_one(*p_args[I], (int)I, VariantConstructAccess::type_of<P>(), r_error), ...);
	}

	static _FORCE_INLINE_ void _check_one(const Variant &p_arg, int p_index, Variant::Type p_declared, Callable::CallError &r_error) {
		if (!Variant::can_convert_strict(p_arg.get_type(), p_declared)) {
			r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
			r_error.argument = p_index;
			r_error.expected = p_declared;
		}
	}

	template <size_t... I>
	static _FORCE_INLINE_ T _build_converted(const Variant **p_args, std::index_sequence<I...>) {
		return Builder::build(VariantConstructArg<P>::convert(*p_args[I])...);
	}

	template <size_t... I>
	static _FORCE_INLINE_ T _build_validated(const Variant **p_args, std::index_sequence<I...>) {
		return Builder::build(VariantConstructArg<P>::validated(p_args[I])...);
	}

	template <size_t... I>
	static _FORCE_INLINE_ T _build_raw(const void **p_args, std::index_sequence<I...>) {
		return Builder::build(VariantConstructArg<P>::raw(p_args[I])...);
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		VariantConstructAccess::retype<T>(&r_ret);
		r_error.error = Callable::CallError::CALL_OK;
		_check(p_args, r_error, std::index_sequence_for<P...>());
		*VariantConstructAccess::get<T>(&r_ret) = _build_converted(p_args, std::index_sequence_for<P...>());
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructAccess::retype<T>(r_ret);
		*VariantConstructAccess::get<T>(r_ret) = _build_validated(p_args, std::index_sequence_for<P...>());
	}

	static void ptr_construct(void *p_base, const void **p_args) {
		memnew_placement(p_base, T(_build_raw(p_args, std::index_sequence_for<P...>())));
	}

	static int get_argument_count() { return sizeof...(P); }

	static Variant::Type get_argument_type(int p_arg) {
		static constexpr Variant::Type types[] = { VariantConstructAccess::type_of<P>()... };
		if (p_arg < 0 || p_arg >= (int)sizeof...(P)) {
			return Variant::NIL;
		}
		return types[p_arg];
	}

	static Variant::Type get_base_type() { return VariantConstructAccess::type_of<T>(); }
};

// The copy, conversion and component constructors: T built by its own
// constructor from the argument values.
template <typename T, typename... P>
using VariantConstructor = VariantConstructBuilt<VariantConstructDirect<T, P...>, T, P...>;

// The constructor without arguments: the type's default value.
template <typename T>
class VariantConstructNoArgs {
public:
	static void construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
		VariantConstructAccess::retype<T>(&r_ret);
		r_error.error = Callable::CallError::CALL_OK;
		*VariantConstructAccess::get<T>(&r_ret) = T();
	}

	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructAccess::retype<T>(r_ret);
		*VariantConstructAccess::get<T>(r_ret) = T();
	}

	static void ptr_construct(void *p_base, const void **) {
		memnew_placement(p_base, T());
	}

	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return VariantConstructAccess::type_of<T>(); }
};

// The constructors of Nil.

class VariantConstructNil {
public:
	static void construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
		VariantConstructAccess::clear(&r_ret);
		r_error.error = Callable::CallError::CALL_OK;
	}

	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructAccess::clear(r_ret);
	}

	// A bare Nil has no storage to build into.
	static void ptr_construct(void *, const void **) {
		ERR_FAIL_MSG("Cannot ptrcall nil constructor");
	}

	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

// Takes only a Nil argument; any other leaves the result as it was.
class VariantConstructNilFromNil {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		VariantConstructAccess::clear(&r_ret);
	}

	static void validated_construct(Variant *r_ret, const Variant **) {
		VariantConstructAccess::clear(r_ret);
	}

	// The storage is taken as a Variant.
	static void ptr_construct(void *p_base, const void **) {
		const Variant nil;
		memnew_placement(p_base, Variant(nil));
	}

	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

// Numbers parsed from text. Only a String or a StringName is read: a NodePath
// passes the strict test for String but is refused here, leaving the result
// as it was. A successful construction leaves the call-error record alone.
template <typename T>
class VariantConstructFromString {
	static T _parse(const String &p_text) {
		if constexpr (std::is_same_v<T, int64_t>) {
			return p_text.to_int();
		} else {
			return p_text.to_float();
		}
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type from = p_args[0]->get_type();
		if (from != Variant::STRING && from != Variant::STRING_NAME) {
			r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
			r_error.argument = 0;
			r_error.expected = Variant::STRING;
			return;
		}
		VariantConstructAccess::retype<T>(&r_ret);
		*VariantConstructAccess::get<T>(&r_ret) = _parse(p_args[0]->operator String());
	}

	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantConstructAccess::retype<T>(r_ret);
		*VariantConstructAccess::get<T>(r_ret) = _parse(*VariantConstructAccess::get<String>(p_args[0]));
	}

	static void ptr_construct(void *p_base, const void **p_args) {
		memnew_placement(p_base, T(_parse(*static_cast<const String *>(p_args[0]))));
	}

	static int get_argument_count() { return 1; }
	// String for every index, past the only argument too.
	static Variant::Type get_argument_type(int) { return Variant::STRING; }
	static Variant::Type get_base_type() { return VariantConstructAccess::type_of<T>(); }
};

// The conversion rules that a plain cast does not give.

// Toward zero, saturating at the ends of the int64 range, NaN giving 0: a
// plain cast is undefined outside the range.
struct VariantBuildIntFromFloat {
	static int64_t build(const double &p_from) {
		if (std::isnan(p_from)) {
			return 0;
		}
		if (p_from >= 9223372036854775808.0) {
			return INT64_MAX;
		}
		if (p_from < -9223372036854775808.0) {
			return INT64_MIN;
		}
		return (int64_t)p_from;
	}
};

// A colour named by its code: an HTML code when it is one, otherwise a colour
// name (a name outside the table is reported and gives opaque black).
struct VariantBuildColorFromCode {
	static Color build(const String &p_code) {
		if (Color::html_is_valid(p_code)) {
			return Color::html(p_code);
		}
		return Color::named(p_code);
	}
};

// The alpha argument wins over an alpha given by the code.
struct VariantBuildColorFromCodeAndAlpha {
	static Color build(const String &p_code, const double &p_alpha) {
		Color color = VariantBuildColorFromCode::build(p_code);
		color.a = (float)p_alpha;
		return color;
	}
};

// Appends a constructor to its type's list. The argument names must match the
// argument count; a constructor whose names do not is reported and left out,
// so the ones registered after it take the indexes one lower.
void append_constructor_record(Variant::Type p_type, const ConstructorRecord &p_record);

template <typename T>
void add_constructor(const Vector<String> &arg_names) {
	ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(), vformat("Argument names size mismatch for '%s'.", Variant::get_type_name(T::get_base_type())));

	ConstructorRecord record;
	record.construct = &T::construct;
	record.validated_construct = &T::validated_construct;
	record.ptr_construct = &T::ptr_construct;
	record.get_argument_type = &T::get_argument_type;
	record.argument_count = T::get_argument_count();
	record.arg_names = arg_names;
	append_constructor_record(T::get_base_type(), record);
}

// The registration of the constructors of the name, object, container and
// packed-array types, called by Variant::register_constructors in type order.
void register_constructors_objects();
