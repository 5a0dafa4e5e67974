#pragma once

// Process-wide switches read by the printing and reporting paths. They are
// plain flags: each is changed only during start-up and shutdown, or by
// settings that are applied on the main thread.
class CoreGlobals {
public:
	// Set by the main setup once the OS layer is up, cleared first thing at
	// shutdown. While it is off, prints and error reports go straight to the
	// C streams and no handler sees them.
	static inline bool output_ready = false;
	// Cleared by "-q", "--quiet" and "application/run/disable_stdout".
	static inline bool print_to_stdout = true;
	// Cleared by "application/run/disable_stderr".
	static inline bool print_error_messages = true;
	// Whether names and pages still held at exit are reported as leaks.
	static inline bool leak_reporting_enabled = true;
};
