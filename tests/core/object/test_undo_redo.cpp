#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string text(const String &p_text) {
	return p_text.to_utf8().get_data();
}

} // namespace

// The object that recorded operations act on: a bound property, a method
// that logs its argument, and a probe of the history's committing state.
class URTarget : public Object {
	NRCLASS(URTarget, Object);

public:
	int value = 0;
	std::vector<std::string> log;
	UndoRedo *history = nullptr;
	std::vector<bool> committing_seen;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void push(const String &p_text) { log.push_back(text(p_text)); }
	void probe() { committing_seen.push_back(history->is_committing_action()); }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(make_method_definition("set_value", "value"), &URTarget::set_value);
		ClassDB::bind_method(make_method_definition("get_value"), &URTarget::get_value);
		ClassDB::bind_method(make_method_definition("push", "text"), &URTarget::push);
		ClassDB::bind_method(make_method_definition("probe"), &URTarget::probe);
		ClassDB::add_property(StringName("URTarget"), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

class URCounted : public RefCounted {
	NRCLASS(URCounted, RefCounted);

public:
	static inline int alive = 0;

	URCounted() { alive++; }
	~URCounted() override { alive--; }
};

namespace {

// A custom callable that is valid on its own, as a script closure is: its
// target may be none at all, or one that has been freed since.
class URCustomCall : public CallableCustom {
	ObjectID target;
	int *calls;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	uint32_t hash() const override { return 7; }
	String get_as_text() const override { return "URCustomCall"; }
	EqualTest get_equal_test() const override { return &_equal; }
	LessTest get_less_test() const override { return &_less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName(); }
	ObjectID get_object() const override { return target; }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		(*calls)++;
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}

	URCustomCall(ObjectID p_target, int *p_calls) :
			target(p_target), calls(p_calls) {}
};

struct Notes {
	std::vector<std::string> commits;
	std::vector<std::string> methods; // "name(arg,...)"
	std::vector<std::string> properties; // "name=value"
	std::vector<bool> committing_in_commit_notify;
	UndoRedo *history = nullptr;
};

void note_commit(void *p_ud, const String &p_name) {
	Notes *notes = static_cast<Notes *>(p_ud);
	notes->commits.push_back(text(p_name));
	notes->committing_in_commit_notify.push_back(notes->history->is_committing_action());
}

void note_method(void *p_ud, Object *, const StringName &p_name, const Variant **p_args, int p_argcount) {
	std::string entry = text(p_name) + "(";
	for (int i = 0; i < p_argcount; i++) {
		entry += (i ? "," : "") + text(p_args[i]->stringify());
	}
	static_cast<Notes *>(p_ud)->methods.push_back(entry + ")");
}

void note_property(void *p_ud, Object *, const StringName &p_property, const Variant &p_value) {
	static_cast<Notes *>(p_ud)->properties.push_back(text(p_property) + "=" + text(p_value.stringify()));
}

class ActionHistoryTest : public testing::Test {
protected:
	UndoRedo *ur = nullptr;
	URTarget *target = nullptr;

	void SetUp() override {
		ClassDB::register_class<UndoRedo>();
		ClassDB::register_class<URTarget>();
		ur = memnew(UndoRedo);
		target = memnew(URTarget);
		target->history = ur;
	}

	void TearDown() override {
		if (ur) {
			memdelete(ur);
		}
		memdelete(target);
	}

	Callable push(const char *p_text) const { return Callable(target, "push").bind(String(p_text)); }

	// One committed action that logs "do:<tag>" and "undo:<tag>".
	void logged_action(const char *p_name, const char *p_tag, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE, bool p_backward = false) {
		ur->create_action(p_name, p_mode, p_backward);
		ur->add_do_method(push((std::string("do:") + p_tag).c_str()));
		ur->add_undo_method(push((std::string("undo:") + p_tag).c_str()));
		ur->commit_action();
	}
};

TEST_F(ActionHistoryTest, MethodsAndPropertiesAreDoneUndoneAndRedone) {
	ErrorCapture capture;
	EXPECT_EQ(ur->get_version(), 1u);
	EXPECT_FALSE(ur->has_undo());
	EXPECT_FALSE(ur->undo());
	EXPECT_FALSE(ur->redo());

	ur->create_action("Set value");
	ur->add_do_property(target, "value", 5);
	ur->add_undo_property(target, "value", 0);
	ur->add_do_method(push("do"));
	ur->add_undo_method(push("undo"));
	EXPECT_EQ(target->value, 0) << "nothing runs before the commit";
	ur->commit_action();

	EXPECT_EQ(target->value, 5);
	EXPECT_EQ(target->log, (std::vector<std::string>{ "do" }));
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_current_action(), 0);
	EXPECT_EQ(text(ur->get_current_action_name()), "Set value");
	EXPECT_TRUE(ur->has_undo());
	EXPECT_FALSE(ur->has_redo());

	EXPECT_TRUE(ur->undo());
	EXPECT_EQ(target->value, 0);
	EXPECT_EQ(ur->get_version(), 1u);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_EQ(text(ur->get_current_action_name()), "");
	EXPECT_TRUE(ur->has_redo());
	EXPECT_FALSE(ur->undo()) << "nothing left to undo";

	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(target->value, 5);
	EXPECT_FALSE(ur->redo()) << "nothing left to redo";
	EXPECT_EQ(target->log, (std::vector<std::string>{ "do", "undo", "do" }));
	EXPECT_EQ(ur->get_version(), 2u);

	ur->clear_history(false);
	EXPECT_EQ(ur->get_history_count(), 0);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_EQ(ur->get_version(), 2u);
	ur->clear_history();
	EXPECT_EQ(ur->get_version(), 3u);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ActionHistoryTest, NewActionAfterUndoDropsTheRedoableOnes) {
	logged_action("A", "a");
	logged_action("B", "b");
	logged_action("C", "c");
	ASSERT_TRUE(ur->undo());
	ASSERT_TRUE(ur->undo());
	logged_action("D", "d");

	EXPECT_EQ(ur->get_history_count(), 2);
	EXPECT_EQ(text(ur->get_action_name(0)), "A");
	EXPECT_EQ(text(ur->get_action_name(1)), "D");
	EXPECT_FALSE(ur->has_redo());
}

TEST_F(ActionHistoryTest, UndoOperationsRunInAddedOrderOrBackward) {
	struct Case {
		bool backward;
		std::vector<std::string> undo_log;
	};
	const Case cases[] = {
		{ false, { "A", "B", "C" } },
		{ true, { "C", "B", "A" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.backward ? "backward" : "forward");
		target->log.clear();
		ur->create_action("Order", UndoRedo::MERGE_DISABLE, c.backward);
		ur->add_do_method(push("d1"));
		ur->add_do_method(push("d2"));
		ur->add_undo_method(push("A"));
		ur->add_undo_method(push("B"));
		ur->add_undo_method(push("C"));
		ur->commit_action();
		EXPECT_EQ(target->log, (std::vector<std::string>{ "d1", "d2" })) << "do operations always run in added order";

		target->log.clear();
		ASSERT_TRUE(ur->undo());
		EXPECT_EQ(target->log, c.undo_log);

		// Redo and undo again: the order must not flip on the second pass.
		ASSERT_TRUE(ur->redo());
		target->log.clear();
		ASSERT_TRUE(ur->undo());
		EXPECT_EQ(target->log, c.undo_log);
	}
}

TEST_F(ActionHistoryTest, BackwardUndoOrderSpansAMergedAction) {
	ur->create_action("Paint", UndoRedo::MERGE_ALL, true);
	ur->add_do_method(push("d1"));
	ur->add_undo_method(push("A"));
	ur->add_undo_method(push("B"));
	ur->commit_action();
	ur->create_action("Paint", UndoRedo::MERGE_ALL, true);
	ur->add_do_method(push("d2"));
	ur->add_undo_method(push("C"));
	ur->commit_action();
	ASSERT_EQ(ur->get_history_count(), 1);

	target->log.clear();
	ASSERT_TRUE(ur->undo());
	EXPECT_EQ(target->log, (std::vector<std::string>{ "C", "B", "A" }));
}

TEST_F(ActionHistoryTest, MergeEndsKeepsTheFirstUndoAndTheLastDo) {
	ErrorCapture capture;
	Notes notes;
	notes.history = ur;
	ur->set_commit_notify(&note_commit, &notes);

	Object *first_do_object = memnew(Object);
	const ObjectID first_do_id = first_do_object->get_instance_id();

	ur->create_action("Move", UndoRedo::MERGE_ENDS);
	ur->add_do_property(target, "value", 1);
	ur->add_do_reference(first_do_object);
	ur->add_undo_property(target, "value", 0);
	ur->add_undo_method(push("undo:first"));
	ur->commit_action();
	ASSERT_EQ(target->value, 1);
	const uint64_t version = ur->get_version();

	ur->create_action("Move", UndoRedo::MERGE_ENDS);
	EXPECT_TRUE(ur->is_merging());
	EXPECT_EQ(ObjectDB::get_instance(first_do_id), nullptr) << "a merge frees the objects held by the removed do side";
	ur->add_do_property(target, "value", 2);
	ur->add_undo_property(target, "value", 1); // dropped: the first undo already restores the start
	ur->add_undo_method(push("undo:dropped"));
	ur->start_force_keep_in_merge_ends();
	ur->add_undo_method(push("undo:kept"));
	ur->end_force_keep_in_merge_ends();
	ur->add_undo_method(push("undo:dropped-again"));
	ur->commit_action();
	EXPECT_FALSE(ur->is_merging());

	EXPECT_EQ(target->value, 2);
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_current_action(), 0);
	EXPECT_EQ(ur->get_version(), version) << "a merged commit is no new version";
	EXPECT_EQ(notes.commits, (std::vector<std::string>{ "Move" })) << "a merged commit is not announced";

	target->log.clear();
	ASSERT_TRUE(ur->undo());
	EXPECT_EQ(target->value, 0);
	EXPECT_EQ(target->log, (std::vector<std::string>{ "undo:first", "undo:kept" }));

	ASSERT_TRUE(ur->redo());
	EXPECT_EQ(target->value, 2) << "only the last do side is left";
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ActionHistoryTest, MergeAllRunsOnlyTheNewDoOperations) {
	Notes notes;
	notes.history = ur;
	ur->set_commit_notify(&note_commit, &notes);

	ur->create_action("Type", UndoRedo::MERGE_ALL);
	ur->add_do_method(push("A"));
	ur->add_do_method(push("B"));
	ur->add_undo_method(push("undo:AB"));
	ur->commit_action();
	const uint64_t version = ur->get_version();

	ur->create_action("Type", UndoRedo::MERGE_ALL);
	ur->add_do_method(push("C"));
	ur->add_undo_method(push("undo:C"));
	ur->commit_action();

	EXPECT_EQ(target->log, (std::vector<std::string>{ "A", "B", "C" }));
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_version(), version);
	EXPECT_EQ(notes.commits, (std::vector<std::string>{ "Type" }));

