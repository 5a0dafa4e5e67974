#include "core/object/class_db.h"

#include "core/config/engine.h"
#include "core/extension/nrextension_class.h"
#include "core/extension/nrextension_method_bind.h"
#include "core/object/ref_counted.h"
#include "core/templates/sort_array.h"

#include <shared_mutex>

MethodDefinition make_method_definition(const char *p_name, const char *const *p_args, int p_argcount) {
	MethodDefinition md;
	md.name = StringName(p_name);
	md.args.resize(p_argcount);
	for (int i = 0; i < p_argcount; i++) {
		md.args.write[i] = StringName(p_args[i]);
	}
	return md;
}

HashMap<StringName, ClassDB::ClassInfo> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::compat_classes;
HashMap<StringName, StringName> ClassDB::resource_base_extensions;
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::default_values;
HashSet<StringName> ClassDB::default_values_cached;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;
HashMap<StringName, ObjectNRExtension *> ClassDB::placeholder_extensions;
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;
HashMap<uint32_t, uint32_t> ClassDB::api_hashes_cache;
Array ClassDB::default_array_arg = Array::create_read_only();

// The lock and what the calling thread holds of it: 0 nothing, 1 read, 2
// write.
static std::shared_mutex classdb_rw_lock;
static thread_local int classdb_lock_state = 0;

ClassDB::Lock::Lock(int p_mode) {
	if (p_mode == WRITE) {
		if (classdb_lock_state == 0) {
			acquired = WRITE;
			classdb_lock_state = WRITE;
			classdb_rw_lock.lock();
		} else if (classdb_lock_state == READ) {
			// Upgrading would deadlock against another reader doing the same.
			CRASH_NOW_MSG("Lock can't be upgraded from read to write.");
		}
	} else if (p_mode == READ) {
		if (classdb_lock_state == 0) {
			acquired = READ;
			classdb_lock_state = READ;
			classdb_rw_lock.lock_shared();
		}
	}
}

ClassDB::Lock::~Lock() {
	if (acquired == WRITE) {
		classdb_rw_lock.unlock();
		classdb_lock_state = 0;
	} else if (acquired == READ) {
		classdb_rw_lock.unlock_shared();
		classdb_lock_state = 0;
	}
}

static bool _is_editor_api(ClassDB::APIType p_api) {
	return p_api == ClassDB::API_EDITOR || p_api == ClassDB::API_EDITOR_EXTENSION;
}

static bool _is_editor_hint() {
	return Engine::get_singleton() && Engine::get_singleton()->is_editor_hint();
}

// The description of a bound method as the member queries answer it.
static MethodInfo _method_info_from_bind(const MethodBind *p_bind) {
	MethodInfo minfo;
	minfo.name = p_bind->get_name();
	minfo.id = p_bind->get_method_id();
	const int argc = p_bind->get_argument_count();
	for (int i = 0; i < argc; i++) {
		minfo.arguments.push_back(p_bind->get_argument_info(i));
	}
	minfo.return_value = p_bind->get_return_info();
	minfo.flags = p_bind->get_method_flags();

	// The stored defaults belong to the last arguments.
	const Vector<Variant> &defaults = p_bind->get_default_arguments();
	const int defc = defaults.size();
	for (int i = 0; i < argc; i++) {
		const int idx = i - (argc - defc);
		if (idx >= 0 && idx < defc) {
			minfo.default_arguments.push_back(defaults[idx]);
		}
	}
	return minfo;
}

struct _StringNameTextLess {
	_FORCE_INLINE_ bool operator()(const StringName &p_a, const StringName &p_b) const {
		return String(p_a) < String(p_b);
	}
};

static void _sort_from(LocalVector<StringName> &r_names, uint32_t p_from) {
	if (r_names.size() - p_from > 1) {
		SortArray<StringName, _StringNameTextLess> sorter;
		sorter.sort(r_names.ptr() + p_from, r_names.size() - p_from);
	}
}

// Registration.

void ClassDB::_add_class(NRType *p_class, NRType *p_inherits) {
	Lock lock(Lock::WRITE);

	const StringName &name = p_class->get_name();
	ERR_FAIL_COND_MSG(classes.has(name), vformat("Class '%s' already exists.", String(name)));

	classes[name] = ClassInfo();
	ClassInfo &ti = classes[name];
	ti.nrtype = p_class;
	ti.api = current_api;

	if (p_inherits) {
		// The class stays registered without a parent link.
		ERR_FAIL_COND(!classes.has(ti.nrtype->get_super_type_name()));
		ti.inherits_ptr = &classes[ti.nrtype->get_super_type_name()];
	}
}

void ClassDB::_set_class_creation(const StringName &p_class, Object *(*p_creation_func)(bool), bool p_exposed, const void *p_class_tag) {
	Lock lock(Lock::WRITE);
	ClassInfo *t = classes.getptr(p_class);
	ERR_FAIL_NULL(t);
	t->creation_func = p_creation_func;
	t->exposed = p_exposed;
	t->is_virtual = false;
	t->class_tag = p_class_tag;
	t->api = current_api;
}

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const MethodDefinition &method_name, const Variant **p_defs, int p_defcount) {
	Lock lock(Lock::WRITE);
	ERR_FAIL_NULL_V(p_bind, nullptr);

	const StringName mdname = method_name.name;
	p_bind->set_name(mdname);
	const String instance_type = p_bind->get_instance_class();

	// A rejected bind is ours to destroy: the caller let go of it.
	if (!p_compatibility && has_method(instance_type, mdname)) {
		memdelete(p_bind);
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!p_compatibility && has_method(instance_type, mdname)\" is true. Returning: nullptr", vformat("Class '%s' already has a method '%s'.", instance_type, mdname));
		return nullptr;
	}

	ClassInfo *type = classes.getptr(instance_type);
	if (!type) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Couldn't bind method '%s' for instance '%s'.", mdname, instance_type));
	}

	if (!p_compatibility && type->method_map.has(mdname)) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Method already bound '%s::%s'.", instance_type, mdname));
	}

	if (method_name.args.size() > p_bind->get_argument_count()) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Method definition provides more arguments than the method actually has '%s::%s'.", instance_type, mdname));
	}

	if (p_defcount > p_bind->get_argument_count()) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Method definition for '%s::%s' provides more default arguments than the method has arguments.", instance_type, mdname));
	}

	p_bind->set_argument_names(method_name.args);

	if (!p_compatibility) {
		type->method_order.push_back(mdname);
		type->method_map[mdname] = p_bind;
	} else {
		type->method_map_compatibility[mdname].push_back(p_bind);
	}

	Vector<Variant> defvals;
	defvals.resize(p_defcount);
	for (int i = 0; i < p_defcount; i++) {
		defvals.write[i] = *p_defs[i];
	}
	p_bind->set_default_arguments(defvals);
	p_bind->set_hint_flags(p_flags);

	return p_bind;
}

void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility) {
	Lock lock(Lock::WRITE);

	const StringName method_name = p_method->get_name();
	ClassInfo *type = classes.getptr(p_class);
	if (!type) {
		memdelete(p_method);
		ERR_FAIL_MSG(vformat("Couldn't bind custom method '%s' for instance '%s'.", method_name, p_class));
	}

	if (p_compatibility) {
		type->method_map_compatibility[method_name].push_back(p_method);
		return;
	}

	if (type->method_map.has(method_name)) {
		memdelete(p_method);
		ERR_FAIL_MSG(vformat("Method already bound '%s::%s'.", p_class, method_name));
	}

	type->method_order.push_back(method_name);
	type->method_map[method_name] = p_method;
}

