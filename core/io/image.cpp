#include "core/io/image.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#include <cmath>
#include <cstring>

// Per-format constants: name (also the key of the stored "data" form), bytes
// per pixel, block edge, right shift of a level's byte count, stored channels.
struct ImageFormatInfo {
	const char *name;
	uint8_t pixel_bytes;
	uint8_t block_edge;
	uint8_t size_shift;
	uint8_t component_mask;
};

static constexpr uint8_t MASK_R = 1;
static constexpr uint8_t MASK_RG = 3;
static constexpr uint8_t MASK_RGB = 7;
static constexpr uint8_t MASK_RGBA = 15;

static const ImageFormatInfo format_info[Image::FORMAT_MAX] = {
	{ "Lum8", 1, 1, 0, MASK_RGB },
	{ "LumAlpha8", 2, 1, 0, MASK_RGBA },
	{ "Red8", 1, 1, 0, MASK_R },
	{ "RedGreen", 2, 1, 0, MASK_RG },
	{ "RGB8", 3, 1, 0, MASK_RGB },
	{ "RGBA8", 4, 1, 0, MASK_RGBA },
	{ "RGBA4444", 2, 1, 0, MASK_RGBA },
	// The stored name of the 5-6-5 format is kept as saved files know it.
	{ "RGBA5551", 2, 1, 0, MASK_RGB },
	{ "RFloat", 4, 1, 0, MASK_R },
	{ "RGFloat", 8, 1, 0, MASK_RG },
	{ "RGBFloat", 12, 1, 0, MASK_RGB },
	{ "RGBAFloat", 16, 1, 0, MASK_RGBA },
	{ "RHalf", 2, 1, 0, MASK_R },
	{ "RGHalf", 4, 1, 0, MASK_RG },
	{ "RGBHalf", 6, 1, 0, MASK_RGB },
	{ "RGBAHalf", 8, 1, 0, MASK_RGBA },
	{ "RGBE9995", 4, 1, 0, MASK_RGB },
	{ "DXT1 RGB8", 1, 4, 1, MASK_RGB },
	{ "DXT3 RGBA8", 1, 4, 0, MASK_RGBA },
	{ "DXT5 RGBA8", 1, 4, 0, MASK_RGBA },
	{ "RGTC Red8", 1, 4, 1, MASK_R },
	{ "RGTC RedGreen8", 1, 4, 0, MASK_RG },
	{ "BPTC_RGBA", 1, 4, 0, MASK_RGBA },
	{ "BPTC_RGBF", 1, 4, 0, MASK_RGB },
	{ "BPTC_RGBFU", 1, 4, 0, MASK_RGB },
	{ "ETC", 1, 4, 1, MASK_RGB },
	{ "ETC2_R11", 1, 4, 1, MASK_R },
	{ "ETC2_R11S", 1, 4, 1, MASK_R },
	{ "ETC2_RG11", 1, 4, 0, MASK_RG },
	{ "ETC2_RG11S", 1, 4, 0, MASK_RG },
	{ "ETC2_RGB8", 1, 4, 1, MASK_RGB },
	{ "ETC2_RGBA8", 1, 4, 0, MASK_RGBA },
	{ "ETC2_RGB8A1", 1, 4, 1, MASK_RGBA },
	{ "ETC2_RA_AS_RG", 1, 4, 0, MASK_RG },
	// Saved files know this one with its prefix.
	{ "FORMAT_DXT5_RA_AS_RG", 1, 4, 0, MASK_RG },
	{ "ASTC_4x4", 1, 4, 0, MASK_RGBA },
	{ "ASTC_4x4_HDR", 1, 4, 0, MASK_RGBA },
	{ "ASTC_8x8", 1, 8, 2, MASK_RGBA },
	// 64 bytes per 8 x 8 block, unlike the LDR variant.
	{ "ASTC_8x8_HDR", 1, 8, 0, MASK_RGBA },
	{ "R16", 2, 1, 0, MASK_R },
	{ "RG16", 4, 1, 0, MASK_RG },
	{ "RGB16", 6, 1, 0, MASK_RGB },
	{ "RGBA16", 8, 1, 0, MASK_RGBA },
	{ "R16Int", 2, 1, 0, MASK_R },
	{ "RG16Int", 4, 1, 0, MASK_RG },
	{ "RGB16Int", 6, 1, 0, MASK_RGB },
	{ "RGBA16Int", 8, 1, 0, MASK_RGBA },
};

