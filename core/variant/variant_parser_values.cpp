#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <limits>

// Values.

namespace {

Error parse_error(String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	return ERR_PARSE_ERROR;
}

// Nesting has no bound in the grammar, but each level recurses: the bound
// keeps hostile text from running the reader off a worker thread's stack.
// The writer never nests deeper than about a hundred levels.
constexpr int MAX_NESTING_DEPTH = 256;
thread_local int nesting_depth = 0;

struct NestingGuard {
	NestingGuard() { nesting_depth++; }
	~NestingGuard() { nesting_depth--; }
};

// The numbers that a constructor takes besides number tokens.
bool special_float(const VariantParser::Token &p_token, double &r_value) {
	if (p_token.type != VariantParser::TOKEN_IDENTIFIER) {
		return false;
	}
	const String id = p_token.value;
	if (id == "inf") {
		r_value = std::numeric_limits<double>::infinity();
	} else if (id == "-inf" || id == "inf_neg") {
		r_value = -std::numeric_limits<double>::infinity();
	} else if (id == "nan") {
		r_value = std::numeric_limits<double>::quiet_NaN();
	} else {
		return false;
	}
	return true;
}

template <typename T>
T number_as(const Variant &p_value) {
	if constexpr (std::is_same_v<T, float>) {
		return p_value.operator float();
	} else if constexpr (std::is_same_v<T, double>) {
		return p_value.operator double();
	} else if constexpr (std::is_same_v<T, int32_t>) {
		return p_value.operator int32_t();
	} else if constexpr (std::is_same_v<T, int64_t>) {
		return p_value.operator int64_t();
	} else {
		static_assert(std::is_same_v<T, uint8_t>);
		return p_value.operator uint8_t();
	}
}

// The numbers of a list, after its first item was read into r_token.
template <typename T>
Error read_number_list(VariantParser::Stream *p_stream, VariantParser::Token &r_token, Vector<T> &r_construct, int &line, String &r_err_str, const char *p_bad_number) {
	while (true) {
		double special = 0;
		if (r_token.type == VariantParser::TOKEN_NUMBER) {
			r_construct.push_back(number_as<T>(r_token.value));
		} else if (special_float(r_token, special)) {
			r_construct.push_back(number_as<T>(Variant(special)));
		} else {
			return parse_error(r_err_str, p_bad_number);
		}

		VariantParser::get_token(p_stream, r_token, line, r_err_str);
		if (r_token.type == VariantParser::TOKEN_PAREN_CLOSE) {
			return OK;
		}
		if (r_token.type != VariantParser::TOKEN_COMMA) {
			return parse_error(r_err_str, "Expected ',' or ')' in constructor");
		}
		VariantParser::get_token(p_stream, r_token, line, r_err_str);
	}
}

Error expect_arguments(int p_have, int p_want, String &r_err_str) {
	if (p_have == p_want) {
		return OK;
	}
	r_err_str = "Expected " + int_to_string(p_want) + " arguments for constructor";
	return ERR_PARSE_ERROR;
}

// Reads a math constructor's numbers; r_args holds exactly p_count of them on OK.
template <typename T>
Error read_math_arguments(VariantParser::Stream *p_stream, Vector<T> &r_args, int p_count, int &line, String &r_err_str) {
	Error err = VariantParser::read_number_arguments(p_stream, r_args, line, r_err_str);
	if (err != OK) {
		return err;
	}
	return expect_arguments(r_args.size(), p_count, r_err_str);
}

const HashMap<String, Variant::Type> &builtin_type_by_name() {
	// Built once; a function-local static is initialized under a once-only
	// guard, so parallel first readers all see the complete table.
	static const HashMap<String, Variant::Type> table = [] {
		HashMap<String, Variant::Type> t;
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			t[Variant::get_type_name((Variant::Type)i)] = (Variant::Type)i;
		}
		return t;
	}();
	return table;
}

// Destroys an object that a failed Object() form created.
void discard_object(Object *p_object, Ref<RefCounted> &r_ref) {
	if (r_ref.is_valid()) {
		r_ref.unref();
	} else if (p_object) {
		memdelete(p_object);
	}
}

