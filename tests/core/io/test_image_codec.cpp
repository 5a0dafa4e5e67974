#include "core/io/image.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

Ref<Image> image_from(int p_width, int p_height, Image::Format p_format, std::vector<uint8_t> p_bytes) {
	Vector<uint8_t> data;
	for (uint8_t b : p_bytes) {
		data.push_back(b);
	}
	return Image::create_from_data(p_width, p_height, false, p_format, data);
}

Vector<uint8_t> bytes(std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> out;
	for (uint8_t b : p_bytes) {
		out.push_back(b);
	}
	return out;
}

// Clears every slot a test set, whatever the test's outcome.
class ImageCodecTest : public testing::Test {
protected:
	void TearDown() override {
		Image::save_png_func = nullptr;
		Image::save_webp_func = nullptr;
		Image::save_webp_buffer_func = nullptr;
		Image::_png_mem_loader_func = nullptr;
		Image::_jpg_mem_loader_func = nullptr;
		Image::_webp_mem_loader_func = nullptr;
		Image::_svg_scalable_mem_loader_func = nullptr;
		Image::_image_decompress_bc_func = nullptr;
		Image::_image_decompress_etc2_func = nullptr;
		Image::_image_decompress_astc_func = nullptr;
		Image::_image_compress_etc2_func = nullptr;
		Image::_image_compress_bptc_func = nullptr;
	}
};

TEST_F(ImageCodecTest, SaversWithoutCodecAreSilent) {
	Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	ErrorCapture capture;
	EXPECT_EQ(image->save_png("user://a.png"), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_png_to_buffer().is_empty());
	EXPECT_EQ(image->save_jpg("user://a.jpg"), ERR_UNAVAILABLE);
	EXPECT_EQ(image->save_dds("user://a.dds"), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_dds_to_buffer().is_empty());
	// No WebP saver: unavailable whatever the quality.
	EXPECT_EQ(image->save_webp("user://a.webp", true, 7.0f), ERR_UNAVAILABLE);
	EXPECT_TRUE(image->save_webp_to_buffer(true, 7.0f).is_empty());
	EXPECT_TRUE(capture.reports().empty());
}

int webp_saves = 0;
Error count_webp_save(const String &, const Ref<Image> &, bool, float) {
	webp_saves++;
	return OK;
}
Vector<uint8_t> count_webp_buffer(const Ref<Image> &, bool, float) {
	webp_saves++;
	return bytes({ 1 });
}

