#include "core/object/property_info.h"

Dictionary PropertyInfo::to_dictionary() const {
	Dictionary d;
	d["name"] = name;
	d["class_name"] = class_name;
	d["type"] = int(type);
	d["hint"] = int(hint);
	d["hint_string"] = hint_string;
	d["usage"] = usage;
	return d;
}

PropertyInfo PropertyInfo::from_dict(const Dictionary &p_dict) {
	PropertyInfo pi;

	if (p_dict.has("type")) {
		pi.type = Variant::Type(int(p_dict["type"]));
	}
	if (p_dict.has("name")) {
		pi.name = String(p_dict["name"]);
	}
	if (p_dict.has("class_name")) {
		pi.class_name = StringName(p_dict["class_name"]);
	}
	if (p_dict.has("hint")) {
		pi.hint = PropertyHint(int(p_dict["hint"]));
	}
	if (p_dict.has("hint_string")) {
		pi.hint_string = String(p_dict["hint_string"]);
	}
	if (p_dict.has("usage")) {
		pi.usage = uint32_t(p_dict["usage"]);
	}

	return pi;
}

Array convert_property_list(const List<PropertyInfo> *p_list) {
	Array va;
	va.set_typed(Variant::DICTIONARY, StringName(), Variant());
	if (p_list) {
		for (const PropertyInfo &E : *p_list) {
			va.push_back(E.to_dictionary());
		}
	}
	return va;
}

Array convert_property_list(const Vector<PropertyInfo> &p_vector) {
	Array va;
	va.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const PropertyInfo &E : p_vector) {
		va.push_back(E.to_dictionary());
	}
	return va;
}
