#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/variant/variant_utility.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::string text_of(const Variant &p_value) {
	return std::string(Variant::get_type_name(p_value.get_type()).to_utf8().get_data()) + " " + utf8(p_value.operator String());
}

Variant call_by_name(const char *p_name, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant ret = "untouched";
	r_error = Callable::CallError();
	r_error.argument = -7;
	r_error.expected = -7;
	Variant::call_utility_function(p_name, &ret, ptrs.data(), (int)ptrs.size(), r_error);
	return ret;
}

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double PI = 3.141592653589793;
const double QNAN = std::nan("");

const char *const X_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

// One call by name: its result must be identical in type and value (NaN
// matches NaN) and the call error must be as given.
struct Case {
	const char *name;
	std::vector<Variant> args;
	Variant expected;
	Callable::CallError::Error error = Callable::CallError::CALL_OK;
	int argument = -7;
	int expected_type = -7;
};

void run_cases(const std::vector<Case> &p_cases) {
	for (const Case &c : p_cases) {
		Callable::CallError ce;
		const Variant ret = call_by_name(c.name, c.args, ce);
		std::string where = c.name;
		for (const Variant &arg : c.args) {
			where += " | " + text_of(arg);
		}
		EXPECT_TRUE(ret.identity_equal(c.expected)) << where << " -> " << text_of(ret) << ", expected " << text_of(c.expected);
		EXPECT_EQ(ce.error, c.error) << where;
		if (c.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(ce.argument, c.argument) << where;
			EXPECT_EQ(ce.expected, c.expected_type) << where;
		}
	}
}

bool is_negative_zero(const Variant &p_value) {
	return p_value.get_type() == Variant::FLOAT && (double)p_value == 0.0 && std::signbit((double)p_value);
}

constexpr auto BAD = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
constexpr auto FEW = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;

} // namespace

TEST(UtilityMathFunctions, TrigonometryRemaindersAndTests) {
	run_cases({
			{ "sin", { 0.0 }, 0.0 },
			{ "cos", { 0 }, 1.0 },
			{ "asin", { 2.0 }, 1.5707963267948966 },
			{ "asin", { -1.5 }, -1.5707963267948966 },
			{ "acos", { 1.5 }, 0.0 },
			{ "acos", { -2.0 }, 3.141592653589793 },
			{ "acos", { QNAN }, QNAN },
			{ "acosh", { 0.5 }, 0.0 },
			{ "acosh", { -INF }, 0.0 },
			{ "atanh", { 1.0 }, INF },
			{ "atanh", { 2.0 }, INF },
			{ "atanh", { -3.0 }, -INF },
			{ "atanh", { 0.5 }, 0.5493061443340548 },
			{ "sqrt", { 4 }, 2.0 },
			{ "sqrt", { -1.0 }, QNAN },
			{ "fmod", { -7.5, 2.0 }, -1.5 },
			{ "fposmod", { -7.5, 2.0 }, 0.5 },
			{ "fposmod", { 7.5, -2.0 }, -0.5 },
			{ "fposmod", { 1.0, 0.0 }, QNAN },
			{ "posmod", { -7, 3 }, 2 },
			{ "posmod", { 7, -3 }, -2 },
			{ "posmod", { -7, -3 }, -1 },
			{ "posmod", { 7.9, 3.0 }, 1 },
			{ "posmod", { INT64_MIN, -1 }, 0 },
			{ "pow", { 2, 10 }, 1024.0 },
			{ "is_nan", { QNAN }, true },
			{ "is_inf", { QNAN }, false },
			{ "is_finite", { QNAN }, false },
			{ "is_finite", { std::numeric_limits<double>::max() }, true },
			{ "is_equal_approx", { INF, INF }, true },
			{ "is_equal_approx", { INF, -INF }, false },
			{ "is_equal_approx", { QNAN, QNAN }, false },
			{ "is_equal_approx", { -0.0, 0.0 }, true },
			{ "is_equal_approx", { 1.0, 1.0000099 }, true },
			{ "is_equal_approx", { 1.0, 1.00001 }, false },
			{ "is_equal_approx", { 200001.0, 199999.0 }, true },
			{ "is_equal_approx", { 199999.0, 200001.0 }, false },
			{ "is_zero_approx", { 0.00001 }, false },
			{ "is_zero_approx", { -0.0000099 }, true },
			// Not strictly convertible: reported, and computed all the same.
			{ "sqrt", { "4" }, 2.0, BAD, 0, Variant::FLOAT },
	});

	Callable::CallError ce;
	EXPECT_TRUE(is_negative_zero(call_by_name("sqrt", { -0.0 }, ce)));
	const Variant zero = call_by_name("fposmod", { -4.0, 2.0 }, ce);
	EXPECT_TRUE(zero.identity_equal(0.0));
	EXPECT_FALSE(std::signbit((double)zero));
}

