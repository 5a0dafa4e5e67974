#include "core/math/expression.h"

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3i.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

// Expressions are driven the way scripts drive them: parsed from text, then
// executed against inputs and a base object. Results are compared by type
// and value, so an int where a float was due is a failure.

class ExpressionBaseObject : public Object {
	NRCLASS(ExpressionBaseObject, Object);

public:
	Vector2 position = Vector2(3, 4);
	int64_t bumps = 0;

	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }
	int64_t get_a() const { return 100; }
	String get_name() const { return "base"; }
	int64_t twice(int64_t p_value) const { return p_value * 2; }
	int64_t bump() { return ++bumps; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_position", "position"), &ExpressionBaseObject::set_position);
		ClassDB::bind_method(make_method_definition("get_position"), &ExpressionBaseObject::get_position);
		ClassDB::bind_method(make_method_definition("get_a"), &ExpressionBaseObject::get_a);
		ClassDB::bind_method(make_method_definition("get_name"), &ExpressionBaseObject::get_name);
		ClassDB::bind_method(make_method_definition("twice", "value"), &ExpressionBaseObject::twice);
		ClassDB::bind_method(make_method_definition("bump"), &ExpressionBaseObject::bump);
		ClassDB::add_property(StringName("ExpressionBaseObject"), PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
		ClassDB::add_property(StringName("ExpressionBaseObject"), PropertyInfo(Variant::INT, "a"), "", "get_a");
	}
};

// Reads the token stream of a text the way the parser does, one token at a
// time, stopping at the end or at the first error.
class ExpressionTokenReader : public Expression {
public:
	std::vector<ExpressionToken> read_all(const String &p_text) {
		expression_text = p_text;
		read_position = 0;
		error_set = false;
		error_text = String();
		std::vector<ExpressionToken> tokens;
		for (int guard = 0; guard < 100; guard++) {
			ExpressionToken tk;
			const Error err = _get_token(tk);
			EXPECT_EQ(err, tk.kind == TK_ERROR ? ERR_PARSE_ERROR : OK);
			tokens.push_back(tk);
			if (tk.kind == TK_EOF || tk.kind == TK_ERROR) {
				break;
			}
		}
		return tokens;
	}
	String last_error() const { return error_text; }
};

namespace {

String utf8(const char *p_text) {
	String result;
	result.append_utf8(p_text);
	return result;
}

std::string text(const String &p_text) {
	return p_text.to_utf8().get_data();
}

std::string describe(const Variant &p_value) {
	return std::string(text(Variant::get_type_name(p_value.get_type()))) + " " + text(p_value.stringify());
}

// Same type and value; NaN matches NaN.
bool same(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::FLOAT && std::isnan(double(p_a)) && std::isnan(double(p_b))) {
		return true;
	}
	return p_a == p_b;
}

Array array(std::initializer_list<Variant> p_values) {
	Array result;
	for (const Variant &v : p_values) {
		result.push_back(v);
	}
	return result;
}

PackedStringArray names(std::initializer_list<const char *> p_names) {
	PackedStringArray result;
	for (const char *n : p_names) {
		result.push_back(String(n));
	}
	return result;
}

Dictionary dictionary(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary result;
	for (const auto &entry : p_entries) {
		result[entry.first] = entry.second;
	}
	return result;
}

class OneLineFormula : public testing::Test {
protected:
	Ref<Expression> expression;
	ExpressionBaseObject *base = nullptr;

	void SetUp() override {
		ClassDB::register_class<Expression>();
		ClassDB::register_class<ExpressionBaseObject>();
		expression.instantiate();
		base = memnew(ExpressionBaseObject);
	}

	void TearDown() override {
		memdelete(base);
	}
};

struct ResultCase {
	const char *text;
	PackedStringArray input_names;
	Array inputs;
	Variant expected;
};

// Parses and executes each case against p_base and checks the result's type
// and value.
void check_results(Expression *p_expression, const std::vector<ResultCase> &p_cases, Object *p_base = nullptr) {
	for (const ResultCase &c : p_cases) {
		SCOPED_TRACE(c.text);
		ASSERT_EQ(p_expression->parse(utf8(c.text), c.input_names), OK) << text(p_expression->get_error_text());
		const Variant result = p_expression->execute(c.inputs, p_base, false);
		EXPECT_FALSE(p_expression->has_execute_failed()) << text(p_expression->get_error_text());
		EXPECT_TRUE(same(result, c.expected)) << "got " << describe(result) << ", expected " << describe(c.expected);
	}
}

} // namespace

