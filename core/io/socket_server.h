#pragma once

#include "core/io/net_socket.h"
#include "core/io/stream_peer_socket.h"

// The listening end of stream connections. Nothing runs in the background:
// the owner asks for pending connections from its own loop.
class SocketServer : public RefCounted {
	NRCLASS(SocketServer, RefCounted);

protected:
	// Connections the platform queues before they are taken.
	static constexpr int MAX_PENDING_CONNECTIONS = 8;

	Ref<NetSocket> _sock;

	static void _bind_methods();

	// Binds the already opened socket and starts listening; a failure closes
	// the socket again.
	Error bind_and_listen(const NetSocket::Address &p_addr);

	template <typename T>
	Ref<T> _take_connection() {
		Ref<T> conn;
		if (!is_connection_available()) {
			return conn;
		}

		NetSocket::Address addr;
		Ref<NetSocket> ns = _sock->accept(addr);
		if (ns.is_null()) {
			return conn;
		}

		conn.instantiate();
		conn->adopt_socket(ns, addr);
		return conn;
	}

public:
	virtual Ref<StreamPeerSocket> take_socket_connection() = 0;

	bool is_connection_available() const;
	bool is_listening() const;
	void stop();

	SocketServer();
	~SocketServer() override;
};