void ClassDB::bind_method_custom(const StringName &p_class, MethodBind *p_method) {
	_bind_method_custom(p_class, p_method, false);
}

void ClassDB::bind_compatibility_method_custom(const StringName &p_class, MethodBind *p_method) {
	_bind_method_custom(p_class, p_method, true);
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility) {
	MethodBind *bind = p_bind;
	bind->set_name(p_name);
	bind->set_default_arguments(p_default_args);

	const String instance_type = bind->get_instance_class();
	ClassInfo *type = classes.getptr(instance_type);
	if (!type) {
		memdelete(bind);
		ERR_FAIL_NULL_V(type, nullptr);
	}

	if (p_compatibility) {
		type->method_map_compatibility[p_name].push_back(bind);
		return bind;
	}

	if (type->method_map.has(p_name)) {
		memdelete(bind);
		ERR_FAIL_V_MSG(nullptr, vformat("Method already bound: '%s::%s'.", instance_type, p_name));
	}
	type->method_map[p_name] = bind;
	type->method_order.push_back(p_name);
	return bind;
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, int p_flags) {
	Lock lock(Lock::WRITE);
	ClassInfo *check = classes.getptr(p_class);
	ERR_FAIL_NULL(check);
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_hint_flags(p_flags);
}

void ClassDB::set_method_error_return_values(const StringName &p_class, const StringName &p_method, const Vector<Error> &p_values) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	type->method_error_values[p_method] = p_values;
}

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names, bool p_object_core) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", p_class));

	Lock lock(Lock::WRITE);

	MethodInfo mi = p_method;
	if (p_virtual) {
		mi.flags |= METHOD_FLAG_VIRTUAL;
	}
	if (p_object_core) {
		mi.flags |= METHOD_FLAG_OBJECT_CORE;
	}

	if (!p_object_core) {
		if (p_arg_names.size() != mi.arguments.size()) {
			WARN_PRINT(vformat("Mismatch argument name count for virtual method: '%s::%s'.", p_class, p_method.name));
		} else {
			for (int i = 0; i < p_arg_names.size(); i++) {
				mi.arguments.write[i].name = p_arg_names[i];
			}
		}
	}

	ClassInfo &type = classes[p_class];
	if (type.virtual_methods_map.has(p_method.name)) {
		ERR_FAIL_MSG(vformat("Virtual method already bound '%s::%s'.", p_class, p_method.name));
	}
	type.virtual_methods.push_back(mi);
	type.virtual_methods_map[p_method.name] = mi;
}

void ClassDB::add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", p_class));

	Lock lock(Lock::WRITE);
	classes[p_class].virtual_methods_compat[p_method.name].hashes.push_back(p_method.signature_hash());
}

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	type->nrtype->bind_integer_constant(p_enum, p_name, p_constant, p_is_bitfield);
}

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	type->nrtype->add_signal(p_signal);
}

// A group's hint text is its prefix, with the indent depth after a comma
// when it is nested.
static String _group_hint_text(const String &p_prefix, int p_indent_depth) {
	if (p_indent_depth > 0) {
		return vformat("%s,%d", p_prefix, p_indent_depth);
	}
	return p_prefix;
}

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, _group_hint_text(p_prefix, p_indent_depth), PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int p_indent_depth) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, _group_hint_text(p_prefix, p_indent_depth), PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, "", p_count_usage | PROPERTY_USAGE_ARRAY, vformat("%s,%s", p_label, p_array_element_prefix)), p_count_setter, p_count_getter);
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	type->property_list.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, p_array_element_prefix));
}

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));

	MethodBind *mb_set = nullptr;
	if (!p_setter.is_empty()) {
		mb_set = get_method(p_class, p_setter);
		ERR_FAIL_NULL_MSG(mb_set, vformat("Invalid setter '%s::%s' for property '%s'.", p_class, p_setter, p_pinfo.name));

		const int exp_args = 1 + (p_index >= 0 ? 1 : 0);
		ERR_FAIL_COND_MSG(mb_set->get_argument_count() != exp_args, vformat("Invalid function for setter '%s::%s' for property '%s'.", p_class, p_setter, p_pinfo.name));
	}

	MethodBind *mb_get = nullptr;
	if (!p_getter.is_empty()) {
		mb_get = get_method(p_class, p_getter);
		ERR_FAIL_NULL_MSG(mb_get, vformat("Invalid getter '%s::%s' for property '%s'.", p_class, p_getter, p_pinfo.name));

		const int exp_args = 0 + (p_index >= 0 ? 1 : 0);
		ERR_FAIL_COND_MSG(mb_get->get_argument_count() != exp_args, vformat("Invalid function for getter '%s::%s' for property '%s'.", p_class, p_getter, p_pinfo.name));
	}

	ERR_FAIL_COND_MSG(type->property_setget.has(p_pinfo.name), vformat("Object '%s' already has property '%s'.", p_class, p_pinfo.name));

	type->property_list.push_back(p_pinfo);
	type->property_map[p_pinfo.name] = p_pinfo;

	// Accessors of plain, visible properties are left out of method lists
	// that ask for it: the property already shows them.
	if (p_index == -1 && !(p_pinfo.usage & PROPERTY_USAGE_INTERNAL)) {
		if (mb_get) {
			type->methods_in_properties.insert(p_getter);
		}
		if (mb_set) {
			type->methods_in_properties.insert(p_setter);
		}
	}

	PropertySetGet psg;
	psg.index = p_index;
	psg.setter = p_setter;
	psg.getter = p_getter;
	psg._setptr = mb_set;
	psg._getptr = mb_get;
	psg.type = p_pinfo.type;
	type->property_setget[p_pinfo.name] = psg;
}

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default) {
	if (!default_values.has(p_class)) {
		default_values[p_class] = HashMap<StringName, Variant>();
	}
	default_values[p_class][p_name] = p_default;
}

void ClassDB::add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property) {
	Lock lock(Lock::WRITE);
	ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));

	ERR_FAIL_COND(!type->property_map.has(p_property));
	ERR_FAIL_COND(!type->property_map.has(p_linked_property));

	type->linked_properties[p_property].push_back(p_linked_property);
}

void ClassDB::add_class_dependency(const StringName &p_class, const StringName &p_dependency) {
	Lock lock(Lock::WRITE);
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", p_class));

	List<StringName> &dependencies = classes[p_class].dependency_list;
	for (const StringName &E : dependencies) {
		if (E == p_dependency) {
			ERR_FAIL();
		}
	}
	dependencies.push_back(p_dependency);
}

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	Lock lock(Lock::WRITE);
	compat_classes[p_class] = p_fallback;
}

void ClassDB::set_class_enabled(const StringName &p_class, bool p_enable) {
	Lock lock(Lock::WRITE);
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", p_class));
	classes[p_class].disabled = !p_enable;
}

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	NativeStruct ns;
	ns.code = p_code;
	ns.size = p_current_size;
	native_structs[p_name] = ns;
}

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	// The first registration of an extension wins.
	if (resource_base_extensions.has(p_extension)) {
		return;
	}
	resource_base_extensions[p_extension] = p_class;
}

void ClassDB::set_current_api(APIType p_api) {
	DEV_ASSERT(p_api <= API_NONE);
	current_api = p_api;
}

