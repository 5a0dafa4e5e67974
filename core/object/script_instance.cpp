#include "core/object/script_instance.h"

#include "core/config/engine.h"
#include "core/object/script_language.h"

// ScriptInstance

ScriptInstance::~ScriptInstance() {}

void ScriptInstance::get_property_state(List<KeyValue<StringName, Variant>> &p_state) {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &pi : properties) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		Variant value;
		if (get(pi.name, value)) {
			p_state.push_back(KeyValue<StringName, Variant>(pi.name, value));
		}
	}
}

int ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Ref<Script> script = get_script();
	while (script.is_valid()) {
		bool valid = false;
		const int count = script->get_script_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
		script = script->get_base_script();
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant ScriptInstance::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return call(p_method, p_args, p_argcount, r_error);
}

void ScriptInstance::set_fallback(const StringName &, const Variant &, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
}

Variant ScriptInstance::get_fallback(const StringName &, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

Variant ScriptInstance::get_rpc_config() const {
	const Ref<Script> script = get_script();
	// An instance without its script has no configuration to offer.
	return script.is_valid() ? script->get_rpc_config() : Variant();
}

// PlaceHolderScriptInstance

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner) :
		owner(p_owner),
		language(p_language),
		script(p_script) {
}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	if (script.is_valid()) {
		// The script forgets this placeholder before letting go of it.
		script->placeholder_erased(this);
	}
	script.unref();
	constants.clear();
	values.clear();
	properties.clear();
}

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (script->is_placeholder_fallback_enabled()) {
		return false;
	}

	// Only values that differ from the script's defaults are kept.
	if (values.has(p_name)) {
		Variant default_value;
		if (script->get_property_default_value(p_name, default_value)) {
			Variant equal;
			bool valid = false;
			Variant::evaluate(Variant::OP_EQUAL, default_value, p_value, equal, valid);
			if (valid && equal.booleanize()) {
				values.erase(p_name);
				return true;
			}
		}
		values[p_name] = p_value;
		return true;
	}

	Variant default_value;
	if (script->get_property_default_value(p_name, default_value)) {
		Variant differs;
		bool valid = false;
		Variant::evaluate(Variant::OP_NOT_EQUAL, default_value, p_value, differs, valid);
		if (valid && differs.booleanize()) {
			values[p_name] = p_value;
		}
		return true;
	}
	return false;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	const Variant *value = values.getptr(p_name);
	if (value) {
		r_ret = *value;
		return true;
	}
	const Variant *constant = constants.getptr(p_name);
	if (constant) {
		r_ret = *constant;
		return true;
	}
	if (script->is_placeholder_fallback_enabled()) {
		return false;
	}

	Variant default_value;
	if (script->get_property_default_value(p_name, default_value)) {
		r_ret = default_value;
		return true;
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const PropertyInfo &pi : properties) {
		p_properties->push_back(pi);
	}
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const Variant *value = values.getptr(p_name);
	if (!value) {
		value = constants.getptr(p_name);
	}
	if (r_is_valid) {
		*r_is_valid = value != nullptr;
	}
	return value ? value->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (script->is_placeholder_fallback_enabled()) {
		return;
	}
	script->get_script_method_list(p_list);
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (script->is_placeholder_fallback_enabled()) {
		return false;
	}
	Ref<Script> current = script;
	while (current.is_valid()) {
		if (current->has_method(p_method)) {
			return true;
		}
		current = current->get_base_script();
	}
	return false;
}

int PlaceHolderScriptInstance::get_method_argument_count(const StringName &, bool *r_is_valid) const {
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant PlaceHolderScriptInstance::call(const StringName &, const Variant **, int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	if (Engine::get_singleton() && Engine::get_singleton()->is_editor_hint()) {
		return String("Attempt to call a method on a placeholder instance. Check if the script is in tool mode.");
	}
	return String("Attempt to call a method on a placeholder instance. Probably a bug, please report.");
}

Variant PlaceHolderScriptInstance::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return call(p_method, p_args, p_argcount, r_error);
}

Ref<Script> PlaceHolderScriptInstance::get_script() const {
	return script;
}

void PlaceHolderScriptInstance::set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (script->is_placeholder_fallback_enabled()) {
		values[p_name] = p_value;

		bool listed = false;
		for (const PropertyInfo &pi : properties) {
			if (pi.name == p_name) {
				listed = true;
				break;
			}
		}
		if (!listed) {
			PropertyHint hint = PROPERTY_HINT_NONE;
			const Object *object = p_value.get_live_object();
			if (object && (object->get_kind_mask() & Object::KIND_NODE)) {
				hint = PROPERTY_HINT_NODE_TYPE;
			}
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, hint, String(), PROPERTY_USAGE_SCRIPT_VARIABLE | PROPERTY_USAGE_STORAGE));
		}
	}

	// Recorded or not, the object treats the write as unhandled.
	if (r_valid) {
		*r_valid = false;
	}
}

Variant PlaceHolderScriptInstance::get_fallback(const StringName &p_name, bool *r_valid) {
	if (script->is_placeholder_fallback_enabled()) {
		const Variant *value = values.getptr(p_name);
		if (!value) {
			value = constants.getptr(p_name);
		}
		if (value) {
			if (r_valid) {
				*r_valid = true;
			}
			return *value;
		}
	}

	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values) {
	HashSet<StringName> new_names;
	for (const PropertyInfo &pi : p_properties) {
		if (pi.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}
		const StringName name = pi.name;
		new_names.insert(name);

		// A value of the wrong type for the new declaration is replaced.
		const Variant *current = values.getptr(name);
		if (!current || (pi.type != Variant::NIL && current->get_type() != pi.type)) {
			const Variant *new_value = p_values.getptr(name);
			if (new_value) {
				values[name] = *new_value;
			}
		}
	}

	properties = p_properties;

	List<StringName> to_remove;
	for (const KeyValue<StringName, Variant> &E : values) {
		if (!new_names.has(E.key)) {
			to_remove.push_back(E.key);
			continue;
		}
		Variant default_value;
		if (script->get_property_default_value(E.key, default_value) && default_value.hash_compare(E.value)) {
			to_remove.push_back(E.key);
		}
	}
	for (const StringName &name : to_remove) {
		values.erase(name);
	}

	if (owner && owner->get_script_instance() == this) {
		owner->notify_property_list_changed();
	}

	constants.clear();
	script->get_constants(&constants);
}
