// The interface functions through which a library declares its classes, and
// the class record they build.

#include "core/extension/nrextension_class.h"

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_library_loader.h"
#include "core/extension/nrextension_method_bind.h"
#include "core/object/class_db.h"
#include "core/object/nrtype.h"

void ObjectNRExtension::create_nrtype() {
	ERR_FAIL_COND(nrtype);
	nrtype = memnew(NRType(ClassDB::get_nrtype(parent_class_name), class_name));
	nrtype->initialize();
}

void ObjectNRExtension::destroy_nrtype() {
	ERR_FAIL_COND(!nrtype);
	// A placeholder record borrows its class's type record.
	if (!is_placeholder) {
		memdelete(nrtype);
	}
	nrtype = nullptr;
}

ObjectNRExtension::~ObjectNRExtension() {
	if (nrtype && !is_placeholder) {
		memdelete(nrtype);
	}
	nrtype = nullptr;
}

// The members of the older creation records that the newest one has no
// place for.
struct LegacyClassCallbacks {
	bool unexposed_instantiable = false;
	NRExtensionClassNotification notification_func = nullptr;
	NRExtensionClassFreePropertyList free_property_list_func = nullptr;
	NRExtensionClassCreateInstance create_instance_func = nullptr;
	NRExtensionClassCreateInstance2 create_instance2_func = nullptr;
	NRExtensionClassGetRID get_rid_func = nullptr;
	NRExtensionClassGetVirtual get_virtual_func = nullptr;
	NRExtensionClassGetVirtualCallData get_virtual_call_data_func = nullptr;
};

struct NRExtensionClassRegistration {
	// Whether members may be added to the class now: it must be one of the
	// library's own classes, and one not waiting for a reload (whose members
	// are then silently left out).
	static bool member_class_ready(NRExtension *self, const StringName &class_name, const char *p_message, const String &p_member) {
		bool ready = false;
		_check_member_class(self, class_name, p_message, p_member, ready);
		return ready;
	}

