#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable_bind.h"

#include <chrono>
#include <utility>

namespace {

// Same-named actions that follow each other closer than this are merged.
constexpr uint64_t MERGE_WINDOW_MSEC = 800;

// Milliseconds since start-up, on a clock that never goes back; the OS layer
// offers no tick count of its own yet.
const std::chrono::steady_clock::time_point engine_start = std::chrono::steady_clock::now();

uint64_t ticks_msec() {
	const auto elapsed = std::chrono::steady_clock::now() - engine_start;
	return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

// Reverses the list in place by swapping values from both ends, so that no
// record is relinked.
template <typename T>
void reverse_values(List<T> &p_list) {
	typename List<T>::Element *front = p_list.front();
	typename List<T>::Element *back = p_list.back();
	for (int i = 0; i < p_list.size() / 2; i++) {
		std::swap(front->get(), back->get());
		front = front->next();
		back = back->prev();
	}
}

} // namespace

void UndoRedo::HistoryOperation::release_reference() {
	if (kind != OP_REFERENCE) {
		return;
	}
	if (ref.is_valid()) {
		ref.unref();
		return;
	}
	Object *target = ObjectDB::get_instance(object);
	if (target) {
		memdelete(target);
	}
}

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_backward_undo_ops) {
	const uint64_t ticks = ticks_msec();

	if (action_level == 0) {
		_drop_redo_actions();

		bool merge = false;
		if (p_mode != MERGE_DISABLE && !actions.is_empty()) {
			const HistoryAction &last = actions[actions.size() - 1];
			merge = last.name == p_name && last.backward_undo_ops == p_backward_undo_ops && ticks < last.last_tick + MERGE_WINDOW_MSEC;
		}

		if (merge) {
			current_action = actions.size() - 2;
			HistoryAction &last = actions.ptrw()[actions.size() - 1];

			if (p_mode == MERGE_ENDS) {
				// Only the newest do side survives: the state it leads to
				// replaces the one the previous do side led to.
				List<HistoryOperation>::Element *E = last.do_ops.front();
				while (E) {
					List<HistoryOperation>::Element *next = E->next();
					if (!E->get().force_keep_in_merge_ends) {
						E->get().release_reference();
						last.do_ops.erase(E);
					}
					E = next;
				}
				merged_do_count = 0;
			} else if (p_mode == MERGE_ALL) {
				merged_do_count = last.do_ops.size();
			} else {
				merged_do_count = 0;
			}

			last.last_tick = ticks;
			if (last.backward_undo_ops) {
				// Back to recording order, so that new undo operations go last.
				reverse_values(last.undo_ops);
			}
			merge_mode = p_mode;
			merging = true;
		} else {
			HistoryAction new_action;
			new_action.name = p_name;
			new_action.last_tick = ticks;
			new_action.backward_undo_ops = p_backward_undo_ops;
			actions.push_back(new_action);
			// A fresh action records its whole undo side whatever mode was
			// asked for: dropping undo operations is only sound for a merge.
			merge_mode = MERGE_DISABLE;
			merging = false;
			merged_do_count = 0;
		}
	}

	action_level++;
	force_keep_in_merge_ends = false;
}

UndoRedo::HistoryOperation UndoRedo::_make_operation(HistoryOperation::Kind p_kind, Object *p_target) {
	HistoryOperation op;
	op.kind = p_kind;
	if (p_target) {
		op.object = p_target->get_instance_id();
		if (p_target->is_ref_counted()) {
			op.ref = static_cast<RefCounted *>(p_target);
		}
	}
	return op;
}

UndoRedo::HistoryOperation UndoRedo::_make_method_operation(const Callable &p_callable, ObjectID p_object_id, Object *p_target) {
	HistoryOperation op = _make_operation(HistoryOperation::OP_METHOD, p_target);
	// A custom callable may name a target without it being found here.
	op.object = p_object_id;
	op.callable = p_callable;
	op.name = p_callable.get_method();
	if (op.name == StringName()) {
		op.name = StringName(String(p_callable));
	}
	return op;
}

bool UndoRedo::_skips_undo_operation() const {
	// Merging at the ends keeps the first action's undo side, which already
	// leads back to the state before the whole chain.
	return !force_keep_in_merge_ends && merge_mode == MERGE_ENDS;
}

void UndoRedo::_record(HistoryOperation &p_op, bool p_undo) {
	p_op.force_keep_in_merge_ends = p_undo ? force_keep_in_merge_ends : false;
	HistoryAction &action = actions.ptrw()[current_action + 1];
	(p_undo ? action.undo_ops : action.do_ops).push_back(p_op);
}