_NO_INLINE_ Error read_object_form(VariantParser::Token &token, Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str, VariantParser::ResourceCallbacks *p_res_parser) {
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_PAREN_OPEN) {
		return parse_error(r_err_str, "Expected '('");
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_IDENTIFIER) {
		return parse_error(r_err_str, "Expected identifier with type of object");
	}

	const String type = token.value;
	Object *obj = ClassDB::instantiate(type);
	if (!obj) {
		r_err_str = vformat("Can't instantiate Object() of type '%s'", type);
		return ERR_PARSE_ERROR;
	}

	Ref<RefCounted> ref;
	if (obj->is_ref_counted()) {
		ref = static_cast<RefCounted *>(obj);
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_COMMA) {
		discard_object(obj, ref);
		return parse_error(r_err_str, "Expected ',' after object type");
	}

	bool at_key = true;
	bool need_comma = false;
	String key;
	while (true) {
		if (p_stream->at_end()) {
			discard_object(obj, ref);
			r_err_str = "Unexpected EOF while parsing Object()";
			return ERR_FILE_CORRUPT;
		}

		Error err = VariantParser::get_token(p_stream, token, line, r_err_str);
		if (err != OK) {
			discard_object(obj, ref);
			return err;
		}

		if (at_key) {
			if (token.type == VariantParser::TOKEN_PAREN_CLOSE) {
				break;
			}

			if (need_comma) {
				if (token.type != VariantParser::TOKEN_COMMA) {
					discard_object(obj, ref);
					return parse_error(r_err_str, "Expected ',' or ')' after property value");
				}
				need_comma = false;
				continue;
			}

			if (token.type != VariantParser::TOKEN_STRING) {
				discard_object(obj, ref);
				return parse_error(r_err_str, "Expected property name as string");
			}
			key = token.value;

			VariantParser::get_token(p_stream, token, line, r_err_str);
			if (token.type != VariantParser::TOKEN_COLON) {
				discard_object(obj, ref);
				return parse_error(r_err_str, "Expected ':'");
			}
			at_key = false;
		} else {
			Variant v;
			err = VariantParser::read_value(token, v, p_stream, line, r_err_str, p_res_parser);
			if (err != OK) {
				discard_object(obj, ref);
				return err;
			}
			obj->set(StringName(key), v);
			need_comma = true;
			at_key = true;
		}
	}

	if (ref.is_valid()) {
		value = Variant(ref.ptr());
	} else {
		value = Variant(obj);
	}
	return OK;
}

_NO_INLINE_ Error read_resource_form(const String &p_keyword, VariantParser::Token &token, Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str, VariantParser::ResourceCallbacks *p_res_parser) {
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_PAREN_OPEN) {
		return parse_error(r_err_str, "Expected '('");
	}

	VariantParser::ParseResourceFunc func = nullptr;
	if (p_res_parser) {
		if (p_keyword == "Resource") {
			func = p_res_parser->resource_func;
		} else if (p_keyword == "ExtResource") {
			func = p_res_parser->ext_resource_func;
		} else {
			func = p_res_parser->sub_resource_func;
		}
	}

	if (func) {
		Ref<Resource> res;
		Error err = func(p_res_parser->userdata, p_stream, res, line, r_err_str);
		if (p_keyword == "ExtResource") {
			// A missing external resource reads as a null object, so that
			// the rest of the file can still be read.
			if (err != OK && err != ERR_FILE_NOT_FOUND && err != ERR_FILE_CANT_OPEN && err != ERR_CANT_OPEN) {
				return err;
			}
		} else if (err != OK) {
			return err;
		}
		value = Variant(res.ptr());
		return OK;
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_STRING) {
		return parse_error(r_err_str, "Expected string as argument for Resource()");
	}

	String uid_string;
	String path;
	const String first = token.value;
	if (first.begins_with("uid://")) {
		uid_string = first;
	} else {
		path = first;
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type == VariantParser::TOKEN_COMMA) {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_STRING) {
			return parse_error(r_err_str, "Expected string in Resource reference");
		}
		const String second = token.value;
		if (second.begins_with("uid://")) {
			if (!uid_string.is_empty()) {
				return parse_error(r_err_str, "Two uid:// paths in one Resource reference");
			}
			uid_string = second;
		} else {
			if (!path.is_empty()) {
				return parse_error(r_err_str, "Two non-uid paths in one Resource reference");
			}
			path = second;
		}
		VariantParser::get_token(p_stream, token, line, r_err_str);
	}

	// The engine has neither a resource loader nor a registry of resource
	// identifiers yet, so neither the identifier nor the path can give a
	// resource: a reference that the caller does not resolve is unloadable.
	r_err_str = "Can't load resource at path: " + path + " with uid: " + uid_string;
	return ERR_PARSE_ERROR;
}

