#include "core/io/image.h"
#include "tests/core/extension/interface_lookup.h"

#include <gtest/gtest.h>

TEST(ExtensionInterfaceImage, PointersToThePixelBytes) {
	const auto image_ptr = interface_function<NRExtensionInterfaceImagePtr>("image_ptr");
	const auto image_ptrw = interface_function<NRExtensionInterfaceImagePtrw>("image_ptrw");

	Ref<Image> image = Image::create_empty(2, 1, false, Image::FORMAT_RG8);
	Object *object = image.ptr();
	EXPECT_EQ(image_ptr(object), image->ptr());

	// The writable pointer belongs to this image alone: an image that shared
	// the buffer keeps its bytes.
	Ref<Image> sharer;
	sharer.instantiate();
	sharer->copy_internals_from(image);
	ASSERT_EQ(image_ptr(object), sharer->ptr());
	uint8_t *w = image_ptrw(object);
	ASSERT_NE(w, nullptr);
	EXPECT_NE(w, sharer->ptr());
	w[0] = 200;
	w[3] = 7;
	EXPECT_EQ(image_ptr(object), w);
	EXPECT_EQ(image->get_pixel(0, 0).r, float(200 / 255.0));
	EXPECT_EQ(image->get_pixel(1, 0).g, float(7 / 255.0));
	EXPECT_EQ(sharer->ptr()[0], 0);

	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(image_ptr(empty.ptr()), nullptr);
}
