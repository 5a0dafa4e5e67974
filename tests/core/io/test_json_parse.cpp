#include "core/io/json.h"

#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

String utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

// Parses into a fresh object; the object is returned for its fields.
Ref<JSON> parse(const String &p_text, Error &r_err) {
	Ref<JSON> json;
	json.instantiate();
	r_err = json->parse(p_text);
	return json;
}

} // namespace

// Parsed values are checked through their unsorted compact text, which shows
// the types too: every number comes back as a float.
TEST(JSONParse, AcceptedDocuments) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ "5", "5.0" },
		{ "[1,2]", "[1.0,2.0]" },
		{ " \t\r\n true ", "true" },
		{ "false", "false" },
		{ "null", "null" },
		{ "\"\"", "\"\"" },
		{ "[]", "[]" },
		{ "{}", "{}" },
		{ "[1,]", "[1.0]" },
		{ "{\"b\":1,\"a\":[true,null],}", "{\"b\":1.0,\"a\":[true,null]}" },
		// A repeated key keeps its first place and takes the last value.
		{ "{\"a\":1,\"b\":0,\"a\":2}", "{\"a\":2.0,\"b\":0.0}" },
		{ "007", "7.0" },
		{ "1.", "1.0" },
		{ "-.5", "-0.5" },
		{ "-2.5e2", "-250.0" },
		{ "1E-2", "0.01" },
		{ "[1e99999]", "[1e99999]" },
		{ "\"a\\\"\\\\\\/\\b\\f\\n\\r\\tz\"", "\"a\\\"\\\\/\\b\\f\\n\\r\\tz\"" },
		{ "\"\\u00e9\\u00E9\"", "\"\xc3\xa9\xc3\xa9\"" },
		{ "\"\\ud83d\\ude00\"", "\"\xf0\x9f\x98\x80\"" },
		{ "\"\xc3\xa9\"", "\"\xc3\xa9\"" },
		// Raw control characters inside a string are kept.
		{ "\"a\tb\nc\"", "\"a\\tb\\nc\"" },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		Error err = FAILED;
		Ref<JSON> json = parse(utf8(c.text), err);
		EXPECT_EQ(err, OK);
		EXPECT_EQ(json->get_error_line(), 0);
		EXPECT_EQ(str(JSON::stringify(json->get_data(), "", false, true)), c.expected);
	}
	// Only the exponent beyond the double range speaks, through the number reader.
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].text(), "Exponent too high");
}

