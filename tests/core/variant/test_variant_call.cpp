#include "core/variant/variant_call.h"

#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::string text_of(const Variant &p_value) {
	return text(Variant::get_type_name(p_value.get_type())) + "(" + text(p_value.stringify()) + ")";
}

// Same type and equal value.
::testing::AssertionResult same(const Variant &p_got, const Variant &p_expected) {
	if (p_got.get_type() == p_expected.get_type() && p_got == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << text_of(p_got) << ", expected " << text_of(p_expected);
}

// "<function> | <error text>" of every report, in order.
std::vector<std::string> report_lines(const ErrorCapture &p_cap) {
	std::vector<std::string> out;
	for (const ErrorCapture::Report &r : p_cap.reports()) {
		out.push_back(r.function + " | " + r.error);
	}
	return out;
}

std::vector<const Variant *> pointers(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> out;
	for (const Variant &v : p_args) {
		out.push_back(&v);
	}
	return out;
}

Variant call_by_name(Variant p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error, Variant p_initial = Variant()) {
	std::vector<const Variant *> ptrs = pointers(p_args);
	Variant ret = p_initial;
	p_base.callp(StringName(p_method), ptrs.empty() ? nullptr : ptrs.data(), (int)ptrs.size(), ret, r_error);
	return ret;
}

// A bare value in the pointer-call encoding: ints as int64_t, floats as
// double, bool as one byte, the other types as themselves.
class RawValue {
	Variant::Type type;
	alignas(16) uint8_t data[32];

public:
	explicit RawValue(const Variant &p_value) :
			type(p_value.get_type()) {
		memset(data, 0xAA, sizeof(data));
		switch (type) {
			case Variant::BOOL:
				data[0] = bool(p_value) ? 1 : 0;
				break;
			case Variant::INT:
				*reinterpret_cast<int64_t *>(data) = int64_t(p_value);
				break;
			case Variant::FLOAT:
				*reinterpret_cast<double *>(data) = double(p_value);
				break;
			case Variant::STRING:
				new (data) String(p_value.operator String());
				break;
			case Variant::STRING_NAME:
				new (data) StringName(p_value.operator StringName());
				break;
			case Variant::PACKED_STRING_ARRAY:
				new (data) PackedStringArray(p_value.operator PackedStringArray());
				break;
			default:
				ADD_FAILURE() << "no bare form for " << text_of(p_value);
				type = Variant::NIL;
		}
	}
	// A slot of a type, holding its default value.
	explicit RawValue(Variant::Type p_type) :
			RawValue(default_of(p_type)) {}
	~RawValue() {
		switch (type) {
			case Variant::STRING:
				reinterpret_cast<String *>(data)->~String();
				break;
			case Variant::STRING_NAME:
				reinterpret_cast<StringName *>(data)->~StringName();
				break;
			case Variant::PACKED_STRING_ARRAY:
				reinterpret_cast<PackedStringArray *>(data)->~PackedStringArray();
				break;
			default:
				break;
		}
	}
	RawValue(const RawValue &) = delete;
	RawValue &operator=(const RawValue &) = delete;

	static Variant default_of(Variant::Type p_type) {
		Variant v;
		Callable::CallError ce;
		Variant::construct(p_type, v, nullptr, 0, ce);
		return v;
	}

	void *ptr() { return data; }
	const uint8_t *bytes() const { return data; }

	Variant get() const {
		switch (type) {
			case Variant::BOOL:
				return Variant(data[0] != 0);
			case Variant::INT:
				return Variant(*reinterpret_cast<const int64_t *>(data));
			case Variant::FLOAT:
				return Variant(*reinterpret_cast<const double *>(data));
			case Variant::STRING:
				return Variant(*reinterpret_cast<const String *>(data));
			case Variant::STRING_NAME:
				return Variant(*reinterpret_cast<const StringName *>(data));
			case Variant::PACKED_STRING_ARRAY:
				return Variant(*reinterpret_cast<const PackedStringArray *>(data));
			default:
				return Variant();
		}
	}
};

// The result of the validated form: the result starts as the return type's
// default value, as its callers guarantee.
Variant validated_call(Variant::Type p_type, const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(p_type, StringName(p_method));
	if (method == nullptr) {
		ADD_FAILURE() << "no validated form of " << p_method;
		return Variant();
	}
	Variant base = p_base;
	std::vector<const Variant *> ptrs = pointers(p_args);
	Variant ret = RawValue::default_of(Variant::get_builtin_method_return_type(p_type, StringName(p_method)));
	method(p_base.get_type() == Variant::NIL ? nullptr : &base, ptrs.data(), (int)ptrs.size(), &ret);
	return ret;
}

// The result of the pointer form, on bare copies of the receiver and the
// arguments.
Variant ptr_call(Variant::Type p_type, const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method(p_type, StringName(p_method));
	if (method == nullptr) {
		ADD_FAILURE() << "no pointer form of " << p_method;
		return Variant();
	}
	std::vector<RawValue *> raw_args;
	std::vector<const void *> ptrs;
	for (const Variant &v : p_args) {
		raw_args.push_back(new RawValue(v));
		ptrs.push_back(raw_args.back()->ptr());
	}
	RawValue ret(Variant::get_builtin_method_return_type(p_type, StringName(p_method)));
	if (p_base.get_type() == Variant::NIL) {
		method(nullptr, ptrs.data(), ret.ptr(), (int)ptrs.size());
	} else {
		RawValue base(p_base);
		method(base.ptr(), ptrs.data(), ret.ptr(), (int)ptrs.size());
	}
	for (RawValue *r : raw_args) {
		delete r;
	}
	return ret.get();
}

PackedStringArray strings(std::initializer_list<const char *> p_items) {
	PackedStringArray out;
	for (const char *s : p_items) {
		out.push_back(String(s));
	}
	return out;
}

constexpr int64_t TWO_TO_32 = int64_t(1) << 32;

} // namespace

