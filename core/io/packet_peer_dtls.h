#pragma once

#include "core/io/packet_peer.h"
#include "core/io/packet_peer_udp.h"
#include "core/object/method_bind_common.h"

class TLSOptions;

// Packets over DTLS on top of a UDP peer. The interface has no
// implementation of its own: a TLS back end installs the creation function
// while it is loaded, and every DTLS peer is made through create.
class PacketPeerDTLS : public PacketPeer {
	NRCLASS(PacketPeerDTLS, PacketPeer);

public:
	typedef PacketPeerDTLS *(*CreateFunc)(bool p_notify_postinitialize);

	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH
	};

protected:
	// Set by the implementation when its module initializes, cleared when it
	// shuts down.
	static inline CreateFunc _create = nullptr;
	static inline bool available = false;

	static void _bind_methods();

public:
	// Continues the handshake, or processes received data once connected.
	virtual void poll() = 0;
	// Starts a client connection over a UDP peer already connected to its
	// host; p_hostname is what the server's certificate must match.
	virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options) = 0;
	virtual void disconnect_from_peer() = 0;
	virtual Status get_status() const = 0;

	// A new peer of the installed implementation; null when none is.
	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	static bool is_available();

	PacketPeerDTLS() {}
};

DECLARE_ENUM_TYPE(PacketPeerDTLS::Status)
