#include "core/object/script_language.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/variant/container_type_validate.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace script_test;

namespace {

Variant script_noop(MiniScriptInstance *, const Variant **, int, Callable::CallError &) {
	return Variant();
}

class ScriptResourceTest : public testing::Test {
protected:
	MiniLanguage *language = nullptr;
	Ref<MiniScript> script;

	void SetUp() override {
		language = memnew(MiniLanguage);
		script.instantiate();
		script->language = language;
	}
	void TearDown() override {
		script.unref();
		memdelete(language);
	}

	Variant call(const char *p_method, std::vector<Variant> p_args = {}) {
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : p_args) {
			ptrs.push_back(&arg);
		}
		Callable::CallError ce;
		const Variant ret = script->callp(p_method, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	}
};

} // namespace

TEST_F(ScriptResourceTest, CategoryEntryNamesTheScript) {
	struct Case {
		const char *path;
		const char *name;
		const char *title;
	};
	const Case cases[] = {
		{ "res://actors/player.mini", "", "player.mini" },
		{ "res://actors/player.mini", "Player", "Player" },
		{ "res://level.tscn::MiniScript_x1", "", "Built-in script" },
		{ "res://level.tscn::MiniScript_x2", "Door", "Door (Built-in)" },
		{ "local://7", "", "Built-in script" },
	};
	for (const Case &c : cases) {
		Ref<MiniScript> s;
		s.instantiate();
		s->set_path(c.path);
		s->set_name(c.name);
		const PropertyInfo category = s->get_class_category();
		EXPECT_EQ(text(category.name), c.title) << c.path;
		EXPECT_EQ(text(category.hint_string), c.path);
		EXPECT_EQ(category.type, Variant::NIL);
		EXPECT_EQ(category.usage, uint32_t(PROPERTY_USAGE_CATEGORY));
		EXPECT_EQ(category.hint, PROPERTY_HINT_NONE);
	}
}