// The three forms of every call agree: by name, validated and pointer, on
// arguments of exactly the parameter types, for String and StringName
// receivers and for static methods (no receiver).
TEST(VariantCall, ThreeFormsAgree) {
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "b", "casecmp_to", { "a" }, 1 },
		{ "a", "casecmp_to", { "b" }, -1 },
		{ StringName("b"), "casecmp_to", { "a" }, 1 },
		{ StringName("a"), "nocasecmp_to", { "B" }, -1 },
		{ "file10", "naturalcasecmp_to", { "file9" }, 1 },
		{ "abc", "length", {}, 3 },
		{ "", "length", {}, 0 },
		{ StringName(), "length", {}, 0 },
		{ StringName("abc"), "length", {}, 3 },
		{ "abc", "substr", { 1, -1 }, "bc" },
		{ "banana", "count", { "a", 2, 0 }, 2 },
		{ "banana", "rfind", { "a", -1 }, 5 },
		{ "x,y,z", "get_slicec", { 44, 1 }, "y" },
		{ "x,y,z", "get_slice", { ",", 2 }, "z" },
		{ StringName("x,y,z"), "get_slice_count", { "," }, 3 },
		{ "a.b", "match", { "a?b" }, false },
		{ "aXb", "matchn", { "A?B" }, true },
		{ "abc", "begins_with", { "ab" }, true },
		{ StringName("abc"), "ends_with", { "bc" }, true },
		{ "ace", "is_subsequence_of", { "abcde" }, true },
		{ "abc", "bigrams", {}, strings({ "ab", "bc" }) },
		{ "abc", "similarity", { "abc" }, 1.0 },
		{ "abc", "similarity", { "" }, 0.0 },
		{ Variant(), "num_int64", { 255, 16, true }, "FF" },
		{ Variant(), "num_uint64", { -1, 10, false }, "18446744073709551615" },
		{ Variant(), "num", { 3.14159, 2 }, "3.14" },
		{ Variant(), "chr", { TWO_TO_32 + 65 }, "A" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " on " + text_of(c.base));
		// A static method is called by name through call_static, the others
		// on the value.
		const Variant::Type type = c.base.get_type() == Variant::NIL ? Variant::STRING : c.base.get_type();
		Callable::CallError ce;
		Variant by_name;
		if (c.base.get_type() == Variant::NIL) {
			std::vector<const Variant *> ptrs = pointers(c.args);
			Variant::call_static(type, StringName(c.method), ptrs.data(), (int)ptrs.size(), by_name, ce);
		} else {
			by_name = call_by_name(c.base, c.method, c.args, ce);
		}
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(same(by_name, c.expected));
		EXPECT_TRUE(same(validated_call(type, c.base, c.method, c.args), c.expected));
		EXPECT_TRUE(same(ptr_call(type, c.base, c.method, c.args), c.expected));
	}
}

