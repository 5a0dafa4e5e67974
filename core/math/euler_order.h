#pragma once

// Order in which three elementary rotations are combined into one: "ABC"
// is the matrix product A * B * C, so C acts on a vector first. The values
// are those the scripts see as global constants.
enum EulerOrder {
	EULER_ORDER_XYZ,
	EULER_ORDER_XZY,
	EULER_ORDER_YXZ,
	EULER_ORDER_YZX,
	EULER_ORDER_ZXY,
	EULER_ORDER_ZYX,
};
