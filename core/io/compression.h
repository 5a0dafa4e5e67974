#pragma once

#include "core/typedefs.h"

template <typename T>
class Vector;

// The engine's byte-buffer codecs behind one set of static calls. Writers
// size their output with get_max_compressed_buffer_size first; readers that
// know the decompressed size call decompress, the others decompress_dynamic.
class Compression {
public:
	// Stored as this number in compressed files; FileAccess's compression
	// constants carry the same values.
	enum Mode : int32_t {
		MODE_FASTLZ,
		MODE_DEFLATE,
		MODE_ZSTD,
		MODE_GZIP,
		MODE_BROTLI,
	};

	// Levels and Zstandard options, read from the project settings at
	// start-up and plain statics from then on.
	static inline int zlib_level = -1;
	static inline int gzip_level = -1;
	static inline int zstd_level = 3;
	static inline bool zstd_long_distance_matching = false;
	static inline int zstd_window_log_size = 27;
	// The step by which decompress_dynamic grows its output.
	static inline int gzip_chunk = 16384;

	// Bytes written to p_dst, which must hold get_max_compressed_buffer_size
	// bytes, or a negative value on failure.
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Bytes produced into p_dst (p_dst_max_size bytes, the expected size),
	// or a negative value on failure.
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Replaces the content of p_dst_vect with the decompressed data; a
	// negative p_max_dst_size means no limit. 0 on success, else one of
	// zlib's error codes, and the vector is left empty.
	static int decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
};
