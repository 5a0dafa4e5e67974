#include "core/io/image.h"

#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_str) {
	return std::string(p_str.to_utf8().get_data());
}

Vector<uint8_t> bytes(std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> v;
	for (uint8_t b : p_bytes) {
		v.push_back(b);
	}
	return v;
}

Vector<uint8_t> zeros(int64_t p_size) {
	Vector<uint8_t> v;
	v.resize(p_size);
	if (p_size > 0) {
		memset(v.ptrw(), 0, p_size);
	}
	return v;
}

// The fields of an image, to compare before and after a failing call.
struct Snapshot {
	Image::Format format;
	int width;
	int height;
	bool mipmaps;
	const uint8_t *buffer;
	int64_t size;

	explicit Snapshot(const Image &p_image) :
			format(p_image.get_format()), width(p_image.get_width()), height(p_image.get_height()), mipmaps(p_image.has_mipmaps()), buffer(p_image.ptr()), size(p_image.get_data_size()) {}
	bool operator==(const Snapshot &p_other) const {
		return format == p_other.format && width == p_other.width && height == p_other.height && mipmaps == p_other.mipmaps && buffer == p_other.buffer && size == p_other.size;
	}
};

uint16_t word_at(const Image &p_image, int p_index) {
	uint16_t v;
	memcpy(&v, p_image.ptr() + p_index * 2, 2);
	return v;
}

uint32_t dword_at(const Image &p_image, int p_index) {
	uint32_t v;
	memcpy(&v, p_image.ptr() + p_index * 4, 4);
	return v;
}

float float_at(const Image &p_image, int p_index) {
	float v;
	memcpy(&v, p_image.ptr() + p_index * 4, 4);
	return v;
}

float float_from_bits(uint32_t p_bits) {
	float f;
	memcpy(&f, &p_bits, 4);
	return f;
}

uint32_t bits_of(float p_value) {
	uint32_t b;
	memcpy(&b, &p_value, 4);
	return b;
}

Ref<Image> image_from(int p_width, int p_height, Image::Format p_format, const Vector<uint8_t> &p_data, bool p_mipmaps = false) {
	Ref<Image> img = Image::create_from_data(p_width, p_height, p_mipmaps, p_format, p_data);
	EXPECT_FALSE(img->is_empty());
	return img;
}

} // namespace

// ---- Format table ----

TEST(ImageFormats, PerFormatConstants) {
	struct Case {
		Image::Format format;
		const char *name;
		int bytes;
		int edge;
		int shift;
		uint32_t mask;
	};
	const Case cases[] = {
		{ Image::FORMAT_L8, "Lum8", 1, 1, 0, 7 },
		{ Image::FORMAT_LA8, "LumAlpha8", 2, 1, 0, 15 },
		{ Image::FORMAT_RG8, "RedGreen", 2, 1, 0, 3 },
		{ Image::FORMAT_RGB565, "RGBA5551", 2, 1, 0, 7 },
		{ Image::FORMAT_RGBAF, "RGBAFloat", 16, 1, 0, 15 },
		{ Image::FORMAT_RGBH, "RGBHalf", 6, 1, 0, 7 },
		{ Image::FORMAT_RGBE9995, "RGBE9995", 4, 1, 0, 7 },
		{ Image::FORMAT_DXT1, "DXT1 RGB8", 1, 4, 1, 7 },
		{ Image::FORMAT_DXT5, "DXT5 RGBA8", 1, 4, 0, 15 },
		{ Image::FORMAT_RGTC_R, "RGTC Red8", 1, 4, 1, 1 },
		{ Image::FORMAT_ETC2_RGB8A1, "ETC2_RGB8A1", 1, 4, 1, 15 },
		{ Image::FORMAT_DXT5_RA_AS_RG, "FORMAT_DXT5_RA_AS_RG", 1, 4, 0, 3 },
		{ Image::FORMAT_ASTC_8x8, "ASTC_8x8", 1, 8, 2, 15 },
		{ Image::FORMAT_ASTC_8x8_HDR, "ASTC_8x8_HDR", 1, 8, 0, 15 },
		{ Image::FORMAT_RGB16, "RGB16", 6, 1, 0, 7 },
		{ Image::FORMAT_RGBA16I, "RGBA16Int", 8, 1, 0, 15 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(str(Image::get_format_name(c.format)), c.name);
		EXPECT_EQ(Image::format_pixel_bytes(c.format), c.bytes);
		EXPECT_EQ(Image::format_block_dimension(c.format), c.edge);
		int w = 0, h = 0;
		Image::format_min_dimensions(c.format, w, h);
		EXPECT_EQ(w, c.edge);
		EXPECT_EQ(h, c.edge);
		EXPECT_EQ(Image::format_size_shift(c.format), c.shift);
		EXPECT_EQ(Image::get_format_component_mask(c.format), c.mask);
	}

	// Exactly 17..38 are block-compressed, and every name is distinct.
	for (int f = 0; f < Image::FORMAT_MAX; f++) {
		EXPECT_EQ(Image::is_format_compressed(Image::Format(f)), f >= 17 && f <= 38) << f;
		for (int g = 0; g < f; g++) {
			EXPECT_NE(Image::get_format_name(Image::Format(f)), Image::get_format_name(Image::Format(g)));
		}
	}
}

TEST(ImageFormats, OutOfRangeValues) {
	ErrorCapture capture;
	for (int f : { -1, 47, 1000 }) {
		const Image::Format format = Image::Format(f);
		EXPECT_EQ(Image::format_pixel_bytes(format), 0);
		EXPECT_EQ(Image::format_block_dimension(format), 1);
		EXPECT_EQ(Image::format_size_shift(format), 0);
		EXPECT_FALSE(Image::is_format_compressed(format));
	}
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_TRUE(Image::get_format_name(Image::Format(47)).is_empty());
	EXPECT_TRUE(Image::get_format_name(Image::Format(-1)).is_empty());
	EXPECT_EQ(Image::get_format_component_mask(Image::Format(47)), 15u);
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_format = 47 is out of bounds (FORMAT_MAX = 47).");
	EXPECT_EQ(capture.reports()[1].error, "Index p_format = -1 is out of bounds (FORMAT_MAX = 47).");
	EXPECT_EQ(capture.reports()[2].text(), "Unhandled format.");
}

// ---- Size arithmetic ----

TEST(ImageSizes, DataSizeOfLevelsAndChains) {
	struct Case {
		int w, h;
		Image::Format format;
		bool mipmaps;
		int64_t expected;
	};
	const Case cases[] = {
		{ 3, 1, Image::FORMAT_RGB8, false, 9 },
		{ 5, 3, Image::FORMAT_DXT1, false, 16 },
		{ 1, 1, Image::FORMAT_DXT1, false, 8 },
		{ 1, 1, Image::FORMAT_DXT5, false, 16 },
		{ 1, 1, Image::FORMAT_ASTC_8x8, false, 16 },
		{ 1, 1, Image::FORMAT_ASTC_8x8_HDR, false, 64 },
		{ 4, 4, Image::FORMAT_RGBA8, true, 84 },
		{ 5, 3, Image::FORMAT_DXT1, true, 32 },
		{ 8, 4, Image::FORMAT_RG8, true, 86 },
		{ 1, 1, Image::FORMAT_RGBAF, true, 16 },
		// 2^28 pixels of 16 bytes: beyond 32 bits.
		{ 16777216, 16, Image::FORMAT_RGBAF, false, int64_t(1) << 32 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << c.format << " mipmaps " << c.mipmaps);
		EXPECT_EQ(Image::get_image_data_size(c.w, c.h, c.format, c.mipmaps), c.expected);
	}
}

TEST(ImageSizes, MipmapCountsAndOffsets) {
	EXPECT_EQ(Image::count_mipmap_levels(1, 1), 0);
	EXPECT_EQ(Image::count_mipmap_levels(4, 4), 2);
	EXPECT_EQ(Image::count_mipmap_levels(5, 1), 2);
	EXPECT_EQ(Image::count_mipmap_levels(3, 3), 1);
	EXPECT_EQ(Image::count_mipmap_levels(1024, 1), 10);

	// Every offset of a full chain plus the last level's size is the data size.
	Image img(8, 4, true, Image::FORMAT_RGBA8);
	ASSERT_EQ(img.get_mipmap_count(), 3);
	const int64_t expected_ofs[] = { 0, 128, 160, 168 };
	for (int i = 0; i <= 3; i++) {
		EXPECT_EQ(img.get_mipmap_offset(i), expected_ofs[i]);
		EXPECT_EQ(Image::image_mipmap_offset(8, 4, Image::FORMAT_RGBA8, i), expected_ofs[i]);
	}
	int64_t ofs, size;
	img.mipmap_offset_and_size(3, ofs, size);
	EXPECT_EQ(ofs + size, img.get_data_size());

	ErrorCapture capture;
	EXPECT_EQ(img.get_mipmap_offset(4), -1);
	EXPECT_EQ(img.get_mipmap_offset(-1), -1);
	Image flat(8, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(flat.get_mipmap_count(), 0);
	EXPECT_EQ(flat.get_mipmap_offset(0), 0);
	EXPECT_EQ(flat.get_mipmap_offset(1), -1);
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Index p_mipmap = 4 is out of bounds (get_mipmap_count() + 1 = 4).",
											  "Index p_mipmap = -1 is out of bounds (get_mipmap_count() + 1 = 4).",
											  "Index p_mipmap = 1 is out of bounds (get_mipmap_count() + 1 = 1).",
									  }));
}

