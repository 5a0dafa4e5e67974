#pragma once

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"

// A stream that deflates (after start_compression) or inflates (after
// start_decompression) every byte put into it; the result is read back with
// the ordinary stream reads. Output waits in a ring sized at start.
class StreamPeerGZIP : public StreamPeer {
	NRCLASS(StreamPeerGZIP, StreamPeer);

	void *ctx = nullptr; // The zlib stream record.
	bool compressing = true;
	RingBuffer<uint8_t> output_ring;
	Vector<uint8_t> work_buffer;

	Error _start(bool p_compress, bool p_use_deflate, int p_buffer_size);
	Error _process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close);

protected:
	static void _bind_methods();

public:
	Error start_compression(bool p_use_deflate = false, int p_buffer_size = 65535);
	Error start_decompression(bool p_use_deflate = false, int p_buffer_size = 65535);

	Error finish();
	void clear();

	Error put_data(const uint8_t *p_data, int p_bytes) override;
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;

	Error get_data(uint8_t *p_buffer, int p_bytes) override;
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;

	int get_available_bytes() const override;

	StreamPeerGZIP() {}
	~StreamPeerGZIP();
};
