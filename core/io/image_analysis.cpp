#include "core/io/image.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"

#include <cstring>

// What the import and compression pipeline asks of an image before choosing
// a format: transparency, alpha kind, used channels and sign. The scans read
// raw bytes with a fixed stride and stop as soon as the answer is settled.

namespace {

template <typename T>
T read_value(const uint8_t *p_ptr) {
	T value;
	memcpy(&value, p_ptr, sizeof(T));
	return value;
}

// Whether the block compressors may run on the GPU; read only when a GPU
// compressor is registered.
bool compress_with_gpu() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings && bool(settings->get_setting_with_override("rendering/textures/vram_compression/compress_with_gpu"));
}

} // namespace

bool Image::is_invisible() const {
	if (data.is_empty()) {
		return true;
	}
	const int64_t len = MIN(get_image_data_size(width, height, format, false), int64_t(data.size()));
	if (len == 0) {
		return true;
	}

	int stride = 0;
	int alpha_ofs = 0;
	uint32_t alpha_mask = 0;
	int alpha_size = 0;
	switch (format) {
		case FORMAT_LA8:
			stride = 2;
			alpha_ofs = 1;
			alpha_size = 1;
			alpha_mask = 0xff;
			break;
		case FORMAT_RGBA8:
			stride = 4;
			alpha_ofs = 3;
			alpha_size = 1;
			alpha_mask = 0xff;
			break;
		case FORMAT_RGBA4444:
			stride = 2;
			alpha_ofs = 0;
			alpha_size = 2;
			alpha_mask = 0x000f;
			break;
		case FORMAT_RGBAF:
			stride = 16;
			alpha_ofs = 12;
			alpha_size = 4;
			alpha_mask = 0x7fffffff; // -0.0 is zero too.
			break;
		case FORMAT_RGBAH:
			stride = 8;
			alpha_ofs = 6;
			alpha_size = 2;
			alpha_mask = 0x7fff;
			break;
		case FORMAT_RGBA16:
		case FORMAT_RGBA16I:
			stride = 8;
			alpha_ofs = 6;
			alpha_size = 2;
			alpha_mask = 0xffff;
			break;
		default:
			return false;
	}

	const uint8_t *r = data.ptr();
	const int64_t count = len / stride;
	for (int64_t i = 0; i < count; i++) {
		const uint8_t *alpha = r + i * stride + alpha_ofs;
		uint32_t value = 0;
		switch (alpha_size) {
			case 1:
				value = *alpha;
				break;
			case 2:
				value = read_value<uint16_t>(alpha);
				break;
			default:
				value = read_value<uint32_t>(alpha);
				break;
		}
		if (value & alpha_mask) {
			return false;
		}
	}
	return true;
}

Image::AlphaMode Image::detect_alpha() const {
	if (data.is_empty()) {
		return ALPHA_NONE;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return ALPHA_BLEND;
	}

	int stride = 0;
	int alpha_ofs = 0;
	if (format == FORMAT_LA8) {
		stride = 2;
		alpha_ofs = 1;
	} else if (format == FORMAT_RGBA8) {
		stride = 4;
		alpha_ofs = 3;
	} else {
		return ALPHA_NONE;
	}

	const int64_t len = MIN(get_image_data_size(width, height, format, false), int64_t(data.size()));
	const int64_t count = len / stride;
	const uint8_t *r = data.ptr();
	bool bit = false;
	bool blend = false;
	for (int64_t i = 0; i < count; i++) {
		const uint8_t alpha = r[i * stride + alpha_ofs];
		if (alpha < 2) {
			bit = true;
		} else if (alpha < 254) {
			blend = true;
			break;
		}
	}

	if (blend) {
		return ALPHA_BLEND;
	}
	return bit ? ALPHA_BIT : ALPHA_NONE;
}

Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
	ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
	ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);

	if (p_source == COMPRESS_SOURCE_NORMAL) {
		return USED_CHANNELS_RG;
	}
	if (format == FORMAT_R8 || format == FORMAT_RF || format == FORMAT_RH || format == FORMAT_R16 || format == FORMAT_R16I) {
		return USED_CHANNELS_R;
	}
	if (format == FORMAT_L8) {
		return USED_CHANNELS_L;
	}

	const bool has_alpha_channel = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF || format == FORMAT_RGBAH || format == FORMAT_RGBA16 || format == FORMAT_RGBA16I;

	bool r_used = false;
	bool g_used = false;
	bool b_used = false;
	bool a_used = false;
	bool color = false;

	const uint8_t *r = data.ptr();
	const int64_t pixels = int64_t(width) * height;
	for (int64_t i = 0; i < pixels; i++) {
		const Color c = _get_color_at_ofs(r, uint32_t(i));
		if (double(c.r) > 0.001) {
			r_used = true;
		}
		if (double(c.g) > 0.001) {
			g_used = true;
		}
		if (double(c.b) > 0.001) {
			b_used = true;
		}
		if (double(c.a) < 0.999) {
			a_used = true;
		}
		if (c.r != c.g || c.g != c.b) {
			color = true;
		}
		if (r_used && g_used && b_used && color && (a_used || !has_alpha_channel)) {
			break;
		}
	}

	UsedChannels used;
	if (!color) {
		used = a_used ? USED_CHANNELS_LA : USED_CHANNELS_L;
	} else if (b_used || a_used) {
		used = a_used ? USED_CHANNELS_RGBA : USED_CHANNELS_RGB;
	} else {
		used = g_used ? USED_CHANNELS_RG : USED_CHANNELS_R;
	}

	if (p_source == COMPRESS_SOURCE_SRGB && (used == USED_CHANNELS_R || used == USED_CHANNELS_RG)) {
		used = USED_CHANNELS_RGB;
	}
	return used;
}

