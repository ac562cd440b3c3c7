#include "KeyedArchiver.h"

#include <stdexcept>

#include <plist/plist.h>

namespace {

constexpr char kNull[] = "$null";
constexpr char kClassKey[] = "$class";
constexpr char kClassNameKey[] = "$classname";
constexpr char kClassesKey[] = "$classes";
constexpr char kBaseClass[] = "NSObject";
constexpr char kArrayObjectsKey[] = "NS.objects";
const QStringList kMutableArrayChain{"NSMutableArray", "NSArray"};

} // namespace

KeyedArchiver::KeyedArchiver() : objects(plist_new_array()) {
    plist_array_append_item(objects, plist_new_string(kNull));
}

KeyedArchiver::~KeyedArchiver() {
    if (objects) plist_free(objects);
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const KeyedCoding& root) {
    KeyedArchiver coder;
    const uint64_t rootId = coder.encodeRoot(root);

    plist_t archive = plist_new_dict();
    plist_dict_set_item(archive, "$version", plist_new_uint(kVersion));
    plist_dict_set_item(archive, "$archiver", plist_new_string(kArchiverName));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(rootId));
    plist_dict_set_item(archive, "$top", top);
    plist_dict_set_item(archive, "$objects", coder.objects);
    coder.objects = nullptr;

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(archive, &bytes, &length);
    plist_free(archive);
    if (!bytes) throw std::runtime_error("the property-list writer produced nothing");
    QByteArray data(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return data;
}

uint64_t KeyedArchiver::appendObject(void* node) {
    const uint64_t id = plist_array_get_size(objects);
    plist_array_append_item(objects, node);
    return id;
}

// The object's entry is reserved before its values are encoded and its class entry comes after
// them, the order Foundation's archiver numbers objects in.
uint64_t KeyedArchiver::encodeRoot(const KeyedCoding& object) {
    plist_t dict = plist_new_dict();
    const uint64_t id = appendObject(dict);
    void* outer = current;
    current = dict;
    object.encodeWithCoder(*this);
    plist_dict_set_item(dict, kClassKey, plist_new_uid(classReference(object.classChain())));
    current = outer;
    return id;
}

uint64_t KeyedArchiver::classReference(const QStringList& chain) {
    const QString name = chain.value(0, kBaseClass);
    if (auto found = classes.find(name); found != classes.end()) return found->second;
    plist_t entry = plist_new_dict();
    plist_t names = plist_new_array();
    for (const QString& className : chain)
        plist_array_append_item(names, plist_new_string(className.toUtf8().constData()));
    plist_array_append_item(names, plist_new_string(kBaseClass));
    plist_dict_set_item(entry, kClassesKey, names);
    plist_dict_set_item(entry, kClassNameKey, plist_new_string(name.toUtf8().constData()));
    const uint64_t id = appendObject(entry);
    classes.emplace(name, id);
    return id;
}

void KeyedArchiver::setInCurrent(const char* key, void* node) {
    if (!current) {
        plist_free(node);
        throw std::logic_error("a keyed value encoded outside an object");
    }
    plist_dict_set_item(current, key, node);
}

void KeyedArchiver::encodeString(const char* key, const std::optional<QString>& value) {
    const uint64_t id = value ? appendObject(plist_new_string(value->toUtf8().constData())) : 0;
    setInCurrent(key, plist_new_uid(id));
}

void KeyedArchiver::encodeData(const char* key, const std::optional<QByteArray>& value) {
    const uint64_t id = value ? appendObject(plist_new_data(value->constData(), uint64_t(value->size()))) : 0;
    setInCurrent(key, plist_new_uid(id));
}

void KeyedArchiver::encodeDouble(const char* key, double value) {
    setInCurrent(key, plist_new_real(value));
}

void KeyedArchiver::encodeBool(const char* key, bool value) {
    setInCurrent(key, plist_new_bool(value));
}

void KeyedArchiver::encodeObject(const char* key, const KeyedCoding* object) {
    if (!current) throw std::logic_error("a keyed value encoded outside an object");
    void* owner = current;
    const uint64_t id = object ? encodeRoot(*object) : 0;
    plist_dict_set_item(owner, key, plist_new_uid(id));
}

void KeyedArchiver::encodeArray(const char* key, const std::vector<const KeyedCoding*>& elements) {
    if (!current) throw std::logic_error("a keyed value encoded outside an object");
    void* owner = current;
    plist_t dict = plist_new_dict();
    const uint64_t id = appendObject(dict);
    plist_t references = plist_new_array();
    plist_dict_set_item(dict, kArrayObjectsKey, references);
    for (const KeyedCoding* element : elements)
        plist_array_append_item(references, plist_new_uid(element ? encodeRoot(*element) : 0));
    plist_dict_set_item(dict, kClassKey, plist_new_uid(classReference(kMutableArrayChain)));
    plist_dict_set_item(owner, key, plist_new_uid(id));
}
