#include "core/io/packet_peer.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/script_virtual_table.h"

#include <atomic>
#include <cstring>

// PacketPeer.

void PacketPeer::set_encode_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 1024, "Max encode buffer must be at least 1024 bytes");
	ERR_FAIL_COND_MSG(p_max_size > 256 * 1024 * 1024, "Max encode buffer cannot exceed 256 MiB");
	encode_buffer_max_size = int(next_power_of_2(uint32_t(p_max_size)));
	encode_buffer.clear();
}

int PacketPeer::get_encode_buffer_max_size() const {
	return encode_buffer_max_size;
}

Error PacketPeer::get_packet_bytes(Vector<uint8_t> &r_buffer) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	Error err = get_packet(&buffer, buffer_size);
	if (err) {
		return err;
	}

	r_buffer.resize(buffer_size);
	if (buffer_size == 0) {
		return OK;
	}
	// A failed allocation must not be written through.
	ERR_FAIL_COND_V(r_buffer.size() != buffer_size, ERR_OUT_OF_MEMORY);
	memcpy(r_buffer.ptrw(), buffer, buffer_size);
	return OK;
}

Error PacketPeer::put_packet_bytes(const Vector<uint8_t> &p_buffer) {
	if (p_buffer.is_empty()) {
		return OK;
	}
	return put_packet(p_buffer.ptr(), p_buffer.size());
}

Error PacketPeer::get_var(Variant &r_variant, bool p_allow_objects) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	Error err = get_packet(&buffer, buffer_size);
	if (err) {
		return err;
	}

	return decode_variant(r_variant, buffer, buffer_size, nullptr, p_allow_objects);
}

Error PacketPeer::put_var(const Variant &p_packet, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_packet, nullptr, len, p_full_objects); // Measure first.
	if (err) {
		return err;
	}

	if (len == 0) {
		return OK;
	}

	ERR_FAIL_COND_V_MSG(len > encode_buffer_max_size, ERR_OUT_OF_MEMORY, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");

	if (unlikely(encode_buffer.size() < len)) {
		// Emptied first so that the old contents are never copied.
		encode_buffer.resize(0);
		encode_buffer.resize(int(next_power_of_2(uint32_t(len))));
		ERR_FAIL_COND_V(encode_buffer.size() < len, ERR_OUT_OF_MEMORY);
	}

	uint8_t *w = encode_buffer.ptrw();
	err = encode_variant(p_packet, w, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to encode Variant.");

	return put_packet(w, len);
}

Variant PacketPeer::_bnd_get_var(bool p_allow_objects) {
	Variant var;
	Error err = get_var(var, p_allow_objects);

	ERR_FAIL_COND_V(err != OK, Variant());
	return var;
}

Error PacketPeer::_put_packet(const Vector<uint8_t> &p_buffer) {
	return put_packet_bytes(p_buffer);
}

Vector<uint8_t> PacketPeer::_get_packet() {
	Vector<uint8_t> raw;
	last_packet_error = get_packet_bytes(raw);
	if (last_packet_error != OK) {
		raw.clear();
	}
	return raw;
}

Error PacketPeer::_get_packet_error() const {
	return last_packet_error;
}

void PacketPeer::_bind_methods() {
	ClassDB::bind_method(make_method_definition("get_var", "allow_objects"), &PacketPeer::_bnd_get_var, false);
	ClassDB::bind_method(make_method_definition("put_var", "var", "full_objects"), &PacketPeer::put_var, false);
	ClassDB::bind_method(make_method_definition("get_packet"), &PacketPeer::_get_packet);
	ClassDB::bind_method(make_method_definition("put_packet", "buffer"), &PacketPeer::_put_packet);
	ClassDB::bind_method(make_method_definition("get_packet_error"), &PacketPeer::_get_packet_error);
	ClassDB::bind_method(make_method_definition("get_available_packet_count"), &PacketPeer::get_available_packet_count);

	ClassDB::bind_method(make_method_definition("get_encode_buffer_max_size"), &PacketPeer::get_encode_buffer_max_size);
	ClassDB::bind_method(make_method_definition("set_encode_buffer_max_size", "max_size"), &PacketPeer::set_encode_buffer_max_size);

	ClassDB::add_property(get_nrtype_static()->get_name(), PropertyInfo(Variant::INT, "encode_buffer_max_size"), "set_encode_buffer_max_size", "get_encode_buffer_max_size");
}

// PacketPeerExtension.

namespace {

// Native pointers reach scripts and extensions as ints holding the address.
const ScriptVirtualRow packet_virtuals[] = {
	{ "_get_packet", SCRIPT_VIRTUAL_ERROR, 0, { { "r_buffer", SCRIPT_VIRTUAL_INT64 }, { "r_buffer_size", SCRIPT_VIRTUAL_INT64 } } },
	{ "_put_packet", SCRIPT_VIRTUAL_ERROR, 0, { { "buffer", SCRIPT_VIRTUAL_INT64 }, { "buffer_size", SCRIPT_VIRTUAL_INT32 } } },
	{ "_get_available_packet_count", SCRIPT_VIRTUAL_INT32, METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED, {} },
	{ "_get_max_packet_size", SCRIPT_VIRTUAL_INT32, METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED, {} },
};
static_assert(std::size(packet_virtuals) == PacketPeerExtension::VIRTUAL_METHOD_COUNT);

// Interned the first time an operation runs.
const StringName &packet_virtual_name(int p_virtual) {
	static const StringName names[] = {
		StringName(packet_virtuals[0].name, true),
		StringName(packet_virtuals[1].name, true),
		StringName(packet_virtuals[2].name, true),
		StringName(packet_virtuals[3].name, true),
	};
	return names[p_virtual];
}

uint64_t address_of(const void *p_pointer) {
	return uint64_t(reinterpret_cast<uintptr_t>(p_pointer));
}

// One flag per virtual, shared by every instance: a missing implementation
// is reported the first time only.
std::atomic<bool> unimplemented_reported[PacketPeerExtension::VIRTUAL_METHOD_COUNT];

} // namespace

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_GET_PACKET], packet_virtuals[VIRTUAL_GET_PACKET], packet_virtual_name(VIRTUAL_GET_PACKET), ret, address_of(r_buffer), address_of(&r_buffer_size))) {
		return Error(int32_t(int64_t(ret)));
	}
	if (!unimplemented_reported[VIRTUAL_GET_PACKET].exchange(true)) {
		WARN_PRINT("PacketPeerExtension::_get_packet_native is unimplemented!");
	}
	return FAILED;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_PUT_PACKET], packet_virtuals[VIRTUAL_PUT_PACKET], packet_virtual_name(VIRTUAL_PUT_PACKET), ret, address_of(p_buffer), int32_t(p_buffer_size))) {
		return Error(int32_t(int64_t(ret)));
	}
	if (!unimplemented_reported[VIRTUAL_PUT_PACKET].exchange(true)) {
		WARN_PRINT("PacketPeerExtension::_put_packet_native is unimplemented!");
	}
	return FAILED;
}

