#include "core/object/method_info.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/variant_utility.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::vector<std::string> registered_names() {
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	std::vector<std::string> out;
	for (const StringName &name : names) {
		out.push_back(utf8(name));
	}
	return out;
}

// The registration order: 78 math, 8 random and 28 general functions.
const std::vector<std::string> EXPECTED_ORDER = {
	"sin", "cos", "tan", "sinh", "cosh", "tanh", "asin", "acos", "atan", "atan2", "asinh", "acosh", "atanh", "sqrt",
	"fmod", "fposmod", "posmod", "floor", "floorf", "floori", "ceil", "ceilf", "ceili", "round", "roundf", "roundi",
	"abs", "absf", "absi", "sign", "signf", "signi", "snapped", "snappedf", "snappedi", "pow", "log", "exp", "is_nan",
	"is_inf", "is_equal_approx", "is_zero_approx", "is_finite", "ease", "step_decimals", "lerp", "lerpf",
	"cubic_interpolate", "cubic_interpolate_angle", "cubic_interpolate_in_time", "cubic_interpolate_angle_in_time",
	"bezier_interpolate", "bezier_derivative", "angle_difference", "lerp_angle", "inverse_lerp", "remap", "smoothstep",
	"move_toward", "rotate_toward", "deg_to_rad", "rad_to_deg", "linear_to_db", "db_to_linear", "wrap", "wrapi",
	"wrapf", "max", "maxi", "maxf", "min", "mini", "minf", "clamp", "clampi", "clampf", "nearest_po2", "pingpong",
	"randomize", "randi", "randf", "randi_range", "randf_range", "randfn", "seed", "rand_from_seed",
	"weakref", "typeof", "type_convert", "str", "error_string", "type_string", "print", "print_rich", "printerr",
	"printt", "prints", "printraw", "print_verbose", "push_error", "push_warning", "var_to_str", "str_to_var",
	"var_to_bytes", "bytes_to_var", "var_to_bytes_with_objects", "bytes_to_var_with_objects", "hash",
	"instance_from_id", "is_instance_id_valid", "is_instance_valid", "rid_allocate_id", "rid_from_int64", "is_same"
};

Variant call_by_name(const StringName &p_name, const std::vector<Variant> &p_args, Callable::CallError &r_error, const Variant &p_initial = Variant()) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant ret = p_initial;
	r_error = Callable::CallError();
	r_error.argument = -7;
	r_error.expected = -7;
	Variant::call_utility_function(p_name, &ret, ptrs.data(), (int)ptrs.size(), r_error);
	return ret;
}

// Test-only functions for the registration steps.
int stub_calls = 0;
void stub_variant_call(Variant *r_ret, const Variant **, int, Callable::CallError &r_error) {
	stub_calls++;
	r_error.error = Callable::CallError::CALL_OK;
	*r_ret = 42;
}
Variant::Type stub_argument_type(int p_arg) {
	return p_arg == 0 ? Variant::STRING : Variant::NIL;
}

UtilityFunctionEntry stub_entry(int p_argcount, bool p_vararg) {
	UtilityFunctionEntry e;
	e.variant_call = stub_variant_call;
	e.argcount = p_argcount;
	e.is_vararg = p_vararg;
	e.returns_value = true;
	e.return_type = Variant::INT;
	e.argument_type_of = stub_argument_type;
	e.category = UTILITY_FUNC_TYPE_GENERAL;
	return e;
}

Vector<String> names_of(std::initializer_list<const char *> p_names) {
	Vector<String> out;
	for (const char *name : p_names) {
		out.push_back(String(name));
	}
	return out;
}

// Experiments on the registration steps run on an emptied table; the full
// set is registered again afterwards.
class UtilityRegistrationSteps : public ::testing::Test {
protected:
	void SetUp() override {
		unregister_utility_functions();
		stub_calls = 0;
	}
	void TearDown() override {
		unregister_utility_functions();
		register_utility_functions();
	}
};

} // namespace

