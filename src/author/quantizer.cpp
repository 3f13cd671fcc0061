// Median cut: the box holding the most weighted squared error is split at the
// weighted median of its widest axis until there are enough boxes; their
// centroids then seed k-means passes over all points.
#include "author/quantizer.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace sprbank {
namespace {

struct Box {
    size_t begin, end;
    double error = 0;  // weighted squared distance to the centroid
    size_t axis = 0;   // axis of greatest spread
    Point3 centroid{};
};

float distance2(const Point3 &a, const Point3 &b) {
    const float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

void measure(Box &box, const std::vector<WeightedPoint> &points) {
    double w = 0;
    std::array<double, 3> sum{}, sum2{};
    for (size_t i = box.begin; i < box.end; ++i) {
        const WeightedPoint &q = points[i];
        w += q.weight;
        for (size_t k = 0; k < 3; ++k) {
            sum[k] += q.weight * q.p[k];
            sum2[k] += q.weight * q.p[k] * q.p[k];
        }
    }
    box.error = 0;
    double widest = -1;
    for (size_t k = 0; k < 3; ++k) {
        const double mean = w > 0 ? sum[k] / w : 0;
        const double var = sum2[k] - mean * sum[k];
        box.centroid[k] = static_cast<float>(mean);
        box.error += var;
        if (var > widest) {
            widest = var;
            box.axis = k;
        }
    }
    if (box.end - box.begin < 2) box.error = 0;  // nothing left to split
}

std::vector<Box> medianCut(std::vector<WeightedPoint> &points, size_t count) {
    std::vector<Box> boxes{{0, points.size()}};
    measure(boxes[0], points);
    while (boxes.size() < count) {
        const auto it = std::max_element(boxes.begin(), boxes.end(),
                                         [](const Box &a, const Box &b) { return a.error < b.error; });
        if (it->error <= 0) break;
        Box box = *it;
        const size_t axis = box.axis;
        const auto first = points.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = points.begin() + static_cast<std::ptrdiff_t>(box.end);
        // Points are distinct colours: ties on the axis are broken by the
        // other two, so the cut does not depend on the standard library's sort.
        const size_t u = (axis + 1) % 3, v = (axis + 2) % 3;
        std::sort(first, last, [axis, u, v](const WeightedPoint &a, const WeightedPoint &b) {
            return std::tie(a.p[axis], a.p[u], a.p[v]) < std::tie(b.p[axis], b.p[u], b.p[v]);
        });
        double total = 0;
        for (size_t i = box.begin; i < box.end; ++i) total += points[i].weight;
        double acc = 0;
        size_t cut = box.begin + 1;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            acc += points[i].weight;
            cut = i + 1;
            if (acc >= total / 2) break;
        }
        Box low{box.begin, cut}, high{cut, box.end};
        measure(low, points);
        measure(high, points);
        *it = low;
        boxes.push_back(high);
    }
    return boxes;
}

}  // namespace

std::vector<Point3> quantize(std::vector<WeightedPoint> points, size_t count, std::span<const Point3> fixed,
                             int passes) {
    if (points.empty() || count == 0) return {};
    std::vector<Point3> centres;
    for (const Box &b : medianCut(points, count)) centres.push_back(b.centroid);

    // k-means: fixed points come first in the search and never move.
    std::vector<Point3> all(fixed.begin(), fixed.end());
    const size_t fixedCount = all.size();
    all.insert(all.end(), centres.begin(), centres.end());
    std::vector<size_t> owner(points.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < points.size(); ++i) {
            float best = std::numeric_limits<float>::max();
            for (size_t c = 0; c < all.size(); ++c) {
                const float d = distance2(points[i].p, all[c]);
                if (d < best) {
                    best = d;
                    owner[i] = c;
                }
            }
        }
        std::vector<std::array<double, 4>> acc(all.size(), {0, 0, 0, 0});
        for (size_t i = 0; i < points.size(); ++i) {
            auto &a = acc[owner[i]];
            for (size_t k = 0; k < 3; ++k) a[k] += points[i].weight * points[i].p[k];
            a[3] += points[i].weight;
        }
        for (size_t c = fixedCount; c < all.size(); ++c)
            if (acc[c][3] > 0)
                for (size_t k = 0; k < 3; ++k) all[c][k] = static_cast<float>(acc[c][k] / acc[c][3]);
    }
    return {all.begin() + static_cast<std::ptrdiff_t>(fixedCount), all.end()};
}

}  // namespace sprbank
