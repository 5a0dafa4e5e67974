#include "core/io/resource.h"

#include "core/math/random_pcg.h"

#include "tests/core/io/test_resource_classes.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class ResourceDuplication : public testing::Test {
protected:
	void SetUp() override { register_resource_test_classes(); }
};

Ref<SampleResource> make_sample(const String &p_path = String()) {
	Ref<SampleResource> res;
	res.instantiate();
	if (!p_path.is_empty()) {
		res->set_path(p_path);
	}
	return res;
}

Variant as_variant(const Ref<Resource> &p_resource) {
	return Variant(static_cast<const Object *>(p_resource.ptr()));
}

bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorCapture::Report &r : p_capture.reports()) {
		if (r.text() == p_text || r.error == p_text) {
			return true;
		}
	}
	return false;
}

// A stand-in for a scene instance: only its address is ever used.
Node *fake_scene(int p_index) {
	alignas(16) static char storage[4][16];
	return reinterpret_cast<Node *>(storage[p_index]);
}

TEST_F(ResourceDuplication, ShallowCopySharesSubResourcesAndContainers) {
	Ref<SampleResource> source = make_sample();
	source->set_value(9);
	source->set_name("Rock");
	source->set_local_to_scene(true);
	source->set_path("res://rock.tres");
	source->set_scene_unique_id("abc");
	Ref<Resource> built_in;
	built_in.instantiate();
	source->set_sub(built_in);
	Array items;
	items.push_back(1);
	source->set_items(items);
	Dictionary table;
	table["k"] = 1;
	source->set_table(table);

	Ref<SampleResource> copy = source->duplicate();
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy, source);
	EXPECT_EQ(copy->get_value(), 9);
	EXPECT_EQ(copy->get_name(), String("Rock"));
	EXPECT_TRUE(copy->is_local_to_scene());
	// Neither the path nor the scene-unique id is stored.
	EXPECT_TRUE(copy->get_path().is_empty());
	EXPECT_TRUE(copy->get_scene_unique_id().is_empty());
	EXPECT_EQ(copy->get_sub(), built_in);
	EXPECT_TRUE(copy->get_items().is_same_instance(items));
	EXPECT_TRUE(copy->get_table().is_same_instance(table));
}

TEST_F(ResourceDuplication, DeepCopyCopiesContainersAndBuiltInSubResources) {
	Ref<SampleResource> source = make_sample();
	Ref<Resource> built_in;
	built_in.instantiate();
	Ref<Resource> in_file;
	in_file.instantiate();
	in_file->set_path("res://in_file.tres");
	source->set_sub(built_in);
	source->set_other_sub(in_file);

	Array inner;
	inner.push_back(as_variant(built_in));
	Array items;
	items.push_back(inner);
	items.push_back(as_variant(in_file));
	source->set_items(items);
	Dictionary table;
	table["sub"] = as_variant(built_in);
	source->set_table(table);
	PackedInt32Array packed;
	packed.push_back(4);
	source->set_packed(packed);

	Ref<SampleResource> copy = source->duplicate(true);
	ASSERT_TRUE(copy.is_valid());
	Resource *sub_copy = copy->get_sub().ptr();
	EXPECT_NE(sub_copy, built_in.ptr());
	EXPECT_EQ(copy->get_other_sub(), in_file);

	const Array copied_items = copy->get_items();
	EXPECT_FALSE(copied_items.is_same_instance(items));
	const Array copied_inner = copied_items[0];
	EXPECT_FALSE(copied_inner.is_same_instance(inner));
	// One session: the built-in resource reached three ways is one copy.
	EXPECT_EQ(resource_of(copied_inner[0]), sub_copy);
	EXPECT_EQ(resource_of(copied_items[1]), in_file.ptr());
	const Dictionary copied_table = copy->get_table();
	EXPECT_FALSE(copied_table.is_same_instance(table));
	EXPECT_EQ(resource_of(copied_table["sub"]), sub_copy);
	EXPECT_EQ(copy->get_packed(), packed);
}

