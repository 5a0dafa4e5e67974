#include "core/io/image.h"

#include "core/math/vector3.h"
#include "core/os/engine_allocator.h"

#include <cmath>

// 2 x 2 box reduction. One instance per pixel layout: the component type
// (with its averaging and renormalization) and the channel count are fixed at
// compile time.

namespace {

_FORCE_INLINE_ Vector3 _normal_from_unit(float p_x, float p_y, float p_z) {
	return Vector3((p_x + p_x) - 1.0f, (p_y + p_y) - 1.0f, (p_z + p_z) - 1.0f);
}

_FORCE_INLINE_ float _normal_to_unit(float p_v) {
	return (p_v + 1.0f) * 0.5f;
}

// Rounds halves away from zero and clamps to 0..p_max.
_FORCE_INLINE_ uint32_t _round_clamped(float p_v, float p_max) {
	const float r = std::round(p_v);
	return (uint32_t)(r <= 0.0f ? 0.0f : (r >= p_max ? p_max : r));
}

struct ReduceU8 {
	typedef uint8_t Component;
	static _FORCE_INLINE_ void average(uint8_t &r_out, uint8_t p_a, uint8_t p_b, uint8_t p_c, uint8_t p_d) {
		r_out = (uint8_t)(((uint32_t)p_a + p_b + p_c + p_d + 2) >> 2);
	}
	static _FORCE_INLINE_ void renormalize_rgb(uint8_t *p_rgb) {
		Vector3 n = _normal_from_unit((float)(p_rgb[0] / 255.0), (float)(p_rgb[1] / 255.0), (float)(p_rgb[2] / 255.0));
		n.normalize();
		p_rgb[0] = (uint8_t)_round_clamped(_normal_to_unit(n.x) * 255.0f, 255.0f);
		p_rgb[1] = (uint8_t)_round_clamped(_normal_to_unit(n.y) * 255.0f, 255.0f);
		p_rgb[2] = (uint8_t)_round_clamped(_normal_to_unit(n.z) * 255.0f, 255.0f);
	}
};

// The 16-bit integer formats share this: their words are averaged as
// unsigned values.
struct ReduceU16 {
	typedef uint16_t Component;
	static _FORCE_INLINE_ void average(uint16_t &r_out, uint16_t p_a, uint16_t p_b, uint16_t p_c, uint16_t p_d) {
		r_out = (uint16_t)(((uint32_t)p_a + p_b + p_c + p_d + 2) >> 2);
	}
	static _FORCE_INLINE_ void renormalize_rgb(uint16_t *p_rgb) {
		Vector3 n = _normal_from_unit((float)(p_rgb[0] / 65535.0), (float)(p_rgb[1] / 65535.0), (float)(p_rgb[2] / 65535.0));
		n.normalize();
		p_rgb[0] = (uint16_t)_round_clamped(_normal_to_unit(n.x) * 65535.0f, 65535.0f);
		p_rgb[1] = (uint16_t)_round_clamped(_normal_to_unit(n.y) * 65535.0f, 65535.0f);
		p_rgb[2] = (uint16_t)_round_clamped(_normal_to_unit(n.z) * 65535.0f, 65535.0f);
	}
};

struct ReduceFloat {
	typedef float Component;
	static _FORCE_INLINE_ void average(float &r_out, float p_a, float p_b, float p_c, float p_d) {
		r_out = ((p_a + p_b) + p_c + p_d) * 0.25f;
	}
	static _FORCE_INLINE_ void renormalize_rgb(float *p_rgb) {
		Vector3 n = _normal_from_unit(p_rgb[0], p_rgb[1], p_rgb[2]);
		n.normalize();
		p_rgb[0] = _normal_to_unit(n.x);
		p_rgb[1] = _normal_to_unit(n.y);
		p_rgb[2] = _normal_to_unit(n.z);
	}
};

struct ReduceHalf {
	typedef uint16_t Component;
	static _FORCE_INLINE_ void average(uint16_t &r_out, uint16_t p_a, uint16_t p_b, uint16_t p_c, uint16_t p_d) {
		r_out = float_to_half_bits(((half_bits_to_float(p_a) + half_bits_to_float(p_b)) + half_bits_to_float(p_c) + half_bits_to_float(p_d)) * 0.25f);
	}
	static _FORCE_INLINE_ void renormalize_rgb(uint16_t *p_rgb) {
		Vector3 n = _normal_from_unit(half_bits_to_float(p_rgb[0]), half_bits_to_float(p_rgb[1]), half_bits_to_float(p_rgb[2]));
		n.normalize();
		p_rgb[0] = float_to_half_bits(_normal_to_unit(n.x));
		p_rgb[1] = float_to_half_bits(_normal_to_unit(n.y));
		p_rgb[2] = float_to_half_bits(_normal_to_unit(n.z));
	}
};

// Packed texels are decoded to channels, averaged, and encoded again with
// the truncating encodings of the pixel codec.
_FORCE_INLINE_ float _decode_field(uint32_t p_field, double p_max) {
	return (float)(p_field / p_max);
}

_FORCE_INLINE_ uint32_t _encode_field(float p_value, double p_max) {
	const double v = p_value * p_max;
	return (uint32_t)(v > p_max ? p_max : (v < 0.0 ? 0.0 : v));
}

struct ReduceRGBA4444 {
	typedef uint16_t Component;
	static _FORCE_INLINE_ void average(uint16_t &r_out, uint16_t p_a, uint16_t p_b, uint16_t p_c, uint16_t p_d) {
		uint16_t out = 0;
		for (int shift = 12; shift >= 0; shift -= 4) {
			const float a = _decode_field((p_a >> shift) & 15, 15.0);
			const float b = _decode_field((p_b >> shift) & 15, 15.0);
			const float c = _decode_field((p_c >> shift) & 15, 15.0);
			const float d = _decode_field((p_d >> shift) & 15, 15.0);
			out |= (uint16_t)(_encode_field(((a + b) + c + d) * 0.25f, 15.0) << shift);
		}
		r_out = out;
	}
	static _FORCE_INLINE_ void renormalize_rgb(uint16_t *) {}
};

struct ReduceRGB565 {
	typedef uint16_t Component;
	static _FORCE_INLINE_ void average(uint16_t &r_out, uint16_t p_a, uint16_t p_b, uint16_t p_c, uint16_t p_d) {
		static constexpr int shifts[3] = { 11, 5, 0 };
		static constexpr uint32_t masks[3] = { 31, 63, 31 };
		uint16_t out = 0;
		for (int i = 0; i < 3; i++) {
			const double max = masks[i];
			const float a = _decode_field((p_a >> shifts[i]) & masks[i], max);
			const float b = _decode_field((p_b >> shifts[i]) & masks[i], max);
			const float c = _decode_field((p_c >> shifts[i]) & masks[i], max);
			const float d = _decode_field((p_d >> shifts[i]) & masks[i], max);
			out |= (uint16_t)(_encode_field(((a + b) + c + d) * 0.25f, max) << shifts[i]);
		}
		r_out = out;
	}
	static _FORCE_INLINE_ void renormalize_rgb(uint16_t *) {}
};

struct ReduceRGBE9995 {
	typedef uint32_t Component;
	static _FORCE_INLINE_ void average(uint32_t &r_out, uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d) {
		const Color a = Color::from_rgbe9995(p_a);
		const Color b = Color::from_rgbe9995(p_b);
		const Color c = Color::from_rgbe9995(p_c);
		const Color d = Color::from_rgbe9995(p_d);
		const Color avg(((a.r + b.r) + c.r + d.r) * 0.25f, ((a.g + b.g) + c.g + d.g) * 0.25f, ((a.b + b.b) + c.b + d.b) * 0.25f);
		r_out = avg.pack_rgbe9995();
	}
	static _FORCE_INLINE_ void renormalize_rgb(uint32_t *) {}
};

template <typename Ops, int CC, bool RENORMALIZE>
void _reduce_2x2(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height) {
	typedef typename Ops::Component T;
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const uint32_t dst_w = MAX(1u, p_width >> 1);
	const uint32_t dst_h = MAX(1u, p_height >> 1);
	// A source one pixel wide (or tall) pairs each pixel with itself.
	const size_t step_x = p_width != 1 ? CC : 0;
	const size_t step_y = p_height != 1 ? (size_t)p_width * CC : 0;

	for (uint32_t y = 0; y < dst_h; y++) {
		const T *top = src + (size_t)(2 * y) * p_width * CC;
		const T *bottom = top + step_y;
		T *out = dst + (size_t)y * dst_w * CC;
		for (uint32_t x = 0; x < dst_w; x++) {
			const size_t left = (size_t)(2 * x) * CC;
			const size_t right = left + step_x;
			for (int c = 0; c < CC; c++) {
				Ops::average(out[c], top[left + c], top[right + c], bottom[left + c], bottom[right + c]);
			}
			if constexpr (RENORMALIZE) {
				Ops::renormalize_rgb(out);
			}
			out += CC;
		}
	}
}

template <typename Ops, int CC>
void _reduce_2x2_maybe_renormalized(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_width, uint32_t p_height, bool p_renormalize) {
	if constexpr (CC >= 3) {
		if (p_renormalize) {
			_reduce_2x2<Ops, CC, true>(p_src, p_dst, p_width, p_height);
			return;
		}
	}
	_reduce_2x2<Ops, CC, false>(p_src, p_dst, p_width, p_height);
}

} // namespace

