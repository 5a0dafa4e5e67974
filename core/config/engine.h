#pragma once

#include "core/variant/variant.h"

// Process-wide facts about the running engine.
class Engine {
	static inline Engine *singleton = nullptr;

	bool editor_hint = false;

public:
	static Engine *get_singleton() { return singleton; }

	// The version as a Dictionary: "major", "minor", "patch", "hex",
	// "status", "build", "hash", "timestamp" and the readable "string", in
	// that order.
	Dictionary get_version_info() const;

	// Whether the engine runs as the editor.
	void set_editor_hint(bool p_enabled) { editor_hint = p_enabled; }
	bool is_editor_hint() const { return editor_hint; }

	Engine();
	~Engine();

	Engine(const Engine &) = delete;
	Engine &operator=(const Engine &) = delete;
};
