// Colour and channel processing: brightness/contrast/saturation, alpha
// premultiplication and edge fixing, the sRGB curves, RGBE to sRGB, normal
// map packing, bump to normal maps and normal renormalization.

#include "core/io/image.h"

#include "tests/core/io/test_image_proc_helpers.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

TEST(ImageProcAdjustBcs, AdjustsEachPixelInSinglePrecision) {
	struct Case {
		float brightness, contrast, saturation;
		std::vector<uint8_t> in;
		std::vector<uint8_t> expected;
	};
	const std::vector<Case> cases = {
		{ 1, 1, 0, { 200, 100, 50 }, { 116, 116, 116 } },
		{ 1, 2, 1, { 200, 100, 50 }, { 255, 72, 0 } },
		{ 0.5f, 1, 1, { 200, 100, 50 }, { 100, 49, 24 } },
		// The identity is not exact on bytes: the steps and the truncating
		// encoding lose the lowest values.
		{ 1, 1, 1, { 1, 1, 1 }, { 0, 0, 0 } },
		{ 1, 1, 1, { 2, 0, 0 }, { 1, 0, 0 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = image_from(1, 1, false, Image::FORMAT_RGB8, c.in);
		img->adjust_bcs(c.brightness, c.contrast, c.saturation);
		EXPECT_EQ(image_bytes(img), c.expected) << c.brightness << " " << c.contrast << " " << c.saturation;
	}
}

TEST(ImageProcAdjustBcs, EveryLevelChangesAlikeAndAlphaStays) {
	Ref<Image> img = Image::create_empty(4, 2, true, Image::FORMAT_RGBAF);
	img->fill(Color(0.25f, 0.25f, 0.25f, 0.75f));
	img->adjust_bcs(2, 1, 1);
	ASSERT_EQ(img->get_data_size(), Image::get_image_data_size(4, 2, Image::FORMAT_RGBAF, true));
	const Vector<uint8_t> data = img->get_data();
	const float *f = reinterpret_cast<const float *>(data.ptr());
	for (int64_t i = 0; i < data.size() / 4; i++) {
		ASSERT_EQ(f[i], i % 4 == 3 ? 0.75f : 0.5f) << i;
	}
}

TEST(ImageProcAdjustBcs, RefusesCompressedImages) {
	Ref<Image> img = image_from(4, 4, false, Image::FORMAT_DXT1, std::vector<uint8_t>(8, 5));
	ErrorCapture capture;
	img->adjust_bcs(2, 2, 2);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"is_compressed()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Cannot adjust_bcs in compressed image formats.");
	EXPECT_EQ(image_bytes(img), std::vector<uint8_t>(8, 5));
}

TEST(ImageProcAlpha, PremultiplyWorksOnTheBaseLevelOfRgba8Only) {
	Ref<Image> img = image_from(3, 1, false, Image::FORMAT_RGBA8, { 255, 255, 255, 128, 200, 100, 50, 0, 10, 200, 77, 255 });
	ASSERT_EQ(img->generate_mipmaps(), OK);
	const std::vector<uint8_t> mip = image_level_bytes(img, 1);
	img->premultiply_alpha();
	EXPECT_EQ(image_level_bytes(img, 0), (std::vector<uint8_t>{ 128, 128, 128, 128, 0, 0, 0, 0, 10, 200, 77, 255 }));
	EXPECT_EQ(image_level_bytes(img, 1), mip);

	Ref<Image> other = image_from(1, 1, false, Image::FORMAT_RGBA4444, image_raw<uint16_t>({ 0xfff8 }));
	ErrorCapture capture;
	other->premultiply_alpha();
	other->fix_alpha_edges();
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(image_values<uint16_t>(other), (std::vector<uint16_t>{ 0xfff8 }));
}

// An RGBA8 image of transparent black with a few given pixels.
struct Px {
	int x, y;
	uint8_t r, g, b, a;
};

Ref<Image> rgba_with(int p_w, int p_h, std::initializer_list<Px> p_pixels) {
	std::vector<uint8_t> bytes((size_t)p_w * p_h * 4, 0);
	for (const Px &p : p_pixels) {
		uint8_t *px = bytes.data() + (p.y * p_w + p.x) * 4;
		px[0] = p.r;
		px[1] = p.g;
		px[2] = p.b;
		px[3] = p.a;
	}
	return image_from(p_w, p_h, false, Image::FORMAT_RGBA8, bytes);
}

std::vector<uint8_t> pixel_of(const Ref<Image> &p_image, int p_x, int p_y) {
	const std::vector<uint8_t> bytes = image_bytes(p_image);
	const int ps = Image::format_pixel_bytes(p_image->get_format());
	const size_t ofs = (size_t)(p_y * p_image->get_width() + p_x) * ps;
	return std::vector<uint8_t>(bytes.begin() + ofs, bytes.begin() + ofs + ps);
}

TEST(ImageProcAlpha, FixAlphaEdgesTakesTheNearestOpaqueColour) {
	// Red two columns left and blue two rows up are equally near; the upper
	// one is visited first.
	Ref<Image> img = rgba_with(5, 5, { { 0, 2, 255, 0, 0, 255 }, { 2, 0, 0, 0, 255, 255 }, { 2, 2, 9, 9, 9, 0 } });
	img->fix_alpha_edges();
	EXPECT_EQ(pixel_of(img, 2, 2), (std::vector<uint8_t>{ 0, 0, 255, 0 }));

	// Four columns away is inside the window, five is not.
	Ref<Image> row = rgba_with(6, 1, { { 0, 0, 255, 0, 0, 255 }, { 4, 0, 1, 2, 3, 0 }, { 5, 0, 1, 2, 3, 0 } });
	row->fix_alpha_edges();
	EXPECT_EQ(pixel_of(row, 4, 0), (std::vector<uint8_t>{ 255, 0, 0, 0 }));
	EXPECT_EQ(pixel_of(row, 5, 0), (std::vector<uint8_t>{ 1, 2, 3, 0 }));

	// Alpha 19 is fixed; alpha 20 is a source and stays as it is.
	Ref<Image> edge = rgba_with(2, 1, { { 0, 0, 0, 255, 0, 20 }, { 1, 0, 7, 7, 7, 19 } });
	edge->fix_alpha_edges();
	EXPECT_EQ(image_bytes(edge), (std::vector<uint8_t>{ 0, 255, 0, 20, 0, 255, 0, 19 }));
}

TEST(ImageProcAlpha, FixAlphaEdgesReachesFourPixelsAndLeavesSharersAlone) {
	Ref<Image> img = rgba_with(9, 1, { { 0, 0, 50, 60, 70, 255 } });
	Ref<Image> sharer = img->duplicate();
	img->fix_alpha_edges();
	for (int x = 1; x <= 4; x++) {
		EXPECT_EQ(pixel_of(img, x, 0), (std::vector<uint8_t>{ 50, 60, 70, 0 })) << x;
	}
	for (int x = 5; x <= 8; x++) {
		EXPECT_EQ(pixel_of(img, x, 0), (std::vector<uint8_t>{ 0, 0, 0, 0 })) << x;
	}
	EXPECT_EQ(pixel_of(sharer, 1, 0), (std::vector<uint8_t>{ 0, 0, 0, 0 }));
}

TEST(ImageProcSrgb, CurvesAreTablesOverColourBytes) {
	Ref<Image> img = image_from(2, 1, false, Image::FORMAT_RGBA8, { 128, 200, 255, 128, 0, 12, 13, 7 });
	img->srgb_to_linear();
	EXPECT_EQ(image_bytes(img), (std::vector<uint8_t>{ 55, 147, 255, 128, 0, 0, 1, 7 }));

	Ref<Image> lin = image_from(4, 1, false, Image::FORMAT_RGB8, { 55, 128, 1, 50, 255, 0, 0, 0, 0, 0, 0, 0 });
	lin->linear_to_srgb();
	EXPECT_EQ(image_bytes(lin), (std::vector<uint8_t>{ 127, 187, 12, 122, 255, 0, 0, 0, 0, 0, 0, 0 }));

	// Every level is converted.
	Ref<Image> mipmapped = image_from(2, 2, false, Image::FORMAT_RGB8, std::vector<uint8_t>(12, 128));
	ASSERT_EQ(mipmapped->generate_mipmaps(), OK);
	mipmapped->srgb_to_linear();
	EXPECT_EQ(image_bytes(mipmapped), std::vector<uint8_t>(15, 55));
}

TEST(ImageProcSrgb, OtherFormatsAreRefusedAndEmptyImagesIgnored) {
	Ref<Image> l8 = image_from(1, 1, false, Image::FORMAT_L8, { 128 });
	Ref<Image> empty;
	empty.instantiate();
	{
		ErrorCapture capture;
		l8->srgb_to_linear();
		l8->linear_to_srgb();
		ASSERT_EQ(capture.reports().size(), 2u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"format != FORMAT_RGB8 && format != FORMAT_RGBA8\" is true.");
		EXPECT_EQ(capture.reports()[1].function, "linear_to_srgb");
		EXPECT_EQ(image_bytes(l8), (std::vector<uint8_t>{ 128 }));
	}
	ErrorCapture capture;
	empty->srgb_to_linear();
	empty->linear_to_srgb();
	EXPECT_TRUE(empty->rgbe_to_srgb().is_null());
	EXPECT_TRUE(capture.reports().empty());
}

TEST(ImageProcRgbe, ConvertsToSrgbBytes) {
	Ref<Image> img = Image::create_empty(3, 1, false, Image::FORMAT_RGBE9995);
	img->set_pixel(0, 0, Color(1, 0.5f, 0.25f));
	img->set_pixel(1, 0, Color(2, 0, 0));
	img->set_pixel(2, 0, Color(0.001f, 0, 0));
	const Ref<Image> out = img->rgbe_to_srgb();
	ASSERT_TRUE(out.is_valid());
	EXPECT_EQ(out->get_format(), Image::FORMAT_RGB8);
	EXPECT_FALSE(out->has_mipmaps());
	const std::vector<uint8_t> bytes = image_bytes(out);
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3), (std::vector<uint8_t>{ 255, 187, 136 }));
	// 2 is beyond the byte range; a tiny value takes the linear segment.
	EXPECT_EQ(bytes[3], 255);
	const float tiny = img->get_pixel(2, 0).r;
	ASSERT_LT(tiny, 0.0031308f);
	EXPECT_EQ(bytes[6], (uint8_t)((double)(tiny * 12.92f) * 255.0));
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBE9995);

	ASSERT_EQ(img->generate_mipmaps(), OK);
	const Ref<Image> with_chain = img->rgbe_to_srgb();
	EXPECT_TRUE(with_chain->has_mipmaps());
	EXPECT_EQ(with_chain->get_data_size(), Image::get_image_data_size(3, 1, Image::FORMAT_RGB8, true));
}

