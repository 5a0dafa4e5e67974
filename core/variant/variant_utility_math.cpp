#include "core/variant/variant_utility.h"

#include "core/math/math_funcs.h"

#include <cmath>
#include <cstdint>

// The math library's own constants are real_t; these functions work in
// double precision throughout.
static constexpr double PI_64 = 3.141592653589793;
static constexpr double TAU_64 = 6.283185307179586;

// A float result handed out as an int: rounded by the caller, then cut to
// the int64 range; NaN gives 0 (a plain cast would be undefined there).
static int64_t double_to_int64_saturated(double p_value) {
	if (!(p_value >= -9223372036854775808.0)) {
		return std::isnan(p_value) ? 0 : INT64_MIN;
	}
	if (p_value >= 9223372036854775808.0) {
		return INT64_MAX;
	}
	return (int64_t)p_value;
}

// Trigonometric, exponential and float tests.

double VariantUtilityFunctions::sin(double angle_rad) {
	return Math::sin(angle_rad);
}

double VariantUtilityFunctions::cos(double angle_rad) {
	return Math::cos(angle_rad);
}

double VariantUtilityFunctions::tan(double angle_rad) {
	return Math::tan(angle_rad);
}

double VariantUtilityFunctions::sinh(double x) {
	return ::sinh(x);
}

double VariantUtilityFunctions::cosh(double x) {
	return ::cosh(x);
}

double VariantUtilityFunctions::tanh(double x) {
	return ::tanh(x);
}

// The inverse functions are clamped at the edges of their domains instead of
// giving NaN, so that values that rounding pushed just outside still work.
double VariantUtilityFunctions::asin(double x) {
	return x < -1 ? -1.5707963267948966 : (x > 1 ? 1.5707963267948966 : ::asin(x));
}

double VariantUtilityFunctions::acos(double x) {
	return x < -1 ? PI_64 : (x > 1 ? 0.0 : ::acos(x));
}

double VariantUtilityFunctions::atan(double x) {
	return Math::atan(x);
}

double VariantUtilityFunctions::atan2(double y, double x) {
	return Math::atan2(y, x);
}

double VariantUtilityFunctions::asinh(double x) {
	return ::asinh(x);
}

double VariantUtilityFunctions::acosh(double x) {
	return x < 1 ? 0.0 : ::acosh(x);
}

double VariantUtilityFunctions::atanh(double x) {
	return x <= -1 ? -INFINITY : (x >= 1 ? INFINITY : ::atanh(x));
}

double VariantUtilityFunctions::sqrt(double x) {
	return Math::sqrt(x);
}

double VariantUtilityFunctions::fmod(double b, double r) {
	return Math::fmod(b, r);
}

double VariantUtilityFunctions::fposmod(double b, double r) {
	return Math::fposmod(b, r);
}

int64_t VariantUtilityFunctions::posmod(int64_t b, int64_t r) {
	return Math::posmod(b, r);
}

double VariantUtilityFunctions::pow(double x, double y) {
	return Math::pow(x, y);
}

double VariantUtilityFunctions::log(double x) {
	return Math::log(x);
}

double VariantUtilityFunctions::exp(double x) {
	return Math::exp(x);
}

bool VariantUtilityFunctions::is_nan(double x) {
	return Math::is_nan(x);
}

bool VariantUtilityFunctions::is_inf(double x) {
	return Math::is_inf(x);
}

bool VariantUtilityFunctions::is_equal_approx(double x, double y) {
	return Math::is_equal_approx(x, y);
}

bool VariantUtilityFunctions::is_zero_approx(double x) {
	return Math::is_zero_approx(x);
}

bool VariantUtilityFunctions::is_finite(double x) {
	return Math::is_finite(x);
}

// Rounding, sign, absolute value and snapping.

static const char *const NUMERIC_X_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

static Variant reject_numeric_x(Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
	r_error.argument = 0;
	r_error.expected = Variant::NIL;
	return String(NUMERIC_X_MESSAGE);
}