static _FORCE_INLINE_ bool _is_valid_format(Image::Format p_format) {
	return (uint32_t)p_format < (uint32_t)Image::FORMAT_MAX;
}

// Format queries.

int Image::format_pixel_bytes(Format p_format) {
	return _is_valid_format(p_format) ? format_info[p_format].pixel_bytes : 0;
}

int Image::format_block_dimension(Format p_format) {
	return _is_valid_format(p_format) ? format_info[p_format].block_edge : 1;
}

void Image::format_min_dimensions(Format p_format, int &r_w, int &r_h) {
	r_w = format_block_dimension(p_format);
	r_h = r_w;
}

int Image::format_size_shift(Format p_format) {
	return _is_valid_format(p_format) ? format_info[p_format].size_shift : 0;
}

bool Image::is_format_compressed(Format p_format) {
	return p_format >= FORMAT_DXT1 && p_format <= FORMAT_ASTC_8x8_HDR;
}

String Image::get_format_name(Format p_format) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
	return String(format_info[p_format].name);
}

uint32_t Image::get_format_component_mask(Format p_format) {
	if (!_is_valid_format(p_format)) {
		ERR_PRINT("Unhandled format.");
		return MASK_RGBA;
	}
	return format_info[p_format].component_mask;
}

// Size arithmetic.

int64_t Image::_level_size(int p_width, int p_height, Format p_format) {
	const int64_t edge = format_block_dimension(p_format);
	int64_t bw = p_width;
	int64_t bh = p_height;
	if (bw % edge != 0) {
		bw += edge - bw % edge;
	}
	if (bh % edge != 0) {
		bh += edge - bh % edge;
	}
	return ((int64_t)format_pixel_bytes(p_format) * (bw * bh)) >> format_size_shift(p_format);
}

int64_t Image::get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
	int w = p_width;
	int h = p_height;
	int64_t size = _level_size(w, h, p_format);
	if (!p_mipmaps) {
		return size;
	}
	while (w > 1 || h > 1) {
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		size += _level_size(w, h, p_format);
	}
	return size;
}

int Image::count_mipmap_levels(int p_width, int p_height, Format p_format) {
	(void)p_format;
	int w = p_width;
	int h = p_height;
	int count = 0;
	while (w > 1 || h > 1) {
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		count++;
	}
	return count;
}

int64_t Image::image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
	int w, h;
	return image_mipmap_offset_and_dimensions(p_width, p_height, p_format, p_mipmap, w, h);
}

int64_t Image::image_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_w, int &r_h) {
	int w = p_width;
	int h = p_height;
	int64_t ofs = 0;
	for (int i = 0; i < p_mipmap; i++) {
		ofs += _level_size(w, h, p_format);
		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
	}
	r_w = w;
	r_h = h;
	return ofs;
}

int Image::get_mipmap_count() const {
	return mipmaps ? count_mipmap_levels(width, height, format) : 0;
}

void Image::mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const {
	int min_w, min_h;
	format_min_dimensions(format, min_w, min_h);
	int w = width;
	int h = height;
	int64_t ofs = 0;
	for (int i = 0; i < p_mipmap; i++) {
		ofs += _level_size(w, h, format);
		w = MAX(min_w, w >> 1);
		h = MAX(min_h, h >> 1);
	}
	r_ofs = ofs;
	r_size = _level_size(w, h, format);
	r_w = w;
	r_h = h;
}

