// AStar3D path queries on a grid graph of about 100,000 points, against a
// plain Dijkstra search over adjacency lists with the same positions and
// costs: the search a program would write without a pathfinder.

#include "core/math/a_star.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int SIDE = 317; // 317 * 317 = 100,489 points.
constexpr int POINTS = SIDE * SIDE;
constexpr int QUERIES = 16;

struct Grid {
	std::vector<Vector3> positions;
	// Neighbours of point i: adjacency[offsets[i]] .. adjacency[offsets[i + 1]].
	std::vector<int> offsets;
	std::vector<int> adjacency;
	std::vector<std::pair<int, int>> queries;

	Grid() {
		positions.resize(POINTS);
		for (int z = 0; z < SIDE; z++) {
			for (int x = 0; x < SIDE; x++) {
				positions[z * SIDE + x] = Vector3(real_t(x), 0, real_t(z));
			}
		}
		offsets.push_back(0);
		for (int i = 0; i < POINTS; i++) {
			const int x = i % SIDE;
			const int z = i / SIDE;
			if (x > 0) {
				adjacency.push_back(i - 1);
			}
			if (x < SIDE - 1) {
				adjacency.push_back(i + 1);
			}
			if (z > 0) {
				adjacency.push_back(i - SIDE);
			}
			if (z < SIDE - 1) {
				adjacency.push_back(i + SIDE);
			}
			offsets.push_back(int(adjacency.size()));
		}

		std::mt19937 rng(12345);
		std::uniform_int_distribution<int> pick(0, POINTS - 1);
		for (int q = 0; q < QUERIES; q++) {
			queries.emplace_back(pick(rng), pick(rng));
		}
	}
};

// The engine's graph of the grid. Made per run rather than kept in a static,
// so that it is freed before the object registry is torn down at exit.
Ref<AStar3D> make_astar(const Grid &p_grid) {
	Ref<AStar3D> astar;
	astar.instantiate();
	astar->reserve_space(POINTS);
	for (int i = 0; i < POINTS; i++) {
		astar->add_point(i, p_grid.positions[i]);
	}
	for (int i = 0; i < POINTS; i++) {
		for (int k = p_grid.offsets[i]; k < p_grid.offsets[i + 1]; k++) {
			if (p_grid.adjacency[k] > i) {
				astar->connect_points(i, p_grid.adjacency[k]);
			}
		}
	}
	return astar;
}

Grid &grid() {
	static Grid instance;
	return instance;
}

// Dijkstra from one point to another; returns the number of points of the
// path, as get_id_path's size would be.
int dijkstra_path_length(const Grid &p_grid, int p_from, int p_to, std::vector<double> &r_dist, std::vector<int> &r_prev) {
	std::fill(r_dist.begin(), r_dist.end(), std::numeric_limits<double>::infinity());
	std::fill(r_prev.begin(), r_prev.end(), -1);
	using Entry = std::pair<double, int>;
	std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
	r_dist[p_from] = 0;
	open.emplace(0.0, p_from);
	while (!open.empty()) {
		const auto [d, i] = open.top();
		open.pop();
		if (d > r_dist[i]) {
			continue;
		}
		if (i == p_to) {
			break;
		}
		for (int k = p_grid.offsets[i]; k < p_grid.offsets[i + 1]; k++) {
			const int j = p_grid.adjacency[k];
			const double nd = d + double(p_grid.positions[i].distance_to(p_grid.positions[j]));
			if (nd < r_dist[j]) {
				r_dist[j] = nd;
				r_prev[j] = i;
				open.emplace(nd, j);
			}
		}
	}
	int length = 0;
	for (int i = p_to; i != -1; i = r_prev[i]) {
		length++;
		if (i == p_from) {
			break;
		}
	}
	return length;
}

void path_engine(benchmark::State &state) {
	Grid &g = grid();
	const Ref<AStar3D> astar = make_astar(g);
	int q = 0;
	for (auto _ : state) {
		const auto [from, to] = g.queries[q];
		q = (q + 1) % QUERIES;
		Vector<int64_t> path = astar->get_id_path(from, to);
		benchmark::DoNotOptimize(path.ptr());
	}
}

void path_anchor(benchmark::State &state) {
	Grid &g = grid();
	std::vector<double> dist(POINTS);
	std::vector<int> prev(POINTS);
	int q = 0;
	for (auto _ : state) {
		const auto [from, to] = g.queries[q];
		q = (q + 1) % QUERIES;
		int length = dijkstra_path_length(g, from, to, dist, prev);
		benchmark::DoNotOptimize(length);
	}
}

} // namespace

BENCHMARK(path_engine)->Name("AStar3D/grid_path/engine");
BENCHMARK(path_anchor)->Name("AStar3D/grid_path/anchor");
