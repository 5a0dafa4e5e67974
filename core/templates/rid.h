#pragma once

#include "core/templates/safe_refcount.h"
#include "core/typedefs.h"

// An opaque handle to a resource owned by a server: a 64-bit id, 0 for none.
class RID {
	uint64_t _id = 0;

public:
	_FORCE_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_FORCE_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	_FORCE_INLINE_ bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	_FORCE_INLINE_ bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	_FORCE_INLINE_ bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	_FORCE_INLINE_ bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }

	_FORCE_INLINE_ bool is_valid() const { return _id != 0; }
	_FORCE_INLINE_ bool is_null() const { return _id == 0; }

	_FORCE_INLINE_ uint32_t get_local_index() const { return _id & 0xFFFFFFFF; }

	static _FORCE_INLINE_ RID from_uint64(uint64_t p_id) {
		RID r;
		r._id = p_id;
		return r;
	}
	_FORCE_INLINE_ uint64_t get_id() const { return _id; }

	RID() = default;
};

// The one counter every RID allocator draws its ids from, so that ids never
// repeat within the process; the first id handed out is 2.
inline SafeNumeric<uint64_t> rid_id_counter{ 1 };
