#pragma once

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_interface.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

// Reaches interface functions as an extension does: through the lookup
// function that the engine hands to every extension's entry function. The
// table is filled once per process, as start-up does.
inline NRExtensionInterfaceGetProcAddress interface_lookup() {
	static const bool ready = [] {
		NRExtension::setup_interface_functions();
		return true;
	}();
	(void)ready;
	return &NRExtension::get_interface_function_by_text;
}

// Holds the interface table at the general functions alone for a scope, as
// it is before start-up adds the class-registration functions, whatever
// earlier tests of the process left there; puts those back at the end.
class GeneralInterfaceOnly {
	bool had_class_registration = false;

public:
	GeneralInterfaceOnly() {
		interface_lookup();
		{
			// A missing name is reported; here it is only a question.
			ErrorCapture quiet;
			had_class_registration = NRExtension::get_interface_function_by_text("classdb_register_extension_class") != nullptr;
		}
		NRExtension::stop_extension_system();
		NRExtension::setup_interface_functions();
	}
	~GeneralInterfaceOnly() {
		if (had_class_registration) {
			NRExtension::setup_class_registration_functions();
		}
	}
	GeneralInterfaceOnly(const GeneralInterfaceOnly &) = delete;
	GeneralInterfaceOnly &operator=(const GeneralInterfaceOnly &) = delete;
};

template <typename T>
T interface_function(const char *p_name) {
	const NRExtensionInterfaceFunctionPtr function = interface_lookup()(p_name);
	EXPECT_NE(function, nullptr) << p_name;
	return reinterpret_cast<T>(function);
}

// Raw storage for a value that an interface function constructs in place.
template <typename T>
struct alignas(T) Uninitialized {
	uint8_t bytes[sizeof(T)];

	T *ptr() { return reinterpret_cast<T *>(bytes); }
	T &operator*() { return *ptr(); }
	T *operator->() { return ptr(); }
	void destroy() { ptr()->~T(); }
};
