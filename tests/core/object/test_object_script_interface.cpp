#include "core/object/object.h"

#include "core/config/engine.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/string/node_path.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"
#include "tests/core/object/test_script_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace script_test;

namespace {

typedef std::vector<std::string> Log;

Variant call_method(Object *p_object, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	return p_object->callp(p_method, ptrs.data(), (int)ptrs.size(), r_error);
}

Variant call_method(Object *p_object, const char *p_method, std::vector<Variant> p_args = {}) {
	Callable::CallError ce;
	const Variant ret = call_method(p_object, p_method, p_args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

std::vector<std::string> names_of(const List<PropertyInfo> &p_list) {
	std::vector<std::string> names;
	for (const PropertyInfo &pi : p_list) {
		names.push_back(text(pi.name));
	}
	return names;
}

// Overrides some of the virtual operations that rows of the table expose.
class SIOverride : public Object {
	NRCLASS(SIOverride, Object);

public:
	Log log;

	void set_meta(const StringName &p_name, const Variant &p_value) override {
		log.push_back("set_meta " + text(p_name));
		Object::set_meta(p_name, p_value);
	}
	void get_meta_list(List<StringName> *p_list) const override {
		Object::get_meta_list(p_list);
		p_list->push_back("added_by_override");
	}
	StringName get_translation_domain() const override { return "override_domain"; }
};

// A class with one vector property, a class signal and a notification log.
class SIHost : public Object {
	NRCLASS(SIHost, Object);

	Vector2 position;

public:
	Log *log = nullptr;

	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }
	String describe() const { return "host"; }
	int twice(int p_value) { return p_value * 2; }

protected:
	void _notification(int p_what) {
		if (log) {
			log->push_back("class " + std::to_string(p_what));
		}
	}

	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_position", "position"), &SIHost::set_position);
		ClassDB::bind_method(make_method_definition("get_position"), &SIHost::get_position);
		ClassDB::bind_method(make_method_definition("describe"), &SIHost::describe);
		ClassDB::bind_method(make_method_definition("twice", "value"), &SIHost::twice);
		ClassDB::bind_method(make_method_definition("_hidden_helper"), &SIHost::describe);
		ClassDB::add_property(StringName("SIHost"), PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
		ClassDB::add_signal(StringName("SIHost"), MethodInfo("moved"));
	}
};

// Records the order of the signals that an object emits.
void watch(Object *p_object, Log *p_log) {
	p_object->connect("script_changed", log_callable(p_log, "script_changed"));
	p_object->connect("property_list_changed", log_callable(p_log, "property_list_changed"));
}

Variant script_sum(MiniScriptInstance *, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount != 2) {
		r_error.error = p_argcount < 2 ? Callable::CallError::CALL_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = 2;
		return Variant();
	}
	return int64_t(*p_args[0]) + int64_t(*p_args[1]);
}

Variant script_bad_argument(MiniScriptInstance *, const Variant **, int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
	r_error.argument = 0;
	r_error.expected = Variant::INT;
	return Variant();
}

class ScriptedObjectTest : public testing::Test {
protected:
	MiniLanguage *language = nullptr;
	Ref<MiniScript> script;

