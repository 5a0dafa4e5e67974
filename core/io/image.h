#pragma once

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/math/clock_direction.h"
#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

#include <cstring>

class Image;

// Codec hooks. Image knows no file format and no block-compression codec:
// the codecs install these when they register and Image calls through them.
typedef Error (*SavePNGFunc)(const String &p_path, const Ref<Image> &p_img);
typedef Vector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image> &p_img);
typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_img, float p_quality);
typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_img, float p_quality);
typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_img, bool p_grayscale, bool p_color_image, float p_max_linear_value);
typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_img, bool p_grayscale, bool p_color_image, float p_max_linear_value);
typedef Error (*SaveDDSFunc)(const String &p_path, const Ref<Image> &p_img);
typedef Vector<uint8_t> (*SaveDDSBufferFunc)(const Ref<Image> &p_img);
typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_img, bool p_lossy, float p_quality);
typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_img, bool p_lossy, float p_quality);

// A memory loader decodes a whole buffer into a new image, or gives a null
// Ref when the bytes are not its format or are damaged.
typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_data, int p_size);
typedef Ref<Image> (*ScalableImageMemLoadFunc)(const uint8_t *p_data, int p_size, float p_scale);

// Halves are stored as their 16 raw bits. The conversion to float is exact;
// the conversion from float truncates (no rounding), drops values below the
// smallest normal half to +0 and saturates from 65536 up to infinity.
_FORCE_INLINE_ float half_bits_to_float(uint16_t p_half) {
	const uint32_t s = uint32_t(p_half & 0x8000u) << 16;
	const uint32_t e = (p_half >> 10) & 0x1fu;
	uint32_t m = p_half & 0x3ffu;
	uint32_t bits;
	if (e == 31) {
		bits = s | 0x7f800000u | (m << 13);
	} else if (e != 0) {
		bits = s | ((e + 112) << 23) | (m << 13);
	} else if (m == 0) {
		bits = s;
	} else {
		// A subnormal half becomes a normal single.
		uint32_t k = 0;
		while (!(m & 0x400u)) {
			m <<= 1;
			k++;
		}
		bits = s | ((113 - k) << 23) | ((m & 0x3ffu) << 13);
	}
	float f;
	memcpy(&f, &bits, sizeof(f));
	return f;
}

_FORCE_INLINE_ uint16_t float_to_half_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const uint32_t s = (bits >> 16) & 0x8000u;
	const uint32_t e = (bits >> 23) & 0xffu;
	const uint32_t m = bits & 0x7fffffu;
	if (e >= 143) {
		// Too large, infinite or NaN; a NaN keeps a non-zero mantissa.
		return uint16_t(s | 0x7c00u | ((e == 255 && m != 0) ? 0x3ffu : 0u));
	}
	if (e <= 112) {
		return 0;
	}
	return uint16_t(s | ((e - 112) << 10) | (m >> 13));
}

// The engine's in-memory picture: one byte buffer holding the base level and,
// optionally, the complete mipmap chain down to 1 x 1, in one pixel format.
class Image : public Resource {
	NRCLASS(Image, Resource);

public:
	static constexpr int MAX_WIDTH = (1 << 24);
	static constexpr int MAX_HEIGHT = (1 << 24);
	static constexpr int MAX_PIXELS = 268435456;

	enum Format : int32_t {
		FORMAT_L8,
		FORMAT_LA8,
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGB8,
		FORMAT_RGBA8,
		FORMAT_RGBA4444,
		FORMAT_RGB565,
		FORMAT_RF,
		FORMAT_RGF,
		FORMAT_RGBF,
		FORMAT_RGBAF,
		FORMAT_RH,
		FORMAT_RGH,
		FORMAT_RGBH,
		FORMAT_RGBAH,
		FORMAT_RGBE9995,
		FORMAT_DXT1,
		FORMAT_DXT3,
		FORMAT_DXT5,
		FORMAT_RGTC_R,
		FORMAT_RGTC_RG,
		FORMAT_BPTC_RGBA,
		FORMAT_BPTC_RGBF,
		FORMAT_BPTC_RGBFU,
		FORMAT_ETC,
		FORMAT_ETC2_R11,
		FORMAT_ETC2_R11S,
		FORMAT_ETC2_RG11,
		FORMAT_ETC2_RG11S,
		FORMAT_ETC2_RGB8,
		FORMAT_ETC2_RGBA8,
		FORMAT_ETC2_RGB8A1,
		FORMAT_ETC2_RA_AS_RG,
		FORMAT_DXT5_RA_AS_RG,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_4x4_HDR,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_8x8_HDR,
		FORMAT_R16,
		FORMAT_RG16,
		FORMAT_RGB16,
		FORMAT_RGBA16,
		FORMAT_R16I,
		FORMAT_RG16I,
		FORMAT_RGB16I,
		FORMAT_RGBA16I,
		FORMAT_MAX
	};