TEST(VariantCall, MissingTrailingArgumentsTakeTheLastDefaults) {
	struct Case {
		const char *base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "abc", "substr", { 1 }, "bc" }, // len -1: to the end
		{ "banana", "count", { "a" }, 3 }, // from 0, to 0
		{ "banana", "count", { "a", 2 }, 2 }, // to 0
		{ "banana", "countn", { "A", 2 }, 2 },
		{ "banana", "rfind", { "a" }, 5 }, // from -1: the last place it fits
		{ "banana", "find", { "n" }, 2 }, // from 0
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.args.size()) + " argument(s)");
		Callable::CallError ce;
		EXPECT_TRUE(same(call_by_name(c.base, c.method, c.args, ce), c.expected));
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
	EXPECT_TRUE(same(Variant(Variant::get_builtin_method_default_arguments(Variant::STRING, "count")), Variant(varray(0, 0))));
}

// A refused count runs nothing and leaves the result as it was.
TEST(VariantCall, WrongArgumentCountsAreRefusedBeforeTheCall) {
	struct Case {
		const char *method;
		int argcount;
		Callable::CallError::Error error;
		int expected;
	};
	const Case cases[] = {
		{ "casecmp_to", 0, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 1 },
		{ "casecmp_to", 2, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 1 },
		{ "casecmp_to", -1, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 1 },
		{ "length", 1, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0 },
		{ "count", 0, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 3 },
		{ "count", 4, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 3 },
		{ "get_slice", 1, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 2 },
		{ "substr", 0, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 2 },
	};
	const Variant args[4] = { "a", "b", "c", "d" };
	const Variant *ptrs[4] = { &args[0], &args[1], &args[2], &args[3] };
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.argcount));
		for (const Variant &base : { Variant("abc"), Variant(StringName("abc")) }) {
			Variant receiver = base;
			Variant ret = 77;
			Callable::CallError ce;
			receiver.callp(StringName(c.method), ptrs, c.argcount, ret, ce);
			EXPECT_EQ(ce.error, c.error);
			EXPECT_EQ(ce.expected, c.expected);
			EXPECT_TRUE(same(ret, 77));
		}
	}

	// Static methods count the same way.
	Variant ret = 77;
	Callable::CallError ce;
	Variant::call_static(Variant::STRING, "num", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_TRUE(same(ret, 77));
}

// A bad argument is reported, but the method still runs on the converted
// values; the last failing argument is the one reported.
TEST(VariantCall, ArgumentTypesAreCheckedAndStillConverted) {
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected_type;
		Variant result;
	};
	const Case cases[] = {
		{ "abc", "casecmp_to", { 5 }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, Variant::STRING, String("abc").casecmp_to("5") },
		{ StringName("abc"), "casecmp_to", { 5 }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, Variant::STRING, String("abc").casecmp_to("5") },
		{ "a5b", "find", { 5 }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, Variant::STRING, 1 },
		{ "x,y", "get_slice", { 1, "x" }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 1, Variant::INT, "x,y" },
		// Nil is refused for text, and still converted through its text form.
		{ "abc", "begins_with", { Variant() }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, Variant::STRING, false },
		{ "<null>!", "begins_with", { Variant() }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, Variant::STRING, true },
		// Accepted without a report: names and paths for text, float and
		// bool for an int (a float is truncated toward zero).
		{ "abc", "begins_with", { StringName("ab") }, Callable::CallError::CALL_OK, 0, 0, true },
		{ "a/b", "begins_with", { NodePath("a/b") }, Callable::CallError::CALL_OK, 0, 0, true },
		{ "abc", "substr", { 1.9 }, Callable::CallError::CALL_OK, 0, 0, "bc" },
		{ "abc", "substr", { true, 1 }, Callable::CallError::CALL_OK, 0, 0, "b" },
		// An int beyond 32 bits keeps its low 32 bits.
		{ "abc", "substr", { TWO_TO_32 + 1 }, Callable::CallError::CALL_OK, 0, 0, "bc" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " on " + text_of(c.base) + " with " + text_of(c.args[0]));
		Callable::CallError ce;
		const Variant ret = call_by_name(c.base, c.method, c.args, ce);
		EXPECT_EQ(ce.error, c.error);
		if (c.error == Callable::CallError::CALL_BAD_ARGUMENT_TYPE) {
			EXPECT_EQ(ce.argument, c.argument);
			EXPECT_EQ(ce.expected, c.expected_type);
		}
		EXPECT_TRUE(same(ret, c.result));
	}

	// The low 32 bits on the other two forms as well.
	EXPECT_TRUE(same(validated_call(Variant::STRING, "abc", "substr", { TWO_TO_32 + 1, -1 }), "bc"));
	EXPECT_TRUE(same(ptr_call(Variant::STRING, "abc", "substr", { TWO_TO_32 + 1, -1 }), "bc"));
}

