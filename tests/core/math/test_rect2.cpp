#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();
const float INFF = std::numeric_limits<float>::infinity();

const char *const RECT2_NEGATIVE = "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size.";
const char *const RECT2I_NEGATIVE = "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.";

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

::testing::AssertionResult near(const Vector2 &p_actual, const Vector2 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

// Exactly one plain error with the given text, reported under p_function.
::testing::AssertionResult reported_once(const ErrorCapture &p_cap, const char *p_function, const char *p_text) {
	if (p_cap.reports().size() != 1) {
		return ::testing::AssertionFailure() << p_cap.reports().size() << " reports instead of 1";
	}
	const ErrorCapture::Report &r = p_cap.reports()[0];
	if (r.function != p_function || r.error != p_text || !r.message.empty() || r.type != ERR_HANDLER_ERROR) {
		return ::testing::AssertionFailure() << "report " << r.function << ": " << r.error << " / " << r.message << " type " << r.type;
	}
	return ::testing::AssertionSuccess();
}

} // namespace

// Rect2

TEST(Rect2HasPoint, HalfOpenEdges) {
	const Rect2 rect(0, 0, 10, 10);
	struct Case {
		Vector2 point;
		bool inside;
	};
	const Case cases[] = {
		{ Vector2(0, 0), true }, // near corner
		{ Vector2(5, 5), true },
		{ Vector2(9.999f, 9.999f), true },
		{ Vector2(10, 5), false }, // right edge
		{ Vector2(5, 10), false }, // bottom edge
		{ Vector2(10, 10), false }, // far corner
		{ Vector2(-0.001f, 5), false },
		{ Vector2(5, -0.001f), false },
		{ Vector2(NANF, 5), true }, // no comparison with NaN fails
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(rect.has_point(c.point), c.inside) << text(c.point);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Rect2HasPoint, NegativeSizeIsReportedAndUsedAsIs) {
	struct Case {
		Rect2 rect;
		Vector2 point;
	};
	const Case cases[] = {
		{ Rect2(Vector2(0, 0), Vector2(-1, 5)), Vector2(0, 0) },
		{ Rect2(Vector2(0, 0), Vector2(-1, 1)), Vector2(-0.5f, 0.5f) },
		{ Rect2(Vector2(0, 0), Vector2(-2, 2)), Vector2(-1, 1) },
		{ Rect2(Vector2(0, 0), Vector2(2, -2)), Vector2(1, -1) },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_FALSE(c.rect.has_point(c.point)) << text(c.rect);
		EXPECT_TRUE(reported_once(cap, "has_point", RECT2_NEGATIVE)) << text(c.rect);
		ASSERT_FALSE(cap.reports().empty());
		EXPECT_TRUE(cap.reports()[0].file.ends_with("core/math/rect2.h")) << cap.reports()[0].file;
	}
}

TEST(Rect2Intersects, TouchingCountsOnlyWithBorders) {
	const Rect2 rect(0, 0, 10, 10);
	struct Case {
		Rect2 other;
		bool without_borders;
		bool with_borders;
	};
	const Case cases[] = {
		{ Rect2(10, 0, 5, 5), false, true }, // touches the right edge
		{ Rect2(-5, 0, 5, 5), false, true }, // touches the left edge
		{ Rect2(0, 10, 5, 5), false, true }, // touches the bottom edge
		{ Rect2(10, 10, 5, 5), false, true }, // touches a corner
		{ Rect2(5, 5, 10, 10), true, true },
		{ Rect2(2, 2, 1, 1), true, true }, // contained
		{ Rect2(-5, -5, 20, 20), true, true }, // containing
		{ Rect2(11, 0, 5, 5), false, false },
		{ Rect2(0, -6, 5, 5), false, false },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(rect.intersects(c.other), c.without_borders) << text(c.other);
		EXPECT_EQ(rect.intersects(c.other, true), c.with_borders) << text(c.other);
		EXPECT_EQ(c.other.intersects(rect), c.without_borders) << text(c.other);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Rect2Intersection, OverlapOrAllZero) {
	struct Case {
		Rect2 a;
		Rect2 b;
		Rect2 expected;
	};
	const Case cases[] = {
		{ Rect2(0, 0, 10, 10), Rect2(5, 5, 10, 10), Rect2(5, 5, 5, 5) },
		{ Rect2(0, 0, 10, 10), Rect2(2, 3, 4, 5), Rect2(2, 3, 4, 5) }, // contained
		{ Rect2(0, 0, 10, 10), Rect2(-5, 2, 10, 20), Rect2(0, 2, 5, 8) },
		{ Rect2(0, 0, 10, 10), Rect2(20, 20, 1, 1), Rect2(0, 0, 0, 0) }, // disjoint
		{ Rect2(3, 3, 1, 1), Rect2(4, 3, 1, 1), Rect2(0, 0, 0, 0) }, // touching: zero, not a thin strip
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.intersection(c.b), c.expected) << text(c.a) << " & " << text(c.b);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Rect2Intersection, NegativeSizeReportedOnceUnderIntersects) {
	ErrorCapture cap;
	// Both rectangles negative on both axes: still a single report.
	Rect2 r = Rect2(0, 0, -4, -4).intersection(Rect2(1, 1, -1, -1));
	EXPECT_TRUE(reported_once(cap, "intersects", RECT2_NEGATIVE));
	// The values are used as they are: the start of a is past the end of b.
	EXPECT_EQ(r, Rect2());
}

TEST(Rect2Encloses, InclusiveContainment) {
	const Rect2 rect(0, 0, 10, 10);
	struct Case {
		Rect2 other;
		bool enclosed;
	};
	const Case cases[] = {
		{ Rect2(0, 0, 10, 10), true }, // itself
		{ Rect2(5, 5, 5, 5), true }, // shares the far edges
		{ Rect2(2, 2, 0, 0), true },
		{ Rect2(5, 5, 6, 5), false },
		{ Rect2(-1, 0, 2, 2), false },
		{ Rect2(20, 20, 1, 1), false },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(rect.encloses(c.other), c.enclosed) << text(c.other);
	}
	EXPECT_FALSE(Rect2(2, 2, 1, 1).encloses(rect));
	EXPECT_TRUE(cap.reports().empty());

	// Reported, then tested as is: the end (0, 2) lies within.
	EXPECT_TRUE(rect.encloses(Rect2(1, 1, -1, 1)));
	EXPECT_TRUE(reported_once(cap, "encloses", RECT2_NEGATIVE));
}

TEST(Rect2Merge, SmallestRectangleHoldingBoth) {
	struct Case {
		Rect2 a;
		Rect2 b;
		Rect2 expected;
	};
	const Case cases[] = {
		{ Rect2(0, 0, 2, 2), Rect2(5, 5, 1, 1), Rect2(0, 0, 6, 6) },
		{ Rect2(-1, 2, 1, 1), Rect2(0, 0, 1, 1), Rect2(-1, 0, 2, 3) },
		{ Rect2(0, 0, 10, 10), Rect2(2, 2, 1, 1), Rect2(0, 0, 10, 10) }, // contained
		{ Rect2(1, 2, 3, 4), Rect2(1, 2, 3, 4), Rect2(1, 2, 3, 4) }, // itself
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(c.a.merge(c.b), c.expected) << text(c.a) << " + " << text(c.b);
		EXPECT_EQ(c.b.merge(c.a), c.expected) << text(c.b) << " + " << text(c.a);
	}
	EXPECT_TRUE(cap.reports().empty());

	// Reported once, then merged with the values as they are.
	EXPECT_EQ(Rect2(0, 0, -1, -1).merge(Rect2(2, 2, -1, 1)), Rect2(0, 0, 1, 3));
	EXPECT_TRUE(reported_once(cap, "merge", RECT2_NEGATIVE));
}

TEST(Rect2Expand, GrowsToHoldThePoint) {
	struct Case {
		Rect2 rect;
		Vector2 point;
		Rect2 expected;
	};
	const Case cases[] = {
		{ Rect2(0, 0, 2, 2), Vector2(5, -1), Rect2(0, -1, 5, 3) },
		{ Rect2(0, 0, 2, 2), Vector2(-3, 1), Rect2(-3, 0, 5, 2) },
		{ Rect2(0, 0, 2, 2), Vector2(1, 1), Rect2(0, 0, 2, 2) }, // inside
		{ Rect2(1, 1, 0, 0), Vector2(1, 1), Rect2(1, 1, 0, 0) },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(c.rect.expand(c.point), c.expected) << text(c.rect) << " to " << text(c.point);
		Rect2 in_place = c.rect;
		in_place.expand_to(c.point);
		EXPECT_EQ(in_place, c.expected);
	}
	EXPECT_TRUE(cap.reports().empty());

	// The copying form reports under the in-place name.
	EXPECT_EQ(Rect2(0, 0, -2, 2).expand(Vector2(1, 1)), Rect2(0, 0, 1, 2));
	EXPECT_TRUE(reported_once(cap, "expand_to", RECT2_NEGATIVE));
}

TEST(Rect2Grow, UniformSideAndIndividual) {
	ErrorCapture cap;
	EXPECT_EQ(Rect2(1, 1, 2, 2).grow(2), Rect2(-1, -1, 6, 6));
	// Shrinking past zero gives a negative size and nothing is reported.
	EXPECT_EQ(Rect2(0, 0, 1, 1).grow(-1), Rect2(1, 1, -1, -1));

	struct SideCase {
		int side;
		Rect2 expected;
	};
	const Rect2 rect(1, 1, 3, 3);
	const SideCase sides[] = {
		{ SIDE_LEFT, Rect2(-1, 1, 5, 3) },
		{ SIDE_TOP, Rect2(1, -1, 3, 5) },
		{ SIDE_RIGHT, Rect2(1, 1, 5, 3) },
		{ SIDE_BOTTOM, Rect2(1, 1, 3, 5) },
		{ 4, rect }, // names no side
		{ -1, rect },
	};
	for (const SideCase &c : sides) {
		EXPECT_EQ(rect.grow_side(Side(c.side), 2), c.expected) << "side " << c.side;
	}

	EXPECT_EQ(Rect2(0, 0, 10, 10).grow_individual(1, 2, 3, 4), Rect2(-1, -2, 14, 16));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Rect2Abs, SameAreaWithPositiveSize) {
	struct Case {
		Rect2 rect;
		Rect2 expected;
	};
	const Case cases[] = {
		{ Rect2(5, 5, -2, -3), Rect2(3, 2, 2, 3) },
		{ Rect2(5, 5, -2, 3), Rect2(3, 5, 2, 3) },
		{ Rect2(1, 2, 3, 4), Rect2(1, 2, 3, 4) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.rect.abs(), c.expected) << text(c.rect);
	}
	// The sign bit of a negative zero size is cleared.
	EXPECT_FALSE(std::signbit(Rect2(1, 1, -0.0f, 1).abs().size.x));
}

TEST(Rect2Measures, CenterAreaSupportAndEnd) {
	const Rect2 rect(1, 2, 4, 6);
	EXPECT_EQ(rect.get_center(), Vector2(3, 5));
	EXPECT_EQ(rect.get_area(), 24.0f);
	EXPECT_EQ(rect.get_end(), Vector2(5, 8));
	EXPECT_TRUE(rect.has_area());
	EXPECT_FALSE(Rect2(0, 0, 0, 5).has_area());
	EXPECT_FALSE(Rect2(0, 0, -1, -1).has_area());
	EXPECT_EQ(Rect2(0, 0, -1, -1).get_area(), 1.0f);

	struct Case {
		Vector2 direction;
		Vector2 support;
	};
	const Case cases[] = {
		{ Vector2(1, 1), Vector2(5, 8) },
		{ Vector2(-1, 0), Vector2(1, 2) }, // a zero component picks the position
		{ Vector2(0, 1), Vector2(1, 8) },
		{ Vector2(0.5f, -3), Vector2(5, 2) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(rect.get_support(c.direction), c.support) << text(c.direction);
	}

	Rect2 moved = rect;
	moved.set_end(Vector2(2, 3));
	EXPECT_EQ(moved, Rect2(1, 2, 1, 1));
}

TEST(Rect2IntersectsSegment, ClipsAgainstBothSlabs) {
	const Rect2 rect(0, 0, 10, 10);
	struct Case {
		Vector2 from;
		Vector2 to;
		bool hit;
		Vector2 position;
		Vector2 normal;
	};
	const Case cases[] = {
		{ Vector2(-5, 5), Vector2(5, 5), true, Vector2(0, 5), Vector2(-1, 0) },
		{ Vector2(5, 5), Vector2(20, 5), true, Vector2(5, 5), Vector2(0, 0) }, // starts inside
		{ Vector2(5, 15), Vector2(5, -5), true, Vector2(5, 10), Vector2(0, 1) }, // enters from below
		{ Vector2(-2, -1), Vector2(8, 9), true, Vector2(0, 1), Vector2(-1, 0) }, // the later entry decides
		{ Vector2(-5, -5), Vector2(-1, 20), false, Vector2(), Vector2() },
		{ Vector2(15, 5), Vector2(12, 5), false, Vector2(), Vector2() },
		{ Vector2(-5, 5), Vector2(-1, 5), false, Vector2(), Vector2() }, // stops short
		{ Vector2(-5, 5), Vector2(5, 25), false, Vector2(), Vector2() }, // passes the corner
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		const Vector2 untouched(123, 456);
		Vector2 position = untouched;
		Vector2 normal = untouched;
		ASSERT_EQ(rect.intersects_segment(c.from, c.to, &position, &normal), c.hit) << text(c.from) << " -> " << text(c.to);
		if (c.hit) {
			EXPECT_TRUE(near(position, c.position)) << text(c.from) << " -> " << text(c.to);
			EXPECT_EQ(normal, c.normal) << text(c.from) << " -> " << text(c.to);
		} else {
			EXPECT_EQ(position, untouched);
			EXPECT_EQ(normal, untouched);
		}
		// The outputs are optional.
		EXPECT_EQ(rect.intersects_segment(c.from, c.to), c.hit);
	}
	EXPECT_TRUE(cap.reports().empty());

	// With the negative width the x slab runs from 10 down to 0 and the
	// segment at x = 5 counts as outside it.
	EXPECT_FALSE(Rect2(10, 0, -10, 10).intersects_segment(Vector2(5, -5), Vector2(5, 5)));
	EXPECT_TRUE(reported_once(cap, "intersects_segment", RECT2_NEGATIVE));
}

TEST(Rect2IntersectsTransformed, SeparatingAxes) {
	struct Case {
		const char *name;
		Rect2 rect;
		Transform2D xform;
		Rect2 other;
		bool overlap;
	};
	const Case cases[] = {
		// Only touches the right edge: the own-axis tests are strict.
		{ "touching", Rect2(-5, -5, 10, 10), Transform2D(), Rect2(5, 0, 1, 1), false },
		{ "overlapping", Rect2(-5, -5, 10, 10), Transform2D(), Rect2(4, 0, 1, 1), true },
		{ "moved by the origin", Rect2(0, 0, 10, 10), Transform2D(0, Vector2(20, 0)), Rect2(0, 0, 1, 1), false },
		// A diamond beyond the far corner passes the own-axis tests and is
		// separated along the transform's x column.
		{ "diamond apart", Rect2(0, 0, 10, 10), Transform2D(Math_PI / 4, Vector2(10.6f, 10.6f)), Rect2(-0.5f, -0.5f, 1, 1), false },
		{ "diamond over the corner", Rect2(0, 0, 10, 10), Transform2D(Math_PI / 4, Vector2(10.2f, 10.2f)), Rect2(-0.5f, -0.5f, 1, 1), true },
		{ "rotated inside", Rect2(0, 0, 10, 10), Transform2D(0.3f, Vector2(5, 5)), Rect2(0, 0, 1, 1), true },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(c.rect.intersects_transformed(c.xform, c.other), c.overlap) << c.name;
	}
	EXPECT_TRUE(cap.reports().empty());

	(void)Rect2(0, 0, 1, 1).intersects_transformed(Transform2D(), Rect2(0, 0, 1, -1));
	EXPECT_TRUE(reported_once(cap, "intersects_transformed", RECT2_NEGATIVE));
}

TEST(Rect2Compare, ApproxSameAndFinite) {
	EXPECT_TRUE(Rect2(1, 2, 3, 4).is_equal_approx(Rect2(1.000001f, 2, 3, 4.000001f)));
	EXPECT_FALSE(Rect2(1, 2, 3, 4).is_equal_approx(Rect2(1.001f, 2, 3, 4)));
	EXPECT_FALSE(Rect2(1, 2, 3, 4).is_equal_approx(Rect2(1, 2, 3, 4.001f)));

	const Rect2 with_nan(NANF, 0, 1, 1);
	EXPECT_TRUE(with_nan.is_same(with_nan));
	EXPECT_FALSE(with_nan == with_nan);
	EXPECT_FALSE(Rect2(0, 0, 1, 1).is_same(Rect2(0, 0, 1, 2)));

	EXPECT_TRUE(Rect2(1, 2, 3, 4).is_finite());
	EXPECT_FALSE(Rect2(1, 2, INFF, 4).is_finite());
	EXPECT_FALSE(with_nan.is_finite());
}

TEST(Rect2Text, PositionAndSize) {
	EXPECT_EQ(text(Rect2(1, 2, 3, 4)), "[P: (1.0, 2.0), S: (3.0, 4.0)]");
	EXPECT_EQ(text(Rect2(0.5f, -1.25f, 0, 100)), "[P: (0.5, -1.25), S: (0.0, 100.0)]");
	EXPECT_EQ(text(Rect2i(1, 2, 3, 4)), "[P: (1, 2), S: (3, 4)]");
	EXPECT_EQ(text(Rect2i(-1, 2, 3, -4)), "[P: (-1, 2), S: (3, -4)]");
}

TEST(Rect2Convert, TruncatesTowardZero) {
	EXPECT_EQ(Rect2i(Rect2(1.9f, -1.9f, 2.5f, 3.99f)), Rect2i(1, -1, 2, 3));
	EXPECT_EQ(Rect2(Rect2i(1, -2, 3, 4)), Rect2(1, -2, 3, 4));
}

// Rect2i

TEST(Rect2iHasPoint, HalfOpenEdgesAndNegativeSize) {
	const Rect2i rect(0, 0, 10, 10);
	struct Case {
		Vector2i point;
		bool inside;
	};
	const Case cases[] = {
		{ Vector2i(0, 0), true },
		{ Vector2i(9, 9), true },
		{ Vector2i(10, 5), false },
		{ Vector2i(5, 10), false },
		{ Vector2i(-1, 5), false },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(rect.has_point(c.point), c.inside) << text(c.point);
	}
	EXPECT_TRUE(cap.reports().empty());

	EXPECT_FALSE(Rect2i(0, 0, -2, 2).has_point(Vector2i(-1, 1)));
	EXPECT_TRUE(reported_once(cap, "has_point", RECT2I_NEGATIVE));
	EXPECT_TRUE(cap.reports()[0].file.ends_with("core/math/rect2i.h")) << cap.reports()[0].file;
}

TEST(Rect2iIntersects, TouchingDoesNotIntersect) {
	const Rect2i rect(0, 0, 10, 10);
	struct Case {
		Rect2i other;
		bool intersects;
		Rect2i intersection;
	};
	const Case cases[] = {
		{ Rect2i(10, 0, 5, 5), false, Rect2i() },
		{ Rect2i(0, 10, 5, 5), false, Rect2i() },
		{ Rect2i(9, 0, 5, 5), true, Rect2i(9, 0, 1, 5) },
		{ Rect2i(5, 5, 10, 10), true, Rect2i(5, 5, 5, 5) },
		{ Rect2i(2, 3, 4, 5), true, Rect2i(2, 3, 4, 5) },
		{ Rect2i(20, 20, 1, 1), false, Rect2i() },
	};
	ErrorCapture cap;
	for (const Case &c : cases) {
		EXPECT_EQ(rect.intersects(c.other), c.intersects) << text(c.other);
		EXPECT_EQ(rect.intersection(c.other), c.intersection) << text(c.other);
	}
	EXPECT_EQ(Rect2i(0, 0, 1, 1).intersection(Rect2i(1, 0, 1, 1)), Rect2i(0, 0, 0, 0));
	EXPECT_TRUE(cap.reports().empty());

	// Reported, then tested as is: the span 5 down to 4 lies within.
	EXPECT_TRUE(rect.intersects(Rect2i(5, 5, -1, 1)));
	EXPECT_TRUE(reported_once(cap, "intersects", RECT2I_NEGATIVE));
	cap.clear();
	EXPECT_FALSE(rect.intersects(Rect2i(12, 5, -1, 1)));
	EXPECT_TRUE(reported_once(cap, "intersects", RECT2I_NEGATIVE));
	cap.clear();
	(void)rect.intersection(Rect2i(5, 5, -1, -1));
	EXPECT_TRUE(reported_once(cap, "intersects", RECT2I_NEGATIVE));
}

TEST(Rect2iCombine, EnclosesMergeAndExpand) {
	ErrorCapture cap;
	const Rect2i rect(0, 0, 10, 10);
	EXPECT_TRUE(rect.encloses(rect));
	EXPECT_TRUE(rect.encloses(Rect2i(5, 5, 5, 5)));
	EXPECT_FALSE(rect.encloses(Rect2i(5, 5, 6, 5)));
	EXPECT_FALSE(rect.encloses(Rect2i(-1, 0, 2, 2)));

	EXPECT_EQ(Rect2i(0, 0, 2, 2).merge(Rect2i(5, 5, 1, 1)), Rect2i(0, 0, 6, 6));
	EXPECT_EQ(Rect2i(-1, 2, 1, 1).merge(Rect2i(0, 0, 1, 1)), Rect2i(-1, 0, 2, 3));
	EXPECT_EQ(Rect2i(0, 0, 2, 2).expand(Vector2i(5, -1)), Rect2i(0, -1, 5, 3));
	EXPECT_EQ(Rect2i(0, 0, 2, 2).expand(Vector2i(1, 1)), Rect2i(0, 0, 2, 2));
	EXPECT_TRUE(cap.reports().empty());

	// Each still computes with the values as they are after its report.
	struct ReportCase {
		const char *function;
		bool (*matches_expected)();
	};
	const ReportCase reports[] = {
		{ "encloses", [] { return Rect2i(0, 0, 1, 1).encloses(Rect2i(0, 0, 0, -1)); } },
		{ "merge", [] { return Rect2i(0, 0, -1, -1).merge(Rect2i(0, 0, -1, -1)) == Rect2i(0, 0, -1, -1); } },
		{ "expand_to", [] { return Rect2i(0, 0, -2, 2).expand(Vector2i(1, 1)) == Rect2i(0, 0, 1, 2); } },
	};
	for (const ReportCase &c : reports) {
		ErrorCapture local;
		EXPECT_TRUE(c.matches_expected()) << c.function;
		EXPECT_TRUE(reported_once(local, c.function, RECT2I_NEGATIVE)) << c.function;
	}
}

TEST(Rect2iGrow, WrapsIn32Bits) {
	ErrorCapture cap;
	EXPECT_EQ(Rect2i(1, 1, 2, 2).grow(2), Rect2i(-1, -1, 6, 6));
	EXPECT_EQ(Rect2i(0, 0, 1, 1).grow(-1), Rect2i(1, 1, -1, -1));
	EXPECT_EQ(Rect2i(0, 0, 0, 0).grow(INT32_MAX), Rect2i(-INT32_MAX, -INT32_MAX, -2, -2));

	const Rect2i rect(1, 1, 3, 3);
	EXPECT_EQ(rect.grow_side(SIDE_LEFT, 2), Rect2i(-1, 1, 5, 3));
	EXPECT_EQ(rect.grow_side(SIDE_TOP, 2), Rect2i(1, -1, 3, 5));
	EXPECT_EQ(rect.grow_side(SIDE_RIGHT, 2), Rect2i(1, 1, 5, 3));
	EXPECT_EQ(rect.grow_side(SIDE_BOTTOM, 2), Rect2i(1, 1, 3, 5));
	EXPECT_EQ(rect.grow_side(Side(4), 2), rect);
	EXPECT_EQ(rect.grow_side(Side(-1), 2), rect);

	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow_individual(1, 2, 3, 4), Rect2i(-1, -2, 14, 16));
	EXPECT_EQ(Rect2i(0, 0, 0, 0).grow_individual(0, 0, INT32_MAX, 0), Rect2i(0, 0, INT32_MAX, 0));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(Rect2iMeasures, CenterAreaAndAbs) {
	struct CenterCase {
		Rect2i rect;
		Vector2i center;
	};
	const CenterCase centers[] = {
		{ Rect2i(0, 0, 5, 5), Vector2i(2, 2) },
		{ Rect2i(0, 0, -5, -5), Vector2i(-2, -2) }, // toward zero
		{ Rect2i(0, 0, -3, 5), Vector2i(-1, 2) },
		{ Rect2i(10, 20, 4, 6), Vector2i(12, 23) },
	};
	for (const CenterCase &c : centers) {
		EXPECT_EQ(c.rect.get_center(), c.center) << text(c.rect);
	}

	EXPECT_EQ(Rect2i(0, 0, 65536, 65536).get_area(), int64_t(1) << 32);
	EXPECT_EQ(Rect2i(0, 0, -3, 4).get_area(), -12);
	EXPECT_TRUE(Rect2i(0, 0, 1, 1).has_area());
	EXPECT_FALSE(Rect2i(0, 0, 1, 0).has_area());

	EXPECT_EQ(Rect2i(5, 5, -2, -3).abs(), Rect2i(3, 2, 2, 3));
	EXPECT_EQ(Rect2i(5, 5, 2, -3).abs(), Rect2i(5, 2, 2, 3));
	// The most negative size has no positive counterpart and stays.
	EXPECT_EQ(Rect2i(0, 0, INT32_MIN, 1).abs(), Rect2i(INT32_MIN, 0, INT32_MIN, 1));
}
