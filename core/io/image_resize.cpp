#include "core/io/image.h"

#include "core/os/engine_allocator.h"
#include "core/variant/variant.h"

#include <cmath>
#include <cstring>

// Resampling kernels. A kernel reads one tightly packed level and writes
// another of a different size in the same layout; it knows nothing of
// images, formats or errors. Every channel, alpha included, is filtered as
// stored: no premultiplication and no sRGB decoding.

namespace {

enum ResampleChannelType {
	RESAMPLE_U8,
	RESAMPLE_U16,
	RESAMPLE_HALF,
	RESAMPLE_FLOAT,
};

template <ResampleChannelType TYPE>
struct ResampleChannel;

template <>
struct ResampleChannel<RESAMPLE_U8> {
	typedef uint8_t Storage;
	static _FORCE_INLINE_ float to_float(uint8_t p_v) { return p_v; }
	// Rounds to nearest (ties to even) and clamps.
	static _FORCE_INLINE_ uint8_t from_rounded(float p_v) {
		const float r = std::nearbyint(p_v);
		return (uint8_t)(r <= 0.0f ? 0.0f : (r >= 255.0f ? 255.0f : r));
	}
};

template <>
struct ResampleChannel<RESAMPLE_U16> {
	typedef uint16_t Storage;
	static _FORCE_INLINE_ float to_float(uint16_t p_v) { return p_v; }
	static _FORCE_INLINE_ uint16_t from_rounded(float p_v) {
		const float r = std::nearbyint(p_v);
		return (uint16_t)(r <= 0.0f ? 0.0f : (r >= 65535.0f ? 65535.0f : r));
	}
	// Bilinear results are truncated, not rounded.
	static _FORCE_INLINE_ uint16_t from_truncated(float p_v) { return (uint16_t)p_v; }
};

template <>
struct ResampleChannel<RESAMPLE_HALF> {
	typedef uint16_t Storage;
	static _FORCE_INLINE_ float to_float(uint16_t p_v) { return half_bits_to_float(p_v); }
	static _FORCE_INLINE_ uint16_t from_rounded(float p_v) { return float_to_half_bits(p_v); }
	static _FORCE_INLINE_ uint16_t from_truncated(float p_v) { return float_to_half_bits(p_v); }
};

template <>
struct ResampleChannel<RESAMPLE_FLOAT> {
	typedef float Storage;
	static _FORCE_INLINE_ float to_float(float p_v) { return p_v; }
	static _FORCE_INLINE_ float from_rounded(float p_v) { return p_v; }
	static _FORCE_INLINE_ float from_truncated(float p_v) { return p_v; }
};

typedef void (*ResampleFunction)(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height);

// T is the channel storage; 16-bit channels (integer and half) are copied bit
// for bit, so they share one instance.
template <int CC, typename T>
void _resample_nearest(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	for (uint32_t i = 0; i < p_dst_height; i++) {
		const uint32_t sy = (uint32_t)((((double)i + 0.5) * (double)p_src_height) / (double)p_dst_height);
		const T *src_row = src + (size_t)sy * p_src_width * CC;
		T *dst_row = dst + (size_t)i * p_dst_width * CC;
		for (uint32_t j = 0; j < p_dst_width; j++) {
			const uint32_t sx = (uint32_t)((((double)j + 0.5) * (double)p_src_width) / (double)p_dst_width);
			const T *s = src_row + (size_t)sx * CC;
			T *d = dst_row + (size_t)j * CC;
			for (int c = 0; c < CC; c++) {
				d[c] = s[c];
			}
		}
	}
}

// Source coordinates of one destination centre in 1/256 pixel: the two
// neighbouring rows (or columns) and the distance from the first one.
struct BilinearTap {
	uint32_t i0;
	uint32_t i1;
	uint32_t f;
};

_FORCE_INLINE_ BilinearTap _bilinear_tap(uint32_t p_dst_index, uint32_t p_src_size, uint32_t p_dst_size) {
	const uint32_t fp = (uint32_t)((((double)p_dst_index + 0.5) * (double)p_src_size * 256.0) / (double)p_dst_size);
	BilinearTap tap;
	tap.i0 = fp < 128 ? 0 : (fp - 128) >> 8;
	tap.i1 = MIN((fp + 128) >> 8, p_src_size - 1);
	tap.f = (fp + 128) & 255;
	return tap;
}

template <int CC, ResampleChannelType TYPE>
void _resample_bilinear(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef ResampleChannel<TYPE> Ch;
	typedef typename Ch::Storage T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const size_t src_stride = (size_t)p_src_width * CC;

	for (uint32_t i = 0; i < p_dst_height; i++) {
		const BilinearTap ty = _bilinear_tap(i, p_src_height, p_dst_height);
		const T *row0 = src + (size_t)ty.i0 * src_stride;
		const T *row1 = src + (size_t)ty.i1 * src_stride;
		T *dst_row = dst + (size_t)i * p_dst_width * CC;

		for (uint32_t j = 0; j < p_dst_width; j++) {
			const BilinearTap tx = _bilinear_tap(j, p_src_width, p_dst_width);
			const T *p00 = row0 + (size_t)tx.i0 * CC;
			const T *p10 = row0 + (size_t)tx.i1 * CC;
			const T *p01 = row1 + (size_t)tx.i0 * CC;
			const T *p11 = row1 + (size_t)tx.i1 * CC;
			T *d = dst_row + (size_t)j * CC;

			if constexpr (TYPE == RESAMPLE_U8) {
				// Fixed point with 8 fraction bits; the shifts of signed values
				// are floor divisions by 256.
				const int32_t fx = (int32_t)tx.f;
				const int32_t fy = (int32_t)ty.f;
				for (int c = 0; c < CC; c++) {
					const int32_t up = 256 * (int32_t)p00[c] + fx * ((int32_t)p10[c] - (int32_t)p00[c]);
					const int32_t down = 256 * (int32_t)p01[c] + fx * ((int32_t)p11[c] - (int32_t)p01[c]);
					const int32_t v = up + (((down - up) * fy) >> 8);
					d[c] = (uint8_t)(v >> 8);
				}
			} else {
				const float fx = (float)tx.f / 256.0f;
				const float fy = (float)ty.f / 256.0f;
				for (int c = 0; c < CC; c++) {
					const float a = Ch::to_float(p00[c]);
					const float b = Ch::to_float(p10[c]);
					const float e = Ch::to_float(p01[c]);
					const float g = Ch::to_float(p11[c]);
					const float up = a + fx * (b - a);
					const float down = e + fx * (g - e);
					d[c] = Ch::from_truncated(up + fy * (down - up));
				}
			}
		}
	}
}

// Cubic convolution with a = -0.5.
_FORCE_INLINE_ double _cubic_weight(double p_d) {
	if (p_d <= 1.0) {
		return p_d * (p_d * (1.5 * p_d - 2.5)) + 1.0;
	}
	if (p_d < 2.0) {
		return p_d * (p_d * (2.5 - 0.5 * p_d) - 4.0) + 2.0;
	}
	return 0.0;
}

template <int CC, ResampleChannelType TYPE>
void _resample_cubic(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef ResampleChannel<TYPE> Ch;
	typedef typename Ch::Storage T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const double ratio_y = (double)p_src_height / (double)p_dst_height;
	const double ratio_x = (double)p_src_width / (double)p_dst_width;
	const int64_t max_y = (int64_t)p_src_height - 1;
	const int64_t max_x = (int64_t)p_src_width - 1;

	for (uint32_t i = 0; i < p_dst_height; i++) {
		const double sy = ratio_y * ((double)i + 0.5) - 0.5;
		// Truncation, not floor: the first rows of an enlargement get a
		// negative fraction.
		const int64_t ty = (int64_t)sy;
		const double fy = sy - (double)ty;
		double wy[4];
		const T *rows[4];
		for (int n = -1; n <= 2; n++) {
			wy[n + 1] = _cubic_weight(std::fabs(fy - n));
			rows[n + 1] = src + (size_t)CLAMP(ty + n, (int64_t)0, max_y) * p_src_width * CC;
		}

		for (uint32_t j = 0; j < p_dst_width; j++) {
			const double sx = ratio_x * ((double)j + 0.5) - 0.5;
			const int64_t tx = (int64_t)sx;
			const double fx = sx - (double)tx;
			double wx[4];
			size_t cols[4];
			for (int m = -1; m <= 2; m++) {
				wx[m + 1] = _cubic_weight(std::fabs(m - fx));
				cols[m + 1] = (size_t)CLAMP(tx + m, (int64_t)0, max_x) * CC;
			}

			double sum[CC] = {};
			for (int n = 0; n < 4; n++) {
				for (int m = 0; m < 4; m++) {
					const double w = wy[n] * wx[m];
					const T *s = rows[n] + cols[m];
					for (int c = 0; c < CC; c++) {
						sum[c] += w * (double)Ch::to_float(s[c]);
					}
				}
			}

			T *d = dst + ((size_t)i * p_dst_width + j) * CC;
			for (int c = 0; c < CC; c++) {
				d[c] = Ch::from_rounded((float)sum[c]);
			}
		}
	}
}

_FORCE_INLINE_ float _lanczos_weight(float p_x) {
	if (std::fabs(p_x) >= 3.0f) {
		return 0.0f;
	}
	const float pi = 3.1415927f;
	const float a = p_x * pi;
	const float s1 = a == 0.0f ? 1.0f : std::sin(a) / a;
	const float b = (p_x / 3.0f) * pi;
	const float s2 = b == 0.0f ? 1.0f : std::sin(b) / b;
	return s1 * s2;
}

// The taps of one output position along one axis: the first source index,
// the weights from there on and their sum.
struct LanczosTaps {
	int64_t start = 0;
	int64_t count = 0;
	float total = 0.0f;
};

_FORCE_INLINE_ LanczosTaps _lanczos_taps(uint32_t p_index, float p_scale, float p_support, int64_t p_half, uint32_t p_src_size, float *r_weights) {
	LanczosTaps taps;
	const float centre = p_scale * ((float)p_index + 0.5f);
	const int64_t c = (int64_t)centre;
	taps.start = MAX(c - p_half + 1, (int64_t)0);
	const int64_t end = MIN((int64_t)p_src_size - 1, c + p_half);
	taps.count = end - taps.start + 1;
	for (int64_t k = 0; k < taps.count; k++) {
		const float w = _lanczos_weight((((float)(taps.start + k) + 0.5f) - centre) / p_support);
		r_weights[k] = w;
		taps.total += w;
	}
	return taps;
}

template <int CC, ResampleChannelType TYPE>
void _resample_lanczos(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_width, uint32_t p_src_height, uint32_t p_dst_width, uint32_t p_dst_height) {
	typedef ResampleChannel<TYPE> Ch;
	typedef typename Ch::Storage T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);

