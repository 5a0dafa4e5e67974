#include "core/io/uds_server.h"

#include "core/object/class_db.h"

void UDSServer::_bind_methods() {
	ClassDB::bind_method(make_method_definition("listen", "path"), &UDSServer::listen);
	ClassDB::bind_method(make_method_definition("take_connection"), &UDSServer::take_connection);
}

Error UDSServer::listen(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::UNIX, NetSocket::TYPE_NONE, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

	// No address reuse for local sockets: the socket layer replaces a stale
	// socket file itself.
	return bind_and_listen(NetSocket::Address(p_path.to_utf8()));
}

Ref<StreamPeerUDS> UDSServer::take_connection() {
	return _take_connection<StreamPeerUDS>();
}