	target->log.clear();
	ASSERT_TRUE(ur->undo());
	EXPECT_EQ(target->log, (std::vector<std::string>{ "undo:AB", "undo:C" }));
	target->log.clear();
	ASSERT_TRUE(ur->redo());
	EXPECT_EQ(target->log, (std::vector<std::string>{ "A", "B", "C" })) << "a redo replays the whole merged action";
}

TEST_F(ActionHistoryTest, ActionsThatDoNotMerge) {
	struct Case {
		const char *label;
		const char *second_name;
		UndoRedo::MergeMode second_mode;
		bool second_backward;
	};
	const Case cases[] = {
		{ "merging disabled", "Move", UndoRedo::MERGE_DISABLE, false },
		{ "other name", "Rotate", UndoRedo::MERGE_ENDS, false },
		{ "other undo order", "Move", UndoRedo::MERGE_ENDS, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		ur->clear_history();
		target->log.clear();
		logged_action("Move", "1", UndoRedo::MERGE_ENDS);
		logged_action(c.second_name, "2", c.second_mode, c.second_backward);
		EXPECT_EQ(ur->get_history_count(), 2);

		// Both actions keep their undo side, including the first one that
		// asked to merge into an empty history.
		target->log.clear();
		ASSERT_TRUE(ur->undo());
		ASSERT_TRUE(ur->undo());
		EXPECT_EQ(target->log, (std::vector<std::string>{ "undo:2", "undo:1" }));
	}
}

TEST_F(ActionHistoryTest, MergeWindowClosesAfterAPause) {
	logged_action("Move", "1", UndoRedo::MERGE_ENDS);
	logged_action("Move", "2", UndoRedo::MERGE_ENDS);
	EXPECT_EQ(ur->get_history_count(), 1);

	std::this_thread::sleep_for(std::chrono::milliseconds(850));
	logged_action("Move", "3", UndoRedo::MERGE_ENDS);
	EXPECT_EQ(ur->get_history_count(), 2);
}

TEST_F(ActionHistoryTest, NestedActionsRunOnlyAtTheOutermostCommit) {
	ErrorCapture capture;
	ur->create_action("Outer", UndoRedo::MERGE_DISABLE);
	ur->add_do_method(push("outer"));
	ur->start_force_keep_in_merge_ends();
	ur->create_action("Inner", UndoRedo::MERGE_ENDS, true);
	EXPECT_EQ(ur->get_action_level(), 2);
	ur->add_do_method(push("inner"));
	ur->add_undo_method(push("undo:inner"));
	ur->commit_action();
	EXPECT_EQ(ur->get_action_level(), 1);
	EXPECT_TRUE(target->log.empty()) << "an inner commit runs nothing";
	ur->add_undo_method(push("undo:outer"));
	ur->commit_action();
	EXPECT_EQ(ur->get_action_level(), 0);

	EXPECT_EQ(target->log, (std::vector<std::string>{ "outer", "inner" }));
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(text(ur->get_action_name(0)), "Outer");
	target->log.clear();
	ASSERT_TRUE(ur->undo());
	EXPECT_EQ(target->log, (std::vector<std::string>{ "undo:inner", "undo:outer" })) << "the inner order argument is ignored";
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ActionHistoryTest, NotificationsSeeEveryOperation) {
	Notes notes;
	notes.history = ur;
	ur->set_commit_notify(&note_commit, &notes);
	ur->set_method_notify(&note_method, &notes);
	ur->set_property_notify(&note_property, &notes);

	// A commit that does not execute still records, advances and notifies.
	ur->create_action("Quiet");
	ur->add_do_method(push("x"));
	ur->add_do_method(Callable(target, "probe"));
	ur->add_do_property(target, "value", 9);
	ur->add_undo_property(target, "value", 0);
	ur->commit_action(false);

	EXPECT_TRUE(target->log.empty());
	EXPECT_TRUE(target->committing_seen.empty());
	EXPECT_EQ(target->value, 0);
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(ur->get_current_action(), 0);
	EXPECT_EQ(notes.methods, (std::vector<std::string>{ "push(x)", "probe()" }));
	EXPECT_EQ(notes.properties, (std::vector<std::string>{ "value=9" }));
	EXPECT_EQ(notes.commits, (std::vector<std::string>{ "Quiet" }));
	EXPECT_EQ(notes.committing_in_commit_notify, (std::vector<bool>{ false }));

	ASSERT_TRUE(ur->undo());
	EXPECT_EQ(notes.properties, (std::vector<std::string>{ "value=9", "value=0" }));
	ASSERT_TRUE(ur->redo());
	EXPECT_EQ(target->log, (std::vector<std::string>{ "x" }));
	EXPECT_EQ(target->committing_seen, (std::vector<bool>{ false })) << "a plain redo is no commit";

	ur->create_action("Loud");
	ur->add_do_method(Callable(target, "probe"));
	ur->commit_action();
	EXPECT_EQ(target->committing_seen, (std::vector<bool>{ false, true }));
	EXPECT_FALSE(ur->is_committing_action());

	// Switched off: nothing more is noted.
	ur->set_method_notify(nullptr, nullptr);
	ur->set_property_notify(nullptr, nullptr);
	ur->set_commit_notify(nullptr, nullptr);
	const size_t methods = notes.methods.size();
	const size_t properties = notes.properties.size();
	ASSERT_TRUE(ur->undo());
	ASSERT_TRUE(ur->undo());
	logged_action("Off", "off");
	EXPECT_EQ(notes.methods.size(), methods);
	EXPECT_EQ(notes.properties.size(), properties);
	EXPECT_EQ(notes.commits.size(), 2u);
}

TEST_F(ActionHistoryTest, FailingMethodIsReportedAndTheListGoesOn) {
	ErrorCapture capture;
	ur->create_action("Broken");
	ur->add_do_method(Callable(target, "set_value")); // needs one argument
	ur->add_do_method(push("after"));
	ur->commit_action();

	EXPECT_EQ(target->log, (std::vector<std::string>{ "after" }));
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].text(), "Error calling UndoRedo method operation 'set_value': 'URTarget::set_value': Method expected 1 argument(s), but called with 0.");
	EXPECT_EQ(ur->get_current_action(), 0);
}

