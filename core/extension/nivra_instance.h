#pragma once

#include "core/extension/nrextension_interface.h"
#include "core/object/object.h"

// Lets a host program that embeds the engine in its own process hand the
// engine its extension entry function, which is loaded as the function-based
// extension "libnivra://main". Nothing in the engine creates one: the host
// constructs it, calls initialize, and destroys it when it is done.
class NivraInstance : public Object {
	NRCLASS(NivraInstance, Object);

	bool started = false;

protected:
	static void _bind_methods();

public:
	// True only when the extension manager loaded the host's function.
	bool initialize(NRExtensionInitializationFunction p_init_func);

	bool is_started() const { return started; }
	void stop();
};
