#include "core/object/script_instance.h"

#include "core/config/engine.h"
#include "core/object/script_language.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace script_test;

namespace {

// Stands for a scene node: carries the node kind bit.
class PHNodeLike : public Object {
	NRCLASS(PHNodeLike, Object);

public:
	PHNodeLike() :
			Object(KIND_NODE) {}
};

Variant script_noop(MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return Variant();
}

class PlaceholderTest : public testing::Test {
protected:
	MiniLanguage *language = nullptr;
	Ref<MiniScript> script;
	PlaceHolderScriptInstance *placeholder = nullptr;

	void SetUp() override {
		language = memnew(MiniLanguage);
		script.instantiate();
		script->language = language;
		script->add_property(PropertyInfo(Variant::INT, "speed"), 4);
		script->add_property(PropertyInfo(Variant::STRING, "label"), "a");
		script->constants["LIMIT"] = 99;
		placeholder = script->placeholder_instance_create(nullptr);
	}
	void TearDown() override {
		if (placeholder) {
			memdelete(placeholder);
		}
		script.unref();
		memdelete(language);
	}

	std::vector<std::string> property_names() {
		List<PropertyInfo> list;
		placeholder->get_property_list(&list);
		std::vector<std::string> names;
		for (const PropertyInfo &pi : list) {
			names.push_back(text(pi.name));
		}
		return names;
	}
};

} // namespace

TEST_F(PlaceholderTest, KeepsOnlyValuesThatDifferFromTheDefaults) {
	Variant value;
	bool valid = true;

	// Equal to the default: nothing is stored, the default is read.
	EXPECT_TRUE(placeholder->set("speed", 4));
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 4);
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_FALSE(valid);

	EXPECT_TRUE(placeholder->set("speed", 7));
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(int(value), 7);
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::INT);
	EXPECT_TRUE(valid);

	// Back to a value the operators call equal to the default: forgotten.
	EXPECT_TRUE(placeholder->set("speed", 4.0));
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(placeholder->set("speed", 8));
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::INT);

	// A property the script does not know is left to the object.
	EXPECT_FALSE(placeholder->set("unknown", 1));
	EXPECT_FALSE(placeholder->get("unknown", value));
}

TEST_F(PlaceholderTest, ValuesComeBeforeConstantsAndConstantsBeforeDefaults) {
	script->add_property(PropertyInfo(Variant::INT, "LIMIT"), 5);
	Variant value;
	EXPECT_TRUE(placeholder->get("LIMIT", value));
	EXPECT_EQ(int(value), 99);
	bool valid = false;
	EXPECT_EQ(placeholder->get_property_type("LIMIT", &valid), Variant::INT);
	EXPECT_TRUE(valid);

	EXPECT_TRUE(placeholder->set("LIMIT", 6));
	EXPECT_TRUE(placeholder->get("LIMIT", value));
	EXPECT_EQ(int(value), 6);
}

