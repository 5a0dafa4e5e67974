#include "core/object/script_language_extension.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_common.h"
#include "core/variant/dictionary.h"

#include "core/extension/nrextension_class.h"

#include <atomic>
#include <cstring>

// Registration of the virtual methods.

namespace {

// The type words of the virtuals' descriptions.
enum TypeWord {
	TYPE_NONE,
	TYPE_BOOL,
	TYPE_INT,
	TYPE_STRING,
	TYPE_STRING_NAME,
	TYPE_VARIANT,
	TYPE_ERROR,
	TYPE_OBJECT,
	TYPE_DICTIONARY,
	TYPE_ARRAY,
	TYPE_ARRAY_OF_DICTIONARY,
	TYPE_ARRAY_OF_STRING_NAME,
	TYPE_PACKED_STRING_ARRAY,
	TYPE_SCRIPT,
	TYPE_SCRIPT_LANGUAGE,
	TYPE_POINTER,
	TYPE_PROFILING_POINTER,
	TYPE_NAME_CASING,
};

struct VirtualArgument {
	const char *name = nullptr;
	TypeWord type = TYPE_NONE;
};

struct VirtualRow {
	const char *name;
	TypeWord result;
	bool is_const;
	bool required;
	VirtualArgument arguments[6];
};

PropertyInfo describe(TypeWord p_type) {
	switch (p_type) {
		case TYPE_NONE:
			return PropertyInfo();
		case TYPE_BOOL:
			return MethodArgInfo<bool>::get_class_info();
		case TYPE_INT:
			return PropertyInfo(Variant::INT, String());
		case TYPE_STRING:
			return MethodArgInfo<String>::get_class_info();
		case TYPE_STRING_NAME:
			return MethodArgInfo<StringName>::get_class_info();
		case TYPE_VARIANT:
			return MethodArgInfo<Variant>::get_class_info();
		case TYPE_ERROR:
			return MethodArgInfo<Error>::get_class_info();
		case TYPE_OBJECT:
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, StringName("Object"));
		case TYPE_DICTIONARY:
			return PropertyInfo(Variant::DICTIONARY, String());
		case TYPE_ARRAY:
			return PropertyInfo(Variant::ARRAY, String());
		case TYPE_ARRAY_OF_DICTIONARY:
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "Dictionary");
		case TYPE_ARRAY_OF_STRING_NAME:
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "StringName");
		case TYPE_PACKED_STRING_ARRAY:
			return PropertyInfo(Variant::PACKED_STRING_ARRAY, String());
		case TYPE_SCRIPT: {
			// The resource type is named by the hint alone.
			PropertyInfo info(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, "Script");
			info.class_name = StringName();
			return info;
		}
		case TYPE_SCRIPT_LANGUAGE:
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, StringName("ScriptLanguage"));
		case TYPE_POINTER:
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, "void");
		case TYPE_PROFILING_POINTER:
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, "ScriptLanguageExtensionProfilingInfo");
		case TYPE_NAME_CASING:
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, enum_qualified_name("ScriptLanguage::ScriptNameCasing"));
	}
	return PropertyInfo();
}

int32_t metadata_of(TypeWord p_type) {
	return p_type == TYPE_INT ? int32_t(METHOD_ARG_METADATA_INT_IS_INT32) : int32_t(METHOD_ARG_METADATA_NONE);
}

// The description a virtual is registered with, and looked up by in an
// extension through its signature hash.
MethodInfo build_virtual_info(const VirtualRow &p_row) {
	MethodInfo info;
	info.name = p_row.name;
	info.flags = METHOD_FLAG_VIRTUAL;
	if (p_row.is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (p_row.required) {
		info.flags |= METHOD_FLAG_VIRTUAL_REQUIRED;
	}
	if (p_row.result != TYPE_NONE) {
		info.return_value = describe(p_row.result);
		info.return_value_metadata = metadata_of(p_row.result);
	}
	for (const VirtualArgument &argument : p_row.arguments) {
		if (!argument.name) {
			break;
		}
		info.arguments.push_back(describe(argument.type));
		info.arguments_metadata.push_back(metadata_of(argument.type));
	}
	return info;
}

void register_virtuals(const StringName &p_class, const VirtualRow *p_rows, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		Vector<String> names;
		for (const VirtualArgument &argument : p_rows[i].arguments) {
			if (!argument.name) {
				break;
			}
			names.push_back(argument.name);
		}
		ClassDB::add_virtual_method(p_class, build_virtual_info(p_rows[i]), true, names, false);
	}
}

