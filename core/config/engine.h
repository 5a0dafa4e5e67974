#pragma once

#include "core/variant/variant.h"

// Process-wide facts about the running engine.
class Engine {
	static inline Engine *singleton = nullptr;

public:
	static Engine *get_singleton() { return singleton; }

	// The version as a Dictionary: "major", "minor", "patch", "hex",
	// "status", "build", "hash", "timestamp" and the readable "string", in
	// that order.
	Dictionary get_version_info() const;

	Engine();
	~Engine();

	Engine(const Engine &) = delete;
	Engine &operator=(const Engine &) = delete;
};
