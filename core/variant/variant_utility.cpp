#include "core/variant/variant_utility.h"

#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <type_traits>
#include <utility>

// How a parameter arrives in each call path: converted from a Variant by the
// Variant's own conversion, or read as a bare value (ints as int64_t, floats
// as double). A Variant parameter takes the argument as it is.
template <typename T>
struct UtilityArg;

template <>
struct UtilityArg<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static double from_variant(const Variant &p_value) { return p_value.operator double(); }
	static double from_ptr(const void *p_ptr) { return *static_cast<const double *>(p_ptr); }
};

template <>
struct UtilityArg<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static int64_t from_variant(const Variant &p_value) { return p_value.operator int64_t(); }
	static int64_t from_ptr(const void *p_ptr) { return *static_cast<const int64_t *>(p_ptr); }
};

template <>
struct UtilityArg<uint64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static uint64_t from_variant(const Variant &p_value) { return p_value.operator uint64_t(); }
	static uint64_t from_ptr(const void *p_ptr) { return *static_cast<const uint64_t *>(p_ptr); }
};

template <>
struct UtilityArg<String> {
	static constexpr Variant::Type TYPE = Variant::STRING;
	static String from_variant(const Variant &p_value) { return p_value.operator String(); }
	static const String &from_ptr(const void *p_ptr) { return *static_cast<const String *>(p_ptr); }
};

template <>
struct UtilityArg<PackedByteArray> {
	static constexpr Variant::Type TYPE = Variant::PACKED_BYTE_ARRAY;
	static PackedByteArray from_variant(const Variant &p_value) { return p_value.operator PackedByteArray(); }
	static const PackedByteArray &from_ptr(const void *p_ptr) { return *static_cast<const PackedByteArray *>(p_ptr); }
};

template <>
struct UtilityArg<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static const Variant &from_variant(const Variant &p_value) { return p_value; }
	static const Variant &from_ptr(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
};

// How a result leaves: boxed into a Variant, or written as a bare value
// (bool as one byte, ints as int64_t, an object as its pointer, an any-value
// result as a Variant).
template <typename T>
struct UtilityRet {
	static void to_ptr(void *r_ret, const T &p_value) { *static_cast<T *>(r_ret) = p_value; }
	static Variant to_variant(const T &p_value) { return Variant(p_value); }
};

template <typename T>
struct UtilityRetType;
template <>
struct UtilityRetType<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
};
template <>
struct UtilityRetType<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
};
template <>
struct UtilityRetType<uint64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
};
template <>
struct UtilityRetType<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;
};
template <>
struct UtilityRetType<String> {
	static constexpr Variant::Type TYPE = Variant::STRING;
};
template <>
struct UtilityRetType<RID> {
	static constexpr Variant::Type TYPE = Variant::RID;
};
template <>
struct UtilityRetType<Object *> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
};
template <>
struct UtilityRetType<PackedInt64Array> {
	static constexpr Variant::Type TYPE = Variant::PACKED_INT64_ARRAY;
};
template <>
struct UtilityRetType<PackedByteArray> {
	static constexpr Variant::Type TYPE = Variant::PACKED_BYTE_ARRAY;
};
template <>
struct UtilityRetType<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
};
template <>
struct UtilityRetType<void> {
	static constexpr Variant::Type TYPE = Variant::NIL;
};

template <>
struct UtilityRet<Variant> {
	static void to_ptr(void *r_ret, const Variant &p_value) { *static_cast<Variant *>(r_ret) = p_value; }
	static Variant to_variant(Variant &&p_value) { return std::move(p_value); }
};

template <>
struct UtilityRet<Object *> {
	static void to_ptr(void *r_ret, Object *p_value) { *static_cast<Object **>(r_ret) = p_value; }
	static Variant to_variant(Object *p_value) { return Variant(p_value); }
};

static Variant::Type utility_no_argument_type(int p_arg) {
	(void)p_arg;
	return Variant::NIL;
}

