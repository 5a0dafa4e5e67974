#pragma once

#include "core/io/image.h"

#include <cstring>
#include <initializer_list>
#include <vector>

// Small builders for the image processing tests: images from raw bytes (so
// that the tests pin down the stored values exactly) and their bytes back.

template <typename T>
std::vector<uint8_t> image_raw(std::initializer_list<T> p_values) {
	std::vector<uint8_t> bytes(p_values.size() * sizeof(T));
	size_t i = 0;
	for (const T &v : p_values) {
		memcpy(bytes.data() + i * sizeof(T), &v, sizeof(T));
		i++;
	}
	return bytes;
}

inline Ref<Image> image_from(int p_width, int p_height, bool p_mipmaps, Image::Format p_format, const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> data;
	data.resize((int64_t)p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(data.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return Image::create_from_data(p_width, p_height, p_mipmaps, p_format, data);
}

// An image of the given size whose bytes follow a fixed pseudo-random
// sequence, so that every pixel differs from its neighbours.
inline Ref<Image> image_noise(int p_width, int p_height, bool p_mipmaps, Image::Format p_format, uint32_t p_seed = 1) {
	std::vector<uint8_t> bytes((size_t)Image::get_image_data_size(p_width, p_height, p_format, false));
	uint32_t s = p_seed;
	for (uint8_t &b : bytes) {
		s = s * 1664525u + 1013904223u;
		b = (uint8_t)(s >> 24);
	}
	Ref<Image> img = image_from(p_width, p_height, false, p_format, bytes);
	if (p_mipmaps) {
		img->generate_mipmaps();
	}
	return img;
}

inline std::vector<uint8_t> image_bytes(const Ref<Image> &p_image) {
	const Vector<uint8_t> data = p_image->get_data();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

inline std::vector<uint8_t> image_level_bytes(const Ref<Image> &p_image, int p_level) {
	int64_t ofs = 0;
	int64_t size = 0;
	p_image->mipmap_offset_and_size(p_level, ofs, size);
	const Vector<uint8_t> data = p_image->get_data();
	return std::vector<uint8_t>(data.ptr() + ofs, data.ptr() + ofs + size);
}

template <typename T>
std::vector<T> image_values(const Ref<Image> &p_image, int p_level = 0) {
	const std::vector<uint8_t> bytes = image_level_bytes(p_image, p_level);
	std::vector<T> values(bytes.size() / sizeof(T));
	memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
	return values;
}
