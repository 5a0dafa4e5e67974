#include "core/io/stream_peer.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/script_virtual_table.h"

#include <atomic>
#include <cstring>

namespace {

// Bytes of a fixed-width value in the stream's byte order.
template <typename T>
void encode_ordered(T p_value, uint8_t *r_bytes, bool p_big_endian) {
	uint64_t bits = 0;
	static_assert(sizeof(T) <= sizeof(bits));
	memcpy(&bits, &p_value, sizeof(T));
	for (size_t i = 0; i < sizeof(T); i++) {
		const uint8_t byte = uint8_t(bits >> (8 * i));
		r_bytes[p_big_endian ? sizeof(T) - 1 - i : i] = byte;
	}
}

template <typename T>
T decode_ordered(const uint8_t *p_bytes, bool p_big_endian) {
	uint64_t bits = 0;
	for (size_t i = 0; i < sizeof(T); i++) {
		const uint8_t byte = p_bytes[p_big_endian ? sizeof(T) - 1 - i : i];
		bits |= uint64_t(byte) << (8 * i);
	}
	T value;
	memcpy(&value, &bits, sizeof(T));
	return value;
}

// One fixed-width value through the peer; a failed read leaves the zeroed
// buffer, so it yields zero.
template <typename T>
void put_ordered(StreamPeer *p_peer, T p_value, bool p_big_endian) {
	uint8_t buf[sizeof(T)];
	encode_ordered(p_value, buf, p_big_endian);
	p_peer->put_data(buf, sizeof(T));
}

template <typename T>
T get_ordered(StreamPeer *p_peer, bool p_big_endian) {
	uint8_t buf[sizeof(T)] = {};
	p_peer->get_data(buf, sizeof(T));
	return decode_ordered<T>(buf, p_big_endian);
}

// To binary16 by truncation: magnitudes from 65536 up become infinity,
// magnitudes below the smallest normal half become +0.
uint16_t float_to_half(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
	const uint32_t exponent = (bits >> 23) & 0xff;
	const uint32_t mantissa = bits & 0x7fffff;
	if (exponent >= 143) {
		if (exponent == 255 && mantissa != 0) {
			return sign | 0x7fff;
		}
		return sign | 0x7c00;
	}
	if (exponent <= 112) {
		return 0;
	}
	return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}

// The exact widening of a binary16 value, subnormals and NaN payloads kept.
float half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1f;
	uint32_t mantissa = p_half & 0x3ff;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | (255u << 23) | (mantissa << 13);
	} else if (exponent != 0) {
		bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
	} else if (mantissa == 0) {
		bits = sign;
	} else {
		uint32_t shifts = 0;
		while (!(mantissa & 0x400)) {
			mantissa <<= 1;
			shifts++;
		}
		bits = sign | ((113 - shifts) << 23) | ((mantissa & 0x3ff) << 13);
	}
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

} // namespace

// StreamPeer.

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	const int len = p_data.size();
	if (len == 0) {
		return OK;
	}
	return put_data(p_data.ptr(), len);
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	Array ret;
	const int len = p_data.size();
	if (len == 0) {
		ret.push_back(OK);
		ret.push_back(0);
		return ret;
	}

	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), len, sent);
	if (err != OK) {
		sent = 0;
	}
	ret.push_back(err);
	ret.push_back(sent);
	return ret;
}

Array StreamPeer::_get_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (data.resize_initialized(p_bytes) != OK) {
		ret.push_back(ERR_OUT_OF_MEMORY);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}

	const Error err = get_data(data.ptrw(), p_bytes);
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

Array StreamPeer::_get_partial_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (data.resize_initialized(p_bytes) != OK) {
		ret.push_back(ERR_OUT_OF_MEMORY);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}

	int received = 0;
	const Error err = get_partial_data(data.ptrw(), p_bytes, received);
	if (err != OK) {
		ret.push_back(err);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	if (received != data.size()) {
		data.resize(received);
	}
	ret.push_back(OK);
	ret.push_back(data);
	return ret;
}

void StreamPeer::set_big_endian(bool p_big_endian) {
	big_endian = p_big_endian;
}

bool StreamPeer::is_big_endian_enabled() const {
	return big_endian;
}

void StreamPeer::put_8(int8_t p_val) {
	put_data(reinterpret_cast<const uint8_t *>(&p_val), 1);
}

