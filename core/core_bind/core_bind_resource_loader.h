#pragma once

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/required_param.h"

namespace CoreBind {

// What scripts see as "ResourceLoader": the engine's resource loading
// services, with script-friendly defaults and string lists as
// PackedStringArray.
class ResourceLoader : public Object {
	NRCLASS(ResourceLoader, Object);

protected:
	static void _bind_methods();
	static inline ResourceLoader *singleton = nullptr;

public:
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	enum CacheMode {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

	static ResourceLoader *get_singleton() { return singleton; }

	Error load_threaded_request(const String &p_path, const String &p_type_hint = "", bool p_use_sub_threads = false, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	ThreadLoadStatus load_threaded_get_status(const String &p_path, Array r_progress = ::ClassDB::get_default_array_arg());
	Ref<Resource> load_threaded_get(const String &p_path);

	Ref<Resource> load(const String &p_path, const String &p_type_hint = "", CacheMode p_cache_mode = CACHE_MODE_REUSE);
	Vector<String> get_recognized_extensions_for_type(const String &p_type);
	void add_resource_format_loader(RequiredParam<ResourceFormatLoader> rp_format_loader, bool p_at_front);
	void remove_resource_format_loader(RequiredParam<ResourceFormatLoader> rp_format_loader);
	void set_abort_on_missing_resources(bool p_abort);
	PackedStringArray get_dependencies(const String &p_path);
	bool has_cached(const String &p_path);
	Ref<Resource> get_cached_ref(const String &p_path);
	bool exists(const String &p_path, const String &p_type_hint = "");
	int64_t get_resource_uid(const String &p_path);

	Vector<String> list_directory(const String &p_directory);

	// The key under which the resource cache holds the resource of a path.
	static String cache_key_of(const String &p_path);

	ResourceLoader() { singleton = this; }
	~ResourceLoader() override;
};

// What scripts see as "ResourceSaver".
class ResourceSaver : public Object {
	NRCLASS(ResourceSaver, Object);

protected:
	static void _bind_methods();
	static inline ResourceSaver *singleton = nullptr;

public:
	enum SaverFlags {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

	static ResourceSaver *get_singleton() { return singleton; }

	Error save(RequiredParam<Resource> rp_resource, const String &p_path, BitField<SaverFlags> p_flags);
	Error set_uid(const String &p_path, int64_t p_uid);
	Vector<String> get_recognized_extensions(RequiredParam<Resource> rp_resource);
	void add_resource_format_saver(RequiredParam<ResourceFormatSaver> rp_format_saver, bool p_at_front);
	void remove_resource_format_saver(RequiredParam<ResourceFormatSaver> rp_format_saver);

	int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);

	ResourceSaver() { singleton = this; }
	~ResourceSaver() override;
};

} // namespace CoreBind

DECLARE_ENUM_TYPE(CoreBind::ResourceLoader::ThreadLoadStatus)
DECLARE_ENUM_TYPE(CoreBind::ResourceLoader::CacheMode)
DECLARE_BITFIELD_TYPE(CoreBind::ResourceSaver::SaverFlags)
