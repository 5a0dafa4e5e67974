#pragma once

#include "core/extension/nrextension.h"
#include "core/object/class_db.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What a test needs to declare extension classes the way a library does:
// the class-registration functions join the interface table for the
// lifetime of the kit, and the classes it registered are unregistered,
// last first, when it goes. Other tests of the program expect the general
// functions only, so the table is put back.
class ExtensionClassKit {
public:
	Ref<NRExtension> extension;
	std::vector<StringName> registered;

	ExtensionClassKit() {
		interface_lookup();
		NRExtension::setup_class_registration_functions();
		extension.instantiate();
	}

	~ExtensionClassKit() {
		auto unregister = get<NRExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class");
		{
			ErrorCapture quiet;
			for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
				unregister(extension.ptr(), &*it);
			}
		}
		extension.unref();
		NRExtension::stop_extension_system();
		NRExtension::setup_interface_functions();
	}

	ExtensionClassKit(const ExtensionClassKit &) = delete;
	ExtensionClassKit &operator=(const ExtensionClassKit &) = delete;

	template <typename T>
	static T get(const char *p_name) {
		const NRExtensionInterfaceFunctionPtr function = NRExtension::get_interface_function_by_text(p_name);
		EXPECT_NE(function, nullptr) << p_name;
		return reinterpret_cast<T>(function);
	}

	bool register_class(const StringName &p_class, const StringName &p_parent, const NRExtensionClassCreationInfo6 &p_info) {
		get<NRExtensionInterfaceClassdbRegisterExtensionClass6>("classdb_register_extension_class6")(extension.ptr(), &p_class, &p_parent, &p_info);
		if (!ClassDB::class_exists(p_class)) {
			return false;
		}
		registered.push_back(p_class);
		return true;
	}

	// A method taking and answering one int (or answering nothing when
	// p_returns is false), declared through the interface.
	void register_int_method(const StringName &p_class, const char *p_name, NRExtensionClassMethodCall p_call, NRExtensionClassMethodPtrCall p_ptrcall, int p_argument_count, bool p_returns) {
		StringName name(p_name);
		StringName empty_name;
		StringName empty_class;
		String empty_hint;
		StringName arg_name("value");
		NRExtensionPropertyInfo int_info = {};
		int_info.type = NREXTENSION_VARIANT_TYPE_INT;
		int_info.name = &empty_name;
		int_info.class_name = &empty_class;
		int_info.hint_string = &empty_hint;
		int_info.usage = PROPERTY_USAGE_DEFAULT;
		NRExtensionPropertyInfo arg_info = int_info;
		arg_info.name = &arg_name;
		NRExtensionClassMethodArgumentMetadata metadata = NREXTENSION_METHOD_ARGUMENT_METADATA_NONE;

		NRExtensionClassMethodInfo info = {};
		info.name = &name;
		info.call_func = p_call;
		info.ptrcall_func = p_ptrcall;
		info.method_flags = NREXTENSION_METHOD_FLAGS_DEFAULT;
		info.has_return_value = p_returns;
		info.return_value_info = &int_info;
		info.return_value_metadata = NREXTENSION_METHOD_ARGUMENT_METADATA_NONE;
		info.argument_count = (uint32_t)p_argument_count;
		info.arguments_info = p_argument_count ? &arg_info : nullptr;
		info.arguments_metadata = p_argument_count ? &metadata : nullptr;
		get<NRExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(extension.ptr(), &p_class, &info);
	}

	void register_int_property(const StringName &p_class, const char *p_name, const char *p_setter, const char *p_getter) {
		StringName name(p_name);
		StringName empty_class;
		String empty_hint;
		NRExtensionPropertyInfo info = {};
		info.type = NREXTENSION_VARIANT_TYPE_INT;
		info.name = &name;
		info.class_name = &empty_class;
		info.hint_string = &empty_hint;
		info.usage = PROPERTY_USAGE_DEFAULT;
		const StringName setter(p_setter);
		const StringName getter(p_getter);
		get<NRExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property")(extension.ptr(), &p_class, &info, &setter, &getter);
	}

	// Builds an object of p_parent and gives it the extension instance
	// p_instance as an object of p_class, as a library's create function does.
	static Object *construct(const StringName &p_parent, const StringName &p_class, void *p_instance) {
		NRExtensionObjectPtr object = get<NRExtensionInterfaceClassdbConstructObject3>("classdb_construct_object3")(&p_parent);
		get<NRExtensionInterfaceObjectSetInstance>("object_set_instance")(object, &p_class, p_instance);
		return static_cast<Object *>(object);
	}
};