void Image::_reduce_level_2x2(Format p_format, const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height, bool p_renormalize) {
	const uint32_t w = (uint32_t)p_width;
	const uint32_t h = (uint32_t)p_height;
	switch (p_format) {
		case FORMAT_L8:
		case FORMAT_R8:
			_reduce_2x2_maybe_renormalized<ReduceU8, 1>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_LA8:
		case FORMAT_RG8:
			_reduce_2x2_maybe_renormalized<ReduceU8, 2>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGB8:
			_reduce_2x2_maybe_renormalized<ReduceU8, 3>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGBA8:
			_reduce_2x2_maybe_renormalized<ReduceU8, 4>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGBA4444:
			_reduce_2x2_maybe_renormalized<ReduceRGBA4444, 1>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGB565:
			_reduce_2x2_maybe_renormalized<ReduceRGB565, 1>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RF:
			_reduce_2x2_maybe_renormalized<ReduceFloat, 1>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGF:
			_reduce_2x2_maybe_renormalized<ReduceFloat, 2>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGBF:
			_reduce_2x2_maybe_renormalized<ReduceFloat, 3>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGBAF:
			_reduce_2x2_maybe_renormalized<ReduceFloat, 4>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RH:
			_reduce_2x2_maybe_renormalized<ReduceHalf, 1>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGH:
			_reduce_2x2_maybe_renormalized<ReduceHalf, 2>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGBH:
			_reduce_2x2_maybe_renormalized<ReduceHalf, 3>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGBAH:
			_reduce_2x2_maybe_renormalized<ReduceHalf, 4>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGBE9995:
			_reduce_2x2_maybe_renormalized<ReduceRGBE9995, 1>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_R16:
		case FORMAT_R16I:
			_reduce_2x2_maybe_renormalized<ReduceU16, 1>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RG16:
		case FORMAT_RG16I:
			_reduce_2x2_maybe_renormalized<ReduceU16, 2>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGB16:
		case FORMAT_RGB16I:
			_reduce_2x2_maybe_renormalized<ReduceU16, 3>(p_src, p_dst, w, h, p_renormalize);
			break;
		case FORMAT_RGBA16:
		case FORMAT_RGBA16I:
			_reduce_2x2_maybe_renormalized<ReduceU16, 4>(p_src, p_dst, w, h, p_renormalize);
			break;
		default:
			// Block-compressed formats have no 2 x 2 reduction; callers refuse
			// them first.
			break;
	}
}

Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats.");
	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");

	const int ps = format_pixel_bytes(format);
	int64_t size = (int64_t)ps * (int32_t)(width * height);
	int count = 0;
	{
		int w = width;
		int h = height;
		while (w != 1 || h != 1) {
			w = MAX(1, w >> 1);
			h = MAX(1, h >> 1);
			size += (int64_t)ps * (int32_t)(w * h);
			count++;
		}
	}

	// The base level stays; an earlier chain is overwritten level by level.
	data.resize(size);
	uint8_t *wp = data.ptrw();

	int64_t src_ofs = 0;
	int src_w = width;
	int src_h = height;
	for (int i = 1; i <= count; i++) {
		const int64_t dst_ofs = src_ofs + (int64_t)ps * src_w * src_h;
		_reduce_level_2x2(format, wp + src_ofs, wp + dst_ofs, src_w, src_h, p_renormalize);
		src_ofs = dst_ofs;
		src_w = MAX(1, src_w >> 1);
		src_h = MAX(1, src_h >> 1);
	}

	mipmaps = true;
	return OK;
}

