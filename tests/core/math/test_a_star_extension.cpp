#include "core/math/a_star.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/core/extension/extension_class_kit.h"
#include "tests/core/object/test_script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A pathfinder subclass written as a native extension would write it: it
// overrides the callbacks through the class's virtual lookup and never
// links against the engine's classes.

namespace {

struct CostLibrary {
	StringName class_name;
	StringName parent_name;
	// Which overrides the class answers for.
	bool with_compute = false;
	bool with_estimate = false;
	bool with_filter = false;
	// Calls through call_virtual_with_data instead of plain functions.
	bool call_data = false;
	// The id whose edges are expensive, and the neighbour that is skipped.
	int64_t expensive_id = -1;
	int64_t filtered_id = -1;

	int lookups = 0;
	int compute_calls = 0;
	int estimate_calls = 0;
	int filter_calls = 0;
	std::vector<std::string> looked_up;
	std::vector<uint32_t> hashes;
};

CostLibrary *library = nullptr;

struct CostInstance {
	Object *owner = nullptr;
};

int64_t arg(const NRExtensionConstTypePtr *p_args, int p_index) {
	return *static_cast<const int64_t *>(p_args[p_index]);
}

void compute_cost(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	library->compute_calls++;
	const bool expensive = arg(p_args, 0) == library->expensive_id || arg(p_args, 1) == library->expensive_id;
	*static_cast<double *>(r_ret) = expensive ? 100.0 : 1.0;
}

void estimate_cost(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *, NRExtensionTypePtr r_ret) {
	library->estimate_calls++;
	*static_cast<double *>(r_ret) = 0.0;
}

void filter_neighbor(NRExtensionClassInstancePtr, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	library->filter_calls++;
	*static_cast<NRExtensionBool *>(r_ret) = arg(p_args, 1) == library->filtered_id ? 1 : 0;
}

NRExtensionClassCallVirtual find_override(NRExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	const StringName &name = *static_cast<const StringName *>(p_name);
	library->lookups++;
	library->looked_up.push_back(std::string(String(name).to_utf8().get_data()));
	library->hashes.push_back(p_hash);
	if (name == StringName("_compute_cost") && library->with_compute) {
		return &compute_cost;
	}
	if (name == StringName("_estimate_cost") && library->with_estimate) {
		return &estimate_cost;
	}
	if (name == StringName("_filter_neighbor") && library->with_filter) {
		return &filter_neighbor;
	}
	return nullptr;
}

NRExtensionClassCallVirtual get_virtual(void *, NRExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	return find_override(p_name, p_hash);
}

void *get_virtual_call_data(void *, NRExtensionConstStringNamePtr p_name, uint32_t p_hash) {
	return reinterpret_cast<void *>(find_override(p_name, p_hash));
}

void call_virtual_with_data(NRExtensionClassInstancePtr p_instance, NRExtensionConstStringNamePtr, void *p_data, const NRExtensionConstTypePtr *p_args, NRExtensionTypePtr r_ret) {
	reinterpret_cast<NRExtensionClassCallVirtual>(p_data)(p_instance, p_args, r_ret);
}

NRExtensionObjectPtr create(void *, NRExtensionBool) {
	CostInstance *instance = new CostInstance;
	instance->owner = ExtensionClassKit::construct(library->parent_name, library->class_name, instance);
	return instance->owner;
}

void free_instance(void *, NRExtensionClassInstancePtr p_instance) {
	delete static_cast<CostInstance *>(p_instance);
}

uint32_t registered_hash(const StringName &p_class, const char *p_method) {
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods(p_class, &virtuals, true);
	for (const MethodInfo &info : virtuals) {
		if (info.name == p_method) {
			return info.signature_hash();
		}
	}
	ADD_FAILURE() << "no virtual " << p_method;
	return 0;
}

std::vector<int64_t> ids(const Vector<int64_t> &p_ids) {
	return std::vector<int64_t>(p_ids.ptr(), p_ids.ptr() + p_ids.size());
}

// 0 to 3 either through 1 (short) or through 2 (long).
template <typename Graph, typename Position>
void build_detour_graph(Graph *p_graph, Position p_0, Position p_1, Position p_2, Position p_3) {
	p_graph->add_point(0, p_0);
	p_graph->add_point(1, p_1);
	p_graph->add_point(2, p_2);
	p_graph->add_point(3, p_3);
	p_graph->connect_points(0, 1);
	p_graph->connect_points(1, 3);
	p_graph->connect_points(0, 2);
	p_graph->connect_points(2, 3);
}

class AStarExtension : public ::testing::Test {
protected:
	CostLibrary lib;
	ExtensionClassKit *kit = nullptr;

