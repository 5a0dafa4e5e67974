#include "core/io/image.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#include <array>
#include <cstring>

// Pixel codec: one Color to and from the bytes of one pixel, for every
// uncompressed format. Integer channels are scaled in double precision,
// clamped and truncated (not rounded); floats are stored as they are.

// v / 255 formed in double precision and rounded to float, for every byte.
static constexpr std::array<float, 256> _u8_unit = [] {
	std::array<float, 256> table{};
	for (int i = 0; i < 256; i++) {
		table[i] = (float)(i / 255.0);
	}
	return table;
}();

// Scales a channel to 0..p_max in double precision, clamps and truncates
// toward zero; NaN gives 0.
static _FORCE_INLINE_ uint32_t _quantize(float p_value, double p_max) {
	const double v = (double)p_value * p_max;
	if (!(v > 0.0)) {
		return 0;
	}
	if (v > p_max) {
		return (uint32_t)p_max;
	}
	return (uint32_t)v;
}

// The 16-bit integer formats store the value itself, clamped and truncated.
static _FORCE_INLINE_ uint16_t _quantize_int16(float p_value) {
	if (!(p_value > 0.0f)) {
		return 0;
	}
	if (p_value > 65535.0f) {
		return 65535;
	}
	return (uint16_t)p_value;
}

// The gray formats keep the largest of the three colour channels.
static _FORCE_INLINE_ float _gray_of(const Color &p_color) {
	return MAX(MAX(p_color.r, p_color.g), p_color.b);
}

static _FORCE_INLINE_ float _unquantize(uint32_t p_value, double p_max) {
	return (float)((double)p_value / p_max);
}

static _FORCE_INLINE_ uint16_t _read_u16(const uint8_t *p_ptr, uint32_t p_index) {
	uint16_t v;
	memcpy(&v, p_ptr + (size_t)p_index * 2, 2);
	return v;
}

static _FORCE_INLINE_ void _write_u16(uint8_t *p_ptr, uint32_t p_index, uint16_t p_value) {
	memcpy(p_ptr + (size_t)p_index * 2, &p_value, 2);
}

static _FORCE_INLINE_ float _read_f32(const uint8_t *p_ptr, uint32_t p_index) {
	float v;
	memcpy(&v, p_ptr + (size_t)p_index * 4, 4);
	return v;
}

static _FORCE_INLINE_ void _write_f32(uint8_t *p_ptr, uint32_t p_index, float p_value) {
	memcpy(p_ptr + (size_t)p_index * 4, &p_value, 4);
}

static _FORCE_INLINE_ uint32_t _read_u32(const uint8_t *p_ptr, uint32_t p_index) {
	uint32_t v;
	memcpy(&v, p_ptr + (size_t)p_index * 4, 4);
	return v;
}

static _FORCE_INLINE_ void _write_u32(uint8_t *p_ptr, uint32_t p_index, uint32_t p_value) {
	memcpy(p_ptr + (size_t)p_index * 4, &p_value, 4);
}

