#include "core/io/resource.h"

#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <chrono>
#include <ctime>

namespace {

// The duplication session of this thread: the map of what has been copied
// so far, shared by every copy made within one outermost duplication, so
// that a sub-resource reached twice, or one that refers back to its owner,
// comes out as one copy.
thread_local ResourceRemapMap *duplication_remap_cache = nullptr;
// Set when the map was created for a Variant duplication and is freed by
// end_variant_duplication.
thread_local bool duplication_cache_owned = false;

// Hides the session from code that runs on behalf of the resource being
// copied (construction, script assignment, property reads and writes), so
// that a copy such code makes starts a session of its own.
class DuplicationSessionPause {
	ResourceRemapMap *saved_cache;
	bool saved_owned;

public:
	DuplicationSessionPause() :
			saved_cache(duplication_remap_cache), saved_owned(duplication_cache_owned) {
		duplication_remap_cache = nullptr;
	}
	~DuplicationSessionPause() {
		duplication_remap_cache = saved_cache;
		duplication_cache_owned = saved_owned;
	}
};

Resource *as_resource(Object *p_object) {
	if (p_object && (p_object->get_kind_mask() & Object::KIND_RESOURCE)) {
		return static_cast<Resource *>(p_object);
	}
	return nullptr;
}

Variant resource_variant(const Ref<Resource> &p_resource) {
	return Variant(static_cast<const Object *>(p_resource.ptr()));
}

// The per-thread generator of scene-unique ids; a seed of 0 marks it as
// never seeded.
RandomPCG &scene_id_generator() {
	thread_local RandomPCG generator(0, RandomPCG::DEFAULT_INC);
	return generator;
}

const std::chrono::steady_clock::time_point engine_start = std::chrono::steady_clock::now();

// Microseconds since the core library was loaded; stands in for the OS
// layer's tick counter, which the OS object does not offer yet.
uint64_t ticks_usec() {
	const auto elapsed = std::chrono::steady_clock::now() - engine_start;
	return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

constexpr uint32_t SCENE_ID_HASH_SEED = 0x7F07C65;

} // namespace

// Sessions.

Ref<Resource> Resource::_duplicate_in_session(const DuplicationParams &p_params) const {
	if (duplication_remap_cache) {
		return _duplicate(p_params);
	}
	ResourceRemapMap remap_cache;
	duplication_remap_cache = &remap_cache;
	duplication_cache_owned = false;
	Ref<Resource> copy = _duplicate(p_params);
	duplication_remap_cache = nullptr;
	return copy;
}

Ref<Resource> Resource::duplicate(bool p_deep) const {
	DuplicationParams params;
	params.deep = p_deep;
	params.subres_mode = DEEP_DUPLICATE_INTERNAL;
	return _duplicate_in_session(params);
}

Ref<Resource> Resource::duplicate_deep(DeepDuplicateMode p_deep_subresources_mode) const {
	ERR_FAIL_INDEX_V(p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>());
	DuplicationParams params;
	params.deep = true;
	params.subres_mode = p_deep_subresources_mode;
	return _duplicate_in_session(params);
}

Ref<Resource> Resource::duplicate_for_local_scene(Node *p_for_scene, ResourceRemapMap &p_remap_cache) const {
	if (duplication_remap_cache && duplication_remap_cache != &p_remap_cache) {
		ERR_PRINT("Resource::duplicate_for_local_scene() called during an ongoing duplication session. This is an engine bug.");
	}
	ResourceRemapMap *saved_cache = duplication_remap_cache;
	const bool saved_owned = duplication_cache_owned;
	duplication_remap_cache = &p_remap_cache;
	duplication_cache_owned = false;

	DuplicationParams params;
	params.deep = true;
	params.subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
	params.local_scene = p_for_scene;
	Ref<Resource> copy = _duplicate(params);

	duplication_remap_cache = saved_cache;
	duplication_cache_owned = saved_owned;
	return copy;
}

Ref<Resource> Resource::duplicate_from_variant(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	// The value being copied is this resource itself.
	if (p_recursion_count == 0) {
		return p_deep ? duplicate_deep((DeepDuplicateMode)p_deep_subresources_mode) : duplicate(false);
	}

	// This resource sits inside a container being copied: every resource of
	// that copy shares one session, which end_variant_duplication closes.
	if (duplication_remap_cache) {
		const Ref<Resource> *recorded = duplication_remap_cache->getptr(Ref<Resource>(const_cast<Resource *>(this)));
		if (recorded) {
			return *recorded;
		}
	} else {
		duplication_remap_cache = memnew(ResourceRemapMap);
		duplication_cache_owned = true;
	}

	DuplicationParams params;
	params.deep = p_deep;
	params.subres_mode = p_deep_subresources_mode;
	return _duplicate(params);
}

void Resource::end_variant_duplication() {
	if (duplication_remap_cache && duplication_cache_owned) {
		memdelete(duplication_remap_cache);
		duplication_remap_cache = nullptr;
		duplication_cache_owned = false;
	}
}

// The worker.

Ref<Resource> Resource::_duplicate(const DuplicationParams &p_params) const {
	ERR_FAIL_COND_V_MSG(p_params.local_scene && p_params.subres_mode != RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>(), "Duplication for local-to-scene can't specify a deep duplicate mode.");

	ResourceRemapMap *remap_cache = duplication_remap_cache;

	List<PropertyInfo> properties;
	get_property_list(&properties);

	Ref<Resource> r;
	{
		DuplicationSessionPause pause;
		Object *object = ClassDB::instantiate(get_class_name());
		Resource *resource = as_resource(object);
		if (resource) {
			r = Ref<Resource>(resource);
		} else if (object) {
			// Not a resource after all: nobody else will ever free it.
			memdelete(object);
		}
	}
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());

