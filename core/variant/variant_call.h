#pragma once

#include "core/templates/a_hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"
#include "core/variant/variant_op.h"

#include <type_traits>
#include <utility>

struct MethodInfo;

// The record of one built-in method of a Variant type. The three call forms
// are plain functions without state; the record owns its two vectors.
struct BuiltinMethodInfo {
	// The checked call: counts, fills missing trailing arguments from
	// p_defvals, tests and converts each argument, wraps the result.
	typedef void (*CallFunction)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error);
	typedef Variant::Type (*ArgumentTypeFunction)(int p_arg);

	CallFunction call = nullptr;
	Variant::ValidatedBuiltInMethod validated_call = nullptr;
	Variant::PTRBuiltInMethod ptrcall = nullptr;
	// The values of the last parameters: with N parameters and D defaults,
	// default k belongs to parameter N - D + k.
	Vector<Variant> default_arguments;
	Vector<String> argument_names;
	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	// Nil for a method that returns nothing or returns any Variant.
	Variant::Type return_type = Variant::NIL;
	int32_t argument_count = 0;
	// Nil for an index outside the parameters and for a parameter that
	// accepts any Variant.
	ArgumentTypeFunction get_argument_type = nullptr;

	// Names, defaults and the owning type take no part: methods of one shape
	// hash alike, which is what callers built against a signature compare.
	uint32_t signature_hash() const;
	MethodInfo describe(const StringName &p_name) const;
};

// The per-type tables, indexed by Variant type. They are filled once at
// start-up by Variant::register_builtin_methods and only read afterwards, so
// readers take no lock.
extern AHashMap<StringName, BuiltinMethodInfo> *builtin_method_info;
// The names of each type's methods in registration order.
extern List<StringName> *builtin_method_names;
// Older records of a name, kept so that a caller built against an older
// signature still finds a pointer form with the hash it knows.
extern AHashMap<StringName, LocalVector<BuiltinMethodInfo>> *builtin_compat_method_info;

// How each C++ type of a parameter or result is read from and written to the
// three call forms. The checked form converts any Variant, the validated form
// reads and writes the payload of a Variant known to hold the type, the
// pointer form works on bare values (ints as int64_t, floats as double, bool
// as one byte, everything else as itself).
template <typename T, typename = void>
struct BuiltinValue {
	static constexpr Variant::Type TYPE = VariantOpType<T>::TYPE;

	static _FORCE_INLINE_ T from_variant(const Variant &p_value) { return p_value.operator T(); }
	static _FORCE_INLINE_ const T &from_payload(const Variant *p_value) { return VariantOpAccess::get<T>(p_value); }
	static _FORCE_INLINE_ const T &from_ptr(const void *p_value) { return *static_cast<const T *>(p_value); }

	static _FORCE_INLINE_ void to_variant(Variant &r_ret, const T &p_value) { r_ret = Variant(p_value); }
	// A packed array replaces the vector inside the result's own holder.
	static _FORCE_INLINE_ void to_payload(Variant *r_ret, const T &p_value) { VariantOpAccess::get<T>(r_ret) = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const T &p_value) { *static_cast<T *>(r_ret) = p_value; }
};

// A parameter that accepts any Variant, or a result that may be any Variant.
template <>
struct BuiltinValue<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;

	static _FORCE_INLINE_ const Variant &from_variant(const Variant &p_value) { return p_value; }
	static _FORCE_INLINE_ const Variant &from_payload(const Variant *p_value) { return *p_value; }
	static _FORCE_INLINE_ const Variant &from_ptr(const void *p_value) { return *static_cast<const Variant *>(p_value); }

	static _FORCE_INLINE_ void to_variant(Variant &r_ret, const Variant &p_value) { r_ret = p_value; }
	static _FORCE_INLINE_ void to_payload(Variant *r_ret, const Variant &p_value) { *r_ret = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const Variant &p_value) { *static_cast<Variant *>(r_ret) = p_value; }
};

