#include "core/io/resource.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

// The Resource object itself: construction, paths, change notification,
// copying stored properties and the class registration. The cache lives in
// resource_cache.cpp, duplication and scene-unique ids in
// resource_duplicate.cpp.

Resource::Resource() :
		RefCounted(KIND_RESOURCE) {
}

Resource::Resource(uint32_t p_extra_kind_mask) :
		RefCounted(KIND_RESOURCE | p_extra_kind_mask) {
}

Resource::~Resource() {
	// Checked under the lock: a cache query that finds this resource dying
	// clears its path from another thread.
	MutexGuard guard(ResourceCache::lock);
	if (!path_cache.is_empty()) {
		// The entry may belong to another resource that was given the same
		// path; only this resource's own entry goes.
		Resource **entry = ResourceCache::resources.getptr(path_cache);
		if (entry && *entry == this) {
			ResourceCache::resources.erase(path_cache);
		}
	}
	if (remapped_listed) {
		set_translation_remapped(false);
	}
}

// Paths.

void Resource::set_path(const String &p_path, bool p_take_over) {
	if (p_path == path_cache) {
		return;
	}
	if (p_path.is_empty()) {
		p_take_over = false;
	}

	{
		MutexGuard guard(ResourceCache::lock);

		if (!path_cache.is_empty()) {
			// An entry under the old path that another resource holds (one
			// given the path through set_path_cache) is not this one's to drop.
			Resource **entry = ResourceCache::resources.getptr(path_cache);
			if (entry && *entry == this) {
				ResourceCache::resources.erase(path_cache);
			}
		}
		path_cache = String();

		Ref<Resource> existing = ResourceCache::_get_ref_locked(p_path);
		if (existing.is_valid() && existing.ptr() != this) {
			if (!p_take_over) {
				ERR_FAIL_MSG(vformat("Another resource is loaded from path '%s' (possible cyclic resource inclusion).", p_path));
			}
			existing->path_cache = String();
			ResourceCache::resources.erase(p_path);
		}

		path_cache = p_path;
		if (!path_cache.is_empty()) {
			ResourceCache::resources[path_cache] = this;
		}
	}

	on_path_changed();
}

bool Resource::_call_script_override(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret) const {
	ScriptInstance *instance = get_script_instance();
	if (!instance || !instance->has_method(p_method)) {
		return false;
	}
	Callable::CallError error;
	r_ret = instance->call(p_method, p_args, p_argcount, error);
	return true;
}

void Resource::set_path_cache(const String &p_path) {
	path_cache = p_path;
	static const StringName method("_set_path_cache", true);
	const Variant path = p_path;
	const Variant *args[1] = { &path };
	Variant ret;
	_call_script_override(method, args, 1, ret);
}

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

Node *Resource::get_local_scene() const {
	if (local_scene) {
		return local_scene;
	}
	if (local_scene_provider) {
		return local_scene_provider();
	}
	return nullptr;
}

// Change notification.

static const StringName &_changed_name() {
	static const StringName changed("changed", true);
	return changed;
}

void Resource::_emit_changed_now() {
	emit_signalp(_changed_name(), nullptr, 0);
}

void Resource::emit_changed() {
	if (changed_state != 0) {
		changed_state = 2;
		return;
	}
	_emit_changed_now();
}

void Resource::block_changed() {
	if (changed_state == 0) {
		changed_state = 1;
	}
}

void Resource::unblock_changed() {
	const bool pending = changed_state == 2;
	changed_state = 0;
	if (pending) {
		_emit_changed_now();
	}
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
	const StringName &changed = _changed_name();
	if (is_connected(changed, p_callable) && !(p_flags & CONNECT_REFERENCE_COUNTED)) {
		return;
	}
	connect(changed, p_callable, p_flags);
}

void Resource::disconnect_changed(const Callable &p_callable) {
	const StringName &changed = _changed_name();
	if (is_connected(changed, p_callable)) {
		disconnect(changed, p_callable);
	}
}