// The entry of one binding: its three call paths, its shape, and the
// result information that its return type R gives.
template <typename Bind, typename R>
static UtilityFunctionEntry utility_make_entry(bool p_vararg, int p_argcount, Variant::Type (*p_argument_type_of)(int), int p_category) {
	UtilityFunctionEntry e;
	e.variant_call = Bind::variant_call;
	e.validated_call = Bind::validated_call;
	e.pointer_call = Bind::pointer_call;
	e.is_vararg = p_vararg;
	e.argcount = p_argcount;
	e.argument_type_of = p_argument_type_of;
	e.returns_value = !std::is_void_v<R>;
	e.return_type = UtilityRetType<R>::TYPE;
	e.category = p_category;
	return e;
}

// A function whose parameters are typed values (or Variants taken as they
// are): the generic paths.
template <auto F, typename Sig = decltype(F)>
struct UtilityBindTyped;

template <auto F, typename R, typename... P>
struct UtilityBindTyped<F, R (*)(P...)> {
	static constexpr int ARGC = sizeof...(P);
	// One extra slot keeps the array valid for functions without parameters.
	static constexpr Variant::Type TYPES[ARGC + 1] = { UtilityArg<std::remove_cvref_t<P>>::TYPE..., Variant::NIL };

	template <size_t... I>
	static R _call_variants(const Variant **p_args, std::index_sequence<I...>) {
		(void)p_args;
		return F(UtilityArg<std::remove_cvref_t<P>>::from_variant(*p_args[I])...);
	}

	template <size_t... I>
	static R _call_ptrs(const void **p_args, std::index_sequence<I...>) {
		(void)p_args;
		return F(UtilityArg<std::remove_cvref_t<P>>::from_ptr(p_args[I])...);
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		(void)p_argcount;
		if constexpr (std::is_void_v<R>) {
			_call_variants(p_args, std::index_sequence_for<P...>{});
		} else {
			*r_ret = UtilityRet<R>::to_variant(_call_variants(p_args, std::index_sequence_for<P...>{}));
		}
	}

	static void variant_call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		// Every argument is checked; the last one that fails is the one
		// reported. The function still runs on the converted values.
		for (int i = 0; i < ARGC; i++) {
			const Variant::Type type = p_args[i]->get_type();
			if (TYPES[i] != Variant::NIL && type != TYPES[i] && !Variant::can_convert_strict(type, TYPES[i])) {
				r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
				r_error.argument = i;
				r_error.expected = TYPES[i];
			}
		}
		validated_call(r_ret, p_args, p_argcount);
	}

	static void pointer_call(void *r_ret, const void **p_args, int p_argcount) {
		(void)p_argcount;
		if constexpr (std::is_void_v<R>) {
			_call_ptrs(p_args, std::index_sequence_for<P...>{});
		} else {
			UtilityRet<R>::to_ptr(r_ret, _call_ptrs(p_args, std::index_sequence_for<P...>{}));
		}
	}

	static Variant::Type argument_type_of(int p_arg) {
		// Compared unsigned, so negative indices fall outside as well.
		if ((uint32_t)p_arg >= (uint32_t)ARGC) {
			return Variant::NIL;
		}
		return TYPES[p_arg];
	}

	static UtilityFunctionEntry make(int p_category) {
		return utility_make_entry<UtilityBindTyped, R>(false, ARGC, argument_type_of, p_category);
	}
};

// A function of Variant parameters that accepts only some types and reports
// a refusal through the call-error record it receives last.
template <auto F, typename Sig = decltype(F)>
struct UtilityBindChecked;

template <auto F, typename R, typename... P>
struct UtilityBindChecked<F, R (*)(P...)> {
	static constexpr int ARGC = sizeof...(P) - 1;

	template <size_t... I>
	static R _call(const Variant **p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
		return F(*p_args[I]..., r_error);
	}

