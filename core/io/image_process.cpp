#include "core/io/image.h"

#include "core/math/vector3.h"

#include <cmath>

namespace {

// The 8-bit sRGB transfer curves: each entry is floor(255 * curve(i / 255))
// of the exact curve value, so that 255 maps to 255 both ways.
constexpr uint8_t SRGB_TO_LINEAR[256] = {
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
	1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3,
	3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7,
	7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12,
	13, 13, 13, 14, 14, 15, 15, 16, 16, 16, 17, 17, 18, 18, 19, 19,
	20, 20, 21, 22, 22, 23, 23, 24, 24, 25, 26, 26, 27, 27, 28, 29,
	29, 30, 31, 31, 32, 33, 33, 34, 35, 36, 36, 37, 38, 38, 39, 40,
	41, 42, 42, 43, 44, 45, 46, 47, 47, 48, 49, 50, 51, 52, 53, 54,
	55, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 70,
	71, 72, 73, 74, 75, 76, 77, 78, 80, 81, 82, 83, 84, 85, 87, 88,
	89, 90, 92, 93, 94, 95, 97, 98, 99, 101, 102, 103, 105, 106, 107, 109,
	110, 112, 113, 114, 116, 117, 119, 120, 122, 123, 125, 126, 128, 129, 131, 132,
	134, 135, 137, 139, 140, 142, 144, 145, 147, 148, 150, 152, 153, 155, 157, 159,
	160, 162, 164, 166, 167, 169, 171, 173, 175, 176, 178, 180, 182, 184, 186, 188,
	190, 192, 193, 195, 197, 199, 201, 203, 205, 207, 209, 211, 213, 215, 218, 220,
	222, 224, 226, 228, 230, 232, 235, 237, 239, 241, 243, 245, 248, 250, 252, 255
};

constexpr uint8_t LINEAR_TO_SRGB[256] = {
	0, 12, 21, 28, 33, 38, 42, 46, 49, 52, 55, 58, 61, 63, 66, 68,
	70, 73, 75, 77, 79, 81, 82, 84, 86, 88, 89, 91, 93, 94, 96, 97,
	99, 100, 102, 103, 104, 106, 107, 109, 110, 111, 112, 114, 115, 116, 117, 118,
	120, 121, 122, 123, 124, 125, 126, 127, 129, 130, 131, 132, 133, 134, 135, 136,
	137, 138, 139, 140, 141, 142, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151,
	151, 152, 153, 154, 155, 156, 157, 157, 158, 159, 160, 161, 161, 162, 163, 164,
	165, 165, 166, 167, 168, 168, 169, 170, 171, 171, 172, 173, 174, 174, 175, 176,
	176, 177, 178, 179, 179, 180, 181, 181, 182, 183, 183, 184, 185, 185, 186, 187,
	187, 188, 189, 189, 190, 191, 191, 192, 193, 193, 194, 194, 195, 196, 196, 197,
	197, 198, 199, 199, 200, 201, 201, 202, 202, 203, 204, 204, 205, 205, 206, 206,
	207, 208, 208, 209, 209, 210, 210, 211, 212, 212, 213, 213, 214, 214, 215, 215,
	216, 217, 217, 218, 218, 219, 219, 220, 220, 221, 221, 222, 222, 223, 223, 224,
	224, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 232, 232,
	233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 237, 238, 238, 239, 239, 240,
	240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 245, 246, 246, 247, 247,
	248, 248, 249, 249, 250, 250, 251, 251, 251, 252, 252, 253, 253, 254, 254, 255
};

// Replaces the red, green and blue bytes of every pixel of every level.
void _apply_rgb_table(uint8_t *p_data, int64_t p_size, int p_pixel_size, const uint8_t *p_table) {
	const int64_t count = p_size / p_pixel_size;
	for (int64_t i = 0; i < count; i++) {
		uint8_t *px = p_data + i * p_pixel_size;
		px[0] = p_table[px[0]];
		px[1] = p_table[px[1]];
		px[2] = p_table[px[2]];
	}
}

float _linear_to_srgb_channel(float p_c) {
	if (p_c < 0.0031308f) {
		return p_c * 12.92f;
	}
	return (float)(1.055 * (double)std::pow(p_c, 0.41666666f) - 0.055);
}

} // namespace

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot adjust_bcs in compressed image formats.");
	if (data.is_empty()) {
		return;
	}

	uint8_t *wp = data.ptrw();
	// Every pixel of every level: the chain stays consistent without a
	// rebuild.
	const uint32_t pixel_count = (uint32_t)(data.size() / format_pixel_bytes(format));
	for (uint32_t i = 0; i < pixel_count; i++) {
		Color c = _get_color_at_ofs(wp, i);
		const float r1 = (c.r * p_brightness - 0.5f) * p_contrast + 0.5f;
		const float g1 = (c.g * p_brightness - 0.5f) * p_contrast + 0.5f;
		const float b1 = (c.b * p_brightness - 0.5f) * p_contrast + 0.5f;
		const float mean = ((r1 + g1) + b1) / 3.0f;
		c.r = mean + (r1 - mean) * p_saturation;
		c.g = mean + (g1 - mean) * p_saturation;
		c.b = mean + (b1 - mean) * p_saturation;
		_set_color_at_ofs(wp, i, c);
	}
}

void Image::premultiply_alpha() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}
	uint8_t *wp = data.ptrw();
	const int64_t count = (int64_t)width * height;
	for (int64_t i = 0; i < count; i++) {
		uint8_t *px = wp + i * 4;
		const uint32_t a = px[3];
		px[0] = (uint8_t)(((uint32_t)px[0] * a + 255) >> 8);
		px[1] = (uint8_t)(((uint32_t)px[1] * a + 255) >> 8);
		px[2] = (uint8_t)(((uint32_t)px[2] * a + 255) >> 8);
	}
}

