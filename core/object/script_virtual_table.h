#pragma once

#include "core/object/method_info.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstddef>

class Object;

// Virtual methods that scripts and native extensions may implement, for
// classes that list their virtuals in a table instead of declaring each one
// in C++: a row names the method and the kinds of its result and arguments.
// A call is offered to the object's script first, then to its native
// extension (looked up once per object, a miss remembered in the cache slot).

enum ScriptVirtualType {
	SCRIPT_VIRTUAL_NONE,
	SCRIPT_VIRTUAL_BOOL,
	SCRIPT_VIRTUAL_INT32,
	SCRIPT_VIRTUAL_UINT32,
	SCRIPT_VIRTUAL_INT64,
	SCRIPT_VIRTUAL_DOUBLE,
	SCRIPT_VIRTUAL_ERROR,
	SCRIPT_VIRTUAL_STRING,
	SCRIPT_VIRTUAL_STRING_NAME,
	SCRIPT_VIRTUAL_DICTIONARY,
	SCRIPT_VIRTUAL_ARRAY,
	SCRIPT_VIRTUAL_PACKED_STRING_ARRAY,
	SCRIPT_VIRTUAL_VARIANT,
	// A resource argument, passed to extensions as the address of a slot that
	// holds the object's address.
	SCRIPT_VIRTUAL_RESOURCE,
};

struct ScriptVirtualArgument {
	const char *name = nullptr;
	ScriptVirtualType type = SCRIPT_VIRTUAL_NONE;
};

struct ScriptVirtualRow {
	static constexpr int MAX_ARGUMENTS = 4;

	const char *name;
	ScriptVirtualType result;
	// Method flags besides METHOD_FLAG_VIRTUAL (const, required).
	uint32_t flags;
	ScriptVirtualArgument arguments[MAX_ARGUMENTS];
};

// The method description scripts and extensions see, and whose signature hash
// an extension implementation is looked up by.
MethodInfo script_virtual_method_info(const ScriptVirtualRow &p_row);

// Registers the rows as the class's virtual methods, in table order.
void bind_script_virtuals(const StringName &p_class, const ScriptVirtualRow *p_rows, size_t p_count);

// Whether the object's script has the method or its extension implements it.
bool has_script_virtual(const Object *p_object, void *&r_cache_slot, const ScriptVirtualRow &p_row, const StringName &p_name);

// Offers the call to the script, then to the extension. A script call that
// reports a call error is no answer. False when nobody answered.
bool call_script_virtual(const Object *p_object, void *&r_cache_slot, const ScriptVirtualRow &p_row, const StringName &p_name, const Variant **p_args, int p_argcount, Variant &r_ret);

template <typename... Args>
bool forward_script_virtual(const Object *p_object, void *&r_cache_slot, const ScriptVirtualRow &p_row, const StringName &p_name, Variant &r_ret, const Args &...p_args) {
	const Variant args[sizeof...(Args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *argptrs[sizeof...(Args) + 1];
	for (size_t i = 0; i < sizeof...(Args); i++) {
		argptrs[i] = &args[i];
	}
	return call_script_virtual(p_object, r_cache_slot, p_row, p_name, sizeof...(Args) ? argptrs : nullptr, int(sizeof...(Args)), r_ret);
}