	// An enlargement keeps the narrow kernel; a reduction widens it by the
	// scale factor.
	const float scale_x = (float)p_src_width / (float)p_dst_width;
	const float support_x = MAX(scale_x, 1.0f);
	const int64_t half_x = (int64_t)(support_x * 3.0f);
	const float scale_y = (float)p_src_height / (float)p_dst_height;
	const float support_y = MAX(scale_y, 1.0f);
	const int64_t half_y = (int64_t)(support_y * 3.0f);

	// src_h * dst_w alone can exceed 32 bits.
	const uint64_t buffer_size = (uint64_t)p_src_height * p_dst_width * CC;
	float *buffer = memnew_arr_template<float>(buffer_size);
	float *weights_x = memnew_arr_template<float>(2 * half_x);
	float *weights_y = memnew_arr_template<float>(2 * half_y);
	if (buffer == nullptr || weights_x == nullptr || weights_y == nullptr) {
		// The allocator has reported; the destination stays as it was.
		memdelete_arr(buffer);
		memdelete_arr(weights_x);
		memdelete_arr(weights_y);
		return;
	}

	// Horizontal pass: src_h rows of dst_w pixels.
	for (uint32_t j = 0; j < p_dst_width; j++) {
		const LanczosTaps taps = _lanczos_taps(j, scale_x, support_x, half_x, p_src_width, weights_x);
		for (uint32_t y = 0; y < p_src_height; y++) {
			const T *s = src + ((size_t)y * p_src_width + (size_t)taps.start) * CC;
			float acc[CC] = {};
			for (int64_t k = 0; k < taps.count; k++) {
				const float w = weights_x[k];
				for (int c = 0; c < CC; c++) {
					acc[c] += w * Ch::to_float(s[k * CC + c]);
				}
			}
			float *b = buffer + ((uint64_t)y * p_dst_width + j) * CC;
			for (int c = 0; c < CC; c++) {
				b[c] = acc[c] / taps.total;
			}
		}
	}