TEST(UtilityRegistry, RegistersEveryFunctionInOrder) {
	EXPECT_EQ(registered_names(), EXPECTED_ORDER);
	EXPECT_EQ(Variant::get_utility_function_count(), (int)EXPECTED_ORDER.size());

	int per_category[3] = { 0, 0, 0 };
	for (const std::string &name : EXPECTED_ORDER) {
		const int category = Variant::get_utility_function_type(StringName(name.c_str()));
		ASSERT_GE(category, 0);
		ASSERT_LE(category, 2);
		per_category[category]++;
	}
	EXPECT_EQ(per_category[UTILITY_FUNC_TYPE_MATH], 78);
	EXPECT_EQ(per_category[UTILITY_FUNC_TYPE_RANDOM], 8);
	EXPECT_EQ(per_category[UTILITY_FUNC_TYPE_GENERAL], 28);

	EXPECT_TRUE(Variant::has_utility_function("typeof"));
	EXPECT_FALSE(Variant::has_utility_function("_typeof"));
	EXPECT_TRUE(Variant::has_utility_function("var_to_bytes"));
}

TEST(UtilityRegistry, ListAppendsAfterCallerEntries) {
	List<StringName> names;
	names.push_back("first");
	Variant::get_utility_function_list(&names);
	ASSERT_EQ(names.size(), (int)EXPECTED_ORDER.size() + 1);
	EXPECT_EQ(utf8(names.front()->get()), "first");
	EXPECT_EQ(utf8(names.front()->next()->get()), "sin");
	EXPECT_EQ(utf8(names.back()->get()), "is_same");
}

TEST(UtilityRegistry, SignatureRows) {
	struct Row {
		const char *name;
		int argcount;
		bool vararg;
		bool returns;
		Variant::Type return_type;
		std::vector<Variant::Type> arg_types;
	};
	const Row rows[] = {
		{ "sin", 1, false, true, Variant::FLOAT, { Variant::FLOAT } },
		{ "posmod", 2, false, true, Variant::INT, { Variant::INT, Variant::INT } },
		{ "snapped", 2, false, true, Variant::NIL, { Variant::NIL, Variant::NIL } },
		{ "snappedi", 2, false, true, Variant::INT, { Variant::FLOAT, Variant::INT } },
		{ "is_nan", 1, false, true, Variant::BOOL, { Variant::FLOAT } },
		{ "step_decimals", 1, false, true, Variant::INT, { Variant::FLOAT } },
		{ "lerp", 3, false, true, Variant::NIL, { Variant::NIL, Variant::NIL, Variant::NIL } },
		{ "max", 2, true, true, Variant::NIL, { Variant::NIL, Variant::NIL } },
		{ "randomize", 0, false, false, Variant::NIL, {} },
		{ "seed", 1, false, false, Variant::NIL, { Variant::INT } },
		{ "rand_from_seed", 1, false, true, Variant::PACKED_INT64_ARRAY, { Variant::INT } },
		{ "type_convert", 2, false, true, Variant::NIL, { Variant::NIL, Variant::INT } },
		{ "str", 1, true, true, Variant::STRING, { Variant::NIL } },
		{ "print", 1, true, false, Variant::NIL, { Variant::NIL } },
		{ "str_to_var", 1, false, true, Variant::NIL, { Variant::STRING } },
		{ "var_to_bytes", 1, false, true, Variant::PACKED_BYTE_ARRAY, { Variant::NIL } },
		{ "bytes_to_var", 1, false, true, Variant::NIL, { Variant::PACKED_BYTE_ARRAY } },
		{ "var_to_bytes_with_objects", 1, false, true, Variant::PACKED_BYTE_ARRAY, { Variant::NIL } },
		{ "bytes_to_var_with_objects", 1, false, true, Variant::NIL, { Variant::PACKED_BYTE_ARRAY } },
		{ "instance_from_id", 1, false, true, Variant::OBJECT, { Variant::INT } },
		{ "rid_allocate_id", 0, false, true, Variant::INT, {} },
		{ "rid_from_int64", 1, false, true, Variant::RID, { Variant::INT } },
		{ "is_same", 2, false, true, Variant::BOOL, { Variant::NIL, Variant::NIL } },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		const StringName name = row.name;
		EXPECT_EQ(Variant::get_utility_function_argument_count(name), row.argcount);
		EXPECT_EQ(Variant::is_utility_function_vararg(name), row.vararg);
		EXPECT_EQ(Variant::has_utility_function_return_value(name), row.returns);
		EXPECT_EQ(Variant::get_utility_function_return_type(name), row.return_type);
		for (size_t i = 0; i < row.arg_types.size(); i++) {
			EXPECT_EQ(Variant::get_utility_function_argument_type(name, (int)i), row.arg_types[i]) << "index " << i;
		}
		// Outside 0 .. argcount - 1 the answer is Nil, negative indices included.
		EXPECT_EQ(Variant::get_utility_function_argument_type(name, -1), Variant::NIL);
		EXPECT_EQ(Variant::get_utility_function_argument_type(name, row.argcount), Variant::NIL);
		EXPECT_EQ(Variant::get_utility_function_argument_type(name, INT32_MIN), Variant::NIL);
	}
}

