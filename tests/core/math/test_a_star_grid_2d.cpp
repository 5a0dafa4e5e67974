#include "core/math/a_star_grid_2d.h"

#include "core/object/class_db.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const char *const NOT_INITIALIZED = "Grid is not initialized. Call the update method.";

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

std::vector<Vector2i> cells(const Array &p_ids) {
	std::vector<Vector2i> out;
	for (int i = 0; i < p_ids.size(); i++) {
		out.push_back(p_ids[i]);
	}
	return out;
}

std::string cells_text(const std::vector<Vector2i> &p_cells) {
	std::string out = "[";
	for (const Vector2i &c : p_cells) {
		out += text(c) + " ";
	}
	return out + "]";
}

// Exactly one error report, with this function, condition text and message.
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
	if (r.function != p_function || r.error != p_error || r.message != p_message || r.type != ERR_HANDLER_ERROR || r.file.find("core/math/a_star_grid_2d") == std::string::npos) {
		return ::testing::AssertionFailure() << "report " << r.function << " (" << r.file << "): " << r.error << " / " << r.message << " type " << r.type;
	}
	return ::testing::AssertionSuccess();
}

class AStarGrid2DTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<AStarGrid2D>();
	}

	// A grid at (0, 0) of the given size, square cells of size 1, rebuilt.
	static Ref<AStarGrid2D> make_grid(int32_t p_width, int32_t p_height) {
		Ref<AStarGrid2D> grid;
		grid.instantiate();
		grid->set_region(Rect2i(0, 0, p_width, p_height));
		grid->update();
		return grid;
	}
};

// A native subclass that counts the estimates.
class CountingGrid : public AStarGrid2D {
public:
	mutable int estimate_calls = 0;

	real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const override {
		estimate_calls++;
		return AStarGrid2D::_estimate_cost(p_from_id, p_end_id);
	}
};

} // namespace

// Grid records and settings

TEST_F(AStarGrid2DTest, NewGridIsEmptyAndCleanAndUpdateDoesNothing) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	EXPECT_EQ(grid->get_region(), Rect2i());
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_FALSE(grid->is_in_bounds(0, 0));
	EXPECT_EQ(grid->get_cell_size(), Vector2(1, 1));
	EXPECT_EQ(grid->get_cell_shape(), AStarGrid2D::CELL_SHAPE_SQUARE);
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(grid->get_default_compute_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(grid->get_default_estimate_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_FALSE(grid->is_jumping_enabled());
	grid->update();
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_point_data_in_region(Rect2i(-5, -5, 10, 10)).size(), 0);
}

TEST_F(AStarGrid2DTest, OnlyShapeAndLayoutChangesMakeTheGridDirty) {
	Ref<AStarGrid2D> grid = make_grid(3, 2);
	ASSERT_FALSE(grid->is_dirty());

	ErrorCapture cap;
	grid->set_region(Rect2i(0, 0, 3, 2));
	grid->set_offset(Vector2(0.000001f, 0));
	grid->set_cell_size(Vector2(1.000001f, 1));
	grid->set_cell_shape(AStarGrid2D::CELL_SHAPE_SQUARE);
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	grid->set_jumping_enabled(true);
	grid->set_default_compute_heuristic(AStarGrid2D::HEURISTIC_OCTILE);
	grid->set_default_estimate_heuristic(AStarGrid2D::HEURISTIC_CHEBYSHEV);
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_TRUE(cap.reports().empty());
	// An approximately equal value is not even stored.
	EXPECT_EQ(grid->get_offset(), Vector2(0, 0));
	EXPECT_EQ(grid->get_cell_size(), Vector2(1, 1));
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);
	EXPECT_TRUE(grid->is_jumping_enabled());
	EXPECT_EQ(grid->get_default_compute_heuristic(), AStarGrid2D::HEURISTIC_OCTILE);
	EXPECT_EQ(grid->get_default_estimate_heuristic(), AStarGrid2D::HEURISTIC_CHEBYSHEV);

	const std::vector<std::function<void(AStarGrid2D *)>> dirtying = {
		[](AStarGrid2D *g) { g->set_region(Rect2i(1, 0, 3, 2)); },
		[](AStarGrid2D *g) { g->set_offset(Vector2(0.5f, 0)); },
		[](AStarGrid2D *g) { g->set_cell_size(Vector2(2, 1)); },
		[](AStarGrid2D *g) { g->set_cell_shape(AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN); },
	};
	for (size_t i = 0; i < dirtying.size(); i++) {
		Ref<AStarGrid2D> g = make_grid(3, 2);
		dirtying[i](g.ptr());
		EXPECT_TRUE(g->is_dirty()) << i;
		g->update();
		EXPECT_FALSE(g->is_dirty()) << i;
	}
}

