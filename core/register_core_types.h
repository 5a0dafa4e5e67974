#pragma once

// Brings the native extensions in at the core level, after the core types
// and the project settings exist: fills the extension interface table, loads
// the project's extensions and initializes them at the core level. The
// unregistration leaves the core level and empties the table again.
void register_core_extensions();
void unregister_core_extensions();