TEST(ImageProcRgbe, OtherFormatsGiveANullImage) {
	Ref<Image> img = image_from(1, 1, false, Image::FORMAT_RGBH, image_raw<uint16_t>({ 0x3c00, 0x3c00, 0x3c00 }));
	ErrorCapture capture;
	EXPECT_TRUE(img->rgbe_to_srgb().is_null());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"format != FORMAT_RGBE9995\" is true. Returning: Ref<Image>()");
}

TEST(ImageProcNormalMaps, XyPackingKeepsGreenAsLuminanceAndRedAsAlpha) {
	Ref<Image> rgb = image_from(1, 1, false, Image::FORMAT_RGB8, { 10, 200, 30 });
	rgb->normal_map_to_xy();
	EXPECT_EQ(rgb->get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(image_bytes(rgb), (std::vector<uint8_t>{ 200, 10 }));

	Ref<Image> rgba = image_from(2, 1, false, Image::FORMAT_RGBA8, { 10, 200, 30, 40, 0, 255, 0, 255 });
	ASSERT_EQ(rgba->generate_mipmaps(), OK);
	rgba->normal_map_to_xy();
	EXPECT_EQ(rgba->get_format(), Image::FORMAT_LA8);
	EXPECT_TRUE(rgba->has_mipmaps());
	EXPECT_EQ(image_level_bytes(rgba, 0), (std::vector<uint8_t>{ 200, 10, 255, 0 }));
	EXPECT_EQ(image_level_bytes(rgba, 1), (std::vector<uint8_t>{ 228, 5 }));
}

TEST(ImageProcNormalMaps, XyPackingRefusesCompressedImages) {
	Ref<Image> img = image_from(4, 4, false, Image::FORMAT_DXT1, std::vector<uint8_t>(8, 5));
	ErrorCapture capture;
	img->normal_map_to_xy();
	EXPECT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(img->get_format(), Image::FORMAT_DXT1);
	EXPECT_EQ(image_bytes(img), std::vector<uint8_t>(8, 5));
}

std::vector<uint8_t> bump_to_normal(int p_w, int p_h, std::initializer_list<float> p_heights, float p_scale = 1.0f) {
	Ref<Image> img = image_from(p_w, p_h, false, Image::FORMAT_RF, image_raw<float>(p_heights));
	img->bump_map_to_normal_map(p_scale);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	return image_bytes(img);
}

TEST(ImageProcNormalMaps, BumpMapSlopesBecomeNormalsAndTheEdgesWrap) {
	EXPECT_EQ(bump_to_normal(2, 2, { 0.3f, 0.3f, 0.3f, 0.3f }), (std::vector<uint8_t>{ 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255, 127, 127, 255, 255 }));
	// The rightmost pixel's right neighbour is the leftmost one.
	EXPECT_EQ(bump_to_normal(3, 1, { 0.0f, 0.5f, 0.5f }), (std::vector<uint8_t>{ 70, 127, 241, 255, 127, 127, 255, 255, 184, 127, 241, 255 }));
	// The bottom row's lower neighbour is the top row.
	EXPECT_EQ(bump_to_normal(1, 3, { 0.5f, 0.0f, 0.0f }), (std::vector<uint8_t>{ 127, 70, 241, 255, 127, 127, 255, 255, 127, 184, 241, 255 }));
	// The scale multiplies the slope.
	EXPECT_EQ(bump_to_normal(2, 1, { 0.0f, 0.25f }, 2.0f), (std::vector<uint8_t>{ 70, 127, 241, 255, 184, 127, 241, 255 }));
}

TEST(ImageProcNormalMaps, BumpMapDropsMipmapsAndConvertsOtherFormats) {
	Ref<Image> img = Image::create_empty(4, 4, true, Image::FORMAT_RGB8);
	img->fill(Color(0.5f, 0.1f, 0.9f));
	img->bump_map_to_normal_map();
	EXPECT_FALSE(img->has_mipmaps());
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	const std::vector<uint8_t> bytes = image_bytes(img);
	ASSERT_EQ(bytes.size(), 64u);
	EXPECT_EQ(pixel_of(img, 3, 3), (std::vector<uint8_t>{ 127, 127, 255, 255 }));

	const float nan = std::numeric_limits<float>::quiet_NaN();
	ErrorCapture capture;
	EXPECT_EQ(bump_to_normal(1, 1, { nan }), (std::vector<uint8_t>{ 127, 127, 127, 255 }));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Vector3 cannot be normalized, the elements must be finite. Making (0, 0, 0) as a fallback.");
}

TEST(ImageProcNormalMaps, BumpMapRefusals) {
	Ref<Image> compressed = image_from(4, 4, true, Image::FORMAT_DXT1, std::vector<uint8_t>((size_t)Image::get_image_data_size(4, 4, Image::FORMAT_DXT1, true), 1));
	Ref<Image> empty;
	empty.instantiate();
	ErrorCapture capture;
	compressed->bump_map_to_normal_map();
	empty->bump_map_to_normal_map();
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"is_compressed()\" is true.");
	EXPECT_EQ(capture.reports()[1].error, "Parameter \"rp\" is null.");
	EXPECT_TRUE(compressed->has_mipmaps());
	EXPECT_EQ(compressed->get_format(), Image::FORMAT_DXT1);
}

TEST(ImageProcNormalMaps, NormalizeBringsNormalsBackToUnitLength) {
	Ref<Image> img = image_from(4, 1, false, Image::FORMAT_RGB8, { 128, 128, 255, 255, 128, 128, 128, 128, 128, 0, 0, 0 });
	img->normalize();
	EXPECT_EQ(image_bytes(img), (std::vector<uint8_t>{ 127, 127, 254, 254, 127, 127, 201, 201, 201, 53, 53, 53 }));
}

TEST(ImageProcNormalMaps, NormalizeRebuildsTheChainWithRenormalization) {
	Ref<Image> img = image_noise(4, 4, true, Image::FORMAT_RGBA8);
	img->normalize();
	EXPECT_TRUE(img->has_mipmaps());
	Ref<Image> expected = img->duplicate();
	expected->clear_mipmaps();
	ASSERT_EQ(expected->generate_mipmaps(true), OK);
	EXPECT_EQ(image_bytes(img), image_bytes(expected));

	Ref<Image> plain = image_noise(4, 4, false, Image::FORMAT_RGB8);
	plain->normalize();
	EXPECT_FALSE(plain->has_mipmaps());
}

} // namespace
