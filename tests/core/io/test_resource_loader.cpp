#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LoaderTestObject : public Object {
	NRCLASS(LoaderTestObject, Object);
};

class LoaderTestResource : public Resource {
	NRCLASS(LoaderTestResource, Resource);

public:
	String loaded_by;
};

// A loader whose answers the test sets, and which records what it was asked.
class TestFormatLoader : public ResourceFormatLoader {
	NRCLASS(TestFormatLoader, ResourceFormatLoader);

public:
	String name;
	Vector<String> extensions;
	String handled_type;
	String resource_type;
	Vector<String> dependencies;
	bool file_exists_answer = false;
	bool provides_uid = false;
	bool load_succeeds = true;
	Error load_error = OK;
	Error rename_result = OK;
	std::vector<std::string> calls;
	std::vector<std::string> classes_used_paths;
	// Run inside load, on the loading thread.
	std::function<void()> during_load;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool, float *, CacheMode) override {
		calls.push_back("load " + to_std(p_path) + " " + to_std(p_original_path));
		if (during_load) {
			during_load();
		}
		if (r_error) {
			*r_error = load_error;
		}
		if (!load_succeeds) {
			return Ref<Resource>();
		}
		Ref<LoaderTestResource> res;
		res.instantiate();
		res->loaded_by = name;
		res->set_name(name);
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &e : extensions) {
			p_extensions->push_back(e);
		}
	}
	bool handles_type(const String &p_type) const override { return !handled_type.is_empty() && p_type == handled_type; }
	bool exists(const String &p_path) const override {
		const_cast<TestFormatLoader *>(this)->calls.push_back("exists " + to_std(p_path));
		return file_exists_answer;
	}
	String get_resource_type(const String &p_path) const override {
		const_cast<TestFormatLoader *>(this)->calls.push_back("type " + to_std(p_path));
		return resource_type;
	}
	bool provides_resource_uid() const override { return provides_uid; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool) override {
		calls.push_back("dependencies " + to_std(p_path));
		for (const String &d : dependencies) {
			p_dependencies->push_back(d);
		}
	}
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &) override {
		calls.push_back("rename " + to_std(p_path));
		return rename_result;
	}
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override {
		classes_used_paths.push_back(to_std(p_path));
		ResourceFormatLoader::get_classes_used(p_path, r_classes);
	}
};

Ref<TestFormatLoader> make_loader(const char *p_name, std::initializer_list<const char *> p_extensions) {
	Ref<TestFormatLoader> loader;
	loader.instantiate();
	loader->name = p_name;
	for (const char *e : p_extensions) {
		loader->extensions.push_back(e);
	}
	return loader;
}

bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorCapture::Report &r : p_capture.reports()) {
		if (r.message == p_text || r.error == p_text) {
			return true;
		}
	}
	return false;
}

std::string report_list(const ErrorCapture &p_capture) {
	std::string out;
	for (const ErrorCapture::Report &r : p_capture.reports()) {
		out += "[" + r.error + " | " + r.message + "]\n";
	}
	return out;
}

// Registers the classes and removes every loader a test registered, so that
// no test sees another's table.
class ResourceLoaderFixture : public FileSystemFixture {
protected:
	std::vector<Ref<ResourceFormatLoader>> registered;
	TranslationServer *translation_server = nullptr;

	void SetUp() override {
		FileSystemFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<LoaderTestResource>();
		ClassDB::register_class<TestFormatLoader>();
		ClassDB::register_class<LoaderTestObject>();
	}

	void TearDown() override {
		{
			// Loaders a test removed itself are reported as missing here.
			ErrorCapture quiet;
			for (const Ref<ResourceFormatLoader> &l : registered) {
				ResourceLoader::remove_resource_format_loader(l);
			}
		}
		registered.clear();
		EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
		ResourceLoader::clear_translation_remaps();
		if (translation_server) {
			memdelete(translation_server);
		}
		FileSystemFixture::TearDown();
	}

	void add(const Ref<TestFormatLoader> &p_loader, bool p_at_front = false) {
		ResourceLoader::add_resource_format_loader(p_loader, p_at_front);
		registered.push_back(p_loader);
	}

	void set_locale(const char *p_locale) {
		if (!translation_server) {
			translation_server = memnew(TranslationServer);
		}
		translation_server->set_locale(p_locale);
	}

