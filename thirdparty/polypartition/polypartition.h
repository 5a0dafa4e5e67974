#pragma once

// Convex partition of polygons with holes (Hertel-Mehlhorn over an
// ear-clipping triangulation), with the interface of the polypartition
// library as the engine's 2D geometry calls it. Only the parts the engine
// uses are provided. Standalone: includes no engine header.

#include <list>
#include <vector>

typedef double tppl_float;

enum TPPLOrientation {
	TPPL_ORIENTATION_CW = -1,
	TPPL_ORIENTATION_NONE = 0,
	TPPL_ORIENTATION_CCW = 1,
};

struct TPPLPoint {
	tppl_float x = 0;
	tppl_float y = 0;
	int id = 0;

	TPPLPoint operator+(const TPPLPoint &p_p) const { return TPPLPoint{ x + p_p.x, y + p_p.y, id }; }
	TPPLPoint operator-(const TPPLPoint &p_p) const { return TPPLPoint{ x - p_p.x, y - p_p.y, id }; }
	TPPLPoint operator*(tppl_float p_f) const { return TPPLPoint{ x * p_f, y * p_f, id }; }
	TPPLPoint operator/(tppl_float p_f) const { return TPPLPoint{ x / p_f, y / p_f, id }; }
	// Positions only: the id is a caller's tag.
	bool operator==(const TPPLPoint &p_p) const { return x == p_p.x && y == p_p.y; }
	bool operator!=(const TPPLPoint &p_p) const { return !(*this == p_p); }
};

class TPPLPoly {
	std::vector<TPPLPoint> points;
	bool hole = false;

public:
	TPPLPoly() = default;

	void Clear();
	// Resizes to n default points and clears the hole flag.
	void Init(long p_numpoints);
	// A triangle.
	void Triangle(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3);

	long GetNumPoints() const { return (long)points.size(); }
	bool IsHole() const { return hole; }
	void SetHole(bool p_hole) { hole = p_hole; }
	bool Valid() const { return points.size() >= 3; }

	TPPLPoint &GetPoint(long p_i) { return points[p_i]; }
	const TPPLPoint &GetPoint(long p_i) const { return points[p_i]; }
	TPPLPoint &operator[](long p_i) { return points[p_i]; }
	const TPPLPoint &operator[](long p_i) const { return points[p_i]; }

	// Counter-clockwise means positive area with y up; a polygon without area
	// has no orientation.
	TPPLOrientation GetOrientation() const;
	// Reverses the points when the polygon has the other orientation; a
	// polygon without orientation is left as it is.
	void SetOrientation(TPPLOrientation p_orientation);
	void Invert();
};

typedef std::list<TPPLPoly> TPPLPolyList;

class TPPLPartition {
	struct EarVertex {
		bool active = false;
		bool convex = false;
		bool ear = false;
		TPPLPoint p;
		tppl_float sharpness = 0;
		long previous = 0;
		long next = 0;
	};

	static bool is_convex(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3);
	static bool is_reflex(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3);
	static bool is_inside(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3, const TPPLPoint &p_p);
	static bool in_cone(const TPPLPoint &p_p1, const TPPLPoint &p_p2, const TPPLPoint &p_p3, const TPPLPoint &p_p);
	static bool segments_cross(const TPPLPoint &p_p11, const TPPLPoint &p_p12, const TPPLPoint &p_p21, const TPPLPoint &p_p22);
	static void update_ear_vertex(std::vector<EarVertex> &r_vertices, long p_index);

public:
	// Joins every hole (clockwise, marked as hole) to the counter-clockwise
	// polygon around it through a two-way bridge, so that the result holds
	// no holes. Returns 1 on success, 0 when some hole cannot be bridged.
	int RemoveHoles(TPPLPolyList *p_inpolys, TPPLPolyList *p_outpolys);

	// Ear clipping of one counter-clockwise polygon without holes. Returns 1
	// on success, 0 when the polygon is invalid or no ear can be found.
	int Triangulate_EC(TPPLPoly *p_poly, TPPLPolyList *p_triangles);
	int Triangulate_EC(TPPLPolyList *p_inpolys, TPPLPolyList *p_triangles);

	// Hertel-Mehlhorn: triangulates, then removes every diagonal whose removal
	// keeps both of its end corners convex. At most four times the minimal
	// number of parts. Returns 1 on success, 0 on failure; the parts found
	// until a failure stay in p_parts.
	int ConvexPartition_HM(TPPLPoly *p_poly, TPPLPolyList *p_parts);
	// The same over a list of counter-clockwise polygons and clockwise holes.
	int ConvexPartition_HM(TPPLPolyList *p_inpolys, TPPLPolyList *p_parts);
};