ClassDB::APIType ClassDB::get_current_api() {
	return current_api;
}

// Every set without a natural order is walked sorted by name, so that two
// processes that register the same API get the same hash.
uint32_t ClassDB::get_api_hash(APIType p_api) {
	Lock lock(Lock::WRITE);

	const uint32_t *cached = api_hashes_cache.getptr(uint32_t(p_api));
	if (cached) {
		return *cached;
	}

	uint32_t hash = 0x4488FFF4;

	LocalVector<StringName> class_names;
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		class_names.push_back(E.key);
	}
	_sort_from(class_names, 0);

	for (const StringName &class_name : class_names) {
		const ClassInfo *t = classes.getptr(class_name);
		ERR_FAIL_NULL_V_MSG(t, 0, vformat("Cannot get class '%s'.", class_name));
		if (t->api != p_api || !t->exposed) {
			continue;
		}

		hash = hash_murmur3_one_64(t->nrtype->get_name().hash(), hash);
		hash = hash_murmur3_one_64(t->nrtype->get_super_type_name().hash(), hash);

		// Methods whose names start with '_' are internal to the engine.
		LocalVector<StringName> method_names;
		for (const KeyValue<StringName, MethodBind *> &E : t->method_map) {
			const String name = E.key;
			ERR_CONTINUE(name.is_empty());
			if (name[0] == '_') {
				continue;
			}
			method_names.push_back(E.key);
		}
		_sort_from(method_names, 0);

		for (const StringName &method_name : method_names) {
			const MethodBind *mb = t->method_map[method_name];
			hash = hash_murmur3_one_64(mb->get_name().hash(), hash);
			const int argument_count = mb->get_argument_count();
			hash = hash_murmur3_one_64(int64_t(argument_count), hash);
			hash = hash_murmur3_one_64(uint32_t(mb->get_argument_type(-1)), hash);

			for (int i = 0; i < argument_count; i++) {
				const PropertyInfo info = mb->get_argument_info(i);
				hash = hash_murmur3_one_64(uint32_t(info.type), hash);
				hash = hash_murmur3_one_64(info.name.hash(), hash);
				hash = hash_murmur3_one_64(uint32_t(info.hint), hash);
				hash = hash_murmur3_one_64(info.hint_string.hash(), hash);
			}

			const int default_count = mb->get_default_argument_count();
			hash = hash_murmur3_one_64(int64_t(default_count), hash);
			// The stored defaults belong to the last arguments.
			const Vector<Variant> &defaults = mb->get_default_arguments();
			for (int i = 0; i < argument_count; i++) {
				const int index = i - (argument_count - default_count);
				if (index >= 0 && index < defaults.size()) {
					hash = hash_murmur3_one_64(defaults[index].hash(), hash);
				}
			}

			hash = hash_murmur3_one_64(mb->get_method_flags(), hash);
		}

		// Only the class's own constants and signals: inherited ones count
		// with the class that declares them.
		LocalVector<StringName> constant_names;
		const AHashMap<StringName, int64_t> &constants = t->nrtype->get_constant_map(true);
		for (const KeyValue<StringName, int64_t> &E : constants) {
			constant_names.push_back(E.key);
		}
		_sort_from(constant_names, 0);
		for (const StringName &constant_name : constant_names) {
			hash = hash_murmur3_one_64(constant_name.hash(), hash);
			hash = hash_murmur3_one_64(uint64_t(*constants.getptr(constant_name)), hash);
		}

		LocalVector<StringName> signal_names;
		const AHashMap<StringName, MethodInfo *> &signals = t->nrtype->get_signal_map(true);
		for (const KeyValue<StringName, MethodInfo *> &E : signals) {
			signal_names.push_back(E.key);
		}
		_sort_from(signal_names, 0);
		for (const StringName &signal_name : signal_names) {
			hash = hash_murmur3_one_64(signal_name.hash(), hash);
			const MethodInfo *signal = *signals.getptr(signal_name);
			for (const PropertyInfo &argument : signal->arguments) {
				hash = hash_murmur3_one_64(uint32_t(argument.type), hash);
			}
		}

		LocalVector<StringName> property_names;
		for (const KeyValue<StringName, PropertySetGet> &E : t->property_setget) {
			property_names.push_back(E.key);
		}
		_sort_from(property_names, 0);
		for (const StringName &property_name : property_names) {
			const PropertySetGet *psg = t->property_setget.getptr(property_name);
			ERR_FAIL_NULL_V(psg, 0);
			hash = hash_murmur3_one_64(property_name.hash(), hash);
			hash = hash_murmur3_one_64(psg->setter.hash(), hash);
			hash = hash_murmur3_one_64(psg->getter.hash(), hash);
		}

		// In registration order, with the groups and categories.
		for (const PropertyInfo &pi : t->property_list) {
			hash = hash_murmur3_one_64(pi.name.hash(), hash);
			hash = hash_murmur3_one_64(uint32_t(pi.type), hash);
			hash = hash_murmur3_one_64(uint32_t(pi.hint), hash);
			hash = hash_murmur3_one_64(pi.hint_string.hash(), hash);
			hash = hash_murmur3_one_64(pi.usage, hash);
		}
	}

	hash = hash_fmix32(hash);

	// Extension classes come and go as libraries load and unload.
	if (p_api != API_EXTENSION && p_api != API_EDITOR_EXTENSION) {
		api_hashes_cache[uint32_t(p_api)] = hash;
	}
	return hash;
}

bool ClassDB::is_default_array_arg(const Array &p_array) {
	return p_array.is_same_instance(default_array_arg);
}

// Class queries.

bool ClassDB::class_exists(const StringName &p_class) {
	Lock lock(Lock::READ);
	return classes.has(p_class);
}

void ClassDB::get_class_list(LocalVector<StringName> &p_classes) {
	Lock lock(Lock::READ);
	const uint32_t from = p_classes.size();
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		p_classes.push_back(E.key);
	}
	_sort_from(p_classes, from);
}

void ClassDB::get_extension_class_list(LocalVector<StringName> &p_classes) {
	Lock lock(Lock::READ);
	const uint32_t from = p_classes.size();
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		if (E.value.api == API_EXTENSION || E.value.api == API_EDITOR_EXTENSION) {
			p_classes.push_back(E.key);
		}
	}
	_sort_from(p_classes, from);
}

void ClassDB::get_inheriters_from_class(const StringName &p_class, LocalVector<StringName> &p_classes) {
	Lock lock(Lock::READ);
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		if (E.key != p_class && _is_parent_class(E.key, p_class)) {
			p_classes.push_back(E.key);
		}
	}
}

void ClassDB::get_direct_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes) {
	Lock lock(Lock::READ);
	for (const KeyValue<StringName, ClassInfo> &E : classes) {
		if (E.value.nrtype->get_super_type_name() == p_class) {
			p_classes->push_back(E.key);
		}
	}
}

StringName ClassDB::get_parent_class_nocheck(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		return StringName();
	}
	return ti->nrtype->get_super_type_name();
}

void ClassDB::get_inheritance_chain_nocheck(const StringName &p_class, Vector<StringName> &r_result) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		return;
	}
	r_result.append_array(ti->nrtype->get_name_hierarchy());
}

StringName ClassDB::_get_parent_class(const StringName &p_class) {
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), vformat("Cannot get class '%s'.", p_class));
	return ti->nrtype->get_super_type_name();
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	Lock lock(Lock::READ);
	return _get_parent_class(p_class);
}

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, vformat("Cannot get class '%s'.", p_class));
	return ti->api;
}

