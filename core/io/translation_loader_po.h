#pragma once

#include "core/io/resource_loader.h"

class FileAccess;

// Reads gettext catalogues, text (.po) and compiled (.mo), into Translation
// resources. Not registered with the class database: it answers the class
// test for its own name through its marker, and otherwise passes for a
// ResourceFormatLoader.
class TranslationLoaderPO : public ResourceFormatLoader {
	static inline const char _class_marker = 0;

public:
	static _FORCE_INLINE_ const void *get_class_marker_static() { return &_class_marker; }
	bool is_class_marker(const void *p_marker) const override { return p_marker == &_class_marker || ResourceFormatLoader::is_class_marker(p_marker); }

	// The catalogue in an opened file; r_error is ERR_FILE_CORRUPT on any
	// failure, and the partly read catalogue is discarded.
	static Ref<Resource> load_translation(const Ref<FileAccess> &p_file, Error *r_error = nullptr);

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// Catalogues carry no UID, and none is looked for beside them.
	int64_t get_resource_uid(const String &) const override { return -1; }
	bool provides_resource_uid() const override { return true; }
};
