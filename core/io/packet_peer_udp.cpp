#include "core/io/packet_peer_udp.h"

#include "core/error/error_macros.h"
#include "core/io/udp_server.h"
#include "core/object/class_db.h"

#include <cstring>

namespace {

// A queued datagram's header: 16-byte address, 32-bit port, 32-bit size.
constexpr int RECORD_HEADER_SIZE = 24;

// The ring's exponent for a receive buffer of p_size bytes: one more than the
// index of the highest set bit among bits 0 to 30.
int receive_ring_po2(int p_size) {
	const uint32_t bits = uint32_t(p_size) & 0x7FFFFFFFu;
	int k = 0;
	for (int i = 30; i >= 0; i--) {
		if (bits & (1u << i)) {
			k = i + 1;
			break;
		}
	}
	return k;
}

} // namespace

PacketPeerUDP::PacketPeerUDP() :
		receive_ring(16),
		_sock(NetSocket::create()) {
}

PacketPeerUDP::~PacketPeerUDP() {
	close();
}

void PacketPeerUDP::set_blocking_send_enabled(bool p_enabled) {
	blocking_send = p_enabled;
}

void PacketPeerUDP::set_broadcast_enabled(bool p_enabled) {
	ERR_FAIL_COND(udp_server);
	broadcast_enabled = p_enabled;
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->set_broadcasting_enabled(p_enabled);
	}
}

// Opens the closed socket for the address's family, non-blocking.
Error PacketPeerUDP::_open_socket(const IPAddress &p_address, bool p_apply_broadcast) {
	IP::Type ip_type = p_address.is_wildcard() ? IP::TYPE_ANY : (p_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6);
	Error err = _sock->open(NetSocket::INET, NetSocket::TYPE_UDP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	if (p_apply_broadcast) {
		_sock->set_broadcasting_enabled(broadcast_enabled);
	}
	return OK;
}

Error PacketPeerUDP::join_multicast_group(IPAddress p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_multi_address.is_valid(), ERR_INVALID_PARAMETER);

	if (!_sock->is_open()) {
		Error err = _open_socket(p_multi_address, true);
		ERR_FAIL_COND_V(err != OK, err);
	}
	return _sock->join_multicast_group(p_multi_address, p_if_name);
}

Error PacketPeerUDP::leave_multicast_group(IPAddress p_multi_address, const String &p_if_name) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_sock->is_open(), ERR_UNCONFIGURED);
	return _sock->leave_multicast_group(p_multi_address, p_if_name);
}

String PacketPeerUDP::_get_packet_ip() const {
	return String(get_packet_ip_address());
}

Error PacketPeerUDP::_set_dest_address(const String &p_address, int p_port) {
	IPAddress ip;
	if (IPAddress::is_valid_ip_address(p_address)) {
		ip = IPAddress(p_address);
	} else if (IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(p_address, IP::TYPE_ANY);
	}
	if (!ip.is_valid()) {
		return ERR_CANT_RESOLVE;
	}

	set_dest_address(ip, p_port);
	return OK;
}

int PacketPeerUDP::get_available_packet_count() const {
	Error err = _poll();
	if (err != OK) {
		return -1;
	}

	return queued_packet_count;
}

Error PacketPeerUDP::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Error err = _poll();
	if (err != OK) {
		return err;
	}
	if (queued_packet_count == 0) {
		return ERR_UNAVAILABLE;
	}

	uint32_t size = 0;
	uint8_t ipv6[16] = {};
	receive_ring.read(ipv6, 16, true);
	packet_ip.set_ipv6(ipv6);
	receive_ring.read((uint8_t *)&packet_port, 4, true);
	receive_ring.read((uint8_t *)&size, 4, true);
	receive_ring.read(packet_data, size, true);
	--queued_packet_count;
	*r_buffer = packet_data;
	r_buffer_size = size;
	return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!peer_addr.is_valid(), ERR_UNCONFIGURED);

	Error err;
	int sent = -1;

	if (!_sock->is_open()) {
		err = _open_socket(peer_addr, true);
		ERR_FAIL_COND_V(err != OK, err);
	}

	do {
		if (connected && !udp_server) {
			err = _sock->send(p_buffer, p_buffer_size, sent);
		} else {
			err = _sock->sendto(p_buffer, p_buffer_size, sent, peer_addr, peer_port);
		}
		if (err != OK) {
			if (err != ERR_BUSY) {
				return FAILED;
			} else if (!blocking_send) {
				return ERR_BUSY;
			}
		}
	} while (sent != p_buffer_size);

	return OK;
}

