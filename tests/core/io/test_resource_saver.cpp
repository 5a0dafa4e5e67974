#include "core/io/resource_saver.h"

#include "core/extension/nrextension_class.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SaverTestResource : public Resource {
	NRCLASS(SaverTestResource, Resource);
};

class SaverOtherResource : public Resource {
	NRCLASS(SaverOtherResource, Resource);
};

// A saver whose answers the test sets. Every saver of a test writes what it
// is asked into one shared log, so that the order across savers shows.
class TestFormatSaver : public ResourceFormatSaver {
	NRCLASS(TestFormatSaver, ResourceFormatSaver);

public:
	std::string name;
	Vector<String> extensions;
	String accepted_class; // Empty: every resource.
	Error save_result = OK;
	Error uid_result = ERR_FILE_UNRECOGNIZED;
	bool write_file = false;
	std::vector<std::string> *log = nullptr;

	// What the last save saw.
	String path_during_save;
	uint32_t flags_seen = 0;
	Resource *resource_seen = nullptr;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
		log->push_back(name + " save " + to_std(p_path));
		path_during_save = p_resource->get_path();
		flags_seen = p_flags;
		resource_seen = p_resource.ptr();
		if (write_file && save_result == OK) {
			Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE);
			if (file.is_null()) {
				return ERR_FILE_CANT_WRITE;
			}
			file->store_string("saved");
		}
		return save_result;
	}
	Error set_uid(const String &p_path, int64_t p_uid) override {
		log->push_back(name + " uid " + to_std(p_path) + " " + std::to_string(p_uid));
		return uid_result;
	}
	bool recognize(const Ref<Resource> &p_resource) const override {
		return accepted_class.is_empty() || p_resource->is_class(accepted_class);
	}
	void get_recognized_extensions(const Ref<Resource> &, List<String> *p_extensions) const override {
		for (const String &e : extensions) {
			p_extensions->push_back(e);
		}
	}
};

std::string report_list(const ErrorCapture &p_capture) {
	std::string out;
	for (const ErrorCapture::Report &r : p_capture.reports()) {
		out += "[" + r.error + " | " + r.message + "]\n";
	}
	return out;
}

std::vector<std::pair<std::string, std::string>> saved_calls;

void record_saved(Ref<Resource> p_resource, const String &p_path) {
	saved_calls.emplace_back(to_std(p_resource->get_name()), to_std(p_path));
}

int64_t uid_for_path(const String &p_path, bool p_generate) {
	return p_path.length() * 10 + (p_generate ? 1 : 0);
}

// Registers the classes and removes every saver and hook a test installed,
// so that no test sees another's table.
class ResourceSaverFixture : public FileSystemFixture {
protected:
	std::vector<Ref<ResourceFormatSaver>> registered;
	std::vector<std::string> log;

	void SetUp() override {
		FileSystemFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatSaver>();
		ClassDB::register_class<SaverTestResource>();
		ClassDB::register_class<SaverOtherResource>();
		ClassDB::register_class<TestFormatSaver>();
		saved_calls.clear();
	}

	void TearDown() override {
		{
			// Savers a test removed itself are reported as missing here.
			ErrorCapture quiet;
			for (const Ref<ResourceFormatSaver> &s : registered) {
				ResourceSaver::remove_resource_format_saver(s);
			}
		}
		registered.clear();
		EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
		ResourceSaver::set_save_callback(nullptr);
		ResourceSaver::set_get_resource_id_for_path(nullptr);
		ResourceSaver::set_timestamp_on_save(false);
		FileSystemFixture::TearDown();
	}

	Ref<TestFormatSaver> make_saver(const char *p_name, std::initializer_list<const char *> p_extensions, const char *p_accepted_class = "") {
		Ref<TestFormatSaver> saver;
		saver.instantiate();
		saver->name = p_name;
		saver->log = &log;
		saver->accepted_class = p_accepted_class;
		for (const char *e : p_extensions) {
			saver->extensions.push_back(e);
		}
		return saver;
	}

