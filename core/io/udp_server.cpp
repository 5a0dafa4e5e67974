#include "core/io/udp_server.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"

namespace {

template <typename T>
typename List<T>::Element *find_record(List<T> &p_list, const T &p_record) {
	for (typename List<T>::Element *E = p_list.front(); E; E = E->next()) {
		if (E->get() == p_record) {
			return E;
		}
	}
	return nullptr;
}

} // namespace

UDPServer::UDPServer() :
		_sock(NetSocket::create()) {
}

UDPServer::~UDPServer() {
	stop();
}

Error UDPServer::poll() {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	if (!_sock->is_open()) {
		return ERR_UNCONFIGURED;
	}
	Error err;
	int read = 0;
	IPAddress ip;
	uint16_t port = 0;
	while (true) {
		err = _sock->recvfrom(recv_buffer, sizeof(recv_buffer), read, ip, port);
		if (err != OK) {
			if (err == ERR_BUSY) {
				break;
			}
			return FAILED;
		}
		Peer p;
		p.ip = ip;
		p.port = port;
		List<Peer>::Element *E = find_record(peers, p);
		if (!E) {
			E = find_record(pending, p);
		}
		if (E) {
			// A full peer queue loses the datagram there.
			E->get().peer->queue_packet(ip, port, recv_buffer, read);
			continue;
		}

		if (pending.size() >= max_pending_connections) {
			// Too many pending connections: the new source is ignored.
			continue;
		}

		Ref<PacketPeerUDP> peer;
		peer.instantiate();
		peer->attach_to_server(_sock, ip, port, this);
		peer->queue_packet(ip, port, recv_buffer, read);
		p.peer = peer.ptr();
		p.owned = peer;
		pending.push_back(p);
	}
	return OK;
}

Error UDPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	Error err;
	IP::Type ip_type = IP::TYPE_ANY;

	if (p_bind_address.is_valid()) {
		ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	}

	err = _sock->open(NetSocket::INET, NetSocket::TYPE_UDP, ip_type);

	if (err != OK) {
		return ERR_CANT_CREATE;
	}

	_sock->set_blocking_enabled(false);
	_sock->set_reuse_address_enabled(true);
	err = _sock->bind(NetSocket::Address(p_bind_address, p_port));

	if (err != OK) {
		stop();
		return err;
	}
	return OK;
}

int UDPServer::get_local_port() const {
	if (_sock.is_null()) {
		return 0;
	}
	NetSocket::Address local;
	if (_sock->get_socket_address(&local) != OK) {
		return 0;
	}
	return local.get_port();
}

bool UDPServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);

	return _sock->is_open();
}

bool UDPServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);

	if (!_sock->is_open()) {
		return false;
	}

	return pending.size() > 0;
}

void UDPServer::set_max_pending_connections(int p_max) {
	ERR_FAIL_COND_MSG(p_max < 0, "Max pending connections value must be a positive number (0 means refuse new connections).");
	max_pending_connections = p_max;
	while (p_max < pending.size()) {
		List<Peer>::Element *E = pending.back();
		if (!E) {
			break;
		}
		Ref<PacketPeerUDP> owned = E->get().owned;
		pending.erase(E);
		owned->detach_from_server();
	}
}

int UDPServer::get_max_pending_connections() const {
	return max_pending_connections;
}

Ref<PacketPeerUDP> UDPServer::take_connection() {
	if (!is_connection_available()) {
		return Ref<PacketPeerUDP>();
	}

	Peer peer = pending.front()->get();
	pending.erase(pending.front());
	Ref<PacketPeerUDP> taken = peer.owned;
	peer.owned.unref();
	peers.push_back(peer);
	return taken;
}

void UDPServer::drop_peer(const IPAddress &p_ip, uint16_t p_port) {
	Peer peer;
	peer.ip = p_ip;
	peer.port = p_port;
	List<Peer>::Element *E = find_record(peers, peer);
	if (E) {
		peers.erase(E);
	}
}

void UDPServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
	// Taken peers get a socket of their own and stop being fed.
	List<Peer> taken = peers;
	peers.clear();
	for (const Peer &peer : taken) {
		peer.peer->detach_from_server();
	}
	List<Peer> waiting = pending;
	pending.clear();
	for (const Peer &peer : waiting) {
		peer.owned->detach_from_server();
	}
}

Error UDPServer::_listen(uint16_t p_port, const String &p_bind_address) {
	return listen(p_port, IPAddress(p_bind_address));
}

void UDPServer::_bind_methods() {
	ClassDB::bind_method(make_method_definition("listen", "port", "bind_address"), &UDPServer::_listen, "*");
	ClassDB::bind_method(make_method_definition("poll"), &UDPServer::poll);
	ClassDB::bind_method(make_method_definition("is_connection_available"), &UDPServer::is_connection_available);
	ClassDB::bind_method(make_method_definition("get_local_port"), &UDPServer::get_local_port);
	ClassDB::bind_method(make_method_definition("is_listening"), &UDPServer::is_listening);
	ClassDB::bind_method(make_method_definition("take_connection"), &UDPServer::take_connection);
	ClassDB::bind_method(make_method_definition("stop"), &UDPServer::stop);
	ClassDB::bind_method(make_method_definition("set_max_pending_connections", "max_pending_connections"), &UDPServer::set_max_pending_connections);
	ClassDB::bind_method(make_method_definition("get_max_pending_connections"), &UDPServer::get_max_pending_connections);
	ClassDB::add_property(get_nrtype_static()->get_name(), PropertyInfo(Variant::INT, "max_pending_connections", PROPERTY_HINT_RANGE, "0,256,1"), "set_max_pending_connections", "get_max_pending_connections");
}
