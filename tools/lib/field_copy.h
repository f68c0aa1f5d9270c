// The anchor that the speed figures are set beside: a memcpy of the 640x460
// play field, timed in the same run. Used by orbels-sim --bench and the benchmarks.
#pragma once

// The median of batches of play-field copies between buffers of their own,
// so nothing the game draws into is touched.
double fieldCopySeconds();
