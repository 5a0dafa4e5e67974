#pragma once

#include "core/error/error_list.h"
#include "core/templates/span.h"
#include "core/templates/vector.h"

// A delta rebuilds new content from old content: one Zstandard frame of the
// new content compressed with the old content as a raw prefix dictionary,
// behind a five-byte header ("NRDL" and a version byte). The frame carries
// its content size and a checksum, so a delta applied to other old content
// fails instead of producing wrong data.
class DeltaEncoding {
public:
	static constexpr uint8_t DELTA_MAGIC[4] = { 'N', 'R', 'D', 'L' };
	static constexpr uint8_t DELTA_VERSION_NUMBER = 1;
	static constexpr int DELTA_HEADER_SIZE = 5;

	static Error encode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_new_data, Vector<uint8_t> &r_delta, int p_compression_level);
	static Error decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data);
};
