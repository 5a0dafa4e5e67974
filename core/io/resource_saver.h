#pragma once

#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

// One writer of resource files. The saving front end hands a resource to the
// first registered saver that recognizes both the resource and the target
// path. Engine formats override the operations directly; scripts and native
// extensions implement the underscore virtuals, which every operation offers
// the call to first.
class ResourceFormatSaver : public RefCounted {
	NRCLASS(ResourceFormatSaver, RefCounted);

public:
	static constexpr int VIRTUAL_METHOD_COUNT = 5;

protected:
	// A native extension's implementation of each virtual, in registration
	// order: null until the first call looks it up, all bits set when the
	// extension has none.
	mutable void *_nrvirtual_methods[VIRTUAL_METHOD_COUNT] = {};

	static void _bind_methods();

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	virtual Error set_uid(const String &p_path, int64_t p_uid);
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;

	ResourceFormatSaver() {}
	~ResourceFormatSaver() override {}
};

// The static front end of resource saving: the ordered table of format
// savers, saving by path, and the hooks the editor installs.
class ResourceSaver {
public:
	static constexpr int MAX_SAVERS = 64;

	// Passed through to the format savers unchanged; only FLAG_CHANGE_PATH is
	// read here.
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

	typedef void (*ResourceSavedCallback)(Ref<Resource> p_resource, const String &p_path);
	typedef int64_t (*ResourceSaverGetResourceIDForPath)(const String &p_path, bool p_generate);

private:
	// Released from the last slot to the first at exit, as array elements are.
	static Ref<ResourceFormatSaver> saver[MAX_SAVERS];
	static inline int saver_count = 0;
	static inline bool timestamp_on_save = false;
	static inline ResourceSavedCallback save_callback = nullptr;
	static inline ResourceSaverGetResourceIDForPath save_get_id_for_path = nullptr;

public:
	static Error save(const Ref<Resource> &p_resource, const String &p_path = "", uint32_t p_flags = FLAG_NONE);
	static Error set_uid(const String &p_path, int64_t p_uid);
	static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);

	static void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);
	static int get_saver_count() { return saver_count; }

	static int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);
	static void set_get_resource_id_for_path(ResourceSaverGetResourceIDForPath p_callback);
	static void set_save_callback(ResourceSavedCallback p_callback);

	static void set_timestamp_on_save(bool p_timestamp) { timestamp_on_save = p_timestamp; }
	static bool get_timestamp_on_save() { return timestamp_on_save; }

	static Ref<ResourceFormatSaver> find_custom_resource_format_saver(const String &p_path);
	static bool add_custom_resource_format_saver(const String &p_path);
	static void add_custom_savers();
	static void remove_custom_savers();
};