TEST_F(ResourceDuplication, WhatEachModeCopies) {
	Ref<Resource> built_in;
	built_in.instantiate();
	Ref<Resource> in_file;
	in_file.instantiate();
	in_file->set_path("res://mode_file.tres");
	Ref<ScriptKindResource> script;
	script.instantiate();
	Ref<Resource> never;
	never.instantiate();
	Ref<Resource> always;
	always.instantiate();
	always->set_path("res://always.tres");

	Ref<SampleResource> source = make_sample();
	source->set_sub(built_in);
	source->set_other_sub(in_file);
	source->set_never_sub(never);
	source->set_always_sub(always);
	Array items;
	items.push_back(as_variant(script));
	source->set_items(items);

	struct Case {
		const char *name;
		std::function<Ref<Resource>()> duplicate;
		bool copies_containers;
		bool copies_built_in;
		bool copies_in_file;
	};
	const Case cases[] = {
		{ "duplicate(false)", [&]() { return source->duplicate(false); }, false, false, false },
		{ "duplicate(true)", [&]() { return source->duplicate(true); }, true, true, false },
		{ "DEEP_DUPLICATE_NONE", [&]() { return source->duplicate_deep(Resource::DEEP_DUPLICATE_NONE); }, true, false, false },
		{ "DEEP_DUPLICATE_INTERNAL", [&]() { return source->duplicate_deep(Resource::DEEP_DUPLICATE_INTERNAL); }, true, true, false },
		{ "DEEP_DUPLICATE_ALL", [&]() { return source->duplicate_deep(Resource::DEEP_DUPLICATE_ALL); }, true, true, true },
	};
	for (const Case &c : cases) {
		Ref<SampleResource> copy = c.duplicate();
		ASSERT_TRUE(copy.is_valid()) << c.name;
		EXPECT_EQ(copy->get_sub() != built_in, c.copies_built_in) << c.name;
		EXPECT_EQ(copy->get_other_sub() != in_file, c.copies_in_file) << c.name;
		EXPECT_EQ(copy->get_never_sub(), never) << c.name;
		EXPECT_NE(copy->get_always_sub(), always) << c.name;
		EXPECT_TRUE(copy->get_always_sub().is_valid()) << c.name;
		const Array copied_items = copy->get_items();
		EXPECT_EQ(!copied_items.is_same_instance(items), c.copies_containers) << c.name;
		// Scripts are never copied by a mode.
		EXPECT_EQ(resource_of(copied_items[0]), script.ptr()) << c.name;
	}
}

TEST_F(ResourceDuplication, CyclesKeepTheirShape) {
	for (int mode : { Resource::DEEP_DUPLICATE_INTERNAL, Resource::DEEP_DUPLICATE_ALL }) {
		Ref<SampleResource> a = make_sample();
		Ref<SampleResource> b = make_sample();
		a->set_sub(b);
		b->set_sub(a);
		b->set_other_sub(b);

		Ref<SampleResource> a_copy = a->duplicate_deep((Resource::DeepDuplicateMode)mode);
		ASSERT_TRUE(a_copy.is_valid());
		Ref<SampleResource> b_copy = a_copy->get_sub();
		ASSERT_TRUE(b_copy.is_valid());
		EXPECT_NE(b_copy, b);
		EXPECT_EQ(b_copy->get_sub(), a_copy) << mode;
		EXPECT_EQ(b_copy->get_other_sub(), b_copy) << mode;

		for (SampleResource *r : { a.ptr(), b.ptr(), a_copy.ptr(), b_copy.ptr() }) {
			r->set_sub(Ref<Resource>());
			r->set_other_sub(Ref<Resource>());
		}
	}
}

TEST_F(ResourceDuplication, SessionsEndWithTheOutermostCall) {
	Ref<Resource> built_in;
	built_in.instantiate();
	Ref<SampleResource> source = make_sample();
	source->set_sub(built_in);
	Ref<SampleResource> first = source->duplicate(true);
	Ref<SampleResource> second = source->duplicate(true);
	EXPECT_NE(first->get_sub(), second->get_sub());
}