	// Vertical pass over the buffer's columns.
	for (uint32_t i = 0; i < p_dst_height; i++) {
		const LanczosTaps taps = _lanczos_taps(i, scale_y, support_y, half_y, p_src_height, weights_y);
		for (uint32_t x = 0; x < p_dst_width; x++) {
			float acc[CC] = {};
			for (int64_t k = 0; k < taps.count; k++) {
				const float w = weights_y[k];
				const float *b = buffer + ((uint64_t)(taps.start + k) * p_dst_width + x) * CC;
				for (int c = 0; c < CC; c++) {
					acc[c] += w * b[c];
				}
			}
			T *d = dst + ((size_t)i * p_dst_width + x) * CC;
			for (int c = 0; c < CC; c++) {
				d[c] = Ch::from_rounded(acc[c] / taps.total);
			}
		}
	}

	memdelete_arr(buffer);
	memdelete_arr(weights_x);
	memdelete_arr(weights_y);
}

template <int CC>
ResampleFunction _kernel_for_channels(int p_interpolation, ResampleChannelType p_type) {
	switch (p_interpolation) {
		case Image::INTERPOLATE_NEAREST:
			switch (p_type) {
				case RESAMPLE_U8:
					return _resample_nearest<CC, uint8_t>;
				case RESAMPLE_U16:
				case RESAMPLE_HALF:
					return _resample_nearest<CC, uint16_t>;
				case RESAMPLE_FLOAT:
					return _resample_nearest<CC, uint32_t>;
			}
			break;
		case Image::INTERPOLATE_BILINEAR:
		case Image::INTERPOLATE_TRILINEAR:
			switch (p_type) {
				case RESAMPLE_U8:
					return _resample_bilinear<CC, RESAMPLE_U8>;
				case RESAMPLE_U16:
					return _resample_bilinear<CC, RESAMPLE_U16>;
				case RESAMPLE_HALF:
					return _resample_bilinear<CC, RESAMPLE_HALF>;
				case RESAMPLE_FLOAT:
					return _resample_bilinear<CC, RESAMPLE_FLOAT>;
			}
			break;
		case Image::INTERPOLATE_CUBIC:
			switch (p_type) {
				case RESAMPLE_U8:
					return _resample_cubic<CC, RESAMPLE_U8>;
				case RESAMPLE_U16:
					return _resample_cubic<CC, RESAMPLE_U16>;
				case RESAMPLE_HALF:
					return _resample_cubic<CC, RESAMPLE_HALF>;
				case RESAMPLE_FLOAT:
					return _resample_cubic<CC, RESAMPLE_FLOAT>;
			}
			break;
		case Image::INTERPOLATE_LANCZOS:
			switch (p_type) {
				case RESAMPLE_U8:
					return _resample_lanczos<CC, RESAMPLE_U8>;
				case RESAMPLE_U16:
					return _resample_lanczos<CC, RESAMPLE_U16>;
				case RESAMPLE_HALF:
					return _resample_lanczos<CC, RESAMPLE_HALF>;
				case RESAMPLE_FLOAT:
					return _resample_lanczos<CC, RESAMPLE_FLOAT>;
			}
			break;
		default:
			break;
	}
	return nullptr;
}

