#include "core/variant/variant_parser.h"

#include "core/io/file_access.h"
#include "core/io/file_access_unix.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

// Delivers the bytes of a text one per character and re-decodes string
// literals as UTF-8, as a stream over a file does.
class ByteStream : public VariantParser::Stream {
public:
	std::string bytes;
	size_t position = 0;

	explicit ByteStream(const std::string &p_bytes, bool p_read_ahead = true) :
			bytes(p_bytes) {
		read_ahead = p_read_ahead;
	}

	uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override {
		uint32_t n = 0;
		while (n < p_num_chars && position < bytes.size()) {
			p_buffer[n++] = (uint8_t)bytes[position++];
		}
		return n;
	}
	bool source_at_end() const override { return position >= bytes.size(); }
	bool decodes_utf8() const override { return true; }
};

struct TokenRun {
	std::vector<VariantParser::Token> tokens;
	Error err = OK;
	String err_str;
	int line = 0;
};

// Tokens up to and including the end of input or the first failure.
TokenRun tokenize(VariantParser::Stream &p_stream) {
	TokenRun run;
	for (int guard = 0; guard < 64; guard++) {
		VariantParser::Token token;
		run.err = VariantParser::get_token(&p_stream, token, run.line, run.err_str);
		run.tokens.push_back(token);
		if (run.err != OK || token.type == VariantParser::TOKEN_EOF) {
			break;
		}
	}
	return run;
}

TokenRun tokenize(const String &p_text) {
	VariantParser::StreamString stream(p_text);
	return tokenize(stream);
}

struct ParseResult {
	Error err = OK;
	Variant value;
	String err_str;
	int line = 0;
};

ParseResult parse(const String &p_text, VariantParser::ResourceCallbacks *p_callbacks = nullptr) {
	ParseResult r;
	VariantParser::StreamString stream(p_text);
	r.err = VariantParser::read_single_value(&stream, r.value, r.err_str, r.line, p_callbacks);
	return r;
}

// A class with two stored properties and one that is not stored.
class TextFormSample : public Object {
	NRCLASS(TextFormSample, Object);

public:
	int speed = 0;
	String label;

