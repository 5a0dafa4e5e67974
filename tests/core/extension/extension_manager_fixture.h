#pragma once

#include "core/config/engine.h"
#include "core/extension/nrextension.h"
#include "core/extension/nrextension_manager.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "tests/core/extension/interface_lookup.h"
#include "tests/core/io/file_system_fixture.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records what a signal or another engine-side caller hands it, as text.
class CallLog : public CallableCustom {
	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
	std::vector<std::string> *log = nullptr;
	std::string name;

	uint32_t hash() const override { return uint32_t(std::hash<std::string>()(name)); }
	String get_as_text() const override { return String(name.c_str()); }
	EqualTest get_equal_test() const override { return _equal; }
	LessTest get_less_test() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::string entry = name;
		for (int i = 0; i < p_argcount; i++) {
			entry += " " + std::string(p_arguments[i]->get_type() == Variant::OBJECT ? "<object>" : String(*p_arguments[i]).to_utf8().get_data());
		}
		log->push_back(entry);
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = Variant();
	}

	CallLog(std::vector<std::string> *p_log, const std::string &p_name) :
			log(p_log), name(p_name) {}
};

inline Callable log_call(std::vector<std::string> *p_log, const std::string &p_name) {
	return Callable(memnew(CallLog(p_log, p_name)));
}

// A fresh manager with the parts of the engine it talks to: the interface table,
// the Engine object, files and project settings in a test folder of its own.
class ExtensionManagerFixture : public FileSystemFixture {
protected:
	Engine *engine = nullptr;
	MessageQueue *queue = nullptr;
	NRExtensionManager *manager = nullptr;
	std::vector<std::string> log;

	void SetUp() override {
		FileSystemFixture::SetUp();
		settings->set_project_data_folder_name(".nivra");
		static const bool extension_system_started = [] {
			ErrorCapture quiet;
			interface_lookup();
			NRExtension::setup_class_registration_functions();
			return true;
		}();
		(void)extension_system_started;
		// Extension classes derive from the engine's creatable classes.
		ClassDB::register_class<Object>();
		ClassDB::register_class<NRExtensionManager>();
		ClassDB::register_class<NRExtension>();
		engine = new Engine;
		if (!MessageQueue::get_main_singleton()) {
			queue = memnew(MessageQueue);
		}
		manager = memnew(NRExtensionManager);
		for (const char *signal : { "extension_loaded", "extension_unloading", "extensions_reloaded" }) {
			manager->connect(signal, log_call(&log, signal));
		}
	}

	void TearDown() override {
		memdelete(manager);
		if (queue) {
			queue->flush();
			memdelete(queue);
		}
		delete engine;
		FileSystemFixture::TearDown();
	}

	void raise_to(NRExtension::InitializationLevel p_level) {
		for (int i = manager->get_level() + 1; i <= p_level; i++) {
			manager->initialize_extensions(NRExtension::InitializationLevel(i));
		}
	}
};