TEST(UtilityMathFunctions, PosmodZeroDivisorIsReportedOnEveryPath) {
	ErrorCapture capture;
	Callable::CallError ce;
	EXPECT_TRUE(call_by_name("posmod", { 5, 0 }, ce).identity_equal(0));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const int64_t x = -7, y = 0;
	const void *args[] = { &x, &y };
	int64_t out = 99;
	Variant::get_ptr_utility_function("posmod")(&out, args, 2);
	EXPECT_EQ(out, 0);

	ASSERT_EQ(capture.reports().size(), 2u);
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_EQ(r.function, "posmod");
		EXPECT_EQ(r.error, "Condition \"p_y == 0\" is true. Returning: 0");
		EXPECT_EQ(r.message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	}
}

TEST(UtilityMathFunctions, RoundingSignAndAbsolute) {
	const Variant x_rejected = String(X_MESSAGE);
	run_cases({
			{ "floor", { 5 }, 5 },
			{ "ceil", { 5 }, 5 },
			{ "round", { 5 }, 5 },
			{ "floor", { Vector2i(3, -4) }, Vector2i(3, -4) },
			{ "floor", { 2.7 }, 2.0 },
			{ "floor", { -2.1 }, -3.0 },
			{ "ceil", { Vector3(0.5, -0.5, 2.0) }, Vector3(1, -0.0, 2) },
			{ "round", { 2.5 }, 3.0 },
			{ "round", { -2.5 }, -3.0 },
			{ "round", { Vector4(0.5, -1.5, 2.4, 0) }, Vector4(1, -2, 2, 0) },
			{ "roundi", { 0.5 }, 1 },
			{ "roundi", { -0.5 }, -1 },
			{ "floori", { 1e300 }, INT64_MAX },
			{ "ceili", { -INF }, INT64_MIN },
			{ "roundi", { QNAN }, 0 },
			{ "floorf", { 3 }, 3.0 },
			{ "floori", { "2.5" }, 2, BAD, 0, Variant::FLOAT },
			{ "floor", { true }, x_rejected, BAD, 0, Variant::NIL },
			{ "floor", { Variant() }, x_rejected, BAD, 0, Variant::NIL },
			{ "floor", { "1.5" }, x_rejected, BAD, 0, Variant::NIL },
			{ "abs", { Color(1, 0, 0) }, x_rejected, BAD, 0, Variant::NIL },
			{ "sign", { Vector2() }, Vector2() },
			{ "abs", { -3 }, 3 },
			{ "abs", { Vector2(-1.5, 2) }, Vector2(1.5, 2) },
			{ "abs", { Vector2i(INT32_MIN, -5) }, Vector2i(INT32_MIN, 5) },
			{ "abs", { Vector4i(-1, 2, -3, 4) }, Vector4i(1, 2, 3, 4) },
			{ "absi", { INT64_MIN }, INT64_MIN },
			{ "absf", { -2.5 }, 2.5 },
			{ "signi", { -7 }, -1 },
			{ "signi", { 0 }, 0 },
			{ "signf", { QNAN }, 0.0 },
			{ "sign", { -4 }, -1 },
			{ "sign", { Vector3(-2.0, 0.0, 5.0) }, Vector3(-1.0, 0.0, 1.0) },
			{ "sign", { Vector3i(-2, 0, 5) }, Vector3i(-1, 0, 1) },
	});

	Callable::CallError ce;
	EXPECT_TRUE(is_negative_zero(call_by_name("round", { -0.4 }, ce)));
	EXPECT_TRUE(is_negative_zero(call_by_name("ceil", { -0.5 }, ce)));
	const Variant abs_zero = call_by_name("abs", { -0.0 }, ce);
	EXPECT_FALSE(std::signbit((double)abs_zero));
	const Variant sign_zero = call_by_name("sign", { -0.0 }, ce);
	EXPECT_TRUE(sign_zero.identity_equal(0.0));
	EXPECT_FALSE(std::signbit((double)sign_zero));
	EXPECT_FALSE(std::signbit((double)call_by_name("sign", { QNAN }, ce)));
}

