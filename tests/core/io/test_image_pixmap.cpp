#include "core/io/image.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const Ref<Image> &p_image) {
	const Vector<uint8_t> data = p_image->get_data();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

TEST(ImagePixmap, ReadsOpaqueColors) {
	const char *xpm[] = {
		"3 2 3 2",
		"aa c #FF0000",
		"bb\tc\t#00ff80",
		"cc c #FF00F", // Five digits: the last one counts as 0.
		"aabbcc",
		"ccbbaa",
	};
	Ref<Image> image;
	image.instantiate(xpm);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(image->get_size(), Size2i(3, 2));
	EXPECT_FALSE(image->has_mipmaps());
	EXPECT_EQ(bytes_of(image), (std::vector<uint8_t>{ 255, 0, 0, 0, 255, 128, 255, 0, 240, 255, 0, 240, 0, 255, 128, 255, 0, 0 }));
}

TEST(ImagePixmap, MagentaIsTransparent) {
	for (const char *magenta : { "# c #FF00FF", "# c #ff00ff" }) {
		SCOPED_TRACE(magenta);
		const char *xpm[] = {
			"2 1 2 1",
			magenta,
			". c #102030",
			"#.",
		};
		Ref<Image> image;
		image.instantiate(xpm);
		EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
		EXPECT_EQ(bytes_of(image), (std::vector<uint8_t>{ 0, 0, 0, 0, 16, 32, 48, 255 }));
	}
}

TEST(ImagePixmap, KeyWithoutColorStopsTheReader) {
	const char *xpm[] = {
		"2 2 3 1",
		"a c #FFFFFF",
		"n c None",
		"m m #000000", // Another color kind adds no entry either.
		"aa",
		"an",
	};
	ErrorCapture capture;
	Ref<Image> image;
	image.instantiate(xpm);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"colorptr\" is null.");
	// Pixels before the failing one are written, the rest stay 0.
	EXPECT_EQ(bytes_of(image), (std::vector<uint8_t>{ 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0 }));
}

TEST(ImagePixmap, HeaderLimits) {
	struct Case {
		const char *header;
		const char *condition;
	};
	const Case cases[] = {
		{ "1 1 32767 1", "Condition \"colormap_size > 32766\" is true." },
		{ "1 1 1 6", "Condition \"pixelchars > 5\" is true." },
		{ "32768 1 1 1", "Condition \"size_width > 32767\" is true." },
		{ "1 32768 1 1", "Condition \"size_height > 32767\" is true." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.header);
		const char *xpm[] = { c.header, "a c #000000", "a" };
		Ref<Image> image = Image::create_empty(2, 2, true, Image::FORMAT_L8);
		ErrorCapture capture;
		image->initialize_data(xpm);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, c.condition);
		// Unchanged apart from the mipmaps flag, which the reader clears first.
		EXPECT_EQ(image->get_size(), Size2i(2, 2));
		EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	}
}

Vector<Ref<Image>> slices(std::initializer_list<Ref<Image>> p_images) {
	Vector<Ref<Image>> out;
	for (const Ref<Image> &i : p_images) {
		out.push_back(i);
	}
	return out;
}

TEST(ImageValidate3D, SliceLists) {
	const Image::Format f = Image::FORMAT_RGBA8;
	Ref<Image> s4 = Image::create_empty(4, 4, false, f);
	Ref<Image> s2 = Image::create_empty(2, 2, false, f);
	Ref<Image> s1 = Image::create_empty(1, 1, false, f);
	Ref<Image> s4_rgb = Image::create_empty(4, 4, false, Image::FORMAT_RGB8);
	Ref<Image> s4_mip = Image::create_empty(4, 4, true, f);
	Ref<Image> empty;
	empty.instantiate();

	struct Case {
		const char *name;
		int depth;
		bool mipmaps;
		Vector<Ref<Image>> images;
		Image::Image3DValidateError expected;
	};
	const Case cases[] = {
		{ "4x4x2 with mipmaps: 2 + 1 + 1", 2, true, slices({ s4, s4, s2, s1 }), Image::VALIDATE_3D_OK },
		{ "a fifth image", 2, true, slices({ s4, s4, s2, s1, s1 }), Image::VALIDATE_3D_TOO_MANY_IMAGES },
		{ "three images", 2, true, slices({ s4, s4, s2 }), Image::VALIDATE_3D_MISSING_IMAGES },
		{ "no mipmaps", 2, false, slices({ s4, s4 }), Image::VALIDATE_3D_OK },
		{ "no mipmaps, extra", 2, false, slices({ s4, s4, s2 }), Image::VALIDATE_3D_TOO_MANY_IMAGES },
		{ "slice with mipmaps", 2, false, slices({ s4, s4_mip }), Image::VALIDATE_3D_HAS_MIPMAPS },
		{ "null slice", 2, false, slices({ s4, Ref<Image>() }), Image::VALIDATE_3D_EMPTY_IMAGE },
		{ "empty slice", 2, false, slices({ empty, s4 }), Image::VALIDATE_3D_EMPTY_IMAGE },
		{ "format", 2, false, slices({ s4, s4_rgb }), Image::VALIDATE_3D_FORMAT_MISMATCH },
		{ "size", 2, true, slices({ s4, s4, s4, s1 }), Image::VALIDATE_3D_SIZE_MISMATCH },
		{ "depth 0 checks nothing", 0, false, slices({}), Image::VALIDATE_3D_OK },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Image::validate_3d_slices(f, 4, 4, c.depth, c.mipmaps, c.images), c.expected);
	}
}

TEST(ImageValidate3D, ErrorTexts) {
	const std::pair<int, const char *> texts[] = {
		{ 0, "Ok" },
		{ 1, "Empty Image found" },
		{ 2, "Missing Images" },
		{ 3, "Too many Images" },
		{ 4, "Image size mismatch" },
		{ 5, "Image format mismatch" },
		{ 6, "Image has included mipmaps" },
		{ 7, "" },
		{ -1, "" },
	};
	for (const auto &t : texts) {
		EXPECT_EQ(Image::validation_error_text(Image::Image3DValidateError(t.first)), String(t.second)) << t.first;
	}
}

} // namespace
