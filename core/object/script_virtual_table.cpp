#include "core/object/script_virtual_table.h"

#include "core/extension/nrextension_class.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_common.h"
#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/variant/dictionary.h"

namespace {

PropertyInfo describe(ScriptVirtualType p_type) {
	switch (p_type) {
		case SCRIPT_VIRTUAL_NONE:
			return PropertyInfo();
		case SCRIPT_VIRTUAL_BOOL:
			return MethodArgInfo<bool>::get_class_info();
		case SCRIPT_VIRTUAL_INT32:
		case SCRIPT_VIRTUAL_UINT32:
		case SCRIPT_VIRTUAL_INT64:
			return PropertyInfo(Variant::INT, String());
		case SCRIPT_VIRTUAL_DOUBLE:
			return MethodArgInfo<double>::get_class_info();
		case SCRIPT_VIRTUAL_ERROR:
			return MethodArgInfo<Error>::get_class_info();
		case SCRIPT_VIRTUAL_STRING:
			return MethodArgInfo<String>::get_class_info();
		case SCRIPT_VIRTUAL_STRING_NAME:
			return MethodArgInfo<StringName>::get_class_info();
		case SCRIPT_VIRTUAL_DICTIONARY:
			return PropertyInfo(Variant::DICTIONARY, String());
		case SCRIPT_VIRTUAL_ARRAY:
			return PropertyInfo(Variant::ARRAY, String());
		case SCRIPT_VIRTUAL_PACKED_STRING_ARRAY:
			return PropertyInfo(Variant::PACKED_STRING_ARRAY, String());
		case SCRIPT_VIRTUAL_VARIANT:
			return MethodArgInfo<Variant>::get_class_info();
		case SCRIPT_VIRTUAL_RESOURCE:
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, "Resource");
	}
	return PropertyInfo();
}

int32_t metadata(ScriptVirtualType p_type) {
	switch (p_type) {
		case SCRIPT_VIRTUAL_INT32:
			return METHOD_ARG_METADATA_INT_IS_INT32;
		case SCRIPT_VIRTUAL_UINT32:
			return METHOD_ARG_METADATA_INT_IS_UINT32;
		case SCRIPT_VIRTUAL_INT64:
			return METHOD_ARG_METADATA_INT_IS_INT64;
		case SCRIPT_VIRTUAL_DOUBLE:
			return METHOD_ARG_METADATA_REAL_IS_DOUBLE;
		default:
			return METHOD_ARG_METADATA_NONE;
	}
}

// One argument or result in the encoding that extensions are called with:
// integers widened to 64 bits, reals as doubles, bool as one byte, an object
// as the slot that holds its address, every other value as itself.
struct NativeSlot {
	ScriptVirtualType type = SCRIPT_VIRTUAL_NONE;
	uint8_t boolean = 0;
	int64_t integer = 0;
	double real = 0.0;
	Object *object = nullptr;
	String string;
	StringName string_name;
	Dictionary dictionary;
	Array array;
	PackedStringArray strings;
	Variant variant;

	void set(ScriptVirtualType p_type, const Variant &p_value) {
		type = p_type;
		switch (p_type) {
			case SCRIPT_VIRTUAL_NONE:
				break;
			case SCRIPT_VIRTUAL_BOOL:
				boolean = p_value.booleanize() ? 1 : 0;
				break;
			case SCRIPT_VIRTUAL_INT32:
			case SCRIPT_VIRTUAL_UINT32:
			case SCRIPT_VIRTUAL_INT64:
			case SCRIPT_VIRTUAL_ERROR:
				integer = p_value;
				break;
			case SCRIPT_VIRTUAL_DOUBLE:
				real = p_value;
				break;
			case SCRIPT_VIRTUAL_STRING:
				string = p_value;
				break;
			case SCRIPT_VIRTUAL_STRING_NAME:
				string_name = p_value;
				break;
			case SCRIPT_VIRTUAL_DICTIONARY:
				dictionary = p_value;
				break;
			case SCRIPT_VIRTUAL_ARRAY:
				array = p_value;
				break;
			case SCRIPT_VIRTUAL_PACKED_STRING_ARRAY:
				strings = p_value;
				break;
			case SCRIPT_VIRTUAL_VARIANT:
				variant = p_value;
				break;
			case SCRIPT_VIRTUAL_RESOURCE:
				object = p_value.get_type() == Variant::OBJECT ? p_value.get_live_object() : nullptr;
				break;
		}
	}

	void *ptr() {
		switch (type) {
			case SCRIPT_VIRTUAL_NONE:
				return nullptr;
			case SCRIPT_VIRTUAL_BOOL:
				return &boolean;
			case SCRIPT_VIRTUAL_INT32:
			case SCRIPT_VIRTUAL_UINT32:
			case SCRIPT_VIRTUAL_INT64:
			case SCRIPT_VIRTUAL_ERROR:
				return &integer;
			case SCRIPT_VIRTUAL_DOUBLE:
				return &real;
			case SCRIPT_VIRTUAL_STRING:
				return &string;
			case SCRIPT_VIRTUAL_STRING_NAME:
				return &string_name;
			case SCRIPT_VIRTUAL_DICTIONARY:
				return &dictionary;
			case SCRIPT_VIRTUAL_ARRAY:
				return &array;
			case SCRIPT_VIRTUAL_PACKED_STRING_ARRAY:
				return &strings;
			case SCRIPT_VIRTUAL_VARIANT:
				return &variant;
			case SCRIPT_VIRTUAL_RESOURCE:
				return &object;
		}
		return nullptr;
	}

