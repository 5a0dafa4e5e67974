#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/script_virtual_table.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/callable_function.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

// The format loader's virtuals: how they are registered and how a call is
// offered to a script, then to a native extension.

namespace {

// Registration order is part of the interface: it is also the order of the
// per-object cache of extension implementations.
enum LoaderVirtual {
	VIRTUAL_GET_RECOGNIZED_EXTENSIONS,
	VIRTUAL_RECOGNIZE_PATH,
	VIRTUAL_HANDLES_TYPE,
	VIRTUAL_GET_RESOURCE_TYPE,
	VIRTUAL_GET_RESOURCE_SCRIPT_CLASS,
	VIRTUAL_GET_RESOURCE_UID,
	VIRTUAL_GET_DEPENDENCIES,
	VIRTUAL_RENAME_DEPENDENCIES,
	VIRTUAL_EXISTS,
	VIRTUAL_GET_CLASSES_USED,
	VIRTUAL_LOAD,
};

// Every virtual of a format loader is const.
constexpr uint32_t LOADER_CONST = METHOD_FLAG_CONST;

const ScriptVirtualRow loader_virtuals[] = {
	{ "_get_recognized_extensions", SCRIPT_VIRTUAL_PACKED_STRING_ARRAY, LOADER_CONST, {} },
	{ "_recognize_path", SCRIPT_VIRTUAL_BOOL, LOADER_CONST, { { "path", SCRIPT_VIRTUAL_STRING }, { "type", SCRIPT_VIRTUAL_STRING_NAME } } },
	{ "_handles_type", SCRIPT_VIRTUAL_BOOL, LOADER_CONST, { { "type", SCRIPT_VIRTUAL_STRING_NAME } } },
	{ "_get_resource_type", SCRIPT_VIRTUAL_STRING, LOADER_CONST, { { "path", SCRIPT_VIRTUAL_STRING } } },
	{ "_get_resource_script_class", SCRIPT_VIRTUAL_STRING, LOADER_CONST, { { "path", SCRIPT_VIRTUAL_STRING } } },
	{ "_get_resource_uid", SCRIPT_VIRTUAL_INT64, LOADER_CONST, { { "path", SCRIPT_VIRTUAL_STRING } } },
	{ "_get_dependencies", SCRIPT_VIRTUAL_PACKED_STRING_ARRAY, LOADER_CONST, { { "path", SCRIPT_VIRTUAL_STRING }, { "add_types", SCRIPT_VIRTUAL_BOOL } } },
	{ "_rename_dependencies", SCRIPT_VIRTUAL_ERROR, LOADER_CONST, { { "path", SCRIPT_VIRTUAL_STRING }, { "renames", SCRIPT_VIRTUAL_DICTIONARY } } },
	{ "_exists", SCRIPT_VIRTUAL_BOOL, LOADER_CONST, { { "path", SCRIPT_VIRTUAL_STRING } } },
	{ "_get_classes_used", SCRIPT_VIRTUAL_PACKED_STRING_ARRAY, LOADER_CONST, { { "path", SCRIPT_VIRTUAL_STRING } } },
	{ "_load", SCRIPT_VIRTUAL_VARIANT, LOADER_CONST | METHOD_FLAG_VIRTUAL_REQUIRED, { { "path", SCRIPT_VIRTUAL_STRING }, { "original_path", SCRIPT_VIRTUAL_STRING }, { "use_sub_threads", SCRIPT_VIRTUAL_BOOL }, { "cache_mode", SCRIPT_VIRTUAL_INT32 } } },
};
static_assert(std::size(loader_virtuals) == ResourceFormatLoader::VIRTUAL_METHOD_COUNT);

const StringName &loader_virtual_name(LoaderVirtual p_virtual) {
	static const StringName names[] = {
		StringName(loader_virtuals[0].name, true),
		StringName(loader_virtuals[1].name, true),
		StringName(loader_virtuals[2].name, true),
		StringName(loader_virtuals[3].name, true),
		StringName(loader_virtuals[4].name, true),
		StringName(loader_virtuals[5].name, true),
		StringName(loader_virtuals[6].name, true),
		StringName(loader_virtuals[7].name, true),
		StringName(loader_virtuals[8].name, true),
		StringName(loader_virtuals[9].name, true),
		StringName(loader_virtuals[10].name, true),
	};
	return names[p_virtual];
}

template <typename... Args>
bool forward_loader_virtual(const Object *p_object, void **p_cache, LoaderVirtual p_virtual, Variant &r_ret, const Args &...p_args) {
	return forward_script_virtual(p_object, p_cache[p_virtual], loader_virtuals[p_virtual], loader_virtual_name(p_virtual), r_ret, p_args...);
}

void append_strings(const Variant &p_value, List<String> *r_list) {
	const PackedStringArray strings = p_value;
	for (const String &s : strings) {
		r_list->push_back(s);
	}
}

// Reported once per process however often the load is asked for.
std::atomic<bool> load_required_reported{ false };

// The UID parser and registry are not part of the engine yet: no text is a
// valid UID and no path has one.
constexpr int64_t INVALID_UID = -1;

} // namespace

