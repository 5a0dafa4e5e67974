#include "core/math/convex_hull.h"
#include "core/math/int128.h"

#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The unit grid step: hull vertices are input points snapped down to a grid
// of 10216 steps along each axis of the input's bounding box.
constexpr float GRID_STEPS = 10216.0f;

std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

typedef unsigned __int128 u128;

u128 to_u128(const Int128 &p_v) {
	return ((u128)p_v.high << 64) | p_v.low;
}

Int128 from_u128(u128 p_v) {
	return Int128((uint64_t)p_v, (uint64_t)(p_v >> 64));
}

// A slow, obviously right 256-bit product of two 128-bit values, in 32-bit
// limbs, as eight words from least significant.
std::vector<uint32_t> schoolbook_256(u128 p_a, u128 p_b) {
	uint32_t a[4], b[4];
	for (int i = 0; i < 4; i++) {
		a[i] = (uint32_t)(p_a >> (32 * i));
		b[i] = (uint32_t)(p_b >> (32 * i));
	}
	std::vector<uint64_t> acc(9, 0);
	for (int i = 0; i < 4; i++) {
		uint64_t carry = 0;
		for (int j = 0; j < 4; j++) {
			const uint64_t t = (uint64_t)a[i] * b[j] + (acc[i + j] & 0xFFFFFFFFu) + carry;
			acc[i + j] = t & 0xFFFFFFFFu;
			carry = t >> 32;
		}
		acc[i + 4] += carry;
	}
	std::vector<uint32_t> out(8);
	for (int i = 0; i < 8; i++) {
		out[i] = (uint32_t)acc[i];
	}
	return out;
}

std::vector<uint32_t> words_256(const Int128 &p_low, const Int128 &p_high) {
	std::vector<uint32_t> out(8);
	const u128 lo = to_u128(p_low);
	const u128 hi = to_u128(p_high);
	for (int i = 0; i < 4; i++) {
		out[i] = (uint32_t)(lo >> (32 * i));
		out[i + 4] = (uint32_t)(hi >> (32 * i));
	}
	return out;
}

const int64_t I64_MAX = std::numeric_limits<int64_t>::max();
const int64_t I64_MIN = std::numeric_limits<int64_t>::min();
const uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();

} // namespace

// Int128 -----------------------------------------------------------------

TEST(ConvexHullInt128, SignedProductsAreExactAtTheLimits) {
	struct Case {
		int64_t a, b;
	};
	const Case cases[] = {
		{ I64_MIN, I64_MIN },
		{ I64_MAX, I64_MAX },
		{ I64_MIN, I64_MAX },
		{ I64_MAX, I64_MIN },
		{ I64_MIN, -1 },
		{ -1, I64_MIN },
		{ I64_MIN, 1 },
		{ 0, I64_MIN },
		{ -3, 7 },
		{ 123456789012345, -98765432109876 },
	};
	for (const Case &c : cases) {
		const __int128 expected = (__int128)c.a * (__int128)c.b;
		const Int128 product = Int128::mul(c.a, c.b);
		EXPECT_EQ(to_u128(product), (u128)expected) << c.a << " * " << c.b;
		EXPECT_EQ(product.get_sign(), expected > 0 ? 1 : (expected < 0 ? -1 : 0)) << c.a << " * " << c.b;
	}
	// -2^63 * -2^63 = 2^126.
	const Int128 top = Int128::mul(I64_MIN, I64_MIN);
	EXPECT_EQ(top.low, 0u);
	EXPECT_EQ(top.high, (uint64_t)1 << 62);

	const Int128 umax = Int128::mul(U64_MAX, U64_MAX);
	EXPECT_EQ(to_u128(umax), (u128)U64_MAX * U64_MAX);

	std::mt19937_64 rng(7);
	for (int i = 0; i < 2000; i++) {
		const uint64_t a = rng() >> (rng() % 64);
		const uint64_t b = rng() >> (rng() % 64);
		ASSERT_EQ(to_u128(Int128::mul(a, b)), (u128)a * b) << a << " * " << b;
		const int64_t sa = (int64_t)rng();
		const int64_t sb = (int64_t)rng() >> (rng() % 63);
		ASSERT_EQ(to_u128(Int128::mul(sa, sb)), (u128)((__int128)sa * sb)) << sa << " * " << sb;
	}
}

TEST(ConvexHullInt128, AdditionNegationAndSignCarryAcrossWords) {
	struct Case {
		u128 a, b;
	};
	const u128 all = ~(u128)0;
	const Case cases[] = {
		{ (u128)U64_MAX, 1 }, // carry into the high word
		{ all, 1 }, // wraps to zero
		{ (u128)1 << 64, all }, // 2^64 - 1
		{ (u128)1 << 127, (u128)1 << 127 },
		{ 0, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_u128(from_u128(c.a) + from_u128(c.b)), c.a + c.b);
		EXPECT_EQ(to_u128(from_u128(c.a) - from_u128(c.b)), c.a - c.b);
		EXPECT_EQ(to_u128(-from_u128(c.a)), (u128)0 - c.a);
	}
	EXPECT_EQ(Int128((int64_t)-1).get_sign(), -1);
	EXPECT_EQ(Int128((int64_t)-1).high, U64_MAX);
	EXPECT_EQ(Int128((int64_t)0).get_sign(), 0);
	EXPECT_TRUE(Int128((int64_t)0).is_zero());
	EXPECT_EQ(Int128((uint64_t)0, (uint64_t)1).get_sign(), 1);
	EXPECT_EQ(from_u128((u128)1 << 127).get_sign(), -1);

	// Unsigned comparison: high words decide first, a set top bit is large.
	EXPECT_EQ(Int128((uint64_t)0, (uint64_t)1).ucmp(Int128(U64_MAX, (uint64_t)0)), 1);
	EXPECT_EQ(Int128((int64_t)-1).ucmp(Int128((int64_t)1)), 1);
	EXPECT_EQ(Int128((uint64_t)5, (uint64_t)2).ucmp(Int128((uint64_t)6, (uint64_t)2)), -1);
	EXPECT_EQ(Int128((uint64_t)5, (uint64_t)2).ucmp(Int128((uint64_t)5, (uint64_t)2)), 0);
}

TEST(ConvexHullInt128, ProductWithInt64TruncatesTo128Bits) {
	struct Case {
		__int128 a;
		int64_t b;
	};
	const __int128 big = (__int128)1 << 100;
	const Case cases[] = {
		{ big + 12345, 1000 },
		{ -big - 7, 999 },
		{ big, -I64_MAX },
		{ -big, I64_MIN },
		{ (__int128)I64_MAX * 3, I64_MIN },
		{ 0, I64_MIN },
		{ -1, -1 },
	};
	for (const Case &c : cases) {
		const u128 expected = (u128)c.a * (u128)(__int128)c.b;
		EXPECT_EQ(to_u128(from_u128((u128)c.a) * c.b), expected);
	}
}

