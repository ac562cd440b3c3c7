// What a movie converter tells the object that started its work.
#pragma once

class MovieConverter;
struct Error;

// Every start is answered by exactly one call, on a thread of the converter (never the caller's),
// with null for success or the error, which is valid for the call only.
class MovieConverterDelegate {
public:
    virtual ~MovieConverterDelegate() = default;

    virtual void finishedRead(MovieConverter& converter, const Error* error) = 0;
    virtual void finishedThumbnail(MovieConverter& converter, const Error* error) = 0;
    virtual void finishedConversion(MovieConverter& converter, const Error* error) = 0;
};