void Image::mipmap_offset_and_size(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const {
	int w, h;
	mipmap_offset_size_and_dimensions(p_mipmap, r_ofs, r_size, w, h);
}

int64_t Image::get_mipmap_offset(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	int64_t ofs, size;
	mipmap_offset_and_size(p_mipmap, ofs, size);
	return ofs;
}

bool Image::has_power_of_two_size() const {
	return width > 0 && height > 0 && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}

// Creation and replacement.

// The checks shared by both forms of initialize_data. A macro, so that the
// reports name the function that was called. The pixel count is formed in 64
// bits: two accepted edges can multiply past 32 bits.
#define IMAGE_CHECK_CREATION_ARGS                                                                                                                        \
	ERR_FAIL_COND_MSG(p_width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));                           \
	ERR_FAIL_COND_MSG(p_height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));                        \
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, MAX_WIDTH));      \
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, MAX_HEIGHT)); \
	if (unlikely((int64_t)p_width * (int64_t)p_height > (int64_t)MAX_PIXELS)) {                                                                          \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_width * p_height > MAX_PIXELS\" is true.",                                           \
				vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", MAX_WIDTH, MAX_HEIGHT, MAX_PIXELS));                                 \
		return;                                                                                                                                          \
	}                                                                                                                                                    \
	ERR_FAIL_INDEX_MSG(p_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", (int)p_format))

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	IMAGE_CHECK_CREATION_ARGS;

	const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	data.resize(size);
	if (size > 0) {
		memset(data.ptrw(), 0, size);
	}
	width = p_width;
	height = p_height;
	mipmaps = p_use_mipmaps;
	format = p_format;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	IMAGE_CHECK_CREATION_ARGS;

	const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	if (unlikely(p_data.size() != size)) {
		String mipmap_phrase;
		if (!p_use_mipmaps) {
			mipmap_phrase = "without mipmaps";
		} else {
			const int count = count_mipmap_levels(p_width, p_height, p_format);
			mipmap_phrase = count == 1 ? String("with 1 mipmap") : vformat("with %d mipmaps", count);
		}
		const String description = vformat("%dx%dx%d (%s)", p_width, p_height, format_pixel_bytes(p_format), get_format_name(p_format) + " " + mipmap_phrase);
		ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", description, size, p_data.size()));
	}

	height = p_height;
	width = p_width;
	format = p_format;
	data = p_data;
	mipmaps = p_use_mipmaps;
}

#undef IMAGE_CHECK_CREATION_ARGS

void Image::set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Ref<Image> Image::create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

Ref<Image> Image::create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
	return image;
}

void Image::copy_internals_from(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Cannot copy image internals: invalid Image object.");
	format = p_image->format;
	width = p_image->width;
	height = p_image->height;
	mipmaps = p_image->mipmaps;
	data = p_image->data;
}

void Image::zero_fill() {
	if (!data.is_empty()) {
		memset(data.ptrw(), 0, data.size());
	}
}

Ref<Image> Image::extract_mipmap_level(int p_mipmap) const {
	int64_t ofs, size;
	int w, h;
	mipmap_offset_size_and_dimensions(p_mipmap, ofs, size, w, h);

	Vector<uint8_t> level;
	level.resize(size);
	if (size > 0) {
		memcpy(level.ptrw(), data.ptr() + ofs, size);
	}

	Ref<Image> image;
	image.instantiate();
	image->width = w;
	image->height = h;
	image->format = format;
	image->data = level;
	image->mipmaps = false;
	return image;
}

