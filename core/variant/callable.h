#pragma once

#include "core/error/error_list.h"
#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

class Object;
class Variant;
class Array;
class CallableCustom;

// A reference to a method: either an object id and a method name, or a
// custom callable shared by reference count. The target object is looked up
// on every use and never kept alive.
//
// This header is included by variant.h and must not include it; templates
// that need a complete Variant are defined at the end of variant.h.
class Callable {
	alignas(8) StringName method;
	union {
		uint64_t object = 0;
		CallableCustom *custom;
	};

public:
	// What a failed dynamic call reports back to its caller.
	struct CallError {
		// Fixed at 32 bits: the record is filled by foreign callees too, and
		// any value must be representable (unknown kinds read as no reason).
		enum Error : int32_t {
			CALL_OK,
			CALL_METHOD_NOT_FOUND,
			CALL_BAD_ARGUMENT_TYPE, // argument: its index; expected: the Variant type number
			CALL_TOO_MANY_ARGUMENTS, // expected: the most arguments the callee takes
			CALL_TOO_FEW_ARGUMENTS, // expected: the fewest arguments the callee needs
			CALL_INSTANCE_NULL,
			CALL_METHOD_NOT_CONST,
		};
		Error error = Error::CALL_OK;
		int32_t argument = 0;
		int32_t expected = 0;
	};

	// Calls with the arguments given as pointers; the result and the outcome
	// are written to r_return_value and r_call_error. Calls never report: a
	// null, invalid or dead target comes back as CALL_INSTANCE_NULL.
	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	// Calls with the elements of an Array as arguments; the outcome is dropped.
	Variant callv(const Array &p_arguments) const;
	// A remote call through the target node's rpc_id, or the custom's own.
	Error rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;
	// Queues the call on the calling thread's own deferred-call queue, or on
	// the engine-wide one; a failure of the call is reported when it runs.
	void call_deferred(const Variant **p_arguments, int p_argcount) const;

	template <typename... VarArgs>
	Variant call(VarArgs... p_args) const;

	_FORCE_INLINE_ bool is_null() const { return method.is_empty() && object == 0; }
	_FORCE_INLINE_ bool is_custom() const { return method.is_empty() && custom != nullptr; }
	_FORCE_INLINE_ bool is_standard() const { return !method.is_empty(); }
	bool is_valid() const;

	// Wrappers that add values after the call's own arguments.
	template <typename... VarArgs>
	Callable bind(VarArgs... p_args) const;
	Callable bindv(const Array &p_arguments) const;
	Callable bind_args(const Variant **p_arguments, int p_argcount) const;
	// A wrapper that drops the last p_argcount arguments of each call.
	Callable unbind(int p_argcount) const;

	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	CallableCustom *get_custom() const;
	int get_argument_count(bool *r_is_valid = nullptr) const;
	int get_bound_arguments_count() const;
	void get_bound_arguments(Vector<Variant> &r_arguments) const;
	Array get_bound_arguments() const;
	int get_unbound_arguments_count() const;

	uint32_t hash() const;

	// The callable that identifies this one for comparisons: a wrapper answers
	// with the callable it wraps.
	const Callable *get_comparison_base() const;

	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const;
	bool operator<(const Callable &p_callable) const;

	void operator=(const Callable &p_callable);

	operator String() const;

	Callable(const Object *p_object, const StringName &p_method);
	Callable(ObjectID p_object, const StringName &p_method);
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	// A callable on a value: on an Object its method, on Nil a name without
	// a target, on any other value a built-in method of a copy of it.
	static Callable create(const Variant &p_variant, StringName p_method);
	Callable() {}
	~Callable();
};

// The base of callables that implement calling themselves. A Callable adopts
// a fresh custom once; after that it is shared only by copying Callables, and
// the last one destroys it.
class CallableCustom {
	friend class Callable;
	SafeRefCount ref_count;
	bool referenced = false;

public:
	// Each kind of custom callable has its own pair of tests; they are called
	// only with two customs that returned the same test, so they may cast
	// both to their own class.
	typedef bool (*EqualTest)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*LessTest)(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const = 0;
	virtual String get_as_text() const = 0;
	virtual EqualTest get_equal_test() const = 0;
	virtual LessTest get_less_test() const = 0;
	virtual bool is_valid() const;
	virtual StringName get_method() const;
	virtual ObjectID get_object() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const;
	virtual const Callable *get_comparison_base() const;
	virtual int get_argument_count(bool &r_is_valid) const;
	virtual int get_bound_arguments_count() const;
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const;

	CallableCustom();
	virtual ~CallableCustom() {}
};

// A reference to a signal of an object: the object's id and the signal's
// name. Like Callable, it never keeps the object alive.
class Signal {
	alignas(8) StringName name;
	ObjectID object;

public:
	_FORCE_INLINE_ bool is_null() const { return object.is_null() && name.is_empty(); }
	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_name() const;

	// Forwarded to the object, found by its id. A dead object answers
	// ERR_INVALID_DATA to emit and an empty Array to get_connections without
	// a report; the other operations report it.
	Error emit(const Variant **p_arguments, int p_argcount) const;
	Error connect(const Callable &p_callable, uint32_t p_flags = 0) const;
	void disconnect(const Callable &p_callable) const;
	bool is_connected(const Callable &p_callable) const;
	bool has_connections() const;
	// The connections as Dictionaries with "signal", "callable" and "flags".
	Array get_connections() const;

	bool operator==(const Signal &p_signal) const;
	bool operator!=(const Signal &p_signal) const;
	bool operator<(const Signal &p_signal) const;

	operator String() const;

	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name);
	Signal() {}
};

// The "less than" of custom sorts and searches: calls the comparator with the
// two values and takes the truth of its result.
struct CallableSortComparator {
	Callable func;

	bool operator()(const Variant &p_l, const Variant &p_r) const;
};