bool Image::detect_signed(bool p_include_mips) const {
	ERR_FAIL_COND_V(is_compressed(), false);

	int value_size = 0;
	if (format >= FORMAT_RF && format <= FORMAT_RGBAF) {
		value_size = 4;
	} else if (format >= FORMAT_RH && format <= FORMAT_RGBAH) {
		value_size = 2;
	} else {
		return false;
	}

	int64_t len = 0;
	if (p_include_mips) {
		len = data.size();
	} else {
		len = MIN(int64_t(format_pixel_bytes(format)) * width * height, int64_t(data.size()));
	}

	const uint8_t *r = data.ptr();
	const int64_t count = len / value_size;
	for (int64_t i = 0; i < count; i++) {
		if (value_size == 4) {
			const uint32_t bits = read_value<uint32_t>(r + i * 4);
			if ((bits & 0x80000000u) && (bits & 0x7fffffffu)) {
				return true;
			}
		} else {
			const uint16_t bits = read_value<uint16_t>(r + i * 2);
			if ((bits & 0x8000u) && (bits & 0x7fffu)) {
				return true;
			}
		}
	}
	return false;
}

Error Image::_compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format, int p_hdr_sign) {
	ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);

	switch (p_mode) {
		case COMPRESS_S3TC: {
			if (_image_compress_bc_gpu_func && compress_with_gpu()) {
				if (_image_compress_bc_gpu_func(this, p_channels) == OK) {
					return OK;
				}
			}
			ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
			_image_compress_bc_func(this, p_channels);
		} break;
		case COMPRESS_ETC: {
			ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
			_image_compress_etc1_func(this);
		} break;
		case COMPRESS_ETC2: {
			ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
			_image_compress_etc2_func(this, p_channels);
		} break;
		case COMPRESS_BPTC: {
			const bool hdr = format >= FORMAT_RF && format <= FORMAT_RGBE9995;
			if (hdr && _image_compress_bptc_gpu_func && compress_with_gpu()) {
				if (_image_compress_bptc_gpu_func(this, p_channels, p_hdr_sign) == OK) {
					return OK;
				}
			}
			ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
			_image_compress_bptc_func(this, p_channels, p_hdr_sign);
		} break;
		case COMPRESS_ASTC: {
			ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
			_image_compress_astc_func(this, p_astc_format);
		} break;
		case COMPRESS_MAX: {
			ERR_FAIL_V(ERR_INVALID_PARAMETER);
		} break;
		default:
			break;
	}
	return OK;
}

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
	ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
	ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
	return _compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format, 0);
}

Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
	return _compress_from_channels(p_mode, p_channels, p_astc_format, 0);
}

void Image::convert_to_used_channels() {
	// The six answers line up with the six 8-bit formats L8 .. RGBA8.
	convert(Format(detect_used_channels(COMPRESS_SOURCE_GENERIC)));
}
