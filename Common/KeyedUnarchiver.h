// Reads a keyed archive written by KeyedArchiver or by Foundation's keyed archiver, binary or XML.
// Structural faults (not a property list, another archiver, a reference past "$objects", a
// reference cycle, a root of another class) throw KeyedArchiveError; a single value of the wrong
// kind reads as absent.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QString>

class KeyedArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KeyedUnarchiver {
public:
    using Decoder = std::function<void(KeyedUnarchiver&)>;

    explicit KeyedUnarchiver(const QByteArray& bytes);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // Decodes the root object, which must be of class `className`.
    void decodeRoot(const char* className, const Decoder& decode);

    // Calls for the object being decoded. A missing key or a value of another kind gives nil, 0.0
    // or NO. Strings and data are also taken in the dictionary forms ("NS.string", "NS.data").
    bool containsValueForKey(const char* key) const;
    std::optional<QString> decodeString(const char* key);
    std::optional<QByteArray> decodeData(const char* key);
    double decodeDouble(const char* key) const;
    bool decodeBool(const char* key) const;
    // Decodes each element of an array ("NS.objects": NSArray or NSMutableArray) that is of class
    // `className`, in order; other elements are skipped.
    void decodeObjectArray(const char* key, const char* className, const Decoder& decodeElement);

private:
    // The archive entry a reference names, null for nil or when `node` is no reference.
    void* resolve(void* node, uint64_t* id = nullptr) const;
    void* valueForKey(const char* key) const;
    QString classNameOf(void* object) const;
    void decodeObject(uint64_t id, void* object, const Decoder& decode);

    struct PlistFree {
        void operator()(void* node) const;
    };
    std::unique_ptr<void, PlistFree> archive; // owns the parsed property list, also when construction throws
    void* objects = nullptr;
    void* current = nullptr; // dictionary of the object being decoded
    std::set<uint64_t> inProgress;
};
