#include "core/io/image_loader.h"

#include "core/object/class_db.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A format loader whose extensions and answer the test sets. It records where
// the file stood when it was called, then reads one byte, which on success
// becomes the gray value of a 1 x 1 image.
class TestImageFormatLoader : public ImageFormatLoader {
	NRCLASS(TestImageFormatLoader, ImageFormatLoader);

public:
	Vector<String> extensions;
	Error result = OK;
	int calls = 0;
	uint64_t position_at_call = 0;
	int64_t flags_seen = -1;
	float scale_seen = 0.0f;

	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) override {
		calls++;
		position_at_call = p_fileaccess->get_position();
		flags_seen = int64_t(p_flags);
		scale_seen = p_scale;
		const uint8_t value = p_fileaccess->get_8();
		if (result == OK) {
			Vector<uint8_t> data;
			data.push_back(value);
			p_image->set_data(1, 1, false, Image::FORMAT_L8, data);
		}
		return result;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &e : extensions) {
			p_extensions->push_back(e);
		}
	}
};

class ImageLoaderTest : public FileSystemFixture {
protected:
	void SetUp() override {
		FileSystemFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Image>();
		ClassDB::register_abstract_class<ImageFormatLoader>();
		ClassDB::register_class<ImageFormatLoaderExtension>();
		ClassDB::register_class<TestImageFormatLoader>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<ResourceFormatLoaderImage>();
	}
	void TearDown() override {
		ImageLoader::cleanup();
		FileSystemFixture::TearDown();
	}

	Ref<TestImageFormatLoader> add_loader(std::initializer_list<const char *> p_extensions, Error p_result = OK) {
		Ref<TestImageFormatLoader> loader;
		loader.instantiate();
		for (const char *e : p_extensions) {
			loader->extensions.push_back(e);
		}
		loader->result = p_result;
		ImageLoader::add_image_format_loader(loader);
		return loader;
	}

	// Writes bytes into the project folder and gives the "res://" path.
	String write_file(const std::string &p_name, const std::string &p_bytes) {
		std::ofstream out(root / "project" / p_name, std::ios::binary);
		out.write(p_bytes.data(), (std::streamsize)p_bytes.size());
		return to_engine("res://" + p_name);
	}

	// An imported ".image" file: magic, source extension, source bytes.
	String write_image_file(const std::string &p_name, const std::string &p_magic, const std::string &p_extension, const std::string &p_payload) {
		std::string bytes = p_magic;
		const uint32_t len = (uint32_t)p_extension.size();
		for (int i = 0; i < 4; i++) {
			bytes.push_back(char((len >> (8 * i)) & 0xff));
		}
		bytes += p_extension + p_payload;
		return write_file(p_name, bytes);
	}

	static std::vector<std::string> list_extensions() {
		List<String> list;
		ImageLoader::get_recognized_extensions(&list);
		std::vector<std::string> out;
		for (const String &s : list) {
			out.push_back(to_std(s));
		}
		return out;
	}
};

TEST_F(ImageLoaderTest, LoadsThroughTheLoaderOfTheExtensionIgnoringCase) {
	Ref<TestImageFormatLoader> other = add_loader({ "jpg" });
	Ref<TestImageFormatLoader> png = add_loader({ "png" });
	const String path = write_file("pic.PNG", "\x7f");

	Ref<Image> image;
	image.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image(path, image, Ref<FileAccess>(), ImageFormatLoader::FLAG_CONVERT_COLORS, 2.0f), OK);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(other->calls, 0);
	EXPECT_EQ(png->calls, 1);
	EXPECT_EQ(png->flags_seen, ImageFormatLoader::FLAG_CONVERT_COLORS);
	EXPECT_EQ(png->scale_seen, 2.0f);
	EXPECT_EQ(image->get_width(), 1);
	EXPECT_EQ(image->get_data()[0], 0x7f);
	EXPECT_EQ(ImageLoader::recognize("Png"), png);
	EXPECT_TRUE(ImageLoader::recognize("gif").is_null());
}

