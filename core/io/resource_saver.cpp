#include "core/io/resource_saver.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_virtual_table.h"
#include "core/object/method_bind_common.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

// The format saver's virtuals: how they are registered and how a call is
// offered to a script, then to a native extension.

namespace {

// Registration order is part of the interface: it is also the order of the
// per-object cache of extension implementations.
enum SaverVirtual {
	VIRTUAL_SAVE,
	VIRTUAL_SET_UID,
	VIRTUAL_RECOGNIZE,
	VIRTUAL_GET_RECOGNIZED_EXTENSIONS,
	VIRTUAL_RECOGNIZE_PATH,
};

const ScriptVirtualRow saver_virtuals[] = {
	{ "_save", SCRIPT_VIRTUAL_ERROR, 0, { { "resource", SCRIPT_VIRTUAL_RESOURCE }, { "path", SCRIPT_VIRTUAL_STRING }, { "flags", SCRIPT_VIRTUAL_UINT32 } } },
	{ "_set_uid", SCRIPT_VIRTUAL_ERROR, 0, { { "path", SCRIPT_VIRTUAL_STRING }, { "uid", SCRIPT_VIRTUAL_INT64 } } },
	{ "_recognize", SCRIPT_VIRTUAL_BOOL, METHOD_FLAG_CONST, { { "resource", SCRIPT_VIRTUAL_RESOURCE } } },
	{ "_get_recognized_extensions", SCRIPT_VIRTUAL_PACKED_STRING_ARRAY, METHOD_FLAG_CONST, { { "resource", SCRIPT_VIRTUAL_RESOURCE } } },
	{ "_recognize_path", SCRIPT_VIRTUAL_BOOL, METHOD_FLAG_CONST, { { "resource", SCRIPT_VIRTUAL_RESOURCE }, { "path", SCRIPT_VIRTUAL_STRING } } },
};
static_assert(std::size(saver_virtuals) == ResourceFormatSaver::VIRTUAL_METHOD_COUNT);

const StringName &saver_virtual_name(SaverVirtual p_virtual) {
	static const StringName names[] = {
		StringName(saver_virtuals[0].name, true),
		StringName(saver_virtuals[1].name, true),
		StringName(saver_virtuals[2].name, true),
		StringName(saver_virtuals[3].name, true),
		StringName(saver_virtuals[4].name, true),
	};
	return names[p_virtual];
}

Variant resource_variant(const Ref<Resource> &p_resource) {
	return Variant(static_cast<const Object *>(p_resource.ptr()));
}

template <typename... Args>
bool forward_saver_virtual(const Object *p_object, void **p_cache, SaverVirtual p_virtual, Variant &r_ret, const Args &...p_args) {
	return forward_script_virtual(p_object, p_cache[p_virtual], saver_virtuals[p_virtual], saver_virtual_name(p_virtual), r_ret, p_args...);
}

} // namespace

// The report of a required object argument that is null, worded as the
// script-facing API words it.
#define SAVER_FAIL_REQUIRED_OBJECT_V_MSG(m_ref, m_name, m_retval, m_msg)                                \
	if (unlikely(m_ref.is_null())) {                                                                    \
		_err_print(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" m_name "\" is null.", m_msg); \
		return m_retval;                                                                                \
	} else                                                                                              \
		((void)0)

#define FORWARD_SAVER_VIRTUAL(m_ret, m_virtual, ...) forward_saver_virtual(this, _nrvirtual_methods, m_virtual, m_ret, __VA_ARGS__)

// ResourceFormatSaver.

void ResourceFormatSaver::_bind_methods() {
	NRType *type = get_nrtype_static();
	bind_script_virtuals(type->get_name(), saver_virtuals, std::size(saver_virtuals));
}

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Variant ret;
	if (FORWARD_SAVER_VIRTUAL(ret, VIRTUAL_SAVE, resource_variant(p_resource), p_path, int64_t(p_flags))) {
		return Error(int64_t(ret));
	}
	return ERR_METHOD_NOT_FOUND;
}