TEST(UtilityRegistry, UnknownNameGetsDefaultsSilently) {
	ErrorCapture capture;
	const StringName name = "no_such_utility";
	EXPECT_FALSE(Variant::has_utility_function(name));
	EXPECT_EQ(Variant::get_validated_utility_function(name), nullptr);
	EXPECT_EQ(Variant::get_ptr_utility_function(name), nullptr);
	EXPECT_EQ(Variant::get_utility_function_type(name), 0);
	EXPECT_EQ(Variant::get_utility_function_argument_count(name), 0);
	EXPECT_EQ(Variant::get_utility_function_argument_type(name, 0), Variant::NIL);
	EXPECT_EQ(utf8(Variant::get_utility_function_argument_name(name, 0)), "");
	EXPECT_FALSE(Variant::has_utility_function_return_value(name));
	EXPECT_EQ(Variant::get_utility_function_return_type(name), Variant::NIL);
	EXPECT_FALSE(Variant::is_utility_function_vararg(name));
	const MethodInfo info = Variant::get_utility_function_info(name);
	EXPECT_EQ(utf8(info.name), "");
	EXPECT_EQ(info.return_value.type, Variant::NIL);
	EXPECT_EQ(info.return_value.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(info.flags, (uint32_t)METHOD_FLAG_NORMAL);
	EXPECT_TRUE(info.arguments.is_empty());
	EXPECT_TRUE(capture.reports().empty());

	// The hash is the one query that reports.
	EXPECT_EQ(Variant::get_utility_function_hash(name), 0u);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"bfi\" is null.");
	EXPECT_EQ(capture.reports()[0].function, "get_utility_function_hash");
}

TEST(UtilityRegistry, ArgumentNameLookupChecksItsIndex) {
	ErrorCapture capture;
	EXPECT_EQ(utf8(Variant::get_utility_function_argument_name("sin", 0)), "angle_rad");
	EXPECT_EQ(utf8(Variant::get_utility_function_argument_name("type_convert", 1)), "type");
	EXPECT_TRUE(capture.reports().empty());

	struct Case {
		const char *name;
		int arg;
		const char *report;
	};
	const Case cases[] = {
		{ "sin", 1, "Index p_arg = 1 is out of bounds (bfi->argnames.size() = 1)." },
		{ "sin", -1, "Index p_arg = -1 is out of bounds (bfi->argnames.size() = 1)." },
		// A vararg function has no names: the index check fails first.
		{ "print", 0, "Index p_arg = 0 is out of bounds (bfi->argnames.size() = 0)." },
	};
	for (const Case &c : cases) {
		capture.clear();
		EXPECT_EQ(utf8(Variant::get_utility_function_argument_name(c.name, c.arg)), "") << c.name;
		ASSERT_EQ(capture.reports().size(), 1u) << c.name;
		EXPECT_EQ(capture.reports()[0].error, c.report);
		EXPECT_EQ(capture.reports()[0].function, "get_utility_function_argument_name");
	}
}