// The element, key or value type of a typed container, from the identifier
// in r_token. r_closer_read is set when the token that ends the type (p_closer)
// has already been consumed by a plain "Resource".
_NO_INLINE_ Error read_container_type(VariantParser::Token &r_token, VariantParser::Stream *p_stream, int &line, String &r_err_str, VariantParser::ResourceCallbacks *p_res_parser, VariantParser::TokenType p_closer, Variant::Type &r_builtin, StringName &r_class_name, Variant &r_script, bool &r_closer_read) {
	r_builtin = Variant::NIL;
	r_class_name = StringName();
	r_script = Variant();
	r_closer_read = false;

	const String id = r_token.value;
	const HashMap<String, Variant::Type> &types = builtin_type_by_name();
	HashMap<String, Variant::Type>::ConstIterator found = types.find(id);
	if (found) {
		r_builtin = found->value;
		return OK;
	}

	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		Variant resource;
		Error err = VariantParser::read_value(r_token, resource, p_stream, line, r_err_str, p_res_parser);
		if (err != OK) {
			// The plain word Resource, not followed by "(", names the class.
			if (err == ERR_PARSE_ERROR && r_err_str == "Expected '('" && r_token.type == p_closer && r_token.value.get_type() == Variant::STRING && String(r_token.value) == "Resource") {
				r_err_str = String();
				r_builtin = Variant::OBJECT;
				r_class_name = "Resource";
				r_closer_read = true;
				return OK;
			}
			return err;
		}
		// A valid script types the elements as instances of its native base
		// with the script attached; any other value leaves them untyped.
		Script *script = dynamic_cast<Script *>(resource.get_live_object());
		if (script && script->is_valid()) {
			r_builtin = Variant::OBJECT;
			r_class_name = script->get_instance_base_type();
			r_script = resource;
		}
		return OK;
	}

	if (ClassDB::class_exists(id)) {
		r_builtin = Variant::OBJECT;
		r_class_name = id;
	}
	return OK;
}

_NO_INLINE_ Error read_typed_array(VariantParser::Token &token, Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str, VariantParser::ResourceCallbacks *p_res_parser) {
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_BRACKET_OPEN) {
		return parse_error(r_err_str, "Expected '['");
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_IDENTIFIER) {
		return parse_error(r_err_str, "Expected type identifier");
	}

	Variant::Type builtin;
	StringName class_name;
	Variant script;
	bool closer_read;
	Error err = read_container_type(token, p_stream, line, r_err_str, p_res_parser, VariantParser::TOKEN_BRACKET_CLOSE, builtin, class_name, script, closer_read);
	if (err != OK) {
		return err;
	}

	Array array;
	array.set_typed(builtin, class_name, script);

	if (!closer_read) {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_BRACKET_CLOSE) {
			return parse_error(r_err_str, "Expected ']'");
		}
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_PAREN_OPEN) {
		return parse_error(r_err_str, "Expected '('");
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_BRACKET_OPEN) {
		return parse_error(r_err_str, "Expected '['");
	}

	Array values;
	err = VariantParser::read_array_body(values, p_stream, line, r_err_str, p_res_parser);
	if (err != OK) {
		return err;
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_PAREN_CLOSE) {
		return parse_error(r_err_str, "Expected ')'");
	}

	array.assign(values);
	value = array;
	return OK;
}

