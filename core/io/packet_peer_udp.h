#pragma once

#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/io/net_socket.h"
#include "core/io/packet_peer.h"

class UDPServer;

// A packet peer over one UDP socket: bound to a local port, connected to one
// remote host, or handed out by a UDP server and sharing the server's
// socket. Received datagrams wait in a ring together with their source.
class PacketPeerUDP : public PacketPeer {
	NRCLASS(PacketPeerUDP, PacketPeer);

protected:
	enum {
		PACKET_BUFFER_SIZE = 65536
	};

	// Each queued datagram is a record: 16-byte source address, 32-bit
	// port, 32-bit size, payload.
	mutable RingBuffer<uint8_t> receive_ring;

	mutable uint8_t receive_scratch[PACKET_BUFFER_SIZE];
	mutable uint8_t packet_data[PACKET_BUFFER_SIZE];
	mutable IPAddress packet_ip;
	mutable int packet_port = 0;
	mutable int queued_packet_count = 0;

	IPAddress peer_addr;
	int peer_port = 0;
	bool connected = false;
	bool blocking_send = true;
	bool broadcast_enabled = false;
	UDPServer *udp_server = nullptr;
	Ref<NetSocket> _sock;

	static void _bind_methods();

	String _get_packet_ip() const;

	// Scripts pass addresses as text.
	Error _set_dest_address(const String &p_address, int p_port);
	Error _bind(int p_port, const String &p_bind_address, int p_recv_buffer_size);
	Error _connect_to_host(const String &p_host, int p_port);
	Error _join_multicast_group(const String &p_multi_address, const String &p_if_name);
	Error _leave_multicast_group(const String &p_multi_address, const String &p_if_name);
	Error _poll() const;
	Error _open_socket(const IPAddress &p_address, bool p_apply_broadcast);

public:
	void set_blocking_send_enabled(bool p_enabled);
	void set_broadcast_enabled(bool p_enabled);

	Error bind(int p_port, const IPAddress &p_bind_address = IPAddress("*"), int p_recv_buffer_size = 65536);
	void close();
	Error wait();
	bool is_bound() const;

	// The server interplay: a server's peer shares the server's socket and
	// is fed by the server's poll.
	Error attach_to_server(Ref<NetSocket> p_sock, const IPAddress &p_ip, uint16_t p_port, UDPServer *p_server);
	void detach_from_server();
	Error queue_packet(const IPAddress &p_ip, uint32_t p_port, const uint8_t *p_buf, int p_buf_size) const;

	Error connect_to_host(const IPAddress &p_host, int p_port);
	bool is_socket_connected() const;

	IPAddress get_packet_ip_address() const;
	int get_packet_port() const;
	int get_local_port() const;
	void set_dest_address(const IPAddress &p_address, int p_port);

	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override;
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override;
	int get_available_packet_count() const override;
	int get_max_packet_size() const override;

	Error join_multicast_group(IPAddress p_multi_address, const String &p_if_name);
	Error leave_multicast_group(IPAddress p_multi_address, const String &p_if_name);

	PacketPeerUDP();
	~PacketPeerUDP();
};
