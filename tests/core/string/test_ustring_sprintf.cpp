#include "core/string/ustring.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

struct SprintfCase {
	const char *pattern;
	std::vector<Variant> args;
	const char *expected; // The result, or the error text when failing.
	bool fails;
};

String run_sprintf(const char *p_pattern, const std::vector<Variant> &p_args, bool *r_error) {
	String pattern;
	pattern.append_utf8(p_pattern);
	return pattern.sprintf(Span<Variant>(p_args.data(), (int64_t)p_args.size()), r_error);
}

void check_cases(const std::vector<SprintfCase> &p_cases) {
	for (const SprintfCase &c : p_cases) {
		bool error = !c.fails;
		const String result = run_sprintf(c.pattern, c.args, &error);
		EXPECT_EQ(str(result), c.expected) << "pattern: " << c.pattern;
		EXPECT_EQ(error, c.fails) << "pattern: " << c.pattern;
	}
}

constexpr double INF = std::numeric_limits<double>::infinity();

} // namespace

TEST(StringSprintf, Integers) {
	ErrorCapture cap;
	check_cases({
			{ "%d", { 42 }, "42", false },
			{ "%5d", { 42 }, "   42", false },
			{ "%-5d|", { 42 }, "42   |", false },
			{ "%05d", { 42 }, "00042", false },
			{ "%+d", { 5 }, "+5", false },
			{ "%+05d", { 5 }, "+0005", false },
			{ "%+5d", { 5 }, "   +5", false },
			{ "%-+5d|", { 5 }, "+5   |", false },
			// Zeros go after the sign, spaces before it.
			{ "%05d", { -42 }, "-0042", false },
			{ "%5d", { -42 }, "  -42", false },
			{ "%-5d|", { -3 }, "-3   |", false },
			// The zero flag never pads left-justified text.
			{ "%0-5d|", { 5 }, "5    |", false },
			// Width 0 after the zero flag, then digits: "00005" is zero flag then 5.
			{ "%005d", { 7 }, "00007", false },
			{ "%x", { 255 }, "ff", false },
			{ "%X", { 255 }, "FF", false },
			{ "%o", { 8 }, "10", false },
			{ "%x", { -1 }, "-1", false },
			{ "%ux", { -1 }, "ffffffff", false },
			{ "%uX", { int64_t(-2) }, "FFFFFFFE", false },
			// Only values that fit in 32 bits are cut to 32 bits.
			{ "%ux", { int64_t(0x7fffffffffffffffLL) }, "7fffffffffffffff", false },
			{ "%ux", { int64_t(-0x80000001LL) }, "ffffffff7fffffff", false },
			{ "%ud", { -1 }, "18446744073709551615", false },
			// The unsigned flag belongs to one directive.
			{ "%ux %d", { -1, -1 }, "ffffffff -1", false },
			{ "%d", { std::numeric_limits<int64_t>::min() }, "-9223372036854775808", false },
			{ "%x", { std::numeric_limits<int64_t>::min() }, "-8000000000000000", false },
			{ "%d", { std::numeric_limits<int64_t>::max() }, "9223372036854775807", false },
			// Floats are truncated; the precision is ignored.
			{ "%d", { 3.9 }, "3", false },
			{ "%d", { -3.9 }, "-3", false },
			{ "%.2d", { 5 }, "5", false },
	});
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringSprintf, Floats) {
	ErrorCapture cap;
	check_cases({
			{ "%.2f", { 3.14159 }, "3.14", false },
			{ "%f", { 1 }, "1.000000", false },
			{ "%f", { 0.5 }, "0.500000", false },
			{ "%8.3f", { -1.5 }, "  -1.500", false },
			{ "%08.3f", { -1.5 }, "-001.500", false },
			{ "%-8.1f|", { 2.3 }, "2.3     |", false },
			{ "%+.1f", { 2.0 }, "+2.0", false },
			{ "%5.1f", { 2 }, "  2.0", false },
			{ "%.f", { 3.0 }, "3", false },
			{ "%.0f", { 7.25 }, "7", false },
			{ "%f", { -0.0 }, "-0.000000", false },
			// Values that are not finite are padded with spaces, never zeros.
			{ "%05f", { INF }, "  inf", false },
			{ "%f", { -INF }, "-inf", false },
			{ "%6f", { std::nan("") }, "   nan", false },
	});
	// More decimals than the number text carries are filled with zeros.
	EXPECT_EQ(str(run_sprintf("%.40f", { 0.5 }, nullptr)), "0.5" + std::string(39, '0'));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringSprintf, VectorsStringsAndCharacters) {
	ErrorCapture cap;
	check_cases({
			{ "%v", { Vector2(1, -2) }, "(1.000000, -2.000000)", false },
			{ "%.1v", { Vector3i(1, 2, 3) }, "(1.0, 2.0, 3.0)", false },
			{ "%.2v", { Vector4(0.5, 1, 2, -3) }, "(0.50, 1.00, 2.00, -3.00)", false },
			{ "%.0v", { Vector4i(1, 2, 3, 4) }, "(1, 2, 3, 4)", false },
			{ "%.1v", { Vector2i(7, -8) }, "(7.0, -8.0)", false },
			{ "%.1v", { Vector3(-0.0, 1, 2) }, "(0.0, 1.0, 2.0)", false },
			// '+' never shows; width, zeros and justification apply per component.
			{ "%+v", { Vector2(1, 2) }, "(1.000000, 2.000000)", false },
			{ "%06.1v", { Vector2(-1.5, 2) }, "(-001.5, 0002.0)", false },
			{ "%-5.1v|", { Vector2(1, -2) }, "(1.0  , -2.0 )|", false },
			{ "%s", { "abc" }, "abc", false },
			{ "%5s|", { "ab" }, "   ab|", false },
			{ "%-5s|", { "ab" }, "ab   |", false },
			// Precision and the zero flag do not apply to strings.
			{ "%05.1s", { "abc" }, "  abc", false },
			{ "%s", { Variant() }, "<null>", false },
			{ "%s %s", { 2.0, Vector2i(1, 2) }, "2.0 (1, 2)", false },
			{ "%c", { 65 }, "A", false },
			{ "%c", { 65.7 }, "A", false },
			{ "%c", { 0x1F600 }, "\U0001F600", false },
			{ "%c", { "Z" }, "Z", false },
			{ "%3c|", { "Z" }, "  Z|", false },
			{ "%-3c|", { 66 }, "B  |", false },
			{ "100%%", {}, "100%", false },
			// Width and flags before a second '%' are ignored.
			{ "%-5%", {}, "%", false },
			{ "", {}, "", false },
			{ "plain", {}, "plain", false },
	});
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringSprintf, ArgumentPositionsAndStar) {
	ErrorCapture cap;
	check_cases({
			{ "%2$s %1$s", { "a", "b" }, "b a", false },
			{ "%1$s %1$s %2$s", { "a", "b" }, "a a b", false },
			{ "%*d", { 5, 42 }, "   42", false },
			{ "%-*d|", { 4, 7 }, "7   |", false },
			{ "%.*f", { 2, 3.14159 }, "3.14", false },
			{ "%*.*f", { 6, 1, 2.3 }, "   2.3", false },
			// A float width is truncated; a vector gives 0.
			{ "%*d", { 3.7, 1 }, "  1", false },
			{ "%*d", { Vector2(9, 9), 1 }, "1", false },
			// A position and '*' read the same argument.
			{ "%1$*d", { 3 }, "  3", false },
			// '$' clears the zero flag; digits after it are the width.
			{ "%01$5d", { 4 }, "    4", false },
			{ "%2$05d %1$s", { "x", 9 }, "00009 x", false },
	});
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringSprintf, ErrorsAreReturnedAsText) {
	ErrorCapture cap;
	check_cases({
			{ "% 5d", { 42 }, "unsupported format character", true },
			{ "%ld", { 1 }, "unsupported format character", true },
			{ "%d", {}, "not enough arguments for format string", true },
			{ "%s %s", { "a" }, "not enough arguments for format string", true },
			{ "%3$s", { "a", "b" }, "not enough arguments for format string", true },
			{ "%*d", { 5 }, "not enough arguments for format string", true },
			{ "%d", { "5" }, "a number is required", true },
			{ "%x", { Vector2() }, "a number is required", true },
			{ "%f", { true }, "a number is required", true },
			{ "%*d", { "a", 1 }, "* wants number or vector", true },
			{ "%.*f", { Variant(), 1.0 }, "* wants number or vector", true },
			{ "%1.2.3f", { 1.0 }, "too many decimal points in format", true },
			{ "%v", { 1 }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)", true },
			{ "%v", { Rect2() }, "%v requires a vector type (Vector2/3/4/2i/3i/4i)", true },
			{ "%c", { -1 }, "unsigned integer is lower than minimum", true },
			{ "%c", { 0xD800 }, "unsigned integer is invalid Unicode character", true },
			{ "%c", { 0xDFFF }, "unsigned integer is invalid Unicode character", true },
			{ "%c", { 0x110000 }, "unsigned integer is greater than maximum", true },
			{ "%c", { "AB" }, "%c requires number or single-character string", true },
			{ "%c", { "" }, "%c requires number or single-character string", true },
			{ "%c", { StringName("A") }, "%c requires number or single-character string", true },
			{ "%5", { 1 }, "incomplete format", true },
			{ "abc%", {}, "incomplete format", true },
			{ "abc", { 1 }, "not all arguments converted during string formatting", true },
			{ "", { 1 }, "not all arguments converted during string formatting", true },
			{ "%1$s %1$s", { "a", "b" }, "not all arguments converted during string formatting", true },
			// The first error wins, even before later ones.
			{ "%q %d", {}, "unsupported format character", true },
	});
	// The formatter prints nothing: the caller decides how to report.
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_TRUE(cap.printed().empty());
}

