#pragma once

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

// One pass over one binary resource file: the header, the string, external
// and internal tables, and, when asked, the resources in it. Every operation
// of the binary loader builds one on the stack and drops it at the end.
class ResourceReaderBinary {
public:
	using CacheMode = ResourceLoaderConstants::CacheMode;

private:
	bool translation_remapped = false;
	String local_path;
	String res_path;
	String type;
	Ref<Resource> resource;
	uint32_t ver_format = 0;

	Ref<FileAccess> f;

	uint64_t importmd_ofs = 0;
	ResourceUID::ID uid = ResourceUID::INVALID_ID;

	// Reused for every counted string and inline name; never shrinks.
	Vector<char> str_buf;
	// Keeps every resource whose body was read alive until the reader goes.
	List<Ref<Resource>> loaded_resources;

	Vector<StringName> name_table;

	bool using_named_scene_ids = false;
	bool using_uids = false;
	bool reals_are_double = false;
	String script_class;
	bool use_sub_threads = false;
	float *progress = nullptr;

	struct ExtResource {
		String path;
		String type;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
		Ref<ResourceLoader::LoadToken> load_token;
	};
	Vector<ExtResource> ext_table;

	struct IntResource {
		String path;
		uint64_t offset = 0;
	};
	Vector<IntResource> int_table;

	HashMap<String, Ref<Resource>> sub_resource_cache;
	HashMap<String, String> path_remaps;

	Error error = OK;
	// Set when a length, count or index read from the file cannot be right;
	// the value being decoded is then refused as corrupt.
	bool data_corrupt = false;
	int parse_depth = 0;

	CacheMode cache_mode = ResourceLoaderConstants::CACHE_MODE_REUSE;
	CacheMode cache_mode_for_external = ResourceLoaderConstants::CACHE_MODE_REUSE;

	friend class ResourceFormatLoaderBinary;

	// Whether p_bytes more bytes can still come from the file.
	bool _can_read(uint64_t p_bytes) const;
	Error _parse_variant(Variant &r_v);
	String _resolve_relative_path(const String &p_path) const;

public:
	Error open(Ref<FileAccess> p_f, bool p_no_resources = false, bool p_keep_uuid_paths = false);
	Error load();

	Error parse_variant(Variant &r_v);
	String read_counted_string();
	StringName read_name();
	void skip_padding(uint32_t p_len);

	void set_local_path(const String &p_local_path);
	void set_remaps(const HashMap<String, String> &p_remaps) { path_remaps = p_remaps; }
	void set_translation_remapped(bool p_remapped) { translation_remapped = p_remapped; }
	Ref<Resource> get_resource() { return resource; }
	Error get_error() const { return error; }
	ResourceUID::ID get_uid() const { return uid; }

	void get_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types);
	void get_classes_used(Ref<FileAccess> p_f, HashSet<StringName> *p_classes);
	String recognize_type(Ref<FileAccess> p_f);
	String recognize_script_class(Ref<FileAccess> p_f);

	ResourceReaderBinary() {}
	~ResourceReaderBinary() {}
};

// The format loader of binary resource files.
class ResourceFormatLoaderBinary : public ResourceFormatLoader {
	NRCLASS(ResourceFormatLoaderBinary, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool provides_resource_uid() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
};

// One save of a resource into the binary format: walks the resource graph
// to decide what is stored inside the file and what is referenced as an
// external file, then writes header, tables and bodies.
class ResourceWriterBinary {
	String target_dir;
	String target_path;
	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;
	bool big_endian = false;
	bool takeover_paths = false;

	HashSet<Ref<Resource>, ResourceRefHasher> visited_set;

	struct CapturedKey {
		Resource *resource = nullptr;
		StringName name;
		bool operator==(const CapturedKey &p_other) const { return resource == p_other.resource && name == p_other.name; }
	};
	struct CapturedKeyHasher {
		static uint32_t hash(const CapturedKey &p_key) {
			return hash_murmur3_one_64((uint64_t)(uintptr_t)p_key.resource, p_key.name.hash());
		}
	};
	HashMap<CapturedKey, Variant, CapturedKeyHasher> captured_values;

	HashMap<StringName, int> name_map;
	Vector<StringName> name_table;

	HashMap<Ref<Resource>, int, ResourceRefHasher> external_map;
	List<Ref<Resource>> internal_list;

	struct Property {
		int name_idx = 0;
		Variant value;
		PropertyInfo pi;
	};

	struct ResourceData {
		String type;
		List<Property> properties;
	};

	void _find_resources(const Variant &p_variant, bool p_main = false);
	int intern_name(const StringName &p_string);
	static String saved_class_name(const Ref<Resource> &p_resource);

public:
	static void write_counted_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len = false);
	static void write_variant(Ref<FileAccess> p_f, const Variant &p_property, HashMap<Ref<Resource>, int, ResourceRefHasher> &p_resource_map, HashMap<Ref<Resource>, int, ResourceRefHasher> &p_external_map, HashMap<StringName, int> &p_string_map, const PropertyInfo &p_hint = PropertyInfo());

	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	Error set_uid(const String &p_path, ResourceUID::ID p_uid);
};

// The format saver of binary resource files.
class ResourceFormatSaverBinary : public ResourceFormatSaver {
	NRCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

public:
	// The instance the dependency renamer saves old files through.
	static inline ResourceFormatSaverBinary *singleton = nullptr;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverBinary();
	~ResourceFormatSaverBinary() override;
};
