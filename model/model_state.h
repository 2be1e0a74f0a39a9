// The record a main window owns for its whole life: the run parameters, the
// results of the last run and the fixed-size working tables a run fills. Plain
// data; a default-constructed ModelState holds the start-up values.
#pragma once

#include <cstdint>

#include "model/network.h"

namespace velmira {

// A table of paths: each row lists one path's nodes from start to end followed
// by -1 (a ten-node path fills its row); after the paths comes a row whose slot 0
// is -1, so the table holds at most kMaxPaths paths.
struct PathTable {
    int32_t row[kPathRows][kNodeCount];

    int32_t* operator[](int32_t r) { return row[r]; }
    const int32_t* operator[](int32_t r) const { return row[r]; }
};

constexpr double kMinRepairSpeed = 0.0001;
constexpr double kMaxRepairSpeed = 0.005;

struct ModelState {
    int32_t jstart = 0;
    int32_t jend = 8;
    int32_t nbars = 20;
    int32_t ntests = 6000;
    double repair_speed = 0.0007;
    double Tc = 0.0;
    double Tmax = 0.0;
    double Tmin = 0.0;
    double Trep = 0.0;
    double Kr = 0.0;
    double total_rate = 0.0;
    uint8_t recovery = 0;
    int32_t node_used[kNodeCount] = {};
    int32_t link_taken[kNodeCount][kNodeCount] = {};
    int32_t work_connectivity[kNodeCount][kNodeCount] = {};
    PathTable path_table = {};
    PathTable path_backup = {};
    double histogram[kHeightCount] = {};  // the heights of the bars
};

// Keeps the repair rate between kMinRepairSpeed and kMaxRepairSpeed: above the
// maximum becomes the maximum, otherwise below the minimum becomes the minimum.
// Both tests are strict, so the bounds themselves stay; NaN is left as it is.
double ClampRepairSpeed(double repair_speed);

}  // namespace velmira