// The kernel for an interpolation and an uncompressed format (after the
// packed formats were converted); null for an interpolation outside the
// enumeration.
ResampleFunction _pick_kernel(int p_interpolation, Image::Format p_format) {
	ResampleChannelType type = RESAMPLE_U8;
	int channel_bytes = 1;
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
		case Image::FORMAT_RGB8:
		case Image::FORMAT_RGBA8:
			type = RESAMPLE_U8;
			channel_bytes = 1;
			break;
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF:
			type = RESAMPLE_FLOAT;
			channel_bytes = 4;
			break;
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH:
			type = RESAMPLE_HALF;
			channel_bytes = 2;
			break;
		case Image::FORMAT_R16:
		case Image::FORMAT_RG16:
		case Image::FORMAT_RGB16:
		case Image::FORMAT_RGBA16:
		case Image::FORMAT_R16I:
		case Image::FORMAT_RG16I:
		case Image::FORMAT_RGB16I:
		case Image::FORMAT_RGBA16I:
			type = RESAMPLE_U16;
			channel_bytes = 2;
			break;
		default:
			return nullptr;
	}
	switch (Image::format_pixel_bytes(p_format) / channel_bytes) {
		case 1:
			return _kernel_for_channels<1>(p_interpolation, type);
		case 2:
			return _kernel_for_channels<2>(p_interpolation, type);
		case 3:
			return _kernel_for_channels<3>(p_interpolation, type);
		case 4:
			return _kernel_for_channels<4>(p_interpolation, type);
		default:
			return nullptr;
	}
}

