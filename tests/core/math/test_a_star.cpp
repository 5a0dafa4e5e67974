#include "core/math/a_star.h"

#include "core/object/class_db.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::vector<int64_t> ids(const Vector<int64_t> &p_ids) {
	std::vector<int64_t> out;
	for (int i = 0; i < p_ids.size(); i++) {
		out.push_back(p_ids[i]);
	}
	return out;
}

// Exactly one error report, with this function, condition text and message,
// from the pathfinder's own source file.
::testing::AssertionResult reported(const ErrorCapture &p_cap, const std::string &p_function, const std::string &p_error, const std::string &p_message) {
	if (p_cap.reports().size() != 1) {
		::testing::AssertionResult failure = ::testing::AssertionFailure();
		failure << p_cap.reports().size() << " reports instead of 1";
		for (const ErrorCapture::Report &r : p_cap.reports()) {
			failure << "\n  " << r.function << ": " << r.error << " / " << r.message;
		}
		return failure;
	}
	const ErrorCapture::Report &r = p_cap.reports()[0];
	if (r.function != p_function || r.error != p_error || r.message != p_message || r.type != ERR_HANDLER_ERROR || r.file.find("core/math/a_star") == std::string::npos) {
		return ::testing::AssertionFailure() << "report " << r.function << " (" << r.file << "): " << r.error << " / " << r.message << " type " << r.type;
	}
	return ::testing::AssertionSuccess();
}

class AStarTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<AStar3D>();
		ClassDB::register_class<AStar2D>();
	}
};

// A native subclass that counts the cost calls and can replace the costs.
class CountingAStar3D : public AStar3D {
public:
	mutable int estimate_calls = 0;
	mutable int compute_calls = 0;
	mutable std::vector<std::pair<int64_t, int64_t>> computed_edges;
	std::function<real_t(int64_t, int64_t)> compute_override;

	real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const override {
		estimate_calls++;
		return AStar3D::_estimate_cost(p_from_id, p_end_id);
	}
	real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const override {
		compute_calls++;
		computed_edges.push_back({ p_from_id, p_to_id });
		return compute_override ? compute_override(p_from_id, p_to_id) : AStar3D::_compute_cost(p_from_id, p_to_id);
	}
};

} // namespace

// Table and ids

TEST_F(AStarTest, PointTableCapacityFollowsReservationAndGrowth) {
	Ref<AStar3D> astar;
	astar.instantiate();
	EXPECT_EQ(astar->get_point_capacity(), 16);
	EXPECT_EQ(astar->get_point_count(), 0);

	// Before any point exists a reservation sets the capacity, down to 4.
	astar->reserve_space(3);
	EXPECT_EQ(astar->get_point_capacity(), 4);
	astar->reserve_space(5);
	EXPECT_EQ(astar->get_point_capacity(), 8);

	Ref<AStar3D> growing;
	growing.instantiate();
	for (int64_t id = 0; id < 12; id++) {
		growing->add_point(id, Vector3());
	}
	EXPECT_EQ(growing->get_point_capacity(), 16);
	growing->add_point(12, Vector3());
	EXPECT_EQ(growing->get_point_capacity(), 32);
	EXPECT_EQ(growing->get_point_count(), 13);

	// With storage, a smaller reservation changes nothing; a larger one grows.
	growing->reserve_space(20);
	EXPECT_EQ(growing->get_point_capacity(), 32);
	growing->reserve_space(33);
	EXPECT_EQ(growing->get_point_capacity(), 64);
	EXPECT_EQ(growing->get_point_count(), 13);
}

TEST_F(AStarTest, AvailablePointIdStartsAtTheHintAndRemembersWhatItFound) {
	Ref<AStar3D> astar;
	astar.instantiate();
	EXPECT_EQ(astar->get_available_point_id(), 0);
	EXPECT_EQ(astar->get_available_point_id(), 0);

	astar->add_point(0, Vector3());
	astar->add_point(1, Vector3());
	astar->add_point(2, Vector3());
	EXPECT_EQ(astar->get_available_point_id(), 3);
	// 3 is remembered: with 3 taken the search goes on from there.
	astar->add_point(3, Vector3());
	astar->add_point(10, Vector3());
	EXPECT_EQ(astar->get_available_point_id(), 4);

	astar->remove_point(1);
	EXPECT_EQ(astar->get_available_point_id(), 1);
	EXPECT_EQ(astar->get_available_point_id(), 1);

	astar->clear();
	EXPECT_EQ(astar->get_available_point_id(), 0);
	EXPECT_EQ(astar->get_point_count(), 0);
	EXPECT_EQ(astar->get_point_capacity(), 16);
}

