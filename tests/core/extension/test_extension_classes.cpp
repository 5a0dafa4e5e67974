#include "core/extension/nrextension.h"
#include "core/extension/nrextension_method_bind.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/variant/variant.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The class-registration functions join the table after the general ones,
// as the start of the extension system does. Other tests of this program
// expect the general ones only, so each test here puts the table back.
class RegistrationFunctions {
public:
	RegistrationFunctions() {
		interface_lookup();
		NRExtension::setup_class_registration_functions();
	}
	~RegistrationFunctions() {
		NRExtension::stop_extension_system();
		NRExtension::setup_interface_functions();
	}
};

template <typename T>
static T fetch(const char *p_name) {
	const NRExtensionInterfaceFunctionPtr function = NRExtension::get_interface_function_by_text(p_name);
	EXPECT_NE(function, nullptr) << p_name;
	return reinterpret_cast<T>(function);
}

static bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorCapture::Report &report : p_capture.reports()) {
		if (report.text() == p_text) {
			return true;
		}
	}
	return false;
}

// ---- A small "library", written against the C interface only ----

// The per-object state the library keeps.
struct CounterInstance {
	NRExtensionObjectPtr owner = nullptr;
	int64_t value = 0;
	int64_t dynamic = 0;
	std::vector<int32_t> notifications;
};

struct CounterLibrary {
	StringName class_name;
	StringName parent_name;
	int created = 0;
	int freed = 0;
};

static CounterLibrary *counter_library = nullptr;

// The newest create function hands a reference-counted object over with its
// first reference taken; the older ones hand it over untouched.
static NRExtensionObjectPtr counter_make(void *p_class_userdata, bool p_referenced) {
	CounterLibrary *library = static_cast<CounterLibrary *>(p_class_userdata);
	auto construct = p_referenced ? fetch<NRExtensionInterfaceClassdbConstructObject3>("classdb_construct_object3") : fetch<NRExtensionInterfaceClassdbConstructObject2>("classdb_construct_object2");
	auto set_instance = fetch<NRExtensionInterfaceObjectSetInstance>("object_set_instance");
	NRExtensionObjectPtr object = construct(&library->parent_name);
	CounterInstance *instance = new CounterInstance;
	instance->owner = object;
	set_instance(object, &library->class_name, instance);
	library->created++;
	return object;
}

static NRExtensionObjectPtr counter_create(void *p_class_userdata, NRExtensionBool p_notify_postinitialize) {
	(void)p_notify_postinitialize;
	return counter_make(p_class_userdata, true);
}

static NRExtensionObjectPtr counter_create_legacy(void *p_class_userdata) {
	return counter_make(p_class_userdata, false);
}

static NRExtensionObjectPtr counter_create2(void *p_class_userdata, NRExtensionBool p_notify_postinitialize) {
	(void)p_notify_postinitialize;
	return counter_make(p_class_userdata, false);
}

static void counter_free(void *p_class_userdata, NRExtensionClassInstancePtr p_instance) {
	static_cast<CounterLibrary *>(p_class_userdata)->freed++;
	delete static_cast<CounterInstance *>(p_instance);
}

static NRExtensionClassInstancePtr counter_recreate(void *p_class_userdata, NRExtensionObjectPtr p_object) {
	(void)p_class_userdata;
	CounterInstance *instance = new CounterInstance;
	instance->owner = p_object;
	return instance;
}

// A property that lives only in the library: "dynamic".
static NRExtensionBool counter_set(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionConstVariantPtr p_value) {
	if (*static_cast<const StringName *>(p_name) != StringName("dynamic")) {
		return false;
	}
	static_cast<CounterInstance *>(p_instance)->dynamic = static_cast<const Variant *>(p_value)->operator int64_t();
	return true;
}

static NRExtensionBool counter_get(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionVariantPtr r_ret) {
	if (*static_cast<const StringName *>(p_name) != StringName("dynamic")) {
		return false;
	}
	*static_cast<Variant *>(r_ret) = static_cast<CounterInstance *>(p_instance)->dynamic;
	return true;
}

static void counter_notification(NRExtensionClassInstancePtr p_instance, int32_t p_what, NRExtensionBool p_reversed) {
	(void)p_reversed;
	static_cast<CounterInstance *>(p_instance)->notifications.push_back(p_what);
}

static void counter_to_string(NRExtensionClassInstancePtr p_instance, NRExtensionBool *r_is_valid, NRExtensionStringPtr p_out) {
	*r_is_valid = true;
	*static_cast<String *>(p_out) = "Counter(" + String::num_int64(static_cast<CounterInstance *>(p_instance)->value) + ")";
}

// add(a, b) -> a + b + value; the three call forms of one method.
static void counter_add_call(void *p_method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error) {
	(void)p_method_userdata;
	if (p_argument_count != 2) {
		r_error->error = p_argument_count < 2 ? NREXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS : NREXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error->expected = 2;
		return;
	}
	const Variant &a = *static_cast<const Variant *>(p_args[0]);
	const Variant &b = *static_cast<const Variant *>(p_args[1]);
	if (a.get_type() != Variant::INT) {
		r_error->error = NREXTENSION_CALL_ERROR_INVALID_ARGUMENT;
		r_error->argument = 0;
		r_error->expected = Variant::INT;
		return;
	}
	*static_cast<Variant *>(r_return) = a.operator int64_t() + b.operator int64_t() + static_cast<CounterInstance *>(p_instance)->value;
}

static void counter_add_ptrcall(void *p_method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	(void)p_method_userdata;
	*static_cast<int64_t *>(r_ret) = *static_cast<const int64_t *>(p_args[0]) + *static_cast<const int64_t *>(p_args[1]) + static_cast<CounterInstance *>(p_instance)->value;
}

static void counter_set_value_call(void *, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionVariantPtr, NRExtensionCallError *r_error) {
	if (p_argument_count != 1) {
		r_error->error = NREXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error->expected = 1;
		return;
	}
	static_cast<CounterInstance *>(p_instance)->value = static_cast<const Variant *>(p_args[0])->operator int64_t();
}

static void counter_set_value_ptrcall(void *, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr) {
	static_cast<CounterInstance *>(p_instance)->value = *static_cast<const int64_t *>(p_args[0]);
}

static void counter_get_value_call(void *, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *, NRExtensionInt, NRExtensionVariantPtr r_return, NRExtensionCallError *) {
	*static_cast<Variant *>(r_return) = static_cast<CounterInstance *>(p_instance)->value;
}

static void counter_get_value_ptrcall(void *, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *, NRExtensionTypePtr r_ret) {
	*static_cast<int64_t *>(r_ret) = static_cast<CounterInstance *>(p_instance)->value;
}

// Descriptions the library hands over; every pointer field must point at a
// valid (possibly empty) value.
struct PropertyRecord {
	StringName name;
	StringName class_name;
	String hint_string;
	NRExtensionPropertyInfo info = {};

