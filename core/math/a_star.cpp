#include "core/math/a_star.h"

#include "core/extension/nrextension_class.h"
#include "core/math/geometry_3d.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

uint32_t AStar3D::Segment::hash(const Segment &p_segment) {
	const uint64_t low = hash_mix64_to_32((uint64_t)p_segment.low_id);
	const uint64_t high = hash_mix64_to_32((uint64_t)p_segment.high_id);
	return hash_mix64_to_32((low << 32) | high);
}

AStar3D::Segment::Segment(int64_t p_from, int64_t p_to) {
	if (p_from < p_to) {
		low_id = p_from;
		high_id = p_to;
		direction = LINK_LOW_TO_HIGH;
	} else {
		low_id = p_to;
		high_id = p_from;
		direction = LINK_HIGH_TO_LOW;
	}
}

AStar3D::Point *AStar3D::_find_point(int64_t p_id) const {
	Point *const *entry = point_table.getptr(p_id);
	return entry ? *entry : nullptr;
}

int64_t AStar3D::get_available_point_id() const {
	if (point_table.is_empty() || !point_table.has(free_id_hint)) {
		return free_id_hint;
	}
	int64_t id = free_id_hint;
	while (point_table.has(id)) {
		id++;
	}
	free_id_hint = id;
	return id;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_position, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(p_id < 0, vformat("Can't add a point with negative id: %d.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't add a point with weight scale less than 0.0: %f.", p_weight_scale));

	Point *existing = _find_point(p_id);
	if (existing) {
		// Links and the disabled state stay.
		existing->position = p_position;
		existing->weight_scale = p_weight_scale;
		return;
	}
	Point *point = memnew(Point);
	point->id = p_id;
	point->position = p_position;
	point->weight_scale = p_weight_scale;
	point->enabled = true;
	point_table.insert_new(p_id, point);
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	const Point *point_entry = _find_point(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, Vector3(), vformat("Can't get point's position. Point with id: %d doesn't exist.", p_id));
	return point_entry->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_position) {
	Point *point_entry = _find_point(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's position. Point with id: %d doesn't exist.", p_id));
	point_entry->position = p_position;
}

real_t AStar3D::get_point_weight_scale(int64_t p_id) const {
	const Point *point_entry = _find_point(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, 0, vformat("Can't get point's weight scale. Point with id: %d doesn't exist.", p_id));
	return point_entry->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	Point *point_entry = _find_point(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's weight scale. Point with id: %d doesn't exist.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	point_entry->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
	Point *point_entry = _find_point(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't remove point. Point with id: %d doesn't exist.", p_id));

	// Every link that touches the point goes, whatever its direction.
	for (const KeyValue<int64_t, Point *> &E : point_entry->out_neighbors) {
		segment_table.erase(Segment(p_id, E.key));
		E.value->out_neighbors.erase(p_id);
		E.value->in_only_neighbors.erase(p_id);
	}
	for (const KeyValue<int64_t, Point *> &E : point_entry->in_only_neighbors) {
		segment_table.erase(Segment(p_id, E.key));
		E.value->out_neighbors.erase(p_id);
		E.value->in_only_neighbors.erase(p_id);
	}

	memdelete(point_entry);
	point_table.erase(p_id);
	free_id_hint = p_id;
}

bool AStar3D::has_point(int64_t p_id) const {
	return point_table.has(p_id);
}

Vector<int64_t> AStar3D::get_point_connections(int64_t p_id) {
	const Point *p_entry = _find_point(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, Vector<int64_t>(), vformat("Can't get point's connections. Point with id: %d doesn't exist.", p_id));

	Vector<int64_t> point_list;
	point_list.resize(p_entry->out_neighbors.size());
	int64_t *w = point_list.ptrw();
	for (const KeyValue<int64_t, Point *> &E : p_entry->out_neighbors) {
		*w++ = E.key;
	}
	return point_list;
}

Vector<int64_t> AStar3D::get_point_ids() {
	Vector<int64_t> point_list;
	point_list.resize(point_table.size());
	int64_t *w = point_list.ptrw();
	for (const KeyValue<int64_t, Point *> &E : point_table) {
		*w++ = E.key;
	}
	return point_list;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point *p_entry = _find_point(p_id);
	ERR_FAIL_COND_MSG(!p_entry, vformat("Can't set if point is disabled. Point with id: %d doesn't exist.", p_id));
	p_entry->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	const Point *p_entry = _find_point(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, false, vformat("Can't get if point is disabled. Point with id: %d doesn't exist.", p_id));
	return !p_entry->enabled;
}

void AStar3D::set_neighbor_filter_enabled(bool p_enabled) {
	neighbor_filter_enabled = p_enabled;
}

bool AStar3D::is_neighbor_filter_enabled() const {
	return neighbor_filter_enabled;
}

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(p_id == p_with_id, vformat("Can't connect point with id: %d to itself.", p_id));

	Point *a_entry = _find_point(p_id);
	ERR_FAIL_COND_MSG(!a_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_id));
	Point *b_entry = _find_point(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_with_id));

	a_entry->out_neighbors.insert(b_entry->id, b_entry);
	if (p_bidirectional) {
		b_entry->out_neighbors.insert(a_entry->id, a_entry);
	} else {
		b_entry->in_only_neighbors.insert(a_entry->id, a_entry);
	}

	Segment segment(p_id, p_with_id);
	if (p_bidirectional) {
		segment.direction = Segment::LINK_BOTH;
	}

	HashSet<Segment, Segment>::Iterator stored = segment_table.find(segment);
	if (stored) {
		segment.direction |= stored->direction;
		if (segment.direction == Segment::LINK_BOTH) {
			// Both ways now: neither point is a one-way source of the other.
			a_entry->in_only_neighbors.erase(b_entry->id);
			b_entry->in_only_neighbors.erase(a_entry->id);
		}
		segment_table.erase(segment);
	}
	segment_table.insert(segment);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	Point *a_entry = _find_point(p_id);
	ERR_FAIL_COND_MSG(!a_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_id));
	Point *b_entry = _find_point(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_with_id));

	Segment segment(p_id, p_with_id);
	const uint8_t remove_direction = p_bidirectional ? (uint8_t)Segment::LINK_BOTH : segment.direction;

	HashSet<Segment, Segment>::Iterator stored = segment_table.find(segment);
	if (!stored) {
		return;
	}
	const uint8_t stored_direction = stored->direction;
	segment.direction = stored_direction & ~remove_direction;

	a_entry->out_neighbors.erase(b_entry->id);
	if (p_bidirectional) {
		b_entry->out_neighbors.erase(a_entry->id);
		if (stored_direction != Segment::LINK_BOTH) {
			a_entry->in_only_neighbors.erase(b_entry->id);
			b_entry->in_only_neighbors.erase(a_entry->id);
		}
	} else {
		if (segment.direction == Segment::LINK_NONE) {
			b_entry->in_only_neighbors.erase(a_entry->id);
		} else {
			// The link from p_with_id to p_id survives alone.
			a_entry->in_only_neighbors.insert(b_entry->id, b_entry);
		}
	}

	segment_table.erase(segment);
	if (segment.direction != Segment::LINK_NONE) {
		segment_table.insert(segment);
	}
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	const Segment segment(p_id, p_with_id);
	const HashSet<Segment, Segment>::Iterator stored = segment_table.find(segment);
	return stored && (p_bidirectional || (stored->direction & segment.direction) == segment.direction);
}