TEST(UtilityRegistry, MethodDescription) {
	const MethodInfo sin_info = Variant::get_utility_function_info("sin");
	EXPECT_EQ(utf8(sin_info.name), "sin");
	EXPECT_EQ(sin_info.return_value.type, Variant::FLOAT);
	EXPECT_EQ(sin_info.return_value.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(sin_info.flags, (uint32_t)METHOD_FLAG_NORMAL);
	ASSERT_EQ(sin_info.arguments.size(), 1);
	EXPECT_EQ(utf8(sin_info.arguments[0].name), "angle_rad");
	EXPECT_EQ(sin_info.arguments[0].type, Variant::FLOAT);

	const MethodInfo snappedi_info = Variant::get_utility_function_info("snappedi");
	ASSERT_EQ(snappedi_info.arguments.size(), 2);
	EXPECT_EQ(utf8(snappedi_info.arguments[0].name), "x");
	EXPECT_EQ(snappedi_info.arguments[0].type, Variant::FLOAT);
	EXPECT_EQ(utf8(snappedi_info.arguments[1].name), "step");
	EXPECT_EQ(snappedi_info.arguments[1].type, Variant::INT);

	// Any-value result: Nil marked as a Variant.
	const MethodInfo lerp_info = Variant::get_utility_function_info("lerp");
	EXPECT_EQ(lerp_info.return_value.type, Variant::NIL);
	EXPECT_EQ(lerp_info.return_value.usage, (uint32_t)(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));

	// Vararg without names: no arguments, while the count stays registered.
	const MethodInfo max_info = Variant::get_utility_function_info("max");
	EXPECT_EQ(max_info.flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_VARARG));
	EXPECT_TRUE(max_info.arguments.is_empty());
	EXPECT_EQ(Variant::get_utility_function_argument_count("max"), 2);

	// No result: Nil without the Variant mark.
	const MethodInfo print_info = Variant::get_utility_function_info("print");
	EXPECT_EQ(print_info.return_value.type, Variant::NIL);
	EXPECT_EQ(print_info.return_value.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
}

TEST(UtilityRegistry, SignatureHash) {
	// MurmurHash3 block steps from the fixed seed, in the order vararg flag,
	// result flag, result type (only with a result), count, argument types.
	auto hash_of = [](std::initializer_list<uint32_t> p_steps) {
		uint32_t h = 0x7F07C65;
		for (uint32_t v : p_steps) {
			uint32_t k = v * 0xcc9e2d51u;
			k = (k << 15) | (k >> 17);
			k *= 0x1b873593u;
			h ^= k;
			h = (h << 13) | (h >> 19);
			h = h * 5 + 0xe6546b64u;
		}
		h ^= h >> 16;
		h *= 0x85ebca6bu;
		h ^= h >> 13;
		h *= 0xc2b2ae35u;
		h ^= h >> 16;
		return h;
	};
	EXPECT_EQ(Variant::get_utility_function_hash("sin"), hash_of({ 0, 1, Variant::FLOAT, 1, Variant::FLOAT }));
	EXPECT_EQ(Variant::get_utility_function_hash("snappedi"), hash_of({ 0, 1, Variant::INT, 2, Variant::FLOAT, Variant::INT }));
	EXPECT_EQ(Variant::get_utility_function_hash("print"), hash_of({ 1, 0, 1, Variant::NIL }));
	EXPECT_EQ(Variant::get_utility_function_hash("randomize"), hash_of({ 0, 0, 0 }));
	EXPECT_EQ(Variant::get_utility_function_hash("lerp"), hash_of({ 0, 1, Variant::NIL, 3, Variant::NIL, Variant::NIL, Variant::NIL }));
}

TEST(UtilityCallByName, CountAndNameChecks) {
	Callable::CallError ce;

	Variant ret = call_by_name("no_such_utility", { 1.0 }, ce, "kept");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, 0);
	EXPECT_EQ(ret, Variant("kept"));

	ret = call_by_name("atan2", { 1.0 }, ce, "kept");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(ce.argument, -7);
	EXPECT_EQ(ret, Variant("kept"));

	ret = call_by_name("atan2", { 1.0, 2.0, 3.0 }, ce, "kept");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(ce.argument, -7);
	EXPECT_EQ(ret, Variant("kept"));

	// A vararg function checks its own count.
	ret = call_by_name("max", { 1 }, ce, "kept");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(ret.get_type(), Variant::NIL);

	ErrorCapture capture;
	ret = call_by_name("print", {}, ce, "kept");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant("kept"));
	ASSERT_EQ(capture.printed().size(), 1u);
	EXPECT_EQ(capture.printed()[0].text, "");
}