// Registration order is part of the interface.
const VirtualRow script_virtuals[] = {
	{ "_editor_can_reload_from_file", TYPE_BOOL, false, true, {} },
	{ "_placeholder_erased", TYPE_NONE, false, false, { { "placeholder", TYPE_POINTER } } },
	{ "_can_instantiate", TYPE_BOOL, true, true, {} },
	{ "_get_base_script", TYPE_SCRIPT, true, true, {} },
	{ "_get_global_name", TYPE_STRING_NAME, true, true, {} },
	{ "_inherits_script", TYPE_BOOL, true, true, { { "script", TYPE_SCRIPT } } },
	{ "_get_instance_base_type", TYPE_STRING_NAME, true, true, {} },
	{ "_instance_create", TYPE_POINTER, true, true, { { "for_object", TYPE_OBJECT } } },
	{ "_placeholder_instance_create", TYPE_POINTER, true, true, { { "for_object", TYPE_OBJECT } } },
	{ "_has_source_code", TYPE_BOOL, true, true, {} },
	{ "_get_source_code", TYPE_STRING, true, true, {} },
	{ "_set_source_code", TYPE_NONE, false, true, { { "code", TYPE_STRING } } },
	{ "_reload", TYPE_ERROR, false, true, { { "keep_state", TYPE_BOOL } } },
	{ "_get_doc_class_name", TYPE_STRING_NAME, true, true, {} },
	{ "_get_documentation", TYPE_ARRAY_OF_DICTIONARY, true, true, {} },
	{ "_get_class_icon_path", TYPE_STRING, true, false, {} },
	{ "_has_method", TYPE_BOOL, true, true, { { "method", TYPE_STRING_NAME } } },
	{ "_has_static_method", TYPE_BOOL, true, true, { { "method", TYPE_STRING_NAME } } },
	{ "_get_script_method_argument_count", TYPE_VARIANT, true, false, { { "method", TYPE_STRING_NAME } } },
	{ "_get_method_info", TYPE_DICTIONARY, true, true, { { "method", TYPE_STRING_NAME } } },
	{ "_is_tool", TYPE_BOOL, true, true, {} },
	{ "_is_valid", TYPE_BOOL, true, true, {} },
	{ "_is_abstract", TYPE_BOOL, true, false, {} },
	{ "_get_language", TYPE_SCRIPT_LANGUAGE, true, true, {} },
	{ "_has_script_signal", TYPE_BOOL, true, true, { { "signal", TYPE_STRING_NAME } } },
	{ "_get_script_signal_list", TYPE_ARRAY_OF_DICTIONARY, true, true, {} },
	{ "_has_property_default_value", TYPE_BOOL, true, true, { { "property", TYPE_STRING_NAME } } },
	{ "_get_property_default_value", TYPE_VARIANT, true, true, { { "property", TYPE_STRING_NAME } } },
	{ "_update_exports", TYPE_NONE, false, true, {} },
	{ "_get_script_method_list", TYPE_ARRAY_OF_DICTIONARY, true, true, {} },
	{ "_get_script_property_list", TYPE_ARRAY_OF_DICTIONARY, true, true, {} },
	{ "_get_member_line", TYPE_INT, true, true, { { "member", TYPE_STRING_NAME } } },
	{ "_get_constants", TYPE_DICTIONARY, true, true, {} },
	{ "_get_members", TYPE_ARRAY_OF_STRING_NAME, true, true, {} },
	{ "_is_placeholder_fallback_enabled", TYPE_BOOL, true, true, {} },
	{ "_get_rpc_config", TYPE_VARIANT, true, true, {} },
	{ "_instance_has", TYPE_BOOL, true, false, { { "object", TYPE_OBJECT } } },
};

const VirtualRow language_virtuals[] = {
	{ "_get_name", TYPE_STRING, true, true, {} },
	{ "_init", TYPE_NONE, false, true, {} },
	{ "_get_type", TYPE_STRING, true, true, {} },
	{ "_get_extension", TYPE_STRING, true, true, {} },
	{ "_finish", TYPE_NONE, false, true, {} },
	{ "_get_reserved_words", TYPE_PACKED_STRING_ARRAY, true, true, {} },
	{ "_is_control_flow_keyword", TYPE_BOOL, true, true, { { "keyword", TYPE_STRING } } },
	{ "_get_comment_delimiters", TYPE_PACKED_STRING_ARRAY, true, true, {} },
	{ "_get_doc_comment_delimiters", TYPE_PACKED_STRING_ARRAY, true, false, {} },
	{ "_get_string_delimiters", TYPE_PACKED_STRING_ARRAY, true, true, {} },
	{ "_make_template", TYPE_SCRIPT, true, true, { { "template", TYPE_STRING }, { "class_name", TYPE_STRING }, { "base_class_name", TYPE_STRING } } },
	{ "_get_built_in_templates", TYPE_ARRAY_OF_DICTIONARY, true, true, { { "object", TYPE_STRING_NAME } } },
	{ "_is_using_templates", TYPE_BOOL, false, true, {} },
	{ "_validate", TYPE_DICTIONARY, true, true, { { "script", TYPE_STRING }, { "path", TYPE_STRING }, { "validate_functions", TYPE_BOOL }, { "validate_errors", TYPE_BOOL }, { "validate_warnings", TYPE_BOOL }, { "validate_safe_lines", TYPE_BOOL } } },
	{ "_validate_path", TYPE_STRING, true, true, { { "path", TYPE_STRING } } },
	{ "_create_script", TYPE_OBJECT, true, false, {} },
	{ "_has_named_classes", TYPE_BOOL, true, false, {} },
	{ "_supports_builtin_mode", TYPE_BOOL, true, true, {} },
	{ "_supports_documentation", TYPE_BOOL, true, true, {} },
	{ "_can_inherit_from_file", TYPE_BOOL, true, true, {} },
	{ "_find_function", TYPE_INT, true, true, { { "function", TYPE_STRING }, { "code", TYPE_STRING } } },
	{ "_make_function", TYPE_STRING, true, true, { { "class_name", TYPE_STRING }, { "function_name", TYPE_STRING }, { "function_args", TYPE_PACKED_STRING_ARRAY } } },
	{ "_can_make_function", TYPE_BOOL, true, true, {} },
	{ "_open_in_external_editor", TYPE_ERROR, false, true, { { "script", TYPE_SCRIPT }, { "line", TYPE_INT }, { "column", TYPE_INT } } },
	{ "_overrides_external_editor", TYPE_BOOL, false, true, {} },
	{ "_preferred_file_name_casing", TYPE_NAME_CASING, true, false, {} },
	{ "_complete_code", TYPE_DICTIONARY, true, true, { { "code", TYPE_STRING }, { "path", TYPE_STRING }, { "owner", TYPE_OBJECT } } },
	{ "_lookup_code", TYPE_DICTIONARY, true, true, { { "code", TYPE_STRING }, { "symbol", TYPE_STRING }, { "path", TYPE_STRING }, { "owner", TYPE_OBJECT } } },
	{ "_auto_indent_code", TYPE_STRING, true, true, { { "code", TYPE_STRING }, { "from_line", TYPE_INT }, { "to_line", TYPE_INT } } },
	{ "_add_global_constant", TYPE_NONE, false, true, { { "name", TYPE_STRING_NAME }, { "value", TYPE_VARIANT } } },
	{ "_add_named_global_constant", TYPE_NONE, false, true, { { "name", TYPE_STRING_NAME }, { "value", TYPE_VARIANT } } },
	{ "_remove_named_global_constant", TYPE_NONE, false, true, { { "name", TYPE_STRING_NAME } } },
	{ "_thread_enter", TYPE_NONE, false, true, {} },
	{ "_thread_exit", TYPE_NONE, false, true, {} },
	{ "_debug_get_error", TYPE_STRING, true, true, {} },
	{ "_debug_get_stack_level_count", TYPE_INT, true, true, {} },
	{ "_debug_get_stack_level_line", TYPE_INT, true, true, { { "level", TYPE_INT } } },
	{ "_debug_get_stack_level_function", TYPE_STRING, true, true, { { "level", TYPE_INT } } },
	{ "_debug_get_stack_level_source", TYPE_STRING, true, true, { { "level", TYPE_INT } } },
	{ "_debug_get_stack_level_locals", TYPE_DICTIONARY, false, true, { { "level", TYPE_INT }, { "max_subitems", TYPE_INT }, { "max_depth", TYPE_INT } } },
	{ "_debug_get_stack_level_members", TYPE_DICTIONARY, false, true, { { "level", TYPE_INT }, { "max_subitems", TYPE_INT }, { "max_depth", TYPE_INT } } },
	{ "_debug_get_stack_level_instance", TYPE_POINTER, false, true, { { "level", TYPE_INT } } },
	{ "_debug_get_globals", TYPE_DICTIONARY, false, true, { { "max_subitems", TYPE_INT }, { "max_depth", TYPE_INT } } },
	{ "_debug_parse_stack_level_expression", TYPE_STRING, false, true, { { "level", TYPE_INT }, { "expression", TYPE_STRING }, { "max_subitems", TYPE_INT }, { "max_depth", TYPE_INT } } },
	{ "_debug_get_current_stack_info", TYPE_ARRAY_OF_DICTIONARY, false, true, {} },
	{ "_reload_all_scripts", TYPE_NONE, false, true, {} },
	{ "_reload_scripts", TYPE_NONE, false, true, { { "scripts", TYPE_ARRAY }, { "soft_reload", TYPE_BOOL } } },
	{ "_reload_tool_script", TYPE_NONE, false, true, { { "script", TYPE_SCRIPT }, { "soft_reload", TYPE_BOOL } } },
	{ "_get_recognized_extensions", TYPE_PACKED_STRING_ARRAY, true, true, {} },
	{ "_get_public_functions", TYPE_ARRAY_OF_DICTIONARY, true, true, {} },
	{ "_get_public_constants", TYPE_DICTIONARY, true, true, {} },
	{ "_get_public_annotations", TYPE_ARRAY_OF_DICTIONARY, true, true, {} },
	{ "_profiling_start", TYPE_NONE, false, true, {} },
	{ "_profiling_stop", TYPE_NONE, false, true, {} },
	{ "_profiling_set_save_native_calls", TYPE_NONE, false, true, { { "enable", TYPE_BOOL } } },
	{ "_profiling_get_accumulated_data", TYPE_INT, false, true, { { "info_array", TYPE_PROFILING_POINTER }, { "info_max", TYPE_INT } } },
	{ "_profiling_get_frame_data", TYPE_INT, false, true, { { "info_array", TYPE_PROFILING_POINTER }, { "info_max", TYPE_INT } } },
	{ "_frame", TYPE_NONE, false, true, {} },
	{ "_handles_global_class_type", TYPE_BOOL, true, true, { { "type", TYPE_STRING } } },
	{ "_get_global_class_name", TYPE_DICTIONARY, true, true, { { "path", TYPE_STRING } } },
};

} // namespace