TEST_F(ImageCodecTest, WebPLossyQualityIsChecked) {
	Image::save_webp_func = count_webp_save;
	Image::save_webp_buffer_func = count_webp_buffer;
	Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	webp_saves = 0;

	ErrorCapture capture;
	EXPECT_EQ(image->save_webp("user://a.webp", true, 1.0f), OK);
	EXPECT_EQ(image->save_webp("user://a.webp", false, 1.5f), OK);
	EXPECT_EQ(webp_saves, 2);
	EXPECT_TRUE(capture.reports().empty());

	for (float quality : { 1.5f, -0.1f, NAN }) {
		capture.clear();
		EXPECT_EQ(image->save_webp("user://a.webp", true, quality), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(image->save_webp_to_buffer(true, quality).is_empty());
		ASSERT_EQ(capture.reports().size(), 2u);
		EXPECT_EQ(capture.reports()[0].message.rfind("The WebP lossy quality was set to ", 0), 0u);
	}
	capture.clear();
	image->save_webp("user://a.webp", true, 1.5f);
	EXPECT_EQ(capture.reports()[0].message, "The WebP lossy quality was set to 1.500000, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).");
	EXPECT_EQ(webp_saves, 2);
}

Ref<Image> null_loader(const uint8_t *, int) {
	return Ref<Image>();
}

// Decodes the buffer as an L8 row of its bytes.
Ref<Image> row_loader(const uint8_t *p_data, int p_size) {
	Vector<uint8_t> data;
	for (int i = 0; i < p_size; i++) {
		data.push_back(p_data[i]);
	}
	return Image::create_from_data(p_size, 1, false, Image::FORMAT_L8, data);
}

Ref<Image> scaled_loader(const uint8_t *p_data, int p_size, float p_scale) {
	Ref<Image> image = row_loader(p_data, p_size);
	image->resize(p_size * int(p_scale), 1, Image::INTERPOLATE_NEAREST);
	return image;
}

TEST_F(ImageCodecTest, LoadsFromBuffers) {
	Ref<Image> image = image_from(1, 1, Image::FORMAT_R8, { 9 });
	ErrorCapture capture;

	// The size check comes before the loader check.
	EXPECT_EQ(image->load_png_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->load_png_from_buffer(bytes({ 1 })), ERR_INVALID_PARAMETER);
	// The loader check of the optional modules comes first.
	EXPECT_EQ(image->load_tga_from_buffer(Vector<uint8_t>()), ERR_UNAVAILABLE);
	EXPECT_EQ(image->load_svg_from_string("<svg/>"), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.reports().size(), 4u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports()[1].error, "Parameter \"p_loader\" is null.");
	EXPECT_EQ(capture.reports()[2].message, "The TGA module isn't enabled. Recompile the Nivra editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	EXPECT_EQ(capture.reports()[3].message, "The SVG module isn't enabled. Recompile the Nivra editor or export template binary with the `module_svg_enabled=yes` SCons option.");

	// A decoder that gives nothing leaves the image as it was.
	capture.clear();
	Image::_jpg_mem_loader_func = null_loader;
	EXPECT_EQ(image->load_jpg_from_buffer(bytes({ 1, 2 })), ERR_PARSE_ERROR);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"image.is_null()\" is true. Returning: ERR_PARSE_ERROR");
	EXPECT_EQ(image->get_format(), Image::FORMAT_R8);
	EXPECT_EQ(image->get_data()[0], 9);

	Image::_webp_mem_loader_func = row_loader;
	EXPECT_EQ(image->load_webp_from_buffer(bytes({ 4, 5, 6 })), OK);
	EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(image->get_size(), Size2i(3, 1));

	// SVG text is decoded from its UTF-8 bytes, without a terminator.
	Image::_svg_scalable_mem_loader_func = scaled_loader;
	EXPECT_EQ(image->load_svg_from_string("ab", 2.0f), OK);
	EXPECT_EQ(image->get_size(), Size2i(4, 1));
	EXPECT_EQ(image->load_svg_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
}

TEST_F(ImageCodecTest, ConstructorFromBytesTriesPngJpegWebP) {
	const uint8_t data[] = { 10, 20 };
	{
		ErrorCapture capture;
		Image none(data, 2);
		EXPECT_TRUE(none.is_empty());
		EXPECT_TRUE(capture.reports().empty());
	}

	Image::_png_mem_loader_func = null_loader;
	Image::_jpg_mem_loader_func = row_loader;
	Image::_webp_mem_loader_func = null_loader;
	ErrorCapture capture;
	Image image(data, 2);
	EXPECT_EQ(image.get_size(), Size2i(2, 1));
	EXPECT_EQ(image.get_data()[1], 20);
	// One copy error from the failed PNG try; WebP is never asked.
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Cannot copy image internals: invalid Image object.");
}

Image::Format decompressed_from = Image::FORMAT_MAX;
const char *decompressor_used = "";
void decompress_bc(Image *p_image) {
	decompressed_from = p_image->get_format();
	decompressor_used = "bc";
}
void decompress_etc2(Image *p_image) {
	decompressed_from = p_image->get_format();
	decompressor_used = "etc2";
}

TEST_F(ImageCodecTest, DecompressChoosesTheSlotByFormat) {
	ErrorCapture capture;
	Ref<Image> plain = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(plain->decompress(), ERR_UNAVAILABLE);
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT5_RA_AS_RG);
	EXPECT_EQ(dxt->decompress(), ERR_UNAVAILABLE);
	EXPECT_TRUE(capture.reports().empty());

	// Metrics decompress their copies and give up when that fails.
	Dictionary metrics = plain->compute_image_metrics(dxt, false);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"err != OK\" is true. Returning: result");
	EXPECT_EQ(float(metrics["peak_snr"]), 0.0f);
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT5_RA_AS_RG);
	capture.clear();

	Image::_image_decompress_bc_func = decompress_bc;
	Image::_image_decompress_etc2_func = decompress_etc2;
	EXPECT_EQ(dxt->decompress(), OK);
	EXPECT_STREQ(decompressor_used, "bc");
	EXPECT_EQ(decompressed_from, Image::FORMAT_DXT5_RA_AS_RG);
	Ref<Image> etc = Image::create_empty(4, 4, false, Image::FORMAT_ETC2_RA_AS_RG);
	EXPECT_EQ(etc->decompress(), OK);
	EXPECT_STREQ(decompressor_used, "etc2");
	Ref<Image> astc = Image::create_empty(4, 4, false, Image::FORMAT_ASTC_4x4);
	EXPECT_EQ(astc->decompress(), ERR_UNAVAILABLE);

	EXPECT_TRUE(Image::can_decompress("s3tc"));
	EXPECT_FALSE(Image::can_decompress("S3TC"));
	EXPECT_TRUE(Image::can_decompress("etc2"));
	EXPECT_FALSE(Image::can_decompress("astc"));
	EXPECT_FALSE(Image::can_decompress("bptc"));
	EXPECT_FALSE(Image::can_decompress("etc"));
}

