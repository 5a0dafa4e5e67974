#include "core/register_core_types.h"

#include "core/config/project_settings.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/string/core_string_names.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation.h"
#include "core/config/engine.h"
#include "core/core_bind/core_bind_engine.h"
#include "core/core_bind/core_bind_geometry.h"
#include "core/extension/nrextension_manager.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/time_service.h"
#include "tests/test_utils/core_environment.h"
#include "tests/test_utils/error_capture.h"

#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Classes of each registration kind, private to these tests.
class RegKindVirtual : public RefCounted {
	NRCLASS(RegKindVirtual, RefCounted);
};

class RegKindAbstract : public RefCounted {
	NRCLASS(RegKindAbstract, RefCounted);
};

// A custom-instance class whose factory the test installs and removes.
class RegKindCustom : public RefCounted {
	NRCLASS(RegKindCustom, RefCounted);

public:
	static inline RegKindCustom *(*factory)(bool) = nullptr;
	static RegKindCustom *create(bool p_notify_postinitialize) {
		return factory ? factory(p_notify_postinitialize) : nullptr;
	}
};

class RegKindCustomImpl : public RegKindCustom {
	NRCLASS(RegKindCustomImpl, RegKindCustom);

public:
	static RegKindCustom *make(bool p_notify_postinitialize) {
		RegKindCustomImpl *made = memnew(RegKindCustomImpl);
		if (p_notify_postinitialize) {
			made->finish_construction();
		}
		return made;
	}
};

class RegKindResource : public Resource {
	NRCLASS(RegKindResource, Resource);
};

class RegKindTranslation : public Translation {
	NRCLASS(RegKindTranslation, Translation);
};

// Whether p_extension is listed for p_class: the mapped class is p_class,
// one of its ancestors or one of its descendants.
bool listed_for(const char *p_extension, const char *p_class) {
	List<String> extensions;
	ClassDB::get_extensions_for_type(p_class, &extensions);
	for (const String &extension : extensions) {
		if (extension == p_extension) {
			return true;
		}
	}
	return false;
}

TEST(CoreClassRegistration, EachKindFillsTheRecordItsWay) {
	ClassDB::register_class<RegKindVirtual>(true);
	ClassDB::register_abstract_class<RegKindAbstract>();
	ClassDB::register_custom_instance_class<RegKindCustom>();

	EXPECT_TRUE(ClassDB::is_class_exposed("RegKindVirtual"));
	EXPECT_TRUE(ClassDB::is_virtual("RegKindVirtual"));
	EXPECT_TRUE(ClassDB::can_instantiate("RegKindVirtual"));

	EXPECT_TRUE(ClassDB::is_class_exposed("RegKindAbstract"));
	EXPECT_FALSE(ClassDB::can_instantiate("RegKindAbstract"));
	{
		ErrorCapture quiet;
		EXPECT_EQ(ClassDB::instantiate("RegKindAbstract"), nullptr);
	}

	// Without an installed implementation the factory makes nothing.
	EXPECT_TRUE(ClassDB::is_class_exposed("RegKindCustom"));
	EXPECT_FALSE(ClassDB::is_virtual("RegKindCustom"));
	{
		ErrorCapture quiet;
		EXPECT_EQ(ClassDB::instantiate("RegKindCustom"), nullptr);
	}
	RegKindCustom::factory = &RegKindCustomImpl::make;
	Object *made = ClassDB::instantiate("RegKindCustom");
	RegKindCustom::factory = nullptr;
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->get_class(), "RegKindCustomImpl");
	Ref<RefCounted> holder(dynamic_cast<RefCounted *>(made));
	EXPECT_EQ(holder->get_reference_count(), 1);

	// Registering again finds the record and writes the same values.
	ClassDB::register_class<RegKindVirtual>(true);
	EXPECT_TRUE(ClassDB::is_virtual("RegKindVirtual"));
}

TEST(CoreClassRegistration, ResourceClassesMapTheFirstExtensionOnly) {
	// The subclass's hook is Resource's, and "res" keeps its first class:
	// a sibling of the subclass still finds it through Resource.
	ClassDB::register_class<RegKindResource>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<RegKindTranslation>();
	EXPECT_TRUE(listed_for("res", "RegKindTranslation"));

	// "translation" goes to Translation, not to the subclass registered
	// after it, and never to Resource.
	ClassDB::register_class<Translation>();
	ClassDB::register_class<OptimizedTranslation>();
	EXPECT_TRUE(listed_for("translation", "RegKindTranslation"));
	EXPECT_FALSE(listed_for("translation", "RegKindResource"));
}

TEST(CoreStringNamesTable, InternsTheNamesOnceAndReleasesThem) {
	ASSERT_EQ(CoreStringNames::get_singleton(), nullptr);
	CoreStringNames::create();
	CoreStringNames *names = CoreStringNames::get_singleton();
	ASSERT_NE(names, nullptr);
	CoreStringNames::create();
	EXPECT_EQ(CoreStringNames::get_singleton(), names);

	EXPECT_EQ(CoreStringName(free), StringName("free"));
	EXPECT_EQ(CoreStringName(_iter_init), StringName("_iter_init"));
	EXPECT_EQ(CoreStringName(a8), StringName("a8"));
	EXPECT_EQ(CoreStringName(property_list_changed), StringName("property_list_changed"));

	CoreStringNames::cleanup();
	EXPECT_EQ(CoreStringNames::get_singleton(), nullptr);
}

