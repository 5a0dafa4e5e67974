#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/variant/variant.h"

#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Duplication.

TEST(VariantDuplication, ShallowCopyOfAnArrayIsNewButSharesItsElements) {
	Array inner;
	inner.push_back(1);
	Array source;
	source.push_back(inner);
	const Variant value(source);

	Array copy = value.duplicate(false);
	copy.push_back(2);
	EXPECT_EQ(source.size(), 1);
	EXPECT_TRUE(Array(copy[0]).is_same_instance(inner));

	Array deep = value.duplicate(true);
	EXPECT_FALSE(Array(deep[0]).is_same_instance(inner));
	Array(deep[0]).push_back(3);
	EXPECT_EQ(inner.size(), 1);
}

TEST(VariantDuplication, DeepModesCopyNestedContainersAndKeepElementTypes) {
	Array typed(Array(), Variant::INT, StringName(), Variant());
	typed.push_back(4);
	Dictionary inner;
	inner[Variant("list")] = typed;
	Array source;
	source.push_back(inner);

	for (int mode = Variant::DEEP_DUPLICATE_NONE; mode < Variant::DEEP_DUPLICATE_MAX; mode++) {
		SCOPED_TRACE(mode);
		ErrorCapture cap;
		const Array copy = Variant(source).duplicate_deep(mode);
		EXPECT_TRUE(cap.reports().empty());
		ASSERT_EQ(copy.size(), 1);
		const Dictionary copied_inner = copy[0];
		EXPECT_FALSE(copied_inner.is_same_instance(inner));
		const Array copied_typed = copied_inner[Variant("list")];
		EXPECT_FALSE(copied_typed.is_same_instance(typed));
		EXPECT_TRUE(copied_typed.is_typed());
		EXPECT_EQ(copied_typed.get_typed_builtin(), (uint32_t)Variant::INT);
		EXPECT_EQ((int64_t)copied_typed[0], 4);
	}
}

TEST(VariantDuplication, DeepModeOutOfRangeIsReportedAndGivesNil) {
	const Variant value(Array({ 1 }));
	for (int mode : { 3, 7, -1 }) {
		SCOPED_TRACE(mode);
		ErrorCapture cap;
		const Variant copy = value.duplicate_deep(mode);
		EXPECT_EQ(copy.get_type(), Variant::NIL);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "duplicate_deep");
		EXPECT_EQ(cap.reports()[0].error, "Index p_deep_subresources_mode = " + std::to_string(mode) + " is out of bounds (RESOURCE_DEEP_DUPLICATE_MAX = 3).");
	}
}

TEST(VariantDuplication, PackedArrayCopiesAreIndependentOfTheirSource) {
	struct Case {
		Variant value;
		Variant replacement;
	};
	const Case cases[] = {
		{ Variant(PackedByteArray({ 1, 2 })), 9 },
		{ Variant(PackedInt32Array({ 1, 2 })), 9 },
		{ Variant(PackedInt64Array({ 1, 2 })), 9 },
		{ Variant(PackedFloat32Array({ 1, 2 })), 9.5 },
		{ Variant(PackedFloat64Array({ 1, 2 })), 9.5 },
		{ Variant(PackedStringArray({ "a", "b" })), "z" },
		{ Variant(PackedVector2Array({ Vector2(1, 1), Vector2(2, 2) })), Vector2(9, 9) },
		{ Variant(PackedVector3Array({ Vector3(1, 1, 1), Vector3() })), Vector3(9, 9, 9) },
		{ Variant(PackedColorArray({ Color(1, 0, 0), Color(0, 1, 0) })), Color(0, 0, 1) },
		{ Variant(PackedVector4Array({ Vector4(1, 1, 1, 1), Vector4() })), Vector4(9, 9, 9, 9) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.value.get_type()).to_utf8().get_data());
		const Variant before = c.value.duplicate(true);
		for (bool deep : { false, true }) {
			Variant copy = c.value.duplicate(deep);
			ASSERT_EQ(copy.get_type(), c.value.get_type());
			EXPECT_TRUE(copy == c.value);

			bool valid = false;
			bool oob = false;
			copy.set_indexed(0, c.replacement, valid, oob);
			ASSERT_TRUE(valid);
			EXPECT_TRUE(copy.get_indexed(0, valid, oob) == c.replacement);
			EXPECT_TRUE(c.value == before) << "the source changed";

			// Writing to the source afterwards leaves the copy as well.
			Variant source = c.value;
			Variant copy_of_source = source.duplicate(deep);
			source.set_indexed(1, c.replacement, valid, oob);
			EXPECT_TRUE(copy_of_source == before);
			source.set_indexed(1, before.get_indexed(1, valid, oob), valid, oob);
		}
	}
}

