#include "core/doc/doc_data.h"

#include "core/object/method_info.h"
#include "core/object/property_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

#include <cmath>
#include <limits>

// Reading: a missing key leaves the field at its default; a present one is
// converted to the field's kind whatever its type.

static void _read_text(const Dictionary &p_dict, const char *p_key, String &r_text) {
	if (p_dict.has(p_key)) {
		r_text = String(p_dict[p_key]);
	}
}

static void _read_flag(const Dictionary &p_dict, const char *p_key, bool &r_flag) {
	if (p_dict.has(p_key)) {
		r_flag = bool(p_dict[p_key]);
	}
}

// A message key sets its flag too, whatever the flag key said before.
static void _read_message(const Dictionary &p_dict, const char *p_key, bool &r_flag, String &r_message) {
	if (p_dict.has(p_key)) {
		r_flag = true;
		r_message = String(p_dict[p_key]);
	}
}

// The bit-field flag belongs to the enumeration and is only read with it.
static void _read_enumeration(const Dictionary &p_dict, const char *p_enum_key, const char *p_bitfield_key, String &r_enum, bool &r_bitfield) {
	if (p_dict.has(p_enum_key)) {
		r_enum = String(p_dict[p_enum_key]);
		_read_flag(p_dict, p_bitfield_key, r_bitfield);
	}
}

// Elements that are no dictionaries still give a record, at its defaults.
template <typename T>
static void _read_list(const Dictionary &p_dict, const char *p_key, Vector<T> &r_list) {
	if (!p_dict.has(p_key)) {
		return;
	}
	const Array array = p_dict[p_key];
	for (int i = 0; i < array.size(); i++) {
		const Dictionary element = array[i];
		r_list.push_back(T::from_dict(element));
	}
}

// Writing: texts and lists only when not empty.

static void _write_text(Dictionary &r_dict, const char *p_key, const String &p_text) {
	if (!p_text.is_empty()) {
		r_dict[p_key] = p_text;
	}
}

static void _write_message(Dictionary &r_dict, const char *p_key, bool p_flag, const String &p_message) {
	if (p_flag) {
		r_dict[p_key] = p_message;
	}
}

static void _write_enumeration(Dictionary &r_dict, const char *p_enum_key, const char *p_bitfield_key, const String &p_enum, bool p_bitfield) {
	if (!p_enum.is_empty()) {
		r_dict[p_enum_key] = p_enum;
		r_dict[p_bitfield_key] = p_bitfield;
	}
}

template <typename T>
static void _write_list(Dictionary &r_dict, const char *p_key, const Vector<T> &p_list) {
	if (p_list.is_empty()) {
		return;
	}
	Array array;
	for (const T &element : p_list) {
		array.push_back(T::to_dict(element));
	}
	r_dict[p_key] = array;
}

// Tutorials.

DocData::TutorialDoc DocData::TutorialDoc::from_dict(const Dictionary &p_dict) {
	TutorialDoc doc;
	_read_text(p_dict, "link", doc.link);
	_read_text(p_dict, "title", doc.title);
	return doc;
}

Dictionary DocData::TutorialDoc::to_dict(const TutorialDoc &p_doc) {
	Dictionary dict;
	_write_text(dict, "link", p_doc.link);
	_write_text(dict, "title", p_doc.title);
	return dict;
}

// Arguments.

