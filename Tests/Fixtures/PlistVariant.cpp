/*
 * Converts recursively between QVariant and libplist nodes. toPlist picks a node by the variant's
 * meta type and hands each child's ownership to its parent container. fromPlist reads a node by
 * its plist type, walking dictionaries with an iterator and arrays by index.
 */
#include "PlistVariant.h"

#include <QVariantList>
#include <QVariantMap>
#include <cstdlib>

PlistPtr PlistVariant::toPlist(const QVariant& value)
{
    // Dispatch is on the exact meta type, so a QString or any unlisted type falls to default and
    // becomes the string of toString().
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return PlistPtr(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return PlistPtr(plist_new_uint(value.toULongLong()));
    case QMetaType::Double:
        return PlistPtr(plist_new_real(value.toDouble()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return PlistPtr(plist_new_data(bytes.constData(), uint64_t(bytes.size())));
    }
    case QMetaType::QVariantMap: {
        PlistPtr dictionary(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            plist_dict_set_item(
                dictionary.get(), it.key().toUtf8().constData(), toPlist(it.value()).release());
        return dictionary;
    }
    case QMetaType::QVariantList: {
        PlistPtr array(plist_new_array());
        for (const QVariant& item : value.toList())
            plist_array_append_item(array.get(), toPlist(item).release());
        return array;
    }
    default:
        return PlistPtr(plist_new_string(value.toString().toUtf8().constData()));
    }
}

QVariant PlistVariant::fromPlist(plist_t node)
{
    // A null node, such as a missing dictionary item, gives an invalid QVariant.
    if (!node) return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return bool(flag);
    }
    case PLIST_UINT: {
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return qulonglong(number);
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return number;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // The string is built from the reported length, not read up to a terminator.
        const char* text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text, qsizetype(length));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, qsizetype(length));
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            // The iterator signals the end with a null item; the key is freed on that path too.
            if (!item) {
                std::free(key);
                break;
            }
            map.insert(QString::fromUtf8(key), fromPlist(item));
            std::free(key);
        }
        // The iterator made by plist_dict_new_iter is released with free once the walk ends.
        std::free(iterator);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t index = 0; index < count; ++index)
            list.append(fromPlist(plist_array_get_item(node, index)));
        return list;
    }
    default:
        // Any other node type becomes an invalid QVariant, which still takes its place inside a
        // map or list.
        return {};
    }
}
