#include "core/variant/variant.h"

#include "core/io/ip_address.h"

// Converting between containers goes element by element: each source element
// is viewed as a Variant of its own type and converted by the Variant rule
// for the target element, so a container converts exactly as its elements
// would one at a time. Every pair of source and target container is its own
// instance, so only an Array source looks at element types at run time.

template <typename T>
struct ConvertedElement {
	static _FORCE_INLINE_ T from(const Variant &p_value) { return p_value.operator T(); }
};

template <>
struct ConvertedElement<String> {
	// Every element becomes its text, Strings included as they are.
	static _FORCE_INLINE_ String from(const Variant &p_value) { return p_value.stringify(0); }
};

template <>
struct ConvertedElement<Variant> {
	static _FORCE_INLINE_ const Variant &from(const Variant &p_value) { return p_value; }
};

template <typename D>
struct ContainerTraits;

template <typename T>
struct ContainerTraits<Vector<T>> {
	typedef T Element;
	static _FORCE_INLINE_ int64_t size(const Vector<T> &p_container) { return p_container.size(); }
	static _FORCE_INLINE_ const T &get(const Vector<T> &p_container, int64_t p_index) { return p_container.ptr()[p_index]; }
	static _FORCE_INLINE_ void set(Vector<T> &p_container, int64_t p_index, const T &p_value) { p_container.set(p_index, p_value); }
};

template <>
struct ContainerTraits<Array> {
	typedef Variant Element;
	static _FORCE_INLINE_ int64_t size(const Array &p_container) { return p_container.size(); }
	static _FORCE_INLINE_ const Variant &get(const Array &p_container, int64_t p_index) { return p_container.get((int)p_index); }
	static _FORCE_INLINE_ void set(Array &p_container, int64_t p_index, const Variant &p_value) { p_container.set((int)p_index, p_value); }
};

// A source element as a Variant of its own type: an Array element is one
// already; a packed element is wrapped in a temporary on the stack.
static _FORCE_INLINE_ const Variant &_as_variant(const Variant &p_element) {
	return p_element;
}
template <typename T>
static _FORCE_INLINE_ Variant _as_variant(const T &p_element) {
	return Variant(p_element);
}

template <typename D, typename S>
D convert_elements(const S &p_source) {
	typedef ContainerTraits<D> Dst;
	typedef ContainerTraits<S> Src;

	const int64_t count = Src::size(p_source);
	D result;
	// A failed resize leaves the result empty; every store below then fails
	// its index check and the result stays empty.
	result.resize(count);
	for (int64_t i = 0; i < count; i++) {
		const auto &element = _as_variant(Src::get(p_source, i));
		Dst::set(result, i, ConvertedElement<typename Dst::Element>::from(element));
	}
	return result;
}

template <typename D>
static D _convert_packed_source(const Variant &p_variant) {
	// The local copies hold their own reference on the source for the whole
	// walk, so a writer elsewhere copies before it changes anything.
	switch (p_variant.get_type()) {
		case Variant::ARRAY:
			return convert_elements<D>(p_variant.operator Array());
		case Variant::PACKED_BYTE_ARRAY:
			return convert_elements<D>(p_variant.operator PackedByteArray());
		case Variant::PACKED_INT32_ARRAY:
			return convert_elements<D>(p_variant.operator PackedInt32Array());
		case Variant::PACKED_INT64_ARRAY:
			return convert_elements<D>(p_variant.operator PackedInt64Array());
		case Variant::PACKED_FLOAT32_ARRAY:
			return convert_elements<D>(p_variant.operator PackedFloat32Array());
		case Variant::PACKED_FLOAT64_ARRAY:
			return convert_elements<D>(p_variant.operator PackedFloat64Array());
		case Variant::PACKED_STRING_ARRAY:
			return convert_elements<D>(p_variant.operator PackedStringArray());
		case Variant::PACKED_VECTOR2_ARRAY:
			return convert_elements<D>(p_variant.operator PackedVector2Array());
		case Variant::PACKED_VECTOR3_ARRAY:
			return convert_elements<D>(p_variant.operator PackedVector3Array());
		case Variant::PACKED_COLOR_ARRAY:
			return convert_elements<D>(p_variant.operator PackedColorArray());
		case Variant::PACKED_VECTOR4_ARRAY:
			return convert_elements<D>(p_variant.operator PackedVector4Array());
		default:
			return D();
	}
}