TEST_F(ActionHistoryTest, OperationsOnGoneTargetsAreSkipped) {
	ErrorCapture capture;
	URTarget *other = memnew(URTarget);
	int custom_calls = 0;

	ur->create_action("Mixed");
	ur->add_do_method(Callable(memnew(URCustomCall(ObjectID(), &custom_calls))));
	ur->add_do_property(target, "value", 3);
	ur->add_undo_property(other, "value", 4);
	ur->add_undo_method(Callable(other, "push").bind("undo:other"));
	ur->add_undo_property(target, "value", 0);
	ur->commit_action();
	EXPECT_EQ(custom_calls, 0) << "a callable without a target is recorded but never runs";
	EXPECT_EQ(target->value, 3);

	memdelete(other);
	ASSERT_TRUE(ur->undo());
	EXPECT_EQ(target->value, 0);
	ASSERT_TRUE(ur->redo());
	EXPECT_EQ(custom_calls, 0);
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ActionHistoryTest, DoReferencesAreFreedWhenTheRedoPartIsDropped) {
	const int counted_before = URCounted::alive;
	Object *added = memnew(Object);
	const ObjectID added_id = added->get_instance_id();

	ur->create_action("Add");
	ur->add_do_reference(added);
	ur->add_do_reference(memnew(URCounted));
	ur->commit_action();
	EXPECT_EQ(URCounted::alive, counted_before + 1);

	ASSERT_TRUE(ur->undo());
	EXPECT_NE(ObjectDB::get_instance(added_id), nullptr) << "an undone action can still be redone";
	EXPECT_EQ(URCounted::alive, counted_before + 1);

	ur->create_action("Other");
	EXPECT_EQ(ObjectDB::get_instance(added_id), nullptr);
	EXPECT_EQ(URCounted::alive, counted_before);
	ur->commit_action();
}

