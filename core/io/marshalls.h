#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <cstring>

struct ContainerType;

// Fixed-width little-endian numbers at a byte pointer. The bytes are written
// and read one at a time, so the pointer needs no alignment and the result
// does not depend on the host's byte order. Each returns the byte count.

static inline unsigned int encode_uint16(uint16_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 2; i++) {
		*p_arr++ = uint8_t(p_uint & 0xff);
		p_uint >>= 8;
	}
	return sizeof(uint16_t);
}

static inline unsigned int encode_uint32(uint32_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 4; i++) {
		*p_arr++ = uint8_t(p_uint & 0xff);
		p_uint >>= 8;
	}
	return sizeof(uint32_t);
}

static inline unsigned int encode_uint64(uint64_t p_uint, uint8_t *p_arr) {
	for (int i = 0; i < 8; i++) {
		*p_arr++ = uint8_t(p_uint & 0xff);
		p_uint >>= 8;
	}
	return sizeof(uint64_t);
}

static inline unsigned int encode_float(float p_float, uint8_t *p_arr) {
	uint32_t bits;
	memcpy(&bits, &p_float, sizeof(bits));
	return encode_uint32(bits, p_arr);
}

static inline unsigned int encode_double(double p_double, uint8_t *p_arr) {
	uint64_t bits;
	memcpy(&bits, &p_double, sizeof(bits));
	return encode_uint64(bits, p_arr);
}

static inline uint16_t decode_uint16(const uint8_t *p_arr) {
	return uint16_t(p_arr[0]) | uint16_t(uint16_t(p_arr[1]) << 8);
}

static inline uint32_t decode_uint32(const uint8_t *p_arr) {
	uint32_t u = 0;
	for (int i = 3; i >= 0; i--) {
		u = (u << 8) | p_arr[i];
	}
	return u;
}

static inline uint64_t decode_uint64(const uint8_t *p_arr) {
	uint64_t u = 0;
	for (int i = 7; i >= 0; i--) {
		u = (u << 8) | p_arr[i];
	}
	return u;
}

static inline float decode_float(const uint8_t *p_arr) {
	const uint32_t bits = decode_uint32(p_arr);
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

static inline double decode_double(const uint8_t *p_arr) {
	const uint64_t bits = decode_uint64(p_arr);
	double d;
	memcpy(&d, &bits, sizeof(d));
	return d;
}

// Stands for an object that travelled as its instance id instead of in
// full, so that a receiver which does not accept real objects still gets a
// value naming it. It neither looks the id up nor keeps the object alive.
class EncodedObjectAsID : public RefCounted {
	NRCLASS(EncodedObjectAsID, RefCounted);

	ObjectID id;

protected:
	static void _bind_methods();

public:
	void set_object_id(ObjectID p_id);
	ObjectID get_object_id() const;

	EncodedObjectAsID() {}
};

// The self-describing binary form of a Variant (little-endian, every value
// a multiple of 4 bytes). The encoder does not know the buffer size: call it
// with a null buffer to learn the length, allocate, then call it again.
// Decoding takes outside bytes and checks every length against p_len.
Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len = nullptr, bool p_allow_objects = false, int p_depth = 0);
Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects = false, int p_depth = 0);
