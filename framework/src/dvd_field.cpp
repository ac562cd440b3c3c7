#include "dvd_field.h"

#include <algorithm>

#include "jx.h"

namespace {

DVDFieldDesc makeDesc(DVDFieldType kind, std::string name, std::string description, int size) {
    DVDFieldDesc d;
    d.kind = kind;
    d.size = size;
    d.name = std::move(name);
    d.description = std::move(description);
    return d;
}

[[noreturn]] void notFound(const std::string& path) {
    std::string text = "Field " + path + " not found";
    throw JXException(text.c_str());
}

} // namespace

DVDFieldDesc DVDFieldDesc::intField(std::string name, std::string description, int size) {
    return makeDesc(Int, std::move(name), std::move(description), size);
}

DVDFieldDesc DVDFieldDesc::intField(int size, std::string name, std::string description) {
    return makeDesc(Int, std::move(name), std::move(description), size);
}

DVDFieldDesc DVDFieldDesc::stringField(std::string name, std::string description, int size) {
    return makeDesc(String, std::move(name), std::move(description), size);
}

DVDFieldDesc DVDFieldDesc::arrayField(std::string name, std::string description, int count,
                                      DVDFieldDesc element) {
    DVDFieldDesc d = makeDesc(Array, std::move(name), std::move(description), count);
    d.children.push_back(std::move(element));
    return d;
}

DVDFieldDesc DVDFieldDesc::arrayField(std::string name, std::string description, ArraySize count,
                                      DVDFieldDesc element) {
    DVDFieldDesc d = makeDesc(Array, std::move(name), std::move(description), 0);
    d.arraySize = std::move(count);
    d.children.push_back(std::move(element));
    return d;
}

DVDFieldDesc DVDFieldDesc::fieldsField(std::string name, std::string description,
                                       const std::vector<DVDFieldDesc>& children) {
    DVDFieldDesc d = makeDesc(Fields, std::move(name), std::move(description), 0);
    d.children = children;
    return d;
}

DVDFieldDesc DVDFieldDesc::fieldsField(std::string name, std::string description) {
    return makeDesc(Fields, std::move(name), std::move(description), 0);
}

DVDFieldDesc DVDFieldDesc::paddingField(int size) {
    return makeDesc(Padding, "", "", size);
}

DVDFieldDesc* DVDFieldDesc::addField(DVDFieldDesc child, DVDOffset rule) {
    if (rule.type != OffsetNone && !child.name.empty()) offsets[child.name] = std::move(rule);
    children.push_back(std::move(child));
    return &children.back();
}

DVDFieldDesc* DVDFieldDesc::addIntField(std::string name, std::string description, int size, DVDOffset rule) {
    return addField(intField(std::move(name), std::move(description), size), std::move(rule));
}

DVDFieldDesc* DVDFieldDesc::addIntField(int size, std::string name, std::string description, DVDOffset rule) {
    return addField(intField(std::move(name), std::move(description), size), std::move(rule));
}

DVDFieldDesc* DVDFieldDesc::addStringField(std::string name, std::string description, int size,
                                           DVDOffset rule) {
    return addField(stringField(std::move(name), std::move(description), size), std::move(rule));
}

DVDFieldDesc* DVDFieldDesc::addStringField(int size, std::string name, std::string description,
                                           DVDOffset rule) {
    return addField(stringField(std::move(name), std::move(description), size), std::move(rule));
}

DVDFieldDesc* DVDFieldDesc::addPaddingField(int size, DVDOffset rule) {
    return addField(paddingField(size), std::move(rule));
}

DVDFieldDesc* DVDFieldDesc::addArrayField(std::string name, std::string description, int count,
                                          DVDFieldDesc element, DVDOffset rule) {
    return addField(arrayField(std::move(name), std::move(description), count, std::move(element)),
                    std::move(rule));
}

DVDFieldDesc* DVDFieldDesc::addArrayField(std::string name, std::string description, ArraySize count,
                                          DVDFieldDesc element, DVDOffset rule) {
    return addField(arrayField(std::move(name), std::move(description), std::move(count), std::move(element)),
                    std::move(rule));
}

