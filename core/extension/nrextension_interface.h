/**************************************************************************/
/*  nrextension_interface.h                                               */
/*                        This file is part of the                        */
/*                              NIVRA ENGINE                              */
/**************************************************************************/
/* The C interface through which native extensions reach the engine.      */
/* Extensions compile against this header; the engine hands them a lookup */
/* function that gives each interface function by the name it has here.  */
/**************************************************************************/

#pragma once

/* This is a C class header, you can copy it and use it directly in your own binders.
 * Together with the `extension_api.json` file, you should be able to generate any binder.
 */

#ifndef __cplusplus
#include <stddef.h>
#include <stdint.h>

typedef uint32_t char32_t;
typedef uint16_t char16_t;
#else
#include <cstddef>
#include <cstdint>

extern "C" {
#endif

/* The Variant types, numbered as the engine numbers them. */
typedef enum {
	NREXTENSION_VARIANT_TYPE_NIL = 0,
	NREXTENSION_VARIANT_TYPE_BOOL = 1,
	NREXTENSION_VARIANT_TYPE_INT = 2,
	NREXTENSION_VARIANT_TYPE_FLOAT = 3,
	NREXTENSION_VARIANT_TYPE_STRING = 4,
	NREXTENSION_VARIANT_TYPE_VECTOR2 = 5,
	NREXTENSION_VARIANT_TYPE_VECTOR2I = 6,
	NREXTENSION_VARIANT_TYPE_RECT2 = 7,
	NREXTENSION_VARIANT_TYPE_RECT2I = 8,
	NREXTENSION_VARIANT_TYPE_VECTOR3 = 9,
	NREXTENSION_VARIANT_TYPE_VECTOR3I = 10,
	NREXTENSION_VARIANT_TYPE_TRANSFORM2D = 11,
	NREXTENSION_VARIANT_TYPE_VECTOR4 = 12,
	NREXTENSION_VARIANT_TYPE_VECTOR4I = 13,
	NREXTENSION_VARIANT_TYPE_PLANE = 14,
	NREXTENSION_VARIANT_TYPE_QUATERNION = 15,
	NREXTENSION_VARIANT_TYPE_AABB = 16,
	NREXTENSION_VARIANT_TYPE_BASIS = 17,
	NREXTENSION_VARIANT_TYPE_TRANSFORM3D = 18,
	NREXTENSION_VARIANT_TYPE_PROJECTION = 19,
	NREXTENSION_VARIANT_TYPE_COLOR = 20,
	NREXTENSION_VARIANT_TYPE_STRING_NAME = 21,
	NREXTENSION_VARIANT_TYPE_NODE_PATH = 22,
	NREXTENSION_VARIANT_TYPE_RID = 23,
	NREXTENSION_VARIANT_TYPE_OBJECT = 24,
	NREXTENSION_VARIANT_TYPE_CALLABLE = 25,
	NREXTENSION_VARIANT_TYPE_SIGNAL = 26,
	NREXTENSION_VARIANT_TYPE_DICTIONARY = 27,
	NREXTENSION_VARIANT_TYPE_ARRAY = 28,
	NREXTENSION_VARIANT_TYPE_PACKED_BYTE_ARRAY = 29,
	NREXTENSION_VARIANT_TYPE_PACKED_INT32_ARRAY = 30,
	NREXTENSION_VARIANT_TYPE_PACKED_INT64_ARRAY = 31,
	NREXTENSION_VARIANT_TYPE_PACKED_FLOAT32_ARRAY = 32,
	NREXTENSION_VARIANT_TYPE_PACKED_FLOAT64_ARRAY = 33,
	NREXTENSION_VARIANT_TYPE_PACKED_STRING_ARRAY = 34,
	NREXTENSION_VARIANT_TYPE_PACKED_VECTOR2_ARRAY = 35,
	NREXTENSION_VARIANT_TYPE_PACKED_VECTOR3_ARRAY = 36,
	NREXTENSION_VARIANT_TYPE_PACKED_COLOR_ARRAY = 37,
	NREXTENSION_VARIANT_TYPE_PACKED_VECTOR4_ARRAY = 38,
	NREXTENSION_VARIANT_TYPE_VARIANT_MAX = 39,
} NRExtensionVariantType;

/* The operators that the engine evaluates on Variants. */
typedef enum {
	/* Comparison operators. */
	NREXTENSION_VARIANT_OP_EQUAL = 0,
	NREXTENSION_VARIANT_OP_NOT_EQUAL = 1,
	NREXTENSION_VARIANT_OP_LESS = 2,
	NREXTENSION_VARIANT_OP_LESS_EQUAL = 3,
	NREXTENSION_VARIANT_OP_GREATER = 4,
	NREXTENSION_VARIANT_OP_GREATER_EQUAL = 5,
	/* Mathematical operators. */
	NREXTENSION_VARIANT_OP_ADD = 6,
	NREXTENSION_VARIANT_OP_SUBTRACT = 7,
	NREXTENSION_VARIANT_OP_MULTIPLY = 8,
	NREXTENSION_VARIANT_OP_DIVIDE = 9,
	NREXTENSION_VARIANT_OP_NEGATE = 10,
	NREXTENSION_VARIANT_OP_POSITIVE = 11,
	NREXTENSION_VARIANT_OP_MODULE = 12,
	NREXTENSION_VARIANT_OP_POWER = 13,
	/* Bitwise operators. */
	NREXTENSION_VARIANT_OP_SHIFT_LEFT = 14,
	NREXTENSION_VARIANT_OP_SHIFT_RIGHT = 15,
	NREXTENSION_VARIANT_OP_BIT_AND = 16,
	NREXTENSION_VARIANT_OP_BIT_OR = 17,
	NREXTENSION_VARIANT_OP_BIT_XOR = 18,
	NREXTENSION_VARIANT_OP_BIT_NEGATE = 19,
	/* Logical operators. */
	NREXTENSION_VARIANT_OP_AND = 20,
	NREXTENSION_VARIANT_OP_OR = 21,
	NREXTENSION_VARIANT_OP_XOR = 22,
	NREXTENSION_VARIANT_OP_NOT = 23,
	/* Containment operator. */
	NREXTENSION_VARIANT_OP_IN = 24,
	NREXTENSION_VARIANT_OP_MAX = 25,
} NRExtensionVariantOperator;

/* A pointer to a Variant. */
typedef void *NRExtensionVariantPtr;
/* A read-only pointer to a Variant. */
typedef const void *NRExtensionConstVariantPtr;
/* Storage in which the engine constructs a Variant without reading or releasing what was there. */
typedef void *NRExtensionUninitializedVariantPtr;
typedef void *NRExtensionStringNamePtr;
typedef const void *NRExtensionConstStringNamePtr;
typedef void *NRExtensionUninitializedStringNamePtr;
typedef void *NRExtensionStringPtr;
typedef const void *NRExtensionConstStringPtr;
typedef void *NRExtensionUninitializedStringPtr;
typedef void *NRExtensionObjectPtr;
typedef const void *NRExtensionConstObjectPtr;
typedef void *NRExtensionUninitializedObjectPtr;
/* A pointer to a value of the built-in type named by a neighbouring argument. */
typedef void *NRExtensionTypePtr;
/* A read-only pointer to a value of the built-in type named by a neighbouring argument. */
typedef const void *NRExtensionConstTypePtr;
/* Storage in which the engine constructs a value of the built-in type named by a neighbouring argument without reading or releasing what was there. */
typedef void *NRExtensionUninitializedTypePtr;
typedef int64_t NRExtensionInt;
/* Zero is false, one is true. */
typedef uint8_t NRExtensionBool;
/* The id of an engine object; 0 is no object. */
typedef uint64_t NRObjectInstanceID;
/* A method of an engine class, as the class database hands it out. */
typedef const void *NRExtensionMethodBindPtr;
/* A pointer to a reference handle, which holds a reference-counted object or nothing. */
typedef void *NRExtensionRefPtr;
typedef const void *NRExtensionConstRefPtr;
/* Why a dynamic call failed. */
typedef enum {
	NREXTENSION_CALL_OK = 0,
	NREXTENSION_CALL_ERROR_INVALID_METHOD = 1,
	/* `expected` holds the Variant type that was wanted. */
	NREXTENSION_CALL_ERROR_INVALID_ARGUMENT = 2,
	/* `expected` holds the highest accepted count. */
	NREXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS = 3,
	/* `expected` holds the lowest accepted count. */
	NREXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS = 4,
	NREXTENSION_CALL_ERROR_INSTANCE_IS_NULL = 5,
	/* A method that changes its object was called through a const call. */
	NREXTENSION_CALL_ERROR_METHOD_NOT_CONST = 6,
} NRExtensionCallErrorType;

/* The outcome of a dynamic call. */
typedef struct {
	NRExtensionCallErrorType error;
	/* The index of the offending argument. */
	int32_t argument;
	/* The expected Variant type or argument count. */
	int32_t expected;
} NRExtensionCallError;

typedef void (*NRExtensionVariantFromTypeConstructorFunc)(NRExtensionUninitializedVariantPtr, NRExtensionTypePtr);
typedef void (*NRExtensionTypeFromVariantConstructorFunc)(NRExtensionUninitializedTypePtr, NRExtensionVariantPtr);
typedef void *(*NRExtensionVariantGetInternalPtrFunc)(NRExtensionVariantPtr);
typedef void (*NRExtensionPtrOperatorEvaluator)(NRExtensionConstTypePtr p_left, NRExtensionConstTypePtr p_right, NRExtensionTypePtr r_result);
typedef void (*NRExtensionPtrBuiltInMethod)(NRExtensionTypePtr p_base, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_return, int p_argument_count);
typedef void (*NRExtensionPtrConstructor)(NRExtensionUninitializedTypePtr p_base, const NRExtensionConstTypePtr *p_args);
typedef void (*NRExtensionPtrDestructor)(NRExtensionTypePtr p_base);
typedef void (*NRExtensionPtrSetter)(NRExtensionTypePtr p_base, NRExtensionConstTypePtr p_value);
typedef void (*NRExtensionPtrGetter)(NRExtensionConstTypePtr p_base, NRExtensionTypePtr r_value);
typedef void (*NRExtensionPtrIndexedSetter)(NRExtensionTypePtr p_base, NRExtensionInt p_index, NRExtensionConstTypePtr p_value);
typedef void (*NRExtensionPtrIndexedGetter)(NRExtensionConstTypePtr p_base, NRExtensionInt p_index, NRExtensionTypePtr r_value);
typedef void (*NRExtensionPtrKeyedSetter)(NRExtensionTypePtr p_base, NRExtensionConstTypePtr p_key, NRExtensionConstTypePtr p_value);
typedef void (*NRExtensionPtrKeyedGetter)(NRExtensionConstTypePtr p_base, NRExtensionConstTypePtr p_key, NRExtensionTypePtr r_value);
typedef uint32_t (*NRExtensionPtrKeyedChecker)(NRExtensionConstVariantPtr p_base, NRExtensionConstVariantPtr p_key);
typedef void (*NRExtensionPtrUtilityFunction)(NRExtensionTypePtr r_return, const NRExtensionConstTypePtr *p_args, int p_argument_count);
typedef NRExtensionObjectPtr (*NRExtensionClassConstructor)(void);
typedef void *(*NRExtensionInstanceBindingCreateCallback)(void *p_token, void *p_instance);
typedef void (*NRExtensionInstanceBindingFreeCallback)(void *p_token, void *p_instance, void *p_binding);
typedef NRExtensionBool (*NRExtensionInstanceBindingReferenceCallback)(void *p_token, void *p_binding, NRExtensionBool p_reference);
/* How an object makes, frees and counts references on the binding of one language binding. */
typedef struct {
	NRExtensionInstanceBindingCreateCallback create_callback;
	NRExtensionInstanceBindingFreeCallback free_callback;
	NRExtensionInstanceBindingReferenceCallback reference_callback;
} NRExtensionInstanceBindingCallbacks;

/* The extension's own data for one object of an extension class. */
typedef void *NRExtensionClassInstancePtr;
/* A property, argument or return value description. */
typedef struct {
	NRExtensionVariantType type;
	NRExtensionStringNamePtr name;
	NRExtensionStringNamePtr class_name;
	/* A property hint value; the hints are listed in `extension_api.json`. */
	uint32_t hint;
	NRExtensionStringPtr hint_string;
	/* Property usage bits; the flags are listed in `extension_api.json`. */
	uint32_t usage;
} NRExtensionPropertyInfo;

/* A method description, as script instances list their methods. */
typedef struct {
	NRExtensionStringNamePtr name;
	NRExtensionPropertyInfo return_value;
	/* Bits of `NRExtensionClassMethodFlags`. */
	uint32_t flags;
	int32_t id;
	/* The number of records in `arguments`. */
	uint32_t argument_count;
	NRExtensionPropertyInfo *arguments;
	/* The number of values in `default_arguments`. */
	uint32_t default_argument_count;
	NRExtensionVariantPtr *default_arguments;
} NRExtensionMethodInfo;

typedef NRExtensionBool (*NRExtensionClassSet)(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionConstVariantPtr p_value);
typedef NRExtensionBool (*NRExtensionClassGet)(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionVariantPtr r_ret);
typedef uint64_t (*NRExtensionClassGetRID)(NRExtensionClassInstancePtr p_instance);
typedef const NRExtensionPropertyInfo *(*NRExtensionClassGetPropertyList)(NRExtensionClassInstancePtr p_instance, uint32_t *r_count);
typedef void (*NRExtensionClassFreePropertyList)(NRExtensionClassInstancePtr p_instance, const NRExtensionPropertyInfo *p_list); /* Deprecated in Nivra 4.3. Use `NRExtensionClassFreePropertyList2` instead. */
typedef void (*NRExtensionClassFreePropertyList2)(NRExtensionClassInstancePtr p_instance, const NRExtensionPropertyInfo *p_list, uint32_t p_count);
typedef NRExtensionBool (*NRExtensionClassPropertyCanRevert)(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name);
typedef NRExtensionBool (*NRExtensionClassPropertyGetRevert)(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionVariantPtr r_ret);
typedef NRExtensionBool (*NRExtensionClassValidateProperty)(NRExtensionClassInstancePtr p_instance, NRExtensionPropertyInfo *p_property);
typedef void (*NRExtensionClassNotification)(NRExtensionClassInstancePtr p_instance, int32_t p_what); /* Deprecated in Nivra 4.2. Use `NRExtensionClassNotification2` instead. */
typedef void (*NRExtensionClassNotification2)(NRExtensionClassInstancePtr p_instance, int32_t p_what, NRExtensionBool p_reversed);
typedef void (*NRExtensionClassToString)(NRExtensionClassInstancePtr p_instance, NRExtensionBool *r_is_valid, NRExtensionStringPtr p_out);
typedef void (*NRExtensionClassReference)(NRExtensionClassInstancePtr p_instance);
typedef void (*NRExtensionClassUnreference)(NRExtensionClassInstancePtr p_instance);
typedef void (*NRExtensionClassCallVirtual)(NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret);
typedef NRExtensionObjectPtr (*NRExtensionClassCreateInstance)(void *p_class_userdata); /* Deprecated in Nivra 4.4. Use `NRExtensionClassCreateInstance3` instead. */
typedef NRExtensionObjectPtr (*NRExtensionClassCreateInstance2)(void *p_class_userdata, NRExtensionBool p_notify_postinitialize); /* Deprecated in Nivra 4.7. Use `NRExtensionClassCreateInstance3` instead. */
typedef NRExtensionObjectPtr (*NRExtensionClassCreateInstance3)(void *p_class_userdata, NRExtensionBool p_notify_postinitialize);
typedef void (*NRExtensionClassFreeInstance)(void *p_class_userdata, NRExtensionClassInstancePtr p_instance);
typedef NRExtensionClassInstancePtr (*NRExtensionClassRecreateInstance)(void *p_class_userdata, NRExtensionObjectPtr p_object);
typedef NRExtensionClassCallVirtual (*NRExtensionClassGetVirtual)(void *p_class_userdata, NRExtensionConstStringNamePtr p_name); /* Deprecated in Nivra 4.4. Use `NRExtensionClassGetVirtual2` instead. */
typedef NRExtensionClassCallVirtual (*NRExtensionClassGetVirtual2)(void *p_class_userdata, NRExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void *(*NRExtensionClassGetVirtualCallData)(void *p_class_userdata, NRExtensionConstStringNamePtr p_name); /* Deprecated in Nivra 4.4. Use `NRExtensionClassGetVirtualCallData2` instead. */
typedef void *(*NRExtensionClassGetVirtualCallData2)(void *p_class_userdata, NRExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void (*NRExtensionClassCallVirtualWithData)(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, void *p_virtual_call_userdata, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret);
typedef void (*NRExtensionEditorGetClassesUsedCallback)(NRExtensionTypePtr p_packed_string_array);
typedef struct {
	NRExtensionBool is_virtual;
	NRExtensionBool is_abstract;
	NRExtensionClassSet set_func;
	NRExtensionClassGet get_func;
	NRExtensionClassGetPropertyList get_property_list_func;
	NRExtensionClassFreePropertyList free_property_list_func;
	NRExtensionClassPropertyCanRevert property_can_revert_func;
	NRExtensionClassPropertyGetRevert property_get_revert_func;
	NRExtensionClassNotification notification_func;
	NRExtensionClassToString to_string_func;
	NRExtensionClassReference reference_func;
	NRExtensionClassUnreference unreference_func;
	/* Mandatory unless the class is virtual or abstract. */
	NRExtensionClassCreateInstance create_instance_func;
	/* Mandatory. */
	NRExtensionClassFreeInstance free_instance_func;
	/* Answers, for a virtual method name and signature hash, the function that implements it, or null. */
	NRExtensionClassGetVirtual get_virtual_func;
	NRExtensionClassGetRID get_rid_func;
	/* Handed back to the class callbacks that take class user data. */
	void *class_userdata;
} NRExtensionClassCreationInfo; /* Deprecated in Nivra 4.2. Use `NRExtensionClassCreationInfo6` instead. */

typedef struct {
	NRExtensionBool is_virtual;
	NRExtensionBool is_abstract;
	NRExtensionBool is_exposed;
	NRExtensionClassSet set_func;
	NRExtensionClassGet get_func;
	NRExtensionClassGetPropertyList get_property_list_func;
	NRExtensionClassFreePropertyList free_property_list_func;
	NRExtensionClassPropertyCanRevert property_can_revert_func;
	NRExtensionClassPropertyGetRevert property_get_revert_func;
	NRExtensionClassValidateProperty validate_property_func;
	NRExtensionClassNotification2 notification_func;
	NRExtensionClassToString to_string_func;
	NRExtensionClassReference reference_func;
	NRExtensionClassUnreference unreference_func;
	/* Mandatory unless the class is virtual or abstract. */
	NRExtensionClassCreateInstance create_instance_func;
	/* Mandatory. */
	NRExtensionClassFreeInstance free_instance_func;
	NRExtensionClassRecreateInstance recreate_instance_func;
	/* Answers, for a virtual method name and signature hash, the function that implements it, or null. */
	NRExtensionClassGetVirtual get_virtual_func;
	NRExtensionClassGetVirtualCallData get_virtual_call_data_func;
	/* Calls a virtual method with the data that `get_virtual_call_data_func` answered. */
	NRExtensionClassCallVirtualWithData call_virtual_with_data_func;
	NRExtensionClassGetRID get_rid_func;
	/* Handed back to the class callbacks that take class user data. */
	void *class_userdata;
} NRExtensionClassCreationInfo2; /* Deprecated in Nivra 4.3. Use `NRExtensionClassCreationInfo6` instead. */

typedef struct {
	NRExtensionBool is_virtual;
	NRExtensionBool is_abstract;
	NRExtensionBool is_exposed;
	NRExtensionBool is_runtime;
	NRExtensionClassSet set_func;
	NRExtensionClassGet get_func;
	NRExtensionClassGetPropertyList get_property_list_func;
	NRExtensionClassFreePropertyList2 free_property_list_func;
	NRExtensionClassPropertyCanRevert property_can_revert_func;
	NRExtensionClassPropertyGetRevert property_get_revert_func;
	NRExtensionClassValidateProperty validate_property_func;
	NRExtensionClassNotification2 notification_func;
	NRExtensionClassToString to_string_func;
	NRExtensionClassReference reference_func;
	NRExtensionClassUnreference unreference_func;
	/* Mandatory unless the class is virtual or abstract. */
	NRExtensionClassCreateInstance create_instance_func;
	/* Mandatory. */
	NRExtensionClassFreeInstance free_instance_func;
	NRExtensionClassRecreateInstance recreate_instance_func;
	/* Answers, for a virtual method name and signature hash, the function that implements it, or null. */
	NRExtensionClassGetVirtual get_virtual_func;
	NRExtensionClassGetVirtualCallData get_virtual_call_data_func;
	/* Calls a virtual method with the data that `get_virtual_call_data_func` answered. */
	NRExtensionClassCallVirtualWithData call_virtual_with_data_func;
	NRExtensionClassGetRID get_rid_func;
	/* Handed back to the class callbacks that take class user data. */
	void *class_userdata;
} NRExtensionClassCreationInfo3; /* Deprecated in Nivra 4.4. Use `NRExtensionClassCreationInfo6` instead. */

typedef struct {
	NRExtensionBool is_virtual;
	NRExtensionBool is_abstract;
	NRExtensionBool is_exposed;
	NRExtensionBool is_runtime;
	NRExtensionConstStringPtr icon_path;
	NRExtensionClassSet set_func;
	NRExtensionClassGet get_func;
	NRExtensionClassGetPropertyList get_property_list_func;
	NRExtensionClassFreePropertyList2 free_property_list_func;
	NRExtensionClassPropertyCanRevert property_can_revert_func;
	NRExtensionClassPropertyGetRevert property_get_revert_func;
	NRExtensionClassValidateProperty validate_property_func;
	NRExtensionClassNotification2 notification_func;
	NRExtensionClassToString to_string_func;
	NRExtensionClassReference reference_func;
	NRExtensionClassUnreference unreference_func;
	/* Mandatory unless the class is virtual or abstract. */
	NRExtensionClassCreateInstance2 create_instance_func;
	/* Mandatory. */
	NRExtensionClassFreeInstance free_instance_func;
	NRExtensionClassRecreateInstance recreate_instance_func;
	/* Answers, for a virtual method name and signature hash, the function that implements it, or null. */
	NRExtensionClassGetVirtual2 get_virtual_func;
	/* The alternative to `get_virtual_func`: answers data for `call_virtual_with_data_func`, or null when the
	 * method is not overridden. The data must stay valid until the extension is deinitialized.
	 */
	NRExtensionClassGetVirtualCallData2 get_virtual_call_data_func;
	/* Calls a virtual method with the data that `get_virtual_call_data_func` answered. */
	NRExtensionClassCallVirtualWithData call_virtual_with_data_func;
	/* Handed back to the class callbacks that take class user data. */
	void *class_userdata;
} NRExtensionClassCreationInfo4; /* Deprecated in Nivra 4.5. Use `NRExtensionClassCreationInfo6` instead. */

typedef NRExtensionClassCreationInfo4 NRExtensionClassCreationInfo5; /* Deprecated in Nivra 4.7. Use `NRExtensionClassCreationInfo6` instead. */
/* How an extension class is made, freed and asked about its properties, notifications and virtual methods. */
typedef struct {
	NRExtensionBool is_virtual;
	NRExtensionBool is_abstract;
	NRExtensionBool is_exposed;
	NRExtensionBool is_runtime;
	NRExtensionConstStringPtr icon_path;
	NRExtensionClassSet set_func;
	NRExtensionClassGet get_func;
	NRExtensionClassGetPropertyList get_property_list_func;
	NRExtensionClassFreePropertyList2 free_property_list_func;
	NRExtensionClassPropertyCanRevert property_can_revert_func;
	NRExtensionClassPropertyGetRevert property_get_revert_func;
	NRExtensionClassValidateProperty validate_property_func;
	NRExtensionClassNotification2 notification_func;
	NRExtensionClassToString to_string_func;
	NRExtensionClassReference reference_func;
	NRExtensionClassUnreference unreference_func;
	/* Mandatory unless the class is virtual or abstract. */
	NRExtensionClassCreateInstance3 create_instance_func;
	/* Mandatory. */
	NRExtensionClassFreeInstance free_instance_func;
	NRExtensionClassRecreateInstance recreate_instance_func;
	/* Answers, for a virtual method name and signature hash, the function that implements it, or null. */
	NRExtensionClassGetVirtual2 get_virtual_func;
	/* The alternative to `get_virtual_func`: answers data for `call_virtual_with_data_func`, or null when the
	 * method is not overridden. The data must stay valid until the extension is deinitialized.
	 */
	NRExtensionClassGetVirtualCallData2 get_virtual_call_data_func;
	/* Calls a virtual method with the data that `get_virtual_call_data_func` answered. */
	NRExtensionClassCallVirtualWithData call_virtual_with_data_func;
	/* Handed back to the class callbacks that take class user data. */
	void *class_userdata;
} NRExtensionClassCreationInfo6;

/* The loaded extension, as the engine hands it to the extension's entry function. */
typedef void *NRExtensionClassLibraryPtr;
typedef enum {
	NREXTENSION_METHOD_FLAG_NORMAL = 1,
	NREXTENSION_METHOD_FLAG_EDITOR = 2,
	NREXTENSION_METHOD_FLAG_CONST = 4,
	NREXTENSION_METHOD_FLAG_VIRTUAL = 8,
	NREXTENSION_METHOD_FLAG_VARARG = 16,
	NREXTENSION_METHOD_FLAG_STATIC = 32,
	NREXTENSION_METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	NREXTENSION_METHOD_FLAGS_DEFAULT = 1,
} NRExtensionClassMethodFlags;

/* How an integer, real or object argument of a method is to be read. */
typedef enum {
	NREXTENSION_METHOD_ARGUMENT_METADATA_NONE = 0,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT8 = 1,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT16 = 2,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT32 = 3,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_INT64 = 4,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT8 = 5,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT16 = 6,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT32 = 7,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_UINT64 = 8,
	NREXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_FLOAT = 9,
	NREXTENSION_METHOD_ARGUMENT_METADATA_REAL_IS_DOUBLE = 10,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_CHAR16 = 11,
	NREXTENSION_METHOD_ARGUMENT_METADATA_INT_IS_CHAR32 = 12,
	NREXTENSION_METHOD_ARGUMENT_METADATA_OBJECT_IS_REQUIRED = 13,
} NRExtensionClassMethodArgumentMetadata;

typedef void (*NRExtensionClassMethodCall)(void *method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error);
typedef void (*NRExtensionClassMethodValidatedCall)(void *method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionVariantPtr r_return);
typedef void (*NRExtensionClassMethodPtrCall)(void *method_userdata, NRExtensionClassInstancePtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret);
/* A method that an extension adds to one of its classes. */
typedef struct {
	NRExtensionStringNamePtr name;
	void *method_userdata;
	NRExtensionClassMethodCall call_func;
	NRExtensionClassMethodPtrCall ptrcall_func;
	/* Bits of `NRExtensionClassMethodFlags`. */
	uint32_t method_flags;
	/* Without a return value, `return_value_info` and `return_value_metadata` are not read. */
	NRExtensionBool has_return_value;
	NRExtensionPropertyInfo *return_value_info;
	NRExtensionClassMethodArgumentMetadata return_value_metadata;
	/* The length of `arguments_info` and of `arguments_metadata`. */
	uint32_t argument_count;
	NRExtensionPropertyInfo *arguments_info;
	NRExtensionClassMethodArgumentMetadata *arguments_metadata;
	/* The length of `default_arguments`, the values of the trailing arguments. */
	uint32_t default_argument_count;
	NRExtensionVariantPtr *default_arguments;
} NRExtensionClassMethodInfo;

/* A script-overridable virtual method that an extension declares for one of its classes. */
typedef struct {
	NRExtensionConstStringNamePtr name;
	/* Bits of `NRExtensionClassMethodFlags`. */
	uint32_t method_flags;
	NRExtensionPropertyInfo return_value;
	NRExtensionClassMethodArgumentMetadata return_value_metadata;
	uint32_t argument_count;
	NRExtensionPropertyInfo *arguments;
	NRExtensionClassMethodArgumentMetadata *arguments_metadata;
} NRExtensionClassVirtualMethodInfo;

typedef void (*NRExtensionCallableCustomCall)(void *callable_userdata, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error);
typedef NRExtensionBool (*NRExtensionCallableCustomIsValid)(void *callable_userdata);
typedef void (*NRExtensionCallableCustomFree)(void *callable_userdata);
typedef uint32_t (*NRExtensionCallableCustomHash)(void *callable_userdata);
typedef NRExtensionBool (*NRExtensionCallableCustomEqual)(void *callable_userdata_a, void *callable_userdata_b);
typedef NRExtensionBool (*NRExtensionCallableCustomLessThan)(void *callable_userdata_a, void *callable_userdata_b);
typedef void (*NRExtensionCallableCustomToString)(void *callable_userdata, NRExtensionBool *r_is_valid, NRExtensionStringPtr r_out);
typedef NRExtensionInt (*NRExtensionCallableCustomGetArgumentCount)(void *callable_userdata, NRExtensionBool *r_is_valid);
/* Describes a callable implemented by an extension. `call_func` and `token` must be set; `token`
 * identifies the extension, for example with its `NRExtensionClassLibraryPtr`. `object_id` names the
 * object the callable belongs to, 0 for a static function.
 *
 * Without `hash_func`, `equal_func` and `less_than_func`, `call_func` and `callable_userdata` together
 * identify the callable. `hash_func` is called once, when the callable is made; `free_func` when the
 * last copy of the callable goes.
 */
typedef struct {
	void *callable_userdata;
	void *token;
	NRObjectInstanceID object_id;
	NRExtensionCallableCustomCall call_func;
	NRExtensionCallableCustomIsValid is_valid_func;
	NRExtensionCallableCustomFree free_func;
	NRExtensionCallableCustomHash hash_func;
	NRExtensionCallableCustomEqual equal_func;
	NRExtensionCallableCustomLessThan less_than_func;
	NRExtensionCallableCustomToString to_string_func;
} NRExtensionCallableCustomInfo; /* Deprecated in Nivra 4.3. Use `NRExtensionCallableCustomInfo2` instead. */

/* Describes a callable implemented by an extension. `call_func` and `token` must be set; `token`
 * identifies the extension, for example with its `NRExtensionClassLibraryPtr`. `object_id` names the
 * object the callable belongs to, 0 for a static function.
 *
 * Without `hash_func`, `equal_func` and `less_than_func`, `call_func` and `callable_userdata` together
 * identify the callable. `hash_func` is called once, when the callable is made; `free_func` when the
 * last copy of the callable goes.
 */
typedef struct {
	void *callable_userdata;
	void *token;
	NRObjectInstanceID object_id;
	NRExtensionCallableCustomCall call_func;
	NRExtensionCallableCustomIsValid is_valid_func;
	NRExtensionCallableCustomFree free_func;
	NRExtensionCallableCustomHash hash_func;
	NRExtensionCallableCustomEqual equal_func;
	NRExtensionCallableCustomLessThan less_than_func;
	NRExtensionCallableCustomToString to_string_func;
	NRExtensionCallableCustomGetArgumentCount get_argument_count_func;
} NRExtensionCallableCustomInfo2;

/* The extension's own data for one script instance. */
typedef void *NRExtensionScriptInstanceDataPtr;
typedef NRExtensionBool (*NRExtensionScriptInstanceSet)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionConstVariantPtr p_value);
typedef NRExtensionBool (*NRExtensionScriptInstanceGet)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionVariantPtr r_ret);
typedef const NRExtensionPropertyInfo *(*NRExtensionScriptInstanceGetPropertyList)(NRExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*NRExtensionScriptInstanceFreePropertyList)(NRExtensionScriptInstanceDataPtr p_instance, const NRExtensionPropertyInfo *p_list); /* Deprecated in Nivra 4.3. Use `NRExtensionScriptInstanceFreePropertyList2` instead. */
typedef void (*NRExtensionScriptInstanceFreePropertyList2)(NRExtensionScriptInstanceDataPtr p_instance, const NRExtensionPropertyInfo *p_list, uint32_t p_count);
typedef NRExtensionBool (*NRExtensionScriptInstanceGetClassCategory)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionPropertyInfo *p_class_category);
typedef NRExtensionVariantType (*NRExtensionScriptInstanceGetPropertyType)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionBool *r_is_valid);
typedef NRExtensionBool (*NRExtensionScriptInstanceValidateProperty)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionPropertyInfo *p_property);
typedef NRExtensionBool (*NRExtensionScriptInstancePropertyCanRevert)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name);
typedef NRExtensionBool (*NRExtensionScriptInstancePropertyGetRevert)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionVariantPtr r_ret);
typedef NRExtensionObjectPtr (*NRExtensionScriptInstanceGetOwner)(NRExtensionScriptInstanceDataPtr p_instance);
typedef void (*NRExtensionScriptInstancePropertyStateAdd)(NRExtensionConstStringNamePtr p_name, NRExtensionConstVariantPtr p_value, void *p_userdata);
typedef void (*NRExtensionScriptInstanceGetPropertyState)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionScriptInstancePropertyStateAdd p_add_func, void *p_userdata);
typedef const NRExtensionMethodInfo *(*NRExtensionScriptInstanceGetMethodList)(NRExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*NRExtensionScriptInstanceFreeMethodList)(NRExtensionScriptInstanceDataPtr p_instance, const NRExtensionMethodInfo *p_list); /* Deprecated in Nivra 4.3. Use `NRExtensionScriptInstanceFreeMethodList2` instead. */
typedef void (*NRExtensionScriptInstanceFreeMethodList2)(NRExtensionScriptInstanceDataPtr p_instance, const NRExtensionMethodInfo *p_list, uint32_t p_count);
typedef NRExtensionBool (*NRExtensionScriptInstanceHasMethod)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name);
typedef NRExtensionInt (*NRExtensionScriptInstanceGetMethodArgumentCount)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionBool *r_is_valid);
typedef void (*NRExtensionScriptInstanceCall)(NRExtensionScriptInstanceDataPtr p_self, NRExtensionConstStringNamePtr p_method, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionVariantPtr r_return, NRExtensionCallError *r_error);
typedef void (*NRExtensionScriptInstanceNotification)(NRExtensionScriptInstanceDataPtr p_instance, int32_t p_what); /* Deprecated in Nivra 4.2. Use `NRExtensionScriptInstanceNotification2` instead. */
typedef void (*NRExtensionScriptInstanceNotification2)(NRExtensionScriptInstanceDataPtr p_instance, int32_t p_what, NRExtensionBool p_reversed);
typedef void (*NRExtensionScriptInstanceToString)(NRExtensionScriptInstanceDataPtr p_instance, NRExtensionBool *r_is_valid, NRExtensionStringPtr r_out);
typedef void (*NRExtensionScriptInstanceRefCountIncremented)(NRExtensionScriptInstanceDataPtr p_instance);
typedef NRExtensionBool (*NRExtensionScriptInstanceRefCountDecremented)(NRExtensionScriptInstanceDataPtr p_instance);
typedef NRExtensionObjectPtr (*NRExtensionScriptInstanceGetScript)(NRExtensionScriptInstanceDataPtr p_instance);
typedef NRExtensionBool (*NRExtensionScriptInstanceIsPlaceholder)(NRExtensionScriptInstanceDataPtr p_instance);
/* A script language registered with the engine. */
typedef void *NRExtensionScriptLanguagePtr;
typedef NRExtensionScriptLanguagePtr (*NRExtensionScriptInstanceGetLanguage)(NRExtensionScriptInstanceDataPtr p_instance);
typedef void (*NRExtensionScriptInstanceFree)(NRExtensionScriptInstanceDataPtr p_instance);
typedef struct {
	NRExtensionScriptInstanceSet set_func;
	NRExtensionScriptInstanceGet get_func;
	NRExtensionScriptInstanceGetPropertyList get_property_list_func;
	NRExtensionScriptInstanceFreePropertyList free_property_list_func;
	NRExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	NRExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	NRExtensionScriptInstanceGetOwner get_owner_func;
	NRExtensionScriptInstanceGetPropertyState get_property_state_func;
	NRExtensionScriptInstanceGetMethodList get_method_list_func;
	NRExtensionScriptInstanceFreeMethodList free_method_list_func;
	NRExtensionScriptInstanceGetPropertyType get_property_type_func;
	NRExtensionScriptInstanceHasMethod has_method_func;
	NRExtensionScriptInstanceCall call_func;
	NRExtensionScriptInstanceNotification notification_func;
	NRExtensionScriptInstanceToString to_string_func;
	NRExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	NRExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	NRExtensionScriptInstanceGetScript get_script_func;
	NRExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	NRExtensionScriptInstanceSet set_fallback_func;
	NRExtensionScriptInstanceGet get_fallback_func;
	NRExtensionScriptInstanceGetLanguage get_language_func;
	NRExtensionScriptInstanceFree free_func;
} NRExtensionScriptInstanceInfo; /* Deprecated in Nivra 4.2. Use `NRExtensionScriptInstanceInfo3` instead. */