// A bool from outside the engine may be any byte: every non-zero one is true.
template <>
struct BuiltinValue<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;

	static _FORCE_INLINE_ bool from_variant(const Variant &p_value) { return p_value.booleanize(); }
	static _FORCE_INLINE_ bool from_payload(const Variant *p_value) { return VariantOpAccess::get<bool>(p_value); }
	static _FORCE_INLINE_ bool from_ptr(const void *p_value) { return *static_cast<const uint8_t *>(p_value) != 0; }

	static _FORCE_INLINE_ void to_variant(Variant &r_ret, bool p_value) { r_ret = Variant(p_value); }
	static _FORCE_INLINE_ void to_payload(Variant *r_ret, bool p_value) { VariantOpAccess::get<bool>(r_ret) = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, bool p_value) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};

// Every integer travels as a 64-bit int. A narrower parameter takes the low
// bits; a signed result is sign-extended and an unsigned one zero-extended,
// so a hash or a character code never reads as negative.
template <typename I>
struct BuiltinValue<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
	static constexpr Variant::Type TYPE = Variant::INT;

	static _FORCE_INLINE_ I from_variant(const Variant &p_value) { return p_value.operator I(); }
	static _FORCE_INLINE_ I from_payload(const Variant *p_value) { return (I)VariantOpAccess::get<int64_t>(p_value); }
	static _FORCE_INLINE_ I from_ptr(const void *p_value) { return I(*static_cast<const int64_t *>(p_value)); }

	static _FORCE_INLINE_ void to_variant(Variant &r_ret, I p_value) { r_ret = Variant((int64_t)p_value); }
	static _FORCE_INLINE_ void to_payload(Variant *r_ret, I p_value) { VariantOpAccess::get<int64_t>(r_ret) = (int64_t)p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, I p_value) { *static_cast<int64_t *>(r_ret) = (int64_t)p_value; }
};

// Every float travels as a double; a 32-bit result is widened.
template <typename F>
struct BuiltinValue<F, std::enable_if_t<std::is_floating_point_v<F>>> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;

	static _FORCE_INLINE_ F from_variant(const Variant &p_value) { return (F)p_value.operator double(); }
	static _FORCE_INLINE_ F from_payload(const Variant *p_value) { return (F)VariantOpAccess::get<double>(p_value); }
	static _FORCE_INLINE_ F from_ptr(const void *p_value) { return F(*static_cast<const double *>(p_value)); }

	static _FORCE_INLINE_ void to_variant(Variant &r_ret, F p_value) { r_ret = Variant((double)p_value); }
	static _FORCE_INLINE_ void to_payload(Variant *r_ret, F p_value) { VariantOpAccess::get<double>(r_ret) = (double)p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, F p_value) { *static_cast<double *>(r_ret) = (double)p_value; }
};

template <typename T>
using BuiltinValueOf = BuiltinValue<std::remove_cvref_t<T>>;

// Takes the arguments of a checked call: refuses a count above p_parameters
// (a negative count too) or one that the defaults cannot complete, and
// otherwise points r_argv at the given arguments followed by the last
// defaults. Returns false, with r_error set, when the call must not run.
bool builtin_call_gather_arguments(const Variant **p_args, int p_argcount, int p_parameters, const Vector<Variant> &p_defvals, const Variant **r_argv, Callable::CallError &r_error);

// Tests each argument against its parameter type. A failure does not stop
// the call: the operation still runs on the converted values, and the last
// failing argument is the one reported.
template <typename... P, size_t... Is>
_FORCE_INLINE_ void builtin_call_check_arguments(const Variant **p_argv, Callable::CallError &r_error, std::index_sequence<Is...>) {
	(
			[&] {
				constexpr Variant::Type expected = BuiltinValueOf<P>::TYPE;
				if (!Variant::can_convert_strict(p_argv[Is]->get_type(), expected)) {
					r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
					r_error.argument = (int32_t)Is;
					r_error.expected = expected;
				}
			}(),
			...);
}

