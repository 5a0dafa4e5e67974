#include "core/io/resource_uid.h"

#include "core/config/engine.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int64_t MAX_UID = 0x7FFFFFFFFFFFFFFFLL;

bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorCapture::Report &r : p_capture.reports()) {
		if (r.message == p_text || r.error == p_text) {
			return true;
		}
	}
	return false;
}

std::string le32(uint32_t p_value) {
	std::string out;
	for (int i = 0; i < 4; i++) {
		out += char((p_value >> (8 * i)) & 0xFF);
	}
	return out;
}

std::string le64(uint64_t p_value) {
	return le32(uint32_t(p_value)) + le32(uint32_t(p_value >> 32));
}

std::string entry_bytes(int64_t p_id, const std::string &p_path) {
	return le64(uint64_t(p_id)) + le32(uint32_t(p_path.size())) + p_path;
}

// The text form needs no registry state; one instance serves all cases.
class ResourceUIDText : public testing::Test {
protected:
	ResourceUID *uids = nullptr;
	void SetUp() override { uids = memnew(ResourceUID); }
	void TearDown() override { memdelete(uids); }
};

TEST_F(ResourceUIDText, IdsAndTextsRoundTrip) {
	struct Case {
		int64_t id;
		const char *text;
	};
	const Case cases[] = {
		{ 0, "uid://a" },
		{ 24, "uid://y" },
		{ 25, "uid://0" },
		{ 33, "uid://8" },
		{ 34, "uid://ba" },
		{ 1155, "uid://88" },
		{ 1156, "uid://baa" },
		{ MAX_UID, "uid://d4n4ub6itg400" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(uids->id_to_text(c.id), String(c.text)) << c.id;
		EXPECT_EQ(uids->text_to_id(c.text), c.id) << c.text;
	}
	EXPECT_EQ(uids->id_to_text(-5), String("uid://<invalid>"));
	EXPECT_EQ(uids->id_to_text(ResourceUID::INVALID_ID), String("uid://<invalid>"));
}

TEST_F(ResourceUIDText, ParserEdgeCases) {
	struct Case {
		const char *text;
		int64_t id;
	};
	const Case cases[] = {
		{ "uid://", 0 },
		{ "uid://<invalid>", -1 },
		{ "UID://ba", -1 },
		{ "uid://bA", -1 },
		{ "uid://b-a", -1 },
		{ "res://ba", -1 },
		{ "ba", -1 },
		{ "", -1 },
		// Letters and digits the writer never uses still parse.
		{ "uid://z", 25 },
		{ "uid://9", 34 },
		// One past the largest id wraps into the top bit, which is cleared.
		{ "uid://d4n4ub6itg401", 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(uids->text_to_id(c.text), c.id) << c.text;
	}
}

// A registry of its own per test, on a file system of its own.
class ResourceUIDFixture : public FileSystemFixture {
protected:
	ResourceUID *uids = nullptr;

	void SetUp() override {
		FileSystemFixture::SetUp();
		settings->set_project_data_folder_name(".nivra");
		uids = memnew(ResourceUID);
	}

	void TearDown() override {
		ResourceUID::unknown_id_hook = nullptr;
		memdelete(uids);
		FileSystemFixture::TearDown();
	}

	std::string cache_bytes() const { return read_bytes("project/.nivra/uid_cache.bin"); }
	void write_cache(const std::string &p_bytes) const { write_bytes("project/.nivra/uid_cache.bin", p_bytes); }
};

using ResourceUIDRegistry = ResourceUIDFixture;
using ResourceUIDCache = ResourceUIDFixture;

TEST_F(ResourceUIDRegistry, OneInstance) {
	EXPECT_EQ(ResourceUID::get_singleton(), uids);
	{
		ErrorCapture capture;
		ResourceUID *second = memnew(ResourceUID);
		EXPECT_TRUE(has_report(capture, "Condition \"singleton != nullptr\" is true.")) << capture.reports().size();
		EXPECT_EQ(ResourceUID::get_singleton(), uids);
		memdelete(second);
	}
	// Destroying the refused one leaves the first registered.
	EXPECT_EQ(ResourceUID::get_singleton(), uids);
}

TEST_F(ResourceUIDRegistry, AddSetRemove) {
	uids->add_id(34, "res://a.png");
	EXPECT_TRUE(uids->has_id(34));
	EXPECT_FALSE(uids->has_id(35));
	EXPECT_EQ(uids->get_id_path(34), String("res://a.png"));

	{
		ErrorCapture capture;
		uids->add_id(34, "res://other.png");
		EXPECT_TRUE(has_report(capture, "Condition \"unique_ids.has(p_id)\" is true."));
		EXPECT_EQ(uids->get_id_path(34), String("res://a.png"));

		capture.clear();
		uids->set_id(99, "res://b.png");
		EXPECT_TRUE(has_report(capture, "Condition \"!unique_ids.has(p_id)\" is true."));
		EXPECT_FALSE(uids->has_id(99));

		capture.clear();
		uids->remove_id(99);
		EXPECT_TRUE(has_report(capture, "Condition \"!unique_ids.has(p_id)\" is true."));
	}

	// Paths go through UTF-8 and come back unchanged.
	const String unicode = to_engine("res://b\xC3\xA9\xE2\x82\xAC.png");
	uids->set_id(34, unicode);
	EXPECT_EQ(uids->get_id_path(34), unicode);

	uids->remove_id(34);
	EXPECT_FALSE(uids->has_id(34));
}

TEST_F(ResourceUIDRegistry, UnknownIds) {
	ErrorCapture capture;
	// Before the registry was first filled, unknown ids are silent.
	EXPECT_EQ(uids->get_id_path(34), String());
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_EQ(uids->get_id_path(ResourceUID::INVALID_ID), String());
	EXPECT_TRUE(has_report(capture, "Condition \"p_id == INVALID_ID\" is true. Returning: String()"));
	EXPECT_TRUE(has_report(capture, "Invalid UID."));

	uids->add_id(1, "res://one.tres");
	capture.clear();
	EXPECT_EQ(uids->get_id_path(34), String());
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports()[0].text(), "Unrecognized UID: \"uid://ba\".");
	EXPECT_EQ(capture.reports()[0].function, "get_id_path");
}

TEST_F(ResourceUIDRegistry, UnknownIdHookRegistersOnce) {
	static int hook_calls = 0;
	hook_calls = 0;
	ResourceUID::unknown_id_hook = []() {
		hook_calls++;
		ResourceUID::get_singleton()->add_id(34, "res://scanned.tres");
		ResourceUID::unknown_id_hook = nullptr;
	};
	EXPECT_EQ(uids->get_id_path(34), String("res://scanned.tres"));
	EXPECT_EQ(uids->get_id_path(34), String("res://scanned.tres"));
	EXPECT_EQ(hook_calls, 1);
}

TEST_F(ResourceUIDRegistry, PathIndex) {
	// Without the index every path answers -1.
	uids->add_id(7, "res://old.tres");
	EXPECT_EQ(uids->find_id_for_path("res://old.tres"), -1);
	uids->remove_id(7);

	uids->set_path_index_enabled(true);
	uids->add_id(5, "res://old.tres");
	EXPECT_EQ(uids->find_id_for_path("res://old.tres"), 5);

	// The old path keeps its entry after a move; removal erases only the
	// current path.
	uids->set_id(5, "res://new.tres");
	EXPECT_EQ(uids->find_id_for_path("res://old.tres"), 5);
	EXPECT_EQ(uids->find_id_for_path("res://new.tres"), 5);
	uids->remove_id(5);
	EXPECT_EQ(uids->find_id_for_path("res://old.tres"), 5);
	EXPECT_EQ(uids->find_id_for_path("res://new.tres"), -1);
}

TEST_F(ResourceUIDRegistry, CreatedIdsAreFreshAndUnregistered) {
	std::vector<int64_t> seen;
	for (int i = 0; i < 32; i++) {
		const int64_t id = uids->create_id();
		ASSERT_GE(id, 0);
		EXPECT_FALSE(uids->has_id(id));
		for (int64_t other : seen) {
			EXPECT_NE(id, other);
		}
		seen.push_back(id);
	}
}

TEST_F(ResourceUIDRegistry, IdsForPathDependOnProjectPathAndContent) {
	write_bytes("project/icon.png", "pixels");
	settings->set_setting("application/config/name", "Demo");

	const int64_t first = uids->create_id_for_path("res://icon.png");
	EXPECT_GE(first, 0);
	EXPECT_FALSE(uids->has_id(first));
	EXPECT_EQ(uids->create_id_for_path("res://icon.png"), first);
	// The path counts in lower case (the content is read from the path as
	// given, so the other spelling needs a file of its own here).
	write_bytes("project/ICON.png", "pixels");
	EXPECT_EQ(uids->create_id_for_path("res://ICON.png"), first);

	// A taken id moves on to the next draw of the same sequence.
	uids->add_id(first, "res://icon.png");
	const int64_t next = uids->create_id_for_path("res://icon.png");
	EXPECT_NE(next, first);
	EXPECT_GE(next, 0);
	uids->remove_id(first);

	write_bytes("project/icon.png", "pixelz");
	const int64_t changed_content = uids->create_id_for_path("res://icon.png");
	EXPECT_NE(changed_content, first);

	write_bytes("project/icon.png", "pixels");
	settings->set_setting("application/config/name", "Other");
	EXPECT_NE(uids->create_id_for_path("res://icon.png"), first);
	settings->set_setting("application/config/name", "Demo");
	EXPECT_EQ(uids->create_id_for_path("res://icon.png"), first);
}

TEST_F(ResourceUIDRegistry, ScriptFacingMethods) {
	ClassDB::register_class<ResourceUID>();
	Callable::CallError ce;
	const Variant id = 34;
	const Variant *args[] = { &id };
	EXPECT_EQ(String(uids->callp("id_to_text", args, 1, ce)), String("uid://ba"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant text = "uid://ba";
	const Variant *text_args[] = { &text };
	EXPECT_EQ(int64_t(uids->callp("text_to_id", text_args, 1, ce)), 34);

	bool valid = false;
	EXPECT_EQ(int64_t(ClassDB::get_integer_constant("ResourceUID", "INVALID_ID", &valid)), -1);
	EXPECT_TRUE(valid);
	MethodBind *ensure = ClassDB::get_method("ResourceUID", "ensure_path");
	ASSERT_NE(ensure, nullptr);
	EXPECT_TRUE(ensure->is_static());
}

// The cache file.

TEST_F(ResourceUIDCache, RewriteThenAppend) {
	uids->add_id(5, "res://a.png");
	uids->add_id(34, "res://b.tres");
	ASSERT_EQ(uids->rewrite_cache_file(), OK);
	const std::string two = le32(2) + entry_bytes(5, "res://a.png") + entry_bytes(34, "res://b.tres");
	ASSERT_EQ(two.size(), 51u);
	EXPECT_EQ(cache_bytes(), two);

	uids->add_id(1156, "res://c.tscn");
	ASSERT_EQ(uids->append_to_cache_file(), OK);
	const std::string three = le32(3) + two.substr(4) + entry_bytes(1156, "res://c.tscn");
	EXPECT_EQ(cache_bytes(), three);

	// Nothing changed: nothing written.
	write_cache(three + "tail");
	ASSERT_EQ(uids->append_to_cache_file(), OK);
	EXPECT_EQ(cache_bytes(), three + "tail");
	write_cache(three);

	// A moved id is appended again; removal leaves the file alone.
	uids->set_id(5, "res://moved.png");
	uids->remove_id(34);
	ASSERT_EQ(uids->append_to_cache_file(), OK);
	const std::string four = le32(4) + three.substr(4) + entry_bytes(5, "res://moved.png");
	EXPECT_EQ(cache_bytes(), four);

	// Read back, the later entry for 5 wins and keeps the first place.
	ResourceUID *first = uids;
	memdelete(first);
	uids = memnew(ResourceUID);
	ASSERT_EQ(uids->load_from_cache(true), OK);
	EXPECT_EQ(uids->get_id_path(5), String("res://moved.png"));
	EXPECT_EQ(uids->get_id_path(34), String("res://b.tres"));
	EXPECT_EQ(uids->get_id_path(1156), String("res://c.tscn"));

	// What was read counts as written: rewriting gives the registry's order.
	ASSERT_EQ(uids->append_to_cache_file(), OK);
	EXPECT_EQ(cache_bytes(), four);
	ASSERT_EQ(uids->rewrite_cache_file(), OK);
	EXPECT_EQ(cache_bytes(), le32(3) + entry_bytes(5, "res://moved.png") + entry_bytes(34, "res://b.tres") + entry_bytes(1156, "res://c.tscn"));
}

TEST_F(ResourceUIDCache, FirstAppendRewritesAndCreatesFolder) {
	EXPECT_FALSE(exists("project/.nivra"));
	uids->add_id(2, "res://x.res");
	ASSERT_EQ(uids->append_to_cache_file(), OK);
	EXPECT_EQ(cache_bytes(), le32(1) + entry_bytes(2, "res://x.res"));
}

TEST_F(ResourceUIDCache, LoadWithAndWithoutReset) {
	{
		ErrorCapture quiet;
		EXPECT_EQ(uids->load_from_cache(true), ERR_CANT_OPEN);
	}

	write_cache(le32(0));
	uids->set_path_index_enabled(true);
	uids->add_id(9, "res://kept.res");
	ASSERT_EQ(uids->load_from_cache(true), OK);
	EXPECT_FALSE(uids->has_id(9));
	EXPECT_EQ(uids->find_id_for_path("res://kept.res"), -1);
	{
		// An empty file still counts as a fill: unknown ids are reported now.
		ErrorCapture capture;
		EXPECT_EQ(uids->get_id_path(9), String());
		EXPECT_FALSE(capture.reports().empty());
	}

	uids->add_id(9, "res://kept.res");
	write_cache(le32(2) + entry_bytes(1, "res://one.res") + entry_bytes(2, "res://two.res"));
	ASSERT_EQ(uids->load_from_cache(false), OK);
	EXPECT_EQ(uids->get_id_path(9), String("res://kept.res"));
	EXPECT_EQ(uids->get_id_path(2), String("res://two.res"));
	EXPECT_EQ(uids->find_id_for_path("res://one.res"), 1);

	// clear forgets the registry but not the file.
	uids->clear();
	EXPECT_FALSE(uids->has_id(1));
	EXPECT_EQ(uids->find_id_for_path("res://one.res"), -1);
	EXPECT_FALSE(cache_bytes().empty());
}

TEST_F(ResourceUIDCache, CorruptFiles) {
	const std::string good = entry_bytes(1, "res://one.res");
	struct Case {
		const char *name;
		std::string bytes;
		const char *condition;
	};
	const Case cases[] = {
		{ "truncated in a path", le32(2) + good + entry_bytes(2, "res://two.res").substr(0, 16), "Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "count beyond the entries", le32(3) + good, "Condition \"f->eof_reached()\" is true. Returning: ERR_FILE_CORRUPT" },
	};
	for (const Case &c : cases) {
		write_cache(c.bytes);
		uids->clear();
		ErrorCapture capture;
		EXPECT_EQ(uids->load_from_cache(true), ERR_FILE_CORRUPT) << c.name;
		EXPECT_TRUE(has_report(capture, c.condition)) << c.name;
		// Entries read before the fault stay.
		EXPECT_EQ(uids->get_id_path(1), String("res://one.res")) << c.name;
		EXPECT_FALSE(uids->has_id(0)) << c.name;
		EXPECT_FALSE(uids->has_id(2)) << c.name;
	}
}

TEST_F(ResourceUIDCache, PathFromAnotherProjectsCache) {
	write_bytes("other.bin", le32(3) + entry_bytes(34, "res://first.png") + entry_bytes(5, "res://icon.svg") + entry_bytes(5, "res://later.svg"));
	const String file = path("other.bin");
	struct Case {
		const char *uid;
		const char *path;
	};
	const Case cases[] = {
		{ "uid://f", "res://icon.svg" }, // The first match wins.
		{ "uid://ba", "res://first.png" },
		{ "uid://baa", "" },
		{ "uid://<invalid>", "" },
	};
	for (const Case &c : cases) {
		Ref<FileAccess> f = FileAccess::open(file, FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(ResourceUID::get_path_from_cache(f, c.uid), String(c.path)) << c.uid;
		if (String(c.uid) == "uid://<invalid>") {
			EXPECT_EQ(f->get_position(), 0u);
		}
	}
	// Not registered by the lookup.
	EXPECT_FALSE(uids->has_id(5));

	write_bytes("short.bin", le32(2) + entry_bytes(34, "res://first.png"));
	Ref<FileAccess> f = FileAccess::open(path("short.bin"), FileAccess::READ);
	ErrorCapture capture;
	EXPECT_EQ(ResourceUID::get_path_from_cache(f, "uid://a"), String());
	EXPECT_TRUE(has_report(capture, "Condition \"p_cache_file->eof_reached()\" is true. Returning: String()"));
}

TEST(ResourceUIDEncode, EntriesInOrder) {
	Vector<ResourceUID::CacheEntry> entries;
	entries.push_back({ 5, "res://a.png" });
	entries.push_back({ MAX_UID, "" });
	const Vector<uint8_t> bytes = ResourceUID::encode_cache_entries(entries);
	const std::string expected = le32(2) + entry_bytes(5, "res://a.png") + entry_bytes(MAX_UID, "");
	EXPECT_EQ(std::string((const char *)bytes.ptr(), bytes.size()), expected);
	EXPECT_EQ(ResourceUID::encode_cache_entries(Vector<ResourceUID::CacheEntry>()).size(), 4);
}

// The loader's use of ids.

class UidTestResource : public Resource {
	NRCLASS(UidTestResource, Resource);
};

class UidTestLoader : public ResourceFormatLoader {
	NRCLASS(UidTestLoader, ResourceFormatLoader);

public:
	bool provides_uid = false;
	int64_t own_uid = -1;
	std::vector<std::string> loaded;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool, float *, CacheMode) override {
		loaded.push_back(to_std(p_path) + " " + to_std(p_original_path));
		if (r_error) {
			*r_error = OK;
		}
		Ref<UidTestResource> res;
		res.instantiate();
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("res"); }
	bool provides_resource_uid() const override { return provides_uid; }
	int64_t get_resource_uid(const String &p_path) const override {
		return provides_uid ? own_uid : ResourceFormatLoader::get_resource_uid(p_path);
	}
};

class ResourceUIDLoader : public ResourceUIDFixture {
protected:
	Ref<UidTestLoader> loader;

	void SetUp() override {
		ResourceUIDFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<UidTestResource>();
		ClassDB::register_class<UidTestLoader>();
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
	}

	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
		loader.unref();
		ResourceUIDFixture::TearDown();
	}
};

TEST_F(ResourceUIDLoader, IdTextsStandForTheirPaths) {
	uids->add_id(34, "res://model.res");
	EXPECT_EQ(ResourceLoader::to_local_path("uid://ba"), String("res://model.res"));
	EXPECT_EQ(ResourceLoader::_path_remap("uid://ba"), String("res://model.res"));
	// Not an id text: the usual rules.
	EXPECT_EQ(ResourceLoader::to_local_path("model.res"), String("res://model.res"));

	{
		MessageQueue *queue = memnew(MessageQueue);
		WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
		pool->init(2);
		Error err = FAILED;
		const Ref<Resource> res = ResourceLoader::load("uid://ba", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		EXPECT_TRUE(res.is_valid());
		EXPECT_EQ(err, OK);
		ASSERT_EQ(loader->loaded.size(), 1u);
		EXPECT_EQ(loader->loaded[0], "res://model.res res://model.res");
		memdelete(pool);
		memdelete(queue);
	}

	// A redirect beside the registered path still applies.
	write_bytes("project/model.res.remap", "[remap]\npath=\"res://other.res\"\n");
	EXPECT_EQ(ResourceLoader::_path_remap("uid://ba"), String("res://other.res"));

	ErrorCapture capture;
	EXPECT_EQ(ResourceLoader::to_local_path("uid://bb"), String());
	EXPECT_TRUE(has_report(capture, "Unrecognized UID: \"uid://bb\"."));
}

TEST_F(ResourceUIDLoader, UidFilesAndQueries) {
	write_bytes("project/with.res.uid", "uid://ba\n");
	write_bytes("project/bad.res.uid", "uid://BA\n");
	EXPECT_EQ(loader->get_resource_uid("res://with.res"), 34);
	EXPECT_EQ(loader->get_resource_uid("res://bad.res"), -1);
	EXPECT_EQ(loader->get_resource_uid("res://none.res"), -1);

	// Outside the editor the registry's reverse index answers, not the files.
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://with.res"), -1);
	uids->set_path_index_enabled(true);
	uids->add_id(1156, "res://indexed.res");
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://indexed.res"), 1156);
	EXPECT_EQ(ResourceUID::path_to_uid("res://indexed.res"), String("uid://baa"));
	EXPECT_EQ(ResourceUID::path_to_uid("res://with.res"), String("res://with.res"));

	// In the editor the loaders answer.
	Engine engine;
	engine.set_editor_hint(true);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://with.res"), 34);
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://indexed.res"), -1);
	loader->provides_uid = true;
	loader->own_uid = 77;
	EXPECT_EQ(ResourceUID::path_to_uid("res://any.res"), String("uid://cj"));
}

TEST_F(ResourceUIDLoader, StaticHelpers) {
	uids->add_id(34, "res://model.res");
	EXPECT_EQ(ResourceUID::uid_to_path("uid://ba"), String("res://model.res"));
	EXPECT_EQ(ResourceUID::ensure_path("uid://ba"), String("res://model.res"));
	EXPECT_EQ(ResourceUID::ensure_path("res://plain.res"), String("res://plain.res"));

	for (const char *text : { "uid://bA", "UID://ba" }) {
		ErrorCapture capture;
		EXPECT_EQ(ResourceUID::uid_to_path(text), String()) << text;
		EXPECT_TRUE(has_report(capture, "Invalid UID.")) << text;
	}
	ErrorCapture capture;
	EXPECT_EQ(ResourceUID::ensure_path("uid://bA"), String());
	EXPECT_TRUE(has_report(capture, "Invalid UID."));
	capture.clear();
	// Not a "uid://" text at all: returned as it is.
	EXPECT_EQ(ResourceUID::ensure_path("UID://ba"), String("UID://ba"));
	EXPECT_TRUE(capture.reports().empty());
}

} // namespace
