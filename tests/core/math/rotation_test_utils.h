#pragma once

// Comparisons and report checks shared by the tests of the rotation and 3D
// transform types. The reference values in those tests come from double
// precision formulas written out in the tests themselves.

#include "core/math/basis.h"
#include "core/math/quaternion.h"
#include "core/math/transform_3d.h"
#include "core/string/ustring.h"
#include "tests/test_utils/error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rotation_test {

inline std::string text(const String &p_string) {
	return std::string(p_string.to_utf8().get_data());
}

inline ::testing::AssertionResult near(float p_actual, float p_expected, float p_tolerance = 1e-5f) {
	if (std::fabs(p_actual - p_expected) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << p_actual << " is not near " << p_expected;
}

inline ::testing::AssertionResult near(const Vector3 &p_actual, const Vector3 &p_expected, float p_tolerance = 1e-5f) {
	for (int i = 0; i < 3; i++) {
		if (!(std::fabs(p_actual[i] - p_expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(const Quaternion &p_actual, const Quaternion &p_expected, float p_tolerance = 1e-5f) {
	for (int i = 0; i < 4; i++) {
		if (!(std::fabs(p_actual[i] - p_expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

// The same rotation: q and -q are equal as rotations.
inline ::testing::AssertionResult same_rotation(const Quaternion &p_actual, const Quaternion &p_expected, float p_tolerance = 1e-5f) {
	if (near(p_actual, p_expected, p_tolerance) || near(p_actual, -p_expected, p_tolerance)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not the rotation " << text(p_expected);
}

inline ::testing::AssertionResult near(const Basis &p_actual, const Basis &p_expected, float p_tolerance = 1e-5f) {
	for (int r = 0; r < 3; r++) {
		if (!near(p_actual[r], p_expected[r], p_tolerance)) {
			return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
		}
	}
	return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult near(const Transform3D &p_actual, const Transform3D &p_expected, float p_tolerance = 1e-5f) {
	if (near(p_actual.basis, p_expected.basis, p_tolerance) && near(p_actual.origin, p_expected.origin, p_tolerance)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << text(p_actual) << " is not near " << text(p_expected);
}

// Rotation by an angle about a unit axis, in double precision (Rodrigues),
// as the reference for the engine's single precision rotations.
inline Vector3 rodrigues(const Vector3 &p_v, const Vector3 &p_axis, double p_angle) {
	const double kx = p_axis.x, ky = p_axis.y, kz = p_axis.z;
	const double vx = p_v.x, vy = p_v.y, vz = p_v.z;
	const double c = std::cos(p_angle), s = std::sin(p_angle);
	const double kdotv = kx * vx + ky * vy + kz * vz;
	const double cx = ky * vz - kz * vy, cy = kz * vx - kx * vz, cz = kx * vy - ky * vx;
	return Vector3(
			(float)(vx * c + cx * s + kx * kdotv * (1 - c)),
			(float)(vy * c + cy * s + ky * kdotv * (1 - c)),
			(float)(vz * c + cz * s + kz * kdotv * (1 - c)));
}

// Checks that exactly one report was made, with these texts.
inline ::testing::AssertionResult reported_once(const ErrorCapture &p_cap, const std::string &p_function, const std::string &p_error, const std::string &p_message, int p_type = ERR_HANDLER_ERROR) {
	if (p_cap.reports().size() != 1) {
		::testing::AssertionResult res = ::testing::AssertionFailure() << p_cap.reports().size() << " reports instead of 1";
		for (const ErrorCapture::Report &r : p_cap.reports()) {
			res << "\n  " << r.function << ": " << r.error << " / " << r.message;
		}
		return res;
	}
	const ErrorCapture::Report &r = p_cap.reports()[0];
	if (r.function != p_function || r.error != p_error || r.message != p_message || r.type != p_type || r.editor_notify) {
		return ::testing::AssertionFailure() << "report " << r.function << " [" << r.type << "]: " << r.error << " / " << r.message;
	}
	return ::testing::AssertionSuccess();
}

constexpr float PI = 3.14159265358979f;

} // namespace rotation_test