// Forwarding of the script-overridable virtuals.

namespace {

// One script-overridable virtual as its callers see it: the name it is
// called by (interned once, on the first call), its registered row, the
// name of the forwarding call that reports it missing, and whether it was
// reported already. The report is made once per process and virtual, not
// once per object.
struct ScriptVirtual {
	StringName name;
	const char *caller;
	const VirtualRow *row = nullptr;
	int index = -1;
	std::atomic<bool> reported{ false };

	ScriptVirtual(const char *p_name, const char *p_caller, const VirtualRow *p_rows, size_t p_count) :
			name(p_name, true), caller(p_caller) {
		for (size_t i = 0; i < p_count; i++) {
			if (strcmp(p_rows[i].name, p_name) == 0) {
				row = &p_rows[i];
				index = int(i);
				break;
			}
		}
		CRASH_COND(row == nullptr);
	}
};

// One argument or result in the encoding that extensions are called with:
// integers widened to 64 bits, bool as one byte, objects as their address,
// script references as a handle, every other value as itself.
struct NativeSlot {
	TypeWord type = TYPE_NONE;
	uint8_t boolean = 0;
	int64_t integer = 0;
	Object *object = nullptr;
	Ref<Script> script;
	String string;
	StringName string_name;
	Dictionary dictionary;
	Array array;
	PackedStringArray strings;
	Variant variant;

	void set(TypeWord p_type, const Variant &p_value) {
		type = p_type;
		switch (type) {
			case TYPE_NONE:
				break;
			case TYPE_BOOL:
				boolean = p_value.booleanize() ? 1 : 0;
				break;
			case TYPE_INT:
			case TYPE_ERROR:
			case TYPE_NAME_CASING:
			case TYPE_POINTER:
			case TYPE_PROFILING_POINTER:
				integer = int64_t(p_value);
				break;
			case TYPE_OBJECT:
			case TYPE_SCRIPT_LANGUAGE:
				object = p_value.get_type() == Variant::OBJECT ? p_value.get_live_object() : nullptr;
				break;
			case TYPE_SCRIPT:
				// Held for the length of the call.
				script = p_value.get_type() == Variant::OBJECT ? Ref<Script>(dynamic_cast<Script *>(p_value.get_live_object())) : Ref<Script>();
				break;
			case TYPE_STRING:
				string = p_value;
				break;
			case TYPE_STRING_NAME:
				string_name = p_value;
				break;
			case TYPE_DICTIONARY:
				dictionary = p_value;
				break;
			case TYPE_ARRAY:
			case TYPE_ARRAY_OF_DICTIONARY:
			case TYPE_ARRAY_OF_STRING_NAME:
				array = p_value;
				break;
			case TYPE_PACKED_STRING_ARRAY:
				strings = p_value;
				break;
			case TYPE_VARIANT:
				variant = p_value;
				break;
		}
	}

