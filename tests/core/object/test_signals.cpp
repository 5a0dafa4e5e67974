#include "core/object/object.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<std::string> Log;

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::string args_text(const Variant **p_args, int p_argcount) {
	std::string out = "(";
	for (int i = 0; i < p_argcount; i++) {
		out += (i ? "," : "") + text(p_args[i]->operator String());
	}
	return out + ")";
}

// A custom callable that logs its calls as "name(arg,arg)", may run an
// action and may fail with a chosen error. With a target it is valid only
// while the target lives; without one it needs no object.
class SigRecorder : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		const SigRecorder *a = static_cast<const SigRecorder *>(p_a);
		const SigRecorder *b = static_cast<const SigRecorder *>(p_b);
		return a->name == b->name && a->target == b->target;
	}
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const SigRecorder *>(p_a)->name < static_cast<const SigRecorder *>(p_b)->name;
	}

public:
	Log *log = nullptr;
	std::string name;
	ObjectID target;
	std::function<void()> action;
	Callable::CallError::Error error = Callable::CallError::CALL_OK;
	int expected = 0;

	uint32_t hash() const override { return uint32_t(std::hash<std::string>()(name)) ^ uint32_t(uint64_t(target)); }
	String get_as_text() const override { return String(name.c_str()); }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	ObjectID get_object() const override { return target; }
	StringName get_method() const override { return StringName(name.c_str()); }
	bool is_valid() const override { return target.is_null() || CallableCustom::is_valid(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (log) {
			log->push_back(name + args_text(p_arguments, p_argcount));
		}
		if (action) {
			action();
		}
		r_call_error.error = error;
		r_call_error.expected = expected;
		r_return_value = Variant();
	}

	SigRecorder(Log *p_log, const std::string &p_name, ObjectID p_target) :
			log(p_log), name(p_name), target(p_target) {}
};

Callable recorder(Log *p_log, const std::string &p_name, ObjectID p_target = ObjectID(), std::function<void()> p_action = {}) {
	SigRecorder *r = memnew(SigRecorder(p_log, p_name, p_target));
	r->action = std::move(p_action);
	return Callable(r);
}

Callable failing_recorder(Log *p_log, const std::string &p_name, Callable::CallError::Error p_error, int p_expected) {
	SigRecorder *r = memnew(SigRecorder(p_log, p_name, ObjectID()));
	r->error = p_error;
	r->expected = p_expected;
	return Callable(r);
}

// An emitter with two class signals.
class SigSource : public Object {
	NRCLASS(SigSource, Object);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(StringName("SigSource"), MethodInfo("fired", PropertyInfo(Variant::INT, "value")));
		ClassDB::add_signal(StringName("SigSource"), MethodInfo("pinged"));
	}
};

// A receiver whose bound methods log what reaches them.
class SigTarget : public Object {
	NRCLASS(SigTarget, Object);

public:
	Log *log = nullptr;

	Variant record(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		if (log) {
			log->push_back("record" + args_text(p_args, p_argcount));
		}
		return Variant();
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "record", &SigTarget::record);
	}
};

class SigCounted : public RefCounted {
	NRCLASS(SigCounted, RefCounted);

public:
	static inline int destroyed = 0;
	~SigCounted() override { destroyed++; }

protected:
	static void _bind_methods() {
		ClassDB::add_signal(StringName("SigCounted"), MethodInfo("fired"));
	}
};

template <typename... Args>
Error emit(Object *p_object, const char *p_signal, Args... p_args) {
	Variant values[sizeof...(Args) + 1] = { Variant(p_args)... };
	const Variant *ptrs[sizeof...(Args) + 1];
	for (size_t i = 0; i < sizeof...(Args); i++) {
		ptrs[i] = &values[i];
	}
	return p_object->emit_signalp(StringName(p_signal), ptrs, int(sizeof...(Args)));
}

void expect_report(const ErrorCapture &p_cap, size_t p_index, const std::string &p_function, const std::string &p_error, const std::string &p_message) {
	ASSERT_LT(p_index, p_cap.reports().size());
	const ErrorCapture::Report &r = p_cap.reports()[p_index];
	EXPECT_EQ(r.function, p_function);
	EXPECT_EQ(r.error, p_error);
	EXPECT_EQ(r.message, p_message);
}

std::vector<std::string> dictionary_keys(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dict.keys()) {
		keys.push_back(text(key));
	}
	return keys;
}

class ObjectSignals : public testing::Test {
protected:
	Log log;
	SigSource *source = nullptr;
	SigTarget *target = nullptr;

