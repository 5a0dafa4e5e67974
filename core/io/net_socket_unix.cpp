#include "core/io/net_socket_unix.h"

#include "core/io/ip_unix.h"
#include "core/os/engine_allocator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

size_t NetSocketUnix::_set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type) {
	memset(p_addr, 0, sizeof(struct sockaddr_storage));
	if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
		struct sockaddr_in6 *addr6 = reinterpret_cast<struct sockaddr_in6 *>(p_addr);
		addr6->sin6_family = AF_INET6;
		addr6->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&addr6->sin6_addr.s6_addr, p_ip.get_ipv6(), 16);
		} else {
			addr6->sin6_addr = in6addr_any;
		}
		return sizeof(sockaddr_in6);
	}

	// IPv4 socket with an IPv4 address (or the wildcard).
	struct sockaddr_in *addr4 = reinterpret_cast<struct sockaddr_in *>(p_addr);
	addr4->sin_family = AF_INET;
	addr4->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&addr4->sin_addr.s_addr, p_ip.get_ipv4(), 4);
	} else {
		addr4->sin_addr.s_addr = INADDR_ANY;
	}
	return sizeof(sockaddr_in);
}

void NetSocketUnix::_set_ip_port(const struct sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port) {
	if (p_addr->ss_family == AF_INET) {
		const struct sockaddr_in *addr4 = reinterpret_cast<const struct sockaddr_in *>(p_addr);
		if (r_ip) {
			r_ip->set_ipv4(reinterpret_cast<const uint8_t *>(&addr4->sin_addr.s_addr));
		}
		if (r_port) {
			*r_port = ntohs(addr4->sin_port);
		}
	} else if (p_addr->ss_family == AF_INET6) {
		const struct sockaddr_in6 *addr6 = reinterpret_cast<const struct sockaddr_in6 *>(p_addr);
		if (r_ip) {
			r_ip->set_ipv6(addr6->sin6_addr.s6_addr);
		}
		if (r_port) {
			*r_port = ntohs(addr6->sin6_port);
		}
	}
}

NetSocket *NetSocketUnix::_create_func() {
	return memnew(NetSocketUnix);
}

void NetSocketUnix::make_default() {
	ERR_FAIL_COND(_create != nullptr);
	_create = _create_func;
}

void NetSocketUnix::cleanup() {
	ERR_FAIL_COND(_create != _create_func);
	_create = nullptr;
}

NetSocketUnix::~NetSocketUnix() {
	close();
}

NetSocketUnix::NetError NetSocketUnix::_get_socket_error() {
	switch (errno) {
		case EISCONN:
			return ERR_NET_IS_CONNECTED;
		case EINPROGRESS:
		case EALREADY:
			return ERR_NET_IN_PROGRESS;
		case EAGAIN:
#if EWOULDBLOCK != EAGAIN
		case EWOULDBLOCK:
#endif
			return ERR_NET_WOULD_BLOCK;
		case EADDRINUSE:
		case EINVAL:
		case EADDRNOTAVAIL:
			return ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE;
		case EACCES:
		case EPERM:
			return ERR_NET_UNAUTHORIZED;
		case ENOBUFS:
			return ERR_NET_BUFFER_TOO_SMALL;
		default:
			return ERR_NET_OTHER;
	}
}

bool NetSocketUnix::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
		return false;
	} else if (!p_for_bind && !p_ip.is_valid()) {
		return false;
	}
	// The wildcard fits every socket.
	if (p_ip.is_wildcard()) {
		return true;
	}
	const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return !(_ip_type != IP::TYPE_ANY && type != _ip_type);
}

Error NetSocketUnix::_change_multicast_group(const IPAddress &p_ip, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != INET, ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!_can_use_ip(p_ip, false), ERR_INVALID_PARAMETER);

	// Need to force level and af_family to IP(v4) when using dual stacking
	// and the group is IPv4.
	int level = _ip_type == IP::TYPE_IPV4 ? IPPROTO_IP : IPPROTO_IPV6;
	const bool use_ipv4 = p_ip.is_ipv4();
	if (use_ipv4) {
		level = IPPROTO_IP;
	}

	HashMap<String, IP::Interface_Info> interfaces;
	if (IP::get_singleton()) {
		IP::get_singleton()->get_local_interfaces(&interfaces);
	} else {
		IPUnix::list_interfaces(&interfaces);
	}

	IPAddress if_ip;
	uint32_t if_v6id = 0;
	for (const KeyValue<String, IP::Interface_Info> &E : interfaces) {
		const IP::Interface_Info &c = E.value;
		if (c.name != p_if_name) {
			continue;
		}

		if_v6id = (uint32_t)c.index.to_int();
		if (!use_ipv4) {
			break; // IPv6 uses the index.
		}

		for (const IPAddress &F : c.ip_addresses) {
			if (!F.is_ipv4()) {
				continue; // Wrong IP type.
			}
			if_ip = F;
			break;
		}
		break;
	}

	if (level == IPPROTO_IP) {
		ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
		struct ip_mreq greq;
		const int sock_opt = p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP;
		memcpy(&greq.imr_multiaddr, p_ip.get_ipv4(), 4);
		memcpy(&greq.imr_interface, if_ip.get_ipv4(), 4);
		if (setsockopt(_sock, level, sock_opt, &greq, sizeof(greq)) != 0) {
			return FAILED;
		}
	} else {
		struct ipv6_mreq greq;
		const int sock_opt = p_add ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP;
		memcpy(&greq.ipv6mr_multiaddr, p_ip.get_ipv6(), 16);
		greq.ipv6mr_interface = if_v6id;
		if (setsockopt(_sock, level, sock_opt, &greq, sizeof(greq)) != 0) {
			return FAILED;
		}
	}

	return OK;
}

