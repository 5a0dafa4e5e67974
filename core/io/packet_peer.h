#pragma once

#include "core/io/stream_peer.h"
#include "core/object/ref_counted.h"
#include "core/templates/ring_buffer.h"

// A connection that exchanges whole packets whose boundaries survive the
// trip. Subclasses supply the four raw operations; the byte-array forms and
// one-Variant-per-packet forms are built on them here.
class PacketPeer : public RefCounted {
	NRCLASS(PacketPeer, RefCounted);

	Variant _bnd_get_var(bool p_allow_objects = false);

	Error _put_packet(const Vector<uint8_t> &p_buffer);
	Vector<uint8_t> _get_packet();
	Error _get_packet_error() const;

	Error last_packet_error = OK;

protected:
	static void _bind_methods();

	int encode_buffer_max_size = 8 * 1024 * 1024;
	Vector<uint8_t> encode_buffer;

public:
	virtual int get_available_packet_count() const = 0;
	// The bytes belong to the peer and stay valid until its next packet
	// operation.
	virtual Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) = 0;
	virtual Error put_packet(const uint8_t *p_buffer, int p_buffer_size) = 0;
	virtual int get_max_packet_size() const = 0;

	virtual Error get_packet_bytes(Vector<uint8_t> &r_buffer);
	virtual Error put_packet_bytes(const Vector<uint8_t> &p_buffer);

	virtual Error get_var(Variant &r_variant, bool p_allow_objects = false);
	virtual Error put_var(const Variant &p_packet, bool p_full_objects = false);

	void set_encode_buffer_max_size(int p_max_size);
	int get_encode_buffer_max_size() const;

	PacketPeer() {}
	~PacketPeer() {}
};

// A packet peer whose raw operations a script or a native extension supplies.
class PacketPeerExtension : public PacketPeer {
	NRCLASS(PacketPeerExtension, PacketPeer);

public:
	// One cached extension implementation per virtual, in registration order.
	enum {
		VIRTUAL_GET_PACKET,
		VIRTUAL_PUT_PACKET,
		VIRTUAL_GET_AVAILABLE_PACKET_COUNT,
		VIRTUAL_GET_MAX_PACKET_SIZE,
		VIRTUAL_METHOD_COUNT,
	};

private:
	mutable void *_nrvirtual_methods[VIRTUAL_METHOD_COUNT] = {};

protected:
	static void _bind_methods();

public:
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_available_packet_count() const override;
	int get_max_packet_size() const override;

	PacketPeerExtension() {}
};

// Packets framed over a stream: each is a 32-bit little-endian length
// followed by the payload. Received bytes gather in a ring until a whole
// frame is there.
class PacketPeerStream : public PacketPeer {
	NRCLASS(PacketPeerStream, PacketPeer);

	Ref<StreamPeer> peer;
	// Counting packets polls the stream too, so the receive side changes
	// under const operations.
	mutable RingBuffer<uint8_t> ring_buffer;
	mutable Vector<uint8_t> input_buffer;
	Vector<uint8_t> output_buffer;

	Error _poll_buffer() const;

protected:
	static void _bind_methods();

public:
	int get_available_packet_count() const override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	int get_max_packet_size() const override;

	void set_stream_peer(const Ref<StreamPeer> &p_peer);
	Ref<StreamPeer> get_stream_peer() const;
	void set_input_buffer_max_size(int p_max_size);
	int get_input_buffer_max_size() const;
	void set_output_buffer_max_size(int p_max_size);
	int get_output_buffer_max_size() const;

	PacketPeerStream();
};
