#include "core/extension/nrextension_script_instance.h"

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_method_bind.h"
#include "core/object/script_language.h"

bool ScriptInstanceExtension::set(const StringName &p_name, const Variant &p_value) {
	return info_record->set_func && info_record->set_func(instance_data, &p_name, &p_value);
}

bool ScriptInstanceExtension::get(const StringName &p_name, Variant &r_ret) const {
	return info_record->get_func && info_record->get_func(instance_data, &p_name, &r_ret);
}

void ScriptInstanceExtension::get_property_list(List<PropertyInfo> *p_properties) const {
	if (!info_record->get_property_list_func) {
		return;
	}
	uint32_t count = 0;
	const NRExtensionPropertyInfo *list = info_record->get_property_list_func(instance_data, &count);
	if (count > 0) {
		// The category heads the script's own properties only when there
		// are any.
		if (info_record->get_class_category_func) {
			StringName name;
			StringName class_name;
			String hint_string;
			NRExtensionPropertyInfo category = {};
			category.name = &name;
			category.class_name = &class_name;
			category.hint_string = &hint_string;
			if (info_record->get_class_category_func(instance_data, &category)) {
				p_properties->push_back(nrextension_property_info_from_interface(category));
			}
		} else {
			const Ref<Script> script = get_script();
			if (script.is_valid()) {
				p_properties->push_back(script->get_class_category());
			}
		}
		for (uint32_t i = 0; i < count; i++) {
			p_properties->push_back(nrextension_property_info_from_interface(list[i]));
		}
	}
	if (info_record->free_property_list_func) {
		info_record->free_property_list_func(instance_data, list, count);
	} else if (legacy_callbacks && legacy_callbacks->free_property_list_func) {
		legacy_callbacks->free_property_list_func(instance_data, list);
	}
}

Variant::Type ScriptInstanceExtension::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	if (!info_record->get_property_type_func) {
		return Variant::NIL;
	}
	NRExtensionBool is_valid = false;
	const Variant::Type type = (Variant::Type)info_record->get_property_type_func(instance_data, &p_name, &is_valid);
	if (r_is_valid) {
		*r_is_valid = is_valid;
	}
	return type;
}

void ScriptInstanceExtension::validate_property(PropertyInfo &p_property) const {
	if (!info_record->validate_property_func) {
		return;
	}
	StringName name = p_property.name;
	NRExtensionPropertyInfo info;
	info.type = (NRExtensionVariantType)p_property.type;
	info.name = &name;
	info.class_name = &p_property.class_name;
	info.hint = p_property.hint;
	info.hint_string = &p_property.hint_string;
	info.usage = p_property.usage;
	if (info_record->validate_property_func(instance_data, &info)) {
		p_property.type = (Variant::Type)info.type;
		p_property.name = *reinterpret_cast<const StringName *>(info.name);
		p_property.class_name = *reinterpret_cast<const StringName *>(info.class_name);
		p_property.hint = (PropertyHint)info.hint;
		p_property.hint_string = *reinterpret_cast<const String *>(info.hint_string);
		p_property.usage = info.usage;
	}
}

bool ScriptInstanceExtension::property_can_revert(const StringName &p_name) const {
	return info_record->property_can_revert_func && info_record->property_can_revert_func(instance_data, &p_name);
}

bool ScriptInstanceExtension::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	return info_record->property_get_revert_func && info_record->property_get_revert_func(instance_data, &p_name, &r_ret);
}

Object *ScriptInstanceExtension::get_owner() {
	return info_record->get_owner_func ? (Object *)info_record->get_owner_func(instance_data) : nullptr;
}

static void _add_property_state(NRExtensionConstStringNamePtr p_name, NRExtensionConstVariantPtr p_value, void *p_userdata) {
	List<KeyValue<StringName, Variant>> *state = static_cast<List<KeyValue<StringName, Variant>> *>(p_userdata);
	state->push_back(KeyValue<StringName, Variant>(*static_cast<const StringName *>(p_name), *static_cast<const Variant *>(p_value)));
}

void ScriptInstanceExtension::get_property_state(List<KeyValue<StringName, Variant>> &p_state) {
	if (info_record->get_property_state_func) {
		info_record->get_property_state_func(instance_data, &_add_property_state, &p_state);
	} else {
		ScriptInstance::get_property_state(p_state);
	}
}

void ScriptInstanceExtension::get_method_list(List<MethodInfo> *p_list) const {
	if (!info_record->get_method_list_func) {
		return;
	}
	uint32_t count = 0;
	const NRExtensionMethodInfo *list = info_record->get_method_list_func(instance_data, &count);
	for (uint32_t i = 0; i < count; i++) {
		const NRExtensionMethodInfo &record = list[i];
		MethodInfo mi;
		mi.name = *reinterpret_cast<const StringName *>(record.name);
		mi.return_value = nrextension_property_info_from_interface(record.return_value);
		mi.flags = record.flags;
		mi.id = record.id;
		for (uint32_t j = 0; j < record.argument_count; j++) {
			mi.arguments.push_back(nrextension_property_info_from_interface(record.arguments[j]));
		}
		// The defaults are Variant values laid end to end.
		const Variant *defaults = reinterpret_cast<const Variant *>(record.default_arguments);
		for (uint32_t j = 0; j < record.default_argument_count; j++) {
			mi.default_arguments.push_back(defaults[j]);
		}
		p_list->push_back(mi);
	}
	if (info_record->free_method_list_func) {
		info_record->free_method_list_func(instance_data, list, count);
	} else if (legacy_callbacks && legacy_callbacks->free_method_list_func) {
		legacy_callbacks->free_method_list_func(instance_data, list);
	}
}