typedef struct {
	NRExtensionScriptInstanceSet set_func;
	NRExtensionScriptInstanceGet get_func;
	NRExtensionScriptInstanceGetPropertyList get_property_list_func;
	NRExtensionScriptInstanceFreePropertyList free_property_list_func;
	/* May be null: the category then comes from the script. */
	NRExtensionScriptInstanceGetClassCategory get_class_category_func;
	NRExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	NRExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	NRExtensionScriptInstanceGetOwner get_owner_func;
	NRExtensionScriptInstanceGetPropertyState get_property_state_func;
	NRExtensionScriptInstanceGetMethodList get_method_list_func;
	NRExtensionScriptInstanceFreeMethodList free_method_list_func;
	NRExtensionScriptInstanceGetPropertyType get_property_type_func;
	NRExtensionScriptInstanceValidateProperty validate_property_func;
	NRExtensionScriptInstanceHasMethod has_method_func;
	NRExtensionScriptInstanceCall call_func;
	NRExtensionScriptInstanceNotification2 notification_func;
	NRExtensionScriptInstanceToString to_string_func;
	NRExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	NRExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	NRExtensionScriptInstanceGetScript get_script_func;
	NRExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	NRExtensionScriptInstanceSet set_fallback_func;
	NRExtensionScriptInstanceGet get_fallback_func;
	NRExtensionScriptInstanceGetLanguage get_language_func;
	NRExtensionScriptInstanceFree free_func;
} NRExtensionScriptInstanceInfo2; /* Deprecated in Nivra 4.3. Use `NRExtensionScriptInstanceInfo3` instead. */

