#include "core/io/resource_importer.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/config_file.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_virtual_table.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"

#include <algorithm>
#include <iterator>

namespace {

const ScriptVirtualRow importer_virtuals[] = {
	{ "_get_build_dependencies", SCRIPT_VIRTUAL_PACKED_STRING_ARRAY, METHOD_FLAG_CONST, { { "path", SCRIPT_VIRTUAL_STRING } } },
};

// Whether a compressed texture format named by a ".import" feature key can
// be decompressed here, so that its file can stand in when the platform
// supports no listed format natively.
bool is_format_decompressable(const String &p_format) {
	if (p_format == "s3tc") {
		return Image::_image_decompress_bc_func != nullptr;
	}
	if (p_format == "bptc") {
		return Image::_image_decompress_bptc_func != nullptr;
	}
	if (p_format == "etc2") {
		return Image::_image_decompress_etc2_func != nullptr;
	}
	if (p_format == "astc") {
		return Image::_image_decompress_astc_func != nullptr;
	}
	return false;
}

// The ".import" file is read with the configuration-file reader: one call
// yields either a key with its value or a section header.
struct ImportFileReader {
	VariantParser::StreamFile stream;
	String assign;
	Variant value;
	VariantParser::TagRecord tag;
	int lines = 0;
	String error_text;

	Error next() {
		assign = String();
		tag.fields.clear();
		tag.name = String();
		return VariantParser::read_tag_or_assignment(&stream, lines, error_text, tag, assign, value, nullptr, true);
	}
};

} // namespace

// ResourceImporter.

void ResourceImporter::get_build_dependencies(const String &p_path, HashSet<String> *r_dependencies) {
	static const StringName name(importer_virtuals[0].name, true);
	Variant ret;
	if (!forward_script_virtual(this, _nrvirtual_get_build_dependencies, importer_virtuals[0], name, ret, p_path)) {
		return;
	}
	const PackedStringArray dependencies = ret;
	for (const String &dependency : dependencies) {
		r_dependencies->insert(dependency);
	}
}

void ResourceImporter::_bind_methods() {
	const StringName class_name = get_nrtype_static()->get_name();
	const StringName import_order = enum_qualified_name("ResourceImporter::ImportOrder");
	ClassDB::bind_integer_constant(class_name, import_order, "IMPORT_ORDER_DEFAULT", IMPORT_ORDER_DEFAULT);
	ClassDB::bind_integer_constant(class_name, import_order, "IMPORT_ORDER_SCENE", IMPORT_ORDER_SCENE);

	bind_script_virtuals(class_name, importer_virtuals, std::size(importer_virtuals));
}

// ResourceFormatImporter: reading ".import" files.

