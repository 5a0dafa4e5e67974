#include "core/io/dtls_server.h"

#include "core/crypto/crypto.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/object/class_db.h"

bool DTLSServer::is_available() {
	return available;
}

DTLSServer *DTLSServer::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	return nullptr;
}

void DTLSServer::_bind_methods() {
	ClassDB::bind_method(make_method_definition("setup", "server_options"), &DTLSServer::setup);
	ClassDB::bind_method(make_method_definition("take_connection", "udp_peer"), &DTLSServer::take_connection);
}
