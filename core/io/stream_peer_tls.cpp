#include "core/io/stream_peer_tls.h"

#include "core/crypto/crypto.h"
#include "core/object/class_db.h"

StreamPeerTLS *StreamPeerTLS::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	return nullptr;
}

bool StreamPeerTLS::is_available() {
	return _create != nullptr;
}

void StreamPeerTLS::_bind_methods() {
	ClassDB::bind_method(make_method_definition("poll"), &StreamPeerTLS::poll);
	ClassDB::bind_method(make_method_definition("accept_stream", "stream", "server_options"), &StreamPeerTLS::accept_stream);
	ClassDB::bind_method(make_method_definition("connect_to_stream", "stream", "common_name", "client_options"), &StreamPeerTLS::connect_to_stream, Variant());
	ClassDB::bind_method(make_method_definition("get_status"), &StreamPeerTLS::get_status);
	ClassDB::bind_method(make_method_definition("get_stream"), &StreamPeerTLS::get_stream);
	ClassDB::bind_method(make_method_definition("disconnect_from_stream"), &StreamPeerTLS::disconnect_from_stream);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName status_enum("Status");
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_DISCONNECTED", STATUS_DISCONNECTED);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_HANDSHAKING", STATUS_HANDSHAKING);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_CONNECTED", STATUS_CONNECTED);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_ERROR", STATUS_ERROR);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_ERROR_HOSTNAME_MISMATCH", STATUS_ERROR_HOSTNAME_MISMATCH);
}