void Image::_set_data(const Dictionary &p_data) {
	ERR_FAIL_COND(!p_data.has("width"));
	ERR_FAIL_COND(!p_data.has("height"));
	ERR_FAIL_COND(!p_data.has("format"));
	ERR_FAIL_COND(!p_data.has("mipmaps"));
	ERR_FAIL_COND(!p_data.has("data"));

	const int dwidth = p_data["width"];
	const int dheight = p_data["height"];
	const String dformat = p_data["format"];
	const bool dmipmaps = p_data["mipmaps"];
	const Vector<uint8_t> ddata = p_data["data"];

	Format ddformat = FORMAT_MAX;
	for (int i = 0; i < FORMAT_MAX; i++) {
		if (dformat == format_info[i].name) {
			ddformat = Format(i);
			break;
		}
	}
	ERR_FAIL_COND(ddformat == FORMAT_MAX);

	initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

Dictionary Image::_get_data() const {
	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	d["format"] = get_format_name(format);
	d["mipmaps"] = mipmaps;
	d["data"] = data;
	return d;
}

Ref<Resource> Image::_duplicate(const DuplicationParams &p_params) const {
	(void)p_params;
	Ref<Image> copy;
	copy.instantiate();
	copy->format = format;
	copy->width = width;
	copy->height = height;
	copy->mipmaps = mipmaps;
	copy->data = data;
	return copy;
}

Color Image::get_pixel(int p_x, int p_y) const {
	ERR_FAIL_INDEX_V(p_x, width, Color());
	ERR_FAIL_INDEX_V(p_y, height, Color());
	return _get_color_at_ofs(data.ptr(), (uint32_t)(p_y * width + p_x));
}

Color Image::get_pixelv(const Point2i &p_point) const {
	return get_pixel(p_point.x, p_point.y);
}

void Image::set_pixel(int p_x, int p_y, const Color &p_color) {
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	_set_color_at_ofs(data.ptrw(), (uint32_t)(p_y * width + p_x), p_color);
}

void Image::set_pixelv(const Point2i &p_point, const Color &p_color) {
	set_pixel(p_point.x, p_point.y, p_color);
}

// Replicates the first pixel at p_dst over p_count pixels by copies whose
// length doubles: about log2(p_count) copies, no per-pixel encoding.
static void _replicate_pixel(uint8_t *p_dst, int64_t p_count, int64_t p_pixel_bytes) {
	int64_t filled = 1;
	while (filled * 2 <= p_count) {
		memcpy(p_dst + filled * p_pixel_bytes, p_dst, filled * p_pixel_bytes);
		filled *= 2;
	}
	if (filled < p_count) {
		memcpy(p_dst + filled * p_pixel_bytes, p_dst, (p_count - filled) * p_pixel_bytes);
	}
}

void Image::fill(const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill in compressed image formats.");

	uint8_t *dst = data.ptrw();
	_set_color_at_ofs(dst, 0, p_color);
	const int64_t pixel_bytes = format_pixel_bytes(format);
	_replicate_pixel(dst, data.size() / pixel_bytes, pixel_bytes);
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill rect in compressed image formats.");

	// A negative size extends the rectangle to the left or upwards.
	int64_t x0 = p_rect.position.x;
	int64_t y0 = p_rect.position.y;
	int64_t w = p_rect.size.x;
	int64_t h = p_rect.size.y;
	if (w < 0) {
		x0 += w;
		w = -w;
	}
	if (h < 0) {
		y0 += h;
		h = -h;
	}
	const int64_t x1 = x0 + w;
	const int64_t y1 = y0 + h;
	if (!(x0 < width && x1 > 0 && y0 < height && y1 > 0)) {
		return;
	}

	const int64_t cx = MAX(x0, (int64_t)0);
	const int64_t cy = MAX(y0, (int64_t)0);
	const int64_t cw = MIN(x1, (int64_t)width) - cx;
	const int64_t ch = MIN(y1, (int64_t)height) - cy;
	if (cw < 1 || ch < 1) {
		return;
	}

	const int64_t pixel_bytes = format_pixel_bytes(format);
	uint8_t *base = data.ptrw();
	uint8_t *first = base + (cy * width + cx) * pixel_bytes;
	_set_color_at_ofs(first, 0, p_color);

	if (cw == width) {
		// Whole rows are contiguous.
		_replicate_pixel(first, cw * ch, pixel_bytes);
		return;
	}

	_replicate_pixel(first, cw, pixel_bytes);
	const int64_t row_bytes = cw * pixel_bytes;
	for (int64_t k = 1; k < ch; k++) {
		memcpy(first + k * width * pixel_bytes, first, row_bytes);
	}
}

// Comparison statistics.

Dictionary Image::compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric) {
	Dictionary result;
	result["max"] = INFINITY;
	result["mean"] = INFINITY;
	result["mean_squared"] = INFINITY;
	result["root_mean_squared"] = INFINITY;
	result["peak_snr"] = 0.0f;

	ERR_FAIL_COND_V(p_compared_image.is_null(), result);

	// Work on copies, so that neither image changes. Block-compressed pixels
	// have no per-pixel access; such a copy is decompressed first.
	Ref<Image> compared_image = duplicate(true);
	if (compared_image->is_compressed()) {
		const Error err = compared_image->decompress();
		ERR_FAIL_COND_V(err != OK, result);
	}
	Ref<Image> source_image = p_compared_image->duplicate(true);
	if (source_image->is_compressed()) {
		const Error err = source_image->decompress();
		ERR_FAIL_COND_V(err != OK, result);
	}

	ERR_FAIL_COND_V_MSG((compared_image->get_format() >= Image::FORMAT_RH) && (compared_image->get_format() <= Image::FORMAT_RGBE9995), result, "Metrics on HDR images are not supported.");
	ERR_FAIL_COND_V_MSG((source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995), result, "Metrics on HDR images are not supported.");

	const int w = MIN(compared_image->get_width(), source_image->get_width());
	const int h = MIN(compared_image->get_height(), source_image->get_height());

	double histogram[256] = {};
	auto to_8bit = [](float p_channel) -> int {
		const float v = roundf(p_channel * 255.0f);
		if (!(v > 0.0f)) {
			return 0;
		}
		return v > 255.0f ? 255 : (int)v;
	};
	auto luma = [](int p_r, int p_g, int p_b) -> uint32_t {
		return (13938u * (uint32_t)p_r + 46869u * (uint32_t)p_g + 4729u * (uint32_t)p_b + 32768u) >> 16;
	};

	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const Color color_a = compared_image->get_pixel(x, y);
			const Color color_b = source_image->get_pixel(x, y);
			if (p_luma_metric) {
				ERR_FAIL_COND_V_MSG(color_a.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				const int64_t la = luma(to_8bit(color_a.r), to_8bit(color_a.g), to_8bit(color_a.b));
				const int64_t lb = luma(to_8bit(color_b.r), to_8bit(color_b.g), to_8bit(color_b.b));
				histogram[std::abs(la - lb)] += 1;
			} else {
				ERR_FAIL_COND_V_MSG(color_a.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.r > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(to_8bit(color_a.r) - to_8bit(color_b.r))] += 1;
				ERR_FAIL_COND_V_MSG(color_a.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.g > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(to_8bit(color_a.g) - to_8bit(color_b.g))] += 1;
				ERR_FAIL_COND_V_MSG(color_a.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.b > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(to_8bit(color_a.b) - to_8bit(color_b.b))] += 1;
				ERR_FAIL_COND_V_MSG(color_a.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(color_b.a > 1.0f, Dictionary(), "Can't compare HDR colors.");
				histogram[std::abs(to_8bit(color_a.a) - to_8bit(color_b.a))] += 1;
			}
		}
	}

	double max = 0.0;
	double sum = 0.0;
	double sum2 = 0.0;
	for (int i = 0; i < 256; i++) {
		if (histogram[i] == 0.0) {
			continue;
		}
		max = i;
		sum += i * histogram[i];
		sum2 += (double)i * i * histogram[i];
	}

	// Four samples a pixel in both modes, so the luma averages are a quarter
	// of the mean luma difference; results stored elsewhere depend on it.
	const double total = (double)w * (double)h * 4.0;
	const double mean = CLAMP(sum / total, 0.0, 255.0);
	const double mean_squared = CLAMP(sum2 / total, 0.0, 65025.0);
	const double root_mean_squared = std::sqrt(mean_squared);
	const double peak_snr = root_mean_squared == 0.0 ? 1e10 : CLAMP(20.0 * std::log10(255.0 / root_mean_squared), 0.0, 500.0);

	result["max"] = max;
	result["mean"] = mean;
	result["mean_squared"] = mean_squared;
	result["root_mean_squared"] = root_mean_squared;
	result["peak_snr"] = peak_snr;
	return result;
}

// Construction.

Image::Image() {}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Image::~Image() {}
