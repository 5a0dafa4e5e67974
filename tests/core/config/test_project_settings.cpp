#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

// A callable made of a C++ function.
class FunctionCallable : public CallableCustom {
public:
	std::function<void()> func;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

	uint32_t hash() const override { return 11; }
	String get_as_text() const override { return "FunctionCallable"; }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
		func();
	}
};

// Calls a bound method the way scripts do.
template <typename... Args>
Variant script_call(Object *p_object, const char *p_method, const Args &...p_args) {
	const Variant values[] = { Variant(), Variant(p_args)... };
	const Variant *args[sizeof...(p_args) + 1];
	for (size_t i = 0; i < sizeof...(p_args); i++) {
		args[i] = &values[i + 1];
	}
	Callable::CallError error;
	const Variant ret = p_object->callp(p_method, args, int(sizeof...(p_args)), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

Callable make_callable(std::function<void()> p_func) {
	FunctionCallable *custom = memnew(FunctionCallable);
	custom->func = std::move(p_func);
	return Callable(custom);
}

// Settings whose editor-setting table a test fills, as the editor's dialog does.
class ProjectSettingsStoreTest : public testing::Test {
protected:
	ErrorCapture capture;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		capture.clear();
	}
	void TearDown() override {
		memdelete(settings);
	}

	std::vector<std::string> errors() const {
		std::vector<std::string> texts;
		for (const ErrorCapture::Report &report : capture.reports()) {
			texts.push_back(report.error + (report.message.empty() ? "" : " | " + report.message));
		}
		return texts;
	}

	// The settings part of the property list: what follows the
	// "ProjectSettings" category heading.
	std::vector<PropertyInfo> listed() const {
		List<PropertyInfo> list;
		settings->get_property_list(&list);
		std::vector<PropertyInfo> result;
		bool in_settings = false;
		for (const PropertyInfo &info : list) {
			if (info.usage == PROPERTY_USAGE_CATEGORY) {
				in_settings = info.name == "ProjectSettings";
				continue;
			}
			// The object model lists the script slot after every class.
			if (in_settings && info.name != "script") {
				result.push_back(info);
			}
		}
		return result;
	}

	std::vector<std::string> listed_names() const {
		std::vector<std::string> names;
		for (const PropertyInfo &info : listed()) {
			names.push_back(utf8(info.name));
		}
		return names;
	}

	PropertyInfo listed_info(const String &p_name) const {
		for (const PropertyInfo &info : listed()) {
			if (info.name == p_name) {
				return info;
			}
		}
		ADD_FAILURE() << "not listed: " << utf8(p_name);
		return PropertyInfo();
	}
};

} // namespace

TEST_F(ProjectSettingsStoreTest, WritesTakeUserOrdersAndUnchangedWritesChangeNothing) {
	const uint32_t start = settings->get_revision();
	settings->set_setting("a", 1);
	settings->set_setting("b", "text");
	EXPECT_EQ(settings->get_order("a"), 65536);
	EXPECT_EQ(settings->get_order("b"), 65537);
	EXPECT_FALSE(settings->is_builtin_setting("a"));
	EXPECT_EQ(settings->get_revision(), start + 2);

	settings->set_setting("a", 1);
	EXPECT_EQ(settings->get_revision(), start + 2);

	// A float is never equal to an int here, whatever its value.
	settings->set_setting("a", 1.0);
	EXPECT_EQ(settings->get_revision(), start + 3);
	EXPECT_EQ(settings->get_setting("a").get_type(), Variant::FLOAT);
	EXPECT_EQ(settings->get_order("a"), 65536);

	EXPECT_EQ(settings->get_setting("missing", 7), Variant(7));
	EXPECT_EQ(settings->get_setting("missing"), Variant());
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ProjectSettingsStoreTest, WritingNilErasesAndAlwaysCountsAsAChange) {
	settings->set_setting("a", 1);
	const uint32_t before = settings->get_revision();
	settings->set_setting("a", Variant());
	EXPECT_FALSE(settings->has_setting("a"));
	EXPECT_EQ(settings->get_revision(), before + 1);

	settings->set_setting("never", Variant());
	EXPECT_EQ(settings->get_revision(), before + 2);
	const PackedStringArray changed = settings->get_changed_settings();
	EXPECT_TRUE(changed.has("never"));
	EXPECT_TRUE(capture.reports().empty());

	// Names the object model takes for itself never reach the store.
	settings->set_setting("metadata/x", 5);
	EXPECT_FALSE(settings->has_setting("metadata/x"));
}

