#include "core/extension/extension_api_dump.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/doc/doc_data.h"
#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/json.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/method_info.h"
#include "core/object/property_info.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_parser.h"
#include "core/version.h"

// Description.

static const char *const _build_config_names[4] = { "float_32", "float_64", "double_32", "double_64" };

// The metadata names, indexed by the code of a bound argument.
static const char *const _argument_meta_names[] = {
	"none",
	"int8",
	"int16",
	"int32",
	"int64",
	"uint8",
	"uint16",
	"uint32",
	"uint64",
	"float",
	"double",
	"char16",
	"char32",
	"required",
};
static constexpr int _argument_meta_count = sizeof(_argument_meta_names) / sizeof(_argument_meta_names[0]);

static String _meta_name(int p_meta) {
	ERR_FAIL_INDEX_V(p_meta, _argument_meta_count, String());
	return _argument_meta_names[p_meta];
}

// The default value and constant texts are those of the text resource format.
static String _variant_text(const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text, nullptr, nullptr, true);
	return text;
}

static Array _hash_array(const Vector<uint32_t> &p_hashes) {
	Array array;
	for (const uint32_t hash : p_hashes) {
		array.push_back((int64_t)hash);
	}
	return array;
}

// Documentation.

static NRExtensionAPIDump::DocDataSource _doc_data_source = nullptr;

void NRExtensionAPIDump::set_doc_data_source(DocDataSource p_source) {
	_doc_data_source = p_source;
}

// The reference keeps descriptions as written in its files: indented and
// possibly with carriage returns.
String NRExtensionAPIDump::clean_doc_description(const String &p_description) {
	return p_description.dedent().remove_char('\r').strip_edges();
}

// Puts "description" from the first entry of the documented list with the
// same name; nothing when there is no documentation or no such entry.
template <typename T>
static void _describe(Dictionary &r_dict, const DocData::ClassDoc *p_doc, Vector<T> DocData::ClassDoc::*p_list, const String &p_name) {
	if (p_doc == nullptr) {
		return;
	}
	for (const T &entry : p_doc->*p_list) {
		if (entry.name == p_name) {
			r_dict["description"] = NRExtensionAPIDump::clean_doc_description(entry.description);
			return;
		}
	}
}

static void _describe_enum(Dictionary &r_dict, const DocData::ClassDoc *p_doc, const String &p_enum) {
	if (p_doc == nullptr) {
		return;
	}
	const DocData::EnumDoc *doc = p_doc->enums.getptr(p_enum);
	if (doc) {
		r_dict["description"] = NRExtensionAPIDump::clean_doc_description(doc->description);
	}
}

static void _describe_class(Dictionary &r_dict, const DocData::ClassDoc *p_doc) {
	if (p_doc == nullptr) {
		return;
	}
	r_dict["brief_description"] = NRExtensionAPIDump::clean_doc_description(p_doc->brief_description);
	r_dict["description"] = NRExtensionAPIDump::clean_doc_description(p_doc->description);
}

// Operators are documented as "operator <name>"; a binary one also by the
// type of its right operand, its first documented argument.
static void _describe_operator(Dictionary &r_dict, const DocData::ClassDoc *p_doc, const String &p_name, bool p_unary, const String &p_right_type) {
	if (p_doc == nullptr) {
		return;
	}
	const String doc_name = "operator " + p_name;
	for (const DocData::MethodDoc &op : p_doc->operators) {
		if (op.name != doc_name) {
			continue;
		}
		if (p_unary || (!op.arguments.is_empty() && op.arguments[0].type == p_right_type)) {
			r_dict["description"] = NRExtensionAPIDump::clean_doc_description(op.description);
			return;
		}
	}
}

// Constructors have no names: they are told apart by their argument types.
static void _describe_constructor(Dictionary &r_dict, const DocData::ClassDoc *p_doc, const Array &p_arguments) {
	if (p_doc == nullptr) {
		return;
	}
	for (const DocData::MethodDoc &constructor : p_doc->constructors) {
		if (constructor.arguments.size() != p_arguments.size()) {
			continue;
		}
		bool matches = true;
		for (int i = 0; i < p_arguments.size() && matches; i++) {
			const Dictionary arg = p_arguments[i];
			matches = constructor.arguments[i].type == String(arg["type"]);
		}
		if (matches) {
			r_dict["description"] = NRExtensionAPIDump::clean_doc_description(constructor.description);
			return;
		}
	}
}

String NRExtensionAPIDump::builtin_type_name(Variant::Type p_type) {
	if (p_type == Variant::NIL) {
		return "Variant";
	}
	return Variant::get_type_name(p_type);
}

String NRExtensionAPIDump::property_type_name(const PropertyInfo &p_info) {
	if (p_info.type == Variant::INT && p_info.hint == PROPERTY_HINT_INT_IS_POINTER) {
		if (p_info.hint_string.is_empty()) {
			return "void*";
		}
		return p_info.hint_string + "*";
	}
	if (p_info.type == Variant::ARRAY && p_info.hint == PROPERTY_HINT_ARRAY_TYPE) {
		return String("typedarray::") + p_info.hint_string;
	}
	if (p_info.type == Variant::DICTIONARY && p_info.hint == PROPERTY_HINT_DICTIONARY_TYPE) {
		return String("typeddictionary::") + p_info.hint_string;
	}
	if (p_info.type == Variant::INT && (p_info.usage & PROPERTY_USAGE_CLASS_IS_ENUM)) {
		return String("enum::") + String(p_info.class_name);
	}
	if (p_info.type == Variant::INT && (p_info.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD)) {
		return String("bitfield::") + String(p_info.class_name);
	}
	if (p_info.type == Variant::INT && (p_info.usage & PROPERTY_USAGE_ARRAY)) {
		return "int";
	}
	if (p_info.class_name != StringName()) {
		return p_info.class_name;
	}
	if (p_info.hint == PROPERTY_HINT_RESOURCE_TYPE) {
		return p_info.hint_string;
	}
	if (p_info.type == Variant::NIL) {
		return (p_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT) ? "Variant" : "void";
	}
	return Variant::get_type_name(p_info.type);
}

static Dictionary _make_header() {
	Dictionary header;
	header["version_major"] = VERSION_MAJOR;
	header["version_minor"] = VERSION_MINOR;
	header["version_patch"] = VERSION_PATCH;
	header["version_status"] = VERSION_STATUS;
	header["version_build"] = VERSION_BUILD;
	header["version_full_name"] = vformat("%s Engine v%d.%d.%d.%s.%s", VERSION_NAME, VERSION_MAJOR, VERSION_MINOR, VERSION_PATCH, VERSION_STATUS, VERSION_BUILD);
	header["precision"] = sizeof(real_t) == sizeof(double) ? "double" : "single";
	return header;
}