	static void _check_member_class(NRExtension *self, const StringName &class_name, const char *p_message, const String &p_member, bool &r_ready) {
		r_ready = false;
		ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat(p_message, p_member, class_name));
		r_ready = !self->extension_classes[class_name]->awaiting_reload;
	}

	static void set_classes_used_callback(NRExtension *self, NRExtensionEditorGetClassesUsedCallback p_callback) {
		self->classes_used_callback = p_callback;
	}

	static void set_main_loop_callbacks(NRExtension *self, const NRExtensionMainLoopCallbacks *p_callbacks) {
		self->main_loop_callbacks = *p_callbacks;
	}

	static void _track_instance(void *p_userdata, Object *p_object) {
		NRExtension::ExtensionClassRecord *record = static_cast<NRExtension::ExtensionClassRecord *>(p_userdata);
		record->live_instances.insert(p_object->get_instance_id());
	}

	static void _untrack_instance(void *p_userdata, Object *p_object) {
		NRExtension::ExtensionClassRecord *record = static_cast<NRExtension::ExtensionClassRecord *>(p_userdata);
		record->live_instances.erase(p_object->get_instance_id());
	}

	static void register_class_internal(NRExtension *self, const StringName &class_name, const StringName &parent_class_name, const NRExtensionClassCreationInfo6 *p_info, const LegacyClassCallbacks *p_legacy) {
		ERR_FAIL_COND_MSG(!String(class_name).is_valid_unicode_identifier(), vformat("Attempt to register extension class '%s', which is not a valid class identifier.", class_name));
		ERR_FAIL_COND_MSG(ClassDB::class_exists(class_name), vformat("Attempt to register extension class '%s', which appears to be already registered.", class_name));

		NRExtension::ExtensionClassRecord *parent_extension = nullptr;
		if (self->extension_classes.has(parent_class_name)) {
			parent_extension = self->extension_classes[parent_class_name];
		} else if (ClassDB::class_exists(parent_class_name)) {
			const ClassDB::APIType parent_api = ClassDB::get_api_type(parent_class_name);
			if (parent_api == ClassDB::API_EXTENSION || parent_api == ClassDB::API_EDITOR_EXTENSION) {
				// A class of another library: registered, but not linked to it.
				ERR_PRINT("Unimplemented yet");
			}
		} else {
			ERR_FAIL_MSG(vformat("Attempt to register an extension class '%s' using non-existing parent class '%s'.", class_name, parent_class_name));
		}

		bool is_runtime = (bool)p_info->is_runtime;

		NRExtension::ExtensionClassRecord *record = nullptr;
		NRExtension::ExtensionClassRecord **existing = self->extension_classes.getptr(class_name);
		if (self->reload_in_progress && existing) {
			record = *existing;
			if (!parent_extension && parent_class_name != record->nrextension.parent_class_name) {
				ERR_FAIL_MSG(vformat("NRExtension class '%s' cannot change parent type from '%s' to '%s' on hot reload. Restart Nivra for this change to take effect.", class_name, record->nrextension.parent_class_name, parent_class_name));
			}
			if (record->nrextension.is_runtime != is_runtime) {
				ERR_PRINT(vformat("NRExtension class '%s' cannot change to/from runtime class on hot reload. Restart Nivra for this change to take effect.", class_name));
				is_runtime = record->nrextension.is_runtime;
			}
			record->awaiting_reload = false;
		} else {
			if (existing) {
				memdelete(*existing);
			}
			record = memnew(NRExtension::ExtensionClassRecord);
			self->extension_classes[class_name] = record;
		}

		ObjectNRExtension &ext = record->nrextension;
		if (parent_extension) {
			ext.parent = &parent_extension->nrextension;
			parent_extension->nrextension.children.push_back(&ext);
		}

		const bool can_create = p_info->create_instance_func || (p_legacy && (p_legacy->create_instance_func || p_legacy->create_instance2_func));
		if (self->reloadable && p_info->recreate_instance_func == nullptr && can_create) {
			ERR_PRINT(vformat("Extension marked as reloadable, but attempted to register class '%s' which doesn't support reloading. Perhaps your language binding don't support it? Reloading disabled for this extension.", class_name));
			self->reloadable = false;
		}

		ext.library = self;
		ext.parent_class_name = parent_class_name;
		ext.class_name = class_name;
		ext.is_editor_class = self->level_initialized == NRExtension::INITIALIZATION_LEVEL_EDITOR;
		ext.is_virtual = p_info->is_virtual;
		ext.is_abstract = p_info->is_abstract;
		ext.is_exposed = p_info->is_exposed;
		ext.is_runtime = is_runtime;
		ext.set = p_info->set_func;
		ext.get = p_info->get_func;
		ext.get_property_list = p_info->get_property_list_func;
		ext.free_property_list2 = p_info->free_property_list_func;
		ext.property_can_revert = p_info->property_can_revert_func;
		ext.property_get_revert = p_info->property_get_revert_func;
		ext.validate_property = p_info->validate_property_func;
		ext.notification2 = p_info->notification_func;
		ext.to_string = p_info->to_string_func;
		ext.reference = p_info->reference_func;
		ext.unreference = p_info->unreference_func;
		ext.class_userdata = p_info->class_userdata;
		ext.create_instance3 = p_info->create_instance_func;
		ext.free_instance = p_info->free_instance_func;
		ext.recreate_instance = p_info->recreate_instance_func;
		ext.get_virtual2 = p_info->get_virtual_func;
		ext.get_virtual_call_data2 = p_info->get_virtual_call_data_func;
		ext.call_virtual_with_data = p_info->call_virtual_with_data_func;
		if (p_legacy) {
			ext.unexposed_instantiable = p_legacy->unexposed_instantiable;
			ext.notification = p_legacy->notification_func;
			ext.free_property_list = p_legacy->free_property_list_func;
			ext.create_instance = p_legacy->create_instance_func;
			ext.create_instance2 = p_legacy->create_instance2_func;
			ext.get_rid = p_legacy->get_rid_func;
			ext.get_virtual = p_legacy->get_virtual_func;
			ext.get_virtual_call_data = p_legacy->get_virtual_call_data_func;
		}
		ext.reloadable = self->reloadable;
		if (ext.reloadable) {
			ext.tracker_userdata = record;
			ext.note_instance = &_track_instance;
			ext.forget_instance = &_untrack_instance;
		} else {
			ext.tracker_userdata = nullptr;
			ext.note_instance = nullptr;
			ext.forget_instance = nullptr;
		}

		ext.create_nrtype();
		ClassDB::register_extension_class(&ext);

		if (p_info->icon_path) {
			const String &icon_path = *reinterpret_cast<const String *>(p_info->icon_path);
			if (!icon_path.is_empty()) {
				self->icon_paths[class_name] = icon_path;
			}
		}
	}

	static void register_class_method(NRExtension *self, const StringName &class_name, const NRExtensionClassMethodInfo *p_method_info) {
		const StringName method_name = *reinterpret_cast<const StringName *>(p_method_info->name);
		ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to register extension method '%s' for unexisting class '%s'.", method_name, class_name));

		NRExtension::ExtensionClassRecord *record = self->extension_classes[class_name];
		if (record->awaiting_reload) {
			return;
		}

		NRExtensionMethodBind *method_bind = nullptr;
		NRExtensionMethodBind **existing = record->method_binds.getptr(method_name);
		if (self->reload_in_progress && existing) {
			method_bind = *existing;
			if (method_bind->is_awaiting_reload() && method_bind->try_update(p_method_info)) {
				method_bind->update_from_method_info(p_method_info);
				method_bind->set_awaiting_reload(false);
			} else {
				// Cached pointers to the old bind must keep failing loudly
				// instead of calling into the new library.
				method_bind->invalidate();
				self->retired_method_binds.push_back(method_bind);
				method_bind = nullptr;
			}
		}

		if (method_bind == nullptr) {
			method_bind = memnew(NRExtensionMethodBind(p_method_info));
			method_bind->set_instance_class(class_name);
			// A second bind of a name that ClassDB already has is refused
			// (and freed) there; the record keeps pointing at the live one.
			if (!existing || self->reload_in_progress) {
				record->method_binds[method_name] = method_bind;
			}
		}

		ClassDB::bind_method_custom(class_name, method_bind);
	}

	static void unregister_class(NRExtension *self, const StringName &class_name) {
		ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), vformat("Attempt to unregister unexisting extension class '%s'.", class_name));

		NRExtension::ExtensionClassRecord *record = self->extension_classes[class_name];
		ObjectNRExtension *ext = &record->nrextension;

		if (record->awaiting_reload) {
			// The library did not register the class again: its objects
			// lose their extension side.
			ext->children.clear();
			for (const ObjectID &id : record->live_instances) {
				Object *obj = ObjectDB::get_instance(id);
				if (obj && obj->get_extension() == ext) {
					obj->clear_internal_extension();
				}
			}
			if (ext->nrtype) {
				ext->destroy_nrtype();
			}
		}

		ERR_FAIL_COND_MSG(ext->children.size(), vformat("Attempt to unregister class '%s' while other extension classes inherit from it.", class_name));

		ClassDB::unregister_extension_class(class_name, !record->awaiting_reload);

		if (ext->parent != nullptr) {
			for (List<ObjectNRExtension *>::Element *E = ext->parent->children.front(); E; E = E->next()) {
				if (E->get() == ext) {
					ext->parent->children.erase(E);
					break;
				}
			}
		}

		if (!record->awaiting_reload) {
			self->extension_classes.erase(class_name);
			memdelete(record);
		}

		NRExtension::remove_class(class_name);
	}
};