	PropertyRecord(NRExtensionVariantType p_type, const char *p_name) :
			name(p_name) {
		info.type = p_type;
		info.name = &name;
		info.class_name = &class_name;
		info.hint = 0;
		info.hint_string = &hint_string;
		info.usage = PROPERTY_USAGE_DEFAULT;
	}
	PropertyRecord(const PropertyRecord &p_other) :
			PropertyRecord(p_other.info.type, "") {
		name = p_other.name;
	}
};

struct MethodRecord {
	StringName name;
	PropertyRecord return_value{ NREXTENSION_VARIANT_TYPE_NIL, "" };
	std::vector<NRExtensionPropertyInfo> arguments;
	std::vector<NRExtensionClassMethodArgumentMetadata> metadata;
	std::vector<PropertyRecord> argument_records;
	NRExtensionClassMethodInfo info = {};

	MethodRecord(const char *p_name, NRExtensionClassMethodCall p_call, NRExtensionClassMethodPtrCall p_ptrcall, uint32_t p_flags, NRExtensionVariantType p_return_type, std::vector<NRExtensionVariantType> p_argument_types, void *p_userdata = nullptr) :
			name(p_name) {
		argument_records.reserve(p_argument_types.size());
		for (size_t i = 0; i < p_argument_types.size(); i++) {
			argument_records.emplace_back(p_argument_types[i], ("arg" + std::to_string(i)).c_str());
			metadata.push_back(NREXTENSION_METHOD_ARGUMENT_METADATA_NONE);
		}
		for (PropertyRecord &record : argument_records) {
			arguments.push_back(record.info);
		}
		return_value.info.type = p_return_type;
		info.name = &name;
		info.method_userdata = p_userdata;
		info.call_func = p_call;
		info.ptrcall_func = p_ptrcall;
		info.method_flags = p_flags;
		info.has_return_value = p_return_type != NREXTENSION_VARIANT_TYPE_NIL;
		info.return_value_info = &return_value.info;
		info.return_value_metadata = NREXTENSION_METHOD_ARGUMENT_METADATA_NONE;
		info.argument_count = (uint32_t)arguments.size();
		info.arguments_info = arguments.data();
		info.arguments_metadata = metadata.data();
		info.default_argument_count = 0;
		info.default_arguments = nullptr;
	}
};

static NRExtensionClassCreationInfo6 counter_creation_info(CounterLibrary *p_library) {
	NRExtensionClassCreationInfo6 info = {};
	info.is_exposed = true;
	info.set_func = &counter_set;
	info.get_func = &counter_get;
	info.notification_func = &counter_notification;
	info.to_string_func = &counter_to_string;
	info.create_instance_func = &counter_create;
	info.free_instance_func = &counter_free;
	info.recreate_instance_func = &counter_recreate;
	info.class_userdata = p_library;
	return info;
}

// One loaded extension per test: its classes are unregistered at the end,
// children first, as a library's deinitialization does.
class ExtensionClassRegistration : public ::testing::Test {
protected:
	RegistrationFunctions functions;
	Ref<NRExtension> extension;
	CounterLibrary library;
	std::vector<StringName> registered;

	void SetUp() override {
		// The native parent the library's objects are built on.
		ClassDB::register_class<RefCounted>();
		extension.instantiate();
		library.parent_name = "RefCounted";
		counter_library = &library;
	}

	void TearDown() override {
		auto unregister = fetch<NRExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class");
		ErrorCapture quiet;
		for (auto it = registered.rbegin(); it != registered.rend(); ++it) {
			unregister(extension.ptr(), &*it);
		}
		counter_library = nullptr;
	}

	void register6(const StringName &p_class, const StringName &p_parent, const NRExtensionClassCreationInfo6 &p_info) {
		fetch<NRExtensionInterfaceClassdbRegisterExtensionClass6>("classdb_register_extension_class6")(extension.ptr(), &p_class, &p_parent, &p_info);
		if (ClassDB::class_exists(p_class)) {
			registered.push_back(p_class);
		}
	}

	// The counter class with its methods, properties, signal, constant and
	// virtual method, registered as a library would.
	void register_counter(const char *p_class = "ExtClsCounter") {
		library.class_name = p_class;
		const NRExtensionClassCreationInfo6 info = counter_creation_info(&library);
		register6(library.class_name, library.parent_name, info);

		auto register_method = fetch<NRExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method");
		MethodRecord add("add", &counter_add_call, &counter_add_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT, NREXTENSION_VARIANT_TYPE_INT, { NREXTENSION_VARIANT_TYPE_INT, NREXTENSION_VARIANT_TYPE_INT });
		MethodRecord set_value("set_value", &counter_set_value_call, &counter_set_value_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT, NREXTENSION_VARIANT_TYPE_NIL, { NREXTENSION_VARIANT_TYPE_INT });
		MethodRecord get_value("get_value", &counter_get_value_call, &counter_get_value_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT | NREXTENSION_METHOD_FLAG_CONST, NREXTENSION_VARIANT_TYPE_INT, {});
		register_method(extension.ptr(), &library.class_name, &add.info);
		register_method(extension.ptr(), &library.class_name, &set_value.info);
		register_method(extension.ptr(), &library.class_name, &get_value.info);

		PropertyRecord value(NREXTENSION_VARIANT_TYPE_INT, "value");
		const StringName setter("set_value");
		const StringName getter("get_value");
		const String group("Counting");
		const String prefix("");
		fetch<NRExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup>("classdb_register_extension_class_property_group")(extension.ptr(), &library.class_name, &group, &prefix);
		fetch<NRExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property")(extension.ptr(), &library.class_name, &value.info, &setter, &getter);

		PropertyRecord new_value(NREXTENSION_VARIANT_TYPE_INT, "new_value");
		const StringName changed("changed");
		fetch<NRExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal")(extension.ptr(), &library.class_name, &changed, &new_value.info, 1);

		const StringName limits("Limits");
		const StringName max_value("MAX_VALUE");
		fetch<NRExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant>("classdb_register_extension_class_integer_constant")(extension.ptr(), &library.class_name, &limits, &max_value, 99, false);

		PropertyRecord x(NREXTENSION_VARIANT_TYPE_FLOAT, "x");
		StringName compute("_compute");
		NRExtensionClassVirtualMethodInfo virtual_info = {};
		virtual_info.name = &compute;
		virtual_info.method_flags = NREXTENSION_METHOD_FLAGS_DEFAULT;
		virtual_info.return_value = PropertyRecord(NREXTENSION_VARIANT_TYPE_FLOAT, "").info;
		StringName empty_name;
		StringName empty_class;
		String empty_hint;
		virtual_info.return_value.name = &empty_name;
		virtual_info.return_value.class_name = &empty_class;
		virtual_info.return_value.hint_string = &empty_hint;
		virtual_info.argument_count = 1;
		virtual_info.arguments = &x.info;
		NRExtensionClassMethodArgumentMetadata x_meta = NREXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_DOUBLE;
		virtual_info.arguments_metadata = &x_meta;
		fetch<NRExtensionInterfaceClassdbRegisterExtensionClassVirtualMethod>("classdb_register_extension_class_virtual_method")(extension.ptr(), &library.class_name, &virtual_info);
	}
};

