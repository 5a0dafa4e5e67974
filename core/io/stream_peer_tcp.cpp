#include "core/io/stream_peer_tcp.h"

#include "core/io/ip.h"
#include "core/object/class_db.h"

static constexpr const char *TCP_TIMEOUT_SETTING = "network/limits/tcp/connect_timeout_seconds";

void StreamPeerTCP::adopt_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) {
	_sock = p_sock;
	_sock->set_blocking_enabled(false);

	connect_deadline = _deadline_from_setting(TCP_TIMEOUT_SETTING);

	status = STATUS_CONNECTED;
	peer_address = p_addr;
}

Error StreamPeerTCP::bind(int p_port, const IPAddress &p_host) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");

	IP::Type ip_type = p_host.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	if (p_host.is_wildcard()) {
		ip_type = IP::TYPE_ANY;
	}
	const Error err = _sock->open(NetSocket::INET, NetSocket::TYPE_TCP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(NetSocket::Address(p_host, uint16_t(p_port)));
}

Error StreamPeerTCP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(status != STATUS_NONE, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	if (!_sock->is_open()) {
		IP::Type ip_type = p_host.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
		const Error err = _sock->open(NetSocket::INET, NetSocket::TYPE_TCP, ip_type);
		if (err != OK) {
			return err;
		}
		_sock->set_blocking_enabled(false);
	}

	connect_deadline = _deadline_from_setting(TCP_TIMEOUT_SETTING);

	const NetSocket::Address addr(p_host, uint16_t(p_port));
	const Error err = _sock->connect_to_host(addr);

	if (err == OK) {
		status = STATUS_CONNECTED;
	} else if (err == ERR_BUSY) {
		status = STATUS_CONNECTING;
	} else {
		ERR_PRINT("Connection to remote host failed!");
		disconnect_from_host();
		return FAILED;
	}

	peer_address = addr;

	return OK;
}

void StreamPeerTCP::set_no_delay(bool p_enabled) {
	ERR_FAIL_COND(_sock.is_null() || !_sock->is_open());
	_sock->set_tcp_no_delay_enabled(p_enabled);
}

IPAddress StreamPeerTCP::get_connected_host() const {
	return peer_address.get_ip();
}

uint16_t StreamPeerTCP::get_connected_port() const {
	return peer_address.get_port();
}

uint16_t StreamPeerTCP::get_local_port() const {
	// Without a socket object (a platform with no sockets) there is no port.
	if (_sock.is_null()) {
		return 0;
	}
	NetSocket::Address sock_addr;
	const Error err = _sock->get_socket_address(&sock_addr);
	if (err != OK) {
		return 0;
	}
	return sock_addr.get_port();
}

Error StreamPeerTCP::_connect(const String &p_address, int p_port) {
	IPAddress ip;
	if (p_address.is_valid_ip_address()) {
		ip = p_address;
	} else {
		IP *resolver = IP::get_singleton();
		if (resolver) {
			ip = resolver->resolve_hostname(p_address);
		}
		if (!ip.is_valid()) {
			return ERR_CANT_RESOLVE;
		}
	}

	return connect_to_host(ip, p_port);
}

Error StreamPeerTCP::_bind(int p_port, const String &p_host) {
	return bind(p_port, IPAddress(p_host));
}

String StreamPeerTCP::_get_connected_host() const {
	return String(get_connected_host());
}

void StreamPeerTCP::_bind_methods() {
	ClassDB::bind_method(make_method_definition("bind", "port", "host"), &StreamPeerTCP::_bind, "*");
	ClassDB::bind_method(make_method_definition("connect_to_host", "host", "port"), &StreamPeerTCP::_connect);
	ClassDB::bind_method(make_method_definition("get_connected_host"), &StreamPeerTCP::_get_connected_host);
	ClassDB::bind_method(make_method_definition("get_connected_port"), &StreamPeerTCP::get_connected_port);
	ClassDB::bind_method(make_method_definition("get_local_port"), &StreamPeerTCP::get_local_port);
	ClassDB::bind_method(make_method_definition("set_no_delay", "enabled"), &StreamPeerTCP::set_no_delay);
}