	void write_text(const std::string &p_relative, const std::string &p_text) {
		write_bytes("project/" + p_relative, p_text);
	}
};

using ResourceLoaderRegistry = ResourceLoaderFixture;
using ResourceLoaderLoad = ResourceLoaderFixture;
using ResourceLoaderRemap = ResourceLoaderFixture;
using ResourceLoaderQueries = ResourceLoaderFixture;

// Recognition by extension.

TEST(ResourceFormatLoaderRecognize, ExtensionsAndTypeHints) {
	Ref<TestFormatLoader> png = make_loader("png", { "png" });
	Ref<TestFormatLoader> dotted = make_loader("dotted", { ".png" });
	struct Case {
		const char *path;
		const char *type;
		bool expected;
	};
	const Case cases[] = {
		{ "res://a.png", "", true },
		{ "res://a.PNG", "", true },
		{ "res://a.pngx", "", false },
		{ "res://apng", "", false },
		{ "png", "", false }, // Shorter than the suffix ".png".
		{ "res://a.png", "Texture2D", false }, // The default handles no type.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(png->recognize_path(c.path, c.type), c.expected) << c.path << " " << c.type;
		EXPECT_EQ(dotted->recognize_path(c.path, c.type), c.expected) << c.path << " " << c.type;
	}

	png->handled_type = "Texture2D";
	EXPECT_TRUE(png->recognize_path("res://a.png", "Texture2D"));
	EXPECT_FALSE(png->recognize_path("res://a.png", "Mesh"));
}

TEST(ResourceFormatLoaderDefaults, BaseClassAnswers) {
	Ref<ResourceFormatLoader> base;
	base.instantiate();
	List<String> extensions;
	base->get_recognized_extensions(&extensions);
	EXPECT_TRUE(extensions.is_empty());
	EXPECT_FALSE(base->recognize_path("res://a.png"));
	EXPECT_FALSE(base->handles_type("Resource"));
	EXPECT_EQ(base->get_resource_type("res://a"), String());
	EXPECT_EQ(base->rename_dependencies("res://a", HashMap<String, String>()), OK);
	EXPECT_FALSE(base->provides_resource_uid());
	EXPECT_TRUE(base->is_import_valid("res://a"));
	EXPECT_FALSE(base->is_imported("res://a"));
	EXPECT_EQ(base->get_import_order("res://a"), 0);
	HashSet<StringName> classes;
	base->get_classes_used("res://a", &classes);
	EXPECT_EQ(classes.size(), 0u);
}

TEST(ResourceFormatLoaderDefaults, LoadWithoutOverrideReportsOnceAndKeepsTheErrorCode) {
	Ref<ResourceFormatLoader> base;
	base.instantiate();
	Error err = ERR_BUSY;
	{
		// The first call of the process reports; in a shared test process an
		// earlier test may have made it.
		ErrorCapture capture;
		EXPECT_TRUE(base->load("res://a.res", "", &err).is_null());
		for (const ErrorCapture::Report &r : capture.reports()) {
			EXPECT_EQ(r.error, "Required virtual method ResourceFormatLoader::_load must be overridden before calling.");
			EXPECT_EQ(r.function, "_nrvirtual__load_call");
		}
	}
	ErrorCapture capture;
	EXPECT_TRUE(base->load("res://a.res", "", &err).is_null());
	EXPECT_TRUE(capture.reports().empty()) << report_list(capture);
	EXPECT_EQ(err, ERR_BUSY);
}


// The loader table.

TEST_F(ResourceLoaderRegistry, FrontAndBackDecideWhoAnswers) {
	Ref<TestFormatLoader> first = make_loader("first", { "res" });
	Ref<TestFormatLoader> back = make_loader("back", { "res" });
	Ref<TestFormatLoader> front = make_loader("front", { "res" });
	add(first);
	add(back);
	Ref<LoaderTestResource> res = ResourceLoader::_load("res://a.res", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, nullptr, false, nullptr);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->loaded_by, "first");
	EXPECT_TRUE(back->calls.empty());

	add(front, true);
	res = ResourceLoader::_load("res://a.res", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, nullptr, false, nullptr);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->loaded_by, "front");

	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("", &extensions);
	EXPECT_EQ(extensions.size(), 3) << "repeated entries are kept";
}

