#include "core/config/project_settings.h"

#include "core/io/marshalls.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/string/node_path.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

namespace {

// An OS that names no platform resource folder and no application bundle
// unless a test sets them, so that the project search goes to the folders.
class SearchTestOS : public FolderTestOS {
public:
	String resource_dir;
	String bundle_dir;

	String get_resource_dir() const override { return resource_dir; }
	String get_bundle_resource_dir() const override { return bundle_dir; }
};

// Reaches the store's reading and layering steps that start-up runs.
class FileTestProjectSettings : public FolderTestProjectSettings {
public:
	Error load_text_or_binary(const String &p_text, const String &p_binary) { return _load_settings_text_or_binary(p_text, p_binary); }
	void set_loaded_time(uint64_t p_time) { last_save_time = p_time; }
};

class ProjectSettingsFiles : public FileSystemFixture {
protected:
	SearchTestOS *search_os = nullptr;
	FileTestProjectSettings *files = nullptr;

	void SetUp() override {
		FileSystemFixture::SetUp();
		delete os;
		search_os = new SearchTestOS;
		search_os->user_data_dir = path("user");
		search_os->temp_dir = path("tmp");
		os = search_os;
		memdelete(settings);
		files = memnew(FileTestProjectSettings);
		files->set_resource_root(path("project"));
		settings = files;
	}

	static std::vector<std::string> messages(const ErrorCapture &p_capture) {
		std::vector<std::string> texts;
		for (const ErrorCapture::Report &report : p_capture.reports()) {
			texts.push_back(report.message);
		}
		return texts;
	}

	static const char *preamble() {
		return "; Engine configuration file.\n"
			   "; It's best edited using the editor UI and not directly,\n"
			   "; since the parameters that go here are not all obvious.\n"
			   ";\n"
			   "; Format:\n"
			   ";   [section] ; section goes between []\n"
			   ";   param=value ; assign values to parameters\n"
			   "\n"
			   "config_version=5\n";
	}
};

struct NamedValue {
	const char *key;
	Variant value;
};

std::vector<NamedValue> every_text_value_kind() {
	Array array;
	array.push_back(1);
	array.push_back("two");
	Dictionary dictionary;
	dictionary[String("k")] = Vector2(1, 2);
	PackedStringArray strings;
	strings.push_back("a");
	strings.push_back("b,c");
	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	PackedInt32Array ints32;
	ints32.push_back(-7);
	PackedInt64Array ints64;
	ints64.push_back(int64_t(1) << 40);
	PackedFloat32Array floats32;
	floats32.push_back(0.5f);
	PackedFloat64Array floats64;
	floats64.push_back(0.25);
	PackedVector2Array v2s;
	v2s.push_back(Vector2(1, 2));
	PackedVector3Array v3s;
	v3s.push_back(Vector3(1, 2, 3));
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0.5, 1));
	PackedVector4Array v4s;
	v4s.push_back(Vector4(1, 2, 3, 4));

	return {
		{ "kinds/bool", true },
		{ "kinds/int", int64_t(-1234567890123) },
		{ "kinds/float", 2.5 },
		{ "kinds/string", String("Demo \"quoted\" \\ é") },
		{ "kinds/string_name", StringName("name") },
		{ "kinds/vector2", Vector2(1.5, -2) },
		{ "kinds/vector2i", Vector2i(3, -4) },
		{ "kinds/rect2", Rect2(1, 2, 3, 4) },
		{ "kinds/rect2i", Rect2i(1, 2, 3, 4) },
		{ "kinds/vector3", Vector3(1, 2, 3) },
		{ "kinds/vector3i", Vector3i(1, 2, 3) },
		{ "kinds/transform2d", Transform2D(1, 2, 3, 4, 5, 6) },
		{ "kinds/vector4", Vector4(1, 2, 3, 4) },
		{ "kinds/vector4i", Vector4i(1, 2, 3, 4) },
		{ "kinds/plane", Plane(0, 1, 0, 2) },
		{ "kinds/quaternion", Quaternion(0, 0, 0, 1) },
		{ "kinds/aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "kinds/basis", Basis(1, 0, 0, 0, 2, 0, 0, 0, 3) },
		{ "kinds/transform3d", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3(7, 8, 9)) },
		{ "kinds/projection", Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)) },
		{ "kinds/color", Color(0.5, 0.25, 1, 1) },
		{ "kinds/node_path", NodePath("a/b:c") },
		{ "kinds/array", array },
		{ "kinds/dictionary", dictionary },
		{ "kinds/packed_bytes", bytes },
		{ "kinds/packed_int32", ints32 },
		{ "kinds/packed_int64", ints64 },
		{ "kinds/packed_float32", floats32 },
		{ "kinds/packed_float64", floats64 },
		{ "kinds/packed_strings", strings },
		{ "kinds/packed_vector2", v2s },
		{ "kinds/packed_vector3", v3s },
		{ "kinds/packed_colors", colors },
		{ "kinds/packed_vector4", v4s },
		{ "global_key", 7 },
		{ "deep/a/b/c", String("nested name") },
		{ "names/with space", 1 },
		{ "names/x=y", 2 },
		{ "names/semi;colon", 3 },
		{ "names/[br]", 4 },
		{ "names/q\"uote", 5 },
		{ "names/\xC3\xA9t\xC3\xA9", 6 },
		{ "names/back\\slash", 7 },
	};
}

} // namespace