Error ResourceFormatImporter::_get_path_and_type(const String &p_path, ImportRecord &r_record, bool p_load, bool *r_valid) const {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		if (r_valid) {
			*r_valid = false;
		}
		return err;
	}
	if (r_valid) {
		*r_valid = true;
	}

	ImportFileReader reader;
	reader.stream.file = f;

	bool path_found = false;
	String decomp_path;
	bool decomp_path_found = false;

	while (true) {
		err = reader.next();
		if (err == ERR_FILE_EOF) {
			if (p_load && !path_found && decomp_path_found) {
				if (verbose_output_enabled()) {
					print_line_text(vformat("No natively supported texture format found for %s, using decompressable format %s.", p_path, decomp_path));
				}
				r_record.path = decomp_path;
			}
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, reader.lines, reader.error_text));
			return err;
		}

		const String &assign = reader.assign;
		const Variant &value = reader.value;
		if (!assign.is_empty()) {
			if (!path_found && assign.begins_with("path.") && r_record.path.is_empty()) {
				const String feature = assign.get_slicec('.', 1);
				if (OS::get_singleton() && OS::get_singleton()->has_feature(feature)) {
					r_record.path = value;
					path_found = true;
				} else if (p_load && !decomp_path_found && is_format_decompressable(feature)) {
					decomp_path = value;
					decomp_path_found = true;
				}
			} else if (!path_found && assign == "path") {
				r_record.path = value;
				path_found = true;
			} else if (assign == "type") {
				r_record.type = ClassDB::get_compatibility_remapped_class(value.operator String());
			} else if (assign == "importer") {
				r_record.importer = value;
			} else if (assign == "uid") {
				const ResourceUID *uids = ResourceUID::get_singleton();
				r_record.uid = uids ? uids->text_to_id(value) : ResourceUID::INVALID_ID;
			} else if (assign == "group_file") {
				r_record.group_file = value;
			} else if (assign == "metadata") {
				r_record.metadata = value;
			} else if (assign == "valid") {
				if (r_valid) {
					*r_valid = value;
				}
			}
		} else if (reader.tag.name != "remap") {
			break;
		}
	}

	if (p_load && !path_found && decomp_path_found) {
		if (verbose_output_enabled()) {
			print_line_text(vformat("No natively supported texture format found for %s, using decompressable format %s.", p_path, decomp_path));
		}
		r_record.path = decomp_path;
		return OK;
	}

	// The editor keeps a variant of some imported files for its own use.
	if (r_record.metadata.booleanize() && !r_record.path.is_empty()) {
		const Dictionary metadata = r_record.metadata;
		if (metadata.has("has_editor_variant")) {
			r_record.path = r_record.path.get_basename() + ".editor." + r_record.path.get_extension();
		}
	}

	if (r_record.type.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	if (!r_record.path.is_empty()) {
		return OK;
	}
	// Without a path the importer must be one that writes no file.
	if (r_record.importer.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	const Ref<ResourceImporter> importer = find_importer_named(r_record.importer);
	if (importer.is_null() || !importer->get_save_extension().is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

Ref<Resource> ResourceFormatImporter::load_imported(const String &p_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode, bool p_quiet) {
	ImportRecord record;
	const Error err = _get_path_and_type(p_path, record, true);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}

	// A quiet load leaves the error alone, so that the caller can reimport.
	if (p_quiet && !record.path.is_empty() && !FileAccess::exists(record.path)) {
		return Ref<Resource>();
	}

	Ref<Resource> res = ResourceLoader::_load(record.path, p_path, record.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
	if (res.is_valid()) {
		res->set_import_modified_time(res->get_modified_time());
		res->set_import_path(record.path);
	}
	return res;
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (startup_load_hook) {
		return startup_load_hook(this, p_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
	}
	return load_imported(p_path, r_error, p_use_sub_threads, r_progress, p_cache_mode, false);
}

// Queries.

bool ResourceFormatImporter::exists(const String &p_path) const {
	return FileAccess::exists(p_path + ".import");
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
	HashSet<String> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		List<String> local_extensions;
		importer->get_recognized_extensions(&local_extensions);
		for (const String &extension : local_extensions) {
			if (!found.has(extension)) {
				p_extensions->push_back(extension);
				found.insert(extension);
			}
		}
	}
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}

	HashSet<String> found;
	for (const Ref<ResourceImporter> &importer : importers) {
		const String resource_type = importer->get_resource_type();
		if (resource_type.is_empty() || !ClassDB::is_parent_class(resource_type, p_type)) {
			continue;
		}
		List<String> local_extensions;
		importer->get_recognized_extensions(&local_extensions);
		for (const String &extension : local_extensions) {
			if (!found.has(extension)) {
				p_extensions->push_back(extension);
				found.insert(extension);
			}
		}
	}
}

bool ResourceFormatImporter::recognize_path(const String &p_path, const String &) const {
	return FileAccess::exists(p_path + ".import");
}

bool ResourceFormatImporter::handles_type(const String &p_type) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		const String resource_type = importer->get_resource_type();
		if (!resource_type.is_empty() && ClassDB::is_parent_class(resource_type, p_type)) {
			return true;
		}
	}
	return false;
}

