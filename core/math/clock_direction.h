#pragma once

// The turning sense of a sequence of points, as the scripts see it among the
// global constants.
enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};
