#include "core/core_bind/core_bind_resource_loader.h"

#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BindTestResource : public Resource {
	NRCLASS(BindTestResource, Resource);
};

// Answers for ".bnd" files and records what it was asked.
class BindTestLoader : public ResourceFormatLoader {
	NRCLASS(BindTestLoader, ResourceFormatLoader);

public:
	std::vector<std::string> calls;
	Vector<String> dependencies;

	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode p_cache_mode) override {
		calls.push_back("load " + to_std(p_path) + " mode " + std::to_string(int(p_cache_mode)));
		if (r_error) {
			*r_error = OK;
		}
		Ref<BindTestResource> res;
		res.instantiate();
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back("bnd");
		p_extensions->push_back("bnd2");
	}
	bool handles_type(const String &p_type) const override { return p_type == "BindTestResource" || p_type == "Resource"; }
	String get_resource_type(const String &p_path) const override { return p_path.ends_with(".bnd") ? "BindTestResource" : ""; }
	void get_dependencies(const String &, List<String> *p_dependencies, bool) override {
		for (const String &d : dependencies) {
			p_dependencies->push_back(d);
		}
	}
};

// Accepts every resource and records the path and flags of each save.
class BindTestSaver : public ResourceFormatSaver {
	NRCLASS(BindTestSaver, ResourceFormatSaver);

public:
	std::vector<std::string> saves;

	Error save(const Ref<Resource> &, const String &p_path, uint32_t p_flags) override {
		saves.push_back(to_std(p_path) + " " + std::to_string(p_flags));
		return OK;
	}
	bool recognize(const Ref<Resource> &) const override { return true; }
	void get_recognized_extensions(const Ref<Resource> &, List<String> *p_extensions) const override {
		p_extensions->push_back("bsv");
	}
};

Object *as_object(const Variant &p_value) {
	return p_value.get_live_object();
}

class CoreBindResourceLoaderTest : public FileSystemFixture {
protected:
	CoreBind::ResourceLoader *loader = nullptr;
	CoreBind::ResourceSaver *saver = nullptr;

	void SetUp() override {
		FileSystemFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<ResourceFormatSaver>();
		ClassDB::register_class<BindTestResource>();
		ClassDB::register_class<BindTestLoader>();
		ClassDB::register_class<BindTestSaver>();
		ClassDB::register_class<CoreBind::ResourceLoader>();
		ClassDB::register_class<CoreBind::ResourceSaver>();
		loader = memnew(CoreBind::ResourceLoader);
		saver = memnew(CoreBind::ResourceSaver);
	}
	void TearDown() override {
		memdelete(loader);
		memdelete(saver);
		FileSystemFixture::TearDown();
	}