bool ScriptInstanceExtension::has_method(const StringName &p_method) const {
	return info_record->has_method_func && info_record->has_method_func(instance_data, &p_method);
}

int ScriptInstanceExtension::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (!info_record->get_method_argument_count_func) {
		return ScriptInstance::get_method_argument_count(p_method, r_is_valid);
	}
	NRExtensionBool is_valid = false;
	const NRExtensionInt count = info_record->get_method_argument_count_func(instance_data, &p_method, &is_valid);
	if (r_is_valid) {
		*r_is_valid = is_valid;
	}
	return (int)count;
}

Variant ScriptInstanceExtension::call(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant ret;
	if (info_record->call_func) {
		NRExtensionCallError ce;
		info_record->call_func(instance_data, &p_method, reinterpret_cast<const NRExtensionConstVariantPtr *>(p_args), p_argcount, &ret, &ce);
		r_error.error = (Callable::CallError::Error)ce.error;
		r_error.argument = ce.argument;
		r_error.expected = ce.expected;
	}
	return ret;
}

void ScriptInstanceExtension::notification(int p_notification, bool p_reversed) {
	if (info_record->notification_func) {
		info_record->notification_func(instance_data, p_notification, p_reversed);
	} else if (legacy_callbacks && legacy_callbacks->notification_func) {
		legacy_callbacks->notification_func(instance_data, p_notification);
	}
}

String ScriptInstanceExtension::to_string(bool *r_valid) {
	String ret;
	if (info_record->to_string_func) {
		NRExtensionBool is_valid = false;
		info_record->to_string_func(instance_data, &is_valid, &ret);
		if (r_valid) {
			*r_valid = is_valid;
		}
	}
	return ret;
}

void ScriptInstanceExtension::refcount_incremented() {
	if (info_record->refcount_incremented_func) {
		info_record->refcount_incremented_func(instance_data);
	}
}

bool ScriptInstanceExtension::refcount_decremented() {
	return info_record->refcount_decremented_func && info_record->refcount_decremented_func(instance_data);
}

Ref<Script> ScriptInstanceExtension::get_script() const {
	if (!info_record->get_script_func) {
		return Ref<Script>();
	}
	Object *script = (Object *)info_record->get_script_func(instance_data);
	if (script == nullptr || !(script->get_kind_mask() & Object::KIND_SCRIPT)) {
		return Ref<Script>();
	}
	return Ref<Script>(static_cast<Script *>(script));
}

bool ScriptInstanceExtension::is_placeholder() const {
	return info_record->is_placeholder_func && info_record->is_placeholder_func(instance_data);
}

void ScriptInstanceExtension::set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (info_record->set_fallback_func) {
		const bool valid = info_record->set_fallback_func(instance_data, &p_name, &p_value);
		if (r_valid) {
			*r_valid = valid;
		}
	}
}

Variant ScriptInstanceExtension::get_fallback(const StringName &p_name, bool *r_valid) {
	Variant ret;
	if (info_record->get_fallback_func) {
		const bool valid = info_record->get_fallback_func(instance_data, &p_name, &ret);
		if (r_valid) {
			*r_valid = valid;
		}
	}
	return ret;
}

ScriptLanguage *ScriptInstanceExtension::get_language() {
	return info_record->get_language_func ? (ScriptLanguage *)info_record->get_language_func(instance_data) : nullptr;
}

ScriptInstanceExtension::ScriptInstanceExtension(const NRExtensionScriptInstanceInfo3 *p_info, bool p_owns_info, LegacyScriptInstanceCallbacks *p_legacy, NRExtensionScriptInstanceDataPtr p_instance_data) :
		info_record(p_info),
		owns_info_record(p_owns_info),
		legacy_callbacks(p_legacy),
		instance_data(p_instance_data) {
}

ScriptInstanceExtension::~ScriptInstanceExtension() {
	if (info_record->free_func) {
		info_record->free_func(instance_data);
	}
	if (owns_info_record) {
		memdelete(const_cast<NRExtensionScriptInstanceInfo3 *>(info_record));
	}
	if (legacy_callbacks) {
		memdelete(legacy_callbacks);
	}
}

// The interface functions; the table registers them with the others
// (nrextension_interface.cpp).