// Decodes pixel p_ofs of a level in format p_format. Inlined with a constant
// format, the switch folds away.
static _FORCE_INLINE_ Color _decode_pixel(Image::Format p_format, const uint8_t *p_ptr, uint32_t p_ofs) {
	const size_t i = p_ofs;
	switch (p_format) {
		case Image::FORMAT_L8: {
			const float l = _u8_unit[p_ptr[i]];
			return Color(l, l, l, 1);
		}
		case Image::FORMAT_LA8: {
			const float l = _u8_unit[p_ptr[i * 2]];
			return Color(l, l, l, _u8_unit[p_ptr[i * 2 + 1]]);
		}
		case Image::FORMAT_R8:
			return Color(_u8_unit[p_ptr[i]], 0, 0, 1);
		case Image::FORMAT_RG8:
			return Color(_u8_unit[p_ptr[i * 2]], _u8_unit[p_ptr[i * 2 + 1]], 0, 1);
		case Image::FORMAT_RGB8:
			return Color(_u8_unit[p_ptr[i * 3]], _u8_unit[p_ptr[i * 3 + 1]], _u8_unit[p_ptr[i * 3 + 2]], 1);
		case Image::FORMAT_RGBA8:
			return Color(_u8_unit[p_ptr[i * 4]], _u8_unit[p_ptr[i * 4 + 1]], _u8_unit[p_ptr[i * 4 + 2]], _u8_unit[p_ptr[i * 4 + 3]]);
		case Image::FORMAT_RGBA4444: {
			const uint16_t v = _read_u16(p_ptr, p_ofs);
			return Color(_unquantize(v >> 12, 15.0), _unquantize((v >> 8) & 0xF, 15.0), _unquantize((v >> 4) & 0xF, 15.0), _unquantize(v & 0xF, 15.0));
		}
		case Image::FORMAT_RGB565: {
			const uint16_t v = _read_u16(p_ptr, p_ofs);
			return Color(_unquantize(v >> 11, 31.0), _unquantize((v >> 5) & 0x3F, 63.0), _unquantize(v & 0x1F, 31.0), 1);
		}
		case Image::FORMAT_RF:
			return Color(_read_f32(p_ptr, p_ofs), 0, 0, 1);
		case Image::FORMAT_RGF:
			return Color(_read_f32(p_ptr, p_ofs * 2), _read_f32(p_ptr, p_ofs * 2 + 1), 0, 1);
		case Image::FORMAT_RGBF:
			return Color(_read_f32(p_ptr, p_ofs * 3), _read_f32(p_ptr, p_ofs * 3 + 1), _read_f32(p_ptr, p_ofs * 3 + 2), 1);
		case Image::FORMAT_RGBAF:
			return Color(_read_f32(p_ptr, p_ofs * 4), _read_f32(p_ptr, p_ofs * 4 + 1), _read_f32(p_ptr, p_ofs * 4 + 2), _read_f32(p_ptr, p_ofs * 4 + 3));
		case Image::FORMAT_RH:
			return Color(half_bits_to_float(_read_u16(p_ptr, p_ofs)), 0, 0, 1);
		case Image::FORMAT_RGH:
			return Color(half_bits_to_float(_read_u16(p_ptr, p_ofs * 2)), half_bits_to_float(_read_u16(p_ptr, p_ofs * 2 + 1)), 0, 1);
		case Image::FORMAT_RGBH:
			return Color(half_bits_to_float(_read_u16(p_ptr, p_ofs * 3)), half_bits_to_float(_read_u16(p_ptr, p_ofs * 3 + 1)), half_bits_to_float(_read_u16(p_ptr, p_ofs * 3 + 2)), 1);
		case Image::FORMAT_RGBAH:
			return Color(half_bits_to_float(_read_u16(p_ptr, p_ofs * 4)), half_bits_to_float(_read_u16(p_ptr, p_ofs * 4 + 1)), half_bits_to_float(_read_u16(p_ptr, p_ofs * 4 + 2)), half_bits_to_float(_read_u16(p_ptr, p_ofs * 4 + 3)));
		case Image::FORMAT_RGBE9995:
			return Color::from_rgbe9995(_read_u32(p_ptr, p_ofs));
		case Image::FORMAT_R16:
			return Color(_read_u16(p_ptr, p_ofs) / 65535.0f, 0, 0, 1);
		case Image::FORMAT_RG16:
			return Color(_read_u16(p_ptr, p_ofs * 2) / 65535.0f, _read_u16(p_ptr, p_ofs * 2 + 1) / 65535.0f, 0, 1);
		case Image::FORMAT_RGB16:
			return Color(_read_u16(p_ptr, p_ofs * 3) / 65535.0f, _read_u16(p_ptr, p_ofs * 3 + 1) / 65535.0f, _read_u16(p_ptr, p_ofs * 3 + 2) / 65535.0f, 1);
		case Image::FORMAT_RGBA16:
			return Color(_read_u16(p_ptr, p_ofs * 4) / 65535.0f, _read_u16(p_ptr, p_ofs * 4 + 1) / 65535.0f, _read_u16(p_ptr, p_ofs * 4 + 2) / 65535.0f, _read_u16(p_ptr, p_ofs * 4 + 3) / 65535.0f);
		case Image::FORMAT_R16I:
			return Color(_read_u16(p_ptr, p_ofs), 0, 0, 1);
		case Image::FORMAT_RG16I:
			return Color(_read_u16(p_ptr, p_ofs * 2), _read_u16(p_ptr, p_ofs * 2 + 1), 0, 1);
		case Image::FORMAT_RGB16I:
			return Color(_read_u16(p_ptr, p_ofs * 3), _read_u16(p_ptr, p_ofs * 3 + 1), _read_u16(p_ptr, p_ofs * 3 + 2), 1);
		case Image::FORMAT_RGBA16I:
			return Color(_read_u16(p_ptr, p_ofs * 4), _read_u16(p_ptr, p_ofs * 4 + 1), _read_u16(p_ptr, p_ofs * 4 + 2), _read_u16(p_ptr, p_ofs * 4 + 3));
		default:
			break;
	}
	return Color();
}

