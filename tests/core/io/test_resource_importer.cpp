#include "core/io/resource_importer.h"

#include "core/config/project_settings.h"
#include "core/io/config_file.h"
#include "core/io/image.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the test importers produce.
class ImportedTex : public Resource {
	NRCLASS(ImportedTex, Resource);

public:
	std::string content;
};

class ImportedTex2 : public ImportedTex {
	NRCLASS(ImportedTex2, ImportedTex);
};

// An importer whose answers the test sets.
class TestImporter : public ResourceImporter {
	NRCLASS(TestImporter, ResourceImporter);

public:
	String name = "test";
	Vector<String> extensions;
	String save_extension = "ctex";
	String resource_type = "ImportedTex";
	float priority = 1.0f;
	int order = 0;
	bool threaded = false;
	bool settings_valid = true;
	String fingerprint;
	mutable int settings_checks = 0;
	mutable Dictionary checked_metadata;

	String get_importer_name() const override { return name; }
	String get_visible_name() const override { return "Test " + name; }
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &e : extensions) {
			p_extensions->push_back(e);
		}
	}
	String get_save_extension() const override { return save_extension; }
	String get_resource_type() const override { return resource_type; }
	float get_priority() const override { return priority; }
	int get_import_order() const override { return order; }
	void get_import_options(const String &, List<ImportOptionEntry> *, int) const override {}
	bool get_option_visibility(const String &, const String &, const HashMap<StringName, Variant> &) const override { return true; }
	Error import(int64_t, const String &, const String &, const HashMap<StringName, Variant> &, List<String> *, List<String> *, Variant *) override { return OK; }
	bool can_import_threaded() const override { return threaded; }
	bool are_import_settings_valid(const String &, const Dictionary &p_metadata) const override {
		settings_checks++;
		checked_metadata = p_metadata;
		return settings_valid;
	}
	String get_settings_fingerprint() const override { return fingerprint; }
};

// An importer that overrides only what is required.
class MinimalImporter : public ResourceImporter {
	NRCLASS(MinimalImporter, ResourceImporter);

public:
	String get_importer_name() const override { return "minimal"; }
	String get_visible_name() const override { return "Minimal"; }
	void get_recognized_extensions(List<String> *) const override {}
	String get_save_extension() const override { return ""; }
	String get_resource_type() const override { return ""; }
	void get_import_options(const String &, List<ImportOptionEntry> *, int) const override {}
	bool get_option_visibility(const String &, const String &, const HashMap<StringName, Variant> &) const override { return true; }
	Error import(int64_t, const String &, const String &, const HashMap<StringName, Variant> &, List<String> *, List<String> *, Variant *) override { return OK; }
};

// Loads the converted files: any ".ctex" file becomes an ImportedTex holding
// the file's text.
class ImportedTexLoader : public ResourceFormatLoader {
	NRCLASS(ImportedTexLoader, ResourceFormatLoader);

public:
	std::vector<std::string> loads;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool, float *, CacheMode) override {
		loads.push_back(to_std(p_path) + " <- " + to_std(p_original_path));
		Error err = OK;
		const String text = FileAccess::get_file_as_string(p_path, &err);
		if (r_error) {
			*r_error = err;
		}
		if (err != OK) {
			return Ref<Resource>();
		}
		Ref<ImportedTex> res;
		res.instantiate();
		res->content = to_std(text);
		res->set_modified_time(1234);
		return res;
	}
	bool recognize_path(const String &p_path, const String &) const override { return p_path.get_extension() == "ctex"; }
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("ctex"); }
	bool handles_type(const String &p_type) const override { return p_type == "ImportedTex"; }
	String get_resource_type(const String &p_path) const override { return p_path.get_extension() == "ctex" ? "ImportedTex" : ""; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool) override { p_dependencies->push_back("dep-of:" + p_path); }
};

// Lets a test decide which features the platform reports.
class FeatureOS : public FolderTestOS {
public:
	HashSet<String> features;
	bool has_feature(const String &p_feature) const override { return features.has(p_feature) || FolderTestOS::has_feature(p_feature); }
};

void fake_decompress(Image *) {}

class ResourceImporterTest : public FileSystemFixture {
protected:
	Ref<ResourceFormatImporter> importer_loader;
	Ref<ImportedTexLoader> tex_loader;
	FeatureOS *feature_os = nullptr;
	ResourceUID *uids = nullptr;

