#include "core/doc/doc_data.h"

#include "core/object/method_info.h"
#include "core/object/property_info.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

#include <cmath>
#include <limits>

// Each record lists its keys once, in order, and both directions walk that
// list: DictReader fills a record from a Dictionary, DictWriter builds the
// Dictionary from a record.
//
// Reading: a missing key leaves the field at its default; a present one is
// converted to the field's kind whatever its type. Writing: texts and lists
// only when not empty, flags always.

namespace {

class DictReader {
	const Dictionary &dict;

public:
	explicit DictReader(const Dictionary &p_dict) :
			dict(p_dict) {}

	void text(const char *p_key, String &r_text) {
		if (dict.has(p_key)) {
			r_text = String(dict[p_key]);
		}
	}
	// Kept even when empty by the writer; read like any text.
	void text_always(const char *p_key, String &r_text) { text(p_key, r_text); }
	void flag(const char *p_key, bool &r_flag) {
		if (dict.has(p_key)) {
			r_flag = bool(dict[p_key]);
		}
	}
	// The status flags are read, but never written: the message keys carry
	// them.
	void status_flags(bool &r_deprecated, bool &r_experimental) {
		flag("is_deprecated", r_deprecated);
		flag("is_experimental", r_experimental);
	}
	// A message key sets its flag too, whatever the flag key said before.
	void messages(bool &r_deprecated, String &r_deprecated_text, bool &r_experimental, String &r_experimental_text) {
		message("deprecated", r_deprecated, r_deprecated_text);
		message("experimental", r_experimental, r_experimental_text);
	}
	// The bit-field flag belongs to the enumeration and is only read with it.
	void enumeration(const char *p_enum_key, const char *p_bitfield_key, String &r_enum, bool &r_bitfield) {
		if (dict.has(p_enum_key)) {
			r_enum = String(dict[p_enum_key]);
			flag(p_bitfield_key, r_bitfield);
		}
	}
	// Elements that are no dictionaries still give a record, at its defaults.
	template <typename T>
	void list(const char *p_key, Vector<T> &r_list) {
		if (!dict.has(p_key)) {
			return;
		}
		const Array array = dict[p_key];
		for (int i = 0; i < array.size(); i++) {
			const Dictionary element = array[i];
			r_list.push_back(T::from_dict(element));
		}
	}
	void numbers(const char *p_key, Vector<int32_t> &r_numbers) {
		if (!dict.has(p_key)) {
			return;
		}
		const Array array = dict[p_key];
		for (int i = 0; i < array.size(); i++) {
			r_numbers.push_back(int32_t(array[i]));
		}
	}
	void enums(const char *p_key, HashMap<String, DocData::EnumDoc> &r_enums) {
		if (!dict.has(p_key)) {
			return;
		}
		const Dictionary enums = dict[p_key];
		for (const KeyValue<Variant, Variant> &E : enums) {
			const Dictionary enum_dict = E.value;
			// A later key with the same text replaces the earlier record. At
			// the map's largest capacity the map reports and the record is
			// dropped.
			r_enums.insert(String(E.key), DocData::EnumDoc::from_dict(enum_dict));
		}
	}

private:
	void message(const char *p_key, bool &r_flag, String &r_message) {
		if (dict.has(p_key)) {
			r_flag = true;
			r_message = String(dict[p_key]);
		}
	}
};

class DictWriter {
public:
	Dictionary dict;

