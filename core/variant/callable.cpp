#include "core/variant/callable.h"

#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant.h"
#include "core/variant/variant_callable.h"

#include <alloca.h>

// The class part of the text forms of callables and signals. Objects carry
// no script yet, so there is no script class or file to add in parentheses.
static String _object_class_text(Object *p_object) {
	return String(p_object->get_class_name());
}

// Construction and lifetime.

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (unlikely(p_method == StringName())) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (unlikely(p_object == nullptr)) {
		object = 0;
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}
	object = p_object->get_instance_id();
	method = p_method;
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (unlikely(p_method == StringName())) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	object = p_object;
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	if (unlikely(p_custom->referenced)) {
		// A custom is adopted exactly once; later owners share it by copying
		// the Callable, which keeps the reference count right.
		object = 0;
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	p_custom->referenced = true;
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		// The count is already 0 while the last owner on another thread is
		// destroying the custom: the copy then stays null.
		if (p_callable.custom->ref_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

void Callable::operator=(const Callable &p_callable) {
	CallableCustom *cleanup_ref = nullptr;
	if (is_custom()) {
		if (p_callable.is_custom() && custom == p_callable.custom) {
			return;
		}
		// Released only after the new contents are in: the old custom may own
		// the Callable being copied.
		cleanup_ref = custom;
		custom = nullptr;
	}

	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		if (p_callable.custom->ref_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}

	if (cleanup_ref != nullptr && cleanup_ref->ref_count.unref()) {
		memdelete(cleanup_ref);
	}
}

Callable::~Callable() {
	if (is_custom()) {
		if (custom->ref_count.unref()) {
			memdelete(custom);
			custom = nullptr;
		}
	}
	// The name releases itself, and skips the release once the name table is
	// gone.
}

// Calls.

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_INSTANCE_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		r_return_value = Variant();
	} else if (is_custom()) {
		if (!custom->is_valid()) {
			r_call_error.error = CallError::CALL_INSTANCE_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return;
		}
		custom->call(p_arguments, p_argcount, r_return_value, r_call_error);
	} else {
		Object *obj = ObjectDB::get_instance(ObjectID(object));
		if (obj == nullptr) {
			r_call_error.error = CallError::CALL_INSTANCE_NULL;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			r_return_value = Variant();
			return;
		}
		r_return_value = obj->callp(method, p_arguments, p_argcount, r_call_error);
	}
}

Variant Callable::callv(const Array &p_arguments) const {
	const int argcount = p_arguments.size();
	const Variant **argptrs = nullptr;
	if (argcount > 0) {
		argptrs = (const Variant **)alloca(sizeof(Variant *) * argcount);
		for (int i = 0; i < argcount; i++) {
			argptrs[i] = &p_arguments[i];
		}
	}
	CallError ce;
	Variant ret;
	callp(argptrs, argcount, ret, ce);
	return ret;
}

Error Callable::rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_INSTANCE_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	} else if (is_custom()) {
		return custom->rpc(p_id, p_arguments, p_argcount, r_call_error);
	}

	static const StringName node_name("Node", true);
	Object *obj = ObjectDB::get_instance(ObjectID(object));
	if (obj == nullptr || !obj->is_class(node_name)) {
		r_call_error.error = CallError::CALL_INSTANCE_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	}

	// The node sends it: rpc_id(peer, method, arguments...).
	static const StringName rpc_id_name("rpc_id", true);
	const Variant **argptrs = (const Variant **)alloca(sizeof(Variant *) * (p_argcount + 2));
	Variant peer_id = p_id;
	Variant method_name = method;
	argptrs[0] = &peer_id;
	argptrs[1] = &method_name;
	for (int i = 0; i < p_argcount; i++) {
		argptrs[i + 2] = p_arguments[i];
	}

	CallError tmp;
	Error err = (Error)obj->callp(rpc_id_name, argptrs, p_argcount + 2, tmp).operator int64_t();
	r_call_error.error = CallError::CALL_OK;
	return err;
}

void Callable::call_deferred(const Variant **p_arguments, int p_argcount) const {
	// Before the engine-wide queue exists (or after it is gone) a thread
	// without a queue of its own has nowhere to put the call.
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "No deferred-call queue exists to take the call.");
	queue->push_callablep(*this, p_arguments, p_argcount, true);
}

Callable Callable::bind_args(const Variant **p_arguments, int p_argcount) const {
	Vector<Variant> args;
	args.resize(p_argcount);
	Variant *w = args.ptrw();
	for (int i = 0; i < p_argcount; i++) {
		w[i] = *p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, args)));
}

Callable Callable::bindv(const Array &p_arguments) const {
	if (p_arguments.is_empty()) {
		return *this;
	}
	Vector<Variant> args;
	args.resize(p_arguments.size());
	Variant *w = args.ptrw();
	for (int i = 0; i < p_arguments.size(); i++) {
		w[i] = p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, args)));
}

