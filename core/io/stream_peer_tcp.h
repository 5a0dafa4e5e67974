#pragma once

#include "core/io/ip_address.h"
#include "core/io/stream_peer_socket.h"

// A TCP connection: connects to an address or host name, or is handed out by
// a TCP server for an accepted connection.
class StreamPeerTCP : public StreamPeerSocket {
	NRCLASS(StreamPeerTCP, StreamPeerSocket);

protected:
	static void _bind_methods();

	// Scripts pass addresses as text; a host name is resolved first.
	Error _connect(const String &p_address, int p_port);
	Error _bind(int p_port, const String &p_host);
	String _get_connected_host() const;

public:
	void adopt_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) override;

	Error bind(int p_port, const IPAddress &p_host);
	Error connect_to_host(const IPAddress &p_host, int p_port);

	IPAddress get_connected_host() const;
	uint16_t get_connected_port() const;
	uint16_t get_local_port() const;

	void set_no_delay(bool p_enabled);

	StreamPeerTCP() {}
};