template <typename R>
constexpr Variant::Type builtin_return_type() {
	if constexpr (std::is_void_v<R>) {
		return Variant::NIL;
	} else {
		return BuiltinValueOf<R>::TYPE;
	}
}

template <typename... P>
Variant::Type builtin_argument_type(int p_arg) {
	if constexpr (sizeof...(P) == 0) {
		return Variant::NIL;
	} else {
		static constexpr Variant::Type types[sizeof...(P)] = { BuiltinValueOf<P>::TYPE... };
		if (p_arg < 0 || p_arg >= (int)sizeof...(P)) {
			return Variant::NIL;
		}
		return types[p_arg];
	}
}

// The checked call shared by every method of one signature (receiver,
// result and parameter types): a String method and its StringName form run
// the same routine, the latter on a temporary String.
template <typename S, typename R, typename... P>
struct BuiltinCallChecked {
	template <size_t... Is>
	static _FORCE_INLINE_ void _invoke(S p_self, R (*p_op)(S, P...), const Variant **p_argv, Variant &r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			p_op(p_self, BuiltinValueOf<P>::from_variant(*p_argv[Is])...);
		} else {
			BuiltinValueOf<R>::to_variant(r_ret, p_op(p_self, BuiltinValueOf<P>::from_variant(*p_argv[Is])...));
		}
	}

	static _NO_INLINE_ void call(S p_self, R (*p_op)(S, P...), const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		const Variant *argv[sizeof...(P)];
		if (!builtin_call_gather_arguments(p_args, p_argcount, (int)sizeof...(P), p_defvals, argv, r_error)) {
			return;
		}
		builtin_call_check_arguments<P...>(argv, r_error, std::index_sequence_for<P...>());
		_invoke(p_self, p_op, argv, r_ret, std::index_sequence_for<P...>());
	}
};

// The same for methods called on the type, without a receiver.
template <typename R, typename... P>
struct BuiltinStaticCallChecked {
	template <size_t... Is>
	static _FORCE_INLINE_ void _invoke(R (*p_op)(P...), const Variant **p_argv, Variant &r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			p_op(BuiltinValueOf<P>::from_variant(*p_argv[Is])...);
		} else {
			BuiltinValueOf<R>::to_variant(r_ret, p_op(BuiltinValueOf<P>::from_variant(*p_argv[Is])...));
		}
	}

	static _NO_INLINE_ void call(R (*p_op)(P...), const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		const Variant *argv[sizeof...(P)];
		if (!builtin_call_gather_arguments(p_args, p_argcount, (int)sizeof...(P), p_defvals, argv, r_error)) {
			return;
		}
		builtin_call_check_arguments<P...>(argv, r_error, std::index_sequence_for<P...>());
		_invoke(p_op, argv, r_ret, std::index_sequence_for<P...>());
	}
};

// The entries of one method of the type T whose operation is the function
// OP, taking the receiver first. The receiver parameter may be of another
// type than T (a StringName method runs a String operation): the entries
// then hand the operation a temporary of that type, made from the receiver,
// which is never changed. A receiver taken by non-const reference makes the
// method non-const.
template <typename T, auto OP>
struct BuiltinMethod;

template <typename T, typename R, typename S, typename... P, R (*OP)(S, P...)>
struct BuiltinMethod<T, OP> {
	using Self = std::remove_cvref_t<S>;
	static constexpr bool SAME_RECEIVER = std::is_same_v<Self, T>;
	static constexpr bool CONST = !std::is_reference_v<S> || std::is_const_v<std::remove_reference_t<S>>;
	static_assert(SAME_RECEIVER || CONST, "an operation on a temporary of the receiver cannot change the receiver");
	static constexpr int ARGC = (int)sizeof...(P);

