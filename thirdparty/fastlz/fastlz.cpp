#include "fastlz.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int MAX_LITERAL_RUN = 32;
constexpr uint32_t MAX_L1_DISTANCE = 8192;
constexpr uint32_t MAX_L2_DISTANCE = 8191;
constexpr uint32_t MAX_FAR_DISTANCE = 65535 + MAX_L2_DISTANCE;
// The longest match one level 1 instruction holds: 9 plus one extra byte.
constexpr uint32_t MAX_L1_MATCH = 264;

constexpr int HASH_LOG = 14;
constexpr uint32_t HASH_SIZE = 1u << HASH_LOG;

inline uint32_t read_u24(const uint8_t *p) {
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

inline uint32_t hash_u24(uint32_t p_v) {
	return (p_v * 2654435769u) >> (32 - HASH_LOG);
}

uint8_t *emit_literals(const uint8_t *p_src, uint32_t p_count, uint8_t *op) {
	while (p_count > 0) {
		const uint32_t run = p_count > MAX_LITERAL_RUN ? MAX_LITERAL_RUN : p_count;
		*op++ = uint8_t(run - 1);
		memcpy(op, p_src, run);
		op += run;
		p_src += run;
		p_count -= run;
	}
	return op;
}

// p_len is the match length minus 2, p_dist the distance minus 1.
uint8_t *emit_match_l1(uint32_t p_len, uint32_t p_dist, uint8_t *op) {
	while (p_len > MAX_L1_MATCH - 2) {
		*op++ = uint8_t((7 << 5) + (p_dist >> 8));
		*op++ = uint8_t(MAX_L1_MATCH - 2 - 7 - 2);
		*op++ = uint8_t(p_dist & 255);
		p_len -= MAX_L1_MATCH - 2;
	}
	if (p_len < 7) {
		*op++ = uint8_t((p_len << 5) + (p_dist >> 8));
	} else {
		*op++ = uint8_t((7 << 5) + (p_dist >> 8));
		*op++ = uint8_t(p_len - 7);
	}
	*op++ = uint8_t(p_dist & 255);
	return op;
}

uint8_t *emit_match_l2(uint32_t p_len, uint32_t p_dist, uint8_t *op) {
	const bool far = p_dist >= MAX_L2_DISTANCE;
	if (far) {
		p_dist -= MAX_L2_DISTANCE;
	}
	const uint8_t high = far ? 31 : uint8_t(p_dist >> 8);
	if (p_len < 7) {
		*op++ = uint8_t((p_len << 5) + high);
	} else {
		*op++ = uint8_t((7 << 5) + high);
		for (p_len -= 7; p_len >= 255; p_len -= 255) {
			*op++ = 255;
		}
		*op++ = uint8_t(p_len);
	}
	if (far) {
		*op++ = 255;
		*op++ = uint8_t(p_dist >> 8);
		*op++ = uint8_t(p_dist & 255);
	} else {
		*op++ = uint8_t(p_dist & 255);
	}
	return op;
}

int compress_block(int p_level, const uint8_t *p_in, uint32_t p_length, uint8_t *p_out) {
	uint8_t *op = p_out;
	if (p_length < 13) {
		// Too short to hold a match and the literal tail.
		op = emit_literals(p_in, p_length, op);
	} else {
		static_assert(HASH_SIZE * sizeof(uint32_t) <= 65536, "hash table lives on the stack");
		uint32_t table[HASH_SIZE];
		memset(table, 0, sizeof(table));
		const uint32_t max_distance = p_level == 1 ? MAX_L1_DISTANCE : MAX_FAR_DISTANCE;
		// Matches stop short of the last bytes, which always go out as literals.
		const uint32_t ip_bound = p_length - 4;
		const uint32_t ip_limit = p_length - 12 - 1;
		// The block must start with a literal run: it carries the level bits.
		uint32_t anchor = 0;
		uint32_t ip = 2;
		while (ip < ip_limit) {
			const uint32_t seq = read_u24(p_in + ip);
			const uint32_t h = hash_u24(seq);
			const uint32_t ref = table[h];
			table[h] = ip;
			const uint32_t distance = ip - ref;
			if (ref >= ip || distance > max_distance || read_u24(p_in + ref) != seq) {
				ip++;
				continue;
			}
			uint32_t len = 3;
			while (ip + len < ip_bound && p_in[ref + len] == p_in[ip + len]) {
				len++;
			}
			// A far reference costs four bytes: worth it only from five.
			if (distance - 1 >= MAX_L2_DISTANCE && len < 5) {
				ip++;
				continue;
			}
			op = emit_literals(p_in + anchor, ip - anchor, op);
			op = p_level == 1 ? emit_match_l1(len - 2, distance - 1, op) : emit_match_l2(len - 2, distance - 1, op);
			ip += len;
			// Seed the table with the match's last positions so that repeats
			// right after it are found.
			if (ip < ip_limit) {
				table[hash_u24(read_u24(p_in + ip - 1))] = ip - 1;
				table[hash_u24(read_u24(p_in + ip - 2))] = ip - 2;
			}
			anchor = ip;
		}
		op = emit_literals(p_in + anchor, p_length - anchor, op);
	}
	if (p_level == 2) {
		p_out[0] |= uint8_t(1 << 5);
	}
	return int(op - p_out);
}

} // namespace