	void text(const char *p_key, const String &p_text) {
		if (!p_text.is_empty()) {
			dict[p_key] = p_text;
		}
	}
	void text_always(const char *p_key, const String &p_text) { dict[p_key] = p_text; }
	void flag(const char *p_key, bool p_flag) { dict[p_key] = p_flag; }
	void status_flags(bool, bool) {}
	void messages(bool p_deprecated, const String &p_deprecated_text, bool p_experimental, const String &p_experimental_text) {
		if (p_deprecated) {
			dict["deprecated"] = p_deprecated_text;
		}
		if (p_experimental) {
			dict["experimental"] = p_experimental_text;
		}
	}
	void enumeration(const char *p_enum_key, const char *p_bitfield_key, const String &p_enum, bool p_bitfield) {
		if (!p_enum.is_empty()) {
			dict[p_enum_key] = p_enum;
			dict[p_bitfield_key] = p_bitfield;
		}
	}
	template <typename T>
	void list(const char *p_key, const Vector<T> &p_list) {
		if (p_list.is_empty()) {
			return;
		}
		Array array;
		for (const T &element : p_list) {
			array.push_back(T::to_dict(element));
		}
		dict[p_key] = array;
	}
	void numbers(const char *p_key, const Vector<int32_t> &p_numbers) {
		if (p_numbers.is_empty()) {
			return;
		}
		Array array;
		for (int32_t number : p_numbers) {
			array.push_back(number);
		}
		dict[p_key] = array;
	}
	void enums(const char *p_key, const HashMap<String, DocData::EnumDoc> &p_enums) {
		if (p_enums.is_empty()) {
			return;
		}
		Dictionary enums;
		for (const KeyValue<String, DocData::EnumDoc> &E : p_enums) {
			enums[E.key] = DocData::EnumDoc::to_dict(E.value);
		}
		dict[p_key] = enums;
	}
};

// The key lists. D is the record, const when writing.

template <typename Io, typename D>
void tutorial_keys(Io &io, D &doc) {
	io.text("link", doc.link);
	io.text("title", doc.title);
}

template <typename Io, typename D>
void argument_keys(Io &io, D &doc) {
	io.text("name", doc.name);
	io.text("type", doc.type);
	io.enumeration("enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	io.text("default_value", doc.default_value);
}

template <typename Io, typename D>
void method_keys(Io &io, D &doc) {
	io.text("name", doc.name);
	io.text("return_type", doc.return_type);
	io.enumeration("return_enum", "return_is_bitfield", doc.return_enum, doc.return_is_bitfield);
	io.text("qualifiers", doc.qualifiers);
	io.text("description", doc.description);
	io.status_flags(doc.is_deprecated, doc.is_experimental);
	io.messages(doc.is_deprecated, doc.deprecated, doc.is_experimental, doc.experimental);
	io.list("arguments", doc.arguments);
	io.numbers("errors_returned", doc.errors_returned);
	io.text("keywords", doc.keywords);
}

template <typename Io, typename D>
void constant_keys(Io &io, D &doc) {
	io.text("name", doc.name);
	io.text("value", doc.value);
	io.flag("is_value_valid", doc.is_value_valid);
	io.text_always("type", doc.type);
	io.enumeration("enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	io.text("description", doc.description);
	io.status_flags(doc.is_deprecated, doc.is_experimental);
	io.messages(doc.is_deprecated, doc.deprecated, doc.is_experimental, doc.experimental);
	io.text("keywords", doc.keywords);
}

template <typename Io, typename D>
void enum_keys(Io &io, D &doc) {
	io.text("description", doc.description);
	io.status_flags(doc.is_deprecated, doc.is_experimental);
	io.messages(doc.is_deprecated, doc.deprecated, doc.is_experimental, doc.experimental);
}

template <typename Io, typename D>
void property_keys(Io &io, D &doc) {
	io.text("name", doc.name);
	io.text("type", doc.type);
	io.enumeration("enumeration", "is_bitfield", doc.enumeration, doc.is_bitfield);
	io.text("description", doc.description);
	io.text("setter", doc.setter);
	io.text("getter", doc.getter);
	io.text("default_value", doc.default_value);
	io.flag("overridden", doc.overridden);
	io.text("overrides", doc.overrides);
	io.status_flags(doc.is_deprecated, doc.is_experimental);
	io.messages(doc.is_deprecated, doc.deprecated, doc.is_experimental, doc.experimental);
	io.text("keywords", doc.keywords);
}

// Theme items have no status flag keys: only the messages set their flags.
template <typename Io, typename D>
void theme_item_keys(Io &io, D &doc) {
	io.text("name", doc.name);
	io.text("type", doc.type);
	io.text("data_type", doc.data_type);
	io.text("description", doc.description);
	io.messages(doc.is_deprecated, doc.deprecated, doc.is_experimental, doc.experimental);
	io.text("default_value", doc.default_value);
	io.text("keywords", doc.keywords);
}

template <typename Io, typename D>
void class_keys(Io &io, D &doc) {
	io.text("name", doc.name);
	io.text("inherits", doc.inherits);
	io.text("api_type", doc.api_type);
	io.text("brief_description", doc.brief_description);
	io.text("description", doc.description);
	io.text("keywords", doc.keywords);
	io.list("tutorials", doc.tutorials);
	io.list("constructors", doc.constructors);
	io.list("methods", doc.methods);
	io.list("operators", doc.operators);
	io.list("signals", doc.signals);
	io.list("constants", doc.constants);
	io.enums("enums", doc.enums);
	io.list("properties", doc.properties);
	io.list("annotations", doc.annotations);
	io.list("theme_properties", doc.theme_properties);
	io.status_flags(doc.is_deprecated, doc.is_experimental);
	io.messages(doc.is_deprecated, doc.deprecated, doc.is_experimental, doc.experimental);
	io.flag("is_script_doc", doc.is_script_doc);
	io.text("script_path", doc.script_path);
}

template <typename T, void (*Keys)(DictReader &, T &)>
T read_record(const Dictionary &p_dict) {
	T doc;
	DictReader reader(p_dict);
	Keys(reader, doc);
	return doc;
}

template <typename T, void (*Keys)(DictWriter &, const T &)>
Dictionary write_record(const T &p_doc) {
	DictWriter writer;
	Keys(writer, p_doc);
	return writer.dict;
}

} // namespace

#define DOC_RECORD_DICT_FORM(m_type, m_keys)                                   \
	DocData::m_type DocData::m_type::from_dict(const Dictionary &p_dict) {     \
		return read_record<m_type, &m_keys<DictReader, m_type>>(p_dict);       \
	}                                                                          \
	Dictionary DocData::m_type::to_dict(const m_type &p_doc) {                 \
		return write_record<m_type, &m_keys<DictWriter, const m_type>>(p_doc); \
	}

DOC_RECORD_DICT_FORM(TutorialDoc, tutorial_keys)
DOC_RECORD_DICT_FORM(ArgumentDoc, argument_keys)
DOC_RECORD_DICT_FORM(MethodDoc, method_keys)
DOC_RECORD_DICT_FORM(ConstantDoc, constant_keys)
DOC_RECORD_DICT_FORM(EnumDoc, enum_keys)
DOC_RECORD_DICT_FORM(PropertyDoc, property_keys)
DOC_RECORD_DICT_FORM(ThemeItemDoc, theme_item_keys)
DOC_RECORD_DICT_FORM(ClassDoc, class_keys)

#undef DOC_RECORD_DICT_FORM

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
