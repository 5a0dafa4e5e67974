#pragma once

#include "core/io/dir_access.h"

#include <dirent.h>

// Folders of the platform file system through the POSIX calls. The access's
// current folder is its own: the process's working folder changes only for a
// moment inside change_dir.
class DirAccessUnix : public DirAccess {
	NRCLASS(DirAccessUnix, DirAccess);

	DIR *dir_stream = nullptr;
	bool _cisdir = false;
	bool _cishidden = false;
	// An absolute file-system path.
	String current_dir;

	// A relative path joined with the current folder, then fixed.
	String _resolve(const String &p_path) const;
	Vector<String> build_drive_list() const;

protected:
	String fix_path(const String &p_path) const override;
	virtual String fix_unicode_name(const char *p_name) const;
	virtual bool is_hidden(const String &p_name);

public:
	Error list_dir_begin() override;
	String get_next() override;
	bool current_is_dir() const override;
	bool current_is_hidden() const override;
	void list_dir_end() override;

	int get_drive_count() override;
	String get_drive(int p_drive) override;
	int get_current_drive() override;
	bool drives_are_shortcuts() override;

	Error change_dir(const String &p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(const String &p_dir) override;

	bool file_exists(const String &p_file) override;
	bool dir_exists(const String &p_dir) override;
	bool is_readable(const String &p_dir) override;
	bool is_writable(const String &p_dir) override;
	uint64_t get_space_left() override;

	Error rename(const String &p_from, const String &p_to) override;
	Error remove(const String &p_name) override;

	bool is_link(const String &p_file) override;
	String read_link(const String &p_file) override;
	Error create_link(const String &p_source, const String &p_target) override;

	String get_filesystem_type() const override;
	bool is_case_sensitive(const String &p_path) const override;
	bool is_equivalent(const String &p_path_a, const String &p_path_b) const override;

	DirAccessUnix();
	~DirAccessUnix() override;
};