TEST_F(ScriptResourceTest, ArgumentCountOfMissingAndPresentMethods) {
	script->add_method(MethodInfo("ready"), script_noop);
	script->add_method(MethodInfo("hit", PropertyInfo(Variant::INT, "damage")), script_noop);

	bool valid = true;
	EXPECT_EQ(script->get_script_method_argument_count("missing", &valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(script->get_script_method_argument_count("ready", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->get_script_method_argument_count("hit", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->get_script_method_argument_count("hit"), 1);
}

TEST_F(ScriptResourceTest, InstanceHasMeansThisVeryScript) {
	Ref<MiniScript> derived;
	derived.instantiate();
	derived->language = language;
	derived->base = script;

	Object *plain = memnew(Object);
	Object *of_base = memnew(Object);
	Object *of_derived = memnew(Object);
	of_base->set_script(ref_variant(script));
	of_derived->set_script(ref_variant(derived));

	EXPECT_FALSE(script->instance_has(nullptr));
	EXPECT_FALSE(script->instance_has(plain));
	EXPECT_TRUE(script->instance_has(of_base));
	EXPECT_FALSE(script->instance_has(of_derived));
	EXPECT_TRUE(bool(call("instance_has", { Variant(of_base) })));
	EXPECT_FALSE(bool(call("instance_has", { Variant(of_derived) })));

	memdelete(plain);
	memdelete(of_base);
	memdelete(of_derived);
}

TEST_F(ScriptResourceTest, ReloadingFromTheFileIsTheLanguagesJob) {
	EXPECT_FALSE(script->can_reload_in_editor());
	script->tool = true;
	script->reload_from_disk();
	{
		Engine engine;
		engine.set_editor_hint(true);
		script->reload_from_disk();
		script->tool = false;
		script->reload_from_disk();
	}
	EXPECT_EQ(language->reloads, (std::vector<std::string>{ "scripts 1 soft", "tool soft", "scripts 1 soft" }));
}

TEST_F(ScriptResourceTest, EveryScriptIsSavedAsScript) {
	EXPECT_EQ(text(script->get_save_class_name()), "Script");
	EXPECT_TRUE(script->is_class("Resource"));
	EXPECT_TRUE(script->get_kind_mask() & Object::KIND_SCRIPT);
	EXPECT_TRUE(script->get_kind_mask() & Object::KIND_RESOURCE);
}

TEST_F(ScriptResourceTest, ScriptFacingMethodsReachTheScript) {
	script->add_property(PropertyInfo(Variant::INT, "speed"), 4);
	script->add_method(MethodInfo("run", PropertyInfo(Variant::FLOAT, "delta")), script_noop);
	script->signals.push_back(MethodInfo("landed"));
	script->constants["B"] = 2;
	script->constants["A"] = 1;
	script->tool = true;

	EXPECT_TRUE(bool(call("can_instantiate")));
	EXPECT_TRUE(bool(call("is_tool")));
	EXPECT_FALSE(bool(call("is_abstract")));
	EXPECT_EQ(text(call("get_instance_base_type")), "Object");
	EXPECT_TRUE(bool(call("has_script_method", { StringName("run") })));
	EXPECT_TRUE(bool(call("has_script_signal", { StringName("landed") })));
	EXPECT_EQ(int(call("reload")), int(OK));
	EXPECT_EQ(call("get_base_script").get_live_object(), nullptr);

	const Array properties = call("get_script_property_list");
	EXPECT_EQ(properties.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(text(Dictionary(properties[0])["name"]), "speed");
	const Array methods = call("get_script_method_list");
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(text(Dictionary(methods[0])["name"]), "run");
	const Array signals = call("get_script_signal_list");
	ASSERT_EQ(signals.size(), 1);
	EXPECT_EQ(text(Dictionary(signals[0])["name"]), "landed");

	// The constants keep the script's order, under StringName keys.
	const Dictionary constants = call("get_script_constant_map");
	ASSERT_EQ(constants.size(), 2);
	EXPECT_EQ(constants.keys()[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(text(constants.keys()[0]), "B");
	EXPECT_EQ(int(constants[StringName("A")]), 1);

	EXPECT_EQ(int(call("get_property_default_value", { StringName("speed") })), 4);
	EXPECT_EQ(call("get_property_default_value", { StringName("nope") }).get_type(), Variant::NIL);

	// "source_code" is neither stored nor shown.
	PropertyInfo source;
	ASSERT_TRUE(ClassDB::get_property_info("Script", "source_code", &source));
	EXPECT_EQ(source.type, Variant::STRING);
	EXPECT_EQ(source.usage, uint32_t(PROPERTY_USAGE_NONE));
	MethodInfo reload;
	ASSERT_TRUE(ClassDB::get_method_info("Script", "reload", &reload));
	ASSERT_EQ(reload.default_arguments.size(), 1);
	EXPECT_FALSE(bool(reload.default_arguments[0]));
}

TEST_F(ScriptResourceTest, RpcConfigIsHandedOutAsACopy) {
	Dictionary inner;
	inner["mode"] = 1;
	Dictionary config;
	config["fire"] = inner;
	script->rpc_config = config;

	Dictionary copy = call("get_rpc_config");
	Dictionary copied_inner = copy["fire"];
	copied_inner["mode"] = 2;
	copy["extra"] = true;
	EXPECT_EQ(int(inner["mode"]), 1);
	EXPECT_FALSE(config.has("extra"));
}

// Typed containers that require a script of their objects.

TEST_F(ScriptResourceTest, TypedContainersAcceptScriptsThatDeriveFromTheRequiredOne) {
	Ref<MiniScript> derived;
	derived.instantiate();
	derived->language = language;
	derived->base = script;
	Ref<MiniScript> unrelated;
	unrelated.instantiate();
	unrelated->language = language;

	Object *plain = memnew(Object);
	Object *of_base = memnew(Object);
	Object *of_derived = memnew(Object);
	Object *of_unrelated = memnew(Object);
	of_base->set_script(ref_variant(script));
	of_derived->set_script(ref_variant(derived));
	of_unrelated->set_script(ref_variant(unrelated));

	ErrorCapture capture;
	Array typed;
	typed.set_typed(Variant::OBJECT, "Object", ref_variant(script));
	typed.push_back(Variant(of_base));
	typed.push_back(Variant(of_derived));
	EXPECT_EQ(typed.size(), 2);
	EXPECT_TRUE(capture.reports().empty());

	// No script and a script of another line are refused alike, naming the
	// class of the required script resource.
	typed.push_back(Variant(plain));
	typed.push_back(Variant(of_unrelated));
	EXPECT_EQ(typed.size(), 2);
	ASSERT_GE(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Attempted to push_back an object into a TypedArray, that does not inherit from 'Script'.");
	EXPECT_EQ(capture.reports()[0].function, "_internal_validate_object");
	int refusals = 0;
	for (const ErrorCapture::Report &report : capture.reports()) {
		refusals += report.message == "Attempted to push_back an object into a TypedArray, that does not inherit from 'Script'." ? 1 : 0;
	}
	EXPECT_EQ(refusals, 2);

	// A record for the base script can take over one for a derived script
	// unchecked, not the other way round.
	Dictionary base_keys, derived_keys;
	base_keys.set_typed(Variant::OBJECT, "Object", ref_variant(script), Variant::NIL, StringName(), Variant());
	derived_keys.set_typed(Variant::OBJECT, "Object", ref_variant(derived), Variant::NIL, StringName(), Variant());
	EXPECT_TRUE(base_keys.get_key_type_record().can_reference(derived_keys.get_key_type_record()));
	EXPECT_FALSE(derived_keys.get_key_type_record().can_reference(base_keys.get_key_type_record()));

	// Assigning checks each object that the types cannot vouch for.
	capture.clear();
	Dictionary source;
	source[Variant(of_derived)] = 1;
	source[Variant(plain)] = 2;
	base_keys.assign(source);
	EXPECT_EQ(base_keys.size(), 0);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].message, "Attempted to assign an object into a TypedDictionary.Key, that does not inherit from 'Script'.");
	EXPECT_EQ(capture.reports()[1].message, "Unable to convert key from \"Object\" to \"Object\".");
	source.erase(Variant(plain));
	base_keys.assign(source);
	EXPECT_EQ(base_keys.size(), 1);

	memdelete(plain);
	memdelete(of_base);
	memdelete(of_derived);
	memdelete(of_unrelated);
}
