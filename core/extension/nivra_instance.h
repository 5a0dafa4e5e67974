#pragma once

#include "core/extension/nrextension_interface.h"
#include "core/object/object.h"

// Lets a host program that embeds the engine in its own process hand the
// engine its extension entry function, which is loaded as the function-based
// extension "libnivra://main", and forward the application's focus and pause
// events to the engine's main loop. Nothing in the engine creates one: the
// host constructs it, calls initialize, and destroys it when it is done.
class NivraInstance : public Object {
	NRCLASS(NivraInstance, Object);

	bool started = false;

	// Sends p_notification to the OS's main loop, only while started.
	void _notify_main_loop(int p_notification);

	friend class NivraInstanceTestAccess;

protected:
	static void _bind_methods();

public:
	// True only when the extension manager loaded the host's function.
	bool initialize(NRExtensionInitializationFunction p_init_func);

	bool is_started() const { return started; }

	void focus_in();
	void focus_out();
	void pause();
	void resume();

	// Finalizes the main loop when started. It neither cleans the engine up
	// nor unloads the extension nor frees the main loop.
	void stop();
};