// Encodes p_color into pixel p_ofs of a level in format p_format; false for a
// format without per-pixel access.
static _FORCE_INLINE_ bool _encode_pixel(Image::Format p_format, uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	const size_t i = p_ofs;
	switch (p_format) {
		case Image::FORMAT_L8: {
			p_ptr[i] = (uint8_t)_quantize(_gray_of(p_color), 255.0);
		} break;
		case Image::FORMAT_LA8: {
			p_ptr[i * 2] = (uint8_t)_quantize(_gray_of(p_color), 255.0);
			p_ptr[i * 2 + 1] = (uint8_t)_quantize(p_color.a, 255.0);
		} break;
		case Image::FORMAT_R8: {
			p_ptr[i] = (uint8_t)_quantize(p_color.r, 255.0);
		} break;
		case Image::FORMAT_RG8: {
			p_ptr[i * 2] = (uint8_t)_quantize(p_color.r, 255.0);
			p_ptr[i * 2 + 1] = (uint8_t)_quantize(p_color.g, 255.0);
		} break;
		case Image::FORMAT_RGB8: {
			p_ptr[i * 3] = (uint8_t)_quantize(p_color.r, 255.0);
			p_ptr[i * 3 + 1] = (uint8_t)_quantize(p_color.g, 255.0);
			p_ptr[i * 3 + 2] = (uint8_t)_quantize(p_color.b, 255.0);
		} break;
		case Image::FORMAT_RGBA8: {
			p_ptr[i * 4] = (uint8_t)_quantize(p_color.r, 255.0);
			p_ptr[i * 4 + 1] = (uint8_t)_quantize(p_color.g, 255.0);
			p_ptr[i * 4 + 2] = (uint8_t)_quantize(p_color.b, 255.0);
			p_ptr[i * 4 + 3] = (uint8_t)_quantize(p_color.a, 255.0);
		} break;
		case Image::FORMAT_RGBA4444: {
			const uint16_t v = (uint16_t)((_quantize(p_color.r, 15.0) << 12) | (_quantize(p_color.g, 15.0) << 8) | (_quantize(p_color.b, 15.0) << 4) | _quantize(p_color.a, 15.0));
			_write_u16(p_ptr, p_ofs, v);
		} break;
		case Image::FORMAT_RGB565: {
			const uint16_t v = (uint16_t)((_quantize(p_color.r, 31.0) << 11) | (_quantize(p_color.g, 63.0) << 5) | _quantize(p_color.b, 31.0));
			_write_u16(p_ptr, p_ofs, v);
		} break;
		case Image::FORMAT_RF: {
			_write_f32(p_ptr, p_ofs, p_color.r);
		} break;
		case Image::FORMAT_RGF: {
			_write_f32(p_ptr, p_ofs * 2, p_color.r);
			_write_f32(p_ptr, p_ofs * 2 + 1, p_color.g);
		} break;
		case Image::FORMAT_RGBF: {
			_write_f32(p_ptr, p_ofs * 3, p_color.r);
			_write_f32(p_ptr, p_ofs * 3 + 1, p_color.g);
			_write_f32(p_ptr, p_ofs * 3 + 2, p_color.b);
		} break;
		case Image::FORMAT_RGBAF: {
			_write_f32(p_ptr, p_ofs * 4, p_color.r);
			_write_f32(p_ptr, p_ofs * 4 + 1, p_color.g);
			_write_f32(p_ptr, p_ofs * 4 + 2, p_color.b);
			_write_f32(p_ptr, p_ofs * 4 + 3, p_color.a);
		} break;
		case Image::FORMAT_RH: {
			_write_u16(p_ptr, p_ofs, float_to_half_bits(p_color.r));
		} break;
		case Image::FORMAT_RGH: {
			_write_u16(p_ptr, p_ofs * 2, float_to_half_bits(p_color.r));
			_write_u16(p_ptr, p_ofs * 2 + 1, float_to_half_bits(p_color.g));
		} break;
		case Image::FORMAT_RGBH: {
			_write_u16(p_ptr, p_ofs * 3, float_to_half_bits(p_color.r));
			_write_u16(p_ptr, p_ofs * 3 + 1, float_to_half_bits(p_color.g));
			_write_u16(p_ptr, p_ofs * 3 + 2, float_to_half_bits(p_color.b));
		} break;
		case Image::FORMAT_RGBAH: {
			_write_u16(p_ptr, p_ofs * 4, float_to_half_bits(p_color.r));
			_write_u16(p_ptr, p_ofs * 4 + 1, float_to_half_bits(p_color.g));
			_write_u16(p_ptr, p_ofs * 4 + 2, float_to_half_bits(p_color.b));
			_write_u16(p_ptr, p_ofs * 4 + 3, float_to_half_bits(p_color.a));
		} break;
		case Image::FORMAT_RGBE9995: {
			_write_u32(p_ptr, p_ofs, p_color.pack_rgbe9995());
		} break;
		case Image::FORMAT_R16: {
			_write_u16(p_ptr, p_ofs, (uint16_t)_quantize(p_color.r, 65535.0));
		} break;
		case Image::FORMAT_RG16: {
			_write_u16(p_ptr, p_ofs * 2, (uint16_t)_quantize(p_color.r, 65535.0));
			_write_u16(p_ptr, p_ofs * 2 + 1, (uint16_t)_quantize(p_color.g, 65535.0));
		} break;
		case Image::FORMAT_RGB16: {
			_write_u16(p_ptr, p_ofs * 3, (uint16_t)_quantize(p_color.r, 65535.0));
			_write_u16(p_ptr, p_ofs * 3 + 1, (uint16_t)_quantize(p_color.g, 65535.0));
			_write_u16(p_ptr, p_ofs * 3 + 2, (uint16_t)_quantize(p_color.b, 65535.0));
		} break;
		case Image::FORMAT_RGBA16: {
			_write_u16(p_ptr, p_ofs * 4, (uint16_t)_quantize(p_color.r, 65535.0));
			_write_u16(p_ptr, p_ofs * 4 + 1, (uint16_t)_quantize(p_color.g, 65535.0));
			_write_u16(p_ptr, p_ofs * 4 + 2, (uint16_t)_quantize(p_color.b, 65535.0));
			_write_u16(p_ptr, p_ofs * 4 + 3, (uint16_t)_quantize(p_color.a, 65535.0));
		} break;
		case Image::FORMAT_R16I: {
			_write_u16(p_ptr, p_ofs, _quantize_int16(p_color.r));
		} break;
		case Image::FORMAT_RG16I: {
			_write_u16(p_ptr, p_ofs * 2, _quantize_int16(p_color.r));
			_write_u16(p_ptr, p_ofs * 2 + 1, _quantize_int16(p_color.g));
		} break;
		case Image::FORMAT_RGB16I: {
			_write_u16(p_ptr, p_ofs * 3, _quantize_int16(p_color.r));
			_write_u16(p_ptr, p_ofs * 3 + 1, _quantize_int16(p_color.g));
			_write_u16(p_ptr, p_ofs * 3 + 2, _quantize_int16(p_color.b));
		} break;
		case Image::FORMAT_RGBA16I: {
			_write_u16(p_ptr, p_ofs * 4, _quantize_int16(p_color.r));
			_write_u16(p_ptr, p_ofs * 4 + 1, _quantize_int16(p_color.g));
			_write_u16(p_ptr, p_ofs * 4 + 2, _quantize_int16(p_color.b));
			_write_u16(p_ptr, p_ofs * 4 + 3, _quantize_int16(p_color.a));
		} break;
		default:
			return false;
	}
	return true;
}

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const {
	if (unlikely(is_format_compressed(format) || (uint32_t)format >= (uint32_t)FORMAT_MAX)) {
		ERR_FAIL_V_MSG(Color(), "Can't get_pixel() on compressed image, sorry.");
	}
	return _decode_pixel(format, p_ptr, p_ofs);
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	if (unlikely(!_encode_pixel(format, p_ptr, p_ofs, p_color))) {
		ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
	}
}