Variant VariantUtilityFunctions::floor(const Variant &x, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (x.get_type()) {
		case Variant::INT:
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
			return x;
		case Variant::FLOAT:
			return Math::floor(x.operator double());
		case Variant::VECTOR2:
			return x.operator Vector2().floor();
		case Variant::VECTOR3:
			return x.operator Vector3().floor();
		case Variant::VECTOR4:
			return x.operator Vector4().floor();
		default:
			return reject_numeric_x(r_error);
	}
}

double VariantUtilityFunctions::floorf(double x) {
	return Math::floor(x);
}

int64_t VariantUtilityFunctions::floori(double x) {
	return double_to_int64_saturated(Math::floor(x));
}

Variant VariantUtilityFunctions::ceil(const Variant &x, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (x.get_type()) {
		case Variant::INT:
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
			return x;
		case Variant::FLOAT:
			return Math::ceil(x.operator double());
		case Variant::VECTOR2:
			return x.operator Vector2().ceil();
		case Variant::VECTOR3:
			return x.operator Vector3().ceil();
		case Variant::VECTOR4:
			return x.operator Vector4().ceil();
		default:
			return reject_numeric_x(r_error);
	}
}

double VariantUtilityFunctions::ceilf(double x) {
	return Math::ceil(x);
}

int64_t VariantUtilityFunctions::ceili(double x) {
	return double_to_int64_saturated(Math::ceil(x));
}

Variant VariantUtilityFunctions::round(const Variant &x, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (x.get_type()) {
		case Variant::INT:
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
			return x;
		case Variant::FLOAT:
			return Math::round(x.operator double());
		case Variant::VECTOR2:
			return x.operator Vector2().round();
		case Variant::VECTOR3:
			return x.operator Vector3().round();
		case Variant::VECTOR4:
			return x.operator Vector4().round();
		default:
			return reject_numeric_x(r_error);
	}
}

double VariantUtilityFunctions::roundf(double x) {
	return Math::round(x);
}

int64_t VariantUtilityFunctions::roundi(double x) {
	return double_to_int64_saturated(Math::round(x));
}

Variant VariantUtilityFunctions::abs(const Variant &x, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (x.get_type()) {
		case Variant::INT:
			return absi(x.operator int64_t());
		case Variant::FLOAT:
			return absf(x.operator double());
		case Variant::VECTOR2:
			return x.operator Vector2().abs();
		case Variant::VECTOR2I: {
			const Vector2i v = x;
			return Vector2i(Math::abs(v.x), Math::abs(v.y));
		}
		case Variant::VECTOR3:
			return x.operator Vector3().abs();
		case Variant::VECTOR3I: {
			const Vector3i v = x;
			return Vector3i(Math::abs(v.x), Math::abs(v.y), Math::abs(v.z));
		}
		case Variant::VECTOR4:
			return x.operator Vector4().abs();
		case Variant::VECTOR4I: {
			const Vector4i v = x;
			return Vector4i(Math::abs(v.x), Math::abs(v.y), Math::abs(v.z), Math::abs(v.w));
		}
		default:
			return reject_numeric_x(r_error);
	}
}

double VariantUtilityFunctions::absf(double x) {
	return Math::abs(x);
}

int64_t VariantUtilityFunctions::absi(int64_t x) {
	// The most negative value wraps to itself.
	return Math::abs(x);
}

Variant VariantUtilityFunctions::sign(const Variant &x, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	switch (x.get_type()) {
		case Variant::INT:
			return signi(x.operator int64_t());
		case Variant::FLOAT:
			return signf(x.operator double());
		case Variant::VECTOR2:
			return x.operator Vector2().sign();
		case Variant::VECTOR2I: {
			const Vector2i v = x;
			return Vector2i(Math::sign(v.x), Math::sign(v.y));
		}
		case Variant::VECTOR3:
			return x.operator Vector3().sign();
		case Variant::VECTOR3I: {
			const Vector3i v = x;
			return Vector3i(Math::sign(v.x), Math::sign(v.y), Math::sign(v.z));
		}
		case Variant::VECTOR4:
			return x.operator Vector4().sign();
		case Variant::VECTOR4I: {
			const Vector4i v = x;
			return Vector4i(Math::sign(v.x), Math::sign(v.y), Math::sign(v.z), Math::sign(v.w));
		}
		default:
			return reject_numeric_x(r_error);
	}
}

