#pragma once

#include "core/object/method_info.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class Object;

// One script-callable method of a native class: its descriptions, the
// default values of its trailing parameters, its flags and three ways to
// call it. The wrappers for every method shape (and create_method_bind and
// its siblings, which make them) are in core/object/method_bind_common.h.
//
// The class database owns a bind once it accepts it; after registration only
// the hint flags change, so any number of threads may call one bind at once.
class MethodBind {
	int method_id;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int default_argument_count = 0;
	int argument_count = 0;

	bool static_flag = false;
	bool const_flag = false;
	bool returns_flag = false;
	bool returns_raw_object_flag = false;

protected:
	// Entry 0 is the return type, entry i + 1 the type of parameter i; built
	// once so that get_argument_type is a lookup.
	Variant::Type *argument_types = nullptr;
	Vector<StringName> argument_names;

	void set_argument_count(int p_count) { argument_count = p_count; }

public:
	// The type and description of the parameter at the index, of the return
	// value for -1. A description is built anew at every call.
	virtual Variant::Type compute_argument_type(int p_argument) const = 0;
	virtual PropertyInfo compute_argument_info(int p_argument) const = 0;
	// The metadata code of the parameter's native type (-1: the return value).
	virtual int get_argument_meta(int p_argument) const = 0;
	virtual bool is_valid() const { return true; }

	// The Variant call: counts, fills defaults, tests and converts; failures
	// go to r_error only.
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	// Every argument Variant already holds exactly its parameter's type, and
	// r_ret already holds the return type. Nothing is tested.
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	// Native values behind untyped pointers; r_ret points to a constructed
	// value of the return type. Nothing is tested.
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
	virtual bool is_vararg() const { return false; }

	// Stores the count and builds the type table from compute_argument_type;
	// the wrappers call it from their own constructors, after the base's.
	void set_argument_count_and_types(int p_count);

	_FORCE_INLINE_ int get_method_id() const { return method_id; }
	_FORCE_INLINE_ int get_argument_count() const { return argument_count; }
	Variant::Type get_argument_type(int p_argument) const;
	// The description with its name filled in from the stored names.
	PropertyInfo get_argument_info(int p_argument) const;
	PropertyInfo get_return_info() const;

	_FORCE_INLINE_ uint32_t get_hint_flags() const { return hint_flags; }
	_FORCE_INLINE_ void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
	// The hint flags plus the const, vararg and static flags of the bind.
	uint32_t get_method_flags() const;

	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	void set_name(const StringName &p_name) { name = p_name; }
	_FORCE_INLINE_ const StringName &get_instance_class() const { return instance_class; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }

	Vector<StringName> get_argument_names() const { return argument_names; }
	void set_argument_names(const Vector<StringName> &p_names) { argument_names = p_names; }

	void set_default_arguments(const Vector<Variant> &p_defargs);
	_FORCE_INLINE_ const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	_FORCE_INLINE_ int get_default_argument_count() const { return default_argument_count; }

	_FORCE_INLINE_ bool is_static() const { return static_flag; }
	_FORCE_INLINE_ bool is_const() const { return const_flag; }
	_FORCE_INLINE_ bool has_return() const { return returns_flag; }
	_FORCE_INLINE_ bool is_return_type_raw_object_ptr() const { return returns_raw_object_flag; }
	void set_static_flag() { static_flag = true; }
	void set_const_flag() { const_flag = true; }
	void set_returns_flag() { returns_flag = true; }
	void set_returns_raw_object_flag() { returns_raw_object_flag = true; }

	// The signature hash of the bind's description, by which the variants of
	// one method kept for compatibility are told apart.
	uint32_t get_hash() const;

	MethodBind();
	virtual ~MethodBind();

	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;
};
