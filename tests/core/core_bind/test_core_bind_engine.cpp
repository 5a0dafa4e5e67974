#include "core/core_bind/core_bind_engine.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_text) {
	return std::string(p_text.to_utf8().get_data());
}

// Calls a bound method the way scripts do.
Variant script_call(Object *p_object, const char *p_method, const Vector<Variant> &p_args, Callable::CallError &r_error) {
	const Variant *args[8];
	for (int i = 0; i < p_args.size(); i++) {
		args[i] = &p_args[i];
	}
	return p_object->callp(p_method, args, p_args.size(), r_error);
}

class CoreBindEngineTest : public testing::Test {
protected:
	::Engine *engine = nullptr;
	CoreBind::Engine *wrapper = nullptr;
	Object *os_stand_in = nullptr;

	void SetUp() override {
		engine = memnew(::Engine);
		ClassDB::register_class<CoreBind::Engine>();
		wrapper = memnew(CoreBind::Engine);
		os_stand_in = memnew(Object);
		engine->add_singleton(::Engine::SingletonEntry("OS", os_stand_in));
		engine->add_singleton(::Engine::SingletonEntry("Engine", wrapper));
	}
	void TearDown() override {
		memdelete(wrapper);
		memdelete(os_stand_in);
		memdelete(engine);
	}

	std::vector<std::string> list() const {
		std::vector<std::string> names;
		for (const String &name : wrapper->get_singleton_list()) {
			names.push_back(utf8(name));
		}
		return names;
	}
};

TEST_F(CoreBindEngineTest, PublishesItselfAsTheSingleton) {
	EXPECT_EQ(CoreBind::Engine::get_singleton(), wrapper);
	EXPECT_TRUE(ClassDB::class_exists("Engine"));
	EXPECT_TRUE(ClassDB::has_method("Engine", "capture_script_backtraces"));
}

TEST_F(CoreBindEngineTest, RegisterSingletonChecksInOrder) {
	Object *object = memnew(Object);
	struct Case {
		const char *name;
		Object *instance;
		const char *error;
		const char *message;
	};
	const Case refused[] = {
		{ "Fine", nullptr, "Required object \"rp_instance\" is null.", "" },
		{ "OS", object, "Condition \"has_singleton(p_name)\" is true.", "Singleton already registered: 'OS'." },
		{ "", object, "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: ''." },
		{ "1st", object, "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: '1st'." },
		{ "a-b", object, "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: 'a-b'." },
		{ "a b", object, "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.", "Singleton name is not a valid identifier: 'a b'." },
	};
	for (const Case &k : refused) {
		ErrorCapture capture;
		wrapper->register_singleton(StringName(k.name), k.instance);
		ASSERT_EQ(capture.reports().size(), 1u) << k.name;
		EXPECT_EQ(capture.reports()[0].error, k.error);
		EXPECT_EQ(capture.reports()[0].message, k.message);
	}
	EXPECT_EQ(list(), (std::vector<std::string>{ "OS", "Engine" }));

	wrapper->register_singleton("_My_Thing2", object);
	EXPECT_TRUE(wrapper->has_singleton("_My_Thing2"));
	EXPECT_EQ(wrapper->get_singleton_object("_My_Thing2"), object);
	EXPECT_EQ(list(), (std::vector<std::string>{ "OS", "Engine", "_My_Thing2" }));

	// Completion offers the quoted names for the first argument only.
	List<String> options;
	wrapper->get_argument_options("get_singleton", 0, &options);
	std::vector<std::string> offered;
	for (const String &option : options) {
		offered.push_back(utf8(option));
	}
	EXPECT_EQ(offered, (std::vector<std::string>{ "\"OS\"", "\"Engine\"", "\"_My_Thing2\"" }));
	List<String> none;
	wrapper->get_argument_options("get_singleton", 1, &none);
	wrapper->get_argument_options("register_singleton", 0, &none);
	EXPECT_TRUE(none.is_empty());

	wrapper->unregister_singleton("_My_Thing2");
	EXPECT_FALSE(wrapper->has_singleton("_My_Thing2"));
	{
		ErrorCapture capture;
		wrapper->unregister_singleton("_My_Thing2");
		wrapper->unregister_singleton("Engine");
		ASSERT_EQ(capture.reports().size(), 2u);
		EXPECT_EQ(capture.reports()[0].message, "Attempt to remove unregistered singleton: '_My_Thing2'.");
		EXPECT_EQ(capture.reports()[1].error, "Condition \"!::Engine::get_singleton()->is_singleton_user_created(p_name)\" is true.");
		EXPECT_EQ(capture.reports()[1].message, "Attempt to remove non-user created singleton: 'Engine'.");
	}
	EXPECT_TRUE(wrapper->has_singleton("Engine"));
	memdelete(object);
}