TEST(ConvexHullInt128, DoubleWidthProductMatchesLongMultiplication) {
	const u128 all = ~(u128)0;
	std::vector<std::pair<u128, u128>> cases = {
		{ all, all }, // 2^256 - 2^129 + 1
		{ all, 1 },
		{ (u128)1 << 127, 2 }, // exactly 2^128: carries into the high half
		{ ((u128)1 << 64) + 1, ((u128)1 << 64) - 1 },
		{ 0, all },
	};
	std::mt19937_64 rng(11);
	for (int i = 0; i < 500; i++) {
		const u128 a = ((u128)rng() << 64 | rng()) >> (rng() % 128);
		const u128 b = ((u128)rng() << 64 | rng()) >> (rng() % 128);
		cases.push_back({ a, b });
	}
	for (const std::pair<u128, u128> &c : cases) {
		Int128 low, high;
		Int128::mul_256(from_u128(c.first), from_u128(c.second), low, high);
		ASSERT_EQ(words_256(low, high), schoolbook_256(c.first, c.second));
	}

	Int128 low, high;
	Int128::mul_256(from_u128(all), from_u128(all), low, high);
	EXPECT_EQ(to_u128(low), (u128)1);
	EXPECT_EQ(to_u128(high), all - 1);
}

TEST(ConvexHullInt128, ConvertsToRealThroughItsMagnitude) {
	EXPECT_EQ(Int128((int64_t)-1).to_scalar(), -1.0f);
	EXPECT_EQ(Int128((uint64_t)0, (uint64_t)1).to_scalar(), 1.8446744e19f);
	EXPECT_EQ(Int128((int64_t)0).to_scalar(), 0.0f);
	EXPECT_EQ(Int128((int64_t)-12345).to_scalar(), -12345.0f);
	EXPECT_EQ(Int128::mul(I64_MIN, I64_MIN).to_scalar(), std::ldexp(1.0f, 126));
	EXPECT_EQ((-Int128::mul(I64_MIN, I64_MIN)).to_scalar(), -std::ldexp(1.0f, 126));
	// -2^127 has no positive counterpart; its magnitude still reads as 2^127.
	EXPECT_EQ(from_u128((u128)1 << 127).to_scalar(), -std::ldexp(1.0f, 127));
}

// Rationals --------------------------------------------------------------

TEST(ConvexHullRational64, ConstructionNormalisesSignsAndInfinities) {
	const Rational64 nan(0, 0);
	EXPECT_TRUE(nan.is_nan());
	EXPECT_FALSE(nan.is_negative_infinity());

	const Rational64 neg_inf(-3, 0);
	EXPECT_TRUE(neg_inf.is_negative_infinity());
	EXPECT_FALSE(neg_inf.is_nan());
	EXPECT_FALSE(Rational64(3, 0).is_negative_infinity());

	const Rational64 r(5, -2);
	EXPECT_EQ(r.sign, -1);
	EXPECT_EQ(r.numerator, 5u);
	EXPECT_EQ(r.denominator, 2u);

	const Rational64 both(-5, -2);
	EXPECT_EQ(both.sign, 1);

	const Rational64 low(I64_MIN, I64_MIN);
	EXPECT_EQ(low.sign, 1);
	EXPECT_EQ(low.numerator, (uint64_t)1 << 63);
	EXPECT_EQ(low.denominator, (uint64_t)1 << 63);

	EXPECT_TRUE(Rational64(3, 0).denominator == 0 && Rational64(3, 0).sign == 1);
}

TEST(ConvexHullRational64, CompareIsExactAndReturnsTheSignDifference) {
	struct Case {
		int64_t an, ad, bn, bd;
		int32_t expected;
	};
	const Case cases[] = {
		{ 1, 2, -1, 2, 2 }, // different signs: the difference of the signs
		{ -1, 2, 1, 2, -2 },
		{ 0, 5, 1, 2, -1 },
		{ 0, 5, -1, 2, 1 },
		{ 0, 5, 0, 7, 0 },
		{ 1, 2, 2, 4, 0 }, // equal value, different terms
		{ -1, 2, -2, 4, 0 },
		{ 1, 3, 1, 2, -1 },
		{ -1, 3, -1, 2, 1 },
		// Cross products differ by one at about 2^126: no float would tell.
		{ I64_MAX, I64_MAX - 1, I64_MAX - 1, I64_MAX - 2, -1 },
		{ I64_MAX - 1, I64_MAX - 2, I64_MAX, I64_MAX - 1, 1 },
		{ -I64_MAX, I64_MAX - 1, -(I64_MAX - 1), I64_MAX - 2, 1 },
		{ I64_MIN, 1, -I64_MAX, 1, -1 },
		{ 5, 0, I64_MAX, 1, 1 }, // +infinity above everything finite
		{ -5, 0, -I64_MAX, 1, -1 }, // -infinity below
		{ 5, 0, 7, 0, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Rational64(c.an, c.ad).compare(Rational64(c.bn, c.bd)), c.expected)
				<< c.an << "/" << c.ad << " vs " << c.bn << "/" << c.bd;
	}
}

TEST(ConvexHullRational128, CompareBetweenRatiosUsesFullProducts) {
	const Int128 m = from_u128(((u128)1 << 127) - 1);
	const Int128 one((int64_t)1);
	const Int128 two((int64_t)2);

	// (m)/(m-1) < (m-1)/(m-2): the cross products differ by one near 2^254.
	const Rational128 a(m, m - one);
	const Rational128 b(m - one, m - two);
	EXPECT_EQ(a.compare(b), -1);
	EXPECT_EQ(b.compare(a), 1);
	EXPECT_EQ((Rational128(-m, m - one)).compare(Rational128(-(m - one), m - two)), 1);
	EXPECT_EQ(a.compare(a), 0);

	const Rational128 neg(Int128((int64_t)6), Int128((int64_t)-4));
	EXPECT_EQ(neg.sign, -1);
	EXPECT_EQ(neg.numerator, Int128((int64_t)6));
	EXPECT_EQ(neg.denominator, Int128((int64_t)4));
	EXPECT_FALSE(neg.is_int64);

	// Different signs give the difference of the signs.
	EXPECT_EQ(a.compare(neg), 2);
	EXPECT_EQ(neg.compare(a), -2);
	EXPECT_EQ(Rational128((int64_t)0).compare(neg), 1);
	EXPECT_EQ(Rational128(Int128((int64_t)0), Int128((int64_t)3)).compare(Rational128((int64_t)0)), 0);

	// A value made from one int64 against a ratio, both ways round.
	const Rational128 five((int64_t)5);
	EXPECT_TRUE(five.is_int64);
	EXPECT_EQ(five.compare(Rational128(Int128((int64_t)10), two)), 0);
	EXPECT_EQ(Rational128(Int128((int64_t)10), two).compare(five), 0);
	EXPECT_EQ(five.compare(Rational128(Int128((int64_t)11), two)), -1);
	EXPECT_EQ(Rational128(Int128((int64_t)11), two).compare(five), 1);
	EXPECT_EQ(Rational128(I64_MIN).compare(Rational128(-Int128::mul(I64_MIN, (int64_t)-2), two)), 0);
	EXPECT_EQ(Rational128(I64_MIN).compare(Rational128(I64_MIN + 1)), -1);
}

