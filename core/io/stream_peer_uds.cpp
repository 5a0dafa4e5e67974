#include "core/io/stream_peer_uds.h"

#include "core/object/class_db.h"

static constexpr const char *UNIX_TIMEOUT_SETTING = "network/limits/unix/connect_timeout_seconds";

void StreamPeerUDS::adopt_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) {
	// The connecting end of a local socket has no useful name: the address
	// is not kept.
	(void)p_addr;
	_sock = p_sock;
	_sock->set_blocking_enabled(false);

	connect_deadline = _deadline_from_setting(UNIX_TIMEOUT_SETTING);

	status = STATUS_CONNECTED;
}

Error StreamPeerUDS::bind(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);

	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::UNIX, NetSocket::TYPE_NONE, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(NetSocket::Address(p_path.to_utf8()));
}

Error StreamPeerUDS::connect_to_host(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_NONE;
	Error err = _sock->open(NetSocket::UNIX, NetSocket::TYPE_NONE, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);

	connect_deadline = _deadline_from_setting(UNIX_TIMEOUT_SETTING);

	const NetSocket::Address addr(p_path.to_utf8());
	err = _sock->connect_to_host(addr);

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

const String StreamPeerUDS::get_connected_path() const {
	String path;
	const CharBuffer &bytes = peer_address.get_path();
	if (!bytes.is_empty()) {
		path.append_utf8(bytes.get_data(), bytes.length());
	}
	return path;
}

void StreamPeerUDS::_bind_methods() {
	ClassDB::bind_method(make_method_definition("bind", "path"), &StreamPeerUDS::bind);
	ClassDB::bind_method(make_method_definition("connect_to_host", "path"), &StreamPeerUDS::connect_to_host);
	ClassDB::bind_method(make_method_definition("get_connected_path"), &StreamPeerUDS::get_connected_path);
}
