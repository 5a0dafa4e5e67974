#include "core/io/image.h"

#include "core/variant/variant.h"

#include <cstring>

namespace {

// The largest pixel (RGBAF) is 16 bytes; in-place moves go through one
// temporary of that size.
constexpr int MAX_PIXEL_SIZE = 16;

_FORCE_INLINE_ void _swap_pixels(uint8_t *p_a, uint8_t *p_b, int p_pixel_size) {
	uint8_t tmp[MAX_PIXEL_SIZE];
	memcpy(tmp, p_a, p_pixel_size);
	memcpy(p_a, p_b, p_pixel_size);
	memcpy(p_b, tmp, p_pixel_size);
}

// Clips a source rectangle and its destination point against both images.
// Returns false when nothing is left to copy. The arithmetic is done in 64
// bits so that extreme rectangles cannot wrap around.
struct ClippedRect {
	int64_t src_x = 0;
	int64_t src_y = 0;
	int64_t dst_x = 0;
	int64_t dst_y = 0;
	int64_t w = 0;
	int64_t h = 0;
};

void _clip_axis(int64_t &r_src, int64_t &r_dst, int64_t &r_size, int64_t p_src_size, int64_t p_dst_size) {
	if (r_src < 0) {
		r_dst -= r_src;
		r_size += r_src;
		r_src = 0;
	}
	if (r_dst < 0) {
		r_src -= r_dst;
		r_size += r_dst;
		r_dst = 0;
	}
	r_size = MIN(r_size, MIN(p_src_size - r_src, p_dst_size - r_dst));
}

bool _clip_rect(const Rect2i &p_src_rect, const Point2i &p_dest, const Size2i &p_src_size, const Size2i &p_dst_size, ClippedRect &r_rect) {
	r_rect.src_x = p_src_rect.position.x;
	r_rect.src_y = p_src_rect.position.y;
	r_rect.w = p_src_rect.size.x;
	r_rect.h = p_src_rect.size.y;
	r_rect.dst_x = p_dest.x;
	r_rect.dst_y = p_dest.y;
	_clip_axis(r_rect.src_x, r_rect.dst_x, r_rect.w, p_src_size.x, p_dst_size.x);
	_clip_axis(r_rect.src_y, r_rect.dst_y, r_rect.h, p_src_size.y, p_dst_size.y);
	return r_rect.w > 0 && r_rect.h > 0;
}

// Source over destination, as stored (not premultiplied).
Color _blend_over(const Color &p_src, const Color &p_dst) {
	const float a = p_src.a + (1.0f - p_src.a) * p_dst.a;
	if (a == 0.0f) {
		return Color(0, 0, 0, 0);
	}
	return Color(
			(p_src.r * p_src.a + p_dst.r * p_dst.a * (1.0f - p_src.a)) / a,
			(p_src.g * p_src.a + p_dst.g * p_dst.a * (1.0f - p_src.a)) / a,
			(p_src.b * p_src.a + p_dst.b * p_dst.a * (1.0f - p_src.a)) / a,
			a);
}

} // namespace

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot crop in compressed image formats.");
	ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
	// Unsigned sums: a large start with a large size cannot wrap below the
	// limit.
	ERR_FAIL_COND_MSG((uint32_t)p_x + (uint32_t)p_width > (uint32_t)MAX_WIDTH, vformat("End x position cannot be greater than %d.", MAX_WIDTH));
	ERR_FAIL_COND_MSG((uint32_t)p_y + (uint32_t)p_height > (uint32_t)MAX_HEIGHT, vformat("End y position cannot be greater than %d.", MAX_HEIGHT));

	if (p_x == 0 && p_y == 0 && p_width == width && p_height == height) {
		return;
	}

	const int ps = format_pixel_bytes(format);
	Vector<uint8_t> new_data;
	new_data.resize(get_image_data_size(p_width, p_height, format, false));
	uint8_t *wp = new_data.ptrw();
	memset(wp, 0, new_data.size());

	// The part of the window inside the image is copied; the rest keeps
	// zero bytes.
	const int64_t copy_w = MIN((int64_t)p_width, (int64_t)width - p_x);
	const int64_t copy_h = MIN((int64_t)p_height, (int64_t)height - p_y);
	if (copy_w > 0 && copy_h > 0) {
		const uint8_t *rp = data.ptr();
		for (int64_t r = 0; r < copy_h; r++) {
			memcpy(wp + r * p_width * ps, rp + ((p_y + r) * width + p_x) * ps, copy_w * ps);
		}
	}

	const bool had_mipmaps = mipmaps;
	width = p_width;
	height = p_height;
	mipmaps = false;
	data = new_data;
	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

