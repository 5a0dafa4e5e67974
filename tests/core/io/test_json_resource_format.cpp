#include "core/io/json.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DerivedJSON : public JSON {
	NRCLASS(DerivedJSON, JSON);
};

class NotJSON : public Resource {
	NRCLASS(NotJSON, Resource);
};

class JSONResourceFormat : public FileSystemFixture {
protected:
	Ref<ResourceFormatLoaderJSON> loader;
	Ref<ResourceFormatSaverJSON> saver;

	void SetUp() override {
		FileSystemFixture::SetUp();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<JSON>();
		ClassDB::register_class<DerivedJSON>();
		ClassDB::register_class<NotJSON>();
		loader.instantiate();
		saver.instantiate();
	}

	// The message the loader builds from what the parser reports for p_text.
	std::string parse_message(const std::string &p_relative, const char *p_text) {
		Ref<JSON> probe;
		probe.instantiate();
		EXPECT_NE(probe->parse(p_text), OK);
		return "Error parsing JSON file at '" + to_std(path(p_relative)) + "', on line " + std::to_string(probe->get_error_line()) + ": " + to_std(probe->get_error_message());
	}

	Ref<JSON> load(const std::string &p_relative, Error &r_error) {
		r_error = FAILED;
		return loader->load(path(p_relative), "", &r_error);
	}
};

} // namespace

TEST_F(JSONResourceFormat, LoadsValidFile) {
	write_bytes("a.json", "{\"k\": [1, 2]}");
	ErrorCapture cap;
	Error err;
	const Ref<JSON> json = load("a.json", err);
	ASSERT_TRUE(json.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(to_std(JSON::stringify(json->get_data())), "{\"k\":[1.0,2.0]}");
	// Outside the editor the text is not kept.
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONResourceFormat, MissingFileIsNotFoundSilently) {
	ErrorCapture cap;
	Error err;
	EXPECT_TRUE(load("missing.json", err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(cap.reports().empty());
	// Without an error out-argument as well.
	EXPECT_TRUE(loader->load(path("missing.json")).is_null());
}

TEST_F(JSONResourceFormat, SyntaxErrorInProjectFails) {
	write_bytes("bad.json", "{\n\"a\": }");
	ErrorCapture cap;
	Error err;
	EXPECT_TRUE(load("bad.json", err).is_null());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(cap.reports()[0].error, parse_message("bad.json", "{\n\"a\": }"));
}

TEST_F(JSONResourceFormat, SyntaxErrorInEditorKeepsResource) {
	Engine engine;
	engine.set_editor_hint(true);
	write_bytes("bad.json", "{\n\"a\": }");
	ErrorCapture cap;
	Error err;
	const Ref<JSON> json = load("bad.json", err);
	ASSERT_TRUE(json.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(to_std(json->get_parsed_text()), "{\n\"a\": }");
	EXPECT_NE(json->get_error_line(), 0);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(cap.reports()[0].error, parse_message("bad.json", "{\n\"a\": }"));

	// Saving writes the kept text back unchanged.
	EXPECT_EQ(saver->save(json, path("copy.json")), OK);
	EXPECT_EQ(read_bytes("copy.json"), "{\n\"a\": }");
}

TEST_F(JSONResourceFormat, SaveChoosesKeptTextOrTabbedData) {
	ErrorCapture cap;
	Ref<JSON> json;
	json.instantiate();

	// A fresh JSON writes what stringify gives for Nil.
	EXPECT_EQ(saver->save(json, path("nil.json")), OK);
	EXPECT_EQ(read_bytes("nil.json"), "null");

	// Kept text wins, even over data parsed later without keeping.
	ASSERT_EQ(json->parse("{ \"z\" : 1 }", true), OK);
	ASSERT_EQ(json->parse("[3]"), OK);
	EXPECT_EQ(saver->save(json, path("kept.json")), OK);
	EXPECT_EQ(read_bytes("kept.json"), "{ \"z\" : 1 }");

	// set_data drops the text: keys in stored order, tabs, full precision.
	Dictionary d;
	d["b"] = 0.1;
	d["a"] = 1.0 / 3.0;
	json->set_data(d);
	EXPECT_EQ(saver->save(json, path("data.json")), OK);
	EXPECT_EQ(read_bytes("data.json"), "{\n\t\"b\": 0.1,\n\t\"a\": 0.3333333333333333\n}");
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(JSONResourceFormat, SaveErrors) {
	{
		ErrorCapture cap;
		Ref<NotJSON> other;
		other.instantiate();
		EXPECT_EQ(saver->save(other, path("x.json")), ERR_INVALID_PARAMETER);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"json.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	ErrorCapture cap;
	Ref<JSON> json;
	json.instantiate();
	const Error err = saver->save(json, path("no_such_folder/x.json"));
	EXPECT_NE(err, OK);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].error, "Condition \"err\" is true. Returning: err");
	EXPECT_EQ(cap.reports()[0].message, "Cannot save json '" + to_std(path("no_such_folder/x.json")) + "'.");
}

TEST_F(JSONResourceFormat, TypesAndExtensions) {
	struct Case {
		const char *path;
		const char *type;
	};
	const Case cases[] = {
		{ "res://a.json", "JSON" },
		{ "res://a.JsOn", "JSON" },
		{ "res://a.txt", "" },
		{ "res://json", "" },
		{ "res://a.json.bak", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(loader->get_resource_type(c.path)), c.type) << c.path;
	}
	EXPECT_TRUE(loader->handles_type("JSON"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_FALSE(loader->handles_type("DerivedJSON"));
	EXPECT_EQ(loader->get_resource_uid("res://a.json"), -1);
	EXPECT_TRUE(loader->has_custom_uid_support());

	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(to_std(extensions.front()->get()), "json");

	Ref<JSON> json;
	json.instantiate();
	Ref<DerivedJSON> derived;
	derived.instantiate();
	Ref<NotJSON> other;
	other.instantiate();
	EXPECT_TRUE(saver->recognize(json));
	EXPECT_FALSE(saver->recognize(derived));
	EXPECT_FALSE(saver->recognize(other));

	List<String> for_derived;
	saver->get_recognized_extensions(derived, &for_derived);
	EXPECT_EQ(for_derived.size(), 1);
	List<String> for_other;
	saver->get_recognized_extensions(other, &for_other);
	EXPECT_EQ(for_other.size(), 0);

	// A derived JSON is still saved.
	derived->set_data(1);
	EXPECT_EQ(saver->save(derived, path("derived.json")), OK);
	EXPECT_EQ(read_bytes("derived.json"), "1");
}