Error Image::generate_mipmap_roughness(RoughnessChannel p_roughness_channel, const Ref<Image> &p_normal_map) {
	ERR_FAIL_COND_V_MSG(p_normal_map.is_null() || p_normal_map->is_empty(), ERR_INVALID_PARAMETER, "Must provide a valid normal map for roughness mipmaps");
	// The level count below comes from the size alone, so an image without a
	// chain, or one whose levels cannot be read per pixel, is refused.
	ERR_FAIL_COND_V(!mipmaps || is_compressed(), ERR_INVALID_PARAMETER);

	Ref<Image> nm = p_normal_map->duplicate();
	if (nm->is_compressed()) {
		// Without a decompressor the copy stays compressed; its pixels then
		// read as (0, 0, 0, 1) and every roughness keeps its magnitude.
		nm->decompress();
	}

	const int nw = nm->get_width();
	const int nh = nm->get_height();
	// Summed-area table of the decoded normals: entry (i, j) holds the sums
	// over every pixel (i', j') with i' <= i and j' <= j.
	const uint64_t table_size = (uint64_t)nw * nh * 3;
	double *table = memnew_arr_template<double>(table_size);
	ERR_FAIL_NULL_V(table, ERR_OUT_OF_MEMORY);

	for (int j = 0; j < nh; j++) {
		double row[3] = { 0.0, 0.0, 0.0 };
		for (int i = 0; i < nw; i++) {
			const Color c = nm->get_pixel(i, j);
			const double x = 2.0 * (double)c.r - 1.0;
			const double y = 2.0 * (double)c.g - 1.0;
			const double z = std::sqrt(MAX(0.0, 1.0 - (x * x + y * y)));
			row[0] += x;
			row[1] += y;
			row[2] += z;
			double *e = table + ((uint64_t)j * nw + i) * 3;
			for (int k = 0; k < 3; k++) {
				e[k] = row[k];
				if (j > 0) {
					e[k] += e[k - (int64_t)nw * 3];
				}
			}
		}
	}

	uint8_t *wp = data.ptrw();
	const int count = count_mipmap_levels(width, height, format);
	const float max_variance = 0.4f * 0.4f;

	for (int level = 1; level <= count; level++) {
		int64_t ofs = 0;
		int64_t size = 0;
		int lw = 0;
		int lh = 0;
		mipmap_offset_size_and_dimensions(level, ofs, size, lw, lh);
		uint8_t *level_ptr = wp + ofs;

		for (int x = 0; x < lw; x++) {
			for (int y = 0; y < lh; y++) {
				const int64_t fx = ((int64_t)nw * x) / lw;
				const int64_t tx = ((int64_t)nw * (x + 1)) / lw - 1;
				const int64_t fy = ((int64_t)nh * y) / lh;
				const int64_t ty = ((int64_t)nh * (y + 1)) / lh - 1;

				double sum[3] = { 0.0, 0.0, 0.0 };
				auto add_term = [&](int64_t p_i, int64_t p_j, double p_sign) {
					if (p_i >= 0 && p_j >= 0) {
						const double *e = table + ((uint64_t)p_j * nw + (uint64_t)p_i) * 3;
						for (int k = 0; k < 3; k++) {
							sum[k] += p_sign * e[k];
						}
					}
				};
				add_term(tx, ty, 1.0);
				add_term(fx - 1, ty, -1.0);
				add_term(tx, fy - 1, -1.0);
				add_term(fx - 1, fy - 1, 1.0);

				const double area = (double)((tx - fx + 1) * (ty - fy + 1));
				const float ax = (float)(sum[0] / area);
				const float ay = (float)(sum[1] / area);
				const float az = (float)(sum[2] / area);
				const float r = std::sqrt((ax * ax + ay * ay) + az * az);

				// The spread of the normals, expressed as extra roughness.
				float variance = 0.0f;
				if (r < 1.0f) {
					const float kappa = (3.0f * r - r * (r * r)) / (1.0f - r * r);
					variance = (0.25f / kappa) * 3.0f;
				}

				const uint32_t index = (uint32_t)(y * lw + x);
				Color c = _get_color_at_ofs(level_ptr, index);
				float old = 0.0f;
				switch (p_roughness_channel) {
					case ROUGHNESS_CHANNEL_R:
						old = c.r;
						break;
					case ROUGHNESS_CHANNEL_G:
						old = c.g;
						break;
					case ROUGHNESS_CHANNEL_B:
						old = c.b;
						break;
					case ROUGHNESS_CHANNEL_A:
						old = c.a;
						break;
					case ROUGHNESS_CHANNEL_L:
						old = MAX(c.r, MAX(c.g, c.b));
						break;
				}

				const float roughness = std::sqrt(old * old + MIN(variance, max_variance));
				switch (p_roughness_channel) {
					case ROUGHNESS_CHANNEL_R:
						c.r = roughness;
						break;
					case ROUGHNESS_CHANNEL_G:
						c.g = roughness;
						break;
					case ROUGHNESS_CHANNEL_B:
						c.b = roughness;
						break;
					case ROUGHNESS_CHANNEL_A:
						c.a = roughness;
						break;
					case ROUGHNESS_CHANNEL_L:
						c.r = roughness;
						c.g = roughness;
						c.b = roughness;
						break;
				}
				_set_color_at_ofs(level_ptr, index, c);
			}
		}
	}

	memdelete_arr(table);
	return OK;
}

void Image::clear_mipmaps() {
	if (!mipmaps || data.is_empty()) {
		return;
	}
	int levels = 0;
	data.resize(get_mipmap_chain_size(width, height, format, levels, 0));
	mipmaps = false;
}

int64_t Image::get_mipmap_chain_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps, int *r_mm_width, int *r_mm_height) {
	int w = p_width;
	int h = p_height;
	int64_t size = 0;
	int i = 0;
	while (true) {
		size += _level_size(w, h, p_format);
		if (p_mipmaps < 0 && w == 1 && h == 1) {
			break;
		}
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		if (r_mm_width) {
			*r_mm_width = w;
		}
		if (r_mm_height) {
			*r_mm_height = h;
		}
		if (p_mipmaps >= 0 && i == p_mipmaps) {
			break;
		}
		i++;
	}
	r_mipmaps = i;
	return size;
}
