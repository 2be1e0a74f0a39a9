/*
 * Holds the one helper of the state record, which clamps the repair rate into its allowed range.
 */
#include "model/model_state.h"

namespace velmira {

double ClampRepairSpeed(double repair_speed)
{
    if (repair_speed > kMaxRepairSpeed) return kMaxRepairSpeed;
    if (repair_speed < kMinRepairSpeed) return kMinRepairSpeed;
    return repair_speed;
}

}  // namespace velmira