	void SetUp() override {
		FileSystemFixture::SetUp();
		// The platform of these tests reports only the features they set.
		delete os;
		feature_os = new FeatureOS;
		feature_os->user_data_dir = path("user");
		feature_os->temp_dir = path("tmp");
		os = feature_os;

		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<ResourceFormatSaver>();
		ClassDB::register_abstract_class<ResourceImporter>();
		ClassDB::register_class<ResourceFormatImporter>();
		ClassDB::register_class<ResourceFormatImporterSaver>();
		ClassDB::register_class<ImportedTex>();
		ClassDB::register_class<ImportedTex2>();
		ClassDB::register_class<TestImporter>();
		ClassDB::register_class<MinimalImporter>();
		ClassDB::register_class<ImportedTexLoader>();

		importer_loader.instantiate();
		tex_loader.instantiate();
		ResourceLoader::add_resource_format_loader(tex_loader);
		ResourceLoader::add_resource_format_loader(importer_loader);
		uids = memnew(ResourceUID);
	}

	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(importer_loader);
		ResourceLoader::remove_resource_format_loader(tex_loader);
		importer_loader.unref();
		tex_loader.unref();
		memdelete(uids);
		Image::_image_decompress_bc_func = nullptr;
		Image::_image_decompress_etc2_func = nullptr;
		ResourceFormatImporter::startup_load_hook = nullptr;
		FileSystemFixture::TearDown();
	}

	Ref<TestImporter> add_importer(const char *p_name, std::initializer_list<const char *> p_extensions, float p_priority = 1.0f, bool p_first = false) {
		Ref<TestImporter> importer;
		importer.instantiate();
		importer->name = p_name;
		importer->priority = p_priority;
		for (const char *e : p_extensions) {
			importer->extensions.push_back(e);
		}
		importer_loader->add_importer(importer, p_first);
		return importer;
	}

	void write_project(const std::string &p_relative, const std::string &p_text) {
		write_bytes("project/" + p_relative, p_text);
	}
};

std::vector<std::string> names(const List<Ref<ResourceImporter>> &p_importers) {
	std::vector<std::string> out;
	for (const Ref<ResourceImporter> &importer : p_importers) {
		out.push_back(to_std(importer->get_importer_name()));
	}
	return out;
}

std::vector<std::string> strings(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(to_std(s));
	}
	return out;
}

const char *const PLATFORM_REMAP =
		"[remap]\n"
		"\n"
		"importer=\"test\"\n"
		"type=\"ImportedTex\"\n"
		"uid=\"uid://b\"\n"
		"path.s3tc=\"res://.imported/icon.png-1.s3tc.ctex\"\n"
		"path.etc2=\"res://.imported/icon.png-1.etc2.ctex\"\n"
		"metadata={\n\"imported_formats\": [\"s3tc_bptc\", \"etc2_astc\"]\n}\n"
		"\n"
		"[deps]\n"
		"\n"
		"source_file=\"res://icon.png\"\n";

} // namespace