// The text and binary forms.

TEST_F(ProjectSettingsFiles, TextFormRoundTripsEveryValueKindAndAwkwardNames) {
	const std::vector<NamedValue> values = every_text_value_kind();
	ProjectSettings::CustomMap custom;
	for (const NamedValue &v : values) {
		custom[to_engine(v.key)] = v.value;
	}
	ASSERT_EQ(settings->save_custom(path("project/project.nivra"), custom, Vector<String>(), false), OK);

	const std::string text = read_bytes("project/project.nivra");
	// Names the reader would take apart are quoted; a backslash alone is not.
	EXPECT_NE(text.find("\"with space\"=1\n"), std::string::npos);
	EXPECT_NE(text.find("\"q\\\"uote\"=5\n"), std::string::npos);
	EXPECT_NE(text.find("\"\xC3\xA9t\xC3\xA9\"=6\n"), std::string::npos);
	EXPECT_NE(text.find("\nback\\slash=7\n"), std::string::npos);
	EXPECT_NE(text.find("[deep]\n\na/b/c=\"nested name\"\n"), std::string::npos);
	// The global key sits before the first section header, without a header.
	EXPECT_LT(text.find("global_key=7\n"), text.find("[application]"));

	FileTestProjectSettings *fresh = memnew(FileTestProjectSettings);
	fresh->set_resource_root(path("project"));
	ASSERT_EQ(fresh->_load_settings_text(path("project/project.nivra")), OK);
	for (const NamedValue &v : values) {
		const String key = to_engine(v.key);
		ASSERT_TRUE(fresh->has_setting(key)) << v.key;
		const Variant read = fresh->get_setting(key);
		EXPECT_EQ(read.get_type(), v.value.get_type()) << v.key;
		EXPECT_TRUE(read == v.value) << v.key << ": " << to_std(read.stringify());
	}
	memdelete(fresh);
}

TEST_F(ProjectSettingsFiles, TextWriterLayoutIsExact) {
	settings->set_setting("application/config/name", "Demo");
	settings->set_setting("rendering/renderer/rendering_method", "mobile");
	settings->set_setting("top", 3);

	ProjectSettings::GroupedKeyLists lists;
	lists.push_back({ "application", { "config/name" } });
	lists.push_back({ "rendering", { "renderer/rendering_method" } });
	ASSERT_EQ(settings->_save_settings_text(path("a.nivra"), lists), OK);
	EXPECT_EQ(read_bytes("a.nivra"), std::string(preamble()) + "\n"
															   "[application]\n"
															   "\n"
															   "config/name=\"Demo\"\n"
															   "\n"
															   "[rendering]\n"
															   "\n"
															   "renderer/rendering_method=\"mobile\"\n");

	// A global section and custom features; a custom value wins over the store.
	lists.insert(0, { "", { "top" } });
	ProjectSettings::CustomMap custom;
	custom["application/config/name"] = "Other";
	ASSERT_EQ(settings->_save_settings_text(path("b.nivra"), lists, custom, "mobile,etc2"), OK);
	EXPECT_EQ(read_bytes("b.nivra"), std::string(preamble()) + "custom_features=\"mobile,etc2\"\n"
															   "\n"
															   "top=3\n"
															   "\n"
															   "[application]\n"
															   "\n"
															   "config/name=\"Other\"\n"
															   "\n"
															   "[rendering]\n"
															   "\n"
															   "renderer/rendering_method=\"mobile\"\n");

	// The custom_features line reads back as an ordinary global setting.
	FileTestProjectSettings *fresh = memnew(FileTestProjectSettings);
	ASSERT_EQ(fresh->_load_settings_text(path("b.nivra")), OK);
	EXPECT_EQ(String(fresh->get_setting("custom_features")), String("mobile,etc2"));
	EXPECT_FALSE(fresh->has_custom_feature("mobile"));
	memdelete(fresh);
}

