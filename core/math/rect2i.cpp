#include "core/math/rect2i.h"

#include "core/string/ustring.h"

Rect2i::operator String() const {
	return "[P: " + position.operator String() + ", S: " + size.operator String() + "]";
}

Rect2i::operator Rect2() const {
	return Rect2(Vector2(position), Vector2(size));
}
