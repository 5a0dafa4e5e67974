#include "core/io/config_file.h"

#include "core/io/file_access.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

using ConfigText = FileSystemFixture;

static std::vector<std::string> names(const Vector<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(to_std(s));
	}
	return out;
}

static Ref<ConfigFile> make_config() {
	Ref<ConfigFile> cf;
	cf.instantiate();
	return cf;
}

TEST_F(ConfigText, EncodesSectionsInFirstSetOrder) {
	Ref<ConfigFile> cf = make_config();
	cf->set_value("application", "config/name", "New Game Project");
	cf->set_value("params", "compress/mode", 2);
	cf->set_value("remap", "importer", "texture");
	cf->set_value("params", "two words", true);
	cf->set_value("", "config_version", 5);

	const std::string expected =
			"config_version=5\n"
			"\n"
			"[application]\n"
			"\n"
			"config/name=\"New Game Project\"\n"
			"\n"
			"[params]\n"
			"\n"
			"compress/mode=2\n"
			"\"two words\"=true\n"
			"\n"
			"[remap]\n"
			"\n"
			"importer=\"texture\"\n";
	EXPECT_EQ(to_std(cf->encode_to_text()), expected);
	EXPECT_EQ(names(cf->get_sections()), (std::vector<std::string>{ "", "application", "params", "remap" }));
	EXPECT_EQ(names(cf->get_section_keys("params")), (std::vector<std::string>{ "compress/mode", "two words" }));

	// save writes the same characters.
	EXPECT_EQ(cf->save(path("project.cfg")), OK);
	EXPECT_EQ(read_bytes("project.cfg"), expected);

	// A new value keeps its place; removing and adding again moves to the end.
	cf->set_value("params", "compress/mode", 3);
	cf->set_value("application", "config/name", Variant());
	cf->set_value("application", "config/name", "Back");
	EXPECT_EQ(names(cf->get_sections()), (std::vector<std::string>{ "", "params", "remap", "application" }));
	EXPECT_EQ((int)cf->get_value("params", "compress/mode"), 3);
}

TEST_F(ConfigText, ValuesRoundTripThroughAFile) {
	Dictionary dict;
	dict["k"] = Array({ 1, "two" });
	const Variant values[] = {
		42,
		-0.5,
		String("line one\nline \"two\"\t\\"),
		Vector2(1.5, -2),
		Color(0.25, 0.5, 1, 0.75),
		Array({ 1, 2.5, "x", Variant() }),
		dict,
		Vector<String>{ "a", "b" },
		Vector<uint8_t>{ 0, 255 },
		false,
		-INFINITY,
	};
	Ref<ConfigFile> cf = make_config();
	for (int i = 0; i < (int)std::size(values); i++) {
		cf->set_value(i % 2 ? "odd" : "even", "key" + String::num_int64(i), values[i]);
	}
	EXPECT_EQ(cf->save("user://values.cfg"), OK);

	Ref<ConfigFile> loaded = make_config();
	EXPECT_EQ(loaded->load("user://values.cfg"), OK);
	EXPECT_EQ(loaded->get_sections(), cf->get_sections());
	EXPECT_EQ(loaded->get_section_keys("even"), cf->get_section_keys("even"));
	for (int i = 0; i < (int)std::size(values); i++) {
		const Variant got = loaded->get_value(i % 2 ? "odd" : "even", "key" + String::num_int64(i));
		EXPECT_EQ(got.get_type(), values[i].get_type()) << i;
		EXPECT_TRUE(got == values[i]) << i << ": " << to_std(got.stringify());
	}
	EXPECT_NE(read_bytes("user/values.cfg").find("key10=inf_neg"), std::string::npos);
}

TEST_F(ConfigText, AwkwardKeysAndSectionNamesComeBack) {
	const char *keys[] = { "with space", "a=b", "semi;colon", "[bracket]", "quote\"d", "back\\slash", "tab\there", "caf\xc3\xa9" };
	const char *sections[] = { "plain", "close]bracket", "a\\]b" };

	Ref<ConfigFile> cf = make_config();
	for (const char *section : sections) {
		for (const char *key : keys) {
			cf->set_value(to_engine(section), to_engine(key), to_engine(key));
		}
	}
	const String text = cf->encode_to_text();
	EXPECT_NE(text.find("[close\\]bracket]"), -1);
	EXPECT_NE(text.find("\"with space\"="), -1);
	EXPECT_NE(text.find("\"quote\\\"d\"="), -1);
	EXPECT_NE(text.find("\nback\\slash="), -1); // a backslash alone needs no quotes

	ASSERT_EQ(cf->save(path("awkward.cfg")), OK);
	for (bool from_file : { false, true }) {
		SCOPED_TRACE(from_file ? "file" : "string");
		Ref<ConfigFile> back = make_config();
		EXPECT_EQ(from_file ? back->load(path("awkward.cfg")) : back->parse(text), OK);
		EXPECT_EQ(back->get_sections(), cf->get_sections());
		for (const char *section : sections) {
			EXPECT_EQ(back->get_section_keys(to_engine(section)), cf->get_section_keys(to_engine(section)));
			for (const char *key : keys) {
				EXPECT_EQ(back->get_value(to_engine(section), to_engine(key)), Variant(to_engine(key))) << section << " " << key;
			}
		}
	}
}