TEST_F(ExtensionClassRegistration, RegisteredClassIsCreatedAndCalledThroughClassDB) {
	register_counter();
	ASSERT_TRUE(ClassDB::class_exists("ExtClsCounter"));
	EXPECT_EQ(ClassDB::get_parent_class("ExtClsCounter"), StringName("RefCounted"));
	EXPECT_EQ(ClassDB::get_api_type("ExtClsCounter"), ClassDB::API_EXTENSION);
	EXPECT_TRUE(ClassDB::has_nrextension("ExtClsCounter"));
	EXPECT_TRUE(ClassDB::can_instantiate("ExtClsCounter"));

	Object *object = ClassDB::instantiate("ExtClsCounter");
	ASSERT_NE(object, nullptr);
	Ref<RefCounted> holder(static_cast<RefCounted *>(object));
	EXPECT_EQ(library.created, 1);
	EXPECT_EQ(object->get_class_name(), StringName("ExtClsCounter"));
	EXPECT_TRUE(object->is_class("RefCounted"));
	ASSERT_NE(object->get_extension_instance(), nullptr);
	CounterInstance *instance = static_cast<CounterInstance *>(object->get_extension_instance());

	// Variant call, by name.
	object->set("value", 10);
	EXPECT_EQ(instance->value, 10);
	EXPECT_EQ(object->get("value").operator int64_t(), 10);
	const Variant a = 1;
	const Variant b = 2;
	const Variant *args[2] = { &a, &b };
	Callable::CallError ce;
	EXPECT_EQ(object->callp("add", args, 2, ce).operator int64_t(), 13);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	// The library's own errors come back through the call error.
	const Variant wrong = "text";
	const Variant *wrong_args[2] = { &wrong, &b };
	object->callp("add", wrong_args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_BAD_ARGUMENT_TYPE);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, Variant::INT);

	// Validated and pointer calls of the same bind.
	MethodBind *add = ClassDB::get_method("ExtClsCounter", "add");
	ASSERT_NE(add, nullptr);
	EXPECT_EQ(add->get_argument_count(), 2);
	EXPECT_EQ(add->get_argument_type(-1), Variant::INT);
	EXPECT_TRUE(add->has_return());
	Variant ret;
	add->validated_call(object, args, &ret);
	EXPECT_EQ(ret.get_type(), Variant::INT);
	EXPECT_EQ(ret.operator int64_t(), 13);
	const int64_t pa = 100;
	const int64_t pb = 5;
	const void *pargs[2] = { &pa, &pb };
	int64_t pret = 0;
	add->ptrcall(object, pargs, &pret);
	EXPECT_EQ(pret, 115);
	EXPECT_TRUE(ClassDB::get_method("ExtClsCounter", "get_value")->is_const());

	// The library's own property, notifications and text form.
	object->set("dynamic", 7);
	EXPECT_EQ(instance->dynamic, 7);
	bool valid = false;
	EXPECT_EQ(object->get("dynamic", &valid).operator int64_t(), 7);
	EXPECT_TRUE(valid);
	object->notification(1234);
	ASSERT_FALSE(instance->notifications.empty());
	EXPECT_EQ(instance->notifications.back(), 1234);
	EXPECT_EQ(object->to_string(), "Counter(10)");

	// Members in ClassDB.
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("ExtClsCounter", "MAX_VALUE", &found), 99);
	EXPECT_TRUE(found);
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("ExtClsCounter", &virtuals, true);
	ASSERT_EQ(virtuals.size(), 1);
	EXPECT_EQ(virtuals.front()->get().name, "_compute");
	ASSERT_EQ(virtuals.front()->get().arguments.size(), 1);
	EXPECT_EQ(virtuals.front()->get().arguments[0].name, "x");
	EXPECT_EQ(virtuals.front()->get().arguments_metadata[0], NREXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_DOUBLE);

	List<PropertyInfo> properties;
	object->get_property_list(&properties);
	std::vector<std::string> names;
	for (const PropertyInfo &info : properties) {
		names.push_back(info.name.to_utf8().get_data());
	}
	// The extension class's category and members come before the native ones.
	ASSERT_GE(names.size(), 3u);
	EXPECT_EQ(names[0], "ExtClsCounter");
	EXPECT_EQ(names[1], "Counting");
	EXPECT_EQ(names[2], "value");

	holder.unref();
	EXPECT_EQ(library.freed, 1);
}

TEST_F(ExtensionClassRegistration, SignalsOfTheClassConnectAndEmit) {
	register_counter();
	Ref<RefCounted> holder(static_cast<RefCounted *>(ClassDB::instantiate("ExtClsCounter")));
	ASSERT_TRUE(holder.is_valid());
	Object *object = holder.ptr();
	EXPECT_TRUE(object->has_signal("changed"));

	// Emitting "changed" runs the library's setter through the connection.
	ASSERT_EQ(object->connect("changed", Callable(object, "set_value")), OK);
	const Variant value = 42;
	const Variant *args[1] = { &value };
	EXPECT_EQ(object->emit_signalp("changed", args, 1), OK);
	EXPECT_EQ(static_cast<CounterInstance *>(object->get_extension_instance())->value, 42);
}