	static void variant_call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		(void)p_argcount;
		r_error.error = Callable::CallError::CALL_OK;
		*r_ret = _call(p_args, r_error, std::make_index_sequence<ARGC>{});
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		(void)p_argcount;
		Callable::CallError ce;
		*r_ret = _call(p_args, ce, std::make_index_sequence<ARGC>{});
	}

	static void pointer_call(void *r_ret, const void **p_args, int p_argcount) {
		(void)p_argcount;
		Callable::CallError ce;
		*static_cast<Variant *>(r_ret) = _call(reinterpret_cast<const Variant **>(p_args), ce, std::make_index_sequence<ARGC>{});
	}

	static UtilityFunctionEntry make(int p_category) {
		return utility_make_entry<UtilityBindChecked, R>(false, ARGC, utility_no_argument_type, p_category);
	}
};

// A function taking the argument array, its count and the call-error record.
template <auto F, typename Sig = decltype(F)>
struct UtilityBindVararg;

template <auto F, typename R>
struct UtilityBindVararg<F, R (*)(const Variant **, int, Callable::CallError &)> {
	static void variant_call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (std::is_void_v<R>) {
			F(p_args, p_argcount, r_error);
		} else {
			*r_ret = UtilityRet<R>::to_variant(F(p_args, p_argcount, r_error));
		}
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError ce;
		if constexpr (std::is_void_v<R>) {
			F(p_args, p_argcount, ce);
		} else {
			*r_ret = UtilityRet<R>::to_variant(F(p_args, p_argcount, ce));
		}
	}

	static void pointer_call(void *r_ret, const void **p_args, int p_argcount) {
		// The implementation wants Variants it can point at for the whole
		// call: copy them and hand over pointers to the copies.
		LocalVector<Variant> args;
		LocalVector<const Variant *> argptrs;
		if (p_argcount > 0) {
			args.resize(p_argcount);
			argptrs.resize(p_argcount);
			for (int i = 0; i < p_argcount; i++) {
				args[i] = *static_cast<const Variant *>(p_args[i]);
				argptrs[i] = &args[i];
			}
		}
		Callable::CallError ce;
		if constexpr (std::is_void_v<R>) {
			F(argptrs.ptr(), p_argcount, ce);
		} else {
			UtilityRet<R>::to_ptr(r_ret, F(argptrs.ptr(), p_argcount, ce));
		}
	}

	static UtilityFunctionEntry make(int p_argcount, int p_category) {
		return utility_make_entry<UtilityBindVararg, R>(true, p_argcount, utility_no_argument_type, p_category);
	}
};

template <typename... Names>
static Vector<String> utility_argnames(Names... p_names) {
	Vector<String> names;
	(names.push_back(String(p_names)), ...);
	return names;
}

// The registry. Filled once at start-up and only read afterwards, so it has
// no lock.
static AHashMap<StringName, UtilityFunctionEntry> utility_function_table;
static List<StringName> utility_function_name_list;

void register_utility_function(const String &p_name, const Vector<String> &argnames, const UtilityFunctionEntry &p_entry) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	StringName sname = name;
	ERR_FAIL_COND(utility_function_table.has(sname));

	UtilityFunctionEntry bfi = p_entry;
	bfi.argnames = argnames;
	if (!bfi.is_vararg) {
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", name));
	}

	utility_function_table.insert(sname, bfi);
	utility_function_name_list.push_back(sname);
}

