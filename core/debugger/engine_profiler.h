#pragma once

#include "core/object/ref_counted.h"
#include "core/variant/array.h"

// A profiler as an object: switched on or off, fed one frame's data, ticked
// once per frame. Engine profilers subclass it; scripts and native
// extensions implement "_toggle", "_add_frame" and "_tick". Binding it makes
// it a profiler of the engine debugger under a name.
class EngineProfiler : public RefCounted {
	NRCLASS(EngineProfiler, RefCounted);

public:
	static constexpr int VIRTUAL_METHOD_COUNT = 3;

private:
	String registration;
	// Extension implementations of the three virtuals, looked up once.
	mutable void *_nrvirtual_methods[VIRTUAL_METHOD_COUNT] = {};

protected:
	static void _bind_methods();

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add(const Array &p_data);
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	Error bind(const String &p_name);
	Error unbind();
	bool is_bound() const { return !registration.is_empty(); }

	EngineProfiler() {}
	~EngineProfiler() override;
};
