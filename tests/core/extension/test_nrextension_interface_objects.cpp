#include "core/extension/nrextension.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A reference-counted class that notes its post-initialization and binds
// one method, registered once per process.
class ExtIfCounted : public RefCounted {
	NRCLASS(ExtIfCounted, RefCounted);

public:
	bool postinitialized = false;
	int64_t twice(int64_t p_value) const { return p_value * 2; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("twice", "value"), &ExtIfCounted::twice);
	}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialized = true;
		}
	}
};

static void _register_test_classes() {
	static const bool registered = [] {
		ClassDB::register_class<ExtIfCounted>();
		return true;
	}();
	(void)registered;
}

// ---- Method binds and construction ----

TEST(ExtensionInterfaceObjects, MethodBindsFoundByHashAreCalledThroughBothPaths) {
	_register_test_classes();
	auto get_method_bind = interface_function<NRExtensionInterfaceClassdbGetMethodBind>("classdb_get_method_bind");
	auto bind_call = interface_function<NRExtensionInterfaceObjectMethodBindCall>("object_method_bind_call");
	auto bind_ptrcall = interface_function<NRExtensionInterfaceObjectMethodBindPtrcall>("object_method_bind_ptrcall");

	const StringName class_name = "ExtIfCounted";
	const StringName twice = "twice";
	MethodBind *expected = ClassDB::get_method(class_name, twice);
	ASSERT_NE(expected, nullptr);
	NRExtensionMethodBindPtr bind = get_method_bind(&class_name, &twice, expected->get_hash());
	EXPECT_EQ(bind, expected);

	Ref<ExtIfCounted> object;
	object.instantiate();
	const Variant arg = 21;
	const Variant *args[] = { &arg };
	Uninitialized<Variant> ret;
	NRExtensionCallError error = { NREXTENSION_CALL_ERROR_INVALID_METHOD, 5, 5 };
	bind_call(bind, object.ptr(), (const NRExtensionConstVariantPtr *)args, 1, ret.ptr(), &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_OK);
	EXPECT_EQ(int64_t(*ret), 42);
	ret.destroy();
	bind_call(bind, object.ptr(), nullptr, 0, ret.ptr(), &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	ret.destroy();

	const int64_t value = 8;
	const void *ptr_args[] = { &value };
	int64_t result = 0;
	bind_ptrcall(bind, object.ptr(), ptr_args, &result);
	EXPECT_EQ(result, 16);

	// An outdated hash of an existing method, and a method that does not exist.
	ErrorCapture capture;
	EXPECT_EQ(get_method_bind(&class_name, &twice, (NRExtensionInt)expected->get_hash() + 1), nullptr);
	const StringName missing = "thrice";
	EXPECT_EQ(get_method_bind(&class_name, &missing, expected->get_hash()), nullptr);
	ASSERT_EQ(capture.reports().size(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "nrextension_classdb_get_method_bind");
	EXPECT_EQ(capture.reports()[0].error, "Method 'ExtIfCounted.twice' has changed and no compatibility fallback has been provided. Please open an issue.");
	EXPECT_EQ(capture.reports()[1].function, "nrextension_classdb_get_method_bind");
	EXPECT_EQ(capture.reports()[1].error, "Parameter \"mb\" is null.");
}

TEST(ExtensionInterfaceObjects, ConstructionGenerations) {
	_register_test_classes();
	const StringName class_name = "ExtIfCounted";

	ExtIfCounted *first = static_cast<ExtIfCounted *>(interface_function<NRExtensionInterfaceClassdbConstructObject>("classdb_construct_object")(&class_name));
	ASSERT_NE(first, nullptr);
	EXPECT_TRUE(first->postinitialized);
	EXPECT_FALSE(first->is_referenced());
	memdelete(first);

	ExtIfCounted *second = static_cast<ExtIfCounted *>(interface_function<NRExtensionInterfaceClassdbConstructObject2>("classdb_construct_object2")(&class_name));
	ASSERT_NE(second, nullptr);
	EXPECT_FALSE(second->postinitialized); // The caller sends it.
	EXPECT_FALSE(second->is_referenced());
	memdelete(second);

	ExtIfCounted *third = static_cast<ExtIfCounted *>(interface_function<NRExtensionInterfaceClassdbConstructObject3>("classdb_construct_object3")(&class_name));
	ASSERT_NE(third, nullptr);
	EXPECT_FALSE(third->postinitialized);
	EXPECT_TRUE(third->is_referenced()); // The caller owns the first reference.
	EXPECT_EQ(third->get_reference_count(), 1);
	if (third->unreference()) {
		memdelete(third);
	}

	ErrorCapture capture;
	const StringName unknown = "NoSuchClass";
	EXPECT_EQ(interface_function<NRExtensionInterfaceClassdbConstructObject3>("classdb_construct_object3")(&unknown), nullptr);
	EXPECT_FALSE(capture.reports().empty()); // Reported by the class database.
}

TEST(ExtensionInterfaceObjects, IdsCastsAndDestruction) {
	_register_test_classes();
	auto from_id = interface_function<NRExtensionInterfaceObjectGetInstanceFromId>("object_get_instance_from_id");
	auto get_id = interface_function<NRExtensionInterfaceObjectGetInstanceId>("object_get_instance_id");
	auto cast_to = interface_function<NRExtensionInterfaceObjectCastTo>("object_cast_to");
	auto destroy = interface_function<NRExtensionInterfaceObjectDestroy>("object_destroy");

	Object *object = memnew(Object);
	const NRObjectInstanceID id = get_id(object);
	EXPECT_EQ(id, (uint64_t)object->get_instance_id());
	EXPECT_EQ(from_id(id), object);

	ExtIfCounted *counted = memnew(ExtIfCounted);
	EXPECT_EQ(cast_to(counted, (void *)Object::get_class_marker_static()), counted);
	EXPECT_EQ(cast_to(counted, (void *)RefCounted::get_class_marker_static()), counted);
	EXPECT_EQ(cast_to(object, (void *)RefCounted::get_class_marker_static()), nullptr);
	EXPECT_EQ(cast_to(nullptr, (void *)Object::get_class_marker_static()), nullptr);
	memdelete(counted);

	// The class tags that the class database hands out serve the cast.
	auto get_class_tag = interface_function<NRExtensionInterfaceClassdbGetClassTag>("classdb_get_class_tag");
	const StringName counted_name = "ExtIfCounted";
	const StringName unknown = "NoSuchClass";
	EXPECT_EQ(get_class_tag(&counted_name), ExtIfCounted::get_class_marker_static());
	EXPECT_EQ(get_class_tag(&unknown), nullptr);
	ExtIfCounted *tagged = memnew(ExtIfCounted);
	EXPECT_EQ(cast_to(tagged, get_class_tag(&counted_name)), tagged);
	EXPECT_EQ(cast_to(object, get_class_tag(&counted_name)), nullptr);
	memdelete(tagged);

	destroy(object);
	ErrorCapture capture;
	EXPECT_EQ(from_id(id), nullptr); // A freed object is gone, silently.
	EXPECT_TRUE(capture.reports().empty());
}

TEST(ExtensionInterfaceObjects, ReferenceHandles) {
	_register_test_classes();
	auto ref_get = interface_function<NRExtensionInterfaceRefGetObject>("ref_get_object");
	auto ref_set = interface_function<NRExtensionInterfaceRefSetObject>("ref_set_object");

	Ref<RefCounted> handle;
	EXPECT_EQ(ref_get(&handle), nullptr);
	EXPECT_EQ(ref_get(nullptr), nullptr);

	ExtIfCounted *counted = memnew(ExtIfCounted);
	ref_set(&handle, counted);
	EXPECT_EQ(ref_get(&handle), counted);
	EXPECT_EQ(counted->get_reference_count(), 1); // The first reference, taken over.
	ref_set(&handle, counted);
	EXPECT_EQ(counted->get_reference_count(), 1); // The same object changes nothing.

	Ref<RefCounted> keep = handle;
	Object *plain = memnew(Object);
	ref_set(&handle, plain); // Not reference-counted: the handle empties.
	EXPECT_EQ(ref_get(&handle), nullptr);
	EXPECT_EQ(counted->get_reference_count(), 1); // Only keep holds it now.
	memdelete(plain);

	ErrorCapture capture;
	ref_set(nullptr, counted);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "nrextension_ref_set_object");
	EXPECT_EQ(capture.reports()[0].error, "Parameter \"ref\" is null.");
	EXPECT_EQ(counted->get_reference_count(), 1);
}

// ---- Instance bindings and scripts ----

struct BindingLog {
	std::vector<std::string> events;
};

static void *_create_binding(void *p_token, void *p_instance) {
	static_cast<BindingLog *>(p_token)->events.push_back("create");
	return p_instance;
}

static void _free_binding(void *p_token, void *, void *) {
	static_cast<BindingLog *>(p_token)->events.push_back("free");
}

static NRExtensionBool _reference_binding(void *, void *, NRExtensionBool) {
	return 1;
}

TEST(ExtensionInterfaceObjects, InstanceBindingsPerToken) {
	auto get_binding = interface_function<NRExtensionInterfaceObjectGetInstanceBinding>("object_get_instance_binding");
	auto set_binding = interface_function<NRExtensionInterfaceObjectSetInstanceBinding>("object_set_instance_binding");
	auto free_binding = interface_function<NRExtensionInterfaceObjectFreeInstanceBinding>("object_free_instance_binding");
	const NRExtensionInstanceBindingCallbacks callbacks = { &_create_binding, &_free_binding, &_reference_binding };

	BindingLog first_token;
	BindingLog second_token;
	Object *object = memnew(Object);
	int own_binding = 0;
	set_binding(object, &first_token, &own_binding, &callbacks);
	EXPECT_EQ(get_binding(object, &first_token, nullptr), &own_binding);
	EXPECT_EQ(get_binding(object, &second_token, nullptr), nullptr); // No callbacks: nothing made.
	EXPECT_EQ(get_binding(object, &second_token, &callbacks), object);
	EXPECT_EQ(second_token.events, std::vector<std::string>({ "create" }));

	free_binding(object, &second_token);
	EXPECT_EQ(second_token.events, std::vector<std::string>({ "create", "free" }));
	EXPECT_EQ(get_binding(object, &second_token, nullptr), nullptr);

	memdelete(object); // The remaining binding goes with the object.
	EXPECT_EQ(first_token.events, std::vector<std::string>({ "free" }));
}

// A script instance that knows one method, "ping", which answers "pong".
class PingScriptInstance : public ScriptInstance {
public:
	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &p_method) const override { return p_method == StringName("ping"); }
	Variant call(const StringName &p_method, const Variant **, int, Callable::CallError &r_error) override {
		if (p_method == StringName("ping")) {
			r_error.error = Callable::CallError::CALL_OK;
			return String("pong");
		}
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

TEST(ExtensionInterfaceObjects, ScriptMethodsGoThroughTheObject) {
	_register_test_classes();
	auto has_script_method = interface_function<NRExtensionInterfaceObjectHasScriptMethod>("object_has_script_method");
	auto call_script_method = interface_function<NRExtensionInterfaceObjectCallScriptMethod>("object_call_script_method");

	Ref<ExtIfCounted> object;
	object.instantiate();
	const StringName ping = "ping";
	const StringName twice = "twice";
	EXPECT_EQ(has_script_method(object.ptr(), &ping), 0); // No script instance.

	// Without a script the class's method answers.
	const Variant arg = 4;
	const Variant *args[] = { &arg };
	Uninitialized<Variant> ret;
	NRExtensionCallError error;
	call_script_method(object.ptr(), &twice, (const NRExtensionConstVariantPtr *)args, 1, ret.ptr(), &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_OK);
	EXPECT_EQ(int64_t(*ret), 8);
	ret.destroy();

	object->set_script_instance(memnew(PingScriptInstance));
	EXPECT_EQ(has_script_method(object.ptr(), &ping), 1);
	EXPECT_EQ(has_script_method(object.ptr(), &twice), 0); // Only the script is asked.
	call_script_method(object.ptr(), &ping, nullptr, 0, ret.ptr(), &error);
	EXPECT_EQ(error.error, NREXTENSION_CALL_OK);
	EXPECT_EQ(*ret, Variant(String("pong")));
	ret.destroy();
	call_script_method(object.ptr(), &twice, (const NRExtensionConstVariantPtr *)args, 1, ret.ptr(), &error);
	EXPECT_EQ(int64_t(*ret), 8); // The class still answers what the script lacks.
	ret.destroy();
	const StringName missing = "missing";
	call_script_method(object.ptr(), &missing, nullptr, 0, ret.ptr(), nullptr);
	EXPECT_EQ(ret->get_type(), Variant::NIL);
	ret.destroy();
}

// ---- Editor hooks ----

static std::vector<std::string> editor_events;

static void _editor_add(const StringName &p_class) {
	editor_events.push_back("add " + std::string(String(p_class).to_utf8().get_data()));
}

static void _editor_remove(const StringName &p_class) {
	editor_events.push_back("remove " + std::string(String(p_class).to_utf8().get_data()));
}

static void _editor_help(const char *p_buffer, int p_size) {
	editor_events.push_back("help " + std::string(p_buffer, p_size));
}

TEST(ExtensionInterfaceObjects, EditorHooksAndThePendingList) {
	auto add_plugin = interface_function<NRExtensionInterfaceEditorAddPlugin>("editor_add_plugin");
	auto remove_plugin = interface_function<NRExtensionInterfaceEditorRemovePlugin>("editor_remove_plugin");
	auto load_xml = interface_function<NRExtensionsInterfaceEditorHelpLoadXmlFromUtf8Chars>("editor_help_load_xml_from_utf8_chars");
	auto load_xml_len = interface_function<NRExtensionsInterfaceEditorHelpLoadXmlFromUtf8CharsAndLen>("editor_help_load_xml_from_utf8_chars_and_len");
	editor_events.clear();

	// Before the editor exists the names wait; removal drops the first equal one.
	const StringName first = "ExtIfPluginA";
	const StringName second = "ExtIfPluginB";
	add_plugin(&first);
	add_plugin(&second);
	add_plugin(&first);
	remove_plugin(&first);
	const Vector<StringName> &pending = NRExtension::get_pending_editor_plugins();
	ASSERT_GE(pending.size(), 2);
	EXPECT_EQ(pending[pending.size() - 2], second);
	EXPECT_EQ(pending[pending.size() - 1], first);
	EXPECT_TRUE(editor_events.empty());

	{
		ErrorCapture capture;
		load_xml("<class/>");
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Parameter \"editor_help_load_xml_buffer\" is null.");
	}

	// With the hooks installed, adding is deferred to the end of the frame,
	// removing is immediate.
	MessageQueue queue;
	NRExtension::editor_node_add_plugin = &_editor_add;
	NRExtension::editor_node_remove_plugin = &_editor_remove;
	NRExtension::editor_help_load_xml_buffer = &_editor_help;
	add_plugin(&second);
	EXPECT_TRUE(editor_events.empty());
	remove_plugin(&first);
	load_xml("<a/>");
	load_xml_len("<b/>trailing", 4);
	EXPECT_EQ(queue.flush(), OK);
	NRExtension::editor_node_add_plugin = nullptr;
	NRExtension::editor_node_remove_plugin = nullptr;
	NRExtension::editor_help_load_xml_buffer = nullptr;
	EXPECT_EQ(editor_events, std::vector<std::string>({ "remove ExtIfPluginA", "help <a/>", "help <b/>", "add ExtIfPluginB" }));
}

// ---- Custom callables ----

struct CallableLog {
	int calls = 0;
	int frees = 0;
	Variant last_argument;
};

static void _callable_call(void *p_userdata, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error) {
	CallableLog *log = static_cast<CallableLog *>(p_userdata);
	log->calls++;
	if (p_argument_count != 1) {
		r_error->error = NREXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error->expected = 1;
		return;
	}
	log->last_argument = *static_cast<const Variant *>(p_args[0]);
	*static_cast<Variant *>(r_return) = String("called");
	r_error->error = NREXTENSION_CALL_OK;
}

static void _callable_free(void *p_userdata) {
	static_cast<CallableLog *>(p_userdata)->frees++;
}

static void _callable_to_string_valid(void *, NRExtensionBool *r_is_valid, NRExtensionStringPtr r_out) {
	*static_cast<String *>(r_out) = "my callable";
	*r_is_valid = 1;
}

static void _callable_to_string_invalid(void *, NRExtensionBool *, NRExtensionStringPtr r_out) {
	*static_cast<String *>(r_out) = "ignored";
}

static NRExtensionInt _callable_argument_count(void *, NRExtensionBool *r_is_valid) {
	*r_is_valid = 1;
	return 3;
}

static NRExtensionBool _callable_is_invalid(void *) {
	return 0;
}

static NRExtensionBool _callable_equal_by_parity(void *p_a, void *p_b) {
	return ((uintptr_t)p_a & 1) == ((uintptr_t)p_b & 1);
}

static uint32_t _callable_hash(void *) {
	return 1234;
}

static int extension_token = 0;
static int other_token = 0;

static Callable _make_callable(const NRExtensionCallableCustomInfo2 &p_info) {
	Uninitialized<Callable> callable;
	interface_function<NRExtensionInterfaceCallableCustomCreate2>("callable_custom_create2")(callable.ptr(), const_cast<NRExtensionCallableCustomInfo2 *>(&p_info));
	const Callable result = *callable;
	callable.destroy();
	return result;
}

TEST(ExtensionInterfaceCallables, CallsTextValidityAndRelease) {
	CallableLog log;
	{
		NRExtensionCallableCustomInfo2 info = {};
		info.callable_userdata = &log;
		info.token = &extension_token;
		info.call_func = &_callable_call;
		info.free_func = &_callable_free;
		const Callable callable = _make_callable(info);
		EXPECT_TRUE(callable.is_valid());
		EXPECT_TRUE(callable.is_custom());
		EXPECT_EQ(String(callable), "<CallableCustom>");
		bool valid = true;
		EXPECT_EQ(callable.get_argument_count(&valid), 0);
		EXPECT_FALSE(valid);

		const Variant arg = 7;
		const Variant *args[] = { &arg };
		Variant ret;
		Callable::CallError error;
		callable.callp(args, 1, ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(ret, Variant(String("called")));
		EXPECT_EQ(log.last_argument, arg);
		callable.callp(nullptr, 0, ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.expected, 1);
		EXPECT_EQ(log.calls, 2);

		const Callable copy = callable;
		EXPECT_EQ(log.frees, 0);
	}
	EXPECT_EQ(log.frees, 1); // Once, with the last copy.

	NRExtensionCallableCustomInfo2 info = {};
	info.callable_userdata = &log;
	info.token = &extension_token;
	info.call_func = &_callable_call;
	info.to_string_func = &_callable_to_string_valid;
	info.get_argument_count_func = &_callable_argument_count;
	const Callable named = _make_callable(info);
	EXPECT_EQ(String(named), "my callable");
	bool valid = false;
	EXPECT_EQ(named.get_argument_count(&valid), 3);
	EXPECT_TRUE(valid);

	info.to_string_func = &_callable_to_string_invalid;
	EXPECT_EQ(String(_make_callable(info)), "<CallableCustom>");

	info.is_valid_func = &_callable_is_invalid;
	EXPECT_FALSE(_make_callable(info).is_valid());
	info.is_valid_func = nullptr;
	info.call_func = nullptr;
	EXPECT_FALSE(_make_callable(info).is_valid()); // No call function.
}

TEST(ExtensionInterfaceCallables, IdentityHashAndComparison) {
	CallableLog log;
	NRExtensionCallableCustomInfo2 info = {};
	info.callable_userdata = &log;
	info.token = &extension_token;
	info.call_func = &_callable_call;
	const Callable a = _make_callable(info);
	const Callable b = _make_callable(info);
	EXPECT_TRUE(a == b); // Same call function and user data.
	EXPECT_EQ(a.hash(), b.hash());
	const uint32_t expected_hash = hash_murmur3_one_64((uint64_t)(uintptr_t)&log, hash_murmur3_one_64((uint64_t)(uintptr_t)&_callable_call));
	EXPECT_EQ(a.hash(), expected_hash);

	CallableLog other_log;
	info.callable_userdata = &other_log;
	const Callable c = _make_callable(info);
	EXPECT_FALSE(a == c);
	EXPECT_NE(a < c, c < a); // A strict order by address.

	// With an equality function, only callables that share it compare, and it
	// decides; with a hash function, its value is the hash.
	info.equal_func = &_callable_equal_by_parity;
	info.hash_func = &_callable_hash;
	info.callable_userdata = (void *)uintptr_t(2);
	const Callable even_a = _make_callable(info);
	info.callable_userdata = (void *)uintptr_t(4);
	const Callable even_b = _make_callable(info);
	info.callable_userdata = (void *)uintptr_t(3);
	const Callable odd = _make_callable(info);
	EXPECT_TRUE(even_a == even_b);
	EXPECT_FALSE(even_a == odd);
	EXPECT_EQ(even_a.hash(), 1234u);
	info.equal_func = nullptr;
	info.callable_userdata = (void *)uintptr_t(2);
	EXPECT_FALSE(even_a == _make_callable(info)); // One with, one without.
}

TEST(ExtensionInterfaceCallables, UserDataIsGivenOnlyToItsOwner) {
	auto get_userdata = interface_function<NRExtensionInterfaceCallableCustomGetUserData>("callable_custom_get_userdata");
	CallableLog log;
	NRExtensionCallableCustomInfo info = {}; // The older record.
	info.callable_userdata = &log;
	info.token = &extension_token;
	info.call_func = &_callable_call;
	Uninitialized<Callable> callable;
	interface_function<NRExtensionInterfaceCallableCustomCreate>("callable_custom_create")(callable.ptr(), &info);
	EXPECT_EQ(get_userdata(callable.ptr(), &extension_token), &log);
	EXPECT_EQ(get_userdata(callable.ptr(), &other_token), nullptr);
	bool valid = true;
	EXPECT_EQ(callable->get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	callable.destroy();

	Object *object = memnew(Object);
	const Callable standard(object, "free");
	EXPECT_EQ(get_userdata(&standard, &extension_token), nullptr);
	const Callable bound = standard.bind(1); // A custom callable of the engine's own.
	EXPECT_EQ(get_userdata(&bound, &extension_token), nullptr);
	memdelete(object);
	const Callable null_callable;
	EXPECT_EQ(get_userdata(&null_callable, &extension_token), nullptr);
}