	void set_speed(int p_speed) { speed = p_speed; }
	int get_speed() const { return speed; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_speed", "speed"), &TextFormSample::set_speed);
		ClassDB::bind_method(make_method_definition("get_speed"), &TextFormSample::get_speed);
		ClassDB::bind_method(make_method_definition("set_label", "label"), &TextFormSample::set_label);
		ClassDB::bind_method(make_method_definition("get_label"), &TextFormSample::get_label);
		ClassDB::add_property(StringName("TextFormSample"), PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
		ClassDB::add_property(StringName("TextFormSample"), PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
	}
};

class TextFormCounted : public RefCounted {
	NRCLASS(TextFormCounted, RefCounted);

public:
	static inline int alive = 0;
	TextFormCounted() { alive++; }
	~TextFormCounted() { alive--; }
};

class TextFormPlain : public Object {
	NRCLASS(TextFormPlain, Object);

public:
	static inline int alive = 0;
	TextFormPlain() { alive++; }
	~TextFormPlain() { alive--; }
};

void register_sample_classes() {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<TextFormSample>();
	ClassDB::register_class<TextFormCounted>();
	ClassDB::register_class<TextFormPlain>();
}

} // namespace

// Tokenizer.

TEST(TextTokenizer, EndOfInputWhiteSpaceAndComments) {
	struct Case {
		const char *text;
		int lines;
	};
	const Case cases[] = {
		{ "", 0 },
		{ " \t\r\n  \n", 2 },
		{ "; a comment\n; another\n", 2 },
		// The comment runs to the end: no line feed, no line counted.
		{ "\n; unterminated comment", 1 },
		{ "\x01\x02 \x1f", 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		TokenRun run = tokenize(String(c.text));
		ASSERT_EQ(run.tokens.size(), 1u);
		EXPECT_EQ(run.err, OK);
		EXPECT_EQ(run.tokens[0].type, VariantParser::TOKEN_EOF);
		EXPECT_EQ(run.line, c.lines);
	}
}

TEST(TextTokenizer, PunctuationAndDisplayNames) {
	TokenRun run = tokenize(String("{}[]():,.="));
	const VariantParser::TokenType expected[] = {
		VariantParser::TOKEN_BRACE_OPEN,
		VariantParser::TOKEN_BRACE_CLOSE,
		VariantParser::TOKEN_BRACKET_OPEN,
		VariantParser::TOKEN_BRACKET_CLOSE,
		VariantParser::TOKEN_PAREN_OPEN,
		VariantParser::TOKEN_PAREN_CLOSE,
		VariantParser::TOKEN_COLON,
		VariantParser::TOKEN_COMMA,
		VariantParser::TOKEN_PERIOD,
		VariantParser::TOKEN_EQUAL,
		VariantParser::TOKEN_EOF,
	};
	ASSERT_EQ(run.tokens.size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(run.tokens[i].type, expected[i]) << i;
	}
	EXPECT_STREQ(VariantParser::token_display_names[VariantParser::TOKEN_BRACE_CLOSE], "'}'");
	EXPECT_STREQ(VariantParser::token_display_names[VariantParser::TOKEN_STRING_NAME], "string_name");
	EXPECT_STREQ(VariantParser::token_display_names[VariantParser::TOKEN_EOF], "EOF");
	EXPECT_STREQ(VariantParser::token_display_names[VariantParser::TOKEN_ERROR], "ERROR");
}

TEST(TextTokenizer, CharacterZeroEndsTheTokens) {
	// Build "a", a blank, a character 0 and "b" directly in the buffer.
	String text;
	text.resize(5);
	text.ptrw()[0] = 'a';
	text.ptrw()[1] = ' ';
	text.ptrw()[2] = 0;
	text.ptrw()[3] = 'b';
	text.ptrw()[4] = 0;
	ASSERT_EQ(text.length(), 4);
	TokenRun run = tokenize(text);
	ASSERT_EQ(run.tokens.size(), 2u);
	EXPECT_EQ(run.tokens[0].type, VariantParser::TOKEN_IDENTIFIER);
	EXPECT_EQ(run.tokens[1].type, VariantParser::TOKEN_EOF);
}

TEST(TextTokenizer, Numbers) {
	struct Expected {
		VariantParser::TokenType type;
		Variant value;
	};
	struct Case {
		const char *text;
		std::vector<Expected> tokens;
	};
	const Case cases[] = {
		{ "42 ", { { VariantParser::TOKEN_NUMBER, int64_t(42) } } },
		{ "-5 ", { { VariantParser::TOKEN_NUMBER, int64_t(-5) } } },
		{ "1. ", { { VariantParser::TOKEN_NUMBER, 1.0 } } },
		{ "1e5 ", { { VariantParser::TOKEN_NUMBER, 1e5 } } },
		{ "1E5 ", { { VariantParser::TOKEN_NUMBER, 1e5 } } },
		{ "1e+5 ", { { VariantParser::TOKEN_NUMBER, 1e5 } } },
		{ "2.5e-3 ", { { VariantParser::TOKEN_NUMBER, 2.5e-3 } } },
		{ "1.2.3 ", { { VariantParser::TOKEN_NUMBER, 1.2 }, { VariantParser::TOKEN_PERIOD, Variant() }, { VariantParser::TOKEN_NUMBER, int64_t(3) } } },
		{ "0x10 ", { { VariantParser::TOKEN_NUMBER, int64_t(0) }, { VariantParser::TOKEN_IDENTIFIER, "x10" } } },
		{ "1_000 ", { { VariantParser::TOKEN_NUMBER, int64_t(1) }, { VariantParser::TOKEN_IDENTIFIER, "_000" } } },
		{ "1e5e ", { { VariantParser::TOKEN_NUMBER, 1e5 }, { VariantParser::TOKEN_IDENTIFIER, "e" } } },
		{ "1e+-5 ", { { VariantParser::TOKEN_NUMBER, Variant() } } },
		// The number's end is the last character of the input.
		{ "7", { { VariantParser::TOKEN_NUMBER, int64_t(7) } } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		TokenRun run = tokenize(String(c.text));
		EXPECT_EQ(run.err, OK);
		ASSERT_GE(run.tokens.size(), c.tokens.size());
		for (size_t i = 0; i < c.tokens.size(); i++) {
			EXPECT_EQ(run.tokens[i].type, c.tokens[i].type) << i;
			if (c.tokens[i].value.get_type() != Variant::NIL) {
				EXPECT_EQ(run.tokens[i].value.get_type(), c.tokens[i].value.get_type()) << i;
				EXPECT_TRUE(run.tokens[i].value == c.tokens[i].value) << i << " " << str(run.tokens[i].value);
			}
		}
	}
}

TEST(TextTokenizer, FloatTokenKeepsIncompleteExponentText) {
	// "1e" is a float token; what it reads as is the string conversion's call.
	TokenRun run = tokenize(String("1e "));
	ASSERT_EQ(run.err, OK);
	EXPECT_EQ(run.tokens[0].type, VariantParser::TOKEN_NUMBER);
	EXPECT_EQ(run.tokens[0].value.get_type(), Variant::FLOAT);
	// "1e+-5": the second sign stops the number, leaving "-5" as the next token.
	run = tokenize(String("1e+-5 "));
	ASSERT_EQ(run.tokens.size(), 3u);
	EXPECT_EQ(run.tokens[0].value.get_type(), Variant::FLOAT);
	EXPECT_TRUE(run.tokens[1].value == Variant(int64_t(-5)));
}

TEST(TextTokenizer, IntegerOverflowIsReportedAndSaturates) {
	ErrorCapture cap;
	TokenRun run = tokenize(String("9223372036854775808 -9223372036854775809 "));
	ASSERT_EQ(run.err, OK);
	ASSERT_EQ(run.tokens.size(), 3u);
	EXPECT_EQ(run.tokens[0].type, VariantParser::TOKEN_NUMBER);
	EXPECT_TRUE(run.tokens[0].value == Variant(std::numeric_limits<int64_t>::max()));
	EXPECT_TRUE(run.tokens[1].value == Variant(std::numeric_limits<int64_t>::min()));
	ASSERT_EQ(cap.reports().size(), 2u);
	const std::string texts[] = { cap.reports()[0].text(), cap.reports()[1].text() };
	EXPECT_NE(texts[0].find("Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large."), std::string::npos) << texts[0];
	EXPECT_NE(texts[1].find("too small."), std::string::npos) << texts[1];
}

TEST(TextTokenizer, IdentifiersAndMinusForms) {
	TokenRun run = tokenize(String("Vector2 _x9 -inf -nan "));
	ASSERT_EQ(run.err, OK);
	ASSERT_EQ(run.tokens.size(), 5u);
	const char *names[] = { "Vector2", "_x9", "-inf", "-nan" };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(run.tokens[i].type, VariantParser::TOKEN_IDENTIFIER);
		EXPECT_EQ(str(run.tokens[i].value), names[i]);
	}
}

TEST(TextTokenizer, Colors) {
	TokenRun run = tokenize(String("#ff0000 "));
	ASSERT_EQ(run.err, OK);
	EXPECT_EQ(run.tokens[0].type, VariantParser::TOKEN_COLOR);
	EXPECT_TRUE(run.tokens[0].value == Variant(Color(1, 0, 0, 1)));

	// The hexadecimal run stops at the first other character, which is kept.
	run = tokenize(String("#00ff00)"));
	ASSERT_EQ(run.tokens.size(), 3u);
	EXPECT_TRUE(run.tokens[0].value == Variant(Color(0, 1, 0, 1)));
	EXPECT_EQ(run.tokens[1].type, VariantParser::TOKEN_PAREN_CLOSE);

	// A color that is the very last text of the input is dropped.
	run = tokenize(String("#ff0000"));
	ASSERT_EQ(run.tokens.size(), 1u);
	EXPECT_EQ(run.tokens[0].type, VariantParser::TOKEN_EOF);
}

TEST(TextTokenizer, StringLiterals) {
	struct Case {
		const char *text;
		std::u32string expected;
	};
	const Case cases[] = {
		{ R"("plain")", U"plain" },
		{ R"("a\"b\\c")", U"a\"b\\c" },
		{ R"("\b\t\n\f\r")", U"\b\t\n\f\r" },
		{ R"("\q\'")", U"q'" },
		// The writer's escapes for the bell and the vertical tab read back.
		{ R"("\a\v")", U"\a\v" },
		{ R"("\u00e9")", U"\u00e9" },
		{ R"("\U01F600")", U"\U0001F600" },
		{ R"("\ud83d\ude00")", U"\U0001F600" },
		{ R"("\uD83D\uDE00x")", U"\U0001F600x" },
		{ "\"caf\xC3\xA9\"", U"caf\u00c3\u00a9" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		TokenRun run = tokenize(String(c.text));
		ASSERT_EQ(run.err, OK) << str(run.err_str);
		EXPECT_EQ(run.tokens[0].type, VariantParser::TOKEN_STRING);
		const String value = run.tokens[0].value;
		EXPECT_EQ(std::u32string(value.get_data()), c.expected);
	}
}

TEST(TextTokenizer, StringEscapesOfInvalidCodePointsAreReplaced) {
	ErrorCapture cap;
	TokenRun run = tokenize(String(R"("\u0000" "\U110000")"));
	ASSERT_EQ(run.err, OK);
	ASSERT_EQ(run.tokens.size(), 3u);
	EXPECT_EQ(std::u32string(String(run.tokens[0].value).get_data()), U"\uFFFD");
	EXPECT_EQ(std::u32string(String(run.tokens[1].value).get_data()), U"\uFFFD");
	EXPECT_EQ(cap.printed_errors().size(), 2u);
}

TEST(TextTokenizer, RawLineFeedInStringCountsTheLine) {
	TokenRun run = tokenize(String("\"a\nb\\nc\" x"));
	ASSERT_EQ(run.err, OK);
	EXPECT_EQ(std::u32string(String(run.tokens[0].value).get_data()), U"a\nb\nc");
	EXPECT_EQ(run.line, 1);
}

TEST(TextTokenizer, StringNames) {
	TokenRun run = tokenize(String(R"(&"name" @"other")"));
	ASSERT_EQ(run.err, OK);
	ASSERT_EQ(run.tokens.size(), 3u);
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(run.tokens[i].type, VariantParser::TOKEN_STRING_NAME);
		EXPECT_EQ(run.tokens[i].value.get_type(), Variant::STRING_NAME);
	}
	EXPECT_EQ(str(run.tokens[0].value), "name");
	EXPECT_EQ(str(run.tokens[1].value), "other");
}

TEST(TextTokenizer, Failures) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "\"open", "Unterminated string" },
		{ "\"ends in escape\\", "Unterminated string" },
		{ "\"\\u00", "Unterminated string" },
		{ "\"\\u00g0\"", "Malformed hex constant in string" },
		{ "\"\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud83dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud83d\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ud83d\\n\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "\"\\ude00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "&name", "Expected '\"' after '&'" },
		{ "@x", "Expected '\"' after '&'" },
		{ "&", "Expected '\"' after '&'" },
		{ "- 5", "Unexpected character" },
		{ "+5", "Unexpected character" },
		{ "-.5", "Unexpected character" },
		{ "-", "Unexpected character" },
		{ "/", "Unexpected character" },
		{ "'a'", "Unexpected character" },
		{ "~", "Unexpected character" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		TokenRun run = tokenize(String(c.text));
		EXPECT_EQ(run.err, ERR_PARSE_ERROR);
		EXPECT_EQ(run.tokens.back().type, VariantParser::TOKEN_ERROR);
		EXPECT_EQ(str(run.err_str), c.message);
	}
	// Characters above the ASCII range start no token.
	String accented;
	accented.append_utf8("\xC3\xA9t\xC3\xA9");
	TokenRun run = tokenize(accented);
	EXPECT_EQ(run.err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(run.err_str), "Unexpected character");
}

TEST(TextTokenizer, ByteStreamDecodesStringLiteralsAsUtf8) {
	// The UTF-8 bytes of "é" come back as one code point.
	ByteStream utf8("\"caf\xC3\xA9\" ");
	TokenRun run = tokenize(utf8);
	ASSERT_EQ(run.err, OK);
	EXPECT_EQ(std::u32string(String(run.tokens[0].value).get_data()), U"caf\u00e9");

	// An escape above 127 is re-read as a lone, invalid UTF-8 byte.
	ErrorCapture cap;
	ByteStream escaped("\"\\u00e9\" ");
	run = tokenize(escaped);
	ASSERT_EQ(run.err, OK);
	EXPECT_EQ(std::u32string(String(run.tokens[0].value).get_data()), U"\uFFFD");
	EXPECT_EQ(cap.printed_errors().size(), 1u);
}

TEST(TextStream, StringStreamReadsAndEnds) {
	VariantParser::StreamString stream(String("abc"));
	char32_t buffer[10];
	for (char32_t &c : buffer) {
		c = 'z';
	}
	// Fewer characters left than asked for: the rest is ended with a 0.
	EXPECT_EQ(stream._read_buffer(buffer, 10), 3u);
	EXPECT_EQ(buffer[0], U'a');
	EXPECT_EQ(buffer[2], U'c');
	EXPECT_EQ(buffer[3], U'\0');
	EXPECT_EQ(buffer[4], U'z');
	EXPECT_EQ(stream.position, 3);
	EXPECT_EQ(stream._read_buffer(buffer, 10), 0u);
	EXPECT_EQ(stream.position, 3);

	VariantParser::StreamString empty(String(""));
	EXPECT_EQ(empty.next_char(), U'\0');
	EXPECT_TRUE(empty.end_reached);
	EXPECT_TRUE(empty.at_end());
	EXPECT_EQ(empty.next_char(), U'\0');
	EXPECT_EQ(empty.read_ahead_pos, 1u);
	EXPECT_EQ(empty.read_ahead_count, 0u);
}

TEST(TextStream, StringStreamRefusesBadArguments) {
	ErrorCapture cap;
	VariantParser::StreamString stream(String("abc"));
	char32_t buffer[4] = { 'z', 'z', 'z', 'z' };
	EXPECT_EQ(stream._read_buffer(buffer, 0), 0u);
	EXPECT_EQ(stream._read_buffer(nullptr, 2), 0u);
	EXPECT_EQ(stream.position, 0);
	EXPECT_EQ(buffer[0], U'z');
	std::vector<std::string> texts = cap.report_texts();
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(texts[0], "Condition \"!p_num_chars\" is true. Returning: 0");
	EXPECT_EQ(texts[1], "Parameter \"p_buffer\" is null.");
}

TEST(TextStream, ExactlyOneRefillOfText) {
	String text;
	for (int i = 0; i < 2048; i++) {
		text += (char32_t)('a' + i % 26);
	}
	VariantParser::StreamString stream(text);
	for (int i = 0; i < 2048; i++) {
		ASSERT_EQ(stream.next_char(), (char32_t)('a' + i % 26)) << i;
		ASSERT_FALSE(stream.at_end());
	}
	EXPECT_EQ(stream.read_ahead_count, 2048u);
	EXPECT_EQ(stream.next_char(), U'\0');
	EXPECT_TRUE(stream.at_end());
}

TEST(TextStream, ReadAheadOffTakesOneCharacterAtATime) {
	ByteStream stream("ab cd", false);
	VariantParser::Token token;
	int line = 0;
	String err;
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, err), OK);
	EXPECT_EQ(str(token.value), "ab");
	// The source gave up the identifier and the one character after it.
	EXPECT_EQ(stream.position, 3u);
	EXPECT_EQ(stream.pushed_back_char, U' ');
}

