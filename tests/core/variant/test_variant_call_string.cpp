#include "core/variant/variant_call.h"

#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"
#include "tests/test_utils/variant_bare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The String and StringName methods of the built-in call tables beyond
// comparison, search and slicing: formatting and editing, case and paths,
// escaping and parsing, padding and byte buffers.

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::string text_of(const Variant &p_value) {
	return text(Variant::get_type_name(p_value.get_type())) + "(" + text(p_value.stringify()) + ")";
}

::testing::AssertionResult same(const Variant &p_got, const Variant &p_expected) {
	if (p_got.get_type() == p_expected.get_type() && p_got == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << text_of(p_got) << ", expected " << text_of(p_expected);
}

std::vector<const Variant *> pointers(const std::vector<Variant> &p_args) {
	std::vector<const Variant *> out;
	for (const Variant &v : p_args) {
		out.push_back(&v);
	}
	return out;
}

Variant default_of(Variant::Type p_type) {
	Variant v;
	Callable::CallError ce;
	Variant::construct(p_type, v, nullptr, 0, ce);
	return v;
}

Variant call_by_name(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error, const Variant &p_initial = Variant()) {
	Variant base = p_base;
	std::vector<const Variant *> ptrs = pointers(p_args);
	Variant ret = p_initial;
	base.callp(StringName(p_method), ptrs.data(), (int)ptrs.size(), ret, r_error);
	return ret;
}

// The caller of the validated form hands a result already of the return
// type; the arguments hold exactly the parameter types.
Variant validated_call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	const Variant::Type type = p_base.get_type();
	Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(type, StringName(p_method));
	if (method == nullptr) {
		ADD_FAILURE() << "no validated form of " << p_method;
		return Variant();
	}
	Variant base = p_base;
	std::vector<const Variant *> ptrs = pointers(p_args);
	Variant ret = default_of(Variant::get_builtin_method_return_type(type, StringName(p_method)));
	method(&base, ptrs.data(), (int)ptrs.size(), &ret);
	return ret;
}

// The pointer form on bare values: a parameter that takes any Variant reads
// the Variant itself, the others the bare value.
Variant ptr_call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
	const Variant::Type type = p_base.get_type();
	const StringName name = p_method;
	Variant::PTRBuiltInMethod method = Variant::get_ptr_builtin_method(type, name);
	if (method == nullptr) {
		ADD_FAILURE() << "no pointer form of " << p_method;
		return Variant();
	}
	std::vector<Variant> args = p_args;
	std::vector<const void *> ptrs;
	for (size_t i = 0; i < args.size(); i++) {
		const bool any = Variant::get_builtin_method_argument_type(type, name, (int)i) == Variant::NIL;
		ptrs.push_back(any ? &args[i] : variant_bare(args[i]));
	}
	Variant base = p_base;
	Variant ret = default_of(Variant::get_builtin_method_return_type(type, name));
	method(variant_bare(base), ptrs.data(), variant_bare(ret), (int)ptrs.size());
	return ret;
}

PackedStringArray strings(std::initializer_list<const char *> p_items) {
	PackedStringArray out;
	for (const char *s : p_items) {
		out.push_back(String(s));
	}
	return out;
}

PackedByteArray bytes(std::initializer_list<int> p_items) {
	PackedByteArray out;
	for (int b : p_items) {
		out.push_back((uint8_t)b);
	}
	return out;
}

// The bytes of a digest written as hexadecimal digits, parsed here so that
// the expectation does not lean on the method under test.
PackedByteArray digest(const char *p_hex) {
	PackedByteArray out;
	auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
	for (const char *c = p_hex; c[0] && c[1]; c += 2) {
		out.push_back((uint8_t)(nibble(c[0]) * 16 + nibble(c[1])));
	}
	return out;
}

PackedFloat64Array floats(std::initializer_list<double> p_items) {
	PackedFloat64Array out;
	for (double d : p_items) {
		out.push_back(d);
	}
	return out;
}

String from_codes(std::initializer_list<char32_t> p_codes) {
	String out;
	for (char32_t c : p_codes) {
		out += c;
	}
	return out;
}

constexpr int64_t TWO_TO_32 = int64_t(1) << 32;

} // namespace

