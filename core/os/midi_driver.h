#pragma once

#include "core/error/error_list.h"
#include "core/input/input_enums.h"
#include "core/typedefs.h"
#include "core/variant/variant.h"

#include <cstdint>

class InputEvent;
template <typename T>
class Ref;

// The base of the platform's MIDI input driver. The platform connects the
// sources and feeds each source's bytes to a parser of its own; the parser
// assembles complete messages and turns each into an input event.
class MIDIDriver {
	static inline MIDIDriver *singleton = nullptr;

protected:
	// The display names of the connected inputs, in connection order.
	PackedStringArray connected_input_names;

public:
	// Where complete messages go as events. Input installs its intake here;
	// with no receiver the events are dropped.
	typedef void (*EventReceiver)(const Ref<InputEvent> &p_event);
	static inline EventReceiver event_receiver = nullptr;

	// Assembles MIDI messages from one source's byte stream: running status,
	// system-exclusive skipping and real-time bytes inside other messages.
	class Parser {
	public:
		enum class StatusByte : uint8_t {
			DATA = 0x00,
			CHANNEL_VOICE = 0x80,
			SYSTEM_EXCLUSIVE = 0xF0,
			SYSTEM_COMMON = 0xF1,
			SYSEX_END = 0xF7,
			REALTIME = 0xF8,
		};

		static StatusByte status_category(uint8_t p_byte);
		static MIDIMessage status_to_msg_type(uint8_t p_status_byte);
		static uint8_t channel_of(uint8_t p_status_byte);
		// The number of data bytes that complete a message of the type.
		static size_t expected_data(MIDIMessage p_msg_type);

		void feed_byte(uint8_t p_byte);

		explicit Parser(int32_t p_device_index) :
				device_index(p_device_index) {}
		virtual ~Parser() {}

	private:
		int32_t device_index = 0;
		uint8_t status_byte = 0;
		uint8_t data_buffer[2] = { 0, 0 };
		uint64_t received_data_len = 0;
		bool skipping_sys_ex = false;
	};

	static MIDIDriver *get_singleton() { return singleton; }

	// Builds the event of one complete message and hands it on.
	static void send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, size_t p_data_len = 0);

	virtual Error open() = 0;
	virtual void close() = 0;

	PackedStringArray get_connected_inputs() const;

	MIDIDriver();
	virtual ~MIDIDriver();
};