TEST_F(OneLineFormula, ArithmeticGroupsByPriorityAndFromTheLeft) {
	const std::vector<ResultCase> cases = {
		{ "1 + 2 * 3", {}, {}, 7 },
		{ "(1 + 2) * 3", {}, {}, 9 },
		{ "10 - 4 - 3", {}, {}, 3 },
		{ "2 ** 3 ** 2", {}, {}, 64 },
		{ "-2 ** 2", {}, {}, -4 },
		{ "-3 * 2", {}, {}, -6 },
		{ "7 / 2", {}, {}, 3 },
		{ "7.0 / 2", {}, {}, 3.5 },
		{ "7 % 3", {}, {}, 1 },
		{ "1 << 2 + 1", {}, {}, 8 },
		{ "64 >> 1 >> 2", {}, {}, 8 },
		{ "6 & 3 | 8 ^ 1", {}, {}, 11 },
		{ "~5", {}, {}, -6 },
		{ "- -5", {}, {}, 5 },
		{ "1\t+\n2\r*\x01 3", {}, {}, 7 },
	};
	check_results(expression.ptr(), cases);
}

TEST_F(OneLineFormula, ComparisonsLogicAndContainment) {
	const std::vector<ResultCase> cases = {
		{ "1 < 2", {}, {}, true },
		{ "2 <= 1", {}, {}, false },
		{ "3 > 2 == true", {}, {}, true },
		{ "3 >= 4", {}, {}, false },
		{ "1 != 2", {}, {}, true },
		{ "1 == 1.0", {}, {}, true },
		{ "not 1 == 2", {}, {}, true },
		{ "!true", {}, {}, false },
		{ "true and not false", {}, {}, true },
		{ "true && false || true", {}, {}, true },
		{ "false or false", {}, {}, false },
		{ "1 < 2 and 2 <= 2 or false", {}, {}, true },
		{ "2 in [1, 2, 3]", {}, {}, true },
		{ "'b' in 'abc'", {}, {}, true },
		{ "'k' in {'k': 1}", {}, {}, true },
		{ "1 == 1 in [true]", {}, {}, true },
	};
	check_results(expression.ptr(), cases);
}

TEST_F(OneLineFormula, LiteralsAndConstants) {
	const std::vector<ResultCase> cases = {
		{ "2", {}, {}, 2 },
		{ "1.5", {}, {}, 1.5 },
		{ ".5", {}, {}, 0.5 },
		{ "5.", {}, {}, 5.0 },
		{ "1e3", {}, {}, 1000.0 },
		{ "1E-3", {}, {}, 0.001 },
		{ "1e+3", {}, {}, 1000.0 },
		{ "1e5-3", {}, {}, 99997.0 },
		{ "0x1F", {}, {}, 31 },
		{ "0X1f + 0B11", {}, {}, 34 },
		{ "0b101", {}, {}, 5 },
		{ "null", {}, {}, Variant() },
		{ "true", {}, {}, true },
		{ "PI", {}, {}, 3.141592653589793 },
		{ "TAU", {}, {}, 6.283185307179586 },
		{ "INF", {}, {}, INFINITY },
		{ "-INF", {}, {}, -INFINITY },
		{ "NAN", {}, {}, NAN },
		{ "'a\\tb'", {}, {}, "a\tb" },
		{ "\"it's\"", {}, {}, "it's" },
		{ "'say \"hi\"'", {}, {}, "say \"hi\"" },
		{ "'\\q\\\\\\'\\\"'", {}, {}, "q\\'\"" },
		{ "'\\b\\f\\n\\r'", {}, {}, "\b\f\n\r" },
		{ "'\\u00e9'", {}, {}, utf8("\xc3\xa9") },
		{ "'\\U01F600'", {}, {}, utf8("\xf0\x9f\x98\x80") },
		{ "'\\uD83D\\uDE00!'", {}, {}, utf8("\xf0\x9f\x98\x80!") },
		{ "'\xc3\xa9t\xc3\xa9'", {}, {}, utf8("\xc3\xa9t\xc3\xa9") },
	};
	check_results(expression.ptr(), cases);
	// The constants are the double-precision values, bit for bit.
	ASSERT_EQ(expression->parse("PI"), OK);
	EXPECT_EQ(double(expression->execute()), 3.141592653589793);
}

