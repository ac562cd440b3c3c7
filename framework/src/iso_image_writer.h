// Making a DVD-Video ISO image of a written folder with the mkisofs tool.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logging.h"
#include "task_runner.h"

// The progress (0 to 1) that one piece of mkisofs output reports, if it reports one: the six
// characters before the last "% done," are a percentage, read in the C locale. None when the
// marker is missing, has fewer than six characters before it, or those are not a number.
std::optional<double> mkisofsProgress(std::string_view piece);

// Runs mkisofs for the engine. The engine is the tool's callback: it hands every piece of output
// to processOutput and answers shouldAbort from its abort flag.
class ISOImageWriter {
public:
    static constexpr const char* kToolName = "mkisofs";

    // Lines go through the given logging; the progress is written into the given value.
    ISOImageWriter(JXLogging& logging, std::atomic<double>& progress);

    // "-dvd-video", "-V" volume, "-o" image, folder.
    static std::vector<std::string> arguments(const std::string& isoPath, const std::string& folder,
                                              const std::string& volume);

    // Sets the progress to 0, runs mkisofs to its end with the callback fed and polled, and sets
    // the progress to 1.0 however the run ends. Throws JXException with the tool's last output
    // when the tool is missing, cannot start, exits non-zero, is killed, is cancelled or makes
    // no image; whatever it wrote to the image path is then removed.
    void write(const std::string& isoPath, const std::string& folder, const std::string& volume,
               MXTaskCallback& callback);

    // One piece of the tool's output: a progress line moves the progress; any other line is
    // logged and kept as the tool's last output.
    void processOutput(const std::string& piece);

    // The tool's answer to "-dvd-video" alone: shows whether it can be run at all.
    std::string testTool();

    const std::string& lastOutput() const { return recentOutput; }

private:
    std::string failureText(const MXTaskStatus& status) const;
    void keepOutput(const std::string& text);

    JXLogging& logging;            // not owned
    std::atomic<double>& progress; // not owned
    std::string recentOutput;      // the end of the text logged during the current run
};
