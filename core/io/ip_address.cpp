#include "core/io/ip_address.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

#include <cstring>

static _FORCE_INLINE_ int _hex_digit_value(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

bool IPAddress::_parse_ipv4(const String &p_string, int p_start, uint8_t *r_octets) {
	const int len = p_string.length();
	int i = p_start;
	for (int field = 0; field < 4; field++) {
		if (field > 0) {
			if (i >= len || p_string[i] != '.') {
				return false;
			}
			i++;
		}
		if (i >= len || !is_digit(p_string[i])) {
			return false;
		}
		// Leading zeros are allowed and the field stays decimal; the value
		// may never pass 255, however many digits follow.
		uint32_t value = 0;
		while (i < len && is_digit(p_string[i])) {
			value = value * 10 + (p_string[i] - '0');
			if (value > 255) {
				return false;
			}
			i++;
		}
		r_octets[field] = (uint8_t)value;
	}
	return i == len;
}

bool IPAddress::_parse_ipv6(const String &p_string, uint8_t *r_bytes) {
	const int len = p_string.length();
	uint16_t groups[8] = {};
	int count = 0; // Finished groups.
	int group_start = 0;
	int group_chars = 0;
	uint16_t group = 0;
	int compressed_at = -1; // Group position of "::".

	auto finish_group = [&]() {
		groups[count++] = group;
		group = 0;
		group_chars = 0;
	};

	for (int i = 0; i < len; i++) {
		const char32_t c = p_string[i];

		const int digit = _hex_digit_value(c);
		if (digit >= 0) {
			if (group_chars == 4) {
				return false;
			}
			group = (uint16_t)((group << 4) | digit);
			group_chars++;
			continue;
		}

		if (c == ':') {
			if (i == len - 1) {
				return false;
			}
			if (p_string[i + 1] == ':') {
				if (compressed_at != -1) {
					return false;
				}
				// A leading "::" stands after an empty first group of zero.
				finish_group();
				compressed_at = count;
				if (i == 0) {
					compressed_at = 0;
				}
				i++;
			} else {
				if (group_chars == 0) {
					return false;
				}
				finish_group();
			}
			if (count == 8 && i < len - 1) {
				return false;
			}
			group_start = i + 1;
			continue;
		}

		if (c == '.') {
			// An IPv4-mapped tail: ::ffff:a.b.c.d and its spelled-out forms.
			if (group_chars == 4 || count == 0 || groups[count - 1] != 0xffff) {
				return false;
			}
			for (int g = 0; g < count - 1; g++) {
				if (groups[g] != 0) {
					return false;
				}
			}
			if (compressed_at == -1 && count != 6) {
				return false;
			}
			memset(r_bytes, 0, 16);
			r_bytes[10] = 0xff;
			r_bytes[11] = 0xff;
			return _parse_ipv4(p_string, group_start, r_bytes + 12);
		}

		return false;
	}

	if (group_chars > 0) {
		finish_group();
	}

	if (compressed_at == -1) {
		if (count != 8) {
			return false;
		}
	} else {
		if (compressed_at > 7) {
			return false;
		}
		if (count != 8 && compressed_at != count && compressed_at != 7) {
			// Move the groups written after "::" to the end; zeros fill the gap.
			const int moved = count - compressed_at;
			for (int k = moved - 1; k >= 0; k--) {
				groups[8 - moved + k] = groups[compressed_at + k];
			}
			for (int g = compressed_at; g < 8 - moved; g++) {
				groups[g] = 0;
			}
		}
	}

	for (int g = 0; g < 8; g++) {
		r_bytes[g * 2] = (uint8_t)(groups[g] >> 8);
		r_bytes[g * 2 + 1] = (uint8_t)(groups[g] & 0xff);
	}
	return true;
}

bool IPAddress::is_valid_ip_address(const String &p_string) {
	uint8_t bytes[16];
	const int len = p_string.length();
	if (len <= 39 && p_string.find_char(':') != -1) {
		return _parse_ipv6(p_string, bytes);
	}
	if (len >= 1 && len <= 15) {
		return _parse_ipv4(p_string, 0, bytes + 12);
	}
	return false;
}

void IPAddress::clear() {
	memset(field8, 0, sizeof(field8));
	valid = false;
	wildcard = false;
}

bool IPAddress::is_ipv4() const {
	return field32[0] == 0 && field32[1] == 0 && field16[4] == 0 && field16[5] == 0xffff;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), &(field8[12]), "IPv4 requested, but current IP is IPv6.");
	return &(field8[12]);
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	clear();
	valid = true;
	field16[5] = 0xffff;
	memcpy(&field8[12], p_ip, 4);
}

const uint8_t *IPAddress::get_ipv6() const {
	return field8;
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
	clear();
	valid = true;
	memcpy(field8, p_buf, 16);
}

bool IPAddress::operator==(const IPAddress &p_ip) const {
	if (!valid || !p_ip.valid) {
		return false;
	}
	for (int i = 0; i < 4; i++) {
		if (field32[i] != p_ip.field32[i]) {
			return false;
		}
	}
	return true;
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return String();
	}
	if (is_ipv4()) {
		return String::num_uint64(field8[12]) + "." + String::num_uint64(field8[13]) + "." + String::num_uint64(field8[14]) + "." + String::num_uint64(field8[15]);
	}
	String ret;
	for (int i = 0; i < 8; i++) {
		if (i > 0) {
			ret += ":";
		}
		const uint16_t group = (uint16_t)((field8[i * 2] << 8) | field8[i * 2 + 1]);
		ret += String::num_uint64(group, 16);
	}
	return ret;
}

IPAddress::IPAddress(const String &p_string) {
	clear();

	if (p_string == "*") {
		// Binding to any address; not an address in itself.
		wildcard = true;
		return;
	}

	const int len = p_string.length();
	if (len <= 39 && p_string.find_char(':') != -1) {
		valid = _parse_ipv6(p_string, field8);
		ERR_FAIL_COND_MSG(!valid, "Invalid IPv6 address: " + p_string);
		return;
	}
	if (len > 15) {
		ERR_PRINT("Invalid IP address.");
		return;
	}

	field16[5] = 0xffff;
	valid = _parse_ipv4(p_string, 0, &field8[12]);
	ERR_FAIL_COND_MSG(!valid, "Invalid IPv4 address: " + p_string);
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
	clear();
	valid = true;
	if (!p_is_v6) {
		field16[5] = 0xffff;
		field8[12] = p_a & 0xff;
		field8[13] = p_b & 0xff;
		field8[14] = p_c & 0xff;
		field8[15] = p_d & 0xff;
		return;
	}
	const uint32_t words[4] = { p_a, p_b, p_c, p_d };
	for (int i = 0; i < 4; i++) {
		field8[i * 4 + 0] = (words[i] >> 24) & 0xff;
		field8[i * 4 + 1] = (words[i] >> 16) & 0xff;
		field8[i * 4 + 2] = (words[i] >> 8) & 0xff;
		field8[i * 4 + 3] = words[i] & 0xff;
	}
}