// Byte sizes of the built-in types in the four build configurations, in
// type order, then the Variant itself. What extensions built for another
// configuration must allocate, so these are the sizes of those builds, not
// of this one.
static Array _make_builtin_class_sizes() {
	struct SizeRow {
		Variant::Type type;
		int sizes[4];
	};
	static const SizeRow rows[] = {
		{ Variant::NIL, { 0, 0, 0, 0 } },
		{ Variant::BOOL, { 1, 1, 1, 1 } },
		{ Variant::INT, { 8, 8, 8, 8 } },
		{ Variant::FLOAT, { 8, 8, 8, 8 } },
		{ Variant::STRING, { 4, 8, 4, 8 } },
		{ Variant::VECTOR2, { 8, 8, 16, 16 } },
		{ Variant::VECTOR2I, { 8, 8, 8, 8 } },
		{ Variant::RECT2, { 16, 16, 32, 32 } },
		{ Variant::RECT2I, { 16, 16, 16, 16 } },
		{ Variant::VECTOR3, { 12, 12, 24, 24 } },
		{ Variant::VECTOR3I, { 12, 12, 12, 12 } },
		{ Variant::TRANSFORM2D, { 24, 24, 48, 48 } },
		{ Variant::VECTOR4, { 16, 16, 32, 32 } },
		{ Variant::VECTOR4I, { 16, 16, 16, 16 } },
		{ Variant::PLANE, { 16, 16, 32, 32 } },
		{ Variant::QUATERNION, { 16, 16, 32, 32 } },
		{ Variant::AABB, { 24, 24, 48, 48 } },
		{ Variant::BASIS, { 36, 36, 72, 72 } },
		{ Variant::TRANSFORM3D, { 48, 48, 96, 96 } },
		{ Variant::PROJECTION, { 64, 64, 128, 128 } },
		{ Variant::COLOR, { 16, 16, 16, 16 } },
		{ Variant::STRING_NAME, { 4, 8, 4, 8 } },
		{ Variant::NODE_PATH, { 4, 8, 4, 8 } },
		{ Variant::RID, { 8, 8, 8, 8 } },
		{ Variant::OBJECT, { 4, 8, 4, 8 } },
		{ Variant::CALLABLE, { 16, 16, 16, 16 } },
		{ Variant::SIGNAL, { 16, 16, 16, 16 } },
		{ Variant::DICTIONARY, { 4, 8, 4, 8 } },
		{ Variant::ARRAY, { 4, 8, 4, 8 } },
		{ Variant::PACKED_BYTE_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_INT32_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_INT64_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_FLOAT32_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_FLOAT64_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_STRING_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_VECTOR2_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_VECTOR3_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_COLOR_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::PACKED_VECTOR4_ARRAY, { 8, 16, 8, 16 } },
		{ Variant::VARIANT_MAX, { 24, 24, 40, 40 } },
	};

	Array result;
	for (int config = 0; config < 4; config++) {
		Dictionary d;
		d["build_configuration"] = _build_config_names[config];
		Array sizes;
		for (const SizeRow &row : rows) {
			Dictionary s;
			s["name"] = row.type == Variant::VARIANT_MAX ? String("Variant") : Variant::get_type_name(row.type);
			s["size"] = row.sizes[config];
			sizes.push_back(s);
		}
		d["sizes"] = sizes;
		result.push_back(d);
	}
	return result;
}

// Member layouts of the value types; an offset is the sum of the sizes of
// the members before it.
static Array _make_builtin_class_member_offsets() {
	struct MemberRow {
		Variant::Type type;
		const char *member;
		const char *meta[4];
		int size[4];
	};
#define REAL_META \
	{ "float", "float", "double", "double" }
#define REAL_SIZE \
	{ 4, 4, 8, 8 }
#define SAME_META(m_name) \
	{ m_name, m_name, m_name, m_name }
#define SAME_SIZE(m_size) \
	{ m_size, m_size, m_size, m_size }
	static const MemberRow rows[] = {
		{ Variant::VECTOR2, "x", REAL_META, REAL_SIZE },
		{ Variant::VECTOR2, "y", REAL_META, REAL_SIZE },
		{ Variant::VECTOR2I, "x", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::VECTOR2I, "y", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::RECT2, "position", SAME_META("Vector2"), { 8, 8, 16, 16 } },
		{ Variant::RECT2, "size", SAME_META("Vector2"), { 8, 8, 16, 16 } },
		{ Variant::RECT2I, "position", SAME_META("Vector2i"), SAME_SIZE(8) },
		{ Variant::RECT2I, "size", SAME_META("Vector2i"), SAME_SIZE(8) },
		{ Variant::VECTOR3, "x", REAL_META, REAL_SIZE },
		{ Variant::VECTOR3, "y", REAL_META, REAL_SIZE },
		{ Variant::VECTOR3, "z", REAL_META, REAL_SIZE },
		{ Variant::VECTOR3I, "x", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::VECTOR3I, "y", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::VECTOR3I, "z", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::TRANSFORM2D, "x", SAME_META("Vector2"), { 8, 8, 16, 16 } },
		{ Variant::TRANSFORM2D, "y", SAME_META("Vector2"), { 8, 8, 16, 16 } },
		{ Variant::TRANSFORM2D, "origin", SAME_META("Vector2"), { 8, 8, 16, 16 } },
		{ Variant::VECTOR4, "x", REAL_META, REAL_SIZE },
		{ Variant::VECTOR4, "y", REAL_META, REAL_SIZE },
		{ Variant::VECTOR4, "z", REAL_META, REAL_SIZE },
		{ Variant::VECTOR4, "w", REAL_META, REAL_SIZE },
		{ Variant::VECTOR4I, "x", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::VECTOR4I, "y", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::VECTOR4I, "z", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::VECTOR4I, "w", SAME_META("int32"), SAME_SIZE(4) },
		{ Variant::PLANE, "normal", SAME_META("Vector3"), { 12, 12, 24, 24 } },
		{ Variant::PLANE, "d", REAL_META, REAL_SIZE },
		{ Variant::QUATERNION, "x", REAL_META, REAL_SIZE },
		{ Variant::QUATERNION, "y", REAL_META, REAL_SIZE },
		{ Variant::QUATERNION, "z", REAL_META, REAL_SIZE },
		{ Variant::QUATERNION, "w", REAL_META, REAL_SIZE },
		{ Variant::AABB, "position", SAME_META("Vector3"), { 12, 12, 24, 24 } },
		{ Variant::AABB, "size", SAME_META("Vector3"), { 12, 12, 24, 24 } },
		{ Variant::BASIS, "x", SAME_META("Vector3"), { 12, 12, 24, 24 } },
		{ Variant::BASIS, "y", SAME_META("Vector3"), { 12, 12, 24, 24 } },
		{ Variant::BASIS, "z", SAME_META("Vector3"), { 12, 12, 24, 24 } },
		{ Variant::TRANSFORM3D, "basis", SAME_META("Basis"), { 36, 36, 72, 72 } },
		{ Variant::TRANSFORM3D, "origin", SAME_META("Vector3"), { 12, 12, 24, 24 } },
		{ Variant::PROJECTION, "x", SAME_META("Vector4"), { 16, 16, 32, 32 } },
		{ Variant::PROJECTION, "y", SAME_META("Vector4"), { 16, 16, 32, 32 } },
		{ Variant::PROJECTION, "z", SAME_META("Vector4"), { 16, 16, 32, 32 } },
		{ Variant::PROJECTION, "w", SAME_META("Vector4"), { 16, 16, 32, 32 } },
		{ Variant::COLOR, "r", SAME_META("float"), SAME_SIZE(4) },
		{ Variant::COLOR, "g", SAME_META("float"), SAME_SIZE(4) },
		{ Variant::COLOR, "b", SAME_META("float"), SAME_SIZE(4) },
		{ Variant::COLOR, "a", SAME_META("float"), SAME_SIZE(4) },
		{ Variant::NIL, nullptr, SAME_META(nullptr), SAME_SIZE(0) },
	};
#undef REAL_META
#undef REAL_SIZE
#undef SAME_META
#undef SAME_SIZE

	Array result;
	for (int config = 0; config < 4; config++) {
		Dictionary d;
		d["build_configuration"] = _build_config_names[config];
		Array classes;
		Variant::Type current = Variant::NIL;
		Dictionary class_dict;
		Array members;
		int offset = 0;
		for (const MemberRow &row : rows) {
			if (row.type != current) {
				if (current != Variant::NIL) {
					class_dict["members"] = members;
					classes.push_back(class_dict);
				}
				if (row.type == Variant::NIL) {
					break;
				}
				current = row.type;
				class_dict = Dictionary();
				class_dict["name"] = Variant::get_type_name(row.type);
				members = Array();
				offset = 0;
			}
			Dictionary member;
			member["member"] = row.member;
			member["offset"] = offset;
			member["meta"] = row.meta[config];
			members.push_back(member);
			offset += row.size[config];
		}
		d["classes"] = classes;
		result.push_back(d);
	}
	return result;
}

