// Mipmap chains: the per-format 2 x 2 averaging, renormalization of normals,
// roughness mipmaps, the chain size routine and clear_mipmaps.

#include "core/io/image.h"

#include "tests/core/io/test_image_proc_helpers.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(ImageProcMipmaps, OnePixelImageOnlySetsTheFlag) {
	Ref<Image> img = image_from(1, 1, false, Image::FORMAT_RGBA8, { 1, 2, 3, 4 });
	EXPECT_EQ(img->generate_mipmaps(), OK);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(image_bytes(img), (std::vector<uint8_t>{ 1, 2, 3, 4 }));
}

TEST(ImageProcMipmaps, EachLevelIsMadeFromTheOneAbove) {
	// A row of four: every output pairs a pixel pair with itself vertically.
	Ref<Image> img = image_from(4, 1, false, Image::FORMAT_L8, { 10, 20, 30, 41 });
	ASSERT_EQ(img->generate_mipmaps(), OK);
	EXPECT_EQ(image_bytes(img), (std::vector<uint8_t>{ 10, 20, 30, 41, 15, 36, 26 }));
	EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(4, 1, Image::FORMAT_L8, true));
}

TEST(ImageProcMipmaps, OddLastColumnAndRowAreNotRead) {
	Ref<Image> a = image_noise(5, 3, false, Image::FORMAT_RGBA8);
	std::vector<uint8_t> bytes = image_bytes(a);
	for (int y = 0; y < 3; y++) {
		for (int x = 0; x < 5; x++) {
			if (x == 4 || y == 2) {
				for (int c = 0; c < 4; c++) {
					bytes[(y * 5 + x) * 4 + c] ^= 0xff;
				}
			}
		}
	}
	Ref<Image> b = image_from(5, 3, false, Image::FORMAT_RGBA8, bytes);
	ASSERT_EQ(a->generate_mipmaps(), OK);
	ASSERT_EQ(b->generate_mipmaps(), OK);
	EXPECT_EQ(a->get_mipmap_count(), 2);
	EXPECT_EQ(image_level_bytes(a, 1), image_level_bytes(b, 1));
	EXPECT_EQ(image_level_bytes(a, 2), image_level_bytes(b, 2));
	EXPECT_EQ(image_level_bytes(a, 1).size(), 2u * 1 * 4);
}

TEST(ImageProcMipmaps, EveryFormatFamilyAveragesByItsOwnRule) {
	struct Case {
		const char *what;
		Image::Format format;
		std::vector<uint8_t> texels; // the four texels of a 2 x 2 image
		std::vector<uint8_t> expected; // level 1
	};
	const std::vector<Case> cases = {
		{ "8-bit rounds half up", Image::FORMAT_RG8, { 0, 1, 1, 1, 0, 1, 1, 2 }, { 1, 1 } },
		{ "16-bit integer words are unsigned", Image::FORMAT_R16I, image_raw<uint16_t>({ 65535, 1, 65535, 1 }), image_raw<uint16_t>({ 32768 }) },
		{ "RGBA4444 truncates", Image::FORMAT_RGBA4444, image_raw<uint16_t>({ 0xf000, 0xf000, 0xf000, 0xe000 }), image_raw<uint16_t>({ 0xe000 }) },
		{ "RGBA4444 small fields vanish", Image::FORMAT_RGBA4444, image_raw<uint16_t>({ 0x1001, 0x0000, 0x0000, 0x0000 }), image_raw<uint16_t>({ 0x0000 }) },
		{ "RGB565", Image::FORMAT_RGB565, image_raw<uint16_t>({ 0xffff, 0xffff, 0xffff, 0xffff }), image_raw<uint16_t>({ 0xffff }) },
		{ "half", Image::FORMAT_RH, image_raw<uint16_t>({ 0x3c00, 0x3c00, 0x3c00, 0x0000 }), image_raw<uint16_t>({ 0x3a00 }) },
		{ "float", Image::FORMAT_RF, image_raw<float>({ 1.0f, 0.5f, 0.25f, 0.25f }), image_raw<float>({ 0.5f }) },
		{ "shared exponent", Image::FORMAT_RGBE9995, image_raw<uint32_t>({ 0x81010100, 0x81010100, 0, 0 }), image_raw<uint32_t>({ 0x79010100 }) },
	};
	for (const Case &c : cases) {
		Ref<Image> img = image_from(2, 2, false, c.format, c.texels);
		ASSERT_EQ(img->generate_mipmaps(), OK) << c.what;
		EXPECT_EQ(image_level_bytes(img, 1), c.expected) << c.what;
	}
}