	Ref<TestFormatSaver> add(const char *p_name, std::initializer_list<const char *> p_extensions, bool p_at_front = false, const char *p_accepted_class = "") {
		Ref<TestFormatSaver> saver = make_saver(p_name, p_extensions, p_accepted_class);
		ResourceSaver::add_resource_format_saver(saver, p_at_front);
		registered.push_back(saver);
		return saver;
	}

	template <typename T = SaverTestResource>
	Ref<T> make_resource(const char *p_name) {
		Ref<T> res;
		res.instantiate();
		res->set_name(p_name);
		return res;
	}
};

using ResourceSaverRegistry = ResourceSaverFixture;
using ResourceSaverSave = ResourceSaverFixture;
using ResourceSaverQueries = ResourceSaverFixture;
using ResourceSaverScripts = ResourceSaverFixture;

// The base class.

TEST_F(ResourceSaverQueries, BaseSaverAnswersWithTheDefaults) {
	Ref<ResourceFormatSaver> base;
	base.instantiate();
	Ref<SaverTestResource> res = make_resource("r");
	ErrorCapture capture;
	EXPECT_EQ(base->save(res, "res://a.tres", 0), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(base->set_uid("res://a.tres", 5), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(base->recognize(res));
	List<String> extensions;
	base->get_recognized_extensions(res, &extensions);
	EXPECT_TRUE(extensions.is_empty());
	EXPECT_FALSE(base->recognize_path(res, "res://a.tres"));
	EXPECT_TRUE(capture.reports().empty()) << report_list(capture);
}

TEST_F(ResourceSaverQueries, TheFiveVirtualsAreRegisteredInOrder) {
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("ResourceFormatSaver", &virtuals, true);
	std::vector<std::string> got;
	for (const MethodInfo &mi : virtuals) {
		std::string line = to_std(mi.name) + "(";
		for (int i = 0; i < mi.arguments.size(); i++) {
			const PropertyInfo &arg = mi.arguments[i];
			line += (i ? ", " : "") + to_std(arg.name) + ": " + to_std(Variant::get_type_name(arg.type));
			if (arg.type == Variant::OBJECT) {
				line += " " + to_std(arg.hint_string);
			}
			if (mi.arguments_metadata[i] != METHOD_ARG_METADATA_NONE) {
				line += " #" + std::to_string(mi.arguments_metadata[i]);
			}
		}
		line += ") -> " + to_std(Variant::get_type_name(mi.return_value.type));
		line += (mi.flags & METHOD_FLAG_CONST) ? " const" : "";
		line += (mi.flags & METHOD_FLAG_VIRTUAL_REQUIRED) ? " required" : "";
		EXPECT_TRUE(mi.flags & METHOD_FLAG_VIRTUAL) << line;
		got.push_back(line);
	}
	const std::string uint32_tag = " #" + std::to_string(METHOD_ARG_METADATA_INT_IS_UINT32);
	const std::string int64_tag = " #" + std::to_string(METHOD_ARG_METADATA_INT_IS_INT64);
	EXPECT_EQ(got, (std::vector<std::string>{
						   "_save(resource: Object Resource, path: String, flags: int" + uint32_tag + ") -> int",
						   "_set_uid(path: String, uid: int" + int64_tag + ") -> int",
						   "_recognize(resource: Object Resource) -> bool const",
						   "_get_recognized_extensions(resource: Object Resource) -> PackedStringArray const",
						   "_recognize_path(resource: Object Resource, path: String) -> bool const",
				   }));
}

TEST_F(ResourceSaverQueries, DefaultRecognizePathComparesWholeExtensionsWithoutCase) {
	Ref<TestFormatSaver> saver = make_saver("s", { "tres", "res", ".scn", "tar.gz" });
	Ref<SaverTestResource> res = make_resource("r");
	struct Case {
		const char *path;
		bool expected;
	};
	const Case cases[] = {
		{ "res://a.tres", true },
		{ "res://a.TRES", true },
		{ "user://dir/a.Res", true },
		{ "res://a.tres.bak", false },
		{ "res://a.xtres", false },
		{ "res://dir.tres/file", false }, // The dot belongs to a folder.
		{ "res://a", false },
		{ "res://a.scn", false }, // ".scn" holds a dot and never matches.
		{ "res://a.tar.gz", false }, // Only "gz" is the extension.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(saver->recognize_path(res, c.path), c.expected) << c.path;
	}
}

// The saver table.

TEST_F(ResourceSaverRegistry, FrontAndBackDecideWhoSaves) {
	add("first", { "tres" });
	add("back", { "tres" });
	Ref<SaverTestResource> res = make_resource("r");
	EXPECT_EQ(ResourceSaver::save(res, "res://a.tres"), OK);

	add("front", { "tres" }, true);
	EXPECT_EQ(ResourceSaver::save(res, "res://b.tres"), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "first save res://a.tres", "front save res://b.tres" }));

	// Every saver is asked for its extensions, repeats included.
	List<String> extensions;
	ResourceSaver::get_recognized_extensions(res, &extensions);
	EXPECT_EQ(extensions.size(), 3);
}

