#include "PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

namespace {

QVariant nodeToVariant(plist_t node, int depth, bool& tooDeep) {
    if (depth > PropertyList::kMaxNesting) {
        tooDeep = true;
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers arrive as their two's complement.
        return qlonglong(static_cast<int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text ? QString::fromUtf8(text, qsizetype(length)) : QString("");
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        return data ? QByteArray(data, qsizetype(length)) : QByteArray();
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return double(sec) + usec / 1e6;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return qulonglong(value);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count && !tooDeep; ++i)
            list.append(nodeToVariant(plist_array_get_item(node, i), depth + 1, tooDeep));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (it && !tooDeep) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key || !value) {
                free(key);
                break;
            }
            map.insert(QString::fromUtf8(key), nodeToVariant(value, depth + 1, tooDeep));
            free(key);
        }
        free(it);
        return map;
    }
    default:
        return {};
    }
}

} // namespace

QVariant PropertyList::fromBytes(const QByteArray& bytes, bool& tooDeep) {
    tooDeep = false;
    // libplist takes a 32-bit length; a larger buffer is no property list we read.
    if (bytes.isEmpty() || bytes.size() > qsizetype(UINT32_MAX)) return {};
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root) return {};
    std::unique_ptr<void, decltype(&plist_free)> owner(root, &plist_free);
    return nodeToVariant(root, 0, tooDeep);
}