	void SetUp() override {
		language = memnew(MiniLanguage);
		script.instantiate();
		script->language = language;
		script->add_property(PropertyInfo(Variant::INT, "health"), 10);
		script->add_property(PropertyInfo(Variant::STRING, "hidden_by_script"), "x");
		script->add_method(MethodInfo("sum", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b")), script_sum);
		script->signals.push_back(MethodInfo("scripted"));
	}
	void TearDown() override {
		script.unref();
		memdelete(language);
	}

	MiniScriptInstance *instance_of(Object *p_object) {
		return static_cast<MiniScriptInstance *>(p_object->get_script_instance());
	}
};

} // namespace

// The registration table.

TEST(ObjectScriptFacing, BoundMethodsFollowTheTableOrder) {
	Object::initialize_class();

	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("Object", &virtuals, true);
	List<MethodInfo> methods;
	ClassDB::get_method_list("Object", &methods, true);

	std::vector<std::string> bound;
	int index = 0;
	for (const MethodInfo &mi : methods) {
		// The virtual descriptions are listed first.
		if (index++ >= virtuals.size()) {
			bound.push_back(text(mi.name));
		}
	}
	const std::vector<std::string> expected = {
		"get_class", "is_class", "set", "get", "set_indexed", "get_indexed", "get_property_list", "get_method_list",
		"property_can_revert", "property_get_revert", "notification", "to_string", "get_instance_id", "set_script",
		"get_script", "set_meta", "remove_meta", "get_meta", "has_meta", "get_meta_list", "add_user_signal",
		"has_user_signal", "remove_user_signal", "emit_signal", "call", "call_deferred", "set_deferred", "callv",
		"has_method", "get_method_argument_count", "has_signal", "get_signal_list", "get_signal_connection_list",
		"get_incoming_connections", "connect", "disconnect", "is_connected", "has_connections", "set_block_signals",
		"is_blocking_signals", "notify_property_list_changed", "set_message_translation", "can_translate_messages",
		"tr", "tr_n", "get_translation_domain", "set_translation_domain", "is_queued_for_deletion", "cancel_free"
	};
	EXPECT_EQ(bound, expected);

	// "free" is described without a binding and is no virtual method;
	// the script-overridable ones carry the virtual and object-core flags.
	std::vector<std::string> virtual_names;
	for (const MethodInfo &mi : virtuals) {
		virtual_names.push_back(text(mi.name));
		if (mi.name == "free") {
			EXPECT_EQ(mi.flags, uint32_t(METHOD_FLAG_NORMAL));
			EXPECT_TRUE(mi.arguments.is_empty());
		} else {
			EXPECT_EQ(mi.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_VIRTUAL | METHOD_FLAG_OBJECT_CORE)) << text(mi.name);
		}
	}
	const std::vector<std::string> expected_virtuals = { "free", "_init", "_to_string", "_notification", "_set", "_get",
		"_get_property_list", "_validate_property", "_property_can_revert", "_property_get_revert", "_iter_init",
		"_iter_next", "_iter_get" };
	EXPECT_EQ(virtual_names, expected_virtuals);

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Object", "_get_property_list", &info));
	EXPECT_EQ(info.return_value.type, Variant::ARRAY);
	EXPECT_EQ(info.return_value.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(text(info.return_value.hint_string), "Dictionary");
	ASSERT_TRUE(ClassDB::get_method_info("Object", "_get", &info));
	EXPECT_EQ(info.return_value.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));

	// "call" returns any value; "call_deferred" a plain Variant that is null.
	ASSERT_TRUE(ClassDB::get_method_info("Object", "call", &info));
	EXPECT_EQ(info.return_value.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_TRUE(info.flags & METHOD_FLAG_VARARG);
	ASSERT_TRUE(ClassDB::get_method_info("Object", "call_deferred", &info));
	EXPECT_EQ(info.return_value.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	ASSERT_TRUE(ClassDB::get_method_info("Object", "get_property_list", &info));
	EXPECT_EQ(text(info.return_value.hint_string), "Dictionary");
	ASSERT_TRUE(ClassDB::get_method_info("Object", "get_meta_list", &info));
	EXPECT_EQ(text(info.return_value.hint_string), "StringName");

	// The native widths: the id is an unsigned 64-bit object id, the
	// connection flags an unsigned 32-bit int, _notification's code signed.
	MethodBind *get_id = ClassDB::get_method("Object", "get_instance_id");
	ASSERT_NE(get_id, nullptr);
	EXPECT_EQ(get_id->get_argument_meta(-1), 8);
	EXPECT_EQ(get_id->get_return_info().hint, PROPERTY_HINT_INT_IS_OBJECTID);
	EXPECT_EQ(ClassDB::get_method("Object", "connect")->get_argument_meta(2), 7);
	ASSERT_TRUE(ClassDB::get_method_info("Object", "_notification", &info));
	ASSERT_EQ(info.arguments_metadata.size(), 1);
	EXPECT_EQ(info.arguments_metadata[0], 3);
}

TEST(ObjectScriptFacing, SignalsConstantsAndTheConnectFlagsBitfield) {
	Object *object = memnew(Object);
	EXPECT_TRUE(object->has_signal("script_changed"));
	EXPECT_TRUE(object->has_signal("property_list_changed"));

	EXPECT_TRUE(ClassDB::is_enum_bitfield("Object", "ConnectFlags"));
	List<StringName> flags;
	ClassDB::get_enum_constants("Object", "ConnectFlags", &flags);
	std::vector<std::string> flag_names;
	for (const StringName &name : flags) {
		flag_names.push_back(text(name));
	}
	EXPECT_EQ(flag_names, (std::vector<std::string>{ "CONNECT_DEFERRED", "CONNECT_PERSIST", "CONNECT_ONE_SHOT", "CONNECT_REFERENCE_COUNTED", "CONNECT_APPEND_SOURCE_OBJECT" }));
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "CONNECT_APPEND_SOURCE_OBJECT"), 16);
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "NOTIFICATION_EXTENSION_RELOADED"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Object", "NOTIFICATION_PREDELETE"), StringName());