TEST_F(ResourceDuplication, RefusedArguments) {
	Ref<SampleResource> source = make_sample();
	for (int mode : { 3, -1 }) {
		ErrorCapture capture;
		EXPECT_TRUE(source->duplicate_deep((Resource::DeepDuplicateMode)mode).is_null());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Index p_deep_subresources_mode = " + std::to_string(mode) + " is out of bounds (RESOURCE_DEEP_DUPLICATE_MAX = 3).");
	}
	EXPECT_TRUE(source->duplicate_deep(Resource::DEEP_DUPLICATE_ALL).is_valid());

	Resource::DuplicationParams params;
	params.deep = true;
	params.local_scene = fake_scene(0);
	params.subres_mode = Resource::DEEP_DUPLICATE_NONE;
	{
		ErrorCapture capture;
		EXPECT_TRUE(source->_duplicate(params).is_null());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Duplication for local-to-scene can't specify a deep duplicate mode.");
	}
	params.subres_mode = Resource::RESOURCE_DEEP_DUPLICATE_MAX;
	EXPECT_TRUE(source->_duplicate(params).is_valid());

	Ref<UncreatableResource> uncreatable;
	uncreatable.instantiate();
	{
		ErrorCapture capture;
		EXPECT_TRUE(uncreatable->duplicate().is_null());
		EXPECT_TRUE(has_report(capture, "Condition \"r.is_null()\" is true. Returning: Ref<Resource>()"));
	}
}

TEST_F(ResourceDuplication, LocalSceneCopiesOnlyLocalSubResources) {
	Ref<SampleResource> local = make_sample();
	local->set_local_to_scene(true);
	Ref<SampleResource> nested_local = make_sample();
	nested_local->set_local_to_scene(true);
	local->set_sub(nested_local);
	Ref<Resource> shared;
	shared.instantiate();

	Ref<SampleResource> root = make_sample();
	root->set_sub(local);
	root->set_other_sub(shared);
	Array items;
	items.push_back(as_variant(local));
	root->set_items(items);
	Ref<SampleResource> second_root = make_sample();
	second_root->set_sub(local);

	ResourceRemapMap remap;
	Node *scene = fake_scene(1);
	Ref<SampleResource> root_copy = root->duplicate_for_local_scene(scene, remap);
	Ref<SampleResource> second_copy = second_root->duplicate_for_local_scene(scene, remap);
	ASSERT_TRUE(root_copy.is_valid());
	ASSERT_TRUE(second_copy.is_valid());

	Ref<SampleResource> local_copy = root_copy->get_sub();
	EXPECT_NE(local_copy, local);
	EXPECT_EQ(local_copy->get_local_scene(), scene);
	EXPECT_EQ(root_copy->get_local_scene(), scene);
	Ref<SampleResource> nested_copy = local_copy->get_sub();
	EXPECT_NE(nested_copy, nested_local);
	EXPECT_EQ(nested_copy->get_local_scene(), scene);
	EXPECT_EQ(root_copy->get_other_sub(), shared);
	EXPECT_EQ(resource_of(Array(root_copy->get_items())[0]), local_copy.ptr());
	// One map for the whole instance: every user gets the same copy.
	EXPECT_EQ(second_copy->get_sub(), local_copy);
	EXPECT_EQ(remap[local], Ref<Resource>(local_copy));
	EXPECT_EQ(local->get_local_scene(), nullptr);
}

TEST_F(ResourceDuplication, LocalSceneCopyInsideAForeignSessionIsReportedAndIsolated) {
	Ref<SampleResource> outer = make_sample();
	Ref<SampleResource> local = make_sample();
	local->set_local_to_scene(true);

	// A copy made for an Array copy leaves its session open.
	const Ref<Resource> outer_copy = outer->duplicate_from_variant(true, Resource::DEEP_DUPLICATE_ALL, 1);
	ResourceRemapMap remap;
	{
		ErrorCapture capture;
		Ref<Resource> local_copy = local->duplicate_for_local_scene(fake_scene(2), remap);
		EXPECT_TRUE(local_copy.is_valid());
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].text(), "Resource::duplicate_for_local_scene() called during an ongoing duplication session. This is an engine bug.");
	}
	// The outer session is back and still remembers its copy.
	EXPECT_EQ(outer->duplicate_from_variant(true, Resource::DEEP_DUPLICATE_ALL, 1), outer_copy);
	Resource::end_variant_duplication();
	EXPECT_NE(outer->duplicate_from_variant(true, Resource::DEEP_DUPLICATE_ALL, 1), outer_copy);
	Resource::end_variant_duplication();
}

