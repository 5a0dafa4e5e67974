#pragma once

#include "core/io/socket_server.h"
#include "core/io/stream_peer_uds.h"

// Listens on a local (Unix-domain) socket path and hands out a StreamPeerUDS
// per accepted connection.
class UDSServer : public SocketServer {
	NRCLASS(UDSServer, SocketServer);

protected:
	static void _bind_methods();

public:
	Error listen(const String &p_path);
	Ref<StreamPeerUDS> take_connection();

	Ref<StreamPeerSocket> take_socket_connection() override { return take_connection(); }

	UDSServer() {}
};
