// Transform3D and Basis against plain C++ structs of the same floats doing
// the same arithmetic: composing transforms, inverting them, and slerping
// bases.

#include "core/math/transform_3d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

struct PlainTransform {
	float m[3][3];
	float o[3];
};

PlainTransform plain_multiply(const PlainTransform &p_a, const PlainTransform &p_b) {
	PlainTransform r;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			r.m[i][j] = p_a.m[i][0] * p_b.m[0][j] + p_a.m[i][1] * p_b.m[1][j] + p_a.m[i][2] * p_b.m[2][j];
		}
		r.o[i] = p_a.m[i][0] * p_b.o[0] + p_a.m[i][1] * p_b.o[1] + p_a.m[i][2] * p_b.o[2] + p_a.o[i];
	}
	return r;
}

PlainTransform plain_affine_inverse(const PlainTransform &p_t) {
	const float(&m)[3][3] = p_t.m;
	const float co0 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
	const float co1 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
	const float co2 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
	const float det = m[0][0] * co0 + m[0][1] * co1 + m[0][2] * co2;
	PlainTransform r = p_t;
	if (det == 0) {
		return r;
	}
	const float s = 1.0f / det;
	r.m[0][0] = co0 * s;
	r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s;
	r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s;
	r.m[1][0] = co1 * s;
	r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s;
	r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s;
	r.m[2][0] = co2 * s;
	r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s;
	r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s;
	for (int i = 0; i < 3; i++) {
		r.o[i] = -(r.m[i][0] * p_t.o[0] + r.m[i][1] * p_t.o[1] + r.m[i][2] * p_t.o[2]);
	}
	return r;
}

struct PlainQuat {
	float x, y, z, w;
};

PlainQuat plain_to_quat(const float (&m)[3][3]) {
	float q[4];
	const float trace = m[0][0] + m[1][1] + m[2][2];
	if (trace > 0) {
		float s = std::sqrt(trace + 1.0f);
		q[3] = s * 0.5f;
		s = 0.5f / s;
		q[0] = (m[2][1] - m[1][2]) * s;
		q[1] = (m[0][2] - m[2][0]) * s;
		q[2] = (m[1][0] - m[0][1]) * s;
	} else {
		const int i = m[0][0] < m[1][1] ? (m[1][1] < m[2][2] ? 2 : 1) : (m[0][0] < m[2][2] ? 2 : 0);
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;
		float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
		q[i] = s * 0.5f;
		s = 0.5f / s;
		q[3] = (m[k][j] - m[j][k]) * s;
		q[j] = (m[j][i] + m[i][j]) * s;
		q[k] = (m[k][i] + m[i][k]) * s;
	}
	return { q[0], q[1], q[2], q[3] };
}

// The anchor assumes rotation matrices, as the benchmark's inputs are.
void plain_slerp(const float (&a)[3][3], const float (&b)[3][3], float p_weight, float (&r)[3][3]) {
	const PlainQuat qa = plain_to_quat(a);
	PlainQuat qb = plain_to_quat(b);
	float cosom = qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w;
	if (cosom < 0) {
		cosom = -cosom;
		qb = { -qb.x, -qb.y, -qb.z, -qb.w };
	}
	float scale0, scale1;
	if (1 - cosom > 0.00001f) {
		const float omega = std::acos(cosom);
		const float sinom = std::sin(omega);
		scale0 = (float)(std::sin((1.0 - p_weight) * omega) / sinom);
		scale1 = std::sin(p_weight * omega) / sinom;
	} else {
		scale0 = 1 - p_weight;
		scale1 = p_weight;
	}
	const float x = scale0 * qa.x + scale1 * qb.x;
	const float y = scale0 * qa.y + scale1 * qb.y;
	const float z = scale0 * qa.z + scale1 * qb.z;
	const float w = scale0 * qa.w + scale1 * qb.w;
	const float s = 2.0f / (x * x + y * y + z * z + w * w);
	const float xs = x * s, ys = y * s, zs = z * s;
	const float wx = w * xs, wy = w * ys, wz = w * zs;
	const float xx = x * xs, xy = x * ys, xz = x * zs;
	const float yy = y * ys, yz = y * zs, zz = z * zs;
	r[0][0] = 1 - (yy + zz);
	r[0][1] = xy - wz;
	r[0][2] = xz + wy;
	r[1][0] = xy + wz;
	r[1][1] = 1 - (xx + zz);
	r[1][2] = yz - wx;
	r[2][0] = xz - wy;
	r[2][1] = yz + wx;
	r[2][2] = 1 - (xx + yy);
	for (int i = 0; i < 3; i++) {
		const float la = std::sqrt(a[i][0] * a[i][0] + a[i][1] * a[i][1] + a[i][2] * a[i][2]);
		const float lb = std::sqrt(b[i][0] * b[i][0] + b[i][1] * b[i][1] + b[i][2] * b[i][2]);
		const float l = la + (lb - la) * p_weight;
		r[i][0] *= l;
		r[i][1] *= l;
		r[i][2] *= l;
	}
}