// The interface functions themselves. p_library is the extension that the
// library's entry function received.

static NRExtension *_extension_of(NRExtensionClassLibraryPtr p_library) {
	return static_cast<NRExtension *>(p_library);
}

static const StringName &_name_at(NRExtensionConstStringNamePtr p_name) {
	return *reinterpret_cast<const StringName *>(p_name);
}

static void nrextension_classdb_register_extension_class(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo *p_extension_funcs) {
	NRExtensionClassCreationInfo6 info = {};
	info.is_virtual = p_extension_funcs->is_virtual;
	info.is_abstract = p_extension_funcs->is_abstract;
	info.is_exposed = true;
	info.set_func = p_extension_funcs->set_func;
	info.get_func = p_extension_funcs->get_func;
	info.get_property_list_func = p_extension_funcs->get_property_list_func;
	info.property_can_revert_func = p_extension_funcs->property_can_revert_func;
	info.property_get_revert_func = p_extension_funcs->property_get_revert_func;
	info.to_string_func = p_extension_funcs->to_string_func;
	info.reference_func = p_extension_funcs->reference_func;
	info.unreference_func = p_extension_funcs->unreference_func;
	info.free_instance_func = p_extension_funcs->free_instance_func;
	info.class_userdata = p_extension_funcs->class_userdata;

	LegacyClassCallbacks legacy;
	legacy.notification_func = p_extension_funcs->notification_func;
	legacy.free_property_list_func = p_extension_funcs->free_property_list_func;
	legacy.create_instance_func = p_extension_funcs->create_instance_func;
	legacy.get_rid_func = p_extension_funcs->get_rid_func;
	legacy.get_virtual_func = p_extension_funcs->get_virtual_func;

	NRExtensionClassRegistration::register_class_internal(_extension_of(p_library), _name_at(p_class_name), _name_at(p_parent_class_name), &info, &legacy);
}

