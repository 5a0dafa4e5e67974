#include "core/io/resource.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "tests/core/io/test_resource_classes.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Reaches into the scene-id table, which has no query for whether a
// referrer has a table at all.
class ResourceCacheTestAccess {
public:
	static bool has_referrer(const String &p_referrer) {
		return ResourceCache::scene_id_table.has(p_referrer);
	}
};

namespace {

// Counts emissions of a signal through a bound method of its own.
class EmissionCounter : public Object {
	NRCLASS(EmissionCounter, Object);

public:
	int count = 0;
	void hit() { count++; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("hit"), &EmissionCounter::hit);
	}
};

struct ConnectedCounter {
	EmissionCounter *counter = memnew(EmissionCounter);
	Callable callable = Callable(counter, "hit");

	~ConnectedCounter() { memdelete(counter); }
};

class ResourceFixture : public testing::Test {
protected:
	void SetUp() override {
		register_resource_test_classes();
		ClassDB::register_class<EmissionCounter>();
	}
};

using ResourcePath = ResourceFixture;

TEST_F(ResourcePath, SetPathRegistersAndMovesTheCacheEntry) {
	Ref<SampleResource> res;
	res.instantiate();
	EXPECT_TRUE(res->get_path().is_empty());

	res->set_path("res://a.tres");
	EXPECT_EQ(res->get_path(), String("res://a.tres"));
	EXPECT_EQ(res->path_changes, 1);
	EXPECT_EQ(resource_cache_get_ref("res://a.tres"), res);

	// The same path again changes nothing and does not notify.
	res->set_path("res://a.tres");
	EXPECT_EQ(res->path_changes, 1);

	res->set_path("res://b.tres");
	EXPECT_EQ(res->path_changes, 2);
	EXPECT_FALSE(resource_cache_has("res://a.tres"));
	EXPECT_EQ(resource_cache_get_ref("res://b.tres"), res);

	// An empty path, also through take-over, only drops this resource's entry.
	Ref<SampleResource> bystander;
	bystander.instantiate();
	bystander->set_path("res://c.tres");
	res->take_over_path("");
	EXPECT_TRUE(res->get_path().is_empty());
	EXPECT_FALSE(resource_cache_has("res://b.tres"));
	EXPECT_EQ(bystander->get_path(), String("res://c.tres"));
	EXPECT_EQ(resource_cache_get_ref("res://c.tres"), bystander);
}

TEST_F(ResourcePath, ConflictIsReportedUnlessTakenOver) {
	Ref<SampleResource> a;
	a.instantiate();
	Ref<SampleResource> b;
	b.instantiate();
	a->set_path("res://shared.tres");

	{
		ErrorCapture capture;
		b->set_path("res://shared.tres");
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Another resource is loaded from path 'res://shared.tres' (possible cyclic resource inclusion).");
	}
	EXPECT_TRUE(b->get_path().is_empty());
	EXPECT_EQ(b->path_changes, 0);
	EXPECT_EQ(resource_cache_get_ref("res://shared.tres"), a);

	b->take_over_path("res://shared.tres");
	EXPECT_TRUE(a->get_path().is_empty());
	EXPECT_EQ(b->get_path(), String("res://shared.tres"));
	EXPECT_EQ(resource_cache_get_ref("res://shared.tres"), b);

	// The loser's destruction leaves the winner registered.
	a.unref();
	EXPECT_EQ(resource_cache_get_ref("res://shared.tres"), b);
}