// Mixes the finer level f (p_fine) into the coarser level c (p_coarse):
// c = (c * (256 - W) + f * W) / 256 per channel.
void _blend_mip_levels(Image::Format p_format, const uint8_t *p_fine, uint8_t *p_coarse, size_t p_bytes, uint32_t p_weight) {
	const uint32_t w = p_weight;
	const uint32_t iw = 256 - p_weight;
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
		case Image::FORMAT_RGB8:
		case Image::FORMAT_RGBA8: {
			// Every intermediate fits in 16 bits.
			const uint16_t w16 = (uint16_t)w;
			const uint16_t iw16 = (uint16_t)iw;
			for (size_t i = 0; i < p_bytes; i++) {
				p_coarse[i] = (uint8_t)((uint16_t)(p_coarse[i] * iw16 + p_fine[i] * w16) >> 8);
			}
		} break;
		case Image::FORMAT_RF:
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBF:
		case Image::FORMAT_RGBAF: {
			const float *f = reinterpret_cast<const float *>(p_fine);
			float *c = reinterpret_cast<float *>(p_coarse);
			const float wf = (float)w;
			const float iwf = (float)iw;
			for (size_t i = 0; i < p_bytes / 4; i++) {
				c[i] = (c[i] * iwf + f[i] * wf) / 256.0f;
			}
		} break;
		case Image::FORMAT_RH:
		case Image::FORMAT_RGH:
		case Image::FORMAT_RGBH:
		case Image::FORMAT_RGBAH: {
			const uint16_t *f = reinterpret_cast<const uint16_t *>(p_fine);
			uint16_t *c = reinterpret_cast<uint16_t *>(p_coarse);
			const float wf = (float)w;
			const float iwf = (float)iw;
			for (size_t i = 0; i < p_bytes / 2; i++) {
				c[i] = float_to_half_bits((half_bits_to_float(c[i]) * iwf + half_bits_to_float(f[i]) * wf) / 256.0f);
			}
		} break;
		default: {
			// The 16-bit integer formats.
			const uint16_t *f = reinterpret_cast<const uint16_t *>(p_fine);
			uint16_t *c = reinterpret_cast<uint16_t *>(p_coarse);
			for (size_t i = 0; i < p_bytes / 2; i++) {
				c[i] = (uint16_t)(((uint32_t)c[i] * iw + (uint32_t)f[i] * w) >> 8);
			}
		} break;
	}
}

