#pragma once

// Runs the core unregistration steps that come before the name table is torn
// down (Variant tables, objects, the class database), so that a test may then
// call StringName::cleanup() itself and see only the names it made.
void core_environment_release_names();