TEST(ConvexHullRational128, CompareWithInt64CoversEverySignCase) {
	const Int128 two((int64_t)2);
	struct Case {
		Rational128 value;
		int64_t b;
		int32_t expected;
	};
	const Case cases[] = {
		{ Rational128(Int128((int64_t)7), two), 3, 1 }, // 3.5
		{ Rational128(Int128((int64_t)7), two), 4, -1 },
		{ Rational128(Int128((int64_t)8), two), 4, 0 },
		{ Rational128(Int128((int64_t)-7), two), -3, -1 },
		{ Rational128(Int128((int64_t)-7), two), -4, 1 },
		{ Rational128(Int128((int64_t)-8), two), -4, 0 },
		{ Rational128(Int128((int64_t)0), two), 1, -1 }, // b > 0, sign <= 0
		{ Rational128(Int128((int64_t)-1), two), 1, -1 },
		{ Rational128(Int128((int64_t)0), two), -1, 1 }, // b < 0, sign >= 0
		{ Rational128(Int128((int64_t)1), two), -1, 1 },
		{ Rational128(Int128((int64_t)-1), two), 0, -1 }, // b = 0 gives the sign
		{ Rational128(Int128((int64_t)1), two), 0, 1 },
		// -2^64 / 2 = -2^63: the most negative int64 compares equal.
		{ Rational128(-Int128((uint64_t)0, (uint64_t)1), two), I64_MIN, 0 },
		{ Rational128(-Int128((uint64_t)2, (uint64_t)1), two), I64_MIN, -1 },
		{ Rational128(Int128::mul(I64_MAX, I64_MAX), Int128(I64_MAX)), I64_MAX, 0 },
		{ Rational128(Int128::mul(I64_MAX, I64_MAX) + Int128((int64_t)1), Int128(I64_MAX)), I64_MAX, 1 },
		// Values made from one int64 compare by that value.
		{ Rational128(I64_MIN), I64_MIN, 0 },
		{ Rational128(I64_MIN), I64_MAX, -1 },
		{ Rational128(I64_MAX), I64_MIN, 1 },
		{ Rational128((int64_t)0), 0, 0 },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		EXPECT_EQ(cases[i].value.compare(cases[i].b), cases[i].expected) << "case " << i;
	}
}

TEST(ConvexHullPoints, ArithmeticAndProductsOfGridPoints) {
	const Point32 a(20432, -20432, 7);
	const Point32 b(-20431, -3, 20432);
	const Point64 c = a.cross(b);
	EXPECT_EQ(c.x, (int64_t)-20432 * 20432 - (int64_t)7 * -3);
	EXPECT_EQ(c.y, (int64_t)7 * -20431 - (int64_t)20432 * 20432);
	EXPECT_EQ(c.z, (int64_t)20432 * -3 - (int64_t)-20432 * -20431);
	EXPECT_EQ(c.dot(Point64(a.x, a.y, a.z)), 0);
	EXPECT_EQ(a.dot(c), 0); // the cross product is orthogonal to both
	EXPECT_EQ(b.dot(c), 0);
	EXPECT_EQ(a.dot(b), (int64_t)20432 * -20431 + (int64_t)-20432 * -3 + (int64_t)7 * 20432);

	// a x (a x b) lies in the plane of a and b, square to a.
	const Point64 d = a.cross(c);
	EXPECT_EQ(a.dot(d), 0);
	EXPECT_EQ(d.x, a.y * c.z - a.z * c.y);

	Point32 with_index(1, 2, 3);
	with_index.index = 9;
	EXPECT_EQ(with_index, Point32(1, 2, 3)); // index is not compared
	EXPECT_NE(with_index, Point32(1, 2, 4));
	EXPECT_EQ((with_index - Point32(1, 2, 3)).index, -1);
	EXPECT_TRUE((with_index - Point32(1, 2, 3)).is_zero());
	EXPECT_EQ(with_index + Point32(1, 1, 1), Point32(2, 3, 4));
	EXPECT_TRUE(Point64().is_zero());
	EXPECT_FALSE(Point64(0, 0, 1).is_zero());

	const RationalPoint rp(Int128((int64_t)1), Int128((int64_t)-3), Int128((int64_t)10), Int128((int64_t)4));
	EXPECT_FLOAT_EQ(rp.xvalue(), 0.25f);
	EXPECT_FLOAT_EQ(rp.yvalue(), -0.75f);
	EXPECT_FLOAT_EQ(rp.zvalue(), 2.5f);
}

// Convex hull ------------------------------------------------------------