TEST_F(AStarGrid2DTest, RebuildCoversTheRegionWithOpenCellsOfWeightOne) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(Rect2i(-1, 2, 3, 2));
	EXPECT_TRUE(grid->is_dirty());
	grid->update();
	EXPECT_FALSE(grid->is_dirty());

	const TypedArray<Dictionary> data = grid->get_point_data_in_region(Rect2i(-10, -10, 20, 20));
	ASSERT_EQ(data.size(), 6);
	const Vector2i expected[] = { Vector2i(-1, 2), Vector2i(0, 2), Vector2i(1, 2), Vector2i(-1, 3), Vector2i(0, 3), Vector2i(1, 3) };
	for (int i = 0; i < 6; i++) {
		const Dictionary d = data[i];
		EXPECT_EQ(Vector2i(d["id"]), expected[i]);
		EXPECT_EQ(bool(d["solid"]), false);
		EXPECT_EQ(double(d["weight_scale"]), 1.0);
	}
	for (const Vector2i &outside : { Vector2i(-2, 2), Vector2i(2, 2), Vector2i(0, 1), Vector2i(0, 4) }) {
		EXPECT_FALSE(grid->is_in_boundsv(outside)) << text(outside);
	}
	EXPECT_TRUE(grid->is_in_bounds(1, 3));
}

TEST_F(AStarGrid2DTest, CellPositionsFollowTheLayout) {
	struct Case {
		AStarGrid2D::CellShape shape;
		Vector2 offset;
		Vector2 cell_size;
		Vector2i cell;
		Vector2 expected;
	};
	const Case cases[] = {
		{ AStarGrid2D::CELL_SHAPE_SQUARE, Vector2(10, 20), Vector2(4, 8), Vector2i(2, 1), Vector2(18, 28) },
		{ AStarGrid2D::CELL_SHAPE_SQUARE, Vector2(0, 0), Vector2(1, 1), Vector2i(0, 0), Vector2(0, 0) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(0, 0), Vector2(2, 1), Vector2i(0, 0), Vector2(1, 0.5f) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(0, 0), Vector2(2, 1), Vector2i(1, 0), Vector2(2, 0) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2(5, 5), Vector2(2, 1), Vector2i(1, 2), Vector2(9, 6) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, Vector2(0, 0), Vector2(2, 1), Vector2i(1, 0), Vector2(2, 1) },
		{ AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN, Vector2(0, 0), Vector2(2, 1), Vector2i(0, 1), Vector2(0, 1) },
	};
	for (const Case &c : cases) {
		Ref<AStarGrid2D> grid;
		grid.instantiate();
		grid->set_region(Rect2i(0, 0, 4, 4));
		grid->set_cell_shape(c.shape);
		grid->set_offset(c.offset);
		grid->set_cell_size(c.cell_size);
		grid->update();
		EXPECT_EQ(grid->get_point_position(c.cell), c.expected) << c.shape << " " << text(c.cell);
	}
}

TEST_F(AStarGrid2DTest, CellMarksSurviveAnUnchangedUpdateButNotARebuild) {
	Ref<AStarGrid2D> grid = make_grid(3, 3);
	grid->set_point_solid(Vector2i(1, 1));
	grid->set_point_weight_scale(Vector2i(2, 2), 4);
	grid->update();
	EXPECT_TRUE(grid->is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(2, 2)), 4.0f);

	grid->set_region(Rect2i(0, 0, 4, 3));
	grid->update();
	EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 1)));
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(2, 2)), 1.0f);

	grid->set_point_solid(Vector2i(0, 0));
	grid->set_point_solid(Vector2i(0, 0), false);
	EXPECT_FALSE(grid->is_point_solid(Vector2i(0, 0)));
	grid->set_point_weight_scale(Vector2i(0, 0), 0);
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(0, 0)), 0.0f);
}

TEST_F(AStarGrid2DTest, RegionFillsTouchOnlyTheOverlap) {
	Ref<AStarGrid2D> grid = make_grid(4, 4);
	ErrorCapture cap;
	grid->fill_solid_region(Rect2i(2, 2, 5, 5));
	grid->fill_weight_scale_region(Rect2i(-3, -3, 4, 5), 3);
	grid->fill_solid_region(Rect2i(10, 10, 2, 2));
	grid->fill_weight_scale_region(Rect2i(-5, 0, 2, 2), 9);
	EXPECT_TRUE(cap.reports().empty());

	for (int32_t y = 0; y < 4; y++) {
		for (int32_t x = 0; x < 4; x++) {
			const Vector2i id(x, y);
			EXPECT_EQ(grid->is_point_solid(id), x >= 2 && y >= 2) << text(id);
			EXPECT_EQ(grid->get_point_weight_scale(id), (x == 0 && y <= 1) ? 3.0f : 1.0f) << text(id);
		}
	}

	// A negative-size argument reports through the rectangle test and fills
	// nothing.
	grid->fill_solid_region(Rect2i(1, 0, -1, 2), false);
	ASSERT_EQ(cap.reports().size(), 1u);
	EXPECT_EQ(cap.reports()[0].message.empty() ? cap.reports()[0].error : cap.reports()[0].message, "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.");
	EXPECT_TRUE(grid->is_point_solid(Vector2i(2, 2)));
	EXPECT_TRUE(grid->is_point_solid(Vector2i(3, 3)));
}