_NO_INLINE_ Error read_typed_dictionary(VariantParser::Token &token, Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str, VariantParser::ResourceCallbacks *p_res_parser) {
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_BRACKET_OPEN) {
		return parse_error(r_err_str, "Expected '['");
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_IDENTIFIER) {
		return parse_error(r_err_str, "Expected type identifier for key");
	}

	Variant::Type key_builtin;
	StringName key_class_name;
	Variant key_script;
	bool comma_read;
	Error err = read_container_type(token, p_stream, line, r_err_str, p_res_parser, VariantParser::TOKEN_COMMA, key_builtin, key_class_name, key_script, comma_read);
	if (err != OK) {
		return err;
	}

	if (!comma_read) {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_COMMA) {
			return parse_error(r_err_str, "Expected ',' after key type");
		}
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_IDENTIFIER) {
		return parse_error(r_err_str, "Expected type identifier for value");
	}

	Variant::Type value_builtin;
	StringName value_class_name;
	Variant value_script;
	bool closer_read;
	err = read_container_type(token, p_stream, line, r_err_str, p_res_parser, VariantParser::TOKEN_BRACKET_CLOSE, value_builtin, value_class_name, value_script, closer_read);
	if (err != OK) {
		return err;
	}

	Dictionary dict;
	if (key_builtin != Variant::NIL || value_builtin != Variant::NIL) {
		dict.set_typed(key_builtin, key_class_name, key_script, value_builtin, value_class_name, value_script);
	}

	if (!closer_read) {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_BRACKET_CLOSE) {
			return parse_error(r_err_str, "Expected ']'");
		}
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_PAREN_OPEN) {
		return parse_error(r_err_str, "Expected '('");
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_BRACE_OPEN) {
		return parse_error(r_err_str, "Expected '{'");
	}

	Dictionary values;
	err = VariantParser::read_dictionary_body(values, p_stream, line, r_err_str, p_res_parser);
	if (err != OK) {
		return err;
	}

	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_PAREN_CLOSE) {
		return parse_error(r_err_str, "Expected ')'");
	}

	dict.assign(values);
	value = dict;
	return OK;
}

// The math types, each from its fixed number of components.
_NO_INLINE_ Error read_math_form(const String &id, Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str, bool &r_handled) {
	r_handled = true;
	Vector<float> args;
	Vector<int32_t> iargs;
	Error err = OK;

	if (id == "Vector2") {
		if ((err = read_math_arguments(p_stream, args, 2, line, r_err_str)) == OK) {
			value = Vector2(args[0], args[1]);
		}
	} else if (id == "Vector2i") {
		if ((err = read_math_arguments(p_stream, iargs, 2, line, r_err_str)) == OK) {
			value = Vector2i(iargs[0], iargs[1]);
		}
	} else if (id == "Rect2") {
		if ((err = read_math_arguments(p_stream, args, 4, line, r_err_str)) == OK) {
			value = Rect2(args[0], args[1], args[2], args[3]);
		}
	} else if (id == "Rect2i") {
		if ((err = read_math_arguments(p_stream, iargs, 4, line, r_err_str)) == OK) {
			value = Rect2i(iargs[0], iargs[1], iargs[2], iargs[3]);
		}
	} else if (id == "Vector3") {
		if ((err = read_math_arguments(p_stream, args, 3, line, r_err_str)) == OK) {
			value = Vector3(args[0], args[1], args[2]);
		}
	} else if (id == "Vector3i") {
		if ((err = read_math_arguments(p_stream, iargs, 3, line, r_err_str)) == OK) {
			value = Vector3i(iargs[0], iargs[1], iargs[2]);
		}
	} else if (id == "Vector4") {
		if ((err = read_math_arguments(p_stream, args, 4, line, r_err_str)) == OK) {
			value = Vector4(args[0], args[1], args[2], args[3]);
		}
	} else if (id == "Vector4i") {
		if ((err = read_math_arguments(p_stream, iargs, 4, line, r_err_str)) == OK) {
			value = Vector4i(iargs[0], iargs[1], iargs[2], iargs[3]);
		}
	} else if (id == "Transform2D" || id == "Matrix32") {
		if ((err = read_math_arguments(p_stream, args, 6, line, r_err_str)) == OK) {
			Transform2D m;
			m.columns[0] = Vector2(args[0], args[1]);
			m.columns[1] = Vector2(args[2], args[3]);
			m.columns[2] = Vector2(args[4], args[5]);
			value = m;
		}
	} else if (id == "Plane") {
		if ((err = read_math_arguments(p_stream, args, 4, line, r_err_str)) == OK) {
			value = Plane(args[0], args[1], args[2], args[3]);
		}
	} else if (id == "Quaternion" || id == "Quat") {
		if ((err = read_math_arguments(p_stream, args, 4, line, r_err_str)) == OK) {
			Quaternion q;
			q.x = args[0];
			q.y = args[1];
			q.z = args[2];
			q.w = args[3];
			value = q;
		}
	} else if (id == "AABB" || id == "Rect3") {
		if ((err = read_math_arguments(p_stream, args, 6, line, r_err_str)) == OK) {
			value = AABB(Vector3(args[0], args[1], args[2]), Vector3(args[3], args[4], args[5]));
		}
	} else if (id == "Basis" || id == "Matrix3") {
		if ((err = read_math_arguments(p_stream, args, 9, line, r_err_str)) == OK) {
			Basis b;
			for (int i = 0; i < 3; i++) {
				b.rows[i] = Vector3(args[i * 3 + 0], args[i * 3 + 1], args[i * 3 + 2]);
			}
			value = b;
		}
	} else if (id == "Transform3D" || id == "Transform") {
		if ((err = read_math_arguments(p_stream, args, 12, line, r_err_str)) == OK) {
			Transform3D t;
			for (int i = 0; i < 3; i++) {
				t.basis.rows[i] = Vector3(args[i * 3 + 0], args[i * 3 + 1], args[i * 3 + 2]);
			}
			t.origin = Vector3(args[9], args[10], args[11]);
			value = t;
		}
	} else if (id == "Projection") {
		if ((err = read_math_arguments(p_stream, args, 16, line, r_err_str)) == OK) {
			Projection p;
			for (int i = 0; i < 4; i++) {
				p.columns[i] = Vector4(args[i * 4 + 0], args[i * 4 + 1], args[i * 4 + 2], args[i * 4 + 3]);
			}
			value = p;
		}
	} else if (id == "Color") {
		if ((err = read_math_arguments(p_stream, args, 4, line, r_err_str)) == OK) {
			value = Color(args[0], args[1], args[2], args[3]);
		}
	} else {
		r_handled = false;
	}
	return err;
}

