#include "KeyedUnarchiver.h"

#include <cstring>
#include <limits>

#include <plist/plist.h>

#include "KeyedArchiver.h"

namespace {

constexpr char kUidKey[] = "CF$UID"; // how XML property lists spell a UID
constexpr char kClassKey[] = "$class";
constexpr char kClassNameKey[] = "$classname";
constexpr char kStringKey[] = "NS.string";
constexpr char kDataKey[] = "NS.data";
constexpr char kArrayObjectsKey[] = "NS.objects";

bool isType(plist_t node, plist_type type) {
    return node && plist_get_node_type(node) == type;
}

// A reference: a binary UID, or in XML a dictionary holding only "CF$UID".
std::optional<uint64_t> referenceOf(plist_t node) {
    uint64_t id = 0;
    if (isType(node, PLIST_UID)) {
        plist_get_uid_val(node, &id);
        return id;
    }
    if (isType(node, PLIST_DICT) && plist_dict_get_size(node) == 1) {
        plist_t value = plist_dict_get_item(node, kUidKey);
        if (isType(value, PLIST_UINT)) {
            plist_get_uint_val(value, &id);
            return id;
        }
    }
    return std::nullopt;
}

// Through the pointer call: the copying one asserts on a string with a NUL inside, which the XML
// reader lets through. Such a string's text is kept only up to the NUL, where the library's own
// copy of it ends, whatever length it records.
QString stringOf(plist_t node) {
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, qsizetype(strnlen(text, size_t(length)))) : QString();
}

QByteArray dataOf(plist_t node) {
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray("");
}

// Foundation decodes numbers of either kind for both calls; libplist holds every integer unsigned.
std::optional<double> numberOf(plist_t node) {
    if (isType(node, PLIST_REAL)) {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    if (isType(node, PLIST_UINT)) {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return double(int64_t(value));
    }
    return std::nullopt;
}

} // namespace

KeyedUnarchiver::KeyedUnarchiver(const QByteArray& bytes) {
    if (bytes.isEmpty()) throw KeyedArchiveError("the file is empty");
    if (uint64_t(bytes.size()) > std::numeric_limits<uint32_t>::max())
        throw KeyedArchiveError("the file is too large");
    plist_t parsed = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &parsed);
    if (!parsed) throw KeyedArchiveError("the file is not a property list");
    archive.reset(parsed);
    if (!isType(parsed, PLIST_DICT)) throw KeyedArchiveError("the property list is not a keyed archive");

    plist_t archiver = plist_dict_get_item(parsed, "$archiver");
    if (!isType(archiver, PLIST_STRING) || stringOf(archiver) != KeyedArchiver::kArchiverName)
        throw KeyedArchiveError("the file was not written by a keyed archiver");
    objects = plist_dict_get_item(parsed, "$objects");
    if (!isType(objects, PLIST_ARRAY)) throw KeyedArchiveError("the archive has no object list");
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

void KeyedUnarchiver::PlistFree::operator()(void* node) const {
    plist_free(node);
}

void* KeyedUnarchiver::resolve(void* node, uint64_t* id) const {
    const std::optional<uint64_t> reference = referenceOf(node);
    if (!reference) return nullptr;
    if (*reference >= plist_array_get_size(objects))
        throw KeyedArchiveError("a reference points past the archive's objects");
    if (id) *id = *reference;
    if (*reference == 0) return nullptr; // "$null"
    return plist_array_get_item(objects, uint32_t(*reference));
}

QString KeyedUnarchiver::classNameOf(void* object) const {
    if (!isType(object, PLIST_DICT)) return {};
    plist_t entry = resolve(plist_dict_get_item(object, kClassKey));
    if (!isType(entry, PLIST_DICT)) return {};
    plist_t name = plist_dict_get_item(entry, kClassNameKey);
    return isType(name, PLIST_STRING) ? stringOf(name) : QString();
}

void KeyedUnarchiver::decodeObject(uint64_t id, void* object, const Decoder& decode) {
    if (!inProgress.insert(id).second)
        throw KeyedArchiveError("the archive's objects refer to each other in a cycle");
    void* outer = current;
    current = object;
    decode(*this);
    current = outer;
    inProgress.erase(id);
}

void KeyedUnarchiver::decodeRoot(const char* className, const Decoder& decode) {
    plist_t top = plist_dict_get_item(archive.get(), "$top");
    uint64_t id = 0;
    void* root = isType(top, PLIST_DICT) ? resolve(plist_dict_get_item(top, "root"), &id) : nullptr;
    if (!root) throw KeyedArchiveError("the archive has no root object");
    if (classNameOf(root) != className)
        throw KeyedArchiveError(QStringLiteral("the root object is not a %1").arg(className).toStdString());
    decodeObject(id, root, decode);
}

void* KeyedUnarchiver::valueForKey(const char* key) const {
    return isType(current, PLIST_DICT) ? plist_dict_get_item(current, key) : nullptr;
}

bool KeyedUnarchiver::containsValueForKey(const char* key) const {
    return valueForKey(key) != nullptr;
}

std::optional<QString> KeyedUnarchiver::decodeString(const char* key) {
    plist_t object = resolve(valueForKey(key));
    if (isType(object, PLIST_STRING)) return stringOf(object);
    if (isType(object, PLIST_DICT)) {
        plist_t inner = plist_dict_get_item(object, kStringKey);
        if (isType(inner, PLIST_STRING)) return stringOf(inner);
    }
    return std::nullopt;
}

std::optional<QByteArray> KeyedUnarchiver::decodeData(const char* key) {
    plist_t object = resolve(valueForKey(key));
    if (isType(object, PLIST_DATA)) return dataOf(object);
    if (isType(object, PLIST_DICT)) {
        plist_t inner = plist_dict_get_item(object, kDataKey);
        if (isType(inner, PLIST_DATA)) return dataOf(inner);
    }
    return std::nullopt;
}

double KeyedUnarchiver::decodeDouble(const char* key) const {
    return numberOf(valueForKey(key)).value_or(0.0);
}

bool KeyedUnarchiver::decodeBool(const char* key) const {
    plist_t value = valueForKey(key);
    if (isType(value, PLIST_BOOLEAN)) {
        uint8_t flag = 0;
        plist_get_bool_val(value, &flag);
        return flag != 0;
    }
    return numberOf(value).value_or(0.0) != 0.0;
}

void KeyedUnarchiver::decodeObjectArray(const char* key, const char* className,
                                        const Decoder& decodeElement) {
    uint64_t arrayId = 0;
    plist_t array = resolve(valueForKey(key), &arrayId);
    if (!isType(array, PLIST_DICT)) return;
    plist_t references = plist_dict_get_item(array, kArrayObjectsKey);
    if (!isType(references, PLIST_ARRAY)) return;
    if (!inProgress.insert(arrayId).second)
        throw KeyedArchiveError("the archive's objects refer to each other in a cycle");
    const uint32_t count = plist_array_get_size(references);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t id = 0;
        plist_t element = resolve(plist_array_get_item(references, i), &id);
        if (element && inProgress.count(id))
            throw KeyedArchiveError("the archive's objects refer to each other in a cycle");
        if (classNameOf(element) == className) decodeObject(id, element, decodeElement);
    }
    inProgress.erase(arrayId);
}