void ResourceFormatImporter::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return;
	}
	ResourceLoader::get_classes_used(record.path, r_classes);
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return String();
	}
	return record.type;
}

String ResourceFormatImporter::get_resource_script_class(const String &p_path) const {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return String();
	}
	return ResourceLoader::get_resource_script_class(record.path);
}

int64_t ResourceFormatImporter::get_resource_uid(const String &p_path) const {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return ResourceUID::INVALID_ID;
	}
	return record.uid;
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return;
	}
	ResourceLoader::get_dependencies(record.path, p_dependencies, p_add_types);
}

bool ResourceFormatImporter::is_import_valid(const String &p_path) const {
	bool valid = true;
	ImportRecord record;
	_get_path_and_type(p_path, record, false, &valid);
	return valid;
}

int ResourceFormatImporter::get_import_order(const String &p_path) const {
	Ref<ResourceImporter> importer;
	if (FileAccess::exists(p_path + ".import")) {
		ImportRecord record;
		if (_get_path_and_type(p_path, record, false) == OK) {
			importer = find_importer_named(record.importer);
		}
	} else {
		importer = find_importer_for_file(p_path);
	}
	return importer.is_valid() ? importer->get_import_order() : 0;
}

String ResourceFormatImporter::get_import_group_file(const String &p_path) const {
	bool valid = true;
	ImportRecord record;
	_get_path_and_type(p_path, record, false, &valid);
	return valid ? record.group_file : String();
}

Variant ResourceFormatImporter::get_import_metadata(const String &p_path) const {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return Variant();
	}
	return record.metadata;
}

// The registry.

void ResourceFormatImporter::add_importer(const Ref<ResourceImporter> &p_importer, bool p_first_priority) {
	ERR_FAIL_COND(p_importer.is_null());
	if (p_first_priority) {
		importers.insert(0, p_importer);
	} else {
		importers.push_back(p_importer);
	}
}

Ref<ResourceImporter> ResourceFormatImporter::find_importer_named(const String &p_name) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer->get_importer_name() == p_name) {
			return importer;
		}
	}
	return Ref<ResourceImporter>();
}

namespace {

// Extensions match at the end of the path, whatever the case, with no dot
// required before them.
bool importer_matches(const Ref<ResourceImporter> &p_importer, const String &p_path) {
	List<String> extensions;
	p_importer->get_recognized_extensions(&extensions);
	for (const String &extension : extensions) {
		if (p_path.length() >= extension.length() && p_path.right(extension.length()).nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

} // namespace

Ref<ResourceImporter> ResourceFormatImporter::find_importer_for_file(const String &p_path) const {
	Ref<ResourceImporter> best;
	float best_priority = 0.0f;
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer_matches(importer, p_path) && importer->get_priority() > best_priority) {
			best = importer;
			best_priority = importer->get_priority();
		}
	}
	return best;
}

void ResourceFormatImporter::list_importers_for_file(const String &p_path, List<Ref<ResourceImporter>> *r_importers) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer_matches(importer, p_path)) {
			r_importers->push_back(importer);
		}
	}
}

void ResourceFormatImporter::list_importers(List<Ref<ResourceImporter>> *r_importers) const {
	for (const Ref<ResourceImporter> &importer : importers) {
		r_importers->push_back(importer);
	}
}

// Editor-side questions.

String ResourceFormatImporter::make_import_base_path(const String &p_for_file) const {
	return ProjectSettings::get_singleton()->get_imported_dir().path_join(p_for_file.get_file() + "-" + p_for_file.md5_text());
}

String ResourceFormatImporter::get_imported_resource_path(const String &p_path) const {
	ImportRecord record;
	if (_get_path_and_type(p_path, record, false) != OK) {
		return String();
	}
	return record.path;
}

