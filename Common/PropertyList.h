// Property lists (XML or binary, read with libplist) as QVariant trees: dictionaries become
// QVariantMap, arrays QVariantList, integers qlonglong, dates seconds since 2001 as double.
#pragma once

#include <QByteArray>
#include <QVariant>

class PropertyList {
public:
    // Deeper nesting than any file of ours needs ends the parse instead of the stack.
    static constexpr int kMaxNesting = 64;

    // The tree of the property list in bytes; an invalid QVariant when the bytes are none, and
    // also (with tooDeep set) when the list nests deeper than kMaxNesting.
    static QVariant fromBytes(const QByteArray& bytes, bool& tooDeep);
};