TEST_F(AStarTest, PointIdsFollowInsertionOrderWithLastMovedIntoRemovedPlace) {
	Ref<AStar3D> astar;
	astar.instantiate();
	for (int64_t id : { 7, 3, 9, 1 }) {
		astar->add_point(id, Vector3());
	}
	EXPECT_EQ(ids(astar->get_point_ids()), (std::vector<int64_t>{ 7, 3, 9, 1 }));
	astar->remove_point(3);
	EXPECT_EQ(ids(astar->get_point_ids()), (std::vector<int64_t>{ 7, 1, 9 }));
	EXPECT_TRUE(astar->has_point(7));
	EXPECT_FALSE(astar->has_point(3));
}

TEST_F(AStarTest, AddPointOnExistingIdChangesOnlyPositionAndWeight) {
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->add_point(1, Vector3(1, 2, 3), 2);
	astar->add_point(2, Vector3());
	astar->connect_points(1, 2);
	astar->set_point_disabled(1);

	astar->add_point(1, Vector3(4, 5, 6), 0.5);
	EXPECT_EQ(astar->get_point_position(1), Vector3(4, 5, 6));
	EXPECT_EQ(astar->get_point_weight_scale(1), 0.5f);
	EXPECT_TRUE(astar->is_point_disabled(1));
	EXPECT_TRUE(astar->are_points_connected(1, 2));
	EXPECT_EQ(astar->get_point_count(), 2);

	astar->set_point_position(1, Vector3(7, 8, 9));
	astar->set_point_weight_scale(1, 0);
	EXPECT_EQ(astar->get_point_position(1), Vector3(7, 8, 9));
	EXPECT_EQ(astar->get_point_weight_scale(1), 0.0f);
	astar->set_point_disabled(1, false);
	EXPECT_FALSE(astar->is_point_disabled(1));
}

// Links

TEST_F(AStarTest, OneWayLinksInBothDirectionsMergeIntoATwoWayLink) {
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->add_point(1, Vector3());
	astar->add_point(2, Vector3(1, 0, 0));

	astar->connect_points(1, 2, false);
	EXPECT_TRUE(astar->are_points_connected(1, 2, false));
	EXPECT_FALSE(astar->are_points_connected(2, 1, false));
	EXPECT_TRUE(astar->are_points_connected(2, 1));
	EXPECT_EQ(ids(astar->get_point_connections(2)), std::vector<int64_t>{});

	astar->connect_points(2, 1, false);
	EXPECT_TRUE(astar->are_points_connected(1, 2, false));
	EXPECT_TRUE(astar->are_points_connected(2, 1, false));
	EXPECT_EQ(ids(astar->get_point_connections(1)), std::vector<int64_t>{ 2 });
	EXPECT_EQ(ids(astar->get_point_connections(2)), std::vector<int64_t>{ 1 });

	// Dropping 2 -> 1 leaves 1 -> 2, which removing 2 must clean from 1.
	astar->disconnect_points(2, 1, false);
	EXPECT_TRUE(astar->are_points_connected(1, 2, false));
	EXPECT_FALSE(astar->are_points_connected(2, 1, false));
	astar->remove_point(2);
	EXPECT_EQ(ids(astar->get_point_connections(1)), std::vector<int64_t>{});
	EXPECT_FALSE(astar->are_points_connected(1, 2));
}