TEST_F(AStarGrid2DTest, PointDataListsTheOverlapRowByRow) {
	Ref<AStarGrid2D> grid = make_grid(3, 3);
	grid->set_offset(Vector2(0.5f, 0));
	grid->update();
	grid->set_point_solid(Vector2i(2, 1));
	grid->set_point_weight_scale(Vector2i(1, 2), 2.5f);

	const TypedArray<Dictionary> data = grid->get_point_data_in_region(Rect2i(1, 1, 5, 5));
	EXPECT_EQ(data.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	ASSERT_EQ(data.size(), 4);
	const Vector2i order[] = { Vector2i(1, 1), Vector2i(2, 1), Vector2i(1, 2), Vector2i(2, 2) };
	for (int i = 0; i < 4; i++) {
		const Dictionary d = data[i];
		const Array keys = d.keys();
		ASSERT_EQ(keys.size(), 4);
		EXPECT_EQ(text(keys[0]), "id");
		EXPECT_EQ(text(keys[1]), "position");
		EXPECT_EQ(text(keys[2]), "solid");
		EXPECT_EQ(text(keys[3]), "weight_scale");
		EXPECT_EQ(Vector2i(d["id"]), order[i]);
		EXPECT_EQ(d["position"].get_type(), Variant::VECTOR2);
		EXPECT_EQ(Vector2(d["position"]), Vector2(order[i].x + 0.5f, order[i].y));
		EXPECT_EQ(d["solid"].get_type(), Variant::BOOL);
		EXPECT_EQ(bool(d["solid"]), i == 1);
		EXPECT_EQ(d["weight_scale"].get_type(), Variant::FLOAT);
		EXPECT_EQ(double(d["weight_scale"]), i == 2 ? 2.5 : 1.0);
	}
	EXPECT_EQ(grid->get_point_data_in_region(Rect2i(3, 0, 2, 2)).size(), 0);
}

TEST_F(AStarGrid2DTest, ClearEmptiesTheRegionAndKeepsTheState) {
	Ref<AStarGrid2D> grid = make_grid(3, 3);
	grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
	grid->clear();
	EXPECT_EQ(grid->get_region(), Rect2i());
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);

	ErrorCapture cap;
	EXPECT_FALSE(grid->is_point_solid(Vector2i(0, 0)));
	EXPECT_TRUE(reported(cap, "is_point_solid", "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false", "Can't get if point is disabled. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)]."));

	// A new region works after a rebuild.
	grid->set_region(Rect2i(0, 0, 2, 2));
	grid->update();
	EXPECT_EQ(cells(grid->get_id_path(Vector2i(0, 0), Vector2i(1, 0))), (std::vector<Vector2i>{ Vector2i(0, 0), Vector2i(1, 0) }));
}

// Checks

TEST_F(AStarGrid2DTest, EveryCellOperationRefusesWhileDirty) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(Rect2i(0, 0, 2, 2));
	ASSERT_TRUE(grid->is_dirty());

	struct Case {
		std::function<void()> call;
		const char *function;
		const char *error;
	};
	const Case cases[] = {
		{ [&] { grid->set_point_solid(Vector2i(0, 0)); }, "set_point_solid", "Condition \"dirty\" is true." },
		{ [&] { EXPECT_FALSE(grid->is_point_solid(Vector2i(0, 0))); }, "is_point_solid", "Condition \"dirty\" is true. Returning: false" },
		{ [&] { grid->set_point_weight_scale(Vector2i(9, 9), -1); }, "set_point_weight_scale", "Condition \"dirty\" is true." },
		{ [&] { EXPECT_EQ(grid->get_point_weight_scale(Vector2i(0, 0)), 0.0f); }, "get_point_weight_scale", "Condition \"dirty\" is true. Returning: 0" },
		{ [&] { grid->fill_solid_region(Rect2i(0, 0, 2, 2)); }, "fill_solid_region", "Condition \"dirty\" is true." },
		{ [&] { grid->fill_weight_scale_region(Rect2i(0, 0, 2, 2), -1); }, "fill_weight_scale_region", "Condition \"dirty\" is true." },
		{ [&] { EXPECT_EQ(grid->get_point_position(Vector2i(0, 0)), Vector2()); }, "get_point_position", "Condition \"dirty\" is true. Returning: Vector2()" },
		{ [&] { EXPECT_EQ(grid->get_point_data_in_region(Rect2i(0, 0, 2, 2)).size(), 0); }, "get_point_data_in_region", "Condition \"dirty\" is true. Returning: TypedArray<Dictionary>()" },
		{ [&] { EXPECT_EQ(grid->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).size(), 0); }, "get_id_path", "Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()" },
		{ [&] { EXPECT_EQ(grid->get_point_path(Vector2i(0, 0), Vector2i(1, 1)).size(), 0); }, "get_point_path", "Condition \"dirty\" is true. Returning: Vector<Vector2>()" },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		c.call();
		EXPECT_TRUE(reported(cap, c.function, c.error, NOT_INITIALIZED)) << c.function;
	}
}

