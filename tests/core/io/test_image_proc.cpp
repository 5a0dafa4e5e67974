// Resizing: the resampling kernels (through Image::resize), trilinear level
// selection and mixing, the packed-format round trip, resize_to_po2,
// shrink_x2 and the checks with their reports.

#include "core/io/image.h"

#include "tests/core/io/test_image_proc_helpers.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> resized_row(const std::vector<uint8_t> &p_row, int p_width, Image::Interpolation p_interpolation) {
	Ref<Image> img = image_from((int)p_row.size(), 1, false, Image::FORMAT_L8, p_row);
	img->resize(p_width, 1, p_interpolation);
	EXPECT_EQ(img->get_width(), p_width);
	return image_bytes(img);
}

TEST(ImageProcResample, NearestPicksTheSourcePixelUnderEachCentre) {
	struct Case {
		int from;
		int to;
		std::vector<uint8_t> expected;
	};
	const std::vector<Case> cases = {
		{ 4, 2, { 1, 3 } },
		{ 2, 4, { 0, 0, 1, 1 } },
		{ 5, 3, { 0, 2, 4 } },
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> row;
		for (int i = 0; i < c.from; i++) {
			row.push_back((uint8_t)i);
		}
		EXPECT_EQ(resized_row(row, c.to, Image::INTERPOLATE_NEAREST), c.expected) << c.from << " -> " << c.to;
	}
}

