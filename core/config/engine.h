#pragma once

#include "core/variant/variant.h"

// Process-wide facts about the running engine.
class Engine {
	static inline Engine *singleton = nullptr;

	bool editor_hint = false;
	bool project_manager_hint = false;
	bool recovery_mode_hint = false;
	bool extension_reloading = false;

public:
	static Engine *get_singleton() { return singleton; }

	// The version as a Dictionary: "major", "minor", "patch", "hex",
	// "status", "build", "hash", "timestamp" and the readable "string", in
	// that order.
	Dictionary get_version_info() const;

	// Whether the engine runs as the editor.
	void set_editor_hint(bool p_enabled) { editor_hint = p_enabled; }
	bool is_editor_hint() const { return editor_hint; }

	// Whether the engine runs as the project manager, or as the editor
	// started in recovery mode; extensions are not loaded in either.
	void set_project_manager_hint(bool p_enabled) { project_manager_hint = p_enabled; }
	bool is_project_manager_hint() const { return project_manager_hint; }
	void set_recovery_mode_hint(bool p_enabled) { recovery_mode_hint = p_enabled; }
	bool is_recovery_mode_hint() const { return recovery_mode_hint; }

	// Whether reloadable extensions may be reloaded while the engine runs;
	// switched on with the editor.
	void set_extension_reloading_enabled(bool p_enabled) { extension_reloading = p_enabled; }
	bool is_extension_reloading_enabled() const { return extension_reloading; }

	// The processor architecture the engine was built for.
	static String get_architecture_name();

	Engine();
	~Engine();

	Engine(const Engine &) = delete;
	Engine &operator=(const Engine &) = delete;
};
