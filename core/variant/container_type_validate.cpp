#include "core/variant/container_type_validate.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"

namespace {

// The script a record holds; null when it holds none.
Ref<Script> script_of(const ContainerScript &p_script) {
	return Ref<Script>(static_cast<Script *>(p_script.script.get_live_object()));
}

} // namespace

ContainerScript ContainerScript::from_variant(const Variant &p_variant) {
	ContainerScript result;
	if (p_variant.get_type() != Variant::OBJECT) {
		return result;
	}
	// Scripts are resources, so reference-counted: the Variant keeps the
	// script alive as long as the record holds it.
	const Object *object = p_variant.get_live_object();
	if (object && object->is_ref_counted() && (object->get_kind_mask() & Object::KIND_SCRIPT)) {
		result.script = p_variant;
	}
	return result;
}

Variant ContainerScript::to_variant() const {
	if (is_null()) {
		return Variant((const Object *)nullptr);
	}
	return script;
}

bool ContainerScript::operator==(const ContainerScript &p_other) const {
	if (is_null() || p_other.is_null()) {
		return is_null() == p_other.is_null();
	}
	const ObjectID a = script;
	const ObjectID b = p_other.script;
	return a == b;
}

bool ContainerTypeValidate::operator==(const ContainerTypeValidate &p_type) const {
	return type == p_type.type && class_name == p_type.class_name && script == p_type.script;
}

bool ContainerTypeValidate::can_reference(const ContainerTypeValidate &p_type) const {
	if (type != p_type.type) {
		return false;
	}
	if (type != Variant::OBJECT) {
		return true;
	}

	if (class_name == StringName()) {
		return true;
	}
	if (p_type.class_name == StringName()) {
		return false;
	}
	// Elements of a derived class need no check; a class the database does
	// not know is not known to derive, so its elements are checked one by one.
	if (p_type.class_name != class_name && !ClassDB::is_parent_class(p_type.class_name, class_name)) {
		return false;
	}

	if (script.is_null()) {
		return true;
	}
	if (p_type.script.is_null()) {
		return false;
	}
	// Elements whose script derives from the required one need no check.
	if (script != p_type.script) {
		const Ref<Script> other_script = script_of(p_type.script);
		if (other_script.is_null() || !other_script->inherits_script(script_of(script))) {
			return false;
		}
	}

	return true;
}

bool ContainerTypeValidate::_internal_validate(Variant &r_variant, const char *p_operation) const {
	if (r_variant.get_type() == Variant::NIL && type == Variant::OBJECT) {
		return true; // Nil stays Nil in an Object container.
	}
	if (Variant::can_convert_strict(r_variant.get_type(), type)) {
		Variant converted;
		Callable::CallError ce;
		const Variant *args[1] = { &r_variant };
		Variant::construct(type, converted, args, 1, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			r_variant = std::move(converted);
			return true;
		}
	}
	ERR_FAIL_V_MSG(false, vformat("Attempted to %s a variable of type '%s' into a %s of type '%s'.", String(p_operation), Variant::get_type_name(r_variant.get_type()), String(container_name), Variant::get_type_name(type)));
}

bool ContainerTypeValidate::_internal_validate_object(const Variant &p_variant, const char *p_operation) const {
	const ObjectID id = p_variant;
	Object *object = ObjectDB::get_instance(id);
	if (object == nullptr) {
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s an invalid (previously freed?) object instance into a '%s'.", String(p_operation), String(container_name)));
	}

	if (class_name == StringName()) {
		return true; // No class required: any live object.
	}

	// The object's own type record holds the same class chain the class
	// database answers from, and needs no registry lock.
	const StringName &obj_class = object->get_class_name();
	if (obj_class != class_name && !object->is_class(class_name)) {
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object of type '%s' into a %s, which does not inherit from '%s'.", String(p_operation), obj_class, String(container_name), class_name));
	}

	if (script.is_null()) {
		return true;
	}

	// The object must carry the required script or one derived from it.
	const Ref<Script> required = script_of(script);
	const Ref<Script> object_script = Ref<Script>(dynamic_cast<Script *>(object->get_script().get_live_object()));
	if (object_script.is_null() || !object_script->inherits_script(required)) {
		ERR_FAIL_V_MSG(false, vformat("Attempted to %s an object into a %s, that does not inherit from '%s'.", String(p_operation), String(container_name), required->get_class_name()));
	}
	return true;
}