TEST_F(CoreBindEngineTest, ScriptLanguagesRefuseWhatIsNotALanguage) {
	Object *not_a_language = memnew(Object);
	Callable::CallError ce;
	ErrorCapture capture;
	const Variant ret = script_call(wrapper, "register_script_language", { Variant(not_a_language) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int(ret), int(ERR_INVALID_PARAMETER));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Required object \"rp_language\" is null.");
	memdelete(not_a_language);

	// No languages: an empty array typed to the backtrace class.
	Callable::CallError ce2;
	const Array traces = script_call(wrapper, "capture_script_backtraces", {}, ce2);
	EXPECT_EQ(ce2.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(traces.is_empty());
	EXPECT_EQ(traces.get_typed_builtin(), Variant::OBJECT);
	EXPECT_EQ(traces.get_typed_class_name(), StringName("ScriptBacktrace"));
}

TEST_F(CoreBindEngineTest, ForwardsTimingAndNarrowsTheDrawnFrameCount) {
	{
		ErrorCapture capture;
		wrapper->set_physics_ticks_per_second(0);
		EXPECT_EQ(capture.reports().size(), 1u);
	}
	EXPECT_EQ(wrapper->get_physics_ticks_per_second(), 60);
	wrapper->set_max_fps(-5);
	EXPECT_EQ(wrapper->get_max_fps(), 0);
	wrapper->set_time_scale(-1.0);
	EXPECT_DOUBLE_EQ(wrapper->get_time_scale(), -1.0);

	Callable::CallError ce;
	wrapper->set("physics_jitter_fix", -1.0);
	EXPECT_DOUBLE_EQ(double(wrapper->get("physics_jitter_fix")), 0.0);

	for (int i = 0; i < 3; i++) {
		engine->advance_frames_drawn();
	}
	EXPECT_EQ(wrapper->get_frames_drawn(), 3);
}

TEST_F(CoreBindEngineTest, CreditsHaveTheirShape) {
	const Dictionary authors = wrapper->get_author_info();
	const Array author_keys = authors.keys();
	ASSERT_EQ(author_keys.size(), 4);
	EXPECT_EQ(String(author_keys[0]), "lead_developers");
	EXPECT_EQ(String(author_keys[3]), "developers");
	EXPECT_EQ(wrapper->get_donor_info().keys().size(), 8);

	const TypedArray<Dictionary> copyright = wrapper->get_copyright_info();
	ASSERT_GT(copyright.size(), 0);
	EXPECT_EQ(copyright.get_typed_builtin(), Variant::DICTIONARY);
	const Dictionary licenses = wrapper->get_license_info();
	for (int i = 0; i < copyright.size(); i++) {
		const Dictionary component = copyright[i];
		const Array parts = component["parts"];
		for (int j = 0; j < parts.size(); j++) {
			const Dictionary part = parts[j];
			EXPECT_EQ(Array(part.keys()), Array(Variant(Vector<String>{ "files", "copyright", "license" })));
			// Every identifier of a part's licence names a known text.
			const String license = part["license"];
			for (const String &alternative : license.split(" or ")) {
				for (const String &id : alternative.split(" and ")) {
					EXPECT_TRUE(licenses.has(id)) << utf8(id);
				}
			}
		}
	}
	// Each call builds new containers.
	Dictionary first = wrapper->get_license_info();
	first.clear();
	EXPECT_FALSE(wrapper->get_license_info().is_empty());
	EXPECT_TRUE(wrapper->get_license_text().begins_with("Copyright"));
}

} // namespace