	static Variant call(Object *p_object, const char *p_method, const Vector<Variant> &p_args) {
		const Variant *args[8];
		for (int i = 0; i < p_args.size(); i++) {
			args[i] = &p_args[i];
		}
		Callable::CallError ce;
		Variant ret = p_object->callp(p_method, args, p_args.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}

	static std::vector<std::string> strings(const Vector<String> &p_list) {
		std::vector<std::string> out;
		for (const String &s : p_list) {
			out.push_back(to_std(s));
		}
		return out;
	}
};

TEST_F(CoreBindResourceLoaderTest, LoadForwardsWithDefaultsAndReportsFailure) {
	EXPECT_EQ(CoreBind::ResourceLoader::get_singleton(), loader);
	EXPECT_EQ(CoreBind::ResourceSaver::get_singleton(), saver);

	Ref<BindTestLoader> format;
	format.instantiate();
	call(loader, "add_resource_format_loader", { Variant(format.ptr()) });
	EXPECT_EQ(::ResourceLoader::get_loader_count(), 1);

	write_bytes("project/thing.bnd", "x");
	const Variant res = call(loader, "load", { "res://thing.bnd" });
	EXPECT_NE(dynamic_cast<BindTestResource *>(as_object(res)), nullptr);
	ASSERT_EQ(format->calls.size(), 1u);
	EXPECT_EQ(format->calls[0], "load res://thing.bnd mode 1");
	EXPECT_EQ(strings(call(loader, "get_recognized_extensions_for_type", { "BindTestResource" })), std::vector<std::string>({ "bnd", "bnd2" }));
	format->dependencies = { "res://a.bnd", "res://b.bnd" };
	EXPECT_EQ(strings(call(loader, "get_dependencies", { "res://thing.bnd" })), std::vector<std::string>({ "res://a.bnd", "res://b.bnd" }));

	{
		ErrorCapture capture;
		const Variant missing = call(loader, "load", { "res://missing.zzz" });
		EXPECT_EQ(as_object(missing), nullptr);
		ASSERT_FALSE(capture.reports().empty());
		const ErrorCapture::Report &last = capture.reports().back();
		EXPECT_EQ(last.function, "load");
		EXPECT_EQ(last.error, "Condition \"err != OK\" is true. Returning: ret");
		EXPECT_EQ(last.message, "Error loading resource: 'res://missing.zzz'.");
	}

	call(loader, "remove_resource_format_loader", { Variant(format.ptr()) });
	EXPECT_EQ(::ResourceLoader::get_loader_count(), 0);
}

TEST_F(CoreBindResourceLoaderTest, NullObjectsAreRefused) {
	ErrorCapture capture;
	call(loader, "add_resource_format_loader", { Variant() });
	call(loader, "remove_resource_format_loader", { Variant() });
	call(saver, "add_resource_format_saver", { Variant() });
	call(saver, "remove_resource_format_saver", { Variant() });
	EXPECT_TRUE(Vector<String>(call(saver, "get_recognized_extensions", { Variant() })).is_empty());
	EXPECT_EQ(::ResourceLoader::get_loader_count(), 0);
	EXPECT_EQ(::ResourceSaver::get_saver_count(), 0);

	const std::vector<std::string> expected = {
		"Required object \"rp_format_loader\" is null.",
		"Required object \"rp_format_loader\" is null.",
		"Required object \"rp_format_saver\" is null.",
		"Required object \"rp_format_saver\" is null.",
		"Required object \"rp_resource\" is null.",
	};
	EXPECT_EQ(capture.report_texts(), expected);
	EXPECT_EQ(capture.reports()[0].function, "add_resource_format_loader");
	EXPECT_EQ(capture.reports()[4].function, "get_recognized_extensions");
}

TEST_F(CoreBindResourceLoaderTest, ThreadedStatusWritesOnlyTheCallersArray) {
	ErrorCapture capture;
	EXPECT_EQ(int(call(loader, "load_threaded_get_status", { "res://nothing.bnd" })), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_TRUE(ClassDB::get_default_array_arg().is_empty());

	Array progress;
	progress.push_back(1);
	progress.push_back(2);
	progress.push_back(3);
	EXPECT_EQ(int(call(loader, "load_threaded_get_status", { "res://nothing.bnd", progress })), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	ASSERT_EQ(progress.size(), 1);
	EXPECT_EQ(progress[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(progress[0]), 0.0);

	EXPECT_EQ(as_object(call(loader, "load_threaded_get", { "res://nothing.bnd" })), nullptr);
}

TEST_F(CoreBindResourceLoaderTest, CacheKeys) {
	Ref<BindTestResource> res;
	res.instantiate();
	res->set_path("res://icon.svg");

	EXPECT_TRUE(bool(call(loader, "has_cached", { "icon.svg" })));
	EXPECT_TRUE(bool(call(loader, "has_cached", { "res://icon.svg" })));
	EXPECT_TRUE(bool(call(loader, "has_cached", { "./sub/../icon.svg" })));
	EXPECT_TRUE(bool(call(loader, "has_cached", { path("project/icon.svg") })));
	EXPECT_FALSE(bool(call(loader, "has_cached", { "other.svg" })));
	EXPECT_EQ(as_object(call(loader, "get_cached_ref", { "icon.svg" })), res.ptr());
	EXPECT_EQ(as_object(call(loader, "get_cached_ref", { "other.svg" })), nullptr);

	ResourceUID *uids = memnew(ResourceUID);
	const ResourceUID::ID id = uids->create_id();
	uids->add_id(id, "res://icon.svg");
	EXPECT_TRUE(bool(call(loader, "has_cached", { uids->id_to_text(id) })));
	EXPECT_EQ(as_object(call(loader, "get_cached_ref", { uids->id_to_text(id) })), res.ptr());

	// Well formed but unknown: the registry reports it and the key is empty.
	{
		ErrorCapture capture;
		EXPECT_FALSE(bool(call(loader, "has_cached", { uids->id_to_text(id + 1) })));
		EXPECT_FALSE(capture.reports().empty());
	}
	// Not an identifier at all: a path like any other.
	res->set_path("res://uid:/x");
	EXPECT_FALSE(bool(call(loader, "has_cached", { "uid://%%" })));
	memdelete(uids);
}

TEST_F(CoreBindResourceLoaderTest, SaveForwardsPathAndFlags) {
	Ref<BindTestSaver> format;
	format.instantiate();
	call(saver, "add_resource_format_saver", { Variant(format.ptr()), true });
	EXPECT_EQ(::ResourceSaver::get_saver_count(), 1);

	Ref<BindTestResource> res;
	res.instantiate();
	res->set_path("res://own.bsv");
	EXPECT_EQ(int(call(saver, "save", { Variant(res.ptr()) })), OK);
	EXPECT_EQ(int(call(saver, "save", { Variant(res.ptr()), "res://other.bsv", CoreBind::ResourceSaver::FLAG_RELATIVE_PATHS | CoreBind::ResourceSaver::FLAG_COMPRESS })), OK);
	EXPECT_EQ(format->saves, std::vector<std::string>({ "res://own.bsv 0", "res://other.bsv 33" }));
	EXPECT_EQ(strings(call(saver, "get_recognized_extensions", { Variant(res.ptr()) })), std::vector<std::string>({ "bsv" }));

	{
		Ref<BindTestResource> pathless;
		pathless.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(int(call(saver, "save", { Variant(pathless.ptr()) })), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");
	}

	call(saver, "remove_resource_format_saver", { Variant(format.ptr()) });
	EXPECT_EQ(::ResourceSaver::get_saver_count(), 0);
}

TEST_F(CoreBindResourceLoaderTest, EnumsAndDefaults) {
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceLoader", "CACHE_MODE_REPLACE_DEEP", &valid), 4);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("ResourceLoader", "THREAD_LOAD_LOADED"), StringName("ThreadLoadStatus"));
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceSaver", "FLAG_REPLACE_SUBRESOURCE_PATHS", &valid), 64);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("ResourceSaver", "SaverFlags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("ResourceLoader", "CacheMode"));

	MethodBind *request = ClassDB::get_method("ResourceLoader", "load_threaded_request");
	ASSERT_NE(request, nullptr);
	ASSERT_EQ(request->get_default_argument_count(), 3);
	EXPECT_EQ(request->get_default_arguments()[2], Variant(1));
}

} // namespace