void Resource::notify_warnings_changed() {
	if (warnings_changed_hook) {
		warnings_changed_hook();
	}
}

void Resource::set_translation_remapped(bool p_remapped) {
	MutexGuard guard(ResourceCache::lock);
	if (remapped_listed == p_remapped) {
		return;
	}
	if (p_remapped) {
		remapped_prev = nullptr;
		remapped_next = remapped_first;
		if (remapped_first) {
			remapped_first->remapped_prev = this;
		}
		remapped_first = this;
	} else {
		if (remapped_prev) {
			remapped_prev->remapped_next = remapped_next;
		} else {
			remapped_first = remapped_next;
		}
		if (remapped_next) {
			remapped_next->remapped_prev = remapped_prev;
		}
		remapped_prev = nullptr;
		remapped_next = nullptr;
	}
	remapped_listed = p_remapped;
}

// Overridable operations.

void Resource::reset_state() {
	static const StringName method("_reset_state", true);
	Variant ret;
	_call_script_override(method, nullptr, 0, ret);
}

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class_name() != p_resource->get_class_name()) {
		return ERR_INVALID_PARAMETER;
	}

	// However many properties change, listeners hear of it once.
	block_changed();
	reset_state();

	List<PropertyInfo> properties;
	p_resource->get_property_list(&properties);
	static const StringName resource_path("resource_path", true);
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		const StringName property_name = E.name;
		if (property_name == resource_path) {
			continue;
		}
		set(property_name, p_resource->get(property_name));
	}

	unblock_changed();
	return OK;
}

void Resource::reload_from_disk() {
	// A copy: loading may change the path of this resource.
	const String path = path_cache;
	// Built-in sub-resources ("::") live inside another file and are reloaded
	// with it.
	if (!path.begins_with("res://") || path.find("::") != -1) {
		return;
	}
	const Ref<Resource> loaded = ResourceLoader::load(ResourceLoader::path_remap(path), get_class_name(), ResourceLoaderConstants::CACHE_MODE_IGNORE);
	// A failed load leaves the resource as it was.
	if (loaded.is_valid()) {
		copy_from(loaded);
	}
}

void Resource::setup_local_to_scene() {
	static const StringName requested("setup_local_to_scene_requested", true);
	emit_signalp(requested, nullptr, 0);
	static const StringName method("_setup_local_to_scene", true);
	Variant ret;
	_call_script_override(method, nullptr, 0, ret);
}

uint32_t Resource::preview_hash() const {
	// Resources whose hash is being computed on this thread: a sub-resource
	// that refers back to one of them adds nothing instead of recursing
	// without end.
	thread_local HashSet<const Resource *, ResourceRefHasher> hashing;

	uint32_t hash = hash_murmur3_one_32(get_edited_version(), 0x7F07C65);
	hashing.insert(this);

	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.type != Variant::OBJECT || E.hint != PROPERTY_HINT_RESOURCE_TYPE) {
			continue;
		}
		Object *object = get(E.name).get_live_object();
		if (!object || !(object->get_kind_mask() & KIND_RESOURCE)) {
			continue;
		}
		const Resource *sub_resource = static_cast<const Resource *>(object);
		if (hashing.has(sub_resource)) {
			continue;
		}
		hash = hash_murmur3_one_32(sub_resource->preview_hash(), hash);
	}

	hashing.erase(this);
	return hash;
}

RID Resource::get_rid() const {
	static const StringName method("_get_rid", true);
	Variant ret;
	if (_call_script_override(method, nullptr, 0, ret)) {
		return ret;
	}
	return RID();
}

// Text form.

String Resource::default_string_form() const {
	String text;
	if (!name.is_empty()) {
		text = name + " ";
	}
	return text + "(" + path_cache + "):" + RefCounted::default_string_form();
}

// Class registration.

void Resource::register_base_extension(const StringName &p_extension, const StringName &p_class) {
	ClassDB::add_resource_base_extension(p_extension, p_class);
}

void Resource::register_custom_class_data() {
	register_base_extension("res", get_nrtype_static()->get_name());
}