void NetSocketUnix::_set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream) {
	_sock = p_sock;
	_family = p_family;
	_ip_type = p_ip_type;
	_is_stream = p_is_stream;
}

Error NetSocketUnix::open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);

	if (p_family == INET) {
		ERR_FAIL_COND_V(r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);

		const int family = r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
		const int protocol = p_sock_type == TYPE_TCP ? IPPROTO_TCP : IPPROTO_UDP;
		const int type = (p_sock_type == TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
		_sock = socket(family, type, protocol);

		if (_sock == -1 && r_ip_type == IP::TYPE_ANY) {
			// Careful here, changing the referenced parameter so the caller
			// knows that we are using an IPv4 socket in place of a dual stack
			// one, and that it should only use IPv4 addresses.
			r_ip_type = IP::TYPE_IPV4;
			_sock = socket(AF_INET, type, protocol);
		}

		ERR_FAIL_COND_V(_sock == -1, FAILED);
		_family = INET;
		_ip_type = r_ip_type;
		_is_stream = p_sock_type == TYPE_TCP;

		if (family == AF_INET6) {
			// Select IPv4 over IPv6 mapping.
			set_ipv6_only_enabled(r_ip_type != IP::TYPE_ANY);
		}

		if (protocol == IPPROTO_UDP) {
			// Make sure to disable broadcasting for UDP sockets.
			// Depending on the OS, this option might or might not be enabled
			// by default. Let's normalize that.
			set_broadcasting_enabled(false);
		}
	} else {
		ERR_FAIL_COND_V(p_family != UNIX, ERR_INVALID_PARAMETER);
		_sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		ERR_FAIL_COND_V(_sock == -1, FAILED);
		_family = UNIX;
		_ip_type = IP::TYPE_NONE;
		_is_stream = true;
	}

	// Writes to a closed connection give an error (MSG_NOSIGNAL), never the
	// broken-pipe signal.
	return OK;
}

void NetSocketUnix::close() {
	if (_sock != -1) {
		::close(_sock);
	}
	if (_family == UNIX && !_bound_path.is_empty()) {
		::unlink(_bound_path.get_data());
	}

	_sock = -1;
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
	_family = NONE;
	_bound_path = CharBuffer();
}

Error NetSocketUnix::_inet_bind(const Address &p_addr) {
	ERR_FAIL_COND_V(!_can_use_ip(p_addr.get_ip(), true), ERR_INVALID_PARAMETER);

	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_addr.get_ip(), p_addr.get_port(), _ip_type);

	if (::bind(_sock, reinterpret_cast<struct sockaddr *>(&addr), addr_size) != 0) {
		close();
		return ERR_UNAVAILABLE;
	}

	return OK;
}

Error NetSocketUnix::_unix_bind(const Address &p_addr) {
	const CharBuffer &path = p_addr.get_path();
	ERR_FAIL_COND_V(path.is_empty(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(path.length() > MAX_UNIX_PATH_LENGTH, ERR_INVALID_PARAMETER);

	struct stat st;
	if (lstat(path.get_data(), &st) == 0) {
		// A socket file left behind by an earlier server is replaced; any
		// other file is not ours to delete.
		ERR_FAIL_COND_V(!S_ISSOCK(st.st_mode), ERR_ALREADY_EXISTS);
		ERR_FAIL_COND_V(::unlink(path.get_data()) != 0, FAILED);
	}

	struct sockaddr_un addr;
	memset(&addr, 0, sizeof(addr));
	addr.sun_family = AF_UNIX;
	memcpy(addr.sun_path, path.get_data(), path.length());

	if (::bind(_sock, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr)) != 0) {
		const NetError err = _get_socket_error();
		close();
		return err == ERR_NET_UNAUTHORIZED ? ERR_UNAUTHORIZED : ERR_UNAVAILABLE;
	}

	_bound_path = path;
	return OK;
}

Error NetSocketUnix::bind(Address p_addr) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_addr.get_family() != _family, ERR_INVALID_PARAMETER);

	if (_family == INET) {
		return _inet_bind(p_addr);
	}
	return _unix_bind(p_addr);
}

