#include "core/core_bind/core_bind_class_db.h"

#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/variant/dictionary.h"

namespace CoreBind {
namespace Special {

namespace {

template <typename L>
Vector<String> to_string_vector(const L &p_names) {
	Vector<String> result;
	result.resize(p_names.size());
	String *w = result.ptrw();
	int index = 0;
	for (const auto &name : p_names) {
		w[index++] = String(name);
	}
	return result;
}

TypedArray<Dictionary> method_dictionaries(const List<MethodInfo> &p_methods) {
	TypedArray<Dictionary> result;
	for (const MethodInfo &info : p_methods) {
		result.push_back(info.to_dictionary());
	}
	return result;
}

} // namespace

Vector<String> ClassDB::get_class_list() const {
	LocalVector<StringName> classes;
	::ClassDB::get_class_list(classes);
	return to_string_vector(classes);
}

Vector<String> ClassDB::get_inheriters_from_class(const StringName &p_class) const {
	LocalVector<StringName> classes;
	::ClassDB::get_inheriters_from_class(p_class, classes);
	return to_string_vector(classes);
}

StringName ClassDB::get_parent_class(const StringName &p_class) const {
	return ::ClassDB::get_parent_class(p_class);
}

bool ClassDB::class_exists(const StringName &p_class) const {
	return ::ClassDB::class_exists(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) const {
	return ::ClassDB::is_parent_class(p_class, p_inherits);
}

bool ClassDB::can_instantiate(const StringName &p_class) const {
	return ::ClassDB::can_instantiate(p_class);
}

Variant ClassDB::instantiate(const StringName &p_class) const {
	Object *object = ::ClassDB::instantiate(p_class);
	if (!object) {
		return Variant();
	}
	RefCounted *counted = dynamic_cast<RefCounted *>(object);
	if (!counted) {
		// The caller owns a plain object and frees it.
		return Variant(object);
	}
	// The returned Variant becomes the object's owner: it takes its own
	// reference before the first one is let go.
	if (!counted->init_ref()) {
		return Variant((Object *)nullptr);
	}
	Variant result(object);
	if (counted->unreference() && predelete_handler(object)) {
		memdelete(object);
	}
	return result;
}

ClassDB::APIType ClassDB::class_get_api_type(const StringName &p_class) const {
	return (APIType)::ClassDB::get_api_type(p_class);
}

bool ClassDB::class_has_signal(const StringName &p_class, const StringName &p_signal) const {
	return ::ClassDB::class_has_signal(p_class, p_signal);
}

Dictionary ClassDB::class_get_signal(const StringName &p_class, const StringName &p_signal) const {
	MethodInfo signal;
	if (::ClassDB::get_signal(p_class, p_signal, &signal)) {
		return signal.to_dictionary();
	}
	return Dictionary();
}

TypedArray<Dictionary> ClassDB::class_get_signal_list(const StringName &p_class, bool p_no_inheritance) const {
	List<MethodInfo> signals;
	::ClassDB::get_signal_list(p_class, &signals, p_no_inheritance);
	return method_dictionaries(signals);
}

TypedArray<Dictionary> ClassDB::class_get_property_list(const StringName &p_class, bool p_no_inheritance) const {
	List<PropertyInfo> properties;
	::ClassDB::get_property_list(p_class, &properties, p_no_inheritance);
	TypedArray<Dictionary> result;
	for (const PropertyInfo &info : properties) {
		result.push_back(info.to_dictionary());
	}
	return result;
}

StringName ClassDB::class_get_property_getter(const StringName &p_class, const StringName &p_property) {
	return ::ClassDB::class_get_property_getter(p_class, p_property);
}

StringName ClassDB::class_get_property_setter(const StringName &p_class, const StringName &p_property) {
	return ::ClassDB::class_get_property_setter(p_class, p_property);
}

Variant ClassDB::class_get_property(RequiredParam<Object> rp_object, const StringName &p_property) const {
	ERR_FAIL_REQUIRED_PARAM_V(rp_object, Variant());
	Variant value;
	::ClassDB::get_property(rp_object.ptr(), p_property, value);
	return value;
}

Error ClassDB::class_set_property(RequiredParam<Object> rp_object, const StringName &p_property, const Variant &p_value) const {
	ERR_FAIL_REQUIRED_PARAM_V(rp_object, ERR_INVALID_PARAMETER);
	bool valid = false;
	if (!::ClassDB::set_property(rp_object.ptr(), p_property, p_value, &valid)) {
		return ERR_UNAVAILABLE;
	}
	return valid ? OK : ERR_INVALID_DATA;
}

Variant ClassDB::class_get_property_default_value(const StringName &p_class, const StringName &p_property) const {
	bool valid = false;
	const Variant value = ::ClassDB::class_get_default_property_value(p_class, p_property, &valid);
	return valid ? value : Variant();
}

bool ClassDB::class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	return ::ClassDB::has_method(p_class, p_method, p_no_inheritance);
}

int ClassDB::class_get_method_argument_count(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	return ::ClassDB::get_method_argument_count(p_class, p_method, nullptr, p_no_inheritance);
}

TypedArray<Dictionary> ClassDB::class_get_method_list(const StringName &p_class, bool p_no_inheritance) const {
	List<MethodInfo> methods;
	::ClassDB::get_method_list(p_class, &methods, p_no_inheritance);
	return method_dictionaries(methods);
}

Variant ClassDB::class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) {
	if (p_argcount < 2) {
		r_call_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		return 0;
	}
	if (!p_arguments[0]->is_string() || !p_arguments[1]->is_string()) {
		r_call_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		return 0;
	}
	const StringName class_name = *p_arguments[0];
	const StringName method = *p_arguments[1];
	const MethodBind *bind = ::ClassDB::get_method(class_name, method);
	ERR_FAIL_NULL_V_MSG(bind, Variant::NIL, "Cannot find static method.");
	ERR_FAIL_COND_V_MSG(!bind->is_static(), Variant::NIL, "Method is not static.");
	return bind->call(nullptr, p_arguments + 2, p_argcount - 2, r_call_error);
}

Vector<String> ClassDB::class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance) const {
	List<String> constants;
	::ClassDB::get_integer_constant_list(p_class, &constants, p_no_inheritance);
	return to_string_vector(constants);
}