	// Any combination of the flags is a plain int: 5 is deferred and one-shot.
	Log log;
	Callable::CallError ce;
	EXPECT_EQ(int(call_method(object, "connect", { StringName("script_changed"), log_callable(&log, "a"), 5 }, ce)), int(OK));
	EXPECT_EQ(object->get_signal_connection_flags("script_changed", log_callable(&log, "a")), 5u);
	// Two arguments connect with flags 0.
	call_method(object, "connect", { StringName("script_changed"), log_callable(&log, "b") });
	EXPECT_EQ(object->get_signal_connection_flags("script_changed", log_callable(&log, "b")), 0u);

	// The id the script sees is the one the registry finds the object by.
	const Variant id = call_method(object, "get_instance_id");
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(int64_t(id)))), object);
	memdelete(object);
}

TEST(ObjectScriptFacing, DefaultsOfTrailingArguments) {
	ErrorCapture capture;
	Log log;
	SIHost *host = memnew(SIHost);
	host->log = &log;

	// get_meta with only a name: the registered default is null, so the
	// missing key is reported and null comes back.
	EXPECT_EQ(call_method(host, "get_meta", { StringName("missing") }).get_type(), Variant::NIL);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "The object does not have any 'meta' values with the key 'missing'.");
	EXPECT_EQ(int(call_method(host, "get_meta", { StringName("missing"), 5 })), 5);

	// notification with one argument goes forward.
	call_method(host, "notification", { 42 });
	call_method(host, "notification", { 43, true });
	EXPECT_EQ(log, (Log{ "class 42", "class 43" }));

	// tr with only a message uses the empty context.
	EXPECT_EQ(text(call_method(host, "tr", { StringName("Hello") })), "Hello");
	memdelete(host);
}

TEST(ObjectScriptFacing, VariadicMethodsCheckTheirLeadingName) {
	MessageQueue queue;
	Object *object = memnew(Object);

	struct Case {
		const char *method;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
		bool printed;
	};
	const Case cases[] = {
		{ "emit_signal", {}, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0, 1, true },
		{ "emit_signal", { 5 }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, Variant::STRING_NAME, true },
		{ "call", {}, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0, 1, false },
		{ "call", { 5 }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, Variant::STRING_NAME, false },
		{ "call_deferred", {}, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0, 1, false },
		{ "call_deferred", { 5 }, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, Variant::STRING_NAME, false },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Callable::CallError ce;
		const Variant ret = call_method(object, c.method, c.args, ce);
		EXPECT_EQ(ce.error, c.error) << c.method;
		EXPECT_EQ(ce.expected, c.expected) << c.method;
		if (c.error == Callable::CallError::CALL_BAD_ARGUMENT_TYPE) {
			EXPECT_EQ(ce.argument, c.argument) << c.method;
		}
		if (c.printed) {
			EXPECT_EQ(int(ret), int(ERR_INVALID_PARAMETER));
			ASSERT_EQ(capture.reports().size(), 1u) << c.method;
			EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
			EXPECT_EQ(capture.reports()[0].function, "_emit_signal");
		} else {
			EXPECT_EQ(ret.get_type(), Variant::NIL) << c.method;
			EXPECT_TRUE(capture.reports().empty()) << c.method;
		}
	}

	// A string name works as well as a StringName; a method that returns
	// nothing yields null.
	EXPECT_EQ(text(call_method(object, "call", { String("get_class") })), "Object");
	EXPECT_EQ(call_method(object, "call", { StringName("set_meta"), StringName("k"), 1 }).get_type(), Variant::NIL);
	EXPECT_EQ(int(call_method(object, "emit_signal", { StringName("script_changed") })), int(ERR_UNAVAILABLE));

	// A deferred call answers null at once and runs when the queue flushes.
	EXPECT_EQ(call_method(object, "call_deferred", { StringName("set_meta"), StringName("later"), 2 }).get_type(), Variant::NIL);
	call_method(object, "set_deferred", { StringName("metadata/also_later"), 3 });
	EXPECT_FALSE(object->has_meta("later"));
	EXPECT_FALSE(object->has_meta("also_later"));
	queue.flush();
	EXPECT_EQ(int(object->get_meta("later")), 2);
	EXPECT_EQ(int(object->get_meta("also_later")), 3);
	memdelete(object);
}