// Versions 2 and 3 share everything but the runtime flag and the form of
// the free-property-list function.
template <typename T>
static void _convert_creation_info_2_3(const T *p_extension_funcs, NRExtensionClassCreationInfo6 &r_info, LegacyClassCallbacks &r_legacy) {
	r_info.is_virtual = p_extension_funcs->is_virtual;
	r_info.is_abstract = p_extension_funcs->is_abstract;
	r_info.is_exposed = p_extension_funcs->is_exposed;
	r_info.set_func = p_extension_funcs->set_func;
	r_info.get_func = p_extension_funcs->get_func;
	r_info.get_property_list_func = p_extension_funcs->get_property_list_func;
	r_info.property_can_revert_func = p_extension_funcs->property_can_revert_func;
	r_info.property_get_revert_func = p_extension_funcs->property_get_revert_func;
	r_info.validate_property_func = p_extension_funcs->validate_property_func;
	r_info.notification_func = p_extension_funcs->notification_func;
	r_info.to_string_func = p_extension_funcs->to_string_func;
	r_info.reference_func = p_extension_funcs->reference_func;
	r_info.unreference_func = p_extension_funcs->unreference_func;
	r_info.free_instance_func = p_extension_funcs->free_instance_func;
	r_info.recreate_instance_func = p_extension_funcs->recreate_instance_func;
	r_info.call_virtual_with_data_func = p_extension_funcs->call_virtual_with_data_func;
	r_info.class_userdata = p_extension_funcs->class_userdata;

	r_legacy.unexposed_instantiable = !p_extension_funcs->is_exposed;
	r_legacy.create_instance_func = p_extension_funcs->create_instance_func;
	r_legacy.get_rid_func = p_extension_funcs->get_rid_func;
	r_legacy.get_virtual_func = p_extension_funcs->get_virtual_func;
	r_legacy.get_virtual_call_data_func = p_extension_funcs->get_virtual_call_data_func;
}