TEST_F(ResourceImporterTest, LoadGoesThroughTheRemap) {
	add_importer("test", { "png" });
	write_project("icon.png", "source");
	write_project("icon.png.import", "[remap]\n\nimporter=\"test\"\ntype=\"ImportedTex\"\npath=\"res://.imported/icon.png-1.ctex\"\n\n[deps]\n\nsource_file=\"res://icon.png\"\n");
	write_project(".imported/icon.png-1.ctex", "converted");

	ErrorCapture cap;
	EXPECT_TRUE(importer_loader->recognize_path("res://icon.png"));
	EXPECT_TRUE(importer_loader->exists("res://icon.png"));
	EXPECT_TRUE(importer_loader->is_imported("res://icon.png"));
	EXPECT_FALSE(importer_loader->recognize_path("res://other.png"));

	Error err = FAILED;
	const Ref<Resource> res = ResourceLoader::load("res://icon.png", "", ResourceLoaderConstants::CACHE_MODE_IGNORE, &err);
	ASSERT_TRUE(res.is_valid()) << (cap.reports().empty() ? "" : cap.reports()[0].message);
	EXPECT_EQ(err, OK);
	const Ref<ImportedTex> tex = res;
	ASSERT_TRUE(tex.is_valid());
	EXPECT_EQ(tex->content, "converted");
	EXPECT_EQ(to_std(tex->get_import_path()), "res://.imported/icon.png-1.ctex");
	EXPECT_EQ(tex->get_import_modified_time(), 1234u);
	ASSERT_EQ(tex_loader->loads.size(), 1u);
	EXPECT_EQ(tex_loader->loads[0], "res://.imported/icon.png-1.ctex <- res://icon.png");

	EXPECT_EQ(to_std(importer_loader->get_resource_type("res://icon.png")), "ImportedTex");
	EXPECT_EQ(to_std(importer_loader->get_imported_resource_path("res://icon.png")), "res://.imported/icon.png-1.ctex");
	List<String> deps;
	importer_loader->get_dependencies("res://icon.png", &deps);
	EXPECT_EQ(strings(deps), std::vector<std::string>{ "dep-of:res://.imported/icon.png-1.ctex" });
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ResourceImporterTest, LoadWithoutImportFile) {
	ErrorCapture cap;
	Error err = OK;
	EXPECT_TRUE(importer_loader->load("res://none.png", "", &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(to_std(importer_loader->get_resource_type("res://none.png")), "");
	EXPECT_EQ(importer_loader->get_resource_uid("res://none.png"), -1);
	EXPECT_FALSE(importer_loader->is_import_valid("res://none.png"));
	EXPECT_EQ(importer_loader->get_import_metadata("res://none.png").get_type(), Variant::NIL);
	List<String> paths;
	importer_loader->get_internal_resource_path_list("res://none.png", &paths);
	EXPECT_TRUE(paths.is_empty());
}

TEST_F(ResourceImporterTest, PlatformVariantsFollowFeatures) {
	add_importer("test", { "png" });
	write_project("icon.png.import", PLATFORM_REMAP);
	write_project(".imported/icon.png-1.s3tc.ctex", "s3tc");
	write_project(".imported/icon.png-1.etc2.ctex", "etc2");

	struct Case {
		std::vector<const char *> features;
		const char *content;
	};
	const Case cases[] = {
		{ { "etc2" }, "etc2" },
		{ { "etc2", "s3tc" }, "s3tc" },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		feature_os->features.clear();
		for (const char *f : c.features) {
			feature_os->features.insert(f);
		}
		Error err = FAILED;
		const Ref<ImportedTex> tex = importer_loader->load("res://icon.png", "", &err, false, nullptr, ResourceLoaderConstants::CACHE_MODE_IGNORE);
		ASSERT_TRUE(tex.is_valid()) << c.content;
		EXPECT_EQ(tex->content, c.content);
	}

	// Every "path" key is an internal path, whatever the features.
	List<String> paths;
	importer_loader->get_internal_resource_path_list("res://icon.png", &paths);
	EXPECT_EQ(strings(paths), (std::vector<std::string>{ "res://.imported/icon.png-1.s3tc.ctex", "res://.imported/icon.png-1.etc2.ctex" }));

	EXPECT_EQ(importer_loader->get_resource_uid("res://icon.png"), uids->text_to_id("uid://b"));
	const Dictionary metadata = importer_loader->get_import_metadata("res://icon.png");
	EXPECT_EQ(Array(metadata["imported_formats"]).size(), 2);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ResourceImporterTest, DecompressableFallbackOnlyForLoads) {
	add_importer("test", { "png" });
	write_project("icon.png.import", PLATFORM_REMAP);
	write_project(".imported/icon.png-1.s3tc.ctex", "s3tc");
	write_project(".imported/icon.png-1.etc2.ctex", "etc2");

	ErrorCapture cap;
	// No decompressor installed: nothing to load.
	Error err = OK;
	EXPECT_TRUE(importer_loader->load("res://icon.png", "", &err, false, nullptr, ResourceLoaderConstants::CACHE_MODE_IGNORE).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	Image::_image_decompress_bc_func = fake_decompress;
	Image::_image_decompress_etc2_func = fake_decompress;
	const Ref<ImportedTex> tex = importer_loader->load("res://icon.png", "", &err, false, nullptr, ResourceLoaderConstants::CACHE_MODE_IGNORE);
	ASSERT_TRUE(tex.is_valid());
	EXPECT_EQ(tex->content, "s3tc");
	// A query is no load: the reading fails on the section that follows.
	EXPECT_EQ(to_std(importer_loader->get_imported_resource_path("res://icon.png")), "");
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ResourceImporterTest, RecordReadingRules) {
	add_importer("test", { "png" });
	Ref<TestImporter> fileless = add_importer("fileless", { "txt" });
	fileless->save_extension = "";

	struct Case {
		const char *name;
		std::string text;
		const char *path; // nullptr: the reading fails.
	};
	const std::string head = "[remap]\n\nimporter=\"test\"\ntype=\"ImportedTex\"\n";
	const Case cases[] = {
		{ "plain path after a feature path changes nothing", "[remap]\ntype=\"ImportedTex\"\npath.pc=\"res://a.pc.ctex\"\npath=\"res://a.ctex\"\n[deps]\n", "res://a.pc.ctex" },
		{ "first path wins", "[remap]\ntype=\"ImportedTex\"\npath=\"res://a.ctex\"\npath=\"res://b.ctex\"\n[deps]\n", "res://a.ctex" },
		{ "no type, end of file", "[remap]\npath=\"res://a.ctex\"\n", "res://a.ctex" },
		{ "no type, another section", "[remap]\npath=\"res://a.ctex\"\n[deps]\n", nullptr },
		{ "no path, importer writes no file", "[remap]\nimporter=\"fileless\"\ntype=\"ImportedTex\"\n[deps]\n", "" },
		{ "no path, importer writes files", head + "[deps]\n", nullptr },
		{ "no path, unknown importer", "[remap]\nimporter=\"nope\"\ntype=\"ImportedTex\"\n[deps]\n", nullptr },
		{ "editor variant", head + "path=\"res://a.svg-0123.ctex\"\nmetadata={\"has_editor_variant\": false}\n[deps]\n", "res://a.svg-0123.editor.ctex" },
		{ "empty metadata", head + "path=\"res://a.svg-0123.ctex\"\nmetadata={}\n[deps]\n", "res://a.svg-0123.ctex" },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		write_project("x.png.import", c.text);
		const String result = importer_loader->get_imported_resource_path("res://x.png");
		StringName type;
		int64_t uid = 0;
		String group;
		const Error err = importer_loader->get_import_summary("res://x.png", type, uid, group);
		if (c.path) {
			EXPECT_EQ(err, OK) << c.name;
			EXPECT_EQ(to_std(result), c.path) << c.name;
		} else {
			EXPECT_EQ(err, ERR_FILE_CORRUPT) << c.name;
			EXPECT_EQ(to_std(result), "") << c.name;
			EXPECT_EQ(uid, -1) << c.name;
		}
	}
	EXPECT_TRUE(cap.reports().empty());

	// An old class name is read as the class that replaced it.
	ClassDB::add_compatibility_class("OldTex", "ImportedTex2");
	write_project("x.png.import", "[remap]\ntype=\"OldTex\"\npath=\"res://a.ctex\"\n");
	EXPECT_EQ(to_std(importer_loader->get_resource_type("res://x.png")), "ImportedTex2");

	// A syntax error is reported with its line.
	write_project("x.png.import", "[remap]\n\ntype=\"ImportedTex\"\npath=(\n");
	Error err = OK;
	EXPECT_TRUE(importer_loader->load("res://x.png", "", &err).is_null());
	EXPECT_NE(err, OK);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error.rfind("ResourceFormatImporter::load - res://x.png.import:", 0), 0u) << cap.reports()[0].error;
}

TEST_F(ResourceImporterTest, ValidityAndGroupFile) {
	add_importer("test", { "png" });
	ErrorCapture cap;
	write_project("x.png.import", "[remap]\ntype=\"ImportedTex\"\npath=\"res://.imported/x.ctex\"\ngroup_file=\"res://atlas.png\"\nvalid=false\n");
	write_project(".imported/x.ctex", "data");
	EXPECT_FALSE(importer_loader->is_import_valid("res://x.png"));
	EXPECT_EQ(to_std(importer_loader->get_import_group_file("res://x.png")), "");
	EXPECT_FALSE(importer_loader->check_import_settings("res://x.png"));
	// It does not stop a load.
	EXPECT_TRUE(importer_loader->load("res://x.png").is_valid());

	write_project("x.png.import", "[remap]\ntype=\"ImportedTex\"\nimporter=\"test\"\npath=\"res://.imported/x.ctex\"\ngroup_file=\"res://atlas.png\"\nmetadata={\"k\": 1}\n");
	EXPECT_TRUE(importer_loader->is_import_valid("res://x.png"));
	EXPECT_EQ(to_std(importer_loader->get_import_group_file("res://x.png")), "res://atlas.png");
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ResourceImporterTest, CheckImportSettingsAsksImportersOfTheName) {
	Ref<TestImporter> first = add_importer("test", { "png" });
	Ref<TestImporter> second = add_importer("test", { "png" });
	Ref<TestImporter> other = add_importer("other", { "png" });
	other->settings_valid = false;
	write_project("x.png.import", "[remap]\ntype=\"ImportedTex\"\nimporter=\"test\"\npath=\"res://a.ctex\"\nmetadata={\"k\": 1}\n");

	EXPECT_TRUE(importer_loader->check_import_settings("res://x.png"));
	EXPECT_EQ(first->settings_checks, 1);
	EXPECT_EQ(second->settings_checks, 1);
	EXPECT_EQ(other->settings_checks, 0);
	EXPECT_TRUE(first->checked_metadata["k"] == Variant(1));

	first->settings_valid = false;
	EXPECT_FALSE(importer_loader->check_import_settings("res://x.png"));
	EXPECT_EQ(second->settings_checks, 1);
}

TEST_F(ResourceImporterTest, FindingImporters) {
	ErrorCapture cap;
	Ref<TestImporter> a = add_importer("a", { "png" });
	Ref<TestImporter> b = add_importer("b", { "png", "jpg" });
	Ref<TestImporter> zero = add_importer("zero", { "svg" }, 0.0f);
	EXPECT_EQ(importer_loader->find_importer_for_file("res://x.png"), a);
	// Case-insensitive, and no dot needed.
	EXPECT_EQ(importer_loader->find_importer_for_file("res://X.PNG"), a);
	EXPECT_EQ(importer_loader->find_importer_for_file("res://apng"), a);
	EXPECT_EQ(importer_loader->find_importer_for_file("res://x.jpg"), b);
	EXPECT_TRUE(importer_loader->find_importer_for_file("res://x.svg").is_null());
	EXPECT_TRUE(importer_loader->find_importer_for_file("res://x.gif").is_null());

	Ref<TestImporter> c = add_importer("c", { "png" }, 1.0f, true);
	EXPECT_EQ(importer_loader->find_importer_for_file("res://x.png"), c);
	Ref<TestImporter> high = add_importer("high", { "png" }, 2.0f);
	EXPECT_EQ(importer_loader->find_importer_for_file("res://x.png"), high);

	EXPECT_EQ(importer_loader->find_importer_named("b"), b);
	EXPECT_TRUE(importer_loader->find_importer_named("nope").is_null());

	List<Ref<ResourceImporter>> all;
	importer_loader->list_importers(&all);
	EXPECT_EQ(names(all), (std::vector<std::string>{ "c", "a", "b", "zero", "high" }));
	List<Ref<ResourceImporter>> for_png;
	importer_loader->list_importers_for_file("res://x.png", &for_png);
	EXPECT_EQ(names(for_png), (std::vector<std::string>{ "c", "a", "b", "high" }));

	// Each extension once, where it first occurs.
	List<String> extensions;
	extensions.push_back("png");
	importer_loader->get_recognized_extensions(&extensions);
	EXPECT_EQ(strings(extensions), (std::vector<std::string>{ "png", "png", "jpg", "svg" }));

	// A null importer is refused.
	importer_loader->add_importer(Ref<ResourceImporter>());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"p_importer.is_null()\" is true.");
	List<Ref<ResourceImporter>> after;
	importer_loader->list_importers(&after);
	EXPECT_EQ(after.size(), 5);
}

TEST_F(ResourceImporterTest, TypesHandled) {
	Ref<TestImporter> base = add_importer("base", { "png" });
	Ref<TestImporter> derived = add_importer("derived", { "webp" });
	derived->resource_type = "ImportedTex2";
	Ref<TestImporter> none = add_importer("none", { "txt" });
	none->resource_type = "";

	EXPECT_TRUE(importer_loader->handles_type("ImportedTex"));
	EXPECT_TRUE(importer_loader->handles_type("Resource"));
	EXPECT_TRUE(importer_loader->handles_type("ImportedTex2"));
	EXPECT_FALSE(importer_loader->handles_type("ResourceFormatLoader"));

	List<String> for_tex2;
	importer_loader->get_recognized_extensions_for_type("ImportedTex2", &for_tex2);
	EXPECT_EQ(strings(for_tex2), std::vector<std::string>{ "webp" });
	List<String> for_tex;
	importer_loader->get_recognized_extensions_for_type("ImportedTex", &for_tex);
	EXPECT_EQ(strings(for_tex), (std::vector<std::string>{ "png", "webp" }));
	List<String> for_any;
	importer_loader->get_recognized_extensions_for_type("", &for_any);
	EXPECT_EQ(strings(for_any), (std::vector<std::string>{ "png", "webp", "txt" }));
}

TEST_F(ResourceImporterTest, SchedulingAndOrder) {
	Ref<TestImporter> scene = add_importer("scene", { "glb" });
	scene->order = ResourceImporter::IMPORT_ORDER_SCENE;
	scene->threaded = true;
	add_importer("tex", { "png" });

	int order = -1;
	bool threaded = false;
	String name;
	EXPECT_EQ(importer_loader->get_import_scheduling_info("res://a.glb", order, threaded, name), OK);
	EXPECT_EQ(order, 100);
	EXPECT_TRUE(threaded);
	EXPECT_EQ(to_std(name), "scene");
	EXPECT_EQ(importer_loader->get_import_order("res://a.glb"), 100);

	// The ".import" file's importer wins over the extension.
	write_project("b.glb.import", "[remap]\nimporter=\"tex\"\ntype=\"ImportedTex\"\npath=\"res://b.ctex\"\n");
	EXPECT_EQ(importer_loader->get_import_scheduling_info("res://b.glb", order, threaded, name), OK);
	EXPECT_EQ(to_std(name), "tex");
	EXPECT_EQ(order, 0);
	EXPECT_FALSE(threaded);
	EXPECT_EQ(importer_loader->get_import_order("res://b.glb"), 0);

	EXPECT_EQ(importer_loader->get_import_scheduling_info("res://c.xyz", order, threaded, name), ERR_INVALID_PARAMETER);
	EXPECT_EQ(order, 0);
	EXPECT_EQ(to_std(name), "");
}

TEST_F(ResourceImporterTest, BasePathAndSettingsHash) {
	const String base = importer_loader->make_import_base_path("res://a/icon.png");
	const String other = importer_loader->make_import_base_path("res://b/icon.png");
	const String imported_dir = ProjectSettings::get_singleton()->get_imported_dir();
	EXPECT_TRUE(base.begins_with(imported_dir + "/icon.png-")) << to_std(base);
	EXPECT_EQ(base.length(), imported_dir.length() + String("/icon.png-").length() + 32);
	EXPECT_NE(base, other);

	const String empty_hash = importer_loader->compute_import_settings_hash();
	EXPECT_EQ(empty_hash.length(), 32);
	Ref<TestImporter> b = add_importer("b", { "png" });
	Ref<TestImporter> a = add_importer("a", { "jpg" });
	a->fingerprint = "s3tc:on";
	const String hash = importer_loader->compute_import_settings_hash();
	// Sorted by name whatever the registration order.
	EXPECT_EQ(hash, String(":a:s3tc:on:b:").md5_text());
	a->fingerprint = "s3tc:off";
	EXPECT_NE(importer_loader->compute_import_settings_hash(), hash);
}

TEST_F(ResourceImporterTest, ImporterDefaults) {
	Ref<MinimalImporter> minimal;
	minimal.instantiate();
	EXPECT_EQ(minimal->get_priority(), 1.0f);
	EXPECT_EQ(minimal->get_import_order(), 0);
	EXPECT_EQ(minimal->get_format_version(), 0);
	EXPECT_EQ(minimal->get_preset_count(), 0);
	EXPECT_FALSE(minimal->offers_advanced_dialog());
	EXPECT_FALSE(minimal->can_import_threaded());
	EXPECT_EQ(minimal->import_group_file("res://g", {}, {}), ERR_UNAVAILABLE);
	EXPECT_TRUE(minimal->are_import_settings_valid("res://x", Dictionary()));
	EXPECT_TRUE(minimal->get_settings_fingerprint().is_empty());
	HashSet<String> deps;
	minimal->get_build_dependencies("res://x", &deps);
	EXPECT_TRUE(deps.is_empty());

	// The script-visible side: the constants and the one virtual.
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceImporter", "IMPORT_ORDER_SCENE"), 100);
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("ResourceImporter", &virtuals, true);
	ASSERT_EQ(virtuals.size(), 1);
	const MethodInfo &info = virtuals.front()->get();
	EXPECT_EQ(info.name, StringName("_get_build_dependencies"));
	EXPECT_EQ(info.return_value.type, Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST));
}

