#include "core/object/method_info.h"

#include "core/error/error_macros.h"
#include "core/templates/hashfuncs.h"

Dictionary MethodInfo::to_dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["args"] = convert_property_list(arguments);
	Array da;
	for (const Variant &value : default_arguments) {
		da.push_back(value);
	}
	d["default_args"] = da;
	d["flags"] = flags;
	d["id"] = id;
	d["return"] = return_value.to_dictionary();
	return d;
}

MethodInfo MethodInfo::from_dict(const Dictionary &p_dict) {
	MethodInfo mi;

	if (p_dict.has("name")) {
		mi.name = String(p_dict["name"]);
	}
	if (p_dict.has("args")) {
		const Array args = Array(p_dict["args"]);
		for (const Variant &arg : args) {
			mi.arguments.push_back(PropertyInfo::from_dict(Dictionary(arg)));
		}
	}
	if (p_dict.has("default_args")) {
		const Array defargs = Array(p_dict["default_args"]);
		for (const Variant &defarg : defargs) {
			mi.default_arguments.push_back(defarg);
		}
	}
	if (p_dict.has("return")) {
		mi.return_value = PropertyInfo::from_dict(Dictionary(p_dict["return"]));
	}
	if (p_dict.has("flags")) {
		mi.flags = uint32_t(p_dict["flags"]);
	}

	return mi;
}

uint32_t MethodInfo::signature_hash() const {
	const bool has_return = !(return_value.type == Variant::NIL && !(return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT));

	uint32_t hash = hash_murmur3_one_32(has_return, 0x7F07C65);
	hash = hash_murmur3_one_32(arguments.size(), hash);

	if (has_return) {
		hash = hash_murmur3_one_32(return_value.type, hash);
		if (!return_value.class_name.is_empty()) {
			hash = hash_murmur3_one_32(return_value.class_name.hash(), hash);
		}
	}

	for (const PropertyInfo &arg : arguments) {
		hash = hash_murmur3_one_32(arg.type, hash);
		if (!arg.class_name.is_empty()) {
			hash = hash_murmur3_one_32(arg.class_name.hash(), hash);
		}
	}

	hash = hash_murmur3_one_32(default_arguments.size(), hash);
	for (const Variant &value : default_arguments) {
		hash = hash_murmur3_one_32(value.hash(), hash);
	}

	hash = hash_murmur3_one_32((flags & METHOD_FLAG_CONST) ? 1 : 0, hash);
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_VARARG) ? 1 : 0, hash);

	return hash_fmix32(hash);
}

int MethodInfo::get_argument_meta(int p_arg) const {
	ERR_FAIL_COND_V(p_arg < -1 || p_arg > arguments.size(), 0);
	if (p_arg == -1) {
		return return_value_metadata;
	}
	return p_arg < arguments_metadata.size() ? arguments_metadata[p_arg] : 0;
}