	void SetUp() override {
		ClassDB::register_class<AStar3D>();
		ClassDB::register_class<AStar2D>();
		library = &lib;
		kit = new ExtensionClassKit;
	}

	void TearDown() override {
		delete kit;
		library = nullptr;
	}

	void register_cost_class(const char *p_class, const char *p_parent) {
		lib.class_name = p_class;
		lib.parent_name = p_parent;
		NRExtensionClassCreationInfo6 info = {};
		info.is_exposed = true;
		info.create_instance_func = &create;
		info.free_instance_func = &free_instance;
		if (lib.call_data) {
			info.get_virtual_call_data_func = &get_virtual_call_data;
			info.call_virtual_with_data_func = &call_virtual_with_data;
		} else {
			info.get_virtual_func = &get_virtual;
		}
		ASSERT_TRUE(kit->register_class(lib.class_name, lib.parent_name, info));
	}
};

} // namespace

TEST_F(AStarExtension, ComputeCostOverrideChangesThe3DRoute) {
	for (const bool call_data : { false, true }) {
		SCOPED_TRACE(call_data ? "call data" : "function");
		lib = CostLibrary();
		lib.call_data = call_data;
		lib.with_compute = true;
		lib.expensive_id = 1;
		const std::string name = call_data ? "ExtAStarData" : "ExtAStarFunc";
		register_cost_class(name.c_str(), "AStar3D");

		Ref<AStar3D> graph(dynamic_cast<AStar3D *>(ClassDB::instantiate(StringName(name.c_str()))));
		ASSERT_TRUE(graph.is_valid());
		ASSERT_NE(graph->get_extension(), nullptr);
		build_detour_graph(graph.ptr(), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 5, 0), Vector3(2, 0, 0));

		EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
		EXPECT_GT(lib.compute_calls, 0);
		// The estimate and filter fall back to the built-in answers; each
		// callback was looked up once, under its registered signature.
		const int lookups = lib.lookups;
		EXPECT_EQ(graph->get_id_path(0, 3).size(), 3);
		EXPECT_EQ(lib.lookups, lookups);
		ASSERT_EQ(lib.looked_up.size(), lib.hashes.size());
		for (size_t i = 0; i < lib.looked_up.size(); i++) {
			EXPECT_EQ(lib.hashes[i], registered_hash("AStar3D", lib.looked_up[i].c_str())) << lib.looked_up[i];
		}
		EXPECT_EQ(std::count(lib.looked_up.begin(), lib.looked_up.end(), "_compute_cost"), 1);
		EXPECT_EQ(std::count(lib.looked_up.begin(), lib.looked_up.end(), "_estimate_cost"), 1);
	}
}

TEST_F(AStarExtension, FilterAndEstimateOverridesAreCalledWithTheIds) {
	lib.with_filter = true;
	lib.with_estimate = true;
	lib.filtered_id = 1;
	register_cost_class("ExtAStarFilter", "AStar3D");

	Ref<AStar3D> graph(dynamic_cast<AStar3D *>(ClassDB::instantiate("ExtAStarFilter")));
	ASSERT_TRUE(graph.is_valid());
	build_detour_graph(graph.ptr(), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 5, 0), Vector3(2, 0, 0));

	// The filter is consulted only while it is switched on.
	EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
	EXPECT_EQ(lib.filter_calls, 0);
	EXPECT_GT(lib.estimate_calls, 1);

	graph->set_neighbor_filter_enabled(true);
	EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
	EXPECT_GT(lib.filter_calls, 0);
}

