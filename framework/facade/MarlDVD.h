// Public interface of the DVD framework. The application sees only what is declared here.
#pragma once

namespace marldvd {

// Version of the framework library, for the about box and the log.
const char* frameworkVersion();

} // namespace marldvd