	void *ptr() {
		switch (type) {
			case TYPE_NONE:
				return nullptr;
			case TYPE_BOOL:
				return &boolean;
			case TYPE_INT:
			case TYPE_ERROR:
			case TYPE_NAME_CASING:
			case TYPE_POINTER:
			case TYPE_PROFILING_POINTER:
				return &integer;
			case TYPE_OBJECT:
			case TYPE_SCRIPT_LANGUAGE:
				return &object;
			case TYPE_SCRIPT:
				return &script;
			case TYPE_STRING:
				return &string;
			case TYPE_STRING_NAME:
				return &string_name;
			case TYPE_DICTIONARY:
				return &dictionary;
			case TYPE_ARRAY:
			case TYPE_ARRAY_OF_DICTIONARY:
			case TYPE_ARRAY_OF_STRING_NAME:
				return &array;
			case TYPE_PACKED_STRING_ARRAY:
				return &strings;
			case TYPE_VARIANT:
				return &variant;
		}
		return nullptr;
	}

	Variant get() const {
		switch (type) {
			case TYPE_NONE:
				return Variant();
			case TYPE_BOOL:
				return boolean != 0;
			case TYPE_INT:
			case TYPE_ERROR:
			case TYPE_NAME_CASING:
			case TYPE_POINTER:
			case TYPE_PROFILING_POINTER:
				return integer;
			case TYPE_OBJECT:
			case TYPE_SCRIPT_LANGUAGE:
				return Variant(static_cast<const Object *>(object));
			case TYPE_SCRIPT:
				return Variant(static_cast<const Object *>(script.ptr()));
			case TYPE_STRING:
				return string;
			case TYPE_STRING_NAME:
				return string_name;
			case TYPE_DICTIONARY:
				return dictionary;
			case TYPE_ARRAY:
			case TYPE_ARRAY_OF_DICTIONARY:
			case TYPE_ARRAY_OF_STRING_NAME:
				return array;
			case TYPE_PACKED_STRING_ARRAY:
				return strings;
			case TYPE_VARIANT:
				return variant;
		}
		return Variant();
	}
};

// Calls the extension's implementation with the arguments in their native
// encoding; the answer comes back as a Variant for the common conversions.
void call_extension_virtual(Object *p_object, const ScriptVirtual &p_virtual, void *p_method, const Variant **p_args, int p_argcount, Variant &r_ret) {
	const VirtualRow &row = *p_virtual.row;
	NativeSlot slots[6];
	const void *argptrs[6];
	for (int i = 0; i < p_argcount; i++) {
		slots[i].set(row.arguments[i].type, *p_args[i]);
		argptrs[i] = slots[i].ptr();
	}
	NativeSlot result;
	result.type = row.result;

	const ObjectNRExtension *extension = p_object->get_extension();
	const NRExtensionConstTypePtr *args = p_argcount ? argptrs : nullptr;
	if (extension->call_virtual_with_data) {
		extension->call_virtual_with_data(p_object->get_extension_instance(), &p_virtual.name, p_method, args, result.ptr());
	} else {
		reinterpret_cast<NRExtensionClassCallVirtual>(p_method)(p_object->get_extension_instance(), args, result.ptr());
	}
	r_ret = result.get();
}

// The script instance first, then the native extension; a script call that
// fails in any way is no answer. A required virtual that nobody answers is
// reported.
bool call_virtual(const Object *p_object, void **p_cache, ScriptVirtual &p_virtual, const Variant **p_args, int p_argcount, Variant &r_ret) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance) {
		Callable::CallError ce;
		Variant ret = instance->call(p_virtual.name, p_args, p_argcount, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			r_ret = ret;
			return true;
		}
	}

	Object *object = const_cast<Object *>(p_object);
	if (object->get_extension() && object->get_extension_instance()) {
		void *&method = p_cache[p_virtual.index];
		if (method == nullptr) {
			const uint32_t hash = build_virtual_info(*p_virtual.row).signature_hash();
			object->_nrvirtual_lookup_extension_method(hash, method, p_virtual.name, false);
		}
		if (method != reinterpret_cast<void *>(~uintptr_t(0))) {
			call_extension_virtual(object, p_virtual, method, p_args, p_argcount, r_ret);
			return true;
		}
	}

	if (p_virtual.row->required && !p_virtual.reported.exchange(true)) {
		_err_print_text(p_virtual.caller, __FILE__, __LINE__, "Required virtual method " + String(p_object->get_class_name()) + "::" + String(p_virtual.name) + " must be overridden before calling.");
	}
	return false;
}

template <typename... Args>
bool forward_virtual(const Object *p_object, void **p_cache, ScriptVirtual &p_virtual, Variant &r_ret, const Args &...p_args) {
	const Variant args[sizeof...(Args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *argptrs[sizeof...(Args) + 1];
	for (size_t i = 0; i < sizeof...(Args); i++) {
		argptrs[i] = &args[i];
	}
	return call_virtual(p_object, p_cache, p_virtual, sizeof...(Args) ? argptrs : nullptr, int(sizeof...(Args)), r_ret);
}

// A native address travels to scripts as an integer.
Variant pointer_arg(const void *p_pointer) {
	return Variant(int64_t(uintptr_t(p_pointer)));
}

void *pointer_result(const Variant &p_value) {
	return reinterpret_cast<void *>(uintptr_t(uint64_t(p_value)));
}

StringName string_name_result(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME) {
		return p_value;
	}
	return StringName();
}

// An Array answer already typed to the element type is shared; any other is
// converted element by element, and one that cannot be converted is
// reported by the assignment and leaves the result empty.
template <typename T>
TypedArray<T> typed_array_result(const Variant &p_value) {
	TypedArray<T> result;
	result.assign(Array(p_value));
	return result;
}

template <typename T>
Ref<T> reference_result(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return Ref<T>();
	}
	return Ref<T>(dynamic_cast<T *>(p_value.get_live_object()));
}

Variant script_arg(const Ref<Script> &p_script) {
	return Variant(static_cast<const Object *>(p_script.ptr()));
}

} // namespace

// Asks the virtual m_name of this object into the Variant r_ret and yields
// whether an implementer answered; the trailing arguments go as Variants.
#define FORWARD_VIRTUAL(r_ret, m_name, ...)                                                                                  \
	([&]() -> bool {                                                                                                         \
		static ScriptVirtual _virtual_record(#m_name, "_nrvirtual_" #m_name "_call", VIRTUAL_ROWS, std::size(VIRTUAL_ROWS)); \
		return forward_virtual(this, _nrvirtual_methods, _virtual_record, r_ret __VA_OPT__(, ) __VA_ARGS__);                 \
	}())

// ScriptExtension

#define VIRTUAL_ROWS script_virtuals

void ScriptExtension::_bind_methods() {
	register_virtuals(get_nrtype_static()->get_name(), script_virtuals, std::size(script_virtuals));
}

bool ScriptExtension::can_reload_in_editor() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _editor_can_reload_from_file) && ret.booleanize();
}