TEST(JSONParse, ValueTypes) {
	Error err = FAILED;
	Ref<JSON> json = parse("{\"k\":[-0, 3, \"s\"]}", err);
	ASSERT_EQ(err, OK);
	const Dictionary d = json->get_data();
	ASSERT_EQ(d.size(), 1);
	const Variant key = d.get_key_list()[0];
	EXPECT_EQ(key.get_type(), Variant::STRING);
	const Array a = d["k"];
	ASSERT_EQ(a.size(), 3);
	EXPECT_EQ(a[0].get_type(), Variant::FLOAT);
	EXPECT_TRUE(std::signbit(a[0].operator double()));
	EXPECT_EQ(a[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(a[2].get_type(), Variant::STRING);

	// The escape of U+0000 cannot live in a String; the append stores the
	// replacement character and the tokenizer goes on.
	ErrorCapture cap;
	json = parse("\"a\\u0000b\"", err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(json->get_data(), Variant(String(U"a\uFFFDb")));
}

TEST(JSONParse, RejectedDocuments) {
	struct Case {
		const char *text;
		const char *message;
		int line;
	};
	const Case cases[] = {
		{ "", "Unknown error getting token", 0 },
		{ "   ", "Expected value, got 'EOF'", 0 },
		{ "]", "Expected value, got '']''", 0 },
		{ "[,1]", "Expected value, got '',''", 0 },
		{ "{,}", "Expected key", 0 },
		{ "{1:2}", "Expected key", 0 },
		{ "{\"a\" 1}", "Expected ':'", 0 },
		{ "{\"a\":}", "Expected value, got ''}''", 0 },
		{ "[1", "Expected ']'", 0 },
		{ "[1 ", "Expected ','", 0 },
		{ "[1 2]", "Expected ','", 0 },
		{ "{\"a\":1", "Expected '}'", 0 },
		{ "{\"a\":1 ", "Expected '}' or ','", 0 },
		{ "{\"a\":1,", "Expected '}'", 0 },
		{ "{\"a\":1 \"b\":2}", "Expected '}' or ','", 0 },
		// A lone minus is a number token that does not move.
		{ "-", "Expected 'EOF'", 0 },
		{ "[-]", "Expected ','", 0 },
		{ "{\"a\":-}", "Expected '}' or ','", 0 },
		{ ".5", "Unexpected character", 0 },
		{ "+1", "Unexpected character", 0 },
		{ "[1.5.3]", "Unexpected character", 0 },
		{ "1.5.3", "Expected 'EOF'", 0 },
		{ "1e", "Expected 'EOF'", 0 },
		{ "1 2", "Expected 'EOF'", 0 },
		{ "true1", "Expected 'EOF'", 0 },
		{ "/", "Unexpected character", 0 },
		{ "\xc3\xa9", "Unexpected character", 0 },
		{ "True", "Expected 'true', 'false', or 'null', got 'True'", 0 },
		{ "NaN", "Expected 'true', 'false', or 'null', got 'NaN'", 0 },
		{ "[Infinity]", "Expected 'true', 'false', or 'null', got 'Infinity'", 0 },
		{ "\"abc", "Unterminated string", 0 },
		{ "\"abc\\", "Unterminated string", 0 },
		{ "\"\\u12", "Unterminated string", 0 },
		{ "\"\\u12\"", "Malformed hex constant in string", 0 },
		{ "\"\\x\"", "Invalid escape sequence", 0 },
		{ "\"\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83d\\u0041\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0 },
		{ "\"\\ud83d\\u00", "Unterminated string", 0 },
		{ "\"\\ud83d\\uzz00\"", "Malformed hex constant in string", 0 },
		{ "\"\\ude00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0 },
		// Line feeds count, in strings too; carriage returns do not.
		{ "[\n1,\n\r\r2 3]", "Expected ','", 2 },
		{ "\"a\nb\n\" x", "Expected 'EOF'", 2 },
		{ "[\r\n\r\n", "Expected value, got 'EOF'", 2 },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		Error err = OK;
		Ref<JSON> json = parse(utf8(c.text), err);
		EXPECT_EQ(err, ERR_PARSE_ERROR);
		EXPECT_EQ(str(json->get_error_message()), c.message);
		EXPECT_EQ(json->get_error_line(), c.line);
	}
	// The reader reports through its fields only.
	EXPECT_TRUE(cap.reports().empty());
}

TEST(JSONParse, NestingLimit) {
	auto nested = [](int p_depth) {
		String text;
		for (int i = 0; i < p_depth; i++) {
			text += "[";
		}
		for (int i = 0; i < p_depth; i++) {
			text += "]";
		}
		return text;
	};

	Error err = FAILED;
	Ref<JSON> json = parse(nested(1025), err);
	EXPECT_EQ(err, OK);
	Variant inner = json->get_data();
	int depth = 0;
	while (inner.get_type() == Variant::ARRAY && !inner.operator Array().is_empty()) {
		inner = inner.operator Array()[0];
		depth++;
	}
	EXPECT_EQ(depth, 1024);

	json = parse(nested(1026), err);
	EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
	EXPECT_EQ(str(json->get_error_message()), "JSON structure is too deep");

	String objects;
	for (int i = 0; i < 1026; i++) {
		objects += "{\"k\":";
	}
	json = parse(objects, err);
	EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
}

TEST(JSONParse, ObjectFieldsAcrossParses) {
	Ref<JSON> json;
	json.instantiate();
	EXPECT_EQ(json->get_data(), Variant());
	EXPECT_EQ(json->get_error_line(), 0);

	ASSERT_EQ(json->parse("[1]", true), OK);
	EXPECT_EQ(str(json->get_parsed_text()), "[1]");

	// A failure inside the value leaves the previous data.
	EXPECT_EQ(json->parse("\n{\"a\":[1,}"), ERR_PARSE_ERROR);
	EXPECT_EQ(str(JSON::stringify(json->get_data())), "[1.0]");
	EXPECT_EQ(str(json->get_error_message()), "Expected value, got ''}''");
	EXPECT_EQ(json->get_error_line(), 1);
	// Without keep_text the earlier text stays.
	EXPECT_EQ(str(json->get_parsed_text()), "[1]");

	// Trailing content discards the value that was read.
	EXPECT_EQ(json->parse("1 2", true), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data(), Variant());
	EXPECT_EQ(str(json->get_parsed_text()), "1 2");

	// Success clears the line but not the message.
	EXPECT_EQ(json->parse("\n\n\"x\""), OK);
	EXPECT_EQ(json->get_data(), Variant("x"));
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(str(json->get_error_message()), "Expected 'EOF'");

	json->set_data(3);
	EXPECT_EQ(json->get_data(), Variant(3));
	EXPECT_TRUE(json->get_parsed_text().is_empty());
}

TEST(JSONParse, ParseStringReportsFailure) {
	ErrorCapture cap;
	const Variant value = JSON::parse_string("{\"a\": [1, \"b\"]}");
	EXPECT_EQ(str(JSON::stringify(value)), "{\"a\":[1.0,\"b\"]}");
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_EQ(JSON::parse_string("[\n\n}"), Variant());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "parse_string");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"error != Error::OK\" is true. Returning: Variant()");
	EXPECT_EQ(cap.reports()[0].message, "Parse JSON failed. Error at line 2: Expected value, got ''}''");
}

TEST(JSONParse, StringifiedTextReadsBack) {
	Dictionary inner;
	inner["q"] = String(U"quote \" slash \\ tab \t \U0001F600 \u00e9");
	inner["f"] = 0.1;
	inner["inf"] = INFINITY;
	Array list;
	list.push_back(true);
	list.push_back(Variant());
	list.push_back(inner);
	list.push_back(-12.5);
	Dictionary root;
	root["list"] = list;
	root["empty"] = Dictionary();

	ErrorCapture cap; // Infinity reads back through the number reader's warning.
	for (const char *indent : { "", "\t", "  " }) {
		SCOPED_TRACE(indent);
		const String text = JSON::stringify(root, indent, false, true);
		const Variant back = JSON::parse_string(text);
		EXPECT_EQ(JSON::stringify(back, indent, false, true), text);
		const Dictionary back_inner = back.operator Dictionary()["list"].operator Array()[2];
		EXPECT_EQ(back_inner["q"], inner["q"]);
		EXPECT_EQ(back_inner["f"].operator double(), 0.1);
		EXPECT_TRUE(std::isinf(back_inner["inf"].operator double()));
	}
}

TEST(JSONParse, ScriptInterface) {
	Ref<JSON> json;
	json.instantiate();

	// parse through the Variant call path: defaults and argument counts.
	Callable::CallError ce;
	const Variant text = "[2]";
	const Variant *args[3] = { &text, &text, &text };
	Variant ret = json->callp("parse", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret, Variant(OK));
	EXPECT_TRUE(json->get_parsed_text().is_empty());

	json->callp("parse", args, 3, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	json->callp("parse", args, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);

	// The data property reaches set_data and get_data.
	bool valid = false;
	json->set("data", 7, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(json->get("data"), Variant(7));
}
