// Geometry and rectangle copies: crop, quarter and half turns, flips, the
// used rectangle, regions, blits and blends.

#include "core/io/image.h"

#include "tests/core/io/test_image_proc_helpers.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The byte images below use one byte per pixel, so the bytes read as the
// pixels' labels.
Ref<Image> labels(int p_w, int p_h, const std::vector<uint8_t> &p_pixels) {
	return image_from(p_w, p_h, false, Image::FORMAT_L8, p_pixels);
}

std::vector<uint8_t> seq(int p_count, uint8_t p_first = 1) {
	std::vector<uint8_t> v;
	for (int i = 0; i < p_count; i++) {
		v.push_back((uint8_t)(p_first + i));
	}
	return v;
}

TEST(ImageProcCrop, WholeImageAtOriginChangesNothing) {
	Ref<Image> img = image_noise(4, 4, true, Image::FORMAT_RGBA8);
	const uint8_t *before = img->ptr();
	img->crop(4, 4);
	img->crop_from_point(0, 0, 4, 4);
	EXPECT_EQ(img->ptr(), before);
	EXPECT_TRUE(img->has_mipmaps());
}

TEST(ImageProcCrop, WindowBeyondTheImageIsZeroFilled) {
	Ref<Image> img = labels(4, 4, seq(16));
	img->crop_from_point(2, 2, 4, 4);
	EXPECT_EQ(img->get_size(), Size2i(4, 4));
	EXPECT_EQ(image_bytes(img), (std::vector<uint8_t>{ 11, 12, 0, 0, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));

	Ref<Image> smaller = labels(4, 3, seq(12));
	smaller->crop_from_point(1, 1, 2, 2);
	EXPECT_EQ(image_bytes(smaller), (std::vector<uint8_t>{ 6, 7, 10, 11 }));
}

TEST(ImageProcCrop, MipmapsAreRebuiltForTheNewSize) {
	Ref<Image> img = image_noise(8, 8, true, Image::FORMAT_RGB8);
	img->crop(5, 3);
	EXPECT_TRUE(img->has_mipmaps());
	Ref<Image> expected = img->duplicate();
	expected->clear_mipmaps();
	ASSERT_EQ(expected->generate_mipmaps(), OK);
	EXPECT_EQ(image_bytes(img), image_bytes(expected));
}

TEST(ImageProcCrop, ChecksReportInOrder) {
	struct Case {
		int x, y, w, h;
		std::string message;
	};
	const std::vector<Case> cases = {
		{ -1, 0, 1, 1, "Start x position cannot be smaller than 0." },
		{ 0, -1, 1, 1, "Start y position cannot be smaller than 0." },
		{ 0, 0, 0, 1, "Width of image must be greater than 0." },
		{ 0, 0, 1, -3, "Height of image must be greater than 0." },
		{ 1, 0, 16777216, 1, "End x position cannot be greater than 16777216." },
		{ 0, 16777216, 1, 1, "End y position cannot be greater than 16777216." },
		// The sums are unsigned: they cannot wrap below the limit.
		{ 2147483647, 0, 2147483647, 1, "End x position cannot be greater than 16777216." },
	};
	Ref<Image> img = labels(2, 2, seq(4));
	for (const Case &c : cases) {
		ErrorCapture capture;
		img->crop_from_point(c.x, c.y, c.w, c.h);
		ASSERT_EQ(capture.reports().size(), 1u) << c.message;
		EXPECT_EQ(capture.reports()[0].message, c.message);
		EXPECT_EQ(image_bytes(img), seq(4));
	}
	Ref<Image> compressed = image_from(4, 4, false, Image::FORMAT_DXT1, std::vector<uint8_t>(8, 0));
	ErrorCapture capture;
	compressed->crop(2, 2);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Cannot crop in compressed image formats.");
}

TEST(ImageProcRotate, QuarterTurnsMoveThePixelsAround) {
	// a b c
	// d e f
	Ref<Image> cw = labels(3, 2, { 'a', 'b', 'c', 'd', 'e', 'f' });
	cw->rotate_90(CLOCKWISE);
	EXPECT_EQ(cw->get_size(), Size2i(2, 3));
	EXPECT_EQ(image_bytes(cw), (std::vector<uint8_t>{ 'd', 'a', 'e', 'b', 'f', 'c' }));

	Ref<Image> ccw = labels(3, 2, { 'a', 'b', 'c', 'd', 'e', 'f' });
	ccw->rotate_90(COUNTERCLOCKWISE);
	EXPECT_EQ(image_bytes(ccw), (std::vector<uint8_t>{ 'c', 'f', 'b', 'e', 'a', 'd' }));

	Ref<Image> square = labels(3, 3, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i' });
	square->rotate_90(CLOCKWISE);
	EXPECT_EQ(image_bytes(square), (std::vector<uint8_t>{ 'g', 'd', 'a', 'h', 'e', 'b', 'i', 'f', 'c' }));
}

// Pixel (x, y) of a w x h image turned clockwise comes from old pixel
// (y, h - 1 - x); the other direction and the half turn likewise.
std::vector<uint8_t> reference_turn(const std::vector<uint8_t> &p_bytes, int p_w, int p_h, int p_ps, int p_kind) {
	std::vector<uint8_t> out(p_bytes.size());
	const int new_w = p_kind == 2 ? p_w : p_h;
	const int new_h = p_kind == 2 ? p_h : p_w;
	for (int y = 0; y < new_h; y++) {
		for (int x = 0; x < new_w; x++) {
			int ox, oy;
			if (p_kind == 0) {
				ox = y;
				oy = p_h - 1 - x;
			} else if (p_kind == 1) {
				ox = p_w - 1 - y;
				oy = x;
			} else {
				ox = p_w - 1 - x;
				oy = p_h - 1 - y;
			}
			memcpy(out.data() + (y * new_w + x) * p_ps, p_bytes.data() + (oy * p_w + ox) * p_ps, p_ps);
		}
	}
	return out;
}

TEST(ImageProcRotate, MatchesTheMappingForEverySizeAndPixelSize) {
	const Image::Format formats[] = { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8, Image::FORMAT_RGBH, Image::FORMAT_RGBAH, Image::FORMAT_RGBF, Image::FORMAT_RGBAF };
	const Size2i sizes[] = { Size2i(1, 1), Size2i(1, 7), Size2i(6, 1), Size2i(4, 4), Size2i(5, 5), Size2i(5, 3), Size2i(7, 4), Size2i(12, 18), Size2i(31, 17) };
	for (Image::Format format : formats) {
		const int ps = Image::format_pixel_bytes(format);
		for (const Size2i size : sizes) {
			const Ref<Image> original = image_noise(size.x, size.y, false, format, (uint32_t)(size.x * 31 + size.y));
			const std::vector<uint8_t> start = image_bytes(original);
			for (int kind = 0; kind < 3; kind++) {
				Ref<Image> img = original->duplicate();
				if (kind == 2) {
					img->rotate_180();
				} else {
					img->rotate_90(kind == 0 ? CLOCKWISE : COUNTERCLOCKWISE);
				}
				ASSERT_EQ(image_bytes(img), reference_turn(start, size.x, size.y, ps, kind)) << ps << " bytes, " << size.x << "x" << size.y << " kind " << kind;
				EXPECT_EQ(img->get_size(), kind == 2 ? size : Size2i(size.y, size.x));
			}
			// Four quarter turns and two half turns give back the start.
			Ref<Image> img = original->duplicate();
			for (int i = 0; i < 4; i++) {
				img->rotate_90(CLOCKWISE);
			}
			img->rotate_180();
			img->rotate_180();
			ASSERT_EQ(image_bytes(img), start);
			// The original shared its buffer and is untouched.
			ASSERT_EQ(image_bytes(original), start);
		}
	}
}

TEST(ImageProcRotate, MipmapsAreRebuiltAfterTheTurn) {
	Ref<Image> img = image_noise(8, 2, true, Image::FORMAT_RGBA8);
	img->rotate_90(COUNTERCLOCKWISE);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_size(), Size2i(2, 8));
	Ref<Image> expected = img->duplicate();
	expected->clear_mipmaps();
	ASSERT_EQ(expected->generate_mipmaps(), OK);
	EXPECT_EQ(image_bytes(img), image_bytes(expected));
}

TEST(ImageProcRotate, RefusesCompressedAndEmptyImages) {
	Ref<Image> compressed = image_from(4, 4, false, Image::FORMAT_ETC, std::vector<uint8_t>(8, 0));
	Ref<Image> empty;
	empty.instantiate();
	ErrorCapture capture;
	compressed->rotate_90(CLOCKWISE);
	compressed->rotate_180();
	empty->rotate_90(COUNTERCLOCKWISE);
	empty->rotate_180();
	ASSERT_EQ(capture.reports().size(), 4u);
	EXPECT_EQ(capture.reports()[0].message, "Cannot rotate in compressed image formats.");
	EXPECT_EQ(capture.reports()[1].message, "Cannot rotate in compressed image formats.");
	EXPECT_EQ(capture.reports()[2].message, "The Image width specified (0 pixels) must be greater than 0 pixels.");
	EXPECT_EQ(capture.reports()[3].function, "rotate_180");
	EXPECT_EQ(capture.reports()[3].error, "Condition \"width <= 0\" is true.");
}

TEST(ImageProcFlip, MirrorsRowsOrColumns) {
	Ref<Image> x = labels(3, 2, seq(6));
	x->flip_x();
	EXPECT_EQ(image_bytes(x), (std::vector<uint8_t>{ 3, 2, 1, 6, 5, 4 }));

	Ref<Image> y = image_from(2, 3, false, Image::FORMAT_LA8, seq(12));
	y->flip_y();
	EXPECT_EQ(image_bytes(y), (std::vector<uint8_t>{ 9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4 }));

	Ref<Image> tall = labels(1, 4, seq(4));
	tall->flip_x();
	EXPECT_EQ(image_bytes(tall), seq(4));
	Ref<Image> wide = labels(4, 1, seq(4));
	wide->flip_y();
	EXPECT_EQ(image_bytes(wide), seq(4));
}

TEST(ImageProcFlip, MipmapsAreRebuiltAndCompressedIsRefused) {
	Ref<Image> img = image_noise(6, 4, true, Image::FORMAT_RGB8);
	img->flip_y();
	Ref<Image> expected = img->duplicate();
	expected->clear_mipmaps();
	ASSERT_EQ(expected->generate_mipmaps(), OK);
	EXPECT_EQ(image_bytes(img), image_bytes(expected));

	Ref<Image> compressed = image_from(4, 4, false, Image::FORMAT_DXT1, std::vector<uint8_t>(8, 0));
	ErrorCapture capture;
	compressed->flip_x();
	compressed->flip_y();
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Cannot flip_x in compressed image formats.");
	EXPECT_EQ(capture.reports()[1].message, "Cannot flip_y in compressed image formats.");
}

TEST(ImageProcUsedRect, BoundsThePixelsWithAlpha) {
	EXPECT_EQ(Image::create_empty(5, 3, false, Image::FORMAT_RGB8)->get_used_rect(), Rect2i(0, 0, 5, 3));
	EXPECT_EQ(Image::create_empty(5, 3, false, Image::FORMAT_RGBA8)->get_used_rect(), Rect2i());

	Ref<Image> one = Image::create_empty(10, 10, false, Image::FORMAT_RGBA8);
	one->set_pixel(5, 7, Color(0, 0, 0, 0.01f));
	EXPECT_EQ(one->get_used_rect(), Rect2i(5, 7, 1, 1));

	Ref<Image> two = Image::create_empty(10, 10, false, Image::FORMAT_RGBAH);
	two->set_pixel(8, 1, Color(1, 1, 1, 1));
	two->set_pixel(2, 6, Color(1, 1, 1, 0.5f));
	EXPECT_EQ(two->get_used_rect(), Rect2i(2, 1, 7, 6));
}

TEST(ImageProcBlit, ClipsAgainstBothImages) {
	const Ref<Image> src = labels(4, 4, seq(16));
	struct Case {
		Rect2i rect;
		Point2i dst;
		std::vector<uint8_t> expected;
	};
	const std::vector<Case> cases = {
		// A source rectangle starting outside lands shifted.
		{ Rect2i(-2, -2, 4, 4), Point2i(0, 0), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 5, 6 } },
		{ Rect2i(0, 0, 3, 1), Point2i(-1, 0), { 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
		// Whole rows: one block.
		{ Rect2i(0, 1, 4, 2), Point2i(0, 2), { 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 12 } },
		{ Rect2i(2, 3, 10, 10), Point2i(1, 0), { 0, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		Ref<Image> dst = labels(4, 4, std::vector<uint8_t>(16, 0));
		dst->blit_rect(src, c.rect, c.dst);
		EXPECT_EQ(image_bytes(dst), c.expected) << c.rect.position.x << "," << c.rect.position.y;
	}

	// Nothing left after clipping: nothing happens and nothing is reported.
	Ref<Image> dst = labels(4, 4, std::vector<uint8_t>(16, 0));
	ErrorCapture capture;
	dst->blit_rect(src, Rect2i(0, 0, 2, 2), Point2i(4, 0));
	dst->blit_rect(src, Rect2i(-5, 0, 4, 4), Point2i(0, 0));
	dst->blit_rect(src, Rect2i(0, 0, 0, 3), Point2i(0, 0));
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(image_bytes(dst), std::vector<uint8_t>(16, 0));
}

TEST(ImageProcBlit, CopiesIntoADifferentWidthAndLeavesSharersAlone) {
	const Ref<Image> src = image_from(3, 2, false, Image::FORMAT_RGB8, seq(18));
	Ref<Image> dst = image_from(4, 3, false, Image::FORMAT_RGB8, std::vector<uint8_t>(36, 0));
	Ref<Image> sharer = dst->duplicate();
	dst->blit_rect(src, Rect2i(1, 0, 2, 2), Point2i(2, 1));
	std::vector<uint8_t> expected(36, 0);
	const uint8_t row0[] = { 4, 5, 6, 7, 8, 9 };
	const uint8_t row1[] = { 13, 14, 15, 16, 17, 18 };
	memcpy(expected.data() + (1 * 4 + 2) * 3, row0, 6);
	memcpy(expected.data() + (2 * 4 + 2) * 3, row1, 6);
	EXPECT_EQ(image_bytes(dst), expected);
	EXPECT_EQ(image_bytes(sharer), std::vector<uint8_t>(36, 0));
}

TEST(ImageProcBlit, ChecksReportInOrder) {
	const Ref<Image> l8 = labels(2, 2, seq(4));
	const Ref<Image> rgb = image_from(2, 2, false, Image::FORMAT_RGB8, seq(12));
	const Ref<Image> dxt = image_from(4, 4, false, Image::FORMAT_DXT1, std::vector<uint8_t>(8, 0));
	Ref<Image> empty;
	empty.instantiate();
	struct Case {
		Ref<Image> dst;
		Ref<Image> src;
		std::string error;
		std::string message;
	};
	const std::vector<Case> cases = {
		{ l8, Ref<Image>(), "Condition \"p_src.is_null()\" is true.", "Cannot blit_rect an image: invalid source Image object." },
		{ empty, l8, "Condition \"dsize == 0\" is true.", "" },
		{ l8, empty, "Condition \"srcdsize == 0\" is true.", "" },
		{ l8, rgb, "Condition \"format != p_src->format\" is true.", "" },
		{ dxt, dxt, "Condition \"is_compressed()\" is true.", "Cannot blit_rect in compressed image formats." },
	};
	for (const Case &c : cases) {
		const std::vector<uint8_t> before = image_bytes(c.dst);
		ErrorCapture capture;
		c.dst->blit_rect(c.src, Rect2i(0, 0, 2, 2), Point2i());
		ASSERT_EQ(capture.reports().size(), 1u) << c.error;
		EXPECT_EQ(capture.reports()[0].error, c.error);
		EXPECT_EQ(capture.reports()[0].message, c.message);
		EXPECT_EQ(image_bytes(c.dst), before);
	}
}

TEST(ImageProcBlit, MaskSelectsThePixelsToCopy) {
	const Ref<Image> src = labels(3, 1, { 7, 8, 9 });
	const Ref<Image> mask = image_from(3, 1, false, Image::FORMAT_LA8, { 0, 255, 255, 0, 0, 1 });
	Ref<Image> dst = labels(3, 1, { 1, 1, 1 });
	dst->blit_rect_mask(src, mask, Rect2i(0, 0, 3, 1), Point2i());
	EXPECT_EQ(image_bytes(dst), (std::vector<uint8_t>{ 7, 1, 9 }));

	// The mask is addressed with source coordinates.
	Ref<Image> shifted = labels(3, 1, { 1, 1, 1 });
	shifted->blit_rect_mask(src, mask, Rect2i(1, 0, 2, 1), Point2i(0, 0));
	EXPECT_EQ(image_bytes(shifted), (std::vector<uint8_t>{ 1, 9, 1 }));
}

TEST(ImageProcBlit, MaskedChecksReportInOrder) {
	const Ref<Image> l8 = labels(2, 2, seq(4));
	const Ref<Image> narrow = labels(1, 2, seq(2));
	const Ref<Image> low = labels(2, 1, seq(2));
	const Ref<Image> rgb = image_from(2, 2, false, Image::FORMAT_RGB8, seq(12));
	Ref<Image> empty;
	empty.instantiate();
	struct Case {
		Ref<Image> dst, src, mask;
		std::string error;
		std::string message;
	};
	const std::vector<Case> cases = {
		{ l8, Ref<Image>(), l8, "Condition \"p_src.is_null()\" is true.", "invalid source Image object." },
		{ l8, l8, Ref<Image>(), "Condition \"p_mask.is_null()\" is true.", "invalid mask Image object." },
		{ empty, l8, l8, "Condition \"dsize == 0\" is true.", "" },
		{ l8, empty, l8, "Condition \"srcdsize == 0\" is true.", "" },
		{ l8, l8, empty, "Condition \"maskdsize == 0\" is true.", "" },
		{ l8, l8, narrow, "Condition \"p_src->width != p_mask->width\" is true.", "Source image width is different from mask width." },
		{ l8, l8, low, "Condition \"p_src->height != p_mask->height\" is true.", "Source image height is different from mask height." },
		{ l8, rgb, l8, "Condition \"format != p_src->format\" is true.", "" },
	};
	for (const char *op : { "blit_rect_mask", "blend_rect_mask" }) {
		const bool blend = std::string(op) == "blend_rect_mask";
		for (const Case &c : cases) {
			const std::vector<uint8_t> before = image_bytes(c.dst);
			ErrorCapture capture;
			if (blend) {
				c.dst->blend_rect_mask(c.src, c.mask, Rect2i(0, 0, 2, 2), Point2i());
			} else {
				c.dst->blit_rect_mask(c.src, c.mask, Rect2i(0, 0, 2, 2), Point2i());
			}
			ASSERT_EQ(capture.reports().size(), 1u) << op << " " << c.error;
			EXPECT_EQ(capture.reports()[0].function, op);
			EXPECT_EQ(capture.reports()[0].error, c.error);
			const std::string expected_message = c.message.rfind("invalid", 0) == 0 ? std::string("Cannot ") + op + " an image: " + c.message : c.message;
			EXPECT_EQ(capture.reports()[0].message, expected_message);
			EXPECT_EQ(image_bytes(c.dst), before);
		}
	}
}

Color pixel_color(const Ref<Image> &p_image, int p_x, int p_y) {
	return p_image->get_pixel(p_x, p_y);
}

TEST(ImageProcBlend, SourceOverDestination) {
	Ref<Image> src = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	src->set_pixel(0, 0, Color(0.2f, 0.4f, 0.6f, 1.0f));
	src->set_pixel(1, 0, Color(0.2f, 0.4f, 0.6f, 0.5f));
	src->set_pixel(2, 0, Color(0.9f, 0.9f, 0.9f, 0.0f));
	Ref<Image> dst = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	dst->set_pixel(0, 0, Color(1, 1, 1, 1));
	dst->set_pixel(1, 0, Color(1, 1, 1, 0));
	dst->set_pixel(2, 0, Color(0.1f, 0.2f, 0.3f, 0.4f));

	dst->blend_rect(src, Rect2i(0, 0, 3, 1), Point2i());
	EXPECT_EQ(pixel_color(dst, 0, 0), Color(0.2f, 0.4f, 0.6f, 1.0f));
	EXPECT_EQ(pixel_color(dst, 1, 0), Color(0.2f, 0.4f, 0.6f, 0.5f));
	EXPECT_EQ(pixel_color(dst, 2, 0), Color(0.1f, 0.2f, 0.3f, 0.4f));

	// Half over opaque white: the stored colours mix by the source alpha.
	Ref<Image> over = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	over->set_pixel(0, 0, Color(1, 1, 1, 1));
	over->blend_rect(src, Rect2i(1, 0, 1, 1), Point2i());
	const Color mixed = pixel_color(over, 0, 0);
	EXPECT_FLOAT_EQ(mixed.r, 0.6f);
	EXPECT_FLOAT_EQ(mixed.g, 0.7f);
	EXPECT_FLOAT_EQ(mixed.b, 0.8f);
	EXPECT_FLOAT_EQ(mixed.a, 1.0f);
}

TEST(ImageProcBlend, MaskLimitsTheBlend) {
	Ref<Image> src = Image::create_empty(2, 1, false, Image::FORMAT_RGBA8);
	src->fill(Color(1, 0, 0, 1));
	const Ref<Image> mask = image_from(2, 1, false, Image::FORMAT_RGBA8, { 0, 0, 0, 0, 0, 0, 0, 1 });
	Ref<Image> dst = Image::create_empty(2, 1, false, Image::FORMAT_RGBA8);
	dst->fill(Color(0, 0, 1, 1));
	dst->blend_rect_mask(src, mask, Rect2i(0, 0, 2, 1), Point2i());
	EXPECT_EQ(image_bytes(dst), (std::vector<uint8_t>{ 0, 0, 255, 255, 255, 0, 0, 255 }));
}

TEST(ImageProcBlend, ChecksReportInOrder) {
	const Ref<Image> l8 = labels(2, 2, seq(4));
	const Ref<Image> rgb = image_from(2, 2, false, Image::FORMAT_RGB8, seq(12));
	Ref<Image> empty;
	empty.instantiate();
	ErrorCapture capture;
	l8->blend_rect(Ref<Image>(), Rect2i(0, 0, 1, 1), Point2i());
	empty->blend_rect(l8, Rect2i(0, 0, 1, 1), Point2i());
	l8->blend_rect(empty, Rect2i(0, 0, 1, 1), Point2i());
	l8->blend_rect(rgb, Rect2i(0, 0, 1, 1), Point2i());
	ASSERT_EQ(capture.reports().size(), 4u);
	EXPECT_EQ(capture.reports()[0].message, "Cannot blend_rect an image: invalid source Image object.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"dsize == 0\" is true.");
	EXPECT_EQ(capture.reports()[2].error, "Condition \"srcdsize == 0\" is true.");
	EXPECT_EQ(capture.reports()[3].error, "Condition \"format != p_src->format\" is true.");
	EXPECT_EQ(image_bytes(l8), seq(4));
}

TEST(ImageProcRegion, CopiesTheRegionAndZeroFillsTheOutside) {
	Ref<Image> img = labels(4, 4, seq(16));
	const Ref<Image> region = img->get_region(Rect2i(2, 1, 3, 2));
	EXPECT_EQ(region->get_size(), Size2i(3, 2));
	EXPECT_EQ(region->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(image_bytes(region), (std::vector<uint8_t>{ 7, 8, 0, 11, 12, 0 }));

	// With mipmaps only the base level receives pixels.
	Ref<Image> mipmapped = image_from(2, 2, false, Image::FORMAT_L8, { 10, 20, 30, 40 });
	ASSERT_EQ(mipmapped->generate_mipmaps(), OK);
	const Ref<Image> copy = mipmapped->get_region(Rect2i(0, 0, 2, 2));
	EXPECT_TRUE(copy->has_mipmaps());
	EXPECT_EQ(image_bytes(copy), (std::vector<uint8_t>{ 10, 20, 30, 40, 0 }));
}

TEST(ImageProcRegion, EmptyRegionGivesAnEmptyImage) {
	Ref<Image> img = labels(4, 4, seq(16));
	ErrorCapture capture;
	const Ref<Image> region = img->get_region(Rect2i(1, 1, 0, 2));
	ASSERT_TRUE(region.is_valid());
	EXPECT_TRUE(region->is_empty());
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "The Image width specified (0 pixels) must be greater than 0 pixels.");
	EXPECT_EQ(capture.reports()[1].function, "blit_rect");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"dsize == 0\" is true.");
}

} // namespace