void UndoRedo::add_do_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	const ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);

	HistoryOperation op = _make_method_operation(p_callable, object_id, object);
	_record(op, false);
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	if (_skips_undo_operation()) {
		return;
	}

	const ObjectID object_id = p_callable.get_object_id();
	Object *object = ObjectDB::get_instance(object_id);
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);

	HistoryOperation op = _make_method_operation(p_callable, object_id, object);
	_record(op, true);
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	HistoryOperation op = _make_operation(HistoryOperation::OP_PROPERTY, p_object);
	op.name = p_property;
	op.value = p_value;
	_record(op, false);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	if (_skips_undo_operation()) {
		return;
	}

	HistoryOperation op = _make_operation(HistoryOperation::OP_PROPERTY, p_object);
	op.name = p_property;
	op.value = p_value;
	_record(op, true);
}

void UndoRedo::add_do_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	HistoryOperation op = _make_operation(HistoryOperation::OP_REFERENCE, p_object);
	_record(op, false);
}

void UndoRedo::add_undo_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());

	if (_skips_undo_operation()) {
		return;
	}

	HistoryOperation op = _make_operation(HistoryOperation::OP_REFERENCE, p_object);
	_record(op, true);
}

void UndoRedo::start_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = false;
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return;
	}

	const bool was_merging = merging;
	if (merging) {
		// The redo below counts the merged action as a new version; a merge
		// changes what the last entry does but is no new entry.
		version--;
		merging = false;
	}

	HistoryAction &last = actions.ptrw()[actions.size() - 1];
	if (last.backward_undo_ops) {
		reverse_values(last.undo_ops);
	}

	committing++;
	_redo(p_execute);
	committing--;

	if (max_steps > 0) {
		while (actions.size() > max_steps) {
			_drop_oldest_action();
		}
	}

	if (!was_merging && commit_notify && !actions.is_empty()) {
		commit_notify(commit_notify_ud, actions[actions.size() - 1].name);
	}
}

bool UndoRedo::is_committing_action() const {
	return committing > 0;
}

void UndoRedo::_process_operation_list(List<HistoryOperation>::Element *p_op, bool p_execute) {
	LocalVector<const Variant *> argptrs;
	argptrs.reserve(16);

	for (List<HistoryOperation>::Element *E = p_op; E; E = E->next()) {
		HistoryOperation &op = E->get();
		Object *obj = ObjectDB::get_instance(op.object);
		if (!obj) {
			// Freed since it was recorded, or a callable without a target.
			continue;
		}

		switch (op.kind) {
			case HistoryOperation::OP_METHOD: {
				if (p_execute) {
					Callable::CallError ce;
					Variant ret;
					op.callable.callp(nullptr, 0, ret, ce);
					if (ce.error != Callable::CallError::CALL_OK) {
						ERR_PRINT(vformat("Error calling UndoRedo method operation '%s': %s.", String(op.name), Variant::call_error_text(obj, op.name, nullptr, 0, ce)));
					}
				}
				if (method_notify) {
					Vector<Variant> binds;
					if (op.callable.is_custom() && dynamic_cast<CallableCustomBind *>(op.callable.get_custom())) {
						op.callable.get_custom()->get_bound_arguments(binds);
					}
					if (!binds.is_empty()) {
						argptrs.resize(binds.size());
						for (int i = 0; i < binds.size(); i++) {
							argptrs[i] = &binds[i];
						}
						method_notify(method_notify_ud, obj, op.name, argptrs.ptr(), (int)argptrs.size());
					} else {
						method_notify(method_notify_ud, obj, op.name, nullptr, 0);
					}
				}
			} break;
			case HistoryOperation::OP_PROPERTY: {
				if (p_execute) {
					obj->set(op.name, op.value);
				}
				if (property_notify) {
					property_notify(property_notify_ud, obj, op.name, op.value);
				}
			} break;
			case HistoryOperation::OP_REFERENCE: {
			} break;
		}
	}
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);
	if ((current_action + 1) >= actions.size()) {
		return false;
	}

	current_action++;
	List<HistoryOperation>::Element *start = actions.ptrw()[current_action].do_ops.front();
	// The operations that ran when the action was first committed.
	for (; merged_do_count > 0; merged_do_count--) {
		if (start) {
			start = start->next();
		}
	}

	_process_operation_list(start, p_execute);
	version++;
	_emit_version_changed();
	return true;
}

void UndoRedo::_emit_version_changed() {
	emit_signalp(StringName("version_changed"), nullptr, 0);
}

bool UndoRedo::redo() {
	return _redo(true);
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	if (current_action < 0) {
		return false;
	}

	_process_operation_list(actions.ptrw()[current_action].undo_ops.front(), true);
	current_action--;
	version--;
	_emit_version_changed();
	return true;
}

void UndoRedo::_drop_redo_actions() {
	if (current_action == actions.size() - 1) {
		return;
	}

	for (int i = current_action + 1; i < actions.size(); i++) {
		for (HistoryOperation &op : actions.ptrw()[i].do_ops) {
			op.release_reference();
		}
	}
	actions.resize(current_action + 1);
}

void UndoRedo::_drop_oldest_action() {
	_drop_redo_actions();
	if (actions.is_empty()) {
		return;
	}

	for (HistoryOperation &op : actions.ptrw()[0].undo_ops) {
		op.release_reference();
	}
	actions.remove_at(0);
	if (current_action >= 0) {
		current_action--;
	}
}

