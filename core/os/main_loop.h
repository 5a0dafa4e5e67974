#pragma once

#include "core/object/object.h"

// What the engine's frame loop drives: initialized once, then stepped per
// physics tick and per frame, and finalized once at shutdown. The base class
// does no work of its own; it hands each step to the script or native
// extension that overrides the matching underscore virtual. It also carries
// the notification numbers that the OS and display layers send to the main
// loop.
class MainLoop : public Object {
	NRCLASS(MainLoop, Object);

public:
	enum {
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
		NOTIFICATION_APPLICATION_PIP_MODE_ENTERED = 2019,
		NOTIFICATION_APPLICATION_PIP_MODE_EXITED = 2020,
	};

private:
	// A native extension's implementation of each script virtual: null until
	// the first call looks it up, all bits set when the extension has none.
	void *_nrvirtual_initialize = nullptr;
	void *_nrvirtual_physics_process = nullptr;
	void *_nrvirtual_process = nullptr;
	void *_nrvirtual_finalize = nullptr;

	// Runs the script virtual p_name: on the script instance first, then on
	// the extension. True when one of them answered; r_quit receives the
	// answer of the two step virtuals.
	bool _call_virtual(const StringName &p_name, void *&r_cache, const MethodInfo &p_info, const double *p_delta, bool *r_quit);

protected:
	static void _bind_methods();

public:
	virtual void initialize();
	virtual void physics_step_begin() {}
	// True asks the frame loop to quit.
	virtual bool physics_process(double p_time);
	virtual void physics_step_end() {}
	// True asks the frame loop to quit.
	virtual bool process(double p_time);
	// Also detaches the script, so that it is released before the engine
	// shuts down.
	virtual void finalize();

	MainLoop() {}
	~MainLoop() override {}
};
