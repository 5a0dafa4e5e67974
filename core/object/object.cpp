#include "core/object/object.h"

#include "core/config/engine.h"
#include "core/extension/nrextension_class.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <alloca.h>

namespace {

const StringName &script_name() {
	static const StringName name("script", true);
	return name;
}

} // namespace

// Object

void Object::_construct_object(uint32_t p_kind_mask) {
	_kind_mask = p_kind_mask;
	_signals_blocked = false;
	_can_translate = true;
	_emitting = false;
	_predelete_ok = false;
	_queued_for_deletion = false;

	// Registration reads the kind bits, so they are set above.
	_instance_id = ObjectDB::add_instance(this);

	_edited = false;
	// From here on calls into the object are counted.
	_lock_count.store(1, std::memory_order_seq_cst);
}

Object::Object() {
	_construct_object(0);
}

Object::Object(uint32_t p_kind_mask) {
	_construct_object(p_kind_mask);
}

Object::~Object() {
	if (_emitting) {
		ERR_PRINT("Object '" + to_string() + "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.");
	}

	_clear_connections();

	if (_instance_id != ObjectID()) {
		ObjectDB::remove_instance(this);
		_instance_id = ObjectID();
	}
	_predelete_ok = true;

	_free_instance_bindings();

	if (signal_lock) {
		memdelete(signal_lock);
		signal_lock = nullptr;
	}
}

NRType *Object::get_nrtype_static() {
	if (likely(_nrtype_static_created.load(std::memory_order_acquire))) {
		return _nrtype_static;
	}
	NonRecursiveMutexGuard guard(_nrtype_static_mutex);
	if (!_nrtype_static_created.load(std::memory_order_relaxed)) {
		_nrtype_static = memnew(NRType(nullptr, StringName("Object")));
		NRType::record_static_instance(&_nrtype_static);
		_nrtype_static_created.store(true, std::memory_order_release);
	}
	return _nrtype_static;
}

void Object::initialize_class() {
	if (likely(_class_initialized.load(std::memory_order_acquire))) {
		return;
	}
	NonRecursiveMutexGuard guard(_class_initialize_mutex);
	if (_class_initialized.load(std::memory_order_relaxed)) {
		return;
	}
	_add_class_to_classdb(get_nrtype_static(), nullptr);
	get_nrtype_static()->initialize();
	_bind_methods();
	_bind_compatibility_methods();
	_class_initialized.store(true, std::memory_order_release);
}

void Object::_add_class_to_classdb(NRType *p_class, NRType *p_inherits) {
	ClassDB::_add_class(p_class, p_inherits);
}

void Object::_append_class_property_list(const StringName &p_class, List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::NIL, p_class, PROPERTY_HINT_NONE, p_class, PROPERTY_USAGE_CATEGORY));
	ClassDB::get_property_list(p_class, p_list, true, this);
}

void Object::_get_property_list_dispatch(List<PropertyInfo> *p_list, bool) const {
	_append_class_property_list(Object::get_nrtype_static()->get_name(), p_list);
}

