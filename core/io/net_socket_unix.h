#pragma once

#include "core/io/net_socket.h"

struct sockaddr_storage;

// NetSocket over POSIX sockets.
class NetSocketUnix : public NetSocket {
	NRCLASS(NetSocketUnix, NetSocket);

	int _sock = -1;
	IP::Type _ip_type = IP::TYPE_NONE;
	bool _is_stream = false;
	Family _family = NONE;
	// The socket file this object bound; removed when it closes.
	CharBuffer _bound_path;

	enum NetError {
		ERR_NET_WOULD_BLOCK,
		ERR_NET_IS_CONNECTED,
		ERR_NET_IN_PROGRESS,
		ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE,
		ERR_NET_UNAUTHORIZED,
		ERR_NET_BUFFER_TOO_SMALL,
		ERR_NET_OTHER,
	};

	static NetError _get_socket_error();
	void _set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream);
	_FORCE_INLINE_ Error _change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add);
	bool _can_use_ip(const IPAddress &p_ip, bool p_for_bind) const;

	Error _inet_bind(const Address &p_addr);
	Error _unix_bind(const Address &p_addr);

	static NetSocket *_create_func();

public:
	// The longest socket path, in bytes, that binds and connects accept.
	static constexpr int MAX_UNIX_PATH_LENGTH = 102;

	static void make_default();
	static void cleanup();

	// Fills a socket address for the IP type of a socket; the wildcard (or an
	// invalid address) gives the any-address. Returns its length.
	static size_t _set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type);
	static void _set_ip_port(const struct sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port);

	Error open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) override;
	void close() override;
	Error bind(Address p_addr) override;
	Error listen(int p_max_pending) override;
	Error connect_to_host(Address p_addr) override;
	Error poll(PollType p_type, int p_timeout) const override;
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override;
	Error recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek = false) override;
	Error send(const uint8_t *p_buffer, int p_len, int &r_sent) override;
	Error sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) override;
	Ref<NetSocket> accept(Address &r_addr) override;

	bool is_open() const override;
	int get_available_bytes() const override;
	Error get_socket_address(Address *r_addr) const override;

	Error set_broadcasting_enabled(bool p_enabled) override;
	void set_blocking_enabled(bool p_enabled) override;
	void set_ipv6_only_enabled(bool p_enabled) override;
	void set_tcp_no_delay_enabled(bool p_enabled) override;
	void set_reuse_address_enabled(bool p_enabled) override;
	Error join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;
	Error leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) override;

	NetSocketUnix() {}
	~NetSocketUnix() override;
};
