#include "core/extension/nivra_instance.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The engine's start phase, which sets the started state, cannot run in
// these tests; this is the one way they mark an instance as started.
class NivraInstanceTestAccess {
public:
	static void mark_started(NivraInstance *p_instance) { p_instance->started = true; }
};

namespace {

class QuietOS : public OS {
protected:
	void _logv(const char *, va_list, bool) override {}
	void _log_error(const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) override {}
};

// Logs the notifications and finalize steps that reach it.
class RecordingMainLoop : public MainLoop {
	NRCLASS(RecordingMainLoop, MainLoop);

public:
	std::vector<std::string> *log = nullptr;

	void _notification(int p_what) {
		if (p_what >= NOTIFICATION_OS_MEMORY_WARNING) {
			log->push_back("notification " + std::to_string(p_what));
		}
	}
	void finalize() override {
		log->push_back("finalize");
		MainLoop::finalize();
	}
};

class NivraInstanceTest : public testing::Test {
protected:
	QuietOS *os = nullptr;
	NivraInstance *instance = nullptr;
	std::vector<std::string> log;

	void SetUp() override {
		os = new QuietOS;
		RecordingMainLoop *loop = memnew(RecordingMainLoop);
		loop->log = &log;
		os->set_main_loop(loop);
		instance = memnew(NivraInstance);
	}
	void TearDown() override {
		memdelete(instance);
		os->delete_main_loop();
		delete os;
	}

	void forward_all_events() {
		instance->focus_in();
		instance->focus_out();
		instance->pause();
		instance->resume();
	}
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(NivraInstanceTest, AnInstanceThatNeverStartedSendsNothingAndStopsWithoutFinalizing) {
	EXPECT_FALSE(instance->is_started());
	forward_all_events();
	instance->stop();
	EXPECT_FALSE(instance->is_started());
	EXPECT_EQ(log, Log());
}

TEST_F(NivraInstanceTest, AStartedInstanceForwardsEventsInOrderAndFinalizesOnce) {
	NivraInstanceTestAccess::mark_started(instance);
	EXPECT_TRUE(instance->is_started());
	instance->pause();
	instance->resume();
	instance->focus_in();
	instance->focus_out();
	EXPECT_EQ(log, (Log{ "notification 2015", "notification 2014", "notification 2016", "notification 2017" }));

	log.clear();
	instance->stop();
	EXPECT_FALSE(instance->is_started());
	instance->stop();
	// Stopped again, nothing is sent any more.
	forward_all_events();
	EXPECT_EQ(log, Log{ "finalize" });
	// stop leaves the main loop to its owner.
	EXPECT_NE(os->get_main_loop(), nullptr);
}

TEST_F(NivraInstanceTest, WithoutAMainLoopEventsAndStopAreIgnored) {
	os->delete_main_loop();
	NivraInstanceTestAccess::mark_started(instance);
	forward_all_events();
	instance->stop();
	EXPECT_FALSE(instance->is_started());
	EXPECT_EQ(log, Log());
}

TEST_F(NivraInstanceTest, ScriptsSeeTheEventMethods) {
	ClassDB::register_abstract_class<NivraInstance>();
	List<MethodInfo> methods;
	ClassDB::get_method_list("NivraInstance", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(std::string(String(mi.name).to_utf8().get_data()));
	}
	EXPECT_EQ(names, (Log{ "is_started", "focus_in", "focus_out", "pause", "resume" }));
	EXPECT_FALSE(ClassDB::can_instantiate("NivraInstance"));
}