template <typename TElement, int N, typename TArray>
void build_vector_array(const Vector<float> &p_args, TArray &r_array) {
	const int count = p_args.size() / N;
	r_array.resize(count);
	auto *w = r_array.ptrw();
	const float *r = p_args.ptr();
	for (int i = 0; i < count; i++) {
		if constexpr (N == 2) {
			w[i] = TElement(r[i * 2 + 0], r[i * 2 + 1]);
		} else if constexpr (N == 3) {
			w[i] = TElement(r[i * 3 + 0], r[i * 3 + 1], r[i * 3 + 2]);
		} else {
			w[i] = TElement(r[i * 4 + 0], r[i * 4 + 1], r[i * 4 + 2], r[i * 4 + 3]);
		}
	}
}

_NO_INLINE_ Error read_packed_string_array(Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, line, r_err_str);
	if (token.type != VariantParser::TOKEN_PAREN_OPEN) {
		return parse_error(r_err_str, "Expected '('");
	}

	PackedStringArray cs;
	while (true) {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type == VariantParser::TOKEN_PAREN_CLOSE) {
			break;
		}
		if (token.type != VariantParser::TOKEN_STRING) {
			return parse_error(r_err_str, "Expected string");
		}
		cs.push_back(token.value);

		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type == VariantParser::TOKEN_PAREN_CLOSE) {
			break;
		}
		if (token.type != VariantParser::TOKEN_COMMA) {
			return parse_error(r_err_str, "Expected ',' or ')'");
		}
	}
	value = cs;
	return OK;
}