uint32_t _next_power_of_2(uint32_t p_value) {
	uint32_t v = p_value - 1;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	v |= v >> 16;
	return v + 1;
}

} // namespace

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", MAX_HEIGHT));
	// The pixel count is formed in 64 bits: two accepted edges can multiply
	// past 32 bits.
	if (unlikely((int64_t)p_width * (int64_t)p_height > (int64_t)MAX_PIXELS)) {
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", vformat("Too many pixels for image, maximum is %d pixels.", MAX_PIXELS));
		return;
	}

	if (p_width == width && p_height == height) {
		return;
	}

	// The packed formats are resampled through a form the kernels read.
	const Format entry_format = format;
	if (format == FORMAT_RGBA4444 || format == FORMAT_RGB565) {
		convert(FORMAT_RGBA8);
	} else if (format == FORMAT_RGBE9995) {
		convert(FORMAT_RGBH);
	}

	const bool regenerate = mipmaps;
	const int64_t dst_size = get_image_data_size(p_width, p_height, format, false);
	Vector<uint8_t> dst;
	dst.resize(dst_size);
	memset(dst.ptrw(), 0, dst_size);

	int mip1 = 0;
	int mip2 = 0;
	float weight = 1.0f;
	if (p_interpolation == INTERPOLATE_TRILINEAR) {
		const float avg = ((float)p_width / (float)width + (float)p_height / (float)height) * 0.5f;
		if (avg < 1.0f) {
			const float level = logf(1.0f / avg) / 0.6931472f;
			const int count = get_mipmap_count();
			mip1 = CLAMP((int)floorf(level), 0, count);
			mip2 = CLAMP((int)ceilf(level), 0, count);
			weight = (float)mip1 - level + 1.0f;
		}
	}

	const ResampleFunction kernel = _pick_kernel(p_interpolation, format);
	if (kernel != nullptr) {
		const uint8_t *src = data.ptr();
		int64_t ofs = 0;
		int64_t size = 0;
		int level_w = 0;
		int level_h = 0;
		mipmap_offset_size_and_dimensions(mip1, ofs, size, level_w, level_h);
		kernel(src + ofs, dst.ptrw(), level_w, level_h, p_width, p_height);

		if (mip2 != mip1) {
			Vector<uint8_t> dst2;
			dst2.resize(dst_size);
			memset(dst2.ptrw(), 0, dst_size);
			mipmap_offset_size_and_dimensions(mip2, ofs, size, level_w, level_h);
			kernel(src + ofs, dst2.ptrw(), level_w, level_h, p_width, p_height);
			const uint32_t w = MIN((uint32_t)(weight * 256.0f), 256u);
			_blend_mip_levels(format, dst.ptr(), dst2.ptrw(), dst_size, w);
			dst = dst2;
		}
	}

	width = p_width;
	height = p_height;
	mipmaps = false;
	data = dst;
	if (regenerate) {
		generate_mipmaps(false);
	}

	if (format != entry_format) {
		convert(entry_format);
	}
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");

	uint32_t w2 = _next_power_of_2((uint32_t)width);
	uint32_t h2 = _next_power_of_2((uint32_t)height);
	if (p_square) {
		w2 = h2 = MAX(w2, h2);
	}
	if ((int)w2 != width || (int)h2 != height) {
		resize((int)w2, (int)h2, p_interpolation);
	}
}

void Image::shrink_x2() {
	ERR_FAIL_COND(data.is_empty());

	if (mipmaps) {
		// Dropping the base level leaves the rest of the chain as it is.
		const int64_t ofs = get_mipmap_offset(1);
		if (ofs < 0) {
			return;
		}
		Vector<uint8_t> new_data;
		new_data.resize(data.size() - ofs);
		memcpy(new_data.ptrw(), data.ptr() + ofs, new_data.size());
		data = new_data;
	} else {
		ERR_FAIL_COND(is_compressed());

		const int ps = format_pixel_bytes(format);
		Vector<uint8_t> new_data;
		new_data.resize((int64_t)(width / 2) * (height / 2) * ps);
		ERR_FAIL_COND(data.is_empty() || new_data.is_empty());

		_reduce_level_2x2(format, data.ptr(), new_data.ptrw(), width, height, false);
		data = new_data;
	}

	width = MAX(width / 2, 1);
	height = MAX(height / 2, 1);
}