Callable Callable::create(const Variant &p_variant, StringName p_method) {
	ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(), "Method argument to Callable::create method must be a non-empty string.");

	switch (p_variant.get_type()) {
		case Variant::NIL:
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			return Callable(p_variant.operator ObjectID(), p_method);
		default:
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

// Queries.

bool Callable::is_valid() const {
	if (is_custom()) {
		return custom->is_valid();
	}
	if (is_null()) {
		return false;
	}
	Object *obj = get_object();
	return obj != nullptr && obj->has_method(method);
}

Object *Callable::get_object() const {
	if (is_null()) {
		return nullptr;
	} else if (is_custom()) {
		return ObjectDB::get_instance(custom->get_object());
	}
	return ObjectDB::get_instance(ObjectID(object));
}

ObjectID Callable::get_object_id() const {
	if (is_null()) {
		return ObjectID();
	} else if (is_custom()) {
		return custom->get_object();
	}
	return ObjectID(object);
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return custom->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, "Can't get custom on non-CallableCustom \"" + operator String() + "\".");
	return custom;
}

int Callable::get_argument_count(bool *r_is_valid) const {
	if (is_custom()) {
		bool valid = false;
		return custom->get_argument_count(r_is_valid ? *r_is_valid : valid);
	}
	if (!is_valid()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	return get_object()->get_method_argument_count(method, r_is_valid);
}

int Callable::get_bound_arguments_count() const {
	if (is_custom()) {
		return custom->get_bound_arguments_count();
	}
	return 0;
}

void Callable::get_bound_arguments(Vector<Variant> &r_arguments) const {
	if (is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

Array Callable::get_bound_arguments() const {
	Array arr;
	if (!is_custom()) {
		return arr;
	}
	Vector<Variant> args;
	custom->get_bound_arguments(args);
	arr.resize(args.size());
	for (int i = 0; i < args.size(); i++) {
		arr[i] = args[i];
	}
	return arr;
}

int Callable::get_unbound_arguments_count() const {
	if (is_custom()) {
		return custom->get_unbound_arguments_count();
	}
	return 0;
}

const Callable *Callable::get_comparison_base() const {
	if (is_custom()) {
		const Callable *base = custom->get_comparison_base();
		if (base != nullptr) {
			return base;
		}
	}
	return this;
}

// Identity.

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	uint32_t hash = method.hash();
	hash = hash_murmur3_one_64(object, hash);
	return hash_fmix32(hash);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();

	if (custom_a != custom_b) {
		return false;
	}
	if (!custom_a) {
		// Interned names: the same entry is the same name.
		return object == p_callable.object && method == p_callable.method;
	}
	if (custom == p_callable.custom) {
		return true;
	}
	CallableCustom::EqualTest eq_a = custom->get_equal_test();
	CallableCustom::EqualTest eq_b = p_callable.custom->get_equal_test();
	if (eq_a != eq_b) {
		return false; // Different kinds of custom callable.
	}
	return eq_a(custom, p_callable.custom);
}

bool Callable::operator!=(const Callable &p_callable) const {
	return !(*this == p_callable);
}

bool Callable::operator<(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();

	if (custom_a != custom_b) {
		return custom_b; // Standard callables sort first.
	}
	if (!custom_a) {
		if (object == p_callable.object) {
			// By entry address: cheap and stable within one run.
			return (uintptr_t)method.data_unique_pointer() < (uintptr_t)p_callable.method.data_unique_pointer();
		}
		return object < p_callable.object;
	}
	if (custom == p_callable.custom) {
		return false;
	}
	CallableCustom::LessTest less_a = custom->get_less_test();
	CallableCustom::LessTest less_b = p_callable.custom->get_less_test();
	if (less_a == less_b) {
		return less_a(custom, p_callable.custom);
	}
	return (uintptr_t)less_a < (uintptr_t)less_b;
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_as_text();
	}
	if (is_null()) {
		return "null::null";
	}
	Object *base = get_object();
	if (base != nullptr) {
		return _object_class_text(base) + "::" + String(method);
	}
	return "null::" + String(method);
}

// The custom callable base.

CallableCustom::CallableCustom() {
	ref_count.init(0);
	referenced = false;
	ref_count.init(1);
}

bool CallableCustom::is_valid() const {
	return ObjectDB::get_instance(get_object()) != nullptr;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), "Can't get method on CallableCustom \"" + get_as_text() + "\".");
}

