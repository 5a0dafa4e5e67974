#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_bind/core_bind_class_db.h"
#include "core/core_bind/core_bind_engine.h"
#include "core/core_bind/core_bind_engine_debugger.h"
#include "core/core_bind/core_bind_geometry.h"
#include "core/core_bind/core_bind_logger.h"
#include "core/core_bind/core_bind_marshalls.h"
#include "core/core_bind/core_bind_os.h"
#include "core/core_bind/core_bind_resource_loader.h"
#include "core/core_bind/core_bind_thread.h"
#include "core/core_constants.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/debugger/engine_profiler.h"
#include "core/extension/nivra_instance.h"
#include "core/extension/nrextension.h"
#include "core/extension/nrextension_manager.h"
#include "core/extension/nrextension_resource_loader.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/dtls_server.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/ip.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/pck_packer.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_socket.h"
#include "core/io/stream_peer_tcp.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/stream_peer_uds.h"
#include "core/io/tcp_server.h"
#include "core/io/translation_loader_po.h"
#include "core/io/udp_server.h"
#include "core/io/uds_server.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/time_service.h"
#include "core/string/core_string_names.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/string/ustring.h"

void register_core_settings() {
	GLOBAL_DEF_WITH_INFO(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	GLOBAL_DEF_WITH_INFO(PropertyInfo(Variant::INT, "network/limits/unix/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	GLOBAL_DEF_RST_WITH_INFO(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16);
	GLOBAL_DEF_WITH_INFO(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), "");
	GLOBAL_DEF("threading/worker_pool/max_threads", -1);
	GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

// Whether the core level was entered; leaving it is skipped otherwise. It
// stays set for the rest of the process.
static bool core_extensions_registered = false;

void register_core_extensions() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Register Extensions");

	NRExtension::start_extension_system();
	NRExtensionManager *manager = NRExtensionManager::get_singleton();
	if (manager) {
		manager->load_extensions();
		manager->initialize_extensions(NRExtension::INITIALIZATION_LEVEL_CORE);
	} else {
		ERR_PRINT("The extension manager does not exist: no extension is loaded.");
	}
	core_extensions_registered = true;

	OS::get_singleton()->benchmark_end_measure("Core", "Register Extensions");
}

void unregister_core_extensions() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Unregister Extensions");

	NRExtensionManager *manager = NRExtensionManager::get_singleton();
	if (core_extensions_registered && manager) {
		manager->deinitialize_extensions(NRExtension::INITIALIZATION_LEVEL_CORE);
	}
	NRExtension::stop_extension_system();

	OS::get_singleton()->benchmark_end_measure("Core", "Unregister Extensions");
}

// The core classes, the core resource formats and the core singletons.

static CoreBind::Geometry2D *_geometry_2d = nullptr;
static CoreBind::Geometry3D *_geometry_3d = nullptr;
static CoreBind::ResourceLoader *_resource_loader = nullptr;
static CoreBind::ResourceSaver *_resource_saver = nullptr;
static CoreBind::OS *_os = nullptr;
static CoreBind::Engine *_engine = nullptr;
static CoreBind::Special::ClassDB *_class_db = nullptr;
static CoreBind::Marshalls *_marshalls = nullptr;
static CoreBind::EngineDebugger *_engine_debugger = nullptr;

static Time *_time = nullptr;
static ResourceUID *_resource_uid = nullptr;
static NRExtensionManager *_extension_manager = nullptr;
static IP *_ip = nullptr;
static WorkerThreadPool *_worker_thread_pool = nullptr;

static Ref<TranslationLoaderPO> _translation_loader_po;
static Ref<ResourceFormatSaverBinary> _resource_saver_binary;
static Ref<ResourceFormatLoaderBinary> _resource_loader_binary;
static Ref<ResourceFormatImporter> _resource_format_importer;
static Ref<ResourceFormatImporterSaver> _resource_format_importer_saver;
static Ref<ResourceFormatLoaderImage> _resource_format_image;
static Ref<ResourceFormatSaverCrypto> _resource_format_saver_crypto;
static Ref<ResourceFormatLoaderCrypto> _resource_format_loader_crypto;
static Ref<ResourceFormatSaverJSON> _resource_saver_json;
static Ref<ResourceFormatLoaderJSON> _resource_loader_json;
static Ref<NRExtensionResourceLoader> _nrextension_resource_loader;

template <typename T>
static T *_create_core_object() {
	// memnew finishes construction with the post-initialize notification.
	return memnew(T);
}

template <typename T>
static void _delete_core_object(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

template <typename T>
static void _release_loader(Ref<T> &r_loader) {
	ResourceLoader::remove_resource_format_loader(r_loader);
	r_loader.unref();
}

template <typename T>
static void _release_saver(Ref<T> &r_saver) {
	ResourceSaver::remove_resource_format_saver(r_saver);
	r_saver.unref();
}

void register_core_types() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Register Types");

	StringName::setup();
	CoreConstants::register_global_constants();
	CoreStringNames::create();

	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Time>();

	_time = _create_core_object<Time>();

	Variant::register_types();

	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();

	_translation_loader_po.instantiate();
	ResourceLoader::add_resource_format_loader(_translation_loader_po);
	_resource_saver_binary.instantiate();
	ResourceSaver::add_resource_format_saver(_resource_saver_binary);
	_resource_loader_binary.instantiate();
	ResourceLoader::add_resource_format_loader(_resource_loader_binary);
	_resource_format_importer.instantiate();
	ResourceLoader::add_resource_format_loader(_resource_format_importer);
	_resource_format_importer_saver.instantiate();
	ResourceSaver::add_resource_format_saver(_resource_format_importer_saver);
	_resource_format_image.instantiate();
	ResourceLoader::add_resource_format_loader(_resource_format_image);

	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptBacktrace>();
	ClassDB::register_class<ScriptExtension>(true);
	ClassDB::register_class<ScriptLanguageExtension>(true);
	ClassDB::register_class<MissingResource>();
	ClassDB::register_class<Image>();
	ClassDB::register_class<Shortcut>();
	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventMIDI>();
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_abstract_class<StreamPeerSocket>();
	ClassDB::register_abstract_class<SocketServer>();
	ClassDB::register_class<StreamPeerExtension>();
	ClassDB::register_class<StreamPeerBuffer>();
	ClassDB::register_class<StreamPeerGZIP>();
	ClassDB::register_class<StreamPeerTCP>();
	ClassDB::register_class<TCPServer>();
	ClassDB::register_class<StreamPeerUDS>();
	ClassDB::register_class<UDSServer>();
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerExtension>();
	ClassDB::register_class<PacketPeerStream>();
	ClassDB::register_class<PacketPeerUDP>();
	ClassDB::register_class<UDPServer>();
	ClassDB::register_abstract_class<WorkerThreadPool>();
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_abstract_class<TLSOptions>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();
	ClassDB::register_custom_instance_class<DTLSServer>();

	_resource_format_saver_crypto.instantiate();
	ResourceSaver::add_resource_format_saver(_resource_format_saver_crypto);
	_resource_format_loader_crypto.instantiate();
	ResourceLoader::add_resource_format_loader(_resource_format_loader_crypto);
	_resource_saver_json.instantiate();
	ResourceSaver::add_resource_format_saver(_resource_saver_json);
	_resource_loader_json.instantiate();
	ResourceLoader::add_resource_format_loader(_resource_loader_json);

	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<UndoRedo>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<CoreBind::Thread>();
	ClassDB::register_class<CoreBind::Mutex>();
	ClassDB::register_class<CoreBind::Semaphore>();
	ClassDB::register_class<CoreBind::Logger>(true);
	ClassDB::register_class<XMLParser>();
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_abstract_class<PackedDataContainerRef>();
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	ClassDB::register_abstract_class<ResourceImporter>();
	ClassDB::register_class<NRExtension>();
	ClassDB::register_abstract_class<NivraInstance>();
	ClassDB::register_abstract_class<NRExtensionManager>();
	ClassDB::register_abstract_class<ResourceUID>();
	ClassDB::register_class<EngineProfiler>();

	_resource_uid = _create_core_object<ResourceUID>();
	_extension_manager = _create_core_object<NRExtensionManager>();

	_nrextension_resource_loader.instantiate();
	ResourceLoader::add_resource_format_loader(_nrextension_resource_loader);

	ClassDB::register_abstract_class<IP>();
	ClassDB::register_class<CoreBind::Geometry2D>();
	ClassDB::register_class<CoreBind::Geometry3D>();
	ClassDB::register_class<CoreBind::ResourceLoader>();
	ClassDB::register_class<CoreBind::ResourceSaver>();
	ClassDB::register_class<CoreBind::OS>();
	ClassDB::register_class<CoreBind::Engine>();
	ClassDB::register_class<CoreBind::Special::ClassDB>();
	ClassDB::register_class<CoreBind::Marshalls>();
	ClassDB::register_class<CoreBind::EngineDebugger>();
	ClassDB::register_class<TranslationServer>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_class<Expression>();
	ClassDB::register_class<ProjectSettings>();

	_ip = IP::create();

	_geometry_2d = _create_core_object<CoreBind::Geometry2D>();
	_geometry_3d = _create_core_object<CoreBind::Geometry3D>();
	_resource_loader = _create_core_object<CoreBind::ResourceLoader>();
	_resource_saver = _create_core_object<CoreBind::ResourceSaver>();
	_os = _create_core_object<CoreBind::OS>();
	_engine = _create_core_object<CoreBind::Engine>();
	_class_db = _create_core_object<CoreBind::Special::ClassDB>();
	_marshalls = _create_core_object<CoreBind::Marshalls>();
	_engine_debugger = _create_core_object<CoreBind::EngineDebugger>();

	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
	ClassDB::register_native_struct("AudioFrame", "float left;float right", 8);
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", sizeof(ScriptLanguageExtensionProfilingInfo));

	_worker_thread_pool = memnew(WorkerThreadPool(true));

	OS::get_singleton()->benchmark_end_measure("Core", "Register Types");
}

void register_early_core_singletons() {
	::Engine *engine = ::Engine::get_singleton();
	engine->add_singleton(::Engine::SingletonEntry("Engine", CoreBind::Engine::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("ProjectSettings", ProjectSettings::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("OS", CoreBind::OS::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("Time", Time::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("ClassDB", _class_db));
}

void register_core_singletons() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Register Singletons");

	::Engine *engine = ::Engine::get_singleton();
	engine->add_singleton(::Engine::SingletonEntry("IP", IP::get_singleton(), "IP"));
	engine->add_singleton(::Engine::SingletonEntry("Geometry2D", CoreBind::Geometry2D::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("Geometry3D", CoreBind::Geometry3D::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("ResourceLoader", CoreBind::ResourceLoader::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("ResourceSaver", CoreBind::ResourceSaver::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("Marshalls", CoreBind::Marshalls::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("TranslationServer", TranslationServer::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("InputMap", InputMap::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("EngineDebugger", CoreBind::EngineDebugger::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("NRExtensionManager", NRExtensionManager::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("ResourceUID", ResourceUID::get_singleton()));
	engine->add_singleton(::Engine::SingletonEntry("WorkerThreadPool", _worker_thread_pool));

	OS::get_singleton()->benchmark_end_measure("Core", "Register Singletons");
}

void unregister_core_types() {
	OS::get_singleton()->benchmark_begin_measure("Core", "Unregister Types");

	_delete_core_object(_worker_thread_pool);

	_delete_core_object(_engine_debugger);
	_delete_core_object(_marshalls);
	_delete_core_object(_class_db);
	_delete_core_object(_engine);
	_delete_core_object(_os);
	_delete_core_object(_resource_saver);
	_delete_core_object(_resource_loader);
	_delete_core_object(_geometry_3d);
	_delete_core_object(_geometry_2d);

	_delete_core_object(_extension_manager);
	_delete_core_object(_resource_uid);
	_delete_core_object(_ip);

	_release_loader(_resource_format_image);
	_release_saver(_resource_saver_binary);
	_release_loader(_resource_loader_binary);
	_release_loader(_resource_format_importer);
	_release_saver(_resource_format_importer_saver);
	_release_loader(_translation_loader_po);
	_release_saver(_resource_format_saver_crypto);
	_release_loader(_resource_format_loader_crypto);
	_release_saver(_resource_saver_json);
	_release_loader(_resource_loader_json);
	_release_loader(_nrextension_resource_loader);

	ClassDB::cleanup_defaults();
	_delete_core_object(_time);
	ObjectDB::cleanup();
	Variant::unregister_types();
	CoreConstants::unregister_global_constants();
	clear_resource_cache();
	ClassDB::cleanup();
	CoreStringNames::cleanup();
	StringName::cleanup();
	FileAccessEncrypted::release_iv_generator();

	OS::get_singleton()->benchmark_end_measure("Core", "Unregister Types");
}