namespace {

Vector<Vector3> to_vector(const std::vector<Vector3> &p_points) {
	Vector<Vector3> out;
	for (const Vector3 &p : p_points) {
		out.push_back(p);
	}
	return out;
}

struct Bounds {
	Vector3 min, size;
};

Bounds bounds_of(const std::vector<Vector3> &p_points) {
	Vector3 mn = p_points[0], mx = p_points[0];
	for (const Vector3 &p : p_points) {
		mn = Vector3(std::fmin(mn.x, p.x), std::fmin(mn.y, p.y), std::fmin(mn.z, p.z));
		mx = Vector3(std::fmax(mx.x, p.x), std::fmax(mx.y, p.y), std::fmax(mx.z, p.z));
	}
	return { mn, mx - mn };
}

// Checks a closed convex mesh against the points it was built from: every
// edge borders two distinct faces, V - E + F = 2, every face is planar with
// an outward plane, every vertex lies behind every face plane, and every
// input point lies inside the hull up to the snapping to the grid.
::testing::AssertionResult is_convex_hull_of(const Geometry3D::MeshData &p_mesh, const std::vector<Vector3> &p_points) {
	const Bounds b = bounds_of(p_points);
	const float extent = std::fmax(b.size.x, std::fmax(b.size.y, b.size.z));
	// A point moves by less than one step per axis when it is snapped.
	const float snap = b.size.length() / GRID_STEPS * 1.01f;
	const float tolerance = snap + extent * 4e-6f;
	const float flat_tolerance = extent * 4e-6f;

	const int v_count = (int)p_mesh.vertices.size();
	const int e_count = (int)p_mesh.edges.size();
	const int f_count = (int)p_mesh.faces.size();
	if (v_count - e_count + f_count != 2) {
		return ::testing::AssertionFailure() << "Euler: V " << v_count << " - E " << e_count << " + F " << f_count << " != 2";
	}

	std::set<std::pair<int, int>> unique_edges;
	for (int i = 0; i < e_count; i++) {
		const Geometry3D::MeshData::Edge &e = p_mesh.edges[i];
		if (e.vertex_a < 0 || e.vertex_a >= e.vertex_b || e.vertex_b >= v_count) {
			return ::testing::AssertionFailure() << "edge " << i << " has vertices " << e.vertex_a << ", " << e.vertex_b;
		}
		if (e.face_a < 0 || e.face_b < 0 || e.face_a == e.face_b || e.face_a >= f_count || e.face_b >= f_count) {
			return ::testing::AssertionFailure() << "edge " << i << " has faces " << e.face_a << ", " << e.face_b;
		}
		if (!unique_edges.insert({ e.vertex_a, e.vertex_b }).second) {
			return ::testing::AssertionFailure() << "edge " << i << " is repeated";
		}
	}

	std::vector<int> vertex_use(v_count, 0);
	for (int f = 0; f < f_count; f++) {
		const Geometry3D::MeshData::Face &face = p_mesh.faces[f];
		if (face.indices.size() < 3) {
			return ::testing::AssertionFailure() << "face " << f << " has " << face.indices.size() << " indices";
		}
		if (std::fabs(face.plane.normal.length() - 1.0f) > 1e-4f) {
			return ::testing::AssertionFailure() << "face " << f << " plane is not normalised: " << text(face.plane.normal);
		}
		for (uint32_t k = 0; k < face.indices.size(); k++) {
			const int index = face.indices[k];
			vertex_use[index]++;
			// Each consecutive pair of a face is one of the mesh's edges.
			const int next = face.indices[(k + 1) % face.indices.size()];
			if (!unique_edges.count({ std::min(index, next), std::max(index, next) })) {
				return ::testing::AssertionFailure() << "face " << f << " side " << index << "-" << next << " is no edge";
			}
			const float on_plane = face.plane.distance_to(p_mesh.vertices[index]);
			if (std::fabs(on_plane) > flat_tolerance) {
				return ::testing::AssertionFailure() << "face " << f << " is not planar: vertex " << index << " at " << on_plane;
			}
		}
		for (int v = 0; v < v_count; v++) {
			const float d = face.plane.distance_to(p_mesh.vertices[v]);
			if (d > flat_tolerance) {
				return ::testing::AssertionFailure() << "vertex " << v << " is " << d << " in front of face " << f << ": not convex";
			}
		}
		for (size_t i = 0; i < p_points.size(); i++) {
			const float d = face.plane.distance_to(p_points[i]);
			if (d > tolerance) {
				return ::testing::AssertionFailure() << "input point " << i << " " << text(p_points[i]) << " is " << d << " outside face " << f;
			}
		}
	}
	for (int v = 0; v < v_count; v++) {
		// In a polyhedron every vertex is a corner of at least three faces.
		if (vertex_use[v] < 3) {
			return ::testing::AssertionFailure() << "vertex " << v << " is used by " << vertex_use[v] << " faces";
		}
	}

	// Every vertex is an input point snapped toward the box's minimum corner.
	for (int v = 0; v < v_count; v++) {
		const Vector3 &p = p_mesh.vertices[v];
		bool found = false;
		for (const Vector3 &q : p_points) {
			const Vector3 d = q - p;
			if (d.x > -flat_tolerance && d.y > -flat_tolerance && d.z > -flat_tolerance && d.length() <= tolerance) {
				found = true;
				break;
			}
		}
		if (!found) {
			return ::testing::AssertionFailure() << "vertex " << v << " " << text(p) << " is no snapped input point";
		}
	}
	return ::testing::AssertionSuccess();
}

Geometry3D::MeshData junk_mesh() {
	Geometry3D::MeshData mesh;
	mesh.vertices.push_back(Vector3(9, 9, 9));
	Geometry3D::MeshData::Edge edge = { 0, 0, 0, 0 };
	mesh.edges.push_back(edge);
	mesh.faces.resize(1);
	mesh.faces[0].indices.push_back(0);
	return mesh;
}

std::vector<Vector3> box_corners(const Vector3 &p_min, const Vector3 &p_max) {
	std::vector<Vector3> out;
	for (int i = 0; i < 8; i++) {
		out.push_back(Vector3((i & 1) ? p_max.x : p_min.x, (i & 2) ? p_max.y : p_min.y, (i & 4) ? p_max.z : p_min.z));
	}
	return out;
}

} // namespace

TEST(ConvexHull, RandomCloudsGiveClosedConvexHullsContainingEveryPoint) {
	struct Cloud {
		const char *name;
		int count;
		int kind; // 0 cube, 1 sphere surface, 2 flat slab, 3 few distinct values
		Vector3 scale;
	};
	const Cloud clouds[] = {
		{ "cube 4", 4, 0, Vector3(1, 1, 1) },
		{ "cube 5", 5, 0, Vector3(1, 1, 1) },
		{ "cube 50", 50, 0, Vector3(3, 1, 2) },
		{ "cube 2000", 2000, 0, Vector3(100, 100, 100) },
		{ "sphere 300", 300, 1, Vector3(1, 1, 1) },
		{ "ellipsoid 1000", 1000, 1, Vector3(0.01f, 5, 1) },
		{ "slab 400", 400, 2, Vector3(10, 10, 10) },
		// Many points sharing coordinates: coplanar faces, vertical pairs
		// and duplicates everywhere.
		{ "lattice 500", 500, 3, Vector3(1, 1, 1) },
		{ "lattice 3000", 3000, 3, Vector3(2, 5, 1) },
	};
	for (const Cloud &cloud : clouds) {
		for (uint32_t seed = 1; seed <= 4; seed++) {
			std::mt19937 rng(seed * 977 + cloud.count);
			std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
			std::uniform_int_distribution<int> grid(0, 4);
			std::vector<Vector3> points;
			for (int i = 0; i < cloud.count; i++) {
				Vector3 p;
				switch (cloud.kind) {
					case 0:
						p = Vector3(unit(rng), unit(rng), unit(rng));
						break;
					case 1:
						do {
							p = Vector3(unit(rng), unit(rng), unit(rng));
						} while (p.length() < 0.1f);
						p = p.normalized();
						break;
					case 2:
						p = Vector3(unit(rng), unit(rng) * 0.001f, unit(rng));
						break;
					default:
						p = Vector3((float)grid(rng), (float)grid(rng), (float)grid(rng));
						break;
				}
				points.push_back(p * cloud.scale + Vector3(5, -3, 2));
			}

			ErrorCapture cap;
			Geometry3D::MeshData mesh;
			ASSERT_EQ(ConvexHullBuilder::convex_hull(to_vector(points), mesh), OK);
			EXPECT_TRUE(cap.reports().empty()) << cloud.name << " seed " << seed << ": " << cap.reports()[0].function << ": " << cap.reports()[0].error;
			EXPECT_TRUE(is_convex_hull_of(mesh, points)) << cloud.name << " seed " << seed;
		}
	}
}