// Members the two older records share with the current one, by name.
template <typename T>
static NRExtensionScriptInstanceInfo3 *_convert_common(const T *p_info) {
	NRExtensionScriptInstanceInfo3 *info = memnew(NRExtensionScriptInstanceInfo3);
	*info = {};
	info->set_func = p_info->set_func;
	info->get_func = p_info->get_func;
	info->get_property_list_func = p_info->get_property_list_func;
	info->property_can_revert_func = p_info->property_can_revert_func;
	info->property_get_revert_func = p_info->property_get_revert_func;
	info->get_owner_func = p_info->get_owner_func;
	info->get_property_state_func = p_info->get_property_state_func;
	info->get_method_list_func = p_info->get_method_list_func;
	info->get_property_type_func = p_info->get_property_type_func;
	info->has_method_func = p_info->has_method_func;
	info->call_func = p_info->call_func;
	info->to_string_func = p_info->to_string_func;
	info->refcount_incremented_func = p_info->refcount_incremented_func;
	info->refcount_decremented_func = p_info->refcount_decremented_func;
	info->get_script_func = p_info->get_script_func;
	info->is_placeholder_func = p_info->is_placeholder_func;
	info->set_fallback_func = p_info->set_fallback_func;
	info->get_fallback_func = p_info->get_fallback_func;
	info->get_language_func = p_info->get_language_func;
	info->free_func = p_info->free_func;
	return info;
}

NRExtensionScriptInstancePtr nrextension_script_instance_create(const NRExtensionScriptInstanceInfo *p_info, NRExtensionScriptInstanceDataPtr p_instance_data) {
	NRExtensionScriptInstanceInfo3 *info = _convert_common(p_info);
	LegacyScriptInstanceCallbacks *legacy = memnew(LegacyScriptInstanceCallbacks);
	legacy->notification_func = p_info->notification_func;
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;
	return memnew(ScriptInstanceExtension(info, true, legacy, p_instance_data));
}

NRExtensionScriptInstancePtr nrextension_script_instance_create2(const NRExtensionScriptInstanceInfo2 *p_info, NRExtensionScriptInstanceDataPtr p_instance_data) {
	NRExtensionScriptInstanceInfo3 *info = _convert_common(p_info);
	info->get_class_category_func = p_info->get_class_category_func;
	info->validate_property_func = p_info->validate_property_func;
	info->notification_func = p_info->notification_func;
	LegacyScriptInstanceCallbacks *legacy = memnew(LegacyScriptInstanceCallbacks);
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;
	return memnew(ScriptInstanceExtension(info, true, legacy, p_instance_data));
}

NRExtensionScriptInstancePtr nrextension_script_instance_create3(const NRExtensionScriptInstanceInfo3 *p_info, NRExtensionScriptInstanceDataPtr p_instance_data) {
	return memnew(ScriptInstanceExtension(p_info, false, nullptr, p_instance_data));
}

NRExtensionScriptInstancePtr nrextension_placeholder_script_instance_create(NRExtensionObjectPtr p_language, NRExtensionObjectPtr p_script, NRExtensionObjectPtr p_owner) {
	ScriptLanguage *language = (ScriptLanguage *)p_language;
	Object *script_object = (Object *)p_script;
	Ref<Script> script;
	if (script_object && (script_object->get_kind_mask() & Object::KIND_SCRIPT)) {
		script = Ref<Script>(static_cast<Script *>(script_object));
	}
	return memnew(PlaceHolderScriptInstance(language, script, (Object *)p_owner));
}

void nrextension_placeholder_script_instance_update(NRExtensionScriptInstancePtr p_placeholder, NRExtensionConstTypePtr p_properties, NRExtensionConstTypePtr p_values) {
	ScriptInstance *instance = reinterpret_cast<ScriptInstance *>(p_placeholder);
	PlaceHolderScriptInstance *placeholder = dynamic_cast<PlaceHolderScriptInstance *>(instance);
	ERR_FAIL_NULL_MSG(placeholder, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");

	const Array &properties = *reinterpret_cast<const Array *>(p_properties);
	const Dictionary &values = *reinterpret_cast<const Dictionary *>(p_values);

	List<PropertyInfo> properties_list;
	for (int i = 0; i < properties.size(); i++) {
		properties_list.push_back(PropertyInfo::from_dict(properties[i]));
	}

	HashMap<StringName, Variant> values_map;
	const Array keys = values.keys();
	for (int i = 0; i < keys.size(); i++) {
		values_map.insert(keys[i].operator StringName(), values[keys[i]]);
	}

	placeholder->update(properties_list, values_map);
}

NRExtensionScriptInstanceDataPtr nrextension_object_get_script_instance(NRExtensionConstObjectPtr p_object, NRExtensionObjectPtr p_language) {
	if (!p_object || !p_language) {
		return nullptr;
	}
	const Object *o = (const Object *)p_object;
	ScriptInstance *instance = o->get_script_instance();
	// The language identity tells that the instance is one the extension made.
	if (!instance || instance->get_language() != (ScriptLanguage *)p_language) {
		return nullptr;
	}
	return static_cast<ScriptInstanceExtension *>(instance)->get_instance_data();
}

void nrextension_object_set_script_instance(NRExtensionObjectPtr p_object, NRExtensionScriptInstanceDataPtr p_script_instance) {
	ERR_FAIL_NULL(p_object);
	Object *o = (Object *)p_object;
	o->set_script_instance(reinterpret_cast<ScriptInstance *>(p_script_instance));
}