Error NetSocketUnix::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	if (::listen(_sock, p_max_pending) != 0) {
		close();
		return FAILED;
	}

	return OK;
}

Error NetSocketUnix::connect_to_host(Address p_addr) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_addr.get_family() != _family, ERR_INVALID_PARAMETER);

	if (_family == INET) {
		ERR_FAIL_COND_V(!_can_use_ip(p_addr.get_ip(), false), ERR_INVALID_PARAMETER);

		struct sockaddr_storage addr;
		const size_t addr_size = _set_addr_storage(&addr, p_addr.get_ip(), p_addr.get_port(), _ip_type);

		if (::connect(_sock, reinterpret_cast<struct sockaddr *>(&addr), addr_size) != 0) {
			switch (_get_socket_error()) {
				// We are already connected.
				case ERR_NET_IS_CONNECTED:
					return OK;
				// Still waiting to connect, try again in a while.
				case ERR_NET_WOULD_BLOCK:
				case ERR_NET_IN_PROGRESS:
					return ERR_BUSY;
				default:
					close();
					return FAILED;
			}
		}
		return OK;
	}

	const CharBuffer &path = p_addr.get_path();
	ERR_FAIL_COND_V(path.is_empty() || path.length() > MAX_UNIX_PATH_LENGTH, ERR_INVALID_PARAMETER);

	struct sockaddr_un addr;
	memset(&addr, 0, sizeof(addr));
	addr.sun_family = AF_UNIX;
	memcpy(addr.sun_path, path.get_data(), path.length());

	if (::connect(_sock, reinterpret_cast<struct sockaddr *>(&addr), sizeof(addr)) != 0) {
		switch (_get_socket_error()) {
			case ERR_NET_WOULD_BLOCK:
			case ERR_NET_IN_PROGRESS:
				return ERR_BUSY;
			case ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE:
				return ERR_INVALID_PARAMETER;
			case ERR_NET_UNAUTHORIZED:
				return ERR_UNAUTHORIZED;
			default:
				close();
				return FAILED;
		}
	}
	return OK;
}

Error NetSocketUnix::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	struct pollfd pfd;
	pfd.fd = _sock;
	pfd.events = POLLIN;
	pfd.revents = 0;

	switch (p_type) {
		case POLL_TYPE_IN:
			pfd.events = POLLIN;
			break;
		case POLL_TYPE_OUT:
			pfd.events = POLLOUT;
			break;
		case POLL_TYPE_IN_OUT:
			pfd.events = POLLOUT | POLLIN;
	}

	int ret;
	do {
		ret = ::poll(&pfd, 1, p_timeout);
		// A signal cut the wait short: wait again (the timeout restarts,
		// which only matters for long waits under a signal storm).
	} while (ret == -1 && errno == EINTR);

	if (ret < 0 || pfd.revents & (POLLERR | POLLNVAL)) {
		return FAILED;
	}

	if (ret == 0) {
		return ERR_BUSY;
	}

	return OK;
}

Error NetSocketUnix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	r_read = ::recv(_sock, p_buffer, p_len, 0);

	if (r_read < 0) {
		const NetError err = _get_socket_error();
		r_read = 0;
		if (err == ERR_NET_WOULD_BLOCK) {
			return ERR_BUSY;
		}
		if (err == ERR_NET_BUFFER_TOO_SMALL) {
			return ERR_OUT_OF_MEMORY;
		}
		return FAILED;
	}

	return OK;
}

Error NetSocketUnix::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != INET, ERR_UNAVAILABLE);

	struct sockaddr_storage from;
	socklen_t len = sizeof(struct sockaddr_storage);
	memset(&from, 0, len);

	r_read = ::recvfrom(_sock, p_buffer, p_len, p_peek ? MSG_PEEK : 0, reinterpret_cast<struct sockaddr *>(&from), &len);

	if (r_read < 0) {
		const NetError err = _get_socket_error();
		r_read = 0;
		if (err == ERR_NET_WOULD_BLOCK) {
			return ERR_BUSY;
		}
		if (err == ERR_NET_BUFFER_TOO_SMALL) {
			return ERR_OUT_OF_MEMORY;
		}
		return FAILED;
	}

	if (from.ss_family != AF_INET && from.ss_family != AF_INET6) {
		return FAILED;
	}
	_set_ip_port(&from, &r_ip, &r_port);

	return OK;
}