bool Object::is_class(const StringName &p_class) const {
	for (const StringName &name : get_nrtype()->get_name_hierarchy()) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

void Object::cache_type_record() {
	_type_record = _get_class_nrtype();
	_class_initialize();
}

void Object::send_postinitialize() {
	if (signal_lock == nullptr && uses_signal_lock()) {
		signal_lock = memnew(Mutex);
	}
	_notification_forward(NOTIFICATION_POSTINITIALIZE);
	if (_extension) {
		_extension_notification(NOTIFICATION_POSTINITIALIZE, false);
	}
	if (script_instance) {
		script_instance->notification(NOTIFICATION_POSTINITIALIZE, false);
	}
}

void Object::finish_construction() {
	cache_type_record();
	send_postinitialize();
}

void Object::unregister_from_registry() {
	if (_instance_id != ObjectID()) {
		ObjectDB::remove_instance(this);
		_instance_id = ObjectID();
	}
}

void Object::notification(int p_notification, bool p_reversed) {
	// Class code sees a notification before the script on the way down and
	// after it on the way up.
	if (p_reversed) {
		if (script_instance) {
			script_instance->notification(p_notification, true);
		}
		if (_extension) {
			_extension_notification(p_notification, true);
		}
		_notification_backward(p_notification);
	} else {
		_notification_forward(p_notification);
		if (_extension) {
			_extension_notification(p_notification, false);
		}
		if (script_instance) {
			script_instance->notification(p_notification, false);
		}
	}
}

bool Object::predelete() {
	_predelete_ok = true;
	notification(NOTIFICATION_PREDELETE, true);
	if (_predelete_ok) {
		// From here on class queries answer for the stage being destroyed.
		_type_record = nullptr;
		notification(NOTIFICATION_PREDELETE_LATE, true);

		if (script_instance) {
			memdelete(script_instance);
		}
		script_instance = nullptr;

		if (_extension) {
			if (_extension->forget_instance) {
				_extension->forget_instance(_extension->tracker_userdata, this);
			}
			if (_extension->free_instance) {
				_extension->free_instance(_extension->class_userdata, _extension_instance);
			}
			_extension = nullptr;
			_extension_instance = nullptr;
		}
	}
	return _predelete_ok;
}

void Object::cancel_free() {
	_predelete_ok = false;
}

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	_edited = true;

	// The script sees a property first, so that it can shadow the class's.
	if (script_instance && script_instance->set(p_name, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (_extension && _extension->set && _extension->set(_extension_instance, &p_name, &p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	// Registered properties go through their setters; the database sets
	// r_valid itself.
	if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		return;
	}

	if (p_name == script_name()) {
		set_script(p_value);
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	Variant **meta_value = metadata_properties.getptr(p_name);
	if (meta_value) {
		**meta_value = p_value;
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	const String name = p_name;
	if (name.begins_with("metadata/")) {
		// Creates the metadata; a name that is not an identifier is refused
		// by set_meta with its own report.
		set_meta(name.substr(9), p_value);
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (script_instance) {
		bool valid = false;
		script_instance->set_fallback(p_name, p_value, &valid);
		if (valid) {
			if (r_valid) {
				*r_valid = true;
			}
			return;
		}
	}

	const bool valid = _set_dispatch(p_name, p_value);
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant ret;

	if (script_instance && script_instance->get(p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (_extension && _extension->get && _extension->get(_extension_instance, &p_name, &ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	// Getters are called like any other method, through the non-const call
	// path.
	if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (p_name == script_name()) {
		if (r_valid) {
			*r_valid = true;
		}
		return get_script();
	}

	Variant *const *meta_value = metadata_properties.getptr(p_name);
	if (meta_value) {
		ret = **meta_value;
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (script_instance) {
		bool valid = false;
		ret = script_instance->get_fallback(p_name, &valid);
		if (valid) {
			if (r_valid) {
				*r_valid = true;
			}
			return ret;
		}
	}

	const bool valid = _get_dispatch(p_name, ret);
	if (r_valid) {
		*r_valid = valid;
	}
	return valid ? ret : Variant();
}

void Object::set_by_key(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (p_key.get_type() != Variant::STRING && p_key.get_type() != Variant::STRING_NAME) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	set(p_key.operator StringName(), p_value, r_valid);
}

Variant Object::get_by_key(const Variant &p_key, bool *r_valid) const {
	if (p_key.get_type() != Variant::STRING && p_key.get_type() != Variant::STRING_NAME) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}
	return get(p_key.operator StringName(), r_valid);
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (script_instance && p_reversed) {
		script_instance->get_property_list(p_list);
	}

	if (_extension) {
		_get_extension_property_list(p_list);
	}

	_get_property_list_dispatch(p_list, p_reversed);

	// A script is saved with the object but edited through the script's own
	// editor, not as a field of a Script.
	const StringName &script_class = Script::get_nrtype_static()->get_name();
	uint32_t script_usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_NEVER_DUPLICATE;
	if (!is_class(script_class)) {
		script_usage |= PROPERTY_USAGE_EDITOR;
	}
	p_list->push_back(PropertyInfo(Variant::OBJECT, script_name(), PROPERTY_HINT_RESOURCE_TYPE, script_class, script_usage));

	if (script_instance && !p_reversed) {
		script_instance->get_property_list(p_list);
	}

	for (const KeyValue<StringName, Variant> &E : metadata) {
		PropertyInfo pi(E.value.get_type(), "metadata/" + E.key.operator String());
		if (E.value.get_type() == Variant::OBJECT) {
			pi.hint = PROPERTY_HINT_RESOURCE_TYPE;
			const Object *obj = E.value.get_live_object();
			if (obj && (obj->get_kind_mask() & KIND_SCRIPT)) {
				pi.hint_string = Script::get_nrtype_static()->get_name();
				pi.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				pi.hint_string = Resource::get_nrtype_static()->get_name();
			}
		}
		p_list->push_back(pi);
	}
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_property_dispatch(p_property);
	if (_extension && _extension->validate_property) {
		_validate_extension_property(p_property);
	}
	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (script_instance && script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (_extension && _extension->property_can_revert && _extension->property_can_revert(_extension_instance, &p_name)) {
		return true;
	}
	return _property_can_revert_dispatch(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (script_instance && script_instance->property_get_revert(p_name, ret)) {
		return ret;
	}
	if (_extension && _extension->property_get_revert && _extension->property_get_revert(_extension_instance, &p_name, &ret)) {
		return ret;
	}
	if (_property_get_revert_dispatch(p_name, ret)) {
		return ret;
	}
	return Variant();
}

// Whether a script's answer ends a call by name: success and the argument
// errors of a method the script has. "Not const" is final for a plain call
// only; a const call then tries the class's const binds.
static bool _is_final_script_call_error(Callable::CallError::Error p_error, bool p_plain_call) {
	switch (p_error) {
		case Callable::CallError::CALL_OK:
		case Callable::CallError::CALL_BAD_ARGUMENT_TYPE:
		case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
			return true;
		case Callable::CallError::CALL_METHOD_NOT_CONST:
			return p_plain_call;
		default:
			return false;
	}
}

// The call guard: "free" is refused while a call into the object runs. Nothing
// is counted while the constructors run (the count is 0 then).
bool Object::_lock_count_raise() {
	uint32_t current = _lock_count.load(std::memory_order_acquire);
	while (current != 0) {
		if (_lock_count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel)) {
			return true;
		}
	}
	return false;
}

void Object::_lock_count_lower(Object *p_object, ObjectID p_id) {
	if (ObjectDB::get_instance(p_id) == p_object) {
		p_object->_lock_count.fetch_sub(1, std::memory_order_acq_rel);
	}
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	static const StringName free_name("free", true);
	if (p_method == free_name) {
		if (p_argcount != 0) {
			r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
			r_error.expected = 0;
			return Variant();
		}
		if (is_ref_counted()) {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		if (_lock_count.load(std::memory_order_acquire) > 1) {
			r_error.argument = 0;
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
			ERR_FAIL_V_MSG(Variant(), "Object is locked and can't be freed.");
		}
		memdelete(this);
		return Variant();
	}

	const ObjectID id = _instance_id;
	const bool raised = _lock_count_raise();

	Variant ret;
	bool answered = false;
	if (script_instance) {
		ret = script_instance->call(p_method, p_args, p_argcount, r_error);
		// Only an answer about the script's own method is final; a method
		// the script lacks, or a script without an instance to run on,
		// leaves the call to the class.
		answered = _is_final_script_call_error(r_error.error, true);
	}
	if (!answered) {
		MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
		if (method) {
			ret = method->call(this, p_args, p_argcount, r_error);
		} else {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		}
	}

	// The call may have freed the object; only a live one is touched.
	if (raised) {
		_lock_count_lower(this, id);
	}
	return ret;
}

Variant Object::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	static const StringName free_name("free", true);
	if (p_method == free_name) {
		// Freeing is the one change a read-only caller can never make.
		r_error.error = Callable::CallError::CALL_METHOD_NOT_CONST;
		return Variant();
	}

	const ObjectID id = _instance_id;
	const bool raised = _lock_count_raise();

	Variant ret;
	bool answered = false;
	if (script_instance) {
		ret = script_instance->call_const(p_method, p_args, p_argcount, r_error);
		// As for callp; a script method that is not const may still have a
		// const namesake in the class.
		answered = _is_final_script_call_error(r_error.error, false);
	}
	if (!answered) {
		MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
		if (method) {
			if (method->is_const()) {
				ret = method->call(this, p_args, p_argcount, r_error);
			} else {
				r_error.error = Callable::CallError::CALL_METHOD_NOT_CONST;
			}
		} else {
			r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		}
	}

	if (raised) {
		_lock_count_lower(this, id);
	}
	return ret;
}

bool Object::has_method(const StringName &p_method) const {
	static const StringName free_name("free", true);
	if (p_method == free_name) {
		return true;
	}
	if (script_instance && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::get_method(get_class_name(), p_method) != nullptr) {
		return true;
	}
	// A script's static methods are called on the script itself.
	if (_kind_mask & KIND_SCRIPT) {
		return static_cast<const Script *>(this)->has_static_method(p_method);
	}
	return false;
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	static const StringName free_name("free", true);
	if (p_method == free_name) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return 0;
	}

	bool valid = false;
	int count = 0;
	if (script_instance) {
		count = script_instance->get_method_argument_count(p_method, &valid);
	}
	if (!valid) {
		count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
	}
	if (!valid && (_kind_mask & KIND_SCRIPT)) {
		// Static methods of a script, searched up its base scripts.
		Ref<Script> script = const_cast<Script *>(static_cast<const Script *>(this));
		while (script.is_valid() && !valid) {
			count = script->get_script_method_argument_count(p_method, &valid);
			script = script->get_base_script();
		}
	}
	if (r_is_valid) {
		*r_is_valid = valid;
	}
	return valid ? count : 0;
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (script_instance) {
		script_instance->get_method_list(p_list);
	}
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int argc = p_args.size();
	const Variant **argptrs = nullptr;
	if (argc > 0) {
		argptrs = (const Variant **)alloca(sizeof(Variant *) * argc);
		for (int i = 0; i < argc; i++) {
			argptrs[i] = &p_args[i];
		}
	}

	Callable::CallError ce;
	const Variant ret = callp(p_method, argptrs, argc, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), "Error calling method from 'callv': " + Variant::call_error_text(this, p_method, argptrs, argc, ce) + ".");
	}
	return ret;
}

void Object::call_deferredp(const StringName &p_method, const Variant **p_args, int p_argcount) {
	// As for deferred callables: before the engine-wide queue exists a thread
	// without a queue of its own has nowhere to put the call.
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "No deferred-call queue exists to take the call.");
	queue->push_method_call(get_instance_id(), p_method, p_args, p_argcount, false);
}

void Object::set_deferred(const StringName &p_property, const Variant &p_value) {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "No deferred-call queue exists to take the call.");
	queue->push_property_set(get_instance_id(), p_property, p_value);
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}

	bool valid = false;
	if (!r_valid) {
		r_valid = &valid;
	}

	// The value of each step of the path, so that the changed member can be
	// written back into its container all the way up.
	LocalVector<Variant> value_stack;
	value_stack.push_back(get(p_names[0], r_valid));
	if (!*r_valid) {
		value_stack.clear();
		return;
	}
	for (int i = 1; i < p_names.size() - 1; i++) {
		value_stack.push_back(value_stack[value_stack.size() - 1].get_named(p_names[i], *r_valid));
		if (!*r_valid) {
			value_stack.clear();
			return;
		}
	}
	value_stack.push_back(p_value);

	for (int i = p_names.size() - 1; i > 0; i--) {
		const Variant member = value_stack[value_stack.size() - 1];
		value_stack.remove_at(value_stack.size() - 1);
		value_stack[value_stack.size() - 1].set_named(p_names[i], member, *r_valid);
		if (!*r_valid) {
			value_stack.clear();
			return;
		}
	}

	set(p_names[0], value_stack[value_stack.size() - 1], r_valid);
	value_stack.remove_at(value_stack.size() - 1);

	ERR_FAIL_COND(!value_stack.is_empty());
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}

	bool valid = false;
	Variant current = get(p_names[0], &valid);
	for (int i = 1; i < p_names.size() && valid; i++) {
		current = current.get_named(p_names[i], valid);
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

Variant::Type Object::get_declared_property_type(const StringName &p_property, bool *r_valid) const {
	bool valid = false;
	Variant::Type type = ClassDB::get_property_type(get_class_name(), p_property, &valid);
	if (valid) {
		if (r_valid) {
			*r_valid = true;
		}
		return type;
	}

	if (script_instance) {
		type = script_instance->get_property_type(p_property, &valid);
		if (valid) {
			if (r_valid) {
				*r_valid = true;
			}
			return type;
		}
	}

	if (r_valid) {
		*r_valid = false;
	}
	return Variant::NIL;
}

Variant::Type Object::get_declared_property_type_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_names.is_empty()) {
		return Variant::NIL;
	}

	bool valid = false;
	const Variant::Type type = get_declared_property_type(p_names[0], &valid);
	if (!valid) {
		return Variant::NIL;
	}
	if (p_names.size() == 1) {
		if (r_valid) {
			*r_valid = true;
		}
		return type;
	}

	// Walk the default value of the declared type: members of value types
	// have fixed types.
	Variant current;
	Callable::CallError ce;
	Variant::construct(type, current, nullptr, 0, ce);

	for (int i = 1; i < p_names.size(); i++) {
		const Variant::Type current_type = current.get_type();
		if (current_type == Variant::OBJECT || current_type == Variant::DICTIONARY || current_type == Variant::ARRAY) {
			return Variant::NIL;
		}
		current = current.get_named(p_names[i], valid);
		if (!valid) {
			return Variant::NIL;
		}
	}

	if (r_valid) {
		*r_valid = true;
	}
	return current.get_type();
}

void Object::notify_property_list_changed() {
	static const StringName property_list_changed_name("property_list_changed", true);
	emit_signalp(property_list_changed_name, nullptr, 0);
}

void Object::set_script(const Variant &p_script) {
	if (get_script() == p_script) {
		return;
	}

	Ref<Script> s;
	if (p_script.get_type() == Variant::OBJECT) {
		s = dynamic_cast<Script *>(p_script.get_live_object());
	}
	if (p_script.get_type() != Variant::NIL) {
		ERR_FAIL_COND_MSG(s.is_null(), "Cannot set object script. Parameter should be null or a reference to a valid script.");
		ERR_FAIL_COND_MSG(s->is_abstract(), "Cannot set object script. Script '" + s->get_path() + "' should not be abstract.");
	}

	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}

	if (s.is_valid()) {
		const ObjectID id = _instance_id;
		const bool raised = _lock_count_raise();
		if (s->can_instantiate()) {
			script_instance = s->instance_create(this);
		} else if (Engine::get_singleton() && Engine::get_singleton()->is_editor_hint()) {
			script_instance = s->placeholder_instance_create(this);
		}
		if (raised) {
			_lock_count_lower(this, id);
		}
	}

	notify_property_list_changed();
	static const StringName script_changed_name("script_changed", true);
	emit_signalp(script_changed_name, nullptr, 0);
}

Variant Object::get_script() const {
	if (!script_instance) {
		return Variant();
	}
	const Ref<Script> script = script_instance->get_script();
	return Variant(static_cast<const Object *>(script.ptr()));
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = p_instance;
}

bool Object::has_meta(const StringName &p_name) const {
	return metadata.has(p_name);
}

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (metadata.has(p_name)) {
			metadata.erase(p_name);
			metadata_properties.erase(StringName("metadata/" + p_name.operator String()));
			if (!p_name.operator String().begins_with("_")) {
				notify_property_list_changed();
			}
		}
		return;
	}

	HashMap<StringName, Variant>::Iterator E = metadata.find(p_name);
	if (E) {
		E->value = p_value;
		return;
	}

	ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), "Invalid metadata identifier: '" + p_name.operator String() + "'.");
	Variant *stored = &metadata.insert(p_name, p_value)->value;
	metadata_properties[StringName("metadata/" + p_name.operator String())] = stored;
	// Names with a leading underscore are for the engine's own bookkeeping
	// and are not worth a refresh of the inspector.
	if (!p_name.operator String().begins_with("_")) {
		notify_property_list_changed();
	}
}