TEST(UtilityMathFunctions, Snapping) {
	const Variant x_rejected = String(X_MESSAGE);
	const Variant step_rejected = String("Argument \"step\" must be \"int\" or \"float\".");
	run_cases({
			{ "snapped", { 7, 0 }, 7 },
			{ "snapped", { 2.7, 1 }, 3 },
			{ "snapped", { 3, 0.5 }, 3.0 },
			{ "snapped", { -2.5, 1.0 }, -2.0 },
			{ "snapped", { 2.5, 1.0 }, 3.0 },
			// The int case passes through a double.
			{ "snapped", { (int64_t)9007199254740993, 0 }, (int64_t)9007199254740992 },
			{ "snapped", { Vector2(1, 1), 0.5 }, Variant(), BAD, 1, Variant::VECTOR2 },
			{ "snapped", { 5, "x" }, step_rejected, BAD, 1, Variant::NIL },
			{ "snapped", { 5, Variant() }, step_rejected, BAD, 1, Variant::NIL },
			{ "snapped", { "x", 1 }, x_rejected, BAD, 0, Variant::NIL },
			{ "snapped", { Vector2i(7, -7), Vector2i(5, 5) }, Vector2i(5, -5) },
			{ "snapped", { Vector2i(INT32_MAX, 9), Vector2i(2, 0) }, Vector2i(INT32_MAX, 9) },
			{ "snapped", { Vector2(1.3, 2.6), Vector2(0.5, 1) }, Vector2(1.5, 3) },
			{ "snappedi", { 2.7, 0 }, 2 },
			{ "snappedi", { -2.7, 0 }, -2 },
			{ "snappedi", { 2.5, 1 }, 3 },
			{ "snappedi", { QNAN, 3 }, 0 },
			{ "snappedf", { 5.0, 0.0 }, 5.0 },
			{ "snappedf", { 5.0, -0.0 }, 5.0 },
			{ "snappedf", { 5.0, INF }, QNAN },
	});
}