TEST_F(ProjectSettingsStoreTest, GlobalDefKeepsAPresentValueAndMovesItToTheBuiltinOrders) {
	settings->set_setting("loaded", 10);
	settings->set_setting("user", 1);

	EXPECT_EQ(settings->global_def("loaded", 5, true, false, true, false), Variant(10));
	EXPECT_EQ(settings->get_order("loaded"), 0);
	EXPECT_TRUE(settings->is_builtin_setting("loaded"));
	EXPECT_EQ(settings->property_get_revert("loaded"), Variant(5));

	EXPECT_EQ(settings->global_def("fresh", "x"), Variant("x"));
	EXPECT_EQ(settings->get_order("fresh"), 1);
	// A second definition does not take another built-in order.
	settings->global_def("fresh", "x");
	EXPECT_EQ(settings->get_order("fresh"), 1);
	EXPECT_EQ(settings->get_order("user"), 65537);

	const PropertyInfo loaded = listed_info("loaded");
	EXPECT_EQ(loaded.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_EDITOR_BASIC_SETTING | PROPERTY_USAGE_RESTART_IF_CHANGED));

	settings->global_def("docs", 1, false, true);
	EXPECT_TRUE(settings->get_ignore_value_in_docs("docs"));
	EXPECT_TRUE(capture.reports().empty());

	settings->set_order("user", 3);
	EXPECT_EQ(settings->get_order("user"), 3);
}

TEST_F(ProjectSettingsStoreTest, GlobalDefWithNilDefaultStoresNothingAndEachSetterReports) {
	EXPECT_EQ(settings->global_def("n", Variant()), Variant());
	EXPECT_FALSE(settings->has_setting("n"));

	const std::string missing = "Condition \"!props.has(p_name)\" is true. | Request for nonexistent project setting: 'n'.";
	const std::vector<std::string> expected = { "Property not found: 'n'.", missing, missing, missing, missing, missing, missing };
	EXPECT_EQ(errors(), expected);
	std::vector<std::string> functions;
	for (const ErrorCapture::Report &report : capture.reports()) {
		functions.push_back(report.function);
	}
	const std::vector<std::string> expected_functions = { "get_setting_with_override", "set_initial_value", "set_builtin_order", "set_as_basic", "set_restart_if_changed", "set_ignore_value_in_docs", "set_as_internal" };
	EXPECT_EQ(functions, expected_functions);
	EXPECT_EQ(capture.reports()[0].type, ERR_HANDLER_WARNING);
}

TEST_F(ProjectSettingsStoreTest, OperationsOnMissingSettingsReportAndReturnTheirFallbacks) {
	const std::string message = " | Request for nonexistent project setting: 'x'.";
	EXPECT_EQ(settings->get_order("x"), -1);
	EXPECT_TRUE(settings->is_builtin_setting("x"));
	EXPECT_FALSE(settings->get_ignore_value_in_docs("x"));
	settings->clear("x");
	settings->set_order("x", 4);
	const std::vector<std::string> expected = {
		"Condition \"!props.has(p_name)\" is true. Returning: -1" + message,
		"Condition \"!props.has(p_name)\" is true. Returning: true" + message,
		"Condition \"!props.has(p_name)\" is true. Returning: false" + message,
		"Condition \"!props.has(p_name)\" is true." + message,
		"Condition \"!props.has(p_name)\" is true." + message,
	};
	EXPECT_EQ(errors(), expected);
	EXPECT_FALSE(settings->has_setting("x"));
}