TEST(VariantCall, ResultsAreWrittenInTheirEncodings) {
	// The validated form writes the payload and keeps the result's type.
	Variant base = "abcd";
	Variant ret = int64_t(-99);
	Variant::get_validated_builtin_method(Variant::STRING, "length")(&base, nullptr, 0, &ret);
	EXPECT_TRUE(same(ret, 4));

	// The pointer form of a bool result writes exactly one byte.
	RawValue receiver(Variant("abc"));
	RawValue prefix(Variant("ab"));
	const void *args[1] = { prefix.ptr() };
	alignas(8) uint8_t slot[8];
	memset(slot, 0xAA, sizeof(slot));
	Variant::get_ptr_builtin_method(Variant::STRING, "begins_with")(receiver.ptr(), args, slot, 1);
	EXPECT_EQ(slot[0], 1);
	for (int i = 1; i < 8; i++) {
		EXPECT_EQ(slot[i], 0xAA) << "byte " << i;
	}

	// A negative int result is sign-extended; a float result is a double.
	Callable::CallError ce;
	EXPECT_TRUE(same(call_by_name("a", "casecmp_to", { "b" }, ce), int64_t(-1)));
	EXPECT_EQ(call_by_name("ab", "similarity", { "abc" }, ce).get_type(), Variant::FLOAT);
}

TEST(VariantCall, StringNameReceiverIsNotChanged) {
	Variant name = StringName("abc");
	Callable::CallError ce;
	Variant ret;
	name.callp("length", nullptr, 0, ret, ce);
	EXPECT_TRUE(same(ret, 3));
	EXPECT_TRUE(same(name, StringName("abc")));

	// The static constructors have no StringName form.
	EXPECT_TRUE(Variant::has_builtin_method(Variant::STRING, "num"));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING_NAME, "num"));
	const Variant number = 1.5;
	const Variant *args[1] = { &number };
	Variant::call_static(Variant::STRING_NAME, "num", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
}