TEST_F(ResourceDuplication, BindToLocalSceneClaimsLocalResourcesInPlace) {
	Ref<SampleResource> root = make_sample();
	Ref<SampleResource> local = make_sample();
	local->set_local_to_scene(true);
	Ref<SampleResource> nested_local = make_sample();
	nested_local->set_local_to_scene(true);
	Ref<SampleResource> not_local = make_sample();
	root->set_sub(local);
	Dictionary table;
	table[as_variant(nested_local)] = as_variant(not_local);
	local->set_table(table);
	// Two local resources that refer to each other.
	nested_local->set_sub(local);

	ResourceRemapMap remap;
	Node *scene = fake_scene(3);
	root->bind_to_local_scene(scene, remap);

	EXPECT_EQ(root->get_local_scene(), scene);
	EXPECT_EQ(local->get_local_scene(), scene);
	EXPECT_EQ(nested_local->get_local_scene(), scene);
	EXPECT_EQ(not_local->get_local_scene(), nullptr);
	EXPECT_EQ(remap[local], Ref<Resource>(local));
	EXPECT_EQ(remap[nested_local], Ref<Resource>(nested_local));
	EXPECT_FALSE(remap.has(not_local));
	EXPECT_EQ(root->local_scene_resets, 1);
	EXPECT_EQ(local->local_scene_resets, 1);
	EXPECT_EQ(nested_local->local_scene_resets, 1);

	nested_local->set_sub(Ref<Resource>());
}

using ResourceVariantDuplication = ResourceDuplication;

TEST_F(ResourceVariantDuplication, ContainersCopyResourcesOnlyWhenAModeAsks) {
	Ref<SampleResource> res = make_sample();
	res->set_value(2);
	Array inner;
	inner.push_back(as_variant(res));
	Array array;
	array.push_back(as_variant(res));
	array.push_back(inner);

	const Array kept = array.duplicate(true);
	EXPECT_EQ(resource_of(kept[0]), res.ptr());

	const Array copied = array.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	Resource *copy = resource_of(copied[0]);
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, res.ptr());
	EXPECT_EQ(static_cast<SampleResource *>(copy)->get_value(), 2);
	// Nested containers share the copy made for this one duplication.
	EXPECT_EQ(resource_of(Array(copied[1])[0]), copy);
	// The next duplication is a new session.
	const Array again = array.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	EXPECT_NE(resource_of(again[0]), copy);

	// A resource held by the container is copied under any mode but NONE,
	// even one with a file of its own; the mode rules its sub-resources.
	Ref<SampleResource> in_file = make_sample("res://variant_file.tres");
	Ref<SampleResource> sub_in_file = make_sample("res://variant_sub.tres");
	Ref<SampleResource> built_in_sub = make_sample();
	in_file->set_sub(sub_in_file);
	in_file->set_other_sub(built_in_sub);
	Array holder;
	holder.push_back(as_variant(in_file));
	const Array internal = Variant(holder).duplicate_deep(Resource::DEEP_DUPLICATE_INTERNAL);
	SampleResource *in_file_copy = static_cast<SampleResource *>(resource_of(internal[0]));
	ASSERT_NE(in_file_copy, nullptr);
	EXPECT_NE(in_file_copy, in_file.ptr());
	EXPECT_EQ(in_file_copy->get_sub(), sub_in_file);
	EXPECT_NE(in_file_copy->get_other_sub(), built_in_sub);

	Dictionary dictionary;
	dictionary[as_variant(res)] = as_variant(res);
	const Dictionary dictionary_copy = dictionary.duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	ASSERT_EQ(dictionary_copy.size(), 1);
	const Variant key = dictionary_copy.keys()[0];
	EXPECT_NE(resource_of(key), res.ptr());
	EXPECT_EQ(resource_of(dictionary_copy[key]), resource_of(key));
	EXPECT_EQ(resource_of(dictionary.duplicate(true).keys()[0]), res.ptr());
}

