#include "core/extension/nivra_instance.h"

#include "core/extension/nrextension_manager.h"
#include "core/object/class_db.h"
#include "core/variant/variant_print.h"

bool NivraInstance::initialize(NRExtensionInitializationFunction p_init_func) {
	print_verbose("Nivra Instance initialization");
	NRExtensionManager *manager = NRExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, false);
	return manager->load_extension_from_function("libnivra://main", p_init_func) == NRExtensionManager::LOAD_STATUS_OK;
}

void NivraInstance::stop() {
	print_verbose("NivraInstance::stop()");
	started = false;
}

void NivraInstance::_bind_methods() {
	ClassDB::bind_method(make_method_definition("is_started"), &NivraInstance::is_started);
}
