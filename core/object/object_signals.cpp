#include "core/object/object.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <functional>

namespace {

struct CallableHasher {
	static _FORCE_INLINE_ uint32_t hash(const Callable &p_callable) { return p_callable.hash(); }
};

// Holds one object's signal lock for a scope; objects without one are used
// from a single thread and need none.
class SignalLockScope {
	Mutex *mutex;

public:
	explicit SignalLockScope(Mutex *p_mutex) :
			mutex(p_mutex) {
		if (mutex) {
			mutex->lock();
		}
	}
	~SignalLockScope() {
		if (mutex) {
			mutex->unlock();
		}
	}

	SignalLockScope(const SignalLockScope &) = delete;
	SignalLockScope &operator=(const SignalLockScope &) = delete;
};

bool is_editor_hint() {
	return Engine::get_singleton() && Engine::get_singleton()->is_editor_hint();
}

// The script of the object's script instance, or null.
Ref<Script> attached_script(const Object *p_object) {
	const ScriptInstance *instance = p_object->get_script_instance();
	return instance ? instance->get_script() : Ref<Script>();
}

// A signal that the attached script declares.
bool is_script_signal(const Object *p_object, const StringName &p_signal) {
	const Ref<Script> script = attached_script(p_object);
	return script.is_valid() && script->has_script_signal(p_signal);
}

} // namespace

struct Object::SignalData {
	struct Slot {
		// Counts the connects of a reference-counted connection; 0 for others.
		int32_t reference_count = 0;
		Connection conn;
		// The copy of conn in the target's incoming list; null when the
		// callable has no target object.
		List<Connection>::Element *back_link = nullptr;
	};

	// A signal added to this object at run time; the name is empty for
	// entries that only hold the connections of a class signal.
	MethodInfo user;
	// Keyed by the callable's comparison base, so that wrappers that only
	// bind or unbind arguments share the slot of the callable they wrap.
	HashMap<Callable, Slot, CallableHasher> slot_map;
	bool removable = false;
};

Object::SignalMap::SignalMap() {}
Object::SignalMap::~SignalMap() {}

// Connections change both ends, so both locks are held; taking them in
// address order keeps two threads that connect the same pair from each
// holding one lock and waiting for the other.
class Object::SignalLockPair {
	Mutex *first = nullptr;
	Mutex *second = nullptr;

public:
	SignalLockPair(const Object *p_a, const Object *p_b) {
		Mutex *a = p_a ? p_a->signal_lock : nullptr;
		Mutex *b = p_b ? p_b->signal_lock : nullptr;
		if (a == b) {
			b = nullptr;
		}
		if (a == nullptr) {
			a = b;
			b = nullptr;
		} else if (b != nullptr && std::less<Mutex *>()(b, a)) {
			SWAP(a, b);
		}
		first = a;
		second = b;
		if (first) {
			first->lock();
		}
		if (second) {
			second->lock();
		}
	}

	~SignalLockPair() {
		if (second) {
			second->unlock();
		}
		if (first) {
			first->unlock();
		}
	}

	SignalLockPair(const SignalLockPair &) = delete;
	SignalLockPair &operator=(const SignalLockPair &) = delete;
};

// Connection records.

Object::Connection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = flags;
	return d;
}

Object::Connection::Connection(const Variant &p_variant) {
	const Dictionary d = p_variant;
	if (d.has("signal")) {
		signal = d["signal"];
	}
	if (d.has("callable")) {
		callable = d["callable"];
	}
	if (d.has("flags")) {
		flags = d["flags"];
	}
}