int PacketPeerUDP::get_max_packet_size() const {
	return 512; // Not limited: anything up to the datagram buffer is received whole.
}

Error PacketPeerUDP::bind(int p_port, const IPAddress &p_bind_address, int p_recv_buffer_size) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");
	// A ring of 2^31 bytes or more does not fit its 32-bit sizes.
	ERR_FAIL_COND_V_MSG(p_recv_buffer_size < 0 || p_recv_buffer_size >= (1 << 30), ERR_INVALID_PARAMETER, "The receive buffer size must be between 0 and 2^30 - 1 bytes.");

	Error err = _open_socket(p_bind_address, true);
	if (err != OK) {
		return ERR_CANT_CREATE;
	}

	err = _sock->bind(NetSocket::Address(p_bind_address, uint16_t(p_port)));
	if (err != OK) {
		_sock->close();
		return err;
	}
	receive_ring.resize(receive_ring_po2(p_recv_buffer_size));
	return OK;
}

Error PacketPeerUDP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(udp_server, ERR_LOCKED);
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	Error err;

	if (!_sock->is_open()) {
		err = _open_socket(p_host, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_OPEN);
	}

	err = _sock->connect_to_host(NetSocket::Address(p_host, uint16_t(p_port)));

	// The socket is non-blocking, but UDP connects at once.
	if (err != OK) {
		close();
		ERR_FAIL_V_MSG(FAILED, "Unable to connect");
	}

	connected = true;

	peer_addr = p_host;
	peer_port = p_port;

	// Datagrams from other sources queued before connecting are dropped.
	receive_ring.clear();
	queued_packet_count = 0;

	return OK;
}

bool PacketPeerUDP::is_socket_connected() const {
	return connected;
}

void PacketPeerUDP::close() {
	if (udp_server) {
		udp_server->drop_peer(peer_addr, uint16_t(peer_port));
		udp_server = nullptr;
		_sock = NetSocket::create();
	} else if (_sock.is_valid()) {
		_sock->close();
	}
	receive_ring.resize(16);
	receive_ring.clear();
	queued_packet_count = 0;
	connected = false;
}

Error PacketPeerUDP::wait() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	return _sock->poll(NetSocket::POLL_TYPE_IN, -1);
}

Error PacketPeerUDP::_poll() const {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);

	if (!_sock->is_open()) {
		return FAILED;
	}
	if (udp_server) {
		return OK; // The server delivers this peer's datagrams.
	}

	Error err;
	int read = 0;
	IPAddress ip;
	uint16_t port = 0;

	while (true) {
		if (connected) {
			err = _sock->recv(receive_scratch, sizeof(receive_scratch), read);
			ip = peer_addr;
			port = uint16_t(peer_port);
		} else {
			err = _sock->recvfrom(receive_scratch, sizeof(receive_scratch), read, ip, port);
		}

		if (err != OK) {
			if (err == ERR_BUSY) {
				break;
			}
			return FAILED;
		}

		err = queue_packet(ip, port, receive_scratch, read);
		if (err != OK) {
			WARN_PRINT("Buffer full, dropping packets!");
		}
	}

	return OK;
}

