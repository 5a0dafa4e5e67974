// The extension's side of a hot reload, driven by the extension manager: the
// state of live objects is saved before the library closes and given back
// once the reopened library has registered its classes again.

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_method_bind.h"
#include "core/object/class_db.h"
#include "core/object/object.h"

void NRExtension::begin_reload() {
	reload_in_progress = true;

	for (KeyValue<StringName, ExtensionClassRecord *> &E : extension_classes) {
		ExtensionClassRecord *record = E.value;
		record->awaiting_reload = true;
		for (KeyValue<StringName, NRExtensionMethodBind *> &M : record->method_binds) {
			M.value->set_awaiting_reload(true);
		}

		for (const ObjectID &id : record->live_instances) {
			Object *obj = ObjectDB::get_instance(id);
			if (!obj) {
				continue;
			}

			SavedInstanceState state;
			state.was_placeholder = obj->is_extension_placeholder();

			List<PropertyInfo> property_list;
			obj->get_property_list(&property_list);
			for (const PropertyInfo &P : property_list) {
				if (!(P.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = obj->get(P.name);
				const Variant default_value = ClassDB::class_get_default_property_value(obj->get_class_name(), P.name);
				// Values equal to the class default come back by themselves.
				if (default_value.get_type() != Variant::NIL && value == default_value) {
					continue;
				}
				if (P.type == Variant::OBJECT && value.is_zero() && !(P.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
					continue;
				}
				state.property_values.push_back({ P.name, value });
			}
			record->saved_states[id] = state;
		}
	}
}

void NRExtension::release_instance_bindings() {
	for (const ObjectID &id : bound_instance_ids) {
		Object *obj = ObjectDB::get_instance(id);
		if (obj) {
			obj->free_instance_binding(this);
		}
	}
	bound_instance_ids.clear();
}

void NRExtension::complete_reload() {
	reload_in_progress = false;

	// Classes and methods the library did not register again are dropped;
	// retired binds stay owned here, invalid, for callers that cached them.
	Vector<StringName> classes_to_remove;
	for (KeyValue<StringName, ExtensionClassRecord *> &E : extension_classes) {
		ExtensionClassRecord *record = E.value;
		if (record->awaiting_reload) {
			record->awaiting_reload = false;
			classes_to_remove.push_back(E.key);
		}

		Vector<StringName> methods_to_remove;
		for (KeyValue<StringName, NRExtensionMethodBind *> &M : record->method_binds) {
			if (M.value->is_awaiting_reload()) {
				M.value->invalidate();
				retired_method_binds.push_back(M.value);
				M.value->set_awaiting_reload(false);
				methods_to_remove.push_back(M.key);
			}
		}
		for (const StringName &method_name : methods_to_remove) {
			record->method_binds.erase(method_name);
		}
	}
	for (const StringName &class_name : classes_to_remove) {
		ExtensionClassRecord *record = extension_classes[class_name];
		extension_classes.erase(class_name);
		memdelete(record);
	}

	// Every object gets its extension data back before any property is
	// written, and every property is written before any object is told.
	for (KeyValue<StringName, ExtensionClassRecord *> &E : extension_classes) {
		ExtensionClassRecord *record = E.value;
		for (KeyValue<ObjectID, SavedInstanceState> &S : record->saved_states) {
			Object *obj = ObjectDB::get_instance(S.key);
			if (!obj) {
				continue;
			}
			// Placeholder records are not kept by ClassDB yet, so a former
			// placeholder stays without extension data.
			if (!S.value.was_placeholder) {
				obj->reset_internal_extension(&record->nrextension);
			}
		}
	}
	for (KeyValue<StringName, ExtensionClassRecord *> &E : extension_classes) {
		ExtensionClassRecord *record = E.value;
		for (KeyValue<ObjectID, SavedInstanceState> &S : record->saved_states) {
			Object *obj = ObjectDB::get_instance(S.key);
			if (!obj) {
				continue;
			}
			for (const SavedInstanceState::PropertyValue &P : S.value.property_values) {
				obj->set(P.name, P.value);
			}
		}
	}
	for (KeyValue<StringName, ExtensionClassRecord *> &E : extension_classes) {
		ExtensionClassRecord *record = E.value;
		for (KeyValue<ObjectID, SavedInstanceState> &S : record->saved_states) {
			Object *obj = ObjectDB::get_instance(S.key);
			if (obj) {
				obj->notification(Object::NOTIFICATION_EXTENSION_RELOADED);
			}
		}
		record->saved_states.clear();
	}
}

void NRExtension::add_bound_instance(Object *p_object) {
	bound_instance_ids.push_back(p_object->get_instance_id());
}

void NRExtension::remove_bound_instance(Object *p_object) {
	bound_instance_ids.erase(p_object->get_instance_id());
}
