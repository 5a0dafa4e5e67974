#include "core/core_bind/core_bind_resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/resource_uid.h"

namespace CoreBind {

////// ResourceLoader //////

ResourceLoader::~ResourceLoader() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, CacheMode p_cache_mode) {
	return ::ResourceLoader::load_threaded_request(p_path, p_type_hint, p_use_sub_threads, ResourceLoaderConstants::CacheMode(p_cache_mode));
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, Array r_progress) {
	// The shared default array stands for "no array given": nothing may be
	// written into it, every other caller would see the value.
	if (::ClassDB::is_default_array_arg(r_progress)) {
		return (ThreadLoadStatus)::ResourceLoader::load_threaded_get_status(p_path);
	}

	float progress = 0;
	::ResourceLoader::ThreadLoadStatus tls = ::ResourceLoader::load_threaded_get_status(p_path, &progress);
	r_progress.resize(1);
	r_progress[0] = progress;
	return (ThreadLoadStatus)tls;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path) {
	Error error;
	Ref<Resource> res = ::ResourceLoader::load_threaded_get(p_path, &error);
	return res;
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode) {
	Error err = OK;
	Ref<Resource> ret = ::ResourceLoader::load(p_path, p_type_hint, ResourceLoaderConstants::CacheMode(p_cache_mode), &err);

	ERR_FAIL_COND_V_MSG(err != OK, ret, vformat("Error loading resource: '%s'.", p_path));
	return ret;
}

Vector<String> ResourceLoader::get_recognized_extensions_for_type(const String &p_type) {
	List<String> exts;
	::ResourceLoader::get_recognized_extensions_for_type(p_type, &exts);
	Vector<String> ret;
	for (const String &E : exts) {
		ret.push_back(E);
	}

	return ret;
}

void ResourceLoader::add_resource_format_loader(RequiredParam<ResourceFormatLoader> rp_format_loader, bool p_at_front) {
	ERR_FAIL_REQUIRED_PARAM(rp_format_loader);
	Ref<ResourceFormatLoader> format_loader = rp_format_loader.ptr();
	::ResourceLoader::add_resource_format_loader(format_loader, p_at_front);
}

void ResourceLoader::remove_resource_format_loader(RequiredParam<ResourceFormatLoader> rp_format_loader) {
	ERR_FAIL_REQUIRED_PARAM(rp_format_loader);
	Ref<ResourceFormatLoader> format_loader = rp_format_loader.ptr();
	::ResourceLoader::remove_resource_format_loader(format_loader);
}

void ResourceLoader::set_abort_on_missing_resources(bool p_abort) {
	::ResourceLoader::set_abort_on_missing_resources(p_abort);
}

PackedStringArray ResourceLoader::get_dependencies(const String &p_path) {
	List<String> deps;
	::ResourceLoader::get_dependencies(p_path, &deps);

	PackedStringArray ret;
	for (const String &E : deps) {
		ret.push_back(E);
	}

	return ret;
}