void Object::remove_meta(const StringName &p_name) {
	set_meta(p_name, Variant());
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	const Variant *value = metadata.getptr(p_name);
	if (value) {
		return *value;
	}
	if (p_default.get_type() != Variant::NIL) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), "The object does not have any 'meta' values with the key '" + p_name.operator String() + "'.");
}

Variant Object::get_meta(const StringName &p_name) const {
	return get_meta(p_name, Variant());
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Variant> &E : metadata) {
		p_list->push_back(E.key);
	}
}

void Object::copy_meta_from(const Object *p_other) {
	List<StringName> names;
	p_other->get_meta_list(&names);
	for (const StringName &name : names) {
		set_meta(name, p_other->get_meta(name));
	}
}

String Object::default_string_form() const {
	return "<" + String(get_class_name()) + "#" + String::num_uint64((uint64_t)get_instance_id()) + ">";
}

String Object::to_string() {
	if (script_instance) {
		bool valid = false;
		const String ret = script_instance->to_string(&valid);
		if (valid) {
			return ret;
		}
	}
	if (_extension && _extension->to_string) {
		NRExtensionBool is_valid = false;
		String ret;
		_extension->to_string(_extension_instance, &is_valid, &ret);
		if (is_valid) {
			return ret;
		}
	}
	return default_string_form();
}