TEST_F(ResourceLoaderRegistry, RemovingATwiceRegisteredLoaderRemovesItsFirstSlot) {
	Ref<TestFormatLoader> a = make_loader("a", { "res" });
	Ref<TestFormatLoader> b = make_loader("b", { "res" });
	add(a);
	add(b);
	add(a);
	ResourceLoader::remove_resource_format_loader(a);
	EXPECT_EQ(ResourceLoader::get_loader_count(), 2);
	// b now comes first, the second registration of a after it.
	Ref<LoaderTestResource> res = ResourceLoader::_load("res://x.res", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, nullptr, false, nullptr);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->loaded_by, "b");
	b->load_succeeds = false;
	res = ResourceLoader::_load("res://x.res", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, nullptr, false, nullptr);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->loaded_by, "a");
}

TEST_F(ResourceLoaderRegistry, RefusalsLeaveTheTableUnchanged) {
	ErrorCapture capture;
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>());
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>());
	EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
	ResourceLoader::remove_resource_format_loader(make_loader("stranger", {}));
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Condition \"p_format_loader.is_null()\" is true.",
											  "Condition \"p_format_loader.is_null()\" is true.",
											  "Condition \"i >= loader_count\" is true.",
									  }));

	std::vector<Ref<TestFormatLoader>> loaders;
	for (int i = 0; i < ResourceLoader::MAX_LOADERS; i++) {
		loaders.push_back(make_loader("n", { "res" }));
		add(loaders.back());
	}
	capture.clear();
	Ref<TestFormatLoader> extra = make_loader("extra", { "res" });
	ResourceLoader::add_resource_format_loader(extra);
	EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"loader_count >= MAX_LOADERS\" is true." });

	ResourceLoader::remove_resource_format_loader(loaders[10]);
	add(extra);
	EXPECT_EQ(ResourceLoader::get_loader_count(), ResourceLoader::MAX_LOADERS);
}

// Loading by path.

TEST_F(ResourceLoaderLoad, FailuresReportWhyAndSetTheErrorCode) {
	write_text("notes.txt", "hello");
	Ref<TestFormatLoader> res_loader = make_loader("res", { "res" });
	add(res_loader);

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::_load("res://missing.xyz", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &err, false, nullptr).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(has_report(capture, "Resource file not found: res://missing.xyz (expected type: unknown)")) << report_list(capture);

	capture.clear();
	EXPECT_TRUE(ResourceLoader::_load("res://notes.txt", "", "Texture2D", ResourceLoaderConstants::CACHE_MODE_REUSE, &err, false, nullptr).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(has_report(capture, "No loader found for resource: res://notes.txt (expected type: Texture2D)")) << report_list(capture);

	// A loader that recognizes the path but fails: its error code stays.
	capture.clear();
	res_loader->load_succeeds = false;
	res_loader->load_error = ERR_PARSE_ERROR;
	EXPECT_TRUE(ResourceLoader::_load("res://a.res", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &err, false, nullptr).is_null());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	ASSERT_EQ(capture.reports().size(), 1u) << report_list(capture);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"found\" is true. Returning: Ref<Resource>()");
	EXPECT_EQ(capture.reports()[0].message, "Failed loading resource: res://a.res.");
	EXPECT_EQ(ResourceLoader::load_nesting, 0);
}

TEST_F(ResourceLoaderLoad, AFailingLoaderPassesToTheNextAndTheLastCodeRemains) {
	Ref<TestFormatLoader> a = make_loader("a", { "res" });
	Ref<TestFormatLoader> b = make_loader("b", { "res" });
	a->load_succeeds = false;
	a->load_error = ERR_FILE_CORRUPT;
	b->load_succeeds = false;
	b->load_error = ERR_FILE_MISSING_DEPENDENCIES;
	add(a);
	add(b);
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::_load("res://a.res", "res://orig.res", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &err, false, nullptr).is_null());
	EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
	EXPECT_EQ(a->calls, std::vector<std::string>{ "load res://a.res res://orig.res" });
	EXPECT_EQ(b->calls, std::vector<std::string>{ "load res://a.res res://orig.res" });

	// The second answers: the resource comes from it and the code is its.
	b->load_succeeds = true;
	b->load_error = OK;
	Ref<LoaderTestResource> res = ResourceLoader::_load("res://a.res", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &err, false, nullptr);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->loaded_by, "b");
	EXPECT_EQ(err, OK);
	EXPECT_EQ(b->calls.back(), "load res://a.res res://a.res") << "an empty original path becomes the path";
}