TEST_F(AStarGrid2DTest, EveryArgumentCheckReportsItsConditionAndMessage) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(Rect2i(1, 2, 3, 4));
	grid->update();
	const char *const region = "[P: (1, 2), S: (3, 4)]";

	struct Case {
		std::function<void()> call;
		const char *function;
		std::string error;
		std::string message;
	};
	const Case cases[] = {
		{ [&] { grid->set_region(Rect2i(0, 0, -1, 5)); }, "set_region", "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.", "" },
		{ [&] { grid->set_region(Rect2i(0, 0, 5, -1)); }, "set_region", "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.", "" },
		{ [&] { grid->set_cell_shape((AStarGrid2D::CellShape)5); }, "set_cell_shape", "Index p_cell_shape = 5 is out of bounds (CellShape::CELL_SHAPE_MAX = 3).", "" },
		{ [&] { grid->set_cell_shape((AStarGrid2D::CellShape)-1); }, "set_cell_shape", "Index p_cell_shape = -1 is out of bounds (CellShape::CELL_SHAPE_MAX = 3).", "" },
		{ [&] { grid->set_diagonal_mode((AStarGrid2D::DiagonalMode)4); }, "set_diagonal_mode", "Index (int)p_diagonal_mode = 4 is out of bounds ((int)DIAGONAL_MODE_MAX = 4).", "" },
		{ [&] { grid->set_default_compute_heuristic((AStarGrid2D::Heuristic)7); }, "set_default_compute_heuristic", "Index (int)p_heuristic = 7 is out of bounds ((int)HEURISTIC_MAX = 4).", "" },
		{ [&] { grid->set_default_estimate_heuristic((AStarGrid2D::Heuristic)-2); }, "set_default_estimate_heuristic", "Index (int)p_heuristic = -2 is out of bounds ((int)HEURISTIC_MAX = 4).", "" },
		{ [&] { grid->set_point_solid(Vector2i(0, 2)); }, "set_point_solid", "Condition \"!is_in_boundsv(p_id)\" is true.", std::string("Can't set if point is disabled. Point (0, 2) out of bounds ") + region + "." },
		{ [&] { EXPECT_FALSE(grid->is_point_solid(Vector2i(4, 2))); }, "is_point_solid", "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false", std::string("Can't get if point is disabled. Point (4, 2) out of bounds ") + region + "." },
		{ [&] { grid->set_point_weight_scale(Vector2i(1, 6), -1); }, "set_point_weight_scale", "Condition \"!is_in_boundsv(p_id)\" is true.", std::string("Can't set point's weight scale. Point (1, 6) out of bounds ") + region + "." },
		{ [&] { grid->set_point_weight_scale(Vector2i(1, 2), -1.5f); }, "set_point_weight_scale", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -1.500000." },
		{ [&] { EXPECT_EQ(grid->get_point_weight_scale(Vector2i(1, 1)), 0.0f); }, "get_point_weight_scale", "Condition \"!is_in_boundsv(p_id)\" is true. Returning: 0", std::string("Can't get point's weight scale. Point (1, 1) out of bounds ") + region + "." },
		{ [&] { grid->fill_weight_scale_region(Rect2i(1, 2, 3, 4), -2); }, "fill_weight_scale_region", "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -2.000000." },
		{ [&] { EXPECT_EQ(grid->get_point_position(Vector2i(-1, -1)), Vector2()); }, "get_point_position", "Condition \"!is_in_boundsv(p_id)\" is true. Returning: Vector2()", std::string("Can't get point's position. Point (-1, -1) out of bounds ") + region + "." },
		{ [&] { EXPECT_EQ(grid->get_id_path(Vector2i(0, 0), Vector2i(9, 9)).size(), 0); }, "get_id_path", "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: TypedArray<Vector2i>()", std::string("Can't get id path. Point (0, 0) out of bounds ") + region + "." },
		{ [&] { EXPECT_EQ(grid->get_id_path(Vector2i(1, 2), Vector2i(9, 9)).size(), 0); }, "get_id_path", "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: TypedArray<Vector2i>()", std::string("Can't get id path. Point (9, 9) out of bounds ") + region + "." },
		{ [&] { EXPECT_EQ(grid->get_point_path(Vector2i(0, 0), Vector2i(1, 2)).size(), 0); }, "get_point_path", "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: Vector<Vector2>()", std::string("Can't get id path. Point (0, 0) out of bounds ") + region + "." },
		{ [&] { EXPECT_EQ(grid->get_point_path(Vector2i(1, 2), Vector2i(4, 5), true).size(), 0); }, "get_point_path", "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: Vector<Vector2>()", std::string("Can't get id path. Point (4, 5) out of bounds ") + region + "." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		c.call();
		EXPECT_TRUE(reported(cap, c.function, c.error, c.message)) << c.error;
	}

	// Nothing changed.
	EXPECT_EQ(grid->get_region(), Rect2i(1, 2, 3, 4));
	EXPECT_FALSE(grid->is_dirty());
	EXPECT_EQ(grid->get_cell_shape(), AStarGrid2D::CELL_SHAPE_SQUARE);
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(grid->get_default_compute_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(grid->get_default_estimate_heuristic(), AStarGrid2D::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(grid->get_point_weight_scale(Vector2i(1, 2)), 1.0f);

	// The same shape returns before its check.
	ErrorCapture cap;
	grid->set_cell_shape(AStarGrid2D::CELL_SHAPE_SQUARE);
	EXPECT_TRUE(cap.reports().empty());
}

TEST_F(AStarGrid2DTest, SetSizeWarnsOnceAndKeepsThePosition) {
	// The only test that calls set_size: its warning is once per process.
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(Rect2i(2, 3, 1, 1));
	grid->update();
	ErrorCapture cap;
	grid->set_size(Vector2i(4, 5));
	grid->set_size(Vector2i(4, 5));
	grid->set_size(Vector2i(-1, 5));

	std::vector<ErrorCapture::Report> warnings;
	std::vector<ErrorCapture::Report> errors;
	for (const ErrorCapture::Report &r : cap.reports()) {
		(r.type == ERR_HANDLER_WARNING ? warnings : errors).push_back(r);
	}
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_EQ(warnings[0].function, "set_size");
	EXPECT_EQ(warnings[0].error, "This method has been deprecated and will be removed in the future.");
	EXPECT_EQ(warnings[0].message, "The \"size\" property is deprecated, use \"region\" instead.");
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(errors[0].error, "Condition \"p_size.x < 0 || p_size.y < 0\" is true.");

	EXPECT_EQ(grid->get_region(), Rect2i(2, 3, 4, 5));
	EXPECT_EQ(grid->get_size(), Vector2i(4, 5));
	EXPECT_TRUE(grid->is_dirty());
}

// Search

TEST_F(AStarGrid2DTest, HeuristicValues) {
	struct Case {
		Vector2i from;
		Vector2i to;
		float values[4]; // Euclidean, Manhattan, Octile, Chebyshev
	};
	const Case cases[] = {
		{ Vector2i(0, 0), Vector2i(3, 1), { 3.1622777f, 4, 3.4142137f, 3 } },
		{ Vector2i(2, 5), Vector2i(-1, 1), { 5, 7, 5.2426405f, 4 } },
		{ Vector2i(4, 4), Vector2i(4, 4), { 0, 0, 0, 0 } },
	};
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	for (int h = 0; h < 4; h++) {
		grid->set_default_estimate_heuristic((AStarGrid2D::Heuristic)h);
		grid->set_default_compute_heuristic((AStarGrid2D::Heuristic)((h + 1) % 4));
		for (const Case &c : cases) {
			EXPECT_EQ(grid->_estimate_cost(c.from, c.to), c.values[h]) << h << " " << text(c.from) << text(c.to);
			EXPECT_EQ(grid->_compute_cost(c.from, c.to), c.values[(h + 1) % 4]) << h;
		}
	}
}

TEST_F(AStarGrid2DTest, IdPathsOnSmallGrids) {
	using V = Vector2i;
	struct Case {
		const char *name;
		int32_t width;
		int32_t height;
		AStarGrid2D::DiagonalMode mode;
		std::vector<V> solid;
		std::vector<std::pair<V, float>> weights;
		V from;
		V to;
		bool partial;
		std::vector<V> expected;
	};
	const AStarGrid2D::DiagonalMode ALWAYS = AStarGrid2D::DIAGONAL_MODE_ALWAYS;
	const AStarGrid2D::DiagonalMode NEVER = AStarGrid2D::DIAGONAL_MODE_NEVER;
	const AStarGrid2D::DiagonalMode AT_LEAST_ONE = AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE;
	const AStarGrid2D::DiagonalMode NO_OBSTACLES = AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES;
	const Case cases[] = {
		{ "to itself", 3, 3, ALWAYS, {}, {}, V(1, 1), V(1, 1), false, { V(1, 1) } },
		{ "solid to itself", 3, 3, ALWAYS, { V(1, 1) }, {}, V(1, 1), V(1, 1), true, {} },
		{ "diagonal", 3, 3, ALWAYS, {}, {}, V(0, 0), V(2, 2), false, { V(0, 0), V(1, 1), V(2, 2) } },
		{ "never diagonal", 3, 3, NEVER, {}, {}, V(0, 0), V(2, 2), false, { V(0, 0), V(1, 0), V(1, 1), V(2, 1), V(2, 2) } },
		{ "around a solid centre", 3, 3, ALWAYS, { V(1, 1) }, {}, V(0, 0), V(2, 2), false, { V(0, 0), V(1, 0), V(2, 1), V(2, 2) } },
		{ "around a heavy centre", 3, 3, ALWAYS, {}, { { V(1, 1), 10 } }, V(0, 0), V(2, 2), false, { V(0, 0), V(1, 0), V(2, 1), V(2, 2) } },
		{ "no diagonal past an obstacle", 3, 3, NO_OBSTACLES, { V(1, 0) }, {}, V(0, 0), V(2, 2), false, { V(0, 0), V(0, 1), V(1, 2), V(2, 2) } },
		{ "squeezing between two walls", 3, 3, ALWAYS, { V(1, 0), V(0, 1) }, {}, V(0, 0), V(2, 2), false, { V(0, 0), V(1, 1), V(2, 2) } },
		{ "no squeezing with one walkable", 3, 3, AT_LEAST_ONE, { V(1, 0), V(0, 1) }, {}, V(0, 0), V(2, 2), false, {} },
		{ "no squeezing, partial", 3, 3, AT_LEAST_ONE, { V(1, 0), V(0, 1) }, {}, V(0, 0), V(2, 2), true, { V(0, 0) } },
		{ "solid end", 4, 1, ALWAYS, { V(3, 0) }, {}, V(0, 0), V(3, 0), false, {} },
		{ "solid end, partial", 4, 1, ALWAYS, { V(3, 0) }, {}, V(0, 0), V(3, 0), true, { V(0, 0), V(1, 0), V(2, 0) } },
		{ "wall, partial", 5, 1, ALWAYS, { V(2, 0) }, {}, V(0, 0), V(4, 0), true, { V(0, 0), V(1, 0) } },
		{ "solid start, partial", 3, 3, ALWAYS, { V(0, 0) }, {}, V(0, 0), V(2, 2), true, {} },
		{ "never diagonal 5x5", 5, 5, NEVER, {}, {}, V(0, 0), V(4, 4), false, { V(0, 0), V(1, 0), V(1, 1), V(2, 1), V(2, 2), V(3, 2), V(3, 3), V(4, 3), V(4, 4) } },
	};
	for (const Case &c : cases) {
		Ref<AStarGrid2D> grid = make_grid(c.width, c.height);
		grid->set_diagonal_mode(c.mode);
		for (const V &s : c.solid) {
			grid->set_point_solid(s);
		}
		for (const std::pair<V, float> &w : c.weights) {
			grid->set_point_weight_scale(w.first, w.second);
		}
		ErrorCapture cap;
		const TypedArray<Vector2i> path = grid->get_id_path(c.from, c.to, c.partial);
		EXPECT_EQ(path.get_typed_builtin(), (uint32_t)Variant::VECTOR2I) << c.name;
		EXPECT_EQ(cells_text(cells(path)), cells_text(c.expected)) << c.name;
		EXPECT_TRUE(cap.reports().empty()) << c.name;
	}
}

TEST_F(AStarGrid2DTest, JumpingRoutesHoldOnlyTheTurningPoints) {
	using V = Vector2i;
	struct Case {
		AStarGrid2D::DiagonalMode mode;
		std::vector<V> solid;
		V to;
		std::vector<V> expected;
	};
	const Case cases[] = {
		{ AStarGrid2D::DIAGONAL_MODE_ALWAYS, {}, V(4, 4), { V(0, 0), V(4, 4) } },
		{ AStarGrid2D::DIAGONAL_MODE_ALWAYS, {}, V(4, 2), { V(0, 0), V(2, 2), V(4, 2) } },
		{ AStarGrid2D::DIAGONAL_MODE_NEVER, {}, V(4, 4), { V(0, 0), V(0, 4), V(4, 4) } },
		{ AStarGrid2D::DIAGONAL_MODE_ALWAYS, {}, V(4, 0), { V(0, 0), V(4, 0) } },
	};
	for (const Case &c : cases) {
		Ref<AStarGrid2D> grid = make_grid(5, 5);
		grid->set_jumping_enabled(true);
		grid->set_diagonal_mode(c.mode);
		for (const V &s : c.solid) {
			grid->set_point_solid(s);
		}
		EXPECT_EQ(cells_text(cells(grid->get_id_path(V(0, 0), c.to))), cells_text(c.expected)) << c.mode << " " << text(c.to);
	}
}

TEST_F(AStarGrid2DTest, JumpingFindsTheGoalInEveryDiagonalModeAroundWalls) {
	// A wall with a gap: every mode must get through it, with or without
	// jumping, and every route must be made of walkable cells.
	for (int mode = 0; mode < AStarGrid2D::DIAGONAL_MODE_MAX; mode++) {
		for (bool jumping : { false, true }) {
			Ref<AStarGrid2D> grid = make_grid(7, 5);
			grid->set_diagonal_mode((AStarGrid2D::DiagonalMode)mode);
			grid->set_jumping_enabled(jumping);
			grid->fill_solid_region(Rect2i(3, 0, 1, 4));
			const std::vector<Vector2i> path = cells(grid->get_id_path(Vector2i(0, 0), Vector2i(6, 0)));
			ASSERT_GE(path.size(), 2u) << mode << " " << jumping;
			EXPECT_EQ(path.front(), Vector2i(0, 0));
			EXPECT_EQ(path.back(), Vector2i(6, 0));
			bool passes_gap = false;
			for (const Vector2i &c : path) {
				EXPECT_FALSE(grid->is_point_solid(c)) << mode << " " << jumping << " " << text(c);
				passes_gap = passes_gap || c == Vector2i(3, 4);
			}
			if (!jumping) {
				EXPECT_TRUE(passes_gap) << mode;
			}
		}
	}
}

TEST_F(AStarGrid2DTest, WeightScalesChangeRoutesOnlyWithoutJumping) {
	for (bool jumping : { false, true }) {
		Ref<AStarGrid2D> grid = make_grid(3, 1);
		grid->set_jumping_enabled(jumping);
		grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
		grid->set_point_weight_scale(Vector2i(1, 0), 100);
		const std::vector<Vector2i> expected = jumping ? std::vector<Vector2i>{ Vector2i(0, 0), Vector2i(2, 0) } : std::vector<Vector2i>{ Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0) };
		EXPECT_EQ(cells_text(cells(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0)))), cells_text(expected)) << jumping;
	}

	// Two rows: a heavy cell on the straight row sends the route round it,
	// unless jumping, which ignores weights.
	for (bool jumping : { false, true }) {
		Ref<AStarGrid2D> grid = make_grid(5, 2);
		grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
		grid->set_jumping_enabled(jumping);
		grid->set_point_weight_scale(Vector2i(2, 0), 50);
		const std::vector<Vector2i> path = cells(grid->get_id_path(Vector2i(0, 0), Vector2i(4, 0)));
		bool enters_heavy = false;
		for (const Vector2i &c : path) {
			enters_heavy = enters_heavy || c == Vector2i(2, 0);
		}
		EXPECT_EQ(enters_heavy, false) << "heavy cell entered, jumping " << jumping;
		if (jumping) {
			// The jump crosses the heavy cell without stopping on it.
			EXPECT_EQ(cells_text(path), cells_text({ Vector2i(0, 0), Vector2i(4, 0) }));
		} else {
			EXPECT_EQ(path.size(), 7u);
		}
	}
}

