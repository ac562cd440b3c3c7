// Declarative description of binary DVD structures (DVDFieldDesc) and the value trees made from
// them (DVDField). Every IFO table and navigation-pack structure is a description tree; one
// generic layout engine, writer and reader walk those trees.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum DVDFieldType : int32_t {
    Int = 0,     // big-endian unsigned integer of 1 to 8 bytes
    String = 1,  // raw bytes holding text
    Padding = 2, // unnamed bytes that stay zero
    Array = 3,   // repeated element; a size of 0 or less makes a counted array
    Fields = 4,  // group of children in byte order
};

enum OffsetType : int32_t {
    OffsetNone = 0,   // follows its predecessor
    OffsetSector = 1, // starts on a sector boundary; target receives the sector number
    OffsetByte = 2,   // target receives the byte offset, from the file start or a base marker
    OffsetFixed = 3,  // lies at fixedPosition
};

// Count rule of a counted array.
struct ArraySize {
    std::string countField; // name or dotted path, from the group holding the array
    int32_t useFormula = 0; // non-zero: the count field holds n * multiplier + addend
    int32_t addend = 0;
    int32_t multiplier = 0;
    int32_t alignment = 0; // > 0: the position after the array is rounded up to a multiple of it

    ArraySize() = default;
    explicit ArraySize(std::string count) : countField(std::move(count)) {}
    ArraySize(std::string count, int32_t multiplier_, int32_t addend_, int32_t alignment_ = 0)
        : countField(std::move(count)), useFormula(1), addend(addend_), multiplier(multiplier_),
          alignment(alignment_) {}
};

// Placement rule of a named child of a group.
struct DVDOffset {
    int32_t fixedPosition = 0;
    std::string target;
    std::string base;
    OffsetType type = OffsetNone;
    bool returnOnFinish = false;

    DVDOffset() = default;
    DVDOffset(std::string target_, OffsetType type_, bool returnOnFinish_)
        : target(std::move(target_)), type(type_), returnOnFinish(returnOnFinish_) {}
    DVDOffset(std::string target_, std::string base_, OffsetType type_, bool returnOnFinish_)
        : target(std::move(target_)), base(std::move(base_)), type(type_), returnOnFinish(returnOnFinish_) {}
};

// The rule for "follows its predecessor", for add calls that place nothing.
inline DVDOffset noOffset() {
    return DVDOffset();
}

struct DVDFieldDesc {
    DVDFieldType kind = Int;
    int32_t size = 0;
    ArraySize arraySize;
    std::string name;
    std::string description;
    bool marker = false;
    std::vector<DVDFieldDesc> children;
    std::map<std::string, DVDOffset> offsets;
    std::string defaultString;
    uint64_t defaultValue = 0;

    static DVDFieldDesc intField(std::string name, std::string description, int size);
    static DVDFieldDesc intField(int size, std::string name, std::string description);
    static DVDFieldDesc stringField(std::string name, std::string description, int size);
    static DVDFieldDesc arrayField(std::string name, std::string description, int count,
                                   DVDFieldDesc element);
    static DVDFieldDesc arrayField(std::string name, std::string description, ArraySize count,
                                   DVDFieldDesc element);
    static DVDFieldDesc fieldsField(std::string name, std::string description,
                                    const std::vector<DVDFieldDesc>& children);
    static DVDFieldDesc fieldsField(std::string name, std::string description);
    static DVDFieldDesc paddingField(int size);

    // Each add appends one child and returns it; the pointer dies at the next append.
    DVDFieldDesc* addField(DVDFieldDesc child, DVDOffset rule = DVDOffset());
    DVDFieldDesc* addIntField(std::string name, std::string description, int size,
                              DVDOffset rule = DVDOffset());
    DVDFieldDesc* addIntField(int size, std::string name, std::string description,
                              DVDOffset rule = DVDOffset());
    DVDFieldDesc* addStringField(std::string name, std::string description, int size,
                                 DVDOffset rule = DVDOffset());
    DVDFieldDesc* addStringField(int size, std::string name, std::string description,
                                 DVDOffset rule = DVDOffset());
    DVDFieldDesc* addPaddingField(int size, DVDOffset rule = DVDOffset());
    DVDFieldDesc* addArrayField(std::string name, std::string description, int count, DVDFieldDesc element,
                                DVDOffset rule = DVDOffset());
    DVDFieldDesc* addArrayField(std::string name, std::string description, ArraySize count,
                                DVDFieldDesc element, DVDOffset rule = DVDOffset());

    DVDFieldDesc* getArrayField() { return &children[0]; }
    const DVDFieldDesc* getArrayField() const { return &children[0]; }
    int getFieldCount() const { return static_cast<int>(children.size()); }
    DVDFieldDesc* getFieldAtIndex(int index) { return &children[static_cast<size_t>(index)]; }
    const DVDFieldDesc* getFieldAtIndex(int index) const { return &children[static_cast<size_t>(index)]; }
    bool hasOffset(const std::string& childName) const { return offsets.count(childName) != 0; }
    DVDOffset getOffset(const std::string& childName) const;
};

struct DVDField {
    DVDFieldDesc desc;
    int64_t value = 0;
    std::string stringValue;
    std::vector<DVDField> children;
    int32_t filePosition = 0;

    DVDField() = default;
    DVDField(DVDFieldDesc description, bool full);

    void initWithDescription(DVDFieldDesc description, bool full);
    void resetFull();
    // Every value back to its description's default, keeping the children and their positions:
    // the cheap reset of a laid-out tree without counted arrays (a navigation pack's PCI or DSI),
    // refilled for every pack.
    void resetValues();

    // Lookups for reading fail softly; the setters throw JXException "Field <path> not found".
    DVDField* getNamedValue(const std::string& path);
    const DVDField* getNamedValue(const std::string& path) const;
    int64_t getNamedInt(const std::string& path) const;
    std::string getNamedString(const std::string& path) const;
    void setNamedInt(const std::string& path, uint64_t newValue);
    void setNamedString(const std::string& path, const std::string& text);
    int getNamedArrayCount(const std::string& path) const;
    DVDField* getNamedArrayValue(const std::string& path, int index);

    int getArrayCount() const { return desc.kind == Array ? static_cast<int>(children.size()) : 0; }
    int getFieldCount() const { return desc.kind == Fields ? static_cast<int>(children.size()) : 0; }
    DVDField* getArrayValue(int index);
    DVDField* getFieldValue(int index) { return getArrayValue(index); }

    // Appends one element, made full from the array's element description; returns it.
    DVDField* appendElement();

    // Diagnostic text: one line per shown field, "%05d:" position, indent, label " = " value,
    // joined by newlines; four more blanks of indent per level.
    std::string dump(std::string indent = "") const;

    int32_t getLastByte() const;
    int32_t sectorSize() const { return getLastByte() / 2048 + 1; }
};

std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& output);
std::vector<std::string> split(const std::string& text, char delimiter);
