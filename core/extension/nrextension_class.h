#pragma once

#include "core/extension/nrextension_interface.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"

class NRExtension;
class NRType;
class Object;

// How ClassDB and the objects of an extension class see the class: the
// library's callbacks, the flags it registered with, and the type record.
// The record lives in its extension's class map; everyone else holds plain
// pointers to it.
struct ObjectNRExtension {
	NRExtension *library = nullptr;
	ObjectNRExtension *parent = nullptr;
	List<ObjectNRExtension *> children;
	StringName parent_class_name;
	StringName class_name;
	bool is_editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	bool is_runtime = false;
	bool is_placeholder = false;
	// A not-exposed class that exposed-only lookups may still create (the
	// older records had no way to say otherwise).
	bool unexposed_instantiable = false;

	NRExtensionClassSet set = nullptr;
	NRExtensionClassGet get = nullptr;
	NRExtensionClassGetPropertyList get_property_list = nullptr;
	NRExtensionClassFreePropertyList2 free_property_list2 = nullptr;
	NRExtensionClassPropertyCanRevert property_can_revert = nullptr;
	NRExtensionClassPropertyGetRevert property_get_revert = nullptr;
	NRExtensionClassValidateProperty validate_property = nullptr;
	NRExtensionClassNotification notification = nullptr;
	NRExtensionClassFreePropertyList free_property_list = nullptr;
	NRExtensionClassNotification2 notification2 = nullptr;
	NRExtensionClassToString to_string = nullptr;
	NRExtensionClassReference reference = nullptr;
	NRExtensionClassReference unreference = nullptr;
	NRExtensionClassGetRID get_rid = nullptr;
	void *class_userdata = nullptr;
	NRExtensionClassCreateInstance create_instance = nullptr;
	NRExtensionClassCreateInstance2 create_instance2 = nullptr;
	NRExtensionClassCreateInstance3 create_instance3 = nullptr;
	NRExtensionClassFreeInstance free_instance = nullptr;
	NRExtensionClassGetVirtual get_virtual = nullptr;
	NRExtensionClassGetVirtualCallData get_virtual_call_data = nullptr;
	NRExtensionClassGetVirtual2 get_virtual2 = nullptr;
	NRExtensionClassGetVirtualCallData2 get_virtual_call_data2 = nullptr;
	NRExtensionClassCallVirtualWithData call_virtual_with_data = nullptr;
	NRExtensionClassRecreateInstance recreate_instance = nullptr;

	// Set only for reloadable extensions: ClassDB notes each object it gives
	// extension data, and deletion forgets it, so a reload finds them all.
	void *tracker_userdata = nullptr;
	void (*note_instance)(void *p_userdata, Object *p_object) = nullptr;
	void (*forget_instance)(void *p_userdata, Object *p_object) = nullptr;

	NRType *nrtype = nullptr;

	void create_nrtype();
	void destroy_nrtype();

	ObjectNRExtension() {}
	~ObjectNRExtension();

	ObjectNRExtension(const ObjectNRExtension &) = delete;
	ObjectNRExtension &operator=(const ObjectNRExtension &) = delete;
};