void ScriptExtension::placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _placeholder_erased, pointer_arg(p_placeholder));
}

bool ScriptExtension::can_instantiate() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _can_instantiate) && ret.booleanize();
}

Ref<Script> ScriptExtension::get_base_script() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_base_script)) {
		return Ref<Script>();
	}
	return reference_result<Script>(ret);
}

StringName ScriptExtension::get_global_name() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_global_name)) {
		return StringName();
	}
	return string_name_result(ret);
}

bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _inherits_script, script_arg(p_script)) && ret.booleanize();
}

StringName ScriptExtension::get_instance_base_type() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_instance_base_type)) {
		return StringName();
	}
	return string_name_result(ret);
}

ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _instance_create, Variant(static_cast<const Object *>(p_this)))) {
		return nullptr;
	}
	return static_cast<ScriptInstance *>(pointer_result(ret));
}

PlaceHolderScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _placeholder_instance_create, Variant(static_cast<const Object *>(p_this)))) {
		return nullptr;
	}
	return static_cast<PlaceHolderScriptInstance *>(pointer_result(ret));
}

bool ScriptExtension::has_source_code() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _has_source_code) && ret.booleanize();
}

String ScriptExtension::get_source_code() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_source_code)) {
		return String();
	}
	return String(ret);
}

void ScriptExtension::set_source_code(const String &p_code) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _set_source_code, p_code);
}

Error ScriptExtension::reload(bool p_keep_state) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _reload, p_keep_state)) {
		return OK;
	}
	return Error(int32_t(ret));
}

StringName ScriptExtension::get_doc_class_name() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_doc_class_name)) {
		return StringName();
	}
	return string_name_result(ret);
}

Vector<DocData::ClassDoc> ScriptExtension::get_documentation() const {
	Vector<DocData::ClassDoc> docs;
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_documentation)) {
		return docs;
	}
	const TypedArray<Dictionary> classes = typed_array_result<Dictionary>(ret);
	for (int i = 0; i < classes.size(); i++) {
		docs.push_back(DocData::ClassDoc::from_dict(classes[i]));
	}
	return docs;
}

String ScriptExtension::get_class_icon_path() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_class_icon_path)) {
		return String();
	}
	return String(ret);
}

bool ScriptExtension::has_method(const StringName &p_method) const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _has_method, p_method) && ret.booleanize();
}

bool ScriptExtension::has_static_method(const StringName &p_method) const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _has_static_method, p_method) && ret.booleanize();
}

int ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Variant ret;
	if (FORWARD_VIRTUAL(ret, _get_script_method_argument_count, p_method) && ret.get_type() == Variant::INT) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return int32_t(ret);
	}
	// Without a count of its own the script derives it from the method's
	// description.
	return Script::get_script_method_argument_count(p_method, r_is_valid);
}

MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
	Variant ret;
	FORWARD_VIRTUAL(ret, _get_method_info, p_method);
	return MethodInfo::from_dict(Dictionary(ret));
}

bool ScriptExtension::is_tool() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _is_tool) && ret.booleanize();
}

bool ScriptExtension::is_valid() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _is_valid) && ret.booleanize();
}

bool ScriptExtension::is_abstract() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _is_abstract) && ret.booleanize();
}

ScriptLanguage *ScriptExtension::get_language() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_language) || ret.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	return dynamic_cast<ScriptLanguage *>(ret.get_live_object());
}

bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _has_script_signal, p_signal) && ret.booleanize();
}

void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_script_signal_list)) {
		return;
	}
	const TypedArray<Dictionary> signals = typed_array_result<Dictionary>(ret);
	for (int i = 0; i < signals.size(); i++) {
		r_signals->push_back(MethodInfo::from_dict(signals[i]));
	}
}

bool ScriptExtension::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	Variant has;
	if (!FORWARD_VIRTUAL(has, _has_property_default_value, p_property) || !has.booleanize()) {
		return false;
	}
	Variant ret;
	FORWARD_VIRTUAL(ret, _get_property_default_value, p_property);
	r_value = ret;
	return true;
}

void ScriptExtension::update_exports() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _update_exports);
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *p_list) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_script_method_list)) {
		return;
	}
	const TypedArray<Dictionary> methods = typed_array_result<Dictionary>(ret);
	for (int i = 0; i < methods.size(); i++) {
		p_list->push_back(MethodInfo::from_dict(methods[i]));
	}
}

void ScriptExtension::get_script_property_list(List<PropertyInfo> *p_list) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_script_property_list)) {
		return;
	}
	const TypedArray<Dictionary> properties = typed_array_result<Dictionary>(ret);
	for (int i = 0; i < properties.size(); i++) {
		p_list->push_back(PropertyInfo::from_dict(properties[i]));
	}
}

int ScriptExtension::get_member_line(const StringName &p_member) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_member_line, p_member)) {
		return 0;
	}
	return int32_t(ret);
}

void ScriptExtension::get_constants(HashMap<StringName, Variant> *p_constants) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_constants)) {
		return;
	}
	const Dictionary constants = ret;
	for (const KeyValue<Variant, Variant> &E : constants) {
		(*p_constants)[string_name_result(E.key)] = E.value;
	}
}

void ScriptExtension::get_members(HashSet<StringName> *p_members) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_members)) {
		return;
	}
	const TypedArray<StringName> members = typed_array_result<StringName>(ret);
	for (int i = 0; i < members.size(); i++) {
		p_members->insert(members[i]);
	}
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _is_placeholder_fallback_enabled) && ret.booleanize();
}

Variant ScriptExtension::get_rpc_config() const {
	Variant ret;
	FORWARD_VIRTUAL(ret, _get_rpc_config);
	return ret;
}

#undef VIRTUAL_ROWS

// ScriptLanguageExtension

#define VIRTUAL_ROWS language_virtuals