TEST_F(ResourceLoaderLoad, ReloadFromDiskCopiesTheFreshFileIn) {
	Ref<TestFormatLoader> loader = make_loader("fresh", { "res" });
	// The reload asks for the resource's own class.
	loader->handled_type = "LoaderTestResource";
	add(loader);
	Ref<LoaderTestResource> res;
	res.instantiate();
	res->set_name("stale");

	// Only files of the project are reloaded: not sub-resources of another
	// file, not paths outside "res://".
	for (const char *path : { "res://scene.res::1", "user://a.res", "" }) {
		res->set_path_cache(path);
		res->reload_from_disk();
		EXPECT_EQ(res->get_name(), "stale") << path;
	}
	EXPECT_TRUE(loader->calls.empty());

	// A failed load changes nothing.
	res->set_path_cache("res://a.res");
	loader->load_succeeds = false;
	{
		ErrorCapture quiet;
		res->reload_from_disk();
	}
	EXPECT_EQ(res->get_name(), "stale");

	loader->load_succeeds = true;
	res->reload_from_disk();
	EXPECT_EQ(res->get_name(), "fresh");
	EXPECT_EQ(res->get_path(), "res://a.res");
	ASSERT_FALSE(loader->calls.empty());
	EXPECT_EQ(loader->calls.back(), "load res://a.res res://a.res");
}

TEST_F(ResourceLoaderLoad, LocalPaths) {
	EXPECT_EQ(ResourceLoader::to_local_path("icons/../a.png"), "res://a.png");
	EXPECT_EQ(ResourceLoader::to_local_path(path("project/sub/b.res")), "res://sub/b.res");
	EXPECT_EQ(ResourceLoader::to_local_path("res://c.res"), "res://c.res");
}

TEST_F(ResourceLoaderLoad, ReferenceOverridesBelongToTheEnclosingLoad) {
	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://o.res", "LoaderTestResource").is_null());
		EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Condition \"load_nesting == 0\" is true. Returning: Ref<Resource>()" });
	}

	Ref<TestFormatLoader> outer = make_loader("outer", { "outer" });
	Ref<TestFormatLoader> inner = make_loader("inner", { "inner" });
	add(outer);
	add(inner);
	Ref<Resource> made;
	Ref<Resource> seen_by_outer;
	inner->during_load = [&]() {
		made = ResourceLoader::ensure_resource_ref_override_for_outer_load("res://o.res", "LoaderTestResource");
		EXPECT_EQ(ResourceLoader::ensure_resource_ref_override_for_outer_load("o.res", "LoaderTestResource"), made);
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://p.res", "LoaderTestObject").is_null());
		EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Method/function failed. Returning: Ref<Resource>()" });
	};
	outer->during_load = [&]() {
		ResourceLoader::_load("res://x.inner", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, nullptr, false, nullptr);
		seen_by_outer = ResourceLoader::get_resource_ref_override("res://o.res");
	};
	ResourceLoader::_load("res://x.outer", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, nullptr, false, nullptr);
	ASSERT_TRUE(made.is_valid());
	EXPECT_EQ(made->get_class_name(), StringName("LoaderTestResource"));
	EXPECT_EQ(seen_by_outer, made);
	// Gone with the load that owned it.
	EXPECT_TRUE(ResourceLoader::get_resource_ref_override("res://o.res").is_null());
}

// Redirect files and translation remaps.

TEST_F(ResourceLoaderRemap, RedirectFiles) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ "[remap]\n\npath=\"res://target.res\"\n", "res://target.res" },
		{ "path=\"res://target.res\"\n", "res://target.res" },
		{ "[remap]\ntype=\"Texture2D\"\npath=\"res://target.res\"\n", "res://a.res" },
		{ "[deps]\n[remap]\npath=\"res://target.res\"\n", "res://a.res" },
		{ "[remap]\n", "res://a.res" },
	};
	for (const Case &c : cases) {
		write_text("a.res.remap", c.text);
		ErrorCapture capture;
		EXPECT_EQ(ResourceLoader::path_remap("res://a.res"), c.expected) << c.text;
		EXPECT_TRUE(capture.reports().empty()) << c.text << report_list(capture);
	}
	EXPECT_EQ(ResourceLoader::path_remap("res://other.res"), "res://other.res");
}