TEST_F(AStarGrid2DTest, PointPathGivesCellPositions) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	grid->set_region(Rect2i(0, 0, 3, 3));
	grid->set_cell_size(Vector2(2, 4));
	grid->set_offset(Vector2(1, 1));
	grid->update();
	const Vector<Vector2> path = grid->get_point_path(Vector2i(0, 0), Vector2i(2, 2));
	ASSERT_EQ(path.size(), 3);
	EXPECT_EQ(path[0], Vector2(1, 1));
	EXPECT_EQ(path[1], Vector2(3, 5));
	EXPECT_EQ(path[2], Vector2(5, 9));

	grid->set_point_solid(Vector2i(2, 2));
	EXPECT_EQ(grid->get_point_path(Vector2i(0, 0), Vector2i(2, 2)).size(), 0);
	EXPECT_EQ(grid->get_point_path(Vector2i(1, 1), Vector2i(1, 1)).size(), 1);
}

TEST_F(AStarGrid2DTest, SearchEstimatesTheStartTwiceThenOncePerOpenedOrImprovedCell) {
	CountingGrid *grid = memnew(CountingGrid);
	Ref<AStarGrid2D> holder(grid);
	grid->set_region(Rect2i(0, 0, 3, 1));
	grid->update();

	grid->get_id_path(Vector2i(1, 0), Vector2i(1, 0));
	EXPECT_EQ(grid->estimate_calls, 0);

	// From (0, 0) to (2, 0): the start twice, then (1, 0) and (2, 0).
	EXPECT_EQ(cells(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))).size(), 3u);
	EXPECT_EQ(grid->estimate_calls, 4);
}