DVDOffset DVDFieldDesc::getOffset(const std::string& childName) const {
    auto it = offsets.find(childName);
    return it != offsets.end() ? it->second : DVDOffset();
}

DVDField::DVDField(DVDFieldDesc description, bool full) {
    initWithDescription(std::move(description), full);
}

void DVDField::initWithDescription(DVDFieldDesc description, bool full) {
    desc = std::move(description);
    value = static_cast<int64_t>(desc.defaultValue);
    stringValue = desc.defaultString;
    filePosition = 0;
    if (!full) return;
    if (desc.kind == Array && desc.size >= 1 && !desc.children.empty()) {
        children.reserve(children.size() + static_cast<size_t>(desc.size));
        for (int i = 0; i < desc.size; ++i)
            children.emplace_back(desc.children[0], true);
    } else if (desc.kind == Fields) {
        children.reserve(children.size() + desc.children.size());
        for (const DVDFieldDesc& child : desc.children)
            children.emplace_back(child, true);
    }
}

void DVDField::resetFull() {
    children.clear();
    DVDFieldDesc copy = desc;
    initWithDescription(std::move(copy), true);
}

void DVDField::resetValues() {
    value = static_cast<int64_t>(desc.defaultValue);
    stringValue = desc.defaultString;
    for (DVDField& child : children)
        child.resetValues();
}

const DVDField* DVDField::getNamedValue(const std::string& path) const {
    if (desc.kind != Fields) return nullptr;
    size_t dot = path.find('.');
    if (dot != std::string::npos && dot > 0) {
        if (const DVDField* head = getNamedValue(path.substr(0, dot)))
            return head->getNamedValue(path.substr(dot + 1));
    }
    for (const DVDField& child : children) {
        if (child.desc.name == path) return &child;
    }
    return nullptr;
}

DVDField* DVDField::getNamedValue(const std::string& path) {
    return const_cast<DVDField*>(static_cast<const DVDField*>(this)->getNamedValue(path));
}

int64_t DVDField::getNamedInt(const std::string& path) const {
    const DVDField* f = getNamedValue(path);
    return f ? f->value : 0;
}

std::string DVDField::getNamedString(const std::string& path) const {
    const DVDField* f = getNamedValue(path);
    return f ? f->stringValue : std::string();
}

void DVDField::setNamedInt(const std::string& path, uint64_t newValue) {
    DVDField* f = getNamedValue(path);
    if (!f) notFound(path);
    f->value = static_cast<int64_t>(newValue);
}

void DVDField::setNamedString(const std::string& path, const std::string& text) {
    DVDField* f = getNamedValue(path);
    if (!f) notFound(path);
    f->stringValue = text;
}

int DVDField::getNamedArrayCount(const std::string& path) const {
    const DVDField* f = getNamedValue(path);
    return f ? f->getArrayCount() : 0;
}

DVDField* DVDField::getNamedArrayValue(const std::string& path, int index) {
    DVDField* f = getNamedValue(path);
    return f ? f->getArrayValue(index) : nullptr;
}

DVDField* DVDField::getArrayValue(int index) {
    if (index < 0 || static_cast<size_t>(index) >= children.size()) return nullptr;
    return &children[static_cast<size_t>(index)];
}

DVDField* DVDField::appendElement() {
    if (desc.kind != Array || desc.children.empty()) return nullptr;
    children.emplace_back(desc.children[0], true);
    return &children.back();
}

int32_t DVDField::getLastByte() const {
    if (desc.kind == Array || desc.kind == Fields) {
        int32_t last = 0;
        for (const DVDField& child : children)
            last = std::max(last, child.getLastByte());
        return last;
    }
    return filePosition + desc.size - 1;
}

std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& output) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            output.push_back(text.substr(start));
            break;
        }
        output.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return output;
}

std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    return split(text, delimiter, pieces);
}