void Image::crop(int p_width, int p_height) {
	crop_from_point(0, 0, p_width, p_height);
}

void Image::rotate_90(ClockDirection p_direction) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const bool had_mipmaps = mipmaps;
	clear_mipmaps();

	const int ps = format_pixel_bytes(format);
	const int64_t w = width;
	const int64_t h = height;
	uint8_t *wp = data.ptrw();

	// The old linear index that feeds new linear index p_k; the new image is
	// h wide and w tall.
	const bool clockwise = p_direction == CLOCKWISE;
	auto source_of = [&](int64_t p_k) -> int64_t {
		const int64_t x = p_k % h;
		const int64_t y = p_k / h;
		if (clockwise) {
			return (h - 1 - x) * w + y;
		}
		return x * w + (w - 1 - y);
	};

	uint8_t tmp[MAX_PIXEL_SIZE];
	if (w == h) {
		// Quarter turns of a square move pixels in cycles of four.
		const int64_t n = w;
		for (int64_t i = 0; i < n / 2; i++) {
			for (int64_t j = 0; j < (n + 1) / 2; j++) {
				int64_t cur = i * n + j;
				const int64_t first = cur;
				memcpy(tmp, wp + first * ps, ps);
				for (int step = 0; step < 3; step++) {
					const int64_t next = source_of(cur);
					memcpy(wp + cur * ps, wp + next * ps, ps);
					cur = next;
				}
				memcpy(wp + cur * ps, tmp, ps);
			}
		}
	} else {
		// Other sizes are permuted in place by following each cycle once,
		// from its smallest member.
		const int64_t total = w * h;
		int64_t placed = 0;
		for (int64_t k = 0; k < total && placed < total; k++) {
			int64_t s = source_of(k);
			if (s == k) {
				placed++;
				continue;
			}
			while (s > k) {
				s = source_of(s);
			}
			if (s < k) {
				continue;
			}
			memcpy(tmp, wp + k * ps, ps);
			int64_t cur = k;
			while (true) {
				const int64_t next = source_of(cur);
				placed++;
				if (next == k) {
					break;
				}
				memcpy(wp + cur * ps, wp + next * ps, ps);
				cur = next;
			}
			memcpy(wp + cur * ps, tmp, ps);
		}
	}

	width = (int)h;
	height = (int)w;

	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

void Image::rotate_180() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const bool had_mipmaps = mipmaps;
	clear_mipmaps();

	const int ps = format_pixel_bytes(format);
	uint8_t *wp = data.ptrw();
	uint8_t *front = wp;
	uint8_t *back = wp + ((int64_t)width * height - 1) * ps;
	while (front < back) {
		_swap_pixels(front, back, ps);
		front += ps;
		back -= ps;
	}

	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

void Image::flip_x() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_x in compressed image formats.");

	const bool had_mipmaps = mipmaps;
	clear_mipmaps();

	if (!data.is_empty()) {
		const int ps = format_pixel_bytes(format);
		uint8_t *wp = data.ptrw();
		for (int y = 0; y < height; y++) {
			uint8_t *row = wp + (int64_t)y * width * ps;
			for (int x = 0; x < width / 2; x++) {
				_swap_pixels(row + (int64_t)x * ps, row + (int64_t)(width - 1 - x) * ps, ps);
			}
		}
	}

	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

void Image::flip_y() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_y in compressed image formats.");

	const bool had_mipmaps = mipmaps;
	clear_mipmaps();

	if (!data.is_empty()) {
		const int ps = format_pixel_bytes(format);
		uint8_t *wp = data.ptrw();
		for (int y = 0; y < height / 2; y++) {
			uint8_t *top = wp + (int64_t)y * width * ps;
			uint8_t *bottom = wp + (int64_t)(height - 1 - y) * width * ps;
			for (int x = 0; x < width; x++) {
				_swap_pixels(top + (int64_t)x * ps, bottom + (int64_t)x * ps, ps);
			}
		}
	}

	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