TEST(ImageSizes, CompressedLevelsReportTheirBlockEdge) {
	Image img(8, 8, true, Image::FORMAT_DXT1);
	ASSERT_EQ(img.get_data_size(), 32 + 8 + 8 + 8);

	int64_t ofs, size;
	int w, h;
	img.mipmap_offset_size_and_dimensions(2, ofs, size, w, h);
	EXPECT_EQ(w, 4);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(size, 8);

	int tw, th;
	const int64_t static_ofs = Image::image_mipmap_offset_and_dimensions(8, 8, Image::FORMAT_DXT1, 2, tw, th);
	EXPECT_EQ(tw, 2);
	EXPECT_EQ(th, 2);
	EXPECT_EQ(static_ofs, ofs);
	EXPECT_EQ(ofs, 40);

	// Below level 1 the static form gives offset 0 and the base size.
	EXPECT_EQ(Image::image_mipmap_offset_and_dimensions(8, 8, Image::FORMAT_DXT1, -3, tw, th), 0);
	EXPECT_EQ(tw, 8);
	EXPECT_EQ(th, 8);
}

TEST(ImageSizes, PowerOfTwoSize) {
	EXPECT_TRUE(Image(8, 4, false, Image::FORMAT_L8).has_power_of_two_size());
	EXPECT_TRUE(Image(1, 1, false, Image::FORMAT_L8).has_power_of_two_size());
	EXPECT_FALSE(Image(8, 3, false, Image::FORMAT_L8).has_power_of_two_size());
	EXPECT_FALSE(Image().has_power_of_two_size());
}

// ---- Creation ----

TEST(ImageCreation, DefaultAndEmptyForms) {
	Image empty;
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty.get_format(), Image::FORMAT_L8);
	EXPECT_EQ(empty.get_size(), Size2i(0, 0));
	EXPECT_FALSE(empty.has_mipmaps());
	EXPECT_EQ(empty.ptr(), nullptr);

	Ref<Image> img = Image::create_empty(5, 3, true, Image::FORMAT_DXT1);
	EXPECT_EQ(img->get_width(), 5);
	EXPECT_EQ(img->get_height(), 3);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_TRUE(img->is_compressed());
	ASSERT_EQ(img->get_data_size(), 32);
	for (int i = 0; i < 32; i++) {
		EXPECT_EQ(img->ptr()[i], 0);
	}
}

TEST(ImageCreation, DataFormSharesTheBuffer) {
	const Vector<uint8_t> pixels = bytes({ 1, 2, 3, 4, 5, 6 });
	Ref<Image> img = Image::create_from_data(2, 1, false, Image::FORMAT_RGB8, pixels);
	EXPECT_EQ(img->ptr(), pixels.ptr());
	EXPECT_EQ(img->get_data().ptr(), pixels.ptr());

	// A write gives the writer its own copy.
	img->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_NE(img->ptr(), pixels.ptr());
	EXPECT_EQ(pixels[0], 1);
	EXPECT_EQ(img->ptr()[0], 255);

	Image other;
	other.set_data(2, 1, false, Image::FORMAT_RGB8, pixels);
	EXPECT_EQ(other.ptr(), pixels.ptr());

	// zero_fill writes too: the shared vector keeps its bytes.
	other.zero_fill();
	EXPECT_EQ(other.ptr()[5], 0);
	EXPECT_EQ(pixels[5], 6);
}

