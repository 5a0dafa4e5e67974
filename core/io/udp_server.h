#pragma once

#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/io/packet_peer_udp.h"
#include "core/templates/list.h"

// Connection-like handling of UDP: each distinct source of datagrams on the
// bound socket becomes a PacketPeerUDP sharing that socket, handed out by
// take_connection. Nothing runs in the background: poll reads and routes.
class UDPServer : public RefCounted {
	NRCLASS(UDPServer, RefCounted);

protected:
	enum {
		PACKET_BUFFER_SIZE = 65536
	};

	struct Peer {
		PacketPeerUDP *peer = nullptr;
		// Set only while the peer is pending: the server's reference.
		Ref<PacketPeerUDP> owned;
		IPAddress ip;
		uint16_t port = 0;

		bool operator==(const Peer &p_other) const {
			return (ip == p_other.ip && port == p_other.port);
		}
	};
	uint8_t recv_buffer[PACKET_BUFFER_SIZE];

	// Taken peers, for routing only: they own themselves.
	List<Peer> peers;
	// Peers not taken yet, oldest first; the server holds their reference.
	List<Peer> pending;
	int max_pending_connections = 16;

	Ref<NetSocket> _sock;

	static void _bind_methods();

	Error _listen(uint16_t p_port, const String &p_bind_address);

public:
	Error listen(uint16_t p_port, const IPAddress &p_bind_address = IPAddress("*"));
	Error poll();
	int get_local_port() const;
	bool is_listening() const;
	bool is_connection_available() const;
	void set_max_pending_connections(int p_max);
	int get_max_pending_connections() const;
	Ref<PacketPeerUDP> take_connection();
	// Forgets a taken peer; called by the peer's close.
	void drop_peer(const IPAddress &p_ip, uint16_t p_port);

	void stop();

	UDPServer();
	~UDPServer();
};
