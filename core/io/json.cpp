#include "core/io/json.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include <cmath>
#include <limits>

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

	ClassDB::bind_static_method(class_name, make_method_definition("from_native", "variant", "full_objects"), &JSON::from_native, false);
	ClassDB::bind_static_method(class_name, make_method_definition("to_native", "json", "allow_objects"), &JSON::to_native, false);

	ClassDB::add_property(class_name, PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}

// Native encoding.

namespace {

// The attached script of a Variant that holds one, else null.
Ref<Script> _json_script_of(const Variant &p_value) {
	Object *object = p_value.get_live_object();
	if (!object || !(object->get_kind_mask() & Object::KIND_SCRIPT)) {
		return Ref<Script>();
	}
	return Ref<Script>(static_cast<Script *>(object));
}

template <typename... Components>
Array _json_args(const Components &...p_components) {
	Array args;
	(args.push_back(Variant(p_components)), ...);
	return args;
}

template <typename T>
Array _json_packed_args(const Vector<T> &p_values) {
	Array args;
	for (const T &value : p_values) {
		args.push_back(value);
	}
	return args;
}

template <typename T>
void _json_packed_from_args(const Array &p_args, Vector<T> &r_values) {
	r_values.resize(p_args.size());
	T *w = r_values.ptrw();
	for (int i = 0; i < p_args.size(); i++) {
		w[i] = p_args[i];
	}
}

} // namespace

bool JSON::_encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerType &p_type, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return true;
	}

	const Ref<Script> script = _json_script_of(p_type.script);
	if (script.is_valid()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const String path = script->get_path();
		ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), false, "Failed to encode a path to a custom script for a container type.");
		r_dict[p_key] = path;
		return true;
	}

	if (p_type.class_name == StringName()) {
		r_dict[p_key] = Variant::get_type_name(p_type.builtin_type);
		return true;
	}

	ERR_FAIL_COND_V(!p_full_objects, false);
	r_dict[p_key] = String(p_type.class_name);
	return true;
}

