#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer.h"

// The status enumeration as older scripts knew it, under the TCP class; a
// compatibility binding of get_status declares it as its result.
namespace compat::StreamPeerTCP {
enum Status : int {
};
} // namespace compat::StreamPeerTCP

// A byte stream over one platform socket. The socket is always non-blocking:
// the owner drives the connection with poll, and only the blocking byte
// operations (put_data, get_data) wait, for readiness, without a time limit.
class StreamPeerSocket : public StreamPeer {
	NRCLASS(StreamPeerSocket, StreamPeer);

public:
	enum Status {
		STATUS_NONE,
		STATUS_CONNECTING,
		STATUS_CONNECTED,
		STATUS_ERROR,
	};

protected:
	Ref<NetSocket> _sock;
	// Tick-clock milliseconds after which a pending connection fails.
	uint64_t connect_deadline = 0;
	Status status = STATUS_NONE;
	NetSocket::Address peer_address;

	Error write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block);
	Error read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block);

	// Now plus the connection timeout of the named setting, in tick-clock
	// milliseconds.
	static uint64_t _deadline_from_setting(const char *p_setting);

	static void _bind_methods();
	static void _bind_compatibility_methods();

	compat::StreamPeerTCP::Status _get_status_compat() const;

public:
	// Takes over a socket that a server accepted, with the other end's
	// address.
	virtual void adopt_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) = 0;

	Error poll();
	Status get_status() const;
	void disconnect_from_host();

	Error wait(NetSocket::PollType p_type, int p_timeout = 0);

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
	int get_available_bytes() const override;

	StreamPeerSocket();
	~StreamPeerSocket() override;
};

DECLARE_ENUM_TYPE(StreamPeerSocket::Status)
DECLARE_ENUM_TYPE(compat::StreamPeerTCP::Status)
