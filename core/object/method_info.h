#pragma once

#include "core/object/property_info.h"

// Method flags, a bit set; the numbers are part of the script and extension
// interfaces.
enum MethodFlags : uint32_t {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAG_OBJECT_CORE = 64,
	METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

// The description of one method or signal.
struct MethodInfo {
	String name;
	// Nil without PROPERTY_USAGE_NIL_IS_VARIANT means that nothing is returned.
	PropertyInfo return_value;
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	int32_t id = 0;
	Vector<PropertyInfo> arguments;
	// The values of the trailing arguments.
	Vector<Variant> default_arguments;
	// The exact native width or precision of the return value and of the
	// arguments, for extensions; 0 where nothing is known.
	int32_t return_value_metadata = 0;
	Vector<int32_t> arguments_metadata;

	Dictionary to_dictionary() const;
	// Reads "name", "args", "default_args", "return" and "flags"; the id and
	// the metadata are not part of the Dictionary form.
	static MethodInfo from_dict(const Dictionary &p_dict);

	// Identifies the method's shape: return and argument types with their
	// classes, the defaults and the const and vararg flags. Names do not
	// take part, so that renaming an argument keeps the hash.
	uint32_t signature_hash() const;

	// The metadata code of argument p_arg, or of the return value for -1.
	int get_argument_meta(int p_arg) const;

	MethodInfo() {}

	template <typename... VarArgs>
	MethodInfo(const String &p_name, VarArgs... p_params) :
			name(p_name) {
		arguments = Vector<PropertyInfo>{ p_params... };
	}

	template <typename... VarArgs>
	MethodInfo(Variant::Type p_return_type, const String &p_name, VarArgs... p_params) :
			name(p_name) {
		return_value.type = p_return_type;
		arguments = Vector<PropertyInfo>{ p_params... };
	}

	template <typename... VarArgs>
	MethodInfo(const PropertyInfo &p_return, const String &p_name, VarArgs... p_params) :
			name(p_name),
			return_value(p_return) {
		arguments = Vector<PropertyInfo>{ p_params... };
	}
};
