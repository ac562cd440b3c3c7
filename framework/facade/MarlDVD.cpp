#include "MarlDVD.h"

namespace marldvd {

const char* frameworkVersion() { return "0.1"; }

} // namespace marldvd
