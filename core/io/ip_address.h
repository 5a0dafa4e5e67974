#pragma once

#include "core/typedefs.h"

class String;

// One IPv4 or IPv6 address. IPv4 addresses are held in the IPv4-mapped IPv6
// form (::ffff:a.b.c.d), so both families share the 16 bytes in network
// byte order.
class IPAddress {
	union {
		uint8_t field8[16];
		uint16_t field16[8];
		uint32_t field32[4];
	};

	bool valid = false;
	bool wildcard = false;

	// A dotted quad from p_start to the end of the text into r_octets[0..3].
	static bool _parse_ipv4(const String &p_string, int p_start, uint8_t *r_octets);
	// Any IPv6 text, including the IPv4-mapped form with a dotted tail.
	static bool _parse_ipv6(const String &p_string, uint8_t *r_bytes);

public:
	void clear();

	_FORCE_INLINE_ bool is_valid() const { return valid; }
	_FORCE_INLINE_ bool is_wildcard() const { return wildcard; }
	// True for the IPv4-mapped byte pattern, whatever the valid flag says.
	bool is_ipv4() const;
	const uint8_t *get_ipv4() const;
	void set_ipv4(const uint8_t *p_ip);
	const uint8_t *get_ipv6() const;
	void set_ipv6(const uint8_t *p_buf);

	// Two addresses are equal only when both are valid and hold the same
	// bytes: invalid and wildcard values never compare equal.
	bool operator==(const IPAddress &p_ip) const;
	bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

	// "*" for the wildcard, the empty text for an invalid value, dotted
	// decimal for IPv4, eight unshortened hexadecimal groups otherwise.
	operator String() const;

	// Parses an address; "*" is the wildcard. A text that is no address is
	// reported and gives an invalid value.
	IPAddress(const String &p_string);
	// With p_is_v6 the four words fill the sixteen bytes big-endian;
	// otherwise the low bytes of a, b, c, d make an IPv4 address.
	IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6 = false);
	IPAddress() { clear(); }

	// Whether the text is an IPv4 or IPv6 address literal. Parses without
	// building a value and reports nothing; the wildcard "*" is not an
	// address.
	static bool is_valid_ip_address(const String &p_string);
};