TEST(VariantCall, DispatchByNameAndStaticCalls) {
	Callable::CallError ce;
	// Types without methods and misspelt names: no method, result untouched.
	for (const Variant &base : { Variant(), Variant(true), Variant(3), Variant(1.5), Variant("abc") }) {
		SCOPED_TRACE(text_of(base));
		const Variant ret = call_by_name(base, "lenght", {}, ce, 77);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
		EXPECT_TRUE(same(ret, 77));
		EXPECT_FALSE(base.has_method("lenght"));
	}
	EXPECT_TRUE(Variant("abc").has_method("length"));

	// A static method runs without a receiver, and ignores one if given.
	const Variant number = 2.5;
	const Variant *args[1] = { &number };
	Variant ret;
	Variant::call_static(Variant::STRING, "num", args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same(ret, "2.5"));
	EXPECT_TRUE(same(call_by_name("ignored", "num", { 2.5 }, ce), "2.5"));

	// A method that needs a receiver is refused by the static call.
	ret = 77;
	Variant::call_static(Variant::STRING, "length", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_NULL);
	EXPECT_TRUE(same(ret, 77));

	// A type outside the tables names no method.
	ErrorCapture cap;
	Variant::call_static(Variant::Type(45), "length", nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(report_lines(cap), std::vector<std::string>{ "call_static | Index p_type = 45 is out of bounds (Variant::VARIANT_MAX = 39)." });
}

// Object values forward to the object; a missing or freed object is a null
// instance, and the call never reaches it.
TEST(VariantCall, ObjectValuesForwardToTheObject) {
	Callable::CallError ce;
	const Variant null_object = Variant((Object *)nullptr);
	EXPECT_TRUE(same(call_by_name(null_object, "free", {}, ce, 77), 77));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_NULL);
	EXPECT_FALSE(null_object.has_method("free"));

	Object *object = memnew(Object);
	const ObjectID id = object->get_instance_id();
	Variant value = object;
	call_by_name(value, "no_such_method", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	call_by_name(value, "free", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	// The Variant still holds the freed object's address.
	EXPECT_TRUE(same(call_by_name(value, "free", {}, ce, 77), 77));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_NULL);
}

TEST(VariantCall, FailedFixedArgumentCallsArePrinted) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		const char *text;
	};
	const Case cases[] = {
		{ "lenght", {}, "Invalid method 'lenght' for type 'String'." },
		{ "casecmp_to", { 5 }, "Invalid type for argument #0, expected 'String'." },
		{ "length", { 1 }, "Too many arguments for method 'length'" },
		{ "casecmp_to", {}, "Too few arguments for method 'casecmp_to'" },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		Variant base = "abc";
		if (c.args.empty()) {
			base.call(StringName(c.method));
		} else {
			base.call(StringName(c.method), c.args[0]);
		}
		ASSERT_EQ(cap.reports().size(), 1u) << c.method;
		EXPECT_EQ(cap.reports()[0].function, "_variant_call_error");
		EXPECT_EQ(cap.reports()[0].error, c.text);
		EXPECT_EQ(cap.reports()[0].message, "");
	}

	ErrorCapture cap;
	Variant base = "abc";
	EXPECT_TRUE(same(base.call("substr", 1, 1), "b"));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VariantCall, RecordQueries) {
	const StringName casecmp_to = "casecmp_to";
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, casecmp_to), 1);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, casecmp_to, 0), Variant::STRING);
	EXPECT_EQ(text(Variant::get_builtin_method_argument_name(Variant::STRING, casecmp_to, 0)), "to");
	EXPECT_TRUE(Variant::has_builtin_method_return_value(Variant::STRING, casecmp_to));
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, casecmp_to), Variant::INT);
	EXPECT_TRUE(Variant::is_builtin_method_const(Variant::STRING, casecmp_to));
	EXPECT_FALSE(Variant::is_builtin_method_static(Variant::STRING, casecmp_to));
	EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::STRING, casecmp_to));
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, casecmp_to), 2920860731u);
	// The StringName form has the same signature.
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING_NAME, casecmp_to), 2920860731u);
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::STRING, casecmp_to).is_empty());

	EXPECT_TRUE(Variant::is_builtin_method_static(Variant::STRING, "num"));
	EXPECT_FALSE(Variant::is_builtin_method_const(Variant::STRING, "num"));

	// Argument types by index, the same for both forms.
	for (Variant::Type type : { Variant::STRING, Variant::STRING_NAME }) {
		BuiltinMethodInfo *count = builtin_method_info[type].getptr("count");
		ASSERT_NE(count, nullptr);
		EXPECT_EQ(count->get_argument_type(-1), Variant::NIL);
		EXPECT_EQ(count->get_argument_type(0), Variant::STRING);
		EXPECT_EQ(count->get_argument_type(2), Variant::INT);
		EXPECT_EQ(count->get_argument_type(3), Variant::NIL);
		EXPECT_EQ(builtin_method_info[type].getptr("length")->get_argument_type(0), Variant::NIL);
	}

	// The description.
	const MethodInfo info = Variant::get_builtin_method_info(Variant::STRING, "count");
	EXPECT_EQ(text(info.name), "count");
	EXPECT_EQ(info.return_value.type, Variant::INT);
	EXPECT_EQ(info.return_value.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(info.flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST));
	ASSERT_EQ(info.arguments.size(), 3);
	EXPECT_EQ(text(info.arguments[0].name), "what");
	EXPECT_EQ(info.arguments[0].type, Variant::STRING);
	EXPECT_EQ(info.arguments[2].type, Variant::INT);
	EXPECT_EQ(info.default_arguments.size(), 2);
	EXPECT_EQ(Variant::get_builtin_method_info(Variant::STRING, "num").flags, (uint32_t)(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));

	// Listing and counting follow the registration order.
	List<StringName> names;
	names.push_back("kept");
	Variant::get_builtin_method_list(Variant::STRING, &names);
	std::vector<std::string> listed;
	for (const StringName &n : names) {
		listed.push_back(text(n));
	}
	ASSERT_GE(listed.size(), 4u);
	EXPECT_EQ(listed[0], "kept");
	EXPECT_EQ(listed[1], "casecmp_to");
	EXPECT_EQ(listed[2], "nocasecmp_to");
	EXPECT_EQ(listed.back(), "humanize_size");
	EXPECT_EQ((int)listed.size() - 1, Variant::get_builtin_method_count(Variant::STRING));
	// The six static constructors and `hash` have no StringName form.
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING_NAME), Variant::get_builtin_method_count(Variant::STRING) - 7);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::INT), 0);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::OBJECT), 0);
}

