#pragma once

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

// One importer: converts one kind of source file into an engine resource
// file that is loaded in place of the source. The editor drives the imports;
// the import remapping loader uses the names, extensions, types and
// priorities to answer questions about source files.
class ResourceImporter : public RefCounted {
	NRCLASS(ResourceImporter, RefCounted);

	// A native extension's implementation of "_get_build_dependencies": null
	// until looked up, all bits set when the extension has none.
	mutable void *_nrvirtual_get_build_dependencies = nullptr;

protected:
	static void _bind_methods();

public:
	enum ImportOrder {
		IMPORT_ORDER_DEFAULT = 0,
		IMPORT_ORDER_SCENE = 100,
	};

	// One option of an importer: its description (the name is the key) and
	// its default value.
	struct ImportOptionEntry {
		PropertyInfo option;
		Variant default_value;

		ImportOptionEntry(const PropertyInfo &p_info, const Variant &p_default) :
				option(p_info), default_value(p_default) {}
		ImportOptionEntry() {}
	};

	virtual String get_importer_name() const = 0;
	virtual String get_visible_name() const = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual String get_save_extension() const = 0;
	virtual String get_resource_type() const = 0;
	virtual float get_priority() const { return 1.0f; }
	virtual int get_import_order() const { return IMPORT_ORDER_DEFAULT; }
	virtual int get_format_version() const { return 0; }
	virtual bool offers_advanced_dialog() const { return false; }
	virtual void open_advanced_dialog(const String &) {}
	virtual int get_preset_count() const { return 0; }
	virtual String get_preset_name(int) const { return String(); }
	virtual void get_import_options(const String &p_path, List<ImportOptionEntry> *r_options, int p_preset = 0) const = 0;
	virtual bool get_option_visibility(const String &p_path, const String &p_option, const HashMap<StringName, Variant> &p_options) const = 0;
	virtual void adapt_legacy_options(HashMap<StringName, Variant> &) const {}
	virtual String get_group_file_option() const { return String(); }
	virtual Error import(int64_t p_source_id, const String &p_source_file, const String &p_save_path, const HashMap<StringName, Variant> &p_options, List<String> *r_platform_variants, List<String> *r_gen_files = nullptr, Variant *r_metadata = nullptr) = 0;
	virtual bool can_import_threaded() const { return false; }
	virtual void begin_threaded_batch() {}
	virtual void end_threaded_batch() {}
	virtual Error import_group_file(const String &, const HashMap<String, HashMap<StringName, Variant>> &, const HashMap<String, String> &) { return ERR_UNAVAILABLE; }
	virtual bool are_import_settings_valid(const String &, const Dictionary &) const { return true; }
	virtual String get_settings_fingerprint() const { return String(); }
	// Offered to a script or extension override of "_get_build_dependencies";
	// without one nothing is added.
	virtual void get_build_dependencies(const String &p_path, HashSet<String> *r_dependencies);

	ResourceImporter() {}
};

// The format loader of imported sources: a source path whose ".import" file
// exists loads as the converted file that the ".import" file names, chosen
// for the running platform. It also keeps the registry of importers and
// answers the questions about imported files.
class ResourceFormatImporter : public ResourceFormatLoader {
	NRCLASS(ResourceFormatImporter, ResourceFormatLoader);

public:
	// What one reading of a ".import" file yields.
	struct ImportRecord {
		String path;
		String type;
		String importer;
		String group_file;
		Variant metadata;
		int64_t uid = -1;
	};

	typedef Ref<Resource> (*StartupLoadHook)(ResourceFormatImporter *p_loader, const String &p_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode);

	// Installed by the editor's file system while it starts: every load goes
	// through it.
	static inline StartupLoadHook startup_load_hook = nullptr;

private:
	static inline ResourceFormatImporter *singleton = nullptr;

	// No lock: changed only on the main thread at start-up and by plug-ins.
	Vector<Ref<ResourceImporter>> importers;

	Error _get_path_and_type(const String &p_path, ImportRecord &r_record, bool p_load, bool *r_valid = nullptr) const;

public:
	static ResourceFormatImporter *get_singleton() { return singleton; }

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	bool exists(const String &p_path) const override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool provides_resource_uid() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	bool is_import_valid(const String &p_path) const override;
	bool is_imported(const String &p_path) const override { return recognize_path(p_path); }
	int get_import_order(const String &p_path) const override;
	String get_import_group_file(const String &p_path) const override;
	virtual Variant get_import_metadata(const String &p_path) const;

	Ref<Resource> load_imported(const String &p_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode, bool p_quiet);

	void add_importer(const Ref<ResourceImporter> &p_importer, bool p_first_priority = false);
	Ref<ResourceImporter> find_importer_named(const String &p_name) const;
	Ref<ResourceImporter> find_importer_for_file(const String &p_path) const;
	void list_importers_for_file(const String &p_path, List<Ref<ResourceImporter>> *r_importers) const;
	void list_importers(List<Ref<ResourceImporter>> *r_importers) const;

	String make_import_base_path(const String &p_for_file) const;
	String get_imported_resource_path(const String &p_path) const;
	void get_internal_resource_path_list(const String &p_path, List<String> *r_paths) const;
	Error get_import_scheduling_info(const String &p_path, int &r_order, bool &r_can_threads, String &r_importer) const;
	Error get_import_summary(const String &p_path, StringName &r_type, int64_t &r_uid, String &r_group_file) const;
	void collect_build_dependencies(const String &p_path, HashSet<String> *r_dependencies) const;
	bool check_import_settings(const String &p_path) const;
	String compute_import_settings_hash() const;

	ResourceFormatImporter();
	~ResourceFormatImporter() override;
};

// Lets the saver front end change the UID that a ".import" file records.
class ResourceFormatImporterSaver : public ResourceFormatSaver {
	NRCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
	Error set_uid(const String &p_path, int64_t p_uid) override;
};