TEST_F(ResourcePath, DestructionRemovesOnlyItsOwnEntry) {
	Ref<SampleResource> a;
	a.instantiate();
	a->set_path("res://own.tres");
	a.unref();
	EXPECT_FALSE(resource_cache_has("res://own.tres"));

	// A resource given the path without registration does not own the entry.
	Ref<SampleResource> registered;
	registered.instantiate();
	registered->set_path("res://twice.tres");
	Ref<SampleResource> unregistered;
	unregistered.instantiate();
	unregistered->set_path_cache("res://twice.tres");
	EXPECT_EQ(unregistered->get_path(), String("res://twice.tres"));
	EXPECT_EQ(unregistered->path_changes, 0);
	unregistered.unref();
	EXPECT_EQ(resource_cache_get_ref("res://twice.tres"), registered);

	// Moving away from a path held through set_path_cache does not drop the
	// real owner's entry either.
	Ref<SampleResource> mover;
	mover.instantiate();
	mover->set_path_cache("res://twice.tres");
	mover->set_path("res://elsewhere.tres");
	EXPECT_EQ(resource_cache_get_ref("res://twice.tres"), registered);
	EXPECT_EQ(resource_cache_get_ref("res://elsewhere.tres"), mover);
}

TEST_F(ResourcePath, BuiltInPaths) {
	struct Case {
		const char *path;
		bool built_in;
	};
	const Case cases[] = {
		{ "", true },
		{ "res://scene.tscn::Mesh_abc12", true },
		{ "a::b", true },
		{ "local://12", true },
		{ "res://a.tres", false },
		{ "user://save.res", false },
		{ "res://local://x", false },
	};
	for (const Case &c : cases) {
		Ref<SampleResource> res;
		res.instantiate();
		res->set_path_cache(c.path);
		EXPECT_EQ(res->is_built_in(), c.built_in) << c.path;
	}
}

using ResourceCacheRegistry = ResourceFixture;

TEST_F(ResourceCacheRegistry, QueriesListAndCount) {
	const int before = resource_cache_count();
	Ref<SampleResource> a;
	a.instantiate();
	a->set_path("res://list_a.tres");
	Ref<OtherSampleResource> b;
	b.instantiate();
	b->set_path("res://list_b.tres");

	EXPECT_EQ(resource_cache_count(), before + 2);
	EXPECT_TRUE(resource_cache_has("res://list_a.tres"));
	EXPECT_FALSE(resource_cache_has("res://missing.tres"));
	EXPECT_TRUE(resource_cache_get_ref("res://missing.tres").is_null());

	// The handle from the cache holds a reference of its own.
	const int count = a->get_reference_count();
	{
		Ref<Resource> again = resource_cache_get_ref("res://list_a.tres");
		EXPECT_EQ(a->get_reference_count(), count + 1);
	}
	EXPECT_EQ(a->get_reference_count(), count);

	List<Ref<Resource>> listed;
	resource_cache_list(&listed);
	std::vector<Resource *> order;
	for (const Ref<Resource> &r : listed) {
		if (r == a || r == b) {
			order.push_back(r.ptr());
		}
	}
	EXPECT_EQ(order, (std::vector<Resource *>{ a.ptr(), b.ptr() }));
}

TEST_F(ResourceCacheRegistry, DyingResourceIsDroppedByEveryQuery) {
	// Each query runs from inside the destructor, when the count is zero but
	// the entry is still there.
	struct Case {
		const char *name;
		std::function<bool(const String &)> query_finds;
	};
	const Case cases[] = {
		{ "has", [](const String &p_path) { return resource_cache_has(p_path); } },
		{ "get_ref", [](const String &p_path) { return resource_cache_get_ref(p_path).is_valid(); } },
		{ "list", [](const String &p_path) {
			 List<Ref<Resource>> listed;
			 resource_cache_list(&listed);
			 for (const Ref<Resource> &r : listed) {
				 if (r->get_path() == p_path) {
					 return true;
				 }
			 }
			 return false;
		 } },
	};
	for (const Case &c : cases) {
		const String path = String("res://dying_") + c.name + ".tres";
		bool found = true;
		bool entry_left = true;
		String path_left;
		{
			Ref<DyingProbeResource> probe;
			probe.instantiate();
			probe->set_path(path);
			probe->on_destroy = [&](DyingProbeResource *p_self) {
				found = c.query_finds(path);
				entry_left = resource_cache_has(path);
				path_left = p_self->get_path();
			};
		}
		EXPECT_FALSE(found) << c.name;
		EXPECT_FALSE(entry_left) << c.name;
		EXPECT_TRUE(path_left.is_empty()) << c.name;
	}
}