TEST_F(ResourceSaverRegistry, RemovingATwiceRegisteredSaverRemovesItsFirstSlot) {
	Ref<TestFormatSaver> a = add("a", { "tres" });
	Ref<TestFormatSaver> b = add("b", { "tres" });
	ResourceSaver::add_resource_format_saver(a);
	ResourceSaver::remove_resource_format_saver(a);
	EXPECT_EQ(ResourceSaver::get_saver_count(), 2);

	// b now comes first, the second registration of a after it.
	b->save_result = ERR_FILE_CANT_WRITE;
	Ref<SaverTestResource> res = make_resource("r");
	EXPECT_EQ(ResourceSaver::save(res, "res://x.tres"), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "b save res://x.tres", "a save res://x.tres" }));
}

TEST_F(ResourceSaverRegistry, RefusalsLeaveTheTableUnchanged) {
	ErrorCapture capture;
	ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver>());
	ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver>());
	ResourceSaver::remove_resource_format_saver(make_saver("stranger", {}));
	EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
	ASSERT_EQ(capture.reports().size(), 3u) << report_list(capture);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_format_saver.is_null()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "It's not a reference to a valid ResourceFormatSaver object.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"p_format_saver.is_null()\" is true.");
	EXPECT_EQ(capture.reports()[1].message, "It's not a reference to a valid ResourceFormatSaver object.");
	EXPECT_EQ(capture.reports()[2].error, "Condition \"i >= saver_count\" is true.");
}

TEST_F(ResourceSaverRegistry, ASixtyFifthSaverIsRefused) {
	for (int i = 0; i < ResourceSaver::MAX_SAVERS; i++) {
		add("filler", { "fill" });
	}
	ASSERT_EQ(ResourceSaver::get_saver_count(), 64);

	Ref<TestFormatSaver> extra = make_saver("extra", { "tres" });
	ErrorCapture capture;
	ResourceSaver::add_resource_format_saver(extra, true);
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{ "Condition \"saver_count >= MAX_SAVERS\" is true." }));
	EXPECT_EQ(ResourceSaver::get_saver_count(), 64);
	// Not in the table, neither at the front nor anywhere.
	EXPECT_EQ(ResourceSaver::save(make_resource("r"), "res://a.tres"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(extra->get_reference_count(), 1);
}

// Saving.

TEST_F(ResourceSaverSave, RefusedArgumentsReportAndReturnInvalidParameter) {
	add("any", { "tres" });
	ErrorCapture capture;
	EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "res://a.tres"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ResourceSaver::save(make_resource("pathless"), ""), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports().size(), 2u) << report_list(capture);
	EXPECT_EQ(capture.reports()[0].error, "Required object \"rp_resource\" is null.");
	EXPECT_EQ(capture.reports()[0].message, "Can't save empty resource to path 'res://a.tres'.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports()[1].message, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");
	EXPECT_TRUE(log.empty());
}