/* The callbacks through which the engine reaches a script instance implemented by an extension; every member may be null. */
typedef struct {
	NRExtensionScriptInstanceSet set_func;
	NRExtensionScriptInstanceGet get_func;
	NRExtensionScriptInstanceGetPropertyList get_property_list_func;
	NRExtensionScriptInstanceFreePropertyList2 free_property_list_func;
	/* May be null: the category then comes from the script. */
	NRExtensionScriptInstanceGetClassCategory get_class_category_func;
	NRExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	NRExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	NRExtensionScriptInstanceGetOwner get_owner_func;
	NRExtensionScriptInstanceGetPropertyState get_property_state_func;
	NRExtensionScriptInstanceGetMethodList get_method_list_func;
	NRExtensionScriptInstanceFreeMethodList2 free_method_list_func;
	NRExtensionScriptInstanceGetPropertyType get_property_type_func;
	NRExtensionScriptInstanceValidateProperty validate_property_func;
	NRExtensionScriptInstanceHasMethod has_method_func;
	NRExtensionScriptInstanceGetMethodArgumentCount get_method_argument_count_func;
	NRExtensionScriptInstanceCall call_func;
	NRExtensionScriptInstanceNotification2 notification_func;
	NRExtensionScriptInstanceToString to_string_func;
	NRExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	NRExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	NRExtensionScriptInstanceGetScript get_script_func;
	NRExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	NRExtensionScriptInstanceSet set_fallback_func;
	NRExtensionScriptInstanceGet get_fallback_func;
	NRExtensionScriptInstanceGetLanguage get_language_func;
	NRExtensionScriptInstanceFree free_func;
} NRExtensionScriptInstanceInfo3;

/* A script instance of the engine. */
typedef void *NRExtensionScriptInstancePtr;
typedef void (*NRExtensionWorkerThreadPoolGroupTask)(void *, uint32_t);
typedef void (*NRExtensionWorkerThreadPoolTask)(void *);
/* The stages of the engine's start-up at which an extension is initialized, in order. */
typedef enum {
	NREXTENSION_INITIALIZATION_CORE = 0,
	NREXTENSION_INITIALIZATION_SERVERS = 1,
	NREXTENSION_INITIALIZATION_SCENE = 2,
	NREXTENSION_INITIALIZATION_EDITOR = 3,
	NREXTENSION_MAX_INITIALIZATION_LEVEL = 4,
} NRExtensionInitializationLevel;

typedef void (*NRExtensionInitializeCallback)(void *p_userdata, NRExtensionInitializationLevel p_level);
typedef void (*NRExtensionDeinitializeCallback)(void *p_userdata, NRExtensionInitializationLevel p_level);
/* What the extension's entry function fills in. */
typedef struct {
	/* The first level at which the extension is initialized.
	 * At the core or servers level the extension takes effect only after a restart.
	 */
	NRExtensionInitializationLevel minimum_initialization_level;
	/* Handed back to `initialize` and `deinitialize`. */
	void *userdata;
	/* Called once per level on the way up. */
	NRExtensionInitializeCallback initialize;
	NRExtensionDeinitializeCallback deinitialize;
} NRExtensionInitialization;

/* A function of the interface, before the extension casts it to its real type. */
typedef void (*NRExtensionInterfaceFunctionPtr)(void);
/* The lookup function that the engine hands to every extension: it gives the interface function registered under a name, or null. */
typedef NRExtensionInterfaceFunctionPtr (*NRExtensionInterfaceGetProcAddress)(const char *p_function_name);
/* Each extension library must define a function of this type as its entry symbol.
 *
 * It receives the lookup function of the interface, the library handle that identifies the extension
 * in later calls, and the record to fill in. It returns 1 on success and 0 when the extension cannot
 * be initialized.
 */
typedef NRExtensionBool (*NRExtensionInitializationFunction)(NRExtensionInterfaceGetProcAddress p_get_proc_address, NRExtensionClassLibraryPtr p_library, NRExtensionInitialization *r_initialization);
typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	const char *string;
} NRExtensionNivraVersion; /* Deprecated in Nivra 4.5. Use `NRExtensionNivraVersion2` instead. */

/* The version of the engine that the extension runs in. */
typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	/* One byte per number, major highest: 0x040702 for 4.7.2. */
	uint32_t hex;
	/* The release status, such as "stable" or "beta". */
	const char *status;
	/* The kind of build, such as "official". */
	const char *build;
	/* The revision of the source the build was made from, 40 hexadecimal digits. */
	const char *hash;
	/* The date of that revision in seconds since 1970, or 0 when unknown. */
	uint64_t timestamp;
	/* The whole version as text. */
	const char *string;
} NRExtensionNivraVersion2;

/* Runs when the main loop starts. */
typedef void (*NRExtensionMainLoopStartupCallback)(void);
/* Runs when the main loop ends. */
typedef void (*NRExtensionMainLoopShutdownCallback)(void);
/* Runs once per frame. */
typedef void (*NRExtensionMainLoopFrameCallback)(void);
/* Callbacks of the main loop that an extension may register. */
typedef struct {
	/* Runs once the engine has started completely, before the first frame. */
	NRExtensionMainLoopStartupCallback startup_func;
	/* Runs before the engine shuts down, while everything still stands. */
	NRExtensionMainLoopShutdownCallback shutdown_func;
	/* Runs once per frame, after the process step of the nodes. */
	NRExtensionMainLoopFrameCallback frame_func;
} NRExtensionMainLoopCallbacks;

/**
 * @name get_nivra_version
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.5. Use `get_nivra_version2` instead.
 *
 * Gets the version of the engine that the extension is loaded into.
 *
 * @param r_nivra_version A pointer to the record to fill.
 */
typedef void (*NRExtensionInterfaceGetNivraVersion)(NRExtensionNivraVersion *r_nivra_version);

/**
 * @name get_nivra_version2
 * @since 4.5
 *
 * Gets the version of the engine that the extension is loaded into, with the release status, build, revision and its date.
 *
 * @param r_nivra_version A pointer to the record to fill.
 */
typedef void (*NRExtensionInterfaceGetNivraVersion2)(NRExtensionNivraVersion2 *r_nivra_version);

/**
 * @name mem_alloc
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.6. Does not allow explicitly requesting padding. Use `mem_alloc2` instead.
 *
 * Allocates memory from the engine allocator.
 *
 * @param p_bytes The amount of memory to allocate in bytes.
 *
 * @return A pointer to the allocated memory, or NULL if it can't be allocated.
 */
typedef void *(*NRExtensionInterfaceMemAlloc)(size_t p_bytes);

/**
 * @name mem_realloc
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.6. Does not allow explicitly requesting padding. Use `mem_realloc2` instead.
 *
 * Resizes memory allocated from the engine allocator.
 *
 * @param p_ptr A pointer to the previously allocated memory, or NULL to allocate.
 * @param p_bytes The new size in bytes; 0 releases the memory.
 *
 * @return A pointer to the resized memory, or NULL.
 */
typedef void *(*NRExtensionInterfaceMemRealloc)(void *p_ptr, size_t p_bytes);

/**
 * @name mem_free
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.6. Does not allow explicitly requesting padding. Use `mem_free2` instead.
 *
 * Releases memory allocated from the engine allocator.
 *
 * @param p_ptr A pointer to the previously allocated memory.
 */
typedef void (*NRExtensionInterfaceMemFree)(void *p_ptr);

/**
 * @name mem_alloc2
 * @since 4.6
 *
 * Allocates memory from the engine allocator.
 *
 * @param p_bytes The amount of memory to allocate in bytes.
 * @param p_pad_align Whether the block keeps room for the allocator's header in front of it; release it with the same value.
 *
 * @return A pointer to the allocated memory, or NULL if it can't be allocated.
 */
typedef void *(*NRExtensionInterfaceMemAlloc2)(size_t p_bytes, NRExtensionBool p_pad_align);

/**
 * @name mem_realloc2
 * @since 4.6
 *
 * Resizes memory allocated from the engine allocator.
 *
 * @param p_ptr A pointer to the previously allocated memory, or NULL to allocate.
 * @param p_bytes The new size in bytes; 0 releases the memory.
 * @param p_pad_align The value the block was allocated with.
 *
 * @return A pointer to the resized memory, or NULL.
 */
typedef void *(*NRExtensionInterfaceMemRealloc2)(void *p_ptr, size_t p_bytes, NRExtensionBool p_pad_align);

/**
 * @name mem_free2
 * @since 4.6
 *
 * Releases memory allocated from the engine allocator.
 *
 * @param p_ptr A pointer to the previously allocated memory.
 * @param p_pad_align The value the block was allocated with.
 */
typedef void (*NRExtensionInterfaceMemFree2)(void *p_ptr, NRExtensionBool p_pad_align);

