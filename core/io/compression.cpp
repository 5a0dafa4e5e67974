#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/os/engine_allocator.h"
#include "core/os/mutex.h"
#include "core/templates/vector.h"
#include "thirdparty/fastlz/fastlz.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

namespace {

// zlib's working memory comes from the engine allocator so that it shows in
// the engine's memory counts.
voidpf zlib_alloc(voidpf p_opaque, uInt p_items, uInt p_size) {
	(void)p_opaque;
	return Memory::alloc_static_zeroed((size_t)p_items * p_size);
}

void zlib_free(voidpf p_opaque, voidpf p_address) {
	(void)p_opaque;
	Memory::free_static(p_address);
}

// A cleared stream that allocates through the engine.
z_stream engine_z_stream() {
	z_stream strm;
	memset(&strm, 0, sizeof(strm));
	strm.zalloc = zlib_alloc;
	strm.zfree = zlib_free;
	strm.opaque = Z_NULL;
	return strm;
}

// One decompression context serves every Zstandard decompress call; it is
// rebuilt only when the long-distance settings it was made with change.
struct ZstdDecompressionCache {
	NonRecursiveMutex mutex;
	ZSTD_DCtx *context = nullptr;
	bool long_distance_matching = false;
	int window_log_size = 0;
};

ZstdDecompressionCache &zstd_cache() {
	static ZstdDecompressionCache cache;
	return cache;
}

} // namespace

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			if (p_src_size < 16) {
				// The codec wants at least 16 bytes; decompress undoes the padding.
				uint8_t src[16];
				memset(&src[p_src_size], 0, 16 - p_src_size);
				memcpy(src, p_src, p_src_size);
				return fastlz_compress(src, 16, p_dst);
			}
			return fastlz_compress(p_src, (int)p_src_size, p_dst);
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;
			z_stream strm = engine_z_stream();
			const int level = p_mode == MODE_DEFLATE ? zlib_level : gzip_level;
			int err = deflateInit2(&strm, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
			if (err != Z_OK) {
				return -1;
			}
			strm.avail_in = (uInt)p_src_size;
			const int aout = (int)deflateBound(&strm, (uLong)p_src_size);
			strm.avail_out = aout;
			strm.next_in = (Bytef *)p_src;
			strm.next_out = p_dst;
			deflate(&strm, Z_FINISH);
			const int64_t written = aout - (int64_t)strm.avail_out;
			deflateEnd(&strm);
			return written;
		} break;
		case MODE_ZSTD: {
			ZSTD_CCtx *cctx = ZSTD_createCCtx();
			ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, zstd_level);
			if (zstd_long_distance_matching) {
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, zstd_window_log_size);
			}
			const int64_t max_dst_size = (int64_t)ZSTD_compressBound((size_t)p_src_size);
			const int64_t ret = (int64_t)ZSTD_compressCCtx(cctx, p_dst, (size_t)max_dst_size, p_src, (size_t)p_src_size, zstd_level);
			ZSTD_freeCCtx(cctx);
			return ret;
		} break;
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			int64_t ss = p_src_size + p_src_size * 6 / 100;
			if (ss < 66) {
				ss = 66;
			}
			return ss;
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;
			z_stream strm = engine_z_stream();
			const int err = deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
			if (err != Z_OK) {
				return -1;
			}
			const int64_t aout = (int64_t)deflateBound(&strm, (uLong)p_src_size);
			deflateEnd(&strm);
			return aout;
		} break;
		case MODE_ZSTD: {
			return (int64_t)ZSTD_compressBound((size_t)p_src_size);
		} break;
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_BROTLI: {
			size_t ret_size = (size_t)p_dst_max_size;
			const BrotliDecoderResult res = BrotliDecoderDecompress((size_t)p_src_size, p_src, &ret_size, p_dst);
			ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
			return (int64_t)ret_size;
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			if (p_dst_max_size < 16) {
				// Short sources were padded to 16 bytes by compress.
				uint8_t dst[16];
				fastlz_decompress(p_src, (int)p_src_size, dst, 16);
				memcpy(p_dst, dst, p_dst_max_size);
				return p_dst_max_size;
			}
			return fastlz_decompress(p_src, (int)p_src_size, p_dst, (int)p_dst_max_size);
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;
			z_stream strm = engine_z_stream();
			int err = inflateInit2(&strm, window_bits);
			ERR_FAIL_COND_V(err != 0, -1);
			strm.avail_in = (uInt)p_src_size;
			strm.avail_out = (uInt)p_dst_max_size;
			strm.next_in = (Bytef *)p_src;
			strm.next_out = p_dst;
			err = inflate(&strm, Z_FINISH);
			const int64_t total = (int64_t)strm.total_out;
			inflateEnd(&strm);
			ERR_FAIL_COND_V(err != 1, -1);
			return total;
		} break;
		case MODE_ZSTD: {
			ZstdDecompressionCache &cache = zstd_cache();
			NonRecursiveMutexGuard guard(cache.mutex);
			if (!cache.context || cache.long_distance_matching != zstd_long_distance_matching || cache.window_log_size != zstd_window_log_size) {
				if (cache.context) {
					ZSTD_freeDCtx(cache.context);
				}
				cache.context = ZSTD_createDCtx();
				if (zstd_long_distance_matching) {
					ZSTD_DCtx_setParameter(cache.context, ZSTD_d_windowLogMax, zstd_window_log_size);
				}
				cache.long_distance_matching = zstd_long_distance_matching;
				cache.window_log_size = zstd_window_log_size;
			}
			return (int64_t)ZSTD_decompressDCtx(cache.context, p_dst, (size_t)p_dst_max_size, p_src, (size_t)p_src_size);
		} break;
	}
	ERR_FAIL_V(-1);
}