Error CallableCustom::rpc(int, const Variant **, int, Callable::CallError &r_call_error) const {
	r_call_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

const Callable *CallableCustom::get_comparison_base() const {
	return nullptr;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

int CallableCustom::get_bound_arguments_count() const {
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

int CallableCustom::get_unbound_arguments_count() const {
	return 0;
}

// Signal.

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Signal::Signal(ObjectID p_object, const StringName &p_name) {
	object = p_object;
	name = p_name;
}

Object *Signal::get_object() const {
	return ObjectDB::get_instance(object);
}

ObjectID Signal::get_object_id() const {
	return object;
}

StringName Signal::get_name() const {
	return name;
}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = ObjectDB::get_instance(object);
	if (obj == nullptr) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(name, p_arguments, p_argcount);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->disconnect(name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(name, p_callable);
}

bool Signal::has_connections() const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(name);
}

Array Signal::get_connections() const {
	Object *obj = get_object();
	if (obj == nullptr) {
		return Array();
	}

	List<Object::Connection> connections;
	obj->get_signal_connection_list(name, &connections);

	Array arr;
	for (const Object::Connection &E : connections) {
		arr.push_back(E);
	}
	return arr;
}

bool Signal::operator==(const Signal &p_signal) const {
	return object == p_signal.object && name == p_signal.name;
}

bool Signal::operator!=(const Signal &p_signal) const {
	return !(*this == p_signal);
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object == p_signal.object) {
		return (uintptr_t)name.data_unique_pointer() < (uintptr_t)p_signal.name.data_unique_pointer();
	}
	return (uint64_t)object < (uint64_t)p_signal.object;
}

Signal::operator String() const {
	Object *base = get_object();
	if (base != nullptr) {
		return _object_class_text(base) + "::[signal]" + String(name);
	}
	return "null::[signal]" + String(name);
}

// The comparator of custom sorts.

bool CallableSortComparator::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *args[2] = { &p_l, &p_r };
	Callable::CallError err;
	Variant res;
	func.callp(args, 2, res, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false,
			"Error calling compare method: " + Variant::callable_call_error_text(func, args, 2, err));
	return !res.is_zero();
}

// Texts of failed calls.

String Variant::call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	String err_text;

	if (ce.error == Callable::CallError::CALL_OK) {
		return "Call OK";
	}

	switch (ce.error) {
		case Callable::CallError::CALL_METHOD_NOT_FOUND:
			err_text = "Method not found";
			break;
		case Callable::CallError::CALL_BAD_ARGUMENT_TYPE: {
			const int errorarg = ce.argument;
			// A number outside the type range has no name; it must not be
			// taken as a Type.
			const Variant::Type expected_type = (ce.expected >= 0 && ce.expected < Variant::VARIANT_MAX) ? Variant::Type(ce.expected) : Variant::VARIANT_MAX;
			// The record names one of the given arguments; one it cannot name
			// is worded as if the pointer were missing rather than read.
			if (p_argptrs != nullptr && errorarg >= 0 && errorarg < p_argcount && p_argptrs[errorarg] != nullptr) {
				err_text = "Cannot convert argument " + String::num_int64(int64_t(errorarg) + 1) + " from " + Variant::get_type_name(p_argptrs[errorarg]->get_type()) + " to " + Variant::get_type_name(expected_type);
			} else {
				err_text = "Cannot convert argument " + String::num_int64(int64_t(errorarg) + 1) + " from [missing argptr, type unknown] to " + Variant::get_type_name(expected_type);
			}
		} break;
		case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
			err_text = "Method expected " + String::num_int64(ce.expected) + " argument(s), but called with " + String::num_int64(p_argcount);
			break;
		case Callable::CallError::CALL_INSTANCE_NULL:
			err_text = "Instance is null";
			break;
		case Callable::CallError::CALL_METHOD_NOT_CONST:
			err_text = "Method not const in const instance";
			break;
		default:
			break;
	}

	String base_text;
	if (p_base != nullptr) {
		base_text = _object_class_text(p_base) + "::";
	}
	return "'" + base_text + String(p_method) + "': " + err_text;
}

String Variant::call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	return call_error_text(nullptr, p_method, p_argptrs, p_argcount, ce);
}

String Variant::callable_call_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &ce) {
	Vector<Variant> binds;
	p_callable.get_bound_arguments(binds);

	const int args_unbound = p_callable.get_unbound_arguments_count();

	if (p_argcount - args_unbound < 0) {
		return "Callable unbinds " + String::num_int64(args_unbound) + " arguments, but called with " + String::num_int64(p_argcount);
	}

	// The arguments the target really received: the caller's minus the
	// dropped ones, then the bound values.
	const int kept = p_argcount - args_unbound;
	Vector<const Variant *> argptrs;
	argptrs.resize(kept + binds.size());
	const Variant **w = argptrs.ptrw();
	for (int i = 0; i < kept; i++) {
		w[i] = p_argptrs[i];
	}
	for (int i = 0; i < binds.size(); i++) {
		w[i + kept] = &binds[i];
	}
	return call_error_text(p_callable.get_object(), p_callable.get_method(), const_cast<const Variant **>(argptrs.ptr()), argptrs.size(), ce);
}
