#include "core/io/missing_resource.h"

#include "core/object/class_db.h"

bool MissingResource::_set(const StringName &p_name, const Variant &p_value) {
	if (recording_properties) {
		// A name set again keeps its place in the order.
		properties[p_name] = p_value;
		return true;
	}
	// Once complete, the placeholder only lets its recorded values change.
	HashMap<StringName, Variant>::Iterator it = properties.find(p_name);
	if (!it) {
		return false;
	}
	it->value = p_value;
	return true;
}

bool MissingResource::_get(const StringName &p_name, Variant &r_ret) const {
	HashMap<StringName, Variant>::ConstIterator it = properties.find(p_name);
	if (!it) {
		return false;
	}
	r_ret = it->value;
	return true;
}

void MissingResource::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const KeyValue<StringName, Variant> &E : properties) {
		p_list->push_back(PropertyInfo(E.value.get_type(), E.key));
	}
}

void MissingResource::set_original_class(const String &p_name) {
	original_class = p_name;
}

String MissingResource::get_original_class() const {
	return original_class;
}

void MissingResource::set_recording_properties(bool p_enable) {
	recording_properties = p_enable;
}

bool MissingResource::is_recording_properties() const {
	return recording_properties;
}

String MissingResource::get_save_class_name() const {
	return original_class;
}

void MissingResource::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();
	ClassDB::bind_method(make_method_definition("set_original_class", "name"), &MissingResource::set_original_class);
	ClassDB::bind_method(make_method_definition("get_original_class"), &MissingResource::get_original_class);
	ClassDB::bind_method(make_method_definition("set_recording_properties", "enable"), &MissingResource::set_recording_properties);
	ClassDB::bind_method(make_method_definition("is_recording_properties"), &MissingResource::is_recording_properties);

	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "original_class", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_original_class", "get_original_class");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "recording_properties", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_recording_properties", "is_recording_properties");
}