// The packed arrays, under their current and older names.
_NO_INLINE_ Error read_packed_form(const String &id, Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str, bool &r_handled) {
	r_handled = true;
	Error err = OK;

	if (id == "PackedByteArray" || id == "PoolByteArray" || id == "ByteArray") {
		Vector<uint8_t> args;
		if ((err = VariantParser::read_byte_array_arguments(p_stream, args, line, r_err_str)) == OK) {
			value = args;
		}
	} else if (id == "PackedInt32Array" || id == "PackedIntArray" || id == "PoolIntArray" || id == "IntArray") {
		Vector<int32_t> args;
		if ((err = VariantParser::read_number_arguments(p_stream, args, line, r_err_str)) == OK) {
			value = args;
		}
	} else if (id == "PackedInt64Array") {
		Vector<int64_t> args;
		if ((err = VariantParser::read_number_arguments(p_stream, args, line, r_err_str)) == OK) {
			value = args;
		}
	} else if (id == "PackedFloat32Array" || id == "PackedRealArray" || id == "PoolRealArray" || id == "FloatArray") {
		Vector<float> args;
		if ((err = VariantParser::read_number_arguments(p_stream, args, line, r_err_str)) == OK) {
			value = args;
		}
	} else if (id == "PackedFloat64Array") {
		Vector<double> args;
		if ((err = VariantParser::read_number_arguments(p_stream, args, line, r_err_str)) == OK) {
			value = args;
		}
	} else if (id == "PackedStringArray" || id == "PoolStringArray" || id == "StringArray") {
		err = read_packed_string_array(value, p_stream, line, r_err_str);
	} else if (id == "PackedVector2Array" || id == "PoolVector2Array" || id == "Vector2Array") {
		Vector<float> args;
		if ((err = VariantParser::read_number_arguments(p_stream, args, line, r_err_str)) == OK) {
			PackedVector2Array arr;
			build_vector_array<Vector2, 2>(args, arr);
			value = arr;
		}
	} else if (id == "PackedVector3Array" || id == "PoolVector3Array" || id == "Vector3Array") {
		Vector<float> args;
		if ((err = VariantParser::read_number_arguments(p_stream, args, line, r_err_str)) == OK) {
			PackedVector3Array arr;
			build_vector_array<Vector3, 3>(args, arr);
			value = arr;
		}
	} else if (id == "PackedVector4Array" || id == "PoolVector4Array" || id == "Vector4Array") {
		Vector<float> args;
		if ((err = VariantParser::read_number_arguments(p_stream, args, line, r_err_str)) == OK) {
			PackedVector4Array arr;
			build_vector_array<Vector4, 4>(args, arr);
			value = arr;
		}
	} else if (id == "PackedColorArray" || id == "PoolColorArray" || id == "ColorArray") {
		Vector<float> args;
		if ((err = VariantParser::read_number_arguments(p_stream, args, line, r_err_str)) == OK) {
			PackedColorArray arr;
			build_vector_array<Color, 4>(args, arr);
			value = arr;
		}
	} else {
		r_handled = false;
	}
	return err;
}

// NodePath, RID, Signal and Callable: written before their closing ")" is
// looked for, so a missing one leaves the value in place.
_NO_INLINE_ Error read_small_form(const String &id, VariantParser::Token &token, Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str, bool &r_handled) {
	r_handled = true;

	if (id == "NodePath") {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_PAREN_OPEN) {
			return parse_error(r_err_str, "Expected '('");
		}
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_STRING) {
			return parse_error(r_err_str, "Expected string as argument for NodePath()");
		}
		value = NodePath(String(token.value));
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_PAREN_CLOSE) {
			return parse_error(r_err_str, "Expected ')'");
		}
		return OK;
	}

	if (id == "RID") {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_PAREN_OPEN) {
			return parse_error(r_err_str, "Expected '('");
		}
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type == VariantParser::TOKEN_PAREN_CLOSE) {
			value = RID();
			return OK;
		}
		if (token.type != VariantParser::TOKEN_NUMBER) {
			return parse_error(r_err_str, "Expected number as argument or ')'");
		}
		value = RID::from_uint64(token.value.operator uint64_t());
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_PAREN_CLOSE) {
			return parse_error(r_err_str, "Expected ')'");
		}
		return OK;
	}

	if (id == "Signal" || id == "Callable") {
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_PAREN_OPEN) {
			return parse_error(r_err_str, "Expected '('");
		}
		if (id == "Signal") {
			value = Signal();
		} else {
			value = Callable();
		}
		VariantParser::get_token(p_stream, token, line, r_err_str);
		if (token.type != VariantParser::TOKEN_PAREN_CLOSE) {
			return parse_error(r_err_str, "Expected ')'");
		}
		return OK;
	}

	r_handled = false;
	return OK;
}