TEST_F(ProjectSettingsStoreTest, ClearErasesWithoutTouchingTheRegistries) {
	settings->set_setting("autoload/A", "res://a.tscn");
	const uint32_t before = settings->get_revision();
	settings->clear("autoload/A");
	EXPECT_FALSE(settings->has_setting("autoload/A"));
	EXPECT_EQ(settings->get_revision(), before + 1);
	EXPECT_TRUE(settings->has_autoload("A"));
}

TEST_F(ProjectSettingsStoreTest, DescriptionReports) {
	settings->add_hidden_prefix("input/");
	settings->add_hidden_prefix("input/");
	settings->set_custom_property_info(PropertyInfo(Variant::INT, "nothing"));
	const std::vector<std::string> expected = {
		"Condition \"hidden_prefixes.has(p_prefix)\" is true. | Hidden prefix 'input/' already exists.",
		"Condition \"!props.has(prop_name)\" is true.",
	};
	EXPECT_EQ(errors(), expected);
	EXPECT_TRUE(settings->get_custom_infos().is_empty());
}

TEST_F(ProjectSettingsStoreTest, AddPropertyInfoChecksTheDictionary) {
	settings->set_setting("s", 1);

	struct Case {
		const char *label;
		Dictionary info;
		std::vector<std::string> reports;
	};
	Dictionary no_name;
	no_name["type"] = Variant::INT;
	Dictionary no_type;
	no_type["name"] = "s";
	Dictionary unknown;
	unknown["name"] = "unknown";
	unknown["type"] = Variant::INT;
	Dictionary bad_type;
	bad_type["name"] = "s";
	bad_type["type"] = 39;
	const std::vector<Case> cases = {
		{ "no name", no_name, { "Condition \"!p_info.has(\"name\")\" is true. | Property info is missing \"name\" field." } },
		{ "no type", no_type, { "Condition \"!p_info.has(\"type\")\" is true. | Property info is missing \"type\" field." } },
		{ "unknown setting", unknown, { "Condition \"!props.has(pinfo.name)\" is true." } },
		{ "type out of range", bad_type, { "Index pinfo.type = 39 is out of bounds (Variant::VARIANT_MAX = 39)." } },
	};
	for (const Case &c : cases) {
		capture.clear();
		script_call(settings, "add_property_info", c.info);
		EXPECT_EQ(errors(), c.reports) << c.label;
		EXPECT_TRUE(settings->get_custom_infos().is_empty()) << c.label;
	}

	capture.clear();
	Dictionary valid;
	valid["name"] = "s";
	valid["type"] = Variant::INT;
	valid["hint"] = PROPERTY_HINT_RANGE;
	valid["hint_string"] = "0,10";
	valid["usage"] = 0;
	script_call(settings, "add_property_info", valid);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "\"usage\" is not supported in add_property_info().");
	EXPECT_EQ(capture.reports()[0].type, ERR_HANDLER_WARNING);
	const PropertyInfo *info = settings->get_custom_infos().getptr("s");
	ASSERT_NE(info, nullptr);
	EXPECT_EQ(info->hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(info->hint_string, "0,10");
	EXPECT_EQ(info->usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

TEST_F(ProjectSettingsStoreTest, ListingSortsByOrderAndPutsOverridesAfterTheirBase) {
	settings->set_setting("a.mobile", 2);
	settings->set_setting("b.c", 3);
	settings->set_setting("z", 0);
	settings->set_setting("a.x.y", 5);
	settings->set_setting("a", 1);
	settings->set_setting("a.x", 4);
	settings->global_def("late_builtin", 0);

	const std::vector<std::string> expected = { "late_builtin", "b.c", "z", "a", "a.mobile", "a.x" };
	EXPECT_EQ(listed_names(), expected);

	// The category heading comes directly before the settings.
	List<PropertyInfo> list;
	settings->get_property_list(&list);
	bool heading_seen = false;
	String after_heading;
	bool take_next = false;
	for (const PropertyInfo &info : list) {
		if (take_next) {
			after_heading = info.name;
			break;
		}
		if (info.name == "ProjectSettings" && info.usage == PROPERTY_USAGE_CATEGORY) {
			heading_seen = true;
			EXPECT_EQ(info.hint_string, "ProjectSettings");
			EXPECT_EQ(info.type, Variant::NIL);
			take_next = true;
		}
	}
	EXPECT_EQ(after_heading, "late_builtin");
	EXPECT_TRUE(heading_seen);
}

TEST_F(ProjectSettingsStoreTest, ListingUsageAndDescriptions) {
	settings->add_hidden_prefix("input/");
	settings->set_setting("input/jump", 1);
	settings->set_setting("secret", 1);
	settings->set_as_internal("secret", true);
	settings->set_setting("plain", Vector2(1, 2));
	settings->set_setting("ranged", 5);
	settings->set_setting("ranged.mobile", 6);
	settings->set_custom_property_info(PropertyInfo(Variant::INT, "ranged", PROPERTY_HINT_RANGE, "0,10"));
	settings->set_setting(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX + "interface/scale", 2);
	HashMap<String, PropertyInfo> table;
	table["interface/scale"] = PropertyInfo(Variant::FLOAT, "interface/scale", PROPERTY_HINT_ENUM, "1,2", PROPERTY_USAGE_EDITOR);
	settings->set_editor_property_table(table);

	EXPECT_EQ(listed_info("input/jump").usage, uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(listed_info("secret").usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	const PropertyInfo plain = listed_info("plain");
	EXPECT_EQ(plain.type, Variant::VECTOR2);
	EXPECT_EQ(plain.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(plain.hint, PROPERTY_HINT_NONE);

	// The override borrows its base's description.
	const PropertyInfo override_info = listed_info("ranged.mobile");
	EXPECT_EQ(override_info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(override_info.hint_string, "0,10");
	EXPECT_EQ(override_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	const PropertyInfo editor_override = listed_info(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX + "interface/scale");
	EXPECT_EQ(editor_override.type, Variant::INT);
	EXPECT_EQ(editor_override.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(editor_override.hint_string, "1,2");
	EXPECT_EQ(editor_override.usage, uint32_t(PROPERTY_USAGE_EDITOR));
}

TEST_F(ProjectSettingsStoreTest, RevertRestoresTheInitialValueExceptForEditorOverrides) {
	Array initial;
	initial.push_back(1);
	settings->global_def("list", initial);
	initial.push_back(2);
	EXPECT_EQ(Array(settings->property_get_revert("list")).size(), 1);
	EXPECT_TRUE(settings->property_can_revert("list"));

	settings->set_setting("created", 3);
	EXPECT_TRUE(settings->property_can_revert("created"));
	EXPECT_EQ(settings->property_get_revert("created"), Variant());

	settings->set_editor_override_value("interface/scale", 2);
	EXPECT_TRUE(settings->has_editor_override_value("interface/scale"));
	EXPECT_EQ(settings->get_editor_override_value("interface/scale"), Variant(2));
	EXPECT_FALSE(settings->property_can_revert(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX + "interface/scale"));
	EXPECT_FALSE(settings->property_can_revert("missing"));

	EXPECT_FALSE(settings->has_editor_override_value("other"));
	EXPECT_EQ(settings->get_editor_override_value("other"), Variant());
	EXPECT_EQ(ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX, "editor_overrides/");
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ProjectSettingsStoreTest, ChangesEmitOnceFromTheMessageQueue) {
	MessageQueue queue;
	std::vector<std::vector<std::string>> emissions;
	settings->connect("settings_changed", make_callable([&]() {
		std::vector<std::string> names;
		for (const String &name : settings->get_changed_settings()) {
			names.push_back(utf8(name));
		}
		emissions.push_back(names);
		EXPECT_TRUE(settings->check_changed_settings_in_group("render/"));
		EXPECT_FALSE(settings->check_changed_settings_in_group("audio/"));
	}));

	settings->set_setting("render/b", 1);
	settings->set_setting("render/a", 1);
	settings->set_setting("render/b", 2);
	settings->set_setting("physics/c", 1);
	EXPECT_TRUE(emissions.empty());

	queue.flush();
	const std::vector<std::vector<std::string>> expected = { { "render/b", "render/a", "physics/c" } };
	EXPECT_EQ(emissions, expected);
	EXPECT_TRUE(settings->get_changed_settings().is_empty());

	queue.flush();
	EXPECT_EQ(emissions.size(), 1u);
}

TEST_F(ProjectSettingsStoreTest, ChangesWithoutAQueueStayRecorded) {
	ASSERT_EQ(MessageQueue::get_singleton(), nullptr);
	settings->set_setting("a", 1);
	settings->set_setting("b", 1);
	const PackedStringArray changed = settings->get_changed_settings();
	ASSERT_EQ(changed.size(), 2);
	EXPECT_EQ(changed[0], "a");
	EXPECT_EQ(changed[1], "b");
}

// Feature tags and overrides.

TEST_F(ProjectSettingsStoreTest, CustomFeaturesAreTagsNotSettings) {
	settings->set_setting("_custom_features", "a,,b");
	EXPECT_FALSE(settings->has_setting("_custom_features"));
	EXPECT_TRUE(settings->has_custom_feature("a"));
	EXPECT_TRUE(settings->has_custom_feature(""));
	EXPECT_TRUE(settings->has_custom_feature("b"));
	EXPECT_FALSE(settings->has_custom_feature("A"));
	EXPECT_TRUE(OS::get_singleton()->has_feature("b"));
	EXPECT_FALSE(OS::get_singleton()->has_feature("c"));
}

TEST_F(ProjectSettingsStoreTest, OverridesFollowTheActiveTags) {
	settings->set_setting("_custom_features", "mobile,a,b");
	settings->set_setting("x", 1);
	settings->set_setting("x.mobile", 2);
	EXPECT_EQ(settings->get_setting_with_override("x"), Variant(2));
	EXPECT_EQ(settings->get_setting("x"), Variant(1));
	settings->set_setting("x.mobile", Variant());
	EXPECT_EQ(settings->get_setting_with_override("x"), Variant(1));

	// The first key written wins, whatever is rewritten later.
	settings->set_setting("y.a", "a");
	settings->set_setting("y.b", "b");
	settings->set_setting("y.b", "b2");
	EXPECT_EQ(settings->get_setting_with_override("y"), Variant("a"));

	// A key with two tags overrides for each alone.
	settings->set_setting("_custom_features", "only_q");
	settings->set_setting("w.p.only_q", "pq");
	EXPECT_EQ(settings->get_setting_with_override("w"), Variant("pq"));
	EXPECT_TRUE(capture.reports().empty());

	// No base: the override still answers; the warning comes only without one.
	EXPECT_EQ(GLOBAL_GET("w"), Variant("pq"));
	EXPECT_TRUE(capture.reports().empty());
	EXPECT_EQ(settings->get_setting_with_override("v"), Variant());
	EXPECT_EQ(errors(), std::vector<std::string>{ "Property not found: 'v'." });
}

TEST_F(ProjectSettingsStoreTest, GivenFeatureListMatchesLowerCasedTags) {
	settings->set_setting("_custom_features", "mobile");
	settings->set_setting("x", 1);
	settings->set_setting("x.Mobile", 2);
	EXPECT_EQ(settings->get_setting_with_override("x"), Variant(1));

	Vector<String> features;
	features.push_back("mobile");
	EXPECT_EQ(settings->get_setting_with_override_and_custom_features("x", features), Variant(2));
	Vector<String> upper;
	upper.push_back("Mobile");
	EXPECT_EQ(settings->get_setting_with_override_and_custom_features("x", upper), Variant(1));
	EXPECT_TRUE(capture.reports().empty());

	settings->set_setting("only.pc", 3);
	settings->set_setting("only.pc", Variant());
	Vector<String> pc;
	pc.push_back("pc");
	EXPECT_EQ(settings->get_setting_with_override_and_custom_features("only", pc), Variant());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Property not found: only");
	EXPECT_EQ(capture.reports()[0].function, "get_setting_with_override_and_custom_features");
}

TEST(ProjectSettingsFeatures, EngineFeatureLists) {
	const PackedStringArray engine = ProjectSettings::get_engine_features();
	const std::vector<std::string> expected = { "4.7", "4.7.2", "4.7.2.stable", "4.7.2.stable.official", "Forward Plus", "Mobile", "GL Compatibility" };
	std::vector<std::string> actual;
	for (const String &feature : engine) {
		actual.push_back(utf8(feature));
	}
	EXPECT_EQ(actual, expected);
	ASSERT_EQ(ProjectSettings::get_mandatory_features().size(), 1);
	EXPECT_EQ(ProjectSettings::get_mandatory_features()[0], "4.7");

	PackedStringArray project;
	project.push_back("Vulkan Clustered");
	project.push_back("4.7");
	project.push_back("D");
	project.push_back("C#");
	const PackedStringArray missing = ProjectSettings::get_missing_features(project);
	ASSERT_EQ(missing.size(), 2);
	EXPECT_EQ(missing[0], "C#");
	EXPECT_EQ(missing[1], "D");

	PackedStringArray old_project;
	old_project.push_back("GL Compatibility");
	old_project.push_back("C#");
	old_project.push_back("4.3");
	const PackedStringArray trimmed = ProjectSettings::trim_to_engine_features(old_project);
	ASSERT_EQ(trimmed.size(), 2);
	EXPECT_EQ(trimmed[0], "4.7");
	EXPECT_EQ(trimmed[1], "GL Compatibility");
}

// Autoloads and global groups.

TEST_F(ProjectSettingsStoreTest, AutoloadSettingsFillTheRegistryInOrder) {
	settings->set_setting("autoload/A", "*res://a.tscn");
	settings->set_setting("autoload/B", "res://lib/../b.tscn");
	settings->set_setting("autoload_prepend/C", "res://c.gd");
	settings->set_setting("autoload_prepend/D", "*");
	settings->set_setting("autoload/E/extra", "res://e.gd");

	std::vector<std::string> order;
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : settings->get_autoload_list()) {
		order.push_back(utf8(E.key));
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "D", "C", "A", "B", "E" }));

	const ProjectSettings::AutoloadInfo a = settings->get_autoload("A");
	EXPECT_TRUE(a.is_singleton);
	EXPECT_EQ(a.path, "res://a.tscn");
	EXPECT_FALSE(settings->get_autoload("B").is_singleton);
	EXPECT_EQ(settings->get_autoload("B").path, "res://b.tscn");
	EXPECT_TRUE(settings->get_autoload("D").is_singleton);
	EXPECT_EQ(settings->get_autoload("D").path, "");

	// Rewriting keeps the place; prepending moves to the front.
	settings->set_setting("autoload/A", "res://a2.tscn");
	settings->set_setting("autoload_prepend/B", "res://b.tscn");
	order.clear();
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : settings->get_autoload_list()) {
		order.push_back(utf8(E.key));
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "B", "D", "C", "A", "E" }));
	EXPECT_FALSE(settings->get_autoload("A").is_singleton);
	EXPECT_TRUE(capture.reports().empty());

	settings->set_setting("autoload/A", Variant());
	EXPECT_FALSE(settings->has_autoload("A"));
	settings->set_setting("autoload/Never", Variant());
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ProjectSettingsStoreTest, RegistryReports) {
	settings->set_setting("autoload/", "res://x.gd");
	settings->set_setting("global_group/", "nothing");
	EXPECT_TRUE(settings->has_setting("autoload/"));
	EXPECT_TRUE(settings->has_setting("global_group/"));
	EXPECT_TRUE(settings->get_autoload_list().is_empty());
	EXPECT_TRUE(settings->get_global_group_list().is_empty());

	settings->remove_autoload("A");
	const ProjectSettings::AutoloadInfo missing = settings->get_autoload("A");
	EXPECT_EQ(missing.name, StringName());
	EXPECT_EQ(missing.path, "");
	EXPECT_FALSE(missing.is_singleton);
	EXPECT_FALSE(settings->has_autoload("A"));
	settings->remove_global_group("G");

	const std::vector<std::string> expected = {
		"Condition \"p_autoload.name == StringName()\" is true. | Trying to add autoload with no name.",
		"Condition \"p_name == StringName()\" is true. | Trying to add global group with no name.",
		"Condition \"!autoloads.has(p_autoload)\" is true. | Trying to remove non-existent autoload.",
		"Condition \"!autoloads.has(p_name)\" is true. Returning: AutoloadInfo() | Trying to get non-existent autoload.",
		"Condition \"!global_groups.has(p_name)\" is true. | Trying to remove non-existent global group.",
	};
	EXPECT_EQ(errors(), expected);
}

TEST_F(ProjectSettingsStoreTest, GlobalGroupSettings) {
	settings->set_setting("global_group/enemies", "Hostile things");
	settings->set_setting("global_group/items", 5);
	settings->set_setting("global_group/enemies", "Changed");
	std::vector<std::string> groups;
	for (const KeyValue<StringName, String> &E : settings->get_global_group_list()) {
		groups.push_back(utf8(E.key) + "=" + utf8(E.value));
	}
	EXPECT_EQ(groups, (std::vector<std::string>{ "enemies=Changed", "items=5" }));

	settings->set_setting("global_group/enemies", Variant());
	EXPECT_FALSE(settings->has_global_group("enemies"));
	EXPECT_TRUE(settings->has_global_group("items"));
}

// Script API.

TEST_F(ProjectSettingsStoreTest, ScriptApiForwardsToTheStore) {
	const char *const methods[] = { "has_setting", "set_setting", "get_setting", "get_setting_with_override", "get_global_class_list",
		"get_setting_with_override_and_custom_features", "set_order", "get_order", "set_initial_value", "set_as_basic", "set_as_internal",
		"add_property_info", "set_restart_if_changed", "clear", "localize_path", "globalize_path", "get_changed_settings", "check_changed_settings_in_group" };
	for (const char *method : methods) {
		EXPECT_TRUE(ClassDB::has_method("ProjectSettings", method, true)) << method;
	}
	EXPECT_TRUE(settings->has_signal("settings_changed"));

	script_call(settings, "set_setting", "app/name", "Game");
	EXPECT_EQ(script_call(settings, "has_setting", "app/name"), Variant(true));
	// One argument: the default value is null.
	EXPECT_EQ(script_call(settings, "get_setting", "app/missing"), Variant());
	EXPECT_EQ(script_call(settings, "get_setting", "app/name"), Variant("Game"));
	EXPECT_EQ(script_call(settings, "get_order", "app/name"), Variant(65536));
	script_call(settings, "clear", "app/name");
	EXPECT_FALSE(settings->has_setting("app/name"));
	EXPECT_TRUE(capture.reports().empty());

	script_call(settings, "clear", "app/name");
	EXPECT_EQ(errors(), std::vector<std::string>{ "Condition \"!props.has(p_name)\" is true. | Request for nonexistent project setting: 'app/name'." });
}

TEST_F(ProjectSettingsStoreTest, ArgumentCompletionOffersQuotedKeysForTheFirstArgument) {
	settings->set_setting("display/window/size/mode", 0);

	List<String> options;
	settings->get_argument_options("set_setting", 0, &options);
	bool offered = false;
	for (const String &option : options) {
		offered = offered || option == "\"display/window/size/mode\"";
	}
	EXPECT_TRUE(offered);

	for (const char *function : { "set_setting", "get_setting_with_override_and_custom_features" }) {
		for (int index : { 0, 1 }) {
			if (String(function) == "set_setting" && index == 0) {
				continue;
			}
			List<String> others;
			settings->get_argument_options(function, index, &others);
			for (const String &option : others) {
				EXPECT_NE(option, "\"display/window/size/mode\"") << function << " " << index;
			}
		}
	}
}