TEST(StringSprintf, ErrorFlagIsOptionalAndResetOnSuccess) {
	ErrorCapture cap;
	const std::vector<Variant> args = { 1 };
	EXPECT_EQ(str(run_sprintf("%d", args, nullptr)), "1");
	EXPECT_EQ(str(run_sprintf("%s%s", args, nullptr)), "not enough arguments for format string");

	bool error = true;
	EXPECT_EQ(str(run_sprintf("%d", args, &error)), "1");
	EXPECT_FALSE(error);
}

TEST(StringSprintf, ZeroAfterMinusWarnsAndContinues) {
	ErrorCapture cap;
	bool error = true;
	EXPECT_EQ(str(run_sprintf("%-05d|", { 5 }, &error)), "5    |");
	EXPECT_FALSE(error);

	ASSERT_EQ(cap.reports().size(), 1u);
	const ErrorCapture::Report &r = cap.reports()[0];
	EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
	EXPECT_EQ(r.function, "sprintf");
	EXPECT_EQ(r.error, "'0' flag ignored with '-' flag in string format");
	EXPECT_EQ(r.message, "");
	EXPECT_EQ(r.file.rfind("core/string/ustring", 0), 0u) << r.file;
}

TEST(StringSprintf, ExtremeWidthsStayDefined) {
	ErrorCapture cap;
	// Digits past 32 bits wrap (here to a position far beyond the
	// arguments) instead of overflowing.
	bool error = false;
	EXPECT_EQ(str(run_sprintf("%99999999999999999999$d", { 1 }, &error)), "not enough arguments for format string");
	EXPECT_TRUE(error);
	// The smallest width from '*' pads nothing, with or without a sign.
	EXPECT_EQ(str(run_sprintf("%*d", { std::numeric_limits<int32_t>::min(), 1 }, &error)), "1");
	EXPECT_EQ(str(run_sprintf("%+*d", { std::numeric_limits<int32_t>::min(), 1 }, &error)), "+1");
	EXPECT_FALSE(error);
}

