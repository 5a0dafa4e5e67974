#include "core/io/packet_peer_dtls.h"

#include "core/crypto/crypto.h"
#include "core/object/class_db.h"

PacketPeerDTLS *PacketPeerDTLS::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	return nullptr;
}

bool PacketPeerDTLS::is_available() {
	return available;
}

void PacketPeerDTLS::_bind_methods() {
	ClassDB::bind_method(make_method_definition("poll"), &PacketPeerDTLS::poll);
	ClassDB::bind_method(make_method_definition("connect_to_peer", "packet_peer", "hostname", "client_options"), &PacketPeerDTLS::connect_to_peer, Variant());
	ClassDB::bind_method(make_method_definition("get_status"), &PacketPeerDTLS::get_status);
	ClassDB::bind_method(make_method_definition("disconnect_from_peer"), &PacketPeerDTLS::disconnect_from_peer);

	const StringName class_name = get_nrtype_static()->get_name();
	const StringName status_enum("Status");
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_DISCONNECTED", STATUS_DISCONNECTED);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_HANDSHAKING", STATUS_HANDSHAKING);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_CONNECTED", STATUS_CONNECTED);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_ERROR", STATUS_ERROR);
	ClassDB::bind_integer_constant(class_name, status_enum, "STATUS_ERROR_HOSTNAME_MISMATCH", STATUS_ERROR_HOSTNAME_MISMATCH);
}