const int COUNT = 256;

// Rotated, scaled and moved transforms; the same values in both forms.
std::vector<Transform3D> engine_transforms(bool p_scaled) {
	std::vector<Transform3D> out;
	for (int i = 0; i < COUNT; i++) {
		const float f = (float)i;
		Basis b = Basis::from_euler(Vector3(0.01f * f, 0.37f + 0.02f * f, -0.5f + 0.013f * f));
		if (p_scaled) {
			b.scale_local(Vector3(1.0f + 0.001f * f, 2.0f, 0.5f));
		}
		out.push_back(Transform3D(b, Vector3(f, -0.5f * f, 3.0f)));
	}
	return out;
}

std::vector<PlainTransform> plain_transforms(bool p_scaled) {
	std::vector<PlainTransform> out;
	for (const Transform3D &t : engine_transforms(p_scaled)) {
		PlainTransform p;
		for (int i = 0; i < 3; i++) {
			for (int j = 0; j < 3; j++) {
				p.m[i][j] = t.basis.rows[i][j];
			}
			p.o[i] = t.origin[i];
		}
		out.push_back(p);
	}
	return out;
}

void multiply_engine(benchmark::State &state) {
	const std::vector<Transform3D> ts = engine_transforms(true);
	for (auto _ : state) {
		Transform3D acc;
		for (const Transform3D &t : ts) {
			acc = t * acc;
			acc.origin *= 0.5f;
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void multiply_anchor(benchmark::State &state) {
	const std::vector<PlainTransform> ts = plain_transforms(true);
	for (auto _ : state) {
		PlainTransform acc = { { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }, { 0, 0, 0 } };
		for (const PlainTransform &t : ts) {
			acc = plain_multiply(t, acc);
			acc.o[0] *= 0.5f;
			acc.o[1] *= 0.5f;
			acc.o[2] *= 0.5f;
		}
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void affine_inverse_engine(benchmark::State &state) {
	const std::vector<Transform3D> ts = engine_transforms(true);
	std::vector<Transform3D> out(COUNT);
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			out[i] = ts[i].affine_inverse();
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void affine_inverse_anchor(benchmark::State &state) {
	const std::vector<PlainTransform> ts = plain_transforms(true);
	std::vector<PlainTransform> out(COUNT);
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			out[i] = plain_affine_inverse(ts[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void basis_slerp_engine(benchmark::State &state) {
	const std::vector<Transform3D> ts = engine_transforms(false);
	std::vector<Basis> out(COUNT);
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			out[i] = ts[i].basis.slerp(ts[(i + 7) % COUNT].basis, 0.3f);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void basis_slerp_anchor(benchmark::State &state) {
	const std::vector<PlainTransform> ts = plain_transforms(false);
	std::vector<PlainTransform> out(COUNT);
	for (auto _ : state) {
		for (int i = 0; i < COUNT; i++) {
			plain_slerp(ts[i].m, ts[(i + 7) % COUNT].m, 0.3f, out[i].m);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

} // namespace

BENCHMARK(multiply_engine)->Name("Transform3D/multiply/engine");
BENCHMARK(multiply_anchor)->Name("Transform3D/multiply/anchor");
BENCHMARK(affine_inverse_engine)->Name("Transform3D/affine_inverse/engine");
BENCHMARK(affine_inverse_anchor)->Name("Transform3D/affine_inverse/anchor");
BENCHMARK(basis_slerp_engine)->Name("Basis/slerp/engine");
BENCHMARK(basis_slerp_anchor)->Name("Basis/slerp/anchor");