Error PacketPeerUDP::queue_packet(const IPAddress &p_ip, uint32_t p_port, const uint8_t *p_buf, int p_buf_size) const {
	if (p_buf_size < 0 || receive_ring.space_left() < p_buf_size + RECORD_HEADER_SIZE) {
		return ERR_OUT_OF_MEMORY;
	}
	const int32_t port = int32_t(p_port);
	const int32_t size = p_buf_size;
	receive_ring.write(p_ip.get_ipv6(), 16);
	receive_ring.write((const uint8_t *)&port, 4);
	receive_ring.write((const uint8_t *)&size, 4);
	receive_ring.write(p_buf, p_buf_size);
	++queued_packet_count;
	return OK;
}

bool PacketPeerUDP::is_bound() const {
	return _sock.is_valid() && _sock->is_open();
}

IPAddress PacketPeerUDP::get_packet_ip_address() const {
	return packet_ip;
}

int PacketPeerUDP::get_packet_port() const {
	return packet_port;
}

int PacketPeerUDP::get_local_port() const {
	if (_sock.is_null()) {
		return 0;
	}
	NetSocket::Address local;
	if (_sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.get_port();
}

void PacketPeerUDP::set_dest_address(const IPAddress &p_address, int p_port) {
	ERR_FAIL_COND_MSG(connected, "Destination address cannot be set for connected sockets");
	peer_addr = p_address;
	peer_port = p_port;
}

Error PacketPeerUDP::attach_to_server(Ref<NetSocket> p_sock, const IPAddress &p_ip, uint16_t p_port, UDPServer *p_server) {
	udp_server = p_server;
	connected = true;
	_sock = p_sock;
	peer_addr = p_ip;
	peer_port = p_port;
	packet_ip = peer_addr;
	packet_port = peer_port;
	return OK;
}

void PacketPeerUDP::detach_from_server() {
	udp_server = nullptr;
	_sock = NetSocket::create();
	close();
}

Error PacketPeerUDP::_bind(int p_port, const String &p_bind_address, int p_recv_buffer_size) {
	return bind(p_port, IPAddress(p_bind_address), p_recv_buffer_size);
}

Error PacketPeerUDP::_connect_to_host(const String &p_host, int p_port) {
	return connect_to_host(IPAddress(p_host), p_port);
}

Error PacketPeerUDP::_join_multicast_group(const String &p_multi_address, const String &p_if_name) {
	return join_multicast_group(IPAddress(p_multi_address), p_if_name);
}

Error PacketPeerUDP::_leave_multicast_group(const String &p_multi_address, const String &p_if_name) {
	return leave_multicast_group(IPAddress(p_multi_address), p_if_name);
}

void PacketPeerUDP::_bind_methods() {
	ClassDB::bind_method(make_method_definition("bind", "port", "bind_address", "recv_buf_size"), &PacketPeerUDP::_bind, "*", 65536);
	ClassDB::bind_method(make_method_definition("close"), &PacketPeerUDP::close);
	ClassDB::bind_method(make_method_definition("wait"), &PacketPeerUDP::wait);
	ClassDB::bind_method(make_method_definition("is_bound"), &PacketPeerUDP::is_bound);
	ClassDB::bind_method(make_method_definition("connect_to_host", "host", "port"), &PacketPeerUDP::_connect_to_host);
	ClassDB::bind_method(make_method_definition("is_socket_connected"), &PacketPeerUDP::is_socket_connected);
	ClassDB::bind_method(make_method_definition("get_packet_ip"), &PacketPeerUDP::_get_packet_ip);
	ClassDB::bind_method(make_method_definition("get_packet_port"), &PacketPeerUDP::get_packet_port);
	ClassDB::bind_method(make_method_definition("get_local_port"), &PacketPeerUDP::get_local_port);
	ClassDB::bind_method(make_method_definition("set_dest_address", "host", "port"), &PacketPeerUDP::_set_dest_address);
	ClassDB::bind_method(make_method_definition("set_broadcast_enabled", "enabled"), &PacketPeerUDP::set_broadcast_enabled);
	ClassDB::bind_method(make_method_definition("join_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::_join_multicast_group);
	ClassDB::bind_method(make_method_definition("leave_multicast_group", "multicast_address", "interface_name"), &PacketPeerUDP::_leave_multicast_group);
}