TEST_F(ResourceSaverSave, AnEmptyPathSavesToTheResourcesOwnPath) {
	Ref<TestFormatSaver> saver = add("any", { "tres" });
	Ref<SaverTestResource> res = make_resource("r");
	res->set_path("res://own.tres");
	EXPECT_EQ(ResourceSaver::save(res), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "any save res://own.tres" }));
	EXPECT_EQ(saver->resource_seen, res.ptr());
}

TEST_F(ResourceSaverSave, OnlySaversAcceptingBothResourceAndPathAreTried) {
	add("wrong_ext", { "scn" });
	add("other_type", { "tres" }, false, "SaverOtherResource");
	add("caps", { "tres" }, false, "SaverTestResource");
	Ref<SaverTestResource> res = make_resource("r");

	// A capitalized extension is accepted; the saver that does not recognize
	// the resource is skipped although it knows the extension.
	EXPECT_EQ(ResourceSaver::save(res, "res://a.TRES"), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "caps save res://a.TRES" }));

	log.clear();
	EXPECT_EQ(ResourceSaver::save(res, "res://a.png"), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(log.empty());
}

TEST_F(ResourceSaverSave, FailuresFallThroughAndTheLastErrorIsReturned) {
	Ref<TestFormatSaver> a = add("a", { "tres" });
	Ref<TestFormatSaver> b = add("b", { "tres" });
	add("skipped", { "scn" });
	a->save_result = ERR_FILE_CANT_WRITE;
	b->save_result = ERR_OUT_OF_MEMORY;
	Ref<SaverTestResource> res = make_resource("r");
	res->set_edited(true);
	EXPECT_EQ(ResourceSaver::save(res, "res://a.tres"), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(log, (std::vector<std::string>{ "a save res://a.tres", "b save res://a.tres" }));
	EXPECT_TRUE(res->is_edited()) << "a failed save keeps the edited flag";

	b->save_result = OK;
	EXPECT_EQ(ResourceSaver::save(res, "res://a.tres"), OK);
	EXPECT_FALSE(res->is_edited());
}

TEST_F(ResourceSaverSave, FlagsReachTheSaverUnchanged) {
	Ref<TestFormatSaver> saver = add("any", { "tres" });
	Ref<SaverTestResource> res = make_resource("r");
	const uint32_t flag_sets[] = {
		ResourceSaver::FLAG_NONE,
		ResourceSaver::FLAG_RELATIVE_PATHS | ResourceSaver::FLAG_BUNDLE_RESOURCES | ResourceSaver::FLAG_COMPRESS,
		ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES | ResourceSaver::FLAG_SAVE_BIG_ENDIAN | ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS,
		0x80000000u | ResourceSaver::FLAG_CHANGE_PATH, // Bits the front end does not know pass too.
	};
	for (uint32_t flags : flag_sets) {
		EXPECT_EQ(ResourceSaver::save(res, "res://a.tres", flags), OK);
		EXPECT_EQ(saver->flags_seen, flags);
	}
}

TEST_F(ResourceSaverSave, ChangePathIsSeenOnlyWhileTheSaverRuns) {
	Ref<TestFormatSaver> failing = add("failing", { "tres" });
	Ref<TestFormatSaver> saver = add("saver", { "tres" });
	failing->save_result = ERR_FILE_CANT_WRITE;
	Ref<SaverTestResource> res = make_resource("r");
	res->set_path("res://old.tres");

	EXPECT_EQ(ResourceSaver::save(res, path("project/new.tres"), ResourceSaver::FLAG_CHANGE_PATH), OK);
	// Both attempts wrote under the local form of the target path; the saver
	// itself was given the path as passed.
	EXPECT_EQ(failing->path_during_save, "res://new.tres");
	EXPECT_EQ(saver->path_during_save, "res://new.tres");
	EXPECT_EQ(log.back(), "saver save " + to_std(path("project/new.tres")));
	EXPECT_EQ(res->get_path(), "res://old.tres");

	// Without the flag the path stays as it is while saving.
	EXPECT_EQ(ResourceSaver::save(res, "res://other.tres"), OK);
	EXPECT_EQ(saver->path_during_save, "res://old.tres");

	// When every attempt fails the resource keeps its former path rather
	// than claiming a file that was never written.
	saver->save_result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(ResourceSaver::save(res, "res://new.tres", ResourceSaver::FLAG_CHANGE_PATH), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(res->get_path(), "res://old.tres");
}

TEST_F(ResourceSaverSave, TheSavedCallbackHearsOfResourcePathsOnly) {
	Ref<TestFormatSaver> saver = add("any", { "tres" });
	Ref<SaverTestResource> res = make_resource("r");
	ResourceSaver::set_save_callback(record_saved);

	EXPECT_EQ(ResourceSaver::save(res, "user://a.tres"), OK);
	EXPECT_EQ(ResourceSaver::save(res, path("project/b.tres")), OK);
	EXPECT_TRUE(saved_calls.empty());

	EXPECT_EQ(ResourceSaver::save(res, "res://c.tres"), OK);
	EXPECT_EQ(saved_calls, (std::vector<std::pair<std::string, std::string>>{ { "r", "res://c.tres" } }));

	// A failed save is not announced.
	saver->save_result = FAILED;
	EXPECT_EQ(ResourceSaver::save(res, "res://d.tres"), FAILED);
	EXPECT_EQ(saved_calls.size(), 1u);
}

TEST_F(ResourceSaverSave, TimestampOnSaveStampsTheFilesModificationTime) {
	Ref<TestFormatSaver> saver = add("writer", { "tres" });
	saver->write_file = true;
	Ref<SaverTestResource> res = make_resource("r");

	EXPECT_EQ(ResourceSaver::save(res, "res://stamped.tres"), OK);
	EXPECT_EQ(res->get_modified_time(), 0u) << "off by default";

	ResourceSaver::set_timestamp_on_save(true);
	EXPECT_EQ(ResourceSaver::save(res, "res://stamped.tres"), OK);
	const uint64_t stamp = FileAccess::get_modified_time("res://stamped.tres");
	EXPECT_NE(stamp, 0u);
	EXPECT_EQ(res->get_modified_time(), stamp);
}

// Queries.

TEST_F(ResourceSaverQueries, SetUidAsksEverySaverUntilOneAccepts) {
	ErrorCapture capture;
	EXPECT_EQ(ResourceSaver::set_uid("res://a.tres", 9), ERR_FILE_UNRECOGNIZED) << "empty table";

	Ref<TestFormatSaver> a = add("a", { "scn" });
	EXPECT_EQ(ResourceSaver::set_uid("res://a.tres", 9), ERR_FILE_UNRECOGNIZED);

	Ref<TestFormatSaver> b = add("b", { "scn" }); // No recognition test: the extension does not matter.
	Ref<TestFormatSaver> c = add("c", {});
	b->uid_result = OK;
	log.clear();
	EXPECT_EQ(ResourceSaver::set_uid("res://a.tres", 9), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "a uid res://a.tres 9", "b uid res://a.tres 9" }));

	// A failure other than "unrecognized" does not stop the walk either.
	a->uid_result = ERR_FILE_CANT_WRITE;
	b->uid_result = ERR_FILE_CANT_OPEN;
	c->uid_result = ERR_FILE_CORRUPT;
	EXPECT_EQ(ResourceSaver::set_uid("res://a.tres", 9), ERR_FILE_CORRUPT);

	EXPECT_TRUE(capture.reports().empty()) << report_list(capture);
	log.clear();
	EXPECT_EQ(ResourceSaver::set_uid("", 9), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(log.empty());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports()[0].message, "Can't update UID to empty path. Provide non-empty path.");
}