int64_t AStar3D::get_point_count() const {
	return point_table.size();
}

int64_t AStar3D::get_point_capacity() const {
	return point_table.get_capacity();
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, vformat("New capacity must be greater than 0, new was: %d.", p_num_nodes));
	// The table cannot hold more than 2^31 slots; a larger request asks for
	// the largest table.
	point_table.reserve((uint32_t)MIN(p_num_nodes, (int64_t)AHashMap<int64_t, Point *>::MAX_CAPACITY));
}

void AStar3D::clear() {
	free_id_hint = 0;
	for (const KeyValue<int64_t, Point *> &E : point_table) {
		memdelete(E.value);
	}
	segment_table.clear();
	point_table.clear();
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	int64_t closest_id = -1;
	real_t closest_dist = 1e20;

	for (const KeyValue<int64_t, Point *> &E : point_table) {
		if (!p_include_disabled && !E.value->enabled) {
			continue;
		}
		const real_t d = p_point.distance_squared_to(E.value->position);
		// NaN is never closer; equal distances go to the smaller id.
		if (!(d <= closest_dist)) {
			continue;
		}
		if (d == closest_dist && E.value->id > closest_id) {
			continue;
		}
		closest_dist = d;
		closest_id = E.value->id;
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	real_t closest_dist = 1e20;
	Vector3 closest_position;

	for (const Segment &E : segment_table) {
		const Point *from_point = _find_point(E.low_id);
		const Point *to_point = _find_point(E.high_id);
		if (!(from_point->enabled && to_point->enabled)) {
			continue;
		}
		const Vector3 p = Geometry3D::get_closest_point_to_segment(p_point, from_point->position, to_point->position);
		const real_t d = p_point.distance_squared_to(p);
		if (d < closest_dist) {
			closest_position = p;
			closest_dist = d;
		}
	}
	return closest_position;
}

template <typename Costs>
bool AStar3D::_search(const Costs *p_costs, Point *p_begin, Point *p_end, bool p_allow_partial_path) {
	closest_point = nullptr;
	search_pass++;
	const uint64_t pass = search_pass;

	if (!p_begin->enabled) {
		return false;
	}
	if (p_begin == p_end) {
		return true;
	}
	// A disabled end is never entered; a partial route may still lead
	// towards it.
	if (!p_end->enabled && !p_allow_partial_path) {
		return false;
	}

	bool found_route = false;
	LocalVector<Point *> open_list;
	const SortArray<Point *, OpenListOrder> heap;

	p_begin->g_cost = 0;
	p_begin->f_cost = p_costs->_estimate_cost(p_begin->id, p_end->id);
	p_begin->reach_cost = 0;
	p_begin->remaining_cost = p_costs->_estimate_cost(p_begin->id, p_end->id);
	open_list.push_back(p_begin);

	while (!open_list.is_empty()) {
		Point *p = open_list[0];

		if (closest_point == nullptr || closest_point->remaining_cost > p->remaining_cost || (closest_point->remaining_cost == p->remaining_cost && closest_point->reach_cost > p->reach_cost)) {
			closest_point = p;
		}

		if (p == p_end) {
			found_route = true;
			break;
		}

		heap.pop_heap(0, open_list.size(), open_list.ptr());
		open_list.remove_at(open_list.size() - 1);
		p->closed_in_pass = pass;

		for (const KeyValue<int64_t, Point *> &E : p->out_neighbors) {
			Point *e = E.value;
			if (!e->enabled || e->closed_in_pass == pass) {
				continue;
			}
			if (neighbor_filter_enabled && p_costs->_filter_neighbor(p->id, e->id)) {
				continue;
			}

			const real_t step_cost = p_costs->_compute_cost(p->id, e->id) * e->weight_scale;
			const real_t tentative_g_cost = p->g_cost + step_cost;

			bool new_point = false;
			if (e->opened_in_pass != pass) {
				e->opened_in_pass = pass;
				open_list.push_back(e);
				new_point = true;
			} else if (tentative_g_cost >= e->g_cost) {
				continue;
			}

			e->came_from = p;
			e->g_cost = tentative_g_cost;
			e->f_cost = tentative_g_cost + p_costs->_estimate_cost(e->id, p_end->id);
			e->reach_cost = tentative_g_cost;
			e->remaining_cost = e->f_cost - e->g_cost;

			// The heap keeps no positions: an improved point is found by a
			// scan from the front.
			int64_t slot = open_list.size() - 1;
			if (!new_point) {
				for (slot = 0; open_list[slot] != e; slot++) {
				}
			}
			heap.push_heap(0, slot, 0, e, open_list.ptr());
		}
	}
	return found_route;
}

bool AStar3D::run_search(Point *p_begin, Point *p_end, bool p_allow_partial_path) {
	return _search(this, p_begin, p_end, p_allow_partial_path);
}

template <typename T, typename Get>
Vector<T> AStar3D::_build_route(Point *p_begin, Point *p_end, Get p_get) {
	int64_t count = 1;
	for (const Point *p = p_end; p != p_begin; p = p->came_from) {
		count++;
	}

	Vector<T> route;
	route.resize(count);
	T *w = route.ptrw();
	int64_t index = count - 1;
	for (const Point *p = p_end; p != p_begin; p = p->came_from) {
		w[index--] = p_get(p);
	}
	w[0] = p_get(p_begin);
	return route;
}

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point *a_entry = _find_point(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	Point *b_entry = _find_point(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));

	Point *end = b_entry;
	if (!run_search(a_entry, b_entry, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<Vector3>();
		}
		end = closest_point;
	}
	return _build_route<Vector3>(a_entry, end, [](const Point *p) { return p->position; });
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	Point *a_entry = _find_point(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	Point *b_entry = _find_point(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));

	Point *end = b_entry;
	if (!run_search(a_entry, b_entry, p_allow_partial_path)) {
		if (!p_allow_partial_path || closest_point == nullptr) {
			return Vector<int64_t>();
		}
		end = closest_point;
	}
	return _build_route<int64_t>(a_entry, end, [](const Point *p) { return p->id; });
}