	enum Interpolation : int32_t {
		INTERPOLATE_NEAREST,
		INTERPOLATE_BILINEAR,
		INTERPOLATE_CUBIC,
		INTERPOLATE_TRILINEAR,
		INTERPOLATE_LANCZOS,
	};

	enum CompressMode : int32_t {
		COMPRESS_S3TC,
		COMPRESS_ETC,
		COMPRESS_ETC2,
		COMPRESS_BPTC,
		COMPRESS_ASTC,
		COMPRESS_MAX,
	};

	enum CompressSource : int32_t {
		COMPRESS_SOURCE_GENERIC,
		COMPRESS_SOURCE_SRGB,
		COMPRESS_SOURCE_NORMAL,
		COMPRESS_SOURCE_MAX,
	};

	enum UsedChannels : int32_t {
		USED_CHANNELS_L,
		USED_CHANNELS_LA,
		USED_CHANNELS_R,
		USED_CHANNELS_RG,
		USED_CHANNELS_RGB,
		USED_CHANNELS_RGBA,
	};

	enum AlphaMode : int32_t {
		ALPHA_NONE,
		ALPHA_BIT,
		ALPHA_BLEND,
	};

	enum ASTCFormat : int32_t {
		ASTC_FORMAT_4x4,
		ASTC_FORMAT_8x8,
	};

	enum RoughnessChannel : int32_t {
		ROUGHNESS_CHANNEL_R,
		ROUGHNESS_CHANNEL_G,
		ROUGHNESS_CHANNEL_B,
		ROUGHNESS_CHANNEL_A,
		ROUGHNESS_CHANNEL_L,
	};

	enum Image3DValidateError : int32_t {
		VALIDATE_3D_OK,
		VALIDATE_3D_EMPTY_IMAGE,
		VALIDATE_3D_MISSING_IMAGES,
		VALIDATE_3D_TOO_MANY_IMAGES,
		VALIDATE_3D_SIZE_MISMATCH,
		VALIDATE_3D_FORMAT_MISMATCH,
		VALIDATE_3D_HAS_MIPMAPS,
	};

	// Owned by the caller and passed to the Basis Universal packer.
	struct BasisUniversalPackerParams {
		int uastc_level = 0;
		float rdo_quality_loss = 0;
	};

	// Codec slots, empty until a codec registers. Image reads them at every
	// call and never writes them.
	static inline SavePNGFunc save_png_func = nullptr;
	static inline SavePNGBufferFunc save_png_buffer_func = nullptr;
	static inline SaveJPGFunc save_jpg_func = nullptr;
	static inline SaveJPGBufferFunc save_jpg_buffer_func = nullptr;
	static inline SaveEXRFunc save_exr_func = nullptr;
	static inline SaveEXRBufferFunc save_exr_buffer_func = nullptr;
	static inline SaveDDSFunc save_dds_func = nullptr;
	static inline SaveDDSBufferFunc save_dds_buffer_func = nullptr;
	static inline SaveWebPFunc save_webp_func = nullptr;
	static inline SaveWebPBufferFunc save_webp_buffer_func = nullptr;

	static inline ImageMemLoadFunc _png_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _jpg_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _webp_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _tga_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _bmp_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _ktx_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _dds_mem_loader_func = nullptr;
	static inline ImageMemLoadFunc _exr_mem_loader_func = nullptr;
	static inline ScalableImageMemLoadFunc _svg_scalable_mem_loader_func = nullptr;

	static inline void (*_image_compress_bc_func)(Image *, UsedChannels) = nullptr;
	static inline Error (*_image_compress_bc_gpu_func)(Image *, UsedChannels) = nullptr;
	static inline void (*_image_compress_bptc_func)(Image *, UsedChannels, int) = nullptr;
	static inline Error (*_image_compress_bptc_gpu_func)(Image *, UsedChannels, int) = nullptr;
	static inline void (*_image_compress_etc1_func)(Image *) = nullptr;
	static inline void (*_image_compress_etc2_func)(Image *, UsedChannels) = nullptr;
	static inline void (*_image_compress_astc_func)(Image *, ASTCFormat) = nullptr;

