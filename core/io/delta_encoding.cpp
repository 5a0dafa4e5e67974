#include "core/io/delta_encoding.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>

namespace {

String zstd_error_message(const char *p_step, size_t p_result) {
	const ZSTD_ErrorCode code = ZSTD_getErrorCode(p_result);
	return vformat("%s Zstandard reported error code %d: \"%s\".", p_step, (int)code, ZSTD_getErrorString(code));
}

// Frees the context on every way out.
struct CompressionContext {
	ZSTD_CCtx *cctx = ZSTD_createCCtx();
	~CompressionContext() { ZSTD_freeCCtx(cctx); }
};

struct DecompressionContext {
	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	~DecompressionContext() { ZSTD_freeDCtx(dctx); }
};

} // namespace

// The report names the step that failed along with Zstandard's own code and
// text; the checked expression must read "ZSTD_isError(zstd_result)".
#define FAIL_ON_ZSTD_ERROR(m_step) \
	ERR_FAIL_COND_V_MSG(ZSTD_isError(zstd_result), FAILED, zstd_error_message(m_step, zstd_result))

Error DeltaEncoding::encode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_new_data, Vector<uint8_t> &r_delta, int p_compression_level) {
	size_t zstd_result = ZSTD_compressBound((size_t)p_new_data.size());
	FAIL_ON_ZSTD_ERROR("Failed to encode delta. Calculating compression bounds failed.");

	r_delta.reserve(DELTA_HEADER_SIZE + (int64_t)zstd_result);
	r_delta.resize(DELTA_HEADER_SIZE + (int64_t)zstd_result);
	uint8_t *out = r_delta.ptrw();
	memcpy(out, DELTA_MAGIC, 4);
	out[4] = DELTA_VERSION_NUMBER;

	CompressionContext context;
	ZSTD_CCtx *cctx = context.cctx;

	zstd_result = ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, p_compression_level);
	FAIL_ON_ZSTD_ERROR("Failed to encode delta. Setting compression level failed.");

	zstd_result = ZSTD_CCtx_setPledgedSrcSize(cctx, (unsigned long long)p_new_data.size());
	FAIL_ON_ZSTD_ERROR("Failed to encode delta. Setting pledged source size failed.");

	zstd_result = ZSTD_CCtx_refPrefix(cctx, p_old_data.ptr(), (size_t)p_old_data.size());
	FAIL_ON_ZSTD_ERROR("Failed to encode delta. Setting prefix dictionary failed.");

	zstd_result = ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 1);
	FAIL_ON_ZSTD_ERROR("Failed to encode delta. Setting content size flag failed.");

	zstd_result = ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
	FAIL_ON_ZSTD_ERROR("Failed to encode delta. Setting checksum flag failed.");

	zstd_result = ZSTD_compress2(cctx, r_delta.ptrw() + DELTA_HEADER_SIZE, (size_t)(r_delta.size() - DELTA_HEADER_SIZE), p_new_data.ptr(), (size_t)p_new_data.size());
	FAIL_ON_ZSTD_ERROR("Failed to encode delta. Compression failed.");

	r_delta.resize(DELTA_HEADER_SIZE + (int64_t)zstd_result);
	return OK;
}

Error DeltaEncoding::decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data) {
	ERR_FAIL_COND_V_MSG(p_delta.size() < DELTA_HEADER_SIZE, ERR_INVALID_DATA, vformat("Failed to decode delta. File size (%d) is too small.", p_delta.size()));

	const uint8_t *magic = p_delta.ptr();
	ERR_FAIL_COND_V_MSG(memcmp(magic, DELTA_MAGIC, 4) != 0, ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid.");

	const uint8_t version = p_delta.ptr()[4];
	ERR_FAIL_COND_V_MSG(version != DELTA_VERSION_NUMBER, ERR_FILE_UNRECOGNIZED, vformat("Failed to decode delta. Expected version %d but found %d.", DELTA_VERSION_NUMBER, version));

	const uint8_t *frame = p_delta.ptr() + DELTA_HEADER_SIZE;
	const size_t frame_size = (size_t)(p_delta.size() - DELTA_HEADER_SIZE);

	size_t zstd_result = ZSTD_getFrameContentSize(frame, frame_size);
	// Both "unknown" and "error" are reported as errors by ZSTD_isError.
	FAIL_ON_ZSTD_ERROR("Failed to decode delta. Unable to find decompressed size.");

	r_new_data.reserve((int64_t)zstd_result);
	r_new_data.resize((int64_t)zstd_result);

	DecompressionContext context;
	ZSTD_DCtx *dctx = context.dctx;

	zstd_result = ZSTD_DCtx_refPrefix(dctx, p_old_data.ptr(), (size_t)p_old_data.size());
	FAIL_ON_ZSTD_ERROR("Failed to decode delta. Setting prefix dictionary failed.");

	zstd_result = ZSTD_decompressDCtx(dctx, r_new_data.ptrw(), (size_t)r_new_data.size(), frame, frame_size);
	FAIL_ON_ZSTD_ERROR("Failed to decode delta. Decompression failed.");

	ERR_FAIL_COND_V(zstd_result != (size_t)r_new_data.size(), ERR_FILE_CORRUPT);
	return OK;
}
