// Thread priorities, where the system has them.
#pragma once

namespace platform {

// The calling thread (and the threads it starts, which inherit this) gives
// way to the others: for work in the background of the frames. Does nothing
// where the system has no per-thread priority.
void LowerThisThreadPriority();

}  // namespace platform