TEST(ImageProcMipmaps, RenormalizationKeepsNormalsAtUnitLength) {
	struct Case {
		Image::Format format;
		std::vector<uint8_t> texel;
		std::vector<uint8_t> expected;
	};
	const std::vector<Case> cases = {
		{ Image::FORMAT_RGB8, { 128, 128, 128 }, { 201, 201, 201 } },
		{ Image::FORMAT_RGB8, { 255, 128, 128 }, { 255, 128, 128 } },
		{ Image::FORMAT_RGB8, { 100, 150, 200 }, { 84, 163, 242 } },
		// Alpha is averaged and left alone.
		{ Image::FORMAT_RGBA8, { 128, 128, 128, 77 }, { 201, 201, 201, 77 } },
		// A zero vector encodes as the middle of the range.
		{ Image::FORMAT_RGBAH, image_raw<uint16_t>({ 0x3800, 0x3800, 0x3800, 0x3c00 }), image_raw<uint16_t>({ 0x3800, 0x3800, 0x3800, 0x3c00 }) },
		{ Image::FORMAT_RGB16, image_raw<uint16_t>({ 65535, 32768, 32768 }), image_raw<uint16_t>({ 65535, 32768, 32768 }) },
		// Too few channels: plain averages.
		{ Image::FORMAT_RG8, { 128, 128 }, { 128, 128 } },
		{ Image::FORMAT_RGBA4444, image_raw<uint16_t>({ 0xf0f0 }), image_raw<uint16_t>({ 0xf0f0 }) },
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> texels;
		for (int i = 0; i < 4; i++) {
			texels.insert(texels.end(), c.texel.begin(), c.texel.end());
		}
		Ref<Image> img = image_from(2, 2, false, c.format, texels);
		ASSERT_EQ(img->generate_mipmaps(true), OK);
		EXPECT_EQ(image_level_bytes(img, 1), c.expected) << Image::get_format_name(c.format).to_utf8().get_data();
	}
}

TEST(ImageProcMipmaps, RenormalizationOfFloatsReportsNonFiniteNormals) {
	Ref<Image> img = image_from(2, 1, false, Image::FORMAT_RGBAF, image_raw<float>({ 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f }));
	ASSERT_EQ(img->generate_mipmaps(true), OK);
	EXPECT_EQ(image_values<float>(img, 1), (std::vector<float>{ 0.5f, 0.5f, 0.5f, 0.5f }));

	const float nan = std::numeric_limits<float>::quiet_NaN();
	Ref<Image> bad = image_from(1, 2, false, Image::FORMAT_RGBF, image_raw<float>({ nan, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }));
	ErrorCapture capture;
	ASSERT_EQ(bad->generate_mipmaps(true), OK);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.");
	EXPECT_EQ(image_values<float>(bad, 1), (std::vector<float>{ 0.5f, 0.5f, 0.5f }));
}

TEST(ImageProcMipmaps, ExistingChainIsRebuiltFromTheBaseAndOtherHoldersKeepTheirs) {
	Ref<Image> img = image_noise(8, 4, true, Image::FORMAT_RGB8);
	const std::vector<uint8_t> before = image_bytes(img);
	Ref<Image> sharer = img->duplicate();
	img->fill_rect(Rect2i(0, 0, 8, 4), Color(1, 1, 1));
	ASSERT_EQ(img->generate_mipmaps(), OK);
	const std::vector<uint8_t> after = image_bytes(img);
	EXPECT_EQ(after, std::vector<uint8_t>(after.size(), 255));
	EXPECT_EQ(image_bytes(sharer), before);
}