// Direct conversion within the 8-bit group. A pixel is read into r, g, b, a
// and written; gray targets receive the luminance of r, g, b, which keeps a
// gray value exactly because the weights sum to 65536.

struct ImageFormat8 {
	int colors; // Colour bytes, or 1 for the gray formats.
	bool gray;
	bool alpha;
};

template <int SrcColors, bool SrcGray, bool SrcAlpha, int DstColors, bool DstGray, bool DstAlpha>
static void _convert_8bit(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pixels) {
	constexpr int src_size = SrcColors + (SrcAlpha ? 1 : 0);
	constexpr int dst_size = DstColors + (DstAlpha ? 1 : 0);
	for (int64_t k = 0; k < p_pixels; k++) {
		const uint8_t *s = p_src + k * src_size;
		uint8_t *d = p_dst + k * dst_size;
		uint32_t r, g, b;
		if constexpr (SrcGray) {
			r = g = b = s[0];
		} else {
			r = s[0];
			g = SrcColors > 1 ? s[1] : 0;
			b = SrcColors > 2 ? s[2] : 0;
		}
		const uint8_t a = SrcAlpha ? s[src_size - 1] : 255;
		if constexpr (DstGray) {
			if constexpr (SrcGray) {
				d[0] = s[0];
			} else {
				d[0] = (uint8_t)((13938 * r + 46869 * g + 4729 * b + 32768) >> 16);
			}
		} else {
			d[0] = (uint8_t)r;
			if constexpr (DstColors > 1) {
				d[1] = (uint8_t)g;
			}
			if constexpr (DstColors > 2) {
				d[2] = (uint8_t)b;
			}
		}
		if constexpr (DstAlpha) {
			d[dst_size - 1] = a;
		}
	}
}