TEST(ImageCreation, ChecksInOrderWithTheirMessages) {
	struct Case {
		int w, h;
		int format;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ 0, 10, Image::FORMAT_RGBA8, "Condition \"p_width <= 0\" is true.", "The Image width specified (0 pixels) must be greater than 0 pixels." },
		{ -4, -4, 99, "Condition \"p_width <= 0\" is true.", "The Image width specified (-4 pixels) must be greater than 0 pixels." },
		{ 10, -1, Image::FORMAT_RGBA8, "Condition \"p_height <= 0\" is true.", "The Image height specified (-1 pixels) must be greater than 0 pixels." },
		{ 16777217, 1, Image::FORMAT_L8, "Condition \"p_width > MAX_WIDTH\" is true.", "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 1, 16777217, Image::FORMAT_L8, "Condition \"p_height > MAX_HEIGHT\" is true.", "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 65536, 65536, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 16384, 16385, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 4, 4, 47, "Index p_format = 47 is out of bounds (FORMAT_MAX = 47).", "The Image format specified (47) is out of range. See Image's Format enum." },
		{ 4, 4, -1, "Index p_format = -1 is out of bounds (FORMAT_MAX = 47).", "The Image format specified (-1) is out of range. See Image's Format enum." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		for (bool data_form : { false, true }) {
			Image img(2, 2, false, Image::FORMAT_R8);
			const Snapshot before(img);
			ErrorCapture capture;
			if (data_form) {
				img.initialize_data(c.w, c.h, false, Image::Format(c.format), Vector<uint8_t>());
			} else {
				img.initialize_data(c.w, c.h, false, Image::Format(c.format));
			}
			ASSERT_EQ(capture.reports().size(), 1u);
			EXPECT_EQ(capture.reports()[0].error, c.error);
			EXPECT_EQ(capture.reports()[0].message, c.message);
			EXPECT_EQ(capture.reports()[0].function, "initialize_data");
			EXPECT_TRUE(Snapshot(img) == before);
		}
	}

	// The failed creation still gives an image, an empty one.
	ErrorCapture capture;
	Ref<Image> img = Image::create_empty(0, 10, false, Image::FORMAT_RGBA8);
	ASSERT_TRUE(img.is_valid());
	EXPECT_TRUE(img->is_empty());
	img = Image::create_from_data(4, 4, false, Image::Format(47), zeros(16));
	ASSERT_TRUE(img.is_valid());
	EXPECT_TRUE(img->is_empty());
}

TEST(ImageCreation, LimitsAreInclusive) {
	// The checks on the edges and the pixel count pass; only the size of
	// the (absent) data fails, so nothing of that size is allocated.
	struct Case {
		int w, h;
		const char *message;
	};
	const Case cases[] = {
		{ 16777216, 16, "Expected Image data size of 16777216x16x1 (Lum8 without mipmaps) = 268435456 bytes, got 0 bytes instead." },
		{ 16384, 16384, "Expected Image data size of 16384x16384x1 (Lum8 without mipmaps) = 268435456 bytes, got 0 bytes instead." },
		{ 1, 16777216, "Expected Image data size of 1x16777216x1 (Lum8 without mipmaps) = 16777216 bytes, got 0 bytes instead." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Image img;
		img.initialize_data(c.w, c.h, false, Image::FORMAT_L8, Vector<uint8_t>());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports()[0].message, c.message);
		EXPECT_TRUE(img.is_empty());
	}
}

TEST(ImageCreation, DataSizeMismatchDescribesTheMipmaps) {
	struct Case {
		int w, h;
		Image::Format format;
		bool mipmaps;
		int64_t given;
		const char *message;
	};
	const Case cases[] = {
		{ 4, 4, Image::FORMAT_RGBA8, true, 64, "Expected Image data size of 4x4x4 (RGBA8 with 2 mipmaps) = 84 bytes, got 64 bytes instead." },
		{ 1, 1, Image::FORMAT_RGBA8, true, 3, "Expected Image data size of 1x1x4 (RGBA8 with 0 mipmaps) = 4 bytes, got 3 bytes instead." },
		{ 2, 3, Image::FORMAT_LA8, true, 0, "Expected Image data size of 2x3x2 (LumAlpha8 with 1 mipmap) = 14 bytes, got 0 bytes instead." },
		{ 3, 1, Image::FORMAT_RGB8, false, 8, "Expected Image data size of 3x1x3 (RGB8 without mipmaps) = 9 bytes, got 8 bytes instead." },
		{ 5, 3, Image::FORMAT_DXT1, true, 33, "Expected Image data size of 5x3x1 (DXT1 RGB8 with 2 mipmaps) = 32 bytes, got 33 bytes instead." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Image img(1, 1, false, Image::FORMAT_RGBA16);
		const Snapshot before(img);
		ErrorCapture capture;
		img.initialize_data(c.w, c.h, c.mipmaps, c.format, zeros(c.given));
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports()[0].message, c.message);
		EXPECT_TRUE(Snapshot(img) == before);
	}
}

TEST(ImageCreation, CopyInternalsSharesUntilAWrite) {
	Ref<Image> src = image_from(2, 1, Image::FORMAT_RG8, bytes({ 10, 20, 30, 40 }));
	Image dst(3, 3, true, Image::FORMAT_RGBAF);
	dst.copy_internals_from(src);
	EXPECT_EQ(dst.get_format(), Image::FORMAT_RG8);
	EXPECT_EQ(dst.get_size(), Size2i(2, 1));
	EXPECT_FALSE(dst.has_mipmaps());
	EXPECT_EQ(dst.ptr(), src->ptr());

	dst.ptrw()[0] = 99;
	EXPECT_NE(dst.ptr(), src->ptr());
	EXPECT_EQ(src->ptr()[0], 10);

	const Snapshot before(dst);
	ErrorCapture capture;
	dst.copy_internals_from(Ref<Image>());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_image.is_null()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Cannot copy image internals: invalid Image object.");
	EXPECT_TRUE(Snapshot(dst) == before);
}

TEST(ImageCreation, DuplicateSharesTheBuffer) {
	Ref<Image> src = image_from(2, 2, Image::FORMAT_RGBA8, zeros(16 + 4), true);
	src->set_name("named");
	Ref<Image> copy = src->duplicate();
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy.ptr(), src.ptr());
	EXPECT_EQ(copy->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(copy->get_size(), Size2i(2, 2));
	EXPECT_TRUE(copy->has_mipmaps());
	EXPECT_EQ(copy->ptr(), src->ptr());
	// Nothing of the Resource is copied.
	EXPECT_TRUE(copy->get_name().is_empty());
}

TEST(ImageCreation, ExtractMipmapLevel) {
	Image img(4, 2, true, Image::FORMAT_RG8);
	uint8_t *w = img.ptrw();
	for (int64_t i = 0; i < img.get_data_size(); i++) {
		w[i] = uint8_t(i);
	}
	// Levels: 4x2 (16 bytes), 2x1 (4 bytes), 1x1 (2 bytes).
	Ref<Image> level = img.extract_mipmap_level(1);
	EXPECT_EQ(level->get_size(), Size2i(2, 1));
	EXPECT_EQ(level->get_format(), Image::FORMAT_RG8);
	EXPECT_FALSE(level->has_mipmaps());
	ASSERT_EQ(level->get_data_size(), 4);
	EXPECT_EQ(level->ptr()[0], 16);
	EXPECT_EQ(level->ptr()[3], 19);

	Ref<Image> last = img.extract_mipmap_level(2);
	EXPECT_EQ(last->get_size(), Size2i(1, 1));
	EXPECT_EQ(last->ptr()[0], 20);
	EXPECT_EQ(last->ptr()[1], 21);

	// Compressed levels keep their block edge.
	Image dxt(8, 8, true, Image::FORMAT_DXT1);
	Ref<Image> small = dxt.extract_mipmap_level(3);
	EXPECT_EQ(small->get_size(), Size2i(4, 4));
	EXPECT_EQ(small->get_data_size(), 8);
}

// ---- The "data" dictionary ----

TEST(ImageDictionary, RoundTripSharesTheBuffer) {
	Ref<Image> src = image_from(2, 2, Image::FORMAT_LA8, bytes({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }), true);
	const Dictionary d = src->_get_data();
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 5);
	const char *order[] = { "width", "height", "format", "mipmaps", "data" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(String(keys[i]), String(order[i]));
	}
	EXPECT_EQ(d["width"].get_type(), Variant::INT);
	EXPECT_EQ(String(d["format"]), String("LumAlpha8"));
	EXPECT_EQ(d["mipmaps"], Variant(true));
	EXPECT_EQ(d["data"].get_type(), Variant::PACKED_BYTE_ARRAY);

	Image dst;
	dst._set_data(d);
	EXPECT_EQ(dst.get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(dst.get_size(), Size2i(2, 2));
	EXPECT_TRUE(dst.has_mipmaps());
	EXPECT_EQ(dst.ptr(), src->ptr());
}

TEST(ImageDictionary, FormatNamesAsStored) {
	struct Case {
		const char *name;
		int expected; // -1: rejected
	};
	const Case cases[] = {
		{ "RGBA5551", Image::FORMAT_RGB565 },
		{ "RGB565", -1 },
		{ "FORMAT_DXT5_RA_AS_RG", Image::FORMAT_DXT5_RA_AS_RG },
		{ "DXT5_RA_AS_RG", -1 },
		{ "rgba8", -1 },
		{ "RGBA8", Image::FORMAT_RGBA8 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Image::Format format = c.expected < 0 ? Image::FORMAT_RGB565 : Image::Format(c.expected);
		Dictionary d;
		d["width"] = 4;
		d["height"] = 4;
		d["format"] = c.name;
		d["mipmaps"] = false;
		d["data"] = zeros(Image::get_image_data_size(4, 4, format, false));

		Image img;
		ErrorCapture capture;
		img._set_data(d);
		if (c.expected < 0) {
			EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"ddformat == FORMAT_MAX\" is true." });
			EXPECT_TRUE(img.is_empty());
		} else {
			EXPECT_TRUE(capture.reports().empty());
			EXPECT_EQ(img.get_format(), c.expected);
		}
	}
}

