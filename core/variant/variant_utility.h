#pragma once

#include "core/variant/variant.h"

// The global utility functions that scripts call without an object (sin,
// lerp, randi, print, str, is_instance_valid, ...). They live in one
// process-wide table keyed by name and are reached through Variant's
// utility-function queries and calls.

// What the table keeps per function. The four functions are generated from
// the implementation's signature, so that every function can be called with
// checked Variants, with Variants already of the parameter types, or with
// bare values.
struct UtilityFunctionEntry {
	typedef void (*VariantCall)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	typedef Variant::Type (*ArgumentTypeOf)(int p_arg);

	VariantCall variant_call = nullptr;
	Variant::ValidatedUtilityFunction validated_call = nullptr;
	Variant::PTRUtilityFunction pointer_call = nullptr;
	Vector<String> argnames;
	bool is_vararg = false;
	bool returns_value = false;
	int argcount = 0;
	ArgumentTypeOf argument_type_of = nullptr;
	Variant::Type return_type = Variant::NIL;
	// 0 "math", 1 "random", 2 "general".
	int category = 0;
};

enum UtilityFunctionCategory {
	UTILITY_FUNC_TYPE_MATH,
	UTILITY_FUNC_TYPE_RANDOM,
	UTILITY_FUNC_TYPE_GENERAL,
};

// Fills the table once, as the last step of the Variant type registration,
// and empties it again at the end of the unregistration.
void register_utility_functions();
void unregister_utility_functions();

// One registration step: p_name loses one leading "_"; bfi carries the call
// paths and the signature (its argnames are replaced by argnames). A name
// that is taken or a fixed-arity function whose argument names do not match
// its parameter count is reported and not stored.
void register_utility_function(const String &p_name, const Vector<String> &argnames, const UtilityFunctionEntry &p_entry);

// The bodies of the utility functions, by the names scripts call them with
// ("typeof" is written _typeof). Typed parameters arrive converted; the
// Variant forms that accept only some types, and the functions taking a
// variable argument list, report through r_error.
struct VariantUtilityFunctions {
	// Trigonometric, exponential and float tests.
	static double sin(double angle_rad);
	static double cos(double angle_rad);
	static double tan(double angle_rad);
	static double sinh(double x);
	static double cosh(double x);
	static double tanh(double x);
	static double asin(double x);
	static double acos(double x);
	static double atan(double x);
	static double atan2(double y, double x);
	static double asinh(double x);
	static double acosh(double x);
	static double atanh(double x);
	static double sqrt(double x);
	static double fmod(double b, double r);
	static double fposmod(double b, double r);
	static int64_t posmod(int64_t b, int64_t r);
	static double pow(double x, double y);
	static double log(double x);
	static double exp(double x);
	static bool is_nan(double x);
	static bool is_inf(double x);
	static bool is_equal_approx(double x, double y);
	static bool is_zero_approx(double x);
	static bool is_finite(double x);

	// Rounding, sign, absolute value and snapping.
	static Variant floor(const Variant &x, Callable::CallError &r_error);
	static double floorf(double x);
	static int64_t floori(double x);
	static Variant ceil(const Variant &x, Callable::CallError &r_error);
	static double ceilf(double x);
	static int64_t ceili(double x);
	static Variant round(const Variant &x, Callable::CallError &r_error);
	static double roundf(double x);
	static int64_t roundi(double x);
	static Variant abs(const Variant &x, Callable::CallError &r_error);
	static double absf(double x);
	static int64_t absi(int64_t x);
	static Variant sign(const Variant &x, Callable::CallError &r_error);
	static double signf(double x);
	static int64_t signi(int64_t x);
	static Variant snapped(const Variant &x, const Variant &step, Callable::CallError &r_error);
	static double snappedf(double x, double step);
	static int64_t snappedi(double x, int64_t step);

	// Interpolation, easing and unit conversion.
	static double ease(double x, double curve);
	static int64_t step_decimals(double step);
	static Variant lerp(const Variant &from, const Variant &to, const Variant &weight, Callable::CallError &r_error);
	static double lerpf(double from, double to, double weight);
	static double cubic_interpolate(double from, double to, double pre, double post, double weight);
	static double cubic_interpolate_angle(double from, double to, double pre, double post, double weight);
	static double cubic_interpolate_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t);
	static double cubic_interpolate_angle_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t);
	static double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
	static double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
	static double angle_difference(double from, double to);
	static double lerp_angle(double from, double to, double weight);
	static double inverse_lerp(double from, double to, double weight);
	static double remap(double value, double istart, double istop, double ostart, double ostop);
	static double smoothstep(double from, double to, double val);
	static double move_toward(double from, double to, double delta);
	static double rotate_toward(double from, double to, double delta);
	static double deg_to_rad(double angle_deg);
	static double rad_to_deg(double angle_rad);
	static double linear_to_db(double linear);
	static double db_to_linear(double db);

	// Wrapping, minimum, maximum and clamping.
	static Variant wrap(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error);
	static int64_t wrapi(int64_t value, int64_t min, int64_t max);
	static double wrapf(double value, double min, double max);
	static Variant max(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int64_t maxi(int64_t x, int64_t y);
	static double maxf(double x, double y);
	static Variant min(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static int64_t mini(int64_t x, int64_t y);
	static double minf(double x, double y);
	static Variant clamp(const Variant &x, const Variant &min, const Variant &max, Callable::CallError &r_error);
	static int64_t clampi(int64_t value, int64_t min, int64_t max);
	static double clampf(double value, double min, double max);
	static int64_t nearest_po2(int64_t x);
	static double pingpong(double value, double length);

	// Random numbers, from the process-wide generator.
	static void randomize();
	static int64_t randi();
	static double randf();
	static int64_t randi_range(int64_t from, int64_t to);
	static double randf_range(double from, double to);
	static double randfn(double mean, double deviation);
	static void seed(int64_t s);
	static PackedInt64Array rand_from_seed(int64_t seed);

	// Types, conversion, text and printing.
	static Variant weakref(const Variant &obj, Callable::CallError &r_error);
	static int64_t _typeof(const Variant &obj);
	static Variant type_convert(const Variant &p_variant, const int64_t p_type);
	// The text forms of the arguments, without separator.
	static String concat_argument_texts(const Variant **p_args, int p_arg_count);
	static String str(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static String error_string(int64_t error);
	static String type_string(int64_t p_type);
	static void print(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void print_rich(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void printerr(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void printt(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void prints(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void printraw(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void print_verbose(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void push_error(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static void push_warning(const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	static String var_to_str(const Variant &p_var);
	static Variant str_to_var(const String &p_var);
	static PackedByteArray var_to_bytes(const Variant &p_var);
	static Variant bytes_to_var(const PackedByteArray &p_arr);
	static PackedByteArray var_to_bytes_with_objects(const Variant &p_var);
	static Variant bytes_to_var_with_objects(const PackedByteArray &p_arr);
	static int64_t hash(const Variant &p_arr);

	// Object identity and resource ids.
	static Object *instance_from_id(int64_t p_id);
	static bool is_instance_id_valid(int64_t p_id);
	static bool is_instance_valid(const Variant &p_instance);
	static uint64_t rid_allocate_id();
	static RID rid_from_int64(uint64_t p_base);
	static bool is_same(const Variant &p_a, const Variant &p_b);
};