static void nrextension_classdb_register_extension_class2(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo2 *p_extension_funcs) {
	NRExtensionClassCreationInfo6 info = {};
	LegacyClassCallbacks legacy;
	_convert_creation_info_2_3(p_extension_funcs, info, legacy);
	legacy.free_property_list_func = p_extension_funcs->free_property_list_func;
	NRExtensionClassRegistration::register_class_internal(_extension_of(p_library), _name_at(p_class_name), _name_at(p_parent_class_name), &info, &legacy);
}

static void nrextension_classdb_register_extension_class3(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo3 *p_extension_funcs) {
	NRExtensionClassCreationInfo6 info = {};
	LegacyClassCallbacks legacy;
	_convert_creation_info_2_3(p_extension_funcs, info, legacy);
	info.is_runtime = p_extension_funcs->is_runtime;
	info.free_property_list_func = p_extension_funcs->free_property_list_func;
	NRExtensionClassRegistration::register_class_internal(_extension_of(p_library), _name_at(p_class_name), _name_at(p_parent_class_name), &info, &legacy);
}

static void _convert_creation_info_4(const NRExtensionClassCreationInfo4 *p_extension_funcs, NRExtensionClassCreationInfo6 &r_info, LegacyClassCallbacks &r_legacy) {
	r_info.is_virtual = p_extension_funcs->is_virtual;
	r_info.is_abstract = p_extension_funcs->is_abstract;
	r_info.is_exposed = p_extension_funcs->is_exposed;
	r_info.is_runtime = p_extension_funcs->is_runtime;
	r_info.icon_path = p_extension_funcs->icon_path;
	r_info.set_func = p_extension_funcs->set_func;
	r_info.get_func = p_extension_funcs->get_func;
	r_info.get_property_list_func = p_extension_funcs->get_property_list_func;
	r_info.free_property_list_func = p_extension_funcs->free_property_list_func;
	r_info.property_can_revert_func = p_extension_funcs->property_can_revert_func;
	r_info.property_get_revert_func = p_extension_funcs->property_get_revert_func;
	r_info.validate_property_func = p_extension_funcs->validate_property_func;
	r_info.notification_func = p_extension_funcs->notification_func;
	r_info.to_string_func = p_extension_funcs->to_string_func;
	r_info.reference_func = p_extension_funcs->reference_func;
	r_info.unreference_func = p_extension_funcs->unreference_func;
	r_info.free_instance_func = p_extension_funcs->free_instance_func;
	r_info.recreate_instance_func = p_extension_funcs->recreate_instance_func;
	r_info.get_virtual_func = p_extension_funcs->get_virtual_func;
	r_info.get_virtual_call_data_func = p_extension_funcs->get_virtual_call_data_func;
	r_info.call_virtual_with_data_func = p_extension_funcs->call_virtual_with_data_func;
	r_info.class_userdata = p_extension_funcs->class_userdata;
	r_legacy.create_instance2_func = p_extension_funcs->create_instance_func;
}

static void nrextension_classdb_register_extension_class4(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo4 *p_extension_funcs) {
	NRExtensionClassCreationInfo6 info = {};
	LegacyClassCallbacks legacy;
	_convert_creation_info_4(p_extension_funcs, info, legacy);
	legacy.unexposed_instantiable = !p_extension_funcs->is_exposed;
	NRExtensionClassRegistration::register_class_internal(_extension_of(p_library), _name_at(p_class_name), _name_at(p_parent_class_name), &info, &legacy);
}

static void nrextension_classdb_register_extension_class5(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo5 *p_extension_funcs) {
	NRExtensionClassCreationInfo6 info = {};
	LegacyClassCallbacks legacy;
	_convert_creation_info_4(p_extension_funcs, info, legacy);
	legacy.unexposed_instantiable = false;
	NRExtensionClassRegistration::register_class_internal(_extension_of(p_library), _name_at(p_class_name), _name_at(p_parent_class_name), &info, &legacy);
}