// Connecting and disconnecting.

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "': the provided callable is null.");

	Object *target_object = p_callable.get_object();
	SignalLockPair locks(this, target_object);

	if (p_callable.is_standard()) {
		// A method callable whose object is gone can never be called.
		ERR_FAIL_NULL_V_MSG(target_object, ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "' to callable '" + String(p_callable) + "': the callable object is null.");
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, "Cannot connect to '" + String(p_signal) + "': the provided callable is not valid: '" + String(p_callable) + "'.");
	}

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		// Class and script signals get an entry here; user signals have
		// theirs from add_user_signal. A script that failed to load cannot
		// tell its signals, so any name is taken on trust.
		bool signal_is_valid = get_nrtype()->get_signal_map(false).has(p_signal) || is_script_signal(this, p_signal);
		if (!signal_is_valid && script_instance) {
			const Ref<Script> script = script_instance->get_script();
			signal_is_valid = script.is_valid() && !script->is_valid();
		}
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, "In Object of type '" + String(get_class_name()) + "': Attempt to connect nonexistent signal '" + String(p_signal) + "' to callable '" + String(p_callable) + "'.");
		s = &signal_map.insert(p_signal, SignalData())->value;
	}

	const Callable &base = *p_callable.get_comparison_base();
	SignalData::Slot *existing = s->slot_map.getptr(base);
	if (existing != nullptr) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->reference_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Signal '" + String(p_signal) + "' is already connected to given callable '" + String(p_callable) + "' in that object.");
	}

	SignalData::Slot slot;
	slot.conn.signal = ::Signal(this, p_signal);
	// The callable itself, not its base: a call must still see the bound
	// and unbound arguments.
	slot.conn.callable = p_callable;
	slot.conn.flags = p_flags;
	if (target_object != nullptr) {
		slot.back_link = target_object->connections.push_back(slot.conn);
	}
	slot.reference_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	s->slot_map.insert(base, slot);

	return OK;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, "Cannot disconnect from '" + String(p_signal) + "': the provided callable is null.");

	Object *target_object = p_callable.get_object();
	SignalLockPair locks(this, target_object);

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = get_nrtype()->get_signal_map(false).has(p_signal) || is_script_signal(this, p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, "Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" + String(p_signal) + "', callable: '" + String(p_callable) + "'.");
		ERR_FAIL_V_MSG(false, "Disconnecting nonexistent signal '" + String(p_signal) + "' in '" + to_string() + "'.");
	}

	const Callable &base = *p_callable.get_comparison_base();
	SignalData::Slot *slot = s->slot_map.getptr(base);
	if (unlikely(slot == nullptr)) {
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false",
				"Attempt to disconnect a nonexistent connection from '" + to_string() + "'. Signal: '" + String(p_signal) + "', callable: '" + String(p_callable) + "'.");
		return false;
	}

	if (!p_force) {
		slot->reference_count--;
		if (slot->reference_count > 0) {
			// Still connected as often as it was connected more than once.
			return false;
		}
	}

	if (target_object != nullptr && slot->back_link != nullptr) {
		target_object->connections.erase(slot->back_link);
	}
	s->slot_map.erase(base);

	// A class signal needs no entry without connections; user signals keep
	// theirs, which holds their description.
	if (s->slot_map.is_empty() && get_nrtype()->get_signal_map(false).has(p_signal)) {
		signal_map.erase(p_signal);
	}
	return true;
}

// Queries.

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, "Cannot determine if connected to '" + String(p_signal) + "': the provided callable is null.");

	SignalLockScope lock(signal_lock);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s != nullptr) {
		return s->slot_map.has(*p_callable.get_comparison_base());
	}
	if (get_nrtype()->get_signal_map(false).has(p_signal) || is_script_signal(this, p_signal)) {
		return false;
	}
	ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + String(p_signal) + "'.");
}

bool Object::has_connections(const StringName &p_signal) const {
	SignalLockScope lock(signal_lock);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s != nullptr) {
		return !s->slot_map.is_empty();
	}
	if (get_nrtype()->get_signal_map(false).has(p_signal) || is_script_signal(this, p_signal)) {
		return false;
	}
	ERR_FAIL_V_MSG(false, "Nonexistent signal: '" + String(p_signal) + "'.");
}

void Object::get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const {
	SignalLockScope lock(signal_lock);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		return;
	}
	for (const KeyValue<Callable, SignalData::Slot> &E : s->slot_map) {
		p_connections->push_back(E.value.conn);
	}
}

