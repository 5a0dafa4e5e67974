#pragma once

#include "core/io/resource.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

// Stands in for a resource whose class does not exist when its file is
// loaded. A loader notes the class the file asked for and, while recording,
// lets every stored property land here, so that the resource survives a
// load and save cycle: savers write it back under the original class with the
// properties it kept.
class MissingResource : public Resource {
	NRCLASS(MissingResource, Resource);

	// Insertion order is the order of the property list.
	HashMap<StringName, Variant> properties;
	String original_class;
	bool recording_properties = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();

public:
	void set_original_class(const String &p_name);
	String get_original_class() const;

	void set_recording_properties(bool p_enable);
	bool is_recording_properties() const;

	String get_save_class_name() const override;

	MissingResource() {}
};