typedef void (*ImageConvertFunc)(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pixels);

// Per format of the 8-bit group (L8, LA8, R8, RG8, RGB8, RGBA8): colour
// bytes, gray, alpha.
#define IMAGE_FMT8_L8 1, true, false
#define IMAGE_FMT8_LA8 1, true, true
#define IMAGE_FMT8_R8 1, false, false
#define IMAGE_FMT8_RG8 2, false, false
#define IMAGE_FMT8_RGB8 3, false, false
#define IMAGE_FMT8_RGBA8 3, false, true

#define IMAGE_CONVERT8_ROW(m_src)                                     \
	{                                                                 \
		&_convert_8bit<IMAGE_FMT8_##m_src, IMAGE_FMT8_L8>,            \
				&_convert_8bit<IMAGE_FMT8_##m_src, IMAGE_FMT8_LA8>,   \
				&_convert_8bit<IMAGE_FMT8_##m_src, IMAGE_FMT8_R8>,    \
				&_convert_8bit<IMAGE_FMT8_##m_src, IMAGE_FMT8_RG8>,   \
				&_convert_8bit<IMAGE_FMT8_##m_src, IMAGE_FMT8_RGB8>,  \
				&_convert_8bit<IMAGE_FMT8_##m_src, IMAGE_FMT8_RGBA8>, \
	}

static const ImageConvertFunc _convert_8bit_table[6][6] = {
	IMAGE_CONVERT8_ROW(L8),
	IMAGE_CONVERT8_ROW(LA8),
	IMAGE_CONVERT8_ROW(R8),
	IMAGE_CONVERT8_ROW(RG8),
	IMAGE_CONVERT8_ROW(RGB8),
	IMAGE_CONVERT8_ROW(RGBA8),
};

#undef IMAGE_CONVERT8_ROW
#undef IMAGE_FMT8_L8
#undef IMAGE_FMT8_LA8
#undef IMAGE_FMT8_R8
#undef IMAGE_FMT8_RG8
#undef IMAGE_FMT8_RGB8
#undef IMAGE_FMT8_RGBA8

// Direct conversion within a wide group (float, half, 16-bit, 16-bit
// integer): channel c is copied bit for bit when the source has it, a missing
// colour channel is 0 and a four-channel target gets the group's opaque alpha.
template <typename T, T One, int SrcChannels, int DstChannels>
static void _convert_wide(const uint8_t *p_src, uint8_t *p_dst, int64_t p_pixels) {
	for (int64_t k = 0; k < p_pixels; k++) {
		T s[4];
		memcpy(s, p_src + k * SrcChannels * sizeof(T), SrcChannels * sizeof(T));
		T d[4];
		for (int c = 0; c < DstChannels; c++) {
			if (c < SrcChannels && c < 3) {
				d[c] = s[c];
			} else {
				d[c] = c == 3 ? One : T(0);
			}
		}
		memcpy(p_dst + k * DstChannels * sizeof(T), d, DstChannels * sizeof(T));
	}
}

