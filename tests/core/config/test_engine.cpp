#include "core/config/engine.h"

#include "core/core_globals.h"
#include "core/extension/nrextension_interface.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include "tests/core/extension/interface_lookup.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> names_of(const List<Engine::SingletonEntry> &p_list) {
	std::vector<std::string> names;
	for (const Engine::SingletonEntry &entry : p_list) {
		names.push_back(String(entry.name).to_utf8().get_data());
	}
	return names;
}

} // namespace

TEST(EngineSingleton, PublishedWhileAlive) {
	EXPECT_EQ(Engine::get_singleton(), nullptr);
	{
		Engine engine;
		EXPECT_EQ(Engine::get_singleton(), &engine);
	}
	EXPECT_EQ(Engine::get_singleton(), nullptr);
}

TEST(EngineTiming, InitialValues) {
	Engine engine;
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
	EXPECT_EQ(engine.get_effective_max_physics_steps_per_frame(), 8);
	EXPECT_DOUBLE_EQ(engine.get_physics_jitter_fix(), 0.5);
	EXPECT_DOUBLE_EQ(engine.get_time_scale(), 1.0);
	EXPECT_DOUBLE_EQ(engine.get_effective_time_scale(), 1.0);
	EXPECT_DOUBLE_EQ(engine.get_frames_per_second(), 1.0);
	EXPECT_EQ(engine.get_max_fps(), 0);
	EXPECT_EQ(engine.get_audio_output_latency(), 0);
	EXPECT_EQ(engine.get_gpu_index(), -1);
	EXPECT_EQ(engine.get_frames_drawn(), 0u);
	EXPECT_FALSE(engine.is_embedded_in_editor());
}

TEST(EngineTiming, RefusesNonPositiveRatesAndClampsTheRest) {
	Engine engine;
	ErrorCapture capture;
	engine.set_physics_ticks_per_second(0);
	engine.set_physics_ticks_per_second(-3);
	engine.set_max_physics_steps_per_frame(-1);
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
	ASSERT_EQ(capture.reports().size(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"p_ips <= 0\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Engine iterations per second must be greater than 0.");
	EXPECT_EQ(capture.reports()[0].function, "set_physics_ticks_per_second");
	EXPECT_EQ(capture.reports()[2].error, "Condition \"p_max_physics_steps <= 0\" is true.");
	EXPECT_EQ(capture.reports()[2].message, "Maximum number of physics steps per frame must be greater than 0.");

	capture.clear();
	engine.set_max_fps(-5);
	EXPECT_EQ(engine.get_max_fps(), 0);
	engine.set_max_fps(144);
	EXPECT_EQ(engine.get_max_fps(), 144);
	engine.set_audio_output_latency(0);
	EXPECT_EQ(engine.get_audio_output_latency(), 1);
	engine.set_audio_output_latency(15);
	EXPECT_EQ(engine.get_audio_output_latency(), 15);
	engine.set_physics_jitter_fix(-2.0);
	EXPECT_DOUBLE_EQ(engine.get_physics_jitter_fix(), 0.0);
	EXPECT_TRUE(capture.reports().empty());
}

TEST(EngineTiming, GameSpeedDerivesEffectiveValues) {
	struct Case {
		double speed;
		int ips;
		int steps;
		double time_scale;
	};
	const Case cases[] = {
		{ 0.5, 30, 8, 0.5 },
		{ 0.01, 1, 8, 0.01 },
		{ 2.0, 120, 16, 2.0 },
		{ 1.0, 60, 8, 1.0 },
	};
	Engine engine;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.speed);
		engine.set_game_speed(c.speed);
		EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), c.ips);
		EXPECT_EQ(engine.get_effective_max_physics_steps_per_frame(), c.steps);
		EXPECT_DOUBLE_EQ(engine.get_effective_time_scale(), c.time_scale);
		// The set values are kept as they are.
		EXPECT_EQ(engine.get_physics_ticks_per_second(), 60);
		EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 8);
	}

	// Setters of the rate and the limit recompute with the current speed.
	engine.set_game_speed(1.5);
	engine.set_physics_ticks_per_second(40);
	engine.set_max_physics_steps_per_frame(3);
	EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine.get_effective_max_physics_steps_per_frame(), 4);
}