TEST(UtilityCallByName, WrongArgumentTypeStillRuns) {
	Callable::CallError ce;
	Variant ret = call_by_name("sin", { Array() }, ce, "kept");
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, Variant::FLOAT);
	EXPECT_EQ(ret.get_type(), Variant::FLOAT);
	EXPECT_EQ((double)ret, 0.0);

	// The last failing argument is the one named.
	ret = call_by_name("atan2", { Array(), Dictionary() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.argument, 1);
	EXPECT_EQ(ce.expected, Variant::FLOAT);

	// Only the first is wrong here.
	ret = call_by_name("snappedi", { Array(), 2 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, Variant::FLOAT);
	ret = call_by_name("snappedi", { 2.0, "x" }, ce);
	EXPECT_EQ(ce.argument, 1);
	EXPECT_EQ(ce.expected, Variant::INT);
}

TEST(UtilityCallPaths, ValidatedAndPointerAgreeWithVariantCall) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
	};
	const Case cases[] = {
		{ "sin", { 0.5 } },
		{ "atan2", { 1.0, -2.0 } },
		{ "posmod", { -7, 3 } },
		{ "snappedi", { 2.7, 1 } },
		{ "is_nan", { NAN } },
		{ "is_equal_approx", { 1.0, 1.0000099 } },
		{ "step_decimals", { 0.05 } },
		{ "wrapf", { -0.5, 0.0, 3.0 } },
		{ "type_string", { 3 } },
		{ "error_string", { 48 } },
		{ "hash", { "abc" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Callable::CallError ce;
		const Variant by_name = call_by_name(c.name, c.args, ce);
		ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);

		std::vector<const Variant *> ptrs;
		for (const Variant &arg : c.args) {
			ptrs.push_back(&arg);
		}
		Variant validated;
		Variant::get_validated_utility_function(c.name)(&validated, ptrs.data(), (int)ptrs.size());
		EXPECT_TRUE(by_name.identity_equal(validated)) << utf8(by_name.operator String()) << " vs " << utf8(validated.operator String());

		// The pointer path takes bare values of the declared types.
		std::vector<double> floats(c.args.size());
		std::vector<int64_t> ints(c.args.size());
		std::vector<const void *> raw;
		for (size_t i = 0; i < c.args.size(); i++) {
			const Variant::Type type = Variant::get_utility_function_argument_type(c.name, (int)i);
			if (type == Variant::FLOAT) {
				floats[i] = c.args[i];
				raw.push_back(&floats[i]);
			} else if (type == Variant::INT) {
				ints[i] = c.args[i];
				raw.push_back(&ints[i]);
			} else {
				raw.push_back(&c.args[i]);
			}
		}
		Variant pointer_result;
		switch (Variant::get_utility_function_return_type(c.name)) {
			case Variant::FLOAT: {
				double out = -1;
				Variant::get_ptr_utility_function(c.name)(&out, raw.data(), (int)raw.size());
				pointer_result = out;
			} break;
			case Variant::INT: {
				int64_t out = -1;
				Variant::get_ptr_utility_function(c.name)(&out, raw.data(), (int)raw.size());
				pointer_result = out;
			} break;
			case Variant::BOOL: {
				uint8_t out = 7;
				Variant::get_ptr_utility_function(c.name)(&out, raw.data(), (int)raw.size());
				ASSERT_LE(out, 1);
				pointer_result = out == 1;
			} break;
			case Variant::STRING: {
				String out;
				Variant::get_ptr_utility_function(c.name)(&out, raw.data(), (int)raw.size());
				pointer_result = out;
			} break;
			default:
				FAIL() << "no case for this return type";
		}
		EXPECT_TRUE(by_name.identity_equal(pointer_result)) << utf8(by_name.operator String()) << " vs " << utf8(pointer_result.operator String());
	}
}

