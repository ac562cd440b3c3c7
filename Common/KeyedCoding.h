// An object that can be written into a keyed archive (the NSKeyedArchiver property-list layout).
#pragma once

#include <QStringList>

class KeyedArchiver;

class KeyedCoding {
public:
    virtual ~KeyedCoding() = default;
    // The class name and its superclasses, most derived first, without NSObject (every chain ends
    // there).
    virtual QStringList classChain() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};