TEST_F(AStarTest, DisconnectingOneWayKeepsTheReverseLink) {
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->add_point(1, Vector3());
	astar->add_point(2, Vector3(1, 0, 0));
	astar->connect_points(1, 2);

	astar->disconnect_points(1, 2, false);
	EXPECT_FALSE(astar->are_points_connected(1, 2, false));
	EXPECT_TRUE(astar->are_points_connected(2, 1, false));
	EXPECT_TRUE(astar->are_points_connected(1, 2));
	EXPECT_EQ(ids(astar->get_id_path(2, 1)), (std::vector<int64_t>{ 2, 1 }));
	EXPECT_EQ(ids(astar->get_id_path(1, 2)), std::vector<int64_t>{});

	// 1 now knows 2 as a one-way source: removing 1 cleans 2's link.
	astar->remove_point(1);
	EXPECT_EQ(ids(astar->get_point_connections(2)), std::vector<int64_t>{});

	// Disconnecting both ways a one-way pair, and an unlinked pair.
	astar->add_point(3, Vector3());
	astar->add_point(4, Vector3());
	astar->connect_points(3, 4, false);
	astar->disconnect_points(4, 3);
	EXPECT_FALSE(astar->are_points_connected(3, 4));
	astar->remove_point(4);
	EXPECT_EQ(ids(astar->get_point_connections(3)), std::vector<int64_t>{});
	ErrorCapture cap;
	astar->disconnect_points(3, 2);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(AStarTest, RemovingAPointDropsItsIncomingOneWayLinks) {
	Ref<AStar3D> astar;
	astar.instantiate();
	for (int64_t id = 1; id <= 4; id++) {
		astar->add_point(id, Vector3((real_t)id, 0, 0));
	}
	astar->connect_points(1, 3, false);
	astar->connect_points(2, 3, false);
	astar->connect_points(3, 4, false);
	astar->connect_points(4, 1);

	astar->remove_point(3);
	EXPECT_EQ(ids(astar->get_point_connections(1)), std::vector<int64_t>{ 4 });
	EXPECT_EQ(ids(astar->get_point_connections(2)), std::vector<int64_t>{});
	EXPECT_EQ(ids(astar->get_point_connections(4)), std::vector<int64_t>{ 1 });
	EXPECT_FALSE(astar->are_points_connected(1, 3));
	EXPECT_FALSE(astar->are_points_connected(3, 4));
	EXPECT_TRUE(astar->are_points_connected(4, 1, false));
}

TEST_F(AStarTest, ConnectionQueriesOnMissingOrEqualIdsAreSilentlyFalse) {
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->add_point(5, Vector3());
	ErrorCapture cap;
	EXPECT_FALSE(astar->are_points_connected(5, 5));
	EXPECT_FALSE(astar->are_points_connected(5, 6));
	EXPECT_FALSE(astar->are_points_connected(8, 9, false));
	EXPECT_TRUE(cap.reports().empty());
}

// Paths

TEST_F(AStarTest, IdPathsOnSmallGraphs) {
	struct Link {
		int64_t from;
		int64_t to;
		bool bidirectional;
	};
	struct Case {
		const char *name;
		std::vector<Vector3> positions; // ids 0, 1, 2, ...
		std::vector<Link> links;
		std::vector<int64_t> disabled;
		int64_t from;
		int64_t to;
		bool partial;
		std::vector<int64_t> expected;
	};
	const Case cases[] = {
		{ "line", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0) }, { { 0, 1, true }, { 1, 2, true }, { 2, 3, true } }, {}, 0, 3, false, { 0, 1, 2, 3 } },
		{ "line backwards", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0) }, { { 0, 1, true }, { 1, 2, true } }, {}, 2, 0, false, { 2, 1, 0 } },
		{ "to itself", { Vector3(0, 0, 0), Vector3(1, 0, 0) }, { { 0, 1, true } }, {}, 1, 1, false, { 1 } },
		{ "shortcut wins", { Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3(2, 3, 0) }, { { 0, 2, true }, { 2, 1, true }, { 0, 1, true } }, {}, 0, 1, false, { 0, 1 } },
		{ "detour around a disabled point", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(1, 5, 0) }, { { 0, 1, true }, { 1, 2, true }, { 0, 3, true }, { 3, 2, true } }, { 1 }, 0, 2, false, { 0, 3, 2 } },
		{ "against a one-way link", { Vector3(0, 0, 0), Vector3(1, 0, 0) }, { { 0, 1, false } }, {}, 1, 0, false, {} },
		{ "unlinked", { Vector3(0, 0, 0), Vector3(1, 0, 0) }, {}, {}, 0, 1, false, {} },
		{ "disabled start", { Vector3(0, 0, 0), Vector3(1, 0, 0) }, { { 0, 1, true } }, { 0 }, 0, 1, true, {} },
		{ "disabled start to itself", { Vector3(0, 0, 0) }, {}, { 0 }, 0, 0, true, {} },
		{ "disabled end", { Vector3(0, 0, 0), Vector3(1, 0, 0) }, { { 0, 1, true } }, { 1 }, 0, 1, false, {} },
		// The partial route ends at the expanded point nearest to the goal.
		{ "partial towards a disabled end", { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 0, 0), Vector3(0, 1, 0) }, { { 0, 1, true }, { 1, 2, true }, { 0, 3, true } }, { 2 }, 0, 2, true, { 0, 1 } },
		{ "partial towards an unreachable end", { Vector3(0, 0, 0), Vector3(-1, 0, 0), Vector3(2, 0, 0), Vector3(10, 0, 0) }, { { 0, 1, true }, { 0, 2, true } }, {}, 1, 3, true, { 1, 0, 2 } },
		{ "partial with nothing reachable", { Vector3(0, 0, 0), Vector3(10, 0, 0) }, {}, {}, 0, 1, true, { 0 } },
	};
	for (const Case &c : cases) {
		Ref<AStar3D> astar;
		astar.instantiate();
		for (size_t i = 0; i < c.positions.size(); i++) {
			astar->add_point((int64_t)i, c.positions[i]);
		}
		for (const Link &l : c.links) {
			astar->connect_points(l.from, l.to, l.bidirectional);
		}
		for (int64_t id : c.disabled) {
			astar->set_point_disabled(id);
		}
		ErrorCapture cap;
		EXPECT_EQ(ids(astar->get_id_path(c.from, c.to, c.partial)), c.expected) << c.name;
		EXPECT_TRUE(cap.reports().empty()) << c.name;
	}
}