_NO_INLINE_ Error read_identifier_value(VariantParser::Token &token, Variant &value, VariantParser::Stream *p_stream, int &line, String &r_err_str, VariantParser::ResourceCallbacks *p_res_parser) {
	const String id = token.value;

	if (id == "true") {
		value = true;
		return OK;
	}
	if (id == "false") {
		value = false;
		return OK;
	}
	if (id == "null" || id == "nil") {
		value = Variant();
		return OK;
	}
	if (id == "inf") {
		value = std::numeric_limits<double>::infinity();
		return OK;
	}
	if (id == "-inf" || id == "inf_neg") {
		value = -std::numeric_limits<double>::infinity();
		return OK;
	}
	if (id == "nan") {
		value = std::numeric_limits<double>::quiet_NaN();
		return OK;
	}

	bool handled = false;
	Error err = read_math_form(id, value, p_stream, line, r_err_str, handled);
	if (handled) {
		return err;
	}
	err = read_small_form(id, token, value, p_stream, line, r_err_str, handled);
	if (handled) {
		return err;
	}
	err = read_packed_form(id, value, p_stream, line, r_err_str, handled);
	if (handled) {
		return err;
	}

	if (id == "Object") {
		return read_object_form(token, value, p_stream, line, r_err_str, p_res_parser);
	}
	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		return read_resource_form(id, token, value, p_stream, line, r_err_str, p_res_parser);
	}
	if (id == "Dictionary") {
		return read_typed_dictionary(token, value, p_stream, line, r_err_str, p_res_parser);
	}
	if (id == "Array") {
		return read_typed_array(token, value, p_stream, line, r_err_str, p_res_parser);
	}

	r_err_str = vformat("Unexpected identifier '%s'", id);
	return ERR_PARSE_ERROR;
}

} // namespace

template <typename T>
Error VariantParser::read_number_arguments(Stream *p_stream, Vector<T> &r_construct, int &line, String &r_err_str) {
	Token token;
	get_token(p_stream, token, line, r_err_str);
	if (token.type != TOKEN_PAREN_OPEN) {
		return parse_error(r_err_str, "Expected '(' in constructor");
	}

	get_token(p_stream, token, line, r_err_str);
	if (token.type == TOKEN_PAREN_CLOSE) {
		return OK;
	}
	return read_number_list(p_stream, token, r_construct, line, r_err_str, "Expected float in constructor");
}

template Error VariantParser::read_number_arguments<float>(Stream *p_stream, Vector<float> &r_construct, int &line, String &r_err_str);
template Error VariantParser::read_number_arguments<double>(Stream *p_stream, Vector<double> &r_construct, int &line, String &r_err_str);
template Error VariantParser::read_number_arguments<int32_t>(Stream *p_stream, Vector<int32_t> &r_construct, int &line, String &r_err_str);
template Error VariantParser::read_number_arguments<int64_t>(Stream *p_stream, Vector<int64_t> &r_construct, int &line, String &r_err_str);

Error VariantParser::read_byte_array_arguments(Stream *p_stream, Vector<uint8_t> &r_construct, int &line, String &r_err_str) {
	Token token;
	get_token(p_stream, token, line, r_err_str);
	if (token.type != TOKEN_PAREN_OPEN) {
		return parse_error(r_err_str, "Expected '(' in constructor");
	}

	get_token(p_stream, token, line, r_err_str);
	if (token.type == TOKEN_PAREN_CLOSE) {
		return OK;
	}

	if (token.type == TOKEN_STRING) {
		const CharBuffer encoded = String(token.value).to_ascii();
		const int64_t len = encoded.length();
		if (len > 0) {
			r_construct.resize((len / 4) * 3 + 1);
			size_t written = 0;
			if (CryptoCore::b64_decode(r_construct.ptrw(), r_construct.size(), &written, (const uint8_t *)encoded.get_data(), len) != OK) {
				r_construct.clear();
				return parse_error(r_err_str, "Invalid base64-encoded string");
			}
			r_construct.resize(written);
		}

		get_token(p_stream, token, line, r_err_str);
		if (token.type != TOKEN_PAREN_CLOSE) {
			return parse_error(r_err_str, "Expected ')' in constructor");
		}
		return OK;
	}

	double special = 0;
	if (token.type == TOKEN_NUMBER || token.type == TOKEN_IDENTIFIER) {
		if (token.type == TOKEN_IDENTIFIER && !special_float(token, special)) {
			return parse_error(r_err_str, "Expected number in constructor");
		}
		return read_number_list(p_stream, token, r_construct, line, r_err_str, "Expected number in constructor");
	}

	return parse_error(r_err_str, "Expected base64 string, or list of numbers in constructor");
}

