#include "core/math/delaunay_3d.h"

#include "core/math/aabb.h"
#include "core/math/vector3i.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <cmath>
#include <limits>

namespace {

// Signed 64.64 fixed point. Products and quotients are exact to the last
// fraction bit (truncated); results beyond the range wrap.
struct Fixed128 {
	__int128 v = 0;

	Fixed128() {}
	explicit Fixed128(double p_value) {
		// Exact for every float input: scale by 2^64 and truncate.
		const bool negative = p_value < 0;
		double mag = negative ? -p_value : p_value;
		const double int_part = std::floor(mag);
		const double frac_part = mag - int_part;
		unsigned __int128 hi = (unsigned __int128)(uint64_t)int_part << 64;
		unsigned __int128 lo = (uint64_t)std::ldexp(frac_part, 64);
		unsigned __int128 u = hi | lo;
		v = negative ? -(__int128)u : (__int128)u;
	}

	static Fixed128 raw(__int128 p_v) {
		Fixed128 f;
		f.v = p_v;
		return f;
	}

	double to_double() const {
		const bool negative = v < 0;
		const unsigned __int128 u = negative ? (unsigned __int128)(-v) : (unsigned __int128)v;
		const double d = std::ldexp((double)(uint64_t)(u >> 64), 0) + std::ldexp((double)(uint64_t)u, -64);
		return negative ? -d : d;
	}

	Fixed128 operator+(const Fixed128 &p_b) const { return raw((__int128)((unsigned __int128)v + (unsigned __int128)p_b.v)); }
	Fixed128 operator-(const Fixed128 &p_b) const { return raw((__int128)((unsigned __int128)v - (unsigned __int128)p_b.v)); }
	Fixed128 operator-() const { return raw((__int128)(0 - (unsigned __int128)v)); }

	Fixed128 operator*(const Fixed128 &p_b) const {
		const bool negative = (v < 0) != (p_b.v < 0);
		const unsigned __int128 a = v < 0 ? 0 - (unsigned __int128)v : (unsigned __int128)v;
		const unsigned __int128 b = p_b.v < 0 ? 0 - (unsigned __int128)p_b.v : (unsigned __int128)p_b.v;
		const uint64_t a0 = (uint64_t)a, a1 = (uint64_t)(a >> 64);
		const uint64_t b0 = (uint64_t)b, b1 = (uint64_t)(b >> 64);
		const unsigned __int128 p00 = (unsigned __int128)a0 * b0;
		const unsigned __int128 p01 = (unsigned __int128)a0 * b1;
		const unsigned __int128 p10 = (unsigned __int128)a1 * b0;
		const unsigned __int128 p11 = (unsigned __int128)a1 * b1;
		const unsigned __int128 r = (p11 << 64) + p01 + p10 + (p00 >> 64);
		return raw(negative ? (__int128)(0 - r) : (__int128)r);
	}

	Fixed128 operator/(const Fixed128 &p_b) const {
		const bool negative = (v < 0) != (p_b.v < 0);
		const unsigned __int128 a = v < 0 ? 0 - (unsigned __int128)v : (unsigned __int128)v;
		const unsigned __int128 b = p_b.v < 0 ? 0 - (unsigned __int128)p_b.v : (unsigned __int128)p_b.v;
		if (b == 0) {
			// Saturate: a flat tetrahedron gets a sphere no point can enter.
			const __int128 max = (__int128)(~(unsigned __int128)0 >> 1);
			return raw(negative ? -max : max);
		}
		unsigned __int128 q = a / b;
		unsigned __int128 rem = a % b;
		uint64_t frac = 0;
		for (int i = 0; i < 64; i++) {
			const bool carry = (rem >> 127) != 0;
			rem <<= 1;
			frac <<= 1;
			if (carry || rem >= b) {
				rem -= b;
				frac |= 1;
			}
		}
		const unsigned __int128 r = (q << 64) | frac;
		return raw(negative ? (__int128)(0 - r) : (__int128)r);
	}

	bool operator<(const Fixed128 &p_b) const { return v < p_b.v; }
};

struct Tetrahedron;

struct GridCellRef {
	Vector3i cell;
	List<Tetrahedron *>::Element *entry = nullptr;
};

struct Tetrahedron {
	uint32_t vertices[4] = {};
	Fixed128 center_x;
	Fixed128 center_y;
	Fixed128 center_z;
	Fixed128 radius_squared;
	LocalVector<GridCellRef> grid_cells;
	List<Tetrahedron *>::Element *list_entry = nullptr;