static Array _make_utility_functions(const DocData::ClassDoc *p_global_doc) {
	static const char *const categories[] = { "math", "random", "general" };

	Array result;
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	for (const StringName &name : names) {
		Dictionary func;
		func["name"] = String(name);
		if (Variant::has_utility_function_return_value(name)) {
			func["return_type"] = NRExtensionAPIDump::builtin_type_name(Variant::get_utility_function_return_type(name));
		}
		const int category = Variant::get_utility_function_type(name);
		if (category >= 0 && category < 3) {
			func["category"] = categories[category];
		}
		const bool vararg = Variant::is_utility_function_vararg(name);
		func["is_vararg"] = vararg;
		func["hash"] = (int64_t)Variant::get_utility_function_hash(name);

		Array arguments;
		const int argcount = Variant::get_utility_function_argument_count(name);
		for (int i = 0; i < argcount; i++) {
			Dictionary arg;
			arg["name"] = vararg ? "arg" + String::num_int64(i + 1) : Variant::get_utility_function_argument_name(name, i);
			arg["type"] = NRExtensionAPIDump::builtin_type_name(Variant::get_utility_function_argument_type(name, i));
			arguments.push_back(arg);
		}
		if (!arguments.is_empty()) {
			func["arguments"] = arguments;
		}
		_describe(func, p_global_doc, &DocData::ClassDoc::methods, String(name));
		result.push_back(func);
	}
	return result;
}

static bool _is_unary_operator(int p_op) {
	return p_op == Variant::OP_NEGATE || p_op == Variant::OP_POSITIVE || p_op == Variant::OP_BIT_NEGATE || p_op == Variant::OP_NOT;
}