TEST_F(ResourceImporterTest, BuildDependenciesFromScript) {
	using namespace script_test;
	MiniLanguage *language = memnew(MiniLanguage);
	Ref<MiniScript> script;
	script.instantiate();
	script->language = language;
	script->instance_base = "MinimalImporter";
	script->add_method(MethodInfo("_get_build_dependencies", PropertyInfo(Variant::STRING, "path")), [](MiniScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		PackedStringArray out;
		out.push_back(String(*p_args[0]) + ".dep");
		out.push_back(String(*p_args[0]) + ".dep");
		return out;
	});

	Ref<MinimalImporter> importer;
	importer.instantiate();
	importer->set_script(Variant(static_cast<const Object *>(script.ptr())));
	HashSet<String> deps;
	importer->get_build_dependencies("res://x.png", &deps);
	EXPECT_EQ(deps.size(), 1u);
	EXPECT_TRUE(deps.has("res://x.png.dep"));

	// collect_build_dependencies asks every importer of the source, only
	// when the source has a ".import" file.
	Ref<TestImporter> tex = add_importer("tex", { "png" });
	HashSet<String> collected;
	importer_loader->collect_build_dependencies("res://x.png", &collected);
	EXPECT_TRUE(collected.is_empty());

	importer->set_script(Variant());
	importer.unref();
	script.unref();
	memdelete(language);
}

