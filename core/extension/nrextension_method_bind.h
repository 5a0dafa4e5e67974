#pragma once

#include "core/extension/nrextension_interface.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "core/templates/vector.h"

// A method that an extension library implements. Each call path turns into
// one call of the library's function, handed the library's own per-object
// pointer.
class NRExtensionMethodBind : public MethodBind {
	NRExtensionClassMethodCall call_func = nullptr;
	NRExtensionClassMethodPtrCall ptrcall_func = nullptr;
	void *method_userdata = nullptr;
	bool vararg = false;
	uint32_t argument_count = 0;
	PropertyInfo return_value_info;
	NRExtensionClassMethodArgumentMetadata return_value_metadata = NREXTENSION_METHOD_ARGUMENT_METADATA_NONE;
	Vector<PropertyInfo> arguments_info;
	Vector<NRExtensionClassMethodArgumentMetadata> arguments_metadata;
	StringName name;
	bool awaiting_reload = false;
	bool valid = true;

	// The library's instance pointer of the object; null for a static method.
	void *_instance_of(Object *p_object) const;

public:
	Variant::Type compute_argument_type(int p_argument) const override;
	PropertyInfo compute_argument_info(int p_argument) const override;
	int get_argument_meta(int p_argument) const override;
	bool is_valid() const override { return valid; }

	Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override;
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
	bool is_vararg() const override { return vararg; }

	// Whether a reload may keep this bind for the new description: the
	// same static, vararg and return flags, return type and argument types.
	bool try_update(const NRExtensionClassMethodInfo *p_method_info) const;
	void update_from_method_info(const NRExtensionClassMethodInfo *p_method_info);

	bool is_awaiting_reload() const { return awaiting_reload; }
	void set_awaiting_reload(bool p_awaiting) { awaiting_reload = p_awaiting; }
	// Retiring is final: a bind is never made valid again.
	void invalidate() { valid = false; }

	explicit NRExtensionMethodBind(const NRExtensionClassMethodInfo *p_method_info);
	~NRExtensionMethodBind() override;
};

// The engine's description of an interface property record.
PropertyInfo nrextension_property_info_from_interface(const NRExtensionPropertyInfo &p_info);
