#pragma once

#include "sim/sim_interface.h"

namespace zibble {

// A pellet of the stub simulation: id, centre, value and colour, nothing more.
using StubPellet = PelletRecord;

}  // namespace zibble