void UndoRedo::clear_history(bool p_increase_version) {
	ERR_FAIL_COND(action_level > 0);
	_drop_redo_actions();
	while (!actions.is_empty()) {
		_drop_oldest_action();
	}
	if (p_increase_version) {
		version++;
		_emit_version_changed();
	}
}

int UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return actions.size();
}

int UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), "");
	return actions[p_id].name;
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, "");
	if (current_action < 0) {
		return "";
	}
	return actions[current_action].name;
}

bool UndoRedo::has_undo() const {
	return current_action >= 0;
}

bool UndoRedo::has_redo() const {
	return (current_action + 1) < actions.size();
}

uint64_t UndoRedo::get_version() const {
	return version;
}

void UndoRedo::set_max_steps(int p_max_steps) {
	max_steps = p_max_steps;
}

int UndoRedo::get_max_steps() const {
	return max_steps;
}

void UndoRedo::set_commit_notify(CommitNotify p_callback, void *p_ud) {
	commit_notify = p_callback;
	commit_notify_ud = p_ud;
}

void UndoRedo::set_method_notify(MethodNotify p_callback, void *p_ud) {
	method_notify = p_callback;
	method_notify_ud = p_ud;
}

void UndoRedo::set_property_notify(PropertyNotify p_callback, void *p_ud) {
	property_notify = p_callback;
	property_notify_ud = p_ud;
}

int UndoRedo::get_action_level() const {
	return action_level;
}

bool UndoRedo::is_merging() const {
	return merging;
}

void UndoRedo::_bind_methods() {
	ClassDB::bind_method(make_method_definition("create_action", "name", "merge_mode", "backward_undo_ops"), &UndoRedo::create_action, MERGE_DISABLE, false);
	ClassDB::bind_method(make_method_definition("commit_action", "execute"), &UndoRedo::commit_action, true);
	ClassDB::bind_method(make_method_definition("is_committing_action"), &UndoRedo::is_committing_action);

	ClassDB::bind_method(make_method_definition("add_do_method", "callable"), &UndoRedo::add_do_method);
	ClassDB::bind_method(make_method_definition("add_undo_method", "callable"), &UndoRedo::add_undo_method);
	ClassDB::bind_method(make_method_definition("add_do_property", "object", "property", "value"), &UndoRedo::add_do_property);
	ClassDB::bind_method(make_method_definition("add_undo_property", "object", "property", "value"), &UndoRedo::add_undo_property);
	ClassDB::bind_method(make_method_definition("add_do_reference", "object"), &UndoRedo::add_do_reference);
	ClassDB::bind_method(make_method_definition("add_undo_reference", "object"), &UndoRedo::add_undo_reference);

	ClassDB::bind_method(make_method_definition("start_force_keep_in_merge_ends"), &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method(make_method_definition("end_force_keep_in_merge_ends"), &UndoRedo::end_force_keep_in_merge_ends);

	ClassDB::bind_method(make_method_definition("get_history_count"), &UndoRedo::get_history_count);
	ClassDB::bind_method(make_method_definition("get_current_action"), &UndoRedo::get_current_action);
	ClassDB::bind_method(make_method_definition("get_action_name", "id"), &UndoRedo::get_action_name);
	ClassDB::bind_method(make_method_definition("clear_history", "increase_version"), &UndoRedo::clear_history, true);

	ClassDB::bind_method(make_method_definition("get_current_action_name"), &UndoRedo::get_current_action_name);
	ClassDB::bind_method(make_method_definition("has_undo"), &UndoRedo::has_undo);
	ClassDB::bind_method(make_method_definition("has_redo"), &UndoRedo::has_redo);
	ClassDB::bind_method(make_method_definition("get_version"), &UndoRedo::get_version);
	ClassDB::bind_method(make_method_definition("set_max_steps", "max_steps"), &UndoRedo::set_max_steps);
	ClassDB::bind_method(make_method_definition("get_max_steps"), &UndoRedo::get_max_steps);
	ClassDB::bind_method(make_method_definition("redo"), &UndoRedo::redo);
	ClassDB::bind_method(make_method_definition("undo"), &UndoRedo::undo);

	ClassDB::add_property(StringName("UndoRedo"), PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");

	ClassDB::add_signal(StringName("UndoRedo"), MethodInfo("version_changed"));

	ClassDB::bind_integer_constant(StringName("UndoRedo"), "MergeMode", "MERGE_DISABLE", MERGE_DISABLE);
	ClassDB::bind_integer_constant(StringName("UndoRedo"), "MergeMode", "MERGE_ENDS", MERGE_ENDS);
	ClassDB::bind_integer_constant(StringName("UndoRedo"), "MergeMode", "MERGE_ALL", MERGE_ALL);
}

UndoRedo::~UndoRedo() {
	clear_history();
}