TEST_F(ResourceCacheRegistry, LookupRacingTheLastReleaseNeverHandsOutADyingResource) {
	for (int round = 0; round < 200; round++) {
		Ref<SampleResource> res;
		res.instantiate();
		res->set_path("res://race.tres");
		std::atomic<bool> go{ false };
		std::atomic<int> bad{ 0 };
		std::thread reader([&]() {
			while (!go.load()) {
			}
			for (int i = 0; i < 50; i++) {
				Ref<Resource> found = resource_cache_get_ref("res://race.tres");
				if (found.is_valid() && (found->get_reference_count() < 1 || found->get_path() != String("res://race.tres"))) {
					bad++;
				}
			}
		});
		go.store(true);
		res.unref();
		reader.join();
		EXPECT_EQ(bad.load(), 0);
		EXPECT_FALSE(resource_cache_has("res://race.tres"));
	}
}

TEST_F(ResourceCacheRegistry, ExitReportDependsOnVerboseOutput) {
	std::vector<Ref<SampleResource>> alive(3);
	const char *paths[3] = { "res://exit_0.tres", "res://exit_1.tres", "res://exit_2.tres" };
	for (int i = 0; i < 3; i++) {
		alive[i].instantiate();
		alive[i]->set_path(paths[i]);
	}
	// Only these three are to be reported: whatever else this process cached
	// is flushed first.
	{
		ErrorCapture flush;
		List<Ref<Resource>> cached;
		resource_cache_list(&cached);
		for (const Ref<Resource> &r : cached) {
			if (r != alive[0] && r != alive[1] && r != alive[2]) {
				r->set_path("");
			}
		}
	}
	ASSERT_EQ(resource_cache_count(), 3);

	{
		ErrorCapture capture;
		OS::get_singleton()->set_verbose_stdout(false);
		clear_resource_cache();
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "3 resources still in use at exit (run with --verbose for details).");
		for (const ErrorCapture::Printed &p : capture.printed()) {
			EXPECT_TRUE(p.error) << p.text;
		}
	}
	EXPECT_EQ(resource_cache_count(), 0);
	// The resources themselves are untouched.
	EXPECT_EQ(alive[1]->get_path(), String(paths[1]));

	alive[0]->set_path("");
	alive[0]->set_path("res://exit_0.tres");
	alive[2]->set_path("");
	alive[2]->set_path("res://exit_2.tres");
	{
		ErrorCapture capture;
		OS *os = OS::get_singleton();
		const bool was_verbose = os->is_stdout_verbose();
		os->set_verbose_stdout(true);
		clear_resource_cache();
		os->set_verbose_stdout(was_verbose);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "2 resources still in use at exit.");
		std::vector<std::string> lines;
		for (const ErrorCapture::Printed &p : capture.printed()) {
			if (!p.error) {
				lines.push_back(p.text);
			}
		}
		EXPECT_EQ(lines, (std::vector<std::string>{ "Resource still in use: res://exit_0.tres (SampleResource)", "Resource still in use: res://exit_2.tres (SampleResource)" }));
	}
	EXPECT_EQ(resource_cache_count(), 0);
}

using ResourceSceneIdTable = ResourceFixture;