TEST_F(ProjectSettingsFiles, BinaryFormRoundTripsWithItsFeaturesEntryFirst) {
	std::vector<NamedValue> values = every_text_value_kind();
	ProjectSettings::CustomMap custom;
	for (const NamedValue &v : values) {
		custom[to_engine(v.key)] = v.value;
	}
	Vector<String> features;
	features.push_back("mobile");
	features.push_back("etc2");
	ASSERT_EQ(settings->save_custom(path("project/project.binary"), custom, features, false), OK);

	const std::string bytes = read_bytes("project/project.binary");
	ASSERT_GE(bytes.size(), 12u);
	EXPECT_EQ(bytes.substr(0, 4), "ECFG");
	uint32_t count = decode_uint32((const uint8_t *)bytes.data() + 4);
	EXPECT_EQ(count, (uint32_t)values.size() + 1);
	const uint32_t first_key_length = decode_uint32((const uint8_t *)bytes.data() + 8);
	EXPECT_EQ(bytes.substr(12, first_key_length), "_custom_features");
	const uint32_t value_length = decode_uint32((const uint8_t *)bytes.data() + 12 + first_key_length);
	Variant features_value;
	ASSERT_EQ(decode_variant(features_value, (const uint8_t *)bytes.data() + 16 + first_key_length, (int)value_length), OK);
	EXPECT_EQ(String(features_value), String("mobile,etc2"));

	FileTestProjectSettings *fresh = memnew(FileTestProjectSettings);
	ASSERT_EQ(fresh->load_custom(path("project/project.binary")), OK);
	EXPECT_TRUE(fresh->has_custom_feature("mobile"));
	EXPECT_TRUE(fresh->has_custom_feature("etc2"));
	EXPECT_FALSE(fresh->has_setting("_custom_features"));
	for (const NamedValue &v : values) {
		const Variant read = fresh->get_setting(to_engine(v.key));
		EXPECT_EQ(read.get_type(), v.value.get_type()) << v.key;
		EXPECT_TRUE(read == v.value) << v.key;
	}
	memdelete(fresh);
}

