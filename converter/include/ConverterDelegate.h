// What a converter tells the object that started its work.
#pragma once

class ConverterInterface;
struct ConverterError;

// Every start of a converter is answered by exactly one of these calls, on a thread of the
// converter (never on the caller's), with null for success or the error. The error is valid for
// the call only; copy it to keep it. A callback may start the converter's next job; it must not
// wait for a thread that is destroying the converter.
class ConverterDelegate {
public:
    virtual ~ConverterDelegate() = default;

    // Answers startRead.
    virtual void finishedRead(ConverterInterface& converter, const ConverterError* error) = 0;
    // Part of the protocol for completeness; this converter matches and converts in one step and
    // answers startMatch with finishedConversion only, so this is never called.
    virtual void finishedMatch(ConverterInterface& converter, const ConverterError* error) {
        (void)converter;
        (void)error;
    }
    // Answers startMatch.
    virtual void finishedConversion(ConverterInterface& converter, const ConverterError* error) = 0;
    // Answers startThumbnail.
    virtual void finishedThumbnail(ConverterInterface& converter, const ConverterError* error) {
        (void)converter;
        (void)error;
    }
    // Extra files (subtitles, second audio files) are not read by this converter: never called.
    virtual void finishedReadExtraFile(ConverterInterface& converter, int index,
                                       const ConverterError* error) {
        (void)converter;
        (void)index;
        (void)error;
    }
};
