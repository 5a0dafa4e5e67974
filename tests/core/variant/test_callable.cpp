#include "core/variant/callable.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// What a test callable saw and how it ends.
struct CallLog {
	std::vector<std::vector<Variant>> calls;
	int destroyed = 0;
};

// A custom callable that records its calls. Its identity is its tag: two
// customs with one tag are equal. The target is an object id, so the base
// class's validity test (a live object) applies.
class RecordingCallable : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const RecordingCallable *>(p_a)->tag == static_cast<const RecordingCallable *>(p_b)->tag;
	}
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) {
		return static_cast<const RecordingCallable *>(p_a)->tag < static_cast<const RecordingCallable *>(p_b)->tag;
	}

public:
	CallLog *log;
	int tag;
	ObjectID target;
	int argument_count = -1; // Negative: the count is not known.
	Variant result = 7;
	Callable::CallError::Error error = Callable::CallError::CALL_OK;

	uint32_t hash() const override { return 1000u + tag; }
	String get_as_text() const override { return "Recording" + String::num_int64(tag); }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	ObjectID get_object() const override { return target; }
	StringName get_method() const override { return StringName("record"); }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = argument_count >= 0;
		return r_is_valid ? argument_count : 0;
	}
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_arguments[i]);
		}
		log->calls.push_back(args);
		r_call_error.error = error;
		if (error == Callable::CallError::CALL_OK) {
			r_return_value = result;
		}
	}

	RecordingCallable(CallLog *p_log, int p_tag, ObjectID p_target) :
			log(p_log), tag(p_tag), target(p_target) {}
	~RecordingCallable() override { log->destroyed++; }
};

// A second kind of custom callable, relying on every default of the base.
class PlainCallable : public CallableCustom {
	static bool _equal(const CallableCustom *, const CallableCustom *) { return true; }
	static bool _less(const CallableCustom *, const CallableCustom *) { return false; }

public:
	ObjectID target;
	uint32_t hash() const override { return 5; }
	String get_as_text() const override { return "Plain"; }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	ObjectID get_object() const override { return target; }
	void call(const Variant **, int, Variant &, Callable::CallError &) const override {}

	explicit PlainCallable(ObjectID p_target) :
			target(p_target) {}
};

// Each test gets a live object for its callables and a freed one's id.
class CallableTest : public testing::Test {
protected:
	Object *object = nullptr;
	ObjectID dead_id;
	CallLog log;

	void SetUp() override {
		object = memnew(Object);
		Object *doomed = memnew(Object);
		dead_id = doomed->get_instance_id();
		memdelete(doomed);
	}
	void TearDown() override {
		memdelete(object);
	}

	RecordingCallable *recording(int p_tag = 1) {
		return memnew(RecordingCallable(&log, p_tag, object->get_instance_id()));
	}

	// Calls and returns the arguments the recording callable received.
	std::vector<Variant> call_and_record(const Callable &p_callable, std::vector<Variant> p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : p_args) {
			ptrs.push_back(&v);
		}
		const size_t before = log.calls.size();
		Variant ret;
		p_callable.callp(ptrs.empty() ? nullptr : ptrs.data(), (int)ptrs.size(), ret, r_error);
		if (log.calls.size() == before) {
			return {};
		}
		return log.calls.back();
	}
};

std::vector<int64_t> ints(const std::vector<Variant> &p_values) {
	std::vector<int64_t> out;
	for (const Variant &v : p_values) {
		out.push_back(int64_t(v));
	}
	return out;
}

// The bound values as the Array form of the query gives them.
std::vector<int64_t> bound_ints(const Callable &p_callable) {
	const Array bound = p_callable.get_bound_arguments();
	std::vector<int64_t> out;
	for (int i = 0; i < bound.size(); i++) {
		out.push_back(int64_t(bound[i]));
	}
	return out;
}

// ---- Construction and lifetime ----

TEST_F(CallableTest, CustomIsAdoptedOnceAndSharedByCopies) {
	RecordingCallable *custom = recording();
	Callable first(custom);
	ASSERT_TRUE(first.is_custom());

	{
		ErrorCapture cap;
		Callable second(custom);
		EXPECT_TRUE(second.is_null());
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "Callable");
		EXPECT_EQ(cap.reports()[0].file, "core/variant/callable.cpp");
		EXPECT_EQ(cap.reports()[0].error, "Method/function failed.");
		EXPECT_EQ(cap.reports()[0].message, "Callable custom is already referenced.");
	}
	// The refused adoption neither took nor dropped a reference.
	EXPECT_EQ(log.destroyed, 0);
	EXPECT_EQ(first.get_custom(), custom);

	{
		Callable copy(first);
		Callable assigned;
		assigned = first;
		EXPECT_EQ(copy.get_custom(), custom);
		EXPECT_EQ(assigned.get_custom(), custom);
		first = Callable();
		EXPECT_EQ(log.destroyed, 0) << "copies keep the custom alive";
	}
	EXPECT_EQ(log.destroyed, 1) << "the last copy destroys the custom";
}

