#include "core/string/core_string_names.h"

#include "core/os/engine_allocator.h"

void CoreStringNames::create() {
	if (!singleton) {
		singleton = memnew(CoreStringNames);
	}
}

void CoreStringNames::cleanup() {
	if (singleton) {
		memdelete(singleton);
		singleton = nullptr;
	}
}

CoreStringNames::CoreStringNames() :
		free("free"),
		changed("changed"),
		script("script"),
		script_changed("script_changed"),
		_iter_init("_iter_init"),
		_iter_next("_iter_next"),
		_iter_get("_iter_get"),
		get_rid("get_rid"),
		_to_string("_to_string"),
		_custom_features("_custom_features"),
		x("x"),
		y("y"),
		z("z"),
		w("w"),
		r("r"),
		g("g"),
		b("b"),
		a("a"),
		position("position"),
		size("size"),
		end("end"),
		basis("basis"),
		origin("origin"),
		normal("normal"),
		d("d"),
		h("h"),
		s("s"),
		v("v"),
		r8("r8"),
		g8("g8"),
		b8("b8"),
		a8("a8"),
		call("call"),
		call_deferred("call_deferred"),
		bind("bind"),
		notification("notification"),
		property_list_changed("property_list_changed") {
}

// The members release their names in the reverse of their declaration
// order, which is what the member destructors do; a name outliving the
// string-name table is released as an empty name by StringName itself.
CoreStringNames::~CoreStringNames() = default;