TEST_F(ConfigText, ReaderRules) {
	Ref<ConfigFile> cf = make_config();
	const String text = to_engine(
			"; a comment\r\n"
			"top = 1 ; trailing comment\r\n"
			"[  spaced  ]\r\n"
			"hand written=2\n"
			"=3\n"
			"gone=4\n"
			"gone=null\n"
			"twice=5\n"
			"other=6\n"
			"twice=7\n"
			"[no_keys]\n"
			"[current]\n"
			"[]\n"
			"after_blank=8\n");
	ASSERT_EQ(cf->parse(text), OK);

	// A header without keys makes no section, and "[]" does not lead back
	// to the empty-named one.
	EXPECT_EQ(names(cf->get_sections()), (std::vector<std::string>{ "", "spaced", "current" }));
	EXPECT_EQ(names(cf->get_section_keys("spaced")), (std::vector<std::string>{ "handwritten", "twice", "other" }));
	EXPECT_EQ(names(cf->get_section_keys("current")), std::vector<std::string>{ "after_blank" });
	EXPECT_EQ((int)cf->get_value("", "top"), 1);
	EXPECT_EQ((int)cf->get_value("spaced", "twice"), 7);
	EXPECT_FALSE(cf->has_section_key("spaced", "gone"));

	// Loading merges; keys stored into the empty section later are written first.
	ASSERT_EQ(cf->parse("[spaced]\nother=null\n[new]\nx=1\n"), OK);
	cf->set_value("", "late", true);
	EXPECT_EQ(names(cf->get_sections()), (std::vector<std::string>{ "", "spaced", "current", "new" }));
	EXPECT_EQ(names(cf->get_section_keys("")), (std::vector<std::string>{ "top", "late" }));
	EXPECT_TRUE(to_std(cf->encode_to_text()).starts_with("top=1\nlate=true\n\n[spaced]\n"));

	// A null assignment removes a section with its last key.
	ASSERT_EQ(cf->parse("[new]\nx=null\n"), OK);
	EXPECT_FALSE(cf->has_section("new"));
}

TEST_F(ConfigText, FilesReadKeysAsBytesAndStringsAsUtf8) {
	write_bytes("utf8.cfg", "[caf\xc3\xa9]\nk\xc3\xa9y=\"\xc3\xa9t\xc3\xa9\"\n\"qu\xc3\xa9\"=1\n");
	Ref<ConfigFile> cf = make_config();
	ASSERT_EQ(cf->load(path("utf8.cfg")), OK);
	const String section = to_engine("caf\xc3\xa9");
	ASSERT_TRUE(cf->has_section(section));
	// An unquoted key keeps one character per byte.
	String latin_key = "k";
	latin_key += (char32_t)0xc3;
	latin_key += (char32_t)0xa9;
	latin_key += "y";
	EXPECT_EQ(cf->get_value(section, latin_key), Variant(to_engine("\xc3\xa9t\xc3\xa9")));
	EXPECT_TRUE(cf->has_section_key(section, to_engine("qu\xc3\xa9")));
}

