#include "core/io/resource.h"

#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <mutex>

// A resource whose count already reached zero is dying: its destructor runs
// or is about to. Queries treat its entry as absent and remove it on the
// spot, so that nobody is handed an object whose destruction has begun.
void ResourceCache::_drop_dying_locked(const String &p_path, Resource *p_resource) {
	p_resource->path_cache = String();
	resources.erase(p_path);
}

Ref<Resource> ResourceCache::_get_ref_locked(const String &p_path) {
	Resource **entry = resources.getptr(p_path);
	if (!entry) {
		return Ref<Resource>();
	}
	Resource *resource = *entry;
	// The reference taken here keeps the resource alive while the handle is
	// made; the handle then holds one of its own.
	if (!resource->reference()) {
		_drop_dying_locked(p_path, resource);
		return Ref<Resource>();
	}
	Ref<Resource> ref(resource);
	resource->unreference();
	return ref;
}

Ref<Resource> resource_cache_get_ref(const String &p_path) {
	MutexGuard guard(ResourceCache::lock);
	return ResourceCache::_get_ref_locked(p_path);
}

bool resource_cache_has(const String &p_path) {
	MutexGuard guard(ResourceCache::lock);
	Resource **entry = ResourceCache::resources.getptr(p_path);
	if (!entry) {
		return false;
	}
	if ((*entry)->get_reference_count() == 0) {
		ResourceCache::_drop_dying_locked(p_path, *entry);
		return false;
	}
	return true;
}

void resource_cache_list(List<Ref<Resource>> *r_resources) {
	MutexGuard guard(ResourceCache::lock);
	LocalVector<String> dying;
	for (KeyValue<String, Resource *> &E : ResourceCache::resources) {
		Resource *resource = E.value;
		if (!resource->reference()) {
			dying.push_back(E.key);
			continue;
		}
		r_resources->push_back(Ref<Resource>(resource));
		resource->unreference();
	}
	// Erased after the walk, which must not change the map under it.
	for (const String &path : dying) {
		ResourceCache::_drop_dying_locked(path, ResourceCache::resources[path]);
	}
}

int resource_cache_count() {
	MutexGuard guard(ResourceCache::lock);
	return (int)ResourceCache::resources.size();
}

void clear_resource_cache() {
	// Runs at shutdown, after the last user of resources: no lock.
	const int count = (int)ResourceCache::resources.size();
	if (count > 0) {
		if (verbose_output_enabled()) {
			ERR_PRINT(vformat("%d resources still in use at exit.", count));
			for (const KeyValue<String, Resource *> &E : ResourceCache::resources) {
				print_line_text(vformat("Resource still in use: %s (%s)", E.key, E.value->get_class_name()));
			}
		} else {
			ERR_PRINT(vformat("%d resources still in use at exit (run with --verbose for details).", count));
		}
	}
	ResourceCache::resources.clear();
}

// Scene-id table.

void Resource::set_id_for_path(const String &p_referrer_path, const String &p_resource_path, const String &p_id) {
	std::unique_lock<std::shared_mutex> write_lock(ResourceCache::scene_id_table_lock);
	HashMap<String, String> &ids = ResourceCache::scene_id_table[p_referrer_path];
	if (p_id.is_empty()) {
		ids.erase(p_resource_path);
	} else {
		ids[p_resource_path] = p_id;
	}
}

String Resource::get_id_for_path(const String &p_referrer_path) const {
	std::shared_lock<std::shared_mutex> read_lock(ResourceCache::scene_id_table_lock);
	const HashMap<String, String> *ids = ResourceCache::scene_id_table.getptr(p_referrer_path);
	if (!ids) {
		return String();
	}
	const String *id = ids->getptr(path_cache);
	return id ? *id : String();
}