	Tetrahedron(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d) {
		vertices[0] = p_a;
		vertices[1] = p_b;
		vertices[2] = p_c;
		vertices[3] = p_d;
	}
};

struct Face {
	uint32_t vertices[3] = {};
	bool shared = false;

	Face() {}
	Face(uint32_t p_a, uint32_t p_b, uint32_t p_c) {
		vertices[0] = p_a;
		vertices[1] = p_b;
		vertices[2] = p_c;
		// Sorted, so that the same face of two tetrahedra compares equal.
		if (vertices[0] > vertices[1]) {
			SWAP(vertices[0], vertices[1]);
		}
		if (vertices[1] > vertices[2]) {
			SWAP(vertices[1], vertices[2]);
		}
		if (vertices[0] > vertices[1]) {
			SWAP(vertices[0], vertices[1]);
		}
	}

	bool operator==(const Face &p_other) const {
		return vertices[0] == p_other.vertices[0] && vertices[1] == p_other.vertices[1] && vertices[2] == p_other.vertices[2];
	}
};

struct FaceHasher {
	static _FORCE_INLINE_ uint32_t hash(const Face &p_face) {
		uint32_t h = 5381;
		for (int i = 0; i < 3; i++) {
			h = (h * 33) ^ p_face.vertices[i];
		}
		h = hash_fmix32(h);
		return h == 0 ? 1 : h;
	}
};

struct FaceComparator {
	static bool compare(const Face &p_a, const Face &p_b) { return p_a == p_b; }
};

constexpr int ACC_GRID_SIZE = 16;

// Toward zero; saturating at the int32 range, NaN gives 0.
int32_t truncate_to_int(float p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	if (p_value >= 2147483648.0f) {
		return std::numeric_limits<int32_t>::max();
	}
	if (p_value <= -2147483648.0f) {
		return std::numeric_limits<int32_t>::min();
	}
	return (int32_t)p_value;
}

Vector3i truncate_to_int(const Vector3 &p_value) {
	return Vector3i(truncate_to_int(p_value.x), truncate_to_int(p_value.y), truncate_to_int(p_value.z));
}

Vector3i clamp_cell(const Vector3i &p_cell) {
	return Vector3i(CLAMP(p_cell.x, 0, ACC_GRID_SIZE - 1), CLAMP(p_cell.y, 0, ACC_GRID_SIZE - 1), CLAMP(p_cell.z, 0, ACC_GRID_SIZE - 1));
}

void compute_circumsphere(const Vector3 *p_points, Tetrahedron &r_tetrahedron) {
	const Vector3 &p0 = p_points[r_tetrahedron.vertices[0]];
	const Vector3 &p1 = p_points[r_tetrahedron.vertices[1]];
	const Vector3 &p2 = p_points[r_tetrahedron.vertices[2]];
	const Vector3 &p3 = p_points[r_tetrahedron.vertices[3]];

	const Fixed128 p0x(p0.x), p0y(p0.y), p0z(p0.z);
	const Fixed128 r1x = Fixed128(p1.x) - p0x, r1y = Fixed128(p1.y) - p0y, r1z = Fixed128(p1.z) - p0z;
	const Fixed128 r2x = Fixed128(p2.x) - p0x, r2y = Fixed128(p2.y) - p0y, r2z = Fixed128(p2.z) - p0z;
	const Fixed128 r3x = Fixed128(p3.x) - p0x, r3y = Fixed128(p3.y) - p0y, r3z = Fixed128(p3.z) - p0z;

	const Fixed128 s1 = r1x * r1x + r1y * r1y + r1z * r1z;
	const Fixed128 s2 = r2x * r2x + r2y * r2y + r2z * r2z;
	const Fixed128 s3 = r3x * r3x + r3y * r3y + r3z * r3z;

	const Fixed128 det = r1x * (r2y * r3z - r3y * r2z) - r2x * (r1y * r3z - r3y * r1z) + r3x * (r1y * r2z - r2y * r1z);
	const Fixed128 volume = det / Fixed128(6.0);
	const Fixed128 k = Fixed128(1.0) / (volume * Fixed128(12.0));

	r_tetrahedron.center_x = p0x + k * ((r2y * r3z - r3y * r2z) * s1 - (r1y * r3z - r3y * r1z) * s2 + (r1y * r2z - r2y * r1z) * s3);
	r_tetrahedron.center_y = p0y + k * (-(r2x * r3z - r3x * r2z) * s1 + (r1x * r3z - r3x * r1z) * s2 - (r1x * r2z - r2x * r1z) * s3);
	r_tetrahedron.center_z = p0z + k * ((r2x * r3y - r3x * r2y) * s1 - (r1x * r3y - r3x * r1y) * s2 + (r1x * r2y - r2x * r1y) * s3);

	const Fixed128 dx = r_tetrahedron.center_x - p0x;
	const Fixed128 dy = r_tetrahedron.center_y - p0y;
	const Fixed128 dz = r_tetrahedron.center_z - p0z;
	r_tetrahedron.radius_squared = dx * dx + dy * dy + dz * dz;
}

bool sphere_contains(const Tetrahedron &p_tetrahedron, const Vector3 &p_point) {
	const Fixed128 dx = p_tetrahedron.center_x - Fixed128(p_point.x);
	const Fixed128 dy = p_tetrahedron.center_y - Fixed128(p_point.y);
	const Fixed128 dz = p_tetrahedron.center_z - Fixed128(p_point.z);
	// Points on the sphere, within rounding, do not split it.
	return dx * dx + dy * dy + dz * dz < p_tetrahedron.radius_squared - Fixed128(1e-10);
}

bool is_flat_tetrahedron(const Vector3 *p_points, const Tetrahedron &p_tetrahedron) {
	for (uint32_t i = 0; i < 4; i++) {
		const Vector3 &p = p_points[p_tetrahedron.vertices[i]];
		const Vector3 &q = p_points[p_tetrahedron.vertices[i ^ 2]];
		const Vector3 &r = p_points[p_tetrahedron.vertices[(i + 1) % 4]];
		const Vector3 &s = p_points[p_tetrahedron.vertices[(i + 3) % 4]];

		const Vector3 n = ((p - q).cross(p - r)).normalized();
		if (std::abs((double)(n.dot(s) - n.dot(p))) < 0.001) {
			return true;
		}
	}
	return false;
}

void register_in_cell(List<Tetrahedron *> *p_grid, Tetrahedron *p_tetrahedron, const Vector3i &p_cell) {
	List<Tetrahedron *> &cell = p_grid[(p_cell.x * ACC_GRID_SIZE + p_cell.y) * ACC_GRID_SIZE + p_cell.z];
	GridCellRef ref;
	ref.cell = p_cell;
	ref.entry = cell.push_back(p_tetrahedron);
	p_tetrahedron->grid_cells.push_back(ref);
}

} // namespace