TEST_F(ImageLoaderTest, ArgumentAndOpenFailures) {
	add_loader({ "png" });
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image("res://missing.png", Ref<Image>()), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Can't load an image: invalid Image object.");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_image.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");

	capture.clear();
	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(ImageLoader::load_image("res://missing.png", image), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Error opening file 'res://missing.png'.");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"f.is_null()\" is true. Returning: err");

	// No loader for the extension: silent.
	capture.clear();
	const String path = write_file("pic.gif", "x");
	EXPECT_EQ(ImageLoader::load_image(path, image), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_TRUE(image->is_empty());
}

TEST_F(ImageLoaderTest, UnrecognizedHandsOnTheFileOtherErrorsStop) {
	const String path = write_file("pic.png", "ab");

	Ref<TestImageFormatLoader> first = add_loader({ "png" }, ERR_FILE_UNRECOGNIZED);
	Ref<TestImageFormatLoader> second = add_loader({ "png" }, OK);
	Ref<Image> image;
	image.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image(path, image), OK);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Error loading image: 'res://pic.png'.");
	// The second loader gets the same file where the first left it.
	EXPECT_EQ(first->position_at_call, 0u);
	EXPECT_EQ(second->position_at_call, 1u);
	EXPECT_EQ(image->get_data()[0], 'b');

	// A given file is used at its current position.
	Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	f->seek(1);
	EXPECT_EQ(ImageLoader::load_image(path, image, f), OK);
	EXPECT_EQ(first->position_at_call, 1u);

	ImageLoader::cleanup();
	Ref<TestImageFormatLoader> corrupt = add_loader({ "png" }, ERR_FILE_CORRUPT);
	Ref<TestImageFormatLoader> never = add_loader({ "png" }, OK);
	capture.clear();
	EXPECT_EQ(ImageLoader::load_image(path, image), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(never->calls, 0);

	// Exhausted after unrecognized answers only.
	ImageLoader::cleanup();
	add_loader({ "png" }, ERR_FILE_UNRECOGNIZED);
	capture.clear();
	EXPECT_EQ(ImageLoader::load_image(path, image), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.reports().size(), 1u);
}

TEST_F(ImageLoaderTest, RegistryKeepsDuplicatesAndRemovesOneAtATime) {
	Ref<TestImageFormatLoader> a = add_loader({ "png", "apng" });
	Ref<TestImageFormatLoader> b = add_loader({ "jpg" });
	ImageLoader::add_image_format_loader(a);
	EXPECT_EQ(list_extensions(), (std::vector<std::string>{ "png", "apng", "jpg", "png", "apng" }));

	ImageLoader::remove_image_format_loader(a);
	EXPECT_EQ(list_extensions(), (std::vector<std::string>{ "jpg", "png", "apng" }));
	Ref<TestImageFormatLoader> stranger;
	stranger.instantiate();
	ImageLoader::remove_image_format_loader(stranger);
	EXPECT_EQ(list_extensions().size(), 3u);

	const int refs = a->get_reference_count();
	ImageLoader::cleanup();
	EXPECT_TRUE(list_extensions().empty());
	EXPECT_EQ(a->get_reference_count(), refs - 1);
}

TEST_F(ImageLoaderTest, ExtensionWithoutImplementationRecognizesNothing) {
	Ref<ImageFormatLoaderExtension> ext;
	ext.instantiate();
	List<String> list;
	ext->get_recognized_extensions(&list);
	EXPECT_TRUE(list.is_empty());
	EXPECT_FALSE(ext->recognize("png"));
	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(ext->load_image(image, Ref<FileAccess>(), ImageFormatLoader::FLAG_NONE, 1.0f), ERR_UNAVAILABLE);

	// The registry holds a reference while the loader is added.
	const int refs = ext->get_reference_count();
	ext->add_format_loader();
	EXPECT_EQ(ext->get_reference_count(), refs + 1);
	EXPECT_TRUE(ImageLoader::recognize("png").is_null());
	ext->remove_format_loader();
	EXPECT_EQ(ext->get_reference_count(), refs);
}

// A loader written as a script.

Variant script_image_extensions(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return PackedStringArray({ "scrimg" });
}

std::vector<std::string> script_load_args;

Variant script_load_image(script_test::MiniScriptInstance *, const Variant **p_args, int p_argcount, Callable::CallError &) {
	script_load_args.clear();
	for (int i = 0; i < p_argcount; i++) {
		script_load_args.push_back(to_std(Variant::get_type_name(p_args[i]->get_type())) + ":" + to_std(p_args[i]->stringify()));
	}
	Object *obj = p_args[0]->get_live_object();
	Image *image = dynamic_cast<Image *>(obj);
	if (image) {
		image->initialize_data(2, 3, false, Image::FORMAT_RGBA8);
	}
	return int64_t(OK);
}

TEST_F(ImageLoaderTest, ScriptLoaderIsAskedThroughTheVirtuals) {
	const String path = write_file("pic.scrimg", "z");

	script_test::MiniLanguage *language = memnew(script_test::MiniLanguage);
	Ref<script_test::MiniScript> script;
	script.instantiate();
	script->language = language;
	script->instance_base = "ImageFormatLoaderExtension";
	script->add_method(MethodInfo("_get_recognized_extensions"), script_image_extensions);
	script->add_method(MethodInfo("_load_image"), script_load_image);

	Ref<ImageFormatLoaderExtension> ext;
	ext.instantiate();
	ext->set_script(script_test::ref_variant(script));
	ASSERT_NE(ext->get_script_instance(), nullptr);

	Variant ret;
	Callable::CallError ce;
	ext->callp("add_format_loader", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ImageLoader::recognize("SCRIMG"), Ref<ImageFormatLoader>(ext.ptr()));

	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(ImageLoader::load_image(path, image, Ref<FileAccess>(), ImageFormatLoader::FLAG_FORCE_LINEAR, 0.5f), OK);
	EXPECT_EQ(image->get_size(), Size2i(2, 3));
	ASSERT_EQ(script_load_args.size(), 4u);
	EXPECT_EQ(script_load_args[2], "int:1");
	EXPECT_EQ(script_load_args[3], "float:0.5");

	ext->callp("remove_format_loader", nullptr, 0, ce);
	EXPECT_TRUE(ImageLoader::recognize("scrimg").is_null());

	ext->set_script(Variant());
	ext.unref();
	script.unref();
	memdelete(language);
}

TEST_F(ImageLoaderTest, BindingsReachClassDB) {
	EXPECT_EQ(ClassDB::get_integer_constant("ImageFormatLoader", "FLAG_FORCE_LINEAR"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("ImageFormatLoader", "FLAG_CONVERT_COLORS"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("ImageFormatLoader", "FLAG_NONE"), StringName("LoaderFlags"));
	EXPECT_TRUE(ClassDB::is_enum_bitfield("ImageFormatLoader", "LoaderFlags"));
	EXPECT_TRUE(ClassDB::has_method("ImageFormatLoaderExtension", "add_format_loader"));
	EXPECT_TRUE(ClassDB::has_method("ImageFormatLoaderExtension", "remove_format_loader"));
}

// The ".image" resource loader.

TEST_F(ImageLoaderTest, ResourceLoaderReadsImportedImages) {
	Ref<TestImageFormatLoader> png = add_loader({ "png" });
	Ref<ResourceFormatLoaderImage> loader;
	loader.instantiate();

	const String good = write_image_file("good.image", "NRIM", "png", "\x42");
	Error err = FAILED;
	Ref<Resource> res = loader->load(good, good, &err);
	EXPECT_EQ(err, OK);
	Ref<Image> image = dynamic_cast<Image *>(res.ptr());
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_data()[0], 0x42);
	EXPECT_EQ(png->flags_seen, ImageFormatLoader::FLAG_NONE);
	EXPECT_EQ(png->scale_seen, 1.0f);
	EXPECT_EQ(png->position_at_call, 11u);

	// The loader's own error is passed on without a message of its own.
	png->result = ERR_FILE_CORRUPT;
	ErrorCapture capture;
	EXPECT_TRUE(loader->load(good, good, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_TRUE(capture.reports().empty());

	// Through the resource loader front end.
	png->result = OK;
	ResourceLoader::add_resource_format_loader(loader);
	res = ResourceLoader::load(good, "", ResourceLoaderConstants::CACHE_MODE_IGNORE, &err);
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(dynamic_cast<Image *>(res.ptr()) != nullptr);
	ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(ImageLoaderTest, ResourceLoaderFailures) {
	add_loader({ "png" });
	Ref<ResourceFormatLoaderImage> loader;
	loader.instantiate();

	struct Case {
		std::string name;
		std::string magic;
		std::string extension;
		Error expected;
		size_t reports;
	};
	const Case cases[] = {
		{ "bad_magic.image", "NRIX", "png", ERR_FILE_UNRECOGNIZED, 1 },
		{ "no_loader.image", "NRIM", "gif", ERR_FILE_UNRECOGNIZED, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const String path = write_image_file(c.name, c.magic, c.extension, "\x01");
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(loader->load(path, path, &err).is_null());
		EXPECT_EQ(err, c.expected);
		ASSERT_EQ(capture.reports().size(), c.reports);
		EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: Ref<Resource>()");
		// No out-parameter is fine too.
		EXPECT_TRUE(loader->load(path).is_null());
	}

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(loader->load("res://absent.image", "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ImageLoaderTest, ResourceLoaderQueries) {
	Ref<ResourceFormatLoaderImage> loader;
	loader.instantiate();
	List<String> list;
	loader->get_recognized_extensions(&list);
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get(), "image");
	EXPECT_TRUE(loader->handles_type("Image"));
	EXPECT_FALSE(loader->handles_type("image"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_EQ(loader->get_resource_type("res://a/b.IMAGE"), "Image");
	EXPECT_EQ(loader->get_resource_type("res://a/b.png"), "");
}

// Image's own entry points load through the registry.

TEST_F(ImageLoaderTest, ImageLoadAndLoadFromFile) {
	Ref<TestImageFormatLoader> png = add_loader({ "png" });
	const String path = write_file("pic.png", "\x33");

	Ref<Image> image;
	image.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(image->load(path), OK);
	EXPECT_EQ(image->get_data()[0], 0x33);
	EXPECT_EQ(png->flags_seen, ImageFormatLoader::FLAG_NONE);
	EXPECT_EQ(png->scale_seen, 1.0f);

	Ref<Image> loaded = Image::load_from_file(path);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_NE(loaded, image);
	EXPECT_EQ(loaded->get_data()[0], 0x33);
	EXPECT_TRUE(capture.reports().empty());

	const String gif = write_file("pic.gif", "x");
	EXPECT_TRUE(Image::load_from_file(gif).is_null());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Failed to load image. Error 15");
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: Ref<Image>()");
}

TEST_F(ImageLoaderTest, LoadingAResourceAsAnImageFileWarns) {
	Ref<ResourceFormatLoaderImage> resource_loader;
	resource_loader.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader);
	add_loader({ "image" });
	const String path = write_image_file("pic.image", "NRIM", "png", "\x01");

	Ref<Image> image;
	image.instantiate();
	ErrorCapture capture;
	// The raw file is still read: the test loader takes the first byte, 'N'.
	EXPECT_EQ(image->load(path), OK);
	EXPECT_EQ(image->get_data()[0], 'N');
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Loaded resource as image file, this will not work on export: 'res://pic.image'. Instead, import the image file as an Image resource and load it normally as a resource.");

	ResourceLoader::remove_resource_format_loader(resource_loader);
}

} // namespace