TEST_F(ExtensionClassRegistration, RefusedRegistrationsReportAndLeaveTheEngineRunning) {
	struct Case {
		const char *class_name;
		const char *parent;
		const char *report;
	};
	const Case cases[] = {
		{ "Bad Name", "RefCounted", "Attempt to register extension class 'Bad Name', which is not a valid class identifier." },
		{ "9Lives", "RefCounted", "Attempt to register extension class '9Lives', which is not a valid class identifier." },
		{ "ExtClsOrphan", "NoSuchParent", "Attempt to register an extension class 'ExtClsOrphan' using non-existing parent class 'NoSuchParent'." },
		{ "Object", "RefCounted", "Attempt to register extension class 'Object', which appears to be already registered." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		library.class_name = c.class_name;
		register6(StringName(c.class_name), StringName(c.parent), counter_creation_info(&library));
		EXPECT_TRUE(has_report(capture, c.report)) << c.class_name;
		EXPECT_FALSE(extension->get_extension_classes().has(StringName(c.class_name)) && String(c.class_name) != "Object") << c.class_name;
	}
	EXPECT_FALSE(ClassDB::class_exists("Bad Name"));
	EXPECT_FALSE(ClassDB::class_exists("ExtClsOrphan"));

	// Twice: the second time is refused, the first class keeps working.
	register_counter();
	{
		ErrorCapture capture;
		register6(library.class_name, library.parent_name, counter_creation_info(&library));
		EXPECT_TRUE(has_report(capture, "Attempt to register extension class 'ExtClsCounter', which appears to be already registered."));
		EXPECT_EQ(capture.reports()[0].error, "Condition \"ClassDB::class_exists(class_name)\" is true.");
	}
	Ref<RefCounted> holder(static_cast<RefCounted *>(ClassDB::instantiate("ExtClsCounter")));
	EXPECT_TRUE(holder.is_valid());
}

TEST_F(ExtensionClassRegistration, MembersOfUnknownClassesAreRefused) {
	const StringName missing("ExtClsMissing");
	ErrorCapture capture;
	MethodRecord m("m", &counter_get_value_call, &counter_get_value_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT, NREXTENSION_VARIANT_TYPE_INT, {});
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(extension.ptr(), &missing, &m.info);
	PropertyRecord p(NREXTENSION_VARIANT_TYPE_INT, "p");
	const StringName none;
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property")(extension.ptr(), &missing, &p.info, &none, &none);
	const StringName constant("C");
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant>("classdb_register_extension_class_integer_constant")(extension.ptr(), &missing, &none, &constant, 1, false);
	const StringName signal("s");
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClassSignal>("classdb_register_extension_class_signal")(extension.ptr(), &missing, &signal, nullptr, 0);
	const String group("G");
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup>("classdb_register_extension_class_property_subgroup")(extension.ptr(), &missing, &group, &group);
	// An engine class is not the library's either.
	const StringName engine_class("RefCounted");
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method")(extension.ptr(), &engine_class, &m.info);
	fetch<NRExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class")(extension.ptr(), &missing);

	const std::vector<std::string> expected = {
		"Attempt to register extension method 'm' for unexisting class 'ExtClsMissing'.",
		"Attempt to register extension class property 'p' for unexisting class 'ExtClsMissing'.",
		"Attempt to register extension constant 'C' for unexisting class 'ExtClsMissing'.",
		"Attempt to register extension class signal 's' for unexisting class 'ExtClsMissing'.",
		"Attempt to register extension class property subgroup 'G' for unexisting class 'ExtClsMissing'.",
		"Attempt to register extension method 'm' for unexisting class 'RefCounted'.",
		"Attempt to unregister unexisting extension class 'ExtClsMissing'.",
	};
	ASSERT_EQ(capture.reports().size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(capture.reports()[i].text(), expected[i]);
		EXPECT_EQ(capture.reports()[i].error, "Condition \"!self->extension_classes.has(class_name)\" is true.");
	}
	EXPECT_FALSE(ClassDB::has_method("RefCounted", "m"));
}

TEST_F(ExtensionClassRegistration, ParentWithChildrenIsUnregisteredLast) {
	register_counter("ExtClsBase");
	CounterLibrary child_library;
	child_library.class_name = "ExtClsDerived";
	child_library.parent_name = "RefCounted";
	register6(child_library.class_name, "ExtClsBase", counter_creation_info(&child_library));
	ASSERT_TRUE(ClassDB::class_exists("ExtClsDerived"));
	EXPECT_EQ(ClassDB::get_parent_class("ExtClsDerived"), StringName("ExtClsBase"));
	// Methods of the parent class are found through the child.
	EXPECT_NE(ClassDB::get_method("ExtClsDerived", "add"), nullptr);

	NRExtension::ExtensionClassRecord *base = extension->get_extension_classes()[StringName("ExtClsBase")];
	NRExtension::ExtensionClassRecord *derived = extension->get_extension_classes()[StringName("ExtClsDerived")];
	EXPECT_EQ(derived->nrextension.parent, &base->nrextension);
	ASSERT_EQ(base->nrextension.children.size(), 1);

	auto unregister = fetch<NRExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class");
	const StringName base_name("ExtClsBase");
	const StringName derived_name("ExtClsDerived");
	{
		ErrorCapture capture;
		unregister(extension.ptr(), &base_name);
		EXPECT_TRUE(has_report(capture, "Attempt to unregister class 'ExtClsBase' while other extension classes inherit from it."));
		EXPECT_TRUE(ClassDB::class_exists("ExtClsBase"));
	}
	{
		ErrorCapture capture;
		unregister(extension.ptr(), &derived_name);
		unregister(extension.ptr(), &base_name);
		// Without an editor the help page cannot be dropped; that is the only report.
		for (const ErrorCapture::Report &report : capture.reports()) {
			EXPECT_EQ(report.error, "Parameter \"editor_help_remove_class\" is null.");
		}
	}
	EXPECT_FALSE(ClassDB::class_exists("ExtClsDerived"));
	EXPECT_FALSE(ClassDB::class_exists("ExtClsBase"));
	EXPECT_FALSE(ClassDB::has_method("ExtClsBase", "add"));
	EXPECT_TRUE(extension->get_extension_classes().is_empty());
	registered.clear();
}

TEST_F(ExtensionClassRegistration, ParentFromAnotherLibraryIsNotLinked) {
	register_counter("ExtClsForeignBase");
	Ref<NRExtension> other;
	other.instantiate();
	CounterLibrary other_library;
	other_library.class_name = "ExtClsForeignChild";
	other_library.parent_name = "RefCounted";
	const NRExtensionClassCreationInfo6 info = counter_creation_info(&other_library);
	const StringName parent("ExtClsForeignBase");
	{
		ErrorCapture capture;
		fetch<NRExtensionInterfaceClassdbRegisterExtensionClass6>("classdb_register_extension_class6")(other.ptr(), &other_library.class_name, &parent, &info);
		EXPECT_TRUE(has_report(capture, "Unimplemented yet"));
	}
	ASSERT_TRUE(ClassDB::class_exists("ExtClsForeignChild"));
	EXPECT_EQ(other->get_extension_classes()[other_library.class_name]->nrextension.parent, nullptr);
	EXPECT_TRUE(extension->get_extension_classes()[parent]->nrextension.children.is_empty());

	ErrorCapture quiet;
	fetch<NRExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class")(other.ptr(), &other_library.class_name);
	EXPECT_FALSE(ClassDB::class_exists("ExtClsForeignChild"));
}

TEST_F(ExtensionClassRegistration, OlderRecordsKeepTheirExposureRules) {
	// Version 1 knows no exposure: always exposed, never runtime.
	NRExtensionClassCreationInfo v1 = {};
	v1.set_func = &counter_set;
	v1.get_func = &counter_get;
	v1.create_instance_func = &counter_create_legacy;
	v1.free_instance_func = &counter_free;
	v1.class_userdata = &library;
	library.class_name = "ExtClsV1";
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClass>("classdb_register_extension_class")(extension.ptr(), &library.class_name, &library.parent_name, &v1);
	ASSERT_TRUE(ClassDB::class_exists("ExtClsV1"));
	registered.push_back("ExtClsV1");
	EXPECT_TRUE(ClassDB::is_class_exposed("ExtClsV1"));
	EXPECT_FALSE(ClassDB::is_class_runtime("ExtClsV1"));
	Ref<RefCounted> v1_object(static_cast<RefCounted *>(ClassDB::instantiate("ExtClsV1")));
	ASSERT_TRUE(v1_object.is_valid());
	v1_object->set("dynamic", 3);
	EXPECT_EQ(v1_object->get("dynamic").operator int64_t(), 3);
	v1_object.unref();

	// Versions 4 and 5 share a layout; only 4 lets exposed-only lookups
	// create an unexposed class.
	CounterLibrary v4_library;
	v4_library.class_name = "ExtClsHidden4";
	v4_library.parent_name = "RefCounted";
	CounterLibrary v5_library;
	v5_library.class_name = "ExtClsHidden5";
	v5_library.parent_name = "RefCounted";
	NRExtensionClassCreationInfo4 v4 = {};
	v4.is_exposed = false;
	v4.create_instance_func = &counter_create2;
	v4.free_instance_func = &counter_free;
	v4.class_userdata = &v4_library;
	NRExtensionClassCreationInfo5 v5 = v4;
	v5.class_userdata = &v5_library;
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClass4>("classdb_register_extension_class4")(extension.ptr(), &v4_library.class_name, &v4_library.parent_name, &v4);
	fetch<NRExtensionInterfaceClassdbRegisterExtensionClass5>("classdb_register_extension_class5")(extension.ptr(), &v5_library.class_name, &v5_library.parent_name, &v5);
	registered.push_back("ExtClsHidden4");
	registered.push_back("ExtClsHidden5");
	ASSERT_TRUE(ClassDB::class_exists("ExtClsHidden4"));
	ASSERT_TRUE(ClassDB::class_exists("ExtClsHidden5"));

	Ref<RefCounted> v4_object(static_cast<RefCounted *>(ClassDB::instantiate("ExtClsHidden4")));
	EXPECT_TRUE(v4_object.is_valid());
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate("ExtClsHidden5"), nullptr);
		EXPECT_TRUE(has_report(capture, "Class 'ExtClsHidden5' isn't exposed."));
	}
	Ref<RefCounted> v5_object(static_cast<RefCounted *>(ClassDB::instantiate_allow_unexposed("ExtClsHidden5")));
	EXPECT_TRUE(v5_object.is_valid());
}