void StreamPeer::put_u8(uint8_t p_val) {
	put_data(&p_val, 1);
}

void StreamPeer::put_16(int16_t p_val) {
	put_ordered(this, p_val, big_endian);
}

void StreamPeer::put_u16(uint16_t p_val) {
	put_ordered(this, p_val, big_endian);
}

void StreamPeer::put_32(int32_t p_val) {
	put_ordered(this, p_val, big_endian);
}

void StreamPeer::put_u32(uint32_t p_val) {
	put_ordered(this, p_val, big_endian);
}

void StreamPeer::put_64(int64_t p_val) {
	put_ordered(this, p_val, big_endian);
}

void StreamPeer::put_u64(uint64_t p_val) {
	put_ordered(this, p_val, big_endian);
}

void StreamPeer::put_half(float p_val) {
	put_ordered(this, float_to_half(p_val), big_endian);
}

void StreamPeer::put_float(float p_val) {
	put_ordered(this, p_val, big_endian);
}

void StreamPeer::put_double(double p_val) {
	put_ordered(this, p_val, big_endian);
}

void StreamPeer::put_string(const String &p_string) {
	const CharBuffer cs = p_string.to_ascii();
	put_u32(cs.length());
	put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
}

void StreamPeer::put_utf8_string(const String &p_string) {
	const CharBuffer cs = p_string.to_utf8();
	put_u32(cs.length());
	put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
}

void StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
	int len = 0;
	Vector<uint8_t> buf;
	encode_variant(p_variant, nullptr, len, p_full_objects);
	buf.resize(len);
	put_32(len);
	encode_variant(p_variant, buf.ptrw(), len, p_full_objects);
	put_data(buf.ptr(), buf.size());
}

// Reads start from a zeroed buffer, so a failed read yields zero.

uint8_t StreamPeer::get_u8() {
	uint8_t buf[1] = {};
	get_data(buf, 1);
	return buf[0];
}

int8_t StreamPeer::get_8() {
	uint8_t buf[1] = {};
	get_data(buf, 1);
	return int8_t(buf[0]);
}

uint16_t StreamPeer::get_u16() {
	return get_ordered<uint16_t>(this, big_endian);
}

int16_t StreamPeer::get_16() {
	return get_ordered<int16_t>(this, big_endian);
}

uint32_t StreamPeer::get_u32() {
	return get_ordered<uint32_t>(this, big_endian);
}

int32_t StreamPeer::get_32() {
	return get_ordered<int32_t>(this, big_endian);
}

uint64_t StreamPeer::get_u64() {
	return get_ordered<uint64_t>(this, big_endian);
}

int64_t StreamPeer::get_64() {
	return get_ordered<int64_t>(this, big_endian);
}

float StreamPeer::get_half() {
	return half_to_float(get_ordered<uint16_t>(this, big_endian));
}

float StreamPeer::get_float() {
	return get_ordered<float>(this, big_endian);
}

double StreamPeer::get_double() {
	return get_ordered<double>(this, big_endian);
}

String StreamPeer::get_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	Vector<char> buf;
	// The extra byte terminates the text; counted in 64 bits so that the
	// largest prefix cannot overflow.
	Error err = buf.resize(int64_t(p_bytes) + 1);
	ERR_FAIL_COND_V(err != OK, String());
	err = get_data(reinterpret_cast<uint8_t *>(buf.ptrw()), p_bytes);
	ERR_FAIL_COND_V(err != OK, String());
	buf.ptrw()[p_bytes] = 0;

	// One character per byte, up to the first zero byte.
	String ret;
	ret.append_latin1(buf.ptr());
	return ret;
}

String StreamPeer::get_utf8_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	Vector<uint8_t> buf;
	Error err = buf.resize(p_bytes);
	ERR_FAIL_COND_V(err != OK, String());
	err = get_data(buf.ptrw(), p_bytes);
	ERR_FAIL_COND_V(err != OK, String());

	String ret;
	ret.append_utf8(reinterpret_cast<const char *>(buf.ptr()), buf.size());
	return ret;
}

