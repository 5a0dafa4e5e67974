#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class DocData;
struct PropertyInfo;

// The description of everything the engine exposes to scripts and native
// extensions ("extension_api.json"), and the check of an older description
// against the running engine. Extension bindings are generated from the
// description, and extensions pass its method hashes back when they look
// methods up, so both sides must come from the same hash functions.
class NRExtensionAPIDump {
	static bool compare_field_value(const String &p_path, const String &p_field, const Variant &p_old_value, const Variant &p_new_value, bool p_allow_name_change);
	static bool compare_dict_array(const Dictionary &p_old_api, const Dictionary &p_new_api, const String &p_base_array, const String &p_name_field, const Vector<String> &p_fields_to_compare, bool p_compare_hashes, const String &p_outer_class = String(), bool p_compare_operators = false, bool p_compare_enum_value = false);
	static bool compare_sub_dict_array(HashSet<String> &r_removed_classes_registered, const String &p_outer, const String &p_outer_name, const Dictionary &p_old_api, const Dictionary &p_new_api, const String &p_base_array, const String &p_name_field, const Vector<String> &p_fields_to_compare, bool p_compare_hashes, bool p_compare_operators = false);

public:
	// The type text written wherever a property, argument or return value
	// is described: "enum::", "bitfield::", "typedarray::" and the like, a
	// class name, a built-in type name, "Variant" or "void".
	static String property_type_name(const PropertyInfo &p_info);
	static String describe_property_type(const PropertyInfo &p_info) { return property_type_name(p_info); }
	// "Variant" for Nil, otherwise the built-in type's name.
	static String builtin_type_name(Variant::Type p_type);

	// Where the documentation mode gets the class reference: a function
	// that regenerates it from the class database and returns it once it
	// is complete. The help system registers it.
	typedef const DocData *(*DocDataSource)();
	static void set_doc_data_source(DocDataSource p_source);
	// A description as written: common indentation, carriage returns and
	// surrounding blanks removed.
	static String clean_doc_description(const String &p_description);

	// The whole description of the running engine, keys in writing order;
	// with p_include_docs, with the descriptions of the class reference.
	static Dictionary generate_extension_api(bool p_include_docs = false);
	// Writes the description as tab-indented JSON, keys in order.
	static void generate_extension_json_file(const String &p_path, bool p_include_docs = false);
	// Checks a description written by an earlier version against the
	// running engine: OK when every element it lists is still honoured.
	static Error validate_extension_json_file(const String &p_path);
};
