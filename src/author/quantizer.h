// Colour quantizing for shared palettes: median cut, refined by k-means.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace sprbank {

using Point3 = std::array<float, 3>;

struct WeightedPoint {
    Point3 p;
    double weight;
};

// Up to `count` representative points of `points` (squared distance, weighted),
// besides the `fixed` ones, which are never moved but attract points in the
// k-means passes.
std::vector<Point3> quantize(std::vector<WeightedPoint> points, size_t count, std::span<const Point3> fixed,
                             int passes = 6);

}  // namespace sprbank
