#pragma once

// Copies one named component from one math value into a copy of another of
// the same type. The editor uses it when several objects are edited together
// and only one component of a shared property changes: each keeps its own
// values for the other components.
//
// The names are case-sensitive and depend on the type; a name the type does
// not have returns the target unchanged, without a report.

class String;
struct AABB;
struct Basis;
struct Plane;
struct Projection;
struct Quaternion;
struct Rect2;
struct Rect2i;
struct Transform2D;
struct Transform3D;
struct Vector2;
struct Vector2i;
struct Vector3;
struct Vector3i;
struct Vector4;
struct Vector4i;

// "x", "y".
Vector2 fieldwise_assign(const Vector2 &p_target, const Vector2 &p_source, const String &p_field);
Vector2i fieldwise_assign(const Vector2i &p_target, const Vector2i &p_source, const String &p_field);
// "x", "y" of the position, "w", "h" of the size.
Rect2 fieldwise_assign(const Rect2 &p_target, const Rect2 &p_source, const String &p_field);
Rect2i fieldwise_assign(const Rect2i &p_target, const Rect2i &p_source, const String &p_field);
// "x", "y", "z".
Vector3 fieldwise_assign(const Vector3 &p_target, const Vector3 &p_source, const String &p_field);
Vector3i fieldwise_assign(const Vector3i &p_target, const Vector3i &p_source, const String &p_field);
// "xx", "xy" of the x column, "yx", "yy" of the y column, "ox", "oy" of the origin.
Transform2D fieldwise_assign(const Transform2D &p_target, const Transform2D &p_source, const String &p_field);
// "x", "y", "z", "w".
Vector4 fieldwise_assign(const Vector4 &p_target, const Vector4 &p_source, const String &p_field);
Vector4i fieldwise_assign(const Vector4i &p_target, const Vector4i &p_source, const String &p_field);
// "x", "y", "z" of the normal, "d".
Plane fieldwise_assign(const Plane &p_target, const Plane &p_source, const String &p_field);
// "x", "y", "z", "w".
Quaternion fieldwise_assign(const Quaternion &p_target, const Quaternion &p_source, const String &p_field);
// "px", "py", "pz" of the position, "sx", "sy", "sz" of the size.
AABB fieldwise_assign(const AABB &p_target, const AABB &p_source, const String &p_field);
// "xx" to "zz": the nine elements row by row, as the basis stores them.
Basis fieldwise_assign(const Basis &p_target, const Basis &p_source, const String &p_field);
// The nine basis names, then "xo", "yo", "zo" of the origin.
Transform3D fieldwise_assign(const Transform3D &p_target, const Transform3D &p_source, const String &p_field);
// Column by column: "xx", "xy", "xz", "xw", then "yx" ... "yw", "zx" ... "zw",
// and "xo", "yo", "zo", "wo" for the fourth.
Projection fieldwise_assign(const Projection &p_target, const Projection &p_source, const String &p_field);
