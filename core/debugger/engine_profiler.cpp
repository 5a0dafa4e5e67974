#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"
#include "core/object/script_virtual_table.h"

#include <iterator>

namespace {

enum ProfilerVirtual {
	VIRTUAL_TOGGLE,
	VIRTUAL_ADD_FRAME,
	VIRTUAL_TICK,
};

const ScriptVirtualRow profiler_virtuals[] = {
	{ "_toggle", SCRIPT_VIRTUAL_NONE, 0, { { "enable", SCRIPT_VIRTUAL_BOOL }, { "options", SCRIPT_VIRTUAL_ARRAY } } },
	{ "_add_frame", SCRIPT_VIRTUAL_NONE, 0, { { "data", SCRIPT_VIRTUAL_ARRAY } } },
	{ "_tick", SCRIPT_VIRTUAL_NONE, 0, { { "frame_time", SCRIPT_VIRTUAL_DOUBLE }, { "process_time", SCRIPT_VIRTUAL_DOUBLE }, { "physics_time", SCRIPT_VIRTUAL_DOUBLE }, { "physics_frame_time", SCRIPT_VIRTUAL_DOUBLE } } },
};
static_assert(std::size(profiler_virtuals) == EngineProfiler::VIRTUAL_METHOD_COUNT);

const StringName &profiler_virtual_name(ProfilerVirtual p_virtual) {
	static const StringName names[] = {
		StringName(profiler_virtuals[0].name, true),
		StringName(profiler_virtuals[1].name, true),
		StringName(profiler_virtuals[2].name, true),
	};
	return names[p_virtual];
}

// The engine debugger's callbacks go through the object's virtual table so
// that engine subclasses' overrides take effect.
void toggle_callback(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

void add_callback(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add(p_data);
}

void tick_callback(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

} // namespace

void EngineProfiler::_bind_methods() {
	bind_script_virtuals(get_nrtype_static()->get_name(), profiler_virtuals, std::size(profiler_virtuals));
}

void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	Variant ret;
	forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_TOGGLE], profiler_virtuals[VIRTUAL_TOGGLE], profiler_virtual_name(VIRTUAL_TOGGLE), ret, p_enable, p_opts);
}

void EngineProfiler::add(const Array &p_data) {
	Variant ret;
	forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_ADD_FRAME], profiler_virtuals[VIRTUAL_ADD_FRAME], profiler_virtual_name(VIRTUAL_ADD_FRAME), ret, p_data);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	Variant ret;
	forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_TICK], profiler_virtuals[VIRTUAL_TICK], profiler_virtual_name(VIRTUAL_TICK), ret, p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	EngineDebugger::Profiler profiler(this, &toggle_callback, &add_callback, &tick_callback);
	registration = p_name;
	EngineDebugger::register_profiler(registration, profiler);
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	EngineDebugger::unregister_profiler(registration);
	registration.clear();
	return OK;
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}