TEST(VariantCall, QueryFailuresAreReported) {
	ErrorCapture cap;
	EXPECT_FALSE(Variant::has_builtin_method(Variant::Type(40), "length"));
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, "lenght"));
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::Type(45), "length"), 0u);
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "lenght"), 0u);
	EXPECT_EQ(Variant::get_validated_builtin_method(Variant::STRING, "lenght"), nullptr);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "get_slice", 2), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "get_slice", -1), Variant::NIL);
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::VARIANT_MAX), -1);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "lenght", 0), nullptr);
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 "has_builtin_method | Index p_type = 40 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "get_builtin_method_hash | Index p_type = 45 is out of bounds (Variant::VARIANT_MAX = 39).",
										 "get_builtin_method_hash | Parameter \"method\" is null.",
										 "get_validated_builtin_method | Parameter \"method\" is null.",
										 "get_builtin_method_argument_type | Index p_argument = 2 is out of bounds (method->argument_count = 2).",
										 "get_builtin_method_argument_type | Index p_argument = -1 is out of bounds (method->argument_count = 2).",
										 "get_builtin_method_count | Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).",
								 }));
}

namespace {

// Operations of test records. They are registered only under names or
// shapes that the registration refuses, or in tables reset afterwards.
int test_length(const String &p_self) {
	return p_self.length();
}
void test_touch(String &) {}
int test_older_casecmp_to(const String &p_self, const String &p_to, bool p_ignore_case) {
	return p_ignore_case ? p_self.nocasecmp_to(p_to) : p_self.casecmp_to(p_to);
}

} // namespace

TEST(VariantCall, SignatureHashCoversShapeOnly) {
	// Not const, not static, no result, no arguments.
	const BuiltinMethodInfo touch = builtin_method_record<BuiltinMethod<String, &test_touch>>(Vector<String>(), Vector<Variant>());
	EXPECT_FALSE(touch.is_const);
	EXPECT_EQ(touch.signature_hash(), 3218959716u);
	// Names and defaults take no part.
	const BuiltinMethodInfo length = builtin_method_record<BuiltinMethod<String, &test_length>>(Vector<String>(), varray(1));
	EXPECT_EQ(length.signature_hash(), Variant::get_builtin_method_hash(Variant::STRING, "length"));
}

TEST(VariantCall, RegistrationRefusesDuplicatesAndMismatchedNames) {
	const int before = Variant::get_builtin_method_count(Variant::STRING);
	const Variant::PTRBuiltInMethod length_ptr = Variant::get_ptr_builtin_method(Variant::STRING, "length");
	ErrorCapture cap;
	register_builtin_method<BuiltinMethod<String, &test_length>>("length", Vector<String>(), Vector<Variant>());
	register_builtin_method<BuiltinMethod<String, &test_length>>("test_length", { "one", "two" }, Vector<Variant>());
	register_builtin_compat_method<BuiltinMethod<String, &test_length>>("test_length", Vector<String>(), Vector<Variant>());
	EXPECT_EQ(report_lines(cap), (std::vector<std::string>{
										 "register_builtin_method | Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.",
										 "register_builtin_method | Condition \"!imi.is_vararg && imi.argument_count != imi.argument_names.size()\" is true.",
										 "register_builtin_compat_method | Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true.",
								 }));
	EXPECT_EQ(Variant::get_builtin_method_count(Variant::STRING), before);
	EXPECT_EQ(Variant::get_ptr_builtin_method(Variant::STRING, "length"), length_ptr);
	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING, "test_length"));
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::STRING, "test_length").is_empty());
}