Error VariantParser::read_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceCallbacks *p_res_parser) {
	switch (token.type) {
		case TOKEN_STRING:
		case TOKEN_STRING_NAME:
		case TOKEN_NUMBER:
		case TOKEN_COLOR: {
			value = token.value;
			return OK;
		}
		case TOKEN_BRACE_OPEN:
		case TOKEN_BRACKET_OPEN:
		case TOKEN_IDENTIFIER: {
			if (nesting_depth >= MAX_NESTING_DEPTH) {
				return parse_error(r_err_str, "Value nested too deeply");
			}
			NestingGuard guard;
			if (token.type == TOKEN_IDENTIFIER) {
				return read_identifier_value(token, value, p_stream, line, r_err_str, p_res_parser);
			}
			if (token.type == TOKEN_BRACE_OPEN) {
				Dictionary d;
				Error err = read_dictionary_body(d, p_stream, line, r_err_str, p_res_parser);
				if (err == OK) {
					value = d;
				}
				return err;
			}
			Array a;
			Error err = read_array_body(a, p_stream, line, r_err_str, p_res_parser);
			if (err == OK) {
				value = a;
			}
			return err;
		}
		default: {
			r_err_str = vformat("Expected value, got '%s'", String(token_display_names[token.type]));
			return ERR_PARSE_ERROR;
		}
	}
}

Error VariantParser::read_dictionary_body(Dictionary &object, Stream *p_stream, int &line, String &r_err_str, ResourceCallbacks *p_res_parser) {
	bool at_key = true;
	bool need_comma = false;
	Variant key;
	Token token;

	while (true) {
		if (p_stream->at_end()) {
			r_err_str = "Unexpected EOF while parsing dictionary";
			return ERR_FILE_CORRUPT;
		}

		Error err = get_token(p_stream, token, line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (at_key) {
			if (token.type == TOKEN_BRACE_CLOSE) {
				return OK;
			}

			if (need_comma) {
				if (token.type != TOKEN_COMMA) {
					return parse_error(r_err_str, "Expected '}' or ','");
				}
				need_comma = false;
				continue;
			}

			err = read_value(token, key, p_stream, line, r_err_str, p_res_parser);
			if (err != OK) {
				return err;
			}

			get_token(p_stream, token, line, r_err_str);
			if (token.type != TOKEN_COLON) {
				return parse_error(r_err_str, "Expected ':'");
			}
			at_key = false;
		} else {
			Variant v;
			err = read_value(token, v, p_stream, line, r_err_str, p_res_parser);
			// A reference to a missing resource still gives an entry.
			if (err != OK && err != ERR_FILE_MISSING_DEPENDENCIES) {
				return err;
			}
			object[key] = v;
			need_comma = true;
			at_key = true;
		}
	}
}

Error VariantParser::read_array_body(Array &array, Stream *p_stream, int &line, String &r_err_str, ResourceCallbacks *p_res_parser) {
	Token token;
	bool need_comma = false;

	while (true) {
		if (p_stream->at_end()) {
			r_err_str = "Unexpected EOF while parsing array";
			return ERR_FILE_CORRUPT;
		}

		Error err = get_token(p_stream, token, line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (token.type == TOKEN_BRACKET_CLOSE) {
			return OK;
		}

		if (need_comma) {
			if (token.type != TOKEN_COMMA) {
				return parse_error(r_err_str, "Expected ','");
			}
			need_comma = false;
			continue;
		}

		Variant v;
		err = read_value(token, v, p_stream, line, r_err_str, p_res_parser);
		if (err != OK) {
			return err;
		}
		array.push_back(v);
		need_comma = true;
	}
}