#define FORWARD_LOADER_VIRTUAL(m_ret, m_virtual, ...) forward_loader_virtual(this, _nrvirtual_methods, m_virtual, m_ret __VA_OPT__(, ) __VA_ARGS__)

// ResourceFormatLoader.

void ResourceFormatLoader::_bind_methods() {
	NRType *type = get_nrtype_static();
	const StringName cache_mode = enum_qualified_name("ResourceLoaderConstants::CacheMode");
	type->bind_integer_constant(cache_mode, "CACHE_MODE_IGNORE", CACHE_MODE_IGNORE, false);
	type->bind_integer_constant(cache_mode, "CACHE_MODE_REUSE", CACHE_MODE_REUSE, false);
	type->bind_integer_constant(cache_mode, "CACHE_MODE_REPLACE", CACHE_MODE_REPLACE, false);
	type->bind_integer_constant(cache_mode, "CACHE_MODE_IGNORE_DEEP", CACHE_MODE_IGNORE_DEEP, false);
	type->bind_integer_constant(cache_mode, "CACHE_MODE_REPLACE_DEEP", CACHE_MODE_REPLACE_DEEP, false);

	bind_script_virtuals(type->get_name(), loader_virtuals, std::size(loader_virtuals));
}

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *, CacheMode p_cache_mode) {
	Variant ret;
	if (!FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_LOAD, p_path, p_original_path, p_use_sub_threads, int64_t(p_cache_mode))) {
		if (!load_required_reported.exchange(true)) {
			_err_print_text("_nrvirtual__load_call", __FILE__, __LINE__, "Required virtual method " + String(get_class_name()) + "::" + "_load" + " must be overridden before calling.");
		}
		return Ref<Resource>();
	}
	if (ret.get_type() == Variant::INT) {
		if (r_error) {
			*r_error = Error(int64_t(ret));
		}
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	Object *object = ret.get_type() == Variant::OBJECT ? ret.get_live_object() : nullptr;
	if (!object || !(object->get_kind_mask() & KIND_RESOURCE)) {
		return Ref<Resource>();
	}
	return Ref<Resource>(static_cast<Resource *>(object));
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_EXISTS, p_path)) {
		return ret.booleanize();
	}
	return FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_GET_RECOGNIZED_EXTENSIONS)) {
		append_strings(ret, p_extensions);
	}
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_RECOGNIZE_PATH, p_path, StringName(p_for_type))) {
		return ret.booleanize();
	}

	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}

	const int path_length = p_path.length();
	for (const String &E : extensions) {
		const String suffix = E.begins_with(".") ? E : "." + E;
		const int suffix_length = suffix.length();
		if (path_length < suffix_length) {
			continue;
		}
		if (p_path.substr(path_length - suffix_length, suffix_length).nocasecmp_to(suffix) == 0) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_HANDLES_TYPE, StringName(p_type))) {
		return ret.booleanize();
	}
	return false;
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_GET_CLASSES_USED, p_path)) {
		const PackedStringArray classes = ret;
		for (const String &name : classes) {
			r_classes->insert(StringName(name));
		}
		return;
	}
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(StringName(type));
	}
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_GET_RESOURCE_TYPE, p_path)) {
		return ret;
	}
	return String();
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_GET_RESOURCE_SCRIPT_CLASS, p_path)) {
		return ret;
	}
	return String();
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	if (provides_resource_uid()) {
		Variant ret;
		if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_GET_RESOURCE_UID, p_path)) {
			return int64_t(ret);
		}
		return INVALID_UID;
	}

	Ref<FileAccess> file = FileAccess::open(p_path + ".uid", FileAccess::READ);
	if (file.is_null()) {
		return INVALID_UID;
	}
	// The first line holds the id text; anything else names no id.
	const String line = file->get_line();
	ResourceUID *uids = ResourceUID::get_singleton();
	return uids ? uids->text_to_id(line) : INVALID_UID;
}

