#pragma once

#include "core/typedefs.h"

class String;

// One IPv4 or IPv6 address. IPv4 addresses are held in the IPv4-mapped IPv6
// form (::ffff:a.b.c.d), so both families share the 16 bytes in network
// byte order.
class IPAddress {
	// A dotted quad from p_start to the end of the text into r_octets[0..3].
	static bool _parse_ipv4(const String &p_string, int p_start, uint8_t *r_octets);
	// Any IPv6 text, including the IPv4-mapped form with a dotted tail.
	static bool _parse_ipv6(const String &p_string, uint8_t *r_bytes);

public:
	// Whether the text is an IPv4 or IPv6 address literal. Parses without
	// building a value and reports nothing; the wildcard "*" is not an
	// address.
	static bool is_valid_ip_address(const String &p_string);
};