Variant StreamPeer::get_var(bool p_allow_objects) {
	const int len = get_32();
	Vector<uint8_t> var;
	Error err = var.resize(len);
	ERR_FAIL_COND_V(err != OK, Variant());
	err = get_data(var.ptrw(), len);
	ERR_FAIL_COND_V(err != OK, Variant());

	Variant ret;
	err = decode_variant(ret, var.ptr(), len, nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");

	return ret;
}

void StreamPeer::_bind_methods() {
	ClassDB::bind_method(make_method_definition("put_data", "data"), &StreamPeer::_put_data);
	ClassDB::bind_method(make_method_definition("put_partial_data", "data"), &StreamPeer::_put_partial_data);

	ClassDB::bind_method(make_method_definition("get_data", "bytes"), &StreamPeer::_get_data);
	ClassDB::bind_method(make_method_definition("get_partial_data", "bytes"), &StreamPeer::_get_partial_data);

	ClassDB::bind_method(make_method_definition("get_available_bytes"), &StreamPeer::get_available_bytes);

	ClassDB::bind_method(make_method_definition("set_big_endian", "enable"), &StreamPeer::set_big_endian);
	ClassDB::bind_method(make_method_definition("is_big_endian_enabled"), &StreamPeer::is_big_endian_enabled);

	ClassDB::bind_method(make_method_definition("put_8", "value"), &StreamPeer::put_8);
	ClassDB::bind_method(make_method_definition("put_u8", "value"), &StreamPeer::put_u8);
	ClassDB::bind_method(make_method_definition("put_16", "value"), &StreamPeer::put_16);
	ClassDB::bind_method(make_method_definition("put_u16", "value"), &StreamPeer::put_u16);
	ClassDB::bind_method(make_method_definition("put_32", "value"), &StreamPeer::put_32);
	ClassDB::bind_method(make_method_definition("put_u32", "value"), &StreamPeer::put_u32);
	ClassDB::bind_method(make_method_definition("put_64", "value"), &StreamPeer::put_64);
	ClassDB::bind_method(make_method_definition("put_u64", "value"), &StreamPeer::put_u64);
	ClassDB::bind_method(make_method_definition("put_half", "value"), &StreamPeer::put_half);
	ClassDB::bind_method(make_method_definition("put_float", "value"), &StreamPeer::put_float);
	ClassDB::bind_method(make_method_definition("put_double", "value"), &StreamPeer::put_double);
	ClassDB::bind_method(make_method_definition("put_string", "value"), &StreamPeer::put_string);
	ClassDB::bind_method(make_method_definition("put_utf8_string", "value"), &StreamPeer::put_utf8_string);
	ClassDB::bind_method(make_method_definition("put_var", "value", "full_objects"), &StreamPeer::put_var, false);

	ClassDB::bind_method(make_method_definition("get_8"), &StreamPeer::get_8);
	ClassDB::bind_method(make_method_definition("get_u8"), &StreamPeer::get_u8);
	ClassDB::bind_method(make_method_definition("get_16"), &StreamPeer::get_16);
	ClassDB::bind_method(make_method_definition("get_u16"), &StreamPeer::get_u16);
	ClassDB::bind_method(make_method_definition("get_32"), &StreamPeer::get_32);
	ClassDB::bind_method(make_method_definition("get_u32"), &StreamPeer::get_u32);
	ClassDB::bind_method(make_method_definition("get_64"), &StreamPeer::get_64);
	ClassDB::bind_method(make_method_definition("get_u64"), &StreamPeer::get_u64);
	ClassDB::bind_method(make_method_definition("get_half"), &StreamPeer::get_half);
	ClassDB::bind_method(make_method_definition("get_float"), &StreamPeer::get_float);
	ClassDB::bind_method(make_method_definition("get_double"), &StreamPeer::get_double);
	ClassDB::bind_method(make_method_definition("get_string", "bytes"), &StreamPeer::get_string, -1);
	ClassDB::bind_method(make_method_definition("get_utf8_string", "bytes"), &StreamPeer::get_utf8_string, -1);
	ClassDB::bind_method(make_method_definition("get_var", "allow_objects"), &StreamPeer::get_var, false);

	ClassDB::add_property(get_nrtype_static()->get_name(), PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}

// StreamPeerExtension.

namespace {

// Native pointers reach scripts and extensions as ints holding the address.
const ScriptVirtualRow stream_virtuals[] = {
	{ "_get_data", SCRIPT_VIRTUAL_ERROR, 0, { { "r_buffer", SCRIPT_VIRTUAL_INT64 }, { "r_bytes", SCRIPT_VIRTUAL_INT32 }, { "r_received", SCRIPT_VIRTUAL_INT64 } } },
	{ "_get_partial_data", SCRIPT_VIRTUAL_ERROR, 0, { { "r_buffer", SCRIPT_VIRTUAL_INT64 }, { "r_bytes", SCRIPT_VIRTUAL_INT32 }, { "r_received", SCRIPT_VIRTUAL_INT64 } } },
	{ "_put_data", SCRIPT_VIRTUAL_ERROR, 0, { { "data", SCRIPT_VIRTUAL_INT64 }, { "bytes", SCRIPT_VIRTUAL_INT32 }, { "r_sent", SCRIPT_VIRTUAL_INT64 } } },
	{ "_put_partial_data", SCRIPT_VIRTUAL_ERROR, 0, { { "data", SCRIPT_VIRTUAL_INT64 }, { "bytes", SCRIPT_VIRTUAL_INT32 }, { "r_sent", SCRIPT_VIRTUAL_INT64 } } },
	{ "_get_available_bytes", SCRIPT_VIRTUAL_INT32, METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED, {} },
};
static_assert(std::size(stream_virtuals) == StreamPeerExtension::VIRTUAL_METHOD_COUNT);

const StringName &stream_virtual_name(int p_virtual) {
	static const StringName names[] = {
		StringName(stream_virtuals[0].name, true),
		StringName(stream_virtuals[1].name, true),
		StringName(stream_virtuals[2].name, true),
		StringName(stream_virtuals[3].name, true),
		StringName(stream_virtuals[4].name, true),
	};
	return names[p_virtual];
}

int64_t address_of(const void *p_pointer) {
	return int64_t(reinterpret_cast<intptr_t>(p_pointer));
}

// One flag per data virtual, shared by every instance: the missing
// implementation is reported the first time only.
std::atomic<bool> unimplemented_reported[StreamPeerExtension::VIRTUAL_METHOD_COUNT];

Error unimplemented(int p_virtual, const char *p_function, int p_line) {
	if (!unimplemented_reported[p_virtual].exchange(true)) {
		_err_print_text(p_function, __FILE__, p_line, String("StreamPeerExtension::") + stream_virtuals[p_virtual].name + " is unimplemented!", false, ERR_HANDLER_WARNING);
	}
	return FAILED;
}

} // namespace

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_GET_DATA], stream_virtuals[VIRTUAL_GET_DATA], stream_virtual_name(VIRTUAL_GET_DATA), ret, address_of(p_buffer), p_bytes, address_of(&received))) {
		return Error(int64_t(ret));
	}
	return unimplemented(VIRTUAL_GET_DATA, FUNCTION_STR, __LINE__);
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_GET_PARTIAL_DATA], stream_virtuals[VIRTUAL_GET_PARTIAL_DATA], stream_virtual_name(VIRTUAL_GET_PARTIAL_DATA), ret, address_of(p_buffer), p_bytes, address_of(&r_received))) {
		return Error(int64_t(ret));
	}
	return unimplemented(VIRTUAL_GET_PARTIAL_DATA, FUNCTION_STR, __LINE__);
}

Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
	int sent = 0;
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_PUT_DATA], stream_virtuals[VIRTUAL_PUT_DATA], stream_virtual_name(VIRTUAL_PUT_DATA), ret, address_of(p_data), p_bytes, address_of(&sent))) {
		return Error(int64_t(ret));
	}
	return unimplemented(VIRTUAL_PUT_DATA, FUNCTION_STR, __LINE__);
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_PUT_PARTIAL_DATA], stream_virtuals[VIRTUAL_PUT_PARTIAL_DATA], stream_virtual_name(VIRTUAL_PUT_PARTIAL_DATA), ret, address_of(p_data), p_bytes, address_of(&r_sent))) {
		return Error(int64_t(ret));
	}
	return unimplemented(VIRTUAL_PUT_PARTIAL_DATA, FUNCTION_STR, __LINE__);
}