// Values.

TEST(TextValueReader, Values) {
	struct Case {
		const char *text;
		Variant expected;
	};
	Transform2D t2(1, 2, 3, 4, 5, 6);
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Basis b;
	b.rows[0] = Vector3(1, 2, 3);
	b.rows[1] = Vector3(4, 5, 6);
	b.rows[2] = Vector3(7, 8, 9);
	Transform3D t3(b, Vector3(10, 11, 12));
	Projection proj;
	for (int i = 0; i < 4; i++) {
		proj.columns[i] = Vector4(i * 4 + 1, i * 4 + 2, i * 4 + 3, i * 4 + 4);
	}
	Quaternion q;
	q.x = 1;
	q.y = 2;
	q.z = 3;
	q.w = 4;

	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(0);
	bytes.push_back(255);
	PackedByteArray b64;
	b64.push_back(1);
	b64.push_back(2);
	b64.push_back(3);
	PackedInt32Array i32;
	i32.push_back(1);
	i32.push_back(-2);
	PackedInt64Array i64;
	i64.push_back(int64_t(1) << 40);
	PackedFloat32Array f32;
	f32.push_back(0.5f);
	PackedFloat64Array f64;
	f64.push_back(0.1);
	PackedStringArray strings;
	strings.push_back("a");
	strings.push_back("b");
	PackedVector2Array v2s;
	v2s.push_back(Vector2(1, 2));
	PackedVector3Array v3s;
	v3s.push_back(Vector3(1, 2, 3));
	PackedVector4Array v4s;
	v4s.push_back(Vector4(1, 2, 3, 4));
	PackedColorArray colors;
	colors.push_back(Color(0.5, 0.25, 0, 1));

	Dictionary nested;
	Array inner;
	inner.push_back(int64_t(1));
	inner.push_back("x");
	nested["list"] = inner;
	Dictionary empty_dict;
	nested[Vector2(1, 2)] = empty_dict;
	Dictionary last_wins;
	last_wins["k"] = int64_t(2);

	const Case cases[] = {
		{ "true", true },
		{ "false", false },
		{ "null", Variant() },
		{ "nil", Variant() },
		{ "12", int64_t(12) },
		{ "1.5", 1.5 },
		{ "inf", std::numeric_limits<double>::infinity() },
		{ "-inf", -std::numeric_limits<double>::infinity() },
		{ "inf_neg", -std::numeric_limits<double>::infinity() },
		{ "\"text\"", "text" },
		{ "&\"name\"", StringName("name") },
		{ "#0000ff ", Color(0, 0, 1, 1) },
		{ "Vector2(1, 2)", Vector2(1, 2) },
		{ "Vector2i(1.9, -1.9)", Vector2i(1, -1) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1, 2, 3)", Vector3(1, 2, 3) },
		{ "Vector3i(1, 2, 3)", Vector3i(1, 2, 3) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Transform2D(1, 2, 3, 4, 5, 6)", t2 },
		{ "Matrix32(1, 2, 3, 4, 5, 6)", t2 },
		{ "Plane(1, 2, 3, 4)", Plane(1, 2, 3, 4) },
		{ "Quaternion(1, 2, 3, 4)", q },
		{ "Quat(1, 2, 3, 4)", q },
		{ "AABB(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", b },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", b },
		{ "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", proj },
		{ "Color(0.5, 0.25, 0, 1)", Color(0.5, 0.25, 0, 1) },
		{ "Vector3(inf_neg, 0, 0)", Vector3(-std::numeric_limits<float>::infinity(), 0, 0) },
		{ "NodePath(\"a/b:c\")", NodePath("a/b:c") },
		{ "RID()", RID() },
		{ "RID(5)", RID::from_uint64(5) },
		{ "Signal()", Signal() },
		{ "Callable()", Callable() },
		{ "PackedByteArray(1, 256, -1)", bytes },
		{ "PackedByteArray(\"AQID\")", b64 },
		{ "PoolByteArray(\"\")", PackedByteArray() },
		{ "ByteArray()", PackedByteArray() },
		{ "PackedInt32Array(1, -2)", i32 },
		{ "PoolIntArray(1, -2)", i32 },
		{ "PackedInt64Array(1099511627776)", i64 },
		{ "PackedFloat32Array(0.5)", f32 },
		{ "FloatArray(0.5)", f32 },
		{ "PackedFloat64Array(0.1)", f64 },
		{ "PackedStringArray(\"a\", \"b\")", strings },
		{ "PackedStringArray(\"a\", \"b\",)", strings },
		{ "StringArray()", PackedStringArray() },
		{ "PackedVector2Array(1, 2, 3)", v2s },
		{ "PackedVector3Array(1, 2, 3)", v3s },
		{ "Vector4Array(1, 2, 3, 4, 5)", v4s },
		{ "PackedColorArray(0.5, 0.25, 0, 1)", colors },
		{ "PackedColorArray()", PackedColorArray() },
		{ "{}", Dictionary() },
		{ "[]", Array() },
		{ "[1, \"x\",]", inner },
		{ "{\"list\": [1, \"x\"], Vector2(1, 2): {},}", nested },
		{ "{\"k\": 1, \"k\": 2}", last_wins },
		// Only the first value is read; what follows is left alone.
		{ "7 trailing", int64_t(7) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ParseResult r = parse(String(c.text));
		ASSERT_EQ(r.err, OK) << str(r.err_str);
		EXPECT_EQ(r.value.get_type(), c.expected.get_type());
		EXPECT_TRUE(r.value.hash_compare(c.expected)) << str(r.value.stringify());
	}
}

TEST(TextValueReader, NanForms) {
	ParseResult r = parse(String("nan"));
	ASSERT_EQ(r.err, OK);
	ASSERT_EQ(r.value.get_type(), Variant::FLOAT);
	EXPECT_TRUE(std::isnan(double(r.value)));

	r = parse(String("Vector3(inf, -inf, nan)"));
	ASSERT_EQ(r.err, OK);
	const Vector3 v = r.value;
	EXPECT_TRUE(std::isinf(v.x) && v.x > 0);
	EXPECT_TRUE(std::isinf(v.y) && v.y < 0);
	EXPECT_TRUE(std::isnan(v.z));
}

TEST(TextValueReader, Failures) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "}", ERR_PARSE_ERROR, "Expected value, got ''}''" },
		{ ":", ERR_PARSE_ERROR, "Expected value, got '':''" },
		{ "True", ERR_PARSE_ERROR, "Unexpected identifier 'True'" },
		{ "NULL", ERR_PARSE_ERROR, "Unexpected identifier 'NULL'" },
		{ "Vector2(1, 2, 3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ "Vector2()", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ "Vector2(1, 2,)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector3(1, 2)", ERR_PARSE_ERROR, "Expected 3 arguments for constructor" },
		{ "Color(1, 0, 0)", ERR_PARSE_ERROR, "Expected 4 arguments for constructor" },
		{ "AABB(1)", ERR_PARSE_ERROR, "Expected 6 arguments for constructor" },
		{ "Basis(1)", ERR_PARSE_ERROR, "Expected 9 arguments for constructor" },
		{ "Transform3D(1)", ERR_PARSE_ERROR, "Expected 12 arguments for constructor" },
		{ "Projection(1)", ERR_PARSE_ERROR, "Expected 16 arguments for constructor" },
		{ "Vector3(-nan, 0, 0)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "Vector2 1, 2)", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ "Vector2(1; 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ "Vector2(\"1\", 2)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ "PackedByteArray(,)", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor" },
		{ "PackedByteArray(1, x)", ERR_PARSE_ERROR, "Expected number in constructor" },
		{ "PackedByteArray(x)", ERR_PARSE_ERROR, "Expected number in constructor" },
		{ "PackedByteArray(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ "PackedByteArray(\"!!!!\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		{ "PackedByteArray(\"AQID\" 1)", ERR_PARSE_ERROR, "Expected ')' in constructor" },
		{ "PackedByteArray", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ "PackedStringArray(1)", ERR_PARSE_ERROR, "Expected string" },
		{ "PackedStringArray(\"a\" \"b\")", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ "PackedStringArray \"a\"", ERR_PARSE_ERROR, "Expected '('" },
		{ "NodePath \"a\"", ERR_PARSE_ERROR, "Expected '('" },
		{ "NodePath(1)", ERR_PARSE_ERROR, "Expected string as argument for NodePath()" },
		{ "NodePath(\"a\"", ERR_PARSE_ERROR, "Expected ')'" },
		{ "RID(x)", ERR_PARSE_ERROR, "Expected number as argument or ')'" },
		{ "RID(1, 2)", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Signal(x)", ERR_PARSE_ERROR, "Expected ')'" },
		{ "Callable", ERR_PARSE_ERROR, "Expected '('" },
		{ "[1 2]", ERR_PARSE_ERROR, "Expected ','" },
		{ "{\"a\" 1}", ERR_PARSE_ERROR, "Expected ':'" },
		{ "{\"a\": 1 \"b\": 2}", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ "{\"a\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary" },
		{ "[1, 2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array" },
		{ "[", ERR_PARSE_ERROR, "Expected value, got 'EOF'" },
		// Inside a container body the tokenizer's own message comes through.
		{ "[\"open", ERR_PARSE_ERROR, "Unterminated string" },
		{ "{1: ~}", ERR_PARSE_ERROR, "Unexpected character" },
		// Elsewhere the reader's message for the place replaces it.
		{ "Vector2(1, ~)", ERR_PARSE_ERROR, "Expected float in constructor" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ParseResult r = parse(String(c.text));
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(str(r.err_str), c.message);
	}
}

TEST(TextValueReader, ErrorLineIsTheLineReached) {
	ParseResult r = parse(String("[\n1,\n2\n3]"));
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(r.err_str), "Expected ','");
	EXPECT_EQ(r.line, 3);

	r = parse(String("{\n\"a\": 1,\n; comment\n\"b\":\n}"));
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(r.err_str), "Expected value, got ''}''");
	EXPECT_EQ(r.line, 4);
}

TEST(TextValueReader, FormsWithoutClosingParenKeepTheirValue) {
	VariantParser::StreamString stream(String("RID(7 x"));
	Variant value = int64_t(1);
	String err;
	int line = 0;
	ASSERT_EQ(VariantParser::read_single_value(&stream, value, err, line), ERR_PARSE_ERROR);
	EXPECT_EQ(str(err), "Expected ')'");
	EXPECT_TRUE(value == Variant(RID::from_uint64(7)));

	// Other forms leave the caller's value alone on failure.
	VariantParser::StreamString stream2(String("Vector2(1, 2, 3)"));
	value = int64_t(1);
	ASSERT_EQ(VariantParser::read_single_value(&stream2, value, err, line), ERR_PARSE_ERROR);
	EXPECT_TRUE(value == Variant(int64_t(1)));
}

TEST(TextValueReader, DeepNestingIsRefusedNotOverflowed) {
	// 256 levels of any mix of containers and forms are read; one more is refused.
	std::string deep_ok;
	for (int i = 0; i < 64; i++) {
		deep_ok += "[{1: Array[Object]([Object(RefCounted,\"x\":";
	}
	deep_ok += "1";
	for (int i = 0; i < 64; i++) {
		deep_ok += ")])}]";
	}
	ClassDB::register_class<RefCounted>();
	ParseResult r = parse(String(deep_ok.c_str()));
	EXPECT_EQ(r.err, OK) << str(r.err_str);

	r = parse(String((std::string(256, '[') + std::string(256, ']')).c_str()));
	EXPECT_EQ(r.err, OK) << str(r.err_str);
	r = parse(String((std::string(257, '[') + std::string(257, ']')).c_str()));
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(r.err_str), "Value nested too deeply");

	std::string hostile(100000, '[');
	r = parse(String(hostile.c_str()));
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(r.err_str), "Value nested too deeply");
}