TEST_F(ResourceImporterTest, StartupHookTakesEveryLoad) {
	static int hook_calls = 0;
	hook_calls = 0;
	ResourceFormatImporter::startup_load_hook = [](ResourceFormatImporter *p_loader, const String &p_path, Error *r_error, bool, float *, ResourceFormatLoader::CacheMode p_mode) -> Ref<Resource> {
		hook_calls++;
		// A quiet load leaves the error untouched when the file is missing.
		return p_loader->load_imported(p_path, r_error, false, nullptr, p_mode, true);
	};
	add_importer("test", { "png" });
	write_project("icon.png.import", "[remap]\ntype=\"ImportedTex\"\npath=\"res://.imported/missing.ctex\"\n");
	ErrorCapture cap;
	Error err = ERR_BUSY;
	EXPECT_TRUE(importer_loader->load("res://icon.png", "", &err).is_null());
	EXPECT_EQ(hook_calls, 1);
	EXPECT_EQ(err, ERR_BUSY);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ResourceImporterTest, SaverSetsUid) {
	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();
	ErrorCapture cap;
	EXPECT_NE(saver->set_uid("res://none.png", 5), OK);
	EXPECT_FALSE(exists("project/none.png.import"));

	write_project("icon.png.import", "[remap]\n\nimporter=\"test\"\ntype=\"ImportedTex\"\npath=\"res://a.ctex\"\n\n[deps]\n\nsource_file=\"res://icon.png\"\n");
	const int64_t id = uids->text_to_id("uid://cabc");
	ASSERT_NE(id, -1);
	EXPECT_EQ(saver->set_uid("res://icon.png", id), OK);
	EXPECT_EQ(importer_loader->get_resource_uid("res://icon.png"), id);
	Ref<ConfigFile> config;
	config.instantiate();
	ASSERT_EQ(config->load(path("project/icon.png.import")), OK);
	EXPECT_EQ(to_std(config->get_value("deps", "source_file")), "res://icon.png");
	EXPECT_EQ(to_std(config->get_value("remap", "uid")), "uid://cabc");
}
