/* A small native extension used by the extension loader tests. It sees the
 * engine only through the C interface header: its entry function looks the
 * interface functions up by name and registers one class, "FixtureCounter",
 * with a method, a property and a signal. */

#include "core/extension/nrextension_interface.h"

#include <stdint.h>
#include <string.h>

#if defined(_WIN32)
#define FIXTURE_EXPORT __declspec(dllexport)
#else
#define FIXTURE_EXPORT __attribute__((visibility("default")))
#endif

/* Opaque engine values are held in storage of their size: a string or a
 * string name is one pointer. */
typedef struct {
	void *opaque;
} NameStorage;

static NRExtensionClassLibraryPtr library;

static NRExtensionInterfaceMemAlloc mem_alloc;
static NRExtensionInterfaceMemFree mem_free;
static NRExtensionInterfaceStringNameNewWithUtf8Chars string_name_new;
static NRExtensionInterfaceStringNewWithUtf8Chars string_new;
static NRExtensionInterfaceVariantGetPtrDestructor get_ptr_destructor;
static NRExtensionInterfaceGetVariantFromTypeConstructor get_from_type;
static NRExtensionInterfaceGetVariantToTypeConstructor get_to_type;
static NRExtensionInterfaceVariantGetType variant_get_type;
static NRExtensionInterfaceClassdbConstructObject2 construct_object;
static NRExtensionInterfaceObjectSetInstance object_set_instance;
static NRExtensionInterfaceClassdbRegisterExtensionClass6 register_class;
static NRExtensionInterfaceClassdbRegisterExtensionClassMethod register_method;
static NRExtensionInterfaceClassdbRegisterExtensionClassProperty register_property;
static NRExtensionInterfaceClassdbRegisterExtensionClassSignal register_signal;
static NRExtensionInterfaceClassdbUnregisterExtensionClass unregister_class;

static NRExtensionPtrDestructor string_name_destroy;
static NRExtensionPtrDestructor string_destroy;
static NRExtensionVariantFromTypeConstructorFunc variant_from_int;
static NRExtensionTypeFromVariantConstructorFunc int_from_variant;

static NameStorage class_name;
static NameStorage parent_name;
static NameStorage empty_name;
static NameStorage add_name;
static NameStorage set_value_name;
static NameStorage get_value_name;
static NameStorage value_name;
static NameStorage amount_name;
static NameStorage signal_name;
static NameStorage empty_string;

typedef struct {
	int64_t value;
} Counter;

static NRExtensionObjectPtr counter_create(void *p_class_userdata, NRExtensionBool p_notify_postinitialize) {
	(void)p_class_userdata;
	(void)p_notify_postinitialize;
	NRExtensionObjectPtr object = construct_object(&parent_name);
	Counter *counter = (Counter *)mem_alloc(sizeof(Counter));
	counter->value = 0;
	object_set_instance(object, &class_name, counter);
	return object;
}

static void counter_free(void *p_class_userdata, NRExtensionClassInstancePtr p_instance) {
	(void)p_class_userdata;
	mem_free(p_instance);
}

/* A reload gives every living object fresh instance data; the engine writes
 * the saved property values back afterwards. */
static NRExtensionClassInstancePtr counter_recreate(void *p_class_userdata, NRExtensionObjectPtr p_object) {
	(void)p_class_userdata;
	Counter *counter = (Counter *)mem_alloc(sizeof(Counter));
	counter->value = 0;
	object_set_instance(p_object, &class_name, counter);
	return counter;
}

static int check_int_args(const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_count, NRExtensionInt p_expected, NRExtensionCallError *r_error) {
	if (p_count != p_expected) {
		r_error->error = p_count < p_expected ? NREXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS : NREXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error->expected = (int32_t)p_expected;
		return 0;
	}
	for (NRExtensionInt i = 0; i < p_count; i++) {
		if (variant_get_type(p_args[i]) != NREXTENSION_VARIANT_TYPE_INT) {
			r_error->error = NREXTENSION_CALL_ERROR_INVALID_ARGUMENT;
			r_error->argument = (int32_t)i;
			r_error->expected = NREXTENSION_VARIANT_TYPE_INT;
			return 0;
		}
	}
	r_error->error = NREXTENSION_CALL_OK;
	return 1;
}

static int64_t arg_int(const NRExtensionConstVariantPtr *p_args, int p_index) {
	int64_t value = 0;
	int_from_variant(&value, (NRExtensionVariantPtr)p_args[p_index]);
	return value;
}

