#pragma once

#include "core/string/string_name.h"

// Names the core compares against all the time, interned once at core
// registration so that callers compare two pointers instead of building
// the name again. Reached through get_singleton() between core registration
// and teardown.
class CoreStringNames {
	static inline CoreStringNames *singleton = nullptr;

public:
	static void create();
	static void cleanup();
	static _FORCE_INLINE_ CoreStringNames *get_singleton() { return singleton; }

	CoreStringNames();
	~CoreStringNames();

	CoreStringNames(const CoreStringNames &) = delete;
	CoreStringNames &operator=(const CoreStringNames &) = delete;

	StringName free;
	StringName changed;
	StringName script;
	StringName script_changed;
	StringName _iter_init;
	StringName _iter_next;
	StringName _iter_get;
	StringName get_rid;
	StringName _to_string;
	StringName _custom_features;
	StringName x;
	StringName y;
	StringName z;
	StringName w;
	StringName r;
	StringName g;
	StringName b;
	StringName a;
	StringName position;
	StringName size;
	StringName end;
	StringName basis;
	StringName origin;
	StringName normal;
	StringName d;
	StringName h;
	StringName s;
	StringName v;
	StringName r8;
	StringName g8;
	StringName b8;
	StringName a8;
	StringName call;
	StringName call_deferred;
	StringName bind;
	StringName notification;
	StringName property_list_changed;
};

#define CoreStringName(m_name) CoreStringNames::get_singleton()->m_name
