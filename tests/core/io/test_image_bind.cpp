#include "core/io/image.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ImageBindTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Image>();
	}
	void TearDown() override {
		Image::save_exr_func = nullptr;
		Image::save_exr_buffer_func = nullptr;
	}

	static Variant call(const Variant &p_self, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		MethodBind *bind = ClassDB::get_method("Image", p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		if (!bind) {
			return Variant();
		}
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		Object *object = p_self.get_type() == Variant::OBJECT ? p_self.get_live_object() : nullptr;
		return bind->call(object, ptrs.data(), (int)ptrs.size(), r_error);
	}

	static Variant call_ok(const Variant &p_self, const char *p_method, std::initializer_list<Variant> p_args) {
		Callable::CallError ce;
		Variant ret = call(p_self, p_method, p_args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

TEST_F(ImageBindTest, StaticCreateAndPixelAccess) {
	// Static methods need no object.
	Variant a = call_ok(Variant(), "create", { 4, 3, false, Image::FORMAT_RGBA8 });
	Variant b = call_ok(Variant(), "create_empty", { 4, 3, false, Image::FORMAT_RGBA8 });
	Image *ia = dynamic_cast<Image *>(a.get_live_object());
	Image *ib = dynamic_cast<Image *>(b.get_live_object());
	ASSERT_NE(ia, nullptr);
	ASSERT_NE(ib, nullptr);
	EXPECT_NE(ia, ib);
	EXPECT_EQ(ia->get_data(), ib->get_data());
	EXPECT_EQ(Vector2i(call_ok(a, "get_size", {})), Vector2i(4, 3));
	EXPECT_EQ(int64_t(call_ok(a, "get_format", {})), Image::FORMAT_RGBA8);

	call_ok(a, "set_pixel", { 1, 2, Color(1, 0, 0, 1) });
	EXPECT_EQ(Color(call_ok(a, "get_pixel", { 1, 2 })), Color(1, 0, 0, 1));
	call_ok(a, "set_pixelv", { Vector2i(3, 0), Color(0, 1, 0, 1) });
	EXPECT_EQ(Color(call_ok(a, "get_pixelv", { Vector2i(3, 0) })), Color(0, 1, 0, 1));

	// Defaults fill the trailing arguments: resize runs bilinear.
	call_ok(a, "resize", { 8, 6 });
	EXPECT_EQ(ia->get_size(), Size2i(8, 6));

	// convert passes any int on; the range check is the operation's.
	ErrorCapture capture;
	call_ok(a, "convert", { 99 });
	EXPECT_EQ(ia->get_format(), Image::FORMAT_RGBA8);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "The Image format specified (99) is out of range. See Image's Format enum.");
}

TEST_F(ImageBindTest, ArgumentCountErrors) {
	Variant img = call_ok(Variant(), "create", { 2, 2, false, Image::FORMAT_RGBA8 });
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int expected;
	};
	const Case cases[] = {
		{ "save_exr", { String("a.exr"), false, false, -1.0, 1 }, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 4 },
		{ "compute_image_metrics", { img }, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 2 },
		{ "get_pixel", { 1 }, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		MethodBind *bind = ClassDB::get_method("Image", c.method);
		ASSERT_NE(bind, nullptr);
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		bind->call(img.get_live_object(), ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, c.error);
		EXPECT_EQ(ce.expected, c.expected);
	}
}

TEST_F(ImageBindTest, ObjectArgumentsOfAnotherClassArriveAsNull) {
	Variant dst = call_ok(Variant(), "create", { 2, 2, false, Image::FORMAT_RGBA8 });
	Ref<Resource> other;
	other.instantiate();
	ErrorCapture capture;
	call_ok(dst, "blit_rect", { Variant(other.ptr()), Rect2i(0, 0, 1, 1), Vector2i() });
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Cannot blit_rect an image: invalid source Image object.");
}

TEST_F(ImageBindTest, ExrSaversWithoutHooks) {
	Variant img = call_ok(Variant(), "create", { 2, 2, false, Image::FORMAT_RGBA8 });
	ErrorCapture capture;
	EXPECT_EQ(int64_t(call_ok(img, "save_exr", { String("user://a.exr") })), ERR_UNAVAILABLE);
	EXPECT_TRUE(PackedByteArray(call_ok(img, "save_exr_to_buffer", {})).is_empty());
	EXPECT_TRUE(capture.reports().empty());
}

// Records what the OpenEXR hooks are given.
struct ExrCall {
	String path;
	bool grayscale = true;
	bool color_image = true;
	float max_linear_value = 0.0f;
	Image *image = nullptr;
};
ExrCall exr_call;

Error record_save_exr(const String &p_path, const Ref<Image> &p_img, bool p_grayscale, bool p_color_image, float p_max_linear_value) {
	exr_call = { p_path, p_grayscale, p_color_image, p_max_linear_value, p_img.ptr() };
	return ERR_FILE_CANT_WRITE;
}

Vector<uint8_t> record_save_exr_buffer(const Ref<Image> &p_img, bool p_grayscale, bool p_color_image, float p_max_linear_value) {
	exr_call = { String(), p_grayscale, p_color_image, p_max_linear_value, p_img.ptr() };
	Vector<uint8_t> bytes;
	bytes.push_back(7);
	return bytes;
}

TEST_F(ImageBindTest, ExrSaversAndTheirCompatibilityForms) {
	Image::save_exr_func = record_save_exr;
	Image::save_exr_buffer_func = record_save_exr_buffer;
	Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGBAF);
	const Variant img(image.ptr());

	EXPECT_EQ(int64_t(call_ok(img, "save_exr", { String("user://a.exr") })), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(exr_call.path, "user://a.exr");
	EXPECT_FALSE(exr_call.grayscale);
	EXPECT_FALSE(exr_call.color_image);
	EXPECT_EQ(exr_call.max_linear_value, -1.0f);
	EXPECT_EQ(exr_call.image, image.ptr());

	EXPECT_EQ(PackedByteArray(call_ok(img, "save_exr_to_buffer", { true, true, 4.0 })).size(), 1);
	EXPECT_TRUE(exr_call.grayscale);
	EXPECT_TRUE(exr_call.color_image);
	EXPECT_EQ(exr_call.max_linear_value, 4.0f);

	// The older two-argument forms are kept apart from the method table.
	List<ClassDB::MethodWithHash> with_compat;
	ClassDB::get_method_list_with_compatibility("Image", &with_compat, true);
	MethodBind *compat_file = nullptr;
	MethodBind *compat_buffer = nullptr;
	for (const ClassDB::MethodWithHash &m : with_compat) {
		MethodBind *bind = ClassDB::get_method_with_compatibility("Image", m.info.name, m.hash);
		if (bind && bind != ClassDB::get_method("Image", m.info.name)) {
			if (m.info.name == "save_exr") {
				compat_file = bind;
			} else if (m.info.name == "save_exr_to_buffer") {
				compat_buffer = bind;
			}
		}
	}
	ASSERT_NE(compat_file, nullptr);
	ASSERT_NE(compat_buffer, nullptr);
	EXPECT_EQ(compat_file->get_argument_count(), 2);
	EXPECT_EQ(compat_buffer->get_argument_count(), 1);
	EXPECT_TRUE(compat_file->is_const());

	const Variant path = String("user://b.exr");
	const Variant gray = true;
	const Variant *args[] = { &path, &gray };
	Callable::CallError ce;
	exr_call = ExrCall();
	EXPECT_EQ(int64_t(compat_file->call(image.ptr(), args, 2, ce)), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(exr_call.path, "user://b.exr");
	EXPECT_TRUE(exr_call.grayscale);
	EXPECT_FALSE(exr_call.color_image);
	EXPECT_EQ(exr_call.max_linear_value, -1.0f);
	compat_buffer->call(image.ptr(), args + 1, 1, ce);
	EXPECT_TRUE(exr_call.grayscale);
	EXPECT_FALSE(exr_call.color_image);
}

TEST_F(ImageBindTest, MethodTableSignatures) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Image", &methods, true);
	EXPECT_EQ(methods.size(), 78);

	MethodBind *save_exr = ClassDB::get_method("Image", "save_exr");
	ASSERT_NE(save_exr, nullptr);
	EXPECT_EQ(save_exr->get_argument_count(), 4);
	EXPECT_EQ(save_exr->get_default_argument_count(), 3);
	EXPECT_TRUE(save_exr->is_const());

	struct Flags {
		const char *method;
		bool is_static;
		bool is_const;
	};
	const Flags flags[] = {
		{ "create", true, false },
		{ "create_from_data", true, false },
		{ "load_from_file", true, false },
		{ "get_region", false, true },
		{ "rgbe_to_srgb", false, false },
		{ "_get_data", false, true },
		{ "compute_image_metrics", false, false },
	};
	for (const Flags &f : flags) {
		SCOPED_TRACE(f.method);
		MethodBind *bind = ClassDB::get_method("Image", f.method);
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->is_static(), f.is_static);
		EXPECT_EQ(bind->is_const(), f.is_const);
	}

	MethodBind *convert = ClassDB::get_method("Image", "convert");
	const PropertyInfo format_arg = convert->get_argument_info(0);
	EXPECT_EQ(format_arg.class_name, StringName("Image.Format"));
	EXPECT_EQ(format_arg.usage, 65542u);

	MethodBind *blit = ClassDB::get_method("Image", "blit_rect");
	const PropertyInfo src_arg = blit->get_argument_info(0);
	EXPECT_EQ(src_arg.type, Variant::OBJECT);
	EXPECT_EQ(src_arg.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(src_arg.hint_string, "Image");
}

TEST_F(ImageBindTest, ConstantsEnumsAndDataProperty) {
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_WIDTH"), 16777216);
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_HEIGHT"), 16777216);
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "FORMAT_MAX"), 47);
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "COMPRESS_MAX"), 5);
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "ASTC_FORMAT_8x8"), 1);
	EXPECT_FALSE(ClassDB::has_integer_constant("Image", "COMPRESS_SOURCE_MAX"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Image", "FORMAT_RGBA8", true), StringName("Format"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Image", "MAX_WIDTH", true), StringName());

	List<StringName> enums;
	ClassDB::get_enum_list("Image", &enums, true);
	std::vector<std::string> names;
	for (const StringName &e : enums) {
		names.push_back(std::string(String(e).to_utf8().get_data()));
	}
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{ "ASTCFormat", "AlphaMode", "CompressMode", "CompressSource", "Format", "Interpolation", "UsedChannels" }));
	List<StringName> formats;
	ClassDB::get_enum_constants("Image", "Format", &formats, true);
	EXPECT_EQ(formats.size(), 48);

	PropertyInfo data;
	ASSERT_TRUE(ClassDB::get_property_info("Image", "data", &data, true));
	EXPECT_EQ(data.type, Variant::DICTIONARY);
	EXPECT_EQ(data.usage, uint32_t(PROPERTY_USAGE_STORAGE));

	// The stored form round-trips through the property.
	Ref<Image> image = Image::create_empty(3, 2, true, Image::FORMAT_RGB8);
	image->fill(Color(0.2, 0.4, 0.6));
	Ref<Image> copy;
	copy.instantiate();
	bool valid = false;
	copy->set("data", image->get("data", &valid), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(copy->get_size(), image->get_size());
	EXPECT_EQ(copy->get_format(), image->get_format());
	EXPECT_TRUE(copy->has_mipmaps());
	EXPECT_EQ(copy->get_data(), image->get_data());
}

} // namespace