TEST_F(ExtensionClassRegistration, ReloadableExtensionNeedsRecreateToStayReloadable) {
	extension->set_reloadable(true);

	// A virtual class without a create function does not matter.
	NRExtensionClassCreationInfo6 abstract_info = {};
	abstract_info.is_exposed = true;
	abstract_info.is_virtual = true;
	abstract_info.free_instance_func = &counter_free;
	register6("ExtClsVirtualBase", "RefCounted", abstract_info);
	EXPECT_TRUE(extension->is_reloadable());
	EXPECT_TRUE(extension->get_extension_classes()[StringName("ExtClsVirtualBase")]->nrextension.reloadable);

	NRExtensionClassCreationInfo6 info = counter_creation_info(&library);
	info.recreate_instance_func = nullptr;
	library.class_name = "ExtClsNoReload";
	ErrorCapture capture;
	register6(library.class_name, library.parent_name, info);
	EXPECT_TRUE(has_report(capture, "Extension marked as reloadable, but attempted to register class 'ExtClsNoReload' which doesn't support reloading. Perhaps your language binding don't support it? Reloading disabled for this extension."));
	EXPECT_FALSE(extension->is_reloadable());
	EXPECT_TRUE(ClassDB::class_exists("ExtClsNoReload"));
}

TEST_F(ExtensionClassRegistration, ReloadableClassesTrackTheirLiveObjects) {
	extension->set_reloadable(true);
	register_counter("ExtClsTracked");
	ASSERT_TRUE(extension->is_reloadable());
	NRExtension::ExtensionClassRecord *record = extension->get_extension_classes()[StringName("ExtClsTracked")];
	Ref<RefCounted> holder(static_cast<RefCounted *>(ClassDB::instantiate("ExtClsTracked")));
	ASSERT_TRUE(holder.is_valid());
	EXPECT_TRUE(record->live_instances.has(holder->get_instance_id()));
	const ObjectID id = holder->get_instance_id();

	// Around a reload the object loses its instance and gets a new one.
	holder->clear_internal_extension();
	EXPECT_EQ(holder->get_extension(), nullptr);
	EXPECT_EQ(holder->get_class_name(), StringName("RefCounted"));
	EXPECT_EQ(library.freed, 1);
	holder->reset_internal_extension(&record->nrextension);
	EXPECT_EQ(holder->get_class_name(), StringName("ExtClsTracked"));
	ASSERT_NE(holder->get_extension_instance(), nullptr);

	holder.unref();
	EXPECT_FALSE(record->live_instances.has(id));
}

TEST_F(ExtensionClassRegistration, ClassNameShownToLibraries) {
	register_counter();
	Ref<RefCounted> holder(static_cast<RefCounted *>(ClassDB::instantiate("ExtClsCounter")));
	ASSERT_TRUE(holder.is_valid());
	auto get_class_name = fetch<NRExtensionInterfaceObjectGetClassName>("object_get_class_name");
	Ref<NRExtension> other;
	other.instantiate();

	Uninitialized<StringName> own;
	ASSERT_TRUE(get_class_name(holder.ptr(), extension.ptr(), own.ptr()));
	EXPECT_EQ(*own, StringName("ExtClsCounter"));
	own.destroy();
	// Another library sees the class too (it is exposed); a null object writes nothing.
	Uninitialized<StringName> foreign;
	ASSERT_TRUE(get_class_name(holder.ptr(), other.ptr(), foreign.ptr()));
	EXPECT_EQ(*foreign, StringName("ExtClsCounter"));
	foreign.destroy();
	EXPECT_FALSE(get_class_name(nullptr, extension.ptr(), nullptr));
}

TEST_F(ExtensionClassRegistration, LibraryPathIsEmptyWithoutAFileLoader) {
	Uninitialized<String> path;
	fetch<NRExtensionInterfaceGetLibraryPath>("get_library_path")(extension.ptr(), path.ptr());
	EXPECT_TRUE(path->is_empty());
	path.destroy();
}

// ---- The method bind on its own ----

struct BindProbe {
	void *last_instance = reinterpret_cast<void *>(1);
	const void *last_argument = nullptr;
	Object *object_to_return = nullptr;
};

