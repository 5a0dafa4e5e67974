#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/string/node_path.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

// The script-facing forms.

bool Object::_is_class_bind_compat(const String &p_class) const {
	for (const StringName &name : get_nrtype()->get_name_hierarchy()) {
		if (String(name) == p_class) {
			return true;
		}
	}
	return false;
}

void Object::_set_bind(const StringName &p_property, const Variant &p_value) {
	set(p_property, p_value);
}

Variant Object::_get_bind(const StringName &p_property) const {
	return get(p_property);
}

void Object::_set_indexed_bind(const NodePath &p_property_path, const Variant &p_value) {
	set_indexed(p_property_path.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_property_path) const {
	return get_indexed(p_property_path.get_as_property_path().get_subnames());
}

TypedArray<Dictionary> Object::_get_property_list_bind() const {
	List<PropertyInfo> list;
	get_property_list(&list);

	TypedArray<Dictionary> ret;
	for (const PropertyInfo &pi : list) {
		ret.push_back(pi.to_dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_method_list_bind() const {
	List<MethodInfo> list;
	get_method_list(&list);

	TypedArray<Dictionary> ret;
	for (const MethodInfo &mi : list) {
		ret.push_back(mi.to_dictionary());
	}
	return ret;
}

TypedArray<StringName> Object::_get_meta_list_bind() const {
	// The object's own table, not what an override of get_meta_list adds.
	TypedArray<StringName> ret;
	for (const KeyValue<StringName, Variant> &E : metadata) {
		ret.push_back(E.key);
	}
	return ret;
}

int Object::_get_method_argument_count_bind(const StringName &p_method) const {
	return get_method_argument_count(p_method);
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	if (!p_args[0]->is_string()) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}

	const StringName method = *p_args[0];
	return callp(method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, r_error);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	if (!p_args[0]->is_string()) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}

	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_V_MSG(queue, Variant(), "No deferred-call queue exists to take the call.");
	// Whatever the queued call returns later, this call answers null.
	queue->push_method_call(get_instance_id(), method, p_argcount > 1 ? &p_args[1] : nullptr, p_argcount - 1, true);
	return Variant();
}

// Registration.

namespace {

// Any value: Nil that declares a value of any type rather than none.
PropertyInfo any_value(const String &p_name = String()) {
	return PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
}

void add_object_virtual(const MethodInfo &p_method) {
	ClassDB::add_virtual_method(Object::get_nrtype_static()->get_name(), p_method, true, Vector<String>(), true);
}

} // namespace

void Object::_bind_methods() {
	ClassDB::bind_method(make_method_definition("get_class"), &Object::get_class);
	ClassDB::bind_method(make_method_definition("is_class", "class"), &Object::is_class);
	ClassDB::bind_method(make_method_definition("set", "property", "value"), &Object::_set_bind);
	ClassDB::bind_method(make_method_definition("get", "property"), &Object::_get_bind);
	ClassDB::bind_method(make_method_definition("set_indexed", "property_path", "value"), &Object::_set_indexed_bind);
	ClassDB::bind_method(make_method_definition("get_indexed", "property_path"), &Object::_get_indexed_bind);
	ClassDB::bind_method(make_method_definition("get_property_list"), &Object::_get_property_list_bind);
	ClassDB::bind_method(make_method_definition("get_method_list"), &Object::_get_method_list_bind);
	ClassDB::bind_method(make_method_definition("property_can_revert", "property"), &Object::property_can_revert);
	ClassDB::bind_method(make_method_definition("property_get_revert", "property"), &Object::property_get_revert);
	ClassDB::bind_method(make_method_definition("notification", "what", "reversed"), &Object::notification, false);
	ClassDB::bind_method(make_method_definition("to_string"), &Object::to_string);
	ClassDB::bind_method(make_method_definition("get_instance_id"), &Object::get_instance_id);

	// Member pointers to virtual operations: an override in a derived class
	// is what a script reaches.
	ClassDB::bind_method(make_method_definition("set_script", "script"), &Object::set_script);
	ClassDB::bind_method(make_method_definition("get_script"), &Object::get_script);

	ClassDB::bind_method(make_method_definition("set_meta", "name", "value"), &Object::set_meta);
	ClassDB::bind_method(make_method_definition("remove_meta", "name"), &Object::remove_meta);
	ClassDB::bind_method(make_method_definition("get_meta", "name", "default"), static_cast<Variant (Object::*)(const StringName &, const Variant &) const>(&Object::get_meta), Variant());
	ClassDB::bind_method(make_method_definition("has_meta", "name"), &Object::has_meta);
	ClassDB::bind_method(make_method_definition("get_meta_list"), &Object::_get_meta_list_bind);

	ClassDB::bind_method(make_method_definition("add_user_signal", "signal", "arguments"), &Object::_add_user_signal, Array());
	ClassDB::bind_method(make_method_definition("has_user_signal", "signal"), &Object::has_user_signal);
	ClassDB::bind_method(make_method_definition("remove_user_signal", "signal"), &Object::_remove_user_signal);

	{
		MethodInfo mi("emit_signal", PropertyInfo(Variant::STRING_NAME, "signal"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "emit_signal", &Object::_emit_signal, mi, Vector<Variant>(), false);
	}
	{
		MethodInfo mi("call", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call", &Object::_call_bind, mi, Vector<Variant>(), true);
	}
	{
		MethodInfo mi("call_deferred", PropertyInfo(Variant::STRING_NAME, "method"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred", &Object::_call_deferred_bind, mi, Vector<Variant>(), false);
	}

	ClassDB::bind_method(make_method_definition("set_deferred", "property", "value"), &Object::set_deferred);
	ClassDB::bind_method(make_method_definition("callv", "method", "arg_array"), &Object::callv);
	ClassDB::bind_method(make_method_definition("has_method", "method"), &Object::has_method);
	ClassDB::bind_method(make_method_definition("get_method_argument_count", "method"), &Object::_get_method_argument_count_bind);
	ClassDB::bind_method(make_method_definition("has_signal", "signal"), &Object::has_signal);
	ClassDB::bind_method(make_method_definition("get_signal_list"), &Object::_get_signal_list);
	ClassDB::bind_method(make_method_definition("get_signal_connection_list", "signal"), &Object::_get_signal_connection_list);
	ClassDB::bind_method(make_method_definition("get_incoming_connections"), &Object::_get_incoming_connections);

	ClassDB::bind_method(make_method_definition("connect", "signal", "callable", "flags"), &Object::connect, 0);
	ClassDB::bind_method(make_method_definition("disconnect", "signal", "callable"), &Object::disconnect);
	ClassDB::bind_method(make_method_definition("is_connected", "signal", "callable"), &Object::is_connected);
	ClassDB::bind_method(make_method_definition("has_connections", "signal"), &Object::has_connections);

	ClassDB::bind_method(make_method_definition("set_block_signals", "enable"), &Object::set_block_signals);
	ClassDB::bind_method(make_method_definition("is_blocking_signals"), &Object::is_blocking_signals);
	ClassDB::bind_method(make_method_definition("notify_property_list_changed"), &Object::notify_property_list_changed);

	ClassDB::bind_method(make_method_definition("set_message_translation", "enable"), &Object::set_message_translation);
	ClassDB::bind_method(make_method_definition("can_translate_messages"), &Object::can_translate_messages);
	ClassDB::bind_method(make_method_definition("tr", "message", "context"), &Object::tr, StringName());
	ClassDB::bind_method(make_method_definition("tr_n", "message", "plural_message", "n", "context"), &Object::tr_n, StringName());
	ClassDB::bind_method(make_method_definition("get_translation_domain"), &Object::get_translation_domain);
	ClassDB::bind_method(make_method_definition("set_translation_domain", "domain"), &Object::set_translation_domain);

	ClassDB::bind_method(make_method_definition("is_queued_for_deletion"), &Object::is_queued_for_deletion);
	ClassDB::bind_method(make_method_definition("cancel_free"), &Object::cancel_free);

	// Listed among the methods; the script languages implement the call.
	ClassDB::add_virtual_method(StringName("Object"), MethodInfo("free"), false);

	NRType *type = get_nrtype_static();
	type->add_signal(MethodInfo("script_changed"));
	type->add_signal(MethodInfo("property_list_changed"));

	add_object_virtual(MethodInfo("_init"));
	add_object_virtual(MethodInfo(Variant::STRING, "_to_string"));
	{
		MethodInfo mi("_notification", PropertyInfo(Variant::INT, "what"));
		mi.arguments_metadata.push_back(METHOD_ARG_METADATA_INT_IS_INT32);
		add_object_virtual(mi);
	}
	add_object_virtual(MethodInfo(Variant::BOOL, "_set", PropertyInfo(Variant::STRING_NAME, "property"), any_value("value")));
	add_object_virtual(MethodInfo(any_value(), "_get", PropertyInfo(Variant::STRING_NAME, "property")));
	add_object_virtual(MethodInfo(PropertyInfo(Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "Dictionary"), "_get_property_list"));
	add_object_virtual(MethodInfo("_validate_property", PropertyInfo(Variant::DICTIONARY, "property")));
	add_object_virtual(MethodInfo(Variant::BOOL, "_property_can_revert", PropertyInfo(Variant::STRING_NAME, "property")));
	add_object_virtual(MethodInfo(any_value(), "_property_get_revert", PropertyInfo(Variant::STRING_NAME, "property")));
	add_object_virtual(MethodInfo(Variant::BOOL, "_iter_init", PropertyInfo(Variant::ARRAY, "iter")));
	add_object_virtual(MethodInfo(Variant::BOOL, "_iter_next", PropertyInfo(Variant::ARRAY, "iter")));
	add_object_virtual(MethodInfo(any_value(), "_iter_get", any_value("iter")));

	type->bind_integer_constant(StringName(), "NOTIFICATION_POSTINITIALIZE", NOTIFICATION_POSTINITIALIZE, false);
	type->bind_integer_constant(StringName(), "NOTIFICATION_PREDELETE", NOTIFICATION_PREDELETE, false);
	type->bind_integer_constant(StringName(), "NOTIFICATION_EXTENSION_RELOADED", NOTIFICATION_EXTENSION_RELOADED, false);

	// The type record keeps the part after the dot: "ConnectFlags".
	const StringName connect_flags = enum_qualified_name("Object::ConnectFlags");
	type->bind_integer_constant(connect_flags, "CONNECT_DEFERRED", CONNECT_DEFERRED, true);
	type->bind_integer_constant(connect_flags, "CONNECT_PERSIST", CONNECT_PERSIST, true);
	type->bind_integer_constant(connect_flags, "CONNECT_ONE_SHOT", CONNECT_ONE_SHOT, true);
	type->bind_integer_constant(connect_flags, "CONNECT_REFERENCE_COUNTED", CONNECT_REFERENCE_COUNTED, true);
	type->bind_integer_constant(connect_flags, "CONNECT_APPEND_SOURCE_OBJECT", CONNECT_APPEND_SOURCE_OBJECT, true);
}

void Object::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("is_class", "class"), &Object::_is_class_bind_compat);
}