	static constexpr Variant::Type get_base_type() { return VariantOpType<T>::TYPE; }
	static constexpr bool is_const() { return CONST; }
	static constexpr bool is_static() { return false; }
	static constexpr bool is_vararg() { return false; }
	static constexpr bool has_return_type() { return !std::is_void_v<R>; }
	static constexpr Variant::Type get_return_type() { return builtin_return_type<R>(); }
	static constexpr int get_argument_count() { return ARGC; }
	static Variant::Type get_argument_type(int p_arg) { return builtin_argument_type<P...>(p_arg); }

	template <size_t... Is>
	static _FORCE_INLINE_ void _validated(S p_self, const Variant **p_args, Variant *r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			OP(p_self, BuiltinValueOf<P>::from_payload(p_args[Is])...);
		} else {
			BuiltinValueOf<R>::to_payload(r_ret, OP(p_self, BuiltinValueOf<P>::from_payload(p_args[Is])...));
		}
	}

	template <size_t... Is>
	static _FORCE_INLINE_ void _ptr(S p_self, const void **p_args, void *r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			OP(p_self, BuiltinValueOf<P>::from_ptr(p_args[Is])...);
		} else {
			BuiltinValueOf<R>::to_ptr(r_ret, OP(p_self, BuiltinValueOf<P>::from_ptr(p_args[Is])...));
		}
	}

	template <typename F>
	static _FORCE_INLINE_ void _with_receiver(Variant *p_base, F &&p_run) {
		if constexpr (SAME_RECEIVER) {
			p_run(VariantOpAccess::get<T>(p_base));
		} else {
			const Self self = VariantOpAccess::get<T>(p_base);
			p_run(self);
		}
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		if constexpr (std::is_void_v<R>) {
			r_ret = Variant();
		}
		if constexpr (ARGC == 0) {
			if (p_argcount != 0) {
				r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
				r_error.expected = 0;
				return;
			}
			r_error.error = Callable::CallError::CALL_OK;
			_with_receiver(p_base, [&](S p_self) {
				if constexpr (std::is_void_v<R>) {
					OP(p_self);
				} else {
					BuiltinValueOf<R>::to_variant(r_ret, OP(p_self));
				}
			});
		} else {
			_with_receiver(p_base, [&](S p_self) {
				BuiltinCallChecked<S, R, P...>::call(p_self, OP, p_args, p_argcount, r_ret, p_defvals, r_error);
			});
		}
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) {
		_with_receiver(p_base, [&](S p_self) {
			_validated(p_self, p_args, r_ret, std::index_sequence_for<P...>());
		});
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) {
		if constexpr (SAME_RECEIVER) {
			_ptr(*static_cast<T *>(p_base), p_args, r_ret, std::index_sequence_for<P...>());
		} else {
			const Self self = *static_cast<const T *>(p_base);
			_ptr(self, p_args, r_ret, std::index_sequence_for<P...>());
		}
	}
};

// The entries of a method of the type T called on the type itself: every
// entry ignores its receiver, which is null in a static call by name.
template <typename T, auto OP>
struct BuiltinStaticMethod;

template <typename T, typename R, typename... P, R (*OP)(P...)>
struct BuiltinStaticMethod<T, OP> {
	static constexpr int ARGC = (int)sizeof...(P);

	static constexpr Variant::Type get_base_type() { return VariantOpType<T>::TYPE; }
	static constexpr bool is_const() { return false; }
	static constexpr bool is_static() { return true; }
	static constexpr bool is_vararg() { return false; }
	static constexpr bool has_return_type() { return !std::is_void_v<R>; }
	static constexpr Variant::Type get_return_type() { return builtin_return_type<R>(); }
	static constexpr int get_argument_count() { return ARGC; }
	static Variant::Type get_argument_type(int p_arg) { return builtin_argument_type<P...>(p_arg); }

