// The application's version as the about box shows it: the version people read and the build
// number that counts every release build.
#pragma once

inline constexpr char kVersionFull[] = "0.1";
inline constexpr char kVersionBuild[] = "1";
