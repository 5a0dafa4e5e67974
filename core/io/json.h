#pragma once

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/variant/variant.h"

// A JSON document held as a Variant, with the outcome of the last parse.
// The reader builds Dictionaries with String keys, Arrays, Strings, floats
// for every number, bools and Nil; the writer is the static stringify().
class JSON : public Resource {
	NRCLASS(JSON, Resource);

public:
	enum TokenType {
		TOKEN_OBJECT_OPEN,
		TOKEN_OBJECT_CLOSE,
		TOKEN_ARRAY_OPEN,
		TOKEN_ARRAY_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_NUMBER,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_EOF,
		TOKEN_MAX,
	};

	struct Token {
		TokenType type = TOKEN_EOF;
		Variant value;
	};

private:
	String parsed_text;
	Variant data;
	String error_message;
	int32_t error_line = 0;

	static const char *tk_name[TOKEN_MAX];

	static void _stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision);

	static Error _get_token(const char32_t *p_str, int &r_index, int p_len, Token &r_token, int &r_line, String &r_err_str);
	static Error _read_value(Variant &r_value, const Token &p_token, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _read_object(Dictionary &r_dict, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _read_array(Array &r_array, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str);
	static Error _parse_document(const String &p_json, Variant &r_value, String &r_err_str, int &r_err_line);

protected:
	static void _bind_methods();

public:
	// Compact when the indent is empty; otherwise one member per line, each
	// level indented by one more copy of p_indent. Cycles, NaN, infinities
	// and excessive depth are written as fixed substitutes.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
	// The parsed value, or Nil with a printed error when the text is not JSON.
	static Variant parse_string(const String &p_json_string);

	// Parses into this object: data on success, error message and line on
	// failure. With p_keep_text the text is kept whatever the outcome.
	Error parse(const String &p_json_string, bool p_keep_text = false);

	Variant get_data() const { return data; }
	void set_data(const Variant &p_data);
	String get_parsed_text() const { return parsed_text; }
	int get_error_line() const { return error_line; }
	String get_error_message() const { return error_message; }
};