void ScriptLanguageExtension::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();
	register_virtuals(class_name, language_virtuals, std::size(language_virtuals));

	NRType *type = get_nrtype_static();
	const StringName lookup = enum_qualified_name("ScriptLanguageExtension::LookupResultType");
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_SCRIPT_LOCATION", LOOKUP_RESULT_SCRIPT_LOCATION, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_CLASS", LOOKUP_RESULT_CLASS, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_CLASS_CONSTANT", LOOKUP_RESULT_CLASS_CONSTANT, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_CLASS_PROPERTY", LOOKUP_RESULT_CLASS_PROPERTY, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_CLASS_METHOD", LOOKUP_RESULT_CLASS_METHOD, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_CLASS_SIGNAL", LOOKUP_RESULT_CLASS_SIGNAL, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_CLASS_ENUM", LOOKUP_RESULT_CLASS_ENUM, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE", LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_CLASS_ANNOTATION", LOOKUP_RESULT_CLASS_ANNOTATION, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_LOCAL_CONSTANT", LOOKUP_RESULT_LOCAL_CONSTANT, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_LOCAL_VARIABLE", LOOKUP_RESULT_LOCAL_VARIABLE, false);
	type->bind_integer_constant(lookup, "LOOKUP_RESULT_MAX", LOOKUP_RESULT_MAX, false);

	const StringName location = enum_qualified_name("ScriptLanguageExtension::CodeCompletionLocation");
	type->bind_integer_constant(location, "LOCATION_LOCAL", LOCATION_LOCAL, false);
	type->bind_integer_constant(location, "LOCATION_PARENT_MASK", LOCATION_PARENT_MASK, false);
	type->bind_integer_constant(location, "LOCATION_OTHER_USER_CODE", LOCATION_OTHER_USER_CODE, false);
	type->bind_integer_constant(location, "LOCATION_OTHER", LOCATION_OTHER, false);

	const StringName kind = enum_qualified_name("ScriptLanguageExtension::CodeCompletionKind");
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_CLASS", CODE_COMPLETION_KIND_CLASS, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_FUNCTION", CODE_COMPLETION_KIND_FUNCTION, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_SIGNAL", CODE_COMPLETION_KIND_SIGNAL, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_VARIABLE", CODE_COMPLETION_KIND_VARIABLE, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_MEMBER", CODE_COMPLETION_KIND_MEMBER, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_ENUM", CODE_COMPLETION_KIND_ENUM, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_CONSTANT", CODE_COMPLETION_KIND_CONSTANT, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_NODE_PATH", CODE_COMPLETION_KIND_NODE_PATH, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_FILE_PATH", CODE_COMPLETION_KIND_FILE_PATH, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_PLAIN_TEXT", CODE_COMPLETION_KIND_PLAIN_TEXT, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_KEYWORD", CODE_COMPLETION_KIND_KEYWORD, false);
	type->bind_integer_constant(kind, "CODE_COMPLETION_KIND_MAX", CODE_COMPLETION_KIND_MAX, false);
}

namespace {

Vector<String> string_list_result(const Variant &p_value) {
	return PackedStringArray(p_value);
}

} // namespace

String ScriptLanguageExtension::get_name() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_name)) {
		return String();
	}
	return String(ret);
}

void ScriptLanguageExtension::init() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _init);
}

String ScriptLanguageExtension::get_type() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_type)) {
		return String();
	}
	return String(ret);
}

String ScriptLanguageExtension::get_extension() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_extension)) {
		return String();
	}
	return String(ret);
}

void ScriptLanguageExtension::finish() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _finish);
}

Vector<String> ScriptLanguageExtension::get_reserved_words() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_reserved_words)) {
		return Vector<String>();
	}
	return string_list_result(ret);
}

bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _is_control_flow_keyword, p_keyword) && ret.booleanize();
}

Vector<String> ScriptLanguageExtension::get_comment_delimiters() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_comment_delimiters)) {
		return Vector<String>();
	}
	return string_list_result(ret);
}

Vector<String> ScriptLanguageExtension::get_doc_comment_delimiters() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_doc_comment_delimiters)) {
		return Vector<String>();
	}
	return string_list_result(ret);
}

Vector<String> ScriptLanguageExtension::get_string_delimiters() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_string_delimiters)) {
		return Vector<String>();
	}
	return string_list_result(ret);
}

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _make_template, p_template, p_class_name, p_base_class_name)) {
		return Ref<Script>();
	}
	return reference_result<Script>(ret);
}

Vector<ScriptLanguage::ScriptTemplate> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
	Vector<ScriptTemplate> templates;
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_built_in_templates, p_object)) {
		return templates;
	}
	const TypedArray<Dictionary> entries = typed_array_result<Dictionary>(ret);
	for (int i = 0; i < entries.size(); i++) {
		const Dictionary d = entries[i];
		ERR_CONTINUE(!d.has("inherit"));
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("description"));
		ERR_CONTINUE(!d.has("content"));
		ERR_CONTINUE(!d.has("id"));
		ERR_CONTINUE(!d.has("origin"));
		ScriptTemplate st;
		st.inherit = d["inherit"];
		st.name = d["name"];
		st.description = d["description"];
		st.content = d["content"];
		st.id = int32_t(d["id"]);
		st.origin = int32_t(d["origin"]);
		templates.push_back(st);
	}
	return templates;
}

bool ScriptLanguageExtension::is_using_templates() {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _is_using_templates) && ret.booleanize();
}

bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<ScriptWarning> *r_warnings, HashSet<int> *r_safe_lines) const {
	Variant answer;
	FORWARD_VIRTUAL(answer, _validate, p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr, r_safe_lines != nullptr);
	const Dictionary ret = answer;
	if (!ret.has("valid")) {
		return false;
	}

	if (r_functions && ret.has("functions")) {
		const PackedStringArray functions = ret["functions"];
		for (int i = 0; i < functions.size(); i++) {
			r_functions->push_back(functions[i]);
		}
	}
	if (r_errors && ret.has("errors")) {
		const Array errors = ret["errors"];
		for (int i = 0; i < errors.size(); i++) {
			const Dictionary err = errors[i];
			ERR_CONTINUE(!err.has("line"));
			ERR_CONTINUE(!err.has("column"));
			ERR_CONTINUE(!err.has("message"));
			ScriptError se;
			if (err.has("path")) {
				se.path = err["path"];
			}
			se.line = int32_t(err["line"]);
			se.column = int32_t(err["column"]);
			se.message = err["message"];
			r_errors->push_back(se);
		}
	}
	if (r_warnings && ret.has("warnings")) {
		const Array warnings = ret["warnings"];
		for (int i = 0; i < warnings.size(); i++) {
			const Dictionary warn = warnings[i];
			ERR_CONTINUE(!warn.has("start_line"));
			ERR_CONTINUE(!warn.has("end_line"));
			ERR_CONTINUE(!warn.has("code"));
			ERR_CONTINUE(!warn.has("string_code"));
			ERR_CONTINUE(!warn.has("message"));
			ScriptWarning sw;
			sw.start_line = int32_t(warn["start_line"]);
			sw.end_line = int32_t(warn["end_line"]);
			sw.code = int32_t(warn["code"]);
			sw.string_code = warn["string_code"];
			sw.message = warn["message"];
			r_warnings->push_back(sw);
		}
	}
	if (r_safe_lines && ret.has("safe_lines")) {
		const PackedInt32Array safe_lines = ret["safe_lines"];
		for (int i = 0; i < safe_lines.size(); i++) {
			r_safe_lines->insert(safe_lines[i]);
		}
	}
	return ret["valid"].booleanize();
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _validate_path, p_path)) {
		return String();
	}
	return String(ret);
}

bool ScriptLanguageExtension::supports_builtin_mode() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _supports_builtin_mode) && ret.booleanize();
}

bool ScriptLanguageExtension::supports_documentation() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _supports_documentation) && ret.booleanize();
}

bool ScriptLanguageExtension::can_inherit_from_file() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _can_inherit_from_file) && ret.booleanize();
}

int ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _find_function, p_function, p_code)) {
		return 0;
	}
	return int32_t(ret);
}

String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _make_function, p_class, p_name, p_args)) {
		return String();
	}
	return String(ret);
}

bool ScriptLanguageExtension::can_make_function() const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _can_make_function) && ret.booleanize();
}

Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_column) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _open_in_external_editor, script_arg(p_script), p_line, p_column)) {
		return OK;
	}
	return Error(int32_t(ret));
}

bool ScriptLanguageExtension::overrides_external_editor() {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _overrides_external_editor) && ret.booleanize();
}

ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _preferred_file_name_casing)) {
		return SCRIPT_NAME_CASING_SNAKE_CASE;
	}
	return ScriptNameCasing(int32_t(ret));
}

Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	Variant answer;
	FORWARD_VIRTUAL(answer, _complete_code, p_code, p_path, Variant(static_cast<const Object *>(p_owner)));
	const Dictionary ret = answer;
	if (!ret.has("result")) {
		return ERR_UNAVAILABLE;
	}

	if (r_options && ret.has("options")) {
		const Array options = ret["options"];
		for (int i = 0; i < options.size(); i++) {
			const Dictionary op = options[i];
			CodeCompletionOption option;
			ERR_CONTINUE(!op.has("kind"));
			option.kind = CodeCompletionKind(int32_t(op["kind"]));
			ERR_CONTINUE(!op.has("display"));
			option.display = op["display"];
			ERR_CONTINUE(!op.has("insert_text"));
			option.insert_text = op["insert_text"];
			ERR_CONTINUE(!op.has("font_color"));
			option.font_color = op["font_color"];
			ERR_CONTINUE(!op.has("icon"));
			option.icon = reference_result<Resource>(op["icon"]);
			ERR_CONTINUE(!op.has("default_value"));
			option.default_value = op["default_value"];
			ERR_CONTINUE(!op.has("location"));
			option.location = int32_t(op["location"]);
			if (op.has("matches")) {
				const PackedInt32Array matches = op["matches"];
				ERR_CONTINUE(matches.size() & 1);
				for (int j = 0; j < matches.size(); j += 2) {
					CodeCompletionOption::Match match;
					match.start = matches[j];
					match.length = matches[j + 1];
					option.matches.push_back(match);
				}
			}
			r_options->push_back(option);
		}
	}

	ERR_FAIL_COND_V(!ret.has("force"), ERR_UNAVAILABLE);
	r_force = ret["force"].booleanize();
	ERR_FAIL_COND_V(!ret.has("call_hint"), ERR_UNAVAILABLE);
	r_call_hint = ret["call_hint"];
	return Error(int32_t(ret["result"]));
}

Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) {
	Variant answer;
	FORWARD_VIRTUAL(answer, _lookup_code, p_code, p_symbol, p_path, Variant(static_cast<const Object *>(p_owner)));
	const Dictionary ret = answer;
	ERR_FAIL_COND_V(!ret.has("result"), ERR_UNAVAILABLE);
	const Error result = Error(int32_t(ret["result"]));
	ERR_FAIL_COND_V(!ret.has("type"), ERR_UNAVAILABLE);

	r_result.type = LookupResultType(int32_t(ret["type"]));
	r_result.class_name = ret.get("class_name", String());
	r_result.class_member = ret.get("class_member", String());
	r_result.description = ret.get("description", String());
	r_result.is_deprecated = ret.get("is_deprecated", false).booleanize();
	r_result.deprecated_message = ret.get("deprecated_message", String());
	r_result.is_experimental = ret.get("is_experimental", false).booleanize();
	r_result.experimental_message = ret.get("experimental_message", String());
	r_result.doc_type = ret.get("doc_type", String());
	r_result.enumeration = ret.get("enumeration", String());
	r_result.is_bitfield = ret.get("is_bitfield", false).booleanize();
	r_result.value = ret.get("value", String());
	r_result.script = reference_result<Script>(ret.get("script", Variant()));
	r_result.script_path = ret.get("script_path", String());
	r_result.location = int32_t(ret.get("location", -1));
	return result;
}

void ScriptLanguageExtension::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	Variant ret;
	// Without an answer there is no re-indented text: the caller's stays.
	if (FORWARD_VIRTUAL(ret, _auto_indent_code, p_code, p_from_line, p_to_line)) {
		p_code = String(ret);
	}
}

void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _add_global_constant, p_variable, p_value);
}

void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _add_named_global_constant, p_name, p_value);
}

void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _remove_named_global_constant, p_name);
}

void ScriptLanguageExtension::thread_enter() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _thread_enter);
}

void ScriptLanguageExtension::thread_exit() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _thread_exit);
}