TEST_F(OneLineFormula, ConstructorsFunctionsAndMethodsOnValues) {
	const std::vector<ResultCase> cases = {
		{ "Vector2(1, 2)", {}, {}, Vector2(1, 2) },
		{ "Vector2(1, 2).x", {}, {}, 1.0 },
		{ "Vector3i(1, 2, 3).z + 1", {}, {}, 4 },
		{ "Color(1, 0, 0)", {}, {}, Color(1, 0, 0) },
		{ "int(2.7)", {}, {}, 2 },
		{ "String()", {}, {}, String() },
		{ "Vector2(1, 2) * 2", {}, {}, Vector2(2, 4) },
		{ "abs(-3)", {}, {}, 3 },
		{ "sin(0)", {}, {}, 0.0 },
		{ "max(1, 5, 3)", {}, {}, 5 },
		{ "'hello'.length()", {}, {}, 5 },
		{ "'hello'.substr(1, 3)", {}, {}, "ell" },
		{ "[1, 2, 3][1]", {}, {}, 2 },
		{ "[1, [2, 3]][1][0]", {}, {}, 2 },
		{ "{'a': 1, 'b': 2}['b']", {}, {}, 2 },
		{ "{'a': 1}.a", {}, {}, 1 },
	};
	check_results(expression.ptr(), cases);
}

TEST_F(OneLineFormula, ArrayAndDictionaryLiterals) {
	const std::vector<ResultCase> cases = {
		{ "[]", {}, {}, Array() },
		{ "[1, 2,]", {}, {}, array({ 1, 2 }) },
		{ "[1, 'a', [true]]", {}, {}, array({ 1, "a", array({ true }) }) },
		{ "{}", {}, {}, Dictionary() },
		{ "{1: 2,}", {}, {}, dictionary({ { 1, 2 } }) },
		// A later equal key replaces the earlier one.
		{ "{1: 'x', 1: 'y'}", {}, {}, dictionary({ { 1, "y" } }) },
		{ "{1 + 1: [3]}", {}, {}, dictionary({ { 2, array({ 3 }) } }) },
	};
	check_results(expression.ptr(), cases);
}

TEST_F(OneLineFormula, InputsByNameAndByNumber) {
	const std::vector<ResultCase> cases = {
		{ "a + b * 2", names({ "a", "b" }), array({ 1, 3 }), 7 },
		{ "$1 - $0", {}, array({ 10, 4 }), -6 },
		{ "$0 + $1", names({ "x" }), array({ 2, 3 }), 5 },
		// The first of two equal names wins.
		{ "a", names({ "a", "a" }), array({ 1, 2 }), 1 },
		{ "$0.x", {}, array({ Vector2(5, 6) }), 5.0 },
		{ "$0.x[1]", {}, array({ dictionary({ { "x", array({ 7, 8 }) } }) }), 8 },
		{ "v.length()", names({ "v" }), array({ "four" }), 4 },
	};
	check_results(expression.ptr(), cases);
}

TEST_F(OneLineFormula, WhatFollowsACompleteExpressionIsIgnored) {
	const std::vector<ResultCase> cases = {
		{ "1 2", {}, {}, 1 },
		{ "(1) x", {}, {}, 1 },
		{ "true xor false", {}, {}, true },
		{ "1 2 #", {}, {}, 1 },
		// A period followed by a digit starts a number.
		{ "1.2.3", {}, {}, 1.2 },
		// The literal ends before a second sign: 1e+ is 1.0.
		{ "1e+-5", {}, {}, -4.0 },
		// 0x1G is 1 followed by the name G, which is never read.
		{ "0x1G", {}, {}, 1 },
		{ "1_000", {}, {}, 1 },
	};
	check_results(expression.ptr(), cases);
}

TEST_F(OneLineFormula, BaseObjectMembersAndMethods) {
	const std::vector<ResultCase> cases = {
		{ "get_name()", {}, {}, "base" },
		{ "position", {}, {}, Vector2(3, 4) },
		{ "self.position.y", {}, {}, 4.0 },
		{ "position.x + twice(2)", {}, {}, 7.0 },
		{ "self.twice(4)", {}, {}, 8 },
		{ "self", {}, {}, Variant(base) },
		// An input shadows the member of the same name...
		{ "a", names({ "a" }), array({ 1 }), 1 },
		{ "a", {}, {}, 100 },
		// ...but a call by bare name always reaches the base instance.
		{ "twice(a)", names({ "twice", "a" }), array({ 0, 5 }), 10 },
	};
	check_results(expression.ptr(), cases, base);
}

