#pragma once

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <functional>

// Resource classes shared by the resource tests. SampleResource stores one
// value of each kind that copying treats differently: a plain value,
// sub-resources (plain, never-duplicated, always-duplicated), containers and
// a packed array, plus an editor-only property that is never stored.
class SampleResource : public Resource {
	NRCLASS(SampleResource, Resource);

public:
	int value = 0;
	Ref<Resource> sub;
	Ref<Resource> other_sub;
	Ref<Resource> never_sub;
	Ref<Resource> always_sub;
	Array items;
	Dictionary table;
	PackedInt32Array packed;
	String editor_note;

	int path_changes = 0;
	int reset_count = 0;
	int local_scene_resets = 0;

	void set_value(int p_value) {
		value = p_value;
		emit_changed();
	}
	int get_value() const { return value; }
	void set_sub(const Ref<Resource> &p_sub) { sub = p_sub; }
	Ref<Resource> get_sub() const { return sub; }
	void set_other_sub(const Ref<Resource> &p_sub) { other_sub = p_sub; }
	Ref<Resource> get_other_sub() const { return other_sub; }
	void set_never_sub(const Ref<Resource> &p_sub) { never_sub = p_sub; }
	Ref<Resource> get_never_sub() const { return never_sub; }
	void set_always_sub(const Ref<Resource> &p_sub) { always_sub = p_sub; }
	Ref<Resource> get_always_sub() const { return always_sub; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
	void set_table(const Dictionary &p_table) { table = p_table; }
	Dictionary get_table() const { return table; }
	void set_packed(const PackedInt32Array &p_packed) { packed = p_packed; }
	PackedInt32Array get_packed() const { return packed; }
	void set_editor_note(const String &p_note) { editor_note = p_note; }
	String get_editor_note() const { return editor_note; }

	void on_path_changed() override { path_changes++; }
	void reset_state() override {
		reset_count++;
		Resource::reset_state();
	}

protected:
	void reset_local_scene_state() override { local_scene_resets++; }

	static void _bind_methods() {
		const StringName cls = "SampleResource";
		ClassDB::bind_method(make_method_definition("set_value", "value"), &SampleResource::set_value);
		ClassDB::bind_method(make_method_definition("get_value"), &SampleResource::get_value);
		ClassDB::bind_method(make_method_definition("set_sub", "sub"), &SampleResource::set_sub);
		ClassDB::bind_method(make_method_definition("get_sub"), &SampleResource::get_sub);
		ClassDB::bind_method(make_method_definition("set_other_sub", "sub"), &SampleResource::set_other_sub);
		ClassDB::bind_method(make_method_definition("get_other_sub"), &SampleResource::get_other_sub);
		ClassDB::bind_method(make_method_definition("set_never_sub", "sub"), &SampleResource::set_never_sub);
		ClassDB::bind_method(make_method_definition("get_never_sub"), &SampleResource::get_never_sub);
		ClassDB::bind_method(make_method_definition("set_always_sub", "sub"), &SampleResource::set_always_sub);
		ClassDB::bind_method(make_method_definition("get_always_sub"), &SampleResource::get_always_sub);
		ClassDB::bind_method(make_method_definition("set_items", "items"), &SampleResource::set_items);
		ClassDB::bind_method(make_method_definition("get_items"), &SampleResource::get_items);
		ClassDB::bind_method(make_method_definition("set_table", "table"), &SampleResource::set_table);
		ClassDB::bind_method(make_method_definition("get_table"), &SampleResource::get_table);
		ClassDB::bind_method(make_method_definition("set_packed", "packed"), &SampleResource::set_packed);
		ClassDB::bind_method(make_method_definition("get_packed"), &SampleResource::get_packed);
		ClassDB::bind_method(make_method_definition("set_editor_note", "note"), &SampleResource::set_editor_note);
		ClassDB::bind_method(make_method_definition("get_editor_note"), &SampleResource::get_editor_note);

		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_sub", "get_sub");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "other_sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_other_sub", "get_other_sub");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "never_sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE), "set_never_sub", "get_never_sub");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "always_sub", PROPERTY_HINT_RESOURCE_TYPE, "Resource", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_ALWAYS_DUPLICATE), "set_always_sub", "get_always_sub");
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
		ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "table"), "set_table", "get_table");
		ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_INT32_ARRAY, "packed"), "set_packed", "get_packed");
		ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "editor_note", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_editor_note", "get_editor_note");
	}
};

// A second class with the same shape of base, for copies across classes.
class OtherSampleResource : public Resource {
	NRCLASS(OtherSampleResource, Resource);
};

// Carries the script kind bit, as scripts do: deep copies keep it shared.
class ScriptKindResource : public Resource {
	NRCLASS(ScriptKindResource, Resource);

public:
	ScriptKindResource() :
			Resource(KIND_SCRIPT) {}
};

// Registered as abstract: the class database refuses to create it.
class UncreatableResource : public Resource {
	NRCLASS(UncreatableResource, Resource);
};

// Runs a check from inside its own destructor, while its count is already
// zero: the state in which the cache must treat it as dying.
class DyingProbeResource : public Resource {
	NRCLASS(DyingProbeResource, Resource);

public:
	std::function<void(DyingProbeResource *)> on_destroy;

	~DyingProbeResource() override {
		if (on_destroy) {
			on_destroy(this);
		}
	}
};

inline void register_resource_test_classes() {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<SampleResource>();
	ClassDB::register_class<OtherSampleResource>();
	ClassDB::register_class<ScriptKindResource>();
	ClassDB::register_abstract_class<UncreatableResource>();
	ClassDB::register_class<DyingProbeResource>();
}

// Reads a Resource held by a Variant.
inline Resource *resource_of(const Variant &p_value) {
	Object *object = p_value.get_live_object();
	return (object && (object->get_kind_mask() & Object::KIND_RESOURCE)) ? static_cast<Resource *>(object) : nullptr;
}