TEST(UtilityMathFunctions, InterpolationEasingAndUnits) {
	const Variant from_rejected = String("Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".");
	run_cases({
			{ "ease", { 0.5, 2 }, 0.25 },
			{ "ease", { 0.5, 0.5 }, 0.75 },
			{ "ease", { 0.25, -2 }, 0.125 },
			{ "ease", { 0.75, -2 }, 0.875 },
			{ "ease", { 0.3, 0 }, 0.0 },
			{ "ease", { 2, 1 }, 1.0 },
			{ "ease", { -1, 3 }, 0.0 },
			{ "step_decimals", { 0.05 }, 2 },
			{ "step_decimals", { 1.25 }, 1 },
			{ "step_decimals", { -0.5 }, 1 },
			{ "step_decimals", { 0.99999 }, 0 },
			{ "step_decimals", { 3e9 }, 0 },
			{ "lerp", { 0, 10, 0.5 }, 5.0 },
			{ "lerp", { 1, 2.0, 0.5 }, Variant(), BAD, 1, Variant::INT },
			{ "lerp", { "a", "b", 0.5 }, from_rejected, BAD, 0, Variant::NIL },
			{ "lerp", { 0.0, 10.0, "0.5" }, 5.0 },
			{ "lerp", { 0.0, 10.0, Vector2(1, 1) }, 0.0 },
			{ "lerp", { Vector2(0, 0), Vector2(10, 20), 0.5 }, Vector2(5, 10) },
			{ "lerp", { Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.5 }, Color(0.5, 0.5, 0.5, 0.5) },
			{ "lerpf", { 0, 10, 1.5 }, 15.0 },
			{ "lerpf", { 0, 10, -1 }, -10.0 },
			{ "cubic_interpolate", { 0, 1, -1, 2, 0.5 }, 0.5 },
			{ "cubic_interpolate", { 3, 8, 1, 2, 0.0 }, 3.0 },
			{ "cubic_interpolate_in_time", { 5, 9, 1, 3, 0.7, 0, 0, 0 }, 2.0 },
			{ "cubic_interpolate_in_time", { 0, 1, -1, 2, 0.5, 1, -1, 2 }, 0.5 },
			{ "bezier_interpolate", { 0, 1, 2, 3, 0.5 }, 1.5 },
			{ "bezier_derivative", { 0, 1, 2, 3, 0.5 }, 3.0 },
			{ "angle_difference", { 0, PI }, -PI },
			{ "angle_difference", { 0, -PI }, PI },
			{ "lerp_angle", { 0, PI, 0.5 }, -PI / 2 },
			{ "inverse_lerp", { 0, 10, 5 }, 0.5 },
			{ "inverse_lerp", { 5, 5, 5 }, QNAN },
			{ "remap", { 5, 0, 10, 0, 100 }, 50.0 },
			{ "smoothstep", { 0, 1, 0.5 }, 0.5 },
			{ "smoothstep", { 0, 1, -1 }, 0.0 },
			{ "smoothstep", { 1, 0, 0.25 }, 0.84375 },
			{ "smoothstep", { 1, 1, 1 }, 0.0 },
			{ "smoothstep", { 1, 1, 1.5 }, 1.0 },
			{ "smoothstep", { 1.000001, 1, 1 }, 1.0 },
			{ "smoothstep", { 1.000001, 1, 1.1 }, 0.0 },
			{ "move_toward", { 0, 10, 3 }, 3.0 },
			{ "move_toward", { 0, 10, 20 }, 10.0 },
			{ "move_toward", { 5, 5, 1 }, 5.0 },
			{ "move_toward", { 0, 10, -3 }, -3.0 },
			{ "rotate_toward", { 0, PI, 0.1 }, -0.1 },
			{ "rotate_toward", { 0, 1, 5 }, 1.0 },
			{ "rotate_toward", { 0, 1, -5 }, 1.0 - PI },
			{ "deg_to_rad", { 180 }, 3.141592653589793 },
			{ "rad_to_deg", { PI }, 180.0 },
			{ "linear_to_db", { 1 }, 0.0 },
			{ "linear_to_db", { 0 }, -INF },
			{ "db_to_linear", { 0 }, 1.0 },
	});

	Callable::CallError ce;
	EXPECT_NEAR((double)call_by_name("angle_difference", { 0, 4 * PI + 0.5 }, ce), 0.5, 1e-12);
	EXPECT_NEAR((double)call_by_name("angle_difference", { 0, 3 * PI / 2 }, ce), -PI / 2, 1e-12);
	EXPECT_NEAR((double)call_by_name("lerp_angle", { 0.1, 2 * PI - 0.1, 0.5 }, ce), 0.0, 1e-12);
	EXPECT_NEAR((double)call_by_name("cubic_interpolate_angle", { 7, 7, 7, 7, 0.5 }, ce), 7 - 2 * PI, 1e-12);
	EXPECT_NEAR((double)call_by_name("cubic_interpolate_angle", { -7, -7, -7, -7, 0.5 }, ce), -7 + 2 * PI, 1e-12);
	EXPECT_NEAR((double)call_by_name("rotate_toward", { 0, 6, 0.1 }, ce), -0.1, 1e-12);
	EXPECT_NEAR((double)call_by_name("linear_to_db", { 0.5 }, ce), -6.0206, 1e-4);
	EXPECT_NEAR((double)call_by_name("db_to_linear", { 20 }, ce), 10.0, 1e-12);

	// Vectors interpolate in 32 bits, with the weight rounded once.
	const Variant v = call_by_name("lerp", { Vector2(0, 0), Vector2(1, 1), 0.1 }, ce);
	EXPECT_EQ(((Vector2)v).x, 0.0f + (1.0f - 0.0f) * (float)0.1);

	// A String argument to a float function: reported, still computed.
	const Variant rad = call_by_name("deg_to_rad", { "90" }, ce);
	EXPECT_EQ(ce.error, BAD);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, Variant::FLOAT);
	EXPECT_NEAR((double)rad, PI / 2, 1e-12);
}