TEST_F(OneLineFormula, ConstCallsOnlyRefusesMethodsThatMayChangeTheirReceiver) {
	ASSERT_EQ(expression->parse("bump()"), OK);
	EXPECT_EQ(expression->execute(Array(), base, false, true), Variant());
	EXPECT_TRUE(expression->has_execute_failed());
	EXPECT_EQ(text(expression->get_error_text()), "On call to 'bump':");
	EXPECT_EQ(base->bumps, 0);

	EXPECT_EQ(expression->execute(Array(), base, false, false), Variant(1));
	EXPECT_FALSE(expression->has_execute_failed());
	EXPECT_EQ(base->bumps, 1);

	// Const methods of objects and of values still run.
	ASSERT_EQ(expression->parse("twice(2) + 'ab'.length()"), OK);
	EXPECT_EQ(expression->execute(Array(), base, false, true), Variant(6));
	EXPECT_FALSE(expression->has_execute_failed());

	// An object reached as a value is held to the same rule.
	ASSERT_EQ(expression->parse("$0.bump()"), OK);
	expression->execute(array({ base }), nullptr, false, true);
	EXPECT_TRUE(expression->has_execute_failed());
	EXPECT_EQ(text(expression->get_error_text()), "On call to 'bump':");
	EXPECT_EQ(base->bumps, 1);

	// The flag limits method calls only: a utility function still runs.
	ASSERT_EQ(expression->parse("max(1, 2)"), OK);
	EXPECT_EQ(expression->execute(Array(), nullptr, false, true), Variant(2));
}

TEST_F(OneLineFormula, MalformedTextsReportTheFirstError) {
	const struct {
		const char *text;
		const char *error;
	} cases[] = {
		{ "a = b", "Expected '='" },
		{ "=", "Expected '='" },
		{ "#", "Unexpected character." },
		{ "1 ? 2", "Unexpected character." },
		// The token right after a complete expression is still read.
		{ "1 #", "Unexpected character." },
		{ "$", "Expected number after '$'" },
		{ "$x", "Expected number after '$'" },
		{ "'abc", "Unterminated String" },
		{ "'abc\\", "Unterminated String" },
		{ "'\\u12", "Unterminated String" },
		{ "'\\u12'", "Malformed hex constant in string" },
		{ "'\\U00004G'", "Malformed hex constant in string" },
		{ "'\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83Dx'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D\\n'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uDE00'", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "", "Expected expression." },
		{ "+5", "Expected expression." },
		{ "1 +", "Expected expression." },
		{ "[,]", "Expected expression." },
		{ "(1 + )", "Expected expression." },
		{ "(1", "Expected ')'" },
		{ "Vector2", "Expected '('" },
		{ "sin 1", "Expected '('" },
		{ "f(1 2)", "Expected ',' or ')'" },
		{ "Vector2(1 2)", "Expected ',' or ')'" },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "{1 2}", "Expected ':'" },
		{ "{1: 2 3}", "Expected ',' or '}'" },
		{ "a[0", "Expected ']' at end of index." },
		{ "a.", "Expected identifier after '.'" },
		{ "a.int", "Expected identifier after '.'" },
		{ "a.PI", "Expected identifier after '.'" },
		{ "sin(1, 2)", "Builtin func 'sin' expects 1 argument(s)." },
		{ "sin()", "Builtin func 'sin' expects 1 argument(s)." },
		{ "2 ** -1", "Unexpected two consecutive operators." },
		{ "a == not b", "Unexpected two consecutive operators." },
		// An error inside a nested level is the one kept.
		{ "[1, (2 + ]", "Expected expression." },
		{ "f(1, 'x)", "Unterminated String" },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture capture;
		EXPECT_EQ(expression->parse(utf8(c.text)), ERR_INVALID_PARAMETER);
		EXPECT_EQ(text(expression->get_error_text()), c.error);
		EXPECT_TRUE(capture.reports().empty());
	}
}

TEST_F(OneLineFormula, PrefixOperatorInOperatorPositionIsAParserBug) {
	for (const char *source : { "1 ~ 2", "a not b" }) {
		SCOPED_TRACE(source);
		ErrorCapture capture;
		EXPECT_EQ(expression->parse(source), ERR_INVALID_PARAMETER);
		EXPECT_EQ(text(expression->get_error_text()), "Yet another parser bug....");
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.reports()[0].function, "_parse_expression");
	}
}