Vector<int64_t> AStar3D::_get_id_path_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector3> AStar3D::_get_point_path_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

namespace {

// The three script-overridable callbacks, as both graph classes register
// them: virtual and const, with the float results marked as 32-bit. The
// extension lookup hashes the same descriptions, so an override is found
// under the signature the API dump shows.
MethodInfo filter_neighbor_info() {
	MethodInfo info(Variant::BOOL, "_filter_neighbor", PropertyInfo(Variant::INT, ""), PropertyInfo(Variant::INT, ""));
	info.flags = METHOD_FLAG_CONST;
	return info;
}

MethodInfo cost_info(const char *p_name) {
	MethodInfo info(Variant::FLOAT, p_name, PropertyInfo(Variant::INT, ""), PropertyInfo(Variant::INT, ""));
	info.flags = METHOD_FLAG_CONST;
	info.return_value_metadata = METHOD_ARG_METADATA_REAL_IS_FLOAT;
	return info;
}

struct GraphCallback {
	StringName name;
	uint32_t hash = 0;
};

// Names and hashes are made once per process, on first use.
const GraphCallback &filter_callback() {
	static const GraphCallback callback{ StringName("_filter_neighbor"), filter_neighbor_info().signature_hash() };
	return callback;
}

const GraphCallback &estimate_callback() {
	static const GraphCallback callback{ StringName("_estimate_cost"), cost_info("_estimate_cost").signature_hash() };
	return callback;
}

const GraphCallback &compute_callback() {
	static const GraphCallback callback{ StringName("_compute_cost"), cost_info("_compute_cost").signature_hash() };
	return callback;
}

// The script attached to the object answers first; a call that fails in
// any way (the script lacks the method, say) is no answer.
bool call_script_callback(const Object *p_object, const StringName &p_name, int64_t p_a, int64_t p_b, Variant &r_ret) {
	ScriptInstance *instance = p_object->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	const Variant a = p_a;
	const Variant b = p_b;
	const Variant *args[2] = { &a, &b };
	Callable::CallError ce;
	Variant ret = instance->call(p_name, args, 2, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		return false;
	}
	r_ret = ret;
	return true;
}

// Whether the lookup of the object's extension answered call data for
// call_virtual_with_data rather than a function: the lookup prefers the
// forms in this order.
bool answers_call_data(const ObjectNRExtension *p_extension) {
	if (!p_extension->call_virtual_with_data) {
		return false;
	}
	return p_extension->get_virtual_call_data2 || (!p_extension->get_virtual2 && p_extension->get_virtual_call_data);
}

// Then a native extension's implementation, looked up once per object. The
// ids go by pointer as 64-bit ints; r_ret receives the native answer.
bool call_extension_callback(const Object *p_object, void *&r_cache, const GraphCallback &p_callback, int64_t p_a, int64_t p_b, void *r_ret) {
	Object *object = const_cast<Object *>(p_object);
	const ObjectNRExtension *extension = object->get_extension();
	if (extension == nullptr || object->get_extension_instance() == nullptr) {
		return false;
	}
	if (r_cache == nullptr) {
		object->_nrvirtual_lookup_extension_method(p_callback.hash, r_cache, p_callback.name, false);
	}
	if (r_cache == reinterpret_cast<void *>(~uintptr_t(0))) {
		return false;
	}
	const NRExtensionConstTypePtr args[2] = { &p_a, &p_b };
	if (answers_call_data(extension)) {
		extension->call_virtual_with_data(object->get_extension_instance(), &p_callback.name, r_cache, args, r_ret);
	} else {
		reinterpret_cast<NRExtensionClassCallVirtual>(r_cache)(object->get_extension_instance(), args, r_ret);
	}
	return true;
}

bool overridden_filter(const Object *p_object, void *&r_cache, int64_t p_from_id, int64_t p_neighbor_id, bool &r_skip) {
	const GraphCallback &callback = filter_callback();
	Variant ret;
	if (call_script_callback(p_object, callback.name, p_from_id, p_neighbor_id, ret)) {
		r_skip = ret.booleanize();
		return true;
	}
	NRExtensionBool skip = 0;
	if (call_extension_callback(p_object, r_cache, callback, p_from_id, p_neighbor_id, &skip)) {
		r_skip = skip != 0;
		return true;
	}
	return false;
}

bool overridden_cost(const Object *p_object, void *&r_cache, const GraphCallback &p_callback, int64_t p_a, int64_t p_b, real_t &r_cost) {
	Variant ret;
	if (call_script_callback(p_object, p_callback.name, p_a, p_b, ret)) {
		r_cost = (real_t)ret.operator double();
		return true;
	}
	double cost = 0;
	if (call_extension_callback(p_object, r_cache, p_callback, p_a, p_b, &cost)) {
		r_cost = (real_t)cost;
		return true;
	}
	return false;
}

} // namespace