bool ResourceFormatLoader::provides_resource_uid() const {
	return has_script_virtual(this, _nrvirtual_methods[VIRTUAL_GET_RESOURCE_UID], loader_virtuals[VIRTUAL_GET_RESOURCE_UID], loader_virtual_name(VIRTUAL_GET_RESOURCE_UID));
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_GET_DEPENDENCIES, p_path, p_add_types)) {
		append_strings(ret, p_dependencies);
	}
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Dictionary renames;
	for (const KeyValue<String, String> &E : p_map) {
		renames[E.key] = E.value;
	}
	Variant ret;
	if (FORWARD_LOADER_VIRTUAL(ret, VIRTUAL_RENAME_DEPENDENCIES, p_path, renames)) {
		return Error(int64_t(ret));
	}
	return OK;
}

// ResourceLoader: the loader table.

Ref<ResourceFormatLoader> ResourceLoader::loader[ResourceLoader::MAX_LOADERS];
thread_local int ResourceLoader::load_nesting = 0;
thread_local HashMap<int, HashMap<String, Ref<Resource>>> ResourceLoader::res_ref_overrides;

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	ERR_FAIL_COND(loader_count >= MAX_LOADERS);

	if (p_at_front) {
		for (int i = loader_count; i > 0; i--) {
			loader[i] = loader[i - 1];
		}
		loader[0] = p_format_loader;
	} else {
		loader[loader_count] = p_format_loader;
	}
	loader_count++;
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	ERR_FAIL_COND(p_format_loader.is_null());

	int i = 0;
	for (; i < loader_count; ++i) {
		if (loader[i] == p_format_loader) {
			break;
		}
	}
	ERR_FAIL_COND(i >= loader_count);

	for (int j = i; j < loader_count - 1; j++) {
		loader[j] = loader[j + 1];
	}
	loader[loader_count - 1].unref();
	--loader_count;
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (int i = 0; i < loader_count; i++) {
		loader[i]->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

// Loading by path.

String ResourceLoader::to_local_path(const String &p_path) {
	// A valid id text stands for the path registered for it.
	ResourceUID *uids = ResourceUID::get_singleton();
	if (uids) {
		const ResourceUID::ID id = uids->text_to_id(p_path);
		if (id != ResourceUID::INVALID_ID) {
			return uids->get_id_path(id);
		}
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings) {
		return p_path;
	}
	return settings->localize_path(p_path);
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	String new_path = p_path;

	const Vector<String> *remaps = translation_remaps.getptr(p_path);
	if (remaps) {
		TranslationServer *server = TranslationServer::get_singleton();
		const String locale = server ? server->get_locale() : String();
		if (locale.length() < 2) {
			ERR_PRINT(vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));
			return p_path;
		}

		int best_score = 0;
		for (const String &remap : *remaps) {
			const int split = remap.rfind_char(':');
			if (split == -1) {
				continue;
			}
			const String l = remap.substr(split + 1).strip_edges();
			const int score = server->compare_locales(locale, l);
			if (score > 0 && score >= best_score) {
				new_path = remap.left(split);
				best_score = score;
				if (score == 10) {
					break;
				}
			}
		}

		if (r_translation_remapped) {
			*r_translation_remapped = true;
		}

		// An imported source or a redirect counts as present.
		if (!FileAccess::exists(new_path + ".import") && !FileAccess::exists(new_path + ".remap") && !FileAccess::exists(new_path)) {
			WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
			new_path = p_path;
		}
	}

	// A "uid://" candidate resolves to its registered path.
	ResourceUID *uids = ResourceUID::get_singleton();
	if (uids && new_path.begins_with("uid://")) {
		new_path = uids->get_id_path(uids->text_to_id(new_path));
	}

	// Most paths have no redirect file: test before opening.
	if (FileAccess::exists(new_path + ".remap")) {
		Error err;
		Ref<FileAccess> f = FileAccess::open(new_path + ".remap", FileAccess::READ, &err);
		if (f.is_valid()) {
			VariantParser::StreamFile stream;
			stream.file = f;

			String assign;
			Variant value;
			VariantParser::TagRecord next_tag;
			int lines = 0;
			String error_text;
			while (true) {
				assign = Variant();
				next_tag.fields.clear();
				next_tag.name = String();

				err = VariantParser::read_tag_or_assignment(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
				if (err == ERR_FILE_EOF) {
					break;
				} else if (err != OK) {
					ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_path, lines, error_text));
					break;
				}

				if (assign == "path") {
					new_path = value;
					break;
				} else if (next_tag.name != "remap") {
					break;
				}
			}
		}
	}

	return new_path;
}

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_original_path, const String &p_type_hint, CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress) {
	const String &original_path = p_original_path.is_empty() ? p_path : p_original_path;
	load_nesting++;
	if (verbose_output_enabled()) {
		print_line_text(vformat("Loading resource: %s remapped: %s", p_path, _path_remap(p_path)));
	}

	bool found = false;
	Ref<Resource> res;
	for (int i = 0; i < loader_count; i++) {
		if (!loader[i]->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		res = loader[i]->load(p_path, original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
		if (res.is_valid()) {
			break;
		}
	}

	res_ref_overrides.erase(load_nesting);
	load_nesting--;

	if (res.is_valid()) {
		return res;
	}

	if (verbose_output_enabled()) {
		print_line_text(vformat("Failed loading resource: %s", p_path));
	}

	// The editor would count a path its importers know as found here; there
	// is no importer registry yet.

	ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s.", p_path));

	Ref<FileAccess> file_check = FileAccess::create(FileAccess::ACCESS_RESOURCES);
	const String type = p_type_hint.is_empty() ? String("unknown") : p_type_hint;
	if (file_check.is_valid() && file_check->file_exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_PRINT(vformat("No loader found for resource: %s (expected type: %s)", p_path, type));
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = ERR_FILE_NOT_FOUND;
	}
	ERR_PRINT(vformat("Resource file not found: %s (expected type: %s)", p_path, type));
	return Ref<Resource>();
}

// Queries.

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	const String local_path = to_local_path(p_path);
	if (resource_cache_has(local_path)) {
		return true;
	}
	const String path = _path_remap(local_path);
	for (int i = 0; i < loader_count; i++) {
		if (!loader[i]->recognize_path(path, p_type_hint)) {
			continue;
		}
		if (loader[i]->exists(path)) {
			return true;
		}
	}
	return false;
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = to_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String result = loader[i]->get_resource_type(local_path);
		if (!result.is_empty()) {
			return result;
		}
	}
	return String();
}