#define FUNCBIND(m_func, m_args, m_category) \
	register_utility_function(#m_func, m_args, UtilityBindTyped<&VariantUtilityFunctions::m_func>::make(m_category))
#define FUNCBINDCHECKED(m_func, m_args, m_category) \
	register_utility_function(#m_func, m_args, UtilityBindChecked<&VariantUtilityFunctions::m_func>::make(m_category))
#define FUNCBINDVARARG(m_func, m_argcount, m_category) \
	register_utility_function(#m_func, Vector<String>(), UtilityBindVararg<&VariantUtilityFunctions::m_func>::make(m_argcount, m_category))

#define sarray utility_argnames

void register_utility_functions() {
	const int MATH = UTILITY_FUNC_TYPE_MATH;
	const int RANDOM = UTILITY_FUNC_TYPE_RANDOM;
	const int GENERAL = UTILITY_FUNC_TYPE_GENERAL;

	FUNCBIND(sin, sarray("angle_rad"), MATH);
	FUNCBIND(cos, sarray("angle_rad"), MATH);
	FUNCBIND(tan, sarray("angle_rad"), MATH);
	FUNCBIND(sinh, sarray("x"), MATH);
	FUNCBIND(cosh, sarray("x"), MATH);
	FUNCBIND(tanh, sarray("x"), MATH);
	FUNCBIND(asin, sarray("x"), MATH);
	FUNCBIND(acos, sarray("x"), MATH);
	FUNCBIND(atan, sarray("x"), MATH);
	FUNCBIND(atan2, sarray("y", "x"), MATH);
	FUNCBIND(asinh, sarray("x"), MATH);
	FUNCBIND(acosh, sarray("x"), MATH);
	FUNCBIND(atanh, sarray("x"), MATH);
	FUNCBIND(sqrt, sarray("x"), MATH);
	FUNCBIND(fmod, sarray("x", "y"), MATH);
	FUNCBIND(fposmod, sarray("x", "y"), MATH);
	FUNCBIND(posmod, sarray("x", "y"), MATH);

	FUNCBINDCHECKED(floor, sarray("x"), MATH);
	FUNCBIND(floorf, sarray("x"), MATH);
	FUNCBIND(floori, sarray("x"), MATH);
	FUNCBINDCHECKED(ceil, sarray("x"), MATH);
	FUNCBIND(ceilf, sarray("x"), MATH);
	FUNCBIND(ceili, sarray("x"), MATH);
	FUNCBINDCHECKED(round, sarray("x"), MATH);
	FUNCBIND(roundf, sarray("x"), MATH);
	FUNCBIND(roundi, sarray("x"), MATH);
	FUNCBINDCHECKED(abs, sarray("x"), MATH);
	FUNCBIND(absf, sarray("x"), MATH);
	FUNCBIND(absi, sarray("x"), MATH);
	FUNCBINDCHECKED(sign, sarray("x"), MATH);
	FUNCBIND(signf, sarray("x"), MATH);
	FUNCBIND(signi, sarray("x"), MATH);
	FUNCBINDCHECKED(snapped, sarray("x", "step"), MATH);
	FUNCBIND(snappedf, sarray("x", "step"), MATH);
	FUNCBIND(snappedi, sarray("x", "step"), MATH);

	FUNCBIND(pow, sarray("base", "exp"), MATH);
	FUNCBIND(log, sarray("x"), MATH);
	FUNCBIND(exp, sarray("x"), MATH);
	FUNCBIND(is_nan, sarray("x"), MATH);
	FUNCBIND(is_inf, sarray("x"), MATH);
	FUNCBIND(is_equal_approx, sarray("a", "b"), MATH);
	FUNCBIND(is_zero_approx, sarray("x"), MATH);
	FUNCBIND(is_finite, sarray("x"), MATH);

	FUNCBIND(ease, sarray("x", "curve"), MATH);
	FUNCBIND(step_decimals, sarray("x"), MATH);
	FUNCBINDCHECKED(lerp, sarray("from", "to", "weight"), MATH);
	FUNCBIND(lerpf, sarray("from", "to", "weight"), MATH);
	FUNCBIND(cubic_interpolate, sarray("from", "to", "pre", "post", "weight"), MATH);
	FUNCBIND(cubic_interpolate_angle, sarray("from", "to", "pre", "post", "weight"), MATH);
	FUNCBIND(cubic_interpolate_in_time, sarray("from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t"), MATH);
	FUNCBIND(cubic_interpolate_angle_in_time, sarray("from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t"), MATH);
	FUNCBIND(bezier_interpolate, sarray("start", "control_1", "control_2", "end", "t"), MATH);
	FUNCBIND(bezier_derivative, sarray("start", "control_1", "control_2", "end", "t"), MATH);
	FUNCBIND(angle_difference, sarray("from", "to"), MATH);
	FUNCBIND(lerp_angle, sarray("from", "to", "weight"), MATH);
	FUNCBIND(inverse_lerp, sarray("from", "to", "weight"), MATH);
	FUNCBIND(remap, sarray("value", "istart", "istop", "ostart", "ostop"), MATH);
	FUNCBIND(smoothstep, sarray("from", "to", "x"), MATH);
	FUNCBIND(move_toward, sarray("from", "to", "delta"), MATH);
	FUNCBIND(rotate_toward, sarray("from", "to", "delta"), MATH);
	FUNCBIND(deg_to_rad, sarray("deg"), MATH);
	FUNCBIND(rad_to_deg, sarray("rad"), MATH);
	FUNCBIND(linear_to_db, sarray("lin"), MATH);
	FUNCBIND(db_to_linear, sarray("db"), MATH);

	FUNCBINDCHECKED(wrap, sarray("value", "min", "max"), MATH);
	FUNCBIND(wrapi, sarray("value", "min", "max"), MATH);
	FUNCBIND(wrapf, sarray("value", "min", "max"), MATH);
	FUNCBINDVARARG(max, 2, MATH);
	FUNCBIND(maxi, sarray("a", "b"), MATH);
	FUNCBIND(maxf, sarray("a", "b"), MATH);
	FUNCBINDVARARG(min, 2, MATH);
	FUNCBIND(mini, sarray("a", "b"), MATH);
	FUNCBIND(minf, sarray("a", "b"), MATH);
	FUNCBINDCHECKED(clamp, sarray("value", "min", "max"), MATH);
	FUNCBIND(clampi, sarray("value", "min", "max"), MATH);
	FUNCBIND(clampf, sarray("value", "min", "max"), MATH);
	FUNCBIND(nearest_po2, sarray("value"), MATH);
	FUNCBIND(pingpong, sarray("value", "length"), MATH);

	FUNCBIND(randomize, sarray(), RANDOM);
	FUNCBIND(randi, sarray(), RANDOM);
	FUNCBIND(randf, sarray(), RANDOM);
	FUNCBIND(randi_range, sarray("from", "to"), RANDOM);
	FUNCBIND(randf_range, sarray("from", "to"), RANDOM);
	FUNCBIND(randfn, sarray("mean", "deviation"), RANDOM);
	FUNCBIND(seed, sarray("base"), RANDOM);
	FUNCBIND(rand_from_seed, sarray("seed"), RANDOM);

	FUNCBINDCHECKED(weakref, sarray("obj"), GENERAL);
	FUNCBIND(_typeof, sarray("variable"), GENERAL);
	FUNCBIND(type_convert, sarray("variant", "type"), GENERAL);
	FUNCBINDVARARG(str, 1, GENERAL);
	FUNCBIND(error_string, sarray("error"), GENERAL);
	FUNCBIND(type_string, sarray("type"), GENERAL);
	FUNCBINDVARARG(print, 1, GENERAL);
	FUNCBINDVARARG(print_rich, 1, GENERAL);
	FUNCBINDVARARG(printerr, 1, GENERAL);
	FUNCBINDVARARG(printt, 1, GENERAL);
	FUNCBINDVARARG(prints, 1, GENERAL);
	FUNCBINDVARARG(printraw, 1, GENERAL);
	FUNCBINDVARARG(print_verbose, 1, GENERAL);
	FUNCBINDVARARG(push_error, 1, GENERAL);
	FUNCBINDVARARG(push_warning, 1, GENERAL);

	FUNCBIND(var_to_str, sarray("variable"), GENERAL);
	FUNCBIND(str_to_var, sarray("string"), GENERAL);
	FUNCBIND(var_to_bytes, sarray("variable"), GENERAL);
	FUNCBIND(bytes_to_var, sarray("bytes"), GENERAL);
	FUNCBIND(var_to_bytes_with_objects, sarray("variable"), GENERAL);
	FUNCBIND(bytes_to_var_with_objects, sarray("bytes"), GENERAL);

	FUNCBIND(hash, sarray("variable"), GENERAL);

	FUNCBIND(instance_from_id, sarray("instance_id"), GENERAL);
	FUNCBIND(is_instance_id_valid, sarray("id"), GENERAL);
	FUNCBIND(is_instance_valid, sarray("instance"), GENERAL);
	FUNCBIND(rid_allocate_id, sarray(), GENERAL);
	FUNCBIND(rid_from_int64, sarray("base"), GENERAL);
	FUNCBIND(is_same, sarray("a", "b"), GENERAL);
}

#undef sarray

void unregister_utility_functions() {
	utility_function_table.clear();
	utility_function_name_list.clear();
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}

	if (unlikely(!bfi->is_vararg && p_argcount < bfi->argcount)) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = bfi->argcount;
		return;
	}

	if (unlikely(!bfi->is_vararg && p_argcount > bfi->argcount)) {
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = bfi->argcount;
		return;
	}

	bfi->variant_call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return utility_function_table.has(p_name);
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return nullptr;
	}
	return bfi->validated_call;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return nullptr;
	}
	return bfi->pointer_call;
}

