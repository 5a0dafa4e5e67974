#include "core/os/mutex.h"

#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Whether another thread can take the mutex right now.
template <typename M>
bool free_for_other_thread(const M &p_mutex) {
	bool taken = false;
	std::thread([&]() {
		taken = p_mutex.try_lock();
		if (taken) {
			p_mutex.unlock();
		}
	}).join();
	return taken;
}

} // namespace

TEST(Mutex, OwnerMayRetakeAndMustReleaseAsOften) {
	Mutex m;
	m.lock();
	EXPECT_TRUE(m.try_lock());
	m.lock();
	EXPECT_FALSE(free_for_other_thread(m));
	m.unlock();
	m.unlock();
	EXPECT_FALSE(free_for_other_thread(m));
	m.unlock();
	EXPECT_TRUE(free_for_other_thread(m));
}

TEST(Mutex, NonRecursiveExcludesOtherThreads) {
	NonRecursiveMutex m;
	EXPECT_TRUE(m.try_lock());
	EXPECT_FALSE(free_for_other_thread(m));
	m.unlock();
	m.lock();
	EXPECT_FALSE(free_for_other_thread(m));
	m.unlock();
	EXPECT_TRUE(free_for_other_thread(m));
}

TEST(Mutex, GuardHoldsReleasesAndRetakes) {
	Mutex m;
	NonRecursiveMutex n;
	{
		MutexGuard g(m);
		NonRecursiveMutexGuard h(n);
		EXPECT_TRUE(g.owns_lock());
		EXPECT_FALSE(free_for_other_thread(m));
		EXPECT_FALSE(free_for_other_thread(n));

		g.temp_unlock();
		h.temp_unlock();
		EXPECT_FALSE(g.owns_lock());
		EXPECT_TRUE(free_for_other_thread(m));
		EXPECT_TRUE(free_for_other_thread(n));

		g.temp_relock();
		h.temp_relock();
		EXPECT_TRUE(g.owns_lock());
		EXPECT_FALSE(free_for_other_thread(m));
		EXPECT_FALSE(free_for_other_thread(n));
	}
	EXPECT_TRUE(free_for_other_thread(m));
	EXPECT_TRUE(free_for_other_thread(n));

	// A guard released when its scope ends does not release again.
	{
		MutexGuard g(m);
		g.temp_unlock();
	}
	EXPECT_TRUE(free_for_other_thread(m));
}

// The holder of the process-wide lock reports an error whose handler prints
// and registers handlers, all of which take the same lock again.
TEST(Mutex, GlobalLockCanBeRetakenByItsOwner) {
	struct Nested {
		static void handler(void *p_calls, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
			++*static_cast<int *>(p_calls);
			print_line_text("printed from a handler");
			ErrorHandlerEntry extra;
			extra.errfunc = [](void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {};
			add_error_handler(&extra);
			remove_error_handler(&extra);
		}
	};

	std::promise<void> done;
	std::future<void> finished = done.get_future();
	int calls = 0;
	std::vector<std::string> printed;
	std::thread worker([&]() {
		ErrorCapture cap;
		ErrorHandlerEntry entry;
		entry.errfunc = &Nested::handler;
		entry.userdata = &calls;
		add_error_handler(&entry);

		global_recursive_lock();
		global_recursive_lock();
		err_print_error("f", "file.cpp", 1, "text", "");
		global_recursive_unlock();
		global_recursive_unlock();

		remove_error_handler(&entry);
		for (const ErrorCapture::Printed &p : cap.printed()) {
			printed.push_back(p.text);
		}
		done.set_value();
	});

	if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
		worker.detach();
		FAIL() << "the owner of the process-wide lock could not take it again";
	}
	worker.join();
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(printed, std::vector<std::string>{ "printed from a handler" });
}