TEST_F(AStarTest, PartialRouteTieGoesToThePointExpandedFirst) {
	// Points 1 and 2 lie equally far from the unreachable goal 9; 2 is
	// reached in one step, 1 in two, so the route ends at 2. Unit edge costs
	// keep every sum exact.
	CountingAStar3D *astar = memnew(CountingAStar3D);
	Ref<AStar3D> holder(astar);
	astar->compute_override = [](int64_t, int64_t) -> real_t { return 1; };
	astar->add_point(0, Vector3(0, 0, 0));
	astar->add_point(1, Vector3(10, 5, 0));
	astar->add_point(2, Vector3(10, -5, 0));
	astar->add_point(3, Vector3(-5, 0, 0));
	astar->add_point(9, Vector3(10, 0, 0));
	astar->connect_points(0, 3);
	astar->connect_points(3, 1);
	astar->connect_points(0, 2);
	EXPECT_EQ(ids(astar->get_id_path(0, 9, true)), (std::vector<int64_t>{ 0, 2 }));
	EXPECT_EQ(ids(astar->get_id_path(0, 9, false)), std::vector<int64_t>{});
}

TEST_F(AStarTest, WeightScalesMultiplyTheCostOfEnteringAPoint) {
	// Two equal routes from 0 to 3: over 1 or over 2.
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->add_point(0, Vector3(0, 0, 0));
	astar->add_point(1, Vector3(1, 1, 0));
	astar->add_point(2, Vector3(1, -1, 0));
	astar->add_point(3, Vector3(2, 0, 0));
	astar->connect_points(0, 1);
	astar->connect_points(1, 3);
	astar->connect_points(0, 2);
	astar->connect_points(2, 3);

	astar->set_point_weight_scale(1, 3);
	EXPECT_EQ(ids(astar->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
	astar->set_point_weight_scale(1, 1);
	astar->set_point_weight_scale(2, 3);
	EXPECT_EQ(ids(astar->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));

	// Entering a point of weight 0 is free: the longer way over it wins.
	Ref<AStar3D> free_entry;
	free_entry.instantiate();
	free_entry->add_point(0, Vector3(0, 0, 0));
	free_entry->add_point(1, Vector3(1, 0, 0));
	free_entry->add_point(2, Vector3(1, 1, 0), 0);
	free_entry->add_point(3, Vector3(2, 0, 0));
	free_entry->connect_points(0, 1);
	free_entry->connect_points(1, 3);
	free_entry->connect_points(0, 2);
	free_entry->connect_points(2, 3);
	EXPECT_EQ(ids(free_entry->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
	free_entry->set_point_weight_scale(2, 1);
	EXPECT_EQ(ids(free_entry->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 1, 3 }));
}

TEST_F(AStarTest, PointPathGivesThePositionsOfTheRoute) {
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->add_point(10, Vector3(0, 0, 0));
	astar->add_point(20, Vector3(1, 2, 3));
	astar->add_point(30, Vector3(4, 5, 6));
	astar->connect_points(10, 20);
	astar->connect_points(20, 30);
	const Vector<Vector3> path = astar->get_point_path(10, 30);
	ASSERT_EQ(path.size(), 3);
	EXPECT_EQ(path[0], Vector3(0, 0, 0));
	EXPECT_EQ(path[1], Vector3(1, 2, 3));
	EXPECT_EQ(path[2], Vector3(4, 5, 6));
	EXPECT_EQ(astar->get_point_path(30, 30).size(), 1);
	astar->set_point_disabled(30);
	EXPECT_EQ(astar->get_point_path(10, 30).size(), 0);
	EXPECT_EQ(astar->get_point_path(10, 30, true).size(), 2);
}

TEST_F(AStarTest, SearchCallsTheCostsOncePerExaminedEdgeAndEstimatesTheStartTwice) {
	CountingAStar3D *astar = memnew(CountingAStar3D);
	Ref<AStar3D> holder(astar);
	// A square 0-1-3 / 0-2-3 plus a diagonal 1-2: the second visit of an
	// already opened point costs a compute call even though it is no
	// improvement.
	astar->add_point(0, Vector3(0, 0, 0));
	astar->add_point(1, Vector3(1, 0, 0));
	astar->add_point(2, Vector3(0, 1, 0));
	astar->add_point(3, Vector3(1, 1, 0));
	astar->connect_points(0, 1);
	astar->connect_points(0, 2);
	astar->connect_points(1, 3);
	astar->connect_points(2, 3);
	astar->connect_points(1, 2);

	astar->get_id_path(0, 0);
	EXPECT_EQ(astar->estimate_calls, 0);
	EXPECT_EQ(astar->compute_calls, 0);

	EXPECT_EQ(ids(astar->get_id_path(0, 3)).size(), 3u);
	// Twice for the start, then once per opened or improved point: 1, 2, 3.
	EXPECT_EQ(astar->estimate_calls, 2 + 3);
	// 0 examines 1 and 2; the first of them examines 3 and the other one,
	// which is already open and gains nothing.
	EXPECT_EQ(astar->compute_calls, 4);
	EXPECT_EQ(astar->computed_edges[0], (std::pair<int64_t, int64_t>{ 0, 1 }));
	EXPECT_EQ(astar->computed_edges[1], (std::pair<int64_t, int64_t>{ 0, 2 }));

	// A replaced cost changes the route.
	astar->compute_override = [](int64_t p_from, int64_t p_to) -> real_t {
		return (p_from == 1 || p_to == 1) ? 100 : 1;
	};
	EXPECT_EQ(ids(astar->get_id_path(0, 3)), (std::vector<int64_t>{ 0, 2, 3 }));
}

TEST_F(AStarTest, NeighborFilterFlagWithoutOverrideKeepsEveryNeighbour) {
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->add_point(0, Vector3());
	astar->add_point(1, Vector3(1, 0, 0));
	astar->connect_points(0, 1);
	EXPECT_FALSE(astar->is_neighbor_filter_enabled());
	astar->set_neighbor_filter_enabled(true);
	EXPECT_TRUE(astar->is_neighbor_filter_enabled());
	EXPECT_EQ(ids(astar->get_id_path(0, 1)), (std::vector<int64_t>{ 0, 1 }));
}

// Nearest-point queries

TEST_F(AStarTest, ClosestPointSkipsDisabledPointsAndBreaksTiesBySmallerId) {
	Ref<AStar3D> astar;
	astar.instantiate();
	EXPECT_EQ(astar->get_closest_point(Vector3()), -1);

	astar->add_point(5, Vector3(1, 0, 0));
	astar->add_point(2, Vector3(-1, 0, 0));
	astar->add_point(7, Vector3(0, 0, 0.5));
	EXPECT_EQ(astar->get_closest_point(Vector3()), 7);
	astar->set_point_disabled(7);
	EXPECT_EQ(astar->get_closest_point(Vector3()), 2);
	EXPECT_EQ(astar->get_closest_point(Vector3(), true), 7);

	astar->set_point_disabled(5);
	astar->set_point_disabled(2);
	EXPECT_EQ(astar->get_closest_point(Vector3()), -1);
}

TEST_F(AStarTest, ClosestPositionInSegmentProjectsOntoEnabledSegments) {
	Ref<AStar3D> astar;
	astar.instantiate();
	EXPECT_EQ(astar->get_closest_position_in_segment(Vector3(3, 3, 3)), Vector3());

	astar->add_point(1, Vector3(0, 0, 0));
	astar->add_point(2, Vector3(10, 0, 0));
	astar->add_point(3, Vector3(0, 5, 0));
	astar->add_point(4, Vector3(0, 5, 0));
	astar->connect_points(1, 2, false);
	EXPECT_EQ(astar->get_closest_position_in_segment(Vector3(4, 3, 0)), Vector3(4, 0, 0));
	EXPECT_EQ(astar->get_closest_position_in_segment(Vector3(-4, 3, 0)), Vector3(0, 0, 0));
	EXPECT_EQ(astar->get_closest_position_in_segment(Vector3(14, 3, 0)), Vector3(10, 0, 0));

	// Two points at one position give that position.
	astar->connect_points(3, 4);
	EXPECT_EQ(astar->get_closest_position_in_segment(Vector3(1, 4, 0)), Vector3(0, 5, 0));

	astar->set_point_disabled(3);
	astar->set_point_disabled(2);
	EXPECT_EQ(astar->get_closest_position_in_segment(Vector3(1, 4, 0)), Vector3());
}

// AStar2D

TEST_F(AStarTest, Plane2DRoutesUseThePlaneDistances) {
	Ref<AStar2D> astar;
	astar.instantiate();
	astar->add_point(1, Vector2(0, 0));
	astar->add_point(2, Vector2(3, 4));
	astar->add_point(3, Vector2(3, 0));
	astar->connect_points(1, 2);
	astar->connect_points(1, 3);
	astar->connect_points(3, 2);
	EXPECT_EQ(astar->get_point_position(2), Vector2(3, 4));
	EXPECT_EQ(astar->_compute_cost(1, 2), 5.0f);
	EXPECT_EQ(astar->_estimate_cost(1, 3), 3.0f);
	EXPECT_EQ(ids(astar->get_id_path(1, 2)), (std::vector<int64_t>{ 1, 2 }));

	astar->set_point_weight_scale(2, 2);
	// 5 * 2 against 3 + 4 * 2: the direct link still wins.
	EXPECT_EQ(ids(astar->get_id_path(1, 2)), (std::vector<int64_t>{ 1, 2 }));
	astar->disconnect_points(1, 2);
	const Vector<Vector2> path = astar->get_point_path(1, 2);
	ASSERT_EQ(path.size(), 3);
	EXPECT_EQ(path[1], Vector2(3, 0));
	EXPECT_EQ(path[2], Vector2(3, 4));

	EXPECT_EQ(astar->get_closest_point(Vector2(2.9f, 0.2f)), 3);
	EXPECT_EQ(astar->get_closest_position_in_segment(Vector2(5, 2)), Vector2(3, 2));
	astar->set_point_disabled(3);
	EXPECT_EQ(astar->get_closest_position_in_segment(Vector2(5, 2)), Vector2());
	EXPECT_EQ(ids(astar->get_id_path(3, 2, true)), std::vector<int64_t>{});
	EXPECT_EQ(astar->get_point_path(3, 3, true).size(), 0);
	EXPECT_EQ(ids(astar->get_id_path(1, 2, true)), std::vector<int64_t>{ 1 });
}

TEST_F(AStarTest, Plane2DForwardsTheGraphOperations) {
	Ref<AStar2D> astar;
	astar.instantiate();
	EXPECT_EQ(astar->get_point_capacity(), 16);
	astar->reserve_space(2);
	EXPECT_EQ(astar->get_point_capacity(), 4);
	EXPECT_EQ(astar->get_available_point_id(), 0);
	astar->add_point(0, Vector2(1, 1), 2);
	astar->add_point(1, Vector2(2, 2));
	EXPECT_EQ(astar->get_available_point_id(), 2);
	EXPECT_EQ(astar->get_point_weight_scale(0), 2.0f);
	astar->set_point_position(1, Vector2(5, 6));
	EXPECT_EQ(astar->get_point_position(1), Vector2(5, 6));
	astar->connect_points(0, 1, false);
	EXPECT_TRUE(astar->are_points_connected(0, 1, false));
	EXPECT_FALSE(astar->are_points_connected(1, 0, false));
	EXPECT_EQ(ids(astar->get_point_connections(0)), std::vector<int64_t>{ 1 });
	EXPECT_EQ(ids(astar->get_point_ids()), (std::vector<int64_t>{ 0, 1 }));
	astar->set_point_disabled(1);
	EXPECT_TRUE(astar->is_point_disabled(1));
	astar->set_neighbor_filter_enabled(true);
	EXPECT_TRUE(astar->is_neighbor_filter_enabled());
	EXPECT_EQ(astar->get_point_count(), 2);
	astar->remove_point(0);
	EXPECT_FALSE(astar->has_point(0));
	astar->clear();
	EXPECT_EQ(astar->get_point_count(), 0);
	EXPECT_TRUE(astar->is_neighbor_filter_enabled());
}

// Checks

TEST_F(AStarTest, EveryCheckReportsItsConditionAndMessage) {
	Ref<AStar3D> a3;
	a3.instantiate();
	a3->add_point(1, Vector3());
	Ref<AStar2D> a2;
	a2.instantiate();
	a2->add_point(1, Vector2());

	struct Case {
		std::function<void()> call;
		const char *function;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ [&] { a3->add_point(-1, Vector3(), -1); }, "add_point", "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -1." },
		{ [&] { a3->add_point(2, Vector3(), -0.5); }, "add_point", "Condition \"p_weight_scale < 0.0\" is true.", "Can't add a point with weight scale less than 0.0: -0.500000." },
		{ [&] { EXPECT_EQ(a3->get_point_position(7), Vector3()); }, "get_point_position", "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 7 doesn't exist." },
		{ [&] { a3->set_point_position(7, Vector3()); }, "set_point_position", "Condition \"!point_entry\" is true.", "Can't set point's position. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->get_point_weight_scale(7), 0); }, "get_point_weight_scale", "Condition \"!point_entry\" is true. Returning: 0", "Can't get point's weight scale. Point with id: 7 doesn't exist." },
		{ [&] { a3->set_point_weight_scale(7, -1); }, "set_point_weight_scale", "Condition \"!point_entry\" is true.", "Can't set point's weight scale. Point with id: 7 doesn't exist." },
		{ [&] { a3->set_point_weight_scale(1, -2); }, "set_point_weight_scale", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -2.000000." },
		{ [&] { a3->remove_point(7); }, "remove_point", "Condition \"!point_entry\" is true.", "Can't remove point. Point with id: 7 doesn't exist." },
		{ [&] { a3->connect_points(5, 5); }, "connect_points", "Condition \"p_id == p_with_id\" is true.", "Can't connect point with id: 5 to itself." },
		{ [&] { a3->connect_points(7, 1); }, "connect_points", "Condition \"!a_entry\" is true.", "Can't connect points. Point with id: 7 doesn't exist." },
		{ [&] { a3->connect_points(1, 8); }, "connect_points", "Condition \"!b_entry\" is true.", "Can't connect points. Point with id: 8 doesn't exist." },
		{ [&] { a3->disconnect_points(7, 1); }, "disconnect_points", "Condition \"!a_entry\" is true.", "Can't disconnect points. Point with id: 7 doesn't exist." },
		{ [&] { a3->disconnect_points(1, 8); }, "disconnect_points", "Condition \"!b_entry\" is true.", "Can't disconnect points. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->get_point_connections(7).size(), 0); }, "get_point_connections", "Condition \"!p_entry\" is true. Returning: Vector<int64_t>()", "Can't get point's connections. Point with id: 7 doesn't exist." },
		{ [&] { a3->reserve_space(0); }, "reserve_space", "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: 0." },
		{ [&] { a3->reserve_space(-3); }, "reserve_space", "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: -3." },
		{ [&] { EXPECT_EQ(a3->get_id_path(7, 1).size(), 0); }, "get_id_path", "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->get_id_path(1, 8, true).size(), 0); }, "get_id_path", "Condition \"!b_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->get_point_path(7, 1).size(), 0); }, "get_point_path", "Condition \"!a_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->get_point_path(1, 8).size(), 0); }, "get_point_path", "Condition \"!b_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->_estimate_cost(7, 1), 0); }, "_estimate_cost", "Condition \"!from_entry\" is true. Returning: 0", "Can't estimate cost. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->_estimate_cost(1, 8), 0); }, "_estimate_cost", "Condition \"!end_entry\" is true. Returning: 0", "Can't estimate cost. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->_compute_cost(7, 1), 0); }, "_compute_cost", "Condition \"!from_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a3->_compute_cost(1, 8), 0); }, "_compute_cost", "Condition \"!to_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 8 doesn't exist." },
		{ [&] { a3->set_point_disabled(7); }, "set_point_disabled", "Condition \"!p_entry\" is true.", "Can't set if point is disabled. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_FALSE(a3->is_point_disabled(7)); }, "is_point_disabled", "Condition \"!p_entry\" is true. Returning: false", "Can't get if point is disabled. Point with id: 7 doesn't exist." },

		// The plane class reports the inner graph's texts for what it
		// forwards, and its own for the routes and costs.
		{ [&] { EXPECT_EQ(a2->get_point_position(7), Vector2()); }, "get_point_position", "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 7 doesn't exist." },
		{ [&] { a2->add_point(-4, Vector2()); }, "add_point", "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -4." },
		{ [&] { a2->connect_points(1, 9); }, "connect_points", "Condition \"!b_entry\" is true.", "Can't connect points. Point with id: 9 doesn't exist." },
		{ [&] { EXPECT_EQ(a2->get_id_path(7, 1).size(), 0); }, "get_id_path", "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a2->get_id_path(1, 8).size(), 0); }, "get_id_path", "Condition \"!to_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_EQ(a2->get_point_path(7, 1).size(), 0); }, "get_point_path", "Condition \"!a_entry\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a2->get_point_path(1, 8).size(), 0); }, "get_point_path", "Condition \"!b_entry\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_EQ(a2->_estimate_cost(7, 1), 0); }, "_estimate_cost", "Condition \"!from_entry\" is true. Returning: 0", "Can't estimate cost. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a2->_estimate_cost(1, 8), 0); }, "_estimate_cost", "Condition \"!end_entry\" is true. Returning: 0", "Can't estimate cost. Point with id: 8 doesn't exist." },
		{ [&] { EXPECT_EQ(a2->_compute_cost(7, 1), 0); }, "_compute_cost", "Condition \"!from_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 7 doesn't exist." },
		{ [&] { EXPECT_EQ(a2->_compute_cost(1, 8), 0); }, "_compute_cost", "Condition \"!to_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 8 doesn't exist." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		c.call();
		EXPECT_TRUE(reported(cap, c.function, c.error, c.message)) << c.error;
	}

	// Refused calls changed nothing.
	EXPECT_EQ(a3->get_point_count(), 1);
	EXPECT_EQ(a3->get_point_weight_scale(1), 1.0f);
	EXPECT_EQ(a3->get_point_capacity(), 16);
	EXPECT_EQ(a2->get_point_count(), 1);
	EXPECT_EQ(ids(a2->get_point_connections(1)), std::vector<int64_t>{});
}

// Script interface

TEST_F(AStarTest, BoundMethodsAreCalledByNameWithTheirDefaults) {
	Ref<AStar2D> astar;
	astar.instantiate();
	Object *object = astar.ptr();
	Callable::CallError ce;

	const Variant a0 = 0;
	const Variant a1 = 1;
	const Variant p0 = Vector2(0, 0);
	const Variant p1 = Vector2(2, 0);
	const Variant *add0[] = { &a0, &p0 };
	const Variant *add1[] = { &a1, &p1 };
	object->callp("add_point", add0, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	object->callp("add_point", add1, 2, ce);
	const Variant *link[] = { &a0, &a1 };
	object->callp("connect_points", link, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);

	const Variant *one[] = { &a1 };
	EXPECT_EQ(double(object->callp("get_point_weight_scale", one, 1, ce)), 1.0);
	const Variant path = object->callp("get_id_path", link, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(path.get_type(), Variant::PACKED_INT64_ARRAY);
	EXPECT_EQ(ids(PackedInt64Array(path)), (std::vector<int64_t>{ 0, 1 }));
	const Variant points = object->callp("get_point_path", link, 2, ce);
	ASSERT_EQ(points.get_type(), Variant::PACKED_VECTOR2_ARRAY);
	EXPECT_EQ(PackedVector2Array(points)[1], Vector2(2, 0));

	// The flag is a property.
	bool valid = false;
	object->set("neighbor_filter_enabled", true, &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(astar->is_neighbor_filter_enabled());
}

TEST_F(AStarTest, ClassRecordsHoldTheMethodsCallbacksAndOlderSignatures) {
	for (const char *class_name : { "AStar3D", "AStar2D" }) {
		SCOPED_TRACE(class_name);
		EXPECT_EQ(ClassDB::get_parent_class(class_name), StringName("RefCounted"));
		EXPECT_TRUE(ClassDB::can_instantiate(class_name));

		MethodBind *get_point_position = ClassDB::get_method(class_name, "get_point_position");
		ASSERT_NE(get_point_position, nullptr);
		EXPECT_TRUE(get_point_position->is_const());
		MethodBind *connections = ClassDB::get_method(class_name, "get_point_connections");
		ASSERT_NE(connections, nullptr);
		EXPECT_FALSE(connections->is_const());

		List<MethodInfo> virtuals;
		ClassDB::get_virtual_methods(class_name, &virtuals, true);
		std::vector<std::string> names;
		for (const MethodInfo &mi : virtuals) {
			names.push_back(text(mi.name));
			EXPECT_EQ(mi.flags, (uint32_t)(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST)) << text(mi.name);
			ASSERT_EQ(mi.arguments.size(), 2);
			EXPECT_EQ(text(mi.arguments[0].name), "from_id");
			if (mi.name != "_filter_neighbor") {
				EXPECT_EQ(mi.return_value.type, Variant::FLOAT);
				EXPECT_EQ(mi.return_value_metadata, METHOD_ARG_METADATA_REAL_IS_FLOAT);
			}
		}
		EXPECT_EQ(names, (std::vector<std::string>{ "_filter_neighbor", "_estimate_cost", "_compute_cost" }));

		PropertyInfo flag;
		ASSERT_TRUE(ClassDB::get_property_info(class_name, "neighbor_filter_enabled", &flag, true));
		EXPECT_EQ(flag.type, Variant::BOOL);
		EXPECT_EQ(flag.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);

		// The two-argument route methods stay callable under their old hashes.
		for (const char *method : { "get_id_path", "get_point_path" }) {
			const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes(class_name, method);
			ASSERT_EQ(hashes.size(), 1) << method;
			bool exists = false;
			MethodBind *old = ClassDB::get_method_with_compatibility(class_name, method, hashes[0], &exists);
			ASSERT_NE(old, nullptr) << method;
			EXPECT_EQ(old->get_argument_count(), 2);
			EXPECT_EQ(ClassDB::get_method(class_name, method)->get_argument_count(), 3);
		}
	}

	// The old form runs the search without a partial route.
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->add_point(0, Vector3());
	astar->add_point(1, Vector3(1, 0, 0));
	astar->set_point_disabled(1);
	astar->connect_points(0, 1);
	MethodBind *old = ClassDB::get_method_with_compatibility("AStar3D", "get_id_path", ClassDB::get_method_compatibility_hashes("AStar3D", "get_id_path")[0]);
	const Variant from = 0;
	const Variant to = 1;
	const Variant *args[] = { &from, &to };
	Callable::CallError ce;
	const Variant result = old->call(astar.ptr(), args, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(PackedInt64Array(result).size(), 0);
	EXPECT_EQ(astar->get_id_path(0, 1, true).size(), 1);
}