int PacketPeerExtension::get_available_packet_count() const {
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_GET_AVAILABLE_PACKET_COUNT], packet_virtuals[VIRTUAL_GET_AVAILABLE_PACKET_COUNT], packet_virtual_name(VIRTUAL_GET_AVAILABLE_PACKET_COUNT), ret)) {
		return int32_t(int64_t(ret));
	}
	if (!unimplemented_reported[VIRTUAL_GET_AVAILABLE_PACKET_COUNT].exchange(true)) {
		_err_print_text("_nrvirtual__get_available_packet_count_call", __FILE__, __LINE__, "Required virtual method " + String(get_class_name()) + "::" + "_get_available_packet_count" + " must be overridden before calling.");
	}
	return 0;
}

int PacketPeerExtension::get_max_packet_size() const {
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_GET_MAX_PACKET_SIZE], packet_virtuals[VIRTUAL_GET_MAX_PACKET_SIZE], packet_virtual_name(VIRTUAL_GET_MAX_PACKET_SIZE), ret)) {
		return int32_t(int64_t(ret));
	}
	if (!unimplemented_reported[VIRTUAL_GET_MAX_PACKET_SIZE].exchange(true)) {
		_err_print_text("_nrvirtual__get_max_packet_size_call", __FILE__, __LINE__, "Required virtual method " + String(get_class_name()) + "::" + "_get_max_packet_size" + " must be overridden before calling.");
	}
	return 0;
}

void PacketPeerExtension::_bind_methods() {
	bind_script_virtuals(get_nrtype_static()->get_name(), packet_virtuals, std::size(packet_virtuals));
}

// PacketPeerStream.

namespace {

// Exponent of the ring and buffer sizes. Beyond 2^30 the 32-bit sizes of the
// ring and the buffers overflow, so larger settings are refused.
int packet_peer_stream_buffer_po2() {
	constexpr int default_po2 = 16;
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting("network/limits/packet_peer_stream/max_buffer_po2")) {
		return default_po2;
	}
	const int po2 = int(GLOBAL_GET("network/limits/packet_peer_stream/max_buffer_po2"));
	ERR_FAIL_COND_V_MSG(po2 < 0 || po2 > 30, default_po2, "The packet stream buffer exponent must be between 0 and 30.");
	return po2;
}

// Exponent of the power of two not below p_size (treated as unsigned);
// -1 when it does not fit below 2^31.
int po2_exponent_for(int64_t p_size) {
	if (p_size <= 1) {
		return 0;
	}
	int exp = 0;
	while ((int64_t(1) << exp) < p_size) {
		exp++;
	}
	return exp > 30 ? -1 : exp;
}

} // namespace

PacketPeerStream::PacketPeerStream() {
	const int po2 = packet_peer_stream_buffer_po2();
	ring_buffer.resize(po2);
	input_buffer.resize(1 << po2);
	output_buffer.resize(1 << po2);
}

