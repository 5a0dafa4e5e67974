#include "core/os/main_loop.h"

#include "core/extension/nrextension_class.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_common.h"
#include "core/object/script_instance.h"

namespace {

// The descriptions the four virtuals are registered with; an extension's
// implementation is looked up by the signature hash of the same record.
MethodInfo describe_void_virtual(const char *p_name) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL;
	return info;
}

MethodInfo describe_step_virtual(const char *p_name) {
	MethodInfo info(Variant::BOOL, p_name, PropertyInfo(Variant::FLOAT, "delta"));
	info.flags = METHOD_FLAG_VIRTUAL;
	info.arguments_metadata.push_back(METHOD_ARG_METADATA_REAL_IS_DOUBLE);
	return info;
}

const MethodInfo &initialize_info() {
	static const MethodInfo info = describe_void_virtual("_initialize");
	return info;
}

const MethodInfo &physics_process_info() {
	static const MethodInfo info = describe_step_virtual("_physics_process");
	return info;
}

const MethodInfo &process_info() {
	static const MethodInfo info = describe_step_virtual("_process");
	return info;
}

const MethodInfo &finalize_info() {
	static const MethodInfo info = describe_void_virtual("_finalize");
	return info;
}

} // namespace

bool MainLoop::_call_virtual(const StringName &p_name, void *&r_cache, const MethodInfo &p_info, const double *p_delta, bool *r_quit) {
	ScriptInstance *instance = get_script_instance();
	if (instance) {
		const Variant delta = p_delta ? Variant(*p_delta) : Variant();
		const Variant *args[1] = { &delta };
		Callable::CallError ce;
		const Variant ret = instance->call(p_name, p_delta ? args : nullptr, p_delta ? 1 : 0, ce);
		if (ce.error == Callable::CallError::CALL_OK) {
			if (r_quit) {
				*r_quit = ret.booleanize();
			}
			return true;
		}
	}

	const ObjectNRExtension *extension = get_extension();
	if (extension && get_extension_instance()) {
		if (r_cache == nullptr) {
			_nrvirtual_lookup_extension_method(p_info.signature_hash(), r_cache, p_name, false);
		}
		if (r_cache != reinterpret_cast<void *>(~uintptr_t(0))) {
			const NRExtensionConstTypePtr args[1] = { p_delta };
			NRExtensionBool quit = false;
			NRExtensionTypePtr ret = r_quit ? &quit : nullptr;
			if (extension->call_virtual_with_data) {
				extension->call_virtual_with_data(get_extension_instance(), &p_name, r_cache, p_delta ? args : nullptr, ret);
			} else {
				reinterpret_cast<NRExtensionClassCallVirtual>(r_cache)(get_extension_instance(), p_delta ? args : nullptr, ret);
			}
			if (r_quit) {
				*r_quit = quit;
			}
			return true;
		}
	}
	return false;
}

void MainLoop::initialize() {
	static const StringName name("_initialize", true);
	_call_virtual(name, _nrvirtual_initialize, initialize_info(), nullptr, nullptr);
}

bool MainLoop::physics_process(double p_time) {
	static const StringName name("_physics_process", true);
	bool quit = false;
	_call_virtual(name, _nrvirtual_physics_process, physics_process_info(), &p_time, &quit);
	return quit;
}

bool MainLoop::process(double p_time) {
	static const StringName name("_process", true);
	bool quit = false;
	_call_virtual(name, _nrvirtual_process, process_info(), &p_time, &quit);
	return quit;
}

void MainLoop::finalize() {
	static const StringName name("_finalize", true);
	_call_virtual(name, _nrvirtual_finalize, finalize_info(), nullptr, nullptr);
	if (get_script_instance()) {
		set_script(Variant());
	}
}

void MainLoop::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();

	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_OS_MEMORY_WARNING", NOTIFICATION_OS_MEMORY_WARNING);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_TRANSLATION_CHANGED", NOTIFICATION_TRANSLATION_CHANGED);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_WM_ABOUT", NOTIFICATION_WM_ABOUT);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_CRASH", NOTIFICATION_CRASH);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_OS_IME_UPDATE", NOTIFICATION_OS_IME_UPDATE);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_RESUMED", NOTIFICATION_APPLICATION_RESUMED);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_PAUSED", NOTIFICATION_APPLICATION_PAUSED);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_FOCUS_IN", NOTIFICATION_APPLICATION_FOCUS_IN);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_FOCUS_OUT", NOTIFICATION_APPLICATION_FOCUS_OUT);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_TEXT_SERVER_CHANGED", NOTIFICATION_TEXT_SERVER_CHANGED);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_PIP_MODE_ENTERED", NOTIFICATION_APPLICATION_PIP_MODE_ENTERED);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_PIP_MODE_EXITED", NOTIFICATION_APPLICATION_PIP_MODE_EXITED);

	ClassDB::add_signal(class_name, MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));

	ClassDB::add_virtual_method(class_name, initialize_info(), true);
	ClassDB::add_virtual_method(class_name, physics_process_info(), true, { "delta" });
	ClassDB::add_virtual_method(class_name, process_info(), true, { "delta" });
	ClassDB::add_virtual_method(class_name, finalize_info(), true);
}