String Object::get_class() const {
	return get_class_name();
}

StringName Object::class_name_for_library(const NRExtension *p_library) const {
	// The library that made the object knows its class; a placeholder stands
	// in for a class that cannot run here, and shows its native class.
	if (_extension && _extension->library == p_library) {
		return _extension->is_placeholder ? get_nrtype()->get_name() : _extension->class_name;
	}

	StringName class_name = get_class_name();
	if (ClassDB::is_class_exposed(class_name)) {
		return class_name;
	}
	class_name = ClassDB::get_parent_class(class_name);
	while (!class_name.is_empty()) {
		if (ClassDB::is_class_exposed(class_name)) {
			return class_name;
		}
		class_name = ClassDB::get_parent_class(class_name);
	}

	static const StringName object_name("Object");
	return object_name;
}

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!_can_translate || !server) {
		return p_message;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate(p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!_can_translate || !server) {
		// Untranslated, the singular form is for exactly one.
		return p_n == 1 ? String(p_message) : String(p_message_plural);
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

String Object::get_translation_locale() const {
	TranslationServer *server = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(server, String());
	const StringName domain_name = get_translation_domain();
	if (server->has_domain(domain_name)) {
		const String locale_override = server->get_or_add_domain(domain_name)->get_locale_override();
		if (!locale_override.is_empty()) {
			return locale_override;
		}
	}
	return server->get_locale();
}

StringName Object::get_translation_domain() const {
	return _translation_domain;
}

void Object::set_translation_domain(const StringName &p_domain) {
	_translation_domain = p_domain;
}

bool predelete_handler(Object *p_object) {
	return p_object->predelete();
}

void postinitialize_handler(Object *p_object) {
	p_object->finish_construction();
}

// ObjectDB

ObjectID ObjectDB::add_instance(Object *p_object) {
	spin_lock.lock();
	if (unlikely(slot_count == slot_max)) {
		// Ids carry 24 bits of slot index; there is no way to name more
		// objects at once.
		CRASH_COND(slot_count == (1 << 24));

		const uint32_t new_slot_max = slot_max > 0 ? slot_max * 2 : 1;
		object_slots = static_cast<Slot *>(memrealloc(object_slots, sizeof(Slot) * new_slot_max));
		for (uint32_t i = slot_max; i < new_slot_max; i++) {
			object_slots[i].object = nullptr;
			object_slots[i].is_ref_counted = false;
			object_slots[i].next_free = i;
			object_slots[i].validator = 0;
		}
		slot_max = new_slot_max;
	}

	const uint32_t slot = object_slots[slot_count].next_free;
	if (object_slots[slot].object != nullptr) {
		spin_lock.unlock();
		// Reported after the lock is released: a report handler may look
		// objects up.
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].object != nullptr\" is true. Returning: ObjectID()");
		return ObjectID();
	}

	object_slots[slot].object = p_object;
	object_slots[slot].is_ref_counted = p_object->is_ref_counted();
	validator_counter = (validator_counter + 1) & VALIDATOR_MASK;
	if (unlikely(validator_counter == 0)) {
		// 0 marks a free slot; ids of live objects never hold it.
		validator_counter = 1;
	}
	object_slots[slot].validator = validator_counter;

	const uint64_t id = uint64_t(slot) | (validator_counter << SLOT_BITS) | (object_slots[slot].is_ref_counted ? REF_COUNTED_BIT : 0);
	slot_count++;
	spin_lock.unlock();

	return ObjectID(id);
}

