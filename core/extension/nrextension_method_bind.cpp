#include "core/extension/nrextension_method_bind.h"

#include "core/extension/nrextension_class.h"
#include "core/object/object.h"
#include "core/variant/variant_internal.h"

#include <alloca.h>

PropertyInfo nrextension_property_info_from_interface(const NRExtensionPropertyInfo &p_info) {
	PropertyInfo info;
	info.type = (Variant::Type)p_info.type;
	info.name = *reinterpret_cast<const StringName *>(p_info.name);
	info.class_name = *reinterpret_cast<const StringName *>(p_info.class_name);
	info.hint = (PropertyHint)p_info.hint;
	info.hint_string = *reinterpret_cast<const String *>(p_info.hint_string);
	info.usage = p_info.usage;
	return info;
}

// Where the library reads or writes a value held by a Variant: the value
// itself, never the Variant around it.
static void *_variant_payload_pointer(Variant *p_variant) {
	switch (p_variant->get_type()) {
		case Variant::NIL:
			return nullptr;
		case Variant::TRANSFORM2D:
			return VariantInternal::get_transform2d(p_variant);
		case Variant::AABB:
			return VariantInternal::get_aabb(p_variant);
		case Variant::BASIS:
			return VariantInternal::get_basis(p_variant);
		case Variant::TRANSFORM3D:
			return VariantInternal::get_transform3d(p_variant);
		case Variant::PROJECTION:
			return VariantInternal::get_projection(p_variant);
		case Variant::OBJECT:
			return &VariantInternal::get_inline<Variant::ObjectSlot>(p_variant)->obj;
		case Variant::PACKED_BYTE_ARRAY:
			return (void *)VariantInternal::get_packed_array<uint8_t>(p_variant);
		case Variant::PACKED_INT32_ARRAY:
			return (void *)VariantInternal::get_packed_array<int32_t>(p_variant);
		case Variant::PACKED_INT64_ARRAY:
			return (void *)VariantInternal::get_packed_array<int64_t>(p_variant);
		case Variant::PACKED_FLOAT32_ARRAY:
			return (void *)VariantInternal::get_packed_array<float>(p_variant);
		case Variant::PACKED_FLOAT64_ARRAY:
			return (void *)VariantInternal::get_packed_array<double>(p_variant);
		case Variant::PACKED_STRING_ARRAY:
			return (void *)VariantInternal::get_packed_array<String>(p_variant);
		case Variant::PACKED_VECTOR2_ARRAY:
			return (void *)VariantInternal::get_packed_array<Vector2>(p_variant);
		case Variant::PACKED_VECTOR3_ARRAY:
			return (void *)VariantInternal::get_packed_array<Vector3>(p_variant);
		case Variant::PACKED_COLOR_ARRAY:
			return (void *)VariantInternal::get_packed_array<Color>(p_variant);
		case Variant::PACKED_VECTOR4_ARRAY:
			return (void *)VariantInternal::get_packed_array<Vector4>(p_variant);
		case Variant::VARIANT_MAX:
			break;
		default:
			return VariantInternal::get_inline<uint8_t>(p_variant);
	}
	ERR_FAIL_V(nullptr);
}

void *NRExtensionMethodBind::_instance_of(Object *p_object) const {
	if (is_static() || p_object == nullptr) {
		return nullptr;
	}
	return p_object->get_extension_instance();
}

Variant::Type NRExtensionMethodBind::compute_argument_type(int p_argument) const {
	if (p_argument < 0) {
		return return_value_info.type;
	}
	// Outside the declared arguments there is nothing to describe.
	ERR_FAIL_INDEX_V(p_argument, arguments_info.size(), Variant::NIL);
	return arguments_info[p_argument].type;
}

PropertyInfo NRExtensionMethodBind::compute_argument_info(int p_argument) const {
	if (p_argument < 0) {
		return return_value_info;
	}
	ERR_FAIL_INDEX_V(p_argument, arguments_info.size(), PropertyInfo());
	return arguments_info[p_argument];
}

int NRExtensionMethodBind::get_argument_meta(int p_argument) const {
	if (p_argument < 0) {
		return return_value_metadata;
	}
	ERR_FAIL_INDEX_V(p_argument, arguments_metadata.size(), NREXTENSION_METHOD_ARGUMENT_METADATA_NONE);
	return arguments_metadata[p_argument];
}

Variant NRExtensionMethodBind::call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const {
	ERR_FAIL_COND_V_MSG(!valid, Variant(), vformat("Cannot call invalid NRExtension method bind '%s'. It's probably cached - you may need to restart Nivra.", name));
	ERR_FAIL_COND_V_MSG(p_object && p_object->is_extension_placeholder(), Variant(), vformat("Cannot call NRExtension method bind '%s' on placeholder instance.", name));

	Variant ret;
	NRExtensionCallError ce{ NREXTENSION_CALL_OK, 0, 0 };
	call_func(method_userdata, _instance_of(p_object), reinterpret_cast<const NRExtensionConstVariantPtr *>(p_args), (NRExtensionInt)p_arg_count, &ret, &ce);
	r_error.error = (Callable::CallError::Error)ce.error;
	r_error.argument = ce.argument;
	r_error.expected = ce.expected;
	return ret;
}

void NRExtensionMethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	ERR_FAIL_COND_MSG(!valid, vformat("Cannot call invalid NRExtension method bind '%s'. It's probably cached - you may need to restart Nivra.", name));
	ERR_FAIL_COND_MSG(p_object && p_object->is_extension_placeholder(), vformat("Cannot call NRExtension method bind '%s' on placeholder instance.", name));
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have validated call support. This is most likely an engine bug.");

	const void **argptrs = (const void **)alloca(sizeof(void *) * (argument_count > 0 ? argument_count : 1));
	for (uint32_t i = 0; i < argument_count; i++) {
		argptrs[i] = _variant_payload_pointer(const_cast<Variant *>(p_args[i]));
	}

	if (r_ret == nullptr) {
		ptrcall_func(method_userdata, _instance_of(p_object), reinterpret_cast<const NRExtensionConstTypePtr *>(argptrs), nullptr);
		return;
	}

	// The library writes straight into the payload, so it must already hold
	// a value of the declared type.
	const Variant::Type ret_type = return_value_info.type;
	void *ret_ptr = nullptr;
	if (ret_type >= 0 && ret_type < Variant::VARIANT_MAX) {
		if (r_ret->get_type() != ret_type) {
			Callable::CallError ce;
			Variant::construct(ret_type, *r_ret, nullptr, 0, ce);
		}
		ret_ptr = _variant_payload_pointer(r_ret);
	} else {
		ERR_PRINT("Method/function failed. Returning: nullptr");
	}
	ptrcall_func(method_userdata, _instance_of(p_object), reinterpret_cast<const NRExtensionConstTypePtr *>(argptrs), ret_ptr);

	if (r_ret->get_type() == Variant::OBJECT) {
		// The library writes only the address.
		Variant::ObjectSlot *slot = VariantInternal::get_inline<Variant::ObjectSlot>(r_ret);
		if (slot->obj) {
			slot->id = slot->obj->get_instance_id();
		}
	}
}

void NRExtensionMethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	ERR_FAIL_COND_MSG(!valid, vformat("Cannot call invalid NRExtension method bind '%s'. It's probably cached - you may need to restart Nivra.", name));
	ERR_FAIL_COND_MSG(p_object && p_object->is_extension_placeholder(), vformat("Cannot call NRExtension method bind '%s' on placeholder instance.", name));
	ERR_FAIL_COND_MSG(vararg, "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	ptrcall_func(method_userdata, _instance_of(p_object), reinterpret_cast<const NRExtensionConstTypePtr *>(p_args), r_ret);
}

bool NRExtensionMethodBind::try_update(const NRExtensionClassMethodInfo *p_method_info) const {
	if (is_static() != bool(p_method_info->method_flags & NREXTENSION_METHOD_FLAG_STATIC)) {
		return false;
	}
	if (vararg != bool(p_method_info->method_flags & NREXTENSION_METHOD_FLAG_VARARG)) {
		return false;
	}
	if (has_return() != bool(p_method_info->has_return_value)) {
		return false;
	}
	if (has_return() && return_value_info.type != (Variant::Type)p_method_info->return_value_info->type) {
		return false;
	}
	if (argument_count != p_method_info->argument_count) {
		return false;
	}
	int i = 0;
	for (const PropertyInfo &arg : arguments_info) {
		if (arg.type != (Variant::Type)p_method_info->arguments_info[i].type) {
			return false;
		}
		i++;
	}
	return true;
}

void NRExtensionMethodBind::update_from_method_info(const NRExtensionClassMethodInfo *p_method_info) {
	name = *reinterpret_cast<const StringName *>(p_method_info->name);
	set_name(name);
	method_userdata = p_method_info->method_userdata;
	call_func = p_method_info->call_func;
	ptrcall_func = p_method_info->ptrcall_func;

	if (p_method_info->has_return_value) {
		return_value_info = nrextension_property_info_from_interface(*p_method_info->return_value_info);
		return_value_metadata = p_method_info->return_value_metadata;
	}

	arguments_info.clear();
	arguments_metadata.clear();
	for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
		arguments_info.push_back(nrextension_property_info_from_interface(p_method_info->arguments_info[i]));
		arguments_metadata.push_back(p_method_info->arguments_metadata ? p_method_info->arguments_metadata[i] : NREXTENSION_METHOD_ARGUMENT_METADATA_NONE);
	}

	set_hint_flags(p_method_info->method_flags);
	argument_count = p_method_info->argument_count;
	vararg = p_method_info->method_flags & NREXTENSION_METHOD_FLAG_VARARG;
	// The flags only ever need raising: a reload keeps a bind only when its
	// static and return flags are unchanged.
	if (p_method_info->has_return_value) {
		set_returns_flag();
	}
	if (p_method_info->method_flags & NREXTENSION_METHOD_FLAG_CONST) {
		set_const_flag();
	}
	if (p_method_info->method_flags & NREXTENSION_METHOD_FLAG_STATIC) {
		set_static_flag();
	}
	set_argument_count_and_types(argument_count);

	Vector<Variant> defargs;
	defargs.resize(p_method_info->default_argument_count);
	for (uint32_t i = 0; i < p_method_info->default_argument_count; i++) {
		defargs.write[i] = *reinterpret_cast<const Variant *>(p_method_info->default_arguments[i]);
	}
	set_default_arguments(defargs);
}

NRExtensionMethodBind::NRExtensionMethodBind(const NRExtensionClassMethodInfo *p_method_info) {
	return_value_info.usage = PROPERTY_USAGE_DEFAULT;
	update_from_method_info(p_method_info);
}

NRExtensionMethodBind::~NRExtensionMethodBind() {
}