Error ResourceFormatSaver::set_uid(const String &p_path, int64_t p_uid) {
	Variant ret;
	if (FORWARD_SAVER_VIRTUAL(ret, VIRTUAL_SET_UID, p_path, p_uid)) {
		return Error(int64_t(ret));
	}
	return ERR_FILE_UNRECOGNIZED;
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	Variant ret;
	if (FORWARD_SAVER_VIRTUAL(ret, VIRTUAL_RECOGNIZE, resource_variant(p_resource))) {
		return ret.booleanize();
	}
	return false;
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	Variant ret;
	if (FORWARD_SAVER_VIRTUAL(ret, VIRTUAL_GET_RECOGNIZED_EXTENSIONS, resource_variant(p_resource))) {
		const PackedStringArray extensions = ret;
		for (const String &extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
}

bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
	Variant ret;
	if (FORWARD_SAVER_VIRTUAL(ret, VIRTUAL_RECOGNIZE_PATH, resource_variant(p_resource), p_path)) {
		return ret.booleanize();
	}

	// Whole extensions are compared, so an entry holding a dot never matches.
	const String extension = p_path.get_extension();
	List<String> extensions;
	get_recognized_extensions(p_resource, &extensions);
	for (const String &E : extensions) {
		if (E.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

// ResourceSaver.

Ref<ResourceFormatSaver> ResourceSaver::saver[ResourceSaver::MAX_SAVERS];

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	SAVER_FAIL_REQUIRED_OBJECT_V_MSG(p_resource, "rp_resource", ERR_INVALID_PARAMETER, vformat("Can't save empty resource to path '%s'.", p_path));

	String path = p_path;
	if (path.is_empty()) {
		path = p_resource->get_path();
	}
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		if (!saver[i]->recognize(p_resource)) {
			continue;
		}
		if (!saver[i]->recognize_path(p_resource, path)) {
			continue;
		}

		// The saver writes the resource under its new path. The former path
		// comes back whatever the outcome, so that a failed save never leaves
		// the resource claiming a file that was not written.
		const String old_path = p_resource->get_path();
		if (p_flags & FLAG_CHANGE_PATH) {
			ProjectSettings *settings = ProjectSettings::get_singleton();
			p_resource->set_path(settings ? settings->localize_path(path) : path);
		}

		err = saver[i]->save(p_resource, path, p_flags);

		if (p_flags & FLAG_CHANGE_PATH) {
			p_resource->set_path(old_path);
		}

		if (err == OK) {
			p_resource->set_edited(false);
			if (timestamp_on_save) {
				p_resource->set_modified_time(FileAccess::get_modified_time(path));
			}
			if (save_callback && path.begins_with("res://")) {
				save_callback(p_resource, path);
			}
			return OK;
		}
	}
	return err;
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	const String &path = p_path;
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't update UID to empty path. Provide non-empty path.");

	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		err = saver[i]->set_uid(path, p_uid);
		if (err == OK) {
			break;
		}
	}
	return err;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
	ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
	for (int i = 0; i < saver_count; i++) {
		saver[i]->get_recognized_extensions(p_resource, p_extensions);
	}
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	ERR_FAIL_COND(saver_count >= MAX_SAVERS);

	if (p_at_front) {
		for (int i = saver_count; i > 0; i--) {
			saver[i] = saver[i - 1];
		}
		saver[0] = p_format_saver;
	} else {
		saver[saver_count] = p_format_saver;
	}
	saver_count++;
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");

	int i = 0;
	for (; i < saver_count; ++i) {
		if (saver[i] == p_format_saver) {
			break;
		}
	}
	ERR_FAIL_COND(i >= saver_count);

	for (int j = i; j < saver_count - 1; j++) {
		saver[j] = saver[j + 1];
	}
	saver[saver_count - 1].unref();
	--saver_count;
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	if (save_get_id_for_path) {
		return save_get_id_for_path(p_path, p_generate);
	}
	return -1;
}

void ResourceSaver::set_get_resource_id_for_path(ResourceSaverGetResourceIDForPath p_callback) {
	save_get_id_for_path = p_callback;
}

void ResourceSaver::set_save_callback(ResourceSavedCallback p_callback) {
	save_callback = p_callback;
}

// Savers written as scripts.

Ref<ResourceFormatSaver> ResourceSaver::find_custom_resource_format_saver(const String &p_path) {
	for (int i = 0; i < saver_count; ++i) {
		const Variant script = saver[i]->get_script();
		const Script *s = script.get_type() == Variant::OBJECT ? dynamic_cast<Script *>(script.get_live_object()) : nullptr;
		if (s && s->get_path() == p_path) {
			return saver[i];
		}
	}
	return Ref<ResourceFormatSaver>();
}

bool ResourceSaver::add_custom_resource_format_saver(const String &p_path) {
	if (find_custom_resource_format_saver(p_path).is_valid()) {
		return false;
	}

	Ref<Resource> res = ResourceLoader::load(p_path, "", ResourceLoaderConstants::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	Ref<Script> s = dynamic_cast<Script *>(res.ptr());
	const StringName ibt = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(ibt, "ResourceFormatSaver");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource saver, script '%s' does not inherit 'ResourceFormatSaver'.", p_path));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource saver, cannot instantiate '%s'.", ibt));

	Ref<ResourceFormatSaver> crs = dynamic_cast<ResourceFormatSaver *>(obj);
	crs->set_script(Variant(static_cast<const Object *>(s.ptr())));
	add_resource_format_saver(crs);
	return true;
}

void ResourceSaver::add_custom_savers() {
	const StringName custom_saver_base_class = ResourceFormatSaver::get_nrtype_static()->get_name();

	LocalVector<StringName> global_classes;
	ScriptRegistry::get_global_class_list(global_classes);
	for (const StringName &class_name : global_classes) {
		const StringName base_class = ScriptRegistry::get_global_class_native_base(class_name);
		if (base_class == custom_saver_base_class) {
			add_custom_resource_format_saver(ScriptRegistry::get_global_class_path(class_name));
		}
	}
}

void ResourceSaver::remove_custom_savers() {
	Vector<Ref<ResourceFormatSaver>> custom_savers;
	for (int i = 0; i < saver_count; ++i) {
		if (saver[i]->get_script_instance()) {
			custom_savers.push_back(saver[i]);
		}
	}
	for (const Ref<ResourceFormatSaver> &custom_saver : custom_savers) {
		remove_resource_format_saver(custom_saver);
	}
}