TEST(ConvexHull, LatticeHullHasExactlyTheCornersOfItsBox) {
	// Every point of a 5x5x5 lattice: only the 8 corners are vertices, and
	// the coplanar lattice points never split a face.
	std::vector<Vector3> points;
	for (int x = 0; x < 5; x++) {
		for (int y = 0; y < 5; y++) {
			for (int z = 0; z < 5; z++) {
				points.push_back(Vector3((float)x, (float)y * 2, (float)z * 3));
			}
		}
	}
	ErrorCapture cap;
	Geometry3D::MeshData mesh;
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_vector(points), mesh), OK);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	EXPECT_EQ(mesh.faces.size(), 6u);
	EXPECT_TRUE(is_convex_hull_of(mesh, points));
}

TEST(ConvexHull, BoxCornersGiveSixQuadsWithOutwardPlanes) {
	struct Case {
		const char *name;
		std::vector<Vector3> extra;
	};
	const Vector3 mn(-1, 2, 0.5f);
	const Vector3 mx(3, 2.5f, 7);
	const Vector3 mid = (mn + mx) * 0.5f;
	const Case cases[] = {
		{ "corners", {} },
		{ "with centre", { mid } },
		{ "with face centres", { Vector3(mn.x, mid.y, mid.z), Vector3(mx.x, mid.y, mid.z), Vector3(mid.x, mid.y, mx.z) } },
		{ "with edge middles", { Vector3(mid.x, mn.y, mn.z), Vector3(mx.x, mx.y, mid.z), Vector3(mn.x, mid.y, mx.z) } },
		{ "with repeats", { mn, mx, mn, Vector3(mx.x, mn.y, mn.z) } },
	};
	for (const Case &c : cases) {
		std::vector<Vector3> points = box_corners(mn, mx);
		points.insert(points.end(), c.extra.begin(), c.extra.end());

		ErrorCapture cap;
		Geometry3D::MeshData mesh;
		ASSERT_EQ(ConvexHullBuilder::convex_hull(to_vector(points), mesh), OK) << c.name;
		EXPECT_TRUE(cap.reports().empty()) << c.name;
		ASSERT_EQ(mesh.vertices.size(), 8u) << c.name;
		EXPECT_EQ(mesh.edges.size(), 12u) << c.name;
		ASSERT_EQ(mesh.faces.size(), 6u) << c.name;
		std::set<std::string> normals;
		for (uint32_t f = 0; f < mesh.faces.size(); f++) {
			EXPECT_EQ(mesh.faces[f].indices.size(), 4u) << c.name;
			EXPECT_LT(mesh.faces[f].plane.distance_to(mid), 0.0f) << c.name << " face " << f;
			normals.insert(text(mesh.faces[f].plane.normal));
		}
		EXPECT_EQ(normals, (std::set<std::string>{ "(1.0, 0.0, 0.0)", "(-1.0, 0.0, 0.0)", "(0.0, 1.0, 0.0)", "(0.0, -1.0, 0.0)", "(0.0, 0.0, 1.0)", "(0.0, 0.0, -1.0)" })) << c.name;
		EXPECT_TRUE(is_convex_hull_of(mesh, points)) << c.name;
	}
}

TEST(ConvexHull, VerticesAreSnappedToTheGrid) {
	// The unit box: the minimum side stays exact, the maximum side comes out
	// within one grid step of 1 (possibly one step short of it).
	const std::vector<Vector3> points = box_corners(Vector3(0, 0, 0), Vector3(1, 1, 1));
	Geometry3D::MeshData mesh;
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_vector(points), mesh), OK);
	ASSERT_EQ(mesh.vertices.size(), 8u);
	const float step = 1.0f / GRID_STEPS;
	for (uint32_t i = 0; i < mesh.vertices.size(); i++) {
		for (int axis = 0; axis < 3; axis++) {
			const float c = mesh.vertices[i][axis];
			EXPECT_TRUE(c == 0.0f || (c <= 1.0f && c >= 1.0f - step * 1.01f)) << text(mesh.vertices[i]);
		}
	}

	// A point off the grid moves toward the minimum corner by less than one
	// step, onto a whole number of steps.
	const std::vector<Vector3> tetra = { Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(0, 10, 0), Vector3(0, 0, 10), Vector3(4.00049f, 4.00049f, 4.00049f) };
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_vector(tetra), mesh), OK);
	ASSERT_EQ(mesh.vertices.size(), 5u);
	const float big_step = 10.0f / GRID_STEPS;
	bool found = false;
	for (uint32_t i = 0; i < mesh.vertices.size(); i++) {
		const Vector3 v = mesh.vertices[i];
		if (v.x > 1 && v.y > 1 && v.z > 1) {
			found = true;
			for (int axis = 0; axis < 3; axis++) {
				const float steps = v[axis] / big_step;
				EXPECT_NEAR(steps, std::round(steps), 0.01f) << text(v);
				EXPECT_LE(v[axis], 4.00049f);
				EXPECT_GT(v[axis], 4.00049f - big_step);
			}
		}
	}
	EXPECT_TRUE(found);

	// A box flat along one axis keeps that coordinate exactly.
	std::vector<Vector3> flat = { Vector3(0, 5, 0), Vector3(2, 5, 0), Vector3(2, 5, 3), Vector3(0, 5, 3), Vector3(1, 5, 1) };
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_vector(flat), mesh), OK);
	ASSERT_EQ(mesh.vertices.size(), 4u);
	for (uint32_t i = 0; i < mesh.vertices.size(); i++) {
		EXPECT_EQ(mesh.vertices[i].y, 5.0f);
	}
}

TEST(ConvexHull, EmptyInputFailsAndEmptiesTheMesh) {
	Geometry3D::MeshData mesh = junk_mesh();
	ErrorCapture cap;
	EXPECT_EQ(ConvexHullBuilder::convex_hull(Vector<Vector3>(), mesh), FAILED);
	EXPECT_TRUE(mesh.vertices.is_empty());
	EXPECT_TRUE(mesh.edges.is_empty());
	EXPECT_TRUE(mesh.faces.is_empty());
	EXPECT_TRUE(cap.reports().empty());

	// The builder empties its arrays and returns 0 for no points.
	ConvexHullBuilder builder;
	const std::vector<Vector3> points = box_corners(Vector3(0, 0, 0), Vector3(1, 1, 1));
	builder.compute(points.data(), (int32_t)points.size(), -1, -1);
	ASSERT_FALSE(builder.vertices.is_empty());
	EXPECT_EQ(builder.compute(points.data(), 0, 1, -1), 0.0f);
	EXPECT_TRUE(builder.vertices.is_empty());
	EXPECT_TRUE(builder.edges.is_empty());
	EXPECT_TRUE(builder.faces.is_empty());
}

