// How the motion-menu renderer and the title previews make their converter objects: the real
// converter in the program; tests hand in one that runs a stand-in for the ffmpeg program.
#pragma once

#include <functional>
#include <memory>

#include "ConverterInterface.h"

using ConverterFactory = std::function<std::unique_ptr<ConverterInterface>(ConverterDelegate* delegate)>;

inline std::unique_ptr<ConverterInterface> makeStandardConverter(ConverterDelegate* delegate) {
    return std::make_unique<ConverterInterface>(delegate);
}