TEST(UtilityCallPaths, CheckedAndVarargForms) {
	// The validated path of a Variant form drops the refusal and keeps the
	// message as the result.
	const Variant text = "1.5";
	const Variant *args[] = { &text };
	Variant ret;
	Variant::get_validated_utility_function("floor")(&ret, args, 1);
	EXPECT_EQ(ret.get_type(), Variant::STRING);
	EXPECT_EQ(utf8(ret), "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".");

	// Pointer path of a Variant form: Variants in, a Variant out.
	const Variant x = 2.7;
	const void *ptr_args[] = { &x };
	Variant out;
	Variant::get_ptr_utility_function("floor")(&out, ptr_args, 1);
	EXPECT_TRUE(out.identity_equal(Variant(2.0)));

	// max: the vararg pointer path copies its Variants and writes a Variant.
	const Variant a = 1, b = 2.5, c = 2;
	const void *max_args[] = { &a, &b, &c };
	Variant max_out;
	Variant::get_ptr_utility_function("max")(&max_out, max_args, 3);
	EXPECT_TRUE(max_out.identity_equal(Variant(2.5)));

	// str: the pointer path writes the String itself.
	const Variant one = 1, s = "a";
	const void *str_args[] = { &one, &s };
	String str_out;
	Variant::get_ptr_utility_function("str")(&str_out, str_args, 2);
	EXPECT_EQ(utf8(str_out), "1a");
	Variant::get_ptr_utility_function("str")(&str_out, nullptr, 0);
	EXPECT_EQ(utf8(str_out), "");

	// rand_from_seed writes the packed array.
	const int64_t seed = 12345;
	const void *seed_args[] = { &seed };
	PackedInt64Array pair;
	Variant::get_ptr_utility_function("rand_from_seed")(&pair, seed_args, 1);
	ASSERT_EQ(pair.size(), 2);
	EXPECT_EQ(pair[0], 1321476956);
	EXPECT_EQ(pair[1], 12345);

	// push_error without arguments: no report, and no error on these paths.
	ErrorCapture capture;
	Variant unused;
	Variant::get_validated_utility_function("push_error")(&unused, nullptr, 0);
	Variant::get_ptr_utility_function("push_error")(nullptr, nullptr, 0);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(UtilityRegistrationSteps, UnregisterEmptiesAndRegisterRefills) {
	EXPECT_EQ(Variant::get_utility_function_count(), 0);
	EXPECT_TRUE(registered_names().empty());
	EXPECT_FALSE(Variant::has_utility_function("sin"));
	Callable::CallError ce;
	call_by_name("sin", { 1.0 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);

	ErrorCapture capture;
	register_utility_functions();
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(registered_names(), EXPECTED_ORDER);
}

TEST_F(UtilityRegistrationSteps, DuplicateNameKeepsFirstEntry) {
	ErrorCapture capture;
	register_utility_function("sin", names_of({ "angle_rad" }), stub_entry(1, false));
	EXPECT_TRUE(capture.reports().empty());

	UtilityFunctionEntry second = stub_entry(2, false);
	second.return_type = Variant::FLOAT;
	register_utility_function("sin", names_of({ "a", "b" }), second);
	// Written with a leading underscore it is the same registered name.
	register_utility_function("_sin", names_of({ "a", "b" }), second);

	ASSERT_EQ(capture.reports().size(), 2u);
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_EQ(r.error, "Condition \"utility_function_table.has(sname)\" is true.");
		EXPECT_EQ(r.message, "");
		EXPECT_EQ(r.function, "register_utility_function");
		EXPECT_NE(r.file.find("core/variant/variant_utility"), std::string::npos) << r.file;
	}
	EXPECT_EQ(registered_names(), std::vector<std::string>{ "sin" });
	EXPECT_EQ(Variant::get_utility_function_argument_count("sin"), 1);
	EXPECT_EQ(Variant::get_utility_function_return_type("sin"), Variant::INT);
}

TEST_F(UtilityRegistrationSteps, ArgumentNamesMustMatchCount) {
	ErrorCapture capture;
	register_utility_function("_too_many", names_of({ "a", "b" }), stub_entry(1, false));
	register_utility_function("too_few", Vector<String>(), stub_entry(1, false));

	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"argnames.size() != bfi.argcount\" is true.");
	// The message names the registered name, without the underscore.
	EXPECT_EQ(capture.reports()[0].message, "Wrong number of arguments binding utility function: 'too_many'.");
	EXPECT_EQ(capture.reports()[0].function, "register_utility_function");
	EXPECT_EQ(capture.reports()[1].message, "Wrong number of arguments binding utility function: 'too_few'.");

	EXPECT_TRUE(registered_names().empty());
	EXPECT_FALSE(Variant::has_utility_function("too_many"));
	EXPECT_EQ(Variant::get_utility_function_argument_count("too_many"), 0);

	// A vararg step is not held to its names.
	capture.clear();
	register_utility_function("_many", names_of({ "a", "b", "c" }), stub_entry(1, true));
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(registered_names(), std::vector<std::string>{ "many" });

	// A vararg function with names reaches the vararg check of the lookup.
	EXPECT_EQ(utf8(Variant::get_utility_function_argument_name("many", 1)), "");
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"bfi->is_vararg\" is true. Returning: String()");

	// The call by name reaches the stored call path with any count.
	Callable::CallError ce;
	const Variant ret = call_by_name("many", {}, ce);
	EXPECT_EQ(stub_calls, 1);
	EXPECT_EQ(ret, Variant(42));
}