double VariantUtilityFunctions::signf(double x) {
	// Both zeros and NaN give +0.0.
	return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

int64_t VariantUtilityFunctions::signi(int64_t x) {
	return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

Variant VariantUtilityFunctions::snapped(const Variant &x, const Variant &step, Callable::CallError &r_error) {
	const Variant::Type x_type = x.get_type();
	switch (x_type) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			break;
		default:
			return reject_numeric_x(r_error);
	}

	// On scalars the step decides the result type.
	Variant::Type type = x_type;
	if (step.get_type() != x_type) {
		if (x_type != Variant::INT && x_type != Variant::FLOAT) {
			r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
			r_error.argument = 1;
			r_error.expected = x_type;
			return Variant();
		}
		if (step.get_type() == Variant::FLOAT) {
			type = Variant::FLOAT;
		} else if (step.get_type() == Variant::INT) {
			type = Variant::INT;
		} else {
			r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
			r_error.argument = 1;
			r_error.expected = Variant::NIL;
			return String("Argument \"step\" must be \"int\" or \"float\".");
		}
	}

	r_error.error = Callable::CallError::CALL_OK;
	switch (type) {
		case Variant::INT:
			return double_to_int64_saturated(Math::snapped(x.operator double(), (double)step.operator int64_t()));
		case Variant::FLOAT:
			return Math::snapped(x.operator double(), step.operator double());
		case Variant::VECTOR2:
			return x.operator Vector2().snapped(step);
		case Variant::VECTOR2I:
			return x.operator Vector2i().snapped(step);
		case Variant::VECTOR3:
			return x.operator Vector3().snapped(step);
		case Variant::VECTOR3I:
			return x.operator Vector3i().snapped(step);
		case Variant::VECTOR4:
			return x.operator Vector4().snapped(step);
		case Variant::VECTOR4I:
			return x.operator Vector4i().snapped(step);
		default:
			return Variant();
	}
}

double VariantUtilityFunctions::snappedf(double x, double step) {
	return Math::snapped(x, step);
}

int64_t VariantUtilityFunctions::snappedi(double x, int64_t step) {
	return double_to_int64_saturated(Math::snapped(x, (double)step));
}

// Interpolation, easing and unit conversion.

double VariantUtilityFunctions::ease(double x, double curve) {
	return Math::ease(x, curve);
}

int64_t VariantUtilityFunctions::step_decimals(double step) {
	return Math::step_decimals(step);
}

Variant VariantUtilityFunctions::lerp(const Variant &from, const Variant &to, const Variant &weight, Callable::CallError &r_error) {
	const double w = weight.operator double();
	switch (from.get_type()) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::VECTOR4:
		case Variant::COLOR:
		case Variant::QUATERNION:
		case Variant::BASIS:
		case Variant::TRANSFORM2D:
		case Variant::TRANSFORM3D:
			break;
		default:
			r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
			return String("Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".");
	}

	if (from.get_type() != to.get_type()) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 1;
		r_error.expected = from.get_type();
		return Variant();
	}

	r_error.error = Callable::CallError::CALL_OK;
	// The math types compute in their own 32-bit components.
	const real_t wf = (real_t)w;
	switch (from.get_type()) {
		case Variant::INT:
		case Variant::FLOAT:
			return Math::lerp(from.operator double(), to.operator double(), w);
		case Variant::VECTOR2:
			return from.operator Vector2().lerp(to.operator Vector2(), wf);
		case Variant::VECTOR3:
			return from.operator Vector3().lerp(to.operator Vector3(), wf);
		case Variant::VECTOR4:
			return from.operator Vector4().lerp(to.operator Vector4(), wf);
		case Variant::COLOR:
			return from.operator Color().lerp(to.operator Color(), wf);
		case Variant::QUATERNION:
			return from.operator Quaternion().slerp(to.operator Quaternion(), wf);
		case Variant::BASIS:
			return from.operator Basis().slerp(to.operator Basis(), wf);
		case Variant::TRANSFORM2D:
			return from.operator Transform2D().interpolate_with(to.operator Transform2D(), wf);
		case Variant::TRANSFORM3D:
			return from.operator Transform3D().interpolate_with(to.operator Transform3D(), wf);
		default:
			return Variant();
	}
}