int StreamPeerExtension::get_available_bytes() const {
	Variant ret;
	if (forward_script_virtual(this, _nrvirtual_methods[VIRTUAL_GET_AVAILABLE_BYTES], stream_virtuals[VIRTUAL_GET_AVAILABLE_BYTES], stream_virtual_name(VIRTUAL_GET_AVAILABLE_BYTES), ret)) {
		return int(int64_t(ret));
	}
	if (!unimplemented_reported[VIRTUAL_GET_AVAILABLE_BYTES].exchange(true)) {
		_err_print_text("_nrvirtual__get_available_bytes_call", __FILE__, __LINE__, "Required virtual method " + String(get_class_name()) + "::" + "_get_available_bytes" + " must be overridden before calling.");
	}
	return 0;
}

void StreamPeerExtension::_bind_methods() {
	bind_script_virtuals(get_nrtype_static()->get_name(), stream_virtuals, std::size(stream_virtuals));
}

// StreamPeerBuffer.

Error StreamPeerBuffer::put_data(const uint8_t *p_data, int p_bytes) {
	if (p_bytes <= 0 || !p_data) {
		return OK;
	}

	const int64_t end = int64_t(pointer) + p_bytes;
	if (data.size() < end) {
		data.resize_initialized(end);
	}
	// A failed grow leaves the array short: write nothing rather than past
	// its end.
	if (data.size() < end) {
		return OK;
	}

	memcpy(data.ptrw() + pointer, p_data, p_bytes);

	pointer += p_bytes;
	return OK;
}

