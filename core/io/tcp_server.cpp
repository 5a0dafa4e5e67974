#include "core/io/tcp_server.h"

#include "core/object/class_db.h"

void TCPServer::_bind_methods() {
	ClassDB::bind_method(make_method_definition("listen", "port", "bind_address"), &TCPServer::_listen, "*");
	ClassDB::bind_method(make_method_definition("get_local_port"), &TCPServer::get_local_port);
	ClassDB::bind_method(make_method_definition("take_connection"), &TCPServer::take_connection);
}

Error TCPServer::_listen(uint16_t p_port, const String &p_bind_address) {
	return listen(p_port, IPAddress(p_bind_address));
}

Error TCPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	Error err;
	IP::Type ip_type = IP::TYPE_ANY;

	// If the bind address is valid use its type as the socket type.
	if (p_bind_address.is_valid()) {
		ip_type = p_bind_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	}

	err = _sock->open(NetSocket::INET, NetSocket::TYPE_TCP, ip_type);

	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

	_sock->set_reuse_address_enabled(true);

	return bind_and_listen(NetSocket::Address(p_bind_address, p_port));
}

uint16_t TCPServer::get_local_port() const {
	// Without a socket object (a platform with no sockets) there is no port.
	if (_sock.is_null()) {
		return 0;
	}
	NetSocket::Address addr;
	if (_sock->get_socket_address(&addr) != OK) {
		return 0;
	}
	return addr.get_port();
}

Ref<StreamPeerTCP> TCPServer::take_connection() {
	return _take_connection<StreamPeerTCP>();
}
