#include "core/string/ustring.h"

#include "core/string/char_utils.h"
#include "core/string/ucaps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const String &p_str) {
	return p_str.to_utf8().get_data();
}

template <size_t N>
bool mapping_is_sorted(const CaseMapping (&p_table)[N]) {
	for (size_t i = 1; i < N; i++) {
		if (!(p_table[i - 1].from < p_table[i].from)) {
			return false;
		}
	}
	return true;
}

// Sorted, disjoint and not touching (touching ranges would have been merged).
template <size_t N>
bool ranges_are_sorted(const CaseRange (&p_ranges)[N], size_t *r_code_points) {
	*r_code_points = 0;
	for (size_t i = 0; i < N; i++) {
		if (p_ranges[i].first > p_ranges[i].last || (i > 0 && p_ranges[i].first <= p_ranges[i - 1].last + 1)) {
			return false;
		}
		*r_code_points += p_ranges[i].last - p_ranges[i].first + 1;
	}
	return true;
}

// The binary searches need sorted tables; the sizes and ends pin the data
// to the Unicode version the engine's case rules are defined by.
TEST(CaseTables, ShapeAndEnds) {
	EXPECT_EQ(std::size(upper_case_table), 1505u);
	EXPECT_EQ(std::size(lower_case_table), 1488u);
	EXPECT_EQ(std::size(upper_case_ranges), 660u);
	EXPECT_EQ(std::size(lower_case_ranges), 677u);
	EXPECT_TRUE(mapping_is_sorted(upper_case_table));
	EXPECT_TRUE(mapping_is_sorted(lower_case_table));

	size_t upper_points = 0;
	size_t lower_points = 0;
	EXPECT_TRUE(ranges_are_sorted(upper_case_ranges, &upper_points));
	EXPECT_TRUE(ranges_are_sorted(lower_case_ranges, &lower_points));
	EXPECT_EQ(upper_points, 2006u);
	EXPECT_EQ(lower_points, 2595u);

	EXPECT_EQ(upper_case_table[0].from, 0x61u);
	EXPECT_EQ(upper_case_table[0].to, 0x41u);
	EXPECT_EQ(upper_case_table[1504].from, 0x1E943u);
	EXPECT_EQ(upper_case_table[1504].to, 0x1E921u);
	EXPECT_EQ(lower_case_table[0].from, 0x41u);
	EXPECT_EQ(lower_case_table[1487].from, 0x1E921u);
	EXPECT_EQ(lower_case_table[1487].to, 0x1E943u);
	EXPECT_EQ(upper_case_ranges[2].first, 0xD8u);
	EXPECT_EQ(upper_case_ranges[2].last, 0xDEu);
	EXPECT_EQ(upper_case_ranges[659].first, 0x1F170u);
	EXPECT_EQ(upper_case_ranges[659].last, 0x1F189u);
	EXPECT_EQ(lower_case_ranges[4].first, 0xDFu);
	EXPECT_EQ(lower_case_ranges[4].last, 0xF6u);
	EXPECT_EQ(lower_case_ranges[676].first, 0x1E922u);
	EXPECT_EQ(lower_case_ranges[676].last, 0x1E943u);
}

TEST(CharCase, SimpleMappings) {
	struct Case {
		char32_t c;
		char32_t upper;
		char32_t lower;
	};
	const Case cases[] = {
		{ 'a', 'A', 'a' },
		{ 'Z', 'Z', 'z' },
		{ '0', '0', '0' },
		{ 0x00DF, 0x00DF, 0x00DF }, // No simple upper-case form.
		{ 0x01C5, 0x01C4, 0x01C6 }, // Title-case digraph maps both ways.
		{ 0x0130, 0x0130, 0x0069 },
		{ 0x1E9E, 0x1E9E, 0x00DF },
		{ 0x0345, 0x0399, 0x0345 },
		{ 0x00B5, 0x039C, 0x00B5 },
		{ 0x00FF, 0x0178, 0x00FF },
		{ 0x1E943, 0x1E921, 0x1E943 }, // Last rows of the tables.
		{ 0x1E921, 0x1E921, 0x1E943 },
		{ 0x0000, 0x0000, 0x0000 },
		{ 0x10FFFF, 0x10FFFF, 0x10FFFF },
		{ 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << "U+" << (uint32_t)c.c);
		EXPECT_EQ((uint32_t)char_to_upper(c.c), (uint32_t)c.upper);
		EXPECT_EQ((uint32_t)char_to_lower(c.c), (uint32_t)c.lower);
	}
}

TEST(CharCase, UpperAndLowerProperties) {
	struct Case {
		char32_t c;
		bool upper;
		bool lower;
	};
	const Case cases[] = {
		{ 'A', true, false },
		{ 'Z', true, false },
		{ '@', false, false },
		{ '[', false, false },
		{ 'a', false, true },
		{ '5', false, false },
		{ 0x00AA, false, true }, // Single-point ranges.
		{ 0x00B5, false, true },
		{ 0x00D7, false, false }, // The gap between U+00D6 and U+00D8.
		{ 0x00DF, false, true },
		{ 0x01C5, false, false }, // Title case is neither.
		{ 0x24B6, true, false }, // Circled capital letters are upper case.
		{ 0x1F170, true, false },
		{ 0x1F189, true, false },
		{ 0x1F18A, false, false },
		{ 0x1E943, false, true },
		{ 0x1E944, false, false },
		{ 0, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << "U+" << (uint32_t)c.c);
		EXPECT_EQ(is_unicode_upper_case(c.c), c.upper);
		EXPECT_EQ(is_unicode_lower_case(c.c), c.lower);
	}
}