bool ClassDB::_is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	const ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		return false;
	}
	for (const StringName &name : ti->nrtype->get_name_hierarchy()) {
		if (name == p_inherits) {
			return true;
		}
	}
	return false;
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	Lock lock(Lock::READ);
	return _is_parent_class(p_class, p_inherits);
}

StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *fallback = compat_classes.getptr(p_class);
	return fallback ? *fallback : p_class;
}

StringName ClassDB::get_compatibility_class(const StringName &p_class) {
	const StringName *fallback = compat_classes.getptr(p_class);
	return fallback ? *fallback : StringName();
}

NRType *ClassDB::get_nrtype(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, nullptr);
	return type->nrtype;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", p_class));
	return ti->exposed;
}

bool ClassDB::is_class_reloadable(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", p_class));
	return ti->reloadable;
}

bool ClassDB::is_class_runtime(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", p_class));
	return ti->is_runtime;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if (!ti || !ti->creation_func) {
		// A renamed class answers for the class that replaced it.
		const StringName *fallback = compat_classes.getptr(p_class);
		if (fallback) {
			ti = classes.getptr(*fallback);
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, vformat("Cannot get class '%s'.", p_class));
	return !ti->disabled;
}

void ClassDB::get_class_dependencies(const StringName &p_class, List<StringName> *p_dependencies) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(ti, vformat("Cannot get class '%s'.", p_class));
	for (const StringName &E : ti->dependency_list) {
		p_dependencies->push_back(E);
	}
}

void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
	Lock lock(Lock::READ);
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		if (_is_parent_class(p_class, E.value) || _is_parent_class(E.value, p_class)) {
			p_extensions->push_back(E.key);
		}
	}
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
	for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
		p_extensions->push_back(E.key);
	}
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	return resource_base_extensions.has(p_extension);
}

void ClassDB::get_native_struct_list(List<StringName> *r_names) {
	for (const KeyValue<StringName, NativeStruct> &E : native_structs) {
		r_names->push_back(E.key);
	}
}

String ClassDB::get_native_struct_code(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), String());
	return native_structs[p_name].code;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs[p_name].size;
}

// Instantiation.

bool ClassDB::_can_instantiate(ClassInfo *p_class_info, bool p_exposed_only) {
	if (!p_class_info) {
		return false;
	}
	if (p_exposed_only && !p_class_info->exposed && !(p_class_info->nrextension && p_class_info->nrextension->unexposed_instantiable)) {
		return false;
	}
	if (p_class_info->disabled) {
		return false;
	}
	if (p_class_info->nrextension && p_class_info->creation_func) {
		const ObjectNRExtension *ext = p_class_info->nrextension;
		return ext->create_instance3 || ext->create_instance2 || ext->create_instance;
	}
	return p_class_info->creation_func != nullptr;
}

ClassDB::ClassInfo *ClassDB::_find_instantiable_class(const StringName &p_class, bool p_exposed_only) {
	ClassInfo *ti = classes.getptr(p_class);
	if (!_can_instantiate(ti, p_exposed_only)) {
		// A renamed class is created as the class that replaced it.
		const StringName *fallback = compat_classes.getptr(p_class);
		if (fallback) {
			ti = classes.getptr(*fallback);
		}
	}
	return ti;
}

Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only, bool p_return_referenced) {
	Object *(*creation_func)(bool) = nullptr;
	APIType api = API_NONE;
	ObjectNRExtension *extension = nullptr;
	bool is_runtime = false;
	bool parent_constructible = false;
	{
		Lock lock(Lock::READ);
		ClassInfo *ti = _find_instantiable_class(p_class, p_exposed_only);
		ERR_FAIL_NULL_V_MSG(ti, nullptr, vformat("Cannot get class '%s'.", p_class));
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, vformat("Class '%s' is disabled.", p_class));
		if (p_exposed_only && !(ti->nrextension && ti->nrextension->unexposed_instantiable)) {
			ERR_FAIL_COND_V_MSG(!ti->exposed, nullptr, vformat("Class '%s' isn't exposed.", p_class));
		}
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, vformat("Class '%s' or its base class cannot be instantiated.", p_class));
		creation_func = ti->creation_func;
		api = ti->api;
		extension = ti->nrextension;
		is_runtime = ti->is_runtime;
		parent_constructible = ti->inherits_ptr && ti->inherits_ptr->creation_func;
	}

	if (_is_editor_api(api) && !_is_editor_hint()) {
		ERR_PRINT(vformat("Class '%s' can only be instantiated by editor.", p_class));
		return nullptr;
	}

	// A runtime class's code must not run while the editor edits a scene:
	// the editor gets a placeholder that only keeps property values.
	if (!p_require_real_class && is_runtime && _is_editor_hint()) {
		if (extension ? (extension->create_instance3 || extension->create_instance || extension->create_instance2) : parent_constructible) {
			ObjectNRExtension *placeholder = get_placeholder_extension(p_class);
			return placeholder ? _instantiate_from_nrextension(placeholder, p_notify_postinitialize, p_return_referenced) : nullptr;
		}
		if (!extension) {
			ERR_PRINT(vformat("Cannot make a placeholder instance of runtime class %s because its parent cannot be constructed.", p_class));
		}
	}

	if (extension) {
		if (extension->create_instance3 || extension->create_instance2) {
			return _instantiate_from_nrextension(extension, p_notify_postinitialize, p_return_referenced);
		}
		if (extension->create_instance) {
			return (Object *)extension->create_instance(extension->class_userdata);
		}
		ERR_FAIL_V_MSG(nullptr, vformat("Class '%s' or its base class cannot be instantiated.", p_class));
	}

	Object *obj = creation_func(p_notify_postinitialize);
	if (p_return_referenced && obj && obj->is_ref_counted()) {
		static_cast<RefCounted *>(obj)->init_ref();
	}
	return obj;
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class);
}

Object *ClassDB::instantiate_no_placeholders(const StringName &p_class) {
	return _instantiate_internal(p_class, true);
}

Object *ClassDB::instantiate_without_postinitialization(const StringName &p_class) {
	return _instantiate_internal(p_class, true, false);
}

Object *ClassDB::instantiate_referenced_without_postinitialization(const StringName &p_class) {
	return _instantiate_internal(p_class, true, false, true, true);
}

Object *ClassDB::instantiate_allow_unexposed(const StringName &p_class) {
	return _instantiate_internal(p_class, false, true, false);
}

bool ClassDB::can_instantiate(const StringName &p_class) {
	Lock lock(Lock::READ);
	ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", p_class));
	}
	if (_is_editor_api(ti->api) && !_is_editor_hint()) {
		return false;
	}
	return _can_instantiate(ti);
}

bool ClassDB::is_abstract(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", p_class));
	}
	if (ti->creation_func) {
		return false;
	}
	const ObjectNRExtension *ext = ti->nrextension;
	return !ext || !(ext->create_instance3 || ext->create_instance2 || ext->create_instance);
}

bool ClassDB::is_virtual(const StringName &p_class) {
	Lock lock(Lock::READ);
	ClassInfo *ti = classes.getptr(p_class);
	if (!ti) {
		ERR_FAIL_V_MSG(false, vformat("Cannot get class '%s'.", p_class));
	}
	if (_is_editor_api(ti->api) && !_is_editor_hint()) {
		return false;
	}
	return _can_instantiate(ti) && ti->is_virtual;
}