	// Recorded before the properties are copied, so that a sub-resource that
	// refers back to this one receives the copy.
	if (remap_cache) {
		(*remap_cache)[Ref<Resource>(const_cast<Resource *>(this))] = r;
	}

	if (p_params.local_scene) {
		r->local_scene = p_params.local_scene;
	}

	// The script comes first so that script-defined properties exist before
	// they are assigned.
	{
		DuplicationSessionPause pause;
		r->set_script(get_script());
	}

	static const StringName script_name("script", true);
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		const StringName property_name = E.name;
		if (property_name == script_name) {
			continue;
		}
		Variant value;
		{
			DuplicationSessionPause pause;
			value = get(property_name);
		}
		const Variant copied = _duplicate_property_value(value, p_params, E.usage);
		{
			DuplicationSessionPause pause;
			r->set(property_name, copied);
		}
	}

	return r;
}

Variant Resource::_duplicate_property_value(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage) const {
	if (p_params.deep) {
		switch (p_value.get_type()) {
			case Variant::PACKED_BYTE_ARRAY:
			case Variant::PACKED_INT32_ARRAY:
			case Variant::PACKED_INT64_ARRAY:
			case Variant::PACKED_FLOAT32_ARRAY:
			case Variant::PACKED_FLOAT64_ARRAY:
			case Variant::PACKED_STRING_ARRAY:
			case Variant::PACKED_VECTOR2_ARRAY:
			case Variant::PACKED_VECTOR3_ARRAY:
			case Variant::PACKED_COLOR_ARRAY:
			case Variant::PACKED_VECTOR4_ARRAY:
				return p_value.duplicate();
			case Variant::ARRAY: {
				const Array source = p_value;
				Array copy;
				copy.set_typed(source.get_element_type());
				const int size = source.size();
				copy.resize(size);
				for (int i = 0; i < size; i++) {
					copy[i] = _duplicate_property_value(source[i], p_params, 0);
				}
				return copy;
			}
			case Variant::DICTIONARY: {
				const Dictionary source = p_value;
				Dictionary copy;
				copy.set_typed(source.get_key_type(), source.get_value_type());
				const Array keys = source.keys();
				for (int i = 0; i < keys.size(); i++) {
					const Variant &key = keys[i];
					copy[_duplicate_property_value(key, p_params, 0)] = _duplicate_property_value(source[key], p_params, 0);
				}
				return copy;
			}
			default:
				break;
		}
	}

	if (p_value.get_type() != Variant::OBJECT) {
		return p_value;
	}
	Resource *sub_resource = as_resource(p_value.get_live_object());
	if (!sub_resource) {
		return p_value;
	}

	bool copy_it = false;
	if (p_usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
		copy_it = true;
	} else if (p_usage & PROPERTY_USAGE_NEVER_DUPLICATE) {
		copy_it = false;
	} else if (p_params.local_scene) {
		copy_it = sub_resource->is_local_to_scene();
	} else {
		// Scripts are code, not data: deep copies keep them shared.
		const bool is_script = (sub_resource->get_kind_mask() & KIND_SCRIPT) != 0;
		switch (p_params.subres_mode) {
			case DEEP_DUPLICATE_ALL:
				copy_it = p_params.deep && !is_script;
				break;
			case DEEP_DUPLICATE_INTERNAL:
				copy_it = p_params.deep && !is_script && sub_resource->is_built_in();
				break;
			default:
				copy_it = false;
				break;
		}
	}
	if (!copy_it) {
		return p_value;
	}

	const Ref<Resource> source(sub_resource);
	if (duplication_remap_cache) {
		const Ref<Resource> *recorded = duplication_remap_cache->getptr(source);
		if (recorded) {
			return resource_variant(*recorded);
		}
	}

	Ref<Resource> copy;
	if (p_params.local_scene) {
		ResourceRemapMap local_cache;
		ResourceRemapMap &remap_cache = duplication_remap_cache ? *duplication_remap_cache : local_cache;
		copy = sub_resource->duplicate_for_local_scene(p_params.local_scene, remap_cache);
	} else {
		copy = sub_resource->_duplicate(p_params);
	}
	if (duplication_remap_cache) {
		(*duplication_remap_cache)[source] = copy;
	}
	return resource_variant(copy);
}

