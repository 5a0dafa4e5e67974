#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

// An ordered stream of bytes. Subclasses implement the five raw operations;
// the typed layer on top of them (fixed-width numbers in a chosen byte
// order, length-prefixed strings and Variants) is shared by every stream.
class StreamPeer : public RefCounted {
	NRCLASS(StreamPeer, RefCounted);

protected:
	static void _bind_methods();

	// The script forms of the raw operations.
	Error _put_data(const Vector<uint8_t> &p_data);
	Array _put_partial_data(const Vector<uint8_t> &p_data);
	Array _get_data(int p_bytes);
	Array _get_partial_data(int p_bytes);

	bool big_endian = false;

public:
	// Sends all bytes; anything short of that is an error.
	virtual Error put_data(const uint8_t *p_data, int p_bytes) = 0;
	// Sends what can be sent; the count goes to r_sent.
	virtual Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) = 0;
	// Receives exactly p_bytes bytes; anything short of that is an error.
	virtual Error get_data(uint8_t *p_buffer, int p_bytes) = 0;
	// Receives what is there, up to p_bytes; the count goes to r_received.
	virtual Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) = 0;
	// Bytes that can be received now without waiting.
	virtual int get_available_bytes() const = 0;

	void set_big_endian(bool p_big_endian);
	bool is_big_endian_enabled() const;

	void put_8(int8_t p_val);
	void put_u8(uint8_t p_val);
	void put_16(int16_t p_val);
	void put_u16(uint16_t p_val);
	void put_32(int32_t p_val);
	void put_u32(uint32_t p_val);
	void put_64(int64_t p_val);
	void put_u64(uint64_t p_val);
	void put_half(float p_val);
	void put_float(float p_val);
	void put_double(double p_val);
	void put_string(const String &p_string);
	void put_utf8_string(const String &p_string);
	void put_var(const Variant &p_variant, bool p_full_objects = false);

	uint8_t get_u8();
	int8_t get_8();
	uint16_t get_u16();
	int16_t get_16();
	uint32_t get_u32();
	int32_t get_32();
	uint64_t get_u64();
	int64_t get_64();
	float get_half();
	float get_float();
	double get_double();
	// A negative count reads a 32-bit length prefix first.
	String get_string(int p_bytes = -1);
	String get_utf8_string(int p_bytes = -1);
	Variant get_var(bool p_allow_objects = false);

	StreamPeer() {}
};

// A stream whose raw operations a script or a native extension supplies.
class StreamPeerExtension : public StreamPeer {
	NRCLASS(StreamPeerExtension, StreamPeer);

public:
	// One cached extension implementation per virtual, in registration order.
	enum {
		VIRTUAL_GET_DATA,
		VIRTUAL_GET_PARTIAL_DATA,
		VIRTUAL_PUT_DATA,
		VIRTUAL_PUT_PARTIAL_DATA,
		VIRTUAL_GET_AVAILABLE_BYTES,
		VIRTUAL_METHOD_COUNT,
	};

private:
	mutable void *_nrvirtual_methods[VIRTUAL_METHOD_COUNT] = {};

protected:
	static void _bind_methods();

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerExtension() {}
};

// A stream over a byte array in memory with one read/write position.
class StreamPeerBuffer : public StreamPeer {
	NRCLASS(StreamPeerBuffer, StreamPeer);

	Vector<uint8_t> data;
	int pointer = 0;

protected:
	static void _bind_methods();

public:
	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;

	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;

	int get_available_bytes() const override;

	void seek(int p_pos);
	int get_size() const;
	int get_position() const;
	void resize(int p_size);

	void set_data_array(const Vector<uint8_t> &p_data);
	Vector<uint8_t> get_data_array() const;

	void clear();

	Ref<StreamPeerBuffer> duplicate() const;

	StreamPeerBuffer() {}
};