void Object::get_all_signal_connections(List<Connection> *p_connections) const {
	SignalLockScope lock(signal_lock);
	for (const KeyValue<StringName, SignalData> &S : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &E : S.value.slot_map) {
			p_connections->push_back(E.value.conn);
		}
	}
}

int Object::get_persistent_signal_connection_count() const {
	SignalLockScope lock(signal_lock);
	int count = 0;
	for (const KeyValue<StringName, SignalData> &S : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &E : S.value.slot_map) {
			if (E.value.conn.flags & CONNECT_PERSIST) {
				count++;
			}
		}
	}
	return count;
}

uint32_t Object::get_signal_connection_flags(const StringName &p_name, const Callable &p_callable) const {
	SignalLockScope lock(signal_lock);
	const SignalData *s = signal_map.getptr(p_name);
	if (s == nullptr) {
		return 0;
	}
	const SignalData::Slot *slot = s->slot_map.getptr(*p_callable.get_comparison_base());
	return slot ? slot->conn.flags : 0;
}

void Object::get_signals_connected_to_this(List<Connection> *p_connections) const {
	SignalLockScope lock(signal_lock);
	for (const Connection &c : connections) {
		p_connections->push_back(c);
	}
}

bool Object::has_signal(const StringName &p_name) const {
	if (is_script_signal(this, p_name)) {
		return true;
	}
	if (get_nrtype()->get_signal_map(false).has(p_name)) {
		return true;
	}
	return has_user_signal(p_name);
}

bool Object::has_user_signal(const StringName &p_name) const {
	SignalLockScope lock(signal_lock);
	const SignalData *s = signal_map.getptr(p_name);
	return s != nullptr && !s->user.name.is_empty();
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	const Ref<Script> script = attached_script(this);
	if (script.is_valid()) {
		script->get_script_signal_list(p_signals);
	}
	ClassDB::get_signal_list(get_class_name(), p_signals);

	SignalLockScope lock(signal_lock);
	for (const KeyValue<StringName, SignalData> &S : signal_map) {
		if (!S.value.user.name.is_empty()) {
			p_signals->push_back(S.value.user);
		}
	}
}

