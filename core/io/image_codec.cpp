#include "core/io/image.h"

#include "core/error/error_macros.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/variant/variant.h"

// Every file format and block codec lives outside the core and reaches Image
// through the codec slots; an empty slot means the codec is not part of this
// build. Slots are read at each call so that a codec registered later is seen.

// Saving.

Error Image::save_png(const String &p_path) const {
	if (save_png_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_png_func(p_path, Ref<Image>(const_cast<Image *>(this)));
}

Vector<uint8_t> Image::save_png_to_buffer() const {
	if (save_png_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_png_buffer_func(Ref<Image>(const_cast<Image *>(this)));
}

Error Image::save_jpg(const String &p_path, float p_quality) const {
	if (save_jpg_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_jpg_func(p_path, Ref<Image>(const_cast<Image *>(this)), p_quality);
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
	if (save_jpg_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_jpg_buffer_func(Ref<Image>(const_cast<Image *>(this)), p_quality);
}

Error Image::save_exr(const String &p_path, bool p_grayscale, bool p_color_image, float p_max_linear_value) const {
	if (save_exr_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_exr_func(p_path, Ref<Image>(const_cast<Image *>(this)), p_grayscale, p_color_image, p_max_linear_value);
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale, bool p_color_image, float p_max_linear_value) const {
	if (save_exr_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_exr_buffer_func(Ref<Image>(const_cast<Image *>(this)), p_grayscale, p_color_image, p_max_linear_value);
}

Error Image::save_dds(const String &p_path) const {
	if (save_dds_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return save_dds_func(p_path, Ref<Image>(const_cast<Image *>(this)));
}

Vector<uint8_t> Image::save_dds_to_buffer() const {
	if (save_dds_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	return save_dds_buffer_func(Ref<Image>(const_cast<Image *>(this)));
}

// A lossless save takes any quality; a lossy one needs it in [0, 1], NaN
// refused.
#define WEBP_QUALITY_MESSAGE "The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive)."

Error Image::save_webp(const String &p_path, bool p_lossy, float p_quality) const {
	if (save_webp_func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), ERR_INVALID_PARAMETER, vformat(WEBP_QUALITY_MESSAGE, p_quality));
	return save_webp_func(p_path, Ref<Image>(const_cast<Image *>(this)), p_lossy, p_quality);
}

Vector<uint8_t> Image::save_webp_to_buffer(bool p_lossy, float p_quality) const {
	if (save_webp_buffer_func == nullptr) {
		return Vector<uint8_t>();
	}
	ERR_FAIL_COND_V_MSG(p_lossy && !(0.0f <= p_quality && p_quality <= 1.0f), Vector<uint8_t>(), vformat(WEBP_QUALITY_MESSAGE, p_quality));
	return save_webp_buffer_func(Ref<Image>(const_cast<Image *>(this)), p_lossy, p_quality);
}

#undef WEBP_QUALITY_MESSAGE

// Loading from bytes.

Error Image::_load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader) {
	const int buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);

	Ref<Image> image = p_loader(p_array.ptr(), buffer_size);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);

	copy_internals_from(image);
	return OK;
}

Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _png_mem_loader_func);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _jpg_mem_loader_func);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, _webp_mem_loader_func);
}

Error Image::load_tga_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_tga_mem_loader_func, ERR_UNAVAILABLE, "The TGA module isn't enabled. Recompile the Nivra editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _tga_mem_loader_func);
}

Error Image::load_bmp_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_bmp_mem_loader_func, ERR_UNAVAILABLE, "The BMP module isn't enabled. Recompile the Nivra editor or export template binary with the `module_bmp_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _bmp_mem_loader_func);
}

Error Image::load_ktx_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_ktx_mem_loader_func, ERR_UNAVAILABLE, "The KTX module isn't enabled. Recompile the Nivra editor or export template binary with the `module_ktx_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _ktx_mem_loader_func);
}

Error Image::load_dds_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_dds_mem_loader_func, ERR_UNAVAILABLE, "The DDS module isn't enabled. Recompile the Nivra editor or export template binary with the `module_dds_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _dds_mem_loader_func);
}

