#include "core/io/stream_peer_gzip.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/engine_allocator.h"

#include <zlib.h>

#include <cstring>

namespace {

voidpf zlib_alloc(voidpf p_opaque, uInt p_items, uInt p_size) {
	(void)p_opaque;
	const size_t bytes = size_t(p_items) * size_t(p_size);
	void *block = memalloc(bytes);
	if (block) {
		memset(block, 0, bytes);
	}
	return block;
}

void zlib_free(voidpf p_opaque, voidpf p_address) {
	(void)p_opaque;
	memfree(p_address);
}

} // namespace

void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method(make_method_definition("start_compression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_compression, false, 65535);
	ClassDB::bind_method(make_method_definition("start_decompression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_decompression, false, 65535);
	ClassDB::bind_method(make_method_definition("finish"), &StreamPeerGZIP::finish);
	ClassDB::bind_method(make_method_definition("clear"), &StreamPeerGZIP::clear);
}

StreamPeerGZIP::~StreamPeerGZIP() {
	clear();
}

void StreamPeerGZIP::clear() {
	if (ctx) {
		z_stream *strm = (z_stream *)ctx;
		if (compressing) {
			deflateEnd(strm);
		} else {
			inflateEnd(strm);
		}
		memfree(strm);
		ctx = nullptr;
	}
	output_ring.clear();
	work_buffer.clear();
}

Error StreamPeerGZIP::start_compression(bool p_use_deflate, int p_buffer_size) {
	return _start(true, p_use_deflate, p_buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_use_deflate, int p_buffer_size) {
	return _start(false, p_use_deflate, p_buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_use_deflate, int buffer_size) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");
	// The ring's positions and counts are 32-bit: 2^30 is the largest
	// capacity they can describe.
	ERR_FAIL_COND_V_MSG(buffer_size > (1 << 30), ERR_INVALID_PARAMETER, "Invalid buffer size. It cannot exceed 2^30 bytes.");
	clear();
	compressing = p_compress;
	int po2 = 0;
	for (uint32_t v = uint32_t(buffer_size - 1); v; v >>= 1) {
		po2++;
	}
	output_ring.resize(po2);
	work_buffer.resize(1024);

	// Create ctx.
	ctx = memalloc(sizeof(z_stream));
	ERR_FAIL_NULL_V(ctx, ERR_OUT_OF_MEMORY);
	z_stream &strm = *(z_stream *)ctx;
	memset(&strm, 0, sizeof(z_stream));
	strm.next_in = Z_NULL;
	strm.avail_in = 0;
	strm.zalloc = zlib_alloc;
	strm.zfree = zlib_free;
	strm.opaque = Z_NULL;
	const int window_bits = p_use_deflate ? 15 : (15 + 16);
	int err = Z_OK;
	if (p_compress) {
		err = deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(&strm, window_bits);
	}
	ERR_FAIL_COND_V(err != Z_OK, FAILED);
	return OK;
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream &strm = *(z_stream *)ctx;
	strm.avail_in = p_src_size;
	strm.avail_out = p_dst_size;
	strm.next_in = (Bytef *)p_src;
	strm.next_out = (Bytef *)p_dst;
	int flush = p_close ? Z_FINISH : Z_NO_FLUSH;
	if (compressing) {
		int err = deflate(&strm, flush);
		ERR_FAIL_COND_V(err != (p_close ? Z_STREAM_END : Z_OK), FAILED);
	} else {
		int err = inflate(&strm, flush);
		ERR_FAIL_COND_V(err != Z_OK && err != Z_STREAM_END, FAILED);
	}
	r_out = p_dst_size - strm.avail_out;
	r_consumed = p_src_size - strm.avail_in;
	return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
	int wrote = 0;
	Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	// Ensure we have enough space in temporary buffer.
	if (work_buffer.size() < p_bytes) {
		work_buffer.resize(p_bytes);
		ERR_FAIL_COND_V(work_buffer.size() < p_bytes, ERR_OUT_OF_MEMORY);
	}

	r_sent = 0;
	// Each call keeps more than 1024 bytes of output room.
	while (r_sent < p_bytes && output_ring.space_left() > 1024) {
		int sent = 0;
		int to_write = 0;
		// Compress or decompress.
		Error err = _process(work_buffer.ptrw(), MIN(int(work_buffer.size()), output_ring.space_left()), p_data + r_sent, p_bytes - r_sent, sent, to_write, false);
		if (err != OK) {
			return err;
		}
		r_sent += sent;
		if (sent == 0 && to_write == 0) {
			// Nothing more can be done with this input (end of the stream).
			break;
		}
		if (to_write) {
			// Copy to output buffer.
			int wrote = output_ring.write(work_buffer.ptr(), to_write);
			ERR_FAIL_COND_V(wrote != to_write, ERR_BUG);
		}
	}
	return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	r_received = MIN(p_bytes, output_ring.data_left());
	if (r_received == 0) {
		return OK;
	}
	int received = output_ring.read(p_buffer, r_received);
	ERR_FAIL_COND_V(received != r_received, ERR_BUG);
	return OK;
}

int StreamPeerGZIP::get_available_bytes() const {
	return output_ring.data_left();
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
	// Ensure we have enough space in temporary buffer.
	if (work_buffer.size() < get_available_bytes()) {
		work_buffer.resize(get_available_bytes());
		ERR_FAIL_COND_V(work_buffer.size() < get_available_bytes(), ERR_OUT_OF_MEMORY);
	}
	// After many small puts the compressor can hold more than one call's
	// room, so the end of the stream is drained over as many calls as it
	// takes; only the ring bounds it.
	z_stream &strm = *(z_stream *)ctx;
	while (true) {
		strm.next_in = Z_NULL;
		strm.avail_in = 0;
		strm.next_out = (Bytef *)work_buffer.ptrw();
		strm.avail_out = work_buffer.size();
		const int err = deflate(&strm, Z_FINISH);
		const int to_write = work_buffer.size() - int(strm.avail_out);
		if (err != Z_STREAM_END && (err != Z_OK || to_write == 0)) {
			_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"err != (p_close ? 1 : 0)\" is true. Returning: FAILED");
			return FAILED;
		}
		const int wrote = output_ring.write(work_buffer.ptr(), to_write);
		ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
		if (err == Z_STREAM_END) {
			return OK;
		}
	}
}