#define IMAGE_CONVERT_WIDE_ROW(m_type, m_one, m_src)                                                                               \
	{                                                                                                                              \
		&_convert_wide<m_type, m_one, m_src, 1>, &_convert_wide<m_type, m_one, m_src, 2>, &_convert_wide<m_type, m_one, m_src, 3>, \
				&_convert_wide<m_type, m_one, m_src, 4>,                                                                           \
	}
#define IMAGE_CONVERT_WIDE_TABLE(m_type, m_one)                                                                                       \
	{                                                                                                                                 \
		IMAGE_CONVERT_WIDE_ROW(m_type, m_one, 1), IMAGE_CONVERT_WIDE_ROW(m_type, m_one, 2), IMAGE_CONVERT_WIDE_ROW(m_type, m_one, 3), \
				IMAGE_CONVERT_WIDE_ROW(m_type, m_one, 4),                                                                             \
	}

// The opaque alpha of each group: 1.0f as bits, 1.0 as half bits, the
// largest 16-bit value, and 1.
static const ImageConvertFunc _convert_float_table[4][4] = IMAGE_CONVERT_WIDE_TABLE(uint32_t, 0x3f800000u);
static const ImageConvertFunc _convert_half_table[4][4] = IMAGE_CONVERT_WIDE_TABLE(uint16_t, 0x3c00);
static const ImageConvertFunc _convert_16_table[4][4] = IMAGE_CONVERT_WIDE_TABLE(uint16_t, 65535);
static const ImageConvertFunc _convert_16i_table[4][4] = IMAGE_CONVERT_WIDE_TABLE(uint16_t, 1);

#undef IMAGE_CONVERT_WIDE_TABLE
#undef IMAGE_CONVERT_WIDE_ROW

// The direct loop for a pair of two different formats of one group, or null.
static ImageConvertFunc _direct_conversion(Image::Format p_src, Image::Format p_dst) {
	struct Group {
		Image::Format first;
		int count;
		const ImageConvertFunc *table;
	};
	static const Group groups[] = {
		{ Image::FORMAT_L8, 6, &_convert_8bit_table[0][0] },
		{ Image::FORMAT_RF, 4, &_convert_float_table[0][0] },
		{ Image::FORMAT_RH, 4, &_convert_half_table[0][0] },
		{ Image::FORMAT_R16, 4, &_convert_16_table[0][0] },
		{ Image::FORMAT_R16I, 4, &_convert_16i_table[0][0] },
	};
	if (p_src == p_dst) {
		return nullptr;
	}
	for (const Group &group : groups) {
		const int s = p_src - group.first;
		const int d = p_dst - group.first;
		if (s >= 0 && s < group.count && d >= 0 && d < group.count) {
			return group.table[s * group.count + d];
		}
	}
	return nullptr;
}

// Generic conversion through Color. Pixels go in runs: a run is decoded with
// the source format's codec, then encoded with the target's, so that each
// inner loop is specialized to one format.

static constexpr uint32_t IMAGE_CONVERT_RUN = 256;

template <Image::Format F>
static void _decode_run(const uint8_t *p_src, uint32_t p_first, uint32_t p_count, Color *r_colors) {
	for (uint32_t k = 0; k < p_count; k++) {
		r_colors[k] = _decode_pixel(F, p_src, p_first + k);
	}
}

template <Image::Format F>
static void _encode_run(uint8_t *p_dst, uint32_t p_first, uint32_t p_count, const Color *p_colors) {
	for (uint32_t k = 0; k < p_count; k++) {
		_encode_pixel(F, p_dst, p_first + k, p_colors[k]);
	}
}

typedef void (*ImageDecodeRunFunc)(const uint8_t *, uint32_t, uint32_t, Color *);
typedef void (*ImageEncodeRunFunc)(uint8_t *, uint32_t, uint32_t, const Color *);

