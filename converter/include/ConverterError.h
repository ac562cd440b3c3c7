// The converter framework's error: the shape the application gives its own errors, so that it can
// pass a converter's error on unchanged.
#pragma once

#include <map>
#include <string>

// Domain of every error the converter makes.
inline constexpr const char* kConverterErrorDomain = "Converter";
// The key under which an error carries the text shown to the user.
inline constexpr const char* kConverterReasonKey = "reason";
// The key under which an error names the file it is about.
inline constexpr const char* kConverterFileKey = "file";

enum ConverterErrorCode {
    kConverterReadFailed = 1,   // the file cannot be opened or holds no stream
    kConverterNoVideo = 2,      // a picture or conversion was asked of a file without video
    kConverterBadRequest = 3,   // unknown preset, malformed override, no file read yet
    kConverterToolFailed = 4,   // ffmpeg could not be started or ended with an error
    kConverterCancelled = 5,    // cancelConversion, or the converter was destroyed
    kConverterOutputFailed = 6, // the output could not be put in place or is empty
};

struct ConverterError {
    std::string domain = kConverterErrorDomain;
    int code = 0;
    std::map<std::string, std::string> userInfo; // "reason": text for the user; "file": the file

    // The text under "reason", empty when there is none.
    std::string reason() const {
        auto found = userInfo.find(kConverterReasonKey);
        return found == userInfo.end() ? std::string() : found->second;
    }
};