TEST_F(ActionHistoryTest, UndoReferencesAreFreedWhenTheOldestActionIsDropped) {
	const int counted_before = URCounted::alive;
	Object *removed_a = memnew(Object);
	Object *removed_b = memnew(Object);
	Object *added = memnew(Object);
	const ObjectID removed_a_id = removed_a->get_instance_id();
	const ObjectID removed_b_id = removed_b->get_instance_id();
	const ObjectID added_id = added->get_instance_id();

	ur->set_max_steps(1);
	ur->create_action("Remove A");
	ur->add_undo_reference(removed_a);
	ur->add_undo_reference(memnew(URCounted));
	ur->commit_action();
	ur->create_action("Remove B and add");
	ur->add_undo_reference(removed_b);
	ur->add_do_reference(added);
	ur->commit_action();

	EXPECT_EQ(ObjectDB::get_instance(removed_a_id), nullptr) << "trimmed off the oldest end";
	EXPECT_EQ(URCounted::alive, counted_before);
	EXPECT_NE(ObjectDB::get_instance(removed_b_id), nullptr);

	ur->clear_history();
	EXPECT_EQ(ObjectDB::get_instance(removed_b_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(added_id), added) << "a done action's do side is not lost by clearing";
	memdelete(added);
}

TEST_F(ActionHistoryTest, RecordedRefCountedTargetsLiveAsLongAsTheirOperations) {
	const int counted_before = URCounted::alive;
	{
		Ref<URCounted> counted;
		counted.instantiate();
		ur->create_action("Touch");
		ur->add_do_property(counted.ptr(), "meta_value", 1);
		ur->add_undo_method(Callable(counted.ptr(), "get_reference_count"));
		ur->commit_action();
		EXPECT_EQ(counted->get_reference_count(), 3);
	}
	EXPECT_EQ(URCounted::alive, counted_before + 1);
	ur->clear_history();
	EXPECT_EQ(URCounted::alive, counted_before);
}

TEST_F(ActionHistoryTest, MaxStepsTrimsTheOldestAtTheNextCommit) {
	ur->set_max_steps(2);
	EXPECT_EQ(ur->get_max_steps(), 2);
	logged_action("A", "a");
	logged_action("B", "b");
	logged_action("C", "c");
	EXPECT_EQ(ur->get_history_count(), 2);
	EXPECT_EQ(ur->get_current_action(), 1);
	EXPECT_EQ(text(ur->get_action_name(0)), "B");
	EXPECT_EQ(text(ur->get_current_action_name()), "C");

	ur->set_max_steps(1);
	EXPECT_EQ(ur->get_history_count(), 2) << "lowering the cap trims nothing yet";
	logged_action("D", "d");
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(text(ur->get_action_name(0)), "D");

	ur->set_max_steps(0);
	for (int i = 0; i < 5; i++) {
		logged_action("E", "e");
	}
	EXPECT_EQ(ur->get_history_count(), 6);
}

TEST_F(ActionHistoryTest, MisuseIsReportedAndChangesNothing) {
	ErrorCapture capture;
	logged_action("Done", "done");
	const uint64_t version = ur->get_version();

	struct Step {
		const char *label;
		void (*run)(UndoRedo *ur, URTarget *target);
		std::vector<std::string> reports;
	};
	const std::string no_action = "Condition \"action_level <= 0\" is true.";
	const Step closed[] = {
		{ "commit", [](UndoRedo *p_ur, URTarget *) { p_ur->commit_action(); }, { no_action } },
		{ "do method", [](UndoRedo *p_ur, URTarget *p_t) { p_ur->add_do_method(Callable(p_t, "probe")); }, { no_action } },
		{ "undo method", [](UndoRedo *p_ur, URTarget *p_t) { p_ur->add_undo_method(Callable(p_t, "probe")); }, { no_action } },
		{ "do property", [](UndoRedo *p_ur, URTarget *p_t) { p_ur->add_do_property(p_t, "value", 1); }, { no_action } },
		{ "undo property", [](UndoRedo *p_ur, URTarget *p_t) { p_ur->add_undo_property(p_t, "value", 1); }, { no_action } },
		{ "do reference", [](UndoRedo *p_ur, URTarget *p_t) { p_ur->add_do_reference(p_t); }, { no_action } },
		{ "undo reference", [](UndoRedo *p_ur, URTarget *p_t) { p_ur->add_undo_reference(p_t); }, { no_action } },
		{ "force keep", [](UndoRedo *p_ur, URTarget *) { p_ur->start_force_keep_in_merge_ends(); p_ur->end_force_keep_in_merge_ends(); }, { no_action, no_action } },
		{ "invalid callable", [](UndoRedo *p_ur, URTarget *p_t) { p_ur->add_do_method(Callable(p_t, "no_such_method")); p_ur->add_undo_method(Callable()); }, { "Condition \"!p_callable.is_valid()\" is true.", "Condition \"!p_callable.is_valid()\" is true." } },
		{ "null objects", [](UndoRedo *p_ur, URTarget *) { p_ur->add_do_property(nullptr, "value", 1); p_ur->add_undo_property(nullptr, "value", 1); p_ur->add_do_reference(nullptr); p_ur->add_undo_reference(nullptr); }, std::vector<std::string>(4, "Parameter \"p_object\" is null.") },
		{ "name out of range", [](UndoRedo *p_ur, URTarget *) { EXPECT_EQ(text(p_ur->get_action_name(-1)), ""); EXPECT_EQ(text(p_ur->get_action_name(1)), ""); }, { "Index p_id = -1 is out of bounds (actions.size() = 1).", "Index p_id = 1 is out of bounds (actions.size() = 1)." } },
	};
	for (const Step &step : closed) {
		SCOPED_TRACE(step.label);
		capture.clear();
		step.run(ur, target);
		EXPECT_EQ(capture.report_texts(), step.reports);
		EXPECT_EQ(ur->get_action_level(), 0);
	}
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_version(), version);
	EXPECT_EQ(target->log, (std::vector<std::string>{ "do:done" }));

	// While an action is open, the history refuses to move or be read.
	ur->create_action("Open");
	capture.clear();
	target->log.clear();
	EXPECT_FALSE(ur->undo());
	EXPECT_FALSE(ur->redo());
	EXPECT_EQ(ur->get_history_count(), -1);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_EQ(text(ur->get_current_action_name()), "");
	ur->clear_history();
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{
											  "Condition \"action_level > 0\" is true. Returning: false",
											  "Condition \"action_level > 0\" is true. Returning: false",
											  "Condition \"action_level > 0\" is true. Returning: -1",
											  "Condition \"action_level > 0\" is true. Returning: -1",
											  "Condition \"action_level > 0\" is true. Returning: \"\"",
											  "Condition \"action_level > 0\" is true.",
									  }));
	EXPECT_TRUE(target->log.empty());
	ur->commit_action();
	EXPECT_EQ(ur->get_history_count(), 2);
	EXPECT_EQ(ur->get_version(), version + 1);
}

