#include "core/input/input_event_codec.h"

#include "core/error/error_macros.h"
#include "core/input/input_event.h"
#include "core/variant/variant.h"

#include <cstring>

namespace {

constexpr uint8_t FLAG_SHIFT = 1 << 0;
constexpr uint8_t FLAG_CTRL = 1 << 1;
constexpr uint8_t FLAG_ALT = 1 << 2;
constexpr uint8_t FLAG_META = 1 << 3;
constexpr uint8_t FLAG_ECHO = 1 << 4;
constexpr uint8_t FLAG_PRESSED = 1 << 5;
constexpr uint8_t FLAG_DOUBLE_CLICK = 1 << 6;
constexpr uint8_t FLAG_PEN_INVERTED = 1 << 7;

constexpr int KEY_RECORD_SIZE = 19;
constexpr int MOUSE_BUTTON_RECORD_SIZE = 12;
constexpr int MOUSE_MOTION_RECORD_SIZE = 31;
constexpr int JOYPAD_MOTION_RECORD_SIZE = 14;
constexpr int JOYPAD_BUTTON_RECORD_SIZE = 11;
constexpr int MAGNIFY_GESTURE_RECORD_SIZE = 14;
constexpr int PAN_GESTURE_RECORD_SIZE = 18;

// The record size of a kind code, or 0 for a kind without a record.
int _record_size(int32_t p_type) {
	switch (p_type) {
		case INPUT_EVENT_TYPE_KEY:
			return KEY_RECORD_SIZE;
		case INPUT_EVENT_TYPE_MOUSE_BUTTON:
			return MOUSE_BUTTON_RECORD_SIZE;
		case INPUT_EVENT_TYPE_MOUSE_MOTION:
			return MOUSE_MOTION_RECORD_SIZE;
		case INPUT_EVENT_TYPE_JOYPAD_MOTION:
			return JOYPAD_MOTION_RECORD_SIZE;
		case INPUT_EVENT_TYPE_JOYPAD_BUTTON:
			return JOYPAD_BUTTON_RECORD_SIZE;
		case INPUT_EVENT_TYPE_MAGNIFY_GESTURE:
			return MAGNIFY_GESTURE_RECORD_SIZE;
		case INPUT_EVENT_TYPE_PAN_GESTURE:
			return PAN_GESTURE_RECORD_SIZE;
		default:
			return 0;
	}
}

// Writes little-endian fields at a moving offset; the buffer is sized for
// the record beforehand.
class RecordWriter {
	uint8_t *data;
	int offset = 0;

public:
	explicit RecordWriter(uint8_t *p_data) :
			data(p_data) {}

	void put_u8(uint8_t p_value) { data[offset++] = p_value; }
	void put_u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			data[offset++] = uint8_t(p_value >> (8 * i));
		}
	}
	void put_u64(uint64_t p_value) {
		for (int i = 0; i < 8; i++) {
			data[offset++] = uint8_t(p_value >> (8 * i));
		}
	}
	void put_f32(float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, sizeof(bits));
		put_u32(bits);
	}
	void put_vector2(const Vector2 &p_value) {
		put_f32(float(p_value.x));
		put_f32(float(p_value.y));
	}
	void put_device(int32_t p_device) {
		// Sign-extended, so that -1 (every device) reads back as -1.
		put_u64(uint64_t(int64_t(p_device)));
	}
};

// Reads little-endian fields at fixed offsets; the caller has checked that
// the record is complete.
class RecordReader {
	const uint8_t *data;

public:
	explicit RecordReader(const uint8_t *p_data) :
			data(p_data) {}

	uint8_t u8(int p_offset) const { return data[p_offset]; }
	uint32_t u32(int p_offset) const {
		uint32_t value = 0;
		for (int i = 0; i < 4; i++) {
			value |= uint32_t(data[p_offset + i]) << (8 * i);
		}
		return value;
	}
	int32_t i32(int p_offset) const { return int32_t(u32(p_offset)); }
	float f32(int p_offset) const {
		const uint32_t bits = u32(p_offset);
		float value;
		memcpy(&value, &bits, sizeof(value));
		return value;
	}
	Vector2 vector2(int p_offset) const { return Vector2(f32(p_offset), f32(p_offset + 4)); }
};