static void nrextension_classdb_register_extension_class6(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo6 *p_extension_funcs) {
	NRExtensionClassRegistration::register_class_internal(_extension_of(p_library), _name_at(p_class_name), _name_at(p_parent_class_name), p_extension_funcs, nullptr);
}

static void nrextension_classdb_register_extension_class_method(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, const NRExtensionClassMethodInfo *p_method_info) {
	NRExtensionClassRegistration::register_class_method(_extension_of(p_library), _name_at(p_class_name), p_method_info);
}

static void nrextension_classdb_register_extension_class_virtual_method(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, const NRExtensionClassVirtualMethodInfo *p_method_info) {
	(void)p_library;
	ClassDB::add_extension_class_virtual_method(_name_at(p_class_name), p_method_info);
}

#define NREXTENSION_CLASS_MEMBER_CHECK(m_message, m_member)                                                 \
	NRExtension *self = _extension_of(p_library);                                                           \
	const StringName &class_name = _name_at(p_class_name);                                                  \
	if (!NRExtensionClassRegistration::member_class_ready(self, class_name, m_message, String(m_member))) { \
		return;                                                                                             \
	}

static void nrextension_classdb_register_extension_class_integer_constant(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_enum_name, NRExtensionConstStringNamePtr p_constant_name, NRExtensionInt p_constant_value, NRExtensionBool p_is_bitfield) {
	const StringName &constant_name = _name_at(p_constant_name);
	NREXTENSION_CLASS_MEMBER_CHECK("Attempt to register extension constant '%s' for unexisting class '%s'.", constant_name);
	ClassDB::bind_integer_constant(class_name, _name_at(p_enum_name), constant_name, p_constant_value, p_is_bitfield);
}

static void nrextension_classdb_register_extension_class_property_indexed(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, const NRExtensionPropertyInfo *p_info, NRExtensionConstStringNamePtr p_setter, NRExtensionConstStringNamePtr p_getter, NRExtensionInt p_index) {
	const StringName &property_name = _name_at(p_info->name);
	NREXTENSION_CLASS_MEMBER_CHECK("Attempt to register extension class property '%s' for unexisting class '%s'.", property_name);
	ClassDB::add_property(class_name, nrextension_property_info_from_interface(*p_info), _name_at(p_setter), _name_at(p_getter), (int)p_index);
}

static void nrextension_classdb_register_extension_class_property(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, const NRExtensionPropertyInfo *p_info, NRExtensionConstStringNamePtr p_setter, NRExtensionConstStringNamePtr p_getter) {
	nrextension_classdb_register_extension_class_property_indexed(p_library, p_class_name, p_info, p_setter, p_getter, -1);
}

static void nrextension_classdb_register_extension_class_property_group(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringPtr p_group_name, NRExtensionConstStringPtr p_prefix) {
	const String &group_name = *reinterpret_cast<const String *>(p_group_name);
	NREXTENSION_CLASS_MEMBER_CHECK("Attempt to register extension class property group '%s' for unexisting class '%s'.", group_name);
	ClassDB::add_property_group(class_name, group_name, *reinterpret_cast<const String *>(p_prefix), 0);
}

static void nrextension_classdb_register_extension_class_property_subgroup(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringPtr p_subgroup_name, NRExtensionConstStringPtr p_prefix) {
	const String &subgroup_name = *reinterpret_cast<const String *>(p_subgroup_name);
	NREXTENSION_CLASS_MEMBER_CHECK("Attempt to register extension class property subgroup '%s' for unexisting class '%s'.", subgroup_name);
	ClassDB::add_property_subgroup(class_name, subgroup_name, *reinterpret_cast<const String *>(p_prefix), 0);
}