static Array _make_builtin_classes(const DocData *p_docs) {
	Array result;
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		if (i == Variant::OBJECT) {
			continue;
		}
		const Variant::Type type = Variant::Type(i);

		Dictionary d;
		d["name"] = Variant::get_type_name(type);
		if (Variant::has_indexing(type)) {
			d["indexing_return_type"] = NRExtensionAPIDump::builtin_type_name(Variant::get_indexed_element_type(type));
		}
		d["is_keyed"] = Variant::is_keyed(type);

		const DocData::ClassDoc *builtin_doc = nullptr;
		if (p_docs && type != Variant::NIL) {
			const String type_name = Variant::get_type_name(type);
			builtin_doc = p_docs->class_list.getptr(type_name);
			CRASH_COND_MSG(!builtin_doc, vformat("Could not find '%s' in DocData.", type_name));
		}

		{
			List<StringName> member_names;
			Variant::get_member_list(type, &member_names);
			Array members;
			for (const StringName &member_name : member_names) {
				Dictionary member;
				member["name"] = String(member_name);
				member["type"] = NRExtensionAPIDump::builtin_type_name(Variant::get_member_type(type, member_name));
				_describe(member, builtin_doc, &DocData::ClassDoc::properties, String(member_name));
				members.push_back(member);
			}
			if (!members.is_empty()) {
				d["members"] = members;
			}
		}

		{
			List<StringName> constant_names;
			Variant::get_constants_for_type(type, &constant_names);
			Array constants;
			for (const StringName &constant_name : constant_names) {
				Dictionary constant;
				constant["name"] = String(constant_name);
				const Variant value = Variant::get_constant_value(type, constant_name);
				constant["type"] = NRExtensionAPIDump::builtin_type_name(value.get_type());
				constant["value"] = _variant_text(value);
				_describe(constant, builtin_doc, &DocData::ClassDoc::constants, String(constant_name));
				constants.push_back(constant);
			}
			if (!constants.is_empty()) {
				d["constants"] = constants;
			}
		}

		{
			List<StringName> enum_names;
			Variant::get_enums_for_type(type, &enum_names);
			Array enums;
			for (const StringName &enum_name : enum_names) {
				Dictionary enum_entry;
				enum_entry["name"] = String(enum_name);
				List<StringName> member_names;
				Variant::get_enumerations_for_enum(type, enum_name, &member_names);
				Array values;
				for (const StringName &member_name : member_names) {
					Dictionary value;
					value["name"] = String(member_name);
					value["value"] = Variant::get_enum_value(type, enum_name, member_name);
					_describe(value, builtin_doc, &DocData::ClassDoc::constants, String(member_name));
					values.push_back(value);
				}
				_describe_enum(enum_entry, builtin_doc, String(enum_name));
				if (!values.is_empty()) {
					enum_entry["values"] = values;
				}
				enums.push_back(enum_entry);
			}
			if (!enums.is_empty()) {
				d["enums"] = enums;
			}
		}

		{
			Array operators;
			for (int r = 0; r < Variant::VARIANT_MAX; r++) {
				for (int op = 0; op < Variant::OP_MAX; op++) {
					const Variant::Type return_type = Variant::get_operator_return_type(Variant::Operator(op), type, Variant::Type(r));
					if (return_type == Variant::NIL) {
						continue;
					}
					Dictionary entry;
					entry["name"] = Variant::get_operator_name(Variant::Operator(op));
					if (!_is_unary_operator(op)) {
						entry["right_type"] = NRExtensionAPIDump::builtin_type_name(Variant::Type(r));
					}
					entry["return_type"] = NRExtensionAPIDump::builtin_type_name(return_type);
					_describe_operator(entry, builtin_doc, Variant::get_operator_name(Variant::Operator(op)), _is_unary_operator(op), NRExtensionAPIDump::builtin_type_name(Variant::Type(r)));
					operators.push_back(entry);
				}
			}
			if (!operators.is_empty()) {
				d["operators"] = operators;
			}
		}

		{
			List<StringName> method_names;
			Variant::get_builtin_method_list(type, &method_names);
			Array methods;
			for (const StringName &method_name : method_names) {
				Dictionary method;
				method["name"] = String(method_name);
				if (Variant::has_builtin_method_return_value(type, method_name)) {
					method["return_type"] = NRExtensionAPIDump::builtin_type_name(Variant::get_builtin_method_return_type(type, method_name));
				}
				method["is_vararg"] = Variant::is_builtin_method_vararg(type, method_name);
				method["is_const"] = Variant::is_builtin_method_const(type, method_name);
				method["is_static"] = Variant::is_builtin_method_static(type, method_name);
				method["hash"] = (int64_t)Variant::get_builtin_method_hash(type, method_name);
				const Vector<uint32_t> compat_hashes = Variant::get_builtin_method_compatibility_hashes(type, method_name);
				if (!compat_hashes.is_empty()) {
					method["hash_compatibility"] = _hash_array(compat_hashes);
				}

				const Vector<Variant> default_args = Variant::get_builtin_method_default_arguments(type, method_name);
				const int argcount = Variant::get_builtin_method_argument_count(type, method_name);
				const int first_default = argcount - default_args.size();
				Array arguments;
				for (int j = 0; j < argcount; j++) {
					Dictionary arg;
					arg["name"] = Variant::get_builtin_method_argument_name(type, method_name, j);
					arg["type"] = NRExtensionAPIDump::builtin_type_name(Variant::get_builtin_method_argument_type(type, method_name, j));
					if (j >= first_default) {
						arg["default_value"] = _variant_text(default_args[j - first_default]);
					}
					arguments.push_back(arg);
				}
				if (!arguments.is_empty()) {
					method["arguments"] = arguments;
				}
				_describe(method, builtin_doc, &DocData::ClassDoc::methods, String(method_name));
				methods.push_back(method);
			}
			if (!methods.is_empty()) {
				d["methods"] = methods;
			}
		}

		{
			Array constructors;
			const int count = Variant::get_constructor_count(type);
			for (int j = 0; j < count; j++) {
				Dictionary constructor;
				constructor["index"] = j;
				Array arguments;
				const int argcount = Variant::get_constructor_argument_count(type, j);
				for (int k = 0; k < argcount; k++) {
					Dictionary arg;
					arg["name"] = Variant::get_constructor_argument_name(type, j, k);
					arg["type"] = NRExtensionAPIDump::builtin_type_name(Variant::get_constructor_argument_type(type, j, k));
					arguments.push_back(arg);
				}
				if (!arguments.is_empty()) {
					constructor["arguments"] = arguments;
				}
				_describe_constructor(constructor, builtin_doc, arguments);
				constructors.push_back(constructor);
			}
			if (!constructors.is_empty()) {
				d["constructors"] = constructors;
			}
		}

		d["has_destructor"] = Variant::has_destructor(type);
		_describe_class(d, builtin_doc);
		result.push_back(d);
	}
	return result;
}

// A return value or argument: "name" (arguments only), "type", "meta".
static Dictionary _make_argument(const PropertyInfo &p_info, int p_meta, bool p_with_name) {
	Dictionary arg;
	if (p_with_name) {
		arg["name"] = p_info.name;
	}
	arg["type"] = NRExtensionAPIDump::property_type_name(p_info);
	if (p_meta > 0) {
		arg["meta"] = _meta_name(p_meta);
	}
	return arg;
}

