#pragma once

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class Dictionary;
class Variant;
struct MethodInfo;
struct PropertyInfo;

// The class reference: plain value records describing what scripts can see
// of a class, one record type per kind of member, and the set of class
// records keyed by class name.
//
// Each record has a Dictionary form, which is how documentation crosses the
// script boundary and how script documentation is cached. `from_dict` reads
// it leniently (missing keys keep defaults, other value types are
// converted); `to_dict` writes only what carries information.
class DocData {
public:
	struct TutorialDoc {
		String link;
		String title;

		static TutorialDoc from_dict(const Dictionary &p_dict);
		static Dictionary to_dict(const TutorialDoc &p_doc);
	};

	// Also used for the arguments of signals, operators, constructors and
	// annotations.
	struct ArgumentDoc {
		String name;
		String type;
		// The enumeration an integer belongs to, or empty.
		String enumeration;
		bool is_bitfield = false;
		// Text of the default value; empty when there is none.
		String default_value;

		static ArgumentDoc from_dict(const Dictionary &p_dict);
		static Dictionary to_dict(const ArgumentDoc &p_doc);
	};

	// Also used for constructors, operators, signals and annotations.
	struct MethodDoc {
		String name;
		String return_type;
		String return_enum;
		bool return_is_bitfield = false;
		// Words such as "virtual", "required", "const", "vararg" and "static",
		// separated by single spaces.
		String qualifiers;
		String description;
		// The message may be empty while the flag is set.
		bool is_deprecated = false;
		String deprecated;
		bool is_experimental = false;
		String experimental;
		Vector<ArgumentDoc> arguments;
		// Not part of the Dictionary form.
		ArgumentDoc rest_argument;
		Vector<int32_t> errors_returned;
		String keywords;

		static MethodDoc from_dict(const Dictionary &p_dict);
		static Dictionary to_dict(const MethodDoc &p_doc);
	};

	struct ConstantDoc {
		String name;
		String value;
		bool is_value_valid = false;
		String type;
		String enumeration;
		bool is_bitfield = false;
		String description;
		bool is_deprecated = false;
		String deprecated;
		bool is_experimental = false;
		String experimental;
		String keywords;

		static ConstantDoc from_dict(const Dictionary &p_dict);
		static Dictionary to_dict(const ConstantDoc &p_doc);
	};

	// Kept by the class record under the enumeration's name.
	struct EnumDoc {
		String description;
		bool is_deprecated = false;
		String deprecated;
		bool is_experimental = false;
		String experimental;

		static EnumDoc from_dict(const Dictionary &p_dict);
		static Dictionary to_dict(const EnumDoc &p_doc);
	};

	struct PropertyDoc {
		String name;
		String type;
		String enumeration;
		bool is_bitfield = false;
		String description;
		String setter;
		String getter;
		String default_value;
		// The property overrides one of the base class named by `overrides`.
		bool overridden = false;
		String overrides;
		bool is_deprecated = false;
		String deprecated;
		bool is_experimental = false;
		String experimental;
		String keywords;

		static PropertyDoc from_dict(const Dictionary &p_dict);
		static Dictionary to_dict(const PropertyDoc &p_doc);
	};

	// One item of a control's theme.
	struct ThemeItemDoc {
		String name;
		String type;
		// "color", "constant", "font", "font_size", "icon" or "style".
		String data_type;
		String description;
		// The Dictionary form carries only the messages; their presence sets
		// the flags.
		bool is_deprecated = false;
		String deprecated;
		bool is_experimental = false;
		String experimental;
		String default_value;
		String keywords;

		static ThemeItemDoc from_dict(const Dictionary &p_dict);
		static Dictionary to_dict(const ThemeItemDoc &p_doc);
	};

	struct ClassDoc {
		String name;
		String inherits;
		// "core", "editor", "extension" or "editor_extension".
		String api_type;
		String brief_description;
		String description;
		String keywords;
		Vector<TutorialDoc> tutorials;
		Vector<MethodDoc> constructors;
		Vector<MethodDoc> methods;
		Vector<MethodDoc> operators;
		Vector<MethodDoc> signals;
		Vector<ConstantDoc> constants;
		// Iterated in insertion order.
		HashMap<String, EnumDoc> enums;
		Vector<PropertyDoc> properties;
		Vector<MethodDoc> annotations;
		Vector<ThemeItemDoc> theme_properties;
		bool is_deprecated = false;
		String deprecated;
		bool is_experimental = false;
		String experimental;
		// The record documents a script rather than a class of the engine.
		bool is_script_doc = false;
		String script_path;

		static ClassDoc from_dict(const Dictionary &p_dict);
		static Dictionary to_dict(const ClassDoc &p_doc);
	};

	// The documented classes by name; "@GlobalScope" holds the global
	// constants, enumerations and utility functions, and the built-in types
	// are documented under their type names.
	HashMap<String, ClassDoc> class_list;

	// Records from the class database's method and property descriptions.

	// The text under which a default value is shown: integers in decimal,
	// floats with a decimal point or exponent, everything else in the text
	// resource form on a single line.
	static String default_value_text(const Variant &p_value);
	// Sets return_type, and for enumerations return_enum and
	// return_is_bitfield.
	static void return_doc_from_info(MethodDoc &p_method, const PropertyInfo &p_return);
	// Sets name and type, and for enumerations enumeration and is_bitfield;
	// leaves default_value alone.
	static void argument_doc_from_info(ArgumentDoc &p_argument, const PropertyInfo &p_arginfo);
	// Fills name, description, qualifiers, the return fields and the
	// arguments with their defaults.
	static void method_doc_from_info(MethodDoc &p_method, const MethodInfo &p_methodinfo, const String &p_desc);
};
