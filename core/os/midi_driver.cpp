#include "core/os/midi_driver.h"

#include "core/input/input_event.h"

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

PackedStringArray MIDIDriver::get_connected_inputs() const {
	return connected_input_names;
}

MIDIDriver::Parser::StatusByte MIDIDriver::Parser::status_category(uint8_t p_byte) {
	if (p_byte >= 0xF8) {
		return StatusByte::REALTIME;
	} else if (p_byte == 0xF7) {
		return StatusByte::SYSEX_END;
	} else if (p_byte >= 0xF1) {
		return StatusByte::SYSTEM_COMMON;
	} else if (p_byte == 0xF0) {
		return StatusByte::SYSTEM_EXCLUSIVE;
	} else if (p_byte >= 0x80) {
		return StatusByte::CHANNEL_VOICE;
	}
	return StatusByte::DATA;
}

MIDIMessage MIDIDriver::Parser::status_to_msg_type(uint8_t p_status_byte) {
	if (p_status_byte & 0x80) {
		if (p_status_byte < 0xF0) {
			return MIDIMessage(p_status_byte >> 4);
		}
		return MIDIMessage(p_status_byte);
	}
	return MIDIMessage::NONE;
}

uint8_t MIDIDriver::Parser::channel_of(uint8_t p_status_byte) {
	if (p_status_byte >= 0x80 && p_status_byte < 0xF0) {
		return p_status_byte & 0x0F;
	}
	return 0;
}

size_t MIDIDriver::Parser::expected_data(MIDIMessage p_msg_type) {
	switch (p_msg_type) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
		case MIDIMessage::AFTERTOUCH:
		case MIDIMessage::CONTROL_CHANGE:
		case MIDIMessage::PITCH_BEND:
		case MIDIMessage::SONG_POSITION_POINTER:
			return 2;
		case MIDIMessage::PROGRAM_CHANGE:
		case MIDIMessage::CHANNEL_PRESSURE:
		case MIDIMessage::QUARTER_FRAME:
		case MIDIMessage::SONG_SELECT:
			return 1;
		default:
			return 0;
	}
}

void MIDIDriver::Parser::feed_byte(uint8_t p_byte) {
	switch (status_category(p_byte)) {
		case StatusByte::REALTIME:
			// Real-time bytes may interleave with another message's bytes;
			// they leave the message being assembled alone.
			send_event(device_index, p_byte);
			break;

		case StatusByte::SYSTEM_EXCLUSIVE:
			status_byte = p_byte;
			skipping_sys_ex = true;
			break;

		case StatusByte::SYSEX_END:
			status_byte = 0;
			skipping_sys_ex = false;
			break;

		case StatusByte::CHANNEL_VOICE:
		case StatusByte::SYSTEM_COMMON: {
			skipping_sys_ex = false;
			received_data_len = 0;
			status_byte = 0;
			const MIDIMessage msg = status_to_msg_type(p_byte);
			if ((msg >= MIDIMessage::NOTE_OFF && msg <= MIDIMessage::PITCH_BEND) ||
					(msg >= MIDIMessage::QUARTER_FRAME && msg <= MIDIMessage::SONG_SELECT)) {
				status_byte = p_byte;
			} else {
				// Complete in themselves.
				send_event(device_index, p_byte);
			}
		} break;

		case StatusByte::DATA: {
			if (skipping_sys_ex) {
				break;
			}
			const size_t expected = expected_data(status_to_msg_type(status_byte));
			if (expected == 0 || received_data_len >= expected) {
				break;
			}
			data_buffer[received_data_len] = p_byte;
			received_data_len++;
			if (received_data_len == expected) {
				send_event(device_index, status_byte, data_buffer, expected);
				received_data_len = 0;
				// A channel status stays as running status; system messages
				// do not repeat.
				if (status_byte >= 0xF0) {
					status_byte = 0;
				}
			}
		} break;
	}
}

void MIDIDriver::send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data, size_t p_data_len) {
	const MIDIMessage msg = Parser::status_to_msg_type(p_status);
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));

	Ref<InputEventMIDI> event;
	event.instantiate();
	event->set_device(p_device_index);
	event->set_channel(Parser::channel_of(p_status));
	event->set_message(msg);
	switch (msg) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
			event->set_pitch(p_data[0]);
			event->set_velocity(p_data[1]);
			break;
		case MIDIMessage::AFTERTOUCH:
			event->set_pitch(p_data[0]);
			event->set_pressure(p_data[1]);
			break;
		case MIDIMessage::CONTROL_CHANGE:
			event->set_controller_number(p_data[0]);
			event->set_controller_value(p_data[1]);
			break;
		case MIDIMessage::PROGRAM_CHANGE:
			event->set_instrument(p_data[0]);
			break;
		case MIDIMessage::CHANNEL_PRESSURE:
			event->set_pressure(p_data[0]);
			break;
		case MIDIMessage::PITCH_BEND:
			event->set_pitch((p_data[1] << 7) | p_data[0]);
			break;
		default:
			break;
	}

	if (event_receiver) {
		event_receiver(event);
	}
}
