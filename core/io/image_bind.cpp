#include "core/io/image.h"

#include "core/math/clock_direction.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_common.h"

DECLARE_ENUM_TYPE(Image::Format)
DECLARE_ENUM_TYPE(Image::Interpolation)
DECLARE_ENUM_TYPE(Image::AlphaMode)
DECLARE_ENUM_TYPE(Image::CompressMode)
DECLARE_ENUM_TYPE(Image::UsedChannels)
DECLARE_ENUM_TYPE(Image::CompressSource)
DECLARE_ENUM_TYPE(Image::ASTCFormat)
DECLARE_ENUM_TYPE(ClockDirection)

// The older OpenEXR savers keep their two-argument forms for callers bound to
// them; both save without the color-image option and with no linear limit.

Error Image::_save_exr_compat(const String &p_path, bool p_grayscale) const {
	return save_exr(p_path, p_grayscale, false, -1.0);
}

Vector<uint8_t> Image::_save_exr_to_buffer_compat(bool p_grayscale) const {
	return save_exr_to_buffer(p_grayscale, false, -1.0);
}

void Image::_bind_methods() {
	NRType *type = get_nrtype_static();
	const StringName class_name = type->get_name();

	ClassDB::bind_method(make_method_definition("get_width"), &Image::get_width);
	ClassDB::bind_method(make_method_definition("get_height"), &Image::get_height);
	ClassDB::bind_method(make_method_definition("get_size"), &Image::get_size);
	ClassDB::bind_method(make_method_definition("has_mipmaps"), &Image::has_mipmaps);
	ClassDB::bind_method(make_method_definition("get_format"), &Image::get_format);
	ClassDB::bind_method(make_method_definition("get_data"), &Image::get_data);
	ClassDB::bind_method(make_method_definition("get_data_size"), &Image::get_data_size);

	ClassDB::bind_method(make_method_definition("convert", "format"), &Image::convert);

	ClassDB::bind_method(make_method_definition("get_mipmap_count"), &Image::get_mipmap_count);
	ClassDB::bind_method(make_method_definition("get_mipmap_offset", "mipmap"), &Image::get_mipmap_offset);

	ClassDB::bind_method(make_method_definition("resize_to_po2", "square", "interpolation"), &Image::resize_to_po2, false, int(INTERPOLATE_BILINEAR));
	ClassDB::bind_method(make_method_definition("resize", "width", "height", "interpolation"), &Image::resize, int(INTERPOLATE_BILINEAR));
	ClassDB::bind_method(make_method_definition("shrink_x2"), &Image::shrink_x2);

	ClassDB::bind_method(make_method_definition("crop", "width", "height"), &Image::crop);
	ClassDB::bind_method(make_method_definition("flip_x"), &Image::flip_x);
	ClassDB::bind_method(make_method_definition("flip_y"), &Image::flip_y);
	ClassDB::bind_method(make_method_definition("generate_mipmaps", "renormalize"), &Image::generate_mipmaps, false);
	ClassDB::bind_method(make_method_definition("clear_mipmaps"), &Image::clear_mipmaps);

	ClassDB::bind_static_method(class_name, make_method_definition("create", "width", "height", "use_mipmaps", "format"), &Image::create_empty);
	ClassDB::bind_static_method(class_name, make_method_definition("create_empty", "width", "height", "use_mipmaps", "format"), &Image::create_empty);
	ClassDB::bind_static_method(class_name, make_method_definition("create_from_data", "width", "height", "use_mipmaps", "format", "data"), &Image::create_from_data);
	ClassDB::bind_method(make_method_definition("set_data", "width", "height", "use_mipmaps", "format", "data"), &Image::set_data);

	ClassDB::bind_method(make_method_definition("is_empty"), &Image::is_empty);

	ClassDB::bind_method(make_method_definition("load", "path"), &Image::load);
	ClassDB::bind_static_method(class_name, make_method_definition("load_from_file", "path"), &Image::load_from_file);
	ClassDB::bind_method(make_method_definition("save_png", "path"), &Image::save_png);
	ClassDB::bind_method(make_method_definition("save_png_to_buffer"), &Image::save_png_to_buffer);
	ClassDB::bind_method(make_method_definition("save_jpg", "path", "quality"), &Image::save_jpg, 0.75);
	ClassDB::bind_method(make_method_definition("save_jpg_to_buffer", "quality"), &Image::save_jpg_to_buffer, 0.75);
	ClassDB::bind_method(make_method_definition("save_exr", "path", "grayscale", "color_image", "max_linear_value"), &Image::save_exr, false, false, -1.0);
	ClassDB::bind_method(make_method_definition("save_exr_to_buffer", "grayscale", "color_image", "max_linear_value"), &Image::save_exr_to_buffer, false, false, -1.0);
	ClassDB::bind_method(make_method_definition("save_dds", "path"), &Image::save_dds);
	ClassDB::bind_method(make_method_definition("save_dds_to_buffer"), &Image::save_dds_to_buffer);
	ClassDB::bind_method(make_method_definition("save_webp", "path", "lossy", "quality"), &Image::save_webp, false, 0.75);
	ClassDB::bind_method(make_method_definition("save_webp_to_buffer", "lossy", "quality"), &Image::save_webp_to_buffer, false, 0.75);

	ClassDB::bind_method(make_method_definition("detect_alpha"), &Image::detect_alpha);
	ClassDB::bind_method(make_method_definition("is_invisible"), &Image::is_invisible);

	ClassDB::bind_method(make_method_definition("detect_used_channels", "source"), &Image::detect_used_channels, int(COMPRESS_SOURCE_GENERIC));
	ClassDB::bind_method(make_method_definition("compress", "mode", "source", "astc_format"), &Image::compress, int(COMPRESS_SOURCE_GENERIC), int(ASTC_FORMAT_4x4));
	ClassDB::bind_method(make_method_definition("compress_from_channels", "mode", "channels", "astc_format"), &Image::compress_from_channels, int(ASTC_FORMAT_4x4));
	ClassDB::bind_method(make_method_definition("decompress"), &Image::decompress);
	ClassDB::bind_method(make_method_definition("is_compressed"), &Image::is_compressed);

	ClassDB::bind_method(make_method_definition("rotate_90", "direction"), &Image::rotate_90);
	ClassDB::bind_method(make_method_definition("rotate_180"), &Image::rotate_180);

	ClassDB::bind_method(make_method_definition("fix_alpha_edges"), &Image::fix_alpha_edges);
	ClassDB::bind_method(make_method_definition("premultiply_alpha"), &Image::premultiply_alpha);
	ClassDB::bind_method(make_method_definition("srgb_to_linear"), &Image::srgb_to_linear);
	ClassDB::bind_method(make_method_definition("linear_to_srgb"), &Image::linear_to_srgb);
	ClassDB::bind_method(make_method_definition("normal_map_to_xy"), &Image::normal_map_to_xy);
	ClassDB::bind_method(make_method_definition("rgbe_to_srgb"), &Image::rgbe_to_srgb);
	ClassDB::bind_method(make_method_definition("bump_map_to_normal_map", "bump_scale"), &Image::bump_map_to_normal_map, 1.0);

	ClassDB::bind_method(make_method_definition("compute_image_metrics", "compared_image", "use_luma"), &Image::compute_image_metrics);

	ClassDB::bind_method(make_method_definition("blit_rect", "src", "src_rect", "dst"), &Image::blit_rect);
	ClassDB::bind_method(make_method_definition("blit_rect_mask", "src", "mask", "src_rect", "dst"), &Image::blit_rect_mask);
	ClassDB::bind_method(make_method_definition("blend_rect", "src", "src_rect", "dst"), &Image::blend_rect);
	ClassDB::bind_method(make_method_definition("blend_rect_mask", "src", "mask", "src_rect", "dst"), &Image::blend_rect_mask);
	ClassDB::bind_method(make_method_definition("fill", "color"), &Image::fill);
	ClassDB::bind_method(make_method_definition("fill_rect", "rect", "color"), &Image::fill_rect);

	ClassDB::bind_method(make_method_definition("get_used_rect"), &Image::get_used_rect);
	ClassDB::bind_method(make_method_definition("get_region", "region"), &Image::get_region);

	ClassDB::bind_method(make_method_definition("copy_from", "src"), &Image::copy_internals_from);

	ClassDB::bind_method(make_method_definition("_set_data", "data"), &Image::_set_data);
	ClassDB::bind_method(make_method_definition("_get_data"), &Image::_get_data);

	ClassDB::bind_method(make_method_definition("get_pixelv", "point"), &Image::get_pixelv);
	ClassDB::bind_method(make_method_definition("get_pixel", "x", "y"), &Image::get_pixel);
	ClassDB::bind_method(make_method_definition("set_pixelv", "point", "color"), &Image::set_pixelv);
	ClassDB::bind_method(make_method_definition("set_pixel", "x", "y", "color"), &Image::set_pixel);

	ClassDB::bind_method(make_method_definition("adjust_bcs", "brightness", "contrast", "saturation"), &Image::adjust_bcs);

	ClassDB::bind_method(make_method_definition("load_png_from_buffer", "buffer"), &Image::load_png_from_buffer);
	ClassDB::bind_method(make_method_definition("load_jpg_from_buffer", "buffer"), &Image::load_jpg_from_buffer);
	ClassDB::bind_method(make_method_definition("load_webp_from_buffer", "buffer"), &Image::load_webp_from_buffer);
	ClassDB::bind_method(make_method_definition("load_tga_from_buffer", "buffer"), &Image::load_tga_from_buffer);
	ClassDB::bind_method(make_method_definition("load_bmp_from_buffer", "buffer"), &Image::load_bmp_from_buffer);
	ClassDB::bind_method(make_method_definition("load_ktx_from_buffer", "buffer"), &Image::load_ktx_from_buffer);
	ClassDB::bind_method(make_method_definition("load_dds_from_buffer", "buffer"), &Image::load_dds_from_buffer);
	ClassDB::bind_method(make_method_definition("load_exr_from_buffer", "buffer"), &Image::load_exr_from_buffer);
	ClassDB::bind_method(make_method_definition("load_svg_from_buffer", "buffer", "scale"), &Image::load_svg_from_buffer, 1.0);
	ClassDB::bind_method(make_method_definition("load_svg_from_string", "svg_str", "scale"), &Image::load_svg_from_string, 1.0);

	// What a saved Image stores; hidden from the inspector.
	ClassDB::add_property(class_name, PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "_set_data", "_get_data");

	type->bind_integer_constant(StringName(), "MAX_WIDTH", MAX_WIDTH, false);
	type->bind_integer_constant(StringName(), "MAX_HEIGHT", MAX_HEIGHT, false);

	const StringName format_enum = enum_qualified_name("Image::Format");
	type->bind_integer_constant(format_enum, "FORMAT_L8", FORMAT_L8, false);
	type->bind_integer_constant(format_enum, "FORMAT_LA8", FORMAT_LA8, false);
	type->bind_integer_constant(format_enum, "FORMAT_R8", FORMAT_R8, false);
	type->bind_integer_constant(format_enum, "FORMAT_RG8", FORMAT_RG8, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGB8", FORMAT_RGB8, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBA8", FORMAT_RGBA8, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBA4444", FORMAT_RGBA4444, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGB565", FORMAT_RGB565, false);
	type->bind_integer_constant(format_enum, "FORMAT_RF", FORMAT_RF, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGF", FORMAT_RGF, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBF", FORMAT_RGBF, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBAF", FORMAT_RGBAF, false);
	type->bind_integer_constant(format_enum, "FORMAT_RH", FORMAT_RH, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGH", FORMAT_RGH, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBH", FORMAT_RGBH, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBAH", FORMAT_RGBAH, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBE9995", FORMAT_RGBE9995, false);
	type->bind_integer_constant(format_enum, "FORMAT_DXT1", FORMAT_DXT1, false);
	type->bind_integer_constant(format_enum, "FORMAT_DXT3", FORMAT_DXT3, false);
	type->bind_integer_constant(format_enum, "FORMAT_DXT5", FORMAT_DXT5, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGTC_R", FORMAT_RGTC_R, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGTC_RG", FORMAT_RGTC_RG, false);
	type->bind_integer_constant(format_enum, "FORMAT_BPTC_RGBA", FORMAT_BPTC_RGBA, false);
	type->bind_integer_constant(format_enum, "FORMAT_BPTC_RGBF", FORMAT_BPTC_RGBF, false);
	type->bind_integer_constant(format_enum, "FORMAT_BPTC_RGBFU", FORMAT_BPTC_RGBFU, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC", FORMAT_ETC, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC2_R11", FORMAT_ETC2_R11, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC2_R11S", FORMAT_ETC2_R11S, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC2_RG11", FORMAT_ETC2_RG11, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC2_RG11S", FORMAT_ETC2_RG11S, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC2_RGB8", FORMAT_ETC2_RGB8, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC2_RGBA8", FORMAT_ETC2_RGBA8, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC2_RGB8A1", FORMAT_ETC2_RGB8A1, false);
	type->bind_integer_constant(format_enum, "FORMAT_ETC2_RA_AS_RG", FORMAT_ETC2_RA_AS_RG, false);
	type->bind_integer_constant(format_enum, "FORMAT_DXT5_RA_AS_RG", FORMAT_DXT5_RA_AS_RG, false);
	type->bind_integer_constant(format_enum, "FORMAT_ASTC_4x4", FORMAT_ASTC_4x4, false);
	type->bind_integer_constant(format_enum, "FORMAT_ASTC_4x4_HDR", FORMAT_ASTC_4x4_HDR, false);
	type->bind_integer_constant(format_enum, "FORMAT_ASTC_8x8", FORMAT_ASTC_8x8, false);
	type->bind_integer_constant(format_enum, "FORMAT_ASTC_8x8_HDR", FORMAT_ASTC_8x8_HDR, false);
	type->bind_integer_constant(format_enum, "FORMAT_R16", FORMAT_R16, false);
	type->bind_integer_constant(format_enum, "FORMAT_RG16", FORMAT_RG16, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGB16", FORMAT_RGB16, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBA16", FORMAT_RGBA16, false);
	type->bind_integer_constant(format_enum, "FORMAT_R16I", FORMAT_R16I, false);
	type->bind_integer_constant(format_enum, "FORMAT_RG16I", FORMAT_RG16I, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGB16I", FORMAT_RGB16I, false);
	type->bind_integer_constant(format_enum, "FORMAT_RGBA16I", FORMAT_RGBA16I, false);
	type->bind_integer_constant(format_enum, "FORMAT_MAX", FORMAT_MAX, false);

	const StringName interpolation_enum = enum_qualified_name("Image::Interpolation");
	type->bind_integer_constant(interpolation_enum, "INTERPOLATE_NEAREST", INTERPOLATE_NEAREST, false);
	type->bind_integer_constant(interpolation_enum, "INTERPOLATE_BILINEAR", INTERPOLATE_BILINEAR, false);
	type->bind_integer_constant(interpolation_enum, "INTERPOLATE_CUBIC", INTERPOLATE_CUBIC, false);
	type->bind_integer_constant(interpolation_enum, "INTERPOLATE_TRILINEAR", INTERPOLATE_TRILINEAR, false);
	type->bind_integer_constant(interpolation_enum, "INTERPOLATE_LANCZOS", INTERPOLATE_LANCZOS, false);

	const StringName alpha_enum = enum_qualified_name("Image::AlphaMode");
	type->bind_integer_constant(alpha_enum, "ALPHA_NONE", ALPHA_NONE, false);
	type->bind_integer_constant(alpha_enum, "ALPHA_BIT", ALPHA_BIT, false);
	type->bind_integer_constant(alpha_enum, "ALPHA_BLEND", ALPHA_BLEND, false);

	const StringName compress_enum = enum_qualified_name("Image::CompressMode");
	type->bind_integer_constant(compress_enum, "COMPRESS_S3TC", COMPRESS_S3TC, false);
	type->bind_integer_constant(compress_enum, "COMPRESS_ETC", COMPRESS_ETC, false);
	type->bind_integer_constant(compress_enum, "COMPRESS_ETC2", COMPRESS_ETC2, false);
	type->bind_integer_constant(compress_enum, "COMPRESS_BPTC", COMPRESS_BPTC, false);
	type->bind_integer_constant(compress_enum, "COMPRESS_ASTC", COMPRESS_ASTC, false);
	type->bind_integer_constant(compress_enum, "COMPRESS_MAX", COMPRESS_MAX, false);

	const StringName channels_enum = enum_qualified_name("Image::UsedChannels");
	type->bind_integer_constant(channels_enum, "USED_CHANNELS_L", USED_CHANNELS_L, false);
	type->bind_integer_constant(channels_enum, "USED_CHANNELS_LA", USED_CHANNELS_LA, false);
	type->bind_integer_constant(channels_enum, "USED_CHANNELS_R", USED_CHANNELS_R, false);
	type->bind_integer_constant(channels_enum, "USED_CHANNELS_RG", USED_CHANNELS_RG, false);
	type->bind_integer_constant(channels_enum, "USED_CHANNELS_RGB", USED_CHANNELS_RGB, false);
	type->bind_integer_constant(channels_enum, "USED_CHANNELS_RGBA", USED_CHANNELS_RGBA, false);

	const StringName source_enum = enum_qualified_name("Image::CompressSource");
	type->bind_integer_constant(source_enum, "COMPRESS_SOURCE_GENERIC", COMPRESS_SOURCE_GENERIC, false);
	type->bind_integer_constant(source_enum, "COMPRESS_SOURCE_SRGB", COMPRESS_SOURCE_SRGB, false);
	type->bind_integer_constant(source_enum, "COMPRESS_SOURCE_NORMAL", COMPRESS_SOURCE_NORMAL, false);

	const StringName astc_enum = enum_qualified_name("Image::ASTCFormat");
	type->bind_integer_constant(astc_enum, "ASTC_FORMAT_4x4", ASTC_FORMAT_4x4, false);
	type->bind_integer_constant(astc_enum, "ASTC_FORMAT_8x8", ASTC_FORMAT_8x8, false);
}

void Image::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("save_exr", "path", "grayscale"), &Image::_save_exr_compat, false);
	ClassDB::bind_compatibility_method(make_method_definition("save_exr_to_buffer", "grayscale"), &Image::_save_exr_to_buffer_compat, false);
}