double VariantUtilityFunctions::lerpf(double from, double to, double weight) {
	return Math::lerp(from, to, weight);
}

double VariantUtilityFunctions::cubic_interpolate(double from, double to, double pre, double post, double weight) {
	return 0.5 *
			((from * 2.0) +
					(to - pre) * weight +
					(2.0 * pre - 5.0 * from + 4.0 * to - post) * (weight * weight) +
					(3.0 * from - pre - 3.0 * to + post) * (weight * weight * weight));
}

// Brings p_angle next to p_reference: p_reference plus the shortest signed
// difference between them.
static double unwrap_angle(double p_reference, double p_angle) {
	const double diff = ::fmod(p_angle - p_reference, TAU_64);
	return (p_reference + ::fmod(2.0 * diff, TAU_64)) - diff;
}

double VariantUtilityFunctions::cubic_interpolate_angle(double from, double to, double pre, double post, double weight) {
	const double from_rot = ::fmod(from, TAU_64);
	const double to_rot = unwrap_angle(from_rot, to);
	const double pre_rot = unwrap_angle(from_rot, pre);
	const double post_rot = unwrap_angle(to_rot, post);
	return cubic_interpolate(from_rot, to_rot, pre_rot, post_rot, weight);
}

double VariantUtilityFunctions::cubic_interpolate_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t) {
	// A time difference of zero falls back to a fixed weight instead of
	// dividing by it.
	const double t = weight * to_t + 0.0;
	const double a1 = Math::lerp(pre, from, pre_t == 0 ? 0.0 : (t - pre_t) / -pre_t);
	const double a2 = Math::lerp(from, to, to_t == 0 ? 0.5 : t / to_t);
	const double a3 = Math::lerp(to, post, post_t - to_t == 0 ? 1.0 : (t - to_t) / (post_t - to_t));
	const double b1 = Math::lerp(a1, a2, to_t - pre_t == 0 ? 0.0 : (t - pre_t) / (to_t - pre_t));
	const double b2 = Math::lerp(a2, a3, post_t == 0 ? 1.0 : t / post_t);
	return Math::lerp(b1, b2, to_t == 0 ? 0.5 : t / to_t);
}

double VariantUtilityFunctions::cubic_interpolate_angle_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t) {
	const double from_rot = ::fmod(from, TAU_64);
	const double to_rot = unwrap_angle(from_rot, to);
	const double pre_rot = unwrap_angle(from_rot, pre);
	const double post_rot = unwrap_angle(to_rot, post);
	return cubic_interpolate_in_time(from_rot, to_rot, pre_rot, post_rot, weight, to_t, pre_t, post_t);
}

double VariantUtilityFunctions::bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	const double omt = 1.0 - p_t;
	const double omt2 = omt * omt;
	const double omt3 = omt2 * omt;
	const double t2 = p_t * p_t;
	const double t3 = t2 * p_t;
	return p_start * omt3 + p_control_1 * omt2 * p_t * 3.0 + p_control_2 * omt * t2 * 3.0 + p_end * t3;
}

double VariantUtilityFunctions::bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	const double omt = 1.0 - p_t;
	const double omt2 = omt * omt;
	const double t2 = p_t * p_t;
	return (p_control_1 - p_start) * 3.0 * omt2 + (p_control_2 - p_control_1) * 6.0 * omt * p_t + (p_end - p_control_2) * 3.0 * t2;
}

double VariantUtilityFunctions::angle_difference(double from, double to) {
	const double difference = ::fmod(to - from, TAU_64);
	return ::fmod(2.0 * difference, TAU_64) - difference;
}

double VariantUtilityFunctions::lerp_angle(double from, double to, double weight) {
	return from + angle_difference(from, to) * weight;
}

double VariantUtilityFunctions::inverse_lerp(double from, double to, double weight) {
	return (weight - from) / (to - from);
}