TEST_F(ResourceSaverQueries, RecognizedExtensionsComeFromEverySaverInOrder) {
	add("a", { "tres", "res" }, false, "SaverOtherResource");
	add("b", { "tres" });
	List<String> extensions;
	ResourceSaver::get_recognized_extensions(make_resource("r"), &extensions);
	std::vector<std::string> got;
	for (const String &e : extensions) {
		got.push_back(to_std(e));
	}
	EXPECT_EQ(got, (std::vector<std::string>{ "tres", "res", "tres" }));

	ErrorCapture capture;
	List<String> none;
	ResourceSaver::get_recognized_extensions(Ref<Resource>(), &none);
	EXPECT_TRUE(none.is_empty());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_resource.is_null()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "It's not a reference to a valid Resource object.");
}

TEST_F(ResourceSaverQueries, ResourceIdForPathComesFromTheInstalledCallback) {
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://a.tres", false), -1);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://a.tres", true), -1);
	ResourceSaver::set_get_resource_id_for_path(uid_for_path);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://a.tres", false), 120);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://a.tres", true), 121);
	ResourceSaver::set_get_resource_id_for_path(nullptr);
	EXPECT_EQ(ResourceSaver::get_resource_id_for_path("res://a.tres", true), -1);
}

// Savers written as scripts.

