#pragma once

#include "core/io/resource_loader.h"

class NRExtension;

// Makes ".nrextension" configuration files loadable as resources. Loading an
// extension changes process-wide state, so a path the extension manager has
// already loaded always gives the manager's object, whatever the cache mode.
class NRExtensionResourceLoader : public ResourceFormatLoader {
	NRCLASS(NRExtensionResourceLoader, ResourceFormatLoader);

public:
	// Loads p_path through the extension manager into r_extension, which must
	// not hold an extension whose library is open.
	static Error load_nrextension_resource(const String &p_path, Ref<NRExtension> &r_extension);

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
};