TEST(ImageDictionary, MissingKeysAndConvertedValues) {
	Dictionary full;
	full["width"] = "16"; // converted, not type-checked
	full["height"] = 1;
	full["format"] = "Red8";
	full["mipmaps"] = 0;
	full["data"] = zeros(16);
	{
		Image img;
		img._set_data(full);
		EXPECT_EQ(img.get_size(), Size2i(16, 1));
		EXPECT_FALSE(img.has_mipmaps());
	}

	const char *keys[] = { "width", "height", "format", "mipmaps", "data" };
	for (const char *key : keys) {
		Dictionary d = full.duplicate();
		d.erase(key);
		Image img(1, 1, false, Image::FORMAT_RGBA8);
		const Snapshot before(img);
		ErrorCapture capture;
		img._set_data(d);
		EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"!p_data.has(\"" + std::string(key) + "\")\" is true." });
		EXPECT_TRUE(Snapshot(img) == before);
	}

	// The data form's own checks apply.
	Dictionary short_data = full.duplicate();
	short_data["data"] = zeros(15);
	Image img;
	ErrorCapture capture;
	img._set_data(short_data);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Expected Image data size of 16x1x1 (Red8 without mipmaps) = 16 bytes, got 15 bytes instead.");
	EXPECT_TRUE(img.is_empty());
}

// ---- Halves and the shared-exponent word ----

TEST(ImagePixelCodec, HalfConversions) {
	struct Case {
		float value;
		uint16_t half;
	};
	const Case to_half[] = {
		{ 1.0f, 0x3C00 },
		{ -2.0f, 0xC000 },
		{ 65504.0f, 0x7BFF },
		{ 65535.0f, 0x7BFF }, // truncated, not rounded up
		{ 65536.0f, 0x7C00 },
		{ -1e9f, 0xFC00 },
		{ 0.00001f, 0x0000 },
		{ -0.00001f, 0x0000 },
		{ -0.0f, 0x0000 },
		{ 1.00073f, 0x3C00 },
		{ std::numeric_limits<float>::infinity(), 0x7C00 },
		{ std::numeric_limits<float>::quiet_NaN(), 0x7FFF },
		{ float_from_bits(0xFFC00000u), 0xFFFF },
		{ 0.000061035156f, 0x0400 }, // 2^-14, the smallest normal half
	};
	for (const Case &c : to_half) {
		EXPECT_EQ(float_to_half_bits(c.value), c.half) << c.value;
	}

	EXPECT_EQ(half_bits_to_float(0x0001), std::ldexp(1.0f, -24));
	EXPECT_EQ(half_bits_to_float(0x03FF), std::ldexp(1023.0f, -24));
	EXPECT_EQ(half_bits_to_float(0x3C00), 1.0f);
	EXPECT_EQ(half_bits_to_float(0xC000), -2.0f);
	EXPECT_EQ(half_bits_to_float(0x7BFF), 65504.0f);
	EXPECT_EQ(bits_of(half_bits_to_float(0x8000)), 0x80000000u);
	EXPECT_EQ(half_bits_to_float(0xFC00), -std::numeric_limits<float>::infinity());
	// A NaN keeps its payload.
	EXPECT_EQ(bits_of(half_bits_to_float(0x7E01)), 0x7FC02000u);

	// Every finite half survives the trip through float.
	for (uint32_t h = 0; h < 0x10000; h++) {
		if ((h & 0x7C00) == 0x7C00 || h == 0x8000 || (h & 0x7C00) == 0) {
			continue; // infinities, NaNs, -0 and subnormals do not come back
		}
		ASSERT_EQ(float_to_half_bits(half_bits_to_float(uint16_t(h))), h) << h;
	}
}

TEST(ImagePixelCodec, SharedExponentWord) {
	EXPECT_EQ(Color(1, 0.5, 0.25).pack_rgbe9995(), 0x81010100u);
	EXPECT_EQ(Color(0, 0, 0).pack_rgbe9995(), 0u);
	EXPECT_EQ(Color::from_rgbe9995(0x81010100u), Color(1, 0.5, 0.25, 1));

	const Color huge = Color::from_rgbe9995(Color(100000, 0, 0).pack_rgbe9995());
	EXPECT_EQ(huge.r, 65408.0f);
	EXPECT_EQ(Color::from_rgbe9995(Color(-5, 2, 0).pack_rgbe9995()), Color(0, 2, 0, 1));
	// Rounded to nine significant bits under the exponent of the largest.
	const Color rounded = Color::from_rgbe9995(Color(1000.7f, 3.3f, 0.001f).pack_rgbe9995());
	EXPECT_EQ(rounded.r, 1000.0f);
	EXPECT_EQ(rounded.g, 4.0f);
	EXPECT_EQ(rounded.b, 0.0f);
}

// ---- Pixels ----