// Indexed by format; the compressed formats have no entry.
#define IMAGE_RUN_FUNCS(m_func)                                                                                                            \
	{                                                                                                                                      \
		&m_func<Image::FORMAT_L8>, &m_func<Image::FORMAT_LA8>, &m_func<Image::FORMAT_R8>, &m_func<Image::FORMAT_RG8>,                      \
				&m_func<Image::FORMAT_RGB8>, &m_func<Image::FORMAT_RGBA8>, &m_func<Image::FORMAT_RGBA4444>, &m_func<Image::FORMAT_RGB565>, \
				&m_func<Image::FORMAT_RF>, &m_func<Image::FORMAT_RGF>, &m_func<Image::FORMAT_RGBF>, &m_func<Image::FORMAT_RGBAF>,          \
				&m_func<Image::FORMAT_RH>, &m_func<Image::FORMAT_RGH>, &m_func<Image::FORMAT_RGBH>, &m_func<Image::FORMAT_RGBAH>,          \
				&m_func<Image::FORMAT_RGBE9995>, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, \
				nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,                \
				&m_func<Image::FORMAT_R16>, &m_func<Image::FORMAT_RG16>, &m_func<Image::FORMAT_RGB16>, &m_func<Image::FORMAT_RGBA16>,      \
				&m_func<Image::FORMAT_R16I>, &m_func<Image::FORMAT_RG16I>, &m_func<Image::FORMAT_RGB16I>, &m_func<Image::FORMAT_RGBA16I>,  \
	}

static const ImageDecodeRunFunc _decode_run_funcs[Image::FORMAT_MAX] = IMAGE_RUN_FUNCS(_decode_run);
static const ImageEncodeRunFunc _encode_run_funcs[Image::FORMAT_MAX] = IMAGE_RUN_FUNCS(_encode_run);

#undef IMAGE_RUN_FUNCS

void Image::convert(Format p_new_format) {
	ERR_FAIL_INDEX_MSG(p_new_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", (int)p_new_format));
	ERR_FAIL_COND_MSG(Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");

	if (data.is_empty() || p_new_format == format) {
		return;
	}

	const int levels = mipmaps ? get_mipmap_count() + 1 : 1;

	Ref<Image> new_img;
	new_img.instantiate();
	new_img->initialize_data(width, height, mipmaps, p_new_format);

	const uint8_t *src = data.ptr();
	uint8_t *dst = new_img->data.ptrw();

	const ImageConvertFunc direct = _direct_conversion(format, p_new_format);
	if (direct) {
		for (int i = 0; i < levels; i++) {
			int64_t ofs, size;
			int w, h;
			mipmap_offset_size_and_dimensions(i, ofs, size, w, h);
			const int64_t dst_ofs = new_img->get_mipmap_offset(i);
			direct(src + ofs, dst + dst_ofs, (int64_t)w * h);
		}
	} else {
		const ImageDecodeRunFunc decode = _decode_run_funcs[format];
		const ImageEncodeRunFunc encode = _encode_run_funcs[p_new_format];
		Color run[IMAGE_CONVERT_RUN];
		for (int i = 0; i < levels; i++) {
			int w, h;
			const int64_t src_ofs = image_mipmap_offset_and_dimensions(width, height, format, i, w, h);
			const int64_t dst_ofs = image_mipmap_offset(width, height, p_new_format, i);
			const uint32_t pixels = (uint32_t)w * (uint32_t)h;
			for (uint32_t first = 0; first < pixels; first += IMAGE_CONVERT_RUN) {
				const uint32_t count = MIN(IMAGE_CONVERT_RUN, pixels - first);
				decode(src + src_ofs, first, count, run);
				encode(dst + dst_ofs, first, count, run);
			}
		}
	}

	format = new_img->format;
	width = new_img->width;
	height = new_img->height;
	mipmaps = new_img->mipmaps;
	data = new_img->data;
}

// Byte shuffles on RGBA8 images, over every level.

void Image::convert_rg_to_ra_rgba8() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());

	const int64_t size = data.size();
	uint8_t *w = data.ptrw();
	for (int64_t i = 0; i < size; i += 4) {
		w[i + 3] = w[i + 1];
		w[i + 1] = 0;
		w[i + 2] = 0;
	}
}

void Image::convert_ra_rgba8_to_rg() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());

	const int64_t size = data.size();
	uint8_t *w = data.ptrw();
	for (int64_t i = 0; i < size; i += 4) {
		w[i + 1] = w[i + 3];
		w[i + 2] = 0;
		w[i + 3] = 255;
	}
}

void Image::convert_rgba8_to_bgra8() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());

	const int64_t size = data.size();
	uint8_t *w = data.ptrw();
	for (int64_t i = 0; i < size; i += 4) {
		const uint8_t r = w[i];
		w[i] = w[i + 2];
		w[i + 2] = r;
	}
}