Error StreamPeerBuffer::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	r_sent = p_bytes;
	return put_data(p_data, p_bytes);
}

Error StreamPeerBuffer::get_data(uint8_t *p_buffer, int p_bytes) {
	int recv = 0;
	get_partial_data(p_buffer, p_bytes, recv);
	if (recv != p_bytes) {
		return ERR_INVALID_PARAMETER;
	}

	return OK;
}

Error StreamPeerBuffer::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	r_received = 0;
	// A negative count must not reach the copy.
	if (p_bytes <= 0) {
		return OK;
	}

	if (int64_t(pointer) + p_bytes > data.size()) {
		r_received = data.size() - pointer;
		if (r_received <= 0) {
			r_received = 0;
			return OK; // Nothing left.
		}
	} else {
		r_received = p_bytes;
	}

	memcpy(p_buffer, data.ptr() + pointer, r_received);

	pointer += r_received;
	// The remaining bytes are returned as well; the caller learns how many
	// from r_received.
	return OK;
}

int StreamPeerBuffer::get_available_bytes() const {
	return data.size() - pointer;
}

void StreamPeerBuffer::seek(int p_pos) {
	ERR_FAIL_COND(p_pos < 0);
	ERR_FAIL_COND(p_pos > data.size());
	pointer = p_pos;
}

int StreamPeerBuffer::get_size() const {
	return data.size();
}

int StreamPeerBuffer::get_position() const {
	return pointer;
}

void StreamPeerBuffer::resize(int p_size) {
	data.resize_initialized(p_size);
}

void StreamPeerBuffer::set_data_array(const Vector<uint8_t> &p_data) {
	data = p_data;
	pointer = 0;
}

Vector<uint8_t> StreamPeerBuffer::get_data_array() const {
	return data;
}

void StreamPeerBuffer::clear() {
	data.clear();
	pointer = 0;
}

Ref<StreamPeerBuffer> StreamPeerBuffer::duplicate() const {
	Ref<StreamPeerBuffer> spb;
	spb.instantiate();
	spb->data = data;
	return spb;
}

void StreamPeerBuffer::_bind_methods() {
	ClassDB::bind_method(make_method_definition("seek", "position"), &StreamPeerBuffer::seek);
	ClassDB::bind_method(make_method_definition("get_size"), &StreamPeerBuffer::get_size);
	ClassDB::bind_method(make_method_definition("get_position"), &StreamPeerBuffer::get_position);
	ClassDB::bind_method(make_method_definition("resize", "size"), &StreamPeerBuffer::resize);
	ClassDB::bind_method(make_method_definition("set_data_array", "data"), &StreamPeerBuffer::set_data_array);
	ClassDB::bind_method(make_method_definition("get_data_array"), &StreamPeerBuffer::get_data_array);
	ClassDB::bind_method(make_method_definition("clear"), &StreamPeerBuffer::clear);
	ClassDB::bind_method(make_method_definition("duplicate"), &StreamPeerBuffer::duplicate);

	ClassDB::add_property(get_nrtype_static()->get_name(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data_array"), "set_data_array", "get_data_array");
}