String ScriptLanguageExtension::debug_get_error() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _debug_get_error)) {
		return String();
	}
	return String(ret);
}

int ScriptLanguageExtension::debug_get_stack_level_count() const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _debug_get_stack_level_count)) {
		return 0;
	}
	return int32_t(ret);
}

int ScriptLanguageExtension::debug_get_stack_level_line(int p_level) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _debug_get_stack_level_line, p_level)) {
		return 0;
	}
	return int32_t(ret);
}

String ScriptLanguageExtension::debug_get_stack_level_function(int p_level) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _debug_get_stack_level_function, p_level)) {
		return String();
	}
	return String(ret);
}

String ScriptLanguageExtension::debug_get_stack_level_source(int p_level) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _debug_get_stack_level_source, p_level)) {
		return String();
	}
	return String(ret);
}

namespace {

// The names and the values are appended independently, each when the
// caller asked for it and the answer holds it.
void append_variable_lists(const Dictionary &p_answer, const char *p_names_key, List<String> *r_names, List<Variant> *r_values) {
	if (p_answer.is_empty()) {
		return;
	}
	if (r_names && p_answer.has(p_names_key)) {
		const PackedStringArray names = p_answer[p_names_key];
		for (int i = 0; i < names.size(); i++) {
			r_names->push_back(names[i]);
		}
	}
	if (r_values && p_answer.has("values")) {
		const Array values = p_answer["values"];
		for (int i = 0; i < values.size(); i++) {
			r_values->push_back(values[i]);
		}
	}
}

} // namespace

void ScriptLanguageExtension::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _debug_get_stack_level_locals, p_level, p_max_subitems, p_max_depth);
	append_variable_lists(Dictionary(ret), "locals", p_locals, p_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _debug_get_stack_level_members, p_level, p_max_subitems, p_max_depth);
	append_variable_lists(Dictionary(ret), "members", p_members, p_values);
}

ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int p_level) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _debug_get_stack_level_instance, p_level)) {
		return nullptr;
	}
	return static_cast<ScriptInstance *>(pointer_result(ret));
}

void ScriptLanguageExtension::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _debug_get_globals, p_max_subitems, p_max_depth);
	append_variable_lists(Dictionary(ret), "globals", p_globals, p_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _debug_parse_stack_level_expression, p_level, p_expression, p_max_subitems, p_max_depth)) {
		return String();
	}
	return String(ret);
}

Vector<ScriptLanguage::StackInfo> ScriptLanguageExtension::debug_get_current_stack_info() {
	Vector<StackInfo> stack;
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _debug_get_current_stack_info)) {
		return stack;
	}
	const TypedArray<Dictionary> frames = typed_array_result<Dictionary>(ret);
	for (int i = 0; i < frames.size(); i++) {
		const Dictionary d = frames[i];
		ERR_CONTINUE(!d.has("file"));
		ERR_CONTINUE(!d.has("func"));
		ERR_CONTINUE(!d.has("line"));
		StackInfo si;
		si.file = d["file"];
		si.func = d["func"];
		si.line = int32_t(d["line"]);
		stack.push_back(si);
	}
	return stack;
}

void ScriptLanguageExtension::reload_all_scripts() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _reload_all_scripts);
}

void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _reload_scripts, p_scripts, p_soft_reload);
}

void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _reload_tool_script, script_arg(p_script), p_soft_reload);
}

void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_recognized_extensions)) {
		return;
	}
	const PackedStringArray extensions = ret;
	for (int i = 0; i < extensions.size(); i++) {
		p_extensions->push_back(extensions[i]);
	}
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_public_functions)) {
		return;
	}
	const TypedArray<Dictionary> functions = typed_array_result<Dictionary>(ret);
	for (int i = 0; i < functions.size(); i++) {
		p_functions->push_back(MethodInfo::from_dict(functions[i]));
	}
}

void ScriptLanguageExtension::get_public_constants(List<KeyValue<String, Variant>> *p_constants) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_public_constants)) {
		return;
	}
	const Dictionary constants = ret;
	const int count = constants.size();
	for (int i = 0; i < count; i++) {
		// A missing index reads as an empty entry without adding one.
		const Dictionary d = constants.get(i, Dictionary());
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("value"));
		p_constants->push_back(KeyValue<String, Variant>(d["name"], d["value"]));
	}
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _get_public_annotations)) {
		return;
	}
	const TypedArray<Dictionary> annotations = typed_array_result<Dictionary>(ret);
	for (int i = 0; i < annotations.size(); i++) {
		p_annotations->push_back(MethodInfo::from_dict(annotations[i]));
	}
}

void ScriptLanguageExtension::profiling_start() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _profiling_start);
}

void ScriptLanguageExtension::profiling_stop() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _profiling_stop);
}

void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
	Variant ret;
	FORWARD_VIRTUAL(ret, _profiling_set_save_native_calls, p_enable);
}

int ScriptLanguageExtension::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _profiling_get_accumulated_data, pointer_arg(p_info_arr), p_info_max)) {
		return 0;
	}
	return int32_t(ret);
}

int ScriptLanguageExtension::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
	Variant ret;
	if (!FORWARD_VIRTUAL(ret, _profiling_get_frame_data, pointer_arg(p_info_arr), p_info_max)) {
		return 0;
	}
	return int32_t(ret);
}

void ScriptLanguageExtension::frame() {
	Variant ret;
	FORWARD_VIRTUAL(ret, _frame);
}

bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {
	Variant ret;
	return FORWARD_VIRTUAL(ret, _handles_global_class_type, p_type) && ret.booleanize();
}

String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Variant answer;
	FORWARD_VIRTUAL(answer, _get_global_class_name, p_path);
	const Dictionary ret = answer;
	if (!ret.has("name")) {
		return String();
	}
	if (r_base_type && ret.has("base_type")) {
		*r_base_type = ret["base_type"];
	}
	if (r_icon_path && ret.has("icon_path")) {
		*r_icon_path = ret["icon_path"];
	}
	if (r_is_abstract && ret.has("is_abstract")) {
		*r_is_abstract = ret["is_abstract"].booleanize();
	}
	if (r_is_tool && ret.has("is_tool")) {
		*r_is_tool = ret["is_tool"].booleanize();
	}
	return ret["name"];
}

#undef VIRTUAL_ROWS
#undef FORWARD_VIRTUAL