Vector<DelaunayTetrahedralizer::OutputTetrahedron> DelaunayTetrahedralizer::tetrahedralize(const Vector<Vector3> &p_points) {
	const uint32_t point_count = p_points.size();
	const Vector3 *source = p_points.ptr();

	LocalVector<Vector3> points;
	points.resize(point_count + 4);

	AABB rect;
	for (uint32_t i = 0; i < point_count; i++) {
		if (i == 0) {
			rect.position = source[i];
		} else {
			rect.expand_to(source[i]);
		}
	}

	float longest_axis = rect.size[rect.get_longest_axis_index()];
	Vector3 proportions(longest_axis / rect.size.x, longest_axis / rect.size.y, longest_axis / rect.size.z);

	// Quantized into the unit cube, so that the fixed-point spheres have the
	// same precision whatever the input's scale.
	for (uint32_t i = 0; i < point_count; i++) {
		const Vector3 normalized = (source[i] - rect.position) / longest_axis;
		const Vector3i quantized = truncate_to_int(normalized * 65536.0f);
		points[i] = Vector3(quantized) * (1.0f / 65536.0f);
	}

	const Vector3 center(0.5f, 0.5f, 0.5f);
	const float spread = (float)(1.4142135623730951 * 100.0);
	points[point_count + 0] = center + Vector3(0, 1, 0) * spread;
	points[point_count + 1] = center + Vector3(0, -1, 1) * spread;
	points[point_count + 2] = center + Vector3(1, -1, -1) * spread;
	points[point_count + 3] = center + Vector3(-1, -1, -1) * spread;

	List<Tetrahedron *> tetrahedrons;
	static_assert(sizeof(List<Tetrahedron *>) <= 16, "the grid lives on the stack");
	List<Tetrahedron *> acceleration_grid[ACC_GRID_SIZE * ACC_GRID_SIZE * ACC_GRID_SIZE];

	Tetrahedron *root = memnew(Tetrahedron(point_count + 0, point_count + 1, point_count + 2, point_count + 3));
	root->list_entry = tetrahedrons.push_back(root);
	for (int x = 0; x < ACC_GRID_SIZE; x++) {
		for (int y = 0; y < ACC_GRID_SIZE; y++) {
			for (int z = 0; z < ACC_GRID_SIZE; z++) {
				register_in_cell(acceleration_grid, root, Vector3i(x, y, z));
			}
		}
	}
	compute_circumsphere(points.ptr(), *root);

	LocalVector<Face> faces;
	AHashMap<Face, uint32_t, FaceHasher, FaceComparator> face_table;

	for (uint32_t i = 0; i < point_count; i++) {
		bool duplicate = false;
		for (uint32_t j = i + 1; j < point_count; j++) {
			if (points[i] == points[j]) {
				duplicate = true;
				break;
			}
		}
		if (duplicate) {
			continue;
		}

		const Vector3i cell = clamp_cell(truncate_to_int(points[i] * proportions * (float)ACC_GRID_SIZE));
		List<Tetrahedron *> &cell_list = acceleration_grid[(cell.x * ACC_GRID_SIZE + cell.y) * ACC_GRID_SIZE + cell.z];

		List<Tetrahedron *>::Element *E = cell_list.front();
		while (E) {
			List<Tetrahedron *>::Element *N = E->next();
			Tetrahedron *T = E->get();
			if (sphere_contains(*T, points[i])) {
				static const uint32_t face_order[4][3] = { { 0, 1, 2 }, { 0, 1, 3 }, { 0, 2, 3 }, { 1, 2, 3 } };
				for (uint32_t k = 0; k < 4; k++) {
					const Face f(T->vertices[face_order[k][0]], T->vertices[face_order[k][1]], T->vertices[face_order[k][2]]);
					uint32_t *existing = face_table.getptr(f);
					if (existing) {
						faces[*existing].shared = true;
					} else {
						face_table.insert(f, faces.size());
						faces.push_back(f);
					}
				}

				tetrahedrons.erase(T->list_entry);
				for (const GridCellRef &ref : T->grid_cells) {
					acceleration_grid[(ref.cell.x * ACC_GRID_SIZE + ref.cell.y) * ACC_GRID_SIZE + ref.cell.z].erase(ref.entry);
				}
				memdelete(T);
			}
			E = N;
		}

		for (const Face &f : faces) {
			if (f.shared) {
				continue;
			}
			Tetrahedron *new_t = memnew(Tetrahedron(f.vertices[0], f.vertices[1], f.vertices[2], i));
			compute_circumsphere(points.ptr(), *new_t);
			new_t->list_entry = tetrahedrons.push_back(new_t);

			const Vector3 sphere_center((float)new_t->center_x.to_double(), (float)new_t->center_y.to_double(), (float)new_t->center_z.to_double());
			const float radius = (float)(std::sqrt(new_t->radius_squared.to_double()) + 0.0001);
			const Vector3 extents(radius, radius, radius);
			const Vector3i from = clamp_cell(truncate_to_int((sphere_center - extents) * proportions * (float)ACC_GRID_SIZE));
			const Vector3i to = clamp_cell(truncate_to_int((sphere_center + extents) * proportions * (float)ACC_GRID_SIZE));

			for (int32_t x = from.x; x <= to.x; x++) {
				for (int32_t y = from.y; y <= to.y; y++) {
					for (int32_t z = from.z; z <= to.z; z++) {
						register_in_cell(acceleration_grid, new_t, Vector3i(x, y, z));
					}
				}
			}
		}

		faces.clear();
		face_table.clear();
	}

	Vector<OutputTetrahedron> ret;
	ret.resize(tetrahedrons.size());
	uint32_t kept = 0;
	for (List<Tetrahedron *>::Element *E = tetrahedrons.front(); E; E = E->next()) {
		Tetrahedron *T = E->get();
		bool invalid = false;
		for (uint32_t k = 0; k < 4; k++) {
			if (T->vertices[k] >= point_count) {
				invalid = true;
				break;
			}
		}
		if (!invalid && !is_flat_tetrahedron(source, *T)) {
			OutputTetrahedron &out = ret.write[kept++];
			for (uint32_t k = 0; k < 4; k++) {
				out.vertices[k] = T->vertices[k];
			}
		}
		memdelete(T);
	}
	ret.resize(kept);

	for (List<Tetrahedron *> &cell : acceleration_grid) {
		cell.clear();
	}

	return ret;
}
