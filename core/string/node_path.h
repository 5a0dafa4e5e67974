#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <atomic>

// A pre-parsed path through the node tree: node names, then property
// subnames, and whether it starts at the root. Its text form is
// "/root/Player:position:x". Values share one reference-counted record;
// comparing and hashing work on interned names and never touch text.
class NodePath {
	struct Data;

	Data *data = nullptr;

	void unref();
	// Fills the hash cache, unless another path sharing the record did first.
	void update_hash() const;
	// Gives this path a record that no other path shares.
	void _make_unique();

public:
	bool is_empty() const { return data == nullptr; }
	bool is_absolute() const;

	int get_name_count() const;
	StringName get_name(int p_idx) const;
	int get_subname_count() const;
	StringName get_subname(int p_idx) const;
	int get_total_name_count() const;
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	NodePath slice(int p_begin, int p_end = INT32_MAX) const;
	NodePath rel_path_to(const NodePath &p_np) const;
	NodePath get_as_property_path() const;

	void prepend_period();
	void simplify();
	NodePath simplified() const;

	uint32_t hash() const;

	operator String() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }
	NodePath &operator=(const NodePath &p_path);

	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath(const NodePath &p_path);
	NodePath(const String &p_path);
	NodePath() = default;
	~NodePath();
};