/**
 * @name print_error
 * @since 4.1
 *
 * Reports an error through the engine's error printer.
 *
 * @param p_description The text of the error.
 * @param p_function The function name where the error occurred.
 * @param p_file The file where the error occurred.
 * @param p_line The line where the error occurred.
 * @param p_editor_notify Whether or not to notify the editor.
 */
typedef void (*NRExtensionInterfacePrintError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify);

/**
 * @name print_error_with_message
 * @since 4.1
 *
 * Reports an error with a message through the engine's error printer.
 *
 * @param p_description The text of the error.
 * @param p_message The message that goes with it.
 * @param p_function The function name where the error occurred.
 * @param p_file The file where the error occurred.
 * @param p_line The line where the error occurred.
 * @param p_editor_notify Whether or not to notify the editor.
 */
typedef void (*NRExtensionInterfacePrintErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify);

/**
 * @name print_warning
 * @since 4.1
 *
 * Reports a warning through the engine's error printer.
 *
 * @param p_description The text of the warning.
 * @param p_function The function name where the warning occurred.
 * @param p_file The file where the warning occurred.
 * @param p_line The line where the warning occurred.
 * @param p_editor_notify Whether or not to notify the editor.
 */
typedef void (*NRExtensionInterfacePrintWarning)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify);

/**
 * @name print_warning_with_message
 * @since 4.1
 *
 * Reports a warning with a message through the engine's error printer.
 *
 * @param p_description The text of the warning.
 * @param p_message The message that goes with it.
 * @param p_function The function name where the warning occurred.
 * @param p_file The file where the warning occurred.
 * @param p_line The line where the warning occurred.
 * @param p_editor_notify Whether or not to notify the editor.
 */
typedef void (*NRExtensionInterfacePrintWarningWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify);

/**
 * @name print_script_error
 * @since 4.1
 *
 * Reports a script error through the engine's error printer.
 *
 * @param p_description The text of the script error.
 * @param p_function The function name where the script error occurred.
 * @param p_file The file where the script error occurred.
 * @param p_line The line where the script error occurred.
 * @param p_editor_notify Whether or not to notify the editor.
 */
typedef void (*NRExtensionInterfacePrintScriptError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify);

/**
 * @name print_script_error_with_message
 * @since 4.1
 *
 * Reports a script error with a message through the engine's error printer.
 *
 * @param p_description The text of the script error.
 * @param p_message The message that goes with it.
 * @param p_function The function name where the script error occurred.
 * @param p_file The file where the script error occurred.
 * @param p_line The line where the script error occurred.
 * @param p_editor_notify Whether or not to notify the editor.
 */
typedef void (*NRExtensionInterfacePrintScriptErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, NRExtensionBool p_editor_notify);

/**
 * @name get_native_struct_size
 * @since 4.1
 *
 * Gets the size in bytes of a native structure, one that the engine's API passes by value.
 *
 * @param p_name A pointer to a StringName identifying the structure.
 *
 * @return The size in bytes, or 0 for an unknown structure.
 */
typedef uint64_t (*NRExtensionInterfaceGetNativeStructSize)(NRExtensionConstStringNamePtr p_name);

/**
 * @name variant_new_copy
 * @since 4.1
 *
 * Copies one Variant into another.
 *
 * @param r_dest A pointer to the destination Variant.
 * @param p_src A pointer to the source Variant.
 */
typedef void (*NRExtensionInterfaceVariantNewCopy)(NRExtensionUninitializedVariantPtr r_dest, NRExtensionConstVariantPtr p_src);

/**
 * @name variant_new_nil
 * @since 4.1
 *
 * Creates a new Variant containing nil.
 *
 * @param r_dest A pointer to the destination Variant.
 */
typedef void (*NRExtensionInterfaceVariantNewNil)(NRExtensionUninitializedVariantPtr r_dest);

/**
 * @name variant_destroy
 * @since 4.1
 *
 * Releases what a Variant owns.
 *
 * @param p_self A pointer to the Variant to destroy.
 */
typedef void (*NRExtensionInterfaceVariantDestroy)(NRExtensionVariantPtr p_self);

/**
 * @name variant_call
 * @since 4.1
 *
 * Calls a method on a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param p_method A pointer to a StringName identifying the method.
 * @param p_args A pointer to a C array of Variant.
 * @param p_argument_count The number of arguments.
 * @param r_return A pointer to a Variant which will be assigned the return value.
 * @param r_error A pointer to the structure which will hold error information, or NULL.
 *
 * @see Variant::callp()
 */
typedef void (*NRExtensionInterfaceVariantCall)(NRExtensionVariantPtr p_self, NRExtensionConstStringNamePtr p_method, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionUninitializedVariantPtr r_return, NRExtensionCallError *r_error);

/**
 * @name variant_call_static
 * @since 4.1
 *
 * Calls a static method on a Variant type.
 *
 * @param p_type The Variant type.
 * @param p_method A pointer to a StringName identifying the method.
 * @param p_args A pointer to a C array of Variant.
 * @param p_argument_count The number of arguments.
 * @param r_return A pointer to a Variant which will be assigned the return value.
 * @param r_error A pointer to the structure which will hold error information, or NULL.
 *
 * @see Variant::call_static()
 */
typedef void (*NRExtensionInterfaceVariantCallStatic)(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_method, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionUninitializedVariantPtr r_return, NRExtensionCallError *r_error);

/**
 * @name variant_evaluate
 * @since 4.1
 *
 * Evaluates an operator on two Variants.
 *
 * @param p_op The operator to evaluate.
 * @param p_a The first Variant.
 * @param p_b The second Variant.
 * @param r_return A pointer to Variant which will be assigned the return value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 *
 * @see Variant::evaluate()
 */
typedef void (*NRExtensionInterfaceVariantEvaluate)(NRExtensionVariantOperator p_op, NRExtensionConstVariantPtr p_a, NRExtensionConstVariantPtr p_b, NRExtensionUninitializedVariantPtr r_return, NRExtensionBool *r_valid);

/**
 * @name variant_set
 * @since 4.1
 *
 * Sets a key on a Variant to a value.
 *
 * @param p_self A pointer to the Variant.
 * @param p_key A pointer to a Variant representing the key.
 * @param p_value A pointer to a Variant representing the value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 *
 * @see Variant::set()
 */
typedef void (*NRExtensionInterfaceVariantSet)(NRExtensionVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionConstVariantPtr p_value, NRExtensionBool *r_valid);

/**
 * @name variant_set_named
 * @since 4.1
 *
 * Sets a named key on a Variant to a value.
 *
 * @param p_self A pointer to the Variant.
 * @param p_key A pointer to a StringName representing the key.
 * @param p_value A pointer to a Variant representing the value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 *
 * @see Variant::set_named()
 */
typedef void (*NRExtensionInterfaceVariantSetNamed)(NRExtensionVariantPtr p_self, NRExtensionConstStringNamePtr p_key, NRExtensionConstVariantPtr p_value, NRExtensionBool *r_valid);

/**
 * @name variant_set_keyed
 * @since 4.1
 *
 * Sets a keyed property on a Variant to a value.
 *
 * @param p_self A pointer to the Variant.
 * @param p_key A pointer to a Variant representing the key.
 * @param p_value A pointer to a Variant representing the value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 *
 * @see Variant::set_keyed()
 */
typedef void (*NRExtensionInterfaceVariantSetKeyed)(NRExtensionVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionConstVariantPtr p_value, NRExtensionBool *r_valid);

/**
 * @name variant_set_indexed
 * @since 4.1
 *
 * Sets an index on a Variant to a value.
 *
 * @param p_self A pointer to the Variant.
 * @param p_index The index.
 * @param p_value A pointer to a Variant representing the value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 * @param r_oob A pointer to a boolean which will be set to true if the index is out of bounds.
 */
typedef void (*NRExtensionInterfaceVariantSetIndexed)(NRExtensionVariantPtr p_self, NRExtensionInt p_index, NRExtensionConstVariantPtr p_value, NRExtensionBool *r_valid, NRExtensionBool *r_oob);

/**
 * @name variant_get
 * @since 4.1
 *
 * Gets the value of a key from a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param p_key A pointer to a Variant representing the key.
 * @param r_ret A pointer to a Variant which will be assigned the value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 */
typedef void (*NRExtensionInterfaceVariantGet)(NRExtensionConstVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid);

/**
 * @name variant_get_named
 * @since 4.1
 *
 * Gets the value of a named key from a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param p_key A pointer to a StringName representing the key.
 * @param r_ret A pointer to a Variant which will be assigned the value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 */
typedef void (*NRExtensionInterfaceVariantGetNamed)(NRExtensionConstVariantPtr p_self, NRExtensionConstStringNamePtr p_key, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid);

/**
 * @name variant_get_keyed
 * @since 4.1
 *
 * Gets the value of a keyed property from a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param p_key A pointer to a Variant representing the key.
 * @param r_ret A pointer to a Variant which will be assigned the value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 */
typedef void (*NRExtensionInterfaceVariantGetKeyed)(NRExtensionConstVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid);

/**
 * @name variant_get_indexed
 * @since 4.1
 *
 * Gets the value of an index from a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param p_index The index.
 * @param r_ret A pointer to a Variant which will be assigned the value.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 * @param r_oob A pointer to a boolean which will be set to true if the index is out of bounds.
 */
typedef void (*NRExtensionInterfaceVariantGetIndexed)(NRExtensionConstVariantPtr p_self, NRExtensionInt p_index, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid, NRExtensionBool *r_oob);

/**
 * @name variant_iter_init
 * @since 4.1
 *
 * Initializes an iterator over a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param r_iter A pointer to a Variant which will be assigned the iterator.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 *
 * @return true if the operation is valid; otherwise false.
 *
 * @see Variant::iter_init()
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantIterInit)(NRExtensionConstVariantPtr p_self, NRExtensionUninitializedVariantPtr r_iter, NRExtensionBool *r_valid);

/**
 * @name variant_iter_next
 * @since 4.1
 *
 * Gets the next value for an iterator over a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param r_iter A pointer to a Variant which will be assigned the iterator.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 *
 * @return true if the operation is valid; otherwise false.
 *
 * @see Variant::iter_next()
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantIterNext)(NRExtensionConstVariantPtr p_self, NRExtensionVariantPtr r_iter, NRExtensionBool *r_valid);

/**
 * @name variant_iter_get
 * @since 4.1
 *
 * Gets the value of the element that an iterator designates.
 *
 * @param p_self A pointer to the Variant.
 * @param r_iter A pointer to the iterator.
 * @param r_ret A pointer to a Variant which will be assigned the element.
 * @param r_valid A pointer to a boolean which will be set to false if the operation is invalid.
 *
 * @see Variant::iter_get()
 */
typedef void (*NRExtensionInterfaceVariantIterGet)(NRExtensionConstVariantPtr p_self, NRExtensionVariantPtr r_iter, NRExtensionUninitializedVariantPtr r_ret, NRExtensionBool *r_valid);

/**
 * @name variant_hash
 * @since 4.1
 *
 * Gets the hash of a Variant.
 *
 * @param p_self A pointer to the Variant.
 *
 * @return The hash value, below 2^32.
 *
 * @see Variant::hash()
 */
typedef NRExtensionInt (*NRExtensionInterfaceVariantHash)(NRExtensionConstVariantPtr p_self);

/**
 * @name variant_recursive_hash
 * @since 4.1
 *
 * Gets the recursive hash of a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param p_recursion_count The number of recursive loops so far.
 *
 * @return The hash value, below 2^32.
 *
 * @see Variant::recursive_hash()
 */
typedef NRExtensionInt (*NRExtensionInterfaceVariantRecursiveHash)(NRExtensionConstVariantPtr p_self, NRExtensionInt p_recursion_count);

/**
 * @name variant_hash_compare
 * @since 4.1
 *
 * Compares two Variants as the keys of a hash table are compared.
 *
 * @param p_self A pointer to the Variant.
 * @param p_other A pointer to the other Variant to compare it to.
 *
 * @return true if the Variants are equal as keys; otherwise false.
 *
 * @see Variant::hash_compare()
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantHashCompare)(NRExtensionConstVariantPtr p_self, NRExtensionConstVariantPtr p_other);

/**
 * @name variant_booleanize
 * @since 4.1
 *
 * Converts a Variant to a boolean.
 *
 * @param p_self A pointer to the Variant.
 *
 * @return The boolean value of the Variant.
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantBooleanize)(NRExtensionConstVariantPtr p_self);

/**
 * @name variant_duplicate
 * @since 4.1
 *
 * Duplicates a Variant.
 *
 * @param p_self A pointer to the Variant.
 * @param r_ret A pointer to a Variant to store the duplicated value.
 * @param p_deep Whether or not to duplicate deeply (when supported by the Variant type).
 */
typedef void (*NRExtensionInterfaceVariantDuplicate)(NRExtensionConstVariantPtr p_self, NRExtensionVariantPtr r_ret, NRExtensionBool p_deep);

/**
 * @name variant_stringify
 * @since 4.1
 *
 * Converts a Variant to a string.
 *
 * @param p_self A pointer to the Variant.
 * @param r_ret A pointer to a String to store the resulting value.
 */
typedef void (*NRExtensionInterfaceVariantStringify)(NRExtensionConstVariantPtr p_self, NRExtensionStringPtr r_ret);

/**
 * @name variant_get_type
 * @since 4.1
 *
 * Gets the type of a Variant.
 *
 * @param p_self A pointer to the Variant.
 *
 * @return The variant type.
 */
typedef NRExtensionVariantType (*NRExtensionInterfaceVariantGetType)(NRExtensionConstVariantPtr p_self);

/**
 * @name variant_has_method
 * @since 4.1
 *
 * Checks if a Variant has the given method.
 *
 * @param p_self A pointer to the Variant.
 * @param p_method A pointer to a StringName with the method name.
 *
 * @return true if the Variant has the method; otherwise false.
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantHasMethod)(NRExtensionConstVariantPtr p_self, NRExtensionConstStringNamePtr p_method);

/**
 * @name variant_has_member
 * @since 4.1
 *
 * Checks if a type of Variant has the given member.
 *
 * @param p_type The Variant type.
 * @param p_member A pointer to a StringName with the member name.
 *
 * @return true if the type has the member; otherwise false.
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantHasMember)(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_member);

/**
 * @name variant_has_key
 * @since 4.1
 *
 * Checks if a Variant has a key.
 *
 * @param p_self A pointer to the Variant.
 * @param p_key A pointer to a Variant representing the key.
 * @param r_valid A pointer to a boolean which will be set to false if the key doesn't exist.
 *
 * @return true if the key exists; otherwise false.
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantHasKey)(NRExtensionConstVariantPtr p_self, NRExtensionConstVariantPtr p_key, NRExtensionBool *r_valid);

/**
 * @name variant_get_object_instance_id
 * @since 4.4
 *
 * Gets the id of the object that a Variant of type NREXTENSION_VARIANT_TYPE_OBJECT holds.
 *
 *
 * The id is read from the Variant alone, so it is given even when the object has been freed;
 * `object_get_instance_from_id` tells whether it still lives. Any other type gives 0.
 *
 * @param p_self A pointer to the Variant.
 *
 * @return The instance ID for the contained object.
 */
typedef NRObjectInstanceID (*NRExtensionInterfaceVariantGetObjectInstanceId)(NRExtensionConstVariantPtr p_self);

/**
 * @name variant_get_type_name
 * @since 4.1
 *
 * Gets the name of a Variant type.
 *
 * @param p_type The Variant type.
 * @param r_name A pointer to a String to store the Variant type name.
 */
typedef void (*NRExtensionInterfaceVariantGetTypeName)(NRExtensionVariantType p_type, NRExtensionUninitializedStringPtr r_name);

/**
 * @name variant_get_type_by_name
 * @since 4.7
 *
 * Gets the Variant type whose name is the given text.
 *
 * @param p_type_name A pointer to a String with the type's name, exactly as `variant_get_type_name` gives it.
 *
 * @return The Variant type, or NREXTENSION_VARIANT_TYPE_VARIANT_MAX for an unknown name.
 */