	template <size_t... Is>
	static _FORCE_INLINE_ void _validated(const Variant **p_args, Variant *r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			OP(BuiltinValueOf<P>::from_payload(p_args[Is])...);
		} else {
			BuiltinValueOf<R>::to_payload(r_ret, OP(BuiltinValueOf<P>::from_payload(p_args[Is])...));
		}
	}

	template <size_t... Is>
	static _FORCE_INLINE_ void _ptr(const void **p_args, void *r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			OP(BuiltinValueOf<P>::from_ptr(p_args[Is])...);
		} else {
			BuiltinValueOf<R>::to_ptr(r_ret, OP(BuiltinValueOf<P>::from_ptr(p_args[Is])...));
		}
	}

	static void call(Variant *, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		if constexpr (std::is_void_v<R>) {
			r_ret = Variant();
		}
		if constexpr (ARGC == 0) {
			if (p_argcount != 0) {
				r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
				r_error.expected = 0;
				return;
			}
			r_error.error = Callable::CallError::CALL_OK;
			if constexpr (std::is_void_v<R>) {
				OP();
			} else {
				BuiltinValueOf<R>::to_variant(r_ret, OP());
			}
		} else {
			BuiltinStaticCallChecked<R, P...>::call(OP, p_args, p_argcount, r_ret, p_defvals, r_error);
		}
	}

	static void validated_call(Variant *, const Variant **p_args, int, Variant *r_ret) {
		_validated(p_args, r_ret, std::index_sequence_for<P...>());
	}

	static void ptrcall(void *, const void **p_args, void *r_ret, int) {
		_ptr(p_args, r_ret, std::index_sequence_for<P...>());
	}
};

// The record of the method T (a BuiltinMethod or BuiltinStaticMethod).
template <typename T>
BuiltinMethodInfo builtin_method_record(const Vector<String> &p_argnames, const Vector<Variant> &p_def_args) {
	BuiltinMethodInfo imi;
	imi.call = T::call;
	imi.validated_call = T::validated_call;
	imi.ptrcall = T::ptrcall;
	imi.default_arguments = p_def_args;
	imi.argument_names = p_argnames;
	imi.is_const = T::is_const();
	imi.is_static = T::is_static();
	imi.has_return_type = T::has_return_type();
	imi.is_vararg = T::is_vararg();
	imi.return_type = T::get_return_type();
	imi.argument_count = T::get_argument_count();
	imi.get_argument_type = T::get_argument_type;
	return imi;
}

// Enters the record of the method T under p_name in its type's table, at
// start-up. A name the type already has, or a name list that does not match
// the parameters, is reported and registers nothing.
template <typename T>
void register_builtin_method(const StringName &p_name, const Vector<String> &p_argnames, const Vector<Variant> &p_def_args) {
	const StringName name = p_name;
	ERR_FAIL_COND(builtin_method_info[T::get_base_type()].has(name));

	const BuiltinMethodInfo imi = builtin_method_record<T>(p_argnames, p_def_args);
	ERR_FAIL_COND(!imi.is_vararg && imi.argument_count != imi.argument_names.size());

	builtin_method_info[T::get_base_type()].insert(name, imi);
	builtin_method_names[T::get_base_type()].push_back(name);
}

// Keeps an older signature of a registered method under the same name, for
// callers that look the pointer form up by the signature hash they know.
template <typename T>
void register_builtin_compat_method(const StringName &p_name, const Vector<String> &p_argnames, const Vector<Variant> &p_def_args) {
	const StringName name = p_name;
	ERR_FAIL_COND(!builtin_method_info[T::get_base_type()].has(name));

	const BuiltinMethodInfo imi = builtin_method_record<T>(p_argnames, p_def_args);
	ERR_FAIL_COND(!imi.is_vararg && imi.argument_count != imi.argument_names.size());

	LocalVector<BuiltinMethodInfo> *records = builtin_compat_method_info[T::get_base_type()].getptr(name);
	if (records == nullptr) {
		records = &builtin_compat_method_info[T::get_base_type()].insert(name, LocalVector<BuiltinMethodInfo>())->value;
	}
	records->push_back(imi);
}