void ObjectDB::remove_instance(Object *p_object) {
	const uint64_t t = p_object->get_instance_id();
	const uint32_t slot = t & SLOT_MASK;
	const uint64_t validator = (t >> SLOT_BITS) & VALIDATOR_MASK;

	spin_lock.lock();
	if (slot >= slot_max || object_slots[slot].object != p_object) {
		spin_lock.unlock();
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].object != p_object\" is true.");
		return;
	}
	if (object_slots[slot].validator != validator) {
		spin_lock.unlock();
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"object_slots[slot].validator != validator\" is true.");
		return;
	}

	// Push the slot onto the free stack; it is the next one handed out.
	slot_count--;
	object_slots[slot_count].next_free = slot;
	object_slots[slot].validator = 0;
	object_slots[slot].is_ref_counted = false;
	object_slots[slot].object = nullptr;
	spin_lock.unlock();
}

Object *ObjectDB::get_instance(ObjectID p_instance_id) {
	const uint64_t id = p_instance_id;
	if (unlikely(id == 0)) {
		// The null id names no object; before the first registration the
		// table is empty, and asking for nothing is not an error.
		return nullptr;
	}
	const uint32_t slot = id & SLOT_MASK;

	// Read without the lock: the table only grows while objects live.
	ERR_FAIL_COND_V(slot >= slot_max, nullptr);

	const uint64_t validator = (id >> SLOT_BITS) & VALIDATOR_MASK;

	spin_lock.lock();
	if (unlikely(object_slots[slot].validator != validator)) {
		spin_lock.unlock();
		return nullptr;
	}
	Object *object = object_slots[slot].object;
	spin_lock.unlock();
	return object;
}