TEST(ImageProcMipmaps, ChecksReturnTheirCodes) {
	Ref<Image> compressed = image_from(4, 4, false, Image::FORMAT_DXT1, std::vector<uint8_t>(8, 0));
	Ref<Image> empty;
	empty.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(compressed->generate_mipmaps(), ERR_UNAVAILABLE);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"is_compressed()\" is true. Returning: ERR_UNAVAILABLE");
		EXPECT_EQ(capture.reports()[0].message, "Cannot generate mipmaps from compressed image formats.");
		EXPECT_FALSE(compressed->has_mipmaps());
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(empty->generate_mipmaps(), ERR_UNCONFIGURED);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"width == 0 || height == 0\" is true. Returning: ERR_UNCONFIGURED");
		EXPECT_EQ(capture.reports()[0].message, "Cannot generate mipmaps with width or height equal to 0.");
	}
}

// A 2 x 1 float roughness map with its 1 x 1 level set to p_level_value.
Ref<Image> roughness_map(float p_level_value) {
	return image_from(2, 1, true, Image::FORMAT_RF, image_raw<float>({ 0.25f, 0.75f, p_level_value }));
}

Ref<Image> normal_map(std::initializer_list<float> p_rgba) {
	const int pixels = (int)p_rgba.size() / 4;
	return image_from(pixels, 1, false, Image::FORMAT_RGBAF, image_raw<float>(p_rgba));
}

TEST(ImageProcRoughness, SpreadNormalsRaiseTheRoughnessOfTheLevels) {
	// The footprint averages to (0, 0, 0.8).
	const Ref<Image> spread = normal_map({ 0.8f, 0.5f, 1.0f, 1.0f, 0.2f, 0.5f, 1.0f, 1.0f });
	struct Case {
		float old_value;
		float expected;
	};
	for (const Case &c : { Case{ 0.0f, 0.37816459f }, Case{ 0.5f, 0.62690389f } }) {
		Ref<Image> img = roughness_map(c.old_value);
		ASSERT_EQ(img->generate_mipmap_roughness(Image::ROUGHNESS_CHANNEL_R, spread), OK);
		const std::vector<float> v = image_values<float>(img, 1);
		EXPECT_NEAR(v[0], c.expected, 1e-6);
		// The base level never changes.
		EXPECT_EQ(image_values<float>(img, 0), (std::vector<float>{ 0.25f, 0.75f }));
	}

	// Normals that cancel out hit the bound on the added variance.
	Ref<Image> img = roughness_map(0.0f);
	ASSERT_EQ(img->generate_mipmap_roughness(Image::ROUGHNESS_CHANNEL_R, normal_map({ 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f })), OK);
	EXPECT_FLOAT_EQ(image_values<float>(img, 1)[0], 0.4f);
}

TEST(ImageProcRoughness, FlatNormalsKeepEveryLevelExactly) {
	// The normal map has half the size, so level 1 footprints are single
	// normal-map pixels, column 0 and row 0 included.
	std::vector<float> values(16);
	for (int i = 0; i < 16; i++) {
		values[i] = (float)i / 17.0f;
	}
	std::vector<uint8_t> bytes(values.size() * sizeof(float));
	memcpy(bytes.data(), values.data(), bytes.size());
	Ref<Image> img = image_from(4, 4, false, Image::FORMAT_RF, bytes);
	ASSERT_EQ(img->generate_mipmaps(), OK);
	const std::vector<uint8_t> before = image_bytes(img);

	Ref<Image> flat = Image::create_empty(2, 2, false, Image::FORMAT_RGBAF);
	flat->fill(Color(0.5f, 0.5f, 1.0f));
	ASSERT_EQ(img->generate_mipmap_roughness(Image::ROUGHNESS_CHANNEL_R, flat), OK);
	EXPECT_EQ(image_bytes(img), before);
}