TEST(ImageProcResample, BilinearU8IsExactFixedPoint) {
	EXPECT_EQ(resized_row({ 0, 255 }, 4, Image::INTERPOLATE_BILINEAR), (std::vector<uint8_t>{ 0, 63, 191, 255 }));
	EXPECT_EQ(resized_row({ 0, 255 }, 3, Image::INTERPOLATE_BILINEAR), (std::vector<uint8_t>{ 0, 127, 255 }));
	EXPECT_EQ(resized_row({ 10, 20, 30, 40 }, 2, Image::INTERPOLATE_BILINEAR), (std::vector<uint8_t>{ 15, 35 }));

	// Vertically too, with several channels filtered on their own.
	Ref<Image> img = image_from(1, 2, false, Image::FORMAT_RG8, { 0, 200, 255, 100 });
	img->resize(1, 4, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(image_bytes(img), (std::vector<uint8_t>{ 0, 200, 63, 175, 191, 125, 255, 100 }));
}

TEST(ImageProcResample, BilinearU16TruncatesAndFloatInterpolates) {
	Ref<Image> u16 = image_from(2, 1, false, Image::FORMAT_R16, image_raw<uint16_t>({ 0, 1 }));
	u16->resize(3, 1, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(image_values<uint16_t>(u16), (std::vector<uint16_t>{ 0, 0, 1 }));

	Ref<Image> f = image_from(2, 1, false, Image::FORMAT_RF, image_raw<float>({ 0.0f, 1.0f }));
	f->resize(4, 1, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(image_values<float>(f), (std::vector<float>{ 0.0f, 0.25f, 0.75f, 1.0f }));
}

TEST(ImageProcResample, CubicEnlargementOfOnePixelFollowsTheTruncatedCoordinates) {
	Ref<Image> img = image_from(1, 1, false, Image::FORMAT_L8, { 100 });
	img->resize(4, 4, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(image_bytes(img), (std::vector<uint8_t>{ 109, 105, 104, 104, 105, 101, 101, 101, 104, 101, 100, 100, 104, 101, 100, 100 }));
}

TEST(ImageProcResample, CubicClampsOvershootInsteadOfWrapping) {
	const std::vector<uint8_t> out = resized_row({ 0, 0, 0, 255, 255, 255 }, 17, Image::INTERPOLATE_CUBIC);
	// A wrapped overshoot would break the rising edge.
	for (size_t i = 1; i < out.size(); i++) {
		EXPECT_LE(out[i - 1], out[i]) << i;
	}
	EXPECT_EQ(out.front(), 0);
	EXPECT_EQ(out.back(), 255);
}

TEST(ImageProcResample, HalfResultsSaturateToInfinity) {
	// 65504 is the largest half; the cubic overshoot of an enlarged pixel
	// goes past 65536.
	Ref<Image> img = image_from(1, 1, false, Image::FORMAT_RH, image_raw<uint16_t>({ 0x7bff }));
	img->resize(4, 4, Image::INTERPOLATE_CUBIC);
	const std::vector<uint16_t> v = image_values<uint16_t>(img);
	EXPECT_EQ(v[0], 0x7c00);
	EXPECT_EQ(v[15], 0x7bff);
}

TEST(ImageProcResample, LanczosKeepsAConstantImageConstant) {
	// Integer channels come back exactly: every sum is divided by its weight
	// total and rounded.
	for (Image::Format format : { Image::FORMAT_RGBA8, Image::FORMAT_RGBA16 }) {
		Ref<Image> img = Image::create_empty(7, 5, false, format);
		img->fill(Color(0.2f, 0.6f, 1.0f, 0.4f));
		const std::vector<uint8_t> all = image_bytes(img);
		const std::vector<uint8_t> pixel(all.begin(), all.begin() + Image::format_pixel_bytes(format));
		for (const Size2i size : { Size2i(3, 9), Size2i(20, 2) }) {
			Ref<Image> copy = img->duplicate();
			copy->resize(size.x, size.y, Image::INTERPOLATE_LANCZOS);
			const std::vector<uint8_t> out = image_bytes(copy);
			ASSERT_EQ(out.size(), pixel.size() * size.x * size.y);
			for (size_t i = 0; i < out.size(); i++) {
				ASSERT_EQ(out[i], pixel[i % pixel.size()]) << Image::get_format_name(format).to_utf8().get_data() << " byte " << i;
			}
		}
	}
	// Float channels only up to the rounding of the sums.
	Ref<Image> f = Image::create_empty(7, 5, false, Image::FORMAT_RGF);
	f->fill(Color(0.6f, 1000.0f, 0, 0));
	f->resize(3, 11, Image::INTERPOLATE_LANCZOS);
	const std::vector<float> values = image_values<float>(f);
	ASSERT_EQ(values.size(), 3u * 11 * 2);
	for (size_t i = 0; i < values.size(); i += 2) {
		EXPECT_NEAR(values[i], 0.6f, 1e-6f) << i;
		EXPECT_NEAR(values[i + 1], 1000.0f, 1e-3f) << i;
	}
}

TEST(ImageProcResample, LanczosReductionAveragesAlternatingColumns) {
	// A fine 0/255 stripe pattern halved is a mid grey away from the borders.
	std::vector<uint8_t> row;
	for (int i = 0; i < 64; i++) {
		row.push_back(i % 2 ? 255 : 0);
	}
	const std::vector<uint8_t> out = resized_row(row, 32, Image::INTERPOLATE_LANCZOS);
	for (int i = 4; i < 28; i++) {
		EXPECT_NEAR(out[i], 128, 2) << i;
	}
}

TEST(ImageProcResize, SameSizeChangesNothing) {
	Ref<Image> img = image_from(2, 1, false, Image::FORMAT_RGBA4444, image_raw<uint16_t>({ 0x1234, 0xfedc }));
	const uint8_t *before = img->ptr();
	img->resize(2, 1, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA4444);
	EXPECT_EQ(img->ptr(), before);
	EXPECT_EQ(image_values<uint16_t>(img), (std::vector<uint16_t>{ 0x1234, 0xfedc }));
}

TEST(ImageProcResize, PackedFormatsComeBackInTheirOwnFormat) {
	struct Case {
		Image::Format format;
		Color color;
	};
	for (const Case &c : { Case{ Image::FORMAT_RGBA4444, Color(1, 0, 1, 1) }, Case{ Image::FORMAT_RGB565, Color(1, 1, 0) }, Case{ Image::FORMAT_RGBE9995, Color(1, 0.5f, 0.25f) } }) {
		Ref<Image> img = Image::create_empty(2, 2, true, c.format);
		img->fill(c.color);
		const std::vector<uint8_t> all = image_bytes(img);
		const std::vector<uint8_t> texel(all.begin(), all.begin() + Image::format_pixel_bytes(c.format));
		img->resize(5, 3, Image::INTERPOLATE_BILINEAR);
		EXPECT_EQ(img->get_format(), c.format);
		EXPECT_EQ(img->get_size(), Size2i(5, 3));
		EXPECT_TRUE(img->has_mipmaps());
		EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(5, 3, c.format, true));
		// Colours that survive the round trip exactly stay exactly.
		const std::vector<uint8_t> out = image_bytes(img);
		for (size_t i = 0; i < out.size(); i++) {
			ASSERT_EQ(out[i], texel[i % texel.size()]) << Image::get_format_name(c.format).to_utf8().get_data() << " byte " << i;
		}
	}
}

TEST(ImageProcResize, TrilinearWithoutMipmapsIsBilinear) {
	Ref<Image> a = image_noise(37, 23, false, Image::FORMAT_RGB8);
	Ref<Image> b = a->duplicate();
	a->resize(13, 9, Image::INTERPOLATE_TRILINEAR);
	b->resize(13, 9, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(image_bytes(a), image_bytes(b));
	EXPECT_FALSE(a->has_mipmaps());
}

TEST(ImageProcResize, TrilinearAtHalfSizeReadsTheFirstLevel) {
	Ref<Image> img = image_noise(256, 256, true, Image::FORMAT_L8);
	const std::vector<uint8_t> level1 = image_level_bytes(img, 1);
	img->resize(128, 128, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(image_level_bytes(img, 0), level1);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(128, 128, Image::FORMAT_L8, true));
}

// The trilinear result from two levels, built from the levels resized on
// their own and mixed with the weight W.
std::vector<uint8_t> expected_trilinear(const Ref<Image> &p_source, int p_fine, int p_coarse, int p_width, int p_height, int p_weight) {
	Ref<Image> fine = p_source->extract_mipmap_level(p_fine);
	Ref<Image> coarse = p_source->extract_mipmap_level(p_coarse);
	fine->resize(p_width, p_height, Image::INTERPOLATE_BILINEAR);
	coarse->resize(p_width, p_height, Image::INTERPOLATE_BILINEAR);
	const std::vector<uint8_t> f = image_bytes(fine);
	const std::vector<uint8_t> c = image_bytes(coarse);
	std::vector<uint8_t> out(f.size());
	for (size_t i = 0; i < f.size(); i++) {
		out[i] = (uint8_t)((c[i] * (256 - p_weight) + f[i] * p_weight) >> 8);
	}
	return out;
}

TEST(ImageProcResize, TrilinearMixesTwoLevels) {
	struct Case {
		int src_w, src_h, dst_w, dst_h, fine, coarse, weight;
	};
	const Case cases[] = {
		{ 256, 256, 100, 100, 1, 2, 164 },
		// Wider but much lower: the average ratio is below 1.
		{ 256, 128, 300, 40, 0, 1, 145 },
	};
	for (const Case &c : cases) {
		Ref<Image> img = image_noise(c.src_w, c.src_h, true, Image::FORMAT_RGBA8, 7);
		const std::vector<uint8_t> expected = expected_trilinear(img, c.fine, c.coarse, c.dst_w, c.dst_h, c.weight);
		img->resize(c.dst_w, c.dst_h, Image::INTERPOLATE_TRILINEAR);
		EXPECT_EQ(image_level_bytes(img, 0), expected) << c.dst_w << "x" << c.dst_h;
		EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(c.dst_w, c.dst_h, Image::FORMAT_RGBA8, true));
	}
}

TEST(ImageProcResize, TrilinearEnlargementReadsTheBaseLevel) {
	Ref<Image> a = image_noise(16, 16, true, Image::FORMAT_RGBAF);
	Ref<Image> b = a->duplicate();
	a->resize(20, 40, Image::INTERPOLATE_TRILINEAR);
	b->resize(20, 40, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(image_bytes(a), image_bytes(b));
}

TEST(ImageProcResize, UnknownInterpolationGivesZeroPixels) {
	Ref<Image> img = Image::create_empty(4, 4, true, Image::FORMAT_RGB565);
	img->fill(Color(1, 1, 1));
	img->resize(3, 2, (Image::Interpolation)7);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGB565);
	EXPECT_TRUE(img->has_mipmaps());
	const std::vector<uint8_t> out = image_bytes(img);
	EXPECT_EQ(out.size(), (size_t)Image::get_image_data_size(3, 2, Image::FORMAT_RGB565, true));
	EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0));
}

TEST(ImageProcResize, ResultKeepsTheMipmapFlagAndOthersKeepTheirBuffer) {
	Ref<Image> plain = image_noise(9, 7, false, Image::FORMAT_RG8);
	const std::vector<uint8_t> before = image_bytes(plain);
	Ref<Image> sharer = plain->duplicate();
	plain->resize(4, 14);
	EXPECT_FALSE(plain->has_mipmaps());
	EXPECT_EQ(plain->get_data_size(), 4 * 14 * 2);
	EXPECT_EQ(image_bytes(sharer), before);
}

TEST(ImageProcResize, ChecksReportInOrder) {
	struct Case {
		Ref<Image> image;
		int w, h;
		std::string condition;
		std::string message;
	};
	Ref<Image> empty;
	empty.instantiate();
	const Ref<Image> compressed = image_from(4, 4, false, Image::FORMAT_DXT1, std::vector<uint8_t>(8, 0));
	const Ref<Image> rgba = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	const std::vector<Case> cases = {
		{ empty, 0, 0, "Condition \"data.is_empty()\" is true.", "Cannot resize image before creating it, use set_data() first." },
		{ compressed, 8, 8, "Condition \"is_compressed()\" is true.", "Cannot resize in compressed image formats." },
		{ rgba, 0, 10, "Condition \"p_width <= 0\" is true.", "Image width must be greater than 0." },
		{ rgba, 10, -1, "Condition \"p_height <= 0\" is true.", "Image height must be greater than 0." },
		{ rgba, 16777217, 1, "Condition \"p_width > MAX_WIDTH\" is true.", "Image width cannot be greater than 16777216 pixels." },
		{ rgba, 1, 16777217, "Condition \"p_height > MAX_HEIGHT\" is true.", "Image height cannot be greater than 16777216 pixels." },
		{ rgba, 65536, 65536, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for image, maximum is 268435456 pixels." },
		{ rgba, 16384, 16385, "Condition \"p_width * p_height > MAX_PIXELS\" is true.", "Too many pixels for image, maximum is 268435456 pixels." },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> before = image_bytes(c.image);
		const Size2i size = c.image->get_size();
		ErrorCapture capture;
		c.image->resize(c.w, c.h);
		ASSERT_EQ(capture.reports().size(), 1u) << c.message;
		EXPECT_EQ(capture.reports()[0].function, "resize");
		EXPECT_EQ(capture.reports()[0].error, c.condition);
		EXPECT_EQ(capture.reports()[0].message, c.message);
		EXPECT_EQ(c.image->get_size(), size);
		EXPECT_EQ(image_bytes(c.image), before);
	}
}

TEST(ImageProcResizeToPo2, RoundsEachSideUp) {
	struct Case {
		int w, h;
		bool square;
		Size2i expected;
	};
	const Case cases[] = {
		{ 100, 60, false, Size2i(128, 64) },
		{ 100, 60, true, Size2i(128, 128) },
		{ 64, 64, false, Size2i(64, 64) },
		{ 64, 32, true, Size2i(64, 64) },
		{ 1, 3, false, Size2i(1, 4) },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_empty(c.w, c.h, false, Image::FORMAT_L8);
		img->resize_to_po2(c.square);
		EXPECT_EQ(img->get_size(), c.expected) << c.w << "x" << c.h;
	}
}

TEST(ImageProcResizeToPo2, EmptyStaysEmptyAndCompressedIsRefused) {
	Ref<Image> empty;
	empty.instantiate();
	{
		ErrorCapture capture;
		empty->resize_to_po2(true);
		EXPECT_TRUE(capture.reports().empty());
		EXPECT_TRUE(empty->is_empty());
	}
	Ref<Image> compressed = image_from(4, 4, false, Image::FORMAT_DXT5, std::vector<uint8_t>(16, 0));
	ErrorCapture capture;
	compressed->resize_to_po2();
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"is_compressed()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Cannot resize in compressed image formats.");
}

TEST(ImageProcShrink, WithoutMipmapsAveragesEachBlockAndDropsOddEdges) {
	// 5 x 3: column 4 and row 2 are dropped.
	Ref<Image> img = image_from(5, 3, false, Image::FORMAT_L8, { 0, 4, 8, 12, 200, 1, 3, 9, 11, 200, 250, 250, 250, 250, 250 });
	img->shrink_x2();
	EXPECT_EQ(img->get_size(), Size2i(2, 1));
	EXPECT_EQ(image_bytes(img), (std::vector<uint8_t>{ 2, 10 }));
	EXPECT_FALSE(img->has_mipmaps());

	// Float channels average without rounding.
	Ref<Image> f = image_from(2, 2, false, Image::FORMAT_RF, image_raw<float>({ 1.0f, 2.0f, 3.0f, 5.0f }));
	f->shrink_x2();
	EXPECT_EQ(image_values<float>(f), (std::vector<float>{ 2.75f }));
}

TEST(ImageProcShrink, WithMipmapsDropsTheBaseLevel) {
	Ref<Image> img = image_noise(1, 8, true, Image::FORMAT_RGBA8);
	const std::vector<uint8_t> level1 = image_level_bytes(img, 1);
	const Vector<uint8_t> data = img->get_data();
	img->shrink_x2();
	EXPECT_EQ(img->get_size(), Size2i(1, 4));
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(image_bytes(img), std::vector<uint8_t>(data.ptr() + 32, data.ptr() + data.size()));
	EXPECT_EQ(image_level_bytes(img, 0), level1);

	// The branch takes block-compressed images as they are.
	Ref<Image> dxt = image_from(8, 8, true, Image::FORMAT_DXT1, std::vector<uint8_t>((size_t)Image::get_image_data_size(8, 8, Image::FORMAT_DXT1, true), 3));
	dxt->shrink_x2();
	EXPECT_EQ(dxt->get_size(), Size2i(4, 4));
	EXPECT_EQ(dxt->get_data_size(), Image::get_image_data_size(4, 4, Image::FORMAT_DXT1, true));
}

TEST(ImageProcShrink, RefusalsLeaveTheImageAlone) {
	struct Case {
		Ref<Image> image;
		std::string error;
	};
	Ref<Image> empty;
	empty.instantiate();
	const std::vector<Case> cases = {
		{ empty, "Condition \"data.is_empty()\" is true." },
		{ image_from(1, 8, false, Image::FORMAT_L8, std::vector<uint8_t>(8, 1)), "Condition \"data.is_empty() || new_data.is_empty()\" is true." },
		{ image_from(4, 4, false, Image::FORMAT_DXT1, std::vector<uint8_t>(8, 1)), "Condition \"is_compressed()\" is true." },
		{ image_from(1, 1, true, Image::FORMAT_L8, { 9 }), "Index p_mipmap = 1 is out of bounds (get_mipmap_count() + 1 = 1)." },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> before = image_bytes(c.image);
		const Size2i size = c.image->get_size();
		ErrorCapture capture;
		c.image->shrink_x2();
		ASSERT_EQ(capture.reports().size(), 1u) << c.error;
		EXPECT_EQ(capture.reports()[0].error, c.error);
		EXPECT_EQ(c.image->get_size(), size);
		EXPECT_EQ(image_bytes(c.image), before);
	}
}

} // namespace
