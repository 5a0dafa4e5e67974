#pragma once

#include "core/string/ustring.h"
#include "core/templates/vector.h"

// The interface description document (JSON text), expanded from the
// compressed copy that the program carries; empty, reported, when it does not
// expand.
Vector<uint8_t> load_nrextension_interface_file();

// Writes the C header that native extensions compile against, from the
// interface description document. Nothing of the document stays in memory.
void generate_nrextension_interface_header(const String &p_path);