	void SetUp() override {
		ClassDB::register_class<SigSource>();
		ClassDB::register_class<SigTarget>();
		ClassDB::register_class<SigCounted>();
		source = memnew(SigSource);
		target = memnew(SigTarget);
		target->log = &log;
	}
	void TearDown() override {
		if (source) {
			memdelete(source);
		}
		if (target) {
			memdelete(target);
		}
	}

	Callable record() const { return Callable(target, "record"); }
	std::string source_text() const { return text(source->to_string()); }
};

} // namespace

// Connecting, emitting and disconnecting.

TEST_F(ObjectSignals, BoundCallablesShareTheSlotOfTheCallableTheyWrap) {
	ErrorCapture cap;
	ASSERT_EQ(source->connect("fired", record().bind("b")), OK);

	EXPECT_EQ(emit(source, "fired", 1), OK);
	EXPECT_EQ(log, Log{ "record(1,b)" });

	// The plain callable names the same connection.
	EXPECT_TRUE(source->is_connected("fired", record()));
	EXPECT_EQ(source->connect("fired", record()), ERR_INVALID_PARAMETER);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "connect");
	EXPECT_EQ(cap.reports()[0].message, "Signal 'fired' is already connected to given callable 'SigTarget::record' in that object.");

	source->disconnect("fired", record());
	EXPECT_FALSE(source->is_connected("fired", record().bind("b")));
	EXPECT_FALSE(source->has_connections("fired"));
	EXPECT_EQ(emit(source, "fired", 2), ERR_UNAVAILABLE) << "a class signal without connections";
	EXPECT_EQ(log.size(), 1u);
	EXPECT_EQ(cap.reports().size(), 1u);
}

TEST_F(ObjectSignals, CallsRunInConnectionOrderAlsoBeyondTheFixedSnapshot) {
	ErrorCapture cap;
	Log expected;
	for (int i = 0; i < 7; i++) {
		const std::string name = "r" + std::to_string(i);
		ASSERT_EQ(source->connect("fired", recorder(&log, name)), OK);
		expected.push_back(name + "(5)");
	}
	EXPECT_EQ(emit(source, "fired", 5), OK);
	EXPECT_EQ(log, expected);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ObjectSignals, ReferenceCountedConnectionsNeedAsManyDisconnects) {
	ErrorCapture cap;
	const uint32_t flags = Object::CONNECT_REFERENCE_COUNTED;
	ASSERT_EQ(source->connect("fired", record(), flags), OK);
	ASSERT_EQ(source->connect("fired", record(), flags), OK);

	List<Object::Connection> conns;
	source->get_signal_connection_list("fired", &conns);
	EXPECT_EQ(conns.size(), 1);

	EXPECT_FALSE(source->_disconnect("fired", record()));
	EXPECT_TRUE(source->is_connected("fired", record()));
	EXPECT_TRUE(source->_disconnect("fired", record()));
	EXPECT_FALSE(source->is_connected("fired", record()));
	EXPECT_TRUE(cap.reports().empty());

	// The class signal lost its entry with its last connection.
	EXPECT_FALSE(source->_disconnect("fired", record()));
	expect_report(cap, 0, "_disconnect", "Condition \"signal_is_valid\" is true. Returning: false",
			"Attempt to disconnect a nonexistent connection from '" + source_text() + "'. Signal: 'fired', callable: 'SigTarget::record'.");
}