void ResourceFormatImporter::get_internal_resource_path_list(const String &p_path, List<String> *r_paths) const {
	Error err;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		return;
	}

	ImportFileReader reader;
	reader.stream.file = f;
	while (true) {
		err = reader.next();
		if (err == ERR_FILE_EOF) {
			return;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::get_internal_resource_path_list - %s.import:%d error: %s.", p_path, reader.lines, reader.error_text));
			return;
		}
		if (!reader.assign.is_empty()) {
			if (reader.assign.begins_with("path.") || reader.assign == "path") {
				r_paths->push_back(reader.value);
			}
		} else if (reader.tag.name != "remap") {
			return;
		}
	}
}

Error ResourceFormatImporter::get_import_scheduling_info(const String &p_path, int &r_order, bool &r_can_threads, String &r_importer) const {
	r_order = 0;
	r_importer = String();
	r_can_threads = false;

	Ref<ResourceImporter> importer;
	if (FileAccess::exists(p_path + ".import")) {
		ImportRecord record;
		if (_get_path_and_type(p_path, record, false) == OK) {
			importer = find_importer_named(record.importer);
		}
	} else {
		importer = find_importer_for_file(p_path);
	}
	if (importer.is_null()) {
		return ERR_INVALID_PARAMETER;
	}

	r_order = importer->get_import_order();
	r_importer = importer->get_importer_name();
	r_can_threads = importer->can_import_threaded();
	return OK;
}

Error ResourceFormatImporter::get_import_summary(const String &p_path, StringName &r_type, int64_t &r_uid, String &r_group_file) const {
	ImportRecord record;
	const Error err = _get_path_and_type(p_path, record, false);
	if (err != OK) {
		r_type = StringName();
		r_uid = ResourceUID::INVALID_ID;
		r_group_file = String();
		return err;
	}
	r_type = record.type;
	r_uid = record.uid;
	r_group_file = record.group_file;
	return OK;
}

void ResourceFormatImporter::collect_build_dependencies(const String &p_path, HashSet<String> *r_dependencies) const {
	if (!exists(p_path)) {
		return;
	}
	List<Ref<ResourceImporter>> found;
	list_importers_for_file(p_path, &found);
	for (const Ref<ResourceImporter> &importer : found) {
		importer->get_build_dependencies(p_path, r_dependencies);
	}
}

bool ResourceFormatImporter::check_import_settings(const String &p_path) const {
	bool valid = true;
	ImportRecord record;
	_get_path_and_type(p_path, record, false, &valid);
	if (!valid) {
		return false;
	}

	const Dictionary metadata = record.metadata;
	for (const Ref<ResourceImporter> &importer : importers) {
		if (importer->get_importer_name() == record.importer && !importer->are_import_settings_valid(p_path, metadata)) {
			return false;
		}
	}
	return true;
}

String ResourceFormatImporter::compute_import_settings_hash() const {
	Vector<Ref<ResourceImporter>> sorted = importers;
	Ref<ResourceImporter> *w = sorted.ptrw();
	std::sort(w, w + sorted.size(), [](const Ref<ResourceImporter> &p_a, const Ref<ResourceImporter> &p_b) {
		return p_a->get_importer_name() < p_b->get_importer_name();
	});

	String fingerprint;
	for (const Ref<ResourceImporter> &importer : sorted) {
		fingerprint += ":" + importer->get_importer_name() + ":" + importer->get_settings_fingerprint();
	}
	return fingerprint.md5_text();
}

ResourceFormatImporter::ResourceFormatImporter() {
	singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// ResourceFormatImporterSaver.

Error ResourceFormatImporterSaver::set_uid(const String &p_path, int64_t p_uid) {
	Ref<ConfigFile> config;
	config.instantiate();
	const Error err = config->load(p_path + ".import");
	if (err != OK) {
		return err;
	}
	const ResourceUID *uids = ResourceUID::get_singleton();
	ERR_FAIL_NULL_V(uids, ERR_UNCONFIGURED);
	config->set_value("remap", "uid", uids->id_to_text(p_uid));
	// The save's own result is not passed on.
	config->save(p_path + ".import");
	return OK;
}
