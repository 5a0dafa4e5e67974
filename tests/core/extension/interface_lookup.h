#pragma once

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_interface.h"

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