TEST(ImageProcRoughness, GrayChannelWritesRedGreenAndBlue) {
	Ref<Image> img = image_from(2, 1, true, Image::FORMAT_RGB8, { 0, 0, 0, 0, 0, 0, 10, 50, 20 });
	ASSERT_EQ(img->generate_mipmap_roughness(Image::ROUGHNESS_CHANNEL_L, normal_map({ 1.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 1.0f })), OK);
	const float old_value = (float)(50 / 255.0);
	const uint8_t expected = (uint8_t)((double)std::sqrt(old_value * old_value + 0.4f * 0.4f) * 255.0);
	EXPECT_EQ(image_level_bytes(img, 1), (std::vector<uint8_t>{ expected, expected, expected }));
}

TEST(ImageProcRoughness, RefusesMissingNormalMapsAndImagesWithoutAChain) {
	Ref<Image> img = roughness_map(0.5f);
	const std::vector<uint8_t> before = image_bytes(img);
	Ref<Image> empty;
	empty.instantiate();
	for (const Ref<Image> &map : { Ref<Image>(), empty }) {
		ErrorCapture capture;
		EXPECT_EQ(img->generate_mipmap_roughness(Image::ROUGHNESS_CHANNEL_R, map), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_normal_map.is_null() || p_normal_map->is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(capture.reports()[0].message, "Must provide a valid normal map for roughness mipmaps");
	}
	EXPECT_EQ(image_bytes(img), before);

	Ref<Image> no_chain = image_from(2, 1, false, Image::FORMAT_RF, image_raw<float>({ 0.25f, 0.75f }));
	ErrorCapture capture;
	EXPECT_EQ(no_chain->generate_mipmap_roughness(Image::ROUGHNESS_CHANNEL_R, normal_map({ 0.5f, 0.5f, 1.0f, 1.0f })), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports().size(), 1u);
}

TEST(ImageProcMipmapChain, SizesCountsAndLastDimensions) {
	struct Case {
		int w, h;
		Image::Format format;
		int mipmaps;
		int64_t size;
		int count;
		int last_w, last_h;
	};
	const Case cases[] = {
		{ 4, 4, Image::FORMAT_RGBA8, -1, 84, 2, 1, 1 },
		{ 4, 4, Image::FORMAT_RGBA8, 0, 64, 0, 2, 2 },
		{ 5, 3, Image::FORMAT_DXT1, -1, 32, 2, 1, 1 },
		{ 8, 8, Image::FORMAT_ASTC_8x8_HDR, 1, 128, 1, 2, 2 },
		{ 8, 8, Image::FORMAT_ASTC_8x8, 1, 32, 1, 2, 2 },
		// A 1 x 1 base ends the whole-chain loop before the outputs are set.
		{ 1, 1, Image::FORMAT_RGBA8, -1, 4, 0, -7, -7 },
	};
	for (const Case &c : cases) {
		int count = -1;
		int last_w = -7;
		int last_h = -7;
		EXPECT_EQ(Image::get_mipmap_chain_size(c.w, c.h, c.format, count, c.mipmaps, &last_w, &last_h), c.size) << c.w << "x" << c.h << " " << c.mipmaps;
		EXPECT_EQ(count, c.count);
		EXPECT_EQ(last_w, c.last_w);
		EXPECT_EQ(last_h, c.last_h);
	}
}

TEST(ImageProcMipmapChain, ClearMipmapsKeepsTheBaseLevel) {
	Ref<Image> img = image_noise(6, 3, true, Image::FORMAT_RGBH);
	const std::vector<uint8_t> base = image_level_bytes(img, 0);
	img->clear_mipmaps();
	EXPECT_FALSE(img->has_mipmaps());
	EXPECT_EQ(image_bytes(img), base);
	img->clear_mipmaps();
	EXPECT_EQ(image_bytes(img), base);
}

} // namespace