TEST_F(PlaceholderTest, RefusesCallsWithoutRunningCode) {
	script->add_method(MethodInfo("jump", PropertyInfo(Variant::INT, "height")), script_noop);
	Ref<MiniScript> base;
	base.instantiate();
	base->add_method(MethodInfo("from_base"), script_noop);
	script->base = base;

	ErrorCapture capture;
	Callable::CallError ce;
	Variant ret = placeholder->call("jump", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(text(ret), "Attempt to call a method on a placeholder instance. Probably a bug, please report.");
	{
		Engine engine;
		engine.set_editor_hint(true);
		ret = placeholder->call_const("jump", nullptr, 0, ce);
	}
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(text(ret), "Attempt to call a method on a placeholder instance. Check if the script is in tool mode.");
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_TRUE(placeholder->has_method("jump"));
	EXPECT_TRUE(placeholder->has_method("from_base"));
	EXPECT_FALSE(placeholder->has_method("fly"));
	bool valid = true;
	EXPECT_EQ(placeholder->get_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(text(methods.front()->get().name), "jump");

	EXPECT_TRUE(placeholder->is_placeholder());
	EXPECT_EQ(placeholder->get_script(), script);
	EXPECT_EQ(placeholder->get_language(), language);
	EXPECT_EQ(placeholder->get_rpc_config().get_type(), Variant::NIL);
	EXPECT_FALSE(placeholder->property_can_revert("speed"));
	bool text_valid = true;
	EXPECT_EQ(text(placeholder->to_string(&text_valid)), "");
	EXPECT_FALSE(text_valid);
}

TEST_F(PlaceholderTest, FallbackModeRecordsWhateverReachesIt) {
	script->fallback = true;
	script->add_method(MethodInfo("jump"), script_noop);
	PHNodeLike *node = memnew(PHNodeLike);

	EXPECT_FALSE(placeholder->set("speed", 10));
	Variant value;
	EXPECT_FALSE(placeholder->get("speed", value));
	EXPECT_FALSE(placeholder->has_method("jump"));
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());

	bool valid = true;
	placeholder->set_fallback("loose", 3, &valid);
	EXPECT_FALSE(valid);
	placeholder->set_fallback("loose", 4, &valid);
	placeholder->set_fallback("target", Variant(node), &valid);
	EXPECT_EQ(int(placeholder->get_fallback("loose", &valid)), 4);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(placeholder->get_fallback("LIMIT", &valid)), 99);
	EXPECT_TRUE(valid);
	placeholder->get_fallback("absent", &valid);
	EXPECT_FALSE(valid);

	// One entry per name, after the script's own.
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 4);
	const PropertyInfo loose = list.back()->prev()->get();
	const PropertyInfo target = list.back()->get();
	EXPECT_EQ(text(loose.name), "loose");
	EXPECT_EQ(loose.type, Variant::INT);
	EXPECT_EQ(loose.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(loose.usage, 4098u);
	EXPECT_EQ(target.type, Variant::OBJECT);
	EXPECT_EQ(target.hint, PROPERTY_HINT_NODE_TYPE);

	// Outside fallback mode the fallback path records nothing.
	script->fallback = false;
	placeholder->set_fallback("late", 1, &valid);
	EXPECT_FALSE(valid);
	placeholder->get_fallback("loose", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(property_names().size(), 4u);
	memdelete(node);
}

TEST_F(PlaceholderTest, UpdateKeepsWhatStillAppliesAndReloadsConstants) {
	ASSERT_TRUE(placeholder->set("speed", 7));
	ASSERT_TRUE(placeholder->set("label", "kept"));
	script->add_property(PropertyInfo(Variant::BOOL, "gone"), false);
	ASSERT_TRUE(placeholder->set("gone", true));

	// speed is now a float and label keeps its type; gone disappeared.
	List<PropertyInfo> properties;
	properties.push_back(PropertyInfo(Variant::NIL, "Stats", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_GROUP));
	properties.push_back(PropertyInfo(Variant::FLOAT, "speed"));
	properties.push_back(PropertyInfo(Variant::STRING, "label"));
	HashMap<StringName, Variant> values;
	values["speed"] = 2.5;
	values["label"] = "new default";
	script->defaults["speed"] = 1.5;
	script->constants.clear();
	script->constants["LIMIT"] = 100;
	placeholder->update(properties, values);

	Variant value;
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(double(value), 2.5);
	EXPECT_TRUE(placeholder->get("label", value));
	EXPECT_EQ(text(value), "kept");
	bool valid = true;
	placeholder->get_property_type("gone", &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(placeholder->get("LIMIT", value));
	EXPECT_EQ(int(value), 100);
	EXPECT_EQ(property_names(), (std::vector<std::string>{ "Stats", "speed", "label" }));

	// A stored value that now equals the default is dropped: the typed
	// equality of hash tables decides, so 2 is not taken for 2.0.
	script->defaults["speed"] = 2.5;
	script->defaults["label"] = "kept";
	placeholder->update(properties, values);
	placeholder->get_property_type("speed", &valid);
	EXPECT_FALSE(valid);
	placeholder->get_property_type("label", &valid);
	EXPECT_FALSE(valid);
	ASSERT_TRUE(placeholder->set("speed", 2));
	script->defaults["speed"] = 2.0;
	List<PropertyInfo> untyped;
	untyped.push_back(PropertyInfo(Variant::NIL, "speed"));
	placeholder->update(untyped, HashMap<StringName, Variant>());
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::INT);
	EXPECT_TRUE(valid);
}

TEST_F(PlaceholderTest, TellsItsOwnerAndItsScript) {
	std::vector<std::string> log;
	Object *owner = memnew(Object);
	{
		Engine engine;
		engine.set_editor_hint(true);
		script->instantiable = false;
		owner->set_script(ref_variant(script));
	}
	PlaceHolderScriptInstance *attached = static_cast<PlaceHolderScriptInstance *>(owner->get_script_instance());
	ASSERT_NE(attached, nullptr);
	EXPECT_EQ(attached->get_owner(), owner);
	EXPECT_EQ(script->placeholders.size(), 2u);

	owner->connect("property_list_changed", log_callable(&log, "changed"));
	List<PropertyInfo> properties;
	script->get_script_property_list(&properties);
	attached->update(properties, script->defaults);
	EXPECT_EQ(log.size(), 1u);
	// A placeholder that is not the owner's instance does not speak for it.
	memdelete(placeholder);
	placeholder = memnew(PlaceHolderScriptInstance(language, script, owner));
	placeholder->update(properties, script->defaults);
	EXPECT_EQ(log.size(), 1u);

	// Each placeholder tells the script when it goes.
	memdelete(owner);
	EXPECT_EQ(script->placeholders.size(), 0u);
}

// The defaults of the interface, seen through the test language's instance.

TEST(ScriptInstanceDefaults, PropertyStateAndArgumentCountsAlongTheBases) {
	MiniLanguage *language = memnew(MiniLanguage);
	Ref<MiniScript> base;
	base.instantiate();
	base->language = language;
	base->add_method(MethodInfo("from_base", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b")), script_noop);
	Ref<MiniScript> script;
	script.instantiate();
	script->language = language;
	script->base = base;
	script->add_method(MethodInfo("own"), script_noop);
	script->add_property(PropertyInfo(Variant::INT, "stored"), 1);
	script->add_property(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), 2);
	Dictionary rpc;
	rpc["x"] = 1;
	script->rpc_config = rpc;

	Object *owner = memnew(Object);
	owner->set_script(ref_variant(script));
	ScriptInstance *instance = owner->get_script_instance();

	List<KeyValue<StringName, Variant>> state;
	instance->get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(text(state.front()->get().key), "stored");
	EXPECT_EQ(int(state.front()->get().value), 1);

	bool valid = false;
	EXPECT_EQ(instance->get_method_argument_count("from_base", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_method_argument_count("own", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_method_argument_count("nope", &valid), 0);
	EXPECT_FALSE(valid);

	instance->set_fallback("x", 1, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(instance->get_fallback("x", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(int(Dictionary(instance->get_rpc_config())["x"]), 1);
	EXPECT_FALSE(instance->is_placeholder());

	memdelete(owner);
	script.unref();
	base.unref();
	memdelete(language);
}