TEST_F(ActionHistoryTest, CallableWhoseTargetIsGoneIsRefused) {
	ErrorCapture capture;
	Object *gone = memnew(Object);
	const ObjectID gone_id = gone->get_instance_id();
	memdelete(gone);
	int calls = 0;

	ur->create_action("Stale");
	ur->add_do_method(Callable(memnew(URCustomCall(gone_id, &calls))));
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{ "Condition \"object_id.is_valid() && object == nullptr\" is true." }));
	EXPECT_EQ(capture.reports()[0].function, "add_do_method");
	ur->commit_action();
	EXPECT_EQ(calls, 0);
}

TEST_F(ActionHistoryTest, DestructionClearsTheHistory) {
	Object *removed = memnew(Object);
	const ObjectID removed_id = removed->get_instance_id();
	ur->create_action("Remove");
	ur->add_undo_reference(removed);
	ur->commit_action();
	memdelete(ur);
	ur = nullptr;
	EXPECT_EQ(ObjectDB::get_instance(removed_id), nullptr);

	// With an action still open the history is not cleared: the records go
	// without freeing what their reference operations hold.
	ErrorCapture capture;
	Object *kept = memnew(Object);
	UndoRedo *open = memnew(UndoRedo);
	open->create_action("Unfinished");
	open->add_do_reference(kept);
	memdelete(open);
	EXPECT_EQ(capture.report_texts(), (std::vector<std::string>{ "Condition \"action_level > 0\" is true." }));
	EXPECT_EQ(ObjectDB::get_instance(kept->get_instance_id()), kept);
	memdelete(kept);
}