TEST_F(ObjectSignals, ForcedDisconnectIgnoresTheReferenceCount) {
	ASSERT_EQ(source->connect("fired", record(), Object::CONNECT_REFERENCE_COUNTED), OK);
	ASSERT_EQ(source->connect("fired", record(), Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_TRUE(source->_disconnect("fired", record(), true));
	EXPECT_FALSE(source->is_connected("fired", record()));
	EXPECT_EQ(target->_get_incoming_connections().size(), 0);
}

TEST_F(ObjectSignals, OneShotConnectionsGoBeforeTheirCall) {
	ErrorCapture cap;
	bool connected_during_call = true;
	int calls = 0;
	ASSERT_EQ(source->connect("fired", recorder(&log, "once", ObjectID(), [&]() {
		calls++;
		connected_during_call = source->has_connections("fired");
		// Emitting again from the callback must not reach it a second time.
		emit(source, "fired", 2);
	}),
					  Object::CONNECT_ONE_SHOT),
			OK);

	EXPECT_EQ(emit(source, "fired", 1), OK);
	EXPECT_EQ(calls, 1);
	EXPECT_FALSE(connected_during_call);
	EXPECT_EQ(log, Log{ "once(1)" });
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ObjectSignals, PersistentOneShotConnectionsStayInTheEditor) {
	Engine engine;
	engine.set_editor_hint(true);
	const uint32_t flags = Object::CONNECT_ONE_SHOT | Object::CONNECT_PERSIST;
	ASSERT_EQ(source->connect("fired", recorder(&log, "saved"), flags), OK);
	EXPECT_EQ(emit(source, "fired", 1), OK);
	EXPECT_TRUE(source->has_connections("fired"));
	engine.set_editor_hint(false);
	EXPECT_EQ(emit(source, "fired", 2), OK);
	EXPECT_FALSE(source->has_connections("fired"));
	EXPECT_EQ(log, (Log{ "saved(1)", "saved(2)" }));
}

TEST_F(ObjectSignals, DeferredConnectionsWaitForTheFlush) {
	MessageQueue queue;
	ASSERT_EQ(source->connect("fired", record().bind("late"), Object::CONNECT_DEFERRED), OK);
	ASSERT_EQ(source->connect("fired", recorder(&log, "now")), OK);

	EXPECT_EQ(emit(source, "fired", 1), OK);
	EXPECT_EQ(log, Log{ "now(1)" });
	EXPECT_TRUE(queue.has_pending_messages());

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(log, (Log{ "now(1)", "record(1,late)" }));

	// Blocked signals queue nothing either.
	source->set_block_signals(true);
	EXPECT_EQ(emit(source, "fired", 2), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_FALSE(queue.has_pending_messages());
	EXPECT_EQ(log.size(), 2u);
	source->set_block_signals(false);
}

TEST_F(ObjectSignals, AppendedSourceGoesBeforeTheUnboundArguments) {
	const std::string self = text(Variant(source).operator String());
	struct Case {
		int unbind;
		Log expected_log;
		std::string expected_report;
	};
	const Case cases[] = {
		{ 0, { "rec(1,2," + self + ")" }, "" },
		{ 1, { "rec(1," + self + ")" }, "" },
		// More dropped than given: the arguments stay as they are, and the
		// wrapper refuses them.
		{ 3, {}, "Error calling from signal 'fired' to callable: Callable unbinds 3 arguments, but called with 2." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE("unbind " + std::to_string(c.unbind));
		ErrorCapture cap;
		log.clear();
		Callable callable = recorder(&log, "rec");
		if (c.unbind) {
			callable = callable.unbind(c.unbind);
		}
		ASSERT_EQ(source->connect("fired", callable, Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
		const Error err = emit(source, "fired", 1, 2);
		source->disconnect("fired", callable);

		EXPECT_EQ(log, c.expected_log);
		if (c.expected_report.empty()) {
			EXPECT_EQ(err, OK);
			EXPECT_TRUE(cap.reports().empty());
		} else {
			EXPECT_EQ(err, ERR_METHOD_NOT_FOUND);
			ASSERT_EQ(cap.reports().size(), 1u);
			EXPECT_EQ(cap.reports()[0].function, "emit_signalp");
			EXPECT_EQ(cap.reports()[0].text(), c.expected_report);
		}
	}
}

TEST_F(ObjectSignals, FailedCallsAreReportedAndTheEmissionGoesOn) {
	ErrorCapture cap;
	ASSERT_EQ(source->connect("fired", failing_recorder(&log, "bad", Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0)), OK);
	ASSERT_EQ(source->connect("fired", recorder(&log, "good")), OK);

	EXPECT_EQ(emit(source, "fired", 4), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(log, (Log{ "bad(4)", "good(4)" }));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].text(), "Error calling from signal 'fired' to callable: 'bad': Method expected 0 argument(s), but called with 1.");
}

TEST_F(ObjectSignals, EmittingWithoutConnectionsOrSignalIsSilent) {
	ErrorCapture cap;
	EXPECT_EQ(emit(source, "fired", 1), ERR_UNAVAILABLE);
	EXPECT_EQ(emit(source, "no_such_signal"), ERR_UNAVAILABLE);
	EXPECT_TRUE(cap.reports().empty());
}

// Changes while an emission runs.

TEST_F(ObjectSignals, EmissionDeliversToTheConnectionsItStartedWith) {
	ErrorCapture cap;
	const Callable second = recorder(&log, "second");
	const Callable added = recorder(&log, "added");
	bool changed = false;
	ASSERT_EQ(source->connect("fired", recorder(&log, "first", ObjectID(), [&]() {
		if (!changed) {
			changed = true;
			source->disconnect("fired", second);
			source->connect("fired", added);
		}
	})),
			OK);
	ASSERT_EQ(source->connect("fired", second), OK);

	EXPECT_EQ(emit(source, "fired", 1), OK);
	EXPECT_EQ(log, (Log{ "first(1)", "second(1)" }));

	log.clear();
	EXPECT_EQ(emit(source, "fired", 2), OK);
	EXPECT_EQ(log, (Log{ "first(2)", "added(2)" }));
	EXPECT_EQ(cap.reports().size(), 0u);
}

TEST_F(ObjectSignals, ATargetFreedByAnEarlierCallbackIsSkipped) {
	ErrorCapture cap;
	SigTarget *doomed = memnew(SigTarget);
	doomed->log = &log;
	ASSERT_EQ(source->connect("fired", recorder(&log, "killer", ObjectID(), [&]() { memdelete(doomed); })), OK);
	ASSERT_EQ(source->connect("fired", Callable(doomed, "record")), OK);
	ASSERT_EQ(source->connect("fired", recorder(&log, "last")), OK);

	EXPECT_EQ(emit(source, "fired", 1), OK);
	EXPECT_EQ(log, (Log{ "killer(1)", "last(1)" }));
	EXPECT_TRUE(cap.reports().empty());

	List<Object::Connection> conns;
	source->get_signal_connection_list("fired", &conns);
	EXPECT_EQ(conns.size(), 2) << "the freed target's connection is gone";
}

TEST_F(ObjectSignals, FreeingTheEmitterInACallbackStopsTheEmission) {
	ErrorCapture cap;
	// The destructor names the stage being destroyed.
	const std::string source_name = "<Object#" + std::to_string(uint64_t(source->get_instance_id())) + ">";
	ASSERT_EQ(source->connect("fired", recorder(&log, "killer", ObjectID(), [&]() {
		memdelete(source);
		source = nullptr;
	})),
			OK);
	ASSERT_EQ(source->connect("fired", recorder(&log, "after")), OK);

	EXPECT_EQ(emit(source, "fired", 1), OK);
	EXPECT_EQ(log, Log{ "killer(1)" });
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].text(), "Object '" + source_name + "' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.");
}

TEST_F(ObjectSignals, AReferenceCountedEmitterOutlivesItsEmission) {
	SigCounted::destroyed = 0;
	Ref<SigCounted> holder;
	holder.instantiate();
	SigCounted *counted = holder.ptr();
	int destroyed_during_call = -1;
	ASSERT_EQ(counted->connect("fired", recorder(&log, "dropper", ObjectID(), [&]() {
		holder.unref();
		destroyed_during_call = SigCounted::destroyed;
	})),
			OK);

	ErrorCapture cap;
	EXPECT_EQ(counted->emit_signalp("fired", nullptr, 0), OK);
	EXPECT_EQ(destroyed_during_call, 0);
	EXPECT_EQ(SigCounted::destroyed, 1) << "the last reference went with the emission";
	EXPECT_TRUE(cap.reports().empty());
}

// Destruction of either side.

TEST_F(ObjectSignals, FreeingTheTargetRemovesTheConnectionFromTheSource) {
	ASSERT_EQ(source->connect("fired", record()), OK);
	ASSERT_EQ(source->connect("pinged", recorder(&log, "bound", target->get_instance_id())), OK);
	EXPECT_EQ(target->_get_incoming_connections().size(), 2);

	memdelete(target);
	target = nullptr;

	ErrorCapture cap;
	EXPECT_FALSE(source->has_connections("fired"));
	EXPECT_FALSE(source->has_connections("pinged"));
	List<Object::Connection> all;
	source->get_all_signal_connections(&all);
	EXPECT_EQ(all.size(), 0);
	EXPECT_EQ(emit(source, "fired", 1), ERR_UNAVAILABLE);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ObjectSignals, FreeingTheSourceEmptiesTheTargetsIncomingList) {
	SigSource *other = memnew(SigSource);
	ASSERT_EQ(source->connect("fired", record()), OK);
	ASSERT_EQ(other->connect("pinged", record()), OK);
	EXPECT_EQ(target->_get_incoming_connections().size(), 2);

	memdelete(source);
	source = nullptr;
	const Array incoming = target->_get_incoming_connections();
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_EQ(Object::Connection(incoming[0]).signal.get_object_id(), other->get_instance_id());

	memdelete(other);
	EXPECT_EQ(target->_get_incoming_connections().size(), 0);
}

TEST_F(ObjectSignals, ASelfConnectionIsRemovedWithTheObject) {
	SigTarget *self = memnew(SigTarget);
	self->log = &log;
	self->add_user_signal(MethodInfo("echo"));
	ASSERT_EQ(self->connect("echo", Callable(self, "record")), OK);
	EXPECT_EQ(emit(self, "echo", 3), OK);
	EXPECT_EQ(log, Log{ "record(3)" });
	ErrorCapture cap;
	memdelete(self);
	EXPECT_TRUE(cap.reports().empty());
}

// Failures with their reports.

TEST_F(ObjectSignals, ConnectRefusalsReportAndLeaveNoConnection) {
	SigTarget *gone = memnew(SigTarget);
	const Callable dead_method(gone, "record");
	const Callable dead_custom = recorder(&log, "stale", gone->get_instance_id());
	memdelete(gone);

	struct Case {
		const char *label;
		const char *signal;
		Callable callable;
		std::string error; // empty: not fixed
		std::string message;
	};
	const Case cases[] = {
		{ "null callable", "fired", Callable(), "Condition \"p_callable.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'fired': the provided callable is null." },
		{ "dead method target", "fired", dead_method, "Parameter \"target_object\" is null.", "Cannot connect to 'fired' to callable 'null::record': the callable object is null." },
		{ "invalid custom", "fired", dead_custom, "", "Cannot connect to 'fired': the provided callable is not valid: 'stale'." },
		{ "nonexistent signal", "nope", record(), "", "In Object of type 'SigSource': Attempt to connect nonexistent signal 'nope' to callable 'SigTarget::record'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		ErrorCapture cap;
		EXPECT_EQ(source->connect(c.signal, c.callable), ERR_INVALID_PARAMETER);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "connect");
		if (!c.error.empty()) {
			EXPECT_EQ(cap.reports()[0].error, c.error);
		}
		EXPECT_EQ(cap.reports()[0].message, c.message);
	}

	ErrorCapture cap;
	EXPECT_FALSE(source->has_connections("fired"));
	List<Object::Connection> all;
	source->get_all_signal_connections(&all);
	EXPECT_EQ(all.size(), 0);
	EXPECT_EQ(target->_get_incoming_connections().size(), 0);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ObjectSignals, DisconnectAndQueryRefusalsReport) {
	source->add_user_signal(MethodInfo("custom"));
	ErrorCapture cap;

	EXPECT_FALSE(source->_disconnect("fired", Callable()));
	expect_report(cap, 0, "_disconnect", "Condition \"p_callable.is_null()\" is true. Returning: false", "Cannot disconnect from 'fired': the provided callable is null.");

	EXPECT_FALSE(source->_disconnect("nope", record()));
	expect_report(cap, 1, "_disconnect", "Method/function failed. Returning: false", "Disconnecting nonexistent signal 'nope' in '" + source_text() + "'.");

	// The user signal has an entry, but not this connection.
	EXPECT_FALSE(source->_disconnect("custom", record()));
	expect_report(cap, 2, "_disconnect", "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false",
			"Attempt to disconnect a nonexistent connection from '" + source_text() + "'. Signal: 'custom', callable: 'SigTarget::record'.");

	EXPECT_FALSE(source->is_connected("fired", Callable()));
	expect_report(cap, 3, "is_connected", "Condition \"p_callable.is_null()\" is true. Returning: false", "Cannot determine if connected to 'fired': the provided callable is null.");

	EXPECT_FALSE(source->is_connected("nope", record()));
	EXPECT_EQ(cap.reports().at(4).message, "Nonexistent signal: 'nope'.");
	EXPECT_FALSE(source->has_connections("nope"));
	EXPECT_EQ(cap.reports().at(5).function, "has_connections");
	EXPECT_EQ(cap.reports().at(5).message, "Nonexistent signal: 'nope'.");
	EXPECT_EQ(cap.reports().size(), 6u);

	// Known signals without connections answer silently.
	EXPECT_FALSE(source->is_connected("fired", record()));
	EXPECT_FALSE(source->has_connections("pinged"));
	EXPECT_FALSE(source->has_connections("custom"));
	EXPECT_EQ(cap.reports().size(), 6u);
}

// User signals.

TEST_F(ObjectSignals, UserSignalRefusals) {
	ErrorCapture cap;
	MethodInfo unnamed;
	source->add_user_signal(unnamed);
	expect_report(cap, 0, "add_user_signal", "Condition \"p_signal.name.is_empty()\" is true.", "Signal name cannot be empty.");

	source->add_user_signal(MethodInfo("fired"));
	expect_report(cap, 1, "add_user_signal", "Condition \"get_nrtype().get_signal_map(false).has(p_signal.name)\" is true.", "User signal's name conflicts with a built-in signal of 'SigSource'.");

	source->add_user_signal(MethodInfo("custom", PropertyInfo(Variant::INT, "a")));
	source->add_user_signal(MethodInfo("custom"));
	expect_report(cap, 2, "add_user_signal", "Condition \"signal_map.has(p_signal.name)\" is true.", "Trying to add already existing signal 'custom'.");
	EXPECT_EQ(cap.reports().size(), 3u);

	// Object's two signals, the class's two, then the user signal.
	List<MethodInfo> signals;
	source->get_signal_list(&signals);
	ASSERT_EQ(signals.size(), 5);
	EXPECT_EQ(signals.back()->get().arguments.size(), 1) << "the first description stays";
	EXPECT_FALSE(source->has_user_signal("fired"));
	EXPECT_TRUE(source->has_signal("fired"));
}

TEST_F(ObjectSignals, UserSignalsKeepTheirEntryAndAreListedAfterTheClassSignals) {
	ErrorCapture cap;
	Array arguments;
	Dictionary arg;
	arg["name"] = "amount";
	arg["type"] = int(Variant::FLOAT);
	arguments.push_back(arg);
	source->_add_user_signal("spent", arguments);

	EXPECT_TRUE(source->has_user_signal("spent"));
	EXPECT_TRUE(source->has_signal("spent"));
	EXPECT_FALSE(source->has_signal("nope"));

	// Object's two signals come first.
	const Array list = source->_get_signal_list();
	EXPECT_TRUE(list.is_typed());
	ASSERT_EQ(list.size(), 5);
	EXPECT_EQ(text(Dictionary(list[0])["name"]), "script_changed");
	EXPECT_EQ(text(Dictionary(list[2])["name"]), "fired");
	EXPECT_EQ(text(Dictionary(list[3])["name"]), "pinged");
	const Dictionary spent = list[4];
	EXPECT_EQ(text(spent["name"]), "spent");
	const Array spent_args = spent["args"];
	ASSERT_EQ(spent_args.size(), 1);
	EXPECT_EQ(text(Dictionary(spent_args[0])["name"]), "amount");
	EXPECT_EQ(int(Dictionary(spent_args[0])["type"]), int(Variant::FLOAT));
	EXPECT_EQ(int(Dictionary(spent_args[0])["usage"]), int(PROPERTY_USAGE_DEFAULT));

	ASSERT_EQ(source->connect("spent", record()), OK);
	EXPECT_EQ(emit(source, "spent", 2.5), OK);
	EXPECT_EQ(log, Log{ "record(2.5)" });
	source->disconnect("spent", record());

	// Without connections the user signal is still there.
	EXPECT_TRUE(source->has_user_signal("spent"));
	EXPECT_EQ(emit(source, "spent", 1.0), OK);
	EXPECT_EQ(source->_get_signal_list().size(), 5);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(ObjectSignals, OnlyScriptAddedUserSignalsCanBeRemoved) {
	ErrorCapture cap;
	source->add_user_signal(MethodInfo("engine_side"));
	source->_add_user_signal("script_side", Array());
	ASSERT_EQ(source->connect("script_side", record()), OK);
	ASSERT_EQ(source->connect("fired", recorder(&log, "class_conn")), OK);

	source->_remove_user_signal("engine_side");
	expect_report(cap, 0, "_remove_user_signal", "Condition \"!s->removable\" is true.", "Signal is not removable (not added with add_user_signal).");
	EXPECT_TRUE(source->has_user_signal("engine_side"));

	// A class signal is no user signal: without connections it has no entry
	// at all, with connections its entry is not removable.
	source->_remove_user_signal("pinged");
	expect_report(cap, 1, "_remove_user_signal", "Parameter \"s\" is null.", "Provided signal does not exist.");
	source->_remove_user_signal("fired");
	expect_report(cap, 2, "_remove_user_signal", "Condition \"!s->removable\" is true.", "Signal is not removable (not added with add_user_signal).");
	EXPECT_TRUE(source->has_connections("fired"));

	// A refused script-side add leaves the engine signal as it was.
	source->_add_user_signal("engine_side", Array());
	EXPECT_EQ(cap.reports().at(3).message, "Trying to add already existing signal 'engine_side'.");
	source->_remove_user_signal("engine_side");
	EXPECT_EQ(cap.reports().at(4).message, "Signal is not removable (not added with add_user_signal).");
	EXPECT_EQ(cap.reports().size(), 5u);

	source->_remove_user_signal("script_side");
	EXPECT_EQ(cap.reports().size(), 5u);
	EXPECT_FALSE(source->has_user_signal("script_side"));
	EXPECT_EQ(target->_get_incoming_connections().size(), 0);
	EXPECT_EQ(emit(source, "script_side"), ERR_UNAVAILABLE);
	EXPECT_TRUE(log.empty());
}

// Lists and records.

TEST_F(ObjectSignals, ConnectionListsAreDictionariesInConnectionOrder) {
	SigTarget *other = memnew(SigTarget);
	ASSERT_EQ(source->connect("fired", record(), Object::CONNECT_PERSIST), OK);
	ASSERT_EQ(source->connect("pinged", record(), Object::CONNECT_DEFERRED | Object::CONNECT_PERSIST), OK);
	ASSERT_EQ(source->connect("fired", Callable(other, "record"), Object::CONNECT_ONE_SHOT), OK);

	const Array fired = source->_get_signal_connection_list("fired");
	EXPECT_TRUE(fired.is_typed());
	ASSERT_EQ(fired.size(), 2);
	const Dictionary first = fired[0];
	EXPECT_EQ(dictionary_keys(first), (std::vector<std::string>{ "signal", "callable", "flags" }));
	EXPECT_EQ(Signal(first["signal"]), Signal(source, "fired"));
	EXPECT_EQ(Callable(first["callable"]), record());
	EXPECT_EQ(int(first["flags"]), int(Object::CONNECT_PERSIST));
	EXPECT_EQ(Callable(Dictionary(fired[1])["callable"]), Callable(other, "record"));

	const Array incoming = target->_get_incoming_connections();
	ASSERT_EQ(incoming.size(), 2);
	EXPECT_EQ(Signal(Dictionary(incoming[1])["signal"]), Signal(source, "pinged"));

	EXPECT_EQ(source->_get_signal_connection_list("nope").size(), 0);
	EXPECT_EQ(source->get_persistent_signal_connection_count(), 2);
	EXPECT_EQ(source->get_signal_connection_flags("pinged", record().bind(1)), uint32_t(Object::CONNECT_DEFERRED | Object::CONNECT_PERSIST));
	EXPECT_EQ(source->get_signal_connection_flags("pinged", Callable(other, "record")), 0u);

	List<Object::Connection> all;
	source->get_all_signal_connections(&all);
	std::vector<std::string> order;
	for (const Object::Connection &c : all) {
		order.push_back(text(c.signal.get_name()) + "->" + std::to_string(uint64_t(c.callable.get_object_id()) == uint64_t(other->get_instance_id())));
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "fired->0", "fired->1", "pinged->0" }));

	List<Object::Connection> to_other;
	other->get_signals_connected_to_this(&to_other);
	ASSERT_EQ(to_other.size(), 1);
	EXPECT_EQ(to_other.front()->get().flags, uint32_t(Object::CONNECT_ONE_SHOT));
	memdelete(other);
}

TEST(ObjectConnection, ReadsOnlyTheKeysItIsGiven) {
	Dictionary d;
	d["flags"] = 6;
	const Object::Connection partial(d);
	EXPECT_TRUE(partial.signal.is_null());
	EXPECT_TRUE(partial.callable.is_null());
	EXPECT_EQ(partial.flags, 6u);

	Object::Connection full;
	full.signal = Signal(ObjectID(uint64_t(42)), "moved");
	full.callable = Callable(ObjectID(uint64_t(42)), "go");
	full.flags = Object::CONNECT_DEFERRED;
	const Object::Connection back(full.operator Variant());
	EXPECT_EQ(back.signal, full.signal);
	EXPECT_EQ(back.callable, full.callable);
	EXPECT_EQ(back.flags, full.flags);
}

// The script-facing emission.

TEST_F(ObjectSignals, EmitSignalTakesTheNameAsItsFirstArgument) {
	ASSERT_EQ(source->connect("fired", record()), OK);
	const Variant name_string = String("fired");
	const Variant name_string_name = StringName("fired");
	const Variant number = 5;
	const Variant value = 9;

	struct Case {
		std::vector<const Variant *> args;
		Error result;
		Callable::CallError::Error kind;
		int argument;
		int expected;
	};
	const Case cases[] = {
		{ {}, ERR_INVALID_PARAMETER, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0, 1 },
		{ { &number }, ERR_INVALID_PARAMETER, Callable::CallError::CALL_BAD_ARGUMENT_TYPE, 0, int(Variant::STRING_NAME) },
		{ { &name_string, &value }, OK, Callable::CallError::CALL_OK, 0, 0 },
		{ { &name_string_name }, OK, Callable::CallError::CALL_OK, 0, 0 },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE("case " + std::to_string(i));
		const Case &c = cases[i];
		ErrorCapture cap;
		Callable::CallError ce;
		const Error err = source->_emit_signal(const_cast<const Variant **>(c.args.data()), int(c.args.size()), ce);
		EXPECT_EQ(err, c.result);
		EXPECT_EQ(ce.error, c.kind);
		EXPECT_EQ(ce.argument, c.argument);
		EXPECT_EQ(ce.expected, c.expected);
		if (c.result == OK) {
			EXPECT_TRUE(cap.reports().empty());
		} else {
			ASSERT_EQ(cap.reports().size(), 1u);
			EXPECT_EQ(cap.reports()[0].function, "_emit_signal");
			EXPECT_EQ(cap.reports()[0].error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
		}
	}
	EXPECT_EQ(log, (Log{ "record(9)", "record()" }));
}

// Locking.

TEST_F(ObjectSignals, ConnectingBothWaysFromTwoThreadsDoesNotDeadlock) {
	SigSource *a = memnew(SigSource);
	SigSource *b = memnew(SigSource);
	std::atomic<int> failures{ 0 };
	auto churn = [&failures](SigSource *p_from, SigSource *p_to) {
		const Callable to(p_to, "on_fired");
		for (int i = 0; i < 20000; i++) {
			if (p_from->connect("fired", to) != OK || !p_from->_disconnect("fired", to)) {
				failures++;
			}
		}
	};
	std::thread t1(churn, a, b);
	std::thread t2(churn, b, a);
	t1.join();
	t2.join();

	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(a->_get_incoming_connections().size(), 0);
	EXPECT_EQ(b->_get_incoming_connections().size(), 0);
	memdelete(a);
	memdelete(b);
}

// The Signal value.

TEST_F(ObjectSignals, SignalValueForwardsToItsObject) {
	const Signal fired(source, "fired");
	EXPECT_EQ(fired, Signal(source->get_instance_id(), "fired"));

	ErrorCapture cap;
	EXPECT_EQ(fired.connect(record()), OK);
	EXPECT_EQ(fired.connect(recorder(&log, "second"), Object::CONNECT_PERSIST), OK);
	EXPECT_TRUE(fired.is_connected(record()));
	EXPECT_TRUE(fired.has_connections());

	const Variant arg = 3;
	const Variant *args[] = { &arg };
	EXPECT_EQ(fired.emit(args, 1), OK);
	EXPECT_EQ(log, (Log{ "record(3)", "second(3)" }));

	const Array conns = fired.get_connections();
	ASSERT_EQ(conns.size(), 2);
	EXPECT_FALSE(conns.is_typed());
	const Dictionary second = conns[1];
	EXPECT_EQ(dictionary_keys(second), (std::vector<std::string>{ "signal", "callable", "flags" }));
	EXPECT_EQ(Signal(second["signal"]), fired);
	EXPECT_EQ(text(Callable(second["callable"]).operator String()), "second");
	EXPECT_EQ(int(second["flags"]), int(Object::CONNECT_PERSIST));

	fired.disconnect(record());
	EXPECT_FALSE(fired.is_connected(record()));
	EXPECT_EQ(fired.get_connections().size(), 1);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(text(String(fired)), "SigSource::[signal]fired");
}

TEST_F(ObjectSignals, SignalValueOfAGoneObject) {
	const Signal fired(source, "fired");
	const Signal copy = fired;
	memdelete(source);
	source = nullptr;

	const Signal null_signal;
	for (const Signal &s : { fired, null_signal }) {
		SCOPED_TRACE(text(String(s)));
		ErrorCapture cap;
		EXPECT_EQ(s.emit(nullptr, 0), ERR_INVALID_DATA);
		EXPECT_EQ(s.get_connections().size(), 0);
		EXPECT_TRUE(cap.reports().empty()) << "emit and get_connections are silent";

		EXPECT_EQ(s.connect(record()), ERR_UNCONFIGURED);
		s.disconnect(record());
		EXPECT_FALSE(s.is_connected(record()));
		EXPECT_FALSE(s.has_connections());
		ASSERT_EQ(cap.reports().size(), 4u);
		const char *functions[] = { "connect", "disconnect", "is_connected", "has_connections" };
		for (size_t i = 0; i < 4; i++) {
			EXPECT_EQ(cap.reports()[i].function, functions[i]);
			EXPECT_EQ(cap.reports()[i].error, "Parameter \"obj\" is null.");
		}
	}
	EXPECT_EQ(fired, copy);
	EXPECT_EQ(text(String(fired)), "null::[signal]fired");
	EXPECT_EQ(text(String(null_signal)), "null::[signal]");
}