uint8_t _modifier_flags(const InputEventWithModifiers &p_event) {
	uint8_t flags = 0;
	if (p_event.is_shift_pressed()) {
		flags |= FLAG_SHIFT;
	}
	if (p_event.is_ctrl_pressed()) {
		flags |= FLAG_CTRL;
	}
	if (p_event.is_alt_pressed()) {
		flags |= FLAG_ALT;
	}
	if (p_event.is_meta_pressed()) {
		flags |= FLAG_META;
	}
	return flags;
}

void _apply_modifier_flags(InputEventWithModifiers &r_event, uint8_t p_flags) {
	r_event.set_shift_pressed(p_flags & FLAG_SHIFT);
	r_event.set_ctrl_pressed(p_flags & FLAG_CTRL);
	r_event.set_alt_pressed(p_flags & FLAG_ALT);
	r_event.set_meta_pressed(p_flags & FLAG_META);
}

} // namespace

bool encode_input_event(const Ref<InputEvent> &p_event, Vector<uint8_t> &r_data) {
	ERR_FAIL_COND_V(p_event.is_null(), false);

	const int32_t type = p_event->get_type_code();
	const int size = _record_size(type);
	if (size == 0) {
		return false;
	}

	// Resizing first keeps any other array that shared the storage intact.
	r_data.resize(size);
	RecordWriter writer(r_data.ptrw());
	writer.put_u8(uint8_t(type));

	switch (type) {
		case INPUT_EVENT_TYPE_KEY: {
			Ref<InputEventKey> key = p_event;
			uint8_t flags = _modifier_flags(*key);
			if (key->is_echo()) {
				flags |= FLAG_ECHO;
			}
			if (key->is_pressed()) {
				flags |= FLAG_PRESSED;
			}
			writer.put_u8(flags);
			writer.put_u32(uint32_t(key->get_keycode()));
			writer.put_u32(uint32_t(key->get_physical_keycode()));
			writer.put_u32(uint32_t(key->get_key_label()));
			writer.put_u32(uint32_t(key->get_unicode()));
			writer.put_u8(uint8_t(key->get_location()));
		} break;
		case INPUT_EVENT_TYPE_MOUSE_BUTTON: {
			Ref<InputEventMouseButton> mb = p_event;
			uint8_t flags = _modifier_flags(*mb);
			if (mb->is_pressed()) {
				flags |= FLAG_PRESSED;
			}
			if (mb->is_double_click()) {
				flags |= FLAG_DOUBLE_CLICK;
			}
			writer.put_u8(flags);
			writer.put_u8(uint8_t(mb->get_button_index()));
			writer.put_vector2(mb->get_position());
			writer.put_u8(uint8_t(int64_t(mb->get_button_mask())));
		} break;
		case INPUT_EVENT_TYPE_MOUSE_MOTION: {
			Ref<InputEventMouseMotion> mm = p_event;
			uint8_t flags = _modifier_flags(*mm);
			if (mm->get_pen_inverted()) {
				flags |= FLAG_PEN_INVERTED;
			}
			writer.put_u8(flags);
			writer.put_vector2(mm->get_position());
			writer.put_f32(mm->get_pressure());
			writer.put_vector2(mm->get_tilt());
			writer.put_vector2(mm->get_relative());
			writer.put_u8(uint8_t(int64_t(mm->get_button_mask())));
		} break;
		case INPUT_EVENT_TYPE_JOYPAD_MOTION: {
			Ref<InputEventJoypadMotion> jm = p_event;
			writer.put_device(jm->get_device());
			writer.put_u8(uint8_t(jm->get_axis()));
			writer.put_f32(jm->get_axis_value());
		} break;
		case INPUT_EVENT_TYPE_JOYPAD_BUTTON: {
			Ref<InputEventJoypadButton> jb = p_event;
			writer.put_u8(jb->is_pressed() ? FLAG_PRESSED : 0);
			writer.put_device(jb->get_device());
			writer.put_u8(uint8_t(jb->get_button_index()));
		} break;
		case INPUT_EVENT_TYPE_MAGNIFY_GESTURE: {
			Ref<InputEventMagnifyGesture> mg = p_event;
			writer.put_u8(_modifier_flags(*mg));
			writer.put_vector2(mg->get_position());
			writer.put_f32(mg->get_factor());
		} break;
		case INPUT_EVENT_TYPE_PAN_GESTURE: {
			Ref<InputEventPanGesture> pg = p_event;
			writer.put_u8(_modifier_flags(*pg));
			writer.put_vector2(pg->get_position());
			writer.put_vector2(pg->get_delta());
		} break;
		default:
			break;
	}
	return true;
}