String ResourceLoader::get_resource_script_class(const String &p_path) {
	const String local_path = to_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String result = loader[i]->get_resource_script_class(local_path);
		if (!result.is_empty()) {
			return result;
		}
	}
	return String();
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	const String local_path = to_local_path(p_path);
	Engine *engine = Engine::get_singleton();
	if (engine && engine->is_editor_hint()) {
		for (int i = 0; i < loader_count; i++) {
			const int64_t id = loader[i]->get_resource_uid(local_path);
			if (id != INVALID_UID) {
				return id;
			}
		}
		return INVALID_UID;
	}
	// Outside the editor the registry's reverse index answers.
	ResourceUID *uids = ResourceUID::get_singleton();
	return uids ? uids->find_id_for_path(local_path) : INVALID_UID;
}

bool ResourceLoader::needs_uid_file(const String &p_path) {
	const String local_path = to_local_path(p_path);
	if (FileAccess::exists(local_path + ".uid")) {
		return false;
	}
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(local_path)) {
			return !loader[i]->provides_resource_uid();
		}
	}
	return false;
}

void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const String path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			loader[i]->get_dependencies(path, p_dependencies, p_add_types);
		}
	}
}

Error ResourceLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	const String path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->rename_dependencies(path, p_map);
		}
	}
	return OK;
}

void ResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String local_path = to_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(local_path)) {
			loader[i]->get_classes_used(p_path, r_classes);
			return;
		}
	}
}

bool ResourceLoader::is_import_valid(const String &p_path) {
	const String path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->is_import_valid(p_path);
		}
	}
	return false;
}

bool ResourceLoader::is_imported(const String &p_path) {
	const String path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->is_imported(p_path);
		}
	}
	return false;
}

String ResourceLoader::get_import_group_file(const String &p_path) {
	const String path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->get_import_group_file(p_path);
		}
	}
	return String();
}

String ResourceLoader::import_remap(const String &p_path) {
	// The importer loader that would answer here is not part of the engine
	// yet; every path stands for itself.
	return p_path;
}

String ResourceLoader::path_remap(const String &p_path) {
	return _path_remap(p_path);
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory) {
	Vector<String> files_found;
	Ref<DirAccess> dir = DirAccess::open(p_directory);
	if (dir.is_null()) {
		return PackedStringArray();
	}
	if (dir->list_dir_begin() != OK) {
		return PackedStringArray();
	}

	String d = dir->get_next();
	while (!d.is_empty()) {
		bool recognized = false;
		if (dir->current_is_dir()) {
			if (d != "." && d != "..") {
				d += "/";
				recognized = true;
			}
		} else {
			if (d.ends_with(".import") || d.ends_with(".remap") || d.ends_with(".uid")) {
				d = d.substr(0, d.rfind_char('.'));
			}
			if (d.ends_with(".nrc")) {
				d = d.substr(0, d.rfind_char('.')) + ".nr";
			}
			const String full_path = p_directory.path_join(d);
			for (int i = 0; i < loader_count; i++) {
				if (loader[i]->recognize_path(full_path)) {
					recognized = true;
					break;
				}
			}
		}
		if (recognized) {
			files_found.push_back(d);
		}
		d = dir->get_next();
	}
	dir->list_dir_end();

	// A source file, its ".import" file and its ".uid" file give one entry.
	files_found.sort();
	PackedStringArray ret;
	for (const String &f : files_found) {
		if (ret.is_empty() || ret[ret.size() - 1] != f) {
			ret.push_back(f);
		}
	}
	return ret;
}

// Loaders written as scripts.

Ref<ResourceFormatLoader> ResourceLoader::find_custom_resource_format_loader(const String &p_path) {
	for (int i = 0; i < loader_count; ++i) {
		const Variant script = loader[i]->get_script();
		const Script *s = script.get_type() == Variant::OBJECT ? dynamic_cast<Script *>(script.get_live_object()) : nullptr;
		if (s && s->get_path() == p_path) {
			return loader[i];
		}
	}
	return Ref<ResourceFormatLoader>();
}

bool ResourceLoader::add_custom_resource_format_loader(const String &p_path) {
	if (find_custom_resource_format_loader(p_path).is_valid()) {
		return false;
	}

	Ref<Resource> res = load(p_path, "", ResourceLoaderConstants::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	Ref<Script> s = dynamic_cast<Script *>(res.ptr());
	const StringName ibt = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(ibt, "ResourceFormatLoader");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource loader, script '%s' does not inherit 'ResourceFormatLoader'.", p_path));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource loader, cannot instantiate '%s'.", ibt));

	Ref<ResourceFormatLoader> crl = dynamic_cast<ResourceFormatLoader *>(obj);
	crl->set_script(Variant(static_cast<const Object *>(s.ptr())));
	add_resource_format_loader(crl);
	return true;
}

void ResourceLoader::add_custom_loaders() {
	const StringName custom_loader_base_class = ResourceFormatLoader::get_nrtype_static()->get_name();

	LocalVector<StringName> global_classes;
	ScriptRegistry::get_global_class_list(global_classes);
	for (const StringName &class_name : global_classes) {
		const StringName base_class = ScriptRegistry::get_global_class_native_base(class_name);
		if (base_class == custom_loader_base_class) {
			add_custom_resource_format_loader(ScriptRegistry::get_global_class_path(class_name));
		}
	}
}