TEST_F(ActionHistoryTest, VersionChangedIsEmittedWheneverTheHistoryMoves) {
	ErrorCapture capture;
	// probe notes whether the history was committing when the signal came.
	ASSERT_EQ(ur->connect("version_changed", Callable(target, "probe")), OK);

	ur->create_action("Move", UndoRedo::MERGE_ENDS);
	ur->commit_action(false);
	ur->create_action("Move", UndoRedo::MERGE_ENDS);
	ur->commit_action();
	EXPECT_EQ(target->committing_seen, (std::vector<bool>{ true, true })) << "a merged commit still announces itself";

	ASSERT_TRUE(ur->undo());
	EXPECT_FALSE(ur->undo());
	ASSERT_TRUE(ur->redo());
	EXPECT_FALSE(ur->redo());
	ur->clear_history(false);
	EXPECT_EQ(target->committing_seen.size(), 4u) << "only moves that happened are announced";
	ur->clear_history();
	EXPECT_EQ(target->committing_seen.size(), 5u);

	memdelete(ur);
	ur = nullptr;
	EXPECT_EQ(target->committing_seen, (std::vector<bool>{ true, true, false, false, false, false }));
	EXPECT_TRUE(capture.reports().empty());
}

TEST_F(ActionHistoryTest, ScriptFacingInterface) {
	ErrorCapture capture;
	Object *obj = ClassDB::instantiate("UndoRedo");
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(text(obj->get_class_name()), "UndoRedo");

	auto call = [&](const char *p_method, std::initializer_list<Variant> p_args) {
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : p_args) {
			ptrs.push_back(&arg);
		}
		Callable::CallError ce;
		Variant ret = obj->callp(p_method, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return ret;
	};

	call("create_action", { "Scripted" });
	call("add_do_property", { target, "value", 7 });
	call("add_undo_property", { target, "value", 0 });
	call("commit_action", {});
	EXPECT_EQ(target->value, 7);
	EXPECT_EQ(int(call("get_history_count", {})), 1);
	EXPECT_EQ(text(call("get_action_name", { 0 })), "Scripted");
	EXPECT_EQ(uint64_t(call("get_version", {})), 2u);
	EXPECT_TRUE(bool(call("undo", {})));
	EXPECT_EQ(target->value, 0);

	// The mode and order arguments arrive as given.
	call("create_action", { "Merge", int(UndoRedo::MERGE_ALL), true });
	call("commit_action", { false });
	call("create_action", { "Merge", int(UndoRedo::MERGE_ALL), true });
	EXPECT_TRUE(static_cast<UndoRedo *>(obj)->is_merging());
	call("commit_action", {});

	obj->set("max_steps", 4);
	EXPECT_EQ(int(obj->get("max_steps")), 4);
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("UndoRedo", "max_steps", &info));
	EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(text(info.hint_string), "0,50,1,or_greater");

	EXPECT_TRUE(ClassDB::class_has_signal("UndoRedo", "version_changed"));
	EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_DISABLE"), 0);
	EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ENDS"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ALL"), 2);
	EXPECT_EQ(text(ClassDB::get_integer_constant_enum("UndoRedo", "MERGE_ALL")), "MergeMode");

	MethodInfo create;
	ASSERT_TRUE(ClassDB::get_method_info("UndoRedo", "create_action", &create));
	ASSERT_EQ(create.arguments.size(), 3u);
	EXPECT_EQ(text(create.arguments[1].class_name), "UndoRedo.MergeMode");
	EXPECT_EQ(create.default_arguments.size(), 2);

	memdelete(obj);
	EXPECT_TRUE(capture.reports().empty());
}

} // namespace