double VariantUtilityFunctions::remap(double value, double istart, double istop, double ostart, double ostop) {
	return ((value - istart) / (istop - istart)) * (ostop - ostart) + ostart;
}

double VariantUtilityFunctions::smoothstep(double from, double to, double val) {
	if (Math::is_equal_approx(from, to)) {
		// Edges that coincide make a step.
		if (from > to) {
			return val <= to ? 1.0 : 0.0;
		}
		return val <= from ? 0.0 : 1.0;
	}
	double s = (val - from) / (to - from);
	if (s > 1.0) {
		s = 1.0;
	}
	if (s < 0.0) {
		s = 0.0;
	}
	return (s * s) * (3.0 - (s + s));
}

double VariantUtilityFunctions::move_toward(double from, double to, double delta) {
	return Math::abs(to - from) <= delta ? to : from + Math::sign(to - from) * delta;
}

double VariantUtilityFunctions::rotate_toward(double from, double to, double delta) {
	const double difference = angle_difference(from, to);
	const double abs_difference = Math::abs(difference);
	// Never past the target, and a negative delta stops at the opposite
	// direction.
	double step = delta > abs_difference ? abs_difference : delta;
	if (step < abs_difference - PI_64) {
		step = abs_difference - PI_64;
	}
	return difference >= 0 ? from + step : from - step;
}

double VariantUtilityFunctions::deg_to_rad(double angle_deg) {
	return angle_deg * 0.017453292519943295;
}

double VariantUtilityFunctions::rad_to_deg(double angle_rad) {
	return angle_rad * 57.29577951308232;
}

double VariantUtilityFunctions::linear_to_db(double linear) {
	return ::log(linear) * 8.685889638065037;
}

double VariantUtilityFunctions::db_to_linear(double db) {
	return ::exp(db * 0.11512925464970228);
}

// Wrapping, minimum, maximum and clamping.

static bool is_int_or_float(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

Variant VariantUtilityFunctions::wrap(const Variant &p_x, const Variant &p_min, const Variant &p_max, Callable::CallError &r_error) {
	const Variant::Type x_type = p_x.get_type();
	if (!is_int_or_float(p_x)) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 0;
		r_error.expected = Variant::FLOAT;
		return Variant();
	}
	if (!is_int_or_float(p_min)) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 1;
		r_error.expected = x_type;
		return Variant();
	}
	if (!is_int_or_float(p_max)) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 2;
		r_error.expected = x_type;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	if (x_type == Variant::INT && p_min.get_type() == Variant::INT && p_max.get_type() == Variant::INT) {
		return wrapi(p_x.operator int64_t(), p_min.operator int64_t(), p_max.operator int64_t());
	}
	return wrapf(p_x.operator double(), p_min.operator double(), p_max.operator double());
}

int64_t VariantUtilityFunctions::wrapi(int64_t value, int64_t min, int64_t max) {
	// Differences and sums wrap around on overflow (done unsigned, where that
	// is defined); a remainder by -1 is 0, never a trap.
	const int64_t range = (int64_t)((uint64_t)max - (uint64_t)min);
	if (range == 0) {
		return max;
	}
	if (range == -1) {
		// Every remainder by -1 is 0.
		return min;
	}
	int64_t r = (int64_t)((uint64_t)value - (uint64_t)min) % range;
	r = (int64_t)((uint64_t)r + (uint64_t)range) % range;
	return (int64_t)((uint64_t)r + (uint64_t)min);
}

double VariantUtilityFunctions::wrapf(double value, double min, double max) {
	const double range = max - min;
	if (Math::is_zero_approx(range)) {
		return min;
	}
	const double result = value - (range * Math::floor((value - min) / range));
	// A value on max, or within the tolerance of it, belongs to min.
	if (Math::is_equal_approx(result, max)) {
		return min;
	}
	return result;
}

