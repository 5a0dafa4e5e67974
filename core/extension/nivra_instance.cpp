#include "core/extension/nivra_instance.h"

#include "core/extension/nrextension_manager.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/variant/variant_print.h"

bool NivraInstance::initialize(NRExtensionInitializationFunction p_init_func) {
	print_verbose("Nivra Instance initialization");
	NRExtensionManager *manager = NRExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, false);
	return manager->load_extension_from_function("libnivra://main", p_init_func) == NRExtensionManager::LOAD_STATUS_OK;
}

void NivraInstance::_notify_main_loop(int p_notification) {
	if (!started) {
		return;
	}
	const OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->notification(p_notification);
	}
}

void NivraInstance::focus_in() {
	print_verbose("NivraInstance::focus_in()");
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN);
}

void NivraInstance::focus_out() {
	print_verbose("NivraInstance::focus_out()");
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT);
}

void NivraInstance::pause() {
	print_verbose("NivraInstance::pause()");
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_PAUSED);
}

void NivraInstance::resume() {
	print_verbose("NivraInstance::resume()");
	_notify_main_loop(MainLoop::NOTIFICATION_APPLICATION_RESUMED);
}

void NivraInstance::stop() {
	print_verbose("NivraInstance::stop()");
	if (started) {
		const OS *os = OS::get_singleton();
		MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
		if (main_loop) {
			main_loop->finalize();
		}
	}
	started = false;
}

void NivraInstance::_bind_methods() {
	ClassDB::bind_method(make_method_definition("is_started"), &NivraInstance::is_started);
	ClassDB::bind_method(make_method_definition("focus_in"), &NivraInstance::focus_in);
	ClassDB::bind_method(make_method_definition("focus_out"), &NivraInstance::focus_out);
	ClassDB::bind_method(make_method_definition("pause"), &NivraInstance::pause);
	ClassDB::bind_method(make_method_definition("resume"), &NivraInstance::resume);
}