Variant ClassDB::class_get_default_property_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	if (!default_values_cached.has(p_class)) {
		if (!default_values.has(p_class)) {
			default_values[p_class] = HashMap<StringName, Variant>();
		}

		// The defaults are read from a throw-away instance.
		Object *c = nullptr;
		if (can_instantiate(p_class) && !is_virtual(p_class)) {
			c = _instantiate_internal(p_class, true);
		}

		if (c) {
			List<PropertyInfo> plist;
			c->get_property_list(&plist);
			HashMap<StringName, Variant> &class_defaults = default_values[p_class];
			for (const PropertyInfo &E : plist) {
				if (E.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR)) {
					if (!class_defaults.has(E.name)) {
						class_defaults[E.name] = c->get(E.name);
					}
				}
			}
			memdelete(c);
		}

		default_values_cached.insert(p_class);
	}

	const HashMap<StringName, Variant> *class_defaults = default_values.getptr(p_class);
	const Variant *value = class_defaults ? class_defaults->getptr(p_property) : nullptr;
	if (!value) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}

	if (r_valid) {
		*r_valid = true;
	}
	Variant var = *value;
	const Object *obj = var.get_live_object();
	if (obj) {
		// An object default would be shared by every instance that takes it.
		WARN_PRINT(vformat("Instantiated %s used as default value for %s's \"%s\" property.", obj->get_class_name(), p_class, p_property));
	}
	return var;
}

// Member queries.

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance, bool p_exclude_from_properties) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		if (!type->disabled) {
			for (const MethodInfo &E : type->virtual_methods) {
				p_methods->push_back(E);
			}
			for (const StringName &E : type->method_order) {
				if (p_exclude_from_properties && type->methods_in_properties.has(E)) {
					continue;
				}
				p_methods->push_back(_method_info_from_bind(type->method_map[E]));
			}
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->inherits_ptr;
	}
}

void ClassDB::get_method_list_with_compatibility(const StringName &p_class, List<MethodWithHash> *p_methods_with_hash, bool p_no_inheritance, bool p_exclude_from_properties) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		if (!type->disabled) {
			for (const MethodInfo &E : type->virtual_methods) {
				p_methods_with_hash->push_back({ E, E.signature_hash() });
			}
			for (const StringName &E : type->method_order) {
				if (p_exclude_from_properties && type->methods_in_properties.has(E)) {
					continue;
				}
				const MethodBind *method = type->method_map[E];
				p_methods_with_hash->push_back({ _method_info_from_bind(method), method->get_hash() });
			}
			for (const KeyValue<StringName, LocalVector<MethodBind *>> &E : type->method_map_compatibility) {
				for (const MethodBind *method : E.value) {
					p_methods_with_hash->push_back({ _method_info_from_bind(method), method->get_hash() });
				}
			}
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->inherits_ptr;
	}
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		if (type->disabled) {
			if (p_no_inheritance) {
				break;
			}
			type = type->inherits_ptr;
			continue;
		}

		MethodBind *const *method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_info) {
				*r_info = _method_info_from_bind(*method);
			}
			return true;
		}
		const MethodInfo *virtual_method = type->virtual_methods_map.getptr(p_method);
		if (virtual_method) {
			if (r_info) {
				*r_info = *virtual_method;
			}
			return true;
		}

		if (p_no_inheritance) {
			break;
		}
		type = type->inherits_ptr;
	}
	return false;
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method && *method) {
			return *method;
		}
		type = type->inherits_ptr;
	}
	return nullptr;
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		if (type->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			return false;
		}
		type = type->inherits_ptr;
	}
	return false;
}

int ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		MethodBind *const *method = type->method_map.getptr(p_method);
		if (method && *method) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return (*method)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->inherits_ptr;
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Vector<uint32_t> ClassDB::get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		const LocalVector<MethodBind *> *compat = type->method_map_compatibility.getptr(p_name);
		if (compat) {
			Vector<uint32_t> ret;
			for (const MethodBind *method : *compat) {
				ret.push_back(method->get_hash());
			}
			return ret;
		}
		type = type->inherits_ptr;
	}
	return Vector<uint32_t>();
}

MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		MethodBind *const *method = type->method_map.getptr(p_name);
		if (method && *method) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			// A 64-bit hash above the 32-bit range never names a bind.
			if (uint64_t((*method)->get_hash()) == p_hash) {
				return *method;
			}
		}

		const LocalVector<MethodBind *> *compat = type->method_map_compatibility.getptr(p_name);
		if (compat) {
			if (r_method_exists) {
				*r_method_exists = true;
			}
			for (MethodBind *bind : *compat) {
				if (uint64_t(bind->get_hash()) == p_hash) {
					if (r_is_deprecated) {
						*r_is_deprecated = true;
					}
					return bind;
				}
			}
		}

		type = type->inherits_ptr;
	}
	return nullptr;
}

Vector<Error> ClassDB::get_method_error_return_values(const StringName &p_class, const StringName &p_method) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, Vector<Error>());
	const Vector<Error> *values = type->method_error_values.getptr(p_method);
	return values ? *values : Vector<Error>();
}

void ClassDB::get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", p_class));

	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		for (const MethodInfo &E : type->virtual_methods) {
			p_methods->push_back(E);
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->inherits_ptr;
	}
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		const VirtualCompatibility *compat = type->virtual_methods_compat.getptr(p_name);
		if (compat) {
			return compat->hashes;
		}
		type = type->inherits_ptr;
	}
	return Vector<uint32_t>();
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	for (const KeyValue<StringName, int64_t> &E : type->nrtype->get_constant_map(p_no_inheritance)) {
		p_constants->push_back(E.key);
	}
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	if (type) {
		const int64_t *constant = type->nrtype->get_constant_map(false).getptr(p_name);
		if (constant) {
			if (p_success) {
				*p_success = true;
			}
			return *constant;
		}
	}
	if (p_success) {
		*p_success = false;
	}
	return 0;
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	return type->nrtype->get_constant_map(p_no_inheritance).has(p_name);
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, StringName());
	const NRType::EnumRecord *record = type->nrtype->get_constant_enum(p_name, p_no_inheritance);
	return record ? record->name : StringName();
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	if (!type) {
		return;
	}
	for (const KeyValue<StringName, NRType::EnumRecord *> &E : type->nrtype->get_enum_map(p_no_inheritance)) {
		p_enums->push_back(E.key);
	}
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	NRType::EnumRecord *const *enum_info = type->nrtype->get_enum_map(p_no_inheritance).getptr(p_enum);
	ERR_FAIL_NULL(enum_info);
	for (const KeyValue<StringName, int64_t> &E : (*enum_info)->constants) {
		p_constants->push_back(E.key);
	}
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	return type->nrtype->get_enum_map(p_no_inheritance).has(p_name);
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_V(type, false);
	NRType::EnumRecord *const *record = type->nrtype->get_enum_map(p_no_inheritance).getptr(p_name);
	return record && (*record)->is_bitfield;
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(type, vformat("Cannot get class \"%s\".", p_class));
	for (const KeyValue<StringName, MethodInfo *> &E : type->nrtype->get_signal_map(p_no_inheritance)) {
		p_signals->push_back(*E.value);
	}
}