TEST(VariantCall, CompatibilityRecordsAreFoundBySignatureHash) {
	using Older = BuiltinMethod<String, &test_older_casecmp_to>;
	register_builtin_compat_method<Older>("casecmp_to", { "to", "ignore_case" }, Vector<Variant>());

	const uint32_t current = Variant::get_builtin_method_hash(Variant::STRING, "casecmp_to");
	const uint32_t older = builtin_method_record<Older>({ "to", "ignore_case" }, Vector<Variant>()).signature_hash();
	ASSERT_NE(current, older);
	const Vector<uint32_t> hashes = Variant::get_builtin_method_compatibility_hashes(Variant::STRING, "casecmp_to");
	ASSERT_EQ(hashes.size(), 1);
	EXPECT_EQ(hashes[0], older);

	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "casecmp_to", current), Variant::get_ptr_builtin_method(Variant::STRING, "casecmp_to"));
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "casecmp_to", older), &Older::ptrcall);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "casecmp_to", older + 1), nullptr);
	// Older records are not listed, and calls by name take the current one.
	List<StringName> names;
	Variant::get_builtin_method_list(Variant::STRING, &names);
	int listed = 0;
	for (const StringName &n : names) {
		listed += n == StringName("casecmp_to");
	}
	EXPECT_EQ(listed, 1);

	// Later tests in this process start from the start-up tables.
	Variant::unregister_builtin_methods();
	Variant::register_builtin_methods();
	EXPECT_TRUE(Variant::get_builtin_method_compatibility_hashes(Variant::STRING, "casecmp_to").is_empty());
}

// The String methods' own edge cases, by name.
TEST(VariantCall, StringSearchAndSlicingMethods) {
	struct Case {
		const char *base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "abc", "get_slice", { "|", 0 }, "abc" },
		{ "abc", "get_slice", { "|", 5 }, "abc" },
		{ "a|b", "get_slice", { "|", -1 }, "" },
		{ "a|b", "get_slice", { "|", 2 }, "" },
		{ "anything", "match", { "*" }, true },
		{ "anything", "match", { "" }, false },
		{ "a", "bigrams", {}, PackedStringArray() },
		{ "Abc", "filenocasecmp_to", { "abd" }, -1 },
		{ "ab", "is_subsequence_ofn", { "xAyB" }, true },
		{ "abcb", "rfindn", { "B", 2 }, 1 },
		{ "abcabc", "findn", { "BC", 2 }, 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " on " + c.base);
		Callable::CallError ce;
		EXPECT_TRUE(same(call_by_name(c.base, c.method, c.args, ce), c.expected));
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
}

TEST(VariantCall, StaticStringConstructors) {
	const char32_t fffd = 0xFFFD;
	const Variant replacement = String(Span<char32_t>(&fffd, 1));
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
		std::vector<std::string> reports;
		// The end of the one text-conversion problem printed, if any.
		const char *printed = nullptr;
	};
	const Case cases[] = {
		{ "num", { 3.14159, 2 }, "3.14", {} },
		{ "num", { 2.5 }, "2.5", {} },
		{ "num_scientific", { 0.1 }, "0.1", {} },
		{ "num_int64", { 255, 16 }, "ff", {} },
		{ "num_int64", { -255, 16 }, "-ff", {} },
		{ "num_uint64", { -1 }, "18446744073709551615", {} },
		{ "num_int64", { 5, 1 }, "", { "num_int64 | Condition \"base < 2 || base > 36\" is true. Returning: \"\"" } },
		{ "num_int64", { 5, 37 }, "", { "num_int64 | Condition \"base < 2 || base > 36\" is true. Returning: \"\"" } },
		{ "chr", { 65 }, "A", {} },
		// A code that is no character becomes U+FFFD.
		{ "chr", { 0 }, replacement, {}, "Unexpected NUL character" },
		{ "chr", { -1 }, replacement, {}, "Invalid unicode codepoint (ffffffff)" },
		{ "humanize_size", { 1024 }, "1024 B", {} },
		{ "humanize_size", { 1025 }, "1.00 KiB", {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " with " + text_of(c.args[0]));
		ErrorCapture cap;
		std::vector<const Variant *> ptrs = pointers(c.args);
		Variant ret;
		Callable::CallError ce;
		Variant::call_static(Variant::STRING, StringName(c.method), ptrs.data(), (int)ptrs.size(), ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(same(ret, c.expected));
		EXPECT_EQ(report_lines(cap), c.reports);
		const std::vector<std::string> printed = cap.printed_errors();
		if (c.printed == nullptr) {
			EXPECT_TRUE(printed.empty());
		} else {
			ASSERT_EQ(printed.size(), 1u);
			EXPECT_TRUE(printed[0].ends_with(c.printed)) << printed[0];
		}
	}

	Variant ret;
	Callable::CallError ce;
	const Variant minus_one = -1;
	const Variant *args[1] = { &minus_one };
	Variant::call_static(Variant::STRING, "humanize_size", args, 1, ret, ce);
	EXPECT_TRUE(String(ret).ends_with(" EiB")) << text_of(ret);
}

// VariantCallable and Callable::create.

TEST(VariantCallable, TextHashAndIdentity) {
	const Callable length = Callable::create("abc", "length");
	ASSERT_TRUE(length.is_custom());
	EXPECT_EQ(text(String(length)), "String::length");
	EXPECT_EQ(text(String(Callable::create(StringName("x"), "length"))), "StringName::length");
	EXPECT_TRUE(length.is_valid());
	EXPECT_EQ(length.get_object_id(), ObjectID());
	EXPECT_EQ(length.get_object(), nullptr);
	EXPECT_EQ(length.get_method(), StringName("length"));

	// The value's hash with the method's signature hash mixed in.
	const uint32_t expected = hash_murmur3_one_32(0, hash_murmur3_one_32(Variant::get_builtin_method_hash(Variant::STRING, "length"), Variant("abc").hash()));
	EXPECT_EQ(length.get_custom()->hash(), expected);

	// Equal values and one method: equal. Identity is the hash alone.
	const Callable again = Callable::create(String("ab") + "c", "length");
	EXPECT_TRUE(length == again);
	EXPECT_EQ(length.hash(), again.hash());
	for (const char *other : { "bigrams", "casecmp_to", "substr" }) {
		const Callable c = Callable::create("abc", other);
		EXPECT_EQ(c == length, c.get_custom()->hash() == length.get_custom()->hash()) << other;
		EXPECT_EQ(c < length, c.get_custom()->hash() < length.get_custom()->hash()) << other;
	}
	EXPECT_FALSE(Callable::create("abd", "length") == length);
}

TEST(VariantCallable, CallsRunOnACopyOfTheValue) {
	Variant value = "banana";
	const Callable count = Callable::create(value, "count");
	EXPECT_TRUE(same(count.call("a"), 3));
	EXPECT_TRUE(same(count.call("a", 2), 2));
	bool valid = false;
	EXPECT_EQ(count.get_argument_count(&valid), 3);
	EXPECT_TRUE(valid);

	Variant ret;
	Callable::CallError ce;
	count.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 3);

	// The callable keeps its own copy.
	value = "apple";
	EXPECT_TRUE(same(count.call("a"), 3));
}

