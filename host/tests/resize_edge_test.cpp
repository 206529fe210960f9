/*
 * Checks resize_edge_at point by point in one window size: points in the band give the edge or
 * corner they belong to, and points further in give nullopt.
 */
#include "core/resize_edge.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tz {
namespace {

TEST(ResizeEdge, TheBandAlongEachEdgeAndCornerResizesAndTheInsideDoesNot) {
    struct Case {
        int x, y;
        std::optional<ResizeEdge> edge;
    };
    // A 350 x 180 window with a 5 pixel band.
    const std::vector<Case> cases{
        {0, 0, ResizeEdge::north_west},   {349, 0, ResizeEdge::north_east},
        {0, 179, ResizeEdge::south_west}, {349, 179, ResizeEdge::south_east},
        {100, 0, ResizeEdge::north},      {100, 4, ResizeEdge::north},
        {100, 175, ResizeEdge::south},    {0, 90, ResizeEdge::west},
        {4, 90, ResizeEdge::west},        {345, 90, ResizeEdge::east},
        {5, 5, std::nullopt},             {344, 174, std::nullopt},
        {100, 90, std::nullopt},          {-1, 90, ResizeEdge::west},
    };
    // Both sides of the band's limit are covered: x 4 is still west, x 345 already east, while 5
    // and 344 are inside. Even x -1 counts as west.
    for (const auto& c : cases) {
        EXPECT_EQ(resize_edge_at(c.x, c.y, 350, 180, resize_border), c.edge) << c.x << ", " << c.y;
    }
}

}  // namespace
}  // namespace tz