Error Image::load_exr_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_exr_mem_loader_func, ERR_UNAVAILABLE, "The TinyEXR module isn't enabled. Recompile the Nivra editor or export template binary with the `tinyexr_export_templates=yes` SCons option.");
	return _load_from_buffer(p_array, _exr_mem_loader_func);
}

Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
	ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE, "The SVG module isn't enabled. Recompile the Nivra editor or export template binary with the `module_svg_enabled=yes` SCons option.");

	const int buffer_size = p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);

	Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), buffer_size, p_scale);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);

	copy_internals_from(image);
	return OK;
}

Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
	const CharBuffer utf8 = p_svg_str.to_utf8();
	Vector<uint8_t> bytes;
	bytes.resize(utf8.length());
	if (utf8.length() > 0) {
		memcpy(bytes.ptrw(), utf8.get_data(), utf8.length());
	}
	return load_svg_from_buffer(bytes, p_scale);
}

// Decompression.

Error Image::decompress() {
	void (*decompressor)(Image *) = nullptr;
	if ((format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) || format == FORMAT_DXT5_RA_AS_RG) {
		decompressor = _image_decompress_bc_func;
	} else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
		decompressor = _image_decompress_bptc_func;
	} else if (format == FORMAT_ETC) {
		decompressor = _image_decompress_etc1_func;
	} else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
		decompressor = _image_decompress_etc2_func;
	} else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
		decompressor = _image_decompress_astc_func;
	}
	if (decompressor == nullptr) {
		return ERR_UNAVAILABLE;
	}
	decompressor(this);
	return OK;
}

bool Image::can_decompress(const String &p_format_tag) {
	if (p_format_tag == "astc") {
		return _image_decompress_astc_func != nullptr;
	}
	if (p_format_tag == "bptc") {
		return _image_decompress_bptc_func != nullptr;
	}
	if (p_format_tag == "etc2") {
		return _image_decompress_etc2_func != nullptr;
	}
	if (p_format_tag == "s3tc") {
		return _image_decompress_bc_func != nullptr;
	}
	return false;
}

// Loading files through the image loaders.

namespace {

// An imported image read as a raw file works in the editor but not in an
// exported project, where only the imported resource exists.
String resolve_image_path(const String &p_path, bool &r_is_resource) {
	const String path = ResourceUID::ensure_path(p_path);
	r_is_resource = path.begins_with("res://") && ResourceLoader::exists(path);
	return path;
}

} // namespace

#define IMAGE_AS_RESOURCE_WARNING "Loaded resource as image file, this will not work on export: '%s'. Instead, import the image file as an Image resource and load it normally as a resource."

Error Image::load(const String &p_path) {
	bool is_resource = false;
	const String path = resolve_image_path(p_path, is_resource);
	if (is_resource) {
		WARN_PRINT(vformat(IMAGE_AS_RESOURCE_WARNING, path));
	}
	return ImageLoader::load_image(path, Ref<Image>(this), Ref<FileAccess>(), ImageFormatLoader::FLAG_NONE, 1.0);
}

Ref<Image> Image::load_from_file(const String &p_path) {
	bool is_resource = false;
	const String path = resolve_image_path(p_path, is_resource);
	if (is_resource) {
		WARN_PRINT(vformat(IMAGE_AS_RESOURCE_WARNING, path));
	}
	Ref<Image> image;
	image.instantiate();
	const Error err = ImageLoader::load_image(path, image, Ref<FileAccess>(), ImageFormatLoader::FLAG_NONE, 1.0);
	if (err != OK) {
		ERR_FAIL_V_MSG(Ref<Image>(), vformat("Failed to load image. Error %d", err));
	}
	return image;
}

#undef IMAGE_AS_RESOURCE_WARNING

// Encoded bytes of an unknown kind: PNG, then JPEG, then WebP, each tried
// only while nothing has been decoded.
Image::Image(const uint8_t *p_mem_png_jpg, int p_len) {
	width = 0;
	height = 0;
	mipmaps = false;
	format = FORMAT_L8;

	if (_png_mem_loader_func) {
		copy_internals_from(_png_mem_loader_func(p_mem_png_jpg, p_len));
	}
	if (is_empty() && _jpg_mem_loader_func) {
		copy_internals_from(_jpg_mem_loader_func(p_mem_png_jpg, p_len));
	}
	if (is_empty() && _webp_mem_loader_func) {
		copy_internals_from(_webp_mem_loader_func(p_mem_png_jpg, p_len));
	}
}
