#pragma once

#include "core/io/stream_peer.h"
#include "core/object/method_bind_common.h"

class TLSOptions;

// A TLS-secured stream over another stream. The interface has no
// implementation of its own: a TLS module installs the creation function
// while it is loaded, and every TLS stream is made through create.
class StreamPeerTLS : public StreamPeer {
	NRCLASS(StreamPeerTLS, StreamPeer);

public:
	typedef StreamPeerTLS *(*CreationHook)(bool p_notify_postinitialize);

	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH
	};

protected:
	// Installed by the TLS implementation when it initializes, cleared when
	// it is finalized.
	static inline CreationHook _create = nullptr;

	static void _bind_methods();

public:
	// Advances a handshake; once connected, notices a closed stream.
	virtual void poll() = 0;
	virtual Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) = 0;
	// Null options stand for the default client options.
	virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name, Ref<TLSOptions> p_options) = 0;
	virtual Status get_status() const = 0;
	virtual Ref<StreamPeer> get_stream() const = 0;

	virtual void disconnect_from_stream() = 0;

	// A new stream of the installed implementation; null, silently, when
	// none is installed.
	static StreamPeerTLS *create(bool p_notify_postinitialize = true);
	static bool is_available();

	StreamPeerTLS() {}
};

DECLARE_ENUM_TYPE(StreamPeerTLS::Status)
