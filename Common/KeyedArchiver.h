// Writes a keyed archive: a binary property list with "$archiver" "NSKeyedArchiver", "$version",
// "$top" {"root": UID} and the flat "$objects" list (UID 0 is "$null", which stands for nil), the form
// Foundation's keyed archiver writes, so the files are exchangeable with it.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "KeyedCoding.h"

class KeyedArchiver {
public:
    static constexpr char kArchiverName[] = "NSKeyedArchiver";
    static constexpr uint64_t kVersion = 100000;

    // The archive of `root` and everything it encodes.
    static QByteArray archivedDataWithRootObject(const KeyedCoding& root);

    // Calls for the object being encoded. Strings and data become objects of their own, a nil value
    // UID 0; doubles and booleans stay in the object's dictionary.
    void encodeString(const char* key, const std::optional<QString>& value);
    void encodeData(const char* key, const std::optional<QByteArray>& value);
    void encodeDouble(const char* key, double value);
    void encodeBool(const char* key, bool value);
    void encodeObject(const char* key, const KeyedCoding* object);
    // An NSMutableArray of objects ("NS.objects").
    void encodeArray(const char* key, const std::vector<const KeyedCoding*>& objects);

    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

private:
    KeyedArchiver();
    uint64_t appendObject(void* node);
    uint64_t encodeRoot(const KeyedCoding& object);
    uint64_t classReference(const QStringList& chain);
    void setInCurrent(const char* key, void* node);

    void* objects;                       // the "$objects" array, owned until the archive is assembled
    void* current = nullptr;             // dictionary of the object being encoded
    std::map<QString, uint64_t> classes; // one class entry per class name
};