// Emission.

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (_signals_blocked) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	// The connections are copied first, so that callbacks may connect,
	// disconnect or free objects while the emission runs. A few fit here
	// without an allocation.
	static constexpr int MAX_SLOTS_ON_STACK = 5;
	Callable stack_callables[MAX_SLOTS_ON_STACK];
	uint32_t stack_flags[MAX_SLOTS_ON_STACK];
	Callable *slot_callables = stack_callables;
	uint32_t *slot_flags = stack_flags;
	int slot_count = 0;

	{
		SignalLockScope lock(signal_lock);
		const SignalData *s = signal_map.getptr(p_name);
		if (s == nullptr) {
			// A class or script signal without connections has no entry and
			// nothing to deliver. Only a script can tell that a name is no
			// signal at all, so only then is it worth a report.
			const bool signal_is_valid = get_nrtype()->get_signal_map(false).has(p_name);
			if (unlikely(!signal_is_valid && script_instance && !script_instance->get_script()->has_script_signal(p_name))) {
				_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!signal_is_valid && script_instance && !script_instance->get_script()->has_script_signal(p_name)\" is true. Returning: ERR_UNAVAILABLE",
						"Can't emit non-existing signal \"" + String(p_name) + "\".");
			}
			return ERR_UNAVAILABLE;
		}

		slot_count = int(s->slot_map.size());
		if (slot_count > MAX_SLOTS_ON_STACK) {
			slot_callables = memnew_arr_template<Callable>(slot_count);
			slot_flags = memnew_arr_template<uint32_t>(slot_count);
		}
		int i = 0;
		for (const KeyValue<Callable, SignalData::Slot> &E : s->slot_map) {
			slot_callables[i] = E.value.conn.callable;
			slot_flags[i] = E.value.conn.flags;
			i++;
		}
	}

	// One-shot connections go before any call, so that a callback that emits
	// the signal again does not reach them twice. The editor keeps the saved
	// ones, which belong to the scene being edited.
	for (int i = 0; i < slot_count; i++) {
		if ((slot_flags[i] & CONNECT_ONE_SHOT) && !((slot_flags[i] & CONNECT_PERSIST) && is_editor_hint())) {
			_disconnect(p_name, slot_callables[i]);
		}
	}

	const ObjectID self_id = get_instance_id();
	const bool raised = _lock_count_raise();
	// A reference-counted object stays alive until the emission ends, even
	// when a callback drops the last outside reference.
	RefCounted *self_ref = is_ref_counted() ? static_cast<RefCounted *>(this) : nullptr;
	const bool referenced = self_ref != nullptr && self_ref->reference();

	Variant self_variant;
	LocalVector<const Variant *> appended_args;
	Error err = OK;
	bool freed = false;

	for (int i = 0; i < slot_count; i++) {
		const Callable &callable = slot_callables[i];
		const uint32_t flags = slot_flags[i];

		// An earlier callback may have freed the target.
		if (!callable.is_valid()) {
			continue;
		}

		const Variant **args = p_args;
		int argc = p_argcount;
		if (flags & CONNECT_APPEND_SOURCE_OBJECT) {
			// The source goes in front of the arguments that the callable
			// drops, so that it reaches the target.
			const int kept = p_argcount - callable.get_unbound_arguments_count();
			if (kept >= 0) {
				if (self_variant.get_type() == Variant::NIL) {
					self_variant = Variant(this);
				}
				appended_args.resize(uint32_t(p_argcount) + 1);
				for (int j = 0; j < kept; j++) {
					appended_args[j] = p_args[j];
				}
				appended_args[kept] = &self_variant;
				for (int j = kept; j < p_argcount; j++) {
					appended_args[j + 1] = p_args[j];
				}
				args = appended_args.ptr();
				argc = p_argcount + 1;
			}
		}

		if (flags & CONNECT_DEFERRED) {
			// The calling thread's own queue when it has one, else the
			// engine-wide one; a failure is reported when the call runs.
			callable.call_deferred(args, argc);
			continue;
		}

		_emitting = true;
		Variant ret;
		Callable::CallError ce;
		callable.callp(args, argc, ret, ce);

		if (!referenced && ObjectDB::get_instance(self_id) != this) {
			// The callback freed the emitting object (its destructor has
			// reported it); nothing of it may be touched any more.
			freed = true;
			break;
		}
		_emitting = false;

		if (ce.error != Callable::CallError::CALL_OK) {
			Object *target = callable.get_object();
			bool quiet = false;
			if (target != nullptr && (flags & CONNECT_PERSIST) && is_editor_hint()) {
				// In the editor, the saved connections of a scene reach
				// scripts that do not run there.
				const Ref<Script> script = attached_script(target);
				quiet = script.is_valid() && script->is_valid() && !script->is_tool();
			}
			// A target of a class that is not registered (yet) may answer
			// for its methods later; its misses are not worth a report.
			quiet = quiet || (ce.error == Callable::CallError::CALL_METHOD_NOT_FOUND && target != nullptr && !ClassDB::class_exists(target->get_class_name()));
			if (!quiet) {
				ERR_PRINT("Error calling from signal '" + String(p_name) + "' to callable: " + Variant::callable_call_error_text(callable, args, argc, ce) + ".");
				err = ERR_METHOD_NOT_FOUND;
			}
		}
	}

	if (slot_callables != stack_callables) {
		memdelete_arr(slot_callables);
		memdelete_arr(slot_flags);
	}
	self_variant = Variant();

	if (freed) {
		return err;
	}

	if (referenced && self_ref->unreference()) {
		// The last reference went during the emission.
		memdelete(self_ref);
		return err;
	}
	if (raised) {
		_lock_count_lower(this, self_id);
	}
	return err;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (unlikely(p_argcount < 1)) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	if (unlikely(!p_args[0]->is_string())) {
		r_error.error = Callable::CallError::CALL_BAD_ARGUMENT_TYPE;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}

	r_error.error = Callable::CallError::CALL_OK;
	const StringName signal = *p_args[0];
	const Variant **args = p_argcount > 1 ? &p_args[1] : nullptr;
	return emit_signalp(signal, args, p_argcount - 1);
}