TEST_F(ResourceLoaderRemap, BrokenRedirectFileReportsTheOriginalPath) {
	write_text("a.res.remap", "[remap]\n\npath=Vector2(1,\n");
	ErrorCapture capture;
	EXPECT_EQ(ResourceLoader::path_remap("res://a.res"), "res://a.res");
	ASSERT_EQ(capture.reports().size(), 1u) << report_list(capture);
	const std::string text = capture.reports()[0].error;
	EXPECT_EQ(text.rfind("Parse error: res://a.res.remap:", 0), 0u) << text;
}

TEST_F(ResourceLoaderRemap, TranslationRemapScoring) {
	for (const char *f : { "en.res", "en2.res", "us.res", "us2.res", "fr.res", "b.res" }) {
		write_text(f, "x");
	}
	Dictionary remaps;
	PackedStringArray ties;
	ties.push_back("res://en.res:en");
	ties.push_back("res://en2.res: en ");
	ties.push_back("res://fr.res:fr");
	remaps["res://ties.res"] = ties;
	PackedStringArray exact;
	exact.push_back("res://us.res:en_US");
	exact.push_back("res://us2.res:en_US");
	exact.push_back("res://en.res:en");
	remaps["res://exact.res"] = exact;
	remaps["res://nocolon.res"] = PackedStringArray({ "res://en.res" });
	remaps["res://empty.res"] = PackedStringArray();
	remaps["res://gone.res"] = PackedStringArray({ "res://nowhere.res:en_US" });
	Array numbers;
	numbers.push_back(12);
	remaps["res://numbers.res"] = numbers;
	settings->set_setting("internationalization/locale/translation_remaps", remaps);
	ResourceLoader::load_translation_remaps();
	set_locale("en_US");

	struct Case {
		const char *path;
		const char *expected;
		bool flagged;
	};
	const Case cases[] = {
		{ "res://ties.res", "res://en2.res", true }, // Equal scores: the later entry.
		{ "res://exact.res", "res://us.res", true }, // A score of 10 ends the walk.
		{ "res://nocolon.res", "res://nocolon.res", true },
		{ "res://empty.res", "res://empty.res", true },
		{ "res://numbers.res", "res://numbers.res", true },
		{ "res://b.res", "res://b.res", false },
	};
	for (const Case &c : cases) {
		bool flag = false;
		EXPECT_EQ(ResourceLoader::_path_remap(c.path, &flag), c.expected) << c.path;
		EXPECT_EQ(flag, c.flagged) << c.path;
	}

	// A missing alternative falls back, and the path's own redirect applies.
	write_text("gone.res.remap", "[remap]\npath=\"res://b.res\"\n");
	ErrorCapture capture;
	EXPECT_EQ(ResourceLoader::path_remap("res://gone.res"), "res://b.res");
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Translation remap 'res://nowhere.res' does not exist. Falling back to 'res://gone.res'." });

	// An alternative that exists only as an imported source is accepted.
	write_text("nowhere.res.import", "x");
	EXPECT_EQ(ResourceLoader::path_remap("res://gone.res"), "res://nowhere.res");

	ResourceLoader::clear_translation_remaps();
	EXPECT_EQ(ResourceLoader::path_remap("res://ties.res"), "res://ties.res");
}

TEST_F(ResourceLoaderRemap, OneCharacterLocaleLeavesThePathAlone) {
	write_text("en.res", "x");
	write_text("a.res.remap", "[remap]\npath=\"res://b.res\"\n");
	Dictionary remaps;
	remaps["res://a.res"] = PackedStringArray({ "res://en.res:en" });
	settings->set_setting("internationalization/locale/translation_remaps", remaps);
	ResourceLoader::load_translation_remaps();
	set_locale("en");
	EXPECT_EQ(ResourceLoader::path_remap("res://a.res"), "res://en.res");

	translation_server->set_locale("e");
	if (translation_server->get_locale().length() >= 2) {
		GTEST_SKIP() << "the translation server widens one-character locales";
	}
	ErrorCapture capture;
	bool flag = false;
	EXPECT_EQ(ResourceLoader::_path_remap("res://a.res", &flag), "res://a.res");
	EXPECT_FALSE(flag);
	EXPECT_EQ(capture.report_texts(), std::vector<std::string>{ "Could not remap path 'res://a.res' for translation as configured locale 'e' is invalid." });
}

