// Comparing a screenshot with its stored reference. Mesa's software
// renderer repeats itself bit for bit on one machine, but rounding in
// blending and text can move a channel by a step or two between builds and
// versions; a layout change moves whole widgets. So a pixel counts as
// different only when a channel is off by more than a tolerance, and a
// picture fails only when more than a small share of its pixels differ.
#pragma once

#include <string>

#include "window/xvfb_session.h"

namespace window_testing {

struct PictureTolerance {
    int channel = 16;              // a channel may be off by this much
    double differingShare = 0.002; // share of the pixels that may differ
};

struct PictureDifference {
    bool sameSize = true;
    long long differing = 0;  // pixels with a channel beyond the tolerance
    long long total = 0;
    // Bounding box of the differing pixels, y down from the top; empty when none.
    int left = 0, top = 0, right = -1, bottom = -1;
    Image diff;  // the reference dimmed, differing pixels in magenta

    bool Within(const PictureTolerance& t) const {
        return sameSize && static_cast<double>(differing) <= t.differingShare * static_cast<double>(total);
    }
    std::string Describe() const;
};

PictureDifference ComparePictures(const Image& actual, const Image& reference, const PictureTolerance& t);
bool SavePng(const std::string& path, const Image& image);

}  // namespace window_testing