void ResourceLoader::remove_custom_loaders() {
	Vector<Ref<ResourceFormatLoader>> custom_loaders;
	for (int i = 0; i < loader_count; ++i) {
		if (loader[i]->get_script_instance()) {
			custom_loaders.push_back(loader[i]);
		}
	}
	for (const Ref<ResourceFormatLoader> &custom_loader : custom_loaders) {
		remove_resource_format_loader(custom_loader);
	}
}

// Reference overrides.

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type) {
	ERR_FAIL_COND_V(load_nesting == 0, Ref<Resource>()); // It makes no sense to use this from nesting level 0.
	const String &local_path = to_local_path(p_path);
	HashMap<String, Ref<Resource>> &overrides = res_ref_overrides[load_nesting - 1];
	HashMap<String, Ref<Resource>>::Iterator E = overrides.find(local_path);
	if (E) {
		return E->value;
	}

	Object *obj = ClassDB::instantiate(p_res_type);
	ERR_FAIL_NULL_V(obj, Ref<Resource>());
	Ref<Resource> res(dynamic_cast<Resource *>(obj));
	if (res.is_null()) {
		memdelete(obj);
		ERR_FAIL_V(Ref<Resource>());
	}
	overrides[local_path] = res;
	return res;
}

Ref<Resource> ResourceLoader::get_resource_ref_override(const String &p_path) {
	HashMap<int, HashMap<String, Ref<Resource>>>::Iterator E = res_ref_overrides.find(load_nesting);
	if (!E) {
		return Ref<Resource>();
	}
	HashMap<String, Ref<Resource>>::Iterator F = E->value.find(p_path);
	if (!F) {
		return Ref<Resource>();
	}
	return F->value;
}

// Notifications to the editor. They always reach it on the main thread.

void ResourceLoader::notify_load_error(const String &p_err) {
	if (!err_notify) {
		return;
	}
	CallQueue *queue = MessageQueue::get_main_singleton();
	ERR_FAIL_NULL(queue);
	queue->push_callablep(callable_function("ResourceLoader::notify_load_error", [notify = err_notify, p_err]() { notify(p_err); }), nullptr, 0);
}

void ResourceLoader::notify_dependency_error(const String &p_path, const String &p_dependency, const String &p_type) {
	if (!dep_err_notify) {
		return;
	}
	if (Thread::is_main_thread()) {
		dep_err_notify(p_path, p_dependency, p_type);
		return;
	}
	CallQueue *queue = MessageQueue::get_main_singleton();
	ERR_FAIL_NULL(queue);
	queue->push_callablep(callable_function("ResourceLoader::notify_dependency_error", [notify = dep_err_notify, p_path, p_dependency, p_type]() { notify(p_path, p_dependency, p_type); }), nullptr, 0);
}

// Translation remaps.

void ResourceLoader::load_translation_remaps() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting("internationalization/locale/translation_remaps")) {
		return;
	}

	const Dictionary remaps = settings->get_setting_with_override("internationalization/locale/translation_remaps");
	for (const KeyValue<Variant, Variant> &kv : remaps) {
		const Array langs = kv.value;
		Vector<String> lang_remaps;
		lang_remaps.resize(langs.size());
		String *lang_remaps_ptrw = lang_remaps.ptrw();
		for (const Variant &lang : langs) {
			*lang_remaps_ptrw++ = lang;
		}
		translation_remaps[String(kv.key)] = lang_remaps;
	}
}

void ResourceLoader::clear_translation_remaps() {
	translation_remaps.clear();
	MutexGuard guard(ResourceCache::get_lock());
	while (Resource::remapped_first) {
		Resource::remapped_first->set_translation_remapped(false);
	}
}

void ResourceLoader::reload_translation_remaps() {
	// Each member is held by a reference taken under the lock, so none can
	// be freed before its turn; one that was already dying is skipped.
	List<Ref<Resource>> to_reload;
	{
		MutexGuard guard(ResourceCache::get_lock());
		for (Resource *E = Resource::remapped_first; E; E = E->remapped_next) {
			if (!E->reference()) {
				continue;
			}
			to_reload.push_back(Ref<Resource>(E));
			E->unreference();
		}
	}
	for (Ref<Resource> &E : to_reload) {
		E->reload_from_disk();
	}
}