TEST(ImagePixels, EightBitAndPackedEncodings) {
	struct Case {
		Image::Format format;
		Color color;
		std::vector<uint8_t> stored;
		Color read;
	};
	const float d127 = float(127 / 255.0);
	const Case cases[] = {
		{ Image::FORMAT_RGBA8, Color(0.5, 0.5, 0.5, 0.5), { 127, 127, 127, 127 }, Color(d127, d127, d127, d127) },
		{ Image::FORMAT_RGBA8, Color(1.0, 1.5, -0.2, NAN), { 255, 255, 0, 0 }, Color(1, 1, 0, 0) },
		{ Image::FORMAT_L8, Color(0.2, 0.8, 0.4), { 204 }, Color(0.8, 0.8, 0.8, 1) },
		{ Image::FORMAT_LA8, Color(0.1, 0.0, 0.3, 1.0), { 76, 255 }, Color(float(76 / 255.0), float(76 / 255.0), float(76 / 255.0), 1) },
		{ Image::FORMAT_R8, Color(0.5, 1, 1, 0), { 127 }, Color(d127, 0, 0, 1) },
		{ Image::FORMAT_RG8, Color(1, 0.5, 1, 0), { 255, 127 }, Color(1, d127, 0, 1) },
		{ Image::FORMAT_RGB8, Color(0, 0.25, 1, 0), { 0, 63, 255 }, Color(0, float(63 / 255.0), 1, 1) },
		{ Image::FORMAT_RGBA4444, Color(1, 0.5, 0, 1), { 0x0F, 0xF7 }, Color(1, float(7 / 15.0), 0, 1) },
		{ Image::FORMAT_RGB565, Color(0.5, 0.5, 0.5, 0), { 0xEF, 0x7B }, Color(float(15 / 31.0), float(31 / 63.0), float(15 / 31.0), 1) },
		{ Image::FORMAT_RGB565, Color(1, 1, 1, 0), { 0xFF, 0xFF }, Color(1, 1, 1, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << str(Image::get_format_name(c.format)) << " " << c.color.r << "," << c.color.g << "," << c.color.b << "," << c.color.a);
		Image img(2, 1, false, c.format);
		img.set_pixel(1, 0, c.color);
		const int bpp = Image::format_pixel_bytes(c.format);
		ASSERT_EQ((size_t)bpp, c.stored.size());
		for (int i = 0; i < bpp; i++) {
			EXPECT_EQ(img.ptr()[bpp + i], c.stored[i]) << "byte " << i;
			EXPECT_EQ(img.ptr()[i], 0) << "pixel 0 untouched";
		}
		EXPECT_EQ(img.get_pixel(1, 0), c.read);
		EXPECT_EQ(img.get_pixelv(Point2i(1, 0)), c.read);
	}
}

TEST(ImagePixels, WideEncodings) {
	{
		Image img(1, 1, false, Image::FORMAT_RGBF);
		img.set_pixel(0, 0, Color(-3.5, 1e20f, 0.1f, 0.5));
		EXPECT_EQ(float_at(img, 0), -3.5f);
		EXPECT_EQ(float_at(img, 1), 1e20f);
		EXPECT_EQ(float_at(img, 2), 0.1f);
		EXPECT_EQ(img.get_pixel(0, 0), Color(-3.5, 1e20f, 0.1f, 1));
	}
	{
		Image img(1, 1, false, Image::FORMAT_RGBAH);
		img.set_pixel(0, 0, Color(1, -2, 65535, 0.00001f));
		EXPECT_EQ(word_at(img, 0), 0x3C00);
		EXPECT_EQ(word_at(img, 1), 0xC000);
		EXPECT_EQ(word_at(img, 2), 0x7BFF);
		EXPECT_EQ(word_at(img, 3), 0x0000);
		EXPECT_EQ(img.get_pixel(0, 0), Color(1, -2, 65504, 0));
	}
	{
		Image img(1, 1, false, Image::FORMAT_RGBE9995);
		img.set_pixel(0, 0, Color(1, 0.5, 0.25, 0.1f));
		EXPECT_EQ(dword_at(img, 0), 0x81010100u);
		EXPECT_EQ(img.get_pixel(0, 0), Color(1, 0.5, 0.25, 1));
	}
	{
		Image img(2, 1, false, Image::FORMAT_RG16);
		img.set_pixel(0, 0, Color(1.0, 0.5, 0));
		img.set_pixel(1, 0, Color(-1, 2, 0));
		EXPECT_EQ(word_at(img, 0), 65535);
		EXPECT_EQ(word_at(img, 1), 32767);
		EXPECT_EQ(word_at(img, 2), 0);
		EXPECT_EQ(word_at(img, 3), 65535);
		EXPECT_EQ(img.get_pixel(0, 0), Color(1, 32767 / 65535.0f, 0, 1));
	}
	{
		Image img(1, 1, false, Image::FORMAT_RGBA16I);
		img.set_pixel(0, 0, Color(3.7f, 70000, -1, NAN));
		EXPECT_EQ(word_at(img, 0), 3);
		EXPECT_EQ(word_at(img, 1), 65535);
		EXPECT_EQ(word_at(img, 2), 0);
		EXPECT_EQ(word_at(img, 3), 0);
		EXPECT_EQ(img.get_pixel(0, 0), Color(3, 65535, 0, 0));
	}
}

TEST(ImagePixels, IndexAndCompressedChecks) {
	Image img(3, 2, false, Image::FORMAT_RGBA8);
	img.fill(Color(1, 1, 1, 1));
	const Vector<uint8_t> before = img.get_data();

	ErrorCapture capture;
	EXPECT_EQ(img.get_pixel(3, 0), Color(0, 0, 0, 1));
	EXPECT_EQ(img.get_pixel(-1, 0), Color(0, 0, 0, 1));
	EXPECT_EQ(img.get_pixel(0, 2), Color(0, 0, 0, 1));
	img.set_pixel(0, -1, Color(0, 0, 0, 0));
	img.set_pixelv(Point2i(3, 1), Color(0, 0, 0, 0));
	EXPECT_EQ(img.get_data(), before);
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Index p_x = 3 is out of bounds (width = 3).",
											  "Index p_x = -1 is out of bounds (width = 3).",
											  "Index p_y = 2 is out of bounds (height = 2).",
											  "Index p_y = -1 is out of bounds (height = 2).",
											  "Index p_x = 3 is out of bounds (width = 3).",
									  }));
	EXPECT_EQ(capture.reports()[3].function, "set_pixel");

	capture.clear();
	Image dxt(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(dxt.get_pixel(1, 1), Color(0, 0, 0, 1));
	dxt.set_pixel(1, 1, Color(1, 1, 1, 1));
	for (int64_t i = 0; i < dxt.get_data_size(); i++) {
		EXPECT_EQ(dxt.ptr()[i], 0);
	}
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.reports()[0].message, "Can't get_pixel() on compressed image, sorry.");
	EXPECT_EQ(capture.reports()[1].error, "Method/function failed.");
	EXPECT_EQ(capture.reports()[1].message, "Can't set_pixel() on compressed image, sorry.");
}

// ---- Fills ----

TEST(ImageFill, EveryLevelGetsTheColor) {
	for (Image::Format format : { Image::FORMAT_RGBA8, Image::FORMAT_RGB8, Image::FORMAT_RGBAF, Image::FORMAT_RH }) {
		Image img(7, 5, true, format);
		const Color c(0.25, 0.5, 0.75, 1);
		img.fill(c);
		const int bpp = Image::format_pixel_bytes(format);
		const int64_t pixels = img.get_data_size() / bpp;
		Image probe(1, 1, false, format);
		probe.set_pixel(0, 0, c);
		for (int64_t p = 0; p < pixels; p++) {
			ASSERT_EQ(memcmp(img.ptr() + p * bpp, probe.ptr(), bpp), 0) << "pixel " << p;
		}
	}

	// No data: nothing, silently.
	ErrorCapture capture;
	Image empty;
	empty.fill(Color(1, 0, 0));
	empty.fill_rect(Rect2i(0, 0, 4, 4), Color(1, 0, 0));
	EXPECT_TRUE(empty.is_empty());
	EXPECT_TRUE(capture.reports().empty());

	Image dxt(4, 4, false, Image::FORMAT_DXT5);
	dxt.fill(Color(1, 0, 0));
	dxt.fill_rect(Rect2i(0, 0, 4, 4), Color(1, 0, 0));
	EXPECT_EQ(dxt.get_data(), zeros(16));
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"is_compressed()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Cannot fill in compressed image formats.");
	EXPECT_EQ(capture.reports()[1].message, "Cannot fill rect in compressed image formats.");
}