bool AStar3D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const {
	bool skip = false;
	if (overridden_filter(this, filter_override, p_from_id, p_neighbor_id, skip)) {
		return skip;
	}
	return false;
}

real_t AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	real_t cost = 0;
	if (overridden_cost(this, estimate_override, estimate_callback(), p_from_id, p_end_id, cost)) {
		return cost;
	}
	const Point *from_entry = _find_point(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	const Point *end_entry = _find_point(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return from_entry->position.distance_to(end_entry->position);
}

real_t AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	real_t cost = 0;
	if (overridden_cost(this, compute_override, compute_callback(), p_from_id, p_to_id, cost)) {
		return cost;
	}
	const Point *from_entry = _find_point(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	const Point *to_entry = _find_point(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return from_entry->position.distance_to(to_entry->position);
}

AStar3D::~AStar3D() {
	clear();
}

namespace {

// Registered the same way by both graph classes.
void bind_graph_callbacks(const StringName &p_class) {
	ClassDB::add_virtual_method(p_class, filter_neighbor_info(), true, { "from_id", "neighbor_id" });
	ClassDB::add_virtual_method(p_class, cost_info("_estimate_cost"), true, { "from_id", "end_id" });
	ClassDB::add_virtual_method(p_class, cost_info("_compute_cost"), true, { "from_id", "to_id" });

	ClassDB::add_property(p_class, PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");
}

} // namespace

void AStar3D::_bind_methods() {
	ClassDB::bind_method(make_method_definition("get_available_point_id"), &AStar3D::get_available_point_id);
	ClassDB::bind_method(make_method_definition("add_point", "id", "position", "weight_scale"), &AStar3D::add_point, 1.0);
	ClassDB::bind_method(make_method_definition("get_point_position", "id"), &AStar3D::get_point_position);
	ClassDB::bind_method(make_method_definition("set_point_position", "id", "position"), &AStar3D::set_point_position);
	ClassDB::bind_method(make_method_definition("get_point_weight_scale", "id"), &AStar3D::get_point_weight_scale);
	ClassDB::bind_method(make_method_definition("set_point_weight_scale", "id", "weight_scale"), &AStar3D::set_point_weight_scale);
	ClassDB::bind_method(make_method_definition("remove_point", "id"), &AStar3D::remove_point);
	ClassDB::bind_method(make_method_definition("has_point", "id"), &AStar3D::has_point);
	ClassDB::bind_method(make_method_definition("get_point_connections", "id"), &AStar3D::get_point_connections);
	ClassDB::bind_method(make_method_definition("get_point_ids"), &AStar3D::get_point_ids);

	ClassDB::bind_method(make_method_definition("set_point_disabled", "id", "disabled"), &AStar3D::set_point_disabled, true);
	ClassDB::bind_method(make_method_definition("is_point_disabled", "id"), &AStar3D::is_point_disabled);

	ClassDB::bind_method(make_method_definition("set_neighbor_filter_enabled", "enabled"), &AStar3D::set_neighbor_filter_enabled);
	ClassDB::bind_method(make_method_definition("is_neighbor_filter_enabled"), &AStar3D::is_neighbor_filter_enabled);

	ClassDB::bind_method(make_method_definition("connect_points", "id", "to_id", "bidirectional"), &AStar3D::connect_points, true);
	ClassDB::bind_method(make_method_definition("disconnect_points", "id", "to_id", "bidirectional"), &AStar3D::disconnect_points, true);
	ClassDB::bind_method(make_method_definition("are_points_connected", "id", "to_id", "bidirectional"), &AStar3D::are_points_connected, true);

	ClassDB::bind_method(make_method_definition("get_point_count"), &AStar3D::get_point_count);
	ClassDB::bind_method(make_method_definition("get_point_capacity"), &AStar3D::get_point_capacity);
	ClassDB::bind_method(make_method_definition("reserve_space", "num_nodes"), &AStar3D::reserve_space);
	ClassDB::bind_method(make_method_definition("clear"), &AStar3D::clear);

	ClassDB::bind_method(make_method_definition("get_closest_point", "to_position", "include_disabled"), &AStar3D::get_closest_point, false);
	ClassDB::bind_method(make_method_definition("get_closest_position_in_segment", "to_position"), &AStar3D::get_closest_position_in_segment);

	ClassDB::bind_method(make_method_definition("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_point_path, false);
	ClassDB::bind_method(make_method_definition("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar3D::get_id_path, false);

	bind_graph_callbacks(get_nrtype_static()->get_name());
}

void AStar3D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("get_id_path", "from_id", "to_id"), &AStar3D::_get_id_path_compat);
	ClassDB::bind_compatibility_method(make_method_definition("get_point_path", "from_id", "to_id"), &AStar3D::_get_point_path_compat);
}

// AStar2D

namespace {

_FORCE_INLINE_ Vector3 to_plane_space(const Vector2 &p_position) {
	return Vector3(p_position.x, p_position.y, 0);
}

_FORCE_INLINE_ Vector2 from_plane_space(const Vector3 &p_position) {
	return Vector2(p_position.x, p_position.y);
}

} // namespace

int64_t AStar2D::get_available_point_id() const {
	return inner.get_available_point_id();
}

void AStar2D::add_point(int64_t p_id, const Vector2 &p_position, real_t p_weight_scale) {
	inner.add_point(p_id, to_plane_space(p_position), p_weight_scale);
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	return from_plane_space(inner.get_point_position(p_id));
}

void AStar2D::set_point_position(int64_t p_id, const Vector2 &p_position) {
	inner.set_point_position(p_id, to_plane_space(p_position));
}

real_t AStar2D::get_point_weight_scale(int64_t p_id) const {
	return inner.get_point_weight_scale(p_id);
}

void AStar2D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	inner.set_point_weight_scale(p_id, p_weight_scale);
}

void AStar2D::remove_point(int64_t p_id) {
	inner.remove_point(p_id);
}

bool AStar2D::has_point(int64_t p_id) const {
	return inner.has_point(p_id);
}

Vector<int64_t> AStar2D::get_point_connections(int64_t p_id) {
	return inner.get_point_connections(p_id);
}

Vector<int64_t> AStar2D::get_point_ids() {
	return inner.get_point_ids();
}

void AStar2D::set_neighbor_filter_enabled(bool p_enabled) {
	inner.set_neighbor_filter_enabled(p_enabled);
}

bool AStar2D::is_neighbor_filter_enabled() const {
	return inner.is_neighbor_filter_enabled();
}

void AStar2D::set_point_disabled(int64_t p_id, bool p_disabled) {
	inner.set_point_disabled(p_id, p_disabled);
}

bool AStar2D::is_point_disabled(int64_t p_id) const {
	return inner.is_point_disabled(p_id);
}

void AStar2D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	inner.connect_points(p_id, p_with_id, p_bidirectional);
}

void AStar2D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	inner.disconnect_points(p_id, p_with_id, p_bidirectional);
}

bool AStar2D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	return inner.are_points_connected(p_id, p_with_id, p_bidirectional);
}

int64_t AStar2D::get_point_count() const {
	return inner.get_point_count();
}

int64_t AStar2D::get_point_capacity() const {
	return inner.get_point_capacity();
}

void AStar2D::reserve_space(int64_t p_num_nodes) {
	inner.reserve_space(p_num_nodes);
}

void AStar2D::clear() {
	inner.clear();
}

int64_t AStar2D::get_closest_point(const Vector2 &p_point, bool p_include_disabled) const {
	return inner.get_closest_point(to_plane_space(p_point), p_include_disabled);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	return from_plane_space(inner.get_closest_position_in_segment(to_plane_space(p_point)));
}

bool AStar2D::run_search(AStar3D::Point *p_begin, AStar3D::Point *p_end, bool p_allow_partial_path) {
	return inner._search(this, p_begin, p_end, p_allow_partial_path);
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point *a_entry = inner._find_point(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *b_entry = inner._find_point(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));

	AStar3D::Point *end = b_entry;
	if (!run_search(a_entry, b_entry, p_allow_partial_path)) {
		if (!p_allow_partial_path || inner.closest_point == nullptr) {
			return Vector<Vector2>();
		}
		end = inner.closest_point;
	}
	return AStar3D::_build_route<Vector2>(a_entry, end, [](const AStar3D::Point *p) { return from_plane_space(p->position); });
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	AStar3D::Point *a_entry = inner._find_point(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point *to_entry = inner._find_point(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));

	AStar3D::Point *end = to_entry;
	if (!run_search(a_entry, to_entry, p_allow_partial_path)) {
		if (!p_allow_partial_path || inner.closest_point == nullptr) {
			return Vector<int64_t>();
		}
		end = inner.closest_point;
	}
	return AStar3D::_build_route<int64_t>(a_entry, end, [](const AStar3D::Point *p) { return p->id; });
}

Vector<int64_t> AStar2D::_get_id_path_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

Vector<Vector2> AStar2D::_get_point_path_compat(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

bool AStar2D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const {
	bool skip = false;
	if (overridden_filter(this, filter_override, p_from_id, p_neighbor_id, skip)) {
		return skip;
	}
	return false;
}

real_t AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	real_t cost = 0;
	if (overridden_cost(this, estimate_override, estimate_callback(), p_from_id, p_end_id, cost)) {
		return cost;
	}
	const AStar3D::Point *from_entry = inner._find_point(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	const AStar3D::Point *end_entry = inner._find_point(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return from_entry->position.distance_to(end_entry->position);
}

real_t AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	real_t cost = 0;
	if (overridden_cost(this, compute_override, compute_callback(), p_from_id, p_to_id, cost)) {
		return cost;
	}
	const AStar3D::Point *from_entry = inner._find_point(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	const AStar3D::Point *to_entry = inner._find_point(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return from_entry->position.distance_to(to_entry->position);
}

void AStar2D::_bind_methods() {
	ClassDB::bind_method(make_method_definition("get_available_point_id"), &AStar2D::get_available_point_id);
	ClassDB::bind_method(make_method_definition("add_point", "id", "position", "weight_scale"), &AStar2D::add_point, 1.0);
	ClassDB::bind_method(make_method_definition("get_point_position", "id"), &AStar2D::get_point_position);
	ClassDB::bind_method(make_method_definition("set_point_position", "id", "position"), &AStar2D::set_point_position);
	ClassDB::bind_method(make_method_definition("get_point_weight_scale", "id"), &AStar2D::get_point_weight_scale);
	ClassDB::bind_method(make_method_definition("set_point_weight_scale", "id", "weight_scale"), &AStar2D::set_point_weight_scale);
	ClassDB::bind_method(make_method_definition("remove_point", "id"), &AStar2D::remove_point);
	ClassDB::bind_method(make_method_definition("has_point", "id"), &AStar2D::has_point);
	ClassDB::bind_method(make_method_definition("get_point_connections", "id"), &AStar2D::get_point_connections);
	ClassDB::bind_method(make_method_definition("get_point_ids"), &AStar2D::get_point_ids);

	ClassDB::bind_method(make_method_definition("set_neighbor_filter_enabled", "enabled"), &AStar2D::set_neighbor_filter_enabled);
	ClassDB::bind_method(make_method_definition("is_neighbor_filter_enabled"), &AStar2D::is_neighbor_filter_enabled);

	ClassDB::bind_method(make_method_definition("set_point_disabled", "id", "disabled"), &AStar2D::set_point_disabled, true);
	ClassDB::bind_method(make_method_definition("is_point_disabled", "id"), &AStar2D::is_point_disabled);

	ClassDB::bind_method(make_method_definition("connect_points", "id", "to_id", "bidirectional"), &AStar2D::connect_points, true);
	ClassDB::bind_method(make_method_definition("disconnect_points", "id", "to_id", "bidirectional"), &AStar2D::disconnect_points, true);
	ClassDB::bind_method(make_method_definition("are_points_connected", "id", "to_id", "bidirectional"), &AStar2D::are_points_connected, true);

	ClassDB::bind_method(make_method_definition("get_point_count"), &AStar2D::get_point_count);
	ClassDB::bind_method(make_method_definition("get_point_capacity"), &AStar2D::get_point_capacity);
	ClassDB::bind_method(make_method_definition("reserve_space", "num_nodes"), &AStar2D::reserve_space);
	ClassDB::bind_method(make_method_definition("clear"), &AStar2D::clear);

	ClassDB::bind_method(make_method_definition("get_closest_point", "to_position", "include_disabled"), &AStar2D::get_closest_point, false);
	ClassDB::bind_method(make_method_definition("get_closest_position_in_segment", "to_position"), &AStar2D::get_closest_position_in_segment);

	ClassDB::bind_method(make_method_definition("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_point_path, false);
	ClassDB::bind_method(make_method_definition("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStar2D::get_id_path, false);

	bind_graph_callbacks(get_nrtype_static()->get_name());
}

void AStar2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(make_method_definition("get_id_path", "from_id", "to_id"), &AStar2D::_get_id_path_compat);
	ClassDB::bind_compatibility_method(make_method_definition("get_point_path", "from_id", "to_id"), &AStar2D::_get_point_path_compat);
}
