#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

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
	if (p_reversed) {
		_notification_backward(p_notification);
	} else {
		_notification_forward(p_notification);
	}
}

bool Object::predelete() {
	_predelete_ok = true;
	notification(NOTIFICATION_PREDELETE, true);
	if (_predelete_ok) {
		// From here on class queries answer for the stage being destroyed.
		_type_record = nullptr;
		notification(NOTIFICATION_PREDELETE_LATE, true);
	}
	return _predelete_ok;
}

void Object::cancel_free() {
	_predelete_ok = false;
}

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	_edited = true;

	// Registered properties go through their setters; the database sets
	// r_valid itself.
	if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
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

	const bool valid = _set_dispatch(p_name, p_value);
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant ret;

	// Getters are called like any other method, through the non-const call
	// path.
	if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	Variant *const *meta_value = metadata_properties.getptr(p_name);
	if (meta_value) {
		ret = **meta_value;
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	const bool valid = _get_dispatch(p_name, ret);
	if (r_valid) {
		*r_valid = valid;
	}
	return valid ? ret : Variant();
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	_get_property_list_dispatch(p_list, p_reversed);

	for (const KeyValue<StringName, Variant> &E : metadata) {
		PropertyInfo pi(E.value.get_type(), "metadata/" + E.key.operator String());
		if (E.value.get_type() == Variant::OBJECT) {
			pi.hint = PROPERTY_HINT_RESOURCE_TYPE;
			const Object *obj = E.value.get_live_object();
			if (obj && (obj->get_kind_mask() & KIND_SCRIPT)) {
				pi.hint_string = "Script";
				pi.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				pi.hint_string = "Resource";
			}
		}
		p_list->push_back(pi);
	}
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_property_dispatch(p_property);
}

bool Object::property_can_revert(const StringName &p_name) const {
	return _property_can_revert_dispatch(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (_property_get_revert_dispatch(p_name, ret)) {
		return ret;
	}
	return Variant();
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
	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method) {
		ret = method->call(this, p_args, p_argcount, r_error);
	} else {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	}

	// The call may have freed the object; only a live one is touched.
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
	return ClassDB::get_method(get_class_name(), p_method) != nullptr;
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
	const int count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
	if (r_is_valid) {
		*r_is_valid = valid;
	}
	return valid ? count : 0;
}

bool Object::has_meta(const StringName &p_name) const {
	return metadata.has(p_name);
}

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (metadata.has(p_name)) {
			metadata.erase(p_name);
			metadata_properties.erase(StringName("metadata/" + p_name.operator String()));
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
	return default_string_form();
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