	// Object results are not read back: no table row returns one.
	Variant get() const {
		switch (type) {
			case SCRIPT_VIRTUAL_NONE:
			case SCRIPT_VIRTUAL_RESOURCE:
				return Variant();
			case SCRIPT_VIRTUAL_BOOL:
				return boolean != 0;
			case SCRIPT_VIRTUAL_INT32:
			case SCRIPT_VIRTUAL_UINT32:
			case SCRIPT_VIRTUAL_INT64:
			case SCRIPT_VIRTUAL_ERROR:
				return integer;
			case SCRIPT_VIRTUAL_DOUBLE:
				return real;
			case SCRIPT_VIRTUAL_STRING:
				return string;
			case SCRIPT_VIRTUAL_STRING_NAME:
				return string_name;
			case SCRIPT_VIRTUAL_DICTIONARY:
				return dictionary;
			case SCRIPT_VIRTUAL_ARRAY:
				return array;
			case SCRIPT_VIRTUAL_PACKED_STRING_ARRAY:
				return strings;
			case SCRIPT_VIRTUAL_VARIANT:
				return variant;
		}
		return Variant();
	}
};

void *const NOT_IMPLEMENTED = reinterpret_cast<void *>(~uintptr_t(0));

// The extension's implementation, looked up on first use. Two threads may
// both look it up; they find the same one.
void *extension_method(Object *p_object, void *&r_cache_slot, const ScriptVirtualRow &p_row, const StringName &p_name) {
	if (r_cache_slot == nullptr) {
		p_object->_nrvirtual_lookup_extension_method(script_virtual_method_info(p_row).signature_hash(), r_cache_slot, p_name, false);
	}
	return r_cache_slot;
}

} // namespace

MethodInfo script_virtual_method_info(const ScriptVirtualRow &p_row) {
	MethodInfo info;
	info.name = p_row.name;
	info.flags = METHOD_FLAG_VIRTUAL | p_row.flags;
	if (p_row.result != SCRIPT_VIRTUAL_NONE) {
		info.return_value = describe(p_row.result);
		info.return_value_metadata = metadata(p_row.result);
	}
	for (const ScriptVirtualArgument &argument : p_row.arguments) {
		if (!argument.name) {
			break;
		}
		info.arguments.push_back(describe(argument.type));
		info.arguments_metadata.push_back(metadata(argument.type));
	}
	return info;
}

void bind_script_virtuals(const StringName &p_class, const ScriptVirtualRow *p_rows, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		Vector<String> names;
		for (const ScriptVirtualArgument &argument : p_rows[i].arguments) {
			if (!argument.name) {
				break;
			}
			names.push_back(argument.name);
		}
		ClassDB::add_virtual_method(p_class, script_virtual_method_info(p_rows[i]), true, names, false);
	}
}

bool has_script_virtual(const Object *p_object, void *&r_cache_slot, const ScriptVirtualRow &p_row, const StringName &p_name) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance && instance->has_method(p_name)) {
		return true;
	}
	Object *object = const_cast<Object *>(p_object);
	if (object->get_extension() && object->get_extension_instance()) {
		return extension_method(object, r_cache_slot, p_row, p_name) != NOT_IMPLEMENTED;
	}
	return false;
}

bool call_script_virtual(const Object *p_object, void *&r_cache_slot, const ScriptVirtualRow &p_row, const StringName &p_name, const Variant **p_args, int p_argcount, Variant &r_ret) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance) {
		Callable::CallError ce;
		Variant ret = instance->call(p_name, p_args, p_argcount, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			r_ret = ret;
			return true;
		}
	}

	Object *object = const_cast<Object *>(p_object);
	if (!object->get_extension() || !object->get_extension_instance()) {
		return false;
	}
	void *method = extension_method(object, r_cache_slot, p_row, p_name);
	if (method == NOT_IMPLEMENTED) {
		return false;
	}
	NativeSlot slots[ScriptVirtualRow::MAX_ARGUMENTS];
	const void *argptrs[ScriptVirtualRow::MAX_ARGUMENTS];
	for (int i = 0; i < p_argcount && i < ScriptVirtualRow::MAX_ARGUMENTS; i++) {
		slots[i].set(p_row.arguments[i].type, *p_args[i]);
		argptrs[i] = slots[i].ptr();
	}
	NativeSlot result;
	result.type = p_row.result;
	const ObjectNRExtension *extension = object->get_extension();
	const NRExtensionConstTypePtr *args = p_argcount ? argptrs : nullptr;
	if (extension->call_virtual_with_data) {
		extension->call_virtual_with_data(object->get_extension_instance(), &p_name, method, args, result.ptr());
	} else {
		reinterpret_cast<NRExtensionClassCallVirtual>(method)(object->get_extension_instance(), args, result.ptr());
	}
	r_ret = result.get();
	return true;
}