bool ClassDB::class_has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	if (!type) {
		return false;
	}
	return type->nrtype->get_signal_map(p_no_inheritance).has(p_signal);
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	if (!type) {
		return false;
	}
	MethodInfo *const *signal = type->nrtype->get_signal_map(false).getptr(p_signal);
	if (!signal) {
		return false;
	}
	if (r_signal) {
		*r_signal = **signal;
	}
	return true;
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		for (const PropertyInfo &pi : type->property_list) {
			if (p_validator) {
				PropertyInfo info = pi;
				p_validator->validate_property(info);
				p_list->push_back(info);
			} else {
				p_list->push_back(pi);
			}
		}
		if (p_no_inheritance) {
			return;
		}
		type = type->inherits_ptr;
	}
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	Lock lock(Lock::READ);
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		const PropertyInfo *found = type->property_map.getptr(p_property);
		if (found) {
			PropertyInfo info = *found;
			if (p_validator) {
				p_validator->validate_property(info);
			}
			if (r_info) {
				*r_info = info;
			}
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->inherits_ptr;
	}
	return false;
}

void ClassDB::get_linked_properties_info(const StringName &p_class, const StringName &p_property, List<StringName> *r_properties, bool p_no_inheritance) {
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		const List<StringName> *linked = type->linked_properties.getptr(p_property);
		if (!linked) {
			return;
		}
		for (const StringName &E : *linked) {
			r_properties->push_back(E);
		}
		if (p_no_inheritance) {
			return;
		}
		type = type->inherits_ptr;
	}
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	const ClassInfo *type = classes.getptr(p_class);
	while (type) {
		if (type->property_setget.has(p_property)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
		type = type->inherits_ptr;
	}
	return false;
}

// The accessor entry of the property in the class or its nearest ancestor.
static const ClassDB::PropertySetGet *_find_setget(const ClassDB::ClassInfo *p_type, const StringName &p_property) {
	while (p_type) {
		const ClassDB::PropertySetGet *psg = p_type->property_setget.getptr(p_property);
		if (psg) {
			return psg;
		}
		p_type = p_type->inherits_ptr;
	}
	return nullptr;
}

int ClassDB::get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	const PropertySetGet *psg = _find_setget(classes.getptr(p_class), p_property);
	if (r_is_valid) {
		*r_is_valid = psg != nullptr;
	}
	return psg ? psg->index : -1;
}

Variant::Type ClassDB::get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid) {
	const PropertySetGet *psg = _find_setget(classes.getptr(p_class), p_property);
	if (r_is_valid) {
		*r_is_valid = psg != nullptr;
	}
	return psg ? psg->type : Variant::NIL;
}

StringName ClassDB::class_get_property_setter(const StringName &p_class, const StringName &p_property) {
	const PropertySetGet *psg = _find_setget(classes.getptr(p_class), p_property);
	return psg ? psg->setter : StringName();
}

StringName ClassDB::class_get_property_getter(const StringName &p_class, const StringName &p_property) {
	const PropertySetGet *psg = _find_setget(classes.getptr(p_class), p_property);
	return psg ? psg->getter : StringName();
}

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);

	// Copied out: the setter runs without the lock and may register
	// properties, which can move the entries of the accessor table.
	const PropertySetGet *found = _find_setget(classes.getptr(p_object->get_class_name()), p_property);
	if (!found) {
		return false;
	}
	const PropertySetGet psg = *found;

	if (psg.setter.is_empty()) {
		// Read-only: handled, but nothing was written.
		if (r_valid) {
			*r_valid = false;
		}
		return true;
	}

	Callable::CallError ce;
	if (psg.index >= 0) {
		const Variant index = psg.index;
		const Variant *args[2] = { &index, &p_value };
		if (psg._setptr) {
			psg._setptr->call(p_object, args, 2, ce);
		} else {
			p_object->callp(psg.setter, args, 2, ce);
		}
	} else {
		const Variant *args[1] = { &p_value };
		if (psg._setptr) {
			psg._setptr->call(p_object, args, 1, ce);
		} else {
			p_object->callp(psg.setter, args, 1, ce);
		}
	}

	if (r_valid) {
		*r_valid = ce.error == Callable::CallError::CALL_OK;
	}
	return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);

	const ClassInfo *type = classes.getptr(p_object->get_class_name());
	while (type) {
		const PropertySetGet *found = type->property_setget.getptr(p_property);
		if (found) {
			const PropertySetGet psg = *found;
			if (psg.getter.is_empty()) {
				return true;
			}

			Callable::CallError ce;
			if (psg.index >= 0) {
				const Variant index = psg.index;
				const Variant *args[1] = { &index };
				r_value = p_object->callp(psg.getter, args, 1, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_value = Variant();
				}
			} else if (psg._getptr) {
				r_value = psg._getptr->call(p_object, nullptr, 0, ce);
			} else {
				r_value = p_object->callp(psg.getter, nullptr, 0, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_value = Variant();
				}
			}
			return true;
		}

		const int64_t *constant = type->nrtype->get_constant_map(true).getptr(p_property);
		if (constant) {
			r_value = *constant;
			return true;
		}

		if (type->method_map.has(p_property)) {
			r_value = Callable(p_object, p_property);
			return true;
		}

		if (type->nrtype->get_signal_map(true).has(p_property)) {
			r_value = Signal(p_object, p_property);
			return true;
		}

		type = type->inherits_ptr;
	}

	// "free" is answered by the object itself, not by a registered method.
	static const StringName free_name("free", true);
	if (p_property == free_name) {
		r_value = Callable(p_object, p_property);
		return true;
	}

	return false;
}

// Teardown.

void ClassDB::cleanup_defaults() {
	default_values.clear();
	default_values_cached.clear();
}

void ClassDB::cleanup() {
	for (KeyValue<StringName, ClassInfo> &E : classes) {
		ClassInfo &ti = E.value;
		for (KeyValue<StringName, MethodBind *> &F : ti.method_map) {
			memdelete(F.value);
		}
		for (KeyValue<StringName, LocalVector<MethodBind *>> &F : ti.method_map_compatibility) {
			for (MethodBind *bind : F.value) {
				memdelete(bind);
			}
		}
	}

	for (KeyValue<StringName, ObjectNRExtension *> &E : placeholder_extensions) {
		memdelete(E.value);
	}
	placeholder_extensions.clear();

	classes.clear();
	resource_base_extensions.clear();
	compat_classes.clear();
	native_structs.clear();

	NRType::cleanup();
}

// Extension classes.

Object *ClassDB::_instantiate_from_nrextension(ObjectNRExtension *p_extension, bool p_notify_postinitialize, bool p_return_referenced) {
	if (p_return_referenced) {
		// The newest create function hands a reference-counted object back
		// already referenced; the older one does not.
		if (p_extension->create_instance3) {
			return (Object *)p_extension->create_instance3(p_extension->class_userdata, p_notify_postinitialize);
		}
		if (p_extension->create_instance2) {
			Object *obj = (Object *)p_extension->create_instance2(p_extension->class_userdata, p_notify_postinitialize);
			if (obj && obj->is_ref_counted()) {
				static_cast<RefCounted *>(obj)->init_ref();
			}
			return obj;
		}
	} else {
		if (p_extension->create_instance2) {
			return (Object *)p_extension->create_instance2(p_extension->class_userdata, p_notify_postinitialize);
		}
		if (p_extension->create_instance3) {
			Object *obj = (Object *)p_extension->create_instance3(p_extension->class_userdata, p_notify_postinitialize);
			if (obj && obj->is_ref_counted()) {
				// Back to the state of a freshly made, unreferenced object.
				static_cast<RefCounted *>(obj)->rearm_init_ref();
			}
			return obj;
		}
	}
	ERR_FAIL_V_MSG(nullptr, vformat("Internal error; ObjectNRExtension of %s has neither create_instance2 nor create_instance3.", p_extension->class_name));
}