extern "C" int fastlz_compress_level(int p_level, const void *p_input, int p_length, void *p_output) {
	if ((p_level != 1 && p_level != 2) || p_length < 0) {
		return 0;
	}
	if (p_length == 0) {
		return 0;
	}
	return compress_block(p_level, static_cast<const uint8_t *>(p_input), uint32_t(p_length), static_cast<uint8_t *>(p_output));
}

extern "C" int fastlz_compress(const void *p_input, int p_length, void *p_output) {
	return fastlz_compress_level(p_length < 65536 ? 1 : 2, p_input, p_length, p_output);
}

extern "C" int fastlz_decompress(const void *p_input, int p_length, void *p_output, int p_maxout) {
	if (p_length <= 0 || p_maxout < 0) {
		return 0;
	}
	const uint8_t *ip = static_cast<const uint8_t *>(p_input);
	const uint8_t *const ip_end = ip + p_length;
	uint8_t *const out = static_cast<uint8_t *>(p_output);
	uint8_t *op = out;
	uint8_t *const op_end = out + p_maxout;
	const int level = (*ip >> 5) + 1;
	if (level != 1 && level != 2) {
		return 0;
	}
	uint32_t ctrl = *ip++ & 31;
	for (;;) {
		if (ctrl >= 32) {
			uint32_t len = (ctrl >> 5) - 1;
			uint32_t distance = (ctrl & 31) << 8;
			if (len == 6) {
				if (level == 1) {
					if (ip >= ip_end) {
						return 0;
					}
					len += *ip++;
				} else {
					uint8_t code;
					do {
						if (ip >= ip_end) {
							return 0;
						}
						code = *ip++;
						len += code;
					} while (code == 255);
				}
			}
			if (ip >= ip_end) {
				return 0;
			}
			const uint8_t low = *ip++;
			distance += low;
			len += 3;
			if (level == 2 && low == 255 && (ctrl & 31) == 31) {
				if (ip_end - ip < 2) {
					return 0;
				}
				distance = (uint32_t(ip[0]) << 8) + ip[1] + MAX_L2_DISTANCE;
				ip += 2;
			}
			if (uint64_t(distance) + 1 > uint64_t(op - out) || len > uint64_t(op_end - op)) {
				return 0;
			}
			const uint8_t *ref = op - distance - 1;
			// Byte by byte: a reference may overlap the bytes it produces.
			for (uint32_t i = 0; i < len; i++) {
				*op++ = *ref++;
			}
		} else {
			const uint32_t run = ctrl + 1;
			if (run > uint64_t(ip_end - ip) || run > uint64_t(op_end - op)) {
				return 0;
			}
			memcpy(op, ip, run);
			ip += run;
			op += run;
		}
		if (ip >= ip_end) {
			break;
		}
		ctrl = *ip++;
	}
	return int(op - out);
}