static void nrextension_classdb_register_extension_class_signal(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_signal_name, const NRExtensionPropertyInfo *p_argument_info, NRExtensionInt p_argument_count) {
	const StringName &signal_name = _name_at(p_signal_name);
	NREXTENSION_CLASS_MEMBER_CHECK("Attempt to register extension class signal '%s' for unexisting class '%s'.", signal_name);
	MethodInfo s;
	s.name = signal_name;
	for (NRExtensionInt i = 0; i < p_argument_count; i++) {
		s.arguments.push_back(nrextension_property_info_from_interface(p_argument_info[i]));
	}
	ClassDB::add_signal(class_name, s);
}

#undef NREXTENSION_CLASS_MEMBER_CHECK

static void nrextension_classdb_unregister_extension_class(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name) {
	NRExtensionClassRegistration::unregister_class(_extension_of(p_library), _name_at(p_class_name));
}

static void nrextension_get_library_path(NRExtensionClassLibraryPtr p_library, NRExtensionUninitializedStringPtr r_path) {
	const Ref<NRExtensionLoader> &loader = _extension_of(p_library)->get_loader();
	if (loader.is_valid() && loader->is_class_marker(NRExtensionLibraryLoader::get_class_marker_static())) {
		memnew_placement(r_path, String(static_cast<NRExtensionLibraryLoader *>(loader.ptr())->get_library_path()));
	} else {
		memnew_placement(r_path, String());
	}
}

static void nrextension_editor_register_get_classes_used_callback(NRExtensionClassLibraryPtr p_library, NRExtensionEditorGetClassesUsedCallback p_callback) {
	NRExtensionClassRegistration::set_classes_used_callback(_extension_of(p_library), p_callback);
}

static void nrextension_register_main_loop_callbacks(NRExtensionClassLibraryPtr p_library, const NRExtensionMainLoopCallbacks *p_callbacks) {
	NRExtensionClassRegistration::set_main_loop_callbacks(_extension_of(p_library), p_callbacks);
}

#define REGISTER_INTERFACE_FUNC(m_name, m_type)                                                                                \
	static_assert(std::is_same_v<decltype(&nrextension_##m_name), m_type>, "nrextension_" #m_name " does not match " #m_type); \
	NRExtension::register_interface_function(#m_name, (NRExtensionInterfaceFunctionPtr)&nrextension_##m_name)

void NRExtension::setup_class_registration_functions() {
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class, NRExtensionInterfaceClassdbRegisterExtensionClass);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class2, NRExtensionInterfaceClassdbRegisterExtensionClass2);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class3, NRExtensionInterfaceClassdbRegisterExtensionClass3);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class4, NRExtensionInterfaceClassdbRegisterExtensionClass4);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class5, NRExtensionInterfaceClassdbRegisterExtensionClass5);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class6, NRExtensionInterfaceClassdbRegisterExtensionClass6);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class_method, NRExtensionInterfaceClassdbRegisterExtensionClassMethod);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class_virtual_method, NRExtensionInterfaceClassdbRegisterExtensionClassVirtualMethod);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class_integer_constant, NRExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class_property, NRExtensionInterfaceClassdbRegisterExtensionClassProperty);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class_property_indexed, NRExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class_property_group, NRExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class_property_subgroup, NRExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup);
	REGISTER_INTERFACE_FUNC(classdb_register_extension_class_signal, NRExtensionInterfaceClassdbRegisterExtensionClassSignal);
	REGISTER_INTERFACE_FUNC(classdb_unregister_extension_class, NRExtensionInterfaceClassdbUnregisterExtensionClass);
	REGISTER_INTERFACE_FUNC(get_library_path, NRExtensionInterfaceGetLibraryPath);
	REGISTER_INTERFACE_FUNC(editor_register_get_classes_used_callback, NRExtensionInterfaceEditorRegisterGetClassesUsedCallback);
	REGISTER_INTERFACE_FUNC(register_main_loop_callbacks, NRExtensionInterfaceRegisterMainLoopCallbacks);
}

#undef REGISTER_INTERFACE_FUNC
