#include "core/io/image.h"

#include "core/error/error_macros.h"
#include "core/templates/hash_map.h"

#include <cstring>

// Text pixmaps: the body of an XPM picture, one header line, one line per
// color and one line per pixel row. Only "c #RRGGBB" colors are understood;
// magenta (#FF00FF) is the transparent color.

namespace {

bool is_pixmap_space(char p_c) {
	return p_c == ' ' || p_c == '\t';
}

int hex_digit_value(char p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return p_c - '0';
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return p_c - 'A' + 10;
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return p_c - 'a' + 10;
	}
	return -1;
}

// The key of pixel or color line text: at most p_chars characters from
// p_from, fewer when the line ends first.
String pixmap_key(const char *p_line, int p_from, int p_chars) {
	const int len = (int)strlen(p_line);
	String key;
	if (p_from < len) {
		key.append_latin1(Span<char>(p_line + p_from, MIN(p_chars, len - p_from)));
	}
	return key;
}

} // namespace

void Image::initialize_data(const char **p_xpm) {
	mipmaps = false;

	String header = String(p_xpm[0]).replace("\t", " ");
	const Vector<String> fields = header.split(" ");
	auto field = [&](int p_index) -> int {
		return p_index < fields.size() ? (int)fields[p_index].to_int() : 0;
	};
	const int size_width = field(0);
	const int size_height = field(1);
	const int colormap_size = field(2);
	const int pixelchars = field(3);

	ERR_FAIL_COND(colormap_size > 32766);
	ERR_FAIL_COND(pixelchars > 5);
	ERR_FAIL_COND(size_width > 32767);
	ERR_FAIL_COND(size_height > 32767);
	// Without a color or a key width there is nothing to read.
	ERR_FAIL_COND(colormap_size < 1);
	ERR_FAIL_COND(pixelchars < 1);

	HashMap<String, Color> colormap;
	bool has_alpha = false;

	for (int i = 0; i < colormap_size; i++) {
		const char *line = p_xpm[1 + i];
		const int len = (int)strlen(line);
		const String key = pixmap_key(line, 0, pixelchars);

		int pos = MIN(pixelchars, len);
		while (pos < len && is_pixmap_space(line[pos])) {
			pos++;
		}
		if (pos < len && line[pos] == 'c') {
			pos++;
			while (pos < len && is_pixmap_space(line[pos])) {
				pos++;
			}
		}
		if (pos >= len || line[pos] != '#') {
			continue; // "None", a symbolic name or another color kind.
		}
		pos++;

		uint32_t rgb = 0;
		int digits = 0;
		while (digits < 6) {
			const int value = hex_digit_value(line[pos + digits]);
			if (value < 0) {
				break;
			}
			rgb |= uint32_t(value) << ((5 - digits) * 4);
			digits++;
		}

		const uint32_t r = (rgb >> 16) & 0xff;
		const uint32_t g = (rgb >> 8) & 0xff;
		const uint32_t b = rgb & 0xff;
		if (digits == 6 && r == 255 && g == 0 && b == 255) {
			colormap[key] = Color(0, 0, 0, 0);
			has_alpha = true;
		} else {
			colormap[key] = Color(float(double(r) / 255.0), float(double(g) / 255.0), float(double(b) / 255.0), 1);
		}
	}

	initialize_data(size_width, size_height, false, has_alpha ? FORMAT_RGBA8 : FORMAT_RGB8);
	if (is_empty() || width != size_width || height != size_height) {
		return; // Creation failed and has said why.
	}

	const int pixel_size = has_alpha ? 4 : 3;
	uint8_t *data_write = data.ptrw();
	for (int y = 0; y < size_height; y++) {
		const char *line = p_xpm[1 + colormap_size + y];
		for (int x = 0; x < size_width; x++) {
			const Color *colorptr = colormap.getptr(pixmap_key(line, x * pixelchars, pixelchars));
			ERR_FAIL_NULL(colorptr);

			uint8_t pixel[4];
			for (int c = 0; c < 4; c++) {
				float value = colorptr->components[c] * 255.0f;
				value = CLAMP(value, 0.0f, 255.0f);
				pixel[c] = uint8_t(value);
			}
			memcpy(&data_write[(int64_t(y) * size_width + x) * pixel_size], pixel, pixel_size);
		}
	}
}

Image::Image(const char **p_xpm) {
	width = 0;
	height = 0;
	mipmaps = false;
	format = FORMAT_L8;
	initialize_data(p_xpm);
}

// 3D texture slices: depth images per level, levels halving in all three
// dimensions when mipmaps are wanted.

Image::Image3DValidateError Image::validate_3d_slices(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
	int w = p_width;
	int h = p_height;
	int d = p_depth;
	int arr_ofs = 0;

	while (true) {
		for (int i = 0; i < d; i++) {
			const int idx = i + arr_ofs;
			if (idx >= p_images.size()) {
				return VALIDATE_3D_MISSING_IMAGES;
			}
			const Ref<Image> &slice = p_images[idx];
			if (slice.is_null() || slice->is_empty()) {
				return VALIDATE_3D_EMPTY_IMAGE;
			}
			if (slice->get_format() != p_format) {
				return VALIDATE_3D_FORMAT_MISMATCH;
			}
			if (slice->get_width() != w || slice->get_height() != h) {
				return VALIDATE_3D_SIZE_MISMATCH;
			}
			if (slice->has_mipmaps()) {
				return VALIDATE_3D_HAS_MIPMAPS;
			}
		}

		arr_ofs += MAX(d, 0);

		if (!p_mipmaps || (w == 1 && h == 1 && d == 1)) {
			break;
		}

		w = MAX(1, w >> 1);
		h = MAX(1, h >> 1);
		d = MAX(1, d >> 1);
	}

	if (arr_ofs != p_images.size()) {
		return VALIDATE_3D_TOO_MANY_IMAGES;
	}
	return VALIDATE_3D_OK;
}

String Image::validation_error_text(Image3DValidateError p_error) {
	switch (p_error) {
		case VALIDATE_3D_OK:
			return "Ok";
		case VALIDATE_3D_EMPTY_IMAGE:
			return "Empty Image found";
		case VALIDATE_3D_MISSING_IMAGES:
			return "Missing Images";
		case VALIDATE_3D_TOO_MANY_IMAGES:
			return "Too many Images";
		case VALIDATE_3D_SIZE_MISMATCH:
			return "Image size mismatch";
		case VALIDATE_3D_FORMAT_MISMATCH:
			return "Image format mismatch";
		case VALIDATE_3D_HAS_MIPMAPS:
			return "Image has included mipmaps";
	}
	return String();
}