String ResourceLoader::cache_key_of(const String &p_path) {
	if (p_path.begins_with("uid://")) {
		ResourceUID *uids = ResourceUID::get_singleton();
		if (uids) {
			const ResourceUID::ID uid = uids->text_to_id(p_path);
			if (uid != ResourceUID::INVALID_ID) {
				return uids->get_id_path(uid);
			}
		}
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->localize_path(p_path) : p_path;
}

bool ResourceLoader::has_cached(const String &p_path) {
	return resource_cache_has(cache_key_of(p_path));
}

Ref<Resource> ResourceLoader::get_cached_ref(const String &p_path) {
	return resource_cache_get_ref(cache_key_of(p_path));
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	return ::ResourceLoader::exists(p_path, p_type_hint);
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	return ::ResourceLoader::get_resource_uid(p_path);
}

Vector<String> ResourceLoader::list_directory(const String &p_directory) {
	return ::ResourceLoader::list_directory(p_directory);
}

void ResourceLoader::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("load_threaded_request", "path", "type_hint", "use_sub_threads", "cache_mode"), &ResourceLoader::load_threaded_request, "", false, CACHE_MODE_REUSE);
	::ClassDB::bind_method(make_method_definition("load_threaded_get_status", "path", "progress"), &ResourceLoader::load_threaded_get_status, ::ClassDB::get_default_array_arg());
	::ClassDB::bind_method(make_method_definition("load_threaded_get", "path"), &ResourceLoader::load_threaded_get);

	::ClassDB::bind_method(make_method_definition("load", "path", "type_hint", "cache_mode"), &ResourceLoader::load, "", CACHE_MODE_REUSE);
	::ClassDB::bind_method(make_method_definition("get_recognized_extensions_for_type", "type"), &ResourceLoader::get_recognized_extensions_for_type);
	::ClassDB::bind_method(make_method_definition("add_resource_format_loader", "format_loader", "at_front"), &ResourceLoader::add_resource_format_loader, false);
	::ClassDB::bind_method(make_method_definition("remove_resource_format_loader", "format_loader"), &ResourceLoader::remove_resource_format_loader);
	::ClassDB::bind_method(make_method_definition("set_abort_on_missing_resources", "abort"), &ResourceLoader::set_abort_on_missing_resources);
	::ClassDB::bind_method(make_method_definition("get_dependencies", "path"), &ResourceLoader::get_dependencies);
	::ClassDB::bind_method(make_method_definition("has_cached", "path"), &ResourceLoader::has_cached);
	::ClassDB::bind_method(make_method_definition("get_cached_ref", "path"), &ResourceLoader::get_cached_ref);
	::ClassDB::bind_method(make_method_definition("exists", "path", "type_hint"), &ResourceLoader::exists, "");
	::ClassDB::bind_method(make_method_definition("get_resource_uid", "path"), &ResourceLoader::get_resource_uid);
	::ClassDB::bind_method(make_method_definition("list_directory", "directory_path"), &ResourceLoader::list_directory);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName status_enum("ThreadLoadStatus");
	::ClassDB::bind_integer_constant(class_name, status_enum, "THREAD_LOAD_INVALID_RESOURCE", THREAD_LOAD_INVALID_RESOURCE);
	::ClassDB::bind_integer_constant(class_name, status_enum, "THREAD_LOAD_IN_PROGRESS", THREAD_LOAD_IN_PROGRESS);
	::ClassDB::bind_integer_constant(class_name, status_enum, "THREAD_LOAD_FAILED", THREAD_LOAD_FAILED);
	::ClassDB::bind_integer_constant(class_name, status_enum, "THREAD_LOAD_LOADED", THREAD_LOAD_LOADED);

	const StringName cache_enum("CacheMode");
	::ClassDB::bind_integer_constant(class_name, cache_enum, "CACHE_MODE_IGNORE", CACHE_MODE_IGNORE);
	::ClassDB::bind_integer_constant(class_name, cache_enum, "CACHE_MODE_REUSE", CACHE_MODE_REUSE);
	::ClassDB::bind_integer_constant(class_name, cache_enum, "CACHE_MODE_REPLACE", CACHE_MODE_REPLACE);
	::ClassDB::bind_integer_constant(class_name, cache_enum, "CACHE_MODE_IGNORE_DEEP", CACHE_MODE_IGNORE_DEEP);
	::ClassDB::bind_integer_constant(class_name, cache_enum, "CACHE_MODE_REPLACE_DEEP", CACHE_MODE_REPLACE_DEEP);
}

////// ResourceSaver //////

ResourceSaver::~ResourceSaver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Error ResourceSaver::save(RequiredParam<Resource> rp_resource, const String &p_path, BitField<SaverFlags> p_flags) {
	// A null resource is the engine's to refuse, with its own report.
	Ref<Resource> resource = rp_resource.ptr();
	return ::ResourceSaver::save(resource, p_path, (uint32_t)(int64_t)p_flags);
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	return ::ResourceSaver::set_uid(p_path, p_uid);
}