typedef NRExtensionVariantType (*NRExtensionInterfaceVariantGetTypeByName)(NRExtensionConstStringPtr p_type_name);

/**
 * @name variant_can_convert
 * @since 4.1
 *
 * Checks if Variants can be converted from one type to another.
 *
 * @param p_from The Variant type to convert from.
 * @param p_to The Variant type to convert to.
 *
 * @return true if the conversion is possible; otherwise false.
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantCanConvert)(NRExtensionVariantType p_from, NRExtensionVariantType p_to);

/**
 * @name variant_can_convert_strict
 * @since 4.1
 *
 * Checks if Variant can be converted from one type to another using stricter rules.
 *
 * @param p_from The Variant type to convert from.
 * @param p_to The Variant type to convert to.
 *
 * @return true if the conversion is possible; otherwise false.
 */
typedef NRExtensionBool (*NRExtensionInterfaceVariantCanConvertStrict)(NRExtensionVariantType p_from, NRExtensionVariantType p_to);

/**
 * @name get_variant_from_type_constructor
 * @since 4.1
 *
 * Gets a pointer to a function that can create a Variant of the given type from a raw value.
 *
 * @param p_type The Variant type.
 *
 * @return A pointer to a function that can create a Variant of the given type from a raw value.
 */
typedef NRExtensionVariantFromTypeConstructorFunc (*NRExtensionInterfaceGetVariantFromTypeConstructor)(NRExtensionVariantType p_type);

/**
 * @name get_variant_to_type_constructor
 * @since 4.1
 *
 * Gets a pointer to a function that can get the raw value from a Variant of the given type.
 *
 * @param p_type The Variant type.
 *
 * @return A pointer to a function that can get the raw value from a Variant of the given type.
 */
typedef NRExtensionTypeFromVariantConstructorFunc (*NRExtensionInterfaceGetVariantToTypeConstructor)(NRExtensionVariantType p_type);

/**
 * @name variant_get_ptr_internal_getter
 * @since 4.4
 *
 * Provides a function pointer for retrieving a pointer to a variant's internal value.
 *
 * @param p_type The Variant type.
 *
 * @return A function pointer that returns the address of the value inside a Variant of that type.
 */
typedef NRExtensionVariantGetInternalPtrFunc (*NRExtensionInterfaceGetVariantGetInternalPtrFunc)(NRExtensionVariantType p_type);

/**
 * @name variant_get_ptr_operator_evaluator
 * @since 4.1
 *
 * Gets a pointer to a function that can evaluate the given Variant operator on the given Variant types.
 *
 * @param p_operator The variant operator.
 * @param p_type_a The type of the first Variant.
 * @param p_type_b The type of the second Variant.
 *
 * @return A pointer to a function that can evaluate the given Variant operator on the given Variant types, or NULL.
 */
typedef NRExtensionPtrOperatorEvaluator (*NRExtensionInterfaceVariantGetPtrOperatorEvaluator)(NRExtensionVariantOperator p_operator, NRExtensionVariantType p_type_a, NRExtensionVariantType p_type_b);

/**
 * @name variant_get_ptr_builtin_method
 * @since 4.1
 *
 * Gets a pointer to a function that can call a builtin method on a type of Variant.
 *
 * @param p_type The Variant type.
 * @param p_method A pointer to a StringName with the method name.
 * @param p_hash A hash representing the method signature.
 *
 * @return A pointer to a function that can call a builtin method on a type of Variant, or NULL.
 */
typedef NRExtensionPtrBuiltInMethod (*NRExtensionInterfaceVariantGetPtrBuiltinMethod)(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_method, NRExtensionInt p_hash);

/**
 * @name variant_get_ptr_constructor
 * @since 4.1
 *
 * Gets a pointer to a function that can call one of the constructors for a type of Variant.
 *
 * @param p_type The Variant type.
 * @param p_constructor The index of the constructor.
 *
 * @return A pointer to a function that can call one of the constructors for a type of Variant, or NULL.
 */
typedef NRExtensionPtrConstructor (*NRExtensionInterfaceVariantGetPtrConstructor)(NRExtensionVariantType p_type, int32_t p_constructor);

/**
 * @name variant_get_ptr_destructor
 * @since 4.1
 *
 * Gets a pointer to a function than can call the destructor for a type of Variant.
 *
 * @param p_type The Variant type.
 *
 * @return A pointer to a function than can call the destructor for a type of Variant, or NULL.
 */
typedef NRExtensionPtrDestructor (*NRExtensionInterfaceVariantGetPtrDestructor)(NRExtensionVariantType p_type);

/**
 * @name variant_construct
 * @since 4.1
 *
 * Constructs a Variant of the given type, using the first constructor that matches the given arguments.
 *
 * @param p_type The Variant type.
 * @param r_base A pointer to a Variant to store the constructed value.
 * @param p_args A pointer to a C array of Variant pointers representing the arguments for the constructor.
 * @param p_argument_count The number of arguments to pass to the constructor.
 * @param r_error A pointer to the structure which will be updated with error information, or NULL.
 */
typedef void (*NRExtensionInterfaceVariantConstruct)(NRExtensionVariantType p_type, NRExtensionUninitializedVariantPtr r_base, const NRExtensionConstVariantPtr *p_args, int32_t p_argument_count, NRExtensionCallError *r_error);

/**
 * @name variant_get_ptr_setter
 * @since 4.1
 *
 * Gets a pointer to a function that can call a member's setter on the given Variant type.
 *
 * @param p_type The Variant type.
 * @param p_member A pointer to a StringName with the member name.
 *
 * @return A pointer to a function that can call a member's setter on the given Variant type, or NULL.
 */
typedef NRExtensionPtrSetter (*NRExtensionInterfaceVariantGetPtrSetter)(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_member);

/**
 * @name variant_get_ptr_getter
 * @since 4.1
 *
 * Gets a pointer to a function that can call a member's getter on the given Variant type.
 *
 * @param p_type The Variant type.
 * @param p_member A pointer to a StringName with the member name.
 *
 * @return A pointer to a function that can call a member's getter on the given Variant type, or NULL.
 */
typedef NRExtensionPtrGetter (*NRExtensionInterfaceVariantGetPtrGetter)(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_member);

/**
 * @name variant_get_ptr_indexed_setter
 * @since 4.1
 *
 * Gets a pointer to a function that can set an index on the given Variant type.
 *
 * @param p_type The Variant type.
 *
 * @return A pointer to a function that can set an index on the given Variant type, or NULL.
 */
typedef NRExtensionPtrIndexedSetter (*NRExtensionInterfaceVariantGetPtrIndexedSetter)(NRExtensionVariantType p_type);

/**
 * @name variant_get_ptr_indexed_getter
 * @since 4.1
 *
 * Gets a pointer to a function that can get an index on the given Variant type.
 *
 * @param p_type The Variant type.
 *
 * @return A pointer to a function that can get an index on the given Variant type, or NULL.
 */
typedef NRExtensionPtrIndexedGetter (*NRExtensionInterfaceVariantGetPtrIndexedGetter)(NRExtensionVariantType p_type);

/**
 * @name variant_get_ptr_keyed_setter
 * @since 4.1
 *
 * Gets a pointer to a function that can set a key on the given Variant type.
 *
 * @param p_type The Variant type.
 *
 * @return A pointer to a function that can set a key on the given Variant type, or NULL.
 */
typedef NRExtensionPtrKeyedSetter (*NRExtensionInterfaceVariantGetPtrKeyedSetter)(NRExtensionVariantType p_type);

/**
 * @name variant_get_ptr_keyed_getter
 * @since 4.1
 *
 * Gets a pointer to a function that can get a key on the given Variant type.
 *
 * @param p_type The Variant type.
 *
 * @return A pointer to a function that can get a key on the given Variant type, or NULL.
 */
typedef NRExtensionPtrKeyedGetter (*NRExtensionInterfaceVariantGetPtrKeyedGetter)(NRExtensionVariantType p_type);

/**
 * @name variant_get_ptr_keyed_checker
 * @since 4.1
 *
 * Gets a pointer to a function that can check a key on the given Variant type.
 *
 * @param p_type The Variant type.
 *
 * @return A pointer to a function that can check a key on the given Variant type, or NULL.
 */
typedef NRExtensionPtrKeyedChecker (*NRExtensionInterfaceVariantGetPtrKeyedChecker)(NRExtensionVariantType p_type);

/**
 * @name variant_get_constant_value
 * @since 4.1
 *
 * Gets the value of a constant from the given Variant type.
 *
 * @param p_type The Variant type.
 * @param p_constant A pointer to a StringName with the constant name.
 * @param r_ret A pointer to a Variant to store the value.
 */
typedef void (*NRExtensionInterfaceVariantGetConstantValue)(NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_constant, NRExtensionUninitializedVariantPtr r_ret);

/**
 * @name variant_get_ptr_utility_function
 * @since 4.1
 *
 * Gets a pointer to a function that can call a Variant utility function.
 *
 *
 * The hash is checked against the function's signature, zero-extended from 32 bits.
 *
 * @param p_function A pointer to a StringName with the function name.
 * @param p_hash A hash representing the function signature.
 *
 * @return A pointer to a function that can call a Variant utility function, or NULL.
 */
typedef NRExtensionPtrUtilityFunction (*NRExtensionInterfaceVariantGetPtrUtilityFunction)(NRExtensionConstStringNamePtr p_function, NRExtensionInt p_hash);

/**
 * @name string_new_with_latin1_chars
 * @since 4.1
 *
 * Creates a String from a Latin-1 encoded C string.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a Latin-1 encoded C string (null terminated).
 */
typedef void (*NRExtensionInterfaceStringNewWithLatin1Chars)(NRExtensionUninitializedStringPtr r_dest, const char *p_contents);

/**
 * @name string_new_with_utf8_chars
 * @since 4.1
 *
 * Creates a String from a UTF-8 encoded C string.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a UTF-8 encoded C string (null terminated).
 */
typedef void (*NRExtensionInterfaceStringNewWithUtf8Chars)(NRExtensionUninitializedStringPtr r_dest, const char *p_contents);

/**
 * @name string_new_with_utf16_chars
 * @since 4.1
 *
 * Creates a String from a UTF-16 encoded C string.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a UTF-16 (native endianness) encoded C string (null terminated).
 */
typedef void (*NRExtensionInterfaceStringNewWithUtf16Chars)(NRExtensionUninitializedStringPtr r_dest, const char16_t *p_contents);

/**
 * @name string_new_with_utf32_chars
 * @since 4.1
 *
 * Creates a String from a UTF-32 encoded C string.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a UTF-32 encoded C string (null terminated).
 */
typedef void (*NRExtensionInterfaceStringNewWithUtf32Chars)(NRExtensionUninitializedStringPtr r_dest, const char32_t *p_contents);

/**
 * @name string_new_with_wide_chars
 * @since 4.1
 *
 * Creates a String from a wide C string.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a wide encoded C string (null terminated).
 */
typedef void (*NRExtensionInterfaceStringNewWithWideChars)(NRExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents);

/**
 * @name string_new_with_latin1_chars_and_len
 * @since 4.1
 *
 * Creates a String from a Latin-1 encoded C string with the given length.
 *
 *
 * Reading stops early at a null character.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a Latin-1 encoded C string.
 * @param p_size The number of bytes (not code points); a negative value reads up to the terminator.
 */
typedef void (*NRExtensionInterfaceStringNewWithLatin1CharsAndLen)(NRExtensionUninitializedStringPtr r_dest, const char *p_contents, NRExtensionInt p_size);

/**
 * @name string_new_with_utf8_chars_and_len
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.3. Use `string_new_with_utf8_chars_and_len2` instead.
 *
 * Creates a String from a UTF-8 encoded C string with the given length.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a UTF-8 encoded C string.
 * @param p_size The number of bytes (not code points); a negative value reads up to the terminator.
 */
typedef void (*NRExtensionInterfaceStringNewWithUtf8CharsAndLen)(NRExtensionUninitializedStringPtr r_dest, const char *p_contents, NRExtensionInt p_size);

/**
 * @name string_new_with_utf8_chars_and_len2
 * @since 4.3
 *
 * Creates a String from a UTF-8 encoded C string with the given length.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a UTF-8 encoded C string.
 * @param p_size The number of bytes (not code points); a negative value reads up to the terminator.
 *
 * @return Error code signifying if the operation successful.
 */
typedef NRExtensionInt (*NRExtensionInterfaceStringNewWithUtf8CharsAndLen2)(NRExtensionUninitializedStringPtr r_dest, const char *p_contents, NRExtensionInt p_size);

/**
 * @name string_new_with_utf16_chars_and_len
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.3. Use `string_new_with_utf16_chars_and_len2` instead.
 *
 * Creates a String from a UTF-16 encoded C string with the given length.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a UTF-16 encoded C string.
 * @param p_char_count The number of characters (not code points); a negative value reads up to the terminator.
 */
typedef void (*NRExtensionInterfaceStringNewWithUtf16CharsAndLen)(NRExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, NRExtensionInt p_char_count);

/**
 * @name string_new_with_utf16_chars_and_len2
 * @since 4.3
 *
 * Creates a String from a UTF-16 encoded C string with the given length.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a UTF-16 encoded C string.
 * @param p_char_count The number of characters (not code points); a negative value reads up to the terminator.
 * @param p_default_little_endian If true, UTF-16 use little endian.
 *
 * @return Error code signifying if the operation successful.
 */
typedef NRExtensionInt (*NRExtensionInterfaceStringNewWithUtf16CharsAndLen2)(NRExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, NRExtensionInt p_char_count, NRExtensionBool p_default_little_endian);

/**
 * @name string_new_with_utf32_chars_and_len
 * @since 4.1
 *
 * Creates a String from a UTF-32 encoded C string with the given length.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a UTF-32 encoded C string.
 * @param p_char_count The number of characters (not code points); a negative value reads up to the terminator.
 */
typedef void (*NRExtensionInterfaceStringNewWithUtf32CharsAndLen)(NRExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, NRExtensionInt p_char_count);

/**
 * @name string_new_with_wide_chars_and_len
 * @since 4.1
 *
 * Creates a String from a wide C string with the given length.
 *
 * @param r_dest A pointer to a Variant to hold the newly created String.
 * @param p_contents A pointer to a wide encoded C string.
 * @param p_char_count The number of characters (not code points); a negative value reads up to the terminator.
 */
typedef void (*NRExtensionInterfaceStringNewWithWideCharsAndLen)(NRExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, NRExtensionInt p_char_count);

/**
 * @name string_to_latin1_chars
 * @since 4.1
 *
 * Converts a String to a Latin-1 encoded C string.
 *
 *
 * It doesn't write a null terminator.
 *
 * @param p_self A pointer to the String.
 * @param r_text A pointer to the buffer to hold the resulting data. If NULL is passed in, only the length will be computed.
 * @param p_max_write_length The maximum number of characters that can be written to r_text. It has no affect on the return value.
 *
 * @return The resulting encoded string length in characters (not bytes), not including a null terminator.
 */
typedef NRExtensionInt (*NRExtensionInterfaceStringToLatin1Chars)(NRExtensionConstStringPtr p_self, char *r_text, NRExtensionInt p_max_write_length);

/**
 * @name string_to_utf8_chars
 * @since 4.1
 *
 * Converts a String to a UTF-8 encoded C string.
 *
 *
 * It doesn't write a null terminator.
 *
 * @param p_self A pointer to the String.
 * @param r_text A pointer to the buffer to hold the resulting data. If NULL is passed in, only the length will be computed.
 * @param p_max_write_length The maximum number of characters that can be written to r_text. It has no affect on the return value.
 *
 * @return The resulting encoded string length in characters (not bytes), not including a null terminator.
 */