TEST_F(ResourceSceneIdTable, IdsPerReferrerAndResourcePath) {
	Ref<SampleResource> res;
	res.instantiate();
	res->set_path("res://tex.png");

	// Reading an unknown referrer neither finds nor creates anything.
	EXPECT_TRUE(res->get_id_for_path("res://never_seen.tscn").is_empty());
	EXPECT_FALSE(ResourceCacheTestAccess::has_referrer("res://never_seen.tscn"));

	res->set_id_for_path("res://level.tscn", "1_abcde");
	Resource::set_id_for_path("res://level.tscn", "res://other.png", "2_fghij");
	EXPECT_EQ(res->get_id_for_path("res://level.tscn"), String("1_abcde"));
	res->set_id_for_path("res://level.tscn", "1_newer");
	EXPECT_EQ(res->get_id_for_path("res://level.tscn"), String("1_newer"));

	// An empty id removes only this resource path from the referrer's table.
	res->set_id_for_path("res://level.tscn", "");
	EXPECT_TRUE(res->get_id_for_path("res://level.tscn").is_empty());
	Ref<SampleResource> other;
	other.instantiate();
	other->set_path("res://other.png");
	EXPECT_EQ(other->get_id_for_path("res://level.tscn"), String("2_fghij"));

	// Erasing under an unknown referrer leaves an empty table for it.
	Resource::set_id_for_path("res://fresh.tscn", "res://tex.png", "");
	EXPECT_TRUE(ResourceCacheTestAccess::has_referrer("res://fresh.tscn"));

	// The script-facing form uses the resource's own path.
	Variant referrer = String("res://bound.tscn");
	Variant id = String("3_klmno");
	const Variant *args[2] = { &referrer, &id };
	Callable::CallError ce;
	res->callp("set_id_for_path", args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(res->get_id_for_path("res://bound.tscn"), String("3_klmno"));
}

using ResourceCopyFrom = ResourceFixture;

TEST_F(ResourceCopyFrom, CopiesStoredPropertiesWithOneNotification) {
	Ref<SampleResource> source;
	source.instantiate();
	source->set_value(7);
	source->set_name("Source");
	source->set_local_to_scene(true);
	source->set_path("res://source.tres");
	source->set_editor_note("not stored");
	Ref<Resource> sub;
	sub.instantiate();
	source->set_sub(sub);

	Ref<SampleResource> target;
	target.instantiate();
	ConnectedCounter counter;
	target->connect_changed(counter.callable);

	EXPECT_EQ(target->copy_from(source), OK);
	EXPECT_EQ(target->get_value(), 7);
	EXPECT_EQ(target->get_name(), String("Source"));
	EXPECT_TRUE(target->is_local_to_scene());
	EXPECT_EQ(target->get_sub(), sub);
	EXPECT_TRUE(target->get_path().is_empty());
	EXPECT_TRUE(target->editor_note.is_empty());
	EXPECT_EQ(target->reset_count, 1);
	// Two setters notified; listeners heard once.
	EXPECT_EQ(counter.counter->count, 1);
}

TEST_F(ResourceCopyFrom, RefusesNullAndOtherClasses) {
	Ref<SampleResource> target;
	target.instantiate();
	target->set_value(3);
	{
		ErrorCapture capture;
		EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	{
		Ref<OtherSampleResource> other;
		other.instantiate();
		other->set_name("Other");
		ErrorCapture capture;
		EXPECT_EQ(target->copy_from(other), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(capture.reports().empty());
	}
	EXPECT_EQ(target->get_value(), 3);
	EXPECT_TRUE(target->get_name().is_empty());
	EXPECT_EQ(target->reset_count, 0);
}

using ResourceChanged = ResourceFixture;

TEST_F(ResourceChanged, BlockingDefersOneNotificationAndDoesNotNest) {
	Ref<SampleResource> res;
	res.instantiate();
	ConnectedCounter counter;
	res->connect_changed(counter.callable);

	res->emit_changed();
	res->set_name("Stone");
	EXPECT_EQ(counter.counter->count, 2);

	res->block_changed();
	res->block_changed();
	res->emit_changed();
	res->set_value(4);
	EXPECT_EQ(counter.counter->count, 2);
	// One unblock ends both blocks and delivers the pending change once.
	res->unblock_changed();
	EXPECT_EQ(counter.counter->count, 3);
	res->emit_changed();
	EXPECT_EQ(counter.counter->count, 4);

	// Unblocking without a pending change emits nothing.
	res->block_changed();
	res->unblock_changed();
	EXPECT_EQ(counter.counter->count, 4);
}

TEST_F(ResourceChanged, ConnectAndDisconnectAreIdempotent) {
	Ref<SampleResource> res;
	res.instantiate();
	ConnectedCounter counter;
	{
		ErrorCapture capture;
		res->connect_changed(counter.callable);
		res->connect_changed(counter.callable);
		EXPECT_TRUE(capture.reports().empty());
	}
	res->emit_changed();
	EXPECT_EQ(counter.counter->count, 1);

	// A reference-counted connection counts up instead.
	ConnectedCounter counted;
	res->connect_changed(counted.callable, Object::CONNECT_REFERENCE_COUNTED);
	res->connect_changed(counted.callable, Object::CONNECT_REFERENCE_COUNTED);
	res->disconnect_changed(counted.callable);
	EXPECT_TRUE(res->is_connected("changed", counted.callable));
	res->disconnect_changed(counted.callable);
	EXPECT_FALSE(res->is_connected("changed", counted.callable));

	{
		ErrorCapture capture;
		res->disconnect_changed(counter.callable);
		res->disconnect_changed(counter.callable);
		EXPECT_TRUE(capture.reports().empty());
	}
	res->emit_changed();
	EXPECT_EQ(counter.counter->count, 1);
}

TEST_F(ResourceChanged, SetupLocalToSceneAnnouncesItself) {
	Ref<SampleResource> res;
	res.instantiate();
	ConnectedCounter counter;
	res->connect("setup_local_to_scene_requested", counter.callable);
	res->setup_local_to_scene();
	EXPECT_EQ(counter.counter->count, 1);
}

using ResourceObject = ResourceFixture;

TEST_F(ResourceObject, TextForm) {
	Ref<SampleResource> res;
	res.instantiate();
	const String object_text = "<SampleResource#" + String::num_uint64((uint64_t)res->get_instance_id()) + ">";
	res->set_path("res://stone.tres");
	EXPECT_EQ(res->to_string(), "(res://stone.tres):" + object_text);
	res->set_name("Stone");
	EXPECT_EQ(res->to_string(), "Stone (res://stone.tres):" + object_text);
	EXPECT_EQ(String(Variant(static_cast<Object *>(res.ptr()))), "Stone (res://stone.tres):" + object_text);
}

TEST_F(ResourceObject, DefaultsAndHooks) {
	Ref<Resource> res;
	res.instantiate();
	EXPECT_TRUE(res->get_kind_mask() & Object::KIND_RESOURCE);
	EXPECT_TRUE(res->get_kind_mask() & Object::KIND_REF_COUNTED);
	EXPECT_EQ(res->get_default_extension(), String("res"));
	EXPECT_TRUE(res->can_reload_in_editor());
	EXPECT_FALSE(res->get_rid().is_valid());
	EXPECT_EQ(res->get_local_scene(), nullptr);
	res->set_modified_time(12);
	res->set_import_modified_time(34);
	EXPECT_EQ(res->get_modified_time(), 12u);
	EXPECT_EQ(res->get_import_modified_time(), 34u);

	// The local scene falls back to the installed provider.
	alignas(16) static char scene_storage[16];
	Node *const scene = reinterpret_cast<Node *>(scene_storage);
	Resource::local_scene_provider = []() { return reinterpret_cast<Node *>(scene_storage); };
	EXPECT_EQ(res->get_local_scene(), scene);
	Resource::local_scene_provider = nullptr;

	static int warnings_refreshes = 0;
	Resource::notify_warnings_changed();
	Resource::warnings_changed_hook = []() { warnings_refreshes++; };
	Resource::notify_warnings_changed();
	Resource::warnings_changed_hook = nullptr;
	EXPECT_EQ(warnings_refreshes, 1);

	// Membership in the remapped list survives toggling and destruction.
	res->set_translation_remapped(true);
	res->set_translation_remapped(true);
	Ref<Resource> second;
	second.instantiate();
	second->set_translation_remapped(true);
	res->set_translation_remapped(false);
	second.unref();
	res->set_translation_remapped(true);
	res.unref();
}

TEST_F(ResourceObject, PreviewHashFollowsEditsAndResourceProperties) {
	Ref<SampleResource> res;
	res.instantiate();
	const uint32_t plain = res->preview_hash();
	// Only the edit counter counts while no sub-resource is held.
	res->set_value(5);
	res->set_name("Renamed");
	EXPECT_EQ(res->preview_hash(), plain);
	res->set_edited(true);
	const uint32_t edited = res->preview_hash();
	EXPECT_NE(edited, plain);

	Ref<SampleResource> sub;
	sub.instantiate();
	res->set_sub(sub);
	const uint32_t with_sub = res->preview_hash();
	EXPECT_NE(with_sub, edited);
	sub->set_edited(true);
	EXPECT_NE(res->preview_hash(), with_sub);

	// A sub-resource that refers back ends the walk.
	sub->set_sub(res);
	res->preview_hash();
	sub->set_sub(Ref<Resource>());
}

TEST_F(ResourceObject, RegistrationOfTheClass) {
	const StringName cls = "Resource";
	EXPECT_TRUE(ClassDB::class_has_signal(cls, "changed"));
	EXPECT_TRUE(ClassDB::class_has_signal(cls, "setup_local_to_scene_requested"));

	struct Expected {
		const char *name;
		uint32_t usage;
	};
	const Expected expected[] = {
		{ "resource_local_to_scene", PROPERTY_USAGE_DEFAULT },
		{ "resource_path", PROPERTY_USAGE_EDITOR },
		{ "resource_name", PROPERTY_USAGE_DEFAULT },
		{ "resource_scene_unique_id", PROPERTY_USAGE_NONE },
	};
	List<PropertyInfo> properties;
	ClassDB::get_property_list(cls, &properties, true);
	std::vector<std::string> names;
	std::vector<uint32_t> usages;
	bool group_seen = false;
	for (const PropertyInfo &p : properties) {
		if (p.usage & PROPERTY_USAGE_GROUP) {
			EXPECT_EQ(p.name, String("Resource"));
			EXPECT_EQ(p.hint_string, String("resource_"));
			group_seen = true;
			continue;
		}
		names.push_back(p.name.to_utf8().get_data());
		usages.push_back(p.usage);
	}
	EXPECT_TRUE(group_seen);
	ASSERT_EQ(names.size(), 4u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(names[i], expected[i].name);
		EXPECT_EQ(usages[i], expected[i].usage) << expected[i].name;
	}

	EXPECT_EQ(ClassDB::get_integer_constant(cls, "DEEP_DUPLICATE_NONE"), 0);
	EXPECT_EQ(ClassDB::get_integer_constant(cls, "DEEP_DUPLICATE_INTERNAL"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant(cls, "DEEP_DUPLICATE_ALL"), 2);
	EXPECT_FALSE(ClassDB::has_integer_constant(cls, "RESOURCE_DEEP_DUPLICATE_MAX"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum(cls, "DEEP_DUPLICATE_ALL"), StringName("DeepDuplicateMode"));

	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods(cls, &virtuals, true);
	std::vector<std::pair<std::string, uint32_t>> virtual_flags;
	for (const MethodInfo &m : virtuals) {
		virtual_flags.emplace_back(m.name.to_utf8().get_data(), m.flags);
	}
	EXPECT_EQ(virtual_flags, (std::vector<std::pair<std::string, uint32_t>>{
									 { "_setup_local_to_scene", METHOD_FLAG_VIRTUAL },
									 { "_get_rid", METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST },
									 { "_reset_state", METHOD_FLAG_VIRTUAL },
									 { "_set_path_cache", METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST },
							 }));

	EXPECT_TRUE(ClassDB::is_resource_extension("res"));

	// The script-facing forms reach the resource.
	Ref<SampleResource> res;
	res.instantiate();
	Variant path = String("res://called.tres");
	const Variant *args[1] = { &path };
	Callable::CallError ce;
	res->callp("take_over_path", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(res->callp("get_path", nullptr, 0, ce)), String("res://called.tres"));
	res->set("resource_name", "Named");
	EXPECT_EQ(res->get_name(), String("Named"));
	EXPECT_EQ(String(res->get("resource_path")), String("res://called.tres"));
	const Variant copy = res->callp("duplicate", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_NE(resource_of(copy), nullptr);
	EXPECT_NE(resource_of(copy), res.ptr());
	const Variant id = res->callp("generate_scene_unique_id", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(id).length(), 5);
}

} // namespace