TEST_F(AStarExtension, PlaneGraphUsesItsOwnOverrides) {
	lib.with_compute = true;
	lib.expensive_id = 1;
	register_cost_class("ExtAStar2D", "AStar2D");

	Ref<AStar2D> graph(dynamic_cast<AStar2D *>(ClassDB::instantiate("ExtAStar2D")));
	ASSERT_TRUE(graph.is_valid());
	build_detour_graph(graph.ptr(), Vector2(0, 0), Vector2(1, 0), Vector2(0, 5), Vector2(2, 0));
	EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
	EXPECT_GT(lib.compute_calls, 0);
	for (size_t i = 0; i < lib.looked_up.size(); i++) {
		EXPECT_EQ(lib.hashes[i], registered_hash("AStar2D", lib.looked_up[i].c_str())) << lib.looked_up[i];
	}

	// A plain graph of the same shape knows nothing of the override.
	Ref<AStar2D> plain;
	plain.instantiate();
	build_detour_graph(plain.ptr(), Vector2(0, 0), Vector2(1, 0), Vector2(0, 5), Vector2(2, 0));
	EXPECT_EQ(ids(plain->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
}

TEST_F(AStarExtension, ClassWithoutOverridesKeepsTheBuiltInCosts) {
	register_cost_class("ExtAStarNone", "AStar3D");
	Ref<AStar3D> graph(dynamic_cast<AStar3D *>(ClassDB::instantiate("ExtAStarNone")));
	ASSERT_TRUE(graph.is_valid());
	build_detour_graph(graph.ptr(), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 5, 0), Vector3(2, 0, 0));
	graph->set_neighbor_filter_enabled(true);
	EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
	EXPECT_EQ(ids(graph->get_id_path(3, 0)), (std::vector<int64_t>{ 3, 1, 0 }));
	// Asked once per callback and object, the absence remembered.
	EXPECT_EQ(lib.lookups, 3);
}

namespace {

Variant script_compute_cost(script_test::MiniScriptInstance *, const Variant **p_args, int, Callable::CallError &) {
	// Edges that touch point 1 are expensive.
	return (int64_t(*p_args[0]) == 1 || int64_t(*p_args[1]) == 1) ? 100.0 : 1.0;
}

} // namespace

TEST_F(AStarExtension, ScriptCostsComeBeforeTheExtensionsAndBuiltInOnes) {
	script_test::MiniLanguage *language = memnew(script_test::MiniLanguage);
	Ref<script_test::MiniScript> script;
	script.instantiate();
	script->language = language;
	script->instance_base = "RefCounted";
	script->add_method(MethodInfo(Variant::FLOAT, "_compute_cost", PropertyInfo(Variant::INT, "from_id"), PropertyInfo(Variant::INT, "to_id")), &script_compute_cost);

	// The extension would make the other way expensive; the script wins.
	lib.with_compute = true;
	lib.expensive_id = 2;
	register_cost_class("ExtAStarScripted", "AStar2D");
	{
		Ref<AStar2D> graph(dynamic_cast<AStar2D *>(ClassDB::instantiate("ExtAStarScripted")));
		ASSERT_TRUE(graph.is_valid());
		graph->set_script(script_test::ref_variant(script));
		ASSERT_NE(graph->get_script_instance(), nullptr);
		build_detour_graph(graph.ptr(), Vector2(0, 0), Vector2(1, 0), Vector2(0, 5), Vector2(2, 0));
		EXPECT_EQ(ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
		EXPECT_EQ(lib.compute_calls, 0);
		graph->set_script(Variant());
	}
	{
		// A script without the method leaves the built-in cost in charge.
		Ref<script_test::MiniScript> empty;
		empty.instantiate();
		empty->language = language;
		empty->instance_base = "RefCounted";
		Ref<AStar3D> plain;
		plain.instantiate();
		plain->set_script(script_test::ref_variant(empty));
		build_detour_graph(plain.ptr(), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 5, 0), Vector3(2, 0, 0));
		EXPECT_EQ(ids(plain->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
		plain->set_script(Variant());
	}
	script.unref();
	memdelete(language);
}