// Changed-signal connections asked for on loading threads. They are kept in
// the task the thread runs and made on the main thread when the load is
// collected.

void ResourceLoader::resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
	ThreadLoadLockGuard guard;
	// Only threads inside a load hand these calls here.
	ERR_FAIL_NULL(current_task);

	for (const PendingConnection &connection : current_task->pending_connections) {
		if (connection.source == p_source && connection.callable == p_callable) {
			return;
		}
	}

	PendingConnection connection;
	connection.source = p_source;
	connection.callable = p_callable;
	connection.flags = p_flags;
	current_task->pending_connections.push_back(connection);
	current_task->held_sources.push_back(Ref<Resource>(p_source));
}

void ResourceLoader::resource_changed_disconnect(Resource *p_source, const Callable &p_callable) {
	ThreadLoadLockGuard guard;
	ERR_FAIL_NULL(current_task);

	Vector<PendingConnection> &connections = current_task->pending_connections;
	for (int i = 0; i < connections.size(); i++) {
		const PendingConnection &connection = connections[i];
		if (connection.source != p_source || connection.callable != p_callable) {
			continue;
		}
		Vector<Ref<Resource>> &held = current_task->held_sources;
		for (int j = 0; j < held.size(); j++) {
			if (held[j].ptr() == p_source) {
				held.remove_at(j);
				break;
			}
		}
		// The order of the remaining entries does not matter.
		if (i != connections.size() - 1) {
			connections.set(i, connections[connections.size() - 1]);
		}
		connections.resize(connections.size() - 1);
		return;
	}
}

void ResourceLoader::resource_changed_emit(Resource *p_source) {
	ThreadLoadLockGuard guard;
	ERR_FAIL_NULL(current_task);

	// A copy: a callable may connect or disconnect while it runs.
	const Vector<PendingConnection> connections = current_task->pending_connections;
	for (const PendingConnection &connection : connections) {
		if (connection.source != p_source) {
			continue;
		}
		Variant ret;
		Callable::CallError ce;
		connection.callable.callp(nullptr, 0, ret, ce);
	}
}

// Shutdown of the load tasks.

void ResourceLoader::clear_thread_load_tasks() {
	Vector<Ref<LoadToken>> released_tokens;

	ThreadLoadLock::lock();
	tasks_cleaning = true;
	while (true) {
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		if (pool) {
			for (const int64_t id : yielding_task_ids) {
				pool->notify_yield_over(id);
			}
		}
		if (thread_load_tasks.is_empty()) {
			break;
		}
		bool none_running = true;
		for (KeyValue<String, LoadTask> &E : thread_load_tasks) {
			LoadTask &task = E.value;
			if (task.status != THREAD_LOAD_IN_PROGRESS) {
				continue;
			}
			if (task.wait_condition && task.wait_pending) {
				task.wait_condition->notify_all();
			}
			task.wait_pending = false;
			none_running = false;
		}
		if (none_running) {
			break;
		}
		// Running loads must reach their check of tasks_cleaning, and may
		// wait for deferred work of this thread.
		ThreadLoadLock::unlock();
		CallQueue *queue = MessageQueue::get_singleton();
		if (queue) {
			queue->flush();
		}
		std::this_thread::sleep_for(std::chrono::microseconds(1000));
		ThreadLoadLock::lock();
	}

	while (!threaded_tokens.is_empty()) {
		HashMap<String, Ref<LoadToken>>::Iterator E = threaded_tokens.begin();
		Ref<LoadToken> token = E->value;
		const String key = E->key;
		threaded_tokens.erase(key);
		token->threaded_path = String();
		token->threaded_count = 0;
		// A token the table alone held goes only once the task table is
		// empty, so that its destruction finds no task of its own to detach.
		released_tokens.push_back(token);
	}

	thread_load_tasks.clear();
	waiting_paths.clear();
	tasks_cleaning = false;
	ThreadLoadLock::unlock();

	released_tokens.clear();
}

bool ResourceLoader::is_cleaning_tasks() {
	ThreadLoadLockGuard guard;
	return tasks_cleaning;
}
