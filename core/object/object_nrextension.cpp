// The extension side of Object: the hooks of an extension class's record,
// and what an extension reload does to the objects of its classes.

#include "core/object/object.h"

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_class.h"
#include "core/extension/nrextension_method_bind.h"
#include "core/object/class_db.h"

void Object::_extension_notification(int p_notification, bool p_reversed) {
	if (_extension->notification2) {
		_extension->notification2(_extension_instance, p_notification, p_reversed);
	} else if (_extension->notification) {
		_extension->notification(_extension_instance, p_notification);
	}
}

void Object::_get_extension_property_list(List<PropertyInfo> *p_list) const {
	for (const ObjectNRExtension *current = _extension; current; current = current->parent) {
		p_list->push_back(PropertyInfo(Variant::NIL, current->class_name, PROPERTY_HINT_NONE, current->class_name, PROPERTY_USAGE_CATEGORY));
		ClassDB::get_property_list(current->class_name, p_list, true, this);

		if (current->get_property_list && !_extension->is_placeholder) {
			uint32_t count = 0;
			const NRExtensionPropertyInfo *list = current->get_property_list(_extension_instance, &count);
			if (list) {
				for (uint32_t i = 0; i < count; i++) {
					p_list->push_back(nrextension_property_info_from_interface(list[i]));
				}
				if (current->free_property_list2) {
					current->free_property_list2(_extension_instance, list, count);
				} else if (current->free_property_list) {
					current->free_property_list(_extension_instance, list);
				}
			}
		}
	}
}

void Object::_validate_extension_property(PropertyInfo &p_property) const {
	const StringName name = p_property.name;
	const StringName class_name = p_property.class_name;
	const String hint_string = p_property.hint_string;
	// The hook may point the three names at values of its own.
	StringName out_name = name;
	StringName out_class_name = class_name;
	String out_hint_string = hint_string;
	NRExtensionPropertyInfo info;
	info.type = (NRExtensionVariantType)p_property.type;
	info.name = &out_name;
	info.class_name = &out_class_name;
	info.hint = p_property.hint;
	info.hint_string = &out_hint_string;
	info.usage = p_property.usage;
	if (_extension->validate_property(_extension_instance, &info)) {
		p_property.type = (Variant::Type)info.type;
		p_property.name = *reinterpret_cast<const StringName *>(info.name);
		p_property.class_name = *reinterpret_cast<const StringName *>(info.class_name);
		p_property.hint = (PropertyHint)info.hint;
		p_property.hint_string = *reinterpret_cast<const String *>(info.hint_string);
		p_property.usage = info.usage;
	}
}

void Object::set_extension(ObjectNRExtension *p_extension, void *p_instance) {
	_extension = p_extension;
	_extension_instance = p_instance;
}

bool Object::is_extension_placeholder() const {
	return _extension && _extension->is_placeholder;
}

void Object::refresh_type_record() {
	_type_record = _extension ? _extension->nrtype : _get_class_nrtype();
}

void Object::clear_internal_extension() {
	ERR_FAIL_NULL(_extension);

	if (_extension->free_instance) {
		_extension->free_instance(_extension->class_userdata, _extension_instance);
	}
	_extension = nullptr;
	_extension_instance = nullptr;
	_type_record = _get_class_nrtype();

	// The first binding is the one the extension made for its own object;
	// it goes with the instance.
	{
		NonRecursiveMutexGuard guard(_instance_binding_mutex);
		if (_instance_bindings != nullptr && _instance_binding_count > 0) {
			InstanceBinding &first = _instance_bindings[0];
			if (first.free_callback) {
				first.free_callback(first.token, this, first.binding);
			}
			first = InstanceBinding();
		}
	}

	// The cached lookups point into the old library.
	while (_virtual_method_trackers) {
		VirtualMethodTracker *tracker = _virtual_method_trackers;
		*tracker->method = nullptr;
		_virtual_method_trackers = tracker->next;
		memdelete(tracker);
	}
}

void Object::reset_internal_extension(ObjectNRExtension *p_extension) {
	ERR_FAIL_COND(_extension != nullptr);
	if (p_extension == nullptr) {
		return;
	}
	_extension_instance = p_extension->recreate_instance ? p_extension->recreate_instance(p_extension->class_userdata, this) : nullptr;
	ERR_FAIL_NULL_MSG(_extension_instance, "Unable to recreate NRExtension instance - does this extension support hot reloading?");
	_extension = p_extension;
	_type_record = p_extension->nrtype;
}

void Object::_nrvirtual_lookup_extension_method(uint32_t p_compat_hash, void *&r_method, const StringName &p_name, bool p_compat) {
	void *found = nullptr;
	const ObjectNRExtension *ext = _extension;
	if (ext->get_virtual_call_data2 && ext->call_virtual_with_data) {
		found = ext->get_virtual_call_data2(ext->class_userdata, &p_name, p_compat_hash);
	} else if (ext->get_virtual2) {
		found = (void *)ext->get_virtual2(ext->class_userdata, &p_name, p_compat_hash);
	} else if (p_compat || ClassDB::get_virtual_compatibility_hashes(get_class_name(), p_name).is_empty()) {
		// The older lookups know no signatures: they answer only where the
		// method never changed its signature, or where the caller asks for
		// the older form itself.
		if (ext->get_virtual_call_data && ext->call_virtual_with_data) {
			found = ext->get_virtual_call_data(ext->class_userdata, &p_name);
		} else if (ext->get_virtual) {
			found = (void *)ext->get_virtual(ext->class_userdata, &p_name);
		}
	}

	if (ext->reloadable) {
		VirtualMethodTracker *tracker = memnew(VirtualMethodTracker);
		tracker->method = &r_method;
		tracker->next = _virtual_method_trackers;
		_virtual_method_trackers = tracker;
	}

	r_method = found ? found : reinterpret_cast<void *>(~uintptr_t(0));
}

StringName Object::get_class_name_for_library(const NRExtension *p_library) const {
	return class_name_for_library(p_library);
}
