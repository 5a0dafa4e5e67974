#include "core/io/config_file.h"
#include "core/io/json.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/method_info.h"
#include "core/object/nrtype.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// The type records of classes: names and parents, the signal tables, and
// creation and registration that happen once whichever thread comes first.

namespace {

std::string text(const StringName &p_name) {
	return String(p_name).to_utf8().get_data();
}

class RecordRaced : public Object {
	NRCLASS(RecordRaced, Object);

public:
	static inline std::atomic<int> bind_runs{ 0 };

protected:
	static void _bind_methods() { bind_runs++; }
};

class RecordRacedChild : public RecordRaced {
	NRCLASS(RecordRacedChild, RecordRaced);
};

} // namespace

TEST(NRTypeRecords, EngineClassesNameThemselvesAndTheirParents) {
	struct Case {
		NRType *record;
		const char *name;
		const char *parent;
	};
	const Case cases[] = {
		{ Object::get_nrtype_static(), "Object", "" },
		{ RefCounted::get_nrtype_static(), "RefCounted", "Object" },
		{ WeakRef::get_nrtype_static(), "WeakRef", "RefCounted" },
		{ Resource::get_nrtype_static(), "Resource", "RefCounted" },
		{ Script::get_nrtype_static(), "Script", "Resource" },
		{ ScriptLanguage::get_nrtype_static(), "ScriptLanguage", "Object" },
		{ ScriptBacktrace::get_nrtype_static(), "ScriptBacktrace", "RefCounted" },
		{ UndoRedo::get_nrtype_static(), "UndoRedo", "Object" },
		{ WorkerThreadPool::get_nrtype_static(), "WorkerThreadPool", "Object" },
		{ JSON::get_nrtype_static(), "JSON", "Resource" },
		{ ConfigFile::get_nrtype_static(), "ConfigFile", "RefCounted" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(text(c.record->get_name()), c.name);
		EXPECT_EQ(text(c.record->get_super_type_name()), c.parent);
		EXPECT_EQ(c.record->get_super_type() == nullptr, c.parent[0] == '\0');
	}
	// The empty name of a record without parent is one shared name.
	EXPECT_EQ(&Object::get_nrtype_static()->get_super_type_name(), &Object::get_nrtype_static()->get_super_type_name());
}

TEST(NRTypeRecords, SignalsAreInheritedAndAcceptedOnlyWhileMutable) {
	NRType root(nullptr, StringName("SigRoot"));
	NRType child(&root, StringName("SigChild"));

	ErrorCapture cap;
	root.add_signal(MethodInfo("early"));
	EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "Condition \"init_state != InitState::MUTABLE\" is true." });
	cap.clear();

	root.initialize();
	root.add_signal(MethodInfo("changed", PropertyInfo(Variant::INT, "value")));
	child.initialize();

	// The parent is frozen by its child and takes no more signals.
	root.add_signal(MethodInfo("late"));
	EXPECT_EQ(cap.report_texts(), std::vector<std::string>{ "Condition \"init_state != InitState::MUTABLE\" is true." });
	EXPECT_FALSE(root.get_signal_map(false).has("late"));
	cap.clear();

	// An inherited name cannot be declared again.
	child.add_signal(MethodInfo("changed"));
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].function, "add_signal");
	EXPECT_EQ(cap.reports()[0].error, "Condition \"signal_map.has(signal_name)\" is true.");
	EXPECT_EQ(cap.reports()[0].message, "Class 'SigChild' already has signal 'changed'.");
	EXPECT_EQ((*child.get_signal_map(false).getptr("changed"))->arguments.size(), 1);
	cap.clear();

	child.add_signal(MethodInfo("moved"));
	EXPECT_TRUE(cap.reports().empty());
	// Own table: the child's signals only; combined: the parent's too.
	EXPECT_TRUE(child.get_signal_map(true).has("moved"));
	EXPECT_FALSE(child.get_signal_map(true).has("changed"));
	EXPECT_TRUE(child.get_signal_map(false).has("changed"));
	EXPECT_EQ(*child.get_signal_map(true).getptr("moved"), *child.get_signal_map(false).getptr("moved"));
	EXPECT_FALSE(root.get_signal_map(false).has("moved"));
}

TEST(NRTypeRecords, FirstUseFromManyThreadsCreatesAndRegistersOnce) {
	constexpr int THREADS = 8;
	std::atomic<int> ready{ 0 };
	std::atomic<bool> go{ false };
	NRType *seen[THREADS] = {};
	std::vector<std::thread> threads;

	// Object binds constants and signals, which only the main thread may do;
	// the raced classes bind none.
	Object::initialize_class();
	ErrorCapture cap;
	for (int i = 0; i < THREADS; i++) {
		threads.emplace_back([&, i]() {
			ready++;
			while (!go.load()) {
				std::this_thread::yield();
			}
			seen[i] = RecordRacedChild::get_nrtype_static();
			RecordRacedChild::initialize_class();
		});
	}
	while (ready.load() < THREADS) {
		std::this_thread::yield();
	}
	go = true;
	for (std::thread &thread : threads) {
		thread.join();
	}

	for (int i = 1; i < THREADS; i++) {
		EXPECT_EQ(seen[i], seen[0]);
	}
	EXPECT_EQ(seen[0]->get_super_type(), RecordRaced::get_nrtype_static());
	EXPECT_EQ(RecordRaced::bind_runs.load(), 1);
	EXPECT_TRUE(ClassDB::class_exists("RecordRacedChild"));
	// No "already exists" report: each class was added once.
	EXPECT_TRUE(cap.reports().empty());
}
