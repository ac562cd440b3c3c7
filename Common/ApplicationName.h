// The application's one name: the support folder, the log file and the settings file are named after
// it, as the bundle name names them on the Mac.
#pragma once

inline constexpr char kApplicationName[] = "Tavlo Pro";
