// How a write on one of the facade's threads turns whatever its job throws into the error the
// delegate receives: nothing may leave the thread, whatever its type.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "MarlDVD.h"
#include "jx.h"

namespace marldvd_detail {

inline constexpr const char* kUnknownFailure = "Unknown error";

inline DVDError errorFor(int code, const std::string& message) {
    DVDError error;
    error.domain = DVDError::kDomain;
    error.code = code;
    error.userInfo[DVDError::kErrorKey] = message;
    return error;
}

// Runs the job; none when it returns, else the error with the code and the failure's text.
template <typename Job> std::optional<DVDError> failureOf(int code, Job&& job) {
    try {
        job();
        return std::nullopt;
    } catch (const JXException& error) {
        return errorFor(code, error.what());
    } catch (const std::exception& error) {
        return errorFor(code, error.what());
    } catch (...) {
        return errorFor(code, kUnknownFailure);
    }
}

} // namespace marldvd_detail
