// One 8-byte DVD-Video navigation command, rendered as readable text for dumps and logs.
#pragma once

#include <cstdint>
#include <string>

class Command {
public:
    explicit Command(uint64_t instruction_) : instruction(instruction_) {}

    // The command's text followed by its eight bytes in hex, "SET DIRECT Register(15) = 2
    // LINK(K=1 HH=0, LL=13) (71 01 00 0F 00 02 00 0D)"; a command without a text shows its
    // bytes twice.
    std::string toString() const;

    uint64_t instruction; // the first byte of the command in bits 63-56
};