TEST_F(ResourceLoaderRemap, TableIsNotEmptiedByALaterFill) {
	write_text("en.res", "x");
	set_locale("en");
	Dictionary first;
	first["res://a.res"] = PackedStringArray({ "res://en.res:en" });
	settings->set_setting("internationalization/locale/translation_remaps", first);
	ResourceLoader::load_translation_remaps();
	Dictionary second;
	second["res://c.res"] = PackedStringArray({ "res://en.res:en" });
	settings->set_setting("internationalization/locale/translation_remaps", second);
	ResourceLoader::load_translation_remaps();
	EXPECT_EQ(ResourceLoader::path_remap("res://a.res"), "res://en.res");
	EXPECT_EQ(ResourceLoader::path_remap("res://c.res"), "res://en.res");
}

// Queries.

TEST_F(ResourceLoaderQueries, TypeWalksEveryLoaderWithoutRecognition) {
	Ref<TestFormatLoader> a = make_loader("a", { "aaa" });
	Ref<TestFormatLoader> b = make_loader("b", { "bbb" });
	b->resource_type = "Texture2D";
	add(a);
	add(b);
	EXPECT_EQ(ResourceLoader::get_resource_type("x.zzz"), "Texture2D");
	EXPECT_EQ(a->calls, std::vector<std::string>{ "type res://x.zzz" });
	HashSet<StringName> classes;
	ResourceLoader::get_classes_used("x.bbb", &classes);
	EXPECT_TRUE(classes.has("Texture2D"));
	EXPECT_EQ(b->classes_used_paths, std::vector<std::string>{ "x.bbb" }) << "the caller's path goes to the loader";
}

TEST_F(ResourceLoaderQueries, DependenciesAndRenames) {
	Ref<TestFormatLoader> a = make_loader("a", { "res" });
	Ref<TestFormatLoader> b = make_loader("b", { "res" });
	a->dependencies.push_back("res://1.res");
	b->dependencies.push_back("res://2.res");
	b->dependencies.push_back("res://3.res");
	a->rename_result = ERR_CANT_OPEN;
	add(a);
	add(b);
	write_text("a.res.remap", "[remap]\npath=\"res://real.res\"\n");
	List<String> deps;
	ResourceLoader::get_dependencies("a.res", &deps);
	std::vector<std::string> got;
	for (const String &d : deps) {
		got.push_back(to_std(d));
	}
	EXPECT_EQ(got, (std::vector<std::string>{ "res://1.res", "res://2.res", "res://3.res" }));
	EXPECT_EQ(a->calls, std::vector<std::string>{ "dependencies res://real.res" });

	HashMap<String, String> map;
	map["res://1.res"] = "res://9.res";
	EXPECT_EQ(ResourceLoader::rename_dependencies("a.res", map), ERR_CANT_OPEN);
	EXPECT_EQ(b->calls.size(), 1u) << "only the first recognizing loader renames";
	EXPECT_EQ(ResourceLoader::rename_dependencies("a.unknown", map), OK);
}

TEST_F(ResourceLoaderQueries, ExistsAsksRecognizingLoadersUntilOneSaysYes) {
	Ref<TestFormatLoader> a = make_loader("a", { "res" });
	Ref<TestFormatLoader> other = make_loader("other", { "tres" });
	Ref<TestFormatLoader> b = make_loader("b", { "res" });
	b->file_exists_answer = true;
	add(a);
	add(other);
	add(b);
	EXPECT_TRUE(ResourceLoader::exists("res://x.res"));
	EXPECT_EQ(a->calls, std::vector<std::string>{ "exists res://x.res" });
	EXPECT_TRUE(other->calls.empty());
	EXPECT_FALSE(ResourceLoader::exists("res://x.res", "Texture2D")) << "no loader handles the type";

	// A live cached resource exists even without any file or loader answer.
	b->file_exists_answer = false;
	Ref<LoaderTestResource> cached;
	cached.instantiate();
	cached->set_path("res://cached.res");
	a->calls.clear();
	EXPECT_TRUE(ResourceLoader::exists("cached.res"));
	EXPECT_TRUE(a->calls.empty());
}