TEST(EngineTiming, TimeScaleSuspension) {
	Engine engine;
	engine.set_time_scale(-1.0);
	EXPECT_DOUBLE_EQ(engine.get_time_scale(), -1.0);
	engine.set_game_speed(2.0);
	EXPECT_DOUBLE_EQ(engine.get_effective_time_scale(), -2.0);
	engine.set_time_scale_suspended(true);
	EXPECT_DOUBLE_EQ(engine.get_time_scale(), 0.0);
	EXPECT_DOUBLE_EQ(engine.get_effective_time_scale(), 0.0);
	engine.set_time_scale_suspended(false);
	EXPECT_DOUBLE_EQ(engine.get_time_scale(), -1.0);
}

TEST(EngineFrames, ServerSyncWarnsAfterSixConsecutiveFrames) {
	Engine engine;
	for (int frame = 1; frame <= 6; frame++) {
		EXPECT_FALSE(engine.report_server_sync()) << frame;
		engine.advance_frames_drawn();
	}
	EXPECT_EQ(engine.get_frames_drawn(), 6u);
	EXPECT_TRUE(engine.report_server_sync());
	engine.advance_frames_drawn();
	EXPECT_TRUE(engine.report_server_sync());
	engine.advance_frames_drawn();
	// A frame without a wait resets the count.
	engine.advance_frames_drawn();
	EXPECT_FALSE(engine.report_server_sync());
	EXPECT_EQ(engine.get_frames_drawn(), 9u);
}

TEST(EngineOutput, HeaderLinesAndPrintSwitches) {
	Engine engine;
	ErrorCapture capture;
	engine.print_header_line("Nivra v4.7.2");
	engine.print_header_line_rich("[b]rich[/b]");
	ASSERT_EQ(capture.printed().size(), 2u);
	EXPECT_EQ(capture.printed()[0].text, "Nivra v4.7.2");
	EXPECT_FALSE(capture.printed()[0].rich);
	EXPECT_TRUE(capture.printed()[1].rich);

	EXPECT_TRUE(engine.is_printing_to_stdout());
	engine.set_print_to_stdout(false);
	EXPECT_FALSE(CoreGlobals::print_to_stdout);
	engine.set_print_to_stdout(true);
	engine.set_print_error_messages(false);
	EXPECT_FALSE(engine.is_printing_error_messages());
	engine.set_print_error_messages(true);
	EXPECT_TRUE(CoreGlobals::print_error_messages);
}

TEST(EngineSingletons, RegisterQueryAndRemove) {
	Engine engine;
	Object first;
	Object second;
	ErrorCapture capture;

	engine.add_singleton(Engine::SingletonEntry("First", &first, "Object"));
	Engine::SingletonEntry user("User", &second, "User");
	user.user_created = true;
	engine.add_singleton(user);
	EXPECT_TRUE(engine.has_singleton("First"));
	EXPECT_EQ(engine.get_singleton_object("First"), &first);
	EXPECT_TRUE(engine.is_singleton_user_created("User"));
	EXPECT_FALSE(engine.is_singleton_user_created("First"));
	EXPECT_FALSE(engine.is_singleton_editor_only("User"));
	EXPECT_TRUE(capture.reports().empty());

	// A second registration of a name keeps the first object.
	engine.add_singleton(Engine::SingletonEntry("First", &second));
	EXPECT_EQ(engine.get_singleton_object("First"), &first);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.reports()[0].message, "Can't register singleton 'First' because it already exists.");
	EXPECT_EQ(capture.reports()[0].function, "add_singleton");

	capture.clear();
	EXPECT_EQ(engine.get_singleton_object("Missing"), nullptr);
	EXPECT_FALSE(engine.is_singleton_user_created("Missing"));
	EXPECT_FALSE(engine.is_singleton_editor_only("Missing"));
	engine.remove_singleton("Missing");
	ASSERT_EQ(capture.reports().size(), 4u);
	EXPECT_EQ(capture.reports()[0].error, "Condition \"!E\" is true. Returning: nullptr");
	EXPECT_EQ(capture.reports()[0].message, "Failed to retrieve non-existent singleton 'Missing'.");
	EXPECT_EQ(capture.reports()[1].error, "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[1].function, "is_singleton_user_created");
	EXPECT_EQ(capture.reports()[2].error, "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false");
	EXPECT_EQ(capture.reports()[2].function, "is_singleton_editor_only");
	EXPECT_EQ(capture.reports()[3].error, "Condition \"!singleton_ptrs.has(p_name)\" is true.");
	EXPECT_EQ(capture.reports()[3].function, "remove_singleton");

	capture.clear();
	engine.remove_singleton("First");
	EXPECT_FALSE(engine.has_singleton("First"));
	List<Engine::SingletonEntry> list;
	engine.get_singleton_list(&list);
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "User" }));
	// The name can be registered again after removal.
	engine.add_singleton(Engine::SingletonEntry("First", &second));
	EXPECT_EQ(engine.get_singleton_object("First"), &second);
	EXPECT_TRUE(capture.reports().empty());
}