TEST_F(ResourceVariantDuplication, AResourceValueItselfIsAlwaysCopied) {
	Ref<SampleResource> res = make_sample();
	Ref<Resource> built_in;
	built_in.instantiate();
	res->set_sub(built_in);
	Array items;
	items.push_back(1);
	res->set_items(items);

	const Variant shallow_value = as_variant(res).duplicate(false);
	Resource *shallow = resource_of(shallow_value);
	ASSERT_NE(shallow, nullptr);
	EXPECT_NE(shallow, res.ptr());
	EXPECT_EQ(static_cast<SampleResource *>(shallow)->get_sub(), built_in);

	EXPECT_TRUE(static_cast<SampleResource *>(shallow)->get_items().is_same_instance(items));

	// A deep copy without a mode copies containers but no sub-resources.
	const Variant deep = as_variant(res).duplicate(true);
	SampleResource *deep_copy = static_cast<SampleResource *>(resource_of(deep));
	ASSERT_NE(deep_copy, nullptr);
	EXPECT_NE(deep_copy, res.ptr());
	EXPECT_EQ(deep_copy->get_sub(), built_in);
	EXPECT_FALSE(deep_copy->get_items().is_same_instance(items));

	const Variant deepest = as_variant(res).duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
	SampleResource *deepest_copy = static_cast<SampleResource *>(resource_of(deepest));
	ASSERT_NE(deepest_copy, nullptr);
	EXPECT_NE(deepest_copy->get_sub(), built_in);

	// Other objects are shared.
	Ref<RefCounted> plain;
	plain.instantiate();
	const Variant plain_value(static_cast<Object *>(plain.ptr()));
	EXPECT_EQ(plain_value.duplicate(true).get_live_object(), plain.ptr());
}

using ResourceSceneUniqueId = ResourceDuplication;

bool is_valid_generated_id(const String &p_id) {
	if (p_id.length() != 5) {
		return false;
	}
	for (int i = 0; i < 5; i++) {
		const char32_t c = p_id[i];
		if (!((c >= 'a' && c <= 'y') || (c >= '0' && c <= '8'))) {
			return false;
		}
	}
	return true;
}

TEST_F(ResourceSceneUniqueId, GeneratedIdsUseTheAlphabetAndFollowTheSeed) {
	for (int i = 0; i < 2000; i++) {
		const String id = Resource::generate_scene_unique_id();
		ASSERT_TRUE(is_valid_generated_id(id)) << id.to_utf8().get_data();
	}

	Resource::seed_scene_unique_id_generator(1234);
	std::vector<String> first;
	for (int i = 0; i < 5; i++) {
		first.push_back(Resource::generate_scene_unique_id());
	}
	// Another thread's seeding does not move this thread's sequence.
	std::thread([]() {
		Resource::seed_scene_unique_id_generator(1234);
		Resource::generate_scene_unique_id();
		Resource::seed_scene_unique_id_generator(99);
	}).join();
	Resource::seed_scene_unique_id_generator(1234);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(Resource::generate_scene_unique_id(), first[i]);
	}
	Resource::seed_scene_unique_id_generator(1235);
	EXPECT_NE(Resource::generate_scene_unique_id(), first[0]);
}

TEST_F(ResourceSceneUniqueId, DigitsFollowTheLettersLeastSignificantFirst) {
	// The first output of pcg32 seeded with 42 on the default stream.
	RandomPCG reference(42, RandomPCG::DEFAULT_INC);
	uint32_t n = reference.rand();
	String expected;
	for (int i = 0; i < 5; i++) {
		const uint32_t c = n % 34;
		expected += c < 25 ? char32_t('a' + c) : char32_t('0' + c - 25);
		n /= 34;
	}
	Resource::seed_scene_unique_id_generator(42);
	EXPECT_EQ(Resource::generate_scene_unique_id(), expected);
}

TEST_F(ResourceSceneUniqueId, SetAcceptsIdentifierCharactersOnly) {
	Ref<SampleResource> res = make_sample();
	for (const char *valid : { "abc", "Mesh_12", "_", "0", "" }) {
		ErrorCapture capture;
		res->set_scene_unique_id(valid);
		EXPECT_EQ(res->get_scene_unique_id(), String(valid));
		EXPECT_TRUE(capture.reports().empty()) << valid;
	}
	const String invalid[] = { "a-b", String(U"caf\u00e9"), "with space", "x.y" };
	for (const String &id : invalid) {
		ErrorCapture capture;
		res->set_scene_unique_id(id);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "The scene unique ID must contain only letters, numbers, and underscores.");
		EXPECT_TRUE(is_valid_generated_id(res->get_scene_unique_id())) << res->get_scene_unique_id().to_utf8().get_data();
	}
}

} // namespace
