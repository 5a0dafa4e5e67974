#include "core/object/object.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"

// Instance bindings.

void Object::set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks) {
	// Only for an object that an extension creates itself, before anyone
	// else can see it: no lock.
	if (!_instance_bindings) {
		_instance_bindings = static_cast<InstanceBinding *>(memalloc(sizeof(InstanceBinding)));
		memnew_placement(&_instance_bindings[0], InstanceBinding);
		_instance_binding_count = 1;
	}
	ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);

	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].token = p_token;
	_instance_bindings[0].free_callback = p_callbacks ? p_callbacks->free_callback : nullptr;
	_instance_bindings[0].reference_callback = p_callbacks ? p_callbacks->reference_callback : nullptr;
}

void *Object::get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks) {
	NonRecursiveMutexGuard guard(_instance_binding_mutex);

	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return _instance_bindings[i].binding;
		}
	}
	if (p_callbacks == nullptr) {
		return nullptr;
	}

	// The array holds the next power of two at or above the count.
	const uint32_t current_size = next_power_of_2(_instance_binding_count);
	const uint32_t new_size = next_power_of_2(_instance_binding_count + 1);
	if (_instance_binding_count == 0 || new_size > current_size) {
		_instance_bindings = static_cast<InstanceBinding *>(memrealloc(_instance_bindings, sizeof(InstanceBinding) * new_size));
	}

	InstanceBinding &record = _instance_bindings[_instance_binding_count];
	memnew_placement(&record, InstanceBinding);
	record.token = p_token;
	record.free_callback = p_callbacks->free_callback;
	record.reference_callback = p_callbacks->reference_callback;
	// The create callback runs under the lock, which is not recursive: it
	// must not use this object's binding operations.
	record.binding = p_callbacks->create_callback ? p_callbacks->create_callback(p_token, this) : nullptr;

	_instance_binding_count++;
	return record.binding;
}

bool Object::has_instance_binding(void *p_token) {
	NonRecursiveMutexGuard guard(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return true;
		}
	}
	return false;
}

void Object::free_instance_binding(void *p_token) {
	NonRecursiveMutexGuard guard(_instance_binding_mutex);

	uint32_t index = 0;
	while (index < _instance_binding_count && _instance_bindings[index].token != p_token) {
		index++;
	}
	if (index == _instance_binding_count) {
		return;
	}

	const InstanceBinding &record = _instance_bindings[index];
	if (record.free_callback) {
		record.free_callback(record.token, this, record.binding);
	}
	// The later records move down one place, keeping their order.
	for (uint32_t i = index + 1; i < _instance_binding_count; i++) {
		_instance_bindings[i - 1] = _instance_bindings[i];
	}
	_instance_bindings[_instance_binding_count - 1] = InstanceBinding();
	_instance_binding_count--;
}

void Object::_free_instance_bindings() {
	// The object is going; nobody else can reach its bindings any more.
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		const InstanceBinding &record = _instance_bindings[i];
		if (record.free_callback) {
			record.free_callback(record.token, this, record.binding);
		}
	}
	if (_instance_bindings) {
		memfree(_instance_bindings);
	}
	_instance_bindings = nullptr;
	_instance_binding_count = 0;
}

// Editor state.

void Object::set_edited(bool p_edited) {
	_edited = p_edited;
	_edited_version++;
}

void Object::set_section_unfolded(const String &p_section, bool p_unfolded, bool p_initializing) {
	if (!p_initializing) {
		set_edited(true);
	}
	if (p_unfolded) {
		_unfolded_sections.insert(p_section);
	} else {
		_unfolded_sections.erase(p_section);
	}
}

bool Object::is_section_unfolded(const String &p_section) const {
	return _unfolded_sections.has(p_section);
}

void Object::get_argument_options(const StringName &p_function, int p_idx, List<String> *r_options) const {
	const String function = p_function;

	if (p_idx == 2 && function == "connect") {
		List<StringName> constants;
		ClassDB::get_enum_constants(StringName("Object"), StringName("ConnectFlags"), &constants);
		for (const StringName &name : constants) {
			r_options->push_back(name);
		}
		return;
	}
	if (p_idx != 0) {
		return;
	}

	if (function == "connect" || function == "is_connected" || function == "disconnect" || function == "emit_signal" || function == "has_signal") {
		List<MethodInfo> signals;
		get_signal_list(&signals);
		for (const MethodInfo &mi : signals) {
			r_options->push_back(mi.name.quote());
		}
	} else if (function == "call" || function == "call_deferred" || function == "callv" || function == "has_method") {
		List<MethodInfo> methods;
		get_method_list(&methods);
		for (const MethodInfo &mi : methods) {
			// Private methods are offered only where a script may override them.
			if (!mi.name.begins_with("_") || (mi.flags & METHOD_FLAG_VIRTUAL)) {
				r_options->push_back(mi.name.quote());
			}
		}
	} else if (function == "set" || function == "set_deferred" || function == "get") {
		List<PropertyInfo> properties;
		get_property_list(&properties);
		for (const PropertyInfo &pi : properties) {
			if ((pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR)) && !(pi.usage & PROPERTY_USAGE_INTERNAL)) {
				r_options->push_back(pi.name.quote());
			}
		}
	} else if (function == "set_meta" || function == "get_meta" || function == "has_meta" || function == "remove_meta") {
		for (const KeyValue<StringName, Variant> &E : metadata) {
			r_options->push_back(String(E.key).quote());
		}
	}
}

namespace {

void clear_built_in_paths_of(Object *p_object, HashSet<uint64_t> &r_visited);

void clear_built_in_paths_of_value(const Variant &p_value, HashSet<uint64_t> &r_visited) {
	switch (p_value.get_type()) {
		case Variant::ARRAY: {
			const Array array = p_value;
			for (const Variant &element : array) {
				clear_built_in_paths_of_value(element, r_visited);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_value;
			for (const KeyValue<Variant, Variant> &E : dictionary) {
				clear_built_in_paths_of_value(E.key, r_visited);
				clear_built_in_paths_of_value(E.value, r_visited);
			}
		} break;
		case Variant::OBJECT: {
			Object *object = p_value.get_live_object();
			if (object == nullptr || !(object->get_kind_mask() & Object::KIND_RESOURCE)) {
				break;
			}
			Resource *resource = static_cast<Resource *>(object);
			// A cleared path reads as built in too, so resources that refer
			// to each other are walked once each.
			if (resource->is_built_in() && !r_visited.has(uint64_t(resource->get_instance_id()))) {
				resource->set_path(String());
				clear_built_in_paths_of(resource, r_visited);
			}
		} break;
		default:
			break;
	}
}

void clear_built_in_paths_of(Object *p_object, HashSet<uint64_t> &r_visited) {
	r_visited.insert(uint64_t(p_object->get_instance_id()));
	List<PropertyInfo> properties;
	p_object->get_property_list(&properties);
	for (const PropertyInfo &pi : properties) {
		clear_built_in_paths_of_value(p_object->get(pi.name), r_visited);
	}
}

} // namespace

void Object::clear_built_in_resource_paths() {
	HashSet<uint64_t> visited;
	clear_built_in_paths_of(this, visited);
}