	static inline void (*_image_decompress_bc_func)(Image *) = nullptr;
	static inline void (*_image_decompress_bptc_func)(Image *) = nullptr;
	static inline void (*_image_decompress_etc1_func)(Image *) = nullptr;
	static inline void (*_image_decompress_etc2_func)(Image *) = nullptr;
	static inline void (*_image_decompress_astc_func)(Image *) = nullptr;

	static inline Vector<uint8_t> (*webp_lossy_packer)(const Ref<Image> &p_image, float p_quality) = nullptr;
	static inline Vector<uint8_t> (*webp_lossless_packer)(const Ref<Image> &p_image) = nullptr;
	static inline Vector<uint8_t> (*png_packer)(const Ref<Image> &p_image) = nullptr;
	static inline Vector<uint8_t> (*basis_universal_packer)(const Ref<Image> &p_image, UsedChannels p_channels, const BasisUniversalPackerParams &p_params) = nullptr;
	static inline Ref<Image> (*webp_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
	static inline Ref<Image> (*png_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
	static inline Ref<Image> (*basis_universal_unpacker)(const Vector<uint8_t> &p_buffer) = nullptr;
	static inline Ref<Image> (*basis_universal_unpacker_ptr)(const uint8_t *p_data, int p_size) = nullptr;

private:
	Format format = FORMAT_L8;
	Vector<uint8_t> data;
	int width = 0;
	int height = 0;
	bool mipmaps = false;

	// image.cpp
	// Byte size of one level of the given size, padded to whole blocks.
	static int64_t _level_size(int p_width, int p_height, Format p_format);
	// Fails (returns false) after printing the check that failed.
	static bool _check_creation_args(int p_width, int p_height, Format p_format);

protected:
	// image_bind.cpp
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// image.cpp: format queries.
	static int format_pixel_bytes(Format p_format);
	static int format_block_dimension(Format p_format);
	static void format_min_dimensions(Format p_format, int &r_w, int &r_h);
	static int format_size_shift(Format p_format);
	static bool is_format_compressed(Format p_format);
	static String get_format_name(Format p_format);
	static uint32_t get_format_component_mask(Format p_format);

	// image.cpp: size arithmetic.
	static int64_t get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps = false);
	// The format does not change the count; it is taken for symmetry with the
	// other size operations.
	static int count_mipmap_levels(int p_width, int p_height, Format p_format = FORMAT_L8);
	// True level dimensions (halved down to 1, no block minimum).
	static int64_t image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap);
	static int64_t image_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_w, int &r_h);

	// image.cpp: queries.
	int get_width() const { return width; }
	int get_height() const { return height; }
	Size2i get_size() const { return Size2i(width, height); }
	Format get_format() const { return format; }
	bool has_mipmaps() const { return mipmaps; }
	bool is_empty() const { return data.is_empty(); }
	bool is_compressed() const { return is_format_compressed(format); }
	Vector<uint8_t> get_data() const { return data; }
	int64_t get_data_size() const { return data.size(); }
	int get_mipmap_count() const;
	int64_t get_mipmap_offset(int p_mipmap) const;
	// Levels never report less than the format's block edge. The level must
	// lie in 0..get_mipmap_count(); it is not checked.
	void mipmap_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const;
	void mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const;
	const uint8_t *ptr() const { return data.ptr(); }
	uint8_t *ptrw() { return data.ptrw(); }
	bool has_power_of_two_size() const;

	// image.cpp: creation and replacement.
	static Ref<Image> create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	void set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Bound to scripts as "copy_from".
	void copy_internals_from(const Ref<Image> &p_image);
	void zero_fill();
	// The level must lie in 0..get_mipmap_count(); it is not checked.
	Ref<Image> extract_mipmap_level(int p_mipmap) const;
	// The stored "data" property.
	void _set_data(const Dictionary &p_data);
	Dictionary _get_data() const;
	Ref<Resource> _duplicate(const DuplicationParams &p_params) const override;

	// image.cpp: pixel access and fills. The two codec operations address a
	// pixel by its index within the level whose first byte they are given.
	Color _get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const;
	void _set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color);
	Color get_pixel(int p_x, int p_y) const;
	Color get_pixelv(const Point2i &p_point) const;
	void set_pixel(int p_x, int p_y, const Color &p_color);
	void set_pixelv(const Point2i &p_point, const Color &p_color);
	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);

	// image.cpp: comparison statistics of two images.
	Dictionary compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric);

	// image_convert.cpp: format conversion.
	void convert(Format p_new_format);
	void convert_rg_to_ra_rgba8();
	void convert_ra_rgba8_to_rg();
	void convert_rgba8_to_bgra8();

	// image_resize.cpp: resizing.
	void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void shrink_x2();

	// image_mipmaps.cpp: mipmap chains.
	Error generate_mipmaps(bool p_renormalize = false);
	Error generate_mipmap_roughness(RoughnessChannel p_roughness_channel, const Ref<Image> &p_normal_map);
	void clear_mipmaps();
	// p_mipmaps -1 counts the whole chain down to 1 x 1.
	static int64_t get_mipmap_chain_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps = -1, int *r_mm_width = nullptr, int *r_mm_height = nullptr);
	// One 2 x 2 box reduction of a whole level of an uncompressed format (the
	// next mipmap level), renormalizing normals when asked and the format has
	// three or more channels. shrink_x2 uses it too.
	static void _reduce_level_2x2(Format p_format, const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height, bool p_renormalize);

	// image_process.cpp: color and channel processing.
	void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
	void premultiply_alpha();
	void fix_alpha_edges();
	void srgb_to_linear();
	void linear_to_srgb();
	Ref<Image> rgbe_to_srgb();
	void normal_map_to_xy();
	void bump_map_to_normal_map(float p_bump_scale = 1.0);
	void normalize();

	// image_transform.cpp: geometry and rectangle copies.
	void crop_from_point(int p_x, int p_y, int p_width, int p_height);
	void crop(int p_width, int p_height);
	void rotate_90(ClockDirection p_direction);
	void rotate_180();
	void flip_x();
	void flip_y();
	Rect2i get_used_rect() const;
	Ref<Image> get_region(const Rect2i &p_region) const;
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest);

	// image_codec.cpp: saving through the codec slots.
	Error save_png(const String &p_path) const;
	Vector<uint8_t> save_png_to_buffer() const;
	Error save_jpg(const String &p_path, float p_quality = 0.75) const;
	Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75) const;
	Error save_exr(const String &p_path, bool p_grayscale = false, bool p_color_image = false, float p_max_linear_value = -1.0) const;
	Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false, bool p_color_image = false, float p_max_linear_value = -1.0) const;
	Error save_dds(const String &p_path) const;
	Vector<uint8_t> save_dds_to_buffer() const;
	Error save_webp(const String &p_path, bool p_lossy = false, float p_quality = 0.75) const;
	Vector<uint8_t> save_webp_to_buffer(bool p_lossy = false, float p_quality = 0.75) const;

	// image_bind.cpp: the older two-argument OpenEXR savers, bound as
	// compatibility methods.
	Error _save_exr_compat(const String &p_path, bool p_grayscale) const;
	Vector<uint8_t> _save_exr_to_buffer_compat(bool p_grayscale) const;

	// image_codec.cpp: loading through the codec slots and the image loaders.
	Error load_png_from_buffer(const Vector<uint8_t> &p_array);
	Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
	Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
	Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
	Error load_dds_from_buffer(const Vector<uint8_t> &p_array);
	Error load_exr_from_buffer(const Vector<uint8_t> &p_array);
	Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0);
	Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0);
	Error _load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader);
	Error decompress();
	static bool can_decompress(const String &p_format_tag);
	Error load(const String &p_path);
	static Ref<Image> load_from_file(const String &p_path);

	// image_pixmap.cpp: text pixmaps and 3D slice lists.
	void initialize_data(const char **p_xpm);
	static Image3DValidateError validate_3d_slices(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images);
	static String validation_error_text(Image3DValidateError p_error);

	// image_analysis.cpp: analysis and compression dispatch.
	bool is_invisible() const;
	AlphaMode detect_alpha() const;
	UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;
	bool detect_signed(bool p_include_mips = false) const;
	Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	// p_hdr_sign: 0 lets the BPTC compressor ask detect_signed(), 1 signed,
	// any other value unsigned.
	Error _compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format, int p_hdr_sign);
	void convert_to_used_channels();

	// image.cpp
	Image();
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// image_codec.cpp: from encoded bytes (tried as PNG, JPEG, then WebP) and
	// from text-pixmap lines.
	Image(const uint8_t *p_mem_png_jpg, int p_len = -1);
	Image(const char **p_xpm);
	~Image() override;
};