// Analysis.

TEST(ImageAnalysis, IsInvisible) {
	Ref<Image> empty;
	empty.instantiate();
	const float neg_zero = -0.0f;
	std::vector<uint8_t> rgbaf(16, 0);
	memcpy(rgbaf.data() + 12, &neg_zero, 4);
	rgbaf[0] = 0x3f; // Color does not count.

	struct Case {
		const char *name;
		Ref<Image> image;
		bool invisible;
	};
	const Case cases[] = {
		{ "empty", empty, true },
		{ "rgba8 alpha 0", image_from(2, 1, Image::FORMAT_RGBA8, { 255, 9, 9, 0, 1, 2, 3, 0 }), true },
		{ "rgba8 one alpha 1", image_from(2, 1, Image::FORMAT_RGBA8, { 255, 9, 9, 0, 1, 2, 3, 1 }), false },
		{ "rgb8", image_from(1, 1, Image::FORMAT_RGB8, { 0, 0, 0 }), false },
		{ "la8", image_from(1, 1, Image::FORMAT_LA8, { 200, 0 }), true },
		{ "rgbaf -0", image_from(1, 1, Image::FORMAT_RGBAF, rgbaf), true },
		{ "rgba4444 low bits", image_from(1, 1, Image::FORMAT_RGBA4444, { 0xf0, 0xff }), true },
		{ "rgba4444 alpha", image_from(1, 1, Image::FORMAT_RGBA4444, { 0x01, 0x00 }), false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.image->is_invisible(), c.invisible);
	}
}

TEST(ImageAnalysis, DetectAlpha) {
	struct Case {
		const char *name;
		Ref<Image> image;
		Image::AlphaMode mode;
	};
	const Case cases[] = {
		{ "0 and 255", image_from(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 0, 0, 0, 0, 255 }), Image::ALPHA_BIT },
		{ "1 and 254", image_from(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 1, 0, 0, 0, 254 }), Image::ALPHA_BIT },
		{ "128", image_from(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 0, 0, 0, 0, 128 }), Image::ALPHA_BLEND },
		{ "opaque", image_from(1, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 255 }), Image::ALPHA_NONE },
		{ "la8 blend", image_from(1, 1, Image::FORMAT_LA8, { 0, 100 }), Image::ALPHA_BLEND },
		{ "dxt5", Image::create_empty(4, 4, false, Image::FORMAT_DXT5), Image::ALPHA_BLEND },
		{ "rgbaf", Image::create_empty(1, 1, false, Image::FORMAT_RGBAF), Image::ALPHA_NONE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.image->detect_alpha(), c.mode);
	}
}