TEST(ImageFill, RectanglesAreNormalizedAndClipped) {
	struct Case {
		Rect2i rect;
		Rect2i expected; // the pixels that change; empty for none
	};
	const Case cases[] = {
		{ Rect2i(10, 10, -5, -5), Rect2i(5, 5, 5, 5) },
		{ Rect2i(2, 3, 4, 2), Rect2i(2, 3, 4, 2) },
		{ Rect2i(-3, -3, 100, 5), Rect2i(0, 0, 12, 2) },
		{ Rect2i(0, 4, 12, 3), Rect2i(0, 4, 12, 3) }, // whole rows
		{ Rect2i(12, 0, 4, 4), Rect2i() },
		{ Rect2i(-4, 0, 4, 4), Rect2i() },
		{ Rect2i(3, 3, 0, 4), Rect2i() },
		{ Rect2i(0, 0, 0, 0), Rect2i() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rect.position.x << "," << c.rect.position.y << " " << c.rect.size.x << "x" << c.rect.size.y);
		Image img(12, 10, true, Image::FORMAT_RGB8);
		img.fill_rect(c.rect, Color(1, 0, 0));
		for (int y = 0; y < 10; y++) {
			for (int x = 0; x < 12; x++) {
				const bool inside = c.expected.has_area() && c.expected.has_point(Point2i(x, y));
				ASSERT_EQ(img.get_pixel(x, y), inside ? Color(1, 0, 0) : Color(0, 0, 0)) << x << "," << y;
			}
		}
		// Mipmap levels keep their bytes.
		const int64_t base = Image::get_image_data_size(12, 10, Image::FORMAT_RGB8);
		for (int64_t i = base; i < img.get_data_size(); i++) {
			ASSERT_EQ(img.ptr()[i], 0);
		}
	}
}

// ---- Conversion ----

TEST(ImageConvert, EightBitGroupMatchesItsTable) {
	// Bytes of one pixel of each 8-bit format, written the way the table of
	// the direct conversion reads them.
	struct Px {
		int r, g, b, a;
	};
	auto luminance = [](int r, int g, int b) { return (13938 * r + 46869 * g + 4729 * b + 32768) >> 16; };
	const Image::Format formats[] = { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_R8, Image::FORMAT_RG8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8 };
	const std::vector<uint8_t> sources[] = { { 100 }, { 100, 7 }, { 255 }, { 10, 200 }, { 10, 20, 30 }, { 10, 20, 30, 40 } };

	for (int s = 0; s < 6; s++) {
		// What the source pixel means.
		const std::vector<uint8_t> &in = sources[s];
		Px p;
		switch (formats[s]) {
			case Image::FORMAT_L8:
				p = { in[0], in[0], in[0], 255 };
				break;
			case Image::FORMAT_LA8:
				p = { in[0], in[0], in[0], in[1] };
				break;
			case Image::FORMAT_R8:
				p = { in[0], 0, 0, 255 };
				break;
			case Image::FORMAT_RG8:
				p = { in[0], in[1], 0, 255 };
				break;
			case Image::FORMAT_RGB8:
				p = { in[0], in[1], in[2], 255 };
				break;
			default:
				p = { in[0], in[1], in[2], in[3] };
				break;
		}
		const bool gray_source = s < 2;
		for (int d = 0; d < 6; d++) {
			if (d == s) {
				continue;
			}
			const int y = gray_source ? p.r : luminance(p.r, p.g, p.b);
			std::vector<uint8_t> expected;
			switch (formats[d]) {
				case Image::FORMAT_L8:
					expected = { uint8_t(y) };
					break;
				case Image::FORMAT_LA8:
					expected = { uint8_t(y), uint8_t(p.a) };
					break;
				case Image::FORMAT_R8:
					expected = { uint8_t(p.r) };
					break;
				case Image::FORMAT_RG8:
					expected = { uint8_t(p.r), uint8_t(p.g) };
					break;
				case Image::FORMAT_RGB8:
					expected = { uint8_t(p.r), uint8_t(p.g), uint8_t(p.b) };
					break;
				default:
					expected = { uint8_t(p.r), uint8_t(p.g), uint8_t(p.b), uint8_t(p.a) };
					break;
			}
			Vector<uint8_t> data;
			for (uint8_t b : in) {
				data.push_back(b);
			}
			Ref<Image> img = image_from(1, 1, formats[s], data);
			img->convert(formats[d]);
			SCOPED_TRACE(testing::Message() << s << " -> " << d);
			ASSERT_EQ(img->get_format(), formats[d]);
			ASSERT_EQ((size_t)img->get_data_size(), expected.size());
			for (size_t i = 0; i < expected.size(); i++) {
				EXPECT_EQ(img->ptr()[i], expected[i]) << "byte " << i;
			}
		}
	}
}

TEST(ImageConvert, LuminanceOfColors) {
	struct Case {
		uint8_t r, g, b, l;
	};
	const Case cases[] = {
		{ 255, 0, 0, 54 },
		{ 0, 255, 0, 182 },
		{ 0, 0, 255, 18 },
		{ 255, 255, 255, 255 },
		{ 128, 128, 128, 128 },
		{ 10, 20, 30, 19 },
	};
	Vector<uint8_t> data;
	for (const Case &c : cases) {
		data.push_back(c.r);
		data.push_back(c.g);
		data.push_back(c.b);
	}
	Ref<Image> img = image_from(6, 1, Image::FORMAT_RGB8, data);
	img->convert(Image::FORMAT_L8);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(img->ptr()[i], cases[i].l) << i;
	}
}