static Dictionary _make_virtual_method(const StringName &p_class, const MethodInfo &p_info) {
	Dictionary d;
	d["name"] = p_info.name;
	d["is_const"] = (p_info.flags & METHOD_FLAG_CONST) != 0;
	d["is_static"] = (p_info.flags & METHOD_FLAG_STATIC) != 0;
	d["is_required"] = (p_info.flags & METHOD_FLAG_VIRTUAL_REQUIRED) != 0;
	d["is_vararg"] = false;
	d["is_virtual"] = true;
	d["hash"] = (int64_t)p_info.signature_hash();
	const Vector<uint32_t> compat_hashes = ClassDB::get_virtual_method_compatibility_hashes(p_class, p_info.name);
	if (!compat_hashes.is_empty()) {
		d["hash_compatibility"] = _hash_array(compat_hashes);
	}

	if (p_info.return_value.type != Variant::NIL || (p_info.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
		d["return_value"] = _make_argument(p_info.return_value, p_info.get_argument_meta(-1), false);
	}
	Array arguments;
	for (int i = 0; i < p_info.arguments.size(); i++) {
		arguments.push_back(_make_argument(p_info.arguments[i], p_info.get_argument_meta(i), true));
	}
	if (!arguments.is_empty()) {
		d["arguments"] = arguments;
	}
	return d;
}

static Dictionary _make_bound_method(const StringName &p_class, const MethodBind *p_method) {
	Dictionary d;
	d["name"] = String(p_method->get_name());
	d["is_const"] = p_method->is_const();
	d["is_vararg"] = p_method->is_vararg();
	d["is_static"] = p_method->is_static();
	d["is_virtual"] = false;
	d["hash"] = (int64_t)p_method->get_hash();

	// Hashes of the interface's own earlier method forms would follow here;
	// that table does not exist yet.
	const Vector<uint32_t> compat_hashes = ClassDB::get_method_compatibility_hashes(p_class, p_method->get_name());
	if (!compat_hashes.is_empty()) {
		d["hash_compatibility"] = _hash_array(compat_hashes);
	}

	if (p_method->has_return()) {
		d["return_value"] = _make_argument(p_method->get_return_info(), p_method->get_argument_meta(-1), false);
	}

	const int argcount = p_method->get_argument_count();
	const Vector<Variant> &default_args = p_method->get_default_arguments();
	const int first_default = argcount - p_method->get_default_argument_count();
	Array arguments;
	for (int i = 0; i < argcount; i++) {
		Dictionary arg = _make_argument(p_method->get_argument_info(i), p_method->get_argument_meta(i), true);
		if (i >= first_default) {
			arg["default_value"] = _variant_text(default_args[i - first_default]);
		}
		arguments.push_back(arg);
	}
	if (!arguments.is_empty()) {
		d["arguments"] = arguments;
	}
	return d;
}

static Dictionary _make_class(const StringName &p_class, const DocData *p_docs) {
	static const char *const api_names[] = { "core", "editor", "extension", "editor_extension" };

	Dictionary d;
	d["name"] = String(p_class);
	d["is_refcounted"] = ClassDB::is_parent_class(p_class, "RefCounted");
	d["is_instantiable"] = ClassDB::can_instantiate(p_class);
	const StringName parent = ClassDB::get_parent_class(p_class);
	if (parent != StringName()) {
		d["inherits"] = String(parent);
	}
	const ClassDB::APIType api = ClassDB::get_api_type(p_class);
	// Every listed class is registered, so its API type is one of the four.
	ERR_FAIL_UNSIGNED_INDEX_V((uint32_t)api, 4u, d);
	d["api_type"] = api_names[api];

	const DocData::ClassDoc *class_doc = nullptr;
	if (p_docs) {
		class_doc = p_docs->class_list.getptr(String(p_class));
		CRASH_COND_MSG(!class_doc, vformat("Could not find '%s' in DocData.", String(p_class)));
	}

	{
		List<String> constant_names;
		ClassDB::get_integer_constant_list(p_class, &constant_names, true);
		Array constants;
		for (const String &constant_name : constant_names) {
			if (ClassDB::get_integer_constant_enum(p_class, constant_name) != StringName()) {
				continue; // Listed with its enumeration.
			}
			Dictionary constant;
			constant["name"] = constant_name;
			constant["value"] = ClassDB::get_integer_constant(p_class, constant_name);
			_describe(constant, class_doc, &DocData::ClassDoc::constants, constant_name);
			constants.push_back(constant);
		}
		if (!constants.is_empty()) {
			d["constants"] = constants;
		}
	}

	{
		List<StringName> enum_names;
		ClassDB::get_enum_list(p_class, &enum_names, true);
		Array enums;
		for (const StringName &enum_name : enum_names) {
			Dictionary e;
			e["name"] = String(enum_name);
			e["is_bitfield"] = ClassDB::is_enum_bitfield(p_class, enum_name);
			List<StringName> value_names;
			ClassDB::get_enum_constants(p_class, enum_name, &value_names, true);
			Array values;
			for (const StringName &value_name : value_names) {
				Dictionary value;
				value["name"] = String(value_name);
				value["value"] = ClassDB::get_integer_constant(p_class, value_name);
				_describe(value, class_doc, &DocData::ClassDoc::constants, String(value_name));
				values.push_back(value);
			}
			e["values"] = values;
			_describe_enum(e, class_doc, String(enum_name));
			enums.push_back(e);
		}
		if (!enums.is_empty()) {
			d["enums"] = enums;
		}
	}

	{
		List<MethodInfo> method_list;
		ClassDB::get_method_list(p_class, &method_list, true);
		Array methods;
		for (const MethodInfo &info : method_list) {
			if ((info.flags & METHOD_FLAG_VIRTUAL) && !(info.flags & METHOD_FLAG_OBJECT_CORE)) {
				Dictionary method = _make_virtual_method(p_class, info);
				_describe(method, class_doc, &DocData::ClassDoc::methods, info.name);
				methods.push_back(method);
				continue;
			}
			if (info.flags & METHOD_FLAG_VIRTUAL) {
				continue;
			}
			if (info.name.begins_with("_")) {
				continue;
			}
			const MethodBind *method = ClassDB::get_method(p_class, info.name);
			if (method) {
				Dictionary bound = _make_bound_method(p_class, method);
				_describe(bound, class_doc, &DocData::ClassDoc::methods, info.name);
				methods.push_back(bound);
			}
		}
		if (!methods.is_empty()) {
			d["methods"] = methods;
		}
	}

	{
		List<MethodInfo> signal_list;
		ClassDB::get_signal_list(p_class, &signal_list, true);
		Array signals;
		for (const MethodInfo &info : signal_list) {
			if (info.name.begins_with("_")) {
				continue;
			}
			Dictionary signal;
			signal["name"] = info.name;
			Array arguments;
			for (int i = 0; i < info.arguments.size(); i++) {
				arguments.push_back(_make_argument(info.arguments[i], info.get_argument_meta(i), true));
			}
			if (!arguments.is_empty()) {
				signal["arguments"] = arguments;
			}
			_describe(signal, class_doc, &DocData::ClassDoc::signals, info.name);
			signals.push_back(signal);
		}
		if (!signals.is_empty()) {
			d["signals"] = signals;
		}
	}

	{
		List<PropertyInfo> property_list;
		ClassDB::get_property_list(p_class, &property_list, true);
		Array properties;
		for (const PropertyInfo &info : property_list) {
			if (info.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
				continue;
			}
			if ((info.usage & PROPERTY_USAGE_ARRAY) && info.type == Variant::NIL) {
				continue;
			}
			if (info.name.begins_with("_") || info.name.find_char('/') != -1) {
				continue;
			}
			Dictionary property;
			property["type"] = NRExtensionAPIDump::property_type_name(info);
			property["name"] = info.name;
			const StringName setter = ClassDB::class_get_property_setter(p_class, info.name);
			if (setter != StringName()) {
				property["setter"] = String(setter);
			}
			const StringName getter = ClassDB::class_get_property_getter(p_class, info.name);
			if (getter != StringName()) {
				property["getter"] = String(getter);
			}
			const int index = ClassDB::get_property_index(p_class, info.name);
			if (index != -1) {
				property["index"] = index;
			}
			_describe(property, class_doc, &DocData::ClassDoc::properties, info.name);
			properties.push_back(property);
		}
		if (!properties.is_empty()) {
			d["properties"] = properties;
		}
	}
	_describe_class(d, class_doc);
	return d;
}

static Array _make_classes(const DocData *p_docs) {
	LocalVector<StringName> class_list;
	ClassDB::get_class_list(class_list);
	Array result;
	for (const StringName &class_name : class_list) {
		if (!ClassDB::is_class_exposed(class_name)) {
			continue;
		}
		result.push_back(_make_class(class_name, p_docs));
	}
	return result;
}

static Array _make_native_structures() {
	List<StringName> struct_names;
	ClassDB::get_native_struct_list(&struct_names);
	LocalVector<String> sorted;
	for (const StringName &name : struct_names) {
		sorted.push_back(name);
	}
	SortArray<String> sorter;
	sorter.sort(sorted.ptr(), sorted.size());

	Array result;
	for (const String &name : sorted) {
		Dictionary d;
		d["name"] = name;
		d["format"] = ClassDB::get_native_struct_code(name);
		result.push_back(d);
	}
	return result;
}

// A constant of an enumeration is listed only among that enumeration's
// values; the enumerations follow the order in which their first constant
// stands in the table.
struct _GlobalEnumValue {
	String name;
	int64_t value = 0;
};

static void _make_global_constants_and_enums(Dictionary &r_api, const DocData::ClassDoc *p_global_doc) {
	Array constants;
	HashMap<String, List<_GlobalEnumValue>> enum_values;
	HashMap<String, bool> enum_bitfields;
	for (int i = 0; i < CoreConstants::get_global_constant_count(); i++) {
		const String name = CoreConstants::get_global_constant_name(i);
		const int64_t value = CoreConstants::get_global_constant_value(i);
		const String enum_name = CoreConstants::get_global_constant_enum(i);
		const bool is_bitfield = CoreConstants::is_global_constant_bitfield(i);
		if (enum_name.is_empty()) {
			Dictionary d;
			d["name"] = name;
			d["value"] = value;
			d["is_bitfield"] = is_bitfield;
			_describe(d, p_global_doc, &DocData::ClassDoc::constants, name);
			constants.push_back(d);
		} else {
			enum_values[enum_name].push_back({ name, value });
			enum_bitfields[enum_name] = is_bitfield;
		}
	}
	r_api["global_constants"] = constants;

	Array enums;
	for (const KeyValue<String, List<_GlobalEnumValue>> &E : enum_values) {
		Dictionary d;
		d["name"] = E.key;
		d["is_bitfield"] = enum_bitfields[E.key];
		_describe_enum(d, p_global_doc, E.key);
		Array values;
		for (const _GlobalEnumValue &F : E.value) {
			Dictionary v;
			v["name"] = F.name;
			v["value"] = F.value;
			_describe(v, p_global_doc, &DocData::ClassDoc::constants, F.name);
			values.push_back(v);
		}
		d["values"] = values;
		enums.push_back(d);
	}
	r_api["global_enums"] = enums;
}

// Editor-only singletons appear only while the editor hint is on.
static Array _make_singletons() {
	Array result;
	const Engine *engine = Engine::get_singleton();
	if (engine == nullptr) {
		return result;
	}
	List<Engine::SingletonEntry> singletons;
	engine->get_singleton_list(&singletons);
	for (const Engine::SingletonEntry &s : singletons) {
		Dictionary d;
		d["name"] = String(s.name);
		if (s.class_name != StringName()) {
			d["type"] = String(s.class_name);
		} else {
			d["type"] = String(s.ptr->get_class_name());
		}
		result.push_back(d);
	}
	return result;
}

Dictionary NRExtensionAPIDump::generate_extension_api(bool p_include_docs) {
	const DocData *docs = nullptr;
	const DocData::ClassDoc *global_scope_doc = nullptr;
	if (p_include_docs) {
		ERR_FAIL_NULL_V_MSG(_doc_data_source, Dictionary(), "No class reference is available to describe the API.");
		docs = _doc_data_source();
		ERR_FAIL_NULL_V_MSG(docs, Dictionary(), "No class reference is available to describe the API.");
		global_scope_doc = docs->class_list.getptr("@GlobalScope");
		CRASH_COND_MSG(!global_scope_doc, "Could not find '@GlobalScope' in DocData.");
	}

	Dictionary api;
	api["header"] = _make_header();
	api["builtin_class_sizes"] = _make_builtin_class_sizes();
	api["builtin_class_member_offsets"] = _make_builtin_class_member_offsets();
	_make_global_constants_and_enums(api, global_scope_doc);
	api["utility_functions"] = _make_utility_functions(global_scope_doc);
	api["builtin_classes"] = _make_builtin_classes(docs);
	api["classes"] = _make_classes(docs);
	const Array singletons = _make_singletons();
	if (!singletons.is_empty()) {
		api["singletons"] = singletons;
	}
	api["native_structures"] = _make_native_structures();
	return api;
}

void NRExtensionAPIDump::generate_extension_json_file(const String &p_path, bool p_include_docs) {
	const Dictionary api = generate_extension_api(p_include_docs);
	// Without its documentation the description is not written at all.
	ERR_FAIL_COND(api.is_empty());
	const String text = JSON::stringify(api, "\t", false, false) + "\n";
	Ref<FileAccess> fa = FileAccess::open(p_path, FileAccess::WRITE);
	ERR_FAIL_COND_MSG(fa.is_null(), vformat("Cannot open file '%s' for writing.", p_path));
	fa->store_string(text);
}

// Validation.

bool NRExtensionAPIDump::compare_field_value(const String &p_path, const String &p_field, const Variant &p_old_value, const Variant &p_new_value, bool p_allow_name_change) {
	bool failed = false;
	const String path = p_path + "/" + p_field;

	if (p_old_value.get_type() == Variant::DICTIONARY && p_new_value.get_type() == Variant::DICTIONARY) {
		const Dictionary old_dict = p_old_value;
		const Dictionary new_dict = p_new_value;
		for (const Variant &key : old_dict.get_key_list()) {
			if (new_dict.has(key)) {
				if (p_allow_name_change && key.operator String() == "name") {
					continue;
				}
				if (!compare_field_value(path, key, old_dict[key], new_dict[key], p_allow_name_change)) {
					failed = true;
				}
			} else {
				print_error_text(vformat("Validate extension JSON: Error: Field '%s': %s was removed.", p_path, key));
				failed = true;
			}
		}
		return !failed;
	}

	if (p_old_value.get_type() == Variant::ARRAY && p_new_value.get_type() == Variant::ARRAY) {
		const Array old_array = p_old_value;
		const Array new_array = p_new_value;
		if (!compare_field_value(path, "size", old_array.size(), new_array.size(), p_allow_name_change)) {
			failed = true;
		}
		for (int i = 0; i < old_array.size() && i < new_array.size(); i++) {
			if (!compare_field_value(path, String::num_int64(i), old_array[i], new_array[i], p_allow_name_change)) {
				failed = true;
			}
		}
		return !failed;
	}

	bool valid = false;
	Variant equal;
	Variant::evaluate(Variant::OP_EQUAL, p_old_value, p_new_value, equal, valid);
	if (!equal.operator bool()) {
		print_error_text(vformat("Validate extension JSON: Error: Field '%s': %s changed value in new API, from %s to %s.", p_path, p_field, _variant_text(p_old_value), _variant_text(p_new_value)));
		return false;
	}
	return true;
}

// The identity by which an old element is matched with a current one.
static String _element_identity(const Dictionary &p_elem, const String &p_name_field, bool p_compare_operators) {
	String name = p_elem[p_name_field];
	// A number the file stores as 1.0 matches the engine's 1.
	if (name.is_valid_float()) {
		name = name.trim_suffix(".0");
	}
	if (p_compare_operators && p_elem.has("right_type")) {
		name += " " + p_elem["right_type"].operator String();
	}
	return name;
}

bool NRExtensionAPIDump::compare_dict_array(const Dictionary &p_old_api, const Dictionary &p_new_api, const String &p_base_array, const String &p_name_field, const Vector<String> &p_fields_to_compare, bool p_compare_hashes, const String &p_outer_class, bool p_compare_operators, bool p_compare_enum_value) {
	const String base_array = p_outer_class + p_base_array;
	if (!p_old_api.has(p_base_array)) {
		return true; // An array the old file lacks is not checked.
	}
	ERR_FAIL_COND_V_MSG(!p_new_api.has(p_base_array), false, vformat("New API lacks base array: %s", p_base_array));

	bool failed = false;
	const Array new_api = p_new_api[p_base_array];
	HashMap<String, Dictionary> new_api_assoc;
	for (int i = 0; i < new_api.size(); i++) {
		const Dictionary elem = new_api[i];
		ERR_FAIL_COND_V_MSG(!elem.has(p_name_field), false, vformat("Validate extension JSON: Element of base_array '%s' is missing field '%s'. This is a bug.", base_array, p_name_field));
		new_api_assoc.insert(_element_identity(elem, p_name_field, p_compare_operators), elem);
	}

	const Array old_api = p_old_api[p_base_array];
	for (int i = 0; i < old_api.size(); i++) {
		const Dictionary old_elem = old_api[i];
		if (!old_elem.has(p_name_field)) {
			failed = true;
			print_error_text(vformat("Validate extension JSON: JSON file: element of base array '%s' is missing the field: '%s'.", base_array, p_name_field));
			continue;
		}
		const String name = _element_identity(old_elem, p_name_field, p_compare_operators);
		const Dictionary *new_elem_ptr = new_api_assoc.getptr(name);
		if (!new_elem_ptr) {
			failed = true;
			print_error_text(vformat("Validate extension JSON: API was removed: %s/%s", base_array, name));
			continue;
		}
		const Dictionary &new_elem = *new_elem_ptr;

		for (String field : p_fields_to_compare) {
			bool optional = field.begins_with("*");
			if (optional) {
				field = field.substr(1);
			}
			bool added = field.begins_with("+");
			if (added) {
				field = field.substr(1);
			}
			bool enum_values = field.begins_with("$");
			if (enum_values) {
				field = field.substr(1);
			}
			bool allow_name_change = field.begins_with("@");
			if (allow_name_change) {
				field = field.substr(1);
			}

			if (!old_elem.has(field)) {
				if (optional) {
					if (new_elem.has(field)) {
						failed = true;
						print_error_text(vformat("Validate extension JSON: JSON file: Field was added in a way that breaks compatibility '%s/%s': %s", base_array, name, field));
					}
				} else if (added && new_elem.has(field)) {
					// A field that may be added.
				} else {
					failed = true;
					print_error_text(vformat("Validate extension JSON: JSON file: Missing field in '%s/%s': %s", base_array, name, field));
				}
				continue;
			}
			if (!new_elem.has(field)) {
				failed = true;
				ERR_PRINT(vformat("Validate extension JSON: Missing field in current API '%s/%s': %s. This is a bug.", base_array, name, field));
				continue;
			}

			const Variant old_value = old_elem[field];
			const Variant new_value = new_elem[field];
			// The closing maximum of an enumeration may grow.
			if (p_compare_enum_value && name.ends_with("_MAX") && new_value.operator int64_t() > old_value.operator int64_t()) {
				continue;
			}

			if (enum_values) {
				if (!compare_dict_array(old_elem, new_elem, field, "name", { "value" }, false, base_array + "/" + name + "/", false, true)) {
					failed = true;
				}
			} else if (!compare_field_value(base_array + "/" + name, field, old_value, new_value, allow_name_change)) {
				failed = true;
			}
		}

		if (!p_compare_hashes) {
			continue;
		}

		if (!old_elem.has("hash")) {
			if (old_elem.has("is_virtual") && old_elem["is_virtual"].operator bool()) {
				continue; // Older files wrote no hash for virtual methods.
			}
			failed = true;
			print_error_text(vformat("Validate extension JSON: JSON file: element of base array '%s' is missing the field: 'hash'.", base_array));
			continue;
		}
		const uint64_t old_hash = old_elem["hash"];

		if (!new_elem.has("hash")) {
			failed = true;
			print_error_text(vformat("Validate extension JSON: Error: Field '%s' is missing the field: 'hash'.", base_array));
			continue;
		}
		uint64_t new_hash = new_elem["hash"];
		bool hash_found = old_hash == new_hash;
		if (!hash_found && new_elem.has("hash_compatibility")) {
			const Array compatibility = new_elem["hash_compatibility"];
			for (int j = 0; j < compatibility.size(); j++) {
				new_hash = compatibility[j].operator uint64_t();
				if (new_hash == old_hash) {
					hash_found = true;
					break;
				}
			}
		}
		if (!hash_found) {
			failed = true;
			print_error_text(vformat("Validate extension JSON: Error: Hash changed for '%s/%s', from %08X to %08X. This means that the function has changed and no compatibility function was provided.", base_array, name, old_hash, new_hash));
		}
	}

	return !failed;
}

bool NRExtensionAPIDump::compare_sub_dict_array(HashSet<String> &r_removed_classes_registered, const String &p_outer, const String &p_outer_name, const Dictionary &p_old_api, const Dictionary &p_new_api, const String &p_base_array, const String &p_name_field, const Vector<String> &p_fields_to_compare, bool p_compare_hashes, bool p_compare_operators) {
	if (!p_old_api.has(p_outer)) {
		return true; // An array the old file lacks is not checked.
	}
	ERR_FAIL_COND_V_MSG(!p_new_api.has(p_outer), false, vformat("New API lacks base array: %s", p_outer));

	bool failed = false;
	const Array new_api = p_new_api[p_outer];
	HashMap<String, Dictionary> new_api_assoc;
	for (int i = 0; i < new_api.size(); i++) {
		const Dictionary elem = new_api[i];
		ERR_FAIL_COND_V_MSG(!elem.has(p_outer_name), false, vformat("Validate extension JSON: Element of base_array '%s' is missing field '%s'. This is a bug.", p_outer, p_outer_name));
		new_api_assoc.insert(elem[p_outer_name], elem);
	}

	const Array old_api = p_old_api[p_outer];
	for (int i = 0; i < old_api.size(); i++) {
		const Dictionary old_elem = old_api[i];
		if (!old_elem.has(p_outer_name)) {
			failed = true;
			print_error_text(vformat("Validate extension JSON: JSON file: element of base array '%s' is missing the field: '%s'.", p_outer, p_outer_name));
			continue;
		}
		const String name = old_elem[p_outer_name];
		const Dictionary *new_elem = new_api_assoc.getptr(name);
		if (!new_elem) {
			failed = true;
			// One line per removed class, however many of its arrays are compared.
			if (!r_removed_classes_registered.has(name)) {
				r_removed_classes_registered.insert(name);
				print_error_text(vformat("Validate extension JSON: API was removed: %s/%s", p_outer, name));
			}
			continue;
		}
		if (!compare_dict_array(old_elem, *new_elem, p_base_array, p_name_field, p_fields_to_compare, p_compare_hashes, p_outer + "/" + name + "/", p_compare_operators)) {
			failed = true;
		}
	}

	return !failed;
}

Error NRExtensionAPIDump::validate_extension_json_file(const String &p_path) {
	Error error = OK;
	const String text = FileAccess::get_file_as_string(p_path, &error);
	if (error != OK) {
		ERR_PRINT(vformat("Validate extension JSON: Could not open file '%s'.", p_path));
		return error;
	}

	Ref<JSON> json;
	json.instantiate();
	error = json->parse(text);
	if (error != OK) {
		ERR_PRINT(vformat("Validate extension JSON: Error parsing '%s' at line %d: %s", p_path, json->get_error_line(), json->get_error_message()));
		return error;
	}

	const Dictionary old_api = json->get_data();
	const Dictionary new_api = generate_extension_api();

	{
		const Dictionary header = old_api.get("header", Dictionary());
		ERR_FAIL_COND_V(!header.has("version_major"), ERR_INVALID_DATA);
		ERR_FAIL_COND_V(!header.has("version_minor"), ERR_INVALID_DATA);
		const int major = header["version_major"];
		const int minor = header["version_minor"];

		// The reports name the numbers themselves, so they are written out
		// here and kept in step with the version by the assertion.
		static_assert(VERSION_MAJOR == 4 && VERSION_MINOR == 7, "Update the version checks of the API validation.");
		ERR_FAIL_COND_V_MSG(major != 4, ERR_INVALID_DATA, vformat("JSON API dump is for a different engine version (%d) than this one (%d)", major, VERSION_MAJOR));
		ERR_FAIL_COND_V_MSG(minor > 7, ERR_INVALID_DATA, vformat("JSON API dump is for a newer version of the engine: %d.%d", VERSION_MAJOR, minor));
	}

	bool failed = false;
	HashSet<String> removed_classes_registered;

	if (!compare_dict_array(old_api, new_api, "global_constants", "name", { "value", "is_bitfield" }, false)) {
		failed = true;
	}
	if (!compare_dict_array(old_api, new_api, "global_enums", "name", { "$values", "is_bitfield" }, false)) {
		failed = true;
	}
	if (!compare_dict_array(old_api, new_api, "utility_functions", "name", { "category", "is_vararg", "*return_type", "*@arguments" }, true)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "builtin_classes", "name", old_api, new_api, "members", "name", { "type" }, false)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "builtin_classes", "name", old_api, new_api, "constants", "name", { "type", "value" }, false)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "builtin_classes", "name", old_api, new_api, "operators", "name", { "return_type" }, false, true)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "builtin_classes", "name", old_api, new_api, "methods", "name", { "is_vararg", "is_static", "is_const", "*return_type", "*@arguments" }, true)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "builtin_classes", "name", old_api, new_api, "constructors", "index", { "*@arguments" }, false)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "classes", "name", old_api, new_api, "constants", "name", { "value" }, false)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "classes", "name", old_api, new_api, "enums", "name", { "is_bitfield", "$values" }, false)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "classes", "name", old_api, new_api, "methods", "name", { "is_virtual", "is_vararg", "is_static", "is_const", "*return_value", "*@arguments" }, true)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "classes", "name", old_api, new_api, "signals", "name", { "*@arguments" }, false)) {
		failed = true;
	}
	if (!compare_sub_dict_array(removed_classes_registered, "classes", "name", old_api, new_api, "properties", "name", { "type", "*setter", "*getter", "*index" }, false)) {
		failed = true;
	}
	if (!compare_dict_array(old_api, new_api, "singletons", "name", { "type" }, false)) {
		failed = true;
	}
	if (!compare_dict_array(old_api, new_api, "native_structures", "name", { "format" }, false)) {
		failed = true;
	}

	return failed ? ERR_INVALID_DATA : OK;
}