void ObjectDB::for_each_object(DebugFunc p_func, void *p_user_data) {
	spin_lock.lock();
	uint32_t found = 0;
	for (uint32_t i = 0; i < slot_max && found < slot_count; i++) {
		if (object_slots[i].validator) {
			p_func(object_slots[i].object, p_user_data);
			found++;
		}
	}
	spin_lock.unlock();
}

uint32_t ObjectDB::get_object_count() {
	return slot_count;
}

void ObjectDB::initialize() {
	// The table is created by the first registration.
}

void ObjectDB::cleanup() {
	spin_lock.lock();

	if (slot_count > 0) {
		WARN_PRINT(String::num_int64(slot_count) + " ObjectDB " + (slot_count == 1 ? "instance was" : "instances were") + " leaked at exit (run with `--verbose` for details).");

		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			const StringName ref_counted_name = RefCounted::get_nrtype_static()->get_name();
			for (uint32_t i = 0, found = 0; i < slot_max && found < slot_count; i++) {
				if (!object_slots[i].validator) {
					continue;
				}
				found++;
				Object *object = object_slots[i].object;

				String extra_info;
				if (object->is_class(ref_counted_name)) {
					extra_info = " - Reference count: " + String::num_int64(static_cast<RefCounted *>(object)->get_reference_count());
				}

				const uint64_t id = uint64_t(i) | (uint64_t(object_slots[i].validator) << SLOT_BITS) | (object_slots[i].is_ref_counted ? REF_COUNTED_BIT : 0);
				print_line_text("Leaked instance: " + String(object->get_class_name()) + ":" + String::num_uint64(id) + extra_info);
			}
			print_line_text("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
		}
	}

	if (object_slots) {
		memfree(object_slots);
	}
	object_slots = nullptr;
	slot_count = 0;
	slot_max = 0;

	spin_lock.unlock();
}