typedef NRExtensionInt (*NRExtensionInterfaceStringToUtf8Chars)(NRExtensionConstStringPtr p_self, char *r_text, NRExtensionInt p_max_write_length);

/**
 * @name string_to_utf16_chars
 * @since 4.1
 *
 * Converts a String to a UTF-16 encoded C string.
 *
 *
 * It doesn't write a null terminator.
 *
 * @param p_self A pointer to the String.
 * @param r_text A pointer to the buffer to hold the resulting data. If NULL is passed in, only the length will be computed.
 * @param p_max_write_length The maximum number of characters that can be written to r_text. It has no affect on the return value.
 *
 * @return The resulting encoded string length in characters (not bytes), not including a null terminator.
 */
typedef NRExtensionInt (*NRExtensionInterfaceStringToUtf16Chars)(NRExtensionConstStringPtr p_self, char16_t *r_text, NRExtensionInt p_max_write_length);

/**
 * @name string_to_utf32_chars
 * @since 4.1
 *
 * Converts a String to a UTF-32 encoded C string.
 *
 *
 * It doesn't write a null terminator.
 *
 * @param p_self A pointer to the String.
 * @param r_text A pointer to the buffer to hold the resulting data. If NULL is passed in, only the length will be computed.
 * @param p_max_write_length The maximum number of characters that can be written to r_text. It has no affect on the return value.
 *
 * @return The resulting encoded string length in characters (not bytes), not including a null terminator.
 */
typedef NRExtensionInt (*NRExtensionInterfaceStringToUtf32Chars)(NRExtensionConstStringPtr p_self, char32_t *r_text, NRExtensionInt p_max_write_length);

/**
 * @name string_to_wide_chars
 * @since 4.1
 *
 * Converts a String to a wide C string.
 *
 *
 * It doesn't write a null terminator.
 *
 * @param p_self A pointer to the String.
 * @param r_text A pointer to the buffer to hold the resulting data. If NULL is passed in, only the length will be computed.
 * @param p_max_write_length The maximum number of characters that can be written to r_text. It has no affect on the return value.
 *
 * @return The resulting encoded string length in characters (not bytes), not including a null terminator.
 */
typedef NRExtensionInt (*NRExtensionInterfaceStringToWideChars)(NRExtensionConstStringPtr p_self, wchar_t *r_text, NRExtensionInt p_max_write_length);

/**
 * @name string_operator_index
 * @since 4.1
 *
 * Gets a pointer to the character at the given index from a String.
 *
 * @param p_self A pointer to the String.
 * @param p_index The index; the length itself addresses the terminator.
 *
 * @return A pointer to the requested character, or NULL.
 */
typedef char32_t *(*NRExtensionInterfaceStringOperatorIndex)(NRExtensionStringPtr p_self, NRExtensionInt p_index);

/**
 * @name string_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to the character at the given index from a String.
 *
 * @param p_self A pointer to the String.
 * @param p_index The index; the length itself addresses the terminator.
 *
 * @return A const pointer to the requested character, or NULL.
 */
typedef const char32_t *(*NRExtensionInterfaceStringOperatorIndexConst)(NRExtensionConstStringPtr p_self, NRExtensionInt p_index);

/**
 * @name string_operator_plus_eq_string
 * @since 4.1
 *
 * Appends another String to a String.
 *
 * @param p_self A pointer to the String.
 * @param p_b A pointer to the other String to append.
 */
typedef void (*NRExtensionInterfaceStringOperatorPlusEqString)(NRExtensionStringPtr p_self, NRExtensionConstStringPtr p_b);

/**
 * @name string_operator_plus_eq_char
 * @since 4.1
 *
 * Appends a character to a String.
 *
 * @param p_self A pointer to the String.
 * @param p_b A pointer to the character to append.
 */
typedef void (*NRExtensionInterfaceStringOperatorPlusEqChar)(NRExtensionStringPtr p_self, char32_t p_b);

/**
 * @name string_operator_plus_eq_cstr
 * @since 4.1
 *
 * Appends a Latin-1 encoded C string to a String.
 *
 * @param p_self A pointer to the String.
 * @param p_b A pointer to a Latin-1 encoded C string (null terminated).
 */
typedef void (*NRExtensionInterfaceStringOperatorPlusEqCstr)(NRExtensionStringPtr p_self, const char *p_b);

/**
 * @name string_operator_plus_eq_wcstr
 * @since 4.1
 *
 * Appends a wide C string to a String.
 *
 * @param p_self A pointer to the String.
 * @param p_b A pointer to a wide C string (null terminated).
 */
typedef void (*NRExtensionInterfaceStringOperatorPlusEqWcstr)(NRExtensionStringPtr p_self, const wchar_t *p_b);

/**
 * @name string_operator_plus_eq_c32str
 * @since 4.1
 *
 * Appends a UTF-32 encoded C string to a String.
 *
 * @param p_self A pointer to the String.
 * @param p_b A pointer to a UTF-32 encoded C string (null terminated).
 */
typedef void (*NRExtensionInterfaceStringOperatorPlusEqC32str)(NRExtensionStringPtr p_self, const char32_t *p_b);

/**
 * @name string_resize
 * @since 4.2
 *
 * Resizes the character storage of a String to exactly the given number of elements.
 *
 *
 * The count includes the terminating 0, which the caller writes along with every new
 * character: new elements are not initialized.
 *
 * @param p_self A pointer to the String.
 * @param p_resize The new length for the String.
 *
 * @return Error code signifying if the operation successful.
 */
typedef NRExtensionInt (*NRExtensionInterfaceStringResize)(NRExtensionStringPtr p_self, NRExtensionInt p_resize);

/**
 * @name string_name_new_with_latin1_chars
 * @since 4.2
 *
 * Creates a StringName from a Latin-1 encoded C string.
 *
 *
 * A static name is never freed by the engine, which suits names that live as long as the process.
 *
 * @param r_dest A pointer to uninitialized storage, into which the newly created StringName is constructed.
 * @param p_contents Pointer to a C string (null terminated and Latin-1 or ASCII encoded).
 * @param p_is_static Whether the name is static.
 */
typedef void (*NRExtensionInterfaceStringNameNewWithLatin1Chars)(NRExtensionUninitializedStringNamePtr r_dest, const char *p_contents, NRExtensionBool p_is_static);

/**
 * @name string_name_new_with_utf8_chars
 * @since 4.2
 *
 * Creates a StringName from a UTF-8 encoded C string.
 *
 * @param r_dest A pointer to uninitialized storage, into which the newly created StringName is constructed.
 * @param p_contents Pointer to a C string (null terminated and UTF-8 encoded).
 */
typedef void (*NRExtensionInterfaceStringNameNewWithUtf8Chars)(NRExtensionUninitializedStringNamePtr r_dest, const char *p_contents);

/**
 * @name string_name_new_with_utf8_chars_and_len
 * @since 4.2
 *
 * Creates a StringName from a UTF-8 encoded string with a given number of characters.
 *
 * @param r_dest A pointer to uninitialized storage, into which the newly created StringName is constructed.
 * @param p_contents Pointer to a C string (null terminated and UTF-8 encoded).
 * @param p_size The number of bytes (not UTF-8 code points).
 */
typedef void (*NRExtensionInterfaceStringNameNewWithUtf8CharsAndLen)(NRExtensionUninitializedStringNamePtr r_dest, const char *p_contents, NRExtensionInt p_size);

/**
 * @name xml_parser_open_buffer
 * @since 4.1
 *
 * Opens a raw XML buffer on an XMLParser instance.
 *
 *
 * The buffer is not copied: it must stay valid while the parser reads it.
 *
 * @param p_instance A pointer to an XMLParser object.
 * @param p_buffer A pointer to the buffer.
 * @param p_size The size of the buffer.
 *
 * @return An Error code signifying if the operation was successful.
 *
 * @see XMLParser::open_buffer()
 */
typedef NRExtensionInt (*NRExtensionInterfaceXmlParserOpenBuffer)(NRExtensionObjectPtr p_instance, const uint8_t *p_buffer, size_t p_size);

/**
 * @name file_access_store_buffer
 * @since 4.1
 *
 * Stores the given buffer using an instance of FileAccess.
 *
 * @param p_instance A pointer to a FileAccess object.
 * @param p_src A pointer to the buffer.
 * @param p_length The size of the buffer.
 *
 * @see FileAccess::store_buffer()
 */
typedef void (*NRExtensionInterfaceFileAccessStoreBuffer)(NRExtensionObjectPtr p_instance, const uint8_t *p_src, uint64_t p_length);

/**
 * @name file_access_get_buffer
 * @since 4.1
 *
 * Reads the next p_length bytes into the given buffer using an instance of FileAccess.
 *
 * @param p_instance A pointer to a FileAccess object.
 * @param p_dst A pointer to the buffer to store the data.
 * @param p_length The requested number of bytes to read.
 *
 * @return The actual number of bytes read (may be less than requested).
 */
typedef uint64_t (*NRExtensionInterfaceFileAccessGetBuffer)(NRExtensionConstObjectPtr p_instance, uint8_t *p_dst, uint64_t p_length);

/**
 * @name image_ptrw
 * @since 4.3
 *
 * Returns writable pointer to internal Image buffer.
 *
 * @param p_instance A pointer to a Image object.
 *
 * @return Pointer to internal Image buffer.
 *
 * @see Image::ptrw()
 */
typedef uint8_t *(*NRExtensionInterfaceImagePtrw)(NRExtensionObjectPtr p_instance);

/**
 * @name image_ptr
 * @since 4.3
 *
 * Returns pointer to internal Image buffer.
 *
 * @param p_instance A pointer to a Image object.
 *
 * @return Pointer to internal Image buffer.
 *
 * @see Image::ptr()
 */
typedef const uint8_t *(*NRExtensionInterfaceImagePtr)(NRExtensionObjectPtr p_instance);

/**
 * @name worker_thread_pool_add_native_group_task
 * @since 4.1
 *
 * Adds a group task to an instance of WorkerThreadPool.
 *
 * @param p_instance A pointer to a WorkerThreadPool object.
 * @param p_func A pointer to a function to run in the thread pool.
 * @param p_userdata A pointer to arbitrary data which will be passed to p_func.
 * @param p_elements The number of element needed in the group.
 * @param p_tasks The number of tasks needed in the group.
 * @param p_high_priority Whether or not this is a high priority task.
 * @param p_description A pointer to a String with the task description.
 *
 * @return The task group ID.
 *
 * @see WorkerThreadPool::add_group_task()
 */
typedef int64_t (*NRExtensionInterfaceWorkerThreadPoolAddNativeGroupTask)(NRExtensionObjectPtr p_instance, NRExtensionWorkerThreadPoolGroupTask p_func, void *p_userdata, int32_t p_elements, int32_t p_tasks, NRExtensionBool p_high_priority, NRExtensionConstStringPtr p_description);

/**
 * @name worker_thread_pool_add_native_task
 * @since 4.1
 *
 * Adds a task to an instance of WorkerThreadPool.
 *
 * @param p_instance A pointer to a WorkerThreadPool object.
 * @param p_func A pointer to a function to run in the thread pool.
 * @param p_userdata A pointer to arbitrary data which will be passed to p_func.
 * @param p_high_priority Whether or not this is a high priority task.
 * @param p_description A pointer to a String with the task description.
 *
 * @return The task ID.
 */
typedef int64_t (*NRExtensionInterfaceWorkerThreadPoolAddNativeTask)(NRExtensionObjectPtr p_instance, NRExtensionWorkerThreadPoolTask p_func, void *p_userdata, NRExtensionBool p_high_priority, NRExtensionConstStringPtr p_description);

/**
 * @name packed_byte_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a byte in a PackedByteArray.
 *
 * @param p_self A pointer to a PackedByteArray object.
 * @param p_index The index of the byte to get.
 *
 * @return A pointer to the requested byte, or NULL.
 */