TEST(EngineSingletons, EditorOnlyEntriesNeedTheEditorHint) {
	Engine engine;
	Object plain;
	Object tool;
	ErrorCapture capture;
	engine.add_singleton(Engine::SingletonEntry("Plain", &plain));
	Engine::SingletonEntry editor_entry("EditorTool", &tool);
	editor_entry.editor_only = true;
	engine.add_singleton(editor_entry);

	EXPECT_TRUE(engine.has_singleton("EditorTool"));
	EXPECT_TRUE(engine.is_singleton_editor_only("EditorTool"));
	EXPECT_EQ(engine.get_singleton_object("EditorTool"), nullptr);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.reports()[0].message, "Can't retrieve singleton 'EditorTool' outside of editor.");

	// The list is appended to, not cleared, and omits editor-only entries
	// outside the editor.
	List<Engine::SingletonEntry> list;
	list.push_back(Engine::SingletonEntry("Earlier", nullptr));
	engine.get_singleton_list(&list);
	EXPECT_EQ(names_of(list), (std::vector<std::string>{ "Earlier", "Plain" }));

	engine.set_editor_hint(true);
	EXPECT_EQ(engine.get_singleton_object("EditorTool"), &tool);
	List<Engine::SingletonEntry> editor_list;
	engine.get_singleton_list(&editor_list);
	EXPECT_EQ(names_of(editor_list), (std::vector<std::string>{ "Plain", "EditorTool" }));
	EXPECT_EQ(capture.reports().size(), 1u);
}

TEST(EngineSingletons, RefCountedObjectWarnsAndRegisters) {
	Engine engine;
	Ref<RefCounted> counted;
	counted.instantiate();
	ErrorCapture capture;
	engine.add_singleton(Engine::SingletonEntry("Counted", counted.ptr()));
	EXPECT_EQ(engine.get_singleton_object("Counted"), counted.ptr());
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].type, (int)ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports()[0].function, "add_singleton");
	EXPECT_EQ(capture.reports()[0].error, "RefCounted singleton 'Counted' will be disallowed soon; raw pointer will dangle when last Ref is released. Use Object singleton.");
	EXPECT_FALSE(capture.reports()[0].editor_notify);
}

TEST(EngineSingletons, ReachedThroughTheExtensionInterface) {
	Engine engine;
	Object registered;
	engine.add_singleton(Engine::SingletonEntry("Registered", &registered));
	const auto global_get_singleton = interface_function<NRExtensionInterfaceGlobalGetSingleton>("global_get_singleton");
	ASSERT_NE(global_get_singleton, nullptr);

	const StringName name("Registered");
	EXPECT_EQ(global_get_singleton(&name), reinterpret_cast<NRExtensionObjectPtr>(&registered));

	ErrorCapture capture;
	const StringName missing("Missing");
	EXPECT_EQ(global_get_singleton(&missing), nullptr);
	ASSERT_EQ(capture.reports().size(), 1u);
	EXPECT_EQ(capture.reports()[0].message, "Failed to retrieve non-existent singleton 'Missing'.");
}