bool ClassDB::class_has_integer_constant(const StringName &p_class, const StringName &p_name) const {
	bool found = false;
	::ClassDB::get_integer_constant(p_class, p_name, &found);
	return found;
}

int64_t ClassDB::class_get_integer_constant(const StringName &p_class, const StringName &p_name) const {
	bool found = false;
	const int64_t value = ::ClassDB::get_integer_constant(p_class, p_name, &found);
	ERR_FAIL_COND_V(!found, 0);
	return value;
}

bool ClassDB::class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
	return ::ClassDB::has_enum(p_class, p_name, p_no_inheritance);
}

Vector<String> ClassDB::class_get_enum_list(const StringName &p_class, bool p_no_inheritance) const {
	List<StringName> enums;
	::ClassDB::get_enum_list(p_class, &enums, p_no_inheritance);
	return to_string_vector(enums);
}

Vector<String> ClassDB::class_get_enum_constants(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
	List<StringName> constants;
	::ClassDB::get_enum_constants(p_class, p_enum, &constants, p_no_inheritance);
	return to_string_vector(constants);
}

StringName ClassDB::class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
	return ::ClassDB::get_integer_constant_enum(p_class, p_name, p_no_inheritance);
}

bool ClassDB::is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
	return ::ClassDB::is_enum_bitfield(p_class, p_enum, p_no_inheritance);
}

bool ClassDB::is_class_enabled(const StringName &p_class) const {
	return ::ClassDB::is_class_enabled(p_class);
}

void ClassDB::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	static const char *const class_argument_methods[] = {
		"get_inheriters_from_class", "get_parent_class", "class_exists", "can_instantiate", "instantiate",
		"class_has_signal", "class_get_signal", "class_get_signal_list", "class_get_property_list",
		"class_get_property", "class_set_property", "class_has_method", "class_get_method_list",
		"class_get_integer_constant_list", "class_has_integer_constant", "class_get_integer_constant",
		"class_has_enum", "class_get_enum_list", "class_get_enum_constants", "class_get_integer_constant_enum",
		"is_class_enabled", "is_class_enum_bitfield", "class_get_api_type"
	};
	const String function = p_function;
	bool offer = function == "is_parent_class";
	if (p_idx == 0) {
		for (const char *name : class_argument_methods) {
			if (function == name) {
				offer = true;
				break;
			}
		}
	}
	if (offer) {
		LocalVector<StringName> classes;
		::ClassDB::get_class_list(classes);
		for (const StringName &name : classes) {
			if (::ClassDB::is_class_exposed(name)) {
				r_options->push_back(String(name).quote());
			}
		}
	}
	Object::get_argument_options(p_function, p_idx, r_options);
}