/* add(amount) adds to the counter and answers the new value. */
static void add_call(void *p_method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error) {
	(void)p_method_userdata;
	if (!check_int_args(p_args, p_count, 1, r_error)) {
		return;
	}
	Counter *counter = (Counter *)p_instance;
	counter->value += arg_int(p_args, 0);
	variant_from_int(r_return, &counter->value);
}

static void add_ptrcall(void *p_method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	(void)p_method_userdata;
	Counter *counter = (Counter *)p_instance;
	counter->value += *(const int64_t *)p_args[0];
	*(int64_t *)r_ret = counter->value;
}

static void set_value_call(void *p_method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error) {
	(void)p_method_userdata;
	(void)r_return;
	if (!check_int_args(p_args, p_count, 1, r_error)) {
		return;
	}
	((Counter *)p_instance)->value = arg_int(p_args, 0);
}

static void set_value_ptrcall(void *p_method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	(void)p_method_userdata;
	(void)r_ret;
	((Counter *)p_instance)->value = *(const int64_t *)p_args[0];
}

static void get_value_call(void *p_method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error) {
	(void)p_method_userdata;
	if (!check_int_args(p_args, p_count, 0, r_error)) {
		return;
	}
	variant_from_int(r_return, &((Counter *)p_instance)->value);
}

static void get_value_ptrcall(void *p_method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	(void)p_method_userdata;
	(void)p_args;
	*(int64_t *)r_ret = ((Counter *)p_instance)->value;
}

static NRExtensionPropertyInfo int_info(NameStorage *p_name) {
	NRExtensionPropertyInfo info;
	memset(&info, 0, sizeof(info));
	info.type = NREXTENSION_VARIANT_TYPE_INT;
	info.name = p_name;
	info.class_name = &empty_name;
	info.hint = 0;
	info.hint_string = &empty_string;
	info.usage = 6; /* Stored and shown in the editor. */
	return info;
}

static void register_counter_method(NameStorage *p_name, NRExtensionClassMethodCall p_call, NRExtensionClassMethodPtrCall p_ptrcall, int p_has_return, NRExtensionPropertyInfo *p_arg) {
	NRExtensionPropertyInfo return_info = int_info(&empty_name);
	NRExtensionClassMethodArgumentMetadata return_metadata = NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64;
	NRExtensionClassMethodArgumentMetadata arg_metadata = NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64;

	NRExtensionClassMethodInfo info;
	memset(&info, 0, sizeof(info));
	info.name = p_name;
	info.call_func = p_call;
	info.ptrcall_func = p_ptrcall;
	info.method_flags = NREXTENSION_METHOD_FLAGS_DEFAULT;
	info.has_return_value = (NRExtensionBool)p_has_return;
	info.return_value_info = p_has_return ? &return_info : NULL;
	info.return_value_metadata = return_metadata;
	info.argument_count = p_arg ? 1 : 0;
	info.arguments_info = p_arg;
	info.arguments_metadata = p_arg ? &arg_metadata : NULL;
	register_method(library, &class_name, &info);
}

static void make_names(void) {
	string_name_new(&class_name, "FixtureCounter");
	string_name_new(&parent_name, "Object");
	string_name_new(&empty_name, "");
	string_name_new(&add_name, "add");
	string_name_new(&set_value_name, "set_value");
	string_name_new(&get_value_name, "get_value");
	string_name_new(&value_name, "value");
	string_name_new(&amount_name, "amount");
	string_name_new(&signal_name, "value_changed");
	string_new(&empty_string, "");
}

static void free_names(void) {
	NameStorage *names[] = { &class_name, &parent_name, &empty_name, &add_name, &set_value_name, &get_value_name, &value_name, &amount_name, &signal_name };
	for (size_t i = 0; i < sizeof(names) / sizeof(names[0]); i++) {
		string_name_destroy(names[i]);
	}
	string_destroy(&empty_string);
}