void Resource::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();

	ClassDB::bind_method(make_method_definition("set_path", "path"), &Resource::_set_path);
	ClassDB::bind_method(make_method_definition("take_over_path", "path"), &Resource::_take_over_path);
	ClassDB::bind_method(make_method_definition("get_path"), &Resource::get_path);
	ClassDB::bind_method(make_method_definition("set_path_cache", "path"), &Resource::set_path_cache);
	ClassDB::bind_method(make_method_definition("set_name", "name"), &Resource::set_name);
	ClassDB::bind_method(make_method_definition("get_name"), &Resource::get_name);
	ClassDB::bind_method(make_method_definition("get_rid"), &Resource::get_rid);
	ClassDB::bind_method(make_method_definition("set_local_to_scene", "enable"), &Resource::set_local_to_scene);
	ClassDB::bind_method(make_method_definition("is_local_to_scene"), &Resource::is_local_to_scene);
	ClassDB::bind_method(make_method_definition("setup_local_to_scene"), &Resource::setup_local_to_scene);
	ClassDB::bind_method(make_method_definition("reset_state"), &Resource::reset_state);
	ClassDB::bind_method(make_method_definition("set_id_for_path", "path", "id"), static_cast<void (Resource::*)(const String &, const String &)>(&Resource::set_id_for_path));
	ClassDB::bind_method(make_method_definition("get_id_for_path", "path"), &Resource::get_id_for_path);
	ClassDB::bind_method(make_method_definition("is_built_in"), &Resource::is_built_in);
	ClassDB::bind_static_method(class_name, make_method_definition("generate_scene_unique_id"), &Resource::generate_scene_unique_id);
	ClassDB::bind_method(make_method_definition("set_scene_unique_id", "id"), &Resource::set_scene_unique_id);
	ClassDB::bind_method(make_method_definition("get_scene_unique_id"), &Resource::get_scene_unique_id);
	ClassDB::bind_method(make_method_definition("emit_changed"), &Resource::emit_changed);
	ClassDB::bind_method(make_method_definition("duplicate", "deep"), &Resource::duplicate, false);
	ClassDB::bind_method(make_method_definition("duplicate_deep", "deep_subresources_mode"), &Resource::duplicate_deep, DEEP_DUPLICATE_INTERNAL);
	ClassDB::bind_method(make_method_definition("copy_from_resource", "resource"), &Resource::copy_from);

	ClassDB::add_signal(class_name, MethodInfo("changed"));
	ClassDB::add_signal(class_name, MethodInfo("setup_local_to_scene_requested"));

	ClassDB::add_property_group(class_name, "Resource", "resource_");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	const StringName deep_duplicate_mode = "DeepDuplicateMode";
	ClassDB::bind_integer_constant(class_name, deep_duplicate_mode, "DEEP_DUPLICATE_NONE", DEEP_DUPLICATE_NONE);
	ClassDB::bind_integer_constant(class_name, deep_duplicate_mode, "DEEP_DUPLICATE_INTERNAL", DEEP_DUPLICATE_INTERNAL);
	ClassDB::bind_integer_constant(class_name, deep_duplicate_mode, "DEEP_DUPLICATE_ALL", DEEP_DUPLICATE_ALL);

	MethodInfo setup_local("_setup_local_to_scene");
	setup_local.flags = METHOD_FLAG_VIRTUAL;
	ClassDB::add_virtual_method(class_name, setup_local);
	MethodInfo get_rid_info(Variant::RID, "_get_rid");
	get_rid_info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	ClassDB::add_virtual_method(class_name, get_rid_info);
	MethodInfo reset_state_info("_reset_state");
	reset_state_info.flags = METHOD_FLAG_VIRTUAL;
	ClassDB::add_virtual_method(class_name, reset_state_info);
	MethodInfo set_path_cache_info("_set_path_cache", PropertyInfo(Variant::STRING, "path"));
	set_path_cache_info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	ClassDB::add_virtual_method(class_name, set_path_cache_info, true, { "path" });

	register_base_extension("res", class_name);
}