void decode_input_event(const Vector<uint8_t> &p_data, Ref<InputEvent> &r_event) {
	ERR_FAIL_COND_MSG(p_data.is_empty(), "Empty input event record.");

	const uint8_t type = p_data[0];
	const int size = _record_size(type);
	if (size == 0) {
		WARN_PRINT(vformat("Unknown event type %d.", int(type)));
		return;
	}
	ERR_FAIL_COND_MSG(p_data.size() < size, vformat("Input event record of type %d is %d bytes long, expected %d.", int(type), p_data.size(), size));

	const RecordReader reader(p_data.ptr());
	switch (type) {
		case INPUT_EVENT_TYPE_KEY: {
			Ref<InputEventKey> key;
			key.instantiate();
			const uint8_t flags = reader.u8(1);
			_apply_modifier_flags(*key, flags);
			key->set_echo(flags & FLAG_ECHO);
			key->set_pressed(flags & FLAG_PRESSED);
			key->set_keycode(Key(reader.u32(2)));
			key->set_physical_keycode(Key(reader.u32(6)));
			key->set_key_label(Key(reader.u32(10)));
			key->set_unicode(char32_t(reader.u32(14)));
			key->set_location(KeyLocation(reader.u8(18)));
			r_event = key;
		} break;
		case INPUT_EVENT_TYPE_MOUSE_BUTTON: {
			Ref<InputEventMouseButton> mb;
			mb.instantiate();
			const uint8_t flags = reader.u8(1);
			_apply_modifier_flags(*mb, flags);
			mb->set_pressed(flags & FLAG_PRESSED);
			mb->set_double_click(flags & FLAG_DOUBLE_CLICK);
			mb->set_button_index(MouseButton(reader.u8(2)));
			const Vector2 position = reader.vector2(3);
			mb->set_position(position);
			mb->set_global_position(position);
			mb->set_button_mask(BitField<MouseButtonMask>(int64_t(reader.u8(11))));
			r_event = mb;
		} break;
		case INPUT_EVENT_TYPE_MOUSE_MOTION: {
			Ref<InputEventMouseMotion> mm;
			mm.instantiate();
			const uint8_t flags = reader.u8(1);
			_apply_modifier_flags(*mm, flags);
			mm->set_pen_inverted(flags & FLAG_PEN_INVERTED);
			const Vector2 position = reader.vector2(2);
			mm->set_position(position);
			mm->set_global_position(position);
			mm->set_pressure(reader.f32(10));
			mm->set_tilt(reader.vector2(14));
			const Vector2 relative = reader.vector2(22);
			mm->set_relative(relative);
			mm->set_screen_relative(relative);
			mm->set_button_mask(BitField<MouseButtonMask>(int64_t(reader.u8(30))));
			r_event = mm;
		} break;
		case INPUT_EVENT_TYPE_JOYPAD_MOTION: {
			Ref<InputEventJoypadMotion> jm;
			jm.instantiate();
			jm->set_device(reader.i32(1));
			jm->set_axis(JoyAxis(reader.u8(9)));
			jm->set_axis_value(reader.f32(10));
			r_event = jm;
		} break;
		case INPUT_EVENT_TYPE_JOYPAD_BUTTON: {
			Ref<InputEventJoypadButton> jb;
			jb.instantiate();
			jb->set_pressed(reader.u8(1) & FLAG_PRESSED);
			jb->set_device(reader.i32(2));
			jb->set_button_index(JoyButton(reader.u8(10)));
			r_event = jb;
		} break;
		case INPUT_EVENT_TYPE_MAGNIFY_GESTURE: {
			Ref<InputEventMagnifyGesture> mg;
			mg.instantiate();
			_apply_modifier_flags(*mg, reader.u8(1));
			mg->set_position(reader.vector2(2));
			mg->set_factor(reader.f32(10));
			r_event = mg;
		} break;
		case INPUT_EVENT_TYPE_PAN_GESTURE: {
			Ref<InputEventPanGesture> pg;
			pg.instantiate();
			_apply_modifier_flags(*pg, reader.u8(1));
			pg->set_position(reader.vector2(2));
			pg->set_delta(reader.vector2(10));
			r_event = pg;
		} break;
		default:
			break;
	}
}