static void initialize_level(void *p_userdata, NRExtensionInitializationLevel p_level) {
	(void)p_userdata;
	if (p_level != NREXTENSION_INITIALIZATION_SCENE) {
		return;
	}
	make_names();

	NRExtensionClassCreationInfo6 info;
	memset(&info, 0, sizeof(info));
	info.is_exposed = 1;
	info.create_instance_func = counter_create;
	info.free_instance_func = counter_free;
	info.recreate_instance_func = counter_recreate;
	register_class(library, &class_name, &parent_name, &info);

	NRExtensionPropertyInfo amount = int_info(&amount_name);
	register_counter_method(&add_name, add_call, add_ptrcall, 1, &amount);
	NRExtensionPropertyInfo value_arg = int_info(&value_name);
	register_counter_method(&set_value_name, set_value_call, set_value_ptrcall, 0, &value_arg);
	register_counter_method(&get_value_name, get_value_call, get_value_ptrcall, 1, NULL);

	NRExtensionPropertyInfo value_property = int_info(&value_name);
	register_property(library, &class_name, &value_property, &set_value_name, &get_value_name);

	NRExtensionPropertyInfo signal_arg = int_info(&value_name);
	register_signal(library, &class_name, &signal_name, &signal_arg, 1);
}

static void deinitialize_level(void *p_userdata, NRExtensionInitializationLevel p_level) {
	(void)p_userdata;
	if (p_level != NREXTENSION_INITIALIZATION_SCENE) {
		return;
	}
	unregister_class(library, &class_name);
	free_names();
}

#define LOOKUP(m_var, m_type, m_name)           \
	m_var = (m_type)p_get_proc_address(m_name); \
	if (!m_var) {                               \
		return 0;                               \
	}

FIXTURE_EXPORT NRExtensionBool fixture_counter_init(NRExtensionInterfaceGetProcAddress p_get_proc_address, NRExtensionClassLibraryPtr p_library, NRExtensionInitialization *r_initialization) {
	library = p_library;

	LOOKUP(mem_alloc, NRExtensionInterfaceMemAlloc, "mem_alloc");
	LOOKUP(mem_free, NRExtensionInterfaceMemFree, "mem_free");
	LOOKUP(string_name_new, NRExtensionInterfaceStringNameNewWithUtf8Chars, "string_name_new_with_utf8_chars");
	LOOKUP(string_new, NRExtensionInterfaceStringNewWithUtf8Chars, "string_new_with_utf8_chars");
	LOOKUP(get_ptr_destructor, NRExtensionInterfaceVariantGetPtrDestructor, "variant_get_ptr_destructor");
	LOOKUP(get_from_type, NRExtensionInterfaceGetVariantFromTypeConstructor, "get_variant_from_type_constructor");
	LOOKUP(get_to_type, NRExtensionInterfaceGetVariantToTypeConstructor, "get_variant_to_type_constructor");
	LOOKUP(variant_get_type, NRExtensionInterfaceVariantGetType, "variant_get_type");
	LOOKUP(construct_object, NRExtensionInterfaceClassdbConstructObject2, "classdb_construct_object2");
	LOOKUP(object_set_instance, NRExtensionInterfaceObjectSetInstance, "object_set_instance");
	LOOKUP(register_class, NRExtensionInterfaceClassdbRegisterExtensionClass6, "classdb_register_extension_class6");
	LOOKUP(register_method, NRExtensionInterfaceClassdbRegisterExtensionClassMethod, "classdb_register_extension_class_method");
	LOOKUP(register_property, NRExtensionInterfaceClassdbRegisterExtensionClassProperty, "classdb_register_extension_class_property");
	LOOKUP(register_signal, NRExtensionInterfaceClassdbRegisterExtensionClassSignal, "classdb_register_extension_class_signal");
	LOOKUP(unregister_class, NRExtensionInterfaceClassdbUnregisterExtensionClass, "classdb_unregister_extension_class");

	string_name_destroy = get_ptr_destructor(NREXTENSION_VARIANT_TYPE_STRING_NAME);
	string_destroy = get_ptr_destructor(NREXTENSION_VARIANT_TYPE_STRING);
	variant_from_int = get_from_type(NREXTENSION_VARIANT_TYPE_INT);
	int_from_variant = get_to_type(NREXTENSION_VARIANT_TYPE_INT);

	r_initialization->minimum_initialization_level = NREXTENSION_INITIALIZATION_SCENE;
	r_initialization->userdata = NULL;
	r_initialization->initialize = initialize_level;
	r_initialization->deinitialize = deinitialize_level;
	return 1;
}

/* An entry function that refuses to initialize. */
FIXTURE_EXPORT NRExtensionBool fixture_counter_refuse(NRExtensionInterfaceGetProcAddress p_get_proc_address, NRExtensionClassLibraryPtr p_library, NRExtensionInitialization *r_initialization) {
	(void)p_get_proc_address;
	(void)p_library;
	(void)r_initialization;
	return 0;
}