TEST(CoreSettings, DefaultsAreDefinedWithTheirHintsAndRestartFlag) {
	ProjectSettings *settings = memnew(ProjectSettings);
	register_core_settings();

	EXPECT_EQ(settings->get_setting("network/limits/tcp/connect_timeout_seconds"), Variant(30));
	EXPECT_EQ(settings->get_setting("network/limits/unix/connect_timeout_seconds"), Variant(30));
	EXPECT_EQ(settings->get_setting("network/limits/packet_peer_stream/max_buffer_po2"), Variant(16));
	EXPECT_EQ(settings->get_setting("network/tls/certificate_bundle_override"), Variant(String()));
	EXPECT_EQ(settings->get_setting("threading/worker_pool/max_threads"), Variant(-1));
	const Variant ratio = settings->get_setting("threading/worker_pool/low_priority_thread_ratio");
	EXPECT_EQ(ratio.get_type(), Variant::FLOAT);
	EXPECT_DOUBLE_EQ(double(ratio), 0.3);

	// A value the project set before stays; the buffer size asks for a
	// restart when it changes, the time-outs do not.
	List<PropertyInfo> list;
	settings->get_property_list(&list);
	int checked = 0;
	for (const PropertyInfo &info : list) {
		if (info.name == "network/limits/packet_peer_stream/max_buffer_po2") {
			EXPECT_NE(info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED, 0u);
			EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
			EXPECT_EQ(info.hint_string, "8,64,1,or_greater");
			checked++;
		} else if (info.name == "network/limits/tcp/connect_timeout_seconds") {
			EXPECT_EQ(info.usage & PROPERTY_USAGE_RESTART_IF_CHANGED, 0u);
			EXPECT_EQ(info.hint_string, "1,1800,1");
			checked++;
		} else if (info.name == "network/tls/certificate_bundle_override") {
			EXPECT_EQ(info.hint, PROPERTY_HINT_FILE);
			EXPECT_EQ(info.hint_string, "*.crt");
			checked++;
		}
	}
	EXPECT_EQ(checked, 3);

	settings->set_setting("network/limits/packet_peer_stream/max_buffer_po2", 20);
	register_core_settings();
	EXPECT_EQ(settings->get_setting("network/limits/packet_peer_stream/max_buffer_po2"), Variant(20));
	memdelete(settings);
}

} // namespace

namespace {

// The whole start and teardown of the core runs in a fresh child process:
// it takes the string-name table, the value tables and the class database
// down and up again, which the rest of this program relies on.
void run_core_registration_cycle() {
	OS os;
	core_environment_release_names();
	StringName::cleanup();

	::Engine *engine = memnew(::Engine);
	register_core_types();

	struct Kind {
		const char *name;
		bool instantiable;
		bool is_virtual;
	};
	const Kind kinds[] = {
		{ "Object", true, false },
		{ "Resource", true, false },
		{ "Script", false, false },
		{ "ScriptExtension", true, true },
		{ "InputEvent", false, false },
		{ "InputEventKey", true, false },
		{ "StreamPeer", false, false },
		{ "PacketPeerUDP", true, false },
		{ "WorkerThreadPool", false, false },
		{ "Thread", true, false },
		{ "ProjectSettings", true, false },
		{ "ResourceUID", false, false },
		{ "Logger", true, true },
		{ "OS", true, false },
	};
	for (const Kind &k : kinds) {
		if (!ClassDB::class_exists(k.name) || !ClassDB::is_class_exposed(k.name) || ClassDB::can_instantiate(k.name) != k.instantiable || ClassDB::is_virtual(k.name) != k.is_virtual) {
			fprintf(stderr, "registration kind of %s\n", k.name);
			_exit(2);
		}
	}
	// Custom-instance classes without a back end make nothing.
	if (ClassDB::instantiate("Crypto") != nullptr) {
		_exit(3);
	}
	if (!CoreBind::Engine::get_singleton() || !CoreBind::Geometry2D::get_singleton() || !Time::get_singleton() || !ResourceUID::get_singleton() || !NRExtensionManager::get_singleton() || !WorkerThreadPool::get_singleton()) {
		_exit(4);
	}
	if (ClassDB::get_native_struct_size("AudioFrame") != 8 || CoreStringNames::get_singleton() == nullptr) {
		_exit(5);
	}
	// Translation PO, binary, importer, image, crypto, JSON and extension
	// loaders.
	if (ResourceLoader::get_loader_count() != 7) {
		fprintf(stderr, "loaders: %d\n", ResourceLoader::get_loader_count());
		_exit(6);
	}

	unregister_core_types();
	if (CoreBind::Engine::get_singleton() || Time::get_singleton() || ResourceUID::get_singleton() || CoreStringNames::get_singleton()) {
		_exit(7);
	}
	memdelete(engine);
	_exit(0);
}

TEST(CoreTypesDeathTest, RegisterAndUnregisterTheWholeCore) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(run_core_registration_cycle(), testing::ExitedWithCode(0), "");
}

} // namespace