// User signals.

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	if (unlikely(get_nrtype()->get_signal_map(false).has(p_signal.name))) {
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"get_nrtype().get_signal_map(false).has(p_signal.name)\" is true.",
				"User signal's name conflicts with a built-in signal of '" + String(get_class_name()) + "'.");
		return;
	}

	SignalLockScope lock(signal_lock);
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), "Trying to add already existing signal '" + p_signal.name + "'.");
	SignalData s;
	s.user = p_signal;
	signal_map.insert(p_signal.name, s);
}

void Object::_add_user_signal(const String &p_name, const Array &p_arguments) {
	// Held throughout, so that no other thread slips a signal of the same
	// name in between; add_user_signal takes it again.
	SignalLockScope lock(signal_lock);

	MethodInfo mi;
	mi.name = p_name;
	for (const Variant &argument : p_arguments) {
		const Dictionary d = argument;
		PropertyInfo param;
		if (d.has("name")) {
			param.name = String(d["name"]);
		}
		if (d.has("type")) {
			param.type = Variant::Type(int(d["type"]));
		}
		mi.arguments.push_back(param);
	}

	// Only a signal that this call added may be removed again: a refused
	// name stays as it was, removable or not.
	const bool existed = signal_map.has(p_name);
	add_user_signal(mi);
	if (!existed) {
		SignalData *s = signal_map.getptr(p_name);
		if (s != nullptr) {
			s->removable = true;
		}
	}
}

void Object::_remove_user_signal(const StringName &p_name) {
	HashMap<Callable, SignalData::Slot, CallableHasher> slots;
	{
		SignalLockScope lock(signal_lock);
		SignalData *s = signal_map.getptr(p_name);
		ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
		ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
		slots = std::move(s->slot_map);
		signal_map.erase(p_name);
	}

	for (const KeyValue<Callable, SignalData::Slot> &E : slots) {
		Object *target = E.value.conn.callable.get_object();
		if (target != nullptr && E.value.back_link != nullptr) {
			SignalLockScope target_lock(target->signal_lock);
			target->connections.erase(E.value.back_link);
		}
	}
}

// Script-facing lists.

TypedArray<Dictionary> Object::_get_signal_list() const {
	List<MethodInfo> signal_list;
	get_signal_list(&signal_list);

	TypedArray<Dictionary> ret;
	for (const MethodInfo &mi : signal_list) {
		ret.push_back(mi.to_dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_signal_connection_list(const StringName &p_signal) const {
	List<Connection> conns;
	get_all_signal_connections(&conns);

	TypedArray<Dictionary> ret;
	for (const Connection &c : conns) {
		if (c.signal.get_name() == p_signal) {
			ret.push_back(c);
		}
	}
	return ret;
}

TypedArray<Dictionary> Object::_get_incoming_connections() const {
	TypedArray<Dictionary> ret;

	SignalLockScope lock(signal_lock);
	for (const Connection &c : connections) {
		ret.push_back(c);
	}
	return ret;
}

// Destruction.

void Object::_clear_connections() {
	// Outgoing: drop the back-links from the targets.
	while (!signal_map.is_empty()) {
		SignalMap::Iterator S = signal_map.begin();
		for (const KeyValue<Callable, SignalData::Slot> &E : S->value.slot_map) {
			Object *target = E.value.conn.callable.get_object();
			if (target != nullptr && E.value.back_link != nullptr) {
				SignalLockPair locks(this, target);
				target->connections.erase(E.value.back_link);
			}
		}
		const StringName name = S->key;
		signal_map.erase(name);
	}

	// Incoming: each source removes its connection, back-link included.
	while (!connections.is_empty()) {
		const Connection c = connections.front()->get();
		Object *source = c.signal.get_object();
		const bool removed = source != nullptr && source->_disconnect(c.signal.get_name(), c.callable, true);
		if (!removed) {
			// Whatever went wrong, this element must go for the loop to end.
			connections.erase(connections.front());
		}
	}
}
