#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/required_param.h"
#include "core/variant/typed_array.h"

namespace CoreBind {
namespace Special {

// What scripts see as "ClassDB": the class database's queries, with name
// lists as PackedStringArray and descriptions as arrays of dictionaries,
// plus instantiation, property access through the database and static calls
// by name. It keeps no state; every method forwards to ::ClassDB.
class ClassDB : public Object {
	NRCLASS(ClassDB, Object);

protected:
	static void _bind_methods();

public:
	enum APIType {
		API_CORE = ::ClassDB::API_CORE,
		API_EDITOR = ::ClassDB::API_EDITOR,
		API_EXTENSION = ::ClassDB::API_EXTENSION,
		API_EDITOR_EXTENSION = ::ClassDB::API_EDITOR_EXTENSION,
		API_NONE = ::ClassDB::API_NONE,
	};

	Vector<String> get_class_list() const;
	Vector<String> get_inheriters_from_class(const StringName &p_class) const;
	StringName get_parent_class(const StringName &p_class) const;
	bool class_exists(const StringName &p_class) const;
	bool is_parent_class(const StringName &p_class, const StringName &p_inherits) const;
	bool can_instantiate(const StringName &p_class) const;
	Variant instantiate(const StringName &p_class) const;

	APIType class_get_api_type(const StringName &p_class) const;
	bool class_has_signal(const StringName &p_class, const StringName &p_signal) const;
	Dictionary class_get_signal(const StringName &p_class, const StringName &p_signal) const;
	TypedArray<Dictionary> class_get_signal_list(const StringName &p_class, bool p_no_inheritance = false) const;

	TypedArray<Dictionary> class_get_property_list(const StringName &p_class, bool p_no_inheritance = false) const;
	StringName class_get_property_getter(const StringName &p_class, const StringName &p_property);
	StringName class_get_property_setter(const StringName &p_class, const StringName &p_property);
	Variant class_get_property(RequiredParam<Object> rp_object, const StringName &p_property) const;
	Error class_set_property(RequiredParam<Object> rp_object, const StringName &p_property, const Variant &p_value) const;
	Variant class_get_property_default_value(const StringName &p_class, const StringName &p_property) const;

	bool class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	int class_get_method_argument_count(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	TypedArray<Dictionary> class_get_method_list(const StringName &p_class, bool p_no_inheritance = false) const;
	Variant class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error);

	Vector<String> class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance = false) const;
	bool class_has_integer_constant(const StringName &p_class, const StringName &p_name) const;
	int64_t class_get_integer_constant(const StringName &p_class, const StringName &p_name) const;

	bool class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
	Vector<String> class_get_enum_list(const StringName &p_class, bool p_no_inheritance = false) const;
	Vector<String> class_get_enum_constants(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance = false) const;
	StringName class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
	bool is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance = false) const;

	bool is_class_enabled(const StringName &p_class) const;

	void get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const override;
};

} // namespace Special
} // namespace CoreBind

DECLARE_ENUM_TYPE(CoreBind::Special::ClassDB::APIType)