bool JSON::_decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerType &r_type, bool p_allow_objects) {
	if (!p_dict.has(p_key)) {
		return true;
	}

	const String type_name = p_dict[p_key];
	const Variant::Type builtin = Variant::get_type_by_name(type_name);
	if (builtin < Variant::VARIANT_MAX && builtin != Variant::OBJECT) {
		r_type.builtin_type = builtin;
		return true;
	}

	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type.builtin_type = Variant::OBJECT;
		r_type.class_name = type_name;
		return true;
	}

	if (!type_name.begins_with("res://")) {
		ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
	}

	ERR_FAIL_COND_V(!p_allow_objects, false);
	ERR_FAIL_COND_V_MSG(!ResourceLoader::exists(type_name, "Script"), false, vformat("Invalid script path \"%s\".", type_name));
	const Ref<Script> script = ResourceLoader::load(type_name, "Script", ResourceLoaderConstants::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V_MSG(script.is_null(), false, vformat("Can't load script at path \"%s\".", type_name));

	r_type.builtin_type = Variant::OBJECT;
	r_type.class_name = script->get_instance_base_type();
	r_type.script = Variant(static_cast<const Object *>(script.ptr()));
	return true;
}

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	static const String type_key = "type";
	static const String args_key = "args";

	const Variant::Type type = p_variant.get_type();
	Dictionary out;
	Array args;

	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_variant;

		case Variant::INT:
			return "i:" + String::num_int64(p_variant.operator int64_t());
		case Variant::FLOAT:
			return "f:" + p_variant.operator String();
		case Variant::STRING:
			return "s:" + p_variant.operator String();
		case Variant::STRING_NAME:
			return "sn:" + p_variant.operator String();
		case Variant::NODE_PATH:
			return "np:" + p_variant.operator String();

		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL:
			out[type_key] = Variant::get_type_name(type);
			return out;

		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			args = _json_args(v.x, v.y);
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			args = _json_args(v.x, v.y);
		} break;
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			args = _json_args(r.position.x, r.position.y, r.size.x, r.size.y);
		} break;
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			args = _json_args(r.position.x, r.position.y, r.size.x, r.size.y);
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			args = _json_args(v.x, v.y, v.z);
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			args = _json_args(v.x, v.y, v.z);
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			args = _json_args(t.columns[0].x, t.columns[0].y, t.columns[1].x, t.columns[1].y, t.columns[2].x, t.columns[2].y);
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			args = _json_args(v.x, v.y, v.z, v.w);
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			args = _json_args(v.x, v.y, v.z, v.w);
		} break;
		case Variant::PLANE: {
			const Plane p = p_variant;
			args = _json_args(p.normal.x, p.normal.y, p.normal.z, p.d);
		} break;
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			args = _json_args(q.x, q.y, q.z, q.w);
		} break;
		case Variant::AABB: {
			const ::AABB b = p_variant;
			args = _json_args(b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z);
		} break;
		case Variant::BASIS: {
			// Axis by axis: each column of the rows.
			const Basis b = p_variant;
			args = _json_args(b.rows[0].x, b.rows[1].x, b.rows[2].x, b.rows[0].y, b.rows[1].y, b.rows[2].y, b.rows[0].z, b.rows[1].z, b.rows[2].z);
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D t = p_variant;
			const Basis &b = t.basis;
			args = _json_args(b.rows[0].x, b.rows[1].x, b.rows[2].x, b.rows[0].y, b.rows[1].y, b.rows[2].y, b.rows[0].z, b.rows[1].z, b.rows[2].z, t.origin.x, t.origin.y, t.origin.z);
		} break;
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			for (int i = 0; i < 4; i++) {
				args.push_back(p.columns[i].x);
				args.push_back(p.columns[i].y);
				args.push_back(p.columns[i].z);
				args.push_back(p.columns[i].w);
			}
		} break;
		case Variant::COLOR: {
			const Color c = p_variant;
			args = _json_args(c.r, c.g, c.b, c.a);
		} break;

		case Variant::OBJECT: {
			ERR_FAIL_COND_V(!p_full_objects, Variant());
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
			const Object *obj = p_variant.get_live_object();
			if (!obj) {
				return Variant();
			}
			ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());

			static const StringName script_property = "script";
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			Array props;
			for (const PropertyInfo &property : properties) {
				if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				Variant value;
				if (property.name == script_property) {
					const Ref<Script> script = _json_script_of(obj->get_script());
					if (script.is_valid()) {
						const String path = script->get_path();
						ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), Variant(), "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = obj->get(property.name);
				}
				props.push_back(String(property.name));
				props.push_back(_from_native(value, true, p_depth + 1));
			}
			out[type_key] = obj->get_class();
			out["props"] = props;
			return out;
		}

		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			Dictionary ret;
			ret[type_key] = Variant::get_type_name(type);
			if (!_encode_container_type(ret, "key_type", dict.get_key_type(), p_full_objects)) {
				return Variant();
			}
			if (!_encode_container_type(ret, "value_type", dict.get_value_type(), p_full_objects)) {
				return Variant();
			}
			ret[args_key] = args;
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
			for (const KeyValue<Variant, Variant> &entry : dict) {
				args.push_back(_from_native(entry.key, p_full_objects, p_depth + 1));
				args.push_back(_from_native(entry.value, p_full_objects, p_depth + 1));
			}
			return ret;
		}

		case Variant::ARRAY: {
			const Array array = p_variant;
			// A typed Array is wrapped in a Dictionary that names its type;
			// either way "args" is filled in place below.
			Variant ret = args;
			if (array.is_typed()) {
				out[type_key] = Variant::get_type_name(type);
				if (!_encode_container_type(out, "elem_type", array.get_element_type(), p_full_objects)) {
					return Variant();
				}
				out[args_key] = args;
				ret = out;
			}
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
			for (int i = 0; i < array.size(); i++) {
				args.push_back(_from_native(array[i], p_full_objects, p_depth + 1));
			}
			return ret;
		}

		case Variant::PACKED_BYTE_ARRAY:
			args = _json_packed_args(p_variant.operator PackedByteArray());
			break;
		case Variant::PACKED_INT32_ARRAY:
			args = _json_packed_args(p_variant.operator PackedInt32Array());
			break;
		case Variant::PACKED_INT64_ARRAY:
			args = _json_packed_args(p_variant.operator PackedInt64Array());
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			args = _json_packed_args(p_variant.operator PackedFloat32Array());
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			args = _json_packed_args(p_variant.operator PackedFloat64Array());
			break;
		case Variant::PACKED_STRING_ARRAY:
			args = _json_packed_args(p_variant.operator PackedStringArray());
			break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			for (const Vector2 &v : p_variant.operator PackedVector2Array()) {
				args.push_back(v.x);
				args.push_back(v.y);
			}
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			for (const Vector3 &v : p_variant.operator PackedVector3Array()) {
				args.push_back(v.x);
				args.push_back(v.y);
				args.push_back(v.z);
			}
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			for (const Color &c : p_variant.operator PackedColorArray()) {
				args.push_back(c.r);
				args.push_back(c.g);
				args.push_back(c.b);
				args.push_back(c.a);
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			for (const Vector4 &v : p_variant.operator PackedVector4Array()) {
				args.push_back(v.x);
				args.push_back(v.y);
				args.push_back(v.z);
				args.push_back(v.w);
			}
		} break;

		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
	}

	out[type_key] = Variant::get_type_name(type);
	out[args_key] = args;
	return out;
}