TEST_F(ProjectSettingsFiles, BinaryReaderRefusesBadHeadersAndSkipsUndecodableEntries) {
	ErrorCapture capture;
	EXPECT_EQ(settings->_load_settings_binary(path("missing.binary")), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(capture.reports().empty());

	const char *const headers[] = { "", "EC", "XCFG", "EXFG", "ECXG", "ECFX" };
	for (const char *header : headers) {
		capture.clear();
		write_bytes("bad.binary", std::string(header) + std::string(4, '\0'));
		EXPECT_EQ(settings->_load_settings_binary(path("bad.binary")), ERR_FILE_CORRUPT) << header;
		ASSERT_EQ(capture.reports().size(), 1u) << header;
		EXPECT_EQ(capture.reports()[0].message, "Corrupted header in binary project.binary (not ECFG).");
		EXPECT_EQ(capture.reports()[0].error, "Condition \"(hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G')\" is true. Returning: ERR_FILE_CORRUPT");
	}

	// An entry whose value does not decode is reported by key and skipped.
	auto entry = [](const std::string &p_key, const std::string &p_value) {
		std::string out;
		uint8_t len[4];
		encode_uint32((uint32_t)p_key.size(), len);
		out.append((const char *)len, 4);
		out += p_key;
		encode_uint32((uint32_t)p_value.size(), len);
		out.append((const char *)len, 4);
		out += p_value;
		return out;
	};
	auto encoded = [](const Variant &p_value) {
		int len = 0;
		encode_variant(p_value, nullptr, len);
		std::string out(len, '\0');
		encode_variant(p_value, (uint8_t *)out.data(), len);
		return out;
	};
	std::string file = "ECFG";
	uint8_t count[4];
	encode_uint32(3, count);
	file.append((const char *)count, 4);
	file += entry("a/first", encoded(1));
	file += entry("a/broken", std::string("\xFF\xFF\x00\x00", 4));
	file += entry("a/last", encoded(String("kept")));
	write_bytes("entries.binary", file);
	capture.clear();
	EXPECT_EQ(settings->_load_settings_binary(path("entries.binary")), OK);
	// The decoder reports its own refusal first.
	ASSERT_FALSE(capture.reports().empty());
	EXPECT_EQ(capture.reports().back().message, "Error decoding property: 'a/broken'.");
	EXPECT_EQ(capture.reports().back().error, "Condition \"err != OK\" is true. Continuing.");
	EXPECT_EQ(int(settings->get_setting("a/first")), 1);
	EXPECT_FALSE(settings->has_setting("a/broken"));
	EXPECT_EQ(String(settings->get_setting("a/last")), String("kept"));

	// A length beyond the end of the file stops the reader instead of
	// allocating and reading past the end.
	std::string truncated = "ECFG";
	encode_uint32(2, count);
	truncated.append((const char *)count, 4);
	truncated += entry("b/ok", encoded(2));
	uint8_t huge[4];
	encode_uint32(0x7FFFFFFF, huge);
	truncated.append((const char *)huge, 4);
	write_bytes("truncated.binary", truncated);
	capture.clear();
	EXPECT_EQ(settings->_load_settings_binary(path("truncated.binary")), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(int(settings->get_setting("b/ok")), 2);
}

TEST_F(ProjectSettingsFiles, TextReaderVersionRulesAndSyntaxErrors) {
	ErrorCapture capture;
	EXPECT_EQ(settings->_load_settings_text(path("missing.nivra")), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(capture.reports().empty());

	write_bytes("new.nivra", "before=1\nconfig_version=6\nafter=2\n");
	const String new_path = path("new.nivra");
	EXPECT_EQ(settings->_load_settings_text(new_path), ERR_FILE_CANT_OPEN);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"config_version > CONFIG_VERSION\" is true. Returning: ERR_FILE_CANT_OPEN");
	EXPECT_EQ(capture.reports()[0].message, "Can't open project at '" + to_std(new_path) + "', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5.");
	EXPECT_TRUE(settings->has_setting("before"));
	EXPECT_FALSE(settings->has_setting("after"));

	// Inside a section the name is an ordinary setting and the file counts
	// as version 0, so old input lists are converted.
	capture.clear();
	Array events;
	events.push_back(1);
	write_bytes("sectioned.nivra", "[application]\nconfig_version=9\n[input]\njump=[1]\n");
	EXPECT_EQ(settings->_load_settings_text(path("sectioned.nivra")), OK);
	EXPECT_EQ(int(settings->get_setting("application/config_version")), 9);
	EXPECT_EQ(settings->get_setting("input/jump").get_type(), Variant::DICTIONARY);
	EXPECT_TRUE(capture.reports().empty());

	// The line is the count of line feeds read before the error showed.
	write_bytes("broken.nivra", "config_version=5\n[a]\nfine=1\n\nbad=(\n");
	const String broken = path("broken.nivra");
	capture.clear();
	const Error err = settings->_load_settings_text(broken);
	EXPECT_NE(err, OK);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.reports()[0].message.rfind("Error parsing '" + to_std(broken) + "' at line 4: ", 0), 0u) << capture.reports()[0].message;
	EXPECT_NE(capture.reports()[0].message.find(" File might be corrupted."), std::string::npos);
	EXPECT_EQ(int(settings->get_setting("a/fine")), 1);

	write_bytes("first_line.nivra", "a=@\n");
	capture.clear();
	settings->_load_settings_text(path("first_line.nivra"));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_NE(capture.reports()[0].message.find("' at line 0: "), std::string::npos) << capture.reports()[0].message;
}

TEST_F(ProjectSettingsFiles, OlderVersionsAreUpgradedOverTheWholeStore) {
	Array events;
	events.push_back(String("space"));
	// Already in the store before the file: the conversion covers it too.
	settings->set_setting("input/earlier", events);
	settings->set_setting("other/list", events);

	write_bytes("v0.nivra", "[input]\njump=[\"space\"]\n");
	ASSERT_EQ(settings->_load_settings_text(path("v0.nivra")), OK);
	for (const char *key : { "input/jump", "input/earlier" }) {
		const Variant value = settings->get_setting(key);
		ASSERT_EQ(value.get_type(), Variant::DICTIONARY) << key;
		const Dictionary action = value;
		EXPECT_EQ(action.size(), 2);
		EXPECT_EQ(action[String("deadzone")].get_type(), Variant::FLOAT);
		EXPECT_EQ(double(action[String("deadzone")]), 0.5);
		EXPECT_TRUE(action[String("events")] == Variant(events)) << key;
	}
	EXPECT_EQ(settings->get_setting("other/list").get_type(), Variant::ARRAY);

	write_bytes("v4.nivra", "config_version=4\n[input]\nfire=[1]\n[application]\nboot_splash/fullsize=true\n");
	ASSERT_EQ(settings->_load_settings_text(path("v4.nivra")), OK);
	EXPECT_EQ(settings->get_setting("input/fire").get_type(), Variant::ARRAY);
	EXPECT_EQ(settings->get_setting("application/boot_splash/stretch_mode"), Variant(1));
	EXPECT_FALSE(settings->has_setting("application/boot_splash/fullsize"));

	write_bytes("v5.nivra", "config_version=5\n[application]\nboot_splash/fullsize=false\n");
	ASSERT_EQ(settings->_load_settings_text(path("v5.nivra")), OK);
	EXPECT_EQ(settings->get_setting("application/boot_splash/stretch_mode"), Variant(0));
	EXPECT_FALSE(settings->has_setting("application/boot_splash/fullsize"));

	// A version-3 file gets only the input conversion.
	write_bytes("v3.nivra", "config_version=3\n[application]\nboot_splash/fullsize=true\n");
	ASSERT_EQ(settings->_load_settings_text(path("v3.nivra")), OK);
	EXPECT_TRUE(settings->has_setting("application/boot_splash/fullsize"));
}

// Locating the project.

TEST_F(ProjectSettingsFiles, UpwardSearchFindsTheProjectAboveTheGivenFolder) {
	write_bytes("p/game/project.nivra", "config_version=5\n[application]\nconfig/name=\"Found\"\n");
	std::filesystem::create_directories(root / "p/game/scenes");

	ErrorCapture capture;
	EXPECT_EQ(settings->setup(path("p/game/scenes"), "", false, false), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(settings->is_project_loaded());
	EXPECT_FALSE(settings->has_setting("application/config/name"));
	EXPECT_EQ(settings->get_resource_root(), path("p/game/scenes"));

	EXPECT_EQ(settings->setup(path("p/game/scenes") + "/", "", true, false), OK);
	EXPECT_TRUE(settings->is_project_loaded());
	EXPECT_EQ(settings->get_resource_root(), path("p/game"));
	EXPECT_EQ(String(settings->get_setting("application/config/name")), String("Found"));
	EXPECT_EQ(settings->get_project_data_folder_name(), String(".nivra"));
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ProjectSettingsFiles, UpwardSearchWithoutAProjectStopsAtTheRoot) {
	std::filesystem::create_directories(root / "empty/deeper");
	EXPECT_EQ(settings->setup(path("empty/deeper"), "", true, false), ERR_FILE_NOT_FOUND);
	// The last folder tried is the top of the file system.
	EXPECT_EQ(settings->get_resource_root(), String("/"));
}

TEST_F(ProjectSettingsFiles, AMainPackThatCannotBeMountedIsRefused) {
	// A project beside the pack must not be loaded in its place.
	write_bytes("game/project.nivra", "config_version=5\n[application]\nconfig/name=\"Beside\"\n");
	ErrorCapture capture;
	EXPECT_EQ(settings->setup(path("game"), path("game/data.pck"), false, true), ERR_CANT_OPEN);
	EXPECT_FALSE(settings->is_project_loaded());
	EXPECT_FALSE(settings->has_setting("application/config/name"));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!ok\" is true. Returning: ERR_CANT_OPEN");
	EXPECT_EQ(capture.reports()[0].message, "Cannot open resource pack '" + to_std(path("game/data.pck")) + "'.");
}

TEST_F(ProjectSettingsFiles, BinaryProjectFileIsPreferredAndACorruptOneFallsBackToText) {
	write_bytes("game/project.nivra", "[application]\nconfig/name=\"Text\"\n");
	settings->set_setting("application/config/name", "Binary");
	ProjectSettings::GroupedKeyLists lists;
	lists.push_back({ "application", { "config/name" } });
	ASSERT_EQ(settings->_save_settings_binary(path("game/project.binary"), lists), OK);
	settings->set_setting("application/config/name", Variant());

	ErrorCapture capture;
	EXPECT_EQ(settings->setup(path("game"), "", false, true), OK);
	EXPECT_EQ(String(settings->get_setting("application/config/name")), String("Binary"));
	EXPECT_TRUE(capture.reports().empty());

	write_bytes("game/project.binary", "JUNK");
	EXPECT_EQ(settings->setup(path("game"), "", false, true), OK);
	EXPECT_EQ(String(settings->get_setting("application/config/name")), String("Text"));
	std::vector<std::string> couldnt;
	for (const ErrorCapture::Report &report : capture.reports()) {
		if (report.message.rfind("Couldn't load file", 0) == 0 || report.error.rfind("Couldn't load file", 0) == 0) {
			couldnt.push_back(report.text());
		}
	}
	EXPECT_EQ(couldnt, std::vector<std::string>({ "Couldn't load file '" + to_std(path("game/project.binary")) + "', error code 16." }));
}

TEST_F(ProjectSettingsFiles, AnimationCompatibilityFollowsTheFirstMajorMinorFeature) {
	struct Case {
		const char *features;
		bool expect_set;
	} cases[] = {
		{ "PackedStringArray(\"4.3\", \"Forward Plus\")", true },
		{ "PackedStringArray(\"Forward Plus\", \"4.5\")", true },
		{ "PackedStringArray(\"4.6\")", false },
		{ "PackedStringArray(\"4.3.1\")", false },
		{ "PackedStringArray(\"4.6\", \"4.3\")", false },
	};
	const std::string key = "animation/compatibility/default_parent_skeleton_in_mesh_instance_3d";
	for (const Case &c : cases) {
		settings->set_setting(key.c_str(), Variant());
		write_bytes("anim/project.nivra", std::string("config_version=5\n[application]\nconfig/features=") + c.features + "\n");
		ASSERT_EQ(files->load_text_or_binary(path("anim/project.nivra"), path("anim/project.binary")), OK) << c.features;
		EXPECT_EQ(settings->has_setting(key.c_str()), c.expect_set) << c.features;
	}
	// The plain reader does not run it.
	settings->set_setting(key.c_str(), Variant());
	write_bytes("anim/override.cfg", "[application]\nconfig/features=PackedStringArray(\"4.3\")\n");
	ASSERT_EQ(settings->_load_settings_text(path("anim/override.cfg")), OK);
	EXPECT_FALSE(settings->has_setting(key.c_str()));
}

TEST_F(ProjectSettingsFiles, OverrideFilesLayerOverTheProjectUnlessDisabledOrIgnored) {
	write_bytes("user/extra.cfg", "[a]\nvalue=\"custom\"\ncustom_only=1\n");
	const std::string project = "[a]\nvalue=\"project\"\nkept=1\n"
								"[application]\nconfig/project_settings_override=\"user://extra.cfg\"\n";
	const std::string override_cfg = "[a]\nvalue=\"override\"\noverride_only=1\n";

	struct Case {
		const char *name;
		bool disable_in_project;
		bool ignore;
		const char *expected;
	} cases[] = {
		{ "custom file wins", false, false, "custom" },
		{ "disabled by the project", true, false, "project" },
		{ "ignored by the caller", false, true, "project" },
	};
	for (const Case &c : cases) {
		const std::string folder = std::string("ov_") + (c.disable_in_project ? "d" : "") + (c.ignore ? "i" : "");
		write_bytes(folder + "/project.nivra", project + (c.disable_in_project ? "config/disable_project_settings_override=true\n" : ""));
		write_bytes(folder + "/override.cfg", override_cfg);
		FileTestProjectSettings *fresh = memnew(FileTestProjectSettings);
		ErrorCapture capture;
		EXPECT_EQ(fresh->setup(path(folder), "", false, c.ignore), OK) << c.name;
		EXPECT_EQ(String(fresh->get_setting("a/value")), String(c.expected)) << c.name;
		const bool overrides_read = !c.disable_in_project && !c.ignore;
		EXPECT_EQ(fresh->has_setting("a/override_only"), overrides_read) << c.name;
		EXPECT_EQ(fresh->has_setting("a/custom_only"), overrides_read) << c.name;
		EXPECT_TRUE(capture.reports().empty()) << c.name;
		memdelete(fresh);
	}

	// A flag set only by "override.cfg" keeps the custom file out, and a
	// missing custom file is silent.
	write_bytes("ov_late/project.nivra", project);
	write_bytes("ov_late/override.cfg", override_cfg + "[application]\nconfig/disable_project_settings_override=true\n");
	FileTestProjectSettings *late = memnew(FileTestProjectSettings);
	EXPECT_EQ(late->setup(path("ov_late"), "", false, false), OK);
	EXPECT_EQ(String(late->get_setting("a/value")), String("override"));
	EXPECT_FALSE(late->has_setting("a/custom_only"));
	memdelete(late);

	write_bytes("ov_missing/project.nivra", "[application]\nconfig/project_settings_override=\"user://nothing.cfg\"\n");
	FileTestProjectSettings *missing = memnew(FileTestProjectSettings);
	ErrorCapture capture;
	EXPECT_EQ(missing->setup(path("ov_missing"), "", false, false), OK);
	EXPECT_TRUE(capture.reports().empty());
	memdelete(missing);
}

TEST_F(ProjectSettingsFiles, ResourceAndBundleFoldersAreSearchedFirst) {
	// The platform's resource folder decides alone, through "res://".
	write_bytes("res_dir/project.nivra", "[a]\nfrom=\"resource folder\"\n");
	write_bytes("res_dir/override.cfg", "[a]\nover=1\n");
	write_bytes("elsewhere/project.nivra", "[a]\nfrom=\"elsewhere\"\n");
	search_os->resource_dir = path("res_dir") + "/";
	EXPECT_EQ(settings->setup(path("elsewhere"), "", false, false), OK);
	EXPECT_EQ(settings->get_resource_root(), path("res_dir"));
	EXPECT_EQ(String(settings->get_setting("a/from")), String("resource folder"));
	EXPECT_TRUE(settings->has_setting("a/over"));

	// The bundle's project is read, but with overrides ignored the folder
	// search still runs and its result is returned.
	search_os->resource_dir = String();
	search_os->bundle_dir = path("bundle") + "/";
	write_bytes("bundle/project.nivra", "[b]\nbundle=1\n");
	EXPECT_EQ(settings->setup(path("nowhere_here"), "", false, true), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(settings->has_setting("b/bundle"));

	EXPECT_EQ(settings->setup(path("nowhere_here"), "", false, false), OK);
	EXPECT_EQ(settings->get_resource_root(), path("bundle"));
}

// Saving.

TEST_F(ProjectSettingsFiles, SaveWritesOnlyChangedOrWrittenSettingsInStoreOrder) {
	settings->global_def("builtin/unchanged", 1);
	settings->global_def("builtin/changed_back", 1);
	settings->global_def("builtin/changed", 1);
	settings->set_setting("builtin/changed_back", 2);
	settings->set_setting("builtin/changed_back", 1);
	settings->set_setting("builtin/changed", 5);
	settings->set_setting("zeta/written", "w");
	settings->set_setting("alpha/written", 1.0);

	ASSERT_EQ(settings->save(), OK);
	const std::string text = read_bytes("project/project.nivra");
	EXPECT_EQ(text.find("unchanged"), std::string::npos);
	EXPECT_EQ(text.find("changed_back"), std::string::npos);
	EXPECT_NE(text.find("[builtin]\n\nchanged=5\n"), std::string::npos) << text;
	EXPECT_NE(text.find("[zeta]\n\nwritten=\"w\"\n"), std::string::npos);
	EXPECT_NE(text.find("[alpha]\n\nwritten=1.0\n"), std::string::npos);
	// Every save declares the engine's features.
	EXPECT_NE(text.find("config/features=PackedStringArray(\"4.7\")"), std::string::npos) << text;
	EXPECT_EQ(settings->get_last_save_time(), FileAccess::get_modified_time(path("project/project.nivra")));
	EXPECT_NE(settings->get_last_save_time(), 0u);
}

TEST_F(ProjectSettingsFiles, SaveCustomMergesCustomValuesAndOrdersUnknownKeysLast) {
	settings->set_setting("s/first", 1);
	settings->set_setting("s/second", 2);

	ProjectSettings::CustomMap custom;
	custom["b/x"] = 10;
	custom["s/second"] = 20;
	custom["a/y"] = 30;
	custom["s/0new"] = 40;
	ASSERT_EQ(settings->save_custom(path("merged.nivra"), custom, Vector<String>(), true), OK);
	const std::string merged = read_bytes("merged.nivra");
	// Store order within a section; keys the store lacks come after it.
	EXPECT_NE(merged.find("[s]\n\nfirst=1\nsecond=20\n0new=40\n"), std::string::npos) << merged;
	EXPECT_EQ(merged.find("second=2\n"), std::string::npos);
	EXPECT_LT(merged.find("[a]"), merged.find("[b]"));

	ASSERT_EQ(settings->save_custom(path("only.nivra"), custom, Vector<String>(), false), OK);
	const std::string only = read_bytes("only.nivra");
	EXPECT_EQ(only.find("first="), std::string::npos);
	EXPECT_EQ(only.find("[application]"), std::string::npos);
	EXPECT_NE(only.find("[s]\n\nsecond=20\n0new=40\n"), std::string::npos) << only;

	// Features are cleaned of spaces and quotes; empty entries stay.
	Vector<String> features;
	features.push_back("  mobile ");
	features.push_back("\"etc2\"");
	features.push_back("");
	ASSERT_EQ(settings->save_custom(path("features.nivra"), ProjectSettings::CustomMap(), features, false), OK);
	EXPECT_NE(read_bytes("features.nivra").find("custom_features=\"mobile,etc2,\"\n"), std::string::npos);
}

TEST_F(ProjectSettingsFiles, SaveCustomPathRulesAndFeatureUpkeep) {
	ErrorCapture capture;
	EXPECT_EQ(settings->save_custom(""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(messages(capture), std::vector<std::string>({ "Project settings save path cannot be empty." }));
	EXPECT_FALSE(settings->has_setting("application/config/features"));

	PackedStringArray old_features;
	old_features.push_back("4.3");
	old_features.push_back("Forward Plus");
	settings->set_setting("application/config/features", old_features);
	write_bytes("project/game.csproj", "");

	capture.clear();
	const String cfg = path("settings.cfg");
	EXPECT_EQ(settings->save_custom(cfg), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(messages(capture), std::vector<std::string>({ "Unknown config file format: '" + to_std(cfg) + "'." }));
	EXPECT_FALSE(exists("settings.cfg"));
	// Brought up to date anyway; "C#" is not an engine feature and is trimmed.
	PackedStringArray expected;
	expected.push_back("4.7");
	expected.push_back("Forward Plus");
	EXPECT_TRUE(settings->get_setting("application/config/features") == Variant(expected));

	EXPECT_EQ(settings->save_custom(path("my_override.cfg")), OK);
	EXPECT_EQ(read_bytes("my_override.cfg").rfind("; Engine configuration file.\n", 0), 0u);
	EXPECT_EQ(settings->save_custom(path("out.binary")), OK);
	EXPECT_EQ(read_bytes("out.binary").substr(0, 4), "ECFG");

	// The script API saves with merging on.
	capture.clear();
	EXPECT_TRUE(ClassDB::has_method("ProjectSettings", "save", true));
	const Variant script_path = path("scripted.nivra");
	const Variant *args[] = { &script_path };
	Callable::CallError call_error;
	const Variant result = settings->callp("save_custom", args, 1, call_error);
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int(result), int(OK));
	EXPECT_NE(read_bytes("scripted.nivra").find("Forward Plus"), std::string::npos);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ProjectSettingsFiles, WriterOpenFailuresAreReported) {
	ErrorCapture capture;
	ProjectSettings::GroupedKeyLists lists;
	const String text_path = path("no/such/folder/p.nivra");
	EXPECT_NE(settings->_save_settings_text(text_path, lists), OK);
	const String binary_path = path("no/such/folder/p.binary");
	EXPECT_NE(settings->_save_settings_binary(binary_path, lists), OK);
	EXPECT_EQ(messages(capture), std::vector<std::string>({ "Couldn't save project.nivra - " + to_std(text_path) + ".", "Couldn't save project.binary at '" + to_std(binary_path) + "'." }));
}