TEST_F(OneLineFormula, GroupingOfPrefixOperators) {
	// Each text is checked against its fully parenthesised form.
	const struct {
		const char *text;
		const char *grouped;
		PackedStringArray input_names;
		Array inputs;
	} cases[] = {
		{ "a and not b", "a and (not b)", names({ "a", "b" }), array({ true, false }) },
		{ "not a == b", "not (a == b)", names({ "a", "b" }), array({ 1, 2 }) },
		{ "-a * b", "(-a) * b", names({ "a", "b" }), array({ 2, 3 }) },
		{ "~a + 1", "(~a) + 1", names({ "a" }), array({ 5 }) },
		{ "~-a", "~(-a)", names({ "a" }), array({ 5 }) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		ASSERT_EQ(expression->parse(c.text, c.input_names), OK) << text(expression->get_error_text());
		const Variant plain = expression->execute(c.inputs, nullptr, false);
		ASSERT_FALSE(expression->has_execute_failed()) << text(expression->get_error_text());
		ASSERT_EQ(expression->parse(c.grouped, c.input_names), OK);
		EXPECT_TRUE(same(plain, expression->execute(c.inputs, nullptr, false))) << describe(plain);
	}
}

TEST_F(OneLineFormula, FailedExecutionsKeepTheirText) {
	const struct {
		const char *text;
		PackedStringArray input_names;
		Array inputs;
		bool with_base;
		const char *error;
	} cases[] = {
		{ "a + b * 2", names({ "a", "b" }), array({ 1 }), false, "Invalid input 1 (not passed) in expression" },
		{ "$12", {}, Array(), false, "Invalid input 12 (not passed) in expression" },
		// Ten digits wrap around to a negative input number.
		{ "$4294967295", {}, array({ 1 }), false, "Invalid input -1 (not passed) in expression" },
		{ "get_name()", {}, Array(), false, "self can't be used because instance is null (not passed)" },
		{ "position", {}, Array(), false, "self can't be used because instance is null (not passed)" },
		{ "self", {}, Array(), false, "self can't be used because instance is null (not passed)" },
		// No short-circuit: the right side runs even when the left decides.
		{ "false and self.x", {}, Array(), false, "self can't be used because instance is null (not passed)" },
		{ "1 + 'x'", {}, Array(), false, "Invalid operands to operator +, int and String." },
		{ "-'x'", {}, Array(), false, "Invalid operands to operator unary-, String and Nil." },
		{ "1 / 0", {}, Array(), false, "Invalid operands to operator /, int and int." },
		{ "Vector2('x')", {}, Array(), false, "Invalid arguments to construct 'Vector2'" },
		{ "Vector2(1, 2, 3, 4, 5)", {}, Array(), false, "Invalid arguments to construct 'Vector2'" },
		{ "[1, 2][5]", {}, Array(), false, "Invalid index of type int for base type Array" },
		{ "{'a': 1}[[]]", {}, Array(), false, "Invalid index of type Array for base type Dictionary" },
		{ "Vector2(1, 2).z", {}, Array(), false, "Invalid named index 'z' for base type Vector2" },
		{ "nothing", {}, Array(), true, "Invalid named index 'nothing' for base type Object" },
		{ "'abc'.nope()", {}, Array(), false, "On call to 'nope':" },
		{ "twice('x', 2)", {}, Array(), true, "On call to 'twice':" },
		{ "sin('x')", {}, Array(), false, "Builtin call failed: 'sin': Cannot convert argument 1 from String to float" },
		{ "clamp(1, 'a', 3)", {}, Array(), false, "Builtin call failed: 'clamp': Cannot convert argument 2 from String to int" },
		// Variable-argument functions count their arguments only when they run.
		{ "max(1)", {}, Array(), false, "Builtin call failed: 'max': Method expected 2 argument(s), but called with 1" },
		{ "str()", {}, Array(), false, "Builtin call failed: 'str': Method expected 1 argument(s), but called with 0" },
		// The first failing element ends the evaluation.
		{ "[1, 2 + 'a', $5]", {}, Array(), false, "Invalid operands to operator +, int and String." },
		{ "{$3: 1}", {}, Array(), false, "Invalid input 3 (not passed) in expression" },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		ASSERT_EQ(expression->parse(c.text, c.input_names), OK) << text(expression->get_error_text());
		ErrorCapture capture;
		expression->execute(c.inputs, c.with_base ? base : nullptr, false);
		EXPECT_TRUE(expression->has_execute_failed());
		EXPECT_EQ(text(expression->get_error_text()), c.error);
		// Without show_error the failure is only recorded.
		EXPECT_TRUE(capture.reports().empty());
	}
}

TEST_F(OneLineFormula, ShowErrorReportsTheFailureAndReturnsNil) {
	ASSERT_EQ(expression->parse("1 / 0"), OK);

	{
		ErrorCapture capture;
		EXPECT_EQ(expression->execute(), Variant());
		EXPECT_TRUE(expression->has_execute_failed());
		ASSERT_EQ(capture.reports().size(), 1u);
		const ErrorCapture::Report &report = capture.reports()[0];
		EXPECT_EQ(report.function, "execute");
		EXPECT_NE(report.file.find("core/math/expression"), std::string::npos) << report.file;
		EXPECT_EQ(report.error, "Condition \"p_show_error\" is true. Returning: Variant()");
		EXPECT_EQ(report.message, "Invalid operands to operator /, int and int.");
	}

	// Without the report the root's own operation's output comes back.
	{
		ErrorCapture capture;
		EXPECT_EQ(expression->execute(Array(), nullptr, false), Variant("Division by zero error"));
		EXPECT_TRUE(capture.reports().empty());
	}

	// A failing sub-node returns before its parent writes anything.
	ASSERT_EQ(expression->parse("[1 / 0]"), OK);
	EXPECT_EQ(expression->execute(Array(), nullptr, false), Variant());
	EXPECT_TRUE(expression->has_execute_failed());
}

TEST_F(OneLineFormula, ExecuteWithoutAValidParseIsRefused) {
	{
		ErrorCapture capture;
		EXPECT_EQ(expression->execute(), Variant());
		EXPECT_FALSE(expression->has_execute_failed());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "execute");
		EXPECT_EQ(capture.reports()[0].error, "Condition \"error_set\" is true. Returning: Variant()");
		EXPECT_EQ(capture.reports()[0].message, "There was previously a parse error: .");
	}

	// A failed execution, then a failed parse: the flag of the execution
	// stays as it was.
	ASSERT_EQ(expression->parse("$3"), OK);
	expression->execute(Array(), nullptr, false);
	ASSERT_TRUE(expression->has_execute_failed());
	EXPECT_EQ(expression->parse("(1"), ERR_INVALID_PARAMETER);
	{
		ErrorCapture capture;
		EXPECT_EQ(expression->execute(), Variant());
		EXPECT_TRUE(expression->has_execute_failed());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "There was previously a parse error: Expected ')'.");
	}
}