static void probe_call(void *p_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *, NRExtensionInt, NRExtensionVariantPtr, NRExtensionCallError *) {
	static_cast<BindProbe *>(p_userdata)->last_instance = p_instance;
}

static void probe_ptrcall(void *p_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	BindProbe *probe = static_cast<BindProbe *>(p_userdata);
	probe->last_instance = p_instance;
	probe->last_argument = p_args[0];
	if (r_ret && probe->object_to_return) {
		*static_cast<Object **>(r_ret) = probe->object_to_return;
	}
}

TEST(ExtensionMethodBind, StaticMethodGetsNoInstance) {
	BindProbe probe;
	MethodRecord record("make", &probe_call, &probe_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT | NREXTENSION_METHOD_FLAG_STATIC, NREXTENSION_VARIANT_TYPE_NIL, { NREXTENSION_VARIANT_TYPE_INT }, &probe);
	NRExtensionMethodBind bind(&record.info);
	EXPECT_TRUE(bind.is_static());
	EXPECT_FALSE(bind.has_return());
	EXPECT_EQ(bind.get_argument_type(-1), Variant::NIL);

	Object object;
	Callable::CallError ce;
	bind.call(&object, nullptr, 0, ce);
	EXPECT_EQ(probe.last_instance, nullptr);
}

TEST(ExtensionMethodBind, ValidatedCallPassesPayloadsAndFixesObjectIds) {
	BindProbe probe;
	MethodRecord record("take", &probe_call, &probe_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT, NREXTENSION_VARIANT_TYPE_OBJECT, { NREXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY }, &probe);
	NRExtensionMethodBind bind(&record.info);

	Object returned;
	probe.object_to_return = &returned;
	PackedInt32Array numbers;
	numbers.push_back(5);
	const Variant argument = numbers;
	const Variant *args[1] = { &argument };
	Variant ret;
	bind.validated_call(nullptr, args, &ret);

	// The library got the array itself, not the Variant around it.
	ASSERT_NE(probe.last_argument, nullptr);
	EXPECT_NE(probe.last_argument, (const void *)&argument);
	EXPECT_EQ(static_cast<const PackedInt32Array *>(probe.last_argument)->size(), 1);
	EXPECT_EQ((*static_cast<const PackedInt32Array *>(probe.last_argument))[0], 5);
	ASSERT_EQ(ret.get_type(), Variant::OBJECT);
	EXPECT_EQ(ret.get_live_object(), &returned);
	EXPECT_EQ(ObjectID(ret), returned.get_instance_id());
}

TEST(ExtensionMethodBind, RefusedCallsReportAndLeaveTheLibraryAlone) {
	BindProbe probe;
	MethodRecord vararg_record("many", &probe_call, &probe_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT | NREXTENSION_METHOD_FLAG_VARARG, NREXTENSION_VARIANT_TYPE_NIL, { NREXTENSION_VARIANT_TYPE_INT }, &probe);
	NRExtensionMethodBind vararg(&vararg_record.info);
	EXPECT_TRUE(vararg.is_vararg());
	MethodRecord retired_record("old", &probe_call, &probe_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT, NREXTENSION_VARIANT_TYPE_INT, {}, &probe);
	NRExtensionMethodBind retired(&retired_record.info);
	retired.invalidate();

	ErrorCapture capture;
	const Variant zero = 0;
	const Variant *args[1] = { &zero };
	const int64_t raw = 0;
	const void *pargs[1] = { &raw };
	Variant ret;
	vararg.validated_call(nullptr, args, &ret);
	vararg.ptrcall(nullptr, pargs, nullptr);
	Callable::CallError ce;
	const Variant result = retired.call(nullptr, nullptr, 0, ce);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_FALSE(retired.is_valid());

	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].text(), "Vararg methods don't have validated call support. This is most likely an engine bug.");
	EXPECT_EQ(capture.reports()[0].error, "Condition \"vararg\" is true.");
	EXPECT_EQ(capture.reports()[1].text(), "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
	EXPECT_EQ(capture.reports()[2].text(), "Cannot call invalid NRExtension method bind 'old'. It's probably cached - you may need to restart Nivra.");
	EXPECT_EQ(capture.reports()[2].error, "Condition \"!valid\" is true. Returning: Variant()");
	// Nothing reached the library.
	EXPECT_EQ(probe.last_instance, reinterpret_cast<void *>(1));
}

// ---- Opening and initializing ----

struct LevelLog {
	std::vector<int> initialized;
	std::vector<int> deinitialized;
};

static void log_initialize(void *p_userdata, NRExtensionInitializationLevel p_level) {
	static_cast<LevelLog *>(p_userdata)->initialized.push_back(p_level);
}

static void log_deinitialize(void *p_userdata, NRExtensionInitializationLevel p_level) {
	static_cast<LevelLog *>(p_userdata)->deinitialized.push_back(p_level);
}

// A loader whose "library" is already in memory: it fills the record as an
// entry function would.
class ExtClsTestLoader : public NRExtensionLoader {
	NRCLASS(ExtClsTestLoader, NRExtensionLoader);

public:
	Error open_error = OK;
	Error init_error = OK;
	bool open = false;
	int closes = 0;
	LevelLog *log = nullptr;

	Error open_library(const String &) override {
		open = open_error == OK;
		return open_error;
	}
	Error initialize(NRExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<NRExtension> &, NRExtensionInitialization *r_initialization) override {
		EXPECT_NE(p_get_proc_address("get_nivra_version2"), nullptr);
		if (init_error != OK) {
			return init_error;
		}
		r_initialization->minimum_initialization_level = NREXTENSION_INITIALIZATION_SCENE;
		r_initialization->userdata = log;
		r_initialization->initialize = &log_initialize;
		r_initialization->deinitialize = &log_deinitialize;
		return OK;
	}
	void close_library() override {
		open = false;
		closes++;
	}
	bool is_library_open() const override { return open; }
	bool library_changed_on_disk() const override { return false; }
	bool library_file_exists() const override { return true; }
};

