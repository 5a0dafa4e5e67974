#include "core/io/image_loader.h"

#include "core/error/error_macros.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_virtual_table.h"
#include "core/variant/variant.h"

#include <iterator>

// ImageFormatLoader.

bool ImageFormatLoader::recognize(const String &p_extension) const {
	List<String> extensions;
	get_recognized_extensions(&extensions);
	for (const String &E : extensions) {
		if (E.nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

void ImageFormatLoader::_bind_methods() {
	NRType *type = get_nrtype_static();
	const StringName flags = enum_qualified_name("ImageFormatLoader::LoaderFlags");
	type->bind_integer_constant(flags, "FLAG_NONE", FLAG_NONE, true);
	type->bind_integer_constant(flags, "FLAG_FORCE_LINEAR", FLAG_FORCE_LINEAR, true);
	type->bind_integer_constant(flags, "FLAG_CONVERT_COLORS", FLAG_CONVERT_COLORS, true);
}

// ImageFormatLoaderExtension: the two virtuals, offered to the script first,
// then to the native extension.

namespace {

// Registration order is the order of the per-object cache of extension
// implementations.
enum ImageLoaderVirtual {
	VIRTUAL_GET_RECOGNIZED_EXTENSIONS,
	VIRTUAL_LOAD_IMAGE,
};

// Both object arguments reach extensions as the slot holding the object's
// address; the scale travels as a real.
const ScriptVirtualRow image_loader_virtuals[] = {
	{ "_get_recognized_extensions", SCRIPT_VIRTUAL_PACKED_STRING_ARRAY, METHOD_FLAG_CONST, {} },
	{ "_load_image", SCRIPT_VIRTUAL_ERROR, 0, { { "image", SCRIPT_VIRTUAL_RESOURCE }, { "fileaccess", SCRIPT_VIRTUAL_RESOURCE }, { "flags", SCRIPT_VIRTUAL_INT64 }, { "scale", SCRIPT_VIRTUAL_DOUBLE } } },
};
static_assert(std::size(image_loader_virtuals) == ImageFormatLoaderExtension::VIRTUAL_METHOD_COUNT);

const StringName &image_loader_virtual_name(ImageLoaderVirtual p_virtual) {
	static const StringName names[] = {
		StringName(image_loader_virtuals[0].name, true),
		StringName(image_loader_virtuals[1].name, true),
	};
	return names[p_virtual];
}

} // namespace

void ImageFormatLoaderExtension::_bind_methods() {
	NRType *type = get_nrtype_static();
	bind_script_virtuals(type->get_name(), image_loader_virtuals, std::size(image_loader_virtuals));
	ClassDB::bind_method(make_method_definition("add_format_loader"), &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method(make_method_definition("remove_format_loader"), &ImageFormatLoaderExtension::remove_format_loader);
}

Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	Variant ret;
	const ImageLoaderVirtual v = VIRTUAL_LOAD_IMAGE;
	if (!forward_script_virtual(this, _nrvirtual_methods[v], image_loader_virtuals[v], image_loader_virtual_name(v), ret, Variant(p_image.ptr()), Variant(p_fileaccess.ptr()), int64_t(p_flags), double(p_scale))) {
		return ERR_UNAVAILABLE;
	}
	return Error(int64_t(ret));
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	Variant ret;
	const ImageLoaderVirtual v = VIRTUAL_GET_RECOGNIZED_EXTENSIONS;
	if (!forward_script_virtual(this, _nrvirtual_methods[v], image_loader_virtuals[v], image_loader_virtual_name(v), ret)) {
		return;
	}
	const PackedStringArray extensions = ret;
	for (const String &extension : extensions) {
		p_extensions->push_back(extension);
	}
}

void ImageFormatLoaderExtension::add_format_loader() {
	ImageLoader::add_image_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_image_format_loader(Ref<ImageFormatLoader>(this));
}

// ImageLoader.

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");

	const String file = ResourceUID::ensure_path(p_file);
	Ref<FileAccess> f = p_custom;
	if (f.is_null()) {
		Error err;
		f = FileAccess::open(file, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, "Error opening file '" + file + "'.");
	}

	const String extension = file.get_extension();

	for (int i = 0; i < loader.size(); i++) {
		if (!loader[i]->recognize(extension)) {
			continue;
		}
		const Error err = loader.write[i]->load_image(p_image, f, p_flags, p_scale);
		if (err != OK) {
			ERR_PRINT("Error loading image: '" + file + "'.");
		}
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}

	return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::get_recognized_extensions(List<String> *p_extensions) {
	for (int i = 0; i < loader.size(); i++) {
		loader[i]->get_recognized_extensions(p_extensions);
	}
}

Ref<ImageFormatLoader> ImageLoader::recognize(const String &p_extension) {
	for (int i = 0; i < loader.size(); i++) {
		if (loader[i]->recognize(p_extension)) {
			return loader[i];
		}
	}
	return Ref<ImageFormatLoader>();
}

void ImageLoader::add_image_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	loader.push_back(p_loader);
}

void ImageLoader::remove_image_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	for (int i = 0; i < loader.size(); i++) {
		if (loader[i] == p_loader) {
			loader.remove_at(i);
			return;
		}
	}
}

void ImageLoader::cleanup() {
	while (loader.size()) {
		loader.remove_at(0);
	}
}

// ResourceFormatLoaderImage.

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_OPEN;
		}
		return Ref<Resource>();
	}

	uint8_t header[4] = { 0, 0, 0, 0 };
	f->get_buffer(header, 4);

	const bool unrecognized = header[0] != 'N' || header[1] != 'R' || header[2] != 'I' || header[3] != 'M';
	if (unrecognized) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	const String extension = f->get_pascal_string();

	Ref<ImageFormatLoader> format_loader = ImageLoader::recognize(extension);
	if (format_loader.is_null()) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	Ref<Image> image;
	image.instantiate();

	const Error err = format_loader->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}

	if (r_error) {
		*r_error = OK;
	}
	return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
	return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "image" ? "Image" : String();
}