Rect2i Image::get_used_rect() const {
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8 && format != FORMAT_RGBA4444 && format != FORMAT_RGB565 && format != FORMAT_RGBAF && format != FORMAT_RGBAH) {
		return Rect2i(0, 0, width, height);
	}
	if (data.is_empty() || height < 1) {
		return Rect2i();
	}

	int min_x = width;
	int min_y = height;
	int max_x = -1;
	int max_y = -1;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (get_pixel(x, y).a > 0) {
				min_x = MIN(min_x, x);
				max_x = MAX(max_x, x);
				min_y = MIN(min_y, y);
				max_y = MAX(max_y, y);
			}
		}
	}

	if (max_x < 0) {
		return Rect2i();
	}
	return Rect2i(min_x, min_y, max_x - min_x + 1, max_y - min_y + 1);
}

Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> img;
	img.instantiate();
	img->initialize_data(p_region.size.x, p_region.size.y, mipmaps, format);

	// A handle on this image's contents (the buffer is shared, not copied),
	// so that the copy takes the same path and checks as any other blit.
	Ref<Image> src;
	src.instantiate();
	src->format = format;
	src->width = width;
	src->height = height;
	src->mipmaps = mipmaps;
	src->data = data;

	img->blit_rect(src, p_region, Point2i(0, 0));
	return img;
}

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");

	ClippedRect clip;
	if (!_clip_rect(p_src_rect, p_dest, p_src->get_size(), get_size(), clip)) {
		return;
	}

	// Taken before this image's buffer is made unique, in case the source is
	// this image.
	const Vector<uint8_t> src_data = p_src->data;
	const uint8_t *rp = src_data.ptr();
	uint8_t *wp = data.ptrw();
	const int64_t ps = format_pixel_bytes(format);
	const int64_t src_w = p_src->width;

	if (clip.w == src_w && clip.w == width && clip.src_x == 0 && clip.dst_x == 0) {
		// Whole rows on both sides: one block.
		memmove(wp + clip.dst_y * width * ps, rp + clip.src_y * src_w * ps, clip.h * width * ps);
		return;
	}
	for (int64_t r = 0; r < clip.h; r++) {
		memmove(wp + ((clip.dst_y + r) * width + clip.dst_x) * ps, rp + ((clip.src_y + r) * src_w + clip.src_x) * ps, clip.w * ps);
	}
}

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);
	// Block-compressed data has no bytes per pixel to copy.
	ERR_FAIL_COND(is_compressed());

	ClippedRect clip;
	if (!_clip_rect(p_src_rect, p_dest, p_src->get_size(), get_size(), clip)) {
		return;
	}

	const Vector<uint8_t> src_data = p_src->data;
	const uint8_t *rp = src_data.ptr();
	uint8_t *wp = data.ptrw();
	const int64_t ps = format_pixel_bytes(format);
	const int64_t src_w = p_src->width;

	for (int64_t r = 0; r < clip.h; r++) {
		for (int64_t c = 0; c < clip.w; c++) {
			const int64_t sx = clip.src_x + c;
			const int64_t sy = clip.src_y + r;
			if (p_mask->get_pixel((int)sx, (int)sy).a == 0) {
				continue;
			}
			memmove(wp + ((clip.dst_y + r) * width + clip.dst_x + c) * ps, rp + (sy * src_w + sx) * ps, ps);
		}
	}
}

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);

	ClippedRect clip;
	if (!_clip_rect(p_src_rect, p_dest, p_src->get_size(), get_size(), clip)) {
		return;
	}

	for (int64_t r = 0; r < clip.h; r++) {
		for (int64_t c = 0; c < clip.w; c++) {
			const Color sc = p_src->get_pixel((int)(clip.src_x + c), (int)(clip.src_y + r));
			if (sc.a == 0) {
				continue;
			}
			const int dx = (int)(clip.dst_x + c);
			const int dy = (int)(clip.dst_y + r);
			set_pixel(dx, dy, _blend_over(sc, get_pixel(dx, dy)));
		}
	}
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blend_rect_mask an image: invalid mask Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);

	ClippedRect clip;
	if (!_clip_rect(p_src_rect, p_dest, p_src->get_size(), get_size(), clip)) {
		return;
	}

	for (int64_t r = 0; r < clip.h; r++) {
		for (int64_t c = 0; c < clip.w; c++) {
			const int sx = (int)(clip.src_x + c);
			const int sy = (int)(clip.src_y + r);
			if (p_mask->get_pixel(sx, sy).a == 0) {
				continue;
			}
			const Color sc = p_src->get_pixel(sx, sy);
			if (sc.a == 0) {
				continue;
			}
			const int dx = (int)(clip.dst_x + c);
			const int dy = (int)(clip.dst_y + r);
			set_pixel(dx, dy, _blend_over(sc, get_pixel(dx, dy)));
		}
	}
}