TEST(ConvexHull, DegenerateInputsGiveTheirLowerDimensionalHulls) {
	struct Case {
		const char *name;
		std::vector<Vector3> points;
		uint32_t vertices, edges, faces;
		uint32_t indices_per_face;
		int too_few_warnings;
	};
	const Case cases[] = {
		{ "one point", { Vector3(1, 2, 3) }, 1, 0, 0, 0, 0 },
		{ "coincident points", { Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(1, 2, 3) }, 1, 0, 0, 0, 0 },
		{ "two points", { Vector3(1, 2, 3), Vector3(-4, 0, 8) }, 2, 1, 1, 2, 1 },
		{ "two points twice", { Vector3(1, 2, 3), Vector3(-4, 0, 8), Vector3(1, 2, 3), Vector3(-4, 0, 8) }, 2, 1, 1, 2, 1 },
		{ "collinear", { Vector3(0, 0, 0), Vector3(3, 6, 9), Vector3(1, 2, 3), Vector3(2, 4, 6), Vector3(0.5f, 1, 1.5f) }, 2, 1, 1, 2, 1 },
		{ "vertical pair", { Vector3(0, 0, 0), Vector3(0, 0, 4) }, 2, 1, 1, 2, 1 },
		{ "triangle", { Vector3(0, 0, 0), Vector3(4, 0, 1), Vector3(1, 3, 2) }, 3, 3, 2, 3, 0 },
		{ "square with inner points", { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 2), Vector3(0, 0, 2), Vector3(1, 0, 1), Vector3(1, 0, 0), Vector3(0.5f, 0, 1.5f) }, 4, 4, 2, 4, 0 },
		{ "tilted hexagon", { Vector3(1, 0, 1), Vector3(2, 1, 1), Vector3(2, 2, 2), Vector3(1, 2, 3), Vector3(0, 1, 3), Vector3(0, 0, 2), Vector3(1, 1, 2) }, 6, 6, 2, 6, 0 },
	};
	for (const Case &c : cases) {
		ErrorCapture cap;
		Geometry3D::MeshData mesh = junk_mesh();
		ASSERT_EQ(ConvexHullBuilder::convex_hull(to_vector(c.points), mesh), OK) << c.name;
		EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.name;
		EXPECT_EQ(mesh.edges.size(), c.edges) << c.name;
		ASSERT_EQ(mesh.faces.size(), c.faces) << c.name;

		int warnings = 0;
		for (const ErrorCapture::Report &r : cap.reports()) {
			EXPECT_EQ(r.error, "Too few vertices per face.") << c.name;
			EXPECT_EQ(r.type, ERR_HANDLER_WARNING) << c.name;
			EXPECT_EQ(r.function, "convex_hull") << c.name;
			warnings++;
		}
		EXPECT_EQ(warnings, c.too_few_warnings) << c.name;

		for (uint32_t f = 0; f < mesh.faces.size(); f++) {
			EXPECT_EQ(mesh.faces[f].indices.size(), c.indices_per_face) << c.name;
		}
		// A flat hull's edges border both of its faces (or its only face).
		for (uint32_t e = 0; e < mesh.edges.size(); e++) {
			if (c.faces == 1) {
				EXPECT_EQ(mesh.edges[e].face_a, 0) << c.name;
				EXPECT_EQ(mesh.edges[e].face_b, 0) << c.name;
			} else {
				EXPECT_EQ(std::set<int>({ mesh.edges[e].face_a, mesh.edges[e].face_b }), std::set<int>({ 0, 1 })) << c.name;
			}
		}
		if (c.faces == 1) {
			EXPECT_EQ(mesh.faces[0].plane.normal, Vector3()) << c.name;
			EXPECT_EQ(mesh.faces[0].plane.d, 0.0f) << c.name;
		}
		if (c.faces == 2) {
			// The two sides list the same corners in opposite orders and face
			// opposite ways.
			std::vector<int> a(mesh.faces[0].indices.ptr(), mesh.faces[0].indices.ptr() + mesh.faces[0].indices.size());
			std::vector<int> b(mesh.faces[1].indices.ptr(), mesh.faces[1].indices.ptr() + mesh.faces[1].indices.size());
			EXPECT_EQ(std::set<int>(a.begin(), a.end()), std::set<int>(b.begin(), b.end())) << c.name;
			std::vector<int> b_reversed(b.rbegin(), b.rend());
			bool is_reverse = false;
			for (size_t r = 0; r < b_reversed.size(); r++) {
				std::vector<int> rotated(b_reversed.begin() + r, b_reversed.end());
				rotated.insert(rotated.end(), b_reversed.begin(), b_reversed.begin() + r);
				is_reverse = is_reverse || rotated == a;
			}
			EXPECT_TRUE(is_reverse) << c.name;
			const Vector3 n0 = mesh.faces[0].plane.normal;
			const Vector3 n1 = mesh.faces[1].plane.normal;
			EXPECT_NEAR(n0.dot(n1), -1.0f, 1e-5f) << c.name;
			EXPECT_NEAR(mesh.faces[0].plane.d, -mesh.faces[1].plane.d, 1e-4f) << c.name;
		}
		// Every input point is on the segment, polygon or point.
		Bounds b = bounds_of(c.points);
		for (const Vector3 &p : c.points) {
			bool near_vertex_or_inside = mesh.faces.size() != 0;
			for (uint32_t v = 0; v < mesh.vertices.size(); v++) {
				near_vertex_or_inside = near_vertex_or_inside || (mesh.vertices[v] - p).length() <= b.size.length() / GRID_STEPS * 1.01f;
			}
			EXPECT_TRUE(near_vertex_or_inside) << c.name << " " << text(p);
		}
	}
}

TEST(ConvexHull, PointsOnOneGridCellMergeIntoOneVertex) {
	// Points closer together than one grid step truncate to one grid point.
	const float step = 100.0f / GRID_STEPS;
	std::vector<Vector3> points = { Vector3(0, 0, 0), Vector3(100, 0, 0), Vector3(0, 100, 0), Vector3(0, 0, 100),
		Vector3(100 - step * 0.2f, 0, 0), Vector3(100 - step * 0.6f, step * 0.3f, step * 0.1f) };
	ErrorCapture cap;
	Geometry3D::MeshData mesh;
	ASSERT_EQ(ConvexHullBuilder::convex_hull(to_vector(points), mesh), OK);
	EXPECT_TRUE(cap.reports().empty());
	EXPECT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(mesh.edges.size(), 6u);
	EXPECT_EQ(mesh.faces.size(), 4u);
}