typedef uint8_t *(*NRExtensionInterfacePackedByteArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_byte_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a byte in a PackedByteArray.
 *
 * @param p_self A const pointer to a PackedByteArray object.
 * @param p_index The index of the byte to get.
 *
 * @return A const pointer to the requested byte, or NULL.
 */
typedef const uint8_t *(*NRExtensionInterfacePackedByteArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_float32_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a 32-bit float in a PackedFloat32Array.
 *
 * @param p_self A pointer to a PackedFloat32Array object.
 * @param p_index The index of the 32-bit float to get.
 *
 * @return A pointer to the requested 32-bit float, or NULL.
 */
typedef float *(*NRExtensionInterfacePackedFloat32ArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_float32_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a 32-bit float in a PackedFloat32Array.
 *
 * @param p_self A const pointer to a PackedFloat32Array object.
 * @param p_index The index of the 32-bit float to get.
 *
 * @return A const pointer to the requested 32-bit float, or NULL.
 */
typedef const float *(*NRExtensionInterfacePackedFloat32ArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_float64_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a 64-bit float in a PackedFloat64Array.
 *
 * @param p_self A pointer to a PackedFloat64Array object.
 * @param p_index The index of the 64-bit float to get.
 *
 * @return A pointer to the requested 64-bit float, or NULL.
 */
typedef double *(*NRExtensionInterfacePackedFloat64ArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_float64_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a 64-bit float in a PackedFloat64Array.
 *
 * @param p_self A const pointer to a PackedFloat64Array object.
 * @param p_index The index of the 64-bit float to get.
 *
 * @return A const pointer to the requested 64-bit float, or NULL.
 */
typedef const double *(*NRExtensionInterfacePackedFloat64ArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_int32_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a 32-bit int in a PackedInt32Array.
 *
 * @param p_self A pointer to a PackedInt32Array object.
 * @param p_index The index of the 32-bit int to get.
 *
 * @return A pointer to the requested 32-bit int, or NULL.
 */
typedef int32_t *(*NRExtensionInterfacePackedInt32ArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_int32_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a 32-bit int in a PackedInt32Array.
 *
 * @param p_self A const pointer to a PackedInt32Array object.
 * @param p_index The index of the 32-bit int to get.
 *
 * @return A const pointer to the requested 32-bit int, or NULL.
 */
typedef const int32_t *(*NRExtensionInterfacePackedInt32ArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_int64_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a 64-bit int in a PackedInt64Array.
 *
 * @param p_self A pointer to a PackedInt64Array object.
 * @param p_index The index of the 64-bit int to get.
 *
 * @return A pointer to the requested 64-bit int, or NULL.
 */
typedef int64_t *(*NRExtensionInterfacePackedInt64ArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_int64_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a 64-bit int in a PackedInt64Array.
 *
 * @param p_self A const pointer to a PackedInt64Array object.
 * @param p_index The index of the 64-bit int to get.
 *
 * @return A const pointer to the requested 64-bit int, or NULL.
 */
typedef const int64_t *(*NRExtensionInterfacePackedInt64ArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_string_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a string in a PackedStringArray.
 *
 * @param p_self A pointer to a PackedStringArray object.
 * @param p_index The index of the string to get.
 *
 * @return A pointer to the requested string, or NULL.
 */
typedef NRExtensionStringPtr (*NRExtensionInterfacePackedStringArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_string_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a string in a PackedStringArray.
 *
 * @param p_self A const pointer to a PackedStringArray object.
 * @param p_index The index of the string to get.
 *
 * @return A const pointer to the requested string, or NULL.
 */
typedef NRExtensionStringPtr (*NRExtensionInterfacePackedStringArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_vector2_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a Vector2 in a PackedVector2Array.
 *
 * @param p_self A pointer to a PackedVector2Array object.
 * @param p_index The index of the Vector2 to get.
 *
 * @return A pointer to the requested Vector2, or NULL.
 */
typedef NRExtensionTypePtr (*NRExtensionInterfacePackedVector2ArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_vector2_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a Vector2 in a PackedVector2Array.
 *
 * @param p_self A const pointer to a PackedVector2Array object.
 * @param p_index The index of the Vector2 to get.
 *
 * @return A const pointer to the requested Vector2, or NULL.
 */
typedef NRExtensionTypePtr (*NRExtensionInterfacePackedVector2ArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_vector3_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a Vector3 in a PackedVector3Array.
 *
 * @param p_self A pointer to a PackedVector3Array object.
 * @param p_index The index of the Vector3 to get.
 *
 * @return A pointer to the requested Vector3, or NULL.
 */
typedef NRExtensionTypePtr (*NRExtensionInterfacePackedVector3ArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_vector3_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a Vector3 in a PackedVector3Array.
 *
 * @param p_self A const pointer to a PackedVector3Array object.
 * @param p_index The index of the Vector3 to get.
 *
 * @return A const pointer to the requested Vector3, or NULL.
 */
typedef NRExtensionTypePtr (*NRExtensionInterfacePackedVector3ArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_vector4_array_operator_index
 * @since 4.3
 *
 * Gets a pointer to a Vector4 in a PackedVector4Array.
 *
 * @param p_self A pointer to a PackedVector4Array object.
 * @param p_index The index of the Vector4 to get.
 *
 * @return A pointer to the requested Vector4, or NULL.
 */
typedef NRExtensionTypePtr (*NRExtensionInterfacePackedVector4ArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_vector4_array_operator_index_const
 * @since 4.3
 *
 * Gets a const pointer to a Vector4 in a PackedVector4Array.
 *
 * @param p_self A const pointer to a PackedVector4Array object.
 * @param p_index The index of the Vector4 to get.
 *
 * @return A const pointer to the requested Vector4, or NULL.
 */
typedef NRExtensionTypePtr (*NRExtensionInterfacePackedVector4ArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_color_array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a color in a PackedColorArray.
 *
 * @param p_self A pointer to a PackedColorArray object.
 * @param p_index The index of the color to get.
 *
 * @return A pointer to the requested color, or NULL.
 */
typedef NRExtensionTypePtr (*NRExtensionInterfacePackedColorArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name packed_color_array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a color in a PackedColorArray.
 *
 * @param p_self A const pointer to a PackedColorArray object.
 * @param p_index The index of the color to get.
 *
 * @return A const pointer to the requested color, or NULL.
 */
typedef NRExtensionTypePtr (*NRExtensionInterfacePackedColorArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name array_operator_index
 * @since 4.1
 *
 * Gets a pointer to a Variant in an Array.
 *
 * @param p_self A pointer to an Array object.
 * @param p_index The index of the Variant to get.
 *
 * @return A pointer to the requested Variant, or NULL.
 */
typedef NRExtensionVariantPtr (*NRExtensionInterfaceArrayOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionInt p_index);

/**
 * @name array_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a Variant in an Array.
 *
 * @param p_self A const pointer to an Array object.
 * @param p_index The index of the Variant to get.
 *
 * @return A const pointer to the requested Variant, or NULL.
 */
typedef NRExtensionVariantPtr (*NRExtensionInterfaceArrayOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionInt p_index);

/**
 * @name array_ref
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.5. Removed from interface. Use copy constructor instead.
 *
 * Sets an Array to be a reference to another Array object.
 *
 * @param p_self A pointer to the Array object to update.
 * @param p_from A pointer to the Array object to reference.
 */
typedef void (*NRExtensionInterfaceArrayRef)(NRExtensionTypePtr p_self, NRExtensionConstTypePtr p_from);

/**
 * @name array_set_typed
 * @since 4.1
 *
 * Makes an Array into a typed Array.
 *
 * @param p_self A pointer to the Array.
 * @param p_type The type of Variant the Array will store.
 * @param p_class_name A pointer to a StringName with the name of the object (if p_type is NREXTENSION_VARIANT_TYPE_OBJECT).
 * @param p_script A pointer to a Script object (if p_type is NREXTENSION_VARIANT_TYPE_OBJECT and the base class is extended by a script).
 */
typedef void (*NRExtensionInterfaceArraySetTyped)(NRExtensionTypePtr p_self, NRExtensionVariantType p_type, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstVariantPtr p_script);

/**
 * @name dictionary_operator_index
 * @since 4.1
 *
 * Gets a pointer to a Variant in a Dictionary with the given key.
 *
 * @param p_self A pointer to a Dictionary object.
 * @param p_key A pointer to a Variant representing the key.
 *
 * @return A pointer to a Variant representing the value at the given key.
 */
typedef NRExtensionVariantPtr (*NRExtensionInterfaceDictionaryOperatorIndex)(NRExtensionTypePtr p_self, NRExtensionConstVariantPtr p_key);

/**
 * @name dictionary_operator_index_const
 * @since 4.1
 *
 * Gets a const pointer to a Variant in a Dictionary with the given key.
 *
 * @param p_self A const pointer to a Dictionary object.
 * @param p_key A pointer to a Variant representing the key.
 *
 * @return A const pointer to a Variant representing the value at the given key.
 */
typedef NRExtensionVariantPtr (*NRExtensionInterfaceDictionaryOperatorIndexConst)(NRExtensionConstTypePtr p_self, NRExtensionConstVariantPtr p_key);

/**
 * @name dictionary_set_typed
 * @since 4.4
 *
 * Makes a Dictionary into a typed Dictionary.
 *
 * @param p_self A pointer to the Dictionary.
 * @param p_key_type The type of Variant the Dictionary key will store.
 * @param p_key_class_name A pointer to a StringName with the name of the object (if p_key_type is NREXTENSION_VARIANT_TYPE_OBJECT).
 * @param p_key_script A pointer to a Script object (if p_key_type is NREXTENSION_VARIANT_TYPE_OBJECT and the base class is extended by a script).
 * @param p_value_type The type of Variant the Dictionary value will store.
 * @param p_value_class_name A pointer to a StringName with the name of the object (if p_value_type is NREXTENSION_VARIANT_TYPE_OBJECT).
 * @param p_value_script A pointer to a Script object (if p_value_type is NREXTENSION_VARIANT_TYPE_OBJECT and the base class is extended by a script).
 */
typedef void (*NRExtensionInterfaceDictionarySetTyped)(NRExtensionTypePtr p_self, NRExtensionVariantType p_key_type, NRExtensionConstStringNamePtr p_key_class_name, NRExtensionConstVariantPtr p_key_script, NRExtensionVariantType p_value_type, NRExtensionConstStringNamePtr p_value_class_name, NRExtensionConstVariantPtr p_value_script);

/**
 * @name object_method_bind_call
 * @since 4.1
 *
 * Calls a method on an Object.
 *
 * @param p_method_bind A pointer to the MethodBind representing the method on the Object's class.
 * @param p_instance A pointer to the Object.
 * @param p_args A pointer to a C array of Variants representing the arguments.
 * @param p_arg_count The number of arguments.
 * @param r_ret A pointer to Variant which will receive the return value.
 * @param r_error A pointer to a NRExtensionCallError struct that will receive error information.
 */
typedef void (*NRExtensionInterfaceObjectMethodBindCall)(NRExtensionMethodBindPtr p_method_bind, NRExtensionObjectPtr p_instance, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_arg_count, NRExtensionUninitializedVariantPtr r_ret, NRExtensionCallError *r_error);

/**
 * @name object_method_bind_ptrcall
 * @since 4.1
 *
 * Calls a method on an Object (using a "ptrcall").
 *
 * @param p_method_bind A pointer to the MethodBind representing the method on the Object's class.
 * @param p_instance A pointer to the Object.
 * @param p_args A pointer to a C array representing the arguments.
 * @param r_ret A pointer to the Object that will receive the return value.
 */
typedef void (*NRExtensionInterfaceObjectMethodBindPtrcall)(NRExtensionMethodBindPtr p_method_bind, NRExtensionObjectPtr p_instance, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret);

/**
 * @name object_destroy
 * @since 4.1
 *
 * Destroys an Object.
 *
 * @param p_o A pointer to the Object.
 */
typedef void (*NRExtensionInterfaceObjectDestroy)(NRExtensionObjectPtr p_o);

/**
 * @name global_get_singleton
 * @since 4.1
 *
 * Gets a global singleton by name.
 *
 * @param p_name A pointer to a StringName with the singleton name.
 *
 * @return A pointer to the singleton Object.
 */
typedef NRExtensionObjectPtr (*NRExtensionInterfaceGlobalGetSingleton)(NRExtensionConstStringNamePtr p_name);

/**
 * @name object_get_instance_binding
 * @since 4.1
 *
 * Gets a pointer representing an Object's instance binding.
 *
 * @param p_o A pointer to the Object.
 * @param p_token A token the library received by the NRExtension's entry point function.
 * @param p_callbacks A pointer to a NRExtensionInstanceBindingCallbacks struct.
 *
 * @return A pointer to the instance binding, or NULL.
 */
typedef void *(*NRExtensionInterfaceObjectGetInstanceBinding)(NRExtensionObjectPtr p_o, void *p_token, const NRExtensionInstanceBindingCallbacks *p_callbacks);

/**
 * @name object_set_instance_binding
 * @since 4.1
 *
 * Sets an Object's instance binding.
 *
 * @param p_o A pointer to the Object.
 * @param p_token A token the library received by the NRExtension's entry point function.
 * @param p_binding A pointer to the instance binding.
 * @param p_callbacks A pointer to a NRExtensionInstanceBindingCallbacks struct.
 */
typedef void (*NRExtensionInterfaceObjectSetInstanceBinding)(NRExtensionObjectPtr p_o, void *p_token, void *p_binding, const NRExtensionInstanceBindingCallbacks *p_callbacks);

/**
 * @name object_free_instance_binding
 * @since 4.2
 *
 * Free an Object's instance binding.
 *
 * @param p_o A pointer to the Object.
 * @param p_token A token the library received by the NRExtension's entry point function.
 */
typedef void (*NRExtensionInterfaceObjectFreeInstanceBinding)(NRExtensionObjectPtr p_o, void *p_token);

/**
 * @name object_set_instance
 * @since 4.1
 *
 * Attaches the instance data of an extension class to an Object.
 *
 *
 * An extension calls it from the create function of its class.
 *
 * @param p_o A pointer to the Object.
 * @param p_classname A pointer to a StringName with the registered extension class's name.
 * @param p_instance A pointer to the extension class instance.
 */
typedef void (*NRExtensionInterfaceObjectSetInstance)(NRExtensionObjectPtr p_o, NRExtensionConstStringNamePtr p_classname, NRExtensionClassInstancePtr p_instance);

/**
 * @name object_get_class_name
 * @since 4.1
 *
 * Gets the class name of an Object.
 *
 * @param p_object A pointer to the Object.
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param r_class_name A pointer to a String to receive the class name.
 *
 * @return true if successful in getting the class name; otherwise false.
 */
typedef NRExtensionBool (*NRExtensionInterfaceObjectGetClassName)(NRExtensionConstObjectPtr p_object, NRExtensionClassLibraryPtr p_library, NRExtensionUninitializedStringNamePtr r_class_name);

/**
 * @name object_cast_to
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.7. Use the `is_class` method on `Object` to check if an object can be cast instead. If true, the previous pointer can be reinterpreted as a pointer to the target type.
 *
 * Casts an Object to a different type.
 *
 * @param p_object A pointer to the Object.
 * @param p_class_tag A pointer uniquely identifying a built-in class in the ClassDB.
 *
 * @return Returns a pointer to the Object, or NULL if it can't be cast to the requested type.
 */
typedef NRExtensionObjectPtr (*NRExtensionInterfaceObjectCastTo)(NRExtensionConstObjectPtr p_object, void *p_class_tag);

/**
 * @name object_get_instance_from_id
 * @since 4.1
 *
 * Gets an Object by its instance ID.
 *
 * @param p_instance_id The instance ID.
 *
 * @return A pointer to the Object, or NULL when it no longer lives.
 */
typedef NRExtensionObjectPtr (*NRExtensionInterfaceObjectGetInstanceFromId)(NRObjectInstanceID p_instance_id);

/**
 * @name object_get_instance_id
 * @since 4.1
 *
 * Gets the instance ID from an Object.
 *
 * @param p_object A pointer to the Object.
 *
 * @return The instance ID.
 */
typedef NRObjectInstanceID (*NRExtensionInterfaceObjectGetInstanceId)(NRExtensionConstObjectPtr p_object);

/**
 * @name object_has_script_method
 * @since 4.3
 *
 * Checks if this object has a script with the given method.
 *
 * @param p_object A pointer to the Object.
 * @param p_method A pointer to a StringName identifying the method.
 *
 * @return true if the object has a script and that script has a method with the given name. Returns false if the object has no script.
 */
typedef NRExtensionBool (*NRExtensionInterfaceObjectHasScriptMethod)(NRExtensionConstObjectPtr p_object, NRExtensionConstStringNamePtr p_method);

/**
 * @name object_call_script_method
 * @since 4.3
 *
 * Call the given script method on this object.
 *
 *
 * The script instance is asked first, then the object's class.
 *
 * @param p_object A pointer to the Object.
 * @param p_method A pointer to a StringName identifying the method.
 * @param p_args A pointer to a C array of Variant.
 * @param p_argument_count The number of arguments.
 * @param r_return A pointer to a Variant which will be assigned the return value.
 * @param r_error A pointer to the structure which will hold error information.
 */
typedef void (*NRExtensionInterfaceObjectCallScriptMethod)(NRExtensionObjectPtr p_object, NRExtensionConstStringNamePtr p_method, const NRExtensionConstVariantPtr *p_args, NRExtensionInt p_argument_count, NRExtensionUninitializedVariantPtr r_return, NRExtensionCallError *r_error);

/**
 * @name ref_get_object
 * @since 4.1
 *
 * Gets the Object from a reference.
 *
 * @param p_ref A pointer to the reference.
 *
 * @return A pointer to the Object from the reference or NULL.
 */
typedef NRExtensionObjectPtr (*NRExtensionInterfaceRefGetObject)(NRExtensionConstRefPtr p_ref);

/**
 * @name ref_set_object
 * @since 4.1
 *
 * Sets the Object referred to by a reference.
 *
 * @param p_ref A pointer to the reference.
 * @param p_object A pointer to the Object to refer to.
 */
typedef void (*NRExtensionInterfaceRefSetObject)(NRExtensionRefPtr p_ref, NRExtensionObjectPtr p_object);

/**
 * @name script_instance_create
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.2. Use `script_instance_create3` instead.
 *
 * Creates a script instance that contains the given info and instance data.
 *
 * @param p_info A pointer to a NRExtensionScriptInstanceInfo struct.
 * @param p_instance_data A pointer to a data representing the script instance in the NRExtension. This will be passed to all the function pointers on p_info.
 *
 * @return A pointer to a ScriptInstanceExtension object.
 */
typedef NRExtensionScriptInstancePtr (*NRExtensionInterfaceScriptInstanceCreate)(const NRExtensionScriptInstanceInfo *p_info, NRExtensionScriptInstanceDataPtr p_instance_data);

/**
 * @name script_instance_create2
 * @since 4.2
 * @deprecated Deprecated in Nivra 4.3. Use `script_instance_create3` instead.
 *
 * Creates a script instance that contains the given info and instance data.
 *
 * @param p_info A pointer to a NRExtensionScriptInstanceInfo2 struct.
 * @param p_instance_data A pointer to a data representing the script instance in the NRExtension. This will be passed to all the function pointers on p_info.
 *
 * @return A pointer to a ScriptInstanceExtension object.
 */
typedef NRExtensionScriptInstancePtr (*NRExtensionInterfaceScriptInstanceCreate2)(const NRExtensionScriptInstanceInfo2 *p_info, NRExtensionScriptInstanceDataPtr p_instance_data);

/**
 * @name script_instance_create3
 * @since 4.3
 *
 * Creates a script instance that contains the given info and instance data.
 *
 *
 * The record is not copied: it must outlive the instance.
 *
 * @param p_info A pointer to a NRExtensionScriptInstanceInfo3 struct.
 * @param p_instance_data A pointer to a data representing the script instance in the NRExtension. This will be passed to all the function pointers on p_info.
 *
 * @return A pointer to a ScriptInstanceExtension object.
 */
typedef NRExtensionScriptInstancePtr (*NRExtensionInterfaceScriptInstanceCreate3)(const NRExtensionScriptInstanceInfo3 *p_info, NRExtensionScriptInstanceDataPtr p_instance_data);

/**
 * @name placeholder_script_instance_create
 * @since 4.2
 *
 * Creates a placeholder script instance, the editor's stand-in for a script that cannot run.
 *
 * @param p_language A pointer to a ScriptLanguage.
 * @param p_script A pointer to a Script.
 * @param p_owner A pointer to an Object.
 *
 * @return A pointer to a PlaceHolderScriptInstance object.
 */
typedef NRExtensionScriptInstancePtr (*NRExtensionInterfacePlaceHolderScriptInstanceCreate)(NRExtensionObjectPtr p_language, NRExtensionObjectPtr p_script, NRExtensionObjectPtr p_owner);

/**
 * @name placeholder_script_instance_update
 * @since 4.2
 *
 * Updates a placeholder script instance with the given properties and values.
 *
 *
 * The passed in placeholder must be an instance of PlaceHolderScriptInstance
 * such as the one returned by placeholder_script_instance_create().
 *
 * @param p_placeholder A pointer to a PlaceHolderScriptInstance.
 * @param p_properties A pointer to an Array of Dictionary representing PropertyInfo.
 * @param p_values A pointer to a Dictionary mapping StringName to Variant values.
 */
typedef void (*NRExtensionInterfacePlaceHolderScriptInstanceUpdate)(NRExtensionScriptInstancePtr p_placeholder, NRExtensionConstTypePtr p_properties, NRExtensionConstTypePtr p_values);

/**
 * @name object_get_script_instance
 * @since 4.2
 *
 * Get the script instance data attached to this object.
 *
 * @param p_object A pointer to the Object.
 * @param p_language A pointer to the language expected for this script instance.
 *
 * @return A NRExtensionScriptInstanceDataPtr that was attached to this object as part of script_instance_create.
 */
typedef NRExtensionScriptInstanceDataPtr (*NRExtensionInterfaceObjectGetScriptInstance)(NRExtensionConstObjectPtr p_object, NRExtensionObjectPtr p_language);

/**
 * @name object_set_script_instance
 * @since 4.5
 *
 * Set the script instance data attached to this object.
 *
 * @param p_object A pointer to the Object.
 * @param p_script_instance A pointer to the script instance data to attach to this object.
 */
typedef void (*NRExtensionInterfaceObjectSetScriptInstance)(NRExtensionObjectPtr p_object, NRExtensionScriptInstanceDataPtr p_script_instance);

/**
 * @name callable_custom_create
 * @since 4.2
 * @deprecated Deprecated in Nivra 4.3. Use `callable_custom_create2` instead.
 *
 * Creates a custom Callable object from a function pointer.
 *
 * @param r_callable A pointer that will receive the new Callable.
 * @param p_callable_custom_info The info required to construct a Callable.
 */
typedef void (*NRExtensionInterfaceCallableCustomCreate)(NRExtensionUninitializedTypePtr r_callable, NRExtensionCallableCustomInfo *p_callable_custom_info);

/**
 * @name callable_custom_create2
 * @since 4.3
 *
 * Creates a custom Callable object from a function pointer.
 *
 * @param r_callable A pointer that will receive the new Callable.
 * @param p_callable_custom_info The info required to construct a Callable.
 */
typedef void (*NRExtensionInterfaceCallableCustomCreate2)(NRExtensionUninitializedTypePtr r_callable, NRExtensionCallableCustomInfo2 *p_callable_custom_info);

/**
 * @name callable_custom_get_userdata
 * @since 4.2
 *
 * Retrieves the userdata pointer from a custom Callable.
 *
 * @param p_callable A pointer to a Callable.
 * @param p_token A pointer to an address that uniquely identifies the NRExtension.
 *
 * @return The userdata pointer given when creating this custom Callable, or NULL.
 */
typedef void *(*NRExtensionInterfaceCallableCustomGetUserData)(NRExtensionConstTypePtr p_callable, void *p_token);

/**
 * @name classdb_construct_object
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.4. Use `classdb_construct_object3` instead.
 *
 * Constructs an Object of the requested class.
 *
 * @param p_classname A pointer to a StringName with the class name.
 *
 * @return A pointer to the newly created Object.
 */
typedef NRExtensionObjectPtr (*NRExtensionInterfaceClassdbConstructObject)(NRExtensionConstStringNamePtr p_classname);

/**
 * @name classdb_construct_object2
 * @since 4.4
 * @deprecated Deprecated in Nivra 4.7. Use `classdb_construct_object3` instead.
 *
 * Constructs an Object of the requested class.
 *
 *
 * The passed class must be a built-in engine class or a class registered by an extension.
 * The post-initialization notification is not sent: the caller sends it after attaching its instance.
 *
 * @param p_classname A pointer to a StringName with the class name.
 *
 * @return A pointer to the newly created Object.
 */
typedef NRExtensionObjectPtr (*NRExtensionInterfaceClassdbConstructObject2)(NRExtensionConstStringNamePtr p_classname);

/**
 * @name classdb_construct_object3
 * @since 4.7
 *
 * Constructs an Object of the requested class.
 *
 *
 * The passed class must be a built-in engine class or a class registered by an extension.
 * A reference-counted result already holds its first reference, which the caller owns and must release.
 *
 * @param p_classname A pointer to a StringName with the class name.
 *
 * @return A pointer to the newly created Object.
 */
typedef NRExtensionObjectPtr (*NRExtensionInterfaceClassdbConstructObject3)(NRExtensionConstStringNamePtr p_classname);

/**
 * @name classdb_get_method_bind
 * @since 4.1
 *
 * Gets a pointer to the MethodBind in ClassDB for the given class, method and hash.
 *
 * @param p_classname A pointer to a StringName with the class name.
 * @param p_methodname A pointer to a StringName with the method name.
 * @param p_hash A hash representing the function signature.
 *
 * @return A pointer to the MethodBind from ClassDB.
 */
typedef NRExtensionMethodBindPtr (*NRExtensionInterfaceClassdbGetMethodBind)(NRExtensionConstStringNamePtr p_classname, NRExtensionConstStringNamePtr p_methodname, NRExtensionInt p_hash);

/**
 * @name classdb_get_class_tag
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.7. No longer needed. Use the `is_class` method on `Object` instead.
 *
 * Gets a pointer uniquely identifying the given built-in class in the ClassDB.
 *
 * @param p_classname A pointer to a StringName with the class name.
 *
 * @return A pointer uniquely identifying the built-in class in the ClassDB.
 */
typedef void *(*NRExtensionInterfaceClassdbGetClassTag)(NRExtensionConstStringNamePtr p_classname);

/**
 * @name classdb_register_extension_class
 * @since 4.1
 * @deprecated Deprecated in Nivra 4.2. Use `classdb_register_extension_class6` instead.
 *
 * Registers an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_parent_class_name A pointer to a StringName with the parent class name.
 * @param p_extension_funcs A pointer to a NRExtensionClassCreationInfo struct.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClass)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo *p_extension_funcs);

/**
 * @name classdb_register_extension_class2
 * @since 4.2
 * @deprecated Deprecated in Nivra 4.3. Use `classdb_register_extension_class6` instead.
 *
 * Registers an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_parent_class_name A pointer to a StringName with the parent class name.
 * @param p_extension_funcs A pointer to a NRExtensionClassCreationInfo2 struct.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClass2)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo2 *p_extension_funcs);

/**
 * @name classdb_register_extension_class3
 * @since 4.3
 * @deprecated Deprecated in Nivra 4.4. Use `classdb_register_extension_class6` instead.
 *
 * Registers an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_parent_class_name A pointer to a StringName with the parent class name.
 * @param p_extension_funcs A pointer to a NRExtensionClassCreationInfo3 struct.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClass3)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo3 *p_extension_funcs);

/**
 * @name classdb_register_extension_class4
 * @since 4.4
 * @deprecated Deprecated in Nivra 4.5. Use `classdb_register_extension_class6` instead.
 *
 * Registers an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_parent_class_name A pointer to a StringName with the parent class name.
 * @param p_extension_funcs A pointer to a NRExtensionClassCreationInfo4 struct.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClass4)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo4 *p_extension_funcs);

/**
 * @name classdb_register_extension_class5
 * @since 4.5
 * @deprecated Deprecated in Nivra 4.7. Use `classdb_register_extension_class6` instead.
 *
 * Registers an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_parent_class_name A pointer to a StringName with the parent class name.
 * @param p_extension_funcs A pointer to a NRExtensionClassCreationInfo5 struct.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClass5)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo5 *p_extension_funcs);

/**
 * @name classdb_register_extension_class6
 * @since 4.7
 *
 * Registers an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_parent_class_name A pointer to a StringName with the parent class name.
 * @param p_extension_funcs A pointer to a NRExtensionClassCreationInfo6 struct.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClass6)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_parent_class_name, const NRExtensionClassCreationInfo6 *p_extension_funcs);

/**
 * @name classdb_register_extension_class_method
 * @since 4.1
 *
 * Registers a method on an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_method_info A pointer to a NRExtensionClassMethodInfo struct.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClassMethod)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, const NRExtensionClassMethodInfo *p_method_info);

/**
 * @name classdb_register_extension_class_virtual_method
 * @since 4.3
 *
 * Registers a virtual method on an extension class in ClassDB, that can be implemented by scripts or other extensions.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_method_info A pointer to a NRExtensionClassMethodInfo struct.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClassVirtualMethod)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, const NRExtensionClassVirtualMethodInfo *p_method_info);

/**
 * @name classdb_register_extension_class_integer_constant
 * @since 4.1
 *
 * Registers an integer constant on an extension class in the ClassDB.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_enum_name A pointer to a StringName with the enum name.
 * @param p_constant_name A pointer to a StringName with the constant name.
 * @param p_constant_value The constant value.
 * @param p_is_bitfield Whether or not this constant is part of a bitfield.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_enum_name, NRExtensionConstStringNamePtr p_constant_name, NRExtensionInt p_constant_value, NRExtensionBool p_is_bitfield);

/**
 * @name classdb_register_extension_class_property
 * @since 4.1
 *
 * Registers a property on an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_info A pointer to a NRExtensionPropertyInfo struct.
 * @param p_setter A pointer to a StringName with the name of the setter method.
 * @param p_getter A pointer to a StringName with the name of the getter method.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClassProperty)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, const NRExtensionPropertyInfo *p_info, NRExtensionConstStringNamePtr p_setter, NRExtensionConstStringNamePtr p_getter);

/**
 * @name classdb_register_extension_class_property_indexed
 * @since 4.2
 *
 * Registers an indexed property on an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the record may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_info A pointer to a NRExtensionPropertyInfo struct.
 * @param p_setter A pointer to a StringName with the name of the setter method.
 * @param p_getter A pointer to a StringName with the name of the getter method.
 * @param p_index The index to pass as the first argument to the getter and setter methods.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, const NRExtensionPropertyInfo *p_info, NRExtensionConstStringNamePtr p_setter, NRExtensionConstStringNamePtr p_getter, NRExtensionInt p_index);

/**
 * @name classdb_register_extension_class_property_group
 * @since 4.1
 *
 * Registers a property group on an extension class in the ClassDB.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_group_name A pointer to a String with the group name.
 * @param p_prefix A pointer to a String with the prefix used by properties in this group.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringPtr p_group_name, NRExtensionConstStringPtr p_prefix);

/**
 * @name classdb_register_extension_class_property_subgroup
 * @since 4.1
 *
 * Registers a property subgroup on an extension class in the ClassDB.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_subgroup_name A pointer to a String with the subgroup name.
 * @param p_prefix A pointer to a String with the prefix used by properties in this subgroup.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClassPropertySubgroup)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringPtr p_subgroup_name, NRExtensionConstStringPtr p_prefix);

/**
 * @name classdb_register_extension_class_signal
 * @since 4.1
 *
 * Registers a signal on an extension class in the ClassDB.
 *
 *
 * The engine copies what it needs: the records may be freed when the call returns.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 * @param p_signal_name A pointer to a StringName with the signal name.
 * @param p_argument_info A pointer to a NRExtensionPropertyInfo struct.
 * @param p_argument_count The number of arguments the signal receives.
 */
typedef void (*NRExtensionInterfaceClassdbRegisterExtensionClassSignal)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name, NRExtensionConstStringNamePtr p_signal_name, const NRExtensionPropertyInfo *p_argument_info, NRExtensionInt p_argument_count);

/**
 * @name classdb_unregister_extension_class
 * @since 4.1
 *
 * Unregisters an extension class in the ClassDB.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_class_name A pointer to a StringName with the class name.
 */
typedef void (*NRExtensionInterfaceClassdbUnregisterExtensionClass)(NRExtensionClassLibraryPtr p_library, NRExtensionConstStringNamePtr p_class_name);

/**
 * @name get_library_path
 * @since 4.1
 *
 * Gets the path to the current NRExtension library.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param r_path A pointer to a String which will receive the path.
 */
typedef void (*NRExtensionInterfaceGetLibraryPath)(NRExtensionClassLibraryPtr p_library, NRExtensionUninitializedStringPtr r_path);

/**
 * @name editor_add_plugin
 * @since 4.1
 *
 * Adds an editor plugin.
 *
 *
 * Before the editor exists the class name waits until it does.
 *
 * @param p_class_name A pointer to a StringName with the name of a class (descending from EditorPlugin) which is already registered with ClassDB.
 */
typedef void (*NRExtensionInterfaceEditorAddPlugin)(NRExtensionConstStringNamePtr p_class_name);

/**
 * @name editor_remove_plugin
 * @since 4.1
 *
 * Removes an editor plugin.
 *
 *
 * Before the editor exists the class name leaves the waiting list.
 *
 * @param p_class_name A pointer to a StringName with the name of a class that was previously added as an editor plugin.
 */
typedef void (*NRExtensionInterfaceEditorRemovePlugin)(NRExtensionConstStringNamePtr p_class_name);

/**
 * @name editor_help_load_xml_from_utf8_chars
 * @since 4.3
 *
 * Hands class documentation in XML to the editor.
 *
 *
 * The text is read during the call only.
 *
 * @param p_data A pointer to a UTF-8 encoded C string (null terminated).
 */
typedef void (*NRExtensionsInterfaceEditorHelpLoadXmlFromUtf8Chars)(const char *p_data);

/**
 * @name editor_help_load_xml_from_utf8_chars_and_len
 * @since 4.3
 *
 * Hands class documentation in XML to the editor.
 *
 *
 * The text is read during the call only.
 *
 * @param p_data A pointer to a UTF-8 encoded C string.
 * @param p_size The number of bytes (not code units).
 */
typedef void (*NRExtensionsInterfaceEditorHelpLoadXmlFromUtf8CharsAndLen)(const char *p_data, NRExtensionInt p_size);

/**
 * @name editor_register_get_classes_used_callback
 * @since 4.5
 *
 * Registers a callback that the editor calls to learn which classes the library may use.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_callback The callback to retrieve the list of classes used.
 */
typedef void (*NRExtensionInterfaceEditorRegisterGetClassesUsedCallback)(NRExtensionClassLibraryPtr p_library, NRExtensionEditorGetClassesUsedCallback p_callback);

/**
 * @name register_main_loop_callbacks
 * @since 4.5
 *
 * Registers callbacks to be called at different phases of the main loop.
 *
 * @param p_library A pointer the library received by the NRExtension's entry point function.
 * @param p_callbacks A pointer to the structure that contains the callbacks.
 */
typedef void (*NRExtensionInterfaceRegisterMainLoopCallbacks)(NRExtensionClassLibraryPtr p_library, const NRExtensionMainLoopCallbacks *p_callbacks);

#ifdef __cplusplus
}
#endif