// Placeholders of runtime classes.

// What a placeholder object keeps: its class and the values set so far.
struct PlaceholderExtensionInstance {
	StringName class_name;
	HashMap<StringName, Variant> properties;

	explicit PlaceholderExtensionInstance(const StringName &p_class_name) :
			class_name(p_class_name) {}
};

bool ClassDB::has_runtime_property(const StringName &p_class, const StringName &p_property) {
	Lock lock(Lock::READ);
	// Only runtime classes count: the first ancestor that is not one serves
	// its own properties, and so do all above it.
	for (const ClassInfo *ti = classes.getptr(p_class); ti && ti->is_runtime; ti = ti->inherits_ptr) {
		if (ti->property_setget.has(p_property)) {
			return true;
		}
	}
	return false;
}

Variant ClassDB::get_placeholder_property(const PlaceholderExtensionInstance *p_placeholder, const StringName &p_property, bool &r_valid) {
	const Variant *value = p_placeholder->properties.getptr(p_property);
	if (value) {
		r_valid = true;
		return *value;
	}
	r_valid = has_runtime_property(p_placeholder->class_name, p_property);
	return r_valid ? class_get_default_property_value(p_placeholder->class_name, p_property) : Variant();
}

namespace {

StringName placeholder_class_name(const void *p_class_userdata) {
	const ClassDB::ClassInfo *ti = static_cast<const ClassDB::ClassInfo *>(p_class_userdata);
	return ti->nrtype ? ti->nrtype->get_name() : StringName();
}

NRExtensionBool placeholder_instance_set(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionConstVariantPtr p_value) {
	PlaceholderExtensionInstance *instance = static_cast<PlaceholderExtensionInstance *>(p_instance);
	const StringName &name = *static_cast<const StringName *>(p_name);
	if (!ClassDB::has_runtime_property(instance->class_name, name)) {
		return false;
	}
	instance->properties[name] = *static_cast<const Variant *>(p_value);
	return true;
}

NRExtensionBool placeholder_instance_get(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr p_name, NRExtensionVariantPtr r_ret) {
	PlaceholderExtensionInstance *instance = static_cast<PlaceholderExtensionInstance *>(p_instance);
	const StringName &name = *static_cast<const StringName *>(p_name);
	bool valid = false;
	const Variant value = ClassDB::get_placeholder_property(instance, name, valid);
	if (valid) {
		*static_cast<Variant *>(r_ret) = value;
	}
	return valid;
}

const NRExtensionPropertyInfo *placeholder_instance_get_property_list(NRExtensionClassInstancePtr, uint32_t *r_count) {
	*r_count = 0;
	return nullptr;
}

void placeholder_instance_free_property_list(NRExtensionClassInstancePtr, const NRExtensionPropertyInfo *, uint32_t) {}

NRExtensionBool placeholder_instance_property_can_revert(NRExtensionClassInstancePtr, NRExtensionConstStringNamePtr) {
	return false;
}

NRExtensionBool placeholder_instance_property_get_revert(NRExtensionClassInstancePtr, NRExtensionConstStringNamePtr, NRExtensionVariantPtr) {
	return false;
}

NRExtensionBool placeholder_instance_validate_property(NRExtensionClassInstancePtr, NRExtensionPropertyInfo *) {
	return false;
}

void placeholder_instance_notification(NRExtensionClassInstancePtr, int32_t, NRExtensionBool) {}

void placeholder_instance_to_string(NRExtensionClassInstancePtr, NRExtensionBool *r_is_valid, NRExtensionStringPtr) {
	*r_is_valid = true;
}

void placeholder_instance_reference(NRExtensionClassInstancePtr) {}

uint64_t placeholder_instance_get_rid(NRExtensionClassInstancePtr) {
	return 0;
}

// No method of the class runs on a placeholder.
NRExtensionClassCallVirtual placeholder_class_get_virtual(void *, NRExtensionConstStringNamePtr, uint32_t) {
	return nullptr;
}

NRExtensionObjectPtr placeholder_class_create_instance(void *p_class_userdata, NRExtensionBool p_notify_postinitialize) {
	const ClassDB::ClassInfo *ti = static_cast<const ClassDB::ClassInfo *>(p_class_userdata);
	// The object is of the nearest ancestor whose code is the engine's own.
	const ClassDB::ClassInfo *native_parent = ti->inherits_ptr;
	while (native_parent && (native_parent->nrextension || native_parent->is_runtime)) {
		native_parent = native_parent->inherits_ptr;
	}
	ERR_FAIL_NULL_V(native_parent, nullptr);
	ERR_FAIL_NULL_V(native_parent->creation_func, nullptr);

	const StringName class_name = placeholder_class_name(p_class_userdata);
	ObjectNRExtension *record = ClassDB::get_placeholder_extension(class_name);
	ERR_FAIL_NULL_V(record, nullptr);

	Object *obj = native_parent->creation_func(p_notify_postinitialize);
	if (obj->is_ref_counted()) {
		static_cast<RefCounted *>(obj)->init_ref();
	}
	obj->set_extension(record, memnew(PlaceholderExtensionInstance(class_name)));
	obj->refresh_type_record();
	if (record->note_instance) {
		record->note_instance(record->tracker_userdata, obj);
	}
	return (NRExtensionObjectPtr)obj;
}

void placeholder_class_free_instance(void *, NRExtensionClassInstancePtr p_instance) {
	memdelete(static_cast<PlaceholderExtensionInstance *>(p_instance));
}

NRExtensionClassInstancePtr placeholder_class_recreate_instance(void *p_class_userdata, NRExtensionObjectPtr) {
	return memnew(PlaceholderExtensionInstance(placeholder_class_name(p_class_userdata)));
}

} // namespace

