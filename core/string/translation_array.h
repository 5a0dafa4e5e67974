#pragma once

#include "core/object/method_bind_common.h"
#include "core/string/translation_domain.h"
#include "core/variant/array.h"
#include "core/variant/variant_internal.h"

// The script-facing form of a set of translations: an Array typed to
// objects of class Translation, as the domain and the server hand it out.
class TranslationArray : public Array {
public:
	TranslationArray() {
		set_typed(Variant::OBJECT, StringName("Translation"), Variant());
	}

	// The members in set order.
	explicit TranslationArray(const TranslationSet &p_set) :
			TranslationArray() {
		reserve(p_set.size());
		for (const Ref<Translation> &E : p_set) {
			push_back(Variant(static_cast<const Object *>(E.ptr())));
		}
	}
};

// Bound methods describe the result as an Array of Translation.
template <>
struct MethodArgInfo<TranslationArray> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static constexpr int METADATA = METHOD_ARG_METADATA_NONE;
	static inline PropertyInfo get_class_info() { return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "Translation"); }
};

template <>
struct VariantStorage<TranslationArray> {
	static _FORCE_INLINE_ void set(Variant *v, const TranslationArray &p_value) { *VariantInternal::get_inline<Array>(v) = p_value; }
};

template <>
struct PtrToArg<TranslationArray> {
	static _FORCE_INLINE_ void encode(const TranslationArray &p_value, void *p_ptr) { *reinterpret_cast<Array *>(p_ptr) = p_value; }
};
