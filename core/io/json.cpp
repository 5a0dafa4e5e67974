#include "core/io/json.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant.h"

#include <cmath>

static String _json_float(double p_value, bool p_full_precision) {
	if (std::isinf(p_value)) {
		// Reads back as an infinity through any double parser.
		return p_value < 0 ? "-1e99999" : "1e99999";
	}
	if (p_value == 0.0) {
		return "0.0";
	}
	if (p_full_precision) {
		String text = String::num_shortest(p_value);
		if (text.find_char('.') == -1 && text.find_char('e') == -1) {
			text += ".0";
		}
		return text;
	}
	const int decimals = 14 - (int)std::floor(std::log10(std::fabs(p_value)));
	return String::num(p_value, decimals > 1 ? decimals : 1);
}

static String _json_quoted(const String &p_text) {
	return "\"" + p_text.json_escape() + "\"";
}

void JSON::_stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision) {
	if (p_cur_indent > Variant::MAX_RECURSION_DEPTH) {
		r_result += "...";
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}

	const char *colon = p_indent.is_empty() ? ":" : ": ";
	const char *end_statement = p_indent.is_empty() ? "" : "\n";

	switch (p_var.get_type()) {
		case Variant::NIL:
			r_result += "null";
			return;
		case Variant::BOOL:
			r_result += p_var.operator bool() ? "true" : "false";
			return;
		case Variant::INT:
			r_result += String::num_int64(p_var.operator int64_t());
			return;
		case Variant::FLOAT: {
			const double value = p_var;
			if (std::isnan(value)) {
				WARN_PRINT_ONCE("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
				r_result += "null";
				return;
			}
			r_result += _json_float(value, p_full_precision);
			return;
		}

		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::ARRAY: {
			const Array array = p_var;
			const uint64_t identity = (uint64_t)(uintptr_t)array.id();
			if (p_markers.has(identity)) {
				r_result += "\"[...]\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (array.is_empty()) {
				r_result += "[]";
				return;
			}

			r_result += "[";
			r_result += end_statement;
			p_markers.insert(identity);

			for (int i = 0; i < array.size(); i++) {
				if (i > 0) {
					r_result += ",";
					r_result += end_statement;
				}
				r_result += p_indent.repeat(p_cur_indent + 1);
				_stringify(r_result, array[i], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
			}

			r_result += end_statement;
			r_result += p_indent.repeat(p_cur_indent);
			r_result += "]";
			p_markers.erase(identity);
			return;
		}

		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_var;
			const uint64_t identity = dictionary.id();
			if (p_markers.has(identity)) {
				r_result += "\"{...}\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (dictionary.is_empty()) {
				r_result += "{}";
				return;
			}

			r_result += "{";
			r_result += end_statement;
			p_markers.insert(identity);

			LocalVector<Variant> keys = dictionary.get_key_list();
			if (p_sort_keys) {
				SortArray<Variant> sorter;
				sorter.sort(keys.ptr(), keys.size());
			}

			for (uint32_t i = 0; i < keys.size(); i++) {
				if (i > 0) {
					r_result += ",";
					r_result += end_statement;
				}
				r_result += p_indent.repeat(p_cur_indent + 1);
				// Keys are always written as strings, whatever their type.
				_stringify(r_result, Variant(keys[i].operator String()), p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
				r_result += colon;
				_stringify(r_result, dictionary[keys[i]], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
			}

			r_result += end_statement;
			r_result += p_indent.repeat(p_cur_indent);
			r_result += "}";
			p_markers.erase(identity);
			return;
		}

		default:
			r_result += _json_quoted(p_var.operator String());
			return;
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	String result;
	HashSet<uint64_t> markers;
	_stringify(result, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return result;
}

// Reader.

const char *JSON::tk_name[TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

static bool _json_is_hex_digit(char32_t p_c) {
	return (p_c >= '0' && p_c <= '9') || (p_c >= 'a' && p_c <= 'f') || (p_c >= 'A' && p_c <= 'F');
}

static uint32_t _json_hex_value(char32_t p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return p_c - '0';
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return p_c - 'a' + 10;
	}
	return p_c - 'A' + 10;
}

// Reads the four digits of a \u escape that start at p_str[p_from].
static Error _json_read_hex4(const char32_t *p_str, int p_from, uint32_t &r_code, String &r_err_str) {
	r_code = 0;
	for (int j = 0; j < 4; j++) {
		const char32_t c = p_str[p_from + j];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (!_json_is_hex_digit(c)) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		r_code = (r_code << 4) | _json_hex_value(c);
	}
	return OK;
}

static bool _json_is_ascii_letter(char32_t p_c) {
	return (p_c >= 'A' && p_c <= 'Z') || (p_c >= 'a' && p_c <= 'z');
}

Error JSON::_get_token(const char32_t *p_str, int &r_index, int p_len, Token &r_token, int &r_line, String &r_err_str) {
	if (p_len < 1) {
		r_err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}

	while (true) {
		const char32_t c = p_str[r_index];
		switch (c) {
			case 0:
				// The String's terminator ends the text.
				r_token.type = TOKEN_EOF;
				return OK;
			case '\n':
				r_line++;
				r_index++;
				continue;
			case '{':
				r_token.type = TOKEN_OBJECT_OPEN;
				r_index++;
				return OK;
			case '}':
				r_token.type = TOKEN_OBJECT_CLOSE;
				r_index++;
				return OK;
			case '[':
				r_token.type = TOKEN_ARRAY_OPEN;
				r_index++;
				return OK;
			case ']':
				r_token.type = TOKEN_ARRAY_CLOSE;
				r_index++;
				return OK;
			case ':':
				r_token.type = TOKEN_COLON;
				r_index++;
				return OK;
			case ',':
				r_token.type = TOKEN_COMMA;
				r_index++;
				return OK;
			case '"': {
				r_index++;
				String str;
				while (true) {
					const char32_t sc = p_str[r_index];
					if (sc == 0) {
						r_err_str = "Unterminated string";
						return ERR_PARSE_ERROR;
					}
					if (sc == '"') {
						break;
					}
					if (sc != '\\') {
						if (sc == '\n') {
							r_line++;
						}
						str += sc;
						r_index++;
						continue;
					}

					// An escape: r_index ends on its last character.
					r_index++;
					const char32_t next = p_str[r_index];
					char32_t res = 0;
					switch (next) {
						case 0:
							r_err_str = "Unterminated string";
							return ERR_PARSE_ERROR;
						case '"':
						case '\\':
						case '/':
							res = next;
							break;
						case 'b':
							res = 8;
							break;
						case 'f':
							res = 12;
							break;
						case 'n':
							res = 10;
							break;
						case 'r':
							res = 13;
							break;
						case 't':
							res = 9;
							break;
						case 'u': {
							uint32_t code = 0;
							Error err = _json_read_hex4(p_str, r_index + 1, code, r_err_str);
							if (err != OK) {
								return err;
							}
							r_index += 4;

							if (code >= 0xD800 && code <= 0xDBFF) {
								// A lead surrogate must be followed at once by the
								// escape of its trail.
								if (p_str[r_index + 1] != '\\' || p_str[r_index + 2] != 'u') {
									r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
									return ERR_PARSE_ERROR;
								}
								r_index += 2;
								uint32_t trail = 0;
								err = _json_read_hex4(p_str, r_index + 1, trail, r_err_str);
								if (err != OK) {
									return err;
								}
								r_index += 4;
								if (trail < 0xDC00 || trail > 0xDFFF) {
									r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
									return ERR_PARSE_ERROR;
								}
								code = ((code - 0xD800) << 10) + (trail - 0xDC00) + 0x10000;
							} else if (code >= 0xDC00 && code <= 0xDFFF) {
								r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
								return ERR_PARSE_ERROR;
							}
							res = code;
						} break;
						default:
							r_err_str = "Invalid escape sequence";
							return ERR_PARSE_ERROR;
					}
					str += res;
					r_index++;
				}
				r_index++;
				r_token.type = TOKEN_STRING;
				r_token.value = str;
				return OK;
			}
			default:
				if (c <= 32) {
					r_index++;
					continue;
				}
				if (c == '-' || (c >= '0' && c <= '9')) {
					// A lone "-" leaves the index where it is, so the same token
					// comes again and the next read fails the document.
					const char32_t *start = &p_str[r_index];
					const char32_t *end = start;
					const double number = built_in_strtod<char32_t>(start, &end);
					r_index += (int)(end - start);
					r_token.type = TOKEN_NUMBER;
					r_token.value = number;
					return OK;
				}
				if (_json_is_ascii_letter(c)) {
					String id;
					while (_json_is_ascii_letter(p_str[r_index])) {
						id += p_str[r_index];
						r_index++;
					}
					r_token.type = TOKEN_IDENTIFIER;
					r_token.value = id;
					return OK;
				}
				r_err_str = "Unexpected character";
				return ERR_PARSE_ERROR;
		}
	}
}

Error JSON::_read_value(Variant &r_value, const Token &p_token, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}

	switch (p_token.type) {
		case TOKEN_OBJECT_OPEN: {
			Dictionary d;
			Error err = _read_object(d, p_str, r_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TOKEN_ARRAY_OPEN: {
			Array a;
			Error err = _read_array(a, p_str, r_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TOKEN_IDENTIFIER: {
			const String id = p_token.value;
			if (id == "true") {
				r_value = true;
			} else if (id == "false") {
				r_value = false;
			} else if (id == "null") {
				r_value = Variant();
			} else {
				r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TOKEN_STRING:
		case TOKEN_NUMBER:
			r_value = p_token.value;
			return OK;
		default:
			r_err_str = vformat("Expected value, got '%s'", String(tk_name[p_token.type]));
			return ERR_PARSE_ERROR;
	}
}

Error JSON::_read_object(Dictionary &r_dict, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	Token token;
	bool at_key = true;
	bool need_comma = false;
	String key;

	while (true) {
		if (r_index >= p_len) {
			r_err_str = "Expected '}'";
			return ERR_PARSE_ERROR;
		}
		Error err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (at_key) {
			if (token.type == TOKEN_OBJECT_CLOSE) {
				return OK;
			}
			if (need_comma) {
				if (token.type != TOKEN_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				if (r_index >= p_len) {
					r_err_str = "Expected '}'";
					return ERR_PARSE_ERROR;
				}
				err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
				if (err != OK) {
					return err;
				}
				// A comma before the closing brace is accepted.
				if (token.type == TOKEN_OBJECT_CLOSE) {
					return OK;
				}
			}
			if (token.type != TOKEN_STRING) {
				r_err_str = "Expected key";
				return ERR_PARSE_ERROR;
			}
			key = token.value;

			err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type != TOKEN_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			at_key = false;
		} else {
			Variant value;
			err = _read_value(value, token, p_str, r_index, p_len, r_line, p_depth, r_err_str);
			if (err != OK) {
				return err;
			}
			r_dict[key] = value;
			need_comma = true;
			at_key = true;
		}
	}
}

Error JSON::_read_array(Array &r_array, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	Token token;
	bool need_comma = false;

	while (true) {
		if (r_index >= p_len) {
			r_err_str = "Expected ']'";
			return ERR_PARSE_ERROR;
		}
		Error err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type == TOKEN_ARRAY_CLOSE) {
			return OK;
		}
		if (need_comma) {
			if (token.type != TOKEN_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			// The next round reads the element, or the closing bracket of
			// a list that ends in a comma.
			need_comma = false;
			continue;
		}

		Variant value;
		err = _read_value(value, token, p_str, r_index, p_len, r_line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		r_array.push_back(value);
		need_comma = true;
	}
}

Error JSON::_parse_document(const String &p_json, Variant &r_value, String &r_err_str, int &r_err_line) {
	const char32_t *str = p_json.get_data();
	const int len = p_json.length();
	int idx = 0;
	r_err_line = 0;

	Token token;
	Error err = _get_token(str, idx, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}
	err = _read_value(r_value, token, str, idx, len, r_err_line, 0, r_err_str);
	if (err != OK) {
		return err;
	}

	if (idx < len) {
		err = _get_token(str, idx, len, token, r_err_line, r_err_str);
		if (err != OK || token.type != TOKEN_EOF) {
			r_err_str = "Expected 'EOF'";
			r_value = Variant();
			return ERR_PARSE_ERROR;
		}
	}
	return OK;
}

// The object.

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
	Error err = _parse_document(p_json_string, data, error_message, error_line);
	if (err == OK) {
		error_line = 0;
	}
	if (p_keep_text) {
		parsed_text = p_json_string;
	}
	return err;
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	Error error = json->parse(p_json_string);
	ERR_FAIL_COND_V_MSG(error != Error::OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->get_error_line(), json->get_error_message()));
	return json->get_data();
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	parsed_text.clear();
}

void JSON::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();

	ClassDB::bind_static_method(class_name, make_method_definition("stringify", "data", "indent", "sort_keys", "full_precision"), &JSON::stringify, String(), true, false);
	ClassDB::bind_static_method(class_name, make_method_definition("parse_string", "json_string"), &JSON::parse_string);
	ClassDB::bind_method(make_method_definition("parse", "json_text", "keep_text"), &JSON::parse, false);

	ClassDB::bind_method(make_method_definition("get_data"), &JSON::get_data);
	ClassDB::bind_method(make_method_definition("set_data", "data"), &JSON::set_data);
	ClassDB::bind_method(make_method_definition("get_parsed_text"), &JSON::get_parsed_text);
	ClassDB::bind_method(make_method_definition("get_error_line"), &JSON::get_error_line);
	ClassDB::bind_method(make_method_definition("get_error_message"), &JSON::get_error_message);

	ClassDB::add_property(class_name, PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}
