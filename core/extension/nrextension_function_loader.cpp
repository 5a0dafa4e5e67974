#include "core/extension/nrextension_function_loader.h"

Error NRExtensionFunctionLoader::open_library(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!p_path.begins_with("libnivra://"), ERR_FILE_NOT_FOUND, "Function based NRExtensions should have a path starting with libnivra://");
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based NRExtensions.");

	library_path = p_path;
	return OK;
}

Error NRExtensionFunctionLoader::initialize(NRExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<NRExtension> &p_extension, NRExtensionInitialization *r_initialization) {
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based NRExtensions.");

	const NRExtensionBool ret = initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization);
	if (ret) {
		return OK;
	}
	ERR_FAIL_V_MSG(FAILED, "NRExtension initialization function for '" + library_path + "' returned an error.");
}

void NRExtensionFunctionLoader::close_library() {
	initialization_function = nullptr;
	library_path.clear();
}

bool NRExtensionFunctionLoader::is_library_open() const {
	return !library_path.is_empty();
}