TEST_F(ResourceLoaderQueries, NeedsUidFile) {
	Ref<TestFormatLoader> plain = make_loader("plain", { "res" });
	Ref<TestFormatLoader> own = make_loader("own", { "own" });
	own->provides_uid = true;
	add(plain);
	add(own);
	write_text("with.res.uid", "uid://abc\n");
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://with.res"));
	EXPECT_TRUE(ResourceLoader::needs_uid_file("res://without.res"));
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://x.own"));
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://x.txt"));

	// Without a UID registry a ".uid" file beside a path names nothing.
	EXPECT_EQ(plain->get_resource_uid("res://with.res"), -1);
	EXPECT_EQ(plain->get_resource_uid("res://without.res"), -1);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://with.res"), -1);
}

TEST_F(ResourceLoaderQueries, ListDirectoryShowsFilesAsResources) {
	add(make_loader("res", { "res", "nr" }));
	write_text("dir/model.res", "x");
	write_text("dir/model.res.uid", "x");
	write_text("dir/tool.nrc", "x");
	write_text("dir/icon.res.import", "x");
	write_text("dir/notes.txt", "x");
	write_text("dir/sub/inner.res", "x");
	const PackedStringArray listed = ResourceLoader::list_directory("res://dir");
	std::vector<std::string> got;
	for (const String &s : listed) {
		got.push_back(to_std(s));
	}
	EXPECT_EQ(got, (std::vector<std::string>{ "icon.res", "model.res", "sub/", "tool.nr" }));
	EXPECT_TRUE(ResourceLoader::list_directory("res://nowhere").is_empty());
}

TEST_F(ResourceLoaderQueries, ImportQueriesUseTheFirstRecognizingLoader) {
	add(make_loader("res", { "res" }));
	EXPECT_TRUE(ResourceLoader::is_import_valid("res://a.res"));
	EXPECT_FALSE(ResourceLoader::is_import_valid("res://a.txt"));
	EXPECT_FALSE(ResourceLoader::is_imported("res://a.res"));
	EXPECT_EQ(ResourceLoader::get_import_group_file("res://a.res"), String());
	EXPECT_EQ(ResourceLoader::import_remap("res://a.res"), "res://a.res");
}

// Loaders written as scripts.

Variant script_load_result;

Variant script_load(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return script_load_result;
}

Variant script_extensions(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return PackedStringArray({ "scr" });
}

Variant script_uid(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return int64_t(77);
}

TEST_F(ResourceLoaderQueries, ScriptOverridesAnswerFirst) {
	script_test::MiniLanguage *language = memnew(script_test::MiniLanguage);
	Ref<script_test::MiniScript> script;
	script.instantiate();
	script->language = language;
	script->instance_base = "ResourceFormatLoader";
	script->add_method(MethodInfo("_load"), script_load);
	script->add_method(MethodInfo("_get_recognized_extensions"), script_extensions);

	Ref<ResourceFormatLoader> loader;
	loader.instantiate();
	loader->set_script(script_test::ref_variant(script));
	ASSERT_NE(loader->get_script_instance(), nullptr);
	ResourceLoader::add_resource_format_loader(loader);
	registered.push_back(loader);

	EXPECT_TRUE(loader->recognize_path("res://a.SCR"));
	EXPECT_FALSE(loader->provides_resource_uid());
	EXPECT_TRUE(ResourceLoader::needs_uid_file("res://a.scr"));

	// An int is an error code; anything else is OK with the object, if any.
	Error err = OK;
	script_load_result = 15;
	EXPECT_TRUE(loader->load("res://a.scr", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	script_load_result = Variant();
	EXPECT_TRUE(loader->load("res://a.scr", "", &err).is_null());
	EXPECT_EQ(err, OK);
	Ref<LoaderTestResource> made;
	made.instantiate();
	script_load_result = script_test::ref_variant(made);
	Ref<Resource> res = ResourceLoader::_load("res://a.scr", "", "", ResourceLoaderConstants::CACHE_MODE_REUSE, &err, false, nullptr);
	EXPECT_EQ(res, made);
	script_load_result = Variant();

	script->add_method(MethodInfo("_get_resource_uid"), script_uid);
	EXPECT_TRUE(loader->provides_resource_uid());
	EXPECT_EQ(loader->get_resource_uid("res://a.scr"), 77);
	EXPECT_FALSE(ResourceLoader::needs_uid_file("res://a.scr"));

	ResourceLoader::remove_resource_format_loader(loader);
	registered.clear();
	loader->set_script(Variant());
	loader.unref();
	script.unref();
	memdelete(language);
}

} // namespace