// Local scenes.

void Resource::_collect_subresources(const Variant &p_value, HashSet<Ref<Resource>, ResourceRefHasher> &r_found) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Resource *resource = as_resource(p_value.get_live_object());
			if (resource) {
				r_found.insert(Ref<Resource>(resource));
			}
		} break;
		case Variant::ARRAY: {
			const Array array = p_value;
			for (int i = 0; i < array.size(); i++) {
				_collect_subresources(array[i], r_found);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_value;
			const Array keys = dictionary.keys();
			for (int i = 0; i < keys.size(); i++) {
				_collect_subresources(keys[i], r_found);
				_collect_subresources(dictionary[keys[i]], r_found);
			}
		} break;
		default:
			break;
	}
}

void Resource::bind_to_local_scene(Node *p_for_scene, ResourceRemapMap &p_remap_cache) {
	List<PropertyInfo> properties;
	get_property_list(&properties);

	reset_local_scene_state();
	local_scene = p_for_scene;

	HashSet<Ref<Resource>, ResourceRefHasher> found;
	for (const PropertyInfo &E : properties) {
		if (E.usage & PROPERTY_USAGE_STORAGE) {
			_collect_subresources(get(E.name), found);
		}
	}

	for (const Ref<Resource> &sub_resource : found) {
		if (!sub_resource->is_local_to_scene() || p_remap_cache.has(sub_resource)) {
			continue;
		}
		// Recorded before it binds its own sub-resources, so that two local
		// resources that refer to each other do not bind each other forever.
		p_remap_cache[sub_resource] = sub_resource;
		sub_resource->bind_to_local_scene(p_for_scene, p_remap_cache);
	}
}

// Built-in resources and scene-unique ids.

bool Resource::is_built_in() const {
	return path_cache.is_empty() || path_cache.find("::") != -1 || path_cache.begins_with("local://");
}

String Resource::generate_scene_unique_id() {
	RandomPCG &generator = scene_id_generator();
	if (generator.get_seed() == 0) {
		const time_t now = time(nullptr);
		struct tm local;
		localtime_r(&now, &local);
		uint32_t hash = hash_murmur3_one_32((uint32_t)ticks_usec(), SCENE_ID_HASH_SEED);
		hash = hash_murmur3_one_32((uint32_t)(local.tm_year + 1900), hash);
		hash = hash_murmur3_one_32((uint32_t)(local.tm_mon + 1), hash);
		hash = hash_murmur3_one_32((uint32_t)local.tm_mday, hash);
		hash = hash_murmur3_one_32((uint32_t)local.tm_hour, hash);
		hash = hash_murmur3_one_32((uint32_t)local.tm_min, hash);
		hash = hash_murmur3_one_32((uint32_t)local.tm_sec, hash);
		hash = hash_murmur3_one_32(Math::rand(), hash);
		generator.seed(hash);
	}

	// 34 symbols: a to y, then 0 to 8.
	static constexpr uint32_t char_count = ('y' - 'a' + 1) + ('8' - '0' + 1);
	uint32_t random_num = generator.rand();
	char32_t id[6] = {};
	for (int i = 0; i < 5; i++) {
		const uint32_t c = random_num % char_count;
		id[i] = c < 25 ? (char32_t)('a' + c) : (char32_t)('0' + (c - 25));
		random_num /= char_count;
	}
	return String(id);
}

void Resource::seed_scene_unique_id_generator(uint32_t p_seed) {
	scene_id_generator().seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
	const char32_t *chars = p_id.get_data();
	for (int i = 0; i < p_id.length(); i++) {
		const char32_t c = chars[i];
		const bool valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
		if (!valid) {
			scene_unique_id = generate_scene_unique_id();
			ERR_FAIL_MSG("The scene unique ID must contain only letters, numbers, and underscores.");
		}
	}
	scene_unique_id = p_id;
}