Vector<String> ResourceSaver::get_recognized_extensions(RequiredParam<Resource> rp_resource) {
	ERR_FAIL_REQUIRED_PARAM_V(rp_resource, Vector<String>());
	Ref<Resource> resource = rp_resource.ptr();
	List<String> exts;
	::ResourceSaver::get_recognized_extensions(resource, &exts);
	Vector<String> ret;
	for (const String &E : exts) {
		ret.push_back(E);
	}
	return ret;
}

void ResourceSaver::add_resource_format_saver(RequiredParam<ResourceFormatSaver> rp_format_saver, bool p_at_front) {
	ERR_FAIL_REQUIRED_PARAM(rp_format_saver);
	Ref<ResourceFormatSaver> format_saver = rp_format_saver.ptr();
	::ResourceSaver::add_resource_format_saver(format_saver, p_at_front);
}

void ResourceSaver::remove_resource_format_saver(RequiredParam<ResourceFormatSaver> rp_format_saver) {
	ERR_FAIL_REQUIRED_PARAM(rp_format_saver);
	Ref<ResourceFormatSaver> format_saver = rp_format_saver.ptr();
	::ResourceSaver::remove_resource_format_saver(format_saver);
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	return ::ResourceSaver::get_resource_id_for_path(p_path, p_generate);
}

void ResourceSaver::_bind_methods() {
	::ClassDB::bind_method(make_method_definition("save", "resource", "path", "flags"), &ResourceSaver::save, "", (int64_t)FLAG_NONE);
	::ClassDB::bind_method(make_method_definition("set_uid", "resource", "uid"), &ResourceSaver::set_uid);
	::ClassDB::bind_method(make_method_definition("get_recognized_extensions", "type"), &ResourceSaver::get_recognized_extensions);
	::ClassDB::bind_method(make_method_definition("add_resource_format_saver", "format_saver", "at_front"), &ResourceSaver::add_resource_format_saver, false);
	::ClassDB::bind_method(make_method_definition("remove_resource_format_saver", "format_saver"), &ResourceSaver::remove_resource_format_saver);
	::ClassDB::bind_method(make_method_definition("get_resource_id_for_path", "path", "generate"), &ResourceSaver::get_resource_id_for_path, false);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName flags_enum("SaverFlags");
	::ClassDB::bind_integer_constant(class_name, flags_enum, "FLAG_NONE", FLAG_NONE, true);
	::ClassDB::bind_integer_constant(class_name, flags_enum, "FLAG_RELATIVE_PATHS", FLAG_RELATIVE_PATHS, true);
	::ClassDB::bind_integer_constant(class_name, flags_enum, "FLAG_BUNDLE_RESOURCES", FLAG_BUNDLE_RESOURCES, true);
	::ClassDB::bind_integer_constant(class_name, flags_enum, "FLAG_CHANGE_PATH", FLAG_CHANGE_PATH, true);
	::ClassDB::bind_integer_constant(class_name, flags_enum, "FLAG_OMIT_EDITOR_PROPERTIES", FLAG_OMIT_EDITOR_PROPERTIES, true);
	::ClassDB::bind_integer_constant(class_name, flags_enum, "FLAG_SAVE_BIG_ENDIAN", FLAG_SAVE_BIG_ENDIAN, true);
	::ClassDB::bind_integer_constant(class_name, flags_enum, "FLAG_COMPRESS", FLAG_COMPRESS, true);
	::ClassDB::bind_integer_constant(class_name, flags_enum, "FLAG_REPLACE_SUBRESOURCE_PATHS", FLAG_REPLACE_SUBRESOURCE_PATHS, true);
}

} // namespace CoreBind