void Image::fix_alpha_edges() {
	if (data.is_empty() || format != FORMAT_RGBA8) {
		return;
	}

	// Candidates are read from the pixels as they were before the call.
	const Vector<uint8_t> old_data = data;
	const uint8_t *rp = old_data.ptr();
	uint8_t *wp = data.ptrw();

	const int max_radius = 4;
	const uint8_t alpha_threshold = 20;

	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const int64_t ofs = ((int64_t)y * width + x) * 4;
			if (rp[ofs + 3] >= alpha_threshold) {
				continue;
			}

			const int from_x = MAX(0, x - max_radius);
			const int to_x = MIN(width - 1, x + max_radius);
			const int from_y = MAX(0, y - max_radius);
			const int to_y = MIN(height - 1, y + max_radius);

			int64_t closest = -1;
			int closest_dist = 0;
			for (int j = from_y; j <= to_y; j++) {
				for (int i = from_x; i <= to_x; i++) {
					const int64_t cofs = ((int64_t)j * width + i) * 4;
					if (rp[cofs + 3] < alpha_threshold) {
						continue;
					}
					const int dist = (y - j) * (y - j) + (x - i) * (x - i);
					if (closest < 0 || dist < closest_dist) {
						closest = cofs;
						closest_dist = dist;
					}
				}
			}

			if (closest >= 0) {
				wp[ofs + 0] = rp[closest + 0];
				wp[ofs + 1] = rp[closest + 1];
				wp[ofs + 2] = rp[closest + 2];
			}
		}
	}
}

void Image::srgb_to_linear() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	_apply_rgb_table(data.ptrw(), data.size(), format_pixel_bytes(format), SRGB_TO_LINEAR);
}

void Image::linear_to_srgb() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	_apply_rgb_table(data.ptrw(), data.size(), format_pixel_bytes(format), LINEAR_TO_SRGB);
}

Ref<Image> Image::rgbe_to_srgb() {
	if (data.is_empty()) {
		return Ref<Image>();
	}
	ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());

	Ref<Image> new_image = create_empty(width, height, false, FORMAT_RGB8);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const Color c = get_pixel(x, y);
			new_image->set_pixel(x, y, Color(_linear_to_srgb_channel(c.r), _linear_to_srgb_channel(c.g), _linear_to_srgb_channel(c.b), c.a));
		}
	}
	if (mipmaps) {
		new_image->generate_mipmaps(false);
	}
	return new_image;
}

void Image::normal_map_to_xy() {
	// The byte shuffle below only makes sense on RGBA8 pixels, which a
	// compressed image cannot be converted to.
	ERR_FAIL_COND(is_compressed());

	convert(FORMAT_RGBA8);
	if (!data.is_empty()) {
		uint8_t *wp = data.ptrw();
		const int64_t count = data.size() / 4;
		for (int64_t i = 0; i < count; i++) {
			uint8_t *px = wp + i * 4;
			px[3] = px[0];
			px[0] = px[1];
			px[2] = px[1];
		}
	}
	convert(FORMAT_LA8);
}

void Image::bump_map_to_normal_map(float p_bump_scale) {
	ERR_FAIL_COND(is_compressed());
	clear_mipmaps();
	convert(FORMAT_RF);

	const uint8_t *rp = data.ptr();
	ERR_FAIL_NULL(rp);
	const float *heights = reinterpret_cast<const float *>(rp);

	Vector<uint8_t> result;
	result.resize((int64_t)width * height * 4);
	uint8_t *wp = result.ptrw();

	for (int y = 0; y < height; y++) {
		// The map wraps around at its right and bottom borders.
		const int below_y = (y + 1) % height;
		for (int x = 0; x < width; x++) {
			const int right_x = (x + 1) % width;
			const float here = heights[(int64_t)y * width + x];
			const float right = heights[(int64_t)y * width + right_x];
			const float below = heights[(int64_t)below_y * width + x];
			const Vector3 across(1.0f, 0.0f, (right - here) * p_bump_scale);
			const Vector3 down(0.0f, 1.0f, (here - below) * p_bump_scale);
			Vector3 n = across.cross(down);
			n.normalize();

			uint8_t *px = wp + ((int64_t)y * width + x) * 4;
			px[0] = (uint8_t)((double)n.x * 127.5 + 127.5);
			px[1] = (uint8_t)((double)n.y * 127.5 + 127.5);
			px[2] = (uint8_t)((double)n.z * 127.5 + 127.5);
			px[3] = 255;
		}
	}

	format = FORMAT_RGBA8;
	data = result;
}

void Image::normalize() {
	// Its pixels could not be read one by one.
	ERR_FAIL_COND(is_compressed());

	const bool had_mipmaps = mipmaps;
	clear_mipmaps();

	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			Color c = get_pixel(x, y);
			Vector3 v((float)((double)c.r + (double)c.r - 1.0), (float)((double)c.g + (double)c.g - 1.0), (float)((double)c.b + (double)c.b - 1.0));
			v.normalize();
			c.r = (float)((double)v.x * 0.5 + 0.5);
			c.g = (float)((double)v.y * 0.5 + 0.5);
			c.b = (float)((double)v.z * 0.5 + 0.5);
			set_pixel(x, y, c);
		}
	}

	if (had_mipmaps) {
		generate_mipmaps(true);
	}
}