std::vector<std::string> script_save_args;
Variant script_save_result;

Variant script_recognize(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return true;
}

Variant script_extensions(script_test::MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return PackedStringArray({ "scr", "bin" });
}

Variant script_save(script_test::MiniScriptInstance *, const Variant **p_args, int p_argcount, Callable::CallError &) {
	script_save_args.clear();
	for (int i = 0; i < p_argcount; i++) {
		const Variant &arg = *p_args[i];
		if (arg.get_type() == Variant::OBJECT) {
			Object *object = arg.get_live_object();
			script_save_args.push_back(object ? "object " + to_std(object->get_class()) : "null object");
		} else {
			script_save_args.push_back(to_std(Variant::get_type_name(arg.get_type())) + " " + to_std(arg.stringify()));
		}
	}
	return script_save_result;
}

TEST_F(ResourceSaverScripts, ScriptVirtualsAnswerFirst) {
	script_test::MiniLanguage *language = memnew(script_test::MiniLanguage);
	Ref<script_test::MiniScript> script;
	script.instantiate();
	script->language = language;
	script->instance_base = "ResourceFormatSaver";

	Ref<ResourceFormatSaver> saver;
	saver.instantiate();
	saver->set_script(script_test::ref_variant(script));
	ASSERT_NE(saver->get_script_instance(), nullptr);
	ResourceSaver::add_resource_format_saver(saver);
	registered.push_back(saver);
	Ref<SaverTestResource> res = make_resource("r");

	// A script with none of the methods: never recognizes, so never saves.
	EXPECT_FALSE(saver->recognize(res));
	EXPECT_EQ(ResourceSaver::save(res, "res://a.scr"), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(saver->save(res, "res://a.scr", 0), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(saver->set_uid("res://a.scr", 3), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(script_save_args.empty());

	script->add_method(MethodInfo("_recognize"), script_recognize);
	script->add_method(MethodInfo("_get_recognized_extensions"), script_extensions);
	script->add_method(MethodInfo("_save"), script_save);
	List<String> extensions;
	ResourceSaver::get_recognized_extensions(res, &extensions);
	EXPECT_EQ(extensions.size(), 2);
	EXPECT_TRUE(saver->recognize_path(res, "res://a.BIN"));
	EXPECT_FALSE(saver->recognize_path(res, "res://a.txt"));

	script_save_result = int64_t(ERR_FILE_CANT_WRITE);
	EXPECT_EQ(ResourceSaver::save(res, "res://a.SCR", ResourceSaver::FLAG_COMPRESS | ResourceSaver::FLAG_BUNDLE_RESOURCES), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(script_save_args, (std::vector<std::string>{ "object SaverTestResource", "String res://a.SCR", "int 34" }));
	script_save_result = int64_t(OK);
	EXPECT_EQ(ResourceSaver::save(res, "res://a.scr"), OK);

	ResourceSaver::remove_resource_format_saver(saver);
	registered.clear();
	saver->set_script(Variant());
	saver.unref();
	script.unref();
	memdelete(language);
}

// Loads the scripts that the custom saver tests register, by path.
class ScriptFileLoader : public ResourceFormatLoader {
	NRCLASS(ScriptFileLoader, ResourceFormatLoader);

public:
	HashMap<String, Ref<Resource>> files;

	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) override {
		Ref<Resource> *found = files.getptr(p_path);
		if (r_error) {
			*r_error = found ? OK : ERR_FILE_NOT_FOUND;
		}
		return found ? *found : Ref<Resource>();
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("mini"); }
};

class AbstractTestSaver : public ResourceFormatSaver {
	NRCLASS(AbstractTestSaver, ResourceFormatSaver);
};

TEST_F(ResourceSaverScripts, GlobalScriptClassesBecomeSavers) {
	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ScriptFileLoader>();
	ClassDB::register_abstract_class<AbstractTestSaver>();
	script_test::MiniLanguage *language = memnew(script_test::MiniLanguage);
	Ref<ScriptFileLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);

	auto make_script = [&](const char *p_path, const char *p_base) {
		Ref<script_test::MiniScript> script;
		script.instantiate();
		script->language = language;
		script->instance_base = p_base;
		loader->files[p_path] = script;
		write_bytes(std::string("project/") + (p_path + 6), "x");
		return script;
	};
	make_script("res://saver_a.mini", "ResourceFormatSaver");
	make_script("res://saver_b.mini", "TestFormatSaver");
	make_script("res://wrong_base.mini", "Resource");
	make_script("res://abstract.mini", "AbstractTestSaver");
	make_script("res://loader.mini", "ResourceFormatLoader");
	loader->files["res://not_script.mini"] = make_resource("plain");
	write_bytes("project/not_script.mini", "x");

	ScriptRegistry::add_global_class("SaverA", "ResourceFormatSaver", "MiniScript", "res://saver_a.mini", false, false);
	ScriptRegistry::add_global_class("SaverB", "SaverA", "MiniScript", "res://saver_b.mini", false, false);
	ScriptRegistry::add_global_class("LoaderC", "ResourceFormatLoader", "MiniScript", "res://loader.mini", false, false);

	Ref<TestFormatSaver> plain = add("plain", { "tres" });
	ResourceSaver::add_custom_savers();
	ASSERT_EQ(ResourceSaver::get_saver_count(), 3);
	Ref<ResourceFormatSaver> a = ResourceSaver::find_custom_resource_format_saver("res://saver_a.mini");
	Ref<ResourceFormatSaver> b = ResourceSaver::find_custom_resource_format_saver("res://saver_b.mini");
	ASSERT_TRUE(a.is_valid());
	ASSERT_TRUE(b.is_valid());
	EXPECT_EQ(a->get_class(), "ResourceFormatSaver");
	EXPECT_EQ(b->get_class(), "TestFormatSaver") << "the script's instance base is instantiated";
	EXPECT_TRUE(ResourceSaver::find_custom_resource_format_saver("res://loader.mini").is_null());
	// Already registered: refused without a report.
	{
		ErrorCapture capture;
		EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://saver_a.mini"));
		EXPECT_TRUE(capture.reports().empty()) << report_list(capture);
	}
	a.unref();
	b.unref();

	{
		ErrorCapture capture;
		EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://not_script.mini"));
		EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://wrong_base.mini"));
		EXPECT_FALSE(ResourceSaver::add_custom_resource_format_saver("res://abstract.mini"));
		bool not_script = false;
		bool wrong_base = false;
		bool abstract = false;
		for (const ErrorCapture::Report &r : capture.reports()) {
			not_script = not_script || r.error == "Condition \"!res->is_class(\"Script\")\" is true. Returning: false";
			wrong_base = wrong_base || (r.error == "Condition \"!valid_type\" is true. Returning: false" && r.message == "Failed to add a custom resource saver, script 'res://wrong_base.mini' does not inherit 'ResourceFormatSaver'.");
			abstract = abstract || (r.error == "Parameter \"obj\" is null." && r.message == "Failed to add a custom resource saver, cannot instantiate 'AbstractTestSaver'.");
		}
		EXPECT_TRUE(not_script) << report_list(capture);
		EXPECT_TRUE(wrong_base) << report_list(capture);
		EXPECT_TRUE(abstract) << report_list(capture);
	}
	EXPECT_EQ(ResourceSaver::get_saver_count(), 3);

	// Only the savers with a script go; the engine's own stay.
	ResourceSaver::remove_custom_savers();
	EXPECT_EQ(ResourceSaver::get_saver_count(), 1);
	EXPECT_EQ(ResourceSaver::save(make_resource("r"), "res://x.tres"), OK);
	EXPECT_EQ(log, (std::vector<std::string>{ "plain save res://x.tres" }));

	ScriptRegistry::remove_global_class("SaverA");
	ScriptRegistry::remove_global_class("SaverB");
	ScriptRegistry::remove_global_class("LoaderC");
	ResourceLoader::remove_resource_format_loader(loader);
	loader.unref();
	memdelete(language);
}

// A native extension seen from the saver: answers _recognize, _save and
// _get_recognized_extensions, and logs its lookups and calls.
struct FakeSaverExtension {
	std::vector<std::string> lookups;
	std::vector<std::string> calls;
	Object *expected_resource = nullptr;

	static FakeSaverExtension *self;

	static void recognize(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
		Object *resource = *static_cast<Object *const *>(p_args[0]);
		self->calls.push_back(std::string("_recognize ") + (resource == self->expected_resource ? "same" : "other"));
		*static_cast<NRExtensionBool *>(r_ret) = true;
	}
	static void extensions(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *, NRExtensionTypePtr r_ret) {
		*static_cast<PackedStringArray *>(r_ret) = PackedStringArray({ "ext" });
	}
	static void save(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
		const String &path = *static_cast<const String *>(p_args[1]);
		const int64_t flags = *static_cast<const int64_t *>(p_args[2]);
		self->calls.push_back("_save " + to_std(path) + " " + std::to_string(flags));
		*static_cast<int64_t *>(r_ret) = ERR_FILE_CANT_WRITE;
	}
	static NRExtensionClassCallVirtual get_virtual2(void *, NRExtensionConstStringNamePtr p_name, uint32_t) {
		const StringName &name = *static_cast<const StringName *>(p_name);
		self->lookups.push_back(to_std(name));
		if (name == StringName("_recognize")) {
			return &recognize;
		}
		if (name == StringName("_get_recognized_extensions")) {
			return &extensions;
		}
		if (name == StringName("_save")) {
			return &save;
		}
		return nullptr;
	}
};

FakeSaverExtension *FakeSaverExtension::self = nullptr;

TEST_F(ResourceSaverScripts, ExtensionVirtualsAreLookedUpOnceAndAMissIsRemembered) {
	FakeSaverExtension fake;
	FakeSaverExtension::self = &fake;
	ObjectNRExtension record;
	record.get_virtual2 = &FakeSaverExtension::get_virtual2;
	int instance_data = 0;
	Ref<ResourceFormatSaver> saver;
	saver.instantiate();
	saver->set_extension(&record, &instance_data);
	ResourceSaver::add_resource_format_saver(saver);
	registered.push_back(saver);

	Ref<SaverTestResource> res = make_resource("r");
	fake.expected_resource = res.ptr();
	EXPECT_EQ(ResourceSaver::save(res, "res://a.EXT", ResourceSaver::FLAG_RELATIVE_PATHS), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(ResourceSaver::save(res, "res://b.ext", 0), ERR_FILE_CANT_WRITE);
	EXPECT_EQ(ResourceSaver::save(res, "res://b.txt", 0), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(saver->set_uid("res://a.ext", 1), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(saver->set_uid("res://a.ext", 1), ERR_FILE_UNRECOGNIZED);

	EXPECT_EQ(fake.lookups, (std::vector<std::string>{ "_recognize", "_recognize_path", "_get_recognized_extensions", "_save", "_set_uid" }));
	EXPECT_EQ(fake.calls, (std::vector<std::string>{ "_recognize same", "_save res://a.EXT 1", "_recognize same", "_save res://b.ext 0", "_recognize same" }));

	ResourceSaver::remove_resource_format_saver(saver);
	registered.clear();
	saver->set_extension(nullptr, nullptr);
	FakeSaverExtension::self = nullptr;
}

} // namespace