Error PacketPeerStream::_poll_buffer() const {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);

	int read = 0;
	ERR_FAIL_COND_V(input_buffer.size() < ring_buffer.space_left(), ERR_UNAVAILABLE);
	Error err = peer->get_partial_data(input_buffer.ptrw(), ring_buffer.space_left(), read);
	if (err) {
		return err;
	}
	if (read == 0) {
		return OK;
	}

	int w = ring_buffer.write(input_buffer.ptr(), read);
	ERR_FAIL_COND_V(w != read, ERR_BUG);

	return OK;
}

int PacketPeerStream::get_available_packet_count() const {
	_poll_buffer();

	uint32_t remaining = ring_buffer.data_left();

	int ofs = 0;
	int count = 0;

	while (remaining >= 4) {
		uint8_t lbuf[4];
		ring_buffer.copy(lbuf, ofs, 4);
		uint32_t len = decode_uint32(lbuf);
		remaining -= 4;
		ofs += 4;
		if (len > remaining) {
			break;
		}
		remaining -= len;
		ofs += len;
		count++;
	}

	return count;
}

Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_poll_buffer();

	int remaining = ring_buffer.data_left();
	ERR_FAIL_COND_V(remaining < 4, ERR_UNAVAILABLE);
	uint8_t lbuf[4];
	ring_buffer.copy(lbuf, 0, 4);
	remaining -= 4;
	uint32_t len = decode_uint32(lbuf);
	// The length is unsigned on the wire: one with its top bit set must read
	// as larger than anything buffered, not as a negative number.
	if (unlikely(len > uint32_t(remaining))) {
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"remaining < (int)len\" is true. Returning: ERR_UNAVAILABLE");
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V(input_buffer.size() < (int)len, ERR_UNAVAILABLE);
	ring_buffer.read(lbuf, 4); // Skip the prefix.
	ring_buffer.read(input_buffer.ptrw(), len);

	*r_buffer = input_buffer.ptr();
	r_buffer_size = len;
	return OK;
}

Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	Error err = _poll_buffer();
	if (err != OK) {
		return err;
	}

	if (p_buffer_size == 0) {
		return OK;
	}

	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_buffer_size + 4 > output_buffer.size(), ERR_INVALID_PARAMETER);

	encode_uint32(p_buffer_size, output_buffer.ptrw());
	uint8_t *dst = &output_buffer.ptrw()[4];
	memcpy(dst, p_buffer, p_buffer_size);

	return peer->put_data(output_buffer.ptr(), p_buffer_size + 4);
}

int PacketPeerStream::get_max_packet_size() const {
	return output_buffer.size();
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
	if (p_peer.ptr() != peer.ptr()) {
		// Partial frames of the old stream must not mix with the new one.
		ring_buffer.discard_all();
	}

	peer = p_peer;
}

Ref<StreamPeer> PacketPeerStream::get_stream_peer() const {
	return peer;
}

void PacketPeerStream::set_input_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
	// Resizing could cause loss of data.
	ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
	const int po2 = po2_exponent_for(int64_t(p_max_size) + 4);
	ERR_FAIL_COND_MSG(po2 < 0, "Max size of input buffer size cannot exceed 2^30 - 4 bytes.");
	ring_buffer.resize(po2);
	input_buffer.resize(1 << po2);
}

int PacketPeerStream::get_input_buffer_max_size() const {
	return input_buffer.size() - 4;
}

void PacketPeerStream::set_output_buffer_max_size(int p_max_size) {
	// The sum is rounded as an unsigned 32-bit number: -3, -2 and -1 give 1,
	// 2 and 4 bytes, -4 and below nothing.
	const uint32_t size = next_power_of_2(uint32_t(int64_t(p_max_size) + 4));
	ERR_FAIL_COND_MSG(size > (1u << 30), "Max size of output buffer size cannot exceed 2^30 - 4 bytes.");
	output_buffer.resize(int(size));
}

int PacketPeerStream::get_output_buffer_max_size() const {
	return output_buffer.size() - 4;
}

void PacketPeerStream::_bind_methods() {
	ClassDB::bind_method(make_method_definition("set_stream_peer", "peer"), &PacketPeerStream::set_stream_peer);
	ClassDB::bind_method(make_method_definition("get_stream_peer"), &PacketPeerStream::get_stream_peer);
	ClassDB::bind_method(make_method_definition("set_input_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_input_buffer_max_size);
	ClassDB::bind_method(make_method_definition("set_output_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_output_buffer_max_size);
	ClassDB::bind_method(make_method_definition("get_input_buffer_max_size"), &PacketPeerStream::get_input_buffer_max_size);
	ClassDB::bind_method(make_method_definition("get_output_buffer_max_size"), &PacketPeerStream::get_output_buffer_max_size);

	const StringName class_name = get_nrtype_static()->get_name();
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size", "get_input_buffer_max_size");
	ClassDB::add_property(class_name, PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size", "get_output_buffer_max_size");
	ClassDB::add_property(class_name, PropertyInfo(Variant::OBJECT, "stream_peer", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_stream_peer", "get_stream_peer");
}
