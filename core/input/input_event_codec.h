#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

#include <cstdint>

class InputEvent;

// A fixed-size little-endian byte record per input event, used to pass the
// events of an embedded game view between processes. Only the kinds that
// such a view forwards have a record: key, mouse button and motion, joypad
// motion and button, magnify and pan gestures.

// Writes the record of p_event into r_data, resized to exactly the record.
// Returns false, leaving r_data untouched, for an event kind without one.
bool encode_input_event(const Ref<InputEvent> &p_event, Vector<uint8_t> &r_data);

// Replaces r_event with a new event built from the record in p_data. An
// unknown kind or a record shorter than its kind's size leaves r_event as it
// was, with a warning or an error.
void decode_input_event(const Vector<uint8_t> &p_data, Ref<InputEvent> &r_event);
