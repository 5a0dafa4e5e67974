#pragma once

#include "core/io/ip_address.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer_tcp.h"

// Listens on a TCP port and hands out a StreamPeerTCP per accepted connection.
class TCPServer : public SocketServer {
	NRCLASS(TCPServer, SocketServer);

protected:
	static void _bind_methods();

	Error _listen(uint16_t p_port, const String &p_bind_address);

public:
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	uint16_t get_local_port() const;
	Ref<StreamPeerTCP> take_connection();

	Ref<StreamPeerSocket> take_socket_connection() override { return take_connection(); }

	TCPServer() {}
};
