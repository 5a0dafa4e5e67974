#include "core/math/projection.h"

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const float NANF = std::numeric_limits<float>::quiet_NaN();

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

// Builds a matrix from its rows as written on paper, which reads better
// than columns in the hand-worked cases.
Projection from_rows(const float (&p_rows)[4][4]) {
	Projection p;
	for (int r = 0; r < 4; r++) {
		for (int c = 0; c < 4; c++) {
			p.columns[c][r] = p_rows[r][c];
		}
	}
	return p;
}

::testing::AssertionResult near(const Projection &p_actual, const Projection &p_expected, float p_tolerance = 1e-5f) {
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			if (!(std::fabs(p_actual.columns[c][r] - p_expected.columns[c][r]) <= p_tolerance)) {
				return ::testing::AssertionFailure() << "element (" << c << ", " << r << "): " << text(p_actual) << " is not near " << text(p_expected);
			}
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance && std::fabs(p_actual.y - p_expected.y) <= p_tolerance && std::fabs(p_actual.z - p_expected.z) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

::testing::AssertionResult near(const Vector4 &p_actual, const Vector4 &p_expected, float p_tolerance = 1e-5f) {
	for (int i = 0; i < 4; i++) {
		if (!(std::fabs(p_actual[i] - p_expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

::testing::AssertionResult near(const Plane &p_actual, const Plane &p_expected, float p_tolerance = 1e-5f) {
	if (near(p_actual.normal, p_expected.normal, p_tolerance) && std::fabs(p_actual.d - p_expected.d) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

bool bits_equal(const Projection &p_a, const Projection &p_b) {
	return std::memcmp(&p_a, &p_b, sizeof(Projection)) == 0;
}

// A symmetric 90-degree frustum from z = -1 to z = -3, small enough to work
// by hand: rows (1 0 0 0), (0 1 0 0), (0 0 -2 -3), (0 0 -1 0).
const Projection PERSPECTIVE_90 = from_rows({
		{ 1, 0, 0, 0 },
		{ 0, 1, 0, 0 },
		{ 0, 0, -2, -3 },
		{ 0, 0, -1, 0 },
});

const float INV_SQRT2 = 1.0f / std::sqrt(2.0f);

} // namespace

TEST(ProjectionConstruct, IdentityColumnsAndTransformConversions) {
	const Projection identity;
	EXPECT_TRUE(bits_equal(identity, from_rows({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } })));

	const Projection cols(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	EXPECT_EQ(cols.columns[2], Vector4(9, 10, 11, 12));
	EXPECT_EQ(cols[3][1], 14.0f);

	Projection p = cols;
	p.set_zero();
	for (int c = 0; c < 4; c++) {
		EXPECT_EQ(p.columns[c], Vector4());
	}
	p.set_identity();
	EXPECT_EQ(p, identity);

	p.make_scale(Vector3(2, 3, 4));
	EXPECT_EQ(p, from_rows({ { 2, 0, 0, 0 }, { 0, 3, 0, 0 }, { 0, 0, 4, 0 }, { 0, 0, 0, 1 } }));

	// The basis columns become the first three columns, the origin the
	// fourth, and row 3 is (0, 0, 0, 1).
	const Transform3D t(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12));
	const Projection from_t(t);
	EXPECT_EQ(from_t, from_rows({ { 1, 4, 7, 10 }, { 2, 5, 8, 11 }, { 3, 6, 9, 12 }, { 0, 0, 0, 1 } }));
	EXPECT_EQ(Transform3D(from_t), t);

	// Row 3 is dropped on the way back.
	EXPECT_EQ(Transform3D(cols), Transform3D(Vector3(1, 2, 3), Vector3(5, 6, 7), Vector3(9, 10, 11), Vector3(13, 14, 15)));
}

TEST(ProjectionTransform, PointsPlanesAndProducts) {
	const Projection m = from_rows({
			{ 1, 2, 3, 4 },
			{ 5, 6, 7, 8 },
			{ 9, 10, 11, 12 },
			{ 13, 14, 15, 16 },
	});
	const Vector4 v(1, -1, 2, 0.5f);
	// Row by row: 1 - 2 + 6 + 2, 5 - 6 + 14 + 4, 9 - 10 + 22 + 6, 13 - 14 + 30 + 8.
	EXPECT_EQ(m.xform(v), Vector4(7, 17, 27, 37));
	EXPECT_EQ(m * v, Vector4(7, 17, 27, 37));
	// Column by column: the transpose times v.
	EXPECT_EQ(m.xform_inv(v), Vector4(1 - 5 + 18 + 6.5f, 2 - 6 + 20 + 7, 3 - 7 + 22 + 7.5f, 4 - 8 + 24 + 8));
	const Plane pl = m.xform4(Plane(1, -1, 2, 0.5f));
	EXPECT_EQ(pl, Plane(7, 17, 27, 37));

	// The right operand is applied first.
	Projection translate;
	translate.columns[3] = Vector4(1, 0, 0, 1);
	Projection scale;
	scale.make_scale(Vector3(2, 2, 2));
	EXPECT_EQ((translate * scale).xform(Vector4(1, 0, 0, 1)), Vector4(3, 0, 0, 1));
	EXPECT_EQ((scale * translate).xform(Vector4(1, 0, 0, 1)), Vector4(4, 0, 0, 1));
	EXPECT_EQ(m * Projection(), m);
	EXPECT_EQ(Projection() * m, m);

	// A perspective matrix takes the near and far corners to the corners of
	// the clip cube after the division by w.
	const Vector4 near_corner = PERSPECTIVE_90.xform(Vector4(1, 1, -1, 1));
	EXPECT_EQ(near_corner, Vector4(1, 1, -1, 1));
	const Vector4 far_corner = PERSPECTIVE_90.xform(Vector4(-3, 3, -3, 1));
	EXPECT_EQ(far_corner, Vector4(-3, 3, 3, 3));
}

TEST(ProjectionDeterminant, FullExpansion) {
	struct Case {
		Projection m;
		float expected;
	};
	const Case cases[] = {
		{ Projection(), 1 },
		{ PERSPECTIVE_90, -3 },
		// One swap of two rows.
		{ from_rows({ { 0, 1, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } }), -1 },
		// A cyclic permutation of four (three swaps).
		{ from_rows({ { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 }, { 1, 0, 0, 0 } }), -1 },
		// Triangular: the product of the diagonal.
		{ from_rows({ { 2, 7, -1, 3 }, { 0, 3, 5, 1 }, { 0, 0, -4, 8 }, { 0, 0, 0, 0.5f } }), -12 },
		{ from_rows({ { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 10, 11, 12 }, { 13, 14, 15, 16 } }), 0 },
		// Worked by cofactors along the first row.
		{ from_rows({ { 1, 0, 2, -1 }, { 3, 0, 0, 5 }, { 2, 1, 4, -3 }, { 1, 0, 5, 0 } }), 30 },
	};
	for (const Case &c : cases) {
		EXPECT_FLOAT_EQ(c.m.determinant(), c.expected) << text(c.m);
	}
}

TEST(ProjectionPerspective, HandWorkedMatricesAndGetters) {
	ErrorCapture cap;
	const Projection p = Projection::create_perspective(90, 1, 1, 3);
	EXPECT_TRUE(near(p, PERSPECTIVE_90));
	EXPECT_EQ(p.columns[2][3], -1.0f);
	EXPECT_EQ(p.columns[3][3], 0.0f);
	EXPECT_FLOAT_EQ(p.get_z_near(), 1);
	EXPECT_FLOAT_EQ(p.get_z_far(), 3);
	EXPECT_NEAR(p.get_fov(), 90, 1e-4);
	EXPECT_FLOAT_EQ(p.get_aspect(), 1);
	EXPECT_FALSE(p.is_orthogonal());
	EXPECT_FLOAT_EQ(p.get_lod_multiplier(), 2);
	const Vector2 half = p.get_viewport_half_extents();
	EXPECT_NEAR(half.x, 1, 1e-6);
	EXPECT_NEAR(half.y, 1, 1e-6);
	const Vector2 far_half = p.get_far_plane_half_extents();
	EXPECT_NEAR(far_half.x, 3, 1e-5);
	EXPECT_NEAR(far_half.y, 3, 1e-5);

	// fovy 60, aspect 2: cot(30 degrees) = sqrt(3) on y, half of it on x.
	const float s3 = std::sqrt(3.0f);
	const Projection q = Projection::create_perspective(60, 2, 0.5f, 100);
	EXPECT_TRUE(near(q, from_rows({
								{ s3 / 2, 0, 0, 0 },
								{ 0, s3, 0, 0 },
								{ 0, 0, -100.5f / 99.5f, -100 / 99.5f },
								{ 0, 0, -1, 0 },
						}),
			1e-6f));
	EXPECT_NEAR(q.get_z_near(), 0.5f, 1e-5);
	EXPECT_NEAR(q.get_z_far(), 100, 0.05);
	EXPECT_FLOAT_EQ(q.get_aspect(), 2);
	// The horizontal angle: 2 atan(2 tan 30 degrees).
	EXPECT_NEAR(q.get_fov(), 2 * std::atan(2 * std::tan(M_PI / 6)) * 180 / M_PI, 1e-4);
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ProjectionPerspective, FlipFovTakesTheHorizontalAngle) {
	// The vertical angle for 90 degrees across at aspect 2 is 2 atan(0.5).
	const double vertical = 2 * std::atan(0.5) * 180 / M_PI;
	EXPECT_NEAR(Projection::get_fovy(90, 0.5f), vertical, 1e-4);
	EXPECT_NEAR(Projection::get_fovy(90, 1), 90, 1e-4);

	const Projection flipped = Projection::create_perspective(90, 2, 1, 3, true);
	EXPECT_TRUE(near(flipped, Projection::create_perspective((float)vertical, 2, 1, 3)));
	// 90 degrees across gives cot(45 degrees) = 1 on x.
	EXPECT_NEAR(flipped.columns[0][0], 1, 1e-6);
	EXPECT_NEAR(flipped.columns[1][1], 2, 1e-6);
	EXPECT_NEAR(flipped.get_fov(), 90, 1e-4);

	// get_fov and get_fovy undo each other.
	const Projection wide = Projection::create_perspective(70, 16.0f / 9.0f, 0.05f, 4000);
	EXPECT_NEAR(Projection::get_fovy(wide.get_fov(), 9.0f / 16.0f), 70, 1e-3);
}

TEST(ProjectionPerspective, DegenerateInputLeavesTheMatrixSilently) {
	ErrorCapture cap;
	EXPECT_EQ(Projection::create_perspective(90, 0, 1, 3), Projection());
	EXPECT_EQ(Projection::create_perspective(90, 1, 2, 2), Projection());
	EXPECT_EQ(Projection::create_perspective(0, 1, 1, 3), Projection());
	EXPECT_EQ(Projection::create_perspective(90, 0, 1, 3, true), Projection());

	// The setter keeps what was there.
	Projection p = PERSPECTIVE_90;
	p.set_perspective(60, 1, 5, 5);
	EXPECT_TRUE(bits_equal(p, PERSPECTIVE_90));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ProjectionFrustum, HandWorkedAsymmetricFrustum) {
	ErrorCapture cap;
	// x from -1 to 3 and y from -2 to 2 at the near distance 1, far 5.
	const Projection f = Projection::create_frustum(-1, 3, -2, 2, 1, 5);
	EXPECT_TRUE(bits_equal(f, from_rows({
									  { 0.5f, 0, 0.5f, 0 },
									  { 0, 0.5f, 0, 0 },
									  { 0, 0, -1.5f, -2.5f },
									  { 0, 0, -1, 0 },
							  })));
	EXPECT_FLOAT_EQ(f.get_z_near(), 1);
	EXPECT_FLOAT_EQ(f.get_z_far(), 5);
	// The two sides are 45 degrees (x = -1) and atan 3 (x = 3) off the axis.
	EXPECT_NEAR(f.get_fov(), 45 + std::atan(3.0) * 180 / M_PI, 1e-4);
	EXPECT_TRUE(cap.reports().empty());

	// The size form: height 2 (so width 4 at aspect 2) around an offset.
	EXPECT_TRUE(bits_equal(Projection::create_frustum_aspect(2, 2, Vector2(0.5f, 0), 1, 5), Projection::create_frustum(-1.5f, 2.5f, -1, 1, 1, 5)));
	// With flip_fov the size is the width.
	EXPECT_TRUE(bits_equal(Projection::create_frustum_aspect(2, 2, Vector2(0.5f, 0), 1, 5, true), Projection::create_frustum(-0.5f, 1.5f, -0.5f, 0.5f, 1, 5)));
}

TEST(ProjectionFrustum, RefusedBoundsAreReportedAndChangeNothing) {
	struct Case {
		float left, right, bottom, top, near, far;
		const char *condition;
	};
	const Case cases[] = {
		{ 1, 1, 0, 1, 0.1f, 10, "Condition \"p_right <= p_left\" is true." },
		{ 2, 1, -1, 1, 1, 2, "Condition \"p_right <= p_left\" is true." },
		{ -1, 1, 1, 1, 1, 2, "Condition \"p_top <= p_bottom\" is true." },
		{ -1, 1, -1, 1, 2, 2, "Condition \"p_far <= p_near\" is true." },
		// Only the first failed check is reported.
		{ 1, 1, -1, 1, 2, 1, "Condition \"p_right <= p_left\" is true." },
		{ -1, 1, 1, -1, 2, 1, "Condition \"p_top <= p_bottom\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		EXPECT_EQ(Projection::create_frustum(c.left, c.right, c.bottom, c.top, c.near, c.far), Projection());
		Projection p = PERSPECTIVE_90;
		p.set_frustum(c.left, c.right, c.bottom, c.top, c.near, c.far);
		EXPECT_TRUE(bits_equal(p, PERSPECTIVE_90));
		ASSERT_EQ(cap.reports().size(), 2u) << c.condition;
		for (const ErrorCapture::Report &report : cap.reports()) {
			EXPECT_EQ(report.error, c.condition);
			EXPECT_EQ(report.message, "");
			EXPECT_EQ(report.function, "set_frustum");
			EXPECT_EQ(report.type, 0);
		}
	}
}

TEST(ProjectionOrthogonal, HandWorkedMatricesAndGetters) {
	ErrorCapture cap;
	// The translation terms come out as -0, which compares equal to 0.
	EXPECT_EQ(Projection::create_orthogonal(-1, 1, -1, 1, -1, 1), from_rows({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, -1, 0 }, { 0, 0, 0, 1 } }));

	// x 0..4, y -1..3, depth 1..11.
	const Projection o = Projection::create_orthogonal(0, 4, -1, 3, 1, 11);
	EXPECT_TRUE(near(o, from_rows({
								{ 0.5f, 0, 0, -1 },
								{ 0, 0.5f, 0, -0.5f },
								{ 0, 0, -0.2f, -1.2f },
								{ 0, 0, 0, 1 },
						}),
			1e-7f));
	EXPECT_TRUE(o.is_orthogonal());
	EXPECT_NEAR(o.get_z_near(), 1, 1e-5);
	EXPECT_NEAR(o.get_z_far(), 11, 1e-4);
	EXPECT_FLOAT_EQ(o.get_aspect(), 1);
	const Vector2 half = o.get_viewport_half_extents();
	EXPECT_FLOAT_EQ(half.x, 2);
	EXPECT_FLOAT_EQ(half.y, 2);
	// The corners of the box land on the clip cube.
	EXPECT_TRUE(near(o.xform(Vector4(0, -1, -1, 1)), Vector4(-1, -1, -1, 1)));
	EXPECT_TRUE(near(o.xform(Vector4(4, 3, -11, 1)), Vector4(1, 1, 1, 1)));

	// Size form: the height (width at aspect 2) or, with flip_fov, the width.
	EXPECT_TRUE(bits_equal(Projection::create_orthogonal_aspect(2, 2, 1, 11), Projection::create_orthogonal(-2, 2, -1, 1, 1, 11)));
	EXPECT_TRUE(bits_equal(Projection::create_orthogonal_aspect(2, 2, 1, 11, true), Projection::create_orthogonal(-1, 1, -0.5f, 0.5f, 1, 11)));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ProjectionOrthogonal, PixelsPerMeterTruncates) {
	struct Case {
		Projection p;
		int pixels;
		int expected;
	};
	const Case cases[] = {
		// Three units wide.
		{ Projection::create_orthogonal(0, 3, -1, 1, 0, 1), 10, 3 },
		{ Projection::create_orthogonal(0, 3, -1, 1, 0, 1), 300, 100 },
		{ Projection::create_orthogonal(0, 3, -1, 1, 0, 1), 2, 0 },
		// Two units wide at the near plane.
		{ PERSPECTIVE_90, 1001, 500 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.p.get_pixels_per_meter(c.pixels), c.expected) << c.pixels;
	}
}

TEST(ProjectionSpecialMatrices, FitDepthCorrectionBiasAndAtlas) {
	ErrorCapture cap;
	EXPECT_EQ(Projection::create_fit_aabb(AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2))), Projection());
	const Projection fit = Projection::create_fit_aabb(AABB(Vector3(1, 2, 3), Vector3(2, 4, 8)));
	EXPECT_EQ(fit, from_rows({ { 1, 0, 0, -2 }, { 0, 0.5f, 0, -2 }, { 0, 0, 0.25f, -1.75f }, { 0, 0, 0, 1 } }));
	// Depth is not mirrored: the low corner goes to -1 on every axis.
	EXPECT_EQ(fit.xform(Vector4(1, 2, 3, 1)), Vector4(-1, -1, -1, 1));
	EXPECT_EQ(fit.xform(Vector4(3, 6, 11, 1)), Vector4(1, 1, 1, 1));

	EXPECT_EQ(Projection::create_depth_correction(true), from_rows({ { 1, 0, 0, 0 }, { 0, -1, 0, 0 }, { 0, 0, -0.5f, 0.5f }, { 0, 0, 0, 1 } }));
	EXPECT_EQ(Projection::create_depth_correction(false), from_rows({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, -0.5f, 0.5f }, { 0, 0, 0, 1 } }));
	struct Case {
		bool reverse_z, remap_z;
		float depth_scale, depth_offset;
	};
	const Case cases[] = {
		{ false, false, 1, 0 },
		{ true, false, -1, 0 },
		{ false, true, 0.5f, 0.5f },
		{ true, true, -0.5f, 0.5f },
	};
	for (const Case &c : cases) {
		Projection p = PERSPECTIVE_90;
		p.set_depth_correction(false, c.reverse_z, c.remap_z);
		EXPECT_EQ(p, from_rows({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, c.depth_scale, c.depth_offset }, { 0, 0, 0, 1 } })) << c.reverse_z << c.remap_z;
	}

	Projection bias = PERSPECTIVE_90;
	bias.set_light_bias();
	EXPECT_EQ(bias, from_rows({ { 0.5f, 0, 0, 0.5f }, { 0, 0.5f, 0, 0.5f }, { 0, 0, 0.5f, 0.5f }, { 0, 0, 0, 1 } }));
	EXPECT_EQ(bias.xform(Vector4(-1, -1, -1, 1)), Vector4(0, 0, 0, 1));

	const Projection atlas = Projection::create_light_atlas_rect(Rect2(0.25f, 0.5f, 0.5f, 0.25f));
	EXPECT_EQ(atlas.xform(Vector4(0, 0, 0.3f, 1)), Vector4(0.25f, 0.5f, 0.3f, 1));
	EXPECT_EQ(atlas.xform(Vector4(1, 1, 0.3f, 1)), Vector4(0.75f, 0.75f, 0.3f, 1));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ProjectionStereo, PerspectiveEyesAreMirroredAndShifted) {
	ErrorCapture cap;
	// ymax = xmax = 1 at the near distance 1; the frustum shift is
	// 0.2 / 2 * 1 / 2 = 0.05 and the eye sits 0.1 off the centre.
	const Projection left = Projection::create_perspective_hmd(90, 1, 1, 3, false, 1, 0.2f, 2);
	EXPECT_TRUE(near(left, from_rows({
								   { 1, 0, 0.05f, 0.1f },
								   { 0, 1, 0, 0 },
								   { 0, 0, -2, -3 },
								   { 0, 0, -1, 0 },
						   }),
			1e-6f));
	const Projection right = Projection::create_perspective_hmd(90, 1, 1, 3, false, 2, 0.2f, 2);
	EXPECT_TRUE(near(right, from_rows({
									{ 1, 0, -0.05f, -0.1f },
									{ 0, 1, 0, 0 },
									{ 0, 0, -2, -3 },
									{ 0, 0, -1, 0 },
							}),
			1e-6f));

	// Any other eye is the mono projection.
	EXPECT_TRUE(near(Projection::create_perspective_hmd(90, 1, 1, 3, false, 0, 0.2f, 2), PERSPECTIVE_90, 1e-6f));
	EXPECT_TRUE(near(Projection::create_perspective_hmd(90, 1, 1, 3, false, 3, 0.2f, 2), PERSPECTIVE_90, 1e-6f));
	const Projection wide = Projection::create_perspective_hmd(60, 2, 0.5f, 100, true, 0, 0.2f, 2);
	EXPECT_TRUE(near(wide, Projection::create_perspective(60, 2, 0.5f, 100, true), 1e-5f));
	EXPECT_TRUE(cap.reports().empty());

	// A refused frustum still gets the eye translation.
	const Projection refused = Projection::create_perspective_hmd(90, 1, 3, 1, false, 1, 0.2f, 2);
	ASSERT_EQ(cap.report_texts(), std::vector<std::string>({ "Condition \"p_far <= p_near\" is true." }));
	Projection moved;
	moved.columns[3][0] = 0.1f;
	EXPECT_EQ(refused, moved);
}

TEST(ProjectionStereo, HeadMountedDisplayEyes) {
	ErrorCapture cap;
	// Eye separation 0.2 on a display 1 wide seen from 0.5: the inner side
	// spans 0.1 / 0.5 = 0.2, the outer 0.4 / 0.5 = 0.8, the height
	// 0.25 / 0.5 = 0.5 on each side of the axis.
	struct Case {
		int eye;
		float aspect, oversample;
		Projection expected;
	};
	const Case cases[] = {
		// Left eye: x from -0.8 to 0.2.
		{ 1, 1, 1, Projection::create_frustum(-0.8f, 0.2f, -0.5f, 0.5f, 1, 3) },
		{ 2, 1, 1, Projection::create_frustum(-0.2f, 0.8f, -0.5f, 0.5f, 1, 3) },
		// Oversampling 2 widens both sides by (2 - 1) * (0.2 + 0.8) / 2.
		{ 1, 1, 2, Projection::create_frustum(-1.3f, 0.7f, -1, 1, 1, 3) },
		// The aspect applies to the height only.
		{ 2, 2, 1, Projection::create_frustum(-0.2f, 0.8f, -0.25f, 0.25f, 1, 3) },
	};
	for (const Case &c : cases) {
		const Projection p = Projection::create_for_hmd(c.eye, c.aspect, 0.2f, 1, 0.5f, c.oversample, 1, 3);
		EXPECT_TRUE(near(p, c.expected, 1e-6f)) << c.eye << " " << c.aspect << " " << c.oversample;
	}
	EXPECT_NEAR(Projection::create_for_hmd(1, 1, 0.2f, 1, 0.5f, 1, 1, 3).columns[2][0], -0.6f, 1e-6);

	EXPECT_EQ(Projection::create_for_hmd(0, 1, 0.2f, 1, 0.5f, 1, 1, 3), Projection());
	Projection kept = PERSPECTIVE_90;
	kept.set_for_hmd(3, 1, 0.2f, 1, 0.5f, 1, 1, 3);
	EXPECT_TRUE(bits_equal(kept, PERSPECTIVE_90));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ProjectionAdjust, ZNearFlipAndJitter) {
	const Projection adjusted = PERSPECTIVE_90.perspective_znear_adjusted(2);
	// Far stays 3: -(3 + 2) / (3 - 2) and (2 * -2) * 3 / (3 - 2).
	EXPECT_EQ(adjusted, from_rows({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, -5, -12 }, { 0, 0, -1, 0 } }));
	EXPECT_FLOAT_EQ(adjusted.get_z_near(), 2);
	EXPECT_FLOAT_EQ(adjusted.get_z_far(), 3);

	// Flipping y negates columns[1], zeros included, and twice restores it.
	const Projection flipped = PERSPECTIVE_90.flipped_y();
	EXPECT_EQ(flipped.columns[1], Vector4(0, -1, 0, 0));
	EXPECT_TRUE(std::signbit(flipped.columns[1][0]));
	EXPECT_TRUE(std::signbit(flipped.columns[1][3]));
	EXPECT_EQ(flipped.columns[0], PERSPECTIVE_90.columns[0]);
	Projection twice = flipped;
	twice.flip_y();
	EXPECT_TRUE(bits_equal(twice, PERSPECTIVE_90));

	const Projection jittered = PERSPECTIVE_90.jitter_offseted(Vector2(0.25f, -0.5f));
	EXPECT_EQ(jittered.columns[3], Vector4(0.25f, -0.5f, -3, 0));
	EXPECT_EQ(jittered.columns[2], PERSPECTIVE_90.columns[2]);
	// The jitter moves the projected point by offset times w.
	const Vector4 moved = jittered.xform(Vector4(1, 1, -2, 1));
	const Vector4 plain = PERSPECTIVE_90.xform(Vector4(1, 1, -2, 1));
	EXPECT_EQ(moved, Vector4(plain.x + 0.25f, plain.y - 0.5f, plain.z, plain.w));
	Projection in_place = PERSPECTIVE_90;
	in_place.add_jitter_offset(Vector2(0.25f, -0.5f));
	EXPECT_EQ(in_place, jittered);
}

TEST(ProjectionPlanes, SixClipPlanesOfAKnownFrustum) {
	ErrorCapture cap;
	struct Case {
		Projection::Planes plane;
		Plane expected;
	};
	// Normals point out of the volume: near faces the camera (+z), far
	// away from it, the sides along x = +-(-z) and y = +-(-z).
	const Case cases[] = {
		{ Projection::PLANE_NEAR, Plane(0, 0, 1, -1) },
		{ Projection::PLANE_FAR, Plane(0, 0, -1, 3) },
		{ Projection::PLANE_LEFT, Plane(-INV_SQRT2, 0, INV_SQRT2, 0) },
		{ Projection::PLANE_TOP, Plane(0, INV_SQRT2, INV_SQRT2, 0) },
		{ Projection::PLANE_RIGHT, Plane(INV_SQRT2, 0, INV_SQRT2, 0) },
		{ Projection::PLANE_BOTTOM, Plane(0, -INV_SQRT2, INV_SQRT2, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(near(PERSPECTIVE_90.get_projection_plane(c.plane), c.expected)) << c.plane;
	}
	// Points of the volume lie behind every plane.
	for (const Case &c : cases) {
		EXPECT_FALSE(c.expected.is_point_over(Vector3(0.5f, -0.5f, -2))) << c.plane;
		EXPECT_TRUE(c.expected.is_point_over(Vector3(0, 0, 10)) || c.plane == Projection::PLANE_FAR) << c.plane;
	}

	// The identity's near and far planes are z = -1 and z = 1.
	EXPECT_EQ(Projection().get_projection_plane(Projection::PLANE_NEAR), Plane(0, 0, -1, 1));
	EXPECT_EQ(Projection().get_projection_plane(Projection::PLANE_FAR), Plane(0, 0, 1, 1));
	EXPECT_EQ(PERSPECTIVE_90.get_projection_plane(Projection::Planes(6)), Plane(0, 0, 0, 0));
	EXPECT_EQ(PERSPECTIVE_90.get_projection_plane(Projection::Planes(7)), Plane(0, 0, 0, 0));

	// Listed in plane order, then moved into the given frame.
	const Vector<Plane> local = PERSPECTIVE_90.get_projection_planes(Transform3D());
	ASSERT_EQ(local.size(), 6);
	for (const Case &c : cases) {
		EXPECT_TRUE(near(local[c.plane], c.expected)) << c.plane;
	}
	const Vector<Plane> moved = PERSPECTIVE_90.get_projection_planes(Transform3D(Basis(), Vector3(0, 0, 5)));
	ASSERT_EQ(moved.size(), 6);
	EXPECT_TRUE(near(moved[Projection::PLANE_NEAR], Plane(0, 0, 1, 4)));
	EXPECT_TRUE(near(moved[Projection::PLANE_FAR], Plane(0, 0, -1, -2)));
	EXPECT_TRUE(near(moved[Projection::PLANE_LEFT], Plane(-INV_SQRT2, 0, INV_SQRT2, 5 * INV_SQRT2)));

	// Under a non-uniform scale the normals stay perpendicular: the left
	// plane x = z stretched by 2 on x becomes x = 2z.
	const Vector<Plane> stretched = PERSPECTIVE_90.get_projection_planes(Transform3D(Basis::from_scale(Vector3(2, 1, 1)), Vector3()));
	const Vector3 n = Vector3(-1, 0, 2).normalized();
	EXPECT_TRUE(near(stretched[Projection::PLANE_LEFT], Plane(n, 0.0f)));
	EXPECT_TRUE(stretched[Projection::PLANE_LEFT].has_point(Vector3(-2, 5, -1)));
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ProjectionEndpoints, CornersOfTheViewVolume) {
	ErrorCapture cap;
	Vector3 corners[8];
	ASSERT_TRUE(Projection().get_endpoints(Transform3D(), corners));
	const Vector3 cube[8] = {
		Vector3(-1, 1, 1), Vector3(-1, -1, 1), Vector3(1, 1, 1), Vector3(1, -1, 1),
		Vector3(-1, 1, -1), Vector3(-1, -1, -1), Vector3(1, 1, -1), Vector3(1, -1, -1)
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_TRUE(near(corners[i], cube[i])) << i;
	}

	// Far corners first (left-top, left-bottom, right-top, right-bottom),
	// then the near ones, all moved by the transform.
	ASSERT_TRUE(PERSPECTIVE_90.get_endpoints(Transform3D(Basis(), Vector3(10, 0, 0)), corners));
	const Vector3 frustum[8] = {
		Vector3(7, 3, -3), Vector3(7, -3, -3), Vector3(13, 3, -3), Vector3(13, -3, -3),
		Vector3(9, 1, -1), Vector3(9, -1, -1), Vector3(11, 1, -1), Vector3(11, -1, -1)
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_TRUE(near(corners[i], frustum[i], 1e-5f)) << i;
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ProjectionEndpoints, PlanesWithoutACommonPointFailAtTheFirstMissingCorner) {
	struct Case {
		Projection p;
		int written;
	};
	// Row 2 equal to minus row 3 leaves no near plane: the far corners are
	// found (all at the apex here) and the first near one fails.
	Projection no_near = PERSPECTIVE_90;
	no_near.columns[2][2] = 1;
	no_near.columns[3][2] = 0;
	Projection zero;
	zero.set_zero();
	const Case cases[] = {
		{ zero, 0 },
		{ no_near, 4 },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		const Vector3 untouched(123, 456, 789);
		Vector3 corners[8];
		for (Vector3 &corner : corners) {
			corner = untouched;
		}
		EXPECT_FALSE(c.p.get_endpoints(Transform3D(Basis(), Vector3(1, 2, 3)), corners));
		for (int i = 0; i < 8; i++) {
			EXPECT_EQ(corners[i], i < c.written ? Vector3(1, 2, 3) : untouched) << i;
		}
		ASSERT_EQ(cap.reports().size(), 1u);
		EXPECT_EQ(cap.reports()[0].error, "Condition \"!res\" is true. Returning: false");
		EXPECT_EQ(cap.reports()[0].function, "get_endpoints");
	}
}

TEST(ProjectionInvert, RoundTripsAndExactPermutations) {
	ErrorCapture cap;
	const Projection perspectives[] = {
		PERSPECTIVE_90,
		Projection::create_perspective(70, 16.0f / 9.0f, 0.05f, 100),
		Projection::create_frustum(-1, 3, -2, 2, 1, 5),
		Projection::create_orthogonal(0, 4, -1, 3, 1, 11),
		Projection::create_perspective_hmd(75, 1.2f, 0.1f, 50, false, 1, 0.065f, 3),
	};
	for (const Projection &p : perspectives) {
		const Projection inv = p.inverse();
		EXPECT_TRUE(near(inv * p, Projection(), 1e-4f)) << text(p);
		EXPECT_TRUE(near(p * inv, Projection(), 1e-4f)) << text(p);
	}

	// Clip space back to view space: the near corner of the clip cube.
	const Vector4 back = PERSPECTIVE_90.inverse().xform(Vector4(1, 1, -1, 1));
	EXPECT_TRUE(near(Vector3(back.x, back.y, back.z) / back.w, Vector3(1, 1, -1)));

	// An affine matrix inverts like its transform.
	const Transform3D t(Basis::from_euler(Vector3(0.3f, -1.1f, 0.7f)).scaled(Vector3(2, 0.5f, 3)), Vector3(4, -5, 6));
	EXPECT_TRUE(near(Projection(t).inverse(), Projection(t.affine_inverse()), 1e-5f));

	// Pivoting handles zeros on the diagonal; a permutation inverts exactly
	// to its transpose.
	const Projection permutations[] = {
		from_rows({ { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 }, { 1, 0, 0, 0 } }),
		from_rows({ { 0, 0, 0, 1 }, { 0, 0, 1, 0 }, { 0, 1, 0, 0 }, { 1, 0, 0, 0 } }),
		from_rows({ { 0, 0, 1, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 1 }, { 0, 1, 0, 0 } }),
	};
	for (const Projection &p : permutations) {
		Projection transpose;
		for (int c = 0; c < 4; c++) {
			for (int r = 0; r < 4; r++) {
				transpose.columns[c][r] = p.columns[r][c];
			}
		}
		Projection inv = p;
		inv.invert();
		EXPECT_EQ(inv, transpose) << text(p);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ProjectionInvert, ZeroPivotIsReportedAndLeavesTheMatrix) {
	Projection zero;
	zero.set_zero();
	struct Case {
		Projection m;
		const char *condition;
	};
	const Case cases[] = {
		{ zero, "Condition \"0.0 == r0[0]\" is true." },
		// A zero first column with other entries.
		{ from_rows({ { 0, 1, 2, 3 }, { 0, 4, 5, 6 }, { 0, 7, 8, 10 }, { 0, 1, 0, 1 } }), "Condition \"0.0 == r0[0]\" is true." },
		// The second column is twice the first.
		{ from_rows({ { 1, 2, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } }), "Condition \"0.0 == r1[1]\" is true." },
		// The third column is the sum of the first two.
		{ from_rows({ { 1, 0, 1, 0 }, { 0, 1, 1, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 1 } }), "Condition \"0.0 == r2[2]\" is true." },
		{ from_rows({ { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 0 } }), "Condition \"0.0 == r3[3]\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		Projection m = c.m;
		m.invert();
		EXPECT_TRUE(bits_equal(m, c.m)) << text(c.m);
		EXPECT_TRUE(bits_equal(c.m.inverse(), c.m)) << text(c.m);
		ASSERT_EQ(cap.reports().size(), 2u) << text(c.m);
		EXPECT_EQ(cap.reports()[0].error, c.condition);
		EXPECT_EQ(cap.reports()[0].error, cap.reports()[1].error);
		EXPECT_EQ(cap.reports()[0].function, "invert");
	}
}

TEST(ProjectionCompare, ExactEqualityAndSameness) {
	Projection a = PERSPECTIVE_90;
	Projection b = PERSPECTIVE_90;
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	EXPECT_TRUE(a.is_same(b));

	b.columns[3][1] = -0.0f;
	EXPECT_TRUE(a == b);
	b.columns[1][2] = 1e-7f;
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a != b);
	EXPECT_FALSE(a.is_same(b));

	// NaN at the same places is the same value, though never equal.
	a.columns[2][1] = NANF;
	b = a;
	EXPECT_TRUE(a.is_same(b));
	EXPECT_FALSE(a == b);
	b.columns[2][1] = 0;
	EXPECT_FALSE(a.is_same(b));
	b.columns[2][1] = NANF;
	b.columns[0][3] = NANF;
	EXPECT_FALSE(a.is_same(b));
}

TEST(ProjectionText, ColumnsInVectorForm) {
	EXPECT_EQ(text(Projection()), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]");
	EXPECT_EQ(text(Projection::create_frustum(-1, 3, -2, 2, 1, 5)), "[X: (0.5, 0.0, 0.0, 0.0), Y: (0.0, 0.5, 0.0, 0.0), Z: (0.5, 0.0, -1.5, -1.0), W: (0.0, 0.0, -2.5, 0.0)]");
}
