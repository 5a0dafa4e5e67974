#pragma once

#include "core/io/ip.h"
#include "core/object/ref_counted.h"
#include "core/string/char_buffer.h"

// The one way the engine's networking classes reach the system's sockets.
// Each platform supplies an implementation and registers its creation
// function at start-up; peers and servers create their socket object once
// and open and close it as often as they need.
class NetSocket : public RefCounted {
	NRCLASS(NetSocket, RefCounted);

protected:
	// Set by the platform layer at start-up.
	static inline NetSocket *(*_create)() = nullptr;

public:
	enum Family {
		NONE = 0,
		INET = 1,
		UNIX = 2,
	};

	enum PollType {
		POLL_TYPE_IN,
		POLL_TYPE_OUT,
		POLL_TYPE_IN_OUT,
	};

	enum Type {
		TYPE_NONE,
		TYPE_TCP,
		TYPE_UDP,
	};

	// An end point: an IP address and port for INET, a socket file path
	// (UTF-8) for UNIX.
	class Address {
		Family _family = NONE;
		CharBuffer _path;
		IPAddress _ip;
		uint16_t _port = 0;

	public:
		_FORCE_INLINE_ Family get_family() const { return _family; }
		_FORCE_INLINE_ bool is_inet() const { return _family == INET; }
		_FORCE_INLINE_ bool is_unix() const { return _family == UNIX; }
		_FORCE_INLINE_ const CharBuffer &get_path() const { return _path; }
		_FORCE_INLINE_ const IPAddress &get_ip() const { return _ip; }
		_FORCE_INLINE_ uint16_t get_port() const { return _port; }

		Address() {}
		Address(const IPAddress &p_ip, uint16_t p_port) :
				_family(INET), _ip(p_ip), _port(p_port) {}
		Address(const CharBuffer &p_path) :
				_family(UNIX), _path(p_path) {}
	};

	// A new socket object from the platform's creation function; null, with
	// a report, when the platform registered none.
	static Ref<NetSocket> create();

	virtual Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) = 0;
	virtual void close() = 0;
	virtual Error bind(Address p_addr) = 0;
	virtual Error listen(int p_max_pending) = 0;
	virtual Error connect_to_host(Address p_addr) = 0;
	virtual Error poll(PollType p_type, int p_timeout) const = 0;
	virtual Error recv(uint8_t *p_buffer, int p_len, int &r_read) = 0;
	virtual Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) = 0;
	virtual Error send(const uint8_t *p_buffer, int p_len, int &r_sent) = 0;
	virtual Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) = 0;
	virtual Ref<NetSocket> accept(Address &r_addr) = 0;

	virtual bool is_open() const = 0;
	virtual int get_available_bytes() const = 0;
	virtual Error get_socket_address(Address *r_addr) const = 0;

	// Option changes that the system refuses only warn; the socket stays
	// usable.
	virtual Error set_broadcasting_enabled(bool p_enabled) = 0;
	virtual void set_blocking_enabled(bool p_enabled) = 0;
	virtual void set_ipv6_only_enabled(bool p_enabled) = 0;
	virtual void set_tcp_no_delay_enabled(bool p_enabled) = 0;
	virtual void set_reuse_address_enabled(bool p_enabled) = 0;
	virtual Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
	virtual Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) = 0;
};
