#include "core/extension/nrextension_resource_loader.h"

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_manager.h"
#include "core/object/class_db.h"

Error NRExtensionResourceLoader::load_nrextension_resource(const String &p_path, Ref<NRExtension> &p_extension) {
	ERR_FAIL_COND_V_MSG(p_extension.is_valid() && p_extension->is_library_open(), ERR_ALREADY_IN_USE, "Cannot load NRExtension resource into already opened library.");

	NRExtensionManager *manager = NRExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, FAILED);
	const NRExtensionManager::LoadStatus status = manager->load_extension(p_path);
	if (status != NRExtensionManager::LOAD_STATUS_OK && status != NRExtensionManager::LOAD_STATUS_ALREADY_LOADED) {
		// The manager and the library loader reported why.
		return FAILED;
	}
	p_extension = manager->get_extension(p_path);
	return OK;
}

Ref<Resource> NRExtensionResourceLoader::load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) {
	NRExtensionManager *manager = NRExtensionManager::get_singleton();
	// Never a second object for a loaded extension.
	if (manager && manager->is_extension_loaded(p_path)) {
		return manager->get_extension(p_path);
	}

	Ref<NRExtension> extension;
	const Error error = load_nrextension_resource(p_path, extension);
	if (error != OK && r_error) {
		*r_error = error;
	}
	return extension;
}

void NRExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("nrextension");
}

bool NRExtensionResourceLoader::handles_type(const String &p_type) const {
	return p_type == "NRExtension";
}

void NRExtensionResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Ref<NRExtension> extension = ResourceLoader::load(p_path, String(), ResourceLoaderConstants::CACHE_MODE_REUSE);
	if (extension.is_null()) {
		return;
	}
	for (const String &class_name : extension->get_classes_used()) {
		if (ClassDB::class_exists(class_name)) {
			r_classes->insert(class_name);
		}
	}
}

String NRExtensionResourceLoader::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "nrextension") {
		return "NRExtension";
	}
	return String();
}