// The extreme of two or more ints and floats, each kept in its own type; on
// a tie the earlier argument stays.
static Variant extreme_of(const Variant **p_args, int p_argcount, Callable::CallError &r_error, Variant::Operator p_replace_when) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return Variant();
	}
	Variant base = *p_args[0];
	if (!is_int_or_float(base)) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 0;
		r_error.expected = Variant::FLOAT;
		return Variant();
	}
	for (int i = 1; i < p_argcount; i++) {
		if (!is_int_or_float(*p_args[i])) {
			r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
			r_error.argument = i;
			r_error.expected = Variant::FLOAT;
			return Variant();
		}
		bool valid = false;
		Variant ret;
		Variant::evaluate(p_replace_when, base, *p_args[i], ret, valid);
		if (ret.booleanize()) {
			base = *p_args[i];
		}
	}
	r_error.error = Callable::CallError::CALL_OK;
	return base;
}

Variant VariantUtilityFunctions::max(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return extreme_of(p_args, p_argcount, r_error, Variant::OP_LESS);
}

int64_t VariantUtilityFunctions::maxi(int64_t x, int64_t y) {
	return x > y ? x : y;
}

double VariantUtilityFunctions::maxf(double x, double y) {
	return x > y ? x : y;
}

Variant VariantUtilityFunctions::min(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return extreme_of(p_args, p_argcount, r_error, Variant::OP_GREATER);
}

int64_t VariantUtilityFunctions::mini(int64_t x, int64_t y) {
	return x < y ? x : y;
}

double VariantUtilityFunctions::minf(double x, double y) {
	return x < y ? x : y;
}

Variant VariantUtilityFunctions::clamp(const Variant &x, const Variant &min, const Variant &max, Callable::CallError &r_error) {
	Variant value = x;
	Variant ret;
	bool valid = false;

	Variant::evaluate(Variant::OP_LESS, value, min, ret, valid);
	if (!valid) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 1;
		r_error.expected = value.get_type();
		return Variant();
	}
	if (ret.booleanize()) {
		value = min;
	}

	Variant::evaluate(Variant::OP_GREATER, value, max, ret, valid);
	if (!valid) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 2;
		r_error.expected = value.get_type();
		return Variant();
	}
	if (ret.booleanize()) {
		value = max;
	}

	r_error.error = Callable::CallError::CALL_OK;
	return value;
}

int64_t VariantUtilityFunctions::clampi(int64_t value, int64_t min, int64_t max) {
	return value < min ? min : (value > max ? max : value);
}

double VariantUtilityFunctions::clampf(double value, double min, double max) {
	return value < min ? min : (value > max ? max : value);
}

int64_t VariantUtilityFunctions::nearest_po2(int64_t x) {
	uint64_t v = (uint64_t)x - 1;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	v |= v >> 16;
	v |= v >> 32;
	return (int64_t)(v + 1);
}

double VariantUtilityFunctions::pingpong(double value, double length) {
	if (length == 0.0) {
		return 0.0;
	}
	const double t = (value - length) / (length + length);
	const double f = t - Math::floor(t);
	return Math::abs((f * length) + (f * length) - length);
}

// Random numbers.

void VariantUtilityFunctions::randomize() {
	Math::randomize();
}

int64_t VariantUtilityFunctions::randi() {
	return Math::rand();
}

double VariantUtilityFunctions::randf() {
	// Single precision on purpose: the largest draws round up to exactly 1.0.
	return (double)(float)((double)Math::rand() * 0x1p-32);
}

int64_t VariantUtilityFunctions::randi_range(int64_t from, int64_t to) {
	// The range draw works on 32-bit bounds: only the low 32 bits count.
	return Math::random((int32_t)from, (int32_t)to);
}

double VariantUtilityFunctions::randf_range(double from, double to) {
	return Math::random(from, to);
}

double VariantUtilityFunctions::randfn(double mean, double deviation) {
	return Math::randfn(mean, deviation);
}

void VariantUtilityFunctions::seed(int64_t s) {
	Math::seed((uint64_t)s);
}

PackedInt64Array VariantUtilityFunctions::rand_from_seed(int64_t seed) {
	uint64_t s = (uint64_t)seed;
	PackedInt64Array arr;
	arr.resize(2);
	arr.write[0] = Math::rand_from_seed(s);
	arr.write[1] = (int64_t)s;
	return arr;
}