ObjectNRExtension *ClassDB::get_placeholder_extension(const StringName &p_class) {
	ObjectNRExtension **existing = placeholder_extensions.getptr(p_class);
	if (existing) {
		return *existing;
	}

	ClassInfo *ti = nullptr;
	{
		Lock lock(Lock::READ);
		ti = _find_instantiable_class(p_class, true);
		ERR_FAIL_NULL_V_MSG(ti, nullptr, vformat("Cannot get class '%s'.", p_class));
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, vformat("Class '%s' is disabled.", p_class));
	}

	ObjectNRExtension *placeholder = memnew(ObjectNRExtension);
	placeholder_extensions.insert(p_class, placeholder);

	placeholder->is_runtime = true;
	placeholder->is_placeholder = true;

	if (ti->nrextension) {
		const ObjectNRExtension *real = ti->nrextension;
		placeholder->library = real->library;
		placeholder->parent = real->parent;
		placeholder->children = real->children;
		placeholder->parent_class_name = real->parent_class_name;
		placeholder->class_name = real->class_name;
		placeholder->is_editor_class = real->is_editor_class;
		placeholder->reloadable = real->reloadable;
		placeholder->is_virtual = real->is_virtual;
		placeholder->is_abstract = real->is_abstract;
		placeholder->is_exposed = real->is_exposed;
		placeholder->tracker_userdata = real->tracker_userdata;
		placeholder->note_instance = real->note_instance;
		placeholder->forget_instance = real->forget_instance;
	} else {
		placeholder->parent_class_name = (ti->nrtype && ti->nrtype->get_super_type()) ? ti->nrtype->get_super_type()->get_name() : StringName();
		placeholder->class_name = ti->nrtype ? ti->nrtype->get_name() : StringName();
		placeholder->is_editor_class = ti->api == API_EDITOR;
		placeholder->is_virtual = ti->is_virtual;
		placeholder->is_exposed = ti->exposed;
	}

	placeholder->set = &placeholder_instance_set;
	placeholder->get = &placeholder_instance_get;
	placeholder->get_property_list = &placeholder_instance_get_property_list;
	placeholder->free_property_list2 = &placeholder_instance_free_property_list;
	placeholder->property_can_revert = &placeholder_instance_property_can_revert;
	placeholder->property_get_revert = &placeholder_instance_property_get_revert;
	placeholder->validate_property = &placeholder_instance_validate_property;
	placeholder->notification2 = &placeholder_instance_notification;
	placeholder->to_string = &placeholder_instance_to_string;
	placeholder->reference = &placeholder_instance_reference;
	placeholder->unreference = &placeholder_instance_reference;
	placeholder->get_rid = &placeholder_instance_get_rid;
	placeholder->get_virtual2 = &placeholder_class_get_virtual;
	placeholder->class_userdata = ti;
	placeholder->create_instance3 = &placeholder_class_create_instance;
	placeholder->free_instance = &placeholder_class_free_instance;
	placeholder->recreate_instance = &placeholder_class_recreate_instance;
	placeholder->nrtype = ti->nrtype;

	return placeholder;
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const NRExtensionClassVirtualMethodInfo *p_method_info) {
	ERR_FAIL_COND_MSG(!classes.has(p_class), vformat("Request for nonexistent class '%s'.", p_class));

	MethodInfo mi;
	mi.name = *reinterpret_cast<const StringName *>(p_method_info->name);
	mi.return_value = nrextension_property_info_from_interface(p_method_info->return_value);
	mi.return_value_metadata = p_method_info->return_value_metadata;
	mi.flags = p_method_info->method_flags;

	Vector<String> arg_names;
	for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
		const PropertyInfo arg = nrextension_property_info_from_interface(p_method_info->arguments[i]);
		mi.arguments.push_back(arg);
		mi.arguments_metadata.push_back(p_method_info->arguments_metadata ? (int32_t)p_method_info->arguments_metadata[i] : 0);
		arg_names.push_back(arg.name);
	}

	add_virtual_method(p_class, mi, true, arg_names);
}

void ClassDB::register_extension_class(ObjectNRExtension *p_extension) {
	global_recursive_lock();
	_register_extension_class_locked(p_extension);
	global_recursive_unlock();
}

void ClassDB::_register_extension_class_locked(ObjectNRExtension *p_extension) {
	ERR_FAIL_COND_MSG(classes.has(p_extension->class_name), vformat("Class already registered: '%s'.", String(p_extension->class_name)));
	ERR_FAIL_COND_MSG(!classes.has(p_extension->parent_class_name), vformat("Parent class name for extension class not found: '%s'.", String(p_extension->parent_class_name)));

	ClassInfo *parent = classes.getptr(p_extension->parent_class_name);
	ERR_FAIL_COND_MSG(p_extension->is_runtime && parent->nrextension && !parent->is_runtime, vformat("Extension runtime class '%s' cannot descend from '%s' which isn't also a runtime class.", String(p_extension->class_name), String(parent->nrtype->get_name())));

	ClassInfo c;
	c.api = p_extension->is_editor_class ? API_EDITOR_EXTENSION : API_EXTENSION;
	c.nrextension = p_extension;
	c.is_virtual = p_extension->is_virtual;
	if (!p_extension->is_abstract) {
		// An extension class is created through the create function of its
		// nearest concrete ancestor's chain.
		ClassInfo *concrete_ancestor = parent;
		while (concrete_ancestor->creation_func == nullptr && concrete_ancestor->inherits_ptr != nullptr && concrete_ancestor->nrextension != nullptr) {
			concrete_ancestor = concrete_ancestor->inherits_ptr;
		}
		ERR_FAIL_NULL_MSG(concrete_ancestor->creation_func, vformat("Extension class '%s' cannot extend native abstract class '%s'.", String(p_extension->class_name), String(concrete_ancestor->nrtype->get_name())));
		c.creation_func = concrete_ancestor->creation_func;
	}
	c.inherits_ptr = parent;
	c.class_tag = parent->class_tag;
	c.exposed = p_extension->is_exposed;
	if (c.exposed) {
		// An exposed class needs its ancestors shown as well.
		ClassInfo *ancestor = parent;
		while (ancestor && !ancestor->exposed) {
			ancestor->exposed = true;
			const StringName ancestor_parent = ancestor->nrtype && ancestor->nrtype->get_super_type() ? ancestor->nrtype->get_super_type()->get_name() : StringName();
			ancestor = ancestor_parent.is_empty() ? nullptr : classes.getptr(ancestor_parent);
		}
	}
	c.reloadable = p_extension->reloadable;
	c.is_runtime = p_extension->is_runtime;
	c.nrtype = p_extension->nrtype;

	classes[p_extension->class_name] = c;
}

void ClassDB::unregister_extension_class(const StringName &p_class, bool p_free_method_binds) {
	ClassInfo *c = classes.getptr(p_class);
	ERR_FAIL_NULL_MSG(c, vformat("Class '%s' does not exist.", String(p_class)));
	if (p_free_method_binds) {
		for (KeyValue<StringName, MethodBind *> &F : c->method_map) {
			memdelete(F.value);
		}
	}
	classes.erase(p_class);
	default_values_cached.erase(p_class);
	default_values.erase(p_class);

	ObjectNRExtension **placeholder = placeholder_extensions.getptr(p_class);
	if (placeholder) {
		memdelete(*placeholder);
		placeholder_extensions.erase(p_class);
	}
}

bool ClassDB::has_nrextension(const StringName &p_class) {
	Lock lock(Lock::READ);
	const ClassInfo *ti = classes.getptr(p_class);
	return ti && ti->nrextension;
}

void ClassDB::set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance) {
	ERR_FAIL_NULL(p_object);
	ObjectNRExtension *extension = nullptr;
	{
		Lock lock(Lock::READ);
		ClassInfo *ti = _find_instantiable_class(p_class, true);
		ERR_FAIL_NULL_MSG(ti, vformat("Cannot get class '%s'.", p_class));
		ERR_FAIL_COND_MSG(ti->disabled, vformat("Class '%s' is disabled.", p_class));
		ERR_FAIL_NULL_MSG(ti->nrextension, vformat("Class '%s' has no native extension.", p_class));
		extension = ti->nrextension;
	}
	p_object->set_extension(extension, p_instance);
	p_object->refresh_type_record();
	if (extension->note_instance) {
		extension->note_instance(extension->tracker_userdata, p_object);
	}
}

Vector<uint32_t> ClassDB::get_virtual_compatibility_hashes(const StringName &p_class, const StringName &p_method) {
	Lock lock(Lock::READ);
	for (const ClassInfo *ti = classes.getptr(p_class); ti; ti = ti->inherits_ptr) {
		const VirtualCompatibility *compat = ti->virtual_methods_compat.getptr(p_method);
		if (compat) {
			return compat->hashes;
		}
	}
	return Vector<uint32_t>();
}