/*************************************************************************/
/* vformat                                                               */
/*************************************************************************/

TEST(VFormat, FillsFromNativeValues) {
	ErrorCapture cap;
	EXPECT_EQ(str(vformat("100%%")), "100%");
	EXPECT_EQ(str(vformat("%d", int32_t(-5))), "-5");
	EXPECT_EQ(str(vformat("%d", uint32_t(4000000000u))), "4000000000");
	EXPECT_EQ(str(vformat("%d", int64_t(-9000000000LL))), "-9000000000");
	EXPECT_EQ(str(vformat("%d", uint64_t(9000000000ULL))), "9000000000");
	EXPECT_EQ(str(vformat("%.2f", 1.5f)), "1.50");
	EXPECT_EQ(str(vformat("%s", String("abc"))), "abc");
	EXPECT_EQ(str(vformat("%s", "abc")), "abc");
	EXPECT_EQ(str(vformat("%s", StringName("name"))), "name");
	EXPECT_EQ(str(vformat("%s-%s", String("a"), String("b"))), "a-b");
	EXPECT_EQ(str(vformat("%s-%s", "a", "b")), "a-b");
	EXPECT_EQ(str(vformat("%d,%d", 1, 2)), "1,2");
	EXPECT_EQ(str(vformat("%d %s", 7u, "x")), "7 x");
	EXPECT_EQ(str(vformat("%s %d", String("n"), 3)), "n 3");
	EXPECT_EQ(str(vformat("%s %s", String("n"), "c")), "n c");
	EXPECT_EQ(str(vformat("%s %d %s", String("a"), 1, String("b"))), "a 1 b");
	EXPECT_EQ(str(vformat("%s%s%s", String("a"), String("b"), String("c"))), "abc");
	EXPECT_EQ(str(vformat("%v", Vector2(1, 2))), "(1.000000, 2.000000)");
	// 8-bit texts are Latin-1.
	EXPECT_EQ(str(vformat("%s", "caf\xe9")), "caf\xc3\xa9");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(VFormat, BadPatternIsReportedAndGivesEmptyText) {
	struct Case {
		String result;
		const char *message;
	};
	ErrorCapture cap;
	const Case cases[] = {
		{ vformat("%d%%"), "Formatting error in string \"%d%%\": not enough arguments for format string." },
		{ vformat("%s", "a", "b"), "Formatting error in string \"%s\": not all arguments converted during string formatting." },
		{ vformat("%d", "x"), "Formatting error in string \"%d\": a number is required." },
	};
	ASSERT_EQ(cap.reports().size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		const ErrorCapture::Report &r = cap.reports()[i];
		EXPECT_TRUE(cases[i].result.is_empty()) << i;
		EXPECT_EQ(r.function, "vformat");
		EXPECT_EQ(r.error, "Condition \"error\" is true. Returning: String()");
		EXPECT_EQ(r.message, cases[i].message);
		EXPECT_EQ(r.type, ERR_HANDLER_ERROR);
	}
}

TEST(VFormat, ArrayForm) {
	ErrorCapture cap;
	Array args;
	args.push_back("a");
	args.push_back(2);
	EXPECT_EQ(str(vformat_array("%s=%d", args)), "a=2");
	EXPECT_EQ(str(vformat_array("none", Array())), "none");
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_EQ(str(vformat_array("%s", args)), "");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Formatting error in string \"%s\": not all arguments converted during string formatting.");
}