TEST(UtilityMathFunctions, WrapMinMaxClamp) {
	run_cases({
			{ "wrap", { 5, 0, 3 }, 2 },
			{ "wrap", { 5.5, 0, 3 }, 2.5 },
			{ "wrap", { 5, 0, 3.0 }, 2.0 },
			{ "wrap", { (int64_t)5000000000, 0, 7 }, 2 },
			{ "wrap", { "a", 0, 1 }, Variant(), BAD, 0, Variant::FLOAT },
			{ "wrap", { 1, "a", 2 }, Variant(), BAD, 1, Variant::INT },
			{ "wrap", { 1.0, 0, Variant() }, Variant(), BAD, 2, Variant::FLOAT },
			{ "wrapi", { -1, 0, 3 }, 2 },
			{ "wrapi", { 3, 0, 3 }, 0 },
			{ "wrapi", { 7, 2, 2 }, 2 },
			{ "wrapi", { 0, 10, 0 }, 10 },
			{ "wrapi", { 11, 10, 0 }, 1 },
			{ "wrapi", { -7, -3, -1 }, -3 },
			{ "wrapi", { INT64_MIN, 0, -1 }, 0 },
			{ "wrapf", { 3.0, 0.0, 3.0 }, 0.0 },
			{ "wrapf", { 2.999995, 0.0, 3.0 }, 0.0 },
			{ "wrapf", { -0.5, 0.0, 3.0 }, 2.5 },
			{ "wrapf", { 1.0, 1.0, 1.000001 }, 1.0 },
			{ "wrapf", { 0.0, 10.0, 0.0 }, 10.0 },
			{ "wrapf", { QNAN, 0.0, 1.0 }, QNAN },
			{ "max", {}, Variant(), FEW, -7, 2 },
			{ "max", { 1, 2.5, 2 }, 2.5 },
			{ "max", { 1, 1.0 }, 1 },
			{ "max", { 1.0, 1 }, 1.0 },
			{ "min", { 2.0, 2 }, 2.0 },
			{ "min", { 3, -1, 2.5 }, -1 },
			{ "min", { 1 }, Variant(), FEW, -7, 2 },
			{ "max", { 1, "a" }, Variant(), BAD, 1, Variant::FLOAT },
			{ "min", { Vector2(), 1 }, Variant(), BAD, 0, Variant::FLOAT },
			{ "maxi", { 3, 9 }, 9 },
			{ "maxf", { QNAN, 1.0 }, 1.0 },
			{ "maxf", { 1.0, QNAN }, QNAN },
			{ "minf", { QNAN, 1.0 }, 1.0 },
			{ "minf", { 1.0, QNAN }, QNAN },
			{ "mini", { 3, -9 }, -9 },
			{ "mini", { 3, 3 }, 3 },
			{ "clamp", { 5, 0, 3 }, 3 },
			{ "clamp", { -1, 0.0, 3 }, 0.0 },
			{ "clamp", { 5, 10, 0 }, 0 },
			{ "clamp", { 20, 10, 0 }, 0 },
			{ "clamp", { Vector2(5, -5), Vector2(0, 0), Vector2(1, 1) }, Vector2(1, 1) },
			{ "clamp", { "a", 1, 2 }, Variant(), BAD, 1, Variant::STRING },
			{ "clamp", { 5, 1, "z" }, Variant(), BAD, 2, Variant::INT },
			{ "clampi", { 5, 10, 0 }, 10 },
			{ "clampi", { 20, 10, 0 }, 0 },
			{ "clampf", { QNAN, 0.0, 1.0 }, QNAN },
			{ "clampf", { 1.5, 0.0, 1.0 }, 1.0 },
			{ "nearest_po2", { 0 }, 0 },
			{ "nearest_po2", { -5 }, 0 },
			{ "nearest_po2", { 1 }, 1 },
			{ "nearest_po2", { 3 }, 4 },
			{ "nearest_po2", { 1024 }, 1024 },
			{ "nearest_po2", { 1025 }, 2048 },
			{ "nearest_po2", { ((int64_t)1 << 62) + 1 }, INT64_MIN },
			{ "pingpong", { 3.0, 0.0 }, 0.0 },
			{ "pingpong", { 3.0, 2.0 }, 1.0 },
			{ "pingpong", { 4.0, 2.0 }, 0.0 },
			{ "pingpong", { 5.0, 2.0 }, 1.0 },
			{ "pingpong", { -3.0, 2.0 }, 1.0 },
	});
}

TEST(UtilityMathFunctions, TiesOfTypedMinMaxGiveSecondArgument) {
	Callable::CallError ce;
	EXPECT_FALSE(std::signbit((double)call_by_name("maxf", { -0.0, 0.0 }, ce)));
	EXPECT_TRUE(std::signbit((double)call_by_name("maxf", { 0.0, -0.0 }, ce)));
	EXPECT_TRUE(std::signbit((double)call_by_name("minf", { 0.0, -0.0 }, ce)));
	EXPECT_FALSE(std::signbit((double)call_by_name("minf", { -0.0, 0.0 }, ce)));
}

