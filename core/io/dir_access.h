#pragma once

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

// A directory tree with a current folder: listing, entering, creating,
// copying, renaming and removing files and folders, and symbolic links.
// Back ends supply the primitive operations; recursive creation, copies,
// recursive erasing, temporary folders and sorted listings are built here.
class DirAccess : public RefCounted {
	NRCLASS(DirAccess, RefCounted);

public:
	enum AccessType : int32_t {
		ACCESS_RESOURCES,
		ACCESS_USERDATA,
		ACCESS_FILESYSTEM,
		ACCESS_MAX
	};

	typedef Ref<DirAccess> (*CreateFunc)();

private:
	AccessType _access_type = ACCESS_FILESYSTEM;
	bool include_navigational = false;
	bool include_hidden = false;
	bool _is_temp = false;
	bool _temp_keep_after_free = false;
	String _temp_path;

	static inline CreateFunc create_func[ACCESS_MAX] = {};

	template <typename T>
	static Ref<DirAccess> _create_builtin() {
		return memnew(T);
	}

	void _delete_temp();
	Error _copy_dir(Ref<DirAccess> &p_target_da, const String &p_to, int p_chmod_flags, bool p_copy_links);
	Vector<String> _get_contents(bool p_directories);

protected:
	// "res://", "user://" or empty, by access type.
	virtual String _get_root_string() const;
	// The absolute folder at which the access type is rooted.
	String _get_root_path() const;

	// Turns a "res://" or "user://" path into a file-system path.
	virtual String fix_path(const String &p_path) const;

public:
	// Raw listing: every entry, "." and ".." and hidden ones included; the
	// empty name once the listing is exhausted (which ends it).
	virtual Error list_dir_begin() = 0;
	virtual String get_next() = 0;
	virtual bool current_is_dir() const = 0;
	virtual bool current_is_hidden() const = 0;
	virtual void list_dir_end() = 0;

	virtual int get_drive_count() = 0;
	virtual String get_drive(int p_drive) = 0;
	virtual String get_drive_label([[maybe_unused]] int p_drive) { return String(); }
	virtual int get_current_drive();
	virtual bool drives_are_shortcuts() { return false; }

	virtual Error change_dir(const String &p_dir) = 0;
	virtual String get_current_dir(bool p_include_drive = true) const = 0;
	virtual Error make_dir(const String &p_dir) = 0;
	virtual Error make_dir_recursive(const String &p_dir);
	// Empties the current folder, which itself stays.
	virtual Error erase_contents_recursive();

	virtual bool file_exists(const String &p_file) = 0;
	virtual bool dir_exists(const String &p_dir) = 0;
	virtual bool is_readable([[maybe_unused]] const String &p_dir) { return true; }
	virtual bool is_writable([[maybe_unused]] const String &p_dir) { return true; }
	virtual uint64_t get_space_left() = 0;

	// Copies one file; both are FileAccess paths, not joined with the
	// current folder.
	virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	virtual Error rename(const String &p_from, const String &p_to) = 0;
	// A file or an empty folder.
	virtual Error remove(const String &p_name) = 0;

	virtual bool is_link(const String &p_file) = 0;
	virtual String read_link(const String &p_file) = 0;
	virtual Error create_link(const String &p_source, const String &p_target) = 0;

	virtual String get_filesystem_type() const = 0;
	virtual bool is_case_sensitive([[maybe_unused]] const String &p_path) const { return true; }
	virtual bool is_bundle([[maybe_unused]] const String &p_file) const { return false; }
	virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const { return p_path_a == p_path_b; }

	// Copies the folder tree p_from into p_to.
	Error copy_dir(const String &p_from, String p_to, int p_chmod_flags = -1, bool p_copy_links = false);

	// Sorted names of the current folder's files, or folders.
	Vector<String> get_files();
	Vector<String> get_directories();
	static Vector<String> get_files_at(const String &p_path);
	static Vector<String> get_directories_at(const String &p_path);

	// The listing filtered by include_navigational and include_hidden.
	String _get_next();

	void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
	bool get_include_navigational() const { return include_navigational; }
	void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
	bool get_include_hidden() const { return include_hidden; }

	AccessType get_access_type() const { return _access_type; }

	// Factory.
	static Ref<DirAccess> create(AccessType p_access);
	static Ref<DirAccess> create_for_path(const String &p_path);
	static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
	static bool exists(const String &p_dir);
	static String get_full_path(const String &p_path, AccessType p_access);

	template <typename T>
	static void make_default(AccessType p_access) {
		create_func[p_access] = _create_builtin<T>;
	}

	// A new, uniquely named folder in the OS temporary folder, with an access
	// standing in it. The folder goes with the access unless p_keep is set.
	static Ref<DirAccess> create_temp(const String &p_prefix = "", bool p_keep = false, Error *r_error = nullptr);

	// One-off operations on absolute or virtual paths.
	static Error make_dir_absolute(const String &p_dir);
	static Error make_dir_recursive_absolute(const String &p_dir);
	static bool dir_exists_absolute(const String &p_dir);
	static Error remove_absolute(const String &p_path);
	static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
	static Error rename_absolute(const String &p_from, const String &p_to);

	DirAccess() {}
	~DirAccess() override;
};
