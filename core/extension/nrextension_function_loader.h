#pragma once

#include "core/extension/nrextension.h"

// Loads an extension whose entry function is already in the process (linked
// into a program that embeds the engine). Its path uses the "libnivra://"
// scheme; there is nothing on disk to open, close or watch.
class NRExtensionFunctionLoader : public NRExtensionLoader {
	NRCLASS(NRExtensionFunctionLoader, NRExtensionLoader);

	String library_path;
	NRExtensionInitializationFunction initialization_function = nullptr;

public:
	void set_initialization_function(NRExtensionInitializationFunction p_initialization_function) { initialization_function = p_initialization_function; }

	Error open_library(const String &p_path) override;
	Error initialize(NRExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<NRExtension> &p_extension, NRExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override;
	// Such an extension never reloads because of a file change.
	bool library_changed_on_disk() const override { return false; }
	bool library_file_exists() const override { return true; }
};