TEST(UtilityRandomFunctions, SeededSequences) {
	Callable::CallError ce;
	auto seed = [&](int64_t p_seed) {
		const Variant kept = call_by_name("seed", { p_seed }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(kept, Variant("untouched"));
	};

	seed(12345);
	EXPECT_TRUE(call_by_name("randi", {}, ce).identity_equal((int64_t)1321476956));
	EXPECT_TRUE(call_by_name("randi", {}, ce).identity_equal((int64_t)17539747));
	EXPECT_TRUE(call_by_name("randi", {}, ce).identity_equal((int64_t)3348728241));

	seed(12345);
	EXPECT_TRUE(call_by_name("randf", {}, ce).identity_equal(0.3076803386211395));

	for (const Variant &bounds : { Variant(Vector2i(1, 6)), Variant(Vector2i(6, 1)) }) {
		seed(12345);
		const Vector2i b = bounds;
		std::vector<int64_t> drawn;
		for (int i = 0; i < 5; i++) {
			drawn.push_back(call_by_name("randi_range", { b.x, b.y }, ce));
		}
		EXPECT_EQ(drawn, (std::vector<int64_t>{ 3, 2, 4, 5, 1 }));
	}

	// Equal bounds draw nothing.
	seed(12345);
	EXPECT_TRUE(call_by_name("randi_range", { 5, 5 }, ce).identity_equal(5));
	EXPECT_TRUE(call_by_name("randi", {}, ce).identity_equal((int64_t)1321476956));

	// Bounds count by their low 32 bits.
	seed(12345);
	for (int i = 0; i < 20; i++) {
		const int64_t v = call_by_name("randi_range", { 0, (int64_t)4294967301 }, ce);
		EXPECT_GE(v, 0);
		EXPECT_LE(v, 5);
	}

	seed(12345);
	EXPECT_TRUE(call_by_name("randf_range", { 0.0, 10.0 }, ce).identity_equal(2.5204189538253545));
	seed(12345);
	EXPECT_NEAR((double)call_by_name("randfn", { 0.0, 1.0 }, ce), -1.6473, 1e-4);
	EXPECT_TRUE(call_by_name("randfn", { 3.5, 0.0 }, ce).identity_equal(3.5));

	// rand_from_seed leaves the process-wide generator alone.
	seed(777);
	const Variant pair = call_by_name("rand_from_seed", { 12345 }, ce);
	ASSERT_EQ(pair.get_type(), Variant::PACKED_INT64_ARRAY);
	const PackedInt64Array values = pair;
	ASSERT_EQ(values.size(), 2);
	EXPECT_EQ(values[0], 1321476956);
	EXPECT_EQ(values[1], 12345);
	const int64_t after_777 = call_by_name("randi", {}, ce);
	seed(777);
	EXPECT_EQ((int64_t)call_by_name("randi", {}, ce), after_777);

	const Variant before = call_by_name("randomize", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(before, Variant("untouched"));
	for (int i = 0; i < 50; i++) {
		const double f = call_by_name("randf", {}, ce);
		EXPECT_GE(f, 0.0);
		EXPECT_LE(f, 1.0);
	}
}

TEST(UtilityPrintFunctions, TextsAndDestinations) {
	ErrorCapture capture;
	Callable::CallError ce;
	const std::vector<Variant> args = { "a", "b", 1 };

	call_by_name("print", args, ce);
	call_by_name("prints", args, ce);
	call_by_name("printt", args, ce);
	call_by_name("print_rich", { "[b]x[/b]" }, ce);
	call_by_name("printerr", args, ce);
	call_by_name("printraw", args, ce);
	call_by_name("prints", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	ASSERT_EQ(capture.printed().size(), 6u);
	EXPECT_EQ(capture.printed()[0].text, "ab1");
	EXPECT_EQ(capture.printed()[1].text, "a b 1");
	EXPECT_EQ(capture.printed()[2].text, "a\tb\t1");
	EXPECT_EQ(capture.printed()[3].text, "[b]x[/b]");
	EXPECT_TRUE(capture.printed()[3].rich);
	EXPECT_EQ(capture.printed()[4].text, "ab1");
	EXPECT_TRUE(capture.printed()[4].error);
	EXPECT_FALSE(capture.printed()[0].error);
	// printraw does not reach the handlers.
	EXPECT_EQ(capture.printed()[5].text, "");

	// print_verbose prints only while verbose output is on.
	OS *os = OS::get_singleton();
	ASSERT_NE(os, nullptr);
	const bool was_verbose = os->is_stdout_verbose();
	capture.clear();
	os->set_verbose_stdout(false);
	call_by_name("print_verbose", { "quiet" }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(capture.printed().empty());
	os->set_verbose_stdout(true);
	call_by_name("print_verbose", { "loud", 1 }, ce);
	os->set_verbose_stdout(was_verbose);
	ASSERT_EQ(capture.printed().size(), 1u);
	EXPECT_EQ(capture.printed()[0].text, "loud1");
	EXPECT_TRUE(capture.reports().empty());
}

TEST(UtilityPrintFunctions, PushErrorAndWarning) {
	ErrorCapture capture;
	Callable::CallError ce;

	call_by_name("push_error", { "Bad value", 3 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	call_by_name("push_warning", { "Bad value", 3 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "push_error");
	EXPECT_EQ(capture.reports()[0].error, "Bad value3");
	EXPECT_EQ(capture.reports()[0].message, "");
	EXPECT_EQ(capture.reports()[0].type, ERR_HANDLER_ERROR);
	EXPECT_FALSE(capture.reports()[0].editor_notify);
	EXPECT_NE(capture.reports()[0].file.find("core/variant/variant_utility"), std::string::npos);
	EXPECT_EQ(capture.reports()[1].function, "push_warning");
	EXPECT_EQ(capture.reports()[1].error, "Bad value3");
	EXPECT_EQ(capture.reports()[1].type, ERR_HANDLER_WARNING);

	capture.clear();
	for (const char *name : { "push_error", "push_warning" }) {
		call_by_name(name, {}, ce);
		EXPECT_EQ(ce.error, FEW) << name;
		EXPECT_EQ(ce.expected, 1) << name;
	}
	EXPECT_TRUE(capture.reports().empty());
}

TEST(UtilityGeneralFunctions, TypesAndTexts) {
	PackedVector4Array v4;
	run_cases({
			{ "typeof", { Variant() }, 0 },
			{ "typeof", { 1.5 }, 3 },
			{ "typeof", { v4 }, 38 },
			{ "type_convert", { "12", 2 }, 12 },
			{ "type_convert", { "12", 0 }, Variant() },
			{ "type_convert", { "12", 1 }, true },
			{ "type_convert", { 12, 4 }, "12" },
			{ "type_convert", { 2.5, ((int64_t)1 << 32) + 2 }, 2 },
			{ "type_convert", { Vector2i(1, 2), (int64_t)Variant::VECTOR2 }, Vector2(1, 2) },
			{ "type_convert", { "x", 40 }, "x" },
			{ "type_convert", { "x", 1000 }, "x" },
			{ "type_convert", { "x", -1 }, "x" },
			{ "type_convert", { "x", "2" }, 0, BAD, 1, Variant::INT },
			{ "str", {}, "", FEW, -7, 1 },
			{ "str", { 1, "a" }, "1a" },
			{ "error_string", { 0 }, "OK" },
			{ "error_string", { 48 }, "Printer on fire" },
			{ "error_string", { 49 }, "(invalid error code)" },
			{ "error_string", { -1 }, "(invalid error code)" },
			{ "type_string", { 0 }, "Nil" },
			{ "type_string", { 38 }, "PackedVector4Array" },
			{ "str_to_var", { "" }, Variant() },
			{ "str_to_var", { "Vector2(1, 2)" }, Vector2(1, 2) },
			{ "var_to_str", { Vector2i(1, 2) }, "Vector2i(1, 2)" },
			{ "is_same", { 1, 1.0 }, false },
			{ "is_same", { "abc", "abc" }, true },
			{ "is_same", { QNAN, QNAN }, true },
			{ "is_same", { Array(), Array() }, false },
			{ "rid_from_int64", { -1 }, RID::from_uint64(UINT64_MAX) },
	});

	Callable::CallError ce;
	Array shared;
	EXPECT_TRUE(call_by_name("is_same", { shared, shared }, ce).identity_equal(true));
	const int64_t h = call_by_name("hash", { "some text" }, ce);
	EXPECT_GE(h, 0);
	EXPECT_EQ(h, (int64_t)Variant("some text").hash());

	const int64_t first = call_by_name("rid_allocate_id", {}, ce);
	const int64_t second = call_by_name("rid_allocate_id", {}, ce);
	EXPECT_GE(first, 2);
	EXPECT_GT(second, first);
}

TEST(UtilityGeneralFunctions, ReportsOfTypeFunctions) {
	ErrorCapture capture;
	Callable::CallError ce;

	EXPECT_TRUE(call_by_name("type_convert", { "x", 39 }, ce).identity_equal("x"));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "type_convert");
	EXPECT_EQ(capture.reports()[0].error, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
	EXPECT_EQ(capture.reports()[0].message, "");

	for (int64_t type : { (int64_t)39, (int64_t)-1 }) {
		capture.clear();
		EXPECT_TRUE(call_by_name("type_string", { type }, ce).identity_equal("<invalid type>"));
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "type_string");
		EXPECT_EQ(capture.reports()[0].error, "Index (int)p_type = " + std::to_string(type) + " is out of bounds ((int)Variant::VARIANT_MAX = 39).");
		EXPECT_EQ(capture.reports()[0].message, "Invalid type argument to type_string(), use the TYPE_* constants.");
	}
}

TEST(UtilityObjectFunctions, InstancesAndWeakReferences) {
	ErrorCapture capture;
	Callable::CallError ce;

	Object *object = memnew(Object);
	const int64_t id = (int64_t)(uint64_t)object->get_instance_id();
	const Variant held = object;

	EXPECT_TRUE(call_by_name("is_instance_valid", { held }, ce).identity_equal(true));
	EXPECT_TRUE(call_by_name("is_instance_id_valid", { id }, ce).identity_equal(true));
	const Variant found = call_by_name("instance_from_id", { id }, ce);
	EXPECT_EQ(found.get_type(), Variant::OBJECT);
	EXPECT_EQ(found.get_live_object(), object);

	const Variant weak = call_by_name("weakref", { held }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	WeakRef *wref = dynamic_cast<WeakRef *>(weak.get_live_object());
	ASSERT_NE(wref, nullptr);
	EXPECT_EQ(wref->get_ref().get_live_object(), object);

	memdelete(object);

	EXPECT_TRUE(call_by_name("is_instance_valid", { held }, ce).identity_equal(false));
	EXPECT_TRUE(call_by_name("is_instance_id_valid", { id }, ce).identity_equal(false));
	const Variant gone = call_by_name("instance_from_id", { id }, ce);
	EXPECT_EQ(gone.get_type(), Variant::OBJECT);
	EXPECT_EQ(gone.get_live_object(), nullptr);
	EXPECT_EQ(wref->get_ref().get_type(), Variant::NIL);
	EXPECT_TRUE(call_by_name("type_convert", { held, (int64_t)Variant::OBJECT }, ce).identity_equal(Variant((Object *)nullptr)));
	// Nothing above was out of the table's range.
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_TRUE(call_by_name("is_instance_valid", { 5 }, ce).identity_equal(false));
	EXPECT_TRUE(call_by_name("is_instance_valid", { Variant() }, ce).identity_equal(false));

	// A slot beyond the table is reported by the lookup.
	EXPECT_TRUE(call_by_name("is_instance_id_valid", { 0xFFFFFF }, ce).identity_equal(false));
	const int64_t far_id = 0xFFFFFF;
	const void *args[] = { &far_id };
	Object *out = reinterpret_cast<Object *>(0x1);
	Variant::get_ptr_utility_function("instance_from_id")(&out, args, 1);
	EXPECT_EQ(out, nullptr);
	ASSERT_EQ(capture.reports().size(), 2u);
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_EQ(r.function, "get_instance");
		EXPECT_EQ(r.error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
	}

	// weakref of Nil has no target; of an int it is refused.
	const Variant empty_weak = call_by_name("weakref", { Variant() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	WeakRef *empty = dynamic_cast<WeakRef *>(empty_weak.get_live_object());
	ASSERT_NE(empty, nullptr);
	EXPECT_EQ(empty->get_ref().get_type(), Variant::NIL);
	EXPECT_TRUE(call_by_name("weakref", { 3 }, ce).identity_equal(Variant()));
	EXPECT_EQ(ce.error, BAD);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, Variant::OBJECT);
}

TEST(UtilityObjectFunctions, WeakrefAddsNoLastingReference) {
	Callable::CallError ce;
	Ref<RefCounted> counted;
	counted.instantiate();
	const int before = counted->get_reference_count();
	{
		const Variant weak = call_by_name("weakref", { Variant(counted.ptr()) }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(counted->get_reference_count(), before);
		WeakRef *wref = dynamic_cast<WeakRef *>(weak.get_live_object());
		ASSERT_NE(wref, nullptr);
		EXPECT_EQ(wref->get_ref().get_live_object(), counted.ptr());
	}
	EXPECT_EQ(counted->get_reference_count(), before);
}