TEST(ObjectScriptFacing, VirtualRowsReachOverridesAndDirectRowsDoNot) {
	SIOverride *object = memnew(SIOverride);
	call_method(object, "set_meta", { StringName("speed"), 3 });
	EXPECT_EQ(object->log, (Log{ "set_meta speed" }));
	EXPECT_EQ(text(call_method(object, "get_translation_domain")), "override_domain");

	// get_meta_list reads the object's own table, not the override.
	const Array listed = call_method(object, "get_meta_list");
	ASSERT_EQ(listed.size(), 1);
	EXPECT_EQ(text(listed[0]), "speed");
	List<StringName> through_override;
	object->get_meta_list(&through_override);
	EXPECT_EQ(through_override.size(), 2);

	EXPECT_EQ(text(call_method(object, "get_class")), "SIOverride");
	EXPECT_TRUE(bool(call_method(object, "is_class", { StringName("Object") })));
	memdelete(object);
}

TEST(ObjectScriptFacing, OlderIsClassTakesTheNameAsAString) {
	Object::initialize_class();
	const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("Object", "is_class");
	ASSERT_EQ(hashes.size(), 1);
	bool exists = false;
	MethodBind *older = ClassDB::get_method_with_compatibility("Object", "is_class", hashes[0], &exists);
	ASSERT_NE(older, nullptr);
	EXPECT_EQ(older->get_argument_type(0), Variant::STRING);
	EXPECT_TRUE(older->is_const());

	Ref<RefCounted> counted;
	counted.instantiate();
	const Variant names[] = { String("RefCounted"), String("Object"), String("Resource") };
	const bool answers[] = { true, true, false };
	for (int i = 0; i < 3; i++) {
		const Variant *args[] = { &names[i] };
		Callable::CallError ce;
		EXPECT_EQ(bool(older->call(counted.ptr(), args, 1, ce)), answers[i]) << i;
	}
}

