#pragma once

#include "core/object/method_bind_common.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

// A linear history of named actions. Each action is a list of do operations
// and a list of undo operations (method calls, property sets and held
// objects), recorded between create_action and commit_action. Consecutive
// actions of the same name may be merged into one entry while they follow
// each other closely. One instance is used from one thread at a time.
class UndoRedo : public Object {
	NRCLASS(UndoRedo, Object);

public:
	enum MergeMode {
		MERGE_DISABLE,
		MERGE_ENDS,
		MERGE_ALL,
	};

	// Set from native code only; a null callback switches a notification off.
	typedef void (*CommitNotify)(void *p_ud, const String &p_name);
	typedef void (*MethodNotify)(void *p_ud, Object *p_base, const StringName &p_name, const Variant **p_args, int p_argcount);
	typedef void (*PropertyNotify)(void *p_ud, Object *p_base, const StringName &p_property, const Variant &p_value);

private:
	struct HistoryOperation {
		enum Kind : int32_t {
			OP_METHOD,
			OP_PROPERTY,
			OP_REFERENCE,
		};

		Kind kind = OP_METHOD;
		bool force_keep_in_merge_ends = false;
		// Keeps a reference-counted target alive while the operation exists.
		Ref<RefCounted> ref;
		ObjectID object;
		StringName name;
		Callable callable;
		Variant value;

		// Frees the object a reference operation holds: the side of the
		// history that could bring the object back is being lost.
		void release_reference();
	};

	struct HistoryAction {
		String name;
		List<HistoryOperation> do_ops;
		List<HistoryOperation> undo_ops;
		uint64_t last_tick = 0;
		bool backward_undo_ops = false;
	};

	Vector<HistoryAction> actions;
	int current_action = -1;
	bool force_keep_in_merge_ends = false;
	int action_level = 0;
	int max_steps = 0;
	MergeMode merge_mode = MERGE_DISABLE;
	bool merging = false;
	uint64_t version = 1;
	int merged_do_count = 0;

	CommitNotify commit_notify = nullptr;
	void *commit_notify_ud = nullptr;
	void *method_notify_ud = nullptr;
	void *property_notify_ud = nullptr;
	MethodNotify method_notify = nullptr;
	PropertyNotify property_notify = nullptr;

	int committing = 0;

	static HistoryOperation _make_operation(HistoryOperation::Kind p_kind, Object *p_target);
	static HistoryOperation _make_method_operation(const Callable &p_callable, ObjectID p_object_id, Object *p_target);
	bool _skips_undo_operation() const;
	// Appends to the action being built.
	void _record(HistoryOperation &p_op, bool p_undo);

	bool _redo(bool p_execute);
	void _process_operation_list(List<HistoryOperation>::Element *p_op, bool p_execute);
	void _drop_redo_actions();
	void _drop_oldest_action();
	void _emit_version_changed();

protected:
	static void _bind_methods();

public:
	void create_action(const String &p_name, MergeMode p_mode = MERGE_DISABLE, bool p_backward_undo_ops = false);
	void commit_action(bool p_execute = true);
	bool is_committing_action() const;

	void add_do_method(const Callable &p_callable);
	void add_undo_method(const Callable &p_callable);
	void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_do_reference(Object *p_object);
	void add_undo_reference(Object *p_object);

	void start_force_keep_in_merge_ends();
	void end_force_keep_in_merge_ends();

	int get_history_count();
	int get_current_action();
	String get_action_name(int p_id);
	void clear_history(bool p_increase_version = true);

	String get_current_action_name() const;
	bool has_undo() const;
	bool has_redo() const;
	uint64_t get_version() const;
	void set_max_steps(int p_max_steps);
	int get_max_steps() const;

	bool redo();
	bool undo();

	void set_commit_notify(CommitNotify p_callback, void *p_ud);
	void set_method_notify(MethodNotify p_callback, void *p_ud);
	void set_property_notify(PropertyNotify p_callback, void *p_ud);

	int get_action_level() const;
	bool is_merging() const;

	UndoRedo() {}
	~UndoRedo() override;
};

DECLARE_ENUM_TYPE(UndoRedo::MergeMode)