// "args" must hold exactly, or a multiple of, the components of the type.
#define JSON_ARGS_EXACTLY(m_count) ERR_FAIL_COND_V(args.size() != (m_count), Variant())
#define JSON_ARGS_MULTIPLE_OF(m_count) ERR_FAIL_COND_V(args.size() % (m_count) != 0, Variant())

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	if (p_json.get_type() == Variant::STRING) {
		const String text = p_json;
		if (text.begins_with("i:")) {
			return text.substr(2).to_int();
		}
		if (text.begins_with("f:")) {
			const String rest = text.substr(2);
			if (rest == "inf") {
				return std::numeric_limits<double>::infinity();
			}
			if (rest == "-inf") {
				return -std::numeric_limits<double>::infinity();
			}
			if (rest == "nan") {
				return std::numeric_limits<double>::quiet_NaN();
			}
			return rest.to_float();
		}
		if (text.begins_with("s:")) {
			return text.substr(2);
		}
		if (text.begins_with("sn:")) {
			return StringName(text.substr(3));
		}
		if (text.begins_with("np:")) {
			return NodePath(text.substr(3));
		}
		ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
	}

	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_json;

		case Variant::ARRAY: {
			ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Array(), "Variant is too deep. Bailing.");
			const Array source = p_json;
			Array ret;
			ret.resize(source.size());
			for (int i = 0; i < source.size(); i++) {
				ret[i] = _to_native(source[i], p_allow_objects, p_depth + 1);
			}
			return ret;
		}

		case Variant::DICTIONARY:
			break;

		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
	}

	const Dictionary dict = p_json;
	ERR_FAIL_COND_V(!dict.has("type"), Variant());
	const Variant &type_value = dict["type"];
	const Variant::Type type = Variant::get_type_by_name(type_value);

	switch (type) {
		case Variant::NIL:
		case Variant::BOOL:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_value));
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", "type", type_value));
		case Variant::RID:
			return ::RID();
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();
		case Variant::OBJECT:
		case Variant::VARIANT_MAX:
			break;
		default: {
			ERR_FAIL_COND_V(!dict.has("args"), Variant());
			const Array args = dict["args"];
			switch (type) {
				case Variant::VECTOR2:
					JSON_ARGS_EXACTLY(2);
					return Vector2(args[0], args[1]);
				case Variant::VECTOR2I:
					JSON_ARGS_EXACTLY(2);
					return Vector2i(args[0].operator int32_t(), args[1].operator int32_t());
				case Variant::RECT2:
					JSON_ARGS_EXACTLY(4);
					return Rect2(args[0], args[1], args[2], args[3]);
				case Variant::RECT2I:
					JSON_ARGS_EXACTLY(4);
					return Rect2i(args[0].operator int32_t(), args[1].operator int32_t(), args[2].operator int32_t(), args[3].operator int32_t());
				case Variant::VECTOR3:
					JSON_ARGS_EXACTLY(3);
					return Vector3(args[0], args[1], args[2]);
				case Variant::VECTOR3I:
					JSON_ARGS_EXACTLY(3);
					return Vector3i(args[0].operator int32_t(), args[1].operator int32_t(), args[2].operator int32_t());
				case Variant::TRANSFORM2D: {
					JSON_ARGS_EXACTLY(6);
					Transform2D t;
					t.columns[0] = Vector2(args[0], args[1]);
					t.columns[1] = Vector2(args[2], args[3]);
					t.columns[2] = Vector2(args[4], args[5]);
					return t;
				}
				case Variant::VECTOR4:
					JSON_ARGS_EXACTLY(4);
					return Vector4(args[0], args[1], args[2], args[3]);
				case Variant::VECTOR4I:
					JSON_ARGS_EXACTLY(4);
					return Vector4i(args[0].operator int32_t(), args[1].operator int32_t(), args[2].operator int32_t(), args[3].operator int32_t());
				case Variant::PLANE:
					JSON_ARGS_EXACTLY(4);
					return Plane(Vector3(args[0], args[1], args[2]), args[3].operator float());
				case Variant::QUATERNION: {
					JSON_ARGS_EXACTLY(4);
					Quaternion q;
					q.x = args[0];
					q.y = args[1];
					q.z = args[2];
					q.w = args[3];
					return q;
				}
				case Variant::AABB:
					JSON_ARGS_EXACTLY(6);
					return ::AABB(Vector3(args[0], args[1], args[2]), Vector3(args[3], args[4], args[5]));
				case Variant::BASIS: {
					JSON_ARGS_EXACTLY(9);
					Basis b;
					for (int axis = 0; axis < 3; axis++) {
						b.set_column(axis, Vector3(args[axis * 3], args[axis * 3 + 1], args[axis * 3 + 2]));
					}
					return b;
				}
				case Variant::TRANSFORM3D: {
					JSON_ARGS_EXACTLY(12);
					Transform3D t;
					for (int axis = 0; axis < 3; axis++) {
						t.basis.set_column(axis, Vector3(args[axis * 3], args[axis * 3 + 1], args[axis * 3 + 2]));
					}
					t.origin = Vector3(args[9], args[10], args[11]);
					return t;
				}
				case Variant::PROJECTION: {
					JSON_ARGS_EXACTLY(16);
					Projection p;
					for (int column = 0; column < 4; column++) {
						p.columns[column] = Vector4(args[column * 4], args[column * 4 + 1], args[column * 4 + 2], args[column * 4 + 3]);
					}
					return p;
				}
				case Variant::COLOR:
					JSON_ARGS_EXACTLY(4);
					return Color(args[0], args[1], args[2], args[3]);

				case Variant::DICTIONARY: {
					JSON_ARGS_MULTIPLE_OF(2);
					ContainerType key_type;
					ContainerType value_type;
					if (!_decode_container_type(dict, "key_type", key_type, p_allow_objects)) {
						return Variant();
					}
					if (!_decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
						return Variant();
					}
					Dictionary ret;
					if (key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL) {
						ret.set_typed(key_type, value_type);
					}
					ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
					for (int i = 0; i < args.size(); i += 2) {
						ret[_to_native(args[i], p_allow_objects, p_depth + 1)] = _to_native(args[i + 1], p_allow_objects, p_depth + 1);
					}
					return ret;
				}
				case Variant::ARRAY: {
					ContainerType elem_type;
					if (!_decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
						return Variant();
					}
					Array ret;
					if (elem_type.builtin_type != Variant::NIL) {
						ret.set_typed(elem_type);
					}
					ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ret, "Variant is too deep. Bailing.");
					ret.resize(args.size());
					for (int i = 0; i < args.size(); i++) {
						ret[i] = _to_native(args[i], p_allow_objects, p_depth + 1);
					}
					return ret;
				}

				case Variant::PACKED_BYTE_ARRAY: {
					PackedByteArray values;
					_json_packed_from_args(args, values);
					return values;
				}
				case Variant::PACKED_INT32_ARRAY: {
					PackedInt32Array values;
					_json_packed_from_args(args, values);
					return values;
				}
				case Variant::PACKED_INT64_ARRAY: {
					PackedInt64Array values;
					_json_packed_from_args(args, values);
					return values;
				}
				case Variant::PACKED_FLOAT32_ARRAY: {
					PackedFloat32Array values;
					_json_packed_from_args(args, values);
					return values;
				}
				case Variant::PACKED_FLOAT64_ARRAY: {
					PackedFloat64Array values;
					_json_packed_from_args(args, values);
					return values;
				}
				case Variant::PACKED_STRING_ARRAY: {
					PackedStringArray values;
					_json_packed_from_args(args, values);
					return values;
				}
				case Variant::PACKED_VECTOR2_ARRAY: {
					JSON_ARGS_MULTIPLE_OF(2);
					PackedVector2Array values;
					values.resize(args.size() / 2);
					Vector2 *w = values.ptrw();
					for (int i = 0; i < values.size(); i++) {
						w[i] = Vector2(args[i * 2], args[i * 2 + 1]);
					}
					return values;
				}
				case Variant::PACKED_VECTOR3_ARRAY: {
					JSON_ARGS_MULTIPLE_OF(3);
					PackedVector3Array values;
					values.resize(args.size() / 3);
					Vector3 *w = values.ptrw();
					for (int i = 0; i < values.size(); i++) {
						w[i] = Vector3(args[i * 3], args[i * 3 + 1], args[i * 3 + 2]);
					}
					return values;
				}
				case Variant::PACKED_COLOR_ARRAY: {
					JSON_ARGS_MULTIPLE_OF(4);
					PackedColorArray values;
					values.resize(args.size() / 4);
					Color *w = values.ptrw();
					for (int i = 0; i < values.size(); i++) {
						w[i] = Color(args[i * 4], args[i * 4 + 1], args[i * 4 + 2], args[i * 4 + 3]);
					}
					return values;
				}
				case Variant::PACKED_VECTOR4_ARRAY: {
					JSON_ARGS_MULTIPLE_OF(4);
					PackedVector4Array values;
					values.resize(args.size() / 4);
					Vector4 *w = values.ptrw();
					for (int i = 0; i < values.size(); i++) {
						w[i] = Vector4(args[i * 4], args[i * 4 + 1], args[i * 4 + 2], args[i * 4 + 3]);
					}
					return values;
				}
				default:
					ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
			}
		}
	}

	// An object: "type" names its class.
	if (!ClassDB::class_exists(type_value.operator String())) {
		ERR_FAIL_V_MSG(Variant(), vformat("Invalid type \"%s\".", type_value));
	}
	ERR_FAIL_COND_V(!p_allow_objects, Variant());
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, Variant(), "Variant is too deep. Bailing.");
	ERR_FAIL_COND_V(!dict.has("props"), Variant());
	const Array props = dict["props"];
	ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(dict["type"]), Variant());

	Object *obj = ClassDB::instantiate(dict["type"]);
	ERR_FAIL_NULL_V(obj, Variant());
	// A reference-counted object is owned by the Ref from here on; any other
	// is freed again when the decoding fails.
	Ref<RefCounted> ref;
	if (obj->is_ref_counted()) {
		ref = static_cast<RefCounted *>(obj);
	}
	struct FreeOnFailure {
		Object *object;
		~FreeOnFailure() {
			if (object) {
				memdelete(object);
			}
		}
	} owner{ ref.is_valid() ? nullptr : obj };

	static const StringName script_property = "script";
	for (int i = 0; i < props.size(); i += 2) {
		const StringName name = props[i];
		const Variant value = _to_native(props[i + 1], true, p_depth + 1);
		if (name == script_property && value.get_type() != Variant::NIL) {
			const String path = value;
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), Variant(), vformat("Invalid script path \"%s\".", path));
			const Ref<Script> script = ResourceLoader::load(path, "Script", ResourceLoaderConstants::CACHE_MODE_REUSE);
			ERR_FAIL_COND_V_MSG(script.is_null(), Variant(), vformat("Can't load script at path \"%s\".", path));
			obj->set_script(Variant(static_cast<const Object *>(script.ptr())));
		} else {
			obj->set(name, value);
		}
	}

	owner.object = nullptr;
	if (ref.is_valid()) {
		return Variant(static_cast<const Object *>(ref.ptr()));
	}
	return Variant(static_cast<const Object *>(obj));
}