TEST_F(AStarGrid2DTest, SearchesRunAfterARebuildWithANewRegion) {
	Ref<AStarGrid2D> grid = make_grid(3, 3);
	EXPECT_EQ(cells(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2))).size(), 3u);
	grid->set_region(Rect2i(-2, -2, 2, 6));
	grid->update();
	EXPECT_EQ(cells_text(cells(grid->get_id_path(Vector2i(-2, -2), Vector2i(-2, 1)))), cells_text({ Vector2i(-2, -2), Vector2i(-2, -1), Vector2i(-2, 0), Vector2i(-2, 1) }));
}

// Script interface

TEST_F(AStarGrid2DTest, BoundMethodsPropertiesAndConstants) {
	Ref<AStarGrid2D> grid;
	grid.instantiate();
	Object *object = grid.ptr();
	bool valid = false;

	object->set("region", Rect2i(0, 0, 3, 3), &valid);
	EXPECT_TRUE(valid);
	object->set("diagonal_mode", (int64_t)AStarGrid2D::DIAGONAL_MODE_NEVER, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);
	EXPECT_EQ(int64_t(object->get("cell_shape")), 0);

	Callable::CallError ce;
	object->callp("update", nullptr, 0, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant from = Vector2i(0, 0);
	const Variant to = Vector2i(1, 1);
	const Variant *args[] = { &from, &to };
	const Variant path = object->callp("get_id_path", args, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(path.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(path).get_typed_builtin(), (uint32_t)Variant::VECTOR2I);
	EXPECT_EQ(cells(path).size(), 3u);
	const Variant points = object->callp("get_point_path", args, 2, ce);
	ASSERT_EQ(points.get_type(), Variant::PACKED_VECTOR2_ARRAY);

	// Results are described with their element and enumeration types.
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("AStarGrid2D", "get_id_path", &info, true));
	EXPECT_EQ(info.return_value.type, Variant::ARRAY);
	EXPECT_EQ(info.return_value.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(text(info.return_value.hint_string), "Vector2i");
	ASSERT_TRUE(ClassDB::get_method_info("AStarGrid2D", "get_point_data_in_region", &info, true));
	EXPECT_EQ(text(info.return_value.hint_string), "Dictionary");
	ASSERT_TRUE(ClassDB::get_method_info("AStarGrid2D", "get_cell_shape", &info, true));
	EXPECT_EQ(text(info.return_value.class_name), "AStarGrid2D.CellShape");

	PropertyInfo shape;
	ASSERT_TRUE(ClassDB::get_property_info("AStarGrid2D", "diagonal_mode", &shape, true));
	EXPECT_EQ(shape.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(text(shape.hint_string), "Always,Never,At Least One Walkable,Only If No Obstacles");

	List<String> constants;
	ClassDB::get_integer_constant_list("AStarGrid2D", &constants, true);
	std::vector<std::string> names;
	for (const String &c : constants) {
		names.push_back(text(c));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "HEURISTIC_EUCLIDEAN", "HEURISTIC_MANHATTAN", "HEURISTIC_OCTILE", "HEURISTIC_CHEBYSHEV", "HEURISTIC_MAX", "DIAGONAL_MODE_ALWAYS", "DIAGONAL_MODE_NEVER", "DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE", "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES", "DIAGONAL_MODE_MAX", "CELL_SHAPE_SQUARE", "CELL_SHAPE_ISOMETRIC_RIGHT", "CELL_SHAPE_ISOMETRIC_DOWN", "CELL_SHAPE_MAX" }));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("AStarGrid2D", "DIAGONAL_MODE_MAX", true), StringName("DiagonalMode"));

	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("AStarGrid2D", &virtuals, true);
	ASSERT_EQ(virtuals.size(), 2);
	EXPECT_EQ(text(virtuals.front()->get().name), "_estimate_cost");
	EXPECT_EQ(virtuals.front()->get().flags, (uint32_t)(METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST));
	EXPECT_EQ(virtuals.front()->get().arguments[1].type, Variant::VECTOR2I);
	EXPECT_EQ(text(virtuals.front()->get().arguments[1].name), "end_id");

	for (const char *method : { "get_id_path", "get_point_path" }) {
		const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("AStarGrid2D", method);
		ASSERT_EQ(hashes.size(), 1) << method;
		MethodBind *old = ClassDB::get_method_with_compatibility("AStarGrid2D", method, hashes[0]);
		ASSERT_NE(old, nullptr);
		EXPECT_EQ(old->get_argument_count(), 2);
		const Variant result = old->call(object, args, 2, ce);
		ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result.get_type(), std::strcmp(method, "get_id_path") == 0 ? Variant::ARRAY : Variant::PACKED_VECTOR2_ARRAY);
	}
}