TEST(ConvexHull, BuilderHalfEdgesFormClosedCountedFaces) {
	std::mt19937 rng(5);
	std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
	std::vector<Vector3> points;
	for (int i = 0; i < 200; i++) {
		points.push_back(Vector3(unit(rng), unit(rng), unit(rng)));
	}
	ConvexHullBuilder builder;
	EXPECT_EQ(builder.compute(points.data(), (int32_t)points.size(), -1, -1), 0.0f);
	const int32_t e_count = (int32_t)builder.edges.size();
	ASSERT_EQ(e_count % 2, 0);
	EXPECT_EQ((int32_t)builder.vertices.size() - e_count / 2 + (int32_t)builder.faces.size(), 2);

	std::vector<int> face_of(e_count, -1);
	for (uint32_t f = 0; f < builder.faces.size(); f++) {
		const ConvexHullBuilder::Edge *start = &builder.edges[builder.faces[f]];
		const ConvexHullBuilder::Edge *e = start;
		int length = 0;
		Vector3 newell;
		do {
			const int index = (int)(e - builder.edges.ptr());
			ASSERT_EQ(face_of[index], -1) << "half-edge " << index << " in two faces";
			face_of[index] = (int)f;
			// Consecutive half-edges of a face meet at a vertex.
			ASSERT_EQ(e->get_next_edge_of_face()->get_source_vertex(), e->get_target_vertex());
			const Vector3 a = builder.vertices[e->get_source_vertex()];
			const Vector3 b = builder.vertices[e->get_target_vertex()];
			newell += a.cross(b);
			e = e->get_next_edge_of_face();
			ASSERT_LT(++length, e_count);
		} while (e != start);
		EXPECT_GE(length, 3);
		// Counter-clockwise seen from outside: the polygon's normal points
		// away from the origin, which lies inside this cloud's hull.
		const Vector3 p = builder.vertices[start->get_source_vertex()];
		EXPECT_GT(newell.dot(p), 0.0f) << "face " << f;
	}
	for (int i = 0; i < e_count; i++) {
		EXPECT_NE(face_of[i], -1) << "half-edge " << i << " in no face";
		const ConvexHullBuilder::Edge &e = builder.edges[i];
		EXPECT_EQ(e.reverse, (i % 2 == 0) ? 1 : -1);
		EXPECT_EQ(e.get_reverse_edge()->get_reverse_edge(), &e);
		EXPECT_EQ(e.get_reverse_edge()->get_target_vertex(), e.get_source_vertex());
		EXPECT_EQ(e.get_next_edge_of_vertex()->get_source_vertex(), e.get_source_vertex());
	}
}

// Shrinking --------------------------------------------------------------

namespace {

struct BuiltFace {
	Vector3 normal;
	float d;
};

// Planes of the builder's faces by Newell's method (outward: the faces run
// counter-clockwise seen from outside).
std::vector<BuiltFace> face_planes(const ConvexHullBuilder &p_builder) {
	std::vector<BuiltFace> out;
	for (uint32_t f = 0; f < p_builder.faces.size(); f++) {
		const ConvexHullBuilder::Edge *start = &p_builder.edges[p_builder.faces[f]];
		const ConvexHullBuilder::Edge *e = start;
		Vector3 n;
		Vector3 centre;
		int count = 0;
		do {
			const Vector3 a = p_builder.vertices[e->get_source_vertex()];
			const Vector3 b = p_builder.vertices[e->get_target_vertex()];
			n += a.cross(b);
			centre += a;
			count++;
			e = e->get_next_edge_of_face();
		} while (e != start);
		n = n.normalized();
		out.push_back({ n, n.dot(centre / (float)count) });
	}
	return out;
}

} // namespace

TEST(ConvexHullShrink, UnitBoxMovesEachFaceByWholeGridSteps) {
	const std::vector<Vector3> points = box_corners(Vector3(0, 0, 0), Vector3(1, 1, 1));
	ErrorCapture cap;
	ConvexHullBuilder builder;
	EXPECT_FLOAT_EQ(builder.compute(points.data(), 8, 0.1f, -1), 0.1f);
	EXPECT_TRUE(cap.reports().empty());
	ASSERT_EQ(builder.vertices.size(), 8u);
	EXPECT_EQ(builder.edges.size(), 24u);
	EXPECT_EQ(builder.faces.size(), 6u);
	// 0.1 is 1021.6 steps of 1/10216; each face moves by the 1021 whole ones.
	const float low = 1021.0f / GRID_STEPS;
	const float high = 1.0f - low;
	for (uint32_t i = 0; i < builder.vertices.size(); i++) {
		for (int axis = 0; axis < 3; axis++) {
			const float c = builder.vertices[i][axis];
			EXPECT_TRUE(std::fabs(c - low) < 1e-5f || std::fabs(c - high) < 1.5f / GRID_STEPS) << text(builder.vertices[i]);
		}
	}
}

TEST(ConvexHullShrink, ShrunkHullIsConvexAndInsideTheOriginalByTheDistance) {
	struct Case {
		int count;
		float scale;
		float amount;
	};
	const Case cases[] = { { 4, 1, 0.05f }, { 20, 1, 0.1f }, { 200, 10, 0.5f }, { 1000, 2, 0.05f }, { 60, 1, 0.3f } };
	for (const Case &c : cases) {
		for (uint32_t seed = 1; seed <= 3; seed++) {
			std::mt19937 rng(seed * 31 + c.count);
			std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
			std::vector<Vector3> points;
			for (int i = 0; i < c.count; i++) {
				Vector3 p(unit(rng), unit(rng), unit(rng));
				points.push_back(p * c.scale);
			}
			// A known interior so that no face lies closer than the shrink.
			points.push_back(Vector3(-c.scale, -c.scale, -c.scale));
			points.push_back(Vector3(c.scale, -c.scale, -c.scale));
			points.push_back(Vector3(0, c.scale, -c.scale));
			points.push_back(Vector3(0, 0, c.scale));

			ErrorCapture cap;
			ConvexHullBuilder original;
			original.compute(points.data(), (int32_t)points.size(), -1, -1);
			const std::vector<BuiltFace> original_planes = face_planes(original);

			ConvexHullBuilder shrunk;
			const real_t applied = shrunk.compute(points.data(), (int32_t)points.size(), c.amount, -1);
			EXPECT_TRUE(cap.reports().empty()) << c.count << "/" << seed << ": " << cap.reports()[0].error;
			ASSERT_EQ(applied, c.amount) << c.count << "/" << seed;
			ASSERT_FALSE(shrunk.vertices.is_empty());
			EXPECT_EQ((int)shrunk.vertices.size() - (int)shrunk.edges.size() / 2 + (int)shrunk.faces.size(), 2) << c.count << "/" << seed;

			// Each face moves inward by the distance, less the part of a grid
			// step lost to truncation.
			const float step = 2 * c.scale / GRID_STEPS * std::sqrt(3.0f);
			const float slack = 2 * c.scale * 1e-5f;
			for (uint32_t v = 0; v < shrunk.vertices.size(); v++) {
				for (size_t f = 0; f < original_planes.size(); f++) {
					const float d = original_planes[f].normal.dot(shrunk.vertices[v]) - original_planes[f].d;
					EXPECT_LE(d, -c.amount + step + slack) << c.count << "/" << seed << " vertex " << v << " face " << f;
				}
			}
			const std::vector<BuiltFace> shrunk_planes = face_planes(shrunk);
			for (size_t f = 0; f < shrunk_planes.size(); f++) {
				for (uint32_t v = 0; v < shrunk.vertices.size(); v++) {
					EXPECT_LE(shrunk_planes[f].normal.dot(shrunk.vertices[v]) - shrunk_planes[f].d, slack) << c.count << "/" << seed << " not convex at face " << f;
				}
			}
		}
	}
}