TEST(ImageConvert, WideGroupsCopyBitsAndFillAlpha) {
	{
		Vector<uint8_t> data;
		data.resize(8);
		const float rg[2] = { 0.5f, 2.0f };
		memcpy(data.ptrw(), rg, 8);
		Ref<Image> img = image_from(1, 1, Image::FORMAT_RGF, data);
		img->convert(Image::FORMAT_RGBAF);
		EXPECT_EQ(float_at(*img, 0), 0.5f);
		EXPECT_EQ(float_at(*img, 1), 2.0f);
		EXPECT_EQ(float_at(*img, 2), 0.0f);
		EXPECT_EQ(float_at(*img, 3), 1.0f);
	}
	{
		// NaN, infinity and negative values pass bit for bit.
		Vector<uint8_t> data;
		data.resize(16);
		const uint32_t v[4] = { 0x7FC01234u, 0xFF800000u, bits_of(-7.25f), bits_of(9.0f) };
		memcpy(data.ptrw(), v, 16);
		Ref<Image> img = image_from(1, 1, Image::FORMAT_RGBAF, data);
		img->convert(Image::FORMAT_RGBF);
		ASSERT_EQ(img->get_data_size(), 12);
		EXPECT_EQ(dword_at(*img, 0), 0x7FC01234u);
		EXPECT_EQ(dword_at(*img, 1), 0xFF800000u);
		EXPECT_EQ(dword_at(*img, 2), bits_of(-7.25f));
	}
	struct Case {
		Image::Format from, to;
		std::vector<uint16_t> in, out;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGH, Image::FORMAT_RGBAH, { 0x3555, 0xFC00 }, { 0x3555, 0xFC00, 0, 0x3C00 } },
		{ Image::FORMAT_RH, Image::FORMAT_RGBH, { 0x1234 }, { 0x1234, 0, 0 } },
		{ Image::FORMAT_RGBAH, Image::FORMAT_RGH, { 1, 2, 3, 4 }, { 1, 2 } },
		{ Image::FORMAT_R16, Image::FORMAT_RGBA16, { 1 }, { 1, 0, 0, 65535 } },
		{ Image::FORMAT_RGBA16, Image::FORMAT_R16, { 1, 0, 0, 65535 }, { 1 } },
		{ Image::FORMAT_RGB16, Image::FORMAT_RG16, { 7, 8, 9 }, { 7, 8 } },
		{ Image::FORMAT_RG16I, Image::FORMAT_RGBA16I, { 300, 400 }, { 300, 400, 0, 1 } },
		{ Image::FORMAT_RGBA16I, Image::FORMAT_RGB16I, { 5, 6, 7, 8 }, { 5, 6, 7 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(str(Image::get_format_name(c.from) + " -> " + Image::get_format_name(c.to)));
		Vector<uint8_t> data;
		data.resize(c.in.size() * 2);
		memcpy(data.ptrw(), c.in.data(), c.in.size() * 2);
		Ref<Image> img = image_from(1, 1, c.from, data);
		img->convert(c.to);
		ASSERT_EQ((size_t)img->get_data_size(), c.out.size() * 2);
		for (size_t i = 0; i < c.out.size(); i++) {
			EXPECT_EQ(word_at(*img, (int)i), c.out[i]) << i;
		}
	}
}

TEST(ImageConvert, GenericPathGoesThroughColor) {
	{
		// The gray of the generic path is the largest channel, not the luminance.
		Ref<Image> img = image_from(1, 1, Image::FORMAT_RGBA4444, bytes({ 0x00, 0xF0 }));
		img->convert(Image::FORMAT_L8);
		EXPECT_EQ(img->ptr()[0], 255);
	}
	{
		const uint8_t values[16] = { 0, 1, 2, 3, 100, 127, 128, 200, 250, 253, 254, 255, 9, 9, 9, 9 };
		Vector<uint8_t> data;
		for (uint8_t v : values) {
			data.push_back(v);
		}
		Ref<Image> img = image_from(4, 1, Image::FORMAT_RGBA8, data);
		img->convert(Image::FORMAT_RGBA16);
		for (int i = 0; i < 16; i++) {
			EXPECT_EQ(word_at(*img, i), values[i] * 257) << i;
		}
		img->convert(Image::FORMAT_RGBA8);
		EXPECT_EQ(img->ptr()[12], 9);
		EXPECT_EQ(img->ptr()[11], 255);
	}
	{
		Vector<uint8_t> data;
		data.resize(8);
		const uint16_t v[4] = { 256, 257, 65535, 0 };
		memcpy(data.ptrw(), v, 8);
		Ref<Image> img = image_from(4, 1, Image::FORMAT_R16, data);
		img->convert(Image::FORMAT_R8);
		EXPECT_EQ(img->get_data(), bytes({ 0, 1, 255, 0 }));
	}
	{
		// 8-bit to float divides by 255 in double precision.
		Ref<Image> img = image_from(1, 1, Image::FORMAT_RGBA8, bytes({ 51, 0, 255, 128 }));
		img->convert(Image::FORMAT_RGBF);
		EXPECT_EQ(float_at(*img, 0), float(51 / 255.0));
		EXPECT_EQ(float_at(*img, 1), 0.0f);
		EXPECT_EQ(float_at(*img, 2), 1.0f);
	}
	{
		Ref<Image> img = image_from(1, 1, Image::FORMAT_RGBF, zeros(12));
		img->set_pixel(0, 0, Color(1, 0.5, 0.25));
		img->convert(Image::FORMAT_RGBE9995);
		EXPECT_EQ(dword_at(*img, 0), 0x81010100u);
		img->convert(Image::FORMAT_RGBAH);
		EXPECT_EQ(word_at(*img, 0), 0x3C00);
		EXPECT_EQ(word_at(*img, 1), 0x3800);
		EXPECT_EQ(word_at(*img, 3), 0x3C00);
	}
}

TEST(ImageConvert, EveryLevelIsConverted) {
	Image img(8, 4, true, Image::FORMAT_RGBA8);
	// Each level filled with its own color.
	const Color colors[] = { Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 0) };
	for (int level = 0; level < 4; level++) {
		int64_t ofs, size;
		int w, h;
		img.mipmap_offset_size_and_dimensions(level, ofs, size, w, h);
		for (int64_t p = 0; p < w * h; p++) {
			img._set_color_at_ofs(img.ptrw() + ofs, (uint32_t)p, colors[level]);
		}
	}
	const Vector<uint8_t> old_data = img.get_data();

	for (Image::Format target : { Image::FORMAT_RG8, Image::FORMAT_RGBAF }) {
		Image copy;
		copy.set_data(8, 4, true, Image::FORMAT_RGBA8, old_data);
		copy.convert(target);
		EXPECT_TRUE(copy.has_mipmaps());
		EXPECT_EQ(copy.get_size(), Size2i(8, 4));
		EXPECT_EQ(copy.get_data_size(), Image::get_image_data_size(8, 4, target, true));
		for (int level = 0; level < 4; level++) {
			int64_t ofs, size;
			int w, h;
			copy.mipmap_offset_size_and_dimensions(level, ofs, size, w, h);
			const Color got = copy._get_color_at_ofs(copy.ptr() + ofs, (uint32_t)(w * h - 1));
			const Color want = target == Image::FORMAT_RG8 ? Color(colors[level].r, colors[level].g, 0) : colors[level];
			EXPECT_EQ(got, want) << "level " << level;
		}
	}
	EXPECT_EQ(Image::get_image_data_size(8, 4, Image::FORMAT_RG8, true), 86);

	// The image takes a new buffer; earlier holders keep the old bytes.
	const uint8_t before = old_data[0];
	img.convert(Image::FORMAT_RG8);
	EXPECT_EQ(old_data.size(), 8 * 4 * 4 + 4 * 2 * 4 + 2 * 1 * 4 + 4);
	EXPECT_EQ(old_data[0], before);
	EXPECT_NE(img.ptr(), old_data.ptr());
}

TEST(ImageConvert, Checks) {
	Image img(2, 2, false, Image::FORMAT_RGBA8);
	img.fill(Color(1, 0, 0, 1));
	const Snapshot before(img);

	ErrorCapture capture;
	img.convert(Image::FORMAT_RGBA8);
	Image empty;
	empty.convert(Image::FORMAT_RGF);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_TRUE(Snapshot(img) == before);
	EXPECT_EQ(empty.get_format(), Image::FORMAT_L8);

	img.convert(Image::Format(47));
	img.convert(Image::Format(-1));
	img.convert(Image::FORMAT_DXT1);
	empty.convert(Image::FORMAT_ETC2_RGBA8);
	Image etc(4, 4, false, Image::FORMAT_ETC2_RGBA8);
	etc.convert(Image::FORMAT_RGBA8);
	EXPECT_TRUE(Snapshot(img) == before);
	EXPECT_EQ(etc.get_format(), Image::FORMAT_ETC2_RGBA8);

	const char *compressed_cond = "Condition \"Image::is_format_compressed(format) || Image::is_format_compressed(p_new_format)\" is true.";
	const char *compressed_msg = "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.";
	ASSERT_EQ(capture.reports().size(), 5u);
	EXPECT_EQ(capture.reports()[0].error, "Index p_new_format = 47 is out of bounds (FORMAT_MAX = 47).");
	EXPECT_EQ(capture.reports()[0].message, "The Image format specified (47) is out of range. See Image's Format enum.");
	EXPECT_EQ(capture.reports()[1].error, "Index p_new_format = -1 is out of bounds (FORMAT_MAX = 47).");
	EXPECT_EQ(capture.reports()[1].message, "The Image format specified (-1) is out of range. See Image's Format enum.");
	for (int i = 2; i < 5; i++) {
		EXPECT_EQ(capture.reports()[i].error, compressed_cond);
		EXPECT_EQ(capture.reports()[i].message, compressed_msg);
	}
}