TEST(VariantCallable, MissingMethod) {
	ErrorCapture cap;
	const Callable missing = Callable::create("abc", "lenght");
	EXPECT_EQ(report_lines(cap), std::vector<std::string>{ "get_builtin_method_hash | Parameter \"method\" is null." });
	cap.clear();

	EXPECT_FALSE(missing.is_valid());
	bool valid = true;
	EXPECT_EQ(missing.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	// Its own call finds no method; a Callable does not call an invalid
	// custom at all.
	Variant ret = 77;
	Callable::CallError ce;
	missing.get_custom()->call(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_TRUE(same(ret, 77));
	missing.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_NULL);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VariantCallable, CreateByValueKind) {
	{
		ErrorCapture cap;
		EXPECT_TRUE(Callable::create("abc", StringName()).is_null());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"p_method == StringName()\" is true. Returning: Callable()");
		EXPECT_EQ(cap.reports()[0].message, "Method argument to Callable::create method must be a non-empty string.");
	}

	// Nil: a name without a target; its calls find no instance.
	const Callable on_nil = Callable::create(Variant(), "length");
	EXPECT_FALSE(on_nil.is_null());
	EXPECT_TRUE(on_nil.is_standard());
	EXPECT_EQ(on_nil.get_object_id(), ObjectID());
	Variant ret;
	Callable::CallError ce;
	on_nil.callp(nullptr, 0, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_NULL);

	// Object: the object's method.
	Object *object = memnew(Object);
	const Callable on_object = Callable::create(Variant(object), "free");
	EXPECT_TRUE(on_object.is_standard());
	EXPECT_TRUE(on_object == Callable(object, "free"));
	memdelete(object);
}

TEST(VariantCallable, MethodNamesReadAsCallables) {
	bool valid = false;
	const Variant read = Variant("banana").get_named("count", valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(read.get_type(), Variant::CALLABLE);
	EXPECT_TRUE(same(Callable(read).call("n"), 2));

	const Variant from_name = Variant(StringName("abc")).get_named("length", valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(same(Callable(from_name).call(), 3));

	const Variant neither = Variant("abc").get_named("lenght", valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(neither.get_type(), Variant::NIL);
	Variant(3).get_named("length", valid);
	EXPECT_FALSE(valid);
}
