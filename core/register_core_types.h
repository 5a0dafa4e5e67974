#pragma once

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