template <typename T>
Vector<T> packed_array_from_variant(const Variant &p_variant) {
	return _convert_packed_source<Vector<T>>(p_variant);
}

template Vector<uint8_t> packed_array_from_variant<uint8_t>(const Variant &p_variant);
template Vector<int32_t> packed_array_from_variant<int32_t>(const Variant &p_variant);
template Vector<int64_t> packed_array_from_variant<int64_t>(const Variant &p_variant);
template Vector<float> packed_array_from_variant<float>(const Variant &p_variant);
template Vector<double> packed_array_from_variant<double>(const Variant &p_variant);
template Vector<String> packed_array_from_variant<String>(const Variant &p_variant);
template Vector<Vector2> packed_array_from_variant<Vector2>(const Variant &p_variant);
template Vector<Vector3> packed_array_from_variant<Vector3>(const Variant &p_variant);
template Vector<Color> packed_array_from_variant<Color>(const Variant &p_variant);
template Vector<Vector4> packed_array_from_variant<Vector4>(const Variant &p_variant);

Array array_from_variant(const Variant &p_variant) {
	// An Array source gives a new Array of copies here; sharing it is the
	// conversion operator's business.
	return _convert_packed_source<Array>(p_variant);
}

Variant::operator Vector<::RID>() const {
	const Array source = operator Array();
	Vector<::RID> rids;
	rids.resize(source.size());
	::RID *w = rids.ptrw();
	for (int64_t i = 0; i < rids.size(); i++) {
		w[i] = source.get((int)i);
	}
	return rids;
}

Variant::operator Vector<Plane>() const {
	const Array source = operator Array();
	const int count = source.size();
	Vector<Plane> planes;
	if (count == 0 || planes.resize(count) != OK) {
		return Vector<Plane>();
	}
	Plane *w = planes.ptrw();
	for (int i = 0; i < count; i++) {
		const Variant &element = source.get(i);
		w[i] = element.get_type() == PLANE ? element.operator Plane() : Plane();
	}
	return planes;
}

Variant::operator Vector<Variant>() const {
	const Array source = operator Array();
	const int count = source.size();
	Vector<Variant> variants;
	if (count == 0 || variants.resize(count) != OK) {
		return Vector<Variant>();
	}
	Variant *w = variants.ptrw();
	for (int i = 0; i < count; i++) {
		w[i] = source.get(i);
	}
	return variants;
}

Variant::operator Vector<Face3>() const {
	const PackedVector3Array vertices = operator PackedVector3Array();
	// Trailing vertices that do not complete a triangle are left out.
	const int64_t face_count = vertices.size() / 3;
	Vector<Face3> faces;
	if (face_count == 0 || faces.resize(face_count) != OK) {
		return Vector<Face3>();
	}
	const Vector3 *r = vertices.ptr();
	Face3 *w = faces.ptrw();
	for (int64_t i = 0; i < face_count; i++) {
		for (int j = 0; j < 3; j++) {
			w[i].vertex[j] = r[i * 3 + j];
		}
	}
	return faces;
}

Variant::operator Vector<StringName>() const {
	const PackedStringArray strings = operator PackedStringArray();
	const int64_t count = strings.size();
	Vector<StringName> names;
	if (count == 0 || names.resize(count) != OK) {
		return Vector<StringName>();
	}
	const String *r = strings.ptr();
	StringName *w = names.ptrw();
	for (int64_t i = 0; i < count; i++) {
		w[i] = StringName(r[i]);
	}
	return names;
}

Variant::operator IPAddress() const {
	switch (type) {
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY: {
			// Four numbers are the octets of an IPv4 address.
			const PackedInt32Array octets = operator PackedInt32Array();
			if (octets.size() == 4) {
				return IPAddress(octets[0], octets[1], octets[2], octets[3]);
			}
		} break;
		default:
			break;
	}
	return IPAddress(stringify(0));
}