DocData::ArgumentDoc DocData::ArgumentDoc::from_dict(const Dictionary &p_dict) {
	ArgumentDoc doc;
	_read_text(p_dict, "name", doc.name);
	_read_text(p_dict, "type", doc.type);
	_read_enumeration(p_dict, "enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	_read_text(p_dict, "default_value", doc.default_value);
	return doc;
}

Dictionary DocData::ArgumentDoc::to_dict(const ArgumentDoc &p_doc) {
	Dictionary dict;
	_write_text(dict, "name", p_doc.name);
	_write_text(dict, "type", p_doc.type);
	_write_enumeration(dict, "enumeration", "is_bitfield", p_doc.enumeration, p_doc.is_bitfield);
	_write_text(dict, "default_value", p_doc.default_value);
	return dict;
}

// Methods.

DocData::MethodDoc DocData::MethodDoc::from_dict(const Dictionary &p_dict) {
	MethodDoc doc;
	_read_text(p_dict, "name", doc.name);
	_read_text(p_dict, "return_type", doc.return_type);
	_read_enumeration(p_dict, "return_enum", "return_is_bitfield", doc.return_enum, doc.return_is_bitfield);
	_read_text(p_dict, "qualifiers", doc.qualifiers);
	_read_text(p_dict, "description", doc.description);
	_read_flag(p_dict, "is_deprecated", doc.is_deprecated);
	_read_flag(p_dict, "is_experimental", doc.is_experimental);
	_read_message(p_dict, "deprecated", doc.is_deprecated, doc.deprecated);
	_read_message(p_dict, "experimental", doc.is_experimental, doc.experimental);
	_read_list(p_dict, "arguments", doc.arguments);
	if (p_dict.has("errors_returned")) {
		const Array errors = p_dict["errors_returned"];
		for (int i = 0; i < errors.size(); i++) {
			doc.errors_returned.push_back(int32_t(errors[i]));
		}
	}
	_read_text(p_dict, "keywords", doc.keywords);
	return doc;
}

Dictionary DocData::MethodDoc::to_dict(const MethodDoc &p_doc) {
	Dictionary dict;
	_write_text(dict, "name", p_doc.name);
	_write_text(dict, "return_type", p_doc.return_type);
	_write_enumeration(dict, "return_enum", "return_is_bitfield", p_doc.return_enum, p_doc.return_is_bitfield);
	_write_text(dict, "qualifiers", p_doc.qualifiers);
	_write_text(dict, "description", p_doc.description);
	_write_message(dict, "deprecated", p_doc.is_deprecated, p_doc.deprecated);
	_write_message(dict, "experimental", p_doc.is_experimental, p_doc.experimental);
	_write_list(dict, "arguments", p_doc.arguments);
	if (!p_doc.errors_returned.is_empty()) {
		Array errors;
		for (int32_t error : p_doc.errors_returned) {
			errors.push_back(error);
		}
		dict["errors_returned"] = errors;
	}
	_write_text(dict, "keywords", p_doc.keywords);
	return dict;
}

// Constants.

DocData::ConstantDoc DocData::ConstantDoc::from_dict(const Dictionary &p_dict) {
	ConstantDoc doc;
	_read_text(p_dict, "name", doc.name);
	_read_text(p_dict, "value", doc.value);
	_read_flag(p_dict, "is_value_valid", doc.is_value_valid);
	_read_text(p_dict, "type", doc.type);
	_read_enumeration(p_dict, "enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	_read_text(p_dict, "description", doc.description);
	_read_flag(p_dict, "is_deprecated", doc.is_deprecated);
	_read_flag(p_dict, "is_experimental", doc.is_experimental);
	_read_message(p_dict, "deprecated", doc.is_deprecated, doc.deprecated);
	_read_message(p_dict, "experimental", doc.is_experimental, doc.experimental);
	_read_text(p_dict, "keywords", doc.keywords);
	return doc;
}

Dictionary DocData::ConstantDoc::to_dict(const ConstantDoc &p_doc) {
	Dictionary dict;
	_write_text(dict, "name", p_doc.name);
	_write_text(dict, "value", p_doc.value);
	dict["is_value_valid"] = p_doc.is_value_valid;
	// Written even when empty.
	dict["type"] = p_doc.type;
	_write_enumeration(dict, "enumeration", "is_bitfield", p_doc.enumeration, p_doc.is_bitfield);
	_write_text(dict, "description", p_doc.description);
	_write_message(dict, "deprecated", p_doc.is_deprecated, p_doc.deprecated);
	_write_message(dict, "experimental", p_doc.is_experimental, p_doc.experimental);
	_write_text(dict, "keywords", p_doc.keywords);
	return dict;
}

// Enumerations.

DocData::EnumDoc DocData::EnumDoc::from_dict(const Dictionary &p_dict) {
	EnumDoc doc;
	_read_text(p_dict, "description", doc.description);
	_read_flag(p_dict, "is_deprecated", doc.is_deprecated);
	_read_flag(p_dict, "is_experimental", doc.is_experimental);
	_read_message(p_dict, "deprecated", doc.is_deprecated, doc.deprecated);
	_read_message(p_dict, "experimental", doc.is_experimental, doc.experimental);
	return doc;
}

Dictionary DocData::EnumDoc::to_dict(const EnumDoc &p_doc) {
	Dictionary dict;
	_write_text(dict, "description", p_doc.description);
	_write_message(dict, "deprecated", p_doc.is_deprecated, p_doc.deprecated);
	_write_message(dict, "experimental", p_doc.is_experimental, p_doc.experimental);
	return dict;
}

// Properties.

DocData::PropertyDoc DocData::PropertyDoc::from_dict(const Dictionary &p_dict) {
	PropertyDoc doc;
	_read_text(p_dict, "name", doc.name);
	_read_text(p_dict, "type", doc.type);
	_read_enumeration(p_dict, "enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	_read_text(p_dict, "description", doc.description);
	_read_text(p_dict, "setter", doc.setter);
	_read_text(p_dict, "getter", doc.getter);
	_read_text(p_dict, "default_value", doc.default_value);
	_read_flag(p_dict, "overridden", doc.overridden);
	_read_text(p_dict, "overrides", doc.overrides);
	_read_flag(p_dict, "is_deprecated", doc.is_deprecated);
	_read_flag(p_dict, "is_experimental", doc.is_experimental);
	_read_message(p_dict, "deprecated", doc.is_deprecated, doc.deprecated);
	_read_message(p_dict, "experimental", doc.is_experimental, doc.experimental);
	_read_text(p_dict, "keywords", doc.keywords);
	return doc;
}

Dictionary DocData::PropertyDoc::to_dict(const PropertyDoc &p_doc) {
	Dictionary dict;
	_write_text(dict, "name", p_doc.name);
	_write_text(dict, "type", p_doc.type);
	_write_enumeration(dict, "enumeration", "is_bitfield", p_doc.enumeration, p_doc.is_bitfield);
	_write_text(dict, "description", p_doc.description);
	_write_text(dict, "setter", p_doc.setter);
	_write_text(dict, "getter", p_doc.getter);
	_write_text(dict, "default_value", p_doc.default_value);
	dict["overridden"] = p_doc.overridden;
	_write_text(dict, "overrides", p_doc.overrides);
	_write_message(dict, "deprecated", p_doc.is_deprecated, p_doc.deprecated);
	_write_message(dict, "experimental", p_doc.is_experimental, p_doc.experimental);
	_write_text(dict, "keywords", p_doc.keywords);
	return dict;
}

// Theme items.

DocData::ThemeItemDoc DocData::ThemeItemDoc::from_dict(const Dictionary &p_dict) {
	ThemeItemDoc doc;
	_read_text(p_dict, "name", doc.name);
	_read_text(p_dict, "type", doc.type);
	_read_text(p_dict, "data_type", doc.data_type);
	_read_text(p_dict, "description", doc.description);
	_read_message(p_dict, "deprecated", doc.is_deprecated, doc.deprecated);
	_read_message(p_dict, "experimental", doc.is_experimental, doc.experimental);
	_read_text(p_dict, "default_value", doc.default_value);
	_read_text(p_dict, "keywords", doc.keywords);
	return doc;
}

Dictionary DocData::ThemeItemDoc::to_dict(const ThemeItemDoc &p_doc) {
	Dictionary dict;
	_write_text(dict, "name", p_doc.name);
	_write_text(dict, "type", p_doc.type);
	_write_text(dict, "data_type", p_doc.data_type);
	_write_text(dict, "description", p_doc.description);
	_write_message(dict, "deprecated", p_doc.is_deprecated, p_doc.deprecated);
	_write_message(dict, "experimental", p_doc.is_experimental, p_doc.experimental);
	_write_text(dict, "default_value", p_doc.default_value);
	_write_text(dict, "keywords", p_doc.keywords);
	return dict;
}

// Classes.

DocData::ClassDoc DocData::ClassDoc::from_dict(const Dictionary &p_dict) {
	ClassDoc doc;
	_read_text(p_dict, "name", doc.name);
	_read_text(p_dict, "inherits", doc.inherits);
	_read_text(p_dict, "api_type", doc.api_type);
	_read_text(p_dict, "brief_description", doc.brief_description);
	_read_text(p_dict, "description", doc.description);
	_read_text(p_dict, "keywords", doc.keywords);
	_read_list(p_dict, "tutorials", doc.tutorials);
	_read_list(p_dict, "constructors", doc.constructors);
	_read_list(p_dict, "methods", doc.methods);
	_read_list(p_dict, "operators", doc.operators);
	_read_list(p_dict, "signals", doc.signals);
	_read_list(p_dict, "constants", doc.constants);
	if (p_dict.has("enums")) {
		const Dictionary enums = p_dict["enums"];
		for (const KeyValue<Variant, Variant> &E : enums) {
			const Dictionary enum_dict = E.value;
			// A later key with the same text replaces the earlier record. At
			// the map's largest capacity the map reports and the record is
			// dropped.
			doc.enums.insert(String(E.key), EnumDoc::from_dict(enum_dict));
		}
	}
	_read_list(p_dict, "properties", doc.properties);
	_read_list(p_dict, "annotations", doc.annotations);
	_read_list(p_dict, "theme_properties", doc.theme_properties);
	_read_flag(p_dict, "is_deprecated", doc.is_deprecated);
	_read_flag(p_dict, "is_experimental", doc.is_experimental);
	_read_message(p_dict, "deprecated", doc.is_deprecated, doc.deprecated);
	_read_message(p_dict, "experimental", doc.is_experimental, doc.experimental);
	_read_flag(p_dict, "is_script_doc", doc.is_script_doc);
	_read_text(p_dict, "script_path", doc.script_path);
	return doc;
}

Dictionary DocData::ClassDoc::to_dict(const ClassDoc &p_doc) {
	Dictionary dict;
	_write_text(dict, "name", p_doc.name);
	_write_text(dict, "inherits", p_doc.inherits);
	_write_text(dict, "api_type", p_doc.api_type);
	_write_text(dict, "brief_description", p_doc.brief_description);
	_write_text(dict, "description", p_doc.description);
	_write_text(dict, "keywords", p_doc.keywords);
	_write_list(dict, "tutorials", p_doc.tutorials);
	_write_list(dict, "constructors", p_doc.constructors);
	_write_list(dict, "methods", p_doc.methods);
	_write_list(dict, "operators", p_doc.operators);
	_write_list(dict, "signals", p_doc.signals);
	_write_list(dict, "constants", p_doc.constants);
	if (!p_doc.enums.is_empty()) {
		Dictionary enums;
		for (const KeyValue<String, EnumDoc> &E : p_doc.enums) {
			enums[E.key] = EnumDoc::to_dict(E.value);
		}
		dict["enums"] = enums;
	}
	_write_list(dict, "properties", p_doc.properties);
	_write_list(dict, "annotations", p_doc.annotations);
	_write_list(dict, "theme_properties", p_doc.theme_properties);
	_write_message(dict, "deprecated", p_doc.is_deprecated, p_doc.deprecated);
	_write_message(dict, "experimental", p_doc.is_experimental, p_doc.experimental);
	dict["is_script_doc"] = p_doc.is_script_doc;
	_write_text(dict, "script_path", p_doc.script_path);
	return dict;
}

// Records from method and property descriptions.

String DocData::default_value_text(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::INT:
			return String::num_int64(int64_t(p_value));
		case Variant::FLOAT: {
			// Shown at the precision the reference documents values at, and
			// always readable as a float literal.
			const double value = p_value;
			// Beyond the largest float plus half a step the value rounds to
			// infinity; converting it directly is not defined behaviour.
			const float narrowed = std::fabs(value) >= 0x1.ffffffp127 ? std::copysign(std::numeric_limits<float>::infinity(), float(value > 0 ? 1 : -1)) : float(value);
			String text = String::num_shortest(narrowed);
			if (text != "inf" && text != "-inf" && text != "nan" && text.find(".") == -1 && text.find("e") == -1) {
				text += ".0";
			}
			return text;
		}
		default:
			break;
	}

	Variant value = p_value;
	if (p_value.get_type() == Variant::ARRAY) {
		// Typed and untyped arrays of the same elements read the same.
		const Array array = p_value;
		value = Array(array, Variant::NIL, StringName(), Variant());
	} else if (p_value.get_type() == Variant::DICTIONARY) {
		const Dictionary dict = p_value;
		value = Dictionary(dict, Variant::NIL, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	}
	String text;
	VariantWriter::write_to_string(value, text, nullptr, nullptr, true);
	return text.replace_char('\n', ' ');
}

// The type name decision shared by return values and arguments. Each rule
// writes only the fields it names.
static void _type_from_info(const PropertyInfo &p_info, bool p_is_return, String &r_type, String &r_enum, bool &r_is_bitfield) {
	if (p_info.type == Variant::INT && p_info.hint == PROPERTY_HINT_INT_IS_POINTER) {
		r_type = p_info.hint_string.is_empty() ? String("void*") : p_info.hint_string + "*";
	} else if (p_info.type == Variant::INT && (p_info.usage & (PROPERTY_USAGE_CLASS_IS_ENUM | PROPERTY_USAGE_CLASS_IS_BITFIELD))) {
		String enum_name = String(p_info.class_name);
		if (enum_name.begins_with("_")) {
			enum_name = enum_name.substr(1);
		}
		r_enum = enum_name;
		r_is_bitfield = (p_info.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD) != 0;
		r_type = "int";
	} else if (p_info.class_name != StringName()) {
		r_type = String(p_info.class_name);
	} else if (p_info.type == Variant::ARRAY && p_info.hint == PROPERTY_HINT_ARRAY_TYPE) {
		r_type = p_info.hint_string + "[]";
	} else if (p_info.type == Variant::DICTIONARY && p_info.hint == PROPERTY_HINT_DICTIONARY_TYPE) {
		r_type = "Dictionary[" + p_info.hint_string.replace(";", ", ") + "]";
	} else if (p_info.hint == PROPERTY_HINT_RESOURCE_TYPE) {
		r_type = p_info.hint_string;
	} else if (p_info.type == Variant::NIL) {
		if (p_is_return) {
			r_type = (p_info.usage & PROPERTY_USAGE_NIL_IS_VARIANT) ? "Variant" : "void";
		} else {
			r_type = "Variant";
		}
	} else {
		r_type = Variant::get_type_name(p_info.type);
	}
}

void DocData::return_doc_from_info(MethodDoc &p_method, const PropertyInfo &p_return) {
	_type_from_info(p_return, true, p_method.return_type, p_method.return_enum, p_method.return_is_bitfield);
}

void DocData::argument_doc_from_info(ArgumentDoc &p_argument, const PropertyInfo &p_arginfo) {
	p_argument.name = p_arginfo.name;
	_type_from_info(p_arginfo, false, p_argument.type, p_argument.enumeration, p_argument.is_bitfield);
}

void DocData::method_doc_from_info(MethodDoc &p_method, const MethodInfo &p_methodinfo, const String &p_desc) {
	p_method.name = p_methodinfo.name;
	p_method.description = p_desc;

	if (p_methodinfo.flags & METHOD_FLAG_VIRTUAL) {
		p_method.qualifiers = "virtual";
	}
	static const struct {
		uint32_t flag;
		const char *word;
	} qualifier_words[] = {
		{ METHOD_FLAG_VIRTUAL_REQUIRED, "required" },
		{ METHOD_FLAG_CONST, "const" },
		{ METHOD_FLAG_VARARG, "vararg" },
		{ METHOD_FLAG_STATIC, "static" },
	};
	for (const auto &qualifier : qualifier_words) {
		if (p_methodinfo.flags & qualifier.flag) {
			if (!p_method.qualifiers.is_empty()) {
				p_method.qualifiers += " ";
			}
			p_method.qualifiers += qualifier.word;
		}
	}

	return_doc_from_info(p_method, p_methodinfo.return_value);

	const int argument_count = p_methodinfo.arguments.size();
	const int default_count = p_methodinfo.default_arguments.size();
	for (int i = 0; i < argument_count; i++) {
		ArgumentDoc argument;
		argument_doc_from_info(argument, p_methodinfo.arguments[i]);
		// The default values belong to the last arguments.
		const int default_index = i - (argument_count - default_count);
		if (default_index >= 0) {
			argument.default_value = default_value_text(p_methodinfo.default_arguments[default_index]);
		}
		p_method.arguments.push_back(argument);
	}
}
