#pragma once

#include "core/object/ref_counted.h"

class PacketPeerDTLS;
class PacketPeerUDP;
class TLSOptions;

// A server that accepts DTLS sessions arriving on UDP peers. The TLS back
// end supplies the class; until it registers its creator, create gives null.
class DTLSServer : public RefCounted {
	NRCLASS(DTLSServer, RefCounted);

public:
	typedef DTLSServer *(*CreateFunc)(bool p_notify_postinitialize);

protected:
	static inline CreateFunc _create = nullptr;
	static inline bool available = false;

	static void _bind_methods();

public:
	static bool is_available();
	static DTLSServer *create(bool p_notify_postinitialize = true);

	// Prepares the server with options of the server form.
	virtual Error setup(Ref<TLSOptions> p_options) = 0;
	// Releases what setup prepared.
	virtual void stop() = 0;
	// A DTLS peer served by this server, over the given UDP peer.
	virtual Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) = 0;

	DTLSServer() {}
};