TEST_F(CallableTest, AssignmentReleasesTheOldCustomAfterTakingTheNewOne) {
	Callable a(recording(1));
	Callable b(recording(2));

	Callable same = a;
	same = a; // The same custom: nothing changes.
	same = same;
	EXPECT_EQ(log.destroyed, 0);
	EXPECT_EQ(same.get_custom(), a.get_custom());

	a = b; // a's custom still has the copy in `same`.
	EXPECT_EQ(log.destroyed, 0);
	same = Callable(dead_id, "m"); // Its last reference goes; a standard form comes in.
	EXPECT_EQ(log.destroyed, 1);
	EXPECT_TRUE(same.is_standard());
	EXPECT_EQ(same.get_object_id(), dead_id);

	// A wrapper replaced by the callable it wraps: the wrapped one must be
	// taken before the wrapper (its owner) goes.
	Callable bound = b.bind(1);
	b = Callable();
	bound = *bound.get_comparison_base();
	EXPECT_EQ(log.destroyed, 1);
	EXPECT_EQ(text(String(bound)), "Recording2");
	bound = Callable();
	a = Callable();
	EXPECT_EQ(log.destroyed, 2);
}

TEST_F(CallableTest, ConstructorsRefuseEmptyNamesAndNullObjects) {
	struct Case {
		const char *label;
		Callable (*make)(Object *);
		const char *message;
	};
	const Case cases[] = {
		{ "object, empty name", [](Object *p_object) { return Callable(p_object, StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		// The name is checked before the object.
		{ "null object, empty name", [](Object *) { return Callable((Object *)nullptr, StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		{ "null object", [](Object *) { return Callable((Object *)nullptr, "m"); }, "Object argument to Callable constructor must be non-null." },
		{ "id, empty name", [](Object *p_object) { return Callable(p_object->get_instance_id(), StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		Callable callable = c.make(object);
		EXPECT_TRUE(callable.is_null()) << c.label;
		ASSERT_EQ(cap.reports().size(), 1u) << c.label;
		EXPECT_EQ(cap.reports()[0].function, "Callable") << c.label;
		EXPECT_EQ(cap.reports()[0].error, "Method/function failed.") << c.label;
		EXPECT_EQ(cap.reports()[0].message, c.message) << c.label;
	}

	// An id is stored unchecked, and a standard callable may carry id 0.
	ErrorCapture cap;
	Callable on_zero(ObjectID(), "m");
	EXPECT_FALSE(on_zero.is_null());
	EXPECT_TRUE(on_zero.is_standard());
	EXPECT_TRUE(cap.reports().empty());
}

// ---- Calls ----

TEST_F(CallableTest, NullAndDeadTargetsFailWithInstanceNull) {
	CallLog dead_log;
	struct Case {
		const char *label;
		Callable callable;
	};
	const Case cases[] = {
		{ "null", Callable() },
		{ "standard on a freed object", Callable(dead_id, "m") },
		{ "standard on id 0", Callable(ObjectID(), "m") },
		{ "custom whose object died", Callable(memnew(RecordingCallable(&dead_log, 1, dead_id))) },
	};
	for (const Case &c : cases) {
		Variant ret = "previous";
		Callable::CallError ce;
		ce.argument = 9;
		ce.expected = 9;
		const Variant arg = 1;
		const Variant *args[] = { &arg };
		c.callable.callp(args, 1, ret, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_INSTANCE_NULL) << c.label;
		EXPECT_EQ(ce.argument, 0) << c.label;
		EXPECT_EQ(ce.expected, 0) << c.label;
		EXPECT_EQ(ret.get_type(), Variant::NIL) << c.label;
		EXPECT_FALSE(c.callable.is_valid()) << c.label;
		EXPECT_EQ(c.callable.get_object(), nullptr) << c.label;
		EXPECT_TRUE(c.callable.call(1).is_null()) << c.label;
	}
	EXPECT_TRUE(dead_log.calls.empty()) << "an invalid custom is never invoked";
}

TEST_F(CallableTest, CustomCallsPassArgumentsAndResultThrough) {
	RecordingCallable *custom = recording();
	custom->result = "done";
	Callable callable(custom);
	EXPECT_TRUE(callable.is_valid());

	Callable::CallError ce;
	EXPECT_EQ(ints(call_and_record(callable, { 1, 2, 3 }, ce)), (std::vector<int64_t>{ 1, 2, 3 }));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	EXPECT_EQ(text(String(callable.call(4, 5))), "done");
	EXPECT_EQ(ints(log.calls.back()), (std::vector<int64_t>{ 4, 5 }));

	Array array;
	array.push_back(6);
	array.push_back(7);
	EXPECT_EQ(text(String(callable.callv(array))), "done");
	EXPECT_EQ(ints(log.calls.back()), (std::vector<int64_t>{ 6, 7 }));
	callable.callv(Array());
	EXPECT_TRUE(log.calls.back().empty());

	// The callee's failure comes back in the record; nothing is reported.
	ErrorCapture cap;
	custom->error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
	call_and_record(callable, { 1 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(CallableTest, RemoteCallsWithoutANodeAreUnconfigured) {
	struct Case {
		const char *label;
		Callable callable;
		Callable::CallError::Error error;
	};
	const Case cases[] = {
		{ "null", Callable(), Callable::CallError::CALL_INSTANCE_NULL },
		{ "standard on a freed object", Callable(dead_id, "m"), Callable::CallError::CALL_INSTANCE_NULL },
		{ "standard on an object that is not a node", Callable(object, "m"), Callable::CallError::CALL_INSTANCE_NULL },
		// The base custom has no remote call.
		{ "custom", Callable(memnew(PlainCallable(object->get_instance_id()))), Callable::CallError::CALL_METHOD_NOT_FOUND },
	};
	for (const Case &c : cases) {
		Callable::CallError ce;
		ce.argument = 4;
		EXPECT_EQ(c.callable.rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED) << c.label;
		EXPECT_EQ(ce.error, c.error) << c.label;
		EXPECT_EQ(ce.argument, 0) << c.label;
	}
}

// ---- Binding and unbinding ----

TEST_F(CallableTest, BoundValuesFollowTheCallsOwnArguments) {
	RecordingCallable *custom = recording();
	custom->argument_count = 5;
	Callable inner(custom);

	Callable bound = inner.bind(10, 20);
	ASSERT_TRUE(bound.is_custom());
	Callable::CallError ce;
	EXPECT_EQ(ints(call_and_record(bound, { 1, 2 }, ce)), (std::vector<int64_t>{ 1, 2, 10, 20 }));

	// Binding again appends after the earlier wrapper's own values.
	Callable twice = bound.bind(30);
	EXPECT_EQ(ints(call_and_record(twice, { 1 }, ce)), (std::vector<int64_t>{ 1, 30, 10, 20 }));
	EXPECT_EQ(twice.get_bound_arguments_count(), 3);
	EXPECT_EQ(bound_ints(twice), (std::vector<int64_t>{ 30, 10, 20 }));

	bool valid = false;
	EXPECT_EQ(bound.get_argument_count(&valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(twice.get_argument_count(), 2);

	Array values;
	values.push_back(40);
	Callable from_array = inner.bindv(values);
	EXPECT_EQ(ints(call_and_record(from_array, { 1 }, ce)), (std::vector<int64_t>{ 1, 40 }));

	// Forwarded queries.
	EXPECT_EQ(bound.hash(), inner.hash());
	EXPECT_EQ(text(String(bound)), "Recording1");
	EXPECT_EQ(bound.get_object_id(), object->get_instance_id());
	EXPECT_EQ(bound.get_object(), object);
	EXPECT_EQ(text(String(bound.get_method())), "record");
	EXPECT_EQ(*bound.get_comparison_base(), inner);
	EXPECT_TRUE(bound.is_valid());
}

TEST_F(CallableTest, BindingNothingOrAnEmptyArray) {
	Callable standard(object, "m");
	Callable same = standard.bindv(Array());
	EXPECT_TRUE(same.is_standard()) << "no wrapper for an empty Array";
	EXPECT_EQ(same, standard);

	Callable inner(recording());
	Callable wrapped = inner.bind();
	EXPECT_NE(wrapped.get_custom(), inner.get_custom()) << "the variadic form always wraps";
	EXPECT_EQ(wrapped.get_bound_arguments_count(), 0);
	Callable::CallError ce;
	EXPECT_EQ(ints(call_and_record(wrapped, { 1 }, ce)), (std::vector<int64_t>{ 1 }));
}

TEST_F(CallableTest, UnboundCallablesDropTrailingArguments) {
	RecordingCallable *custom = recording();
	custom->argument_count = 1;
	Callable inner(custom);
	Callable unbound = inner.unbind(2);

	Callable::CallError ce;
	EXPECT_EQ(ints(call_and_record(unbound, { 1, 2, 3 }, ce)), (std::vector<int64_t>{ 1 }));
	EXPECT_EQ(ints(call_and_record(unbound, { 1, 2 }, ce)), (std::vector<int64_t>{}));
	EXPECT_EQ(log.calls.size(), 2u);

	// Too few: the record says how many are dropped, the result is left.
	Variant ret = "kept";
	ce = Callable::CallError();
	ce.argument = 5;
	const Variant one = 1;
	const Variant *args[] = { &one };
	unbound.callp(args, 1, ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(ce.argument, 5);
	EXPECT_EQ(text(String(ret)), "kept");
	EXPECT_EQ(log.calls.size(), 2u);
	ce = Callable::CallError();
	EXPECT_EQ(unbound.rpcp(1, args, 1, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);

	EXPECT_EQ(unbound.get_unbound_arguments_count(), 2);
	EXPECT_EQ(unbound.unbind(1).get_unbound_arguments_count(), 3);
	EXPECT_EQ(unbound.get_argument_count(), 3);
	EXPECT_EQ(unbound.hash(), inner.hash());
	EXPECT_EQ(text(String(unbound)), "Recording1");

	// An unknown inner count stays unknown.
	custom->argument_count = -1;
	bool valid = true;
	EXPECT_EQ(unbound.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
}

TEST_F(CallableTest, UnbindRefusesCountsBelowOne) {
	Callable inner(object, "m");
	for (int count : { 0, -3 }) {
		ErrorCapture cap;
		Callable same = inner.unbind(count);
		EXPECT_TRUE(same.is_standard()) << count;
		EXPECT_EQ(same, inner) << count;
		ASSERT_EQ(cap.reports().size(), 1u) << count;
		EXPECT_EQ(cap.reports()[0].function, "unbind");
		EXPECT_EQ(cap.reports()[0].error, "Condition \"p_argcount <= 0\" is true. Returning: Callable(*this)");
		EXPECT_EQ(cap.reports()[0].message, "Amount of unbind() arguments must be 1 or greater.");
	}
}

TEST_F(CallableTest, BoundValuesFirstFeedTheDroppedPositions) {
	RecordingCallable *custom = recording();
	custom->argument_count = 4;
	Callable inner = Callable(custom).bind(100); // Inner bound count 1.

	// Two values bound to a callable that drops three: both are dropped.
	Callable drop_three = inner.unbind(3).bind(1, 2);
	EXPECT_EQ(drop_three.get_bound_arguments_count(), 1);
	EXPECT_EQ(drop_three.get_unbound_arguments_count(), 1);
	EXPECT_EQ(drop_three.get_argument_count(), 3 + 3 - 2);
	EXPECT_EQ(bound_ints(drop_three), (std::vector<int64_t>{ 100 }));
	Callable::CallError ce;
	EXPECT_EQ(ints(call_and_record(drop_three, { 7, 8 }, ce)), (std::vector<int64_t>{ 7, 100 }));

	// Three values bound to one that drops one: the first two survive.
	Callable drop_one = inner.unbind(1).bind(1, 2, 3);
	EXPECT_EQ(drop_one.get_bound_arguments_count(), 1 + 2);
	EXPECT_EQ(drop_one.get_unbound_arguments_count(), 0);
	EXPECT_EQ(bound_ints(drop_one), (std::vector<int64_t>{ 1, 2, 100 }));
	EXPECT_EQ(ints(call_and_record(drop_one, {}, ce)), (std::vector<int64_t>{ 1, 2, 100 }));

	// Standard and null callables have no bound or dropped arguments.
	Vector<Variant> args;
	args.push_back(1);
	Callable(object, "m").get_bound_arguments(args);
	EXPECT_TRUE(args.is_empty());
	EXPECT_EQ(Callable().get_bound_arguments().size(), 0);
	EXPECT_EQ(Callable(object, "m").get_unbound_arguments_count(), 0);
}

// ---- Identity ----

TEST_F(CallableTest, StandardCallablesCompareByIdAndNameEntry) {
	const StringName alpha("alpha_callable_name");
	const StringName beta("beta_callable_name");
	Callable a(object, alpha);
	Callable a_by_id(object->get_instance_id(), alpha);
	Callable b(object, beta);

	EXPECT_TRUE(a == a_by_id);
	EXPECT_FALSE(a != a_by_id);
	EXPECT_EQ(a.hash(), a_by_id.hash());
	EXPECT_FALSE(a < a_by_id);
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a != b);

	// Same object: by the names' entry addresses, not alphabetically.
	const bool alpha_first = (uintptr_t)alpha.data_unique_pointer() < (uintptr_t)beta.data_unique_pointer();
	EXPECT_EQ(a < b, alpha_first);
	EXPECT_EQ(b < a, !alpha_first);

	// Different objects: by id, unsigned.
	Callable low(ObjectID(uint64_t(1)), beta);
	Callable high(ObjectID(uint64_t(1) << 63), alpha);
	EXPECT_TRUE(low < high);
	EXPECT_FALSE(high < low);

	// A freed target changes nothing about identity.
	Callable dead(dead_id, alpha);
	Callable dead_copy = dead;
	EXPECT_EQ(dead, dead_copy);
	EXPECT_EQ(text(String(dead)), "null::alpha_callable_name");
}

TEST_F(CallableTest, StandardHashMixesTheIdIntoTheNameHash) {
	// MurmurHash3 (x86, 32-bit) over the id's two halves, seeded with the
	// name's hash, written out independently of the engine's helpers.
	auto reference = [](uint32_t p_seed, uint64_t p_id) {
		uint32_t h = p_seed;
		for (uint32_t k : { uint32_t(p_id), uint32_t(p_id >> 32) }) {
			k *= 0xcc9e2d51u;
			k = (k << 15) | (k >> 17);
			k *= 0x1b873593u;
			h ^= k;
			h = (h << 13) | (h >> 19);
			h = h * 5 + 0xe6546b64u;
		}
		h ^= h >> 16;
		h *= 0x85ebca6bu;
		h ^= h >> 13;
		h *= 0xc2b2ae35u;
		h ^= h >> 16;
		return h;
	};
	const StringName name("hashed_method");
	const uint64_t id = 0x8000012300000045ull;
	EXPECT_EQ(Callable(ObjectID(id), name).hash(), reference(name.hash(), id));
	EXPECT_EQ(Callable().hash(), reference(StringName::get_empty_hash(), 0));
	EXPECT_NE(Callable(ObjectID(id), name).hash(), Callable(ObjectID(id + 1), name).hash());
}

TEST_F(CallableTest, CustomCallablesCompareThroughTheirOwnTests) {
	Callable standard(object, "m");
	Callable rec1(recording(1));
	Callable rec1_again(recording(1));
	Callable rec2(recording(2));
	Callable plain(memnew(PlainCallable(object->get_instance_id())));

	EXPECT_FALSE(standard == rec1);
	EXPECT_TRUE(standard < rec1) << "standard callables sort first";
	EXPECT_FALSE(rec1 < standard);
	EXPECT_TRUE(Callable() < rec1);

	EXPECT_TRUE(rec1 == rec1_again) << "same kind: the kind's equality decides";
	EXPECT_FALSE(rec1 < rec1_again);
	EXPECT_FALSE(rec1 == rec2);
	EXPECT_TRUE(rec1 < rec2);
	EXPECT_FALSE(rec2 < rec1);
	Callable rec1_copy = rec1;
	EXPECT_TRUE(rec1 == rec1_copy);
	EXPECT_FALSE(rec1 < rec1_copy);

	// Different kinds are never equal and order by their tests' addresses,
	// even where PlainCallable's own test calls everything equal.
	EXPECT_FALSE(rec1 == plain);
	EXPECT_TRUE(rec1 != plain);
	const bool rec_first = (uintptr_t)rec1.get_custom()->get_less_test() < (uintptr_t)plain.get_custom()->get_less_test();
	EXPECT_EQ(rec1 < plain, rec_first);
	EXPECT_EQ(plain < rec1, !rec_first);

	EXPECT_EQ(rec1.hash(), 1001u);
	EXPECT_EQ(plain.hash(), 5u);
}

TEST_F(CallableTest, WrappersCompareByWrappedCallableAndCount) {
	Callable inner(object, "m");
	Callable other(object, "n");

	Callable bound_a = inner.bind(1, 2);
	Callable bound_b = inner.bind("x", "y");
	EXPECT_TRUE(bound_a == bound_b) << "bound values do not take part";
	EXPECT_EQ(bound_a.hash(), bound_b.hash());
	EXPECT_EQ(bound_a.hash(), inner.hash());
	EXPECT_FALSE(bound_a == inner.bind(1));
	EXPECT_FALSE(bound_a == other.bind(1, 2));

	EXPECT_TRUE(inner.bind(1) < bound_a) << "fewer bound values first";
	EXPECT_FALSE(bound_a < inner.bind(1));
	EXPECT_TRUE(bound_a < inner.bind(1, 2, 3));
	EXPECT_EQ(inner.bind(1, 2, 3) < other.bind(1), inner < other) << "the wrapped callables decide first";

	EXPECT_TRUE(inner.unbind(1) == inner.unbind(1));
	EXPECT_FALSE(inner.unbind(1) == inner.unbind(2));
	EXPECT_TRUE(inner.unbind(1) < inner.unbind(2));
	EXPECT_FALSE(inner.unbind(2) < inner.unbind(1));
	EXPECT_FALSE(inner.unbind(1) == inner.bind(1)) << "different kinds of wrapper";
	EXPECT_EQ(inner.unbind(1).hash(), inner.hash());
}

// ---- Queries and text forms ----

TEST_F(CallableTest, QueriesOfEachForm) {
	Callable null_callable;
	Callable standard(object, "m");
	RecordingCallable *custom = recording(3);
	Callable custom_callable(custom);

	EXPECT_EQ(null_callable.get_object_id(), ObjectID());
	EXPECT_TRUE(null_callable.get_method().is_empty());
	EXPECT_EQ(null_callable.get_comparison_base(), &null_callable);
	EXPECT_EQ(null_callable.get_argument_count(), 0);

	EXPECT_EQ(standard.get_object_id(), object->get_instance_id());
	EXPECT_EQ(standard.get_object(), object);
	EXPECT_EQ(text(String(standard.get_method())), "m");
	EXPECT_EQ(standard.get_comparison_base(), &standard);

	EXPECT_EQ(custom_callable.get_object_id(), object->get_instance_id());
	EXPECT_EQ(custom_callable.get_object(), object);
	EXPECT_EQ(custom_callable.get_comparison_base(), &custom_callable) << "the base custom has no comparison base";

	// A custom answers the count itself; without a flag pointer nothing is
	// written through it.
	custom->argument_count = 2;
	EXPECT_EQ(custom_callable.get_argument_count(), 2);
	bool valid = false;
	EXPECT_EQ(custom_callable.get_argument_count(&valid), 2);
	EXPECT_TRUE(valid);
	Callable plain(memnew(PlainCallable(object->get_instance_id())));
	valid = true;
	EXPECT_EQ(plain.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	EXPECT_EQ(plain.get_bound_arguments_count(), 0);
	EXPECT_EQ(plain.get_unbound_arguments_count(), 0);
}

TEST_F(CallableTest, GetCustomAndBaseGetMethodReport) {
	struct Case {
		Callable callable;
		const char *message;
	};
	const Case cases[] = {
		{ Callable(), "Can't get custom on non-CallableCustom \"null::null\"." },
		{ Callable(dead_id, "gone"), "Can't get custom on non-CallableCustom \"null::gone\"." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(c.callable.get_custom(), nullptr);
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].function, "get_custom");
		EXPECT_EQ(cap.reports()[0].error, "Condition \"!is_custom()\" is true. Returning: nullptr");
		EXPECT_EQ(cap.reports()[0].message, c.message);
	}

	Callable plain(memnew(PlainCallable(object->get_instance_id())));
	ErrorCapture cap;
	EXPECT_TRUE(plain.get_method().is_empty());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "get_method");
	EXPECT_EQ(cap.reports()[0].file, "core/variant/callable.cpp");
	EXPECT_EQ(cap.reports()[0].error, "Method/function failed. Returning: StringName()");
	EXPECT_EQ(cap.reports()[0].message, "Can't get method on CallableCustom \"Plain\".");
}

TEST_F(CallableTest, TextForms) {
	EXPECT_EQ(text(String(Callable(object, "m"))), "Object::m");
	EXPECT_EQ(text(String(Callable())), "null::null");
	EXPECT_EQ(text(String(Callable(dead_id, "gone"))), "null::gone");
	EXPECT_EQ(text(String(Callable(ObjectID(), "nowhere"))), "null::nowhere");
	EXPECT_EQ(text(String(Callable(recording(4)))), "Recording4");
	EXPECT_EQ(text(String(Callable(dead_id, "gone").bind(1).unbind(2))), "null::gone");

	// The most derived class names the object.
	RefCounted *counted = memnew(RefCounted);
	EXPECT_EQ(text(String(Callable(counted, "m"))), "RefCounted::m");
	EXPECT_EQ(text(String(Signal(counted, "s"))), "RefCounted::[signal]s");
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_INSTANCE_NULL;
	EXPECT_EQ(text(Variant::call_error_text(counted, "m", nullptr, 0, ce)), "'RefCounted::m': Instance is null");
	memdelete(counted);
}

// ---- Call error texts ----

TEST_F(CallableTest, CallErrorTexts) {
	const Variant int_arg = 1;
	const Variant string_arg = "s";
	const Variant *args[] = { &int_arg, &string_arg };
	typedef Callable::CallError CE;
	struct Case {
		int error;
		int argument;
		int expected;
		bool with_args;
		const char *text;
	};
	const Case cases[] = {
		{ CE::CALL_OK, 0, 0, true, "Call OK" },
		{ CE::CALL_METHOD_NOT_FOUND, 0, 0, true, "'do_it': Method not found" },
		{ CE::CALL_BAD_ARGUMENT_TYPE, 1, Variant::VECTOR2, true, "'do_it': Cannot convert argument 2 from String to Vector2" },
		{ CE::CALL_BAD_ARGUMENT_TYPE, 0, Variant::BOOL, true, "'do_it': Cannot convert argument 1 from int to bool" },
		{ CE::CALL_BAD_ARGUMENT_TYPE, 0, Variant::BOOL, false, "'do_it': Cannot convert argument 1 from [missing argptr, type unknown] to bool" },
		// An index outside the given list is not read.
		{ CE::CALL_BAD_ARGUMENT_TYPE, 2, Variant::INT, true, "'do_it': Cannot convert argument 3 from [missing argptr, type unknown] to int" },
		{ CE::CALL_BAD_ARGUMENT_TYPE, -1, Variant::INT, true, "'do_it': Cannot convert argument 0 from [missing argptr, type unknown] to int" },
		{ CE::CALL_BAD_ARGUMENT_TYPE, 0, 99, true, "'do_it': Cannot convert argument 1 from int to " },
		{ CE::CALL_TOO_MANY_ARGUMENTS, 0, 1, true, "'do_it': Method expected 1 argument(s), but called with 2" },
		{ CE::CALL_TOO_FEW_ARGUMENTS, 0, 3, true, "'do_it': Method expected 3 argument(s), but called with 2" },
		{ CE::CALL_TOO_FEW_ARGUMENTS, 0, -1, true, "'do_it': Method expected -1 argument(s), but called with 2" },
		{ CE::CALL_INSTANCE_NULL, 0, 0, true, "'do_it': Instance is null" },
		{ CE::CALL_METHOD_NOT_CONST, 0, 0, true, "'do_it': Method not const in const instance" },
		{ 7, 0, 0, true, "'do_it': " },
		{ -1, 0, 0, true, "'do_it': " },
	};
	for (const Case &c : cases) {
		CE ce;
		ce.error = CE::Error(c.error);
		ce.argument = c.argument;
		ce.expected = c.expected;
		const Variant **list = c.with_args ? args : nullptr;
		EXPECT_EQ(text(Variant::call_error_text(nullptr, "do_it", list, 2, ce)), c.text) << c.error;
		EXPECT_EQ(text(Variant::call_error_text("do_it", list, 2, ce)), c.text) << c.error;
	}

	// With an object, its class comes first; a successful call ignores both.
	CE ce;
	ce.error = CE::CALL_METHOD_NOT_FOUND;
	EXPECT_EQ(text(Variant::call_error_text(object, "do_it", nullptr, 0, ce)), "'Object::do_it': Method not found");
	ce.error = CE::CALL_OK;
	EXPECT_EQ(text(Variant::call_error_text(object, "do_it", nullptr, 0, ce)), "Call OK");
}

TEST_F(CallableTest, CallableCallErrorTextsUseTheArgumentsReallyPassed) {
	typedef Callable::CallError CE;
	const Variant a1 = 1, a2 = 2, a3 = 3;
	const Variant *args[] = { &a1, &a2, &a3 };
	Callable target(dead_id, "target");

	CE ce;
	ce.error = CE::CALL_BAD_ARGUMENT_TYPE;
	ce.argument = 0;
	ce.expected = Variant::INT;

	// Called with fewer arguments than are dropped.
	EXPECT_EQ(text(Variant::callable_call_error_text(target.unbind(2), args, 1, ce)), "Callable unbinds 2 arguments, but called with 1");
	// Exactly as many: the list is empty, so the pointer is missing.
	EXPECT_EQ(text(Variant::callable_call_error_text(target.unbind(2), args, 2, ce)), "'target': Cannot convert argument 1 from [missing argptr, type unknown] to int");

	// A1, A2, A3 with one dropped, then B1, B2: A1, A2, B1, B2.
	Callable wrapped = target.bind("b1", Vector2()).unbind(1);
	ce.argument = 3;
	EXPECT_EQ(text(Variant::callable_call_error_text(wrapped, args, 3, ce)), "'target': Cannot convert argument 4 from Vector2 to int");
	ce.argument = 2;
	EXPECT_EQ(text(Variant::callable_call_error_text(wrapped, args, 3, ce)), "'target': Cannot convert argument 3 from String to int");
	ce.error = CE::CALL_TOO_MANY_ARGUMENTS;
	ce.expected = 1;
	EXPECT_EQ(text(Variant::callable_call_error_text(wrapped, args, 3, ce)), "'target': Method expected 1 argument(s), but called with 4");

	// A custom callable names its own method and object.
	ce.error = CE::CALL_INSTANCE_NULL;
	EXPECT_EQ(text(Variant::callable_call_error_text(Callable(memnew(RecordingCallable(&log, 1, dead_id))), args, 0, ce)), "'record': Instance is null");
	EXPECT_EQ(text(Variant::callable_call_error_text(Callable(recording()), args, 0, ce)), "'Object::record': Instance is null");
}

// ---- The comparator of custom sorts ----

TEST_F(CallableTest, SortComparatorTakesTheTruthOfTheResult) {
	RecordingCallable *custom = recording();
	CallableSortComparator less{ Callable(custom) };
	const Variant a = 1, b = 2;

	struct Case {
		Variant result;
		bool expected;
	};
	const Case cases[] = { { true, true }, { false, false }, { 0, false }, { 3, true }, { "", false }, { "x", true }, { Variant(), false } };
	for (const Case &c : cases) {
		custom->result = c.result;
		EXPECT_EQ(less(a, b), c.expected) << text(String(c.result));
	}
	EXPECT_EQ(ints(log.calls.back()), (std::vector<int64_t>{ 1, 2 }));

	ErrorCapture cap;
	custom->error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
	custom->result = true;
	EXPECT_FALSE(less(a, b));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "operator()");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: false");
	EXPECT_EQ(cap.reports()[0].message, "Error calling compare method: 'Object::record': Method expected 0 argument(s), but called with 2");

	cap.clear();
	CallableSortComparator dead{ Callable(dead_id, "cmp") };
	EXPECT_FALSE(dead(a, b));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message, "Error calling compare method: 'cmp': Instance is null");
}

// ---- Signal ----

TEST_F(CallableTest, SignalsCompareByIdAndNameEntry) {
	const StringName fired("fired_signal");
	const StringName other("other_signal");
	Signal by_object(object, fired);
	Signal by_id(object->get_instance_id(), fired);
	EXPECT_EQ(text(String(by_object)), "Object::[signal]fired_signal");

	EXPECT_TRUE(by_object == by_id);
	EXPECT_FALSE(by_object != by_id);
	EXPECT_FALSE(by_object < by_id);
	EXPECT_EQ(by_object.get_object(), object);
	EXPECT_EQ(by_object.get_object_id(), object->get_instance_id());
	EXPECT_EQ(by_object.get_name(), fired);

	Signal second(object, other);
	EXPECT_TRUE(by_object != second);
	const bool fired_first = (uintptr_t)fired.data_unique_pointer() < (uintptr_t)other.data_unique_pointer();
	EXPECT_EQ(by_object < second, fired_first);
	EXPECT_EQ(second < by_object, !fired_first);
	EXPECT_TRUE(Signal(ObjectID(uint64_t(2)), fired) < Signal(ObjectID(uint64_t(1) << 63), fired));

	// The object's death changes nothing but the lookup and the text form.
	Signal on_dead(dead_id, fired);
	Signal copy = on_dead;
	EXPECT_EQ(on_dead, copy);
	EXPECT_EQ(on_dead.get_object(), nullptr);
	EXPECT_EQ(text(String(on_dead)), "null::[signal]fired_signal");

	Signal null_signal;
	EXPECT_TRUE(null_signal.is_null());
	EXPECT_EQ(text(String(null_signal)), "null::[signal]");
}

TEST_F(CallableTest, SignalFromANullObjectReports) {
	ErrorCapture cap;
	Signal signal((const Object *)nullptr, "fired");
	EXPECT_TRUE(signal.is_null());
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "Signal");
	EXPECT_EQ(cap.reports()[0].file, "core/variant/callable.cpp");
	EXPECT_EQ(cap.reports()[0].error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(cap.reports()[0].message, "Object argument to Signal constructor must be non-null.");
}

} // namespace