TEST(ObjectScriptFacing, IndexedAccessWritesTheWholeValueBack) {
	ErrorCapture capture;
	SIHost *host = memnew(SIHost);
	host->set_position(Vector2(1, 2));

	call_method(host, "set_indexed", { NodePath("position:x"), 5 });
	EXPECT_EQ(host->get_position(), Vector2(5, 2));
	EXPECT_EQ(double(call_method(host, "get_indexed", { NodePath("position:y") })), 2.0);

	bool valid = true;
	EXPECT_EQ(host->get_indexed(Vector<StringName>(), &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	host->set_indexed({ StringName("position"), StringName("nope") }, 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(host->get_position(), Vector2(5, 2));
	host->get_indexed({ StringName("missing"), StringName("x") }, &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(capture.reports().empty());
	memdelete(host);
}

TEST(ObjectScriptFacing, CallvReportsAFailedCall) {
	ErrorCapture capture;
	SIHost *host = memnew(SIHost);
	Array args;
	args.push_back(21);
	EXPECT_EQ(int(host->callv("twice", args)), 42);
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_EQ(host->callv("nope", Array()).get_type(), Variant::NIL);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message.rfind("Error calling method from 'callv': ", 0), 0u) << capture.reports()[0].message;
	EXPECT_NE(capture.reports()[0].message.find("nope"), std::string::npos);
	memdelete(host);
}

TEST(ObjectScriptFacing, TranslationGoesThroughTheObjectsDomain) {
	Object *object = memnew(Object);
	// Without a translation server nothing translates.
	EXPECT_EQ(text(object->tr("Open")), "Open");
	EXPECT_EQ(text(object->tr_n("file", "files", 1)), "file");
	EXPECT_EQ(text(object->tr_n("file", "files", 2)), "files");

	TranslationServer server;
	server.set_locale("de");
	Ref<Translation> german;
	german.instantiate();
	german->set_locale("de");
	german->add_message("Open", "Oeffnen");
	german->add_message("Open", "Offen", "state");
	german->add_plural_message("file", { "Datei", "Dateien" });
	server.get_or_add_domain("tools")->add_translation(german);

	// The main domain has no translation; the object's own domain has.
	EXPECT_EQ(text(object->tr("Open")), "Open");
	object->set_translation_domain("tools");
	EXPECT_EQ(text(call_method(object, "get_translation_domain")), "tools");
	EXPECT_EQ(text(object->tr("Open")), "Oeffnen");
	EXPECT_EQ(text(call_method(object, "tr", { StringName("Open"), StringName("state") })), "Offen");
	EXPECT_EQ(text(object->tr_n("file", "files", 1)), "Datei");
	EXPECT_EQ(text(call_method(object, "tr_n", { StringName("file"), StringName("files"), 3 })), "Dateien");

	EXPECT_EQ(text(object->get_translation_locale()), "de");
	server.get_or_add_domain("tools")->set_locale_override("fr");
	EXPECT_EQ(text(object->get_translation_locale()), "fr");

	// Switched off, the object shows its texts as they are.
	object->set_message_translation(false);
	EXPECT_EQ(text(object->tr("Open")), "Open");
	EXPECT_EQ(text(object->tr_n("file", "files", 1)), "file");
	EXPECT_EQ(text(object->tr_n("file", "files", 2)), "files");
	memdelete(object);
}

// Metadata checks and notifications.

TEST(ObjectMetadata, NewNamesAreCheckedAndAnnounced) {
	ErrorCapture capture;
	Log log;
	Object *object = memnew(Object);
	watch(object, &log);

	object->set_meta("1abc", 1);
	EXPECT_FALSE(object->has_meta("1abc"));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Invalid metadata identifier: '1abc'.");
	EXPECT_TRUE(log.empty());

	// A new public name changes the property list; a private one, an
	// overwrite and a Nil for a missing name do not.
	object->set("metadata/foo", 1);
	EXPECT_EQ(log, (Log{ "property_list_changed" }));
	object->set_meta("_hidden", 1);
	object->set_meta("foo", 2);
	object->set_meta("absent", Variant());
	EXPECT_EQ(log.size(), 1u);
	EXPECT_TRUE(object->has_meta("_hidden"));

	List<PropertyInfo> properties;
	object->get_property_list(&properties);
	const PropertyInfo &last = properties.back()->get();
	EXPECT_EQ(text(last.name), "metadata/_hidden");
	const PropertyInfo &foo = properties.back()->prev()->get();
	EXPECT_EQ(text(foo.name), "metadata/foo");
	EXPECT_EQ(foo.type, Variant::INT);
	EXPECT_EQ(foo.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	object->remove_meta("foo");
	EXPECT_EQ(log.size(), 2u);
	bool valid = true;
	EXPECT_EQ(object->get("metadata/bar", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	memdelete(object);
}

TEST(ObjectArgumentOptions, CompletesTheStringArgumentsOfTheScriptMethods) {
	SIHost *host = memnew(SIHost);
	host->set_meta("speed", 1);

	auto options = [&](const char *p_function, int p_index) {
		List<String> list;
		host->get_argument_options(p_function, p_index, &list);
		std::vector<std::string> out;
		for (const String &option : list) {
			out.push_back(text(option));
		}
		return out;
	};
	auto has = [](const std::vector<std::string> &p_list, const std::string &p_item) {
		return std::find(p_list.begin(), p_list.end(), p_item) != p_list.end();
	};

	EXPECT_EQ(options("connect", 2), (std::vector<std::string>{ "CONNECT_DEFERRED", "CONNECT_PERSIST", "CONNECT_ONE_SHOT", "CONNECT_REFERENCE_COUNTED", "CONNECT_APPEND_SOURCE_OBJECT" }));
	EXPECT_TRUE(options("connect", 1).empty());
	EXPECT_TRUE(options("describe", 0).empty());

	const std::vector<std::string> signals = options("emit_signal", 0);
	EXPECT_TRUE(has(signals, "\"moved\""));
	EXPECT_TRUE(has(signals, "\"script_changed\""));

	// Underscore names only where a script may override them.
	const std::vector<std::string> methods = options("call", 0);
	EXPECT_TRUE(has(methods, "\"describe\""));
	EXPECT_TRUE(has(methods, "\"_init\""));
	EXPECT_TRUE(has(methods, "\"free\""));
	EXPECT_FALSE(has(methods, "\"_hidden_helper\""));

	// Stored or edited properties, never internal ones such as "script".
	const std::vector<std::string> properties = options("set", 0);
	EXPECT_TRUE(has(properties, "\"position\""));
	EXPECT_TRUE(has(properties, "\"metadata/speed\""));
	EXPECT_FALSE(has(properties, "\"script\""));

	EXPECT_EQ(options("get_meta", 0), (std::vector<std::string>{ "\"speed\"" }));
	memdelete(host);
}

TEST(ObjectEditorState, EditsRaiseTheVersion) {
	Object *object = memnew(Object);
	EXPECT_FALSE(object->is_edited());
	const uint32_t start = object->get_edited_version();

	object->set_section_unfolded("Transform", true, true);
	EXPECT_TRUE(object->is_section_unfolded("Transform"));
	EXPECT_FALSE(object->is_edited());
	EXPECT_EQ(object->get_edited_version(), start);

	object->set_section_unfolded("Transform", false);
	EXPECT_FALSE(object->is_section_unfolded("Transform"));
	EXPECT_TRUE(object->is_edited());
	object->set_edited(false);
	EXPECT_FALSE(object->is_edited());
	EXPECT_EQ(object->get_edited_version(), start + 2);
	memdelete(object);
}

TEST(ObjectBuiltInResourcePaths, ForgetsThePathsOfResourcesStoredInsideAFile) {
	ErrorCapture capture;
	Ref<Resource> inner;
	inner.instantiate();
	inner->set_path("res://scene.tscn::Resource_b");
	Ref<Resource> outer;
	outer.instantiate();
	outer->set_path("res://scene.tscn::Resource_a");
	outer->set_meta("inner", ref_variant(inner));
	// The two refer to each other; the walk still ends.
	inner->set_meta("outer", ref_variant(outer));
	Ref<Resource> external;
	external.instantiate();
	external->set_path("res://external.tres");

	Object *object = memnew(Object);
	Array held;
	held.push_back(ref_variant(outer));
	held.push_back(ref_variant(external));
	object->set_meta("held", held);

	object->clear_built_in_resource_paths();
	EXPECT_EQ(text(outer->get_path()), "");
	EXPECT_EQ(text(inner->get_path()), "");
	EXPECT_EQ(text(external->get_path()), "res://external.tres");
	EXPECT_TRUE(capture.reports().empty());

	memdelete(object);
	inner->remove_meta("outer");
}

// Script attachment.

TEST_F(ScriptedObjectTest, SetScriptRefusesWhatIsNoUsableScript) {
	ErrorCapture capture;
	Log log;
	Object *object = memnew(Object);
	Object *not_a_script = memnew(Object);
	watch(object, &log);

	object->set_script(5);
	object->set_script(not_a_script);
	ASSERT_EQ(capture.reports().size(), 2u);
	for (const ErrorCapture::Report &report : capture.reports()) {
		EXPECT_EQ(report.error, "Condition \"s.is_null()\" is true.");
		EXPECT_EQ(report.message, "Cannot set object script. Parameter should be null or a reference to a valid script.");
	}

	script->abstract = true;
	script->set_path("res://abstract.mini");
	object->set_script(ref_variant(script));
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[2].error, "Condition \"s->is_abstract()\" is true.");
	EXPECT_EQ(capture.reports()[2].message, "Cannot set object script. Script 'res://abstract.mini' should not be abstract.");
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_TRUE(log.empty());

	memdelete(not_a_script);
	memdelete(object);
}

TEST_F(ScriptedObjectTest, SetScriptReplacesTheInstanceAndAnnouncesIt) {
	Log log;
	int destroyed = 0;
	Object *object = memnew(Object);
	watch(object, &log);

	object->set("script", ref_variant(script));
	ASSERT_NE(instance_of(object), nullptr);
	instance_of(object)->destroyed = &destroyed;
	EXPECT_EQ(object->get("script").get_live_object(), script.ptr());
	EXPECT_EQ(log, (Log{ "property_list_changed", "script_changed" }));

	// The same script again changes nothing.
	object->set_script(ref_variant(script));
	EXPECT_EQ(log.size(), 2u);
	EXPECT_EQ(destroyed, 0);

	object->set_script(Variant());
	EXPECT_EQ(destroyed, 1);
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get_script().get_type(), Variant::NIL);
	EXPECT_EQ(log.size(), 4u);
	memdelete(object);
}

TEST_F(ScriptedObjectTest, AScriptThatCannotRunGetsAPlaceholderOnlyInTheEditor) {
	Log log;
	script->instantiable = false;
	Object *object = memnew(Object);
	watch(object, &log);

	object->set_script(ref_variant(script));
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get_script().get_type(), Variant::NIL);
	EXPECT_EQ(log, (Log{ "property_list_changed", "script_changed" }));

	Object *edited = memnew(Object);
	{
		Engine engine;
		engine.set_editor_hint(true);
		edited->set_script(ref_variant(script));
	}
	ASSERT_NE(edited->get_script_instance(), nullptr);
	EXPECT_TRUE(edited->get_script_instance()->is_placeholder());
	EXPECT_EQ(edited->get_script().get_live_object(), script.ptr());
	EXPECT_EQ(script->placeholders.size(), 1u);

	memdelete(edited);
	// The placeholder told its script that it is gone.
	EXPECT_TRUE(script->placeholders.empty());
	memdelete(object);
}

// Routing through the script instance.

TEST_F(ScriptedObjectTest, PropertiesGoToTheScriptFirst) {
	SIHost *host = memnew(SIHost);
	host->set_script(ref_variant(script));

	bool valid = false;
	EXPECT_EQ(int(host->get("health", &valid)), 10);
	EXPECT_TRUE(valid);
	host->set("health", 3, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(instance_of(host)->values["health"]), 3);
	// Names the script does not know reach the class.
	host->set("position", Vector2(4, 4), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->get_position(), Vector2(4, 4));

	EXPECT_TRUE(host->property_can_revert("health"));
	EXPECT_EQ(int(host->property_get_revert("health")), 10);
	EXPECT_FALSE(host->property_can_revert("position"));

	List<PropertyInfo> properties;
	host->get_property_list(&properties);
	EXPECT_EQ(names_of(properties), (std::vector<std::string>{ "Object", "SIHost", "position", "script", "health", "hidden_by_script" }));
	for (PropertyInfo &pi : properties) {
		if (pi.name == "script") {
			EXPECT_EQ(pi.usage, 1048590u);
			EXPECT_EQ(pi.hint, PROPERTY_HINT_RESOURCE_TYPE);
			EXPECT_EQ(text(pi.hint_string), "Script");
		}
		if (pi.name == "hidden_by_script") {
			host->validate_property(pi);
			EXPECT_EQ(pi.usage, uint32_t(PROPERTY_USAGE_NONE));
		}
	}

	properties.clear();
	host->get_property_list(&properties, true);
	EXPECT_EQ(names_of(properties), (std::vector<std::string>{ "health", "hidden_by_script", "SIHost", "position", "Object", "script" }));

	// A script itself lists its own "script" property as not editable.
	List<PropertyInfo> script_properties;
	script->get_property_list(&script_properties);
	bool found = false;
	for (const PropertyInfo &pi : script_properties) {
		if (pi.name == "script") {
			found = true;
			EXPECT_EQ(pi.usage, 1048586u);
		}
	}
	EXPECT_TRUE(found);
	memdelete(host);
}

TEST_F(ScriptedObjectTest, CallsTryTheScriptThenTheClass) {
	Ref<MiniScript> base;
	base.instantiate();
	base->language = language;
	base->add_method(MethodInfo("from_base", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b"), PropertyInfo(Variant::INT, "c")), script_sum);
	script->base = base;
	script->add_method(MethodInfo("twice"), script_bad_argument);

	SIHost *host = memnew(SIHost);
	host->set_script(ref_variant(script));

	EXPECT_TRUE(host->has_method("sum"));
	EXPECT_TRUE(host->has_method("from_base"));
	EXPECT_TRUE(host->has_method("describe"));
	EXPECT_FALSE(host->has_method("nothing"));

	EXPECT_EQ(int(call_method(host, "sum", { 2, 3 })), 5);
	// A method the script lacks runs on the class.
	EXPECT_EQ(text(call_method(host, "describe")), "host");
	// One the script has but fails to take is not tried on the class.
	Callable::CallError ce;
	call_method(host, "twice", { 4 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);

	bool valid = false;
	EXPECT_EQ(host->get_method_argument_count("from_base", &valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->get_method_argument_count("twice", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(host->get_method_argument_count("describe", &valid), 0);
	EXPECT_TRUE(valid);
	host->get_method_argument_count("nothing", &valid);
	EXPECT_FALSE(valid);

	// The class's methods with the inherited ones, then the script's.
	List<MethodInfo> methods;
	host->get_method_list(&methods);
	EXPECT_EQ(text(methods.back()->get().name), "twice");
	bool class_first = false;
	for (const MethodInfo &mi : methods) {
		if (mi.name == "describe") {
			class_first = true;
		}
		if (mi.name == "sum") {
			EXPECT_TRUE(class_first);
		}
	}

	// The const path runs a script method through the script as well.
	const Variant a = 1, b = 2;
	const Variant *args[] = { &a, &b };
	EXPECT_EQ(int(host->call_const("sum", args, 2, ce)), 3);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	memdelete(host);
}

TEST_F(ScriptedObjectTest, NotificationsReachTheScriptAfterTheClassGoingDown) {
	Log log;
	int destroyed = 0;
	SIHost *host = memnew(SIHost);
	host->log = &log;
	host->set_script(ref_variant(script));
	MiniScriptInstance *instance = instance_of(host);
	instance->destroyed = &destroyed;

	host->notification(7);
	host->notification(8, true);
	ASSERT_EQ(log, (Log{ "class 7", "class 8" }));
	EXPECT_EQ(instance->log, (std::vector<std::string>{ "notification 7", "notification 8 reversed" }));

	// The script hears of the deletion before the class does and goes with
	// the object.
	memdelete(host);
	EXPECT_EQ(destroyed, 1);
	EXPECT_EQ(log, (Log{ "class 7", "class 8", "class 1", "class 3" }));
}

TEST_F(ScriptedObjectTest, TextFormAndScriptSignals) {
	ErrorCapture capture;
	Log log;
	Object *object = memnew(Object);
	object->set_script(ref_variant(script));
	MiniScriptInstance *instance = instance_of(object);

	EXPECT_EQ(text(object->to_string()), text(object->default_string_form()));
	instance->text_form = "scripted text";
	EXPECT_EQ(text(object->to_string()), "scripted text");
	EXPECT_EQ(text(call_method(object, "to_string")), "scripted text");

	// Signals that the script declares.
	EXPECT_TRUE(object->has_signal("scripted"));
	List<MethodInfo> signals;
	object->get_signal_list(&signals);
	EXPECT_EQ(text(signals.front()->get().name), "scripted");
	EXPECT_FALSE(object->is_connected("scripted", log_callable(&log, "x")));
	EXPECT_EQ(object->connect("scripted", log_callable(&log, "x")), OK);
	EXPECT_EQ(object->emit_signalp("scripted", nullptr, 0), OK);
	EXPECT_EQ(log, (Log{ "x" }));
	EXPECT_TRUE(capture.reports().empty());

	EXPECT_EQ(object->connect("unknown", log_callable(&log, "y")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(object->emit_signalp("unknown", nullptr, 0), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[1].error, "Condition \"!signal_is_valid && script_instance && !script_instance->get_script()->has_script_signal(p_name)\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(capture.reports()[1].message, "Can't emit non-existing signal \"unknown\".");

	// A script that failed to load cannot tell its signals: any name goes.
	script->valid = false;
	EXPECT_EQ(object->connect("unknown", log_callable(&log, "y")), OK);
	memdelete(object);
}

TEST_F(ScriptedObjectTest, ReferenceCountStepsReachTheScript) {
	Ref<RefCounted> counted;
	counted.instantiate();
	counted->set_script(ref_variant(script));
	MiniScriptInstance *instance = instance_of(counted.ptr());

	{
		Ref<RefCounted> second = counted;
		Ref<RefCounted> third = counted;
	}
	// 1 to 2 and back, 2 to 3 and back: only the first pair is heard.
	EXPECT_EQ(instance->log, (std::vector<std::string>{ "incremented", "decremented" }));

	// The script may keep the object alive when the last handle goes.
	int destroyed = 0;
	instance->destroyed = &destroyed;
	instance->keep_alive = true;
	RefCounted *raw = counted.ptr();
	counted.unref();
	EXPECT_EQ(destroyed, 0);
	EXPECT_EQ(ObjectDB::get_instance(raw->get_instance_id()), raw);

	instance->keep_alive = false;
	memdelete(raw);
	EXPECT_EQ(destroyed, 1);
}

TEST_F(ScriptedObjectTest, SavedConnectionsToScriptsThatDoNotRunAreQuietInTheEditor) {
	ErrorCapture capture;
	Object *source = memnew(Object);
	Object *target = memnew(Object);
	script->add_method(MethodInfo("picky", PropertyInfo(Variant::INT, "value")), script_bad_argument);
	target->set_script(ref_variant(script));
	source->connect("script_changed", Callable(target, "picky"), Object::CONNECT_PERSIST);

	// In the editor a script that is no tool does not run, so the failures
	// of its methods are expected.
	{
		Engine engine;
		engine.set_editor_hint(true);
		EXPECT_EQ(source->emit_signalp("script_changed", nullptr, 0), OK);
		EXPECT_TRUE(capture.reports().empty());

		script->tool = true;
		EXPECT_EQ(source->emit_signalp("script_changed", nullptr, 0), ERR_METHOD_NOT_FOUND);
		EXPECT_EQ(capture.reports().size(), 1u);
		script->tool = false;
	}
	EXPECT_EQ(source->emit_signalp("script_changed", nullptr, 0), ERR_METHOD_NOT_FOUND);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[1].text().rfind("Error calling from signal 'script_changed' to callable: ", 0), 0u);

	memdelete(source);
	memdelete(target);
}
