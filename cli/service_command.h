// velmira-cli --source: the service a source node gives its consumers on a
// general network. Reads the network, runs the service trials on every core
// (Ctrl+C keeps an unbroken prefix), adds each consumer's exact value with
// --exact, and reports as text or JSON; the exit codes are the general run's.
#pragma once

#include <cstdint>

#include "cli/general_run.h"

namespace velmira {

// o.service_source is set; seed_source gives a fresh seed when none is set.
int RunService(const GeneralOptions& o, uint32_t (*seed_source)());

}  // namespace velmira