TEST_F(ConfigText, EmptyAndMissingFiles) {
	Ref<ConfigFile> cf = make_config();
	EXPECT_EQ(cf->encode_to_text(), String());
	EXPECT_EQ(cf->save(path("empty.cfg")), OK);
	EXPECT_EQ(read_bytes("empty.cfg"), "");
	EXPECT_EQ(cf->load(path("empty.cfg")), OK);
	EXPECT_TRUE(cf->get_sections().is_empty());

	EXPECT_EQ(cf->load(path("missing.cfg")), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(cf->save(path("missing/x.cfg")), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(exists("missing"));

	cf->set_value("s", "k", 1);
	EXPECT_EQ(cf->load(path("empty.cfg")), OK); // merging keeps what was there
	EXPECT_TRUE(cf->has_section_key("s", "k"));
	cf->clear();
	EXPECT_TRUE(cf->get_sections().is_empty());
}

TEST_F(ConfigText, ParseErrorsNameTheSourceAndLine) {
	struct Case {
		const char *text;
		Error error;
		std::string message;
	} cases[] = {
		{ "a=nope\n", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:0: Unexpected identifier 'nope'." },
		{ "[ok]\nx=1\n\n[broken", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:3: Unexpected EOF while parsing simple tag." },
		{ "x=1\ny=\n", ERR_PARSE_ERROR, "ConfigFile parse error at <string>:2: Expected value, got 'EOF'." },
	};
	for (const Case &c : cases) {
		Ref<ConfigFile> cf = make_config();
		ErrorCapture capture;
		EXPECT_EQ(cf->parse(c.text), c.error) << c.text;
		ASSERT_EQ(capture.reports().size(), 1u) << c.text;
		EXPECT_EQ(capture.reports()[0].text(), c.message);
	}

	// What was read before the error stays, and a file names its path.
	write_bytes("bad.cfg", "[s]\ngood=1\nbad=nope\n");
	Ref<ConfigFile> cf = make_config();
	ErrorCapture capture;
	EXPECT_EQ(cf->load(path("bad.cfg")), ERR_PARSE_ERROR);
	EXPECT_EQ((int)cf->get_value("s", "good"), 1);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "ConfigFile parse error at " + to_std(path("bad.cfg")) + ":2: Unexpected identifier 'nope'.");
}

TEST_F(ConfigText, QueriesOfMissingEntriesAreReported) {
	Ref<ConfigFile> cf = make_config();
	cf->set_value("s", "k", 1);

	ErrorCapture capture;
	EXPECT_EQ((int)cf->get_value("s", "missing", 9), 9);
	cf->set_value("nowhere", "k", Variant());
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_EQ(cf->get_value("s", "missing"), Variant());
	EXPECT_TRUE(cf->get_section_keys("nowhere").is_empty());
	cf->erase_section("nowhere");
	cf->erase_section_key("nowhere", "k");
	cf->erase_section_key("s", "missing");

	const std::vector<std::pair<std::string, std::string>> expected = {
		{ "Condition \"p_default.get_type() == Variant::NIL\" is true. Returning: Variant()", "Couldn't find the given section \"s\" and key \"missing\", and no default was given." },
		{ "Condition \"!values.has(p_section)\" is true. Returning: keys", "Cannot get keys from nonexistent section \"nowhere\"." },
		{ "Condition \"!values.has(p_section)\" is true.", "Cannot erase nonexistent section \"nowhere\"." },
		{ "Condition \"!values.has(p_section)\" is true.", "Cannot erase key \"k\" from nonexistent section \"nowhere\"." },
		{ "Condition \"!values[p_section].has(p_key)\" is true.", "Cannot erase nonexistent key \"missing\" from section \"s\"." },
	};
	ASSERT_EQ(capture.reports().size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(capture.reports()[i].error, expected[i].first);
		EXPECT_EQ(capture.reports()[i].message, expected[i].second);
	}
	EXPECT_EQ(names(cf->get_sections()), std::vector<std::string>{ "s" });

	cf->erase_section_key("s", "k"); // the last key takes its section along
	EXPECT_FALSE(cf->has_section("s"));
}

TEST_F(ConfigText, ScriptsReachTheMethodsByName) {
	ClassDB::register_class<ConfigFile>();
	Ref<ConfigFile> cf = make_config();

	const Variant section = "s";
	const Variant key = "k";
	const Variant value = 12;
	const Variant *set_args[] = { &section, &key, &value };
	Callable::CallError ce;
	cf->callp("set_value", set_args, 3, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	const Variant *get_args[] = { &section, &key };
	EXPECT_EQ(cf->callp("get_value", get_args, 2, ce), Variant(12));
	EXPECT_EQ(cf->callp("encode_to_text", nullptr, 0, ce), Variant("[s]\n\nk=12\n"));

	const Variant missing = path("missing.cfg");
	const Variant *load_args[] = { &missing };
	EXPECT_EQ(cf->callp("load", load_args, 1, ce), Variant(ERR_FILE_NOT_FOUND));
	EXPECT_EQ(ClassDB::get_method_error_return_values("ConfigFile", "load"), Vector<Error>{ ERR_FILE_CANT_OPEN });
}