TEST(LoadedExtension, LevelsGoUpAndDownInOrder) {
	interface_lookup();
	LevelLog log;
	Ref<ExtClsTestLoader> loader;
	loader.instantiate();
	loader->log = &log;
	Ref<NRExtension> extension;
	extension.instantiate();
	ASSERT_EQ(extension->open_library("res://fake.so", loader), OK);
	EXPECT_TRUE(extension->is_library_open());
	EXPECT_EQ(extension->get_minimum_library_initialization_level(), NRExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(extension->get_level_initialized(), -1);

	extension->initialize_library(NRExtension::INITIALIZATION_LEVEL_CORE);
	extension->initialize_library(NRExtension::INITIALIZATION_LEVEL_SCENE);
	{
		ErrorCapture capture;
		extension->initialize_library(NRExtension::INITIALIZATION_LEVEL_SCENE);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].text(), "Level '2' must be higher than the current level '2'");
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_level <= int32_t(level_initialized)\" is true.");
	}
	EXPECT_EQ(log.initialized, (std::vector<int>{ 0, 2 }));

	{
		ErrorCapture capture;
		extension->deinitialize_library(NRExtension::INITIALIZATION_LEVEL_EDITOR);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_level > int32_t(level_initialized)\" is true.");
	}
	extension->deinitialize_library(NRExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(extension->get_level_initialized(), 0);
	EXPECT_EQ(log.deinitialized, (std::vector<int>{ 1 }));

	extension->close_library();
	EXPECT_FALSE(extension->is_library_open());
	EXPECT_EQ(loader->closes, 1);
	{
		ErrorCapture capture;
		EXPECT_EQ(extension->get_minimum_library_initialization_level(), NRExtension::INITIALIZATION_LEVEL_CORE);
		ASSERT_EQ(capture.reports().size(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!is_library_open()\" is true. Returning: INITIALIZATION_LEVEL_CORE");
	}
}

TEST(LoadedExtension, FailedOpeningsReportAndCloseAgain) {
	interface_lookup();
	Ref<NRExtension> extension;
	extension.instantiate();
	struct Case {
		Error open_error;
		Error init_error;
		const char *report;
		int closes;
	};
	const Case cases[] = {
		{ ERR_FILE_NOT_FOUND, OK, "NRExtension dynamic library not found: 'res://missing.so'.", 0 },
		{ ERR_CANT_OPEN, OK, "Can't open NRExtension dynamic library: 'res://missing.so'.", 0 },
		{ OK, ERR_INVALID_DATA, nullptr, 1 },
	};
	for (const Case &c : cases) {
		Ref<ExtClsTestLoader> loader;
		loader.instantiate();
		loader->open_error = c.open_error;
		loader->init_error = c.init_error;
		ErrorCapture capture;
		EXPECT_EQ(extension->open_library("res://missing.so", loader), c.open_error != OK ? c.open_error : c.init_error);
		EXPECT_FALSE(extension->is_library_open());
		EXPECT_EQ(loader->closes, c.closes);
		if (c.report) {
			EXPECT_TRUE(has_report(capture, c.report)) << c.report;
		} else {
			EXPECT_TRUE(capture.reports().empty());
		}
	}
	ErrorCapture capture;
	EXPECT_EQ(extension->open_library("res://x.so", Ref<NRExtensionLoader>()), FAILED);
	EXPECT_TRUE(has_report(capture, "Can't open NRExtension without a loader."));
}

// ---- Methods registered again during a reload ----

TEST_F(ExtensionClassRegistration, ReloadKeepsCompatibleBindsAndRetiresChangedOnes) {
	register_counter("ExtClsReloaded");
	NRExtension::ExtensionClassRecord *record = extension->get_extension_classes()[StringName("ExtClsReloaded")];
	NRExtensionMethodBind *add = record->method_binds[StringName("add")];
	NRExtensionMethodBind *set_value = record->method_binds[StringName("set_value")];
	ASSERT_NE(add, nullptr);
	ASSERT_NE(set_value, nullptr);

	// What the start of a reload and the old library's deinitialization
	// leave behind: the record kept, its binds waiting.
	extension->set_reload_in_progress(true);
	record->awaiting_reload = true;
	for (KeyValue<StringName, NRExtensionMethodBind *> &E : record->method_binds) {
		E.value->set_awaiting_reload(true);
	}
	auto unregister = fetch<NRExtensionInterfaceClassdbUnregisterExtensionClass>("classdb_unregister_extension_class");
	{
		ErrorCapture quiet;
		unregister(extension.ptr(), &library.class_name);
	}
	EXPECT_FALSE(ClassDB::class_exists("ExtClsReloaded"));
	ASSERT_TRUE(extension->get_extension_classes().has(StringName("ExtClsReloaded")));

	// Members of a class that is not registered again yet are left out quietly.
	{
		ErrorCapture capture;
		PropertyRecord p(NREXTENSION_VARIANT_TYPE_INT, "p");
		const StringName none;
		fetch<NRExtensionInterfaceClassdbRegisterExtensionClassProperty>("classdb_register_extension_class_property")(extension.ptr(), &library.class_name, &p.info, &none, &none);
		EXPECT_TRUE(capture.reports().empty());
	}

	// The new library registers the class again: "add" keeps its
	// signature, "set_value" now takes a String.
	const NRExtensionClassCreationInfo6 info = counter_creation_info(&library);
	register6(library.class_name, library.parent_name, info);
	ASSERT_TRUE(ClassDB::class_exists("ExtClsReloaded"));
	EXPECT_EQ(extension->get_extension_classes()[library.class_name], record);
	EXPECT_FALSE(record->awaiting_reload);
	auto register_method = fetch<NRExtensionInterfaceClassdbRegisterExtensionClassMethod>("classdb_register_extension_class_method");
	MethodRecord new_add("add", &counter_add_call, &counter_add_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT, NREXTENSION_VARIANT_TYPE_INT, { NREXTENSION_VARIANT_TYPE_INT, NREXTENSION_VARIANT_TYPE_INT });
	MethodRecord new_set_value("set_value", &counter_set_value_call, &counter_set_value_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT, NREXTENSION_VARIANT_TYPE_NIL, { NREXTENSION_VARIANT_TYPE_STRING });
	MethodRecord new_get_value("get_value", &counter_get_value_call, &counter_get_value_ptrcall, NREXTENSION_METHOD_FLAGS_DEFAULT | NREXTENSION_METHOD_FLAG_CONST, NREXTENSION_VARIANT_TYPE_INT, {});
	register_method(extension.ptr(), &library.class_name, &new_add.info);
	register_method(extension.ptr(), &library.class_name, &new_set_value.info);
	register_method(extension.ptr(), &library.class_name, &new_get_value.info);
	extension->set_reload_in_progress(false);

	EXPECT_EQ(ClassDB::get_method("ExtClsReloaded", "add"), add);
	EXPECT_TRUE(add->is_valid());
	EXPECT_FALSE(add->is_awaiting_reload());
	MethodBind *replacement = ClassDB::get_method("ExtClsReloaded", "set_value");
	ASSERT_NE(replacement, nullptr);
	EXPECT_NE(replacement, set_value);
	EXPECT_EQ(replacement->get_argument_type(0), Variant::STRING);
	ASSERT_EQ(extension->get_retired_method_binds().size(), 1);
	EXPECT_EQ(extension->get_retired_method_binds()[0], set_value);

	// A caller that cached the old bind gets a report, not the new code.
	Ref<RefCounted> holder(static_cast<RefCounted *>(ClassDB::instantiate("ExtClsReloaded")));
	ASSERT_TRUE(holder.is_valid());
	const Variant five = 5;
	const Variant *args[1] = { &five };
	Callable::CallError ce;
	ErrorCapture capture;
	set_value->call(holder.ptr(), args, 1, ce);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Cannot call invalid NRExtension method bind 'set_value'. It's probably cached - you may need to restart Nivra.");
	EXPECT_EQ(static_cast<CounterInstance *>(holder->get_extension_instance())->value, 0);
}

// ---- Script instances implemented by an extension ----

struct ScriptState {
	int64_t value = 0;
	std::vector<int32_t> notifications;
	int property_list_frees = 0;
	int legacy_frees = 0;
	bool freed = false;
	PropertyRecord property{ NREXTENSION_VARIANT_TYPE_INT, "script_value" };
};

static NRExtensionBool script_set(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionConstVariantPtr p_value) {
	if (*static_cast<const StringName *>(p_name) != StringName("script_value")) {
		return false;
	}
	static_cast<ScriptState *>(p_instance)->value = static_cast<const Variant *>(p_value)->operator int64_t();
	return true;
}

static NRExtensionBool script_get(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionVariantPtr r_ret) {
	if (*static_cast<const StringName *>(p_name) != StringName("script_value")) {
		return false;
	}
	*static_cast<Variant *>(r_ret) = static_cast<ScriptState *>(p_instance)->value;
	return true;
}

static const NRExtensionPropertyInfo *script_property_list(NRExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count) {
	*r_count = 1;
	return &static_cast<ScriptState *>(p_instance)->property.info;
}

static void script_free_property_list2(NRExtensionScriptInstanceDataPtr p_instance, const NRExtensionPropertyInfo *, uint32_t p_count) {
	EXPECT_EQ(p_count, 1u);
	static_cast<ScriptState *>(p_instance)->property_list_frees++;
}

static void script_free_property_list_legacy(NRExtensionScriptInstanceDataPtr p_instance, const NRExtensionPropertyInfo *) {
	static_cast<ScriptState *>(p_instance)->legacy_frees++;
}

static void script_call(NRExtensionScriptInstanceDataPtr p_self, NRExtensionConstStringNamePtr p_method, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error) {
	if (*static_cast<const StringName *>(p_method) != StringName("bump") || p_argument_count != 1) {
		r_error->error = NREXTENSION_CALL_ERROR_INVALID_METHOD;
		return;
	}
	ScriptState *state = static_cast<ScriptState *>(p_self);
	state->value += static_cast<const Variant *>(p_args[0])->operator int64_t();
	r_error->error = NREXTENSION_CALL_OK;
	*static_cast<Variant *>(r_return) = state->value;
}

static NRExtensionBool script_has_method(NRExtensionScriptInstanceDataPtr, NRExtensionConstStringNamePtr p_name) {
	return *static_cast<const StringName *>(p_name) == StringName("bump");
}

static void script_notification_legacy(NRExtensionScriptInstanceDataPtr p_instance, int32_t p_what) {
	static_cast<ScriptState *>(p_instance)->notifications.push_back(p_what);
}

static void script_free(NRExtensionScriptInstanceDataPtr p_instance) {
	static_cast<ScriptState *>(p_instance)->freed = true;
}

TEST(ExtensionScriptInstance, DrivesTheObjectThroughTheExtensionsCallbacks) {
	interface_lookup();
	ScriptState state;
	NRExtensionScriptInstanceInfo3 info = {};
	info.set_func = &script_set;
	info.get_func = &script_get;
	info.get_property_list_func = &script_property_list;
	info.free_property_list_func = &script_free_property_list2;
	info.call_func = &script_call;
	info.has_method_func = &script_has_method;
	info.free_func = &script_free;

	Object object;
	NRExtensionScriptInstancePtr instance = interface_function<NRExtensionInterfaceScriptInstanceCreate3>("script_instance_create3")(&info, &state);
	ASSERT_NE(instance, nullptr);
	interface_function<NRExtensionInterfaceObjectSetScriptInstance>("object_set_script_instance")(&object, instance);

	object.set("script_value", 4);
	EXPECT_EQ(state.value, 4);
	EXPECT_EQ(object.get("script_value").operator int64_t(), 4);
	EXPECT_TRUE(object.has_method("bump"));
	const Variant three = 3;
	const Variant *args[1] = { &three };
	Callable::CallError ce;
	EXPECT_EQ(object.callp("bump", args, 1, ce).operator int64_t(), 7);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	List<PropertyInfo> properties;
	object.get_property_list(&properties);
	bool listed = false;
	for (const PropertyInfo &property : properties) {
		listed = listed || property.name == "script_value";
	}
	EXPECT_TRUE(listed);
	EXPECT_EQ(state.property_list_frees, 1);

	// Without a language object the engine cannot tell it is the extension's.
	EXPECT_EQ(interface_function<NRExtensionInterfaceObjectGetScriptInstance>("object_get_script_instance")(&object, nullptr), nullptr);

	object.set_script_instance(nullptr);
	EXPECT_TRUE(state.freed);
}

TEST(ExtensionScriptInstance, EmptyAndOlderRecordsFallBack) {
	interface_lookup();
	// A record with no callbacks at all answers the fixed defaults.
	NRExtensionScriptInstanceInfo3 empty = {};
	ScriptState state;
	ScriptInstance *instance = reinterpret_cast<ScriptInstance *>(interface_function<NRExtensionInterfaceScriptInstanceCreate3>("script_instance_create3")(&empty, &state));
	ASSERT_NE(instance, nullptr);
	Variant out = 1;
	EXPECT_FALSE(instance->set("x", 1));
	EXPECT_FALSE(instance->get("x", out));
	List<PropertyInfo> properties;
	instance->get_property_list(&properties);
	EXPECT_TRUE(properties.is_empty());
	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());
	Callable::CallError ce;
	EXPECT_EQ(instance->call("x", nullptr, 0, ce).get_type(), Variant::NIL);
	EXPECT_FALSE(instance->refcount_decremented());
	memdelete(instance);
	EXPECT_FALSE(state.freed);

	// The first-generation record: its free function gets no count and its
	// notification no direction.
	NRExtensionScriptInstanceInfo first = {};
	first.get_property_list_func = &script_property_list;
	first.free_property_list_func = &script_free_property_list_legacy;
	first.notification_func = &script_notification_legacy;
	first.free_func = &script_free;
	instance = reinterpret_cast<ScriptInstance *>(interface_function<NRExtensionInterfaceScriptInstanceCreate>("script_instance_create")(&first, &state));
	ASSERT_NE(instance, nullptr);
	instance->get_property_list(&properties);
	ASSERT_EQ(properties.size(), 1);
	EXPECT_EQ(properties.front()->get().name, "script_value");
	EXPECT_EQ(state.legacy_frees, 1);
	instance->notification(17, true);
	EXPECT_EQ(state.notifications, (std::vector<int32_t>{ 17 }));
	memdelete(instance);
	EXPECT_TRUE(state.freed);
}
