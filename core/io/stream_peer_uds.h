#pragma once

#include "core/io/stream_peer_socket.h"

// A connection over a local (Unix-domain) socket named by a file path.
class StreamPeerUDS : public StreamPeerSocket {
	NRCLASS(StreamPeerUDS, StreamPeerSocket);

protected:
	static void _bind_methods();

public:
	void adopt_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) override;

	Error bind(const String &p_path);
	Error connect_to_host(const String &p_path);

	const String get_connected_path() const;

	StreamPeerUDS() {}
};