Error NetSocketUnix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	r_sent = ::send(_sock, p_buffer, p_len, MSG_NOSIGNAL);

	if (r_sent < 0) {
		const NetError err = _get_socket_error();
		r_sent = 0;
		if (err == ERR_NET_WOULD_BLOCK) {
			return ERR_BUSY;
		}
		if (err == ERR_NET_BUFFER_TOO_SMALL) {
			return ERR_OUT_OF_MEMORY;
		}
		return FAILED;
	}

	return OK;
}

Error NetSocketUnix::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, IPAddress p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(_family != INET, ERR_UNAVAILABLE);

	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_ip, p_port, _ip_type);
	r_sent = ::sendto(_sock, p_buffer, p_len, MSG_NOSIGNAL, reinterpret_cast<struct sockaddr *>(&addr), addr_size);

	if (r_sent < 0) {
		const NetError err = _get_socket_error();
		r_sent = 0;
		if (err == ERR_NET_WOULD_BLOCK) {
			return ERR_BUSY;
		}
		if (err == ERR_NET_BUFFER_TOO_SMALL) {
			return ERR_OUT_OF_MEMORY;
		}
		return FAILED;
	}

	return OK;
}

Error NetSocketUnix::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// IPv6 has no broadcast support.
	if (_ip_type == IP::TYPE_IPV6) {
		return ERR_UNAVAILABLE;
	}

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &par, sizeof(int)) != 0) {
		WARN_PRINT("Unable to change broadcast setting.");
		return FAILED;
	}
	return OK;
}

void NetSocketUnix::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());

	int ret = 0;
	const int opts = fcntl(_sock, F_GETFL);
	if (opts < 0) {
		ret = -1;
	} else if (p_enabled) {
		ret = fcntl(_sock, F_SETFL, opts & ~O_NONBLOCK);
	} else {
		ret = fcntl(_sock, F_SETFL, opts | O_NONBLOCK);
	}

	if (ret != 0) {
		WARN_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketUnix::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	// This option is only available in IPv6 sockets.
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_IPV6, IPV6_V6ONLY, &par, sizeof(int)) != 0) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketUnix::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream); // Not TCP.

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_TCP, TCP_NODELAY, &par, sizeof(int)) < 0) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketUnix::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET, SO_REUSEADDR, &par, sizeof(int)) < 0) {
		WARN_PRINT("Unable to set socket REUSEADDR option.");
	}
}

bool NetSocketUnix::is_open() const {
	return _sock != -1;
}

int NetSocketUnix::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);

	int len = 0;
	if (ioctl(_sock, FIONREAD, &len) != 0) {
		return -1;
	}
	return len;
}

Error NetSocketUnix::get_socket_address(Address *r_addr) const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	struct sockaddr_storage saddr;
	socklen_t len = sizeof(saddr);
	memset(&saddr, 0, sizeof(saddr));
	if (getsockname(_sock, reinterpret_cast<struct sockaddr *>(&saddr), &len) != 0) {
		return FAILED;
	}

	if (saddr.ss_family == AF_UNIX) {
		const struct sockaddr_un *addr = reinterpret_cast<const struct sockaddr_un *>(&saddr);
		const size_t path_offset = offsetof(struct sockaddr_un, sun_path);
		const size_t max_length = len > path_offset ? len - path_offset : 0;
		*r_addr = Address(CharBuffer(addr->sun_path, strnlen(addr->sun_path, max_length)));
		return OK;
	}
	if (saddr.ss_family != AF_INET && saddr.ss_family != AF_INET6) {
		return FAILED;
	}

	IPAddress ip;
	uint16_t port = 0;
	_set_ip_port(&saddr, &ip, &port);
	*r_addr = Address(ip, port);
	return OK;
}

Ref<NetSocket> NetSocketUnix::accept(Address &r_addr) {
	Ref<NetSocket> out;
	ERR_FAIL_COND_V(!is_open(), out);

	struct sockaddr_storage their_addr;
	socklen_t size = sizeof(their_addr);
	memset(&their_addr, 0, sizeof(their_addr));
	const int fd = ::accept4(_sock, reinterpret_cast<struct sockaddr *>(&their_addr), &size, SOCK_CLOEXEC);
	if (fd == -1) {
		return out;
	}

	if (_family == INET) {
		IPAddress ip;
		uint16_t port = 0;
		_set_ip_port(&their_addr, &ip, &port);
		r_addr = Address(ip, port);
	} else {
		// The connecting end of a local socket is usually unnamed.
		r_addr = Address(CharBuffer());
	}

	NetSocketUnix *ns = memnew(NetSocketUnix);
	ns->_set_socket(fd, _family, _ip_type, _is_stream);
	out = Ref<NetSocket>(ns);
	return out;
}

Error NetSocketUnix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketUnix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}
