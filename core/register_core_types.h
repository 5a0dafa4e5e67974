#pragma once

// Brings the engine core into being: interns the core names, fills the
// global constant and value tables, registers every core class with the
// class database, installs the core resource formats and creates the core
// singletons. unregister_core_types takes all of it down again in a fixed
// order. The start-up sequence calls these and nothing else does.
void register_core_types();
void unregister_core_types();
// Enters Engine, ProjectSettings, OS, Time and ClassDB in the engine's
// singleton registry, once the project settings exist.
void register_early_core_singletons();
// Enters the remaining core singletons, once the servers, TranslationServer,
// Input and InputMap exist.
void register_core_singletons();

// Defines the core's own project settings (network time-outs and buffer
// sizes, the TLS certificate bundle override, the worker pool's size) before
// the project's file is read over them.
void register_core_settings();

// Brings the native extensions in at the core level, after the core types
// and the project settings exist: fills the extension interface table, loads
// the project's extensions and initializes them at the core level. The
// unregistration leaves the core level and empties the table again.
void register_core_extensions();
void unregister_core_extensions();