struct Conversion {
	const char32_t *in;
	const char32_t *out;
};

void check_conversions(const Conversion *p_cases, size_t p_count, String (String::*p_op)() const) {
	for (size_t i = 0; i < p_count; i++) {
		SCOPED_TRACE("'" + utf8(p_cases[i].in) + "'");
		EXPECT_EQ(utf8((String(p_cases[i].in).*p_op)()), utf8(p_cases[i].out));
	}
}

TEST(StringCase, UpperAndLower) {
	const Conversion upper[] = {
		{ U"stra\u00dfe", U"STRA\u00dfE" },
		{ U"Hello, World 42!", U"HELLO, WORLD 42!" },
		{ U"\u01c6\u01c5", U"\u01c4\u01c4" },
		{ U"\U0001E922x", U"\U0001E900X" },
	};
	check_conversions(upper, std::size(upper), &String::to_upper);

	const Conversion lower[] = {
		{ U"\u0130", U"i" },
		{ U"\u1E9E", U"\u00df" },
		{ U"HeLLo 42", U"hello 42" },
		{ U"\u01c4\u01c5", U"\u01c6\u01c6" },
	};
	check_conversions(lower, std::size(lower), &String::to_lower);

	// The receiver is left as it was.
	const String s = "MiXed";
	const String up = s.to_upper();
	EXPECT_EQ(utf8(s), "MiXed");
	EXPECT_EQ(utf8(up), "MIXED");
}

TEST(StringCase, EmptyStringIsReturnedUnchanged) {
	String (String::*const ops[])() const = {
		&String::to_upper,
		&String::to_lower,
		&String::separate_compound_words,
		&String::capitalize,
		&String::to_camel_case,
		&String::to_pascal_case,
		&String::to_snake_case,
		&String::to_kebab_case,
	};
	const String empty;
	for (auto op : ops) {
		const String result = (empty.*op)();
		EXPECT_TRUE(result.is_empty());
		EXPECT_EQ(result.size(), 0);
	}
}

TEST(StringCase, SeparateCompoundWords) {
	const Conversion cases[] = {
		{ U"ABCDef", U"abc def" },
		{ U"Vector3D", U"vector 3d" },
		{ U"my_var-name", U"my var name" },
		{ U"a2b", U"a 2b" },
		{ U"HelloWorld", U"hello world" },
		{ U"HTTPServer", U"http server" },
		{ U"x2aa", U"x 2 aa" },
		{ U"2Ab", U"2 ab" },
		{ U"A2", U"a 2" },
		{ U"Aa", U"aa" },
		{ U"a", U"a" },
		// Every listed separator becomes a space; other punctuation stays.
		{ U"a\tb\u3000c\u2010d\u2011e\u00a0f", U"a b c d e f" },
		{ U"a.b", U"a.b" },
		{ U"__a", U"  a" },
		// Case-less scripts and title case are neither upper nor lower.
		{ U"\u01c5a", U"\u01c6a" },
		{ U"\u00c9t\u00c9", U"\u00e9t \u00e9" },
	};
	check_conversions(cases, std::size(cases), &String::separate_compound_words);
}

TEST(StringCase, CapitalizeCamelPascal) {
	const Conversion capitalize[] = {
		{ U"node_path", U"Node Path" },
		{ U"  someCamelCase  ", U"Some Camel Case" },
		{ U"a__b", U"A B" },
		{ U"vector3D", U"Vector 3d" },
		{ U"   ", U"" },
		{ U"\u00e9t\u00e9", U"\u00c9t\u00e9" },
	};
	check_conversions(capitalize, std::size(capitalize), &String::capitalize);

	const Conversion camel[] = {
		{ U"Hello World", U"helloWorld" },
		{ U"hello_world", U"helloWorld" },
		{ U"  XMLHttp request", U"xmlHttpRequest" },
		{ U"_", U"" },
	};
	check_conversions(camel, std::size(camel), &String::to_camel_case);

	const Conversion pascal[] = {
		{ U"hello_world", U"HelloWorld" },
		{ U"hello  world", U"HelloWorld" },
		{ U"someCamelCase", U"SomeCamelCase" },
	};
	check_conversions(pascal, std::size(pascal), &String::to_pascal_case);
}

TEST(StringCase, SnakeAndKebab) {
	const Conversion snake[] = {
		{ U"HelloWorld", U"hello_world" },
		{ U" x", U"_x" },
		{ U"my-var name", U"my_var_name" },
		{ U"Vector3D", U"vector_3d" },
		{ U"x_", U"x_" },
	};
	check_conversions(snake, std::size(snake), &String::to_snake_case);

	const Conversion kebab[] = {
		{ U"HelloWorld", U"hello-world" },
		{ U"my_var name", U"my-var-name" },
		{ U" x ", U"-x-" },
	};
	check_conversions(kebab, std::size(kebab), &String::to_kebab_case);
}

} // namespace
