#include "core/math/plane.h"

#include "core/string/ustring.h"

// Below this the planes or the ray are taken as parallel.
static constexpr real_t PLANE_PARALLEL_EPSILON = (real_t)1e-5;

void Plane::normalize() {
	// Non-finite input is reported but still divided through, so it stays
	// non-finite.
	if (unlikely(!normal.is_finite() || !Math::is_finite(d))) {
		WARN_PRINT("Plane cannot be normalized, the distance and the normal should be finite.");
	}
	real_t l = normal.length();
	if (l == 0) {
		*this = Plane(0, 0, 0, 0);
		return;
	}
	normal /= l;
	d /= l;
}

Plane Plane::normalized() const {
	Plane p = *this;
	p.normalize();
	return p;
}

Vector3 Plane::get_any_perpendicular_normal() const {
	static const Vector3 p1 = Vector3(1, 0, 0);
	static const Vector3 p2 = Vector3(0, 1, 0);
	Vector3 p;

	if (Math::abs(normal.dot(p1)) > 0.99f) {
		// The normal is too close to the x axis to use it.
		p = p2;
	} else {
		p = p1;
	}

	p -= normal * normal.dot(p);
	p.normalize();

	return p;
}

bool Plane::intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result) const {
	const Plane &p_plane0 = *this;
	Vector3 normal0 = p_plane0.normal;
	Vector3 normal1 = p_plane1.normal;
	Vector3 normal2 = p_plane2.normal;

	real_t denom = normal0.cross(normal1).dot(normal2);

	if (Math::abs(denom) < PLANE_PARALLEL_EPSILON) {
		return false;
	}

	if (r_result) {
		*r_result = ((normal1.cross(normal2) * p_plane0.d) +
							(normal2.cross(normal0) * p_plane1.d) +
							(normal0.cross(normal1) * p_plane2.d)) /
				denom;
	}

	return true;
}

bool Plane::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *p_intersection) const {
	Vector3 segment = p_dir;
	real_t den = normal.dot(segment);

	if (Math::abs(den) < PLANE_PARALLEL_EPSILON) {
		return false;
	}

	real_t dist = (normal.dot(p_from) - d) / den;

	if (dist > PLANE_PARALLEL_EPSILON) {
		// The plane lies behind the start of the ray.
		return false;
	}

	dist = -dist;
	if (p_intersection) {
		*p_intersection = p_from + segment * dist;
	}

	return true;
}

bool Plane::intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *p_intersection) const {
	Vector3 segment = p_begin - p_end;
	real_t den = normal.dot(segment);

	if (Math::abs(den) < PLANE_PARALLEL_EPSILON) {
		return false;
	}

	real_t dist = (normal.dot(p_begin) - d) / den;

	// A hair of tolerance at both ends, so that an end point lying on the
	// plane still counts.
	if (dist < -PLANE_PARALLEL_EPSILON || dist > (1.0f + PLANE_PARALLEL_EPSILON)) {
		return false;
	}

	dist = -dist;
	if (p_intersection) {
		*p_intersection = p_begin + segment * dist;
	}

	return true;
}

bool Plane::is_equal_approx_any_side(const Plane &p_plane) const {
	return (normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d)) || (normal.is_equal_approx(-p_plane.normal) && Math::is_equal_approx(d, -p_plane.d));
}

bool Plane::is_equal_approx(const Plane &p_plane) const {
	return normal.is_equal_approx(p_plane.normal) && Math::is_equal_approx(d, p_plane.d);
}

bool Plane::is_same(const Plane &p_plane) const {
	return normal.is_same(p_plane.normal) && Math::is_same(d, p_plane.d);
}

bool Plane::is_finite() const {
	return normal.is_finite() && Math::is_finite(d);
}

Plane::operator String() const {
	return "[N: " + normal.operator String() + ", D: " + String::num_real(d, false) + "]";
}