TEST(ImageAnalysis, DetectUsedChannels) {
	Ref<Image> gray = image_from(2, 1, Image::FORMAT_RGBA8, { 10, 10, 10, 255, 90, 90, 90, 255 });
	Ref<Image> gray_alpha = image_from(2, 1, Image::FORMAT_RGBA8, { 10, 10, 10, 255, 90, 90, 90, 254 });
	Ref<Image> red_green = image_from(2, 1, Image::FORMAT_RGB8, { 10, 0, 0, 0, 90, 0 });
	Ref<Image> blue = image_from(2, 1, Image::FORMAT_RGB8, { 10, 5, 0, 0, 0, 1 });
	Ref<Image> la = image_from(2, 1, Image::FORMAT_LA8, { 10, 255, 10, 7 });

	EXPECT_EQ(gray->detect_used_channels(), Image::USED_CHANNELS_L);
	EXPECT_EQ(gray_alpha->detect_used_channels(), Image::USED_CHANNELS_LA);
	EXPECT_EQ(red_green->detect_used_channels(), Image::USED_CHANNELS_RG);
	EXPECT_EQ(red_green->detect_used_channels(Image::COMPRESS_SOURCE_SRGB), Image::USED_CHANNELS_RGB);
	EXPECT_EQ(red_green->detect_used_channels(Image::COMPRESS_SOURCE_NORMAL), Image::USED_CHANNELS_RG);
	EXPECT_EQ(blue->detect_used_channels(), Image::USED_CHANNELS_RGB);
	EXPECT_EQ(la->detect_used_channels(), Image::USED_CHANNELS_LA);
	EXPECT_EQ(Image::create_empty(1, 1, false, Image::FORMAT_RF)->detect_used_channels(), Image::USED_CHANNELS_R);

	ErrorCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"data.is_empty()\" is true. Returning: USED_CHANNELS_RGBA");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"is_compressed()\" is true. Returning: USED_CHANNELS_RGBA");

	// The answer becomes the 8-bit format of the same rank.
	red_green->convert_to_used_channels();
	EXPECT_EQ(red_green->get_format(), Image::FORMAT_RG8);
}

TEST(ImageAnalysis, DetectSigned) {
	const uint16_t neg_zero = 0x8000;
	const uint16_t minus_one = 0xbc00;
	Ref<Image> zero = Image::create_empty(1, 1, false, Image::FORMAT_RH);
	memcpy(zero->ptrw(), &neg_zero, 2);
	EXPECT_FALSE(zero->detect_signed());
	Ref<Image> negative = Image::create_empty(1, 1, false, Image::FORMAT_RH);
	memcpy(negative->ptrw(), &minus_one, 2);
	EXPECT_TRUE(negative->detect_signed());

	// A negative value in a mipmap level is found only over the whole buffer.
	Ref<Image> mips = Image::create_empty(2, 2, true, Image::FORMAT_RH);
	memcpy(mips->ptrw() + mips->get_mipmap_offset(1), &minus_one, 2);
	EXPECT_FALSE(mips->detect_signed(false));
	EXPECT_TRUE(mips->detect_signed(true));
	EXPECT_FALSE(image_from(1, 1, Image::FORMAT_R8, { 255 })->detect_signed(true));
}

Image::UsedChannels etc2_channels = Image::USED_CHANNELS_L;
Image *etc2_image = nullptr;
void compress_etc2(Image *p_image, Image::UsedChannels p_channels) {
	etc2_image = p_image;
	etc2_channels = p_channels;
}

TEST_F(ImageCodecTest, CompressDispatch) {
	Ref<Image> image = image_from(2, 1, Image::FORMAT_RGB8, { 10, 0, 0, 0, 90, 0 });
	ErrorCapture capture;

	EXPECT_EQ(image->compress(Image::CompressMode(5)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->compress(Image::COMPRESS_ETC, Image::CompressSource(3)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(image->compress(Image::CompressMode(-1)), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].message, "Invalid compress mode.");
	EXPECT_EQ(capture.reports()[0].error, "Index p_mode = 5 is out of bounds (COMPRESS_MAX = 5).");
	EXPECT_EQ(capture.reports()[1].message, "Invalid compress source.");
	EXPECT_EQ(capture.reports()[1].error, "Index p_source = 3 is out of bounds (COMPRESS_SOURCE_MAX = 3).");

	capture.clear();
	EXPECT_EQ(image->compress_from_channels(Image::CompressMode(5), Image::USED_CHANNELS_RGB), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(image->compress_from_channels(Image::CompressMode(6), Image::USED_CHANNELS_RGB), OK);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);

	capture.clear();
	EXPECT_EQ(image->compress(Image::COMPRESS_BPTC), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"_image_compress_bptc_func\" is null.");
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->compress_from_channels(Image::COMPRESS_ETC, Image::USED_CHANNELS_RGB), ERR_INVALID_DATA);

	// The channels handed to the hook are the detected ones.
	Image::_image_compress_etc2_func = compress_etc2;
	EXPECT_EQ(image->compress(Image::COMPRESS_ETC2, Image::COMPRESS_SOURCE_SRGB), OK);
	EXPECT_EQ(etc2_channels, Image::USED_CHANNELS_RGB);
	EXPECT_EQ(etc2_image, image.ptr());
}

} // namespace