TEST_F(OneLineFormula, ErrorTextOutlivesASuccessfulExecutionUntilTheNextParse) {
	ASSERT_EQ(expression->parse("$0 * 2"), OK);
	expression->execute(Array(), nullptr, false);
	ASSERT_TRUE(expression->has_execute_failed());

	EXPECT_EQ(expression->execute(array({ 21 }), nullptr, false), Variant(42));
	EXPECT_FALSE(expression->has_execute_failed());
	EXPECT_EQ(text(expression->get_error_text()), "Invalid input 0 (not passed) in expression");

	EXPECT_EQ(expression->parse("1"), OK);
	EXPECT_EQ(text(expression->get_error_text()), "");

	// A new parse of a bad text replaces the old tree entirely.
	EXPECT_EQ(expression->parse("1 +"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(expression->parse("2"), OK);
	EXPECT_EQ(expression->execute(), Variant(2));
}

TEST_F(OneLineFormula, UtilityArgumentCountIsCheckedAtParseTime) {
	// A fixed count is checked before anything runs; vararg takes any.
	EXPECT_EQ(expression->parse("sin($0, $1)"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(text(expression->get_error_text()), "Builtin func 'sin' expects 1 argument(s).");
	EXPECT_EQ(expression->parse("max(1, 2, 3, 4, 5, 6)"), OK);
	EXPECT_EQ(expression->execute(), Variant(6));
	// After a period a utility-function name is a member or method name.
	EXPECT_EQ(expression->parse("$0.sin"), OK);
	expression->execute(array({ Vector2() }), nullptr, false);
	EXPECT_EQ(text(expression->get_error_text()), "Invalid named index 'sin' for base type Vector2");
}

TEST_F(OneLineFormula, DeepNestingIsRefusedInsteadOfExhaustingTheStack) {
	// Within the bound: parsed and evaluated.
	std::string nested = std::string(Expression::MAX_DEPTH - 1, '[') + "7" + std::string(Expression::MAX_DEPTH - 1, ']');
	ASSERT_EQ(expression->parse(nested.c_str()), OK) << text(expression->get_error_text());
	EXPECT_EQ(expression->execute().get_type(), Variant::ARRAY);
	nested = "[" + nested + "]";
	EXPECT_EQ(expression->parse(nested.c_str()), ERR_INVALID_PARAMETER);

	const int deep = 5 * Expression::MAX_DEPTH;
	std::string sum = "1";
	for (int i = 0; i < deep; i++) {
		sum += "+1";
	}
	std::string member_chain = "$0";
	for (int i = 0; i < deep; i++) {
		member_chain += ".x";
	}
	const std::string texts[] = {
		std::string(deep, '(') + "1" + std::string(deep, ')'),
		std::string(deep, '[') + std::string(deep, ']'),
		std::string(deep, '-') + "1",
		sum,
		member_chain,
	};
	for (const std::string &t : texts) {
		SCOPED_TRACE(t.substr(0, 8));
		EXPECT_EQ(expression->parse(t.c_str()), ERR_INVALID_PARAMETER);
		EXPECT_EQ(text(expression->get_error_text()), "Expression is nested too deeply.");
	}
}

TEST_F(OneLineFormula, TokenKindsAndValues) {
	Ref<ExpressionTokenReader> reader;
	reader.instantiate();
	using E = Expression;

	const struct {
		const char *text;
		std::vector<std::pair<E::TokenType, Variant>> tokens;
	} cases[] = {
		{ "{}[]():,. ", { { E::TK_CURLY_BRACKET_OPEN, {} }, { E::TK_CURLY_BRACKET_CLOSE, {} }, { E::TK_BRACKET_OPEN, {} }, { E::TK_BRACKET_CLOSE, {} }, { E::TK_PARENTHESIS_OPEN, {} }, { E::TK_PARENTHESIS_CLOSE, {} }, { E::TK_COLON, {} }, { E::TK_COMMA, {} }, { E::TK_PERIOD, {} } } },
		{ "&& || & | ** * <= << < >= >> > == != ! ~ ^ % / + -", { { E::TK_OP_AND, {} }, { E::TK_OP_OR, {} }, { E::TK_OP_BIT_AND, {} }, { E::TK_OP_BIT_OR, {} }, { E::TK_OP_POW, {} }, { E::TK_OP_MUL, {} }, { E::TK_OP_LESS_EQUAL, {} }, { E::TK_OP_SHIFT_LEFT, {} }, { E::TK_OP_LESS, {} }, { E::TK_OP_GREATER_EQUAL, {} }, { E::TK_OP_SHIFT_RIGHT, {} }, { E::TK_OP_GREATER, {} }, { E::TK_OP_EQUAL, {} }, { E::TK_OP_NOT_EQUAL, {} }, { E::TK_OP_NOT, {} }, { E::TK_OP_BIT_INVERT, {} }, { E::TK_OP_BIT_XOR, {} }, { E::TK_OP_MOD, {} }, { E::TK_OP_DIV, {} }, { E::TK_OP_ADD, {} }, { E::TK_OP_SUB, {} } } },
		{ "in not or and self null true false", { { E::TK_OP_IN, {} }, { E::TK_OP_NOT, {} }, { E::TK_OP_OR, {} }, { E::TK_OP_AND, {} }, { E::TK_SELF, {} }, { E::TK_CONSTANT, Variant() }, { E::TK_CONSTANT, true }, { E::TK_CONSTANT, false } } },
		{ "True Pi Null int Vector2 Nil sin max", { { E::TK_IDENTIFIER, "True" }, { E::TK_IDENTIFIER, "Pi" }, { E::TK_IDENTIFIER, "Null" }, { E::TK_BASIC_TYPE, int64_t(Variant::INT) }, { E::TK_BASIC_TYPE, int64_t(Variant::VECTOR2) }, { E::TK_BASIC_TYPE, int64_t(Variant::NIL) }, { E::TK_BUILTIN_FUNC, "sin" }, { E::TK_BUILTIN_FUNC, "max" } } },
		{ "1.2.3", { { E::TK_CONSTANT, 1.2 }, { E::TK_CONSTANT, 0.3 } } },
		{ "1e5-3", { { E::TK_CONSTANT, 100000.0 }, { E::TK_OP_SUB, {} }, { E::TK_CONSTANT, 3 } } },
		{ "1e+-5", { { E::TK_CONSTANT, 1.0 }, { E::TK_OP_SUB, {} }, { E::TK_CONSTANT, 5 } } },
		{ "0x1G 1_000", { { E::TK_CONSTANT, 1 }, { E::TK_IDENTIFIER, "G" }, { E::TK_CONSTANT, 1 }, { E::TK_IDENTIFIER, "_000" } } },
		{ "a.b", { { E::TK_IDENTIFIER, "a" }, { E::TK_PERIOD, {} }, { E::TK_IDENTIFIER, "b" } } },
		{ "x + y", { { E::TK_IDENTIFIER, "x" }, { E::TK_OP_ADD, {} }, { E::TK_IDENTIFIER, "y" } } },
		{ "$0 $12", { { E::TK_INPUT, 0 }, { E::TK_INPUT, 12 } } },
		{ "\xc3\xa9t\xc3\xa9 _x1", { { E::TK_IDENTIFIER, utf8("\xc3\xa9t\xc3\xa9") }, { E::TK_IDENTIFIER, "_x1" } } },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const std::vector<E::ExpressionToken> tokens = reader->read_all(utf8(c.text));
		ASSERT_EQ(tokens.size(), c.tokens.size() + 1);
		for (size_t i = 0; i < c.tokens.size(); i++) {
			EXPECT_EQ(tokens[i].kind, c.tokens[i].first) << i << ": " << E::get_token_name(tokens[i].kind);
			EXPECT_TRUE(same(tokens[i].value, c.tokens[i].second)) << i << ": " << describe(tokens[i].value);
		}
		// Exactly one EOF, read after the last token.
		EXPECT_EQ(tokens.back().kind, E::TK_EOF);
	}

	EXPECT_STREQ(E::get_token_name(E::TK_CURLY_BRACKET_OPEN), "CURLY BRACKET OPEN");
	EXPECT_STREQ(E::get_token_name(E::TK_INPUT), "OP INPUT");
	EXPECT_STREQ(E::get_token_name(E::TK_ERROR), "ERROR");
}

TEST_F(OneLineFormula, ScriptInterface) {
	Object *created = ClassDB::instantiate("Expression");
	Ref<Expression> scripted(dynamic_cast<Expression *>(created));
	ASSERT_TRUE(scripted.is_valid());
	EXPECT_EQ(ClassDB::get_parent_class("Expression"), StringName("RefCounted"));

	List<MethodInfo> methods;
	ClassDB::get_method_list("Expression", &methods, true);
	std::vector<std::string> method_names;
	for (const MethodInfo &mi : methods) {
		method_names.push_back(text(mi.name));
	}
	EXPECT_EQ(method_names, (std::vector<std::string>{ "parse", "execute", "has_execute_failed", "get_error_text" }));

	MethodInfo execute_info;
	ASSERT_TRUE(ClassDB::get_method_info("Expression", "execute", &execute_info));
	ASSERT_EQ(execute_info.arguments.size(), 4);
	const Variant::Type argument_types[] = { Variant::ARRAY, Variant::OBJECT, Variant::BOOL, Variant::BOOL };
	const char *argument_names[] = { "inputs", "base_instance", "show_error", "const_calls_only" };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(execute_info.arguments[i].type, argument_types[i]);
		EXPECT_EQ(text(execute_info.arguments[i].name), argument_names[i]);
	}
	ASSERT_EQ(execute_info.default_arguments.size(), 4);
	EXPECT_TRUE(same(execute_info.default_arguments[2], true));
	EXPECT_TRUE(same(execute_info.default_arguments[3], false));

	auto call = [&](const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> args;
		for (const Variant &arg : p_args) {
			args.push_back(&arg);
		}
		return scripted->callp(p_method, args.data(), (int)args.size(), r_error);
	};

	Callable::CallError ce;
	EXPECT_EQ(call("parse", { "x * 2 + $1", names({ "x" }) }, ce), Variant(int64_t(OK)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(call("execute", { array({ 4, 1 }) }, ce), Variant(9));
	EXPECT_EQ(call("has_execute_failed", {}, ce), Variant(false));

	// Defaults fill the missing trailing arguments: no names here.
	EXPECT_EQ(call("parse", { "x" }, ce), Variant(int64_t(OK)));
	EXPECT_EQ(call("execute", { Array(), base, false }, ce), Variant());
	EXPECT_EQ(call("has_execute_failed", {}, ce), Variant(true));
	EXPECT_EQ(call("get_error_text", {}, ce), Variant("Invalid named index 'x' for base type Object"));

	call("execute", { Array(), base, false, false, 1 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 4);
	call("parse", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	{
		// The argument converts to an empty Array, and the call still runs
		// (and reports, show_error being true by default).
		ErrorCapture capture;
		call("execute", { 5 }, ce);
		EXPECT_EQ(capture.reports().size(), 1u);
	}
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, Variant::ARRAY);
}