// Every method of these blocks by name, validated and through the pointer
// form, on a String receiver and on a StringName of the same text (except
// `hash`, which has no StringName form). The StringName form returns what
// the String form returns, never a StringName, and leaves the name alone.
TEST(StringMethodCalls, EveryMethodOnAllThreePaths) {
	struct Case {
		String base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	Dictionary named;
	named["who"] = "you";
	named["n"] = 2;
	Array listed;
	listed.push_back("x");
	listed.push_back(7);
	const String e_acute = from_codes({ 'a', 0xE9 });
	const String clef = from_codes({ 0x1D11E });

	const Case cases[] = {
		// Formatting, replacement and editing.
		{ "hi {who}, {n} {who}", "format", { named, "{_}" }, "hi you, 2 you" },
		{ "{0}+{1}", "format", { listed, "{_}" }, "x+7" },
		{ "$0-$1", "format", { listed, "$_" }, "x-7" },
		{ "a-b-a", "replace", { "a", "c" }, "c-b-c" },
		{ "A-b-a", "replacen", { "a", "c" }, "c-b-c" },
		{ "a-b-a", "replace_char", { 97, 120 }, "x-b-x" },
		{ "a-b-c", "replace_chars", { "ac", 43 }, "+-b-+" },
		{ "banana", "remove_char", { 97 }, "bnn" },
		{ "banana", "remove_chars", { "an" }, "b" },
		{ "ab", "repeat", { 3 }, "ababab" },
		{ "ab", "repeat", { 0 }, "" },
		{ "abc", "reverse", {}, "cba" },
		{ "ac", "insert", { 1, "b" }, "abc" },
		{ "ab", "insert", { 5, "c" }, "abc" },
		{ "ab", "insert", { -1, "c" }, "ab" },
		{ "abcd", "erase", { 1, 2 }, "ad" },
		{ "hello_world", "capitalize", {}, "Hello World" },
		{ "hello_world", "to_camel_case", {}, "helloWorld" },

		// Case, split, trim, paths and digests.
		{ "hello_world", "to_pascal_case", {}, "HelloWorld" },
		{ "HelloWorld", "to_snake_case", {}, "hello_world" },
		{ "HelloWorld", "to_kebab_case", {}, "hello-world" },
		{ "a,,b,c", "split", { ",", true, 0 }, strings({ "a", "", "b", "c" }) },
		{ "a,,b,c", "split", { ",", false, 0 }, strings({ "a", "b", "c" }) },
		{ "a,b,c", "split", { ",", true, 1 }, strings({ "a", "b,c" }) },
		{ "a,b,c", "rsplit", { ",", true, 1 }, strings({ "a,b", "c" }) },
		// maxsplit keeps its low 32 bits: 2^32 + 1 is one cut.
		{ "a,b,c", "split", { ",", true, TWO_TO_32 + 1 }, strings({ "a", "b,c" }) },
		{ "1.5;;-2", "split_floats", { ";", false }, floats({ 1.5, -2.0 }) },
		{ ", ", "join", { strings({ "a", "b", "c" }) }, "a, b, c" },
		{ "aBc", "to_upper", {}, "ABC" },
		{ "aBc", "to_lower", {}, "abc" },
		{ "abcd", "left", { 2 }, "ab" },
		{ "abcd", "left", { -1 }, "abc" },
		{ "abcd", "left", { TWO_TO_32 + 1 }, "a" },
		{ "abcd", "left", { TWO_TO_32 - 1 }, "abc" },
		{ "abcd", "right", { 2 }, "cd" },
		{ "abcd", "right", { TWO_TO_32 + 1 }, "d" },
		{ " \tab \n", "strip_edges", { true, true }, "ab" },
		{ " ab ", "strip_edges", { false, true }, " ab" },
		{ "a\tb\x1b", "strip_escapes", {}, "ab" },
		{ "xxabx", "lstrip", { "x" }, "abx" },
		{ "xxabx", "rstrip", { "x" }, "xxab" },
		{ "dir/file.tar.gz", "get_extension", {}, "gz" },
		{ "dir/file.tar.gz", "get_basename", {}, "dir/file.tar" },
		{ "dir", "path_join", { "file" }, "dir/file" },
		{ "ab", "unicode_at", { 1 }, 98 },
		{ "ab", "unicode_at", { TWO_TO_32 + 1 }, 98 },
		{ "a\nb", "indent", { "> " }, "> a\n> b" },
		{ "  a\n  b", "dedent", {}, "a\nb" },
		{ "abc", "md5_text", {}, "900150983cd24fb0d6963f7d28e17f72" },
		{ "abc", "sha1_text", {}, "a9993e364706816aba3e25717850c26c9cd0d89d" },
		{ "abc", "sha256_text", {}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		{ "abc", "md5_buffer", {}, digest("900150983cd24fb0d6963f7d28e17f72") },
		{ "abc", "sha1_buffer", {}, digest("a9993e364706816aba3e25717850c26c9cd0d89d") },
		{ "abc", "sha256_buffer", {}, digest("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") },
		{ "", "is_empty", {}, true },
		{ "a", "is_empty", {}, false },
		{ "banana", "contains", { "nan" }, true },
		{ "banana", "contains", { "NAN" }, false },
		{ "banana", "contains", { "" }, false },
		{ "", "contains", { "" }, false },
		{ "banana", "containsn", { "NAN" }, true },
		{ "banana", "containsn", { "" }, false },
		{ "/a/b", "is_absolute_path", {}, true },
		{ "a/b", "is_absolute_path", {}, false },
		{ "a/b", "is_relative_path", {}, true },
		{ "a/./b/../c", "simplify_path", {}, "a/c" },
		{ "a/b/c.txt", "get_base_dir", {}, "a/b" },
		{ "a/b/c.txt", "get_file", {}, "c.txt" },

		// Escaping, validation and number parsing.
		{ "a<'b'>&", "xml_escape", { false }, "a&lt;'b'&gt;&amp;" },
		{ "a<'b'>", "xml_escape", { true }, "a&lt;&apos;b&apos;&gt;" },
		{ "a&lt;b&gt;", "xml_unescape", {}, "a<b>" },
		{ "a b/c", "uri_encode", {}, "a%20b%2Fc" },
		{ "a+b%20c", "uri_decode", {}, "a b c" },
		{ "a+b%20c", "uri_file_decode", {}, "a+b c" },
		{ "a\n\"b\"", "c_escape", {}, "a\\n\\\"b\\\"" },
		{ "a\\nb", "c_unescape", {}, "a\nb" },
		{ "a\"b\n", "json_escape", {}, "a\\\"b\\n" },
		{ "a.b:c", "validate_node_name", {}, "a_b_c" },
		{ "a:b?c", "validate_filename", {}, "a_b_c" },
		{ "_a1", "is_valid_ascii_identifier", {}, true },
		{ "1a", "is_valid_ascii_identifier", {}, false },
		{ "", "is_valid_ascii_identifier", {}, false },
		{ "_a1", "is_valid_identifier", {}, true },
		{ "1a", "is_valid_identifier", {}, false },
		{ "", "is_valid_identifier", {}, false },
		{ "_a1", "is_valid_unicode_identifier", {}, true },
		// Letters outside ASCII pass only the Unicode test.
		{ e_acute, "is_valid_ascii_identifier", {}, false },
		{ e_acute, "is_valid_identifier", {}, false },
		{ e_acute, "is_valid_unicode_identifier", {}, true },
		{ "-12", "is_valid_int", {}, true },
		{ "1.5", "is_valid_int", {}, false },
		{ "1.5e3", "is_valid_float", {}, true },
		{ "abc", "is_valid_float", {}, false },
		{ "1F", "is_valid_hex_number", { false }, true },
		{ "0x1F", "is_valid_hex_number", { false }, false },
		{ "0x1F", "is_valid_hex_number", { true }, true },
		{ "1F", "is_valid_hex_number", { true }, false },
		{ "#ff0000", "is_valid_html_color", {}, true },
		{ "#ff00", "is_valid_html_color", {}, true },
		{ "#ff00zz", "is_valid_html_color", {}, false },
		{ "192.168.0.1", "is_valid_ip_address", {}, true },
		{ "::1", "is_valid_ip_address", {}, true },
		{ "300.1.1.1", "is_valid_ip_address", {}, false },
		{ "name.txt", "is_valid_filename", {}, true },
		{ "a/b", "is_valid_filename", {}, false },
		{ "42", "to_int", {}, 42 },
		{ "-9223372036854775808", "to_int", {}, INT64_MIN },
		{ "2.5", "to_float", {}, 2.5 },
		{ "", "to_float", {}, 0.0 },
		{ "0xff", "hex_to_int", {}, 255 },
		{ "-0x10", "hex_to_int", {}, -16 },
		{ "0b101", "bin_to_int", {}, 5 },
		{ "0b102", "bin_to_int", {}, 0 },

		// Padding, trimming, byte buffers and hex decoding.
		{ "ab", "lpad", { 5, " " }, "   ab" },
		{ "ab", "rpad", { 5, " " }, "ab   " },
		{ "ab", "lpad", { 1, " " }, "ab" },
		{ "ab", "lpad", { 6, "xy" }, "xyxyxyxyab" },
		{ "ab", "lpad", { TWO_TO_32 + 3, "-" }, "-ab" },
		{ "1.5", "pad_decimals", { 3 }, "1.500" },
		{ "7", "pad_zeros", { 3 }, "007" },
		{ "7", "pad_zeros", { TWO_TO_32 + 3 }, "007" },
		{ "prefix_a", "trim_prefix", { "prefix_" }, "a" },
		{ "a.txt", "trim_suffix", { ".txt" }, "a" },
		{ "a.txt", "trim_suffix", { ".md" }, "a.txt" },
		{ "Az", "to_ascii_buffer", {}, bytes({ 65, 122 }) },
		{ "", "to_ascii_buffer", {}, PackedByteArray() },
		{ e_acute, "to_utf8_buffer", {}, bytes({ 97, 195, 169 }) },
		{ "A", "to_utf16_buffer", {}, bytes({ 65, 0 }) },
		{ clef, "to_utf16_buffer", {}, bytes({ 0x34, 0xD8, 0x1E, 0xDD }) },
		{ "A", "to_utf32_buffer", {}, bytes({ 65, 0, 0, 0 }) },
		{ clef, "to_utf32_buffer", {}, bytes({ 0x1E, 0xD1, 0x01, 0x00 }) },
		{ "A", "to_wchar_buffer", {}, bytes({ 65, 0, 0, 0 }) },
		{ "", "to_utf8_buffer", {}, PackedByteArray() },
		{ "", "to_utf16_buffer", {}, PackedByteArray() },
		{ "", "to_utf32_buffer", {}, PackedByteArray() },
		{ "", "to_wchar_buffer", {}, PackedByteArray() },
		{ "0aFf", "hex_decode", {}, bytes({ 10, 255 }) },
		{ "", "hex_decode", {}, PackedByteArray() },
	};

	for (const Case &c : cases) {
		std::vector<Variant> receivers = { c.base };
		if (std::string(c.method) != "hash") {
			receivers.push_back(StringName(c.base));
		}
		for (const Variant &base : receivers) {
			SCOPED_TRACE(std::string(c.method) + " on " + text_of(base));
			Callable::CallError ce;
			EXPECT_TRUE(same(call_by_name(base, c.method, c.args, ce), c.expected)) << "by name";
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
			EXPECT_TRUE(same(validated_call(base, c.method, c.args), c.expected)) << "validated";
			EXPECT_TRUE(same(ptr_call(base, c.method, c.args), c.expected)) << "pointer";
		}
	}

	// The receiver is never changed, a StringName no more than a String.
	Variant name = StringName("Some Name");
	Callable::CallError ce;
	Variant ret;
	for (const char *method : { "to_upper", "to_snake_case", "reverse", "to_utf8_buffer" }) {
		name.callp(StringName(method), nullptr, 0, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_NE(ret.get_type(), Variant::STRING_NAME);
	}
	EXPECT_TRUE(same(name, StringName("Some Name")));
}

// Unsigned 32-bit results are widened without sign on every path.
TEST(StringMethodCalls, HashIsNeverNegative) {
	// Chosen so that the hash has its top bit set.
	String receiver;
	for (int i = 0; receiver.hash() < 0x80000000u; i++) {
		receiver = String("key") + String::num_int64(i);
	}
	const Variant expected = (int64_t)receiver.hash();
	Callable::CallError ce;
	EXPECT_TRUE(same(call_by_name(receiver, "hash", {}, ce), expected));
	EXPECT_TRUE(same(validated_call(receiver, "hash", {}), expected));
	EXPECT_TRUE(same(ptr_call(receiver, "hash", {}), expected));

	EXPECT_FALSE(Variant::has_builtin_method(Variant::STRING_NAME, "hash"));
	call_by_name(StringName("key"), "hash", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
}

TEST(StringMethodCalls, DefaultsFillMissingTrailingArguments) {
	struct Case {
		const char *base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	Dictionary named;
	named["k"] = "v";
	const Case cases[] = {
		{ "{k}!", "format", { named }, "v!" }, // placeholder "{_}"
		{ "abc", "erase", { 1 }, "ac" }, // one character
		{ "a,b", "split", {}, strings({ "a", ",", "b" }) }, // "", true, 0
		{ "a,b", "rsplit", {}, strings({ "a", ",", "b" }) },
		{ "a,,b", "split", { "," }, strings({ "a", "", "b" }) },
		{ "a,b,c", "split", { ",", true }, strings({ "a", "b", "c" }) },
		{ "1;;2", "split_floats", { ";" }, floats({ 1.0, 0.0, 2.0 }) }, // allow_empty true
		{ " ab ", "strip_edges", {}, "ab" },
		{ " ab ", "strip_edges", { false }, " ab" }, // right keeps its default
		{ "a<'b'>", "xml_escape", {}, "a&lt;'b'&gt;" }, // quotes kept
		{ "1F", "is_valid_hex_number", {}, true }, // no prefix
		{ "0x1F", "is_valid_hex_number", {}, false },
		{ "ab", "lpad", { 4 }, "  ab" }, // one space
		{ "ab", "rpad", { 4 }, "ab  " },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " on " + c.base + " with " + std::to_string(c.args.size()) + " argument(s)");
		Callable::CallError ce;
		EXPECT_TRUE(same(call_by_name(c.base, c.method, c.args, ce), c.expected));
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
}

// A refused count runs nothing and leaves the result as it was, on both
// receivers.
TEST(StringMethodCalls, WrongArgumentCounts) {
	struct Case {
		const char *method;
		int argcount;
		Callable::CallError::Error error;
		int expected;
	};
	constexpr Callable::CallError::Error MANY = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
	constexpr Callable::CallError::Error FEW = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
	const Case cases[] = {
		{ "format", 0, FEW, 2 },
		{ "format", 3, MANY, 2 },
		{ "replace", 1, FEW, 2 },
		{ "replace_char", 1, FEW, 2 },
		{ "replace_chars", 0, FEW, 2 },
		{ "remove_char", 0, FEW, 1 },
		{ "remove_chars", 2, MANY, 1 },
		{ "repeat", 0, FEW, 1 },
		{ "reverse", 1, MANY, 0 },
		{ "insert", 1, FEW, 2 },
		{ "erase", 0, FEW, 2 },
		{ "erase", 3, MANY, 2 },
		{ "capitalize", 1, MANY, 0 },
		{ "to_camel_case", 1, MANY, 0 },
		{ "to_upper", 1, MANY, 0 },
		{ "split", 4, MANY, 3 },
		{ "split_floats", 0, FEW, 2 },
		{ "join", 0, FEW, 1 },
		{ "left", 0, FEW, 1 },
		{ "strip_edges", 3, MANY, 2 },
		{ "contains", 0, FEW, 1 },
		{ "unicode_at", 2, MANY, 1 },
		{ "xml_escape", 2, MANY, 1 },
		{ "json_escape", 1, MANY, 0 },
		{ "is_valid_hex_number", 2, MANY, 1 },
		{ "to_int", 1, MANY, 0 },
		{ "to_int", -1, MANY, 0 },
		{ "lpad", 0, FEW, 2 },
		{ "lpad", 3, MANY, 2 },
		{ "pad_zeros", 0, FEW, 1 },
		{ "trim_prefix", 2, MANY, 1 },
		{ "to_multibyte_char_buffer", 2, MANY, 1 },
		{ "hex_decode", 1, MANY, 0 },
	};
	const Variant args[4] = { "a", "b", "c", "d" };
	const Variant *ptrs[4] = { &args[0], &args[1], &args[2], &args[3] };
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.argcount));
		for (const Variant &base : { Variant("abc"), Variant(StringName("abc")) }) {
			ErrorCapture cap;
			Variant receiver = base;
			Variant ret = 77;
			Callable::CallError ce;
			receiver.callp(StringName(c.method), ptrs, c.argcount, ret, ce);
			EXPECT_EQ(ce.error, c.error);
			EXPECT_EQ(ce.expected, c.expected);
			EXPECT_TRUE(same(ret, 77));
			EXPECT_TRUE(cap.reports().empty());
		}
	}
	ErrorCapture cap;
	Callable::CallError ce;
	call_by_name("ab", "hash", { 1 }, ce);
	EXPECT_EQ(ce.error, MANY);
	EXPECT_EQ(ce.expected, 0);
}

// A bad argument is reported with its index and the parameter's type, and
// the operation still runs on the converted value.
TEST(StringMethodCalls, ArgumentTypesAreCheckedAndStillConverted) {
	struct Case {
		const char *base;
		const char *method;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected_type;
		Variant result;
	};
	constexpr Callable::CallError::Error OK = Callable::CallError::CALL_OK;
	constexpr Callable::CallError::Error BAD = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
	Array parts;
	parts.push_back("x");
	parts.push_back(1);
	const Case cases[] = {
		// A character code, not a text: "97" still converts to the code 97.
		{ "banana", "remove_char", { "97" }, BAD, 0, Variant::INT, "bnn" },
		{ "a-a", "replace_char", { 97, "98" }, BAD, 1, Variant::INT, "b-b" },
		{ "abc", "replace", { 1, 2 }, BAD, 1, Variant::STRING, "abc" },
		{ "a1c", "replace", { 1, "b" }, BAD, 0, Variant::STRING, "abc" },
		{ "abc", "insert", { "1", "x" }, BAD, 0, Variant::INT, "axbc" },
		{ "abc", "insert", { 1, Variant() }, BAD, 1, Variant::STRING, "a<null>bc" },
		// Array values become a PackedStringArray; other types do not pass.
		{ "+", "join", { parts }, OK, 0, 0, "x+1" },
		{ "+", "join", { 5 }, BAD, 0, Variant::PACKED_STRING_ARRAY, "" },
		// Names and paths pass for text, float and bool for int and bool.
		{ "a.txt", "trim_suffix", { StringName(".txt") }, OK, 0, 0, "a" },
		{ "a/b", "trim_prefix", { NodePath("a") }, OK, 0, 0, "/b" },
		{ "abcd", "left", { 2.9 }, OK, 0, 0, "ab" },
		{ "7", "pad_zeros", { true }, OK, 0, 0, "7" },
		{ "a<'", "xml_escape", { 1 }, OK, 0, 0, "a&lt;&apos;" },
		{ "0x1F", "is_valid_hex_number", { 0.5 }, OK, 0, 0, true },
		{ "a<'", "xml_escape", { "true" }, BAD, 0, Variant::BOOL, "a&lt;&apos;" },
		{ "ab", "lpad", { 3, 0 }, BAD, 1, Variant::STRING, "0ab" },
		{ "a,b,c", "split", { ",", true, "1" }, BAD, 2, Variant::INT, strings({ "a", "b,c" }) },
		// The values of format take any type, Nil too; the operation decides
		// what it can use.
		{ "{0}", "format", { Variant(), "{_}" }, OK, 0, 0, "{0}" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " on " + c.base);
		ErrorCapture cap;
		Callable::CallError ce;
		const Variant ret = call_by_name(c.base, c.method, c.args, ce);
		EXPECT_EQ(ce.error, c.error);
		if (c.error == BAD) {
			EXPECT_EQ(ce.argument, c.argument);
			EXPECT_EQ(ce.expected, c.expected_type);
		}
		EXPECT_TRUE(same(ret, c.result));
	}
}

// What the operations refuse they print and answer with a fallback, while
// the call itself succeeds.
TEST(StringMethodCalls, OperationFailuresArePrintedAndTheCallSucceeds) {
	struct Case {
		const char *base;
		const char *method;
		std::vector<Variant> args;
		Variant result;
		// The text of each report (its message, or the error where there is
		// no message), in order.
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ "abc", "erase", { -1, 1 }, "", { "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero." } },
		{ "abc", "erase", { 1, -2 }, "", { "Invalid character count for `String.erase()`: -2. Character count must be positive or zero." } },
		// The position is tested first.
		{ "abc", "erase", { -1, -1 }, "", { "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero." } },
		{ "ab", "repeat", { -1 }, "", { "Parameter count should be a positive number." } },
		{ "a-a", "replace_char", { 97, 0 }, "a-a", { "`with` must not be the NUL character." } },
		{ "a-a", "replace_chars", { "a", 0 }, "a-a", { "`with` must not be the NUL character." } },
		{ "{0}", "format", { 5 }, "{0}", { "Invalid type: use Array, Dictionary or Object." } },
		{ "ab", "unicode_at", { 2 }, 0, { "Index p_idx = 2 is out of bounds (length() = 2)." } },
		{ "ab", "unicode_at", { -1 }, 0, { "Index p_idx = -1 is out of bounds (length() = 2)." } },
		{ "0x7fffffffffffffff0", "hex_to_int", {}, INT64_MAX, { "Cannot represent 0x7fffffffffffffff0 as a 64-bit signed integer, since the value is too large." } },
		{ "-0x7fffffffffffffff0", "hex_to_int", {}, INT64_MIN, { "Cannot represent -0x7fffffffffffffff0 as a 64-bit signed integer, since the value is too small." } },
		{ "0x1g", "hex_to_int", {}, 0, { "Invalid hexadecimal notation character \"g\" (U+0067) in string \"0x1g\"." } },
		{ "0b102", "bin_to_int", {}, 0, {} },
		{ "abc", "hex_decode", {}, PackedByteArray(), { "Hexadecimal string of uneven length." } },
		{ "0g", "hex_decode", {}, PackedByteArray(), { "Invalid hexadecimal character \"g\" at index 1." } },
	};
	for (const Case &c : cases) {
		for (const Variant &base : { Variant(c.base), Variant(StringName(c.base)) }) {
			SCOPED_TRACE(std::string(c.method) + " on " + text_of(base));
			ErrorCapture cap;
			Callable::CallError ce;
			EXPECT_TRUE(same(call_by_name(base, c.method, c.args, ce), c.result));
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
			std::vector<std::string> got;
			for (const ErrorCapture::Report &r : cap.reports()) {
				got.push_back(r.text());
			}
			EXPECT_EQ(got, c.reports);
		}
	}
	{
		ErrorCapture cap;
		Callable::CallError ce;
		call_by_name("abc", "hex_decode", {}, ce);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_TRUE(cap.reports()[0].error.starts_with("Condition \"length() % 2 != 0\" is true.")) << cap.reports()[0].error;
	}

	// A character outside ASCII becomes a space, with one conversion print.
	ErrorCapture cap;
	Callable::CallError ce;
	const String e_acute = from_codes({ 'a', 0xE9 });
	EXPECT_TRUE(same(call_by_name(e_acute, "to_ascii_buffer", {}, ce), bytes({ 97, 32 })));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const std::vector<std::string> printed = cap.printed_errors();
	ASSERT_EQ(printed.size(), 1u);
	EXPECT_TRUE(printed[0].ends_with("Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1")) << printed[0];
}

// The conversion to a named character set belongs to the platform layer;
// whatever it cannot do comes back empty, and the call still succeeds.
TEST(StringMethodCalls, MultibyteConversionFailureIsAnEmptyBuffer) {
	ErrorCapture cap;
	Callable::CallError ce;
	for (const Variant &base : { Variant("abc"), Variant(StringName("abc")) }) {
		EXPECT_TRUE(same(call_by_name(base, "to_multibyte_char_buffer", { "NO-SUCH-CHARSET" }, ce), PackedByteArray()));
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	}
	EXPECT_EQ(Variant::get_builtin_method_default_arguments(Variant::STRING, "to_multibyte_char_buffer").size(), 1);
}

// Names, parameter types, defaults and results of each record, alike for
// both receivers.
TEST(StringMethodCalls, RecordsDescribeTheirSignatures) {
	struct Param {
		const char *name;
		Variant::Type type;
	};
	struct Case {
		const char *method;
		Variant::Type returns;
		std::vector<Param> params;
		Vector<Variant> defaults;
	};
	using V = Variant;
	const Vector<Variant> none;
	const Case cases[] = {
		{ "format", V::STRING, { { "values", V::NIL }, { "placeholder", V::STRING } }, varray("{_}") },
		{ "replace", V::STRING, { { "what", V::STRING }, { "forwhat", V::STRING } }, none },
		{ "replacen", V::STRING, { { "what", V::STRING }, { "forwhat", V::STRING } }, none },
		{ "replace_char", V::STRING, { { "key", V::INT }, { "with", V::INT } }, none },
		{ "replace_chars", V::STRING, { { "keys", V::STRING }, { "with", V::INT } }, none },
		{ "remove_char", V::STRING, { { "what", V::INT } }, none },
		{ "remove_chars", V::STRING, { { "chars", V::STRING } }, none },
		{ "repeat", V::STRING, { { "count", V::INT } }, none },
		{ "reverse", V::STRING, {}, none },
		{ "insert", V::STRING, { { "position", V::INT }, { "what", V::STRING } }, none },
		{ "erase", V::STRING, { { "position", V::INT }, { "chars", V::INT } }, varray(1) },
		{ "capitalize", V::STRING, {}, none },
		{ "to_camel_case", V::STRING, {}, none },
		{ "to_pascal_case", V::STRING, {}, none },
		{ "to_snake_case", V::STRING, {}, none },
		{ "to_kebab_case", V::STRING, {}, none },
		{ "split", V::PACKED_STRING_ARRAY, { { "delimiter", V::STRING }, { "allow_empty", V::BOOL }, { "maxsplit", V::INT } }, varray("", true, 0) },
		{ "rsplit", V::PACKED_STRING_ARRAY, { { "delimiter", V::STRING }, { "allow_empty", V::BOOL }, { "maxsplit", V::INT } }, varray("", true, 0) },
		{ "split_floats", V::PACKED_FLOAT64_ARRAY, { { "delimiter", V::STRING }, { "allow_empty", V::BOOL } }, varray(true) },
		{ "join", V::STRING, { { "parts", V::PACKED_STRING_ARRAY } }, none },
		{ "to_upper", V::STRING, {}, none },
		{ "to_lower", V::STRING, {}, none },
		{ "left", V::STRING, { { "length", V::INT } }, none },
		{ "right", V::STRING, { { "length", V::INT } }, none },
		{ "strip_edges", V::STRING, { { "left", V::BOOL }, { "right", V::BOOL } }, varray(true, true) },
		{ "strip_escapes", V::STRING, {}, none },
		{ "lstrip", V::STRING, { { "chars", V::STRING } }, none },
		{ "rstrip", V::STRING, { { "chars", V::STRING } }, none },
		{ "get_extension", V::STRING, {}, none },
		{ "get_basename", V::STRING, {}, none },
		{ "path_join", V::STRING, { { "path", V::STRING } }, none },
		{ "unicode_at", V::INT, { { "at", V::INT } }, none },
		{ "indent", V::STRING, { { "prefix", V::STRING } }, none },
		{ "dedent", V::STRING, {}, none },
		{ "hash", V::INT, {}, none },
		{ "md5_text", V::STRING, {}, none },
		{ "sha1_text", V::STRING, {}, none },
		{ "sha256_text", V::STRING, {}, none },
		{ "md5_buffer", V::PACKED_BYTE_ARRAY, {}, none },
		{ "sha1_buffer", V::PACKED_BYTE_ARRAY, {}, none },
		{ "sha256_buffer", V::PACKED_BYTE_ARRAY, {}, none },
		{ "is_empty", V::BOOL, {}, none },
		{ "contains", V::BOOL, { { "what", V::STRING } }, none },
		{ "containsn", V::BOOL, { { "what", V::STRING } }, none },
		{ "is_absolute_path", V::BOOL, {}, none },
		{ "is_relative_path", V::BOOL, {}, none },
		{ "simplify_path", V::STRING, {}, none },
		{ "get_base_dir", V::STRING, {}, none },
		{ "get_file", V::STRING, {}, none },
		{ "xml_escape", V::STRING, { { "escape_quotes", V::BOOL } }, varray(false) },
		{ "xml_unescape", V::STRING, {}, none },
		{ "uri_encode", V::STRING, {}, none },
		{ "uri_decode", V::STRING, {}, none },
		{ "uri_file_decode", V::STRING, {}, none },
		{ "c_escape", V::STRING, {}, none },
		{ "c_unescape", V::STRING, {}, none },
		{ "json_escape", V::STRING, {}, none },
		{ "validate_node_name", V::STRING, {}, none },
		{ "validate_filename", V::STRING, {}, none },
		{ "is_valid_ascii_identifier", V::BOOL, {}, none },
		{ "is_valid_unicode_identifier", V::BOOL, {}, none },
		{ "is_valid_identifier", V::BOOL, {}, none },
		{ "is_valid_int", V::BOOL, {}, none },
		{ "is_valid_float", V::BOOL, {}, none },
		{ "is_valid_hex_number", V::BOOL, { { "with_prefix", V::BOOL } }, varray(false) },
		{ "is_valid_html_color", V::BOOL, {}, none },
		{ "is_valid_ip_address", V::BOOL, {}, none },
		{ "is_valid_filename", V::BOOL, {}, none },
		{ "to_int", V::INT, {}, none },
		{ "to_float", V::FLOAT, {}, none },
		{ "hex_to_int", V::INT, {}, none },
		{ "bin_to_int", V::INT, {}, none },
		{ "lpad", V::STRING, { { "min_length", V::INT }, { "character", V::STRING } }, varray(" ") },
		{ "rpad", V::STRING, { { "min_length", V::INT }, { "character", V::STRING } }, varray(" ") },
		{ "pad_decimals", V::STRING, { { "digits", V::INT } }, none },
		{ "pad_zeros", V::STRING, { { "digits", V::INT } }, none },
		{ "trim_prefix", V::STRING, { { "prefix", V::STRING } }, none },
		{ "trim_suffix", V::STRING, { { "suffix", V::STRING } }, none },
		{ "to_ascii_buffer", V::PACKED_BYTE_ARRAY, {}, none },
		{ "to_utf8_buffer", V::PACKED_BYTE_ARRAY, {}, none },
		{ "to_utf16_buffer", V::PACKED_BYTE_ARRAY, {}, none },
		{ "to_utf32_buffer", V::PACKED_BYTE_ARRAY, {}, none },
		{ "to_wchar_buffer", V::PACKED_BYTE_ARRAY, {}, none },
		{ "to_multibyte_char_buffer", V::PACKED_BYTE_ARRAY, { { "encoding", V::STRING } }, varray("") },
		{ "hex_decode", V::PACKED_BYTE_ARRAY, {}, none },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const StringName name = c.method;
		const BuiltinMethodInfo *string_form = builtin_method_info[Variant::STRING].getptr(name);
		ASSERT_NE(string_form, nullptr);
		const BuiltinMethodInfo *name_form = builtin_method_info[Variant::STRING_NAME].getptr(name);
		ASSERT_EQ(name_form == nullptr, std::string(c.method) == "hash");

		for (const BuiltinMethodInfo *record : { string_form, name_form }) {
			if (record == nullptr) {
				continue;
			}
			EXPECT_TRUE(record->is_const);
			EXPECT_FALSE(record->is_static);
			EXPECT_FALSE(record->is_vararg);
			EXPECT_TRUE(record->has_return_type);
			EXPECT_EQ(record->return_type, c.returns);
			ASSERT_EQ(record->argument_count, (int)c.params.size());
			ASSERT_EQ(record->argument_names.size(), (int)c.params.size());
			for (int i = 0; i < (int)c.params.size(); i++) {
				EXPECT_EQ(text(record->argument_names[i]), c.params[i].name);
				EXPECT_EQ(record->get_argument_type(i), c.params[i].type) << "parameter " << i;
			}
			EXPECT_EQ(record->get_argument_type(-1), Variant::NIL);
			EXPECT_EQ(record->get_argument_type((int)c.params.size()), Variant::NIL);
			EXPECT_TRUE(same(Variant(record->default_arguments), Variant(c.defaults)));
		}
		if (name_form != nullptr) {
			EXPECT_EQ(name_form->signature_hash(), string_form->signature_hash());
		}
	}
}

// The listing follows the registration order: each block after the one
// before it, the StringName forms in the same order without the String-only
// methods.
TEST(StringMethodCalls, RegistrationOrder) {
	const std::vector<std::string> compare_and_slice = {
		"casecmp_to", "nocasecmp_to", "naturalcasecmp_to", "naturalnocasecmp_to", "filecasecmp_to", "filenocasecmp_to",
		"length", "substr", "get_slice", "get_slicec", "get_slice_count", "find", "findn", "count", "countn", "rfind", "rfindn",
		"match", "matchn", "begins_with", "ends_with", "is_subsequence_of", "is_subsequence_ofn", "bigrams", "similarity"
	};
	const std::vector<std::string> edit = {
		"format", "replace", "replacen", "replace_char", "replace_chars", "remove_char", "remove_chars", "repeat", "reverse",
		"insert", "erase", "capitalize", "to_camel_case"
	};
	const std::vector<std::string> case_split_paths = {
		"to_pascal_case", "to_snake_case", "to_kebab_case", "split", "rsplit", "split_floats", "join", "to_upper", "to_lower",
		"left", "right", "strip_edges", "strip_escapes", "lstrip", "rstrip", "get_extension", "get_basename", "path_join",
		"unicode_at", "indent", "dedent", "hash", "md5_text", "sha1_text", "sha256_text", "md5_buffer", "sha1_buffer",
		"sha256_buffer", "is_empty", "contains", "containsn", "is_absolute_path", "is_relative_path", "simplify_path",
		"get_base_dir", "get_file"
	};
	const std::vector<std::string> escape_parse = {
		"xml_escape", "xml_unescape", "uri_encode", "uri_decode", "uri_file_decode", "c_escape", "c_unescape", "json_escape",
		"validate_node_name", "validate_filename", "is_valid_ascii_identifier", "is_valid_unicode_identifier",
		"is_valid_identifier", "is_valid_int", "is_valid_float", "is_valid_hex_number", "is_valid_html_color",
		"is_valid_ip_address", "is_valid_filename", "to_int", "to_float", "hex_to_int", "bin_to_int"
	};
	const std::vector<std::string> pad_bytes = {
		"lpad", "rpad", "pad_decimals", "pad_zeros", "trim_prefix", "trim_suffix", "to_ascii_buffer", "to_utf8_buffer",
		"to_utf16_buffer", "to_utf32_buffer", "to_wchar_buffer", "to_multibyte_char_buffer", "hex_decode"
	};
	const std::vector<std::string> statics = { "num_scientific", "num", "num_int64", "num_uint64", "chr", "humanize_size" };

	std::vector<std::string> string_order;
	for (const auto *block : { &compare_and_slice, &edit, &case_split_paths, &escape_parse, &pad_bytes, &statics }) {
		string_order.insert(string_order.end(), block->begin(), block->end());
	}
	std::vector<std::string> name_order;
	for (const std::string &n : string_order) {
		if (n != "hash" && std::find(statics.begin(), statics.end(), n) == statics.end()) {
			name_order.push_back(n);
		}
	}

	auto listed = [](Variant::Type p_type) {
		List<StringName> names;
		Variant::get_builtin_method_list(p_type, &names);
		std::vector<std::string> out;
		for (const StringName &n : names) {
			out.push_back(text(n));
		}
		return out;
	};
	EXPECT_EQ(listed(Variant::STRING), string_order);
	EXPECT_EQ(listed(Variant::STRING_NAME), name_order);
}