TEST(VariantDuplication, NestedSelfReferenceStopsAtTheRecursionLimit) {
	Array looped;
	looped.push_back(1);
	looped.push_back(looped);
	{
		ErrorCapture cap;
		const Array copy = Variant(looped).duplicate(true);
		EXPECT_EQ(copy.size(), 2);
		EXPECT_FALSE(Array(copy[1]).is_same_instance(looped));
		ASSERT_FALSE(cap.reports().empty());
		EXPECT_EQ(cap.reports()[0].text(), "Max recursion reached");
	}
	looped.clear(); // Breaks the cycle so that the Array is freed.
}

// Property lists.

namespace {

struct Expected {
	const char *name;
	Variant::Type type;
};

void expect_properties(const List<PropertyInfo> &p_list, const std::vector<Expected> &p_expected) {
	ASSERT_EQ((size_t)p_list.size(), p_expected.size());
	size_t i = 0;
	for (const PropertyInfo &info : p_list) {
		SCOPED_TRACE(p_expected[i].name);
		EXPECT_EQ(info.name, String(p_expected[i].name));
		EXPECT_EQ(info.type, p_expected[i].type);
		EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
		EXPECT_EQ(info.hint_string, String());
		EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		EXPECT_EQ(info.class_name, StringName());
		i++;
	}
}

} // namespace

TEST(VariantPropertyList, BuiltInValuesListTheirMembers) {
	List<PropertyInfo> list;
	Variant(Vector2(1, 2)).get_property_list(&list);
	expect_properties(list, { { "x", Variant::FLOAT }, { "y", Variant::FLOAT } });

	list.clear();
	Variant(Rect2i()).get_property_list(&list);
	expect_properties(list, { { "position", Variant::VECTOR2I }, { "size", Variant::VECTOR2I }, { "end", Variant::VECTOR2I } });

	list.clear();
	Variant(Transform2D()).get_property_list(&list);
	expect_properties(list, { { "x", Variant::VECTOR2 }, { "y", Variant::VECTOR2 }, { "origin", Variant::VECTOR2 } });

	// Types without named members add nothing, and what is there stays.
	list.clear();
	Variant(Vector2i(1, 2)).get_property_list(&list);
	for (const Variant &value : { Variant(), Variant(3), Variant("text"), Variant(Array({ 1 })), Variant(PackedInt32Array({ 1 })) }) {
		value.get_property_list(&list);
	}
	expect_properties(list, { { "x", Variant::INT }, { "y", Variant::INT } });
}

TEST(VariantPropertyList, DictionariesListTheirEntriesWithNameKeys) {
	Dictionary dictionary;
	dictionary[Variant("a")] = 1;
	dictionary[Variant(1)] = "skipped";
	dictionary[Variant(StringName("b"))] = Vector3();
	dictionary[Variant(Vector2())] = 2;
	dictionary[Variant("c")] = Variant();

	List<PropertyInfo> list;
	Variant(dictionary).get_property_list(&list);
	expect_properties(list, { { "a", Variant::INT }, { "b", Variant::VECTOR3 }, { "c", Variant::NIL } });

	list.clear();
	Variant(Dictionary()).get_property_list(&list);
	EXPECT_TRUE(list.is_empty());
}

TEST(VariantPropertyList, ObjectsListTheirOwnProperties) {
	Object *object = memnew(Object);
	object->set_meta("note", 5);
	const Variant value(object);

	List<PropertyInfo> expected;
	object->get_property_list(&expected);
	List<PropertyInfo> list;
	value.get_property_list(&list);
	ASSERT_EQ(list.size(), expected.size());
	ASSERT_FALSE(list.is_empty());
	const List<PropertyInfo>::Element *e = expected.front();
	for (const PropertyInfo &info : list) {
		EXPECT_EQ(info.name, e->get().name);
		EXPECT_EQ(info.type, e->get().type);
		EXPECT_EQ(info.usage, e->get().usage);
		e = e->next();
	}

	// A freed object and an empty slot: reported, and the list stays.
	memdelete(object);
	const Variant nothing((Object *)nullptr);
	list.clear();
	list.push_back(PropertyInfo(Variant::INT, "kept"));
	for (const Variant *v : { &value, &nothing }) {
		ErrorCapture cap;
		v->get_property_list(&list);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "get_property_list");
		EXPECT_EQ(cap.reports()[0].error, "Parameter \"obj\" is null.");
	}
	ASSERT_EQ(list.size(), 1);
	EXPECT_EQ(list.front()->get().name, String("kept"));
}