int Variant::get_utility_function_type(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return UTILITY_FUNC_TYPE_MATH;
	}
	return bfi->category;
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return info;
	}
	info.name = p_name;
	info.return_value.type = bfi->return_type;
	if (bfi->returns_value && bfi->return_type == Variant::NIL) {
		// Nil alone would read as "returns nothing".
		info.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	if (bfi->is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < bfi->argnames.size(); i++) {
		PropertyInfo arg;
		arg.type = bfi->argument_type_of(i);
		arg.name = bfi->argnames[i];
		info.arguments.push_back(arg);
	}
	return info;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return 0;
	}
	return bfi->argcount;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return Variant::NIL;
	}
	return bfi->argument_type_of(p_arg);
}

String Variant::get_utility_function_argument_name(const StringName &p_name, int p_arg) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return String();
	}
	ERR_FAIL_INDEX_V(p_arg, bfi->argnames.size(), String());
	ERR_FAIL_COND_V(bfi->is_vararg, String());
	return bfi->argnames[p_arg];
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return false;
	}
	return bfi->returns_value;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return Variant::NIL;
	}
	return bfi->return_type;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return false;
	}
	return bfi->is_vararg;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	ERR_FAIL_NULL_V(bfi, 0);

	uint32_t hash = hash_murmur3_one_32(bfi->is_vararg);
	hash = hash_murmur3_one_32(bfi->returns_value, hash);
	if (bfi->returns_value) {
		hash = hash_murmur3_one_32(bfi->return_type, hash);
	}
	hash = hash_murmur3_one_32(bfi->argcount, hash);
	for (int i = 0; i < bfi->argcount; i++) {
		hash = hash_murmur3_one_32(bfi->argument_type_of(i), hash);
	}
	return hash_fmix32(hash);
}

void Variant::get_utility_function_list(List<StringName> *r_functions) {
	for (const StringName &E : utility_function_name_list) {
		r_functions->push_back(E);
	}
}

int Variant::get_utility_function_count() {
	return utility_function_name_list.size();
}

// Utility functions fail in the same ways as methods (unknown name, argument
// count, argument type), so they share the method call's wording.
String Variant::utility_call_error_text(const StringName &p_name, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	return call_error_text(nullptr, p_name, p_argptrs, p_argcount, ce);
}