TEST(ImageConvert, RGBA8Shuffles) {
	struct Case {
		void (Image::*op)();
		std::vector<uint8_t> expected;
	};
	const Case cases[] = {
		{ &Image::convert_rg_to_ra_rgba8, { 10, 0, 0, 20 } },
		{ &Image::convert_ra_rgba8_to_rg, { 10, 40, 0, 255 } },
		{ &Image::convert_rgba8_to_bgra8, { 30, 20, 10, 40 } },
	};
	for (const Case &c : cases) {
		// A 2x1 image with mipmaps: every level changes.
		Vector<uint8_t> data = bytes({ 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40 });
		const Vector<uint8_t> shared = data;
		Ref<Image> img = image_from(2, 1, Image::FORMAT_RGBA8, data, true);
		(img.ptr()->*c.op)();
		for (int p = 0; p < 3; p++) {
			for (int i = 0; i < 4; i++) {
				EXPECT_EQ(img->ptr()[p * 4 + i], c.expected[i]);
			}
		}
		EXPECT_EQ(shared[1], 20);
	}

	Ref<Image> img = image_from(1, 1, Image::FORMAT_RGBA8, bytes({ 10, 20, 30, 40 }));
	img->convert_rg_to_ra_rgba8();
	img->convert_ra_rgba8_to_rg();
	EXPECT_EQ(img->get_data(), bytes({ 10, 20, 0, 255 }));

	ErrorCapture capture;
	Image rgb(1, 1, false, Image::FORMAT_RGB8);
	rgb.convert_rgba8_to_bgra8();
	Image empty;
	empty.convert_ra_rgba8_to_rg(); // an empty image is L8: the format check comes first
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Condition \"format != FORMAT_RGBA8\" is true.",
											  "Condition \"format != FORMAT_RGBA8\" is true.",
									  }));
}

// ---- Metrics ----

namespace {

double metric(const Dictionary &p_metrics, const char *p_key) {
	return double(p_metrics[p_key]);
}

} // namespace

TEST(ImageMetrics, IdenticalAndKnownPairs) {
	Ref<Image> a = image_from(2, 2, Image::FORMAT_RGBA8, bytes({ 1, 2, 3, 255, 50, 60, 70, 80, 0, 0, 0, 0, 255, 255, 255, 255 }));
	Dictionary same = a->compute_image_metrics(a->duplicate(), false);
	EXPECT_EQ(metric(same, "max"), 0.0);
	EXPECT_EQ(metric(same, "mean"), 0.0);
	EXPECT_EQ(metric(same, "mean_squared"), 0.0);
	EXPECT_EQ(metric(same, "root_mean_squared"), 0.0);
	EXPECT_EQ(metric(same, "peak_snr"), 1e10);
	const Array keys = same.keys();
	ASSERT_EQ(keys.size(), 5);
	EXPECT_EQ(String(keys[0]), String("max"));
	EXPECT_EQ(String(keys[4]), String("peak_snr"));

	Ref<Image> black = image_from(1, 1, Image::FORMAT_RGBA8, bytes({ 0, 0, 0, 255 }));
	Ref<Image> red = image_from(1, 1, Image::FORMAT_RGBA8, bytes({ 255, 0, 0, 255 }));
	Dictionary per_channel = black->compute_image_metrics(red, false);
	EXPECT_EQ(metric(per_channel, "max"), 255.0);
	EXPECT_EQ(metric(per_channel, "mean"), 63.75);
	EXPECT_EQ(metric(per_channel, "mean_squared"), 16256.25);
	EXPECT_EQ(metric(per_channel, "root_mean_squared"), 127.5);
	EXPECT_NEAR(metric(per_channel, "peak_snr"), 6.0206, 1e-4);

	// Luma mode still averages over four samples a pixel.
	Dictionary luma = black->compute_image_metrics(red, true);
	EXPECT_EQ(metric(luma, "max"), 54.0);
	EXPECT_EQ(metric(luma, "mean"), 13.5);
	EXPECT_EQ(metric(luma, "mean_squared"), 729.0);
	EXPECT_EQ(metric(luma, "root_mean_squared"), 27.0);
	EXPECT_NEAR(metric(luma, "peak_snr"), 19.5035, 1e-4);

	// Only the common top-left region is compared: 2x4 of a 4x4 and a 2x8.
	Image wide(4, 4, false, Image::FORMAT_L8);
	wide.fill_rect(Rect2i(2, 0, 2, 4), Color(1, 1, 1));
	Ref<Image> tall = Image::create_empty(2, 8, false, Image::FORMAT_L8);
	tall->fill_rect(Rect2i(0, 4, 2, 4), Color(1, 1, 1));
	Dictionary region = wide.compute_image_metrics(tall, false);
	EXPECT_EQ(metric(region, "max"), 0.0);
}

TEST(ImageMetrics, Failures) {
	Ref<Image> rgba = image_from(1, 1, Image::FORMAT_RGBA8, bytes({ 0, 0, 0, 255 }));
	ErrorCapture capture;

	auto expect_start_values = [](const Dictionary &p_metrics) {
		EXPECT_EQ(p_metrics.size(), 5);
		EXPECT_TRUE(std::isinf(metric(p_metrics, "max")));
		EXPECT_TRUE(std::isinf(metric(p_metrics, "mean")));
		EXPECT_TRUE(std::isinf(metric(p_metrics, "mean_squared")));
		EXPECT_TRUE(std::isinf(metric(p_metrics, "root_mean_squared")));
		EXPECT_EQ(metric(p_metrics, "peak_snr"), 0.0);
	};
	expect_start_values(rgba->compute_image_metrics(Ref<Image>(), false));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_compared_image.is_null()\" is true. Returning: result");

	capture.clear();
	Ref<Image> half = Image::create_empty(1, 1, false, Image::FORMAT_RGBH);
	expect_start_values(half->compute_image_metrics(rgba, false));
	expect_start_values(rgba->compute_image_metrics(half, false));
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"(compared_image->get_format() >= Image::FORMAT_RH) && (compared_image->get_format() <= Image::FORMAT_RGBE9995)\" is true. Returning: result");
	EXPECT_EQ(capture.reports()[0].message, "Metrics on HDR images are not supported.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"(source_image->get_format() >= Image::FORMAT_RH) && (source_image->get_format() <= Image::FORMAT_RGBE9995)\" is true. Returning: result");

	// Float images within 0..1 compare; a value above 1 stops the comparison.
	capture.clear();
	Ref<Image> rf = Image::create_empty(2, 1, false, Image::FORMAT_RF);
	rf->set_pixel(0, 0, Color(0.5, 0, 0));
	Ref<Image> rf2 = rf->duplicate();
	EXPECT_EQ(metric(rf->compute_image_metrics(rf2, false), "max"), 0.0);
	EXPECT_TRUE(capture.reports().empty());
	rf2->set_pixel(1, 0, Color(1.5, 0, 0));
	EXPECT_TRUE(rf->compute_image_metrics(rf2, false).is_empty());
	EXPECT_TRUE(rf->compute_image_metrics(rf2, true).is_empty());
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"color_b.r > 1.0f\" is true. Returning: Dictionary()");
	EXPECT_EQ(capture.reports()[0].message, "Can't compare HDR colors.");

	// Green above 1 is tested per channel, not in luma mode.
	capture.clear();
	Ref<Image> rgf = Image::create_empty(1, 1, false, Image::FORMAT_RGF);
	rgf->set_pixel(0, 0, Color(0, 2, 0));
	Ref<Image> rgf_zero = Image::create_empty(1, 1, false, Image::FORMAT_RGF);
	EXPECT_TRUE(rgf->compute_image_metrics(rgf_zero, false).is_empty());
	EXPECT_FALSE(rgf->compute_image_metrics(rgf_zero, true).is_empty());
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"color_a.g > 1.0f\" is true. Returning: Dictionary()" });
}