TEST(ConvexHullShrink, CutVerticesKeepTheirRationalPositions) {
	// The corners of a shrunk tetrahedron lie where three shifted planes
	// meet, off the grid; read out from their exact positions the shrunk
	// faces stay parallel to the original ones.
	const std::vector<Vector3> points = { Vector3(0, 0, 0), Vector3(1, 0.2f, 0.1f), Vector3(0.3f, 1, 0.2f), Vector3(0.1f, 0.4f, 1) };
	ConvexHullBuilder original;
	original.compute(points.data(), 4, -1, -1);
	ConvexHullBuilder shrunk;
	EXPECT_FLOAT_EQ(shrunk.compute(points.data(), 4, 0.05f, -1), 0.05f);
	ASSERT_EQ(shrunk.vertices.size(), 4u);
	ASSERT_EQ(shrunk.faces.size(), 4u);
	const std::vector<BuiltFace> a = face_planes(original);
	const std::vector<BuiltFace> b = face_planes(shrunk);
	for (const BuiltFace &face : b) {
		// The sine of the angle to the nearest original face: a corner moved
		// to its grid point would tilt a face by about 1e-4.
		float best = 2;
		for (const BuiltFace &orig : a) {
			if (face.normal.dot(orig.normal) > 0) {
				best = std::fmin(best, face.normal.cross(orig.normal).length());
			}
		}
		EXPECT_LT(best, 1e-5f) << text(face.normal);
	}
	// Not a single corner is a grid point.
	const float step = 1.0f / GRID_STEPS;
	int off_grid = 0;
	for (uint32_t v = 0; v < shrunk.vertices.size(); v++) {
		for (int axis = 0; axis < 3; axis++) {
			const float steps = shrunk.vertices[v][axis] / step;
			off_grid += std::fabs(steps - std::round(steps)) > 0.01f ? 1 : 0;
		}
	}
	EXPECT_GT(off_grid, 0);
}

TEST(ConvexHullShrink, FlatHullsAndSubStepDistancesChangeNothing) {
	ErrorCapture cap;
	// Zero volume: not shrunk, read out as it is.
	const std::vector<Vector3> flat = { Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 0, 2), Vector3(0, 0, 2) };
	ConvexHullBuilder plain;
	plain.compute(flat.data(), 4, -1, -1);
	ConvexHullBuilder shrunk;
	EXPECT_EQ(shrunk.compute(flat.data(), 4, 0.5f, -1), 0.0f);
	ASSERT_EQ(shrunk.vertices.size(), plain.vertices.size());
	for (uint32_t i = 0; i < plain.vertices.size(); i++) {
		EXPECT_EQ(shrunk.vertices[i], plain.vertices[i]);
	}
	EXPECT_EQ(shrunk.edges.size(), plain.edges.size());
	EXPECT_EQ(shrunk.faces.size(), plain.faces.size());

	// Less than a grid step on every axis: each shift truncates to zero.
	const std::vector<Vector3> box = box_corners(Vector3(0, 0, 0), Vector3(10, 10, 10));
	plain.compute(box.data(), 8, -1, -1);
	const float tiny = 0.5f * 10 / GRID_STEPS;
	EXPECT_EQ(shrunk.compute(box.data(), 8, tiny, -1), tiny);
	ASSERT_EQ(shrunk.vertices.size(), 8u);
	for (uint32_t i = 0; i < plain.vertices.size(); i++) {
		EXPECT_EQ(shrunk.vertices[i], plain.vertices[i]);
	}
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ConvexHullShrink, ClampLimitsTheDistanceToAFractionOfTheInnerRadius) {
	const std::vector<Vector3> box = box_corners(Vector3(0, 0, 0), Vector3(2, 4, 6));
	ConvexHullBuilder builder;
	// The centre of mass is 1 away from the nearest faces.
	const real_t applied = builder.compute(box.data(), 8, 10, 0.25f);
	EXPECT_NEAR(applied, 0.25f, 1e-3f);
	EXPECT_LE(applied, 0.25f * 1.0001f);
	ASSERT_EQ(builder.vertices.size(), 8u);
	for (uint32_t i = 0; i < builder.vertices.size(); i++) {
		const float x = builder.vertices[i].x;
		EXPECT_TRUE(std::fabs(x - 0.25f) < 1e-3f || std::fabs(x - 1.75f) < 1e-3f) << text(builder.vertices[i]);
	}

	// A smaller distance than the clamp allows is applied as asked.
	EXPECT_EQ(builder.compute(box.data(), 8, 0.1f, 0.25f), 0.1f);
}

TEST(ConvexHullShrink, ShrinkingPastTheHullFailsWithEmptyArrays) {
	const std::vector<Vector3> box = box_corners(Vector3(0, 0, 0), Vector3(1, 1, 1));
	ErrorCapture cap;
	ConvexHullBuilder builder;
	EXPECT_EQ(builder.compute(box.data(), 8, 0.6f, -1), -0.6f);
	EXPECT_TRUE(builder.vertices.is_empty());
	EXPECT_TRUE(builder.edges.is_empty());
	EXPECT_TRUE(builder.faces.is_empty());
	EXPECT_TRUE(cap.reports().empty());
}

TEST(ConvexHullShrink, SameInputGivesTheSameHull) {
	std::mt19937 rng(99);
	std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
	std::vector<Vector3> points;
	for (int i = 0; i < 300; i++) {
		points.push_back(Vector3(unit(rng), unit(rng), unit(rng)) * 3);
	}
	ConvexHullBuilder a, b;
	EXPECT_EQ(a.compute(points.data(), 300, 0.2f, 0.5f), b.compute(points.data(), 300, 0.2f, 0.5f));
	ASSERT_EQ(a.vertices.size(), b.vertices.size());
	ASSERT_EQ(a.edges.size(), b.edges.size());
	ASSERT_EQ(a.faces.size(), b.faces.size());
	for (uint32_t i = 0; i < a.vertices.size(); i++) {
		EXPECT_EQ(a.vertices[i], b.vertices[i]);
	}
	for (uint32_t i = 0; i < a.edges.size(); i++) {
		EXPECT_EQ(a.edges[i].next, b.edges[i].next);
		EXPECT_EQ(a.edges[i].target_vertex, b.edges[i].target_vertex);
	}
}