/*************************************************************************/
/* format                                                                */
/*************************************************************************/

namespace {

Array make_array(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

} // namespace

TEST(StringFormat, FromArray) {
	struct Case {
		const char *text;
		Array values;
		const char *placeholder;
		const char *expected;
	};
	ErrorCapture cap;
	const Case cases[] = {
		{ "Hello {0}, you are {1}", make_array({ "Ann", 30 }), "{_}", "Hello Ann, you are 30" },
		{ "{0}{0}{1}", make_array({ "x", 2.5 }), "{_}", "xx2.5" },
		// Without "_" successive values fill successive placeholders.
		{ "%s-%s", make_array({ "a", "b" }), "%s", "a-b" },
		{ "%s-%s-%s", make_array({ "a", "b" }), "%s", "a-b-%s" },
		// A pair without "_" replaces every placeholder.
		{ "%s %s", make_array({ make_array({ "k", "v" }) }), "%s", "v v" },
		// Inserted text is searched again by later replacements.
		{ "{0} {1}", make_array({ "{1}", "x" }), "{_}", "x x" },
		// Pairs count as elements for the indices.
		{ "{0}{k}{2}", make_array({ "a", make_array({ "k", "v" }), "b" }), "{_}", "avb" },
		{ "$0$ $1$", make_array({ "p", "q" }), "$_$", "p q" },
		// Keys and values go through the text form.
		{ "{1}", make_array({ make_array({ 1, Vector2i(3, 4) }) }), "{_}", "(3, 4)" },
		// Packed arrays are values, not pairs.
		{ "{0}", make_array({ PackedInt32Array({ 1, 2 }) }), "{_}", "[1, 2]" },
		{ "untouched {9}", Array(), "{_}", "untouched {9}" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String(c.text).format(c.values, c.placeholder)), c.expected) << c.text;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringFormat, InnerArrayOfWrongSizeIsReportedAndSkipped) {
	ErrorCapture cap;
	const Array values = make_array({ make_array({ "a", 1 }), make_array({ "b" }), make_array({ "c", 3 }) });
	EXPECT_EQ(str(String("{a}{b}{c}").format(values)), "1{b}3");
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "format");
	EXPECT_EQ(cap.reports()[0].error, "Invalid format: the inner Array at index 1 needs to contain only 2 elements, as a key-value pair.");
	EXPECT_EQ(cap.reports()[0].message, "");
}

