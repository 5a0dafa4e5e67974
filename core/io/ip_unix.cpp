#include "core/io/ip_unix.h"

#include "core/os/engine_allocator.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The address of an IPv4 or IPv6 socket address; invalid for other families.
IPAddress address_from_sockaddr(const struct sockaddr *p_addr) {
	IPAddress ip;
	if (!p_addr) {
		return ip;
	}
	if (p_addr->sa_family == AF_INET) {
		const struct sockaddr_in *addr4 = reinterpret_cast<const struct sockaddr_in *>(p_addr);
		ip.set_ipv4(reinterpret_cast<const uint8_t *>(&addr4->sin_addr.s_addr));
	} else if (p_addr->sa_family == AF_INET6) {
		const struct sockaddr_in6 *addr6 = reinterpret_cast<const struct sockaddr_in6 *>(p_addr);
		ip.set_ipv6(addr6->sin6_addr.s6_addr);
	}
	return ip;
}

} // namespace

void IPUnix::_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	struct addrinfo hints;
	struct addrinfo *result = nullptr;

	memset(&hints, 0, sizeof(struct addrinfo));
	if (p_type == TYPE_IPV4) {
		hints.ai_family = AF_INET;
	} else if (p_type == TYPE_IPV6) {
		hints.ai_family = AF_INET6;
	} else {
		hints.ai_family = AF_UNSPEC;
	}
	// One entry per address instead of one per socket type.
	hints.ai_socktype = SOCK_STREAM;

	const CharBuffer host = p_hostname.to_utf8();
	const int s = getaddrinfo(host.get_data(), nullptr, &hints, &result);
	if (s != 0) {
		return;
	}

	for (struct addrinfo *next = result; next; next = next->ai_next) {
		const IPAddress ip = address_from_sockaddr(next->ai_addr);
		if (ip.is_valid()) {
			r_addresses.push_back(ip);
		}
	}

	freeaddrinfo(result);
}

void IPUnix::list_interfaces(HashMap<String, Interface_Info> *r_interfaces) {
	struct ifaddrs *ifAddrStruct = nullptr;
	if (getifaddrs(&ifAddrStruct) != 0) {
		return;
	}

	for (struct ifaddrs *ifa = ifAddrStruct; ifa; ifa = ifa->ifa_next) {
		if (!ifa->ifa_addr) {
			continue;
		}
		const int family = ifa->ifa_addr->sa_family;
		if (family != AF_INET && family != AF_INET6) {
			continue;
		}

		String name;
		name.append_utf8(ifa->ifa_name);
		HashMap<String, Interface_Info>::Iterator E = r_interfaces->find(name);
		if (!E) {
			Interface_Info info;
			info.name = name;
			info.name_friendly = name;
			info.index = String::num_uint64(if_nametoindex(ifa->ifa_name));
			E = r_interfaces->insert(name, info);
		}

		const IPAddress ip = address_from_sockaddr(ifa->ifa_addr);
		if (ip.is_valid()) {
			E->value.ip_addresses.push_back(ip);
		}
	}

	freeifaddrs(ifAddrStruct);
}

void IPUnix::get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const {
	list_interfaces(r_interfaces);
}

IP *IPUnix::_create_unix() {
	return memnew(IPUnix);
}

void IPUnix::make_default() {
	_create = _create_unix;
}

IPUnix::~IPUnix() {
	// Waiting requests are answered while the lookup above still exists.
	_stop_resolver();
}
