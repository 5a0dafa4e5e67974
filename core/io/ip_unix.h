#pragma once

#include "core/io/ip.h"

// The resolver and interface list of POSIX systems: getaddrinfo and
// getifaddrs.
class IPUnix : public IP {
	NRCLASS(IPUnix, IP);

	static IP *_create_unix();

public:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;

	void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const override;

	// The machine's interfaces with their IPv4 and IPv6 addresses, in the
	// order the system lists them. Also used by the sockets to find the
	// interface of a multicast group.
	static void list_interfaces(HashMap<String, Interface_Info> *r_interfaces);

	// Registers this class as the platform's IP.
	static void make_default();

	IPUnix() {}
	~IPUnix() override;
};