void ClassDB::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("get_class_list"), &ClassDB::get_class_list);
	::ClassDB::bind_method(make_method_definition("get_inheriters_from_class", "class"), &ClassDB::get_inheriters_from_class);
	::ClassDB::bind_method(make_method_definition("get_parent_class", "class"), &ClassDB::get_parent_class);
	::ClassDB::bind_method(make_method_definition("class_exists", "class"), &ClassDB::class_exists);
	::ClassDB::bind_method(make_method_definition("is_parent_class", "class", "inherits"), &ClassDB::is_parent_class);
	::ClassDB::bind_method(make_method_definition("can_instantiate", "class"), &ClassDB::can_instantiate);
	::ClassDB::bind_method(make_method_definition("instantiate", "class"), &ClassDB::instantiate);

	::ClassDB::bind_method(make_method_definition("class_get_api_type", "class"), &ClassDB::class_get_api_type);

	::ClassDB::bind_method(make_method_definition("class_has_signal", "class", "signal"), &ClassDB::class_has_signal);
	::ClassDB::bind_method(make_method_definition("class_get_signal", "class", "signal"), &ClassDB::class_get_signal);
	::ClassDB::bind_method(make_method_definition("class_get_signal_list", "class", "no_inheritance"), &ClassDB::class_get_signal_list, false);

	::ClassDB::bind_method(make_method_definition("class_get_property_list", "class", "no_inheritance"), &ClassDB::class_get_property_list, false);
	::ClassDB::bind_method(make_method_definition("class_get_property_getter", "class", "property"), &ClassDB::class_get_property_getter);
	::ClassDB::bind_method(make_method_definition("class_get_property_setter", "class", "property"), &ClassDB::class_get_property_setter);
	::ClassDB::bind_method(make_method_definition("class_get_property", "object", "property"), &ClassDB::class_get_property);
	::ClassDB::bind_method(make_method_definition("class_set_property", "object", "property", "value"), &ClassDB::class_set_property);
	::ClassDB::bind_method(make_method_definition("class_get_property_default_value", "class", "property"), &ClassDB::class_get_property_default_value);

	::ClassDB::bind_method(make_method_definition("class_has_method", "class", "method", "no_inheritance"), &ClassDB::class_has_method, false);
	::ClassDB::bind_method(make_method_definition("class_get_method_argument_count", "class", "method", "no_inheritance"), &ClassDB::class_get_method_argument_count, false);
	::ClassDB::bind_method(make_method_definition("class_get_method_list", "class", "no_inheritance"), &ClassDB::class_get_method_list, false);
	{
		MethodInfo mi("class_call_static", PropertyInfo(Variant::STRING_NAME, "class"), PropertyInfo(Variant::STRING_NAME, "method"));
		::ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "class_call_static", &ClassDB::class_call_static, mi, Vector<Variant>(), true);
	}

	::ClassDB::bind_method(make_method_definition("class_get_integer_constant_list", "class", "no_inheritance"), &ClassDB::class_get_integer_constant_list, false);
	::ClassDB::bind_method(make_method_definition("class_has_integer_constant", "class", "name"), &ClassDB::class_has_integer_constant);
	::ClassDB::bind_method(make_method_definition("class_get_integer_constant", "class", "name"), &ClassDB::class_get_integer_constant);

	::ClassDB::bind_method(make_method_definition("class_has_enum", "class", "name", "no_inheritance"), &ClassDB::class_has_enum, false);
	::ClassDB::bind_method(make_method_definition("class_get_enum_list", "class", "no_inheritance"), &ClassDB::class_get_enum_list, false);
	::ClassDB::bind_method(make_method_definition("class_get_enum_constants", "class", "enum", "no_inheritance"), &ClassDB::class_get_enum_constants, false);
	::ClassDB::bind_method(make_method_definition("class_get_integer_constant_enum", "class", "name", "no_inheritance"), &ClassDB::class_get_integer_constant_enum, false);
	::ClassDB::bind_method(make_method_definition("is_class_enum_bitfield", "class", "enum", "no_inheritance"), &ClassDB::is_class_enum_bitfield, false);

	::ClassDB::bind_method(make_method_definition("is_class_enabled", "class"), &ClassDB::is_class_enabled);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName api_enum("APIType");
	::ClassDB::bind_integer_constant(class_name, api_enum, "API_CORE", API_CORE);
	::ClassDB::bind_integer_constant(class_name, api_enum, "API_EDITOR", API_EDITOR);
	::ClassDB::bind_integer_constant(class_name, api_enum, "API_EXTENSION", API_EXTENSION);
	::ClassDB::bind_integer_constant(class_name, api_enum, "API_EDITOR_EXTENSION", API_EDITOR_EXTENSION);
	::ClassDB::bind_integer_constant(class_name, api_enum, "API_NONE", API_NONE);
}

} // namespace Special
} // namespace CoreBind