TEST(StringFormat, FromDictionaryInInsertionOrder) {
	ErrorCapture cap;
	Dictionary d;
	d["name"] = "Ann";
	EXPECT_EQ(str(String("Hi {name}").format(d)), "Hi Ann");

	// "a" first: its value brings "{b}", which the later entry fills.
	Dictionary forward;
	forward["a"] = "{b}";
	forward["b"] = "x";
	EXPECT_EQ(str(String("{a}").format(forward)), "x");

	Dictionary backward;
	backward["b"] = "x";
	backward["a"] = "{b}";
	EXPECT_EQ(str(String("{a}").format(backward)), "{b}");

	Dictionary numbers;
	numbers[1] = 2.5;
	numbers[StringName("n")] = Variant();
	EXPECT_EQ(str(String("<n>:<1>").format(numbers, "<_>")), "<null>:2.5");
	EXPECT_TRUE(cap.reports().empty());
}

TEST(StringFormat, OtherTypesAndDeadObjectsAreRefused) {
	ErrorCapture cap;
	const String text = "keep {0}";
	EXPECT_EQ(str(text.format(5)), "keep {0}");
	EXPECT_EQ(str(text.format("{0}")), "keep {0}");

	Object *object = memnew(Object);
	const Variant freed = object;
	memdelete(object);
	EXPECT_EQ(str(text.format(freed)), "keep {0}");
	EXPECT_EQ(str(text.format(Variant((Object *)nullptr))), "keep {0}");

	ASSERT_EQ(cap.reports().size(), 4u);
	EXPECT_EQ(cap.reports()[0].function, "format");
	EXPECT_EQ(cap.reports()[0].error, "Invalid type: use Array, Dictionary or Object.");
	EXPECT_EQ(cap.reports()[1].error, "Invalid type: use Array, Dictionary or Object.");
	EXPECT_EQ(cap.reports()[2].function, "format");
	EXPECT_EQ(cap.reports()[2].error, "Parameter \"obj\" is null.");
	EXPECT_EQ(cap.reports()[3].error, "Parameter \"obj\" is null.");
}

namespace {

// A class whose two properties fill placeholders by name.
class FormatSource : public Object {
	NRCLASS(FormatSource, Object);

public:
	String title = "Dr";
	int age = 41;

	void set_title(const String &p_title) { title = p_title; }
	String get_title() const { return title; }
	void set_age(int p_age) { age = p_age; }
	int get_age() const { return age; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_title", "title"), &FormatSource::set_title);
		ClassDB::bind_method(make_method_definition("get_title"), &FormatSource::get_title);
		ClassDB::bind_method(make_method_definition("set_age", "age"), &FormatSource::set_age);
		ClassDB::bind_method(make_method_definition("get_age"), &FormatSource::get_age);
		ClassDB::add_property(StringName("FormatSource"), PropertyInfo(Variant::STRING, "title"), "set_title", "get_title");
		ClassDB::add_property(StringName("FormatSource"), PropertyInfo(Variant::INT, "age"), "set_age", "get_age");
	}
};

} // namespace

TEST(StringFormat, FromObjectProperties) {
	ClassDB::register_class<FormatSource>();
	ErrorCapture cap;
	FormatSource *source = memnew(FormatSource);
	source->age = 7;
	EXPECT_EQ(str(String("{title} is {age}, {unknown}").format(source)), "Dr is 7, {unknown}");
	EXPECT_EQ(str(String("<[age]>").format(source, "[_]")), "<7>");
	memdelete(source);
	EXPECT_TRUE(cap.reports().empty());
}