int Compression::decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);

	if (p_mode == MODE_BROTLI) {
		BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
		ERR_FAIL_NULL_V(state, Z_DATA_ERROR);

		size_t available_in = (size_t)p_src_size;
		const uint8_t *next_in = p_src;
		size_t available_out = 0;
		uint8_t *next_out = nullptr;
		size_t total_out = 0;
		int32_t out_mark = 0;
		p_dst_vect->clear();

		for (;;) {
			p_dst_vect->resize(p_dst_vect->size() + gzip_chunk);
			next_out = p_dst_vect->ptrw() + out_mark;
			available_out += gzip_chunk;

			const BrotliDecoderResult ret = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, &total_out);
			if (ret == BROTLI_DECODER_RESULT_ERROR) {
				WARN_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_DATA_ERROR;
			}
			if (p_max_dst_size > -1 && total_out > (size_t)p_max_dst_size) {
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_BUF_ERROR;
			}
			out_mark += gzip_chunk - (int32_t)available_out;
			if (ret == BROTLI_DECODER_RESULT_SUCCESS) {
				if ((size_t)p_dst_vect->size() > total_out) {
					p_dst_vect->resize((int64_t)total_out);
				}
				BrotliDecoderDestroyInstance(state);
				return Z_OK;
			}
			if (ret == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
				// The whole source was handed over: the stream is cut short.
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_BUF_ERROR;
			}
		}
	}

	ERR_FAIL_COND_V_MSG(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO, "Dynamic decompression is only supported with gzip, DEFLATE, and Brotli compression methods.");

	const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;
	z_stream strm = engine_z_stream();
	int err = inflateInit2(&strm, window_bits);
	ERR_FAIL_COND_V(err != 0, -1);

	strm.avail_in = (uInt)p_src_size;
	strm.next_in = (Bytef *)p_src;
	int32_t out_mark = 0;
	p_dst_vect->clear();

	do {
		p_dst_vect->resize(p_dst_vect->size() + gzip_chunk);
		strm.next_out = p_dst_vect->ptrw() + out_mark;
		strm.avail_out = (uInt)gzip_chunk;

		do {
			err = inflate(&strm, Z_SYNC_FLUSH);
			switch (err) {
				case Z_NEED_DICT:
					err = Z_DATA_ERROR;
					[[fallthrough]];
				case Z_DATA_ERROR:
				case Z_MEM_ERROR:
				case Z_STREAM_ERROR:
				case Z_BUF_ERROR:
					if (strm.msg) {
						WARN_PRINT(strm.msg);
					}
					inflateEnd(&strm);
					p_dst_vect->clear();
					return err;
				default:
					break;
			}
		} while (strm.avail_out > 0 && strm.avail_in > 0);

		if (p_max_dst_size > -1 && strm.total_out > (uLong)p_max_dst_size) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}
		out_mark += gzip_chunk;
	} while (err != Z_STREAM_END);

	if ((uLong)p_dst_vect->size() > strm.total_out) {
		p_dst_vect->resize((int64_t)strm.total_out);
	}
	inflateEnd(&strm);
	return Z_OK;
}