#undef JSON_ARGS_EXACTLY
#undef JSON_ARGS_MULTIPLE_OF

// Resource formats.

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}

	if (!FileAccess::exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<JSON> json;
	json.instantiate();
	const bool editor = Engine::get_singleton() && Engine::get_singleton()->is_editor_hint();
	const Error err = json->parse(FileAccess::get_file_as_string(p_path), editor);
	if (err != OK) {
		const String message = "Error parsing JSON file at '" + p_path + "', on line " + String::num_int64(json->get_error_line()) + ": " + json->get_error_message();
		if (editor) {
			// The file still opens, so that it can be corrected and saved.
			WARN_PRINT(message);
		} else {
			if (r_error) {
				*r_error = err;
			}
			ERR_PRINT(message);
			return Ref<Resource>();
		}
	}

	if (r_error) {
		*r_error = OK;
	}
	return json;
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("json");
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	return p_type == "JSON";
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "json") {
		return "JSON";
	}
	return "";
}

int64_t ResourceFormatLoaderJSON::get_resource_uid(const String &) const {
	return ResourceUID::INVALID_ID;
}

Error ResourceFormatSaverJSON::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t) {
	const Ref<JSON> json = p_resource;
	ERR_FAIL_COND_V(json.is_null(), ERR_INVALID_PARAMETER);

	const String source = json->get_parsed_text().is_empty() ? JSON::stringify(json->get_data(), "\t", false, true) : json->get_parsed_text();

	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Cannot save json '%s'.", p_path));

	file->store_string(source);
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

bool ResourceFormatSaverJSON::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->get_class_name() == JSON::get_nrtype_static()->get_name();
}

void ResourceFormatSaverJSON::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const Ref<JSON> json = p_resource;
	if (json.is_valid()) {
		p_extensions->push_back("json");
	}
}
