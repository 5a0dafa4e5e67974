#pragma once

#include "core/extension/nrextension_interface.h"
#include "core/object/script_instance.h"

// The callbacks of the older records whose form changed.
struct LegacyScriptInstanceCallbacks {
	NRExtensionScriptInstanceNotification notification_func = nullptr;
	NRExtensionScriptInstanceFreePropertyList free_property_list_func = nullptr;
	NRExtensionScriptInstanceFreeMethodList free_method_list_func = nullptr;
};

// Script state that an extension attaches to an object: every operation
// goes to one of the extension's callbacks, or falls back to a fixed answer
// when the extension left that callback out.
class ScriptInstanceExtension : public ScriptInstance {
	const NRExtensionScriptInstanceInfo3 *info_record = nullptr;
	bool owns_info_record = false;
	LegacyScriptInstanceCallbacks *legacy_callbacks = nullptr;
	NRExtensionScriptInstanceDataPtr instance_data = nullptr;

public:
	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override;
	bool property_can_revert(const StringName &p_name) const override;
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;
	Object *get_owner() override;
	void get_property_state(List<KeyValue<StringName, Variant>> &p_state) override;
	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	Variant call(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override;
	String to_string(bool *r_valid) override;
	void refcount_incremented() override;
	bool refcount_decremented() override;
	Ref<Script> get_script() const override;
	bool is_placeholder() const override;
	void set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) override;
	Variant get_fallback(const StringName &p_name, bool *r_valid) override;
	ScriptLanguage *get_language() override;

	NRExtensionScriptInstanceDataPtr get_instance_data() const { return instance_data; }

	// A converted record and its legacy part are owned; a current record is
	// the caller's and must outlive the instance.
	ScriptInstanceExtension(const NRExtensionScriptInstanceInfo3 *p_info, bool p_owns_info, LegacyScriptInstanceCallbacks *p_legacy, NRExtensionScriptInstanceDataPtr p_instance_data);
	~ScriptInstanceExtension() override;
};

// The script-instance functions of the interface table.
NRExtensionScriptInstancePtr nrextension_script_instance_create(const NRExtensionScriptInstanceInfo *p_info, NRExtensionScriptInstanceDataPtr p_instance_data);
NRExtensionScriptInstancePtr nrextension_script_instance_create2(const NRExtensionScriptInstanceInfo2 *p_info, NRExtensionScriptInstanceDataPtr p_instance_data);
NRExtensionScriptInstancePtr nrextension_script_instance_create3(const NRExtensionScriptInstanceInfo3 *p_info, NRExtensionScriptInstanceDataPtr p_instance_data);
NRExtensionScriptInstancePtr nrextension_placeholder_script_instance_create(NRExtensionObjectPtr p_language, NRExtensionObjectPtr p_script, NRExtensionObjectPtr p_owner);
void nrextension_placeholder_script_instance_update(NRExtensionScriptInstancePtr p_placeholder, NRExtensionConstTypePtr p_properties, NRExtensionConstTypePtr p_values);
NRExtensionScriptInstanceDataPtr nrextension_object_get_script_instance(NRExtensionConstObjectPtr p_object, NRExtensionObjectPtr p_language);
void nrextension_object_set_script_instance(NRExtensionObjectPtr p_object, NRExtensionScriptInstanceDataPtr p_script_instance);
