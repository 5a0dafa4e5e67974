#include "core/register_core_types.h"

#include "core/config/project_settings.h"

#include "core/extension/nrextension.h"
#include "core/extension/nrextension_manager.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

void register_core_settings() {
	GLOBAL_DEF_WITH_INFO(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	GLOBAL_DEF_WITH_INFO(PropertyInfo(Variant::INT, "network/limits/unix/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	GLOBAL_DEF_RST_WITH_INFO(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16);
	GLOBAL_DEF_WITH_INFO(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), "");
	GLOBAL_DEF("threading/worker_pool/max_threads", -1);
	GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

// Whether the core level was entered; leaving it is skipped otherwise. It
// stays set for the rest of the process.
static bool core_extensions_registered = false;

void register_core_extensions() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Register Extensions");

	NRExtension::start_extension_system();
	NRExtensionManager *manager = NRExtensionManager::get_singleton();
	if (manager) {
		manager->load_extensions();
		manager->initialize_extensions(NRExtension::INITIALIZATION_LEVEL_CORE);
	} else {
		ERR_PRINT("The extension manager does not exist: no extension is loaded.");
	}
	core_extensions_registered = true;

	OS::get_singleton()->benchmark_end_measure("Core", "Register Extensions");
}

void unregister_core_extensions() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Unregister Extensions");

	NRExtensionManager *manager = NRExtensionManager::get_singleton();
	if (core_extensions_registered && manager) {
		manager->deinitialize_extensions(NRExtension::INITIALIZATION_LEVEL_CORE);
	}
	NRExtension::stop_extension_system();

	OS::get_singleton()->benchmark_end_measure("Core", "Unregister Extensions");
}