TEST(TextValueReader, SingleValueAtEndOfInput) {
	ParseResult r = parse(String("  ; nothing here\n"));
	EXPECT_EQ(r.err, ERR_FILE_EOF);
	EXPECT_TRUE(r.err_str.is_empty());
	EXPECT_EQ(r.line, 1);

	r = parse(String("\"open"));
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(r.err_str), "Unterminated string");
}

// Object, resource and typed collection forms.

TEST(TextObjectForms, ObjectIsCreatedAndItsPropertiesSet) {
	register_sample_classes();
	ParseResult r = parse(String("Object(TextFormSample,\"speed\":5,\"label\":\"x\",\"unknown\":1,)"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	Object *obj = r.value;
	ASSERT_NE(obj, nullptr);
	TextFormSample *sample = dynamic_cast<TextFormSample *>(obj);
	ASSERT_NE(sample, nullptr);
	EXPECT_EQ(sample->speed, 5);
	EXPECT_EQ(str(sample->label), "x");
	memdelete(obj);

	r = parse(String("Object(TextFormCounted,)"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	EXPECT_TRUE(r.value.is_ref_counted());
	EXPECT_EQ(TextFormCounted::alive, 1);
	r.value = Variant();
	EXPECT_EQ(TextFormCounted::alive, 0);
}

TEST(TextObjectForms, FailuresDestroyTheObject) {
	register_sample_classes();
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "Object(TextFormPlain)", ERR_PARSE_ERROR, "Expected ',' after object type" },
		{ "Object(TextFormPlain,&\"name\":1)", ERR_PARSE_ERROR, "Expected property name as string" },
		{ "Object(TextFormPlain,\"a\" 1)", ERR_PARSE_ERROR, "Expected ':'" },
		{ "Object(TextFormPlain,\"a\":1 \"b\":2)", ERR_PARSE_ERROR, "Expected ',' or ')' after property value" },
		{ "Object(TextFormPlain,\"a\":~)", ERR_PARSE_ERROR, "Unexpected character" },
		{ "Object(TextFormPlain,\"a\":1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
		{ "Object(TextFormCounted,\"a\":1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ParseResult r = parse(String(c.text));
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(str(r.err_str), c.message);
		EXPECT_EQ(TextFormPlain::alive, 0);
		EXPECT_EQ(TextFormCounted::alive, 0);
	}

	ErrorCapture cap;
	ParseResult r = parse(String("Object(NoSuchClass,)"));
	EXPECT_EQ(r.err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(r.err_str), "Can't instantiate Object() of type 'NoSuchClass'");
	r = parse(String("Object 1"));
	EXPECT_EQ(str(r.err_str), "Expected '('");
	r = parse(String("Object(1)"));
	EXPECT_EQ(str(r.err_str), "Expected identifier with type of object");
}

namespace {

struct CallbackLog {
	std::vector<std::string> calls;
	Error answer = OK;
	Ref<Resource> resource;
};

// Reads one string argument and the closing parenthesis, as a loader's
// callbacks do, and answers with the log's resource and code.
Error log_reference(const char *p_kind, void *p_userdata, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	CallbackLog *log = static_cast<CallbackLog *>(p_userdata);
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, line, r_err_str);
	log->calls.push_back(std::string(p_kind) + ":" + str(token.value));
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_PAREN_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}
	r_res = log->resource;
	return log->answer;
}

Error log_resource(void *p_userdata, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return log_reference("res", p_userdata, p_stream, r_res, line, r_err_str);
}

Error log_ext(void *p_userdata, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return log_reference("ext", p_userdata, p_stream, r_res, line, r_err_str);
}

Error log_sub(void *p_userdata, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str) {
	return log_reference("sub", p_userdata, p_stream, r_res, line, r_err_str);
}

} // namespace

TEST(TextResourceForms, CallbacksResolveReferences) {
	ClassDB::register_class<Resource>();
	CallbackLog log;
	log.resource.instantiate();
	VariantParser::ResourceCallbacks callbacks;
	callbacks.userdata = &log;
	callbacks.resource_func = log_resource;
	callbacks.ext_resource_func = log_ext;
	callbacks.sub_resource_func = log_sub;

	ParseResult r = parse(String("[ExtResource(\"1\"), SubResource(\"2\"), Resource(\"3\")]"), &callbacks);
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	ASSERT_EQ(log.calls.size(), 3u);
	EXPECT_EQ(log.calls[0], "ext:1");
	EXPECT_EQ(log.calls[1], "sub:2");
	EXPECT_EQ(log.calls[2], "res:3");
	const Array values = r.value;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(((Object *)values[i])->get_instance_id(), log.resource->get_instance_id());
	}
}

TEST(TextResourceForms, MissingExternalResourceReadsAsNull) {
	ClassDB::register_class<Resource>();
	CallbackLog log;
	log.answer = ERR_FILE_NOT_FOUND;
	VariantParser::ResourceCallbacks callbacks;
	callbacks.userdata = &log;
	callbacks.ext_resource_func = log_ext;
	callbacks.sub_resource_func = log_sub;

	for (Error answer : { ERR_FILE_NOT_FOUND, ERR_FILE_CANT_OPEN, ERR_CANT_OPEN }) {
		log.answer = answer;
		ParseResult r = parse(String("[ExtResource(\"1\"), 2]"), &callbacks);
		ASSERT_EQ(r.err, OK) << str(r.err_str);
		const Array values = r.value;
		ASSERT_EQ(values.size(), 2);
		EXPECT_EQ(values[0].get_type(), Variant::OBJECT);
		EXPECT_EQ((Object *)values[0], nullptr);
	}

	// The same answer fails a sub-resource, and any other code fails both.
	log.answer = ERR_FILE_NOT_FOUND;
	ParseResult r = parse(String("SubResource(\"2\")"), &callbacks);
	EXPECT_EQ(r.err, ERR_FILE_NOT_FOUND);
	log.answer = ERR_FILE_CORRUPT;
	r = parse(String("ExtResource(\"1\")"), &callbacks);
	EXPECT_EQ(r.err, ERR_FILE_CORRUPT);
}

TEST(TextResourceForms, DirectReferencesAreReadThrough) {
	// Without a callback for the keyword the reference is resolved by the
	// reader itself; its arguments are checked in either order.
	CallbackLog log;
	VariantParser::ResourceCallbacks only_ext;
	only_ext.userdata = &log;
	only_ext.ext_resource_func = log_ext;

	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Resource 1", "Expected '('" },
		{ "Resource(1)", "Expected string as argument for Resource()" },
		{ "Resource(\"res://a.tres\", 1)", "Expected string in Resource reference" },
		{ "Resource(\"uid://a\", \"uid://b\")", "Two uid:// paths in one Resource reference" },
		{ "Resource(\"res://a.tres\", \"res://b.tres\")", "Two non-uid paths in one Resource reference" },
		{ "Resource(\"uid://abc\", \"res://missing.tres\")", "Can't load resource at path: res://missing.tres with uid: uid://abc" },
		{ "SubResource(\"res://missing.tres\", \"uid://abc\")", "Can't load resource at path: res://missing.tres with uid: uid://abc" },
		{ "ExtResource(\"uid://abc\")", "Can't load resource at path:  with uid: uid://abc" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ParseResult r = parse(String(c.text));
		EXPECT_EQ(r.err, ERR_PARSE_ERROR);
		EXPECT_EQ(str(r.err_str), c.message);
	}

	ParseResult r = parse(String("SubResource(\"res://missing.tres\")"), &only_ext);
	EXPECT_EQ(str(r.err_str), "Can't load resource at path: res://missing.tres with uid: ");
	EXPECT_TRUE(log.calls.empty());
}

TEST(TextTypedForms, TypedArrays) {
	register_sample_classes();
	ClassDB::register_class<Resource>();

	ParseResult r = parse(String("Array[int]([1, 2.0])"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	Array a = r.value;
	EXPECT_TRUE(a.is_typed());
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::INT);
	ASSERT_EQ(a.size(), 2);
	EXPECT_EQ(a[1].get_type(), Variant::INT);

	r = parse(String("Array[TextFormSample]([])"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	a = r.value;
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(str(a.get_typed_class_name()), "TextFormSample");

	r = parse(String("Array[Object]([])"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	a = r.value;
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(str(a.get_typed_class_name()), "");

	// The plain word Resource names the class.
	r = parse(String("Array[Resource]([])"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	EXPECT_TRUE(r.err_str.is_empty());
	a = r.value;
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(str(a.get_typed_class_name()), "Resource");

	// Names that are no type leave the array untyped.
	for (const char *text : { "Array[SomeScriptClass]([1])", "Array[Variant]([1])", "Array[Nil]([1])" }) {
		SCOPED_TRACE(text);
		r = parse(String(text));
		ASSERT_EQ(r.err, OK) << str(r.err_str);
		a = r.value;
		EXPECT_FALSE(a.is_typed());
		ASSERT_EQ(a.size(), 1);
		EXPECT_TRUE(a[0] == Variant(int64_t(1)));
	}
}

TEST(TextTypedForms, TypedArrayKeepsWhatItsTypeTakes) {
	ErrorCapture cap;
	ParseResult r = parse(String("Array[int]([1, \"two\", 3])"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	const Array a = r.value;
	EXPECT_TRUE(a.is_typed());
	for (int i = 0; i < a.size(); i++) {
		EXPECT_EQ(a[i].get_type(), Variant::INT);
	}
	EXPECT_FALSE(cap.reports().empty());
}

TEST(TextTypedForms, TypedDictionaries) {
	register_sample_classes();
	ClassDB::register_class<Resource>();

	ParseResult r = parse(String("Dictionary[String, int]({\"a\": 1})"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	Dictionary d = r.value;
	EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)Variant::STRING);
	EXPECT_EQ(d.get_typed_value_builtin(), (uint32_t)Variant::INT);
	EXPECT_TRUE(d["a"] == Variant(int64_t(1)));

	r = parse(String("Dictionary[Resource, Resource]({})"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	d = r.value;
	EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(str(d.get_typed_key_class_name()), "Resource");
	EXPECT_EQ(d.get_typed_value_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(str(d.get_typed_value_class_name()), "Resource");

	r = parse(String("Dictionary[int, TextFormSample]({})"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	d = r.value;
	EXPECT_EQ(d.get_typed_key_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(str(d.get_typed_value_class_name()), "TextFormSample");

	r = parse(String("Dictionary[Variant, Variant]({1: 2})"));
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	d = r.value;
	EXPECT_FALSE(d.is_typed());
	EXPECT_EQ(d.size(), 1);
}

TEST(TextTypedForms, Failures) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "Array(1)", "Expected '['" },
		{ "Array[1]", "Expected type identifier" },
		{ "Array[int", "Expected ']'" },
		{ "Array[int]", "Expected '('" },
		{ "Array[int][1]", "Expected '('" },
		{ "Array[int](1)", "Expected '['" },
		{ "Array[int]([1] x", "Expected ')'" },
		{ "Array[int]([1 2])", "Expected ','" },
		{ "Array[ExtResource]([])", "Expected '('" },
		{ "Array[Resource(1)]([])", "Expected string as argument for Resource()" },
		{ "Dictionary{}", "Expected '['" },
		{ "Dictionary[1, int]({})", "Expected type identifier for key" },
		{ "Dictionary[int] x", "Expected ',' after key type" },
		{ "Dictionary[int]({})", "Expected ',' after key type" },
		{ "Dictionary[int, 1]({})", "Expected type identifier for value" },
		{ "Dictionary[int, int({})", "Expected ']'" },
		{ "Dictionary[int, int]{}", "Expected '('" },
		{ "Dictionary[int, int]([])", "Expected '{'" },
		{ "Dictionary[int, int]({} x", "Expected ')'" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		ParseResult r = parse(String(c.text));
		EXPECT_EQ(r.err, ERR_PARSE_ERROR);
		EXPECT_EQ(str(r.err_str), c.message);
	}
}

TEST(TextTypedForms, FirstUseFromManyThreads) {
	// The type-name table is built on first use; every thread that races
	// to it must find it complete.
	std::vector<std::thread> threads;
	std::atomic<int> typed_ok{ 0 };
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&typed_ok] {
			ParseResult r = parse(String("Array[PackedVector4Array]([]) "));
			const Array a = r.value;
			if (r.err == OK && a.get_typed_builtin() == (uint32_t)Variant::PACKED_VECTOR4_ARRAY) {
				typed_ok++;
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(typed_ok.load(), 8);
}

// Tags and assignments.

namespace {

struct Entry {
	Error err = OK;
	std::string tag;
	std::string key;
	Variant value;
	String err_str;
	int line = 0;
};

// Every tag and assignment up to the end of input or the first failure.
std::vector<Entry> read_all(VariantParser::Stream &p_stream, bool p_simple, VariantParser::TagRecord *r_last_tag = nullptr) {
	std::vector<Entry> out;
	VariantParser::TagRecord tag;
	int line = 0;
	for (int guard = 0; guard < 32; guard++) {
		Entry e;
		String key;
		String err_str;
		e.err = VariantParser::read_tag_or_assignment(&p_stream, line, err_str, tag, key, e.value, nullptr, p_simple);
		e.err_str = err_str;
		e.line = line;
		e.key = str(key);
		if (e.err == OK && key.is_empty()) {
			e.tag = str(tag.name);
			if (r_last_tag) {
				*r_last_tag = tag;
			}
		}
		out.push_back(e);
		if (e.err != OK) {
			break;
		}
	}
	return out;
}

std::vector<Entry> read_all(const char *p_text, bool p_simple, VariantParser::TagRecord *r_last_tag = nullptr) {
	VariantParser::StreamString stream{ String(p_text) };
	return read_all(stream, p_simple, r_last_tag);
}

} // namespace

TEST(TextTagReader, SimpleSectionsAndAssignments) {
	std::vector<Entry> entries = read_all(
			"; settings\n"
			"\n"
			"[ application . main ]\n"
			"config/name=\"Demo\"\n"
			"a b = 1\n"
			"\"quoted key = x\" = Vector2(1, 2)\n"
			"[with\\]bracket]\n"
			"list=[1,\n2]\n",
			true);
	ASSERT_EQ(entries.size(), 7u);
	EXPECT_EQ(entries[0].tag, "application . main");
	EXPECT_EQ(entries[1].key, "config/name");
	EXPECT_TRUE(entries[1].value == Variant("Demo"));
	EXPECT_EQ(entries[2].key, "ab");
	EXPECT_EQ(entries[3].key, "quoted key = x");
	EXPECT_TRUE(entries[3].value == Variant(Vector2(1, 2)));
	EXPECT_EQ(entries[4].tag, "with\\]bracket");
	EXPECT_EQ(entries[5].key, "list");
	EXPECT_EQ(entries[5].line, 8);
	EXPECT_EQ(entries[6].err, ERR_FILE_EOF);
	EXPECT_TRUE(entries[6].err_str.is_empty());
}

TEST(TextTagReader, SimpleTagFromBytesIsDecodedAsUtf8) {
	ByteStream stream("[caf\xC3\xA9]\n");
	std::vector<Entry> entries = read_all(stream, true);
	ASSERT_GE(entries.size(), 1u);
	ASSERT_EQ(entries[0].err, OK);
	EXPECT_EQ(entries[0].tag, "caf\xC3\xA9");
}

TEST(TextTagReader, EndOfInputCases) {
	// Only comments and blank lines.
	std::vector<Entry> entries = read_all("; one\n\n; two\n", false);
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].err, ERR_FILE_EOF);

	// A key with no "=" before the end is dropped.
	entries = read_all("key_without_value", false);
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].err, ERR_FILE_EOF);

	// A key text swallows a following "[": no tag is recognised.
	entries = read_all("stray [tag]\n", false);
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].err, ERR_FILE_EOF);

	entries = read_all("key=", false);
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(entries[0].err_str), "Expected value, got 'EOF'");

	entries = read_all("key=~", false);
	EXPECT_EQ(str(entries[0].err_str), "Expected value, got 'ERROR'");

	entries = read_all("[open section", true);
	EXPECT_EQ(entries[0].err, ERR_PARSE_ERROR);
	EXPECT_EQ(str(entries[0].err_str), "Unexpected EOF while parsing simple tag");
}

TEST(TextTagReader, NormalTags) {
	VariantParser::TagRecord tag;
	std::vector<Entry> entries = read_all("[file_header type=\"Resource\" format=3 format=4]\n[node.sub:part]\n", false, &tag);
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(entries[0].tag, "file_header");
	EXPECT_EQ(entries[1].tag, "node.sub:part");
	// The record is reused: the second tag emptied the first one's fields.
	EXPECT_EQ(tag.fields.size(), 0u);

	entries = read_all("[header type=\"Resource\" format=3 format=4]", false, &tag);
	ASSERT_EQ(entries[0].err, OK);
	ASSERT_EQ(tag.fields.size(), 2u);
	EXPECT_TRUE(tag.fields["type"] == Variant("Resource"));
	EXPECT_TRUE(tag.fields["format"] == Variant(int64_t(4)));
}

TEST(TextTagReader, NormalTagFailures) {
	struct Case {
		const char *text;
		Error err;
		const char *message;
	};
	const Case cases[] = {
		{ "[1]", ERR_PARSE_ERROR, "Expected identifier (tag name)" },
		{ "[tag a.b=1]", ERR_PARSE_ERROR, "Expected '=' after identifier" },
		{ "[tag a=1 .b=2]", ERR_PARSE_ERROR, "Expected identifier" },
		{ "[tag. 1]", ERR_PARSE_ERROR, "Expected identifier" },
		{ "[tag a=]", ERR_PARSE_ERROR, "Expected value, got '']''" },
		{ "[tag a=1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'tag'" },
		{ "[tag.sub", ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'tag.sub'" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		std::vector<Entry> entries = read_all(c.text, false);
		ASSERT_EQ(entries.size(), 1u);
		EXPECT_EQ(entries[0].err, c.err);
		EXPECT_EQ(str(entries[0].err_str), c.message);
	}

	// read_tag on its own.
	VariantParser::TagRecord tag;
	VariantParser::StreamString stream(String("x"));
	String err;
	int line = 0;
	EXPECT_EQ(VariantParser::read_tag(&stream, line, err, tag), ERR_PARSE_ERROR);
	EXPECT_EQ(str(err), "Expected '['");
	VariantParser::StreamString empty(String(" "));
	EXPECT_EQ(VariantParser::read_tag(&empty, line, err, tag), ERR_FILE_EOF);
}

namespace {

// A script that only answers what the typed forms ask of it.
class TextFormScript : public Script {
	NRCLASS(TextFormScript, Script);

public:
	bool valid = true;

	bool can_instantiate() const override { return false; }
	Ref<Script> get_base_script() const override { return Ref<Script>(); }
	StringName get_global_name() const override { return StringName(); }
	bool inherits_script(const Ref<Script> &) const override { return false; }
	StringName get_instance_base_type() const override { return StringName("TextFormSample"); }
	ScriptInstance *instance_create(Object *) override { return nullptr; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &) override {}
	Error reload(bool) override { return OK; }
	StringName get_doc_class_name() const override { return StringName(); }
	Vector<DocData::ClassDoc> get_documentation() const override { return Vector<DocData::ClassDoc>(); }
	String get_class_icon_path() const override { return String(); }
	bool has_method(const StringName &) const override { return false; }
	MethodInfo get_method_info(const StringName &) const override { return MethodInfo(); }
	bool is_tool() const override { return false; }
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *) const override {}
	bool get_property_default_value(const StringName &, Variant &) const override { return false; }
	void get_script_method_list(List<MethodInfo> *) const override {}
	void get_script_property_list(List<PropertyInfo> *) const override {}
	Variant get_rpc_config() const override { return Variant(); }
};

} // namespace

TEST(TextTypedForms, ScriptReferenceTypesTheElements) {
	register_sample_classes();
	Ref<TextFormScript> script;
	script.instantiate();
	CallbackLog log;
	log.resource = script;
	VariantParser::ResourceCallbacks callbacks;
	callbacks.userdata = &log;
	callbacks.ext_resource_func = log_ext;

	ParseResult r = parse(String("Array[ExtResource(\"1\")]([])"), &callbacks);
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	Array a = r.value;
	EXPECT_EQ(a.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(str(a.get_typed_class_name()), "TextFormSample");
	EXPECT_EQ(a.get_typed_script().get_live_object(), script.ptr());

	r = parse(String("Dictionary[int, ExtResource(\"1\")]({})"), &callbacks);
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	const Dictionary d = r.value;
	EXPECT_EQ(str(d.get_typed_value_class_name()), "TextFormSample");
	EXPECT_EQ(d.get_typed_value_script().get_live_object(), script.ptr());

	// A script that does not report itself valid, or a plain resource, types nothing.
	script->valid = false;
	r = parse(String("Array[ExtResource(\"1\")]([1])"), &callbacks);
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	a = r.value;
	EXPECT_FALSE(a.is_typed());
	log.resource.instantiate();
	r = parse(String("Array[ExtResource(\"1\")]([1])"), &callbacks);
	ASSERT_EQ(r.err, OK) << str(r.err_str);
	a = r.value;
	EXPECT_FALSE(a.is_typed());
}

namespace {

String encode_script(void *p_userdata, const Ref<Resource> &p_resource) {
	(void)p_resource;
	return *static_cast<String *>(p_userdata);
}

} // namespace

TEST(TextValueWriter, ScriptTypedContainers) {
	register_sample_classes();
	Ref<TextFormScript> script;
	script.instantiate();
	Array a;
	a.set_typed(Variant::OBJECT, StringName("TextFormSample"), Variant(script.ptr()));
	Dictionary d;
	d.set_typed(Variant::OBJECT, StringName("TextFormSample"), Variant(script.ptr()), Variant::INT, StringName(), Variant());

	// With nothing to name the script by, the class name stands in, reported.
	ErrorCapture cap;
	String out;
	EXPECT_EQ(VariantWriter::write_to_string(a, out), OK);
	EXPECT_EQ(str(out), "Array[TextFormSample]([])");
	EXPECT_EQ(VariantWriter::write_to_string(d, out), OK);
	EXPECT_EQ(str(out), "Dictionary[TextFormSample, int]({})");
	std::vector<std::string> texts = cap.report_texts();
	ASSERT_EQ(texts.size(), 2u);
	EXPECT_EQ(texts[0], "Failed to encode a path to a custom script for an array type.");
	EXPECT_EQ(texts[1], "Failed to encode a path to a custom script for a dictionary key type.");
	EXPECT_EQ(cap.reports()[0].function, "write");
	cap.clear();

	// A saved script is referenced by its path, or by the encoder's text.
	script->set_path("res://scripts/sample.nrs");
	EXPECT_EQ(VariantWriter::write_to_string(a, out), OK);
	EXPECT_EQ(str(out), "Array[Resource(\"res://scripts/sample.nrs\")]([])");
	String encoded = "ExtResource(\"7\")";
	EXPECT_EQ(VariantWriter::write_to_string(d, out, encode_script, &encoded, false), OK);
	EXPECT_EQ(str(out), "Dictionary[ExtResource(\"7\"), int]({})");
	EXPECT_TRUE(cap.reports().empty());
}

namespace {

// A file with the given bytes in a fresh temporary folder, removed with the fixture.
class TextTempFile {
public:
	std::string dir;
	std::string path;

	explicit TextTempFile(const std::string &p_bytes) {
		char pattern[] = "/tmp/nivra_text_XXXXXX";
		dir = mkdtemp(pattern);
		path = dir + "/input.cfg";
		FILE *f = fopen(path.c_str(), "wb");
		fwrite(p_bytes.data(), 1, p_bytes.size(), f);
		fclose(f);
	}
	~TextTempFile() {
		remove(path.c_str());
		rmdir(dir.c_str());
	}

	Ref<FileAccess> open() const {
		FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
		String p;
		p.append_utf8(path.c_str());
		return FileAccess::open(p, FileAccess::READ);
	}
};

} // namespace

TEST(TextStream, FileStreamReadsBytesAndDecodesStringsAsUtf8) {
	TextTempFile temp("[section]\nname=\"caf\xC3\xA9\"\n");
	VariantParser::StreamFile stream;
	stream.file = temp.open();
	ASSERT_TRUE(stream.file.is_valid());
	EXPECT_TRUE(stream.read_ahead);
	EXPECT_TRUE(stream.decodes_utf8());

	std::vector<Entry> entries = read_all(stream, true);
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(entries[0].tag, "section");
	EXPECT_EQ(entries[1].key, "name");
	EXPECT_EQ(std::u32string(String(entries[1].value).get_data()), U"caf\u00e9");
	EXPECT_EQ(entries[2].err, ERR_FILE_EOF);
}

TEST(TextStream, FileStreamWithoutReadAheadTakesNoMoreThanItNeeds) {
	TextTempFile temp("ab cd");
	VariantParser::StreamFile stream(false);
	stream.file = temp.open();
	ASSERT_TRUE(stream.file.is_valid());

	VariantParser::Token token;
	int line = 0;
	String err;
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, err), OK);
	EXPECT_EQ(str(token.value), "ab");
	// The identifier and the one character that ended it.
	EXPECT_EQ(stream.file->get_position(), 3u);
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, err), OK);
	EXPECT_EQ(str(token.value), "cd");
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, err), OK);
	EXPECT_EQ(token.type, VariantParser::TOKEN_EOF);
	EXPECT_TRUE(stream.at_end());

	ErrorCapture cap;
	char32_t buffer[4];
	EXPECT_EQ(stream._read_buffer(buffer, 0), 0u);
	ASSERT_EQ(cap.report_texts().size(), 1u);
	EXPECT_EQ(cap.report_texts()[0], "Condition \"!p_num_chars\" is true. Returning: 0");
}
