#pragma once

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader.h"
#include "core/object/method_bind_common.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

// Reads one image file format. Codecs and format modules register one each;
// the registry asks them in registration order.
class ImageFormatLoader : public RefCounted {
	NRCLASS(ImageFormatLoader, RefCounted);

	friend class ImageLoader;

public:
	enum LoaderFlags {
		FLAG_NONE = 0,
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

protected:
	static void _bind_methods();

public:
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0) = 0;
	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	bool recognize(const String &p_extension) const;

	~ImageFormatLoader() override {}
};

DECLARE_BITFIELD_TYPE(ImageFormatLoader::LoaderFlags)

// A format loader written in a script or a native extension: both virtuals
// are offered to the script first, then to the extension.
class ImageFormatLoaderExtension : public ImageFormatLoader {
	NRCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

public:
	static constexpr int VIRTUAL_METHOD_COUNT = 2;

protected:
	// The extension's implementation of each virtual: null until the first
	// call looks it up, all bits set when it has none.
	mutable void *_nrvirtual_methods[VIRTUAL_METHOD_COUNT] = {};

	static void _bind_methods();

public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	void add_format_loader();
	void remove_format_loader();
};

// The process-wide table of image format loaders. It has no lock: loaders
// are added and removed only while no image loads run.
class ImageLoader {
	static inline Vector<Ref<ImageFormatLoader>> loader;

public:
	static Error load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom = Ref<FileAccess>(), BitField<ImageFormatLoader::LoaderFlags> p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0);
	static void get_recognized_extensions(List<String> *p_extensions);
	static Ref<ImageFormatLoader> recognize(const String &p_extension);

	static void add_image_format_loader(const Ref<ImageFormatLoader> &p_loader);
	static void remove_image_format_loader(const Ref<ImageFormatLoader> &p_loader);

	static void cleanup();
};

// Reads the ".image" files the image importer writes: the magic "NRIM", the
// source format's extension as a length-prefixed string, then the source
// file's bytes, which the registered image loader of that format decodes.
class ResourceFormatLoaderImage : public ResourceFormatLoader {
	NRCLASS(ResourceFormatLoaderImage, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
